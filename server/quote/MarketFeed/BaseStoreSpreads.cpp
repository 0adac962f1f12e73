// The server's "SPD" spreads of the base-data store, and the alternative
// codes that pair them with the spreads the exchanges list.
#include "BaseData.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using namespace korvane;

namespace {

// The decimals a leg coefficient is written with: the first of 4, 3, 2, 1
// whose digit is not 0, else none.
int CoefficientDecimals(double r) {
  // The search runs from the finest digit down, so 0.25 tests 2500 and 250, whose last digit is 0,
  // then stops at 25 and gives 2 decimals. A whole coefficient such as 3 passes all four tests and
  // is written without a point.
  for (int d = 4; d >= 1; --d)
    if (static_cast<long long>(std::floor(r * std::pow(10.0, d))) % 10 != 0) return d;
  return 0;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf cuts anything past 255 characters and still terminates the text, so a long result is
  // shortened and never overruns the buffer.
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Empty fields in the middle are kept, so positions stay meaningful: "A||B" gives three fields.
// Only one trailing empty field is dropped, so "A|B|" gives two, and an empty text still gives one
// empty field.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = text.find('|', from);
    out.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

// Turns a server spread code into the local code made of its legs and queues the definition under
// it. The legs are not looked up as contracts here; ResolveSpdSpreads does that later. An unknown
// commodity, a missing leg commodity or a missing month gives an empty string and queues nothing.
std::string TBaseStore::AddSpdCode(const std::string& serverCode) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const std::string key = CommodityPartOf(serverCode);
  const TCommodityEntry* spd = key.empty() ? nullptr : CommodityLocked(key);
  if (spd == nullptr) return {};
  const TCommodity& c = spd->commodity;
  const TCommodityCore& k = c.Core;
  const std::vector<std::string> fields = SplitBars(serverCode);
  SpdPending p;
  // d refers into p, so everything written to d travels with p when it is queued; neither may be
  // used after the move at the end.
  TContractDetail& d = p.detail;
  std::string local;
  // An operator of 0 means none was given and counts as '-'.
  const char op1 = k.LegOperators[1] != 0 ? k.LegOperators[1] : '-';
  auto legKey = [&](int j) {
    const auto* leg = static_cast<const TCommodity*>(c.Related[j]);
    return leg == nullptr ? std::string() : FixedText(leg->Core.CommodityNo, 20);
  };
  if (k.CommodityType == 's') {
    // A calendar spread of one commodity: SPD|s|COMM|M1|M2.
    const std::string leg = legKey(0);
    if (leg.empty() || fields.size() < 5 || fields[3].empty() || fields[4].empty()) return {};
    p.legCodes[0] = leg + "|" + fields[3];
    p.legCodes[1] = leg + "|" + fields[4];
    // With leg commodity X|F|AB, months 2501 and 2505 and '-', the local code is
    // X|F|AB|2501-X|F|AB|2505. InsertUnder refuses codes over 100 characters, hence the cut.
    local = (p.legCodes[0] + op1 + p.legCodes[1]).substr(0, 100);
    d.LegQty[0] = k.LegQuantities[0];
    d.LegQty[1] = k.LegQuantities[1];
    d.LegDirect[0] = 'B';
    d.LegDirect[1] = op1 == '+' ? 'B' : 'S';
    d.LegCount = 2;
    // The spread's own operator: a '+' or '/' spread is not A-B.
    CopyFixedText(d.Formula, sizeof d.Formula, std::string("A") + op1 + "B");
  } else {
    // Legs of up to four commodities, one contract field each.
    if (legKey(0).empty() || legKey(1).empty() || fields.size() < 5) return {};
    // A rate leg: that leg's price times the rate commodity's price.
    int rateAt = -1;
    std::string rateKey;
    // The index is reset when there is no rate leg, so that the comparison with j below matches no
    // leg.
    if (maps_ != nullptr && !maps_->RateLeg(key, &rateAt, &rateKey)) rateAt = -1;
    std::string ratios, formula;
    bool plain = true;
    int legs = 0;
    for (int j = 0; j < 4; ++j) {
      // One contract field a leg commodity: a leg without its month would
      // leave a formula that prices some other spread.
      const std::string leg = legKey(j);
      // The first missing leg commodity ends the list, so the legs fill slots 0 to legs - 1
      // without a gap; the letters of the formula and the free slot for the rate both depend on
      // that.
      if (leg.empty()) break;
      if (3 + j >= static_cast<int>(fields.size()) || fields[3 + j].empty()) return {};
      // A ratio of zero or nearly zero counts as not set and becomes 1, which also keeps a zero
      // out of the formula's divisions.
      const double r = k.LegRatios[j] > 1e-7 ? k.LegRatios[j] : 1.0;
      const int dec = CoefficientDecimals(r);
      const bool rate = j == rateAt;
      // One coefficient other than 1, or a rate leg, is enough to make the spread not plain; only
      // then does the local code get the bracketed ratios.
      plain = plain && std::fabs(r - 1.0) < 1e-9 && !rate;
      // Builds the bracket piece by piece: coefficients 1 and 2.5 give "[1" and then ":2.5",
      // closed with "]" after the loop.
      ratios += Printf(j == 0 ? "[%.*f" : ":%.*f", dec, r) + (rate ? "*R" : "");
      p.legCodes[j] = leg + "|" + fields[3 + j];
      const char op = j == 0 ? 0 : (k.LegOperators[j] != 0 ? k.LegOperators[j] : '-');
      local += j == 0 ? p.legCodes[j] : std::string(1, op) + p.legCodes[j];
      if (j == 0) {
        formula = "A";
        d.LegDirect[0] = 'B';
      } else {
        formula += std::string(1, op) + static_cast<char>('A' + j);
        d.LegDirect[j] = op == '+' ? 'B' : 'S';
      }
      // Dividing by B times r is the same as dividing by B and then by r, so a '/' leg repeats the
      // division: "A/B/2.50", against "A-B*2.50" for a '-' leg.
      if (std::fabs(r - 1.0) >= 1e-9) formula += Printf(op == '/' ? "/%.2f" : "*%.2f", r);
      // R is a placeholder, because the letter of the rate's slot is known only once all the legs
      // are counted.
      if (rate) formula += j > 0 && op == '/' ? "/R" : "*R";
      d.LegQty[j] = k.LegQuantities[j] == 0 ? 1 : k.LegQuantities[j];
      ++legs;
    }
    // A rate leg alone makes no spread.
    if (legs < 2) return {};
    if (!plain) local += ratios + "]";
    local = local.substr(0, 100);
    d.LegCount = static_cast<std::uint64_t>(legs);
    if (formula.find('R') != std::string::npos) {
      // The rate takes the first free leg (C or D), bought, with no lots of
      // its own; with all four legs taken it counts as 1.
      const int at = legs < 4 ? legs : -1;
      // With two legs and the rate on the second, "A-B*R" becomes "A-B*C" and the rate sits in
      // slot 2.
      std::replace(formula.begin(), formula.end(), 'R', at < 0 ? '1' : static_cast<char>('A' + at));
      if (at >= 0) {
        // The bar with no month after it makes this a commodity rather than a contract;
        // ResolveSpdSpreads strips it before it searches for that commodity's sole contract.
        p.legCodes[at] = rateKey + "|";
        d.LegQty[at] = 0;
        d.LegDirect[at] = 'B';
        d.LegCount = static_cast<std::uint64_t>(legs + 1);
        p.rateLeg = at;
      }
    }
    CopyFixedText(d.Formula, sizeof d.Formula, formula);
  }
  // A used leg needs at least one lot. The rate leg is passed over because its quantity of 0 is
  // intended.
  for (int j = 0; j < 4; ++j)
    if (d.LegQty[j] == 0 && !p.legCodes[j].empty() && j != p.rateLeg) d.LegQty[j] = 1;
  CopyFixedText(d.ContractNo, sizeof d.ContractNo, local);
  CopyFixedText(d.Name, sizeof d.Name, FixedText(k.Name, sizeof k.Name));
  d.Tick = k.TickSize;
  d.Precision = k.Precision;
  d.Kind = k.CoverMode;
  p.serverCode = serverCode.substr(0, 100);
  p.commodity = key;
  spdPending_.emplace(local, std::move(p));
  return local;
}

// Turns the queued definitions into contracts once their legs can be found, and returns pairs of
// local code and server code for those that succeeded. It must run after the leg contracts are in
// the store, since a spread with a missing leg is skipped and the queue is emptied at the end.
std::vector<std::pair<std::string, std::string>> TBaseStore::ResolveSpdSpreads() {
  std::vector<std::pair<std::string, std::string>> resolved;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (auto& [local, p] : spdPending_) {
    TContractDetail d = p.detail;
    int last = -1;
    bool missing = false;
    for (int j = 0; j < 4; ++j) {
      if (p.legCodes[j].empty()) continue;
      auto leg = contracts_.find(p.legCodes[j]);
      const TContract* found = leg == contracts_.end() ? nullptr : &leg->second->contract;
      // The rate leg names its commodity; a rate commodity listing one
      // contract is quoted by that one.
      if (found == nullptr && j == p.rateLeg) found = SoleContractLocked(p.legCodes[j].substr(0, p.legCodes[j].size() - 1));
      if (found == nullptr) {
        missing = true;
        break;
      }
      d.Legs[j] = found;
      last = j;
    }
    // A spread needs two legs at least, so the highest filled slot must be 1 or more.
    if (missing || last < 1) continue;
    d.LegCount = static_cast<std::uint64_t>(last + 1);
    auto commodity = commodities_.find(p.commodity);
    if (commodity == commodities_.end()) continue;
    // The spread the exchange lists over the same two legs.
    if (last == 1 && std::strcmp(d.Formula, "A-B") == 0) {
      const TCommodity* a = d.Legs[0]->Commodity;
      const TCommodity* b = d.Legs[1]->Commodity;
      const std::string keyA = a->Core.CommodityNo, keyB = b->Core.CommodityNo;
      const std::string exchange = keyA.substr(0, keyA.find('|'));
      const std::string numberA = keyA.substr(keyA.rfind('|') + 1), numberB = keyB.substr(keyB.rfind('|') + 1);
      // The month is what follows the commodity key and its bar: X|F|AB|2501 with key X|F|AB
      // leaves 2501. Two months of AB are then looked up as X|S|AB|2501|2505, and AB against CD in
      // one month as X|M|AB&CD|2501.
      const std::string monthA = p.legCodes[0].substr(keyA.size() + 1), monthB = p.legCodes[1].substr(keyB.size() + 1);
      std::string listed;
      if (a == b && a->Core.CommodityType == 'F')
        listed = exchange + "|S|" + numberA + "|" + monthA + "|" + monthB;
      else if (a != b && a->Core.CommodityType == 'F' && exchange == keyB.substr(0, keyB.find('|')) &&
               monthA == monthB)
        listed = exchange + "|M|" + (numberA + "&" + numberB).substr(0, 10) + "|" + monthA;
      auto found = listed.empty() ? contracts_.end() : contracts_.find(listed);
      // The character after the first bar is the type of the listed code. An 'S' spread whose
      // commodity has Reserved113 set to '2' is not paired; an 'M' spread is not tested for it.
      if (found != contracts_.end() &&
          !(listed[listed.find('|') + 1] == 'S' && found->second->contract.Commodity->Core.Reserved113 == '2')) {
        // Stored both ways, so SpdPairOf answers from either code.
        spdPair_[local] = listed;
        spdPair_[listed] = local;
      }
    }
    TContractEntry* entry = InsertUnder(*commodity->second, local);
    if (entry == nullptr) continue;
    // The tick and class from the legs (a calendar spread keeps its commodity's).
    if (commodity->second->commodity.Core.CommodityType != 's') {
      bool trade = d.Kind == 'T', cover = d.Kind == 'C';
      for (int j = 0; j <= last; ++j) {
        const TCommodityCore& leg = d.Legs[j]->Commodity->Core;
        // The precision only grows from leg to leg, and the scale is taken after it grows, so that
        // both ticks become whole numbers in the finer unit.
        d.Precision = std::max(d.Precision, leg.Precision);
        const double scale = std::pow(10.0, d.Precision);
        // The small addition offsets binary rounding: 0.29 * 100 comes out just under 29 and would
        // otherwise be floored to 28.
        const auto legTick = static_cast<long long>(std::floor(leg.TickSize * scale + 1e-9));
        const auto tick = static_cast<long long>(std::floor(d.Tick * scale + 1e-9));
        // A leg without a usable tick is passed over, as the remainder below would divide by zero.
        if (legTick <= 0) continue;
        const long long rest = tick % legTick;
        // This is the greatest common divisor of the two ticks, in whole units. Ticks of 1.0 and
        // 0.4 at one decimal are 10 and 4; the rest is 2, the divisor of 4 and 2 is 2, and the new
        // tick is 0.2. A spread tick of 0 leaves no rest and takes the leg's tick.
        d.Tick = static_cast<double>(rest == 0 ? legTick : std::gcd(legTick, rest)) / scale;
        trade = trade || leg.CoverMode == 'T';
        cover = cover || leg.CoverMode == 'C';
      }
      // 'T' on the spread or a leg wins over 'C', and 'N' remains when neither occurs.
      d.Kind = trade ? 'T' : cover ? 'C' : 'N';
    }
    exchangeSpreads_[local] = std::make_pair(d, entry);
    resolved.emplace_back(local, p.serverCode);
  }
  // Spreads that did not resolve are dropped too; they get another chance only if AddSpdCode is
  // called for them again.
  spdPending_.clear();
  return resolved;
}

// Copies the table under the lock with each pair turned round: the companion comes first, then the
// spread it belongs to.
std::vector<std::pair<std::string, std::string>> TBaseStore::CompanionCommodities() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [spread, companion] : companionCommodity_) out.emplace_back(companion, spread);
  return out;
}

