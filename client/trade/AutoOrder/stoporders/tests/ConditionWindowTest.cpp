// The condition order window itself: its remembered choices, the lists'
// linkage, fraction prices, the More layout, its title, and the price
// pushes it subscribes to and ends.
#include <atomic>
#include <thread>

#include "ConditionWindowFixture.h"
#include "AutoOrder.h"
#include "Globals.h"
#include "platform/Profile.h"

namespace autoorder_condition_test {
namespace {

using Win = autoorder::ConditionOrderWin;

std::wstring ButtonText(const VCButton* button) {
  wchar_t text[64] = {};
  button->GetText(text, 64);
  return text;
}

using AutoOrderConditionWindow = ConditionWindowFixture;
using AutoOrderConditionPrices = ConditionWindowFixture;

TEST_F(AutoOrderConditionWindow, WithoutRememberedChoicesItStartsOnThePlainPriceCondition) {
  Make();
  EXPECT_TRUE(Ui().priceBox->GetChecked());
  EXPECT_FALSE(Ui().timeBox->GetChecked());
  EXPECT_EQ(Ui().kind->GetCurSel(), 0);
  EXPECT_EQ(Ui().compare->GetCurSel(), 0);
  EXPECT_TRUE(win->Buy());
  EXPECT_EQ(Ui().offset->GetCurSel(), 0);
  EXPECT_EQ(Ui().priceMode->GetCurSel(), 0);
  EXPECT_EQ(Ui().ticks->GetValue(), 1);
  EXPECT_EQ(Ui().valid->GetCurSel(), 0);
  EXPECT_EQ(Ui().hedge->GetCurSel(), 0);
  EXPECT_EQ(Ui().compare2->GetCurSel(), 1);  // the second trigger begins on "<="
  EXPECT_TRUE(win->Price(Win::kTriggerField).IsShown());
  EXPECT_TRUE(win->Price(Win::kOrderField).IsShown());
  EXPECT_FALSE(Ui().panels[3]->IsShow());
  EXPECT_FALSE(Ui().time->IsShow());
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  EXPECT_EQ(w, 482u);
  EXPECT_EQ(h, 367u);
  Shot(win, "shown");
}

TEST_F(AutoOrderConditionWindow, ChoicesAreRememberedAndADisabledOpenCloseListWritesMinusOne) {
  Make();
  Select(Ui().kind, 2);
  Select(Ui().priceMode, 3);
  Ui().ticks->SetText(L"-5");
  win->ClickDirection(false);
  Tick(Ui().timeBox, true);
  Release(true);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "trigtype", 9), 2);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "pricetype", 9), 3);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "pricedot", 9), -5);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "directtype", 9), 0);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "conditiontype", 9), 1);
  Make();
  EXPECT_EQ(Ui().kind->GetCurSel(), 2);
  EXPECT_FALSE(win->Buy());
  EXPECT_TRUE(Ui().timeBox->GetChecked());
  EXPECT_TRUE(Ui().ticks->IsShow());  // 'L' shows the ticks, not the price
  EXPECT_FALSE(win->Price(Win::kOrderField).IsShown());
  Release(true);
  // A commodity without open/close disables the list, which shows text 86.
  Make(kZb);
  EXPECT_EQ(Ui().offset->GetEnabled(), 0);
  EXPECT_EQ(Ui().offset->GetCurSel(), -1);
  EXPECT_EQ(Ui().hedge->GetCurSel(), -1);
  Release(true);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "condition", "offsettype", 9), -1);
  Make();
  EXPECT_EQ(Ui().offset->GetCurSel(), 0);
  EXPECT_EQ(Ui().offset->GetEnabled(), 1);
}

