// The settings pages that edit configuration blocks 0, 2 and 4 (options,
// confirmations, order types, conditional orders, risk and fund warning):
// what each sends to ClientLink, starting from the block ClientLink last
// reported, and what a send the link refuses leaves behind.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ConditionSheet.h"
#include "Globals.h"
#include "OptionSet.h"
#include "RiskSet.h"
#include "SettingsPageFixture.h"
#include "Theme.h"

namespace clicktest {
namespace {

using clicktrader::TConditionSheet;
using clicktrader::TFundWarnSet;
using clicktrader::TOptionSet;
using clicktrader::TOrderConfirmSet;
using clicktrader::TOrderTypeSet;
using clicktrader::TRiskSet;

using BlockPageTest = SettingsPageTest;

korvane::kit::TNumberEdit* OptionEditAt(TOptionSet* page, int offset) {
  for (const auto& e : page->edits)
    if (e.offset == offset) return e.edit;
  return nullptr;
}
korvane::kit::TComBox* OptionComboAt(TOptionSet* page, int offset) {
  for (const auto& c : page->combos)
    if (c.offset == offset) return c.box;
  return nullptr;
}
korvane::kit::TCheck* OptionCheckAt(TOptionSet* page, int offset) {
  for (const auto& c : page->checks)
    if (c.offset == offset) return c.box;
  return nullptr;
}

TEST_F(BlockPageTest, TheOptionPageSendsBlockZeroOnceWhenHiddenAfterAChange) {
  std::vector<std::uint8_t> held = Pattern(92);
  for (int offset : {30, 50, 60, 61, 62, 63, 86}) held[offset] = 1;  // check boxes hold 0 or 1
  held[45] = 0;  // bRecordTradeLog
  for (int offset : {6, 27, 31, 37, 66, 79}) Put<std::uint16_t>(held, offset, 0);  // drop-downs: an item each
  Put<std::uint16_t>(held, 4, 1);  // uiHedge
  Put<std::int32_t>(held, 23, 12);  // number edits: values they can show
  Put<std::int32_t>(held, 51, 3);
  Put<std::int32_t>(held, 55, 200);
  Held(0, held);
  auto* page = Host(new TOptionSet());
  page->Hide();
  page->Show();
  Pump();
  EXPECT_TRUE(Sent("block", 0).empty());  // shown and hidden without a change: nothing

  ClickOn(OptionCheckAt(page, 45));
  page->Hide();
  ASSERT_EQ(Sent("block", 0).size(), 1u);
  const std::string sent = Sent("block", 0)[0].bytes;
  EXPECT_EQ(Differences(sent, held), std::vector<int>{45});
  EXPECT_EQ(sent[45], 1);
  page->Show();
  page->Hide();
  EXPECT_EQ(Sent("block", 0).size(), 1u);  // clean again after the send
}

TEST_F(BlockPageTest, TheOptionPageKeepsItsLowerLimitsAndStoresAnEmptyEditAsZero) {
  std::vector<std::uint8_t> held(92, 0);
  Put<std::int32_t>(held, 51, 5);
  Put<std::int32_t>(held, 55, 7);
  Held(0, held);
  auto* page = Host(new TOptionSet());
  page->Show();
  Pump();
  for (int offset : {51, 55}) {
    korvane::kit::TNumberEdit* edit = OptionEditAt(page, offset);
    ASSERT_NE(edit, nullptr);
    TypeInto(edit, L"0");  // below 1: refused, the text stays
    EXPECT_NE(TextOf(edit), L"0") << offset;
  }
  TypeInto(OptionEditAt(page, 51), L"8");
  OptionEditAt(page, 55)->SetText(L"");
  page->Hide();
  ASSERT_EQ(Sent("block", 0).size(), 1u);
  const std::string sent = Sent("block", 0)[0].bytes;
  EXPECT_EQ(At<std::int32_t>(sent, 51), 8);
  EXPECT_EQ(At<std::int32_t>(sent, 55), 0);
}

TEST_F(BlockPageTest, AStoredValueWithoutAnItemKeepsTheEarlierChoiceAndSavesIt) {
  std::vector<std::uint8_t> held(92, 0);
  Put<std::uint16_t>(held, 4, 1);
  Held(0, held);
  auto* page = Host(new TOptionSet());
  page->Show();
  korvane::kit::TComBox* hedge = OptionComboAt(page, 4);
  ASSERT_NE(hedge, nullptr);
  EXPECT_EQ(hedge->CurSel, 1);
  page->Hide();
  Put<std::uint16_t>(held, 4, 5);  // no sixth hedge type
  Held(0, held);
  page->Show();
  EXPECT_EQ(hedge->CurSel, 1);
  ClickOn(OptionCheckAt(page, 30));  // any change makes the page save
  page->Hide();
  ASSERT_EQ(Sent("block", 0).size(), 1u);
  EXPECT_EQ(At<std::uint16_t>(Sent("block", 0)[0].bytes, 4), 1);
}

TEST_F(BlockPageTest, TheOptionPageIsWiderInEnglish) {
  struct Case {
    int language;
    float left, right;
  };
  for (const Case& c : {Case{2052, 320, 322}, Case{1033, 360, 362}}) {
    clicktrader::GetMouseGlobals().languageId = c.language;
    auto* page = Host(new TOptionSet());
    float w = 0, h = 0, x = 0, y = 0;
    page->leftPanel->GetSize(w, h);
    EXPECT_EQ(w, c.left) << c.language;
    page->rightPanel->GetPos(x, y);
    EXPECT_EQ(x, c.right) << c.language;
    page->lowerPanel->GetPos(x, y);
    EXPECT_EQ(x, c.right) << c.language;
    EXPECT_EQ(y, 287);
  }
}

TEST_F(BlockPageTest, AConfirmationBoxChangesOnlyItsByte) {
  std::vector<std::uint8_t> held = Pattern(92);
  held[84] = 1;  // bSubmitOption
  Held(0, held);
  auto* page = Host(new TOrderConfirmSet(), 320, 330);
  ASSERT_TRUE(page->boxes[5]->GetChecked());
  ClickOn(page->boxes[5]);
  ASSERT_EQ(Sent("block", 0).size(), 1u);
  EXPECT_EQ(Differences(Sent("block", 0)[0].bytes, held), std::vector<int>{84});
  EXPECT_EQ(Sent("block", 0)[0].bytes[84], 0);
}

// Two pages changed one after the other before the server answers the
// first send: the second page starts from what the first sent and keeps it.
TEST_F(BlockPageTest, APageChangedBeforeTheServerAnswersKeepsTheOtherPagesChange) {
  std::vector<std::uint8_t> held(92, 0);
  held[64] = 1;  // bDbClickPosOrOrderShowTip
  Held(0, held);
  auto* options = Host(new TOptionSet());
  ClickOn(OptionCheckAt(options, 63));
  options->Hide();
  ASSERT_EQ(Sent("block", 0).size(), 1u);
  EXPECT_EQ(Sent("block", 0)[0].bytes[63], 1);
  auto* confirmations = Host(new TOrderConfirmSet(), 320, 330);
  ASSERT_TRUE(confirmations->boxes[0]->GetChecked());
  ClickOn(confirmations->boxes[0]);
  ASSERT_EQ(Sent("block", 0).size(), 2u);
  EXPECT_EQ(Sent("block", 0)[1].bytes[64], 0);
  EXPECT_EQ(Sent("block", 0)[1].bytes[63], 1) << "the options page's change sent back as it was";
}

TEST_F(BlockPageTest, OrderTypeRowsStoreTheirOwnCodes) {
  struct Case {
    int row, item, offset;
    std::uint16_t stored;
  };
  const Case cases[] = {
      {3, 0, 75, 4},  // swap: "PriceType" 0
      {3, 2, 75, 0},  // swap: "PriceType" 2
      {2, 2, 72, 1},  // clear-out: "PriceType" 4
      {2, 1, 72, 2},  // clear-out: "PriceType" 3
      {0, 4, 68, 2},
  };
  std::vector<std::uint8_t> held = Pattern(92);
  Held(0, held);
  auto* page = Host(new TOrderTypeSet(), 400, 230);
  for (const Case& c : cases) {
    link_.ClearConfigCalls();
    Choose(page->rows[c.row], c.item);
    ASSERT_EQ(Sent("block", 0).size(), 1u) << c.row;
    const std::string sent = Sent("block", 0)[0].bytes;
    EXPECT_EQ(At<std::uint16_t>(sent, c.offset), c.stored) << c.row << " " << c.item;
    const std::vector<int> changed = Differences(sent, held);
    EXPECT_FALSE(changed.empty()) << c.row << " " << c.item;
    for (int at : changed) EXPECT_TRUE(at == c.offset || at == c.offset + 1) << "only the row's field: " << at;
    held.assign(sent.begin(), sent.end());  // each send starts from the last
  }
}

TEST_F(BlockPageTest, AStoredOrderTypeOutsideTheRowShowsTheFirstItem) {
  std::vector<std::uint8_t> held(92, 0);
  Put<std::uint16_t>(held, 72, 3);  // clear-out knows 0, 2 and 1 only
  Put<std::uint16_t>(held, 75, 1);
  Held(0, held);
  auto* page = Host(new TOrderTypeSet(), 400, 230);
  EXPECT_EQ(page->rows[2]->CurSel, 0);
  EXPECT_EQ(page->rows[3]->CurSel, 1);  // "PriceType" 1 stores 1
}

TEST_F(BlockPageTest, TheConditionalPageSendsAtEveryChangeFromTheHeldBlock) {
  std::vector<std::uint8_t> held = Pattern(91);
  held[56] = 0;
  held[81] = 1;
  Put<std::int32_t>(held, 52, 1);
  Put<std::int32_t>(held, 82, 12);
  Held(4, held);
  auto* page = Host(new TConditionSheet());
  page->Show();
  Pump();
  ClickOn(page->defaultQty);
  ASSERT_EQ(Sent("block", 4).size(), 1u);
  EXPECT_EQ(Differences(Sent("block", 4)[0].bytes, held), std::vector<int>{56});

  // Another page changed block 4 meanwhile: its field survives this page's send.
  held[86] = 2;
  held[56] = 1;
  Held(4, held);
  Choose(page->mode, 3);
  ASSERT_EQ(Sent("block", 4).size(), 2u);
  const std::string sent = Sent("block", 4)[1].bytes;
  EXPECT_EQ(sent[86], 2);
  EXPECT_EQ(At<std::int32_t>(sent, 52), 3);
  EXPECT_EQ(At<std::int32_t>(sent, 82), 12);  // kept while its edit is off
  EXPECT_FALSE(page->ticks->GetEnabled());
}

TEST_F(BlockPageTest, ModeThreeGreysTheTickOffsetAndItsPlus) {
  std::vector<std::uint8_t> held(91, 0);
  Put<std::int32_t>(held, 52, 3);
  Held(4, held);
  auto* page = Host(new TConditionSheet());
  page->Show();
  page->Redraw();
  Pump();
  EXPECT_FALSE(page->ticks->GetEnabled());
  // The "+" between the drop-down (445..515) and the edit (535..): its
  // darkest ink is the disabled grey (#C8C8C8 on white), and the text colour
  // (#333333) once the edit is on again.
  auto darkestInk = [&] {
    int darkest = 255;
    for (int x = 516; x < 535; ++x)
      for (int y = 21; y < 45; ++y) {
        const std::uint32_t argb = vorntest::Pixel(form_, x, y);
        darkest = std::min(darkest, int(((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)) / 3);
      }
    return darkest;
  };
  const int disabledInk = darkestInk();
  EXPECT_GE(disabledInk, 0xB0);
  EXPECT_LE(disabledInk, 0xD8);  // drawn at all
  Choose(page->mode, 0);
  page->Redraw();
  Pump();
  EXPECT_TRUE(page->ticks->GetEnabled());
  EXPECT_LE(darkestInk(), 0x60);
}

TEST_F(BlockPageTest, TheRiskPageSendsOnlyWhatChanged) {
  std::vector<std::uint8_t> held = Pattern(200);
  held[179] = 0;
  Put<std::uint32_t>(held, 180, 93005);
  for (int offset : {45, 49, 61, 65, 77, 81, 93, 97, 120, 124, 136, 140, 184, 188, 9})
    Put<std::uint32_t>(held, offset, 7);
  Held(2, held);
  auto* page = Host(new TRiskSet());
  page->Show();
  Pump();
  using korvane::kit::TimeField;
  EXPECT_EQ(TextOf(page->cancelTime->Field(TimeField::Hour)), L"09");
  EXPECT_EQ(TextOf(page->cancelTime->Field(TimeField::Minute)), L"30");
  EXPECT_EQ(TextOf(page->cancelTime->Field(TimeField::Second)), L"05");
  EXPECT_FALSE(page->cancelTime->GetEnabled());
  page->Hide();
  EXPECT_TRUE(Sent("block", 2).empty());  // no change: nothing

  page->Show();
  TypeInto(page->selfMatchRows[5].edit, L"12");  // group 2, row 6 (GFEX)
  page->Hide();
  ASSERT_EQ(Sent("block", 2).size(), 1u);
  const std::string sent = Sent("block", 2)[0].bytes;
  EXPECT_EQ(Differences(sent, held), std::vector<int>{184});
  EXPECT_EQ(At<std::uint32_t>(sent, 184), 12u);
  EXPECT_EQ(At<std::uint32_t>(sent, 180), 93005u);

  page->Show();
  ClickOn(page->cancelOnTime);
  EXPECT_TRUE(page->cancelTime->GetEnabled());
  page->Hide();
  ASSERT_EQ(Sent("block", 2).size(), 2u);
  EXPECT_EQ(Sent("block", 2)[1].bytes[179], 1);
  EXPECT_EQ(At<std::uint32_t>(Sent("block", 2)[1].bytes, 180), 93005u);
}

TEST_F(BlockPageTest, TheFundWarningDialogFollowsItsSwitches) {
  std::vector<std::uint8_t> held = Pattern(200);
  held[152] = 0;
  Put<std::uint32_t>(held, 153, 1);
  Put<double>(held, 157, 2.5);
  Held(2, held);
  auto* page = Host(new TFundWarnSet(), 320, 240);
  EXPECT_TRUE(page->start->GetEnabled());
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{page->baseMode, page->baseValue, page->difMode,
                                                          page->modeValue, page->alertWindow, page->alertOrder})
    EXPECT_FALSE(c->GetEnabled());
  ClickOn(page->start);
  EXPECT_TRUE(page->baseValue->GetEnabled());
  EXPECT_EQ(TextOf(page->baseValue), L"2.50");
  Choose(page->baseMode, 0);
  EXPECT_FALSE(page->baseValue->GetEnabled());
  EXPECT_TRUE(page->modeValue->GetEnabled());
  TypeInto(page->modeValue, L"1.234");
  page->Save();
  ASSERT_EQ(Sent("block", 2).size(), 1u);
  const std::string sent = Sent("block", 2)[0].bytes;
  EXPECT_EQ(sent[152], 1);
  EXPECT_EQ(At<std::uint32_t>(sent, 153), 0u);
  EXPECT_EQ(At<double>(sent, 157), 2.5);  // still saved while its edit is off
  EXPECT_EQ(At<double>(sent, 169), 1.234);  // as typed

  // Opened again on the reported block: two decimals shown.
  std::vector<std::uint8_t> reported(sent.begin(), sent.end());
  Held(2, reported);
  auto* again = Host(new TFundWarnSet(), 320, 240);
  EXPECT_EQ(TextOf(again->modeValue), L"1.23");
  EXPECT_FALSE(again->baseValue->GetEnabled());
}

// ---- Sends the link does not take ------------------------------------------------------

TEST_F(BlockPageTest, ASendTheLinkRefusesKeepsTheChangeForTheNextTry) {
  Held(0, std::vector<std::uint8_t>(92, 0));
  auto* page = Host(new TOptionSet());
  page->Show();
  ClickOn(OptionCheckAt(page, 60));
  link_.SetConfigResult(-2);
  page->Hide();
  EXPECT_EQ(NotSavedBoxes(), 1);
  EXPECT_TRUE(page->Dirty());
  page->Show();  // shown again: the change is still there, not the held block
  EXPECT_TRUE(OptionCheckAt(page, 60)->GetChecked());
  link_.SetConfigResult(0);  // the link is back
  page->Hide();
  const auto sends = Sent("block", 0);
  ASSERT_EQ(sends.size(), 2u);  // refused once, then taken
  EXPECT_EQ(sends[1].bytes[60], 1);
  EXPECT_FALSE(page->Dirty());
  EXPECT_EQ(NotSavedBoxes(), 1);
}

TEST_F(BlockPageTest, AtShutDownAFailedSaveIsALogLineNotABox) {
  Held(4, std::vector<std::uint8_t>(91, 0));
  auto* page = Host(new TConditionSheet());
  page->Show();
  link_.SetConfigResult(-2);
  ClickOn(page->autoStop);  // refused: a box, the change kept
  EXPECT_EQ(NotSavedBoxes(), 1);
  EXPECT_TRUE(page->Dirty());
  EXPECT_FALSE(page->Save(true));  // the save-all of shut-down
  EXPECT_EQ(NotSavedBoxes(), 1);
  std::ifstream in(folder_ + "/log/ClickTrader.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("settings not saved: block 4 gave -2"), std::string::npos) << log;
}

}  // namespace
}  // namespace clicktest
