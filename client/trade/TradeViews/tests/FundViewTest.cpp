// The funds view and the funds summary: the card of one account and
// currency and the all-accounts table, the switch between them, the filter
// entries each sends, the currency list, the summary text and its page.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "DataView.h"
#include "Factory.h"
#include "FundInfo.h"
#include "FundSummary.h"
#include "GridCtrl.h"
#include "Lists.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeTabApi.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TFundInfo;
using tradeviews::TFundSummary;

// A fund row with its texts and amounts at their byte offsets.
std::string MoneyRow(const char* user, const char* currency, std::vector<std::pair<int, double>> amounts) {
  // The account is at offset 0, the sign at 21 and the currency at 42. Amounts are copied bytewise
  // because offsets such as 95 are not aligned for a double. Amounts not listed stay 0, and the
  // caller must keep each offset plus 8 bytes inside the record.
  std::string row(sizeof(korvane::TMoneyData), '\0');
  std::memcpy(row.data(), user, std::strlen(user));
  std::memcpy(row.data() + 21, "S", 1);
  std::memcpy(row.data() + 42, currency, std::strlen(currency));
  for (const auto& [offset, value] : amounts) std::memcpy(row.data() + offset, &value, sizeof value);
  return row;
}

// Fills the view's page as one complete answer, starting at row 0 with count equal to total, and
// then has the view rebuild its cells. Earlier records are dropped, so each call replaces the
// whole page.
void LoadFunds(TFundInfo& view, const std::vector<std::string>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size());
  page.rowSize = sizeof(korvane::TMoneyData);
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.UpdateRows(nullptr);
}

std::wstring TextAt(const tradeviews::TDataInfo& view, int row, int column) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, column});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

// The sign "S" is the one under which tests register currencies with the link; with another sign
// the account would have none of them.
korvane::TAccountFilterRecord Account(const char* user) {
  korvane::TAccountFilterRecord record{};
  std::strncpy(record.User, user, sizeof record.User - 1);
  std::strncpy(record.Sign, "S", sizeof record.Sign - 1);
  return record;
}

class FundViewTest : public TradeViewsTest {
 protected:
  // The filter entries of the last SetTableConfig, as (type, value) pairs,
  // and whether every byte of them was zero.
  std::vector<std::pair<std::uint32_t, std::string>> FundFilters(bool* allZero = nullptr) const {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const auto& call : link_.TableCalls()) {
      if (call.op != "SetTableConfig") continue;
      // Clearing at each matching call leaves the entries of the last one. If no call was
      // recorded, the result is empty and allZero keeps the caller's value.
      out.clear();
      if (allZero != nullptr) *allZero = true;
      // Entries of 105 bytes follow the first 21 bytes of the call. An incomplete entry at the end
      // is not read.
      for (std::size_t at = 21; at + 105 <= call.bytes.size(); at += 105) {
        korvane::TTableConfigItem item;
        std::memcpy(&item, call.bytes.data() + at, 105);
        // The length is bounded by the field, so a value that fills all 101 bytes is not read past
        // its end.
        out.emplace_back(item.ItemType, std::string(item.Value, strnlen(item.Value, 101)));
        if (allZero != nullptr)
          for (std::size_t i = at; i < at + 105; ++i) *allZero = *allZero && call.bytes[i] == '\0';
      }
    }
    return out;
  }
  // Only byte 74 of the block carries the flag; the others stay zero. A test that wants the table
  // from the start sets it before it creates the view.
  void SetMultiAccountByte(bool set) {
    std::uint8_t block[92] = {};
    block[74] = set ? 1 : 0;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  using Filters = std::vector<std::pair<std::uint32_t, std::string>>;
};

