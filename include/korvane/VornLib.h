// VornLib: the toolkit's forms and controls. VLCtrl is the base of every
// drawn element (a rectangle with a background colour, a visible flag and up
// to 16 children that receives drawing, input, timer, focus and user-message
// callbacks); VLForm is a frameless top-level window holding three layers of
// controls (inline, popup, mark). Geometry is in DIPs (1/96 inch): floats for
// controls, whole numbers for forms and screen positions.
//
// Thread rule: every form and control lives on the UI thread, the thread that
// runs VL_MsgLoop. Other threads only call VLForm::PostUserMsg and the
// RedrawLater operations.
//
// The render target handed to OnDraw (void*) is a platform::gfx::RenderTarget
// translated to the control's top-left corner and clipped to its visible part.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "platform/WinTypes.h"

namespace platform::window {
class Window;
struct Message;
}  // namespace platform::window
namespace platform::gfx {
class RenderTarget;
}  // namespace platform::gfx

class VLForm;
namespace vorn {
struct SVLForm;
struct Internals;
}  // namespace vorn

class VLCtrl {
 public:
  VLCtrl();
  virtual ~VLCtrl();
  VLCtrl(const VLCtrl&) = delete;
  VLCtrl& operator=(const VLCtrl&) = delete;

  VLForm* GetOwnerForm() const { return ownerForm_; }
  void Show();
  void Hide();
  char IsShow() const { return visible_; }
  // This control and every ancestor visible, on a form whose window is shown,
  // with a non-zero width and height.
  char IsVisible() const;
  void SetPos(float x, float y);
  void GetPos(float& x, float& y) const;
  void SetSize(float w, float h);  // a negative value is stored as 0
  void GetSize(float& w, float& h) const;
  // Position relative to the form; 0 (nothing written) without an owner form.
  char GetFormPos(float& x, float& y) const;
  // Deepest visible control under a point in form DIPs; right and bottom
  // edges excluded.
  VLCtrl* GetCtrlByFormPos(float x, float y);
  // The control's form rectangle lies inside rect, edges included.
  char PosInRect(D2D_RECT_F rect) const;
  void SetBgColor(const D3DCOLORVALUE& color) { bgColor_ = color; }
  void GetBgColor(D3DCOLORVALUE& color) const { color = bgColor_; }
  void SetFocus();
  void KillFocus();
  char IsFocus() const;
  void SetCapture();
  void KillCapture();
  void SetTabStop(char tabStop) { tabStop_ = tabStop; }
  char IsTabStop() const { return tabStop_; }
  char AddChild(VLCtrl* child);
  char DelChild(VLCtrl* child);
  int GetChildCtrls(VLCtrl** dst, int n) const;
  VLCtrl* GetParentCtrl() const { return parent_; }
  VLCtrl* GetTopCtrl();
  // Draws now (UI thread; elsewhere it queues the redraw).
  void Redraw();
  // Queues a redraw; any thread.
  void RedrawLater();
  void DoDrawRect();
  void DoDrawRect(void* renderTarget, bool full);
  // ms > 0 starts or restarts the control's timer, 0 stops it.
  char SetTimer(unsigned int ms);
  char IsTimerKilled() const { return timerId_ == 0; }
  void SetImmEnable(char enable);
  char GetImmEnable() const { return immEnabled_; }
  // Places the input method's candidate window at a form point.
  void SetImmPos(int x, int y);
  bool AddView(void*) { return false; }

 protected:
  // keys: MK_ flags (1 left, 2 right, 4 Shift, 8 Ctrl, 0x10 middle); for
  // button-down and button-up the button concerned (1 or 2) is OR'ed in.
  // Coordinates are control-local DIPs.
  virtual void OnDraw(void* renderTarget, char full) {}
  virtual void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) {}
  virtual void OnChar(uint64_t ch, uint64_t lParam, char sys) {}
  virtual void OnMouseWheel(unsigned short keys, short delta) {}
  virtual void OnMouseMove(unsigned short keys, int x, int y) {}
  virtual void OnMouseDown(unsigned short keys, int x, int y) {}
  virtual void OnMouseUp(unsigned short keys, int x, int y) {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseDbClk(unsigned short keys, int x, int y) {}
  virtual void OnSetCursor(unsigned short keys, int x, int y);
  virtual void OnTimer() {}
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  virtual void OnShow();
  virtual void OnHide();
  virtual void OnBindOwnerForm();
  virtual void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {}

 private:
  friend class VLForm;
  friend class VCBaseCtrl;  // passes mouse moves on to its parent
  friend struct vorn::Internals;
  bool ClippedRect(D2D_RECT_F& out) const;
  bool DrawBlocked() const;
  void DrawInto(platform::gfx::RenderTarget* target, VLForm* form, bool full);
  void ClearFormEntries(VLForm* form, bool subtree);
  static void LeaveSubscribers(VLForm* form, VLCtrl* ctrl, bool subtree);
  static void ClearOwner(VLCtrl* ctrl);

  VLForm* ownerForm_;
  VLCtrl* parent_;
  VLCtrl* children_[16];
  uint8_t childCount_;
  float x_, y_;
  float width_, height_;
  D3DCOLORVALUE bgColor_;
  uint8_t visible_;
  uint64_t timerId_;
  uint8_t tabStop_;
  uint8_t drawing_;
  uint8_t immEnabled_;
  uint32_t depth_;
  uint32_t timerWindowId_;  // window the timer runs on, so it can be stopped later
};

