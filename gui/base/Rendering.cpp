// Drawing passes of forms and controls: whole-form redraws, partial control
// redraws bound to the control's pixel rectangle (at whole-number scales) and
// clipped to its ancestors, and the marked redraw into a caller's target.
#include <cmath>

#include "ErrorTrace.h"
#include "Internals.h"
#include "LiveRegistry.h"
#include "UiQueue.h"

using platform::gfx::RenderTarget;

namespace vorn {

// Two routes paint a control. DoDrawRect() draws at once through DrawInto, which opens a region on
// the form's back buffer unless a parent or a whole-form pass is already drawing. The overload
// with a target walks a control tree into it and, unless told to draw in full, paints only
// controls marked by drawing_. ClippedRect decides for both what can show. The form holds the
// shared state: fullRedraw_ while DrawWhole runs, the origin of the bound region, and
// pendingRoot_, which gathers marked requests until the form's own DoDrawRect uses them up.
constexpr float kClipLimit = 30000.0f;

// True at 96 or 192 DPI, false at 120 or 144, where a whole DIP can end between two pixels. Only
// the horizontal DPI is tested.
static bool WholeScale() { return std::fmod(DpiX(), 96.0f) == 0.0f; }

// The far edges are scaled from x + w and y + h, not from a scaled width, so rectangles that share
// an edge share its pixel too.
static RECT PixelRect(float x, float y, float w, float h) {
  RECT r;
  r.left = int32_t(x * ScaleX());
  r.top = int32_t(y * ScaleY());
  r.right = int32_t((x + w) * ScaleX());
  r.bottom = int32_t((y + h) * ScaleY());
  return r;
}

// The pixels a clipped DIP rectangle touches, rounded outward.
static RECT OuterPixelRect(const D2D_RECT_F& r) {
  RECT p;
  // At scale 1.25 a span from 10 to 20.5 is 12.5 to 25.625 in pixels and becomes 12 to 26.
  p.left = int32_t(std::floor(r.left * ScaleX()));
  p.top = int32_t(std::floor(r.top * ScaleY()));
  p.right = int32_t(std::ceil(r.right * ScaleX()));
  p.bottom = int32_t(std::ceil(r.bottom * ScaleY()));
  return p;
}

// Begins drawing on a form's back buffer over a DIP region; true when the
// target was bound to the region (its DIP origin is then the region's corner).
bool BeginRegionDraw(SVLForm* w, float x, float y, float width, float height) {
  bool bound = false;
  if (WholeScale()) {
    w->target->BindRegion(PixelRect(x, y, width, height));
    bound = true;
  }
  w->target->BeginDraw();
  return bound;
}

// The whole-form pass gives a null present, a partial draw the pixels it touched. A failed EndDraw
// is traced and does not hold back Present.
void EndRegionDraw(SVLForm* w, const RECT* present) {
  int hr = w->target->EndDraw();
  if (hr != 0) ErrorTrace("ReCreateRenderLayer(0x8899000CL) HRESULT:%x", unsigned(hr));
  if (w->window && w->window->IsVisible()) w->window->Present(*w->target, present);
}

}  // namespace vorn

using vorn::Internals;

bool VLCtrl::ClippedRect(D2D_RECT_F& out) const {
  float x = 0, y = 0;
  GetFormPos(x, y);
  D2D_RECT_F r{x, y, x + width_, y + height_};
  // Both edges are clamped into a, so a rectangle outside it becomes empty, not inverted: 50 to 80
  // cut by 0 to 40 gives 40 to 40, which the strict comparison at the end reports as nothing to
  // draw.
  auto cut = [&r](const D2D_RECT_F& a) {
    r.left = std::min(std::max(r.left, a.left), a.right);
    r.top = std::min(std::max(r.top, a.top), a.bottom);
    r.right = std::max(std::min(r.right, a.right), a.left);
    r.bottom = std::max(std::min(r.bottom, a.bottom), a.top);
  };
  for (const VLCtrl* a = parent_; a; a = a->parent_) {
    float ax = 0, ay = 0;
    a->GetFormPos(ax, ay);
    cut({ax, ay, ax + a->width_, ay + a->height_});
  }
  cut({0, 0, vorn::kClipLimit, vorn::kClipLimit});
  out = r;
  return r.left < r.right && r.top < r.bottom;
}

bool VLCtrl::DrawBlocked() const { return !IsVisible(); }

void VLCtrl::Redraw() { DoDrawRect(); }