TEST_F(FundViewTest, WithoutARecordTheCardShowsDashesAndItsLastRowOnePair) {
  Start();
  TFundInfo view(0);
  view.SetSize(900, 400);
  ASSERT_FALSE(view.MultiLayout());
  EXPECT_EQ(view.Key().Kind, 17);
  EXPECT_EQ(view.Section(), L"FundInfo");
  EXPECT_EQ(view.Grid()->ColCount, 6);
  EXPECT_EQ(view.Grid()->RowCount, 10);
  EXPECT_EQ(view.Grid()->FixedRows, 0);
  // Three caption and value pairs share a row. Pair 5 has its value in row 1, column 5, and pair
  // 27 is alone in row 9 with its value in column 1 and the caption #168.
  for (int k = 0; k < 28; ++k) {
    const int row = k / 3, value = 2 * (k % 3) + 1;
    EXPECT_EQ(TextAt(view, row, value), L"--") << k;
    EXPECT_EQ(TextAt(view, row, value - 1), L"#" + std::to_wstring(141 + k)) << k;
  }
  // The unused cells of the last row exist but are empty; dashes would suggest a missing value.
  for (int c = 2; c < 6; ++c) EXPECT_EQ(TextAt(view, 9, c), L"") << c;
  // Pair 1, the currency, is the cell that drops down, while the account beside it is plain text.
  EXPECT_EQ(view.Grid()->FindCell({0, 3})->kind, tradeviews::kCellDropDown);
  EXPECT_EQ(view.Grid()->FindCell({0, 1})->kind, tradeviews::kCellText);
  // The odd rows' values are drawn half transparent.
  EXPECT_FLOAT_EQ(view.Grid()->FindCell({1, 1})->backColour.a, 0.5f);
  EXPECT_FLOAT_EQ(view.Grid()->FindCell({2, 1})->backColour.a, 1.0f);
}

TEST_F(FundViewTest, CardValuesComeFromTheirOffsetsAndTheTwelfthIsAlwaysDashes) {
  Start();
  // The expected texts trace back to these offsets: 95 gives text 10, 295 gives 16, 271 gives 17,
  // 87 gives 19 and 452 gives 4. Fractions become percentages, so 0.125 reads 12.50%, and
  // thousands are grouped. An amount of zero reads 0.00; dashes are kept for text 11.
  const std::string row = MoneyRow("10001", "CNY", {{95, 1250.5}, {295, 0.125}, {271, 0.03}, {87, 7.25}, {452, -3}});
  const std::vector<std::wstring> texts = TFundInfo::CardTexts(reinterpret_cast<const std::uint8_t*>(row.data()));
  ASSERT_EQ(texts.size(), 28u);
  const std::pair<int, std::wstring> cases[] = {
      {1, L"CNY"}, {10, L"1,250.50"}, {16, L"12.50%"}, {17, L"3.00%"}, {19, L"7.25"}, {4, L"-3.00"},
      {11, L"--"}, {2, L"0.00"},
  };
  for (const auto& [k, want] : cases) EXPECT_EQ(texts[std::size_t(k)], want) << k;
}

TEST_F(FundViewTest, TheTableColumnsShowTheirAmounts) {
  Start();
  SetMultiAccountByte(true);
  TFundInfo view(0);
  // Two columns are computed: column 20 adds offsets 127 and 111, 2.5 + 1.25 = 3.75, and column 21
  // takes 151 from 167, 1000 - 400 = 600. Unlike the card, the table does not group thousands.
  const std::string row =
      MoneyRow("10001", "CNY", {{167, 1000}, {151, 400}, {127, 2.5}, {111, 1.25}, {271, 0.5}, {95, 80}});
  const auto* record = reinterpret_cast<const std::uint8_t*>(row.data());
  const std::pair<int, std::wstring> cases[] = {
      {0, L"10001"}, {1, L"CNY"},     {6, L"80.00"}, {8, L"1000.00"}, {18, L"50.00%"},
      {20, L"3.75"}, {21, L"600.00"}, {2, L"400.00"}, {28, L"untouched"},
  };
  for (const auto& [id, want] : cases) {
    tradeviews::TGridCellData cell;
    // The marker shows whether GetCellData wrote anything; id 28 is past the last column, 27, and
    // must leave the cell alone.
    std::wcscpy(cell.text, L"untouched");
    view.GetCellData(record, id, cell);
    EXPECT_EQ(std::wstring(cell.text), want) << id;
  }
}

