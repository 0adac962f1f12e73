// The local arbitrage tab's spread order request over ClientLink's shared
// fake and the installation's texts: the 887 bytes at their offsets, each
// refusal and question in its order, the confirmation and the rights word
// pushed from ClientLink's reader thread while the UI thread sends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ArbitrageFixture.h"
#include "SpreadOrderRequest.h"
#include "korvane/PipeRecords.h"

namespace autoorder_arbitrage_test {
namespace {

constexpr const char kArbLegA[] = "DCE|F|A|2305";
constexpr const char kArbLegB[] = "DCE|F|A|2309";
constexpr const char kArbLegC[] = "DCE|F|B|2309";
constexpr const char kArbSpread[] = "SP a2305&a2309";
constexpr const char kArbThreeLegs[] = "SP a2305&a2309&b2309";
constexpr const char kArbNoOffset[] = "SP b2309&a2309";  // leg A's commodity takes no open/close

// Copies the bytes instead of casting a pointer, since many fields of the packed record, such as
// the quantity at 785, are not aligned for their type. Nothing checks the offset, so callers
// assert the record's size first.
template <class T>
T ArbAt(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Reads up to the first zero byte, so it fits the zero-terminated text fields and not the
// single-letter ones.
std::string ArbText(const std::string& bytes, std::size_t offset) { return std::string(bytes.data() + offset); }

// One message as the code under test showed it. The caption is a text number; flags are 0 for a
// plain refusal, 1 for the send confirmation and 2 for the other questions.
struct Asked {
  std::wstring text;
  unsigned caption;
  int flags;
};

class SpreadRequestFixture : public ArbitrageFixture {
 protected:
  void SetUp() override {
    ArbitrageFixture::SetUp();
    link.AddCommodity("DCE|F|A", "DCE|F|A", 0);
    link.AddCommodity("DCE|F|B", "DCE|F|B", 0);
    // The two commodities differ in what the tests need: DCE|F|A has tick 1 and takes open/close,
    // DCE|F|B has tick 2 and does not. Legs A and B are contracts of the first, leg C of the
    // second.
    link.SetCommodityTerms("DCE|F|A", 0, 1, 1, 10, 1);
    link.SetCommodityTerms("DCE|F|B", 0, 2, 1, 10, 1);
    link.SetCoverMode("DCE|F|A", 'C');
    link.SetCoverMode("DCE|F|B", 'N');
    for (const char* c : {kArbLegA, kArbLegB, kArbLegC}) link.AddContract(c);
    using Leg = fakes::FakeClientLink::SpreadLeg;
    ASSERT_TRUE(link.AddSpreadDef(kArbSpread, {Leg{kArbLegA, 'B', 1}, Leg{kArbLegB, 'S', 1}}, 'C', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kArbThreeLegs, {Leg{kArbLegA, 'B', 1}, Leg{kArbLegB, 'S', 1}, Leg{kArbLegC, 'B', 1}},
                                  'C', 1, 1, "A-B+C"));
    ASSERT_TRUE(link.AddSpreadDef(kArbNoOffset, {Leg{kArbLegC, 'B', 1}, Leg{kArbLegB, 'S', 1}}, 'C', 1, 1, "A-B"));
    Account("10001", "S1");
    link.SetFunctionRights(0xFF);
    in = Inputs(kArbSpread, 2);
  }
  // Adds the user both to the link's logins and to the account list. A user who is not ready is
  // still listed, which lets a test tell "listed but not logged in" from "not listed".
  void Account(const std::string& user, const std::string& sign, bool ready = true) {
    korvane::TLoginInfo login{};
    login.IsReady = ready ? 1 : 0;
    link.SetUserLogin(user, sign, login);
    accounts[user] = {user, user, sign};
  }
  // SP a2305&a2309 bought as defined, mode "all legs together", one lot
  // at 12 or better, every leg on the counter price with 10001.
  static autoorder::TSpreadPanelInputs Inputs(const char* spread, int legs) {
    autoorder::TSpreadPanelInputs in;
    in.SpreadNo = spread;
    in.LegCount = legs;
    in.ModeText = T(22);
    in.Qty = L"1";
    // Entry 1 is "<=" and entry 0 is ">=". Leg A is bought here, so this pair is the one that
    // raises no question when the second trigger is switched on.
    in.Condition = 1;
    in.Price.Text = L"12";
    in.SecondCondition = 0;
    in.SecondQty = L"1";
    // All four legs are filled whatever the leg count, so a two-leg record with zeros for C and D
    // proves that the builder goes by LegCount.
    const char directs[] = {'B', 'S', 'B', 'S'};
    for (int i = 0; i < 4; ++i) {
      in.Legs[i].Direct = directs[i];
      in.Legs[i].Ratio = L"1";
      in.Legs[i].Hedge = T(1713);
      in.Legs[i].Account = L"10001";
    }
    return in;
  }
  // The callback records each message and takes the next queued answer. With the queue empty it
  // answers 0, which lets the order go on; a queued 1 declines. It holds the fixture's pointer, so
  // it must not outlive the test.
  autoorder::SpreadAsk Ask() {
    return [this](const std::wstring& text, unsigned caption, int flags) {
      asked.push_back({text, caption, flags});
      return answers.empty() ? 0 : [&] {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
      }();
    };
  }
  // The record built (empty after a failed build).
  std::string Build() {
    // The order gets no values here, so the zeros expected for unused fields are not supplied by
    // this helper.
    korvane::TSpreadOrder order;
    autoorder::TSpreadRequestContext context{link.Api(), &accounts, &options, Ask()};
    if (!autoorder::BuildSpreadOrder(in, context, order)) return "";
    return std::string(reinterpret_cast<const char*>(&order), sizeof order);
  }
  // The text of the only message shown.
  std::wstring Refusal() {
    // Requires a failed build with exactly one message. Any other number comes back as a text such
    // as "<2 messages>", which matches no expected refusal and shows the count in the failure.
    // Messages pile up between builds, so callers clear them first.
    EXPECT_EQ(Build(), "");
    return asked.size() == 1 ? asked[0].text : L"<" + std::to_wstring(asked.size()) + L" messages>";
  }

  autoorder::ArbitrageAccounts accounts;
  autoorder::TSpreadOptions options;
  autoorder::TSpreadPanelInputs in;
  std::vector<Asked> asked;
  std::vector<int> answers;
};

using ArbitrageSpreadRequest = SpreadRequestFixture;

TEST_F(ArbitrageSpreadRequest, TwoLegsFillTheRecordAtItsOffsetsAndLeaveLegsCAndDZero) {
  in.Legs[1].Hedge = T(1714);
  in.Legs[0].PriceBasis = 1;
  in.Legs[0].TickOffset = 2;
  in.Legs[1].PriceBasis = 3;  // market: its offset is not sent
  in.Legs[1].TickOffset = 5;
  in.Legs[1].Ratio = L"2";
  in.Condition = 0;
  in.ModeText = T(27);  // leg A follows: a mode where ">=" may buy
  const std::string r = Build();
  // A failed build gives an empty string, so the size has to be asserted before any byte is read
  // at a fixed offset. The first message, if there is one, tells why the build failed.
  ASSERT_EQ(r.size(), 887u) << (asked.empty() ? L"" : asked[0].text);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(ArbText(r, 0), kArbSpread);
  EXPECT_EQ(r[101], 'B');
  EXPECT_EQ(r[102], 'B');
  EXPECT_EQ(r[103], 'S');
  // Per-leg fields are arrays of four with a fixed stride: contracts 101 bytes apart from 106,
  // price codes 4 from 510, ratios 8 from 562, users 21 from 594 and signs 21 from 678. Leg C's
  // contract is therefore at 308, one of the offsets checked for zero below.
  EXPECT_EQ(ArbText(r, 106), kArbLegA);
  EXPECT_EQ(ArbText(r, 207), kArbLegB);
  // What is sent is the code, not the list entry: entry 1 becomes code 2, while entry 3 stays 3.
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 510), 2u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 514), 3u);
  EXPECT_EQ(ArbAt<std::int32_t>(r, 526), 2);
  EXPECT_EQ(ArbAt<std::int32_t>(r, 530), 0);
  EXPECT_EQ(ArbAt<std::int64_t>(r, 562), 1);
  EXPECT_EQ(ArbAt<std::int64_t>(r, 570), 2);
  EXPECT_EQ(ArbText(r, 594), "10001");
  EXPECT_EQ(ArbText(r, 615), "10001");
  EXPECT_EQ(ArbText(r, 678), "S1");
  EXPECT_EQ(r[762], 'O');
  EXPECT_EQ(r[766], 'T');
  EXPECT_EQ(r[767], 'B');  // the hedge button's text 1714
  EXPECT_EQ(ArbAt<std::uint64_t>(r, 770), 2u);
  // Text 27 is mode 5. The record carries the mode number, never the text number.
  EXPECT_EQ(ArbAt<std::uint16_t>(r, 778), 5);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 785), 1u);
  EXPECT_EQ(r[789], 'G');
  EXPECT_EQ(ArbAt<double>(r, 790), 12);
  EXPECT_EQ(r[798], 0);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 808), 1u);
  // Legs C and D: nothing at all.
  for (std::size_t at : {308u, 409u, 518u, 522u, 534u, 538u, 578u, 586u, 636u, 657u, 720u, 741u})
    EXPECT_EQ(r[at], 0) << at;
  EXPECT_EQ(r[764], 0);
  EXPECT_EQ(r[768], 0);
}

