// The option order panel and its leg rows: prices by price type, quantities
// by strategy type, the orders the Send button builds, the layout, the free
// strategy's buttons and the command-bus messages.
#include <atomic>
#include <thread>

#include "OptionPanelFixture.h"
#include "platform/Profile.h"

namespace autoorder_option_test {
namespace {

using autoorder::OptionListInfo;

class AutoOrderOptionRows : public OptionPanelFixture {};

TEST_F(AutoOrderOptionRows, ThePriceFollowsThePriceTypeAndTheSide) {
  LogIn();
  Make();
  // The slots pair a slot number with its value. The cases show slot 1 as the latest price, 2 as
  // the bid and 3 as the ask. Type 2 takes the other side's price, so a buy reads slot 3 and a
  // sell slot 2, and type 3 takes its own side's.
  struct Case {
    int type;
    char direct;
    std::vector<std::pair<int, double>> slots;
    const wchar_t* price;
  } cases[] = {
      {5, 'B', {{2, 10.0}, {3, 10.3}}, L"10.2"},  // the mean 10.15 put on the tick grid
      {5, 'S', {{2, 10.0}}, L"0.0"},              // no mean without both sides
      {4, 'S', {{2, 10.0}}, L"0.0"},              // no ask to go under
      {4, 'B', {{2, 10.0}, {3, 10.4}}, L"10.2"},
      {4, 'S', {{2, 10.0}, {3, 10.4}}, L"10.2"},
      {3, 'B', {{2, 10.0}, {3, 10.4}}, L"10.0"},
      {3, 'S', {{2, 10.0}, {3, 10.4}}, L"10.4"},
      {2, 'B', {{2, 10.0}, {3, 10.4}}, L"10.4"},
      {2, 'S', {{2, 10.0}, {3, 10.4}}, L"10.0"},
      {1, 'S', {{1, 9.8}, {2, 10.0}}, L"9.8"},
  };
  for (const Case& c : cases) {
    // Type 4 steps one 0.2 tick past its own side. With 10.0 and 10.4 a buy gives 10.0 + 0.2 and a
    // sell 10.4 - 0.2, so both cases expect 10.2.
    FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, c.direct}}));
    ASSERT_EQ(Rows().size(), 1u);
    // Fetched again in each pass, because a leg that comes with another direction gets a new row
    // and a pointer from the previous case could be stale.
    OptionListInfo* row = Rows()[0];
    // The type is chosen before the values are pushed, so the price checked below is the one the
    // push produced under that type.
    row->PriceTypeList()->SetCurSel(c.type);
    Values(kMCall, c.slots);
    EXPECT_EQ(row->PriceText(), c.price) << "type " << c.type << " " << c.direct;
    // The edit can be typed into under type 0 alone; under the other types the price belongs to
    // the market values.
    EXPECT_EQ(row->PriceEdit()->GetEnabled() != 0, c.type == 0);
  }
  // Choosing a type writes it to the profile. The last case chose 1, and the fallback of -1 would
  // show that nothing had been written.
  EXPECT_EQ(platform::ProfileGetInt((folder / "config/SettingsStore.pri").string(), "Option", "PriceType", -1), 1)
      << "the last choice is the panel's default";
}

TEST_F(AutoOrderOptionRows, ATypedPriceStaysAndAnEmptiedEditTakesTheLatestPrice) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  OptionListInfo* row = Rows()[0];
  row->PriceTypeList()->SetCurSel(0);
  // With true as the second argument the edit reports the change as typing does, so the row's own
  // handling runs. With false only the text changes.
  row->PriceEdit()->SetText(L"12.4", true);
  // Slot 1 holds 11.0 here, yet the price stays 12.4: under type 0 a push must not overwrite what
  // the user typed.
  Values(kMCall, {{1, 11.0}, {2, 10.8}, {3, 11.2}});
  EXPECT_EQ(row->PriceText(), L"12.4");
  // Emptying the edit asks for a fill, and that request has to outlast a push that lacks slot 1.
  // The push of 10.8 in slot 2 leaves the edit empty and the later 11.0 fills it.
  row->PriceEdit()->SetText(L"", true);
  Values(kMCall, {{2, 10.8}});
  EXPECT_EQ(row->PriceText(), L"") << "no latest price, nothing to fill";
  Values(kMCall, {{1, 11.0}});
  EXPECT_EQ(row->PriceText(), L"11.0");
}

