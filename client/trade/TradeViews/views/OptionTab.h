// TOptionTabView: the trading window of the option workspace ("OptionTab"):
// the positions tab, the fills tab and the order list stacked under a tab
// strip, and a button that opens ClickTrader's combination builder for the
// selected position. A plain view with no table of its own; it makes and
// destroys its three views through the plug-in's own view factory, which
// gives null for a view whose module is not in this build (its page stays
// empty). UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "View.h"
#include "korvane/TradeViewsApi.h"

class VCEdit;

namespace tradeviews {

class TabButton;
class TDisplayFactory;

class TOptionTabView : public TView {
 public:
  TOptionTabView();
  ~TOptionTabView() override;

  void SetLinkGroup(int group, korvane::LinkCallback handler) override;
  // "OptionSendOrder" "ChangeUser": each view selects that account.
  virtual void SelectAccount(const char* user);                          // 17
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // Shows the view of a tab position (nothing when it is shown already).
  void SelectTab(int position);
  // The combination button's release: ClickTrader's builder for the
  // selected position, when both are there.
  void OpenComboBuilder();

  korvane::ITradeView* Positions() const { return views_[0]; }
  korvane::ITradeView* Fills() const { return views_[1]; }
  korvane::ITradeView* Orders() const { return views_[2]; }
  TabButton* Tabs() const { return tabs_; }
  VCEdit* ComboButton() const { return button_; }
  int Current() const { return current_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class ButtonSink;
  static void TabChanged(void* owner, int position);
  void ColourControls();

  TabButton* tabs_ = nullptr;
  korvane::ITradeView* views_[3] = {};   // positions, fills, orders
  static constexpr int kViewTypes[3] = {korvane::kViewPositions, korvane::kViewFills, korvane::kViewOrders};
  VCEdit* button_ = nullptr;
  std::unique_ptr<ButtonSink> buttonSink_;
  int current_ = 0;
  std::unique_ptr<TDisplayFactory> factory_;
};

}  // namespace tradeviews
