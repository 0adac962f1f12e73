// The spread orders view and its detail panel against the ClientLink fake,
// on 1,578-byte rows: per-leg columns, decimals from the row, server-side
// sorting, the filters (the account key in whole 100-character pieces), the
// in-place re-pricing (cancel first, nothing more when it is refused) and
// the detail panel (retargeted per parent, stopped on close, gone with its
// view).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BaseFrame.h"
#include "DataView.h"
#include "GridCtrl.h"
#include "GridTypes.h"
#include "SpdOrderInfo.h"
#include "SpdSubDetail.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using korvane::TExt1Data;
using tradeviews::GetDataView;
using tradeviews::TSpdOrderInfo;

// Each built row carries this key in Text42, and the re-pricing test compares the resent order
// with it, so both sides must use the one constant.
constexpr const char* kSpread = "DCE|S|A|2305|2309";

// The defaults describe an order whose price can be edited in place: state '2' opens the editor,
// while the re-pricing test switches to '6' to keep it shut.
struct SpreadSpec {
  std::int32_t id = 12;
  char state = '2';
  char direct = 'B';
  double price = 12.5;
  std::uint32_t decimals = 1;
  std::uint8_t trigger = '1';
};

// Builds one record as raw bytes. Zeroing it first matters: unset texts end at once and unset legs
// read as empty, which is what the leg count relies on.
std::string SpreadRow(const SpreadSpec& s) {
  auto r = std::make_unique<TExt1Data>();
  std::memset(r.get(), 0, sizeof *r);
  korvane::TExt1InsertReq& q = r->Insert;
  std::strcpy(q.Text42, kSpread);
  std::strcpy(q.LegText[0], "DCE|F|A|2305");
  std::strcpy(q.LegText[1], "DCE|F|A|2309");
  std::strcpy(q.LegText[3], "DCE|F|A|2401");  // after an empty leg: not a leg
  q.LegByte1[0] = 'B';
  q.LegByte1[1] = 'S';
  q.LegByte4[0] = 'm';
  q.LegByte4[1] = 'L';
  // Only the second leg gets a value here, so the types column shows "+1.5" on one side of its
  // slash.
  q.LegValue2[1] = 1.5;
  q.LegValue1[0] = 7;
  q.LegValue1[1] = 8;
  q.Direct = std::uint8_t(s.direct);
  q.OrderPrice = s.price;
  // Copied as four raw bytes, so a count such as 4,000,000,000 reaches the view unchanged and the
  // view has to limit it.
  std::memcpy(&q.PriceDecimals, &s.decimals, 4);
  q.TriggerCond = s.trigger;
  q.Value834 = 3;
  r->RecordId = s.id;
  r->State = s.state;
  // These quantities are what column 9 joins as "1/2". The match quantity is set for the second
  // leg alone, so column 18 reads "0/1" and a zero leg still keeps its place.
  r->LegOrderQty[0] = 1;
  r->LegOrderQty[1] = 2;
  r->LegMatchQty[1] = 1;
  // One text feeds two columns: the part before the space is the date in column 15, the part after
  // it the time in column 16.
  std::strcpy(r->DateTime, "2023-06-01 09:31:05");
  return std::string(reinterpret_cast<const char*>(r.get()), sizeof *r);
}

// Puts rows straight into the view's page and fills the grid from it, with no answer travelling
// through the data view. Total equals count, so the page is the whole table. Grid row 0 is the
// header, so rows[0] lands in grid row 1.
void LoadPage(tradeviews::TDataInfo& view, const std::vector<std::string>& rows) {
  tradeviews::TViewPage& page = view.Page();
  page.first = 0;
  page.count = std::uint32_t(rows.size());
  page.total = std::int32_t(rows.size());
  page.rowSize = sizeof(TExt1Data);
  page.records.clear();
  for (const std::string& r : rows) page.records.emplace_back(r.begin(), r.end());
  view.FillRows(0);
}

std::wstring Cell(const TSpdOrderInfo& view, int gridRow, int columnId) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({gridRow, view.ColumnPosition(columnId)});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

