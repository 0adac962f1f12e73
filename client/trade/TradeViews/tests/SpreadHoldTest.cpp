// The spread positions on 296-byte rows: the contract column by commodity
// type, the striped rows, the "SpeadHold" window's switch between the two
// tables (the key and the filter go out, the checked accounts stay), a long
// account list sent whole, and the embedded kind-8 grid that never shows
// the account column and filters by its host's choice.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "FilterList.h"
#include "GridCtrl.h"
#include "Lists.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpdHoldInfo.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"

namespace tvtest {
namespace {

using korvane::TSpreadPositionData;
using tradeviews::GetDataView;
using tradeviews::TSpdHoldInfo;
using tradeviews::TSpdHoldInfoEx;
using tradeviews::TSpreadHoldView;

// Builds one row as the raw bytes a table push carries. The row starts zeroed, so any field not
// set here reads as 0, and the string is made with an explicit length because the bytes contain
// zeros. Both texts go in by strcpy, so each must fit its field with its terminator.
std::string PositionRow(const char* account, const char* contract, double last = 1.5) {
  TSpreadPositionData row{};
  std::strcpy(row.Account, account);
  std::strcpy(row.ContractNo, contract);
  row.Price143 = 12.5;
  row.Qty151 = 3;
  row.Value215 = last;
  row.Value223 = -2;
  // Differs from Qty151 on purpose of telling the two apart: a cell that shows 7 took the long
  // total, one that shows 3 took the net quantity.
  row.Count256 = 7;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

class SpreadHoldTest : public TradeViewsTest {
 protected:
  std::wstring Cell(TSpdHoldInfo* view, int row, int id) const {
    const int position = view->ColumnPosition(id);
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({row, position});
    return position >= 0 && cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  }
};

TEST_F(SpreadHoldTest, TheContractColumnFollowsTheCommodityType) {
  struct Case {
    const char* contract;
    const wchar_t* shown;
  };
  // The second field picks the form: F joins commodity and month, Y shows the commodity alone, O
  // joins the commodity with its contract or, when there is none, adds an "O". The S contract
  // gives an empty text.
  const Case cases[] = {{"DCE|F|A|2309", L"A2309"},         {"DCE|Y|M", L"M"},
                        {"SHFE|O|CU|2309C68000", L"CU2309C68000"}, {"SHFE|O|CU", L"CUO"},
                        {"DCE|S|A|2305|2309", L""}};
  for (const Case& c : cases) {
    auto row = std::make_unique<TSpreadPositionData>();
    const std::string bytes = PositionRow("10001", c.contract);
    // The bytes go into a real row object, since CellText takes a TSpreadPositionData and not a
    // buffer.
    std::memcpy(row.get(), bytes.data(), sizeof *row);
    EXPECT_EQ(TSpdHoldInfo::CellText(*row, 0, nullptr), c.shown) << c.contract;
  }
}

TEST_F(SpreadHoldTest, EvenRowsAreHalfTransparentAndSplitColumnsCarryTheQuantity) {
  Start();
  auto view = std::make_unique<TSpdHoldInfoEx>(0);
  GetDataView().AddView(view.get());
  mainForm_->AddInline(view.get());
  view->SetPos(0, 0);
  view->SetSize(1000, 300);
  Deliver(view->TableName(), 0,
          {PositionRow("10001", "DCE|F|A|2309"), PositionRow("10001", "DCE|F|M|2309"), PositionRow("10001", "DCE|F|Y|2309")},
          3);
  Pump();
  const int column = view->ColumnPosition(0);
  float alpha[3] = {};
  // Three delivered rows make four grid rows: row 0 is not data, so delivered row n stands at grid
  // row n + 1.
  ASSERT_EQ(view->Grid()->RowCount, 4);
  for (int r = 1; r <= 3; ++r) {
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({r, column});
    ASSERT_NE(cell, nullptr) << r;
    alpha[r - 1] = cell->backColour.a;
  }
  // "Even" counts the delivered rows from 0, which are grid rows 1 and 3. They are compared with
  // grid row 2 rather than with a fixed alpha, so a change of the base colour does not matter as
  // long as the ratio stays one half.
  EXPECT_FLOAT_EQ(alpha[0], alpha[1] * 0.5f);
  EXPECT_FLOAT_EQ(alpha[2], alpha[1] * 0.5f);
  // On screen: the striped rows let the grid's own back (red here, so that
  // it differs from the rows' colour) show through.
  view->Grid()->Style.back = {1, 0, 0, 1};
  mainForm_->Show();
  mainForm_->Redraw();
  Pump();
  platform::gfx::RenderTarget* image = vorntest::BackBuffer(mainForm_);
  ASSERT_NE(image, nullptr);
  float gx = 0, gy = 0;
  view->Grid()->GetFormPos(gx, gy);
  // Samples a point 4 pixels in from the right edge of the column 9 cell, at half its height.
  // GetCellRect counts from the grid's corner, so the grid's place in the form is added to reach
  // the image's coordinates.
  auto pixelOf = [&](int row) {
    const D2D_RECT_F r = view->Grid()->GetCellRect({row, view->ColumnPosition(9)});
    return image->ReadPixel(int(gx + r.right - 4), int(gy + (r.top + r.bottom) / 2));
  };
  const auto striped = pixelOf(1), plain = pixelOf(2), stripedAgain = pixelOf(3);
  EXPECT_NE(striped, plain) << "an even row is drawn like an odd one";
  EXPECT_EQ(striped, stripedAgain);
  // The picture is written only when a check earlier in this test has already failed.
  if (::testing::Test::HasFailure()) image->SavePng("tradeviews-spread-positions-stripes.png");
  const auto* split = static_cast<const tradeviews::TGridSplitData*>(view->Grid()->FindCell({1, view->ColumnPosition(2)}));
  // The static_cast above checks nothing, so the kind is asserted before the split cell's own
  // fields are read.
  ASSERT_EQ(split->kind, tradeviews::kCellSplit);
  EXPECT_STREQ(split->second, L"7") << "the long total, never the net quantity";
  EXPECT_FLOAT_EQ(split->ratio, 0.38f);
  EXPECT_EQ(Cell(view.get(), 1, 9), L"7");
  // The embedded grid never shows the account column, nor offers it.
  const int account = view->ColumnPosition(1);
  // The hidden column keeps its place in the column list, so its position is still found; it is
  // hidden by being unavailable and having width 0.
  ASSERT_GE(account, 0);
  EXPECT_EQ(view->Columns()[std::size_t(account)].available, 0);
  EXPECT_EQ(view->Grid()->GetColumnWidth(account), 0);
  view->AutoSizeColumns();
  EXPECT_EQ(view->Grid()->GetColumnWidth(account), 0) << "fitting the widths shows it neither";
  EXPECT_EQ(view->RowKind(), 8);
  // The unique_ptr owns the view, while the data view and the form were handed its bare pointer.
  // Both must let go of it before it is destroyed at the end of the test.
  GetDataView().RemoveView(view.get());
  mainForm_->DelInline(view.get());
}

// Each side's heading shows that side: 买持仓 and 卖持仓 the long and short
// totals, 买今仓 and 卖今仓 the day's buy and sell fills. The row begins with
// the summary's net figures, a short position as a negative quantity.
TEST_F(SpreadHoldTest, EachSidesHeadingShowsThatSidesLotsWithoutASign) {
  TSpreadPositionData row{};
  std::strcpy(row.Account, "10001");
  std::strcpy(row.ContractNo, "DCE|F|M|2309");
  row.Price143 = 3850;  // net: 5 short from earlier days, 1 bought today
  // The field is unsigned, so -4 (5 short plus 1 bought) is held as 4294967292. None of the four
  // columns may show it, either in that form or with a sign.
  row.Qty151 = std::uint32_t(-4);
  row.Price155 = 3850;
  row.Qty163 = std::uint32_t(-5);
  row.Price179 = 3850;
  row.Qty187 = 5;
  row.Price191 = 3861;  // today's buy
  row.Qty199 = 1;
  row.Price260 = 3850;  // the short total
  // Column 4 must take its lots from here and column 3 from Qty199. The totals behind columns 2
  // and 5 are left at zero, so those must show "0" and not borrow a figure from the other side.
  row.Count268 = 4;
  struct Case {
    int id;
    const wchar_t* heading;
    double price;
    const wchar_t* lots;
  };
  const Case cases[] = {{2, L"买持仓", 0, L"0"}, {3, L"买今仓", 3861, L"1"}, {4, L"卖持仓", 3850, L"4"}, {5, L"卖今仓", 0, L"0"}};
  Start();
  for (const Case& c : cases) {
    std::wstring lots;
    // The price comes back as the result and the lots through the pointer; a caller that wants no
    // lots passes null, as the contract column's test does.
    const std::wstring price = TSpdHoldInfo::CellText(row, c.id, &lots);
    EXPECT_EQ(lots, c.lots) << c.heading;
    // Compared as numbers, so the count of decimals in the text is free. An empty text also
    // converts to 0.
    EXPECT_EQ(std::wcstod(price.c_str(), nullptr), c.price) << c.heading << " " << price;
  }
}

// A price wider than the column's default room ("68013···" at 107 pixels)
// widens its column, and a narrower one leaves it; the widths are not
// written to the user's layout file.
TEST_F(SpreadHoldTest, ASplitColumnGrowsToShowItsWholePrice) {
  Start();
  auto view = std::make_unique<TSpdHoldInfoEx>(0);
  GetDataView().AddView(view.get());
  mainForm_->AddInline(view.get());
  view->SetPos(0, 0);
  view->SetSize(1000, 300);
  TSpreadPositionData row{};
  std::strcpy(row.Account, "10001");
  std::strcpy(row.ContractNo, "SHFE|F|CU|2309");
  // The long price is wide and the short price below is narrow, so one row covers both a column
  // that must grow and one that must not.
  row.Price248 = 68013;
  row.Count256 = 2;
  row.Price260 = 1.5;
  row.Count268 = 1;
  const std::string bytes(reinterpret_cast<const char*>(&row), sizeof row);
  // The width and the layout file are read before the delivery, because the arriving row is what
  // sets off the fitting.
  const int before = view->Grid()->GetColumnWidth(view->ColumnPosition(4));
  const std::string layout = ReadFile("TradeViews.Header.pri");
  Deliver(view->TableName(), 0, {bytes}, 1);
  Pump();
  for (int id : {2, 4}) {
    const int position = view->ColumnPosition(id);
    const auto* cell = static_cast<const tradeviews::TGridSplitData*>(view->Grid()->FindCell({1, position}));
    ASSERT_NE(cell, nullptr) << id;
    // The ratio is the share of the column kept for the second text; the price gets the rest, less
    // the indent. At 107 pixels and a ratio of 0.38 that is 66.34 pixels before the indent is
    // taken off.
    const float room = float(view->Grid()->GetColumnWidth(position)) * (1 - cell->ratio) - float(cell->indent);
    EXPECT_GE(room, korvane::kit::MeasureText(cell->text, view->TextFormat()).width) << id << " " << cell->text;
  }
  EXPECT_EQ(view->Grid()->GetColumnWidth(view->ColumnPosition(4)), before) << "a short price keeps its width";
  EXPECT_EQ(ReadFile("TradeViews.Header.pri"), layout) << "the fitted widths went to the user's file";
  GetDataView().RemoveView(view.get());
  mainForm_->DelInline(view.get());
}

TEST_F(SpreadHoldTest, TheHostsChoiceFiltersTheEmbeddedGrid) {
  Start();
  auto view = std::make_unique<TSpdHoldInfoEx>(0);
  // This view is only registered for data and never placed on the form, so at the end it only has
  // to be removed from the data view.
  GetDataView().AddView(view.get());
  korvane::TAccountFilterRecord one{};
  one.Kind = 0;
  std::strcpy(one.User, "10001");
  // Drops the calls made while the view was registered, so that the two filters counted below come
  // from SetFilter alone.
  link_.ClearTableCalls();
  view->SetFilter(&one);
  auto filters = WholeFiltersSent();
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].first, 2u);
  // An account stands between two carets, so a search for the whole mark can't hit a longer number
  // that merely contains it.
  EXPECT_STREQ(filters[0].second.c_str(), "^10001^");
  EXPECT_EQ(filters[1].first, 0u);
  // None: the account entry goes out empty.
  link_.ClearTableCalls();
  view->SetFilter(nullptr);
  filters = WholeFiltersSent();
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_STREQ(filters[0].second.c_str(), "");
  GetDataView().RemoveView(view.get());
}

TEST_F(SpreadHoldTest, TheBoxSwitchesTablesAndKeepsTheCheckedAccounts) {
  // Fifteen accounts of 9 digits: their key is 150 characters long.
  std::vector<std::string> users;
  for (int i = 0; i < 15; ++i) users.push_back(std::to_string(100000001 + i));
  // The accounts are set before the window exists; its grid is expected to list all fifteen as
  // soon as it is built.
  for (const std::string& u : users) link_.SetUser(u, "S", true);
  Start();
  auto window = std::make_unique<TSpreadHoldView>();
  mainForm_->AddInline(window.get());
  window->SetPos(0, 0);
  window->SetSize(900, 400);
  TSpdHoldInfo* grid = window->Grid();
  EXPECT_EQ(grid->RowKind(), 9);
  ASSERT_EQ(grid->AccountRows().size(), users.size());
  for (auto& row : grid->AccountRows()) row.checked = 1;
  link_.ClearTableCalls();
  window->Box()->SetChecked(0);
  window->SwitchTable(true);
  EXPECT_EQ(grid->RowKind(), 8);
  // The test never adds this grid to the data view itself, so the registration checked here is the
  // window's own work, and it must hold after the switch too.
  EXPECT_TRUE(GetDataView().IsRegistered(grid));
  const std::vector<korvane::TTableOpenReq> keys = KeysSent(grid->TableName());
  ASSERT_FALSE(keys.empty());
  // Several keys may go out during the switch; the last one is the one that must name the new
  // table.
  EXPECT_EQ(keys.back().Kind, 8);
  std::string sent;
  int pieces = 0;
  for (const auto& [type, value] : WholeFiltersSent())
    if (type == 2) {
      // The pieces are joined in the order sent, so each account is looked for in the whole key
      // whichever piece carries it.
      sent += value.c_str();
      ++pieces;
      EXPECT_LE(std::strlen(value.c_str()), 100u);
    }
  EXPECT_EQ(pieces, 2) << "a 150-character key in two pieces, never cut";
  for (const std::string& u : users) EXPECT_NE(sent.find("^" + u + "^"), std::string::npos) << u;
  for (const auto& row : grid->AccountRows()) EXPECT_EQ(row.checked, 1);
  // The second tab shows the local positions alone.
  window->SelectTab(1);
  EXPECT_FALSE(grid->IsShow());
  EXPECT_FALSE(window->Box()->IsShow());
  window->SelectTab(0);
  EXPECT_TRUE(grid->IsShow());
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
    mainForm_->Show();
    mainForm_->Redraw();
    Pump();
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-hold.png");
  }
  mainForm_->DelInline(window.get());
}

