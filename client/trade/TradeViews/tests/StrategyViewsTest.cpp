// The strategy-order view and its log: the cells and parameter texts of a
// 591-byte row, the account filter (entries, actions and the log request
// per kind of filter), the buttons, and the log lines that arrive through
// ClientLink's trade event 3 (newest first, a repeat replaces, another
// order's line is dropped, scrolling asks for nothing, a new order empties
// the log at once).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BaseFrame.h"
#include "DataView.h"
#include "GridTypes.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "StrategicInfo.h"
#include "StrategicLog.h"
#include "Format.h"
#include "korvane/PipeRecords.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace tvtest {
namespace {

using korvane::TExt2Data;
using tradeviews::GetDataView;
using tradeviews::TStrategicInfo;
using tradeviews::TStrategicLog;

// Text n of the SelfDefine section as the test's LangPack answers it.
std::wstring Txt(int n) { return L"#" + std::to_wstring(501 + n); }

struct StrategyRow {
  std::int32_t id = 7;
  char strategy = 'A';
  char priceType = 'A';
  double price = 0;
  std::uint32_t params[6] = {};
  double param7 = 0;
  char state = 'L';
  const char* contract = "SHFE|F|CU|2309";
  double ratio = 0;
  std::int32_t number = 0;
  const char* utf8 = "";
};

std::string Record(const StrategyRow& r) {
  TExt2Data d{};
  std::strcpy(d.Insert.Sign, "S1");
  std::strcpy(d.Insert.UserNo, "10001");
  std::strcpy(d.Insert.ContractNo, r.contract);
  d.Insert.Direct = 'B';
  d.Insert.Offset = 'O';
  d.Insert.Hedge = 'T';
  d.Insert.ParamKind = r.strategy;
  d.Insert.PriceType = r.priceType;
  d.Insert.Price = r.price;
  d.Insert.Qty = 3;
  std::memcpy(d.Insert.Params, r.params, sizeof r.params);
  if (r.strategy == 'H') std::memcpy(d.Insert.Params + 24, &r.param7, 8);
  d.RecordId = r.id;
  d.State = r.state;
  d.Value359 = r.ratio;
  d.Value386 = r.number;
  std::strcpy(d.Text390, r.utf8);
  return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

// A log line of an order.
std::string Line(std::uint32_t order, std::uint32_t seq, const char* utf8) {
  korvane::TExt2LogData line{};
  line.RecordId = order;
  line.Seq = seq;
  std::strcpy(line.Text, utf8);
  return std::string(reinterpret_cast<const char*>(&line), sizeof line);
}

class StrategyViewsTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    Start();
  }
  void TearDown() override {
    if (view_ != nullptr) {
      mainForm_->DelInline(view_);
      delete view_;
    }
    TradeViewsTest::TearDown();
  }
  TStrategicInfo& Make() {
    view_ = new TStrategicInfo(0);
    GetDataView().AddView(view_);
    mainForm_->AddInline(view_);
    view_->SetPos(0, 0);
    view_->SetSize(1000, 600);
    return *view_;
  }
  // The rows as a page the data view delivered.
  void Page(const std::vector<std::string>& rows) {
    GetDataView().RequestTable(view_->TableName(), false);  // the view asks, the answer comes
    Deliver(view_->TableName(), 0, rows, std::int32_t(rows.size()));
    Pump();
  }
  std::wstring Cell(int gridRow, int columnId) const {
    const int column = view_->ColumnPosition(columnId);
    const tradeviews::TGridCellData* cell = view_->Grid()->FindCell({gridRow, column});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  }
  std::wstring LogCell(int gridRow, int column) const {
    const tradeviews::TGridCellData* cell = view_->LogView()->Grid()->FindCell({gridRow, column});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  }
  std::vector<std::string> Calls(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }
  void Click(int gridRow) { view_->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{gridRow, 0}.Value(), 0, 0); }

  TStrategicInfo* view_ = nullptr;
};

