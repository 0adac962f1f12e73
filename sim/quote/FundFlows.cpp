/*
 * Computes money flows per market, sector and commodity from listed futures and their current
 * prices. Rebuild groups the contracts into commodities and swaps the result in under mutex_; the
 * const methods read that state under the same lock. Codes, Has and Evaluate agree on codes that
 * are partly positions in those lists, so a rebuild can give a number to another market or
 * commodity. Before a Rebuild finds a commodity there are no codes at all, not even for sectors.
 */
#include "FundFlows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace simquote {
namespace {

// Markets M1.. in this order; exchanges not named here follow in the order
// met, up to eight in all.
const char* const kMarketOrder[] = {"SHFE", "INE", "DCE", "ZCE", "CFFEX", "GFEX"};
// Must stay below ten: the code writers turn "M10000" into "M10001" by setting code[5], which is
// the last character only while the market number has one digit.
constexpr std::size_t kMostMarkets = 8;
constexpr int kMostCommodities = 99;  // C01 .. C99

// The fourteen sectors: a short name (field 29, GBK, at most 7 bytes) and
// its commodities. The composite sectors list their parts' letters after '+'.
struct Sector {
  char letter;
  const char* name;
  // Each product needs a space on both sides, the last one included, because the search looks for
  // " CU " with its spaces.
  const char* members;  // " CU AL " or "+EF CS RR"
};
const Sector kSectors[] = {
    {'A', "有色", " CU AL ZN PB NI SN BC AO SS "},
    {'B', "贵金属", " AU AG "},
    {'C', "黑色", " RB HC I J JM SF SM WR "},
    {'D', "能化", " SC FU LU BU PG TA MA EG EB PP L V UR PF SH PX RU NR BR SA FG SP "},
    {'E', "油料", " Y P OI M RM A B "},
    {'F', "软商品", " SR CF CY AP CJ PK "},
    {'G', "新能源", " SI LC PS "},
    {'H', "股指", " IF IH IC IM "},
    {'I', "国债", " T TF TS TL "},
    {'J', "农产品", "+EF C CS RR WH PM RI JR LR JD LH "},
    {'K', "工业品", "+ACDG "},
    {'L', "金属", "+ABC "},
    {'M', "商品", "*"},  // every commodity that is not financial
    {'N', "金融", "+HI "},
};

const Sector* SectorByLetter(char letter) {
  for (const Sector& s : kSectors)
    if (s.letter == letter) return &s;
  return nullptr;
}

// Parts are tried first, then the sector's own list. For J and "CS", E and F do not match, the
// loop stops at the first space, and " CS " is found in the rest. The spaces keep "C" from
// matching "CU". The recursion ends because no part leads back to its composite, which new entries
// must keep true.
bool InSector(const Sector& s, const std::string& product) {
  if (std::strcmp(s.members, "*") == 0) {
    for (char financial : {'H', 'I'})
      if (InSector(*SectorByLetter(financial), product)) return false;
    return true;
  }
  const char* list = s.members;
  if (*list == '+') {
    for (++list; *list && *list != ' '; ++list)
      if (const Sector* part = SectorByLetter(*list); part && InSector(*part, product)) return true;
  }
  return std::strstr(list, (" " + product + " ").c_str()) != nullptr;
}

std::string Key(const std::string& code) { return std::string(kFundFlowCommodity) + "|" + code; }

// Price change since the previous settlement times volume times multiplier: 6500 against 6450 with
// volume 200 and multiplier 10 gives 100000. A fall gives a negative flow; a missing price or
// volume counts as 0.
double ContractFlow(const simfront::PriceState& s, int multiple) {
  if (s.last <= 0 || s.preSettlement <= 0 || s.volume <= 0) return 0;
  return (s.last - s.preSettlement) * static_cast<double>(s.volume) * multiple;
}

}  // namespace

// Letters come in table order, and a product may have several: "CU" gives A, K, L and M.
std::vector<char> FundFlows::SectorsOf(const std::string& product) {
  std::vector<char> out;
  for (const Sector& s : kSectors)
    if (InSector(s, product)) out.push_back(s.letter);
  return out;
}

void FundFlows::Rebuild(const std::vector<simfront::ListedContract>& contracts) {
  // The map sorts by key, and that order decides the C numbers and which commodities fall beyond
  // the limit of 99.
  std::map<std::string, Commodity> byKey;
  for (const simfront::ListedContract& c : contracts) {
    if (c.productClass != '1' || c.quoteOnly) continue;
    // EXCH|F|COMM|MONTH
    const std::size_t a = c.quoteCode.find('|');
    // A missing bar carries npos through to d, so one test below covers all three. For
    // "SHFE|F|CU|2401", a, b and d are 4, 6 and 9, the key is "SHFE|F|CU" and the product "CU".
    const std::size_t b = a == std::string::npos ? a : c.quoteCode.find('|', a + 1);
    const std::size_t d = b == std::string::npos ? b : c.quoteCode.find('|', b + 1);
    if (d == std::string::npos || c.quoteCode.compare(a, 3, "|F|") != 0) continue;
    Commodity& m = byKey[c.quoteCode.substr(0, d)];
    m.key = c.quoteCode.substr(0, d);
    m.exchange = c.quoteCode.substr(0, a);
    m.product = c.quoteCode.substr(b + 1, d - b - 1);
    m.months.emplace_back(c.instrumentId, c.volumeMultiple);
  }
  std::vector<std::string> markets;
  // An exchange without commodities takes no number: with SHFE and DCE alone, DCE is M2.
  for (const char* e : kMarketOrder)
    for (const auto& [key, m] : byKey)
      if (m.exchange == e && std::find(markets.begin(), markets.end(), e) == markets.end()) markets.push_back(e);
  for (const auto& [key, m] : byKey)
    if (std::find(markets.begin(), markets.end(), m.exchange) == markets.end() && markets.size() < kMostMarkets)
      markets.push_back(m.exchange);
  std::vector<Commodity> commodities;
  std::set<std::string, std::less<>> members;
  for (auto& [key, m] : byKey) {
    if (static_cast<int>(commodities.size()) == kMostCommodities) break;
    const auto at = std::find(markets.begin(), markets.end(), m.exchange);
    // -1 marks an exchange beyond the eight: its commodities count in sectors and under their own
    // code, but in no market.
    m.market = at == markets.end() ? -1 : static_cast<int>(at - markets.begin());
    // Must come before the move below, which empties m.months.
    for (const auto& month : m.months) members.insert(month.first);
    commodities.push_back(std::move(m));
  }
  // Everything was built outside the lock. The lists are swapped together because
  // Commodity::market is an index into markets_.
  std::lock_guard<std::mutex> lock(mutex_);
  commodities_.swap(commodities);
  markets_.swap(markets);
  members_.swap(members);
}

