// MarketFeed, the quote plug-in: the quote records it keeps and hands out
// (snapshot, depth, change list, bars, time-line points, sort rows, the
// contract and commodity entries), the facade interface IVornApi fetched as
// "MarketFeed" "9.5.1.1", and the four callback interfaces its callers
// implement. Entries returned by pointer stay MarketFeed's; callers copy.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/OptionMath.h"

namespace korvane {

#pragma pack(push, 1)

// Time stamps are u64 holding the decimal digits yyyyMMddHHmmssmmm; trade
// dates u32 yyyymmdd; times of day u32 HHMMSSmmm (240000000 is 24:00).

// One numbered field of a snapshot: Set is 1 when Value holds a value.
struct TQuoteField {
  std::uint8_t Set;
  std::uint8_t Value[8];  // double, u64 or a time stamp by the field's kind
};
static_assert(sizeof(TQuoteField) == 9);

inline constexpr int kQuoteFieldCount = 128;
inline constexpr int kFieldUpdateTime = 125;

// Field ids of a snapshot with a name of their own. The ids between them
// are filled by the quote servers alone and passed on by their kind.
enum TQuoteFieldId : std::uint8_t {
  kFieldPreClose = 0,
  kFieldPreSettle = 1,
  kFieldPrePositionQty = 2,
  kFieldOpen = 3,
  kFieldLast = 4,
  kFieldHigh = 5,
  kFieldLow = 6,
  kFieldLimitUp = 9,
  kFieldLimitDown = 10,
  kFieldTotalQty = 11,
  kFieldPositionQty = 12,
  kFieldAveragePrice = 13,
  kFieldClosePrice = 14,
  kFieldSettlePrice = 15,
  kFieldLastQty = 16,
  kFieldBidPrice = 17,
  kFieldBidQty = 18,
  kFieldAskPrice = 19,
  kFieldAskQty = 20,
  kFieldImpliedBidPrice = 21,
  kFieldImpliedBidQty = 22,
  kFieldImpliedAskPrice = 23,
  kFieldImpliedAskQty = 24,
  kFieldTurnover = 27,
  kFieldOptionValue = 30,
  kFieldImpliedVolatility = 31,
  kFieldDelta = 32,
  kFieldIntrinsicValue = 37,
  kFieldTimeValue = 111,
  kFieldNetChange = 112,
  kFieldChangeRate = 113,
  kFieldPositionChange = 114,
  kFieldVolumeRatio = 115,
};

// Kind of a field: the type of its Value, how two values compare and whether
// a contract's price factor applies.
enum TQuoteFieldKind : std::uint8_t {
  kKindNone = 0,
  kKindPrice = 1,     // double, scaled by the contract's price factor
  kKindQuantity = 2,  // u64
  kKindRatio = 3,     // double, never scaled
  kKindStamp = 4,     // u64 time stamp
  kKindOther = 8,     // 8 bytes passed through
};

// The kind of field id (ids at or above 128 have none).
constexpr TQuoteFieldKind QuoteFieldKind(int id) {
  if (id < 0 || id >= kQuoteFieldCount) return kKindNone;
  switch (id) {
    case 2: case 11: case 12: case 16: case 18: case 20: case 22: case 24: case 25: case 26:
    case 107: case 109: case 114:
      return kKindQuantity;
    case 38: case 122: case 123: case 124: case 126:
      return kKindOther;
    case 125:
      return kKindStamp;
    default:
      break;
  }
  if (id >= 31 && id <= 36) return kKindRatio;
  if (id <= 50) return kKindPrice;  // the rest of 0-50
  if (id == 106 || id == 108 || id == 110 || id == 111 || id == 112 || id == 113 || id == 115) return kKindPrice;
  return kKindNone;
}

struct TQuoteSnapshot {
  TQuoteField Fields[kQuoteFieldCount];  // slot k at byte 9 * k
};
static_assert(sizeof(TQuoteSnapshot) == 1152);

struct TDepthLevel {
  double Price;
  std::uint64_t Qty;
};

// One side of the book, ten levels, best first.
struct TDepth {
  TDepthLevel Levels[10];
};
static_assert(sizeof(TDepth) == 160);

struct TQuoteChangeItem {
  std::uint8_t FieldId;  // bit 7 set: ignore the item
  std::uint8_t Value[8];
};
static_assert(sizeof(TQuoteChangeItem) == 9);

// Head of the change list that travels with every quote; Count items follow.
struct TQuoteChange {
  std::uint64_t DateTimeStamp;
  std::uint8_t Count;
  TQuoteChangeItem Items[1];  // Count items
};

// A history bar.
struct CltHisQuoteData {
  std::uint32_t Index;
  std::uint32_t TradeDate;
  std::uint64_t DateTimeStamp;
  std::uint64_t TotalQty;
  std::uint64_t PositionQty;
  double Close;
  std::uint64_t Qty;
  double Open;
  double High;
  double Low;
  double Average;
  std::uint8_t Reserved80[16];
};
static_assert(sizeof(CltHisQuoteData) == 96);

// A point of an option-value series.
struct TTimeLinePoint {
  std::uint32_t Index;
  std::uint32_t TradeDate;
  std::uint64_t DateTimeStamp;
  double OptionValue;
  double ImpliedVolatility;
  double Delta;
  double Sensitivities[4];
};
static_assert(sizeof(TTimeLinePoint) == 72);

struct TSortRow {
  char ContractNo[101];
  std::uint8_t Value[8];
};
static_assert(sizeof(TSortRow) == 109);

struct TCurrency {
  char CurrencyNo[11];
  double ExchangeRate;
  double InterestRate;
};
static_assert(sizeof(TCurrency) == 27);

struct TSelfSpread {
  char Name[51];
  char LegNo[4][101];
  std::uint64_t LegRatio[4];
  char LegDirect[4];
  std::uint64_t LegCount;
  std::uint8_t Precision;
  char Formula[101];
};
static_assert(sizeof(TSelfSpread) == 601);

// Address of a quote or history server (filled by ServiceHost from the quote
// login and handed out by the access plug-in's address lists).
struct TQuoteAddr {
  char CompanyNo[11];
  std::uint8_t Reserved11[51];  // company name
  // Source 0: the site (address) number, the key beside CompanyNo. Other
  // sources: the logon user of the front.
  char ClientUser[21];
  std::uint8_t Reserved83[51];  // site name
  char LinkType;  // 'H' history; any other value a real-time quote server
  char Ip[51];    // dotted IPv4, or IPv6 when it holds ':'
  std::uint16_t Port;
  // Source 0: byte 188 is a flag cleared when the record becomes a link's
  // current address, the rest reserved. Other sources: the site text.
  char SiteText[21];
  char User[21];      // the logon user (a link's current address only)
  char Password[21];  // the logon password (a link's current address only)
  char ConnectFlag;   // link state
};
static_assert(sizeof(TQuoteAddr) == 252);
static_assert(offsetof(TQuoteAddr, ClientUser) == 62 && offsetof(TQuoteAddr, SiteText) == 188);
static_assert(offsetof(TQuoteAddr, User) == 209 && offsetof(TQuoteAddr, Password) == 230);

struct TVirtualContract {
  char VirtualNo[101];
  char RealNo[101];
};
static_assert(sizeof(TVirtualContract) == 202);

// The commodity data of a commodity entry (the 312 bytes the pipe carries).
struct TCommodityCore {
  char CommodityNo[21];  // exchange|type|commodity
  char CommodityType;
  char Name[51];
  double PriceTickNumerator;
  std::uint16_t Denominator;
  double TickSize;
  std::uint8_t Precision;
  float StrikeMultiplier;
  double ContractSize;
  std::uint8_t Reserved104[8];
  char CoverMode;  // 'C', 'T', 'U' or 'N'
  // The commodity file's commodity mode, stored as read. For a spread '2'
  // names its legs' contracts in reverse: the first leg trades the second
  // contract of the spread's code.
  union {
    std::uint8_t Reserved113;
    char CommodityMode;
  };
  char OptionStyle;  // exercise style, 'N' when empty; 'A' American
  // 'N' when empty; 'F' options on a futures commodity; 'S' and 'I' options
  // whose underlying is a contract (a stock-like contract or an index).
  char UnderlyingKind;
  std::uint8_t Reserved116[118];
  char CurrencyNo[10];
  // Spread commodities: position 0 zero, then the operator between leg i-1
  // and leg i; the legs' ratios and quantities.
  char LegOperators[4];
  double LegRatios[4];
  std::uint64_t LegQuantities[4];
};
static_assert(sizeof(TCommodityCore) == 312);
static_assert(offsetof(TCommodityCore, CommodityMode) == 113);
static_assert(offsetof(TCommodityCore, CurrencyNo) == 234 && offsetof(TCommodityCore, LegOperators) == 244);
static_assert(offsetof(TCommodityCore, LegRatios) == 248 && offsetof(TCommodityCore, LegQuantities) == 280);

// An entry of a trading-time template.
struct TTimeSlot {
  std::uint16_t Index;  // position in its table
  std::uint32_t Begin;  // time of day
  std::uint32_t End;    // time of day (the next minute for a minute slot)
  // Session entries: '3' start, '4' or '5' end; '2' a call-auction slot; 0 in
  // minute slots.
  char Kind;
  // '0' the next trading day, '1' the calendar day itself, '2' the previous
  // trading day.
  char DayFlag;
  // Session start: index of its first minute slot; session end: minute slots
  // up to and including its session.
  std::uint16_t Link;
};
static_assert(sizeof(TTimeSlot) == 14);

inline constexpr std::uint16_t kNoMinuteSlot = 0xFFFF;

// A commodity's trading time for one validity period (or a spread's).
struct TTimeTemplate {
  TTimeSlot Sessions[16];  // start and end entries in pairs, in time order
  std::uint16_t SessionPointCount;
  TTimeSlot Minutes[1440];
  std::uint16_t MinuteCount;
  // Index into Minutes by HH * 60 + MM of a minute's start; kNoMinuteSlot
  // outside trading.
  std::uint16_t MinuteOfDay[1440];
  TTimeSlot Auctions[2];
  std::uint16_t AuctionCount;
};
static_assert(sizeof(TTimeTemplate) == 16 * 14 + 2 + 1440 * 14 + 2 + 1440 * 2 + 2 * 14 + 2);

#pragma pack(pop)

// ---- In-process entries with links (natural layout) ----------------------

struct TCommodity;

// The exchange entry (the pipe's exchange records start with ExchangeNo).
struct TExchange {
  char ExchangeNo[11];
  char Name[51];
  std::int32_t CommodityCount;
};

struct TContract {
  const TCommodity* Commodity;
  char ContractNo[101];
  const TQuoteSnapshot* Snapshot;  // null until the first quote
  const TDepth* Bid;
  const TDepth* Ask;
};

struct TCommodity {
  const TCurrency* Currency;
  const TExchange* Exchange;
  // Up to four related entries, the first null one ends the list: contracts
  // (TContract) for commodity types 'S' and 'I', commodities otherwise.
  const void* Related[4];
  TCommodityCore Core;
  char TradeCommodityText[21];  // the commodity's code as its file line gave it
  std::int32_t ContractCount;   // contracts stored for the commodity
  std::int32_t SeriesCount;     // option series built for the commodity
};

struct TOptionSeries {
  const TCommodity* Commodity;
  const TContract* Underlying;
  char SeriesNo[51];
  std::uint32_t ExpiryDate;
  std::uint16_t ExpiryDays;
};

// A stock, fund or spread detail as GetContractDetails copies it out (the
// out327 array holds these records back to back).
struct TContractDetail {
  char Name[51];
  char ContractNo[101];
  const TContract* Legs[4];
  std::uint64_t LegQty[4];
  char LegDirect[4];
  std::uint64_t LegCount;
  double Tick;
  std::uint8_t Precision;
  char Kind;  // 'T', 'C' or 'N'
  const TQuoteSnapshot* Snapshot;  // null while none is known
  char Formula[101];
};

struct TStrike {
  char StrikePrice[11];
  const TContract* Call;
  const TContract* Put;
};

// ---- Callbacks -------------------------------------------------------------

// Link events of the selected source.
class IVQuoteEventSpi {
 public:
  virtual void OnConnect(char link) {}                                       // 0
  virtual void OnDisconnect(char link) {}                                    // 1
  virtual void OnLogin(const char* user, std::int32_t error, char link) {}   // 2
  virtual void OnInitComplete() {}                                           // 3
  virtual void OnInitProgress(std::int32_t stage) {}                         // 4

