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
#pragma pack(pop)

struct TPriceAlert;  // PriceWatchApi.h

// Called with a record whenever the option order panel's legs change.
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
  virtual int GetOptionLegCount() = 0;                                                            // 18
  virtual int GetOptionLegs(char* buffer, int length) = 0;                                        // 19

 protected:
  ~IAutoOrderAPI() = default;
};

}  // namespace korvane
