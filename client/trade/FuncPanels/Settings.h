// FuncPanels' own settings file, config/FuncPanels/FuncPanels.pri (section
// [FuncPanels]; written atomically): the show-codes flag of the contract
// selection dialog and the file choosers' last folders. Without a settings
// path (tests that set none) reads give the default and writes do nothing.
#pragma once
#include <string>

namespace funcpanels {

int ReadSetting(const char* key, int defaultValue);
std::string ReadSettingText(const char* key);
void WriteSetting(const char* key, int value);
void WriteSettingText(const char* key, const std::string& value);

}  // namespace funcpanels
