// The repair tab inside the arbitrage panel: a trade views' row loaded as
// the quantities its legs still miss, the state it leaves the tab in, and
// the repair order that goes to ClientLink byte for byte.
#include <functional>

#include "ArbitragePanelFixture.h"
#include "SpreadRequestChecks.h"
#include "Texts.h"
#include "WideFormat.h"

namespace arbitrage_panel_test {

class RepairFixture : public PanelFixture {
 public:
  // Makes the panel on first use, so a test can begin with Load. After a test deletes the panel
  // and clears the pointer, the next call makes a fresh one.
  autoorder::ManualRepairCtrl* Tab() {
    if (panel == nullptr) Make();
    return panel->RepairTab();
  }
  // Hands the row straight to the tab, past the bus and the board. The panel's tab choice does not
  // run, so a test that goes on with quote messages has to call SwitchTab(0) itself.
  void Load(const korvane::TSpreadOrderData& row) {
    Tab()->RepairFromRow(row);
    vorntest::RunUntilIdle();
  }
  void Confirming(bool on) { spread_request_test::Confirming(link, on); }
  std::vector<std::string> Sent() const { return spread_request_test::SentSpreadOrders(link); }
  std::wstring LastBox() const { return spread_request_test::LastBoxText(funcs); }
  static std::wstring Text(unsigned n) { return spread_request_test::LangText(n); }
  template <class T>
  static T At(const std::string& bytes, std::size_t offset) {
    // Reads a T at a byte offset of a sent record, so the checks below rest on the layout of the
    // bytes and not on a struct.
    return spread_request_test::FieldAt<T>(bytes, offset);
  }
};

using AutoOrderRepairTab = RepairFixture;
using AutoOrderRepairOrder = RepairFixture;

TEST_F(AutoOrderRepairTab, EachLegShowsWhatItStillMisses) {
  // What a leg misses is the lots times its ratio, less what it filled, and at least 0. Row gives
  // the legs ratios 1 and 2, so 3 lots filled 3 and 4 leave 3 - 3 = 0 and 6 - 4 = 2.
  struct Case {
    std::uint32_t qty;
    std::int32_t filledA, filledB;
    int ratioA, ratioB;
  } cases[] = {
      {3, 3, 4, 0, 2},  // ratios 1 and 2 of 3 lots
      {3, 5, 1, 0, 5},  // leg A filled more than its share: 0, never negative
      {2, 0, 0, 2, 4},
  };
  for (const Case& c : cases) {
    Load(Row(kSpread, c.qty, {c.filledA, c.filledB}));
    EXPECT_EQ(Tab()->Ui().legs[0].ratio->GetValue(), c.ratioA) << c.qty << " " << c.filledA;
    EXPECT_EQ(Tab()->Ui().legs[1].ratio->GetValue(), c.ratioB) << c.qty << " " << c.filledB;
  }
}

TEST_F(AutoOrderRepairTab, ARepairFixesTheOrdersAccountsUntilAFreeSpreadIsShown) {
  // The second user has to be logged in before the row arrives, so that leg B's account is one the
  // tab can offer.
  LogIn("10002");
  korvane::TSpreadOrderData row = Row(kSpread, 3, {3, 4}, 4242);
  std::strcpy(row.Order.LegUserNo[1], "10002");
  row.Order.LegHedge[1] = 'T';
  Load(row);
  const autoorder::ManualRepairCtrl::Controls& ui = Tab()->Ui();
  EXPECT_EQ(ui.legs[0].account->GetCurText(), L"10001");
  EXPECT_EQ(ui.legs[1].account->GetCurText(), L"10002") << "each leg takes its own after leg A's spread";
  EXPECT_EQ(Tab()->LegAccount(1), "10002");
  EXPECT_EQ(Tab()->LegHedge(0), 'B');
  EXPECT_EQ(Tab()->LegHedge(1), 'T');
  // Account and hedge are locked while an order is being repaired: the repair has to go out on the
  // accounts that the order was placed with.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(ui.legs[i].account->GetEnabled()) << i;
    EXPECT_FALSE(ui.legs[i].hedge->GetEnabled()) << i;
  }
  EXPECT_EQ(TextOf(ui.orderNo), L"4242");
  EXPECT_FALSE(ui.orderNo->GetEnabled());
  // Load left the panel on its starting tab, and a click reaches just the tab shown.
  panel->SwitchTab(0);
  // Showing another spread ends the repair: the order number empties and the locked fields open
  // again.
  Click(kOther, 19);
  EXPECT_STREQ(Tab()->Current().Code, kOther);
  EXPECT_EQ(TextOf(ui.orderNo), L"");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(ui.legs[i].account->GetEnabled()) << i;
    EXPECT_TRUE(ui.legs[i].hedge->GetEnabled()) << i;
  }
  Shot(form, "free");
}

