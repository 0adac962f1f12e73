// VCPanel: the frame control that shows one text, laid out in the "page"
// (the area inside frame and text margin) with its own font, alignment,
// wrapping and reading direction. Nearly every ready-made control derives
// from it and draws its own text with the panel's format, layout and page.
// Also: VC_MARGIN and the alignment enums that many controls share.
#include "korvane/VornCtrl.h"

// Guarded after the include above: VornCtrl.h pulls every control header in,
// so the guard must only close once the base classes are known.
#ifndef KORVANE_VORN_VCTEXTPANEL_H
#define KORVANE_VORN_VCTEXTPANEL_H

#include <cstdint>

namespace platform::gfx {
class TextFormat;
class TextLayout;
}  // namespace platform::gfx

struct VC_MARGIN {
  float left;
  float top;
  float right;
  float bottom;
};

enum VC_H_ALIGN : int32_t {
  VC_H_ALIGN_LEFT = 0,
  VC_H_ALIGN_CENTER = 1,
  VC_H_ALIGN_RIGHT = 2,
};

enum VC_V_ALIGN : int32_t {
  VC_V_ALIGN_TOP = 0,
  VC_V_ALIGN_CENTER = 1,
  VC_V_ALIGN_BOTTOM = 2,
};

// 2 and 3 also turn the flow direction to right-to-left.
enum VC_READ_DIRECT : int32_t {
  VC_READ_LEFT_TO_RIGHT = 0,
  VC_READ_RIGHT_TO_LEFT = 1,
  VC_READ_TOP_TO_BOTTOM = 2,
  VC_READ_BOTTOM_TO_TOP = 3,
};

struct VCPanelState;

class VCPanel : public VCFrameCtrl {
 public:
  VCPanel();
  ~VCPanel() override;
  VCPanel(const VCPanel&) = delete;
  VCPanel& operator=(const VCPanel&) = delete;

  void SetTextColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) override {
    VCFrameCtrl::SetTextColor(color, status);
  }
  void GetTextColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const override {
    VCFrameCtrl::GetTextColor(color, status);
  }

  // Replaces the text and rebuilds the layout; false when the same non-empty
  // text is set again. A null text empties it.
  virtual char SetText(const wchar_t* text);
  // Copies at most size - 1 characters and a zero; returns the full length
  // (GetText(nullptr, 0) asks for the length).
  virtual unsigned GetText(wchar_t* buf, unsigned size) const;
  // A new text format; ignored for a null family, a size of 0, or the
  // current family and size (the weight alone is not compared).
  virtual void SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT weight);
  virtual void GetPagePos(float& x, float& y);
  virtual void GetPageSize(float& w, float& h);

 protected:
  using VCFrameCtrl::GetTextColor;

  // Format settings: written when they differ, shown at the next rebuild.
  virtual void SetHAlign(VC_H_ALIGN align);
  virtual VC_H_ALIGN GetHAlign();
  virtual void SetVAlign(VC_V_ALIGN align);
  virtual VC_V_ALIGN GetVAlign();
  virtual void SetWordWarp(char wrap);
  virtual char GetWordWarp();
  virtual void SetReadDirect(VC_READ_DIRECT direct);
  virtual VC_READ_DIRECT GetReadDirect();
  // Offset of the layout inside the page.
  virtual void CalcLayoutPos(float& dx, float& dy);

 public:
  // Copies the family name (fails, buffer unspecified, when it does not fit);
  // returns the font size.
  float GetFont(wchar_t* buf, unsigned size) const;
  // The panel's own objects: valid while the panel lives; the layout (and,
  // after SetFont, the format) is replaced at every rebuild, so fetch again.
  platform::gfx::TextFormat* GetTxtFormat() const;
  platform::gfx::TextLayout* GetTxtLayout() const;
  // How far the layout reaches past the page, vertically or horizontally.
  float GetMaxScrool(char vertical);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

  void UpdateTxtLayout();
  void SetTextMargin(const VC_MARGIN& margin);
  void GetTextMargin(VC_MARGIN& margin) const;
  // 0 at or past the end.
  wchar_t GetChar(unsigned index) const;
  // Height of the first character's line in the current layout; 0 when the
  // text is empty.
  float GetFirstLineHeight() const;

 private:
  VCPanelState* panel_;
};

#endif  // KORVANE_VORN_VCTEXTPANEL_H
