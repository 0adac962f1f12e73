// The strategy order panel (its request bytes by kind, its refusals, its
// kept values and its price watch) and the order-type and server-stop panel
// (its lists, the record the grid reads, the process-wide server-stop
// registry and the records it sends), against the shared fakes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "DateTime.h"
#include "Edits.h"
#include "Globals.h"
#include "LangTable.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "StrategyPanels.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SharedServicesApi.h"

namespace clicktest {
namespace strategytest {

using clicktrader::ServerStopRegistry;
using clicktrader::TStrategicOrder;
using clicktrader::TStrategyClient;
using korvane::kit::TComBox;

// Drives the strategy order panel and the order-type and server-stop panel against fakes that
// record calls, message boxes and watch requests. Order tests prepare a panel with Ready, choose a
// kind, fill its values, click send, then read the recorded bytes by offset or the refusal text.
// Watch tests push price records under a panel's own key. Server-stop tests follow the records
// sent while two panels compete in one process-wide registry, which is reset around every test.
// Texts without a translation appear as "#" and their number, so SelfText(292) is "#793".
std::wstring SelfText(int n) { return L"#" + std::to_wstring(501 + n); }
std::wstring SelfTexts(std::initializer_list<int> numbers) {
  // A refusal is built from several texts put directly one after the other, so {3, 363} is
  // expected as "#504#864" with nothing between them.
  std::wstring out;
  for (int n : numbers) out += SelfText(n);
  return out;
}

// A choice in a drop-down as the list makes it: 1360, the selection, 1039.
void Choose(korvane::kit::baseproc* owner, TComBox* box, int index) {
  // The owner hears 1360 while the box still holds the old selection and 1039 once it holds the
  // new one. Keep this order, since a handler that reads the box must see the matching index.
  owner->OnMessage(1360, reinterpret_cast<std::int64_t>(box), 0);
  box->SetCurSel(index);
  owner->OnMessage(1039, reinterpret_cast<std::int64_t>(box), 0);
}

template <class T>
T At(const std::string& bytes, size_t offset) {
  // Record fields are not aligned for their type: the double at 172 is not on a multiple of eight.
  // Copying the bytes avoids a misaligned read.
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

std::wstring Shown(const VLCtrl* c) {
  wchar_t buf[64] = {};
  // A null pointer or a control that is not a spin edit yields an empty string, because the cast
  // then gives null and the buffer stays zeroed.
  if (const auto* s = dynamic_cast<const korvane::kit::TSpinEdit*>(c)) s->GetText(buf, 64);
  return buf;
}

class StrategyPanelTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    // The registry outlives a single panel and a single test, so a stop left registered would make
    // a later test's switch be refused. It is cleared here and again in TearDown.
    ServerStopRegistry::Get().ResetForTest();
    Commodity("SHFE|F|CU", 'C', 0, 10.0);
    Commodity("SHFE|F|AL", 'N', 0, 5.0);
    Commodity("CBOT|F|ZB", 'C', 0, 1.0, 8);
    Commodity("SHFE|M|CUS", 'C', 0, 10.0);  // a type whose prices may be negative
    for (const char* code : {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|AL|2309", "CBOT|F|ZB|2312", "SHFE|M|CUS|2309"})
      link_.AddContract(code);
    link_.SetUser("10001", "SIM", true);
    const void* record = nullptr;
    link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
    account_ = {1, static_cast<const korvane::TUserRecord*>(record), nullptr};
  }
  void TearDown() override {
    ServerStopRegistry::Get().ResetForTest();
    ClickTraderTest::TearDown();
  }
  void Commodity(const std::string& key, char coverMode, std::uint8_t precision, double tick,
                 std::uint16_t denominator = 1) {
    link_.SetCommodityTerms(key, precision, tick, 1.0f, 10.0, denominator);
    const korvane::TCommodityEntry* c = nullptr;
    link_.Api()->GetCommodities("", key.c_str(), &c, 1, false);
    ASSERT_NE(c, nullptr) << key;
    // SetCommodityTerms has no parameter for these two fields, so they are written into the fake's
    // own record afterwards. The terms have to be set first, as the lookup finds the entry by that
    // key.
    auto& core = const_cast<korvane::TCommodityEntry*>(c)->Core;
    core.CoverMode = coverMode;
    core.PriceTickNumerator = 1;
  }
  // The form shows the panel but the caller owns it. The tests keep it in a unique_ptr local to
  // the test body, so it is destroyed before TearDown takes the form down.
  TStrategicOrder* NewOrderPanel() {
    auto* panel = new TStrategicOrder(mainForm_);
    mainForm_->AddInline(panel);
    panel->SetSize(260, 500);
    return panel;
  }
  // A ready panel: account, contract, quantity.
  TStrategicOrder* Ready(const char* contract = "SHFE|F|CU|2309", const wchar_t* quantity = L"10") {
    TStrategicOrder* panel = NewOrderPanel();
    panel->SetUser(&account_);
    panel->SetContract(contract);
    // The quantity comes last because a contract change puts the default quantity, 1, back into
    // the box. Set earlier, the 10 would be lost and the quantity limits in the tests would be
    // wrong.
    panel->QuantitySpin()->SetText(quantity);
    return panel;
  }
  // Returns copies of the recorded bytes in the order of the calls. Calls pile up until
  // ClearTableCalls, so a test that sends twice finds its second order at index 1.
  std::vector<std::string> Sent(const char* op) const {
    std::vector<std::string> out;
    for (const auto& c : link_.TableCalls())
      if (c.op == op) out.push_back(c.bytes);
    return out;
  }
  void PushWatch(TStrategicOrder* panel, const char* contract, double last, const std::string& key = "") {
    korvane::TContractData d{};
    // With no key given, the record goes out under the panel's own watch key. Passing another key
    // allows a record that the panel should not take.
    const std::string tag = key.empty() ? panel->WatchKey() : key;
    std::strncpy(d.Key.Tag, tag.c_str(), 20);
    std::strncpy(d.Key.ContractNo, contract, 100);
    // The leading 1 goes with a price that is present. A record left zeroed in this field counts
    // as having no last price, which the refresh test below depends on.
    d.Last = {1, last};
    d.Bid = {1, last - 10};
    d.Ask = {1, last + 10};
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
  }
  clicktrader::TAccountChoice account_{};
};

// ---- Strategy order panel ------------------------------------------------------------------

TEST_F(StrategyPanelTest, EachKindIsCheckedInTheOrderOfItsRulesAndSentWithItsParameters) {
  struct Case {
    const char* name;
    int kind;
    const wchar_t *p1, *p2;
    std::function<void(TStrategicOrder*)> more;
    std::wstring refused;  // empty: sent
    std::vector<std::pair<int, std::int32_t>> ints;
  };
  // The quantity is 10 throughout. For D, P1 is the largest and P2 the smallest part: 8 and 6
  // pass, 6 and 8 are refused because the smallest exceeds the largest, and 11 is refused because
  // it exceeds the quantity. E's share takes 100 but neither 0 nor 101.
  const std::vector<Case> cases = {
      {"D accepted", 3, L"8", L"6", nullptr, L"", {{188, 8}, {192, 6}}},
      {"D smallest above largest", 3, L"6", L"8", nullptr, SelfTexts({340, 366, 339}), {}},
      {"D largest over the quantity", 3, L"11", L"6", nullptr, SelfTexts({339, 365}), {}},
      {"E share 0", 4, L"5", L"0", nullptr, SelfTexts({368, 370}), {}},
      {"E share 101", 4, L"5", L"101", nullptr, SelfTexts({368, 370}), {}},
      {"E share 100", 4, L"5", L"100", nullptr, L"", {{184, 5}, {196, 100}}},
      {"F by time with no time", 5, L"3", L"2",
       [](TStrategicOrder* p) {
         // Radio 4 switches F to a begin and an end time. Both are zeroed, so no time is left to
         // work with and the order must be refused.
         p->OnRadioClick(p->Radio(4));
         p->TimeBox(1)->SetTimeValue(0);
         p->TimeBox(2)->SetTimeValue(0);
       },
       SelfTexts({381, 363}), {}},
      {"F by time", 5, L"3", L"2",
       [](TStrategicOrder* p) {
         p->OnRadioClick(p->Radio(4));
         // Times are sent as whole numbers in HHMMSS form: 93000 and 100000 turn up unchanged at
         // offsets 184 and 188, which kind E uses for other values.
         p->TimeBox(1)->SetTimeValue(93000);
         p->TimeBox(2)->SetTimeValue(100000);
         p->Param(3)->SetText(L"4");
         p->Param(4)->SetText(L"2");
       },
       L"", {{184, 93000}, {188, 100000}, {192, 0}, {196, 2}, {204, 4}, {208, 2}}},
      {"F interval over the duration", 5, L"3", L"5", nullptr, SelfTexts({346, 366, 345}), {}},
      {"B", 1, L"4", L"", nullptr, L"", {{184, 4}}},
      {"B over the quantity", 1, L"11", L"", nullptr, SelfTexts({339, 365}), {}},
      {"A lot each over the quantity", 0, L"1", L"12", nullptr, SelfTexts({364, 365}), {}},
      {"G with R2", 6, L"5", L"3", [](TStrategicOrder* p) { p->OnRadioClick(p->Radio(2)), p->Param(2)->SetText(L"3"); },
       L"", {{192, 5}, {196, 0}, {200, 3}}},
  };
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    // Message boxes are not cleared between cases, so the count taken here is what the later
    // checks measure against: one more on a refusal, the same number on a send.
    const size_t boxes = panels_.BoxTexts().size();
    // A new panel for each case matters because a panel keeps the values of every kind it has
    // shown, and those could leak into the next case.
    std::unique_ptr<TStrategicOrder> panel(Ready());
    // The kind is chosen before its parameters are filled. Choosing it loads that kind's kept or
    // default values, which would overwrite anything typed earlier.
    Choose(panel.get(), panel->KindBox(), c.kind);
    panel->Param(1)->SetText(c.p1);
    // An empty second value means the kind is left with what it shows by itself; it does not mean
    // that the box is emptied.
    if (*c.p2 != L'\0') panel->Param(2)->SetText(c.p2);
    if (c.more) c.more(panel.get());
    panel->PriceSpin()->SetText(L"70000");
    panel->OnSendClick();
    const std::vector<std::string> sent = Sent("InsertExt2");
    if (!c.refused.empty()) {
      EXPECT_TRUE(sent.empty()) << c.name;
      // A refusal shows exactly one box. The checks stop at the first rule broken, so an order
      // with several faults is still answered with one message.
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << c.name;
      EXPECT_EQ(panels_.BoxTexts().back(), c.refused) << c.name;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.name;
    const std::string& r = sent[0];
    ASSERT_EQ(r.size(), 267u);
    EXPECT_EQ(std::string(r.data(), 3), "SIM") << c.name;
    EXPECT_EQ(std::string(r.data() + 21, 5), "10001") << c.name;
    EXPECT_EQ(std::string(r.data() + 42), "SHFE|F|CU|2309") << c.name;
    EXPECT_EQ(r[143], '2');
    EXPECT_EQ(r[144], 'E');
    // Kind 1 is the one case in the table that sends '3' here; the rest send '0'.
    EXPECT_EQ(r[145], c.kind == 1 ? '3' : '0') << c.name;
    EXPECT_EQ(r[167], 'B');
    EXPECT_EQ(r[170], TStrategicOrder::GetKind(c.kind)) << c.name;
    EXPECT_EQ(At<std::uint32_t>(r, 180), 10u) << c.name;
    // The same offset carries different values by kind: 184 is the B lot count 4, E's 5 or F's
    // begin time. It can be read correctly only together with the kind byte at 170.
    for (const auto& [offset, value] : c.ints) EXPECT_EQ(At<std::int32_t>(r, offset), value) << c.name << " @" << offset;
    if (c.kind == 5) {
      EXPECT_EQ(r[171], 'Q') << "F goes as the queue price";
      EXPECT_EQ(At<double>(r, 172), 0.0);
    } else {
      EXPECT_EQ(r[171], 'A') << c.name;
      EXPECT_EQ(At<double>(r, 172), 70000.0) << c.name;
    }
    EXPECT_EQ(panels_.BoxTexts().size(), boxes) << c.name;
  }
}

TEST_F(StrategyPanelTest, KindAPricesByItsPriceTypeChoice) {
  struct Case {
    int choice;
    char mode;
    double price;
  };
  // Entry 0 leaves the price to the price box: empty, its prompt the last
  // price, so the watched last goes; the others send P3 ticks of 10.
  const Case cases[] = {{0, 'A', 70010}, {1, 'L', 30}, {2, 'Q', 30}, {3, 'M', 30}};
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    std::unique_ptr<TStrategicOrder> panel(Ready());
    // The watched last is pushed before the kind is chosen and for the panel's own contract, so
    // the panel already holds a price when choice 0 has to fall back on it.
    PushWatch(panel.get(), "SHFE|F|CU|2309", 70010);
    Choose(panel.get(), panel->KindBox(), 0);
    Choose(panel.get(), panel->PriceTypeBox(), c.choice);
    EXPECT_EQ(panel->PriceControlsEnabled(), c.choice == 0);
    panel->SetPriceType(5);
    panel->Param(1)->SetText(L"2");
    panel->Param(2)->SetText(L"2");
    panel->Param(3)->SetText(L"3");
    panel->OnSendClick();
    const std::vector<std::string> sent = Sent("InsertExt2");
    ASSERT_EQ(sent.size(), 1u) << c.choice;
    EXPECT_EQ(sent[0][171], c.mode) << c.choice;
    // Choice 0 sends the watched 70010. The others send an offset instead of a price: P3 is 3 and
    // the tick is 10, so 30 goes out, and the mode byte at 171 tells the two apart.
    EXPECT_DOUBLE_EQ(At<double>(sent[0], 172), c.price) << c.choice;
    EXPECT_EQ(At<std::int32_t>(sent[0], 184), 2);
    EXPECT_EQ(At<std::int32_t>(sent[0], 188), 2);
  }
}

// An order whose price is 0 only because nothing gave one is refused; a typed
// 0 goes where prices may be negative.
TEST_F(StrategyPanelTest, AGivenPriceOfZeroIsRefusedUnlessTypedWherePricesMayBeNegative) {
  struct Case {
    const char* name;
    const char* contract;
    const wchar_t* typed;
    bool watched;
    bool sent;
  };
  const Case cases[] = {
      {"empty box, no watch", "SHFE|F|CU|2309", L"", false, false},
      {"empty box, watched last", "SHFE|F|CU|2309", L"", true, true},
      {"typed 0", "SHFE|F|CU|2309", L"0", false, false},
      {"typed 0, negative prices", "SHFE|M|CUS|2309", L"0", false, true},
  };
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    const size_t boxes = panels_.BoxTexts().size();
    std::unique_ptr<TStrategicOrder> panel(Ready(c.contract));
    // The record supplies 5000 for a box that stays empty. This is the one difference between the
    // first two cases, so it alone decides between refusal and sending.
    if (c.watched) PushWatch(panel.get(), c.contract, 5000);
    Choose(panel.get(), panel->KindBox(), 2);  // C: the price box decides
    // The price type is set before the text is typed, so the typed value, including the 0, is what
    // stands in the box at the time of sending.
    panel->SetPriceType(5);
    panel->PriceSpin()->SetText(c.typed);
    panel->Param(1)->SetText(L"2");
    panel->OnSendClick();
    EXPECT_EQ(Sent("InsertExt2").size(), c.sent ? 1u : 0u) << c.name;
    if (!c.sent) {
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << c.name;
      // Sent orders need no text check, but a refusal must name the price: texts 3 and 363 joined
      // give "#504#864".
      EXPECT_EQ(panels_.BoxTexts().back(), SelfTexts({3, 363})) << c.name;
    }
  }
}

TEST_F(StrategyPanelTest, OpenCloseFreeContractsSendNForOffsetAndHedge) {
  std::unique_ptr<TStrategicOrder> panel(Ready("SHFE|F|AL|2309"));
  EXPECT_FALSE(panel->OffsetBox()->IsShow());
  EXPECT_FALSE(panel->HedgeBox()->IsShow());
  // Cover mode 'N' hides both boxes, and the hedge value used for the price watch becomes 'N' too,
  // whatever the hidden box holds.
  EXPECT_EQ(panel->WatchHedge(), 'N');
  Choose(panel.get(), panel->KindBox(), 2);
  panel->Param(1)->SetText(L"2");
  panel->PriceSpin()->SetText(L"18000");
  panel->OnSendClick();
  const std::vector<std::string> sent = Sent("InsertExt2");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][168], 'N');
  EXPECT_EQ(sent[0][169], 'N');
  // An open/close contract shows both again and sends what they hold.
  panel->SetContract("SHFE|F|CU|2309");
  EXPECT_EQ(Shown(panel->QuantitySpin()), L"1") << "a contract change shows its default quantity";
  panel->QuantitySpin()->SetText(L"10");
  EXPECT_TRUE(panel->OffsetBox()->IsShow());
  // Index 2 of the offset box is sent as 'T' at 168, and index 1 of the hedge box as 'B' at 169.
  // The watch takes the same hedge value at once, before anything is sent.
  Choose(panel.get(), panel->OffsetBox(), 2);
  Choose(panel.get(), panel->HedgeBox(), 1);
  EXPECT_EQ(panel->WatchHedge(), 'B');
  panel->PriceSpin()->SetText(L"70000");
  panel->OnSendClick();
  ASSERT_EQ(Sent("InsertExt2").size(), 2u);
  // The first order is still recorded, since the calls were not cleared, so the second one is at
  // index 1.
  EXPECT_EQ(Sent("InsertExt2")[1][168], 'T');
  EXPECT_EQ(Sent("InsertExt2")[1][169], 'B');
}