TEST_F(FundViewTest, TheDefaultCurrencyIsBaseThenCnyThenRmbThenTheFirst) {
  // In the first case CNY wins over USD although USD is listed earlier. An empty list gives an
  // empty text, which callers have to expect.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"USD", "CNY"}, "CNY"}, {{"Base", "CNY"}, "Base"}, {{"USD"}, "USD"},
      {{"HKD", "RMB"}, "RMB"}, {{}, ""},                 {{"Based", "USD"}, "Based"},
  };
  for (const auto& [list, want] : cases) EXPECT_EQ(TFundInfo::PickDefaultCurrency(list), want) << want;
}

TEST_F(FundViewTest, TheFlagSwitchesBetweenTheCardAndTheTableAndResendsTheFilter) {
  Start();
  link_.SetTradeCurrencies("S", {"USD", "CNY"});
  TFundInfo view(0);
  view.SetSize(1100, 400);
  GetDataView().AddView(&view);
  const korvane::TAccountFilterRecord account = Account("10001");
  // The message carries the record's address as an integer.
  view.OnMessage(korvane::kViewMsgAccount, 0, std::int64_t(reinterpret_cast<std::intptr_t>(&account)));
  // Entry type 2 holds the account and type 12 the currency, each between carets. CNY is the
  // default picked from USD and CNY.
  EXPECT_EQ(FundFilters(), (Filters{{2, "^10001^"}, {12, "^CNY^"}}));

  view.OnMessage(korvane::kViewMsgMultiAccount, 0, 1);
  ASSERT_TRUE(view.MultiLayout());
  EXPECT_EQ(view.Section(), L"MultiFundInfo");
  EXPECT_EQ(view.Grid()->ColCount, 28);
  EXPECT_EQ(view.Grid()->FixedRows, 1);
  // Cells are found through ColumnPosition because a column's id need not be its place in the
  // grid.
  EXPECT_EQ(TextAt(view, 0, view.ColumnPosition(6)), L"#316");
  bool allZero = false;
  // The table shows every account, so it sends a single entry of zero bytes, which replaces the
  // card's filter. The count matters as well, since allZero would also be true with no entries.
  EXPECT_EQ(FundFilters(&allZero).size(), 1u);
  EXPECT_TRUE(allZero);
  // Every account's row: deposit and fee in columns 6 and 7.
  LoadFunds(view, {MoneyRow("10001", "CNY", {{95, 8000}, {87, 12.5}}), MoneyRow("10002", "USD", {{95, 10}})});
  // One header row and two accounts.
  EXPECT_EQ(view.Grid()->RowCount, 3);
  EXPECT_EQ(TextAt(view, 1, view.ColumnPosition(6)), L"8000.00");
  EXPECT_EQ(TextAt(view, 1, view.ColumnPosition(7)), L"12.50");
  EXPECT_EQ(TextAt(view, 2, view.ColumnPosition(0)), L"10002");

  // Back to the card: the account's filter again.
  view.OnMessage(korvane::kViewMsgMultiAccount, 0, 0);
  // The view kept its account, currency and page through the switch: the same filter goes out
  // without a new account message, and 8000 appears as pair 10, in row 3, column 3.
  EXPECT_FALSE(view.MultiLayout());
  EXPECT_EQ(view.Grid()->ColCount, 6);
  EXPECT_EQ(FundFilters(), (Filters{{2, "^10001^"}, {12, "^CNY^"}}));
  // The card shows the page's first row.
  EXPECT_EQ(TextAt(view, 3, 3), L"8,000.00");
  // The view is a local, so it is unregistered before it is destroyed.
  GetDataView().RemoveView(&view);
}

