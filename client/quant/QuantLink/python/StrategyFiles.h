// Strategy files in the client's interpreter: the module search path
// IndicatorHub puts behind its own folders, the module name of a strategy
// file and the descriptions its source (or a compiled module's doc text)
// gives its parameters.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace korvane::quantlink {

// "<host>/Zudev/Dlls;<host>/Zudev/Lib;<host>/Zudev/Lib/site-packages;" and
// then Zudev/Strategy and every folder below it (byte order, no
// __pycache__), each followed by ';'. UTF-8, '/' throughout.
std::string BuildQuantPath(const std::string& hostFolder);

// A strategy file's module name ("" for an extension that is no module);
// `extension` receives the file's extension. `extensionSuffixes` are the
// interpreter's own (".cpython-311-x86_64-linux-gnu.so", ".abi3.so", ".so").
std::string StrategyModuleName(const std::string& utf8Path, std::string& extension,
                               const std::vector<std::string>& extensionSuffixes);

// Key text as written between g_params[ and ] -> description (UTF-8).
using DescriptionTable = std::map<std::string, std::string>;
// Lines of a source file (anchored at the line's start) or of a compiled
// module's doc text (anywhere in the line).
void ReadDescriptions(const std::string& text, bool anchored, DescriptionTable& table);
// The description of a text key (quoted key texts) or an integer key.
std::string TextKeyNote(const DescriptionTable& table, const std::string& key);
std::string IntKeyNote(const DescriptionTable& table, int key);

// The text cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t bytes);

}  // namespace korvane::quantlink
