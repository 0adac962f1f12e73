// The CTP stock-option trader API (thosttraderapi_etf) as CtpEtfGateway
// calls it: the same records as the futures builds, in its own namespace,
// without option self-close and the CFMMC token, with lock and unlock of an
// option's underlying and the lock-position query.
#pragma once
#include "ctp/CtpTraderApi.h"

namespace ctp_sopt {

// Same class name as in the futures header but another table, which is why it sits in its own
// namespace. The library calls by slot, so the order below must stay as it is, and a receiver for
// a futures build cannot be cast to this type.
class CThostFtdcTraderSpi {
 public:
  // The connection is up but nobody is logged in yet. This is the place to send ReqAuthenticate,
  // and it runs again after each reconnect, so the login steps must be repeatable.
  virtual void OnFrontConnected() {}
  // nReason: 0x1001 read failure, 0x1002 write failure, 0x2001 heartbeat
  // timeout, 0x2003 bad frame.
  virtual void OnFrontDisconnected(int nReason) {}
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  // Second step of the session: send ReqUserLogin from here once pRspInfo shows no error.
  virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Carries the front and session numbers and the highest order reference used so far. Keep all
  // three: they are needed to number new orders and to recognise one's own in OnRtnOrder.
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Reports an order turned down before it reached the exchange. An accepted order is not
  // confirmed here but through OnRtnOrder, so waiting for this callback as a success signal would
  // wait forever.
  virtual void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Answers a refused cancel request. A cancel that worked shows as a changed order state in
  // OnRtnOrder.
  virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // There is no OnErrRtn callback for a refused exercise cancel in this table, unlike
  // OnErrRtnOrderAction for orders, so handle the refusal here.
  virtual void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* pInputExecOrderAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteInsert(CThostFtdcInputQuoteField* pInputQuote, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteAction(CThostFtdcInputQuoteActionField* pInputQuoteAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspCombActionInsert(CThostFtdcInputCombActionField* pInputCombAction, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProduct(CThostFtdcProductField* pProduct, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProductGroup(CThostFtdcProductGroupField* pProductGroup, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // One call per instrument. Collect the rows and publish the list when bIsLast is true; rows seen
  // earlier are only part of it.
  virtual void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // A query can end with a call that has no row, so test the pointer before reading it and still
  // act on bIsLast. Otherwise an account without positions never finishes its query.
  virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* pInvestorPositionCombineDetail, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Tells whether the day's settlement statement was already confirmed, so that
  // ReqSettlementInfoConfirm need not be sent again.
  virtual void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* pOptionInstrTradeCost, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* pOptionInstrCommRate, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The statement comes in pieces, one per call. Join the raw bytes in order and convert the
  // character set after the last piece, since a two-byte character may be split between two of
  // them.
  virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pTradingNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Only the request's answer: the money has moved when OnRtnFromBankToFutureByFuture reports it
  // without an error.
  virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Answer to ReqLockInsert. As with orders, the accepted lock or unlock is followed through
  // OnRtnLock.
  virtual void OnRspLockInsert(CThostFtdcInputLockField* pInputLock, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Rows for ReqQryLockPosition; this pair exists here and has no counterpart in the Kingstar
  // trader.
  virtual void OnRspQryLockPosition(CThostFtdcLockPositionField* pLockPosition, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // An error that fits no typed answer. nRequestID is the one link to the request that caused it,
  // so a table of open requests must be cleared from here too.
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Called for each change of an order, not once per order, and also for orders of the account's
  // other sessions. Replace the stored state by key (front, session and order reference) instead
  // of adding a new entry.
  virtual void OnRtnOrder(CThostFtdcOrderField* pOrder) {}
  // Each call is one fill; an order of 10 lots may bring fills of 4 and 6. After a reconnect the
  // private flow can repeat fills, so drop those whose trade number is already known before adding
  // up volume.
  virtual void OnRtnTrade(CThostFtdcTradeField* pTrade) {}
  // Has no nRequestID, unlike OnRspOrderInsert. The same refusal can arrive through both
  // callbacks, so handling it twice must do no harm.
  virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo) {}
  // Gets the full action record, while OnRspOrderAction gets the input record; the two need
  // separate field mapping.
  virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pInstrumentStatus) {}
  virtual void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pTradingNoticeInfo) {}
  virtual void OnRtnExecOrder(CThostFtdcExecOrderField* pExecOrder) {}
  virtual void OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnQuote(CThostFtdcQuoteField* pQuote) {}
  virtual void OnErrRtnQuoteInsert(CThostFtdcInputQuoteField* pInputQuote, CThostFtdcRspInfoField* pRspInfo) {}
  // A market participant asked for a quote in an instrument. It comes unasked and is not the
  // answer to one's own ReqForQuoteInsert.
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) {}
  virtual void OnRtnLock(CThostFtdcLockField* pLock) {}
  virtual void OnErrRtnLockInsert(CThostFtdcInputLockField* pInputLock, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnCombAction(CThostFtdcCombActionField* pCombAction) {}
  virtual void OnErrRtnCombActionInsert(CThostFtdcInputCombActionField* pInputCombAction, CThostFtdcRspInfoField* pRspInfo) {}
  // The ending names who started the transfer: ByBank at the bank, ByFuture from this side. Both
  // kinds change the account's cash, so a balance kept from transfers must count both.
  virtual void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* pRspTransfer) {}
  virtual void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* pRspTransfer) {}
  // Undoes an earlier transfer. The repeal record names the original through its own serial
  // numbers, so the amount has to be taken back rather than booked as a new transfer.
  virtual void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* pRspRepeal) {}
  virtual void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* pRspRepeal) {}
  virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
  virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) {}
  virtual void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
  virtual void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* pRspRepeal) {}
  // Brings the bank balance asked for with ReqQueryBankAccountMoneyByFuture;
  // OnRspQueryBankAccountMoneyByFuture only echoes the request and has no balance.
  virtual void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) {}
  // The failed counterpart of OnRtnFromBankToFutureByFuture. It hands back the request record, so
  // the transfer can be matched by the fields the caller filled in.
  virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* pReqRepeal, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* pReqRepeal, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* pRspRepeal) {}
  virtual void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* pRspRepeal) {}

 protected:
  // Protected: the library cannot delete the receiver, which stays with its maker and must outlive
  // the API object or be unregistered first.
  virtual ~CThostFtdcTraderSpi() = default;
};

