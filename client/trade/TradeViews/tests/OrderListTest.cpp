// The order lists against the ClientLink fake: server-side sorting by header
// clicks, the filter entries (whole "^" lists in 100-character records, the
// sub-order list's parent entry), the account filter taken from the board,
// the row commands (cancel checks, the selection commands, menu items of
// other plug-ins, cancel-all, export) and the quick price change.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "FastModify.h"
#include "GridCtrl.h"
#include "GridTypes.h"
#include "KitBuild.h"
#include "OrderActions.h"
#include "OrderInfo.h"
#include "SmallCtrls.h"
#include "SubOrderInfo.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TOrderInfo;

// Runs the order lists and their filters, menus and price editing against a fake link, then checks
// the calls that reached it. Rows come from OrderSpec through OrderRecord, which makes the raw
// bytes, and LoadOrderPage, which puts them straight into the view's page without asking the
// server. Grid row 0 is the header, so the first loaded order is row 1. Recorded calls pile up, so
// they are cleared just before the step under test. The two global lists filled by callbacks
// outlive a test and are cleared before use.
struct OrderSpec {
  char state = '4';
  char direct = 'B';
  char offset = 'O';
  double price = 60000;
  std::int32_t qty = 1;
  std::int32_t id = 501;
  // Plain pointers: the texts must outlive the spec and fit the record's fields they are copied
  // into.
  const char* user = "10001";
  const char* contract = "SHFE|F|CU|2309";
};

// The record starts as zeros, so the bytes that lock a row stay 0, which the list takes as not
// locked. Tests that need a lock write the 'Y' into the returned bytes.
std::string OrderRecord(const OrderSpec& s) {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, s.user);
  std::strcpy(o.Insert.Sign, "SIM");
  std::strcpy(o.Insert.ContractNo, s.contract);
  o.Insert.OrderWay = 'M';
  o.Insert.OrderType = '2';
  o.Insert.ValidType = '0';
  o.Insert.Direct = s.direct;
  o.Insert.Offset = s.offset;
  o.Insert.Hedge = 'T';
  o.Insert.OrderPrice = s.price;
  o.Insert.OrderQty = s.qty;
  o.OrderState = s.state;
  o.OrderId = s.id;
  std::strcpy(o.OrderNo, "N501");
  std::strcpy(o.UpdateTime, "2023-07-03 09:31:05");
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

// Count and total are equal and the page starts at 0, so the view takes the rows as its whole
// table. A second call replaces the earlier rows. FillRows comes last, as it makes the grid cells
// from the records stored above.
void LoadOrderPage(tradeviews::TDataInfo& view, const std::vector<std::string>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size());
  page.rowSize = sizeof(korvane::TOrderData);
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.FillRows(0);
}

std::wstring OrderCell(const TOrderInfo& view, int gridRow, int columnId) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({gridRow, view.ColumnPosition(columnId)});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

// The commands the bus delivered to a global receiver, "command|text".
std::vector<std::string> g_heard;
// Filters on the sender, as a global receiver can hear other plug-ins too. A null text is stored
// as an empty one.
void HearCommand(void*, void*, const char* from, const char* command, const char* text) {
  if (std::strcmp(from, "TradeViews") == 0) g_heard.push_back(std::string(command) + "|" + (text ? text : ""));
}

// Rows added through the menu callbacks of other plug-ins.
std::vector<std::string> g_menuRuns;
// Notes what the callback was handed: "48 row" means item 48 with a row and a text; a null row
// gives "none" and a null text adds "!".
void MenuItemRun(int id, const wchar_t* text, const void* row) {
  g_menuRuns.push_back(std::to_string(id) + (row != nullptr ? " row" : " none") + (text != nullptr ? "" : "!"));
}