// "^^" would match no row: an account whose currencies are not known yet
// is filtered by the account alone, so its funds still show.
TEST_F(FundViewTest, AnAccountWithoutKnownCurrenciesSendsAnEmptyCurrencyFilter) {
  // No currencies are registered for the sign in this test, so the default currency is empty and
  // goes out without carets.
  Start();
  TFundInfo view(0);
  view.SetSize(900, 400);
  GetDataView().AddView(&view);
  const korvane::TAccountFilterRecord account = Account("10001");
  view.SetFilter(&account);
  EXPECT_EQ(FundFilters(), (Filters{{2, "^10001^"}, {12, ""}}));
  GetDataView().RemoveView(&view);
}

TEST_F(FundViewTest, TheCurrencyCellListsTheAccountsCurrenciesAndAChoiceFilters) {
  Start();
  // The repeated USD checks that the list names each currency once, in the order of first
  // appearance.
  link_.SetTradeCurrencies("S", {"USD", "CNY", "USD"});
  auto* view = new TFundInfo(0);
  mainForm_->AddInline(view);
  view->SetSize(900, 400);
  mainForm_->Show();
  GetDataView().AddView(view);
  // No account yet: the cell opens nothing.
  view->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{0, 3}.Value(), 0, 0);
  EXPECT_EQ(view->CurrencyForm(), nullptr);
  const korvane::TAccountFilterRecord account = Account("10001");
  view->SetFilter(&account);
  LoadFunds(*view, {MoneyRow("10001", "CNY", {{167, 2000182.99}, {175, 1882972.99}, {95, 117210}, {87, 17.01}})});
  mainForm_->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-fund-card.png");
  // A click on the account's value must not open the list; only the currency cell does.
  view->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{0, 1}.Value(), 0, 0);
  EXPECT_EQ(view->CurrencyForm(), nullptr);
  view->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{0, 3}.Value(), 0, 0);
  ASSERT_NE(view->CurrencyForm(), nullptr);
  EXPECT_TRUE(view->CurrencyForm()->IsShow());
  EXPECT_EQ(view->CurrencyList()->Strings, (std::vector<std::wstring>{L"USD", L"CNY"}));
  // The argument is an index into the list on show, so 0 is USD. The choice sends the account
  // again with the new currency and closes the list.
  view->ChooseCurrency(0);
  EXPECT_EQ(FundFilters(), (Filters{{2, "^10001^"}, {12, "^USD^"}}));
  EXPECT_FALSE(view->CurrencyForm()->IsShow());
  // The order matters: the data view and the form both hold the pointer, so both give it up before
  // the view is deleted.
  GetDataView().RemoveView(view);
  mainForm_->DelInline(view);
  delete view;
}

TEST_F(FundViewTest, TheMenuOffersColumnsOnlyInTheTableAndExportsOnlyRows) {
  Start();
  TFundInfo view(0);
  view.SetSize(900, 400);
  GetDataView().AddView(&view);
  struct Case {
    bool multi, rows;
    int count;
    bool exportEnabled;
  };
  // The cases share one view and build on each other. Rows are loaded only in the last case,
  // because once loaded they would enable the export in the cases after it.
  const Case cases[] = {{false, false, 2, false}, {true, false, 3, false}, {true, true, 3, true}};
  for (const Case& c : cases) {
    view.OnMessage(korvane::kViewMsgMultiAccount, 0, c.multi ? 1 : 0);
    if (c.rows) LoadFunds(view, {MoneyRow("10001", "CNY", {{95, 1}})});
    view.OnContextMenu(0, 10, 10);
    VCMenu* menu = view.Menu();
    EXPECT_EQ(int(menu->GetCount()), c.count) << c.multi;
    // Command 4, the columns, is missing from the card's menu, where GetMenuInd returns a negative
    // index. Command 6, the export, is present in both layouts and only enabled or disabled.
    EXPECT_EQ(menu->GetMenuInd(4u) >= 0, c.multi);
    EXPECT_EQ(menu->GetEnabled(menu->GetMenuInd(6u)) != 0, c.exportEnabled) << c.rows;
    menu->Hide();
  }
  // Export: the chosen path to the server, as GBK; a cancelled choice sends nothing.
  panels_.ScriptPath(L"/tmp/funds.csv");
  panels_.ScriptPath(L"");
  // Calls made by the layout switches are dropped, so that only what the two exports send is
  // examined.
  link_.ClearTableCalls();
  // The first run takes the scripted path and the second the empty one, which stands for a
  // cancelled choice; hence exactly one export is expected.
  view.RunCommand(6);
  view.RunCommand(6);
  std::vector<std::string> exports;
  for (const auto& call : link_.TableCalls())
    if (call.op == "ExportTable") exports.push_back(call.bytes);
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_EQ(exports[0].substr(0, std::strlen(view.TableName())), view.TableName());
  EXPECT_NE(exports[0].find("/tmp/funds.csv"), std::string::npos);
  GetDataView().RemoveView(&view);
}

