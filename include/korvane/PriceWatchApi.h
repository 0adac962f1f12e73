// PriceWatch: price alerts, alert messages and the market radar, fetched as
// "PriceWatch" "9.x.0.1". ServiceHost registers its IPriceAlertSpi and
// forwards the client's alert and radar requests; the records below cross
// the pipe unchanged (ClientLink passes them to its category-6 subscribers).
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

namespace korvane {

#pragma pack(push, 1)

// One price alert; the key is ContractNo (one alert per contract). A
// condition that is not set holds kAlertUnsetPrice / kAlertUnsetInt.
struct TPriceAlert {
  char ContractNo[101];
  double UpperPrice1;    // last price at or above
  double LowerPrice1;    // last price at or below
  double UpperPrice2;
  double LowerPrice2;
  double RiseRatio;      // change ratio (quote field 113) at or above
  double FallRatio;      // change ratio at or below
  std::int32_t LastVolume;    // quote field 16 at or above
  std::int32_t TotalVolume;   // quote field 11 at or above
  std::int32_t OpenIntAbove;  // quote field 12 at or above
  std::int32_t OpenIntBelow;  // quote field 12 at or below
  char LimitUp;               // 1: last price reaches quote field 9
  char LimitDown;             // 1: last price reaches quote field 10
  char PlaySound;
  std::int32_t RepeatCount;   // 1: a fired condition is cleared; 2147483647: it stays
  char Enabled;
  char Remark[101];           // UTF-8
  char CreateTime[21];
  double Field110Above;
  double Field110Below;
  double Field17Above;
  double Field17Below;
  double Field19Above;
  double Field19Below;
  std::int32_t Field18Above;
  std::int32_t Field20Above;
};
static_assert(sizeof(TPriceAlert) == 351);
static_assert(offsetof(TPriceAlert, LastVolume) == 149 && offsetof(TPriceAlert, LimitUp) == 165 &&
              offsetof(TPriceAlert, RepeatCount) == 168 && offsetof(TPriceAlert, Enabled) == 172 &&
              offsetof(TPriceAlert, CreateTime) == 274 && offsetof(TPriceAlert, Field110Above) == 295 &&
              offsetof(TPriceAlert, Field18Above) == 343);

inline constexpr double kAlertUnsetPrice = -2147483648.0;
inline constexpr std::int32_t kAlertUnsetInt = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kAlertRepeatAlways = 2147483647;

// One alert message as PriceWatch keeps it and pushes it (0x5A14): three
// zero-terminated UTF-16 texts. Key is the contract's short name, a blank
// and the condition's name; Text holds ">=" for a rise.
struct TAlertEntry {
  char16_t Key[201];
  char16_t Text[201];
  char16_t Time[21];  // "%02d-%02d %02d:%02d:%02d %03d" of the quote
};
static_assert(sizeof(TAlertEntry) == 846);
static_assert(offsetof(TAlertEntry, Text) == 402 && offsetof(TAlertEntry, Time) == 804);

// An alert message as it travels to the client (0x5A13, 0x5A14): the entry
// followed by 360 zero bytes, seen as three texts of 201 units each.
// A message key to remove (0x5A10) is one such text (402 bytes; empty: all).
struct TAlertMessage {
  char16_t Key[201];
  char16_t Text[201];
  char16_t Time[201];
};
static_assert(sizeof(TAlertMessage) == 1206);
static_assert(offsetof(TAlertMessage, Time) == offsetof(TAlertEntry, Time));

// 0x5A15: codes to append to the radar's watch list, up to the first empty.
struct TRadarCodeBatch {
  char User[21];
  char Key[21];
  char Codes[50][101];
};
static_assert(sizeof(TRadarCodeBatch) == 5092);

// 0x5A17: the radar's conditions; rates are 0 (off) or 1-10 percent.
struct TRadarCondition {
  char User[21];
  char Key[21];
  std::uint8_t bMultipleTimes;
  std::uint8_t bHighestToday;
  std::uint8_t bLowestToday;
  std::uint8_t bHugeBidQty;
  std::uint8_t bHugeAskQty;
  std::uint8_t bHugeMatchQty;
  std::uint8_t bLimitUp;
  std::uint8_t bLimitDown;
  std::uint8_t bBreakLimitUp;
  std::uint8_t bBreakLimitDown;
  std::int32_t RiseRate;
  std::int32_t FallRate;
  std::int32_t QuickRiseRate;
  std::int32_t QuickFallRate;
  std::int32_t TurnoverRate;
  char Reserved72[11];
  char Reserved83[11];
  char Reserved94[101];
};
static_assert(sizeof(TRadarCondition) == 195);
static_assert(offsetof(TRadarCondition, RiseRate) == 52 && offsetof(TRadarCondition, TurnoverRate) == 68);

// 0x5A19: stops the radar.
struct TRadarStop {
  char User[21];
  char Key[21];
};
static_assert(sizeof(TRadarStop) == 42);

// 0x5A1C: the radar link's state (0 running, otherwise not running or
// failed) with the server's text (GBK).
struct TRadarState {
  char User[21];
  std::int32_t State;
  char Text[201];
};
static_assert(sizeof(TRadarState) == 226);

// 0x5A1B: one radar hit. Time is HHMMSS as a number; Direction 'B', 'S' or 0.
struct TRadarResult {
  char Reserved[42];
  char Code[101];
  std::int64_t Time;
  char Text[201];
  char Direction;
};
static_assert(sizeof(TRadarResult) == 353);
static_assert(offsetof(TRadarResult, Time) == 143 && offsetof(TRadarResult, Direction) == 352);

// 0x5A21: a contract's reference price (its previous settlement).
struct TReferencePrice {
  char ContractNo[101];
  double Price;
};
static_assert(sizeof(TReferencePrice) == 109);

#pragma pack(pop)

inline constexpr std::size_t kPriceAlertSize = sizeof(TPriceAlert);
inline constexpr std::size_t kRadarRecordSize = sizeof(TAlertEntry);  // the records of GetRadars
inline constexpr std::size_t kRadarParamsSize = sizeof(TRadarCondition);

// Callbacks, in slot order; PriceWatch calls them on its own threads and on
// MarketFeed's quote thread, never with a lock of its own held.
class IPriceAlertSpi {
 public:
  virtual void OnPriceAlert(const void* alert351) {}     // 0: TPriceAlert (0x5A06)
  virtual void OnMarketRadar(const void* radar) {}       // 1: TAlertEntry (0x5A14)
  virtual void OnNotice5A21(const void* record109) {}    // 2: TReferencePrice
  virtual void OnNotice5A1B(const void* record353) {}    // 3: TRadarResult
  virtual void OnNotice5A1C(const void* record226) {}    // 4: TRadarState

