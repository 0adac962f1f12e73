/*
 * Translates instrument codes between each exchange's own spelling and the fields of the hub's
 * records. Inward, contract_to_local splits a spread at '&', reads each leg with code_to_local and
 * lets spread_type derive the type from the two legs. Outward, contract_to_api picks a spelling by
 * that type and the exchange. Reading a leg also stores its commodity's exchange in the
 * CommodityExchanges passed in, whose mutex lets threads share it.
 */
#include "xone/Contract.h"

#include "xone/Keys.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace xone {

void CommodityExchanges::Set(const std::string& letters, const std::string& exchange) {
  std::lock_guard<std::mutex> guard(lock_);
  map_[letters] = exchange;
}

// Returns a copy, so the caller holds nothing inside the map once the lock is released.
std::string CommodityExchanges::Get(const std::string& letters) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = map_.find(letters);
  return it != map_.end() ? it->second : "NONE";
}

void CommodityExchanges::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  map_.clear();
}

std::string exchange_to_local(std::string_view apiExchange) {
  return apiExchange == "CZCE" ? std::string("ZCE") : std::string(apiExchange);
}

std::string exchange_to_api(std::string_view localExchange) {
  return localExchange == "ZCE" ? std::string("CZCE") : std::string(localExchange);
}

std::string commodity_letters(std::string_view code) {
  size_t digit = code.find_first_of("0123456789");
  // Without a digit the position is npos, and substr then returns the whole code.
  return std::string(code.substr(0, digit));
}

namespace {

bool lowers_commodity(std::string_view exchange) {
  return exchange == "DCE" || exchange == "SHFE" || exchange == "INE" || exchange == "GFEX";
}

}  // namespace

std::string contract_to_api(const TwoLeg& original, char direction) {
  // A copy, because PairCode reads the commodity from the record: the lowered letters must stand
  // there as well as in c.
  TwoLeg r = original;
  std::string_view exchange = field_text(r.ExchangeNo);
  std::string c(field_text(r.CommodityNo));
  if (lowers_commodity(exchange)) {
    AsciiLower(c);
    copy_field(r.CommodityNo, c);
  }
  std::string n1(field_text(r.ContractNo1)), n2(field_text(r.ContractNo2)), s1(field_text(r.StrikePrice1));
  const char o1 = r.CallOrPutFlag1;
  const bool dce = exchange == "DCE", zce = exchange == "ZCE";
  auto expand = [&](const char* templ) { return PairCode(r, templ); };
  switch (r.CommodityType) {
    case 'B':
      return c + n1 + "TAS";
    case 'O':
      // These exchanges put dashes around the flag, as in m2405-C-3000; the others write it closed
      // up, as in SR405C6000.
      if (dce || exchange == "CFFEX" || exchange == "GFEX") return gateway::format_text("%s%s-%c-%s", c.c_str(), n1.c_str(), o1, s1.c_str());
      return gateway::format_text("%s%s%c%s", c.c_str(), n1.c_str(), o1, s1.c_str());
    case 'J':
      if (zce) return gateway::format_text("SPD %s%s&%s%s", c.c_str(), n1.c_str(), c.c_str(), n2.c_str());
      if (o1 == 'N') return gateway::format_text("SPL %s%s&%s%s", c.c_str(), n1.c_str(), c.c_str(), n2.c_str());
      return gateway::format_text("OPL %s%s-%c-%s&%s%s-%c-%s", c.c_str(), n1.c_str(), o1, s1.c_str(), c.c_str(), n1.c_str(), o1,
               s1.c_str());
    case 'P':
      // The prefix depends on the side, so direction 'N' has no code and gives an empty text.
      if (!dce || (direction != 'B' && direction != 'S')) return {};
      return gateway::format_text(direction == 'B' ? "BFO %s%s-%c-%s&%s%s" : "SFO %s%s-%c-%s&%s%s", c.c_str(), n1.c_str(), o1,
               s1.c_str(), c.c_str(), n1.c_str());
    // The commodity field holds two names joined by '&', as contract_to_local stores them: "a&m"
    // is split so that each name gets its own contract.
    case 'c': {
      size_t amp = c.find('&');
      std::string a = amp == std::string::npos ? std::string() : c.substr(0, amp);
      std::string m = amp == std::string::npos ? std::string() : c.substr(amp + 1);
      return gateway::format_text(zce ? "IPS %s%s&%s%s" : "SPC %s%s&%s%s", a.c_str(), n1.c_str(), m.c_str(), n2.c_str());
    }
    case 'm':
      return gateway::format_text(zce ? "SPD %s%s&%s%s" : "SP %s%s&%s%s", c.c_str(), n1.c_str(), c.c_str(), n2.c_str());
    case 'd':
      return expand(dce ? "STD %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%" : "STD %c%%m1%%ot1%%p1%&%c%%m2%%ot2%%p2%");
    case 'g':
      return expand(dce ? "STG %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%" : "STG %c%%m1%%ot1%%p1%&%c%%m2%%ot2%%p2%");
    case 'e':
      return dce ? expand("BES %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%") : std::string();
    case 'u':
      return dce ? expand("BLS %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%") : std::string();
    case 'l':
    case 'r':
      return dce ? std::string() : expand("CAS %c%%m1%-%ot1%-%p1%&%c%%m2%-%ot2%-%p2%");
    default:
      return c + n1;
  }
}

