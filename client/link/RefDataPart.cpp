#include "RefDataPart.h"

#include <atomic>

#include "LinkCore.h"

namespace clientlink {

namespace {
std::atomic<TRefDataFactory> g_factory{nullptr};
}  // namespace

void SetRefDataFactory(TRefDataFactory factory) { g_factory.store(factory); }

std::unique_ptr<IRefDataPart> CreateRefDataPart(TLinkCore& core) {
  if (TRefDataFactory factory = g_factory.load()) return factory(core);
  return std::make_unique<IRefDataPart>(core);
}

void IRefDataPart::NotYet(const char* operation) { core_.LogFormat("%s: not yet", operation); }

int IRefDataPart::GetQuoteAddressCount() {
  NotYet("GetQuoteAddressCount");
  return -1;
}

int IRefDataPart::GetQuoteAddresses(const char* key1, const char* key2, korvane::TQuoteAddr* out, int max, bool next) {
  NotYet("GetQuoteAddresses");
  return -1;
}

int IRefDataPart::GetTradeAddressCount() {
  NotYet("GetTradeAddressCount");
  return -1;
}

int IRefDataPart::GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next) {
  NotYet("GetTradeAddresses");
  return -1;
}

int IRefDataPart::GetPlateCount() {
  NotYet("GetPlateCount");
  return -1;
}

int IRefDataPart::GetPlates(int from, const korvane::TPlateEntry** out, int max) {
  NotYet("GetPlates");
  return -1;
}

int IRefDataPart::GetPlateContractCount(const char* plate) {
  NotYet("GetPlateContractCount");
  return -1;
}

int IRefDataPart::GetPlateContracts(const char* plate, int from, const void** out, int max) {
  NotYet("GetPlateContracts");
  return -1;
}

int IRefDataPart::QuoteAuthLogin(const char* user, const char* password) {
  NotYet("QuoteAuthLogin");
  return -1;
}

int IRefDataPart::QuoteAuthLogout(const char* user) {
  NotYet("QuoteAuthLogout");
  return -1;
}

int IRefDataPart::SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port, const char* extra1, const char* extra2, int linkKind) {
  NotYet("SetQuoteServer");
  return -1;
}

int IRefDataPart::GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history) {
  NotYet("GetQuoteServerAddress");
  return -1;
}

int IRefDataPart::GetExchangeCount() {
  NotYet("GetExchangeCount");
  return -1;
}

int IRefDataPart::GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) {
  NotYet("GetExchanges");
  return -1;
}

int IRefDataPart::GetCommodityCount(const char* exchange) {
  NotYet("GetCommodityCount");
  return -1;
}

int IRefDataPart::GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) {
  NotYet("GetCommodities");
  return -1;
}

int IRefDataPart::GetContractCount(const char* commodity) {
  NotYet("GetContractCount");
  return -1;
}

int IRefDataPart::GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max, bool next) {
  NotYet("GetContracts");
  return -1;
}

const korvane::TContractEntry* IRefDataPart::GetVirtualContract(const char* code) {
  NotYet("GetVirtualContract");
  return nullptr;
}

int IRefDataPart::GetContractCodeInfo(const char* code, char* out101) {
  NotYet("GetContractCodeInfo");
  return -1;
}

int IRefDataPart::GetContractShortCode(const char* code, char* out101) {
  NotYet("GetContractShortCode");
  return -1;
}

int IRefDataPart::GetContractDisplayName(const char* code, char* out101) {
  NotYet("GetContractDisplayName");
  return -1;
}

int IRefDataPart::GetOptionExchangeCount() {
  NotYet("GetOptionExchangeCount");
  return -1;
}

int IRefDataPart::GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) {
  NotYet("GetOptionExchanges");
  return -1;
}

int IRefDataPart::GetOptionCommodityCount(const char* exchange) {
  NotYet("GetOptionCommodityCount");
  return -1;
}

int IRefDataPart::GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max, bool next) {
  NotYet("GetOptionCommodities");
  return -1;
}

int IRefDataPart::GetOptionSeriesCount(const char* commodity) {
  NotYet("GetOptionSeriesCount");
  return -1;
}

int IRefDataPart::GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max, bool next) {
  NotYet("GetOptionSeries");
  return -1;
}

int IRefDataPart::GetOptionUnderlying(const char* series, const char* from, const korvane::TContractEntry** out, int max, bool next) {
  NotYet("GetOptionUnderlying");
  return -1;
}

int IRefDataPart::GetOptionSeriesName(const char* series, char* out101) {
  NotYet("GetOptionSeriesName");
  return -1;
}

int IRefDataPart::GetOptionStrikeCount(const char* series) {
  NotYet("GetOptionStrikeCount");
  return -1;
}

int IRefDataPart::GetOptionContractsByIndex(const char* series, int index, const korvane::TStrikeEntry** out, int max, bool ascending) {
  NotYet("GetOptionContractsByIndex");
  return -1;
}

int IRefDataPart::GetOptionStrikes(const char* series, const char* fromStrike, const korvane::TStrikeEntry** out, int max, bool next) {
  NotYet("GetOptionStrikes");
  return -1;
}

