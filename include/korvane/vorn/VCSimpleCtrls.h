// Small controls: VCLabel (static text that ignores the mouse), VCGroupBox
// (a captioned frame), VCImage (a placeholder the owner paints through the
// draw events), VCProgressBar, VCTrackBar (a progress bar set by clicking
// or dragging) and VCSplitter (an empty input-handling control).
#include "korvane/vorn/VCButton.h"

#ifndef KORVANE_VORN_VCSIMPLECTRLS_H
#define KORVANE_VORN_VCSIMPLECTRLS_H

#include <cstdint>

class VCLabel : public VCPanel {
 public:
  VCLabel();
  ~VCLabel() override;

  using VCBaseCtrl::GetNotify;
  using VCBaseCtrl::SetNotify;
  using VCPanel::GetHAlign;
  using VCPanel::GetVAlign;
  using VCPanel::GetWordWarp;
  using VCPanel::SetHAlign;
  using VCPanel::SetVAlign;
  using VCPanel::SetWordWarp;
};

enum VC_GROUPBOX_STYLE : int32_t {
  VC_GROUPBOX_RECT = 0,
  VC_GROUPBOX_ROUND = 1,  // corner radius 4
  VC_GROUPBOX_LINE = 2,   // one horizontal line, no frame
};

struct VCGroupBoxState;

class VCGroupBox : public VCPanel {
 public:
  VCGroupBox();
  ~VCGroupBox() override;
  void SetBoxStyle(VC_GROUPBOX_STYLE style);
  VC_GROUPBOX_STYLE GetBoxStyle() const;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  VCGroupBoxState* group_;
};

enum VC_PIC_SHOW_MODE : int32_t {
  VC_PIC_SHOW_NORMAL = 0,
  VC_PIC_SHOW_STRETCH = 1,
  VC_PIC_SHOW_CENTER = 2,
};

enum VC_PIC_GROUP_TYPE : int32_t {
  VC_PIC_GROUP_SINGLE = 0,
  VC_PIC_GROUP_HORIZONTAL = 1,
  VC_PIC_GROUP_VERTICAL = 2,
};

struct VCImageState;

// Keeps picture settings and a text but draws nothing itself; its status
// follows the mouse (and a switch mode) like a button's.
class VCImage : public VCBaseCtrl {
 public:
  VCImage();
  ~VCImage() override;

  void SetEnabled(char enabled) override;
  long LoadFromFile(const wchar_t* path, VC_PIC_GROUP_TYPE group, D3DCOLORVALUE& color);
  long SaveToFile(const wchar_t* path);
  void SetAutoSize(char autoSize);
  char IsAutoSize() const;
  void SetShowMode(VC_PIC_SHOW_MODE mode);
  VC_PIC_SHOW_MODE GetShowMode() const;
  void SetPicMargin(const VC_MARGIN& margin);
  void GetPicMargin(VC_MARGIN& margin) const;
  void SetTxtMargin(const VC_MARGIN& margin);
  void GetTxtMargin(VC_MARGIN& margin) const;
  virtual char SetText(const wchar_t* text);
  virtual unsigned GetText(wchar_t* buf, unsigned size) const;
  virtual void SetFont(const wchar_t* family, float size);
  float GetFont(wchar_t* buf, unsigned size) const;
  void SetTextColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetTextColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetHAlign(VC_H_ALIGN align);
  VC_H_ALIGN GetHAlign() const;
  void SetVAlign(VC_V_ALIGN align);
  VC_V_ALIGN GetVAlign() const;
  void SetWordWarp(char wrap);
  char GetWordWarp() const;
  void SetReadDirect(VC_READ_DIRECT direct);
  VC_READ_DIRECT GetReadDirect() const;
  void SetSwitchBtn(char on);
  char GetSwitchBtn() const;
  void SetSwitchOn(char on);
  char GetSwitchOn() const;
  using VCBaseCtrl::GetNotify;
  using VCBaseCtrl::SetNotify;

 protected:
  void SetStatus(VC_CTRL_STATUS status, char redraw);
  VC_CTRL_STATUS GetStatus() const;
  void StatusChange(char redraw);
  // The text colour of the status while notify is on, otherwise the normal one.
  const D3DCOLORVALUE& GetTextColor() const;

  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
  void MsgSetFocus() override;
  void MsgKillFocus() override;

 private:
  VCImageState* image_;
};

struct VCProgressBarState;

class VCProgressBar : public VCPanel {
 public:
  VCProgressBar();
  ~VCProgressBar() override;

  // Ignored when nothing changes or min >= max; the position is kept as it is.
  void SetInfo(char vertical, int min, int max);
  void GetInfo(char& vertical, int& min, int& max) const;
  char IsVert() const;
  void ShowText(char show);
  char IsShowText() const;
  // Limits the position to the range and sets the text to the percentage.
  void SetProgress(int pos);
  int GetProgress() const;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  VCProgressBarState* progress_;
};

class VCTrackBar : public VCProgressBar {
 public:
  VCTrackBar();
  ~VCTrackBar() override;

 protected:
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) override;
  void MsgDragOver(int x, int y) override;
  void MsgDraw(void* renderTarget) override;

 private:
  void Update(int x, int y);
};

class VCSplitter : public VCBaseCtrl {
 public:
  VCSplitter();
  ~VCSplitter() override;
};

#endif  // KORVANE_VORN_VCSIMPLECTRLS_H
