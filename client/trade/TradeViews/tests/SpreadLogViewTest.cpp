// The spread log view: rows of kind 20 delivered through the data view
// (a part count over five shows five lines and reads nothing past the row,
// none shows an empty message), the search box's type-24 filter in GBK
// with the return to the first row, and the column widths.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "Edits.h"
#include "LogView.h"
#include "SearchBox.h"
#include "ShapedGrid.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "platform/Codepage.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TLogView;
using tradeviews::TSpreadLogRow;

std::string LogRow(const char* time, std::uint32_t parts, int filled) {
  TSpreadLogRow row{};
  std::strcpy(row.Time, time);
  row.PartCount = parts;
  for (int i = 0; i < filled && i < 5; ++i) std::snprintf(row.Parts[i], sizeof row.Parts[i], "part %d", i);
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

class SpreadLogViewTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    Start();
    view_ = new TLogView();
    GetDataView().AddView(view_);
    mainForm_->AddInline(view_);
    view_->SetPos(0, 0);
    view_->SetSize(1000, 400);
  }
  void TearDown() override {
    GetDataView().RemoveView(view_);
    mainForm_->DelInline(view_);
    delete view_;
    TradeViewsTest::TearDown();
  }
  const tradeviews::TGridCellData* Cell(int row, int column) const {
    return view_->Grid()->FindCell({row, column});
  }
  TLogView* view_ = nullptr;
};

TEST_F(SpreadLogViewTest, RowsShowTheirTimeAndAtMostFiveParts) {
  // The rows are 669 bytes each and followed by nothing: a count of 9
  // read as 9 parts would read far past the row.
  Deliver(view_->TableName(), 0, {LogRow("09:30:01", 9, 5), LogRow("09:30:02", 0, 0), LogRow("09:30:03", 2, 2)}, 3);
  Pump();
  struct Case {
    int row;
    const wchar_t* time;
    int lines;
  };
  for (const Case& c : {Case{1, L"09:30:01", 5}, Case{2, L"09:30:02", 0}, Case{3, L"09:30:03", 2}}) {
    const tradeviews::TGridCellData* time = Cell(c.row, 0);
    ASSERT_NE(time, nullptr) << c.row;
    EXPECT_STREQ(time->text, c.time);
    const auto* message = static_cast<const tradeviews::TGridShapedData*>(Cell(c.row, 1));
    ASSERT_NE(message, nullptr) << c.row;
    ASSERT_EQ(message->kind, tradeviews::kCellShaped);
    EXPECT_EQ(message->lineCount, c.lines) << c.row;
    for (int i = 0; i < message->lineCount; ++i)
      EXPECT_EQ(std::wstring(message->lines[i].first), L"part " + std::to_wstring(i)) << c.row;
  }
  EXPECT_EQ(view_->Grid()->RowCount, 4);
  EXPECT_STREQ(Cell(0, 0)->text, L"#86");
  EXPECT_STREQ(Cell(0, 1)->text, L"#87");
  mainForm_->Show();
  mainForm_->Redraw();
  // The search box ends 4 pixels before the columns' right end (140 + 840).
  float x = 0, y = 0;
  view_->SearchBox()->GetFormPos(x, y);
  EXPECT_EQ(int(y), 2);
  EXPECT_EQ(int(x), 980 - 174);
  // A row is as tall as its lines: the first row's five lines push the
  // second row down.
  EXPECT_EQ(view_->Grid()->RowUnits[1], 5);
  EXPECT_EQ(view_->Grid()->RowUnits[2], 1);
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr || HasFailure())
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-log.png");
}

TEST_F(SpreadLogViewTest, ASearchSendsTheTextInGbkAndReturnsToTheFirstRow) {
  view_->Grid()->FirstShownRow = 4;
  link_.ClearTableCalls();
  const std::wstring text = L"撤单 ab";
  view_->SearchBox()->Edit()->SetText(text.c_str());
  view_->OnSearchChanged();
  const auto entries = FilterEntriesSent(view_->TableName());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, 24u);
  EXPECT_EQ(entries[0].second, platform::FromWide(text, platform::kCodePageGbk));  // not upper-cased
  EXPECT_EQ(view_->Grid()->FirstShownRow, view_->Grid()->FixedRows);
  EXPECT_EQ(view_->GetTopRow(), 0);
  const auto queries = Queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.back().Param1, 0);

  view_->SearchBox()->Edit()->SetText(L"");
  view_->OnSearchChanged();
  const auto empty = FilterEntriesSent(view_->TableName());
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].first, 24u);
  EXPECT_EQ(empty[0].second, "");
}

TEST_F(SpreadLogViewTest, TheMessageColumnKeeps560AndScrollingAsksForThePage) {
  for (const auto& [width, message] : {std::pair{600, 560}, std::pair{719, 560}, std::pair{1000, 840}}) {
    view_->SetSize(float(width), 400);
    EXPECT_EQ(view_->Grid()->GetColumnWidth(0), 140) << width;
    EXPECT_EQ(view_->Grid()->GetColumnWidth(1), message) << width;
  }
  link_.ClearTableCalls();
  view_->OnGridNotify(tradeviews::kGridScrolled, 0, 0, 0);
  EXPECT_EQ(Queries().size(), 1u);
  view_->OnGridNotify(tradeviews::kGridClick, 0, 0, 0);
  EXPECT_EQ(Queries().size(), 1u);
}

}  // namespace
}  // namespace tvtest