 protected:
  ~IVQuoteEventSpi() = default;
};

// Quotes of the contracts subscribed for this callback; called on the
// source's thread after the source has released its own locks; copy and
// return quickly.
class IVQuoteDataSpi {
 public:
  virtual void OnQuote(const TContract* contract, const TQuoteChange* change) {}   // 0
  // Bytes 51 to 151 of the record hold the spread's key text.
  virtual void OnSpreadQuote(const void* spread, const TQuoteChange* change) {}    // 1

 protected:
  ~IVQuoteDataSpi() = default;
};

class IVHisQuoteSpi {
 public:
  virtual void OnHisQuote(const char* key, char kind, std::int32_t requestId) {}                  // 0
  virtual void OnTimeLine(const char* key, std::int32_t kind, std::int32_t requestId) {}          // 1
  virtual void Reserved2(std::int32_t a, std::int32_t b, std::int32_t c) {}                      // 2
  virtual void OnHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                              std::int32_t count) {}                                             // 3

 protected:
  ~IVHisQuoteSpi() = default;
};

class IVQuoteFuncSpi {
 public:
  virtual void OnSortRsp(std::int32_t requestId) {}                            // 0
  virtual void OnVirtualContract(const char* virtualNo, const char* realNo) {}  // 1

 protected:
  ~IVQuoteFuncSpi() = default;
};

