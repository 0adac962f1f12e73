// TVornApi's base-data and real-time quote operations: the loading steps the
// session calls (files, contract pages, the steps after the contract list,
// the late files, the waiting W contracts) and the facade slots that read
// the store or the quote book.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "FixedText.h"
#include "PriceText.h"
#include "QuoteFrames.h"
#include "SpreadFormula.h"
#include "VornSource.h"

namespace marketfeed {

using korvane::text::FixedText;
using namespace korvane;

namespace {

// Cuts a caller's key to 100 characters, the longest text that fits the 101-byte key fields.
std::string KeyOf(const char* key) { return FixedText(key, 100); }

// The local date as one number YYYYMMDD. tm_year counts from 1900 and tm_mon from 0, so year 100,
// month 0, day 2 gives 20000102.
std::uint32_t Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return static_cast<std::uint32_t>((tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
}

}  // namespace

// ---- Loading -------------------------------------------------------------------

void TVornApi::LoadBaseDataFiles() {
  // The exchange lets exactly one caller through, even if two threads arrive together; later calls
  // do nothing.
  if (baseFilesLoaded_.exchange(true)) return;
  // The exchange-spread switch (byte 50 of the quote settings): reversed
  // companions of the calendar spreads.
  std::uint8_t record[82] = {};
  // Without a settings store, or when it has no record, the store keeps its present setting.
  if (korvane::ISettingsStore* settings = SettingsStore(); settings != nullptr && settings->GetBaseQuoteCfg(record))
    store_.SetReverseSpreads(record[50] != 0);
  store_.LoadFiles(folder_, LanguageIndex());
  quoteLog_.Format("base data: %zu exchanges, %zu currencies, %zu commodities", store_.ExchangeCount(),
                   store_.CurrencyCount(), store_.CommodityCount());
  quotes_->log = [this](const std::string& line) { quoteLog_.Write(line.c_str()); };
}

// Each record is a length byte followed by that many bytes of text. Codes accepted before a broken
// record stay in the store; the rest of the packet is given up, since the start of the next record
// can no longer be found.
void TVornApi::OnContractCodes(const std::uint8_t* body, std::size_t length, std::uint16_t count) {
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The first test keeps the length byte itself inside the body. With 10 bytes, a record at 6
    // announcing 4 would end at 11 and is refused.
    if (at >= length || at + 1 + body[at] > length) {
      quoteLog_.Write("contract record past the packet end ignored");
      return;
    }
    const std::size_t n = body[at];
    const char* text = reinterpret_cast<const char*>(body + at + 1);
    // The text ends at a NUL or after 100 characters, but the step to the next record uses the
    // full announced length.
    const std::string code(text, strnlen(text, std::min<std::size_t>(n, 100)));
    at += 1 + n;
    const std::size_t bar = code.find('|');
    // The character after the first bar is the contract's type. Codes without one are skipped, and
    // so is type W, which enters through AddWContract.
    if (bar == std::string::npos || bar + 1 >= code.size() || code[bar + 1] == 'W') continue;
    if (code.compare(0, 11, "TERVANIC|Z|") == 0) continue;
    AddServerContract(code);
  }
}

void TVornApi::OnStrikeRecords(const std::uint8_t* body, std::size_t length, std::uint16_t count,
                               std::uint16_t recordSize) {
  // A record must reach past the 8-byte price at offset 51, hence at least 59 bytes; longer
  // records are accepted and their tail is ignored. The product is checked against the body, so
  // the loop below cannot read past it.
  if (recordSize < 59 || static_cast<std::size_t>(count) * recordSize > length) {
    quoteLog_.Format("strike records refused: %u of %u bytes in %zu", count, recordSize, length);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const char* record = reinterpret_cast<const char*>(body + i * recordSize);
    const std::string code = FixedText(record, 50);
    double price;
    // Offset 51 is not aligned for a double, so the bytes are copied rather than read through a
    // cast pointer.
    std::memcpy(&price, record + 51, 8);
    const std::string commodityKey = CommodityKeyOf(code);
    const TCommodity* commodity = commodityKey.empty() ? nullptr : store_.FindCommodity(commodityKey);
    char text[21] = {};
    // The multiplier is divided out before formatting: a price of 4500 with a multiplier of 1000
    // is formatted as 4.5 in the commodity's precision. An unknown commodity or a zero multiplier
    // takes the raw price with precision 3.
    if (commodity != nullptr && commodity->Core.StrikeMultiplier != 0)
      FormatPriceText(price / commodity->Core.StrikeMultiplier, commodity->Core.Precision, 1, text, sizeof text, 0);
    else
      FormatPriceText(price, 3, 1, text, sizeof text, 0);
    store_.AddStrikeText(code, text);
  }
}

std::int32_t TVornApi::GetContractTagCount() { return store_.StrikeTextCount(); }

std::int32_t TVornApi::GetContractTags(const char* fromKey, void* out112, std::int32_t max, bool next) {
  return store_.GetStrikeTexts(fromKey, out112, max, next);
}

// Enters one code of the contract list. Spreads with an "SPD" code are set aside for
// AfterContracts; any other code is turned into its local codes, and each of them is tried on its
// own.
void TVornApi::AddServerContract(const std::string& serverCode) {
  // An "SPD" spread is stored under its legs' formula once the legs are
  // known (after the contract list); never under the server's code.
  if (const std::string mapped = codeMaps_.MapCode(serverCode, nullptr); store_.IsServerSpdCode(mapped)) {
    if (store_.AddSpdCode(mapped).empty()) quoteLog_.Format("spread %s without its legs ignored", mapped.c_str());
    return;
  }
  for (const std::string& c : codeMaps_.AddServerCode(serverCode)) {
    // A contract of an unknown commodity is dropped.
    const std::size_t bar = c.find('|');
    // The code is noted for the stock lookup once the store has accepted it, so a dropped contract
    // leaves no trace there.
    if (store_.InsertContract(c) != nullptr) stockCodes_.Note(c, c.substr(0, bar), c[bar + 1]);
  }
}

// Reads pairs of length-prefixed codes: a main contract and the real contract it stands for.
// Returns how many pairs named a real contract that is not listed, so the caller can tell that the
// contract list is behind.
int TVornApi::OnUnderlyingRecords(const std::uint8_t* body, std::size_t length, std::uint16_t count, bool notify) {
  int unknown = 0;
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string codes[2];
    for (std::string& code : codes) {
      // The pair is stored after both codes are read, so one cut off in its second code has no
      // effect. The count of the pairs before it is still returned.
      if (at >= length || at + 1 + body[at] > length) {
        quoteLog_.Write("underlying record past the packet end ignored");
        return unknown;
      }
      const char* text = reinterpret_cast<const char*>(body + at + 1);
      code.assign(text, strnlen(text, std::min<std::size_t>(body[at], 100)));
      at += 1 + body[at];
      // The server's codes, like its contract pages', under our mapping.
      double factor = 1.0;
      // Both codes are translated, or they would not match the contracts stored under local codes.
      // The factor is required by the call and not used here.
      code = codeMaps_.ToLocalCode(code, &factor);
    }
    bool changed = false;
    const TContract* real = store_.SetVirtual(codes[0], codes[1], &changed);
    // An empty second code is not counted, nor is a pair refused for another reason while its real
    // contract is listed.
    if (real == nullptr && !codes[1].empty() && store_.FindContract(codes[1]) == nullptr) {
      quoteLog_.Format("main contract %s names %s, which is not listed", codes[0].c_str(), codes[1].c_str());
      ++unknown;
    }
    // Listeners hear of a real change of the main contract, and then just when the caller asked
    // for it; a repeated record stays silent.
    if (real == nullptr || !changed || !notify) continue;
    funcs_.ForEach([&](IVQuoteFuncSpi* spi) { spi->OnVirtualContract(codes[0].c_str(), real->ContractNo); });
  }
  return unknown;
}