class OrderListTest : public TradeViewsTest {
 protected:
  // The filter entries of the last SetTableConfig: (type, value bytes).
  std::vector<std::pair<std::uint32_t, std::string>> SentFilters() const {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const auto& call : link_.TableCalls()) {
      if (call.op != "SetTableConfig") continue;
      // Starting over at each SetTableConfig leaves the entries of the last one.
      out.clear();
      // The entries start after the first 21 bytes, and each takes 105: a 4-byte type and a
      // 101-byte value. A call of 231 bytes gives entries at 21 and 126, and the bound keeps a
      // partial one from being read.
      for (std::size_t at = 21; at + 105 <= call.bytes.size(); at += 105) {
        korvane::TTableConfigItem item;
        std::memcpy(&item, call.bytes.data() + at, 105);
        // Keeps all 101 bytes, zeros included, since a value may be raw binary such as the parent
        // id of the sub-order list. Text readers cut it with strnlen.
        out.emplace_back(item.ItemType, std::string(item.Value, 101));
      }
    }
    return out;
  }
  std::vector<std::string> Calls(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }
  // Bytes set earlier in the test stay set, as the whole block goes out each time.
  void SetConfig(std::size_t offset, std::uint8_t value) {
    block_[offset] = value;
    link_.SetConfigBlock(0, block_, sizeof block_);
  }
  // Hands the view the grid's click notice directly, with no mouse or window involved. Row 0 is a
  // click on the header.
  static void Click(TOrderInfo& view, int row, int columnId) {
    view.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{row, view.ColumnPosition(columnId)}.Value(), 0, 0);
  }
  std::uint8_t block_[92] = {};
};

