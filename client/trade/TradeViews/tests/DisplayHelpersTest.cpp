// The display core's small pieces: the strategy log's row container, the
// contract keys and price comparison the views use, the themed creators'
// colours by skin, the position menu frame and the browser stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BaseFrame.h"
#include "Browser.h"
#include "ControlsFixture.h"
#include "DataView.h"
#include "Edits.h"
#include "KitBuild.h"
#include "KitContractKey.h"
#include "Lists.h"
#include "LogContainer.h"
#include "Numbers.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "ThemeControls.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace tvtest {
namespace {

using tradeviews::TLogContainer;

std::array<std::uint8_t, 272> LogRow(std::int32_t key, std::uint8_t fill) {
  std::array<std::uint8_t, 272> row{};
  row.fill(fill);
  std::memcpy(row.data() + 67, &key, sizeof key);
  return row;
}

std::int32_t KeyOf(const void* row) {
  std::int32_t key = 0;
  std::memcpy(&key, static_cast<const std::uint8_t*>(row) + 67, sizeof key);
  return key;
}

TEST(LogContainerTest, RowsKeptOncePerLogNumberInOrder) {
  TLogContainer log;
  korvane::IDataContainer& rows = log;
  for (std::int32_t key : {5, 2, 9}) {
    const auto row = LogRow(key, std::uint8_t(key));
    rows.Add(row.data());
  }
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(KeyOf(rows.At(0)), 2);
  EXPECT_EQ(KeyOf(rows.At(2)), 9);
  EXPECT_THROW(rows.At(3), std::out_of_range);

  const auto again = LogRow(2, 0xAB);
  rows.Add(again.data());
  rows.Add(nullptr);
  rows.Reserve(100);
  EXPECT_EQ(rows.Count(), 3) << "one copy per number";
  EXPECT_EQ(static_cast<const std::uint8_t*>(rows.At(0))[0], 0xAB) << "the second row's bytes";
  EXPECT_NE(rows.At(0), again.data()) << "a copy, not the caller's row";
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_THROW(rows.At(0), std::out_of_range);
}

TEST(ContractHelpersTest, KeysOfContractTexts) {
  struct Case {
    const char* text;
    char type;
    const char* commodity;
    const char* contract1;
    char flag1;
    const char* strike1;
    const char* contract2;
  } cases[] = {
      {"SHFE|F|CU", 'F', "CU", "", 'N', "", ""},
      {"ZCE|M|SR|405", 'M', "SR", "405", 'N', "", "405"},
      {"SHFE|O|CU|2405", 'O', "CU", "", 'N', "", ""},
      // The later of the first P and the first C splits the leg.
      {"SHFE|O|CU|P2405C700", 'O', "CU", "P2405", 'C', "700", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    korvane::TContractKey key{};
    korvane::common::ContractTextToKey(c.text, key);
    EXPECT_EQ(key.CommodityType, c.type);
    EXPECT_STREQ(key.CommodityNo, c.commodity);
    EXPECT_STREQ(key.ContractNo1, c.contract1);
    EXPECT_EQ(key.CallOrPutFlag1, c.flag1);
    EXPECT_STREQ(key.StrikePrice1, c.strike1);
    EXPECT_STREQ(key.ContractNo2, c.contract2);
    EXPECT_EQ(key.CallOrPutFlag2, 'N');
  }
}

TEST(ContractHelpersTest, NearlyEqualPrices) {
  struct Case {
    double a, b, eps;
    bool equal;
  } cases[] = {
      {0, 1e-13, 0, true},          {100, 100.0000001, 0, false}, {1e6, 1e6 + 1e-7, 0, true},
      {1.5, 1.52, 0.05, true},      {1.5, 1.6, 0.05, false},      {-3, -3, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(tradeviews::IsNearlyEqual(c.a, c.b, c.eps), c.equal) << c.a << " " << c.b;
}

// ---- Creators --------------------------------------------------------------------

bool Same(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return std::abs(a.r - b.r) < 1e-4 && std::abs(a.g - b.g) < 1e-4 && std::abs(a.b - b.b) < 1e-4;
}

class CreatorsTest : public ControlsTest {};

TEST_F(CreatorsTest, EachCreatorTakesItsColourIdsForTheSkin) {
  using namespace korvane::kit;
  struct Case {
    const char* what;
    int id;
    bool lightKept;  // the colour ignores skin 1 for a light control
    D3DCOLORVALUE (*read)(VLCtrl* parent, bool light);
  } cases[] = {
      {"read-only box text", 6, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeDownBoxRO(p, L"x", l)->GetTextColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"read-only box back", 11, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeDownBoxRO(p, L"x", l)->GetBackColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"check frame", 9, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeCheck(p, L"x", l)->GetFrameColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"check background", 11, true, [](VLCtrl* p, bool l) { return tradeviews::CreateThemeCheck(p, L"x", l)->BoxBack; }},
      {"number edit back", 0, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeNumberEdit(p, l)->GetBackColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"number edit hover frame", 9, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeNumberEdit(p, l)->GetFrameColor(c, VC_STATUS_HOVER);
         return c;
       }},
      {"button normal back", 17, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeButton(p, L"OK", l)->GetBackColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"button pressed back", 16, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeButton(p, L"OK", l)->GetBackColor(c, VC_STATUS_DOWN);
         return c;
       }},
      {"edit frame", 1, true, [](VLCtrl* p, bool l) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeEdit(p, l)->GetFrameColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"combo text (always light)", 6, true, [](VLCtrl* p, bool) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeDownBox(p, 13)->GetTextColor(c, VC_STATUS_NORMAL);
         return c;
       }},
      {"combo hover frame (never light)", 9, false, [](VLCtrl* p, bool) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeDownBox(p, 13)->GetFrameColor(c, VC_STATUS_HOVER);
         return c;
       }},
      {"spin edit hover frame (never light)", 9, false, [](VLCtrl* p, bool) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeSpinEdit(p)->GetFrameColor(c, VC_STATUS_HOVER);
         return c;
       }},
      {"label text (always light)", 6, true, [](VLCtrl* p, bool) {
         D3DCOLORVALUE c{};
         tradeviews::CreateThemeLabel(p, L"x", 13)->GetTextColor(c, VC_STATUS_NORMAL);
         return c;
       }},
  };
  const tradeviews::TColorTable& table = tradeviews::GetColorTable();
  auto column = [&](int id, unsigned col) {
    const tradeviews::Rgba c = table.GetColor(id, col, false);
    return D3DCOLORVALUE{c.r, c.g, c.b, c.a};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell_.skinId = 0;
    EXPECT_TRUE(Same(c.read(form->GetInline(), false), column(c.id, 0))) << "skin 0";
    shell_.skinId = 1;
    EXPECT_TRUE(Same(c.read(form->GetInline(), true), column(c.id, c.lightKept ? 0 : 1))) << "skin 1, keep-light";
    if (c.id != 1) {  // id 1 has one value in both columns
      EXPECT_FALSE(Same(column(c.id, 0), column(c.id, 1))) << "the id tells the skins apart";
    }
  }
  shell_.skinId = 0;
  // A number edit as made: the kit's defaults of the trade views.
  TNumberEdit* edit = tradeviews::CreateThemeNumberEdit(form->GetInline(), false);
  EXPECT_EQ(TextOf(edit), L"1");
  EXPECT_EQ(edit->MaxValue, 9999);
  EXPECT_EQ(edit->RangeCheck, 1);
  EXPECT_FALSE(edit->AllowMinus || edit->AllowDecimal);
}

