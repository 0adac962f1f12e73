// The parameter pages (over-price, default quantities, price seek, stop
// loss): rows of configuration lists 1 to 4 saved and deleted one at a
// time, the row handed to the page's TradeViews list, the page's global
// fields of block 4, and the price-seek pages other plug-ins borrow.
#include <algorithm>
#include <cstring>

#include "ClickTraderParam.h"
#include "DefLot.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "OverSet.h"
#include "PriceSeekSet.h"
#include "SettingsPageFixture.h"
#include "StopLoss.h"
#include "TestForms.h"
#include "Theme.h"
#include "korvane/SettingsStoreApi.h"

namespace clicktest {
namespace {

using clicktrader::TDefLot;
using clicktrader::TOverSet;
using clicktrader::TPriceSeekSet;
using clicktrader::TStopLoss;

using ParamRowsTest = SettingsPageTest;

// Copper's over-price row with its buy and sell ticks.
korvane::TOverPriceRow CopperOverRow(int buy, int sell) {
  korvane::TOverPriceRow row{};
  std::strcpy(row.Key, "cu");
  row.Value1 = buy;
  row.Value2 = sell;
  return row;
}

// The messages a view type was sent, in order.
std::vector<fakes::FakeTradeViews::Message> ViewMessages(const fakes::FakeTradeViews& views, int type,
                                                         unsigned msg) {
  std::vector<fakes::FakeTradeViews::Message> out;
  for (const auto& m : views.Messages())
    if (m.viewType == type && m.msg == msg) out.push_back(m);
  return out;
}

TEST_F(ParamRowsTest, AnOverPriceRowIsSavedAndHandedToTheList) {
  auto* page = Host(new TOverSet());
  page->ShowCommodity("cu", "Copper");
  TypeInto(page->buy, L"2");
  TypeInto(page->sell, L"1");
  ClickOn(page->saveButton);
  const auto saves = Sent("save", 2);
  ASSERT_EQ(saves.size(), 1u);
  korvane::TOverPriceRow row;
  ASSERT_EQ(saves[0].bytes.size(), sizeof row);
  std::memcpy(&row, saves[0].bytes.data(), sizeof row);
  EXPECT_STREQ(row.Key, "cu");
  EXPECT_EQ(row.Value1, 2);
  EXPECT_EQ(row.Value2, 1);
  const auto selects = ViewMessages(views_, korvane::kViewOverpriceParam, korvane::kViewMsgSelectKey);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].key, "cu");

  ClickOn(page->deleteButton);
  ASSERT_EQ(Sent("delete", 2).size(), 1u);
  EXPECT_EQ(Sent("delete", 2)[0].bytes.substr(0, 3), std::string("cu\0", 3));
  const auto after = ViewMessages(views_, korvane::kViewOverpriceParam, korvane::kViewMsgSelectKey);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].data, 0);  // the list's choice cleared
}

// Each parameter page lays out its list of saved rows (the trade views'
// list at the page's right) at the list's room: a list only stored a size
// lays out nothing and draws no row.
TEST_F(ParamRowsTest, EachPageLaysOutItsListOfSavedRows) {
  Host(new TOverSet());
  Host(new TDefLot());
  const std::vector<std::string> sizes = views_.Sizes();
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::to_string(korvane::kViewOverpriceParam) + " 355x244"),
            sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::to_string(korvane::kViewLotParam) + " 355x244"), sizes.end());
}

TEST_F(ParamRowsTest, TheOverPriceBaseIsSentAtEveryHide) {
  std::vector<std::uint8_t> held = Pattern(91);
  held[86] = 1;
  Held(4, held);
  auto* page = Host(new TOverSet());
  page->Show();
  EXPECT_EQ(page->baseType->CurSel, 1);
  page->Hide();  // unchanged, still sent
  Choose(page->baseType, 0);
  page->Hide();
  const auto sends = Sent("block", 4);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_TRUE(Differences(sends[0].bytes, held).empty());
  EXPECT_EQ(Differences(sends[1].bytes, held), std::vector<int>{86});
  EXPECT_EQ(sends[1].bytes[86], 0);
}

