// The contract between NativeGateway (the trade hub) and its broker adapters.
// The hub drives an adapter through IRawTradeApi with numbered requests; the
// adapter answers through the hub's IRawTradeSpi, every answer one TRawEvent
// (an event code, a last-record mark, an error code and a record). Each
// gateway plug-in returns a new adapter from every CreatePluginApi and marks
// itself with KORVANE_RAW_TRADE_ADAPTER() in its own entry source: the hub
// makes adapters only of plug-ins that carry the mark.
#pragma once
#include <cstdint>

#include "korvane/PluginApi.h"
#include "korvane/TradeApi.h"

namespace korvane {

class IRawTradeApi;

// Offset every byte of the held secrets (TLogin Password, NewPassword and
// OpenExtra/Pin) carries in every module: the hub holds them decoded.
inline constexpr int kLoginSecretOffset = 0;

// Request types (TradeApiType); 0-34 carry the names the hub logs.
enum TradeApiType : int {
  tatNone = 0,
  tatOpen = 1,
  tatClose = 2,
  tatInsertOrder = 3,
  tatModifyOrder = 4,
  tatCancelOrder = 5,
  tatChangePsw = 6,
  tatQryMoney = 7,
  tatQryBill = 8,
  tatQryBankBalance = 9,
  tatBankTransfer = 10,
  tatQryBankTransfer = 11,
  tatQryExchangeState = 12,
  tatQryCalcParam = 13,
  tatQryVerificationCode = 14,
  tatCheckVerificationCode = 15,
  tatQryQRCode = 16,
  tatQryFundInTransit = 17,
  tatQryAccountCashSwap = 18,
  tatAccountCashSwapTransfer = 19,
  tatQryDeepQuote = 20,
  tatMarkOrder = 21,
  tatSuspendOrder = 22,
  tatResumeOrder = 23,
  tatQryOrderLinkInfo = 24,
  tatQryHisOrder = 25,
  tatQryHisOrderProc = 26,
  tatQryHisMatch = 27,
  tatQryHisCash = 28,
  tatQryUserProxy = 29,
  tatInputOrder = 30,
  tatRemoveOrder = 31,
  tatInputMatch = 32,
  tatRemoveMatch = 33,
  tatInputExecute = 34,
  // 35-49 have no names.
  tatLast = 49,
};

// Event codes of TRawEvent (the ones the hub handles by name).
enum RawEventCode : std::uint8_t {
  recConnect = 2,
  recDisconnect = 3,
  recLogin = 5,
  recLogoutResult = 6,
  recInitProgress = 8,
  recUserInfo = 11,
  recBankAccount = 13,
  recBankBalance = 14,
  recBankTransfer = 15,
  recEvent17 = 17,
  recCurrency = 18,
  recExchange = 20,
  recEvent23 = 23,
  recEvent24 = 24,
  recBill = 25,
  recEvent27 = 27,
  recOrder = 28,
  recMatch = 29,
  recPosition = 31,
  recPositionSubTotal = 32,
  recPositionTotal = 33,
  recCloseDetail = 34,
  recMoney = 35,
  recNotice = 36,
  recCombPosition = 37,
  recPositionPrice = 38,
  recChangePsw = 41,
  recEvent42 = 42,
  recHisOrder = 45,
  recHisOrderProc = 46,
  recHisMatch = 47,
  recPrevPosition = 48,
  recHisCash = 50,
  recOrderLink = 51,
  recError = 52,
  recQueryEnd = 53,
  recExchangeState = 58,
  recCalcParam = 59,
  recEvent60 = 60,
  recEvent64 = 64,
  recVerificationCode = 65,
  recQRCode = 66,
  recEvent67 = 67,
  recEvent68 = 68,
  recEvent69 = 69,
  recEvent70 = 70,
  recSummaryPrice = 71,
  recCommodity = 73,
  recContract = 74,
  recCloudLogin80 = 80,
  recCloudLogin81 = 81,
  recEvent85 = 85,
  recExt1 = 86,
  recExt1Children = 87,
  recEvent88 = 88,
  recCfmmcToken = 89,
  recExt2 = 92,
  recExt2Child = 93,
  recEvent94 = 94,
  recOptionMargin = 95,
  recEvent96 = 96,
  recEvent97 = 97,
  recPositionValue = 100,
};

// One answer or push of an adapter, built on the caller's stack for one call
// (natural layout: it holds pointers and never leaves the process). The
// receiver copies what it keeps.
struct TRawEvent {
  std::uint8_t Code;
  char IsLast;  // 'Y' last record, 'N' more follow; code 8: the step number
  std::int32_t Error;
  const void* Record;  // Size bytes, or null on an error answer
  std::int32_t Size;   // size of the code's record type
  IRawTradeApi* Adapter;  // null when the hub raises the event itself
};

#pragma pack(push, 1)

// Record sizes of the adapter-defined events (the hub stores them by size).
inline constexpr int kEvent17Size = 53;
inline constexpr int kExchangeRecordSize = 44;
inline constexpr int kEvent23Size = 104;
inline constexpr int kEvent24Size = 32;
inline constexpr int kEvent27Size = 832;
inline constexpr int kBillRecordSize = 60;
inline constexpr int kEvent42Size = 832;
inline constexpr int kHisCashSize = 372;
inline constexpr int kOrderLinkRecordSize = 103;
inline constexpr int kEvent60Size = 54;
inline constexpr int kEvent64Size = 244;
inline constexpr int kVerificationAnswerSize = 55;
inline constexpr int kQRCodeAnswerSize = 243;
inline constexpr int kEvent67Size = 420;
inline constexpr int kEvent68Size = 83;
inline constexpr int kEvent69Size = 146;
inline constexpr int kEvent70Size = 414;
inline constexpr int kEvent85Size = 247;
inline constexpr int kExt1ChildListSize = 764;
inline constexpr int kExt2ChildSize = 63;
inline constexpr int kEvent94Size = 272;
inline constexpr int kRawRecordSize = 119;

// Exchange or commodity of the account (event 20, 44 bytes).
struct TTradeExchange {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
};
static_assert(sizeof(TTradeExchange) == kExchangeRecordSize);

// Request of tatQryBill (34 bytes).
struct TBillQry {
  char UserNo[21];
  char BillType;  // 'M' monthly, else daily
  char BillDate[11];
  char Flag;
};
static_assert(sizeof(TBillQry) == 34);

// Request of tatQryMoney and of request type 40 (569 bytes, shaped like
// TUserInfo): sign at 0 (type 40), user at 42.
struct TUserRequest {
  char Sign[21];
  char UserNo[21];
  char InvestorNo[21];  // the user of the request
  std::uint8_t Reserved63[506];
};
static_assert(sizeof(TUserRequest) == 569);

// Request of tatQryVerificationCode (244 bytes).
struct TVerifyCodeQry {
  std::uint8_t Reserved0[42];
  char Kind;
  char Text[201];
};
static_assert(sizeof(TVerifyCodeQry) == 244);

// Request of tatCheckVerificationCode (13 bytes).
struct TVerifyCodeCheck {
  char Code[11];
  char Flag1;
  char Flag2;
};
static_assert(sizeof(TVerifyCodeCheck) == 13);

// Request of type 44 (25 bytes).
struct TRequest44 {
  char Text[21];
  std::int32_t Value;
};
static_assert(sizeof(TRequest44) == 25);

// Request of type 46, QryOptionMargin (138 bytes).
struct TOptionMarginQry {
  TLegSignKey Contract;
  char Sign[21];
  char UserNo[21];
  char Hedge;
  double Value;
  std::uint8_t Reserved118[20];
};
static_assert(sizeof(TOptionMarginQry) == 138);

// Request of type 41 (CertRequest, 269 bytes). The adapter writes the answer
// code and text before it returns; the caller reads them from its record.
struct TCertRequest {
  char Sign[21];
  char UserNo[21];
  char NewPin[21];
  char Operation;  // 'D' renew the certificate, 'P' reset the PIN
  std::int32_t AnswerCode;
  char AnswerText[201];
};
static_assert(sizeof(TCertRequest) == 269);

// Record of type 39, GetSystemInfo: the adapter writes the terminal data at
// the start, its length, and into Value2 the character of the abnormal type
// ('0' to '3'; '0' where the adapter has none). Nothing past the record.
struct TSystemInfo {
  std::uint8_t Data[521];
  std::int32_t Length;
  std::int32_t Value2;
};
static_assert(sizeof(TSystemInfo) == 529);

// For-quote notice (134 bytes) of OnEnquiry; the hub drops it.
struct TEnquiryNotice {
  char Sign[21];
  TContractKey Contract;
  char EnquiryNo[21];
  char Flag1;
  char Flag2;
  char EnquiryTime[21];
};
static_assert(sizeof(TEnquiryNotice) == 134);

#pragma pack(pop)

// Request of tatQryOrderLinkInfo: the caller's pointer and the kind 'C'.
struct TOrderLinkQry {
  const void* Pointer;
  char Kind;
};

// Close detail of event 34: the hub's TClose (the adapter leaves the links null).
using TCloseDetail = TClose;

// The hub's callback object, in slot order. Slots 0-64 wrap their arguments
// into one TRawEvent and pass it to OnRawEvent; slots marked empty do nothing.
// Forms: A (adapter, login): Error 0, IsLast 'Y'; B (adapter, login, error):
// IsLast 'Y'; C (adapter, record, error, isLast); D (adapter, record, error):
// IsLast 'Y'.
class IRawTradeSpi {
 public:
  virtual void OnConnect(IRawTradeApi* adapter, const TLogin* login) = 0;                                  // 0
  virtual void OnLogout(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                        // 1 empty
  virtual void OnDisconnect(IRawTradeApi* adapter, const TLogin* login, int reason) = 0;                   // 2
  virtual void OnLogoutResult(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                  // 3
  virtual void OnLogin(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                         // 4
  virtual void OnInitProgress(IRawTradeApi* adapter, const TLogin* login, int error, int step) = 0;        // 5
  virtual void Reserved6() = 0;                                                                             // 6 empty
  virtual void OnUserInfo(IRawTradeApi* adapter, const TUserInfo* info, int error, char isLast) = 0;       // 7
  virtual void OnBankAccount(IRawTradeApi* adapter, const TBankAccount* account, int error, char isLast) = 0;  // 8
  virtual void OnBankBalance(IRawTradeApi* adapter, const TBankBalance* balance, int error, char isLast) = 0;  // 9
  virtual void Reserved10() = 0;                                                                            // 10 empty
  virtual void OnBankTransfer(IRawTradeApi* adapter, const TBankTransfer* transfer, int error,
                              char isLast) = 0;                                                             // 11
  virtual void Reserved12() = 0;                                                                            // 12 empty
  virtual void Reserved13() = 0;                                                                            // 13 empty
  virtual void OnCfmmcToken(IRawTradeApi* adapter, const TCfmmcToken* token, int error, char isLast) = 0;  // 14
  virtual void OnEvent17(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 15
  virtual void OnCurrency(IRawTradeApi* adapter, const TUserCurrency* currency, int error, char isLast) = 0;  // 16
  virtual void OnExchange(IRawTradeApi* adapter, const TTradeExchange* exchange, int error, char isLast) = 0;  // 17
  virtual void OnEvent24(IRawTradeApi* adapter, const void* record, int error) = 0;                        // 18
  virtual void OnEvent27(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 19
  virtual void OnOrder(IRawTradeApi* adapter, const TOrder* order, int error, char isLast) = 0;            // 20
  virtual void OnMatch(IRawTradeApi* adapter, const TMatch* match, int error, char isLast) = 0;            // 21
  virtual void OnHisPosition(IRawTradeApi* adapter, const TPosition* position, int error, char isLast) = 0;  // 22
  virtual void OnPosition(IRawTradeApi* adapter, const TPosition* position, int error, char isLast) = 0;   // 23
  virtual void OnPositionNotice(IRawTradeApi* adapter, const TPositionPrice* notice, int error,
                                char isLast) = 0;                                                           // 24
  virtual void OnCloseDetail(IRawTradeApi* adapter, const TCloseDetail* detail, int error, char isLast) = 0;  // 25
  virtual void OnMoney(IRawTradeApi* adapter, const TMoney* money, int error, char isLast) = 0;            // 26
  virtual void OnNotice(IRawTradeApi* adapter, const TNotice* notice, int error, char isLast) = 0;         // 27
  virtual void OnEnquiry(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 28 empty
  virtual void OnChangePsw(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                     // 29
  virtual void OnEvent42(IRawTradeApi* adapter, const void* record, int error) = 0;                        // 30
  virtual void OnBill(IRawTradeApi* adapter, const TBillHead* bill, int error) = 0;                        // 31
  virtual void OnHisOrder(IRawTradeApi* adapter, const TOrder* order, int error, char isLast) = 0;         // 32
  virtual void OnHisOrderProc(IRawTradeApi* adapter, const TOrder* order, int error, char isLast) = 0;     // 33
  virtual void OnHisMatch(IRawTradeApi* adapter, const TMatch* match, int error, char isLast) = 0;         // 34
  virtual void Reserved35() = 0;                                                                            // 35 empty
  virtual void OnHisCash(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 36
  virtual void OnError(IRawTradeApi* adapter, const TErrorInfo* error) = 0;                                // 37
  virtual void OnOrderLink(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;         // 38
  virtual void OnEvent23(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 39
  virtual void OnExchangeState(IRawTradeApi* adapter, const TExchangeState* state, int error, char isLast) = 0;  // 40
  virtual void OnCalcParam(IRawTradeApi* adapter, const TCalcParam* param, int error, char isLast) = 0;    // 41
  virtual void OnEvent60(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 42
  virtual void OnEvent64(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 43
  virtual void OnVerificationCode(IRawTradeApi* adapter, const void* answer, int error, char isLast) = 0;  // 44
  virtual void OnQRCode(IRawTradeApi* adapter, const void* answer, int error, char isLast) = 0;            // 45
  virtual void OnEvent67(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 46
  virtual void OnEvent68(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 47
  virtual void OnEvent69(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 48
  virtual void OnEvent70(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 49
  virtual void OnSummaryPrice(IRawTradeApi* adapter, const TSummaryPrice* price, int error, char isLast) = 0;  // 50
  virtual void OnCommodity(IRawTradeApi* adapter, const TTradeCommodity* commodity, int error, char isLast) = 0;  // 51
  virtual void OnContract(IRawTradeApi* adapter, const TTradeContract* contract, int error, char isLast) = 0;  // 52
  virtual void OnEvent80(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                       // 53
  virtual void OnEvent81(IRawTradeApi* adapter, const TLogin* login, int error) = 0;                       // 54
  virtual void OnEvent85(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 55
  virtual void OnCombPosition(IRawTradeApi* adapter, const TCombPosition* position, int error, char isLast) = 0;  // 56
  virtual void OnExt1(IRawTradeApi* adapter, const TExt1Record* record, int error, char isLast) = 0;       // 57
  virtual void OnExt1Children(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;      // 58
  virtual void OnLockPosition(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;      // 59 (event 88)
  virtual void OnExt2(IRawTradeApi* adapter, const TExt2Record* record, int error, char isLast) = 0;       // 60
  virtual void OnExt2Child(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;         // 61
  virtual void OnEvent94(IRawTradeApi* adapter, const void* record, int error, char isLast) = 0;           // 62
  virtual void OnOptionMargin(IRawTradeApi* adapter, const TOptionMargin* margin, int error, char isLast) = 0;  // 63
  // A record of the adapter's own code, 119 bytes.
  virtual void OnRawRecord(IRawTradeApi* adapter, int code, const void* record, int error, char isLast) = 0;  // 64
  // Every event ends here; adapters may also call it with events of their own.
  virtual void OnRawEvent(const TRawEvent* event) = 0;                                                     // 65

 protected:
  ~IRawTradeSpi() = default;
};

// A broker adapter, in slot order. Requests return 0 when accepted (the
// answer follows as events), -1 when not offered, any other value refused.
class IRawTradeApi {
 public:
  virtual int SetSpi(IRawTradeSpi* spi) = 0;                                  // 0
  virtual TLogin* GetLogin() = 0;                                             // 1
  virtual int Open(const TLogin* login) = 0;                                  // 2
  virtual int Close(int reason) = 0;                                          // 3
  virtual int Reserved4() = 0;                                                // 4
  virtual int InsertOrder(TOrder* order, std::uint32_t orderId) = 0;          // 5
  virtual int ModifyOrder(const TOrderModify* modify) = 0;                    // 6
  virtual int CancelOrder(std::uint32_t orderId) = 0;                         // 7
  virtual int MarkOrder(const TOrder* order) = 0;                             // 8
  virtual int SuspendOrder(std::uint32_t orderId) = 0;                        // 9
  virtual int ResumeOrder(std::uint32_t orderId) = 0;                         // 10
  virtual int InputOrder(const TOrder* order) = 0;                            // 11
  virtual int RemoveOrder(const TOrder* order) = 0;                           // 12
  virtual int InputMatch(const TMatch* match) = 0;                            // 13
  virtual int RemoveMatch(const TMatch* match) = 0;                           // 14
  virtual int InputExecute(const TOrder* order) = 0;                          // 15
  virtual int ChangePsw(const TLogin* login) = 0;                             // 16
  virtual int Reserved17() = 0;                                               // 17
  virtual int Reserved18() = 0;                                               // 18
  virtual int BankTransfer(const TBankTransferReq* request) = 0;              // 19
  virtual int Reserved20() = 0;                                               // 20
  virtual int Reserved21() = 0;                                               // 21
  virtual int QryMoney(const TUserRequest* request) = 0;                      // 22
  virtual int QryHisOrder(const THisQry* query) = 0;                          // 23
  virtual int QryHisOrderProc(const TOrder* order) = 0;                       // 24
  virtual int QryHisMatch(const THisQry* query) = 0;                          // 25
  virtual int Reserved26() = 0;                                               // 26
  virtual int Reserved27() = 0;                                               // 27
  virtual int QryHisCash(const THisQry* query) = 0;                           // 28
  virtual int QryBill(const TBillQry* query) = 0;                             // 29
  virtual int QryUserProxy() = 0;                                             // 30
  virtual int Reserved31() = 0;                                               // 31
  virtual int QryBankTransfer(const THisQry* query) = 0;                      // 32
  virtual int QryBankBalance(const TBankBalanceReq* request) = 0;             // 33
  virtual int Reserved34() = 0;                                               // 34
  virtual int QryDeepQuote(const void* record) = 0;                           // 35
  virtual int QryExchangeState() = 0;                                         // 36
  virtual int QryCfmmcToken(const TUserRequest* request) = 0;                 // 37
  virtual int QryOrderLinkInfo(const TOrderLinkQry* query) = 0;               // 38
  virtual int QryCalcParam(const TCalcParamKey* key) = 0;                     // 39
  virtual int QryVerificationCode(const TVerifyCodeQry* query) = 0;           // 40
  virtual int CheckVerificationCode(const TVerifyCodeCheck* check) = 0;       // 41
  virtual int QryQRCode() = 0;                                                // 42
  virtual int QryFundInTransit(const char* userText) = 0;                     // 43
  virtual int QryAccountCashSwap(const char* userText) = 0;                   // 44
  virtual int AccountCashSwapTransfer(const void* request) = 0;               // 45
  virtual int Request35(const void* request) = 0;                             // 46
  virtual int InsertExt1(TExt1Record* record, std::uint32_t recordId) = 0;    // 47
  virtual int CancelExt1(std::uint32_t recordId) = 0;                         // 48
  virtual int Request38(const void* request) = 0;                             // 49
  virtual int GetSystemInfo(TSystemInfo* info) = 0;                           // 50
  virtual int CertRequest(TCertRequest* request) = 0;                         // 51 (type 41)
  virtual int InsertExt2(TExt2Record* record, std::uint32_t recordId) = 0;    // 52
  virtual int ActionExt2(const TExt2Action* action) = 0;                      // 53
  virtual int Request44(const TRequest44* request) = 0;                       // 54
  virtual int Request45() = 0;                                                // 55
  virtual int QryOptionMargin(const TOptionMarginQry* query) = 0;             // 56
  virtual int Request47() = 0;                                                // 57
  virtual int Request48(const void* request) = 0;                             // 58
  virtual int Request49() = 0;                                                // 59
  virtual ~IRawTradeApi() = default;                                          // 60
  virtual int Init(TModuleLoaderApi* loader) = 0;                             // 61
};

}  // namespace korvane

// The mark of a gateway plug-in. Expand it once, at namespace scope, in the
// plug-in's own entry source (never in a static library, which the linker
// may leave out).
#define KORVANE_RAW_TRADE_ADAPTER() \
  extern "C" __attribute__((visibility("default"), used)) const int KorvaneRawTradeAdapter = 1

inline constexpr const char* kRawTradeAdapterMark = "KorvaneRawTradeAdapter";