TEST_F(AutoOrderRepairTab, TheRowsOffsetsChooseTheOpenCloseEntry) {
  // Where a row is meant to move the list, before differs from after, so a Load that did nothing
  // would fail. Where the choice is kept, the two are equal.
  struct Case {
    char first, second;
    int before, after;
  } cases[] = {
      {'O', 'O', 1, 0}, {'C', 'C', 0, 1}, {'T', 'N', 0, 1},
      {'N', 'O', 1, 1},  // keeps the choice
      {'O', 'C', 2, 2},  // text 271: not in the list
      {'C', 'O', 2, 2},  // text 272: not in the list
      {'X', 'O', 2, 0},  // the first entry
  };
  for (const Case& c : cases) {
    // Set ahead of Load, which reads the row's offsets and then moves the entry or leaves it.
    Tab()->Ui().openClose->SetCurSel(c.before);
    korvane::TSpreadOrderData row = Row(kSpread, 1, {0, 0});
    row.Order.LegOffset[0] = c.first;
    row.Order.LegOffset[1] = c.second;
    Load(row);
    EXPECT_EQ(Tab()->Ui().openClose->GetCurSel(), c.after) << c.first << c.second;
  }
}

TEST_F(AutoOrderRepairTab, ALegWithoutOpenCloseShowsNoHedge) {
  korvane::TSpreadOrderData row = Row(kNoOffset, 1, {0, 0});
  // The row asks for 'B' on a leg whose commodity has cover mode 'N'; the commodity decides, and
  // the row's value is dropped.
  row.Order.LegHedge[1] = 'B';
  Load(row);
  EXPECT_EQ(Tab()->LegHedge(0), 'B');
  EXPECT_EQ(Tab()->LegHedge(1), 'N');
}

// Both spread tabs tell the bus as the arbitrage panel (its control the
// sender window).
TEST_F(AutoOrderRepairTab, OneAccountIsTheOnlyChoiceAndTheBusHearsIt) {
  struct Heard {
    void* window;
    std::string text;
  };
  Make();
  std::vector<Heard> heard;
  // The receiver is a plain function pointer, so the lambda cannot capture heard; it reaches the
  // vector through this static.
  static std::vector<Heard>* sink = nullptr;
  sink = &heard;
  int listener = 0;
  // Registered after Make, so whatever the panel sends while it is built is not counted. Each
  // FillUserList below then adds one message.
  host.bus.SetReceiver(&listener, 0, [](void* window, void*, const char* sender, const char* command, const char* text) {
    sink->push_back({window, std::string(sender) + "|" + command + "|" + text});
  });
  ASSERT_TRUE(Tab()->FillUserList());
  const autoorder::CFComboBoxCtrl* list = Tab()->Ui().legs[1].account;
  EXPECT_EQ(list->GetCurText(), L"10001");
  ASSERT_TRUE(panel->StopTab()->FillUserList());
  ASSERT_EQ(heard.size(), 2u);
  for (const Heard& h : heard) {
    EXPECT_EQ(h.text, "LocalArbitrage|UserNoChange|user=10001");
    EXPECT_EQ(h.window, static_cast<void*>(panel->GetCtrl()));
  }
  // Must happen before the test returns: both the key and the vector are locals, while the panel
  // lives on until TearDown and could still send.
  host.bus.RemoveReceiver(&listener);
  sink = nullptr;
}

TEST_F(AutoOrderRepairTab, WheelStepsStayWithinTheirRange) {
  autoorder::ManualRepairCtrl* tab = Tab();
  Contract(kSpread);
  // One wheel notch is 120 and moves the number by 1. The ends hold at 0 and 99999, a delta of 0
  // does nothing, and a text that is no number counts as 0, so a step up gives 1.
  struct Case {
    const wchar_t* before;
    short delta;
    const wchar_t* after;
  } cases[] = {{L"5", 120, L"6"}, {L"99999", 120, L"99999"}, {L"0", -120, L"0"}, {L"7", 0, L"7"}, {L"x", 120, L"1"}};
  for (const Case& c : cases) {
    tab->Ui().quantity->SetText(c.before);
    tab->OnWheel(tab->Ui().quantity, 0, c.delta);
    EXPECT_EQ(TextOf(tab->Ui().quantity), c.after) << c.before;
  }
  tab->Ui().legs[0].ticks->SetText(L"5");
  tab->OnWheel(tab->Ui().legs[0].ticks, 0, -120);
  EXPECT_EQ(TextOf(tab->Ui().legs[0].ticks), L"4") << "the option number";
}

