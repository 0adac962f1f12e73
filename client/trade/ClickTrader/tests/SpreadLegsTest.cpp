// The cloud spread page's leg view and parameters: the legs' captions and
// colours by side, the controls the price kind and the trigger leg switch
// off, the spread and leg part of the InsertExt1 request, the switch tabs
// and the pop-up parameter page that commits only as it closes.
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ClickTraderFixture.h"
#include "DateTime.h"
#include "Edits.h"
#include "Globals.h"
#include "LangTable.h"
#include "Lists.h"
#include "MainShellStubs.h"
#include "MouseConfig.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "SpreadPanels.h"
#include "TestForms.h"
#include "Theme.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCButton.h"

namespace clicktest {
namespace {

using clicktrader::TCloudSpdParam;
using clicktrader::TSpdOrderView;
using clicktrader::TSpdParamConfig;
using clicktrader::TSpdParamTab;

// Checks a two-leg copper spread in the leg view and the parameter tabs with their pop-up page.
// The view tests load a TSpreadConfig with SetSpread, change rows as a user would, then read
// captions, pixels or the bytes FillRequest writes. The parameter tests share one TCloudSpdParam
// between the tabs, the page and an owner, which reads the page back and saves the record when the
// closed message comes. The fixture swaps its own shell into the process-wide globals, so SetUp
// and TearDown must stay paired.
constexpr const char* kSpreadLegA = "SHFE|F|CU|2309";
constexpr const char* kSpreadLegB = "SHFE|F|CU|2310";
constexpr int kLegsSelfDefine = 501;

template <class Ctrl>
std::wstring LegsTextOf(const Ctrl* ctrl) {
  // The zeroed buffer is one character longer than the size passed, so the text still ends in a
  // zero if GetText fills all 259.
  wchar_t buf[260] = {};
  ctrl->GetText(buf, 259);
  return buf;
}

template <class T>
T LegsAt(const korvane::TExt1InsertReq& r, std::size_t offset) {
  // Copies the bytes instead of casting the address: an offset such as 658 is not a multiple of
  // four, and a typed pointer there could be misaligned.
  T value{};
  std::memcpy(&value, reinterpret_cast<const char*>(&r) + offset, sizeof value);
  return value;
}

// The range is half open: 345 to 547 checks bytes 345 through 546, so the offset where the next
// field starts can be passed as the end.
bool LegsAllZero(const korvane::TExt1InsertReq& r, std::size_t from, std::size_t to) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// The rise/fall colour option and the skin, as the main window answers them.
class LegsOptionShell final : public korvane::stubs::IMainShellApiStub {
 public:
  int riseFall = 0;
  int skin = 0;
  VLForm* form = nullptr;
  // Key 3 answers with the colour option the test sets; every other key reads 0, so no further
  // option can influence the view.
  int GetOption(int key) override { return key == 3 ? riseFall : 0; }
  int GetSkinId() override { return skin; }
  VLForm* GetMainForm() override { return form; }
};

// Two legs of copper, bought A and sold B, with stored settings that differ
// per leg. The name fills its 51 bytes without an end.
korvane::TSpreadConfig LegsCopperSpread() {
  // Value initialisation zeroes the record, which leaves legs C and D empty; the request test
  // relies on that when it expects zeros in their places.
  korvane::TSpreadConfig c{};
  std::strcpy(c.SpreadKey, "SPD|S|CU|2309|2310");
  // With no terminating zero in the field, code that copied the name as a C string would run on
  // into the fields behind it. The request test looks for exactly 51 letters and zeros after them.
  std::memset(c.SpreadName, 'N', sizeof c.SpreadName);
  c.LegDirection[0] = 'B';
  c.LegDirection[1] = 'S';
  std::strcpy(c.LegContract[0], kSpreadLegA);
  std::strcpy(c.LegContract[1], kSpreadLegB);
  c.LegCode[0] = 1;  // M: box index 0
  c.LegCode[1] = 3;  // m: box index 3
  c.LegNumber[0] = 2;
  c.LegNumber[1] = -1;
  c.LegFlag[0] = 1;
  c.LegNumber2[0] = 3;
  c.LegValue[0] = 5;
  c.LegValue[1] = 7;
  c.LegCount = 2;
  std::strcpy(c.Formula, "A-B");
  c.ByteValue = 2;
  return c;
}

class SpreadLegsTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    // The number is 501 + 202 = 703. The %d takes the seconds, which gives the tip "Cancel after
    // 45 s" that the page test compares.
    lang_.texts[kLegsSelfDefine + 202] = L"Cancel after %d s";
    Start();
    for (const char* code : {kSpreadLegA, kSpreadLegB}) link_.AddContract(code, 'F');
    link_.SetContractTexts(kSpreadLegA, "cu2309", "cu2309");
    link_.SetContractTexts(kSpreadLegB, "cu2310", "cu2310");
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", "SHFE|F|CU", &commodity, 1, false);
    ASSERT_NE(commodity, nullptr);
    // The lookup hands out a const record, so the cast is needed to set the tick in the fake's
    // data. With a tick of 10 a stored offset of 2 becomes a price offset of 20.0.
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.TickSize = 10;
    option_.form = mainForm_;
    // The previous shell is kept so that TearDown can put it back. option_ is a member of the
    // fixture, and the global would dangle if it still pointed there after the test.
    savedShell_ = clicktrader::GetMouseGlobals().mainShell;
    clicktrader::GetMouseGlobals().mainShell = &option_;
  }
  void TearDown() override {
    // view_ stays null in tests that never call NewView. Otherwise the form must let go of the
    // view before it is deleted, and the shell is put back after that, so the view is destroyed
    // while the shell it was used with is still set.
    if (view_ != nullptr) mainForm_->DelInline(view_);
    delete view_;
    clicktrader::GetMouseGlobals().mainShell = savedShell_;
    ClickTraderTest::TearDown();
  }
  // The fixture keeps the only pointer it deletes, so a test may call this once; a second call
  // would overwrite view_ and lose the first view. The height of 92 gives two rows of 46, the row
  // step RowPixel counts with.
  TSpdOrderView* NewView() {
    view_ = new TSpdOrderView();
    mainForm_->AddInline(view_);
    view_->SetPos(10, 10);
    view_->SetSize(525, 92);
    return view_;
  }
  // Chooses a price kind as a click in the box's list does.
  static void ChooseKind(korvane::kit::TComBox* box, int index) {
    // Goes through the list's selection callback, so the box and whatever listens to it react as
    // they do to a user's pick. Writing CurSel alone would not exercise that path.
    box->List->OnSelect(box->List->SelectOwner, box->List, index);
  }
  // The view sits at 10, 10, so leg 0 is sampled at 520, 14 and leg 1 at 520, 60. The point is
  // near the right end and top of the row, away from the caption text at the left.
  std::uint32_t RowPixel(int leg) { return vorntest::Pixel(mainForm_, 10 + 510, 10 + 46 * leg + 4); }

