// AutoOrder's two buttons over the toolkit's: CFButton, a text panel that
// hands its key-down and click events to one receiver (a window with many
// buttons implements ICFButtonSpi once and tells them apart by the sender),
// and CFIconButton, a push button with one icon-font glyph drawn over the
// toolkit's face. UI thread only; the parent deletes them.
#pragma once
#include <cstdint>

#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

class ICFButtonSpi {
 public:
  // Before the button's own key handling; the receiver may change or clear
  // the key.
  virtual void OnButtonKeyDown(VLCtrl* sender, unsigned char& vkey, unsigned int& flags) = 0;
  // A release inside the button after a press on it (keys 1: left button).
  virtual void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) = 0;

 protected:
  virtual ~ICFButtonSpi() = default;
};

class CFButton : public VCPanel, public VCCallback {
 public:
  // A null receiver registers nothing: the button only draws. The receiver
  // must outlive the button.
  explicit CFButton(ICFButtonSpi* receiver);
  ~CFButton() override;

 private:
  void OnKeyDownEvent(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnClickEvent(void* sender, unsigned short keys, int x, int y);

  ICFButtonSpi* receiver_ = nullptr;
};

class CFIconButton : public VCButton {
 public:
  CFIconButton();
  ~CFIconButton() override;

  // 0 draws no glyph.
  void SetIcon(std::uint16_t glyph) { glyph_ = glyph; }
  void SetIconColor(const D3DCOLORVALUE& colour) { glyphColour_ = colour; }
  // Not owned; another icon-font size of the shared formats. Null (the
  // default) draws with ThemeTextFormats index 12 as it is at the draw.
  void SetIconFont(platform::gfx::TextFormat* format) { glyphFormat_ = format; }

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  std::uint16_t glyph_ = 0;
  D3DCOLORVALUE glyphColour_;
  platform::gfx::TextFormat* glyphFormat_ = nullptr;
};

}  // namespace autoorder
