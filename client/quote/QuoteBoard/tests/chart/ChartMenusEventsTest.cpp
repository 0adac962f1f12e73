// The chart's menus read back from the toolkit's menu model, its period
// pop-up, the user messages it handles, its history-extension timer, the
// editor watcher woken by a second process, and the drawing-tool palette's
// holder.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "BoardFixture.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSpiStubs.h"
#include "DrawToolsHolder.h"
#include "DrawToolsHolderTestAccess.h"
#include "EditorResponseWatcher.h"
#include "KLineControl.h"
#include "KLineControlTestAccess.h"
#include "KLineDealTimer.h"
#include "MsgRelay.h"
#include "PlateInfo.h"
#include "PlateManager.h"
#include "QMenuForm.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/Pipe.h"
#include "platform/Process.h"
#include "platform/Sync.h"

namespace boardtest {
namespace {

using korvane::CltHisQuoteData;
using quoteboard::KLineControl;
using quoteboard::QChartControl;

// The id the menu model reports for a separator. Ids leaves it out, so the expected lists name
// commands only.
constexpr unsigned kSep = 0xFFFFFFFFu;

// A chart owner whose answers are plain fields. The chart asks for them while it builds a menu, so
// a test changes a field and builds the menu again to see the effect. Calls coming the other way
// are counted or recorded.
class MenuSpi final : public korvane::stubs::QChartSpiStub {
 public:
  bool multi = false, alt = false;
  int depth = 1, plateOption = 0;
  std::vector<bool> changed;
  int refreshes = 0;
  int RefreshKline() override { return ++refreshes; }
  bool IsMultiChart() override { return multi; }
  int GetSidePanelDepth() override { return depth; }
  bool IsSidePanelAlt() override { return alt; }
  int GetPlateOption() override { return plateOption; }
  // Keeps the flag of each call in order, so a test can check both how often the owner was told
  // and with what value.
  int ChartChanged(bool flag) override {
    changed.push_back(flag);
    return static_cast<int>(changed.size());
  }
};

// The host around a chart, of which the menus use the name. Changing the name between two builds
// changes which items are added.
class HostZone final : public VLCtrlZone {
 public:
  std::wstring name;
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  // The pointer goes into the string itself and is valid until name is assigned again.
  const wchar_t* GetZoneName() override { return name.c_str(); }
  VLCtrl* GetCtrl() override { return nullptr; }
};

// A drawing layer that records what the chart asks of it; its right click
// answers `hit` about a shape that is `locked` or a `copy`.
class RecordingLayer final : public quoteboard::IChartDrawLayer {
 public:
  // The right-click tests use -1 for no shape, -2 for a shape's body and 0 for a control point.
  int hit = -1;
  bool locked = false, copy = false;
  std::vector<std::string> calls;
  bool IsPlacing() const override { return false; }
  int GetPenType() const override { return pen_; }
  int PenPane() const override { return penPane_; }
  // The type and pane are kept as well as logged, so that GetPenType and PenPane answer like a
  // layer with a pen waiting, and a second move can be compared with the first.
  void BeginPen(int type, int pane) override {
    pen_ = type;
    penPane_ = pane;
    calls.push_back("BeginPen " + std::to_string(type) + " " + std::to_string(pane));
  }
  void CancelPen() override {
    pen_ = penPane_ = -1;
    calls.push_back("CancelPen");
  }
  bool OnMouseDown(int, float, float) override { return false; }
  bool OnMouseMove(int pane, float, float) override {
    calls.push_back("Move " + std::to_string(pane));
    return false;
  }
  void OnMouseUp(float, float) override {}
  int OnRightClick(float, float) override {
    calls.push_back("RightClick");
    return hit;
  }
  bool SelectedLocked() const override { return locked; }
  bool SelectedIsCopy() const override { return copy; }
  // The values are logged in decimal, so a colour given as 0x336699 appears as 3368601.
  void SetPenDefaults(int width, int colour, int lineType) override {
    calls.push_back("Defaults " + std::to_string(width) + " " + std::to_string(colour) + " " +
                    std::to_string(lineType));
  }
  // Counted apart from calls, because several tests compare the whole call list and a repaint
  // request would upset it.
  void MarkAllDirty() override { ++refreshes; }
  void EditSelected() override {}
  void DeleteSelected() override { calls.push_back("DeleteSelected"); }
  void LockSelected(bool) override {}
  void CopySelected() override {}
  // Shape core and sets: it shows no shapes.
  void TakeShapes(quoteboard::ShapeList& out) override { out.clear(); }
  void SetShapes(quoteboard::ShapeList& shapes) override { shapes.clear(); }
  // Pens and drawing layer: nothing drawn, nothing chosen.
  void Draw(quoteboard::D2dPainter&) override {}
  bool IsPenWaiting() const override { return false; }
  bool IsBusy() const override { return false; }
  int GetSelectedType() const override { return -1; }
  quoteboard::ShapePoint GetSelectedPoint(int) const override { return {}; }
  void SetSelectedPoint(int, const quoteboard::ShapePoint&) override {}
  bool IsSelectedDayShape() const override { return false; }
  void Clear() override {}
  void EditToolDefaults() override {}
  int refreshes = 0;