void TVornApi::RenewContracts(const char* why) {
  // One request at a time: while the flag is set, further calls return without sending.
  if (renewing_) return;
  renewing_ = true;
  // Contracts added by a renewal whose completion a dropped link cut off
  // still count as new.
  if (!renewed_) countBeforeRenewal_ = store_.ContractCount();
  quoteLog_.Format("contract list asked again (%s)", why);
  const std::uint8_t first[51] = {};
  SendRequest(kQuote, kCmdContractQry, first, sizeof first);
}

// Runs once the contract list is in, because options and spreads are put together from contracts
// already stored. The spreads set aside by AddServerContract get their local codes here, and each
// is entered as an alias so that data under the server's code finds it.
void TVornApi::AfterContracts() {
  store_.BuildOptions();
  store_.BuildExchangeSpreads();
  for (const auto& [local, server] : store_.ResolveSpdSpreads())
    if (!codeMaps_.AddAlias(server, local)) quoteLog_.Format("spread %s: code %s taken", server.c_str(), local.c_str());
  quoteLog_.Format("contracts: %zu, listed spreads: %d", store_.ContractCount(), store_.ExchangeSpreadCount());
}

void TVornApi::LoadLateFiles() { store_.LoadLateFiles(folder_, LanguageIndex(), Today()); }

