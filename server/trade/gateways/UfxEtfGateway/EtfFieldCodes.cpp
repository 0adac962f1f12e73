/*
 * Translates order fields between the counter's codes and the hub's letters, and turns time
 * numbers into clock texts. An unknown code becomes 'N', or an empty text on the way out. The
 * order type does not survive a round trip in every case: 'B' is sent as "0", which reads back as
 * '2' unless the buy/sell code is '6', and "OTE" reads back as 'N'.
 */
#include "EtfFieldCodes.h"

#include <cstdio>
#include <initializer_list>

#include "EtfCodes.h"
#include "GatewayText.h"

namespace ufxetf {

namespace {

std::string Two(std::string_view part) {
  std::string out(part);
  while (out.size() < 2) out.insert(out.begin(), '0');
  return out;
}

}  // namespace

char order_type_from_prop(std::string_view prop, char entrustBs) {
  if (entrustBs == '6') return 'B';
  if (prop == "OTU") return entrustBs == '1' ? 'Q' : 'R';
  if (is_one_of(prop, {"F0", "F7", "0", "7"})) return '2';
  if (is_one_of(prop, {"F4", "4"})) return '4';
  if (is_one_of(prop, {"F1", "FH", "FG", "1", "H", "G"})) return '1';
  if (is_one_of(prop, {"F2", "2"})) return '3';
  if (is_one_of(prop, {"FA", "A"})) return 'C';
  if (is_one_of(prop, {"FB", "B"})) return 'D';
  return 'N';
}

std::string prop_from_order_type(const korvane::TOrderInsert& o) {
  const std::string_view e = gateway::field_text(o.Contract.ExchangeNo);
  // Combinations are settled before the order type is looked at; for them it matters on ZCE alone,
  // where 'C' gives "FA".
  switch (o.Contract.CommodityType) {
    case 'c': case 'd': case 'g': case 'm':
      if (e == "ZCE") return o.OrderType == 'C' ? "FA" : "F7";
      return "F0";
    default: break;
  }
  switch (o.OrderType) {
    case '1':
      if (e != "CFFEX") return "F1";
      // CFFEX alone tells best prices apart: 1 gives "FH", 5 gives "FG", any other number "F1".
      return o.BestPrice == 1 ? "FH" : o.BestPrice == 5 ? "FG" : "F1";
    case '2': case 'B': return "0";
    case '3': return "F2";
    case '4': return "F4";
    case '5': return "OTE";
    case '6': return "FE";
    case '7': return "FC";
    case '8': return "FF";
    case 'D': return "FB";
    default: return "";
  }
}

char offset_from_entrust_oc(char oc) {
  switch (oc) {
    case '4': return 'T';
    case 'C': return 'C';
    case 'O': return 'O';
    default: return 'N';
  }
}

char order_state_from_status(char status, int filled) {
  switch (status) {
    case '0': case '1': return '2';
    case '2': return '4';
    case '3': return '7';
    case '5': return 'A';
    // With something filled, '6' ends in the same state as '5'; with nothing filled it has a state
    // of its own.
    case '6': return filled > 0 ? 'A' : '9';
    case '7': return '5';
    case '8': return '6';
    case '9': return 'B';
    default: return 'N';  // '4' among them
  }
}

char exercise_state_from_status(char status) {
  switch (status) {
    case '0': case '1': return '2';
    case '2': return 'E';
    case '3': return '7';
    case '6': return '9';
    case '9': return 'B';
    default: return 'N';
  }
}

std::string time_number_to_text(int number) {
  char digits[16];
  // Padding gives at least six characters, so the cuts below stay inside the text: 93005 becomes
  // "093005" and then 09:30:05.
  std::snprintf(digits, sizeof digits, "%06d", number);
  const std::string_view t(digits);
  std::string_view h, m, s;
  // Eight digits mean a one-digit hour with milliseconds: 93005123 is 09:30:05. Nine digits, such
  // as 103005123, take the other branch and give 10:30:05.
  if (t.size() == 8) {
    h = t.substr(0, 1);
    m = t.substr(1, 2);
    s = t.substr(3, 2);
  } else {
    h = t.substr(0, 2);
    m = t.substr(2, 2);
    s = t.substr(4, 2);
  }
  return Two(h) + ":" + Two(m) + ":" + Two(s);
}

}  // namespace ufxetf
