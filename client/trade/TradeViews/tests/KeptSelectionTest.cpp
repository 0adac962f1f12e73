// The selection of the list views across table refreshes: it follows the
// selected row's identity through inserted, removed and re-sorted rows and
// is none once that row is gone, so the close of the positions tab (1233,
// 1231), the orders list's cancel (1227), the fills list's menu items, the
// combined positions' hand-over and the spread orders' cancel act on the row the trader chose or on
// nothing, never on a neighbour.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "GridCtrl.h"
#include "HoldInfo.h"
#include "HoldTab.h"
#include "LocalHoldCmb.h"
#include "MatchInfo.h"
#include "OrderInfo.h"
#include "SpdOrderInfo.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/TradeViewsApi.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::THoldInfo;
using tradeviews::THoldTab;

constexpr const char* kCopper = "SHFE|F|CU|2309";
constexpr const char* kMeal = "DCE|F|M|2309";
constexpr const char* kRebar = "SHFE|F|RB|2310";
constexpr const char* kAlum = "SHFE|F|AL|2309";

struct Pos {
  const char* contract;
  char direct;
  std::int32_t qty;
  const char* posNo = "";
};

std::vector<std::uint8_t> PosRecord(const Pos& s) {
  korvane::TPositionData p{};
  std::strcpy(p.PositionNo, s.posNo);
  std::strcpy(p.UserNo, "10001");
  std::strcpy(p.Sign, "S1");
  std::strcpy(p.ContractNo, s.contract);
  p.Direct = s.direct;
  p.Hedge = 'T';
  p.PositionQty = s.qty;
  p.PositionNumber2 = s.qty;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
  return std::vector<std::uint8_t>(b, b + sizeof p);
}

// The page a refresh brings: the positions, then the total row.
void PutPositions(THoldInfo& view, const std::vector<Pos>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size() + 1);
  page.total = std::int32_t(rows.size() + 1);
  page.rowSize = sizeof(korvane::TPositionData);
  page.records.clear();
  for (const Pos& r : rows) page.records.push_back(PosRecord(r));
  page.records.push_back(PosRecord({"", 'B', 0}));
}

class KeptSelectionTest : public TradeViewsTest {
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
  THoldTab& MakeTab() {
    form_ = new VLForm(nullptr);
    form_->SetPos(60, 60);
    form_->SetSize(700, 260);
    tab_ = new THoldTab(0, false);
    form_->AddInline(tab_);
    tab_->SetPos(0, 0);
    form_->Show();
    tab_->SetSize(700, 260);
    tab_->Show();
    return *tab_;
  }
  // What the tab's position query answers: "contract direction" or "".
  std::string Queried(THoldTab& tab) {
    void* out = nullptr;
    tab.GetMessageData(1237, &out);
    if (out == nullptr) return {};
    const auto* p = static_cast<const korvane::TPositionData*>(out);
    return std::string(p->ContractNo) + " " + p->Direct;
  }
  // The close-all button's message; the order it built as "contract
  // direction qty", "" when nothing was sent.
  std::string CloseAll(THoldTab& tab) {
    const std::size_t before = link_.SentOrders().size();
    tab.OnMessage(1233, 1, 3);
    const auto sent = link_.SentOrders();
    if (sent.size() == before) return {};
    EXPECT_EQ(sent.size(), before + 1);
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, sent.back().bytes.data(), sizeof r);
    return std::string(r.Insert.ContractNo) + " " + r.Insert.Direct + " " + std::to_string(r.Insert.OrderQty);
  }
  VLForm* form_ = nullptr;
  THoldTab* tab_ = nullptr;
};