TEST_F(CreatorsTest, AThemedPageDrawsItsControlsInTheirColours) {
  using namespace korvane::kit;
  VLCtrl* page = form->GetInline();
  // Sized as a control (VCBaseCtrl::SetSize), so the size reaches its layout.
  auto place = [](VCBaseCtrl* c, float x, float y, float w, float h) {
    c->SetPos(x, y);
    c->SetSize(w, h);
  };
  place(tradeviews::CreateThemeLabel(page, L"Account", 13), 20, 20, 90, 24);
  TEdit* edit = tradeviews::CreateThemeEdit(page, false);
  place(edit, 120, 20, 140, 24);
  place(tradeviews::CreateThemeLabel(page, L"Lots", 13), 20, 54, 90, 24);
  place(tradeviews::CreateThemeNumberEdit(page, false), 120, 54, 140, 24);
  place(tradeviews::CreateThemeLabel(page, L"Price", 13), 20, 88, 90, 24);
  TComBox* box = tradeviews::CreateThemeDownBox(page, 13);
  place(box, 120, 88, 140, 24);
  box->AddItem(L"Last", 0, L"1");
  box->AddItem(L"Opposite", 0, L"2");
  box->SetCurSel(0);
  place(tradeviews::CreateThemeSpinEdit(page), 120, 122, 140, 24);
  place(tradeviews::CreateThemeDownBoxRO(page, L"SHFE", false), 120, 156, 140, 24);
  place(tradeviews::CreateThemeCheck(page, L"Confirm before sending", false), 20, 190, 240, 24);
  VCButton* ok = tradeviews::CreateThemeButton(page, L"OK", false);
  place(ok, 180, 230, 80, 28);
  Pump();
  EXPECT_TRUE(vorntest::ColorNear(Px(250, 240), tradeviews::ThemeColour(17, false), 3)) << "the button's back";
  EXPECT_TRUE(vorntest::ColorNear(Px(250, 30), tradeviews::ThemeColour(0, false), 3)) << "the edit's back";
  // "OK" in the middle of its button (180, 230, 80 x 28) both ways.
  const Ink okInk = InkIn(181, 231, 259, 257, tradeviews::ThemeColour(17, false));
  ASSERT_FALSE(okInk.Empty()) << "the button's text";
  EXPECT_NEAR(okInk.MidX(), 220, 1.5f);
  EXPECT_NEAR(okInk.MidY(), 244, 1.5f);
  // The combo's own arrow: a small triangle 5 from its right edge.
  bool arrow = false;
  form->Redraw();
  for (int x = 240; x < 258; ++x)
    for (int y = 96; y < 106; ++y)
      arrow = arrow || vorntest::ColorNear(vorntest::Pixel(form, x, y), tradeviews::ThemeColour(6, true), 40);
  EXPECT_TRUE(arrow) << "the combo draws its arrow";
}

