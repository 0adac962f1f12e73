// VCPanel: text, margin, format and the cached layout for the current page.
#include "TextPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "VCString.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace vorn {

const float kTabSlantA = 4.0f * sinf(0.43284172f);
const float kTabSlantB = 4.0f * sinf(1.1379546f);
const float kTabSlantC = 4.0f * sinf(1.001819f) / sinf(0.5689773f);

}  // namespace vorn

namespace {

constexpr const wchar_t* kDefaultFamily = L"Times";
constexpr float kDefaultSize = 11.0f;
constexpr const wchar_t* kLocale = L"zh-CN";

std::unique_ptr<gfx::TextFormat> MakeFormat(const wchar_t* family, DWRITE_FONT_WEIGHT weight, float size) {
  return std::make_unique<gfx::TextFormat>(family, weight, gfx::FontStyle::Normal, gfx::FontStretch::Normal, size,
                                           kLocale);
}

}  // namespace

struct VCPanelState {
  VC_MARGIN margin{1, 1, 1, 1};
  VCString text;
  std::unique_ptr<gfx::TextFormat> format;
  std::unique_ptr<gfx::TextLayout> layout;

  std::wstring_view View() const {
    const wchar_t* t = text.GetText();
    return t ? std::wstring_view(t, text.GetLength()) : std::wstring_view();
  }
};

VCPanel::VCPanel() : panel_(new VCPanelState()) {
  panel_->format = MakeFormat(kDefaultFamily, DWRITE_FONT_WEIGHT_NORMAL, kDefaultSize);
  panel_->format->SetTextAlignment(gfx::TextAlignment::Center);
  panel_->format->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  panel_->format->SetWordWrapping(gfx::WordWrapping::NoWrap);
  panel_->text.Assign(L"");
  UpdateTxtLayout();
}

VCPanel::~VCPanel() {
  delete panel_;
  panel_ = nullptr;
}

// ---- Layout --------------------------------------------------------------------------

void VCPanel::UpdateTxtLayout() {
  VCPanelState* p = panel_;
  float w, h;
  GetPageSize(w, h);
  p->layout.reset();
  if (!p->format) return;
  p->layout = std::make_unique<gfx::TextLayout>(p->View(), *p->format, w, h);
  if (p->text.IsEmpty()) return;
  gfx::HitTestMetrics hit;
  float hx = 0, hy = 0;
  p->layout->HitTestTextPosition(0, false, &hx, &hy, &hit);
  float lineHeight = hit.height;
  gfx::TextMetrics metrics;
  p->layout->GetMetrics(metrics);
  // Text wider than the page starts at its left edge whatever the alignment
  // and is cut at the right edge when drawn.
  p->layout->SetMaxWidth(std::max(metrics.width, w));
  if (p->format->GetParagraphAlignment() == gfx::ParagraphAlignment::Near && metrics.height > h) {
    // Room to scroll until the last line stands at the top of the page.
    p->layout->SetMaxHeight(std::max(metrics.height + h - lineHeight, h));
  } else if (p->format->GetParagraphAlignment() == gfx::ParagraphAlignment::Center && metrics.lineCount == 1 &&
             metrics.height > h) {
    // One centred line whose font line is taller than the page (the CJK
    // faces standing in for SimSun carry far more room above and below
    // their glyphs than SimSun's own line of one em): the band its glyphs
    // take - 0.88 em above the baseline (CJK tops) to 0.24 em below (Latin
    // descenders) - is centred on the page, so the glyphs show whole, where
    // a line pinned to the page's top would lose their feet.
    std::vector<gfx::LineMetrics> lines;
    p->layout->GetLineMetrics(lines);
    const float size = p->format->GetFontSize();
    const float baseline = lines.empty() ? metrics.height * 0.8f : lines[0].baseline;
    const float lineTop = h / 2 + (0.88f - 0.24f) / 2 * size - baseline;
    // The layout centres its line in its box: a box of 2 × top + line height
    // puts the line's top there.
    p->layout->SetMaxHeight(std::max(0.0f, 2 * lineTop + metrics.height));
  } else {
    p->layout->SetMaxHeight(std::max(metrics.height, h));
  }
  VLCtrl::Redraw();
}

