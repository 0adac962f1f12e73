// The modal trading settings window of the settings menu command: a 30-high
// title bar (icon, title, close box; dragging it moves the window) above
// the settings frame, with a 2-pixel margin in the title colour. It has no
// confirm or cancel: the close box ends it and the page saves what it shows
// as it goes. Registered with MainShell as a frame-event sink while it
// lives (it ignores the events). UI thread.
#pragma once
#include <string>

#include "WindowSlots.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

class ConfigBaseCtrl;
class ConfigModalWin;

class ConfigTitlePanel : public VCPanel {
 public:
  explicit ConfigTitlePanel(ConfigModalWin* window);

  char SetText(const wchar_t* text) override;
  // The panel font at the size, weight 400 whatever is asked.
  void SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT weight) override;

  const std::wstring& Title() const { return title_; }
  bool Hover() const { return hover_; }
  const D2D_RECT_F& CloseBox() const { return close_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;

 private:
  std::wstring title_;
  bool hover_ = false;
  ConfigModalWin* window_;
  D2D_RECT_F close_{0, 0, 0, 0};
};

class ConfigModalWin : public VLForm, public VCCallback, public korvane::IFrameEvent {
 public:
  static constexpr double kMargin = 2.0;
  static constexpr double kTitleHeight = 30.0;

  ConfigModalWin(VLForm* owner, int firstGroup);
  ~ConfigModalWin() override;

  int OnFrameEvent(int event, int64_t a, int64_t b) override;

  void OnDragBegin(void* sender, int dx, int dy, int x, int y, char& dragging);
  void OnDragOver(void* sender, int x, int y);
  void OnDragEnd(void* sender, int x, int y);
  // The title bar's button came up: the next press may drag again.
  void EndPress() { dragAllowed_ = true; }

  // Set to true when the toolkit (or anyone) deletes the window; null: none.
  void SetGoneFlag(bool* gone) { gone_ = gone; }
  ConfigBaseCtrl* Frame() const { return frame_; }
  ConfigTitlePanel* Title() const { return title_; }
  bool DragAllowed() const { return dragAllowed_; }

 protected:
  void OnSize(unsigned int width, unsigned int height) override;

 private:
  int grabX_ = 0, grabY_ = 0;
  bool dragAllowed_ = true;
  ConfigBaseCtrl* frame_;
  ConfigTitlePanel* title_;
  bool* gone_ = nullptr;
};

// The settings window's factory (the window kind of the menu command).
void RegisterSettingsWindow();

}  // namespace autoorder
