// The dialog on its form, driven in process through the window layer's own
// input: typing, leaving boxes, clicking the buttons and the link; and the
// screenshots of both sizes in the three languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CalcDialog.h"
#include "CalcForm.h"
#include "TestForms.h"
#include "Texts.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"
#include "korvane/vorn/VCDropDown.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCListCtrl.h"

namespace optiondesk {
namespace {

std::wstring TextOf(VCBaseCtrl* c) {
  wchar_t buf[512] = {};
  static_cast<VCPanel*>(c)->GetText(buf, 512);
  return buf;
}

class CalcFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    const char* lang = std::getenv("LANG");
    savedLang_ = lang ? lang : "";
    setenv("LANG", "en_US.UTF-8", 1);
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->Close();
      Pump();
    }
    dialog_.reset();
    setenv("LANG", savedLang_.c_str(), 1);
    SetRequestedLanguage(0);
  }
  void Open(std::vector<std::string> entries) {
    entries.insert(entries.begin(), "OptionDesk");
    ApplyLanguageEntry(entries);
    dialog_ = std::make_unique<CdlgDlg>(entries, 1798516800);
    form_ = new CalcForm(*dialog_);
    form_->ShowBox = [this](const std::wstring& text, const std::wstring& caption) {
      boxes_.push_back(text);
      captions_.push_back(caption);
    };
    form_->Open();
    dialog_->InitControls();
    Pump();
  }
  void Click(int id) {
    int x = 0, y = 0;
    ASSERT_TRUE(form_->CentreOf(id, &x, &y)) << id;
    vorntest::MouseMove(form_, x, y);
    vorntest::MouseDown(form_, x, y);
    vorntest::MouseUp(form_, x, y);
    Pump();
  }
  void Type(int id, const std::wstring& text) {
    Click(id);
    auto* edit = static_cast<VCEdit*>(form_->Control(id));
    edit->SelectAll();
    vorntest::KeyDown(form_, 0x2E);  // Delete: the selection goes
    vorntest::KeyUp(form_, 0x2E);
    vorntest::TypeText(form_, text);
    Pump();
  }
  // Input, then the leave it causes, then the change shown: each step posts the next.
  static void Pump() {
    for (int i = 0; i < 4; ++i) vorntest::RunUntilIdle();
  }
  std::wstring Shown(int id) { return TextOf(form_->Control(id)); }
  void Shot(const std::string& name) {
    const std::string path = vorntest::InstallDir() + "/" + name;
    ASSERT_TRUE(vorntest::BackBuffer(form_)->SavePng(path));
    if (const char* keep = std::getenv("OPTIONDESK_SHOTS")) {
      const std::string copy = std::string("cp '") + path + "' '" + keep + "/'";
      ASSERT_EQ(std::system(copy.c_str()), 0);
    }
  }

  std::string savedLang_;
  std::unique_ptr<CdlgDlg> dialog_;
  CalcForm* form_ = nullptr;
  std::vector<std::wstring> boxes_, captions_;
};

TEST_F(CalcFormTest, TheGridsVectorOpensComputedOnTheForm) {
  Open({"F", "1", "1", "600", "600", "252", "3", "20", "50", "10", "10", "35", "0.00001", "2052"});
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Shown(kIdCallPrice), L"38.9180");
  EXPECT_EQ(Shown(kIdPutPrice), L"38.9180");
  EXPECT_EQ(Shown(kIdCallDelta), L"0.5222");
  EXPECT_EQ(Shown(kIdPutDelta), L"-0.4573");
  EXPECT_EQ(Shown(kIdDays), L"252");
  EXPECT_EQ(Shown(kIdModel), L"欧式Black-Scholes");
  EXPECT_TRUE(static_cast<VCCheckBox*>(form_->Control(kIdValidDays))->GetChecked());
  EXPECT_FALSE(form_->Control(kIdExpiryDate)->GetEnabled());
  EXPECT_TRUE(form_->Control(kIdDays)->GetEnabled());
}

// The desktop names the form with icon 128 too, not only our caption bar.
TEST_F(CalcFormTest, TheFormCarriesIcon128ForTheDesktop) {
  Open({"F", "1", "1", "600", "600", "252", "3", "20", "50", "10", "10", "35", "0.00001", "2052"});
  ASSERT_NE(form_->GetHwnd(), nullptr);
  const SIZE size = form_->GetHwnd()->IconSize();
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(size.cy, 40);
}

TEST_F(CalcFormTest, ARefusedEntryIsShownInTheInterfaceLanguageAndNothingIsComputed) {
  Open({"F", "1", "1", "600", "", "252", "3", "20", "50", "10", "10", "35", "0.000010", "1028"});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], L"啟動參數5（執行價格）缺失或無效：（空）");
  EXPECT_EQ(captions_[0], L"期權計算器");
  EXPECT_EQ(Shown(kIdCallPrice), L"");
}

TEST_F(CalcFormTest, TypingLeavingAndCalculating) {
  Open({});
  EXPECT_EQ(Shown(kIdUnderlying), L"600");
  Type(kIdUnderlying, L"6a5x0");  // letters never reach the box
  EXPECT_EQ(Shown(kIdUnderlying), L"650");
  Type(kIdStrike, L"1.2.3");
  Click(kIdRate);  // leaving the strike checks it
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], L"Malicious Flow");
  EXPECT_EQ(form_->GetFocusCtrl(), form_->Control(kIdStrike));
  Type(kIdStrike, L"600");
  Click(kIdCalculate);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_NE(Shown(kIdCallPrice), L"");
  // Enter and Esc close nothing; keys in a result box change nothing.
  vorntest::KeyDown(form_, 0x1B);
  vorntest::KeyDown(form_, 0x0D);
  Pump();
  EXPECT_TRUE(form_->IsShow());
  const std::wstring price = Shown(kIdCallPrice);
  Click(kIdCallPrice);
  vorntest::TypeText(form_, L"99");
  vorntest::KeyDown(form_, 0x08);
  Pump();
  EXPECT_EQ(Shown(kIdCallPrice), price);
}

