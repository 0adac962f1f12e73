// The slots of parts that are not built yet: each logs one line and
// answers -1 (null, false or 0 where the slot returns those).
#include "DataManager.h"

namespace clientlink {

int TDataManagerApi::TradeLogin(const korvane::TTradeLoginInfo* info) {
  NotYet("TradeLogin");
  return -1;
}

int TDataManagerApi::TradeLoginWithSite(const void* record384) {
  NotYet("TradeLoginWithSite");
  return -1;
}

int TDataManagerApi::TradeLogout(const char* user, const char* sign) {
  NotYet("TradeLogout");
  return -1;
}

int TDataManagerApi::TradeReopen(const char* user, const char* sign) {
  NotYet("TradeReopen");
  return -1;
}

int TDataManagerApi::GetLoginCount() {
  NotYet("GetLoginCount");
  return -1;
}

int TDataManagerApi::GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) {
  NotYet("GetLogins");
  return -1;
}

int TDataManagerApi::GetUserCount() {
  NotYet("GetUserCount");
  return -1;
}

int TDataManagerApi::GetUsers(const char* user, const char* sign, const void** out, int max, bool next) {
  NotYet("GetUsers");
  return -1;
}

int TDataManagerApi::GetBankAccountCount() {
  NotYet("GetBankAccountCount");
  return -1;
}

int TDataManagerApi::GetBankAccounts(const void* key, const void** out, int max, bool next) {
  NotYet("GetBankAccounts");
  return -1;
}

int TDataManagerApi::ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) {
  NotYet("ReviewOrder");
  return -1;
}

int TDataManagerApi::InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) {
  NotYet("InsertOrder");
  return -1;
}

int TDataManagerApi::ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) {
  NotYet("ModifyOrder");
  return -1;
}

int TDataManagerApi::CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) {
  NotYet("CancelOrder");
  return -1;
}

int TDataManagerApi::SuspendOrder(std::uint32_t orderId) {
  NotYet("SuspendOrder");
  return -1;
}

int TDataManagerApi::ResumeOrder(std::uint32_t orderId) {
  NotYet("ResumeOrder");
  return -1;
}

int TDataManagerApi::MarkOrder(const void* record56) {
  NotYet("MarkOrder");
  return -1;
}

int TDataManagerApi::ChangePassword(const void* record85) {
  NotYet("ChangePassword");
  return -1;
}

int TDataManagerApi::QryBill(const void* record55) {
  NotYet("QryBill");
  return -1;
}

int TDataManagerApi::QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryTrade30B0");
  return -1;
}

int TDataManagerApi::QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryBankAccount");
  return -1;
}

int TDataManagerApi::QryBankBalance(const void* record167) {
  NotYet("QryBankBalance");
  return -1;
}

int TDataManagerApi::BankTransfer(const void* record176) {
  NotYet("BankTransfer");
  return -1;
}

int TDataManagerApi::QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryBankTransfer");
  return -1;
}

int TDataManagerApi::QryTrade30D0(const korvane::TUserSign* key) {
  NotYet("QryTrade30D0");
  return -1;
}

int TDataManagerApi::QryVerificationCode(const void* record244) {
  NotYet("QryVerificationCode");
  return -1;
}

int TDataManagerApi::CheckVerificationCode(const void* record55) {
  NotYet("CheckVerificationCode");
  return -1;
}

int TDataManagerApi::QryQRCode(const korvane::TUserSign* key) {
  NotYet("QryQRCode");
  return -1;
}

int TDataManagerApi::QryTrade30F0(int flag) {
  NotYet("QryTrade30F0");
  return -1;
}

int TDataManagerApi::QryTrade3100(const korvane::TUserSign* key) {
  NotYet("QryTrade3100");
  return -1;
}

int TDataManagerApi::QryTrade3102(int flag) {
  NotYet("QryTrade3102");
  return -1;
}

int TDataManagerApi::QryTrade3104(const korvane::TUserSign* key) {
  NotYet("QryTrade3104");
  return -1;
}

int TDataManagerApi::AccountCashSwapTransfer(const void* record231) {
  NotYet("AccountCashSwapTransfer");
  return -1;
}

int TDataManagerApi::HubSubscribeQuote(const char* codes, int n) {
  NotYet("HubSubscribeQuote");
  return -1;
}

int TDataManagerApi::HubUnsubscribeQuote(const char* codes, int n) {
  NotYet("HubUnsubscribeQuote");
  return -1;
}

int TDataManagerApi::CreatePage(const void* pageId22) {
  NotYet("CreatePage");
  return -1;
}

int TDataManagerApi::FreePage(const void* pageId22) {
  NotYet("FreePage");
  return -1;
}

