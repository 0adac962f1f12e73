// Spread line orders: a line on a spread chart becomes a spread order of
// mode 9 (the 887 bytes ClientLink's fake keeps), its legs from the
// spread's definition and configuration, each with the account of its own
// list; the refusals on the way.
#include <cstddef>
#include <cstring>

#include "LineOrderFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/FuncPanelsApi.h"

namespace autoorder_line_test {
namespace {

constexpr const char kLegA[] = "DCE|F|A|2305";
constexpr const char kLegB[] = "DCE|F|A|2309";
constexpr const char kSpread[] = "SPD A2305&A2309";     // open/close ('C'), tick 1
constexpr const char kPlainSpread[] = "SPD B2305&B2309";  // without open/close
constexpr const char kTodaySpread[] = "SPD C2305&C2309";  // 'T', tick 0.5

// Reads a value out of a sent record. The copy is needed because offsets such as 785 and 790 are
// not aligned for their types; nothing checks the range, so offset plus size must stay within the
// bytes.
template <class T>
T SpreadAt(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Adds two leg contracts, three spreads over them and one ready account to the line-order fixture.
// The window is left to each test, which can first add accounts or a configuration and then call
// Make().
class SpreadLineFixture : public LineOrderFixture {
 protected:
  void SetUp() override {
    LineOrderFixture::SetUp();
    for (const char* c : {kLegA, kLegB}) {
      link.AddCommodity("DCE|F|A", "DCE|F|A", 0);
      link.AddContract(c);
    }
    using Leg = fakes::FakeClientLink::SpreadLeg;
    // A fatal failure in SetUp keeps the test body from running, so no test works with a missing
    // definition.
    ASSERT_TRUE(link.AddSpreadDef(kSpread, {Leg{kLegA, 'B', 1}, Leg{kLegB, 'S', 1}}, 'C', 1, 1));
    ASSERT_TRUE(link.AddSpreadDef(kPlainSpread, {Leg{kLegA, 'B', 1}, Leg{kLegB, 'S', 1}}, 'N', 1, 1));
    // The legs are reversed here: A is sold and B bought, so buying this spread sends 'S' for A
    // and 'B' for B.
    ASSERT_TRUE(link.AddSpreadDef(kTodaySpread, {Leg{kLegA, 'S', 1}, Leg{kLegB, 'B', 1}}, 'T', 0.5, 1));
    Account("10001", "S1");
  }
  // The last price is set to the line itself, so only the two reference prices can decide the
  // trigger side. User number and sign stay empty; the accounts in the sent record come from the
  // window's lists.
  static korvane::TLineOrderReq Line(const char* spread, double line, double sellRef, double buyRef) {
    korvane::TLineOrderReq r{};
    std::strcpy(r.ContractNo, spread);
    r.LinePrice = line;
    r.LastPrice = line;
    r.SellRefPrice = sellRef;
    r.BuyRefPrice = buyRef;
    return r;
  }
  // Mode 0 buys, 1 sells and 2 closes. The result is 0 for refused lines too, so the tests tell
  // them apart by Sent(), Boxes() and LastRefusal().
  int Report(int mode, const korvane::TLineOrderReq& r) { return ReportLine(mode, r, 2); }
  std::vector<std::string> Sent() const { return link.OrderRequests("InsertSpreadOrder"); }
  // With nothing sent it gives 887 zero bytes, so a read at a fixed offset fails on its value
  // instead of running past the end.
  std::string Last() const {
    const auto sent = Sent();
    return sent.empty() ? std::string(887, '\0') : sent.back();
  }
  // Reads up to the first zero byte, not a fixed 21 characters, so the field has to be terminated.
  static std::string Text21(const std::string& r, std::size_t offset) { return std::string(r.data() + offset); }
};

using AutoOrderSpreadLine = SpreadLineFixture;

TEST_F(AutoOrderSpreadLine, TheRecordOfASellLine) {
  Make();
  Ui().qty->SetValue(3);
  // Turns the long validity on, which shows up as the 1 at offset 870.
  Press(Ui().validity);
  EXPECT_EQ(Report(1, Line(kSpread, 10.4, 12, 11)), 0);
  ASSERT_EQ(Sent().size(), 1u);
  const std::string r = Last();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(std::string(r.data()), kSpread);
  EXPECT_EQ(r[101], 'S');  // sold as defined: the first leg's direction differs
  EXPECT_EQ(r[102], 'S');
  EXPECT_EQ(r[103], 'B');
  EXPECT_EQ(std::string(r.data() + 106), kLegA);
  EXPECT_EQ(std::string(r.data() + 207), kLegB);
  // Each per-leg array has room for four entries, as the four-byte values running from 510 to 526
  // show. Only the two used ones are checked.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SpreadAt<std::int32_t>(r, 510 + 4 * std::size_t(i)), 1);  // no configuration: 1, 0, 1
    EXPECT_EQ(SpreadAt<std::int32_t>(r, 526 + 4 * std::size_t(i)), 0);
    EXPECT_EQ(SpreadAt<std::int64_t>(r, 562 + 8 * std::size_t(i)), 1);
    EXPECT_EQ(Text21(r, 594 + 21 * std::size_t(i)), "10001");  // one list: every leg list 0's
    EXPECT_EQ(Text21(r, 678 + 21 * std::size_t(i)), "S1");
    // A spread with open/close opens on both legs when the line is a plain buy or sell.
    EXPECT_EQ(r[762 + std::size_t(i)], 'O');
    EXPECT_EQ(r[766 + std::size_t(i)], 'T');
  }
  EXPECT_EQ(SpreadAt<std::uint64_t>(r, 770), 2u);
  EXPECT_EQ(SpreadAt<std::uint16_t>(r, 778), 9);
  EXPECT_EQ(SpreadAt<std::uint32_t>(r, 785), 3u);
  EXPECT_EQ(r[789], 'L');  // the sell reference 12 above the line 10
  EXPECT_EQ(SpreadAt<double>(r, 790), 10);  // on the spread's tick grid
  EXPECT_EQ(SpreadAt<std::uint32_t>(r, 808), 1u);
  EXPECT_EQ(r[870], 1);  // the validity button's flag
  EXPECT_TRUE(Boxes().empty());
  // The mode stays until the chart's end request.
  EXPECT_EQ(win->Mode(), 1);
}

TEST_F(AutoOrderSpreadLine, TheTriggerSideFollowsTheReferencePrice) {
  Make();
  struct Row {
    int mode;
    double line, sellRef, buyRef;
    char condition, legA, legB;
  };
  // A buy looks at the buy reference: 12 is above a line at 10, giving 'L', and below one at 15,
  // giving 'G'. A sell looks at the sell reference, and 9 below 10 gives 'G'.
  for (const Row& row : {Row{0, 10, 0, 12, 'L', 'B', 'S'}, Row{0, 15, 0, 12, 'G', 'B', 'S'},
                         Row{1, 10, 9, 0, 'G', 'S', 'B'}}) {
    SCOPED_TRACE(row.line);
    ASSERT_EQ(Report(row.mode, Line(kSpread, row.line, row.sellRef, row.buyRef)), 0);
    EXPECT_EQ(Last()[789], row.condition);
    EXPECT_EQ(Last()[102], row.legA);
    EXPECT_EQ(Last()[103], row.legB);
  }
  // Without open/close every leg is 'N'.
  ASSERT_EQ(Report(0, Line(kPlainSpread, 10, 0, 12)), 0);
  EXPECT_EQ(Last()[762], 'N');
  EXPECT_EQ(Last()[763], 'N');
}

TEST_F(AutoOrderSpreadLine, TheConfigurationAndTheLegListsGiveTheLegs) {
  Account("10002", "S2");
  korvane::TSpreadConfig cfg{};
  // The key ties the configuration to this spread; the values below replace the defaults 1, 0 and
  // 1 seen without one.
  std::strcpy(cfg.SpreadKey, kSpread);
  cfg.LegCode[0] = 2;
  cfg.LegCode[1] = -1;  // read as signed
  cfg.LegNumber[0] = 5;
  cfg.LegNumber[1] = -3;
  cfg.LegFlag[1] = 1;
  cfg.LegNumber2[0] = 77;  // not ticked: not sent
  cfg.LegNumber2[1] = 8;
  cfg.LegValue[0] = 2;
  cfg.LegValue[1] = 3;
  link.AddLocalSpreadConfig(cfg);
  Make();
  // A second list has to be shown for leg B to have its own account; with one list both legs take
  // list 0's.
  Press(Ui().add);
  Ui().lists[1]->SetCurSel(2);  // 10002 for leg B
  vorntest::RunUntilIdle();
  ASSERT_EQ(Report(0, Line(kSpread, 10, 0, 12)), 0);
  const std::string r = Last();
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 510), 2);
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 514), -1);
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 526), 5);
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 530), -3);
  EXPECT_EQ(r[542], 0);
  EXPECT_EQ(r[543], 1);
  // The 77 was dropped because the first leg's flag is 0, while the second leg's flag of 1 lets
  // the 8 through.
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 546), 0);
  EXPECT_EQ(SpreadAt<std::int32_t>(r, 550), 8);
  EXPECT_EQ(SpreadAt<std::int64_t>(r, 562), 2);
  EXPECT_EQ(SpreadAt<std::int64_t>(r, 570), 3);
  EXPECT_EQ(Text21(r, 594), "10001");
  // Accounts are 21 bytes apart, so the second leg's user number is at 594 + 21 = 615 and its sign
  // at 678 + 21 = 699.
  EXPECT_EQ(Text21(r, 615), "10002");
  EXPECT_EQ(Text21(r, 678), "S1");
  EXPECT_EQ(Text21(r, 699), "S2");
}

