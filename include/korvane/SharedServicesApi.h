// SharedServices: the server-side orders (condition, cloud, stop-loss,
// strategy and spread orders, batch groups, order checks), fetched as
// "SharedServices" "1.0.0.1". It lies outside this system; the project's
// stand-in implements this interface. Its records are carried, not read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "korvane/ContractKey.h"
#include "korvane/DataContainer.h"

namespace korvane {

struct TOrder;
struct TOrderInsert;
struct TOrderModify;
struct TPosition;

// Callback categories of RegisterInteract.
inline constexpr int kInteractStrategy = 1;  // ICommonInteractStrategy
inline constexpr int kInteractUINotice = 3;  // ICommonUINotice
inline constexpr int kInteractDataNotice = 4;  // ICommonDataNotice

inline constexpr std::size_t kAutoOrderSize = 262;
inline constexpr std::size_t kSpreadOrderInsertSize = 751;

#pragma pack(push, 1)
// The out block of ConditionOrderInsert and OrderInsertEx: a code and a
// UTF-16 text of at most 101 units.
struct TServerResult {
  std::int32_t Code;
  char16_t Text[101];
};
static_assert(sizeof(TServerResult) == 206);

// The out block of StopLossInsert and OrderCheck: the order values that
// SharedServices adjusted (taken back into the echoed order for results 0
// and 2).
struct TOrderCheckValues {
  char Direct;
  char Offset;
  double OrderPrice;
  std::int32_t OrderQty;
  std::uint8_t Reserved[50];
};
static_assert(sizeof(TOrderCheckValues) == 64);

// A strategy order as GetAutoOrders lists it.
struct TAutoOrder {
  std::uint8_t Bytes[kAutoOrderSize];
};
static_assert(sizeof(TAutoOrder) == 262);

// The spread record that SharedServices and TradeLedger keep (582 bytes).
struct TSpreadRow {
  std::uint32_t Value0;
  std::uint32_t Value4;
  char Text8[101];
  std::uint8_t Flag109;
  std::uint8_t LegFlags1[4];
  TLegSignKey Legs[4];
  std::uint8_t LegValues[4][8];
  std::uint8_t LegFlags2[4];
  char Text418[21];
  char Sign[21];
  std::uint64_t LegCount;
  std::uint32_t Value468;
  double Value472;
  std::uint8_t Flag480;
  std::uint8_t Reserved481[101];
};
static_assert(sizeof(TSpreadRow) == 582);
// A spread order as SharedServices stores it (also a row of TradeLedger's
// spread-order table, kind 13). Bytes 0-750 are the order as ServiceHost
// hands it to SpreadOrderInsert: the head of the client's TSpreadOrder
// (bytes 0-105: the spread contract text, the direction, the legs'
// directions), the legs as sign-and-leg keys, and the request's bytes
// 510-886 as the tail, 136 bytes earlier than on the pipe (the 64-bit leg
// count at 634, the second-trigger flag at 662). SharedServices' own fields
// follow the id; ServiceHost carries them to the 1,042-byte pipe row at
// 887 and on. Nothing of SharedServices' is ever written over the head.
struct TSpreadOrderRecord {
  char SpreadNo[101];  // the spread contract text, GBK
  char Direct;
  char LegDirect[4];
  TLegSignKey Legs[4];
  std::uint8_t Tail[377];
  std::int32_t Id;       // 751: the paging key of the spread-order lists
  std::int32_t GroupId;  // 755: the group the order runs in; 0: none
  std::uint8_t Block759[16];  // i32 per leg: its remaining quantity
  std::uint8_t Block775[16];  // u32 per leg: its filled quantity
  std::uint8_t Block791[32];  // f64 per leg: its price
  double Value823;            // the order's price
  char OrderState;            // 831: as the order views show it ('2' working, 'D' suspended, '9' cancelled)
  char ListState;             // 832: where the strategy lists put it ('A' working, 'E' finished ...)
  char SubStatus;             // 833
  std::int32_t Value834;      // the filled spread quantity
  std::uint8_t Reserved838[406];
  char Text1244[21];
  char Text1265[21];
  std::uint8_t Reserved1286[117];
  char Text1403[21];
};
static_assert(sizeof(TSpreadOrderRecord) == 1424);
static_assert(offsetof(TSpreadOrderRecord, LegDirect) == 102 && offsetof(TSpreadOrderRecord, Legs) == 106 &&
              offsetof(TSpreadOrderRecord, Tail) == 374 && offsetof(TSpreadOrderRecord, Id) == 751 &&
              offsetof(TSpreadOrderRecord, OrderState) == 831 && offsetof(TSpreadOrderRecord, Value834) == 834 &&
              offsetof(TSpreadOrderRecord, Text1403) == 1403);
inline constexpr std::size_t kSpreadOrderHeadSize = 106;  // bytes 0-105, as the client sent them
inline constexpr std::size_t kSpreadTailShift = 136;       // pipe offset of a tail byte minus its offset here
inline constexpr std::size_t kSpreadTailLegCount = 260;    // u64 in Tail
inline constexpr std::size_t kSpreadTailFlag = 288;        // u8 in Tail

// The fields of a strategy order (a spread-order record of the strategy
// list) that the trade tables read, by their offset in TSpreadOrderRecord.
// The tail fields are the request's (TSpreadOrder's) own: the first leg's
// account is the order's user, the spread mode its code, the order quantity
// its first number and the trigger price its amount; the filled quantity
// is the second number, right after the sub-status. The tail flag is 0 for
// these records, so the client receives every field. Leg i's contract is
// Legs[i].Key; the record's id (Id) is also the key its orders are linked by.
namespace strategy_order {
constexpr std::size_t FromPipe(std::size_t pipeOffset) { return pipeOffset - kSpreadTailShift; }
inline constexpr std::size_t kLegDirect = offsetof(TSpreadOrderRecord, LegDirect);  // char[4]
inline constexpr std::size_t kState = offsetof(TSpreadOrderRecord, ListState);        // char: A, C, E, R, T ...
inline constexpr std::size_t kSecondState = offsetof(TSpreadOrderRecord, OrderState);  // char: '2' running, 'D' suspended
inline constexpr std::size_t kGroupId = offsetof(TSpreadOrderRecord, GroupId);        // i32; 0: in no group
inline constexpr std::size_t kUserNo = FromPipe(594);       // char[21]: the first leg's account
inline constexpr std::size_t kLegOffset = FromPipe(762);    // char[4]
inline constexpr std::size_t kLegHedge = FromPipe(766);     // char[4]
inline constexpr std::size_t kLegCount = FromPipe(770);     // u64
inline constexpr std::size_t kCode = FromPipe(778);         // u16: the spread mode
inline constexpr std::size_t kFirstNumber = FromPipe(785);  // i32: the order quantity
inline constexpr std::size_t kAmount = FromPipe(790);       // f64: the trigger price
inline constexpr std::size_t kLegRemainQty = offsetof(TSpreadOrderRecord, Block759);  // i32[4]
inline constexpr std::size_t kLegPrice = offsetof(TSpreadOrderRecord, Block791);      // f64[4]
inline constexpr std::size_t kSubStatus = offsetof(TSpreadOrderRecord, SubStatus);    // char
inline constexpr std::size_t kSecondNumber = offsetof(TSpreadOrderRecord, Value834);  // i32
inline constexpr std::size_t kFinalText = offsetof(TSpreadOrderRecord, Text1403);     // char[21]
static_assert(offsetof(TSpreadOrderRecord, Tail) + kSpreadTailLegCount == kLegCount);
static_assert(kUserNo >= offsetof(TSpreadOrderRecord, Tail) &&
              kAmount + 8 <= offsetof(TSpreadOrderRecord, Tail) + kSpreadTailFlag);
}  // namespace strategy_order

// A stop-loss rule (262 bytes; travels to the client byte for byte).
struct TStopLossRule {
  char UserNo[42];        // the first text
  char ContractNo[101];   // 42
  char Direct;            // 143
  std::uint8_t Reserved144[13];
  double Prices[4];       // 157, 165, 173, 181
  std::uint8_t Reserved189;
  std::int32_t Number;    // 190
  std::uint8_t Reserved194[35];
  char LastText[33];      // 229
};
static_assert(sizeof(TStopLossRule) == 262);

// A system event (281 bytes; travels to the client byte for byte).
struct TSystemEvent {
  std::int32_t Number;
  char ShortText[21];
  char LongText[256];
};
static_assert(sizeof(TSystemEvent) == 281);

// A self-match record (234 bytes): the user, the exchange and the code text
// behind it, the quantity and price of the match, its two counts (the row
// stays listed while either is not 0; the first is the self-match count the
// summary adds up), the direction and three texts.
struct TSelfMatchRecord {
  char UserNo[21];
  char ExchangeNo[11];    // 21
  char CodeText[101];     // 32
  char Direct;            // 133
  std::int32_t Qty;       // 134
  double Price;           // 138
  std::int32_t SelfMatchCount;  // 146
  std::int32_t OtherCount;      // 150
  char Texts[3][21];      // 154
  std::uint8_t Reserved217[17];
};
static_assert(sizeof(TSelfMatchRecord) == 234);

// A condition-group record as SharedServices pages it out (the first 153
// bytes are read: group id, name, one text).
struct TConditionRecord {
  std::int32_t GroupId;
  char Name[21];
  char Text[128];
  std::uint8_t Reserved153[103];
};
static_assert(sizeof(TConditionRecord) == 256);

// The records behind QuoteHub's chart look-ups (slots 74-78); they stay
// SharedServices' own and valid during the call, QuoteHub copies them.
// A fill or an order of a contract as a chart marks it (mark lists 1-3).
struct TChartTradeRecord {
  std::int32_t Time;  // time of day, HHMMSS
  double Price;
  std::int32_t Quantity;
  char Direct;  // 'B' or 'S'
  char Offset;  // the second kind character: open, cover ...
  char Kind;    // the record's kind ('J' ...)
  char State;   // 'N' not shown in the second list; 'D' or '1' done
};
static_assert(sizeof(TChartTradeRecord) == 20);

// A position of a contract as ContractPositions lists it: who holds it (two
// texts, as SharedServices names the owner), the contract, direction and
// kind, the open price, quantity and its own floating profit.
struct TChartPositionRecord {
  char Owner[2][21];
  char ContractNo[101];
  char Direct;  // 'B' or 'S'
  char Kind;
  double OpenPrice;
  std::uint32_t Quantity;
  double Profit;
};
static_assert(sizeof(TChartPositionRecord) == 165);
static_assert(offsetof(TChartPositionRecord, OpenPrice) == 145);
// ---- Per-contract pushes of the click-trading panels ---------------------

// 0x6530's key (the request adds i32 flags behind it): which contract of
// which account a panel follows; the tag comes back in every 0x6532.
struct TContractDataKey {
  char Tag[21];
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Hedge;
};
static_assert(sizeof(TContractDataKey) == 165);

struct TContractPriceSlot {
  std::uint8_t Present;
  double Value;
};
static_assert(sizeof(TContractPriceSlot) == 9);
struct TContractQtySlot {
  std::uint8_t Present;
  std::int64_t Value;
};
static_assert(sizeof(TContractQtySlot) == 9);

// One depth level of the ladder quote.
struct TContractDepth {
  double Price;
  std::uint64_t Qty;
};
static_assert(sizeof(TContractDepth) == 16);

// 0x6532: a contract's quote, depth and the account's position in it, pushed
// per subscription; also the ladder quote of the trade views.
struct TContractData {
  TContractDataKey Key;
  TContractPriceSlot LimitUp;      // 165
  TContractPriceSlot LimitDown;    // 174
  TContractPriceSlot Last;         // 183
  TContractQtySlot LastQty;        // 192
  TContractPriceSlot Bid;          // 201
  TContractQtySlot BidQty;         // 210
  TContractPriceSlot Ask;          // 219
  TContractQtySlot AskQty;         // 228
  std::uint32_t LongQty;           // 237
  double LongAvgPrice;             // 241
  double LongFigure;               // 249
  std::uint32_t ShortQty;          // 257
  double ShortAvgPrice;            // 261
  double ShortFigure;              // 269
  std::uint32_t MaxBuyQty;         // 277
  std::uint32_t MaxSellQty;        // 281
  std::uint8_t Reserved285[16];
  double Figures[3];               // 301, 309, 317
  std::uint32_t WorkingBuyQty;     // 325: the account's working buy orders' quantity
  std::uint32_t WorkingSellQty;    // 329
  std::uint8_t Reserved333[17];
  TContractDepth BidDepth[10];        // 350
  TContractDepth AskDepth[10];        // 510
  double SecondLongFigure;         // 670
  double SecondShortFigure;        // 678
  TContractPriceSlot References[4];  // 686; the first one's value (687) bounds the option-margin query price
  std::uint8_t Reserved722[17];
};
static_assert(sizeof(TContractData) == 739);
static_assert(offsetof(TContractData, LimitUp) == 165 && offsetof(TContractData, Last) == 183 &&
              offsetof(TContractData, Bid) == 201 && offsetof(TContractData, Ask) == 219 &&
              offsetof(TContractData, LongQty) == 237 && offsetof(TContractData, LongFigure) == 249 &&
              offsetof(TContractData, ShortQty) == 257 && offsetof(TContractData, ShortFigure) == 269 &&
              offsetof(TContractData, MaxBuyQty) == 277 && offsetof(TContractData, Figures) == 301 &&
              offsetof(TContractData, LongAvgPrice) == 241 && offsetof(TContractData, ShortAvgPrice) == 261 &&
              offsetof(TContractData, WorkingBuyQty) == 325 && offsetof(TContractData, WorkingSellQty) == 329 &&
              offsetof(TContractData, BidDepth) == 350 && offsetof(TContractData, AskDepth) == 510 &&
              offsetof(TContractData, SecondLongFigure) == 670 && offsetof(TContractData, References) == 686);

// ---- Price pushes of the order windows ------------------------------------

// 0x6502: the 0x6500 request's four fields, the contract's prices (Price1
// and Price2 the bid and ask, SellPrice the bid, BuyPrice the ask) and the
// account's long and short position in the contract; a slot's flag is set
// only with its price.
struct TPositionPrices {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Hedge;
  TContractPriceSlot Price1;     // 144
  TContractPriceSlot Price2;     // 153
  TContractPriceSlot LastPrice;  // 162
  TContractPriceSlot SellPrice;  // 171
  TContractPriceSlot BuyPrice;   // 180
  std::uint32_t LongQty;         // 189
  double LongPrice;              // 193
  double LongProfit;             // 201
  std::uint32_t ShortQty;        // 209
  double ShortPrice;             // 213
  double ShortProfit;            // 221
  std::uint8_t Reserved229[8];
};
static_assert(sizeof(TPositionPrices) == 237);
static_assert(offsetof(TPositionPrices, Price1) == 144 && offsetof(TPositionPrices, BuyPrice) == 180 &&
              offsetof(TPositionPrices, LongQty) == 189 && offsetof(TPositionPrices, ShortQty) == 209 &&
              offsetof(TPositionPrices, ShortProfit) == 221);

// 0x6512: the 0x6510 request's contract and five price slots: last, bid,
// ask, then two that stay unset.
struct TContractPrices {
  char ContractNo[101];
  TContractPriceSlot Slots[5];
};
static_assert(sizeof(TContractPrices) == 146);

// 0x6580: a server-held stop of an account's contract switched on or off
// (the grid order window's server-stop switch).
struct ServerStopReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Mode;         // 143: the registration mode (0 or 1)
  double S1;         // 144
  double S2;         // 152
  std::int32_t S3;   // 160
  char Enabled;      // 164: 1 on, 0 off
};
static_assert(sizeof(ServerStopReq) == 165);
static_assert(offsetof(ServerStopReq, Mode) == 143 && offsetof(ServerStopReq, S1) == 144 &&
              offsetof(ServerStopReq, S3) == 160 && offsetof(ServerStopReq, Enabled) == 164);

