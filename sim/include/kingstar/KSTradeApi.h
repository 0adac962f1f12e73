// The Kingstar trade kit as KingstarGateway calls it and our stand-in
// (sim/kingstar, dist/sim/KSTradeAPI.so) implements it: the records, the
// trader object with its callbacks and the two extensions the loader gives.
// The gateway and the stand-in share this header, so the order of the
// virtual functions is one. Texts are NUL-terminated GBK; widths include
// the NUL. The kit follows the CTP naming; InvestorID and UserID are 16
// characters wide here and InstrumentID 81.
#pragma once

namespace KingstarAPI {

// Resume types of the private and public flows.
enum KS_TE_RESUME_TYPE { KS_TERT_RESTART = 0, KS_TERT_RESUME = 1, KS_TERT_QUICK = 2 };

// Kinds of the extension loader (CThostFtdcTraderApi::LoadExtApi).
constexpr int KS_EXT_OPTION = 1;  // CKSOptionApi, callbacks through CKSOptionSpi
// Passing this kind means the void* given to LoadExtApi is read as a CKSVocSpi*, and the result
// must be cast to CKSVocApi*. The compiler checks neither. An object with several base classes
// must be converted to CKSVocSpi* before it becomes a void*, or the pointer refers to the wrong
// base.
constexpr int KS_EXT_VOC = 2;     // CKSVocApi, callbacks through CKSVocSpi

// The outcome part of the answers. ErrorID 0 means success, and the text is for display; decide on
// the number.
struct CThostFtdcRspInfoField {
  int ErrorID;
  // Holds 255 bytes and the NUL. In GBK a Chinese character takes two bytes, so that is at most
  // 127 of them. StatusMsg and the transfer records have 81 bytes, so copying this text there
  // needs a cut, best made between two characters.
  char ErrorMsg[256];
};

// All members are char arrays, so there is no padding: 11 + 16 + 41 + 33 + 33 = 134 bytes. AppID
// and AuthCode belong together and identify the client program, not the user.
struct CThostFtdcReqAuthenticateField {
  char BrokerID[11];
  char UserID[16];
  char UserProductInfo[41];
  char AuthCode[33];
  char AppID[33];
};

// The answer leaves out AuthCode, so it cannot serve as a filled request for the next
// authentication.
struct CThostFtdcRspAuthenticateField {
  char BrokerID[11];
  char UserID[16];
  char UserProductInfo[41];
  char AppID[33];
  char AppType;
};

// Sent after authentication. Zero the record before filling it: unused texts must be empty, not
// leftover bytes.
struct CThostFtdcReqUserLoginField {
  char TradingDay[9];
  char BrokerID[11];
  char UserID[16];
  char Password[41];
  char UserProductInfo[41];
  char InterfaceProductInfo[11];
  char ProtocolInfo[11];
  char MacAddress[41];
  char OneTimePassword[41];
  char LoginRemark[36];
  int ClientIPPort;
  // Wider than the IPAddress[33] of the order records, so copying an address from here into an
  // order needs a length check.
  char ClientIPAddress[68];
};

// The source of the values that identify this session's orders; read it in OnRspUserLogin and keep
// them until the next login.
struct CThostFtdcRspUserLoginField {
  char TradingDay[9];
  char LoginTime[9];
  char BrokerID[11];
  char UserID[16];
  char SystemName[41];
  // FrontID and SessionID together name this login. The order input record has no room for them,
  // so the caller must remember them to build a cancel key. They change with a new login, and
  // orders from before keep the old pair.
  int FrontID;
  int SessionID;
  // Highest order reference known for this user, as text. Convert it to a number and count on from
  // there: after "41" the next order takes 42. Starting again at 1 would repeat references.
  char MaxOrderRef[13];
  // This and the next fields are the exchange clocks at login, as HH:MM:SS. A field may be empty
  // when an exchange gives no time, so check before parsing.
  char SHFETime[9];
  char DCETime[9];
  char CZCETime[9];
  char FFEXTime[9];
  char INETime[9];
  char SysVersion[41];
  // Stands after SysVersion and not beside the other clocks, so code that walks the clocks as
  // neighbours would miss it.
  char GFEXTime[9];
};

struct CThostFtdcUserLogoutField {
  char BrokerID[11];
  char UserID[16];
};

// Goes with RegisterNameServer and has to be registered before Init.
struct CThostFtdcFensUserInfoField {
  char BrokerID[11];
  char UserID[16];
  char LoginMode;
};

// Filled from the terminal-information collector and passed to SubmitUserSystemInfo.
struct CThostFtdcUserSystemInfoField {
  char BrokerID[11];
  char UserID[16];
  // Number of bytes used in ClientSystemInfo. The collected data is binary and may contain zero
  // bytes, so take this from the collector's length output and never from strlen.
  int ClientSystemInfoLen;
  // As large as the 521 bytes CTP_GetSystemInfo asks for. Copy it with memcpy over
  // ClientSystemInfoLen bytes; a string copy would stop at the first zero byte.
  char ClientSystemInfo[521];
  char ClientPublicIP[33];
  int ClientIPPort;
  // HH:MM:SS of the client's login, eight characters and the NUL.
  char ClientLoginTime[9];
  char ClientAppID[33];
};

// Changes the login password, keyed by user. The fund password has its own record, keyed by
// account.
struct CThostFtdcUserPasswordUpdateField {
  char BrokerID[11];
  char UserID[16];
  char OldPassword[41];
  char NewPassword[41];
};

// Changes the password of the money account, so it is keyed by AccountID and CurrencyID and has no
// UserID.
struct CThostFtdcTradingAccountPasswordUpdateField {
  char BrokerID[11];
  // Account numbers hold 20 characters, InvestorID and UserID 15. An account number copied into
  // one of those may not fit.
  char AccountID[21];
  char OldPassword[41];
  char NewPassword[41];
  char CurrencyID[4];
};

// A new order. It starts with the same members as CThostFtdcOrderField up to IsAutoSuspend, then
// differs: BusinessUnit comes here, RequestID there. Copy member by member between the two, never
// as a block.
struct CThostFtdcInputOrderField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  // The caller's own number for the order, at most 12 characters. It is unique only together with
  // FrontID and SessionID, since another login of the same user may use the same value.
  char OrderRef[13];
  char UserID[16];
  char OrderPriceType;
  char Direction;
  // One character per leg of a combination, four legs at most plus the NUL. An order in a single
  // instrument uses element 0; leave the rest zero.
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  // Has a meaning only for price types with a limit. The value should be a whole multiple of the
  // instrument's PriceTick: with a tick of 0.2, 4000.4 fits and 4000.5 does not.
  double LimitPrice;
  int VolumeTotalOriginal;
  char TimeCondition;
  char GTDDate[9];
  char VolumeCondition;
  // Smallest fill accepted; it counts together with VolumeCondition.
  int MinVolume;
  char ContingentCondition;
  // Trigger price, read together with ContingentCondition and separate from LimitPrice.
  double StopPrice;
  char ForceCloseReason;
  int IsAutoSuspend;
  char BusinessUnit[21];
  // Kept in the record beside the nRequestID argument of ReqOrderInsert. Fill both with the same
  // number: OnErrRtnOrderInsert has no nRequestID argument, so this member is what links it to the
  // request.
  int RequestID;
  int UserForceClose;
  int IsSwapOrder;
  char ExchangeID[9];
  char InvestUnitID[17];
  char AccountID[21];
  char CurrencyID[4];
  char ClientID[11];
  char MacAddress[41];
  char IPAddress[33];
};

