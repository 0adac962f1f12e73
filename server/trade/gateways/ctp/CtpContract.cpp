#include "CtpContract.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

void InstrumentExchangeMap::Set(const std::string& commodity, const std::string& exchange) {
  std::lock_guard<std::mutex> guard(lock_);
  map_[commodity] = exchange;
}

std::string InstrumentExchangeMap::Get(const std::string& commodity) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = map_.find(commodity);
  return it == map_.end() ? "NONE" : it->second;
}

bool InstrumentExchangeMap::Known(const std::string& commodity) const {
  std::lock_guard<std::mutex> guard(lock_);
  return map_.count(commodity) != 0;
}

void InstrumentExchangeMap::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  map_.clear();
}

std::string exchange_to_local(std::string_view ctpExchange) {
  return ctpExchange == "CZCE" ? std::string("ZCE") : std::string(ctpExchange);
}

std::string exchange_to_ctp(std::string_view exchangeNo) {
  return exchangeNo == "ZCE" ? std::string("CZCE") : std::string(exchangeNo);
}

std::string commodity_prefix(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && ((text[n] >= 'A' && text[n] <= 'Z') || (text[n] >= 'a' && text[n] <= 'z'))) ++n;
  return std::string(text.substr(0, n));
}

char commodity_letter(char productClass, const std::string& productId) {
  if (productClass == '2' || productClass == '6') return 'O';
  if (productId.find('&') != std::string::npos) return 'M';
  if (productClass == '3') return 'S';
  if (productClass == '1') return 'F';
  return 'N';
}

korvane::TTradeCommodity commodity_record(const CThostFtdcProductField& product, std::string_view code) {
  std::string id(field_text(product.ProductID)), exchange(field_text(product.ExchangeID));
  std::string local = exchange_to_local(exchange);
  korvane::TTradeCommodity record{};
  copy_field(record.CommodityKey, format_text("%s|%c|%s", local.c_str(), commodity_letter(product.ProductClass, id),
                                              std::string(code).c_str()));
  copy_field(record.ExchangeNo, local);
  copy_field(record.CurrencyNo, "CNY");
  record.ContractSize = product.VolumeMultiple;
  record.OptionFlag = product.ProductClass == '2' ? 'F' : 'N';
  record.CommodityFlags[0] = '1';
  record.CommodityFlags[1] = 'A';
  record.CoverMode = exchange == "SHFE" || exchange == "INE" ? 'T' : 'C';
  record.PriceTick = product.PriceTick;
  record.Denominator = 1;
  record.PriceFactor = 1.0f;
  record.PriceFactor2 = 1.0;
  return record;
}

char hedge_to_ctp(char hedge) {
  switch (hedge) {
    case 'T': return '1';
    case 'S': return '2';
    case 'B': return '3';
    default: return 0;
  }
}

char hedge_to_local(char ctpHedge) {
  switch (ctpHedge) {
    case '1': return 'T';
    case '2': return 'S';
    case '3': return 'B';
    default: return 'N';
  }
}

std::string ctp_date_text(std::string_view d) {
  auto part = [&](size_t pos, size_t len) { return pos < d.size() ? std::string(d.substr(pos, len)) : std::string(); };
  return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2);
}

std::string ctp_datetime_text(std::string_view date, std::string_view time) {
  return ctp_date_text(date) + " " + std::string(time);
}

bool session_time_less(std::string_view a, std::string_view b) {
  auto part = [](std::string_view t) { return t.size() > 11 ? t.substr(11) : std::string_view(); };
  auto weight = [](std::string_view p) {
    int hour = 0;
    if (p.size() >= 2 && p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9') hour = (p[0] - '0') * 10 + (p[1] - '0');
    return hour <= 21 ? hour : hour - 15;
  };
  std::string_view pa = part(a), pb = part(b);
  int wa = weight(pa), wb = weight(pb);
  if (wa != wb) return wa < wb;
  std::string_view ra = pa.size() > 2 ? pa.substr(2) : pa, rb = pb.size() > 2 ? pb.substr(2) : pb;
  return ra < rb;
}

std::int64_t clock_offset_of(std::string_view exchange, const std::atomic<std::int64_t> (&offsets)[5]) {
  static const char* const kClockExchanges[5] = {"SHFE", "CFFEX", "DCE", "ZCE", "INE"};
  for (int i = 0; i < 5; ++i)
    if (exchange == kClockExchanges[i]) return offsets[i].load();
  return 0;
}

void keep_clock_offsets(const CThostFtdcRspUserLoginField& answer, std::atomic<std::int64_t> (&offsets)[5]) {
  const char* times[5] = {answer.SHFETime, answer.FFEXTime, answer.DCETime, answer.CZCETime, answer.INETime};
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < 5; ++i) {
    int h = 0, m = 0, s = 0;
    if (times[i][0] == '-' || std::sscanf(times[i], "%2d:%2d:%2d", &h, &m, &s) != 3) {
      offsets[i] = 0;
      continue;
    }
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = h;
    local.tm_min = m;
    local.tm_sec = s;
    offsets[i] = static_cast<std::int64_t>(std::mktime(&local)) - static_cast<std::int64_t>(now);
  }
}

