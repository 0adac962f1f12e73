// The grid order window's choosers: the account chooser's search by text,
// the flat drop-downs that open on any click, and the dimming overlay.
#include <memory>

#include "ClickTraderFixture.h"
#include "GridChoosers.h"
#include "MouseLogic.h"
#include "TestForms.h"
#include "Theme.h"

namespace clicktest {
namespace {

class GridChoosersTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
  }
};

TEST_F(GridChoosersTest, TheAccountChooserFindsItsItemInEitherCase) {
  clicktrader::TLegelCombox chooser;
  clicktrader::TAccountChoice a{1, nullptr, nullptr}, b{1, nullptr, nullptr};
  chooser.AddAccount(L"Sim10001", &a);
  chooser.AddAccount(L"SIM20002", &b);
  struct Case {
    const wchar_t* text;
    bool found;
    const clicktrader::TAccountChoice* chosen;
  };
  const Case cases[] = {{L"sim20002", true, &b}, {L"SIM10001", true, &a}, {L"sim1000", false, &a},
                        {L"Sim100011", false, &a}, {L"", false, &a}};
  for (const Case& c : cases) {
    EXPECT_EQ(chooser.SelectByText(c.text), c.found) << c.text;
    EXPECT_EQ(chooser.CurrentAccount(), c.chosen) << c.text;
  }
}

TEST_F(GridChoosersTest, AFlatDropDownOpensOnAClickAndADisabledPageShowsThroughDimmed) {
  auto* box = clicktrader::NewGridCombox(nullptr);
  mainForm_->AddInline(box);
  box->SetPos(20, 20);
  static_cast<VCBaseCtrl*>(box)->SetSize(60, 25);
  box->AddItem(L"O", 0, L"");
  box->AddItem(L"C", 1, L"");
  box->SetCurSel(0);
  auto* overlay = new clicktrader::TDisableView();
  mainForm_->AddInline(overlay);
  overlay->SetPos(200, 20);
  overlay->SetSize(50, 50);
  mainForm_->Show();
  Pump();
  // The corner mark in the text colour, the box's face in its own.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 20 + 56, 20 + 20), clicktrader::Theme(clicktrader::TextColor), 40))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 76, 40));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 22, 22), clicktrader::Theme(clicktrader::FrameColor)))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 22, 22));
  const std::uint32_t under = vorntest::Pixel(mainForm_, 150, 40);
  const std::uint32_t dimmed = vorntest::Pixel(mainForm_, 225, 45);
  EXPECT_NE(under, dimmed);
  D3DCOLORVALUE back{((under >> 16) & 255) / 255.0f, ((under >> 8) & 255) / 255.0f, (under & 255) / 255.0f, 1};
  const D3DCOLORVALUE grey = clicktrader::Theme(clicktrader::GreyColor);
  const D3DCOLORVALUE half{(back.r + grey.r) / 2, (back.g + grey.g) / 2, (back.b + grey.b) / 2, 1};
  EXPECT_TRUE(vorntest::ColorNear(dimmed, half, 3)) << vorntest::Describe(dimmed);
  EXPECT_FALSE(box->IsDown());
  box->DoMsgClick(0, 30, 10);
  Pump();
  EXPECT_TRUE(box->IsDown());
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/grid-choosers.png");
}

}  // namespace
}  // namespace clicktest