class SpreadOrdersTest : public TradeViewsTest {
 protected:
  std::vector<std::string> Calls(const std::string& op) const { return TableCallBytes(op); }
  std::vector<std::pair<std::uint32_t, std::string>> Filters() const { return WholeFiltersSent(); }
  std::vector<korvane::TTableOpenReq> Keys(const std::string& table) const { return KeysSent(table); }
  // Starts the fixture itself, so a test prepares nothing that needs a started client before
  // calling it. The form and the data view get bare pointers while the caller owns the view, which
  // is why each view made here ends in Drop.
  std::unique_ptr<TSpdOrderInfo> Make() {
    Start();
    auto view = std::make_unique<TSpdOrderInfo>(0);
    mainForm_->AddInline(view.get());
    view->SetPos(0, 0);
    view->SetSize(1100, 400);
    GetDataView().AddView(view.get());
    return view;
  }
  // The form must let go of the view before it is freed, or it would keep a pointer to a dead
  // child.
  void Drop(std::unique_ptr<TSpdOrderInfo>& view) {
    mainForm_->DelInline(view.get());
    view.reset();
  }
};

TEST_F(SpreadOrdersTest, LegsJoinWithOneSlashAndDecimalsFromTheRowAreHeldToTen) {
  auto view = Make();
  SpreadSpec plain;
  SpreadSpec wild;
  wild.id = 13;
  wild.decimals = 4000000000u;
  wild.direct = 'S';
  LoadPage(*view, {SpreadRow(plain), SpreadRow(wild)});
  // A picture is written only on request. The checks below read grid cells and need no drawing.
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
    mainForm_->Show();
    mainForm_->Redraw();
    Pump();
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-orders.png");
  }
  // Legs 0 and 1 have texts and leg 2 is empty, so counting stops at 2 and never reaches the text
  // in leg 3.
  EXPECT_EQ(TSpdOrderInfo::LegCount(*reinterpret_cast<const TExt1Data*>(view->Page().records[0].data())), 2);
  EXPECT_EQ(Cell(*view, 1, 0), L"00000012");
  EXPECT_EQ(Cell(*view, 1, 9), L"1/2");
  EXPECT_EQ(Cell(*view, 1, 17), L"7/8");
  EXPECT_EQ(Cell(*view, 1, 18), L"0/1");
  EXPECT_EQ(Cell(*view, 1, 8), L"12.5");
  const std::wstring types = Cell(*view, 1, 10);
  // Two legs need one separator. A second slash would mean the stray fourth leg had been joined
  // in.
  EXPECT_EQ(std::count(types.begin(), types.end(), L'/'), 1) << types;
  EXPECT_NE(types.find(L"+1.5"), std::wstring::npos) << types;
  EXPECT_EQ(Cell(*view, 1, 15), L"2023-06-01");
  EXPECT_EQ(Cell(*view, 1, 16), L"09:31:05");
  EXPECT_EQ(Cell(*view, 1, 21), L"3");
  // Decimals of 4,000,000,000: ten, not a printf precision off the scale.
  EXPECT_EQ(Cell(*view, 2, 8), L"12.5000000000");
  // The per-leg value follows the same limit as the price: 1.5 is written with ten decimals.
  EXPECT_NE(Cell(*view, 2, 10).find(L"+1.5000000000"), std::wstring::npos);
  // A sell spread shows each leg the other way round.
  EXPECT_EQ(Cell(*view, 1, 4), Cell(*view, 2, 4).substr(Cell(*view, 2, 4).find(L'/') + 1) + L"/" +
                                   Cell(*view, 2, 4).substr(0, Cell(*view, 2, 4).find(L'/')));
  // Passes both when the layout has no column 1 and when it has one marked as not available.
  EXPECT_EQ(view->ColumnPosition(1) >= 0 ? view->Columns()[std::size_t(view->ColumnPosition(1))].available : 0, 0)
      << "column 1 is never shown";
  Drop(view);
}