void leg_to_local(InstrumentExchangeMap* map, std::string_view sign, std::string_view ctpExchange,
                  std::string_view instrument, SingleLeg& record) {
  record.CallOrPutFlag = 'N';
  copy_field(record.Sign, sign);
  copy_field(record.ExchangeNo, exchange_to_local(ctpExchange));
  if (instrument.empty()) return;
  std::string letters = commodity_prefix(instrument);
  if (map != nullptr && !ctpExchange.empty()) map->Set(letters, std::string(ctpExchange));
  std::string rest(instrument.substr(letters.size()));
  if (rest.size() > 80) rest.resize(80);
  if (rest.find_first_of("CP") != std::string::npos) {
    record.CommodityType = 'O';
    const char* pattern;
    if (ctpExchange == "SHFE" || ctpExchange == "INE")
      pattern = "%4s%c%80s";
    else if (ctpExchange == "DCE" || ctpExchange == "CFFEX" || ctpExchange == "GFEX")
      pattern = "%4s-%c-%80s";
    else
      pattern = rest.find("MS") != std::string::npos ? "%5s%c%80s" : "%3s%c%80s";
    char contract[8] = {}, flag = 0, strike[88] = {};
    std::sscanf(rest.c_str(), pattern, contract, &flag, strike);
    copy_field(record.ContractNo, contract);
    record.CallOrPutFlag = flag;
    copy_field(record.StrikePrice, std::string_view(strike).substr(0, 10));
  } else if (rest.find("TAS") != std::string::npos) {
    record.CommodityType = 'B';
    copy_field(record.ContractNo, std::string_view(rest).substr(0, rest.size() >= 3 ? rest.size() - 3 : 0));
  } else {
    record.CommodityType = 'F';
    copy_field(record.ContractNo, rest);
  }
  std::string upper = letters;
  gateway::upper_ascii(upper);
  copy_field(record.CommodityNo, upper);
}

namespace {

void leg_into_pair(const SingleLeg& leg, TwoLeg& pair) {
  std::memcpy(&pair, &leg, sizeof leg);
}

char combination_type(const std::vector<std::string>& legs, const TwoLeg& r) {
  if (legs[0] == legs[1]) return 'J';
  char t1 = r.CallOrPutFlag1, t2 = r.CallOrPutFlag2;
  std::string_view c1 = field_text(r.ContractNo1), c2 = field_text(r.ContractNo2);
  std::string_view k1 = field_text(r.StrikePrice1), k2 = field_text(r.StrikePrice2);
  if (c2.empty()) return t1 == 'N' ? 'F' : 'O';
  if (t1 == 'N') return t2 != 'N' ? 'P' : (c1 == c2 ? 'c' : 'm');
  if (t2 == 'N') return 'P';
  if (c1 == c2 && k1 != k2 && t1 == t2) return t1 == 'C' ? 'u' : 'e';
  if (c1 != c2 && k1 == k2 && t1 == t2) return t1 == 'C' ? 'l' : 'r';
  if (c1 == c2 && t1 != t2) return k1 == k2 ? 'd' : 'g';
  return 'O';
}

}  // namespace