TEST_F(StrategyPanelTest, FractionPricesAreReadAsWholePlusNumeratorOverDenominator) {
  std::unique_ptr<TStrategicOrder> panel(Ready("CBOT|F|ZB|2312"));
  // The commodity was set up with a denominator of 8, which makes the panel show the fraction box
  // in place of the decimal one. Exactly one of the two is visible, and the price is read from
  // that one.
  EXPECT_TRUE(panel->PriceFract()->IsShow());
  EXPECT_FALSE(panel->PriceSpin()->IsShow());
  Choose(panel.get(), panel->KindBox(), 2);
  panel->Param(1)->SetText(L"2");
  panel->PriceFract()->SetDenominator(8);
  panel->PriceFract()->SetInteger(12);
  panel->PriceFract()->SetNumerator(3);
  panel->OnSendClick();
  const std::vector<std::string> sent = Sent("InsertExt2");
  ASSERT_EQ(sent.size(), 1u);
  // Three numbers make one price: 12 + 3 / 8 = 12.375.
  EXPECT_DOUBLE_EQ(At<double>(sent[0], 172), 12.375);
  // Kind K's trigger price becomes the wider fraction box.
  Choose(panel.get(), panel->KindBox(), 10);
  float w = 0, h = 0;
  panel->TriggerFract()->GetSize(w, h);
  EXPECT_TRUE(panel->TriggerFract()->IsShow());
  EXPECT_EQ(w, 100);
}