// Asks for a change to an existing order, named by one of two keys: FrontID, SessionID and
// OrderRef, or ExchangeID and OrderSysID.
struct CThostFtdcInputOrderActionField {
  char BrokerID[11];
  char InvestorID[16];
  // Number of this action, not of the order; the order's own reference is OrderRef below.
  int OrderActionRef;
  char OrderRef[13];
  int RequestID;
  // Take FrontID and SessionID from the order record being cancelled, not from the current login:
  // an order placed before a reconnect still has the old pair.
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  // Copy OrderSysID exactly as received. Exchanges may pad it with leading blanks, and a trimmed
  // number no longer matches.
  char OrderSysID[21];
  char ActionFlag;
  double LimitPrice;
  int VolumeChange;
  char UserID[16];
  char InstrumentID[81];
  char MacAddress[41];
  char IPAddress[33];
};

// Full state of an order, sent anew at each change. Newer records replace older ones for the same
// order. It has no MacAddress or IPAddress, so those cannot be recovered from it.
struct CThostFtdcOrderField {
  char BrokerID[11];
  char InvestorID[16];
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
  // State of the last submission or action, while OrderStatus below is the state of the order
  // itself. A rejected cancel changes this one and can leave the order working.
  char OrderSubmitStatus;
  char TradingDay[9];
  // Empty until the exchange has accepted the order, so an index by this number must wait for it;
  // use FrontID, SessionID and OrderRef until then.
  char OrderSysID[21];
  char OrderSource;
  char OrderStatus;
  char OrderType;
  // Sum of the fills so far, not the size of the last one. To get the last fill, subtract the
  // previous value: 4 and then 10 means 6 new lots.
  int VolumeTraded;
  // Lots not filled. Of an original 10 with 4 traded, 6 remain here. After a cancel the 6 did not
  // trade, so check OrderStatus before taking them as still working.
  int VolumeTotal;
  char InsertDate[9];
  char InsertTime[9];
  char ActiveTime[9];
  char SuspendTime[9];
  char UpdateTime[9];
  char CancelTime[9];
  int FrontID;
  int SessionID;
  char UserProductInfo[41];
  // GBK text for display, 80 bytes at most; a rejection's reason often stands here.
  char StatusMsg[81];
  int UserForceClose;
  char ActiveUserID[16];
  int BrokerOrderSeq;
  char RelativeOrderSysID[21];
  int ZCETotalTradedVolume;
  int IsSwapOrder;
};

// Report of an action in OnErrRtnOrderAction. Beyond the input record it has the action's date,
// time, status and message, and it lacks MacAddress and IPAddress.
struct CThostFtdcOrderActionField {
  char BrokerID[11];
  char InvestorID[16];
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

// One fill. There is no FrontID or SessionID here, so OrderRef alone can point to an order of
// another session; find the order by ExchangeID and OrderSysID.
struct CThostFtdcTradeField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char OrderRef[13];
  char UserID[16];
  char ExchangeID[9];
  // Use it with ExchangeID to recognise a repeated fill. Adding Direction guards the case of an
  // account trading with itself, where both sides share one number.
  char TradeID[21];
  char Direction;
  char OrderSysID[21];
  char ParticipantID[11];
  char ClientID[11];
  char TradingRole;
  // A single character, unlike the order's CombOffsetFlag: a fill belongs to one leg.
  char OffsetFlag;
  char HedgeFlag;
  double Price;
  int Volume;
  // Together with TradeTime the moment of the fill, whereas TradingDay below is the day it is
  // booked to. In a night session the two dates may differ.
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

// Asks to exercise an option or to give up the exercise; ActionType says which. Volume is in lots
// and the record has no price.
struct CThostFtdcInputExecOrderField {
  char BrokerID[11];
  char InvestorID[16];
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
  char ExchangeID[9];
  char MacAddress[41];
  char IPAddress[33];
};

// Cancels an exercise request. It uses the same two kinds of key as an order cancel, with
// ExecOrderRef and ExecOrderSysID in place of the order's numbers.
struct CThostFtdcInputExecOrderActionField {
  char BrokerID[11];
  char InvestorID[16];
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
  char MacAddress[41];
  char IPAddress[33];
};

// State of an exercise request, sent through OnRtnExecOrder at each change. Match it by FrontID,
// SessionID and ExecOrderRef.
struct CThostFtdcExecOrderField {
  char BrokerID[11];
  char InvestorID[16];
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
  // Number given on the way to the exchange; ExecOrderSysID is the exchange's own and the one a
  // cancel can use.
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
  // The result of the exercise itself. OrderSubmitStatus above tells only how the request was
  // handed in.
  char ExecResult;
  int FrontID;
  int SessionID;
  char UserProductInfo[41];
  char StatusMsg[81];
  char ActiveUserID[16];
  int BrokerExecOrderSeq;
};

// Asks the market for quotes. It has no RequestID member, so a refusal in OnErrRtnForQuoteInsert
// is matched by ForQuoteRef.
struct CThostFtdcInputForQuoteField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char ForQuoteRef[13];
  char UserID[16];
  char ExchangeID[9];
  char MacAddress[41];
  char IPAddress[33];
};