 private:
  int pen_ = -1, penPane_ = -1;
};

// Counts the editor messages a receiver gets through the relay.
class EditorProbe final : public quoteboard::IMsgCtrl {
 public:
  // Registration lasts exactly as long as the object, so the relay is never left with a pointer to
  // a probe that has gone.
  EditorProbe() { quoteboard::RelayAddReceiver(this); }
  ~EditorProbe() { quoteboard::RelayRemoveReceiver(this); }
  void OnMessage(unsigned id, const void*) override {
    // The first id reaches the receiver that a watcher was made for, the second goes to all
    // receivers. With three waiters, two of them belonging to one probe, that probe counts 2 here
    // and 3 below.
    if (id == quoteboard::kMsgEditorResponse) ++own;
    if (id == quoteboard::kMsgEditorAll) ++all;
  }
  int own = 0, all = 0;
};

class ChartMenusTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // A private folder for the named event, so parallel tests never meet.
    char tmpl[] = "/tmp/korvane-qbtest-XXXXXX";
    // mkdtemp writes the final name over the X characters in tmpl, which is why tmpl is a writable
    // array. The result points into that local array and is copied into eventDir_ before SetUp
    // returns.
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    eventDir_ = made;
    // Set before Start, so that named objects opened from then on are created in the private
    // folder. TearDown removes the variable again, since the environment is shared by the whole
    // process.
    setenv("KORVANE_PIPE_DIR", eventDir_.c_str(), 1);
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.AddContract("SHFE|O|CU|2309C68000", 'O');
    link_.AddContract("DCE|S|A|2305", 's');  // the spread commodity "DCE|S|A"
    link_.AddContract("DCE|S|A|2305|2309");
    link_.Api()->GetContracts("", "DCE|S|A|2305|2309", &spread_, 1, false);
    ASSERT_NE(spread_, nullptr);
  }
  // Charts go first, then the form, then Pump delivers what is still queued. The palette holder,
  // the tool-bar tool, the chart globals and the settings are process-wide and would otherwise
  // carry over into the next test.
  void TearDown() override {
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    // Null in tests that show no form, which delete accepts.
    delete form_;
    Pump();
    quoteboard::DrawToolsHolderTestAccess::Reset();
    quoteboard::nToolBarTool = -1;
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
    unsetenv("KORVANE_PIPE_DIR");
    std::error_code ec;
    // This overload reports a failure through ec instead of throwing, so a folder that cannot be
    // removed does not disturb the teardown.
    std::filesystem::remove_all(eventDir_, ec);
  }
  // Owner and host are set before the contract. A null contract leaves the chart without one.
  QChartControl* Make(const korvane::TContractEntry* contract, char periodKind, int value, char chartKind) {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    chart->SetClient(&zone_);
    chart->SetRect(0, 0, 660, 400);
    if (contract) chart->SetContract(contract, periodKind, value, chartKind, false, true, false, 1);
    return chart;
  }
  // Builds the menu anew on each call, so changes to spi_, zone_ or the globals show up. The menu
  // belongs to the chart, and the tests fetch sub-menus again after a rebuild.
  VCMenu* MainMenu(QChartControl* chart) {
    chart->chart()->ShowContextMenu();
    return chart->chart()->mainMenu();
  }
  // A missing menu gives an empty list, so a comparison fails with a readable message instead of a
  // crash.
  static std::vector<unsigned> Ids(VCMenu* menu) {
    std::vector<unsigned> ids;
    if (!menu) return ids;
    for (unsigned i = 0; i < menu->GetCount(); ++i)
      if (menu->GetMenuId(int(i)) != kSep) ids.push_back(menu->GetMenuId(int(i)));
    return ids;
  }
  // Returns null if the id is absent as well as if the item has no sub-menu. Indexes count
  // separators too, so the position is always looked up by id.
  static VCMenu* Sub(VCMenu* menu, unsigned id) {
    const int at = menu->GetMenuInd(id);
    return at < 0 ? nullptr : menu->GetSubMenu(at);
  }
  // The id has to be in the menu: unlike Sub, this does not look at a negative index first.
  static bool Ticked(VCMenu* menu, unsigned id) { return menu->GetChecked(menu->GetMenuInd(id)) != 0; }
  static int Hot(VCMenu* menu, unsigned id) { return menu->GetHotKey(menu->GetMenuInd(id)); }
  static std::wstring Name(VCMenu* menu, int index) {
    wchar_t buf[64];
    menu->GetMenuName(index, buf, 64);
    return buf;
  }
  // Meant for one call per test, because form_ holds a single form and that is the one TearDown
  // deletes.
  void ShowOnForm(QChartControl* chart) {
    form_ = new VLForm(nullptr);
    form_->SetSize(660.0f, 400.0f);
    form_->AddInline(chart->GetCtrl());
    form_->Show();
    Pump();
  }
  // A chart on a shown form, laid out, with a recording drawing layer.
  RecordingLayer* ShownWithLayer(QChartControl* chart) {
    ShowOnForm(chart);
    // Lays out the panes with no painter given. The plot rectangle that InMainPane reads comes
    // from this step, so it has to precede any simulated mouse input.
    chart->chart()->PaintTo(nullptr, true);
    auto layer = std::make_unique<RecordingLayer>();
    // Taken before the move, after which the chart owns the layer. The pointer is good for as long
    // as the chart keeps that layer.
    RecordingLayer* raw = layer.get();
    chart->chart()->SetDrawLayer(std::move(layer));
    return raw;
  }
  // A point inside the main pane's plot.
  static std::pair<int, int> InMainPane(KLineControl* chart) {
    // 60 units in from the left edge and halfway down: a plot from 20 to 300 gives 160. Needs a
    // chart that has been laid out.
    const D2D_RECT_F& r = chart->Area(0)->rcDraw;
    return {static_cast<int>(r.left) + 60, static_cast<int>(r.top + r.bottom) / 2};
  }
  std::vector<fakes::FakeClientLink::PageCall> Subscriptions() {
    std::vector<fakes::FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == "SubscribeKLine") out.push_back(c);
    return out;
  }
  // Copied bytewise because the offsets used need not be aligned; 106, for one, is not a multiple
  // of four. The record must hold at least four bytes from there.
  static std::int32_t I32(const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  // Sets "EditorResponse" from a second process, as the script editor does.
  void EditorSaves() {
    // An ASSERT that fails in here ends this helper only, and the calling test goes on to its own
    // checks.
    std::string error;
    // The process id keeps parallel test runs apart, and the counter keeps apart several signals
    // within one test.
    const std::string report = "\\\\.\\Pipe\\editorpeer" + std::to_string(getpid()) + "_" + std::to_string(peers_++);
    auto server = platform::PipeServer::Create(report, 1, &error);
    ASSERT_TRUE(server) << error;
    // The pipe server already exists at this point, so the new process finds something to connect
    // to.
    auto peer = platform::Process::Spawn(QUOTEBOARD_EVENT_PEER, {"event", quoteboard::kEditorResponseEvent, report},
                                         "", &error);
    ASSERT_TRUE(peer) << error;
    auto link = server->Accept(&error);
    ASSERT_TRUE(link) << error;
    char c = 0;
    // The first byte holds the test until the other process is connected and running. It is then
    // told to go on with 's', and its 'S' must arrive before the test continues, so the outcome
    // does not depend on how fast the process starts.
    ASSERT_TRUE(link->ReadAll(&c, 1));
    c = 's';
    ASSERT_TRUE(link->WriteAll(&c, 1));
    ASSERT_TRUE(link->ReadAll(&c, 1));
    EXPECT_EQ(c, 'S');
    link.reset();
    ASSERT_TRUE(peer->Wait(platform::kInfinite));
    EXPECT_EQ(peer->ExitCode(), 0);
  }
  // Runs the UI loop until the watchers' waiters have ended and what they
  // posted is delivered.
  void AwaitWaiters(std::initializer_list<quoteboard::EditorResponseWatcher*> watchers) {
    platform::WaitDeadline deadline(20000);
    // Adds up the waiters of all the watchers given. The loop below looks again about every
    // millisecond, since poll without descriptors merely sleeps, and gives up once the deadline
    // has passed.
    auto waiting = [&] {
      int n = 0;
      for (auto* w : watchers) n += w->WaitingCount();
      return n;
    };
    while (waiting() > 0 && !deadline.Expired()) poll(nullptr, 0, 1);
    // Running out of time shows up here as a count that is not zero.
    EXPECT_EQ(waiting(), 0);
    Pump();
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* spread_ = nullptr;
  MenuSpi spi_;
  HostZone zone_;
  // A test that frees its chart itself must also clear this list, or TearDown would free the chart
  // a second time.
  std::vector<QChartControl*> charts_;
  VLForm* form_ = nullptr;
  std::string eventDir_;
  int peers_ = 0;
};

// ---- Main context menu ------------------------------------------------------------------

TEST_F(ChartMenusTest, TheMainMenuFollowsTheChartKindAndTheOwner) {
  struct Case {
    const char* name;
    char periodKind, chartKind;
    int value;
    bool multi;
    std::vector<unsigned> top;
  };
  // The kinds differ in a few places. A time-sharing chart has 108 and 215 where the others have
  // 103 and 226, and a tick chart lacks 222. A multi-chart member has a short menu without 246, so
  // its checks end early in the loop.
  const std::vector<Case> cases = {
      {"daily K", 'D', 'K', 1, false, {0, 27, 254, 101, 222, 21, 102, 103, 226, 112, 241, 205, 113, 114, 239, 255, 246}},
      {"time-sharing", 'M', 'D', 1, false, {0, 27, 254, 101, 222, 21, 102, 108, 215, 112, 241, 205, 113, 114, 239, 255, 246}},
      {"tick", 'T', 'T', 0, false, {0, 27, 254, 101, 21, 102, 103, 226, 112, 241, 205, 113, 114, 239, 255, 246}},
      {"multi-chart member", 'D', 'K', 1, true, {0, 27, 21, 102, 236, 241}},
  };
  for (const Case& c : cases) {
    spi_.multi = c.multi;
    QChartControl* chart = Make(cu_, c.periodKind, c.value, c.chartKind);
    VCMenu* menu = MainMenu(chart);
    EXPECT_EQ(Ids(menu), c.top) << c.name;
    ASSERT_NE(Sub(menu, 21), nullptr) << c.name;
    EXPECT_EQ(Ids(Sub(menu, 21)), (std::vector<unsigned>{22, 23, 24, 25, 26})) << c.name;
    if (c.multi) continue;
    VCMenu* more = Sub(menu, 246);
    ASSERT_NE(more, nullptr) << c.name;
    if (c.chartKind == 'D') {
      EXPECT_EQ(Ids(more), (std::vector<unsigned>{223, 234, 247, 248})) << c.name;
      EXPECT_EQ(Ids(Sub(menu, 108)), (std::vector<unsigned>{109, 110, 111}));
      EXPECT_TRUE(Ticked(Sub(menu, 108), 109)) << "the plug-in-wide axis type 1";
      EXPECT_EQ(Ids(Sub(menu, 215)), (std::vector<unsigned>{216, 217, 218, 219, 220, 221}));
    } else {
      // A K-line chart's list is the tick chart's with 256, 244 and 245 added.
      const std::vector<unsigned> moreIds = c.chartKind == 'K'
                                                ? std::vector<unsigned>{223, 213, 234, 256, 244, 245, 247, 249, 248}
                                                : std::vector<unsigned>{223, 213, 234, 247, 249, 248};
      EXPECT_EQ(Ids(more), moreIds) << c.name;
      EXPECT_EQ(Ids(Sub(menu, 103)), (std::vector<unsigned>{104, 105, 106, 107})) << c.name;
      EXPECT_TRUE(Ticked(Sub(menu, 103), 104)) << "style 0";
      EXPECT_EQ(Ids(Sub(menu, 226)), (std::vector<unsigned>{227, 228, 229, 235})) << c.name;
    }
  }
}

TEST_F(ChartMenusTest, HotKeysAndTicksFollowTheChartsSwitches) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  // The first flag is the value axis and the second the time axis, as the ticks of 229 and 228
  // below show. Both switches are set before the menu is built, because ticks are fixed at that
  // moment.
  quoteboard::KLineControlTestAccess::SetShowAxes(*chart->chart(), true, false);
  quoteboard::Charts().displayGaps = true;
  VCMenu* menu = MainMenu(chart);
  const std::vector<std::pair<unsigned, int>> hot = {{27, 625}, {241, 624}, {113, 45}, {114, 46}};
  for (auto [id, key] : hot) EXPECT_EQ(Hot(menu, id), key) << id;
  VCMenu* more = Sub(menu, 246);
  const std::vector<std::pair<unsigned, int>> moreHot = {{223, 121}, {244, 1060}, {245, 1059},
                                                         {247, 2132}, {249, 2130}, {248, 1103}};
  for (auto [id, key] : moreHot) EXPECT_EQ(Hot(more, id), key) << id;
  VCMenu* axes = Sub(menu, 226);
  const std::vector<std::pair<unsigned, int>> axisHot = {{227, 1106}, {228, 2136}, {229, 2137}, {235, 2124}};
  for (auto [id, key] : axisHot) EXPECT_EQ(Hot(axes, id), key) << id;
  EXPECT_FALSE(Ticked(axes, 227));
  EXPECT_TRUE(Ticked(axes, 229)) << "value axis shown";
  EXPECT_FALSE(Ticked(axes, 228)) << "time axis hidden";
  EXPECT_TRUE(Ticked(more, 256)) << "gaps shown";
  EXPECT_FALSE(Ticked(more, 247)) << "drawings shown: not ticked";

  // The side panel's sub-menu ticks the owner's depth and alternative.
  spi_.depth = 5;
  // The menu is built again after the depth has changed. The loop compares each tick with one id,
  // so it proves both that 24 is ticked and that its four neighbours are not.
  VCMenu* side = Sub(MainMenu(chart), 21);
  EXPECT_EQ(Ids(side).size(), 5u);
  for (unsigned id = 22; id <= 26; ++id) EXPECT_EQ(Ticked(side, id), id == 24) << id;
  spi_.depth = 0;
  spi_.alt = true;
  // The alternative has its own item, 26, and takes the tick although the depth is 0.
  side = Sub(MainMenu(chart), 21);
  for (unsigned id = 22; id <= 26; ++id) EXPECT_EQ(Ticked(side, id), id == 26) << id;
}

