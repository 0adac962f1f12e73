// The click panel's pop-ups: the quantity and price-type cells a point
// picks, the option-type chooser's boxes by commodity and its validity
// group, and the panel itself laid out by its commodity.
#include <cstring>
#include <memory>
#include <string>

#include "CalEdit.h"
#include "Choosers.h"
#include "ClickTraderFixture.h"
#include "LinkText.h"
#include "MouseLogic.h"
#include "ThreeBtnOrder.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "korvane/vorn/VCTextPanel.h"

namespace clicktest {
namespace {

using clicktrader::TPriceFormat;

// Tick and denominator stay at 1, so the cover mode is what differs between the formats the
// chooser tests pass in.
TPriceFormat Format(char coverMode) {
  TPriceFormat f;
  f.coverMode = coverMode;
  f.tick = 1;
  f.denominator = 1;
  return f;
}

TEST(ClickChoosers, QuantityCellsPickTheLowerQuantityOnASharedBorder) {
  clicktrader::TLotPanel panel;
  struct Case {
    int x, y;
    std::int32_t quantity;
  };
  // The border at x 40 belongs to the cell on its left: 39 and 40 both give 1, and 41 gives 3. The
  // outer edges still count as inside, so x 160 gives 10 and y 30 gives 5. One step further, at x
  // 161 or y 31, the answer is 0, meaning no cell.
  const Case cases[] = {{0, 0, 1}, {39, 15, 1}, {40, 15, 1}, {41, 15, 3}, {120, 30, 5}, {160, 29, 10}, {161, 15, 0},
                        {50, 31, 0}};
  for (const Case& c : cases) EXPECT_EQ(panel.QuantityAt(c.x, c.y), c.quantity) << c.x << "," << c.y;
  // Asking for a cell by its point must leave the hovered cell alone, and -1 means none is
  // hovered.
  EXPECT_EQ(panel.Hover(), -1);
}

TEST(ClickChoosers, PriceTypeCellsGiveTheirCodes) {
  clicktrader::TPriceTypePanel panel;
  // The cells come from the panel's size, so weight and size are set before a point is asked for.
  // A panel of 180 by 50 has three columns about 60 wide and two rows about 25 high, which is why
  // the points step by 60 and 25.
  panel.SetFrameWeight(1);
  panel.SetSize(180, 50);
  struct Case {
    int x, y, code;
  };
  // The first six points read the cells row by row. A point on the left or right edge gives 5
  // whatever cell lies beside it: (0, 35) touches the cell of code 4 and (180, 10) that of code 1.
  // A point below the panel gives 0.
  const Case cases[] = {{10, 10, 5}, {70, 10, 2}, {130, 10, 1}, {10, 35, 4}, {70, 35, 3}, {130, 35, 6},
                        {0, 35, 5},  {180, 10, 5}, {70, 80, 0}};
  for (const Case& c : cases) EXPECT_EQ(panel.CodeAt(c.x, c.y), c.code) << c.x << "," << c.y;
  EXPECT_EQ(panel.Hover(), -1);
}

class ClickChooserFormTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
  }
};