// Someone's request for a quote, as broadcast. ForQuoteSysID is the number a market maker puts
// into the quote that answers it.
struct CThostFtdcForQuoteRspField {
  char TradingDay[9];
  char InstrumentID[81];
  char ForQuoteSysID[21];
  char ForQuoteTime[9];
  // Calendar date of the request; TradingDay is the day it is booked to.
  char ActionDay[9];
  char ExchangeID[9];
};

// A two-sided quote, sent as one request. Each side has its own price, volume, offset and hedge
// flag, so one side may open while the other closes.
struct CThostFtdcInputQuoteField {
  char BrokerID[11];
  char InvestorID[16];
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
  // References for the two orders that the quote turns into. Draw them from the same counter as
  // ordinary OrderRef values, or they collide with orders of the session. The fills come back
  // under these orders.
  char AskOrderRef[13];
  char BidOrderRef[13];
  // From CThostFtdcForQuoteRspField when this quote answers a request; empty for a quote made
  // unasked.
  char ForQuoteSysID[21];
  char ExchangeID[9];
  char MacAddress[41];
  char IPAddress[33];
};

// Cancels a quote as a whole; there is no member to pick one side.
struct CThostFtdcInputQuoteActionField {
  char BrokerID[11];
  char InvestorID[16];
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
  char MacAddress[41];
  char IPAddress[33];
};

// State of a quote. Its two sides trade as separate orders, so volumes filled are not found here
// but in the order and trade records.
struct CThostFtdcQuoteField {
  char BrokerID[11];
  char InvestorID[16];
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
  // With BidOrderRef, the way from the quote to the order records of its sides.
  char AskOrderRef[13];
  char BidOrderRef[13];
  char ForQuoteSysID[21];
};

// Tells what shall happen to the option positions that could offset each other at exercise. Unlike
// the other option inputs it has no MacAddress or IPAddress.
struct CThostFtdcInputOptionSelfCloseField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char OptionSelfCloseRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char HedgeFlag;
  char OptSelfCloseFlag;
  char ExchangeID[9];
};

// Cancels a self-close request by the reference key or by OptionSelfCloseSysID, like the other
// action records.
struct CThostFtdcInputOptionSelfCloseActionField {
  char BrokerID[11];
  char InvestorID[16];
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

// State of a self-close request, delivered by OnRtnOptionSelfClose.
struct CThostFtdcOptionSelfCloseField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char OptionSelfCloseRef[13];
  char UserID[16];
  int Volume;
  int RequestID;
  char HedgeFlag;
  char OptSelfCloseFlag;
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

// Builds or splits a combination from positions already held; CombDirection says which. There is
// no price and no RequestID member, so match refusals by CombActionRef.
struct CThostFtdcInputCombActionField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char CombActionRef[13];
  char UserID[16];
  char Direction;
  int Volume;
  char CombDirection;
  char HedgeFlag;
  char ExchangeID[9];
  char MacAddress[41];
  char IPAddress[33];
  // The sides of the two legs. CThostFtdcCombActionField does not return them, so keep the input
  // if they are needed later.
  char LegDirection1;
  char LegDirection2;
};

// State of a combination request. ActionStatus takes the place that OrderSubmitStatus has in the
// other state records.
struct CThostFtdcCombActionField {
  char BrokerID[11];
  char InvestorID[16];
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
  char ActionStatus;
  char TradingDay[9];
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  // Number of the combination made; position combine details have a ComTradeID too, which ties
  // their legs to it.
  char ComTradeID[21];
};

struct CThostFtdcQrySettlementInfoConfirmField {
  char BrokerID[11];
  char InvestorID[16];
};

// Serves as the request and as both answers, of the confirm and of its query. A ConfirmDate equal
// to the trading day shows that nothing is left to confirm.
struct CThostFtdcSettlementInfoConfirmField {
  char BrokerID[11];
  char InvestorID[16];
  char ConfirmDate[9];
  char ConfirmTime[9];
};

struct CThostFtdcQryInvestorField {
  char BrokerID[11];
  char InvestorID[16];
};

// InvestorID comes before BrokerID here, the other way round from most records, so fill it by
// member name and not by position. It has personal data such as card number and phone.
struct CThostFtdcInvestorField {
  char InvestorID[16];
  char BrokerID[11];
  char InvestorName[81];
  char IdentifiedCardNo[51];
  char Telephone[41];
  char Address[101];
  char OpenDate[9];
  char Mobile[41];
};

// A filter: zero the record and fill only the members that shall narrow the result.
struct CThostFtdcQryProductField {
  char ProductID[81];
  char ProductClass;
  char ExchangeID[9];
};