TEST_F(StrategyViewsTest, CellsAndParametersOfTheRow) {
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.SetCommodityTerms("SHFE|F|CU", 1, 0.5, 1, 5);
  link_.AddContract("DCE|F|M|2309", 'F');
  link_.SetCommodityTerms("DCE|F|M", 0, 0.0, 1, 10);  // a listed commodity without a tick
  Make();
  struct Case {
    const char* name;
    StrategyRow row;
    int column;
    std::wstring text;
  };
  const std::wstring h = Txt(374) + L":09:30:00 - 15:00:00;" + Txt(347) + L":4;" + Txt(355) + L":5;" + Txt(357);
  const Case cases[] = {
      {"H tick 0.5", {.strategy = 'H', .params = {93000, 150000, 0, 4, 5, 6}, .param7 = 25.0}, 16,
       h + L":50;" + Txt(358) + L":6"},
      {"H unknown contract", {.strategy = 'H', .params = {93000, 150000, 0, 4, 5, 6}, .param7 = 25.0, .contract = "XX|F|Q|1"},
       16, h + L":25;" + Txt(358) + L":6"},
      {"offset -3", {.priceType = 'L', .price = -3, .contract = "XX|F|Q|1"}, 6, Txt(94) + L"-3"},
      {"offset 2.6", {.priceType = 'L', .price = 2.6, .contract = "XX|F|Q|1"}, 6, Txt(94) + L"+3"},
      {"offset 0", {.priceType = 'L', .price = 0}, 6, Txt(94)},
      {"offset in ticks of 0.5", {.priceType = 'Q', .price = 1.5}, 6, Txt(96) + L"+3"},
      {"a tick of 0 counts as 1", {.priceType = 'L', .price = 3, .contract = "DCE|F|M|2309"}, 6, Txt(94) + L"+3"},
      {"H shows M's text", {.strategy = 'H', .priceType = 'L', .price = 0}, 6, Txt(95)},
      {"ratio", {.ratio = 0.1234}, 13, L"12.34%"},
      {"unknown state", {.state = 'Z'}, 2, Txt(145)},
      {"state L", {.state = 'L'}, 2, Txt(329)},
      {"number and text", {.number = 4, .utf8 = "ok"}, 15, L"4,ok"},
      {"number alone", {.number = 4}, 15, L"4"},
      {"id", {.id = 42}, 0, L"42"},
      {"D", {.strategy = 'D', .params = {1, 2, 3}}, 16, Txt(348) + L":2;" + Txt(349) + L":3"},
      {"E", {.strategy = 'E', .params = {1, 0, 0, 40}}, 16, Txt(347) + L":1;" + Txt(350) + L":40%"},
      {"G by lots, no time", {.strategy = 'G', .params = {1, 2, 9, 4, 0, 'Y'}}, 16,
       Txt(354) + L":9;" + Txt(351) + L" " + Txt(345) + L":4;" + Txt(353) + L":" + Txt(89)},
      {"G by pullback", {.strategy = 'G', .params = {93000, 100000, 0, 0, 7, 'N'}}, 16,
       Txt(374) + L":09:30:00 - 10:00:00;" + Txt(352) + L" " + Txt(356) + L":7;" + Txt(375) + L":" + Txt(90)},
      {"other strategy", {.strategy = 'K'}, 16, L""},
  };
  for (const Case& c : cases) {
    Page({Record(c.row)});
    EXPECT_EQ(Cell(1, c.column), c.text) << c.name;
  }
}

