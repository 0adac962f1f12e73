/*
 * Receives notices from the client link and shows them in a scrolling timeline window and in three
 * pop-ups, with a status-bar button to toggle the window. OnCommonUI copies a notice, stores it
 * under a number and posts that number; the window's OnUserMsg fetches the entry, queues it and
 * picks a pop-up. A pop-up whose countdown ends reports back, which shortens the queue and lowers
 * the open count. Timeline and pending entries have separate locks, not held together, so notices
 * may arrive on another thread than the drawing one.
 */
#include "MessageManager.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "D2dPainter.h"
#include "Globals.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

// Virtual-key codes of the Up and Down arrows.
constexpr unsigned char kMessageUp = 0x26, kMessageDown = 0x28;
constexpr std::uint32_t kTimeColour = 0x2190E1, kLineColour = 0xC8C8C8;

struct KindLook {
  // Compared for equality, not as a mask: 0x1100 would match no row.
  std::int32_t kind;
  // False keeps the kind out of the timeline; its notices are still posted to the window.
  bool listed;
  wchar_t glyph;
  // An index for ThemeColors::Color, unlike the two fixed colours above, which do not follow the
  // theme.
  int colour;
  unsigned caption;
};
constexpr KindLook kKinds[] = {{0x1, false, 0xE68C, 99, 1801},
                               {0x10, false, 0xE68D, 98, 1802},
                               {0x100, true, 0xE68F, 97, 1803},
                               {0x1000, true, 0xE611, 96, 1804},
                               {0x10000, true, 0xE611, 99, 1819}};

const KindLook* LookOf(std::int32_t kind) {
  for (const KindLook& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Null when there is no shell; the windows are then made without a main form, and
// ShowAtBottomRight and PlacePop do nothing.
VLForm* MessageMainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

void FormRect(VLForm* form, int& x, int& y, int& w, int& h) {
  unsigned uw = 0, uh = 0;
  form->GetPos(x, y);
  form->GetSize(uw, uh);
  w = int(uw), h = int(uh);
}

}  // namespace

// ---- The timeline ----

MeassageDisplayCtrl::MeassageDisplayCtrl(MessageManagerWin* window)
    : window_(window), link_(GetServices().clientLink) {
  back_ = ThemeColors::Color(102);
  text_ = MakeColorF(0x000000);
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
    link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
}

// Withdraws both registrations so that the link does not call a control that is gone. link_ was
// kept from the constructor, so it is the link that was registered with.
MeassageDisplayCtrl::~MeassageDisplayCtrl() {
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    link_->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  }
}

void MeassageDisplayCtrl::OnCommonUI(std::uint64_t value) {
  if (value == 0) return;
  // The value is the address of a notice. It is copied at once, and the address is not kept after
  // the call.
  korvane::TCommonNotice notice;
  std::memcpy(&notice, reinterpret_cast<const void*>(value), sizeof notice);
  MessageEntry entry;
  entry.kind = std::int32_t(notice.Kind);
  entry.level = notice.Value;
  const std::wstring t = GbkToWString(std::string(notice.Time, strnlen(notice.Time, sizeof notice.Time)));
  std::wstring shown;
  {
    // The date is shown only where it changes. "2027-01-05 09:30:00" first gives "09:30:00
    // 2027-01-05"; the next notice of that day shows just its time. A text of 11 characters or
    // fewer has no time to cut out, but its first 10 still become the last date.
    std::lock_guard<std::mutex> guard(timelineLock_);
    if (t.size() <= 11) {
      // No time after the date: the text as it came.
      lastDate_ = t.substr(0, 10);
      shown = t;
    } else if (t.compare(0, 10, lastDate_) != 0) {
      lastDate_ = t.substr(0, 10);
      shown = t.substr(11, 20) + L" " + lastDate_;
    } else {
      shown = t.substr(11, 20);
    }
  }
  WStrCopyN(entry.time, 21, shown.c_str());
  const std::wstring text = DecodeName(notice.Text, sizeof notice.Text);
  WStrCopyN(entry.text, 1024, text.c_str());
  int number = 0;
  {
    // The entry must be in pending_ before its number is posted, or OnUserMsg could ask too early
    // and get an empty one.
    std::lock_guard<std::mutex> guard(pendingLock_);
    number = ++sequence_;
    pending_[number] = entry;
  }
  std::lock_guard<std::mutex> guard(timelineLock_);
  const KindLook* look = LookOf(entry.kind);
  if (look != nullptr && look->listed) {
    timeline_.push_back(entry);
    while (timeline_.size() > kTimelineLimit) timeline_.pop_front();
  }
  if (window_ != nullptr) window_->PostUserMsg(kMessageNoticeMsg, number, 0);
}