int IRefDataPart::FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool showDenominator, bool groupThousands) {
  NotYet("FormatContractPrice");
  return -1;
}

int IRefDataPart::FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out, bool showDenominator, bool groupThousands) {
  NotYet("FormatPrice");
  return -1;
}

int IRefDataPart::GetTimeSegmentCount(const char* commodity, std::uint32_t date) {
  NotYet("GetTimeSegmentCount");
  return -1;
}

const korvane::TTimeSegment* IRefDataPart::GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date, int* flag) {
  NotYet("GetTimeSegment");
  return nullptr;
}

int IRefDataPart::GetTradingMinuteCount(const char* commodity, std::uint32_t date) {
  NotYet("GetTradingMinuteCount");
  return -1;
}

int IRefDataPart::GetSpreadDefCount(char kind) {
  NotYet("GetSpreadDefCount");
  return -1;
}

int IRefDataPart::GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) {
  NotYet("GetSpreadDefs");
  return -1;
}

int IRefDataPart::IsOutsideQuoteRights(const char* code) {
  NotYet("IsOutsideQuoteRights");
  return -1;
}


int IRefDataPart::QryCommodityF10(const char* key, void* out4307) {
  NotYet("QryCommodityF10");
  return -1;
}

int IRefDataPart::QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  NotYet("QrySnapshots");
  return -1;
}

int IRefDataPart::UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi) {
  NotYet("UnsubscribeQuote");
  return -1;
}

int IRefDataPart::QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  NotYet("QryHisQuote");
  return -1;
}

int IRefDataPart::UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi) {
  NotYet("UnsubscribeHisQuote");
  return -1;
}

int IRefDataPart::GetSpreadContractCount() {
  NotYet("GetSpreadContractCount");
  return -1;
}

int IRefDataPart::GetSpreadContracts(const char* from, korvane::TCodePair* out, int max, bool next) {
  NotYet("GetSpreadContracts");
  return -1;
}

int IRefDataPart::GetVirtualContractCount() {
  NotYet("GetVirtualContractCount");
  return -1;
}

int IRefDataPart::GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) {
  NotYet("GetVirtualContracts");
  return -1;
}

int IRefDataPart::GetTradingTimes(const char* commodity, korvane::TTimeSegment* out16) {
  NotYet("GetTradingTimes");
  return -1;
}

int IRefDataPart::UnsubscribeAllQuotes(korvane::ISwtQuoteSpi* spi) {
  NotYet("UnsubscribeAllQuotes");
  return -1;
}

const korvane::TContractEntry* IRefDataPart::FindSpreadContract(const char* text) {
  NotYet("FindSpreadContract");
  return nullptr;
}

int IRefDataPart::GetCompanyCount() {
  NotYet("GetCompanyCount");
  return -1;
}

int IRefDataPart::GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next) {
  NotYet("GetCompanies");
  return -1;
}

int IRefDataPart::SyncWatchList(const char* text, std::uint8_t value) {
  NotYet("SyncWatchList");
  return -1;
}

int IRefDataPart::CloudConfigSync(const char* text, std::uint8_t value) {
  NotYet("CloudConfigSync");
  return -1;
}

int IRefDataPart::GetMainContract(const char* code, char* out101) {
  NotYet("GetMainContract");
  return -1;
}

int IRefDataPart::GetContractNameCount() {
  NotYet("GetContractNameCount");
  return -1;
}

int IRefDataPart::GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next) {
  NotYet("GetContractNames");
  return -1;
}

int IRefDataPart::GetConfigSwitchCount() {
  NotYet("GetConfigSwitchCount");
  return -1;
}

int IRefDataPart::GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next) {
  NotYet("GetConfigSwitches");
  return -1;
}

int IRefDataPart::GetCommodityTypeMask(const char* commodity) {
  NotYet("GetCommodityTypeMask");
  return -1;
}

int IRefDataPart::IsSpreadListed(const char* code) {
  NotYet("IsSpreadListed");
  return -1;
}

int IRefDataPart::HasContract(const char* code) {
  NotYet("HasContract");
  return -1;
}

int IRefDataPart::CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying, double volatility, int extraDays, double rate, korvane::OptionPriceResult* out) {
  NotYet("CalcOptionPrice");
  return -1;
}

int IRefDataPart::CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying, double optionPrice, std::uint16_t extraDays, double rate, bool isCall, double* out) {
  NotYet("CalcOptionImplied");
  return -1;
}

int IRefDataPart::CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar) {
  NotYet("CountBars");
  return -1;
}

std::uint64_t IRefDataPart::OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar) {
  NotYet("OffsetBars");
  return 0;
}

std::uint64_t IRefDataPart::GetTradingDay(const char* code, std::uint64_t time) {
  NotYet("GetTradingDay");
  return 0;
}

bool IRefDataPart::RollContractYear(char* code101) {
  NotYet("RollContractYear");
  return false;
}

}  // namespace clientlink
