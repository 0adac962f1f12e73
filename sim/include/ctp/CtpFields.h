// Records of the CTP trader and market-data APIs, with the fields the
// gateways and the quote source read and write. Shared by the stand-in
// libraries, simfront and (later) the gateways, so every side agrees on the
// layout. Texts are NUL-terminated GBK; widths include the NUL.
#pragma once
#include <cstddef>

// Response information of every answer: 0 = success.
struct CThostFtdcRspInfoField {
  int ErrorID;
  char ErrorMsg[81];
};

// ---- Session -------------------------------------------------------------

struct CThostFtdcReqAuthenticateField {
  // Character arrays have alignment 1, so this record has no padding: 11 + 16 + 11 + 17 + 33 = 88
  // bytes. A numeric field added among them could bring gaps and move what follows.
  char BrokerID[11];
  char UserID[16];
  char UserProductInfo[11];
  char AuthCode[17];
  char AppID[33];
};

// Leaves out the request's AuthCode, so AppID starts at byte 38 here and at byte 55 in the
// request. Copy between the two field by field.
struct CThostFtdcRspAuthenticateField {
  char BrokerID[11];
  char UserID[16];
  char UserProductInfo[11];
  char AppID[33];
  char AppType;
};

struct CThostFtdcReqUserLoginField {
  char TradingDay[9];
  char BrokerID[11];
  char UserID[16];
  char Password[41];
  char UserProductInfo[11];
  char InterfaceProductInfo[11];
  char ProtocolInfo[11];
  char MacAddress[21];
  char OneTimePassword[41];
  char LoginRemark[36];
  // The texts before it fill exactly 208 bytes, so the port needs no padding in front. Widening
  // one of them by a single byte would move it to 212.
  int ClientIPPort;
  char ClientIPAddress[33];
};

// The SM-certificate login of the ctv6 build.
struct CThostFtdcReqUserLoginSMField {
  // The fields through ClientIPAddress have the types, order and offsets of the plain login
  // record; the additional ones start at byte 245. Keep both lists in step when one changes.
  char TradingDay[9];
  char BrokerID[11];
  char UserID[16];
  char Password[41];
  char UserProductInfo[11];
  char InterfaceProductInfo[11];
  char ProtocolInfo[11];
  char MacAddress[21];
  char OneTimePassword[41];
  char LoginRemark[36];
  int ClientIPPort;
  char ClientIPAddress[33];
  char BrokerName[81];
  char AuthCode[17];
  char AppID[33];
  char PIN[41];
};

struct CThostFtdcRspUserLoginField {
  char TradingDay[9];
  char LoginTime[9];
  char BrokerID[11];
  char UserID[16];
  char SystemName[41];
  // FrontID and SessionID name the connection. An OrderRef is unique only within a session, so the
  // three together identify an order before the exchange has given it a number.
  int FrontID;
  int SessionID;
  // Highest order reference already used, as text of up to 12 characters; a client numbers its
  // next orders above it. Compare as numbers, since as plain text "9" sorts after "10".
  char MaxOrderRef[13];
  char SHFETime[9];
  char DCETime[9];
  char CZCETime[9];
  char FFEXTime[9];
  char INETime[9];
  char SysVersion[41];
  // Stands at byte 195, after SysVersion and apart from the other exchange times. Moving it up
  // beside INETime would shift SysVersion by 9 bytes.
  char GFEXTime[9];
};

struct CThostFtdcUserLogoutField {
  char BrokerID[11];
  char UserID[16];
};

// User record of name-server mode; LoginMode '0' or '1'.
struct CThostFtdcFensUserInfoField {
  char BrokerID[11];
  char UserID[16];
  char LoginMode;
};

struct CThostFtdcUserSystemInfoField {
  char BrokerID[11];
  char UserID[16];
  // Byte count for ClientSystemInfo. The array has 521 bytes, so a larger count would run on into
  // ClientPublicIP.
  int ClientSystemInfoLen;
  char ClientSystemInfo[521];
  char ClientPublicIP[33];
  int ClientIPPort;
  char ClientLoginTime[9];
  char ClientAppID[33];
};

struct CThostFtdcUserPasswordUpdateField {
  char BrokerID[11];
  char UserID[16];
  char OldPassword[41];
  char NewPassword[41];
};

// Keyed by AccountID and currency, where the record above is keyed by UserID: the login and the
// fund account have separate passwords.
struct CThostFtdcTradingAccountPasswordUpdateField {
  char BrokerID[11];
  char AccountID[13];
  char OldPassword[41];
  char NewPassword[41];
  char CurrencyID[4];
};

// ---- Orders --------------------------------------------------------------

struct CThostFtdcInputOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char OrderRef[13];
  char UserID[16];
  char OrderPriceType;
  char Direction;
  // One character per leg and a last byte for the NUL, so four legs at most. A single-leg order
  // uses the first character, and CombHedgeFlag is read in parallel.
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  // Six bytes of padding come first: the codes end at byte 146 and a double must start at a
  // multiple of 8, here 152. Zero the record before filling it, or such gaps carry stray bytes.
  double LimitPrice;
  int VolumeTotalOriginal;
  char TimeCondition;
  char GTDDate[9];
  char VolumeCondition;
  int MinVolume;
  char ContingentCondition;
  double StopPrice;
  char ForceCloseReason;
  int IsAutoSuspend;
  char BusinessUnit[21];
  int RequestID;
  int UserForceClose;
  int IsSwapOrder;
  char ExchangeID[9];
  char InvestUnitID[17];
  char AccountID[13];
  char CurrencyID[4];
  char ClientID[11];
  char MacAddress[21];
  char IPAddress[33];
};

