// The strip of option chips beside the local arbitrage tab's spread-mode
// list: one small square per spread-order option the pop-up keeps
// (automatic cancel, automatic cover, split, long-valid, valid times,
// fishing), drawn in the "on" colours while its option is set, its
// description in a tip pop-up under the pointer, and a click that switches
// the option and hands the options to the pop-up, which shows and saves
// them. Which chips show depends on the spread mode and, for fishing, on
// the spread's formula and leg count. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CFPopTipCtrl.h"
#include "SpreadOptions.h"
#include "WideFormat.h"
#include "korvane/VornLib.h"

namespace autoorder {

struct SpreadOptionChip {
  wchar_t label[10] = {};         // at most 9 characters
  std::uint8_t on = 0;
  wchar_t tip[kTextSize] = {};    // at most 100 characters
  float rect[4] = {};             // left, top, right, bottom within the strip
  int type = 0;                   // 0..5, the chip table's row
};

class CSpreadSetTip : public VLCtrl {
 public:
  static constexpr int kChipCount = 6;
  static constexpr int kChipPitch = 27;
  static constexpr int kChipWidth = 25;

  CSpreadSetTip();
  ~CSpreadSetTip() override;

  // The chips rebuilt from the pop-up's options as they stand now, then
  // placed for the stored mode.
  void Refresh();
  // Modes 1..10 choose and place the chips; any other mode only stores.
  void SetSpreadMode(std::uint16_t mode, const std::wstring& formula, int legCount);
  int GetStripWidth() const { return kChipPitch * int(shown_.size()) - 1; }
  void SetStripSize(int width, int height);

  // For the tests and the probe.
  const std::vector<const SpreadOptionChip*>& Shown() const { return shownConst_; }
  const SpreadOptionChip& Chip(int type) const { return chips_[type]; }
  int Hover() const { return hover_; }
  CFPopTipCtrl* Tip() const { return tip_; }
  bool TipShown() const;
  // Immediate redraws of the strip since it was made.
  int Redraws() const { return redraws_; }

  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short, int, int) override {}
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

 private:
  void BuildChips(const TSpreadOptions& options);
  void HideTip();
  void RedrawNow();

  int hover_ = -1;
  int width_ = 0, height_ = 0;
  CFPopTipCtrl* tip_ = nullptr;  // owned through its form
  SpreadOptionChip chips_[kChipCount];
  std::vector<SpreadOptionChip*> shown_;
  std::vector<const SpreadOptionChip*> shownConst_;
  TSpreadOptions* options_ = nullptr;  // the pop-up's, not owned
  std::uint16_t mode_ = 9;
  std::wstring formula_;
  int legCount_ = 2;
  int redraws_ = 0;
};

}  // namespace autoorder