// Tries the W contracts that came before their commodity was known.
void TVornApi::ReplayWaitingContracts() {
  std::set<std::string> waiting;
  {
    std::lock_guard<std::mutex> lock(waitingMutex_);
    // The set is emptied under the lock and worked through without it, because AddWContract locks
    // the same mutex to put a code back. A code that is still unknown waits again if the start-up
    // is not finished, and is dropped after it.
    waiting.swap(waitingW_);
  }
  for (const std::string& code : waiting) AddWContract(code.c_str());
}

// Returns the bytes sent, 0 or less for a failure. For the subordinate source the whole packet
// counts as sent or not at all.
int TVornApi::SendQuotePacket(const std::vector<std::uint8_t>& packet) {
  // Source mode 2: subscriptions go to the subordinate source.
  if (sourceMode_ == 2) return ForwardToSubordinate(packet) ? static_cast<int>(packet.size()) : 0;
  const int sent = SendPacket(kQuote, packet);
  // A failed send closes the link, so a subscription is not lost silently on a connection that
  // looks alive.
  if (sent <= 0) links_[kQuote].client->Disconnect(2);
  return sent;
}

// ---- Trading-time templates ------------------------------------------------------

void TVornApi::OnTemplatePacket(std::uint16_t command, const std::uint8_t* body, std::size_t length,
                                std::uint16_t count, std::uint16_t recordSize) {
  // Set before the first packet is parsed, so a complaint about that packet reaches the history
  // log.
  if (!templates_.log) templates_.log = [this](const std::string& line) { hisLog_.Write(line.c_str()); };
  // Whatever is neither of the first two commands is read as dated relations, so the caller must
  // pass no other kind of packet.
  if (command == kCmdTimeBucketData)
    templates_.OnTemplates(body, length, count, recordSize);
  else if (command == kCmdCommodityBucketData)
    templates_.OnCommodityTemplates(body, length, count, recordSize);
  else
    templates_.OnTempTemplates(body, length, count, recordSize);
}

// The steps build on each other: spreads are refused until the templates are expanded, and a leg
// on a companion commodity is answered through its mirrored one, so companions are entered before
// the spreads are worked out.
void TVornApi::BuildTemplates() {
  templates_.Build();
  for (const auto& [companion, mirrored] : store_.CompanionCommodities()) templates_.AddCompanion(companion, mirrored);
  // Spreads added before the templates came get their trading times now.
  if (initialised_)
    for (const auto& spread : quotes_->Spreads().All())
      BuildSpreadTradingTime(FixedText(spread->detail.ContractNo, 100));
}

// Called from two sides, when a spread is added and when the templates are ready; whichever comes
// later does the work. False when something is still missing: the start-up, the templates, the
// spread itself or a leg's contract or commodity.
bool TVornApi::BuildSpreadTradingTime(const std::string& code) {
  // The templates are read unlocked once expanded.
  if (!initialised_ || !templates_.Built()) return false;
  const auto spread = quotes_->Spreads().Find(code);
  if (spread == nullptr) return false;
  std::vector<std::string> commodities;
  // LegCount is capped at the four legs the loop may touch, whatever the detail says.
  for (std::uint64_t j = 0; j < std::min<std::uint64_t>(spread->detail.LegCount, 4); ++j) {
    const TContract* leg = spread->detail.Legs[j];
    if (leg == nullptr || leg->Commodity == nullptr) return false;
    // The length is bounded, so a commodity number that fills its 20 characters is still read
    // correctly.
    commodities.emplace_back(leg->Commodity->Core.CommodityNo, strnlen(leg->Commodity->Core.CommodityNo, 20));
  }
  return spreadTimes_.Build(code, commodities, templates_);
}