// The order can be addressed in two ways: by FrontID, SessionID and OrderRef, as its sender knows
// it, or by ExchangeID and OrderSysID once the exchange has numbered it.
struct CThostFtdcInputOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  int OrderActionRef;
  char OrderRef[13];
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char OrderSysID[21];
  char ActionFlag;  // '0' delete, '3' modify
  // Price and volume change have a meaning for a modify; a delete withdraws what is left of the
  // order and needs neither.
  double LimitPrice;
  int VolumeChange;
  char UserID[16];
  char InstrumentID[81];
  char MacAddress[21];
  char IPAddress[33];
};

// Through IsAutoSuspend the layout equals that of the input order, 200 bytes in all. There the
// records part: RequestID comes next here, BusinessUnit in the input, so a raw copy must stop at
// that point.
struct CThostFtdcOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char OrderRef[13];
  char UserID[16];
  char OrderPriceType;
  char Direction;
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  double LimitPrice;
  int VolumeTotalOriginal;
  char TimeCondition;
  char GTDDate[9];
  char VolumeCondition;
  int MinVolume;
  char ContingentCondition;
  double StopPrice;
  char ForceCloseReason;
  int IsAutoSuspend;
  int RequestID;
  char OrderLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  // Tells how far the submission of the order or of its cancel got, while OrderStatus tells the
  // state of the order itself. A refused cancel shows here and can leave the order working, so
  // look at both.
  char OrderSubmitStatus;
  char TradingDay[9];
  // Empty until the exchange has numbered the order. The number can be padded with leading blanks,
  // so store it and send it back unchanged, without trimming.
  char OrderSysID[21];
  char OrderSource;
  char OrderStatus;
  char OrderType;
  int VolumeTraded;
  // Quantity left untraded, not the size of the order: 10 ordered with 3 traded gives
  // VolumeTotalOriginal 10, VolumeTraded 3 and 7 here.
  int VolumeTotal;
  char InsertDate[9];
  char InsertTime[9];
  char ActiveTime[9];
  char SuspendTime[9];
  char UpdateTime[9];
  char CancelTime[9];
  int FrontID;
  int SessionID;
  char UserProductInfo[11];
  char StatusMsg[81];
  int UserForceClose;
  char ActiveUserID[16];
  int BrokerOrderSeq;
  char RelativeOrderSysID[21];
  int ZCETotalTradedVolume;
  int IsSwapOrder;
};

// Shares its first 100 bytes, through VolumeChange, with the input action. ActionDate then begins
// where the input holds UserID.
struct CThostFtdcOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  int OrderActionRef;
  char OrderRef[13];
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char OrderSysID[21];
  char ActionFlag;
  double LimitPrice;
  int VolumeChange;
  char ActionDate[9];
  char ActionTime[9];
  char OrderActionStatus;
  char UserID[16];
  char StatusMsg[81];
  char InstrumentID[81];
};

// Has no FrontID or SessionID, so OrderRef alone cannot tell two sessions apart. Match a trade to
// its order by ExchangeID and OrderSysID.
struct CThostFtdcTradeField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char OrderRef[13];
  char UserID[16];
  char ExchangeID[9];
  char TradeID[21];
  char Direction;
  char OrderSysID[21];
  char ParticipantID[11];
  char ClientID[11];
  char TradingRole;
  // A single code, where the order has a text with one character per leg: a trade reports one leg.
  // Compare it with one character of CombOffsetFlag, not with the whole text.
  char OffsetFlag;
  char HedgeFlag;
  double Price;
  int Volume;
  char TradeDate[9];
  char TradeTime[9];
  char TradeType;
  char PriceSource;
  char TraderID[21];
  char OrderLocalID[13];
  char ClearingPartID[11];
  int SequenceNo;
  char TradingDay[9];
  int SettlementID;
  int BrokerOrderSeq;
  char TradeSource;
};

struct CThostFtdcInputExecOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExecOrderRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char OffsetFlag;
  char HedgeFlag;
  char ActionType;  // '1' exercise, '2' abandon
  char PosiDirection;
  char ReservePositionFlag;
  char CloseFlag;
  char ExchangeID[9];
  char MacAddress[21];
  char IPAddress[33];
};

// Unlike the order action it has no price or volume change, so a request can be withdrawn through
// it but not given a new quantity.
struct CThostFtdcInputExecOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  int ExecOrderActionRef;
  char ExecOrderRef[13];
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char ExecOrderSysID[21];
  char ActionFlag;
  char UserID[16];
  char InstrumentID[81];
  char MacAddress[21];
  char IPAddress[33];
};

