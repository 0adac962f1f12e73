// Records of the X-One trader API (namespace XOneTradePlatform), shared by
// XOneGateway and the stand-in library. The X-One library is CTP-shaped:
// where its record has the CTP layout the CTP record is taken over under the
// X-One name; the session records and the pushed order records have the
// X-One library's own sizes (asserted below). Free texts (error messages,
// names, notices, status messages) are UTF-8; widths include the NUL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ctp/CtpFields.h"

namespace XOneTradePlatform {

#pragma pack(push, 1)

// Response information of every answer: 0 = success, 2049 = no data.
struct CThostFtdcRspInfoField {
  int ErrorID;
  // Holds 80 bytes of text and the NUL. In UTF-8 a common Chinese character takes three bytes, so
  // about 26 of them fit, and a longer text has to be cut between characters.
  char ErrorMsg[81];
  // Under pack(1) the compiler adds no padding, so these bytes bring 4 + 81 = 85 up to the
  // asserted 88.
  char Reserved[3];
};
static_assert(sizeof(CThostFtdcRspInfoField) == 88);

// All members are char arrays laid end to end: 11 + 17 + 21 + 33 + 31 = 113. Widening one moves
// every later member, which the offset asserts below catch at compile time.
struct CThostFtdcReqAuthenticateField {
  char BrokerID[11];
  char UserID[17];
  char UserProductInfo[21];
  char AuthCode[33];
  char AppID[31];
};
static_assert(sizeof(CThostFtdcReqAuthenticateField) == 113);
static_assert(offsetof(CThostFtdcReqAuthenticateField, UserID) == 11);
static_assert(offsetof(CThostFtdcReqAuthenticateField, UserProductInfo) == 28);
static_assert(offsetof(CThostFtdcReqAuthenticateField, AuthCode) == 49);
static_assert(offsetof(CThostFtdcReqAuthenticateField, AppID) == 82);

// Unlike the request it carries no AuthCode, so AppID sits at 49 here and at 82 there. The two
// records cannot be copied over each other as blocks.
struct CThostFtdcRspAuthenticateField {
  char BrokerID[11];
  char UserID[17];
  char UserProductInfo[21];
  char AppID[31];
  char AppType;
};

// Member order is the layout. The widths add up to 248 before ClientIPPort, and its four bytes
// give the asserted 252. TradingDay comes first, so BrokerID starts at 9 and not at 0 as in the
// authentication record.
struct CThostFtdcReqUserLoginField {
  char TradingDay[9];
  char BrokerID[11];
  char UserID[17];
  char Password[25];
  char UserProductInfo[21];
  char InterfaceProductInfo[11];
  char ProtocolInfo[11];
  char MacAddress[21];
  char OneTimePassword[35];
  char ClientIPAddress[51];
  char LoginRemark[36];
  int ClientIPPort;
};
static_assert(sizeof(CThostFtdcReqUserLoginField) == 252);
static_assert(offsetof(CThostFtdcReqUserLoginField, BrokerID) == 9);
static_assert(offsetof(CThostFtdcReqUserLoginField, UserID) == 20);
static_assert(offsetof(CThostFtdcReqUserLoginField, Password) == 37);
static_assert(offsetof(CThostFtdcReqUserLoginField, UserProductInfo) == 62);
static_assert(offsetof(CThostFtdcReqUserLoginField, ClientIPAddress) == 161);

// Terminal information of SubmitUserSystemInfo.
struct CThostFtdcUserSystemInfoField {
  char BrokerID[11];
  // Room for 16 characters and the NUL, while several records further down have a UserID of 16
  // bytes (15 characters). Bound a copy by the destination's width.
  char UserID[17];
  int ClientSystemInfoLen;
  // Runs from 32 to 544. This is less than the 521 bytes the Kingstar kit asks of its buffer, so a
  // collector that takes no room argument cannot fill this array directly.
  char ClientSystemInfo[512];
  char ClientPublicIP[52];
  int ClientIPPort;
  char ClientLoginTime[20];
  char ClientAppID[32];
};
static_assert(sizeof(CThostFtdcUserSystemInfoField) == 652);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientSystemInfoLen) == 28);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientSystemInfo) == 32);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientPublicIP) == 544);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientIPPort) == 596);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientLoginTime) == 600);
static_assert(offsetof(CThostFtdcUserSystemInfoField, ClientAppID) == 620);

