// The position lists (the selection sent to the other plug-ins, closing,
// the menu's rules, the summary in the status line), the fills tab (its
// strip, the messages it passes on, the account filter by board id), the
// combined positions (sorting, filters, legs, the row handed over by board
// id) and the option tab (its pages, the combination button).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "FakeClickTrader.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "GridTypes.h"
#include "HoldInfo.h"
#include "HoldTab.h"
#include "LocalHoldCmb.h"
#include "MatchInfo.h"
#include "MatchTab.h"
#include "OptionTab.h"
#include "TabButton.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCMenu.h"
#include "KitBuild.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::THoldInfo;
using tradeviews::TLocalHoldCmb;
using tradeviews::TMatchTab;
using tradeviews::TOptionTabView;

// The commands the views send on the bus, as "<sender> <command> <text>".
std::vector<std::string> g_posHeard;
void PosHear(void*, void*, const char* from, const char* command, const char* text) {
  g_posHeard.push_back(std::string(from) + " " + command + " " + (text != nullptr ? text : ""));
}

class PositionViewsTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    g_posHeard.clear();
  }
  void Listen() { shell_.bus.SetReceiver(&listener_, 0, &PosHear); }
  void SetTradeConfig(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    std::uint8_t block[92] = {};
    for (const auto& [at, value] : bytes) block[at] = value;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  std::vector<korvane::TTableOpenReq> SentKeys() const {
    std::vector<korvane::TTableOpenReq> keys;
    for (const auto& call : link_.TableCalls()) {
      if (call.op != "ModifyTable") continue;
      korvane::TTableOpenReq key;
      std::memcpy(&key, call.bytes.data(), sizeof key);
      keys.push_back(key);
    }
    return keys;
  }
  int listener_ = 0;
};

// `earlier`: the lots from earlier days (the rest were opened today).
std::string PositionRow(const char* contract, char direct, std::int32_t qty, std::int32_t qty340,
                        const char* user = "10001", std::int32_t earlier = 0) {
  korvane::TPositionData p{};
  std::strcpy(p.PositionNo, "P1");
  std::strcpy(p.UserNo, user);
  std::strcpy(p.Sign, "S1");
  std::strcpy(p.ContractNo, contract);
  p.Direct = direct;
  p.Hedge = 'T';
  p.PositionQty = qty;
  p.PositionNumber2 = qty340;
  p.PrePositionQty = earlier;
  p.OpenPrice = 67500;
  p.ProfitCalcPrice = 67600;
  return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

template <class View>
void LoadPosRows(View& view, const std::vector<std::string>& rows, std::int32_t total) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = total;
  page.rowSize = rows.empty() ? 0 : std::uint32_t(rows[0].size());
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.FillRows(0);
}

std::int64_t PosCell(int row, int column) { return tradeviews::TCellKey{row, column}.Value(); }

// ---- Positions -------------------------------------------------------------------------

// A click on a position tells the other plug-ins: the quantity is the
// position's for a spread commodity and the row's one at 340 otherwise;
// the total row and an unknown contract send nothing.
TEST_F(PositionViewsTest, AClickSendsTheSelectionExceptOnTheTotalRow) {
  Start();
  Listen();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.AddContract("SHFE|S|CU|2309", 'S');
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  LoadPosRows(view,
           {PositionRow("SHFE|F|CU|2309", 'B', 5, 3), PositionRow("SHFE|S|CU|2309", 'S', 4, 1),
            PositionRow("DCE|F|X|2309", 'B', 1, 1), PositionRow("", 'B', 10, 10)},
           4);
  struct Case {
    int row;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {1,
       {"TradeViews SynPos contractid=SHFE|F|CU|2309;hedge=T;qty=3;direct=B;posno=P1;posqyt=5;userno=10001;sign=S1;",
        "TradeViews PosContract contractid=SHFE|F|CU|2309;"}},
      {2,
       {"TradeViews SynPos contractid=SHFE|S|CU|2309;hedge=T;qty=4;direct=S;posno=P1;posqyt=4;userno=10001;sign=S1;",
        "TradeViews PosContract contractid=SHFE|S|CU|2309;"}},
      {3, {}},  // ClientLink does not know the contract
      {4, {}},  // the total row
  };
  for (const Case& c : cases) {
    g_posHeard.clear();
    view.OnNotify(tradeviews::kGridClick, PosCell(c.row, 3), 0, 0);
    EXPECT_EQ(g_posHeard, c.heard) << c.row;
  }
  GetDataView().RemoveView(&view);
}