TEST_F(AutoOrderConditionWindow, ACloseChoiceTakesTheStopAway) {
  Make();
  win->ToggleMore();
  Tick(Ui().stopBox, true);
  EXPECT_TRUE(win->Price(Win::kStopField).IsShown());
  EXPECT_TRUE(Ui().stopKind->IsShow());
  Select(Ui().offset, 1);
  EXPECT_FALSE(Ui().stopBox->GetChecked());
  EXPECT_EQ(Ui().stopBox->GetEnabled(), 0);
  EXPECT_FALSE(win->Price(Win::kStopField).IsShown());
  EXPECT_FALSE(Ui().stopKind->IsShow());
  Select(Ui().offset, 0);
  EXPECT_EQ(Ui().stopBox->GetEnabled(), 1);
}

TEST_F(AutoOrderConditionWindow, PriceModesAndStopKindsSwitchTheirFields) {
  Make(kIf);
  Select(Ui().priceMode, 4);  // 'm': the price disabled and empty
  EXPECT_TRUE(win->Price(Win::kOrderField).IsShown());
  EXPECT_EQ(win->Price(Win::kOrderField).Decimal()->GetEnabled(), 0);
  EXPECT_FALSE(Ui().ticks->IsShow());
  Select(Ui().priceMode, 2);  // 'M': plus sign and ticks
  EXPECT_TRUE(Ui().plus->IsShow());
  EXPECT_TRUE(Ui().ticks->IsShow());
  EXPECT_FALSE(win->Price(Win::kOrderField).IsShown());
  Select(Ui().priceMode, 0);
  EXPECT_EQ(win->Price(Win::kOrderField).Decimal()->GetEnabled(), 1);
  const unsigned labels[4] = {1903, 1865, 1912, 1941};
  for (int k = 0; k < 4; ++k) {
    Select(Ui().stopKind, k);
    EXPECT_EQ(std::wstring(Ui().stopLabel->GetText()), Text(labels[k])) << k;
  }
}

TEST_F(AutoOrderConditionWindow, FractionPricesShowFractionEditsInEveryField) {
  Make(kZb);
  win->ToggleMore();
  Tick(Ui().secondBox, true);
  Tick(Ui().stopBox, true);
  for (int f = 0; f < Win::kFieldCount; ++f) {
    autoorder::PricePair& p = win->Price(Win::Field(f));
    EXPECT_TRUE(p.FractionShown()) << f;
    EXPECT_FALSE(p.Decimal()->IsShow()) << f;
    EXPECT_EQ(p.Fraction()->GetDenominator(), 8) << f;
    EXPECT_EQ(p.Fraction()->GetValue(), 0.0) << f;
  }
  // Back on a decimal contract every field is a decimal edit stepped by the tick.
  win->UpdateContract(kIf);
  vorntest::RunUntilIdle();
  for (int f = 0; f < Win::kFieldCount; ++f) {
    autoorder::PricePair& p = win->Price(Win::Field(f));
    EXPECT_TRUE(p.Decimal()->IsShow()) << f;
    EXPECT_DOUBLE_EQ(p.Decimal()->GetStep(), 0.2) << f;
  }
}

TEST_F(AutoOrderConditionWindow, MoreGrowsTheWindowAndBack) {
  Make();
  win->ToggleMore();
  vorntest::RunUntilIdle();
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  EXPECT_EQ(w, 482u);
  EXPECT_EQ(h, 437u);
  EXPECT_TRUE(Ui().panels[3]->IsShow());
  float x = 0, y = 0;
  Ui().panels[4]->GetPos(x, y);
  EXPECT_EQ(y, 337);
  EXPECT_EQ(ButtonText(Ui().more), Text(1864));
  Tick(Ui().secondBox, true);
  Tick(Ui().stopBox, true);
  Shot(win, "more");
  win->ToggleMore();
  win->GetSize(w, h);
  EXPECT_EQ(h, 367u);
  Ui().panels[4]->GetPos(x, y);
  EXPECT_EQ(y, 267);
  EXPECT_EQ(ButtonText(Ui().more), Text(1863));
}

