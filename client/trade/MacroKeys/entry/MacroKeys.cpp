/*
 * Holds the plug-in's one global state, connects it to the host's interfaces, loads the catalogue
 * on a worker thread and answers other plug-ins from it. StartMacroKeys registers the callbacks; a
 * quote-ready report then reaches LaunchLoad. The first load moves its lists in and sets the ready
 * flag, while a later one leaves them in pending and posts a message, so that the UI thread swaps
 * them in. Until the flag is set, the TQuickData methods return nothing or fail. Their edits
 * change the lists in memory and the files under hostFolder, and make the search box drop its
 * narrowed results.
 */
#include "MacroKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Painter.h"
#include "SearchBox.h"
#include "Search.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/DataContainer.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace macrokeys {

namespace {

// Takes 0xRRGGBB and scales each byte to 0..1 with full alpha: 0xFAFAFA gives 250/255, about 0.98,
// in all three channels.
D3DCOLORVALUE Rgb(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// The acquire pairs with the release store at the end of the first load: a caller that sees true
// also sees the lists moved in before it.
bool Ready() { return Globals().ready.load(std::memory_order_acquire); }

// Every text field of a record from outside ends inside its field.
TMacroRecord Terminated(const TMacroRecord& in) {
  TMacroRecord r = in;
  r.Key[sizeof r.Key - 1] = 0;
  r.ShownKey[sizeof r.ShownKey - 1] = 0;
  r.Name[sizeof r.Name - 1] = 0;
  r.Tag[sizeof r.Tag - 1] = 0;
  r.Initials[sizeof r.Initials - 1] = 0;
  r.CommodityType[sizeof r.CommodityType - 1] = 0;
  r.ContractId[sizeof r.ContractId - 1] = 0;
  return r;
}

// Compares case-sensitively and no further than the width of Key. The first match wins; end()
// means none.
std::vector<TMacroRecord>::iterator FindKey(std::vector<TMacroRecord>& list, const char* key) {
  return std::find_if(list.begin(), list.end(),
                      [&](const TMacroRecord& r) { return std::strncmp(r.Key, key, sizeof r.Key) == 0; });
}

// A field cannot hold the line format's comma or quote, nor a line break.
void BlankSeparators(char* field, std::size_t size) {
  // The test for the terminator has to come first: strchr also finds a zero byte, in its own
  // terminator.
  for (std::size_t i = 0; i < size && field[i] != 0; ++i)
    if (std::strchr(",\"\r\n", field[i]) != nullptr) field[i] = ' ';
}

// The comma, quote and line breaks would split a quoted macro line; '=' and the brackets would be
// read as syntax of the key map's "key=shown" lines and its [KeyMap] section.
bool KeyIsStorable(const char* key) {
  if (*key == 0) return false;
  return std::strpbrk(key, ",\"\r\n=[]") == nullptr;
}

void MarkChanged() {
  if (Globals().searchBox != nullptr) Globals().searchBox->SetChanged();
}

// The cast from void* is unchecked, so T has to be the interface that the name and version stand
// for.
template <class T>
T* Fetch(TModuleLoaderApi* manager, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(manager->CreatePluginApi(name, version));
}

}  // namespace

MacroKeysGlobals& Globals() {
  static MacroKeysGlobals globals;
  return globals;
}

ColourTable MakeColourTable(int skinId) {
  // Entries 2 to 5 and 7 are not set here and stay zero, alpha included.
  const bool dark = skinId == 1 || skinId == 2;
  ColourTable t;
  t.entry[0] = Rgb(dark ? 0x474E5B : 0xFAFAFA);
  t.entry[1] = Rgb(0xDCDCDC);
  t.entry[6] = Rgb(dark ? 0xC8C8C8 : 0x333333);
  t.entry[8] = Rgb(0xD8D8D8);
  t.entry[9] = Rgb(dark ? 0x706F70 : 0x8767A5);
  t.entry[10] = Rgb(dark ? 0xB5B5B5 : 0xCBCBCB);
  return t;
}

// ---- IQuickData ------------------------------------------------------------

int TQuickData::GetMacroCount(int kind) {
  if (!Ready()) return 0;
  const auto& c = Globals().lists.catalogue;
  return static_cast<int>(std::count_if(c.begin(), c.end(), [&](const TMacroRecord& r) { return r.Kind == kind; }));
}

// Writes at most max records and leaves the rest of the array untouched; a max of zero or less
// writes nothing. GetMacroCount with the same kind gives the size needed.
void TQuickData::GetMacros(int kind, TMacroRecord* out, int max) {
  if (!Ready() || out == nullptr) return;
  int n = 0;
  for (const TMacroRecord& r : Globals().lists.catalogue) {
    if (n >= max) break;
    if (r.Kind != kind) continue;
    // The conversion works in place, so it runs on a copy: the catalogue itself has to stay GBK
    // for the searches.
    TMacroRecord copy = r;
    GbkToUtf8Fits(copy.Tag, sizeof copy.Tag);
    GbkToUtf8Fits(copy.Name, sizeof copy.Name);
    out[n++] = copy;
  }
}

// Returns 0 on success and 3 when the catalogue is not ready, the record is null or its key is
// unknown. The whole record is replaced, so a field the caller leaves empty becomes empty in the
// catalogue too.
int TQuickData::UpdateMacro(const TMacroRecord* record) {
  if (!Ready() || record == nullptr) return 3;
  MacroKeysGlobals& g = Globals();
  const TMacroRecord given = Terminated(*record);
  auto found = FindKey(g.lists.catalogue, given.Key);
  if (found == g.lists.catalogue.end()) return 3;
  *found = given;
  Utf8ToGbk(found->Tag, sizeof found->Tag);
  Utf8ToGbk(found->Name, sizeof found->Name);
  MarkChanged();
  // Has to come before the sort, which moves records and may leave another one at this iterator's
  // place.
  WriteKeyMapEntry(g.hostFolder, *found);
  // The macro lines are the first lines.size() records of the catalogue and the contracts follow
  // them; only that leading run is sorted.
  if (g.lists.lines.size() > 1) SortMacroLines(g.lists.catalogue, g.lists.lines.size());
  return 0;
}

void TQuickData::SearchMacros(const char* text, korvane::IDataContainer* out) {
  if (!Ready() || text == nullptr || *text == 0 || out == nullptr) return;
  const std::string gbk = platform::Utf8ToGbk(text);
  std::vector<const TMacroRecord*> hits;
  // The hits point into the catalogue and hold only until it is next changed.
  FindMacroPointers(gbk.c_str(), Globals().lists.catalogue, hits);
  for (const TMacroRecord* r : hits) out->Add(r);
}

bool TQuickData::AddMacro(const TMacroRecord* record) {
  if (!Ready() || record == nullptr) return false;
  MacroKeysGlobals& g = Globals();
  TMacroRecord copy = Terminated(*record);
  // Stored keys are GBK, so the key is converted before the duplicate test; otherwise a non-ASCII
  // key would not match its stored twin.
  Utf8ToGbk(copy.Key, sizeof copy.Key);
  Utf8ToGbk(copy.ShownKey, sizeof copy.ShownKey);
  if (FindKey(g.lists.catalogue, copy.Key) != g.lists.catalogue.end()) return false;
  // The key names a line of the macro file and an entry of the key map.
  if (!KeyIsStorable(copy.Key) || std::strpbrk(copy.ShownKey, "\r\n") != nullptr) {
    std::fprintf(stderr, "MacroKeys: macro key \"%s\" refused (it holds a separator of the macro files)\n",
                 platform::GbkToUtf8(copy.Key).c_str());
    return false;
  }
  // A name or tag merely gets blanks for its separators, but a key is refused, since an altered
  // key would no longer be found under the caller's spelling.
  BlankSeparators(copy.Tag, sizeof copy.Tag);
  BlankSeparators(copy.Name, sizeof copy.Name);
  Utf8ToGbk(copy.Tag, sizeof copy.Tag);
  Utf8ToGbk(copy.Name, sizeof copy.Name);
  MarkChanged();
  // Reads the name in GBK and so follows its conversion. Under 1033 (English) the initials the
  // caller passed are kept.
  if (g.language != 1033) MakeInitials(copy.Name, copy.Initials);
  AppendMacroLine(g.hostFolder, copy);
  WriteKeyMapEntry(g.hostFolder, copy);
  // Inserts right behind the last macro line. With 3 lines and 2 contracts the record lands at
  // index 3, and the sort then covers the first 4. The push_back must follow, because it changes
  // the size used here as the boundary.
  g.lists.catalogue.insert(g.lists.catalogue.begin() + static_cast<std::ptrdiff_t>(g.lists.lines.size()), copy);
  g.lists.lines.push_back(copy);
  if (g.lists.lines.size() > 1) SortMacroLines(g.lists.catalogue, g.lists.lines.size());
  return true;
}

bool TQuickData::DeleteMacro(const TMacroRecord* record) {
  if (!Ready() || record == nullptr) return false;
  if (record->Kind != korvane::kMacroCustomPeriod && record->Kind != korvane::kMacroUserIndicator) return false;
  MacroKeysGlobals& g = Globals();
  const TMacroRecord given = Terminated(*record);
  // A writable copy, because the GBK conversion below works in place.
  char key[sizeof given.Key];
  std::memcpy(key, given.Key, sizeof key);
  auto found = FindKey(g.lists.catalogue, key);
  if (found == g.lists.catalogue.end()) {
    // AddMacro stored the key in GBK: a caller's UTF-8 key is found so.
    Utf8ToGbk(key, sizeof key);
    found = FindKey(g.lists.catalogue, key);
  }
  if (found == g.lists.catalogue.end()) return false;
  g.lists.catalogue.erase(found);
  // By now key has the spelling that matched the catalogue, so the lines and both files are
  // searched with the same bytes.
  auto line = FindKey(g.lists.lines, key);
  if (line != g.lists.lines.end()) g.lists.lines.erase(line);
  MarkChanged();
  RemoveMacroLine(g.hostFolder, key);
  RemoveKeyMapEntry(g.hostFolder, key);
  return true;
}

// ---- Callbacks ---------------------------------------------------------------

void TMacroQuoteSpi::OnStateChange(std::uint8_t state) {
  // May be reported repeatedly: LaunchLoad returns at once when contracts are loaded or a load is
  // running.
  if (state == korvane::kStateReady) LaunchLoad();
}

int TFrameEvent::OnFrameEvent(int event, int64_t, int64_t) {
  if (event != korvane::kFrameEventSkin) return 0;
  MacroKeysGlobals& g = Globals();
  // The table is replaced before Restyle, which applies the current colours. Without a shell, skin
  // 0 gives the light set.
  g.colours = MakeColourTable(g.mainShell != nullptr ? g.mainShell->GetSkinId() : 0);
  if (g.logic == nullptr) g.logic = new MacroLogic();
  if (g.searchBox != nullptr) g.searchBox->Restyle();
  return 0;
}

void MacroLogic::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  MacroKeysGlobals& g = Globals();
  if (id == kRestyleMessage) {
    if (g.searchBox != nullptr) g.searchBox->Restyle();
  } else if (id == kPublishMessage) {
    std::unique_ptr<CatalogueLists> lists;
    {
      // The lock covers only the move, which leaves pending null. If two loads finish before the
      // first message is handled, that message takes the newer lists and the second finds nothing.
      std::lock_guard<std::mutex> guard(g.pendingLock);
      lists = std::move(g.pending);
    }
    if (lists == nullptr) return;
    g.lists = std::move(*lists);
    g.contractCount.store(g.lists.contracts.Count(), std::memory_order_release);
    // The box's previous results came from the replaced lists, so they must not be narrowed
    // further.
    MarkChanged();
  }
}