// Closing divides the quantity (5 lots by 2 close 2), reverses the
// direction and sends offset 'C' checked with word 8 at the price rule's
// default; a quantity of 0 is refused with the box and sends nothing.
TEST_F(PositionViewsTest, ClosingDividesTheQuantityAndRefusesNothingToClose) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  const std::string five = PositionRow("SHFE|F|CU|2309", 'B', 5, 5, "10001", 5);
  const std::string one = PositionRow("DCE|F|M|2309", 'S', 1, 1);
  struct Case {
    const std::string* row;
    int divisor, rule;
    bool sent;
    char direct, type;
    std::int32_t qty;
    std::uint32_t value429;
  };
  const Case cases[] = {
      {&five, 2, 1, true, 'S', '2', 2, 1},
      {&five, 1, 3, true, 'S', '1', 5, 3},
      {&one, 1, 2, true, 'B', '2', 1, 0},  // rule 2: the configured default (none set: 0)
      {&one, 2, 1, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::size_t before = link_.SentOrders().size(), boxes = panels_.BoxTexts().size();
    EXPECT_EQ(view.ClosePosition(reinterpret_cast<const std::uint8_t*>(c.row->data()), c.divisor, c.rule), c.sent);
    const auto sent = link_.SentOrders();
    if (!c.sent) {
      EXPECT_EQ(sent.size(), before);
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
      EXPECT_EQ(panels_.BoxTexts().back(), L"#622");  // SelfDefine 121
      continue;
    }
    ASSERT_EQ(sent.size(), before + 1);
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, sent.back().bytes.data(), sizeof r);
    EXPECT_EQ(r.Insert.Direct, c.direct);
    EXPECT_EQ(r.Insert.Offset, 'C');
    EXPECT_EQ(r.Insert.OrderType, c.type);
    EXPECT_EQ(r.Insert.OrderQty, c.qty);
    EXPECT_EQ(r.Insert.OrderPrice, 0.0);
    EXPECT_EQ(r.SendFlags, 8u | korvane::kSendFlagCheck);
    EXPECT_EQ(r.Value429, c.value429);
  }
  GetDataView().RemoveView(&view);
}

// On SHFE and INE a close of today's lots must carry the close-today
// offset: the lots from earlier days close with 'C', today's with 'T', one
// order each, earlier lots first when only part of the position closes;
// other exchanges close everything with one 'C'.
TEST_F(PositionViewsTest, ClosingSplitsTodaysLotsOffWhereTheExchangeSeparatesThem) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  struct Case {
    const char* contract;
    std::int32_t qty, earlier;
    int divisor;
    std::vector<std::pair<char, std::int32_t>> orders;
  };
  const Case cases[] = {
      {"SHFE|F|CU|2309", 2, 0, 1, {{'T', 2}}},            // today's lots only
      {"SHFE|F|CU|2309", 2, 2, 1, {{'C', 2}}},            // earlier lots only
      {"SHFE|F|CU|2309", 2, 1, 1, {{'C', 1}, {'T', 1}}},  // both
      {"INE|F|SC|2309", 5, 2, 1, {{'C', 2}, {'T', 3}}},
      {"SHFE|F|CU|2309", 5, 2, 2, {{'C', 2}}},            // half: the earlier lots first
      {"SHFE|F|CU|2309", 6, 1, 2, {{'C', 1}, {'T', 2}}},
      {"DCE|F|M|2309", 2, 1, 1, {{'C', 2}}},              // one close where the exchange does not separate
  };
  for (const Case& c : cases) {
    const std::string row = PositionRow(c.contract, 'B', c.qty, c.qty, "10001", c.earlier);
    const std::size_t before = link_.SentOrders().size();
    EXPECT_TRUE(view.ClosePosition(reinterpret_cast<const std::uint8_t*>(row.data()), c.divisor, 1));
    const auto sent = link_.SentOrders();
    std::vector<std::pair<char, std::int32_t>> orders;
    for (std::size_t i = before; i < sent.size(); ++i) {
      korvane::TOrderInsertExReq r;
      std::memcpy(&r, sent[i].bytes.data(), sizeof r);
      EXPECT_EQ(r.Insert.Direct, 'S');
      EXPECT_EQ(r.SendFlags, 8u | korvane::kSendFlagCheck);
      orders.emplace_back(r.Insert.Offset, r.Insert.OrderQty);
    }
    EXPECT_EQ(orders, c.orders) << c.contract << " " << c.qty << " " << c.earlier << " /" << c.divisor;
  }
  GetDataView().RemoveView(&view);
}

