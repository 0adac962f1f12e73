// VCMenuView: showing a menu level in its own pop-up form (measuring, fitting
// on the monitor's work area), drawing the rows, hit testing, hover and the
// sub-menu timer, keys, and closing levels when the focus leaves them.
#include <algorithm>
#include <cmath>
#include <string>

#include "Glyph.h"
#include "TextUtil.h"
#include "korvane/vorn/VCMenuView.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;

namespace {

VCMenuTheme* g_currentTheme = nullptr;  // UI thread: the theme every open view uses

constexpr unsigned kMaxItemText = 1024;

std::wstring ItemText(const VCMenu* menu, int index) {
  wchar_t buf[kMaxItemText + 1];
  menu->GetMenuName(index, buf, kMaxItemText + 1);
  return buf;
}

std::wstring HotKeyLabel(unsigned short hotKey) {
  wchar_t buf[kMaxItemText + 1];
  VCMenuView::FormatHotKey(hotKey, buf, kMaxItemText + 1);
  return buf;
}

}  // namespace

// The pop-up form of one view. A close request that reaches the form (the
// desktop's close, or a stray Close) deletes it; the view is detached first
// so the layer does not delete it, and the menu drops the level.
struct VCMenuForm : public VLForm {
  VCMenuView* view = nullptr;
  VCMenuForm() : VLForm(nullptr) {}
  ~VCMenuForm() override {
    VCMenuView* v = view;
    view = nullptr;
    ClearCtrls(this);
    if (v) v->FormGone();
  }
};

namespace {

struct TimerSink : VCCallback {
  VCMenuView* view = nullptr;
  void (VCMenuView::*fn)(void*) = nullptr;
  void Tick(void* sender) { (view->*fn)(sender); }
};

}  // namespace

struct VCMenuViewState {
  VCMenu* menu = nullptr;
  float textWidth = 0;
  float hotKeyWidth = 0;
  int hover = -1;
  int openSubMenu = -1;
  uint8_t ignoreNextFocusLoss = 0;
  uint8_t openedByKeyboard = 1;
  VCTimer subMenuTimer;
  VCTimer commandTimer;
  int lastX = 2147483647;
  int lastY = 2147483647;
  VCMenuForm* form = nullptr;
  TimerSink sink;
};

VCMenuView::VCMenuView(VCMenu* menu) : view_(new VCMenuViewState()) {
  view_->menu = menu;
  g_currentTheme = VCMenuTheme::GetMenuTheme(menu ? menu->GetMenuTempNo() : VC_MENUTEMP_0);
  SetHAlign(VC_H_ALIGN_LEFT);
  view_->sink.view = this;
  view_->sink.fn = &VCMenuView::OnTick;
  auto tick = static_cast<VCOnNotify>(&TimerSink::Tick);
  view_->subMenuTimer.SetOnTimer(&view_->sink, tick);
  view_->commandTimer.SetOnTimer(&view_->sink, tick);
  SetUseFocus(0);
}

VCMenuView::~VCMenuView() {
  view_->subMenuTimer.SetTimer(0);
  view_->commandTimer.SetTimer(0);
  if (VCMenuForm* form = view_->form) {
    view_->form = nullptr;
    form->view = nullptr;
    form->Hide();
    ClearCtrls(form);
    form->Close();
  }
  if (view_->menu) view_->menu->ViewGone(this);
  delete view_;
  view_ = nullptr;
}

VCMenu* VCMenuView::GetMenu() const { return view_->menu; }
int VCMenuView::GetHover() const { return view_->hover; }
VCMenuTheme* VCMenuView::GetCurrentTheme() {
  return g_currentTheme ? g_currentTheme : VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0);
}

void VCMenuView::FormGone() {
  view_->form = nullptr;
  // The level cannot stay open without its window.
  if (view_->menu && view_->menu->GetView() == this) view_->menu->Hide();
}

unsigned VCMenuView::FormatHotKey(unsigned short hotKey, wchar_t* buf, unsigned size) {
  std::wstring label;
  if (hotKey != 0) label = vorn::HotKeyLabel(hotKey);
  if (label.size() > kMaxItemText) label.resize(kMaxItemText);
  if (buf && size > 0) {
    size_t n = std::min<size_t>(label.size(), size - 1);
    std::copy_n(label.data(), n, buf);
    buf[n] = 0;
  }
  return unsigned(label.size());
}