TEST_F(AutoOrderSpreadLine, CloseLinesAskWhichSpreadPosition) {
  Make();
  struct Row {
    const char* spread;
    int answer;
    double sellRef, buyRef;
    // Number of the text shown last when the line is refused; 0xFFFF marks a row where no text
    // follows the question.
    unsigned refusal;  // 0: sent
    char legA, legB, offset, condition;
  };
  // Answer 0 sells the spread and answer 1 buys it back. The third row also buys, but its legs are
  // defined the other way round, so they read 'S' and 'B' as in the first. A zero buy reference
  // gives 276 and a zero sell reference 275.
  const Row rows[] = {
      {kSpread, 0, 9, 12, 0, 'S', 'B', 'C', 'G'},        // the sell reference 9 below the line 10
      {kSpread, 1, 9, 12, 0, 'B', 'S', 'C', 'L'},        // the buy reference 12 above
      {kTodaySpread, 1, 9, 12, 0, 'S', 'B', 'T', 'L'},   // close today
      {kSpread, 0, 9, 0, 276, 0, 0, 0, 0},
      {kSpread, 1, 0, 12, 275, 0, 0, 0, 0},
      {kSpread, korvane::kBoxClosed, 9, 12, 0xFFFF, 0, 0, 0, 0},
      {kPlainSpread, 0, 9, 12, 92, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.spread) + " " + std::to_string(row.answer));
    // Requests and boxes pile up over the rows, so each row compares with the counts from before
    // its own report.
    const std::size_t sent = Sent().size(), boxes = Boxes().size();
    // The answer must be in place before the report, because the question is asked inside that
    // call.
    funcs.ScriptBoxAnswer(row.answer);
    EXPECT_EQ(Report(2, Line(row.spread, 10, row.sellRef, row.buyRef)), 0);
    if (row.refusal == 0) {
      ASSERT_EQ(Sent().size(), sent + 1);
      // The question is still the last box, so a sent close line adds no message after it.
      EXPECT_EQ(Boxes().back(), Text(91));
      EXPECT_EQ(Last()[102], row.legA);
      EXPECT_EQ(Last()[103], row.legB);
      EXPECT_EQ(Last()[762], row.offset);
      EXPECT_EQ(Last()[763], row.offset);
      EXPECT_EQ(Last()[789], row.condition);
    } else {
      EXPECT_EQ(Sent().size(), sent);
      if (row.refusal != 0xFFFF) EXPECT_EQ(Boxes().back(), Text(row.refusal));
      else EXPECT_EQ(Boxes().size(), boxes + 1);  // the question alone
    }
  }
}

