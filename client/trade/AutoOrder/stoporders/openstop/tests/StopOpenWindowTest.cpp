// The stop-loss-on-open window itself: the contracts it takes, what a
// hidden window does with them, its price fields by denominator, the push
// it asks for and the pushes it takes, the position and price labels, the
// default price a push fills in, its title, and the slot and operation 6.
#include <atomic>
#include <thread>

#include "AutoOrder.h"
#include "Globals.h"
#include "StopOpenFixture.h"

namespace autoorder_stopopen_test {
namespace {

using AutoOrderStopOpenWindow = StopOpenFixture;
using AutoOrderStopOpenPrices = StopOpenFixture;

// Builds the line the fake link records for a push request of the fixture's user, 10001 with sign
// S1. Pushes() lists these requests and the "Req6503" ends in call order, so a test that compares
// the whole list also proves that nothing else was asked for.
std::string StopOpenReq6500(const char* contract, char hedge) {
  return std::string("Req6500 10001|S1|") + contract + "|" + hedge;
}

TEST_F(AutoOrderStopOpenWindow, ItStartsOnABuyStopLossOfOneLot) {
  Open();
  EXPECT_TRUE(open->Buy());
  EXPECT_EQ(open->KindIndex(), 0);
  EXPECT_EQ(open->Ui().kind->GetCurSel(), 0);
  EXPECT_EQ(EditText(open->Ui().qty), L"1");
  EXPECT_TRUE(open->Ui().lossHint->IsShow());
  EXPECT_FALSE(open->Ui().profitHint->IsShow());
  wchar_t send[64] = {};
  open->Ui().send->GetText(send, 64);
  EXPECT_EQ(std::wstring(send), Text(51));
  EXPECT_EQ(open->ContractNo(), kCu);
  // A hex escape takes every hex digit that follows it, so the space after 94dc is what ends it.
  // The contract's name and code are joined by two spaces.
  EXPECT_EQ(std::wstring(open->Ui().contractLabel->GetText()), L"\x94dc 2309  cu2309");
  EXPECT_EQ(std::wstring(open->Ui().lastValue->GetText()), L"0.00");  // kept until the first push
  EXPECT_EQ(std::wstring(open->Ui().firstValue->GetText()), L"");
  EXPECT_EQ(std::wstring(open->Ui().validity->GetText()), Text(1808));
  unsigned w = 0, h = 0;
  open->GetSize(w, h);
  EXPECT_EQ(w, 630u);
  EXPECT_EQ(h, 212u);
  Push(Record6502(kCu, 3500, 3490, 3510, 2, 1));
  TypeStop(L"3400");
  vorntest::RunUntilIdle();
  Shot(open, "shown");
  // The list's index is the kind itself, so this order must hold: stop-loss, trailing stop,
  // take-profit, break-even. Moving an entry would make the trader's pick mean another kind.
  const unsigned kinds[4] = {49, 93, 50, 94};
  for (int k = 0; k < 4; ++k) {
    PickKind(k);
    EXPECT_EQ(open->Ui().kind->GetCurText(), Text(kinds[k])) << k;
  }
}

TEST_F(AutoOrderStopOpenWindow, AnUnknownOrCombinationContractChangesNothing) {
  Open();
  TypePrice(L"3500");
  const std::wstring label = open->Ui().contractLabel->GetText();
  // An unlisted contract, a spread and an empty text are each refused before anything is stored,
  // emptied or asked for. The single request compared below is the one Open made for copper.
  for (const char* contract : {"NO|F|X|1", kSpread, ""}) {
    open->SetOrderData(Record(user, contract));
    vorntest::RunUntilIdle();
    EXPECT_EQ(open->ContractNo(), kCu) << contract;
    EXPECT_EQ(std::wstring(open->Ui().contractLabel->GetText()), label) << contract;
    EXPECT_EQ(EditText(open->Price().Decimal()), L"3500") << contract;
    EXPECT_EQ(open->Commodity().Tick(), 10) << contract;
  }
  EXPECT_EQ(Pushes(), std::vector<std::string>{StopOpenReq6500(kCu, 'T')});
}

TEST_F(AutoOrderStopOpenWindow, AHiddenWindowStoresAccountAndContractAndAsksForNothing) {
  Open(kIf, false);
  EXPECT_FALSE(open->IsShown());
  EXPECT_EQ(open->ContractNo(), kIf);
  EXPECT_STREQ(open->Account().UserNo, "10001");
  EXPECT_TRUE(Pushes().empty());
  EXPECT_EQ(std::wstring(open->Ui().contractLabel->GetText()), L"");
  EXPECT_EQ(open->Commodity().Tick(), 0);  // not loaded
  // Operation 1 on a hidden window stores too.
  open->UpdateContract(kCu);
  EXPECT_EQ(open->ContractNo(), kCu);
  EXPECT_TRUE(Pushes().empty());
  // Showing the window does not by itself ask for pushes: the stored copper contract leaves no
  // request in the list, and loading starts with the record that follows.
  open->ToggleShow();
  open->SetOrderData(Record(user, kIf));
  vorntest::RunUntilIdle();
  EXPECT_TRUE(open->IsShown());
  EXPECT_EQ(Pushes(), std::vector<std::string>{StopOpenReq6500(kIf, 'T')});
  EXPECT_EQ(open->Commodity().Tick(), 0.2);
}

TEST_F(AutoOrderStopOpenWindow, QuartersShowFractionEditsAndADecimalCommodityEmptiesItsEdits) {
  Open(kQuarter);
  for (autoorder::PricePair* pair : {&open->Price(), &open->Stop()}) {
    EXPECT_TRUE(pair->FractionShown());
    EXPECT_FALSE(pair->Decimal()->IsShow());
    EXPECT_EQ(pair->Fraction()->GetDenominator(), 4);
    EXPECT_EQ(pair->Fraction()->GetValue(), 0);
  }
  TypePrice(L"3.25");
  TypeStop(L"3.5");
  EXPECT_DOUBLE_EQ(open->Inputs().price, 3.25);
  EXPECT_DOUBLE_EQ(open->Inputs().stop, 3.5);
  // Denominator 0 brings the decimal edits back, and they come back empty, since 3.25 and 3.5 were
  // prices of the other contract. An empty edit reads as price 0, and the step becomes the new
  // commodity's tick, 5.
  open->SetOrderData(Record(user, kAl));
  vorntest::RunUntilIdle();
  for (autoorder::PricePair* pair : {&open->Price(), &open->Stop()}) {
    EXPECT_FALSE(pair->FractionShown());
    EXPECT_TRUE(pair->Decimal()->IsShow());
    EXPECT_EQ(EditText(pair->Decimal()), L"");
    EXPECT_EQ(pair->Decimal()->GetStep(), 5);
  }
  EXPECT_EQ(open->Inputs().price, 0);
}

// The hedge code of the push request: by the commodity's open/close mode,
// then the trading settings' hedge choice.
TEST_F(AutoOrderStopOpenWindow, ThePushRequestCarriesTheHedgeCodeOfTheModeAndTheSettings) {
  // Modes 'N' and 'U' give hedge 'N' even with choice 1. Modes 'T' and 'C' follow the choice: 1
  // gives 'B', while 0 and 2 give 'T'.
  struct Case {
    char cover;
    std::uint16_t hedgeChoice;
    char hedge;
  } const cases[] = {{'N', 1, 'N'}, {'U', 1, 'N'}, {'T', 1, 'B'}, {'C', 1, 'B'}, {'T', 0, 'T'}, {'C', 2, 'T'}};
  Open();
  for (const Case& c : cases) {
    unsigned char block0[61] = {};
    std::memcpy(block0 + 4, &c.hedgeChoice, 2);
    autoorder::StoreConfigBlock(0, block0);
    link.SetCoverMode("SHFE|F|CU", c.cover);
    const std::size_t before = Pushes().size();
    // Loading the same contract again still makes a new request, and that is how a changed mode or
    // setting gets into it. The request goes out within the call, so the list can be read without
    // running the queue.
    open->SetOrderData(Record(user, kCu));
    const std::vector<std::string> pushes = Pushes();
    ASSERT_EQ(pushes.size(), before + 1) << c.cover;
    EXPECT_EQ(pushes.back(), StopOpenReq6500(kCu, c.hedge)) << c.cover << " " << c.hedgeChoice;
  }
  // Never ended first: the new request replaces the old one.
  for (const std::string& call : Pushes()) EXPECT_NE(call, "Req6503");
}

TEST_F(AutoOrderStopOpenWindow, TheValidityLabelFollowsTheStopDefaults) {
  unsigned char block4[91] = {};
  block4[76] = 1;
  autoorder::StoreConfigBlock(4, block4);
  Open();
  EXPECT_EQ(std::wstring(open->Ui().validity->GetText()), Text(1809));
  // Byte 76 picks the label's text, 1809 for 1 and 1808 for 0. The window picks up the stored
  // block when a contract is loaded.
  block4[76] = 0;
  autoorder::StoreConfigBlock(4, block4);
  open->SetOrderData(Record(user, kIf));
  EXPECT_EQ(std::wstring(open->Ui().validity->GetText()), Text(1808));
}

TEST_F(AutoOrderStopOpenPrices, PositionsShowAsTheirTextsAndUnsetSlotsAsDashes) {
  Open(kIf);
  Push(Record6502(kIf, 3500.2, 3500, 3500.4, 2, 0));
  // Quantity, price and profit are the values Record6502 gives the long side. The check that
  // follows keeps an empty format result from matching an empty label.
  const std::wstring longText = Formatted(54, {2, 3500.5, 120.25});
  EXPECT_FALSE(longText.empty());
  EXPECT_EQ(std::wstring(open->Ui().position->GetText()), longText);
  EXPECT_EQ(std::wstring(open->Ui().lastValue->GetText()), L"3500.2");
  EXPECT_EQ(std::wstring(open->Ui().firstValue->GetText()), L"3500.0");
  EXPECT_EQ(std::wstring(open->Ui().secondValue->GetText()), L"3500.4");
  Push(Record6502(kIf, 3500.2, 3500, 3500.4, 2, 3));
  EXPECT_EQ(std::wstring(open->Ui().position->GetText()), longText + Formatted(55, {3, 3600.0, -40.5}));
  // Prices of 0 leave the slots' flags unset, which shows as dashes and not as 0.0; with both
  // quantities 0 the position label is empty.
  Push(Record6502(kIf, 0, 0, 0, 0, 0));
  EXPECT_EQ(std::wstring(open->Ui().position->GetText()), L"");
  for (autoorder::CFStaticCtrl* label : {open->Ui().lastValue, open->Ui().firstValue, open->Ui().secondValue})
    EXPECT_EQ(std::wstring(label->GetText()), L"--");
}

TEST_F(AutoOrderStopOpenPrices, TheFirstBuyPriceFillsAnEmptyPriceAndATypedOneStays) {
  Open(kIf);
  Push(Record6502(kIf, 3500.2, 3500, 0));  // no buy price yet
  EXPECT_EQ(EditText(open->Price().Decimal()), L"");
  Push(Record6502(kIf, 3500.2, 3500, 3500.4));
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3500.4");
  Push(Record6502(kIf, 3501, 3500.8, 3501.2));
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3500.4");  // filled once: no longer empty
  TypePrice(L"");
  TypePrice(L"3499");
  Push(Record6502(kIf, 3502, 3501.8, 3502.2));
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3499");
  // Fractions: a price of 0 takes the side's slot.
  open->SetOrderData(Record(user, kQuarter));
  // A fraction edit holds a number and not a text, so 0 stands for an unfilled price and the buy
  // slot's 3.75 goes in.
  Push(Record6502(kQuarter, 3.5, 3.25, 3.75));
  EXPECT_DOUBLE_EQ(open->Price().Fraction()->GetValue(), 3.75);
}

TEST_F(AutoOrderStopOpenPrices, PushesOfAnotherContractOrAccountChangeNothing) {
  Open(kIf);
  // A push counts when user, sign and contract all match the window's. Each of the three records
  // pushed next differs in just one of them, so a filter that lost one comparison would let one
  // through.
  open->SetOrderData(Record(user, kCu));  // the window moved on; the old pushes may still come
  Push(Record6502(kIf, 3500.2, 3500, 3500.4, 5, 5));
  korvane::TPositionPrices other = Record6502(kCu, 3400, 3390, 3410, 5, 5);
  std::strcpy(other.UserNo, "10002");
  Push(other);
  other = Record6502(kCu, 3400, 3390, 3410, 5, 5);
  std::strcpy(other.Sign, "S2");
  Push(other);
  EXPECT_EQ(EditText(open->Price().Decimal()), L"");
  EXPECT_EQ(std::wstring(open->Ui().position->GetText()), L"");
  EXPECT_EQ(std::wstring(open->Ui().lastValue->GetText()), L"0.00");
  EXPECT_FALSE(open->DisplayPrices().BuyPrice.Present);
  Push(Record6502(kCu, 3400, 3390, 3410));
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3410");
  // Closed with the title's mark: its own key's late pushes are dropped too.
  open->HideDlg();
  Push(Record6502(kCu, 3300, 3290, 3310));
  EXPECT_EQ(open->DisplayPrices().LastPrice.Value, 3400);
}

TEST_F(AutoOrderStopOpenPrices, TheCloseMarkAndTheDestructorEndThePushesAPlainHideDoesNot) {
  Open();
  // ToggleShow and Hide leave the request standing, so the pushes go on behind a hidden window and
  // showing it again asks for nothing new. HideDlg ends them, and the destructor ends them once
  // more even though they had ended, which makes two "Req6503" in the last list.
  open->ToggleShow();  // the plug-in's toggle
  EXPECT_FALSE(open->IsShown());
  open->Hide();
  EXPECT_EQ(Pushes(), std::vector<std::string>{StopOpenReq6500(kCu, 'T')});
  open->ToggleShow();
  EXPECT_TRUE(open->IsShown());
  open->HideDlg();
  EXPECT_FALSE(open->IsShown());
  EXPECT_EQ(Pushes(), (std::vector<std::string>{StopOpenReq6500(kCu, 'T'), "Req6503"}));
  delete open;
  open = nullptr;
  EXPECT_EQ(Pushes(), (std::vector<std::string>{StopOpenReq6500(kCu, 'T'), "Req6503", "Req6503"}));
}

// The reader thread pushes both contracts' records while the UI thread
// moves between them: once the new contract's record showed, the old one's
// never comes back.
TEST_F(AutoOrderStopOpenPrices, PushesFromTheReaderThreadWhileContractsChange) {
  Open(kIf);
  std::atomic<bool> stop{false};
  std::atomic<int> pushed{0};
  // Both records are built before the thread starts and stay unchanged, so the pusher reads them
  // without a lock.
  const korvane::TPositionPrices records[2] = {Record6502(kIf, 3500.2, 3500, 3500.4),
                                               Record6502(kCu, 3400, 3390, 3410)};
  std::thread pusher([&] {
    for (int i = 0; !stop.load(); ++i) {
      const korvane::TPositionPrices& r = records[i % 2];
      link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6502(&r); });
      ++pushed;
    }
  });
  // Stopped and joined however the case ends.
  struct StopOpenJoin {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~StopOpenJoin() {
      stop = true;
      thread.join();
    }
  } join{stop, pusher};
  for (int round = 0; round < 20; ++round) {
    const std::string contract = round % 2 == 0 ? kCu : kIf;
    open->SetOrderData(Record(user, contract.c_str()));
    while (std::string(open->DisplayPrices().ContractNo) != contract) vorntest::RunUntilIdle();
    for (int look = 0; look < 10; ++look) {
      // Both contracts' records came in since the last look.
      const int seen = pushed.load();
      while (pushed.load() < seen + 3) std::this_thread::yield();
      vorntest::RunUntilIdle();
      ASSERT_EQ(std::string(open->DisplayPrices().ContractNo), contract) << round;
    }
  }
}