TEST_F(ChartMenusTest, HostsAddTheirItems) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  zone_.name = L"QuoteFrames";
  VCMenu* menu = MainMenu(chart);
  // Under this host name 260 and 257 appear between 205 and 113, and the rest is the plain daily
  // menu.
  EXPECT_EQ(Ids(menu), (std::vector<unsigned>{0, 27, 254, 101, 222, 21, 102, 103, 226, 112, 241, 205, 260, 257, 113,
                                              114, 239, 255, 246}));
  EXPECT_EQ(Ids(Sub(menu, 260)), (std::vector<unsigned>{261, 262, 263, 264, 265, 266, 267, 268}));
  EXPECT_EQ(Hot(Sub(menu, 260), 268), 0x400 | 'X');
  EXPECT_EQ(Ids(Sub(menu, 257)), (std::vector<unsigned>{258, 259}));

  zone_.name = L"QuotePlate";
  // Read while the menu is built: with option 1 the tick falls on 124 and not on 123.
  spi_.plateOption = 1;
  menu = MainMenu(chart);
  // This host keeps 260 but has no 257, and gets 122, 121, 115 and 120 after 114.
  EXPECT_EQ(Ids(menu), (std::vector<unsigned>{0, 27, 254, 101, 222, 21, 102, 103, 226, 112, 241, 205, 260, 113, 114,
                                              122, 121, 115, 120, 239, 255, 246}));
  EXPECT_EQ(Ids(Sub(menu, 122)), (std::vector<unsigned>{123, 124}));
  EXPECT_FALSE(Ticked(Sub(menu, 122), 123));
  EXPECT_TRUE(Ticked(Sub(menu, 122), 124));
  EXPECT_EQ(Ids(Sub(menu, 115)), (std::vector<unsigned>{116, 117, 118, 119}));
  EXPECT_FALSE(Ticked(menu, 121)) << "not linked";
}

