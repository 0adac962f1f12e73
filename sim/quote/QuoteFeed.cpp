#include "QuoteFeed.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace simquote {
namespace {

constexpr std::size_t kPageCodes = 250;   // 306 records of at most 101 bytes
constexpr std::size_t kQuotesPerPacket = 32;

void PutU64(std::vector<std::uint8_t>* b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutDouble(std::vector<std::uint8_t>* b, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU64(b, bits);
}
void PutCode(std::vector<std::uint8_t>* b, const std::string& code, std::size_t max) {
  const std::size_t n = std::min(code.size(), max);
  b->push_back(static_cast<std::uint8_t>(n));
  b->insert(b->end(), code.begin(), code.begin() + static_cast<std::ptrdiff_t>(n));
}

std::uint64_t StampOf(const simfront::LocalTime& t) {
  return static_cast<std::uint64_t>(t.date) * 1000000000ULL + static_cast<std::uint64_t>(t.hhmmss) * 1000ULL +
         static_cast<std::uint64_t>(t.millis);
}

// The commodity keys (exchange|type|commodity) of the listed codes, each once.
template <class Listed>
std::vector<std::string> Commodities(const std::map<std::string, Listed>& byCode,
                                     const std::map<std::string, std::string>& mains) {
  std::set<std::string> keys;
  auto add = [&](const std::string& code) {
    std::size_t bar = code.find('|');
    for (int i = 0; i < 2 && bar != std::string::npos; ++i) bar = code.find('|', bar + 1);
    if (bar != std::string::npos && bar <= 20) keys.insert(code.substr(0, bar));
  };
  for (const auto& [code, c] : byCode) add(code);
  for (const auto& [main, month] : mains) add(main);
  return {keys.begin(), keys.end()};
}

// The vendor's own spread of a listed calendar spread EXCH|S|COMM|M1|M2:
// SPD|s|COMM|M1|M2, the same two months of COMM bought and sold, quoted as
// the listed spread trades. The quote source stores it under its legs and
// pairs it with the listed spread; other codes have none.
std::string VendorSpreadOf(const std::string& quoteCode) {
  std::vector<std::size_t> bars;
  for (std::size_t at = quoteCode.find('|'); at != std::string::npos; at = quoteCode.find('|', at + 1)) bars.push_back(at);
  if (bars.size() != 4 || quoteCode.compare(bars[0], 3, "|S|") != 0) return {};
  for (std::size_t i = 1; i < 4; ++i)
    if (bars[i] + 1 == (i + 1 < bars.size() ? bars[i + 1] : quoteCode.size())) return {};  // an empty field
  return "SPD|s" + quoteCode.substr(bars[1]);
}

}  // namespace

QuoteFeed::QuoteFeed(simfront::MarketSource& market, Sender send) : market_(market), send_(std::move(send)) {
  Refresh();
}

QuoteFeed::~QuoteFeed() { Stop(); }

void QuoteFeed::SetUserTexts(std::vector<std::string> texts) {
  std::lock_guard<std::mutex> lock(mutex_);
  userTexts_ = std::move(texts);
}

void QuoteFeed::Start() {
  if (listener_ < 0) listener_ = market_.AddListener(this);
}

void QuoteFeed::Stop() {
  if (listener_ >= 0) market_.RemoveListener(listener_);
  listener_ = -1;
}

void QuoteFeed::Refresh() {
  std::map<std::string, Listed> byCode;
  std::map<std::string, std::string, std::less<>> codeById;
  std::map<std::string, std::pair<int, std::string>> first;  // main code -> (expiry, month code)
  std::vector<std::pair<std::string, double>> strikes;
  std::map<std::string, std::string> vendorSpreads, vendorOfListed;
  const std::vector<simfront::ListedContract> contracts = market_.Contracts();
  flows_.Rebuild(contracts);
  for (const simfront::ListedContract& c : contracts) {
    if (c.quoteCode.empty()) continue;
    byCode[c.quoteCode] = Listed{c.instrumentId, c.callPut != 0, c.callPut};
    codeById[c.instrumentId] = c.quoteCode;
    if (const std::string spd = VendorSpreadOf(c.quoteCode); !spd.empty()) {
      vendorSpreads[spd] = c.quoteCode;
      vendorOfListed[c.quoteCode] = spd;
    }
    if (c.productClass == '6') strikes.emplace_back(c.quoteCode, c.strike);
    if (c.productClass != '1') continue;
    const std::size_t a = c.quoteCode.find('|');
    const std::size_t b = c.quoteCode.find('|', a + 1);
    const std::size_t d = c.quoteCode.find('|', b + 1);
    if (a == std::string::npos || b == std::string::npos || d == std::string::npos) continue;
    const std::string main = c.quoteCode.substr(0, a) + "|Z|" + c.quoteCode.substr(b + 1, d - b - 1) + "|MAIN";
    auto it = first.find(main);
    if (it == first.end() || c.expireDate < it->second.first) first[main] = {c.expireDate, c.quoteCode};
  }
  // A main contract whose first listed month changed is told (339) to the
  // sessions that read the underlying pages.
  std::vector<std::uint8_t> changes;
  std::uint16_t changed = 0;
  std::set<int> told;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    byCode_.swap(byCode);
    codeById_.swap(codeById);
    std::map<std::string, std::string> mains, mainOfMonth;
    for (const auto& [main, f] : first) mains[main] = f.second;
    for (const auto& [main, month] : mains) mainOfMonth[month] = main;
    mainOfMonth_.swap(mainOfMonth);
    for (const auto& [main, month] : mains) {
      auto before = mains_.find(main);
      if (before == mains_.end() || before->second == month) continue;
      PutCode(&changes, main, 100);
      PutCode(&changes, month, 100);
      ++changed;
    }
    mains_.swap(mains);
    strikes_.swap(strikes);
    vendorSpreads_.swap(vendorSpreads);
    vendorOfListed_.swap(vendorOfListed);
    rights_ = Commodities(byCode_, mains_);
    if (changed > 0) told = underlyingSessions_;
  }
  for (int session : told) send_(session, 339, changed, changes, '0', false);
}

