// NativeGateway, the trade hub: its records (sessions, orders, fills,
// positions, funds and the account records around them), the request
// interface ITradeApi, the store's read interface ITradeData and the event
// interface ITradeSpi that every subscriber implements.
//
// Records without pointers cross plug-in boundaries and keep their fixed,
// packed layout. Records that link to other records (TOrder, TMatch,
// TPosition, TMoney, TUserInfo, the order-link record) live only inside the
// server process and take their natural layout; use their fields by name.
#pragma once
#include <cstdint>

#include "korvane/ContractKey.h"
#include "korvane/DataContainer.h"

namespace korvane {

struct TCommodity;  // MarketFeed's commodity entry (VornApi.h)

// Hub result codes.
inline constexpr int kHubRefused = 953001;
inline constexpr int kHubNoAdapter = 953002;
inline constexpr int kHubNotOffered = 953003;
inline constexpr int kHubPending = 953004;
inline constexpr int kHubOrderLimit = 953005;
inline constexpr int kHubNoSite = 953011;
inline constexpr int kHubForceCloseModify = 953018;

// Initialisation step at which a session is ready.
inline constexpr int kTipReady = 26;

#pragma pack(push, 1)

// ---- Session and account records -----------------------------------------

struct TLogin {
  char Sign[21];
  char Address[40];
  std::uint16_t Port;
  char ServerType;  // AddressKind ('n' name server)
  char SiteAddrNo[21];
  std::uint8_t AltInfo[8];
  char AltAddress[40];
  std::uint16_t AltPort;
  char AltText[24];
  char CompanyNo[11];
  char BrokerNo[11];
  char UserNo[21];
  char PswState;  // PswKind
  char Password[31];
  char NewPassword[31];
  char SiteAuth[31];
  char TradeApi[51];
  char UserType;
  char UserText[21];
  std::uint8_t LoginData[51];
  char LoginText1[40];
  std::uint16_t LoginValue;
  char LoginTime[21];
  char LoginText2[21];
  char LoginMessage[201];
  char TradeDate[11];  // TradingDay
  char LoginText3[21];
  char LoginText4[21];
  char LoginText5[21];
  char LoginText6[25];
  std::int32_t Status;
  char PswChange;  // LoginAction
  char LoginOk;
  std::int32_t LoginState;
  std::uint8_t Rights[64];
  std::int32_t OpenCount;
  std::uint8_t Reserved882[26];
  std::uint8_t OpenSeq;
  std::uint16_t Port2;
  char SiteText2[21];  // LinkType
  char AuthCode[51];
  char AppId[33];
  char ProductInfo[11];
  char CloudSign[21];
  char CloudCompanyNo[11];
  char CloudSiteNo[21];
  char CloudAddress[40];
  std::uint16_t CloudPort;
  char Cloud;
  std::int32_t ErrorCode;
  char ErrorText[201];
  std::int32_t CloudResult;
  char CloudText[201];
  char ExtNo[11];
  char ExtText1[21];
  std::int32_t ExtValue;
  char ExtText2[21];
  char OpenExtra[21];  // Pin
  char Address3[40];   // CertAddress
  std::uint16_t Port3;  // CertPort
  // In-process only (the client's login record does not carry them): the
  // terminal the session was opened from. Every open fills them; the merge
  // of a connect event takes them from the adapter's copy.
  char ClientIp[33];        // first non-loopback IPv4 address
  std::uint16_t ClientPort;  // 0
  char ClientMac[21];       // its MAC address, "%02X-..." form
  char ClientLoginTime[9];  // "%H:%M:%S"
};
// The first 1,653 bytes are the session record the adapters and the client's
// login record agree on; the client fields follow.
inline constexpr int kLoginWireSize = 1653;
static_assert(sizeof(TLogin) == 1653 + 33 + 2 + 21 + 9);

// A trade site of the access service. Texts are GBK unless named; the hub
// reads SiteAuth's text only (at most 20 characters), and the login's site
// catalogue keeps its own fields in SiteAuth's later bytes: record byte 252
// 'T' for a site of the third family, 295 the site order (i16), 297 the
// group code char[11], 308 the group name char[51] (UTF-8), 359 the group
// order (i16). SiteText2 is the site's certificate kind.
struct TSiteInfo {
  char CompanyNo[11];
  std::uint8_t Reserved11[51];  // the company name, UTF-8
  char SiteAddrNo[21];
  std::uint8_t Reserved83[51];  // the site name, UTF-8
  char ServerType;
  char TradeApi[21];
  char UserType;
  char Address[51];
  std::uint16_t Port;
  char BrokerNo[21];
  char SiteAuth[130];
  std::uint16_t Port2;
  char SiteText2[21];
  char AuthCode[51];
  char CloudCompanyNo[62];
  char CloudSiteNo[144];
  char CloudAddress[51];
  std::uint16_t CloudPort;
  char Address3[51];
  std::uint16_t Port3;
};
static_assert(sizeof(TSiteInfo) == 747);

struct TErrorInfo {
  char Sign[21];
  char UserNo[21];
  char Source[21];
  std::int32_t Request;
  std::int32_t ErrorCode;
  char ErrorText[201];
};
static_assert(sizeof(TErrorInfo) == 272);

struct TUserCurrency {
  char Sign[21];
  char UserNo[21];
  std::uint8_t Reserved42[21];
  char CurrencyNo[11];
  char IsBase;
  double ExchangeRate;
};
static_assert(sizeof(TUserCurrency) == 83);

struct TCfmmcToken {
  char Sign[21];
  char ParticipantNo[11];
  char AccountNo[21];
  std::int32_t KeyId;
  char Token[21];
  std::uint8_t Reserved78[205];
};
static_assert(sizeof(TCfmmcToken) == 283);

// Head of a broker notice; TextLength bytes of text and a zero follow.
struct TNotice {
  char Sign[21];
  std::int32_t Seq;
  char UserNo[21];
  char Kind[2];
  char BrokerNo[11];
  char SendTime[21];
  std::uint8_t Reserved80[21];
  char Title[101];
  std::int32_t TextLength;
};
static_assert(sizeof(TNotice) == 206);

struct TExchangeState {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[10];
  char StateTime[21];
  char State;
};
static_assert(sizeof(TExchangeState) == 65);

struct TCalcParam {
  char Sign[21];
  TLegKey Contract;
  char UserNo[21];
  char CurrencyNo[21];
  double OpenFeeRate;
  double CloseFeeRate;
  double CloseTodayFeeRate;
  double OpenFeePerLot;
  double CloseFeePerLot;
  double CloseTodayFeePerLot;
  double ClosePrevFeeRate;
  double ClosePrevFeePerLot;
  double SpecLongMarginRate;
  double SpecLongMarginPerLot;
  double SpecShortMarginRate;
  double SpecShortMarginPerLot;
  double HedgeLongMarginRate;
  double HedgeLongMarginPerLot;
  double HedgeShortMarginRate;
  double HedgeShortMarginPerLot;
  double ArbLongMarginRate;
  double ArbLongMarginPerLot;
  double ArbShortMarginRate;
  double ArbShortMarginPerLot;
  double MakerLongMarginRate;
  double MakerLongMarginPerLot;
  double MakerShortMarginRate;
  double MakerShortMarginPerLot;
  std::uint8_t Reserved301[4];
  std::uint8_t Complete;
};
static_assert(sizeof(TCalcParam) == 306);

// Look-up key of FindCalcParam: the first 88 bytes of TCalcParam.
struct TCalcParamKey {
  char Sign[21];
  TLegKey Contract;
  char UserNo[21];
};
static_assert(sizeof(TCalcParamKey) == 88);

struct TBankAccount {
  char Sign[21];
  char UserNo[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  char BankName[51];
  char BankFlags[2];
};
static_assert(sizeof(TBankAccount) == 178);

struct TTradeCommodity {
  char CommodityKey[21];
  char ExchangeNo[11];
  char CurrencyNo[11];
  double ContractSize;
  char OptionFlag;
  char CommodityFlags[2];
  char CoverMode;
  double PriceTick;
  std::uint16_t Denominator;
  float PriceFactor;
  double PriceFactor2;
};
static_assert(sizeof(TTradeCommodity) == 77);

struct TTradeContract {
  char ContractNo[101];
  char CommodityKey[21];
  char ExchangeNo[11];
  char BrokerContractNo[101];
};
static_assert(sizeof(TTradeContract) == 234);

struct THisQry {
  char UserNo[21];
  char BeginDate[11];
  char EndDate[11];
};
static_assert(sizeof(THisQry) == 43);

struct TBankBalance {
  char Sign[21];
  char UserNo[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  double BankBalance;
  std::int32_t ErrorCode;
  char ErrorText[201];
};
static_assert(sizeof(TBankBalance) == 338);

struct TBankTransfer {
  char Sign[21];
  char UserNo[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  char TransferDirect;
  double TransferAmount;
  char TransferState;
  std::int32_t BankSerialNo;
  std::int32_t TransferSerialNo;
  char TransferTime[21];
  double BrokerFee;
  double CustomerFee;
  std::int32_t ErrorCode;
  char ErrorText[201];
  char TransferSource;
};
static_assert(sizeof(TBankTransfer) == 386);

// Bank requests of QryBankBalance (167 bytes) and BankTransfer (176 bytes).
struct TBankBalanceReq {
  char Sign[21];
  char UserNo[21];
  char BankNo[11];
  char BankAccount[51];
  char CurrencyNo[21];
  char FundPassword[21];
  char BankPassword[21];
};
static_assert(sizeof(TBankBalanceReq) == 167);

struct TBankTransferReq {
  TBankBalanceReq Account;
  char TransferDirect;  // 'I' into the trading account, 'O' to the bank
  double TransferAmount;
};
static_assert(sizeof(TBankTransferReq) == 176);

// The first extension request (InsertExt1) with up to four legs.
struct TExt1Insert {
  char Text0[21];  // begins with the sign
  char Text21[21];
  char Text42[101];
  char LegText[4][51];
  char Text347[51];
  std::int32_t LegCount;
  char Ext1Type;  // 'A'-'D', '1'-'4', '0', 'E'
  std::uint8_t LegByte1[4];
  std::int32_t LegValue1[4];
  std::int32_t Value423;
  char Text427[51];
  std::uint8_t Byte478;
  std::uint8_t LegByte2[4];
  std::uint8_t LegByte3[4];
  std::uint8_t LegByte4[4];
  double LegValue2[4];
  std::uint8_t RequestState;  // the hub writes 'E'
  std::uint8_t Byte524;
  std::uint8_t LegByte5[4];
  std::int32_t Value529;
  std::int32_t Value533;
  double Value537;
  std::uint8_t Byte545;
  std::uint8_t Byte546;
  std::uint8_t Byte547;
  std::uint8_t LegByte6[4];
  double Value552;
  std::uint8_t Byte560;
  std::uint8_t Byte561;
  std::uint32_t RecordId;  // written by the hub
  std::uint8_t Block566[16];
  std::uint8_t Block582[16];
  std::uint8_t LegByte7[4];
  double LegValue3[4];
  double LegValue4[4];
  std::int32_t Value666;
  std::uint8_t Byte670;
  std::int32_t Value671;
  std::int32_t Value675;
  std::uint8_t Byte679;
  double Value680;
  double Value688;
  double Value696;
  double Value704;
};
static_assert(sizeof(TExt1Insert) == 712);

// The stored record of the first extension request (event 86).
struct TExt1Record {
  TExt1Insert Insert;
  char KeyText[21];
  char Text733[21];
  char State;  // '0' new, 'B' refused, else the order-state letters
  char Text755[201];
  std::int32_t Value956;
  std::uint8_t Reserved960[42];
  std::uint8_t Byte1002;
  std::uint8_t Reserved1003[22];
  std::int32_t LegValue5[4];
  std::int32_t LegValue6[4];
};
static_assert(sizeof(TExt1Record) == 1057);

// The second extension request (InsertExt2).
struct TExt2Insert {
  char Sign[21];
  char UserNo[21];
  char Text1[51];  // 50 characters
  char Flag1;
  char Flag2;      // the hub writes 'E' here
  char Flag3;
  char Text2[21];
  char Flag4;
  char Flag5;
  char Flag6;
  char ParamKind;  // 'A'-'L'
  char Flag7;
  double Value;
  std::uint32_t Count;
  std::uint8_t Params[32];
  char Text3[50];  // not terminated when full
};
static_assert(sizeof(TExt2Insert) == 216);

// The stored record of the second extension request (event 92).
struct TExt2Record {
  TExt2Insert Insert;
  std::uint32_t RecordId;
  char KeyText[21];
  char Text241[21];
  char Text262[21];
  char State;  // '0' new, 'B' refused, 'L', 'R', 'S' ...
  std::int32_t Value284;
  std::int32_t Value288;
  double Value292;
  double Value300;
  double Value308;
  char Text316[11];
  std::int32_t Value327;
  std::int32_t Value331;
  std::int32_t Value335;
  char Text339[201];
};
static_assert(sizeof(TExt2Record) == 540);

// The hub record of event 88: a stock-option account's lock position of one
// underlying, Values by the LockValue slots.
struct TEvent88Record {
  TLegSignKey Key;
  char UserNo[21];
  char Text88[51];
  std::int32_t Values[4];
};
static_assert(sizeof(TEvent88Record) == 155);
enum LockValue : int { kLockableQty = 0, kUnlockableQty = 1, kLockedQty = 2, kCoveredQty = 3 };

struct TExt2Action {
  std::uint32_t RecordId;
  char Action;
};
static_assert(sizeof(TExt2Action) == 5);

// ---- Order, fill, position and funds records -----------------------------

struct TOrderInsert {
  char Sign[21];
  TContractKey Contract;
  char UserNo[21];
  char OrderType;
  char OrderWay;
  char ValidType;
  char ValidTime[21];
  char ForceClose;
  char Direct;
  char Offset;
  char Hedge;
  double OrderPrice;
  double TriggerPrice;
  char TriggerMode;
  char TriggerCondition;
  std::int32_t OrderQty;
  std::int32_t ReqQty1;  // MinQty
  std::int32_t ReqQty2;  // MinVolume
  std::int32_t ReqQty3;  // OrderParamB
  char Offset2;
  double OrderPrice2;
  std::int32_t OrderQty2;
  char Hedge2;
  std::uint8_t Reserved187[4];
  char QuoteRequestNo[21];  // EnquiryNo
  char StrategyType;
  char Remark[51];
  char ReqFlag2;
  char ReqFlag3;
  std::int32_t RefOrderId;
  char ReqFlag4;      // AutoFlag
  char ReqFlag5;      // PriceMode
  char ReqCode1[11];  // StrategyCode
  double ReqPrice1;   // StrategyCondPrice
  char ReqFlag6;      // StrategyCondA
  char ReqFlag7;      // StrategyCondB
  char ReqFlag8;      // StrategyPriceKind
  double ReqValue1;   // StrategyPrice
  char ReqText2[23];
  // In-process only: filled from the pipe request where it carries them.
  char AutoClose;          // exercise orders: 'Y' closes the position itself; 'N' by default
  std::uint8_t BestPrice;  // 1 = at the best price; 0 by default
};
// The first 325 bytes are the request layout the adapters' brokers agree on.
inline constexpr int kOrderInsertWireSize = 325;
static_assert(sizeof(TOrderInsert) == 327);

struct TOrderModify {
  TOrderInsert Insert;
  std::int32_t OrderId;
  std::uint8_t Carried;
};
static_assert(sizeof(TOrderModify) == 332);

struct TCombPosition {
  char Sign[21];
  TContractKey Contract;
  char CombNo[51];
  char UserNo[21];
  char Direct;
  char Hedge;
  char Hedge2;  // of the second leg
  double CombPrice;
  std::int32_t CombQty;
  double CombAmount;
};
static_assert(sizeof(TCombPosition) == 185);

struct TOptionMargin {
  TLegSignKey Contract;
  char Sign[21];
  char UserNo[21];
  char Hedge;
  double QueryValue;
  std::int32_t MaxQty;
  double MarginPerLot;
  double FixedMargin;
};
static_assert(sizeof(TOptionMargin) == 138);

// Position price update, event 38 (also made by the hub's profit worker).
struct TPositionPrice {
  std::uint8_t Kind;  // 1, 'D' or 'E' from the hub; the producer's own value otherwise
  char Sign[21];
  char PositionNo[51];
  double PreSettlePrice;
  std::uint8_t Reserved81[16];
  double CalcPrice;  // last price, else the previous settlement price; 0 asks for a registration
  std::uint8_t Reserved105[24];  // option price of other producers
  char UpdateTime[9];            // "%H:%M:%S"
  double UnderlyingPrice;        // adapters may send the underlying's price; 0 from the hub
};
static_assert(sizeof(TPositionPrice) == 146);
static_assert(offsetof(TPositionPrice, UnderlyingPrice) == 138);
using TPositionNotice = TPositionPrice;  // the adapters' name (Kind 1, Sign, PositionNo)

// Summary price update, event 71.
struct TSummaryPrice {
  char Sign[21];
  TLegKey Contract;
  char UserNo[21];
  double PreSettlePrice;
  double CalcPrice;
};
static_assert(sizeof(TSummaryPrice) == 104);

// Working quantities of one account, contract and hedge (the hub keeps them
// from the working orders; a position total's closable quantity reads them).
struct TWorkingQty {
  char Sign[21];
  TLegKey Contract;
  char UserNo[21];
  std::int32_t BuyQty;             // all working buys
  std::int32_t SellQty;            // all working sells
  std::int32_t BuyOpenQty;
  std::int32_t BuyCoverQty;
  std::int32_t BuyCoverTodayQty;
  std::int32_t SellOpenQty;
  std::int32_t SellCoverQty;
  std::int32_t SellCoverTodayQty;
  char Hedge;
};
static_assert(sizeof(TWorkingQty) == 121);

// Margin of one account and currency: the sums of its position details'
// Deposit by direction. The contract fields come from the first detail.
struct TAccountMargin {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
  char CurrencyNo[11];
  char UserNo[21];
  double BuyMargin;
  double SellMargin;
};
static_assert(sizeof(TAccountMargin) == 92);

// Position counts of one account: sums of PositionQty and PrePositionQty over
// its details, by direction.
struct TPositionCount {
  char UserNo[21];
  char Sign[21];
  std::int32_t BuyQty;
  std::int32_t SellQty;
  std::int32_t BuyPreQty;
  std::int32_t SellPreQty;
};
static_assert(sizeof(TPositionCount) == 58);

// Contract summary (event 71) and commodity summary (event 72), made only by
// the hub. A commodity summary leaves the contract number, strike and option
// letter empty; CommodityType 'B' is stored as 'F'. The two links are
// in-process pointers (natural 64-bit width after the 256 bytes of values).
struct TPositionSummary {
  char Sign[21];
  TLegKey Contract;
  char UserNo[21];
  double PositionPrice;    // average price of the net position
  std::int32_t PositionQty;  // long minus short
  double HisNetPrice;
  std::int32_t HisNetQty;  // HisPosQtyBuy - HisPosQtySell
  double HisPosPriceBuy;
  std::int32_t HisPosQtyBuy;
  double HisPosPriceSell;
  std::int32_t HisPosQtySell;
  double MatchPriceBuyT;
  std::int32_t MatchQtyBuyT;
  double MatchPriceSellT;
  std::int32_t MatchQtySellT;
  double ProfitCalcPrice;  // last price applied, 0 until one arrives
  double FloatProfit;      // FloatProfitPos + CoverProfit
  double FloatProfitPos;
  double CoverProfit;
  double TotalPriceBuyT;   // broker-reported totals: hedge 'T' ...
  std::int32_t TotalQtyBuyT;
  std::int32_t TotalPreQtyBuyT;
  double TotalPriceSellT;
  std::int32_t TotalQtySellT;
  std::int32_t TotalPreQtySellT;
  double TotalPriceBuy;    // ... and every other hedge
  std::int32_t TotalQtyBuy;
  std::int32_t TotalPreQtyBuy;
  double TotalPriceSell;
  std::int32_t TotalQtySell;
  std::int32_t TotalPreQtySell;
  const TCommodity* Commodity;  // multiplier source; may be null
  const TLogin* Login;          // the account's session; may be null
};
static_assert(sizeof(TPositionSummary) == 272);  // 256 bytes of values, two links

#pragma pack(pop)

// ---- In-process records with links (natural layout) ----------------------

struct TOrder;

// The hub's order-link record (event 51).
struct TOrderLinkInfo {
  std::uint32_t Id;
  std::uint8_t LinkFlag1;
  std::uint8_t LinkFlag2;
  char LinkText1[51];
  char LinkText2[21];
  char LinkText3[21];
  const TOrder* Order;
};

struct TOrder {
  TOrderInsert Insert;  // the request the order was made from
  std::int32_t OrderId;
  std::uint8_t Reserved329;
  char OrderNo[21];
  char LocalNo[21];
  char SystemNo[51];
  char SystemNo2[51];  // ExchangeSystemNo
  char StateText1[11];
  char ParticipantNo[11];
  char TraderNo[11];
  char OperNo[21];          // InsertNo
  char InsertDateTime[21];  // InsertTime
  char UpdateDateTime[21];  // UpdateTime
  char LastDateTime[21];
  char OrderState;
  double MatchPrice;
  std::int32_t MatchQty;
  std::int32_t WorkingQty;
  double MatchPrice2;
  std::int32_t MatchQty2;
  std::int32_t ErrorCode;
  char ErrorText[201];
  char StateFlag1;  // CancelExclusionFlag
  char IsDeleted;   // Hidden
  char StateFlag2;
  char StateFlag3;  // OrderMark (the mark-order request's letter)
  std::uint32_t StateValue2;
  char OrderCurrencyNo[21];
  char OrderCurrencyNo2[21];
  std::uint8_t Reserved875[27];
  const TCommodity* Commodity;
  const TOrderLinkInfo* LinkInfo;
  char StoreFlag;
  char UpdateNo[21];  // the user who changed it last (in-process only)
};

struct TMatch {
  char Sign[21];
  TLegKey Contract;
  char MatchNo[21];
  char UserNo[21];
  char MatchWay;
  char Direct;
  char Offset;
  char Hedge;
  std::int32_t MatchNumber;  // stream number
  char MatchFlag1;
  char OrderNo[21];
  char SystemNo[51];  // ExchangeMatchNo
  char MatchDateTime[21];
  char MatchDateTime2[21];
  double MatchPrice;
  std::int32_t MatchQty;
  char Deleted;  // hide flag ('Y' or 'D' hidden)
  char CurrencyNo[21];  // FeeCurrency
  char MatchFlag3;
  char CurrencyNo2[21];
  double MatchFee;
  double Premium;      // FillAmountA
  double MatchValue2;  // CoverProfit
  double MatchValue3;  // CoverProfitByTrade
  char MatchText1[11];
  char ParticipantNo[11];
  char MatchFlag4;  // CloseFlag
  double MatchValue4;
  const TOrder* Order;
  const TCommodity* Commodity;
};

// A closed position of the hub, event 34 (natural layout: it links to its
// two fills). Adapters report it as TCloseDetail (RawTradeApi.h).
struct TClose {
  TLegSignKey Key;
  char Text67[21];   // CloseNo
  char Text88[21];   // OpenMatchNo
  char Text109[21];  // CloseMatchNo
  char UserNo[21];
  std::uint8_t Flag151;
  std::uint8_t Flag152;
  double Value153;
  double Value161;
  std::int32_t Value169;
  std::int32_t Value173;
  std::uint8_t Flag177;
  std::uint8_t Flag178;
  char Text179[21];  // Currency
  double Values200[5];  // Premium, CloseProfitByDate, SettlePrice, CloseProfitByTrade, -
  const TMatch* OpenMatch;  // the fill of Text88; may be null
  const TMatch* Match;      // the fill of Text109; its MatchDateTime reaches the client; may be null
};

struct TPosition {
  char Sign[21];
  TLegKey Contract;
  char PositionNo[51];
  char UserNo[21];
  char Direct;
  char Hedge;
  std::int32_t PositionNumber1;
  char PositionFlag1;
  char IsCombDerived;  // ComboDerived
  char MatchNo[21];    // OpenMatchNo
  char OpenDate[21];
  double OpenPrice;
  std::int32_t PositionQty;  // Qty
  char PositionText1[11];    // participant text
  char CurrencyNo[21];
  double ProfitCalcPrice;   // MarkPrice
  double FloatProfit;       // DailyFloatProfit
  double FloatProfitTrade;  // FloatProfit (against the open price)
  double PreSettlePrice;    // SettlePrice
  double Deposit;
  double Deposit2;  // ExchDeposit
  double PositionValue1;
  char UpdateTime[9];
  std::int32_t PositionNumber2;
  std::uint8_t Reserved302[4];
  char PositionText2[11];
  double PositionValue2;
  std::int32_t PrePositionQty;
  double PositionValues[6];
  double PositionValue3;
  char PositionType;
  char PositionText3[21];
  double PositionValue4;
  const TCommodity* Commodity;
  const TMatch* OpenMatch;
};

struct TUserInfo {
  char Sign[21];
  char UserNo[21];
  char BrokerUserNo[21];
  char ShortName[21];
  char UserKind;
  std::uint8_t Reserved85[2];
  char FullName[51];
  std::uint8_t Reserved138[51];
  char Phone[51];
  char IdCardNo[21];
  char PostAddress[101];
  char Remark[182];
  std::uint8_t Reserved544[21];
  const TLogin* Login;
};

struct TMoney {
  char Sign[21];
  char UserNo[21];
  char CurrencyGroupNo[11];
  char CurrencyNo[21];
  double ExchangeRate;
  char MoneyFlags[2];
  double PreBalance;
  double PrevEquity;
  double PreAvailable;
  double MoneyValue108[3];
  double AdjustFund;
  double CashIn;
  double CashOut;
  double FrozenFee;
  double FrozenDeposit;  // FrozenMargin
  double Fee;
  double MoneyValue180[3];  // 188 and 196 go to the client
  double PremiumIn;
  double PremiumOut;
  double CoverProfit;     // CloseProfit
  double CoverProfitTBT;  // CloseProfitB
  double MoneyValue236[3];
  double FloatProfit;
  double MoneyValue268;
  double FloatProfitTBT;
  double OptionMarketValue;
  double OptionPremium;
  double Deposit;
  double Deposit2;
  double MoneyValue316;
  double Deduction;
  double StaticEquity;
  double Equity;
  double Available;
  double CanCashOut;
  double OptionEquity;
  double NetCashInOut;
  double ReserveBalance;
  double MortgageValues[6];
  double MoneyValue436;
  double SpecProductValues[6];
  double RiskRate;
  double RiskRateInverse;
  double RiskRate3;
  char UpdateTime[11];
  double NetProfit;
  double ReturnRate;  // ProfitRate
  double MoneyValue543;
  const TUserInfo* UserInfo;
};

// ---- Interfaces -----------------------------------------------------------

class ITradeSpi;
class ITradeData;

// Intercepts cancels before they reach a broker (none is registered in this
// system; the slot exists for plug-ins outside it).
class OrderInterceptor {
 public:
  virtual int OnCancel(const TOrder* order, int flag) = 0;