// Hands out an entry once and forgets it; an unknown number gives an empty entry.
MessageEntry MeassageDisplayCtrl::TakePending(int number) {
  std::lock_guard<std::mutex> guard(pendingLock_);
  auto found = pending_.find(number);
  if (found == pending_.end()) return MessageEntry{};
  MessageEntry entry = found->second;
  pending_.erase(found);
  return entry;
}

std::size_t MeassageDisplayCtrl::TimelineSize() const {
  std::lock_guard<std::mutex> guard(timelineLock_);
  return timeline_.size();
}

MessageEntry MeassageDisplayCtrl::TimelineEntry(std::size_t index) const {
  std::lock_guard<std::mutex> guard(timelineLock_);
  return index < timeline_.size() ? timeline_[index] : MessageEntry{};
}

void MeassageDisplayCtrl::ApplyColours() {
  GetBkColor(back_);
  GetTextColor(text_);
  SetBgColor(back_);
  RedrawLater();
}

// Maps the scroll offset onto the view. With a view of 200, content of 800 and contentY_ at -300,
// the thumb starts at 300 / 800 * 200 = 75 and is 200 * 200 / 800 = 50 high.
D2D_RECT_F MeassageDisplayCtrl::ThumbRect() const {
  if (!ThumbShown()) return {};
  float w = 0, h = 0;
  GetSize(w, h);
  const float t = -contentY_ / contentHeight_ * viewHeight_;
  return MakeRectF(w - 8, t, w, t + viewHeight_ * viewHeight_ / contentHeight_);
}

void MeassageDisplayCtrl::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), back_);
  platform::gfx::TextFormat* timeFormat = ThemeTextFormats::Get(2);
  platform::gfx::TextFormat* textFormat = ThemeTextFormats::Get(6);
  // Entries run newest first from y = 20, each taking 21 for its time, its text height and 10 of
  // space: two texts of height 16 end at 20 + 47 + 47 = 114. The lock is held for the whole loop,
  // as a notice added meanwhile would invalidate the iterator.
  float y = 20;
  {
    std::lock_guard<std::mutex> guard(timelineLock_);
    for (auto it = timeline_.rbegin(); it != timeline_.rend(); ++it) {
      MessageEntry& e = *it;
      const float top = y + contentY_;
      // Height 0 means not measured yet. A measured height is at least 1, so an empty text is not
      // measured again at each draw. The width of 300 matches the text rectangle below, 46 to 346.
      if (e.height == 0 || measureEveryDraw_) {
        std::wstring text = e.text;
        std::replace(text.begin(), text.end(), L'\r', L'\n');
        D2D_SIZE_F size{0, 0};
        MeasureText(text.c_str(), textFormat, &size, 300, 1024, true, 0x04);
        e.height = std::max(1, int(size.height));
      }
      const float height = float(e.height);
      // Entries outside the view are skipped, but y still moves past them because the content
      // height needs them.
      if (top + 21 + height + 10 >= 0 && top <= h) {
        painter.DrawText(e.time, std::wcslen(e.time), timeFormat, MakeRectF(1 + 46, top, 1 + 346, top + 13), 0x00,
                         MakeColorF(kTimeColour), false);
        painter.DrawRoundRect({MakeRectF(1 + 22, top + 4, 1 + 28, top + 10), 3, 3}, MakeColorF(kTimeColour), 1);
        const float textTop = top + 21;
        std::wstring text = e.text;
        std::replace(text.begin(), text.end(), L'\r', L'\n');
        painter.DrawText(text.c_str(), text.size(), textFormat, MakeRectF(1 + 46, textTop, 1 + 346, textTop + height),
                         0x04, text_, true);
        painter.DrawLine({1 + 25, textTop - 8}, {1 + 25, textTop + height + 10}, MakeColorF(kLineColour), 1, false);
      }
      y = y + 21 + height + 10;
    }
  }
  const float content = std::max(y, viewHeight_);
  if (content != contentHeight_) {
    contentHeight_ = content;
    contentY_ = std::clamp(contentY_, std::min(0.f, viewHeight_ - contentHeight_), 0.f);
  }
  // Painted after the entries, so that it covers text reaching under the thumb.
  painter.FillRect(MakeRectF(w - 8, 0, w, viewHeight_), back_);
  if (ThumbShown()) painter.FillRect(ThumbRect(), ThemeColors::Color(103));
}