// An account filter that names an account whose login is not ready yet
// (the click-order window sends its choice as soon as it has one) takes
// effect once the login is ready: the table reset that follows the login
// checks the account and sends its filter. A check the trader took off an
// account already listed stays off.
TEST_F(PositionViewsTest, AnAccountFilterTakesEffectOnceItsLoginIsReady) {
  Start();
  link_.SetUser("10001", "S1", false);
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  korvane::TAccountFilterRecord record{};
  record.Kind = 0;
  std::strcpy(record.User, "10001");
  std::strcpy(record.Sign, "S1");
  auto accountSent = [&] {
    std::string account;
    for (const auto& [type, value] : FilterEntriesSent(view.TableName()))
      if (type == 2) account += value;
    return account;
  };
  view.SetFilter(&record);
  EXPECT_EQ(accountSent(), "");  // nobody is ready: no account to check yet
  link_.SetUser("10001", "S1", true);
  view.Reload();  // the data view's table reset on the login's change
  EXPECT_EQ(accountSent(), "^10001^");
  EXPECT_EQ(tradeviews::TFilterList::GetChecked(view.UserRows()), "^10001^");
  // Taken off by the trader: a later reset keeps it off.
  view.UserRows()[0].checked = 0;
  view.OnFilterChanged();
  view.Reload();
  EXPECT_EQ(accountSent(), "");
  GetDataView().RemoveView(&view);
}

// A double click closes the whole position only with byte 63; byte 64
// asks first and a "no" keeps it; the total row never closes.
TEST_F(PositionViewsTest, ADoubleClickClosesOnlyWhenTheSettingSaysSo) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  LoadPosRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
  struct Case {
    std::uint8_t byte63, byte64;
    int answer;
    int row;
    bool sent;
  };
  const Case cases[] = {{0, 0, 0, 1, false}, {1, 0, 0, 1, true}, {1, 1, 1, 1, false},
                        {1, 1, 0, 1, true},  {1, 0, 0, 2, false}};
  for (const Case& c : cases) {
    SetTradeConfig({{63, c.byte63}, {64, c.byte64}});
    if (c.byte64 != 0) panels_.ScriptBoxAnswer(c.answer);
    const std::size_t before = link_.SentOrders().size();
    view.OnNotify(tradeviews::kGridDoubleClick, PosCell(c.row, 2), 0, 0);
    ASSERT_EQ(link_.SentOrders().size(), before + (c.sent ? 1 : 0)) << int(c.byte63) << int(c.byte64) << c.answer;
    if (!c.sent) continue;
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, link_.SentOrders().back().bytes.data(), sizeof r);
    EXPECT_EQ(r.Insert.OrderQty, 2);
    EXPECT_EQ(r.Insert.Direct, 'S');
  }
  GetDataView().RemoveView(&view);
}

// The group list never enables the close commands 8-24; the positions list
// enables them for a selected position (those that open a position dialog
// stay grey, and 11-14 need the trading right).
TEST_F(PositionViewsTest, TheGroupListNeverEnablesTheCloseCommands) {
  Start();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.SetFunctionRights(0x2);
  for (int type : {THoldInfo::kGroups, THoldInfo::kPositions}) {
    THoldInfo view(type, 0);
    LoadPosRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
    view.Grid()->CurrentRow = 1;
    view.UpdateMenuStates();
    for (int id = 8; id <= 24; ++id) {
      // 18 wants yesterday's lots, 21 a DCE, ZCE or GFEX future, 24 a covered hedge.
      const bool ruledOut = id == 18 || id == 21 || id == 24;
      EXPECT_EQ(view.CommandEnabled(id), type == THoldInfo::kPositions && !ruledOut) << type << " " << id;
    }
    EXPECT_TRUE(view.CommandEnabled(4));
    // Nothing selected, or the total row: no close.
    view.Grid()->CurrentRow = 2;
    view.UpdateMenuStates();
    EXPECT_FALSE(view.CommandEnabled(8)) << type;
    const std::size_t before = link_.SentOrders().size();
    view.RunCommand(8);
    EXPECT_EQ(link_.SentOrders().size(), before);
  }
}

