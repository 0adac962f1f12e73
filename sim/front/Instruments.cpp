#include "Instruments.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Wire.h"

namespace simfront {

namespace {

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, ',')) {
    size_t b = f.find_first_not_of(" \t\r");
    size_t e = f.find_last_not_of(" \t\r");
    out.push_back(b == std::string::npos ? "" : f.substr(b, e - b + 1));
  }
  return out;
}

bool Number(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

}  // namespace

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
      if (f[3].size() != 1 || !Number(f[4], &multiple) || !Number(f[5], &tick) || tick <= 0 || multiple < 1 ||
          !Number(f[6], &p.marginRatio) || !Number(f[7], &p.feePerLot) || !Number(f[8], &p.feeRate))
        return bad("bad product values");
      sim::CopyText(p.record.ExchangeID, f[1]);
      sim::CopyText(p.record.ProductID, f[2]);
      p.record.ProductClass = f[3][0];
      p.record.VolumeMultiple = static_cast<int>(multiple);
      p.record.PriceTick = tick;
      sim::CopyText(p.record.ProductName, f[9]);
      p.record.MaxMarketOrderVolume = 1000;
      p.record.MinMarketOrderVolume = 1;
      p.record.MaxLimitOrderVolume = 1000;
      p.record.MinLimitOrderVolume = 1;
      productIndex[f[1] + "^" + f[2]] = c->products.size();
      c->products.push_back(p);
    } else if (f[0] == "I") {
      if (f.size() < 6) return bad("instrument line needs at least 6 fields");
      auto pi = productIndex.find(f[1] + "^" + f[3]);
      if (pi == productIndex.end()) return bad("unknown product " + f[3]);
      const ProductSpec& p = c->products[pi->second];
      InstrumentSpec s;
      if (!Number(f[4], &s.basePrice) || f[5].size() != 8) return bad("bad instrument values");
      if (c->byId.count(f[2])) return bad("duplicate instrument " + f[2]);
      CThostFtdcInstrumentField& r = s.record;
      sim::CopyText(r.InstrumentID, f[2]);
      sim::CopyText(r.ExchangeID, f[1]);
      sim::CopyText(r.ExchangeInstID, f[2]);
      sim::CopyText(r.ProductID, f[3]);
      r.ProductClass = p.record.ProductClass;
      r.DeliveryYear = std::atoi(f[5].substr(0, 4).c_str());
      r.DeliveryMonth = std::atoi(f[5].substr(4, 2).c_str());
      r.MaxMarketOrderVolume = 1000;
      r.MinMarketOrderVolume = 1;
      r.MaxLimitOrderVolume = 1000;
      r.MinLimitOrderVolume = 1;
      r.VolumeMultiple = p.record.VolumeMultiple;
      r.PriceTick = p.record.PriceTick;
      sim::CopyText(r.ExpireDate, f[5]);
      sim::CopyText(r.CreateDate, "20230101");
      sim::CopyText(r.OpenDate, "20230101");
      r.IsTrading = 1;
      r.UnderlyingMultiple = 1;
      r.OptionsType = '\0';
      if (f.size() > 6) sim::CopyText(r.UnderlyingInstrID, f[6]);
      if (f.size() > 7 && !f[7].empty() && !Number(f[7], &r.StrikePrice)) return bad("bad strike");
      if (f.size() > 8 && !f[8].empty()) r.OptionsType = f[8] == "P" ? '2' : '1';
      if (f.size() > 9) sim::CopyText(r.InstrumentCode, f[9]);
      sim::CopyText(r.InstrumentName, f.size() > 10 && !f[10].empty() ? f[10] : f[2]);
      if (r.ProductClass == '3') r.CombinationType = '1';
      s.marginRatio = p.marginRatio;
      s.feePerLot = p.feePerLot;
      s.feeRate = p.feeRate;
      c->byId[f[2]] = c->instruments.size();
      c->instruments.push_back(s);
    } else {
      return bad("line kind must be P or I");
    }
  }
  if (c->instruments.empty()) {
    *error = path + ": no instruments";
    return false;
  }
  return true;
}

}  // namespace simfront