TEST_F(ChartMenusTest, TheOptionsItemNeedsAnOptionSeries) {
  VCMenu* menu = MainMenu(Make(cu_, 'D', 1, 'K'));
  EXPECT_FALSE(menu->GetEnabled(menu->GetMenuInd(255))) << "no option series yet";
  // Added after the first menu was built. The item was there before but disabled, and a new chart
  // on the same contract now finds it enabled and with a sub-menu.
  link_.AddSeries("SHFE|O|CU|2309", "SHFE|O|CU");
  menu = MainMenu(Make(cu_, 'D', 1, 'K'));
  EXPECT_TRUE(menu->GetEnabled(menu->GetMenuInd(255)));
  EXPECT_EQ(Ids(Sub(menu, 255)), (std::vector<unsigned>{269, 270}));
  menu = MainMenu(Make(spread_, 'D', 1, 'K'));
  EXPECT_FALSE(menu->GetEnabled(menu->GetMenuInd(255))) << "a spread contract";
  // An index of -1 means that the item is missing altogether, whereas 255 above is present but
  // disabled.
  EXPECT_EQ(menu->GetMenuInd(222), -1) << "no overlay on a spread chart";
}

TEST_F(ChartMenusTest, SelfSelectedPlatesAreListedWithTheirIdsAndHotKeys) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  auto plateless = [&](const char* key, const wchar_t* name) {
    quoteboard::PlateInfo* p = manager.AddPlate(key, name, "", false);
    p->IsUserRows = true;
    return p;
  };
  quoteboard::PlateInfo* first = plateless("SELF", L"Mine");
  quoteboard::PlateInfo* second = plateless("SELF5", L"Also mine");
  quoteboard::PlateInfo* main = plateless("MAIN", L"Main");
  // The main plate stands between the other two, so the test also shows that the remaining entries
  // close up in their old order.
  manager.classes()[quoteboard::kClassSelf] = {first, main, second};
  VCMenu* plates = Sub(MainMenu(Make(cu_, 'D', 1, 'K')), 0);
  ASSERT_NE(plates, nullptr);
  ASSERT_EQ(plates->GetCount(), 2u) << "the main plate is left out";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(plates->GetMenuId(i), 1u) << "a plate-less group is always plate 1";
    // The hot key follows the id and not the position, so both entries carry the same one, 0x800 +
    // 49 = 2097.
    EXPECT_EQ(plates->GetHotKey(i), 0x800 | '1');
  }
  EXPECT_EQ(Name(plates, 0), L"Mine");
  EXPECT_EQ(Name(plates, 1), L"Also mine");
}