void QuoteFeed::OnTradingDay(int) {
  Refresh();
  if (dayHook_) dayHook_();
}

bool QuoteFeed::HandleHistory(int session, std::uint16_t command) {
  if (command != 2816 && command != 2822 && command != 2896) return false;
  // One template per distinct list of periods; commodities name theirs.
  std::map<std::string, std::vector<simfront::TradingPeriod>> byCommodity;
  for (const simfront::ListedContract& c : market_.Contracts()) {
    std::size_t bar = c.quoteCode.find('|');
    for (int i = 0; i < 2 && bar != std::string::npos; ++i) bar = c.quoteCode.find('|', bar + 1);
    if (bar == std::string::npos || bar > 20) continue;
    const std::string commodity = c.quoteCode.substr(0, bar);
    if (!byCommodity.count(commodity)) byCommodity[commodity] = market_.TradingPeriods(c.instrumentId);
  }
  // A main contract's commodity (EXCH|Z|COMM) trades in the hours of the
  // month it follows: without its relation the quote source has no
  // template for it and builds no tick or bar of the main contract.
  std::vector<std::pair<std::string, std::string>> mainCommodities;  // commodity, the month's InstrumentID
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [main, month] : mains_) {
      auto listed = byCode_.find(month);
      if (listed != byCode_.end()) mainCommodities.emplace_back(main.substr(0, main.rfind('|')), listed->second.instrumentId);
    }
  }
  for (const auto& [commodity, instrumentId] : mainCommodities)
    if (commodity.size() <= 20 && !byCommodity.count(commodity)) byCommodity[commodity] = market_.TradingPeriods(instrumentId);
  auto keyOf = [](const std::vector<simfront::TradingPeriod>& periods) {
    std::string key;
    for (const auto& p : periods) key += std::to_string(p.start) + "-" + std::to_string(p.end) + ";";
    return key;
  };
  std::map<std::string, std::string> numbers;  // period key -> template number
  std::vector<std::uint8_t> templates, relations;
  std::uint16_t templateCount = 0, relationCount = 0;
  for (const auto& [commodity, periods] : byCommodity) {
    if (periods.empty()) continue;
    const std::string key = keyOf(periods);
    auto found = numbers.find(key);
    if (found == numbers.end()) {
      const std::string number = "T" + std::to_string(numbers.size() + 1);
      found = numbers.emplace(key, number).first;
      // Night periods first: the trading day starts in the evening before.
      std::vector<simfront::TradingPeriod> ordered;
      for (const auto& p : periods)
        if (p.start >= 18 * 60) ordered.push_back(p);
      for (const auto& p : periods)
        if (p.start < 18 * 60) ordered.push_back(p);
      // A template that opens in the evening starts on the trading day's
      // eve ('0'); one that opens in the morning (the clock mode's
      // 00:00-24:00 too) lies on the trading day itself ('1').
      char day = !ordered.empty() && ordered.front().start >= 18 * 60 ? '0' : '1';
      for (std::size_t i = 0; i < ordered.size(); ++i) {
        const auto& p = ordered[i];
        auto put = [&](int minutes, char kind, char d) {
          std::uint8_t r[17] = {};
          std::memcpy(r, number.data(), std::min<std::size_t>(number.size(), 10));
          const std::uint32_t time = minutes >= 1440 ? 240000000u
                                                     : static_cast<std::uint32_t>(minutes / 60 * 10000000 + minutes % 60 * 100000);
          std::memcpy(r + 11, &time, 4);
          r[15] = static_cast<std::uint8_t>(kind);
          r[16] = static_cast<std::uint8_t>(d);
          templates.insert(templates.end(), r, r + sizeof r);
          ++templateCount;
        };
        put(p.start, '3', day);
        const bool crosses = p.end < p.start;
        put(p.end, i + 1 == ordered.size() ? '5' : '4', crosses ? static_cast<char>(day + 1) : day);
        if (crosses || (p.start >= 18 * 60 && i + 1 < ordered.size() && ordered[i + 1].start < 18 * 60)) ++day;
      }
    }
    std::uint8_t r[32] = {};
    std::memcpy(r, commodity.data(), commodity.size());
    std::memcpy(r + 21, found->second.data(), found->second.size());
    relations.insert(relations.end(), r, r + sizeof r);
    ++relationCount;
  }
  if (command == 2816) {
    // At most 1,900 records a packet (17 bytes each).
    for (std::size_t at = 0; at < templates.size(); at += 17 * 1900) {
      const std::size_t n = std::min(templates.size() - at, std::size_t{17 * 1900});
      send_(session, 2818, static_cast<std::uint16_t>(n / 17),
            std::vector<std::uint8_t>(templates.begin() + static_cast<std::ptrdiff_t>(at),
                                      templates.begin() + static_cast<std::ptrdiff_t>(at + n)),
            '0', false);
    }
    return send_(session, 2817, 0, std::vector<std::uint8_t>(11, 0), '0', false);
  }
  if (command == 2822) {
    for (std::size_t at = 0; at < relations.size(); at += 32 * 1000) {
      const std::size_t n = std::min(relations.size() - at, std::size_t{32 * 1000});
      send_(session, 2824, static_cast<std::uint16_t>(n / 32),
            std::vector<std::uint8_t>(relations.begin() + static_cast<std::ptrdiff_t>(at),
                                      relations.begin() + static_cast<std::ptrdiff_t>(at + n)),
            '0', false);
    }
    return send_(session, 2823, 0, std::vector<std::uint8_t>(21, 0), '0', false);
  }
  return send_(session, 2897, 0, std::vector<std::uint8_t>(32, 0), '0', false);  // no dated templates
}