void OnLinkCommand(void*, void*, const char* sender, const char* command, const char* text) {
  if (sender == nullptr || command == nullptr || text == nullptr || *text == 0) return;
  // Only a key press from QuoteFrames moves the focus; its text is tested for being non-empty and
  // not used otherwise.
  if (std::strcmp(command, "OnKeyDown") != 0 || std::strcmp(sender, "QuoteFrames") != 0) return;
  if (Globals().searchBox != nullptr) Globals().searchBox->FocusEdit();
}

// ---- The load ------------------------------------------------------------------

void LaunchLoad() {
  MacroKeysGlobals& g = Globals();
  // A load that found no contract leaves the count at 0, so the next ready report tries again.
  if (g.contractCount.load(std::memory_order_acquire) > 0) return;
  // The exchange lets one caller through; any other sees true and leaves.
  if (g.running.exchange(true, std::memory_order_acq_rel)) return;
  std::lock_guard<std::mutex> guard(g.loaderLock);
  // The previous thread has cleared running but may not have been joined, and assigning to a
  // joinable std::thread terminates the process.
  if (g.loader.joinable()) g.loader.join();
  // Captured by value, so the thread does not read these globals while the UI thread may change
  // them.
  const LoadContext context{g.hostFolder, g.language, g.clientLink};
  g.loader = std::thread([context] {
    MacroKeysGlobals& globals = Globals();
    auto lists = std::make_unique<CatalogueLists>();
    LoadCatalogue(context, *lists);
    if (!globals.ready.load(std::memory_order_acquire)) {
      // Nothing reads the lists before the flag: they are moved in, then
      // the flag publishes them.
      globals.lists = std::move(*lists);
      // Counted in globals.lists, since the local lists have just been moved from. The count is
      // stored before ready, so whoever sees the flag sees it too.
      globals.contractCount.store(globals.lists.contracts.Count(), std::memory_order_release);
      globals.ready.store(true, std::memory_order_release);
    } else {
      // A later load (the first found no contract): the UI thread, which
      // reads the lists now, takes them over itself.
      {
        std::lock_guard<std::mutex> pending(globals.pendingLock);
        globals.pending = std::move(lists);
      }
      if (globals.logic != nullptr) globals.logic->PostUserMsg(kPublishMessage, 0, 0);
    }
    // Cleared last, so no second load can start before this one has handed over its lists.
    globals.running.store(false, std::memory_order_release);
  });
}