std::int32_t TVornApi::GetSessionCount(const char* key) { return spreadTimes_.SessionCount(KeyOf(key)); }

const std::uint16_t* TVornApi::GetSession(const char* key, std::int32_t index) {
  return spreadTimes_.Session(KeyOf(key), index);
}

std::int32_t TVornApi::GetTimeBucketCount(const char* commodityNo, std::uint32_t date) {
  return templates_.SessionCount(commodityNo, date);
}
const void* TVornApi::GetTimeBuckets(const char* commodityNo, std::int32_t index, std::uint32_t date) {
  return templates_.Session(commodityNo, index, date);
}
std::int32_t TVornApi::GetContractTimeBucketCount(const char* commodityNo, std::uint32_t date) {
  // strnlen looks at no more than 21 bytes, enough to tell a code that is too long; it is answered
  // with 0 rather than cut to another commodity's code.
  if (commodityNo == nullptr || strnlen(commodityNo, 21) > 20) return 0;
  return templates_.MinuteCount(commodityNo, date);
}
const void* TVornApi::GetContractTimeBuckets(const char* commodityNo, std::int32_t index, std::uint32_t date) {
  // Same limits as the count above, so a code with a count of 0 for its length gets no minutes
  // either.
  if (commodityNo == nullptr || strnlen(commodityNo, 21) > 20) return nullptr;
  return templates_.Minute(commodityNo, index, date);
}
std::int32_t TVornApi::GetTimeTemplateCount() { return templates_.RecordCount(); }
std::int32_t TVornApi::GetTimeTemplates(std::int32_t first, const void** out, std::int32_t max, bool next) {
  return templates_.Records(first, out, max, next);
}
std::int32_t TVornApi::GetCommodityTemplateCount() { return templates_.CommodityRecordCount(); }
std::int32_t TVornApi::GetCommodityTemplates(const char* fromKey, const void** out, std::int32_t max, bool next) {
  return templates_.CommodityRecords(fromKey, out, max, next);
}
std::int32_t TVornApi::GetCommodityTempTemplateCount() { return templates_.TempRecordCount(); }
std::int32_t TVornApi::GetCommodityTempTemplates(const char* fromKey, const void** out, std::int32_t max, bool next) {
  return templates_.TempRecords(fromKey, out, max, next);
}

// ---- Base-data slots -------------------------------------------------------------

std::int32_t TVornApi::GetExchangeCount() { return static_cast<std::int32_t>(store_.ExchangeCount()); }

std::int32_t TVornApi::GetExchanges(const char* fromKey, const TExchange** out, std::int32_t max, bool next) {
  return store_.GetExchanges(fromKey, out, max, next);
}

std::int32_t TVornApi::GetCommodityCount(const char* exchangeNo) { return store_.GetCommodityCount(exchangeNo); }

std::int32_t TVornApi::GetCommodities(const char* exchangeNo, const char* fromKey, const TCommodity** out,
                                      std::int32_t max, bool next) {
  return store_.GetCommodities(exchangeNo, fromKey, out, max, next);
}

std::int32_t TVornApi::GetContractCount(const char* commodityNo) { return store_.GetContractCount(commodityNo); }

std::int32_t TVornApi::GetContracts(const char* commodityNo, const char* fromKey, const TContract** out,
                                    std::int32_t max, bool next) {
  return store_.GetContracts(commodityNo, fromKey, out, max, next);
}