bool TBaseStore::IsServerSpdCode(const std::string& code) const {
  if (code.compare(0, 4, "SPD|") != 0) return false;
  const std::string key = CommodityPartOf(code);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (key.empty() || CommodityLocked(key) == nullptr) return false;
  // The table is keyed by the spread, so finding a companion means walking its values. A companion
  // commodity carries the "SPD|" prefix without being the server's own.
  for (const auto& [spread, companion] : companionCommodity_)
    if (companion == key) return false;
  return true;
}

// Takes no lock itself, so the caller must hold mutex_. Two contracts of the commodity give null,
// as does none, because neither case names a single contract to quote by.
const TContract* TBaseStore::SoleContractLocked(const std::string& commodityKey) const {
  const std::string prefix = commodityKey + "|";
  const TContract* found = nullptr;
  // The keys are sorted, so all codes with the prefix are adjacent and the walk ends at the first
  // other one. The bar in the prefix keeps X|F|AB from matching X|F|ABC.
  for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    if (it->second->contract.Commodity == nullptr ||
        std::strncmp(it->second->contract.Commodity->Core.CommodityNo, commodityKey.c_str(), 21) != 0)
      continue;  // another commodity's code sharing the prefix (a spread named by its legs)
    if (found != nullptr) return nullptr;
    found = &it->second->contract;
  }
  return found;
}

