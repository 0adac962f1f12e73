// VCListCtrl: rows, selection and check sets, keyboard and wheel moves, the
// vertical scroll bar and row drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Buttons.h"
#include "TextUtil.h"
#include "korvane/vorn/VCListCtrl.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr float kBarWidth = 8;
constexpr float kContentPad = 8;

struct Row {
  void* data;
  std::wstring text;
};

unsigned CopyOut(const std::set<int>& set, int* buf, unsigned size) {
  if (buf) {
    unsigned i = 0;
    for (auto it = set.begin(); it != set.end() && i < size; ++it) buf[i++] = *it;
  }
  return unsigned(set.size());
}

}  // namespace

struct VCListCtrlState {
  float rowHeight = 24;
  float boxSide = 15;
  uint8_t multiSelect = 1;
  int32_t anchor = 0;
  std::vector<std::unique_ptr<Row>> rows;
  std::set<int> selected;
  uint8_t autoCheck = 0;
  std::set<int> checked;
  VCScrollBar* bar = nullptr;
  D3DCOLORVALUE selBack{0.15f, 0.31f, 0.47f, 1};
  D3DCOLORVALUE selText{0.85f, 0.85f, 0.85f, 1};
};

VCListCtrl::VCListCtrl(char autoCheck) : list_(new VCListCtrlState()) {
  list_->autoCheck = uint8_t(autoCheck != 0);
  list_->bar = new VCScrollBar();
  AddChild(list_->bar);
  list_->bar->SetOnScroll(static_cast<VCCallback*>(this), static_cast<VCOnScroll>(&VCListCtrl::DoScroll));
  list_->bar->Hide();

  SetText(L" ");
  SetHAlign(VC_H_ALIGN_LEFT);
  SetVAlign(VC_V_ALIGN_CENTER);
  SetFrameWeight(1);
  SetNotify(1);
  SetTransparent(0);
  D3DCOLORVALUE c;
  GetForeColor(c, VC_STATUS_NORMAL);
  SetForeColor(c, VC_STATUS_HOVER);
  SetForeColor(c, VC_STATUS_DOWN);

  const D3DCOLORVALUE grey{0.25f, 0.25f, 0.25f, 1}, blue{0, 0.48f, 0.8f, 1}, black{0, 0, 0, 1};
  SetFrameColor(grey, VC_STATUS_NORMAL);
  SetFrameColor(grey, VC_STATUS_DISABLE);
  SetFrameColor(blue, VC_STATUS_HOVER);
  SetFrameColor(blue, VC_STATUS_DOWN);
  SetBackColor(black, VC_STATUS_NORMAL);
  SetBackColor({0.15f, 0.15f, 0.15f, 1}, VC_STATUS_DISABLE);
  SetBackColor(black, VC_STATUS_HOVER);
  SetBackColor(black, VC_STATUS_DOWN);
  const D3DCOLORVALUE light{0.85f, 0.85f, 0.85f, 1};
  SetTextColor(light, VC_STATUS_NORMAL);
  SetTextColor(light, VC_STATUS_HOVER);
  SetTextColor(light, VC_STATUS_DOWN);
  SetTextColor({0.4f, 0.4f, 0.4f, 1}, VC_STATUS_DISABLE);
  SetTabStop(1);
}

VCListCtrl::~VCListCtrl() {
  DelChild(list_->bar);
  delete list_->bar;
  delete list_;
  list_ = nullptr;
}

// ---- Rows ------------------------------------------------------------------------------

void VCListCtrl::InsertString(unsigned index, const wchar_t* text, void* data) {
  if (!text) return;
  auto& rows = list_->rows;
  size_t at = std::min<size_t>(index, rows.size());
  for (std::wstring& line : vorn::SplitLines(text)) {
    rows.insert(rows.begin() + at, std::make_unique<Row>(Row{data, std::move(line)}));
    ++at;
  }
  UpdateScroll();
  VLCtrl::Redraw();
}

