// The condition order modify dialog: what SetOrder fills from a held order,
// its wheel and focus, and how it ends (resume, change, its snapshot
// request's end).
#include "ConditionOrderModifyWin.h"
#include "ConditionWindowFixture.h"

namespace autoorder_condition_test {
namespace {

using Dlg = autoorder::ConditionOrderModifyWin;

class AutoOrderModifyDialog : public ConditionWindowFixture {
 protected:
  // A closed dialog is deleted by the toolkit, which the gone flag reports; deleting it again here
  // would be a double free. The message loop is drained before the base fixture takes down what
  // the dialog used.
  void TearDown() override {
    if (dialog != nullptr && !gone) delete dialog;
    dialog = nullptr;
    vorntest::RunUntilIdle();
    ConditionWindowFixture::TearDown();
  }
  // A held order waiting for a price of at most 3500, opening 2 lots at 3501. The contract is the
  // parameter because tick, fractions and spread rules follow from it.
  static korvane::TOrderData Order(const char* contract) {
    korvane::TOrderData o{};
    std::strcpy(o.Insert.UserNo, "10001");
    std::strcpy(o.Insert.Sign, "S1");
    std::strcpy(o.Insert.ContractNo, contract);
    o.Insert.OrderWay = 'g';
    o.Insert.ValidType = '0';
    o.Insert.Direct = 'B';
    o.Insert.Offset = 'O';
    o.Insert.Hedge = 'T';
    o.Insert.OrderPrice = 3501;
    o.Insert.OrderQty = 2;
    o.Insert.TriggerMode = 'L';
    o.Insert.TriggerCondition = 'L';
    o.Insert.TriggerPrice = 3500;
    o.Insert.StrategyType = 'D';
    o.Insert.ReqFlag5 = 'A';
    o.Insert.ReqFlag6 = o.Insert.ReqFlag7 = 'N';
    o.OrderState = 'D';
    o.OrderId = 77;
    return o;
  }
  Dlg* Open(const korvane::TOrderData& order) {
    if (dialog != nullptr && !gone) delete dialog;
    // Must come after the delete, because the old dialog shares this flag and its end may set it.
    // The flag and the clock are handed over before SetOrder, which already fills the controls.
    gone = false;
    dialog = new Dlg(form);
    dialog->SetGoneFlag(&gone);
    dialog->SetClock([this] { return now; });
    dialog->SetOrder(order);
    vorntest::RunUntilIdle();
    return dialog;
  }
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& call : link.TableCalls()) out.push_back(call.op);
    return out;
  }
  // Returns the raw text, since an empty field and a zero have to be told apart and a numeric
  // value cannot show that.
  static std::wstring SpinTextOf(autoorder::PricePair& p) {
    wchar_t text[64] = {};
    p.Decimal()->GetText(text, 64);
    return text;
  }
  Dlg* dialog = nullptr;
  bool gone = false;
};

TEST_F(AutoOrderModifyDialog, SetOrderSuspendsFirstAndShowsTheOrder) {
  link.SetMainContract("SHFE|F|CU", kCu);
  Open(Order(kCu));
  ASSERT_FALSE(link.TableCalls().empty());
  // The suspend leads the list, ahead of anything else the dialog sends for order 77.
  EXPECT_EQ(link.TableCalls()[0].op, "SuspendOrder");
  EXPECT_EQ(At<std::uint32_t>(link.TableCalls()[0].bytes, 0), 77u);
  const auto& ui = dialog->Ui();
  EXPECT_STREQ(ui.contract->GetText(), L"SHFE CU 2309");
  EXPECT_EQ(std::wstring(ui.caption->GetText()), Text(62));
  EXPECT_EQ(std::wstring(ui.mode->GetText()), Text(7));
  EXPECT_EQ(ui.compare->GetCurSel(), 1);
  EXPECT_EQ(dialog->Price(Dlg::kTriggerPair).Value(), 3500);
  EXPECT_EQ(dialog->Price(Dlg::kOrderPair).Value(), 3501);
  EXPECT_EQ(ui.qty->GetValue(), 2);
  EXPECT_EQ(std::wstring(ui.direct->GetText()), Text(36));
  EXPECT_EQ(std::wstring(ui.offset->GetText()), Text(18));
  // The stop is offered because this order opens a position; the closing orders in the next test
  // have the box disabled.
  EXPECT_EQ(ui.stopBox->GetEnabled(), 1);
  EXPECT_FALSE(ui.secondBox->GetChecked());
  const auto panels = link.PanelCalls();
  ASSERT_FALSE(panels.empty());
  // The snapshot request carries the dialog's own key, the same key with which the dialog later
  // ends it.
  EXPECT_EQ(panels.back(), "Req6530 " + dialog->RequestKey() + "|||" + kCu + "|N|1");
  wchar_t caption[64] = {};
  dialog->GetCaption(caption, 64);
  EXPECT_EQ(std::wstring(caption), Text(89));
}