// Equals the input record through CloseFlag, 150 bytes. The local number comes next, where the
// input holds ExchangeID, so fill the tail by name.
struct CThostFtdcExecOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExecOrderRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char OffsetFlag;
  char HedgeFlag;
  char ActionType;
  char PosiDirection;
  char ReservePositionFlag;
  char CloseFlag;
  char ExecOrderLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  char OrderSubmitStatus;
  char TradingDay[9];
  char ExecOrderSysID[21];
  char InsertDate[9];
  char InsertTime[9];
  char CancelTime[9];
  char ExecResult;
  int FrontID;
  int SessionID;
  char UserProductInfo[11];
  char StatusMsg[81];
  char ActiveUserID[16];
  int BrokerExecOrderSeq;
};

// Carries no price, side or volume, as it only asks the market for quotes in an instrument. Its
// 197 bytes are all text and have no padding.
struct CThostFtdcInputForQuoteField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ForQuoteRef[13];
  char UserID[16];
  char ExchangeID[9];
  char MacAddress[21];
  char IPAddress[33];
};

struct CThostFtdcForQuoteRspField {
  char TradingDay[9];
  char InstrumentID[81];
  // Same width as ForQuoteSysID in the quote input, so a quote that answers the request can carry
  // the number unshortened.
  char ForQuoteSysID[21];
  char ForQuoteTime[9];
  char ActionDay[9];
  char ExchangeID[9];
};

struct CThostFtdcInputQuoteField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char QuoteRef[13];
  char UserID[16];
  // Ask comes before bid here, the reverse of the depth records, where BidPrice1 precedes
  // AskPrice1. Assign by name: swapped prices have the same type and would compile.
  double AskPrice;
  double BidPrice;
  int AskVolume;
  int BidVolume;
  int RequestID;
  char AskOffsetFlag;
  char BidOffsetFlag;
  char AskHedgeFlag;
  char BidHedgeFlag;
  // References for the two orders that a quote gives rise to, one for each side, with the
  // 12-character limit of OrderRef.
  char AskOrderRef[13];
  char BidOrderRef[13];
  char ForQuoteSysID[21];
  char ExchangeID[9];
  char MacAddress[21];
  char IPAddress[33];
};

struct CThostFtdcInputQuoteActionField {
  char BrokerID[11];
  char InvestorID[13];
  int QuoteActionRef;
  char QuoteRef[13];
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char QuoteSysID[21];
  char ActionFlag;
  char UserID[16];
  char InstrumentID[81];
  char MacAddress[21];
  char IPAddress[33];
};

// Follows the input through BidHedgeFlag, 168 bytes. Then QuoteLocalID takes the place of
// AskOrderRef, with the same width of 13, so a raw copy of the input would put an order reference
// in the local number.
struct CThostFtdcQuoteField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char QuoteRef[13];
  char UserID[16];
  double AskPrice;
  double BidPrice;
  int AskVolume;
  int BidVolume;
  int RequestID;
  char AskOffsetFlag;
  char BidOffsetFlag;
  char AskHedgeFlag;
  char BidHedgeFlag;
  char QuoteLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  char OrderSubmitStatus;
  char TradingDay[9];
  char QuoteSysID[21];
  char InsertDate[9];
  char InsertTime[9];
  char CancelTime[9];
  char QuoteStatus;
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  int BrokerQuoteSeq;
  char AskOrderRef[13];
  char BidOrderRef[13];
  char ForQuoteSysID[21];
};

struct CThostFtdcInputOptionSelfCloseField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char OptionSelfCloseRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char HedgeFlag;
  char OptSelfCloseFlag;  // '1' self-close, '3' keep
  char ExchangeID[9];
};

struct CThostFtdcInputOptionSelfCloseActionField {
  char BrokerID[11];
  char InvestorID[13];
  int OptionSelfCloseActionRef;
  char OptionSelfCloseRef[13];
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char OptionSelfCloseSysID[21];
  char ActionFlag;
  char UserID[16];
  char InstrumentID[81];
};

struct CThostFtdcOptionSelfCloseField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char OptionSelfCloseRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char HedgeFlag;
  char OptSelfCloseFlag;
  // Takes byte 146, where the input record has ExchangeID. The fields before it line up between
  // the two, the later ones do not.
  char OptionSelfCloseLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  char OrderSubmitStatus;
  char TradingDay[9];
  char OptionSelfCloseSysID[21];
  char InsertDate[9];
  char InsertTime[9];
  char CancelTime[9];
  char ExecResult;
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  int BrokerOptionSelfCloseSeq;
};

struct CThostFtdcInputCombActionField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char CombActionRef[13];
  char UserID[16];
  // The side of the position, separate from CombDirection, which tells joining from taking apart.
  // One byte of padding follows, as Volume starts at 136.
  char Direction;
  int Volume;
  char CombDirection;  // '0' combine, '1' split
  char HedgeFlag;
  char ExchangeID[9];
  char MacAddress[21];
  char IPAddress[33];
};

struct CThostFtdcCombActionField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char CombActionRef[13];
  char UserID[16];
  char Direction;
  int Volume;
  char CombDirection;
  char HedgeFlag;
  char ActionLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  char ActionStatus;  // 'a' sent, 'b' accepted, 'c' refused
  char TradingDay[9];
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  // Has the name and width of ComTradeID in the combined position detail, through which an action
  // can be matched to its legs.
  char ComTradeID[21];
};

