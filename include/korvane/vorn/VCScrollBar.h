// Input controls that other controls embed: VCScrollBar, a thin bar with a
// draggable thumb (no arrows) that reports every position change through
// OnScroll, and VCSpinButton, two arrow buttons with auto-repeat while an
// arrow is held.
#include "korvane/vorn/VCButton.h"

#ifndef KORVANE_VORN_VCSCROLLBAR_H
#define KORVANE_VORN_VCSCROLLBAR_H

#include <cstdint>

typedef void (VCCallback::*VCOnScroll)(void* sender, char vertical, float position);
typedef void (VCCallback::*VCOnSpinBtnClick)(void* sender, char up, unsigned short keys);

struct VCScrollBarState;
struct VCSpinButtonState;
class VCDrawBtn;

class VCScrollBar : public VCFrameCtrl {
 public:
  VCScrollBar();
  ~VCScrollBar() override;

  // canvas: length of the scrolled content; page: the visible part. The
  // position is left as it is.
  void SetScrollInfo(char vertical, float canvas, float page, char redraw);
  void GetScrollInfo(char& vertical, float& canvas, float& page) const;
  char IsVert() const;
  float GetCanvasSize() const;
  float GetPageSize() const;
  // When on, the bar shows itself exactly while the canvas exceeds the page.
  void SetAutoShow(char autoShow);
  char GetAutoShow() const;
  // Moves the thumb: limited to [0, GetMaxPos()]; fires OnScroll and
  // MsgScroll when the position changes.
  void SetScrollPos(float pos);
  float GetScrollPos() const;
  float GetMaxPos() const;
  // The bar's thickness: its width when vertical, its height otherwise.
  float GetScrollWeight() const;
  void SetOnScroll(void* owner, VCOnScroll fn);
  // Fires OnScroll, then MsgScroll, without moving.
  void DoMsgScroll(char vertical, float position);

 protected:
  virtual void MsgScroll(char vertical, float position) {}

  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) override;
  void MsgDragOver(int x, int y) override;

 public:
  // Geometry along the bar: its length, the thumb's length and the thumb's
  // centre.
  float GetScrollSize() const;
  float GetTrackSize() const;
  float GetTrackPos() const;

 private:
  void Call_OnScroll(char vertical, float position);
  float TrackPosToScrollPos(float trackStart) const;
  void UpdatePos(float x, float y);
  void ApplyAutoShow();

  VCScrollBarState* scroll_;
};

class VCSpinButton : public VCBaseCtrl, private VCCallback {
 public:
  VCSpinButton();
  ~VCSpinButton() override;

  // Arrows one above the other (default) or side by side.
  void SetVert(char vertical);
  char IsVert() const;
  // Both arrows / the first arrow's.
  void SetFrameWeight(float weight);
  float GetFrameWeight() const;
  void SetBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  // The glyph colour.
  void SetForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  // up: the first arrow (up or left) was used.
  void SetOnSpinBtnClick(void* owner, VCOnSpinBtnClick fn);
  void DoMsgSpinBtnClick(char up, unsigned short keys);

  // The arrows, first (up or left) and second.
  VCDrawBtn* GetFirstBtn() const;
  VCDrawBtn* GetSecondBtn() const;

 protected:
  virtual void MsgSpinBtnClick(char up, unsigned short keys) {}
  void MsgSize(float w, float h) override;

 private:
  void Call_OnOnSpinBtnClick(char up, unsigned short keys);
  void BtnMouseDown(void* sender, unsigned short keys, int x, int y);
  void BtnDbClick(void* sender, unsigned short keys, int x, int y);
  void BtnMouseUp(void* sender, unsigned short keys, int x, int y);
  void BtnMouseLeave(void* sender);
  void OnTimer(void* sender);
  void Update(int w, int h);

  VCSpinButtonState* spin_;
};

#endif  // KORVANE_VORN_VCSCROLLBAR_H
