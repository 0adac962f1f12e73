/*
 * Loads the instruments file into a catalog of products and contracts, and derives the quote code
 * of each contract from its id, exchange and product class. Instruments refer to their product by
 * index, not by pointer, because the product vector can still grow while lines are read. After the
 * last line, order volumes are copied from products to contracts and the quote codes are assigned.
 * The same spread splitting serves both the quote codes and the resolving of held ids such as
 * "a@2", which needs a loaded catalog.
 */
#include "Instruments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "CsvFields.h"
#include "Wire.h"

namespace simfront {

// Reads the volumes from field 3 on, in the order max market, max limit, min market, min limit. A
// line of 5 fields gives only the maxima and keeps the minima that *out came in with. Each value
// must be a whole number from 1 to 1000000, and *out is untouched on failure.
bool ParseOrderVolumes(const std::vector<std::string>& f, OrderVolumes* out) {
  if (f.size() != 5 && f.size() != 7) return false;
  int n[4] = {out->maxMarket, out->maxLimit, out->minMarket, out->minLimit};
  for (size_t i = 3; i < f.size(); ++i) {
    double d = 0;
    if (!ParseNumber(f[i], &d) || d != std::floor(d) || d < 1 || d > 1e6) return false;
    n[i - 3] = static_cast<int>(d);
  }
  // Checked after all fields are read, so that kept minima count too: a maximum of 5 fails against
  // a kept minimum of 10.
  if (n[2] > n[0] || n[3] > n[1]) return false;
  *out = OrderVolumes{n[0], n[1], n[2], n[3]};
  return true;
}

bool LoadInstruments(const std::string& path, InstrumentCatalog* c, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open instruments file " + path;
    return false;
  }
  std::map<std::string, size_t> productIndex;  // "exchange^product"
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& what) {
    *error = path + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::vector<std::string> f = SplitCsv(line);
    if (f[0] == "P") {
      if (f.size() < 10) return bad("product line needs 10 fields");
      ProductSpec p;
      double multiple, tick;
      if (f[3].size() != 1 || !ParseNumber(f[4], &multiple) || !ParseNumber(f[5], &tick) || tick <= 0 || multiple < 1 ||
          !ParseNumber(f[6], &p.marginRatio) || !ParseNumber(f[7], &p.feePerLot) || !ParseNumber(f[8], &p.feeRate))
        return bad("bad product values");
      sim::CopyText(p.record.ExchangeID, f[1]);
      sim::CopyText(p.record.ProductID, f[2]);
      p.record.ProductClass = f[3][0];
      p.record.VolumeMultiple = static_cast<int>(multiple);
      p.record.PriceTick = tick;
      sim::CopyText(p.record.ProductName, f[9]);
      p.names[0] = p.names[1] = p.names[2] = f[9];
      SetOrderVolumes(OrderVolumes{}, &p.record);
      productIndex[f[1] + "^" + f[2]] = c->products.size();
      c->products.push_back(p);
    } else if (f[0] == "I") {
      if (f.size() < 6) return bad("instrument line needs at least 6 fields");
      auto pi = productIndex.find(f[1] + "^" + f[3]);
      if (pi == productIndex.end()) return bad("unknown product " + f[3]);
      const ProductSpec& p = c->products[pi->second];
      InstrumentSpec s;
      if (!ParseNumber(f[4], &s.basePrice) || f[5].size() != 8) return bad("bad instrument values");
      if (c->byId.count(f[2])) return bad("duplicate instrument " + f[2]);
      CThostFtdcInstrumentField& r = s.record;
      sim::CopyText(r.InstrumentID, f[2]);
      sim::CopyText(r.ExchangeID, f[1]);
      sim::CopyText(r.ExchangeInstID, f[2]);
      sim::CopyText(r.ProductID, f[3]);
      r.ProductClass = p.record.ProductClass;
      // The delivery month is taken from the expiry date: "20240115" gives year 2024 and month 1.
      r.DeliveryYear = std::atoi(f[5].substr(0, 4).c_str());
      r.DeliveryMonth = std::atoi(f[5].substr(4, 2).c_str());
      r.VolumeMultiple = p.record.VolumeMultiple;
      r.PriceTick = p.record.PriceTick;
      sim::CopyText(r.ExpireDate, f[5]);
      sim::CopyText(r.CreateDate, "20230101");
      sim::CopyText(r.OpenDate, "20230101");
      r.IsTrading = 1;
      r.UnderlyingMultiple = 1;
      r.OptionsType = '\0';
      // Fields from 6 on are optional, so each is read only if the line is long enough.
      if (f.size() > 6) sim::CopyText(r.UnderlyingInstrID, f[6]);
      if (f.size() > 7 && !f[7].empty() && !ParseNumber(f[7], &r.StrikePrice)) return bad("bad strike");
      if (f.size() > 8 && !f[8].empty()) r.OptionsType = f[8] == "P" ? '2' : '1';
      if (f.size() > 9) sim::CopyText(r.InstrumentCode, f[9]);
      sim::CopyText(r.InstrumentName, f.size() > 10 && !f[10].empty() ? f[10] : f[2]);
      if (r.ProductClass == '3') r.CombinationType = '1';
      s.marginRatio = p.marginRatio;
      s.feePerLot = p.feePerLot;
      s.feeRate = p.feeRate;
      s.product = pi->second;
      s.names[0] = s.names[1] = s.names[2] = sim::FieldText(r.InstrumentName);
      c->byId[f[2]] = c->instruments.size();
      c->instruments.push_back(s);
    } else if (f[0] == "N") {
      double base = 0, tick = 0;
      if (f.size() < 6 || !ParseNumber(f[3], &base) || !ParseNumber(f[4], &tick) || tick <= 0)
        return bad("index line needs 6 fields and a price tick");
      if (c->byId.count(f[2])) return bad("duplicate instrument " + f[2]);
      auto pi = productIndex.find(f[1] + "^INDEX");
      // The first index of an exchange creates the shared INDEX product, which keeps that line's
      // price tick. Later indexes reuse the product but carry their own tick in their record.
      if (pi == productIndex.end()) {
        ProductSpec p;
        sim::CopyText(p.record.ExchangeID, f[1]);
        sim::CopyText(p.record.ProductID, "INDEX");
        sim::CopyText(p.record.ProductName, "INDEX");
        p.record.ProductClass = '4';
        p.record.VolumeMultiple = 1;
        p.record.PriceTick = tick;
        p.names[0] = p.names[1] = p.names[2] = "INDEX";
        p.index = true;
        pi = productIndex.emplace(f[1] + "^INDEX", c->products.size()).first;
        c->products.push_back(p);
      }
      InstrumentSpec s;
      CThostFtdcInstrumentField& r = s.record;
      sim::CopyText(r.InstrumentID, f[2]);
      sim::CopyText(r.ExchangeID, f[1]);
      sim::CopyText(r.ExchangeInstID, f[2]);
      sim::CopyText(r.ProductID, "INDEX");
      sim::CopyText(r.InstrumentCode, f[2]);
      sim::CopyText(r.InstrumentName, f[5]);
      sim::CopyText(r.ExpireDate, "99991231");
      r.ProductClass = '4';
      r.VolumeMultiple = 1;
      r.PriceTick = tick;
      s.basePrice = base;
      s.product = pi->second;
      s.index = true;
      s.names[0] = s.names[1] = s.names[2] = f[5];
      c->byId[f[2]] = c->instruments.size();
      c->instruments.push_back(s);
    } else if (f[0] == "V") {
      // The length is tested first because f[1] and f[2] are read here. A line of 6 fields passes
      // this test and is refused by ParseOrderVolumes.
      auto pi = f.size() >= 5 ? productIndex.find(f[1] + "^" + f[2]) : productIndex.end();
      if (pi == productIndex.end()) return bad("volume line needs a product listed above it and 5 or 7 fields");
      OrderVolumes v;
      if (!ParseOrderVolumes(f, &v)) return bad("bad order volumes");
      SetOrderVolumes(v, &c->products[pi->second].record);
    } else {
      return bad("line kind must be P, I, N or V");
    }
  }
  if (c->instruments.empty()) {
    *error = path + ": no instruments";
    return false;
  }
  // Each contract takes its product's order volumes, wherever the V line stood.
  for (InstrumentSpec& s : c->instruments) {
    const CThostFtdcProductField& p = c->products[s.product].record;
    s.record.MaxMarketOrderVolume = p.MaxMarketOrderVolume;
    s.record.MaxLimitOrderVolume = p.MaxLimitOrderVolume;
    s.record.MinMarketOrderVolume = p.MinMarketOrderVolume;
    s.record.MinLimitOrderVolume = p.MinLimitOrderVolume;
  }
  // Must wait until all lines are read, since an option may stand above its underlying in the
  // file.
  AssignQuoteCodes(c);
  return true;
}

