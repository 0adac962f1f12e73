// The local arbitrage tab on a shown form, over ClientLink's shared fake, a
// shell double keeping the command-bus messages and the installation's
// texts: the account lists, the leg rows' reactions, the price format,
// the swap button, the spreads handed over and the send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CodeEditFixture.h"
#include "LocalArbitrageCtrl.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "ShellDoubles.h"
#include "ThemeColors.h"
#include "WindowSlots.h"
#include "korvane/PipeRecords.h"

namespace autoorder_arbitrage_tab_test {
namespace {

constexpr char kTabLegA[] = "DCE|F|A|2305";
constexpr char kTabLegB[] = "DCE|F|A|2309";
constexpr char kTabLegC[] = "DCE|F|A|2401";
constexpr char kTabSpread[] = "SP a2305&a2309";
constexpr char kTabThree[] = "SP a2305&a2309&a2401";
constexpr char kTabQuarters[] = "SP quarters";

using TabBusShell = autoorder_test::RecordingShell;

// The list's entries, through the protected members a derived class names.
struct TabListPeek : autoorder::CFComboBoxCtrl {
  static std::vector<std::wstring> Items(const autoorder::CFComboBoxCtrl* list) {
    const auto count = &TabListPeek::ItemCount;
    const auto text = &TabListPeek::ItemText;
    std::vector<std::wstring> out;
    for (int i = 0; i < (list->*count)(); ++i) out.push_back((list->*text)(i));
    return out;
  }
};

class ArbitrageTabFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(700, 520);
    bus.mainForm = form;
    autoorder::GetServices().mainShell = &bus;
    autoorder::BuildPalette();
    link.AddCommodity("DCE|F|A", "A", 0);
    link.SetCoverMode("DCE|F|A", 'C');
    for (const char* c : {kTabLegA, kTabLegB, kTabLegC}) link.AddContract(c);
    using Leg = fakes::FakeClientLink::SpreadLeg;
    ASSERT_TRUE(link.AddSpreadDef(kTabSpread, {Leg{kTabLegA, 'B', 1}, Leg{kTabLegB, 'S', 1}}, 'C', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kTabThree, {Leg{kTabLegA, 'B', 1}, Leg{kTabLegB, 'S', 1}, Leg{kTabLegC, 'B', 2}},
                                  'C', 1, 1, "A-B+C"));
    ASSERT_TRUE(link.AddSpreadDef(kTabQuarters, {Leg{kTabLegA, 'B', 1}, Leg{kTabLegB, 'S', 1}}, 'C', 0.25, 4, "A-B"));
    link.SetFunctionRights(0xFF);
  }
  void TearDown() override {
    if (tab != nullptr) {
      if (HasFailure()) Shot(form, "arbitrage-tab");
      form->DelInline(tab);
      delete tab;
      tab = nullptr;
    }
    vorntest::RunUntilIdle();
    CodeEditForm::TearDown();
  }
  void User(const std::string& user, const std::string& sign, char type = 'n') {
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    login.UserType = type;
    link.SetUserLogin(user, sign, login);
  }
  autoorder::LocalArbitrageCtrl* Make() {
    tab = new autoorder::LocalArbitrageCtrl();
    tab->SetPos(0, 0);
    tab->SetSize(680, 500);
    form->AddInline(tab);
    tab->SetAsk([this](const std::wstring& text, unsigned, int) {
      asked.push_back(text);
      return 0;
    });
    tab->FillUserList();
    vorntest::RunUntilIdle();
    return tab;
  }
  korvane::TSpreadDefEntry Def(const char* code) {
    korvane::TSpreadDefEntry def{};
    link.Api()->GetSpreadDefs(code, &def, 1, false, 'N');
    return def;
  }
  void Contract(const char* code, const korvane::TSpreadConfig* config = nullptr) {
    tab->SetSpreadContract(Def(code), config);
    vorntest::RunUntilIdle();
  }
  void Quote(const char* code, char direct, double price) {
    tab->SetSpreadQuote(Def(code), nullptr, direct, price);
    vorntest::RunUntilIdle();
  }
  const autoorder::SpreadLegRow& Leg(int i) const { return tab->Ui().Legs[i]; }
  static std::vector<std::wstring> Items(const autoorder::CFComboBoxCtrl* list) { return TabListPeek::Items(list); }
  static std::wstring T(unsigned n) { return autoorder::GetLangText(n); }
  std::wstring Condition() const { return tab->Ui().First.Condition->GetCurText(); }