// contentY_ runs from 0, the newest entry, down to view minus content: -600 for 200 and 800. The
// min with 0 stops scrolling when the content is shorter than the view, and keeps clamp's lower
// bound from passing the upper one.
void MeassageDisplayCtrl::MoveContent(float dy) {
  const float lowest = std::min(0.f, viewHeight_ - contentHeight_);
  contentY_ = std::clamp(contentY_ + dy, lowest, 0.f);
  RedrawLater();
}

void MeassageDisplayCtrl::MsgMouseWheel(unsigned short, short delta) {
  if (delta > 0) MoveContent(kStep);
  else if (delta < 0) MoveContent(-kStep);
}

void MeassageDisplayCtrl::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  if (vkey == kMessageUp)
    MoveContent(kStep);
  else if (vkey == kMessageDown)
    MoveContent(-kStep);
}

// Takes the focus so that the arrow keys arrive here. Only a press on the thumb starts a drag, and
// the capture keeps the moves coming when the mouse leaves the control.
void MeassageDisplayCtrl::MsgMouseDown(unsigned short, int x, int y) {
  SetFocus();
  if (!ThumbShown() || !PtInRectF(ThumbRect(), x, y)) return;
  dragging_ = true;
  lastMouseY_ = y;
  SetCapture();
}

void MeassageDisplayCtrl::MsgMouseMove(unsigned short, int, int y) {
  if (!dragging_) return;
  const D2D_RECT_F thumb = ThumbRect();
  const float dy = float(y - lastMouseY_);
  lastMouseY_ = y;
  const float top = thumb.top + dy;
  // Keeping the thumb inside the view also keeps contentY_ in range, so no clamp is needed. With a
  // view of 200 and content of 800, a thumb moved to 85 gives -(85 / 200) * 800 = -340.
  if (top < 0 || top + (thumb.bottom - thumb.top) > viewHeight_) return;
  contentY_ = -(top / viewHeight_) * contentHeight_;
  RedrawLater();
}

void MeassageDisplayCtrl::MsgMouseUp(unsigned short, int, int) {
  if (!dragging_) return;
  dragging_ = false;
  KillCapture();
}

void MeassageDisplayCtrl::DoMsgSize(float w, float h) {
  VCBaseCtrl::DoMsgSize(w, h);
  viewWidth_ = w - 9;
  viewHeight_ = h;
  contentY_ = std::clamp(contentY_, std::min(0.f, viewHeight_ - contentHeight_), 0.f);
}

// ---- A pop-up ----

class MessagePopTipWin::Face : public VCBaseCtrl {
 public:
  explicit Face(MessagePopTipWin* pop) : pop_(pop) {}
  D3DCOLORVALUE frame{}, back{}, text{};