int TDataManagerApi::ResetPages(std::uint8_t value) {
  NotYet("ResetPages");
  return -1;
}

int TDataManagerApi::SetPageFields(const char* key, std::uint32_t length, const void* fields) {
  NotYet("SetPageFields");
  return -1;
}

int TDataManagerApi::SetPageContracts(const char* key, std::uint32_t n, const void* rows106) {
  NotYet("SetPageContracts");
  return -1;
}

int TDataManagerApi::SetOptionPage(const char* key, std::uint32_t n, const void* series225) {
  NotYet("SetOptionPage");
  return -1;
}

int TDataManagerApi::SetOptionPageContracts(const char* key, const char* text1, const char* text2) {
  NotYet("SetOptionPageContracts");
  return -1;
}

int TDataManagerApi::SortPage(const char* key, std::uint8_t value, int n, const char* codes) {
  NotYet("SortPage");
  return -1;
}

int TDataManagerApi::SubscribeKLine(const void* record145) {
  NotYet("SubscribeKLine");
  return -1;
}

int TDataManagerApi::UnsubscribeKLine(const void* record122) {
  NotYet("UnsubscribeKLine");
  return -1;
}

int TDataManagerApi::GetDealStat(const void* record122) {
  NotYet("GetDealStat");
  return -1;
}

int TDataManagerApi::SubscribeTimeLine(const void* record135) {
  NotYet("SubscribeTimeLine");
  return -1;
}

int TDataManagerApi::UnsubscribeTimeLine(const void* record122) {
  NotYet("UnsubscribeTimeLine");
  return -1;
}

int TDataManagerApi::SubscribeDealTicks(const void* record134) {
  NotYet("SubscribeDealTicks");
  return -1;
}

int TDataManagerApi::UnsubscribeDealTicks(const void* record122) {
  NotYet("UnsubscribeDealTicks");
  return -1;
}

int TDataManagerApi::OpenTable(const void* record32) {
  NotYet("OpenTable");
  return -1;
}

int TDataManagerApi::QryTable(const korvane::TTableQryReq* query) {
  NotYet("QryTable");
  return -1;
}

int TDataManagerApi::SetTableConfig(const char* table, std::uint32_t n, const void* rows105) {
  NotYet("SetTableConfig");
  return -1;
}

int TDataManagerApi::ModifyTable(const void* record32) {
  NotYet("ModifyTable");
  return -1;
}

int TDataManagerApi::SendTable4200(const void* record22) {
  NotYet("SendTable4200");
  return -1;
}

int TDataManagerApi::ExportTable(const char* table, const char* text, std::uint8_t flag) {
  NotYet("ExportTable");
  return -1;
}

int TDataManagerApi::SendTable4220(const void* record25) {
  NotYet("SendTable4220");
  return -1;
}

int TDataManagerApi::SetConfigBlock(std::uint8_t type, const void* block) {
  NotYet("SetConfigBlock");
  return -1;
}

int TDataManagerApi::QryConfigBlock(std::uint8_t type) {
  NotYet("QryConfigBlock");
  return -1;
}

int TDataManagerApi::SaveConfigList(std::uint8_t type, const void* rows, int n) {
  NotYet("SaveConfigList");
  return -1;
}

int TDataManagerApi::DeleteConfigRows(std::uint8_t type, const void* keys, int n) {
  NotYet("DeleteConfigRows");
  return -1;
}

int TDataManagerApi::QryConfigList(std::uint8_t type) {
  NotYet("QryConfigList");
  return -1;
}

int TDataManagerApi::GetConfigBlock(std::uint8_t type, void* out) {
  NotYet("GetConfigBlock");
  return -1;
}

int TDataManagerApi::GetConfigListCount(std::uint8_t type) {
  NotYet("GetConfigListCount");
  return -1;
}

int TDataManagerApi::GetConfigList(std::uint8_t type, void* out, int max) {
  NotYet("GetConfigList");
  return -1;
}

int TDataManagerApi::InsertConditionOrder(const void* record429) {
  NotYet("InsertConditionOrder");
  return -1;
}

int TDataManagerApi::ModifyConditionOrder(const void* record362) {
  NotYet("ModifyConditionOrder");
  return -1;
}

int TDataManagerApi::DeleteConditionOrders(const void* record) {
  NotYet("DeleteConditionOrders");
  return -1;
}

int TDataManagerApi::InsertCloudOrder(const void* record959) {
  NotYet("InsertCloudOrder");
  return -1;
}

int TDataManagerApi::CancelCloudOrder(const std::uint32_t* id) {
  NotYet("CancelCloudOrder");
  return -1;
}

