// The fill view: server-side sorting by header clicks, the filter entries it
// sends, the account choice with and without the all-accounts setting, the
// menu entries of other plug-ins, export and the cells of its three modes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "GridCtrl.h"
#include "GridTypes.h"
#include "KitBuild.h"
#include "MatchInfo.h"
#include "Painter.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TMatchInfo;

class FillViewTest : public TradeViewsTest {
 protected:
  // The filter entries of the last SetTableConfig: (type, value) pairs.
  std::vector<std::pair<std::uint32_t, std::string>> LastFilter() const { return FilterEntriesSent(); }
  static korvane::TAccountFilterRecord OneAccount(const char* user) {
    korvane::TAccountFilterRecord record{};
    record.Kind = 0;
    std::strncpy(record.User, user, sizeof record.User - 1);
    std::strncpy(record.Sign, "S", sizeof record.Sign - 1);
    return record;
  }
  void SetAllAccountsByte(bool set) {
    std::uint8_t block[92] = {};
    block[74] = set ? 1 : 0;
    link_.SetConfigBlock(0, block, sizeof block);
  }
};

std::string FillRecord(char direct, std::int32_t qty, double price, double value2, const char* time) {
  korvane::TMatchData m{};
  std::strcpy(m.MatchNo, "F0001");
  std::strcpy(m.UserNo, "10001");
  std::strcpy(m.ContractNo, "SHFE|F|CU|2309");
  m.Direct = direct;
  m.Offset = 'O';
  m.MatchQty = qty;
  m.MatchPrice = price;
  m.MatchValue2 = value2;
  m.MatchFee = 3.5;
  std::strcpy(m.MatchDateTime2, time);
  return std::string(reinterpret_cast<const char*>(&m), sizeof m);
}

void LoadPage(TMatchInfo& view, const std::vector<std::string>& rows, std::int32_t total) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = total;
  page.rowSize = sizeof(korvane::TMatchData);
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
}

std::wstring CellText(const TMatchInfo& view, int gridRow, int columnId) {
  const int column = view.ColumnPosition(columnId);
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({gridRow, column});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

int SortMark(const TMatchInfo& view, int columnId) {
  const auto* cell = view.Grid()->FindCell({0, view.ColumnPosition(columnId)});
  return cell != nullptr && cell->kind == tradeviews::kCellHeader
             ? static_cast<const tradeviews::TGridHeaderData*>(cell)->sortMark
             : -1;
}

TEST_F(FillViewTest, HeaderClicksSortOnTheServer) {
  Start();
  TMatchInfo view(L"DetailInfo", false, 0);
  GetDataView().AddView(&view);
  EXPECT_EQ(view.Key().SortColumn, 61);
  struct Case {
    int id;
    int row;
    bool sent;
    std::int32_t field;
    std::uint8_t flag;
    int mark;
  };
  const Case cases[] = {
      {12, 0, true, 61, 0, 2}, {12, 0, true, 61, 1, 3}, {2, 0, true, 2, 1, 3}, {2, 0, true, 2, 0, 2},
      {2, 3, false, 0, 0, 0},  {1, 0, false, 0, 0, 0},  {5, 0, false, 0, 0, 0}, {7, 0, false, 0, 0, 0},
      {15, 0, false, 0, 0, 0}, {16, 0, false, 0, 0, 0}, {17, 0, false, 0, 0, 0}, {18, 0, false, 0, 0, 0},
      {19, 0, false, 0, 0, 0}, {20, 0, true, 71, 1, 3},
  };
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    view.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{c.row, view.ColumnPosition(c.id)}.Value(), 0, 0);
    std::vector<std::string> keys;
    for (const auto& call : link_.TableCalls())
      if (call.op == "ModifyTable") keys.push_back(call.bytes);
    if (!c.sent) {
      EXPECT_TRUE(keys.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(keys.size(), 1u) << c.id;
    korvane::TTableOpenReq key;
    std::memcpy(&key, keys[0].data(), sizeof key);
    EXPECT_EQ(key.SortColumn, c.field) << c.id;
    EXPECT_EQ(key.SortDescending, c.flag) << c.id;
    EXPECT_EQ(SortMark(view, c.id), c.mark) << c.id;
  }
  EXPECT_EQ(SortMark(view, 2), 1);  // the previous sort column is sortable again
  EXPECT_EQ(SortMark(view, 5), 0);
  GetDataView().RemoveView(&view);
}

TEST_F(FillViewTest, TheFilterGoesOutInHundredCharacterAccountPieces) {
  Start();
  TMatchInfo view(L"DetailInfo", false, 0);
  GetDataView().AddView(&view);
  auto& rows = view.AccountRows();
  rows.clear();
  std::string key = "^";
  for (int i = 0; i < 5; ++i) {
    tradeviews::TFilterRow row{};
    const std::string value(i < 4 ? 49 : 48, char('a' + i));
    std::memcpy(row.name, value.data(), value.size());
    std::memcpy(row.value, value.data(), value.size());
    row.checked = 1;
    rows.push_back(row);
    key += value + "^";
  }
  ASSERT_EQ(key.size(), 250u);
  std::wcscpy(view.SearchText(), L"ap");
  link_.ClearTableCalls();
  view.ApplyFilter();
  const auto entries = LastFilter();
  ASSERT_EQ(entries.size(), 5u);
  std::string joined;
  const std::uint32_t types[] = {2, 2, 2, 11, 0};
  const std::size_t sizes[] = {100, 100, 50, 2, 0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].first, types[i]) << i;
    EXPECT_EQ(entries[i].second.size(), sizes[i]) << i;
    if (i < 3) joined += entries[i].second;
  }
  EXPECT_EQ(joined, key);
  EXPECT_EQ(entries[3].second, "AP");
  // The table is asked for again after the filter.
  const auto calls = link_.TableCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back().op, "QryTable");
  // No account checked: no account entry at all.
  for (auto& row : rows) row.checked = 0;
  view.ApplyFilter();
  ASSERT_EQ(LastFilter().size(), 2u);
  EXPECT_EQ(LastFilter()[0].first, 11u);
  GetDataView().RemoveView(&view);
}

