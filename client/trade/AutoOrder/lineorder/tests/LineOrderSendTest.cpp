// Line orders and position-line stops as the window sends them: the
// request bytes ClientLink's fake keeps (golden offsets of TOrderInsertReq
// and TConditionOrder), the questions and refusals on the way, the
// automatic stops of the trading settings and the quantity prompt of a
// dragged position line.
#include <cstddef>
#include <cstring>

#include "DrawLineQtyModalWin.h"
#include "LineOrderFixture.h"
#include "ModalSteps.h"
#include "korvane/FuncPanelsApi.h"

namespace autoorder_line_test {
namespace {

// The cover modes, ticks and denominators noted here hold because SetUp registers the contracts
// with the same values; change both together.
constexpr const char kCu[] = "SHFE|F|CU|2309";  // cover 'T', tick 10
constexpr const char kAg[] = "SHFE|F|AG|2312";  // cover 'C', tick 0.05, denominator 1
constexpr const char kZb[] = "CBOT|F|ZB|2312";  // no open/close, tick 0.05, denominator 8
constexpr const char kIf[] = "CFFEX|F|IF|2309";  // cover 'C', tick 1

// Copies the bytes out because fields such as the double at 217 are not aligned. Nothing checks
// the range: offset plus the size of T must lie within the string.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Shared by the three suites through the aliases below. It adds four contracts with different
// terms and one usable account to the window fixture, and keeps a block 4 of its own that a case
// edits and then hands over with Store.
class LineSendFixture : public LineOrderFixture {
 protected:
  void SetUp() override {
    // The base comes first: it sets up the form and services and stores an initial block 4, which
    // Store later replaces.
    LineOrderFixture::SetUp();
    Futures("SHFE|F|CU", 10, 1, 'T', kCu);
    Futures("SHFE|F|AG", 0.05, 1, 'C', kAg);
    Futures("CBOT|F|ZB", 0.05, 8, 'N', kZb);
    Futures("CFFEX|F|IF", 1, 1, 'C', kIf);
    // Ready and with a cloud session by default; Line and PositionLine name this same account.
    Account("10001", "S1");
  }
  // The group member's exchange is the commodity's text before the first bar, "SHFE" for
  // "SHFE|F|CU".
  void Futures(const std::string& commodity, double tick, std::uint16_t denominator, char cover, const char* contract) {
    link.AddCommodity(commodity, commodity, 2);
    link.SetCommodityTerms(commodity, 2, tick, 0, 10, denominator);
    link.SetCoverMode(commodity, cover);
    link.AddContract(contract);
    link.AddGroupMember("S1", commodity.substr(0, commodity.find('|')), commodity);
  }
  // Block 4 with the line-order settings a case changes.
  korvane::TAdvancedCfg cfg{};
  // Writes both copies, ClientLink's and the plug-in's, so that they agree whichever one is read.
  // The block is replaced whole: the 77 that the base fixture put into iCancelCountLimit, and that
  // LongTimeWrites expects, becomes the 0 of `cfg`.
  void Store() {
    link.SetConfigBlock(4, &cfg, sizeof cfg);
    autoorder::StoreConfigBlock(4, &cfg);
  }
  // Quantities of 0 stand for no position, which suits opening lines; a close line has to pass
  // what is held.
  static korvane::TLineOrderReq Line(const char* contract, double line, double last, std::int32_t longQty = 0,
                                     std::int32_t shortQty = 0) {
    korvane::TLineOrderReq r{};
    std::strcpy(r.ContractNo, contract);
    r.LinePrice = line;
    r.LastPrice = last;
    std::strcpy(r.UserNo, "10001");
    std::strcpy(r.Sign, "S1");
    r.LongQty = longQty;
    r.ShortQty = shortQty;
    return r;
  }
  int Report(int mode, const korvane::TLineOrderReq& r) { return ReportLine(mode, r, 0); }
  std::vector<std::string> Plain() const { return link.OrderRequests("InsertOrder"); }
  std::vector<std::string> WithStops() const { return link.OrderRequests("InsertConditionOrder"); }
  // With nothing sent it gives 357 zero bytes, so a case that reads fixed offsets fails its
  // expectations instead of reading past the end.
  std::string LastPlain() const {
    const auto sent = Plain();
    return sent.empty() ? std::string(357, '\0') : sent.back();
  }
};

using AutoOrderLineSend = LineSendFixture;
using AutoOrderLineStops = LineSendFixture;
using AutoOrderPositionLine = LineSendFixture;

// Follows one request field by field. The line at 100.07 goes to 100.05 on the 0.05 grid, and
// since the last price of 100.5 lies above it the condition is 'L'.
TEST_F(AutoOrderLineSend, TheRequestOfABuyLine) {
  cfg.iDrawLineSendPrcType = 0;
  cfg.iDrawLineOverPoint = 3;
  Store();
  Make();
  Ui().qty->SetValue(4);
  EXPECT_EQ(Report(0, Line(kAg, 100.07, 100.5)), 0);
  const std::string r = LastPlain();
  ASSERT_EQ(r.size(), 357u);
  // The texts sit in fixed fields starting at 0, 21 and 42; building a string from the pointer
  // stops at the terminator.
  EXPECT_EQ(std::string(r.data()), "10001");
  EXPECT_EQ(std::string(r.data() + 21), "S1");
  EXPECT_EQ(std::string(r.data() + 42), kAg);
  EXPECT_EQ(r[143], 'd');
  EXPECT_EQ(r[144], '2');
  EXPECT_EQ(r[145], '0');
  EXPECT_EQ(r[167], 'B');
  EXPECT_EQ(r[168], 'O');
  EXPECT_EQ(r[169], 'T');
  EXPECT_NEAR(At<double>(r, 170), 3 * 0.05, 1e-12);  // 'L' with 3 ticks over
  EXPECT_EQ(At<std::int32_t>(r, 178), 4);
  EXPECT_NEAR(At<double>(r, 217), 100.05, 1e-9);  // on the tick grid
  EXPECT_EQ(r[225], 'L');
  EXPECT_EQ(r[226], 'L');  // below the last price
  EXPECT_EQ(r[227], 'D');
  EXPECT_EQ(r[295], 'L');
  // Accepted: the mode is cleared; the chart's end request follows anyway.
  EXPECT_EQ(win->Mode(), -1);
  EXPECT_NE(win->LastRequestId(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

// One window serves all rows while block 4 changes between them, so the case also shows that the
// settings are taken at each report and not just when the window is made.
TEST_F(AutoOrderLineSend, TickGridTriggerSideValidityAndPriceModes) {
  Make();
  struct Row {
    const char* contract;
    int mode;
    double line, last;
    std::int32_t priceType, ticks;
    std::uint8_t longTime;
    double trigger;
    char condition, direct, offset, priceMode;
    double orderPrice;
    char valid;
  };
  // Types 0 to 4 give 'L', 'M', 'Q', 'm' and 'A'. For 'L', 'M' and 'Q' the price field holds a
  // distance, ticks times tick size: 2 x 0.05 = 0.10. 'm' leaves it 0 even with 5 ticks set, and
  // 'A' holds a full price.
  const Row rows[] = {
      {kAg, 0, 100.07, 100.5, 0, 2, 0, 100.05, 'L', 'B', 'O', 'L', 0.10, '0'},
      {kZb, 0, 100.07, 99, 1, 2, 1, 100.07, 'G', 'B', 'N', 'M', 0.10, '1'},  // fractions keep the line
      {kIf, 1, 4000, 4000, 2, 1, 0, 4000, 'G', 'S', 'O', 'Q', 1, '0'},     // at the last price
      {kIf, 1, 4000, 4010, 3, 5, 0, 4000, 'L', 'S', 'O', 'm', 0, '0'},
      {kIf, 0, 4000, 4010, 4, 2, 0, 4000, 'L', 'B', 'O', 'A', 4002, '0'},  // 'A': trigger + 2 ticks
      {kIf, 1, 4000, 3990, 4, 2, 0, 4000, 'G', 'S', 'O', 'A', 3998, '0'},  // a sell: - 2 ticks
      {kIf, 0, 4000, 4010, 9, 2, 0, 4000, 'L', 'B', 'O', 'L', 2, '0'},     // any other type: 'L'
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.contract) + " " + std::to_string(row.priceType));
    cfg.iDrawLineSendPrcType = row.priceType;
    cfg.iDrawLineOverPoint = row.ticks;
    cfg.bLongTimeType = row.longTime;
    Store();
    // Report presses the mode button again for each row, as an accepted line clears the mode.
    ASSERT_EQ(Report(row.mode, Line(row.contract, row.line, row.last)), 0);
    const std::string r = LastPlain();
    EXPECT_NEAR(At<double>(r, 217), row.trigger, 1e-9);
    EXPECT_EQ(r[226], row.condition);
    EXPECT_EQ(r[167], row.direct);
    EXPECT_EQ(r[168], row.offset);
    EXPECT_EQ(r[295], row.priceMode);
    EXPECT_NEAR(At<double>(r, 170), row.orderPrice, 1e-9);
    EXPECT_EQ(r[145], row.valid);
  }
  // One request per row, so no row was judged by the request of the row before.
  EXPECT_EQ(Plain().size(), std::size(rows));
}

// With the box hidden the quantity comes from the commodity's row in list 1: no row gives 1, a row
// of 6 gives 6, and a row of 0 is refused rather than raised to 1.
TEST_F(AutoOrderLineSend, TheDefaultQuantityListWithTheBoxHidden) {
  cfg.bUseDefaultQty = 1;
  Store();
  Make();
  ASSERT_FALSE(Ui().qty->IsShow());
  EXPECT_EQ(Report(0, Line(kIf, 4000, 4010)), 0);
  EXPECT_EQ(At<std::int32_t>(LastPlain(), 178), 1);  // no row: 1
  korvane::TDefaultOrderQtyRow row{};
  std::strcpy(row.Key, "CFFEX|F|IF");
  row.Value1 = 6;
  // The row travels as raw bytes with its size given, because a string built from the pointer
  // alone would end at the first zero byte.
  link.SetConfigValue(1, "CFFEX|F|IF", std::string(reinterpret_cast<const char*>(&row), sizeof row));
  EXPECT_EQ(Report(0, Line(kIf, 4000, 4010)), 0);
  EXPECT_EQ(At<std::int32_t>(LastPlain(), 178), 6);
  // A row of no quantity, and an emptied box: text 123, nothing sent.
  row.Value1 = 0;
  link.SetConfigValue(1, "CFFEX|F|IF", std::string(reinterpret_cast<const char*>(&row), sizeof row));
  EXPECT_EQ(Report(0, Line(kIf, 4000, 4010)), -1);
  EXPECT_EQ(Boxes().back(), Text(123));
  cfg.bUseDefaultQty = 0;
  Store();
  // Laid out again after the setting changed, so that the quantity is taken from the box, which is
  // then emptied.
  win->Layout(false);
  Ui().qty->SetText(L"");
  EXPECT_EQ(Report(0, Line(kIf, 4000, 4010)), -1);
  // Only the requests for 1 and 6 went out; both refusals left the count alone.
  EXPECT_EQ(Plain().size(), 2u);
}

// The side of a close follows from the position: only long gives 'S', and with both sides held the
// trader is asked. The refusals at the end each lack one thing a line needs.
TEST_F(AutoOrderLineSend, CloseLinesAskWhichSideAndRefuseWhatCannotClose) {
  Make();
  // Long and short held: the two-button question, its answer the side.
  struct Answer {
    int answer;
    char direct;  // 0: nothing sent
  };
  // The first button closes the long side with 'S', the second the short side with 'B'. Closing
  // the box gives -1 and no request.
  for (const Answer& a : {Answer{korvane::kBoxFirst, 'S'}, Answer{korvane::kBoxSecond, 'B'}, Answer{korvane::kBoxClosed, 0}}) {
    SCOPED_TRACE(a.answer);
    const std::size_t before = Plain().size();
    // Scripted beforehand, since the box is answered inside the report call.
    funcs.ScriptBoxAnswer(a.answer);
    const int rc = Report(2, Line(kAg, 100, 101, 2, 3));
    EXPECT_EQ(rc, a.direct != 0 ? 0 : -1);
    EXPECT_EQ(Boxes().back(), Text(259));
    EXPECT_EQ(funcs.BoxTitles().back(), Text(77));
    EXPECT_EQ(funcs.BoxStyles().back(), korvane::kBoxCustom);
    // An assertion, because the checks after it read the last request and would otherwise look at
    // an older one.
    ASSERT_EQ(Plain().size(), before + (a.direct != 0 ? 1 : 0));
    if (a.direct != 0) {
      EXPECT_EQ(LastPlain()[167], a.direct);
      EXPECT_EQ(LastPlain()[168], 'C');
      EXPECT_EQ(LastPlain()[227], 'D');
    }
  }
  // The second close kind: its own question, 'J'.
  funcs.ScriptBoxAnswer(korvane::kBoxFirst);
  EXPECT_EQ(Report(3, Line(kAg, 100, 101, 2, 3)), 0);
  EXPECT_EQ(Boxes().back(), Text(260));
  EXPECT_EQ(funcs.BoxTitles().back(), Text(79));
  // The byte at 227 tells the two close kinds apart: 'J' here, 'D' for mode 2 above.
  EXPECT_EQ(LastPlain()[227], 'J');
  // Only long: 'S' without a question; close today on copper by its flag.
  korvane::TCoverTOrCoverRow today{};
  std::strcpy(today.Key, "SHFE|F|CU");
  today.Flag = 1;
  // With this flag set, copper of cover mode 'T' closes with 'T' at 168, where silver of cover
  // mode 'C' got 'C'.
  link.SetConfigValue(0, "SHFE|F|CU", std::string(reinterpret_cast<const char*>(&today), sizeof today));
  const std::size_t boxes = Boxes().size();
  EXPECT_EQ(Report(2, Line(kCu, 68000, 68100, 2, 0)), 0);
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_EQ(LastPlain()[167], 'S');
  EXPECT_EQ(LastPlain()[168], 'T');
  // Taken after the last accepted close, as the mark that the three refusals must not move.
  const std::size_t sent = Plain().size();
  // No position: text 126 naming the account; no open/close: 125; no last
  // price: 127. Nothing is sent and the mode stays.
  EXPECT_EQ(Report(2, Line(kAg, 100, 101)), -1);
  // Searched, not compared, because the account's name is set into the text.
  EXPECT_NE(Boxes().back().find(L"10001"), std::wstring::npos) << autoorder::WStringToUtf8(Boxes().back());
  EXPECT_EQ(funcs.BoxTitles().back(), Text(100));
  // A long of 1 is passed, so the missing position can't be the cause; the cover mode 'N' is.
  EXPECT_EQ(Report(2, Line(kZb, 100, 101, 1, 0)), -1);
  EXPECT_EQ(Boxes().back(), Text(125));
  EXPECT_EQ(Report(0, Line(kIf, 4000, 0)), -1);
  EXPECT_EQ(Boxes().back(), Text(127));
  // The mode of the last button pressed, buy, is still set after the refusal.
  EXPECT_EQ(win->Mode(), 0);
  EXPECT_EQ(Plain().size(), sent);
}

// ClientLink's non-zero answer comes back through the report, a box is shown and the mode stays,
// unlike after an accepted line.
TEST_F(AutoOrderLineSend, ARefusedRequestIsSaidAndKeepsTheMode) {
  Make();
  link.FailOrderActions("InsertOrder", 1);
  EXPECT_NE(Report(0, Line(kIf, 4000, 4010)), 0);
  EXPECT_EQ(funcs.BoxTitles().back(), Text(76));
  EXPECT_EQ(Boxes().back(), L"");
  EXPECT_EQ(win->Mode(), 0);
  // Without a mode or for an unknown contract: -1, no box.
  const std::size_t boxes = Boxes().size();
  korvane::TLineOrderReq r = Line("SHFE|F|XX|2309", 1, 1);
  Press(Ui().modes[0]);
  // Calls the plug-in directly here and below, since Report would press a mode button first.
  EXPECT_EQ(autoorder::TheAutoOrder().InsertLineOrder(&r, 0, 0), -1);
  win->QueryLineState();
  r = Line(kIf, 4000, 4010);
  EXPECT_EQ(autoorder::TheAutoOrder().InsertLineOrder(&r, 0, 0), -1);
  EXPECT_EQ(Boxes().size(), boxes);
  // The fake keeps no request that it was told to fail, so the list is empty even after the first
  // report.
  EXPECT_TRUE(Plain().empty());
}

// The chart names the main contract, but the field at 42 must hold the real one it stands for.
TEST_F(AutoOrderLineSend, AMainContractSendsItsRealContract) {
  link.SetVirtual("CFFEX|Z|IF|MAIN", kIf);
  Make();
  EXPECT_EQ(Report(0, Line("CFFEX|Z|IF|MAIN", 4000, 4010)), 0);
  EXPECT_EQ(std::string(LastPlain().data() + 42), kIf);
}

// ---- Automatic stops ----

TEST_F(AutoOrderLineStops, OpeningLinesCarryTheStopsOfTheList) {
  // Switches the automatic stops on. The price types and ticks that follow are separate for the
  // loss and the profit stop, and differ so that a mix-up would show.
  cfg.bDrawLineAutoStopLoss = 1;
  cfg.iStopLossKeepSendPrcType = 1;  // 'M'
  cfg.iStopLossOverPoint = 2;
  cfg.iStopProfitSendPrcType = 2;  // 'Q'
  cfg.iStopProfitOverPoint = 3;
  Store();
  Make();
  korvane::TStopLossRow row{};
  std::strcpy(row.Key, "CFFEX|F|IF");
  row.Value2 = 10;  // 'E'
  row.Value3 = 20;  // 'F'
  // Captures `row` by reference, so each call stores the values it has at that moment; a change to
  // `row` has no effect until setRow runs.
  auto setRow = [&] {
    link.SetConfigValue(4, "CFFEX|F|IF", std::string(reinterpret_cast<const char*>(&row), sizeof row));
  };
  setRow();
  struct Case {
    int mode;
    double e, f;
  };
  // For a buy at 3000 with counts 10 and 20 on a tick of 1, 'E' is 3000 - 10 = 2990 and 'F' is
  // 3000 + 20 = 3020. A sell mirrors them to 3010 and 2980.
  for (const Case& c : {Case{0, 2990, 3020}, Case{1, 3010, 2980}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Report(c.mode, Line(kIf, 3000, 3050)), 0);
    const std::string r = WithStops().back();
    // The 357 bytes of a plain request with 72 more for the stops behind them, so offsets below
    // 357 mean the same in both.
    ASSERT_EQ(r.size(), 429u);
    EXPECT_EQ(r[227], 'X');
    EXPECT_EQ(At<std::int32_t>(r, 357), 64);
    // The number of stops. Their fields lie side by side: kinds from 369, prices from 373, price
    // modes from 409 and ticks from 413, with the loss stop first.
    EXPECT_EQ(At<std::int32_t>(r, 365), 2);
    EXPECT_EQ(r[369], 'E');
    EXPECT_EQ(r[370], 'F');
    // Whole numbers like these are exact in a double, so no tolerance is needed.
    EXPECT_EQ(At<double>(r, 373), c.e);
    EXPECT_EQ(At<double>(r, 381), c.f);
    EXPECT_EQ(r[405], 'P');
    EXPECT_EQ(r[406], 'P');
    EXPECT_EQ(r[409], 'M');
    EXPECT_EQ(r[410], 'Q');
    EXPECT_EQ(At<std::int32_t>(r, 413), 2);
    EXPECT_EQ(At<std::int32_t>(r, 417), 3);
  }
  // A trailing count: a distance, after the others.
  row.Value2 = 0;
  row.Value3 = 0;
  row.Value4 = 5;  // 'G'
  setRow();
  ASSERT_EQ(Report(0, Line(kIf, 3000, 3050)), 0);
  const std::string g = WithStops().back();
  EXPECT_EQ(At<std::int32_t>(g, 365), 1);
  // A lone stop takes the first place, where 'E' stood before. Its price field holds the distance
  // 5 and not 3000 - 5, marked by 'D' instead of 'P' at 405.
  EXPECT_EQ(g[369], 'G');
  EXPECT_EQ(At<double>(g, 373), 5);
  EXPECT_EQ(g[405], 'D');
  // All counts 0: the plain request.
  row.Value4 = 0;
  setRow();
  ASSERT_EQ(Report(0, Line(kIf, 3000, 3050)), 0);
  // Goes through InsertOrder, not InsertConditionOrder, although the automatic stops are still
  // switched on.
  EXPECT_EQ(Plain().size(), 1u);
  EXPECT_EQ(LastPlain()[227], 'D');
  // A refused write is said and answered.
  row.Value2 = 10;
  setRow();
  link.FailOrderActions("InsertConditionOrder", 1);
  EXPECT_NE(Report(0, Line(kIf, 3000, 3050)), 0);
  EXPECT_EQ(funcs.BoxTitles().back(), Text(76));
  // Two from the loop and the one with 'G'; the refused request is not kept.
  EXPECT_EQ(WithStops().size(), 3u);
}

// ---- Position lines ----

korvane::TLineOpReq PositionLine(char direct, double avg, double line, double last, std::int32_t qty = 5) {
  korvane::TLineOpReq r{};
  std::strcpy(r.UserNo, "10001");
  std::strcpy(r.Sign, "S1");
  std::strcpy(r.ContractNo, kIf);
  // The side of the position held, not of the order: the stop sent for it has the opposite
  // direction.
  r.Direct = direct;
  r.Hedge = 'T';
  r.AvgPrice = avg;
  r.LinePrice = line;
  r.LastPrice = last;
  r.PositionQty = qty;
  return r;
}

// The line's place against the last price decides the kind: for a long, 95 under 98 is 'E' and 105
// over it is 'F'; a short is the other way round. 'E' takes the stop-loss price settings, 4 ticks
// x 1 = 4, and 'F' the profit settings, whose 'm' carries no price.
TEST_F(AutoOrderPositionLine, DraggedLinesBecomeStopsOfTheirSide) {
  cfg.bDrawLineStopLossAllPos = 1;
  cfg.iStopLossKeepSendPrcType = 0;
  cfg.iStopLossOverPoint = 4;
  cfg.iStopProfitSendPrcType = 3;  // 'm'
  cfg.bStopLongTimeType = 1;
  Store();
  // The window exists but is not shown, which is enough for operation 5.
  Make(false);
  struct Row {
    char direct;
    double line, last;
    char kind;
    double orderPrice;
    char priceMode;
  };
  const Row rows[] = {
      {'B', 95, 98, 'E', 4, 'L'},     // a long below the last price: the loss side
      {'B', 105, 98, 'F', 0, 'm'},    // above: the profit side
      {'S', 105, 98, 'E', 4, 'L'},    // a short above the last price: the loss side
      {'S', 95, 98, 'F', 0, 'm'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(1, row.direct) + std::to_string(row.line));
    const korvane::TLineOpReq op = PositionLine(row.direct, 100, row.line, row.last);
    EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), 0);
    const std::string r = LastPlain();
    EXPECT_EQ(r[143], 'd');
    EXPECT_EQ(r[145], '1');
    EXPECT_EQ(r[167], row.direct == 'B' ? 'S' : 'B');
    EXPECT_EQ(r[168], 'C');
    EXPECT_EQ(r[169], 'T');
    EXPECT_EQ(r[227], row.kind);
    // The line-order fields at 217, 225 and 226 stay unused here; the dragged price goes to 318
    // instead, with 'P' before it.
    EXPECT_EQ(r[225], 'N');
    EXPECT_EQ(r[226], 'N');
    EXPECT_EQ(At<double>(r, 217), 0);
    EXPECT_EQ(r[317], 'P');
    EXPECT_EQ(At<double>(r, 318), row.line);
    EXPECT_EQ(r[295], row.priceMode);
    EXPECT_EQ(At<double>(r, 170), row.orderPrice);
    EXPECT_EQ(At<std::int32_t>(r, 178), 5);  // the whole position, no prompt
  }
  EXPECT_TRUE(Boxes().empty());
}

// The line at 101 lies under the last price of 103, hence 'E', yet over the average of 100. That
// combination brings up the quantity prompt even though the flag would send the whole position of
// 5.
TEST_F(AutoOrderPositionLine, ALossStopBeyondTheAverageAsksEvenWithTheWholePositionFlag) {
  cfg.bDrawLineStopLossAllPos = 1;
  Store();
  Make(false);
  // A long at 100 dragged to 101 while the last price is 103: a stop-loss
  // above the average price.
  std::wstring hint;
  autoorder_controls_test::ModalSteps steps(true);
  // Queued before the call because the prompt runs inside LineOrderOp, which returns only after
  // the prompt has ended.
  steps.Then([&] {
    auto* prompt = autoorder::DrawLineQtyModalWin::Running();
    // A failed assertion leaves only this lambda, not the test.
    ASSERT_NE(prompt, nullptr);
    // Kept in a variable outside, as the prompt is over by the time the text is compared.
    hint = prompt->Ui().hint->GetText();
    prompt->Ui().qty->SetText(L"2");
    prompt->OnClick(prompt->Ui().ok);
  });
  korvane::TLineOpReq op = PositionLine('B', 100, 101, 103);
  EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), 0);
  EXPECT_EQ(hint, Text(140));
  EXPECT_EQ(LastPlain()[227], 'E');
  // The 2 typed into the prompt, not the 5 of the position.
  EXPECT_EQ(At<std::int32_t>(LastPlain(), 178), 2);
  // Cancelled: -2, nothing sent.
  steps.Then([&] {
    auto* prompt = autoorder::DrawLineQtyModalWin::Running();
    ASSERT_NE(prompt, nullptr);
    prompt->OnClick(prompt->Ui().cancel);
  });
  EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), -2);
  // Still the one request from the first drag.
  EXPECT_EQ(Plain().size(), 1u);
  vorntest::RunUntilIdle();
}

// Each stop has its own answer: no last price is -3 with text 132, no cloud session -1 with text
// 121, and an unknown contract -1 without a box.
TEST_F(AutoOrderPositionLine, NoPriceOrNoCloudSessionSendsNothing) {
  Make(false);
  korvane::TLineOpReq op = PositionLine('B', 100, 95, 0);
  EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), -3);
  EXPECT_EQ(Boxes().back(), Text(132));
  Account("10001", "S1", true, false);
  op = PositionLine('B', 100, 95, 98);
  EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), -1);
  EXPECT_EQ(Boxes().back(), Text(121));
  std::strcpy(op.ContractNo, "SHFE|F|XX|2309");
  // Gives the account its cloud session back, so that the unknown contract alone can be what ends
  // the call.
  Account("10001", "S1");
  const std::size_t boxes = Boxes().size();
  EXPECT_EQ(autoorder::TheAutoOrder().LineOrderOp(&op, 0, 0), -1);
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_TRUE(Plain().empty());
}

}  // namespace
}  // namespace autoorder_line_test
