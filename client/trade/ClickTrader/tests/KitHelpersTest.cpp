// The kit helpers of the panels and pages: the price step, the panel
// title, the commodity picker and what the factories make.
#include <cstring>

#include "Bases.h"
#include "ClickTraderFixture.h"
#include "CommodityPicker.h"
#include "Factories.h"
#include "Globals.h"
#include "LangTable.h"
#include "OrderText.h"
#include "Theme.h"
#include "korvane/SharedServicesApi.h"

namespace clicktest {
namespace {

using namespace clicktrader;

// The buffer starts zeroed and takes up to 128 characters including the terminator, which is ample
// for the short texts compared here.
std::wstring TextOf(const VCEdit* e) {
  wchar_t buf[128] = {};
  e->GetText(buf, 128);
  return buf;
}

class KitHelpersTest : public ClickTraderTest {
 protected:
  // The captions are put into the fake language table before Start, so they are there from the
  // plug-in's first lookup on. The offsets 68, 69, 71 and 72 are the same caption numbers that the
  // language file is checked for below.
  void SetUp() override {
    ClickTraderTest::SetUp();
    lang_.texts[501 + 68] = L"Long";
    lang_.texts[501 + 69] = L"Short";
    lang_.texts[501 + 71] = L"Margin";
    lang_.texts[501 + 72] = L"Fee";
    lang_.texts[501 + 13] = L"Spread";
    lang_.texts[501 + 15] = L"Option";
    Start();
  }
};

// Every caption the order title may show (the position words, and with no
// position the two figures' and the tick value's) is in the shipped
// language file in all three languages, as LangPack reads it.
TEST(ClickTraderLanguageFile, HoldsEveryCaptionOfTheOrderTitle) {
  // This reads the shipped folder and not the fixture's fake texts, and it needs no started
  // plug-in.
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(TMouseLang::ModuleName());
  // A negative base means the module has no section in the file. The lookups below build on the
  // base, so the test stops here instead of going on.
  ASSERT_GE(base, 0);
  for (int n : {68, 69, 71, 72, 401}) {
    const int number = TMouseLang::TextNumber("SelfDefine", n);
    for (int type = 0; type < 3; ++type)
      EXPECT_STRNE(table.Text(base, number, type), L"") << "SelfDefine " << n << " (" << number << ") type " << type;
  }
}

// Stepping down from an empty box stops at 0.00 for an ordinary contract, while a paired one may
// go below zero, to -0.25. Direction 0 moves nothing and leaves 3.25 as it is.
TEST_F(KitHelpersTest, StepPriceFromAnEmptyBoxStaysAtZeroUnlessPaired) {
  auto* edit = new korvane::kit::TEdit();
  mainForm_->AddInline(edit);
  TPriceFormat format;
  format.tick = 0.25;
  format.denominator = 2;  // decimals of a decimal price
  struct Case {
    const wchar_t* before;
    bool paired;
    int direction;
    const wchar_t* after;
  } cases[] = {
      {L"", false, -1, L"0.00"}, {L"", true, -1, L"-0.25"}, {L"3.25", false, 1, L"3.50"}, {L"3.25", false, 0, L"3.25"},
  };
  for (const Case& c : cases) {
    edit->SetText(c.before);
    format.paired = c.paired;
    StepPrice(format, edit, c.direction, nullptr);
    EXPECT_EQ(TextOf(edit), c.after) << c.before << " " << c.direction;
  }
  // With market data an empty box starts from a price instead of zero. Last is not set, so the bid
  // serves: 10.5 + 0.25 = 10.75.
  korvane::TContractData data{};
  data.Bid = {1, 10.5};
  edit->SetText(L"");
  StepPrice(format, edit, 1, &data);
  EXPECT_EQ(TextOf(edit), L"10.75") << "without a last price the bid";
}

TEST_F(KitHelpersTest, OrderDescriptionPutsLongBeforeShortOrShowsFigures) {
  link_.AddContract("SHFE|F|CU|2501");
  link_.SetContractTexts("SHFE|F|CU|2501", "cu2501", "cu2501");
  link_.SetUser("10001", "S1", true);
  // The order keeps a pointer to this record, so it has to outlive the calls that format the
  // order.
  korvane::TUserRecord user{};
  std::strcpy(user.User, "10001");
  std::strcpy(user.Sign, "S1");
  TBaseOrder order;
  order.contract = "SHFE|F|CU|2501";
  order.user = &user;
  korvane::TContractData data{};
  // User, sign and contract repeat those of the order, so the position data belongs to the same
  // account and contract.
  std::strcpy(data.Key.UserNo, "10001");
  std::strcpy(data.Key.Sign, "S1");
  std::strcpy(data.Key.ContractNo, "SHFE|F|CU|2501");
  data.LongQty = 3, data.LongFigure = 70000;
  data.ShortQty = 1, data.ShortFigure = 71000;
  std::wstring text;
  FormatOrderDescription(order, data, text);
  const std::size_t longAt = text.find(L"Long3("), shortAt = text.find(L"Short1(");
  ASSERT_NE(longAt, std::wstring::npos) << std::string(text.begin(), text.end());
  ASSERT_NE(shortAt, std::wstring::npos);
  EXPECT_LT(longAt, shortAt);
  // rfind from position 0 can match only at the very start, so this checks that the text begins
  // with the contract's name.
  EXPECT_EQ(text.rfind(L"cu2501", 0), 0u);
  // Bit 0x1000 of contShowType tells which form was written: it is clear after the position text
  // and set after the figures below.
  EXPECT_EQ(GetMouseGlobals().contShowType & 0x1000, 0);

  // With both quantities at zero there is no position to show, and the text changes over to the
  // Margin and Fee figures.
  data.LongQty = data.ShortQty = 0;
  data.Figures[0] = 5, data.Figures[1] = 7, data.Figures[2] = 7;
  GetMouseGlobals().contShowType = 3;
  FormatOrderDescription(order, data, text);
  const std::size_t margin = text.find(L"Margin"), fee = text.find(L"Fee");
  ASSERT_NE(margin, std::wstring::npos);
  ASSERT_NE(fee, std::wstring::npos);
  EXPECT_LT(margin, fee);
  EXPECT_EQ(text.find(L"/"), std::wstring::npos) << "equal figures show once";
  EXPECT_NE(GetMouseGlobals().contShowType & 0x1000, 0);
  // Now 7 and 7.5 differ, so both are written with a slash between them; as 7 and 7 they were
  // shown once.
  data.Figures[2] = 7.5;
  FormatOrderDescription(order, data, text);
  EXPECT_NE(text.find(L"/"), std::wstring::npos);

  // The text still holds the last description, so an empty result means that it is cleared for a
  // contract that cannot be named.
  order.contract = "SHFE|F|CU|NONE";
  FormatOrderDescription(order, data, text);
  EXPECT_TRUE(text.empty()) << "a contract without a name";
}

TEST_F(KitHelpersTest, CommodityPickerListsGroupsCommoditiesAndHandsThePickBack) {
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddExchange("DCE", "Dalian");
  link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
  link_.AddCommodity("SHFE|S|CU", 'S', "Copper");
  link_.AddCommodity("SHFE|O|CU", 'O', "Copper");
  link_.AddCommodity("DCE|D|M", 'D', "Meal");
  for (const char* c : {"SHFE|F|CU", "SHFE|S|CU", "SHFE|O|CU"}) link_.AddGroupMember("S1", "SHFE", c);
  link_.AddGroupMember("S1", "DCE", "DCE|D|M");
  // The fake is offered first, so that the create call below hands it out and the test can look
  // into the selector the picker fills.
  fakes::FakeTradeSelContract* selector = panels_.OfferTradeSelContract();
  TPickerSink sink;
  sink.selector = GetMouseGlobals().funcPanels->CreateTradeSelContract(mainForm_, 1);
  struct Picked {
    std::string code;
    std::string name;
  } picked;
  sink.owner = &picked;
  // The lambda captures nothing; it reaches the test's record through the owner pointer set just
  // before.
  sink.onPicked = [](void* owner, TPickerSink*, const char* code, const char* name) {
    static_cast<Picked*>(owner)->code = code;
    static_cast<Picked*>(owner)->name = name;
  };
  FillCommodityPicker(sink, "S1", true);
  std::vector<std::wstring> texts;
  for (const auto& node : selector->tree) texts.push_back(node.text);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"SHFE[Shanghai]", L"CU[Copper]", L"CU[Copper Option]"}))
      << "no spreads without the flag; an exchange of combinations only does not appear";
  EXPECT_EQ(sink.built, 1);

  selector->SetCallback(&sink, &OnCommodityPicked);
  // Node 0 is the exchange, so node 1 is the copper future. Picking it passes on code and plain
  // name, without the brackets of the node text, and hides the selector once.
  selector->Press(1);
  EXPECT_EQ(picked.code, "SHFE|F|CU");
  EXPECT_EQ(picked.name, "Copper");
  EXPECT_EQ(selector->hidden, 1);
  selector->Tab(1);
  EXPECT_EQ(selector->hidden, 1) << "only event 0 picks";
}

