/*
 * Runs the user's drawing work on one chart. A pen collects clicks until it is done, FinishPen
 * turns it into a shape at the end of `shapes_`, and later presses and moves pick, drag and drop
 * the shapes in that list. An active pen takes the pointer before a shape in hand, and a shape in
 * hand before picking another. Pointer code that touches shapes calls BindShapes first, so they
 * point at the chart's current panes. The shape menu works on `selectedIndex_`, a plain position
 * in the list set by the right click and checked on use. A copy from another period passes its
 * changes or its deletion to its source.
 */
#include "DrawLayer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartArea.h"
#include "D2dPainter.h"
#include "DrawToolsHolder.h"
#include "KLineControl.h"
#include "LineRatioMaps.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "ShapeFactory.h"
#include "ShapeStore.h"
#include "Utf16Field.h"
#include "korvane/FuncPanelsApi.h"

namespace quoteboard {
namespace {

constexpr int kEraserTool = 19;
// The skin's palette slot of the drawing tools' colour.
constexpr int kToolColourSlot = 118;

std::uint32_t DefaultColour() { return QuoteSkinConfig::Instance().Colour(kToolColourSlot); }

}  // namespace

DrawLayer::DrawLayer(KLineControl* control) : control_(control), axis_(control ? &control->axis() : nullptr) {
  LoadLineRatios();
}

DrawLayer::~DrawLayer() {
  // The store and other charts keep these shapes: none may keep this
  // chart's panes and axis.
  const BarAxis* axis = axis_;
  // A layer made without a control has no axis, and BindShapes has then bound nothing to undo.
  if (!axis) return;
  for (const ShapePtr& shape : shapes_) {
    // A shape that another chart has bound since carries that chart's axis and must keep it.
    if (shape->Axis != axis) continue;
    shape->Area = nullptr;
    shape->Axis = nullptr;
  }
  // The shape in hand can be missing from the list, for example after TakeShapes emptied it, so it
  // is released on its own.
  if (movingShape_ && movingShape_->Axis == axis) {
    movingShape_->Area = nullptr;
    movingShape_->Axis = nullptr;
  }
}

void DrawLayer::BindShapes() {
  if (!control_) return;
  const auto bind = [this](TShape& shape) {
    shape.Area = control_->Area(shape.ChartId);
    // A shape whose pane is missing loses its axis too, so pane and axis are set or cleared
    // together.
    shape.Axis = shape.Area ? axis_ : nullptr;
  };
  for (const ShapePtr& shape : shapes_) bind(*shape);
  if (movingShape_) bind(*movingShape_);
}

TShape* DrawLayer::Chosen() const {
  // The index is not adjusted when the list shrinks or is replaced, so it is checked against the
  // present size on every use.
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(shapes_.size())) return nullptr;
  return shapes_[static_cast<std::size_t>(selectedIndex_)].get();
}

bool DrawLayer::EraserChosen() { return PaletteTool() == kEraserTool || nToolBarTool == kEraserTool; }

void DrawLayer::ClearToolChoices() {
  // Existing() rather than Instance(), so that clearing a choice does not create the holder.
  if (DrawToolsHolder* holder = DrawToolsHolder::Existing()) holder->SetSelectedTool(-1);
  nToolBarTool = -1;
}

void DrawLayer::NotifyHost() {
  if (control_) control_->NotifyLayoutChanged();
}

void DrawLayer::RefreshDrawings() {
  if (control_) control_->RequestRefresh(false);
}

// ---- The pen ---------------------------------------------------------------------------------

bool DrawLayer::IsPlacing() const { return pen_ && pen_->HasPendingPoints(); }

bool DrawLayer::IsPenWaiting() const { return pen_ && !pen_->IsDone(); }

int DrawLayer::GetPenType() const { return pen_ ? pen_->kind : -1; }

// Asking again for the type in hand keeps the pen and the points already placed; another type
// drops it and starts afresh.
void DrawLayer::BeginPen(int type, int pane) {
  if (!control_) return;
  penArea_ = pane;
  if (pen_ && pen_->kind == type) return;
  pen_.reset();
  std::vector<korvane::RatioLine> ratios;
  // A type without kept ratios hands the factory an empty list.
  if (const std::vector<korvane::RatioLine>* kept = LineRatios().Ratios(type)) ratios = *kept;
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  pen_ = ShapeFactory::Instance().CreatePen(control_, type, control_->Area(pane), &control_->axis(), DefaultColour(),
                                            skin.drawToolWidth(), skin.drawToolLineType(), ratios);
  // The factory can answer null, and the rest of the class therefore tests `pen_` before use. Kind
  // 17 also needs an icon, taken from whichever place the tool was picked: the tool bar's choice,
  // else the palette's, else 0.
  if (!pen_ || type != 17) return;
  if (nToolBarTool == 17) {
    pen_->iconIndex = control_->IconChoice();
  } else {
    DrawToolsHolder* holder = DrawToolsHolder::Existing();
    pen_->iconIndex = holder ? holder->GetIcon() : 0;
  }
}

