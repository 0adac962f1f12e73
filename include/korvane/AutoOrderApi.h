// AutoOrder's plug-in interface, fetched as "AutoOrder" "9.5.3.0": the order
// windows beyond click trading (line, condition, timed and stop-loss orders,
// spread settings, price alerts, option legs). One object for the process;
// FreePluginApi does nothing. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

class VLForm;

namespace korvane {

inline constexpr const wchar_t* kAutoOrderName = L"AutoOrder";
inline constexpr const wchar_t* kAutoOrderVersion = L"9.5.3.0";

#pragma pack(push, 1)
// The trading user handed to AutoOrder's windows.
struct TAutoOrderUser {
  char UserNo[21];
  char UserName[41];
  char Sign[21];
};
static_assert(sizeof(TAutoOrderUser) == 83);

// ShowStopLossOpenWin's record: the user and the contract to open.
struct TStopLossOpenRecord {
  TAutoOrderUser User;
  char ContractNo[101];
};
static_assert(sizeof(TStopLossOpenRecord) == 184);
static_assert(offsetof(TStopLossOpenRecord, ContractNo) == 83);

// One position of the option order panel (GetOptionLegs): the account, the
// contract of the panel's series and its four quantities: speculation long
// (A), speculation short (B), hedge long (C) and hedge short (D).
struct TOptionLegPosition {
  char UserNo[21];
  char Sign[21];  // the account's server sign
  char ContractNo[101];
  std::uint8_t Reserved143;
  std::int32_t QtyA;
  std::int32_t QtyB;
  std::int32_t QtyC;
  std::int32_t QtyD;
};
static_assert(sizeof(TOptionLegPosition) == 160);
static_assert(offsetof(TOptionLegPosition, ContractNo) == 42 && offsetof(TOptionLegPosition, QtyA) == 144 &&
              offsetof(TOptionLegPosition, QtyD) == 156);

// A click on a K-line chart in line-order state (InsertLineOrder). Text is
// GBK, NUL-terminated in its field; the chart clears every byte first.
struct TLineOrderReq {
  char ContractNo[101];  // the chart's contract (a main contract or a spread among them)
  std::uint8_t Reserved101[3];
  double LinePrice;      // the clicked row's price
  double LastPrice;      // the current price of the chart's quote
  double SellRefPrice;   // the spread line order's comparison prices (0: none)
  double BuyRefPrice;
  char UserNo[21];       // the account the last "B" command named (empty: none)
  char Sign[21];
  std::uint8_t Reserved178[2];
  std::int32_t LongQty;       // that account's positions in the contract: speculation ('T')
  std::int32_t ShortQty;
  std::int32_t HedgeLongQty;  // and hedge ('B')
  std::int32_t HedgeShortQty;
  std::uint8_t Reserved196[4];
};
static_assert(sizeof(TLineOrderReq) == 200);
static_assert(offsetof(TLineOrderReq, LinePrice) == 104 && offsetof(TLineOrderReq, LastPrice) == 112 &&
              offsetof(TLineOrderReq, SellRefPrice) == 120 && offsetof(TLineOrderReq, BuyRefPrice) == 128 &&
              offsetof(TLineOrderReq, UserNo) == 136 && offsetof(TLineOrderReq, Sign) == 157 &&
              offsetof(TLineOrderReq, LongQty) == 180 && offsetof(TLineOrderReq, ShortQty) == 184 &&
              offsetof(TLineOrderReq, HedgeLongQty) == 188 && offsetof(TLineOrderReq, HedgeShortQty) == 192);

// A position line dragged to a new price (LineOrderOp).
struct TLineOpReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Direct;  // 'B' long, 'S' short
  char Hedge;   // 'T', 'B', ...
  std::uint8_t Reserved145[7];
  double LinePrice;  // where the line was released
  double LastPrice;  // the current price
  double AvgPrice;   // where the position line is drawn
  std::int32_t PositionQty;
};
static_assert(sizeof(TLineOpReq) == 180);
static_assert(offsetof(TLineOpReq, Sign) == 21 && offsetof(TLineOpReq, ContractNo) == 42 &&
              offsetof(TLineOpReq, Direct) == 143 && offsetof(TLineOpReq, Hedge) == 144 &&
              offsetof(TLineOpReq, LinePrice) == 152 && offsetof(TLineOpReq, LastPrice) == 160 &&
              offsetof(TLineOpReq, AvgPrice) == 168 && offsetof(TLineOpReq, PositionQty) == 176);

// One open position as the cloud stop-loss window works on it:
// ShowCloudStopLossWin's record (the caller fills the key, the side, the
// hedge and the quantity; the rest zero), and the body of the server's
// 0x6522 push, whose first 145 bytes repeat the 0x6520 request. GBK texts.
struct TStopPosition {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Direct;  // 'B' long, 'S' short
  char Hedge;   // 'N' none
  std::uint8_t PriceValid;  // LastPrice holds a price
  double LastPrice;
  std::uint32_t PositionQty;
  double AvgPrice;
  std::uint8_t Reserved166[4];  // not read
};
static_assert(sizeof(TStopPosition) == 170);
static_assert(offsetof(TStopPosition, Direct) == 143 && offsetof(TStopPosition, PriceValid) == 145 &&
              offsetof(TStopPosition, LastPrice) == 146 && offsetof(TStopPosition, PositionQty) == 154 &&
              offsetof(TStopPosition, AvgPrice) == 158);