// One view runs through all the cases, so their order matters. Column 4 clicked three times gives
// 1, 0, 1, and moving on to column 0 starts at 1 again. Columns 3, 6, 7 and 12 send nothing and
// leave the sort column as it was.
TEST_F(OrderListTest, HeaderClicksSortOnTheServerAndOtherColumnsChangeNothing) {
  Start();
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  EXPECT_EQ(view.Key().SortColumn, 32);
  EXPECT_EQ(view.SortColumn(), 1);
  struct Case {
    int id;
    bool sent;
    // The key the server sorts by. 0 is a real key, that of column 4, so a separate flag tells
    // whether a request is expected at all.
    std::int32_t key;
    // Expected value of SortDescending: 1 on the first click of a column, flipped when it is
    // clicked again.
    std::uint8_t first;
  };
  const Case cases[] = {
      {3, false, 0, 0},  {6, false, 0, 0}, {7, false, 0, 0}, {4, true, 0, 1},  {4, true, 0, 0},
      {4, true, 0, 1},   {0, true, 32, 1}, {1, true, 33, 1}, {2, true, 2, 1},  {5, true, 6, 1},
      {10, true, 1, 1},  {11, true, 34, 1}, {21, true, 39, 1}, {21, true, 39, 0}, {12, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    link_.ClearTableCalls();
    const int before = view.SortColumn();
    Click(view, 0, c.id);
    const auto keys = Calls("ModifyTable");
    if (!c.sent) {
      EXPECT_TRUE(keys.empty());
      EXPECT_EQ(view.SortColumn(), before);
      continue;
    }
    ASSERT_EQ(keys.size(), 1u);
    korvane::TTableOpenReq key;
    std::memcpy(&key, keys[0].data(), sizeof key);
    EXPECT_EQ(key.SortColumn, c.key);
    EXPECT_EQ(key.SortDescending, c.first);
    EXPECT_EQ(view.SortColumn(), c.id);
  }
}

// Id 34 moves up to position 2 and pushes ids 2 to 33 one place right, so 2 sits at 3 and 33 at
// 34. From 35 on, id and position agree again. The pairs check both ends of that shift.
TEST_F(OrderListTest, WithoutASavedLayoutTheUserColumnIsThird) {
  Start();
  for (int type : {9, 10, 14, 15}) {
    SCOPED_TRACE(type);
    TOrderInfo view(type, 0, false);
    const std::pair<int, int> idAt[] = {{0, 0}, {1, 1}, {34, 2}, {2, 3}, {3, 4}, {33, 34}, {35, 35}, {42, 42}};
    for (const auto& [id, position] : idAt) EXPECT_EQ(view.ColumnPosition(id), position) << id;
  }
}

// MainShell sizes a frame's control as a plain control, then the zone: the
// list still lays its grid out at that size (no rows were asked for).
TEST_F(OrderListTest, AZoneSizedAsAPlainControlFirstStillLaysItsGridOut) {
  Start();
  TOrderInfo view(9, 0, true);
  view.GetCtrl()->SetSize(800, 400);
  // The plain sizing alone shows no rows. The zone sizing then brings the same 800 by 400, so
  // skipping it as an unchanged size would leave the count at 0.
  EXPECT_EQ(view.GetVisibleRowCount(), 0);
  view.SetZoneSize(800, 400);
  EXPECT_GT(view.GetVisibleRowCount(), 10);
}

TEST_F(OrderListTest, FiltersGoOutWholeInHundredCharacterRecords) {
  Start();
  for (int i = 0; i < 30; ++i) link_.SetUser("ACCOUNT" + std::to_string(1000 + i), "S", true);
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  std::string key = "^";
  for (auto& row : view.UserRows()) {
    row.checked = 1;
    // The value may fill its field with no zero at the end, so the length is bounded by the field.
    key += std::string(row.value, strnlen(row.value, sizeof row.value)) + "^";
  }
  // Over 300 characters means at least four records; a short key would fit in one and prove
  // nothing about cutting.
  ASSERT_GT(key.size(), 300u);
  std::wcscpy(view.SearchText(), L"cu23");
  tradeviews::TFilterList::SetChecked(view.StateRows(), "^4^9^");
  link_.ClearTableCalls();
  view.ApplyFilter();
  const auto filters = SentFilters();
  std::string users;
  std::vector<std::uint32_t> kinds;
  for (const auto& [kind, value] : filters) {
    kinds.push_back(kind);
    // The pieces are joined with nothing between them, as the key is cut at 100 characters even in
    // the middle of an account name.
    if (kind == 2) users += value.substr(0, strnlen(value.data(), 101));
  }
  EXPECT_EQ(users, key) << "every checked account arrives, none cut";
  // Rounds up: a key of 361 characters takes (361 + 99) / 100 = 4 records.
  const std::size_t userRecords = (key.size() + 99) / 100;
  // After the account records come four more in fixed order: the search text (0), the states (13),
  // then types 3 and 4. The search text goes out in capitals, so "cu23" arrives as "CU23".
  ASSERT_EQ(filters.size(), userRecords + 4);
  EXPECT_EQ(filters[userRecords].first, 0u);
  EXPECT_EQ(filters[userRecords].second.substr(0, 5), std::string("CU23\0", 5));
  EXPECT_EQ(filters[userRecords + 1].first, 13u);
  EXPECT_EQ(filters[userRecords + 1].second.substr(0, 6), std::string("^4^9^\0", 6));
  EXPECT_EQ(filters[userRecords + 2].first, 3u);
  EXPECT_EQ(filters[userRecords + 3].first, 4u);

  // A condition list starts with the states '2' and 'D'.
  TOrderInfo condition(14, 0, false);
  GetDataView().AddView(&condition);
  link_.ClearTableCalls();
  condition.ApplyFilter();
  bool found = false;
  for (const auto& [kind, value] : SentFilters())
    if (kind == 13) found = value.substr(0, 6) == std::string("^2^D^\0", 6);
  EXPECT_TRUE(found);
}

TEST_F(OrderListTest, SubOrderListsSendTheirParentOnlyWhenOneIsShown) {
  Start();
  tradeviews::TSubOrderInfo<korvane::TExt1Data> list;
  GetDataView().AddView(&list);
  EXPECT_EQ(list.ViewType(), 30);
  EXPECT_TRUE(list.StandAlone());
  const int user = list.ColumnPosition(34);
  ASSERT_GE(user, 0);
  EXPECT_EQ(list.Columns()[std::size_t(user)].keepOut, 0) << "the column dialog always lists the user column";
  EXPECT_EQ(list.Menu()->GetMenuInd(6u), -1) << "no export item";
  link_.ClearTableCalls();
  list.ApplyFilter();
  // With no parent set the entry is left out, not sent with an id of 0.
  for (const auto& [kind, value] : SentFilters()) EXPECT_NE(kind, 14u);

  korvane::TExt1Data parent{};
  parent.RecordId = 77;
  list.SetParent(&parent, 77);
  link_.ClearTableCalls();
  list.ApplyFilter();
  const auto filters = SentFilters();
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.back().first, 14u);
  double id = 0;
  // The parent id travels as the eight raw bytes of a double, not as text, and its entry comes
  // last.
  std::memcpy(&id, filters.back().second.data(), 8);
  EXPECT_EQ(id, 77.0);
}

