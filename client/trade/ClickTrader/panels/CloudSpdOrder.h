// The cloud spread page of the click-order window: a conditional order on a
// spread of up to four legs that the server keeps and works, sent as one
// InsertExt1 request (0x3045), beside the combination quotes, the spread
// positions and the spread orders of the trade views.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "BaseProc.h"
#include "Bases.h"
#include "MouseConfig.h"
#include "SpreadPanels.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornCtrl.h"

class VCButton;
namespace korvane {
class ITradeView;
}
namespace korvane::kit {
class TComBox;
class TEdit;
class TLabel;
class TNumberEdit;
class TFractEdit;
}  // namespace korvane::kit

namespace clicktrader {

class TDirectTab;
class TPageView;
struct TAccountChoice;

class TCloudSpdOrder final : public VCBaseCtrl, public VCCallback, public korvane::kit::baseproc {
 public:
  // The leg view and parameter strip are the page's own unless given.
  explicit TCloudSpdOrder(std::unique_ptr<TSpdOrderView> legs = nullptr);
  ~TCloudSpdOrder() override;

  void SetAccount(const TAccountChoice* account) { account_ = account; }
  // A combination chosen elsewhere (1350): the order takes the other side.
  void SetSpread(const char* code, char side, const wchar_t* priceText);
  void ApplySpread(const korvane::TSpreadConfig& config, char side, const wchar_t* priceText);
  // The send button. 0 when the request went out, else the text number shown.
  int Send();
  // Fills the request as Send would send it; 0 or the text number refusing it.
  int BuildRequest(korvane::TExt1InsertReq& request);
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  void Layout();

  const TCloudSpdParam& Params() const { return param_; }
  void SetParams(const TCloudSpdParam& param);  // as the parameter dialog's 1352 does
  // The parameters link: the pop-up page (made on first use) filled from the
  // record, its bottom-right corner on the link's top-right corner.
  void ShowParams();
  korvane::kit::TEdit* ParamsLink() const { return paramsLink_; }
  TSpdParamConfig* ParamPage() const { return paramPage_.get(); }
  TSpdParamTab* ParamTab() const { return paramTab_; }
  const std::string& Formula() const { return formula_; }
  int Precision() const { return precision_; }
  TDirectTab* Tabs() const { return tabs_; }
  korvane::kit::TComBox* OpenClose() const { return openClose_; }
  korvane::kit::TComBox* OrderType() const { return orderType_; }
  korvane::kit::TComBox* Trigger() const { return trigger_; }
  korvane::kit::TNumberEdit* Quantity() const { return quantity_; }
  korvane::kit::TNumberEdit* Price() const { return price_; }
  korvane::kit::TFractEdit* Fraction() const { return fract_; }
  const TPriceFormat& Format() const { return format_; }
  // One wheel notch on the price: a step of 10^-precision.
  void OnPriceWheel(int delta);
  void ApplyColours();
  TSpdOrderView* Legs() const { return legs_; }
  int TypeCode() const;
  korvane::ITradeView* View(int i) const;

  void MsgSize(float w, float h) override;
  void MsgDraw(void* renderTarget) override;
  void MsgShow(char show) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  void FillChoices();
  void FillOpenClose(int legCount);
  void FillOrderTypes(int legCount);
  void OnSendClick(void* sender, unsigned short keys, int x, int y);
  void OnParamsClick(void* sender, unsigned short keys, int x, int y);
  void OnParamPageClosed();
  void ShowText(int number);
  void ShowPrice(const wchar_t* priceText);
  double TriggerPrice() const;
  void OnArrowKey(void* sender, unsigned char& vkey, unsigned int& flags);
  static void OnPriceWheelEvent(void* owner, korvane::kit::TNumberEdit* edit, unsigned short keys, short delta);

  std::string formula_ = "A-B";
  std::string formulaCode_;  // the spread's code
  int precision_ = 2;
  const TAccountChoice* account_ = nullptr;
  std::unique_ptr<TPageView> views_[3];  // combination quotes, spread positions, spread orders
  TSpdOrderView* legs_ = nullptr;
  TDirectTab* tabs_ = nullptr;
  korvane::kit::TComBox* openClose_ = nullptr;
  korvane::kit::TNumberEdit* quantity_ = nullptr;
  korvane::kit::TLabel* unit_ = nullptr;
  korvane::kit::TComBox* orderType_ = nullptr;
  korvane::kit::TLabel* formulaLabel_ = nullptr;
  korvane::kit::TComBox* trigger_ = nullptr;
  korvane::kit::TNumberEdit* price_ = nullptr;
  korvane::kit::TFractEdit* fract_ = nullptr;
  TPriceFormat format_{};
  TSpdParamTab* paramTab_ = nullptr;
  korvane::kit::TEdit* paramsLink_ = nullptr;
  VCButton* send_ = nullptr;
  std::unique_ptr<TSpdParamConfig> paramPage_;
  TCloudSpdParam param_;
};

}  // namespace clicktrader