TEST_F(AutoOrderConditionWindow, TheTitleNamesTheAccountAndItsCloudState) {
  Make();
  wchar_t caption[256] = {};
  win->GetCaption(caption, 256);
  EXPECT_EQ(std::wstring(caption), Text(44) + L"   10001" + Text(1920));
  link.SetUserLogin("10001", "S1", korvane::TLoginInfo{});  // logged out
  win->Post(1027);
  vorntest::RunUntilIdle();
  win->GetCaption(caption, 256);
  EXPECT_EQ(std::wstring(caption), Text(44) + L"   10001" + Text(1921));
  std::strcpy(user.UserNo, "99999");
  win->SetAccount(user);
  win->GetCaption(caption, 256);
  EXPECT_EQ(std::wstring(caption), Text(44) + Text(1921));
}

TEST_F(AutoOrderConditionWindow, TheContractLabelAndTheMainMarker) {
  link.SetMainContract("SHFE|F|CU", kCu);
  Make();
  EXPECT_EQ(std::wstring(Ui().contractLabel->GetText()), L"\u94dc 2309  cu2309");
  EXPECT_EQ(std::wstring(Ui().mainMarker->GetText()), L"M");
  float x = 0, y = 0, w = 0, h = 0;
  Ui().mainMarker->GetPos(x, y);
  Ui().contractLabel->GetSize(w, h);
  EXPECT_EQ(x, w);
  EXPECT_GT(w, 60);
  // An unknown contract clears the number and keeps the labels.
  win->UpdateContract("DCE|F|XX|2309");
  EXPECT_EQ(win->ContractNo(), "");
  EXPECT_EQ(std::wstring(Ui().contractLabel->GetText()), L"\u94dc 2309  cu2309");
}

// ---- Prices ----

TEST_F(AutoOrderConditionPrices, PushesOfTheContractShowAndOthersAreDropped) {
  Make();
  EXPECT_EQ(Pushes(), (std::vector<std::string>{std::string("Req6510 ") + kCu}));
  Prices(kIf, 3300, 3299, 3301);
  EXPECT_STREQ(Ui().lastValue->GetText(), L"");
  EXPECT_EQ(win->DisplayPrices().last, 0.0);
  Prices(kCu, 67890, 67880, 0);  // the ask slot unset
  EXPECT_STREQ(Ui().lastValue->GetText(), L"67890");
  EXPECT_STREQ(Ui().bidValue->GetText(), L"67880");
  EXPECT_STREQ(Ui().askValue->GetText(), L"");
  // The focus fills an empty price with the last price.
  win->Price(Win::kTriggerField).OnDecimalFocus(nullptr);
  EXPECT_EQ(win->Price(Win::kTriggerField).Value(), 67890);
  // A trailing stop's distance is never filled.
  win->ToggleMore();
  Tick(Ui().stopBox, true);
  Select(Ui().stopKind, 1);
  win->Price(Win::kStopField).OnDecimalFocus(nullptr);
  EXPECT_EQ(win->Price(Win::kStopField).Value(), 0.0);
}

TEST_F(AutoOrderConditionPrices, CloseEndsThePushesAndShowingAgainSubscribesAgain) {
  Make();
  win->ToggleShow();  // hidden: the pushes go on
  EXPECT_FALSE(win->IsShown());
  EXPECT_EQ(Pushes().size(), 1u);
  win->ToggleShow();  // shown where it was, the contract loaded again
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(Pushes().size(), 2u);
  win->HideDlg();  // the close
  EXPECT_EQ(Pushes().back(), "Req6513");
  Prices(kCu, 1, 1, 1);
  EXPECT_STREQ(Ui().lastValue->GetText(), L"");  // ended: nothing taken
  win->ToggleShow();
  EXPECT_EQ(Pushes().back(), std::string("Req6510 ") + kCu);
  Prices(kCu, 68000, 0, 0);
  EXPECT_STREQ(Ui().lastValue->GetText(), L"68000");
  const std::size_t before = Pushes().size();
  Release();
  EXPECT_EQ(Pushes().size(), before + 1);
  EXPECT_EQ(Pushes().back(), "Req6513");  // the destructor ends a running subscription
}