 protected:
  ~IPriceAlertSpi() = default;
};

// Slot order is the plug-in interface.
class IPriceAlertApi {
 public:
  virtual bool RegisterSpi(IPriceAlertSpi* spi) = 0;                                   // 0
  virtual bool UnregisterSpi(IPriceAlertSpi* spi) = 0;                                 // 1
  // Asks for the contract's reference price (answered through OnNotice5A21).
  virtual bool WatchContract(const char* contractNo) = 0;                              // 2
  // A TRadarCodeBatch: up to 50 contract texts (101 bytes each) from offset 42.
  virtual std::int32_t AddRadarContracts(const void* body) = 0;                        // 3
  virtual std::int32_t SetRadarParams(const void* body) = 0;                           // 4
  virtual std::int32_t StopRadar() = 0;                                                // 5
  virtual std::uint8_t AddAlert(const void* alert351) = 0;                             // 6
  virtual std::uint8_t DeleteAlert(const char* key101) = 0;                            // 7
  virtual std::int32_t GetAlertCount() = 0;                                            // 8
  virtual std::int32_t GetAlerts(std::uint32_t index, void* out351, std::int32_t max, std::uint8_t skip) = 0;  // 9
  // The alert messages ("radar" records, TAlertEntry). The record starts
  // with a UTF-16 key; an empty key removes every message.
  virtual std::uint8_t RemoveRadar(const void* record) = 0;                            // 10
  virtual std::int32_t GetRadarCount() = 0;                                            // 11
  virtual std::int32_t GetRadars(const char16_t* key, void* out846, std::int32_t max, std::uint8_t skip) = 0;  // 12

 protected:
  ~IPriceAlertApi() = default;
};

}  // namespace korvane