// Each row alters the base order before the dialog sees it, then reads the controls that depend on
// the altered field. Open replaces the dialog of the row before.
TEST_F(AutoOrderModifyDialog, OrdersOfEachKindOpenAsTheyWereSent) {
  struct Case {
    const char* name;
    const char* contract;
    std::function<void(korvane::TOrderData&)> set;
    std::function<void(Dlg&)> check;
  };
  const Case cases[] = {
      {"a close: no stop", kCu, [](auto& o) { o.Insert.Offset = 'C'; },
       [](Dlg& d) { EXPECT_EQ(d.Ui().stopBox->GetEnabled(), 0); EXPECT_EQ(std::wstring(d.Ui().offset->GetText()), Text(19)); }},
      {"close today: no stop, no text", kCu, [](auto& o) { o.Insert.Offset = 'T'; },
       [](Dlg& d) { EXPECT_EQ(d.Ui().stopBox->GetEnabled(), 0); EXPECT_STREQ(d.Ui().offset->GetText(), L""); }},
      {"no open/close", kZb, [](auto& o) { o.Insert.Offset = 'N'; },
       [](Dlg& d) { EXPECT_EQ(d.Ui().stopBox->GetEnabled(), 0); EXPECT_EQ(std::wstring(d.Ui().offset->GetText()), Text(86)); }},
      {"the fourth choice", kCu, [](auto& o) { o.Insert.StrategyType = 'J'; o.Insert.Offset = 'C'; },
       [](Dlg& d) { EXPECT_EQ(std::wstring(d.Ui().offset->GetText()), Text(936)); }},
      {"eighths", kZb, [](auto&) {},
       [](Dlg& d) {
         // The denominator is applied to each price pair, including those the order does not use.
         // 3500 is a whole number, yet the fraction part is still shown.
         for (int p = 0; p < Dlg::kPairCount; ++p) EXPECT_EQ(d.Price(Dlg::Pair(p)).Fraction()->GetDenominator(), 8);
         EXPECT_TRUE(d.Price(Dlg::kTriggerPair).FractionShown());
         EXPECT_DOUBLE_EQ(d.Price(Dlg::kTriggerPair).Value(), 3500);
       }},
      {"last price and ticks", kIf, [](auto& o) { o.Insert.ReqFlag5 = 'L'; o.Insert.OrderPrice = -0.6; },
       [](Dlg& d) {
         // The reverse of what sending does: -0.6 over a tick of 0.2 is shown as -3 ticks. In
         // doubles that quotient falls just short of -3, so it has to be rounded; truncating would
         // show -2. The price pair gives way to the tick field.
         EXPECT_TRUE(d.Ui().plus->IsShow());
         EXPECT_TRUE(d.Ui().ticks->IsShow());
         EXPECT_TRUE(d.Ui().ticksLabel->IsShow());
         EXPECT_EQ(d.Ui().ticks->GetValue(), -3);
         EXPECT_FALSE(d.Price(Dlg::kOrderPair).IsShown());
       }},
      {"market price", kIf, [](auto& o) { o.Insert.ReqFlag5 = 'm'; o.Insert.OrderPrice = 0; },
       [](Dlg& d) {
         // Unlike the tick mode, a market price keeps the pair visible, but disabled and at 0.
         EXPECT_TRUE(d.Price(Dlg::kOrderPair).IsShown());
         EXPECT_EQ(d.Price(Dlg::kOrderPair).Decimal()->GetEnabled(), 0);
         EXPECT_EQ(d.Price(Dlg::kOrderPair).Value(), 0.0);
       }},
      {"150 lots", kCu, [](auto& o) { o.Insert.OrderQty = 150; }, [](Dlg& d) { EXPECT_EQ(d.Ui().qty->GetValue(), 150); }},
      {"a time that does not split in three", kCu,
       [](auto& o) {
         // With both trigger fields 'N' the order waits for a time, held as text in ReqCode1.
         // "9:5" has only two parts, so the control falls back to 0 instead of reading 09:05.
         o.Insert.TriggerMode = o.Insert.TriggerCondition = 'N';
         std::strcpy(o.Insert.ReqCode1, "9:5");
       },
       [](Dlg& d) {
         EXPECT_TRUE(d.Ui().time->IsShow());
         EXPECT_FALSE(d.Ui().compare->IsShow());
         EXPECT_EQ(std::wstring(d.Ui().caption->GetText()), Text(65));
         EXPECT_EQ(d.Ui().time->GetTimeValue(), 0);
       }},
      {"a time", kCu,
       [](auto& o) {
         // The control's value packs the parts as decimal digits: 9 * 10000 + 5 * 100 + 7 = 90507.
         o.Insert.TriggerMode = o.Insert.TriggerCondition = 'N';
         std::strcpy(o.Insert.ReqCode1, "09:05:07");
       },
       [](Dlg& d) { EXPECT_EQ(d.Ui().time->GetTimeValue(), 90507); }},
      {"a second trigger", kCu,
       [](auto& o) { o.Insert.ReqFlag6 = 'A'; o.Insert.ReqFlag7 = 'g'; o.Insert.ReqPrice1 = 3600; },
       [](Dlg& d) {
         // The second trigger counts as present because its flags are not 'N'. 'g' selects entry
         // 2, while the 'L' of the base order selects entry 1 in the first list.
         EXPECT_TRUE(d.Ui().secondBox->GetChecked());
         EXPECT_EQ(d.Ui().kind2->GetCurSel(), 2);
         EXPECT_EQ(d.Ui().compare2->GetCurSel(), 2);
         EXPECT_EQ(d.Price(Dlg::kSecondPair).Value(), 3600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvane::TOrderData o = Order(c.contract);
    c.set(o);
    Open(o);
    c.check(*dialog);
  }
}

TEST_F(AutoOrderModifyDialog, TheWheelStopsAtZeroButForASpreadAndTheFocusWaitsForASnapshot) {
  Open(Order(kCu));
  autoorder::PricePair& trigger = dialog->Price(Dlg::kTriggerPair);
  trigger.SetDecimalText(L"5");
  // -120 is one wheel notch downwards.
  trigger.OnDecimalWheel(nullptr, 0, -120);
  EXPECT_EQ(trigger.Value(), 0.0);  // tick 10 below 5: held at 0
  // Open deletes the first dialog, so the trigger reference above dangles from here on and must
  // not be used again.
  Open(Order(kSpread));
  autoorder::PricePair& spread = dialog->Price(Dlg::kTriggerPair);
  spread.SetDecimalText(L"5");
  spread.OnDecimalWheel(nullptr, 0, -120);
  // A spread is a price difference and may be negative, so the same notch goes through zero: 5 -
  // 10 = -5.
  EXPECT_EQ(spread.Value(), -5.0);
  autoorder::PricePair& price = dialog->Price(Dlg::kOrderPair);
  price.SetDecimalText(L"");
  price.OnDecimalFocus(nullptr);
  EXPECT_EQ(SpinTextOf(price), L"");  // no snapshot yet
  korvane::TContractData snap{};
  std::strcpy(snap.Key.ContractNo, kSpread);
  snap.Last = {1, 42};
  link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&snap); });
  // Focus fills an empty price from the last price, so the same call that did nothing before the
  // snapshot now gives 42.
  price.OnDecimalFocus(nullptr);
  EXPECT_EQ(price.Value(), 42.0);
  EXPECT_EQ(dialog->SnapshotPrices().last, 42.0);
}

