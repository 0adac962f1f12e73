/*
 * Hosts two modal settings pages, each a thin shell around one TradeViews list held in a TPageView
 * child. The constructors create and skin the list and its buttons, MsgSize alone places them, and
 * clicks become view messages or hide the frame. Each SetSize goes on to DoMsgSize so that the
 * layout follows the frame. The fund-summary page deletes itself when its frame reports closing.
 */
#include "CoverSet.h"

#include "Globals.h"
#include "Painter.h"
#include "ScreenRects.h"
#include "Theme.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCButton.h"

namespace clicktrader {

namespace {

std::wstring SettingsWindowText(int n) { return TMouseLang::GetText("SelfDefine", n); }

constexpr float kSetButtonWidth = 64, kSetButtonHeight = 20;

// The size is fixed here but the position is not: each page's MsgSize has to place the button.
VCButton* MakeSetButton(VLCtrl* parent, int text, VCCallback* owner, VCOnMouse handler) {
  VCButton* button = NewButton(parent, SettingsWindowText(text).c_str());
  ApplyActionButton(button);
  button->SetSize(kSetButtonWidth, kSetButtonHeight);
  button->SetOnClick(owner, handler);
  return button;
}

void FillSetBack(void* renderTarget, VLCtrl* page) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  page->GetSize(w, h);
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, PageTheme(PageBack));
}

// The view made hidden as the window's child, re-skinned; shown where the
// window places it.
void PrepareSetView(TPageView& view) { view.Send(korvane::kViewMsgApplySkin, 0); }

}  // namespace

// Only hides the frame and deletes nothing, so a page can call it from its own button handler. A
// page without a frame is left as it is.
void CloseFrame(korvane::kit::baseproc* page) {
  if (page == nullptr) return;
  if (korvane::IBaseFrm* frame = page->GetFrame()) frame->Hide();
}

// ---- Cover commodities -------------------------------------------------------------

TCoverSet::TCoverSet() : view_(this, korvane::kViewCoverCommodity) {
  PrepareSetView(view_);
  close_ = MakeSetButton(this, 124, static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TCoverSet::OnClose));
  close_->Hide();
}

void TCoverSet::SetSize(float width, float height) {
  VCBaseCtrl::SetSize(width, height);
  DoMsgSize(width, height);
}

void TCoverSet::OnClose(void*, unsigned short, int, int) { CloseFrame(this); }

void TCoverSet::MsgDraw(void* renderTarget) { FillSetBack(renderTarget, this); }

void TCoverSet::MsgSize(float w, float) {
  // The list keeps 7 units free on both sides, so a width of 299 gives 285. Below 14 the width
  // becomes 0 instead of negative.
  view_.Place(7, 20, w > 14 ? w - 14 : 0, 311);
  close_->SetPos(204, 326);
}

// ---- Fund-summary items ------------------------------------------------------------

TFundSummarySet::TFundSummarySet() : TClient(kClientFundSummary), view_(this, korvane::kViewFundSummary) {
  PrepareSetView(view_);
  // Follows the order of the Button enum, because i picks both the text and the slot: 403 labels
  // kUp, 172 labels kOk.
  static constexpr int kTexts[4] = {403, 404, 172, 173};
  for (int i = 0; i < 4; ++i)
    buttons_[i] = MakeSetButton(this, kTexts[i], static_cast<VCCallback*>(this),
                             static_cast<VCOnMouse>(&TFundSummarySet::OnButton));
}

void TFundSummarySet::SetSize(float width, float height) {
  VCBaseCtrl::SetSize(width, height);
  DoMsgSize(width, height);
}

void TFundSummarySet::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  // The frame must let go of the page before the delete, and no member may be touched after it.
  if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
  delete this;
}

void TFundSummarySet::OnButton(void* sender, unsigned short, int, int) {
  if (sender == buttons_[kUp]) {
    view_.Send(korvane::kViewMsgSummaryUp, 0);
  } else if (sender == buttons_[kDown]) {
    view_.Send(korvane::kViewMsgSummaryDown, 0);
  } else if (sender == buttons_[kOk]) {
    // The save message goes out before the frame is hidden; Cancel closes without sending it.
    view_.Send(korvane::kViewMsgSummarySave, 0);
    CloseFrame(this);
  } else if (sender == buttons_[kCancel]) {
    CloseFrame(this);
  }
}

void TFundSummarySet::MsgDraw(void* renderTarget) { FillSetBack(renderTarget, this); }

void TFundSummarySet::MsgSize(float w, float) {
  // The 104 units held back are the left margin of 7 plus a column for the move buttons. At a
  // width of 299 the list ends at 202 and the buttons start at 219.
  view_.Place(7, 15, w > 104 ? w - 104 : 0, 320);
  buttons_[kUp]->SetPos(w - 80, 50);
  buttons_[kDown]->SetPos(w - 80, 79);
  buttons_[kOk]->SetPos(210, 225);
  buttons_[kCancel]->SetPos(210, 254);
}

// ---- Opening -----------------------------------------------------------------------

void OpenCoverSet(VLForm* owner) {
  const D3DCOLORVALUE back = PageTheme(PageBack);
  RunPopupPage(new TCoverSet(), SettingsWindowText(51), 299, 385, &back, owner);
}

void OpenFundSummarySet(VLForm* owner) {
  // Checked before the page is allocated, so this early return leaves nothing to free.
  if (GetMouseGlobals().funcPanels == nullptr) return;
  RECT work{};
  korvane::kit::GetCursorWorkRect(&work, true);
  const POINT at = korvane::kit::CentreIn(work, 299, 385);
  // The centred position counts only if a work area was found; a rectangle still zeroed makes the
  // flag false.
  RunPopupPage(new TFundSummarySet(), SettingsWindowText(405), 299, 385, nullptr, owner, work.right > work.left, at.x, at.y);
}

}  // namespace clicktrader