TEST_F(AutoOrderOptionRows, RatioStrategiesHalveAndDoubleTheQuantities) {
  LogIn();
  Make();
  // Type 12 gives the second leg twice the first leg's quantity, here 1 and 2. Type 14 further
  // down turns the ratio round, to 2 and 1.
  FromQuoteBoard("OptionOrder", Strategy(12, {{kSrCall, 'B'}, {kSrPut, 'S'}}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0]->QtyText(), L"1");
  EXPECT_EQ(Rows()[1]->QtyText(), L"2");
  // The doubled row passes on half of what was typed, in whole lots: 3 / 2 gives 1. The buy row
  // takes that 1 and the sell row is rewritten as 2 * 1 = 2, so an odd quantity can't break the
  // ratio.
  Rows()[1]->QtyEdit()->SetText(L"3", true);  // typed into the sell row
  EXPECT_EQ(Rows()[0]->QtyText(), L"1");
  EXPECT_EQ(Rows()[1]->QtyText(), L"2") << "the sell row shows twice the half it passed";

  FromQuoteBoard("OptionOrder", Strategy(14, {{kSrCall, 'B'}, {kSrPut, 'S'}}));
  OptionListInfo* buy = Rows()[0];
  EXPECT_EQ(buy->QtyText(), L"2");
  EXPECT_EQ(Rows()[1]->QtyText(), L"1");
  // A wheel delta of 120 is one notch. The row steps by 2, so a notch down from 2 would reach 0
  // and is refused, while a notch up gives 4.
  buy->OnQtyWheel(nullptr, 0, -120);
  EXPECT_EQ(buy->QtyText(), L"2") << "a doubled row never goes below its step";
  buy->OnQtyWheel(nullptr, 0, 120);
  EXPECT_EQ(buy->QtyText(), L"4");
}

TEST_F(AutoOrderOptionRows, OnlyTheTargetRowsDirectionFlipsOnAClick) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}}));
  // The target is the series' underlying future, added as a row below the option legs.
  panel->ToggleTarget();
  vorntest::RunUntilIdle();
  ASSERT_EQ(Rows().size(), 2u);
  OptionListInfo* option = Rows()[0];
  OptionListInfo* target = Rows()[1];
  ASSERT_TRUE(target->IsTarget());
  EXPECT_EQ(target->Contract(), kSrFuture);
  EXPECT_EQ(target->CellText(2), L"SR 401");
  // Adding the target already sent messages. They are dropped here so that the count of OptionSync
  // at the end covers the two clicks alone.
  Heard().clear();
  // Column 8 of each row, in the form's coordinates (rows start below the
  // 26-pixel header).
  vorntest::MouseDown(form, 610, 26 + 10);
  vorntest::MouseUp(form, 610, 26 + 10);
  // The second row starts at 52, which is the 26-pixel header plus one 26-pixel row, and the extra
  // 10 puts the click well inside it.
  vorntest::MouseDown(form, 610, 52 + 10);
  vorntest::MouseUp(form, 610, 52 + 10);
  vorntest::RunUntilIdle();
  // The option leg keeps the 'B' the quote board gave it. The single OptionSync counted below
  // therefore comes from the target's flip, and the click on the option row sent nothing.
  EXPECT_EQ(option->GetDirect(), 'B');
  EXPECT_EQ(target->GetDirect(), 'S');
  EXPECT_EQ(Commands("OptionSync").size(), 1u) << "the flip goes to the quote board";
}

TEST_F(AutoOrderOptionRows, ACommodityWithoutOpenCloseOffersOneChoice) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kEsCall, 'B'}, {kMCall, 'B'}}));
  OptionListInfo* es = Rows()[0];
  EXPECT_EQ(es->OffsetList()->GetCurText(), Text(86));
  EXPECT_EQ(es->HedgeList()->GetCurText(), Text(86));
  // The list for this commodity holds one item, so index 1 is out of range. The selection must
  // stay at 0, because the letter for the order is derived from it.
  es->OffsetList()->SetCurSel(1);
  EXPECT_EQ(es->OffsetList()->GetCurSel(), 0) << "an index beyond the items changes nothing";
  // Both start at 0, which is none of the letters expected below, so a getter that returned true
  // without writing would be caught.
  char offset = 0, hedge = 0;
  ASSERT_TRUE(es->GetOffset(offset) && es->GetHedge(hedge));
  EXPECT_EQ(offset, 'N');
  EXPECT_EQ(hedge, 'N');
  OptionListInfo* m = Rows()[1];
  EXPECT_EQ(m->OffsetList()->GetCurText(), Text(18));
  // The list index decides the letter in the order. For open and close, index 1 gives 'C', and for
  // the hedge choice index 2 gives 'R'. The untouched index 0 gives 'O' and 'T', as the copies
  // test shows.
  m->OffsetList()->SetCurSel(1);
  m->HedgeList()->SetCurSel(2);
  ASSERT_TRUE(m->GetOffset(offset) && m->GetHedge(hedge));
  EXPECT_EQ(offset, 'C');
  EXPECT_EQ(hedge, 'R');
}