TEST_F(ChartMenusTest, ShapeTradeLineAndRangeMenus) {
  KLineControl* chart = Make(cu_, 'D', 1, 'K')->chart();
  struct Case {
    const char* name;
    std::function<void()> build;
    std::vector<unsigned> ids;
  };
  const std::vector<Case> cases = {
      {"locked shape", [&] { chart->BuildShapeMenu(true, false); }, {233}},
      {"shape", [&] { chart->BuildShapeMenu(false, false); }, {202, 232, 240, 203, 204}},
      {"copy from another period", [&] { chart->BuildShapeMenu(false, true); }, {202, 232, 240, 203}},
      {"price-alert row", [&] { chart->BuildTradeLineMenu('A'); }, {242}},
      {"condition order", [&] { chart->BuildTradeLineMenu('C'); }, {250, 252}},
      {"stop line", [&] { chart->BuildTradeLineMenu('S'); }, {251, 253}},
      {"range", [&] { chart->ShowRangeMenu(100, 100); }, {237, 238}},
  };
  // Each builder fills the same menu object afresh. A leftover from the previous case would show
  // as an extra id in the next.
  for (const Case& c : cases) {
    c.build();
    EXPECT_EQ(Ids(chart->mainMenu()), c.ids) << c.name;
  }
  // Built again because the last case left the range menu in place.
  chart->BuildTradeLineMenu('C');
  EXPECT_EQ(Name(chart->mainMenu(), 0), L"#493");
}

TEST_F(ChartMenusTest, ARightClickShowsTheMainMenuWhoseChoicesReachTheChart) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  ShownWithLayer(chart);
  // The menu built directly is the yardstick: the right click has to produce the same ids in the
  // same order. The layer's default answer of -1 lets the click through to the main menu.
  const std::vector<unsigned> built = Ids(MainMenu(chart));
  const auto [x, y] = InMainPane(control);
  auto rightClick = [&] {
    // Emptied first, so that the ids read afterwards can come only from this click.
    control->mainMenu()->Clear();
    control->OnMouseUp(2, x, y);
    EXPECT_NE(control->mainMenu()->GetView(), nullptr) << "shown";
  };
  rightClick();
  EXPECT_EQ(Ids(control->mainMenu()), built);
  // A choice on the top level reaches the command handler: a pane is added.
  const int panes = control->AreaCount();
  // Drops the reports made while the chart was set up and shown, leaving the one caused by the
  // command.
  spi_.changed.clear();
  control->mainMenu()->DoMsgCommand(113);
  EXPECT_EQ(control->AreaCount(), panes + 1);
  EXPECT_EQ(spi_.changed, std::vector<bool>{false});
  // So does one in a sub-menu: the time axis is hidden.
  rightClick();
  VCMenu* axes = Sub(control->mainMenu(), 226);
  ASSERT_NE(axes, nullptr);
  // The state is read before the command and must be reversed after it, so the test does not
  // depend on how the axis starts.
  const bool shown = control->showXAxis();
  axes->DoMsgCommand(228);
  EXPECT_NE(control->showXAxis(), shown);
}

TEST_F(ChartMenusTest, ARightClickOnAShapeOrWithAPenPending) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  RecordingLayer* layer = ShownWithLayer(chart);
  const auto [x, y] = InMainPane(control);
  struct Case {
    const char* name;
    int hit;
    bool locked, copy;
    std::vector<unsigned> menu;
    std::size_t refreshes;
  };
  // For a body hit of -2 the locked and copy flags choose the menu: a locked shape offers 233
  // alone, and a copy lacks 204. A hit of 0 builds no menu and sends one refresh instead.
  const Case cases[] = {
      {"a shape's body", -2, false, false, {202, 232, 240, 203, 204}, 0},
      {"a copy's body", -2, false, true, {202, 232, 240, 203}, 0},
      {"a locked shape's body", -2, true, false, {233}, 0},
      {"a control point: the shapes stored and shown again", 0, false, false, {}, 1},
  };
  for (const Case& c : cases) {
    layer->hit = c.hit;
    layer->locked = c.locked;
    layer->copy = c.copy;
    // Without this an empty list could not be told from a menu left over from the previous row.
    control->mainMenu()->Clear();
    shell_.sent.clear();
    control->OnMouseUp(2, x, y);
    EXPECT_EQ(Ids(control->mainMenu()), c.menu) << c.name;
    ASSERT_EQ(shell_.sent.size(), c.refreshes) << c.name;
    for (const auto& sent : shell_.sent) EXPECT_EQ(sent.command, "RefreshKline") << c.name;
  }
  // A pending pen: the right click finishes it and shows no menu.
  quoteboard::nToolBarTool = 3;
  // A body hit would bring up the shape menu if no tool were pending, so the empty menu below is
  // due to the pen.
  layer->hit = -2;
  layer->calls.clear();
  control->mainMenu()->Clear();
  control->OnMouseUp(2, x, y);
  EXPECT_EQ(layer->calls, std::vector<std::string>{"RightClick"});
  EXPECT_TRUE(Ids(control->mainMenu()).empty());
}

TEST_F(ChartMenusTest, ShapeCommandsReachThePaletteAndRefreshTheShapes) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  RecordingLayer* layer = ShownWithLayer(chart);
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  control->OnMenuCommand(0, 201);
  EXPECT_TRUE(palette->shown);
  // Opening the palette is not what the next checks are about, so anything it sent is dropped.
  shell_.sent.clear();
  control->OnMenuCommand(0, 203);
  EXPECT_EQ(layer->calls, std::vector<std::string>{"DeleteSelected"});
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].command, "RefreshKline");
  // An empty text asks for the shapes to be refreshed without reloading the bars; a reload would
  // say "bReload".
  EXPECT_EQ(shell_.sent[0].text, "");
}