TEST_F(StrategyPanelTest, PricesAreParsedAndWrittenWithTheCommoditysDecimalsHeldToTen) {
  clicktrader::TPriceFormat decimal{};
  // The denominator has two meanings. In a plain format it is the number of decimals, so 2 gives
  // "1.50"; with fraction set it is the divisor, so 8 turns "12+3" into 12.375.
  decimal.denominator = 2;
  clicktrader::TPriceFormat fraction{};
  fraction.fraction = 1;
  fraction.denominator = 8;
  clicktrader::TPriceFormat wide{};
  wide.denominator = 15;  // a record asking for more decimals than a price has
  EXPECT_DOUBLE_EQ(clicktrader::ParseEnteredPrice(L"", decimal), 0);
  // The text is rounded to the format's decimals and not cut off: 12.3456 becomes 12.35, where
  // cutting would give 12.34.
  EXPECT_DOUBLE_EQ(clicktrader::ParseEnteredPrice(L"12.3456", decimal), 12.35);
  EXPECT_DOUBLE_EQ(clicktrader::ParseEnteredPrice(L"12+3", fraction), 12.375);
  EXPECT_DOUBLE_EQ(clicktrader::ParseEnteredPrice(L"12", fraction), 0) << "a fraction text without '+'";
  EXPECT_EQ(clicktrader::StrategyPriceText(1.5, decimal), "1.50");
  // The 15 decimals asked for are held to 10, so the text has ten digits after the point.
  EXPECT_EQ(clicktrader::StrategyPriceText(1.5, wide), "1.5000000000");
}

