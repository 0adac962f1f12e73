/*
 * Makes the day's contract catalogue from a product file. LoadProductFile parses and checks the
 * lines before the generator uses their rules and numbers; ListedMonths and ExpiryOf turn a
 * product's rules into contract months and dates; Builder then adds products and their contracts
 * line by line. Base prices rest on a hash of product, day and seed, so the same inputs give the
 * same prices. Futures and funds go in first, because options and spreads look up their ids,
 * prices and trading hours. AppendLoadContracts adds plain contracts to a catalogue that already
 * exists.
 */
#include "Contracts.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "CsvFields.h"
#include "Log.h"
#include "Wire.h"

namespace simfront {

namespace {

bool Int(const std::string& s, int* out) {
  double d = 0;
  if (!ParseNumber(s, &d) || d != std::floor(d) || d < 0 || d > 1e6) return false;
  *out = static_cast<int>(d);
  return true;
}

uint64_t Mix(uint64_t z) {  // splitmix64 finaliser
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Folds in one byte at a time, starting from the seed. Mix at the end spreads late bytes over the
// whole word; Draw needs that because it keeps the top 53 bits only.
uint64_t Hash(const std::string& text, uint64_t seed) {
  uint64_t h = 1469598103934665603ULL ^ seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return Mix(h);
}

// A number in [0, 1) from a text, the day and the seed.
double Draw(const std::string& text, int day, uint64_t seed) {
  // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly, so dividing by 2^53 stays
  // below 1. The day sits at bit 20 and up, clear of seeds under 2^20.
  return static_cast<double>(Hash(text, seed ^ (static_cast<uint64_t>(day) << 20)) >> 11) / 9007199254740992.0;
}

double RoundToTick(double price, double tick) {
  // The result is never below one tick: with tick 5, 3812 becomes 762 ticks, or 3810, while 2
  // rounds to 0 ticks and is raised to 5.
  double t = std::llround(price / tick);
  if (t < 1) t = 1;
  return t * tick;
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black's price of an option on a forward with no rate.
double OptionValue(char cp, double forward, double strike, double years, double vol) {
  double intrinsic = cp == 'C' ? std::max(forward - strike, 0.0) : std::max(strike - forward, 0.0);
  if (years <= 0 || forward <= 0 || strike <= 0) return intrinsic;
  double s = vol * std::sqrt(years);
  double d1 = (std::log(forward / strike) + 0.5 * s * s) / s;
  double d2 = d1 - s;
  double call = forward * NormalCdf(d1) - strike * NormalCdf(d2);
  // The put follows from put-call parity, without discounting as there is no rate: forward 100,
  // strike 110 and a call worth 2 give a put worth 12.
  return cp == 'C' ? call : call - forward + strike;
}

std::string MonthCode(int monthIndex, int yearDigits) {
  char buf[16];
  int y = calendar::YearOf(monthIndex), m = calendar::MonthOf(monthIndex);
  if (yearDigits == 1)
    std::snprintf(buf, sizeof buf, "%d%02d", y % 10, m);
  else
    std::snprintf(buf, sizeof buf, "%02d%02d", y % 100, m);
  return buf;
}

std::string StrikeText(double strike) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", strike);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

int DateOf(int y, int m, int d) { return y * 10000 + m * 100 + d; }

// The reverse of ParsePeriods, so that options and spreads can hand their underlying's hours to
// AddProduct as text. An end of 1440 prints as 2400, which ParsePeriods reads back as 1440.
std::string PeriodsText(const std::vector<TradingPeriod>& periods) {
  std::string out;
  for (const TradingPeriod& t : periods) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d%02d-%02d%02d", t.start / 60 % 100, t.start % 60, t.end / 60 % 100, t.end % 60);
    out += (out.empty() ? "" : ";") + std::string(buf);
  }
  return out;
}

const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string ToGbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  char buf[256];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    // E2BIG only says that buf is full: iconv has moved in past what it converted, and the next
    // round goes on from there. Other errors cost one character, written as '?'.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // Skip one character the code page lacks (or a broken byte).
      unsigned char c = static_cast<unsigned char>(*in);
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // A sequence cut off at the end of the text may promise more bytes than are left; without
      // the limit inLeft would wrap around.
      n = std::min(n, inLeft);
      in += n;
      inLeft -= n;
      out += '?';
    }
  }
  iconv_close(cd);
  return out;
}

