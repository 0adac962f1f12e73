// The trade records that travel on the client pipes: order requests and
// order rows, fills, positions, funds and login states, plus the small
// answers every order request and server-side order request gets.
// Texts are zero-terminated in the client's narrow code page unless a field
// says UTF-8; all records are packed and little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

#pragma pack(push, 1)

// Request of 0x3032 and the head of several other order requests: the first
// 357 bytes of TOrderData.
struct TOrderInsertReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char OrderWay;
  char OrderType;
  char ValidType;
  char ValidTime[21];
  char Direct;
  char Offset;
  char Hedge;
  double OrderPrice;
  std::int32_t OrderQty;
  char Offset2;
  double OrderPrice2;
  std::int32_t OrderQty2;
  char Hedge2;
  char QuoteRequestNo[21];
  double TriggerPrice;
  char TriggerMode;
  char TriggerCondition;
  char StrategyType;
  char Remark[51];
  char AddOneIsValid;
  char ForceClose;
  std::int32_t MinQty;
  std::int32_t ReqQty2;
  std::int32_t ReqQty3;
  char ReqFlag3;
  char ReqFlag4;
  char ReqFlag5;
  char ReqCode1[11];
  double ReqPrice1;
  char ReqFlag6;
  char ReqFlag7;
  char ReqFlag8;
  double ReqValue1;
  char ReqText2[31];  // the hub keeps 22 characters
};
static_assert(sizeof(TOrderInsertReq) == 357);

// Request of 0x6153, a fast order's check: the order head, then how the
// server prices and sizes it (the kind and ticks name the price, the ratio
// scales the contract's default quantity).
struct OrderCheckReq {
  TOrderInsertReq Order;
  std::int32_t Version;      // 32
  std::int32_t Flags;        // 0x10 on every request, 0x1 for a back-hand
  std::uint8_t Reserved365[64];
  std::int32_t PriceKind;    // 0 last, 1 counterparty, 2 queue, 3 market, 4 the price at 170
  std::int32_t PriceTicks;   // signed ticks that go with the kind
  std::uint8_t AutoOffset;   // 1 when the offset is 'N'
  std::uint8_t CtrlDown;     // 1 when Ctrl was held as the key fired
  double Ratio;
};
static_assert(sizeof(OrderCheckReq) == 447);
static_assert(offsetof(OrderCheckReq, Version) == 357 && offsetof(OrderCheckReq, Flags) == 361);
static_assert(offsetof(OrderCheckReq, PriceKind) == 429 && offsetof(OrderCheckReq, PriceTicks) == 433);
static_assert(offsetof(OrderCheckReq, AutoOffset) == 437 && offsetof(OrderCheckReq, CtrlDown) == 438);
static_assert(offsetof(OrderCheckReq, Ratio) == 439);

// The stops a condition order request (0x6100) attaches to the position its
// order opens: entries from index 0, StopCount of them used.
struct TConditionStops {
  std::int32_t StopVersion;  // 64
  std::int32_t Reserved;
  std::int32_t StopCount;  // 1-4
  char StopKind[4];        // 'S', 'L', 'R', 'B', 'E', 'G', 'F', 'H'
  double StopPrice[4];     // a price, or a distance in price units
  char StopPriceKind[4];   // 'P' a price, 'D' a distance
  char StopOrderPriceMode[4];        // the fired order's PriceMode
  std::int32_t StopOrderTicks[4];    // ticks added to its reference price
};
static_assert(sizeof(TConditionStops) == 72);

// 0x6100: the order ('X' held until its condition, 'N' placed at once) and its stops.
struct TConditionOrder {
  TOrderInsertReq Order;
  TConditionStops Stops;
};
static_assert(sizeof(TConditionOrder) == 429);

// An order row (0x3031, 0x3042 and the order tables).
struct TOrderData {
  TOrderInsertReq Insert;
  char OrderState;
  std::int32_t OrderId;
  char OrderNo[21];
  char SystemNo[51];
  char ParticipantNo[11];
  char TraderNo[11];
  char OperNo[21];
  char InsertTime[21];
  char UpdateDateTime[21];
  char UpdateTime[21];  // the hub's last-state time, or the insert time while that is empty
  double MatchPrice;
  std::int32_t MatchQty;
  std::int32_t WorkingQty;
  double MatchPrice2;
  std::int32_t MatchQty2;
  std::int32_t ErrorCode;
  char ErrorText[201];  // UTF-8
  char StateFlag1;
  char IsDeleted;
  char StateFlag3;
  std::int32_t StateValue2;
  char LocalNo[21];
  char SystemNo2[51];
  char StateText1[11];
  std::uint8_t LinkFlag1;  // from the order's link record, 0 without one
  std::uint8_t LinkFlag2;
  char LinkText1[51];
  char LinkText2[21];
  char LinkText3[21];
  char StoreFlag;
};
static_assert(sizeof(TOrderData) == 959);

// Request of OrderInputReq 0x303E: an order entered by hand into the hub.
struct TOrderInputReq {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char OrderWay;
  char OrderType;
  char ValidType;
  char ValidTime[21];
  char Direct;
  char Offset;
  char Hedge;
  double OrderPrice;
  std::int32_t OrderQty;
  char Offset2;
  double OrderPrice2;
  char ParticipantNo[11];
  char QuoteRequestNo[21];
  std::uint8_t Reserved329;
  char OrderNo[21];
  char SystemNo[51];
  char SystemNo2[51];
  double MatchPrice;
  double MatchPrice2;
  std::int32_t MatchQty;
  std::int32_t MatchQty2;
  double TriggerPrice;
  char AddOneIsValid;
  char ForceClose;
  char OrderState;
};
static_assert(sizeof(TOrderInputReq) == 382);