std::string contract_head_to_api(const SingleLeg& head, char direction) {
  TwoLeg r{};
  // Relies on SingleLeg having the same layout as the beginning of TwoLeg; the second leg stays
  // zeroed, so its texts are empty.
  std::memcpy(&r, &head, sizeof head);
  return contract_to_api(r, direction);
}

void code_to_local(CommodityExchanges* memory, std::string_view sign, std::string_view apiExchange,
                   std::string_view code, SingleLeg& record) {
  // Set before the empty-code return, so even then the record has its flag, sign and exchange.
  record.CallOrPutFlag = 'N';
  copy_field(record.Sign, sign);
  copy_field(record.ExchangeNo, exchange_to_local(apiExchange));
  if (code.empty()) return;
  std::string letters = commodity_letters(code);
  // Stored with the letters as the API writes them and the API's exchange code (CZCE, not ZCE).
  // This must come before AsciiUpper, or a lookup by "cu" would miss.
  if (memory != nullptr && !apiExchange.empty()) memory->Set(letters, std::string(apiExchange));
  std::string rest(code.substr(letters.size()));
  // Only the text after the letters is searched, so a C or P in the commodity name does not make
  // an option.
  if (rest.find_first_of("CP") != std::string::npos) {
    record.CommodityType = 'O';
    // The width separates contract from flag: "405C6000" reads as 405, C, 6000. Exchanges with
    // four-digit contracts need %4s.
    const char* pattern = "%3s%c%10s";
    if (apiExchange == "SHFE" || apiExchange == "INE")
      pattern = "%4s%c%10s";
    else if (apiExchange == "DCE" || apiExchange == "GFEX" || apiExchange == "CFFEX")
      pattern = "%4s-%c-%10s";
    // Zeroed, with room for %10s and its NUL; whatever sscanf does not reach stays empty.
    char contract[11] = {}, flag = 0, strike[11] = {};
    std::sscanf(rest.c_str(), pattern, contract, &flag, strike);
    copy_field(record.ContractNo, field_text(contract));
    record.CallOrPutFlag = flag;
    copy_field(record.StrikePrice, field_text(strike));
  } else if (size_t tas = rest.find("TAS"); tas != std::string::npos) {
    // "cu2405TAS" arrives here as "2405TAS", and the contract is the part before the mark.
    record.CommodityType = 'B';
    copy_field(record.ContractNo, std::string_view(rest).substr(0, tas));
  } else {
    record.CommodityType = 'F';
    copy_field(record.ContractNo, rest);
  }
  AsciiUpper(letters);
  copy_field(record.CommodityNo, letters);
}