void DrawLayer::CancelPen() { pen_.reset(); }

void DrawLayer::SetPenDefaults(int width, int colour, int lineType) {
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  const std::uint32_t c = static_cast<std::uint32_t>(colour);
  // Unchanged values return early, so confirming a dialog without edits does not save the skin
  // again.
  if (skin.drawToolWidth() == width && DefaultColour() == c && skin.drawToolLineType() == lineType) return;
  skin.SetDrawToolValues(width, c, lineType);
  skin.Save();
}

// Called after each point given to the pen; it does nothing until the pen reports itself done.
void DrawLayer::FinishPen() {
  if (!pen_ || !pen_->IsDone()) return;
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  std::vector<ShapePoint> gripers;
  pen_->GetPoints(gripers);
  // Width and line type are read from the skin now, so a change made while placing counts, whereas
  // colour, frame and ratios come from the pen.
  ShapePtr shape = ShapeFactory::Instance().CreateShape(pen_->kind, gripers, pen_->colour, skin.drawToolWidth(),
                                                        pen_->textFrame != 0, false, skin.drawToolLineType(),
                                                        pen_->ratios);
  if (shape) {
    shape->Area = pen_->area;
    shape->ResolveTimes(pen_->axis);
    shape->Icon = pen_->iconIndex;
    const LineRatioMaps& kept = LineRatios();
    // The price, fill and extend flags start from what was last confirmed for this kind in
    // OnShapeSettings.
    shape->ShowPrice = kept.ShowPrice(pen_->kind) ? 1 : 0;
    shape->bFilled = kept.Filled(pen_->kind) ? 1 : 0;
    shape->bExtend = kept.Extend(pen_->kind) ? 1 : 0;
    std::wmemcpy(shape->Text, pen_->text, 256);
    // All 256 characters are copied as they are, so the last one is forced to zero to end the
    // text.
    shape->Text[255] = 0;
    shape->ChartId = penArea_;
    char key[201] = {};
    if (control_) control_->GetShapeKey(key, sizeof key);
    // The buffer starts zeroed and the length is bounded, so at most 199 characters of the key are
    // kept even if no zero was written.
    shape->StrKey.assign(key, strnlen(key, 199));
    shapes_.push_back(std::move(shape));
  } else {
    LogOnce("chart-shape-kind", "chart: drawing kind %d makes no shape in this build", pen_->kind);
  }
  // Reached whether or not a shape was made, so a kind the factory does not know still ends the
  // pen, the tool choice and the capture. The pen goes only now because the lines above read its
  // fields.
  pen_.reset();
  NotifyHost();
  ComSetCursor(0);
  ClearToolChoices();
  if (control_) control_->KillCapture();
  RefreshDrawings();
}

// ---- Mouse -----------------------------------------------------------------------------------

bool DrawLayer::OnMouseDown(int pane, float x, float y) {
  (void)pane;
  const D2D_POINT_2F point{x, y};
  if (pen_) {
    const int kind = pen_->kind;
    // On a chart of kind 'D' these three pen kinds are refused at the press: the pen and the tool
    // choice are dropped, and the message is shown only when the panels plug-in can supply a box.
    if (control_ && control_->chartKind() == 'D' && (kind == 14 || kind == 32 || kind == 33)) {
      korvane::IFuncFactory* panels = Context().funcPanels;
      if (korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr)
        box->Show(control_->GetOwnerForm(), Text(477), Text(137), nullptr, korvane::kBoxOk, nullptr, 0);
      pen_.reset();
      ClearToolChoices();
      return false;
    }
    // The text note's click opens a modal dialog: no capture across it.
    if (kind != 18 && control_) control_->SetCapture();
    // The press may be the pen's last point, so FinishPen is tried at once.
    pen_->MovePoint(point, true);
    FinishPen();
    return true;
  }
  BindShapes();
  // A press with a shape in hand puts it down and picks nothing else. This is how a move ends when
  // releasing the button does not end it.
  if (movingShape_) {
    movingShape_->Pick(point, true);
    movingShape_.reset();
    NotifyHost();
    return true;
  }
  bool anySelected = false;
  // Runs from the end of the list because later shapes are painted over earlier ones, so the
  // topmost gets the press. With three shapes `i` is 2, 1, 0; an empty list skips the loop.
  for (std::size_t i = shapes_.size(); i-- > 0;) {
    TShape& shape = *shapes_[i];
    // Noted before Pick, which can change the flag.
    anySelected = anySelected || shape.Selected;
    shape.Pick(point, true);
    if (!shape.Selected) continue;
    // Read before Erase, which may release the last pointer to the shape and leave `shape`
    // dangling.
    const bool copy = shape.CrossPeriod != 0;
    if (EraserChosen()) {
      Erase(i);
    } else {
      movingShape_ = shapes_[i];
    }
    if (!copy) NotifyHost();
    return true;
  }
  // The press hit nothing but met a selected shape, so it still counts as used. Only a press with
  // no hit and no earlier selection drops the tool choice, which also puts the eraser away.
  if (anySelected) return true;
  ClearToolChoices();
  return false;
}

