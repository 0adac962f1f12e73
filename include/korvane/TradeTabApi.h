// TradeLedger: the server's trade tables. ServiceHost fetches ITradeTab as
// "TradeLedger" "9.5.3.1", sets its two callbacks and forwards every
// trade-table request of the client to one operation.
#pragma once
#include <cstdint>

#include "korvane/DataContainer.h"

namespace korvane {

#pragma pack(push, 1)
// Body of the table open and modify messages 0x4000 and 0x4007.
struct TTableOpenReq {
  std::uint8_t Kind;
  char TableName[21];
  std::int32_t SortColumn;
  std::uint8_t SortDescending;
  std::uint8_t PushEnabled;
  std::int32_t IntervalMs;  // below 50 counts as 50
};
static_assert(sizeof(TTableOpenReq) == 32);

// One filter item of message 0x4002.
struct TTableConfigItem {
  std::uint32_t ItemType;
  char Value[101];  // item type 14: an f64 in the first 8 bytes
};
static_assert(sizeof(TTableConfigItem) == 105);

// GetPositionSummary's record (sent behind the table name as 0x4140): sums
// over a position-total table's rows, amounts in the base currency.
struct TTablePositionSummary {
  std::int32_t TotalQty;
  double FloatProfit;
  double DailyFloatProfit;
  double Margin;
  double OptionMarketValue;  // short option rows add, long ones subtract
  std::int32_t LongFrozenQty;
  std::int32_t ShortFrozenQty;
  std::int32_t LongQty;
  std::int32_t ShortQty;
};
static_assert(sizeof(TTablePositionSummary) == 52);

// GetSelfMatchSummary's record (0x4146): self-match counts of "ZCE", "DCE",
// "SHFE" and "CFFEX", in this order.
struct TSelfMatchSummary {
  std::int32_t Counts[4];
};
static_assert(sizeof(TSelfMatchSummary) == 16);

// TableAction 2's record (0x4202): quantities over a table's rows.
struct TTableSummary {
  char TableName[21];
  std::int32_t RowCount;
  std::int32_t BuyQty;
  std::int32_t SellQty;
  std::int32_t OpenQty;
  std::int32_t CloseQty;
  std::int32_t TotalQty;  // BuyQty + SellQty
};
static_assert(sizeof(TTableSummary) == 45);
#pragma pack(pop)

// Sizes of the summary records of operations 9 and 10.
inline constexpr std::size_t kPositionSummarySize = sizeof(TTablePositionSummary);
inline constexpr std::size_t kSelfMatchSummarySize = sizeof(TSelfMatchSummary);
// Size of a change-notice key handed to the rows callback.
inline constexpr std::size_t kTableKeySize = 51;

// The callbacks ServiceHost sets. They run on TradeLedger's tick thread with
// its timer lock held; results are ignored.
using TableResetCallback = bool (*)(const char* tableName);
using TableRowsCallback = bool (*)(const char* tableName, std::int32_t kind, IDataContainer* rows);

// Slot order is the plug-in interface.
class ITradeTab {
 public:
  virtual void SetResetCallback(TableResetCallback callback) = 0;                             // 0
  virtual void ClearResetCallback() = 0;                                                      // 1
  virtual void SetRowsCallback(TableRowsCallback callback) = 0;                               // 2
  virtual void ClearRowsCallback() = 0;                                                       // 3
  virtual bool OpenTable(TTableOpenReq req) = 0;                                              // 4
  virtual bool CloseTable(const char* name) = 0;                                              // 5
  virtual bool ModifyTable(TTableOpenReq req) = 0;                                            // 6
  virtual bool SetTableConfig(const char* name, const TTableConfigItem* const* items, std::int32_t count) = 0;  // 7
  // Appends pointers to the rows from `first` (at most maxRows in `out` in
  // total) and stores the table's row total; the rows are valid until the
  // source changes, so the caller converts them at once.
  virtual std::int32_t QueryTable(const char* name, std::int32_t first, std::int32_t maxRows, IDataContainer* out,
                                  std::int32_t* total) = 0;                                   // 8
  virtual bool GetPositionSummary(const char* name, void* out52) = 0;                         // 9
  virtual bool GetSelfMatchSummary(const char* name, void* out16) = 0;                        // 10
  virtual bool TableAction(const char* name, std::uint8_t action, void* out) = 0;             // 11
  virtual void ExportTable(const char* name, const char* path, std::uint8_t mode) = 0;        // 12
  virtual std::int32_t GetTableKeys(const char* name, std::int32_t ignored, IDataContainer* out) = 0;  // 13

 protected:
  ~ITradeTab() = default;
};

}  // namespace korvane