float VCPanel::GetFirstLineHeight() const {
  const VCPanelState* p = panel_;
  if (!p->layout || p->text.IsEmpty()) return 0;
  gfx::HitTestMetrics hit;
  float x = 0, y = 0;
  p->layout->HitTestTextPosition(0, false, &x, &y, &hit);
  return hit.height;
}

float VCPanel::GetMaxScrool(char vertical) {
  if (!panel_->layout) return 0;
  float w, h;
  GetPageSize(w, h);
  if (vertical) return panel_->layout->GetMaxHeight() - h;
  return panel_->layout->GetMaxWidth() - w;
}

// ---- Text --------------------------------------------------------------------------------

char VCPanel::SetText(const wchar_t* text) {
  VCPanelState* p = panel_;
  if (text && !p->text.IsEmpty() && p->View() == std::wstring_view(text)) return 0;
  if (text != p->text.GetText()) {
    p->text.SetLength(0);
    if (text) p->text.Insert(text, 0xFFFFFFFFu, 0);
  }
  UpdateTxtLayout();
  return 1;
}

unsigned VCPanel::GetText(wchar_t* buf, unsigned size) const {
  if (buf && size > 0) panel_->text.CopyTo(buf, size);
  return panel_->text.GetLength();
}

wchar_t VCPanel::GetChar(unsigned index) const {
  if (index >= panel_->text.GetLength()) return 0;
  return panel_->text.GetText()[index];
}

// ---- Font and format ---------------------------------------------------------------

void VCPanel::SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT weight) {
  VCPanelState* p = panel_;
  if (!family || size == 0) return;
  if (p->format && p->format->GetFontFamilyName() == family && p->format->GetFontSize() == size) return;
  gfx::TextAlignment ha = gfx::TextAlignment::Center;
  gfx::ParagraphAlignment va = gfx::ParagraphAlignment::Center;
  gfx::WordWrapping wrap = gfx::WordWrapping::NoWrap;
  if (p->format) {
    ha = p->format->GetTextAlignment();
    va = p->format->GetParagraphAlignment();
    wrap = p->format->GetWordWrapping();
  }
  p->format = MakeFormat(family, weight, size);
  p->format->SetTextAlignment(ha);
  p->format->SetParagraphAlignment(va);
  p->format->SetWordWrapping(wrap);
  UpdateTxtLayout();
}

float VCPanel::GetFont(wchar_t* buf, unsigned size) const {
  if (!panel_->format) return 0;
  if (buf) panel_->format->GetFontFamilyName(buf, size);
  return panel_->format->GetFontSize();
}

gfx::TextFormat* VCPanel::GetTxtFormat() const { return panel_->format.get(); }
gfx::TextLayout* VCPanel::GetTxtLayout() const { return panel_->layout.get(); }

void VCPanel::SetHAlign(VC_H_ALIGN align) {
  if (!panel_->format) return;
  gfx::TextAlignment a = align == VC_H_ALIGN_LEFT    ? gfx::TextAlignment::Leading
                         : align == VC_H_ALIGN_RIGHT ? gfx::TextAlignment::Trailing
                                                     : gfx::TextAlignment::Center;
  if (panel_->format->GetTextAlignment() != a) panel_->format->SetTextAlignment(a);
}

VC_H_ALIGN VCPanel::GetHAlign() {
  if (!panel_->format) return VC_H_ALIGN_CENTER;
  switch (panel_->format->GetTextAlignment()) {
    case gfx::TextAlignment::Leading: return VC_H_ALIGN_LEFT;
    case gfx::TextAlignment::Trailing: return VC_H_ALIGN_RIGHT;
    default: return VC_H_ALIGN_CENTER;
  }
}