  TabBusShell bus;
  autoorder::LocalArbitrageCtrl* tab = nullptr;
  std::vector<std::wstring> asked;
};

using ArbitrageTab = ArbitrageTabFixture;

TEST_F(ArbitrageTab, OneAccountFillsEveryLegAndSeveralOpenWithAnEmptyEntry) {
  User("10001", "S1");
  Make();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Items(Leg(i).Account), (std::vector<std::wstring>{L"10001"})) << i;
    EXPECT_EQ(Leg(i).Account->GetCurText(), L"10001") << i;
    EXPECT_EQ(tab->LegAccounts().UserNo[i], "10001") << i;
  }
  ASSERT_EQ(bus.sent.size(), 1u);
  EXPECT_EQ(bus.sent[0], "LocalArbitrage|UserNoChange|user=10001");

  User("10002", "S2");
  User("10003", "S3", 't');  // ends the walk
  User("10004", "S4");
  EXPECT_TRUE(tab->FillUserList());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Items(Leg(i).Account), (std::vector<std::wstring>{L"", L"10001", L"10002"})) << i;
    EXPECT_EQ(Leg(i).Account->GetCurSel(), 0) << i;
    EXPECT_EQ(tab->LegAccounts().UserNo[i], "") << i;
  }
  ASSERT_EQ(bus.sent.size(), 2u);
  EXPECT_EQ(bus.sent[1], "LocalArbitrage|UserNoChange|user=");
}

TEST_F(ArbitrageTab, LegAChoosesForEveryShownLegAndLegBForItselfOnly) {
  User("10001", "S1");
  User("10002", "S2");
  Make();
  Contract(kTabThree);
  const_cast<autoorder::CFComboBoxCtrl*>(Leg(0).Account)->SelectByText(L"10002", true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Leg(i).Account->GetCurText(), L"10002") << i;
    EXPECT_EQ(tab->LegAccounts().UserNo[i], "10002") << i;
  }
  EXPECT_EQ(tab->LegAccounts().Sign[2], "S2");
  EXPECT_EQ(tab->LegAccounts().UserNo[3], "") << "leg D is not in use";
  const_cast<autoorder::CFComboBoxCtrl*>(Leg(1).Account)->SelectByText(L"10001", true);
  EXPECT_EQ(tab->LegAccounts().UserNo[0], "10002");
  EXPECT_EQ(tab->LegAccounts().UserNo[1], "10001");
  EXPECT_EQ(tab->LegAccounts().UserNo[2], "10002");
  EXPECT_EQ(Leg(2).Account->GetCurText(), L"10002");
}

TEST_F(ArbitrageTab, ModeNamingALegDisablesItsOptionAndTheFourthBasisItsOffset) {
  Make();
  Contract(kTabSpread);
  auto& b = const_cast<autoorder::SpreadLegRow&>(Leg(1));
  b.Option->SetChecked(true);
  auto* mode = const_cast<autoorder::CFComboBoxCtrl*>(tab->Ui().ModeList);
  ASSERT_GE(mode->SelectByText(T(28).c_str(), true), 0);
  EXPECT_FALSE(b.Option->GetChecked());
  EXPECT_FALSE(b.Option->GetEnabled());
  EXPECT_TRUE(Leg(0).Option->GetEnabled());
  mode->SelectByText(T(22).c_str(), true);
  EXPECT_TRUE(b.Option->GetEnabled()) << "a mode naming no leg enables every box";

  const_cast<autoorder::CFComboBoxCtrl*>(Leg(0).Basis)->SelectByText(T(8).c_str(), true);
  EXPECT_FALSE(Leg(0).Offset->GetEnabled());
  EXPECT_TRUE(Leg(1).Offset->GetEnabled());
  const_cast<autoorder::CFComboBoxCtrl*>(Leg(0).Basis)->SelectByText(T(5).c_str(), true);
  EXPECT_TRUE(Leg(0).Offset->GetEnabled());
}