// A pick in the model list's drop-down: the dialog prices with the model shown.
TEST_F(CalcFormTest, TheModelListChoosesTheModelPriced) {
  Open({});
  EXPECT_EQ(Shown(kIdModel), L"American BAW");
  Click(kIdModel);
  auto* box = static_cast<VCComboBox*>(form_->Control(kIdModel));
  ASSERT_TRUE(box->IsDown());
  VLCtrl* list = box->GetList();
  float lx = 0, ly = 0, lw = 0, lh = 0;
  ASSERT_TRUE(list->GetFormPos(lx, ly));
  list->GetSize(lw, lh);
  VLForm* listForm = list->GetOwnerForm();
  const int x = int(lx + lw / 2), y = int(ly + lh * 3 / 4);  // the second of two rows
  vorntest::MouseMove(listForm, x, y);
  vorntest::MouseDown(listForm, x, y);
  vorntest::MouseUp(listForm, x, y);
  Pump();
  EXPECT_EQ(Shown(kIdModel), L"European Black-Scholes");
  EXPECT_EQ(dialog_->Model(), 1);
  Click(kIdCalculate);
  EXPECT_EQ(Shown(kIdCallPrice), L"38.9180");
}

TEST_F(CalcFormTest, AdvancedTogglesTheHeightAtTheSeparator) {
  Open({});
  unsigned w = 0, compact = 0, full = 0;
  form_->GetSize(w, compact);
  EXPECT_FALSE(form_->Control(kIdSteps)->IsShow());
  Click(kIdAdvanced);
  form_->GetSize(w, full);
  EXPECT_GT(full, compact);
  EXPECT_TRUE(form_->Control(kIdSteps)->IsShow());
  const ControlEntry* separator = FindControl(kIdSeparator);
  EXPECT_EQ(compact, unsigned(separator->y + CalcForm::kCaptionHeight));
  Click(kIdAdvanced);
  form_->GetSize(w, full);
  EXPECT_EQ(full, compact);
}

TEST_F(CalcFormTest, ScreenshotsInTheThreeLanguages) {
  for (const char* language : {"1033", "2052", "1028"}) {
    Open({"F", "0", "1", "600", "600", "252", "3", "20", "50", "10", "10", "35", "0.000010", language});
    Shot(std::string("optiondesk-compact-") + language + ".png");
    Click(kIdAdvanced);
    Click(kIdCalculateImplied);
    Shot(std::string("optiondesk-full-") + language + ".png");
    EXPECT_EQ(Shown(kIdCallImplied), L"5.1164") << language;
    form_->Close();
    Pump();
    form_ = nullptr;
  }
}

// Each drop-down shows its arrow: a patch of dark pixels at the right end of
// the box, where its button sits, on the drawn form.
TEST_F(CalcFormTest, TheDropDownsShowTheirArrows) {
  Open({});
  for (int id : {kIdModel, kIdDaysUnit, kIdContractType, kIdDividendPeriod}) {
    auto* box = static_cast<VCComboBox*>(form_->Control(id));
    ASSERT_TRUE(box->IsShowButton()) << id;
    float x = 0, y = 0, w = 0, h = 0;
    box->GetFormPos(x, y);
    box->GetSize(w, h);
    int dark = 0;
    for (int py = int(y) + 2; py < int(y + h) - 2; ++py)
      for (int px = int(x + w) - 24; px < int(x + w) - 2; ++px) {
        const uint32_t p = vorntest::Pixel(form_, px, py);
        if (platform::gfx::PixelR(p) < 160 && platform::gfx::PixelG(p) < 160 && platform::gfx::PixelB(p) < 160) ++dark;
      }
    EXPECT_GE(dark, 4) << "no arrow drawn in box " << id << " (box " << x << "," << y << " " << w << "x" << h << ")";
  }
}

// A calendar closed without a day picked is a close-up: the days box is
// worked out again from the dates and shown as after a pick ("%0.2f" years,
// where the unit change showed four decimals).
TEST_F(CalcFormTest, ClosingTheCalendarWithoutAPickIsACloseUp) {
  Open({});
  Click(kIdValidDays);
  dialog_->OnDaysUnitChange(1);
  Pump();
  EXPECT_EQ(Shown(kIdDays), L"0.6904");
  Click(kIdValidDays);
  ASSERT_FALSE(static_cast<VCCheckBox*>(form_->Control(kIdValidDays))->GetChecked());
  auto* expiry = static_cast<korvane::kit::TCalEdit*>(form_->Control(kIdExpiryDate));
  float fx = 0, fy = 0;
  ASSERT_TRUE(expiry->GetFormPos(fx, fy));
  const int x = int(fx + (expiry->IconRect.left + expiry->IconRect.right) / 2);
  const int y = int(fy + (expiry->IconRect.top + expiry->IconRect.bottom) / 2);
  vorntest::MouseMove(form_, x, y);
  vorntest::MouseDown(form_, x, y);
  vorntest::MouseUp(form_, x, y);
  Pump();
  ASSERT_TRUE(expiry->Calendar->Shown);
  const std::wstring date = Shown(kIdExpiryDate);
  expiry->Calendar->Calendar->KillFocus();
  Pump();
  EXPECT_FALSE(expiry->Calendar->Shown);
  EXPECT_EQ(Shown(kIdExpiryDate), date);
  EXPECT_EQ(Shown(kIdDays), L"0.69");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace optiondesk
