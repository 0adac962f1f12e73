// ClickTrader's process-wide state: the neighbours fetched at start-up, the
// callback objects registered with them, the language id and the theme
// colours (the global block), and the language table by which every text is
// found by section and number. Created on first use, kept to process exit.
#pragma once
#include <string>

#include "Callbacks.h"
#include "korvane/VornLib.h"

class TModuleLoaderApi;
class ILangPack;
class ILogClient;
class TLog;
namespace korvane {
class IMainShellApi;
class IFuncFactory;
class ITradeViews;
class IClientLink;
class IAutoOrderAPI;
}  // namespace korvane

namespace clicktrader {

// Written by the entry points (and the theme reload) on the UI thread, read
// everywhere without a lock.
struct MouseGlobals {
  TModuleLoaderApi* loader = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  ILangPack* langPack = nullptr;
  int languageId = 2052;
  ILogClient* logClient = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::ITradeViews* tradeViews = nullptr;
  korvane::IClientLink* clientLink = nullptr;
  korvane::IAutoOrderAPI* autoOrder = nullptr;
  TMouseTradeSpi tradeSpi;
  TQuoteDataSpi quoteSpi;
  TConfigSpi configSpi;
  TMouseCommonSpi commonSpi;
  TFrameEvent frameEvent;
  D3DCOLORVALUE themeColors[11] = {};
  int contShowType = 6;
  TLog* errorLog = nullptr;  // opened at start-up, never written
};
MouseGlobals& GetMouseGlobals();

// The installation folder (the host program's); tests point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Texts by (section, number): the number is the section's base plus n.
class TMouseLang {
 public:
  // Section bases, then the module name and version given to LangPack.
  static const wchar_t* ModuleName();
  static const wchar_t* ModuleVersion();
  // Empty for a section outside the table (LangPack is not asked) or
  // without LangPack.
  static std::wstring GetText(const char* section, int n);
  // The text number of (section, n), -1 for an unknown section.
  static int TextNumber(const char* section, int n);

  // Price-type name of an order button (types 1..6), and back (0: none).
  static std::wstring OrderButtonText(int type);
  static int ParseOrderButtonText(const std::wstring& text);
  // SelfDefine texts of modes 0..4 and 7.
  static std::wstring ModeText(int mode);
};
// 0..4: the first DLMode text equal to the text; 0 when none is.
int ParseDLModeText(const std::wstring& text);

// One log line for an operation that is not built here (a later part of
// the plug-in supplies it), written once per operation name.
void LogNotBuilt(const char* operation);
// A line in the plug-in's log (log/ClickTrader.log beside the program),
// written at once.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace clicktrader