TEST_F(ArbitrageSpreadRequest, ListEntriesAndTextsMapToTheirCodes) {
  const std::uint32_t basis[] = {1, 2, 0, 3};
  for (int entry = 0; entry < 4; ++entry) EXPECT_EQ(autoorder::PriceTypeCode(entry), basis[entry]);
  // An entry outside the list falls back to code 2, the same code as entry 1.
  EXPECT_EQ(autoorder::PriceTypeCode(7), 2u);
  // Indexed by text number less 22. The first and last texts break the run: 22 is mode 9 and 31 is
  // mode 10, while 23 to 30 are modes 1 to 8 in order.
  const std::uint16_t modes[] = {9, 1, 2, 3, 4, 5, 6, 7, 8, 10};
  for (unsigned k = 0; k < 10; ++k) {
    SCOPED_TRACE(22 + k);
    EXPECT_EQ(autoorder::SpreadModeOf(T(22 + k)), modes[k]);
    in.ModeText = T(22 + k);
    in.Condition = 0;  // ">=" buying is refused in modes 1 to 4 only
    const std::string r = Build();
    if (modes[k] >= 1 && modes[k] <= 4) {
      EXPECT_EQ(r, "");
    } else {
      ASSERT_EQ(r.size(), 887u);
      EXPECT_EQ(ArbAt<std::uint16_t>(r, 778), modes[k]);
    }
    asked.clear();
  }
  EXPECT_EQ(autoorder::SpreadModeOf(L""), 0);
  EXPECT_EQ(autoorder::SpreadModeOf(L"Leg A"), 0);
  EXPECT_EQ(autoorder::HedgeOfButton(T(1714)), 'B');
  EXPECT_EQ(autoorder::HedgeOfButton(T(1713)), 'T');
  EXPECT_EQ(autoorder::HedgeOfButton(L"N"), 'N');
  // The basis entries through the record.
  for (int entry = 0; entry < 4; ++entry) {
    // The panel still holds what the last pass above left, text 31 with ">=", a pair that builds,
    // so only the basis differs between these records.
    in.Legs[0].PriceBasis = entry;
    const std::string r = Build();
    ASSERT_EQ(r.size(), 887u);
    EXPECT_EQ(ArbAt<std::uint32_t>(r, 510), basis[entry]);
  }
}