// The expiry date of a contract month under a rule, or 0 for a bad rule or a day the month lacks.
// C<n> is the n-th calendar day, moved on to a weekday; D<n> the n-th weekday of the month; B<n>
// the n-th weekday of the month before; P<n> the same counted from that month's end; W<k><d> the
// k-th weekday d. C15 in June 2024 falls on a Saturday and gives 20240617; W35 in June 2023 gives
// Friday 20230616.
int ExpiryOf(const std::string& rule, int monthIndex) {
  if (rule.size() < 2) return 0;
  int n = std::atoi(rule.c_str() + 1);
  if (rule.find_first_not_of("0123456789", 1) != std::string::npos || n <= 0) return 0;
  int y = calendar::YearOf(monthIndex), m = calendar::MonthOf(monthIndex);
  switch (rule[0]) {
    case 'C':
      if (n > calendar::DaysInMonth(y, m)) return 0;
      return calendar::NextWeekday(DateOf(y, m, n));
    case 'D': return n <= 20 ? calendar::NthBusinessDay(monthIndex, n) : 0;
    case 'P': return n <= 20 ? calendar::NthBusinessDay(monthIndex - 1, -n) : 0;
    case 'B': return n <= 20 ? calendar::NthBusinessDay(monthIndex - 1, n) : 0;
    case 'W': {
      if (rule.size() != 3) return 0;
      int k = rule[1] - '0', d = rule[2] - '0';
      if (k < 1 || k > 4 || d < 1 || d > 5) return 0;
      return calendar::NthWeekdayOf(monthIndex, k, d);
    }
    default: return 0;
  }
}

// Returns month indexes in rising order. In the counted rules the limit of 48 months ends the
// search when the expiry rule yields fewer months than asked for.
std::vector<int> ListedMonths(const std::string& rule, const std::string& expiry, int tradingDay) {
  std::vector<int> out;
  int first = calendar::MonthIndexOf(tradingDay);
  auto alive = [&](int mi) {
    int e = ExpiryOf(expiry, mi);
    // A contract is still listed on its expiry day; a month without a valid expiry (C31 in June)
    // does not count as alive.
    return e != 0 && e >= tradingDay;
  };
  if (rule.empty()) return out;
  if (rule[0] == 'M') {
    int n = std::atoi(rule.c_str() + 1);
    // The search starts a month back because a C rule can run into the next month: C31 for August
    // 2024, a Saturday, expires on Monday 2 September.
    for (int mi = first - 1; mi < first + 48 && static_cast<int>(out.size()) < n; ++mi)
      if (alive(mi)) out.push_back(mi);
  } else if (rule[0] == 'L') {
    size_t colon = rule.find(':');
    if (colon == std::string::npos) return out;
    int n = std::atoi(rule.c_str() + colon + 1);
    bool listed[13] = {};
    std::stringstream ss(rule.substr(1, colon - 1));
    std::string m;
    while (std::getline(ss, m, '/')) {
      int v = std::atoi(m.c_str());
      if (v >= 1 && v <= 12) listed[v] = true;
    }
    for (int mi = first - 1; mi < first + 48 && static_cast<int>(out.size()) < n; ++mi)
      if (listed[calendar::MonthOf(mi)] && alive(mi)) out.push_back(mi);
  } else if (rule == "Q") {
    // The front month, the month after it and the next two quarter months. With expiry W35 on
    // 20230601 that is June, July, September and December 2023; on 19 June the front month is July
    // and the list July, August, September, December.
    int mi = first - 1;
    while (!alive(mi) && mi < first + 2) ++mi;
    out.push_back(mi);
    out.push_back(mi + 1);
    for (int q = mi + 2; out.size() < 4; ++q)
      if (calendar::MonthOf(q) % 3 == 0) out.push_back(q);
  } else if (rule[0] == 'Q') {
    int n = std::atoi(rule.c_str() + 1);
    for (int mi = first - 1; mi < first + 48 && static_cast<int>(out.size()) < n; ++mi)
      if (calendar::MonthOf(mi) % 3 == 0 && alive(mi)) out.push_back(mi);
  }
  return out;
}