// 0x6574: an order event of the click-trading panels.
struct TOrderNotice {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  std::uint8_t Reserved143[21];
  std::uint32_t Number;       // 164
  std::uint32_t Qty;          // 168
  char Kind;                  // 172: '6', '9', 'A', 'B', 'F' ...
  double Price;               // 173
  char Offset;                // 181
  char Direct;                // 182
  std::uint32_t SecondQty;    // 183
  double SecondPrice;         // 187
};
static_assert(sizeof(TOrderNotice) == 195);
static_assert(offsetof(TOrderNotice, Number) == 164 && offsetof(TOrderNotice, Price) == 173 &&
              offsetof(TOrderNotice, SecondPrice) == 187);

// PositionDetails writes at most 128 detail records of 29 bytes.
inline constexpr std::size_t kPositionDetailSize = 29;
inline constexpr std::size_t kPositionDetailsMax = 128;
inline constexpr std::size_t kPositionDetailBlock = kPositionDetailSize * kPositionDetailsMax;  // 3,712
#pragma pack(pop)

// SharedServices calls these from its own threads; each does nothing unless
// overridden. ServiceHost overrides OnFunctionRights (slot 2); QuoteHub
// hears chart trade data through slots 1, 3, 6 and 10.
class ICommonInteractStrategy {
 public:
  virtual void OnInteract0(const void* record) {}            // 0
  virtual void OnInteract1(const void* record) {}            // 1
  virtual void OnFunctionRights(std::int32_t value) {}       // 2
  virtual void OnInteract3(const void* record) {}            // 3
  virtual void OnInteract4(const void* record) {}            // 4
  virtual void OnInteract5(const void* record) {}            // 5
  virtual void OnInteract6(const void* reference) {}         // 6
  virtual void OnInteract7(const void* record) {}            // 7
  virtual void OnInteract8(const void* record) {}            // 8
  virtual void OnInteract9(const void* record) {}            // 9
  virtual void OnInteract10(const void* record) {}           // 10
  virtual void OnInteract11(const void* record) {}           // 11
  virtual void OnInteract12(const void* record) {}           // 12

