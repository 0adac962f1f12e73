#include "ChartWidgets.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "Factory.h"
#include "GridDialogs.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

int ClampWidth(int width) { return std::clamp(width, 1, kPenWidths); }
int ClampLineStyle(int style) { return std::clamp(style, 0, kLineStyles - 1); }

void DrawPenLine(gfx::RenderTarget* rt, const D2D_RECT_F& rect, int width, int style, std::uint32_t rgb) {
  gfx::StrokeStyleProperties props;
  props.dashStyle = static_cast<gfx::DashStyle>(ClampLineStyle(style));
  const gfx::StrokeStyle stroke(props);
  const float y = (rect.top + rect.bottom) / 2;
  rt->DrawLine({rect.left, y}, {rect.right, y}, gfx::SolidBrush(Rgb(rgb & 0xFFFFFF)), float(ClampWidth(width)),
               &stroke);
}

namespace {
const gfx::TextFormat& Centred(const wchar_t* family, float size) {
  static auto& table = *new std::map<std::pair<std::wstring, float>, gfx::TextFormat*>();  // UI thread only
  gfx::TextFormat*& slot = table[{family, size}];
  if (slot == nullptr) {
    if (std::wstring(family) == L"iconfont") IconFormat(size);  // loads the icon font file once
    slot = new gfx::TextFormat(family, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                               size, L"zh-CN");
    slot->SetTextAlignment(gfx::TextAlignment::Center);
    slot->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    slot->SetWordWrapping(gfx::WordWrapping::NoWrap);
  }
  return *slot;
}
}  // namespace

const gfx::TextFormat& CentredText(float size) { return Centred(kUiFont, size); }

const gfx::TextFormat& LeadingText(float size, int weight) {
  static auto& table = *new std::map<std::pair<int, float>, gfx::TextFormat*>();  // UI thread only
  gfx::TextFormat*& slot = table[{weight, size}];
  if (slot == nullptr) {
    slot = new gfx::TextFormat(kUiFont, static_cast<DWRITE_FONT_WEIGHT>(weight), gfx::FontStyle::Normal,
                               gfx::FontStretch::Normal, size, L"zh-CN");
    slot->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    slot->SetWordWrapping(gfx::WordWrapping::NoWrap);
    slot->SetTrimming({gfx::TrimmingGranularity::Character, true});
  }
  return *slot;
}
const gfx::TextFormat& CentredIcon(float size) { return Centred(L"iconfont", size); }

CellGrid::CellGrid(int columns, int count, float cellWidth, float cellHeight)
    : columns_(std::max(columns, 1)), count_(std::max(count, 0)), cellWidth_(cellWidth), cellHeight_(cellHeight) {}

void CellGrid::SetPicked(int index) {
  picked_ = index >= 0 && index < count_ ? index : -1;
  Redraw();
}

D2D_RECT_F CellGrid::CellRect(int index) const {
  const float x = float(index % columns_) * cellWidth_, y = float(index / columns_) * cellHeight_;
  return {x + 2, y + 2, x + cellWidth_ - 2, y + cellHeight_ - 2};
}

void CellGrid::CellCentre(int index, float& x, float& y) const {
  const D2D_RECT_F r = CellRect(index);
  x = (r.left + r.right) / 2;
  y = (r.top + r.bottom) / 2;
}

int CellGrid::CellAt(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const int col = int(float(x) / cellWidth_), row = int(float(y) / cellHeight_);
  if (col >= columns_) return -1;
  const int index = row * columns_ + col;
  return index < count_ ? index : -1;
}

void CellGrid::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.window));
  for (int i = 0; i < count_; ++i) {
    const D2D_RECT_F r = CellRect(i);
    const D2D1_ROUNDED_RECT rr{r, 3, 3};
    rt->FillRoundedRectangle(rr, gfx::SolidBrush(i == picked_ ? p.selection : i == hover_ ? p.buttonHover : p.field));
    rt->DrawRoundedRectangle(rr, gfx::SolidBrush(i == picked_ ? p.accent : p.frame), i == picked_ ? 1.5f : 1.f);
    if (paint) paint(rt, i, r);
  }
}

void CellGrid::OnMouseDown(unsigned short keys, int x, int y) {
  const int index = CellAt(x, y);
  if (!(keys & MK_LBUTTON) || index < 0) return;
  if (onPick) {
    onPick(index);  // may close the dialog: nothing after this
  } else {
    SetPicked(index);
  }
}

void CellGrid::OnMouseMove(unsigned short, int x, int y) {
  const int index = CellAt(x, y);
  if (index != hover_) {
    hover_ = index;
    Redraw();
  }
}

void CellGrid::OnMouseLeave() {
  if (hover_ >= 0) {
    hover_ = -1;
    Redraw();
  }
}

void ColourWell::SetColour(std::uint32_t rgb) {
  rgb_ = rgb & 0xFFFFFF;
  Redraw();
}

void ColourWell::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.window));
  const D2D1_ROUNDED_RECT frame{{0.5f, 0.5f, w - 0.5f, h - 0.5f}, 3, 3};
  rt->FillRoundedRectangle(frame, gfx::SolidBrush(p.field));
  rt->DrawRoundedRectangle(frame, gfx::SolidBrush(p.frame));
  rt->FillRectangle({5, 5, h - 5 + 12, h - 5}, gfx::SolidBrush(Rgb(rgb_)));
  rt->DrawRectangle({5.5f, 5.5f, h - 5.5f + 12, h - 5.5f}, gfx::SolidBrush(p.frame));
  wchar_t text[16];
  std::swprintf(text, 16, L"#%06X", unsigned(rgb_));
  rt->DrawText(text, CentredText(kUiFontSize), {h + 12, 0, w, h}, gfx::SolidBrush(p.fieldText), gfx::kDrawTextClip);
}

void ColourWell::OnMouseUp(unsigned short, int, int) { Choose(); }

void ColourWell::Choose() {
  VLForm* form = GetOwnerForm();
  auto* dialog = new ChooseColorDlg(form);
  dialog->SetColour(rgb_);
  struct Taken {
    bool confirmed = false;
    std::uint32_t rgb = 0;
  } taken;
  dialog->SetReceiver(&taken, [](void* owner, korvane::IChooseColor* d) {
    auto* t = static_cast<Taken*>(owner);
    t->confirmed = true;
    t->rgb = d->GetColour();
  });
  dialog->Show();  // modal; frees itself once the loop turns
  if (!taken.confirmed) return;
  SetColour(taken.rgb);
  if (onChange) onChange();
}

}  // namespace funcpanels