TEST_F(AutoOrderModifyDialog, CancelResumesOnceAndASentChangeResumesNothing) {
  Open(Order(kCu));
  // Opening has already logged the suspend; it is cleared so that the list compared below holds
  // only what ending the dialog sends.
  link.ClearTableCalls();
  dialog->CancelModify();
  vorntest::RunUntilIdle();
  EXPECT_EQ(Actions(), std::vector<std::string>{"ResumeOrder"});
  // The dialog pointer is stale once the loop has run, so only the flag may be looked at, and the
  // pointer is cleared before the next Open or TearDown could delete it.
  EXPECT_TRUE(gone);  // closed and deleted by the toolkit
  dialog = nullptr;
  Open(Order(kCu));
  korvane::TContractData snap{};
  std::strcpy(snap.Key.ContractNo, kCu);
  // 3600 is above the trigger of at most 3500, so the condition is not already met and the change
  // has prices to be checked against.
  snap.Last = {1, 3600};
  snap.Bid = {1, 3599};
  snap.Ask = {1, 3601};
  dialog->OnCommonNtf6532(&snap);
  link.ClearTableCalls();
  // The outcome is returned while the dialog still exists; its deletion happens in the loop run
  // afterwards. No resume may follow, as the suspended order has been cancelled and replaced.
  EXPECT_EQ(dialog->SubmitModify(), autoorder::ModifyOutcome::kSent);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"CancelOrder", "InsertOrder"}));
  EXPECT_TRUE(gone);
  dialog = nullptr;
}