TEST_F(AutoOrderStopOpenWindow, TheTitleNamesTheAccountAndItsCloudState) {
  Open();
  const std::wstring head = Text(43);
  EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), head + L"   10001" + Text(1920));
  korvane::TLoginInfo login{};
  login.IsReady = 1;
  link.SetUserLogin("10001", "S1", login);  // the cloud session went down
  // The message is posted, not handled at once, so the queue has to run before the title shows the
  // changed login.
  open->Post(1027);
  vorntest::RunUntilIdle();
  EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), head + L"   10001" + Text(1921));
  korvane::TAutoOrderUser stranger = user;
  std::strcpy(stranger.UserNo, "99999");
  // An account the link does not list gets the same state text as a lost cloud session, 1921. Its
  // number stays out of the title until the window is shown again, hence the Hide and ShowWin
  // below.
  open->SetAccount(stranger);
  EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), head + Text(1921));
  open->Hide();
  open->ShowWin();  // the showing form names the account
  EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), head + L"   99999" + Text(1921));
}

using AutoOrderStopOpenSlot = StopOpenFixture;

// The window as the plug-in's factory makes it, reached through operation 6.
TEST_F(AutoOrderStopOpenSlot, OperationSixShowsItWhereItWasAndLoadsTheRecord) {
  autoorder_condition_test::ConditionShell shell;
  StagePluginObject(shell);
  autoorder::AutoOrder& ao = autoorder::TheAutoOrder();
  autoorder::RegisterStopLossOpenWindow();
  auto* made = MadeInSlot<autoorder::StopLossOpenRole>(autoorder::Window::kStopLossOpen, 630, 212, 43);
  ASSERT_NE(made, nullptr);
  open = dynamic_cast<autoorder::StopLossOpenWin*>(made);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->IsShown());
  EXPECT_EQ(open->GetTitleCtrl()->GetIconGlyph(), wchar_t(0xE604));
  EXPECT_EQ(open->GetTitleCtrl()->GetIconState(), 0);
  EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), Text(43));
  const korvane::TStopLossOpenRecord record = Record(user, kCu);
  // Operation 6 takes the record as raw bytes, so the layout of TStopLossOpenRecord is part of the
  // call. The pointer is used again below, and the record has to live until then.
  const char* raw = reinterpret_cast<const char*>(&record);
  EXPECT_EQ(ao.ShowStopLossOpenWin(raw), 1);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(open->IsShown());
  EXPECT_EQ(open->ContractNo(), kCu);
  EXPECT_EQ(Pushes(), std::vector<std::string>{StopOpenReq6500(kCu, 'T')});
  EXPECT_EQ(ao.ShowStopLossOpenWin(raw), 1);  // shown: it stays and loads again
  EXPECT_TRUE(open->IsShown());
  EXPECT_EQ(Pushes().size(), 2u);
  // Hidden by the toggle and then brought back by operation 6, which shows the window in either
  // state, where a second toggle would just swap it.
  open->ToggleShow();
  EXPECT_EQ(ao.ShowStopLossOpenWin(raw), 1);
  EXPECT_TRUE(open->IsShown());
  open->OnButtonClick(open->Ui().link);
  EXPECT_EQ(shell.helps, 1);
  EndSlotCase(autoorder::Window::kStopLossOpen, open);
}

}  // namespace
}  // namespace autoorder_stopopen_test