// Each case changes one thing: an unsupported mode, an unknown spread, a missing buy reference for
// a buy line, then an empty quantity. LastRefusal() follows the number of the text shown.
TEST_F(AutoOrderSpreadLine, RefusalsSendNothing) {
  Make();
  EXPECT_EQ(win->LastRefusal(), 0u);
  EXPECT_EQ(Report(3, Line(kSpread, 10, 9, 12)), 0);
  EXPECT_EQ(Boxes().back(), Text(128));
  EXPECT_EQ(win->LastRefusal(), 128u);
  EXPECT_EQ(Report(0, Line("SPD X2305&X2309", 10, 9, 12)), 0);
  EXPECT_EQ(Boxes().back(), Text(102));
  EXPECT_EQ(win->LastRefusal(), 102u);
  EXPECT_EQ(Report(0, Line(kSpread, 10, 9, 0)), 0);
  EXPECT_EQ(Boxes().back(), Text(276));
  EXPECT_EQ(win->LastRefusal(), 276u);
  Ui().qty->SetText(L"");  // the box emptied
  EXPECT_EQ(Report(0, Line(kSpread, 10, 9, 12)), 0);
  EXPECT_EQ(Boxes().back(), Text(123));
  EXPECT_EQ(win->LastRefusal(), 123u);
  EXPECT_TRUE(Sent().empty());
  // A refused write is said.
  Ui().qty->SetValue(1);
  // The quantity had to be restored first, or the line would stop at text 123 before reaching the
  // write. The failure covers one write only, so the next line goes out and supplies the record
  // read below.
  link.FailOrderActions("InsertSpreadOrder", 1);
  EXPECT_EQ(Report(0, Line(kSpread, 10, 9, 12)), 0);
  EXPECT_EQ(Boxes().back(), Text(103));
  EXPECT_EQ(win->LastRefusal(), 103u);
  // The tick grid of a half-point spread.
  ASSERT_EQ(Report(0, Line(kTodaySpread, 10.3, 9, 12)), 0);
  // 10.3 is 20.6 ticks of 0.5 and goes to 21 ticks, 10.5. Cutting off instead of rounding to the
  // nearest tick would give 10.
  EXPECT_EQ(SpreadAt<double>(Last(), 790), 10.5);
}

}  // namespace
}  // namespace autoorder_line_test