// Terms shared by the contracts of a product; CThostFtdcInstrumentField has them again for each
// contract.
struct CThostFtdcProductField {
  char ProductID[81];
  char ProductName[21];
  char ExchangeID[9];
  char ProductClass;
  int VolumeMultiple;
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

// Maps a product to its group. Products with the same ProductGroupID belong together, for example
// for margin that counts opposite positions once.
struct CThostFtdcProductGroupField {
  char ProductID[81];
  char ExchangeID[9];
  char ProductGroupID[81];
};

// An instrument query can bring thousands of rows; set ExchangeID or ProductID to keep it short.
struct CThostFtdcQryInstrumentField {
  char InstrumentID[81];
  char ExchangeID[9];
  char ProductID[81];
};

// Static data that other records need for their sums: the multiplier, the tick and, for options,
// underlying and strike.
struct CThostFtdcInstrumentField {
  char InstrumentID[81];
  char ExchangeID[9];
  char InstrumentName[81];
  // The exchange's own code, which can differ from InstrumentID; use InstrumentID in requests.
  char ExchangeInstID[81];
  char ProductID[81];
  char ProductClass;
  int DeliveryYear;
  int DeliveryMonth;
  int MaxMarketOrderVolume;
  int MinMarketOrderVolume;
  int MaxLimitOrderVolume;
  int MinLimitOrderVolume;
  // Units per lot. Value is price times lots times this: 2 lots at 4000 with 10 units give 80000.
  // A wrong or zero multiplier spoils cost, margin and profit alike.
  int VolumeMultiple;
  double PriceTick;
  char CreateDate[9];
  char OpenDate[9];
  char ExpireDate[9];
  int IsTrading;
  // The next members describe options. For a future, StrikePrice and OptionsType have no use, so
  // look at ProductClass first.
  char UnderlyingInstrID[81];
  double StrikePrice;
  char OptionsType;
  double UnderlyingMultiple;
  char CombinationType;
  char InstrumentCode[31];
};

struct CThostFtdcQryTradingAccountField {
  char BrokerID[11];
  char InvestorID[16];
  char CurrencyID[4];
};

// Snapshot of the money account. Amounts are in CurrencyID, so an account with two currencies
// gives two rows that must not be added up. Pre members are from the previous settlement.
struct CThostFtdcTradingAccountField {
  char BrokerID[11];
  char AccountID[21];
  double PreMortgage;
  double PreCredit;
  double PreDeposit;
  double PreBalance;
  double PreMargin;
  double InterestBase;
  double Interest;
  double Deposit;
  double Withdraw;
  // Frozen amounts are held for working orders and fall back when those are cancelled; CurrMargin
  // and Commission belong to positions and fills.
  double FrozenMargin;
  double FrozenCash;
  double FrozenCommission;
  double CurrMargin;
  double CashIn;
  double Commission;
  double CloseProfit;
  double PositionProfit;
  double Balance;
  // What new orders can use. WithdrawQuota below can be lower, so do not show one for the other.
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
  char InvestorID[16];
  char InstrumentID[81];
  char ExchangeID[9];
};

// One row is not the whole position in an instrument: PosiDirection, HedgeFlag and PositionDate
// split it into several. Add up rows per direction for a total and use all three as the key when
// storing.
struct CThostFtdcInvestorPositionField {
  char InstrumentID[81];
  char BrokerID[11];
  char InvestorID[16];
  char PosiDirection;
  char HedgeFlag;
  char PositionDate;
  // Position at the start of the day in the CTP convention, not lowered by today's closes. For
  // what is left of it, take Position minus TodayPosition: 10 and 4 leave 6.
  int YdPosition;
  // Lots held now. A row with 0 can still come, for a position closed during the day, and its
  // CloseProfit still counts.
  int Position;
  // Lots tied up by working orders. Subtract the frozen part that applies before offering lots for
  // closing, or a second close order is refused.
  int LongFrozen;
  int ShortFrozen;
  int OpenVolume;
  int CloseVolume;
  // Total money, not a price. The average is cost / (Position * multiplier): 400000 / (10 * 10) =
  // 4000. Check for Position 0 first. OpenCost below is the same sum at the opening prices.
  double PositionCost;
  double UseMargin;
  double Commission;
  double CloseProfit;
  double PositionProfit;
  double PreSettlementPrice;
  double SettlementPrice;
  char TradingDay[9];
  double OpenCost;
  int TodayPosition;
  char ExchangeID[9];
};

// Also the query of CKSVocApi, so the same filled record can ask for the current and for the
// earlier days' details.
struct CThostFtdcQryInvestorPositionDetailField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char ExchangeID[9];
};

// One row per opening fill, finer than CThostFtdcInvestorPositionField. OpenDate and TradeID name
// the fill.
struct CThostFtdcInvestorPositionDetailField {
  char InstrumentID[81];
  char BrokerID[11];
  char InvestorID[16];
  char HedgeFlag;
  char Direction;
  char OpenDate[9];
  char TradeID[21];
  // Lots still open from this fill; CloseVolume below counts the closed ones. A fully closed fill
  // can still appear, with 0 here.
  int Volume;
  double OpenPrice;
  char TradingDay[9];
  int SettlementID;
  char TradeType;
  // Set when the lots are part of a combination, and empty otherwise.
  char CombInstrumentID[81];
  char ExchangeID[9];
  // By date measures from the last settlement, by trade from the opening price. One lot of 10
  // units, opened at 4000, settled at 4050 and closed at 4080, gives 300 by date and 800 by trade.
  // Do not mix the two in one sum.
  double CloseProfitByDate;
  double CloseProfitByTrade;
  double PositionProfitByDate;
  double PositionProfitByTrade;
  double Margin;
  // Margin at the exchange's rates, beside Margin at the rates for the investor.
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
  char InvestorID[16];
  char CombInstrumentID[81];
};

// One leg of a held combination. Rows with the same ComTradeID belong together, and LegID tells
// them apart.
struct CThostFtdcInvestorPositionCombineDetailField {
  char TradingDay[9];
  char OpenDate[9];
  char ExchangeID[9];
  int SettlementID;
  char BrokerID[11];
  char InvestorID[16];
  char ComTradeID[21];
  char TradeID[21];
  char InstrumentID[81];
  char HedgeFlag;
  char Direction;
  int TotalAmt;
  double Margin;
  double ExchMargin;
  double MarginRateByMoney;
  double MarginRateByVolume;
  int LegID;
  // How often this leg counts in one combination; needed to get from combinations to lots.
  int LegMultiple;
  char CombInstrumentID[81];
  int TradeGroupID;
};

// HedgeFlag is part of the question: rates for speculation and for hedging may differ, so ask for
// each kind in use.
struct CThostFtdcQryInstrumentMarginRateField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char HedgeFlag;
};