// ---- Position menu -----------------------------------------------------------------

// A position dialog page that records what it was made with; the frame
// closes itself once shown.
class HoldPage final : public VCBaseCtrl, public korvane::IBaseCtrl {
 public:
  static int lastKind;
  void SetSize(float w, float h) override { VCBaseCtrl::SetSize(w, h); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}
};
int HoldPage::lastKind = 0;

struct FrameSeen {
  std::wstring title;
  int x = 0, y = 0, w = 0, h = 0;
  int shown = 0;
};
FrameSeen g_frame;

class FrameReader final : public VLForm {
 public:
  FrameReader() : VLForm(nullptr) {}
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {
    auto* frame = static_cast<korvane::IBaseFrm*>(tradeviews::GetDataView().popup);
    if (frame == nullptr) return;
    auto* base = dynamic_cast<funcpanels::BaseFrame*>(frame);
    if (base != nullptr) g_frame.title = base->Bar()->Title();
    frame->GetPos(&g_frame.x, &g_frame.y);
    frame->GetSize(&g_frame.w, &g_frame.h);
    ++g_frame.shown;
    frame->Hide();
  }
};

TEST_F(CreatorsTest, ThePositionMenuIsTitledByKindAndCentredOnItsControl) {
  auto* anchor = new VCBaseCtrl();
  anchor->SetPos(300, 200);
  anchor->SetSize(400, 300);
  form->AddInline(anchor);
  tradeviews::SetHoldMenuPageMaker(nullptr);
  tradeviews::ShowHoldMenu(anchor, nullptr, 25, nullptr, 388, 150, 0);
  EXPECT_EQ(tradeviews::GetDataView().popup, nullptr) << "no page: nothing shown";

  tradeviews::SetHoldMenuPageMaker([](int kind, const void*, std::uint8_t, void*) -> korvane::IBaseCtrl* {
    HoldPage::lastKind = kind;
    return new HoldPage();
  });
  auto* reader = new FrameReader();
  const int titled[11] = {2, 9, 10, 11, 12, 23, 16, 17, 18, 21, 22};
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  for (int kind = 24; kind <= 35; ++kind) {
    SCOPED_TRACE(kind);
    g_frame = {};
    reader->PostUserMsg(1500, 0, 0);
    tradeviews::ShowHoldMenu(anchor, nullptr, kind, nullptr, 234, 158, 0);
    EXPECT_EQ(g_frame.shown, 1);
    EXPECT_EQ(HoldPage::lastKind, kind);
    const std::wstring expected = kind == 24 ? L"" : L"#" + std::to_wstring(355 + titled[kind - 25]);
    EXPECT_EQ(g_frame.title, expected);
    EXPECT_EQ(g_frame.w, 234);
    EXPECT_EQ(g_frame.x, fx + 300 + (400 - 234) / 2);
    EXPECT_EQ(g_frame.y, fy + 200 + (300 - 158) / 2);
    EXPECT_EQ(tradeviews::GetDataView().popup, nullptr) << "released after the modal show";
  }
  tradeviews::SetHoldMenuPageMaker(nullptr);
  reader->Close();
  Pump();
}