TEST_F(StrategyPanelTest, EachKindKeepsItsValuesAndKindLSharesOneHundred) {
  std::unique_ptr<TStrategicOrder> panel(Ready());
  Choose(panel.get(), panel->KindBox(), 5);  // F
  // F gets 11 to 14 in its four boxes. The kinds share these boxes on screen, so the values must
  // be put away when A is chosen and brought back with F.
  for (int i = 1; i <= 4; ++i) panel->Param(i)->SetText(std::to_wstring(10 + i).c_str());
  Choose(panel.get(), panel->KindBox(), 0);  // A
  EXPECT_EQ(Shown(panel->Param(1)), L"1");
  // A's value is changed as well, which shows that saving works in both directions: F returns with
  // 11 to 14 and A later returns with 7.
  panel->Param(1)->SetText(L"7");
  Choose(panel.get(), panel->KindBox(), 5);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Shown(panel->Param(i)), std::to_wstring(10 + i)) << i;
  Choose(panel.get(), panel->KindBox(), 0);
  EXPECT_EQ(Shown(panel->Param(1)), L"7");
  // L starts 50/50; 30 typed into P1 makes P2 70.
  Choose(panel.get(), panel->KindBox(), 11);
  EXPECT_EQ(Shown(panel->Param(1)), L"50");
  EXPECT_EQ(Shown(panel->Param(2)), L"50");
  panel->Param(1)->SetText(L"30");
  // The handler is called by hand after the text is set. It recomputes the other box from the one
  // it is given: 100 - 30 = 70.
  panel->OnPercentChar(panel->Param(1));
  EXPECT_EQ(Shown(panel->Param(2)), L"70");
  // K takes the price-type drop-down out and the trigger price in; A puts them back.
  Choose(panel.get(), panel->KindBox(), 10);
  EXPECT_FALSE(panel->PriceTypeBox()->IsShow());
  EXPECT_TRUE(panel->TriggerSpin()->IsShow());
  panel->Param(1)->SetText(L"2");
  panel->Param(2)->SetText(L"3");
  panel->TriggerSpin()->SetText(L"69990");
  link_.ClearTableCalls();
  panel->OnSendClick();
  ASSERT_EQ(Sent("InsertExt2").size(), 1u);
  const std::string k = Sent("InsertExt2")[0];
  // K writes its two values in reverse: P2, here 3, goes to 184 and P1, here 2, to 188. The
  // trigger price follows as a double at 192.
  EXPECT_EQ(At<std::int32_t>(k, 184), 3);
  EXPECT_EQ(At<std::int32_t>(k, 188), 2);
  EXPECT_DOUBLE_EQ(At<double>(k, 192), 69990);
  Choose(panel.get(), panel->KindBox(), 0);
  EXPECT_TRUE(panel->PriceTypeBox()->IsShow());
  EXPECT_FALSE(panel->TriggerSpin()->IsShow());
  // The description tip of the kind under the help mark: J's is SelfDefine 426.
  Choose(panel.get(), panel->KindBox(), 9);
  // The point is relative to the parameter area and lies on the help mark. The tip text follows
  // the kind chosen at that moment.
  panel->ParamArea()->DoMsgMouseMove(0, 188, 10);
  EXPECT_EQ(panel->TipText(), SelfText(426));
}