std::vector<std::string> FundFlows::Codes() const {
  std::vector<std::string> out;
  std::lock_guard<std::mutex> lock(mutex_);
  if (commodities_.empty()) return out;
  char code[16];
  for (int i = 0; i < static_cast<int>(markets_.size()); ++i) {
    std::snprintf(code, sizeof code, "M%d0000", i + 1);
    out.push_back(Key(code));
    code[5] = '1';
    out.push_back(Key(code));
  }
  for (const Sector& s : kSectors) out.push_back(Key(std::string("S") + s.letter + "1000"));
  for (int i = 0; i < static_cast<int>(commodities_.size()); ++i) {
    std::snprintf(code, sizeof code, "C%02d", i + 1);
    out.push_back(Key(code));
  }
  // Has searches by bisection and needs sorted codes; they were made in the order M, S, C.
  std::sort(out.begin(), out.end());
  return out;
}

bool FundFlows::Has(const std::string& code) const {
  if (code.rfind(std::string(kFundFlowCommodity) + "|", 0) != 0) return false;
  const std::vector<std::string> codes = Codes();
  return std::binary_search(codes.begin(), codes.end(), code);
}

bool FundFlows::MovesAny(const simfront::PriceUpdate* updates, std::size_t count) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // One lock covers the whole batch, and the set's transparent comparison looks up a string_view
  // without building a string.
  for (std::size_t i = 0; i < count; ++i)
    if (members_.find(std::string_view(updates[i].instrumentId)) != members_.end()) return true;
  return false;
}

std::map<std::string, FundFlowValue> FundFlows::Evaluate(const simfront::MarketSource& market,
                                                         simfront::LocalTime* stamp) const {
  std::vector<Commodity> commodities;
  std::size_t marketCount;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    commodities = commodities_;
    marketCount = markets_.size();
  }
  std::map<std::string, FundFlowValue> out;
  // With no commodities the function has returned by now, leaving *stamp untouched.
  if (commodities.empty()) return out;
  // Snapshots are taken without our lock: the market has its own.
  std::vector<double> flows(commodities.size(), 0);
  simfront::LocalTime newest;
  for (std::size_t i = 0; i < commodities.size(); ++i) {
    for (const auto& [id, multiple] : commodities[i].months) {
      simfront::PriceState s;
      if (!market.Snapshot(id, &s)) continue;
      flows[i] += ContractFlow(s, multiple);
      // Compares date, then time, then milliseconds. A contract whose flow is 0 still moves the
      // stamp.
      if (s.stamp.date > newest.date || (s.stamp.date == newest.date && (s.stamp.hhmmss > newest.hhmmss ||
                                                                          (s.stamp.hhmmss == newest.hhmmss &&
                                                                           s.stamp.millis > newest.millis))))
        newest = s.stamp;
    }
  }
  if (stamp) *stamp = newest;
  char code[16];
  for (std::size_t n = 0; n < marketCount; ++n) {
    FundFlowValue total;
    int leader = -1;
    for (std::size_t i = 0; i < commodities.size(); ++i) {
      if (commodities[i].market != static_cast<int>(n)) continue;
      total.amount += flows[i];
      // The leader has the largest flow by size, whatever its sign; a tie keeps the earlier one.
      // Flows of 300 and -500 give a total of -200 and the leader -500.
      if (leader < 0 || std::fabs(flows[i]) > std::fabs(flows[leader])) leader = static_cast<int>(i);
    }
    std::snprintf(code, sizeof code, "M%d0000", static_cast<int>(n) + 1);
    out[Key(code)] = total;
    code[5] = '1';
    FundFlowValue pair;
    if (leader >= 0) pair = {flows[leader], commodities[leader].exchange, commodities[leader].product};
    out[Key(code)] = pair;
  }
  for (const Sector& s : kSectors) {
    FundFlowValue v;
    v.commodity = s.name;
    // A commodity adds to every sector it belongs to, so sector amounts overlap and do not sum to
    // a whole.
    for (std::size_t i = 0; i < commodities.size(); ++i)
      if (InSector(s, commodities[i].product)) v.amount += flows[i];
    out[Key(std::string("S") + s.letter + "1000")] = v;
  }
  for (std::size_t i = 0; i < commodities.size(); ++i) {
    std::snprintf(code, sizeof code, "C%02d", static_cast<int>(i) + 1);
    out[Key(code)] = {flows[i], commodities[i].exchange, commodities[i].product};
  }
  return out;
}

}  // namespace simquote