TEST_F(ClickChooserFormTest, TheOptionBoxesFollowTheCommodity) {
  clicktrader::TOptionTypeView view;
  ASSERT_TRUE(view.Create(mainForm_, L"", 0, 0));
  clicktrader::TOptionTypePanel* panel = view.Panel();
  struct Case {
    char coverMode;
    bool dFlag;
    // Indexed like Validity(i), so the last entry, for 400, is box 5.
    bool shown[6];  // 125, 126, 127, 128, 129, 400
    bool a, c, d;
    unsigned height;
  };
  // One view serves the three cases in turn, so each case also shows that boxes left visible by
  // the case before are hidden again. The height follows the first row: 102 when A and C or D are
  // shown, 64 when none of them is.
  const Case cases[] = {
      {'C', false, {true, true, true, false, false, true}, true, true, false, 102},
      {'N', false, {true, true, true, true, true, false}, false, false, false, 64},
      {'N', true, {true, true, true, true, true, false}, false, false, true, 102},
  };
  for (const Case& c : cases) {
    view.SetDescriptor(Format(c.coverMode), c.dFlag);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(panel->Validity(i)->IsShow() != 0, c.shown[i]) << c.coverMode << i;
    EXPECT_EQ(panel->Option('A')->IsShow() != 0, c.a) << c.coverMode;
    EXPECT_EQ(panel->Option('C')->IsShow() != 0, c.c) << c.coverMode;
    EXPECT_EQ(panel->Option('D')->IsShow() != 0, c.d) << c.coverMode;
    EXPECT_FALSE(panel->DateBox()->IsShow());
    unsigned w = 0, h = 0;
    view.Popup()->GetSize(w, h);
    EXPECT_EQ(w, 293u);
    EXPECT_EQ(h, c.height) << c.coverMode << c.dFlag;
  }
  // Without a first row the validity boxes start at the top.
  view.SetDescriptor(Format('N'), false);
  // The last case showed the D box, so this descriptor also has to move the validity boxes back
  // up.
  float x = 0, y = 0;
  panel->Validity(0)->GetPos(x, y);
  EXPECT_EQ(y, 8);
  view.Close();
}

TEST_F(ClickChooserFormTest, TheValidityGroupKeepsOneOrNoBoxChecked) {
  clicktrader::TOptionTypeView view;
  ASSERT_TRUE(view.Create(mainForm_, L"", 0, 0));
  clicktrader::TOptionTypePanel* panel = view.Panel();
  view.SetDescriptor(Format('N'), false);
  EXPECT_EQ(panel->GetChoice().validType, '0');
  // Index 4 is the box that needs a date, so choosing it also brings up the date box.
  panel->Validity(4)->DoMsgClick(0, 2, 2);  // 129: until a date
  EXPECT_EQ(panel->GetChoice().validType, '2');
  EXPECT_FALSE(panel->Validity(0)->GetChecked());
  EXPECT_TRUE(panel->DateBox()->IsShow());
  wchar_t tip[16] = {};
  panel->DateBox()->GetTipText(tip, 16);
  EXPECT_STREQ(tip, L"19000101");  // the empty box shows the date's form
  panel->Validity(4)->DoMsgClick(0, 2, 2);  // the current box again: none checked
  EXPECT_EQ(panel->GetChoice().validType, 'N');
  EXPECT_FALSE(panel->DateBox()->IsShow());
  // 129 chosen, then a commodity with open/close: back to the day.
  panel->Validity(4)->DoMsgClick(0, 2, 2);
  // Cover mode 'C' hides box 129. A choice resting on a hidden box could not be seen or changed,
  // so the group falls back to its first box.
  view.SetDescriptor(Format('C'), false);
  EXPECT_EQ(panel->GetChoice().validType, '0');
  EXPECT_EQ(panel->Current(), panel->Validity(0));
  view.Close();
}


