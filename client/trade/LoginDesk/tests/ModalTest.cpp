// The pop-up dialog base on real forms: where it sits on the main form,
// closing by the close glyph's edge, restoring a minimised main form, the
// close glyph's hover repaints and colours with and without the icon font,
// what reaches the dialog, and that it takes its form with it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "MainShellStubs.h"
#include "Modal.h"

namespace logintest {
namespace {

class MainFormShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* main = nullptr;
  VLForm* GetMainForm() override { return main; }
};

// Counts its paints and keeps what reaches it.
class CountingDialog final : public logindesk::TModal {
 public:
  int paints = 0;
  std::vector<int> notes;
  std::vector<unsigned> messages;
  void OnCtrlNotify(int event, void*, std::int64_t) override { notes.push_back(event); }
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override { messages.push_back(id); }

 protected:
  void OnPaintContent(logindesk::TPainter&, float, float) override { ++paints; }
};

class ModalTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    main = new VLForm(nullptr);
    main->SetPos(100, 50);
    main->SetSize(800, 600);
    main->Show();
    shell.main = main;
    logindesk::GetLoginGlobals().mainShell = &shell;
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    vorntest::RunUntilIdle();  // the closed dialogs' forms go first
    logindesk::GetLoginGlobals().mainShell = nullptr;
    ControlsTest::TearDown();
    delete main;
    vorntest::RunUntilIdle();
  }
  VLForm* Open(CountingDialog& dialog, int w, int h) {
    EXPECT_TRUE(dialog.Create(login, L"Change password", w, h));
    dialog.Show(true);
    vorntest::RunUntilIdle();
    return dialog.Popup();
  }
  MainFormShell shell;
  VLForm* main = nullptr;
};