TEST_F(AutoOrderOptionRows, AQuantityOutsideOneTo9999IsRefusedAtSendAndCountsZero) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  OptionListInfo* row = Rows()[0];
  row->PriceEdit()->SetText(L"10.2", true);
  // The texts cover a negative number, zero, a fraction and an empty edit. They are set without
  // the typing notice, so the row can't correct them before the send reads them.
  for (const wchar_t* qty : {L"-3", L"0", L"1.5", L""}) {
    row->QtyEdit()->SetText(qty, false);
    funcs.ScriptBoxAnswer(0);
    // Counted before the send, so that each text has to raise exactly one box of its own and a box
    // left from the previous pass can't satisfy the check.
    const std::size_t boxes = funcs.BoxTexts().size();
    EXPECT_EQ(panel->SendOrders(), -1) << qty;
    ASSERT_EQ(funcs.BoxTexts().size(), boxes + 1) << qty;
    EXPECT_EQ(funcs.BoxTexts().back(), L"DCE M 2309 C3000:" + Text(152)) << qty;
    // Starts at -1 to prove that GetQty writes 0 when it refuses. Callers that add up quantities
    // may use the value even after a false return.
    int counted = -1;
    EXPECT_FALSE(row->GetQty(counted, false));
    EXPECT_EQ(counted, 0) << "the summary counts it as 0";
  }
  EXPECT_TRUE(link.SentOrders().empty());
  // The upper bound belongs to the range: 9999 is accepted.
  row->QtyEdit()->SetText(L"9999", false);
  int qty = 0;
  EXPECT_TRUE(row->GetQty(qty, true));
  EXPECT_EQ(qty, 9999);
}

TEST_F(AutoOrderOptionRows, TheSensitivitiesFollowTheSignedQuantity) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'S'}}));
  OptionListInfo* row = Rows()[0];
  row->QtyEdit()->SetText(L"2", true);
  // A sale of 2 counts as -2. Slots 6 to 9 are multiplied by it: 0.5 gives -1.0000, 0.01 gives
  // -0.0200, -1.25 gives 2.5000 and 3.0 gives -6.0000. Slot 5 is shown as a percentage and takes
  // no part in the multiplication.
  Values(kMCall, {{2, 10.0}, {5, 0.2345}, {6, 0.5}, {7, 0.01}, {8, -1.25}, {9, 3.0}});
  EXPECT_EQ(row->CellText(11), L"23.45%");
  EXPECT_EQ(row->CellText(12), L"-1.0000");
  EXPECT_EQ(row->CellText(13), L"-0.0200");
  EXPECT_EQ(row->CellText(14), L"2.5000");
  EXPECT_EQ(row->CellText(15), L"-6.0000");
  EXPECT_EQ(row->CellText(6), L"10.0");
  // Slot 3 was not in the push, so its column shows dashes and not a zero that could be read as a
  // price.
  EXPECT_EQ(row->CellText(7), L"----");
  EXPECT_EQ(row->CellText(1), L"3000");
  EXPECT_EQ(row->CellText(2), Text(230));
  EXPECT_EQ(row->CellText(8), Text(37));
}

class AutoOrderOptionPanel : public OptionPanelFixture {};