TEST_F(ArbitrageSpreadRequest, EachFailedCheckShowsItsTextAndBuildsNothing) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as none of the lambdas captures anything; each one edits
    // the inputs it is given.
    void (*change)(autoorder::TSpreadPanelInputs&);
    unsigned text;
  };
  // Each case starts from inputs that build and breaks one rule, so the text shown can be tied to
  // that rule. The cases on the second trigger have to switch it on first, as its price and
  // quantity are not checked otherwise.
  const Case cases[] = {
      {"unknown spread", [](autoorder::TSpreadPanelInputs& i) { i.SpreadNo = "SP x&y"; }, 104},
      {"no mode", [](autoorder::TSpreadPanelInputs& i) { i.ModeText = L""; }, 105},
      {"quantity 0", [](autoorder::TSpreadPanelInputs& i) { i.Qty = L"0"; }, 115},
      {"empty quantity", [](autoorder::TSpreadPanelInputs& i) { i.Qty = L""; }, 115},
      {"empty price", [](autoorder::TSpreadPanelInputs& i) { i.Price.Text = L""; }, 107},
      {"off the tick", [](autoorder::TSpreadPanelInputs& i) { i.Price.Text = L"12.5"; }, 108},
      {"empty second price",
       [](autoorder::TSpreadPanelInputs& i) {
         i.SecondTrigger = true;
         i.SecondPrice.Text = L"";
       },
       107},
      {"second quantity 0",
       [](autoorder::TSpreadPanelInputs& i) {
         i.SecondTrigger = true;
         i.SecondPrice.Text = L"20";
         i.SecondQty = L"0";
       },
       149},
      {"second quantity above the quantity",
       [](autoorder::TSpreadPanelInputs& i) {
         // The quantity is raised to 2 so that the second quantity of 3 is wrong by the comparison
         // alone, neither being zero.
         i.SecondTrigger = true;
         i.SecondPrice.Text = L"20";
         i.Qty = L"2";
         i.SecondQty = L"3";
       },
       150},
      {"leg B without account", [](autoorder::TSpreadPanelInputs& i) { i.Legs[1].Account = L""; }, 1946},
      {"every ratio 0",
       [](autoorder::TSpreadPanelInputs& i) {
         i.Legs[0].Ratio = L"0";
         i.Legs[1].Ratio = L"0";
       },
       116},
      {"mode 1 buying on >=",
       [](autoorder::TSpreadPanelInputs& i) {
         i.ModeText = T(23);
         i.Condition = 0;
       },
       2000},
      {"mode 1 selling on <=",
       [](autoorder::TSpreadPanelInputs& i) {
         // Leg A's direction decides whether the order counts as buying or selling. Leg B is
         // turned as well to keep the spread's shape, and the "<=" comes from the default inputs.
         i.ModeText = T(23);
         i.Legs[0].Direct = 'S';
         i.Legs[1].Direct = 'B';
       },
       2001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in = Inputs(kArbSpread, 2);
    // Refusal counts every message recorded so far, so one left from the case before would spoil
    // the count.
    asked.clear();
    c.change(in);
    EXPECT_EQ(Refusal(), T(c.text));
    if (asked.size() == 1) {
      EXPECT_EQ(asked[0].caption, 100u);
      EXPECT_EQ(asked[0].flags, 0);
    }
  }
  // A second quantity equal to the quantity passes.
  in = Inputs(kArbSpread, 2);
  asked.clear();
  in.SecondTrigger = true;
  in.Condition = 1;
  in.SecondCondition = 0;
  in.SecondPrice.Text = L"20";
  in.Qty = L"2";
  in.SecondQty = L"2";
  const std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 781), 2u);
  // The second trigger is sent as a flag at 798, its condition letter at 799 and its price at 800.
  // With the trigger off the flag is 0, as the two-leg test shows.
  EXPECT_EQ(r[798], 1);
  EXPECT_EQ(r[799], 'G');
  EXPECT_EQ(ArbAt<double>(r, 800), 20);
  EXPECT_TRUE(asked.empty());
  // A direction neither 'B' nor 'S' fails without a message.
  in = Inputs(kArbSpread, 2);
  asked.clear();
  in.Legs[1].Direct = 'X';
  EXPECT_EQ(Build(), "");
  EXPECT_TRUE(asked.empty());
}