void JoinLoad() {
  MacroKeysGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.loaderLock);
  if (g.loader.joinable()) g.loader.join();
}

// ---- Entry steps -------------------------------------------------------------------

void OnPluginLoadDo(int language) { Globals().language = language == 0 ? 2052 : language; }

void SetHostFolder(const std::string& folder) { Globals().hostFolder = folder; }

korvane::IQuickData* QuickDataApi() {
  MacroKeysGlobals& g = Globals();
  // Made on the first request and owned by the globals: callers share one object, which
  // StopMacroKeys destroys.
  if (g.quickData == nullptr) g.quickData = std::make_unique<TQuickData>();
  return g.quickData.get();
}

void StartMacroKeys(TModuleLoaderApi* manager) {
  MacroKeysGlobals& g = Globals();
  if (g.hostFolder.empty()) g.hostFolder = platform::ExecutableFolder();
  if (!korvane::kit::InstallIconFont(korvane::kit::GetMouseIconFont(), g.hostFolder))
    std::fprintf(stderr, "MacroKeys: no icon font under %s/config: the search box draws no icons\n",
                 g.hostFolder.c_str());
  g.manager = manager;
  if (manager == nullptr) return;
  g.mainShell = Fetch<korvane::IMainShellApi>(manager, L"MainShell", L"9.5.1.1");
  // Without the main shell nothing is registered and no search box is made; the other interfaces
  // may be null and are tested before use.
  if (g.mainShell == nullptr) return;
  g.langPack = Fetch<ILangPack>(manager, L"LangPack", L"9.3.0.1");
  g.logClient = Fetch<ILogClient>(manager, L"LogClient", L"9.3.1.3");
  g.clientLink = Fetch<korvane::IClientLink>(manager, L"ClientLink", L"9.5.0.1");
  g.funcPanels = manager->CreatePluginApi(L"FuncPanels", L"9.5.1.1");
  g.autoOrder = manager->CreatePluginApi(L"AutoOrder", L"9.5.3.0");
  if (g.langPack != nullptr) g.langPack->SetModule(L"TradeViews");
  g.mainShell->AddFrameEventSink(&g.frameEvent);
  if (g.clientLink != nullptr)
    g.clientLink->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&g.quoteSpi));
  g.colours = MakeColourTable(g.mainShell->GetSkinId());
  if (g.logic == nullptr) g.logic = new MacroLogic();
  g.searchBox = new TSearchBox();
  g.searchBox->SetSize(120, 20);
  g.mainShell->AddStatusBarCtrl(3, g.searchBox, 1);
  g.mainShell->SetLinkReceiver(g.searchBox, 0, &OnLinkCommand);
}