TEST_F(AutoOrderOptionPanel, AStraddleGivesTwoRowsAndACombinationOfEqualQuantities) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'B'}}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(panel->Series(), kSrSeries);
  EXPECT_EQ(panel->TargetCode(), kSrFuture);
  EXPECT_EQ(panel->CombinationKind(), 1);
  EXPECT_TRUE(panel->Ui().combination->IsShow());
  // Ticking the box makes the send build one combination order from the two legs in place of one
  // order per leg.
  panel->TickCombination(true);
  EXPECT_EQ(Rows()[0]->QtyText(), L"1");
  // Texts set directly: through the edits the ticked box keeps them equal.
  Rows()[0]->QtyEdit()->SetText(L"2", false);
  Rows()[1]->QtyEdit()->SetText(L"3", false);
  for (OptionListInfo* row : Rows()) row->PriceEdit()->SetText(L"120", false);
  // One combination order has one quantity, so legs of 2 and 3 can't be expressed. The send
  // refuses with a notice and writes nothing.
  EXPECT_EQ(panel->SendOrders(), -1);
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{Text(216)}));
  EXPECT_TRUE(link.SentOrders().empty());

  Rows()[1]->QtyEdit()->SetText(L"2", false);
  EXPECT_EQ(panel->SendOrders(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // The order names both legs in one contract with 'D' as its kind. The price is the sum of the
  // legs, 120 + 120 = 240, and the quantity stays 2, as it counts combinations and not legs.
  EXPECT_STREQ(sent[0].Insert.ContractNo, "ZCE|D|SR|401C6000|401P6000");
  EXPECT_EQ(sent[0].Insert.OrderPrice, 240);
  EXPECT_EQ(sent[0].Insert.OrderQty, 2);
}

TEST_F(AutoOrderOptionPanel, TheSameLegsKeepTheirRowsAndANewDirectionMakesANewRow) {
  LogIn();
  Make();
  const std::string straddle = Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'B'}});
  FromQuoteBoard("OptionOrder", straddle);
  // The row pointers are kept to tell a reused row from a rebuilt one; equal texts alone would not
  // show the difference.
  const std::vector<OptionListInfo*> first = Rows();
  first[0]->QtyEdit()->SetText(L"7", false);
  FromQuoteBoard("OptionOrder", straddle);
  EXPECT_EQ(Rows(), first);
  EXPECT_EQ(Rows()[0]->QtyText(), L"7") << "a free strategy keeps the typed quantity";
  // Rows are matched by contract and direction together. The call leg is unchanged and keeps its
  // row, while the put now sold no longer matches and gets a new one.
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'S'}}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0], first[0]);
  EXPECT_NE(Rows()[1], first[1]);
  EXPECT_EQ(Rows()[1]->GetDirect(), 'S');
  EXPECT_EQ(panel->CombinationKind(), 0) << "legs of two directions are no combination";
}

TEST_F(AutoOrderOptionPanel, CopiesSendTheLegsInTurnForTheChosenAccount) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}, {kMPut, 'S'}}));
  Rows()[0]->PriceEdit()->SetText(L"10.2", false);
  Rows()[1]->PriceEdit()->SetText(L"8.4", false);
  Rows()[1]->OffsetList()->SetCurSel(1);
  panel->Ui().valid->SetCurSel(3);
  // Three copies of two legs make six requests, sent as call, put, call, put, call, put. A whole
  // set of legs goes out before the next copy starts, which is why the loop below tells the legs
  // apart by even and odd positions.
  panel->Ui().copies->SetText(L"3");
  EXPECT_EQ(panel->SendOrders(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 6u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto& r = sent[i].Insert;
    const bool first = i % 2 == 0;
    EXPECT_STREQ(r.ContractNo, first ? kMCall : kMPut) << i;
    EXPECT_EQ(r.Direct, first ? 'B' : 'S');
    EXPECT_EQ(r.Offset, first ? 'O' : 'C');
    EXPECT_EQ(r.Hedge, 'T');
    EXPECT_EQ(r.OrderPrice, first ? 10.2 : 8.4);
    EXPECT_EQ(r.OrderQty, 1);
    EXPECT_EQ(r.OrderWay, 'O');
    EXPECT_EQ(r.OrderType, '2');
    // The fourth entry of the validity list, index 3, goes out as the letter '5', so the list's
    // order and the letters must be kept in step.
    EXPECT_EQ(r.ValidType, '5');
    EXPECT_STREQ(r.UserNo, "10001");
    EXPECT_STREQ(r.Sign, "S1");
    EXPECT_EQ(sent[i].OrderFlags, 0u);
    EXPECT_EQ(sent[i].SendFlags, 0u);
  }
  EXPECT_TRUE(funcs.BoxTexts().empty());
}