// ---- Showing -------------------------------------------------------------------------

void VCMenuView::ShowAt(int x, int y) {
  VCMenuViewState* s = view_;
  VCMenu* menu = s->menu;
  VCMenuTheme* theme = GetCurrentTheme();
  const int count = int(menu->GetCount());

  int hover = -1;
  if (VCMenu* parent = menu->GetParent()) {
    VCMenuView* pv = parent->GetView();
    if (pv && pv->view_->openedByKeyboard) {
      for (int i = 0; i < count; ++i)
        if (menu->GetVisible(i)) {
          hover = i;
          break;
        }
    }
  }
  if (hover != s->hover) {
    s->hover = hover;
    Redraw();
  }

  SetText(L"-");
  if (!s->form) {
    s->form = new VCMenuForm();
    s->form->view = this;
    s->form->AddInline(this);
  }
  VLForm* form = s->form;

  D3DCOLORVALUE back, text, disabled, frame;
  theme->GetBackColor(back);
  theme->GetTextColor(text);
  theme->GetDisableTextColor(disabled);
  theme->GetFrameColor(frame);
  form->SetInlineBgColor(back);
  SetBackColor(back, VC_STATUS_ALL);
  SetTextColor(text, VC_STATUS_ALL);
  SetTextColor(disabled, VC_STATUS_DISABLE);
  SetFrameColor(frame, VC_STATUS_ALL);

  wchar_t family[1024];
  float fontSize = theme->GetFont(family, 1024);
  SetFont(family, fontSize, DWRITE_FONT_WEIGHT_NORMAL);

  VC_MARGIN m;
  theme->GetMargin(m);
  float height = m.top + m.bottom;
  std::wstring texts, labels;
  for (int i = 0; i < count; ++i) {
    if (!menu->GetVisible(i)) continue;
    bool separator = menu->IsSeparator(i);
    height += separator ? theme->GetSeparatorHeight() : theme->GetItemHeight();
    texts += ItemText(menu, i) + L"\r\n";
    if (!separator) labels += HotKeyLabel(menu->GetHotKey(i));
    labels += L"\r\n";
  }
  gfx::TextMetrics metrics;
  SetText(texts.c_str());
  s->textWidth = GetTxtLayout() && GetTxtLayout()->GetMetrics(metrics) == 0 ? metrics.width : 0;
  SetText(labels.c_str());
  s->hotKeyWidth = GetTxtLayout() && GetTxtLayout()->GetMetrics(metrics) == 0 ? metrics.width : 0;
  float width =
      theme->GetTxtShortkeyGap() + theme->GetTxtLeft() + theme->GetArrowIndent() + s->textWidth + s->hotKeyWidth;
  form->SetSize(unsigned(std::trunc(width)), unsigned(std::trunc(height)));
  SetPos(0, 0);
  SetSize(std::trunc(width), std::trunc(height));
  SetText(L"");

  // Fit on the work area of the monitor nearest to the point.
  double scale = ComGetDPIMulti(1);
  if (scale <= 0) scale = 1;
  auto monitors = platform::window::GetMonitors();
  POINT screen;
  screen.x = x;
  screen.y = y;
  int mi = platform::window::MonitorFromPoint(screen);
  if (mi < 0 && !monitors.empty()) {
    // No monitor holds the point: take the nearest one.
    long best = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
      const RECT& r = monitors[i].monitor;
      long dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
      long dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
      long d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        mi = int(i);
      }
    }
  }
  double fx = x, fy = y;
  if (mi >= 0 && size_t(mi) < monitors.size()) {
    const RECT& work = monitors[size_t(mi)].work;
    double left = work.left / scale, top = work.top / scale;
    double right = work.right / scale, bottom = work.bottom / scale;
    if (fx + width > right) {
      VCMenu* parent = menu->GetParent();
      VCMenuView* pv = parent ? parent->GetView() : nullptr;
      if (pv) {
        float pw, ph;
        pv->GetSize(pw, ph);
        fx = fx - width - pw + m.left + m.right;
      } else {
        fx = fx - width;
      }
      fx = std::max(fx, left);
    }
    if (fy + height > bottom) fy = std::max(fy - height, top);
  }
  form->SetPos(int(std::trunc(fx)), int(std::trunc(fy)));
  form->ShowTop(1, nullptr);
  VLCtrl::SetFocus();
}