TEST_F(ChartMenusTest, APendingPenBeginsWithThePalettesPenInThePaneUnderThePointer) {
  quoteboard::QuoteSkinConfig::Instance().SetDrawToolValues(3, 0x336699, 2);
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  RecordingLayer* layer = ShownWithLayer(chart);
  const auto [x, y] = InMainPane(control);
  quoteboard::nToolBarTool = 5;  // no palette: the tool bar's tool and the skin's pen
  control->OnMouseMove(0, x, y);
  // The order matters: the old pen is cancelled, the width, colour and line type are set, and the
  // new pen begins in pane 0 with them. Only then does the layer see the movement.
  EXPECT_EQ(layer->calls,
            (std::vector<std::string>{"CancelPen", "Defaults 3 3368601 2", "BeginPen 5 0", "Move 0"}));
  // The palette's tool comes first; the pen stays in its pane.
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  // The palette has to be shown before its tool counts. Its 9 then takes precedence over the tool
  // bar's 5, which is still set.
  quoteboard::ShowDrawTools();
  palette->tool = 9;
  layer->calls.clear();
  control->OnMouseMove(0, x, y);
  ASSERT_EQ(layer->calls.size(), 3u);
  EXPECT_EQ(layer->calls[1], "BeginPen 9 0");
  // The cross-hair follows the pointer even while a pen is pending.
  EXPECT_EQ(control->crossX(), x);
}

// ---- Period pop-up ------------------------------------------------------------------------

TEST_F(ChartMenusTest, ThePeriodPopUpListsTheCycleAndIgnoresOtherIds) {
  QChartControl* chart = Make(cu_, 'M', 5, 'K');
  KLineControl* control = chart->chart();
  control->ShowPeriodMenu(100, 100);
  quoteboard::QMenuForm* menu = control->periodMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  for (const auto& item : menu->ctrl()->items()) ids.push_back(item->Id);
  // Eighteen entries, which fill two columns of nine. Index 8 is 223, and its caption below
  // carries the same number.
  EXPECT_EQ(ids, (std::vector<int>{202, 203, 211, 212, 213, 214, 221, 222, 223, 224, 225, 226, 227, 228, 231, 232, 233,
                                   234}));
  EXPECT_EQ(std::wstring(menu->ctrl()->items()[8]->Text), L"#223");
  EXPECT_EQ(menu->ctrl()->Columns(), 2) << "nine items a column";

  // 201 and 235 lie just outside the two ends of the list, and 0 is far away from it. The period
  // has to stay at five minutes after each.
  for (unsigned id : {201u, 235u, 0u}) {
    control->OnPeriodChosen(&id);
    EXPECT_EQ(chart->GetPeriodKind(), 'M') << id;
    EXPECT_EQ(chart->GetPeriodValue(), 5) << id;
  }
  control->OnPeriodChosen(nullptr);
  // The week is expressed as seven days, hence the kind 'D' with a value of 7.
  const unsigned week = 232;
  control->OnPeriodChosen(&week);
  EXPECT_EQ(chart->GetPeriodKind(), 'D');
  EXPECT_EQ(chart->GetPeriodValue(), 7);
  menu->Close();
  Pump();
}

TEST_F(ChartMenusTest, APressInThePeriodBoxOpensThePopUp) {
  QChartControl* chart = Make(cu_, 'M', 5, 'K');
  KLineControl* control = chart->chart();
  ShowOnForm(chart);
  control->PaintTo(nullptr, true);
  const D2D_RECT_F box = control->periodBoxRect();
  // The box gets its rectangle from painting. An empty one would put the press below somewhere
  // else, so the test stops here in that case.
  ASSERT_GT(box.right, box.left);
  control->OnMouseDown(1, static_cast<int>(box.left) + 2, static_cast<int>(box.top) + 2);
  quoteboard::QMenuForm* menu = control->periodMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ctrl()->items().size(), 18u);
  // The press is used up by the box; it must not also begin selecting a range in the chart.
  EXPECT_FALSE(control->rangeSelecting());
  menu->Close();
  Pump();
}

TEST_F(ChartMenusTest, APeriodPopUpLeftOpenOutlivesItsChart) {
  QChartControl* chart = Make(cu_, 'M', 5, 'K');
  chart->chart()->ShowPeriodMenu(50, 60);
  quoteboard::QMenuForm* menu = chart->chart()->periodMenu();
  ASSERT_NE(menu, nullptr);
  vorntest::RunUntilIdle();
  // The control and then the facade are freed while the pop-up stays open, so the pop-up pointer
  // has to remain usable without them.
  delete chart->GetCtrl();
  factory_->FreeChartCtrl(chart);
  charts_.clear();
  // The user still picks the week in it: nothing is reached (ASan would
  // see the freed chart).
  const D2D_RECT_F week = menu->ctrl()->ItemRect(15);
  // Item 15, counted from zero, is 232, the week. A valid choice is needed here, since an id
  // outside the list would be ignored even with a living chart.
  vorntest::MouseDown(menu, int(week.left) + 10, int(week.top) + 5);
  vorntest::RunUntilIdle();
  Pump();
}

// ---- Events --------------------------------------------------------------------------------