  LegsOptionShell option_;
  korvane::IMainShellApi* savedShell_ = nullptr;
  TSpdOrderView* view_ = nullptr;
};

TEST_F(SpreadLegsTest, ALegShowsItsSideAfterTheSpreadsSideInThatSidesColour) {
  struct Case {
    char spreadSide;
    int riseFall;
    int textA, textB;  // SelfDefine 187 buy, 188 sell
    bool aInFirst;     // leg A in the first direction colour
  };
  // Two reversals combine here. A spread side of S turns each leg's own direction round, and the
  // option swaps the two tints. For S with option 1, leg A was bought, now sells, and would take
  // the second tint, but the swap brings it back to the first.
  const Case cases[] = {
      {'B', 0, 187, 188, true},
      {'S', 0, 188, 187, false},  // the bought leg of a sold spread sells
      {'S', 1, 188, 187, true},   // the option swaps the colours
      {'B', 1, 187, 188, false},
  };
  TSpdOrderView* view = NewView();
  mainForm_->Show();
  for (const Case& c : cases) {
    option_.riseFall = c.riseFall;
    view->SetSpread(LegsCopperSpread(), c.spreadSide);
    Pump();
    EXPECT_EQ(LegsTextOf(view->Row(0).caption), L"A:#" + std::to_wstring(kLegsSelfDefine + c.textA) + L" cu2309")
        << c.spreadSide << c.riseFall;
    EXPECT_EQ(LegsTextOf(view->Row(1).caption), L"B:#" + std::to_wstring(kLegsSelfDefine + c.textB) + L" cu2310");
    const D3DCOLORVALUE first = clicktrader::PageTheme(clicktrader::BuyTint);
    const D3DCOLORVALUE second = clicktrader::PageTheme(clicktrader::SellTint);
    EXPECT_TRUE(vorntest::ColorNear(RowPixel(0), c.aInFirst ? first : second))
        << c.spreadSide << c.riseFall << " " << vorntest::Describe(RowPixel(0));
    EXPECT_TRUE(vorntest::ColorNear(RowPixel(1), c.aInFirst ? second : first))
        << c.spreadSide << c.riseFall << " " << vorntest::Describe(RowPixel(1));
  }
  // A change of side alone (the panel's direction tabs) redraws the captions.
  option_.riseFall = 0;
  // The legs of the last SetSpread stay loaded and only the side goes from B to S. RefreshLegs has
  // to follow SetDirection before the captions are compared.
  view->SetDirection('S');
  view->RefreshLegs();
  Pump();
  EXPECT_EQ(LegsTextOf(view->Row(0).caption), L"A:#" + std::to_wstring(kLegsSelfDefine + 188) + L" cu2309");
  EXPECT_TRUE(vorntest::ColorNear(RowPixel(0), clicktrader::PageTheme(clicktrader::SellTint)));
}