TEST_F(ArbitrageSpreadRequest, LegAccountsMustBeListedAndLoggedIn) {
  // One account: every leg takes it whatever its list shows.
  in.Legs[1].Account = L"whatever";
  ASSERT_EQ(Build().size(), 887u);
  // Several: the text must name one, logged in.
  Account("10002", "S2");
  // Listed but not logged in: choosing this user is refused with the same text as a name that is
  // not in the list at all.
  Account("10003", "S3", false);
  in.Legs[1].Account = L"10002";
  const std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(ArbText(r, 594), "10001");
  EXPECT_EQ(ArbText(r, 615), "10002");
  // The sign follows the account chosen for that leg, so leg B gets "S2" while leg A keeps 10001.
  EXPECT_EQ(ArbText(r, 699), "S2");
  for (const wchar_t* text : {L"whatever", L"10003"}) {
    asked.clear();
    in.Legs[1].Account = text;
    EXPECT_EQ(Refusal(), T(106)) << text;
  }
}

TEST_F(ArbitrageSpreadRequest, OpenCloseEntriesGiveTheLegsOffsets) {
  struct Case {
    int entry;
    bool second;
    const char* offsets;
    char secondOffset;
    std::uint8_t autoOffset;
  };
  // The offsets hold one letter per leg. Entry 2 opens like entry 0 but sets the automatic flag at
  // 820; entries 3 and 4 alternate from leg to leg. With a second trigger the entries mean
  // something else: 1 and 3 close, 0 and 2 open, and a further letter goes to 833.
  for (const Case& c : {Case{0, false, "OOO", 0, 0}, Case{1, false, "CCC", 0, 0}, Case{2, false, "OOO", 0, 1},
                        Case{3, false, "OCO", 0, 0}, Case{4, false, "COC", 0, 0}, Case{0, true, "OOO", 'F', 0},
                        Case{1, true, "CCC", 'S', 0}, Case{2, true, "OOO", 'O', 0}, Case{3, true, "CCC", 'C', 0}}) {
    SCOPED_TRACE(std::to_string(c.entry) + (c.second ? " second" : ""));
    in = Inputs(kArbThreeLegs, 3);
    in.Legs[2].Hedge = T(1713);
    in.OffsetEntry = c.entry;
    in.SecondTrigger = c.second;
    in.SecondPrice.Text = L"20";
    // Leg C's commodity (DCE|F|B) takes no open/close: always 'N'.
    const std::string r = Build();
    ASSERT_EQ(r.size(), 887u);
    EXPECT_EQ(r[762], c.offsets[0]);
    EXPECT_EQ(r[763], c.offsets[1]);
    // Leg C's letter is replaced by 'N' whatever the entry says, so the third letter of the table
    // is not compared in this loop.
    EXPECT_EQ(r[764], 'N');
    EXPECT_EQ(r[833], c.secondOffset);
    EXPECT_EQ(std::uint8_t(r[820]), c.autoOffset);
  }
  // Open/close entry 3 on three legs where every leg takes open/close.
  link.SetCoverMode("DCE|F|B", 'C');
  in = Inputs(kArbThreeLegs, 3);
  in.OffsetEntry = 3;
  std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  // The alternation goes by leg position, so the third leg opens again like the first.
  EXPECT_EQ(std::string(r.data() + 762, 3), "OCO");
  // A cover-'N' first leg.
  link.SetCoverMode("DCE|F|B", 'N');
  in = Inputs(kArbNoOffset, 2);
  in.OffsetEntry = 1;
  r = Build();
  ASSERT_EQ(r.size(), 887u);
  // Open/close is decided leg by leg: an 'N' on leg A does not keep leg B from closing.
  EXPECT_EQ(r[762], 'N');
  EXPECT_EQ(r[763], 'C');
  // An entry the list does not hold fails without a message.
  in = Inputs(kArbSpread, 2);
  asked.clear();
  in.OffsetEntry = 5;
  EXPECT_EQ(Build(), "");
  EXPECT_TRUE(asked.empty());
}