TEST_F(OrderListTest, TheAccountFilterIsCopiedFromTheBoard) {
  Start();
  link_.SetUser("10001", "S", true);
  link_.SetUser("10002", "S", true);
  TOrderInfo view(9, 0, false);
  view.SetStandAlone(true);
  GetDataView().AddView(&view);
  korvane::TAccountFilterRecord record{};
  record.Kind = 0;
  std::strcpy(record.User, "10002");
  std::strcpy(record.Sign, "S");
  // The view gets just the id, as text, and fetches the record from the board itself. The record
  // must still be there after the call, as other receivers may read it.
  const std::int64_t id = shell_.PutBoardRecord(&record, sizeof record);
  link_.ClearTableCalls();
  // Setting the filter sends it at once; no ApplyFilter call is needed.
  view.SetUserFilter(std::to_string(id).c_str());
  std::string users;
  for (const auto& [kind, value] : SentFilters())
    if (kind == 2) users += value.substr(0, strnlen(value.data(), 101));
  EXPECT_EQ(users, "^10002^");
  EXPECT_GE(shell_.board.Get(id, nullptr, 0), 0) << "the sender drops it, not each receiver";

  // An id that is not on the board changes nothing; "0" clears the filter.
  link_.ClearTableCalls();
  // Nothing at all is sent for an unknown id, so the account chosen before stays in force on the
  // server.
  view.SetUserFilter("987654");
  EXPECT_TRUE(SentFilters().empty());
  view.SetUserFilter("0");
  for (const auto& [kind, value] : SentFilters()) EXPECT_NE(kind, 2u);
}

// Another plug-in's order view filtered by message 1525, its record in
// the message's data (the object stays 0): the account and the contract
// reach the server's filter; a message without a record changes nothing.
TEST_F(OrderListTest, AFilterMessageSendsTheAccountAndTheContract) {
  Start();
  link_.SetUser("10001", "S", true);
  link_.SetUser("10002", "S", true);
  TOrderInfo view(1, 0, false);
  view.SetStandAlone(true);
  GetDataView().AddView(&view);
  // The account starts at 0 and the contract at 21; the zeros around them end both texts.
  char record[122] = {};
  std::strcpy(record, "10002");
  std::strcpy(record + 21, "cu2309");
  link_.ClearTableCalls();
  view.OnMessage(1525, reinterpret_cast<std::int64_t>(record), 0);
  std::string users, contract;
  for (const auto& [kind, value] : SentFilters()) {
    if (kind == 2) users += value.substr(0, strnlen(value.data(), 101));
    if (kind == 0) contract = value.substr(0, strnlen(value.data(), 101));
  }
  EXPECT_EQ(users, "^10002^");
  EXPECT_EQ(contract, "CU2309");
  // The search box keeps the text as it came, while the server got it in capitals.
  EXPECT_EQ(std::wstring(view.SearchText()), L"cu2309");
  link_.ClearTableCalls();
  // A message with no record must not read as an empty filter, which would wipe the search text.
  view.OnMessage(1525, 0, 0);
  EXPECT_TRUE(SentFilters().empty());
  EXPECT_EQ(std::wstring(view.SearchText()), L"cu2309");
}

