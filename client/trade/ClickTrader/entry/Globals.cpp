/*
 * Holds the process-wide objects and gives the rest of the plug-in its texts and its log. A text
 * is found by turning section and number into one text number and asking LangPack for it. The
 * parse functions go the other way by comparing with the texts of the current language, so a
 * string obtained under another language may not be recognised.
 */
#include "Globals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "PluginLogFile.h"
#include "korvane/LangPackApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace clicktrader {

MouseGlobals& GetMouseGlobals() {
  static MouseGlobals globals;
  return globals;
}

namespace {
korvane::common::PluginLog& ClickTraderLog() {
  // Allocated and not deleted, so code that logs during static destruction still finds a live
  // object.
  static korvane::common::PluginLog* log = new korvane::common::PluginLog("ClickTrader");  // lives to process exit
  return *log;
}
}  // namespace

// The folder is stored in the log object, which makes it the single source for both functions.
std::string ProgramFolder() { return ClickTraderLog().Folder(); }
void SetProgramFolder(const std::string& folder) { ClickTraderLog().SetFolder(folder); }

// ---- Texts -------------------------------------------------------------------

namespace {

struct Section {
  const char* name;
  int base;
};
// "RiskInfo" has a fixed base of its own, not one of the module's bases.
constexpr Section kSections[] = {
    {"PriceType", 0},   {"MarketLimit", 11}, {"HedgeType", 16}, {"HKEXT1", 20},  {"CancelWhenClose", 22},
    {"OrderButton", 25}, {"BatchCfg", 61},   {"SeekTimeType", 77}, {"SpdType", 85}, {"OffsetType", 89},
    {"RiskInfo", 110},  {"SelfDefine", 501}, {"DLMode", 560},
};

}  // namespace

const wchar_t* TMouseLang::ModuleName() { return L"ClickTrader"; }
const wchar_t* TMouseLang::ModuleVersion() { return L"9.5.0.1"; }

// Adds n to the section's base: ("MarketLimit", 2) gives 11 + 2 = 13. n is not checked against the
// next base, so a number that is too large lands in the following section.
int TMouseLang::TextNumber(const char* section, int n) {
  if (section == nullptr) return -1;
  for (const Section& s : kSections)
    if (std::strcmp(s.name, section) == 0) return s.base + n;
  return -1;
}

std::wstring TMouseLang::GetText(const char* section, int n) {
  const int number = TextNumber(section, n);
  ILangPack* lang = GetMouseGlobals().langPack;
  if (number < 0 || lang == nullptr) return {};
  const wchar_t* text = lang->GetString(number, -1);
  return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring TMouseLang::OrderButtonText(int type) {
  // Indexed by button type; slot 0 is a filler that the range check keeps out of reach. Type 1
  // reads PriceType text 2 and type 5 reads text 0. kOrder below must stay the inverse of this
  // table.
  static const int kText[] = {-1, 2, 1, 4, 3, 0, 6};
  if (type < 1 || type > 6) return {};
  return GetText("PriceType", kText[type]);
}

int TMouseLang::ParseOrderButtonText(const std::wstring& text) {
  static const int kOrder[][2] = {{2, 1}, {1, 2}, {3, 4}, {0, 5}, {4, 3}, {6, 6}};
  for (const auto& [number, type] : kOrder)
    if (GetText("PriceType", number) == text) return type;
  return 0;
}

std::wstring TMouseLang::ModeText(int mode) {
  switch (mode) {
    // SelfDefine 59 is number 501 + 59 = 560, the base of DLMode. Modes 0 to 4 therefore share
    // their texts with ParseDLModeText, and moving either base would separate them.
    case 0: case 1: case 2: case 3: case 4: return GetText("SelfDefine", 59 + mode);
    case 7: return GetText("SelfDefine", 99);
    default: return {};
  }
}

int ParseDLModeText(const std::wstring& text) {
  for (int n = 0; n <= 4; ++n)
    if (TMouseLang::GetText("DLMode", n) == text) return n;
  return 0;
}

// ---- Log ---------------------------------------------------------------------

void LogLine(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  // Longer lines are cut to 1023 characters plus the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ClickTraderLog().Line(line);
}

void LogNotBuilt(const char* operation) { ClickTraderLog().Once(operation, " is not available in this build of ClickTrader"); }

}  // namespace clicktrader
