// SettingsStore: the trading and quote settings the server shares with the
// client. ISettingsStore is fetched as "SettingsStore" "9.5.0.1"; listeners
// registered with it hear about every changed or announced setting.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/DataContainer.h"

namespace korvane {

// Sizes of the settings blocks by block type 0-5 (trade, fast keys, risk
// control, message tips, advanced, quote) and of the rows by list type 0-6.
inline constexpr std::size_t kConfigBlockSize[6] = {61, 89, 200, 11, 91, 82};
inline constexpr std::size_t kConfigRowSize[7] = {22, 113, 109, 113, 121, 759, 113};
inline constexpr std::size_t kSpreadConfigSize = 749;

// Listener kinds of RegisterSpi.
inline constexpr int kConfigTradeListener = 0;
inline constexpr int kConfigSpreadListener = 1;
inline constexpr int kConfigListListener = 2;

class IConfigTradeInteract {
 public:
  virtual void OnConfigBlock(int blockType, const void* block) = 0;

 protected:
  ~IConfigTradeInteract() = default;
};

class IConfigSpreadInteract {
 public:
  virtual void OnSpreadConfig(int reserved) = 0;

 protected:
  ~IConfigSpreadInteract() = default;
};

class IConfigListInteract {
 public:
  virtual void OnConfigList(int listType) = 0;

 protected:
  ~IConfigListInteract() = default;
};

// Slot order is the plug-in interface. The listener of RegisterSpi and
// UnregisterSpi is the interface pointer of its kind (IConfigTradeInteract*
// for 0, IConfigSpreadInteract* for 1, IConfigListInteract* for 2).
class ISettingsStore {
 public:
  virtual bool RegisterSpi(void* listener, int kind) = 0;                                     // 0
  virtual bool UnregisterSpi(void* listener, int kind) = 0;                                   // 1
  virtual bool GetBaseTradeCfg(void* out61) = 0;                                              // 2
  virtual bool GetFastKeyCfg(void* out89) = 0;                                                // 3
  virtual bool GetRiskControlCfg(void* out200) = 0;                                           // 4
  virtual bool GetMessageTipCfg(void* out11) = 0;                                             // 5
  virtual bool GetAdvancedCfg(void* out91) = 0;                                               // 6
  virtual bool GetBaseQuoteCfg(void* out82) = 0;                                              // 7
  virtual bool SetConfigBlock(const void* block, int blockType) = 0;                          // 8
  virtual void GetConfigRows(IDataContainer* out, int listType) = 0;                          // 9
  virtual bool SetConfigRows(const void* first, int count, int stride, int listType) = 0;     // 10
  virtual bool DeleteConfigRows(const void* first, int count, int stride, int listType) = 0;  // 11
  virtual void GetDefaultOrderQty(const char* name, void* outRow) = 0;                        // 12
  virtual void GetOverPrice(const char* name, void* outRow) = 0;                              // 13
  virtual void GetAssistOrder(const char* name, void* outRow) = 0;                            // 14
  virtual void GetStopLoss(const char* name, void* outRow) = 0;                               // 15
  virtual int AddSpreads(const void* first749, int count, bool save) = 0;                     // 16
  virtual int GetSpreadCount() = 0;                                                           // 17
  virtual int GetSpreads(void* out749, int capacity) = 0;                                     // 18
  virtual bool DeleteSpread(const char* key, bool save) = 0;                                  // 19
  virtual int GetDeclaredVol(const char* name, void* outRow) = 0;                             // 20
  virtual ~ISettingsStore() = default;                                                        // 21
};

}  // namespace korvane