// ---- Drawing -------------------------------------------------------------------------

void VCMenuView::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  VCMenuViewState* s = view_;
  VCMenu* menu = s->menu;
  VCMenuTheme* theme = GetCurrentTheme();
  if (!menu || !GetTxtFormat()) return;

  float W, H;
  GetSize(W, H);
  VC_MARGIN m;
  theme->GetMargin(m);
  D3DCOLORVALUE textColor, disabledColor, selBack, selText, separatorColor;
  theme->GetTextColor(textColor);
  theme->GetDisableTextColor(disabledColor);
  theme->GetSelBackColor(selBack);
  theme->GetSelTextColor(selText);
  theme->GetSeparatorColor(separatorColor);
  const float txtLeft = theme->GetTxtLeft();
  const float icoLeft = theme->GetIcoLeft();
  const float arrowIndent = theme->GetArrowIndent();
  const float gap = theme->GetTxtShortkeyGap();

  gfx::SolidBrush brush(textColor);
  gfx::TextFormat textFormat(*GetTxtFormat());
  textFormat.SetTextAlignment(gfx::TextAlignment::Leading);
  textFormat.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  textFormat.SetWordWrapping(gfx::WordWrapping::NoWrap);
  gfx::TextFormat keyFormat(textFormat);
  keyFormat.SetTextAlignment(gfx::TextAlignment::Trailing);

  float y = m.top;
  const int count = int(menu->GetCount());
  for (int i = 0; i < count; ++i) {
    if (!menu->GetVisible(i)) continue;
    if (menu->IsSeparator(i)) {
      float rowH = theme->GetSeparatorHeight();
      float mid = y + rowH / 2;
      brush.SetColor(separatorColor);
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->DrawLine({m.left, mid}, {W - m.right, mid}, brush, 1);
      y += rowH;
      continue;
    }
    float rowH = theme->GetItemHeight();
    float top = y, bottom = y + rowH;
    D3DCOLORVALUE color = menu->GetEnabled(i) ? textColor : disabledColor;
    if (i == s->hover) {
      color = selText;
      brush.SetColor(selBack);
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->FillRectangle({m.left, top, W - m.right, bottom}, brush);
    }
    if (menu->GetAutoCheck(i) && menu->GetChecked(i)) {
      // The tick inside the 14 x 14 box at the icon column, centred on the row.
      float l = icoLeft, r = icoLeft + 14;
      float t = top + (rowH - 14) / 2, b = t + 14;
      float shift = (b - t) / 2 - (r - l) / 3;
      t += shift;
      b += shift;
      int d = int((r - l) / 3);
      int half = int((b - t) / 2);
      int k = (2 * half - (b - t) < -0.01f) ? half : half - 1;
      int e = d >= 5 ? 1 : 0;
      float R = std::trunc(r);
      float mY = std::trunc(t) + k;
      float stroke = std::trunc(GetFrameWeight());
      brush.SetColor(color);
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->DrawLine({R - 3 * d + e, mY + e}, {R - 2 * d, mY + d}, brush, stroke);
      target->DrawLine({R - 2 * d, mY + d}, {R, mY - d}, brush, stroke);
    }
    target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
    brush.SetColor(color);
    std::wstring text = ItemText(menu, i);
    target->DrawText(text, textFormat, {txtLeft, top, txtLeft + s->textWidth, bottom}, brush, gfx::kDrawTextClip);
    std::wstring label = HotKeyLabel(menu->GetHotKey(i));
    if (!label.empty()) {
      float kl = txtLeft + s->textWidth + gap;
      target->DrawText(label, keyFormat, {kl, top, kl + s->hotKeyWidth, bottom}, brush, gfx::kDrawTextClip);
    }
    if (menu->ExistSubMenu(i)) {
      float sz = (arrowIndent - m.right) * 0.125f;
      float cx = ((W - m.right) + (W - arrowIndent)) / 2;
      float cy = top + rowH / 2;
      vorn::DrawThreePointFigure(target, brush, {cx - sz / 2, cy - sz}, {cx + sz / 2, cy}, {cx - sz / 2, cy + sz},
                                 color, vorn::FigureMode::kFill, 1);
    }
    y = bottom;
  }
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// ---- Hit testing and hover -------------------------------------------------------------