TEST_F(ArbitrageTab, WheelStepsStopAtTheCountLimitsAndMovePricesByATick) {
  Make();
  Contract(kTabSpread);
  auto* qty = const_cast<autoorder::CFEditCtrl*>(tab->Ui().Qty);
  struct Case {
    const wchar_t* text;
    short delta;
    const wchar_t* after;
  } cases[] = {{L"99999", 120, L"99999"}, {L"0", -120, L"0"}, {L"7", 120, L"8"}, {L"7", -120, L"6"}, {L"7", 0, L"7"}};
  for (const Case& c : cases) {
    qty->SetText(c.text);
    tab->OnWheel(qty, 0, c.delta);
    EXPECT_EQ(autoorder::LegEditText(qty), c.after) << c.text << " " << c.delta;
  }
  auto* price = const_cast<autoorder::CFEditCtrl*>(tab->Ui().First.Price);
  price->SetText(L"12");
  tab->OnWheel(price, 0, -120);
  EXPECT_EQ(autoorder::LegEditText(price), L"11") << "tick 1, no decimals";
}

TEST_F(ArbitrageTab, TheDenominatorChoosesFractionEditsInBothTriggerRows) {
  Make();
  Contract(kTabQuarters);
  EXPECT_EQ(tab->Denominator(), 4);
  const auto& ui = tab->Ui();
  const_cast<autoorder::CFCheckBoxCtrl*>(ui.SecondBox)->SetChecked(true);
  tab->OnBoxClick(ui.SecondBox, 0, 0, 0);
  for (const auto* row : {&ui.First, &ui.Second}) {
    EXPECT_TRUE(row->Fraction->IsShow());
    EXPECT_FALSE(row->Price->IsShow());
  }
  EXPECT_EQ(Items(ui.OffsetList), (std::vector<std::wstring>{T(271), T(272), T(273), T(274)}));
  Contract(kTabSpread);
  EXPECT_EQ(tab->Denominator(), 1);
  for (const auto* row : {&ui.First, &ui.Second}) {
    EXPECT_FALSE(row->Fraction->IsShow());
    EXPECT_TRUE(row->Price->IsShow());
  }
  // A spread ClientLink does not know: the default format.
  korvane::TSpreadDefEntry unknown = Def(kTabSpread);
  std::strcpy(unknown.Code, "SP unknown");
  tab->SetSpreadContract(unknown, nullptr);
  EXPECT_EQ(tab->Precision(), 4);
  EXPECT_DOUBLE_EQ(tab->TickSize(), 0.0001);
  EXPECT_EQ(tab->Denominator(), 1);
}

TEST_F(ArbitrageTab, SwappingWithASavedLegADirectionEqualToTheNewOneShowsSideS) {
  Make();
  EXPECT_FALSE(tab->Ui().Swap->IsShow()) << "hidden until a spread is shown";
  Contract(kTabSpread);
  ASSERT_TRUE(tab->Ui().Swap->IsShow());
  EXPECT_EQ(Condition(), L"<=");
  korvane::TSpreadConfig config{};
  std::strcpy(config.SpreadKey, kTabSpread);
  config.LegDirection[0] = 'S';
  config.LegDirection[1] = 'B';
  link.AddSpreadConfig(config);
  tab->OnButtonClick(tab->Ui().Swap, 0, 0, 0);
  EXPECT_EQ(tab->Spread().LegDirect[0], 'S');
  EXPECT_EQ(tab->Spread().LegDirect[1], 'B');
  EXPECT_EQ(Condition(), L"<=") << "leg A now sells as saved: side 'S'";
  EXPECT_EQ(tab->Ui().Second.Condition->GetCurText(), L">=");
  EXPECT_NE(std::wstring(Leg(0).Title->GetText()).find(T(37)), std::wstring::npos);
  tab->OnButtonClick(tab->Ui().Swap, 0, 0, 0);
  EXPECT_EQ(Condition(), L">=") << "back to buying leg A, against the saved direction";
}

TEST_F(ArbitrageTab, TheOptionHintFollowsTheSettingsTypeWithItsCount) {
  Make();
  Contract(kTabSpread);
  auto& a = const_cast<autoorder::SpreadLegRow&>(Leg(0));
  a.OptionNumber->SetText(L"3");
  a.Option->SetChecked(true);
  tab->OnBoxClick(a.Option, 0, 0, 0);
  EXPECT_FALSE(a.Hint->IsShow()) << "no setting: no hint";
  for (std::int32_t type : {0, 1, 2}) {
    std::string record(1024, '\0');
    const std::int32_t count = 4;
    std::memcpy(record.data() + 101, &type, 4);
    std::memcpy(record.data() + 109, &count, 4);
    link.SetConfigValue(3, "DCE|F|A", record);
    tab->OnBoxClick(a.Option, 0, 0, 0);
    ASSERT_TRUE(a.Hint->IsShow()) << type;
    EXPECT_EQ(std::wstring(a.Hint->GetText()), autoorder::FormatChecked(T(178 + unsigned(type)).c_str(), {L"3", 4}));
  }
  a.Option->SetChecked(false);
  tab->OnBoxClick(a.Option, 0, 0, 0);
  EXPECT_FALSE(a.Hint->IsShow());
}