TEST_F(AutoOrderConditionPrices, ADestroyedWindowAfterCloseSendsNoSecondEnd) {
  Make();
  win->HideDlg();
  const std::size_t before = Pushes().size();
  Release();
  EXPECT_EQ(Pushes().size(), before);
}

// Pushes from the reader thread while the UI thread switches contracts and
// shows the prices: only the subscribed contract's prices are ever shown.
TEST_F(AutoOrderConditionPrices, PushesFromTheReaderThreadWhileContractsLoad) {
  Make();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    korvane::TContractPrices cu{}, other{};
    std::strcpy(cu.ContractNo, kCu);
    std::strcpy(other.ContractNo, kIf);
    cu.Slots[0] = {1, 67000};
    other.Slots[0] = {1, 3300};
    while (!stop.load()) {
      win->OnCommonNtf6512(&cu);
      win->OnCommonNtf6512(&other);
    }
  });
  for (int i = 0; i < 50; ++i) {
    win->UpdateContract(i % 2 == 0 ? kIf : kCu);
    vorntest::RunUntilIdle();
  }
  win->UpdateContract(kCu);
  stop = true;
  reader.join();
  vorntest::RunUntilIdle();
  korvane::TContractPrices cu{};
  std::strcpy(cu.ContractNo, kCu);
  cu.Slots[0] = {1, 67010};
  win->OnCommonNtf6512(&cu);
  vorntest::RunUntilIdle();
  EXPECT_STREQ(Ui().lastValue->GetText(), L"67010");
}

}  // namespace
}  // namespace autoorder_condition_test

namespace autoorder_condition_test {
namespace {

using AutoOrderConditionSlot = ConditionWindowFixture;

// The window as the plug-in's factory makes it, reached through operation 7.
TEST_F(AutoOrderConditionSlot, OperationSevenShowsItAndAfterACloseSubscribesAgain) {
  ConditionShell shell;
  StagePluginObject(shell);
  autoorder::AutoOrder& ao = autoorder::TheAutoOrder();
  autoorder::RegisterConditionOrderWindow();
  auto* made = MadeInSlot<autoorder::ConditionRole>(autoorder::Window::kCondition, 482, 367, 44);
  ASSERT_NE(made, nullptr);
  win = dynamic_cast<autoorder::ConditionOrderWin*>(made);
  ASSERT_NE(win, nullptr);
  EXPECT_FALSE(win->IsShown());  // made hidden
  EXPECT_EQ(win->GetTitleCtrl()->GetIconGlyph(), wchar_t(0xE604));
  EXPECT_EQ(win->GetTitleCtrl()->GetIconState(), 0);
  EXPECT_EQ(win->GetTitleCtrl()->GetTitle(), Text(44));
  win->SetAccount(user);
  ao.SetCurrentContract(kCu);
  EXPECT_TRUE(Pushes().empty());  // a hidden window loads nothing
  ao.ShowConditionOrderWin();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(Pushes(), (std::vector<std::string>{std::string("Req6510 ") + kCu}));
  ao.ShowConditionOrderWin();  // shown: it stays
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(Pushes().size(), 1u);
  win->HideDlg();
  ao.ShowConditionOrderWin();
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(Pushes(), (std::vector<std::string>{std::string("Req6510 ") + kCu, "Req6513",
                                                std::string("Req6510 ") + kCu}));
  win->ClickLink();
  EXPECT_EQ(shell.helps, 1);
  EndSlotCase(autoorder::Window::kCondition, win);
}

}  // namespace
}  // namespace autoorder_condition_test