int VCMenuView::HitTest(int x, int y) const {
  VCMenu* menu = view_->menu;
  VCMenuTheme* theme = GetCurrentTheme();
  float W, H;
  GetSize(W, H);
  VC_MARGIN m;
  theme->GetMargin(m);
  if (x < m.left || x > W - m.right || y < m.top || y > H - m.bottom) return -1;
  // The running total starts at 0, not at the top margin: the rows are hit
  // that many units lower than they are drawn.
  float total = 0;
  const int count = int(menu->GetCount());
  for (int i = 0; i < count; ++i) {
    if (!menu->GetVisible(i)) continue;
    bool separator = menu->IsSeparator(i);
    total += separator ? theme->GetSeparatorHeight() : theme->GetItemHeight();
    if (y <= total) return separator || !menu->GetEnabled(i) ? -1 : i;
  }
  return -1;
}

void VCMenuView::ChangeHover(int index, bool arm) {
  VCMenuViewState* s = view_;
  if (index == s->hover) return;
  s->hover = index;
  if (!arm) return;
  VCMenu* menu = s->menu;
  bool hasSub = index >= 0 && menu->ExistSubMenu(index);
  VCMenu* sub = hasSub ? menu->GetSubMenu(index) : nullptr;
  if (sub && sub->GetView()) {
    Redraw();
    return;
  }
  bool otherOpen = false;
  if (s->openSubMenu >= 0 && s->openSubMenu != index) {
    VCMenu* open = menu->GetSubMenu(s->openSubMenu);
    otherOpen = open && open->GetView();
  }
  if (hasSub || otherOpen) {
    s->openedByKeyboard = 0;
    s->subMenuTimer.SetTimer(3);
  }
}

void VCMenuView::OpenHoveredSubMenu() {
  VCMenuViewState* s = view_;
  s->subMenuTimer.SetTimer(0);
  VCMenu* menu = s->menu;
  int hover = s->hover;
  if (hover < 0 || !menu->GetEnabled(hover) || !menu->ExistSubMenu(hover)) return;
  VCMenu* sub = menu->GetSubMenu(hover);
  if (!sub->GetView()) {
    VCMenuTheme* theme = GetCurrentTheme();
    VC_MARGIN m;
    theme->GetMargin(m);
    float W, H;
    GetSize(W, H);
    float rows = 0;
    for (int i = 0; i < hover; ++i) {
      if (!menu->GetVisible(i)) continue;
      rows += menu->IsSeparator(i) ? theme->GetSeparatorHeight() : theme->GetItemHeight();
    }
    int fx = 0, fy = 0;
    float cx = 0, cy = 0;
    if (VLForm* form = GetOwnerForm()) {
      form->GetPos(fx, fy);
      GetFormPos(cx, cy);
    }
    int x = fx + int(cx) + int(std::trunc(W - m.right));
    int y = fy + int(cy) + int(std::trunc(rows));
    s->ignoreNextFocusLoss = 1;
    sub->Show(x, y);
    s->openSubMenu = hover;
  } else if (hover == s->openSubMenu) {
    Redraw();
  }
}

void VCMenuView::OnTick(void* sender) {
  VCMenuViewState* s = view_;
  VCMenu* menu = s->menu;
  if (s->openSubMenu >= 0 && s->openSubMenu != s->hover) {
    VCMenu* open = menu->GetSubMenu(s->openSubMenu);
    if (open && open->GetView()) {
      open->Hide();
      VLCtrl::SetFocus();
    }
  }
  if (sender == &s->subMenuTimer) {
    OpenHoveredSubMenu();
  } else if (sender == &s->commandTimer) {
    s->commandTimer.SetTimer(0);
    if (s->hover >= 0) {
      // Choosing closes this level: the view is gone when this returns.
      menu->DoMsgCommand(menu->GetMenuId(s->hover));
    }
  }
}

void VCMenuView::CloseLevelsUp() {
  // Each Hide deletes a view, this one first.
  VCMenu* m = view_->menu;
  while (m) {
    VCMenu* parent = m->GetParent();
    m->Hide();
    m = parent;
  }
}