// The 0x6520 request: the record's first 145 bytes (key, side, hedge).
inline constexpr std::size_t kStopPositionRequestSize = 145;
#pragma pack(pop)

struct TPriceAlert;  // PriceWatchApi.h

// Called whenever the option order panel's positions change, with the
// panel's series text (NUL-terminated, at most 50 characters), on whatever
// thread changed them (a ClientLink reader thread among them).
class IOptionLegListener {
 public:
  virtual void OnOptionLegs(const void* record) = 0;

 protected:
  ~IOptionLegListener() = default;
};

// Slot order is the plug-in interface. "Trade login checked": MainShell's
// CheckTradeLogin is asked first and a refusal ends the call with the
// failure value given. "Right 0x2": without it a message box says so and
// the call ends with the value given. A null record is never read.
class IAutoOrderAPI {
 public:
  // Null userNo, or a user ClientLink does not list: nothing. The windows get
  // a TAutoOrderUser (an empty name shows the user number).
  virtual void SetCurrentUser(const char* userNo, const char* sign) = 0;                          // 0
  // Empty or unchanged texts are ignored.
  virtual void SetCurrentContract(const char* contractId) = 0;                                    // 1
  // The line order window's first show, then shown <-> hidden; without
  // right 0x1 a message box. Nothing without the window.
  virtual void ToggleLineOrderWin() = 0;                                                          // 2
  // 0 when the line order window left line drawing; 1 without the window.
  virtual int EndLineDrawing() = 0;                                                               // 3
  // kind 0 a line order, 2 a spread line order (spread charts), any other
  // kind nothing (-1). Trade login checked (-1); -1 without the window or
  // while a line-order call runs.
  virtual int InsertLineOrder(const TLineOrderReq* record, int kind, int ignored) = 0;            // 4
  // A stop order for the dragged position line; -1 as slot 4.
  virtual int LineOrderOp(const TLineOpReq* record, int ignored1, int ignored2) = 0;              // 5
  // record184: a TStopLossOpenRecord. Right 0x2 (0); trade login checked (0);
  // 0 without the window, or for a contract ClientLink does not list or a
  // combination (a message box); 1 when the window shows the record.
  virtual int ShowStopLossOpenWin(const char* record184) = 0;                                     // 6
  // Shows the condition order window (a shown one stays). Right 0x2; trade
  // login checked; nothing without the window.
  virtual void ShowConditionOrderWin() = 0;                                                       // 7
  // order: a TOrderData held on the server. Right 0x2 (the box's answer);
  // trade login checked (0); an unlisted contract 0 (a message box).
  // Condition orders ('D', 'J', 'X'): the modify dialog's result (-1:
  // ResumeOrder's); server stops: the cloud stop-loss window's (0); other
  // kinds 0.
  virtual int ModifyServerOrder(const void* order) = 0;                                           // 8
  // Opens or closes the bank transfer dialog.
  virtual void ToggleBankTransferWin() = 0;                                                       // 9
  // spreadDefinition may be null; mode 0 QuoteBoard, 1 TradeViews and ClickTrader.
  // The dialog's result; 0 without the dialog.
  virtual int ShowSpreadConfigWin(const char* spreadDefinition, int mode) = 0;                    // 10
  // record: a TPositionData. Trade login checked (0); right 0x2 (0, the
  // window freed unshown); the modal window's result; 0 without it.
  virtual int ShowTimedOrderWin(const void* record) = 0;                                          // 11
  // The cloud stop-loss window for the position, shown modeless in mode 0
  // stop-loss, 1 take-profit, 2 break-even. Right 0x2 (0); trade login
  // checked (0); 0.
  virtual int ShowCloudStopLossWin(const TStopPosition* record, int mode) = 0;                    // 12
  // The price alert window's price lines: false (13-15) and 0 (16) without it.
  virtual bool AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) = 0;  // 13
  virtual bool RemovePriceAlert(const char* contractId, double price) = 0;                        // 14
  virtual bool MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                              VLForm* owner) = 0;                                                 // 15
  virtual int GetPriceAlert(const char* contractId, TPriceAlert* out) = 0;                        // 16
  // Null removes the listener. 0.
  virtual int SetOptionListener(IOptionLegListener* listener) = 0;                                // 17
  // The option order panel's positions: their count, and up to capacity
  // of them copied out (the number copied); 0 without the panel.
  virtual int GetOptionLegCount() = 0;                                                            // 18
  virtual int GetOptionLegs(TOptionLegPosition* out, int capacity) = 0;                           // 19

 protected:
  ~IAutoOrderAPI() = default;
};

}  // namespace korvane