TEST_F(ArbitrageTab, QuoteClicksAndContractChangesAsTheHandOverSays) {
  Make();
  Quote(kTabSpread, 'B', 12);
  EXPECT_EQ(tab->Spread().LegDirect[0], 'S') << "'B' sells the spread: legs inverted";
  EXPECT_EQ(Condition(), L">=");
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().First.Price), L"12");
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Second.Price), L"12");
  // Inputs typed by the trader survive a contract change to the same spread.
  const_cast<autoorder::CFEditCtrl*>(tab->Ui().Qty)->SetText(L"5");
  Contract(kTabSpread);
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Qty), L"5");
  // 'N' on the spread shown changes nothing; on another shows it as defined.
  Quote(kTabSpread, 'N', 99);
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().First.Price), L"12");
  Quote(kTabThree, 'N', 0);
  EXPECT_STREQ(tab->Spread().Code, kTabThree);
  EXPECT_EQ(tab->Spread().LegDirect[0], 'B');
  EXPECT_EQ(Condition(), L"<=");
  EXPECT_TRUE(Leg(2).Row->IsShow());
  EXPECT_FALSE(Leg(3).Row->IsShow());
  EXPECT_EQ(Leg(2).Ratio->GetValue(), 2);
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Qty), L"1") << "another spread resets the quantity";
  EXPECT_EQ(Items(tab->Ui().OffsetList), (std::vector<std::wstring>{T(18), T(19), T(20)}));
  EXPECT_EQ(Items(tab->Ui().ModeList).size(), 8u);
  // A spread of fewer than two legs clears the leg inputs only.
  korvane::TSpreadDefEntry one = Def(kTabSpread);
  one.LegCount = 1;
  const_cast<VCSpinEdit*>(Leg(0).Offset)->SetValue(4);
  tab->SetSpreadContract(one, nullptr);
  EXPECT_EQ(Leg(0).Offset->GetValue(), 0);
  EXPECT_STREQ(tab->Spread().Code, kTabThree);
}

TEST_F(ArbitrageTab, AConfigurationFillsTheLegsAndItsHedgeSetsTheButton) {
  Make();
  korvane::TSpreadConfig config{};
  std::strcpy(config.SpreadKey, kTabSpread);
  config.LegCode[0] = 3;        // market: entry 3, offset disabled
  config.LegNumber[1] = 2;
  config.LegFlag[1] = 1;
  config.LegNumber2[1] = 6;
  config.LegValue[0] = 1;
  config.LegValue[1] = 3;
  config.Reserved632[1] = 'B';
  config.ShortValue = 1;        // text 23
  Contract(kTabSpread, &config);
  EXPECT_EQ(Leg(0).Basis->GetCurSel(), 3);
  EXPECT_FALSE(Leg(0).Offset->GetEnabled());
  EXPECT_EQ(Leg(1).Offset->GetValue(), 2);
  EXPECT_TRUE(Leg(1).Option->GetChecked());
  EXPECT_EQ(autoorder::LegEditText(Leg(1).OptionNumber), L"6");
  EXPECT_EQ(Leg(1).Ratio->GetValue(), 3);
  EXPECT_EQ(autoorder::HedgeOfButton(T(1714)), 'B');
  wchar_t hedge[32] = {};
  Leg(1).Hedge->GetText(hedge, 32);
  EXPECT_EQ(std::wstring(hedge), T(1714));
  Leg(0).Hedge->GetText(hedge, 32);
  EXPECT_EQ(std::wstring(hedge), T(1713));
  EXPECT_EQ(tab->Ui().ModeList->GetCurText(), T(23));
  EXPECT_FALSE(Leg(0).Option->GetEnabled()) << "text 23 names leg A";
  tab->OnButtonClick(Leg(0).Hedge, 0, 0, 0);
  Leg(0).Hedge->GetText(hedge, 32);
  EXPECT_EQ(std::wstring(hedge), T(1714));
}