TEST_F(AutoOrderOptionPanel, RefusalsBeforeAnythingIsSent) {
  LogIn();
  Make();
  EXPECT_EQ(panel->SendOrders(), -1);
  EXPECT_EQ(funcs.BoxTexts().back(), Text(124)) << "no leg, no order";
  // From here on a valid leg with a valid price is present, so the refusals in the loop can come
  // from the copies field alone.
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  Rows()[0]->PriceEdit()->SetText(L"10.2", false);
  for (const wchar_t* copies : {L"0", L""}) {
    panel->Ui().copies->SetText(copies);
    EXPECT_EQ(panel->SendOrders(), -1);
    EXPECT_EQ(funcs.BoxTexts().back(), Text(123)) << "copies '" << copies << "'";
  }
  panel->Ui().copies->SetText(L"1");
  Rows()[0]->PriceEdit()->SetText(L"0", false);
  EXPECT_EQ(panel->SendOrders(), -1);
  // A fault in one leg is told with that leg's contract text in front, unlike the copies notice,
  // which concerns the whole order.
  EXPECT_EQ(funcs.BoxTexts().back(), L"DCE M 2309 C3000:" + Text(151));
  EXPECT_TRUE(link.SentOrders().empty());
}

TEST_F(AutoOrderOptionPanel, WithoutALoggedInAccountNothingIsSent) {
  // The account is known but not logged in, and the list leaves it out: its current text is empty.
  link.SetUser("10002", "S1", false);
  Make();
  EXPECT_EQ(panel->Ui().account->GetCurText(), L"");
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  Rows()[0]->PriceEdit()->SetText(L"10.2", false);
  EXPECT_EQ(panel->SendOrders(), -1);
  // An enquiry is an order too and needs an account. It raises the same notice as the send, hence
  // the two equal texts below.
  FromQuoteBoard("OptionEnquary", kMCall);
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{Text(106), Text(106)}));
  EXPECT_TRUE(link.SentOrders().empty());
  // User and sign are empty, so the request starts with two bare separators. Prices can be shown
  // before anyone logs in.
  EXPECT_EQ(Calls("Req6540"), (std::vector<std::string>{"||DCE|O|M|2309C3000"})) << "values asked without an account";
}

TEST_F(AutoOrderOptionPanel, TheConfirmationListsEveryRecordWithItsName) {
  LogIn();
  std::uint8_t block[92] = {};
  block[84] = 1;
  // With this block in place the send asks before it writes. The copies test runs without it and
  // gets no box.
  link.SetConfigBlock(0, block, sizeof block);
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}, {kMPut, 'S'}}));
  Rows()[0]->PriceEdit()->SetText(L"10.2", false);
  Rows()[1]->PriceEdit()->SetText(L"8.4", false);
  Rows()[1]->QtyEdit()->SetText(L"3", false);
  // The scripted answer is the index of the button: 1 declines, so the send returns -1 with
  // nothing written, and 0 further down confirms the same orders.
  funcs.ScriptBoxAnswer(1);
  EXPECT_EQ(panel->SendOrders(), -1);
  ASSERT_EQ(funcs.BoxTexts().size(), 1u);
  const std::wstring name = autoorder::GbkToWString("\xb6\xb9\xc6\xc9");
  // One line for each record: direction, commodity name, contract code, open or close, price, and
  // the quantity in brackets. A line break stands between records and none after the last.
  EXPECT_EQ(funcs.BoxTexts()[0], autoorder::DirectText('B') + L" " + name + L" C3000 " + autoorder::OffsetText('O') +
                                     L" 10.2 [1]\n" + autoorder::DirectText('S') + L" " + name + L" P3000 " +
                                     autoorder::OffsetText('O') + L" 8.4 [3]");
  EXPECT_EQ(funcs.BoxStyles()[0], 1);
  EXPECT_TRUE(link.SentOrders().empty()) << "declined";
  funcs.ScriptBoxAnswer(0);
  EXPECT_EQ(panel->SendOrders(), 0);
  EXPECT_EQ(link.SentOrders().size(), 2u);
}