TEST_F(SpreadLegsTest, AMarketPriceKindTakesNoTickOffset) {
  TSpdOrderView* view = NewView();
  view->SetSpread(LegsCopperSpread(), 'B');
  // Loaded: leg A's stored M keeps its offset, leg B's stored m has none.
  EXPECT_EQ(view->Row(0).priceType->CurSel, 0);
  EXPECT_EQ(view->Row(1).priceType->CurSel, 3);
  EXPECT_TRUE(view->Row(0).tick->GetEnabled());
  EXPECT_FALSE(view->Row(1).tick->GetEnabled());
  EXPECT_EQ(LegsTextOf(view->Row(0).tick), L"2");
  struct Step {
    int leg, index;
    bool tickEnabled;
  };
  // The steps switch both ways on both rows: index 3 disables the tick box and the other indexes
  // enable it again, so a control that was once switched off must also come back.
  const Step steps[] = {{0, 3, false}, {0, 1, true}, {1, 2, true}, {1, 3, false}, {0, 0, true}};
  for (const Step& s : steps) {
    ChooseKind(view->Row(s.leg).priceType, s.index);
    EXPECT_EQ(bool(view->Row(s.leg).tick->GetEnabled()), s.tickEnabled) << s.leg << " " << s.index;
  }
  // A stored kind outside 0-3 shows as L (index 2).
  korvane::TSpreadConfig odd = LegsCopperSpread();
  // 'T' is 84 as a number, far outside the range the box has entries for, so the load must fall
  // back instead of using it as an index.
  odd.LegCode[0] = 'T';
  view->SetSpread(odd, 'B');
  EXPECT_EQ(view->Row(0).priceType->CurSel, 2);
}

TEST_F(SpreadLegsTest, TheTriggerLegAloneHasNoChase) {
  TSpdOrderView* view = NewView();
  view->SetSpread(LegsCopperSpread(), 'B');
  // Types 5 to 8 name legs 0 to 3 by subtracting 5. Type 9 gives 4, which is no leg, so all four
  // rows keep their chase controls. The loop covers four rows although the spread fills two.
  for (int type = 5; type <= 9; ++type) {
    view->SetOrderType(type);
    for (int leg = 0; leg < 4; ++leg) {
      const bool named = type == leg + 5;
      EXPECT_EQ(bool(view->Row(leg).chase->GetEnabled()), !named) << type << " " << leg;
      EXPECT_EQ(bool(view->Row(leg).chaseTicks->GetEnabled()), !named) << type << " " << leg;
    }
  }
}