// Interface of a zone: a frame that the main window places. Frames append
// their own virtual operations behind these four.
class VLCtrlZone {
 public:
  virtual void SetZoneSize(float width, float height) = 0;
  virtual void OnZoneEvent(void* host, int64_t value1, int64_t value2) = 0;
  virtual const wchar_t* GetZoneName() = 0;
  virtual VLCtrl* GetCtrl() = 0;
  virtual ~VLCtrlZone() = default;
};

class VLForm {
 public:
  // Creates the form and its hidden window at (0, 0), 0 x 0, owned by the
  // owner form's window when owner is not null. Forms delete themselves when
  // they close: allocate them with new, unless OnCloseQuery refuses.
  explicit VLForm(VLForm* owner);
  virtual ~VLForm();
  VLForm(const VLForm&) = delete;
  VLForm& operator=(const VLForm&) = delete;

  platform::window::Window* GetHwnd() const;
  void Show();
  void Hide();
  // Hides the window and posts WM_CLOSE; the form is deleted when it arrives
  // and OnCloseQuery agrees.
  void Close();
  char IsShow() const;
  char IsMin() const;
  char IsMax() const;
  void ShowMin();
  void ShowMax();
  void ShowRestore();
  // flags: 1 activate, 2 bring to front without staying on top, 4 keep the
  // task-bar button. owner is not used.
  void ShowTop(char flags, VLForm* owner);
  void ShowFullScreen();
  bool IsFullScreen() const { return false; }
  void SetPos(int x, int y);
  void GetPos(int& x, int& y) const;
  void SetSize(unsigned int w, unsigned int h);
  void GetSize(unsigned int& w, unsigned int& h) const;
  void SetInlineBgColor(const D3DCOLORVALUE& c) { inline_.SetBgColor(c); }
  void GetInlineBgColor(D3DCOLORVALUE& c) const { inline_.GetBgColor(c); }
  void SetPopupBgColor(const D3DCOLORVALUE& c) { popup_.SetBgColor(c); }
  void GetPopupBgColor(D3DCOLORVALUE& c) const { popup_.GetBgColor(c); }
  char AddInline(VLCtrl* c) { return inline_.AddChild(c); }
  char DelInline(VLCtrl* c) { return inline_.DelChild(c); }
  VLCtrl* GetInline() { return &inline_; }
  char AddPopup(VLCtrl* c) { return popup_.AddChild(c); }
  char DelPopup(VLCtrl* c) { return popup_.DelChild(c); }
  VLCtrl* GetPopup() { return &popup_; }
  char AddMark(VLCtrl* c);
  char DelMark(VLCtrl* c) { return mark_.DelChild(c); }
  VLCtrl* GetMark() { return &mark_; }
  // The focus control while the window has the keyboard focus, else null.
  VLCtrl* GetFocusCtrl() const;
  void SetTabStopKey(unsigned char vkey, char sys) {
    tabStopKey_ = vkey;
    tabStopSys_ = sys;
  }
  // Bit 0: Esc closes the form; bit 1: the last focus control gets the focus
  // back when the window gets it.
  char SetFormStyle(char style) {
    formStyle_ = uint8_t(style);
    return style;
  }
  char GetFormStyle() const { return char(formStyle_); }
  char SetAutoFocus(char flag) { return flag; }
  bool EnableForm(bool enable);
  bool IsEnableForm() const;
  char IsActiveWindow() const;
  void SetCaption(const wchar_t* text);
  unsigned int GetCaption(wchar_t* buf, unsigned int n) const;
  void SetIcon(uint64_t icon, char small);
  uint64_t GetIcon(char small) const;

  // Drawing. Redraw/RedrawFull elsewhere than on the UI thread queue instead.
  void Redraw();
  void RedrawFull();
  void RedrawLater();  // any thread
  bool AddDrawRect(VLCtrl* ctrl, int kind);  // any thread
  bool AddDrawRectLater(VLCtrl* ctrl);
  bool UpdateRedrawCtrl(VLCtrl* ctrl);
  void DoDrawRect(void* renderTarget, D2D_RECT_F rect);
  void ReCreateRenderLayer() {}

  // Queues a user message (id >= 1024) for OnUserMsg on the UI thread; any
  // thread. 0 for an id below 1024 or when the queue is full.
  char PostUserMsg(unsigned int id, int64_t p1, int64_t p2);
  bool RegEvent(VLCtrl* ctrl);
  bool UnregEvent(VLCtrl* ctrl);
  void ShowModal(int64_t& result);
  void HideModal();
  void SetModalResult(int64_t value);
  char IsModal() const { return modal_; }