 protected:
  ~OrderInterceptor() = default;
};

// The hub's request interface, in slot order. User and sign are texts of at
// most 20 characters; results are 0, a hub code, -1 or the value named.
class ITradeApi {
 public:
  virtual ITradeData* GetTradeData() = 0;                                     // 0
  virtual bool IsLoginOk(const char* userNo, const char* sign) = 0;           // 1
  virtual bool IsLoginOk2(const char* userNo, const char* sign) = 0;          // 2
  virtual bool IsLoginReady(const char* userNo, const char* sign) = 0;        // 3
  virtual int Open(const char* companyNo, const char* siteAddrNo, const char* userNo, const char* password,
                   const char* newPassword, const char* appId, const char* productInfo, const char* extra,
                   char flag) = 0;                                              // 4
  virtual int Close(const char* userNo, const char* sign, int reason) = 0;     // 5
  virtual int Reserved6() = 0;                                                 // 6
  virtual int InsertOrder(const TOrderInsert* order) = 0;                      // 7
  virtual int ModifyOrder(const TOrderModify* order) = 0;                      // 8
  virtual int CancelOrder(std::uint32_t orderId) = 0;                          // 9
  virtual int MarkOrder(std::uint32_t orderId, char mark, const char* text) = 0;  // 10
  virtual int SuspendOrder(std::uint32_t orderId) = 0;                         // 11
  virtual int ResumeOrder(std::uint32_t orderId) = 0;                          // 12
  virtual int InputOrder(const TOrder* order) = 0;                             // 13
  virtual int RemoveOrder(std::uint32_t orderId) = 0;                          // 14
  virtual int InputMatch(const TMatch* match) = 0;                             // 15
  virtual int RemoveMatch(const char* matchNo, const char* sign) = 0;          // 16
  virtual int InputExecute(const TOrder* order) = 0;                           // 17
  virtual int QryMoney(const char* userNo, const char* sign) = 0;             // 18
  virtual int Reserved19() = 0;                                                // 19
  virtual int Reserved20() = 0;                                                // 20
  virtual int ChangePsw(const char* userNo, const char* oldPassword, const char* newPassword, char passwordType,
                        const char* sign) = 0;                                 // 21
  virtual int Reserved22() = 0;                                                // 22
  virtual int QryHisOrder(const char* userNo, const char* beginDate, const char* endDate, const char* sign) = 0;  // 23
  virtual int QryHisOrderProc(const TOrder* order) = 0;                        // 24
  virtual int QryHisMatch(const char* userNo, const char* beginDate, const char* endDate, const char* sign) = 0;  // 25
  virtual int Reserved26() = 0;                                                // 26
  virtual int Reserved27() = 0;                                                // 27
  virtual int QryHisCash(const char* userNo, const char* beginDate, const char* endDate, const char* sign) = 0;   // 28
  virtual int QryBill(const char* userNo, const char* sign, const char* date, char billType, char flag) = 0;     // 29
  virtual int QryUserProxy(const char* userNo, const char* sign) = 0;         // 30
  virtual int Reserved31() = 0;                                                // 31
  virtual int QryBankBalance(const TBankBalanceReq* request) = 0;              // 32
  virtual int BankTransfer(const TBankTransferReq* request) = 0;               // 33
  virtual int QryBankTransfer(const char* userNo, const char* beginDate, const char* endDate,
                              const char* sign) = 0;                           // 34
  virtual int QryCfmmcToken(const char* userNo, const char* sign) = 0;        // 35
  virtual int QryOrderLinkInfo(const void* pointer, char kind) = 0;            // 36
  virtual int Reserved37() = 0;                                                // 37
  virtual int Reserved38() = 0;                                                // 38
  virtual int Reserved39() = 0;                                                // 39
  virtual int QryVerificationCode(const char* userNo, const char* sign, char kind, const char* text) = 0;  // 40
  virtual int CheckVerificationCode(const char* userNo, const char* sign, const char* code, char flag1,
                                    char flag2) = 0;                           // 41
  virtual int RegisterOrderInterceptor(OrderInterceptor* interceptor, int flag) = 0;  // 42
  virtual int UnregisterOrderInterceptor(OrderInterceptor* interceptor) = 0;         // 43
  virtual int QryQRCode(const char* userNo, const char* sign) = 0;            // 44
  virtual int QryFundInTransit(const char* userText, const char* sign) = 0;   // 45
  virtual int QryAccountCashSwap(const char* userText, const char* sign) = 0; // 46
  virtual int AccountCashSwapTransfer(const void* request) = 0;                // 47 (231 bytes, user at 21)
  virtual int OpenWithSite(const TSiteInfo* site, const char* userNo, const char* password, const char* newPassword,
                           const char* appId, const char* productInfo, const char* extra, char flag) = 0;  // 48
  virtual int Reopen(const char* userNo, const char* sign) = 0;               // 49
  virtual int Request35(const void* request) = 0;                              // 50 (496 bytes: user 0, sign 21)
  virtual int InsertExt1(const TExt1Insert* request) = 0;                      // 51
  virtual int CancelExt1(std::uint32_t recordId) = 0;                          // 52
  virtual int Request41(void* request) = 0;                                    // 53 (269 bytes, answer written back)
  virtual int InsertExt2(const TExt2Insert* request) = 0;                      // 54
  virtual int ActionExt2(const TExt2Action* action) = 0;                       // 55
  virtual int Request44(const char* userNo, const char* sign, const char* text, std::int32_t value) = 0;  // 56
  virtual int Request45(const char* userNo, const char* sign) = 0;            // 57
  virtual int QryOptionMargin(const char* userNo, const char* sign, const TLegSignKey* contract, char hedge,
                              double value) = 0;                               // 58
  virtual int Request47(const char* userNo, const char* sign) = 0;            // 59
  virtual int Request48(const void* request) = 0;                              // 60 (53 bytes: user 0, sign 21)
  virtual int Request49(const char* userNo, const char* sign) = 0;            // 61
  virtual ~ITradeApi() = default;                                              // 62
  virtual int ReopenLogin(const TLogin* login) = 0;                            // 63
  virtual int CloseLogin(const TLogin* login) = 0;                             // 64
  virtual int Request38(const char* userNo, const char* sign, const void* request) = 0;      // 65
  virtual int GetSystemInfo(const char* userNo, const char* sign, const void* request) = 0;  // 66
  virtual int QryCalcParam(const TCalcParamKey* request) = 0;                  // 67
};

// The store's read interface, in slot order. Listing operations add record
// pointers to the caller's container; the records stay the store's and the
// caller copies what it keeps before returning.
class ITradeData {
 public:
  virtual void RegisterSpi(ITradeSpi* spi) = 0;                                                    // 0
  virtual void UnregisterSpi(ITradeSpi* spi) = 0;                                                  // 1
  virtual void GetLogins(IDataContainer* out, const char* sign) = 0;                               // 2
  // The hub's own records: an adapter may write into them while it holds
  // LockData (and reports them afterwards).
  virtual TLogin* GetLogin(const char* userNo, const char* sign) = 0;                              // 3
  virtual std::uint32_t NextOrderId() = 0;                                                         // 4
  virtual void GetOrders(IDataContainer* out, int flags, const char* sign) = 0;                    // 5
  virtual TOrder* FindOrderByNo(const char* orderNo, const char* sign) = 0;                        // 6
  virtual TOrder* GetOrder(std::uint32_t orderId) = 0;                                             // 7
  virtual void GetWorkingOrders(IDataContainer* out, int flags, const char* sign) = 0;             // 8
  virtual const TOrder* GetRefOrder(std::uint32_t orderId) = 0;                                    // 9
  // Operations 10, 19, 21, 28 and 89 take a record holding Sign and a
  // contract key (the leading 90 bytes of an order request).
  // A TWorkingQty, or null.
  virtual const void* FindWorkingQty(const char* userNo, const TContractSignKey* contract, char hedge) = 0;  // 10
  virtual void GetMatches(IDataContainer* out, int mode, const char* sign) = 0;                    // 11
  virtual void GetMatchSubTotals(IDataContainer* out, const char* sign) = 0;                       // 12
  virtual void GetMatchTotals(IDataContainer* out, const char* sign) = 0;                          // 13
  virtual const TMatch* FindMatch(const char* matchNo, const char* sign) = 0;                      // 14
  virtual void GetOrderMatches(IDataContainer* out, std::uint32_t orderId) = 0;                    // 15
  virtual void GetPositions(IDataContainer* out, const char* sign) = 0;                            // 16
  virtual const TPosition* FindPosition(const char* positionNo, const char* sign) = 0;             // 17
  virtual void GetSubPositions(IDataContainer* out, const char* sign) = 0;                         // 18
  virtual const TPosition* FindSubPosition(const char* userNo, const TContractSignKey* contract, char direct,
                                           char hedge, double price) = 0;                          // 19
  virtual void GetPositionTotals(IDataContainer* out, const char* sign) = 0;                       // 20
  virtual TPosition* FindPositionTotal(const char* userNo, const TContractSignKey* contract, char direct,
                                       char hedge) = 0;                                            // 21
  virtual void GetRecords34(IDataContainer* out, const char* sign) = 0;                            // 22
  virtual const void* FindRecord34(const char* text1, const char* text2) = 0;                      // 23
  virtual void GetMoneys(IDataContainer* out, const char* sign) = 0;                               // 24
  virtual const TMoney* FindMoney(const char* userNo, const char* currencyNo, const char* sign) = 0;  // 25
  virtual void Reserved26() = 0;                                                                   // 26
  virtual int Reserved27() = 0;                                                                    // 27
  virtual void GetPositionQty(const char* userNo, const TContractSignKey* contract, char hedge, int* longQty,
                              int* shortQty, int* longTodayQty, int* shortTodayQty) = 0;           // 28
  virtual void GetUserInfos(IDataContainer* out, const char* sign) = 0;                            // 29
  virtual const TUserInfo* FindUserInfo(const char* userNo, const char* sign) = 0;                 // 30
  virtual void Reserved31() = 0;                                                                   // 31
  virtual int Reserved32() = 0;                                                                    // 32
  virtual void Reserved33() = 0;                                                                   // 33
  virtual void Reserved34() = 0;                                                                   // 34
  virtual void Reserved35() = 0;                                                                   // 35
  virtual void GetPrevPositions(IDataContainer* out, const char* sign) = 0;                        // 36
  virtual void Reserved37() = 0;                                                                   // 37
  virtual void Reserved38() = 0;                                                                   // 38
  // The stored bill text of (sign, date, user, kind) and its length; null when none.
  virtual const char* GetBill(const char* sign, const char* date, const char* userNo, char kind,
                              int* length) = 0;                                                    // 39
  virtual void GetTradableKeys(IDataContainer* out, const char* pattern) = 0;                      // 40
  virtual void GetTradableCommodities(IDataContainer* out, const void* signAndExchange) = 0;       // 41
  virtual const TCommodity* GetCommodity(const void* recordWithKeyAt21) = 0;                       // 42
  virtual bool ToUnderlying(void* recordWithKeyAt21) = 0;                                          // 43
  virtual const char* GetThreeMonthDate(const char* text) = 0;                                     // 44
  virtual int CalcOrderFrozen(const TOrderInsert* order, double* frozen) = 0;                      // 45
  virtual int CalcMaxOpenQty(const TOrderInsert* order, int* qty) = 0;                             // 46
  virtual const TUserCurrency* FindCurrency(const char* text1, const char* text2) = 0;             // 47
  virtual void GetCurrencies(IDataContainer* out, const char* sign) = 0;                           // 48
  virtual const void* FindRecord17(const char* text1, const char* text2) = 0;                      // 49
  virtual void GetRecords17(IDataContainer* out, const char* sign) = 0;                            // 50
  virtual const TNotice* GetNotice(std::int32_t seq) = 0;                                          // 51
  virtual void GetNotices(IDataContainer* out, const char* sign) = 0;                              // 52
  virtual const char* GetConfirmText() = 0;                                                        // 53
  virtual int FormatContractCode(const void* contractKeyRecord, char* out, int outSize,
                                 const char* pattern) = 0;                                         // 54
  virtual void GetBankAccounts(IDataContainer* out, const char* sign) = 0;                         // 55
  virtual void GetBankTransfers(IDataContainer* out, const char* sign) = 0;                        // 56
  virtual const TBankTransfer* FindBankTransfer(std::int32_t serialNo, const char* sign) = 0;      // 57
  virtual const void* FindRecord60(const void* keyRecord) = 0;                                     // 58
  virtual void GetRecords64(IDataContainer* out, const char* text1, const char* text2) = 0;        // 59
  virtual void GetRecords66(IDataContainer* out, const char* text1, const char* text2) = 0;        // 60
  virtual void GetRecords67(IDataContainer* out) = 0;                                              // 61
  virtual void GetRecords68(IDataContainer* out, const char* text1, const char* text2) = 0;        // 62
  virtual void GetRecords69(IDataContainer* out) = 0;                                              // 63
  virtual void GetRecords70(IDataContainer* out) = 0;                                              // 64
  // Both list TPositionSummary records.
  virtual void GetContractSummaries(IDataContainer* out, const char* sign) = 0;                    // 65
  virtual void GetCommoditySummaries(IDataContainer* out, const char* sign) = 0;                   // 66
  virtual int CalcOrderMargin(const TOrderInsert* order, double* margin) = 0;                      // 67
  virtual int CalcFees(const void* contractRequest, double* openFee, double* closeFee) = 0;        // 68
  virtual int CalcOrderFee(const TOrderInsert* order, double* fee) = 0;                            // 69
  virtual bool ContractsReady() = 0;                                                               // 70
  virtual bool CommoditiesReady() = 0;                                                             // 71
  virtual const TCalcParam* FindCalcParam(const TCalcParamKey* key, bool ask) = 0;                 // 72
  virtual int CountTradable(const char* pattern) = 0;                                              // 73
  // Writes at most `room` rows; returns how many it wrote.
  virtual int GetTradableRows(const char* pattern, void* out53ByteRows, int room) = 0;             // 74
  virtual bool IsAccessReady() = 0;                                                                // 75
  virtual bool CheckAccess(const void* a, const void* b, const void* c, const void* d) = 0;        // 76
  virtual void GetCombTotals(IDataContainer* out, const char* filter) = 0;                         // 77
  virtual const void* FindCombTotal(const char* text1, const char* text2) = 0;                     // 78
  virtual int CheckQuote(const void* a, const void* b) = 0;                                        // 79
  virtual bool IsOrderShowCapped() = 0;                                                            // 80
  virtual void GetExt1Records(IDataContainer* out, const char* sign) = 0;                          // 81
  virtual const TExt1Record* FindExt1Record(const char* text1, const char* text2) = 0;                   // 82
  virtual const TExt1Record* GetExt1Record(std::uint32_t id) = 0;                                 // 83
  virtual std::uint32_t NextExt1Id() = 0;                                                          // 84
  virtual void GetExt1Children(IDataContainer* out, std::uint32_t id) = 0;                         // 85
  virtual int CallTrade66(const char* userNo, const char* sign, const void* request) = 0;          // 86
  virtual void GetRecords88(IDataContainer* out, const char* sign) = 0;                            // 87
  virtual const TEvent88Record* FindRecord88(const char* text, const void* contractKeyRecord) = 0;           // 88
  virtual const void* FindMatchTotal(const char* userNo, const TContractSignKey* contract, char letter1, char letter2,
                                     char letter3) = 0;                                            // 89
  virtual int WriteAccess(const void* a, const void* b, const void* c) = 0;                        // 90
  virtual void GetCombPositions(IDataContainer* out, const char* filter) = 0;                      // 91
  virtual const TCombPosition* FindCombPosition(const char* text1, const char* text2) = 0;         // 92
  virtual void GetExt2Records(IDataContainer* out, const char* sign) = 0;                          // 93
  virtual const TExt2Record* FindExt2Record(const char* text1, const char* text2) = 0;                   // 94
  virtual const TExt2Record* GetExt2Record(std::uint32_t id) = 0;                                 // 95
  virtual std::uint32_t NextExt2Id() = 0;                                                          // 96
  virtual void GetExt2Children(IDataContainer* out, std::uint32_t id) = 0;                         // 97
  virtual int MakeLocalRef(const char* a, const char* b, char letter, const char* c, char* out21) = 0;  // 98
  virtual std::int32_t GetSwitch(int kind) = 0;                                                    // 99
  virtual void GetRecords96(IDataContainer* out, const char* text1, const char* text2) = 0;        // 100
  virtual ~ITradeData() = default;                                                                 // 101
  virtual std::uint32_t GetLastOrderId() = 0;                                                      // 102
  virtual const TCalcParam* FindOrderCalcParam(const TOrder* order) = 0;                           // 103
  virtual int Reserved104() = 0;                                                                   // 104
  virtual int Reserved105() = 0;                                                                   // 105
  // A TAccountMargin, or null.
  virtual const void* FindMargin(const char* account, const void* contractKeyRecord) = 0;          // 106
  virtual void GetLoginUserInfos(IDataContainer* out, const TLogin* login) = 0;                    // 107
  // TPositionSummary records, or null.
  virtual const void* FindContractSummary(const void* record, const char* text) = 0;               // 108
  virtual const void* FindCommoditySummary(const void* record, const char* text) = 0;              // 109
  virtual int GetUserInfoCount() = 0;                                                              // 110
  virtual int Reserved111() = 0;                                                                   // 111
  // The store's data lock (re-entrant). Adapters hold it around their writes
  // into the hub's records and release it before they report them.
  virtual void LockData() = 0;                                                                     // 112
  virtual void UnlockData() = 0;                                                                   // 113
};

// Bill record of event 25: a head and TextLength bytes of text from byte 59.
#pragma pack(push, 1)
struct TBillHead {
  char UserNo[21];
  std::uint8_t BillFlag1;
  char BillDate[11];
  std::uint8_t BillFlag2;
  char BillText[21];
  std::int32_t TextLength;
};
static_assert(sizeof(TBillHead) == 59);
#pragma pack(pop)

// Trade events, in slot order. Every subscriber is called on the hub's one
// notification thread, in post order; records are valid for the call only.
// Every operation does nothing unless a subscriber overrides it.
class ITradeSpi {
 public:
  virtual void OnConnect(const TLogin* login) {}                                   // 0
  virtual void OnDisconnect(int reason, const TLogin* login) {}                    // 1
  virtual void OnLogin(int error, const TLogin* login) {}                          // 2
  virtual void OnLogoutResult(const TLogin* login) {}                              // 3
  virtual void OnLogout(int error, const TLogin* login) {}                         // 4
  virtual void OnInitProgress(int error, int step, const TLogin* login) {}         // 5
  virtual void OnOrder(const TOrder* order) {}                                     // 6
  virtual void OnMatch(const TMatch* match) {}                                     // 7
  virtual void OnEvent62(const void* record) {}                                    // 8
  virtual void OnEvent63(const void* record) {}                                    // 9
  virtual void OnPosition(const TPosition* position) {}                            // 10
  virtual void OnPositionSubTotal(const TPosition* position) {}                    // 11
  virtual void OnPositionTotal(const TPosition* position) {}                       // 12
  virtual void OnEvent34(const void* record) {}                                    // 13
  virtual void OnMoney(const TMoney* money) {}                                     // 14
  virtual void OnNotice(const TNotice* notice) {}                                  // 15
  virtual void OnChangePsw(int error, const TLogin* login) {}                      // 16
  virtual void OnBill(const TBillHead* bill) {}                                    // 17
  virtual void Reserved18() {}                                                     // 18
  virtual void OnHisOrder(const TOrder* order) {}                                  // 19
  virtual void OnHisOrderProc(const TOrder* order) {}                              // 20
  virtual void OnHisMatch(const TMatch* match) {}                                  // 21
  virtual void OnHisCash(const void* record) {}                                    // 22
  virtual void Reserved23() {}                                                     // 23
  virtual void OnEvent27(const void* record) {}                                    // 24
  virtual void Reserved25() {}                                                     // 25
  virtual void Reserved26() {}                                                     // 26
  virtual void OnError(const TErrorInfo* error) {}                                 // 27
  virtual void OnQueryEnd(char code) {}                                            // 28
  virtual void OnBankBalance(const TBankBalance* balance) {}                       // 29
  virtual void OnBankTransfer(const TBankTransfer* transfer) {}                    // 30
  virtual void OnCfmmcToken(const TCfmmcToken* token) {}                           // 31
  virtual void OnEvent48(const TPosition* position) {}                             // 32
  virtual void Reserved33() {}                                                     // 33
  virtual void OnEvent23(const void* record) {}                                    // 34
  virtual void OnExchangeState(const TExchangeState* state) {}                     // 35
  virtual void OnOtherEvent(int code, const void* record) {}                       // 36
  virtual void OnVerificationCode(const void* answer) {}                           // 37
  virtual void OnQRCode(const void* answer) {}                                     // 38
  virtual void OnEvent67(const void* record) {}                                    // 39
  virtual void OnEvent70(const void* record) {}                                    // 40
  virtual void OnEvent71(const void* record) {}                                    // 41
  virtual void OnEvent72(const void* record) {}                                    // 42
  virtual void OnCalcParam(const TCalcParam* param) {}                             // 43
  virtual void OnEvent85(const void* record) {}                                    // 44
  virtual void OnEvent91(const void* record) {}                                    // 45
  virtual void OnExt1(const TExt1Record* record) {}                                 // 46
  virtual void OnEvent87(const void* record) {}                                    // 47
  virtual void OnEvent88(const TEvent88Record* record) {}                              // 48
  virtual void OnExt2(const TExt2Record* record) {}                                 // 49
  virtual void OnEvent93(const void* record) {}                                    // 50
  virtual void OnEvent94(const void* record) {}                                    // 51
  virtual ~ITradeSpi() = default;                                                  // 52
  virtual bool Reserved53() { return false; }                                      // 53
  virtual void Reserved54() {}                                                     // 54
};

// ---- Records around the hub's input operations ---------------------------
// InputExecute is handed &TExecuteInput::Order and InputMatch
// &TMatchInput::Match: the hub reads the trailing field from the record it
// was given the head of, so callers always pass these whole records.

// The exercise input: the order, then the target contract number.
struct TExecuteInput {
  TOrder Order;
  char TargetContractNo[11];
};

// The fill input: the fill, then the second text of the input (50
// characters).
struct TMatchInput {
  TMatch Match;
  char Text2[51];
};

// AutoOrderNtf6240 (0x6240), one per strategy order, built by ServiceHost
// from SharedServices' 262-byte record (TAutoOrder): bytes 0-144 copied, then
// the values named by their offsets here (their sources in the comments).
#pragma pack(push, 1)
struct TAutoOrderNtf {
  std::uint8_t Head[145];
  std::int32_t Value145;  // source 258
  std::int32_t Value149;  // source 145
  std::int32_t Value153;  // source 190
  double Value157;        // source 157
  double Value165;        // source 173
  double Value173;        // source 165
  double Value181;        // source 181
  double Value189;        // source 149
};
static_assert(sizeof(TAutoOrderNtf) == 197);
#pragma pack(pop)

}  // namespace korvane