TEST_F(ChartMenusTest, BarsArrivingPlaceTheCrossHairAtThePriceOnlyWhileShown) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  const std::uint8_t latest = 0, update = 1;
  auto recording = std::make_unique<RecordingLayer>();
  // A reference into the layer, taken before ownership moves to the chart. It stays valid because
  // the chart keeps this layer for the whole test.
  const int& refreshes = recording->refreshes;
  control->SetDrawLayer(std::move(recording));
  // Marks the cross-hair as waiting for its price. The mark survives both the message to the
  // hidden chart and the update, and the last message answers it.
  quoteboard::KLineControlTestAccess::SetCrossToPricePending(*control);
  int before = refreshes;
  control->OnMsg(quoteboard::kMsgChartContract, &latest);
  EXPECT_FALSE(control->placeCursorAtPrice()) << "hidden: nothing";
  EXPECT_EQ(refreshes, before);
  ShowOnForm(chart);
  // Read again because showing the chart may already have marked the shapes.
  before = refreshes;
  control->OnMsg(quoteboard::kMsgChartContract, &update);
  EXPECT_FALSE(control->placeCursorAtPrice()) << "an update of the newest bar is not the answer";
  EXPECT_EQ(refreshes, before + 1) << "the shapes' pixels follow the new bars";
  control->OnMsg(quoteboard::kMsgChartContract, &latest);
  EXPECT_TRUE(control->placeCursorAtPrice());
}

TEST_F(ChartMenusTest, SettingsChangedReloadsTheBarsAndTheEditorMessageTellsTheOwner) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  chart->SetScrollOffset(9);
  // Making the chart loads bars as well, so those calls are dropped before the message is sent.
  link_.ClearPageCalls();
  chart->chart()->OnMsg(quoteboard::kMsgChartRefresh, nullptr);
  auto sent = Subscriptions();
  ASSERT_EQ(sent.size(), 1u);
  // The offset is a 32-bit number at byte 106 of the request. The 9 set above shows that the
  // reload keeps the user's position.
  EXPECT_EQ(I32(sent[0].bytes, 106), 9) << "reloaded at the kept offset";
  spi_.changed.clear();
  chart->chart()->OnMsg(quoteboard::kMsgEditorAll, nullptr);
  EXPECT_EQ(spi_.changed, std::vector<bool>{false});
}

TEST_F(ChartMenusTest, ARefreshGoesOnTheBusOrToAMultiChartOwner) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  // Both kinds travel as the same command and differ in the text. The owner is not called for
  // either, as the count of 0 after the loop shows.
  for (bool reload : {true, false}) {
    shell_.sent.clear();
    chart->chart()->RequestRefresh(reload);
    ASSERT_EQ(shell_.sent.size(), 1u);
    EXPECT_EQ(shell_.sent[0].sender, "QuoteFrames");
    EXPECT_EQ(shell_.sent[0].command, "RefreshKline");
    EXPECT_EQ(shell_.sent[0].text, reload ? "bReload" : "");
  }
  EXPECT_EQ(spi_.refreshes, 0);
  // In a multi-chart frame the owner is called instead of the bus, so exactly one of the two
  // routes is used.
  spi_.multi = true;
  shell_.sent.clear();
  chart->chart()->RequestRefresh(true);
  EXPECT_TRUE(shell_.sent.empty());
  EXPECT_EQ(spi_.refreshes, 1);
}

TEST_F(ChartMenusTest, ScrollingOlderByAThirdOfTheVisibleBars) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  KLineControl* control = chart->chart();
  auto recording = std::make_unique<RecordingLayer>();
  const int& refreshes = recording->refreshes;
  control->SetDrawLayer(std::move(recording));
  struct Case {
    int first, last, step;
  };
  // From an offset of 4 the rows end at 7, 5, 4 and 4. Bars 20 to 30 move by 3 and bars 20 to 22
  // by 1. Nothing moves when bar 0 is already in view or when the range is a single bar.
  for (const Case& c : {Case{20, 30, 3}, Case{20, 22, 1}, Case{0, 30, 0}, Case{5, 5, 0}}) {
    chart->SetScrollOffset(4);
    control->axis().firstBar = c.first;
    control->axis().lastBar = c.last;
    const int before = refreshes;
    control->ScrollOlderByThird();
    EXPECT_EQ(chart->GetScrollOffset(), 4 + c.step) << c.first << ".." << c.last;
    // The shapes' pixels follow the bars of the new offset.
    EXPECT_EQ(refreshes - before, c.step != 0 ? 1 : 0) << c.first << ".." << c.last;
  }
}

// ---- History-extension timer --------------------------------------------------------------

TEST_F(ChartMenusTest, ATimerStepAsksForTheBarsAtTheDragsOffset) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  quoteboard::KLineDealTimer* timer = chart->chart()->dealTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->IsShow()) << "hidden";
  EXPECT_TRUE(timer->IsTimerKilled()) << "idle until a drag passes the loaded bars";
  chart->SetScrollOffset(37);
  link_.ClearPageCalls();
  // The step is called directly, so the test needs neither a running timer nor a shown chart.
  timer->OnTimer();
  auto sent = Subscriptions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(I32(sent[0].bytes, 106), 37);
  // After the facade went, a step reaches nothing.
  VLCtrl* ctrl = chart->GetCtrl();
  // The facade goes first here, the reverse of TearDown, because the timer has to survive it. The
  // control was fetched beforehand and keeps the timer usable for the second step.
  factory_->FreeChartCtrl(chart);
  charts_.clear();
  link_.ClearPageCalls();
  timer->OnTimer();
  EXPECT_TRUE(Subscriptions().empty());
  // With the list cleared TearDown no longer knows this control, so the test deletes it.
  delete ctrl;
}

// ---- Editor watcher ---------------------------------------------------------------------------

TEST_F(ChartMenusTest, OneEditorSignalWakesEveryArmedWaiterOnce) {
  EditorProbe first, second;
  // Declared after the probes and so destroyed before them; a watcher never outlives the receiver
  // it reports to.
  quoteboard::EditorResponseWatcher a(&first), b(&second);
  EXPECT_NE(a.Arm(), 0u);
  EXPECT_NE(b.Arm(), 0u);
  EXPECT_NE(b.Arm(), 0u) << "armed twice: two waiters";
  // One waiter of the first watcher and two of the second.
  EXPECT_EQ(a.WaitingCount() + b.WaitingCount(), 3);
  EditorSaves();
  AwaitWaiters({&a, &b});
  EXPECT_EQ(first.own, 1);
  EXPECT_EQ(second.own, 2) << "each of its waiters woke";
  EXPECT_EQ(first.all, 3) << "every waiter broadcast once";
  EXPECT_EQ(second.all, 3);

  // Once woken a waiter is done: a later signal finds none until re-armed.
  EditorSaves();
  Pump();
  EXPECT_EQ(first.own, 1);
  // The second signal found nobody waiting. If it stayed set, this new waiter would wake at once,
  // and the count of 1 after Pump would fail.
  EXPECT_NE(a.Arm(), 0u) << "the event is reset: the stale signal wakes nobody";
  Pump();
  EXPECT_EQ(a.WaitingCount(), 1);
  EditorSaves();
  AwaitWaiters({&a});
  EXPECT_EQ(first.own, 2);
}