TEST_F(ArbitrageSpreadRequest, SpreadOptionsTravelWithTheOrder) {
  in.Legs[0].Option = true;
  in.Legs[0].OptionValue = L"3";
  in.Legs[1].OptionValue = L"9";  // its box unticked: not sent
  options.AutoCancelMode = 2;
  options.AutoCover = 1;
  options.CoverInterval = 15;
  options.PriceType = 0;
  options.OverPriceTicks = 4;
  options.SplitOrder = 1;
  options.LongTime = 1;
  options.ValidTime = 1;
  // Ranges 1 and 3 are in use, 0 and 2 are empty. The record packs the used ones together, with
  // their number at 834, begins from 838 and ends from 854. Range 1 thus lands in slot 0 and range
  // 3 in slot 1, where its begin of 0 is kept because an end is set.
  options.BeginTime[1] = 90000;
  options.EndTime[1] = 101500;
  options.EndTime[3] = 150000;
  in.ModeText = T(27);
  std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(r[542], 1);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 546), 3u);
  EXPECT_EQ(r[543], 0);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 550), 0u);
  // One field serves every cancel mode: mode 1 sends the interval itself, mode 2 the marker 100000
  // and mode 3 the marker 100001.
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 816), 100000u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 821), 15u);
  // The cover price type is a list entry like the leg's basis, so entry 0 goes out as code 1.
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 825), 1u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 829), 4u);
  EXPECT_EQ(r[780], 1);
  EXPECT_EQ(r[870], 1);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 834), 2u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 838), 90000u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 854), 101500u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 842), 0u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 858), 150000u);
  // The cancel mode counts only in the "follows" modes.
  options.AutoCancelMode = 3;
  r = Build();
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 816), 100001u);
  options.AutoCancelMode = 1;
  options.CancelInterval = 30;
  r = Build();
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 816), 30u);
  in.ModeText = T(22);
  r = Build();
  // Text 22 is mode 9, which is not a "follows" mode: the interval of 30 stays in the options but
  // 0 is sent.
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 816), 0u);
  // Mode 10: no splitting, no long validity, no time ranges.
  in.ModeText = T(31);
  r = Build();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(ArbAt<std::uint16_t>(r, 778), 10);
  EXPECT_EQ(r[780], 0);
  EXPECT_EQ(r[870], 0);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 834), 0u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 838), 0u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 821), 15u);  // the cover still goes
}