 protected:
  void OnTimer() override { pop_->Tick(); }
  void MsgMouseDown(unsigned short, int x, int y) override { pop_->Press(x, y); }
  void MsgDraw(void* renderTarget) override {
    if (renderTarget == nullptr) return;
    D2dPainter painter(renderTarget);
    painter.FillRect(MakeRectF(0, 0, 360, 80), back);
    painter.DrawRect(MakeRectF(0, 0, 360, 80), frame, 1);
    const MessageEntry& e = pop_->entry_;
    if (const KindLook* look = LookOf(e.kind)) {
      painter.FillRoundRect({MakeRectF(10, 10, 30, 30), 3, 3}, ThemeColors::Color(look->colour));
      const wchar_t glyph[2] = {look->glyph, 0};
      painter.DrawText(glyph, 1, ThemeTextFormats::Get(12), MakeRectF(10, 10, 30, 30), 0x01, ThemeColors::Color(6),
                       false);
      const wchar_t* caption = GetLangText(look->caption);
      painter.DrawText(caption, std::wcslen(caption), ThemeTextFormats::Get(9), MakeRectF(45, 10, 200, 30), 0x00, text,
                       false);
    }
    const wchar_t close[2] = {0xE64B, 0};
    painter.DrawText(close, 1, ThemeTextFormats::Get(10), MakeRectF(335, 10, 350, 25), 0x01, text, false);
    painter.DrawText(e.text, std::wcslen(e.text), ThemeTextFormats::Get(4), MakeRectF(20, 40, 340, 60), 0x04, text,
                     false);
  }

 private:
  MessagePopTipWin* pop_;
};

MessagePopTipWin::MessagePopTipWin(VLForm* mainForm, IWinCloseNotice* notice)
    : VLForm(mainForm), face_(new Face(this)), main_(mainForm), notice_(notice) {
  VLForm::SetSize(360, 80);
  face_->SetPos(0, 0);
  face_->SetSize(360, 80);
  // If the control is not accepted, face_ becomes null; ApplyColours, ShowEntry and Tick test for
  // that.
  if (!AddInline(face_)) {
    delete face_;
    face_ = nullptr;
  }
  ApplyColours();
}

MessagePopTipWin::~MessagePopTipWin() = default;

void MessagePopTipWin::ApplyColours() {
  if (face_ == nullptr) return;
  face_->frame = ThemeColors::Color(2);
  GetBkColor(face_->back);
  GetTextColor(face_->text);
}

void MessagePopTipWin::SetPlace(int place) { place_ = place; }

// Returns false only when the pop-up is hidden and the main form is missing or hidden. A pop-up
// already on screen takes the new entry in place and starts its countdown again.
bool MessagePopTipWin::ShowEntry(const MessageEntry& entry) {
  entry_ = entry;
  countdown_ = 5;
  bool shown = true;
  if (IsShow() == 0) {
    if (main_ != nullptr && main_->IsShow() != 0) {
      ShowTop(0, nullptr);
      if (face_ != nullptr) face_->SetTimer(1000);
      timerOn_ = true;
    } else {
      shown = false;
    }
  }
  RedrawLater();
  return shown;
}

void MessagePopTipWin::Tick() {
  if (!timerOn_) return;
  // Counts 4, 3, 2, 1, 0, so the fifth tick closes the pop-up. While the main form is minimised
  // the count runs on below 0, and the first tick after its return closes the pop-up.
  if (--countdown_ > 0) return;
  if (main_ != nullptr && main_->IsMin() != 0) return;
  VLForm::Hide();
  if (face_ != nullptr) face_->SetTimer(0);
  timerOn_ = false;
  countdown_ = 5;
  if (notice_ != nullptr) notice_->OnPopTipClosed();
}

// Only hides the form; stopping the timer and telling the window are left to Tick.
void MessagePopTipWin::Press(int x, int y) {
  if (x > 340 && x < 360 && y > 0 && y < 20) VLForm::Hide();
}

// ---- The window ----