 protected:
  ~ICommonInteractStrategy() = default;
};

// Data notices of SharedServices (category 4): a self-match record or a
// system event changed.
class ICommonDataNotice {
 public:
  virtual void OnSelfMatch(const TSelfMatchRecord* record) {}  // 0
  virtual void OnSystemEvent(const TSystemEvent* record) {}    // 1

 protected:
  ~ICommonDataNotice() = default;
};

class ICommonUINotice {
 public:
  virtual void OnNotice6502(const void* record237) {}                      // 0
  virtual void OnNotice6512(const void* record146) {}                      // 1
  virtual void OnNotice6522(const void* record170) {}                      // 2
  virtual void OnNotice6532(const void* record739) {}                      // 3
  virtual void OnNotice6542(const void* record182, const void* record125) {}  // 4 (either may be null)
  // A 33-byte head whose i32 at 29 is the length of a text the record
  // points to right after the head.
  virtual void OnNotice6554(const void* record) {}                         // 5
  virtual void OnNotice6574(const void* record195) {}                      // 6

 protected:
  ~ICommonUINotice() = default;
};

// Slot order is the plug-in interface: the order ServiceHost knows, with
// reserved slots where TradeLedger's numbering shows operations in between
// (AutoOrderOp15 at 15, AutoOrderOp22/23 at 22/23, SpreadOrderCancel at 39).
// QuoteHub's chart look-ups follow at the end.
class ISharedServices {
 public:
  virtual bool RegisterInteract(void* callback, int category) = 0;                                    // 0
  virtual bool UnregisterInteract(void* callback, int category) = 0;                                  // 1
  virtual std::int32_t ConditionOrderInsert(const TOrderInsert* order, TServerResult* out, TVecInt* ids,
                                            const void* conditionPart) = 0;                            // 2
  virtual std::int32_t StopLossInsert(const TOrderInsert* order, const void* request, double value,
                                      char* outText201, void* outValues, std::uint8_t flag1,
                                      std::uint8_t flag2) = 0;                                         // 3
  virtual void SetServerFlag(std::uint8_t flag) = 0;                                                  // 4
  virtual std::uint8_t ConditionOrderModify(const TOrderModify* order) = 0;                           // 5
  virtual std::uint8_t CloudOrderCancel(const TOrder* order) = 0;                                     // 6
  virtual std::uint8_t CloudOrderInsert(const TOrder* order) = 0;                                     // 7
  virtual std::uint8_t ConditionOrderDelete(const std::set<std::int32_t>* ids, const void* body) = 0;  // 8
  virtual std::int32_t StopOrderInsert(const TPosition* position, void* out102, std::uint8_t flag) = 0;  // 9
  virtual std::int32_t Op6120(std::uint32_t a, void* out102, std::uint32_t b, ICommonInteractStrategy* callback) = 0;  // 10
  virtual std::uint32_t FunctionRights() = 0;                                                         // 11
  virtual std::int32_t AutoOrder6210(const void* body) = 0;                                           // 12
  virtual std::int32_t Reserved13() = 0;                                                              // 13
  virtual std::int32_t Reserved14() = 0;                                                              // 14
  virtual std::int32_t AutoOrderOp15(std::uint32_t id, std::int64_t value, std::uint32_t param, std::int32_t kind) = 0;  // 15
  virtual std::int32_t AutoOrder6216(const void* body) = 0;                                           // 16
  virtual std::int32_t AutoOrder623A(const void* body) = 0;                                           // 17
  virtual std::int32_t AutoOrder623C(const void* body) = 0;                                           // 18
  virtual std::int32_t AutoOrder623E(const void* body) = 0;                                           // 19
  virtual std::int32_t AutoOrder6218(std::uint32_t id, std::int32_t kind, const void* body) = 0;      // 20
  virtual std::int32_t Reserved21() = 0;                                                              // 21
  virtual std::int32_t AutoOrderOp22(std::uint32_t id, std::int32_t kind, const void* body) = 0;      // 22
  virtual std::int32_t AutoOrderOp23(std::uint32_t id, std::int32_t kind, const void* body) = 0;      // 23
  virtual std::int32_t AutoOrder621A(std::uint32_t id, std::int32_t kind) = 0;                        // 24
  virtual std::int32_t AutoOrder6232(const TPosition* key) = 0;                                       // 25
  virtual std::int32_t AutoOrder6234(const TPosition* key) = 0;                                       // 26
  // Pages of at most max record pointers from after `key` (450-byte records).
  virtual std::int32_t AutoOrderQry621C(const char* key, const void** out, std::int32_t max) = 0;     // 27
  virtual std::int32_t AutoOrderQry621E(const void* body, const char* key, const void** out, std::int32_t max,
                                        std::uint8_t flag) = 0;                                        // 28
  virtual std::int32_t AutoOrder6230(const void* record396) = 0;                                      // 29
  virtual std::int32_t AutoOrder6238(IDataContainer* out, const TPosition* key) = 0;                  // 30
  virtual std::int32_t AutoOrder6236(const void* head, const TContractKey* keys) = 0;                 // 31
  virtual std::int32_t SpreadOrderInsert(const void* record751, std::uint8_t flag) = 0;               // 32
  virtual std::int32_t Reserved33() = 0;                                                              // 33
  virtual std::int32_t Reserved34() = 0;                                                              // 34
  virtual std::int32_t Reserved35() = 0;                                                              // 35
  virtual std::int32_t Reserved36() = 0;                                                              // 36
  virtual std::int32_t Reserved37() = 0;                                                              // 37
  virtual std::int32_t Reserved38() = 0;                                                              // 38
  virtual std::int32_t SpreadOrderCancel(std::uint32_t id) = 0;                                       // 39
  // Pages of at most max spread-order pointers after the key (the id at 751).
  virtual std::int32_t SpreadOrderList(const void* key, const void** out, std::int32_t max) = 0;      // 40
  virtual std::int32_t SpreadOrderListByText(const void* key, const void** out, std::int32_t max,
                                             const char* text) = 0;                                    // 41
  virtual std::int32_t Op6500(const char* a, const char* b, const char* c, std::uint8_t flag) = 0;     // 42
  virtual std::int32_t Op6503() = 0;                                                                  // 43
  virtual std::int32_t Op6510(const void* body) = 0;                                                  // 44
  virtual std::int32_t Op6513() = 0;                                                                  // 45
  virtual std::int32_t Op6520(const char* a, const char* b, const char* c, std::uint8_t f1, std::uint8_t f2) = 0;  // 46
  virtual std::int32_t Op6523() = 0;                                                                  // 47
  virtual std::int32_t Op6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t flag,
                              std::int32_t value) = 0;                                                 // 48
  virtual std::int32_t Op6533(const void* body) = 0;                                                  // 49
  virtual std::int32_t Op6540(const char* a, const char* b, const char* c, std::int32_t value) = 0;    // 50
  virtual std::int32_t Op6543(const char* text, std::int32_t value) = 0;                              // 51
  virtual std::int32_t Op6550(std::int32_t value) = 0;                                                // 52
  virtual std::int32_t Op6552(std::int32_t value) = 0;                                                // 53
  virtual std::int32_t Op6570() = 0;                                                                  // 54
  virtual std::int32_t Op6572() = 0;                                                                  // 55
  virtual std::int32_t Op6130(std::uint32_t value) = 0;                                               // 56
  virtual std::int32_t Op6132(std::uint32_t value) = 0;                                               // 57
  virtual std::int32_t Op6560(const char* a, const char* b, const void* rest) = 0;                    // 58
  virtual std::int32_t Op6140(const void* body) = 0;                                                  // 59
  // order and extra (the request's 80 bytes after its first 357) may be
  // changed: ServiceHost echoes both in its answer.
  virtual bool OrderInsertEx(TOrderInsert* order, TServerResult* out, void* extra, std::int32_t a,
                             std::int32_t b) = 0;                                                      // 60
  virtual std::int32_t Op6800(std::int32_t a, const void* bytes16, std::int32_t b) = 0;               // 61
  virtual void GetAutoOrders(std::vector<TAutoOrder>* out) = 0;                                       // 62
  virtual std::int32_t Op6241(const void* record, bool last) = 0;                                     // 63
  virtual std::int32_t Op6243(const void* record) = 0;                                                // 64
  virtual std::int32_t Op6802(std::int32_t a, std::int32_t kind, const void* body) = 0;               // 65
  virtual std::int32_t BatchGroupClear(char code, const void* textOrBody, std::uint8_t flag) = 0;     // 66
  virtual std::int32_t OrderCheck(const TOrderInsert* order, const void* text, double value, char* outText201,
                                  void* outValues, std::int32_t a, std::int32_t b, std::uint8_t f1,
                                  std::uint8_t f2) = 0;                                                // 67
  virtual std::int32_t QuickOperation(std::uint32_t operation, const char* userNo, const char* contractNo) = 0;  // 68
  virtual std::int32_t Op6580(const void* body) = 0;                                                  // 69
  virtual std::int32_t SpreadOrderQry(std::uint32_t id, void* outRecord, IDataContainer* out) = 0;    // 70
  virtual std::int32_t Op6263(const TSpreadRow* row) = 0;                                             // 71
  virtual std::int32_t Op6265(const TSpreadRow* row) = 0;                                             // 72
  virtual std::int32_t SpreadConfigChanged(const void* definitionOrKey) = 0;                          // 73
  // QuoteHub's chart look-ups.
  virtual std::int32_t ContractPositions(const char* contractNo, const void** out, std::int32_t max) = 0;          // 74
  virtual std::int32_t PositionDetails(std::int32_t zero, void* out3712, std::int32_t max, const void* position) = 0;  // 75
  virtual std::int32_t MarkList1(const void* null, const void** out, std::int32_t max, const char* contractNo) = 0;  // 76
  virtual std::int32_t MarkList2(const char* contractNo, std::int32_t zero, const void** out, std::int32_t max) = 0;  // 77
  virtual std::int32_t MarkList3(const char* contractNo, std::int32_t zero, const void** out, std::int32_t max) = 0;  // 78
  virtual void ReferenceContractText(char* out, const void* reference) = 0;                           // 79
  // TradeLedger's calls. Batches of record pointers are at most `max` long
  // and their records stay SharedServices' own until its next notice.
  // Cancels every order of the map (id -> order) through NativeGateway.
  virtual std::int32_t CancelOrderMap(const std::map<std::int32_t, const TOrder*>* orders,
                                      const char* text) = 0;                                           // 80
  // Condition records after the group id `after` (0: from the first).
  virtual std::int32_t ConditionRecords(std::int32_t after, const TConditionRecord** out, std::int32_t max,
                                        std::uint8_t flag) = 0;                                        // 81
  // Self-match records from index `start`.
  virtual std::int32_t SelfMatchRecords(std::int32_t start, const TSelfMatchRecord** out, std::int32_t max,
                                        std::int32_t zero) = 0;                                        // 82
  // System events from index `start`.
  virtual std::int32_t SystemEvents(std::int32_t start, const TSystemEvent** out, std::int32_t max,
                                    std::int32_t zero) = 0;                                            // 83
  virtual std::int32_t StopLossCount() = 0;                                                           // 84
  // Copies at most `max` stop-loss rules into `out`; the number copied.
  virtual std::int32_t StopLossCopy(TStopLossRule* out, std::int32_t max) = 0;                        // 85
  // Local spread positions of the first and second kind (617-byte rows).
  virtual std::int32_t LocalSpreadsA(const char* a, const char* b, IDataContainer* out) = 0;          // 86
  virtual std::int32_t LocalSpreadsB(const char* a, const char* b, IDataContainer* out) = 0;          // 87
  // Orders linked to a strategy order's key: how many, then one id each.
  virtual std::int32_t LinkedOrderCount(std::int32_t key) = 0;                                        // 88
  virtual std::int32_t LinkedOrderId(std::int32_t key, std::int32_t index) = 0;                       // 89

 protected:
  ~ISharedServices() = default;
};

}  // namespace korvane