// Adds a contract of type W, whose first three fields name the commodity. For "ABC|W|DE|01" the
// first bar is at 3 and the third at 8, so "ABC|W|DE" is looked up. Returns 1 when the store took
// the contract, and 0 when it was refused or has to wait.
std::int32_t TVornApi::AddWContract(const char* key) {
  const std::string code = KeyOf(key);
  const std::size_t bar = code.find('|');
  // The length test comes first and keeps both index reads inside the code.
  if (bar == std::string::npos || bar + 2 >= code.size() || code[bar + 1] != 'W' || code[bar + 2] != '|') return 0;
  const std::size_t end = code.find('|', bar + 3);
  // A contract part must follow the commodity, so the third bar is required. Its position is also
  // the length of the commodity key, which may be 20 at most.
  if (end == std::string::npos || end > 20) return 0;
  if (store_.FindCommodity(code.substr(0, end)) != nullptr) return store_.InsertContract(code) != nullptr ? 1 : 0;
  // Before the start-up is finished the commodity may still arrive, so the code is kept for
  // ReplayWaitingContracts; the set holds a repeated code once. Afterwards an unknown commodity is
  // final.
  if (!initialised_) {
    std::lock_guard<std::mutex> lock(waitingMutex_);
    waitingW_.insert(code);
  }
  return 0;
}

std::int32_t TVornApi::GetCurrencyCount() { return static_cast<std::int32_t>(store_.CurrencyCount()); }

std::int32_t TVornApi::GetCurrencies(const char* fromKey, TCurrency* out, std::int32_t max, bool next) {
  return store_.GetCurrencies(fromKey, out, max, next);
}

std::int32_t TVornApi::GetOptionSeriesCount(const char* commodityNo) { return store_.GetOptionSeriesCount(commodityNo); }

std::int32_t TVornApi::GetOptionSeries(const char* commodityNo, const char* fromKey, const TOptionSeries** out,
                                       std::int32_t max, bool next) {
  return store_.GetOptionSeries(commodityNo, fromKey, out, max, next);
}

std::int32_t TVornApi::GetOptionUnderlying(const char* seriesNo, const char* fromKey, const TContract** out,
                                           std::int32_t max, bool next) {
  return store_.GetOptionUnderlyings(seriesNo, fromKey, out, max, next);
}

std::int32_t TVornApi::GetStrikeCount(const char* seriesNo) { return store_.GetStrikeCount(seriesNo); }

std::int32_t TVornApi::GetStrikes(const char* seriesNo, std::int32_t first, const TStrike** out, std::int32_t max) {
  return store_.GetStrikes(seriesNo, first, out, max);
}

// The remaining days and the exercise style come from the stored series, the market values from
// the caller. An unknown series or a null result pointer gives 0.
std::int32_t TVornApi::CalcOptionPrice(const char* seriesNo, const char* strike, double underlyingPrice,
                                       double volatility, std::int32_t extraDays, double interestRate,
                                       OptionPriceResult* out) {
  OptionSeriesTerms terms{};
  if (out == nullptr || !store_.SeriesTerms(seriesNo, &terms.remainingDays, &terms.exerciseStyle)) return 0;
  return CalcSeriesOptionPrice(terms, strike, underlyingPrice, volatility, extraDays, interestRate, out);
}

std::int32_t TVornApi::CalcImpliedVolatility(const char* seriesNo, const char* strike, double underlyingPrice,
                                             double optionPrice, std::int32_t extraDays, double interestRate,
                                             bool call, double* out) {
  OptionSeriesTerms terms{};
  // Failure is -1 here, unlike the 0 of CalcOptionPrice.
  if (out == nullptr || !store_.SeriesTerms(seriesNo, &terms.remainingDays, &terms.exerciseStyle)) return -1;
  return CalcSeriesImpliedVolatility(terms, strike, underlyingPrice, optionPrice, extraDays, interestRate, call, out);
}

// The key is looked up as a local code; a server code that maps to another one is not translated.
bool TVornApi::IsContractValid(const char* key) { return store_.FindContract(KeyOf(key)) != nullptr; }

const TContract* TVornApi::FindVirtualContract(const char* key) { return store_.FindVirtual(KeyOf(key)); }

std::int32_t TVornApi::GetSpreadContractCount() { return store_.SpreadTextCount(); }

std::int32_t TVornApi::GetSpreadContracts(const char* fromKey, void* out202, std::int32_t max, bool next) {
  return store_.GetSpreadTexts(fromKey, out202, max, next);
}

std::int32_t TVornApi::GetVirtualContractCount() { return store_.VirtualCount(); }