// The library is driven through this table alone, so the order of the functions must match the
// loaded build. Usual sequence: create, register receiver and front, choose the two topics, Init,
// then authenticate and log in from the callbacks.
class CTP_API_EXPORT CThostFtdcTraderApi {
 public:
  // Makes an API object; flowPath is the folder for the library's flow files
  // ("" = the current folder).
  static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
  // Static, so the version can be read and logged before any object exists.
  static const char* GetApiVersion();

  // Ends the object; call RegisterSpi(nullptr) first. From a callback the
  // object goes once that callback has returned.
  virtual void Release() = 0;
  // Starts connecting; callbacks then come on the library's own thread.
  virtual void Init() = 0;
  // Waits until the object's thread ends; returns its end reason.
  virtual int Join() = 0;
  // Gives the trading day of the login, which can differ from the calendar date: in a night
  // session it is usually the next trading day. Read it after the login has succeeded.
  virtual const char* GetTradingDay() = 0;
  // "tcp://host:port", "tcp6://host:port", "ssl://host:port", or the SM form
  // "<link>://certhost:certport/fronthost:frontport".
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  // Alternative to RegisterFront: a name server hands out the front to use. Like the front, it
  // must be given before Init.
  virtual void RegisterNameServer(char* pszNsAddress) = 0;
  virtual void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) = 0;
  // Takes the receiver of this namespace. Set it before Init, or the first OnFrontConnected is
  // lost and the login sequence never starts.
  virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
  // Chooses what the private flow (orders, trades, refusals) delivers at login: the whole day
  // again, the part after the last record received, or new records only. Call before Init. With
  // the first choice, handlers see old fills again and must recognise them.
  virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
  // The same choice for the public flow, such as instrument states, kept apart from the private
  // one.
  virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;

  // Every request answers 0 when sent, non-zero when not (-1 not connected,
  // -2 too many unsent requests, -3 not supported by this build).
  virtual int ReqAuthenticate(CThostFtdcReqAuthenticateField* pReqAuthenticateField, int nRequestID) = 0;
  // The one request here without nRequestID, and the receiver has no callback for it. The return
  // value is therefore the whole result the caller gets.
  virtual int SubmitUserSystemInfo(CThostFtdcUserSystemInfoField* pUserSystemInfo) = 0;
  // Send after OnRspAuthenticate has succeeded. A return of 0 says the request went out, not that
  // the login was accepted.
  virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
  virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
  virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate, int nRequestID) = 0;
  virtual int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, int nRequestID) = 0;
  // The order reference must be greater than the ones already used in the session. Store the order
  // before sending: callbacks run on another thread, so OnRtnOrder may arrive before this call
  // returns.
  virtual int ReqOrderInsert(CThostFtdcInputOrderField* pInputOrder, int nRequestID) = 0;
  // Names the order either by front, session and order reference or by exchange and system number.
  // The first key works even before the exchange has given the order a number.
  virtual int ReqOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, int nRequestID) = 0;
  virtual int ReqExecOrderInsert(CThostFtdcInputExecOrderField* pInputExecOrder, int nRequestID) = 0;
  virtual int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* pInputExecOrderAction, int nRequestID) = 0;
  virtual int ReqForQuoteInsert(CThostFtdcInputForQuoteField* pInputForQuote, int nRequestID) = 0;
  virtual int ReqQuoteInsert(CThostFtdcInputQuoteField* pInputQuote, int nRequestID) = 0;
  virtual int ReqQuoteAction(CThostFtdcInputQuoteActionField* pInputQuoteAction, int nRequestID) = 0;
  // Locks or unlocks the underlying of an option, which a covered position needs as cover.
  // Progress comes through OnRtnLock, refusals through OnRspLockInsert or OnErrRtnLockInsert.
  virtual int ReqLockInsert(CThostFtdcInputLockField* pInputLock, int nRequestID) = 0;
  virtual int ReqCombActionInsert(CThostFtdcInputCombActionField* pInputCombAction, int nRequestID) = 0;
  // Needed once per trading day before orders are taken; ReqQrySettlementInfoConfirm shows whether
  // it has been done.
  virtual int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm, int nRequestID) = 0;
  virtual int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* pQrySettlementInfoConfirm, int nRequestID) = 0;
  virtual int ReqQryInvestor(CThostFtdcQryInvestorField* pQryInvestor, int nRequestID) = 0;
  virtual int ReqQryProduct(CThostFtdcQryProductField* pQryProduct, int nRequestID) = 0;
  virtual int ReqQryProductGroup(CThostFtdcQryProductGroupField* pQryProductGroup, int nRequestID) = 0;
  // Queries are limited more tightly than orders: CTP allows about one a second and one in flight.
  // Queue them and send the next after bIsLast, and treat -2 or -3 as the header describes rather
  // than retrying at once.
  virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;
  virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* pQryTradingAccount, int nRequestID) = 0;
  virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* pQryInvestorPosition, int nRequestID) = 0;
  virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) = 0;
  virtual int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail, int nRequestID) = 0;
  virtual int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
  virtual int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) = 0;
  virtual int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* pQryOptionInstrTradeCost, int nRequestID) = 0;
  virtual int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* pQryOptionInstrCommRate, int nRequestID) = 0;
  // A single snapshot by query; this trader object has no market-data subscription.
  virtual int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* pQryDepthMarketData, int nRequestID) = 0;
  virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* pQrySettlementInfo, int nRequestID) = 0;
  virtual int ReqQryNotice(CThostFtdcQryNoticeField* pQryNotice, int nRequestID) = 0;
  virtual int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* pQryTradingNotice, int nRequestID) = 0;
  virtual int ReqQryContractBank(CThostFtdcQryContractBankField* pQryContractBank, int nRequestID) = 0;
  virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField* pQryAccountregister, int nRequestID) = 0;
  virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* pQryTransferSerial, int nRequestID) = 0;
  virtual int ReqQryLockPosition(CThostFtdcQryLockPositionField* pQryLockPosition, int nRequestID) = 0;
  // The direction of the money lies in which method is called: this one and
  // ReqFromFutureToBankByFuture take the same record type, so a swapped call compiles and moves
  // the money the other way.
  virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;
  virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;
  virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount, int nRequestID) = 0;

 protected:
  // Protected: callers end the object with Release, and a delete through this pointer does not
  // compile.
  virtual ~CThostFtdcTraderApi() = default;
};

}  // namespace ctp_sopt

// Symbol for dlsym: namespace ctp_sopt (8 letters), class and function (19 letters each), then PKc
// for the one const char* parameter. The namespace is part of the name, so the lookup fails in a
// library that exports the class outside ctp_sopt.
#define CTP_SOPT_TRADER_FACTORY_SYMBOL "_ZN8ctp_sopt19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc"