// Lock and unlock of an option's underlying (stock-option build).
struct CThostFtdcInputLockField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char LockRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char LockType;  // '1' lock, '2' unlock
  char ExchangeID[9];
  char MacAddress[21];
  char IPAddress[33];
};

// Agrees with the lock input through LockType, 145 bytes; LockLocalID then stands where the input
// has ExchangeID.
struct CThostFtdcLockField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char LockRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char LockType;
  char LockLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  char OrderSubmitStatus;
  char TradingDay[9];
  char LockSysID[21];
  char InsertDate[9];
  char InsertTime[9];
  char CancelTime[9];
  char LockStatus;  // 'a' sent, 'b' locked, 'c' refused
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  int BrokerLockSeq;
};

struct CThostFtdcQryLockPositionField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExchangeID[9];
};

struct CThostFtdcLockPositionField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExchangeID[9];
  int Volume;
  int FrozenVolume;
};

// ---- Queries -------------------------------------------------------------

struct CThostFtdcQrySettlementInfoConfirmField {
  char BrokerID[11];
  char InvestorID[13];
};

// CTP uses this one record for the request to confirm a settlement and for its answer. Date and
// time are texts of eight characters and a NUL.
struct CThostFtdcSettlementInfoConfirmField {
  char BrokerID[11];
  char InvestorID[13];
  char ConfirmDate[9];
  char ConfirmTime[9];
};

struct CThostFtdcQryInvestorField {
  char BrokerID[11];
  char InvestorID[13];
};

struct CThostFtdcInvestorField {
  // InvestorID comes before BrokerID here, the other way round from the query above, so the two
  // ids cannot be copied across as one block.
  char InvestorID[13];
  char BrokerID[11];
  char InvestorName[81];
  char IdentifiedCardNo[51];
  char Telephone[41];
  char Address[101];
  char OpenDate[9];
  char Mobile[41];
};

struct CThostFtdcQryProductField {
  char ProductID[81];
  char ProductClass;
  char ExchangeID[9];
};

// ProductClass: '1' futures, '2' options, '3' combination, '6' spot options.
struct CThostFtdcProductField {
  char ProductID[81];
  char ProductName[21];
  char ExchangeID[9];
  char ProductClass;
  // Units in one contract, needed to turn a price into money: 2 lots at 4000 with a multiple of 10
  // are worth 4000 * 2 * 10 = 80000.
  int VolumeMultiple;
  // Smallest price step. A double cannot hold 0.2 exactly, so check a price by rounding price /
  // tick to a whole number and comparing within a tolerance, not by asking for a remainder of
  // zero.
  double PriceTick;
  int MaxMarketOrderVolume;
  int MinMarketOrderVolume;
  int MaxLimitOrderVolume;
  int MinLimitOrderVolume;
};

struct CThostFtdcQryProductGroupField {
  char ProductID[81];
  char ExchangeID[9];
};

struct CThostFtdcProductGroupField {
  char ProductID[81];
  char ExchangeID[9];
  char ProductGroupID[81];
};

struct CThostFtdcQryInstrumentField {
  char InstrumentID[81];
  char ExchangeID[9];
  char ProductID[81];
};

struct CThostFtdcInstrumentField {
  char InstrumentID[81];
  char ExchangeID[9];
  char InstrumentName[81];
  char ExchangeInstID[81];
  char ProductID[81];
  char ProductClass;
  int DeliveryYear;
  int DeliveryMonth;
  // In both pairs the maximum comes before the minimum. All four are int, so a positional
  // initializer with them swapped would still compile.
  int MaxMarketOrderVolume;
  int MinMarketOrderVolume;
  int MaxLimitOrderVolume;
  int MinLimitOrderVolume;
  int VolumeMultiple;
  double PriceTick;
  char CreateDate[9];
  char OpenDate[9];
  char ExpireDate[9];
  int IsTrading;
  char UnderlyingInstrID[81];
  // Strike and OptionsType apply to the option classes, '2' and '6'; look at ProductClass before
  // using them.
  double StrikePrice;
  char OptionsType;  // '1' call, '2' put
  double UnderlyingMultiple;
  char CombinationType;
  // Stock options: the exchange's contract code, the underlying's six digits first.
  char InstrumentCode[31];
};

// Asks by InvestorID while the answer is keyed by AccountID. Both are 13 bytes wide, but they are
// different ids and need not hold the same text.
struct CThostFtdcQryTradingAccountField {
  char BrokerID[11];
  char InvestorID[13];
  char CurrencyID[4];
};

struct CThostFtdcTradingAccountField {
  char BrokerID[11];
  char AccountID[13];
  // The ids take 11 + 13 = 24 bytes, a multiple of 8, so the amounts begin without a gap; 21 of
  // them run up to TradingDay at byte 192.
  double PreMortgage;
  double PreCredit;
  double PreDeposit;
  double PreBalance;
  double PreMargin;
  double InterestBase;
  double Interest;
  double Deposit;
  double Withdraw;
  double FrozenMargin;
  double FrozenCash;
  double FrozenCommission;
  double CurrMargin;
  double CashIn;
  double Commission;
  double CloseProfit;
  double PositionProfit;
  double Balance;
  // Lower than Balance by what is tied up, such as margin in use and frozen amounts. Funds for a
  // new order are to be judged by this field, not by Balance.
  double Available;
  double WithdrawQuota;
  double Reserve;
  char TradingDay[9];
  int SettlementID;
  double Credit;
  double Mortgage;
  double ExchangeMargin;
  double DeliveryMargin;
  double ExchangeDeliveryMargin;
  double ReserveBalance;
  char CurrencyID[4];
  double PreFundMortgageIn;
  double PreFundMortgageOut;
  double FundMortgageIn;
  double FundMortgageOut;
  double FundMortgageAvailable;
  double MortgageableFund;
  double SpecProductMargin;
  double SpecProductFrozenMargin;
  double SpecProductCommission;
  double SpecProductFrozenCommission;
  double SpecProductPositionProfit;
  double SpecProductCloseProfit;
};

