// MainShell's main form: the layout of its bars, the page area and the
// frames of the page shown; the tool bars and their buttons.
#include "Shell.h"

namespace mainshell {

// ---- Layout ----------------------------------------------------------------------

void Shell::Layout() {
  if (form_ == nullptr) return;
  unsigned int w = 0, h = 0;
  form_->GetSize(w, h);
  const float width = float(w), height = float(h);
  // Tool bar 1 belongs to page 2; without a button of its own it would only
  // be an empty strip above the page.
  const bool bar1 = active_ == 2 && !bars_[1].empty();
  // The drawing tools the trader put on tool bar 0 get a row of their own,
  // so that none is pushed behind the main row's overflow button.
  const bool drawRow = !toolOrder_[2].empty();
  float y = 0;
  caption_.SetPos(0, y);
  caption_.SetSize(width, kCaptionHeight);
  y += kCaptionHeight;
  menuBar_.SetPos(0, y);
  menuBar_.SetSize(width, kMenuHeight);
  y += kMenuHeight;
  toolbar0_.SetPos(0, y);
  toolbar0_.SetSize(width, kToolbarHeight);
  y += kToolbarHeight;
  if (drawRow) {
    drawbar_.Show();
    drawbar_.SetPos(0, y);
    drawbar_.SetSize(width, kToolbarHeight);
    y += kToolbarHeight;
  } else {
    drawbar_.Hide();
  }
  if (bar1) {
    toolbar1_.Show();
    toolbar1_.SetPos(0, y);
    toolbar1_.SetSize(width, kToolbarHeight);
    y += kToolbarHeight;
  } else {
    toolbar1_.Hide();
  }
  const float pageHeight = std::max(0.f, height - y - kStatusHeight);
  pageArea_.SetPos(0, y);
  pageArea_.SetSize(width, pageHeight);
  statusBar_.SetPos(0, height - kStatusHeight);
  statusBar_.SetSize(width, kStatusHeight);
  for (int row = 0; row < 3; ++row) LayoutToolbar(row, width);
  // Minimise and close at the right end of the menu bar.
  for (auto& [button, code] : buttonCaption_) button->SetPos(width - float(3 - code) * 32.f, 0);

  // Tabs, then the header controls, in the caption bar.
  float x = 0;
  VLCtrl* kids[16];
  const int tabCount = tabs_.GetChildCtrls(kids, 16);
  for (int i = 0; i < tabCount; ++i) {
    float cw, ch;
    kids[i]->GetSize(cw, ch);
    kids[i]->SetPos(x, 0);
    x += cw;
  }
  tabs_.SetPos(0, 0);
  tabs_.SetSize(x, kCaptionHeight);
  MarkShownTab();
  DropGoneChildren(header_, headerCtrls_);
  DropGoneChildren(statusBar_, statusCtrls_);
  float hx = 0;
  for (auto& [index, ctrl] : headerCtrls_) {
    float cw, ch;
    ctrl->GetSize(cw, ch);
    auto wi = headerWidths_.find(index);
    if (wi != headerWidths_.end()) cw = float(wi->second);
    ctrl->SetSize(cw, kCaptionHeight);
    ctrl->SetPos(hx, 0);
    hx += cw;
  }
  header_.SetPos(x + 16, 0);
  header_.SetSize(std::max(0.f, width - x - 16 - 64), kCaptionHeight);
  float sx = 0;
  for (auto& [pos, ctrl] : statusCtrls_) {
    float cw, ch;
    ctrl->GetSize(cw, ch);
    ctrl->SetPos(sx, 0);
    ctrl->SetSize(cw, kStatusHeight);
    sx += cw;
  }

  // Each page's box fills the page area; only the shown page's box shows.
  for (auto& [page, box] : pageBoxes_) {
    box->SetPos(0, 0);
    box->SetSize(width, pageHeight);
    if (page == active_) {
      box->Show();
    } else {
      box->Hide();
    }
  }
  // The frames of the page shown, stacked top to bottom in their shares of
  // the height (a frame without one takes the average); a maximised one
  // fills the page.
  std::vector<Frame*> shown;
  Frame* maxed = nullptr;
  for (auto& f : frames_) {
    const bool onPage = f->group == active_ && !f->hidden;
    if (!onPage) {
      if (f->ctrl != nullptr) f->ctrl->Hide();
      continue;
    }
    shown.push_back(f.get());
    if (f->maximized) maxed = f.get();
  }
  if (maxed != nullptr) {
    for (Frame* f : shown) {
      if (f != maxed) f->ctrl->Hide();
    }
    shown = {maxed};
  }
  double given = 0;
  int withShare = 0;
  for (Frame* f : shown) {
    if (f->share > 0) {
      given += f->share;
      ++withShare;
    }
  }
  const double fallback = withShare > 0 ? given / withShare : 1000.0;
  double total = 0;
  for (Frame* f : shown) total += f->share > 0 ? f->share : fallback;
  const float room = std::max(0.f, pageHeight - kFrameGap * float(shown.empty() ? 0 : shown.size() - 1));
  float fy = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    Frame* f = shown[i];
    const double weight = f->share > 0 ? f->share : fallback;
    // The last frame takes what is left, so rounding never leaves a strip.
    const float h = i + 1 == shown.size() ? std::max(0.f, pageHeight - fy)
                                          : std::floor(float(room * weight / total));
    f->ctrl->Show();
    f->ctrl->SetSize(width, h);
    try {
      f->zone->SetZoneSize(width, h);
    } catch (...) {
      log_.Error("a frame's SetZoneSize threw");
    }
    // Placed after the zone's own layout: a frame lays its control out at
    // (0, 0) of its zone, which here is the page's box.
    f->ctrl->SetPos(0, fy);
    fy += h + kFrameGap;
  }
  stacked_ = shown;
  form_->Redraw();
}