TEST_F(OrderListTest, ARowShowsTheOrderAndAClickNamesItToTheOtherPlugIns) {
  Start();
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "cu2309");
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  // The address of g_heard serves as the receiver's key, and the same address takes it off at the
  // end.
  shell_.bus.SetReceiver(&g_heard, 0, &HearCommand);
  g_heard.clear();
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  OrderSpec buy;
  OrderSpec close;
  close.direct = 'S';
  close.offset = 'C';
  close.id = 502;
  close.contract = "DCE|F|M|2309";
  LoadOrderPage(view, {OrderRecord(buy), OrderRecord(close)});
  EXPECT_EQ(OrderCell(view, 1, 0), L"501");
  EXPECT_EQ(OrderCell(view, 1, 1), L"09:31:05");
  EXPECT_EQ(OrderCell(view, 1, 2), L"cu2309");
  EXPECT_EQ(OrderCell(view, 1, 3), L"#568") << "the text of state '4'";
  EXPECT_EQ(OrderCell(view, 1, 4), L"#506");
  EXPECT_EQ(OrderCell(view, 1, 6), L"60000");
  EXPECT_EQ(OrderCell(view, 1, 7), L"1");
  const auto* side = view.Grid()->FindCell({1, view.ColumnPosition(4)});
  ASSERT_NE(side, nullptr);
  // The side cell is compared with the theme's colour instead of fixed numbers, so the check holds
  // if the theme changes.
  const D3DCOLORVALUE buyColour = tradeviews::ThemeColour(4, false);
  EXPECT_EQ(side->textColour.r, buyColour.r);
  EXPECT_EQ(side->textColour.g, buyColour.g);

  Click(view, 2, 2);
  // Two messages in this order: the order id first, then the order's terms. The clicked row is a
  // closing sell, and the terms name it as direct=B with offset=C, the opposite of the order's own
  // side.
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0], "ErrorText|orderid=502;");
  EXPECT_EQ(g_heard[1],
            "SynOrder|contractid=DCE|F|M|2309;hedge=T;qty=1;direct=B;posno=;posqyt=;userno=10001;sign=SIM;offset=C;");
  shell_.bus.RemoveReceiver(&g_heard);
}

