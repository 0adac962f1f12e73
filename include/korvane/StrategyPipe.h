// The strategy frame: what QuantLink and each StrategyHost process say to
// each other over their two strategy pipes. A frame is the 25-byte FrameHead
// followed by FieldCount records of FieldSize bytes (a few messages carry a
// prefix ahead of their items, see FrameSplit.h). Every record here is packed
// and little-endian, texts NUL-terminated inside their fixed width; the
// texts StrategyHost writes into its records are UTF-8, parameter texts are
// UTF-8 everywhere, the other texts of the configuration are GBK.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "korvane/QuotePipeRecords.h"
#include "korvane/VornApi.h"

namespace korvane {

// Message ids, named as their writers name them.
namespace StrategyMsg {
enum : std::uint16_t {
  StrategyStarted = 1,            // SH->QL, one zero byte
  ConfigRequest = 2,              // QL->SH, StrategyConfig
  ConfigAnswer = 3,               // SH->QL, StrategyConfig; ErrorCode 1 when rejected
  UnloadRequest = 4,              // SH->QL, one zero byte
  ReloadRequest = 5,              // SH->QL, one zero byte
  ControlCommand = 16,            // QL->SH, one letter 'A', 'P', 'R', 'S'
  StoppedNotice = 17,             // SH->QL, accepted by QuantLink, never sent
  ContractData = 32,              // QL->SH, ContractRecord, up to 30
  OptimizeRange = 37,             // QL->SH, OptimizeRangeBody
  ServerState = 48,               // QL->SH, ServerStateRecord
  SwitchUser = 64,                // QL->SH, SwitchUserRecord
  SnapshotAnswer = 258,           // QL->SH, SnapshotBody (variable)
  SnapshotPush = 259,
  BarHistory = 514,               // QL->SH, SeriesDesc + bars, up to 300
  BarPush = 515,
  StrategyBars = 523,             // SH->QL, StrategyBarsHead + bars
  StrategyBar = 524,              // SH->QL, StrategyBarsHead + one bar
  PlotSeriesNotice = 525,         // SH->QL, PlotDefinition
  PlotPointNotice = 526,          // SH->QL, PlotPointNoticeBody
  Message527 = 527,               // SH->QL, accepted by QuantLink, never sent
  SignalNotice = 529,             // SH->QL, PlotDefinition
  TradeMark = 530,                // SH->QL, TradeMarkBody
  Message531 = 531,               // SH->QL, accepted by QuantLink, never sent
  BarsDone = 532,                 // SH->QL, u32 strategy id
  StrategyStateNotice = 533,      // SH->QL, StrategyStateRecord
  FundData = 801,                 // QL->SH, StrategyMoneyRecord, up to 100
  OrderAnswer = 817,              // QL->SH, LiveOrderRecord, up to 50
  OrderRequest = 818,             // SH->QL, QuantOrderReq
  OrderModify = 819,              // SH->QL, QuantModifyReq
  OrderCancel = 820,              // SH->QL, u32 order id
  OrderPush = 821,                // QL->SH, LiveOrderRecord, up to 50
  OrderInsertAnswer = 822,        // QL->SH, OrderInsertAnswerRecord
  FillAnswer = 833,               // QL->SH, StrategyFillRecord, up to 100
  FillPush = 834,
  PositionAnswer = 849,           // QL->SH, StrategyPositionRecord, up to 100
  PositionPush = 850,
  ExchangeStateAnswer = 865,      // QL->SH, ExchangeStateRecord, up to 100
  ExchangeStatePush = 866,
  AccountRate = 881,              // QL->SH, StrategyCalcParamRecord
  AccountRatePush = 882,          // QL->SH, ignored by StrategyHost
  EZQU_TRD_LogRecordNotice = 1024,  // SH->QL, StrategyLogRecord
  AlertNotice = 1040,             // SH->QL, StrategyAlertRecord
  ReportRequest = 1056,           // QL->SH, 'R'
  ReportAnswer = 1057,            // SH->QL, BacktestReport
  BacktestResult = 1059,          // SH->QL, OptimizeResult
  StageRequest = 1072,            // QL->SH, 'P'
  StageAnswer = 1073,             // SH->QL, StageRecord, up to 100
  EquityRequest = 1088,           // QL->SH, u32 0
  EquityAnswer = 1089,            // SH->QL, EquityRecord, up to 200
  TradeListRequest = 1104,        // QL->SH, 'C'
  TradeListAnswer = 1105,         // SH->QL, TradeListRecord, up to 100
  StrategyPositions = 1120,       // SH->QL, StrategyPositionRow, up to 100
  UnderlyingChange = 1136,        // QL->SH, UnderlyingChangeRecord
};
}  // namespace StrategyMsg

// ProtocolVer of the two writers.
constexpr std::uint16_t kQuantLinkProtocolVer = 1;
constexpr std::uint16_t kStrategyHostProtocolVer = 0;
// Every frame is built in a zeroed buffer of this size; Length stays below it.
constexpr std::size_t kStrategyFrameBufferSize = 32768;
constexpr std::uint32_t kMaxStrategyFrameLength = 32767;

// The pipe names: QuantLink's process id first, the strategy id second.
// QuantLink creates and reads QuantEngine; StrategyHost creates and reads
// QuantStrategy.
constexpr const char* kQuantEnginePipe = "\\\\.\\Pipe\\QuantEngine%d_%d";
constexpr const char* kQuantStrategyPipe = "\\\\.\\Pipe\\QuantStrategy%d_%d";

#pragma pack(push, 1)

struct FrameHead {
  std::uint16_t ProtocolVer;
  std::uint16_t ProtocolId;
  std::uint32_t RequestId;
  std::uint32_t SenderId;
  std::uint8_t Chain;  // 1: another frame of the same list follows
  std::uint32_t Length;  // head included
  std::uint16_t FieldSize;
  std::uint16_t FieldCount;
  std::uint32_t ErrorCode;
};
static_assert(sizeof(FrameHead) == 25);
static_assert(offsetof(FrameHead, ProtocolId) == 2 && offsetof(FrameHead, RequestId) == 4 &&
              offsetof(FrameHead, SenderId) == 8 && offsetof(FrameHead, Chain) == 12 &&
              offsetof(FrameHead, Length) == 13 && offsetof(FrameHead, FieldSize) == 17 &&
              offsetof(FrameHead, FieldCount) == 19 && offsetof(FrameHead, ErrorCode) == 21);

// The first 32 bytes either side writes on a strategy pipe connection: the
// starter's one-time token (16 random bytes per StrategyHost, handed over in
// the child's environment), so that only the two processes of one strategy
// talk to each other.
constexpr std::uint32_t kStrategyHelloVersion = 1;
constexpr char kStrategyHelloMagic[4] = {'K', 'V', 'S', 'T'};
constexpr const char* kStrategyTokenEnv = "KORVANE_STRATEGY_TOKEN";
struct StrategyHello {
  char Magic[4];  // "KVST"
  std::uint32_t Version;
  std::uint32_t StrategyId;
  std::uint32_t Pid;  // the writer's own process id
  std::uint8_t Token[16];
};
static_assert(sizeof(StrategyHello) == 32);
static_assert(offsetof(StrategyHello, Pid) == 12 && offsetof(StrategyHello, Token) == 16);

// ---- The configuration ----

// One bar series of the strategy. Key "%s^%c^%d" (ContractNo, KLineType,
// KLineSlice).
struct BarSeriesSlot {
  char ContractNo[101];
  char KLineType;  // 'D', 'M', 'T'
  std::int32_t KLineSlice;  // 0 with 'T': single ticks
  char KLineStartType;  // 'A', 'N', 'Q', 'D'; 0 for a csv series
  std::uint64_t KLineDate;  // yyyymmddhhmmssmmm
  std::uint64_t KLineEndDate;
  std::uint32_t KLineCount;
  std::uint32_t DataMaxLen;
  std::uint8_t IsTrigger;
};
static_assert(sizeof(BarSeriesSlot) == 132);
static_assert(offsetof(BarSeriesSlot, KLineType) == 101 && offsetof(BarSeriesSlot, KLineSlice) == 102 &&
              offsetof(BarSeriesSlot, KLineStartType) == 106 && offsetof(BarSeriesSlot, KLineDate) == 107 &&
              offsetof(BarSeriesSlot, KLineEndDate) == 115 && offsetof(BarSeriesSlot, KLineCount) == 123 &&
              offsetof(BarSeriesSlot, DataMaxLen) == 127 && offsetof(BarSeriesSlot, IsTrigger) == 131);

// Key and value of a script parameter: i32 (type 0), f64 (1), UTF-8 text
// (2) or bool byte (3).
union StrategyParamValue {
  std::int32_t Int;
  double Double;
  char Text[51];
  std::uint8_t Bool;
};
static_assert(sizeof(StrategyParamValue) == 51);

struct StrategyParam {
  std::uint8_t KeyType;
  StrategyParamValue Key;
  std::uint8_t ValueType;
  StrategyParamValue Value;
  char KeyNote[51];  // UTF-8
};
static_assert(sizeof(StrategyParam) == 155);
static_assert(offsetof(StrategyParam, Key) == 1 && offsetof(StrategyParam, ValueType) == 52 &&
              offsetof(StrategyParam, Value) == 53 && offsetof(StrategyParam, KeyNote) == 104);

// TriggerWay bits.
enum : std::uint32_t {
  kTriggerBars = 0x1,
  kTriggerSnapshot = 0x2,
  kTriggerTrade = 0x4,
  kTriggerSetTimes = 0x8,
  kTriggerPeriod = 0x10,
  kTriggerFill = 0x20,
  kTriggerPosition = 0x40,
  kTriggerExchangeState = 0x80,
  kTriggerConnection = 0x100,
  kTriggerSnapshotUnchanged = 0x200,
  kTriggerUnderlying = 0x400,
};

// The configuration of one strategy: QuantDesk fills it, QuantLink keeps and
// sends it, StrategyHost edits it while the script's initialize runs. The
// account, sign and contract texts are GBK, the parameters' texts UTF-8.
struct StrategyConfig {
  std::uint32_t TriggerWay;
  std::int32_t TimeInterVal;  // ms, a multiple of 100
  std::uint32_t TimeCount;
  std::uint32_t TimeValue[10];  // hhmmss
  std::int8_t OrderWay;  // 1 every update, 2 once per completed bar
  std::uint8_t RunMode;  // 1 real orders, 2 order sounds, 4 alert notices
  char UserNo[10][21];
  char Sign[10][21];
  char Hedge;
  double Balance;
  std::int8_t Direct;  // 0 both, 1 long only, 2 short only
  char QtyMode;  // 'Q', 'R', 'M'
  std::int32_t QtyValue;
  double RatioValue;
  double MoneyValue;
  std::int32_t MinQty;
  double DepositRate;
  std::int8_t OpenFeeMode;  // 2: per cent of turnover, else per lot
  double OpenFeeValue;
  std::int8_t CoverFeeMode;
  double CoverFeeValue;
  std::int32_t MoveTick;
  std::int32_t OpenCounts;
  std::int32_t SingleCounts;
  char ForbidBack;  // 'Y'
  char ForbidOpen;  // 'Y'
  char ReplaceCont;  // 'Y'
  std::uint32_t ContCount;
  BarSeriesSlot ContValue[50];
  std::uint32_t SubContCount;
  char SubContNo[10][101];
  std::uint32_t ParamCount;
  StrategyParam Param[30];
  char BacktestWorker;  // 'Y' in the processes of an optimisation, else 'N'
};
static_assert(sizeof(StrategyConfig) == 12823);
static_assert(offsetof(StrategyConfig, TimeInterVal) == 4 && offsetof(StrategyConfig, TimeCount) == 8 &&
              offsetof(StrategyConfig, TimeValue) == 12 && offsetof(StrategyConfig, OrderWay) == 52 &&
              offsetof(StrategyConfig, RunMode) == 53 && offsetof(StrategyConfig, UserNo) == 54 &&
              offsetof(StrategyConfig, Sign) == 264 && offsetof(StrategyConfig, Hedge) == 474 &&
              offsetof(StrategyConfig, Balance) == 475 && offsetof(StrategyConfig, Direct) == 483 &&
              offsetof(StrategyConfig, QtyMode) == 484 && offsetof(StrategyConfig, QtyValue) == 485 &&
              offsetof(StrategyConfig, RatioValue) == 489 && offsetof(StrategyConfig, MoneyValue) == 497 &&
              offsetof(StrategyConfig, MinQty) == 505 && offsetof(StrategyConfig, DepositRate) == 509 &&
              offsetof(StrategyConfig, OpenFeeMode) == 517 && offsetof(StrategyConfig, OpenFeeValue) == 518 &&
              offsetof(StrategyConfig, CoverFeeMode) == 526 && offsetof(StrategyConfig, CoverFeeValue) == 527 &&
              offsetof(StrategyConfig, MoveTick) == 535 && offsetof(StrategyConfig, OpenCounts) == 539 &&
              offsetof(StrategyConfig, SingleCounts) == 543 && offsetof(StrategyConfig, ForbidBack) == 547 &&
              offsetof(StrategyConfig, ForbidOpen) == 548 && offsetof(StrategyConfig, ReplaceCont) == 549 &&
              offsetof(StrategyConfig, ContCount) == 550 && offsetof(StrategyConfig, ContValue) == 554 &&
              offsetof(StrategyConfig, SubContCount) == 7154 && offsetof(StrategyConfig, SubContNo) == 7158 &&
              offsetof(StrategyConfig, ParamCount) == 8168 && offsetof(StrategyConfig, Param) == 8172 &&
              offsetof(StrategyConfig, BacktestWorker) == 12822);

// The defaults QuantDesk fills before its dialogs: every slot cleared with
// DataMaxLen 2000.
inline StrategyConfig DefaultStrategyConfig() {
  StrategyConfig c;
  std::memset(&c, 0, sizeof c);
  c.TriggerWay = kTriggerBars;
  c.TimeInterVal = 200;
  c.OrderWay = 1;
  c.Balance = 1000000.0;
  c.QtyMode = 'Q';
  c.QtyValue = 1;
  c.MinQty = 1;
  c.DepositRate = 0.08;
  c.OpenFeeMode = 1;
  c.OpenFeeValue = 1.0;
  c.CoverFeeMode = 1;
  c.CoverFeeValue = 1.0;
  c.ReplaceCont = 1;
  for (BarSeriesSlot& slot : c.ContValue) slot.DataMaxLen = 2000;
  return c;
}

// A parameter's key or value read as text (StrategyHost reads the key so
// whenever KeyType is not 0): never past the field's 51 bytes, also when the
// sender left no NUL in it.
inline std::string_view StrategyParamText(const StrategyParamValue& v) {
  const void* nul = std::memchr(v.Text, 0, sizeof v.Text);
  return std::string_view(v.Text, nul ? static_cast<const char*>(nul) - v.Text : sizeof v.Text);
}

// ---- Records QuantLink sends ----

struct SessionPoint {
  std::uint64_t Stamp;
  std::uint32_t Value;
  std::uint16_t Kind;
};
static_assert(sizeof(SessionPoint) == 14);

// ContractData (32): one contract of the strategy.
struct ContractRecord {
  char ContractNo[101];
  char RealContractNo[101];  // type 'Z': the real contract
  char UnderlyingNo[101];
  char ExchangeNo[11];
  char ExchangeName[51];
  char CommodityNo[21];
  char CommodityType;
  char CommodityName[51];
  std::uint64_t CommodityValue64;  // copied unchanged from ClientLink
  std::uint16_t CommodityValue16;  // copied unchanged from ClientLink
  double PriceTick;
  std::uint8_t PricePrec;  // decimal digits
  double ContractSize;
  double StrikeMultiplier;
  char CoverMode;  // 'T', 'C', 'N', 'U'
  char OptionStyle;
  std::uint32_t ExpiryDate;
  std::uint32_t SessionCount;  // session points (two a trading session), at most 16
  SessionPoint Sessions[16];  // StrategyHost reads the time of day at byte 2, the day letter at 11
};
static_assert(sizeof(ContractRecord) == 707);
static_assert(offsetof(ContractRecord, RealContractNo) == 101 && offsetof(ContractRecord, UnderlyingNo) == 202 &&
              offsetof(ContractRecord, ExchangeNo) == 303 && offsetof(ContractRecord, ExchangeName) == 314 &&
              offsetof(ContractRecord, CommodityNo) == 365 && offsetof(ContractRecord, CommodityType) == 386 &&
              offsetof(ContractRecord, CommodityName) == 387 && offsetof(ContractRecord, CommodityValue64) == 438 &&
              offsetof(ContractRecord, CommodityValue16) == 446 && offsetof(ContractRecord, PriceTick) == 448 &&
              offsetof(ContractRecord, PricePrec) == 456 && offsetof(ContractRecord, ContractSize) == 457 &&
              offsetof(ContractRecord, StrikeMultiplier) == 465 && offsetof(ContractRecord, CoverMode) == 473 &&
              offsetof(ContractRecord, OptionStyle) == 474 && offsetof(ContractRecord, ExpiryDate) == 475 &&
              offsetof(ContractRecord, SessionCount) == 479 && offsetof(ContractRecord, Sessions) == 483);

// ServerState (48): connection state of the quote link ('Q') or an account ('T').
struct ServerStateRecord {
  char ServerType;
  std::uint8_t EventType;  // 1 connected or ready, 2 disconnected
  char UserNo[21];
};
static_assert(sizeof(ServerStateRecord) == 23);

// SwitchUser (64).
struct SwitchUserRecord {
  char UserNo[21];
  char Sign[21];
};
static_assert(sizeof(SwitchUserRecord) == 42);

// UnderlyingChange (1136).
struct UnderlyingChangeRecord {
  char ContractNo[101];
  char OriginCont[101];
  char NewCont[101];
};
static_assert(sizeof(UnderlyingChangeRecord) == 303);

// SnapshotAnswer/SnapshotPush (258, 259): the quote head, then ChangeCount
// one-byte field ids; Length = 25 + 1,577 + ChangeCount.
using SnapshotBodyHead = TContractQuoteHead;
static_assert(sizeof(SnapshotBodyHead) == 1577);

// Head of BarHistory/BarPush bodies; FieldCount bars of 96 bytes follow.
struct SeriesDesc {
  char ContractNo[101];
  char KLineType;
  std::int32_t KLineSlice;
};
static_assert(sizeof(SeriesDesc) == 106);
static_assert(offsetof(SeriesDesc, KLineSlice) == 102);
static_assert(sizeof(CltHisQuoteData) == 96);

// OrderAnswer/OrderPush (817, 821).
struct LiveOrderRecord {
  std::uint32_t SessionId;  // StrategyHost's request number, 0 for others' orders
  char UserNo[21];
  char Sign[21];
  char Cont[101];
  char OrderType;
  char OrderWay;
  char ValidType;
  char ValidTime[21];
  char Direct;
  char Offset;
  char Hedge;
  double OrderPrice;
  double TriggerPrice;
  char TriggerMode;
  char TriggerCondition;
  std::uint32_t OrderQty;
  char StrategyType;
  char Remark[51];
  char AddOneIsValid;
  char OrderState;
  std::uint32_t OrderId;
  char OrderNo[21];
  double MatchPrice;
  std::uint32_t MatchQty;
  std::int32_t ErrorCode;
  char ErrorText[201];
  char InsertTime[21];
  char UpdateTime[21];
};
static_assert(sizeof(LiveOrderRecord) == 534);
static_assert(offsetof(LiveOrderRecord, UserNo) == 4 && offsetof(LiveOrderRecord, Sign) == 25 &&
              offsetof(LiveOrderRecord, Cont) == 46 && offsetof(LiveOrderRecord, OrderType) == 147 &&
              offsetof(LiveOrderRecord, OrderWay) == 148 && offsetof(LiveOrderRecord, ValidType) == 149 &&
              offsetof(LiveOrderRecord, ValidTime) == 150 && offsetof(LiveOrderRecord, Direct) == 171 &&
              offsetof(LiveOrderRecord, Offset) == 172 && offsetof(LiveOrderRecord, Hedge) == 173 &&
              offsetof(LiveOrderRecord, OrderPrice) == 174 && offsetof(LiveOrderRecord, TriggerPrice) == 182 &&
              offsetof(LiveOrderRecord, TriggerMode) == 190 && offsetof(LiveOrderRecord, TriggerCondition) == 191 &&
              offsetof(LiveOrderRecord, OrderQty) == 192 && offsetof(LiveOrderRecord, StrategyType) == 196 &&
              offsetof(LiveOrderRecord, Remark) == 197 && offsetof(LiveOrderRecord, AddOneIsValid) == 248 &&
              offsetof(LiveOrderRecord, OrderState) == 249 && offsetof(LiveOrderRecord, OrderId) == 250 &&
              offsetof(LiveOrderRecord, OrderNo) == 254 && offsetof(LiveOrderRecord, MatchPrice) == 275 &&
              offsetof(LiveOrderRecord, MatchQty) == 283 && offsetof(LiveOrderRecord, ErrorCode) == 287 &&
              offsetof(LiveOrderRecord, ErrorText) == 291 && offsetof(LiveOrderRecord, InsertTime) == 492 &&
              offsetof(LiveOrderRecord, UpdateTime) == 513);

// OrderInsertAnswer (822).
struct OrderInsertAnswerRecord {
  std::uint32_t SessionId;
  std::uint32_t OrderId;  // 0 when the insert produced none
};
static_assert(sizeof(OrderInsertAnswerRecord) == 8);

// FillAnswer/FillPush (833, 834).
struct StrategyFillRecord {
  char UserNo[21];
  char Sign[21];
  char Cont[101];
  char Direct;
  char Offset;
  char Hedge;
  char OrderNo[21];
  double MatchPrice;
  std::uint32_t MatchQty;
  char FeeCurrency[21];
  double MatchFee;
  double CoverProfit;
  char MatchDateTime[21];
  char AddOne;
  char Deleted;
  char MatchNo[21];
};
static_assert(sizeof(StrategyFillRecord) == 260);
static_assert(offsetof(StrategyFillRecord, Sign) == 21 && offsetof(StrategyFillRecord, Cont) == 42 &&
              offsetof(StrategyFillRecord, Direct) == 143 && offsetof(StrategyFillRecord, Offset) == 144 &&
              offsetof(StrategyFillRecord, Hedge) == 145 && offsetof(StrategyFillRecord, OrderNo) == 146 &&
              offsetof(StrategyFillRecord, MatchPrice) == 167 && offsetof(StrategyFillRecord, MatchQty) == 175 &&
              offsetof(StrategyFillRecord, FeeCurrency) == 179 && offsetof(StrategyFillRecord, MatchFee) == 200 &&
              offsetof(StrategyFillRecord, CoverProfit) == 208 && offsetof(StrategyFillRecord, MatchDateTime) == 216 &&
              offsetof(StrategyFillRecord, AddOne) == 237 && offsetof(StrategyFillRecord, Deleted) == 238 &&
              offsetof(StrategyFillRecord, MatchNo) == 239);

// PositionAnswer/PositionPush (849, 850).
struct StrategyPositionRecord {
  char PositionNo[51];
  char UserNo[21];
  char Sign[21];
  char Cont[101];
  char Direct;
  char Hedge;
  double Deposit;
  std::int32_t PositionQty;
  std::int32_t PrePositionQty;
  double PositionPrice;
  double ProfitCalcPrice;
  double FloatProfit;
  double FloatProfitTBT;
};
static_assert(sizeof(StrategyPositionRecord) == 244);
static_assert(offsetof(StrategyPositionRecord, UserNo) == 51 && offsetof(StrategyPositionRecord, Sign) == 72 &&
              offsetof(StrategyPositionRecord, Cont) == 93 && offsetof(StrategyPositionRecord, Direct) == 194 &&
              offsetof(StrategyPositionRecord, Hedge) == 195 && offsetof(StrategyPositionRecord, Deposit) == 196 &&
              offsetof(StrategyPositionRecord, PositionQty) == 204 &&
              offsetof(StrategyPositionRecord, PrePositionQty) == 208 &&
              offsetof(StrategyPositionRecord, PositionPrice) == 212 &&
              offsetof(StrategyPositionRecord, ProfitCalcPrice) == 220 &&
              offsetof(StrategyPositionRecord, FloatProfit) == 228 &&
              offsetof(StrategyPositionRecord, FloatProfitTBT) == 236);

// ExchangeStateAnswer/ExchangeStatePush (865, 866).
struct ExchangeStateRecord {
  char Sign[21];
  char ExchangeNo[11];
  char ExchangeDateTime[21];
  char LocalDateTime[21];
  char TradeState;
  char CommodityNo[21];
};
static_assert(sizeof(ExchangeStateRecord) == 96);
static_assert(offsetof(ExchangeStateRecord, ExchangeNo) == 21 && offsetof(ExchangeStateRecord, ExchangeDateTime) == 32 &&
              offsetof(ExchangeStateRecord, LocalDateTime) == 53 && offsetof(ExchangeStateRecord, TradeState) == 74 &&
              offsetof(ExchangeStateRecord, CommodityNo) == 75);

// FundData (801): a condensed funds record.
struct StrategyMoneyRecord {
  char UserNo[21];
  char SecondText[21];
  char CurrencyNo[21];
  double Value63;  // copied unchanged
  double FrozenFirst;
  double FrozenSecond;  // the script's frozen amount is the sum of both
  double Value87;  // copied unchanged
  double Deposit;  // margin
  double FloatProfit;
  double FloatProfitSecond;
  double CoverProfit;
  double CoverProfitSecond;
  double Value135;  // copied unchanged (the source's 159)
  double Equity;
  double Available;
  char Text159[21];  // copied unchanged (the source's 303)
};
static_assert(sizeof(StrategyMoneyRecord) == 180);
static_assert(offsetof(StrategyMoneyRecord, CurrencyNo) == 42 && offsetof(StrategyMoneyRecord, Value63) == 63 &&
              offsetof(StrategyMoneyRecord, FrozenFirst) == 71 && offsetof(StrategyMoneyRecord, FrozenSecond) == 79 &&
              offsetof(StrategyMoneyRecord, Deposit) == 95 && offsetof(StrategyMoneyRecord, FloatProfit) == 103 &&
              offsetof(StrategyMoneyRecord, CoverProfit) == 119 && offsetof(StrategyMoneyRecord, Value135) == 135 &&
              offsetof(StrategyMoneyRecord, Equity) == 143 && offsetof(StrategyMoneyRecord, Available) == 151 &&
              offsetof(StrategyMoneyRecord, Text159) == 159);

// AccountRate/AccountRatePush (881, 882): ClientLink's calculation-parameter
// record copied field by field.
struct StrategyCalcParamRecord {
  char UserNo[21];
  char SecondText[21];
  char ContractNo[101];
  char FourthText[21];
  std::uint8_t Numbers[112];  // bytes 164 to 275, unchanged
};
static_assert(sizeof(StrategyCalcParamRecord) == 276);
static_assert(offsetof(StrategyCalcParamRecord, ContractNo) == 42 &&
              offsetof(StrategyCalcParamRecord, FourthText) == 143 && offsetof(StrategyCalcParamRecord, Numbers) == 164);

// OptimizeRange (37): the task every worker of an optimisation receives and
// the worker's slice of the combinations.
struct ParamConstraint {
  std::uint32_t First;
  std::uint32_t Second;
  char Relation;  // 'G' >=, 'L' <=, 'g' >, 'l' <, 'N' =
};
static_assert(sizeof(ParamConstraint) == 9);

struct OptimizeTask {
  std::uint32_t ParamCount;  // at most 30
  StrategyParam Params[30];
  double Start[30];
  double End[30];
  double Step[30];  // 0: the start value only
  std::uint32_t ConstraintCount;  // at most 30
  ParamConstraint Constraints[30];
};
static_assert(sizeof(OptimizeTask) == 5648);
static_assert(offsetof(OptimizeTask, Start) == 4654 && offsetof(OptimizeTask, End) == 4894 &&
              offsetof(OptimizeTask, Step) == 5134 && offsetof(OptimizeTask, ConstraintCount) == 5374 &&
              offsetof(OptimizeTask, Constraints) == 5378);

struct OptimizeRangeBody {
  OptimizeTask Task;
  std::uint32_t First;
  std::uint32_t Count;
};
static_assert(sizeof(OptimizeRangeBody) == 5656);

// ---- Records StrategyHost sends ----

// EZQU_TRD_LogRecordNotice (1024), UTF-8.
struct StrategyLogRecord {
  char Level;  // 'E' error, 'Y' engine notice, 'S' trade line, 'U' the script's line
  char Time[21];  // "%02d-%02d %02d:%02d:%02d"
  char Text[501];  // at most 500 bytes, line feeds replaced by blanks
};
static_assert(sizeof(StrategyLogRecord) == 523);
static_assert(offsetof(StrategyLogRecord, Time) == 1 && offsetof(StrategyLogRecord, Text) == 22);

// AlertNotice (1040), UTF-8.
struct StrategyAlertRecord {
  char Kind;  // 'N' order notice, 'I', 'W', 'E', 'S'
  char Time[21];  // "%04d-%02d-%02d %02d:%02d:%02d"
  char Text[501];
};
static_assert(sizeof(StrategyAlertRecord) == 523);
static_assert(offsetof(StrategyAlertRecord, Time) == 1 && offsetof(StrategyAlertRecord, Text) == 22);

// Prefix of StrategyBars (523) and StrategyBar (524); BarCount bars of 96
// bytes follow.
struct StrategyBarsHead {
  std::uint32_t StrategyId;
  std::uint32_t BarCount;
};
static_assert(sizeof(StrategyBarsHead) == 8);

// PlotSeriesNotice (525) and SignalNotice (529).
struct PlotDefinition {
  char Name[51];
  std::uint8_t Style;  // 0 vertical line, 1 numeric, 2 bar, 3 stick, 5 part line, 6 icon, 7 dot, 9 text
  std::int32_t Color;
  std::int32_t Width;
  char Axis;  // '1' or '0'
  std::uint8_t Reserved61[294];
  std::uint8_t SubChart;  // 0 to 5
  char Group[51];
  char Location;  // '0' main chart, '1' secondary chart
  std::uint32_t StrategyId;
};
static_assert(sizeof(PlotDefinition) == 412);
static_assert(offsetof(PlotDefinition, Style) == 51 && offsetof(PlotDefinition, Color) == 52 &&
              offsetof(PlotDefinition, Width) == 56 && offsetof(PlotDefinition, Axis) == 60 &&
              offsetof(PlotDefinition, SubChart) == 355 && offsetof(PlotDefinition, Group) == 356 &&
              offsetof(PlotDefinition, Location) == 407 && offsetof(PlotDefinition, StrategyId) == 408);

// One point of a plot series (IndicatorHubApi.h's PlotPoint is another
// layout). Extra depends on the series' Style.
struct StrategyPlotPoint {
  std::int32_t BarIndex;  // 1-based
  double Value;  // NaN: a gap at this bar
  std::uint8_t Extra[20];
};
static_assert(sizeof(StrategyPlotPoint) == 32);
static_assert(offsetof(StrategyPlotPoint, Value) == 4 && offsetof(StrategyPlotPoint, Extra) == 12);

// PlotPointNotice (526) body; FieldSize 32.
struct PlotPointNoticeBody {
  std::uint32_t StrategyId;
  char Name[51];
  std::uint32_t PointCount;  // always 1
  StrategyPlotPoint Point;
};
static_assert(sizeof(PlotPointNoticeBody) == 91);
static_assert(offsetof(PlotPointNoticeBody, PointCount) == 55 && offsetof(PlotPointNoticeBody, Point) == 59);

// TradeMark (530) body; FieldSize 123.
struct TradeMarkItem {
  std::uint32_t BarIndex;
  char Cont[101];
  char Direct;
  char Offset;
  double Price;
  std::uint64_t Qty;
};
static_assert(sizeof(TradeMarkItem) == 123);
static_assert(offsetof(TradeMarkItem, Direct) == 105 && offsetof(TradeMarkItem, Price) == 107 &&
              offsetof(TradeMarkItem, Qty) == 115);

struct TradeMarkBody {
  std::uint32_t StrategyId;
  char StrategyName[51];
  std::uint32_t MarkCount;  // always 1
  TradeMarkItem Mark;
};
static_assert(sizeof(TradeMarkBody) == 182);
static_assert(offsetof(TradeMarkBody, MarkCount) == 55 && offsetof(TradeMarkBody, Mark) == 59);

// StrategyStateNotice (533).
struct StrategyStateRecord {
  std::uint32_t StrategyId;
  char State;  // '0' running, '1' paused, '2' stopped, '3' ended
  char Phase;  // 'P', 'H', 'C'
};
static_assert(sizeof(StrategyStateRecord) == 6);

// OrderRequest (818).
struct QuantOrderReq {
  char UserNo[21];
  char Sign[21];
  char Cont[101];
  char OrderType;  // '1' market, '2' limit, '3' market stop, '4' limit stop
  char Reserved144;
  char ValidType;
  char ValidTime[21];
  char Direct;
  char Offset;
  char Hedge;
  double OrderPrice;
  double TriggerPrice;
  char TriggerMode;
  char TriggerCondition;
  std::uint32_t OrderQty;
  char StrategyType;
  char Remark[51];
  char AddOneIsValid;
};
static_assert(sizeof(QuantOrderReq) == 245);
static_assert(offsetof(QuantOrderReq, Sign) == 21 && offsetof(QuantOrderReq, Cont) == 42 &&
              offsetof(QuantOrderReq, OrderType) == 143 && offsetof(QuantOrderReq, ValidType) == 145 &&
              offsetof(QuantOrderReq, ValidTime) == 146 && offsetof(QuantOrderReq, Direct) == 167 &&
              offsetof(QuantOrderReq, Offset) == 168 && offsetof(QuantOrderReq, Hedge) == 169 &&
              offsetof(QuantOrderReq, OrderPrice) == 170 && offsetof(QuantOrderReq, TriggerPrice) == 178 &&
              offsetof(QuantOrderReq, TriggerMode) == 186 && offsetof(QuantOrderReq, TriggerCondition) == 187 &&
              offsetof(QuantOrderReq, OrderQty) == 188 && offsetof(QuantOrderReq, StrategyType) == 192 &&
              offsetof(QuantOrderReq, Remark) == 193 && offsetof(QuantOrderReq, AddOneIsValid) == 244);

// OrderModify (819). OrderCancel (820) carries the u32 order id alone.
struct QuantModifyReq {
  QuantOrderReq Order;
  std::uint32_t OrderId;
};
static_assert(sizeof(QuantModifyReq) == 249);
static_assert(offsetof(QuantModifyReq, OrderId) == 245);

// The order of a strategy signal in the simulated account.
struct SignalOrder {
  std::uint32_t OrderId;
  char UserNo[21];
  char Cont[101];
  char OrderType;
  char ValidType;
  char ValidTime[21];
  char Direct;
  char Offset;
  char Hedge;
  double Price;
  std::uint64_t Qty;
  std::uint64_t BarTime;
  std::uint32_t TradeDate;
  std::uint32_t BarIndex;
  std::uint32_t StrategyId;
  char StrategyName[51];
  char RunPhase;
};
static_assert(sizeof(SignalOrder) == 240);
static_assert(offsetof(SignalOrder, Cont) == 25 && offsetof(SignalOrder, OrderType) == 126 &&
              offsetof(SignalOrder, ValidTime) == 128 && offsetof(SignalOrder, Direct) == 149 &&
              offsetof(SignalOrder, Price) == 152 && offsetof(SignalOrder, Qty) == 160 &&
              offsetof(SignalOrder, BarTime) == 168 && offsetof(SignalOrder, TradeDate) == 176 &&
              offsetof(SignalOrder, BarIndex) == 180 && offsetof(SignalOrder, StrategyId) == 184 &&
              offsetof(SignalOrder, StrategyName) == 188 && offsetof(SignalOrder, RunPhase) == 239);

// TradeListAnswer (1105): a booked fill without its in-process match array.
struct TradeListRecord {
  SignalOrder Order;
  double Fee;
  double Margin;
  double Turnover;
  double CoverProfit;
  double NetProfit;
  double SlippageCost;
  std::uint64_t OpenRemainder;
  std::uint32_t FirstMatchIndex;  // of its first FillMatch; 0 when none
  std::uint64_t FirstMatchQty;
  std::uint64_t MatchCount;
  std::uint8_t Reserved;
};
static_assert(sizeof(TradeListRecord) == 317);
static_assert(offsetof(TradeListRecord, Fee) == 240 && offsetof(TradeListRecord, OpenRemainder) == 288 &&
              offsetof(TradeListRecord, FirstMatchIndex) == 296 && offsetof(TradeListRecord, FirstMatchQty) == 300 &&
              offsetof(TradeListRecord, MatchCount) == 308 && offsetof(TradeListRecord, Reserved) == 316);

// EquityAnswer (1089): the first 68 bytes of an equity point.
struct EquityRecord {
  std::uint32_t Index;
  std::uint64_t BarTime;
  std::uint32_t TradeDate;
  double Fee;
  double LongMargin;
  double ShortMargin;
  double Available;
  double ClosedEquity;
  double Equity;
  float Return;
};
static_assert(sizeof(EquityRecord) == 68);
static_assert(offsetof(EquityRecord, TradeDate) == 12 && offsetof(EquityRecord, Fee) == 16 &&
              offsetof(EquityRecord, Equity) == 56 && offsetof(EquityRecord, Return) == 64);

// One period's result (years, quarters, months, weeks, days). Its layout
// lists a reserved u32 at 64, inside GrossLoss (60..67) of a 68-byte
// record: GrossLoss keeps its eight bytes and there is no reserved field.
struct PeriodRecord {
  std::uint32_t Key;
  double Equity;
  double Profit;
  float Return;
  float WinRatio;
  float WinLossRatio;
  float ReturnChange;
  std::uint32_t Trips;
  std::uint32_t WinTrips;
  std::uint32_t LossTrips;
  std::uint32_t EvenTrips;
  double GrossProfit;
  double GrossLoss;
};
static_assert(sizeof(PeriodRecord) == 68);
static_assert(offsetof(PeriodRecord, Return) == 20 && offsetof(PeriodRecord, Trips) == 36 &&
              offsetof(PeriodRecord, GrossProfit) == 52 && offsetof(PeriodRecord, GrossLoss) == 60);

// StageAnswer (1073): a period record led by its list number (0 years ... 4 days).
struct StageRecord {
  std::uint8_t List;
  PeriodRecord Period;
};
static_assert(sizeof(StageRecord) == 69);

struct DayStreak {
  std::uint32_t Days;
  char Dates[51];  // "first - last" or "-"
};
static_assert(sizeof(DayStreak) == 55);

// ReportAnswer (1057) and the tail of BacktestResult (1059).
struct BacktestReport {
  double InitialFunds;
  char Contracts[501];
  char KLineType;
  std::int32_t KLineSlice;
  std::uint32_t FirstDate;
  std::uint32_t LastDate;
  std::uint32_t Days;
  double FinalFunds;
  std::int32_t FlatBars;
  std::uint32_t LongestFlatRun;
  float StdDev;
  float StdDevRatio;
  float Sharpe;
  float ProfitLossFactor;
  double MaxDrawdown;
  std::uint64_t MaxDrawdownLowTime;
  std::uint64_t MaxDrawdownBarTime;
  float MaxDrawdownRatio;
  std::uint64_t MaxDrawdownRatioLowTime;
  std::uint64_t MaxDrawdownRatioBarTime;
  float LowestEquityLossRatio;
  float AnnualToLossRatio;
  float Return;
  float AnnualReturn;
  float MonthlyReturn;
  float CompoundAnnualReturn;
  float CompoundMonthlyReturn;
  float WinRatio;
  float ProfitRatioWeighted;
  float ReturnRatioWeighted;
  double NetProfit;
  double GrossProfit;
  double GrossLoss;
  float ProfitFactor;
  double FloatProfit;
  std::uint32_t Trips;
  float WinTripRatio;
  std::uint32_t WinTrips;
  std::uint32_t LossTrips;
  std::uint32_t EvenTrips;
  double MeanTrip;
  double AverageWin;
  double AverageLoss;
  DayStreak AboveStreak;
  DayStreak BelowStreak;
  DayStreak RisingStreak;
  DayStreak FallingStreak;
  double PeakEquity;
  double LowestEquity;
  double FeeSum;
  double SlippageSum;
  double TurnoverSum;
  float MeanTripToDrawdown;
  float ReturnToDrawdown;
  double NetProfitPeak;
  double NetProfitFall;
  std::uint64_t Reserved1006;
  float NetProfitFallRatio;
  std::uint64_t NetProfitFallTime;
};
static_assert(sizeof(BacktestReport) == 1026);
static_assert(offsetof(BacktestReport, Contracts) == 8 && offsetof(BacktestReport, KLineType) == 509 &&
              offsetof(BacktestReport, KLineSlice) == 510 && offsetof(BacktestReport, Days) == 522 &&
              offsetof(BacktestReport, FinalFunds) == 526 && offsetof(BacktestReport, StdDev) == 542 &&
              offsetof(BacktestReport, MaxDrawdown) == 558 && offsetof(BacktestReport, MaxDrawdownRatio) == 582 &&
              offsetof(BacktestReport, LowestEquityLossRatio) == 602 && offsetof(BacktestReport, Return) == 610 &&
              offsetof(BacktestReport, WinRatio) == 630 && offsetof(BacktestReport, NetProfit) == 642 &&
              offsetof(BacktestReport, ProfitFactor) == 666 && offsetof(BacktestReport, FloatProfit) == 670 &&
              offsetof(BacktestReport, Trips) == 678 && offsetof(BacktestReport, MeanTrip) == 698 &&
              offsetof(BacktestReport, AboveStreak) == 722 && offsetof(BacktestReport, BelowStreak) == 777 &&
              offsetof(BacktestReport, RisingStreak) == 832 && offsetof(BacktestReport, FallingStreak) == 887 &&
              offsetof(BacktestReport, PeakEquity) == 942 && offsetof(BacktestReport, MeanTripToDrawdown) == 982 &&
              offsetof(BacktestReport, NetProfitPeak) == 990 && offsetof(BacktestReport, Reserved1006) == 1006 &&
              offsetof(BacktestReport, NetProfitFallRatio) == 1014 &&
              offsetof(BacktestReport, NetProfitFallTime) == 1018);

// BacktestResult (1059): one parameter combination's result.
struct OptimizeResult {
  std::uint32_t ParamCount;
  StrategyParam Param[30];
  BacktestReport Report;
};
static_assert(sizeof(OptimizeResult) == 5680);
static_assert(offsetof(OptimizeResult, Report) == 4654);

// StrategyPositions (1120): one strategy position row.
struct StrategyPositionRow {
  char UserNo[21];
  char Cont[101];
  char Hedge;
  std::uint64_t LongTodayQty;
  std::uint64_t LongQty;
  double LongPrice;
  std::uint64_t ShortTodayQty;
  std::uint64_t ShortQty;
  double ShortPrice;
  double LongMargin;
  double ShortMargin;
  double FloatProfit;
  double FeeTotal;
  std::uint8_t Reserved203[8];
  std::uint64_t RealLongTodayQty;
  std::uint64_t RealLongQty;
  double RealLongPrice;
  std::uint64_t RealShortTodayQty;
  std::uint64_t RealShortQty;
  double RealShortPrice;
  double Equity;
  double Available;
};
static_assert(sizeof(StrategyPositionRow) == 275);
static_assert(offsetof(StrategyPositionRow, LongTodayQty) == 123 && offsetof(StrategyPositionRow, FeeTotal) == 195 &&
              offsetof(StrategyPositionRow, RealLongTodayQty) == 211 &&
              offsetof(StrategyPositionRow, RealShortTodayQty) == 235 && offsetof(StrategyPositionRow, Equity) == 259 &&
              offsetof(StrategyPositionRow, Available) == 267);

#pragma pack(pop)

}  // namespace korvane