bool QuoteFeed::Handle(int session, std::uint16_t command, const std::uint8_t* body, std::size_t n,
                       std::uint16_t count) {
  switch (command) {
    case 312:
      return SendContracts(session, body, n);
    case 336: {
      std::vector<std::uint8_t> records;
      std::uint16_t k = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        underlyingSessions_.insert(session);
        for (const auto& [main, month] : mains_) {
          PutCode(&records, main, 100);
          PutCode(&records, month, 100);
          ++k;
        }
      }
      if (k > 0) send_(session, 338, k, records, '0', false);
      send_(session, 337, 0, std::vector<std::uint8_t>(51, 0), '0', false);
      return true;
    }
    case 2976: {
      std::vector<std::pair<std::string, double>> strikes;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        strikes = strikes_;
      }
      for (std::size_t first = 0; first < strikes.size(); first += 200) {
        std::vector<std::uint8_t> records;
        const std::size_t last = std::min(strikes.size(), first + 200);
        for (std::size_t i = first; i < last; ++i) {
          std::uint8_t record[59] = {};
          std::memcpy(record, strikes[i].first.data(), std::min<std::size_t>(strikes[i].first.size(), 50));
          std::memcpy(record + 51, &strikes[i].second, 8);
          records.insert(records.end(), record, record + sizeof record);
        }
        send_(session, 2978, static_cast<std::uint16_t>(last - first), records, '0', false);
      }
      send_(session, 2977, 0, {}, '0', false);
      return true;
    }
    case 2992: {
      std::vector<std::uint8_t> records;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The user's quote rights: the commodities set by the control port,
        // else every commodity served here (the main contracts' too), as a
        // vendor grants an account that holds the whole market.
        for (const std::string& text : userTexts_.empty() ? rights_ : userTexts_) {
          std::uint8_t record[21] = {};
          std::memcpy(record, text.data(), std::min<std::size_t>(text.size(), 20));
          records.insert(records.end(), record, record + sizeof record);
        }
      }
      send_(session, 2994, static_cast<std::uint16_t>(records.size() / 21), records, '0', false);
      send_(session, 2993, 0, {}, '0', false);
      return true;
    }
    case 2560:
    case 2561: {
      std::vector<std::string> codes;
      for (std::size_t i = 0; i < count && (i + 1) * 51 <= n; ++i) {
        const char* text = reinterpret_cast<const char*>(body + i * 51);
        codes.emplace_back(text, strnlen(text, 50));
      }
      std::vector<std::string> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        std::set<std::string>& mine = subscribed_[session];
        for (const std::string& code : codes) {
          if (command == 2561) {
            mine.erase(code);
          } else if ((byCode_.count(code) || mains_.count(code) || vendorSpreads_.count(code) || flows_.Has(code)) &&
                     mine.insert(code).second) {
            fresh.push_back(code);
          }
        }
      }
      if (!fresh.empty()) SendQuotes(session, 2562, fresh);
      return true;
    }
    default:
      return false;
  }
}

