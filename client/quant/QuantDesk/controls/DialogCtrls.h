// The themed controls of QuantDesk's dialogs, over the toolkit's: the drop
// list ComboBoxCtrl (its list a QMenuForm), the check box QCheckBoxCtrl, the
// radio box QRadioBox, QEditCtrl with a placeholder, the digits-only NumEdit
// with an optional range, SpinEdit, the underlined label StaticCtrl, and the
// focus frame the dialogs' buttons draw. Colours come from the palette's
// roles, texts from the shared text formats. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "QMenuForm.h"
#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}

namespace quantdesk {

// The buttons' draw-after handler: a frame in the focus frame colour round
// the button while it has the focus.
void InstallFocusFrame(VCBaseCtrl* button);

class ComboBoxSpi {
 public:
  virtual void OnSelect(int controlId, int index, void* data) = 0;
  // Instead of the list when the combo's own list is off.
  virtual void OnDropDown(int controlId) = 0;

 protected:
  ~ComboBoxSpi() = default;
};

class ComboBoxCtrl : public VCBaseCtrl, public QMenuSpi {
 public:
  struct Item {
    std::wstring text;
    void* data;
  };

  ComboBoxCtrl(int controlId, ComboBoxSpi* owner);
  ~ComboBoxCtrl() override;

  // Replaces the item at index, or appends it when index is not below the
  // item count.
  void SetItem(int index, const wchar_t* text, void* data);
  // No items and no selection.
  void ClearItems() {
    items_.clear();
    selected = -1;
  }
  void SetSize(float w, float h);
  // Stores the flag only (the control keeps hearing the mouse and ignores it).
  void SetEnabled(char enabled) override { enabled_ = enabled != 0; }
  bool Enabled() const { return enabled_; }

  void OnMenuItem(QMenuItem* item) override;
  void OnMenuClose() override;

  const std::vector<Item>& Items() const { return items_; }
  int selected = -1;
  bool ownList = true;
  D3DCOLORVALUE backColour{1, 1, 1, 1};
  D3DCOLORVALUE frameColour{0.78f, 0.78f, 0.78f, 1};
  bool Hovered() const { return hover_; }
  QMenuForm* OpenList() const { return menu_; }
  D2D_RECT_F ArrowRect() const { return arrow_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  int id_;
  ComboBoxSpi* owner_;
  std::vector<Item> items_;
  bool enabled_ = true;
  bool hover_ = false;
  QMenuForm* menu_ = nullptr;
  D2D_RECT_F arrow_{};
};

class QCheckBoxCtrl : public VCCheckBox {
 public:
  // The dialog background, the label text colour and "SimSun" 13 until the
  // owner sets its own.
  QCheckBoxCtrl();
  int boxSize = 16;
  // The box rectangle for the control's height.
  D2D_RECT_F BoxRect() const;

 protected:
  void MsgDraw(void* renderTarget) override;
  virtual void DrawBox(void* renderTarget, const D2D_RECT_F& box, bool checked);
};

class QRadioBox : public QCheckBoxCtrl {
 public:
  using GroupFn = void (*)(void* context, QRadioBox* box);
  bool squareStyle = false;
  void* groupContext = nullptr;
  GroupFn onGroup = nullptr;

 protected:
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void DrawBox(void* renderTarget, const D2D_RECT_F& box, bool checked) override;
};

class QEditCtrl : public VCEdit {
 public:
  QEditCtrl();
  void SetPlaceholder(const wchar_t* text);
  const std::wstring& Placeholder() const { return placeholder_; }

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  std::wstring placeholder_;  // at most 30 characters
};
// Primary: the light fill and the list frame; else the alternative edit
// background and text.
void SetQEditColours(VCEdit* edit, bool primary);

class NumEdit : public VCEdit {
 public:
  using ChangeFn = void (*)(void* context, int controlId);
  explicit NumEdit(int controlId);

  int controlId;
  bool rangeCheck = false;
  double minimum = 0, maximum = 0;
  void* changeContext = nullptr;
  ChangeFn onChange = nullptr;

 protected:
  void MsgKeyChar(wchar_t& ch) override;
};

class SpinEdit : public VCSpinEdit {};
void ApplyQSpinEditColours(VCSpinEdit* spin);

class StaticCtrl : public VLCtrl {
 public:
  enum : unsigned char { kCentre = 1, kRight = 2, kMiddle = 4, kBottom = 8 };
  void SetText(const wchar_t* text);
  const std::wstring& Text() const { return text_; }
  D3DCOLORVALUE backColour{1, 1, 1, 1};
  D3DCOLORVALUE textColour{0.2f, 0.2f, 0.2f, 1};
  platform::gfx::TextFormat* format = nullptr;
  unsigned char align = 0;

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  std::wstring text_;  // at most 127 characters
};

}  // namespace quantdesk
