// A strip of equally wide tabs whose titles come from one text split at
// '|', carriage return and line feed. A press strictly inside a tab other
// than the current one selects it and tells the CFTabSpi. The rectangles
// are laid out once from the strip's size when the titles are set, in the
// normal layout (inset one unit, one-unit gaps) or the flush one (reaching
// the top and both sides); the last tab takes the remainder. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "korvane/VornLib.h"

namespace autoorder {

class CFTabSpi {
 public:
  virtual void OnTabChange(int index) = 0;

 protected:
  virtual ~CFTabSpi() = default;
};

class CFTabCtrl : public VLCtrl {
 public:
  static constexpr std::size_t kMaxTitle = 50;

  // spi: borrowed, not null.
  explicit CFTabCtrl(CFTabSpi* spi);
  ~CFTabCtrl() override;

  // Replaces the tabs with those of the text (titles longer than 50
  // characters are cut), selects `current` and redraws at once. Give the
  // strip its final size first.
  void SetItems(const wchar_t* titles, int current);
  // The flush layout from the next SetItems on; the argument is not read.
  void SetEqualWidth(bool on);
  // No notification and no range test.
  void SetCurSel(int index);
  int GetCurSel() const { return current_; }
  void SetTabBkColor(const D3DCOLORVALUE& colour) { tab_ = colour; }
  void SetSelTabBkColor(const D3DCOLORVALUE& colour) { selTab_ = colour; }
  void SetTextColor(const D3DCOLORVALUE& colour) { text_ = colour; }
  void SetBkColor(const D3DCOLORVALUE& colour) { strip_ = colour; }

  const std::vector<std::wstring>& Titles() const { return titles_; }
  const std::vector<D2D_RECT_F>& TabRects() const { return rects_; }

  // The titles of a text as SetItems splits it.
  static std::vector<std::wstring> SplitTitles(const wchar_t* text);

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override {}

 private:
  D3DCOLORVALUE tab_, selTab_, text_, strip_;
  std::vector<std::wstring> titles_;
  std::vector<D2D_RECT_F> rects_;
  int current_ = 0;
  CFTabSpi* spi_;
  bool flush_ = false;
};

}  // namespace autoorder
