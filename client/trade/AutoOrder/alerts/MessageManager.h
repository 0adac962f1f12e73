// The message manager: notices of the server and of client plug-ins
// (ClientLink's category 7) shown as a timeline in a small message window
// at the main window's bottom right, and as up to three timed pop-ups
// stacked above it. A status-bar button toggles the window. Notices arrive
// on the delivering thread; the display keeps them under its two locks and
// posts their numbers to the window, which runs the pop-ups on the UI
// thread.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "BaseDlg.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace autoorder {

// One notice as the window keeps it (copied whole).
struct MessageEntry {
  std::int32_t kind = 0;
  std::int32_t level = 0;
  wchar_t time[21] = {};
  wchar_t text[1024] = {};
  std::int32_t height = 0;  // of the laid-out text, 0 until measured
};

inline constexpr unsigned kMessageNoticeMsg = 1144;
// The newest entries kept: the timeline's and the pop-up queue's.
inline constexpr std::size_t kTimelineLimit = 2000;
inline constexpr std::size_t kPopQueueLimit = 30;

class MessageManagerWin;

class IWinCloseNotice {
 public:
  virtual void OnPopTipClosed() = 0;

 protected:
  ~IWinCloseNotice() = default;
};

// The timeline inside the message window; ClientLink's category-7 object.
class MeassageDisplayCtrl : public VCBaseCtrl, public korvane::ICommonUISpi, public korvane::IConfigSpi {
 public:
  static constexpr float kStep = 158;
  explicit MeassageDisplayCtrl(MessageManagerWin* window);
  ~MeassageDisplayCtrl() override;

  // ICommonUISpi: the value is the address of a TCommonNotice (valid during
  // the call); any thread.
  void OnCommonUI(std::uint64_t value) override;

  // The pending entry of that number, taken out (an empty one when none).
  MessageEntry TakePending(int number);
  std::size_t TimelineSize() const;
  MessageEntry TimelineEntry(std::size_t index) const;  // 0 = oldest
  void ApplyColours();
  // Content offset (0 = newest at the top; never above 0 nor below view
  // height - content height) and height.
  float ContentY() const { return contentY_; }
  float ContentHeight() const { return contentHeight_; }
  bool ThumbShown() const { return contentHeight_ > viewHeight_; }
  D2D_RECT_F ThumbRect() const;
  // Measures every text again at each draw (the benchmark's comparison).
  void SetMeasureEveryDraw(bool every) { measureEveryDraw_ = every; }

  // Resizing sets the view size.
  void DoMsgSize(float w, float h) override;
  // The timeline drawn on a target of the caller's (a picture of it).
  void DrawOn(void* renderTarget) { MsgDraw(renderTarget); }
  void Wheel(short delta) { MsgMouseWheel(0, delta); }
  void Key(unsigned char vkey) {
    unsigned flags = 0;
    MsgKeyDown(vkey, flags);
  }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  void MoveContent(float dy);

  MessageManagerWin* window_;
  korvane::IClientLink* link_;
  std::mutex pendingLock_;  // the pending map and the counter
  std::map<int, MessageEntry> pending_;
  int sequence_ = 0;
  mutable std::mutex timelineLock_;  // the timeline and the remembered date
  std::deque<MessageEntry> timeline_;
  std::wstring lastDate_;
  float contentY_ = 0, contentHeight_ = 0, viewWidth_ = 0, viewHeight_ = 0;
  bool dragging_ = false;
  int lastMouseY_ = 0;
  bool measureEveryDraw_ = false;
  D3DCOLORVALUE back_{}, text_{};
};

// One timed pop-up, 360 x 80.
class MessagePopTipWin : public VLForm {
 public:
  MessagePopTipWin(VLForm* mainForm, IWinCloseNotice* notice);
  ~MessagePopTipWin() override;
  void SetPlace(int place);
  int Place() const { return place_; }
  // Shows the entry (countdown 5); false when the main form is hidden and
  // nothing was shown.
  bool ShowEntry(const MessageEntry& entry);
  // The one-second step of its timer.
  void Tick();
  int Countdown() const { return countdown_; }
  bool TimerOn() const { return timerOn_; }
  const MessageEntry& Shown() const { return entry_; }
  void ApplyColours();
  void Press(int x, int y);

 private:
  class Face;
  Face* face_;
  VLForm* main_;
  IWinCloseNotice* notice_;
  MessageEntry entry_;
  int countdown_ = 6;
  int place_ = 1;
  bool timerOn_ = false;
  friend class Face;
};

class MessageManagerWin : public BasePopDlg, public IWinCloseNotice, public PlainWindowRole {
 public:
  MessageManagerWin(VLForm* mainForm);
  ~MessageManagerWin() override;

  // PlainWindowRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  void ShowWin() override { ShowAtBottomRight(); }
  void FirstDisplay() override;

  void SetPops(MessagePopTipWin* a, MessagePopTipWin* b, MessagePopTipWin* c);
  void ShowAtBottomRight();
  void Toggle();
  MeassageDisplayCtrl* Display() const { return display_; }
  int OpenPops() const { return open_; }
  std::size_t QueueSize() const { return queue_.size(); }
  // Where a pop-up of that place goes.
  void PlacePop(MessagePopTipWin* pop, int place);

  void OnPopTipClosed() override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  void OnSize(unsigned int width, unsigned int height) override;

 private:
  void ShowPop(MessagePopTipWin* pop);
  VLForm* main_;
  MeassageDisplayCtrl* display_;
  MessagePopTipWin* pops_[3] = {};
  std::deque<MessageEntry> queue_;
  int open_ = 0;
  bool placed_ = false;
};

// The status-bar button (30 x 20): it makes the message window and the
// three pop-ups and toggles the window.
class MessageManagerBarCtrl : public VCBaseCtrl, public ControlRole {
 public:
  MessageManagerBarCtrl();
  ~MessageManagerBarCtrl() override;
  VLCtrl* Ctrl() override { return this; }
  void Hide() override { VCBaseCtrl::Hide(); }
  void ApplyTheme() override;
  MessageManagerWin* Window() const { return window_; }
  MessagePopTipWin* Pop(int i) const { return pops_[i]; }
  std::uint32_t GlyphColour() const { return glyph_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  void Make();
  MessageManagerWin* window_ = nullptr;
  MessagePopTipWin* pops_[3] = {};
  std::uint32_t glyph_ = 0x969696;
};

void RegisterMessageManager();

}  // namespace autoorder
