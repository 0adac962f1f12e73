// QuoteBoard: the client's quote controls, fetched as "QuoteBoard"
// "9.5.1.0". Its factory makes the quote grid, quote panel, chart and
// option-strategy controls that other plug-ins place in their frames, and
// gives the shared skin colours. Every operation runs on the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/SettingsStoreApi.h"

class VLCtrl;

namespace korvane {

struct TSeriesEntry;
struct TContractEntry;

inline constexpr const wchar_t* kQuoteBoardName = L"QuoteBoard";
inline constexpr const wchar_t* kQuoteBoardVersion = L"9.5.1.0";

// The control facades; each is declared with the controls that implement it.
class QGridCtrlApi;
class QPanelCtrlApi;
class QChartCtrlApi;
class QOptionStrategyApi;

#pragma pack(push, 1)
// The quote settings block: ClientLink's configuration block 5, the settings
// store's quote record followed by one shown-flag per period of the
// multi-period chart view.
struct QuoteSettingsBlock {
  TBaseQuoteCfg Base;
  std::int32_t PeriodShown[18];
};
static_assert(sizeof(QuoteSettingsBlock) == 154);
static_assert(offsetof(QuoteSettingsBlock, PeriodShown) == 82);
#pragma pack(pop)

// ---- Option strategy: what the option chain hands the strategy panel ----
#pragma pack(push, 1)
// LegKind: 1 long underlying, 2 short underlying, 3 long call, 4 short call,
// 5 long put, 6 short put; any other value contributes nothing.
enum : std::int32_t {
  kLegLongUnderlying = 1,
  kLegShortUnderlying = 2,
  kLegLongCall = 3,
  kLegShortCall = 4,
  kLegLongPut = 5,
  kLegShortPut = 6,
};

struct StrategyLeg {
  std::int32_t Kind;
  double Strike;
  double Price;       // premium paid or received; an underlying leg's entry price
  double Volatility;  // filled by the strategy panel
  char Code[101];     // contract key text
  std::int32_t Quantity;
};
static_assert(sizeof(StrategyLeg) == 133);
static_assert(offsetof(StrategyLeg, Volatility) == 20 && offsetof(StrategyLeg, Code) == 28);
static_assert(offsetof(StrategyLeg, Quantity) == 129);

inline constexpr int kStrategyLegMax = 10;

struct StrategyRecord {
  char16_t Message[51];  // empty, or a text shown instead of the profit graph
  StrategyLeg Legs[kStrategyLegMax];
  std::int32_t Count;  // 0 to 10
};
static_assert(sizeof(StrategyRecord) == 1436);
static_assert(offsetof(StrategyRecord, Legs) == 102 && offsetof(StrategyRecord, Count) == 1432);

// One underlying field of the option chain: 4 latest price, 0 previous
// close, 112 price change.
struct UnderlyingField {
  std::uint8_t Valid;  // non-zero when Value is set
  double Value;
};
static_assert(sizeof(UnderlyingField) == 9);

inline constexpr int kStrikeTableRows = 128;

struct StrikeInterestRow {
  char Strike[11];  // the strike as the chain lists it (times the strike scale: the price)
  std::uint64_t CallInterest;
  std::uint64_t PutInterest;
  double CallPain;  // written by the strategy panel
  double PutPain;
};
static_assert(sizeof(StrikeInterestRow) == 43);
static_assert(offsetof(StrikeInterestRow, PutInterest) == 19 && offsetof(StrikeInterestRow, PutPain) == 35);
static_assert(sizeof(StrikeInterestRow) * kStrikeTableRows == 5504);

struct StrikeVolatilityRow {
  char Strike[11];
  double CallVolatility;  // implied, a fraction (0.25 is 25 %)
  double PutVolatility;
};
static_assert(sizeof(StrikeVolatilityRow) == 27);
static_assert(offsetof(StrikeVolatilityRow, PutVolatility) == 19);
static_assert(sizeof(StrikeVolatilityRow) * kStrikeTableRows == 3456);
#pragma pack(pop)

// The strategy panel's callback, implemented by QuoteFrames over the option
// chain of its option frame; called on the UI thread.
class QOptionSpi {
 public:
  virtual void GetStrategy(StrategyRecord* out, int flag) = 0;                    // 0
  virtual UnderlyingField GetUnderlyingField(std::uint8_t fieldId) = 0;           // 1
  virtual void GetStrikeInterest(void* out, int size) = 0;                        // 2
  virtual void GetStrikeVolatility(void* out, int size) = 0;                      // 3
  virtual void PrepareStrikeTables() = 0;                                         // 4

 protected:
  ~QOptionSpi() = default;
};

// The option-strategy panel (CreateOptionStrategyCtrl): profit at and
// before expiry, break-evens, Greeks and the series' maximum pain. No
// destructor slot: the panel ends with the control tree holding GetCtrl().
class QOptionStrategyApi {
 public:
  virtual void SetSpi(QOptionSpi* spi) = 0;                                            // 0
  virtual VLCtrl* GetCtrl() = 0;                                                       // 1
  virtual bool SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;  // 2
  virtual void Refresh() = 0;                                                          // 3
  virtual void SetSeries(const TSeriesEntry* series) = 0;                              // 4
  virtual void SetOptionContract(const TContractEntry* contract, const char* strikeText) = 0;  // 5
  virtual bool IsEmpty() = 0;                                                          // 6
  virtual bool HasLeg(const char* code) = 0;                                           // 7
  virtual void SetDistribution(double mean, double volatility) = 0;                    // 8
  virtual std::int32_t GetPage() = 0;                                                  // 9

 protected:
  ~QOptionStrategyApi() = default;
};

// GetSkinColours/SetSkinColours: the dark colour set followed by the light
// one (two QuoteColourSet records of FuncPanelsApi.h).
inline constexpr int kSkinColoursSize = 486;

class IQuoteBoardFactoryApi {
 public:
  virtual void ReloadPlates() = 0;                                       // 0
  virtual int GetPlateCount() = 0;                                       // 1
  virtual void GetPlateIds(std::int32_t* ids, int capacity) = 0;         // 2
  virtual std::uint32_t GetUpColour() = 0;                               // 3
  virtual std::uint32_t GetDownColour() = 0;                             // 4
  virtual QGridCtrlApi* CreateGridCtrl() = 0;                            // 5
  virtual QPanelCtrlApi* CreatePanelCtrl() = 0;                          // 6
  virtual QChartCtrlApi* CreateChartCtrl(std::uint8_t quant) = 0;        // 7
  virtual QOptionStrategyApi* CreateOptionStrategyCtrl() = 0;            // 8
  virtual void ReservedOp() = 0;                                         // 9
  virtual void FreeChartCtrl(QChartCtrlApi* chart) = 0;                  // 10
  virtual void* GetSkinColours(void* out486) = 0;                        // 11
  virtual bool SetSkinColours(const void* in486) = 0;                    // 12

 protected:
  ~IQuoteBoardFactoryApi() = default;
};

}  // namespace korvane