TEST_F(SpreadOrdersTest, AHeaderClickSortsOnTheServerMarkThreeFlagOneThenTwoZero) {
  auto view = Make();
  const int column = view->ColumnPosition(2);
  ASSERT_GE(column, 0);
  // Checks the cell's kind before the cast, since only a header cell has a sort mark. A missing or
  // different cell gives -1, which matches no expected mark.
  auto mark = [&] {
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({0, column});
    return cell != nullptr && cell->kind == tradeviews::kCellHeader
               ? static_cast<const tradeviews::TGridHeaderData*>(cell)->sortMark
               : -1;
  };
  // Before any click the column carries mark 1, which the clicks below never bring back.
  EXPECT_EQ(mark(), 1);
  struct Step {
    int mark;
    std::uint8_t flag;
  };
  // The first click sorts with flag 1 and mark 3, the second turns it to flag 0 and mark 2, and
  // the third returns to the first state, so clicks alternate between two orders.
  for (const Step& step : {Step{3, 1}, Step{2, 0}, Step{3, 1}}) {
    // Cleared for each step, so that the single key request found below belongs to this click.
    link_.ClearTableCalls();
    view->OnCellClick(tradeviews::GridPair(0, column));
    const auto keys = Keys(view->TableName());
    ASSERT_EQ(keys.size(), 1u);
    // The server numbers its sort columns differently: column id 2 in the view goes out as 9.
    EXPECT_EQ(keys[0].SortColumn, 9);
    EXPECT_EQ(keys[0].SortDescending, step.flag);
    EXPECT_EQ(mark(), step.mark);
  }
  link_.ClearTableCalls();
  view->OnCellClick(tradeviews::GridPair(0, view->ColumnPosition(3)));
  EXPECT_TRUE(Keys(view->TableName()).empty()) << "column 3 does not sort";
  Drop(view);
}

TEST_F(SpreadOrdersTest, OnlyAWaitingOrderIsRePricedInPlaceAndTheSamePriceSendsNothing) {
  auto view = Make();
  mainForm_->Show();
  SpreadSpec waiting;
  SpreadSpec filled;
  filled.state = '6';
  LoadPage(*view, {SpreadRow(waiting), SpreadRow(filled)});
  const int price = view->ColumnPosition(8);
  // Grid row 2 holds the order in state '6'. The price column is right, so the state alone keeps
  // the editor shut.
  view->OnCellClick(tradeviews::GridPair(2, price));
  EXPECT_FALSE(view->PriceEditShown()) << "state '6' opens no editor";
  view->OnCellClick(tradeviews::GridPair(1, view->ColumnPosition(3)));
  EXPECT_FALSE(view->PriceEditShown()) << "another column opens no editor";
  view->OnCellClick(tradeviews::GridPair(1, price));
  ASSERT_TRUE(view->PriceEditShown());
  EXPECT_EQ(view->PriceEditText(), L"12.5");
  // Scrolling hides it without sending.
  link_.ClearTableCalls();
  view->OnNotify(tradeviews::kGridScrolled, 0, 0, 0);
  EXPECT_FALSE(view->PriceEditShown());
  // Committing after the editor was hidden must do nothing, or a price left in it would go out
  // after a scroll.
  view->CommitPriceEdit();
  EXPECT_TRUE(Calls("CancelExt1").empty());
  // The same price typed again sends nothing.
  ASSERT_TRUE(view->BeginPriceEdit(1));
  // "12.50" differs from "12.5" as text but not as a number, so the comparison has to be made on
  // the value.
  view->SetPriceEditText(L"12.50");
  view->CommitPriceEdit();
  EXPECT_TRUE(Calls("CancelExt1").empty());
  EXPECT_TRUE(Calls("InsertExt1").empty());
  // A new price: the cancel of order 12, then the order again at 12.7.
  ASSERT_TRUE(view->BeginPriceEdit(1));
  view->SetPriceEditText(L"12.7");
  view->CommitPriceEdit();
  // One of each is the whole exchange. A second insert would place the order twice, and an insert
  // without the cancel would leave the old order working beside the new one.
  const auto cancels = Calls("CancelExt1"), inserts = Calls("InsertExt1");
  ASSERT_EQ(cancels.size(), 1u);
  ASSERT_EQ(inserts.size(), 1u);
  std::uint32_t id = 0;
  // The cancel's payload starts with the order id. It is copied out because a string's bytes need
  // not be aligned for an integer.
  std::memcpy(&id, cancels[0].data(), 4);
  EXPECT_EQ(id, 12u);
  // The new order is built from the row: the spread key comes back unchanged and only the price is
  // the typed one.
  korvane::TExt1InsertReq sent;
  std::memcpy(&sent, inserts[0].data(), sizeof sent);
  EXPECT_DOUBLE_EQ(sent.OrderPrice, 12.7);
  EXPECT_STREQ(sent.Text42, kSpread);
  Drop(view);
}