MessageManagerWin::MessageManagerWin(VLForm* mainForm) : BasePopDlg(mainForm), main_(mainForm) {
  display_ = new MeassageDisplayCtrl(this);
  const float border = GetBorderWidth();
  display_->SetPos(2 * border, float(GetTitleHeight()));
  if (titleCtrl_ != nullptr) titleCtrl_->AddChild(display_);
  display_->ApplyColours();
}

MessageManagerWin::~MessageManagerWin() = default;

void MessageManagerWin::OnSize(unsigned int width, unsigned int height) {
  BasePopDlg::OnSize(width, height);
  const float border = GetBorderWidth();
  if (display_ != nullptr)
    display_->SetSize(float(width) - 4 * border, float(height) - float(GetTitleHeight()) - 2 * border);
}

void MessageManagerWin::SetPops(MessagePopTipWin* a, MessagePopTipWin* b, MessagePopTipWin* c) {
  pops_[0] = a, pops_[1] = b, pops_[2] = c;
}

void MessageManagerWin::ApplyTheme() {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  if (titleCtrl_ != nullptr) titleCtrl_->SetBgColor(back);
  if (display_ != nullptr) display_->ApplyColours();
  for (MessagePopTipWin* pop : pops_)
    if (pop != nullptr) pop->ApplyColours();
  RedrawLater();
}

void MessageManagerWin::ShowAtBottomRight() {
  if (main_ == nullptr) return;
  int mx = 0, my = 0, mw = 0, mh = 0;
  FormRect(main_, mx, my, mw, mh);
  unsigned w = 0, h = 0;
  GetSize(w, h);
  // A main form of 1600 x 900 at 0, 0 puts a window of 450 x 245 at 1148, 634.
  SetPos(mx + mw - int(w) - 2, my + mh - int(h) - 21);
  ShowTop(0, nullptr);
}

void MessageManagerWin::Toggle() {
  if (IsShow() != 0)
    VLForm::Hide();
  else
    ShowAtBottomRight();
}

void MessageManagerWin::FirstDisplay() {
  if (placed_ || IsShow() == 0) return;
  placed_ = true;
  ShowAtBottomRight();
}

void MessageManagerWin::PlacePop(MessagePopTipWin* pop, int place) {
  if (pop == nullptr || main_ == nullptr) return;
  pop->SetPlace(place);
  int mx = 0, my = 0, mw = 0, mh = 0;
  FormRect(main_, mx, my, mw, mh);
  // Place 1 is the lowest, each further one 100 higher. 266 is the window's height of 245 plus the
  // 21 below it, so pop-ups stand above an open window and drop by 265 when it is hidden: place 1
  // in a main form 900 high at 0 is 534 or 799. A new window size in Make needs new numbers here.
  pop->SetPos(mx + mw - 363, my + mh - 266 - 100 * place + (IsShow() != 0 ? 0 : 265));
}

// Shows the newest queue entry, the one OnUserMsg has just added. After a refusal no timer was
// started by this call, so the queue and open_ are reduced here and not through OnPopTipClosed.
void MessageManagerWin::ShowPop(MessagePopTipWin* pop) {
  if (pop == nullptr) return;
  const MessageEntry entry = queue_.empty() ? MessageEntry{} : queue_.back();
  if (!pop->ShowEntry(entry)) {
    if (!queue_.empty()) queue_.pop_front();
    open_ = std::max(0, open_ - 1);
  }
}

