// TFastModifyOrder: the confirmation an order list asks for before it
// re-prices a working order in place (configuration byte 81 set): two lines,
// the order as it is and as it will be, a box that switches the question off
// for the future, a confirm and a cancel button. A small modal FuncPanels
// frame hosts it. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "View.h"
#include "korvane/FuncPanelsApi.h"

class VCButton;
namespace korvane {
struct TOrderData;
struct TExt1Data;
}  // namespace korvane
namespace korvane::kit {
class TCheck;
}

namespace tradeviews {

class TFastModifyOrder final : public TView, public korvane::IBaseCtrl {
 public:
  static constexpr int kWidth = 373;
  static constexpr int kHeight = 132;

  TFastModifyOrder();
  ~TFastModifyOrder() override;

  void SetOrderTexts(const korvane::TOrderData& row, double newPrice);
  void SetSpreadOrderTexts(const korvane::TExt1Data& row, double newPrice);
  // Shows the popup modally on the owner form; *result is 1 when the user
  // confirmed, else 0.
  void ShowModal(std::uint8_t* result, VLForm* owner);

  const std::wstring& FirstLine() const { return first_; }
  const std::wstring& SecondLine() const { return second_; }
  korvane::kit::TCheck* Check() const { return check_; }
  VCButton* ConfirmButton() const { return confirm_; }
  VCButton* CancelButton() const { return cancel_; }
  // A button's click: the confirm button sets the result to 1; either hides the frame.
  void OnFastModifyButton(VCButton* button);

  // The popup whose modal show is running, or null (its owner's key
  // handling and the tests).
  static TFastModifyOrder* Shown();

  // A spread order's price as the two lines show it: NaN takes the row's
  // own price (+838); denominator 1 prints with the row's decimals (+674,
  // held to 0-10), else ClientLink's fraction text.
  static std::wstring FormatModifyPrice(double price, const korvane::TExt1Data& row, int denominator,
                                        int precision);

  // The check box's change (1329) writes byte 81 of configuration block 0.
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // IBaseCtrl.
  // The frame sizes the control before it calls this: the layout runs here.
  void SetSize(float width, float height) override {
    VCBaseCtrl::SetSize(width, height);
    DoMsgSize(width, height);
  }
  VLCtrl* GetCtrl() override { return TView::GetCtrl(); }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class Clicks;
  std::wstring first_, second_;
  std::uint8_t* result_ = nullptr;
  korvane::IBaseFrm* frame_ = nullptr;
  korvane::kit::TCheck* check_ = nullptr;
  VCButton* cancel_ = nullptr;
  VCButton* confirm_ = nullptr;
  Clicks* clicks_ = nullptr;
};

// The order lists' step before a quick price change: true when the change
// may be sent (byte 81 of configuration block 0 clear, or the popup
// confirmed on the owner form).
bool ConfirmFastModify(const korvane::TOrderData& row, double newPrice, VLForm* owner);
// The same for a spread order row.
bool ConfirmFastModify(const korvane::TExt1Data& row, double newPrice, VLForm* owner);

}  // namespace tradeviews