void StopMacroKeys() {
  MacroKeysGlobals& g = Globals();
  korvane::kit::ReleaseIconFont(korvane::kit::GetMouseIconFont());
  if (g.mainShell != nullptr) g.mainShell->RemoveFrameEventSink(&g.frameEvent);
  if (g.clientLink != nullptr)
    g.clientLink->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&g.quoteSpi));
  // The callbacks are withdrawn first, so that no ready report starts another load after this
  // wait.
  JoinLoad();
  g.quickData.reset();
}

void ResetForTest() {
  MacroKeysGlobals& g = Globals();
  // The load thread writes the lists and flags, so it has to end before they are cleared.
  JoinLoad();
  g.manager = nullptr;
  g.mainShell = nullptr;
  g.langPack = nullptr;
  g.language = 2052;
  g.logClient = nullptr;
  g.clientLink = nullptr;
  g.funcPanels = nullptr;
  g.autoOrder = nullptr;
  g.searchBox = nullptr;
  delete g.logic;
  g.logic = nullptr;
  g.colours = MakeColourTable(0);
  g.hostFolder.clear();
  g.quickData.reset();
  g.lists = CatalogueLists();
  g.ready.store(false);
  g.running.store(false);
  g.contractCount.store(0);
  g.pending.reset();
}

}  // namespace macrokeys
