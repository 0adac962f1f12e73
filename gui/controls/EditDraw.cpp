// VCEdit: the caret (placement, blink), keeping it in view, the two scroll
// bars, drawing text, selection, tip text and caret, and the focus with the
// window's input method.
#include <algorithm>
#include <cmath>

#include "EditState.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;

// ---- Page and scroll bars ------------------------------------------------------------------

void VCEdit::GetPageSize(float& w, float& h) {
  VCPanel::GetPageSize(w, h);
  if (edit_->vbar->IsShow()) w = std::max(0.0f, w - edit_->vbar->GetScrollWeight());
  if (edit_->hbar->IsShow()) h = std::max(0.0f, h - edit_->hbar->GetScrollWeight());
}

void VCEdit::CalcLayoutPos(float& x, float& y) {
  x = -edit_->hbar->GetScrollPos();
  y = -edit_->vbar->GetScrollPos();
}

float VCEdit::GetScrollPos(char vertical) const { return (vertical ? edit_->vbar : edit_->hbar)->GetScrollPos(); }

void VCEdit::SetScrollPos(char vertical, float pos, char updateCaret) {
  VCEditState* e = edit_;
  if (vertical && !e->multiline && !GetWordWarp()) return;
  VCScrollBar* bar = vertical ? e->vbar : e->hbar;
  if (std::fabs(bar->GetScrollPos() - pos) < 0.000001f) return;
  bar->SetScrollPos(pos);
  if (updateCaret) UpdateCaretTxtPos();
}

void VCEdit::DoScroll(void*, char, float) { UpdateCaretTxtPos(); }

void VCEdit::ShowScroll(char vertical) {
  VCEditState* e = edit_;
  if (vertical && !e->multiline && !GetWordWarp()) return;
  (vertical ? e->vbar : e->hbar)->Show();
  UpdateTxtLayout();
  UpdateScroll();
}

void VCEdit::HideScroll(char vertical) { (vertical ? edit_->vbar : edit_->hbar)->Hide(); }
char VCEdit::IsShowScroll(char vertical) const { return (vertical ? edit_->vbar : edit_->hbar)->IsShow(); }

void VCEdit::SetScrollBarBackColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  for (VCScrollBar* bar : {edit_->vbar, edit_->hbar}) {
    bar->SetBackColor(c, status);
    bar->Redraw();
  }
}

void VCEdit::GetScrollBarBackColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  edit_->vbar->GetBackColor(c, status);
}

void VCEdit::SetScrollBarForeColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  for (VCScrollBar* bar : {edit_->vbar, edit_->hbar}) {
    bar->SetForeColor(c, status);
    bar->Redraw();
  }
}

void VCEdit::GetScrollBarForeColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  edit_->vbar->GetForeColor(c, status);
}

void VCEdit::UpdateAutoShowScroll() {
  const bool wrap = GetWordWarp() != 0;
  edit_->vbar->SetAutoShow(wrap || edit_->multiline ? 1 : 0);
  edit_->hbar->SetAutoShow(edit_->multiline && !wrap ? 1 : 0);
}

void VCEdit::UpdateScroll() {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float px, py, pw, ph;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  VC_MARGIN m;
  GetTextMargin(m);

  VCScrollBar* v = e->vbar;
  float oldExtent = std::max(0.0f, v->GetCanvasSize() - v->GetPageSize());
  float oldPos = v->GetScrollPos();
  char shown = v->IsShow();
  v->SetScrollInfo(1, layout->GetMaxHeight(), ph, 1);
  if (v->IsShow() != shown) GetPageSize(pw, ph);
  v->SetPos(px + pw + m.right, py);
  v->SetSize(8, e->hbar->IsShow() ? ph + 8 : ph);
  if (oldExtent != 0)
    v->SetScrollPos(oldPos / oldExtent * std::max(0.0f, v->GetCanvasSize() - v->GetPageSize()));

  VCScrollBar* h = e->hbar;
  shown = h->IsShow();
  // The canvas keeps 4 units beyond the text for the caret; the page counts
  // them too, so the bar shows only for text wider than the page.
  h->SetScrollInfo(0, layout->GetMaxWidth() + 4, pw + 4, 1);
  if (h->IsShow() != shown) GetPageSize(pw, ph);
  h->SetPos(px, py + ph + m.bottom);
  h->SetSize(pw, 8);

  if (pw + 4 >= layout->GetMaxWidth() + 4) {
    h->SetScrollPos(0);
    UpdateCaretTxtPos();
  }
}

// ---- Caret -----------------------------------------------------------------------------------

void VCEdit::UpdateScrollPos() {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float x, y;
  gfx::HitTestMetrics m;
  if (layout->HitTestTextPosition(e->anchor + e->length, false, &x, &y, &m) != 0) return;
  float pw, ph;
  GetPageSize(pw, ph);
  float hpos = e->hbar->GetScrollPos();
  if (x - hpos < 0)
    e->hbar->SetScrollPos(x);
  else if (x - hpos > pw)
    e->hbar->SetScrollPos(x - pw + m.width);
  if (e->multiline) {
    float vpos = e->vbar->GetScrollPos();
    if (y - vpos < 0)
      e->vbar->SetScrollPos(y);
    else if (y - vpos > ph - m.height)
      e->vbar->SetScrollPos(y - ph + m.height);
  }
  UpdateCaretTxtPos();
}