struct CThostFtdcQryInvestorPositionField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExchangeID[9];
};

// PosiDirection '2' long, '3' short; PositionDate '1' today, '2' earlier days.
struct CThostFtdcInvestorPositionField {
  char InstrumentID[81];
  char BrokerID[11];
  char InvestorID[13];
  char PosiDirection;
  char HedgeFlag;
  // One holding can arrive as two records that differ in this code, so it belongs in the key next
  // to instrument, direction and hedge code. Without it the second record would overwrite the
  // first.
  char PositionDate;
  // Holding carried into the day; closing does not reduce it. What remains from earlier days is
  // Position - TodayPosition: with 6 carried in, 1 of them closed and 3 opened today, Position is
  // 8 and 8 - 3 = 5.
  int YdPosition;
  int Position;
  int LongFrozen;
  int ShortFrozen;
  int OpenVolume;
  int CloseVolume;
  double PositionCost;
  double UseMargin;
  double Commission;
  double CloseProfit;
  double PositionProfit;
  double PreSettlementPrice;
  double SettlementPrice;
  char TradingDay[9];
  // Cost at the opening prices with the contract multiple included, while PositionCost is restated
  // at settlement. The average opening price is OpenCost / (Position * multiple): 240000 / (6 *
  // 10) = 4000. Test for a Position of zero before dividing.
  double OpenCost;
  int TodayPosition;
  char ExchangeID[9];
};

struct CThostFtdcQryInvestorPositionDetailField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ExchangeID[9];
};

struct CThostFtdcInvestorPositionDetailField {
  char InstrumentID[81];
  char BrokerID[11];
  char InvestorID[13];
  char HedgeFlag;
  // Buy or sell side of the opening trade, '0' or '1', and not the '2' and '3' of PosiDirection in
  // the position summary.
  char Direction;
  char OpenDate[9];
  char TradeID[21];
  int Volume;
  double OpenPrice;
  char TradingDay[9];
  int SettlementID;
  char TradeType;
  char CombInstrumentID[81];
  char ExchangeID[9];
  // ByDate profits of earlier days' lots count from the last settlement price, ByTrade profits
  // from the opening price. One lot with multiple 10, opened at 4000, settled at 4050 and closed
  // at 4060 gives 100 by date and 600 by trade. Do not add the two.
  double CloseProfitByDate;
  double CloseProfitByTrade;
  double PositionProfitByDate;
  double PositionProfitByTrade;
  double Margin;
  double ExchMargin;
  double MarginRateByMoney;
  double MarginRateByVolume;
  double LastSettlementPrice;
  double SettlementPrice;
  int CloseVolume;
  double CloseAmount;
};

struct CThostFtdcQryInvestorPositionCombineDetailField {
  char BrokerID[11];
  char InvestorID[13];
  char CombInstrumentID[81];
};

struct CThostFtdcInvestorPositionCombineDetailField {
  char TradingDay[9];
  char OpenDate[9];
  char ExchangeID[9];
  int SettlementID;
  char BrokerID[11];
  char InvestorID[13];
  char ComTradeID[21];
  char TradeID[21];
  // Instrument of the single leg; CombInstrumentID names the whole combination. The legs of one
  // combination come as separate records, told apart by LegID and tied together by ComTradeID.
  char InstrumentID[81];
  char HedgeFlag;
  char Direction;
  int TotalAmt;
  double Margin;
  double ExchMargin;
  double MarginRateByMoney;
  double MarginRateByVolume;
  int LegID;
  int LegMultiple;
  char CombInstrumentID[81];
  int TradeGroupID;
};

struct CThostFtdcQryInstrumentMarginRateField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char HedgeFlag;
};

struct CThostFtdcInstrumentMarginRateField {
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[13];
  char HedgeFlag;
  // Margin is the sum of both parts: price * volume * multiple * ByMoney + volume * ByVolume. With
  // price 4000, 2 lots, multiple 10, ByMoney 0.1 and ByVolume 0 that is 8000.
  double LongMarginRatioByMoney;
  double LongMarginRatioByVolume;
  double ShortMarginRatioByMoney;
  double ShortMarginRatioByVolume;
  // When nonzero, the ratios are stated relative to the exchange's own rates and are not the full
  // margin by themselves.
  int IsRelative;
};

struct CThostFtdcQryInstrumentCommissionRateField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
};