TEST_F(SpreadOrdersTest, ACancelThatCannotBeWrittenSendsNoNewOrderAndSaysSo) {
  auto view = Make();
  LoadPage(*view, {SpreadRow(SpreadSpec{})});
  ASSERT_TRUE(view->BeginPriceEdit(1));
  view->SetPriceEditText(L"13");
  link_.ClearTableCalls();
  // The fake refuses one cancel. The insert depends on the cancel's result, so this refusal has to
  // stop the re-pricing halfway.
  link_.FailOrderActions("CancelExt1", 1);
  // Boxes shown earlier stay in the list, so the check is for one more than this count.
  const std::size_t boxes = panels_.BoxTexts().size();
  view->CommitPriceEdit();
  EXPECT_TRUE(Calls("InsertExt1").empty()) << "the old order may still work: no second one";
  ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
  EXPECT_EQ(panels_.BoxTexts().back(), L"#992");
  Drop(view);
}

TEST_F(SpreadOrdersTest, TheAccountKeyGoesOutInWholePiecesAfterTheStateEntry) {
  auto view = Make();
  korvane::TAccountFilterRecord group{};
  group.Kind = 1;
  group.Count = 15;  // 15 x "^1000000N^" (10 bytes each): 150 characters
  for (std::uint32_t i = 0; i < group.Count; ++i)
    std::snprintf(group.Entries[i].User, sizeof group.Entries[i].User, "%08u", 10000000 + i);
  // The state is checked before the filter is set, because the filter request sends the state
  // entry together with the accounts.
  tradeviews::TFilterList::SetChecked(view->StateRows(), "^2^");
  link_.ClearTableCalls();
  view->SetFilter(&group);
  const auto filters = Filters();
  // One state entry and two account pieces: 150 characters do not fit in one piece of 100.
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].first, 13u);
  // Going through c_str() cuts the value at its first zero byte, so padding behind the text does
  // not count.
  EXPECT_EQ(std::string(filters[0].second.c_str()), "^2^");
  std::string joined;
  for (std::size_t i = 1; i < filters.size(); ++i) {
    EXPECT_EQ(filters[i].first, 2u);
    const std::string piece = filters[i].second.c_str();
    EXPECT_LE(piece.size(), 100u);
    // A caret at both ends shows that no user number was split between two pieces. Half a number
    // would match the wrong accounts or none.
    EXPECT_EQ(piece.front(), '^');
    EXPECT_EQ(piece.back(), '^');
    joined += piece;
  }
  // The joined pieces have the full length again, so no entry was dropped at the boundary or sent
  // twice.
  EXPECT_EQ(joined.size(), 150u);
  EXPECT_EQ(joined.substr(0, 10), "^10000000^");
  // No filter: the state entry alone.
  link_.ClearTableCalls();
  view->SetFilter(nullptr);
  // Clearing the account filter leaves the checked state in force, so that entry still goes out.
  EXPECT_EQ(Filters().size(), 1u);
  Drop(view);
}

