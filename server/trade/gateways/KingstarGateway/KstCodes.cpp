/*
 * Translates contract codes, exchange and currency names and dates between the kit's form and the
 * hub's. KitCodeToKey splits the code of a single contract into a key; ContractToLocal runs it on
 * both legs of a combination and derives the combination's type letter by comparing them.
 * KeyToKitCode goes the other way and picks the code's prefix and shape from that letter, so the
 * letters in the two must stay in step. Parsing also teaches CommodityExchanges, a locked map,
 * which exchange a commodity belongs to.
 */
#include "KstCodes.h"

#include <cctype>
#include <cstring>

#include "KstTrade.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

// Only this one exchange is named differently on the two sides; every other name, an empty one
// included, passes unchanged.
std::string ToHubExchange(std::string_view kit) { return kit == "CZCE" ? "ZCE" : std::string(kit); }
std::string ToKitExchange(std::string_view hub) { return hub == "ZCE" ? "CZCE" : std::string(hub); }
// The same pattern for currencies: "RMB" becomes "CNY", and ToKitCurrency reverses it.
std::string ToHubCurrency(std::string_view kit) { return kit == "RMB" ? "CNY" : std::string(kit); }
std::string ToKitCurrency(std::string_view hub) { return hub == "CNY" ? "RMB" : std::string(hub); }

// "20260513" becomes "2026-05-13". Text of any other length is returned as it is, so an empty day
// stays empty and a dashed one is not split again.
std::string ToHubDate(std::string_view day) {
  if (day.size() != 8) return std::string(day);
  return std::string(day.substr(0, 4)) + "-" + std::string(day.substr(4, 2)) + "-" + std::string(day.substr(6, 2));
}

std::string ToHubDateTime(std::string_view day, std::string_view time) {
  return ToHubDate(day) + " " + std::string(time);
}

// Takes everything before the first digit: "rb2605" gives "rb", and a code without digits is
// returned whole. The cast matters because isdigit is undefined for negative char values.
std::string CommodityLetters(std::string_view code) {
  size_t n = 0;
  while (n < code.size() && !std::isdigit(static_cast<unsigned char>(code[n]))) ++n;
  return std::string(code.substr(0, n));
}

// The first exchange learnt for a commodity stays: emplace does not overwrite, so a different one
// is taken only after Clear. Empty names are ignored.
void CommodityExchanges::Learn(const std::string& commodity, const std::string& exchange) {
  if (commodity.empty() || exchange.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  map_.emplace(commodity, exchange);
}

// Returns a copy, so the result stays valid once the lock is released. An unknown commodity gives
// "NONE", not an empty string; the match is case-sensitive.
std::string CommodityExchanges::Get(const std::string& commodity) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = map_.find(commodity);
  return it != map_.end() ? it->second : "NONE";
}

void CommodityExchanges::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  map_.clear();
}

// Expects a zeroed record, since fields the code does not supply are left untouched. SHFE "rb2605"
// gives commodity RB, type 'F' and month 2605. With an empty code only the Sign, the exchange and
// the 'N' flag are set. The map may be null when nothing is to be learnt.
void KitCodeToKey(CommodityExchanges* exchanges, std::string_view sign, std::string_view kitExchange,
                  std::string_view code, gateway::TwoLeg& record) {
  record.CallOrPutFlag1 = 'N';
  copy_field(record.Sign, sign);
  const std::string exchange = ToHubExchange(kitExchange);
  copy_field(record.ExchangeNo, exchange);
  if (code.empty()) return;
  std::string commodity = CommodityLetters(code);
  const std::string rest(code.substr(commodity.size()));
  std::string month;
  const bool dashless = kitExchange != "SHFE" && kitExchange != "DCE" && kitExchange != "CFFEX" &&
                        kitExchange != "INE" && kitExchange != "GFEX" && code.find("MS") != std::string_view::npos;
  if (rest.find_first_of("CP") != std::string::npos && dashless) {
    // "2605MSC5000": six characters of month, the option type, the strike.
    record.CommodityType = 'O';
    // For this example the month is "2605MS", the flag 'C' at position 6 and the strike "5000"
    // from position 7. The size tests let a shortened code through with the missing parts unset.
    month = rest.substr(0, 6);
    if (rest.size() > 6) record.CallOrPutFlag1 = rest[6];
    if (rest.size() > 7) copy_field(record.StrikePrice1, std::string_view(rest).substr(7, 10));
  } else if (rest.find_first_of("CP") != std::string::npos) {
    // "2605-C-3000": the month, the option type and the strike.
    record.CommodityType = 'O';
    const size_t dash = rest.find('-');
    month = rest.substr(0, std::min<size_t>(dash == std::string::npos ? rest.size() : dash, 4));
    if (dash != std::string::npos && dash + 1 < rest.size()) {
      record.CallOrPutFlag1 = rest[dash + 1];
      // In "2605-C-3000" the dash is at 4, so the strike starts at 7. The test is needed because
      // substr throws when the start lies beyond the end, as it would for "2605-C".
      if (dash + 3 <= rest.size()) copy_field(record.StrikePrice1, std::string_view(rest).substr(dash + 3, 10));
    }
  } else if (rest.size() > 3 && rest.compare(rest.size() - 3, 3, "TAS") == 0) {
    // "2605TAS" is cut to the month "2605"; KeyToKitCode puts the tail back for type 'B'.
    record.CommodityType = 'B';
    month = rest.substr(0, rest.size() - 3);
  } else {
    record.CommodityType = 'F';
    month = rest;
  }
  // The hub's key holds this exchange's month without the first year digit: "2605" becomes "605",
  // and "2605MS" becomes "605MS". KeyToKitCode widens it again.
  if (kitExchange == "CZCE" && !month.empty()) month.erase(0, 1);
  copy_field(record.ContractNo1, std::string_view(month).substr(0, 10));
  gateway::upper_ascii(commodity);
  copy_field(record.CommodityNo, std::string_view(commodity).substr(0, 10));
  // Learnt in upper case and read back from the field, so the map's key is exactly what the record
  // holds.
  if (exchanges != nullptr) exchanges->Learn(std::string(field_text(record.CommodityNo)), exchange);
}