TEST_F(ModalTest, ADialogIsNamedByItsTitleAndCentredOnTheMainFormOrAtItsLeftEdge) {
  struct Case {
    int w, h, x, y;
  } cases[] = {{300, 200, 350, 250}, {1000, 700, 100, 50}, {1000, 200, 100, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    CountingDialog dialog;
    ASSERT_TRUE(dialog.Create(login, L"修改密码", c.w, c.h));
    wchar_t caption[32] = {};
    dialog.Popup()->GetCaption(caption, 32);
    EXPECT_STREQ(caption, L"修改密码") << "the desktop names the dialog by its title";
    int x = 0, y = 0;
    dialog.Popup()->GetPos(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(ModalTest, AMouseUpOnTheCloseRectanglesEdgeClosesTheDialog) {
  for (const auto& point : {std::pair{290, 25}, std::pair{275, 7}}) {
    CountingDialog dialog;
    VLForm* popup = Open(dialog, 300, 200);
    const D2D_RECT_F r = dialog.CloseRect();
    EXPECT_EQ(r.left, 275);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 290);
    EXPECT_EQ(r.bottom, 25);
    ClickOn(popup, 150, 100);
    ASSERT_NE(dialog.Popup(), nullptr) << "the content is not the close glyph";
    ClickOn(popup, point.first, point.second);
    EXPECT_EQ(dialog.Popup(), nullptr);
    vorntest::RunUntilIdle();
  }
}

TEST_F(ModalTest, AMinimisedMainFormIsRestoredFirst) {
  main->ShowMin();
  vorntest::RunUntilIdle();
  ASSERT_TRUE(main->IsMin());
  CountingDialog dialog;
  ASSERT_TRUE(dialog.Create(login, L"t", 300, 200));
  EXPECT_FALSE(main->IsMin());
}

TEST_F(ModalTest, TheCloseGlyphRepaintsOncePerHoverChangeInItsColours) {
  CountingDialog dialog;
  VLForm* popup = Open(dialog, 300, 200);
  const int x0 = 274, y0 = 6, x1 = 292, y1 = 27;
  EXPECT_GT(CountNear(popup, x0, y0, x1, y1, Entry(3), 30), 3) << "the close glyph in entry 3";
  EXPECT_GT(CountNear(popup, 10, 5, 30, 25, Entry(3), 30), 3) << "the logo glyph";

  // A repaint asked for lands within a few rounds of the loop.
  auto settle = [] {
    for (int i = 0; i < 4; ++i) vorntest::RunUntilIdle();
  };
  vorntest::MouseMove(popup, 150, 100);
  settle();
  const int before = dialog.paints;
  vorntest::MouseMove(popup, 160, 110);
  settle();
  EXPECT_EQ(dialog.paints, before) << "no change, no paint";
  vorntest::MouseMove(popup, 280, 15);
  settle();
  EXPECT_TRUE(dialog.CloseHover());
  EXPECT_EQ(dialog.paints, before + 1);
  vorntest::MouseMove(popup, 282, 16);
  settle();
  EXPECT_EQ(dialog.paints, before + 1);
  EXPECT_GT(CountNear(popup, x0, y0, x1, y1, Entry(4), 30), 3) << "hovered: entry 4";
  vorntest::MouseMove(popup, 150, 100);
  settle();
  EXPECT_FALSE(dialog.CloseHover());
  EXPECT_EQ(dialog.paints, before + 3) << "one for the check above, one for the change";
  SaveIfFailed(popup, "dialog");
}

// In both skins the title, the logo and the close glyph (entry 3, white)
// stand out on the title band: the dark skin's entry 19 is white too.
TEST_F(ModalTest, TheTitleBandContrastsWithItsTitleAndGlyphsInBothSkins) {
  for (int skin : {0, 2}) {
    SCOPED_TRACE(skin);
    logindesk::FillLoginPalette(skin);
    CountingDialog dialog;
    VLForm* popup = Open(dialog, 300, 200);
    const std::uint32_t bandPixel = Px(popup, 240, 3);  // between the title and the close glyph
    const D3DCOLORVALUE& white = Entry(3);
    EXPECT_FALSE(vorntest::ColorNear(bandPixel, white, 60)) << "the band is not white";
    EXPECT_TRUE(vorntest::ColorNear(bandPixel, Entry(logindesk::TModal::kTitleBandEntry), 2));
    const D3DCOLORVALUE band = Entry(logindesk::TModal::kTitleBandEntry);
    EXPECT_GT(CountInk(popup, 274, 6, 292, 27, band), 3) << "the close glyph shows on the band";
    EXPECT_GT(CountInk(popup, 10, 5, 30, 25, band), 3) << "the logo glyph";
    EXPECT_GT(CountInk(popup, 37, 2, 200, 29, band), 10) << "the title";
    EXPECT_TRUE(PxNear(popup, 150, 100, white)) << "the body stays white";
    if (const char* shots = std::getenv("KORVANE_SCREENSHOT_DIR"))
      vorntest::BackBuffer(popup)->SavePng(std::string(shots) + "/logindesk-dialog-skin" + std::to_string(skin) + ".png");
    SaveIfFailed(popup, skin == 0 ? "light" : "dark");
    dialog.Close();
    vorntest::RunUntilIdle();
  }
  logindesk::FillLoginPalette(0);
}

TEST_F(ModalTest, WithoutTheIconFontTheDialogPaintsWithoutGlyphs) {
  const std::string empty = vorntest::InstallDir() + "/no-font";
  std::filesystem::create_directories(empty + "/config");
  logindesk::ReleaseLoginIconFont();
  EXPECT_FALSE(logindesk::InstallLoginIconFont(empty));
  CountingDialog dialog;
  VLForm* popup = Open(dialog, 300, 200);
  EXPECT_GT(dialog.paints, 0);
  const D3DCOLORVALUE& band = Entry(logindesk::TModal::kTitleBandEntry);
  EXPECT_EQ(CountInk(popup, 274, 6, 292, 27, band), 0) << "no close glyph";
  EXPECT_EQ(CountInk(popup, 10, 5, 30, 25, band), 0) << "no logo glyph";
  EXPECT_GT(CountNear(popup, 40, 5, 200, 27, Entry(3), 60), 3) << "the title still";
  SaveIfFailed(popup, "dialog");
  logindesk::ReleaseLoginIconFont();
  EXPECT_TRUE(logindesk::InstallLoginIconFont(KORVANE_DIST));
}

TEST_F(ModalTest, ControlsMessagesAndTimerTicksReachTheDialog) {
  CountingDialog dialog;
  VLForm* popup = Open(dialog, 300, 200);
  logindesk::TCheck* check = logindesk::NewCheck(dialog.Content(), L"Agree");
  check->SetPos(20, 50);
  check->SetSize(120, 24);
  check->Owner = &dialog;
  vorntest::RunUntilIdle();
  ClickOn(popup, 25, 60);
  EXPECT_EQ(dialog.notes, std::vector<int>{1329});
  popup->PostUserMsg(1100, 1, 2);
  vorntest::RunUntilIdle();
  EXPECT_EQ(dialog.messages, std::vector<unsigned>{1100});
}

TEST_F(ModalTest, ADestroyedDialogTakesItsContentAndFormWithIt) {
  VCBaseCtrl* content = nullptr;
  {
    CountingDialog dialog;
    Open(dialog, 300, 200);
    content = dialog.Content();
    ASSERT_NE(VL_CtrlSerial(content), 0u);
  }
  vorntest::RunUntilIdle();
  EXPECT_EQ(VL_CtrlSerial(content), 0u);
}

}  // namespace
}  // namespace logintest