TEST_F(SpreadOrdersTest, TheDetailPanelFollowsEachParentAndStopsWhenClosed) {
  auto view = Make();
  SpreadSpec a;
  a.id = 21;
  SpreadSpec b;
  b.id = 22;
  LoadPage(*view, {SpreadRow(a), SpreadRow(b)});
  tradeviews::TSpdSubDetail<TExt1Data>* detail = view->Detail();
  // The panel and its frame exist as soon as the view does. Opening only points them at a parent
  // and turns the refresh on.
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(detail->Frame(), nullptr);
  const std::string child = detail->List()->TableName();
  EXPECT_EQ(detail->List()->Key().PushEnabled, 0) << "nothing refreshed before the first opening";
  // Finds the parent filter among those sent. The id travels as an eight-byte double, hence the
  // copy into one, and -1 means no such filter went out.
  auto parentOf = [&]() -> double {
    for (const auto& [kind, value] : Filters())
      if (kind == 14) {
        double id = 0;
        std::memcpy(&id, value.data(), 8);
        return id;
      }
    return -1;
  };
  // The second row is opened while the panel still shows the first, so this also covers
  // retargeting an open panel.
  for (const auto& [row, id] : {std::pair{1, 21.0}, std::pair{2, 22.0}}) {
    link_.ClearTableCalls();
    view->OnCellDblClick(tradeviews::GridPair(row, 0));
    EXPECT_EQ(parentOf(), id);
    const auto keys = Keys(child);
    ASSERT_FALSE(keys.empty());
    // The last key request counts, since it is the one that leaves the list's state on the server.
    EXPECT_EQ(keys.back().PushEnabled, 1);
    EXPECT_EQ(keys.back().IntervalMs, 120) << "child orders of a spread order keep the list interval";
    EXPECT_TRUE(detail->Frame()->IsShow());
  }
  // Closing the frame (its close button hides it) stops the refresh.
  link_.ClearTableCalls();
  // Hands the panel the frame's hidden message directly, so the reaction is tested without a real
  // click.
  detail->OnUserMsg(korvane::kFrameMsgHidden, 0, 0);
  ASSERT_FALSE(Keys(child).empty());
  EXPECT_EQ(Keys(child).back().PushEnabled, 0);
  Drop(view);
}

TEST_F(SpreadOrdersTest, AnAlgorithmOrdersChildrenRefreshEveryThousandMilliseconds) {
  Start();
  // This panel stands alone, with no orders view around it. The parent's record type selects the
  // behaviour: here the child rows are of kind 29 and the interval is 1000 instead of 120.
  tradeviews::TSpdSubDetail<korvane::TExt2Data> detail;
  EXPECT_EQ(detail.List()->RowKind(), 29);
  korvane::TExt2Data parent{};
  parent.RecordId = 5;
  link_.ClearTableCalls();
  detail.Open(parent, 5);
  const auto keys = Keys(detail.List()->TableName());
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back().IntervalMs, 1000);
  EXPECT_EQ(keys.back().PushEnabled, 1);
}

TEST_F(SpreadOrdersTest, TheDetailPanelAndItsFrameGoWithTheView) {
  // Counted before the view is made, because the view brings its panel's frame with it even if the
  // panel is never opened.
  const int before = funcpanels::LiveFrames();
  auto view = Make();
  LoadPage(*view, {SpreadRow(SpreadSpec{})});
  view->OnCellDblClick(tradeviews::GridPair(1, 0));
  korvane::IBaseFrm* frame = view->Detail()->Frame();
  ASSERT_NE(frame, nullptr);
  // The name is copied now, since the list that owns it is gone after Drop.
  const std::string child = view->Detail()->List()->TableName();
  EXPECT_GT(funcpanels::LiveFrames(), before);
  Drop(view);
  // Messages still queued are handled before counting, so a frame that goes away through the
  // message loop is not taken for one left behind.
  Pump();
  EXPECT_EQ(funcpanels::LiveFrames(), before) << "a frame left behind would call the freed list";
  EXPECT_FALSE(GetDataView().IsRegistered(nullptr));
  link_.ClearTableCalls();
  // Asking by name sends a query only for a table that is still registered, so silence proves the
  // child list has left.
  GetDataView().RequestTable(child.c_str(), false);
  EXPECT_TRUE(Queries().empty()) << "the child list is off the data view";
}

}  // namespace
}  // namespace tvtest