void VLCtrl::DoDrawRect() {
  if (!vorn::OnUiThread()) {
    RedrawLater();
    return;
  }
  if (DrawBlocked()) return;
  D2D_RECT_F clip;
  if (!ClippedRect(clip)) return;
  VLForm* form = ownerForm_;
  // DrawWhole comes through here with the flag set. Without this test a layer root, which has no
  // parent, would call form->Redraw() again and recurse without end.
  if (!form->fullRedraw_) {
    if (!parent_) {
      // A layer root has no region of its own: the whole form serves.
      form->Redraw();
      return;
    }
    if (form->popup_.visible_ && GetTopCtrl() == &form->inline_) {
      // A partial draw would paint over the pop-ups.
      form->Redraw();
      return;
    }
    // This redraw is posted, so repeated requests for the form merge while one waits in the queue.
    if (vorn::CompatibilityFlag() || (vorn::DrawMarkFlag() && form->mark_.visible_)) {
      form->RedrawLater();
      return;
    }
  }
  DrawInto(Internals::Target(form), form, false);
}

// Steps 5 to 13 of the control draw: this control, then its children, which
// see this one drawing and begin no region of their own.
void VLCtrl::DrawInto(RenderTarget* target, VLForm* form, bool) {
  D2D_RECT_F clip;
  // Leaving before the children are visited loses nothing, as their clips are cut by this control
  // as well.
  if (!ClippedRect(clip)) return;
  vorn::SVLForm* w = Internals::Window(form);
  drawing_ = 1;
  float X = 0, Y = 0;
  GetFormPos(X, Y);
  bool began = false;
  // Only the topmost control of a partial draw begins a region; its children find drawing_ set on
  // their parent and paint into the same one.
  if (!form->fullRedraw_ && parent_ && !parent_->drawing_) {
    began = true;
    if (vorn::BeginRegionDraw(w, X, Y, width_, height_)) {
      form->originX_ = X;
      form->originY_ = Y;
    }
  }
  // With a region bound at this control's corner (10, 10), the control itself moves by 0 and a
  // child at form position (15, 15) by 5. With no region bound the origin is 0 and the full form
  // position applies.
  target->SetTransform(platform::gfx::TranslationMatrix(X - form->originX_, Y - form->originY_));
  // The clip is given in the control's own coordinates because the translation is already set: for
  // a control at 10, a form edge at 40 becomes 30.
  target->PushAxisAlignedClip({clip.left - X, clip.top - Y, clip.right - X, clip.bottom - Y});
  OnDraw(target, char(form->fullRedraw_));
  target->PopAxisAlignedClip();
  for (int i = 0; i < childCount_; ++i) {
    VLCtrl* child = children_[i];
    if (child->DrawBlocked()) continue;
    child->DrawInto(target, form, false);
  }
  // The origin must return to zero, or the next whole-form pass would shift every control by this
  // region's corner.
  if (began) {
    target->SetTransform(platform::gfx::IdentityMatrix());
    RECT present = vorn::OuterPixelRect(clip);
    vorn::EndRegionDraw(w, &present);
    form->originX_ = 0;
    form->originY_ = 0;
  }
  drawing_ = 0;
}

void VLCtrl::DoDrawRect(void* renderTarget, bool full) {
  auto* target = static_cast<RenderTarget*>(renderTarget);
  if (!target || DrawBlocked()) return;
  // The mark passes down from the parent, so a marked control repaints its whole visible subtree.
  if (parent_ && parent_->drawing_) drawing_ = 1;
  D2D_RECT_F clip;
  if ((drawing_ || full) && ClippedRect(clip)) {
    float X = 0, Y = 0;
    GetFormPos(X, Y);
    target->SetTransform(platform::gfx::IdentityMatrix());
    // Unlike in DrawInto, the clip is pushed in form coordinates, hence the identity transform
    // before it.
    target->PushAxisAlignedClip(clip);
    target->SetTransform(platform::gfx::TranslationMatrix(std::trunc(X), std::trunc(Y)));
    OnDraw(target, full ? 1 : 0);
    target->SetTransform(platform::gfx::IdentityMatrix());
    target->PopAxisAlignedClip();
  }
  // An unmarked control still visits its children, since a marked one may lie below. Its own mark
  // is cleared after them because they read it.
  for (int i = 0; i < childCount_; ++i) children_[i]->DoDrawRect(target, full);
  drawing_ = 0;
}