// The page shown is marked: a lit tab with white text; the others lie flat on
// the caption bar and light up a little under the pointer. A button draws its
// per-state colours, not its control background. Done at every layout, so
// the mark moves with the page at once, before the bars are rebuilt.
void Shell::MarkShownTab() {
  for (auto& [button, page] : buttonPage_) {
    const bool shown = page == active_;
    button->SetBackColor(Rgb(shown ? 0x4A6FA5 : 0x2B2F3A), VC_STATUS_ALL);
    if (!shown) button->SetBackColor(Rgb(0x3A3F4C), VC_STATUS_HOVER);
    button->SetFrameColor(Rgb(shown ? 0x4A6FA5 : 0x2B2F3A), VC_STATUS_ALL);
    button->SetTextColor(Rgb(shown ? 0xFFFFFF : 0xA0A6B4), VC_STATUS_ALL);
  }
}

VCButton* Shell::NewButton(Box* parent, const std::wstring& text, VCOnMouse handler) {
  auto button = std::make_unique<VCButton>();
  button->SetText(text.c_str());
  // Wide characters (CJK texts, the icon font's glyphs) take about 14
  // units, the others 9.
  float width = 16.f;
  for (wchar_t c : text) width += c >= 0x2E80 ? 14.f : 9.f;
  button->SetSize(std::max(40.f, width), kMenuHeight);
  button->SetOnClick(static_cast<VCCallback*>(this), handler);
  VCButton* raw = button.get();
  if (!parent->AddChild(raw)) {
    log_.Warn("no room for \"%s\" in a bar", Narrow(text).c_str());
    retired_.push_back(std::move(button));
    return nullptr;
  }
  buttons_.push_back(std::move(button));
  return raw;
}

void Shell::ClearBox(Box* box) {
  VLCtrl* kids[16];
  const int n = box->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i) box->DelChild(kids[i]);
}

void Shell::PostRebuild() {
  if (form_ != nullptr) form_->PostUserMsg(kMsgRebuild, 0, 0);
}