// The 73-byte summary after a positions page fills the status line; the
// record ends where the delivery ends (nothing past it is read), and the
// other lists take none.
TEST_F(PositionViewsTest, TheSummaryFillsTheStatusLineOfThePositionsListOnly) {
  Start();
  THoldInfo positions(THoldInfo::kPositions, 0);
  THoldInfo details(THoldInfo::kDetails, 0);
  GetDataView().AddView(&positions);
  GetDataView().AddView(&details);
  auto deliver = [&](const THoldInfo& view) {
    std::unique_ptr<std::uint8_t[]> record(new std::uint8_t[73]());
    std::strncpy(reinterpret_cast<char*>(record.get()), view.TableName(), 20);
    korvane::TTablePositionSummary sums{};
    sums.TotalQty = 7;
    sums.FloatProfit = 1250.5;
    sums.DailyFloatProfit = -30;
    sums.Margin = 67500;
    sums.OptionMarketValue = 12.5;
    sums.LongQty = 2;
    sums.ShortQty = 5;
    std::memcpy(record.get() + 21, &sums, sizeof sums);
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableNtf4140(record.get()); });
  };
  deliver(positions);
  deliver(details);
  Pump();
  // SelfDefine n is "#(501 + n)"; column 7's title is the section's text.
  // The amounts grouped by thousands, as the list's own columns show them.
  EXPECT_EQ(positions.Notice(), L"#699:7 #880:2 #881:5 #878:1,250.50 #879:-30.00 " +
                                    std::wstring(positions.Columns()[std::size_t(positions.ColumnPosition(7))].title) +
                                    L":67,500.00 #817:12.50");
  EXPECT_EQ(details.Notice(), L"");
  GetDataView().RemoveView(&positions);
  GetDataView().RemoveView(&details);
}

// Which columns each list shows: 11 never, 4 and 32 only in the positions
// list, 20 and 21 not in the details, the group list only its eleven, the
// user column with the stand-alone flag, a list of accounts or byte 74.
TEST_F(PositionViewsTest, EachListShowsItsOwnColumns) {
  Start();
  struct Case {
    int type;
    bool standAlone;
    std::uint8_t byte74;
    std::vector<int> shown, hidden;
  };
  const Case cases[] = {
      {THoldInfo::kPositions, false, 0, {0, 1, 4, 20, 21, 32}, {11, 17}},
      {THoldInfo::kDetails, false, 0, {0, 1, 33}, {4, 11, 17, 20, 21, 32}},
      {THoldInfo::kGroups, false, 0, {1, 2, 3, 7, 8, 12, 16, 18, 31, 33}, {0, 4, 5, 11, 17, 20, 32}},
      {THoldInfo::kPositions, true, 0, {17}, {11}},
      {THoldInfo::kDetails, false, 1, {17}, {4}},
  };
  for (const Case& c : cases) {
    SetTradeConfig({{74, c.byte74}});
    THoldInfo view(c.type, 0, c.standAlone);
    for (int id : c.shown) EXPECT_TRUE(view.ColumnAvailable(id)) << c.type << " " << id;
    for (int id : c.hidden) EXPECT_FALSE(view.ColumnAvailable(id)) << c.type << " " << id;
    for (int id : c.hidden)
      EXPECT_EQ(view.Grid()->GetColumnWidth(view.ColumnPosition(id)), 0) << c.type << " " << id;
  }
  // A list of accounts as the filter shows the user column too.
  SetTradeConfig({});
  THoldInfo view(THoldInfo::kPositions, 0);
  EXPECT_FALSE(view.ColumnAvailable(17));
  korvane::TAccountFilterRecord list{};
  list.Kind = 2;
  list.Count = 1;
  std::strcpy(list.Entries[0].User, "10001");
  view.SetFilter(&list);
  EXPECT_TRUE(view.ColumnAvailable(17));
  EXPECT_GT(view.Grid()->GetColumnWidth(view.ColumnPosition(17)), 0);
}

// The total row fills only its columns, column 1 with the total text, and
// a click or double click on it does nothing.
TEST_F(PositionViewsTest, TheTotalRowFillsOnlyItsColumns) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  LoadPosRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
  auto text = [&](int id) {
    const tradeviews::TGridCellData* cell = view.Grid()->FindCell({2, view.ColumnPosition(id)});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  };
  EXPECT_EQ(text(1), L"#804");  // SelfDefine 303
  EXPECT_EQ(text(3), L"2");
  for (int id : {0, 2, 4, 8, 13, 16, 17}) EXPECT_EQ(text(id), L"") << id;
  // The first row is a position: its side is there.
  const tradeviews::TGridCellData* side = view.Grid()->FindCell({1, view.ColumnPosition(2)});
  ASSERT_NE(side, nullptr);
  EXPECT_NE(std::wstring(side->text), L"");
}

// Column 10 is the position less today's lots: the row's lots from earlier
// days (a row of 5 with 3 from earlier days shows 3, not the 2 of today).
TEST_F(PositionViewsTest, TheEarlierLotsColumnShowsTheLotsHeldFromEarlierDays) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0);
  LoadPosRows(view,
              {PositionRow("SHFE|F|CU|2309", 'B', 5, 5, "10001", 3), PositionRow("SHFE|F|CU|2309", 'S', 4, 4, "10001", 0),
               PositionRow("SHFE|F|CU|2309", 'B', 2, 2, "10001", 2), PositionRow("", 'B', 11, 11)},
              4);
  const std::wstring expected[] = {L"3", L"0", L"2"};
  for (int row = 1; row <= 3; ++row) {
    const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, view.ColumnPosition(10)});
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_EQ(std::wstring(cell->text), expected[row - 1]) << row;
  }
}