TEST_F(SpreadLegsTest, TheRequestCarriesTheSpreadAndItsTwoLegsOnly) {
  TSpdOrderView* view = NewView();
  struct Case {
    char side;
    char priceSide;  // 846
  };
  for (const Case& c : {Case{'B', 'A'}, Case{'S', 'B'}}) {
    view->SetSpread(LegsCopperSpread(), c.side);
    // Type 9 names no trigger leg, so the unchecked box in the next line is what keeps leg A's
    // chase out of the request, and bytes 895 to 966 are expected to stay zero.
    view->SetOrderType(9);
    view->Row(0).chase->SetChecked(0);
    // The typed 9 must win over the stored 7. Leg A is left alone and sends its stored 5, which
    // shows that each row is read by itself.
    view->Row(1).quantity->SetText(L"9");
    // Leg B hedges.
    view->OnHedgeButtonClick(view->Row(1).hedge, 0, 0, 0);
    EXPECT_EQ(LegsTextOf(view->Row(1).hedge), L"#" + std::to_wstring(kLegsSelfDefine + 190));
    korvane::TExt1InsertReq r{};
    ASSERT_TRUE(view->FillRequest(r)) << c.side;
    EXPECT_STREQ(r.Text42, "SPD|S|CU|2309|2310");
    EXPECT_STREQ(r.LegText[0], kSpreadLegA);
    EXPECT_STREQ(r.LegText[1], kSpreadLegB);
    // The fixture's spread has two legs, so the text slots of the other two must remain untouched
    // in the zeroed request.
    EXPECT_TRUE(LegsAllZero(r, 345, 547)) << "legs C and D";
    EXPECT_STREQ(r.Text547, "A-B");
    EXPECT_EQ(LegsAt<std::uint32_t>(r, 648), 2u);
    EXPECT_EQ(r.LegByte1[0], 'B');
    EXPECT_EQ(r.LegByte1[1], 'S');
    EXPECT_EQ(LegsAt<std::int32_t>(r, 658), 5);
    EXPECT_EQ(LegsAt<std::int32_t>(r, 662), 9);
    // Leg A's quantity is at 658 and leg B's at 662, so the next two four-byte places, 666 and
    // 670, belong to legs C and D.
    EXPECT_TRUE(LegsAllZero(r, 666, 674));
    EXPECT_EQ(LegsAt<std::int32_t>(r, 674), 2);
    // The name's 51 bytes, then zeros: nothing of the record behind it.
    EXPECT_EQ(std::string(r.Text678, 51), std::string(51, 'N'));
    EXPECT_TRUE(LegsAllZero(r, 678 + 51, 779)) << "past the name";
    EXPECT_EQ(r.Direct, std::uint8_t(c.side));
    EXPECT_EQ(r.LegByte3[0], 'T');
    EXPECT_EQ(r.LegByte3[1], 'B');
    EXPECT_EQ(r.LegByte4[0], 'M');
    EXPECT_EQ(r.LegByte4[1], 'm');
    EXPECT_DOUBLE_EQ(r.LegValue2[0], 20.0);  // 2 ticks of 10
    // The sign of a stored offset survives: -1 tick of 10 gives -10.0.
    EXPECT_DOUBLE_EQ(r.LegValue2[1], -10.0);
    EXPECT_EQ(r.Byte825, '0');
    EXPECT_EQ(r.LegByte5[0], '0');
    EXPECT_EQ(r.LegByte5[1], '0');
    EXPECT_EQ(r.PriceSide, std::uint8_t(c.priceSide));
    for (int leg = 2; leg < 4; ++leg) {
      EXPECT_EQ(r.LegByte3[leg], 0) << leg;
      EXPECT_EQ(r.LegByte4[leg], 0) << leg;
      EXPECT_EQ(r.LegValue2[leg], 0.0) << leg;
      EXPECT_EQ(r.LegByte5[leg], 0) << leg;
    }
    EXPECT_TRUE(LegsAllZero(r, 895, 967)) << "no chase asked";
    // A second click flips leg B back to text 189, so the next case begins with the hedge state
    // this one began with.
    view->OnHedgeButtonClick(view->Row(1).hedge, 0, 0, 0);
    EXPECT_EQ(LegsTextOf(view->Row(1).hedge), L"#" + std::to_wstring(kLegsSelfDefine + 189));
  }
}