// Two kinds of refusal differ here: state '1' does nothing without a word, while a locked row in a
// cancellable state shows a notice. With byte 82 set the question comes before the cancel, and
// answer 4 declines it.
TEST_F(OrderListTest, DoubleClicksCancelOnlyCancellableRows) {
  Start();
  TOrderInfo view(10, 0, false);
  GetDataView().AddView(&view);
  struct Case {
    const char* what;
    char state;
    char locked;
    std::uint8_t byte82;
    int answer;
    bool sent;
    int boxes;
  };
  const Case cases[] = {
      {"state 1 is not cancellable", '1', 0, 0, 0, false, 0},
      {"state 2 refusing cancels shows the box", '2', 'Y', 0, 0, false, 1},
      {"state 4 is cancelled", '4', 0, 0, 0, true, 0},
      {"asked and declined", '4', 0, 1, 4, false, 1},
      {"asked and confirmed", '5', 0, 1, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetConfig(82, c.byte82);
    OrderSpec spec;
    spec.state = c.state;
    std::string row = OrderRecord(spec);
    // Written into the raw bytes after the record is made, since OrderSpec has no field for the
    // lock.
    row[tradeviews::kOrderRowLocked] = c.locked;
    LoadOrderPage(view, {row});
    // Box texts add up over the cases, so each case looks at the difference from here.
    const std::size_t boxes = panels_.BoxTexts().size();
    if (c.boxes > 0) panels_.ScriptBoxAnswer(c.answer);
    link_.ClearTableCalls();
    view.OnNotify(tradeviews::kGridDoubleClick, tradeviews::TCellKey{1, 0}.Value(), 0, 0);
    const auto sent = Calls("DeleteConditionOrders");
    EXPECT_EQ(panels_.BoxTexts().size() - boxes, std::size_t(c.boxes));
    if (c.locked == 'Y') EXPECT_EQ(panels_.BoxTexts().back(), L"#612");
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    // Six characters, so the zero that ends the account is checked as well.
    EXPECT_EQ(sent[0].substr(0, 6), std::string("10001\0", 6));
    std::int32_t count = 0, id = 0;
    std::memcpy(&count, sent[0].data() + 21, 4);
    std::memcpy(&id, sent[0].data() + 25, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(id, 501);
  }
}

TEST_F(OrderListTest, MenuItemsOfOtherPlugInsFollowTheRightsOfTheFilteredLogin) {
  Start();
  korvane::TLoginInfo login{};
  login.IsReady = 1;
  // The login holds rights 7 and 1235. The "Follow" item asks for 1235 and the "Report" item for
  // 99, so just the first may be enabled.
  const std::uint32_t rights[2] = {7, 1235};
  std::memcpy(login.Rights, rights, sizeof rights);
  link_.SetUserLogin("10001", "S", login);
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  LoadOrderPage(view, {OrderRecord(OrderSpec{})});
  const korvane::TViewMenuItem allowed{9, L"Follow", &MenuItemRun, 1235};
  const korvane::TViewMenuItem refused{9, L"Report", &MenuItemRun, 99};
  const korvane::TViewMenuItem separator{9, L"-", nullptr, 0};
  // Added in this order, the items get the ids 48, 49 and 50. Each goes in at position 4, so the
  // first is pushed to 5 by the separator and to 6 by the last.
  for (const auto* item : {&allowed, &separator, &refused})
    view.OnMessage(korvane::kViewMsgAddMenuItem, 0, reinterpret_cast<std::int64_t>(item));
  VCMenu* menu = view.Menu();
  EXPECT_EQ(menu->GetMenuInd(48u), 6) << "the last added sits at position 4, pushing the first down";
  EXPECT_EQ(menu->GetMenuInd(50u), 4);
  EXPECT_GE(menu->GetMenuInd(38u), 0);

  korvane::TAccountFilterRecord record{};
  std::strcpy(record.User, "10001");
  std::strcpy(record.Sign, "S");
  // The rights looked at are those of the account the list is filtered to, so the filter must be
  // set before EnableMenuItems runs. The current row is set first as well, because the callback is
  // handed that row.
  view.SetFilter(&record);
  view.Grid()->CurrentRow = 1;
  view.EnableMenuItems();
  EXPECT_TRUE(menu->GetEnabled(menu->GetMenuInd(48u)));
  EXPECT_FALSE(menu->GetEnabled(menu->GetMenuInd(50u)));
  g_menuRuns.clear();
  view.RunCommand(48);
  ASSERT_EQ(g_menuRuns.size(), 1u);
  EXPECT_EQ(g_menuRuns[0], "48 row");

  // The item is found by the same record it was added with. Its id then belongs to nothing, and
  // running it calls no callback.
  view.OnMessage(korvane::kViewMsgRemoveMenuItem, 0, reinterpret_cast<std::int64_t>(&allowed));
  EXPECT_EQ(menu->GetMenuInd(48u), -1);
  g_menuRuns.clear();
  view.RunCommand(48);
  EXPECT_TRUE(g_menuRuns.empty());
}

TEST_F(OrderListTest, CancelAllAsksWhenSetAndExportNamesTheTable) {
  Start();
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  LoadOrderPage(view, {OrderRecord(OrderSpec{})});
  SetConfig(82, 1);
  // The first question is declined and must send nothing; the second is accepted and must send
  // once. The message used the second time runs the same cancel-all as menu command 1.
  panels_.ScriptBoxAnswer(4);
  link_.ClearTableCalls();
  view.RunCommand(1);
  EXPECT_TRUE(Calls("SendTable4200").empty());
  panels_.ScriptBoxAnswer(0);
  view.OnMessage(korvane::kViewMsgRunRowCommand, 0, 0);
  auto sent = Calls("SendTable4200");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, strnlen(sent[0].data(), 21)), view.TableName());
  // The table name takes the first 21 bytes and the byte after it is 0.
  EXPECT_EQ(sent[0][21], 0);

  // One path is scripted for one export. The second export below finds none, which stands for a
  // cancelled chooser.
  panels_.ScriptPath(L"/tmp/orders.csv");
  link_.ClearTableCalls();
  view.RunCommand(6);
  sent = Calls("ExportTable");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(21, 16), std::string("/tmp/orders.csv\0", 16));
  // A cancelled chooser exports nothing.
  link_.ClearTableCalls();
  view.RunCommand(6);
  EXPECT_TRUE(Calls("ExportTable").empty());
}