// Fills the record from a single code or a combination. It returns false, with a message in log if
// one is given, only when a leg beside the '&' is empty; the record is then still untouched.
bool ContractToLocal(CommodityExchanges* exchanges, std::string_view sign, std::string_view kitExchange,
                     std::string_view code, gateway::TwoLeg& record, std::string* log) {
  if (code.find('&') == std::string_view::npos) {
    KitCodeToKey(exchanges, sign, kitExchange, code, record);
    record.CallOrPutFlag2 = 'N';
    return true;
  }
  std::string_view legs = code;
  // Drops the prefix: "SP m2605&m2609" leaves "m2605&m2609". The type is worked out from the legs,
  // not from the prefix.
  if (size_t blank = legs.find(' '); blank != std::string_view::npos) legs = legs.substr(blank + 1);
  const size_t amp = legs.find('&');
  if (amp == 0 || amp + 1 >= legs.size()) {
    if (log != nullptr) *log = format_text("spreda split error, code: %s split: %c", std::string(code).c_str(), '&');
    return false;
  }
  const std::string_view one = legs.substr(0, amp), two = legs.substr(amp + 1);
  // The second leg needs a record of its own, because KitCodeToKey writes only first-leg fields.
  // Its month, strike and flag are then moved to the second-leg fields.
  gateway::TwoLeg second{};
  KitCodeToKey(exchanges, sign, kitExchange, one, record);
  KitCodeToKey(exchanges, sign, kitExchange, two, second);
  std::memcpy(record.ContractNo2, second.ContractNo1, sizeof record.ContractNo2);
  std::memcpy(record.StrikePrice2, second.StrikePrice1, sizeof record.StrikePrice2);
  record.CallOrPutFlag2 = second.CallOrPutFlag1;
  const bool option1 = record.CallOrPutFlag1 != 'N', option2 = record.CallOrPutFlag2 != 'N';
  const bool sameMonth = field_text(record.ContractNo1) == field_text(record.ContractNo2);
  const bool sameStrike = field_text(record.StrikePrice1) == field_text(record.StrikePrice2);
  const bool sameKind = record.CallOrPutFlag1 == record.CallOrPutFlag2;
  // This value stands when exactly one leg is an option, the case no branch below handles.
  char type = 'P';
  // Tested first, since two identical futures would otherwise be taken for 'c' and two identical
  // options for 'O'.
  if (one == two) {
    type = 'J';
  } else if (option1 && option2) {
    // With the same month and kind but different strikes, calls give 'u' and puts 'e'.
    // "m2605-C-3000&m2605-P-3000" has the same month and strike but different kinds, so it gives
    // 'd'; with unequal strikes it would be 'g'.
    if (sameMonth && !sameStrike && sameKind) type = record.CallOrPutFlag1 == 'C' ? 'u' : 'e';
    else if (!sameMonth && sameStrike && sameKind) type = record.CallOrPutFlag1 == 'C' ? 'l' : 'r';
    else if (sameMonth && !sameKind) type = sameStrike ? 'd' : 'g';
    else type = 'O';
  } else if (!option1 && !option2) {
    // Two legs of the same month that are not identical give 'c', as in "y2605&m2605"; different
    // months give 'm'.
    type = sameMonth ? 'c' : 'm';
  }
  record.CommodityType = type;
  if (field_text(record.CommodityNo) != field_text(second.CommodityNo))
    copy_field(record.CommodityNo, format_text("%s&%s", std::string(field_text(record.CommodityNo)).c_str(),
                                               std::string(field_text(second.CommodityNo)).c_str())
                                       .substr(0, 10));
  return true;
}