TEST_F(StrategyViewsTest, TheFilterDecidesEntriesActionsAndTheLogRequest) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  korvane::TAccountFilterRecord one{};
  one.Kind = 0;
  std::strcpy(one.User, "10001");
  std::strcpy(one.Sign, "S1");
  korvane::TAccountFilterRecord group{};
  group.Kind = 1;
  group.Count = 2;
  std::strcpy(group.Entries[0].User, "10001");
  std::strcpy(group.Entries[1].User, "10002");
  // Twenty members: 20 x 7 characters, more than one entry holds.
  korvane::TAccountFilterRecord many{};
  many.Kind = 2;
  many.Count = 20;
  std::string manyKey;
  for (int i = 0; i < 20; ++i) {
    std::snprintf(many.Entries[i].User, sizeof many.Entries[i].User, "%05d", 20000 + i);
    manyKey += "^" + std::to_string(20000 + i) + "^";
  }
  struct Case {
    const char* name;
    const korvane::TAccountFilterRecord* filter;
    std::vector<std::string> entries;
    bool named;
  };
  const Case cases[] = {
      {"none", nullptr, {}, false},
      {"one account", &one, {"^10001^"}, true},
      {"group", &group, {"^10001^^10002^"}, false},
      {"long group", &many, {manyKey.substr(0, 100), manyKey.substr(100)}, false},
  };
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    view.SetFilter(c.filter);
    std::vector<std::string> sent;
    for (const auto& [type, value] : FilterEntriesSent(view.TableName())) {
      EXPECT_EQ(type, 2u) << c.name;
      sent.push_back(value);
    }
    EXPECT_EQ(sent, c.entries) << c.name;
    EXPECT_EQ(Calls("SetTableConfig").size(), 1u) << c.name;

    for (unsigned id : {35u, 36u, 37u}) view.OnMenuCommand(id);
    const std::vector<std::string> actions = Calls("ActionExt2");
    ASSERT_EQ(actions.size(), 3u) << c.name;
    const char codes[3] = {'S', 'R', 'C'};
    for (int i = 0; i < 3; ++i) {
      korvane::TExt2ActionReq a;
      std::memcpy(&a, actions[i].data(), sizeof a);
      EXPECT_STREQ(a.Sign, c.named ? "S1" : "") << c.name;
      EXPECT_STREQ(a.UserNo, c.named ? "10001" : "") << c.name;
      EXPECT_EQ(a.RecordId, 0u) << c.name;
      EXPECT_EQ(a.Action, codes[i]) << c.name;
    }
    Click(2);
    const std::vector<std::string> asks = Calls("SendTrade304C");
    ASSERT_EQ(asks.size(), 1u) << c.name;
    korvane::TExt2SubReq ask;
    std::memcpy(&ask, asks[0].data(), sizeof ask);
    EXPECT_STREQ(ask.Sign, c.named ? "S1" : "") << c.name;
    EXPECT_STREQ(ask.UserNo, c.named ? "10001" : "") << c.name;
    EXPECT_EQ(ask.RecordId, 8u) << c.name;
    EXPECT_EQ(ask.Value, 0u) << c.name;
  }
}

TEST_F(StrategyViewsTest, ButtonsActOnTheSelectedOrderOnly) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  view.OnActionButton(TStrategicInfo::kSuspend);
  EXPECT_TRUE(Calls("ActionExt2").empty());  // nothing selected
  view.Grid()->CurrentRow = 2;
  const std::pair<int, char> presses[] = {{TStrategicInfo::kResume, 'R'}, {TStrategicInfo::kSuspend, 'S'},
                                          {TStrategicInfo::kCancel, 'C'}};
  for (const auto& [button, code] : presses) view.OnActionButton(button);
  const std::vector<std::string> actions = Calls("ActionExt2");
  ASSERT_EQ(actions.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    korvane::TExt2ActionReq a;
    std::memcpy(&a, actions[i].data(), sizeof a);
    EXPECT_EQ(a.RecordId, 8u);
    EXPECT_EQ(a.Action, presses[i].second);
  }
}