// ---- Pointer and keys --------------------------------------------------------------------

void VCMenuView::MsgMouseMove(unsigned short, int x, int y) {
  VCMenuViewState* s = view_;
  if (x == s->lastX && y == s->lastY) return;
  s->lastX = x;
  s->lastY = y;
  ChangeHover(HitTest(x, y), true);
  Redraw();
}

void VCMenuView::MsgMouseDown(unsigned short, int x, int y) {
  VCMenuViewState* s = view_;
  s->openedByKeyboard = 0;
  if (s->hover >= 0) {
    VCMenu* sub = s->menu->GetSubMenu(s->hover);
    if (sub && sub->GetView()) {
      sub->Hide();
      VLCtrl::SetFocus();
      s->hover = -1;
    }
  }
  s->lastX = x;
  s->lastY = y;
  ChangeHover(HitTest(x, y), true);
  Redraw();
}

void VCMenuView::MsgClick(unsigned short, int, int) {
  VCMenuViewState* s = view_;
  VCMenu* menu = s->menu;
  int h = s->hover;
  if (h < 0 || menu->ExistSubMenu(h) || menu->IsSeparator(h) || !menu->GetEnabled(h)) return;
  s->commandTimer.SetTimer(1);
}

void VCMenuView::MsgMouseEnter() {
  SetStatus(VC_STATUS_HOVER, 1);
  VCMenu* parent = view_->menu->GetParent();
  VCMenuView* pv = parent ? parent->GetView() : nullptr;
  if (pv && !pv->view_->openedByKeyboard) pv->ChangeHover(pv->view_->openSubMenu, true);
}

void VCMenuView::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  VCMenuViewState* s = view_;
  VCMenu* menu = s->menu;
  const int count = int(menu->GetCount());
  int first = -1, last = -1;
  for (int i = 0; i < count; ++i) {
    if (!menu->GetVisible(i)) continue;
    if (first < 0) first = i;
    last = i;
  }
  auto selectable = [menu](int i) { return menu->GetVisible(i) && menu->GetEnabled(i) && !menu->IsSeparator(i); };
  const int before = s->hover;
  switch (vkey) {
    case VK_RETURN: {
      int h = s->hover;
      if (h < 0) break;
      if (menu->ExistSubMenu(h)) {
        s->openedByKeyboard = 1;
        OpenHoveredSubMenu();
      } else if (menu->GetEnabled(h) && !menu->IsSeparator(h)) {
        s->commandTimer.SetTimer(1);
      }
      return;
    }
    case VK_ESCAPE:
    case VK_LEFT: {
      VCMenu* parent = menu->GetParent();
      if (vkey == VK_LEFT && !parent) return;
      menu->Hide();  // deletes this view
      if (parent && parent->GetView()) parent->GetView()->VLCtrl::SetFocus();
      return;
    }
    case VK_END:
      s->hover = last;
      break;
    case VK_HOME:
      s->hover = first;
      break;
    case VK_UP: {
      if (first < 0) break;
      if (s->hover <= first) {
        s->hover = last;
        break;
      }
      for (int i = s->hover - 1; i >= 0; --i)
        if (selectable(i)) {
          s->hover = i;
          break;
        }
      break;
    }
    case VK_RIGHT:
      s->openedByKeyboard = 1;
      OpenHoveredSubMenu();
      return;
    case VK_DOWN: {
      if (first < 0) break;
      if (s->hover < first || s->hover >= last) {
        s->hover = first;
        break;
      }
      for (int i = s->hover + 1; i < count; ++i)
        if (selectable(i)) {
          s->hover = i;
          break;
        }
      break;
    }
    default:
      return;
  }
  if (s->hover != before) Redraw();
}

void VCMenuView::MsgKillFocus() {
  StatusChange(1);
  VCMenuViewState* s = view_;
  if (s->ignoreNextFocusLoss) {
    s->ignoreNextFocusLoss = 0;
    return;
  }
  VCMenu* parent = s->menu->GetParent();
  VCMenuView* pv = parent ? parent->GetView() : nullptr;
  if (pv && pv->GetOwnerForm() && pv->GetOwnerForm()->IsActiveWindow()) return;
  if (!IsVisible()) return;
  CloseLevelsUp();
}