TEST_F(ChartMenusTest, ADisarmedWaiterEndsWithoutAWakeUp) {
  EditorProbe probe;
  quoteboard::EditorResponseWatcher watcher(&probe);
  // Arm returns a number that identifies this one waiter, so Disarm can end it and leave the
  // others waiting.
  const std::uint64_t kept = watcher.Arm();
  const std::uint64_t failed = watcher.Arm();
  ASSERT_NE(kept, failed);
  watcher.Disarm(failed);
  // The count is already down when Disarm returns, with no need to run the UI loop.
  EXPECT_EQ(watcher.WaitingCount(), 1);
  watcher.Disarm(failed + 100);  // unknown: nothing
  EditorSaves();
  AwaitWaiters({&watcher});
  EXPECT_EQ(probe.own, 1);
  // The signal gives one broadcast for the waiter that was kept. A second would mean that the
  // disarmed one had woken too.
  EXPECT_EQ(probe.all, 1);
}

TEST_F(ChartMenusTest, AChartEndedWhileArmedJoinsItsWaiter) {
  QChartControl* chart = Make(cu_, 'D', 1, 'K');
  // Independent of the chart and still registered after it has gone, so it would hear the
  // broadcast of any waiter left behind.
  EditorProbe probe;
  chart->chart()->editorWatch().Arm();
  chart->chart()->editorWatch().Arm();
  EXPECT_EQ(chart->chart()->editorWatch().WaitingCount(), 2);
  // The chart's end cancels and joins both (a thread left behind would be
  // reported by the sanitizers, and a post to the freed chart by ASan).
  delete chart->GetCtrl();
  factory_->FreeChartCtrl(chart);
  charts_.clear();
  // Sent after the chart's end on purpose: with both waiters joined, nobody is there to pass it
  // on.
  EditorSaves();
  Pump();
  EXPECT_EQ(probe.all, 0);
}

// ---- Drawing-tool palette ---------------------------------------------------------------------

TEST_F(ChartMenusTest, WithoutThePaletteTheHolderAnswersTheSkinsPen) {
  quoteboard::QuoteSkinConfig& skin = quoteboard::QuoteSkinConfig::Instance();
  // The three values are width, colour and line type, and the holder has to return them in its own
  // getters while no palette exists.
  skin.SetDrawToolValues(3, 0x336699, 2);
  quoteboard::DrawToolsHolder& holder = quoteboard::DrawToolsHolder::Instance();
  EXPECT_EQ(holder.GetSelectedTool(), -1);
  EXPECT_EQ(holder.GetPenWidth(), 3);
  EXPECT_EQ(holder.GetColour(), 0x336699);
  EXPECT_EQ(holder.GetLineType(), 2);
  EXPECT_EQ(holder.GetIcon(), 0);
  holder.SetSelectedTool(5);  // nothing to set
  EXPECT_EQ(holder.GetSelectedTool(), -1);
  quoteboard::ShowDrawTools();  // FuncPanels has no palette: nothing opens
  EXPECT_EQ(holder.GetSelectedTool(), -1);
}

TEST_F(ChartMenusTest, ThePaletteTogglesAndItsPenChangesAreKeptInTheSkin) {
  quoteboard::QuoteSkinConfig& skin = quoteboard::QuoteSkinConfig::Instance();
  skin.SetDrawToolValues(2, 0x112233, 1);
  fakes::FakeDrawTools* palette = panels_.OfferDrawTools();
  quoteboard::ShowDrawTools();
  EXPECT_TRUE(palette->shown);
  EXPECT_EQ(palette->penDefaults, (std::vector<int>{2, 0x112233, 1})) << "the skin's pen handed over";
  palette->tool = 7;
  EXPECT_EQ(quoteboard::DrawToolsHolder::Instance().GetSelectedTool(), 7);
  // Passed through to the palette, whereas without a palette the same call has no effect.
  quoteboard::DrawToolsHolder::Instance().SetSelectedTool(-1);
  EXPECT_EQ(palette->tool, -1);

  palette->UserChanges(4, 0xABCDEF, 3);
  EXPECT_EQ(skin.drawToolWidth(), 4);
  EXPECT_EQ(skin.drawToolLineType(), 3);
  // The pen is shared by both colour schemes, so a change made under one is stored in the dark and
  // the light set.
  EXPECT_EQ(skin.dark().DrawToolWidth, 4);
  EXPECT_EQ(skin.light().DrawToolLineType, 3);
  // Saved: a skin read again from its file has the new pen.
  skin.SetDrawToolValues(1, 0, 0);
  // The values in memory were overwritten just before, so the width of 4 below can come only from
  // the file. ApplyActive has to follow Load, as it makes the loaded set the one in use.
  ASSERT_TRUE(skin.Load());
  skin.ApplyActive();
  EXPECT_EQ(skin.drawToolWidth(), 4);
  EXPECT_EQ(skin.Colour(118), 0xABCDEFu) << "the drawing colour";

  palette->callback(nullptr, 1);  // no owner: ignored
  palette->callback(palette->owner, 0);  // flag 0: ignored
  quoteboard::ShowDrawTools();
  EXPECT_FALSE(palette->shown) << "a second opening hides it";
}

}  // namespace
}  // namespace boardtest