// Builds an eight-character id: prefix, month index modulo 1000, 0 for a call or 1 for a put, and
// the strike as a count of steps. Prefix 10, June 2023 (index 24281) and a call at 2.75 with step
// 0.05 give 10, 281, 0 and 55: 10281055. A strike outside 1 to 99 steps has no id, and the empty
// result tells the caller to skip it.
std::string StockOptionId(const std::string& idPrefix, int monthIndex, char callPut, double strike, double step) {
  if (step <= 0) return "";
  long slot = std::lround(strike / step);
  if (slot < 1 || slot > 99 || idPrefix.size() != 2) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%03d%c%02ld", idPrefix.c_str(), monthIndex % 1000, callPut == 'C' ? '0' : '1',
                slot);
  return buf;
}

namespace {

bool Digits(const std::string& s) { return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string::npos; }

// M<n>, L<m/m/...>:<n>, Q, Q<n>.
bool ValidMonths(const std::string& rule) {
  if (rule == "Q") return true;
  if (rule.size() < 2) return false;
  if (rule[0] == 'M' || rule[0] == 'Q') return Digits(rule.substr(1));
  if (rule[0] != 'L') return false;
  size_t colon = rule.find(':');
  if (colon == std::string::npos || !Digits(rule.substr(colon + 1))) return false;
  std::stringstream ss(rule.substr(1, colon - 1));
  std::string m;
  int count = 0;
  while (std::getline(ss, m, '/')) {
    int v = std::atoi(m.c_str());
    if (!Digits(m) || v < 1 || v > 12) return false;
    ++count;
  }
  return count > 0;
}

}  // namespace

bool IsProductFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    return line[0] != 'P' && line[0] != 'I';
  }
  return false;
}