// ---- Browser -----------------------------------------------------------------------

// The browser with a recording opener first on PATH.
class BrowserTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    opener_ = std::make_unique<RecordingOpener>(folder_);
    browser = new tradeviews::TBrowser();
    browser->SetPos(10, 10);
    browser->SetSize(400, 200);
    browser->Hide();
    form->AddInline(browser);
  }
  void TearDown() override {
    opener_.reset();
    ControlsTest::TearDown();
  }
  std::vector<std::string> Opened(std::size_t count) { return opener_->Lines(count); }
  tradeviews::TBrowser* browser = nullptr;
  std::unique_ptr<RecordingOpener> opener_;
};

TEST_F(BrowserTest, EachRequestOpensItsAddressOnce) {
  browser->SetUrl(L"https://example.org/report");
  browser->Show();
  browser->Hide();
  browser->Show();
  Pump();
  EXPECT_EQ(browser->Opened(), 0) << "showing and hiding open nothing";

  struct Step {
    const wchar_t* url;
    int request;
    bool opens;
  } steps[] = {
      {L"https://example.org/report", 7, true},
      {L"https://example.org/report", 7, false},  // a second answer to request 7
      {L"https://example.org/report", 8, true},
      {L"https://example.org/other", 8, true},
      {L"/tmp/korvane report.html", 9, true},
      {L"javascript:alert(1)", 10, false},
  };
  for (const Step& s : steps) EXPECT_EQ(browser->Navigate(s.url, s.request), s.opens) << s.request;
  EXPECT_EQ(browser->Opened(), 4);
  // Each opener is a process of its own: they may finish in any order.
  std::vector<std::string> opened = Opened(4);
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"file:///tmp/korvane report.html", "https://example.org/other",
                                              "https://example.org/report", "https://example.org/report"}));
  // The user's click on the shown address opens it again; the refused one stays refused.
  browser->SetUrl(L"https://example.org/other");
  Click(100, 20);
  EXPECT_EQ(browser->Opened(), 5);
}

}  // namespace
}  // namespace tvtest