TEST_F(AutoOrderOptionPanel, ARefusedWriteEndsThePassAndNoFurtherPassGoes) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}, {kMPut, 'B'}}));
  for (OptionListInfo* row : Rows()) row->PriceEdit()->SetText(L"10.2", false);
  panel->Ui().copies->SetText(L"2");
  // The first write fails, which is the call of the first copy. The put of that copy is still
  // sent, then the send stops with -1, so one of the four possible orders arrives.
  link.FailOrderWrites(1);
  EXPECT_EQ(panel->SendOrders(), -1);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u) << "the pass finishes, the second pass never starts";
  EXPECT_STREQ(sent[0].Insert.ContractNo, kMPut);
  EXPECT_EQ(funcs.BoxTitles(), (std::vector<std::wstring>{Text(76)}));
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{L""}));
}

TEST_F(AutoOrderOptionPanel, TheBottomBarKeepsItsPlaces) {
  LogIn();
  Make(800, 300);
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'B'}}));
  const autoorder::OptionSendOrderCtrl::Controls& ui = panel->Ui();
  VLCtrl* right[] = {ui.accountLabel, ui.account, ui.copiesLabel, ui.copies, ui.valid, ui.send};
  // These are the places at a width of 800. At 1000 the account label stands at 530 and the send
  // button at 910, both 125 further right, so the group moves as one and keeps its spacing.
  const float fixed[] = {405, 445, 575, 615, 675, 785};
  float x = 0, y = 0;
  for (int i = 0; i < 6; ++i) {
    right[i]->GetPos(x, y);
    EXPECT_EQ(x, fixed[i]) << i;
    EXPECT_EQ(y, 265) << "the panel's height less 35";
  }
  panel->SetZoneSize(1000, 300);
  ui.send->GetPos(x, y);
  EXPECT_EQ(x, 910);
  ui.accountLabel->GetPos(x, y);
  EXPECT_EQ(x, 530);
  // A height of 60 less 35 would put the bar at 25, across the first row. The lowest place wins
  // instead: 26 * 4 = 104, which covers the header, two rows and one more row height. The target's
  // row pushes it on to 130.
  panel->SetZoneSize(1000, 60);
  ui.reset->GetPos(x, y);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 26 * 4) << "below the two rows, never over them";
  panel->ToggleTarget();
  ui.send->GetPos(x, y);
  EXPECT_EQ(y, 26 * 5);
}

TEST_F(AutoOrderOptionPanel, TheFreeStrategysButtonsTellTheQuoteBoard) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'S'}}));
  Heard().clear();
  panel->ToggleTarget();
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(panel->WithTarget());
  EXPECT_EQ(Rows()[2]->Contract(), kSrFuture);
  ASSERT_GE(Heard().size(), 2u);
  // The announcement comes first and the new list of three rows after it, so the quote board knows
  // of the target before it reads the items.
  EXPECT_EQ(Heard()[0], (BusMessage{"OptionSendOrder", "OptionSync", "AddTarget"}));
  EXPECT_EQ(Heard()[1].text.rfind("Sync&3;", 0), 0u) << Heard()[1].text;
  // The values request is repeated with all the rows' contracts, otherwise the new target row
  // would get no prices.
  EXPECT_EQ(Calls("Req6540").back(), "10001|S1|ZCE|O|SR|401C6000,ZCE|O|SR|401P6000,ZCE|F|SR|401");

  Heard().clear();
  panel->Reverse();
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard()[0], (BusMessage{"OptionSendOrder", "OptionSync", "BackDirect"})) << "before the rows turn";
  // Each row turns, the target included: B, S, B becomes S, B, S.
  EXPECT_EQ(Rows()[0]->GetDirect(), 'S');
  EXPECT_EQ(Rows()[1]->GetDirect(), 'B');
  EXPECT_EQ(Rows()[2]->GetDirect(), 'S');

  Heard().clear();
  panel->Reset();
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(panel->WithTarget());
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back(), (BusMessage{"OptionSendOrder", "OptionSync", "Reset"}));

  // Outside the free strategy the buttons do nothing.
  FromQuoteBoard("OptionOrder", Strategy(8, {{kSrCall, 'B'}, {kSrPut, 'B'}}));
  // Type 8 is not the free strategy. The calls below go past the disabled button straight to the
  // methods, which must refuse by themselves: both rows stay and no target is added.
  EXPECT_EQ(panel->Ui().reset->GetEnabled(), 0);
  panel->ToggleTarget();
  panel->Reset();
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(panel->CombinationKind(), 1);
}

class AutoOrderOptionMessages : public OptionPanelFixture {};

