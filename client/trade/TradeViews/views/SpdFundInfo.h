// TSpdFundInfo: the funds view of the spread screens ("MultiFund"): every
// account's fund rows in a table of its own 27 columns (section
// "MultiFundInfo"), never narrowed by an account choice, with an optional
// title bar of two icon buttons. Rows, cells and the menu are the funds
// view's. UI thread.
#pragma once
#include <cstdint>

#include "FundInfo.h"

namespace tradeviews {

class TSpdFundInfo final : public TFundInfo {
 public:
  static constexpr int kColumns = 27;

  explicit TSpdFundInfo(std::uint8_t titleBar);

  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void RefreshHeader() override;
  void LoadColumns() override;
  bool SaveColumns() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  bool TitleBarShown() const { return titleBar_ != 0; }

 protected:
  void MsgDraw(void* renderTarget) override;
};

// The main window's "MultiFund" window: shown with its title bar.
VLCtrlZone* MakeSpreadFundWindow(int group);

}  // namespace tradeviews
