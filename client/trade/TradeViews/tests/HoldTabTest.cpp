// The positions tab: its three lists and the strip that switches them, the
// messages it passes on (1144 as a one-account filter, 1234/1235 by target,
// 1237), the group-request icon and byte 50 of the trading configuration,
// the layout and its factories.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "HoldInfo.h"
#include "HoldTab.h"
#include "KitBuild.h"
#include "Menu.h"
#include "TabButton.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeViewsApi.h"

namespace tvtest {
namespace {

using tradeviews::THoldInfo;
using tradeviews::THoldTab;

// A host form that keeps the user messages it is posted.
class HostForm final : public VLForm {
 public:
  HostForm() : VLForm(nullptr) {}
  std::vector<std::pair<unsigned, std::uint64_t>> posted;
  void OnUserMsg(unsigned int id, std::uint64_t, std::uint64_t p2) override { posted.emplace_back(id, p2); }
};

std::string TabPositionRow(const char* contract, char direct, std::int32_t qty) {
  korvane::TPositionData p{};
  std::strcpy(p.UserNo, "10001");
  std::strcpy(p.Sign, "S1");
  std::strcpy(p.ContractNo, contract);
  p.Direct = direct;
  p.PositionQty = qty;
  return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

void LoadTabRows(THoldInfo& view, const std::vector<std::string>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size()) + 1;
  page.rowSize = std::uint32_t(sizeof(korvane::TPositionData));
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.FillRows(0);
}

class HoldTabTest : public TradeViewsTest {
 protected:
  void TearDown() override {
    if (form_ != nullptr) {
      delete tab_;
      tab_ = nullptr;
      form_->Close();
      Pump();
    }
    TradeViewsTest::TearDown();
  }
  THoldTab& Make(bool titleBar, float w = 700, float h = 260) {
    form_ = new HostForm();
    form_->SetPos(60, 60);
    form_->SetSize(int(w), int(h));
    tab_ = new THoldTab(0, titleBar);
    form_->AddInline(tab_);
    tab_->SetPos(0, 0);
    form_->Show();
    tab_->SetSize(w, h);
    tab_->Show();
    return *tab_;
  }
  void SetByte50(std::uint8_t on) {
    std::uint8_t block[92] = {};
    block[50] = on;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  int GroupRequests() const {
    int n = 0;
    for (const auto& call : link_.TradeCalls()) n += call.op == "SendTrade3066" && call.bytes == "|" ? 1 : 0;
    return n;
  }
  HostForm* form_ = nullptr;
  THoldTab* tab_ = nullptr;
};

// The positions list shows first; another tab hides it and shows its own
// list; every choice, the shown tab's too, posts 1237 (0, position) to the
// host form, and a position past the strip does nothing.
TEST_F(HoldTabTest, TheStripSwitchesTheListsAndEveryChoiceIsPosted) {
  Start();
  THoldTab& tab = Make(false);
  EXPECT_EQ(tab.Current(), tab.View(0));
  EXPECT_EQ(tab.View(0)->ViewType(), THoldInfo::kPositions);
  EXPECT_EQ(tab.View(1)->ViewType(), THoldInfo::kDetails);
  EXPECT_EQ(tab.View(2)->ViewType(), THoldInfo::kGroups);
  EXPECT_TRUE(tab.View(0)->IsShow());
  EXPECT_FALSE(tab.View(1)->IsShow());
  EXPECT_FALSE(tab.View(2)->IsShow());
  for (THoldInfo* view : {tab.View(0), tab.View(1), tab.View(2)})
    EXPECT_TRUE(tradeviews::GetDataView().IsRegistered(view));
  tab.SelectTab(2);
  tab.SelectTab(2);
  tab.SelectTab(3);
  Pump();
  EXPECT_EQ(tab.Current(), tab.View(2));
  EXPECT_FALSE(tab.View(0)->IsShow());
  EXPECT_TRUE(tab.View(2)->IsShow());
  EXPECT_EQ(tab.Tabs()->Selected, 2);
  const std::vector<std::pair<unsigned, std::uint64_t>> want = {{1237, 2}, {1237, 2}};
  EXPECT_EQ(form_->posted, want);
}

// 1237 answers the shown list's selected position: none, a row, and none
// again on the total row.
TEST_F(HoldTabTest, ThePositionQueryAnswersTheShownListsSelection) {
  Start();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  THoldTab& tab = Make(false);
  LoadTabRows(*tab.View(0), {TabPositionRow("SHFE|F|CU|2309", 'B', 2)});
  void* out = reinterpret_cast<void*>(1);
  tab.GetMessageData(1237, &out);
  EXPECT_EQ(out, nullptr);
  tab.View(0)->Grid()->CurrentRow = 1;
  tab.GetMessageData(1237, &out);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(static_cast<const korvane::TPositionData*>(out)->ContractNo, "SHFE|F|CU|2309");
  tab.View(0)->Grid()->CurrentRow = 2;
  tab.GetMessageData(1237, &out);
  EXPECT_EQ(out, nullptr);
}

// 1144 with a user number: each list takes a one-account filter of that
// user and sign (its user column shows, its account filter entry is the
// account); an unknown number changes nothing.
TEST_F(HoldTabTest, AUserNumberFiltersEveryListToThatAccount) {
  Start();
  link_.SetUser("10001", "S1", true);
  link_.SetUser("10002", "S2", true);
  THoldTab& tab = Make(false);
  link_.ClearTableCalls();
  tab.OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>("99999")));
  EXPECT_TRUE(FilterEntriesSent(tab.View(0)->TableName()).empty());
  tab.OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>("10002")));
  for (THoldInfo* view : {tab.View(0), tab.View(1), tab.View(2)}) {
    std::string account;
    for (const auto& [type, value] : FilterEntriesSent(view->TableName()))
      if (type == 2) account = value;
    EXPECT_EQ(account, "^10002^") << view->ViewType();
    EXPECT_TRUE(view->ColumnAvailable(17)) << view->ViewType();
  }
}