std::int32_t TVornApi::GetVirtualContracts(const char* fromKey, TVirtualContract* out, std::int32_t max, bool next) {
  return store_.GetVirtuals(fromKey, out, max, next);
}

// ---- Quote slots -------------------------------------------------------------------

std::int32_t TVornApi::SubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) {
  return quotes_->Subscribe(keys, n, spi);
}

std::int32_t TVornApi::UnsubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) {
  return quotes_->Unsubscribe(keys, n, spi);
}

std::int32_t TVornApi::UnsubscribeAll(IVQuoteDataSpi* spi) { return quotes_->UnsubscribeAll(spi); }

std::int32_t TVornApi::GetSnapshot(const char* key, TQuoteSnapshot* out) { return quotes_->GetSnapshot(key, out); }

std::int32_t TVornApi::GetDepth(const char* key, TDepth* bid, TDepth* ask) { return quotes_->GetDepth(key, bid, ask); }

// The settings store calls this after the reference price type changed: the
// server's full quotes recompute the change fields against the new one.
std::int32_t TVornApi::Resubscribe() {
  // The new type must be in place before the subscriptions are renewed, or the answers would be
  // worked out with the old one.
  RefreshReferType();
  return quotes_->Resubscribe();
}

std::int32_t TVornApi::FormatPrice(double price, std::int32_t precision, std::int32_t denominator, char* out,
                                   std::int32_t size, std::int32_t flags) {
  return FormatPriceSlot(price, precision, denominator, out, size, flags);
}

std::int32_t TVornApi::FormatContractPrice(double price, const TContract* contract, char* out, std::int32_t size,
                                           std::int32_t flags) {
  return FormatContractPriceSlot(price, contract, out, size, flags);
}

}  // namespace marketfeed

namespace marketfeed {

namespace {
// Atomic, as the pointer may be set on one thread and read on another. The store is not owned
// here: it must outlive its use, or be replaced by null first.
std::atomic<korvane::ISettingsStore*> gSettingsStore{nullptr};
}  // namespace

void SetSettingsStore(korvane::ISettingsStore* store) { gSettingsStore.store(store); }
korvane::ISettingsStore* SettingsStore() { return gSettingsStore.load(); }

// Turns a stored spread into the form AddSelfSpread takes. The fixed texts are copied whole and
// their last byte is zeroed, so a full field without an end still gives a proper string.
TSelfSpread SpreadDefinitionOf(const korvane::TSpreadConfig& c) {
  TSelfSpread d{};
  std::memcpy(d.Name, c.SpreadName, sizeof d.Name);
  d.Name[sizeof d.Name - 1] = 0;
  std::memcpy(d.LegDirect, c.LegDirection, sizeof d.LegDirect);
  // A count of -1 copies no leg and 7 copies four, so the loop stays inside the leg arrays; legs
  // not copied remain empty.
  const std::uint64_t legs = c.LegCount < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(c.LegCount), 4);
  for (std::uint64_t j = 0; j < legs; ++j) {
    std::memcpy(d.LegNo[j], c.LegContract[j], sizeof d.LegNo[j]);
    d.LegNo[j][100] = 0;
    d.LegRatio[j] = static_cast<std::uint64_t>(c.LegValue[j]);
  }
  // Passed on as stored, not as limited above: 7 stays 7 with four legs filled. Code that walks
  // the legs needs its own limit, as BuildSpreadTradingTime has.
  d.LegCount = static_cast<std::uint64_t>(c.LegCount);
  std::memcpy(d.Formula, c.Formula, sizeof d.Formula);
  d.Formula[sizeof d.Formula - 1] = 0;
  d.Precision = c.ByteValue;
  return d;
}

void TVornApi::RefreshReferType() {
  korvane::ISettingsStore* settings = gSettingsStore.load();
  std::uint8_t record[82] = {};
  // Without a store or a record the quote book keeps the reference type it has; the zeroed record
  // is not used as a default.
  if (settings == nullptr || !settings->GetBaseQuoteCfg(record)) return;
  quotes_->SetReferType(record[48]);
}