// Drawn on a form: the status line under the grid is empty until a summary
// comes, then carries its text.
TEST_F(PositionViewsTest, TheStatusLineIsDrawnUnderTheGrid) {
  Start();
  auto* form = new VLForm(nullptr);
  form->SetPos(40, 40);
  form->SetSize(800, 240);
  THoldInfo view(THoldInfo::kPositions, 0);
  GetDataView().AddView(&view);
  form->AddInline(&view);
  view.SetPos(0, 0);
  form->Show();
  view.SetSize(800, 240);
  view.Show();
  LoadPosRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
  auto inked = [&] {
    Pump();
    form->Redraw();
    const D3DCOLORVALUE back = tradeviews::ThemeColour(0, false);
    int n = 0;
    for (int y = 240 - 20; y < 240 - 3; ++y)
      for (int x = 5; x < 400; ++x) n += vorntest::ColorNear(vorntest::Pixel(form, x, y), back, 12) ? 0 : 1;
    return n;
  };
  EXPECT_EQ(inked(), 0);
  std::vector<std::uint8_t> record(73, 0);
  std::strncpy(reinterpret_cast<char*>(record.data()), view.TableName(), 20);
  const std::int32_t count = 7;
  std::memcpy(record.data() + 21, &count, 4);
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableNtf4140(record.data()); });
  EXPECT_GT(inked(), 30);
  GetDataView().RemoveView(&view);
  form->DelInline(&view);
  form->Close();
}

// The filters: contracts (kind 0) and users (kind 2) as whole "^" texts in
// 100-character records, the ticked commodity types as one kind-1 record.
TEST_F(PositionViewsTest, FiltersGoOutAsWholeCaretTextsInHundredCharacterRecords) {
  Start();
  THoldInfo view(THoldInfo::kPositions, 0, true);
  std::string key = "^";
  for (int i = 0; i < 30; ++i) {
    tradeviews::TFilterRow row{};
    const std::string user = "U" + std::to_string(100000 + i);
    std::strcpy(row.name, user.c_str());
    std::strcpy(row.value, user.c_str());
    row.checked = 1;
    view.UserRows().push_back(row);
    key += user + "^";
  }
  view.TypeRows()[0].checked = 1;
  view.TypeRows()[2].checked = 1;
  const auto entries = view.FilterEntries();
  std::string users;
  std::string types;
  for (const auto& e : entries) {
    const std::string value(e.Value, strnlen(e.Value, 101));
    EXPECT_LE(value.size(), 100u);
    if (e.ItemType == 2) users += value;
    if (e.ItemType == 1) types = value;
  }
  EXPECT_EQ(users, key);
  const std::string first = std::string(1, view.TypeRows()[0].value[0]);
  const std::string third = std::string(1, view.TypeRows()[2].value[0]);
  EXPECT_EQ(types, "^" + first + "^" + third + "^");
}

// Decimals come from the server's commodity record: a price shows with at
// most 10 however many it names (99 here, and 2 more for the average).
TEST_F(PositionViewsTest, PriceDecimalsFromTheCommodityAreClampedToTen) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 99, 10, 1, 5);
  link_.AddContract("SHFE|F|CU|2309", 'F');
  THoldInfo view(THoldInfo::kPositions, 0);
  LoadPosRows(view, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
  for (int id : {8, 13}) {
    const tradeviews::TGridCellData* cell = view.Grid()->FindCell({1, view.ColumnPosition(id)});
    ASSERT_NE(cell, nullptr) << id;
    const std::wstring text = cell->text;
    const std::size_t dot = text.find(L'.');
    ASSERT_NE(dot, std::wstring::npos) << id << " [" << std::string(text.begin(), text.end()) << "]";
    EXPECT_EQ(text.size() - dot - 1, 10u) << id << " " << std::string(text.begin(), text.end());
  }
}