bool DrawLayer::OnMouseMove(int pane, float x, float y) {
  (void)pane;
  const D2D_POINT_2F point{x, y};
  if (pen_) {
    ComSetCursor(8);
    return true;
  }
  BindShapes();
  if (movingShape_) {
    // An `ActiveGriper` of -1 means that no single griper is being held, and it has its own
    // cursor.
    ComSetCursor(movingShape_->ActiveGriper == -1 ? 10 : 4);
    movingShape_->Drag(point);
    // Dragging changes the points, so their times are worked out again on each move to keep the
    // two in step.
    if (control_) movingShape_->ResolveTimes(&control_->axis());
    RefreshDrawings();
    return true;
  }
  // With the eraser no hit test runs, so the Hovered flags stay as they were.
  if (EraserChosen()) {
    ComSetCursor(9);
    return false;
  }
  bool any = false;
  for (const ShapePtr& shape : shapes_) {
    // -1 is a miss; -2 and values from 0 up are hits. The loop goes on after a hit so that each
    // shape's Hovered flag is renewed, and where shapes overlap the cursor of the last one hit
    // stays.
    const int hit = shape->HitTest(point);
    if (hit == -2)
      ComSetCursor(5);
    else if (hit >= 0)
      ComSetCursor(6);
    shape->Hovered = hit != -1 ? 1 : 0;
    any = any || hit != -1;
  }
  return any;
}

void DrawLayer::OnMouseUp(float x, float y) {
  // Without the hold-to-drag setting the release is ignored and the shape follows the pointer
  // until the next press.
  if (!QuoteSettings().Base.bMouseDragHold || !movingShape_) return;
  movingShape_->Pick(D2D_POINT_2F{x, y}, true);
  movingShape_.reset();
  NotifyHost();
  if (control_) control_->Redraw();
}

int DrawLayer::OnRightClick(float x, float y) {
  const D2D_POINT_2F point{x, y};
  if (pen_) {
    // The false flag tells the pen that this point is not a left press. The pen may be complete
    // after it, hence FinishPen.
    pen_->MovePoint(point, false);
    FinishPen();
    return 1;
  }
  BindShapes();
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const int hit = shapes_[i]->HitTest(point);
    if (hit == -1) continue;
    selectedIndex_ = static_cast<int>(i);
    return hit;
  }
  // A miss leaves `selectedIndex_` at the earlier choice, so callers go by the returned -1.
  return -1;
}

// ---- The chosen shape --------------------------------------------------------------------------

bool DrawLayer::SelectedLocked() const {
  const TShape* shape = Chosen();
  return shape && shape->IsLock;
}

bool DrawLayer::SelectedIsCopy() const {
  const TShape* shape = Chosen();
  return shape && shape->CrossPeriod;
}

bool DrawLayer::IsSelectedDayShape() const {
  const TShape* shape = Chosen();
  return shape && IsDayShapeKey(shape->StrKey);
}

int DrawLayer::GetSelectedType() const {
  const TShape* shape = Chosen();
  return shape ? shape->Type : -1;
}

ShapePoint DrawLayer::GetSelectedPoint(int index) const {
  const TShape* shape = Chosen();
  return shape ? shape->GetGriper(index) : ShapePoint{};
}

void DrawLayer::SetSelectedPoint(int index, const ShapePoint& point) {
  if (TShape* shape = Chosen()) shape->SetGriper(index, point);
}

void DrawLayer::LockSelected(bool lock) {
  if (TShape* shape = Chosen()) shape->IsLock = lock ? 1 : 0;
}