// Enters the user's saved spreads through AddSelfSpread, so they pass the same checks as new ones
// and get their trading times in the same way.
void TVornApi::AddStoredSpreads() {
  korvane::ISettingsStore* settings = gSettingsStore.load();
  if (settings == nullptr) return;
  const int count = settings->GetSpreadCount();
  if (count <= 0) return;
  std::vector<korvane::TSpreadConfig> configs(static_cast<std::size_t>(count));
  // The store may hold another number of spreads by now, or report a failure as a negative number;
  // the clamp keeps the loop within the array.
  const int n = std::clamp(settings->GetSpreads(configs.data(), count), 0, count);
  for (int i = 0; i < n; ++i) {
    const TSelfSpread d = SpreadDefinitionOf(configs[static_cast<std::size_t>(i)]);
    if (AddSelfSpread(&d)) continue;
    // Refused: the user's set-up stays in the store, its legs may be listed
    // on a later day.
    char key[101] = {};
    // The last of the 101 zeroed bytes is left alone, so the key in the log line has an end.
    std::memcpy(key, configs[static_cast<std::size_t>(i)].SpreadKey, 100);
    quoteLog_.Format("stored spread %s refused", key);
  }
}

bool TVornApi::AddSelfSpread(const TSelfSpread* spread) {
  // The quote book decides first; when it refuses the spread, no trading time is made.
  if (!quotes_->AddSelfSpread(spread)) return false;
  // The spread's code: its formula with the legs' codes put in.
  char legs[4][101] = {};
  // The buffers start zeroed and take at most 100 characters, so each text has an end even if the
  // caller's field is full.
  for (int j = 0; j < 4; ++j) std::memcpy(legs[j], spread->LegNo[j], strnlen(spread->LegNo[j], 100));
  char formula[101] = {};
  std::memcpy(formula, spread->Formula, strnlen(spread->Formula, 100));
  char code[101] = {};
  SubstituteSpreadLegs(formula, legs, code);
  // The spread must already be in the book, where it is looked up by this code. The result is
  // ignored on purpose of the later pass: before the templates arrive it is false, and
  // BuildTemplates makes up for it.
  BuildSpreadTradingTime(code);
  return true;
}

bool TVornApi::DeleteSelfSpread(const char* key) {
  if (!quotes_->DeleteSelfSpread(key)) return false;
  // Done after the book let the spread go, so a refused deletion leaves its trading times intact.
  spreadTimes_.Clear(KeyOf(key));
  return true;
}

// Kind 'E' the listed spreads' definitions, 'S' the self-defined spreads,
// other kinds both, listed ones first.
std::int32_t TVornApi::GetStockCount(char kind) {
  if (kind == 'E') return store_.ExchangeSpreadCount();
  if (kind == 'S') return quotes_->Spreads().Count();
  return store_.ExchangeSpreadCount() + quotes_->Spreads().Count();
}

// Copies spread definitions page by page. For the mixed kinds the listed spreads and then the
// self-defined ones form one sequence, and the kind of the starting key tells in which of the two
// lists to go on.
std::int32_t TVornApi::GetContractDetails(const char* fromKey, void* out, std::int32_t max, bool next, char kind) {
  auto* rows = static_cast<TContractDetail*>(out);
  if (rows == nullptr || max <= 0) return 0;
  if (kind == 'E') return store_.CopyExchangeSpreads(fromKey, rows, max, next);
  const TSelfSpreads& own = quotes_->Spreads();
  if (kind == 'S') return own.CopyDetails(fromKey, rows, max, next);
  const std::string key = KeyOf(fromKey);
  // A key that is no listed spread belongs to the second list, so the listed ones are already
  // behind the caller.
  if (!key.empty() && !store_.HasExchangeSpread(key)) return own.CopyDetails(key.c_str(), rows, max, next);
  int n = store_.CopyExchangeSpreads(key.c_str(), rows, max, next);
  if (!key.empty() && !next) return n;  // that one record
  // The room left on the page is filled from the start of the self-defined list: with room for 10
  // and 3 listed spreads left, up to 7 follow at row 3. If the listed ones fill the page exactly,
  // the next call finds none after its key and begins the second list here.
  if (n < max) n += own.CopyDetails("", rows + n, max - n, next);
  return n;
}

}  // namespace marketfeed