// Request of OrderModifyReq: the new values and the hub id of the order.
struct TOrderModifyReq {
  TOrderInsertReq Insert;
  std::uint32_t OrderId;
};
static_assert(sizeof(TOrderModifyReq) == 361);

struct TOrderMarkReq {
  std::uint32_t OrderId;
  char Mark;
  char MarkText[51];
};
static_assert(sizeof(TOrderMarkReq) == 56);

// A fill row (0x3051, 0x3052 and the fill tables).
struct TMatchData {
  char MatchNo[21];
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char OrderWay;  // of the fill's order, 0 without one
  char Direct;
  char Offset;
  char Hedge;
  std::int32_t MatchNumber;
  char MatchFlag1;
  char OrderNo[21];
  char SystemNo[51];
  char MatchDateTime[21];
  char MatchDateTime2[21];
  double MatchPrice;
  std::int32_t MatchQty;
  char CurrencyNo[21];
  double MatchFee;
  double Premium;
  double MatchValue2;
  char MatchText1[11];
  char MatchFlag4;
  char Deleted;
  double MatchValue4;
  // The fill's order, zero without one.
  double OrderPrice;
  char OrderType;
  char OrderLocalNo[21];
  char OrderSystemNo[51];
  char OrderParticipantNo[11];
  char OrderTraderNo[11];
  char SpreadFlag;  // 'C' for an order of a combination type, else 'S'
  double MatchValue3;
};
static_assert(sizeof(TMatchData) == 477);

// A position row (0x3061, 0x3062 and the position tables).
struct TPositionData {
  char PositionNo[51];
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Direct;
  char Hedge;
  std::int32_t PositionNumber1;
  char PositionFlag1;
  char IsCombDerived;
  char MatchNo[21];
  char OpenDate[21];
  char PositionText1[11];
  char CurrencyNo[21];
  double Deposit;
  double Deposit2;
  std::int32_t PositionQty;
  std::int32_t PrePositionQty;
  double OpenPrice;
  double ProfitCalcPrice;
  double PreSettlePrice;
  double FloatProfit;
  double FloatProfitTrade;
  std::int32_t PositionNumber2;
  char PositionText2[11];
  double PositionValue2;
  double PositionValues[6];
  double PositionValue1;
  double PositionValue3;
  char PositionType;
  char PositionText3[21];
  double PositionValue4;
};
static_assert(sizeof(TPositionData) == 457);

// A position request: a position row and one more byte.
struct TPositionReq {
  TPositionData Position;
  std::uint8_t Flag;
};
static_assert(sizeof(TPositionReq) == 458);

// A funds row (0x3021, 0x3022 and the funds table).
struct TMoneyData {
  char UserNo[21];
  char Sign[21];
  char CurrencyNo[21];
  std::uint8_t Reserved63[8];
  double FrozenFee;
  double FrozenDeposit;
  double Fee;
  double Deposit;
  double FloatProfit;
  double FloatProfitTBT;
  double CoverProfit;
  double CoverProfitTBT;
  double PreBalance;
  double PrevEquity;
  double PreAvailable;
  double StaticEquity;
  double Equity;
  double Available;
  double CanCashOut;
  double OptionEquity;
  double OptionMarketValue;
  double PremiumIn;
  double PremiumOut;
  double OptionPremium;
  double CashIn;
  double CashOut;
  double NetCashInOut;
  double Deduction;
  double ReserveBalance;
  double RiskRate;
  double RiskRateInverse;
  double NetProfit;
  double ReturnRate;
  char UpdateTime[21];
  double MortgageValues[6];
  double MoneyValue436;
  double SpecProductValues[6];
  double MoneyValue188;
  double MoneyValue196;
  double MoneyValue543;
  double AdjustFund;
};
static_assert(sizeof(TMoneyData) == 460);

// Login state of a trade session (0x3005, 0x3006).
struct TLoginInfo {
  char UserNo[21];
  char Sign[21];
  char UserText[41];  // UTF-8
  char TradeApi[21];
  char TradeDate[11];
  // In a login list 2 logged in, 10 otherwise. 0x3006 carries the event's
  // state instead: 0 connected, 2 the login answer
  // (refused when the error code at byte 209 is not 0; its text, UTF-8, at
  // byte 213), the init steps up to 8 ready, 9 logged out, 10 disconnected.
  std::uint8_t LoginState;
  std::uint8_t Rights[64];
  char UserType;
  char Password[21];
  std::uint8_t IsReady;    // the session reached its ready step
  std::uint8_t IsLoginOk;
  std::uint8_t IsCloud;
  std::int32_t ReadyCount;
  std::int32_t ErrorCode;  // of the login answer or the disconnection
  char ErrorText[201];     // UTF-8
  char CompanyNo[11];
  char SiteAddrNo[21];
  std::uint32_t HasCloudText;
  char CloudText[201];  // UTF-8
  char ExtNo[11];
  char ExtText1[21];
  std::int32_t ExtValue;
  char ExtText2[21];
  char OpenExtra[21];
};
static_assert(sizeof(TLoginInfo) == 729);

// Body of the answers to the order requests: what the hub call returned for
// the insert-like requests, 0 for the others.
struct TReqResult {
  std::int32_t Result;
  std::uint32_t Reserved;
};
static_assert(sizeof(TReqResult) == 8);

// The usual answer of the server-side order requests.
struct TServerRsp {
  std::int32_t Result;
  std::uint8_t Reserved[201];
};
static_assert(sizeof(TServerRsp) == 205);

#pragma pack(pop)

}  // namespace korvane