namespace {

std::string Letters(const std::string& id) {
  size_t n = 0;
  while (n < id.size() && std::isalpha(static_cast<unsigned char>(id[n]))) ++n;
  return id.substr(0, n);
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string LocalExchange(const std::string& ctpExchange) { return ctpExchange == "CZCE" ? "ZCE" : ctpExchange; }

// The board of a six-digit security code (funds, shares, bonds ...).
std::string Board(const std::string& exchange, const std::string& code) {
  // The leading digits decide, and they mean different things on each exchange: "000001" is INDEX
  // on SSE but ASHARES on SZSE. An empty result means no known board.
  if (code.size() != 6) return "";
  char a = code[0], b = code[1];
  if (exchange == "SSE") {
    switch (a) {
      case '0': return b == '0' ? "INDEX" : "TRBONDS";
      case '1': return "BONDS";
      case '2': return "REPO";
      case '5': return "FUNDS";
      case '6': return "ASHARES";
      case '7': return "NTRADE";
      case '9': return "BSHARES";
      default: return "";
    }
  }
  if (exchange == "SZSE") {
    if (a == '0' && b == '0') return code[2] == '2' ? "SMESHARES" : "ASHARES";
    if (a == '1' && b == '0') return "TRBONDS";
    if (a == '1' && (b == '1' || b == '2' || b == '3')) return "BONDS";
    if (a == '1' && (b == '5' || b == '6' || b == '8')) return "FUNDS";
    if (a == '2' && b == '0') return "BSHARES";
    if (a == '2' && b == '2') return "BONDS";
    if (a == '3' && (b == '0' || b == '7' || b == '8')) return "CHSHARES";
    if (a == '3' && b == '6') return "NTRADE";
    if (a == '3' && b == '9') return "INDEX";
  }
  return "";
}

// Splits an option's contract part into month, option letter and strike by
// the exchange's pattern.
bool SplitOption(const std::string& exchange, const std::string& rest, std::string* month, char* cp,
                 std::string* strike) {
  if (exchange == "DCE" || exchange == "CFFEX" || exchange == "GFEX") {
    size_t d1 = rest.find('-');
    // For "2305-C-2700" the first dash is at 4, the letter at 5 and the second dash at 6, so the
    // strike starts at 7. The length test guards the read of that second dash.
    if (d1 == std::string::npos || d1 + 3 > rest.size() || rest[d1 + 2] != '-') return false;
    *month = rest.substr(0, d1);
    *cp = rest[d1 + 1];
    *strike = rest.substr(d1 + 3);
    return true;
  }
  size_t at = rest.find_first_of("CP");
  if (at == std::string::npos) return false;
  *month = rest.substr(0, at);
  *cp = rest[at];
  *strike = rest.substr(at + 1);
  return true;
}

}  // namespace

// Builds "exchange|kind|..." or returns an empty string when the id does not fit its class. The
// order of the tests matters, since whatever no earlier branch takes is coded as a future: "a2305"
// on DCE gives "DCE|F|A|2305".
std::string QuoteCodeOf(const CThostFtdcInstrumentField& r, char productClass) {
  std::string ctpExchange = sim::FieldText(r.ExchangeID);
  std::string ex = LocalExchange(ctpExchange);
  std::string id = sim::FieldText(r.InstrumentID);
  if (productClass == '6') {  // stock option: from the exchange's own code text
    std::string code = sim::FieldText(r.InstrumentCode);
    // Six digits, the option letter, four month digits and the flag make 12 characters, so 13
    // leaves at least one for the strike. "510050C2306M02700" on SSE becomes
    // "SSE|O|510050M|2306C02700".
    if (code.size() < 13) return "";
    std::string rest = code.substr(6);  // C2306M02700
    char cp = rest[0];
    std::string month = rest.substr(1, 4);
    char flag = rest[5];
    std::string strike = rest.substr(6);
    return ex + "|O|" + code.substr(0, 6) + flag + "|" + month + cp + strike;
  }
  std::string board = Board(ex, id);
  if (!board.empty() && (ex == "SSE" || ex == "SZSE")) return ex + "|T|" + board + "|" + id;
  if (productClass == '3') {  // "SP a2305&a2309", "SPC a2309&m2309"
    std::string legs[2];
    if (!SpreadLegIds(id, legs)) return "";
    const std::string& a = legs[0];
    const std::string& b = legs[1];
    std::string ca = Upper(Letters(a)), cb = Upper(Letters(b));
    std::string ma = a.substr(Letters(a).size()), mb = b.substr(Letters(b).size());
    // Legs of one product keep both months: "SP a2305&a2309" gives "DCE|S|A|2305|2309". Legs of
    // two products keep only the first leg's month: "SPC a2309&m2309" gives "DCE|M|A&M|2309".
    if (ca == cb) return ex + "|S|" + ca + "|" + ma + "|" + mb;
    return ex + "|M|" + ca + "&" + cb + "|" + ma;
  }
  std::string letters = Letters(id);
  std::string rest = id.substr(letters.size());
  if (productClass == '2') {
    std::string month, strike;
    char cp = 0;
    if (!SplitOption(ctpExchange, rest, &month, &cp, &strike)) return "";
    return ex + "|O|" + Upper(letters) + "|" + month + cp + strike;
  }
  return ex + "|F|" + Upper(letters) + "|" + rest;
}

// Drops everything up to the first blank and needs exactly one '&' with text on both sides. On
// false, legs is left unchanged.
bool SpreadLegIds(const std::string& instrumentId, std::string (&legs)[2]) {
  size_t blank = instrumentId.find(' ');
  std::string name = blank == std::string::npos ? instrumentId : instrumentId.substr(blank + 1);
  size_t amp = name.find('&');
  if (amp == std::string::npos || amp == 0 || amp + 1 == name.size() || name.find('&', amp + 1) != std::string::npos)
    return false;
  legs[0] = name.substr(0, amp);
  legs[1] = name.substr(amp + 1);
  return true;
}

namespace {

// "<product>@<n>" -> the product's n-th listed futures month; the text
// itself when it names no month that way.
std::string ListedMonth(const InstrumentCatalog& catalog, const std::string& held) {
  const size_t at = held.find('@');
  if (at == std::string::npos) return held;
  const std::string product = held.substr(0, at), number = held.substr(at + 1);
  // At most three digits are accepted, which also keeps atoi below from overflowing.
  if (product.empty() || number.empty() || number.size() > 3 ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return {};
  const int n = std::atoi(number.c_str());
  if (n < 1) return {};
  std::vector<const InstrumentSpec*> months;
  for (const InstrumentSpec& s : catalog.instruments)
    if (s.record.ProductClass == '1' && !s.quoteOnly && sim::FieldText(s.record.ProductID) == product)
      months.push_back(&s);
  // Nearest expiry first, with the id breaking ties so that the order is fixed. If a product's
  // futures expire on 20230515, 20230714 and 20230914, "@2" picks the second.
  std::sort(months.begin(), months.end(), [](const InstrumentSpec* a, const InstrumentSpec* b) {
    const int ea = std::atoi(a->record.ExpireDate), eb = std::atoi(b->record.ExpireDate);
    return ea != eb ? ea < eb : sim::FieldText(a->record.InstrumentID) < sim::FieldText(b->record.InstrumentID);
  });
  return size_t(n) <= months.size() ? sim::FieldText(months[size_t(n) - 1]->record.InstrumentID) : std::string();
}

}  // namespace

// Text without '@' comes back as it is. With listed months a2305 and a2307, "SP a@1&a@2" becomes
// "SP a2305&a2307"; a leg without '@' is kept as written. The result is empty if either leg finds
// no month, or if a spread lacks the blank after its prefix.
std::string ResolveHeldId(const InstrumentCatalog& catalog, const std::string& held) {
  if (held.find('@') == std::string::npos) return held;
  std::string legs[2];
  const size_t blank = held.find(' ');
  if (blank == std::string::npos) return held.find('&') == std::string::npos ? ListedMonth(catalog, held) : std::string();
  if (!SpreadLegIds(held, legs)) return {};
  const std::string first = ListedMonth(catalog, legs[0]), second = ListedMonth(catalog, legs[1]);
  if (first.empty() || second.empty()) return {};
  return held.substr(0, blank + 1) + first + "&" + second;
}

void AssignQuoteCodes(InstrumentCatalog* c) {
  for (InstrumentSpec& s : c->instruments) {
    char cls = c->products[s.product].record.ProductClass;
    s.quoteCode = QuoteCodeOf(s.record, cls);
    s.seriesCode.clear();
    s.underlyingCode.clear();
    if (cls == '2' || cls == '6') {
      size_t bar = s.quoteCode.rfind('|');
      // The search starts at the last bar because the exchange name can itself hold a C, as in
      // "DCE". "DCE|O|M|2309C3000" gives the series "DCE|O|M|2309".
      size_t at = bar == std::string::npos ? std::string::npos : s.quoteCode.find_first_of("CP", bar);
      if (at != std::string::npos) s.seriesCode = s.quoteCode.substr(0, at);
      std::string under = sim::FieldText(s.record.UnderlyingInstrID);
      const InstrumentSpec* u = c->Find(under);
      if (u != nullptr) {
        // Computed afresh rather than read from u->quoteCode, which is not yet set if the
        // underlying comes later in this loop.
        s.underlyingCode = QuoteCodeOf(u->record, c->products[u->product].record.ProductClass);
      } else {
        // An unlisted underlying can still be coded if it is a security on the option's own
        // exchange: "510050" on SSE gives "SSE|T|FUNDS|510050". Otherwise the code stays empty.
        std::string ex = LocalExchange(sim::FieldText(s.record.ExchangeID));
        std::string board = Board(ex, under);
        if (!board.empty()) s.underlyingCode = ex + "|T|" + board + "|" + under;
      }
    }
  }
}

}  // namespace simfront
