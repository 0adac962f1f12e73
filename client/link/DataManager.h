// TDataManagerApi: the one object behind IClientLink. It owns the link core
// (transport, dispatch, callbacks, readiness) and the reference-data part,
// serves the slots of start-up, callbacks, local settings and spread
// configurations itself, and forwards the reference-data slots and those of
// the other parts (login, orders, tables, strategy orders, alerts, hub).
#pragma once
#include <memory>

#include <korvane/ClientLinkApi.h>

#include "LinkCore.h"

namespace clientlink {

class TLoginPart;
class TOrderPart;
class TTablePart;
class TStrategyPart;
class TAlertPart;
class THubPart;

class TDataManagerApi final : public korvane::IClientLink {
 public:
  explicit TDataManagerApi(const TLinkOptions& options);
  ~TDataManagerApi();
  TDataManagerApi(const TDataManagerApi&) = delete;
  TDataManagerApi& operator=(const TDataManagerApi&) = delete;

  TLinkCore& Core() { return *core_; }

  int RegisterSpi(int category, void* spi) override;  // 0
  int UnregisterSpi(int category, void* spi) override;  // 1
  int Start(bool accessInitOnly) override;  // 2
  int GetPackageInfo(void* out584) override;  // 3
  int GetMode() override;  // 4
  int GetQuoteAddressCount() override;  // 5
  int GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next) override;  // 6
  int GetTradeAddressCount() override;  // 7
  int GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next) override;  // 8
  int GetPlateCount() override;  // 9
  int GetPlates(int from, const korvane::TPlateEntry** out, int max) override;  // 10
  int GetPlateContractCount(const char* plate) override;  // 11
  int GetPlateContracts(const char* plate, int from, const void** out, int max) override;  // 12
  int QuoteAuthLogin(const char* user, const char* password) override;  // 13
  int QuoteAuthLogout(const char* user) override;  // 14
  int SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1, const char* extra2, int linkKind) override;  // 15
  int GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history) override;  // 16
  int GetExchangeCount() override;  // 17
  int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override;  // 18
  int GetCommodityCount(const char* exchange) override;  // 19
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) override;  // 20
  int GetContractCount(const char* commodity) override;  // 21
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max, bool next) override;  // 22
  const korvane::TContractEntry* GetVirtualContract(const char* code) override;  // 23
  int GetContractCodeInfo(const char* code, char* out101) override;  // 24
  int GetContractShortCode(const char* code, char* out101) override;  // 25
  int GetContractDisplayName(const char* code, char* out101) override;  // 26
  int GetOptionExchangeCount() override;  // 27
  int GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override;  // 28
  int GetOptionCommodityCount(const char* exchange) override;  // 29
  int GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) override;  // 30
  int GetOptionSeriesCount(const char* commodity) override;  // 31
  int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max, bool next) override;  // 32
  int GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max, bool next) override;  // 33
  int GetOptionSeriesName(const char* series, char* out101) override;  // 34
  int GetOptionStrikeCount(const char* series) override;  // 35
  int GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max, bool ascending) override;  // 36
  int GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max, bool next) override;  // 37
  int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator, bool groupThousands) override;  // 38
  int FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator, bool groupThousands) override;  // 39
  int GetTimeSegmentCount(const char* commodity, std::uint32_t date) override;  // 40
  const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date, int* flag) override;  // 41
  int GetTradingMinuteCount(const char* commodity, std::uint32_t date) override;  // 42
  int GetSpreadDefCount(char kind) override;  // 43
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) override;  // 44
  int TradeLogin(const korvane::TTradeLoginInfo* info) override;  // 45
  int TradeLoginWithSite(const void* record384) override;  // 46
  int TradeLogout(const char* user, const char* sign) override;  // 47
  int TradeReopen(const char* user, const char* sign) override;  // 48
  int Reserved49() override;  // 49
  int GetLoginCount() override;  // 50
  int GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) override;  // 51
  int GetUserCount() override;  // 52
  int GetUsers(const char* user, const char* sign, const void** out, int max, bool next) override;  // 53
  int GetBankAccountCount() override;  // 54
  int GetBankAccounts(const void* key, const void** out, int max, bool next) override;  // 55
  int ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) override;  // 56
  int InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) override;  // 57
  int ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) override;  // 58
  int CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) override;  // 59
  int SuspendOrder(std::uint32_t orderId) override;  // 60
  int ResumeOrder(std::uint32_t orderId) override;  // 61
  int MarkOrder(const void* record56) override;  // 62
  int ChangePassword(const void* record85) override;  // 63
  int QryBill(const void* record55) override;  // 64
  int QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId) override;  // 65
  int QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId) override;  // 66
  int QryBankBalance(const void* record167) override;  // 67
  int BankTransfer(const void* record176) override;  // 68
  int QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) override;  // 69
  int QryTrade30D0(const korvane::TUserSign* key) override;  // 70
  int QryVerificationCode(const void* record244) override;  // 71
  int CheckVerificationCode(const void* record55) override;  // 72
  int QryQRCode(const korvane::TUserSign* key) override;  // 73
  int QryTrade30F0(int flag) override;  // 74
  int QryTrade3100(const korvane::TUserSign* key) override;  // 75
  int QryTrade3102(int flag) override;  // 76
  int QryTrade3104(const korvane::TUserSign* key) override;  // 77
  int AccountCashSwapTransfer(const void* record231) override;  // 78
  int HubSubscribeQuote(const char* codes, int n) override;  // 79
  int HubUnsubscribeQuote(const char* codes, int n) override;  // 80
  int CreatePage(const void* pageId22) override;  // 81
  int FreePage(const void* pageId22) override;  // 82
  int ResetPages(std::uint8_t value) override;  // 83
  int SetPageFields(const char* key, std::uint32_t length, const void* fields) override;  // 84
  int SetPageContracts(const char* key, std::uint32_t n, const void* rows106) override;  // 85
  int SetOptionPage(const char* key, std::uint32_t n, const void* series225) override;  // 86
  int SetOptionPageContracts(const char* key, const char* text1, const char* text2) override;  // 87
  int SortPage(const char* key, std::uint8_t value, int n, const char* codes) override;  // 88
  int SubscribeKLine(const void* record145) override;  // 89
  int UnsubscribeKLine(const void* record122) override;  // 90
  int GetDealStat(const void* record122) override;  // 91
  int SubscribeTimeLine(const void* record135) override;  // 92
  int UnsubscribeTimeLine(const void* record122) override;  // 93
  int SubscribeDealTicks(const void* record134) override;  // 94
  int UnsubscribeDealTicks(const void* record122) override;  // 95
  int OpenTable(const void* record32) override;  // 96
  int QryTable(const korvane::TTableQryReq* query) override;  // 97
  int SetTableConfig(const char* table, std::uint32_t n, const void* rows105) override;  // 98
  int ModifyTable(const void* record32) override;  // 99
  int SendTable4200(const void* record22) override;  // 100
  int ExportTable(const char* table, const char* text, std::uint8_t flag) override;  // 101
  int SendTable4220(const void* record25) override;  // 102
  int SetConfigBlock(std::uint8_t type, const void* block) override;  // 103
  int QryConfigBlock(std::uint8_t type) override;  // 104
  int SaveConfigList(std::uint8_t type, const void* rows, int n) override;  // 105
  int DeleteConfigRows(std::uint8_t type, const void* keys, int n) override;  // 106
  int QryConfigList(std::uint8_t type) override;  // 107
  int GetConfigBlock(std::uint8_t type, void* out) override;  // 108
  int GetConfigListCount(std::uint8_t type) override;  // 109
  int GetConfigList(std::uint8_t type, void* out, int max) override;  // 110
  int SpreadConfigAdd(const korvane::TSpreadConfig* rows, int n, std::int32_t tag) override;  // 111
  int SpreadConfigDel(const char* key, std::int32_t tag) override;  // 112
  int SpreadConfigGet() override;  // 113
  int InsertConditionOrder(const void* record429) override;  // 114
  int ModifyConditionOrder(const void* record362) override;  // 115
  int DeleteConditionOrders(const void* record) override;  // 116
  int InsertCloudOrder(const void* record959) override;  // 117
  int CancelCloudOrder(const std::uint32_t* id) override;  // 118
  int InsertStopLossOrder(const void* record440) override;  // 119
  int SetServerFlag610E(const std::uint8_t* flag) override;  // 120
  int InsertStopOrder(const void* record458) override;  // 121
  int BatchOrderGroupClear(const void* record23) override;  // 122
  int Req6120(const std::uint64_t* value) override;  // 123
  std::uint32_t GetFunctionRights() override;  // 124
  int InsertAutoOrder6210(const void* record202) override;  // 125
  int AutoOrderOp6212(const void* record25) override;  // 126
  int AutoOrderOp6214(const void* record25) override;  // 127
  int ModifyAutoOrder6216(const void* record206) override;  // 128
  int AutoOrderOp6221(const void* record16) override;  // 129
  int AutoOrderOp6218(const void* record25) override;  // 130
  int AutoOrderOp621A(const std::uint32_t* value) override;  // 131
  int QryAutoOrders621C() override;  // 132
  int QryAutoOrders621E(const void* record102) override;  // 133
  int InsertAutoOrder6230(const void* record193) override;  // 134
  int AutoOrderOp6232(const void* record122) override;  // 135
  int AutoOrderOp6234(const void* record122) override;  // 136
  int AutoOrderOp6236(const void* ignored, std::int32_t value, const void* record145) override;  // 137
  int AutoOrderOp6238(const void* record145) override;  // 138
  int AutoOrderOp623A(const void* record169) override;  // 139
  int AutoOrderOp623C(const void* record149) override;  // 140
  int AutoOrderOp623E(const void* record165) override;  // 141
  int InsertSpreadOrder(const void* record887) override;  // 142
  int CancelSpreadOrder(const std::uint32_t* id) override;  // 143
  int SpreadOrderOp6258(const void* record25) override;  // 144
  int SpreadOrderOp625A(const void* record25) override;  // 145
  int SpreadOrderOp625C(const void* record16) override;  // 146
  int QrySpreadOrders(const void* key101) override;  // 147
  int PriceAlertAdd(const void* alert351) override;  // 148
  int PriceAlertDel(const char* key) override;  // 149
  int PriceAlertQry() override;  // 150
  int DeleteAlertMessages(const wchar_t* key) override;  // 151
  int QryAlertMessages() override;  // 152
  int SendPriceAlert5A20(const char* key) override;  // 153
  int Reserved154() override;  // 154
  int Reserved155() override;  // 155
  int Reserved156() override;  // 156
  int GetSpreadConfigCount() override;  // 157
  int GetSpreadConfigs(const char* key, korvane::TSpreadConfig* out, int max, bool next) override;  // 158
  int Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) override;  // 159
  int Req6503() override;  // 160
  int Req6510(const char* text) override;  // 161
  int Req6513() override;  // 162
  int Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) override;  // 163
  int Req6523() override;  // 164
  int Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x, std::int32_t flags) override;  // 165
  int Req6533(const char* text) override;  // 166
  int Req6540(const char* a, const char* b, const void* items101, int n) override;  // 167
  int Req6543(const void* items101, int n) override;  // 168
  int Req6550(std::int32_t value) override;  // 169
  int CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out) override;  // 170
  int CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out) override;  // 171
  int Req6570() override;  // 172
  int Req6572() override;  // 173
  int InsertOrderEx(const void* record437, std::uint32_t* requestId) override;  // 174
  int GetTrade3151Count(const char* sign) override;  // 175
  int GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) override;  // 176
  int GetTrade3153Count(const char* sign, const char* code) override;  // 177
  int GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max, bool next) override;  // 178
  int GetTradeCurrencyCount(const char* sign) override;  // 179
  int GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) override;  // 180
  int FormatOrderText(const void* order, wchar_t* title, wchar_t* cells, int capacity) override;  // 181
  int Req6800(const void* record24) override;  // 182
  int IsOutsideQuoteRights(const char* code) override;  // 183
  int Req6802(std::uint8_t x, const char* a, const char* b, const char* c) override;  // 184
  int Req6804(std::uint8_t x, const char* a, const char* b, const char* c) override;  // 185
  int Req6806(std::uint8_t x, const char* a, const char* b, const char* c) override;  // 186
  int GetConfigValue(int type, const char* key, void* out) override;  // 187
  int InsertOrderCheck(const void* record447) override;  // 188
  int QuickOperation(std::int32_t operation, const char* user, const char* contract) override;  // 189
  bool GetUserTradeSite(korvane::TSiteInfo* out, const char* user) override;  // 190
  int QryCommodityF10(const char* key, void* out4307) override;  // 191
  int SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b, const char* key) override;  // 192
  int QryMoney(const char* user, const char* sign, const char* currency) override;  // 193
  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;  // 194
  int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi) override;  // 195
  int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;  // 196
  int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi) override;  // 197
  int QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;  // 198
  int QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;  // 199
  int QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;  // 200
  int QryExchangeState(const char* sign, std::uint32_t* requestId) override;  // 201
  int PanelTicks(const char* key, std::uint8_t code) override;  // 202
  int GetSpreadContractCount() override;  // 203
  int GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next) override;  // 204
  int GetVirtualContractCount() override;  // 205
  int GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) override;  // 206
  int GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16) override;  // 207
  int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi) override;  // 208
  int SendQuoteHub530C(const char* code, std::uint8_t value) override;  // 209
  int InputOrder(const void* record382) override;  // 210
  int RemoveOrder(std::uint32_t orderId) override;  // 211
  int InputExecute(const void* record260) override;  // 212
  int InputMatch(const void* record329) override;  // 213
  int RemoveMatch(const char* a, const char* b) override;  // 214
  int GetTrade3171Count(const char* sign) override;  // 215
  int GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) override;  // 216
  int SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) override;  // 217
  int SendTrade3180(const void* record496) override;  // 218
  const korvane::TContractEntry* FindSpreadContract(const char* text) override;  // 219
  int AddLocalSpreadConfig(const korvane::TSpreadConfig* config) override;  // 220
  int RemoveLocalSpreadConfig(const char* key) override;  // 221
  int GetLocalSpreadConfigCount() override;  // 222
  int GetLocalSpreadConfigs(const char* from, korvane::TSpreadConfig* out, int max, bool next) override;  // 223
  int BroadcastCommonUI(std::uint64_t value) override;  // 224
  const void* GetUserRecord(const char* user) override;  // 225
  int InsertExt1(const void* record1009, std::uint32_t* requestId) override;  // 226
  int CancelExt1(std::uint32_t id, std::uint32_t* requestId) override;  // 227
  int Reserved228() override;  // 228
  int Reserved229() override;  // 229
  int SendPriceAlert5A15(const char* a, const char* b, const void* data5050) override;  // 230
  int SendPriceAlert5A19(const char* a, const char* b) override;  // 231
  int SendPriceAlert5A17(const void* record195) override;  // 232
  int GetCompanyCount() override;  // 233
  int GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next) override;  // 234
  int SyncWatchList(const char* text, std::uint8_t value) override;  // 235
  int Req6580(const void* record165) override;  // 236
  int QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;  // 237
  int QryCfmmcToken(const char* user, const char* sign) override;  // 238
  int CloudConfigSync(const char* text, std::uint8_t value) override;  // 239
  int GetMainContract(const char* code, char* out101) override;  // 240
  int GetContractNameCount() override;  // 241
  int GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next) override;  // 242
  int QryTrade31A0(const void* record64) override;  // 243
  int GetConfigSwitchCount() override;  // 244
  int GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next) override;  // 245
  int HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) override;  // 246
  int InsertExt2(const void* record267, std::uint32_t* requestId) override;  // 247
  int ActionExt2(const void* record, std::uint32_t* requestId) override;  // 248
  int QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;  // 249
  int SendTrade304C(const void* record50, std::uint32_t* requestId) override;  // 250
  int Req6260(std::int32_t id, std::uint32_t* requestId) override;  // 251
  int Req6263(const void* record617, std::uint32_t* requestId) override;  // 252
  int Req6265(const void* record617, std::uint32_t* requestId) override;  // 253
  int GetCommodityTypeMask(const char* commodity) override;  // 254
  int SendTrade3066(const char* a, const char* b) override;  // 255
  int QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind, double value) override;  // 256
  int SendTrade31C0(const char* user, const char* sign) override;  // 257
  int SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) override;  // 258
  int IsSpreadListed(const char* code) override;  // 259
  int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar) override;  // 260
  int HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) override;  // 261
  std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar) override;  // 262
  std::uint64_t GetTradingDay(const char* code, std::uint64_t time) override;  // 263
  int HasContract(const char* code) override;  // 264
  bool RollContractYear(char* code101) override;  // 265
  int GetMainCommodityCount() override;  // 266
  int GetMainCommodities(int from, char* out21, int max) override;  // 267
  int SetMainCommodities(const char* codes21, int count) override;  // 268
  int StartReview(const char* a, const char* b, std::uint8_t value) override;  // 269
  int StopReview() override;  // 270
  int PrepareReview(std::uint64_t value) override;  // 271
  int SendReview5B06(std::int32_t a, std::int32_t b, double value) override;  // 272
  int StartReplay() override;  // 273
  int PauseReview() override;  // 274
  int GetReviewBarCount() override;  // 275
  int SendReview5B12(std::uint32_t a, std::uint8_t b) override;  // 276
  int GetReviewStat() override;  // 277
  int IsAllExchange() override;  // 278
  int OnRawData(const void* data, int length) override;  // 279

 private:
  // The parts that serve the slots beside the reference data; each accessor
  // is defined beside its part.
  TLoginPart& Login();
  TOrderPart& Order();
  TTablePart& Table();
  TStrategyPart& Strategy();
  TAlertPart& Alert();
  THubPart& Hub();

  std::unique_ptr<TLinkCore> core_;
};

}  // namespace clientlink