// Builds the tabs, the menu bar and the tool bars again from their lists.
// Runs from a posted message, never inside a button's own click.
void Shell::Rebuild() {
  // An open menu stays open: it lives in its own window and holds copies of
  // its items.
  retiredMenus_.clear();
  retired_.clear();
  retiredStrips_.clear();
  for (auto& b : buttons_) retired_.push_back(std::move(b));
  buttons_.clear();
  for (auto& s : strips_) retiredStrips_.push_back(std::move(s));
  strips_.clear();
  buttonPage_.clear();
  buttonMenu_.clear();
  buttonCaption_.clear();
  buttonTool_.clear();
  for (int row = 0; row < 3; ++row) {
    toolOrder_[row].clear();
    overflow_[row] = nullptr;
  }
  for (Box* box : {&tabs_, &menuBar_, &toolbar0_, &toolbar1_, &drawbar_}) ClearBox(box);
  for (auto& s : retiredStrips_) ClearBox(s.get());

  const std::wstring pageText = Text(kTextPage, L"Page %d");
  for (int page : pages_) {
    std::wstring caption = pageText;
    const size_t at = caption.find(L"%d");
    if (at != std::wstring::npos) {
      caption.replace(at, 2, std::to_wstring(page));
    } else {
      caption += L" " + std::to_wstring(page);
    }
    if (VCButton* b = NewButton(&tabs_, caption, static_cast<VCOnMouse>(&Shell::OnTabClick))) {
      buttonPage_[b] = page;
      b->SetSize(80, kCaptionHeight);
    }
  }
  const wchar_t* menuNames[] = {L"Functions", L"Settings", L"Help", L"System", L"Window", L"View"};
  float mx = 0;
  for (size_t i = 0; i < std::size(kMenuNumbers); ++i) {
    const std::wstring name = Text(kTextMenuNames + int(i), menuNames[i]);
    if (VCButton* b = NewButton(&menuBar_, name, static_cast<VCOnMouse>(&Shell::OnMenuBarClick))) {
      buttonMenu_[b] = kMenuNumbers[i];
      b->SetPos(mx, 0);
      float w, h;
      b->GetSize(w, h);
      mx += w;
    }
  }
  // Caption buttons at the right of the menu bar: minimise and close.
  unsigned int fw = 0, fh = 0;
  form_->GetSize(fw, fh);
  int code = 1;
  for (const wchar_t* text : {L"_", L"X"}) {
    if (VCButton* b = NewButton(&menuBar_, text, static_cast<VCOnMouse>(&Shell::OnCaptionClick))) {
      buttonCaption_[b] = code;
      b->SetSize(32, kMenuHeight);
      b->SetPos(float(fw) - float(3 - code) * 32.f, 0);
    }
    ++code;
  }
  // Tool bars in strips of at most 16 buttons; bar 0's drawing tools in
  // the drawing row.
  for (int row = 0; row < 3; ++row) {
    const int bar = row == 1 ? 1 : 0;
    Box* target = row == 0 ? &toolbar0_ : row == 1 ? &toolbar1_ : &drawbar_;
    Box* strip = nullptr;
    float x = 0, sx = 0;
    for (const ToolButton& t : bars_[bar]) {
      if (bar == 0 && (t.command == kDrawToolsCommand) != (row == 2)) continue;
      if (strip == nullptr || strip->GetChildCtrls(nullptr, 16) >= 16) {
        if (strip != nullptr) {
          strip->SetSize(sx, kToolbarHeight);
          x += sx;
        }
        strips_.push_back(std::make_unique<Box>());
        strip = strips_.back().get();
        if (!target->AddChild(strip)) break;
        strip->SetPos(x, 0);
        sx = 0;
      }
      if (VCButton* b = NewButton(strip, ToolText(t), static_cast<VCOnMouse>(&Shell::OnToolClick))) {
        buttonTool_[b] = {bar, t.id};
        toolOrder_[row].push_back(b);
        b->SetPos(sx, 2);
        float w, h;
        b->GetSize(w, h);
        sx += w + 2;
      }
    }
    if (strip != nullptr) strip->SetSize(sx, kToolbarHeight);
    // The buttons that do not fit the form's width open from this one.
    if (VCButton* b = NewButton(target, L"\u00BB", static_cast<VCOnMouse>(&Shell::OnOverflowClick))) {
      buttonTool_.erase(b);
      overflow_[row] = b;
      b->SetSize(kOverflowWidth, kToolbarHeight - 4);
      b->Hide();
    }
  }
  Layout();
}

