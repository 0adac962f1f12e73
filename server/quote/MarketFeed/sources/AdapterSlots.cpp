// TVornApiEx's option lookups and price texts, and the slots of the
// maker's source that a source of types 1, 2 and 4 has no data for: their
// first call is logged, and they answer 0 or null as the facade's callers
// expect of such a source.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "FixedText.h"
#include "PriceText.h"
#include "QuoteAdapter.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;

std::int32_t TVornApiEx::GetOptionSeriesName(const char* seriesNo, char* out101) {
  if (seriesNo == nullptr || out101 == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  const SeriesEntry* s = FindSeriesLocked(seriesNo);
  if (s == nullptr || s->series.Commodity == nullptr) return 0;
  const korvane::TCommodityCore& k = s->series.Commodity->Core;
  const std::string code = FixedText(s->series.SeriesNo, sizeof s->series.SeriesNo);
  const std::size_t keyLength = ::strnlen(k.CommodityNo, sizeof k.CommodityNo);
  std::string name = FixedText(k.Name, sizeof k.Name);
  if (code.size() > keyLength + 1 && code.compare(0, keyLength, k.CommodityNo, keyLength) == 0)
    name += code.substr(keyLength + 1);
  CopyFixedText(out101, 101, name);
  return 0;
}

// The strike texts are compared by their whole numbers ("2.5" finds the
// first strike whose whole number is 2).
std::int32_t TVornApiEx::FindStrike(const char* seriesNo, const char* strike, const korvane::TStrike** out,
                                    std::int32_t max, bool next) {
  if (out == nullptr || max <= 0) return 0;
  std::shared_lock lock(dataMutex_);
  const SeriesEntry* s = FindSeriesLocked(seriesNo);
  if (s == nullptr) return 0;
  std::size_t at = 0;
  if (strike != nullptr && strike[0] != 0) {
    const long long wanted = std::strtoll(strike, nullptr, 10);
    while (at < s->strikes.size() && std::strtoll(s->strikes[at]->StrikePrice, nullptr, 10) != wanted) ++at;
    if (at == s->strikes.size()) return 0;
    if (next) ++at;
  }
  std::int32_t n = 0;
  for (; at < s->strikes.size() && n < max; ++at) {
    out[n++] = s->strikes[at].get();
    if (!next) break;
  }
  return n;
}

std::int32_t TVornApiEx::FormatContractPrice(double price, const korvane::TContract* contract, char* out,
                                             std::int32_t size, std::int32_t flags) {
  return FormatContractPriceSlot(price, contract, out, size, flags);
}

std::int32_t TVornApiEx::FormatPrice(double price, std::int32_t precision, std::int32_t denominator, char* out,
                                     std::int32_t size, std::int32_t flags) {
  return FormatPriceSlot(price, precision, denominator, out, size, flags);
}

// ---- Slots this source does not serve ----------------------------------------

void TVornApiEx::LogUnserved(int slot, const char* name) {
  if (slot < 0 || slot >= static_cast<int>(std::size(unservedLogged_))) return;
  if (unservedLogged_[slot].exchange(true)) return;
  char line[128];
  std::snprintf(line, sizeof line, "slot %d (%s) is not served by this source", slot, name);
  log_.Write(line);
}

std::int32_t TVornApiEx::Open(std::int32_t, std::int32_t) {
  LogUnserved(2, "Open");
  return 0;
}

std::int32_t TVornApiEx::Login(const char*, const char*) {
  LogUnserved(4, "Login");
  return 0;
}

std::int32_t TVornApiEx::GetHisQuoteAddr(korvane::TQuoteAddr*) {
  LogUnserved(7, "GetHisQuoteAddr");
  return 0;
}

std::int32_t TVornApiEx::AddWContract(const char*) {
  LogUnserved(17, "AddWContract");
  return 0;
}

std::int32_t TVornApiEx::GetTimeBucketCount(const char*, std::uint32_t) {
  LogUnserved(44, "GetTimeBucketCount");
  return 0;
}

const void* TVornApiEx::GetTimeBuckets(const char*, std::int32_t, std::uint32_t) {
  LogUnserved(45, "GetTimeBuckets");
  return nullptr;
}

std::int32_t TVornApiEx::GetContractTimeBucketCount(const char*, std::uint32_t) {
  LogUnserved(46, "GetContractTimeBucketCount");
  return 0;
}

const void* TVornApiEx::GetContractTimeBuckets(const char*, std::int32_t, std::uint32_t) {
  LogUnserved(47, "GetContractTimeBuckets");
  return nullptr;
}

std::int32_t TVornApiEx::SubscribeHisQuote(const char*, char, std::int32_t, std::int32_t, std::int32_t*, korvane::IVHisQuoteSpi*, std::int32_t) {
  LogUnserved(48, "SubscribeHisQuote");
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeHisQuote(const char*, korvane::IVHisQuoteSpi*) {
  LogUnserved(49, "UnsubscribeHisQuote");
  return 0;
}

std::int32_t TVornApiEx::GetHisQuote(const char*, char, std::int32_t, std::int32_t, std::int32_t, korvane::CltHisQuoteData*, std::int32_t, std::int32_t) {
  LogUnserved(50, "GetHisQuote");
  return 0;
}

std::int32_t TVornApiEx::RequestHisData(const char*, std::int32_t, std::int32_t*) {
  LogUnserved(51, "RequestHisData");
  return 0;
}

std::int32_t TVornApiEx::SubscribeTimeLine(const char*, std::int32_t, std::int32_t, std::uint32_t, std::int32_t*, korvane::IVHisQuoteSpi*) {
  LogUnserved(52, "SubscribeTimeLine");
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeTimeLine(const char*, korvane::IVHisQuoteSpi*) {
  LogUnserved(53, "UnsubscribeTimeLine");
  return 0;
}

std::int32_t TVornApiEx::GetTimeLine(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t, korvane::TTimeLinePoint*, std::int32_t) {
  LogUnserved(54, "GetTimeLine");
  return 0;
}

std::int32_t TVornApiEx::GetPairRecordCount() {
  LogUnserved(59, "GetPairRecordCount");
  return 0;
}

std::int32_t TVornApiEx::GetPairRecords(const char*, const char*, void*, std::int32_t, bool) {
  LogUnserved(60, "GetPairRecords");
  return 0;
}

std::int32_t TVornApiEx::SetContractExtra(const char*, const void*) {
  LogUnserved(61, "SetContractExtra");
  return 0;
}

std::int32_t TVornApiEx::GetSessionCount(const char*) {
  LogUnserved(62, "GetSessionCount");
  return 0;
}

const std::uint16_t* TVornApiEx::GetSession(const char*, std::int32_t) {
  LogUnserved(63, "GetSession");
  return nullptr;
}

std::int32_t TVornApiEx::GetCodeGroupCount() {
  LogUnserved(64, "GetCodeGroupCount");
  return 0;
}

std::int32_t TVornApiEx::GetCodeGroupMembers(const char*, char (*)[21], std::int32_t, bool) {
  LogUnserved(65, "GetCodeGroupMembers");
  return 0;
}

std::int32_t TVornApiEx::GetKeyedValue(const char*, std::uint64_t*) {
  LogUnserved(66, "GetKeyedValue");
  return 0;
}

std::int32_t TVornApiEx::Reserved67(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
  LogUnserved(67, "Reserved67");
  return 0;
}

std::int32_t TVornApiEx::Reserved68(std::intptr_t, std::intptr_t, std::intptr_t) {
  LogUnserved(68, "Reserved68");
  return 0;
}

std::int32_t TVornApiEx::Reserved69(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
  LogUnserved(69, "Reserved69");
  return 0;
}

std::int32_t TVornApiEx::IsTradingMinute(const char*, std::uint64_t) {
  LogUnserved(70, "IsTradingMinute");
  return 0;
}

std::int32_t TVornApiEx::RequestSort(const char (*)[101], std::int32_t, char, std::int32_t*) {
  LogUnserved(73, "RequestSort");
  return 0;
}

std::int32_t TVornApiEx::GetSortCount(std::int32_t) {
  LogUnserved(74, "GetSortCount");
  return 0;
}

std::int32_t TVornApiEx::GetSortRows(std::int32_t, const char*, korvane::TSortRow*, std::int32_t) {
  LogUnserved(75, "GetSortRows");
  return 0;
}

std::int32_t TVornApiEx::SetQuoteAddr(const korvane::TQuoteAddr*) {
  LogUnserved(76, "SetQuoteAddr");
  return 0;
}

std::int32_t TVornApiEx::SetAccessApi(void*) {
  LogUnserved(77, "SetAccessApi");
  return 0;
}

std::int32_t TVornApiEx::GetSpreadContractCount() {
  LogUnserved(78, "GetSpreadContractCount");
  return 0;
}

std::int32_t TVornApiEx::GetSpreadContracts(const char*, void*, std::int32_t, bool) {
  LogUnserved(79, "GetSpreadContracts");
  return 0;
}

std::int32_t TVornApiEx::GetVirtualContractCount() {
  LogUnserved(80, "GetVirtualContractCount");
  return 0;
}

std::int32_t TVornApiEx::GetVirtualContracts(const char*, korvane::TVirtualContract*, std::int32_t, bool) {
  LogUnserved(81, "GetVirtualContracts");
  return 0;
}

std::int32_t TVornApiEx::GetTimeTemplateCount() {
  LogUnserved(82, "GetTimeTemplateCount");
  return 0;
}

std::int32_t TVornApiEx::GetTimeTemplates(std::int32_t, const void**, std::int32_t, bool) {
  LogUnserved(83, "GetTimeTemplates");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityTemplateCount() {
  LogUnserved(84, "GetCommodityTemplateCount");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityTemplates(const char*, const void**, std::int32_t, bool) {
  LogUnserved(85, "GetCommodityTemplates");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityTempTemplateCount() {
  LogUnserved(86, "GetCommodityTempTemplateCount");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityTempTemplates(const char*, const void**, std::int32_t, bool) {
  LogUnserved(87, "GetCommodityTempTemplates");
  return 0;
}

std::int32_t TVornApiEx::GetKLineMaxCount() {
  LogUnserved(92, "GetKLineMaxCount");
  return 0;
}

std::int32_t TVornApiEx::SubscribeHisQuoteEx(const char*, char, std::uint64_t, std::int32_t, std::int32_t, std::int32_t*, korvane::IVHisQuoteSpi*) {
  LogUnserved(93, "SubscribeHisQuoteEx");
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeHisQuoteEx(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t, korvane::IVHisQuoteSpi*) {
  LogUnserved(94, "UnsubscribeHisQuoteEx");
  return 0;
}

std::int32_t TVornApiEx::GetHisQuoteEx(const char*, char, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, korvane::CltHisQuoteData*, std::int32_t) {
  LogUnserved(95, "GetHisQuoteEx");
  return 0;
}

std::int32_t TVornApiEx::GetIndexedRecordCount() {
  LogUnserved(99, "GetIndexedRecordCount");
  return 0;
}

std::int32_t TVornApiEx::GetIndexedRecords(std::int32_t, const void**, std::int32_t, bool) {
  LogUnserved(100, "GetIndexedRecords");
  return 0;
}

std::int32_t TVornApiEx::SubscribeHisQuoteFrom(const char*, char, std::uint64_t, std::int32_t*, korvane::IVHisQuoteSpi*, std::int32_t) {
  LogUnserved(103, "SubscribeHisQuoteFrom");
  return 0;
}

std::int32_t TVornApiEx::GetHisQuoteFrom(const char*, char, std::uint64_t, std::uint64_t, std::int32_t, std::int32_t, korvane::CltHisQuoteData*, std::int32_t, std::int32_t) {
  LogUnserved(104, "GetHisQuoteFrom");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityMapCount() {
  LogUnserved(105, "GetCommodityMapCount");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityMaps(const char*, void*, std::int32_t, bool) {
  LogUnserved(106, "GetCommodityMaps");
  return 0;
}

std::int32_t TVornApiEx::GetOptionContractCount() {
  LogUnserved(107, "GetOptionContractCount");
  return 0;
}

std::int32_t TVornApiEx::GetOptionContracts(const char*, void*, std::int32_t, bool) {
  LogUnserved(108, "GetOptionContracts");
  return 0;
}

std::int32_t TVornApiEx::GetTextListCount() {
  LogUnserved(109, "GetTextListCount");
  return 0;
}

std::int32_t TVornApiEx::GetTextList(std::uint32_t, char (*)[21], std::int32_t, bool) {
  LogUnserved(110, "GetTextList");
  return 0;
}

std::int32_t TVornApiEx::GetCommodityMap(const char*, std::uint64_t*) {
  LogUnserved(111, "GetCommodityMap");
  return 0;
}

std::int32_t TVornApiEx::GetContractTagCount() {
  LogUnserved(112, "GetContractTagCount");
  return 0;
}

std::int32_t TVornApiEx::GetContractTags(const char*, void*, std::int32_t, bool) {
  LogUnserved(113, "GetContractTags");
  return 0;
}

std::int32_t TVornApiEx::GetLinkText(const char*, char*) {
  LogUnserved(114, "GetLinkText");
  return 0;
}

bool TVornApiEx::ResolveContract(const char*, char*) {
  LogUnserved(115, "ResolveContract");
  return false;
}

std::int32_t TVornApiEx::CountHisQuoteEx(const char*, char, std::int32_t, std::uint64_t) {
  LogUnserved(116, "CountHisQuoteEx");
  return 0;
}

std::int32_t TVornApiEx::Resubscribe() {
  LogUnserved(118, "Resubscribe");
  return 0;
}

std::int32_t TVornApiEx::RollToNextYear(char*) {
  LogUnserved(119, "RollToNextYear");
  return 0;
}

bool TVornApiEx::IsContractValid(const char*) {
  LogUnserved(120, "IsContractValid");
  return false;
}

std::int32_t TVornApiEx::FeedReplayData(const char*, const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  LogUnserved(121, "FeedReplayData");
  return 0;
}

std::int32_t TVornApiEx::GetReplayData(const char*, char, std::int32_t, std::int32_t, korvane::CltHisQuoteData*, std::int32_t) {
  LogUnserved(122, "GetReplayData");
  return 0;
}

std::int32_t TVornApiEx::ClearReplay() {
  LogUnserved(123, "ClearReplay");
  return 0;
}

std::uint64_t TVornApiEx::GetTradingDate(const char*, std::uint64_t) {
  LogUnserved(124, "GetTradingDate");
  return 0;
}

}  // namespace marketfeed