TEST_F(StrategyPanelTest, TheWatchUsesEachPanelsOwnKeyAndEndsWithThePanel) {
  std::unique_ptr<TStrategicOrder> first(Ready());
  std::unique_ptr<TStrategicOrder> second(Ready());
  ASSERT_NE(first->WatchKey(), second->WatchKey());
  EXPECT_EQ(first->WatchKey().rfind("sg", 0), 0u) << "a counter, never an address";
  const std::vector<std::string> calls = link_.PanelCalls();
  ASSERT_FALSE(calls.empty());
  // The request names the key, user, sign and contract in that order, separated by bars. The
  // contract contains bars itself, so the text cannot be split into fields by counting them.
  EXPECT_EQ(calls.back(), "Req6530 " + second->WatchKey() + "|10001|SIM|SHFE|F|CU|2309|T|11");
  // Each panel takes only its own record, and only for its contract.
  PushWatch(first.get(), "SHFE|F|CU|2309", 70000);
  // The key is right but the contract is 2310 while the panel watches 2309, so the record must be
  // ignored. That covers a late record for a contract the panel has already left.
  PushWatch(second.get(), "SHFE|F|CU|2310", 71000);
  korvane::TContractData got{};
  ASSERT_TRUE(first->WatchRecord(got));
  EXPECT_EQ(got.Last.Value, 70000);
  EXPECT_FALSE(second->WatchRecord(got));
  PushWatch(second.get(), "SHFE|F|CU|2309", 70500);
  ASSERT_TRUE(second->WatchRecord(got));
  EXPECT_EQ(got.Last.Value, 70500);
  ASSERT_TRUE(first->WatchRecord(got));
  // The first panel still holds 70000 after two records went to the second, so the panels do not
  // share one stored record.
  EXPECT_EQ(got.Last.Value, 70000);
  // 1363's refresh fills the price boxes from the panel's own record once.
  EXPECT_TRUE(first->pending);
  // Filling the boxes happens once: the refresh clears pending as soon as it has used a last
  // price, so later ticks do not overwrite what the user types.
  first->RefreshPending();
  EXPECT_FALSE(first->pending);
  EXPECT_EQ(Shown(first->PriceSpin()), L"70000");
  // The key is copied before the panel is destroyed, since the end of its watch is reported under
  // this key and can be checked only afterwards.
  const std::string key = first->WatchKey();
  first.reset();
  EXPECT_EQ(link_.PanelCalls().back(), "Req6533 " + key);
}

// The first record of a watch may come before the contract has traded: it
// has no last price, fills nothing and leaves the refresh for the next one.
TEST_F(StrategyPanelTest, ARecordWithoutALastPriceLeavesThePriceRefreshPending) {
  std::unique_ptr<TStrategicOrder> panel(Ready());
  // Only the tag and the contract are filled in. The record is accepted as the panel's own, but
  // its last price remains marked as absent.
  korvane::TContractData d{};
  std::strncpy(d.Key.Tag, panel->WatchKey().c_str(), 20);
  std::strcpy(d.Key.ContractNo, "SHFE|F|CU|2309");
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
  // The refresh finds no usable price and must leave pending set. Clearing it here would keep the
  // boxes empty when the first real price arrives.
  panel->RefreshPending();
  EXPECT_TRUE(panel->pending);
  EXPECT_EQ(Shown(panel->PriceSpin()), L"");
  PushWatch(panel.get(), "SHFE|F|CU|2309", 70120);
  panel->RefreshPending();
  EXPECT_FALSE(panel->pending);
  EXPECT_EQ(Shown(panel->PriceSpin()), L"70120");
  EXPECT_EQ(Shown(panel->TriggerSpin()), L"70120");
}