// The trader selects the copper long; each refresh below comes in as the
// server sends it. The selection, the position query and the order the
// close-all button builds follow the copper long wherever it moves, and
// once it is gone nothing is selected and nothing is sent, also when a
// later refresh brings the neighbours back in another order.
TEST_F(KeptSelectionTest, ThePositionsTabClosesTheChosenPositionAcrossRefreshes) {
  Start();
  THoldTab& tab = MakeTab();
  THoldInfo& list = *tab.View(0);
  PutPositions(list, {{kCopper, 'B', 4}, {kMeal, 'S', 2}, {kAlum, 'B', 1}});
  list.UpdateRows(nullptr);
  list.Grid()->CurrentRow = 1;  // the trader's click
  EXPECT_EQ(Queried(tab), std::string(kCopper) + " B");

  struct Step {
    const char* what;
    std::vector<Pos> rows;
    int row;             // the grid row selected after the refresh, 0 none
    std::string close;   // the order the close-all button builds, "" none
  };
  const Step steps[] = {
      {"a position opened above", {{kRebar, 'B', 3}, {kCopper, 'B', 4}, {kMeal, 'S', 2}, {kAlum, 'B', 1}}, 2,
       std::string(kCopper) + " S 4"},
      {"a partial close and a position closed above", {{kCopper, 'B', 2}, {kMeal, 'S', 2}, {kAlum, 'B', 1}}, 1,
       std::string(kCopper) + " S 2"},
      {"re-sorted", {{kAlum, 'B', 1}, {kMeal, 'S', 2}, {kCopper, 'B', 2}}, 3, std::string(kCopper) + " S 2"},
      {"a copper short above the long", {{kCopper, 'S', 5}, {kAlum, 'B', 1}, {kMeal, 'S', 2}, {kCopper, 'B', 2}}, 4,
       std::string(kCopper) + " S 2"},
      {"the chosen position is gone", {{kCopper, 'S', 5}, {kMeal, 'S', 2}, {kAlum, 'B', 1}}, 0, ""},
      {"later refreshes select nothing", {{kMeal, 'S', 2}, {kAlum, 'B', 1}, {kCopper, 'S', 5}}, 0, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    PutPositions(list, s.rows);
    list.UpdateRows(nullptr);
    EXPECT_EQ(list.Grid()->CurrentRow, s.row);
    EXPECT_EQ(list.Grid()->Selection, s.row > 0 ? std::vector<std::int32_t>{s.row} : std::vector<std::int32_t>{});
    EXPECT_EQ(Queried(tab), s.close.empty() ? std::string() : s.close.substr(0, s.close.size() - 4) + " B");
    EXPECT_EQ(CloseAll(tab), s.close);
  }

  // A new click chooses again; the one-third close builds for that row.
  list.Grid()->CurrentRow = 3;
  EXPECT_EQ(CloseAll(tab), std::string(kCopper) + " B 5");
  PutPositions(list, {{kCopper, 'S', 6}, {kMeal, 'S', 2}, {kAlum, 'B', 1}});
  list.UpdateRows(nullptr);
  EXPECT_EQ(list.Grid()->CurrentRow, 1);
}

// A hidden list takes pages without showing them: the close still acts on
// the position the trader chose, found in the new page by its identity.
TEST_F(KeptSelectionTest, APageTakenWithoutShowingStillClosesTheChosenPosition) {
  Start();
  THoldTab& tab = MakeTab();
  THoldInfo& list = *tab.View(0);
  PutPositions(list, {{kCopper, 'B', 4}, {kMeal, 'S', 2}});
  list.UpdateRows(nullptr);
  list.Grid()->CurrentRow = 1;
  PutPositions(list, {{kMeal, 'S', 2}, {kCopper, 'B', 4}});  // not shown yet
  EXPECT_EQ(CloseAll(tab), std::string(kCopper) + " S 4");
  PutPositions(list, {{kMeal, 'S', 2}});
  EXPECT_EQ(CloseAll(tab), "");
  EXPECT_EQ(Queried(tab), "");
}

// In the details list each opening is a row of its own: the selection
// keeps the opening, not another one of the same contract and direction.
TEST_F(KeptSelectionTest, TheDetailsListKeepsTheChosenOpening) {
  Start();
  THoldInfo view(THoldInfo::kDetails, 0);
  GetDataView().AddView(&view);
  PutPositions(view, {{kCopper, 'B', 1, "D1"}, {kCopper, 'B', 2, "D2"}});
  view.FillRows(0);
  view.Grid()->CurrentRow = 2;
  PutPositions(view, {{kCopper, 'B', 2, "D2"}, {kCopper, 'B', 1, "D1"}});
  view.FillRows(0);
  EXPECT_EQ(view.Grid()->CurrentRow, 1);
  ASSERT_NE(view.GetSelectedPosition(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const korvane::TPositionData*>(view.GetSelectedPosition())->PositionNo, "D2");
  PutPositions(view, {{kCopper, 'B', 1, "D1"}});
  view.FillRows(0);
  EXPECT_EQ(view.Grid()->CurrentRow, 0);
  EXPECT_EQ(view.GetSelectedPosition(), nullptr);
  GetDataView().RemoveView(&view);
}

// 1242 remembers a row's key (its leading text) for the tab's shown list:
// its next refresh selects that row; a key in no row selects nothing, and
// null forgets the key, leaving the trader's own choice.
TEST_F(KeptSelectionTest, ARememberedRowKeySelectsThatRowAtTheNextRefresh) {
  Start();
  THoldTab& tab = MakeTab();
  THoldInfo& list = *tab.View(0);
  const std::vector<Pos> rows = {{kCopper, 'B', 4, "P1"}, {kMeal, 'S', 2, "P2"}};
  PutPositions(list, rows);
  list.UpdateRows(nullptr);
  list.Grid()->CurrentRow = 1;
  struct Case {
    const char* what;
    const char* key;
    int row;
  };
  const Case cases[] = {
      {"a key of a row", "P2", 2},
      {"null keeps the choice", nullptr, 2},
      {"a key of no row", "P9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tab.OnMessage(korvane::kViewMsgSelectKey, reinterpret_cast<std::int64_t>(c.key), 0);
    PutPositions(list, rows);
    list.UpdateRows(nullptr);
    EXPECT_EQ(list.Grid()->CurrentRow, c.row);
  }
  // The key is used once: the trader's click holds through later refreshes.
  tab.OnMessage(korvane::kViewMsgSelectKey, reinterpret_cast<std::int64_t>("P2"), 0);
  tab.OnMessage(korvane::kViewMsgSelectKey, 0, 0);
  list.Grid()->CurrentRow = 1;
  PutPositions(list, rows);
  list.UpdateRows(nullptr);
  EXPECT_EQ(list.Grid()->CurrentRow, 1);
}

// ---- Orders and fills -------------------------------------------------------------------

std::string OrderRow(std::int32_t id, const char* contract, char direct) {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, "10001");
  std::strcpy(o.Insert.Sign, "SIM");
  std::strcpy(o.Insert.ContractNo, contract);
  o.Insert.OrderType = '2';
  o.Insert.Direct = direct;
  o.Insert.Offset = 'O';
  o.Insert.Hedge = 'T';
  o.Insert.OrderQty = 1;
  o.OrderState = '4';
  o.OrderId = id;
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

template <class Row>
void PutRows(tradeviews::TDataInfo& view, const std::vector<Row>& rows, std::size_t rowSize) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size());
  page.rowSize = std::uint32_t(rowSize);
  page.records.clear();
  for (const Row& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.UpdateRows(nullptr);
}

// The orders list's cancel (1227) goes for the order the trader chose,
// wherever a refresh moved it, and for none once it left the list.
TEST_F(KeptSelectionTest, TheOrdersListCancelsTheChosenOrderAcrossRefreshes) {
  Start();
  tradeviews::TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  PutRows(view, std::vector<std::string>{OrderRow(501, kCopper, 'B'), OrderRow(502, kMeal, 'S')},
          sizeof(korvane::TOrderData));
  view.Grid()->CurrentRow = 1;
  struct Step {
    const char* what;
    std::vector<std::string> rows;
    int row;
    std::int32_t cancelled;  // the order id the cancel names, 0 none
  };
  const Step steps[] = {
      {"an order placed above", {OrderRow(503, kRebar, 'B'), OrderRow(501, kCopper, 'B'), OrderRow(502, kMeal, 'S')},
       2, 501},
      {"re-sorted", {OrderRow(502, kMeal, 'S'), OrderRow(503, kRebar, 'B'), OrderRow(501, kCopper, 'B')}, 3, 501},
      {"the chosen order is gone", {OrderRow(502, kMeal, 'S'), OrderRow(503, kRebar, 'B')}, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    PutRows(view, s.rows, sizeof(korvane::TOrderData));
    EXPECT_EQ(view.Grid()->CurrentRow, s.row);
    link_.ClearTableCalls();
    view.OnMessage(korvane::kViewMsgCancelSide, 0, 0);
    std::vector<std::string> sent;
    for (const auto& call : link_.TableCalls())
      if (call.op == "DeleteConditionOrders") sent.push_back(call.bytes);
    if (s.cancelled == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    std::int32_t id = 0;
    std::memcpy(&id, sent[0].data() + 25, 4);
    EXPECT_EQ(id, s.cancelled);
  }
  GetDataView().RemoveView(&view);
}

std::vector<std::string> g_fillRuns;
void FillItemRun(int, const wchar_t*, const void* row) {
  g_fillRuns.push_back(row != nullptr ? static_cast<const korvane::TMatchData*>(row)->MatchNo : "none");
}

std::string FillRow(const char* matchNo, const char* contract) {
  korvane::TMatchData m{};
  std::strcpy(m.MatchNo, matchNo);
  std::strcpy(m.UserNo, "10001");
  std::strcpy(m.Sign, "S1");
  std::strcpy(m.ContractNo, contract);
  m.Direct = 'B';
  m.Offset = 'O';
  m.Hedge = 'T';
  return std::string(reinterpret_cast<const char*>(&m), sizeof m);
}

// A menu item other plug-ins added to the fills list is handed the fill the
// trader chose, after the refresh moved it, and nothing once it is gone.
TEST_F(KeptSelectionTest, TheFillsListHandsItsMenuItemsTheChosenFill) {
  Start();
  tradeviews::TMatchInfo view(L"DetailInfo", false, 0);
  GetDataView().AddView(&view);
  const korvane::TViewMenuItem item{3, L"Follow", &FillItemRun, 0};
  view.OnMessage(korvane::kViewMsgAddMenuItem, 0, reinterpret_cast<std::int64_t>(&item));
  PutRows(view, std::vector<std::string>{FillRow("M1", kCopper), FillRow("M2", kMeal)}, sizeof(korvane::TMatchData));
  view.Grid()->CurrentRow = 1;
  g_fillRuns.clear();
  PutRows(view, std::vector<std::string>{FillRow("M3", kCopper), FillRow("M1", kCopper), FillRow("M2", kMeal)},
          sizeof(korvane::TMatchData));
  EXPECT_EQ(view.Grid()->CurrentRow, 2);
  view.RunCommand(48);
  PutRows(view, std::vector<std::string>{FillRow("M3", kCopper), FillRow("M2", kMeal)}, sizeof(korvane::TMatchData));
  EXPECT_EQ(view.Grid()->CurrentRow, 0);
  view.RunCommand(48);
  EXPECT_EQ(g_fillRuns, (std::vector<std::string>{"M1", "none"}));
  GetDataView().RemoveView(&view);
}

std::vector<std::string> g_boardHeard;
void BoardHear(void*, void*, const char*, const char*, const char* text) {
  g_boardHeard.push_back(text != nullptr ? text : "");
}

std::string SpreadRow(const char* spread, char direct, std::uint32_t qty) {
  korvane::TSpreadRowData row{};
  std::strcpy(row.SpreadNo, spread);
  row.Direct = std::uint8_t(direct);
  std::strcpy(row.LegContractNo[0], kCopper);
  std::strcpy(row.LegContractNo[1], "SHFE|F|CU|2310");
  row.LegCount = 2;
  std::strcpy(row.UserNo, "10001");
  row.Qty = qty;
  row.Price = 120;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// A double click hands the chosen combined position over (a copy on the
// board): after a refresh that moved it and changed its quantity it is that
// position, once it is gone nothing is handed over.
TEST_F(KeptSelectionTest, TheCombinedPositionsHandOverTheChosenPosition) {
  Start();
  std::vector<std::string>& heard = g_boardHeard;
  heard.clear();
  shell_.bus.SetReceiver(&heard, 0, &BoardHear);
  tradeviews::TLocalHoldCmb view(22, 0);
  const std::string chosen = SpreadRow("SPD|M|CU|2309&2310", 'B', 3);
  PutRows(view, std::vector<std::string>{chosen, SpreadRow("SPD|M|CU|2309&2310", 'S', 1)},
          sizeof(korvane::TSpreadRowData));
  view.Grid()->CurrentRow = 1;
  const std::string moved = SpreadRow("SPD|M|CU|2309&2310", 'B', 2);
  PutRows(view, std::vector<std::string>{SpreadRow("SPD|M|CU|2309&2310", 'S', 1), moved},
          sizeof(korvane::TSpreadRowData));
  EXPECT_EQ(view.Grid()->CurrentRow, 2);
  auto handed = [&]() {
    heard.clear();
    view.OnNotify(tradeviews::kGridDoubleClick, tradeviews::TCellKey{1, 1}.Value(), 0, 0);
    if (heard.size() != 1) return std::string("<") + std::to_string(heard.size()) + " commands>";
    const std::int64_t id = std::atoll(heard[0].c_str() + std::strlen("datapointer="));
    if (id == 0) return std::string();
    std::string copy(sizeof(korvane::TSpreadRowData), '\0');
    if (shell_.board.Get(id, copy.data(), int(copy.size())) != int(copy.size())) return std::string("<no copy>");
    return copy;
  };
  EXPECT_EQ(handed(), moved);
  PutRows(view, std::vector<std::string>{SpreadRow("SPD|M|CU|2309&2310", 'S', 1)}, sizeof(korvane::TSpreadRowData));
  EXPECT_EQ(view.Grid()->CurrentRow, 0);
  EXPECT_EQ(handed(), "");
}

std::string SpreadOrder(std::int32_t id) {
  auto r = std::make_unique<korvane::TExt1Data>();
  std::memset(r.get(), 0, sizeof *r);
  std::strcpy(r->Insert.Text0, "10001");
  std::strcpy(r->Insert.Text42, "SPD|M|CU|2309&2310");
  std::strcpy(r->Insert.LegText[0], kCopper);
  std::strcpy(r->Insert.LegText[1], "SHFE|F|CU|2310");
  r->RecordId = id;
  r->State = '4';
  return std::string(reinterpret_cast<const char*>(r.get()), sizeof *r);
}

// The spread orders' cancel goes for the spread order the trader chose,
// wherever a refresh moved it, and for none once it left the list.
TEST_F(KeptSelectionTest, TheSpreadOrdersCancelTheChosenOrderAcrossRefreshes) {
  Start();
  auto view = std::make_unique<tradeviews::TSpdOrderInfo>(0);
  mainForm_->AddInline(view.get());
  view->SetPos(0, 0);
  view->SetSize(1100, 400);
  GetDataView().AddView(view.get());
  PutRows(*view, std::vector<std::string>{SpreadOrder(12), SpreadOrder(13)}, sizeof(korvane::TExt1Data));
  view->Grid()->CurrentRow = 1;
  auto cancelled = [&]() {
    link_.ClearTableCalls();
    view->RunCommand(34);
    const std::vector<std::string> sent = TableCallBytes("CancelExt1");
    if (sent.empty()) return std::int32_t(0);
    std::int32_t id = 0;
    std::memcpy(&id, sent.back().data(), 4);
    return sent.size() == 1 ? id : -1;
  };
  PutRows(*view, std::vector<std::string>{SpreadOrder(14), SpreadOrder(13), SpreadOrder(12)},
          sizeof(korvane::TExt1Data));
  EXPECT_EQ(view->Grid()->CurrentRow, 3);
  EXPECT_EQ(cancelled(), 12);
  PutRows(*view, std::vector<std::string>{SpreadOrder(14), SpreadOrder(13)}, sizeof(korvane::TExt1Data));
  EXPECT_EQ(view->Grid()->CurrentRow, 0);
  EXPECT_EQ(cancelled(), 0);
  mainForm_->DelInline(view.get());
}

}  // namespace
}  // namespace tvtest