TEST_F(ArbitrageTab, SynchronizedRowsAndLocalPositionsLoadTheirOrders) {
  User("10001", "S1");
  User("10002", "S2");
  Make();
  korvane::TSpreadRowData hold{};
  std::strcpy(hold.SpreadNo, kTabThree);
  hold.Direct = 'B';
  hold.LegDirect[0] = 'B';
  hold.LegDirect[1] = 'S';
  hold.LegDirect[2] = 'B';
  std::strcpy(hold.UserNo, "10001");
  hold.Qty = 4;
  hold.Price = 20;
  tab->LoadLocalHold(hold);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tab->Spread().LegDirect[0], 'S') << "the first leg bought: it sells to close";
  EXPECT_EQ(tab->Spread().LegDirect[2], 'S');
  EXPECT_FALSE(tab->Ui().SecondBox->GetChecked());
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Qty), L"4");
  EXPECT_EQ(tab->Ui().OffsetList->GetCurText(), T(19)) << "the cover mode takes open/close";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tab->LegAccounts().UserNo[i], "10001") << i;

  korvane::TSpreadOrderData row{};
  std::strcpy(row.Order.SpreadNo, kTabSpread);
  row.Order.LegDirect[0] = 'S';
  row.Order.LegDirect[1] = 'B';
  row.Order.LegOffset[0] = 'O';
  row.Order.LegOffset[1] = 'C';
  std::strcpy(row.Order.LegUserNo[0], "10002");
  std::strcpy(row.Order.LegUserNo[1], "10001");
  row.Order.OrderQty = 3;
  row.Order.TriggerPrice = 15;
  row.Order.SecondTrigger = 1;
  row.Order.SecondQty = 2;
  row.Order.SpreadMode = 9;
  row.Order.TriggerCondition = 'L';
  row.Order.SecondCondition = 'G';
  row.Order.SecondPrice = 9;
  tab->SynchronizeFromRow(row);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tab->Spread().LegDirect[0], 'S');
  // The side would show ">=" first; the row's own conditions and second
  // price stand.
  EXPECT_EQ(Condition(), L"<=");
  EXPECT_EQ(tab->Ui().Second.Condition->GetCurText(), L">=");
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Second.Price), L"9");
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().Qty), L"3");
  EXPECT_TRUE(tab->Ui().SecondBox->GetChecked());
  EXPECT_TRUE(tab->Ui().Second.Row->IsShow());
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().SecondQty), L"2");
  EXPECT_EQ(tab->Ui().OffsetList->GetCurText(), T(271));
  EXPECT_EQ(tab->LegAccounts().UserNo[0], "10002");
  EXPECT_EQ(tab->LegAccounts().UserNo[1], "10001");
  EXPECT_EQ(autoorder::LegEditText(tab->Ui().First.Price), L"15");
}

TEST_F(ArbitrageTab, TheSendButtonSendsTheShownSpreadForTheOnlyAccount) {
  User("10001", "S1");
  Make();
  Quote(kTabSpread, 'S', 12);
  float sx = 0, sy = 0;
  tab->Ui().SendButton->GetFormPos(sx, sy);
  vorntest::MouseDown(form, int(sx) + 40, int(sy) + 10);
  vorntest::MouseUp(form, int(sx) + 40, int(sy) + 10);
  vorntest::RunUntilIdle();
  const std::vector<std::string> sent = link.OrderRequests("InsertSpreadOrder");
  ASSERT_EQ(sent.size(), 1u) << (asked.empty() ? std::string() : autoorder::WStringToUtf8(asked[0]));
  korvane::TSpreadOrder order{};
  ASSERT_EQ(sent[0].size(), sizeof order);
  std::memcpy(&order, sent[0].data(), sizeof order);
  EXPECT_STREQ(order.SpreadNo, kTabSpread);
  EXPECT_STREQ(order.LegUserNo[0], "10001");
  EXPECT_STREQ(order.LegUserNo[1], "10001");
  EXPECT_EQ(order.LegDirect[0], 'B');
  EXPECT_EQ(order.LegDirect[1], 'S');
  const double price = order.TriggerPrice;
  EXPECT_DOUBLE_EQ(price, 12);
  EXPECT_EQ(order.OrderQty, 1u);
  EXPECT_EQ(order.TriggerCondition, 'L');

  // Without the spread-order right nothing is sent and text 98 is shown.
  static_cast<korvane::ICommonSpi&>(const_cast<autoorder::SpreadOrderSender&>(tab->Sender())).OnFunctionRights(0);
  asked.clear();
  EXPECT_FALSE(tab->Send());
  EXPECT_EQ(link.OrderRequests("InsertSpreadOrder").size(), 1u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], T(98));
}