void VCPanel::SetVAlign(VC_V_ALIGN align) {
  if (!panel_->format) return;
  gfx::ParagraphAlignment a = align == VC_V_ALIGN_TOP      ? gfx::ParagraphAlignment::Near
                              : align == VC_V_ALIGN_BOTTOM ? gfx::ParagraphAlignment::Far
                                                           : gfx::ParagraphAlignment::Center;
  if (panel_->format->GetParagraphAlignment() != a) panel_->format->SetParagraphAlignment(a);
}

VC_V_ALIGN VCPanel::GetVAlign() {
  if (!panel_->format) return VC_V_ALIGN_CENTER;
  switch (panel_->format->GetParagraphAlignment()) {
    case gfx::ParagraphAlignment::Near: return VC_V_ALIGN_TOP;
    case gfx::ParagraphAlignment::Far: return VC_V_ALIGN_BOTTOM;
    default: return VC_V_ALIGN_CENTER;
  }
}

void VCPanel::SetWordWarp(char wrap) {
  if (!panel_->format) return;
  gfx::WordWrapping w = wrap ? gfx::WordWrapping::Wrap : gfx::WordWrapping::NoWrap;
  if (panel_->format->GetWordWrapping() != w) panel_->format->SetWordWrapping(w);
}

char VCPanel::GetWordWarp() {
  return panel_->format && panel_->format->GetWordWrapping() == gfx::WordWrapping::Wrap;
}

void VCPanel::SetReadDirect(VC_READ_DIRECT direct) {
  if (!panel_->format || direct < 0 || direct > 3) return;
  auto reading = static_cast<gfx::ReadingDirection>(direct);
  if (panel_->format->GetReadingDirection() != reading) panel_->format->SetReadingDirection(reading);
  gfx::FlowDirection flow = direct >= VC_READ_TOP_TO_BOTTOM ? gfx::FlowDirection::RightToLeft
                                                            : gfx::FlowDirection::TopToBottom;
  if (panel_->format->GetFlowDirection() != flow) panel_->format->SetFlowDirection(flow);
}

VC_READ_DIRECT VCPanel::GetReadDirect() {
  if (!panel_->format) return VC_READ_LEFT_TO_RIGHT;
  return static_cast<VC_READ_DIRECT>(panel_->format->GetReadingDirection());
}

// ---- Page ------------------------------------------------------------------------------

void VCPanel::SetTextMargin(const VC_MARGIN& m) {
  VC_MARGIN& c = panel_->margin;
  if (c.left == m.left && c.top == m.top && c.right == m.right && c.bottom == m.bottom) return;
  c = m;
  UpdateTxtLayout();
}

void VCPanel::GetTextMargin(VC_MARGIN& margin) const { margin = panel_->margin; }

void VCPanel::GetPagePos(float& x, float& y) {
  float f = GetFrameWeight();
  x = panel_->margin.left + f;
  y = panel_->margin.top + f;
}

void VCPanel::GetPageSize(float& w, float& h) {
  float f = GetFrameWeight();
  float cw, ch;
  GetSize(cw, ch);
  const VC_MARGIN& m = panel_->margin;
  w = std::max(0.0f, cw - 2 * f - m.left - m.right);
  h = std::max(0.0f, ch - 2 * f - m.top - m.bottom);
}

void VCPanel::CalcLayoutPos(float& dx, float& dy) {
  dx = 0;
  dy = 0;
}

// ---- Drawing ---------------------------------------------------------------------------

void VCPanel::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  float x, y, w, h;
  GetPagePos(x, y);
  GetPageSize(w, h);
  target->PushAxisAlignedClip({x, y, x + w, y + h}, gfx::AntialiasMode::Aliased);
  float dx, dy;
  CalcLayoutPos(dx, dy);
  if (panel_->layout && GetTextBrush())
    // The page's clip bounds the text (the layout's box may sit higher than
    // the page, for a centred line taller than it).
    target->DrawTextLayout({x + dx, y + dy}, *panel_->layout, *GetTextBrush());
  target->PopAxisAlignedClip();
}

void VCPanel::MsgSize(float, float) { UpdateTxtLayout(); }