// Name-server user record; LoginMode '0' or '1'.
struct CThostFtdcFensUserInfoField {
  char BrokerID[11];
  char UserID[17];
  // A character digit, not the number 0 or 1, and a single byte without a NUL, so it must not be
  // read as a string.
  char LoginMode;
};

// Pushed order records: the CTP layout followed by the X-One library's own
// trailing bytes (zero).
struct CThostFtdcOrderField : ::CThostFtdcOrderField {
  // The tail is whatever the CTP record leaves of 832 bytes. The subtraction is unsigned: a CTP
  // record larger than 832 would wrap to a huge array bound and stop the build. The leading ::
  // names the global CTP record; without it the name would mean the struct being defined here.
  char XOneReserved[832 - sizeof(::CThostFtdcOrderField)];
};
static_assert(sizeof(CThostFtdcOrderField) == 832);

// From here on the plain name inside this namespace means the 464-byte record, and the shorter CTP
// record needs the leading ::. The two are different types, so a pointer to the CTP record does
// not convert to this one.
struct CThostFtdcTradeField : ::CThostFtdcTradeField {
  char XOneReserved[464 - sizeof(::CThostFtdcTradeField)];
};
static_assert(sizeof(CThostFtdcTradeField) == 464);

struct CThostFtdcExecOrderField : ::CThostFtdcExecOrderField {
  char XOneReserved[680 - sizeof(::CThostFtdcExecOrderField)];
};
static_assert(sizeof(CThostFtdcExecOrderField) == 680);

struct CThostFtdcQuoteField : ::CThostFtdcQuoteField {
  char XOneReserved[808 - sizeof(::CThostFtdcQuoteField)];
};
static_assert(sizeof(CThostFtdcQuoteField) == 808);

// No tail is added because the CTP record already has the full 138 bytes. The assert therefore
// also guards the CTP record's own size.
struct CThostFtdcForQuoteRspField : ::CThostFtdcForQuoteRspField {};
static_assert(sizeof(CThostFtdcForQuoteRspField) == 138);

struct CThostFtdcOptionSelfCloseField : ::CThostFtdcOptionSelfCloseField {
  char XOneReserved[676 - sizeof(::CThostFtdcOptionSelfCloseField)];
};
static_assert(sizeof(CThostFtdcOptionSelfCloseField) == 676);

// A DCE abandonment of automatic exercise (ReqCancelAutoExecOptionInsert)
// as the exchange keeps it: the exercise-order layout, its own size.
struct CThostFtdcCancelAutoExecOptionField : ::CThostFtdcExecOrderField {
  // The base must be the global record. This namespace's own CThostFtdcExecOrderField is already
  // 680 bytes, and 508 - 680 would wrap. With the same base in both, this tail is 172 bytes
  // shorter than that record's.
  char XOneReserved[508 - sizeof(::CThostFtdcExecOrderField)];
};
static_assert(sizeof(CThostFtdcCancelAutoExecOptionField) == 508);

// Its request: the exercise-order input layout.
struct CThostFtdcInputCancelAutoExecOptionField : ::CThostFtdcInputExecOrderField {};
// Its cancellation: the exercise-order action layout.
struct CThostFtdcInputCancelAutoExecOptionActionField : ::CThostFtdcInputExecOrderActionField {};
// Four texts, 11 + 13 + 9 + 81 = 114 bytes. ExchangeID stands before InstrumentID here, the
// reverse of CThostFtdcQryMaxOrderVolumeField, so fill the members by name.
struct CThostFtdcQryCancelAutoExecOptionField {
  char BrokerID[11];
  char InvestorID[13];
  char ExchangeID[9];
  char InstrumentID[81];
};

// The two detail notices: a position detail or a combination detail changed.
struct CThostFtdcInvestorPositionDetailNoticeField : ::CThostFtdcInvestorPositionDetailField {};
// Adds no member, so the bytes are those of the CTP detail, but the type is its own. A queried
// detail cannot be passed as a notice by mistake.
struct CThostFtdcInvestorPositionCombineDetailNoticeField : ::CThostFtdcInvestorPositionCombineDetailField {};