// Margin has a part by value and a part by lot, which are added: price * multiplier * lots *
// ByMoney + lots * ByVolume. Two lots at 4000 with 10 units, 0.1 and 0 need 8000.
struct CThostFtdcInstrumentMarginRateField {
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[16];
  char HedgeFlag;
  double LongMarginRatioByMoney;
  double LongMarginRatioByVolume;
  double ShortMarginRatioByMoney;
  double ShortMarginRatioByVolume;
  // Non-zero means that the rates are an addition to the exchange's and not the full rate, so they
  // cannot go into the formula alone.
  int IsRelative;
};

struct CThostFtdcQryInstrumentCommissionRateField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
};

// Fees follow the same two-part form. One lot at 4000 with 10 units, 0.0001 by money and 1.5 by
// volume costs 4 + 1.5 = 5.5.
struct CThostFtdcInstrumentCommissionRateField {
  // CTP may answer with the product code instead of the contract asked for, so a cache should look
  // up the contract first and then its product.
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[16];
  double OpenRatioByMoney;
  double OpenRatioByVolume;
  double CloseRatioByMoney;
  double CloseRatioByVolume;
  // Closing lots opened the same day has its own rate, so the fee of a close depends on which lots
  // it takes.
  double CloseTodayRatioByMoney;
  double CloseTodayRatioByVolume;
};

struct CThostFtdcQryOptionInstrCommRateField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
};

// The futures fee record with two more rates for the exercise.
struct CThostFtdcOptionInstrCommRateField {
  char InstrumentID[81];
  char InvestorRange;
  char BrokerID[11];
  char InvestorID[16];
  double OpenRatioByMoney;
  double OpenRatioByVolume;
  double CloseRatioByMoney;
  double CloseRatioByVolume;
  double CloseTodayRatioByMoney;
  double CloseTodayRatioByVolume;
  double StrikeRatioByMoney;
  double StrikeRatioByVolume;
};

// Margin for a written option depends on prices, so the query has them: InputPrice for the option
// and UnderlyingPrice for its underlying.
struct CThostFtdcQryOptionInstrTradeCostField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char HedgeFlag;
  double InputPrice;
  double UnderlyingPrice;
  char ExchangeID[9];
};

// Cost of one option contract: Royalty is the premium, the margins are for the seller. MiniMargin
// is the floor, so a seller's estimate must not fall below it.
struct CThostFtdcOptionInstrTradeCostField {
  char BrokerID[11];
  char InvestorID[16];
  char InstrumentID[81];
  char HedgeFlag;
  double FixedMargin;
  double MiniMargin;
  double Royalty;
  double ExchFixedMargin;
  double ExchMiniMargin;
};

struct CThostFtdcQryDepthMarketDataField {
  char InstrumentID[81];
  char ExchangeID[9];
};

// With default alignment this is 568 bytes: the four texts at the head fill exactly 80, the five
// book levels take 32 each from byte 224, and the code fields end at 563, rounded up to a multiple
// of 8. Adding or widening a member moves what follows.
struct CThostFtdcDepthMarketDataField {
  char TradingDay[9];
  // Space of the former 31-byte code. The instrument is read from InstrumentID near the end of the
  // record.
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
  // Total since the start of the trading day, like Turnover. Volume between two snapshots is the
  // difference: 1200 and then 1215 means 15 lots. A smaller value than before marks a new day or a
  // late record.
  int Volume;
  double Turnover;
  double OpenInterest;
  double ClosePrice;
  // Settlement and close are known only after the session. CTP marks a price without a value with
  // DBL_MAX, so test prices before using them in sums.
  double SettlementPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;
  double PreDelta;
  double CurrDelta;
  char UpdateTime[9];
  // Milliseconds to add to UpdateTime: 09:30:00 and 500 give 09:30:00.500. Several records can
  // share one time, so it does not work as a unique key.
  int UpdateMillisec;
  // Each level is price and volume for bid, then for ask, with 4 bytes of padding after each
  // volume: 32 bytes a level. BidPrice3 is at 224 + 2 * 32 = 288. A level may be missing on either
  // side, so check its volume.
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
  // Calendar date to go with UpdateTime. A tick of Friday at 21:30 can have Monday as TradingDay,
  // so sort by this date and group by the other. Exchanges do not all fill it alike.
  char ActionDay[9];
  char InstrumentID[81];
  char ExchangeInstID[81];
};

struct CThostFtdcQrySettlementInfoField {
  char BrokerID[11];
  char InvestorID[16];
  char TradingDay[9];
};

// One piece of the statement; SequenceNo gives the order of the pieces.
struct CThostFtdcSettlementInfoField {
  char TradingDay[9];
  int SettlementID;
  char BrokerID[11];
  char InvestorID[16];
  int SequenceNo;
  // Up to 500 bytes a piece: a text of 1200 bytes needs at least three. A piece may end inside a
  // two-byte GBK character, so join first and convert afterwards.
  char Content[501];
};

struct CThostFtdcQryNoticeField {
  char BrokerID[11];
};

// Broker notice, in pieces like the settlement text.
struct CThostFtdcNoticeField {
  char BrokerID[11];
  char Content[501];
  char SequenceLabel[2];
};

struct CThostFtdcQryTradingNoticeField {
  char BrokerID[11];
  char InvestorID[16];
};

// Notice found by query. InvestorRange tells whether InvestorID means one investor or a wider
// group.
struct CThostFtdcTradingNoticeField {
  char BrokerID[11];
  char InvestorRange;
  char InvestorID[16];
  short SequenceSeries;
  char UserID[16];
  char SendTime[9];
  int SequenceNo;
  char FieldContent[501];
};

// The same kind of notice pushed by OnRtnTradingNotice. Its members have another order and lack
// InvestorRange and UserID, so the two records need separate copying.
struct CThostFtdcTradingNoticeInfoField {
  char BrokerID[11];
  char InvestorID[16];
  char SendTime[9];
  char FieldContent[501];
  short SequenceSeries;
  int SequenceNo;
};