TEST_F(ArbitrageTab, RowsTakeTheirLegColoursAndTheSwapGlyphIsDrawn) {
  Make();
  Contract(kTabThree);
  form->Redraw();
  vorntest::RunUntilIdle();
  Shot(form, "three-legs");
  const auto cut = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  const std::string overlaps = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(form));
  EXPECT_TRUE(overlaps.empty()) << overlaps;
  EXPECT_TRUE(Near(form, 5, 40, autoorder::ThemeColors::Color(52))) << "leg A buys";
  EXPECT_TRUE(Near(form, 5, 110, autoorder::ThemeColors::Color(53))) << "leg B sells";
  EXPECT_TRUE(Near(form, 5, 180, autoorder::ThemeColors::Color(52))) << "leg C buys";
  float x = 0, y = 0, w = 0, h = 0;
  tab->Ui().Swap->GetFormPos(x, y);
  tab->Ui().Swap->GetSize(w, h);
  EXPECT_GT(Count(form, int(x), int(y), int(x + w), int(y + h), autoorder::ThemeColors::Color(115), 60), 3)
      << "the swap glyph in leg A's buying colour";
  // The rows below the legs do not overlap them or each other.
  float my = 0, qy = 0, fy = 0, sy = 0;
  tab->Ui().ModeRow->GetPos(x, my);
  tab->Ui().QtyRow->GetPos(x, qy);
  tab->Ui().First.Row->GetPos(x, fy);
  tab->Ui().SendButton->GetPos(x, sy);
  EXPECT_EQ(my, 3 * 70 + 17);
  EXPECT_EQ(qy, my + 35);
  EXPECT_EQ(fy, qy + 35);
  EXPECT_EQ(sy, fy + 35) << "the second trigger row hidden: the send button at its place";

  // The second trigger row and a leg's option hint shown: nothing cut,
  // nothing over anything else, the send button below the new row.
  std::string record(1024, '\0');
  const std::int32_t type = 1, count = 12;
  std::memcpy(record.data() + 101, &type, 4);
  std::memcpy(record.data() + 109, &count, 4);
  link.SetConfigValue(3, "DCE|F|A", record);
  auto& b = const_cast<autoorder::SpreadLegRow&>(Leg(1));
  b.OptionNumber->SetText(L"5");
  b.Option->SetChecked(true);
  tab->OnBoxClick(b.Option, 0, 0, 0);
  const_cast<autoorder::CFCheckBoxCtrl*>(tab->Ui().SecondBox)->SetChecked(true);
  tab->OnBoxClick(tab->Ui().SecondBox, 0, 0, 0);
  vorntest::RunUntilIdle();
  Shot(form, "second-trigger");
  EXPECT_TRUE(b.Hint->IsShow());
  EXPECT_TRUE(tab->Ui().Second.Row->IsShow());
  tab->Ui().SendButton->GetPos(x, sy);
  EXPECT_EQ(sy, fy + 70);
  const auto cutAgain = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cutAgain.empty()) << vorntest::DescribeCutTexts(cutAgain);
  const std::string overlapsAgain = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(form));
  EXPECT_TRUE(overlapsAgain.empty()) << overlapsAgain;
}

TEST_F(ArbitrageTab, EveryTextShowsWholeWithoutOverlapsInEachLanguage) {
  User("10001", "S1");
  // Simplified Chinese first: the table cannot go back to it.
  for (int language : {2052, 1028, 1033}) {
    SCOPED_TRACE(language);
    table.SetLanguage(language);
    if (tab != nullptr) {
      form->DelInline(tab);
      delete tab;
      tab = nullptr;
    }
    Make();
    Contract(kTabThree);
    const_cast<autoorder::CFCheckBoxCtrl*>(tab->Ui().SecondBox)->SetChecked(true);
    tab->OnBoxClick(tab->Ui().SecondBox, 0, 0, 0);
    vorntest::RunUntilIdle();
    Shot(form, "language-" + std::to_string(language));
    const auto cut = vorntest::CutTextsOfFullDraw(form);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
    // The rows widen their inputs to their texts: the account lists still
    // end inside the tab.
    for (int leg = 0; leg < 3; ++leg) {
      float w = 0, h = 0;
      tab->Ui().Legs[leg].Account->GetSize(w, h);
      EXPECT_LE(tab->Ui().Legs[leg].AccountLeft + w, 680.f) << leg;
    }
    const std::string overlaps = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(form));
    EXPECT_TRUE(overlaps.empty()) << overlaps;
  }
}