// A page that replaces the rows while the view is hidden leaves the cells
// as they were until the next page is shown: a button acts on the order
// the selected row shows, never on the one the new page holds there.
TEST_F(StrategyViewsTest, ButtonsActOnTheOrderTheSelectedRowShows) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  view.Grid()->SelectRow(2);
  auto sent = [&]() {
    std::vector<std::uint32_t> ids;
    for (const std::string& bytes : Calls("ActionExt2")) {
      korvane::TExt2ActionReq a;
      std::memcpy(&a, bytes.data(), sizeof a);
      ids.push_back(a.RecordId);
    }
    link_.ClearTableCalls();
    return ids;
  };
  link_.ClearTableCalls();
  view.Hide();
  Page({Record({.id = 9}), Record({.id = 7}), Record({.id = 8})});
  view.Show();
  Pump();
  ASSERT_EQ(Cell(2, 0), L"8");
  view.OnActionButton(TStrategicInfo::kCancel);
  EXPECT_EQ(sent(), std::vector<std::uint32_t>{8});
  // The shown order has left the page: nothing is sent.
  view.Hide();
  Page({Record({.id = 9}), Record({.id = 7})});
  view.Show();
  Pump();
  view.OnActionButton(TStrategicInfo::kCancel);
  EXPECT_TRUE(sent().empty());
  // Once the page is shown, the row number holds as the view keeps it.
  Page({Record({.id = 9}), Record({.id = 7})});
  view.OnActionButton(TStrategicInfo::kCancel);
  EXPECT_EQ(sent(), std::vector<std::uint32_t>{7});
}

TEST_F(StrategyViewsTest, LogLinesShowNewestFirstAndFollowTheClickedOrder) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  Click(1);
  TStrategicLog* log = view.LogView();
  EXPECT_EQ(log->ShownId(), 7u);
  link_.PushTradeEvent(3, Line(7, 5, "five"));
  link_.PushTradeEvent(3, Line(7, 9, "nine"));
  Pump();
  EXPECT_EQ(LogCell(1, 0), L"9");
  EXPECT_EQ(LogCell(1, 1), L"nine");
  EXPECT_EQ(LogCell(2, 0), L"5");
  EXPECT_EQ(log->Grid()->RowCount, 3);

  link_.PushTradeEvent(3, Line(7, 9, "nine again"));
  Pump();
  EXPECT_EQ(log->Grid()->RowCount, 3);
  EXPECT_EQ(LogCell(1, 1), L"nine again");

  const int refreshes = GetDataView().HandledCount(tradeviews::kMsgReportEvent);
  link_.PushTradeEvent(3, Line(8, 11, "other"));
  Pump();
  EXPECT_EQ(GetDataView().HandledCount(tradeviews::kMsgReportEvent), refreshes + 1);
  EXPECT_EQ(log->LineCount(), 2);
  EXPECT_EQ(LogCell(1, 1), L"nine again");

  link_.ClearTableCalls();
  log->OnNotify(tradeviews::kGridScrolled, 0, 0, 0);
  EXPECT_TRUE(link_.TableCalls().empty());

  Click(2);
  EXPECT_EQ(log->ShownId(), 8u);
  EXPECT_EQ(log->LineCount(), 0);
  EXPECT_EQ(log->Grid()->RowCount, 1);
}

// A long log scrolled down in the window, then another strategy order
// clicked while ClientLink's reader keeps handing lines over: the emptied
// log scrolls back to its top (the grid's scroll notice refills it inside
// the refill) and neither the UI thread nor the reader waits on the log's
// lock for good. A deadlock ends the run at the deadline.
TEST_F(StrategyViewsTest, AScrolledLogFollowsAnotherOrderWhileLinesArrive) {
  TStrategicInfo& view = Make();
  mainForm_->Show();
  Page({Record({.id = 7}), Record({.id = 8})});
  Click(1);
  for (std::uint32_t seq = 1; seq <= 120; ++seq) link_.PushTradeEvent(3, Line(7, seq, "line"));
  Pump();
  TStrategicLog* log = view.LogView();
  ASSERT_EQ(log->LineCount(), 120);
  float lx = 0, ly = 0, lw = 0, lh = 0;
  log->Grid()->GetFormPos(lx, ly);
  log->Grid()->GetSize(lw, lh);
  for (int i = 0; i < 10; ++i) vorntest::MouseWheel(mainForm_, int(lx + lw / 2), int(ly + lh / 2), -3);
  Pump();
  ASSERT_GT(log->Grid()->ScrollRow, 0);

  Deadline deadline("the click on another strategy order with a scrolled log", 30);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    for (std::uint32_t seq = 1; !stop; ++seq) link_.PushTradeEvent(3, Line(seq % 2 == 0 ? 8 : 7, seq, "more"));
  });
  Click(2);
  for (int i = 0; i < 20; ++i) Pump();
  stop = true;
  reader.join();
  Pump();
  EXPECT_EQ(log->ShownId(), 8u);
  EXPECT_EQ(log->Grid()->ScrollRow, 0);
  EXPECT_EQ(log->Grid()->RowCount, log->LineCount() + 1);
}