TEST_F(ParamRowsTest, ARowPickedInTheListFillsTheOverPriceFields) {
  link_.SetContractTexts("cu", "", "Copper");
  auto* page = Host(new TOverSet());
  const korvane::TOverPriceRow row = CopperOverRow(3, 0);
  page->ShowRow(&row);
  EXPECT_EQ(TextOf(page->buy), L"3");
  EXPECT_EQ(TextOf(page->sell), L"0");
  EXPECT_EQ(TextOf(page->commodityBox), L"Copper(cu)");
}

TEST_F(ParamRowsTest, RowsWithoutACommodityOrQuantityAreNotSent) {
  struct Case {
    const char* commodity;
    std::wstring quantity;
    std::wstring box;  // the message shown
  };
  const Case cases[] = {
      {"", L"5", L"#604"},   // ("SelfDefine", 103)
      {"cu", L"0", L"#603"},  // ("SelfDefine", 102)
      {"cu", L"", L"#603"},
  };
  auto* page = Host(new TDefLot());
  for (const Case& c : cases) {
    const std::size_t boxes = panels_.BoxTexts().size();
    page->ShowCommodity(c.commodity, "");
    page->quantity->SetText(c.quantity.c_str());
    page->SaveRow();
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << c.commodity;
    EXPECT_EQ(panels_.BoxTexts().back(), c.box);
  }
  EXPECT_TRUE(link_.ConfigCalls().empty());
  EXPECT_TRUE(ViewMessages(views_, korvane::kViewLotParam, korvane::kViewMsgSelectKey).empty());
}

TEST_F(ParamRowsTest, ADefaultQuantityGoesToTheListOnSaveAndLeavesItOnDelete) {
  auto* page = Host(new TDefLot());
  VC_MARGIN margin{};
  page->quantity->GetTextMargin(margin);
  EXPECT_EQ(margin.left, 5);  // the quantity's text is inset from the edit's frame
  page->ShowCommodity("SHFE|F|CU", "");
  TypeInto(page->quantity, L"12");
  ClickOn(page->saveButton);
  ASSERT_EQ(Sent("save", 1).size(), 1u);
  korvane::TDefaultOrderQtyRow row;
  std::memcpy(&row, Sent("save", 1)[0].bytes.data(), sizeof row);
  EXPECT_STREQ(row.Key, "SHFE|F|CU");
  EXPECT_EQ(row.Value1, 12);
  EXPECT_EQ(row.Value2, 0);
  EXPECT_EQ(row.Value3, 0);
  ClickOn(page->deleteButton);
  ASSERT_EQ(Sent("delete", 1).size(), 1u);
  EXPECT_EQ(Sent("delete", 1)[0].bytes.size(), 101u);
  EXPECT_STREQ(Sent("delete", 1)[0].bytes.c_str(), "SHFE|F|CU");
  const auto selects = ViewMessages(views_, korvane::kViewLotParam, korvane::kViewMsgSelectKey);
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(selects[0].key, "SHFE|F|CU");
  EXPECT_EQ(selects[1].data, 0);
}

TEST_F(ParamRowsTest, ARefusedRowSaveShowsOneMessageAndKeepsTheFields) {
  auto* page = Host(new TDefLot());
  page->ShowCommodity("cu", "");
  TypeInto(page->quantity, L"7");
  link_.SetConfigResult(-2);
  ClickOn(page->saveButton);
  EXPECT_EQ(NotSavedBoxes(), 1);
  EXPECT_TRUE(ViewMessages(views_, korvane::kViewLotParam, korvane::kViewMsgSelectKey).empty());
  EXPECT_EQ(TextOf(page->quantity), L"7");
  EXPECT_EQ(page->commodity, "cu");
  link_.SetConfigResult(0);
  ClickOn(page->saveButton);  // the same values, taken this time
  ASSERT_EQ(Sent("save", 1).size(), 2u);
  EXPECT_EQ(Sent("save", 1)[1].bytes, Sent("save", 1)[0].bytes);
  EXPECT_EQ(NotSavedBoxes(), 1);
}