// Appends to *file as it reads, so after a false result *file may hold the lines before the bad
// one. Errors found in a line carry its number.
bool LoadProductFile(const std::string& path, ProductFile* file, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open product file " + path;
    return false;
  }
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& what) {
    *error = path + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  auto names = [](ProductLine& p, const std::vector<std::string>& f, size_t at) {
    for (int i = 0; i < 3; ++i) p.names[i] = at + i < f.size() ? f[at + i] : "";
    for (int i = 1; i < 3; ++i)
      if (p.names[i].empty()) p.names[i] = p.names[0];
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::vector<std::string> f = SplitCsv(line);
    const std::string& k = f[0];
    ProductLine p;
    if (k == "X") {
      if (f.size() < 5) return bad("exchange line needs 5 fields");
      ExchangePattern x{f[1], std::atoi(f[2].c_str()), f[3], f[4]};
      if ((x.yearDigits != 1 && x.yearDigits != 2) || (x.optionSeparator != "" && x.optionSeparator != "-"))
        return bad("bad exchange pattern");
      file->exchanges.push_back(x);
      continue;
    }
    if (k == "V") {
      // Searched from the end, so with a repeated product the nearest line above gets the volumes.
      // The size test also keeps f[1] and f[2] in range.
      auto line = std::find_if(file->products.rbegin(), file->products.rend(), [&](const ProductLine& q) {
        return f.size() >= 3 && q.exchange == f[1] && q.productId == f[2];
      });
      if (line == file->products.rend()) return bad("volume line needs a product line above it");
      if (!ParseOrderVolumes(f, &line->volumes)) return bad("bad order volumes");
      continue;
    }
    if (k.size() != 1) return bad("unknown line kind " + k);
    p.kind = k[0];
    bool ok = true;
    switch (p.kind) {
      case 'F':
        if (f.size() < 15) return bad("futures line needs 15 fields");
        p.exchange = f[1], p.productId = f[2];
        ok = Int(f[3], &p.multiple) && ParseNumber(f[4], &p.tick) && ParseNumber(f[5], &p.marginRatio) && ParseNumber(f[6], &p.feePerLot) &&
             ParseNumber(f[7], &p.feeRate) && ParseNumber(f[8], &p.seedPrice);
        p.months = f[9], p.expiry = f[10], p.sessions = f[11];
        names(p, f, 12);
        break;
      case 'O':
        if (f.size() < 17) return bad("option line needs 17 fields");
        p.exchange = f[1], p.productId = f[2], p.onProduct = f[3], p.codePrefix = f[4];
        ok = Int(f[5], &p.multiple) && ParseNumber(f[6], &p.tick) && ParseNumber(f[7], &p.marginRatio) && ParseNumber(f[8], &p.feePerLot) &&
             ParseNumber(f[9], &p.feeRate) && Int(f[10], &p.onMonths) && ParseNumber(f[11], &p.strikeStep) &&
             Int(f[12], &p.strikesEachSide) && p.strikeStep > 0;
        p.expiry = f[13];
        names(p, f, 14);
        break;
      case 'S':
        if (f.size() < 10) return bad("spread line needs 10 fields");
        p.exchange = f[1], p.productId = f[2], p.onProduct = f[3];
        ok = Int(f[4], &p.pairs) && ParseNumber(f[5], &p.marginRatio) && ParseNumber(f[6], &p.feePerLot);
        names(p, f, 7);
        break;
      case 'U':
      case 'N':
        if (f.size() < 9) return bad(p.kind == 'U' ? "fund line needs 9 fields" : "index line needs 9 fields");
        p.exchange = f[1], p.productId = f[2];
        ok = ParseNumber(f[3], &p.seedPrice) && ParseNumber(f[4], &p.tick);
        p.sessions = f[5];
        p.multiple = 1;
        p.marginRatio = 1.0;
        names(p, f, 6);
        break;
      case 'E':
        if (f.size() < 16) return bad("stock-option line needs 16 fields");
        p.exchange = f[1], p.productId = f[2], p.onProduct = f[3];
        ok = Int(f[4], &p.multiple) && ParseNumber(f[5], &p.tick) && ParseNumber(f[6], &p.marginRatio) && ParseNumber(f[7], &p.feePerLot) &&
             ParseNumber(f[9], &p.strikeStep) && Int(f[10], &p.strikesEachSide) && p.strikeStep > 0;
        p.months = f[8], p.expiry = f[11], p.idPrefix = f[12];
        names(p, f, 13);
        break;
      default: return bad("unknown line kind " + k);
    }
    // A spread line sets neither tick nor multiple, so for it this test sees ProductLine's
    // defaults; Spreads takes the real values from the legs' product.
    if (!ok || p.tick <= 0 || p.multiple < 1) return bad("bad numbers");
    // Bounds the size of the catalogue: an option line lists at most 12 months of 101 strikes, a
    // call and a put each, or 2424 contracts.
    if (p.strikesEachSide > 50 || p.onMonths > 12 || p.pairs > 12) return bad("too many strikes, months or pairs");
    if ((p.kind == 'F' || p.kind == 'E') && !ValidMonths(p.months)) return bad("bad months rule " + p.months);
    if (p.kind == 'E' && (p.idPrefix.size() != 2 || p.idPrefix.find_first_not_of("0123456789") != std::string::npos))
      return bad("the id prefix is two digits");
    // The rule is tried on index 24000, January 2000. January has 31 days, so C rules up to C31
    // pass here.
    if ((p.kind == 'F' || p.kind == 'O' || p.kind == 'E') && ExpiryOf(p.expiry, 24000) == 0)
      return bad("bad expiry rule " + p.expiry);
    std::vector<TradingPeriod> periods;
    if ((p.kind == 'F' || p.kind == 'U' || p.kind == 'N') && !ParsePeriods(p.sessions, &periods)) return bad("bad sessions " + p.sessions);
    file->products.push_back(p);
  }
  if (file->products.empty()) return bad("no products");
  return true;
}

namespace {

// State of one run of GenerateContracts, which fills the fields by position, so their order must
// match that call. file is a reference and must outlive the Builder. Through the maps later
// products find earlier ones: futures ids by product, their months, and the hours of each fund.
struct Builder {
  const ProductFile& file;
  int day;
  uint64_t seed;
  InstrumentCatalog c;
  std::map<std::string, size_t> productIndex;                 // exchange^product
  std::map<std::string, std::vector<std::string>> listedByProduct;  // futures ids in month order
  std::map<std::string, int> monthOf;                         // futures id -> month index