  // Input entry points, form coordinates in DIPs.
  void DoKeyDown(uint64_t vkey, uint64_t lParam, char sys);
  void DoChar(uint64_t ch, uint64_t lParam, char sys);
  void DoMouseWheel(unsigned short keys, short delta);
  void DoMouseMove(unsigned short keys, int x, int y);
  void DoMouseDown(unsigned short keys, int x, int y);
  void DoMouseUp(unsigned short keys, int x, int y);
  void DoMouseDbClk(unsigned short keys, int x, int y);
  void DoMouseLeave(VLCtrl* ctrl);
  void DoTimer(VLCtrl* ctrl);
  void DoKillFocus();
  void DoSetFocus();
  void DoTabStop();
  void DoUserMsg(unsigned int id, uint64_t p1, uint64_t p2);

 protected:
  virtual void OnSize(unsigned int width, unsigned int height) {}
  virtual void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {}

 public:
  // Asked when a close request (the desktop's close, Close, Esc) is about to
  // delete the form. Returning 0 keeps the form: its owner takes the request
  // instead, so a form held by value or as a member overrides this.
  virtual char OnCloseQuery() { return 1; }

 private:
  friend class VLCtrl;
  friend struct vorn::Internals;
  VLCtrl* InputRoot();
  // The control a button message goes to (the capture, else the one under
  // the point) and the point in its own coordinates; null when none.
  VLCtrl* ButtonTarget(int x, int y, int& lx, int& ly);
  void HideWindow();
  void DrawWhole();

  vorn::SVLForm* window_;
  uint8_t fullRedraw_;
  VLCtrl inline_;
  VLCtrl popup_;
  VLCtrl mark_;
  VLCtrl* focus_;
  VLCtrl* capture_;
  VLCtrl* hover_;
  uint8_t leaveTracking_;
  uint8_t tabStopKey_;
  uint8_t tabStopSys_;
  int64_t* modalResult_;
  VLCtrl* lastFocus_;
  uint8_t formStyle_;
  float originX_, originY_;
  VLCtrl* pendingRoot_;
  uint8_t modal_;
  std::recursive_mutex userMsgLock_;  // guards subscribers_
  // Subscribed controls with the serial each had when it subscribed: a
  // control made later at a freed address is not the subscriber.
  std::map<VLCtrl*, uint64_t> subscribers_;
};

// ---- The UI loop --------------------------------------------------------------

// A key-down or mouse-down hook: sees the message first and may change its
// parameters; returning non-zero consumes it.
typedef char (*VLMsgHook)(platform::window::Message& msg);

// Runs a loop level until WM_QUIT reaches it or VL_QuitLoopEx was called.
int VL_MsgLoop();
// Ends the innermost running loop level.
int VL_QuitLoop();
// Ends every running loop level (and any started later).
int VL_QuitLoopEx();
// 1 before the first loop runs, or on the thread that last entered VL_MsgLoop.
char VL_IsMainThread();
void SetKeyDownHook(VLMsgHook hook);
// The window belongs to a form, has the keyboard focus, and the form's focus
// control is a text box: a control whose run-time type name contains "Edit".
// The one rule for typing: the loop's key routing and every hot key of a
// plain key go by it.
char VL_TextBoxHasFocus(const platform::window::Window* window);
void SetMouseDownHook(VLMsgHook hook);

// ---- Object identity -------------------------------------------------------------

// A number given to each control when it is made, never given again; 0 for
// an address where no control lives now. Holders of a control pointer keep
// it beside the pointer and compare before use: a control made later at a
// freed address has another one. Any thread.
uint64_t VL_CtrlSerial(const VLCtrl* ctrl);
// The form of a toolkit window, or null. UI thread.
VLForm* VL_FormOfWindow(const platform::window::Window* window);

// ---- Platform functions (UI thread) ---------------------------------------------

void* ComGetFocus();
void ComSetFocus(void* windowObject);
void ComSetCapture(void* windowObject);
void ComReleaseCapture();
char ComIsWindowVisible(void* windowObject);
void* ComGetActiviteWindow();
// 0 arrow, 1 size west-east, 2 north-south, 3 north-west/south-east,
// 4 north-east/south-west, 5 hand, 6 closed hand, 7 open hand, 8 pencil,
// 9 eraser, 10 size-all.
void ComSetCursor(int id);
// 0 arrow, 1-5 those ids, -1 any other cursor.
int ComGetCursor();
bool ComGetAsyncKeyState(unsigned short vkey);
bool ComGetCursorPos(POINT* pos);  // screen DIPs
bool ComSetCursorPos(int x, int y);
unsigned char ComGetVirtualKey(unsigned char key);
signed char ComGetCharByVirtualKey(unsigned char ch);
double ComGetDPIMulti(char horizontal);
int ComGetSystemMetrics(int index);
bool ComIsInFullScreen(int x, int y);
bool ComGetDrawMark();
void ComSetDrawMark(bool mark);
int ComIsLinuxSystem();