// A change of trading phase. It may be given for a whole product, with a product code in
// InstrumentID, and then holds for the contracts of that product.
struct CThostFtdcInstrumentStatusField {
  char ExchangeID[9];
  char ExchangeInstID[81];
  char SettlementGroupID[9];
  char InstrumentID[81];
  char InstrumentStatus;
  int TradingSegmentSN;
  // Exchange time at which the phase begins, not the time of receipt.
  char EnterTime[9];
  char EnterReason;
};

struct CThostFtdcQryContractBankField {
  char BrokerID[11];
  char BankID[4];
  char BankBrchID[5];
};

// A bank branch with which transfers are possible; BankID and BankBrchID go into the transfer
// records, where the branch is called BankBranchID.
struct CThostFtdcContractBankField {
  char BrokerID[11];
  char BankID[4];
  char BankBrchID[5];
  char BankName[101];
};

struct CThostFtdcQryAccountregisterField {
  char BrokerID[11];
  char AccountID[21];
  char BankID[4];
  char BankBranchID[5];
  char CurrencyID[4];
};

// Link between a bank account and a money account, needed before a transfer can be made.
// OpenOrDestroy tells whether the link was opened or closed, so a row alone does not prove an
// active one.
struct CThostFtdcAccountregisterField {
  char TradeDay[9];
  char BankID[4];
  char BankBranchID[5];
  char BankAccount[51];
  char BrokerID[11];
  char BrokerBranchID[31];
  char AccountID[21];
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
  char AccountID[21];
  char BankID[4];
  char CurrencyID[4];
};

// One transfer from the day's list. ErrorID must be looked at before TradeAmount is counted, since
// failed transfers can be listed too.
struct CThostFtdcTransferSerialField {
  // Three sides number a transfer: this one for the platform, BankSerial for the bank and
  // FutureSerial for the broker. Compare like with like.
  int PlateSerial;
  char TradeDate[9];
  char TradingDay[9];
  char TradeTime[9];
  char TradeCode[7];
  int SessionID;
  char BankID[4];
  char BankBranchID[5];
  char BankAccType;
  char BankAccount[51];
  char BankSerial[13];
  char BrokerID[11];
  char BrokerBranchID[31];
  char FutureAccType;
  char AccountID[21];
  char InvestorID[16];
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
  int ErrorID;
  char ErrorMsg[81];
};

// Used for both directions, as request and as first answer. It has two secrets, BankPassWord and
// Password for the account, which also pass through the callbacks, so leave them out when logging
// the record.
struct CThostFtdcReqTransferField {
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  // Amount to move, positive in both directions, since the method called sets the direction.
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
};

// The request's members in the same order, followed by ErrorID and ErrorMsg. The outcome stands
// inside the record because the OnRtn transfer callbacks have no pRspInfo argument.
struct CThostFtdcRspTransferField {
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
  // Look here first: a record can report a transfer that failed, and then TradeAmount has not
  // moved.
  int ErrorID;
  char ErrorMsg[81];
};

// Seven members about the transfer to undo, then those of a transfer request. The Repeal serials
// name the original; PlateSerial, BankSerial and FutureSerial further down number the repeal
// itself.
struct CThostFtdcReqRepealField {
  int RepealTimeInterval;
  int RepealedTimes;
  char BankRepealFlag;
  char BrokerRepealFlag;
  int PlateRepealSerial;
  char BankRepealSerial[13];
  int FutureRepealSerial;
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  // Sits at byte 440 with default alignment, against 408 in the transfer request, a gap of 32
  // although the added head takes 36: padding before the double differs. The tail therefore cannot
  // be read as a transfer record through a cast.
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
};

// The repeal request's members plus ErrorID and ErrorMsg, for callbacks without pRspInfo.
struct CThostFtdcRspRepealField {
  int RepealTimeInterval;
  int RepealedTimes;
  char BankRepealFlag;
  char BrokerRepealFlag;
  int PlateRepealSerial;
  char BankRepealSerial[13];
  int FutureRepealSerial;
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
  int ErrorID;
  char ErrorMsg[81];
};

// Member for member the same as CThostFtdcReqTransferField but a type of its own, so a balance
// question cannot be handed to a transfer method by mistake.
struct CThostFtdcReqQueryAccountField {
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
};

// The question's members followed by the two balances and the error pair.
struct CThostFtdcNotifyQueryAccountField {
  char TradeCode[7];
  char BankID[4];
  char BankBranchID[5];
  char BrokerID[11];
  char BrokerBranchID[31];
  char TradeDate[9];
  char TradeTime[9];
  char BankSerial[13];
  char TradingDay[9];
  int PlateSerial;
  char LastFragment;
  int SessionID;
  char CustomerName[51];
  char IdCardType;
  char IdentifiedCardNo[51];
  char CustType;
  char BankAccount[51];
  char BankPassWord[41];
  char AccountID[21];
  char Password[41];
  int InstallID;
  int FutureSerial;
  char UserID[16];
  char VerifyCertNoFlag;
  char CurrencyID[4];
  double TradeAmount;
  double FutureFetchAmount;
  char FeePayFlag;
  double CustFee;
  double BrokerFee;
  char Message[129];
  char Digest[36];
  char BankAccType;
  char DeviceID[3];
  char BankSecuAccType;
  char BrokerIDByBank[33];
  char BankSecuAcc[41];
  char BankPwdFlag;
  char SecuPwdFlag;
  char OperNo[17];
  int RequestID;
  int TID;
  char TransferStatus;
  // What the account can use, with the amount that can be drawn in BankFetchAmount. Both mean
  // something only when ErrorID is 0.
  double BankUseAmount;
  double BankFetchAmount;
  int ErrorID;
  char ErrorMsg[81];
};

struct CThostFtdcQryCFMMCTradingAccountKeyField {
  char BrokerID[11];
  char InvestorID[16];
};

// Key for the investor's access to the futures market monitoring centre. KeyID and CurrentKey
// belong together, so store and use them as a pair; treat the key like a password.
struct CThostFtdcCFMMCTradingAccountKeyField {
  char BrokerID[11];
  char ParticipantID[11];
  char AccountID[21];
  int KeyID;
  char CurrentKey[21];
};