TEST_F(StrategyViewsTest, APageWithAnotherSelectedOrderShowsItsLog) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  Click(1);
  view.Grid()->CurrentRow = 2;
  link_.ClearTableCalls();
  Page({Record({.id = 7}), Record({.id = 8})});
  EXPECT_EQ(view.LogView()->ShownId(), 8u);
  EXPECT_EQ(Calls("SendTrade304C").size(), 1u);
  Page({Record({.id = 7}), Record({.id = 8})});
  EXPECT_EQ(Calls("SendTrade304C").size(), 1u);  // the same order: asked once
}

TEST_F(StrategyViewsTest, TheViewDrawsItsGridButtonsAndLog) {
  TStrategicInfo& view = Make();
  view.ApplySkin();
  mainForm_->Show();
  Page({Record({.id = 7, .strategy = 'B', .params = {5}}), Record({.id = 8, .state = 'S'})});
  Click(1);
  link_.PushTradeEvent(3, Line(7, 1, "started"));
  link_.PushTradeEvent(3, Line(7, 2, "child order placed"));
  Pump();
  mainForm_->Redraw();
  const bool saved = std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr;
  // The band between the grid and the log: the view's own colour 0.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 500, 262), tradeviews::ThemeColour(0, false), 8));
  // A button's normal face on the light skin.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 40, 252), D3DCOLORVALUE{218 / 255.f, 218 / 255.f, 218 / 255.f, 1}, 8));
  // The log's first line under its header.
  EXPECT_EQ(LogCell(1, 1), L"child order placed");
  if (saved || HasFailure()) vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-strategy-orders.png");
}

// The parent order id of the last filter sent (its kind-14 entry), -1
// without one.
double ParentIdSent(const std::vector<std::pair<std::uint32_t, std::string>>& filters) {
  for (const auto& [kind, value] : filters)
    if (kind == 14) {
      double id = 0;
      std::memcpy(&id, value.data(), 8);
      return id;
    }
  return -1;
}

// A double click on a strategy order opens the panel of its child orders:
// made once, 760 x 450 centred on the monitor under the cursor, titled
// "<text 335>[id]", its list filtered by the order's id and refreshed every
// 1,000 ms; each double click retargets it. The header and rows past the
// page open nothing.
TEST_F(StrategyViewsTest, ADoubleClickOpensTheChildOrdersOfThatStrategyOrder) {
  TStrategicInfo& view = Make();
  Page({Record({.id = 7}), Record({.id = 8})});
  EXPECT_EQ(view.Detail(), nullptr) << "made on the first double click";
  for (const auto& [row, id] : {std::pair{2, 8u}, std::pair{1, 7u}}) {
    link_.ClearTableCalls();
    view.OnCellDblClick(tradeviews::GridPair(row, 0));
    ASSERT_NE(view.Detail(), nullptr);
    korvane::IBaseFrm* frame = view.Detail()->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ParentIdSent(WholeFiltersSent()), double(id));
    const auto keys = KeysSent(view.Detail()->List()->TableName());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().PushEnabled, 1);
    EXPECT_EQ(keys.back().IntervalMs, 1000);
    EXPECT_EQ(view.Detail()->List()->RowKind(), 29);
    EXPECT_TRUE(frame->IsShow());
    auto* form = dynamic_cast<funcpanels::BaseFrame*>(frame);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Bar()->Title(), Txt(335) + L"[" + std::to_wstring(id) + L"]");
    int x = 0, y = 0, w = 0, h = 0;
    frame->GetPos(&x, &y);
    frame->GetSize(&w, &h);
    EXPECT_EQ(w, 760);
    EXPECT_EQ(h, 450);
    RECT area{};
    tradeviews::GetCursorMonitorRect(&area);
    EXPECT_EQ(x, area.left + (area.right - area.left - 760) / 2);
    EXPECT_EQ(y, area.top + (area.bottom - area.top - 450) / 2);
  }
  tradeviews::TSpdSubDetail<TExt2Data>* detail = view.Detail();
  for (int row : {0, 3}) {
    link_.ClearTableCalls();
    view.OnCellDblClick(tradeviews::GridPair(row, 0));
    EXPECT_TRUE(TableCallBytes("SetTableConfig").empty()) << "row " << row;
    EXPECT_EQ(view.Detail(), detail);
  }
}