TEST_F(ArbitrageSpreadRequest, ALongValidOrderWithASecondTriggerAsksAndConfirmedDropsTheLongValidity) {
  options.LongTime = 1;
  in.SecondTrigger = true;
  in.SecondPrice.Text = L"20";
  // The answer is used up by the first build. The second build finds the queue empty, gets 0 and
  // goes through with the long validity cleared at 870.
  answers = {1};
  EXPECT_EQ(Build(), "");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, T(1435));
  EXPECT_EQ(asked[0].caption, 100u);
  EXPECT_EQ(asked[0].flags, 2);
  asked.clear();
  const std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(r[870], 0);
}

TEST_F(ArbitrageSpreadRequest, SecondTriggerQuestionsNameTheConditionsAndPrices) {
  struct Case {
    char legA;
    int first, second;
    const wchar_t *trigger, *secondPrice;
    // The expected questions in the order asked: conditions first, then prices. Texts 1949 and
    // 1951 belong to buying, 1950 and 1952 to selling. Equal prices are asked about too, as 12
    // against 12 shows.
    std::vector<unsigned> texts;
  };
  const Case cases[] = {
      {'B', 1, 0, L"12", L"20", {}},  // buying: "<=" then ">=", the first below
      {'B', 0, 1, L"12", L"20", {1949}},
      {'B', 1, 0, L"20", L"12", {1951}},
      {'B', 1, 0, L"12", L"12", {1951}},
      {'S', 0, 1, L"20", L"12", {}},
      {'S', 1, 0, L"20", L"12", {1950}},
      {'S', 0, 1, L"12", L"20", {1952}},
      {'S', 1, 0, L"12", L"20", {1950, 1952}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.legA) + std::to_string(c.first) + std::to_string(c.second));
    in = Inputs(kArbSpread, 2);
    in.Legs[0].Direct = c.legA;
    in.Legs[1].Direct = c.legA == 'B' ? 'S' : 'B';
    in.SecondTrigger = true;
    in.Condition = c.first;
    in.SecondCondition = c.second;
    in.Price.Text = c.trigger;
    in.SecondPrice.Text = c.secondPrice;
    asked.clear();
    // Every question is answered with 0 here, so the order is built even when the conditions or
    // prices look odd; these are warnings, not refusals.
    EXPECT_EQ(Build().size(), 887u);
    ASSERT_EQ(asked.size(), c.texts.size());
    for (std::size_t k = 0; k < asked.size(); ++k) {
      EXPECT_EQ(asked[k].caption, 113u);
      EXPECT_EQ(asked[k].flags, 2);
      const unsigned n = c.texts[k];
      // Texts up to 1950 are filled with the two comparison signs, the later ones with the two
      // prices.
      const std::wstring want =
          n <= 1950 ? autoorder::FormatChecked(T(n).c_str(), {c.first == 0 ? L">=" : L"<=", c.second == 0 ? L">=" : L"<="})
                    : autoorder::FormatChecked(T(n).c_str(), {c.trigger, c.secondPrice});
      EXPECT_EQ(asked[k].text, want);
      // The expected text comes from the same formatter, so an argument dropped on both sides
      // would go unseen. Searching for the argument itself closes that gap.
      EXPECT_NE(asked[k].text.find(n <= 1950 ? L"=" : c.trigger), std::wstring::npos) << asked[k].text;
    }
  }
  // "No" to any of them builds nothing.
  for (unsigned question : {1949u, 1951u}) {
    in = Inputs(kArbSpread, 2);
    in.SecondTrigger = true;
    // Each pass sets up exactly one question. For 1949 the conditions are reversed and the prices
    // in order, 12 below 20; for 1951 the conditions are right and 30 lies above 20.
    in.Condition = question == 1949 ? 0 : 1;
    in.SecondCondition = question == 1949 ? 1 : 0;
    in.Price.Text = question == 1949 ? L"12" : L"30";
    in.SecondPrice.Text = L"20";
    asked.clear();
    answers = {1};
    EXPECT_EQ(Build(), "") << question;
    EXPECT_EQ(asked.size(), 1u);
    answers.clear();
  }
}