namespace autoorder_condition_test {
namespace {

using AutoOrderStopFakes = ConditionWindowFixture;

// What the stop and spread windows' cases script: configuration values
// found by key, commodity form or "Default", the local spread list, spread
// definitions of two to four legs, and failed writes of each request kind.
TEST_F(AutoOrderStopFakes, TheClientLinkFakeAnswersWhatTheStopWindowsAsk) {
  korvane::IClientLink* api = link.Api();
  link.SetConfigValue(4, "Default", std::string(8, 'd'));
  link.SetConfigValue(4, "SHFE|F|CU", std::string(8, 'c'));
  link.SetConfigValue(4, kIf, std::string(8, 'k'));
  char out[16] = {};
  EXPECT_EQ(api->GetConfigValue(4, kCu, out), 1);
  EXPECT_EQ(std::string(out, 8), std::string(8, 'c'));  // the commodity form
  EXPECT_EQ(api->GetConfigValue(4, kIf, out), 1);
  EXPECT_EQ(std::string(out, 8), std::string(8, 'k'));
  EXPECT_EQ(api->GetConfigValue(4, kZb, out), 1);
  EXPECT_EQ(std::string(out, 8), std::string(8, 'd'));
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(api->GetConfigValue(1, kCu, out), 0);
  EXPECT_EQ(out[0], 'x');  // untouched
  EXPECT_FALSE(link.AddSpreadDef("SPD|x", {{kCu, 'B', 1}}, 'C', 1, 1));
  EXPECT_FALSE(link.AddSpreadDef("SPD|x", {{kCu, 'B', 1}, {"NO|F|X|1", 'S', 1}}, 'C', 1, 1));
  ASSERT_TRUE(link.AddSpreadDef("SPD|y", {{kCu, 'B', 2}, {kIf, 'S', 3}, {kZb, 'B', 1}}, 'T', 0.5, 4, "A-B+C"));
  korvane::TSpreadDefEntry def{};
  ASSERT_EQ(api->GetSpreadDefs("SPD|y", &def, 1, false, 'S'), 1);
  EXPECT_EQ(def.LegCount, 3u);
  EXPECT_EQ(std::string(def.LegDirect, 3), "BSB");
  EXPECT_EQ(def.LegQty[1], 3u);
  EXPECT_EQ(def.TradeMode, 'T');
  EXPECT_EQ(def.PriceDenominator, 4);
  EXPECT_STREQ(def.Legs[2]->ContractNo, kZb);
  korvane::TSpreadConfig configs[2] = {};
  std::strcpy(configs[0].SpreadKey, "SPD|a");
  std::strcpy(configs[1].SpreadKey, "SPD|b");
  link.AddLocalSpreadConfig(configs[0]);
  link.AddLocalSpreadConfig(configs[1]);
  korvane::TSpreadConfig got[2] = {};
  EXPECT_EQ(api->GetLocalSpreadConfigCount(), 2);
  EXPECT_EQ(api->GetLocalSpreadConfigs("", got, 2, true), 2);
  EXPECT_EQ(api->GetLocalSpreadConfigs("SPD|a", got, 2, true), 1);
  EXPECT_STREQ(got[0].SpreadKey, "SPD|b");
  link.FailOrderActions("InsertSpreadOrder", 1);
  char spread[887] = {};
  EXPECT_EQ(api->InsertSpreadOrder(spread), -1);
  EXPECT_EQ(api->InsertSpreadOrder(spread), 0);
  EXPECT_EQ(link.OrderRequests("InsertSpreadOrder").size(), 1u);
  std::uint32_t id1 = 0, id2 = 0;
  korvane::TOrderInsertReq order{};
  ASSERT_EQ(api->InsertOrder(&order, &id1), 0);
  ASSERT_EQ(api->InsertOrder(&order, &id2), 0);
  EXPECT_EQ(id2, id1 + 1);
  EXPECT_EQ(api->InsertOrder(nullptr, &id1), 0);  // a null record sends nothing
  EXPECT_EQ(link.OrderRequests("InsertOrder").size(), 2u);
  api->Req6500("10001", "S1", kCu, 'T');
  api->Req6520("10001", "S1", kCu, 'B', 'T');
  api->Req6503();
  api->Req6523();
  EXPECT_EQ(Pushes(), (std::vector<std::string>{std::string("Req6500 10001|S1|") + kCu + "|T",
                                                std::string("Req6520 10001|S1|") + kCu + "|B|T", "Req6503",
                                                "Req6523"}));
}

}  // namespace
}  // namespace autoorder_condition_test
