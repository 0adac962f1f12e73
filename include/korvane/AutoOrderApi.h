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

// One position of the option order panel (GetOptionLegs): its contract and
// four quantities, A and C on the long side, B and D on the short side.
struct TOptionLegPosition {
  std::uint8_t Head[42];  // the panel's own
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
#pragma pack(pop)

struct TPriceAlert;  // PriceWatchApi.h

// Called with a record whenever the option order panel's legs change, on
// whatever thread changed them (a ClientLink reader thread among them).
class IOptionLegListener {
 public:
  virtual void OnOptionLegs(const void* record) = 0;

 protected:
  ~IOptionLegListener() = default;
};

// Slot order is the plug-in interface.
class IAutoOrderAPI {
 public:
  virtual void SetCurrentUser(const char* userNo, const char* sign) = 0;                          // 0
  // Empty or unchanged texts are ignored.
  virtual void SetCurrentContract(const char* contractId) = 0;                                    // 1
  virtual void ToggleLineOrderWin() = 0;                                                          // 2
  virtual int EndLineDrawing() = 0;                                                               // 3
  virtual int InsertLineOrder(const char* record200, int kind, int ignored) = 0;                  // 4
  virtual int LineOrderOp(const void* record, int a, int b) = 0;                                  // 5
  virtual int ShowStopLossOpenWin(const char* record184) = 0;                                     // 6
  virtual void ShowConditionOrderWin() = 0;                                                       // 7
  virtual int ModifyServerOrder(const void* order) = 0;                                           // 8
  virtual void ToggleBankTransferWin() = 0;                                                       // 9
  // spreadDefinition may be null; mode 0 QuoteBoard, 1 TradeViews and ClickTrader.
  virtual int ShowSpreadConfigWin(const char* spreadDefinition, int mode) = 0;                    // 10
  virtual int ShowTimedOrderWin(const void* record) = 0;                                          // 11
  virtual int ShowCloudStopLossWin(const void* record, int mode) = 0;                             // 12
  virtual bool AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) = 0;  // 13
  virtual bool RemovePriceAlert(const char* contractId, double price) = 0;                        // 14
  virtual bool MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                              VLForm* owner) = 0;                                                 // 15
  virtual int GetPriceAlert(const char* contractId, TPriceAlert* out) = 0;                        // 16
  // Null removes the listener. 0.
  virtual int SetOptionListener(IOptionLegListener* listener) = 0;                                // 17
  // The option order panel's positions: their count, and up to capacity
  // of them copied out (the number copied).
  virtual int GetOptionLegCount() = 0;                                                            // 18
  virtual int GetOptionLegs(TOptionLegPosition* out, int capacity) = 0;                           // 19

 protected:
  ~IAutoOrderAPI() = default;
};

}  // namespace korvane
