// THorzOrder: the three-button panel's controls laid out as one row of
// captioned columns (contract, side, open/close, price, quantity) and a send
// button that places one limit order (or a market order for the market
// price type) through the panel's submission and its price guard.
#pragma once
#include <string>
#include <vector>

#include "ThreeBtnOrder.h"

class VCButton;
class VCPanel;

namespace clicktrader {

class THorzLockMark;

class THorzOrder : public ThreeBtnOrder {
 public:
  THorzOrder();
  ~THorzOrder() override;

  void ApplyTheme() override;
  void ApplyCommand(const LinkCommand& command) override;
  void Layout() override;
  // "<side> <largest quantity>  <position> <value> <hedge>", empty without
  // data for the panel's user and contract.
  std::wstring GetTitleText() const override;

  // The send button's click.
  void Send();

  // The parts tests and the host reach.
  korvane::kit::TEdit* SideBox() const { return sideBox_; }
  korvane::kit::TEdit* OffsetBox() const { return offsetBox_; }
  korvane::kit::TLabel* SideCaption() const { return sideCaption_; }
  korvane::kit::TLabel* OffsetCaption() const { return offsetCaption_; }
  korvane::kit::TLabel* PriceColumnCaption() const { return priceColumn_; }
  VCButton* SendButton() const { return send_; }
  // The five column captions in layout order.
  const std::vector<korvane::kit::TLabel*>& Columns() const { return columns_; }
  bool IsBuy() const;
  void ToggleLock();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  bool CoverMode() const;
  // The request's price from the visible box, or from the price type its
  // prompt names; 0 when the quote it needs is not known (the guard then
  // refuses the order).
  void FillPrice(korvane::TOrderInsertReq& request) const;
  void ShowSide(const std::wstring& text);
  void ShowOffset(const std::wstring& text);
  void Recolour();
  float ChildWidth(VLCtrl* child) const;

  void OnContractCaptionUp(void* sender, unsigned short keys, int x, int y);
  void OnSideCaptionUp(void* sender, unsigned short keys, int x, int y);
  void OnOffsetCaptionUp(void* sender, unsigned short keys, int x, int y);
  void OnPriceCaptionUp(void* sender, unsigned short keys, int x, int y);
  void OnQuantityCaptionUp(void* sender, unsigned short keys, int x, int y);
  void OnBoxDbClick(void* sender, unsigned short keys, int x, int y);
  void OnSendClick(void* sender, unsigned short keys, int x, int y);

  korvane::kit::TLabel* sideCaption_ = nullptr;
  korvane::kit::TEdit* sideBox_ = nullptr;
  korvane::kit::TLabel* offsetCaption_ = nullptr;
  korvane::kit::TEdit* offsetBox_ = nullptr;
  korvane::kit::TLabel* priceColumn_ = nullptr;
  VCButton* send_ = nullptr;
  THorzLockMark* lockMark_ = nullptr;
  // The base's controls this panel does not show, kept (hidden) in the tree.
  VCPanel* parking_ = nullptr;
  int captionSize_ = 15;
  int editSize_ = 20;
  double captionRatio_ = 1.35;
  double editRatio_ = 1.44;
  std::vector<korvane::kit::TLabel*> columns_;
  std::vector<std::wstring> sideTexts_;
  std::vector<std::wstring> offsetTexts_;
};

}  // namespace clicktrader