// Has no reference to a particular request, only broker and investor, which is why the cancel can
// reach just the latest one.
struct CKSOptionCancelField {
  char BrokerID[11];
  char InvestorID[16];
  int Flag;
};

struct CKSOptionCancelRspField {
  // Separate from ErrorID in pRspInfo: the request may be answered without an error and still have
  // found nothing to cancel, so check both.
  int Result;
};

// Callbacks of the trader object, all on the kit's one link thread.
class CThostFtdcTraderSpi {
 public:
  // Starting point of each session, including after a lost link: authentication, then login.
  // Requests may be sent from here, as they are queued and answered after they return.
  virtual void OnFrontConnected() {}
  // Open requests will get no answer after this, so clear them and wait for the next
  // OnFrontConnected before sending again.
  virtual void OnFrontDisconnected(int nReason) {}
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  // Fourth in this table, while the ctp_sopt receiver has it after the query answers. The two
  // receivers cannot stand in for each other even where names agree.
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Save FrontID, SessionID and MaxOrderRef here, before the first order goes out.
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // As all callbacks share one thread, a slow handler here delays the order and trade reports
  // behind it. Hand long work to another thread with a copy of the record.
  virtual void OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // No OnErrRtn callback exists for this action, whereas the self-close action has one.
  virtual void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteInsert(CThostFtdcInputQuoteField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteAction(CThostFtdcInputQuoteActionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspCombActionInsert(CThostFtdcInputCombActionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProduct(CThostFtdcProductField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProductGroup(CThostFtdcProductGroupField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Many calls for one request; the list is complete at bIsLast.
  virtual void OnRspQryInstrument(CThostFtdcInstrumentField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Gather rows under nRequestID and swap them in at the end, so that readers do not see half a
  // position list.
  virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // CKSVocSpi has a function with this very name and signature. A class derived from both would
  // override the two with one body and could not tell the rows apart; use separate objects.
  virtual void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryNotice(CThostFtdcNoticeField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Echoes the request. The result of the transfer follows in OnRtnFromBankToFutureByFuture or
  // OnErrRtnBankToFutureByFuture.
  virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Repeated for the same order as its state changes; update by key. Its order relative to
  // OnRtnTrade should not be relied on, so take filled volume from one source only.
  virtual void OnRtnOrder(CThostFtdcOrderField* p) {}
  virtual void OnRtnTrade(CThostFtdcTradeField* p) {}
  // No nRequestID here; use RequestID or OrderRef in the record.
  virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* p) {}
  virtual void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* p) {}
  virtual void OnRtnExecOrder(CThostFtdcExecOrderField* p) {}
  virtual void OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnQuote(CThostFtdcQuoteField* p) {}
  virtual void OnErrRtnQuoteInsert(CThostFtdcInputQuoteField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* p) {}
  virtual void OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* p) {}
  virtual void OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, CThostFtdcRspInfoField* pRspInfo) {}
  // Hands back the input action record, not a full action report as OnErrRtnOrderAction does, so
  // there is no status or message beyond pRspInfo.
  virtual void OnErrRtnOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnCombAction(CThostFtdcCombActionField* p) {}
  virtual void OnErrRtnCombActionInsert(CThostFtdcInputCombActionField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* p) {}
  virtual void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* p) {}
  virtual void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* p) {}
  virtual void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* p) {}
  virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* p) {}
  virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* p) {}
  virtual void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* p) {}
  virtual void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* p) {}
  // Where the balance arrives; the OnRsp callback of the same question has no member for it.
  virtual void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) {}
  virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* p, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* p) {}
  virtual void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* p) {}
  // Placed after the pushed reports and not among the queries. Keep it there, as the gateway and
  // the kit must agree on the slot.
  virtual void OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
 protected:
  // Protected: the kit cannot delete the receiver. Its owner must keep it alive until Release has
  // returned.
  virtual ~CThostFtdcTraderSpi() = default;
};