// The over-price and price-seek pages drawn with the shipped texts: the
// commodity box and the two quantity boxes lay their texts out for the room
// the page gives them, so no text is drawn cut off.
TEST_F(ParamRowsTest, TheRowBoxesOfTheOverPriceAndSeekPagesDrawTheirTextsWhole) {
  UseShippedTexts(0);
  link_.SetContractTexts("cu", "", "Copper");
  auto* over = Host(new TOverSet());
  const korvane::TOverPriceRow row = CopperOverRow(12, 34);
  over->ShowRow(&row);
  Pump();
  {
    const auto cut = vorntest::CutTextsOfFullDraw(form_);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
    vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/over-price-page.png");
  }
  wchar_t family[32];
  EXPECT_EQ(over->commodityBox->GetFont(family, 32), 13);
  EXPECT_STREQ(family, L"SimSun");
  form_->DelInline(over);
  hosted_.clear();
  auto* seek = Host(new TPriceSeekSet());
  seek->ShowCommodity("cu", "Copper");
  Pump();
  EXPECT_EQ(seek->commodityBox->GetFont(family, 32), 13);
  EXPECT_STREQ(family, L"SimSun");
  const auto cut = vorntest::CutTextsOfFullDraw(form_);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/price-seek-page.png");
}

// ---- Price seek --------------------------------------------------------------------------

TEST_F(ParamRowsTest, APickedSeekRowSelectsItsModeOrKeepsTheSelection) {
  auto* page = Host(new TPriceSeekSet());
  korvane::TAssistOrderRow row{};
  std::strcpy(row.Key, "cu");
  struct Case {
    int mode;
    int selected;  // the drop-down's item afterwards
  };
  for (const Case& c : {Case{2, 2}, Case{7, 2}, Case{0, 0}, Case{9, 0}}) {
    row.Value1 = c.mode;
    row.Value2 = 4;
    row.Value3 = 6;
    page->ShowParam(&row);
    EXPECT_EQ(page->mode->CurSel, c.selected) << c.mode;
  }
  row.Value1 = 2;
  page->ShowParam(&row);
  ClickOn(page->saveButton);
  ASSERT_EQ(Sent("save", 3).size(), 1u);
  korvane::TAssistOrderRow saved;
  std::memcpy(&saved, Sent("save", 3)[0].bytes.data(), sizeof saved);
  EXPECT_EQ(saved.Value1, 2);
  EXPECT_EQ(saved.Value2, 4);
  EXPECT_EQ(saved.Value3, 6);
}

TEST_F(ParamRowsTest, EveryPriceSeekPageTellsItsListItsOwnId) {
  auto* first = Host(new TPriceSeekSet());
  auto* second = Host(new TPriceSeekSet());
  const auto ids = ViewMessages(views_, korvane::kViewPriceSeekParam, korvane::kViewMsgPriceSeekPageId);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].data, 0);
  EXPECT_GT(ids[0].object, 0);
  EXPECT_EQ(ids[0].object, first->PageId());
  EXPECT_EQ(ids[1].object, second->PageId());
  EXPECT_NE(first->PageId(), second->PageId());
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  EXPECT_EQ(logic.PriceSeekPage(first->PageId()), static_cast<korvane::kit::baseproc*>(first));
}

TEST_F(ParamRowsTest, TheSeekIntervalIsNeverStoredAsZero) {
  std::vector<std::uint8_t> held = Pattern(91);
  Put<std::uint16_t>(held, 0, 0);
  Put<std::uint32_t>(held, 2, 0);
  Held(4, held);
  auto* page = Host(new TPriceSeekSet());
  page->Show();
  EXPECT_EQ(TextOf(page->interval), L"1");
  EXPECT_TRUE(page->interval->GetEnabled());
  TypeInto(page->interval, L"0");  // below the edit's minimum: refused
  EXPECT_EQ(TextOf(page->interval), L"1");
  page->Hide();
  EXPECT_TRUE(Sent("block", 4).empty());  // nothing changed

  page->Show();
  TypeInto(page->interval, L"5");
  page->interval->SetText(L"");  // emptied: the shortest interval
  page->Hide();
  ASSERT_EQ(Sent("block", 4).size(), 1u);
  EXPECT_EQ(At<std::uint32_t>(Sent("block", 4)[0].bytes, 2), 1u);

  page->Show();
  TypeInto(page->interval, L"5");
  Choose(page->seekTime, 1);
  EXPECT_FALSE(page->interval->GetEnabled());
  page->Hide();
  ASSERT_EQ(Sent("block", 4).size(), 2u);
  const std::string sent = Sent("block", 4)[1].bytes;
  EXPECT_EQ(At<std::uint16_t>(sent, 0), 1);
  EXPECT_EQ(At<std::uint32_t>(sent, 2), 0u);
  EXPECT_EQ(Differences(sent, held), (std::vector<int>{0}));
}