int TDataManagerApi::InsertStopLossOrder(const void* record440) {
  NotYet("InsertStopLossOrder");
  return -1;
}

int TDataManagerApi::SetServerFlag610E(const std::uint8_t* flag) {
  NotYet("SetServerFlag610E");
  return -1;
}

int TDataManagerApi::InsertStopOrder(const void* record458) {
  NotYet("InsertStopOrder");
  return -1;
}

int TDataManagerApi::BatchOrderGroupClear(const void* record23) {
  NotYet("BatchOrderGroupClear");
  return -1;
}

int TDataManagerApi::Req6120(const std::uint64_t* value) {
  NotYet("Req6120");
  return -1;
}

std::uint32_t TDataManagerApi::GetFunctionRights() {
  NotYet("GetFunctionRights");
  return 0;
}

int TDataManagerApi::InsertAutoOrder6210(const void* record202) {
  NotYet("InsertAutoOrder6210");
  return -1;
}

int TDataManagerApi::AutoOrderOp6212(const void* record25) {
  NotYet("AutoOrderOp6212");
  return -1;
}

int TDataManagerApi::AutoOrderOp6214(const void* record25) {
  NotYet("AutoOrderOp6214");
  return -1;
}

int TDataManagerApi::ModifyAutoOrder6216(const void* record206) {
  NotYet("ModifyAutoOrder6216");
  return -1;
}

int TDataManagerApi::AutoOrderOp6221(const void* record16) {
  NotYet("AutoOrderOp6221");
  return -1;
}

int TDataManagerApi::AutoOrderOp6218(const void* record25) {
  NotYet("AutoOrderOp6218");
  return -1;
}

int TDataManagerApi::AutoOrderOp621A(const std::uint32_t* value) {
  NotYet("AutoOrderOp621A");
  return -1;
}

int TDataManagerApi::QryAutoOrders621C() {
  NotYet("QryAutoOrders621C");
  return -1;
}

int TDataManagerApi::QryAutoOrders621E(const void* record102) {
  NotYet("QryAutoOrders621E");
  return -1;
}

int TDataManagerApi::InsertAutoOrder6230(const void* record193) {
  NotYet("InsertAutoOrder6230");
  return -1;
}

int TDataManagerApi::AutoOrderOp6232(const void* record122) {
  NotYet("AutoOrderOp6232");
  return -1;
}

int TDataManagerApi::AutoOrderOp6234(const void* record122) {
  NotYet("AutoOrderOp6234");
  return -1;
}

int TDataManagerApi::AutoOrderOp6236(const void* ignored, std::int32_t value, const void* record145) {
  NotYet("AutoOrderOp6236");
  return -1;
}

int TDataManagerApi::AutoOrderOp6238(const void* record145) {
  NotYet("AutoOrderOp6238");
  return -1;
}

int TDataManagerApi::AutoOrderOp623A(const void* record169) {
  NotYet("AutoOrderOp623A");
  return -1;
}

int TDataManagerApi::AutoOrderOp623C(const void* record149) {
  NotYet("AutoOrderOp623C");
  return -1;
}

int TDataManagerApi::AutoOrderOp623E(const void* record165) {
  NotYet("AutoOrderOp623E");
  return -1;
}

int TDataManagerApi::InsertSpreadOrder(const void* record887) {
  NotYet("InsertSpreadOrder");
  return -1;
}

int TDataManagerApi::CancelSpreadOrder(const std::uint32_t* id) {
  NotYet("CancelSpreadOrder");
  return -1;
}

int TDataManagerApi::SpreadOrderOp6258(const void* record25) {
  NotYet("SpreadOrderOp6258");
  return -1;
}

int TDataManagerApi::SpreadOrderOp625A(const void* record25) {
  NotYet("SpreadOrderOp625A");
  return -1;
}

int TDataManagerApi::SpreadOrderOp625C(const void* record16) {
  NotYet("SpreadOrderOp625C");
  return -1;
}

int TDataManagerApi::QrySpreadOrders(const void* key101) {
  NotYet("QrySpreadOrders");
  return -1;
}

int TDataManagerApi::PriceAlertAdd(const void* alert351) {
  NotYet("PriceAlertAdd");
  return -1;
}

int TDataManagerApi::PriceAlertDel(const char* key) {
  NotYet("PriceAlertDel");
  return -1;
}

int TDataManagerApi::PriceAlertQry() {
  NotYet("PriceAlertQry");
  return -1;
}

int TDataManagerApi::DeleteAlertMessages(const wchar_t* key) {
  NotYet("DeleteAlertMessages");
  return -1;
}