struct CThostFtdcInstrumentCommissionRateField {
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[13];
  // Fees add a share of the turnover and an amount per lot: 2 lots at 4000, multiple 10, with
  // 0.0001 by money and 1.5 by volume cost 8 + 3 = 11.
  double OpenRatioByMoney;
  double OpenRatioByVolume;
  double CloseRatioByMoney;
  double CloseRatioByVolume;
  // Rates for closing lots opened the same day. They can differ from the ordinary close rates, so
  // a close that covers both kinds has to be split before its fee is worked out.
  double CloseTodayRatioByMoney;
  double CloseTodayRatioByVolume;
};

struct CThostFtdcQryOptionInstrCommRateField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
};

struct CThostFtdcOptionInstrCommRateField {
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[13];
  double OpenRatioByMoney;
  double OpenRatioByVolume;
  double CloseRatioByMoney;
  double CloseRatioByVolume;
  double CloseTodayRatioByMoney;
  double CloseTodayRatioByVolume;
  // Charged on exercise and absent from the futures record above; otherwise the two rate records
  // have the same fields in the same order.
  double StrikeRatioByMoney;
  double StrikeRatioByVolume;
};

struct CThostFtdcQryOptionInstrTradeCostField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char HedgeFlag;
  // Prices supplied by the caller, since the cost of an option position depends on them; the
  // answer does not repeat them.
  double InputPrice;
  double UnderlyingPrice;
  char ExchangeID[9];
};

struct CThostFtdcOptionInstrTradeCostField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char HedgeFlag;
  double FixedMargin;
  double MiniMargin;
  // The premium, a cost of the buyer, while the margin fields concern the seller.
  double Royalty;
  double ExchFixedMargin;
  double ExchMiniMargin;
};

struct CThostFtdcQryDepthMarketDataField {
  char InstrumentID[81];
  char ExchangeID[9];
};

// Depth record of the current build: 568 bytes, instrument code at byte 401.
// The quote source reads the fields at fixed offsets (asserted below); an
// empty price is the largest double.
struct CThostFtdcDepthMarketDataField {
  char TradingDay[9];
  // Holds the place where the 6.3 record has its 31-byte instrument code; reserve2 does the same
  // for ExchangeInstID. Removing either would move all prices, as 9 + 31 + 9 + 31 = 80 is where
  // LastPrice must begin.
  char reserve1[31];
  char ExchangeID[9];
  char reserve2[31];
  double LastPrice;
  double PreSettlementPrice;
  double PreClosePrice;
  double PreOpenInterest;
  double OpenPrice;
  double HighestPrice;
  double LowestPrice;
  // Running total for the trading day, not the size of the last trade. The quantity traded between
  // two records is their difference: 1215 - 1200 = 15.
  int Volume;
  double Turnover;
  double OpenInterest;
  double ClosePrice;
  double SettlementPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;
  double PreDelta;
  double CurrDelta;
  char UpdateTime[9];
  // Fraction of the second given in UpdateTime; two records within one second can be put in order
  // only with both fields.
  int UpdateMillisec;
  // A level takes 32 bytes: price, volume and 4 bytes of padding, twice. Level n therefore starts
  // at 224 + 32 * (n - 1), which gives 352 for level 5.
  double BidPrice1;
  int BidVolume1;
  double AskPrice1;
  int AskVolume1;
  double BidPrice2;
  int BidVolume2;
  double AskPrice2;
  int AskVolume2;
  double BidPrice3;
  int BidVolume3;
  double AskPrice3;
  int AskVolume3;
  double BidPrice4;
  int BidVolume4;
  double AskPrice4;
  int AskVolume4;
  double BidPrice5;
  int BidVolume5;
  double AskPrice5;
  int AskVolume5;
  double AveragePrice;
  // Calendar day of the record. In a night session it differs from TradingDay, which already names
  // the next trading day, so join UpdateTime with this date and not with that one.
  char ActionDay[9];
  char InstrumentID[81];
  char ExchangeInstID[81];
};
// The last text ends at byte 563 and alignment to 8 adds five bytes, giving 568. The checks stop
// the build when a changed field or packing setting moves the offsets they name.
static_assert(sizeof(CThostFtdcDepthMarketDataField) == 568);
static_assert(offsetof(CThostFtdcDepthMarketDataField, LastPrice) == 80);
static_assert(offsetof(CThostFtdcDepthMarketDataField, Volume) == 136);
// Volume ends at 140, and the double after it moves to the next multiple of 8. This fails on a
// target that aligns doubles to 4 bytes.
static_assert(offsetof(CThostFtdcDepthMarketDataField, Turnover) == 144);
static_assert(offsetof(CThostFtdcDepthMarketDataField, UpdateTime) == 208);
// The time text ends at 217, so three bytes of padding lie before the int at 220.
static_assert(offsetof(CThostFtdcDepthMarketDataField, UpdateMillisec) == 220);
static_assert(offsetof(CThostFtdcDepthMarketDataField, BidPrice1) == 224);
static_assert(offsetof(CThostFtdcDepthMarketDataField, AskVolume1) == 248);
static_assert(offsetof(CThostFtdcDepthMarketDataField, BidPrice5) == 352);
static_assert(offsetof(CThostFtdcDepthMarketDataField, AveragePrice) == 384);
// ActionDay starts at 392 and takes 9 bytes; a text needs no alignment, so the code follows
// directly at 401.
static_assert(offsetof(CThostFtdcDepthMarketDataField, InstrumentID) == 401);