// Records of the callbacks the X-One library has beyond the CTP front's
// subset (its own layouts; simfront answers none of their requests).
struct CThostFtdcRspUserAuthMethodField {
  int UsableAuthMethod;
};
struct CThostFtdcRspGenUserCaptchaField {
  char BrokerID[11];
  char UserID[16];
  // Starts at 11 + 16 = 27, which is not a multiple of four. Read it through the packed struct and
  // not through a plain int pointer.
  int CaptchaInfoLen;
  char CaptchaInfo[2561];
};
struct CThostFtdcRspGenUserTextField {
  int UserTextSeq;
};
// A parked order: the order input, then its parking state.
struct CThostFtdcParkedOrderField : ::CThostFtdcInputOrderField {
  char ParkedOrderID[13];
  char UserType;
  char Status;
  // ErrorID and ErrorMsg have the widths of CThostFtdcRspInfoField but not its three reserved
  // bytes. Copy them one by one: a block copy of 88 bytes would run past the end of this record.
  int ErrorID;
  char ErrorMsg[81];
};
struct CThostFtdcParkedOrderActionField : ::CThostFtdcInputOrderActionField {
  char ParkedOrderActionID[13];
  char UserType;
  char Status;
  int ErrorID;
  char ErrorMsg[81];
};
struct CThostFtdcQryMaxOrderVolumeField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  // At offset 11 + 13 + 81 + 3 = 108, with ExchangeID behind it, so the record is 121 bytes.
  int MaxVolume;
  char ExchangeID[9];
};
struct CThostFtdcRemoveParkedOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char ParkedOrderID[13];
};
// Has the same 37 bytes of widths as the record above, but the last member names a parked action
// and not a parked order. The separate types keep the two removals apart.
struct CThostFtdcRemoveParkedOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  char ParkedOrderActionID[13];
};
// Names no single order: there is no instrument and no order number, just the account, the front
// and session pair, and the exchange.
struct CThostFtdcInputBatchOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  int OrderActionRef;
  int RequestID;
  int FrontID;
  int SessionID;
  char ExchangeID[9];
  char UserID[16];
};
struct CThostFtdcTradingCodeField {
  // InvestorID comes before BrokerID here, the other way round from most records in this header.
  // Values given by position in the usual order would land in the wrong members.
  char InvestorID[13];
  char BrokerID[11];
  char ExchangeID[9];
  char ClientID[11];
  char IsActive;
  char ClientIDType;
};
struct CThostFtdcExchangeField {
  char ExchangeID[9];
  char ExchangeName[61];
  char ExchangeProperty;
};
struct CThostFtdcTransferBankField {
  char BankID[4];
  char BankBrchID[5];
  char BankName[101];
  // An int here, while IsActive of CThostFtdcTradingCodeField is a char. It lies at 4 + 5 + 101 =
  // 110 and so is not aligned.
  int IsActive;
};
struct CThostFtdcCFMMCTradingAccountKeyField {
  char BrokerID[11];
  char ParticipantID[11];
  char AccountID[13];
  // Follows 11 + 11 + 13 = 35 bytes of text, again an unaligned integer.
  int KeyID;
  char CurrentKey[21];
};
struct CThostFtdcExchangeMarginRateField {
  char BrokerID[11];
  char InstrumentID[81];
  char HedgeFlag;
  // The four ratios start at 11 + 81 + 1 = 93 and follow each other every eight bytes, none of
  // them aligned. Take copies of the values and no double pointers.
  double LongMarginRatioByMoney;
  double LongMarginRatioByVolume;
  double ShortMarginRatioByMoney;
  double ShortMarginRatioByVolume;
  char ExchangeID[9];
};
struct CThostFtdcExchangeRateField {
  char BrokerID[11];
  char FromCurrencyID[4];
  double FromCurrencyUnit;
  char ToCurrencyID[4];
  double ExchangeRate;
};
struct CThostFtdcForQuoteField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[81];
  char ForQuoteRef[13];
  char UserID[16];
  char ForQuoteLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char TraderID[21];
  int InstallID;
  char InsertDate[9];
  char InsertTime[9];
  char ForQuoteStatus;
  int FrontID;
  int SessionID;
  char StatusMsg[81];
  char ActiveUserID[16];
  // The spelling is part of the interface: code that names this member has to use it as it stands.
  int BrokerForQutoSeq;
};
struct CThostFtdcBulletinField {
  char ExchangeID[9];
  char TradingDay[9];
  int BulletinID;
  int SequenceNo;
  char NewsType[3];
  char NewsUrgency;
  char SendTime[9];
  char Abstract[81];
  char ComeFrom[21];
  // At most 500 bytes of UTF-8 and the NUL, about 166 three-byte characters.
  char Content[501];
  char URLLink[201];
  char MarketID[31];
};
// A conditional order the broker could not place: the order, then why.
struct CThostFtdcErrorConditionalOrderField : CThostFtdcOrderField {
  // The base is this namespace's 832-byte order, since the name has no leading ::, so the error
  // starts behind the reserved tail and the record takes 832 + 4 + 81 = 917 bytes.
  int ErrorID;
  char ErrorMsg[81];
};
// Refused actions carry their input record.
struct CThostFtdcExecOrderActionField : ::CThostFtdcInputExecOrderActionField {};
struct CThostFtdcQuoteActionField : ::CThostFtdcInputQuoteActionField {};
// Derives from the input record defined above in this namespace, hence no leading ::, unlike its
// two neighbours.
struct CThostFtdcBatchOrderActionField : CThostFtdcInputBatchOrderActionField {};

