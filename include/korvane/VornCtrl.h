// VornCtrl: the ready-made controls' common base. VCBaseCtrl turns VLCtrl's
// raw callbacks into gated DoMsg operations that keep the control's own mouse
// state and call both a protected Msg reaction (for derived controls) and an
// event handler (for the control's owner). VCFrameCtrl adds per-state colours
// and draws a background with a frame. VCTimer gives ticks to objects that
// hang in no form. UI thread only, like VornLib.
#pragma once
#include <cstdint>

#include "korvane/VornLib.h"

namespace platform::gfx {
class SolidBrush;
}  // namespace platform::gfx

// Event handlers are member functions of the owner's class cast to member
// functions of VCCallback; they run only while both handler and owner are set.
class VCCallback {};

typedef void (VCCallback::*VCOnDrawBefore)(void* sender, void* renderTarget, char& handled);
typedef void (VCCallback::*VCOnDraw)(void* sender, void* renderTarget);
typedef void (VCCallback::*VCOnKeyDown)(void* sender, unsigned char& vkey, unsigned int& flags);
typedef void (VCCallback::*VCOnKeyChar)(void* sender, wchar_t& ch);
typedef void (VCCallback::*VCOnMouseWheel)(void* sender, unsigned short keys, short delta);
typedef void (VCCallback::*VCOnMouse)(void* sender, unsigned short keys, int x, int y);
typedef void (VCCallback::*VCOnNotify)(void* sender);
typedef void (VCCallback::*VCOnDragBegin)(void* sender, int dx, int dy, int x, int y, char& dragging);
typedef void (VCCallback::*VCOnPoint)(void* sender, int x, int y);
typedef void (VCCallback::*VCOnSize)(void* sender, float width, float height);
typedef void (VCCallback::*VCOnShow)(void* sender, char shown);

enum VC_CTRL_STATUS : int32_t {
  VC_STATUS_NORMAL = 0,
  VC_STATUS_HOVER = 1,
  VC_STATUS_DOWN = 2,  // pressed, or switched on
  VC_STATUS_DISABLE = 3,
  VC_STATUS_ALL = 4,  // colour setters only: all four states
};

// 0 means no limit.
struct VC_SIZE_LIMIT {
  float maxWidth;
  float minWidth;
  float maxHeight;
  float minHeight;
};

struct VCBaseCtrlState;
struct VCFrameState;

class VCBaseCtrl : public VLCtrl {
 public:
  VCBaseCtrl();
  ~VCBaseCtrl() override;

  virtual void SetEnabled(char enabled);
  char GetEnabled() const;
  void SetNoDbclick(char on);
  char GetNoDbclick() const;
  void SetUseFocus(char on);
  char GetUseFocus() const;
  // Wanted tab stop; it takes effect while the control is enabled and uses the focus.
  void SetTabStop(char tabStop);
  void SetFocus();
  void Show();
  void Hide();
  void SetSize(float w, float h);  // within the size limits
  void SetSizeLimit(const VC_SIZE_LIMIT& limit);
  void GetSizeLimit(VC_SIZE_LIMIT& limit) const;
  void SetBackColor(const D3DCOLORVALUE& color) { SetBgColor(color); }
  void GetBackColor(D3DCOLORVALUE& color) const { GetBgColor(color); }
  void SetHint(const wchar_t* text);
  // Copies at most n - 1 characters and a zero; returns the hint's length.
  unsigned int GetHint(wchar_t* buf, unsigned int n) const;
  platform::gfx::RenderTarget* GetRender() const;
  // 0x01 Shift, 0x02 right Shift, 0x04 Ctrl, 0x08 right Ctrl, 0x10 left Alt,
  // 0x20 right Alt, 0x40 left Windows key, 0x80 right Windows key.
  unsigned short GetShiftState() const;
  void ClearChilds();

  void SetOnDrawBefore(void* owner, VCOnDrawBefore fn);
  void SetOnDrawAfter(void* owner, VCOnDraw fn);
  void SetOnKeyDown(void* owner, VCOnKeyDown fn);
  void SetOnKeyChar(void* owner, VCOnKeyChar fn);
  void SetOnMouseWheel(void* owner, VCOnMouseWheel fn);
  void SetOnMouseMove(void* owner, VCOnMouse fn);
  void SetOnMouseDown(void* owner, VCOnMouse fn);
  void SetOnMouseUp(void* owner, VCOnMouse fn);
  void SetOnMouseLeave(void* owner, VCOnNotify fn);
  void SetOnSetFocus(void* owner, VCOnNotify fn);
  void SetOnKillFocus(void* owner, VCOnNotify fn);
  void SetOnMouseEnter(void* owner, VCOnNotify fn);
  void SetOnClick(void* owner, VCOnMouse fn);
  void SetOnDBClick(void* owner, VCOnMouse fn);
  void SetOnDragBegin(void* owner, VCOnDragBegin fn);
  void SetOnDragOver(void* owner, VCOnPoint fn);
  void SetOnDragEnd(void* owner, VCOnPoint fn);
  void SetOnSize(void* owner, VCOnSize fn);
  void SetOnTimer(void* owner, VCOnNotify fn);
  void SetOnShow(void* owner, VCOnShow fn);

 protected:
  virtual void SetNotify(char on);
  virtual char GetNotify() const;