// Depth record of the 6.3 build: the instrument code sits at byte 9, the
// other fields keep the offsets of the current record, and it ends after
// ActionDay.
struct CThostFtdcDepthMarketDataField63 {
  char TradingDay[9];
  // Room for 30 characters and the NUL, against 80 in the current record, so a longer code does
  // not fit when converting to this layout.
  char InstrumentID[31];
  char ExchangeID[9];
  char ExchangeInstID[31];
  double LastPrice;
  double PreSettlementPrice;
  double PreClosePrice;
  double PreOpenInterest;
  double OpenPrice;
  double HighestPrice;
  double LowestPrice;
  int Volume;
  double Turnover;
  double OpenInterest;
  double ClosePrice;
  double SettlementPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;
  double PreDelta;
  double CurrDelta;
  char UpdateTime[9];
  int UpdateMillisec;
  double BidPrice1;
  int BidVolume1;
  double AskPrice1;
  int AskVolume1;
  double BidPrice2;
  int BidVolume2;
  double AskPrice2;
  int AskVolume2;
  double BidPrice3;
  int BidVolume3;
  double AskPrice3;
  int AskVolume3;
  double BidPrice4;
  int BidVolume4;
  double AskPrice4;
  int AskVolume4;
  double BidPrice5;
  int BidVolume5;
  double AskPrice5;
  int AskVolume5;
  double AveragePrice;
  char ActionDay[9];
};
// ActionDay ends at 401 and seven bytes of tail padding follow. Byte 401 is thus padding here but
// the instrument code in the current record, so a reader must know which build supplied the
// record.
static_assert(sizeof(CThostFtdcDepthMarketDataField63) == 408);
static_assert(offsetof(CThostFtdcDepthMarketDataField63, InstrumentID) == 9);
static_assert(offsetof(CThostFtdcDepthMarketDataField63, LastPrice) == 80);
static_assert(offsetof(CThostFtdcDepthMarketDataField63, UpdateTime) == 208);
static_assert(offsetof(CThostFtdcDepthMarketDataField63, AveragePrice) == 384);

struct CThostFtdcQrySettlementInfoField {
  char BrokerID[11];
  char InvestorID[13];
  char TradingDay[9];
};

struct CThostFtdcSettlementInfoField {
  char TradingDay[9];
  int SettlementID;
  char BrokerID[11];
  char InvestorID[13];
  int SequenceNo;
  // At most 500 bytes of text, so a long statement is spread over several records. Join the pieces
  // as bytes in order and convert from GBK afterwards, because a two-byte character may be cut at
  // the end of a piece.
  char Content[501];
};

struct CThostFtdcQryNoticeField {
  char BrokerID[11];
};

struct CThostFtdcNoticeField {
  char BrokerID[11];
  char Content[501];
  // One character and its NUL, not a number.
  char SequenceLabel[2];
};

struct CThostFtdcQryTradingNoticeField {
  char BrokerID[11];
  char InvestorID[13];
};

struct CThostFtdcTradingNoticeField {
  char BrokerID[11];
  char InvestorRange;
  char InvestorID[13];
  short SequenceSeries;
  char UserID[16];
  char SendTime[9];
  int SequenceNo;
  char FieldContent[501];
};

// Holds much the same data as the notice record above in another order, with the sequence fields
// after the text and without InvestorRange and UserID. The two cannot be cast to one another.
struct CThostFtdcTradingNoticeInfoField {
  char BrokerID[11];
  char InvestorID[13];
  char SendTime[9];
  char FieldContent[501];
  short SequenceSeries;
  int SequenceNo;
};

// InstrumentStatus: '0' before trading, '1' no trading, '2' continuous,
// '3' auction ordering, '4' auction balance, '5' auction match, '6' closed.
struct CThostFtdcInstrumentStatusField {
  char ExchangeID[9];
  char ExchangeInstID[81];
  char SettlementGroupID[9];
  char InstrumentID[81];
  char InstrumentStatus;
  // Counts the trading segments, so that a repeated status code later in the day can still be told
  // from the earlier one.
  int TradingSegmentSN;
  char EnterTime[9];
  char EnterReason;
};

struct CThostFtdcQueryCFMMCTradingAccountTokenField {
  char BrokerID[11];
  char InvestorID[13];
  char InvestUnitID[17];
};

struct CThostFtdcCFMMCTradingAccountTokenField {
  char BrokerID[11];
  char ParticipantID[11];
  char AccountID[13];
  int KeyID;
  char Token[21];
};

// ---- Banks ---------------------------------------------------------------

struct CThostFtdcQryContractBankField {
  char BrokerID[11];
  char BankID[4];
  // Spelled BankBrchID in the contract-bank records and BankBranchID in the other bank records,
  // with the same width of 5.
  char BankBrchID[5];
};

struct CThostFtdcContractBankField {
  char BrokerID[11];
  char BankID[4];
  char BankBrchID[5];
  char BankName[101];
};

struct CThostFtdcQryAccountregisterField {
  char BrokerID[11];
  char AccountID[13];
  char BankID[4];
  char BankBranchID[5];
  char CurrencyID[4];
};