TEST_F(FillViewTest, TheAllAccountsSettingDecidesBetweenTheAccountFilterAndTheColumn) {
  Start();
  link_.SetUser("U1", "S", true);
  link_.SetUser("U2", "S", true);
  link_.SetUser("U3", "S", false);
  struct Case {
    const char* what;
    bool byte74, allMode;
    bool accountEntry;
    bool columnShown;
  };
  const Case cases[] = {
      {"setting on, one-account mode", true, false, false, true},
      {"setting off, one-account mode", false, false, true, false},
      {"setting on, all-accounts mode", true, true, true, true},
  };
  for (const Case& c : cases) {
    SetAllAccountsByte(c.byte74);
    TMatchInfo view(L"DetailInfo", false, 0);
    GetDataView().AddView(&view);
    view.OnMessage(korvane::kViewMsgMultiAccount, 0, c.allMode ? 1 : 0);
    EXPECT_EQ(view.AllAccountsMode(), c.allMode);
    const korvane::TAccountFilterRecord record = OneAccount("U1");
    link_.ClearTableCalls();
    view.OnMessage(korvane::kViewMsgAccount, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&record)));
    const auto entries = LastFilter();
    bool account = false;
    for (const auto& [type, value] : entries)
      if (type == 2) account = value == "^U1^";
    EXPECT_EQ(account, c.accountEntry) << c.what;
    EXPECT_EQ(view.Grid()->GetColumnWidth(view.ColumnPosition(0)) > 0, c.columnShown) << c.what;
    // The list holds the ready accounts only.
    EXPECT_EQ(view.AccountRows().size(), 2u) << c.what;
    GetDataView().RemoveView(&view);
  }
}

struct MenuCall {
  int id;
  std::wstring text;
  const void* row;
};
std::vector<MenuCall> g_menuCalls;
void RecordMenuCall(int id, const wchar_t* text, const void* row) { g_menuCalls.push_back({id, text, row}); }

TEST_F(FillViewTest, OtherPlugInsAddEntriesBeforeTheSecondExport) {
  Start();
  TMatchInfo view(L"DetailInfo", false, 0);
  for (const wchar_t* text : {L"A", L"-", L"B"}) {
    korvane::TViewMenuItem item{0, text, &RecordMenuCall, 7};
    view.OnMessage(korvane::kViewMsgAddMenuItem, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&item)));
  }
  std::vector<unsigned> ids;
  for (unsigned i = 0; i < view.Menu()->GetCount(); ++i) ids.push_back(view.Menu()->GetMenuId(int(i)));
  EXPECT_EQ(ids, (std::vector<unsigned>{4, 5, 6, 50, 38, 48, 7}));
  EXPECT_TRUE(view.Menu()->IsSeparator(4));
  g_menuCalls.clear();
  view.RunCommand(48);
  ASSERT_EQ(g_menuCalls.size(), 1u);
  EXPECT_EQ(g_menuCalls[0].text, L"A");
  EXPECT_EQ(g_menuCalls[0].row, nullptr);  // no row selected
  view.RunCommand(49);                     // the separator's slot has no callback
  view.RunCommand(77);                     // no such entry
  EXPECT_EQ(g_menuCalls.size(), 1u);
  korvane::TViewMenuItem gone{0, L"A", nullptr, 0};
  view.OnMessage(korvane::kViewMsgRemoveMenuItem, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&gone)));
  EXPECT_EQ(view.Menu()->GetMenuInd(48u), -1);
  EXPECT_EQ(view.Menu()->GetCount(), 6u);
}