// Clones the chosen shape and puts the clone in hand, so it follows the pointer until it is
// dropped like any picked shape.
void DrawLayer::CopySelected() {
  TShape* chosen = Chosen();
  if (!chosen) return;
  BindShapes();
  if (chosen->vGriper.size() >= 2) {
    const D2D_POINT_2F a = chosen->GriperToScreen(chosen->vGriper[0]);
    const D2D_POINT_2F b = chosen->GriperToScreen(chosen->vGriper[1]);
    // Picks the original halfway between its first two gripers before cloning: gripers at (100,
    // 40) and (200, 80) give (150, 60). A shape with fewer than two gripers is cloned without
    // this.
    chosen->Pick(D2D_POINT_2F{(a.x + b.x) / 2, (a.y + b.y) / 2}, false);
  }
  ShapePtr copy = ShapeFactory::Instance().CloneShape(*chosen);
  if (copy) {
    // Growing the list moves its pointers but not the shapes, so `chosen` stays valid for the call
    // at the end.
    shapes_.push_back(copy);
    movingShape_ = std::move(copy);
  }
  NotifyHost();
  chosen->SetSelected(false, -1);
}

// The index must be in range; both callers make sure of that before calling.
void DrawLayer::Erase(std::size_t index) {
  // An own pointer keeps the shape alive while it leaves the list.
  const ShapePtr shape = shapes_[index];
  if (movingShape_ == shape) movingShape_.reset();
  if (shape->CrossPeriod)
    shape->MarkSourceDeleted();
  else
    shape->Deleted = 1;
  shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(index));
}

void DrawLayer::DeleteSelected() {
  if (!Chosen()) return;
  Erase(static_cast<std::size_t>(selectedIndex_));
}

void DrawLayer::EditSelected() {
  TShape* chosen = Chosen();
  if (!chosen || !control_) return;
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::ILinePreference* dialog = panels ? panels->CreateLinePreference(control_->GetOwnerForm()) : nullptr;
  if (!dialog) return;
  const int type = chosen->Type;
  korvane::ShapeSettings record{};
  record.Width = chosen->PenWid;
  record.Colour = static_cast<std::int32_t>(chosen->Color);
  record.HasRatios = type == 0 || type == 8 ? 1 : 0;
  record.ShowPrice = chosen->ShowPrice;
  record.Kind = type;
  record.LineStyle = chosen->LineType;
  record.Fillable = type == 6 || type == 7 || type == 27 || type == 28 ? 1 : 0;
  record.Filled = chosen->bFilled;
  if (type == ShapeKind::kNote) {
    // The length is bounded because the field may be full without a closing zero.
    ToUtf16Field(std::wstring(chosen->Text, wcsnlen(chosen->Text, 256)), record.Text, 256);
    record.TextFrame = chosen->TxtFrame;
  }
  record.Extend = chosen->bExtend;
  // The dialog gets a copy, so the shape's ratios change only when OnShapeSettings stores the
  // confirmed ones. Copy and record both outlive ShowModal.
  std::vector<korvane::RatioLine> ratios = chosen->vRadios;
  dialog->Init(&record, &ratios);
  // Held for the dialog's run: the callback edits this shape whatever the
  // layer's list does meanwhile.
  editing_ = shapes_[static_cast<std::size_t>(selectedIndex_)];
  dialog->SetCallback(this, &DrawLayer::OnShapeSettings);
  dialog->ShowModal();
  // A callback arriving after this finds `editing_` empty and returns.
  editing_.reset();
  RefreshDrawings();
}