TEST_F(StrategyPanelTest, WithoutAnAccountSendOnlyAsksForALogin) {
  std::unique_ptr<TStrategicOrder> panel(NewOrderPanel());
  panel->SetContract("SHFE|F|CU|2309");
  // Prices are watched even without an account: the user and the sign are simply empty between the
  // bars. An account is needed for sending, not for watching.
  EXPECT_EQ(link_.PanelCalls().back(), "Req6530 " + panel->WatchKey() + "||" + "|SHFE|F|CU|2309|T|11");
  panel->PriceSpin()->SetText(L"70000");
  panel->OnSendClick();
  EXPECT_TRUE(Sent("InsertExt2").empty());
}

// Every text the two panels show or refuse with is in the shipped language
// file in all three languages.
TEST(StrategyPanelTexts, AreInTheLanguageFileInEveryLanguage) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  std::vector<std::pair<const char*, int>> used = {{"PriceType", 0}, {"PriceType", 1}, {"PriceType", 2},
                                                   {"PriceType", 3}, {"PriceType", 5}, {"OrderButton", 7},
                                                   {"OrderButton", 8}, {"HedgeType", 0}, {"HedgeType", 1}};
  for (int n : {0, 1, 2}) used.push_back({"OffsetType", n});
  // Each pair is an inclusive range, so {1, 3} stands for 1, 2 and 3, and a single text is written
  // as the same number twice. A new text used by the panels has to be added here to be checked.
  const std::vector<std::pair<int, int>> selfDefine = {
      {1, 3},     {20, 21},   {34, 37},   {92, 92},   {135, 135}, {174, 175}, {191, 191}, {193, 193}, {207, 207},
      {245, 248}, {255, 262}, {269, 283}, {291, 292}, {296, 296}, {328, 352}, {354, 360}, {362, 370}, {379, 382},
      {409, 416}, {419, 422}, {425, 432}};
  for (const auto& [from, to] : selfDefine)
    for (int n = from; n <= to; ++n) used.push_back({"SelfDefine", n});
  for (const auto& [section, n] : used) {
    // The number inside a section is turned into the number in the whole table before the lookup;
    // for SelfDefine the tests use 501 + n.
    const int number = clicktrader::TMouseLang::TextNumber(section, n);
    for (int type = 0; type < 3; ++type)
      EXPECT_STRNE(table.Text(base, number, type), L"") << section << " " << n << " (" << number << ") type " << type;
  }
}

TEST_F(StrategyPanelTest, DrawnPanels) {
  // The shipped Chinese texts, as a trader sees the panels.
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  for (int n = 0; n < 1200; ++n)
    if (const wchar_t* t = table.Text(base, n, 0); t != nullptr && *t != L'\0') lang_.texts[n] = t;
  std::unique_ptr<TStrategicOrder> panel(Ready());
  Choose(panel.get(), panel->KindBox(), 5);
  auto* side = new TStrategyClient();
  mainForm_->AddInline(side);
  side->SetPos(300, 0);
  side->SetSize(TStrategyClient::kWidth, 460);
  // The first argument picks the upper section if true and the lower if false; the second says
  // whether it is folded. These two calls open both sections for the picture.
  side->SetFolded(true, false);
  side->SetFolded(false, false);
  Choose(side, side->OrderTypeBox(), 3);
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/strategy-panels.png");
  // Nothing of the parameter area lies below the send button or overlaps it.
  float bx = 0, by = 0;
  panel->SendButton()->GetPos(bx, by);
  // The send button is placed below the chosen kind's area, so its position is the height for kind
  // 5 plus a fixed 165. A change to the parameter layout must keep KindHeight in step.
  EXPECT_EQ(by, TStrategicOrder::KindHeight(5) + 165);
  mainForm_->Hide();
  // This panel is held by a plain pointer and deleted by hand after the form is hidden; the order
  // panel goes with its unique_ptr at the end of the test.
  delete side;
}

// ---- Order-type and server-stop panel ------------------------------------------------------