// The panel shows the child orders the server sends for its list, drawn in
// its frame under the title bar.
TEST_F(StrategyViewsTest, TheDetailPanelDrawsTheStrategyOrdersChildOrders) {
  TStrategicInfo& view = Make();
  view.ApplySkin();
  mainForm_->Show();
  Page({Record({.id = 7})});
  view.OnCellDblClick(tradeviews::GridPair(1, 0));
  ASSERT_NE(view.Detail(), nullptr);
  tradeviews::TSubOrderInfo<TExt2Data>* list = view.Detail()->List();
  std::vector<std::string> children;
  for (std::int32_t id : {9001, 9002}) {
    korvane::TOrderData o{};
    std::strcpy(o.Insert.UserNo, "10001");
    std::strcpy(o.Insert.Sign, "S1");
    std::strcpy(o.Insert.ContractNo, "SHFE|F|CU|2309");
    o.Insert.Direct = 'B';
    o.Insert.Offset = 'O';
    o.Insert.OrderPrice = 67500;
    o.Insert.OrderQty = 1;
    o.OrderState = '6';
    o.OrderId = id;
    std::strcpy(o.OrderNo, ("X" + std::to_string(id)).c_str());
    std::strcpy(o.UpdateTime, "2023-06-01 09:31:05");
    children.emplace_back(reinterpret_cast<const char*>(&o), sizeof o);
  }
  GetDataView().RequestTable(list->TableName(), false);
  Deliver(list->TableName(), 0, children, 2);
  Pump();
  auto* form = dynamic_cast<funcpanels::BaseFrame*>(view.Detail()->Frame());
  ASSERT_NE(form, nullptr);
  form->Redraw();
  Pump();
  auto cell = [&](int row, int column) {
    const tradeviews::TGridCellData* c = list->Grid()->FindCell({row, list->ColumnPosition(column)});
    return c != nullptr ? std::wstring(c->text) : std::wstring(L"<none>");
  };
  EXPECT_EQ(cell(1, 0), L"9001");
  EXPECT_EQ(cell(2, 0), L"9002");
  EXPECT_EQ(cell(2, 12), L"X9002");
  float lx = 0, ly = 0, lw = 0, lh = 0;
  list->GetPos(lx, ly);
  list->GetSize(lw, lh);
  EXPECT_GT(lw, 700);
  EXPECT_GT(lh, 380);
  const bool saved = std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr;
  if (saved || HasFailure()) vorntest::BackBuffer(form)->SavePng("tradeviews-strategy-detail.png");
}

TEST_F(StrategyViewsTest, TheFactoryMakesTheViewAndWithdrawsItsLogWithIt) {
  tradeviews::TDisplayFactory factory;
  korvane::ITradeView* made = factory.CreateView(korvane::kViewStrategyOrders, 0, nullptr, 0);
  auto* view = dynamic_cast<TStrategicInfo*>(made);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(GetDataView().IsRegistered(view));
  EXPECT_EQ(view->RowKind(), 28);
  EXPECT_EQ(view->LogView()->RowKind(), 30);
  view->LogView()->ShowStrategy(reinterpret_cast<const TExt2Data*>(Record({.id = 7}).data()));
  factory.DestroyView(korvane::kViewStrategyOrders, made);
  EXPECT_FALSE(GetDataView().IsRegistered(view));
  // The log view no longer takes lines.
  link_.PushTradeEvent(3, Line(7, 1, "late"));
  Pump();
  EXPECT_EQ(view->LogView()->LineCount(), 0);
  delete view;
}

}  // namespace
}  // namespace tvtest