// The spread options pop-up in its slot, with a settings folder of the
// case's own.
class ArbitrageTabOptionsFixture : public ArbitrageTabFixture {
 protected:
  void SetUp() override {
    ArbitrageTabFixture::SetUp();
    folder = std::filesystem::temp_directory_path() / ("ao-arbtab-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    popup = new autoorder::PriorityTypeCtrl(form, folder.string());
    popup->SetSize(autoorder::kSpreadOptionsWidth, autoorder::kSpreadOptionsHeight);
    autoorder::SetSlot(autoorder::Window::kPriorityType, popup);
  }
  void TearDown() override {
    ArbitrageTabFixture::TearDown();
    delete popup;
    popup = nullptr;
    vorntest::RunUntilIdle();
    autoorder::ClearSlots();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  float X(const VCBaseCtrl* c) const {
    float x = 0, y = 0;
    c->GetPos(x, y);
    return x;
  }

  std::filesystem::path folder;
  autoorder::PriorityTypeCtrl* popup = nullptr;
};

using ArbitrageTabOptions = ArbitrageTabOptionsFixture;

TEST_F(ArbitrageTabOptions, TheChipsFollowTheModeAndTheOptionsAndTheLinkStaysBesideThem) {
  Make();
  Contract(kTabSpread);
  const autoorder::CSpreadSetTip* tip = tab->Ui().Tip;
  float tipX = 0, tipY = 0;
  tab->Ui().Tip->GetPos(tipX, tipY);
  EXPECT_EQ(tip->Shown().size(), 4u) << "all legs together: four chips";
  EXPECT_EQ(X(tab->Ui().OptionsLink), tipX + float(tip->GetStripWidth()) + 10);
  const_cast<autoorder::CFComboBoxCtrl*>(tab->Ui().ModeList)->SelectByText(T(31).c_str(), true);
  ASSERT_EQ(tip->Shown().size(), 1u) << "legs in turn: the cover chip only";
  EXPECT_EQ(X(tab->Ui().OptionsLink), tipX + float(tip->GetStripWidth()) + 10);
  EXPECT_EQ(tip->Shown()[0]->on, 0);
  popup->Options().AutoCover = 1;
  tab->ReloadOptions();
  EXPECT_EQ(tip->Shown()[0]->on, 1) << "the options read anew";

  // Locked ratios: a spread shown next has its ratios disabled.
  EXPECT_TRUE(Leg(0).Ratio->GetEnabled());
  popup->Options().LockSpreadQty = 1;
  Contract(kTabThree);
  EXPECT_FALSE(Leg(0).Ratio->GetEnabled());
  EXPECT_FALSE(Leg(2).Ratio->GetEnabled());
}

TEST_F(ArbitrageTabOptions, SameDirectTurnsTheClickedSideAndTheLinkOpensAndClosesThePopup) {
  Make();
  popup->Options().SameDirect = 1;
  Quote(kTabSpread, 'S', 12);
  EXPECT_EQ(tab->Spread().LegDirect[0], 'S') << "'S' acts as 'B': the spread sold";
  EXPECT_EQ(Condition(), L">=");

  tab->OnOptionsLinkClick(tab->Ui().OptionsLink, 0, 0, 0);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(popup->IsShown());
  int fx = 0, fy = 0, px = 0, py = 0;
  form->GetPos(fx, fy);
  popup->GetPos(px, py);
  float lx = 0, ly = 0;
  tab->Ui().OptionsLink->GetFormPos(lx, ly);
  EXPECT_EQ(px, fx + int(lx) - 400);
  EXPECT_EQ(py, fy + int(ly) + 35);
  tab->OnOptionsLinkClick(tab->Ui().OptionsLink, 0, 0, 0);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(popup->IsShown());
  EXPECT_TRUE(std::filesystem::exists(folder / "config" / "SettingsStore.pri")) << "closed: its settings saved";
}

}  // namespace
}  // namespace autoorder_arbitrage_tab_test