class StrategyClientTest : public StrategyPanelTest {
 protected:
  TStrategyClient* NewClient() {
    auto* c = new TStrategyClient();
    mainForm_->AddInline(c);
    c->SetSize(TStrategyClient::kWidth, 400);
    return c;
  }
  // Turns the recorded bytes back into records, oldest first. Since nothing clears them during a
  // test, an index stays valid and the tests can count how many records a step added.
  std::vector<korvane::ServerStopReq> StopRecords() const {
    std::vector<korvane::ServerStopReq> out;
    for (const std::string& b : Sent("Req6580")) {
      korvane::ServerStopReq r;
      std::memcpy(&r, b.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }
  void SwitchOn(TStrategyClient* c) {
    // Setting the check mark and calling the handler together stand for one click. The handler may
    // take the mark away again when the stop is refused, so a test must read the switch
    // afterwards.
    c->StopSwitch()->SetChecked(1);
    c->OnEnableClick();
  }
};

TEST_F(StrategyClientTest, OrderTypesFollowTheCoverModeAndAKeptSelectionFallsBack) {
  std::unique_ptr<TStrategyClient> c(NewClient());
  c->priceFormat.coverMode = 'U';
  c->FillChoices();
  EXPECT_EQ(c->OrderTypeBox()->Items().size(), 8u);
  // Index 7 exists among the eight entries for mode 'U' but not among the six for 'C'. The refill
  // must then go back to 0, as the old index would point past the list.
  c->OrderTypeBox()->SetCurSel(7);
  c->priceFormat.coverMode = 'C';
  c->FillChoices();
  EXPECT_EQ(c->OrderTypeBox()->Items().size(), 6u);
  EXPECT_EQ(c->OrderTypeBox()->CurSel, 0);
  c->FillChoices();
  EXPECT_EQ(c->Choice(1)->Items().size(), 5u) << "entries are added once";
}

TEST_F(StrategyClientTest, TheRecordTheGridReadsFollowsTheRowsShown) {
  std::unique_ptr<TStrategyClient> c(NewClient());
  c->SetFolded(true, false);
  clicktrader::OrderTypeParams p;
  // Type 0 on a sign without "Brimdel": the flag stays false even checked.
  c->SetTarget("SHFE|F|CU|2309", "10001", "SIM");
  // The mark is set once and stays set through the next targets and types. The flag in the record
  // is therefore decided by the sign and the order type, not by the mark alone.
  c->BrimdelBox()->SetChecked(1);
  c->GetParams(p);
  EXPECT_FALSE(p.brimdel);
  EXPECT_STREQ(p.time, "00:00:00") << "no time in T";
  // The sign only has to contain the word, so "Brimdel01" with digits after it counts and the box
  // is shown.
  c->SetTarget("SHFE|F|CU|2309", "10001", "Brimdel01");
  c->GetParams(p);
  EXPECT_TRUE(p.brimdel);
  EXPECT_TRUE(c->BrimdelBox()->IsShow());
  Choose(c.get(), c->OrderTypeBox(), 1);
  c->GetParams(p);
  EXPECT_FALSE(p.brimdel);
  // D5 on its fourth entry disables N5, which then reads 0.
  Choose(c.get(), c->OrderTypeBox(), 5);
  c->Number(5)->SetText(L"-3");
  Choose(c.get(), c->Choice(5), 1);
  c->GetParams(p);
  EXPECT_EQ(p.attachedValue, -3);
  EXPECT_EQ(p.attachedPriceType, 'Q');
  Choose(c.get(), c->Choice(5), 3);
  // Disabling the number box is enough to make the record read 0, even though -3 was typed before.
  // The price type still follows the chosen entry.
  EXPECT_FALSE(c->Number(5)->GetEnabled());
  c->GetParams(p);
  EXPECT_EQ(p.attachedValue, 0);
  EXPECT_EQ(p.attachedPriceType, 'm');
  // Type 3: D1's fifth entry disables N1.
  Choose(c.get(), c->OrderTypeBox(), 3);
  c->Number(1)->SetText(L"4");
  Choose(c.get(), c->Choice(1), 4);
  c->GetParams(p);
  EXPECT_EQ(p.priceOffset, 0);
  // Going back to an entry with a number brings the typed 4 back, so disabling N1 hid its text and
  // did not erase it.
  Choose(c.get(), c->Choice(1), 2);
  c->GetParams(p);
  EXPECT_EQ(p.priceOffset, 4);
  EXPECT_EQ(p.priceMode, 'Q');
  c->TimeBox()->SetTimeValue(93005);
  c->GetParams(p);
  // The number 93005 is written with two digits per part, which restores the leading zero of the
  // hour. For type 0 the same field read "00:00:00".
  EXPECT_STREQ(p.time, "09:30:05");
}

TEST_F(StrategyClientTest, SectionHeightsFollowTheOrderType) {
  std::unique_ptr<TStrategyClient> c(NewClient());
  // Folded, the upper section has the same height for each of the six types. Open, it grows with
  // the rows the type needs, from 63 for types 0 and 2 to 224 for type 3.
  const float folded[] = {63, 63, 63, 63, 63, 63};
  const float open[] = {63, 98, 63, 224, 98, 182};
  for (int type = 0; type < 6; ++type) {
    Choose(c.get(), c->OrderTypeBox(), type);
    float w = 0, h = 0;
    c->SetFolded(true, true);
    c->Section(true)->GetSize(w, h);
    EXPECT_EQ(h, folded[type]) << type;
    c->SetFolded(true, false);
    c->Section(true)->GetSize(w, h);
    EXPECT_EQ(h, open[type]) << type;
    float lx = 0, ly = 0;
    c->Section(false)->GetPos(lx, ly);
    // The lower section's top equals the upper one's height, so it has to be moved whenever the
    // type or the fold state changes that height.
    EXPECT_EQ(ly, open[type]) << "the lower section follows the upper";
  }
}

// When the grid window's user changes, a server stop whose own account has
// no logged-in login any more is switched off; one still logged in stays.
TEST_F(StrategyClientTest, AStopWhoseAccountIsNoLongerLoggedInIsSwitchedOff) {
  korvane::TLoginInfo login{};
  // The login state is a single byte at offset 202 of the record. The record is given to the fake
  // again after the byte is changed below, so the panel's next lookup sees the new state.
  reinterpret_cast<std::uint8_t*>(&login)[202] = 1;  // logged in
  link_.SetUserLogin("10001", "SIM", login);
  std::unique_ptr<TStrategyClient> c(NewClient());
  c->SetTarget("SHFE|F|CU|2309", "10001", "SIM");
  SwitchOn(c.get());
  ASSERT_EQ(c->StopSwitch()->GetChecked(), 1);
  // With the account logged in the call must change nothing: the switch stays on and the
  // registration stays in place.
  c->DropStopWithoutLogin();
  EXPECT_EQ(c->StopSwitch()->GetChecked(), 1);
  EXPECT_EQ(ServerStopRegistry::Get().Count(), 1u);

  reinterpret_cast<std::uint8_t*>(&login)[202] = 0;  // logged out
  link_.SetUserLogin("10001", "SIM", login);
  c->DropStopWithoutLogin();
  EXPECT_EQ(c->StopSwitch()->GetChecked(), 0);
  EXPECT_EQ(ServerStopRegistry::Get().Count(), 0u);
  ASSERT_FALSE(StopRecords().empty());
  // Dropping the stop also sends a record with Enabled 0. Clearing the switch alone would leave
  // the stop running on the server.
  EXPECT_EQ(StopRecords().back().Enabled, 0);
  EXPECT_TRUE(c->Choice(6)->GetEnabled()) << "its settings are free again";
}

// The records add up step by step: 1 when the first panel switches on, 3 after its contract
// changes, 4 when the second switches on, 5 when the first is destroyed and 6 when the second is
// unchecked. The two refusals add none.
TEST_F(StrategyClientTest, OneServerStopPerAccountContractAndServer) {
  std::unique_ptr<TStrategyClient> first(NewClient());
  std::unique_ptr<TStrategyClient> second(NewClient());
  first->SetTarget("SHFE|F|CU|2309", "10001", "SIM");
  second->SetTarget("SHFE|F|CU|2309", "10001", "SIM");
  // Setting a target on a panel whose switch is off is a local change and sends no record.
  EXPECT_TRUE(StopRecords().empty()) << "nothing while the switches are off";
  SwitchOn(first.get());
  ASSERT_EQ(StopRecords().size(), 1u);
  EXPECT_STREQ(StopRecords()[0].UserNo, "10001");
  EXPECT_STREQ(StopRecords()[0].Sign, "SIM");
  EXPECT_STREQ(StopRecords()[0].ContractNo, "SHFE|F|CU|2309");
  EXPECT_EQ(StopRecords()[0].Enabled, 1);
  EXPECT_DOUBLE_EQ(StopRecords()[0].S1, 2);
  EXPECT_FALSE(first->Choice(6)->GetEnabled()) << "the stop's settings are locked while it is on";
  // The second window on the same target is refused with its message.
  const size_t boxes = panels_.BoxTexts().size();
  SwitchOn(second.get());
  // The refusal takes the mark back, so the switch never shows a stop that belongs to the other
  // panel.
  EXPECT_EQ(second->StopSwitch()->GetChecked(), 0);
  ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
  EXPECT_EQ(panels_.BoxTexts().back(), SelfText(292));
  EXPECT_EQ(StopRecords().size(), 1u);
  // A contract change moves the stop: off for the old, on for the new.
  first->SetTarget("SHFE|F|CU|2310", "10001", "SIM");
  ASSERT_EQ(StopRecords().size(), 3u);
  EXPECT_STREQ(StopRecords()[1].ContractNo, "SHFE|F|CU|2309");
  EXPECT_EQ(StopRecords()[1].Enabled, 0);
  EXPECT_STREQ(StopRecords()[2].ContractNo, "SHFE|F|CU|2310");
  EXPECT_EQ(StopRecords()[2].Enabled, 1);
  // The second can take the old contract now; closing the first ends its stop.
  SwitchOn(second.get());
  EXPECT_EQ(second->StopSwitch()->GetChecked(), 1);
  ASSERT_EQ(StopRecords().size(), 4u);
  // Destroying the panel must end its stop and free its registration; otherwise the stop would go
  // on with no window left to switch it off.
  first.reset();
  ASSERT_EQ(StopRecords().size(), 5u);
  EXPECT_STREQ(StopRecords()[4].ContractNo, "SHFE|F|CU|2310");
  EXPECT_EQ(StopRecords()[4].Enabled, 0);
  // Unchecking ends it as well; a target without an account cannot be switched on.
  second->StopSwitch()->SetChecked(0);
  second->OnEnableClick();
  ASSERT_EQ(StopRecords().size(), 6u);
  EXPECT_EQ(StopRecords()[5].Enabled, 0);
  // The contract is given but the user and the sign are empty, so there is no account to register
  // the stop for. The switch goes off again and nothing is sent.
  second->SetTarget("SHFE|F|CU|2309", "", "");
  SwitchOn(second.get());
  EXPECT_EQ(second->StopSwitch()->GetChecked(), 0);
  EXPECT_EQ(StopRecords().size(), 6u);
  EXPECT_EQ(ServerStopRegistry::Get().Count(), 0u);
}

TEST_F(StrategyClientTest, TheServerStopRecordKeepsItsLayout) {
  clicktrader::ServerStopRegistration r;
  std::strcpy(r.user, "10001");
  std::strcpy(r.sign, "SIM");
  std::strcpy(r.contract, "SHFE|F|CU|2309");
  r.mode = 1;
  r.s1 = 1.5;
  r.s2 = 2.5;
  r.s3 = 7;
  r.enabled = true;
  const korvane::ServerStopReq q = ServerStopRegistry::ToRequest(r);
  std::string b(reinterpret_cast<const char*>(&q), sizeof q);
  // The fields lie without gaps: the sign starts at 21, the contract at 42, the mode at 143, the
  // two doubles at 144 and 152, the whole number at 160 and the flag at 164, which makes 165
  // bytes. Padding before the doubles would shift what follows.
  ASSERT_EQ(b.size(), 165u);
  EXPECT_EQ(std::string(b.data() + 21), "SIM");
  EXPECT_EQ(std::string(b.data() + 42), "SHFE|F|CU|2309");
  EXPECT_EQ(b[143], 1);
  EXPECT_DOUBLE_EQ(At<double>(b, 144), 1.5);
  EXPECT_DOUBLE_EQ(At<double>(b, 152), 2.5);
  EXPECT_EQ(At<std::int32_t>(b, 160), 7);
  EXPECT_EQ(b[164], 1);
  // The key puts the contract before the sign, while the record has the sign first. Code that
  // looks up a stop must build the key with MakeKey and not from the record's order.
  EXPECT_EQ(ServerStopRegistry::MakeKey(r), "^10001^SHFE|F|CU|2309^SIM^");
}

}  // namespace strategytest
}  // namespace clicktest