TEST_F(AutoOrderModifyDialog, EachDialogEndsItsOwnSnapshotRequest) {
  Dlg* first = new Dlg(form);
  Dlg* second = new Dlg(form);
  EXPECT_NE(first->RequestKey(), second->RequestKey());
  EXPECT_EQ(first->RequestKey().rfind("aom", 0), 0u);
  // The keys are copied out before the deletes, because the comparison needs them after both
  // dialogs are gone. Neither dialog was given an order, yet each still ends its request when
  // destroyed.
  const std::string a = first->RequestKey(), b = second->RequestKey();
  delete first;
  delete second;
  const auto panels = link.PanelCalls();
  ASSERT_GE(panels.size(), 2u);
  EXPECT_EQ(panels[panels.size() - 2], "Req6533 " + a);
  EXPECT_EQ(panels.back(), "Req6533 " + b);
}

}  // namespace
}  // namespace autoorder_condition_test

#include "AutoOrder.h"
#include "Globals.h"
#include "ModalSteps.h"
#include "TimedOrderWin.h"

namespace autoorder_condition_test {
namespace {

// Supplies what opening a dialog needs from the shell: a main form to be modal over and a
// logged-in trader.
class DialogShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* mainForm = nullptr;
  VLForm* GetMainForm() override { return mainForm; }
  bool CheckTradeLogin() override { return true; }
};

using AutoOrderHeldOrderOps = AutoOrderModifyDialog;

// Operations 8 and 11 with the plug-in's own factories: the dialogs run
// modally over the main form and end as the trader ends them.
TEST_F(AutoOrderHeldOrderOps, OperationsEightAndElevenRunTheDialogsModally) {
  DialogShell shell;
  shell.mainForm = form;
  // The services keep a plain pointer to this local object, so it has to be cleared before the
  // test returns.
  autoorder::GetServices().mainShell = &shell;
  autoorder::SetRights(autoorder::kRightConditionOrder);
  autoorder::RegisterConditionModifyWindow();
  autoorder::RegisterTimedOrderWindow();
  autoorder::AutoOrder& ao = autoorder::TheAutoOrder();
  const korvane::TOrderData order = Order(kCu);
  auto resumes = [this] {
    int n = 0;
    for (const auto& call : link.TableCalls()) n += call.op == "ResumeOrder" ? 1 : 0;
    return n;
  };
  struct Case {
    // Each row gives one way to end the dialog, how many resumes it must cause and which order
    // writes it must leave. Closing by the title mark has to resume just as Cancel does.
    const char* name;
    std::function<void(Dlg*)> end;
    int resumed;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"the title's close mark", [](Dlg* d) { d->SetModalResult(-1), d->Close(); }, 1, {}},
      {"Cancel", [](Dlg* d) { d->CancelModify(); }, 1, {}},
      {"OK", [](Dlg* d) { d->SubmitModify(); }, 0, {"CancelOrder", "InsertOrder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearTableCalls();
    korvane_test::ModalSteps steps;
    bool seen = false;
    // Queued before the operation starts, because ModifyServerOrder does not return until its
    // dialog has ended; the step runs inside that modal loop.
    steps.Then([&] {
      Dlg* open = Dlg::Current();
      ASSERT_NE(open, nullptr);
      // Set inside the step, so a run in which the dialog never opened cannot pass unnoticed.
      seen = true;
      c.end(open);
    });
    // The result is 0 for all three endings, so it does not tell how the dialog ended; the resumes
    // and the writes do.
    EXPECT_EQ(ao.ModifyServerOrder(&order), 0);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(seen);
    EXPECT_EQ(resumes(), c.resumed);
    std::vector<std::string> sent;
    // Leaves out the suspend and resume calls, which are not part of the expected writes.
    for (const auto& call : link.TableCalls())
      if (call.op == "CancelOrder" || call.op == "InsertOrder") sent.push_back(call.op);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(Dlg::Current(), nullptr);  // gone with its run
  }
  // The timed dialog: sent, it closes and the operation returns its result.
  link.ClearTableCalls();
  korvane::TPositionData row{};
  std::strcpy(row.UserNo, "10001");
  std::strcpy(row.Sign, "S1");
  std::strcpy(row.ContractNo, kCu);
  // A bought position of 2 lots; the request sent for it has 'S' at byte 167, the opposite side.
  row.Direct = 'B';
  row.PositionQty = 2;
  row.OpenPrice = 68000;
  korvane_test::ModalSteps steps;
  steps.Then([&] {
    autoorder::OpenPositionRegularlyWin* open = autoorder::OpenPositionRegularlyWin::Current();
    ASSERT_NE(open, nullptr);
    open->Ui().valid->SetCurSel(1);  // good till cancelled: no session question
    EXPECT_EQ(open->SendTimedOrder(), 0);
  });
  EXPECT_EQ(ao.ShowTimedOrderWin(&row), 0);
  vorntest::RunUntilIdle();
  // Exactly one, because the calls were cleared after the modify rows; otherwise the insert left
  // by the OK row would be counted too.
  const auto sent = link.OrderRequests("InsertOrder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][167], 'S');
  EXPECT_EQ(autoorder::OpenPositionRegularlyWin::Current(), nullptr);
  // The factories and the shell pointer are shared by the whole process, so they are taken back
  // for the tests that follow.
  autoorder::SetWindowFactory(autoorder::Window::kConditionModify, nullptr);
  autoorder::SetWindowFactory(autoorder::Window::kTimedOrder, nullptr);
  ao.ResetForTest();
  autoorder::GetServices().mainShell = nullptr;
}

}  // namespace
}  // namespace autoorder_condition_test
