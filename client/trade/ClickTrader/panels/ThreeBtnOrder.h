// ThreeBtnOrder: the click-trading panel: a contract box, a small quote box
// (ask, bid, last with their quantities), a price box and a quantity box,
// and three order buttons (buy, sell, close) showing the prices they trade
// at. One click on a button sends one order (TClickOrderCore); the host
// forwards the messages the panel posts under its panel id to
// OnHostMessage on the UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BaseProc.h"
#include "ClickOrderCore.h"
#include "ContractSelFill.h"
#include "LinkText.h"
#include "korvane/VornCtrl.h"

namespace korvane::kit {
class TOrderButton;
class TSpinEdit;
class TFractEdit;
class TLabel;
class TDownBox;
class TEdit;
class TCheck;
}  // namespace korvane::kit
class VCPanel;
class VCEdit;
class VCButton;

namespace clicktrader {

class TLotSelectView;
class TPriceTypeView;
class TOptionTypeView;
class ContractDownList;

class ThreeBtnOrder : public VCBaseCtrl, public VCCallback, public TClickOrderCore, public korvane::kit::baseproc {
 public:
  explicit ThreeBtnOrder(int panelId);
  ~ThreeBtnOrder() override;

  // The host's side of the panel's posted messages (1338, 1345, 1358, 1359).
  void OnHostMessage(int msg, std::int64_t w, std::int64_t l);
  // Configuration block 0 changed: the watch again (its hedge follows the
  // block), the option-type chooser's format, the button prices, the layout.
  void OnConfigChanged();
  VLCtrl* GetCtrl() override { return this; }

  void SetUser(const TAccountChoice* choice);
  // Link commands the host forwards (1327 while shown, 1325).
  virtual void ApplyCommand(const LinkCommand& command);
  void ApplyOrderCommand(const LinkCommand& command);
  void SetContract(const char* contract, bool keepDirection);
  void OnContractData();
  void RefreshButtonPrices();
  void RefreshTitle();
  void RefreshNotices();
  void SetPriceType(int code);
  bool SetPriceFromQuote(int field);
  void SetPriceValue(double price);
  virtual void ApplyTheme();
  virtual void Layout();
  // The text a hosting window draws as its title (empty: none).
  virtual std::wstring GetTitleText() const { return {}; }
  // The order kind the window's tree chose, with its node text as the title
  // (the extended panel adds the kinds' own fields).
  virtual void SetKind(int kind, const std::wstring& title) {
    orderKind = kind;
    Layout();
  }
  // The window's reduced form: no view and tool buttons, no expand arrow;
  // the message list moves under the order buttons with its newest line.
  void SetCompact(bool on) {
    compact_ = on;
    RefreshNotices();
    Layout();
  }
  bool Compact() const { return compact_; }
  // Whether the window has room for its list right of the panel (the
  // expand arrow's state).
  void SetRoomRight(bool room) {
    expand_ = room;
    RedrawLater();
  }
  bool UsesDFlag() const;

  // The parts tests and the host reach.
  korvane::kit::TOrderButton* Button(OrderButton which) const;
  korvane::kit::TSpinEdit* QuantityBox() const { return quantity_; }
  korvane::kit::TSpinEdit* PriceSpin() const { return priceSpin_; }
  TLotSelectView* LotChooser() const { return lotView_; }
  TPriceTypeView* PriceTypeChooser() const { return priceView_; }
  TOptionTypeView* OptionChooser() const { return optionView_; }
  const std::wstring& Title() const { return title_; }
  // The quote box's cells: column 0-2, top or bottom.
  D2D_RECT_F QuoteCell(int column, bool top) const;
  bool Locked() const { return locked_; }
  bool Expanded() const { return expand_; }
  korvane::kit::TEdit* ContractBox() const { return contractBox_; }
  VCEdit* NoticeList() const { return notices_; }
  // The height the panel needs in the reduced form: down to the bottom of
  // its message list under the order buttons (the window's client grows to
  // it where the reduced size leaves less).
  float CompactHeight() const;
  korvane::kit::TLabel* ContractCaption() const { return contractCaption_; }
  korvane::kit::TLabel* QuantityCaption() const { return quantityCaption_; }
  korvane::kit::TDownBox* PriceCaption() const { return priceCaption_; }
  ContractDownList* ContractList() const { return contractList_; }
  // The view buttons (4, 434, 5, 6, 7) and the tool buttons (8, 9, 10), in that order.
  VCButton* ViewButton(int i) const { return viewButtons_[i]; }
  VCButton* ToolButton(int i) const { return toolButtons_[i]; }
  korvane::kit::TCheck* AuctionBox() const { return auction_; }
  D2D_RECT_F TitleArea() const { return titleArea_; }
  D2D_RECT_F SearchArea() const { return searchArea_; }
  D2D_RECT_F LockArea() const { return lockArea_; }
  D2D_RECT_F MarginArea() const { return marginArea_; }
  // The limit marks beside the limit-up and limit-down labels.
  D2D_RECT_F UpMarkArea() const { return upMarkArea_; }
  D2D_RECT_F DownMarkArea() const { return downMarkArea_; }
  D2D_RECT_F OptionsArea() const { return optionsArea_; }
  // The strip under the order buttons that holds their largest quantities.
  D2D_RECT_F FigureStrip() const;
  korvane::kit::TLabel* LimitUpLabel() const { return limitUp_; }
  korvane::kit::TLabel* LimitDownLabel() const { return limitDown_; }
  korvane::kit::TEdit* OptionsBox() const { return optionsBox_; }

