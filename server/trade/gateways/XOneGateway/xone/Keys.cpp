/*
 * Builds the key texts of orders, positions and sessions and uses them to find the hub order
 * behind an API record. The same key has to come out whenever an order is stored and looked up, so
 * local ids are read as numbers first, which drops differences in padding. Short keys pass through
 * one formatter that cuts them at 20 characters; descriptions do not.
 */
#include "xone/Keys.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ModuleLanguage.h"
#include "platform/TraditionalChinese.h"

namespace xone {

namespace {

// Works on a copy because strtol needs a terminating zero, which a view may lack. "  0057" gives
// 57, and a text without digits gives 0.
long number_of(std::string_view text) {
  std::string copy(text);
  return std::strtol(copy.c_str(), nullptr, 10);
}

std::string bounded(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string bounded(const char* format, ...) {
  char buf[21];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // n is the length the full text would have had, so it may exceed the buffer; buf then holds the
  // first 20 characters.
  return n < 0 ? std::string() : std::string(buf);
}

}  // namespace

std::string OwnSessionKey(int front, unsigned session) { return gateway::format_text("%d^%u", front, session); }

// Local id "57", trader "T1" and kind 'o' give "000000000057T1o". Twelve digits and the kind leave
// the trader id 7 of the 20 characters.
std::string OrderSystemKey(std::string_view localId, std::string_view traderId, char kind) {
  std::string trader(traderId);
  return bounded("%012ld%s%c", number_of(localId), trader.c_str(), kind);
}

std::string SelfCloseKey(std::string_view localId, char kind) {
  return bounded("%019ld%c", number_of(localId), kind);
}

std::string PositionKey(std::string_view first, std::string_view contract, char direction, const char letters[2]) {
  std::string a = Trim(first), c = Trim(contract);
  if (c.size() < 9) return bounded("%8s%8s%c%c%c", a.c_str(), c.c_str(), direction, letters[0], letters[1]);
  return bounded("%16s%c%c%c", c.c_str(), direction, letters[0], letters[1]);
}

std::string PositionDescription(std::string_view first, std::string_view contract, std::string_view text1,
                                std::string_view text2, char letter1, char letter2) {
  std::string a = Trim(first), c = Trim(contract), t1(text1), t2(text2);
  if (c.size() < 9)
    return gateway::format_text("%8s%8s %s %s %c %c", a.c_str(), c.c_str(), t1.c_str(), t2.c_str(), letter1, letter2);
  return gateway::format_text("%16s %s %s %c %c", c.c_str(), t1.c_str(), t2.c_str(), letter1, letter2);
}

// The search for the cut starts after the first digit, so a 'C' or 'P' in the product code does
// not end the text: "CF409C14000" gives "CF409".
std::string OptionUnderlying(std::string_view contract) {
  size_t blank = contract.find(' ');
  size_t start = blank == std::string_view::npos ? 0 : blank + 1;
  size_t digit = contract.find_first_of("0123456789");
  size_t end = contract.size();
  if (digit != std::string_view::npos) {
    size_t cut = contract.find_first_of("CP-", digit + 1);
    if (cut != std::string_view::npos) end = cut;
  }
  // A digit before the blank can put the cut ahead of start; unsigned end - start would then wrap
  // round to a huge length.
  if (end < start) end = start;
  std::string out(contract.substr(start, end - start));
  if (out.size() > 50) out.resize(50);
  return out;
}

korvane::TOrder* FindHubOrder(korvane::ITradeData* data, const OwnSession& isOwn, const char* sign, int front,
                              unsigned session, std::string_view orderRef, std::string_view localId,
                              std::string_view traderId, char kind) {
  return FindHubOrderByNo(data, isOwn, sign, front, session, orderRef, OrderSystemKey(localId, traderId, kind));
}

korvane::TOrder* FindHubOrderByNo(korvane::ITradeData* data, const OwnSession& isOwn, const char* sign, int front,
                                  unsigned session, std::string_view orderRef, const std::string& orderNo) {
  if (data == nullptr) return nullptr;
  // An own record carries the reference OrderRef wrote, so it reads back as the hub's order id.
  // Other sessions number their orders independently, hence the lookup by order number for them.
  if (isOwn && isOwn(OwnSessionKey(front, session))) {
    long id = number_of(orderRef);
    return id > 0 ? data->GetOrder(static_cast<std::uint32_t>(id)) : nullptr;
  }
  return data->FindOrderByNo(orderNo.c_str(), sign != nullptr ? sign : "");
}

int TraditionalInPlace(char text[201]) {
  if (text == nullptr || !platform::WantsTraditional(gateway::module_language())) return 0;
  gateway::to_traditional(text);
  return static_cast<int>(strnlen(text, 200));
}

}  // namespace xone