void VCListCtrl::DeleteString(unsigned index) {
  auto& rows = list_->rows;
  if (index >= rows.size()) return;
  rows.erase(rows.begin() + index);
  UpdateScroll();
  VLCtrl::Redraw();
}

unsigned VCListCtrl::GetString(unsigned index, wchar_t* buf, unsigned size) const {
  if (index >= list_->rows.size()) return 0;
  const std::wstring& text = list_->rows[index]->text;
  if (buf && size > 0) {
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buf, text.data(), n * sizeof(wchar_t));
    buf[n] = 0;
  }
  return unsigned(text.size());
}

int VCListCtrl::FindIndex(const wchar_t* text) const {
  if (!text) return -1;
  for (size_t i = 0; i < list_->rows.size(); ++i)
    if (list_->rows[i]->text == text) return int(i);
  return -1;
}

int VCListCtrl::LikeIndex(const wchar_t* text) const {
  if (!text) return -1;
  std::wstring_view prefix(text);
  for (size_t i = 0; i < list_->rows.size(); ++i)
    if (std::wstring_view(list_->rows[i]->text).substr(0, prefix.size()) == prefix) return int(i);
  return -1;
}

void* VCListCtrl::GetData(int index) const {
  if (index < 0 || size_t(index) >= list_->rows.size()) return nullptr;
  return list_->rows[index]->data;
}

unsigned VCListCtrl::GetCount() const { return unsigned(list_->rows.size()); }
void VCListCtrl::SetMulitSel(char multi) { list_->multiSelect = uint8_t(multi != 0); }
char VCListCtrl::GetMulitSel() const { return char(list_->multiSelect); }

void VCListCtrl::SetRowHeight(float height) {
  list_->rowHeight = height;
  UpdateScroll();
  VLCtrl::Redraw();
}

float VCListCtrl::GetRowHeight() const { return std::max(list_->rowHeight, GetFirstLineHeight()); }
char VCListCtrl::IsSelected(int row) const { return list_->selected.count(row) ? 1 : 0; }
char VCListCtrl::IsChecked(int row) const { return list_->checked.count(row) ? 1 : 0; }
unsigned VCListCtrl::GetSelecteds(int* buf, unsigned size) const { return CopyOut(list_->selected, buf, size); }
unsigned VCListCtrl::GetCheckeds(int* buf, unsigned size) const { return CopyOut(list_->checked, buf, size); }
char VCListCtrl::IsAutoCheck() const { return char(list_->autoCheck); }

// ---- Colours ---------------------------------------------------------------------------

void VCListCtrl::SetSelBackColor(const D3DCOLORVALUE& color) {
  if (vorn::SameColor(list_->selBack, color)) return;
  list_->selBack = color;
  VLCtrl::Redraw();
}

void VCListCtrl::GetSelBackColor(D3DCOLORVALUE& color) const { color = list_->selBack; }

void VCListCtrl::SetSelTextColor(const D3DCOLORVALUE& color) {
  if (vorn::SameColor(list_->selText, color)) return;
  list_->selText = color;
  VLCtrl::Redraw();
}

void VCListCtrl::GetSelTextColor(D3DCOLORVALUE& color) const { color = list_->selText; }

void VCListCtrl::SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  list_->bar->SetBackColor(color, status);
  list_->bar->Redraw();
}

void VCListCtrl::GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  list_->bar->GetBackColor(color, status);
}

void VCListCtrl::SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  list_->bar->SetForeColor(color, status);
  list_->bar->Redraw();
}

void VCListCtrl::GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  list_->bar->GetForeColor(color, status);
}

// ---- Scrolling -------------------------------------------------------------------------

VCScrollBar* VCListCtrl::GetScrollBar() const { return list_->bar; }

void VCListCtrl::SetScrollPos(float pos) {
  list_->bar->SetScrollPos(pos);
  VLCtrl::Redraw();
}

float VCListCtrl::GetScrollPos() const { return list_->bar->GetScrollPos(); }

void VCListCtrl::GetPageSize(float& w, float& h) {
  VCPanel::GetPageSize(w, h);
  if (list_ && list_->bar && list_->bar->IsShow()) w = std::max(0.0f, w - list_->bar->GetScrollWeight());
}