// ---- Form drawing ---------------------------------------------------------------

void VLForm::Redraw() {
  if (!vorn::OnUiThread()) {
    RedrawLater();
    return;
  }
  DrawWhole();
}

void VLForm::DrawWhole() {
  vorn::SVLForm* w = window_;
  if (!w->shown) return;
  SIZE px = w->window->GetSize();
  // Keeps the controls drawn below from beginning regions of their own inside this BeginDraw.
  fullRedraw_ = 1;
  RECT whole;
  whole.right = px.cx;
  whole.bottom = px.cy;
  w->target->BindRegion(whole);
  w->target->BeginDraw();
  w->target->SetTransform(platform::gfx::IdentityMatrix());
  w->target->Clear(inline_.bgColor_);
  // Painting order is stacking order: the pop-ups cover the inline layer and the mark covers both.
  inline_.DoDrawRect();
  popup_.DoDrawRect();
  if (vorn::DrawMarkFlag() && mark_.IsVisible()) mark_.DoDrawRect();
  w->target->SetTransform(platform::gfx::IdentityMatrix());
  vorn::EndRegionDraw(w, nullptr);
  fullRedraw_ = 0;
}

void VLForm::RedrawLater() { vorn::UiQueue::Instance().Post({this, nullptr, vorn::kQueueRedraw, 0, 0}); }

bool VLForm::UpdateRedrawCtrl(VLCtrl* ctrl) {
  ctrl->drawing_ = 1;
  // The pending control may have been destroyed since it was noted, so it counts only while alive.
  VLCtrl* root = vorn::IsCtrlAlive(pendingRoot_) ? pendingRoot_ : nullptr;
  auto isLayerRoot = [this](const VLCtrl* c) { return c == &inline_ || c == &popup_ || c == &mark_; };
  if (!root) {
    pendingRoot_ = ctrl;
  } else if (isLayerRoot(root)) {
    // stays
  } else if (isLayerRoot(ctrl)) {
    pendingRoot_ = ctrl;
  } else {
    // The nearest common ancestor covers both requests: two siblings give their parent. Controls
    // in different layers share none, and the pending one's layer root is taken.
    VLCtrl* common = nullptr;
    for (VLCtrl* a = root; a && !common; a = a->parent_) {
      for (VLCtrl* b = ctrl; b; b = b->parent_) {
        if (a == b) {
          common = a;
          break;
        }
      }
    }
    pendingRoot_ = common ? common : root->GetTopCtrl();
  }
  return true;
}

bool VLForm::AddDrawRectLater(VLCtrl* ctrl) {
  D2D_RECT_F clip;
  // A null or wholly clipped control is refused and leaves no mark.
  if (!ctrl || !ctrl->ClippedRect(clip)) return false;
  return UpdateRedrawCtrl(ctrl);
}

void VLForm::RedrawFull() {
  if (!vorn::OnUiThread()) {
    RedrawLater();
    return;
  }
  uint8_t was = fullRedraw_;
  fullRedraw_ = 1;
  AddDrawRectLater(&inline_);
  AddDrawRectLater(&popup_);
  fullRedraw_ = was;
}

// Off the UI thread the result is false only for a null control or a full queue, and a merged
// request counts as accepted. On the UI thread it tells whether the control was visible.
bool VLForm::AddDrawRect(VLCtrl* ctrl, int kind) {
  if (!ctrl) return false;
  if (!vorn::OnUiThread()) {
    // The control may not be read here; the loop checks it when it takes the entry.
    return vorn::UiQueue::Instance().Post({this, ctrl, kind, 0, 0}) != vorn::UiQueue::PostResult::kFull;
  }
  if (!ctrl->IsVisible()) return false;
  vorn::UiQueue::Instance().Post({this, ctrl, kind, 0, 0});
  return true;
}

void VLForm::DoDrawRect(void* renderTarget, D2D_RECT_F) {
  if (!window_->shown) return;
  if (vorn::IsCtrlAlive(pendingRoot_)) {
    VLCtrl* root = pendingRoot_;
    pendingRoot_ = nullptr;
    // From inline_ everything visible is drawn; from any other root only what is marked.
    root->DoDrawRect(renderTarget, root == &inline_);
  }
  pendingRoot_ = nullptr;
  // Drawn last and in full, because whatever was painted beneath may have covered it.
  if (popup_.visible_) popup_.DoDrawRect(renderTarget, true);
}