void VCEdit::UpdateCaretTxtPos() {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float x, y;
  gfx::HitTestMetrics m;
  if (layout->HitTestTextPosition(e->anchor + e->length, false, &x, &y, &m) != 0) return;
  float px, py;
  GetPagePos(px, py);
  x = x - e->hbar->GetScrollPos() + px;
  y = y - e->vbar->GetScrollPos() + py;
  if (e->insertMode) {
    SetCaretSize(1, m.height);
    SetCaretPos(x, y);
  } else {
    if (m.width == 0)
      SetCaretSize(6, 1);
    else
      SetCaretSize(m.width + float(m.length), 1);
    SetCaretPos(x + 1, y + m.height);
  }
  e->drawCaretNow = 1;
  Redraw();
}

void VCEdit::SetCaretPos(float x, float y) {
  VCEditState* e = edit_;
  e->caret.left = x;
  e->caret.top = y;
  e->caretPhase = 1;
  float fx = 0, fy = 0;
  GetFormPos(fx, fy);
  SetImmPos(int(std::trunc(x + fx)), int(std::trunc(y + fy)));
}

void VCEdit::GetCaretPos(float& x, float& y) const {
  x = edit_->caret.left;
  y = edit_->caret.top;
}

void VCEdit::SetCaretSize(float w, float h) {
  edit_->caret.right = w;
  edit_->caret.bottom = h;
}

void VCEdit::GetCaretRect(D2D_RECT_F& rect) const {
  const D2D_RECT_F& c = edit_->caret;  // x, y, width, height
  rect = {c.left, c.top, c.left + c.right, c.top + c.bottom};
}

void VCEdit::DoTimer(void*) {
  edit_->drawCaretNow = 1;
  Redraw();
}

void VCEdit::DrawCaret(void* renderTarget) {
  VCEditState* e = edit_;
  e->drawCaretNow = 0;
  if (!IsFocus()) return;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  D2D_RECT_F r;
  GetCaretRect(r);
  // Aliased, so a one-unit bar at a fractional position stays one solid pixel.
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  if (e->caretPhase) {
    gfx::SolidBrush brush(e->caretColor);
    target->FillRectangle(r, brush);
  } else if (gfx::SolidBrush* back = GetBackBrush()) {
    target->FillRectangle(r, *back);
  }
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  e->caretPhase = e->caretPhase ? 0 : 1;
}

// ---- Drawing ---------------------------------------------------------------------------------

void VCEdit::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  VCEditState* e = edit_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  gfx::SolidBrush selBrush(e->selBack);
  gfx::SolidBrush tipBrush(e->tipColor);
  float px, py, pw, ph;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  target->PushAxisAlignedClip({px, py, px + pw, py + ph}, gfx::AntialiasMode::Aliased);
  float dx, dy;
  CalcLayoutPos(dx, dy);
  const D2D_POINT_2F origin{px + dx, py + dy};
  gfx::TextLayout* layout = GetTxtLayout();
  if (GetText(nullptr, 0) == 0 && !IsFocus() && !e->tipText.IsEmpty()) {
    if (e->tipLayout) target->DrawTextLayout(origin, *e->tipLayout, tipBrush);
  } else if (layout && GetTextBrush()) {
    // The page's clip bounds the text (the layout's box may sit higher than
    // the page, for a centred line taller than it).
    target->DrawTextLayout(origin, *layout, *GetTextBrush());
    if (e->length != 0) {
      int64_t a = e->anchor, c = a + e->length;
      uint32_t lo = uint32_t(std::max<int64_t>(0, std::min(a, c)));
      uint32_t len = uint32_t(std::abs(e->length));
      std::vector<gfx::HitTestMetrics> runs;
      if (layout->HitTestTextRange(lo, len, 0, 0, runs) == 0) {
        target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
        for (const gfx::HitTestMetrics& run : runs) {
          float l = origin.x + run.left, t = origin.y + run.top;
          target->FillRectangle({l, t, l + run.width, std::ceil(t + run.height)}, selBrush);
        }
        target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
      }
    }
  }
  if (e->drawCaretNow == 1) DrawCaret(renderTarget);
  target->PopAxisAlignedClip();
}

void VCEdit::MsgSize(float w, float h) {
  UpdateTxtLayout();
  UpdateTxtLayout();
  UpdateScroll();
}

// ---- Focus and the input method ------------------------------------------------------------

void VCEdit::MsgSetFocus() {
  VCEditState* e = edit_;
  if (!GetImmEnable()) {
    // The window's input method stays closed while this box has the focus.
    if (VLForm* form = GetOwnerForm()) {
      if (platform::window::Window* w = form->GetHwnd()) {
        if (!e->imeDetached) e->imeWasOpen = w->IsImeOpen() ? 1 : 0;
        e->imeDetached = 1;
        e->imeWindowId = w->Id();
        w->SetImeOpen(false);
      }
    }
  }
  StatusChange(1);
  e->focusJustGained = 1;
  if (e->autoSel) SelectAll();
  if (!e->caretTimer.IsWorking()) {
    e->caretPhase = 1;
    e->caretTimer.SetTimer(platform::window::GetCaretBlinkTime());
  }
}

void VCEdit::MsgKillFocus() {
  VCEditState* e = edit_;
  if (e->imeDetached) {
    e->imeDetached = 0;
    if (platform::window::Window* w = platform::window::FindWindowById(e->imeWindowId))
      w->SetImeOpen(e->imeWasOpen != 0);
  }
  StatusChange(1);
  e->caretTimer.SetTimer(0);
  e->caretPhase = 0;
  e->anchor = uint32_t(int64_t(e->anchor) + e->length);
  e->length = 0;
  UpdateScrollPos();
}