// ---- Summary ---------------------------------------------------------------------------

// The saved summary list: ids in order, with their shown flags.
std::string SummaryFile(const std::vector<std::pair<int, int>>& items) {
  // The key is the position and the first field the id, so {9, 1} as the first item becomes
  // "0=9|1|0|107|x". The order of the pairs is thus the order of the summary.
  std::string text = "[FundSummaryCfg]\n";
  for (std::size_t i = 0; i < items.size(); ++i)
    text += std::to_string(i) + "=" + std::to_string(items[i].first) + "|" + std::to_string(items[i].second) +
            "|0|107|x\n";
  return text;
}

TEST_F(FundViewTest, TheSummaryShowsTheSavedVisibleItemsInOrder) {
  Start();
  const std::string row = MoneyRow("10001", "CNY", {{95, 1250.5}, {295, 0.125}});
  // The other thirteen ids are written as hidden, so only 9 and 4 can appear and no default
  // decides for an id left out.
  std::vector<std::pair<int, int>> items = {{9, 1}, {4, 1}};
  for (int id = 0; id < 15; ++id)
    if (id != 9 && id != 4) items.emplace_back(id, 0);
  WriteFile("TradeViews.Header.pri", SummaryFile(items));
  // Each item is a caption, a colon, the value and a space, the last one included. Item 9 has the
  // caption #952 and item 4 has #947; amounts are not grouped here.
  EXPECT_EQ(tradeviews::FormatFundSummary(row.data()), L"#952:1250.50 #947:12.50% ");
  EXPECT_EQ(tradeviews::FormatFundSummary(nullptr), L"");
  tradeviews::TDisplayFactory factory;
  // Ten characters hold nine and the terminator, so the text is cut after "#952:1250" and the call
  // still succeeds.
  wchar_t out[10] = L"x";
  EXPECT_TRUE(factory.FundSummaryText(row.data(), out, 10));
  EXPECT_EQ(std::wstring(out), L"#952:1250");
  for (auto& item : items) item.second = 0;
  WriteFile("TradeViews.Header.pri", SummaryFile(items));
  EXPECT_EQ(tradeviews::FormatFundSummary(row.data()), L"");
}