TEST_F(AutoOrderRepairOrder, GoesOutAsModeThirteenByteForByte) {
  // Ratios 1 and 2 of 3 lots with 3 and 4 filled leave 0 and 2 to send. The number -1 checks that
  // the full 32 bits arrive unsigned.
  Load(Row(kSpread, 3, {3, 4}, -1));  // order number 4294967295
  ASSERT_TRUE(Tab()->Send());
  ASSERT_EQ(Sent().size(), 1u);
  const std::string got = Sent()[0];
  ASSERT_EQ(got.size(), 887u);
  // Starts as zeros, so any byte not set below must also go out as zero, the unused leg slots
  // among them.
  std::string want(887, '\0');
  auto put = [&](std::size_t at, const std::string& s) { want.replace(at, s.size(), s); };
  // Copied bytewise because many offsets are not aligned for their type; 510, for one, is no
  // multiple of 4.
  auto num = [&](std::size_t at, auto v) { std::memcpy(&want[at], &v, sizeof v); };
  put(0, kSpread);
  want[101] = 'B';
  put(102, "BS");
  put(106, kLegA);
  put(207, kLegB);
  num(510, std::uint32_t(1));
  num(514, std::uint32_t(1));
  // The quantities still missing, leg A's 0 included: a leg already filled stays in the record.
  num(562, std::int64_t(0));
  num(570, std::int64_t(2));
  put(594, "10001");
  put(615, "10001");
  put(678, "S1");
  put(699, "S1");
  put(762, "OO");
  put(766, "BB");
  num(770, std::uint64_t(2));
  num(778, std::uint16_t(13));
  num(785, std::uint32_t(1));  // one lot of the missing leg quantities
  num(808, std::uint32_t(1));
  num(812, std::uint32_t(4294967295u));
  for (std::size_t i = 0; i < 887; ++i)
    ASSERT_EQ(int(std::uint8_t(got[i])), int(std::uint8_t(want[i]))) << "byte " << i;
  EXPECT_TRUE(funcs.BoxTexts().empty()) << "confirmation off: no question";
}

TEST_F(AutoOrderRepairOrder, LegChoicesGoIntoTheRecord) {
  Make();
  panel->SwitchTab(0);
  Click(kSpread, 19);  // a quote click: no order to repair
  autoorder::ManualRepairCtrl* tab = Tab();
  // Leg A gets a price choice and an offset, leg B a flag and a tick number, so a value written to
  // the wrong leg's slot would show.
  tab->Ui().legs[0].price->SetCurSel(3);
  tab->Ui().legs[0].offset->SetValue(4);
  tab->Ui().legs[1].flag->SetChecked(true);
  tab->Ui().legs[1].ticks->SetText(L"12");
  ASSERT_TRUE(tab->Send());
  const std::string got = Sent().at(0);
  EXPECT_EQ(At<std::uint32_t>(got, 812), 0u) << "no repaired order";
  EXPECT_EQ(At<std::uint32_t>(got, 510), 3u);
  EXPECT_EQ(At<std::int32_t>(got, 526), 4) << "basis 3 still sends its offset";
  EXPECT_EQ(got[543], 1);
  EXPECT_EQ(At<std::uint32_t>(got, 550), 12u);
  EXPECT_EQ(At<std::uint16_t>(got, 778), 13);
}

// Entry 2 is the automatic choice. On a spread without open/close the leg that has it keeps a zero
// byte and the other gets 'N'; on kSpread both legs go out as 'O', and byte 820 changes from 0 to
// 1.
TEST_F(AutoOrderRepairOrder, AutomaticOpenCloseWithoutOpenCloseSetsOnlyTheNoneLegs) {
  ASSERT_TRUE(link.AddSpreadDef("SP plain", {{kLegA, 'B', 1}, {kLegF, 'S', 1}}, 'N', 1, 1, "A-B"));
  link.SetSpreadKind("SP plain", 'E');
  Make();
  panel->SwitchTab(0);
  Contract("SP plain");
  Tab()->Ui().openClose->SetCurSel(2);
  ASSERT_TRUE(Tab()->Send());
  const std::string got = Sent().at(0);
  // The length is given because the expected text starts with a zero byte, at which a plain
  // literal would end.
  EXPECT_EQ(got.substr(762, 2), std::string("\0N", 2));
  EXPECT_EQ(got[820], 0);
  Contract(kSpread);
  Tab()->Ui().openClose->SetCurSel(2);
  ASSERT_TRUE(Tab()->Send());
  EXPECT_EQ(Sent().at(1).substr(762, 2), "OO");
  EXPECT_EQ(Sent().at(1)[820], 1);
}