// Each factory creates its control, sets its limits and adds it to the panel passed in, so the
// caller must not add it a second time.
TEST_F(KitHelpersTest, FactoriesStyleAndAddTheirControls) {
  auto* panel = new VCPanel();
  mainForm_->AddInline(panel);
  korvane::kit::TNumberEdit* edit = NewNumberEdit(panel);
  EXPECT_EQ(edit->GetParentCtrl(), panel);
  EXPECT_EQ(edit->GetMaxLength(), 14u);
  EXPECT_FALSE(edit->AllowMinus);
  EXPECT_FALSE(edit->AllowDecimal);
  EXPECT_EQ(edit->MaxValue, 9999);
  korvane::kit::TNumberEdit* setting = NewSettingNumberEdit(panel);
  EXPECT_EQ(TextOf(setting), L"1");
  EXPECT_EQ(setting->GetMaxLength(), 4u);
  korvane::kit::TComBox* box = NewComBox(panel);
  EXPECT_EQ(box->TextAlign, 0);
  EXPECT_EQ(box->ArrowInset, 5);
  korvane::kit::TCheck* check = NewCheck(panel, L"Confirm");
  EXPECT_EQ(check->BoxSize, 16);
  EXPECT_EQ(NewRadio(panel, L"One")->BoxSize, 13);
  VLCtrl* children[16] = {};
  // The five are the two number edits, the combo box, the check and the radio button; the spin
  // edit is added after this count.
  EXPECT_EQ(panel->GetChildCtrls(children, 16), 5);

  // Skin 2: page edits on near-black with light text.
  auto* spin = new korvane::kit::TSpinEdit(13);
  panel->AddChild(spin);
  shell_.skinId = 2;
  // The theme is reloaded before the colours are applied, because a changed skin number alone does
  // not recolour a control.
  ReloadTheme();
  ApplySpinColors(spin);
  D3DCOLORVALUE back{}, text{};
  spin->Edit->GetBackColor(back, VC_STATUS_NORMAL);
  spin->Edit->GetTextColor(text, VC_STATUS_NORMAL);
  // One step of an 8-bit colour is 1/255, about 0.0039, so a tolerance of 0.002 lets rounding pass
  // but not the neighbouring value.
  EXPECT_NEAR(back.r, 0x08 / 255.0, 0.002);
  EXPECT_NEAR(text.r, 0xC1 / 255.0, 0.002);
}

}  // namespace
}  // namespace clicktest