TEST_F(FundViewTest, TheSummaryPageEditsAWorkingListThatOnlyASaveStores) {
  Start();
  std::vector<std::pair<int, int>> saved;
  // Ids 10 to 14 are left out on purpose; the page has to append them in ascending order after the
  // saved ones.
  for (int id = 9; id >= 0; --id) saved.emplace_back(id, 1);
  WriteFile("TradeViews.Header.pri", SummaryFile(saved));
  TFundSummary page(0);
  page.SetSize(300, 600);
  std::vector<int> ids;
  for (const auto& item : page.Items()) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14}));
  EXPECT_EQ(TextAt(page, 1, 1), L"#952");

  // Unchecking item 9 leaves the summary as saved until 1246.
  const std::string row = MoneyRow("10001", "CNY", {{95, 1}});
  // The cast holds only for a check cell, so the kind is asserted before the fields of the derived
  // type are used.
  auto* check = static_cast<tradeviews::TGridCheckData*>(page.Grid()->FindCell({1, 0}));
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(check->kind, tradeviews::kCellCheck);
  EXPECT_EQ(check->checked, 1);
  // Calls the cell's handler directly, with the user pointer stored in the cell.
  check->click(check->user, check, POINT{0, 0});
  EXPECT_EQ(page.Items()[0].visible, 0);
  // The cell is looked up again, so the test does not rely on the old pointer surviving the click.
  EXPECT_EQ(static_cast<tradeviews::TGridCheckData*>(page.Grid()->FindCell({1, 0}))->checked, 0);
  // Searching backwards from position 0 makes this a test of the start of the text. Item 9 still
  // leads because the summary is built from the saved list, not from the page's working list.
  EXPECT_EQ(tradeviews::FormatFundSummary(row.data()).rfind(L"#952:1.00 ", 0), 0u);
  // After the save item 9 is hidden in the stored list too, so item 8, with the caption #951,
  // comes first.
  page.OnMessage(korvane::kViewMsgSummarySave, 0, 0);
  EXPECT_EQ(tradeviews::FormatFundSummary(row.data()).rfind(L"#951:", 0), 0u);

  // Moves: the first up and the last down change nothing.
  struct Move {
    // The row to move, then the first id, last id and selected row expected afterwards.
    int row;
    unsigned msg;
    int firstId, lastId, selected;
  };
  // The moves work on one list in turn. Row 2 going up swaps 8 with 9 and takes the selection to
  // row 1; row 14 going down swaps 13 with 14 and takes it to row 15.
  const Move moves[] = {
      {1, korvane::kViewMsgSummaryUp, 9, 14, 1},
      {15, korvane::kViewMsgSummaryDown, 9, 14, 15},
      {2, korvane::kViewMsgSummaryUp, 8, 14, 1},
      {14, korvane::kViewMsgSummaryDown, 8, 13, 15},
  };
  for (const Move& m : moves) {
    // The message names no row; the page moves the selected one, so the selection is set first.
    page.Grid()->SelectRow(m.row);
    page.OnMessage(m.msg, 0, 0);
    EXPECT_EQ(page.Items().front().id, m.firstId) << m.row;
    EXPECT_EQ(page.Items().back().id, m.lastId) << m.row;
    EXPECT_EQ(page.Grid()->CurrentRow, m.selected) << m.row;
  }
}

// The saved list is the user's file: an item named twice or one outside
// the fifteen shows once or not at all, and every item left out follows.
TEST_F(FundViewTest, ASavedSummaryListShowsEachItemOnce) {
  Start();
  struct Case {
    std::vector<std::pair<int, int>> saved;
    std::vector<int> ids;
  };
  // In the second case item 3 is kept once, 99 is dropped and 1 follows; the ids not named are
  // then added in ascending order from 0.
  const Case cases[] = {
      {{{14, 1}, {13, 1}, {12, 1}, {11, 1}, {10, 1}, {9, 1}, {8, 1}, {7, 1}, {6, 1}, {5, 1}},
       {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 0, 1, 2, 3, 4}},
      {{{3, 0}, {3, 1}, {99, 1}, {1, 1}}, {3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    WriteFile("TradeViews.Header.pri", SummaryFile(c.saved));
    std::vector<int> ids;
    for (const auto& item : tradeviews::LoadSummaryItems()) ids.push_back(item.id);
    EXPECT_EQ(ids, c.ids);
  }
  // The first naming of item 3 (hidden) holds.
  EXPECT_EQ(tradeviews::LoadSummaryItems()[0].visible, 0);
}

}  // namespace
}  // namespace tvtest
