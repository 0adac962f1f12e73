// The order-limit window: a modal FuncPanels frame, opened by the risk
// settings page, holding the order-limit page (client 2), which shows
// TradeViews' order-limit view and nothing else.
#pragma once
#include "Bases.h"

namespace korvane {
class ITradeView;
}

namespace clicktrader {

class TOrderLimit final : public TClient, public TBaseOrder {
 public:
  // Makes TradeViews' view of type 20 (when TradeViews is there) hidden,
  // as its child, and sends it 1243 (0, 0).
  TOrderLimit();
  // Hands the view back to TradeViews (its control goes with the page).
  ~TOrderLimit() override;

  void SetSize(float width, float height) override;
  // The frame's close message (its Destroy): the page leaves it and frees itself.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  korvane::ITradeView* View() const { return view_; }

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  korvane::ITradeView* view_ = nullptr;
};

// The frame with its page: titled, sized 320 x 400, coloured and centred
// on the display under the pointer; not shown. Null without FuncPanels.
korvane::IBaseFrm* MakeOrderLimitWindow();
// Makes it, shows it modally and frees it when it is closed.
void OpenOrderLimitWindow();

}  // namespace clicktrader