// Finds or creates the contract under the commodity; it writes to the store, so the caller must
// hold mutex_ exclusively. A code already held by another commodity gives null rather than moving,
// and an existing one is returned without being counted again.
TContractEntry* TBaseStore::InsertUnder(TCommodityEntry& commodity, const std::string& code) {
  if (code.empty() || code.size() > 100) return nullptr;
  auto found = contracts_.find(code);
  if (found != contracts_.end())
    return found->second->contract.Commodity == &commodity.commodity ? found->second.get() : nullptr;
  auto entry = std::make_unique<TContractEntry>();
  entry->contract.Commodity = &commodity.commodity;
  CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, code);
  ++commodity.commodity.ContractCount;
  spdContracts_[commodity.commodity.Core.CommodityNo].insert(code);
  return contracts_.emplace(code, std::move(entry)).first->second.get();
}

// Pass null for out to ask only whether the code is a resolved spread; out is untouched when it is
// not.
bool TBaseStore::SpreadDefinition(const std::string& code, TContractDetail* out) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = exchangeSpreads_.find(code);
  if (it == exchangeSpreads_.end()) return false;
  if (out != nullptr) *out = it->second.first;
  return true;
}

std::string TBaseStore::SpdPairOf(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = spdPair_.find(code);
  return it == spdPair_.end() ? std::string() : it->second;
}

std::string TBaseStore::AlternativeCode(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  // Only a main contract falls back on the month it stands for now: a
  // month without history of its own must not show the main contract's
  // joined history.
  auto it = virtual_.find(code);
  return it == virtual_.end() ? std::string() : std::string(it->second->ContractNo);
}

}  // namespace marketfeed