  const ExchangePattern* Pattern(const std::string& ex) const {
    for (const ExchangePattern& x : file.exchanges)
      if (x.exchange == ex) return &x;
    return nullptr;
  }

  // Returns an index and not a reference, because products may move in memory when the vector
  // grows.
  size_t AddProduct(const ProductLine& p, const std::string& productId, char cls, const std::string& sessions) {
    ProductSpec s;
    sim::CopyText(s.record.ExchangeID, p.exchange);
    sim::CopyText(s.record.ProductID, productId);
    sim::CopyText(s.record.ProductName, ToGbk(p.names[0]));
    s.record.ProductClass = cls;
    s.record.VolumeMultiple = p.multiple;
    s.record.PriceTick = p.tick;
    SetOrderVolumes(p.volumes, &s.record);
    s.marginRatio = p.marginRatio;
    s.feePerLot = p.feePerLot;
    s.feeRate = p.feeRate;
    ParsePeriods(sessions, &s.periods);
    for (int i = 0; i < 3; ++i) s.names[i] = p.names[i];
    productIndex[p.exchange + "^" + productId] = c.products.size();
    c.products.push_back(s);
    return c.products.size() - 1;
  }

  // The reference returned holds until the next Add, which may move the instruments; callers
  // finish a contract before adding another. What belongs to the product (multiple, tick, fees,
  // order volumes) is copied in, so a later change to the ProductSpec does not reach contracts
  // already made.
  InstrumentSpec& Add(size_t product, const std::string& id, double basePrice, int expire) {
    const ProductSpec& p = c.products[product];
    InstrumentSpec s;
    CThostFtdcInstrumentField& r = s.record;
    sim::CopyText(r.InstrumentID, id);
    sim::CopyText(r.ExchangeID, sim::FieldText(p.record.ExchangeID));
    sim::CopyText(r.ExchangeInstID, id);
    sim::CopyText(r.ProductID, sim::FieldText(p.record.ProductID));
    r.ProductClass = p.record.ProductClass;
    r.DeliveryYear = expire / 10000;
    r.DeliveryMonth = expire / 100 % 100;
    r.MaxMarketOrderVolume = p.record.MaxMarketOrderVolume;
    r.MaxLimitOrderVolume = p.record.MaxLimitOrderVolume;
    r.MinMarketOrderVolume = p.record.MinMarketOrderVolume;
    r.MinLimitOrderVolume = p.record.MinLimitOrderVolume;
    r.VolumeMultiple = p.record.VolumeMultiple;
    r.PriceTick = p.record.PriceTick;
    sim::CopyText(r.ExpireDate, DateText(expire));
    std::string opened = DateText(calendar::AddDays(day, -30));
    sim::CopyText(r.CreateDate, opened);
    sim::CopyText(r.OpenDate, opened);
    r.IsTrading = 1;
    r.UnderlyingMultiple = 1;
    s.basePrice = basePrice;
    s.marginRatio = p.marginRatio;
    s.feePerLot = p.feePerLot;
    s.feeRate = p.feeRate;
    s.product = product;
    c.byId[id] = c.instruments.size();
    c.instruments.push_back(s);
    return c.instruments.back();
  }

  void Names(InstrumentSpec& s, const ProductLine& p, const std::string& en, const std::string& zh,
             const std::string& zht) {
    s.names[0] = p.names[0] + zh;
    s.names[1] = p.names[1] + zht;
    s.names[2] = p.names[2] + en;
    sim::CopyText(s.record.InstrumentName, ToGbk(s.names[0]));
  }

  void Futures(const ProductLine& p) {
    const ExchangePattern* x = Pattern(p.exchange);
    if (x == nullptr) {
      Log("product " + p.productId + ": no code pattern for exchange " + p.exchange);
      return;
    }
    size_t pi = AddProduct(p, p.productId, '1', p.sessions);
    // Shifts all months of a product by one factor between 0.97 and 1.03, fixed for the day and
    // seed.
    double level = 1 + 0.06 * (Draw(p.exchange + p.productId, day, seed) - 0.5);
    int n = 0;
    for (int mi : ListedMonths(p.months, p.expiry, day)) {
      std::string code = MonthCode(mi, x->yearDigits);
      std::string id = p.productId + code;
      // Each month lies 0.3% of the first one's price above the month before: seed price 4000,
      // level 1.01 and tick 5 give 4040, then 4052.12 rounded to 4050.
      double price = RoundToTick(p.seedPrice * level * (1 + 0.003 * n++), p.tick);
      InstrumentSpec& s = Add(pi, id, price, ExpiryOf(p.expiry, mi));
      Names(s, p, " " + code, code, code);
      listedByProduct[p.exchange + "^" + p.productId].push_back(id);
      monthOf[id] = mi;
    }
  }