// ---- The facade ------------------------------------------------------------

// Slot order is the plug-in interface. Keys are contract texts (char[101]).
// Paged getters take (fromKey, out, max, next): with next false at most the
// entry of fromKey (or the first), with next true up to max entries after
// it; they return how many were written.
class IVornApi {
 public:
  virtual std::int32_t RegisterSpi(IVQuoteEventSpi* spi) = 0;                                          // 0
  virtual std::int32_t UnregisterSpi(IVQuoteEventSpi* spi) = 0;                                        // 1
  virtual std::int32_t Open(std::int32_t a, std::int32_t b) = 0;                                       // 2
  virtual std::int32_t Reconnect() = 0;                                                                // 3
  virtual std::int32_t Login(const char* user, const char* password) = 0;                             // 4
  virtual bool IsReady() = 0;                                                                          // 5
  virtual std::int32_t GetQuoteAddr(TQuoteAddr* out) = 0;                                              // 6
  virtual std::int32_t GetHisQuoteAddr(TQuoteAddr* out) = 0;                                           // 7
  virtual std::int32_t GetExchangeCount() = 0;                                                         // 8
  virtual std::int32_t GetExchanges(const char* fromKey, const TExchange** out, std::int32_t max, bool next) = 0;  // 9
  virtual std::int32_t GetCommodityCount(const char* exchangeNo) = 0;                                  // 10
  virtual std::int32_t GetCommodities(const char* exchangeNo, const char* fromKey, const TCommodity** out,
                                      std::int32_t max, bool next) = 0;                                // 11
  virtual std::int32_t GetContractCount(const char* commodityNo) = 0;                                  // 12
  virtual std::int32_t GetContracts(const char* commodityNo, const char* fromKey, const TContract** out,
                                    std::int32_t max, bool next) = 0;                                  // 13
  virtual const TContract* FindVirtualContract(const char* key) = 0;                                   // 14
  virtual bool GetSpreadCode(const char* key, char* out101) = 0;                                       // 15
  virtual std::int32_t SaveContract(const void* contract, bool flag) = 0;                              // 16
  virtual std::int32_t AddWContract(const char* key) = 0;                                              // 17
  virtual bool GetContractCode(const char* key, char* out101) = 0;                                     // 18
  virtual bool GetContractName(const char* key, char* out101) = 0;                                     // 19
  virtual std::int32_t GetCurrencyCount() = 0;                                                         // 20
  virtual std::int32_t GetCurrencies(const char* fromKey, TCurrency* out, std::int32_t max, bool next) = 0;  // 21
  virtual std::int32_t GetExchangeGroupCount() = 0;                                                    // 22
  virtual std::int32_t GetExchangeGroups(const char* fromKey, const void** out, std::int32_t max, bool next) = 0;  // 23
  virtual std::int32_t GetGroupCommodityCount(const char* groupNo) = 0;                                // 24
  virtual std::int32_t GetGroupCommodities(const char* groupNo, const char* fromKey, const void** out,
                                           std::int32_t max, bool next) = 0;                           // 25
  virtual std::int32_t GetOptionSeriesCount(const char* commodityNo) = 0;                              // 26
  virtual std::int32_t GetOptionSeries(const char* commodityNo, const char* fromKey, const TOptionSeries** out,
                                       std::int32_t max, bool next) = 0;                               // 27
  virtual std::int32_t GetOptionUnderlying(const char* seriesNo, const char* fromKey, const TContract** out,
                                           std::int32_t max, bool next) = 0;                           // 28
  virtual std::int32_t GetOptionSeriesName(const char* seriesNo, char* out101) = 0;                    // 29
  virtual std::int32_t GetStrikeCount(const char* seriesNo) = 0;                                       // 30
  virtual std::int32_t GetStrikes(const char* seriesNo, std::int32_t first, const TStrike** out, std::int32_t max) = 0;  // 31
  virtual std::int32_t FindStrike(const char* seriesNo, const char* strike, const TStrike** out, std::int32_t max,
                                  bool next) = 0;                                                      // 32
  virtual std::int32_t CalcOptionPrice(const char* seriesNo, const char* strike, double underlyingPrice,
                                       double volatility, std::int32_t extraDays, double interestRate,
                                       OptionPriceResult* out) = 0;                                        // 33
  virtual std::int32_t CalcImpliedVolatility(const char* seriesNo, const char* strike, double underlyingPrice,
                                             double optionPrice, std::int32_t extraDays, double interestRate,
                                             bool call, double* out) = 0;                              // 34
  virtual std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) = 0;    // 35
  virtual std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) = 0;  // 36
  virtual std::int32_t UnsubscribeAll(IVQuoteDataSpi* spi) = 0;                                        // 37
  virtual std::int32_t GetSnapshot(const char* key, TQuoteSnapshot* out) = 0;                          // 38
  virtual std::int32_t GetDepth(const char* key, TDepth* bid, TDepth* ask) = 0;                        // 39
  virtual bool GetDepthField(const TContract* contract, std::int32_t fieldId, TQuoteField* out) = 0;   // 40
  // positions: u8[4], the levels (from 1; 0 none) showing the implied entry:
  // the bid's price and quantity level, then the ask's.
  virtual bool GetImpliedDepth(const TContract* contract, TDepth* bid, TDepth* ask, std::uint8_t* positions) = 0;  // 41
  // Price texts of at most 20 characters (size bounds them further); flags
  // bit 0 groups thousands, bit 1 writes a fraction's "/denominator". 0 with
  // an empty text for magnitudes of 2^53 and above.
  virtual std::int32_t FormatContractPrice(double price, const TContract* contract, char* out, std::int32_t size,
                                           std::int32_t flags) = 0;                                    // 42
  virtual std::int32_t FormatPrice(double price, std::int32_t precision, std::int32_t denominator, char* out,
                                   std::int32_t size, std::int32_t flags) = 0;                         // 43
  virtual std::int32_t GetTimeBucketCount(const char* commodityNo, std::uint32_t date) = 0;            // 44
  virtual const void* GetTimeBuckets(const char* commodityNo, std::int32_t index, std::uint32_t date) = 0;  // 45
  // 44/45: the session entries of a commodity's template for the date; 46/47
  // its trading minutes (with the opening points of domestic exchanges), by
  // a commodity code of at most 20 characters.
  virtual std::int32_t GetContractTimeBucketCount(const char* key, std::uint32_t date) = 0;            // 46
  virtual const void* GetContractTimeBuckets(const char* key, std::int32_t index, std::uint32_t date) = 0;  // 47
  // 2 when the bars are held already (read them with GetHisQuote), 1 when
  // they are being fetched (OnHisQuote follows with *requestId), 0 unknown.
  virtual std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                         std::int32_t* requestId, IVHisQuoteSpi* spi, std::int32_t flag) = 0;  // 48
  virtual std::int32_t UnsubscribeHisQuote(const char* key, IVHisQuoteSpi* spi) = 0;                   // 49
  virtual std::int32_t GetHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t reserved,
                                   std::int32_t first, CltHisQuoteData* out, std::int32_t max,
                                   std::int32_t flag) = 0;                                             // 50
  virtual std::int32_t RequestHisData(const char* legs, std::int32_t value, std::int32_t* out) = 0;    // 51
  virtual std::int32_t SubscribeTimeLine(const char* key, std::int32_t a, std::int32_t b, std::uint32_t c,
                                         std::int32_t* requestId, IVHisQuoteSpi* spi) = 0;             // 52
  virtual std::int32_t UnsubscribeTimeLine(const char* key, IVHisQuoteSpi* spi) = 0;                   // 53
  virtual std::int32_t GetTimeLine(const char* key, char kind, std::int32_t a, std::int32_t b, std::int32_t c,
                                   std::int32_t d, TTimeLinePoint* out, std::int32_t max) = 0;         // 54
  virtual bool AddSelfSpread(const TSelfSpread* spread) = 0;                                           // 55
  virtual bool DeleteSelfSpread(const char* key) = 0;                                                  // 56
  virtual std::int32_t GetStockCount(char kind) = 0;                                                   // 57
  virtual std::int32_t GetContractDetails(const char* fromKey, void* out327, std::int32_t max, bool next,
                                          char kind) = 0;                                              // 58
  virtual std::int32_t GetPairRecordCount() = 0;                                                       // 59
  virtual std::int32_t GetPairRecords(const char* textA, const char* textB, void* out38, std::int32_t max,
                                      bool next) = 0;                                                  // 60
  virtual std::int32_t SetContractExtra(const char* key, const void* record) = 0;                      // 61
  virtual std::int32_t GetSessionCount(const char* key) = 0;                                           // 62
  virtual const std::uint16_t* GetSession(const char* key, std::int32_t index) = 0;                    // 63
  virtual std::int32_t GetCodeGroupCount() = 0;                                                        // 64
  virtual std::int32_t GetCodeGroupMembers(const char* fromKey, char (*out)[21], std::int32_t max, bool next) = 0;  // 65
  virtual std::int32_t GetKeyedValue(const char* key, std::uint64_t* out) = 0;                         // 66
  virtual std::int32_t Reserved67(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                                  std::intptr_t e) = 0;                                                // 67
  virtual std::int32_t Reserved68(std::intptr_t a, std::intptr_t b, std::intptr_t c) = 0;              // 68
  virtual std::int32_t Reserved69(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                                  std::intptr_t e) = 0;                                                // 69
  virtual std::int32_t IsTradingMinute(const char* key, std::uint64_t dateTime) = 0;                   // 70
  virtual std::int32_t RegisterFuncSpi(IVQuoteFuncSpi* spi) = 0;                                       // 71
  virtual std::int32_t UnregisterFuncSpi(IVQuoteFuncSpi* spi) = 0;                                     // 72
  virtual std::int32_t RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) = 0;  // 73
  virtual std::int32_t GetSortCount(std::int32_t requestId) = 0;                                       // 74
  virtual std::int32_t GetSortRows(std::int32_t requestId, const char* fromKey, TSortRow* out, std::int32_t max) = 0;  // 75
  virtual std::int32_t SetQuoteAddr(const TQuoteAddr* addr) = 0;                                       // 76
  virtual std::int32_t SetAccessApi(void* accessApi) = 0;                                              // 77
  virtual std::int32_t GetSpreadContractCount() = 0;                                                   // 78
  virtual std::int32_t GetSpreadContracts(const char* fromKey, void* out202, std::int32_t max, bool next) = 0;  // 79
  virtual std::int32_t GetVirtualContractCount() = 0;                                                  // 80
  virtual std::int32_t GetVirtualContracts(const char* fromKey, TVirtualContract* out, std::int32_t max, bool next) = 0;  // 81
  virtual std::int32_t GetTimeTemplateCount() = 0;                                                     // 82
  virtual std::int32_t GetTimeTemplates(std::int32_t first, const void** out, std::int32_t max, bool next) = 0;  // 83
  virtual std::int32_t GetCommodityTemplateCount() = 0;                                                // 84
  virtual std::int32_t GetCommodityTemplates(const char* fromKey, const void** out, std::int32_t max, bool next) = 0;  // 85
  virtual std::int32_t GetCommodityTempTemplateCount() = 0;                                            // 86
  virtual std::int32_t GetCommodityTempTemplates(const char* fromKey, const void** out, std::int32_t max,
                                                 bool next) = 0;                                       // 87
  virtual std::int32_t OpenAddr(const TQuoteAddr* addr) = 0;                                           // 88
  virtual std::int32_t SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) = 0;  // 89
  virtual char GetSourceType() = 0;                                                                    // 90
  virtual std::int32_t AddCommodity(const void* commodity) = 0;                                        // 91
  virtual std::int32_t GetKLineMaxCount() = 0;                                                         // 92
  virtual std::int32_t SubscribeHisQuoteEx(const char* key, char kind, std::uint64_t from, std::int32_t a,
                                           std::int32_t b, std::int32_t* requestId, IVHisQuoteSpi* spi) = 0;  // 93
  virtual std::int32_t UnsubscribeHisQuoteEx(const char* key, char kind, std::int32_t a, std::int32_t b,
                                             std::int32_t c, std::int32_t d, IVHisQuoteSpi* spi) = 0;  // 94
  virtual std::int32_t GetHisQuoteEx(const char* key, char kind, std::int32_t a, std::int32_t b, std::int32_t c,
                                     std::int32_t d, std::int32_t e, std::int32_t f, std::int32_t g,
                                     CltHisQuoteData* out, std::int32_t max) = 0;                      // 95
  // -1 when the type is already current.
  virtual std::int32_t SwitchSource(char sourceType, const char* companyNo, std::uint16_t languageId) = 0;  // 96
  virtual std::int32_t GetContractNameCount() = 0;                                                     // 97
  virtual std::int32_t GetContractNames(const char* fromKey, void* out202, std::int32_t max, bool next) = 0;  // 98
  virtual std::int32_t GetIndexedRecordCount() = 0;                                                    // 99
  virtual std::int32_t GetIndexedRecords(std::int32_t first, const void** out, std::int32_t max, bool next) = 0;  // 100
  virtual std::int32_t Stop() = 0;                                                                     // 101
  virtual std::int32_t GetCompanyNo(char* out21) = 0;                                                  // 102
  virtual std::int32_t SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::int32_t* requestId,
                                             IVHisQuoteSpi* spi, std::int32_t flag) = 0;               // 103
  virtual std::int32_t GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                                       std::int32_t slice, std::int32_t a, CltHisQuoteData* out, std::int32_t max,
                                       std::int32_t flag) = 0;                                         // 104
  virtual std::int32_t GetCommodityMapCount() = 0;                                                     // 105
  virtual std::int32_t GetCommodityMaps(const char* fromKey, void* out42, std::int32_t max, bool next) = 0;  // 106
  virtual std::int32_t GetOptionContractCount() = 0;                                                   // 107
  virtual std::int32_t GetOptionContracts(const char* fromKey, void* out202, std::int32_t max, bool next) = 0;  // 108
  virtual std::int32_t GetTextListCount() = 0;                                                         // 109
  virtual std::int32_t GetTextList(std::uint32_t first, char (*out)[21], std::int32_t max, bool next) = 0;  // 110
  virtual std::int32_t GetCommodityMap(const char* key, std::uint64_t* out) = 0;                       // 111
  virtual std::int32_t GetContractTagCount() = 0;                                                      // 112
  virtual std::int32_t GetContractTags(const char* fromKey, void* out112, std::int32_t max, bool next) = 0;  // 113
  virtual std::int32_t GetLinkText(const char* name, char* out21) = 0;                                 // 114
  virtual bool ResolveContract(const char* key, char* out101) = 0;                                     // 115
  virtual std::int32_t CountHisQuoteEx(const char* key, char kind, std::int32_t a, std::uint64_t bound) = 0;  // 116
  virtual bool IsCompany0101() = 0;                                                                    // 117
  virtual std::int32_t Resubscribe() = 0;                                                              // 118
  virtual std::int32_t RollToNextYear(char* key101) = 0;                                               // 119
  virtual bool IsContractValid(const char* key) = 0;                                                   // 120
  virtual std::int32_t FeedReplayData(const char* key, const void* record, std::int32_t a, std::int32_t b,
                                      std::int32_t c, std::int32_t d) = 0;                             // 121
  virtual std::int32_t GetReplayData(const char* key, char kind, std::int32_t a, std::int32_t b,
                                     CltHisQuoteData* out, std::int32_t max) = 0;                      // 122
  virtual std::int32_t ClearReplay() = 0;                                                              // 123
  virtual std::uint64_t GetTradingDate(const char* key, std::uint64_t dateTime) = 0;                   // 124

 protected:
  ~IVornApi() = default;
};

}  // namespace korvane