TEST_F(ParamRowsTest, ABorrowedPriceSeekPageIsListedWhileItLives) {
  clicktrader::TClickTraderParam api;
  EXPECT_EQ(api.CreatePriceSeekPage(1), nullptr);
  VLCtrl* made = api.CreatePriceSeekPage(0);
  ASSERT_NE(made, nullptr);
  auto* page = dynamic_cast<TPriceSeekSet*>(made);
  ASSERT_NE(page, nullptr);
  const std::int64_t id = page->PageId();
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  EXPECT_EQ(logic.PriceSeekPage(id), static_cast<korvane::kit::baseproc*>(page));
  const auto skins = ViewMessages(views_, korvane::kViewPriceSeekParam, korvane::kViewMsgApplySkin);
  EXPECT_FALSE(skins.empty());
  delete page;  // the caller's to free
  EXPECT_EQ(logic.PriceSeekPage(id), nullptr);
  const auto calls = views_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DestroyView 18"), calls.end());
}

// ---- Stop loss ------------------------------------------------------------------------------

TEST_F(ParamRowsTest, TheStopLossGlobalsAreSentOnHideAsEdited) {
  std::vector<std::uint8_t> held(91, 0);
  Put<std::uint32_t>(held, 77, 2);
  Held(4, held);
  auto* page = Host(new TStopLoss());
  page->Show();
  EXPECT_EQ(page->trigBase->Text, L"#934");  // ("SelfDefine", 433)
  TypeInto(page->lossTicks, L"-3");
  Choose(page->profitPrice, 3);
  EXPECT_FALSE(page->profitTicks->GetEnabled());
  page->Hide();
  ASSERT_EQ(Sent("block", 4).size(), 1u);
  const std::string sent = Sent("block", 4)[0].bytes;
  EXPECT_EQ(At<std::int32_t>(sent, 43), -3);
  EXPECT_EQ(At<std::uint32_t>(sent, 38), 3u);
  EXPECT_EQ(At<std::uint32_t>(sent, 77), 2u);
}

TEST_F(ParamRowsTest, WithoutATradeLoginAutomaticStopLossStaysOffAndIsSavedOff) {
  std::vector<std::uint8_t> held(91, 0);
  Held(4, held);
  shell_.tradeLogin = false;
  auto* page = Host(new TStopLoss());
  page->Show();
  ClickOn(page->autoStop);
  EXPECT_FALSE(page->autoStop->GetChecked());
  EXPECT_TRUE(page->Modified());
  page->Hide();
  ASSERT_EQ(Sent("block", 4).size(), 1u);
  EXPECT_EQ(Sent("block", 4)[0].bytes[32], 0);
  shell_.tradeLogin = true;
  page->Show();
  ClickOn(page->autoStop);
  EXPECT_TRUE(page->autoStop->GetChecked());
}

TEST_F(ParamRowsTest, AStopLossRowAlwaysCarriesZeroAtItsFirstNumber) {
  auto* page = Host(new TStopLoss());
  korvane::TStopLossRow shown{};
  std::strcpy(shown.Key, "SHFE|F|AU");
  shown.Value1 = 99;
  shown.Value2 = 1;
  shown.Value3 = 2;
  shown.Value4 = 3;
  shown.Value5 = 4;
  page->ShowRow(&shown);
  page->SaveRow();
  ASSERT_EQ(Sent("save", 4).size(), 1u);
  korvane::TStopLossRow row;
  std::memcpy(&row, Sent("save", 4)[0].bytes.data(), sizeof row);
  EXPECT_STREQ(row.Key, "SHFE|F|AU");
  EXPECT_EQ(row.Value1, 0);
  EXPECT_EQ(row.Value2, 1);
  EXPECT_EQ(row.Value5, 4);
}

}  // namespace
}  // namespace clicktest