TEST_F(SpreadLegsTest, ChaseIsRefusedWhileThePriceSeekSettingsChooseAnotherWay) {
  struct Case {
    const char* name;
    std::uint16_t seekMode;
    bool chase;
    int trigger;
    bool filled;
    char kindA;  // 895
  };
  // A non-zero seek mode refuses the request only if a chase really applies. In the last case the
  // box is checked, but type 5 makes leg A the trigger leg and switches its chase off, so the fill
  // succeeds and the kind byte stays 0.
  const Case cases[] = {
      {"chase allowed", 0, true, 9, true, 'L'},
      {"chase refused", 1, true, 9, false, 'L'},
      {"no chase asked", 1, false, 9, true, 0},
      {"chase of the trigger leg is off", 1, true, 5, true, 0},
  };
  TSpdOrderView* view = NewView();
  for (const Case& c : cases) {
    korvane::TAdvancedCfg seek{};
    seek.uiOpenAssistPriceWay = c.seekMode;
    seek.uiOpenAssistSpaceSec = 30;
    // The block has to be in place before FillRequest runs, because the fill takes its decision
    // from the settings current at that moment. It is set again for each case, so no mode carries
    // over.
    link_.SetConfigBlock(4, &seek, sizeof seek);
    view->SetSpread(LegsCopperSpread(), 'B');
    view->SetOrderType(c.trigger);
    view->Row(0).chase->SetChecked(c.chase ? 1 : 0);
    view->Row(0).chaseTicks->SetText(L"3");
    korvane::TExt1InsertReq r{};
    EXPECT_EQ(view->FillRequest(r), c.filled) << c.name;
    // A refused fill promises nothing about the contents of r, so the remaining checks apply to
    // accepted cases only.
    if (!c.filled) continue;
    EXPECT_EQ(r.LegByte7[0], std::uint8_t(c.kindA)) << c.name;
    // The 30 seconds set in the block above reach the request twice, as a double for the leg and
    // as the whole number AddInterval. Without a chase both stay 0.
    EXPECT_DOUBLE_EQ(r.LegValue3[0], c.kindA != 0 ? 30.0 : 0.0) << c.name;
    EXPECT_EQ(r.AddInterval, c.kindA != 0 ? 30 : 0) << c.name;
    EXPECT_EQ(r.LegByte7[1], 0) << c.name;
  }
}

TEST_F(SpreadLegsTest, WithoutASpreadTheFillWritesNothing) {
  TSpdOrderView* view = NewView();
  EXPECT_EQ(view->LegCount(), 2);
  korvane::TExt1InsertReq r{};
  // The fill returns true even with no spread loaded. A caller cannot take true as proof that the
  // request holds legs.
  EXPECT_TRUE(view->FillRequest(r));
  EXPECT_TRUE(LegsAllZero(r, 0, sizeof r));
  // A configuration claiming more legs than four shows four.
  korvane::TSpreadConfig many = LegsCopperSpread();
  // The count comes from the record and is held to the four rows the view has. Taken as it stands,
  // 40 would lead past the last row and past the request's leg arrays.
  many.LegCount = 40;
  view->SetSpread(many, 'B');
  EXPECT_EQ(view->LegCount(), 4);
  EXPECT_TRUE(view->FillRequest(r));
  EXPECT_EQ(r.LegCount, 4u);
}

// ---- Tabs and the parameter page ---------------------------------------------

// What the cloud spread panel does around its parameters: one record, the
// tabs bound to it, the page read back and the record saved on 1352.
class LegsParamOwner final : public korvane::kit::baseproc {
 public:
  TCloudSpdParam param;
  TSpdParamTab* tabs = nullptr;
  TSpdParamConfig* page = nullptr;
  int closed = 0;
  void OnMessage(int msg, std::int64_t, std::int64_t) override {
    if (msg != TSpdParamConfig::kMsgClosed) return;
    ++closed;
    // The page is read first because the tabs and the save both work from param as it stands.
    // Saving before ReadInto would write the values from before the page was edited.
    page->ReadInto(param);
    tabs->BindParams(&param);
    clicktrader::SaveCloudSpdParam(param);
  }
};