// A stand-alone list takes "FilterUser"'s account by board id and sends it;
// "0" clears the choice.
TEST_F(PositionViewsTest, AStandAloneListTakesTheAccountFilterByBoardId) {
  Start();
  link_.SetUser("10001", "S1", true);
  link_.SetUser("10002", "S2", true);
  THoldInfo view(THoldInfo::kPositions, 0, true);
  GetDataView().AddView(&view);
  korvane::TAccountFilterRecord record{};
  std::strcpy(record.User, "10002");
  std::strcpy(record.Sign, "S2");
  const std::int64_t id = shell_.board.Put(&record, int(sizeof record));
  for (const auto& [text, account] : std::vector<std::pair<std::string, std::string>>{
           {std::to_string(id), "^10002^"}, {"0", ""}}) {
    link_.ClearTableCalls();
    view.SetUserFilter(text.c_str());
    std::string sent;
    for (const auto& [type, value] : FilterEntriesSent(view.TableName()))
      if (type == 2) sent += value;
    EXPECT_EQ(sent, account) << text;
  }
  GetDataView().RemoveView(&view);
}

// ---- The fills tab ---------------------------------------------------------------------

// The strip is 25 wide and as tall as the rest less 25, never over 208:
// 200 high gives 175 less the title bar, 300 gives 208.
TEST_F(PositionViewsTest, TheFillsTabStripTakesTheHeightLess25AtMost208) {
  Start();
  struct Case {
    bool titleBar;
    float height, strip;
  };
  const Case cases[] = {{false, 200, 175}, {true, 200, 149}, {false, 300, 208}, {true, 300, 208}, {false, 10, 0}};
  for (const Case& c : cases) {
    TMatchTab tab(0, c.titleBar);
    tab.SetSize(600, c.height);
    float w = 0, h = 0, x = 0, y = 0;
    tab.Tabs()->GetSize(w, h);
    tab.Tabs()->GetPos(x, y);
    EXPECT_EQ(w, 25) << c.height;
    EXPECT_EQ(h, c.strip) << c.titleBar << " " << c.height;
    EXPECT_EQ(y, c.titleBar ? 26 : 0);
    tab.Detail()->GetPos(x, y);
    EXPECT_EQ(x, 25);
  }
}

// Menu items of other plug-ins reach the details list only with code 3;
// the tab already shown changes nothing, another one swaps the lists.
TEST_F(PositionViewsTest, TheFillsTabPassesOnlyCode3ItemsAndSwapsItsLists) {
  Start();
  TMatchTab tab(0, false);
  const unsigned items = tab.Detail()->Menu()->GetCount();
  for (int code : {2, 3}) {
    const korvane::TViewMenuItem item{code, L"Extra", nullptr, 0};
    tab.OnMessage(korvane::kViewMsgAddMenuItem, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&item)));
    EXPECT_EQ(tab.Detail()->Menu()->GetCount(), unsigned(items) + (code == 3 ? 1u : 0u)) << code;
  }
  EXPECT_EQ(tab.Shown(), tab.Detail());
  tab.SelectTab(0);
  EXPECT_EQ(tab.Shown(), tab.Detail());
  tab.SelectTab(2);
  EXPECT_EQ(tab.Shown(), tab.Total());
  EXPECT_TRUE(tab.Total()->IsShow());
  EXPECT_FALSE(tab.Detail()->IsShow());
  tab.SelectTab(3);
  EXPECT_EQ(tab.Shown(), tab.Total());
}

// "FilterUser" names the account filter by its board id: each of the three
// lists takes a copy and sends that account; "0" and an id the board does
// not hold clear it.
TEST_F(PositionViewsTest, TheFillsTabTakesTheAccountFilterByBoardId) {
  Start();
  link_.SetUser("10001", "S1", true);
  link_.SetUser("10002", "S2", true);
  TMatchTab tab(0, false);
  korvane::TAccountFilterRecord record{};
  record.Kind = 0;
  std::strcpy(record.User, "10002");
  std::strcpy(record.Sign, "S2");
  const std::int64_t id = shell_.board.Put(&record, int(sizeof record));
  ASSERT_GT(id, 0);
  auto accountOf = [&](const tradeviews::TMatchInfo* list) {
    std::string account;
    for (const auto& [type, value] : FilterEntriesSent(list->TableName()))
      if (type == 2) account = value;
    return account;
  };
  struct Case {
    std::string text;
    std::string account;
  };
  const Case cases[] = {{std::to_string(id), "^10002^"}, {"0", ""}, {std::to_string(id + 5), ""}, {"12ab", ""}};
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    tab.SetUserFilter(c.text.c_str());
    for (const tradeviews::TMatchInfo* list : {tab.Detail(), tab.SubTotal(), tab.Total()})
      EXPECT_EQ(accountOf(list), c.account) << c.text << " " << list->TableName();
  }
}

// ---- Combined positions ----------------------------------------------------------------