TEST_F(FillViewTest, TheSecondExportNeedsACindralTradeLoginAndRows) {
  Start();
  struct Case {
    const char* gateway;
    char type;
    std::int32_t rows;
    bool enabled;
  };
  const Case cases[] = {
      {"CindralGateway", 't', 3, true},
      {"CindralGateway", 'x', 3, false},
      {"OtherGateway", 't', 3, false},
      {"CindralGateway", 't', 0, false},
  };
  for (const Case& c : cases) {
    korvane::TLoginInfo login{};
    std::strcpy(login.TradeApi, c.gateway);
    login.UserType = c.type;
    login.IsReady = 1;
    link_.SetUserLogin("U7", "S", login);
    TMatchInfo view(L"DetailInfo", false, 0);
    const korvane::TAccountFilterRecord record = OneAccount("U7");
    view.SetFilter(&record);
    view.Page().total = c.rows;
    view.OnContextMenu(0, 5, 5);
    const int index = view.Menu()->GetMenuInd(7u);
    ASSERT_GE(index, 0);
    EXPECT_EQ(view.Menu()->GetEnabled(index) != 0, c.enabled) << c.gateway << " " << c.type << " " << c.rows;
    view.Menu()->Hide();
    Pump();
  }
}

TEST_F(FillViewTest, ExportHandsTheChosenPathToTheServer) {
  Start();
  TMatchInfo view(L"SubTotalInfo", false, 0);
  panels_.ScriptPath(L"/data/fills.csv");
  panels_.ScriptPath(L"/data/second.txt");
  view.RunCommand(6);
  view.RunCommand(7);
  view.RunCommand(6);  // the script is used up: no path, nothing exported
  std::vector<std::string> exports;
  for (const auto& call : link_.TableCalls())
    if (call.op == "ExportTable") exports.push_back(call.bytes);
  ASSERT_EQ(exports.size(), 2u);
  const std::string name(view.TableName());
  EXPECT_EQ(exports[0], name + std::string(21 - name.size(), '\0') + "/data/fills.csv" + '\0' + '\0');
  EXPECT_EQ(exports[1], name + std::string(21 - name.size(), '\0') + "/data/second.txt" + '\0' + '\1');
}

TEST_F(FillViewTest, ModesFillTheirCells) {
  Start();
  const std::vector<std::string> rows = {FillRecord('B', 1, 68000, 25.5, "2023-06-01 09:31:07"),
                                         FillRecord('S', 4, 68010, -12.0, "2023-06-01")};
  TMatchInfo detail(L"DetailInfo", false, 0), subtotal(L"SubTotalInfo", false, 0), total(L"TotalInfo", false, 0);
  struct Mode {
    TMatchInfo* view;
    int mode, kind;
  };
  for (const Mode& m : {Mode{&detail, 5, 2}, Mode{&subtotal, 4, 3}, Mode{&total, 3, 4}}) {
    EXPECT_EQ(m.view->ViewMode(), m.mode);
    EXPECT_EQ(m.view->RowKind(), m.kind);
    LoadPage(*m.view, rows, 2);
    m.view->FillRows(0);
  }
  EXPECT_EQ(CellText(detail, 1, 6), L"1");
  EXPECT_EQ(CellText(detail, 1, 0), L"10001");
  EXPECT_EQ(CellText(detail, 1, 11), L"2023-06-01");
  EXPECT_EQ(CellText(detail, 1, 12), L"09:31:07");
  EXPECT_EQ(CellText(detail, 2, 12), L"");  // a date without its time
  const auto* buy = detail.Grid()->FindCell({1, detail.ColumnPosition(3)});
  ASSERT_NE(buy, nullptr);
  const D3DCOLORVALUE rise = tradeviews::ThemeColour(4, false), fall = tradeviews::ThemeColour(5, false);
  EXPECT_EQ(buy->textColour.r, rise.r);
  EXPECT_EQ(buy->textColour.g, rise.g);
  const auto* loss = detail.Grid()->FindCell({2, detail.ColumnPosition(14)});
  ASSERT_NE(loss, nullptr);
  EXPECT_EQ(loss->textColour.r, fall.r);
  // Sub-totals show prices with two more decimals.
  auto decimals = [](const std::wstring& text) {
    const std::size_t dot = text.find(L'.');
    return dot == std::wstring::npos ? 0 : int(text.size() - dot - 1);
  };
  EXPECT_EQ(decimals(CellText(subtotal, 1, 5)), decimals(CellText(detail, 1, 5)) + 2);
  // The sub-total and total lists leave out their detail-only columns.
  for (int id : {8, 11, 12, 16, 17}) {
    EXPECT_GT(detail.Grid()->GetColumnWidth(detail.ColumnPosition(id)), 0) << id;
    EXPECT_EQ(subtotal.Grid()->GetColumnWidth(subtotal.ColumnPosition(id)), 0) << id;
  }
  // The sum row that ends the fill table and the total table fills only its
  // five columns (no contract name or direction of a zeroed record); the
  // sub-total table has none.
  for (int id = 0; id < TMatchInfo::kColumns; ++id) {
    const bool kept = id == 6 || id == 9 || id == 10 || id == 14 || id == 20;
    EXPECT_EQ(CellText(total, 2, id).empty(), !kept) << id;
    EXPECT_EQ(CellText(detail, 2, id).empty(), !kept) << id;
  }
  EXPECT_FALSE(CellText(total, 1, 0).empty());
  EXPECT_FALSE(CellText(detail, 1, 0).empty());
  EXPECT_FALSE(CellText(subtotal, 2, 0).empty());
  // The CTP gateway's order numbers and the exchange's fill numbers show
  // whole in their columns as they first come (they were cut to "000000000…").
  for (auto [id, text] : {std::pair{8, L"0000000000000000012o"}, std::pair{13, L"000000000012"}}) {
    const int needed = int(korvane::kit::MeasureText(text, detail.TextFormat()).width) + 20;
    EXPECT_GE(detail.Grid()->GetColumnWidth(detail.ColumnPosition(id)), needed) << id;
  }
  // The account and commodity columns stay put; the others move.
  EXPECT_EQ(detail.Grid()->FixedCols, 2);
  detail.OnNotify(tradeviews::kGridColumnMoved, tradeviews::GridPair(1, 4), 0, 0);
  EXPECT_EQ(detail.GetColumnId(1), 1);
  detail.OnNotify(tradeviews::kGridColumnMoved, tradeviews::GridPair(4, 2), 0, 0);
  EXPECT_EQ(detail.GetColumnId(2), 4);
}

