// The fixture of MacroKeys' tests: a private installation folder (config/
// and server/config/), the shared ClientLink fake with exchanges,
// commodities and contracts, and a shell whose command bus is MainShell's
// own, whose status bar is a shown form and which records what is
// broadcast, handed to the plug-in's real start-up through a loader double.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandBus.h"
#include "FakeClientLink.h"
#include "MacroKeys.h"
#include "MacroKeysShellStubs.h"
#include "SearchBox.h"
#include <korvane_test/FakeModuleLoader.h>

namespace macrokeys {

// The tests' read-outs of the search box and its list.
struct SearchBoxProbe {
  static TEdit* Edit(TSearchBox* b) { return b->edit_; }
  static TListCtrl* List(TSearchBox* b) { return b->list_; }
  static VLForm* Popup(TSearchBox* b) { return b->popup_; }
  static const SearchState& State(TSearchBox* b) { return b->state_; }
  static D2D_RECT_F ClearRect(TSearchBox* b) { return b->clearRect_; }
  static int TopRow(TListCtrl* l) { return l->topRow_; }
  static int Rows(TListCtrl* l) { return l->rowCount_; }
  static bool ScrollBar(TListCtrl* l) { return l->scrollBar_; }
  static float ThumbLength(TListCtrl* l) { return l->thumbLength_; }
  static bool MainMarker(TListCtrl* l, int row) { return l->IsMainContract(l->rows_[static_cast<std::size_t>(row)]); }
};

}  // namespace macrokeys

namespace macrotest {

struct Broadcast {
  std::string sender, command, text;
};

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  mainshell::CommandBus bus;
  std::vector<korvane::IFrameEvent*> sinks;
  std::vector<Broadcast> sent;
  VLForm* mainForm = nullptr;
  VLCtrl* statusCtrl = nullptr;
  int statusPosition = -1;
  int skin = 0;
  bool AddStatusBarCtrl(int position, void* control, int visible) override {
    statusPosition = position;
    statusCtrl = static_cast<VLCtrl*>(control);
    if (mainForm == nullptr || !mainForm->AddInline(statusCtrl)) return false;
    statusCtrl->SetPos(560, 560);
    if (visible) statusCtrl->Show();
    return true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void BroadcastCommand(void*, const char* sender, const char* command, const char* text) override {
    sent.push_back({sender ? sender : "", command ? command : "", text ? text : ""});
  }
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return skin; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override { std::erase(sinks, sink); }
};

class MacroKeysTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The plug-in's start-up with the doubles (the shell can be left out).
  void Start(int language = 2052, bool withShell = true);
  // The quote link becomes ready: the load runs and is waited for.
  void QuoteReady();
  std::string Path(const std::string& relative) const { return folder_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // nSearchRange in ClientLink's configuration block 0.
  void SetSearchRange(int range);
  // A few domestic and foreign contracts with GBK names.
  void AddMarkets();
  korvane::IQuickData* Api() { return macrokeys::QuickDataApi(); }
  macrokeys::TSearchBox* Box() { return macrokeys::Globals().searchBox; }
  const std::vector<korvane::TMacroRecord>& Catalogue() { return macrokeys::Globals().lists.catalogue; }
  const korvane::TMacroRecord* Find(const std::string& key);

  std::string folder_;
  fakes::FakeClientLink link_;
  TestShell shell_;
  korvane_test::FakeModuleLoader loader_;
  VLForm* mainForm_ = nullptr;
};

void Pump();
// A UTF-8 literal as the narrow text the interfaces take.
inline const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
// A record as other plug-ins hand it in (texts UTF-8).
korvane::TMacroRecord Macro(const std::string& key, const std::string& name, const std::string& tag, int kind);
// The line a macro line file holds for the eight fields.
std::string Line(const std::vector<std::string>& fields);

}  // namespace macrotest
