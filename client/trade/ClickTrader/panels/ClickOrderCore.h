// The order logic of the three-button click panel, apart from its controls:
// the contract it follows and its pushed data record, the close direction
// from the user's positions, the buttons' prices, captions and figures by
// price type, the order request one click builds and sends, the reply box
// of the requests sent, and the order notices of the user. The panel (and
// tests) set the inputs its boxes hold and read the outputs it draws.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Bases.h"
#include "OrderReplyBox.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"

class VLForm;
namespace korvane {
struct TContractEntry;
}

namespace clicktrader {

struct TAccountChoice;

// Messages the panel posts to its host under its panel id (w: the panel's
// serial number, never its address).
enum : int {
  kMsgPanelNotice = 1338,
  kMsgPanelReply = 1345,
  kMsgPanelPrices = 1358,
  kMsgPanelData = 1359,
  kMsgPanelExpand = 1362,
};

// The option-type chooser's choice as the order reads it.
struct TOptionChoice {
  bool bShown = false, bChecked = false;
  bool aShown = false, aChecked = false;
  bool cShown = false, cChecked = false;
  char validType = 'N';
  std::wstring text;  // the validity's text; the date (yyyymmdd) for '2'
  bool dShown = false, dChecked = false;
};

enum class OrderButton { Buy, Sell, Close };

// The price a button's or a price box's text stands for: a decimal text
// rounded to the format's decimals, or a fraction as PriceToText writes it
// ("3+1", "0+2/4", "-1-1/4") or as the fraction box gives it ("-1+-1").
// NaN for a text that is no price (empty, "97" of a fraction, "abc").
double ParsePriceText(const std::wstring& text, const TPriceFormat& format);

// The zeroed request with the panel's defaults ('U' way and type, 'N'
// elsewhere, 'D' for AddOneIsValid).
korvane::TOrderInsertReq DefaultOrderRequest();

class TClickOrderCore : public TBaseOrder {
 public:
  // Registers the panel's ClientLink sink and asks for order notices.
  explicit TClickOrderCore(int panelId);
  ~TClickOrderCore() override;
  TClickOrderCore(const TClickOrderCore&) = delete;
  TClickOrderCore& operator=(const TClickOrderCore&) = delete;

  // ---- ClientLink's reader thread: copy, then post to the host ----
  void OnCommonNtf6532(const void* body) override;
  void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char* text) override;
  void OnCommonNtf6574(const void* body) override;
  // Order rows ClientLink pushes (count records of 959 bytes): the broker's
  // text of each refused order is kept for its notice line.
  void OnOrderRows(const void* records, std::uint16_t count);

  // ---- UI thread ----
  int PanelId() const { return panelId_; }
  std::uint64_t Serial() const { return serial_; }
  const std::string& Tag() const { return tag_; }

  void SetAccount(const TAccountChoice* choice);
  // The contract part of SetContract: text, price format, hedge, key,
  // record and subscription (the panel adds its boxes and drawing).
  void ChangeContract(const std::string& text, bool keepDirection);
  void Subscribe();
  // On the data message: takes the record pushed last. false when none.
  bool TakeContractData();
  const korvane::TContractData& ContractData() const { return data_; }
  bool DataFollowsContract() const;
  // Close direction from the positions of the data (with a user).
  void RefreshContract();
  void RefreshButtonPrices();
  void RefreshButtonCaptions();
  void ComputeButtonFigures();
  // The price of a quote field (4, 9, 10, 17, 19) when the data follows the
  // contract; false otherwise.
  bool QuotePrice(int field, double& price) const;

  bool FillRequest(korvane::TOrderInsertReq& request, bool checkQuantity, VLForm* owner);
  void OnOrderButton(OrderButton button, VLForm* owner);
  // Refuses (with its message) an order that has no valid price (a limit
  // price or trigger that is NaN, or not above 0 outside spreads); sends;
  // remembers the id with the flags sent. false when nothing went out.
  bool SubmitRequest(const korvane::TOrderInsertReq& request, VLForm* owner);
  // The word that no order goes out without a contract.
  void RefuseWithoutContract(VLForm* owner);
  // A request sent for another plug-in (1348): its answer is handled here.
  void RememberRequest(std::uint32_t id, std::uint32_t sendFlags);
  void HandleReply(std::uint32_t id, VLForm* owner) { replyBox_.HandleReply(id, owner); }
  TOrderReplyBox& ReplyBox() { return replyBox_; }

  // The five newest notice lines of the user for the contract, newest
  // first; the line of an order the broker refused ends with the broker's
  // text.
  std::vector<std::wstring> NoticeLines() const;

  // ---- Inputs the panel's boxes hold ----
  int orderKind = 0;
  std::wstring priceText;    // the visible price box
  std::wstring pricePrompt;  // its prompt: the price type's text
  std::wstring quantityText;
  std::wstring triggerPriceText;  // the extended panel's trigger price
  TOptionChoice choice;
  bool auctionShown = false, auctionChecked = false;
  const korvane::TContractEntry* contractRecord = nullptr;

  // ---- Outputs the panel draws ----
  std::wstring buyPriceText, sellPriceText, closePriceText;
  int buyCaption = 0, sellCaption = 1, closeCaption = 9;  // "OrderButton" numbers
  std::uint32_t buyFigure = 0, sellFigure = 0, closeFigure = 0;
  double buyPrice = 0, sellPrice = 0;
  bool stockRow = false;
  bool newContract = true;

  bool IsStockMarketOrder() const;
  char CommodityType() const;
  std::string UserNo() const;
  std::string Sign() const;

 protected:
  // Which side's position the close button closes when the close direction
  // does not say ('N' with a batch account, 'A'): 'B' the long, 'S' the
  // short, 0 stops.
  virtual char AskCloseSide(char closeDirection, VLForm* owner);
  virtual void FillKindFields(korvane::TOrderInsertReq&) {}
  // After a submitted click (the quantity box is emptied with bClearOrderQty).
  virtual void AfterSubmit() {}
  void PostToHost(int msg, std::int64_t l);

 private:
  int panelId_;
  std::uint64_t serial_;
  std::string tag_;

  mutable std::mutex dataLock_;  // guards keyContract_, pushed_, hasPushed_
  std::string keyContract_;
  korvane::TContractData pushed_{};
  bool hasPushed_ = false;
  korvane::TContractData data_{};  // UI thread's copy

  korvane::TContractDataKey key_{};

  mutable std::mutex noticeLock_;  // guards notices_ and refusals_
  std::map<std::string, std::vector<korvane::TOrderNotice>> notices_;
  // Per user number + sign: the broker's text of each refused order, by order id.
  std::map<std::string, std::map<std::uint32_t, std::wstring>> refusals_;
  // Registered with ClientLink for the order rows it pushes (category 8).
  class OrderSink;
  std::unique_ptr<OrderSink> orderSink_;

  TOrderReplyBox replyBox_;
};

}  // namespace clicktrader