  void Options(const ProductLine& p) {
    const ExchangePattern* x = Pattern(p.exchange);
    auto under = listedByProduct.find(p.exchange + "^" + p.onProduct);
    if (x == nullptr || under == listedByProduct.end()) {
      Log("option product " + p.productId + ": no listed futures " + p.onProduct);
      return;
    }
    size_t up = productIndex[p.exchange + "^" + p.onProduct];
    std::string sessions = PeriodsText(c.products[up].periods);
    size_t pi = AddProduct(p, p.productId, '2', sessions);
    int listed = 0;
    for (const std::string& uid : under->second) {
      if (listed >= p.onMonths) break;
      int mi = monthOf[uid];
      int expire = ExpiryOf(p.expiry, mi);
      // An option may expire before its future does. Such months are passed over before listed
      // goes up, so they do not use up onMonths.
      if (expire < day) continue;
      ++listed;
      const InstrumentSpec& u = *c.Find(uid);
      // Copied out because the loop adds instruments, and a reference into that vector would not
      // survive its growth.
      double open = u.basePrice;
      // At least one day, so that on the expiry day OptionValue still works with some time left
      // instead of returning the bare intrinsic value.
      double years = std::max(1, static_cast<int>(calendar::DayNumber(expire) - calendar::DayNumber(day))) / 365.0;
      // The strike nearest the future's price: 3812 with step 50 gives 3800, and two strikes each
      // side run from 3700 to 3900.
      double center = std::llround(open / p.strikeStep) * p.strikeStep;
      std::string month = MonthCode(mi, x->yearDigits);
      for (int i = -p.strikesEachSide; i <= p.strikesEachSide; ++i) {
        double strike = center + i * p.strikeStep;
        if (strike <= 0) continue;
        for (char cp : {'C', 'P'}) {
          const std::string& sep = x->optionSeparator;
          std::string id = p.codePrefix + month + sep + cp + sep + StrikeText(strike);
          double price = RoundToTick(OptionValue(cp, open, strike, years, 0.22), p.tick);
          InstrumentSpec& s = Add(pi, id, price, expire);
          s.record.StrikePrice = strike;
          s.record.OptionsType = cp == 'C' ? '1' : '2';
          sim::CopyText(s.record.UnderlyingInstrID, uid);
          std::string rest = month + (cp == 'C' ? "C" : "P") + StrikeText(strike);
          Names(s, p, " " + rest, rest, rest);
        }
      }
    }
  }

  void Spreads(const ProductLine& p) {
    const ExchangePattern* x = Pattern(p.exchange);
    auto legs = listedByProduct.find(p.exchange + "^" + p.onProduct);
    if (x == nullptr || legs == listedByProduct.end()) {
      Log("spread product " + p.productId + ": no listed futures " + p.onProduct);
      return;
    }
    const ProductSpec& leg = c.products[productIndex[p.exchange + "^" + p.onProduct]];
    ProductLine q = p;
    q.multiple = leg.record.VolumeMultiple;
    q.tick = leg.record.PriceTick;
    // Read before AddProduct, which may move c.products and leave leg dangling.
    std::string sessions = PeriodsText(leg.periods);
    size_t pi = AddProduct(q, p.productId, '3', sessions);
    const std::vector<std::string>& ids = legs->second;
    for (int i = 0; i < p.pairs && i + 1 < static_cast<int>(ids.size()); ++i) {
      const InstrumentSpec& a = *c.Find(ids[i]);
      const InstrumentSpec& b = *c.Find(ids[i + 1]);
      std::string id = x->spreadPrefix + " " + ids[i] + "&" + ids[i + 1];
      // The difference may be zero or negative, so RoundToTick, which lifts to one tick, is not
      // used; both legs are on the tick already. The spread expires with its near leg. Add may
      // move the instruments, so a and b are not read afterwards.
      InstrumentSpec& s = Add(pi, id, a.basePrice - b.basePrice, std::atoi(a.record.ExpireDate));
      s.record.CombinationType = '1';
      std::string legsText = ids[i] + "&" + ids[i + 1];
      Names(s, q, " " + legsText, legsText, legsText);
    }
  }