TEST_F(AutoOrderOptionMessages, ARebuildSendsEveryRowsItemExactly) {
  LogIn();
  // Written before the panel is made, since the panel takes its default price type from the
  // profile when it starts.
  platform::ProfileWriteString((folder / "config/SettingsStore.pri").string(), "Option", "PriceType", "1");
  Make();
  const std::string straddle = Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'B'}});
  FromQuoteBoard("OptionOrder", straddle);
  Values(kSrCall, {{1, 560}});
  Values(kSrPut, {{1, 560}});
  Heard().clear();
  FromQuoteBoard("OptionOrder", straddle);
  // After the count, each item gives contract, direction, quantity, price type and price. Here
  // both legs are bought, 1 lot, price type 1, at the latest price of 560.
  EXPECT_EQ(Commands("OptionSync"),
            (std::vector<std::string>{"Sync&2;Y&ZCE|O|SR|401C6000&B&1&1&560;Y&ZCE|O|SR|401P6000&B&1&1&560;"}));
}

TEST_F(AutoOrderOptionMessages, TheAccountGoesToTheTradeViews) {
  LogIn("10001");
  LogIn("10002");
  Make();
  EXPECT_EQ(Commands("ChangeUser"), (std::vector<std::string>{"10001"})) << "the first account chosen";
  Heard().clear();
  FromQuoteBoard("SysUser", "", "OptionTab");
  EXPECT_EQ(Commands("ChangeUser"), (std::vector<std::string>{"10001"}));
  // A series is chosen first so that the account change has positions to ask for; the query
  // checked below names the new account with this series.
  FromQuoteBoard("OptionSeries", kSrSeries);
  Heard().clear();
  panel->Ui().account->SetCurSel(1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Commands("ChangeUser"), (std::vector<std::string>{"10002"}));
  EXPECT_EQ(Calls("QryPosition").back(), "10002|S1|ZCE|O|SR|401");
  EXPECT_EQ(panel->CurrentUser(), L"10002");
  // The same account again changes nothing.
  Heard().clear();
  panel->Ui().account->SetCurSel(1);
  EXPECT_TRUE(Commands("ChangeUser").empty());
  // Messages of other senders or commands are not the panel's.
  Heard().clear();
  // Sender and command must fit together. SysUser is answered when it comes from OptionTab and
  // OptionOrder when it comes from QuoteFrames; here the two are swapped and both are ignored.
  FromQuoteBoard("SysUser", "", "QuoteFrames");
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}}), "OptionTab");
  EXPECT_TRUE(Heard().empty());
  EXPECT_TRUE(Rows().empty());
}

TEST_F(AutoOrderOptionMessages, AStrategyAnsweringTheRowsOwnSyncWaitsForTheUiLoop) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}, {kMPut, 'B'}}));
  int answers = 0;
  Answering() = [&](const BusMessage& m) {
    // The counter is reached by Sync messages alone and lets just the first one through. The
    // rebuild that follows the answer sends its own Sync, and answering that as well would start
    // another round.
    if (m.command != "OptionSync" || m.text.rfind("Sync&", 0) != 0 || answers++ > 0) return;
    // The quote board replaces both legs while the row's send is on the bus.
    busShell.bus.Send(0, &quoteBoard, "QuoteFrames", "OptionOrder", Strategy(16, {{kSrCall, 'S'}}).c_str());
  };
  // The answer arrives while the row is still inside its own send. Replacing the rows at that
  // point would destroy the object whose method is running, so the strategy is held until the loop
  // runs.
  Rows()[0]->QtyEdit()->SetText(L"3", true);  // typed: the row sends the strategy
  EXPECT_EQ(Rows().size(), 2u) << "the rows stay while the row that sent is at work";
  vorntest::RunUntilIdle();
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0]->Contract(), kSrCall);
  EXPECT_EQ(Rows()[0]->GetDirect(), 'S');
}

TEST_F(AutoOrderOptionMessages, TheSameSeriesTwiceQueriesOnce) {
  LogIn();
  Make();
  FromQuoteBoard("OptionSeries", kSrSeries);
  FromQuoteBoard("OptionSeries", kSrSeries);
  EXPECT_EQ(Calls("QryPosition"), (std::vector<std::string>{"10001|S1|ZCE|O|SR|401"}));
  EXPECT_NE(panel->PositionQueryId(), 0u);
  // A strategy also sets the series. The query is repeated when the series differs from the
  // current one, not for each message, which saves a request per strategy.
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}}));
  EXPECT_EQ(Calls("QryPosition").size(), 1u) << "the strategy's series is the same";
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  EXPECT_EQ(Calls("QryPosition").back(), "10001|S1|DCE|O|M|2309");
}

