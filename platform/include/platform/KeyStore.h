// The system's key store (what Windows keeps in its registry), as a small INI
// file of the user's: ${XDG_CONFIG_HOME:-~/.config}/korvane/registry.ini, one
// section per key path ("HKEY_LOCAL_MACHINE\SOFTWARE\...\Quant_000105v9.5"),
// its values as keys. The folder is made 0700 and the file 0600; every write
// replaces the file atomically (platform/Profile.h), so a writer killed in
// the middle leaves the old file or the new one. Only the uninstaller's key
// lives here.
#pragma once
#include <string>

namespace platform {

// The store's file for the environment as it is now.
std::string KeyStoreFile();

// A parent key "opens" when the store's file exists and can be read; every
// key below it is then a section of that file.
bool KeyStoreOpens();
// The value `name` of `key`; false (value untouched) when the store does not
// open or the key or value is missing.
bool KeyStoreRead(const std::string& key, const std::string& name, std::string& value);
// Sets the value, creating the folder and the file when missing. False (and
// a line on stderr) when the file cannot be written.
bool KeyStoreWrite(const std::string& key, const std::string& name, const std::string& value);
// Removes the key with all its values; a missing key or store is no error
// (true). False when the file could not be rewritten.
bool KeyStoreDelete(const std::string& key);

}  // namespace platform