// ---- Quick price change ---------------------------------------------------------------

// Clicks the fast-modify popup's box and a button while its modal show runs.
class FastModifyDriver final : public VLForm {
 public:
  FastModifyDriver() : VLForm(nullptr) {}
  bool tick = false;
  bool confirm = false;
  // Counts the popups met, so a test can tell a popup that never opened from one that was
  // cancelled.
  int seen = 0;
  std::wstring first, second;
  // The test posts the message before the price is committed; it is handled once the popup's own
  // modal loop runs, and Shown then finds the popup. With none on screen it does nothing and seen
  // stays as it was.
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {
    tradeviews::TFastModifyOrder* popup = tradeviews::TFastModifyOrder::Shown();
    if (popup == nullptr) return;
    ++seen;
    // Both lines are copied before a button is pressed, as pressing one ends the popup.
    first = popup->FirstLine();
    second = popup->SecondLine();
    if (tick) {
      // Setting the box from code is followed by the message a click would bring, so that the
      // popup reacts to the tick.
      popup->Check()->SetChecked(1);
      popup->OnMessage(1329, 0, 0);
    }
    popup->OnFastModifyButton(confirm ? popup->ConfirmButton() : popup->CancelButton());
  }
};

// The cancel-all button's text reads against its background in every skin,
// from the list's making on (before any skin change reached it): dark text
// on the light status bar, light text on the dark one.
TEST_F(OrderListTest, TheCancelAllButtonsTextReadsAgainstItsBackgroundInEverySkin) {
  Start();
  // Weighs the channels by how bright they look, green most. White gives 1 and black 0, which
  // makes 0.5 the line between a light and a dark bar.
  auto luminance = [](const D3DCOLORVALUE& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  struct Case {
    int skin;
    std::uint8_t keepLight;
    bool lightBar;
  } cases[] = {{0, 0, true}, {0, 1, true}, {1, 0, false}, {1, 1, true}, {2, 0, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("skin " + std::to_string(c.skin) + " keep light " + std::to_string(c.keepLight));
    // Set before the view is made, because the colours must be right from the constructor on.
    shell_.skinId = c.skin;
    TOrderInfo view(9, c.keepLight, false);
    // Checked once as made and once after a sizing, so a layout pass that resets the colours would
    // show.
    for (bool sized : {false, true}) {
      if (sized) view.SetSize(600, 200);
      D3DCOLORVALUE back{}, text{};
      view.CancelAllButton()->GetBackColor(back, VC_STATUS_NORMAL);
      view.CancelAllButton()->GetTextColor(text, VC_STATUS_NORMAL);
      EXPECT_EQ(luminance(back) > 0.5f, c.lightBar) << "sized " << sized;
      // The text must differ from the bar by more than half the brightness range, whichever of the
      // two is the lighter.
      EXPECT_GT(std::abs(luminance(back) - luminance(text)), 0.5f) << "sized " << sized;
    }
  }
  shell_.skinId = 0;
}

TEST_F(OrderListTest, AQuickPriceChangeSendsTheNewPriceOnceAndAsksWhenSet) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  TOrderInfo view(9, 0, false);
  GetDataView().AddView(&view);
  OrderSpec spec;
  OrderSpec quickLocked;
  quickLocked.id = 777;
  std::string locked = OrderRecord(quickLocked);
  // The last byte of the 959-byte row forbids price changes, apart from the lock that refuses
  // cancels.
  locked[958] = 'Y';
  OrderSpec filled;
  filled.state = '6';
  LoadOrderPage(view, {OrderRecord(spec), locked, OrderRecord(filled)});
  EXPECT_FALSE(view.BeginPriceEdit(2)) << "byte 958 forbids it";
  EXPECT_FALSE(view.BeginPriceEdit(3)) << "a filled order is not re-priced";
  ASSERT_TRUE(view.BeginPriceEdit(1));
  EXPECT_EQ(view.PriceEditText(), L"60000");
  // One step is 10 under the terms set above, so 60000 becomes 60010.
  view.StepPriceEdit(1);
  EXPECT_EQ(view.PriceEditText(), L"60010");
  link_.ClearTableCalls();
  view.CommitPriceEdit();
  auto sent = Calls("ModifyConditionOrder");
  ASSERT_EQ(sent.size(), 1u);
  // A request of 362 bytes: the new price as a double at 170, the order id at 357 and a last byte
  // of 0 at 361.
  ASSERT_EQ(sent[0].size(), 362u);
  double price = 0;
  std::uint32_t id = 0;
  std::memcpy(&price, sent[0].data() + 170, 8);
  std::memcpy(&id, sent[0].data() + 357, 4);
  EXPECT_EQ(price, 60010);
  EXPECT_EQ(id, 501u);
  EXPECT_EQ(sent[0][361], 0);
  EXPECT_FALSE(view.PriceEditShown());

  // The same price again sends nothing.
  ASSERT_TRUE(view.BeginPriceEdit(1));
  link_.ClearTableCalls();
  view.CommitPriceEdit();
  EXPECT_TRUE(Calls("ModifyConditionOrder").empty());

  // With byte 81 set the popup asks; cancelled, nothing goes, but ticking
  // its box has switched the question off at once.
  SetConfig(81, 1);
  auto* driver = new FastModifyDriver();
  driver->tick = true;
  ASSERT_TRUE(view.BeginPriceEdit(1));
  view.SetPriceEditText(L"60020");
  link_.ClearTableCalls();
  link_.ClearConfigCalls();
  // Posted before the commit, because CommitPriceEdit does not return while the popup is open.
  // Sent later, the message would find no popup to close.
  driver->PostUserMsg(1500, 0, 0);
  view.CommitPriceEdit();
  EXPECT_EQ(driver->seen, 1);
  EXPECT_TRUE(Calls("ModifyConditionOrder").empty());
  const auto written = link_.ConfigCalls();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].op, "block");
  EXPECT_EQ(written[0].type, 0);
  // The tick writes the whole config block back with byte 81 at 0, even though the price change
  // itself is cancelled.
  EXPECT_EQ(written[0].bytes[81], 0);
  EXPECT_NE(driver->first.find(L"60000"), std::wstring::npos);
  EXPECT_NE(driver->second.find(L"60020"), std::wstring::npos);
  // Confirmed: sent.
  driver->tick = false;
  driver->confirm = true;
  ASSERT_TRUE(view.BeginPriceEdit(1));
  view.SetPriceEditText(L"60020");
  driver->PostUserMsg(1500, 0, 0);
  view.CommitPriceEdit();
  EXPECT_EQ(driver->seen, 2);
  // The calls were not cleared after the cancelled round, so a count of 1 also shows that round
  // sent nothing.
  EXPECT_EQ(Calls("ModifyConditionOrder").size(), 1u);
  driver->Close();
  Pump();
}

// With a step of 10 and a price of 5, one step down would give -5, so the editor stops at 0. A
// second step down stays there.
TEST_F(OrderListTest, ThePriceSpinnerNeverGoesBelowZeroForUnsignedPrices) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  TOrderInfo view(10, 0, false);
  GetDataView().AddView(&view);
  OrderSpec spec;
  spec.price = 5;
  LoadOrderPage(view, {OrderRecord(spec)});
  ASSERT_TRUE(view.BeginPriceEdit(1));
  view.StepPriceEdit(-1);
  EXPECT_EQ(view.PriceEditText(), L"0");
  view.StepPriceEdit(-1);
  EXPECT_EQ(view.PriceEditText(), L"0");
}

}  // namespace
}  // namespace tvtest