TEST_F(ArbitrageSpreadRequest, FishingUsesTheActiveLegsTickAndItsSteps) {
  options.Fishing = 1;
  options.IncTick = 0;
  options.DecTick = 3;
  options.ValidRange = 5;
  // Mode 2 (leg B leads) on "A-B": leg B's tick (DCE|F|A: 1).
  in.ModeText = T(24);
  in.Condition = 1;
  std::string r = Build();
  ASSERT_EQ(r.size(), 887u);
  // The range is sent as a price, not in ticks: 5 ticks of 1 give 5. An increment of 0 goes out as
  // 1, while the decrement of 3 is sent as it is.
  EXPECT_EQ(ArbAt<double>(r, 871), 5);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 879), 1u);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 883), 3u);
  // Mode 1 on a spread whose leg A is DCE|F|B (tick 2).
  in = Inputs(kArbNoOffset, 2);
  in.ModeText = T(23);
  r = Build();
  ASSERT_EQ(r.size(), 887u);
  // The active leg is now leg A with tick 2, so the same range of 5 gives 10.
  EXPECT_EQ(ArbAt<double>(r, 871), 10);
  // Mode 3: no fishing at all.
  in = Inputs(kArbThreeLegs, 3);
  in.ModeText = T(25);
  r = Build();
  ASSERT_EQ(r.size(), 887u);
  // The fishing options are still set, but mode 3 sends zeros. The raised increment is not written
  // either, so 879 holds 0 and not 1.
  EXPECT_EQ(ArbAt<double>(r, 871), 0);
  EXPECT_EQ(ArbAt<std::uint32_t>(r, 879), 0u);
  // The active leg on the market price cannot fish.
  in = Inputs(kArbSpread, 2);
  in.ModeText = T(24);
  // Mode 2 makes leg B the active one, so its basis is what matters here.
  in.Legs[1].PriceBasis = 3;
  asked.clear();
  EXPECT_EQ(Refusal(), T(1017));
}