TEST_F(AutoOrderOptionMessages, AnEnquiryIsARequestForQuote) {
  LogIn();
  Make();
  FromQuoteBoard("OptionEnquary", kSrCall);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].Insert.ContractNo, kSrCall);
  // A request for quote travels as an order insert with its own letters for type and way, and with
  // 'N' as direction because it takes no side.
  EXPECT_EQ(sent[0].Insert.OrderType, '7');
  EXPECT_EQ(sent[0].Insert.OrderWay, 'q');
  EXPECT_STREQ(sent[0].Insert.UserNo, "10001");
  EXPECT_EQ(sent[0].Insert.Direct, 'N');
  link.FailOrderWrites(1);
  FromQuoteBoard("OptionEnquary", kSrPut);
  EXPECT_EQ(funcs.BoxTitles(), (std::vector<std::wstring>{Text(76)})) << "a failed write is told";
}

TEST_F(AutoOrderOptionMessages, ValuesFromTheReaderThreadWhileTheRowsAreEdited) {
  LogIn();
  Make();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}, {kMPut, 'S'}}));
  // Type 1 follows slot 1, the slot the pusher fills, so both rows must hold a price at the end.
  for (OptionListInfo* row : Rows()) row->PriceTypeList()->SetCurSel(1);
  std::atomic<bool> stop{false};
  // The lambda uses the stop flag and the link by reference, so the thread has to be joined before
  // this test returns.
  std::thread pusher([&] {
    for (int i = 0; i < 200 && !stop; ++i) {
      korvane::TOptionValueRecord r{};
      std::strncpy(r.ContractNo, i % 2 == 0 ? kMCall : kMPut, 100);
      r.Slots[0] = {1, 10.0 + 0.2 * (i % 5)};
      korvane::TUnderlyingValueRecord u{};
      std::strncpy(u.ContractNo, "DCE|F|M|2309", 100);
      u.Price = 3000 + i;
      link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6542(&r, &u); });
    }
  });
  for (int i = 0; i < 100; ++i) {
    Rows()[i % 2]->QtyEdit()->SetText(std::to_wstring(1 + i % 9).c_str(), true);
    vorntest::RunUntilIdle();
  }
  stop = true;
  pusher.join();
  vorntest::RunUntilIdle();
  // The last values may have arrived after the final edit. With the pusher joined no more can
  // come, and applying what is pending makes the two checks below independent of timing.
  panel->ApplyPendingValues();
  EXPECT_FALSE(Rows()[0]->PriceText().empty());
  EXPECT_FALSE(Rows()[1]->PriceText().empty());
}

}  // namespace
}  // namespace autoorder_option_test

namespace autoorder_option_test {
namespace {

class AutoOrderOptionLooks : public OptionPanelFixture {};

TEST_F(AutoOrderOptionLooks, TheHeaderRowsAndBarAreDrawnInTheThemeColours) {
  LogIn();
  Make(1240, 300);
  FromQuoteBoard("OptionOrder", Strategy(16, {{kSrCall, 'B'}, {kSrPut, 'S'}}));
  panel->ToggleTarget();
  Values(kSrCall, {{1, 560}, {2, 558}, {3, 562}, {5, 0.2}, {6, 0.5}});
  form->Redraw();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(Near(form, 3, 3, autoorder::ThemeColors::Color(77))) << "the header's background";
  // The header and three rows of 26 pixels end at 104, so y = 120 lies below the target's row.
  EXPECT_TRUE(Near(form, 1190, 120, autoorder::ThemeColors::Color(76))) << "the panel beyond the rows";
  // The direction texts in the rise and fall colours.
  EXPECT_GT(Count(form, 580, 27, 640, 51, autoorder::ThemeColors::Color(59), 40), 0) << "buy";
  // The second row covers 52 to 78, and the rectangle stays one pixel inside it so that the
  // neighbouring row's colour can't be counted.
  EXPECT_GT(Count(form, 580, 53, 640, 77, autoorder::ThemeColors::Color(60), 40), 0) << "sell";
}

}  // namespace
}  // namespace autoorder_option_test