// A tool button's text: its glyph (drawn from whichever installed font has
// it: the callers' icon font), its caption and its label.
std::wstring Shell::ToolText(const ToolButton& t) const {
  std::wstring text;
  if (t.glyph != 0) text += t.glyph;
  std::wstring caption = t.textId > 0 ? Text(t.textId, t.caption.c_str()) : t.caption;
  if (t.count >= 0) caption = std::to_wstring(t.count) + caption;
  if (!caption.empty()) {
    if (!text.empty()) text += L' ';
    text += caption;
  }
  if (!t.label.empty()) {
    if (!text.empty()) text += L' ';
    text += t.label;
  }
  return text.empty() ? L"?" : text;
}

// Shows the buttons of a row that fit beside the overflow button, hides the
// rest; the overflow button shows only when some are hidden.
void Shell::LayoutToolbar(int bar, float width) {
  std::vector<std::pair<VCButton*, float>> rights;  // button, its right edge in the bar
  float last = 0;
  for (VCButton* b : toolOrder_[bar]) {
    float sx = 0, sy = 0, bx = 0, by = 0, w = 0, h = 0;
    if (VLCtrl* strip = b->GetParentCtrl()) strip->GetPos(sx, sy);
    b->GetPos(bx, by);
    b->GetSize(w, h);
    rights.emplace_back(b, sx + bx + w);
    last = std::max(last, sx + bx + w);
  }
  const bool overflows = last > width;
  const float limit = overflows ? width - kOverflowWidth - 2 : width;
  for (const auto& [b, right] : rights) {
    if (right <= limit) {
      b->Show();
    } else {
      b->Hide();
    }
  }
  if (VCButton* more = overflow_[bar]) {
    if (overflows) {
      more->SetPos(std::max(0.f, width - kOverflowWidth), 2);
      more->Show();
    } else {
      more->Hide();
    }
  }
}

void Shell::OnOverflowClick(void* sender, unsigned short, int, int) {
  const int row = sender == overflow_[1] ? 1 : sender == overflow_[2] ? 2 : 0;
  const int bar = row == 1 ? 1 : 0;
  std::vector<MenuItem> items;
  for (VCButton* b : toolOrder_[row]) {
    if (b->IsShow()) continue;
    auto it = buttonTool_.find(b);
    if (it == buttonTool_.end()) continue;
    for (const ToolButton& t : bars_[bar]) {
      if (t.id == it->second.second) items.push_back(Item(bar, t.id, ToolText(t), nullptr, kActionTool));
    }
  }
  ShowItems(kOverflowMenu + row, std::move(items), static_cast<VCButton*>(sender));
}

// ---- Tool bars -------------------------------------------------------------------

bool Shell::AddToolbarCommand(int bar, int commandId, const wchar_t* caption, wchar_t glyph, const char* command,
                              const char* parameter, const wchar_t* label) {
  if (closed_ || (bar != 0 && bar != 1) || command == nullptr) return false;
  if (strnlen(command, 64) > 63 || (parameter != nullptr && strnlen(parameter, 64 * 1024 + 1) > 64 * 1024)) {
    log_.Warn("tool-bar command refused: name or parameter too long");
    return false;
  }
  ToolButton t{commandId, caption != nullptr ? caption : L"", glyph, command, parameter != nullptr ? parameter : "",
               label != nullptr ? label : L""};
  bool replaced = false;
  for (ToolButton& b : bars_[bar]) {
    if (b.id == commandId) {
      b = t;
      replaced = true;
    }
  }
  if (!replaced) bars_[bar].push_back(t);
  PostRebuild();
  return true;
}

void Shell::RemoveToolbarCommand(int bar, int commandId) {
  if (bar != 0 && bar != 1) return;
  auto& list = bars_[bar];
  const auto before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const ToolButton& t) { return t.id == commandId; }),
             list.end());
  if (list.size() != before) PostRebuild();
}

int Shell::GetToolbarCommands(int bar, int* ids, int max) {
  if ((bar != 0 && bar != 1) || ids == nullptr || max <= 0) return 0;
  int n = 0;
  for (const ToolButton& t : bars_[bar]) {
    if (n >= max) break;
    ids[n++] = t.id;
  }
  return n;
}

}  // namespace mainshell