// Rebuilds the kit's code from a key. An exchange or type it does not know gives an empty string,
// so callers must be ready for one. The trading year is used only for ZCE months.
std::string KeyToKitCode(const gateway::TwoLeg& record, int tradingYear) {
  const std::string_view exchange = field_text(record.ExchangeNo);
  std::string commodity(field_text(record.CommodityNo));
  std::string m1(field_text(record.ContractNo1)), m2(field_text(record.ContractNo2));
  if (exchange == "DCE" || exchange == "SHFE" || exchange == "INE" || exchange == "GFEX") {
    // KitCodeToKey raised the letters to upper case; these four exchanges get lower case back,
    // while ZCE and CFFEX keep the key's letters.
    for (char& c : commodity) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (exchange == "ZCE") {
    // The three-digit month, also before a tail such as "MS" (605MS).
    const auto widen = [&](std::string& m) {
      // Exactly three leading digits are required, so a month that already has four is left alone.
      // Of "605MS" only "605" is expanded, and the tail is put back behind it.
      const bool threeDigits = m.size() >= 3 && std::isdigit(static_cast<unsigned char>(m[0])) &&
                               std::isdigit(static_cast<unsigned char>(m[1])) &&
                               std::isdigit(static_cast<unsigned char>(m[2])) &&
                               (m.size() == 3 || !std::isdigit(static_cast<unsigned char>(m[3])));
      if (threeDigits) m = ExpandYearDigit(m.substr(0, 3), tradingYear) + m.substr(3);
    };
    widen(m1);
    widen(m2);
  } else if (exchange != "CFFEX") {
    return {};
  }
  const bool zce = exchange == "ZCE";
  // Points into commodity, which must not be changed from here on.
  const char* a = commodity.c_str();
  const std::string s1(field_text(record.StrikePrice1)), s2(field_text(record.StrikePrice2));
  const char t1 = record.CallOrPutFlag1, t2 = record.CallOrPutFlag2;
  std::string code;
  switch (record.CommodityType) {
    case 'B': code = format_text("%s%sTAS", a, m1.c_str()); break;
    case 'F': code = format_text("%s%s", a, m1.c_str()); break;
    case 'O':
      // An "MS" month is written without dashes, the same form KitCodeToKey recognises.
      code = m1.find("MS") != std::string::npos ? format_text("%s%s%c%s", a, m1.c_str(), t1, s1.c_str())
                                                 : format_text("%s%s-%c-%s", a, m1.c_str(), t1, s1.c_str());
      break;
    case 'J':
      if (zce) code = format_text("SPD %s%s&%s%s", a, m1.c_str(), a, m2.c_str());
      else if (t1 == 'N') code = format_text("SPL %s%s&%s%s", a, m1.c_str(), a, m2.c_str());
      else code = format_text("OPL %s%s-%c-%s&%s%s-%c-%s", a, m1.c_str(), t1, s1.c_str(), a, m1.c_str(), t1, s1.c_str());
      break;
    case 'P': code = format_text("BFO %s%s-%c-%s&%s%s", a, m1.c_str(), t1, s1.c_str(), a, m1.c_str()); break;
    case 'c': {
      // ContractToLocal joined two different commodities as "Y&M"; they are parted here so that
      // each gets its own month. Without an '&' the second name is empty.
      const size_t amp = commodity.find('&');
      const std::string first = commodity.substr(0, amp);
      const std::string second = amp == std::string::npos ? std::string() : commodity.substr(amp + 1);
      code = format_text(zce ? "IPS %s%s&%s%s" : "SPC %s%s&%s%s", first.c_str(), m1.c_str(), second.c_str(),
                         m2.c_str());
      break;
    }
    case 'm': code = format_text(zce ? "SPD %s%s&%s%s" : "SP %s%s&%s%s", a, m1.c_str(), a, m2.c_str()); break;
    case 'd': case 'e': case 'g': case 'l': case 'r': case 'u': {
      // 'l' and 'r' share "CAS": whether they are calls or puts shows only in the option flags
      // written in the legs.
      const char* prefix = record.CommodityType == 'd'   ? "STD"
                           : record.CommodityType == 'e' ? "BER"
                           : record.CommodityType == 'g' ? "STG"
                           : record.CommodityType == 'u' ? "BUL"
                                                         : "CAS";
      const std::string key(field_text(record.CommodityNo));
      code = format_text("%s %s%s-%c-%s&%s%s-%c-%s", prefix, key.c_str(), std::string(field_text(record.ContractNo1)).c_str(),
                         t1, s1.c_str(), key.c_str(), std::string(field_text(record.ContractNo2)).c_str(), t2,
                         s2.c_str());
      break;
    }
    default: return {};
  }
  return code.substr(0, 99);
}

// Shortens a code to its contract part: the prefix up to the blank goes, and so does everything
// from the first 'C', 'P' or '-' that directly follows a digit. "m2605-C-3000" gives "m2605",
// while "SP m2605&m2609" keeps both legs.
std::string CalcParamCode(std::string_view code) {
  if (size_t blank = code.find(' '); blank != std::string_view::npos) code = code.substr(blank + 1);
  size_t n = 0;
  for (; n < code.size(); ++n) {
    const char c = code[n];
    // The digit before it is what marks an option part; without that test the letters of a
    // commodity such as "CF" or "PP" would end the code too early.
    if ((c == 'C' || c == 'P' || c == '-') && n > 0 && std::isdigit(static_cast<unsigned char>(code[n - 1]))) break;
  }
  return std::string(code.substr(0, std::min<size_t>(n, 50)));
}

}  // namespace kingstar