char spread_type(const TwoLeg& r) {
  // A type already set is returned unchanged; only 'N' or zero leads to the comparison below.
  if (r.CommodityType != 'N' && r.CommodityType != 0) return r.CommodityType;
  std::string_view c1 = field_text(r.ContractNo1), c2 = field_text(r.ContractNo2);
  std::string_view k1 = field_text(r.StrikePrice1), k2 = field_text(r.StrikePrice2);
  const char t1 = r.CallOrPutFlag1, t2 = r.CallOrPutFlag2;
  // Without a second contract it is a single leg, and the later tests may assume two.
  if (c2.empty()) return t1 == 'N' ? 'F' : 'O';
  if (t1 == 'N' && t2 == 'N') return c1 == c2 ? 'c' : 'm';
  // Both flags 'N' has been dealt with, so exactly one leg is an option here.
  if (t1 == 'N' || t2 == 'N') return 'P';
  if (c1 == c2 && k1 != k2 && t1 == t2) return t1 == 'C' ? 'u' : 'e';
  if (c1 != c2 && k1 == k2 && t1 == t2) return t1 == 'C' ? 'l' : 'r';
  // Takes pairs that fit no named spread, two identical legs included. What remains has one
  // contract and opposite flags: 2405 C 3000 with 2405 P 3000 gives 'd', with P 3100 'g'.
  if (c1 != c2 || t1 == t2) return 'O';
  return k1 == k2 ? 'd' : 'g';
}

bool contract_to_local(CommodityExchanges* memory, std::string_view sign, std::string_view apiExchange,
                       std::string_view code, TwoLeg& record, const LogLine& log) {
  SingleLeg first{};
  if (code.find('&') == std::string_view::npos) {
    // Starts from the record's own head, so fields that code_to_local does not write survive the
    // copy back.
    std::memcpy(&first, &record, sizeof first);
    code_to_local(memory, sign, apiExchange, code, first);
    std::memcpy(&record, &first, sizeof first);
    record.CallOrPutFlag2 = 'N';
    return true;
  }
  size_t blank = code.find(' ');
  // The prefix word is dropped and plays no part in the type: "SPD SR405&SR409" gives 'm' because
  // two different contracts without flags remain.
  std::string_view legs = blank == std::string_view::npos ? code : code.substr(blank + 1);
  std::vector<std::string> parts = Split(legs, '&');
  // "SR405&" ends here, as Split yields no final empty part. The record has not been touched yet.
  if (parts.size() < 2) {
    if (log)
      log(gateway::format_text("spreda split error, code: %s split: %c at %s(%d): func %s", std::string(code).c_str(),
                               '&', "xone_trade", __LINE__, "XOneTrade::contract_to_local"));
    return false;
  }
  std::memcpy(&first, &record, sizeof first);
  code_to_local(memory, sign, apiExchange, parts[0], first);
  SingleLeg second{};
  code_to_local(memory, sign, apiExchange, parts[1], second);
  std::memcpy(&record, &first, sizeof first);
  copy_field(record.ContractNo2, field_text(second.ContractNo));
  copy_field(record.StrikePrice2, field_text(second.StrikePrice));
  record.CallOrPutFlag2 = second.CallOrPutFlag;
  // The record still has the first leg's type, which spread_type would return as it is; 'N' makes
  // it compare the legs.
  record.CommodityType = 'N';
  record.CommodityType = spread_type(record);
  // The option has to be leg 1, since contract_to_api takes flag and strike of a 'P' from there.
  // The exchange goes through a copy, so no field is overwritten before it is read.
  if (record.CommodityType == 'P' && second.CommodityType == 'O') {
    TwoLeg swapped = record;
    copy_field(swapped.ContractNo1, field_text(record.ContractNo2));
    copy_field(swapped.StrikePrice1, field_text(record.StrikePrice2));
    swapped.CallOrPutFlag1 = record.CallOrPutFlag2;
    copy_field(swapped.ContractNo2, field_text(record.ContractNo1));
    copy_field(swapped.StrikePrice2, field_text(record.StrikePrice1));
    swapped.CallOrPutFlag2 = record.CallOrPutFlag1;
    record = swapped;
  }
  if (field_text(first.CommodityNo) != field_text(second.CommodityNo)) {
    std::string both = std::string(field_text(first.CommodityNo)) + "&" + std::string(field_text(second.CommodityNo));
    // Cut to 10 characters; the '&' is what contract_to_api looks for in type 'c'.
    copy_field(record.CommodityNo, std::string_view(both).substr(0, 10));
  }
  // Reached when the second leg has no contract digits, as in "cu2405&cu". It is only logged; the
  // record stays filled and the result is still true.
  if (record.CommodityType == 'F' && log)
    log(gateway::format_text("unvalid contract in ctpclassicgateway, code: %s at %s(%d): func %s",
                             PairCode(record).c_str(), "xone_trade", __LINE__, "XOneTrade::contract_to_local"));
  return true;
}

std::string contract_part(std::string_view code) { return OptionUnderlying(code); }

}  // namespace xone