void VCListCtrl::CalcLayoutPos(float& dx, float& dy) {
  dx = 0;
  dy = -list_->bar->GetScrollPos();
}

void VCListCtrl::UpdateScroll() {
  VCScrollBar* bar = list_->bar;
  float content = GetRowHeight() * float(list_->rows.size()) + kContentPad;
  float px, py, pw, ph;
  GetPageSize(pw, ph);
  bool needed = content > ph;
  if (needed != (bar->IsShow() != 0)) {
    if (needed)
      bar->Show();
    else
      bar->Hide();
    UpdateTxtLayout();
  }
  if (!needed) return;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  VC_MARGIN m;
  GetTextMargin(m);
  bar->SetPos(px + pw + m.right, py);
  bar->SetSize(kBarWidth, ph);
  bar->SetScrollInfo(1, content, ph, 1);
}

void VCListCtrl::DoScroll(void*, char, float pos) {
  list_->bar->SetScrollPos(pos);
  VLCtrl::Redraw();
}

unsigned VCListCtrl::GetViewCount() {
  float w, h;
  GetPageSize(w, h);
  float rh = GetRowHeight();
  if (rh <= 0) return 0;
  return unsigned(std::ceil(h / rh));
}

void VCListCtrl::SelectAndShow(unsigned row) {
  DoSelect(int(row), 0);
  float h = std::trunc(GetRowHeight());
  float p = std::trunc(GetScrollPos());
  float w, ph;
  GetPageSize(w, ph);
  if (float(row) * h < p)
    list_->bar->SetScrollPos(float(row) * h);
  else if (float(row + 1) * h > p + ph)
    list_->bar->SetScrollPos(float(row + 1) * h - ph);
  VLCtrl::Redraw();
}

void VCListCtrl::SetTopRow(int row) {
  if (row < 0 || size_t(row) >= list_->rows.size()) return;
  DoSelect(row, 0);
  float pos = std::trunc(std::min(float(row) * GetRowHeight(), list_->bar->GetMaxPos()));
  if (pos != list_->bar->GetScrollPos()) list_->bar->SetScrollPos(pos);
  VLCtrl::Redraw();
}

int VCListCtrl::GetTopRow() const {
  if (list_->rows.empty()) return -1;
  float rh = GetRowHeight();
  if (rh <= 0) return 0;
  return int(std::lround(GetScrollPos() / rh));
}

// ---- Selection -------------------------------------------------------------------------

void VCListCtrl::DoSelect(int row, char redraw) {
  if (row < 0 || size_t(row) >= list_->rows.size()) return;
  unsigned short shift = GetShiftState();
  std::set<int>& sel = list_->selected;
  if (list_->multiSelect && (shift & 0x03)) {
    sel.clear();
    int lo = std::min(row, list_->anchor), hi = std::max(row, list_->anchor);
    for (int r = lo; r <= hi; ++r) sel.insert(r);
  } else if (list_->multiSelect && (shift & 0x0C)) {
    if (sel.erase(row) == 0) {
      sel.insert(row);
      list_->anchor = row;
    }
  } else {
    sel.clear();
    sel.insert(row);
    list_->anchor = row;
  }
  if (redraw) VLCtrl::Redraw();
}

void VCListCtrl::DoCheck(int row) {
  if (row < 0 || size_t(row) >= list_->rows.size()) return;
  if (list_->checked.erase(row) == 0) list_->checked.insert(row);
  VLCtrl::Redraw();
}

// ---- Input -----------------------------------------------------------------------------

void VCListCtrl::MsgMouseDown(unsigned short, int x, int y) {
  if (list_->rows.empty()) return;
  float px, py;
  GetPagePos(px, py);
  float rh = std::trunc(GetRowHeight());
  if (rh <= 0) return;
  float offset = std::fabs(GetScrollPos());
  int row = int(std::trunc((offset + float(y) - py) / rh));
  int last = int(list_->rows.size()) - 1;
  row = std::clamp(row, 0, last);
  if (list_->autoCheck && float(x) < px + rh)
    DoCheck(row);
  else
    DoSelect(row, 1);
}