TEST_F(SpreadHoldTest, TheFilterPopupsOpenAboveTheirDropDowns) {
  link_.SetUser("10001", "S", true);
  Start();
  auto window = std::make_unique<TSpreadHoldView>();
  mainForm_->AddInline(window.get());
  window->SetPos(0, 0);
  window->SetSize(900, 400);
  mainForm_->Show();
  Pump();
  int fx = 0, fy = 0;
  mainForm_->GetPos(fx, fy);
  for (int i = 0; i < 2; ++i) {
    window->OpenFilter(i);
    tradeviews::TFilterList* popup = window->Popup(i);
    ASSERT_NE(popup, nullptr);
    float dx = 0, dy = 0;
    ASSERT_TRUE(window->DropDown(i)->GetFormPos(dx, dy));
    int px = 0, py = 0;
    popup->Form()->GetPos(px, py);
    // The drop-down's place is relative to the form, so the form's own position is added, then 10
    // pixels to the right: a form at 100 with a drop-down at 40 puts the pop-up at 150.
    EXPECT_EQ(px, fx + int(dx) + 10) << i;
    // The pop-up's bottom edge meets the drop-down's top edge. With the drop-down's top at 380 and
    // a pop-up 200 high, the pop-up starts at 180.
    EXPECT_EQ(py + popup->PopupHeight(), fy + int(dy)) << "the pop-up covers its drop-down " << i;
    popup->Close();
  }
  mainForm_->DelInline(window.get());
}

}  // namespace
}  // namespace tvtest