#pragma pack(pop)

// Records with the CTP layout.
using ::CThostFtdcAccountregisterField;
using ::CThostFtdcCFMMCTradingAccountTokenField;
using ::CThostFtdcCombActionField;
using ::CThostFtdcContractBankField;
using ::CThostFtdcDepthMarketDataField;
using ::CThostFtdcInputCombActionField;
using ::CThostFtdcInputExecOrderActionField;
using ::CThostFtdcInputExecOrderField;
using ::CThostFtdcInputForQuoteField;
using ::CThostFtdcInputOptionSelfCloseActionField;
using ::CThostFtdcInputOptionSelfCloseField;
using ::CThostFtdcInputOrderActionField;
using ::CThostFtdcInputOrderField;
using ::CThostFtdcInputQuoteActionField;
using ::CThostFtdcInputQuoteField;
using ::CThostFtdcInstrumentCommissionRateField;
using ::CThostFtdcInstrumentField;
using ::CThostFtdcInstrumentMarginRateField;
using ::CThostFtdcInstrumentStatusField;
using ::CThostFtdcInvestorField;
using ::CThostFtdcInvestorPositionCombineDetailField;
using ::CThostFtdcInvestorPositionDetailField;
using ::CThostFtdcInvestorPositionField;
using ::CThostFtdcNoticeField;
using ::CThostFtdcNotifyQueryAccountField;
using ::CThostFtdcOptionInstrCommRateField;
using ::CThostFtdcOptionInstrTradeCostField;
using ::CThostFtdcOrderActionField;
using ::CThostFtdcProductField;
using ::CThostFtdcProductGroupField;
using ::CThostFtdcQryAccountregisterField;
using ::CThostFtdcQryContractBankField;
using ::CThostFtdcQryDepthMarketDataField;
using ::CThostFtdcQryInstrumentCommissionRateField;
using ::CThostFtdcQryInstrumentField;
using ::CThostFtdcQryInstrumentMarginRateField;
using ::CThostFtdcQryInvestorField;
using ::CThostFtdcQryInvestorPositionCombineDetailField;
using ::CThostFtdcQryInvestorPositionDetailField;
using ::CThostFtdcQryInvestorPositionField;
using ::CThostFtdcQryNoticeField;
using ::CThostFtdcQryOptionInstrCommRateField;
using ::CThostFtdcQryOptionInstrTradeCostField;
using ::CThostFtdcQryProductField;
using ::CThostFtdcQryProductGroupField;
using ::CThostFtdcQrySettlementInfoConfirmField;
using ::CThostFtdcQrySettlementInfoField;
using ::CThostFtdcQryTradingAccountField;
using ::CThostFtdcQryTradingNoticeField;
using ::CThostFtdcQryTransferSerialField;
using ::CThostFtdcQueryCFMMCTradingAccountTokenField;
using ::CThostFtdcReqQueryAccountField;
using ::CThostFtdcReqRepealField;
using ::CThostFtdcReqTransferField;
using ::CThostFtdcRspRepealField;
using ::CThostFtdcRspTransferField;
using ::CThostFtdcRspUserLoginField;
using ::CThostFtdcSettlementInfoConfirmField;
using ::CThostFtdcSettlementInfoField;
using ::CThostFtdcTradingAccountField;
using ::CThostFtdcTradingAccountPasswordUpdateField;
using ::CThostFtdcTradingNoticeField;
using ::CThostFtdcTradingNoticeInfoField;
using ::CThostFtdcTransferSerialField;
using ::CThostFtdcUserLogoutField;
using ::CThostFtdcUserPasswordUpdateField;

}  // namespace XOneTradePlatform