// Menu entries of other plug-ins reach the list their first value names
// (0 positions, 1 details); another target reaches none.
TEST_F(HoldTabTest, MenuEntriesReachTheListTheyName) {
  Start();
  THoldTab& tab = Make(false);
  auto entries = [](THoldInfo* view) {
    int n = 0;
    for (const auto& [column, items] : view->Menu()->Columns())
      for (const auto& item : items) n += item.id >= 48 ? 1 : 0;
    return n;
  };
  for (std::int32_t target : {0, 1, 2, 3}) {
    korvane::TViewMenuItem item{target, L"Hedge it", nullptr, 0};
    tab.OnMessage(korvane::kViewMsgAddMenuItem, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&item)));
  }
  EXPECT_EQ(entries(tab.View(0)), 1);
  EXPECT_EQ(entries(tab.View(1)), 1);
  EXPECT_EQ(entries(tab.View(2)), 0);
}

// The strip is 25 wide under the title bar; a tab narrower than the strip
// leaves the lists no width, never a negative one.
TEST_F(HoldTabTest, TheListsTakeTheWidthBesideTheStrip) {
  Start();
  struct Case {
    bool titleBar;
    float w, h;
    float listW, listH, top;
  };
  const Case cases[] = {{false, 700, 260, 675, 260, 0}, {true, 700, 260, 675, 234, 26}, {false, 20, 100, 0, 100, 0}};
  for (const Case& c : cases) {
    THoldTab& tab = Make(c.titleBar, c.w, c.h);
    float lw = -1, lh = -1, lx = -1, ly = -1, sw = -1, sh = -1;
    tab.View(1)->GetSize(lw, lh);
    tab.View(1)->GetPos(lx, ly);
    tab.Tabs()->GetSize(sw, sh);
    EXPECT_EQ(lw, c.listW) << c.w;
    EXPECT_EQ(lh, c.listH) << c.w;
    EXPECT_EQ(lx, 25);
    EXPECT_EQ(ly, c.top);
    EXPECT_EQ(sw, 25);
    EXPECT_EQ(sh, c.listH);
    delete tab_;
    tab_ = nullptr;
    form_->Close();
    form_ = nullptr;
    Pump();
  }
}

