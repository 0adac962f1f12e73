// The stop tab inside a host control on a shown form, over ClientLink's
// shared fake (reference prices pushed from its own thread), a shell double
// keeping the command-bus messages, and the installation's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "CodeEditFixture.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "ShellDoubles.h"
#include "WindowSlots.h"
#include "StopProfitLossCtrl.h"
#include "korvane/PipeRecords.h"

namespace stoptab_test {

constexpr char kLegA[] = "DCE|F|A|2305";
constexpr char kLegB[] = "DCE|F|A|2309";
constexpr char kLegC[] = "DCE|F|A|2401";
constexpr char kSpread[] = "SP a2305&a2309";
constexpr char kOther[] = "SP a2309&a2401";
constexpr char kThree[] = "SP a2305&a2309&a2401";
constexpr char kEighths[] = "SP eighths";

using BusShell = autoorder_test::RecordingShell;

class StopTabFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(800, 500);
    bus.mainForm = form;
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &bus;
    s.messageBox = s.funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    link.AddCommodity("DCE|F|A", "A", 0);
    link.SetCoverMode("DCE|F|A", 'T');
    for (const char* c : {kLegA, kLegB, kLegC}) link.AddContract(c);
    ASSERT_TRUE(link.AddSpreadDef(kSpread, {{kLegA, 'B', 1}, {kLegB, 'S', 2}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kOther, {{kLegB, 'B', 1}, {kLegC, 'S', 1}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kThree, {{kLegA, 'B', 1}, {kLegB, 'S', 1}, {kLegC, 'B', 1}}, 'T', 1, 1, "A-B+C"));
    ASSERT_TRUE(link.AddSpreadDef(kEighths, {{kLegA, 'B', 1}, {kLegB, 'S', 1}}, 'T', 0.125, 8, "A-B"));
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link.SetUserLogin("10001", "S1", login);
  }
  void TearDown() override {
    if (host != nullptr) {
      if (HasFailure()) Shot(form, "stop-tab");
      form->DelInline(host);
      delete host;
      host = nullptr;
    }
    vorntest::RunUntilIdle();
    CodeEditForm::TearDown();
  }
  autoorder::StopProfitLossCtrl* Make() {
    host = new VCBaseCtrl();
    host->SetPos(0, 0);
    host->SetSize(700, 480);
    form->AddInline(host);
    tab = new autoorder::StopProfitLossCtrl();
    tab->SetPos(0, 25);
    tab->SetSize(680, 420);
    host->AddChild(tab);
    tab->RefreshAccounts();
    vorntest::RunUntilIdle();
    return tab;
  }
  korvane::TSpreadDefEntry Def(const char* code) {
    korvane::TSpreadDefEntry def{};
    link.Api()->GetSpreadDefs(code, &def, 1, false, 'N');
    return def;
  }
  void Click(const char* code, char side, double price = 0) {
    korvane::TSpreadDefEntry def = Def(code);
    tab->OnSpreadClick(&def, nullptr, side, price);
    vorntest::RunUntilIdle();
  }
  void Reference(double bid, double ask, const char* tag = autoorder::kStopRequester) {
    korvane::TContractData d{};
    std::strcpy(d.Key.Tag, tag);
    d.Bid = {1, bid};
    d.Ask = {1, ask};
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&d); });
    vorntest::RunUntilIdle();
  }
  std::wstring Trigger() const { return TextOf(tab->Ui().trigger); }

  BusShell bus;
  VCBaseCtrl* host = nullptr;
  autoorder::StopProfitLossCtrl* tab = nullptr;
};

using AutoOrderStopTab = StopTabFixture;

TEST_F(AutoOrderStopTab, ClicksChooseTheStopSideAndKeepTheCurrentSpread) {
  Make();
  Click(kSpread, 'S', 12);
  EXPECT_STREQ(tab->Current().Code, kSpread);
  EXPECT_EQ(tab->StopSide(), 'B');
  EXPECT_EQ(tab->Ui().condition->GetCurSel(), 0);
  EXPECT_TRUE(tab->StopLossMode()) << "a buy stop at >= guards a short spread";
  EXPECT_EQ(Trigger(), L"12");
  EXPECT_EQ(tab->Ui().legs[1].ratio->GetValue(), 2);

  // 'N' on the current spread: nothing changes.
  tab->Ui().legs[1].ratio->SetValue(5);
  Click(kSpread, 'N');
  EXPECT_EQ(tab->Ui().legs[1].ratio->GetValue(), 5);
  EXPECT_EQ(tab->StopSide(), 'B');

  // A one-leg spread resets the rows and keeps the current spread.
  korvane::TSpreadDefEntry one = Def(kOther);
  one.LegCount = 1;
  tab->OnSpreadClick(&one, nullptr, 'S', 0);
  EXPECT_STREQ(tab->Current().Code, kSpread);
  EXPECT_EQ(tab->Ui().legs[1].ratio->GetValue(), 1);

  // 'N' on another spread acts as its sell side.
  Click(kOther, 'N');
  EXPECT_STREQ(tab->Current().Code, kOther);
  EXPECT_EQ(tab->StopSide(), 'B');
  EXPECT_EQ(tab->Ui().condition->GetCurSel(), 0);
}

TEST_F(AutoOrderStopTab, ABuySideClickInvertsEveryLeg) {
  Make();
  Click(kThree, 'B');
  EXPECT_EQ(tab->StopSide(), 'S');
  EXPECT_EQ(tab->Ui().condition->GetCurSel(), 1);
  EXPECT_EQ(std::string(tab->Current().LegDirect, 3), "SBS");
  EXPECT_TRUE(tab->Ui().legs[2].row->IsShow());
  EXPECT_FALSE(tab->Ui().legs[3].row->IsShow());
  Shot(form, "stop-tab-three-legs");
}