bool QuoteFeed::SendContracts(int session, const std::uint8_t* body, std::size_t n) {
  const std::string from(reinterpret_cast<const char*>(body), strnlen(reinterpret_cast<const char*>(body), std::min<std::size_t>(n, 51)));
  std::vector<std::string> page;
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> all;
    for (const auto& [code, c] : byCode_) all.insert(code);
    for (const auto& [main, month] : mains_) all.insert(main);
    for (const auto& [spd, listed] : vendorSpreads_) all.insert(spd);
    for (const std::string& code : flows_.Codes()) all.insert(code);
    for (auto it = from.empty() ? all.begin() : all.upper_bound(from); it != all.end(); ++it) {
      if (page.size() == kPageCodes) {
        more = true;
        break;
      }
      page.push_back(*it);
    }
  }
  std::vector<std::uint8_t> records;
  for (const std::string& code : page) PutCode(&records, code, 100);
  if (!page.empty() && !send_(session, 306, static_cast<std::uint16_t>(page.size()), records, '0', false)) return false;
  std::vector<std::uint8_t> key(51, 0);
  if (more) std::memcpy(key.data(), page.back().data(), std::min<std::size_t>(page.back().size(), 50));
  return send_(session, 313, 0, key, more ? '1' : '0', false);
}

void QuoteFeed::AppendQuote(std::vector<std::uint8_t>* body, const std::string& code, const simfront::PriceState& s,
                            bool option, char callPut) {
  PutCode(body, code, 50);
  PutU64(body, StampOf(s.stamp));
  // The item count, then each item: its id and 8 value bytes, written in
  // place (the load mode appends hundreds of thousands a second).
  const std::size_t countAt = body->size();
  body->push_back(0);
  std::uint8_t items = 0;
  auto qty = [&](std::uint8_t id, std::uint64_t v) {
    body->push_back(id);
    PutU64(body, v);
    ++items;
  };
  auto price = [&](std::uint8_t id, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    qty(id, bits);
  };
  price(1, s.preSettlement);
  qty(2, static_cast<std::uint64_t>(s.preOpenInterest));
  price(3, s.open);
  price(4, s.last);
  price(5, s.high);
  price(6, s.low);
  price(9, s.upperLimit);
  price(10, s.lowerLimit);
  qty(11, static_cast<std::uint64_t>(s.volume));
  qty(12, static_cast<std::uint64_t>(s.openInterest));
  qty(16, static_cast<std::uint64_t>(s.lastVolume));
  price(17, s.levels > 0 ? s.bid[0] : 0);
  qty(18, static_cast<std::uint64_t>(s.levels > 0 ? s.bidVolume[0] : 0));
  price(19, s.levels > 0 ? s.ask[0] : 0);
  qty(20, static_cast<std::uint64_t>(s.levels > 0 ? s.askVolume[0] : 0));
  price(27, s.turnover);
  if (option) {
    // Fixed model values: theoretical price the last price, volatility 20 %.
    price(30, s.last);
    price(31, 20.0);
    price(32, callPut == 'P' ? -0.5 : 0.5);
    price(33, 0.01);
    price(34, 0.1);
    price(35, -0.05);
    price(36, 0.02);
  }
  (*body)[countAt] = items;
}