void MessageManagerWin::OnUserMsg(unsigned int id, uint64_t p1, uint64_t) {
  if (id != kMessageNoticeMsg || display_ == nullptr) return;
  queue_.push_back(display_->TakePending(int(p1)));
  while (queue_.size() > kPopQueueLimit) queue_.pop_front();
  // Comes before the pop-ups are placed, because PlacePop asks whether this window is visible.
  if (queue_.back().level == 2 && IsShow() == 0 && main_ != nullptr && main_->IsShow() != 0) ShowAtBottomRight();
  MessagePopTipWin* a = pops_[0];
  MessagePopTipWin* b = pops_[1];
  MessagePopTipWin* c = pops_[2];
  if (a == nullptr || b == nullptr || c == nullptr) return;
  // The newest notice goes to place 1 and older ones move up, with A, B and C used in turn. If
  // none closes, the 4th takes over A and puts C at 2 and B at 3, the 5th takes B, the 6th C.
  const int n = ++open_;
  if (n == 1) {
    PlacePop(a, 1), ShowPop(a);
  } else if (n == 2) {
    if (a->IsShow() != 0) PlacePop(a, 2);
    PlacePop(b, 1), ShowPop(b);
  } else if (n == 3) {
    if (a->IsShow() != 0 && b->IsShow() != 0) PlacePop(a, 3);
    if (b->IsShow() != 0) PlacePop(b, 2);
    // With A shown and B hidden, C still takes place 1: that notice would
    // otherwise never be shown.
    PlacePop(c, 1), ShowPop(c);
  } else if (n % 3 == 1) {
    PlacePop(c, 2), PlacePop(b, 3), PlacePop(a, 1), ShowPop(a);
  } else if (n % 3 == 2) {
    PlacePop(c, 3), PlacePop(b, 1), ShowPop(b), PlacePop(a, 2);
  } else {
    PlacePop(c, 1), ShowPop(c), PlacePop(b, 2), PlacePop(a, 3);
  }
  display_->RedrawLater();
}

void MessageManagerWin::OnPopTipClosed() {
  open_ = std::max(0, open_ - 1);
  if (!queue_.empty()) queue_.pop_front();
}

// ---- The status-bar button ----

MessageManagerBarCtrl::MessageManagerBarCtrl() {
  VCBaseCtrl::SetSize(30, 20);
  Make();
}

// The slot is cleared only if it still holds this window. The pop-ups go before the window, as
// each keeps a pointer to it for its closing notice.
MessageManagerBarCtrl::~MessageManagerBarCtrl() {
  if (SlotOf(Window::kMessageManager) == window_) SetSlot(Window::kMessageManager, nullptr);
  for (MessagePopTipWin*& pop : pops_) {
    delete pop;
    pop = nullptr;
  }
  delete window_;
}

// Does nothing once the window exists, so MsgClick can call it each time. A slot that is already
// filled is left to its holder.
void MessageManagerBarCtrl::Make() {
  if (window_ != nullptr) return;
  VLForm* main = MessageMainForm();
  window_ = new MessageManagerWin(main);
  window_->SetSize(450, 245);
  window_->SetTitleIcon(0xE611, 0);
  window_->SetTitle(GetLangText(1721));
  for (MessagePopTipWin*& pop : pops_) pop = new MessagePopTipWin(main, window_);
  // Has to come before ApplyTheme, which colours the pop-ups given here.
  window_->SetPops(pops_[0], pops_[1], pops_[2]);
  window_->ApplyTheme();
  if (SlotOf(Window::kMessageManager) == nullptr) SetSlot(Window::kMessageManager, window_);
}

void MessageManagerBarCtrl::ApplyTheme() {
  if (window_ != nullptr) window_->ApplyTheme();
  RedrawLater();
}

void MessageManagerBarCtrl::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(75));
  const wchar_t glyph[2] = {0xE611, 0};
  painter.DrawText(glyph, 1, ThemeTextFormats::Get(12), MakeRectF(0, 0, w, h), 0x01, MakeColorF(glyph_), false);
}

void MessageManagerBarCtrl::MsgMouseEnter() {
  glyph_ = 0x15D5D5;
  RedrawLater();
}

void MessageManagerBarCtrl::MsgMouseLeave() {
  glyph_ = 0x969696;
  RedrawLater();
}

void MessageManagerBarCtrl::MsgClick(unsigned short, int, int) {
  Make();
  window_->Toggle();
}

// The factory makes only the button; the button's constructor builds the window and the pop-ups.
void RegisterMessageManager() {
  SetWindowFactory(Window::kMessageManagerBar, [](const WindowArgs&) -> WindowRole* { return new MessageManagerBarCtrl(); });
}

}  // namespace autoorder