struct CThostFtdcAccountregisterField {
  char TradeDay[9];
  char BankID[4];
  char BankBranchID[5];
  char BankAccount[41];
  char BrokerID[11];
  char BrokerBranchID[31];
  char AccountID[13];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustomerName[51];
  char CurrencyID[4];
  char OpenOrDestroy;
  char RegDate[9];
  char OutDate[9];
  int TID;
  char CustType;
  char BankAccType;
};

struct CThostFtdcQryTransferSerialField {
  char BrokerID[11];
  char AccountID[13];
  char BankID[4];
  char CurrencyID[4];
};

struct CThostFtdcTransferSerialField {
  int PlateSerial;
  char TradeDate[9];
  char TradingDay[9];
  char TradeTime[9];
  char TradeCode[7];
  int SessionID;
  char BankID[4];
  char BankBranchID[5];
  char BankAccType;
  char BankAccount[41];
  char BankSerial[13];
  char BrokerID[11];
  char BrokerBranchID[31];
  char FutureAccType;
  char AccountID[13];
  char InvestorID[13];
  int FutureSerial;
  char IdCardType;
  char IdentifiedCardNo[51];
  char CurrencyID[4];
  double TradeAmount;
  double CustFee;
  double BrokerFee;
  char AvailabilityFlag;
  char OperatorCode[17];
  char BankNewAccount[41];
  // Result of this one transfer as kept in the serial record, separate from the response
  // information that tells whether the query itself succeeded.
  int ErrorID;
  char ErrorMsg[81];
};

// The fields every bank-futures transfer record carries.
#define CTP_TRANSFER_FIELDS          \
  char TradeCode[7];                 \
  char BankID[4];                    \
  char BankBranchID[5];              \
  char BrokerID[11];                 \
  char BrokerBranchID[31];           \
  char TradeDate[9];                 \
  char TradeTime[9];                 \
  char BankSerial[13];               \
  char TradingDay[9];                \
  int PlateSerial;                   \
  char LastFragment;                 \
  int SessionID;                     \
  char CustomerName[51];             \
  char IdCardType;                   \
  char IdentifiedCardNo[51];         \
  char CustType;                     \
  char BankAccount[41];              \
  char BankPassWord[41];             \
  char AccountID[13];                \
  char Password[41];                 \
  int InstallID;                     \
  int FutureSerial;                  \
  char UserID[16];                   \
  char VerifyCertNoFlag;             \
  char CurrencyID[4];                \
  double TradeAmount;                \
  double FutureFetchAmount;          \
  char FeePayFlag;                   \
  double CustFee;                    \
  double BrokerFee;                  \
  char Message[129];                 \
  char Digest[36];                   \
  char BankAccType;                  \
  char DeviceID[3];                  \
  char BankSecuAccType;              \
  char BrokerIDByBank[33];           \
  char BankSecuAcc[41];              \
  char BankPwdFlag;                  \
  char SecuPwdFlag;                  \
  char OperNo[17];                   \
  int RequestID;                     \
  int TID;                           \
  char TransferStatus;

// The repeal records place these fields first, so the shared transfer fields start at byte 36
// there and at 0 in a plain transfer. The macro ends in a semicolon, so its uses need none.
#define CTP_REPEAL_FIELDS            \
  int RepealTimeInterval;            \
  int RepealedTimes;                 \
  char BankRepealFlag;               \
  char BrokerRepealFlag;             \
  int PlateRepealSerial;             \
  char BankRepealSerial[13];         \
  int FutureRepealSerial;

struct CThostFtdcReqTransferField {
  CTP_TRANSFER_FIELDS
};

// The request's fields with the error pair appended, so the common part has the same offsets in
// both records.
struct CThostFtdcRspTransferField {
  CTP_TRANSFER_FIELDS
  int ErrorID;
  char ErrorMsg[81];
};

// FutureRepealSerial and its neighbours point to the transfer being reversed, while FutureSerial
// and PlateSerial in the shared part number the repeal itself.
struct CThostFtdcReqRepealField {
  CTP_REPEAL_FIELDS
  CTP_TRANSFER_FIELDS
};

struct CThostFtdcRspRepealField {
  CTP_REPEAL_FIELDS
  CTP_TRANSFER_FIELDS
  int ErrorID;
  char ErrorMsg[81];
};

struct CThostFtdcReqQueryAccountField {
  CTP_TRANSFER_FIELDS
};

// The two amounts stand between the shared fields and the error pair, so ErrorID has a different
// offset from the one in the transfer answer.
struct CThostFtdcNotifyQueryAccountField {
  CTP_TRANSFER_FIELDS
  double BankUseAmount;
  double BankFetchAmount;
  int ErrorID;
  char ErrorMsg[81];
};

#undef CTP_TRANSFER_FIELDS
#undef CTP_REPEAL_FIELDS

// ---- Market data ---------------------------------------------------------

struct CThostFtdcSpecificInstrumentField {
  char InstrumentID[81];
};

struct CThostFtdcQryMulticastInstrumentField {
  int TopicID;
  char InstrumentID[81];
};

// TopicID and InstrumentID sit as in the query. InstrumentNo gives the instrument a number within
// the topic, so keep the topic with it when looking up a code.
struct CThostFtdcMulticastInstrumentField {
  int TopicID;
  char InstrumentID[81];
  int InstrumentNo;
  double CodePrice;
  int VolumeMultiple;
  double PriceTick;
};
