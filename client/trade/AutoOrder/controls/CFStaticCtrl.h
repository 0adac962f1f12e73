// The order windows' label: one text (at most 255 characters) on its own
// background with alignment flags and optional word wrap. In hyperlink
// mode it is underlined (two units above its bottom edge, or between two
// given points), and while the pointer is over it the text and underline
// take the hover colour and the pointer becomes a hand; with hover
// disabled the text keeps its colour and the cursor stays as it is. Clicks
// reach the window through VCBaseCtrl's click event. UI thread only.
#pragma once
#include <cstdint>

#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

class CFStaticCtrl : public VCBaseCtrl {
 public:
  static constexpr int kMaxText = 255;

  CFStaticCtrl();
  ~CFStaticCtrl() override;

  // Copies at most 255 characters (null: empty), then a later redraw.
  void SetText(const wchar_t* text);
  const wchar_t* GetText() const { return text_; }
  void SetBkColor(const D3DCOLORVALUE& colour) { back_ = colour; }
  void SetTextColor(const D3DCOLORVALUE& colour) { textColour_ = colour; }
  void SetHoverColor(const D3DCOLORVALUE& colour) { hoverColour_ = colour; }
  void SetExtraColor1(const D3DCOLORVALUE& colour) { extra1_ = colour; }
  void SetExtraColor2(const D3DCOLORVALUE& colour) { extra2_ = colour; }
  // Borrowed; must outlive the control.
  void SetFont(platform::gfx::TextFormat* format) { format_ = format; }
  void SetAlign(std::uint8_t flags) { align_ = flags; }
  void SetWordWrap(bool wrap) { wrap_ = wrap; }
  void SetHyperlink(bool on) { hyperlink_ = on; }
  // Used while from.y is not 0; otherwise the line runs along h - 2.
  void SetUnderline(D2D_POINT_2F from, D2D_POINT_2F to) { lineFrom_ = from, lineTo_ = to; }
  void SetHoverDisabled(bool disabled) { hoverDisabled_ = disabled; }

  const D3DCOLORVALUE& BkColor() const { return back_; }
  const D3DCOLORVALUE& TextColor() const { return textColour_; }
  const D3DCOLORVALUE& HoverColor() const { return hoverColour_; }
  const D3DCOLORVALUE& ExtraColor1() const { return extra1_; }
  const D3DCOLORVALUE& ExtraColor2() const { return extra2_; }
  bool IsHovered() const { return hovered_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnSetCursor(unsigned short keys, int x, int y) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgClick(unsigned short keys, int x, int y) override {}

 private:
  bool ShowsHover() const { return hyperlink_ && hovered_ && !hoverDisabled_; }

  wchar_t text_[kMaxText + 1] = {};
  D3DCOLORVALUE back_, textColour_, hoverColour_, extra1_, extra2_;
  platform::gfx::TextFormat* format_;
  std::uint8_t align_ = 8;
  bool wrap_ = false;
  bool hyperlink_ = false;
  bool hovered_ = false;
  D2D_POINT_2F lineFrom_{0, 0}, lineTo_{0, 0};
  bool hoverDisabled_ = false;
};

}  // namespace autoorder
