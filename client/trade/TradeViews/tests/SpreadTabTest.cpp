// The "SpreadTab" window: its report button's corner, tab switches that
// change nothing when the shown tab is chosen again, the fills tab's
// drop-downs on the fill pages only and the orders with fills following the
// fills tab's visibility (key and request) only while they are its page.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "FilterList.h"
#include "Lists.h"
#include "LogView.h"
#include "SpreadTab.h"
#include "StrategicReport.h"
#include "korvane/vorn/VCButton.h"
#include "TabButton.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TSpdMatchTab;
using tradeviews::TSpreadTabView;

class SpreadTabTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    Start();
    tab_ = std::make_unique<TSpreadTabView>();
    mainForm_->AddInline(tab_.get());
    tab_->SetPos(0, 0);
    tab_->SetSize(1000, 500);
    mainForm_->Show();
    Pump();
  }
  void TearDown() override {
    mainForm_->DelInline(tab_.get());
    tab_.reset();
    TradeViewsTest::TearDown();
  }
  int RequestsOf(const std::string& table) const {
    int n = 0;
    for (const korvane::TTableQryReq& q : Queries())
      if (std::string(q.Table, strnlen(q.Table, sizeof q.Table)) == table) ++n;
    return n;
  }
  std::unique_ptr<TSpreadTabView> tab_;
};

TEST_F(SpreadTabTest, AMouseUpInsideTheButtonsCornerOpensTheReport) {
  struct Case {
    int x, y;
    bool opens;
  };
  for (const Case& c : {Case{331, 20, false}, Case{330, 21, false}, Case{330, 20, true}}) {
    vorntest::MouseDown(mainForm_, c.x, c.y);
    vorntest::MouseUp(mainForm_, c.x, c.y);
    Pump();
    EXPECT_EQ(tab_->Fills()->Orders()->ReportFrame() != nullptr, c.opens) << c.x << "," << c.y;
  }
}

TEST_F(SpreadTabTest, ChoosingTheShownTabAgainChangesNothing) {
  const std::string fills = tab_->Fills()->Orders()->TableName();
  tab_->SelectTab(1);
  EXPECT_TRUE(tab_->Fills()->IsShow());
  EXPECT_FALSE(tab_->Working()->IsShow());
  link_.ClearTableCalls();
  tab_->SelectTab(1);
  EXPECT_TRUE(KeysSent(fills).empty()) << "the fills tab was hidden and shown again";
  EXPECT_EQ(tab_->ShownPage(), 1);
  tab_->SelectTab(4);
  EXPECT_TRUE(tab_->Log()->IsShow());
  EXPECT_FALSE(tab_->Fills()->IsShow());
}

TEST_F(SpreadTabTest, TheFillsTabShowsItsDropDownsOnTheFillPagesOnly) {
  TSpdMatchTab* fills = tab_->Fills();
  struct Case {
    int page;
    bool shown;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{0, false}, Case{2, true}}) {
    fills->SelectTab(c.page);
    EXPECT_EQ(fills->ShownPage(), c.page);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fills->DropDown(i)->IsShow(), c.shown) << c.page;
  }
}

TEST_F(SpreadTabTest, TheOrdersWithFillsFollowTheFillsTabOnlyOnTheirPage) {
  tab_->SelectTab(1);
  TSpdMatchTab* fills = tab_->Fills();
  const std::string table = fills->Orders()->TableName();
  link_.ClearTableCalls();
  const int asked = RequestsOf(table);
  tab_->SelectTab(0);  // hides the fills tab on its page 0
  std::vector<korvane::TTableOpenReq> keys = KeysSent(table);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].PushEnabled, 0);
  EXPECT_EQ(RequestsOf(table), asked) << "hiding asks for nothing";
  tab_->SelectTab(1);
  keys = KeysSent(table);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].PushEnabled, 1);
  EXPECT_EQ(RequestsOf(table), asked + 1);
  // On another page of the fills tab its orders do not follow it.
  fills->SelectTab(1);
  link_.ClearTableCalls();
  tab_->SelectTab(0);
  tab_->SelectTab(1);
  EXPECT_TRUE(KeysSent(table).empty());
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
    fills->SelectTab(0);
    tab_->SelectTab(0);
    mainForm_->Redraw();
    Pump();
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-tab.png");
  }
}

// Each drop-down's pop-up opens above it: 10 right of its left edge, its
// bottom on the drop-down's top.
TEST_F(SpreadTabTest, TheFillFiltersOpenAboveTheirDropDowns) {
  tab_->SelectTab(1);
  TSpdMatchTab* fills = tab_->Fills();
  fills->SelectTab(1);
  Pump();
  int fx = 0, fy = 0;
  mainForm_->GetPos(fx, fy);
  for (int i = 0; i < 2; ++i) {
    fills->OpenFilter(i);
    tradeviews::TFilterList* popup = fills->Popup(i);
    ASSERT_NE(popup, nullptr);
    float dx = 0, dy = 0;
    ASSERT_TRUE(fills->DropDown(i)->GetFormPos(dx, dy));
    int px = 0, py = 0;
    popup->Form()->GetPos(px, py);
    EXPECT_EQ(px, fx + int(dx) + 10) << i;
    EXPECT_EQ(py + popup->PopupHeight(), fy + int(dy)) << i;
    EXPECT_GT(popup->PopupHeight(), 25) << i;
    popup->Close();
  }
}

// The fills' report, opened from the tab's button, takes a skin change
// that reaches the views.
TEST_F(SpreadTabTest, TheReportFollowsASkinChange) {
  vorntest::MouseDown(mainForm_, 330, 20);
  vorntest::MouseUp(mainForm_, 330, 20);
  Pump();
  tradeviews::TStrategicReport* report = tab_->Fills()->Orders()->Report();
  ASSERT_NE(report, nullptr);
  auto back = [&] {
    D3DCOLORVALUE c{};
    report->QueryButton()->GetBackColor(c, VC_STATUS_NORMAL);
    return c;
  };
  const D3DCOLORVALUE before = back();
  shell_.skinId = 2;
  GetDataView().OnMessage(tradeviews::kMsgSkinChanged, 0, 0);
  Pump();
  const D3DCOLORVALUE after = back(), wanted = tradeviews::ThemeColour(23, false);
  shell_.skinId = 0;
  EXPECT_FALSE(before.r == wanted.r && before.g == wanted.g && before.b == wanted.b);
  EXPECT_TRUE(after.r == wanted.r && after.g == wanted.g && after.b == wanted.b);
}

}  // namespace
}  // namespace tvtest
