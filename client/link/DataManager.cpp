#include "DataManager.h"

#include <cstring>

#include <platform/Profile.h>

#include "refdata/RefDataLink.h"
#include "tables/TablePart.h"

namespace clientlink {

namespace {
constexpr int kMaxSpreadConfigsPerFrame = (korvane::kFrameMaxLength - korvane::kFrameHeaderSize) /
                                          sizeof(korvane::TSpreadConfig);  // 174
}  // namespace

TDataManagerApi::TDataManagerApi(const TLinkOptions& options) : core_(std::make_unique<TLinkCore>(options)) {}

TDataManagerApi::~TDataManagerApi() = default;

// ---- callbacks and start-up

int TDataManagerApi::RegisterSpi(int category, void* spi) { return core_->Callbacks().Register(category, spi); }

int TDataManagerApi::UnregisterSpi(int category, void* spi) { return core_->Callbacks().Unregister(category, spi); }

int TDataManagerApi::Start(bool accessInitOnly) { return core_->Start(accessInitOnly); }

int TDataManagerApi::BroadcastCommonUI(std::uint64_t value) {
  core_->Notify<korvane::ICommonUISpi>(korvane::kSpiCommonUI, [&](korvane::ICommonUISpi* spi) { spi->OnCommonUI(value); });
  return 0;
}

// ---- settings

int TDataManagerApi::GetPackageInfo(void* out584) {
  if (!out584) return 0;
  core_->GetPackageInfo(out584);
  return 1;
}

int TDataManagerApi::GetMode() { return core_->Mode(); }

int TDataManagerApi::IsAllExchange() {
  if (core_->PackageCode().rfind('2', 0) == 0) return 1;
  return platform::ProfileGetInt(core_->ClientFolder() + "/config/korvane.Default.pri", "korvane", "allexchange", 0);
}

int TDataManagerApi::GetMainCommodityCount() { return core_->LocalSettings().MainCommodityCount(); }

int TDataManagerApi::GetMainCommodities(int from, char* out21, int max) {
  return core_->LocalSettings().GetMainCommodities(from, out21, max);
}

int TDataManagerApi::SetMainCommodities(const char* codes21, int count) {
  return core_->LocalSettings().SetMainCommodities(codes21, count);
}

int TDataManagerApi::AddLocalSpreadConfig(const korvane::TSpreadConfig* config) {
  if (!config) return -1;
  return core_->LocalSettings().AddSpreadConfig(*config);
}

int TDataManagerApi::RemoveLocalSpreadConfig(const char* key) { return core_->LocalSettings().RemoveSpreadConfig(key); }

int TDataManagerApi::GetLocalSpreadConfigCount() { return core_->LocalSettings().SpreadConfigCount(); }

int TDataManagerApi::GetLocalSpreadConfigs(const char* from, korvane::TSpreadConfig* out, int max, bool next) {
  return core_->LocalSettings().GetSpreadConfigs(from, out, max, next);
}

// ---- the server's spread configurations

int TDataManagerApi::SpreadConfigAdd(const korvane::TSpreadConfig* rows, int n, std::int32_t tag) {
  if (n < 0 || n > kMaxSpreadConfigsPerFrame || (n > 0 && !rows)) return -1;
  return core_->Send({.kind = 'T', .id = 0x60A0, .pipe = 5, .body = rows,
                      .bodySize = static_cast<std::uint32_t>(n * sizeof(korvane::TSpreadConfig)),
                      .recordSize = sizeof(korvane::TSpreadConfig), .recordCount = static_cast<std::uint16_t>(n),
                      .error = tag});
}

int TDataManagerApi::SpreadConfigDel(const char* key, std::int32_t tag) {
  char body[101] = {};
  if (key) std::strncpy(body, key, sizeof body - 1);
  return core_->Send({.kind = 'T', .id = 0x60A2, .pipe = 5, .body = body, .bodySize = sizeof body,
                      .recordSize = sizeof body, .recordCount = 1, .error = tag});
}

int TDataManagerApi::SpreadConfigGet() {
  return core_->Send({.kind = 'T', .id = 0x60A4, .pipe = 5, .recordSize = 1, .recordCount = 0});
}

int TDataManagerApi::GetSpreadConfigCount() { return core_->SpreadConfigCount(); }

int TDataManagerApi::GetSpreadConfigs(const char* key, korvane::TSpreadConfig* out, int max, bool next) {
  return core_->GetSpreadConfigs(key, out, max, next);
}

// ---- reserved slots

int TDataManagerApi::Reserved49() { return 0; }
int TDataManagerApi::Reserved154() { return 0; }
int TDataManagerApi::Reserved155() { return 0; }
int TDataManagerApi::Reserved156() { return 0; }
int TDataManagerApi::Reserved228() { return -1; }
int TDataManagerApi::Reserved229() { return -1; }
int TDataManagerApi::OnRawData(const void* data, int length) { return -1; }

// ---- reference data, contract texts, templates and quote subscriptions

int TDataManagerApi::GetQuoteAddressCount() { return core_->RefData().GetQuoteAddressCount(); }
int TDataManagerApi::GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next) { return core_->RefData().GetQuoteAddresses(key1, key2, out, max, next); }
int TDataManagerApi::GetTradeAddressCount() { return core_->RefData().GetTradeAddressCount(); }
int TDataManagerApi::GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next) { return core_->RefData().GetTradeAddresses(key1, key2, out, max, next); }
int TDataManagerApi::GetPlateCount() { return core_->RefData().GetPlateCount(); }
int TDataManagerApi::GetPlates(int from, const korvane::TPlateEntry** out, int max) { return core_->RefData().GetPlates(from, out, max); }
int TDataManagerApi::GetPlateContractCount(const char* plate) { return core_->RefData().GetPlateContractCount(plate); }
int TDataManagerApi::GetPlateContracts(const char* plate, int from, const void** out, int max) { return core_->RefData().GetPlateContracts(plate, from, out, max); }
int TDataManagerApi::QuoteAuthLogin(const char* user, const char* password) { return core_->RefData().QuoteAuthLogin(user, password); }
int TDataManagerApi::QuoteAuthLogout(const char* user) { return core_->RefData().QuoteAuthLogout(user); }
int TDataManagerApi::SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1, const char* extra2, int linkKind) { return core_->RefData().SetQuoteServer(key1, key2, address, port, extra1, extra2, linkKind); }
int TDataManagerApi::GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history) { return core_->RefData().GetQuoteServerAddress(out, history); }
int TDataManagerApi::GetExchangeCount() { return core_->RefData().GetExchangeCount(); }
int TDataManagerApi::GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) { return core_->RefData().GetExchanges(from, out, max, next); }
int TDataManagerApi::GetCommodityCount(const char* exchange) { return core_->RefData().GetCommodityCount(exchange); }
int TDataManagerApi::GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) { return core_->RefData().GetCommodities(exchange, from, out, max, next); }
int TDataManagerApi::GetContractCount(const char* commodity) { return core_->RefData().GetContractCount(commodity); }
int TDataManagerApi::GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max, bool next) { return core_->RefData().GetContracts(commodity, from, out, max, next); }
const korvane::TContractEntry* TDataManagerApi::GetVirtualContract(const char* code) { return core_->RefData().GetVirtualContract(code); }
int TDataManagerApi::GetContractCodeInfo(const char* code, char* out101) { return core_->RefData().GetContractCodeInfo(code, out101); }
int TDataManagerApi::GetContractShortCode(const char* code, char* out101) { return core_->RefData().GetContractShortCode(code, out101); }
int TDataManagerApi::GetContractDisplayName(const char* code, char* out101) { return core_->RefData().GetContractDisplayName(code, out101); }
int TDataManagerApi::GetOptionExchangeCount() { return core_->RefData().GetOptionExchangeCount(); }
int TDataManagerApi::GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) { return core_->RefData().GetOptionExchanges(from, out, max, next); }
int TDataManagerApi::GetOptionCommodityCount(const char* exchange) { return core_->RefData().GetOptionCommodityCount(exchange); }
int TDataManagerApi::GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) { return core_->RefData().GetOptionCommodities(exchange, from, out, max, next); }
int TDataManagerApi::GetOptionSeriesCount(const char* commodity) { return core_->RefData().GetOptionSeriesCount(commodity); }
int TDataManagerApi::GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max, bool next) { return core_->RefData().GetOptionSeries(commodity, from, out, max, next); }
int TDataManagerApi::GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max, bool next) { return core_->RefData().GetOptionUnderlying(series, from, out, max, next); }
int TDataManagerApi::GetOptionSeriesName(const char* series, char* out101) { return core_->RefData().GetOptionSeriesName(series, out101); }
int TDataManagerApi::GetOptionStrikeCount(const char* series) { return core_->RefData().GetOptionStrikeCount(series); }
int TDataManagerApi::GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max, bool ascending) { return core_->RefData().GetOptionContractsByIndex(series, index, out, max, ascending); }
int TDataManagerApi::GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max, bool next) { return core_->RefData().GetOptionStrikes(series, fromStrike, out, max, next); }
int TDataManagerApi::FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator, bool groupThousands) { return core_->RefData().FormatContractPrice(price, commodity, out, showDenominator, groupThousands); }
int TDataManagerApi::FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator, bool groupThousands) { return core_->RefData().FormatPrice(price, precision, denominator, out, showDenominator, groupThousands); }
int TDataManagerApi::GetTimeSegmentCount(const char* commodity, std::uint32_t date) { return core_->RefData().GetTimeSegmentCount(commodity, date); }
const korvane::TTimeSegment* TDataManagerApi::GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date, int* flag) { return core_->RefData().GetTimeSegment(commodity, index, date, flag); }
int TDataManagerApi::GetTradingMinuteCount(const char* commodity, std::uint32_t date) { return core_->RefData().GetTradingMinuteCount(commodity, date); }
int TDataManagerApi::GetSpreadDefCount(char kind) { return core_->RefData().GetSpreadDefCount(kind); }
int TDataManagerApi::GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) { return core_->RefData().GetSpreadDefs(from, out, max, next, kind); }
int TDataManagerApi::IsOutsideQuoteRights(const char* code) { return core_->RefData().IsOutsideQuoteRights(code); }
int TDataManagerApi::GetConfigValue(int type, const char* key, void* out) { return Table().GetConfigValue(type, key, out); }
int TDataManagerApi::QryCommodityF10(const char* key, void* out4307) { return core_->RefData().QryCommodityF10(key, out4307); }
int TDataManagerApi::QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) { return core_->RefData().QrySnapshots(codes, n, spi, sequence); }
int TDataManagerApi::UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi) { return core_->RefData().UnsubscribeQuote(codes, n, spi); }
int TDataManagerApi::QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) { return core_->RefData().QryHisQuote(request119, spi, sequence); }
int TDataManagerApi::UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi) { return core_->RefData().UnsubscribeHisQuote(code, spi); }
int TDataManagerApi::GetSpreadContractCount() { return core_->RefData().GetSpreadContractCount(); }
int TDataManagerApi::GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next) { return core_->RefData().GetSpreadContracts(from, out, max, next); }
int TDataManagerApi::GetVirtualContractCount() { return core_->RefData().GetVirtualContractCount(); }
int TDataManagerApi::GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) { return core_->RefData().GetVirtualContracts(from, out, max, next); }
int TDataManagerApi::GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16) { return core_->RefData().GetTradingTimes(commodity, out16); }
int TDataManagerApi::UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi) { return core_->RefData().UnsubscribeAllQuotes(spi); }
const korvane::TContractEntry* TDataManagerApi::FindSpreadContract(const char* text) { return core_->RefData().FindSpreadContract(text); }
int TDataManagerApi::GetCompanyCount() { return core_->RefData().GetCompanyCount(); }
int TDataManagerApi::GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next) { return core_->RefData().GetCompanies(from, out, max, next); }
int TDataManagerApi::SyncWatchList(const char* text, std::uint8_t value) { return core_->RefData().SyncWatchList(text, value); }
int TDataManagerApi::CloudConfigSync(const char* text, std::uint8_t value) { return core_->RefData().CloudConfigSync(text, value); }
int TDataManagerApi::GetMainContract(const char* code, char* out101) { return core_->RefData().GetMainContract(code, out101); }
int TDataManagerApi::GetContractNameCount() { return core_->RefData().GetContractNameCount(); }
int TDataManagerApi::GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next) { return core_->RefData().GetContractNames(from, out, max, next); }
int TDataManagerApi::GetConfigSwitchCount() { return core_->RefData().GetConfigSwitchCount(); }
int TDataManagerApi::GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next) { return core_->RefData().GetConfigSwitches(from, out, max, next); }
int TDataManagerApi::GetCommodityTypeMask(const char* commodity) { return core_->RefData().GetCommodityTypeMask(commodity); }
int TDataManagerApi::IsSpreadListed(const char* code) { return core_->RefData().IsSpreadListed(code); }
int TDataManagerApi::HasContract(const char* code) { return core_->RefData().HasContract(code); }
int TDataManagerApi::CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out) { return core_->RefData().CalcOptionPrice(seriesKey, strikeText, underlying, volatility, extraDays, rate, out); }
int TDataManagerApi::CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out) { return core_->RefData().CalcOptionImplied(seriesKey, strikeText, underlying, optionPrice, extraDays, rate, isCall, out); }
int TDataManagerApi::CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar) { return core_->RefData().CountBars(code, kind, period, from, to, calendar); }
std::uint64_t TDataManagerApi::OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar) { return core_->RefData().OffsetBars(code, kind, period, from, n, calendar); }
std::uint64_t TDataManagerApi::GetTradingDay(const char* code, std::uint64_t time) { return core_->RefData().GetTradingDay(code, time); }
bool TDataManagerApi::RollContractYear(char* code101) { return core_->RefData().RollContractYear(code101); }

}  // namespace clientlink