// The trader object. Requests return 0 when queued, -1 without a front,
// -2 when the queue is full and -3 for a request this kit does not serve;
// no request calls back before it returns.
class CThostFtdcTraderApi {
 public:
  // The flow folder keeps the kit's log (KSTradeAPI.log).
  static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
  // Needs no object, so it can be used to check the loaded kit before creating one.
  static const char* GetApiVersion();
  // Ends the link; returns once no callback runs any more (also when called
  // from a callback, which then is the last one), and frees the object.
  virtual void Release() = 0;
  // Call it after the receiver, the front and both topics are set; from then on the link thread
  // may call back at once.
  virtual void Init() = 0;
  // Calling it from a callback would make the link thread wait for itself.
  virtual int Join() = 0;
  virtual const char* GetTradingDay() = 0;
  // Takes a char*, so a string literal or c_str() does not fit without a copy in a writable buffer
  // or a cast.
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  virtual void RegisterNameServer(char* pszNsAddress) = 0;
  virtual void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) = 0;
  // The receiver for the trader's own callbacks only. The extensions get theirs through
  // LoadExtApi.
  virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
  // Decides how much of the private flow comes again at login. With KS_TERT_RESTART the day's
  // orders and fills are repeated, so the handlers must recognise known TradeIDs; with
  // KS_TERT_QUICK earlier ones are absent and have to be queried.
  virtual void SubscribePrivateTopic(KS_TE_RESUME_TYPE nResumeType) = 0;
  virtual void SubscribePublicTopic(KS_TE_RESUME_TYPE nResumeType) = 0;
  // An extension bound to the given callbacks (a CKSOptionSpi* for kind 1, a
  // CKSVocSpi* for kind 2); null for another kind. Owned by this object.
  virtual void* LoadExtApi(void* pSpi, int nKind) = 0;
  virtual int ReqAuthenticate(CThostFtdcReqAuthenticateField* p, int nRequestID) = 0;
  // Without nRequestID and without an answer callback: the return value is all there is. Fill
  // ClientSystemInfoLen as well as the data.
  virtual int SubmitUserSystemInfo(CThostFtdcUserSystemInfoField* p) = 0;
  virtual int ReqUserLogin(CThostFtdcReqUserLoginField* p, int nRequestID) = 0;
  virtual int ReqUserLogout(CThostFtdcUserLogoutField* p, int nRequestID) = 0;
  virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, int nRequestID) = 0;
  virtual int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, int nRequestID) = 0;
  // Record the order under its OrderRef before calling, because the link thread may report it
  // while this call is still returning.
  virtual int ReqOrderInsert(CThostFtdcInputOrderField* p, int nRequestID) = 0;
  // A result of 0 means queued. The order stays live until OnRtnOrder shows it cancelled, and it
  // may still fill in between.
  virtual int ReqOrderAction(CThostFtdcInputOrderActionField* p, int nRequestID) = 0;
  virtual int ReqExecOrderInsert(CThostFtdcInputExecOrderField* p, int nRequestID) = 0;
  virtual int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* p, int nRequestID) = 0;
  virtual int ReqForQuoteInsert(CThostFtdcInputForQuoteField* p, int nRequestID) = 0;
  virtual int ReqQuoteInsert(CThostFtdcInputQuoteField* p, int nRequestID) = 0;
  virtual int ReqQuoteAction(CThostFtdcInputQuoteActionField* p, int nRequestID) = 0;
  virtual int ReqOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, int nRequestID) = 0;
  virtual int ReqOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, int nRequestID) = 0;
  virtual int ReqCombActionInsert(CThostFtdcInputCombActionField* p, int nRequestID) = 0;
  virtual int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, int nRequestID) = 0;
  virtual int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int nRequestID) = 0;
  virtual int ReqQryInvestor(CThostFtdcQryInvestorField* p, int nRequestID) = 0;
  virtual int ReqQryProduct(CThostFtdcQryProductField* p, int nRequestID) = 0;
  virtual int ReqQryProductGroup(CThostFtdcQryProductGroupField* p, int nRequestID) = 0;
  virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* p, int nRequestID) = 0;
  virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int nRequestID) = 0;
  virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int nRequestID) = 0;
  // Its rows come to CThostFtdcTraderSpi. The function of the same name in CKSVocApi answers to
  // the CKSVocSpi given at loading.
  virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) = 0;
  virtual int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* p, int nRequestID) = 0;
  virtual int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int nRequestID) = 0;
  virtual int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int nRequestID) = 0;
  virtual int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* p, int nRequestID) = 0;
  virtual int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* p, int nRequestID) = 0;
  virtual int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int nRequestID) = 0;
  virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int nRequestID) = 0;
  virtual int ReqQryNotice(CThostFtdcQryNoticeField* p, int nRequestID) = 0;
  virtual int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int nRequestID) = 0;
  virtual int ReqQryContractBank(CThostFtdcQryContractBankField* p, int nRequestID) = 0;
  virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int nRequestID) = 0;
  virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int nRequestID) = 0;
  // Do not repeat it after a missing answer without first checking ReqQryTransferSerial, or the
  // money may move twice.
  virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* p, int nRequestID) = 0;
  virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* p, int nRequestID) = 0;
  virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int nRequestID) = 0;
  virtual int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID) = 0;
 protected:
  // Protected, so the object ends through Release. That also ends the extensions it owns, and
  // their pointers must not be used afterwards.
  virtual ~CThostFtdcTraderApi() = default;
};

// The first extension: the position details of the earlier days.
class CKSVocSpi {
 public:
  // Same signature as the trader's callback. Count its rows under their own request numbers, so
  // that bIsLast here does not close a query of the trader object.
  virtual void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* p, CThostFtdcRspInfoField* pRspInfo,
                                              int nRequestID, bool bIsLast) {}

 protected:
  virtual ~CKSVocSpi() = default;
};

// Obtained from LoadExtApi with KS_EXT_VOC. It has no Release of its own, since the trader object
// owns it.
class CKSVocApi {
 public:
  // For a full list, send this and the trader's query of the same name and join the rows of both
  // once each has given its bIsLast.
  virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) = 0;

 protected:
  virtual ~CKSVocApi() = default;
};

// The option extension: sixteen operations, of which this kit serves the
// sixteenth, the cancel of the investor's latest abandon of exercise
// (Result 0; 1 when there is none); the others answer -3.
class CKSOptionSpi {
 public:
  // The first fifteen callbacks have no defined record type, hence void*. They keep the places
  // ahead of OnRspOptionCancel: taking one out would move that from slot 15 to 14, and the kit
  // would call the wrong entry.
  virtual void OnRspOptionExt1(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt2(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt3(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt4(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt5(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt6(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt7(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt8(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt9(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt10(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt11(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt12(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt13(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt14(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionExt15(void* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The only callback here with a typed record. p->Result tells whether something was cancelled,
  // and pRspInfo whether the request itself failed.
  virtual void OnRspOptionCancel(CKSOptionCancelRspField* p, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                 bool bIsLast) {}

 protected:
  // Protected: the receiver stays with the caller and must live as long as the trader object that
  // holds the extension.
  virtual ~CKSOptionSpi() = default;
};

// Obtained from LoadExtApi with KS_EXT_OPTION, which binds the CKSOptionSpi for its answers at the
// same time.
class CKSOptionApi {
 public:
  // The unserved requests stay declared to keep ReqOptionCancel in its place, the sixteenth. Since
  // they return -3, no answer is to be awaited for them.
  virtual int ReqOptionExt1(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt2(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt3(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt4(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt5(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt6(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt7(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt8(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt9(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt10(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt11(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt12(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt13(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt14(void* p, int nRequestID) = 0;
  virtual int ReqOptionExt15(void* p, int nRequestID) = 0;
  // Cancels by investor and not by reference, so with several such requests open the caller cannot
  // choose. To cancel a particular one, use ReqExecOrderAction of the trader object, which takes a
  // key.
  virtual int ReqOptionCancel(CKSOptionCancelField* p, int nRequestID) = 0;

 protected:
  // Not to be deleted by the caller: the pointer is valid until the trader object's Release.
  virtual ~CKSOptionApi() = default;
};

}  // namespace KingstarAPI
