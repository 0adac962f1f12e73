// The cloud strategy page: the strategy order panel on the left and the
// trade views' strategy orders (view 14) beside it.
#pragma once
#include <memory>

#include "BaseProc.h"
#include "korvane/VornCtrl.h"

class VLForm;
namespace korvane {
class ITradeView;
}

namespace clicktrader {

class TPageView;
class TStrategicOrder;

class TCloudStrategicView final : public VCBaseCtrl, public korvane::kit::baseproc {
 public:
  explicit TCloudStrategicView(VLForm* owner, TStrategicOrder* order = nullptr);
  ~TCloudStrategicView() override;
  TStrategicOrder* Order() const { return order_; }
  korvane::ITradeView* View() const;

  void MsgSize(float w, float h) override;
  void MsgDraw(void* renderTarget) override;

 private:
  TStrategicOrder* order_;
  std::unique_ptr<TPageView> view_;
};

}  // namespace clicktrader