void QuoteFeed::AppendFundFlow(std::vector<std::uint8_t>* body, const std::string& code, const FundFlowValue& v,
                               const simfront::LocalTime& stamp) {
  PutCode(body, code, 50);
  PutU64(body, StampOf(stamp));
  std::uint8_t items = 1;
  const std::size_t countAt = body->size();
  body->push_back(0);
  body->push_back(27);
  PutDouble(body, v.amount);
  for (const auto& [id, text] : {std::pair<std::uint8_t, const std::string*>{29, &v.commodity}, {38, &v.exchange}}) {
    if (text->empty()) continue;
    std::uint8_t value[8] = {};
    std::memcpy(value, text->data(), std::min<std::size_t>(text->size(), 7));
    body->push_back(id);
    body->insert(body->end(), value, value + 8);
    ++items;
  }
  (*body)[countAt] = items;
}

void QuoteFeed::SendQuotes(int session, std::uint16_t command, const std::vector<std::string>& codes) {
  std::map<std::string, FundFlowValue> flows;
  simfront::LocalTime flowStamp;
  for (const std::string& code : codes) {
    if (code.rfind(kFundFlowCommodity, 0) == 0) {
      flows = flows_.Evaluate(market_, &flowStamp);
      break;
    }
  }
  for (std::size_t first = 0; first < codes.size(); first += kQuotesPerPacket) {
    std::vector<std::uint8_t> body;
    std::uint16_t k = 0;
    for (std::size_t i = first; i < std::min(codes.size(), first + kQuotesPerPacket); ++i) {
      if (auto flow = flows.find(codes[i]); flow != flows.end()) {
        AppendFundFlow(&body, codes[i], flow->second, flowStamp);
        ++k;
        continue;
      }
      Listed c;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // A main contract quotes as its month does, a vendor's spread as
        // its listed spread, each under its own code.
        auto main = mains_.find(codes[i]);
        auto spd = vendorSpreads_.find(codes[i]);
        auto it = byCode_.find(main != mains_.end() ? main->second : spd != vendorSpreads_.end() ? spd->second : codes[i]);
        if (it == byCode_.end()) continue;
        c = it->second;
      }
      simfront::PriceState s;
      if (!market_.Snapshot(c.instrumentId, &s)) continue;
      AppendQuote(&body, codes[i], s, c.option, c.callPut);
      ++k;
    }
    if (k > 0) send_(session, command, k, body, '0', command == 2563);
  }
}