int TDataManagerApi::QryAlertMessages() {
  NotYet("QryAlertMessages");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A20(const char* key) {
  NotYet("SendPriceAlert5A20");
  return -1;
}

int TDataManagerApi::Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) {
  NotYet("Req6500");
  return -1;
}

int TDataManagerApi::Req6503() {
  NotYet("Req6503");
  return -1;
}

int TDataManagerApi::Req6510(const char* text) {
  NotYet("Req6510");
  return -1;
}

int TDataManagerApi::Req6513() {
  NotYet("Req6513");
  return -1;
}

int TDataManagerApi::Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) {
  NotYet("Req6520");
  return -1;
}

int TDataManagerApi::Req6523() {
  NotYet("Req6523");
  return -1;
}

int TDataManagerApi::Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x, std::int32_t flags) {
  NotYet("Req6530");
  return -1;
}

int TDataManagerApi::Req6533(const char* text) {
  NotYet("Req6533");
  return -1;
}

int TDataManagerApi::Req6540(const char* a, const char* b, const void* items101, int n) {
  NotYet("Req6540");
  return -1;
}

int TDataManagerApi::Req6543(const void* items101, int n) {
  NotYet("Req6543");
  return -1;
}

int TDataManagerApi::Req6550(std::int32_t value) {
  NotYet("Req6550");
  return -1;
}

int TDataManagerApi::Req6570() {
  NotYet("Req6570");
  return -1;
}

int TDataManagerApi::Req6572() {
  NotYet("Req6572");
  return -1;
}

int TDataManagerApi::InsertOrderEx(const void* record437, std::uint32_t* requestId) {
  NotYet("InsertOrderEx");
  return -1;
}

int TDataManagerApi::GetTrade3151Count(const char* sign) {
  NotYet("GetTrade3151Count");
  return -1;
}

int TDataManagerApi::GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) {
  NotYet("GetTrade3151Codes");
  return -1;
}

int TDataManagerApi::GetTrade3153Count(const char* sign, const char* code) {
  NotYet("GetTrade3153Count");
  return -1;
}

int TDataManagerApi::GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max, bool next) {
  NotYet("GetTrade3153Items");
  return -1;
}

int TDataManagerApi::GetTradeCurrencyCount(const char* sign) {
  NotYet("GetTradeCurrencyCount");
  return -1;
}

int TDataManagerApi::GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) {
  NotYet("GetTradeCurrencies");
  return -1;
}

int TDataManagerApi::FormatOrderText(const void* order, wchar_t* title, wchar_t* cells, int capacity) {
  NotYet("FormatOrderText");
  return -1;
}

int TDataManagerApi::Req6800(const void* record24) {
  NotYet("Req6800");
  return -1;
}

int TDataManagerApi::Req6802(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6802");
  return -1;
}

int TDataManagerApi::Req6804(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6804");
  return -1;
}

int TDataManagerApi::Req6806(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6806");
  return -1;
}

int TDataManagerApi::InsertOrderCheck(const void* record447) {
  NotYet("InsertOrderCheck");
  return -1;
}

int TDataManagerApi::QuickOperation(std::int32_t operation, const char* user, const char* contract) {
  NotYet("QuickOperation");
  return -1;
}

bool TDataManagerApi::GetUserTradeSite(korvane::TSiteInfo* out, const char* user) {
  NotYet("GetUserTradeSite");
  return false;
}

int TDataManagerApi::SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b, const char* key) {
  NotYet("SendQuoteHub5600");
  return -1;
}

int TDataManagerApi::QryMoney(const char* user, const char* sign, const char* currency) {
  NotYet("QryMoney");
  return -1;
}

int TDataManagerApi::QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryOrder");
  return -1;
}

int TDataManagerApi::QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryMatch");
  return -1;
}

int TDataManagerApi::QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryPosition");
  return -1;
}

int TDataManagerApi::QryExchangeState(const char* sign, std::uint32_t* requestId) {
  NotYet("QryExchangeState");
  return -1;
}

int TDataManagerApi::PanelTicks(const char* key, std::uint8_t code) {
  NotYet("PanelTicks");
  return -1;
}

int TDataManagerApi::SendQuoteHub530C(const char* code, std::uint8_t value) {
  NotYet("SendQuoteHub530C");
  return -1;
}

int TDataManagerApi::InputOrder(const void* record382) {
  NotYet("InputOrder");
  return -1;
}

int TDataManagerApi::RemoveOrder(std::uint32_t orderId) {
  NotYet("RemoveOrder");
  return -1;
}

int TDataManagerApi::InputExecute(const void* record260) {
  NotYet("InputExecute");
  return -1;
}