std::string CombinedRow(const char* user, char direct, std::vector<std::pair<const char*, std::int64_t>> legs) {
  korvane::TSpreadRowData row{};
  row.Value0 = 11;
  row.Value4 = 12;
  std::strcpy(row.SpreadNo, "SPD|M|CU|2309&2310");
  row.Direct = std::uint8_t(direct);
  for (std::size_t i = 0; i < legs.size(); ++i) {
    std::strcpy(row.LegContractNo[i], legs[i].first);
    std::memcpy(row.LegRatio[i], &legs[i].second, 8);
    row.LegDirect[i] = i == 0 ? 'B' : 'S';
    row.LegHedge[i] = 'T';
  }
  std::strcpy(row.UserNo, user);
  row.LegCount = legs.size();
  row.Qty = 3;
  row.Price = 120;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// Only columns 2 and 6 sort: a click on the current one flips the flag, one
// on the other makes it current (key 0 for column 2, 1 for column 6).
TEST_F(PositionViewsTest, CombinedPositionsSortOnlyByDirectionAndHedge) {
  Start();
  TLocalHoldCmb view(22, 0);
  GetDataView().AddView(&view);
  struct Case {
    int id;
    bool sent;
    std::int32_t field;
    std::uint8_t flag;
  };
  const Case cases[] = {{3, false, 0, 0}, {2, true, 0, 0}, {2, true, 0, 1}, {6, true, 1, 1}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    view.OnNotify(tradeviews::kGridClick, PosCell(0, view.ColumnPosition(c.id)), 0, 0);
    const auto keys = SentKeys();
    if (!c.sent) {
      EXPECT_TRUE(keys.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(keys.size(), 1u) << c.id;
    EXPECT_EQ(keys[0].SortColumn, c.field) << c.id;
    EXPECT_EQ(keys[0].SortDescending, c.flag) << c.id;
  }
  // Column 9 is not in view type 22.
  EXPECT_EQ(view.Columns()[std::size_t(view.ColumnPosition(9))].available, 0);
}

// Without a user only the contract record goes out (upper-cased); with one
// a second "^user^" record follows.
TEST_F(PositionViewsTest, CombinedPositionsSendTheUserRecordOnlyWhenGiven) {
  Start();
  TLocalHoldCmb view(23, 0);
  std::wcscpy(view.ContractText(), L"cu2309");
  korvane::TTableConfigItem records[6];
  ASSERT_EQ(view.BuildFilters(records, 6), 1);
  EXPECT_EQ(records[0].ItemType, 0u);
  EXPECT_STREQ(records[0].Value, "CU2309");
  std::wcscpy(view.UserText(), L"10001");
  ASSERT_EQ(view.BuildFilters(records, 6), 2);
  EXPECT_EQ(records[1].ItemType, 2u);
  EXPECT_STREQ(records[1].Value, "^10001^");
  EXPECT_EQ(view.BuildFilters(records, 1), 1);
}

// Column 5 joins the legs as "name:qty" with one comma; 6 and 7 join the
// legs' hedge and side texts with "/".
TEST_F(PositionViewsTest, CombinedPositionsShowTheirLegs) {
  Start();
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "cu2309");
  link_.SetContractTexts("SHFE|F|CU|2310", "cu2310", "cu2310");
  TLocalHoldCmb view(23, 0);
  LoadPosRows(view, {CombinedRow("10001", 'B', {{"SHFE|F|CU|2309", 2}, {"SHFE|F|CU|2310", 3}})}, 1);
  auto text = [&](int id) {
    const tradeviews::TGridCellData* cell = view.Grid()->FindCell({1, view.ColumnPosition(id)});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  };
  EXPECT_EQ(text(5), L"cu2309:2,cu2310:3");
  const std::wstring hedge = text(6), side = text(7);
  EXPECT_EQ(std::count(hedge.begin(), hedge.end(), L'/'), 1) << hedge;
  EXPECT_EQ(std::count(side.begin(), side.end(), L'/'), 1) << side;
  EXPECT_EQ(text(0), L"10001");
  EXPECT_EQ(text(3), L"3");
  EXPECT_EQ(text(8), L"11");
}

// A double click puts a copy of the row on the board and sends its id;
// with nothing selected the id is 0.
TEST_F(PositionViewsTest, ADoubleClickHandsTheCombinedRowOverByBoardId) {
  Start();
  Listen();
  TLocalHoldCmb view(22, 0);
  const std::string row = CombinedRow("10001", 'S', {{"DCE|F|M|2309", 1}, {"DCE|F|M|2401", 1}});
  LoadPosRows(view, {row}, 1);
  view.OnNotify(tradeviews::kGridDoubleClick, PosCell(1, 1), 0, 0);
  EXPECT_EQ(g_posHeard, std::vector<std::string>{"TradeViews SysLocalHold datapointer=0;"});
  g_posHeard.clear();
  view.Grid()->CurrentRow = 1;
  view.OnNotify(tradeviews::kGridDoubleClick, PosCell(1, 1), 0, 0);
  ASSERT_EQ(g_posHeard.size(), 1u);
  const std::string prefix = "TradeViews SysLocalHold datapointer=";
  ASSERT_EQ(g_posHeard[0].rfind(prefix, 0), 0u) << g_posHeard[0];
  const std::int64_t id = std::atoll(g_posHeard[0].c_str() + prefix.size());
  std::string copy(row.size() + 8, '\0');
  ASSERT_EQ(shell_.board.Get(id, copy.data(), int(copy.size())), int(row.size()));
  copy.resize(row.size());
  EXPECT_EQ(copy, row);
}

// ---- The option tab --------------------------------------------------------------------

// The positions page is a positions tab; the fills tab is made with its
// lists in all-accounts mode; switching to the fills tab hides the
// combination button and switching back shows it.
TEST_F(PositionViewsTest, TheOptionTabShowsTheButtonOnlyOnThePositionsPage) {
  Start();
  TOptionTabView tab;
  EXPECT_NE(dynamic_cast<tradeviews::THoldTab*>(tab.Positions()), nullptr);
  auto* fills = dynamic_cast<TMatchTab*>(tab.Fills());
  ASSERT_NE(fills, nullptr);
  EXPECT_TRUE(fills->Detail()->AllAccountsMode());
  EXPECT_TRUE(tab.ComboButton()->IsShow());
  tab.SelectTab(1);
  EXPECT_FALSE(tab.ComboButton()->IsShow());
  EXPECT_TRUE(fills->IsShow());
  tab.SelectTab(0);
  EXPECT_TRUE(tab.ComboButton()->IsShow());
  EXPECT_FALSE(fills->IsShow());
  tab.OpenComboBuilder();  // no selection, no ClickTrader: nothing happens
}

// The button opens ClickTrader's builder for the selected position; without
// ClickTrader, or without a selection, it does nothing.
TEST_F(PositionViewsTest, TheCombinationButtonNeedsClickTraderAndASelection) {
  fakes::FakeClickTrader clickTrader;
  Start();
  TOptionTabView tab;
  auto* holdTab = dynamic_cast<tradeviews::THoldTab*>(tab.Positions());
  ASSERT_NE(holdTab, nullptr);
  THoldInfo* positions = holdTab->Current();
  LoadPosRows(*positions, {PositionRow("SHFE|F|CU|2309", 'B', 2, 2), PositionRow("", 'B', 2, 2)}, 2);
  positions->Grid()->CurrentRow = 1;
  tab.OpenComboBuilder();
  EXPECT_TRUE(clickTrader.Calls().empty());
  loader_.apis[L"ClickTrader"] = clickTrader.Api();
  positions->Grid()->CurrentRow = 2;  // the total row
  tab.OpenComboBuilder();
  EXPECT_TRUE(clickTrader.Calls().empty());
  positions->Grid()->CurrentRow = 1;
  tab.OpenComboBuilder();
  EXPECT_EQ(clickTrader.Calls(), std::vector<std::string>{"OpenComboBuilder"});
}

// "OptionSendOrder" "ChangeUser" reaches every view of the tab as 1144.
TEST_F(PositionViewsTest, TheOptionTabWindowClassPassesTheAccountChoice) {
  Start();
  link_.SetUser("10002", "S2", true);
  korvane::FrameFactory factory = nullptr;
  for (const TestShell::FrameClass& c : shell_.classes)
    if (c.name == L"OptionTab") factory = c.factory;
  ASSERT_NE(factory, nullptr);
  Listen();
  VLCtrlZone* zone = factory(nullptr, 4, nullptr, 0);
  ASSERT_NE(zone, nullptr);
  auto* tab = dynamic_cast<TOptionTabView*>(zone);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(std::wstring(tab->GetZoneName()), L"OptionTab");
  EXPECT_EQ(g_posHeard, std::vector<std::string>{"OptionTab SysUser "});
  auto* fills = dynamic_cast<TMatchTab*>(tab->Fills());
  ASSERT_NE(fills, nullptr);
  link_.ClearTableCalls();
  shell_.bus.Send(4, nullptr, "OptionSendOrder", "ChangeUser", "10002");
  std::string account;
  for (const auto& [type, value] : FilterEntriesSent(fills->Detail()->TableName()))
    if (type == 2) account = value;
  EXPECT_EQ(account, "^10002^");
  delete tab;
}

}  // namespace
}  // namespace tvtest