  std::map<std::string, std::string> fundSessions;

  // A fund or an index: one security under its exchange's FUNDS or INDEX
  // product, without expiry.
  InstrumentSpec& Security(const ProductLine& p, const std::string& product) {
    ProductLine q = p;
    auto it = productIndex.find(p.exchange + "^" + product);
    size_t pi = it != productIndex.end() ? it->second : AddProduct(q, product, '4', p.sessions);
    if (it == productIndex.end()) {
      c.products[pi].names[0] = c.products[pi].names[1] = c.products[pi].names[2] = product;
      sim::CopyText(c.products[pi].record.ProductName, product);
    }
    double level = 1 + 0.06 * (Draw(p.exchange + p.productId, day, seed) - 0.5);
    InstrumentSpec& s = Add(pi, p.productId, RoundToTick(p.seedPrice * level, p.tick), 99991231);
    // Add copied the tick of the first security under this product; this one's own replaces it.
    s.record.PriceTick = p.tick;
    SetOrderVolumes(p.volumes, &s.record);  // the security's own line, not the first one's
    s.names[0] = p.names[0];
    s.names[1] = p.names[1];
    s.names[2] = p.names[2];
    sim::CopyText(s.record.InstrumentName, ToGbk(p.names[0]));
    sim::CopyText(s.record.InstrumentCode, p.productId);
    return s;
  }

  void Fund(const ProductLine& p) {
    Security(p, "FUNDS");
    // Kept per fund, because the shared FUNDS product has the hours of the first fund only, and
    // StockOptions needs those of its own.
    fundSessions[p.exchange + "^" + p.productId] = p.sessions;
  }

  void Index(const ProductLine& p) {
    InstrumentSpec& s = Security(p, "INDEX");
    s.index = true;
    c.products[s.product].index = true;
  }

  void StockOptions(const ProductLine& p) {
    const InstrumentSpec* fund = c.Find(p.onProduct);
    if (fund == nullptr) {
      Log("stock-option product " + p.productId + ": no fund " + p.onProduct);
      return;
    }
    size_t pi = AddProduct(p, p.productId, '6', fundSessions[p.exchange + "^" + p.onProduct]);
    double open = fund->basePrice;
    bool szse = p.exchange == "SZSE";
    for (int mi : ListedMonths(p.months, p.expiry, day)) {
      int expire = ExpiryOf(p.expiry, mi);
      double years = std::max(1, static_cast<int>(calendar::DayNumber(expire) - calendar::DayNumber(day))) / 365.0;
      long centerSlot = std::lround(open / p.strikeStep);
      // Counting in whole slots keeps rounding errors from adding up along the strikes, and
      // StockOptionId finds the same slot again from strike / step.
      for (long slot = centerSlot - p.strikesEachSide; slot <= centerSlot + p.strikesEachSide; ++slot) {
        double strike = slot * p.strikeStep;
        for (char cp : {'C', 'P'}) {
          std::string id = StockOptionId(p.idPrefix, mi, cp, strike, p.strikeStep);
          if (id.empty()) {
            Log("stock option " + p.productId + " strike " + StrikeText(strike) + " has no id; not listed");
            continue;
          }
          char code[40];
          long thousandths = std::lround(strike * 1000);
          // The strike is in thousandths, six digits for SZSE and five elsewhere: 2.75 becomes
          // 002750 or 02750, as in C2306M02750.
          std::snprintf(code, sizeof code, szse ? "%s%c%s%c%06ld" : "%s%c%s%c%05ld", p.onProduct.c_str(), cp,
                        MonthCode(mi, 2).c_str(), 'M', thousandths);
          double price = RoundToTick(OptionValue(cp, open, strike, years, 0.2), p.tick);
          InstrumentSpec& s = Add(pi, id, price, expire);
          s.record.StrikePrice = strike;
          s.record.OptionsType = cp == 'C' ? '1' : '2';
          sim::CopyText(s.record.UnderlyingInstrID, p.onProduct);
          sim::CopyText(s.record.InstrumentCode, code);
          // Names are UTF-8 here (literals spelt in bytes: narrow literals are GBK).
          int month = calendar::MonthOf(mi);
          std::string k = std::to_string(thousandths);
          s.names[0] = p.names[0] + (cp == 'C' ? "\xe8\xb4\xad" : "\xe6\xb2\xbd") + std::to_string(month) + "\xe6\x9c\x88" + k;
          s.names[1] = p.names[1] + (cp == 'C' ? "\xe8\xb3\xbc" : "\xe6\xb2\xbd") + std::to_string(month) + "\xe6\x9c\x88" + k;
          s.names[2] = p.names[2] + (cp == 'C' ? " call " : " put ") + kMonthNames[month - 1] + " " + k;
          sim::CopyText(s.record.InstrumentName, ToGbk(s.names[0]));
        }
      }
    }
  }
};

}  // namespace