TEST_F(SpreadLegsTest, TheCancelTabShowsOnlyWhenALegTriggers) {
  TSpdParamTab tabs;
  float w = 0, h = 0;
  tabs.GetSize(w, h);
  EXPECT_EQ(w, 102);
  EXPECT_EQ(h, 24);
  for (int type = 5; type <= 9; ++type) {
    tabs.SetOrderKind(type);
    tabs.GetSize(w, h);
    // Tabs are 26 apart and the last has no gap after it: 4 * 26 - 2 = 102 and 3 * 26 - 2 = 76.
    // With type 9 the first tab goes away and the second moves to its place at 0.
    EXPECT_EQ(w, type == 9 ? 76 : 102) << type;
    EXPECT_EQ(tabs.VisibleCount(), type == 9 ? 3 : 4) << type;
    EXPECT_EQ(tabs.Tabs()[1].rect.left, type == 9 ? 0 : 26) << type;
  }
}

TEST_F(SpreadLegsTest, ATabClickChangesTheRecordAndThePageCommitsItWhenItCloses) {
  LegsParamOwner owner;
  owner.param.nCancelOrder = 10;
  auto* tabs = new TSpdParamTab();
  owner.tabs = tabs;
  mainForm_->AddInline(tabs);
  tabs->SetPos(20, 300);
  tabs->BindParams(&owner.param);
  auto* outside = new korvane::kit::TEdit();
  mainForm_->AddInline(outside);
  outside->SetPos(20, 400);
  outside->SetSize(100, 25);
  mainForm_->Show();
  Pump();
  const std::string file = "DivezUziver.CloudSpdParam.pri";
  // The contents before the click serve as the baseline. The file may already hold something, so
  // the test compares against this text instead of expecting it empty.
  const std::string before = ReadFile(file);

  // The tabs start at 20, 300 and the second one begins 26 further right, so 58, 312 hits it near
  // its middle.
  vorntest::MouseDown(mainForm_, 20 + 26 + 12, 312);
  vorntest::MouseUp(mainForm_, 20 + 26 + 12, 312);
  Pump();
  // The tab writes through the bound pointer into the owner's record. Neither the page nor the
  // closed message is involved yet, so the change exists in memory alone.
  EXPECT_TRUE(owner.param.bSplitOrder);
  EXPECT_TRUE(tabs->Tabs()[1].on);
  EXPECT_EQ(ReadFile(file), before) << "a tab click writes no file";

  auto* page = new TSpdParamConfig(mainForm_, &owner);
  owner.page = page;
  // The page works on its own copy of the values: it is filled here with the split flag the tab
  // just set, and its later edits reach the record only through ReadInto.
  page->FillFrom(owner.param);
  page->ShowAt(300, 300);
  Pump();
  EXPECT_TRUE(page->SplitCheck()->GetChecked());
  page->SecondsEdit()->SetFocus();
  page->SecondsEdit()->SetText(L"45");
  Pump();
  // From the seconds edit into a time edit: the page stays.
  float fx = 0, fy = 0;
  // The field's position is relative to the page's own form, so the click must be sent to
  // page->Form() and not to the main form. Focus moves between two controls of one window, which
  // must not count as leaving the page.
  page->BeginEdit(1)->Field(korvane::kit::TimeField::Hour)->GetFormPos(fx, fy);
  vorntest::MouseDown(page->Form(), int(fx) + 5, int(fy) + 5);
  vorntest::MouseUp(page->Form(), int(fx) + 5, int(fy) + 5);
  Pump();
  EXPECT_TRUE(page->IsShow());
  EXPECT_EQ(owner.closed, 0);
  EXPECT_EQ(ReadFile(file), before);

  // A click into the panel's window: closed, told once, committed.
  vorntest::MouseDown(mainForm_, 40, 410);
  vorntest::MouseUp(mainForm_, 40, 410);
  Pump();
  EXPECT_FALSE(page->IsShow());
  EXPECT_FALSE(page->Form()->IsShow());
  EXPECT_EQ(owner.closed, 1);
  // A fresh record loaded from the file shows that the values were stored, and not just changed in
  // owner.param.
  TCloudSpdParam saved;
  clicktrader::LoadCloudSpdParam(saved);
  EXPECT_TRUE(saved.bSplitOrder);
  EXPECT_EQ(saved.nCancelOrder, 45);
  EXPECT_EQ(tabs->Tabs()[0].tip, L"Cancel after 45 s") << "the tip follows the page";
  // Further focus changes outside tell nothing more.
  outside->SetFocus();
  Pump();
  EXPECT_EQ(owner.closed, 1);
  delete page;
}