TEST_F(ArbitrageSpreadRequest, SendingNeedsTheRightAsksWhenBlockZeroSaysSoAndHandsTheRecordOver) {
  // Sending needs the bit 0x4; 0x3 has the bits below it and is refused before any confirmation or
  // request.
  link.SetFunctionRights(0x3);
  {
    autoorder::SpreadOrderSender sender(link.Api());
    EXPECT_FALSE(sender.Send(in, accounts, options, Ask()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, T(98));
    EXPECT_TRUE(link.OrderRequests("InsertSpreadOrder").empty());
    // ClientLink's word arrives later.
    link.PushFromThread([&] { sender.OnFunctionRights(0x4); });
    asked.clear();
    EXPECT_TRUE(sender.Send(in, accounts, options, Ask()));
    EXPECT_TRUE(asked.empty()) << "no confirmation without block 0's flag";
    ASSERT_EQ(link.OrderRequests("InsertSpreadOrder").size(), 1u);
    EXPECT_EQ(ArbText(link.OrderRequests("InsertSpreadOrder")[0], 0), kArbSpread);
  }
  // The sender above has gone out of scope, and its registration with the link must have gone with
  // it.
  EXPECT_TRUE(link.Registered(korvane::kSpiCommon).empty());

  link.SetFunctionRights(0x4);
  std::uint8_t block[92] = {};
  // Byte 85 of configuration block 0 switches the confirmation on. The block is set before the new
  // sender is made.
  block[85] = 1;
  link.SetConfigBlock(0, block, sizeof block);
  autoorder::SpreadOrderSender sender(link.Api());
  in.SecondTrigger = true;
  in.SecondPrice.Text = L"20";
  in.Qty = L"3";
  in.SecondQty = L"2";
  in.Legs[1].Hedge = T(1714);
  answers = {1};
  asked.clear();
  EXPECT_FALSE(sender.Send(in, accounts, options, Ask()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, 113u);
  EXPECT_EQ(asked[0].flags, 1);
  // The one request is still that of the first sender; the link's list is not cleared between the
  // two.
  EXPECT_EQ(link.OrderRequests("InsertSpreadOrder").size(), 1u) << "\"no\" sends nothing";
  const std::wstring& text = asked[0].text;
  const std::wstring nameA = autoorder::ContractDisplayName(link.Api(), kArbLegA);
  const std::wstring nameB = autoorder::ContractDisplayName(link.Api(), kArbLegB);
  // One line per leg with direction, contract, open/close, ratio and hedge. The last line names
  // the kind of order for mode 9, the code of text 22, with the quantity 3, and then the second
  // quantity 2.
  const std::wstring want = autoorder::DirectText('B') + L" " + nameA + L" " + autoorder::OffsetText('O') + L" 1 " +
                            autoorder::HedgeText('T') + L"\n" + autoorder::DirectText('S') + L" " + nameB + L" " +
                            autoorder::OffsetText('O') + L" 1 " + autoorder::HedgeText('B') + L"\n" +
                            autoorder::FormatChecked(T(1436).c_str(), {autoorder::OrderKindText(9).c_str(), 3}) + L"  " +
                            autoorder::FormatChecked(T(1437).c_str(), {2});
  EXPECT_EQ(text, want);
  EXPECT_NE(text.find(L"3"), std::wstring::npos);
  // Confirmed: sent; a failed write says so.
  asked.clear();
  // No answer is queued any more, so the confirmation gets 0 and the order is sent.
  EXPECT_TRUE(sender.Send(in, accounts, options, Ask()));
  EXPECT_EQ(link.OrderRequests("InsertSpreadOrder").size(), 2u);
  link.FailOrderActions("InsertSpreadOrder", 1);
  asked.clear();
  EXPECT_FALSE(sender.Send(in, accounts, options, Ask()));
  // The confirmation comes first and the failure text second; a failed write also makes Send
  // return false.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, T(103));
}

// The rights word changes on ClientLink's reader thread while the UI
// thread sends: the word is the only thing they share.
TEST_F(ArbitrageSpreadRequest, RightsPushedWhileSendingAreReadWhole) {
  autoorder::SpreadOrderSender sender(link.Api());
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    // The two words give opposite outcomes, 0x4 allows and 0x3 refuses, so each Send must end in
    // one of the two ways the loop below accepts.
    for (std::uint32_t k = 0; !stop.load(); ++k) sender.OnFunctionRights(k % 2 == 0 ? 0x4 : 0x3);
  });
  int sent = 0, refused = 0;
  for (int k = 0; k < 200; ++k) {
    // Cleared on each pass so that a refusal can be seen to show exactly one message.
    asked.clear();
    if (sender.Send(in, accounts, options, Ask())) {
      ++sent;
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].text, T(98));
      ++refused;
    }
  }
  stop = true;
  pusher.join();
  // How many go through depends on timing, so the test fixes no split: each true result must match
  // one recorded request, and the two counts must cover all 200 attempts.
  EXPECT_EQ(std::size_t(sent), link.OrderRequests("InsertSpreadOrder").size());
  EXPECT_EQ(sent + refused, 200);
}

}  // namespace
}  // namespace autoorder_arbitrage_test
