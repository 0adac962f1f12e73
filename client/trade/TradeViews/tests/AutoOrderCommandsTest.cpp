// The views' commands that open AutoOrder's windows, against AutoOrder's
// shared fake: the condition list's server-order change (only for a
// waiting or paused order, with the row itself), the positions list's
// cloud stop-loss windows (the 170-byte record of the selected position, in
// the three modes) and timed order (the position row), none of them in the
// group list, and nothing at all when AutoOrder is not loaded.
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "GridCtrl.h"
#include "GridTypes.h"
#include "HoldInfo.h"
#include "OrderInfo.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::THoldInfo;
using tradeviews::TOrderInfo;

std::string OrderRow(char state, std::int32_t id) {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, "10001");
  std::strcpy(o.Insert.Sign, "SIM");
  std::strcpy(o.Insert.ContractNo, "SHFE|F|CU|2309");
  o.Insert.OrderType = '2';
  o.Insert.Direct = 'B';
  o.Insert.Offset = 'O';
  o.Insert.Hedge = 'T';
  o.Insert.OrderPrice = 67000;
  o.Insert.OrderQty = 1;
  o.OrderState = state;
  o.OrderId = id;
  std::strcpy(o.OrderNo, ("N" + std::to_string(id)).c_str());
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

std::string PositionRow(const char* contract, char direct, std::int32_t qty) {
  korvane::TPositionData p{};
  std::strcpy(p.PositionNo, "P1");
  std::strcpy(p.UserNo, "10001");
  std::strcpy(p.Sign, "S1");
  std::strcpy(p.ContractNo, contract);
  p.Direct = direct;
  p.Hedge = 'T';
  p.PositionQty = qty;
  p.PositionNumber2 = qty;
  p.OpenPrice = 67500;
  p.ProfitCalcPrice = 67600;
  return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

void LoadRows(tradeviews::TDataInfo& view, const std::vector<std::string>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size());
  page.rowSize = std::uint32_t(rows.front().size());
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.FillRows(0);
}

void Select(tradeviews::TDataInfo& view, int row) {
  view.Grid()->CurrentRow = row;
  view.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{row, 2}.Value(), 0, 0);
}

class AutoOrderCommandsTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    link_.AddContract("SHFE|F|CU|2309", 'F');
  }
  // The operations AutoOrder was asked for since the last look.
  std::vector<std::string> NewCalls() {
    const std::vector<std::string> all = autoOrder_.Calls();
    std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  std::size_t seen_ = 0;
};

// Command 33 hands a waiting ('2') or paused ('D') server order, the row as
// the list holds it, to AutoOrder's change window; any other state asks for
// nothing.
TEST_F(AutoOrderCommandsTest, TheServerOrderChangeTakesOnlyAWaitingOrPausedOrder) {
  withAutoOrder_ = true;
  Start();
  TOrderInfo view(14, 0, false);  // the condition list
  GetDataView().AddView(&view);
  const std::vector<std::string> rows = {OrderRow('2', 71), OrderRow('D', 72), OrderRow('4', 73), OrderRow('5', 74)};
  LoadRows(view, rows);
  NewCalls();
  const struct {
    int row;
    bool asked;
  } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}};
  for (const auto& c : cases) {
    const std::size_t records = autoOrder_.Records().size();
    Select(view, c.row);
    view.RunCommand(33);
    if (!c.asked) {
      EXPECT_TRUE(NewCalls().empty()) << "row " << c.row;
      continue;
    }
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"ModifyServerOrder"}) << "row " << c.row;
    const auto kept = autoOrder_.Records();
    ASSERT_EQ(kept.size(), records + 1);
    EXPECT_EQ(kept.back().bytes, rows[std::size_t(c.row - 1)]) << "row " << c.row;
  }
  GetDataView().RemoveView(&view);
}

// Commands 11-13 open the cloud stop-loss window in modes 0, 1 and 2 with
// the position's user, sign, contract, direction, hedge and lots; 14 the
// timed order window with the position row.
TEST_F(AutoOrderCommandsTest, ThePositionCommandsOpenTheCloudStopAndTimedWindowsWithThePosition) {
  withAutoOrder_ = true;
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  const std::string copper = PositionRow("SHFE|F|CU|2309", 'S', 7);
  LoadRows(view, {copper, PositionRow("", 'B', 4)});
  Select(view, 1);
  NewCalls();
  for (int id : {11, 12, 13}) {
    view.RunCommand(id);
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"ShowCloudStopLossWin " + std::to_string(id - 11)});
    const auto kept = autoOrder_.Records();
    ASSERT_FALSE(kept.empty());
    const std::string& r = kept.back().bytes;
    ASSERT_EQ(r.size(), 170u);
    EXPECT_EQ(kept.back().kind, id - 11);
    EXPECT_STREQ(r.data(), "10001");
    EXPECT_STREQ(r.data() + 21, "S1");
    EXPECT_STREQ(r.data() + 42, "SHFE|F|CU|2309");
    EXPECT_EQ(r[143], 'S');
    EXPECT_EQ(r[144], 'T');
    // The lots where the window reads them; prices and the reserved end zero.
    std::uint32_t lots = 0;
    std::memcpy(&lots, r.data() + 154, 4);
    EXPECT_EQ(lots, 7u);
    EXPECT_EQ(r.substr(145, 9), std::string(9, '\0'));
    EXPECT_EQ(r.substr(158), std::string(12, '\0'));
  }
  view.RunCommand(14);
  EXPECT_EQ(NewCalls(), std::vector<std::string>{"ShowTimedOrderWin"});
  ASSERT_FALSE(autoOrder_.Records().empty());
  EXPECT_EQ(autoOrder_.Records().back().bytes, copper);
  // The total row is no position: nothing opens.
  Select(view, 2);
  for (int id : {11, 12, 13, 14}) view.RunCommand(id);
  EXPECT_TRUE(NewCalls().empty());
  GetDataView().RemoveView(&view);
}

TEST_F(AutoOrderCommandsTest, TheGroupListOpensNoOrderWindow) {
  withAutoOrder_ = true;
  Start();
  THoldInfo view(THoldInfo::kGroups, 0);
  GetDataView().AddView(&view);
  LoadRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2)});
  Select(view, 1);
  NewCalls();
  for (int id : {11, 12, 13, 14}) view.RunCommand(id);
  EXPECT_TRUE(NewCalls().empty());
  GetDataView().RemoveView(&view);
}

// Without AutoOrder the commands do nothing (and nothing breaks).
TEST_F(AutoOrderCommandsTest, WithoutAutoOrderTheCommandsDoNothing) {
  Start();
  TOrderInfo orders(14, 0, false);
  THoldInfo positions(THoldInfo::kPositions, 0);
  GetDataView().AddView(&orders);
  GetDataView().AddView(&positions);
  LoadRows(orders, {OrderRow('2', 71)});
  LoadRows(positions, {PositionRow("SHFE|F|CU|2309", 'B', 2)});
  Select(orders, 1);
  Select(positions, 1);
  orders.RunCommand(33);
  for (int id : {11, 12, 13, 14}) positions.RunCommand(id);
  EXPECT_TRUE(autoOrder_.Calls().empty());
  GetDataView().RemoveView(&orders);
  GetDataView().RemoveView(&positions);
}

}  // namespace
}  // namespace tvtest