TEST_F(FillViewTest, TheDescriptionLineShowsTheSearchAndItsMarkClearsIt) {
  Start();
  link_.SetUser("10001", "S", true);
  auto* view = new TMatchInfo(L"DetailInfo", true, 0);
  mainForm_->AddInline(view);
  view->SetPos(0, 0);
  view->SetSize(1150, 400);
  mainForm_->Show();
  GetDataView().AddView(view);
  LoadPage(*view, {FillRecord('B', 1, 68000, 25.5, "2023-06-01 09:31:07"),
                   FillRecord('S', 4, 68010, -12.0, "2023-06-01 09:32:15")}, 2);
  view->UpdateRows(nullptr);
  std::wcscpy(view->SearchText(), L"cu");
  view->OnFilterChanged();
  EXPECT_EQ(view->Description(), L"#23=cu ");
  EXPECT_EQ(LastFilter()[0], (std::pair<std::uint32_t, std::string>{11, "CU"}));
  mainForm_->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-fill-view.png");
  // The clear mark sits at the left of the line under the grid.
  vorntest::MouseMove(mainForm_, 16, 388);
  vorntest::MouseDown(mainForm_, 16, 388, 1, 1);
  vorntest::MouseUp(mainForm_, 16, 388);
  Pump();
  EXPECT_TRUE(view->Description().empty());
  EXPECT_EQ(view->SearchText()[0], L'\0');
  EXPECT_EQ(LastFilter()[0].first, 11u);
  EXPECT_TRUE(LastFilter()[0].second.empty());
  GetDataView().RemoveView(view);
  mainForm_->DelInline(view);
  delete view;
}

TEST_F(FillViewTest, AValueListKeepsItsCheckedTextsAndRepeatsOnce) {
  Start();
  TMatchInfo view(L"DetailInfo", false, 0);
  view.LoadValueList({"cu2309", "m2309", "cu2309"});
  ASSERT_EQ(view.ValueRows().size(), 2u);
  view.ValueRows()[1].checked = 1;
  view.LoadValueList({"al2310", "m2309"});
  ASSERT_EQ(view.ValueRows().size(), 2u);
  EXPECT_STREQ(view.ValueRows()[0].name, "al2310");
  EXPECT_EQ(view.ValueRows()[0].checked, 0);
  EXPECT_STREQ(view.ValueRows()[1].name, "m2309");
  EXPECT_EQ(view.ValueRows()[1].checked, 1);
  EXPECT_EQ(view.FilterEntries().back().ItemType, 0u);
  EXPECT_STREQ(view.FilterEntries().back().Value, "^m2309^");
}

}  // namespace
}  // namespace tvtest
