// The X-One trader API as XOneGateway calls it: the callback interface
// CThostFtdcTraderSpi and the request interface CThostFtdcTraderApi with its
// factory, in namespace XOneTradePlatform. The gateway and the stand-in
// library (libxonetraderapi.so) share this header, so the virtual-method
// order below only changes together with both.
#pragma once
#include "xone/XOneFields.h"

// Keeps a symbol visible to users of the shared library even when it is built with hidden
// visibility by default. It is a GCC and Clang attribute.
#define XONE_API_EXPORT __attribute__((visibility("default")))

namespace XOneTradePlatform {

// The values are fixed because they cross the library boundary as plain numbers. As in CTP, they
// choose where a subscribed flow starts: RESTART from the day's beginning, RESUME from where the
// last reception ended, QUICK with what arrives after login.
enum THOST_TE_RESUME_TYPE { THOST_TERT_RESTART = 0, THOST_TERT_RESUME = 1, THOST_TERT_QUICK = 2, THOST_TERT_NONE = 3 };

// The receiver derives from this class and overrides what it needs; the rest do nothing. A method
// whose parameters differ, for example one taking ::CThostFtdcOrderField* in place of this
// namespace's record, does not override but adds a new method, and the call ends in the empty
// default. Marking overrides with "override" turns that into a compile error.
class CThostFtdcTraderSpi {
 public:
  // The 111 callbacks in the X-One library's fixed order: the CTP order,
  // then the abandonment of automatic exercise and the two detail notices.
  // Every message callback has its wire message in XOneMessages.def; the
  // stand-in's dispatch is made from that list by name.
  virtual void OnFrontConnected() {}
  // nReason: 0x1001 read failure, 0x1002 write failure, 0x2003 bad frame.
  virtual void OnFrontDisconnected(int nReason) {}
  // Has neither a record nor a request number, like the two connection callbacks above.
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  // The OnRsp methods share this shape. nRequestID is the number the caller gave with the request
  // and ties the answer to it; bIsLast marks the final call when an answer comes as several
  // records. Look at pRspInfo->ErrorID before using the record: 0 is success, and 2049 means that
  // a query found nothing, which is not a failure of the query.
  virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserAuthMethod(CThostFtdcRspUserAuthMethodField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspGenUserCaptcha(CThostFtdcRspGenUserCaptchaField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspGenUserText(CThostFtdcRspGenUserTextField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Gives back the input record, so there is no order state in it. The state of an order comes as
  // a CThostFtdcOrderField, through OnRtnOrder or OnRspQryOrder.
  virtual void OnRspOrderInsert(CThostFtdcInputOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The parked record is the order input with its parking state behind it, so it can be read as a
  // CThostFtdcInputOrderField too.
  virtual void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteInsert(CThostFtdcInputQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQuoteAction(CThostFtdcInputQuoteActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Takes the input record, while the pushed refusal OnErrRtnBatchOrderAction takes the type
  // derived from it.
  virtual void OnRspBatchOrderAction(CThostFtdcInputBatchOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspCombActionInsert(CThostFtdcInputCombActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Uses the same 832-byte record as OnRtnOrder, so one routine can take in queried and pushed
  // orders. A query can repeat an order that was already pushed, so that routine has to update and
  // not just add.
  virtual void OnRspQryOrder(CThostFtdcOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Shares its record with OnRtnTrade. A trade seen both by push and by query must be counted
  // once.
  virtual void OnRspQryTrade(CThostFtdcTradeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestor(CThostFtdcInvestorField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingCode(CThostFtdcTradingCodeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryExchange(CThostFtdcExchangeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProduct(CThostFtdcProductField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInstrument(CThostFtdcInstrumentField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTransferBank(CThostFtdcTransferBankField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Takes the plain CTP detail; the pushed change of a detail comes through
  // OnRtnInvestorPositionDetail with its own type.
  virtual void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryNotice(CThostFtdcNoticeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryExchangeRate(CThostFtdcExchangeRateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryProductGroup(CThostFtdcProductGroupField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The 680-byte exercise order. Abandonments of automatic exercise have a 508-byte record of
  // their own and come through OnRspQryCancelAutoExecOption.
  virtual void OnRspQryExecOrder(CThostFtdcExecOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryForQuote(CThostFtdcForQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryQuote(CThostFtdcQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryOptionSelfClose(CThostFtdcOptionSelfCloseField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryCombAction(CThostFtdcCombActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Has no record, so nRequestID is all that links the error to a request. A caller that reuses
  // numbers cannot tell which request failed.
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The OnRtn methods are pushed without a request: there is no request number and no last flag,
  // and the receiver has to find the order from the record's own members.
  virtual void OnRtnOrder(CThostFtdcOrderField* pRecord) {}
  virtual void OnRtnTrade(CThostFtdcTradeField* pRecord) {}
  // The OnErrRtn methods carry the refused record and the reason but no request number. This one
  // has the record type of OnRspOrderInsert, so a handler for both must do without the number.
  virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // Takes CThostFtdcOrderActionField, while OnRspOrderAction takes the input record. The two
  // refusals of a cancellation cannot share a handler without a conversion.
  virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* pRecord) {}
  virtual void OnRtnBulletin(CThostFtdcBulletinField* pRecord) {}
  virtual void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* pRecord) {}
  // The reason lies inside the record, in ErrorID and ErrorMsg behind the order, so there is no
  // separate pRspInfo.
  virtual void OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* pRecord) {}
  virtual void OnRtnExecOrder(CThostFtdcExecOrderField* pRecord) {}
  virtual void OnErrRtnExecOrderInsert(CThostFtdcInputExecOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // The record type is derived from the input record. An override declared with
  // CThostFtdcInputExecOrderActionField compiles as a different method and is not called through
  // this slot.
  virtual void OnErrRtnExecOrderAction(CThostFtdcExecOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnQuote(CThostFtdcQuoteField* pRecord) {}
  virtual void OnErrRtnQuoteInsert(CThostFtdcInputQuoteField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnQuoteAction(CThostFtdcQuoteActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pRecord) {}
  virtual void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* pRecord) {}
  virtual void OnErrRtnBatchOrderAction(CThostFtdcBatchOrderActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* pRecord) {}
  virtual void OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // Here the input record itself is the parameter, unlike the exercise-order, quote and batch
  // refusals with their derived types.
  virtual void OnErrRtnOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnRtnCombAction(CThostFtdcCombActionField* pRecord) {}
  virtual void OnErrRtnCombActionInsert(CThostFtdcInputCombActionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // A query answer standing among the pushed messages. The place follows the library's order, and
  // moving it next to the other queries would shift the slots in between.
  virtual void OnRspQryContractBank(CThostFtdcContractBankField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryParkedOrder(CThostFtdcParkedOrderField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Gives back the query record and not the token; the token record is the parameter of
  // OnRtnCFMMCTradingAccountToken.
  virtual void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The transfer notices share one record type, so the method called is what tells the direction
  // and the side that started the transfer. A common handler needs both passed in.
  virtual void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* pRecord) {}
  virtual void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* pRecord) {}
  // Repeals have their own record, CThostFtdcRspRepealField, and do not fit a handler for
  // transfers.
  virtual void OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* pRecord) {}
  virtual void OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* pRecord) {}
  virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRecord) {}
  virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRecord) {}
  virtual void OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* pRecord) {}
  virtual void OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* pRecord) {}
  // The account query has two paths: this notice with CThostFtdcNotifyQueryAccountField, and
  // OnRspQueryBankAccountMoneyByFuture, which gives back the request record.
  virtual void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pRecord) {}
  // A refusal carries the request record (CThostFtdcReqTransferField), while the notice of a
  // transfer carries CThostFtdcRspTransferField.
  virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  virtual void OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // Differs from the FutureManual pair above in name alone: the record type is the same, so a
  // mix-up of the two passes the compiler.
  virtual void OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* pRecord) {}
  virtual void OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* pRecord) {}
  // Carries the transfer request back with a request number; the transfer itself is told by the
  // OnRtn notices above.
  virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspCancelAutoExecOptionInsert(CThostFtdcInputCancelAutoExecOptionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspQryCancelAutoExecOption(CThostFtdcCancelAutoExecOptionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Same 508-byte record as the query answer above it, so pushed and queried abandonments can
  // share a handler.
  virtual void OnRtnCancelAutoExecOption(CThostFtdcCancelAutoExecOptionField* pRecord) {}
  virtual void OnErrRtnCancelAutoExecOptionInsert(CThostFtdcInputCancelAutoExecOptionField* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
  // The answer to a cancellation, in the exercise-order action layout. It stands after the pushed
  // messages of the insert, again by slot order.
  virtual void OnRspCancelAutoExecOptionAction(CThostFtdcInputCancelAutoExecOptionActionField* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The notice type keeps this apart from the answer to a detail query, though the bytes are the
  // same.
  virtual void OnRtnInvestorPositionDetail(CThostFtdcInvestorPositionDetailNoticeField* pRecord) {}
  virtual void OnRtnInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailNoticeField* pRecord) {}

 protected:
  // Protected, so the library cannot delete a receiver through this type: the receiver belongs to
  // the caller. It is declared last, which leaves the callbacks' slots starting at the front of
  // the table.
  virtual ~CThostFtdcTraderSpi() = default;
};

// Apart from its static methods the class is purely virtual, so the caller works through the table
// of the object the factory returns. The usual order is to create the object, register the
// receiver, choose the topics, register the fronts and then call Init; requests follow once
// OnFrontConnected has come.
class XONE_API_EXPORT CThostFtdcTraderApi {
 public:
  // Makes an API object; its log is "<flowPrefix>.log". A null prefix gives
  // no object.
  static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
  // Static, so it can be asked before there is an object.
  static const char* GetApiVersion();

  // Ends the object (from one of its own callbacks too: it then ends once
  // that callback has returned).
  virtual void Release() = 0;
  // Starts connecting; callbacks then come on the object's own thread.
  virtual void Init() = 0;
  // In CTP this waits for the object's thread to end. Called from a callback it would wait for the
  // thread it is running on.
  virtual int Join() = 0;
  // In CTP the day is dependable after a login, not before.
  virtual const char* GetTradingDay() = 0;
  // "tcp://h:p", "tcp6://[h]:p", "ssl://h:p"; the first front, then the
  // second. A front of port 0 is never dialled.
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  // The parameter is a non-const char*, as in RegisterFront, so a string literal does not convert
  // to it; pass a writable buffer.
  virtual void RegisterNameServer(char* pszNsAddress) = 0;
  virtual void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) = 0;
  // Register before Init. Callbacks start on another thread once Init runs, and an
  // OnFrontConnected without a receiver would be lost. The receiver has to outlive the object,
  // since callbacks can come until Release has taken effect.
  virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
  // As in CTP, the private flow holds the account's own messages, such as its orders and trades.
  // Choose it before the login it shall apply to.
  virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
  // The public flow is the one common to all users, such as instrument states, and its starting
  // point is chosen separately from the private one.
  virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;

  // Every request answers 0 when sent, -1 without a front, -2 when too many
  // requests wait to be sent.
#define XONE_REQ(name, record) virtual int name(record* pRecord, int nRequestID) = 0;
// For requests without a number: the caller learns from the return value whether the request was
// sent, and has no number to match an answer with.
#define XONE_REQNOID(name, record) virtual int name(record* pRecord) = 0;
// The list holds answers and pushed messages beside the requests. This and the next two macros
// expand to nothing, so just the requests become methods here. Their slots follow the order of the
// list, so reordering XOneMessages.def changes the table, and gateway and library must be rebuilt
// together.
#define XONE_RSP(name, record)
#define XONE_RTN(name, record)
// The five names are undefined after the include, so that another user of the list can give them a
// different meaning.
#define XONE_ERRRTN(name, record)
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN

 protected:
  // Protected, so "delete" on an API pointer does not compile outside the class and its derived
  // classes; the caller ends the object with Release. Its place after the list keeps the request
  // slots ahead of it.
  virtual ~CThostFtdcTraderApi() = default;
};

}  // namespace XOneTradePlatform

// The terminal-information collector (libdfitc_collect.so): writes a short
// description of this machine into buffer within *length bytes and sets
// *length to its byte count; answers 0, or non-zero (writing nothing) when
// it does not fit.
extern "C" XONE_API_EXPORT int Dfitc_GetSystemInfo(char* buffer, int* length, int flags);