void QuoteFeed::OnPrices(const simfront::PriceUpdate* updates, size_t count) {
  // Per session: the entries of the codes it watches, in packets of at most
  // kQuotesPerPacket entries each (a batch of the load mode holds hundreds).
  using Packets = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;
  std::map<int, Packets> quotes, depth;
  auto next = [](Packets& packets) -> std::pair<std::uint16_t, std::vector<std::uint8_t>>& {
    if (packets.empty() || packets.back().first >= kQuotesPerPacket) packets.emplace_back();
    ++packets.back().first;
    return packets.back();
  };
  // The fund-flow codes follow their commodities' prices, valued once a
  // batch and only while a session watches one.
  std::map<std::string, FundFlowValue> flows;
  simfront::LocalTime flowStamp;
  bool flowWatched = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [session, codes] : subscribed_) {
      auto it = codes.lower_bound(kFundFlowCommodity);
      flowWatched = flowWatched || (it != codes.end() && it->rfind(kFundFlowCommodity, 0) == 0);
    }
  }
  if (flowWatched && flows_.MovesAny(updates, count)) flows = flows_.Evaluate(market_, &flowStamp);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [code, value] : flows) {
      for (const auto& [session, codes] : subscribed_)
        if (codes.count(code)) AppendFundFlow(&next(quotes[session]).second, code, value, flowStamp);
    }
    for (size_t i = 0; i < count; ++i) {
      auto id = codeById_.find(std::string_view(updates[i].instrumentId));
      if (id == codeById_.end()) continue;
      const Listed& c = byCode_[id->second];
      auto main = mainOfMonth_.find(id->second);
      auto spd = vendorOfListed_.find(id->second);
      const std::string* aliases[3] = {&id->second, main != mainOfMonth_.end() ? &main->second : nullptr,
                                       spd != vendorOfListed_.end() ? &spd->second : nullptr};
      for (const auto& [session, codes] : subscribed_) {
        // The contract's own code, its main contract's and its vendor
        // spread's when those are watched.
        for (const std::string* code : aliases) {
        if (code == nullptr || !codes.count(*code)) continue;
        AppendQuote(&next(quotes[session]).second, *code, updates[i].state, c.option, c.callPut);
        // Five levels a side, replaced whole (a full depth entry).
        std::vector<std::uint8_t>& d = next(depth[session]).second;
        PutCode(&d, *code, 50);
        d.insert(d.end(), 8, 0);
        const simfront::PriceState& s = updates[i].state;
        const int levels = std::min(s.levels, 5);
        const std::uint16_t itemBytes = static_cast<std::uint16_t>(2 * levels * 18);
        d.push_back(static_cast<std::uint8_t>(itemBytes));
        d.push_back(static_cast<std::uint8_t>(itemBytes >> 8));
        d.push_back(static_cast<std::uint8_t>(2 * levels));
        for (int side = 0; side < 2; ++side) {
          for (int l = 0; l < levels; ++l) {
            d.push_back(static_cast<std::uint8_t>(side == 0 ? 0x01 : 0x11));  // replace, bid or ask
            d.push_back(static_cast<std::uint8_t>(l));
            PutU64(&d, static_cast<std::uint64_t>(side == 0 ? s.bidVolume[l] : s.askVolume[l]));
            PutDouble(&d, side == 0 ? s.bid[l] : s.ask[l]);
          }
        }
        }
      }
    }
  }
  for (auto& [session, packets] : quotes) {
    for (auto& [n, body] : packets) send_(session, 2563, n, body, '0', true);
  }
  for (auto& [session, packets] : depth) {
    for (auto& [n, body] : packets) send_(session, 2564, n, body, '0', false);
  }
}

void QuoteFeed::Close(int session) {
  std::lock_guard<std::mutex> lock(mutex_);
  subscribed_.erase(session);
  underlyingSessions_.erase(session);
}

}  // namespace simquote