// The group-request icon shows, and answers a click with one 0x3066 for
// every account, only on the groups list while byte 50 is off; byte 50
// going from off to on asks once, going back asks nothing. Hovering it
// greys it.
TEST_F(HoldTabTest, TheGroupIconAndByte50AskForTheGroupsOfEveryAccount) {
  Start();
  SetByte50(0);
  THoldTab& tab = Make(true);
  Pump();
  const D2D_RECT_F icon = tab.GroupIconRect();
  ASSERT_GT(icon.right, icon.left);
  const int x = int((icon.left + icon.right) / 2), y = int((icon.top + icon.bottom) / 2);
  for (int position : {0, 1}) {
    tab.SelectTab(position);
    EXPECT_FALSE(tab.GroupIconShown()) << position;
    vorntest::MouseDown(form_, x, y);
    vorntest::MouseUp(form_, x, y);
    Pump();
  }
  EXPECT_EQ(GroupRequests(), 0);
  tab.SelectTab(2);
  EXPECT_TRUE(tab.GroupIconShown());
  vorntest::MouseMove(form_, x, y);
  Pump();
  EXPECT_TRUE(tab.GroupIconHovered());
  vorntest::MouseMove(form_, x, y + 100);
  Pump();
  EXPECT_FALSE(tab.GroupIconHovered());
  vorntest::MouseDown(form_, x, y);
  vorntest::MouseUp(form_, x, y);
  Pump();
  EXPECT_EQ(GroupRequests(), 1);

  // Byte 50 on: asked once; the icon goes; on again and off ask nothing.
  for (std::uint8_t on : {1, 1, 0}) {
    SetByte50(on);
    tab.OnMessage(tradeviews::kMsgConfigBlock0, 0, 0);
  }
  EXPECT_EQ(GroupRequests(), 2);
  SetByte50(1);
  tab.OnMessage(tradeviews::kMsgConfigBlock0, 0, 0);
  EXPECT_EQ(GroupRequests(), 3);
  EXPECT_TRUE(tab.GroupAuto());
  EXPECT_FALSE(tab.GroupIconShown());
  vorntest::MouseDown(form_, x, y);
  vorntest::MouseUp(form_, x, y);
  Pump();
  EXPECT_EQ(GroupRequests(), 3);
}

// Drawn: the title bar, the strip with its three tabs and the list; saved
// for a look when KORVANE_SHOTS names a folder.
TEST_F(HoldTabTest, TheTitledTabDrawsItsBarStripAndList) {
  lang_.texts = {{501, L"持仓"}, {553, L"汇总"}, {554, L"明细"}, {555, L"组合"}};
  Start();
  SetByte50(0);
  link_.AddContract("SHFE|F|CU|2309", 'F');
  THoldTab& tab = Make(true, 760, 260);
  tab.SelectTab(0);
  LoadTabRows(*tab.View(0), {TabPositionRow("SHFE|F|CU|2309", 'B', 2)});
  Pump();
  form_->Redraw();
  const D3DCOLORVALUE bar = tradeviews::ThemeColour(11, false);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 400, 3), bar, 12))
      << vorntest::Describe(vorntest::Pixel(form_, 400, 3));
  if (const char* shots = std::getenv("KORVANE_SHOTS")) {
    vorntest::BackBuffer(form_)->SavePng(std::string(shots) + "/hold-tab-positions.png");
    tab.SelectTab(2);
    Pump();
    form_->Redraw();
    vorntest::BackBuffer(form_)->SavePng(std::string(shots) + "/hold-tab-groups.png");
  }
}

// CreateView 0 makes a tab without a title bar; the "HoldTab" window class
// a titled one named "HoldTab" whose lists are in their in-tab mode.
TEST_F(HoldTabTest, TheFactoryAndTheWindowClassMakeTheTab) {
  Start();
  tradeviews::TDisplayFactory factory;
  korvane::ITradeView* made = factory.CreateView(korvane::kViewPositions, 0, nullptr, 0);
  auto* plain = dynamic_cast<THoldTab*>(made);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->View(0)->StandAlone());
  factory.DestroyView(korvane::kViewPositions, made);
  delete plain;
  korvane::FrameFactory frame = nullptr;
  for (const TestShell::FrameClass& c : shell_.classes)
    if (c.name == L"HoldTab") frame = c.factory;
  ASSERT_NE(frame, nullptr);
  VLCtrlZone* zone = frame(nullptr, 2, nullptr, 0);
  auto* titled = dynamic_cast<THoldTab*>(zone);
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(std::wstring(titled->GetZoneName()), L"HoldTab");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(titled->View(i)->StandAlone()) << i;
  delete titled;
}

}  // namespace
}  // namespace tvtest
