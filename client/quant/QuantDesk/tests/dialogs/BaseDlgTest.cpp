// The dialog base: placement over its owner (kept on the screen), the
// owner dimmed while it runs, the close box ending it with result 1 after
// OnClose, and no run without an owner.
#include <cstdlib>

#include "BaseDlg.h"
#include "Globals.h"
#include "PanelFixture.h"

namespace qdtest {
namespace {

enum : unsigned { kCloseNow = 4100 };

// What a dialog saw during its run. It belongs to the test and is passed by pointer, because the
// dialog itself no longer exists when the results are checked.
struct DialogSeen {
  enum How { kCloseBox, kDesktopClose, kOk } how = kCloseBox;
  int initCalls = 0, closeCalls = 0;
  int x = 0, y = 0;
  D3DCOLORVALUE ownerDim{};
  bool ownerDimShown = false;
  uint32_t ownerPixel = 0;
  std::string cut;
};

class TestDlg final : public quantdesk::BaseDlg {
 public:
  TestDlg(VLForm* owner, DialogSeen* seen) : BaseDlg(owner), seen_(seen) {}

 protected:
  void InitCtrls() override {
    ++seen_->initCalls;
    GetPos(seen_->x, seen_->y);
    // Posted and not called directly, so the closing happens inside the modal loop, after the
    // dialog has been set up and its owner dimmed.
    PostUserMsg(kCloseNow, 0, 0);
  }
  void OnClose() override { ++seen_->closeCalls; }
  void OnUserMsg(unsigned id, uint64_t, uint64_t) override {
    if (id != kCloseNow) return;
    if (Owner()) {
      // Read while the dialog still runs, since the owner gets its own colour back when the run
      // ends.
      Owner()->GetPopupBgColor(seen_->ownerDim);
      seen_->ownerDimShown = Owner()->GetPopup()->IsShow() != 0;
      vorntest::TextRunsOfFullDraw(Owner());
      seen_->ownerPixel = vorntest::Pixel(Owner(), 5, 5);
    }
    if (seen_->how == DialogSeen::kDesktopClose) {
      Close();  // as the desktop's close request does
      return;
    }
    if (seen_->how == DialogSeen::kOk) {
      EndDialog(0);
      return;
    }
    seen_->cut = vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(this));
    if (const char* dir = std::getenv("QUANTDESK_SHOTS")) vorntest::BackBuffer(this)->SavePng(std::string(dir) + "/base-dialog.png");
    // Takes the real way of a user's click: move, press and release at the middle of the close
    // box, so its hit test and handler are covered too.
    const D2D_RECT_F close = TitleBar()->CloseRect();
    const int cx = int((close.left + close.right) / 2), cy = 15;
    vorntest::MouseMove(this, cx, cy);
    vorntest::MouseDown(this, cx, cy);
    vorntest::MouseUp(this, cx, cy);
  }

 private:
  DialogSeen* seen_;
};

class BaseDlgTest : public PanelTest {};

TEST_F(BaseDlgTest, PlacementCentresOverTheOwnerAndStaysOnTheScreen) {
  // Centred is owner position plus half the size difference: 100 + (1000 - 502) / 2 = 349 and 100
  // + (800 - 376) / 2 = 312. Past the right edge 1549 is held at 1920 - 502 = 1418, past the
  // bottom 890 at 1080 - 420 = 660. A dialog larger than its owner would start at -151 and -138,
  // and both become 0.
  const struct {
    const char* name;
    int ox, oy, ow, oh, w, h, sw, sh;
    long x, y;
  } cases[] = {
      {"centred", 100, 100, 1000, 800, 502, 376, 1920, 1080, 349, 312},
      {"past the right edge", 1500, 100, 600, 400, 502, 376, 1920, 1080, 1418, 112},
      {"past the bottom edge", 100, 900, 400, 400, 360, 420, 1920, 1080, 120, 660},
      {"negative", 0, 0, 200, 100, 502, 376, 1920, 1080, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT at = quantdesk::BaseDlg::CentredPosition(c.ox, c.oy, c.ow, c.oh, c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

TEST_F(BaseDlgTest, TheCloseBoxEndsTheRunWithResultOneOverADimmedOwner) {
  quantdesk::EnsureTextFormats();
  form_->SetPos(100, 100);
  form_->SetSize(1000, 800);
  DialogSeen seen;
  // Made with new because DoModal ends with the dialog deleted; the pointer must not be used after
  // that call.
  auto* dialog = new TestDlg(form_, &seen);
  dialog->width = 502;
  dialog->height = 376;
  dialog->TitleBar()->SetTitle(lang_.GetString(28, -1));
  const D3DCOLORVALUE before = {0, 0, 0, 0};
  // A known, fully clear colour, so that the check after the run can tell a restored layer from
  // the 0.15 black of the dimming.
  form_->SetPopupBgColor(before);
  EXPECT_FALSE(quantdesk::BaseDlg::DoModal(dialog));  // the dialog is gone now
  EXPECT_EQ(seen.initCalls, 1);
  EXPECT_EQ(seen.closeCalls, 1);
  // The form has the place and size of the table's first row, so the real run must give that row's
  // position.
  EXPECT_EQ(seen.x, 349);
  EXPECT_EQ(seen.y, 312);
  EXPECT_FLOAT_EQ(seen.ownerDim.a, 0.15f);
  EXPECT_FLOAT_EQ(seen.ownerDim.r + seen.ownerDim.g + seen.ownerDim.b, 0.0f);
  EXPECT_TRUE(seen.ownerDimShown);
  EXPECT_EQ(seen.cut, "");
  // Afterwards the owner's layer colour is its own again.
  D3DCOLORVALUE after;
  form_->GetPopupBgColor(after);
  EXPECT_FLOAT_EQ(after.a, 0.0f);
  EXPECT_FALSE(form_->GetPopup()->IsShow());
}

TEST_F(BaseDlgTest, OnlyAnEndWithResultZeroIsOk) {
  const struct {
    DialogSeen::How how;
    bool ok;
  } cases[] = {{DialogSeen::kDesktopClose, false}, {DialogSeen::kOk, true}};
  for (const auto& c : cases) {
    DialogSeen seen;
    seen.how = c.how;
    auto* dialog = new TestDlg(form_, &seen);
    EXPECT_EQ(quantdesk::BaseDlg::DoModal(dialog), c.ok) << int(c.how);
    // OnClose belongs to the close box: neither the desktop's close nor an EndDialog from the
    // dialog's own code calls it.
    EXPECT_EQ(seen.closeCalls, 0);
  }
}

TEST_F(BaseDlgTest, WithoutAnOwnerTheDialogIsNotShownAndNotTakenAsOk) {
  DialogSeen seen;
  auto* dialog = new TestDlg(nullptr, &seen);
  EXPECT_FALSE(quantdesk::BaseDlg::DoModal(dialog));
  // InitCtrls never ran, so no closing message was posted either, and the test dialog's own steps
  // play no part in its end.
  EXPECT_EQ(seen.initCalls, 0);
  vorntest::RunUntilIdle();  // the dialog closes itself
}

}  // namespace
}  // namespace qdtest