// Each refusal: its text, title 100, nothing sent.
TEST_F(AutoOrderRepairOrder, RefusalsShowTheirTextAndSendNothing) {
  struct Case {
    const char* name;
    std::function<void(RepairFixture&)> change;
    unsigned text;
  };
  // Each change spoils a state that could be sent. The third row spoils two things, the quantity
  // and leg A's account, and expects the quantity's text, which fixes the order of those checks.
  // In the first row, 3 and 6 filled of 3 lots leave nothing to send.
  const std::vector<Case> cases = {
      {"all legs filled", [](RepairFixture& f) { f.Load(f.Row(kSpread, 3, {3, 6})); }, 116},
      {"no right", [](RepairFixture& f) { f.Tab()->OnFunctionRights(0x2); }, 98},
      {"empty quantity before any account",
       [](RepairFixture& f) {
         f.Tab()->Ui().quantity->SetText(L"");
         f.Tab()->Ui().legs[0].account->ResetContent();
       },
       115},
      {"negative quantity", [](RepairFixture& f) { f.Tab()->Ui().quantity->SetText(L"-3"); }, 115},
      {"quantity not a number", [](RepairFixture& f) { f.Tab()->Ui().quantity->SetText(L"abc"); }, 115},
      {"negative option number",
       [](RepairFixture& f) {
         f.Tab()->Ui().legs[0].flag->SetChecked(true);
         f.Tab()->Ui().legs[0].ticks->SetText(L"-1");
       },
       1897},
      {"leg without account", [](RepairFixture& f) { f.Tab()->Ui().legs[1].account->ResetContent(); }, 1946},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves 3 - 1 = 2 and 6 - 1 = 5 to fill, so the refusal comes from the change and not from
    // the row.
    Load(Row(kSpread, 3, {1, 1}));
    Tab()->OnFunctionRights(0x4);
    c.change(*this);
    const std::size_t before = funcs.BoxTexts().size();
    EXPECT_FALSE(Tab()->Send());
    // Exactly one box: the first failed check ends Send, and later ones add no text.
    ASSERT_EQ(funcs.BoxTexts().size(), before + 1);
    EXPECT_EQ(LastBox(), Text(c.text));
    EXPECT_EQ(funcs.BoxTitles().back(), Text(100));
    // The sent orders are not cleared between cases, so one wrong send fails its own case and
    // those after it.
    EXPECT_TRUE(Sent().empty());
    delete panel;
    panel = nullptr;
  }
}

TEST_F(AutoOrderRepairOrder, WithoutASpreadShownItSaysSo) {
  EXPECT_FALSE(Tab()->Send());
  EXPECT_EQ(LastBox(), Text(102));
  // Neither a right nor a spread now, and the text changes from 102 to 98.
  Tab()->OnFunctionRights(0);
  EXPECT_FALSE(Tab()->Send());
  EXPECT_EQ(LastBox(), Text(98)) << "the right first, even without a spread";
}

TEST_F(AutoOrderRepairOrder, TheConfirmationEndsWithAnEmptyModeText) {
  Confirming(true);
  // Answer 1 stands for the second button, 0 for the first.
  funcs.ScriptBoxAnswer(1);
  Load(Row(kSpread, 3, {3, 4}));
  EXPECT_FALSE(Tab()->Send());
  EXPECT_TRUE(Sent().empty()) << "the second button sends nothing";
  EXPECT_EQ(funcs.BoxTitles().back(), Text(113));
  wchar_t last[autoorder::kTextSize] = {};
  // The text's last part is formatted with an empty mode and one lot, so the message has to end
  // with exactly this.
  autoorder::FormatText(last, Text(1436).c_str(), {L"", 1LL});
  const std::wstring text = LastBox();
  // Stops the test before the subtraction below could wrap around on a shorter message.
  ASSERT_GE(text.size(), std::wcslen(last));
  EXPECT_EQ(text.substr(text.size() - std::wcslen(last)), last);
  // The declined question left the tab as it was, so the same repair can be sent again without
  // loading the row.
  funcs.ScriptBoxAnswer(0);
  EXPECT_TRUE(Tab()->Send());
  EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace arbitrage_panel_test