void DrawLayer::OnShapeSettings(void* layer, korvane::ILinePreference* dialog) {
  auto* self = static_cast<DrawLayer*>(layer);
  if (!self || !dialog || !self->editing_) return;
  TShape& shape = *self->editing_;
  shape.PenWid = dialog->GetWidth();
  // Keeps the low 24 bits: 0xFF102030 becomes 0x102030.
  shape.Color = static_cast<std::uint32_t>(dialog->GetColour()) & 0xFFFFFF;
  shape.ShowPrice = dialog->GetShowPrice() ? 1 : 0;
  shape.bFilled = dialog->GetFilled() ? 1 : 0;
  std::vector<korvane::RatioLine> ratios;
  dialog->GetRatios(&ratios);
  // Copied, not moved, because the kind's kept settings take the same list below.
  shape.vRadios = ratios;
  shape.LineType = dialog->GetLineStyle();
  wchar_t text[256] = {};
  dialog->GetText(text, 256);
  text[255] = 0;
  std::wmemcpy(shape.Text, text, 256);
  shape.TxtFrame = dialog->GetTextFrame() ? 1 : 0;
  shape.bExtend = dialog->GetExtend() ? 1 : 0;
  // A copy shown from another period gives its source the new style.
  if (shape.CrossPeriod) {
    std::lock_guard<std::mutex> guard(self->lock_);
    shape.WriteBackToSource();
  }
  // Kept per kind: BeginPen gives the ratios to the next pen of this kind, and FinishPen gives its
  // shape the three flags.
  LineRatioMaps& kept = LineRatios();
  kept.showPrice[shape.Type] = shape.ShowPrice != 0;
  kept.filled[shape.Type] = shape.bFilled != 0;
  kept.extend[shape.Type] = shape.bExtend != 0;
  kept.ratios[shape.Type] = std::move(ratios);
  SaveLineRatios();
  self->NotifyHost();
}

void DrawLayer::EditToolDefaults() {
  if (!control_) return;
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::ILineTypeSel* dialog = panels ? panels->CreateLineTypeSel(control_->GetOwnerForm()) : nullptr;
  if (!dialog) return;
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  dialog->Init(skin.drawToolWidth(), static_cast<int>(DefaultColour()), 0, 0, skin.drawToolLineType());
  dialog->SetCallback(this, &DrawLayer::OnToolDefaults);
  dialog->ShowModal();
  RefreshDrawings();
}

void DrawLayer::OnToolDefaults(void* layer, korvane::ILineTypeSel* dialog) {
  auto* self = static_cast<DrawLayer*>(layer);
  if (!self || !dialog) return;
  self->SetPenDefaults(dialog->GetWidth(), dialog->GetColour() & 0xFFFFFF, dialog->GetLineStyle());
}

// ---- Paint -------------------------------------------------------------------------------------

void DrawLayer::Draw(D2dPainter& painter) {
  if (!control_) return;
  for (const ShapePtr& shape : shapes_) {
    ChartArea* area = control_->Area(shape->ChartId);
    if (!area || !area->visible) continue;
    // Clipped to its pane so that a shape cannot paint over a neighbouring one; each push needs
    // its pop.
    painter.PushClip(area->rcPane);
    shape->Paint(painter, area, &control_->axis());
    painter.PopClip();
  }
  // The preview comes last and so lies over the finished shapes.
  if (!pen_) return;
  if (ChartArea* area = control_->Area(penArea_)) {
    painter.PushClip(area->rcPane);
    pen_->DrawPreview(painter);
    painter.PopClip();
  }
}

void DrawLayer::MarkAllDirty() {
  if (!control_) return;
  // Must run first: it decides which shapes have a pane, and only those are given the axis below.
  BindShapes();
  for (const ShapePtr& shape : shapes_)
    if (shape->Area) shape->BindAxis(&control_->axis());
}

bool DrawLayer::IsBusy() const {
  // A selected shape counts as busy too, even when no pen or move is under way.
  if (pen_ || movingShape_) return true;
  return std::any_of(shapes_.begin(), shapes_.end(), [](const ShapePtr& s) { return s->Selected != 0; });
}

// ---- The store's hand-over ---------------------------------------------------------------------

void DrawLayer::TakeShapes(ShapeList& out) {
  out.clear();
  for (ShapePtr& shape : shapes_) {
    // Copies are not handed over: they write their state to the source and go with the list, so
    // `out` holds only shapes that are neither copies nor deleted.
    if (shape->CrossPeriod) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        shape->WriteBackToSource();
      }
      // Otherwise the layer would go on holding a copy that is no longer in its list.
      if (movingShape_ == shape) movingShape_.reset();
    } else if (!shape->Deleted) {
      out.push_back(shape);
    }
  }
  shapes_.clear();
}

void DrawLayer::SetShapes(ShapeList& shapes) {
  shapes_ = std::move(shapes);
  // A moved-from list has no promised content, so the caller's list is emptied explicitly.
  shapes.clear();
  BindShapes();
}

// Unlike TakeShapes this deletes: each shape, or a copy's source, is marked first so that others
// sharing it can tell, and then the list, pen and shape in hand are dropped.
void DrawLayer::Clear() {
  for (const ShapePtr& shape : shapes_) {
    if (shape->CrossPeriod)
      shape->MarkSourceDeleted();
    else
      shape->Deleted = 1;
  }
  shapes_.clear();
  pen_.reset();
  movingShape_.reset();
}

}  // namespace quoteboard