int TDataManagerApi::InputMatch(const void* record329) {
  NotYet("InputMatch");
  return -1;
}

int TDataManagerApi::RemoveMatch(const char* a, const char* b) {
  NotYet("RemoveMatch");
  return -1;
}

int TDataManagerApi::GetTrade3171Count(const char* sign) {
  NotYet("GetTrade3171Count");
  return -1;
}

int TDataManagerApi::GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) {
  NotYet("GetTrade3171Items");
  return -1;
}

int TDataManagerApi::SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) {
  NotYet("SendQuoteHub5506");
  return -1;
}

int TDataManagerApi::SendTrade3180(const void* record496) {
  NotYet("SendTrade3180");
  return -1;
}

const void* TDataManagerApi::GetUserRecord(const char* user) {
  NotYet("GetUserRecord");
  return nullptr;
}

int TDataManagerApi::InsertExt1(const void* record1009, std::uint32_t* requestId) {
  NotYet("InsertExt1");
  return -1;
}

int TDataManagerApi::CancelExt1(std::uint32_t id, std::uint32_t* requestId) {
  NotYet("CancelExt1");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A15(const char* a, const char* b, const void* data5050) {
  NotYet("SendPriceAlert5A15");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A19(const char* a, const char* b) {
  NotYet("SendPriceAlert5A19");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A17(const void* record195) {
  NotYet("SendPriceAlert5A17");
  return -1;
}

int TDataManagerApi::Req6580(const void* record165) {
  NotYet("Req6580");
  return -1;
}

int TDataManagerApi::QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryTrade3196");
  return -1;
}

int TDataManagerApi::QryCfmmcToken(const char* user, const char* sign) {
  NotYet("QryCfmmcToken");
  return -1;
}

int TDataManagerApi::QryTrade31A0(const void* record64) {
  NotYet("QryTrade31A0");
  return -1;
}

int TDataManagerApi::HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) {
  NotYet("HubSubscribeHisQuoteFrom");
  return -1;
}

int TDataManagerApi::InsertExt2(const void* record267, std::uint32_t* requestId) {
  NotYet("InsertExt2");
  return -1;
}

int TDataManagerApi::ActionExt2(const void* record, std::uint32_t* requestId) {
  NotYet("ActionExt2");
  return -1;
}

int TDataManagerApi::QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryCalcParam");
  return -1;
}

int TDataManagerApi::SendTrade304C(const void* record50, std::uint32_t* requestId) {
  NotYet("SendTrade304C");
  return -1;
}

int TDataManagerApi::Req6260(std::int32_t id, std::uint32_t* requestId) {
  NotYet("Req6260");
  return -1;
}

int TDataManagerApi::Req6263(const void* record617, std::uint32_t* requestId) {
  NotYet("Req6263");
  return -1;
}

int TDataManagerApi::Req6265(const void* record617, std::uint32_t* requestId) {
  NotYet("Req6265");
  return -1;
}

int TDataManagerApi::SendTrade3066(const char* a, const char* b) {
  NotYet("SendTrade3066");
  return -1;
}

int TDataManagerApi::QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind, double value) {
  NotYet("QryOptionMargin");
  return -1;
}

int TDataManagerApi::SendTrade31C0(const char* user, const char* sign) {
  NotYet("SendTrade31C0");
  return -1;
}

int TDataManagerApi::SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) {
  NotYet("SendTrade31C2");
  return -1;
}

int TDataManagerApi::HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) {
  NotYet("HubGetHisQuoteFrom");
  return -1;
}

int TDataManagerApi::StartReview(const char* a, const char* b, std::uint8_t value) {
  NotYet("StartReview");
  return -1;
}

int TDataManagerApi::StopReview() {
  NotYet("StopReview");
  return -1;
}

int TDataManagerApi::PrepareReview(std::uint64_t value) {
  NotYet("PrepareReview");
  return -1;
}

int TDataManagerApi::SendReview5B06(std::int32_t a, std::int32_t b, double value) {
  NotYet("SendReview5B06");
  return -1;
}

int TDataManagerApi::StartReplay() {
  NotYet("StartReplay");
  return -1;
}

int TDataManagerApi::PauseReview() {
  NotYet("PauseReview");
  return -1;
}

int TDataManagerApi::GetReviewBarCount() {
  NotYet("GetReviewBarCount");
  return -1;
}

int TDataManagerApi::SendReview5B12(std::uint32_t a, std::uint8_t b) {
  NotYet("SendReview5B12");
  return -1;
}

int TDataManagerApi::GetReviewStat() {
  NotYet("GetReviewStat");
  return -1;
}

}  // namespace clientlink