TEST_F(ClickChooserFormTest, ThePanelFollowsItsContractCommandsAndQuote) {
  link_.SetCommodityTerms("DCE|F|M", 0, 1.0, 1.0f, 10.0, 1);
  const korvane::TCommodityEntry* commodity = nullptr;
  link_.Api()->GetCommodities("", "DCE|F|M", &commodity, 1, false);
  ASSERT_NE(commodity, nullptr);
  // SetCommodityTerms takes no cover mode, so it is written straight into the link's own entry.
  // This has to happen before the panel reads the commodity.
  const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = 'C';
  link_.AddContract("DCE|F|M|2309");
  link_.AddContract("DCE|F|M|2401");
  link_.SetContractTexts("DCE|F|M|2309", "m2309", "m2309");
  link_.SetContractTexts("DCE|F|M|2401", "m2401", "m2401");
  // A row of list 1 is 113 bytes: the commodity key at 0 and its default quantity as a 32-bit
  // number at 101. The zero fill ends the key.
  std::string quantityRow(113, '\0');
  std::memcpy(quantityRow.data(), "DCE|F|M", 7);
  const std::int32_t four = 4;
  std::memcpy(quantityRow.data() + 101, &four, 4);
  link_.SetConfigList(1, 113, {quantityRow});
  link_.SetUser("10001", "SIM", true);
  const void* record = nullptr;
  link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
  const clicktrader::TAccountChoice account{1, static_cast<const korvane::TUserRecord*>(record), nullptr};

  auto* panel = new clicktrader::ThreeBtnOrder(clicktrader::kClientSelfOrder);
  mainForm_->AddInline(panel);
  panel->SetSize(330, 480);
  ASSERT_NE(panel->LotChooser(), nullptr);
  panel->SetUser(&account);

  clicktrader::LinkCommand command;
  command.contract = "DCE|F|M|2309";
  // With -1 the command leaves the quantity open, and the box takes the 4 of the commodity's
  // configured row.
  command.quantity = "-1";
  panel->ApplyCommand(command);
  EXPECT_EQ(panel->contract, "DCE|F|M|2309");
  wchar_t text[64] = {};
  panel->QuantityBox()->GetText(text, 64);
  EXPECT_STREQ(text, L"4");
  EXPECT_TRUE(panel->Button(clicktrader::OrderButton::Close)->IsShow());

  // Locked: another contract is refused, the same one taken.
  panel->DoMsgMouseUp(0, 190, 15);
  ASSERT_TRUE(panel->Locked());
  command.contract = "DCE|F|M|2401";
  command.quantity = "7";
  panel->ApplyCommand(command);
  EXPECT_EQ(panel->contract, "DCE|F|M|2309");
  command.contract = "DCE|F|M|2309";
  panel->ApplyCommand(command);
  panel->QuantityBox()->GetText(text, 64);
  EXPECT_STREQ(text, L"7");

  // The quote: bid 100, ask 101; price type 1 buys at the bid.
  korvane::TContractData d{};
  std::strncpy(d.Key.Tag, panel->Tag().c_str(), 20);
  std::strcpy(d.Key.UserNo, "10001");
  std::strcpy(d.Key.Sign, "SIM");
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Bid = {1, 100};
  d.Ask = {1, 101};
  d.Last = {1, 100};
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
  // The data message is handed over directly instead of being pumped, so the quote is in place
  // before the price type is set.
  panel->OnHostMessage(clicktrader::kMsgPanelData, 0, 0);
  panel->SetPriceType(1);
  EXPECT_EQ(panel->Button(clicktrader::OrderButton::Buy)->PriceText, L"100");
  EXPECT_EQ(panel->Button(clicktrader::OrderButton::Sell)->PriceText, L"101");
  panel->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 5, 5);
  ASSERT_EQ(link_.SentOrders().size(), 1u);
  korvane::TOrderInsertExReq sent;
  std::memcpy(&sent, link_.SentOrders()[0].bytes.data(), sizeof sent);
  EXPECT_EQ(sent.Insert.OrderPrice, 100);
  EXPECT_EQ(sent.Insert.OrderQty, 7);
  EXPECT_EQ(sent.Insert.Direct, 'B');

  // The ask cell puts its price into the price box, which then prices every button.
  const D2D_RECT_F ask = panel->QuoteCell(0, true);
  // Five units inside the corner keeps the point clear of the cell's border. The buy button then
  // moves from the bid of 100 to 101, so a price in the box outranks price type 1.
  panel->DoMsgMouseUp(0, static_cast<int>(ask.left + 5), static_cast<int>(ask.top + 5));
  panel->PriceSpin()->GetText(text, 64);
  EXPECT_STREQ(text, L"101");
  EXPECT_EQ(panel->Button(clicktrader::OrderButton::Buy)->PriceText, L"101");
  Pump();
}

}  // namespace
}  // namespace clicktest