void VCListCtrl::MsgMouseWheel(unsigned short, short delta) {
  float rh = std::trunc(GetRowHeight());
  float pos = GetScrollPos();
  if (delta <= 0)
    list_->bar->SetScrollPos(std::trunc(pos) + rh);
  else
    list_->bar->SetScrollPos(pos < rh ? 0 : std::trunc(pos) - rh);
  VLCtrl::Redraw();
}

void VCListCtrl::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  unsigned short keys = GetShiftState();
  switch (vkey) {
    case VK_PRIOR: DoPage(1, keys); break;
    case VK_NEXT: DoPage(0, keys); break;
    case VK_HOME: DoHomeEnd(1, keys); break;
    case VK_END: DoHomeEnd(0, keys); break;
    case VK_LEFT:
    case VK_UP: DoUpDown(1, keys); break;
    case VK_RIGHT:
    case VK_DOWN: DoUpDown(0, keys); break;
    default: break;
  }
}

void VCListCtrl::DoUpDown(char upward, unsigned short) {
  int count = int(list_->rows.size());
  if (count <= 1) return;
  int anchor = list_->anchor;
  if (upward && anchor > 0)
    SelectAndShow(unsigned(anchor - 1));
  else if (!upward && anchor < count - 1)
    SelectAndShow(unsigned(anchor + 1));
}

void VCListCtrl::DoHomeEnd(char upward, unsigned short) {
  int count = int(list_->rows.size());
  if (count <= 1) return;
  SelectAndShow(upward ? 0u : unsigned(count - 1));
}

void VCListCtrl::DoPage(char upward, unsigned short) {
  int count = int(list_->rows.size());
  if (count <= 1) return;
  int view = int(GetViewCount());
  int anchor = list_->anchor;
  int last = count - 1;
  if (upward) {
    if (anchor == 0) return;
    SelectAndShow(anchor < view ? 0u : unsigned(anchor - view));
  } else if (anchor < last) {
    SelectAndShow(unsigned(std::min(last, anchor + view)));
  }
}

void VCListCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  UpdateScroll();
}

// ---- Drawing ---------------------------------------------------------------------------

void VCListCtrl::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  if (list_->rows.empty()) return;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  gfx::TextFormat* format = GetTxtFormat();
  if (!format) return;
  gfx::SolidBrush selBack(list_->selBack);
  gfx::SolidBrush selText(list_->selText);
  gfx::SolidBrush text(VCFrameCtrl::GetTextColor());

  float px, py, pw, ph;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  float right = px + pw, bottom = py + ph;
  target->PushAxisAlignedClip({px, py, right, bottom}, gfx::AntialiasMode::Aliased);
  float rh = GetRowHeight();
  float offset = -GetScrollPos();
  size_t first = size_t(std::trunc(std::fabs(offset) / rh));
  float y = float(first) * rh + offset + py;

  float textLeft = px;
  D2D_RECT_F box{};
  if (list_->autoCheck) {
    float s = GetTxtLayout() ? GetFirstLineHeight() : list_->boxSide;
    float top = y + std::floor((rh - s) / 2);
    box = {px + 1, top, px + 1 + s, top + s};
    textLeft = px + 1 + 1.38f * s;
  }
  for (size_t i = first; i < list_->rows.size() && y <= bottom; ++i) {
    bool selected = list_->selected.count(int(i)) != 0;
    if (selected) {
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->FillRectangle({px, y, right, y + rh}, selBack);
      target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
    }
    if (list_->autoCheck) {
      vorn::PaintCheckBox(char(list_->checked.count(int(i)) != 0), box, target, GetBackBrush(), GetForeBrush(),
                          GetFrameWeight());
      box.top += rh;
      box.bottom += rh;
    }
    target->DrawText(list_->rows[i]->text, *format, {textLeft, y, right, y + rh}, selected ? selText : text,
                     gfx::kDrawTextClip);
    y += rh;
  }
  target->PopAxisAlignedClip();
}
