// The two modify-order dialogs: TModifyOrder changes the quantity and the
// price of a working order (one modify request), TModifySpdOrder those of a
// cloud spread order (a cancel of the old order, then an insert of the
// changed one). Each copies its row when it opens and lives for one modal
// show in a FuncPanels frame; a write ClientLink could not make keeps the
// dialog open and names the step that failed. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Format.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/VornCtrl.h"

class VCButton;
namespace korvane::kit {
class TEdit;
class TSpinEdit;
class TFractEdit;
}  // namespace korvane::kit

namespace tradeviews {

// The base of pages a FuncPanels frame hosts.
class TClient : public korvane::IBaseCtrl, public VCBaseCtrl {
 public:
  // The frame sizes the control before it calls this: the layout runs here
  // whether the size changed or not.
  void SetSize(float width, float height) override {
    VCBaseCtrl::SetSize(width, height);
    DoMsgSize(width, height);
  }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}
};

// The controls and price reading both dialogs share.
class TModifyBase : public TClient {
 public:
  ~TModifyBase() override;

  std::wstring QuantityText() const;
  void SetQuantityText(const std::wstring& text);
  // The shown price box's text (the fraction box's "int+num").
  std::wstring PriceText() const;
  void SetPriceText(const std::wstring& text);
  const std::wstring& ContractName() const { return contractName_; }
  const PriceFormat& Format() const { return format_; }
  bool FractionPriced() const { return format_.fraction != 0; }
  VCButton* ConfirmButton() const { return confirm_; }
  VCButton* CancelButton() const { return cancel_; }
  // The step that failed on the last confirm, empty when none did.
  const std::wstring& FailedStep() const { return failedStep_; }
  // True once a button ended the dialog.
  bool Ended() const { return ended_; }

  // The price of a text: "int+num" over the denominator when fraction-
  // priced (no "+": 0), else the number rounded to the format's decimals.
  static double ParsePrice(const std::wstring& text, const PriceFormat& format);
  double ParsePrice(const std::wstring& text) const { return ParsePrice(text, format_); }

  virtual void OnButton(VCButton* button) = 0;
  // The price box's wheel and arrows: one tick up or down, never below 0
  // unless negative prices are allowed; 0 does nothing.
  void OnPriceSpin(int delta);

 protected:
  TModifyBase(korvane::IBaseFrm* frame, std::uint8_t light);
  // Builds the boxes and buttons; the contract's name in the contract box.
  void CreateControls(const char* contract);
  // Prepares the fraction box or the decimal box for the price format.
  void SetupPriceBoxes(int denominator, double tick);
  void LoadPrice(double price);
  void Layout(float width, float buttonsY);
  // The quantity of the box, or 0 after the refusal box when below 1.
  int CheckedQuantity();
  bool AskConfirmation();
  void ShowFailure(int textNumber);
  void End();

  korvane::IBaseFrm* frame_ = nullptr;
  std::uint8_t light_ = 1;
  PriceFormat format_{};
  double tick_ = 1.0;
  std::wstring contractName_;
  std::wstring failedStep_;
  bool ended_ = false;
  korvane::kit::TSpinEdit* quantity_ = nullptr;
  korvane::kit::TFractEdit* fraction_ = nullptr;
  korvane::kit::TSpinEdit* price_ = nullptr;
  VCButton* cancel_ = nullptr;
  VCButton* confirm_ = nullptr;
  korvane::kit::TEdit* contract_ = nullptr;

 private:
  class Handlers;
  Handlers* handlers_ = nullptr;
};

class TModifyOrder final : public TModifyBase {
 public:
  TModifyOrder(const korvane::TOrderData& row, korvane::IBaseFrm* frame, std::uint8_t light = 1);
  void Create();
  void LoadValues();
  void ApplySkin();
  void OnButton(VCButton* button) override;
  // The info line: the order's quantity and filled quantity through the
  // language text used as a format (two integers).
  std::wstring InfoLine() const;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  korvane::TOrderData row_{};
};

class TModifySpdOrder final : public TModifyBase {
 public:
  TModifySpdOrder(const korvane::TExt1Data& row, korvane::IBaseFrm* frame, std::uint8_t light = 1);
  void Create();
  void OnButton(VCButton* button) override;
  const std::uint8_t* SpreadDef() const { return spreadDef_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  korvane::TExt1Data row_{};
  std::uint8_t spreadDef_[349] = {};
};

// Sends a working order's new values (ModifyConditionOrder: the request,
// the order id and the zero byte ClientLink frames, 362 bytes); ClientLink's
// result, -1 without it.
int SendOrderModify(const korvane::TOrderInsertReq& insert, std::uint32_t orderId);

// The dialog whose modal show is running, or null.
TModifyBase* ShownModifyDialog();

// Opens the dialog for a 959-byte order row, centred on the list, modally;
// nothing without a row.
void ShowModifyOrder(const std::uint8_t* row, VLCtrl* list);
// The same for a 1,578-byte spread order row.
void ShowModifySpdOrder(const std::uint8_t* row, VLCtrl* list);

}  // namespace tradeviews