TEST_F(SpreadLegsTest, PeriodTimesAreStoredAsHhmmss) {
  LegsParamOwner owner;
  auto* page = new TSpdParamConfig(mainForm_, &owner);
  owner.page = page;
  owner.tabs = new TSpdParamTab();
  mainForm_->AddInline(owner.tabs);
  page->ShowAt(300, 300);
  Pump();
  korvane::kit::CFTimeEditCtrl* begin = page->BeginEdit(2);
  const std::pair<korvane::kit::TimeField, const wchar_t*> typed[] = {
      {korvane::kit::TimeField::Hour, L"09"}, {korvane::kit::TimeField::Minute, L"30"},
      {korvane::kit::TimeField::Second, L"00"}};
  for (const auto& [field, digits] : typed) {
    begin->Field(field)->SetFocus();
    // Messages are pumped after the focus change and after every digit, so each character is
    // handled by the field that has the focus by then.
    Pump();
    for (const wchar_t* d = digits; *d != 0; ++d) {
      vorntest::TypeText(page->Form(), std::wstring(1, *d));
      Pump();
    }
  }
  TCloudSpdParam read;
  page->ReadInto(read);
  // The fields combine as hour * 10000 + minute * 100 + second: 9, 30 and 0 give 93000. The
  // leading zero of the hour is lost in the number, so a reader must not expect six digits.
  EXPECT_EQ(read.PeriodBegin[2], 93000);
  // And back: a stored 133000 shows as 13:30:00.
  read.PeriodEnd[3] = 133000;
  page->FillFrom(read);
  EXPECT_EQ(LegsTextOf(page->EndEdit(3)->Field(korvane::kit::TimeField::Hour)), L"13");
  EXPECT_EQ(LegsTextOf(page->EndEdit(3)->Field(korvane::kit::TimeField::Minute)), L"30");
  TCloudSpdParam again;
  page->ReadInto(again);
  // The begin time of period 2 must come through FillFrom and ReadInto unchanged while another
  // period is edited.
  EXPECT_EQ(again.PeriodBegin[2], 93000);
  EXPECT_EQ(again.PeriodEnd[3], 133000);
  delete page;
}

// The page and the legs drawn with the shipped English texts, for a look.
TEST_F(SpreadLegsTest, DrawnWithTheShippedTexts) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  for (int id = 0; id < 1000; ++id) {
    const wchar_t* text = table.Text(base, id, 2);
    // Only non-empty texts replace an entry, so a number the language file does not fill keeps
    // whatever the fake answers for it.
    if (text != nullptr && text[0] != 0) lang_.texts[id] = text;
  }
  TSpdOrderView* view = NewView();
  korvane::TSpreadConfig spread = LegsCopperSpread();
  view->SetSpread(spread, 'B');
  // Type 6 makes leg B the trigger leg, so the picture shows one row with its chase controls
  // switched off beside one with them on.
  view->SetOrderType(6);
  mainForm_->Show();
  LegsParamOwner owner;
  auto* page = new TSpdParamConfig(mainForm_, &owner);
  owner.page = page;
  owner.tabs = new TSpdParamTab();
  mainForm_->AddInline(owner.tabs);
  owner.tabs->SetPos(10, 120);
  owner.param.bSplitOrder = true;
  owner.tabs->BindParams(&owner.param);
  page->FillFrom(owner.param);
  page->ShowAt(100, 400);
  Pump();
  // The pictures are written for viewing and compared with nothing. The caption check below is
  // what can fail here, apart from the language section lookup.
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/spread-legs.png");
  vorntest::BackBuffer(page->Form())->SavePng(vorntest::InstallDir() + "/spread-params.png");
  EXPECT_EQ(LegsTextOf(view->Row(0).hedge), lang_.texts[kLegsSelfDefine + 189]);
  delete page;
}

}  // namespace
}  // namespace clicktest