// With the spread option "same direction" the clicked sides swap.
TEST_F(AutoOrderStopTab, TheSameDirectionOptionSwapsTheClickedSide) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ao-stoptab-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "config");
  auto* popup = new autoorder::PriorityTypeCtrl(form, folder.string());
  autoorder::SetSlot(autoorder::Window::kPriorityType, popup);
  popup->Options().SameDirect = 1;
  Make();
  Click(kSpread, 'B');
  EXPECT_EQ(tab->StopSide(), 'B') << "a buy-side click acts as the sell side";
  EXPECT_EQ(std::string(tab->Current().LegDirect, 2), "BS") << "the legs keep their sides";
  Click(kOther, 'S');
  EXPECT_EQ(tab->StopSide(), 'S');
  EXPECT_EQ(std::string(tab->Current().LegDirect, 2), "SB");
  delete popup;
  vorntest::RunUntilIdle();
  EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kPriorityType), nullptr);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST_F(AutoOrderStopTab, TheOtherConditionIsTakeProfitWithoutTrailing) {
  Make();
  Click(kSpread, 'B');
  EXPECT_TRUE(tab->StopLossMode());
  EXPECT_TRUE(tab->Ui().trailing->IsShow());
  tab->Ui().condition->SetCurSel(0);
  EXPECT_FALSE(tab->StopLossMode());
  EXPECT_FALSE(tab->Ui().trailing->IsShow());
  EXPECT_FALSE(tab->Ui().distance->IsShow());
  EXPECT_TRUE(tab->Ui().trigger->GetEnabled());
}

TEST_F(AutoOrderStopTab, TrailingFollowsChangedReferencePricesOnly) {
  Make();
  Click(kSpread, 'B', 20);  // a sell stop: sell-side reference minus the distance
  tab->Ui().trailing->SetChecked(true);
  tab->OnCheckClick(tab->Ui().trailing, 1, 0, 0);
  tab->Ui().distance->SetText(L"3");
  Reference(30, 31);
  EXPECT_EQ(Trigger(), L"27");
  tab->Ui().trigger->SetText(L"99");
  Reference(30, 31);
  EXPECT_EQ(Trigger(), L"99") << "unchanged prices write nothing";
  Reference(40, 41, "OtherWindow");
  EXPECT_EQ(Trigger(), L"99") << "another requester's record";

  Click(kOther, 'S');  // a buy stop: buy-side reference plus the distance
  tab->Ui().trailing->SetChecked(true);
  tab->OnCheckClick(tab->Ui().trailing, 1, 0, 0);
  tab->Ui().distance->SetText(L"2");
  Reference(50, 52);
  EXPECT_EQ(Trigger(), L"54");
}

TEST_F(AutoOrderStopTab, AFractionSpreadUsesTheFractionEditsAndNoAutomaticTrigger) {
  Make();
  Click(kEighths, 'B', 10.25);
  EXPECT_TRUE(tab->Ui().triggerFraction->IsShow());
  EXPECT_FALSE(tab->Ui().trigger->IsShow());
  EXPECT_DOUBLE_EQ(tab->Ui().triggerFraction->GetValue(), 10.25);
  tab->Ui().trailing->SetChecked(true);
  tab->OnCheckClick(tab->Ui().trailing, 1, 0, 0);
  Reference(30, 31);
  EXPECT_DOUBLE_EQ(tab->Ui().triggerFraction->GetValue(), 10.25);
}

TEST_F(AutoOrderStopTab, AccountsAnnouncedToTheArbitragePanel) {
  Make();
  ASSERT_EQ(bus.sent.size(), 1u);
  EXPECT_EQ(bus.sent[0], "LocalArbitrage|UserNoChange|user=10001");
  EXPECT_EQ(bus.senders[0], static_cast<void*>(host));
  EXPECT_EQ(tab->LegAccount(3), "10001");
  EXPECT_EQ(tab->LegSign(2), "S1");

  korvane::TLoginInfo login{};
  login.IsReady = 1;
  link.SetUserLogin("10002", "S2", login);
  tab->RefreshAccounts();
  ASSERT_EQ(bus.sent.size(), 2u);
  EXPECT_EQ(bus.sent[1], "LocalArbitrage|UserNoChange|user=");
  EXPECT_EQ(tab->Ui().legs[0].account->GetCurText(), L"");
}

TEST_F(AutoOrderStopTab, NoLoggedInAccountAnnouncesNothing) {
  korvane::TLoginInfo down{};
  link.SetUserLogin("10001", "S1", down);
  Make();
  EXPECT_TRUE(bus.sent.empty());
}

TEST_F(AutoOrderStopTab, SendingFromTheTabAndStoppingThePricesAtTheEnd) {
  Make();
  Click(kSpread, 'S', 12);
  tab->OnFunctionRights(0x4);
  tab->Ui().quantity->SetText(L"3");
  EXPECT_TRUE(tab->Send());
  const std::vector<std::string> sent = link.OrderRequests("InsertSpreadOrder");
  ASSERT_EQ(sent.size(), 1u);
  std::uint32_t qty = 0;
  std::memcpy(&qty, sent[0].data() + 785, sizeof qty);
  EXPECT_EQ(qty, 3u);
  EXPECT_EQ(sent[0][789], 'G');
  form->DelInline(host);
  delete host;
  host = nullptr;
  const std::vector<std::string> calls = link.PanelCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().rfind("Req6533", 0), 0u) << calls.back();
  EXPECT_NE(calls.back().find(autoorder::kStopRequester), std::string::npos);
}

}  // namespace stoptab_test