InstrumentCatalog GenerateContracts(const ProductFile& file, int tradingDay, uint64_t seed) {
  Builder b{file, tradingDay, seed, {}, {}, {}, {}, {}};
  // Futures and funds first: options and spreads build on them.
  for (const ProductLine& p : file.products)
    if (p.kind == 'F') b.Futures(p);
  for (const ProductLine& p : file.products)
    if (p.kind == 'U') b.Fund(p);
  for (const ProductLine& p : file.products)
    if (p.kind == 'N') b.Index(p);
  // These kinds build on futures and funds, never on each other, so one pass in file order does;
  // an option line may stand above its future.
  for (const ProductLine& p : file.products) {
    if (p.kind == 'O') b.Options(p);
    if (p.kind == 'S') b.Spreads(p);
    if (p.kind == 'E') b.StockOptions(p);
  }
  AssignQuoteCodes(&b.c);
  return std::move(b.c);
}

// Adds futures zz0001 onward to the end of the catalogue, at most kMaxLoadContracts; n of 0 or
// less adds none. They do not go through Builder, so a field that Builder::Add starts to fill has
// to be set here as well if these contracts need it.
void AppendLoadContracts(InstrumentCatalog* c, int n, int tradingDay) {
  n = std::min(n, kMaxLoadContracts);
  if (n <= 0) return;
  ProductSpec p;
  sim::CopyText(p.record.ExchangeID, "SHFE");
  sim::CopyText(p.record.ProductID, "zz");
  sim::CopyText(p.record.ProductName, "zz");
  p.record.ProductClass = '1';
  p.record.VolumeMultiple = 10;
  p.record.PriceTick = 1;
  SetOrderVolumes(OrderVolumes{}, &p.record);
  p.periods.push_back({0, 1440});
  p.names[0] = p.names[1] = p.names[2] = "zz";
  size_t pi = c->products.size();
  c->products.push_back(p);
  std::string expire = DateText(calendar::AddDays(tradingDay, 365));
  for (int i = 1; i <= n; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "zz%04d", i);
    InstrumentSpec s;
    CThostFtdcInstrumentField& r = s.record;
    sim::CopyText(r.InstrumentID, id);
    sim::CopyText(r.ExchangeID, "SHFE");
    sim::CopyText(r.ExchangeInstID, id);
    sim::CopyText(r.ProductID, "zz");
    sim::CopyText(r.InstrumentName, id);
    sim::CopyText(r.ExpireDate, expire);
    r.ProductClass = '1';
    r.VolumeMultiple = 10;
    r.PriceTick = 1;
    r.IsTrading = 1;
    SetOrderVolumes(OrderVolumes{}, &r);
    // Prices repeat every 100 contracts: zz0001 starts at 5010, zz0099 at 5990, zz0100 at 5000.
    s.basePrice = 5000 + (i % 100) * 10;
    s.product = pi;
    s.quoteOnly = true;
    s.quoteCode = std::string("SHFE|F|ZZ|") + (id + 2);
    s.names[0] = s.names[1] = s.names[2] = id;
    c->byId[id] = c->instruments.size();
    c->instruments.push_back(s);
  }
}

}  // namespace simfront