 public:
  virtual void DoMsgDraw(void* renderTarget);
  virtual void DoMsgKeyDown(unsigned char& vkey, unsigned int& flags);
  virtual void DoMsgKeyChar(wchar_t& ch);
  virtual void DoMsgMouseWheel(unsigned short keys, short delta);
  virtual void DoMsgMouseMove(unsigned short keys, int x, int y);
  virtual void DoMsgMouseDown(unsigned short keys, int x, int y);
  virtual void DoMsgMouseUp(unsigned short keys, int x, int y);
  virtual void DoMsgMouseDbClk(unsigned short keys, int x, int y);
  virtual void DoMsgClick(unsigned short keys, int x, int y);
  virtual void DoMsgDragBegin(int dx, int dy, int x, int y, char& dragging);
  virtual void DoMsgDragOver(int x, int y);
  virtual void DoMsgDragEnd(int x, int y);
  virtual void DoMsgMouseEnter();
  virtual void DoMsgMouseLeave();
  virtual void DoMsgSetFocus();
  virtual void DoMsgKillFocus();
  virtual void DoMsgSize(float w, float h);
  virtual void DoMsgTimer();
  virtual void DoMsgShow(char shown);

 protected:
  virtual void MsgDraw(void* renderTarget) {}
  virtual void MsgKeyDown(unsigned char& vkey, unsigned int& flags) {}
  virtual void MsgKeyChar(wchar_t& ch) {}
  virtual void MsgMouseWheel(unsigned short keys, short delta) {}
  virtual void MsgMouseMove(unsigned short keys, int x, int y) {}
  virtual void MsgMouseDown(unsigned short keys, int x, int y) {}
  virtual void MsgMouseUp(unsigned short keys, int x, int y) {}
  virtual void MsgMouseEnter() {}
  virtual void MsgMouseLeave() {}
  virtual void MsgSetFocus() {}
  virtual void MsgKillFocus() {}
  virtual void MsgClick(unsigned short keys, int x, int y) {}
  virtual void MsgDBClick(unsigned short keys, int x, int y) {}
  virtual void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) {}
  virtual void MsgDragOver(int x, int y) {}
  virtual void MsgDragEnd(int x, int y) {}
  virtual void MsgSize(float w, float h) {}
  virtual void MsgShow(char shown) {}
  virtual void MsgTimer() {}

 private:
  void OnDraw(void* renderTarget, char full) override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnChar(uint64_t ch, uint64_t lParam, char sys) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  void OnTimer() override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  bool Gate() const;
  void UpdateTabStop();

  VCBaseCtrlState* state_;
};

class VCFrameCtrl : public VCBaseCtrl {
 public:
  VCFrameCtrl();
  ~VCFrameCtrl() override;

  void SetEnabled(char enabled) override;
  void SetFrameColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetFrameColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  // Setting the normal state (or all) also sets the VLCtrl background colour.
  void SetBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetFrameWeight(float weight);
  float GetFrameWeight() const;
  // Cached brushes in the current colours: null before the first draw and
  // after a change of render target until the next draw.
  platform::gfx::SolidBrush* GetFrameBrush() const;
  platform::gfx::SolidBrush* GetBackBrush() const;
  platform::gfx::SolidBrush* GetForeBrush() const;
  platform::gfx::SolidBrush* GetTextBrush() const;

 protected:
  virtual void SetTextColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  virtual void GetTextColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  virtual void SetTransparent(char transparent);
  virtual char GetTransparent() const;
  virtual void SetRoundRadius(float radius);
  virtual float GetRoundRadius() const;

  // The colour of each kind in use now.
  const D3DCOLORVALUE& GetFrameColor() const;
  const D3DCOLORVALUE& GetBackColor() const;
  const D3DCOLORVALUE& GetForeColor() const;
  const D3DCOLORVALUE& GetTextColor() const;
  void SetStatus(VC_CTRL_STATUS status, char redraw);
  VC_CTRL_STATUS GetStatus() const;
  // Every cached brush takes the current colour of its kind.
  void StatusChange(char redraw);

  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override {}
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgSetFocus() override;
  void MsgKillFocus() override;

 private:
  bool HasFocusNow() const;
  VCFrameState* frame_;
};

// A timer for objects that hang in no form: its carrier control lives in a
// hidden form while the timer runs. The tick handler gets the VCTimer itself
// as sender.
class VCTimer : public VCCallback {
 public:
  VCTimer();
  virtual ~VCTimer();
  VCTimer(const VCTimer&) = delete;
  VCTimer& operator=(const VCTimer&) = delete;

  // Non-zero starts or changes the interval, 0 stops.
  void SetTimer(unsigned int ms);
  char IsWorking() const;
  void SetOnTimer(void* owner, VCOnNotify fn);
  void OnTimer(void* sender);

 private:
  struct Carrier;
  Carrier* carrier_;
};

// Detaches (without destroying) every control of the inline and popup layers.
void ClearCtrls(VLForm* form);
// Detaches the whole subtree below ctrl, bottom-up; nothing is destroyed.
void ClearChilds(VLCtrl* ctrl);
// The VCBaseCtrl that last got the focus, and the one the mouse last entered.
VLCtrl* GetActiveCtrl();
VLCtrl* GetEnterCtrl();

// The ready-made controls, one header per family.
#if __has_include("korvane/vorn/Controls.h")
#include "korvane/vorn/Controls.h"
#endif
