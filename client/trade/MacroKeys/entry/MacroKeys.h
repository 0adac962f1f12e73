// MacroKeys' plug-in object: the fetched interfaces, the callbacks it
// registers (ClientLink's quote steps, MainShell's frame events), the hidden
// form, the colour table, the catalogue with its ready flag and its one load
// thread, and TQuickData, the IQuickData other plug-ins call.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Catalogue.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"
#include "platform/WinTypes.h"

class TModuleLoaderApi;
class ILangPack;
class ILogClient;

namespace macrokeys {

class TSearchBox;

// Hidden-form messages: 1425 restyles the search box; 1426 publishes the
// lists of a load that finished after the catalogue was already ready.
inline constexpr unsigned kRestyleMessage = 1425;
inline constexpr unsigned kPublishMessage = 1426;

class TQuickData final : public korvane::IQuickData {
 public:
  int GetMacroCount(int kind) override;
  void GetMacros(int kind, TMacroRecord* out, int max) override;
  int UpdateMacro(const TMacroRecord* record) override;
  void SearchMacros(const char* text, korvane::IDataContainer* out) override;
  bool AddMacro(const TMacroRecord* record) override;
  bool DeleteMacro(const TMacroRecord* record) override;
};

class TMacroQuoteSpi final : public korvane::IClientEventSpi {
 public:
  // Quote link ready: a load unless one already collected contracts.
  void OnStateChange(std::uint8_t state) override;
};

class TFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, int64_t a, int64_t b) override;
};

class MacroLogic final : public VLForm {
 public:
  MacroLogic() : VLForm(nullptr) {}

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
};

// The colour table entries the search box and its list use.
struct ColourTable {
  D3DCOLORVALUE entry[11] = {};
};
// 1 and 2 are the dark skin.
ColourTable MakeColourTable(int skinId);

struct MacroKeysGlobals {
  TModuleLoaderApi* manager = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  ILangPack* langPack = nullptr;
  int language = 2052;
  ILogClient* logClient = nullptr;  // fetched; no call is made on it
  korvane::IClientLink* clientLink = nullptr;
  TMacroQuoteSpi quoteSpi;
  void* funcPanels = nullptr;  // fetched; no call is made on it
  void* autoOrder = nullptr;   // fetched; no call is made on it
  TFrameEvent frameEvent;
  TSearchBox* searchBox = nullptr;
  MacroLogic* logic = nullptr;
  ColourTable colours = MakeColourTable(0);
  std::string hostFolder;
  std::unique_ptr<TQuickData> quickData;

  // The catalogue: written by the load thread until `ready` is set
  // (release), then only on the UI thread; nothing reads it before.
  CatalogueLists lists;
  std::atomic<bool> ready{false};
  std::atomic<bool> running{false};  // a load is under way: one at a time
  std::atomic<int> contractCount{0};
  std::mutex loaderLock;  // guards loader
  std::thread loader;
  std::mutex pendingLock;  // guards pending
  std::unique_ptr<CatalogueLists> pending;
};

MacroKeysGlobals& Globals();

void OnPluginLoadDo(int language);
void StartMacroKeys(TModuleLoaderApi* manager);
void StopMacroKeys();
korvane::IQuickData* QuickDataApi();
// The installation folder the files are read from (ExecutableFolder() until set).
void SetHostFolder(const std::string& folder);
// Launches the load thread (the quote-ready step).
void LaunchLoad();
// Waits for a running load (tests and the plug-in's release).
void JoinLoad();
// Drops every state of the plug-in (between tests).
void ResetForTest();

// The command-bus receiver of the search box.
void OnLinkCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                   const char* text);

}  // namespace macrokeys
