// QuoteBoard's interface pointers, fetched in OnPluginInit (any may be null:
// that plug-in is missing and the code that needs it skips), and the
// installation folder its files are found in.
#pragma once
#include <string>

class ILangPack;
class TModuleLoaderApi;

namespace korvane {
class IClientLink;
class IFuncFactory;
class IMainShellApi;
class IAuthent;
}  // namespace korvane

namespace quoteboard {

struct BoardContext {
  ILangPack* langPack = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  korvane::IClientLink* clientLink = nullptr;
  void* indicatorHub = nullptr;
  void* autoOrder = nullptr;
  void* quantLink = nullptr;
  void* logClient = nullptr;
  korvane::IAuthent* loginDesk = nullptr;
  void* macroKeys = nullptr;
  void* tradeViews = nullptr;
};

BoardContext& Context();

// The folder of the running program (the installation root); the tests set
// another one.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Text `id` of the section "QuoteBoard"; empty without LangPack.
const wchar_t* Text(int id);

}  // namespace quoteboard