bool contract_to_local(InstrumentExchangeMap* map, std::string_view sign, std::string_view ctpExchange,
                       std::string_view instrument, TwoLeg& record, const LogLine& log) {
  if (instrument.find('&') == std::string_view::npos) {
    SingleLeg leg;
    std::memcpy(&leg, &record, sizeof leg);
    leg_to_local(map, sign, ctpExchange, instrument, leg);
    leg_into_pair(leg, record);
    record.CallOrPutFlag2 = 'N';
    return true;
  }
  size_t blank = instrument.find(' ');
  std::string_view name = blank == std::string_view::npos ? instrument : instrument.substr(blank + 1);
  std::vector<std::string> legs;
  gateway::split_text(name, "&", legs);
  if (legs.size() < 2) {
    if (log) log(format_text("spreda split error, code: %s split: %c", std::string(name).c_str(), '&'));
    return false;
  }
  SingleLeg first;
  std::memcpy(&first, &record, sizeof first);
  leg_to_local(map, sign, ctpExchange, legs[0], first);
  SingleLeg second{};
  leg_to_local(map, sign, ctpExchange, legs[1], second);
  leg_into_pair(first, record);
  copy_field(record.ContractNo2, field_text(second.ContractNo));
  copy_field(record.StrikePrice2, field_text(second.StrikePrice));
  record.CallOrPutFlag2 = second.CallOrPutFlag;
  record.CommodityType = combination_type(legs, record);
  if (field_text(first.CommodityNo) != field_text(second.CommodityNo)) {
    std::string both = std::string(field_text(first.CommodityNo)) + "&" + std::string(field_text(second.CommodityNo));
    copy_field(record.CommodityNo, std::string_view(both).substr(0, 10));
  }
  if (record.CommodityType == 'F' && log)
    log(format_text("unvalid contract in ctpclassicgateway, code: %s", gateway::pair_code(record, "").c_str()));
  return true;
}

std::string contract_to_ctp(const TwoLeg& original) {
  TwoLeg r = original;
  std::string_view exchange = field_text(r.ExchangeNo);
  bool lower = exchange == "DCE" || exchange == "SHFE" || exchange == "INE" || exchange == "GFEX";
  if (lower)
    for (char& ch : r.CommodityNo)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  bool dashed = exchange == "DCE" || exchange == "GFEX";
  bool zce = exchange == "ZCE";
  std::string c(field_text(r.CommodityNo)), m1(field_text(r.ContractNo1)), k1(field_text(r.StrikePrice1)),
      m2(field_text(r.ContractNo2));
  char t1 = r.CallOrPutFlag1;
  auto templ = [&](const char* code) {
    std::string t = std::string(code) + (dashed ? " %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%" : " %c%%m1%%ot1%%p1%&%c%%m2%%ot2%%p2%");
    return gateway::expand_template(r, t);
  };
  std::string out;
  switch (r.CommodityType) {
    case 'B':
      out = c + m1 + "TAS";
      break;
    case 'O':
      out = (dashed || exchange == "CFFEX") ? format_text("%s%s-%c-%s", c.c_str(), m1.c_str(), t1, k1.c_str())
                                           : format_text("%s%s%c%s", c.c_str(), m1.c_str(), t1, k1.c_str());
      break;
    case 'J':
      if (zce)
        out = "SPD " + c + m1 + "&" + c + m2;
      else if (t1 == 'N')
        out = "SP " + c + m1 + "&" + c + m2;
      else
        out = format_text("OPL %s%s-%c-%s&%s%s-%c-%s", c.c_str(), m1.c_str(), t1, k1.c_str(), c.c_str(), m1.c_str(), t1,
                          k1.c_str());
      break;
    case 'm':
      out = (zce ? "SPD " : "SP ") + c + m1 + "&" + c + m2;
      break;
    case 'c': {
      size_t amp = c.find('&');
      std::string c1 = amp == std::string::npos ? std::string() : c.substr(0, amp);
      std::string c2 = amp == std::string::npos ? std::string() : c.substr(amp + 1);
      out = (zce ? "IPS " : "SPC ") + c1 + m1 + "&" + c2 + m2;
      break;
    }
    case 'P':
      out = format_text("BFO %s%s-%c-%s&%s%s", c.c_str(), m1.c_str(), t1, k1.c_str(), c.c_str(), m1.c_str());
      break;
    case 'd': out = templ("STD"); break;
    case 'g': out = templ("STG"); break;
    case 'u': out = templ("BUL"); break;
    case 'e': out = templ("BER"); break;
    case 'l': out = templ(dashed ? "CAS" : "BLT"); break;
    case 'r': out = templ(dashed ? "CAS" : "BRT"); break;
    default:
      out = c + m1;
  }
  if (out.size() > 99) out.resize(99);
  return out;
}

std::string leg_to_ctp(const SingleLeg& record) {
  TwoLeg pair{};
  std::memcpy(&pair, &record, sizeof record);
  return contract_to_ctp(pair);
}

}  // namespace ctp
