/*
 * Translates status characters, bill dates and exchange codes into the hub's values through fixed
 * rules. The functions keep no state and do not call each other.
 */
#include "xone/Account.h"

#include <cstdio>
#include <cstring>

#include "xone/Text.h"

namespace xone {

char transfer_state(char status, int error) {
  if (status == '0') return error != 0 ? 'F' : 'S';
  if (status == '1') return 's';
  return error != 0 ? 'F' : 'N';
}

char trade_state_of(char status) {
  switch (status) {
    case '0': return 'R';
    case '1': return '4';
    case '2': return '3';
    case '3': return '1';
    case '4': return '6';
    case '5': return '2';
    case '6': return '5';
    default: return 0;
  }
}

std::string bill_date_text(std::string_view date, char billType) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return {};
  std::tm day{};
  if (!ParseTime(std::string(date).c_str(), "%Y-%m-%d", &day)) return {};
  char text[16];
  // 2024-05-06 gives "202405" for 'M' and "20240506" otherwise.
  std::strftime(text, sizeof text, billType == 'M' ? "%Y%m" : "%Y%m%d", &day);
  return text;
}

int exchange_clock_index(std::string_view localExchange) {
  // The position in this list is the result (DCE gives 2), so reordering it changes every caller's
  // index.
  static constexpr const char* kOrder[5] = {"SHFE", "CFFEX", "DCE", "ZCE", "INE"};
  for (int i = 0; i < 5; ++i)
    if (localExchange == kOrder[i]) return i;
  return -1;
}

}  // namespace xone