  // Key navigation: Tab and the arrows move between the listed boxes.
  void AddNavControl(VCBaseCtrl* control);
  void FocusNext(VLCtrl* control);
  // An option of SSE or SZSE in a plain panel: its margin can be asked for.
  bool IsExchangeStockOption() const;
  void QueryOptionMargin();
  void OpenContractSelector();

 protected:
  void OnBindOwnerForm() override;
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;
  void AfterSubmit() override;
  virtual void LayoutControls(float x, float y, float width, float height);
  virtual void LayoutButtonAreas(float y);
  void SyncInputs();
  void WritePrice(double price);
  // Before a click sends: a contract box whose text was edited and not
  // taken yet is taken first. True when the order may go on (the box names
  // the panel's contract); false when the click only took the box's text.
  bool ConfirmTypedContract();
  // In the reduced form the message list's room below the quote is cut
  // off: it moves under the order buttons, two lines high, and holds the
  // newest line alone.
  void LayoutCompactNotices(float x, float width, float height);
  float CompactNoticeHeight() const;

 private:
  // The contract a command names (a spread's combination, a virtual
  // contract's real one); empty when the command is to be ignored.
  std::string CommandContract(const LinkCommand& command) const;
  void CreateControls();
  void CreateChoosers();
  void ApplyOutputs();
  void RefreshButtonCaptionsShown();
  void ShowLimitPrices();
  bool TwoButtons() const;
  void PopupBelow(VLForm* popup, VLCtrl* anchor, bool right);
  // Each caption and button text at the largest font step that shows it whole.
  void FitTexts();
  // Leaves out a row the panel is too short to hold whole.
  void FitRows();

  // Control events.
  void OnOrderClick(void* sender, unsigned short keys, int x, int y);
  void OnPriceAreaDown(void* sender, unsigned short keys, int x, int y);
  void OnQuantityClick(void* sender, unsigned short keys, int x, int y);
  void OnOptionsClick(void* sender, unsigned short keys, int x, int y);
  void OnContractKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnQuantityKillFocus(void* sender);
  void OnContractDbClick(void* sender, unsigned short keys, int x, int y);
  void OnContractKillFocus(void* sender);
  void OnContractWheel(void* sender, unsigned short keys, short delta);
  void OnViewButton(void* sender, unsigned short keys, int x, int y);
  void OnToolButton(void* sender, unsigned short keys, int x, int y);
  void OnNavKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void TakeListContract();
  // The box's text (or the list's current row) becomes the panel's
  // contract; a text that names no contract clears it. False then.
  bool TakeTypedContract();
  void RefuseTypedContract(const std::wstring& typed);
  static void OnContractTyped(void* owner, korvane::kit::TEdit* edit, int code);
  static void OnContractPicked(void* owner, ContractDownList* list, const char* contract);
  static void OnContractSelected(void* owner, TContractSelFill* fill, const char* contract);
  void OnPriceFocus(void* sender);
  static void OnLotPicked(void* owner, std::int32_t quantity);
  static void OnPriceTypePicked(void* owner, int code);
  static void OnOptionsChanged(void* owner);
  static void OnPriceStep(void* owner, korvane::kit::TSpinEdit* spin, int zero, int delta);
  static void OnLotStep(void* owner, korvane::kit::TSpinEdit* spin, int zero, int delta);

 protected:
  // The panel's controls and layout values, shared with its variants.
  korvane::kit::TLabel* contractCaption_ = nullptr;
  korvane::kit::TEdit* contractBox_ = nullptr;
  korvane::kit::TLabel* limitUp_ = nullptr;
  korvane::kit::TLabel* limitDown_ = nullptr;
  VCPanel* pricePanel_ = nullptr;
  korvane::kit::TDownBox* priceCaption_ = nullptr;
  korvane::kit::TSpinEdit* priceSpin_ = nullptr;
  korvane::kit::TFractEdit* fract_ = nullptr;
  korvane::kit::TLabel* quantityCaption_ = nullptr;
  korvane::kit::TSpinEdit* quantity_ = nullptr;
  VCPanel* buttonPanel_ = nullptr;
  korvane::kit::TOrderButton* buy_ = nullptr;
  korvane::kit::TOrderButton* sell_ = nullptr;
  korvane::kit::TOrderButton* close_ = nullptr;
  korvane::kit::TEdit* optionsBox_ = nullptr;
  korvane::kit::TCheck* auction_ = nullptr;
  VCEdit* notices_ = nullptr;
  VCPanel* viewPanel_ = nullptr;
  VCPanel* toolPanel_ = nullptr;
  VCButton* viewButtons_[5] = {};
  VCButton* toolButtons_[3] = {};
  ContractDownList* contractList_ = nullptr;
  TContractSelFill selectorFill_{0};
  std::vector<VCBaseCtrl*> navList_;
  std::wstring boxShown_;  // what SetContract last wrote into the contract box

  TLotSelectView* lotView_ = nullptr;
  TPriceTypeView* priceView_ = nullptr;
  TOptionTypeView* optionView_ = nullptr;

  bool locked_ = false;
  bool expand_ = false;
  bool arrowHover_ = false;
  bool compact_ = false;
  int priceGridTop_ = 213;
  int buttonRowTop_ = 151;
  int gridLeft_ = 10;
  int bandHeight_ = 30;
  // How far the rows under the order buttons (their figures, the title,
  // the quote box, the message list) sit below where the grid tops put
  // them: a variant that lowers its buttons lowers them by as much.
  int lowerRows_ = 0;
  D2D_RECT_F lockArea_{}, searchArea_{}, marginArea_{}, upMarkArea_{}, downMarkArea_{}, titleArea_{}, optionsArea_{},
      arrowArea_{};
  D2D_RECT_F cells_[3][2] = {};
  std::wstring title_;
};

}  // namespace clicktrader
