/*
 * Composes text keys from fill, position and contract fields by padding each part to a column and
 * joining them. The string versions do the work; the char-array versions turn null pointers into
 * empty text, call them and copy the result into a zeroed buffer. Nothing is stored between calls,
 * so equal input gives equal keys.
 */
#include "GatewayKeys.h"

#include <cstring>

namespace gateway {

namespace {

// Pads but never cuts: text wider than the column comes back whole and pushes later columns right.
std::string right_aligned(std::string_view text, size_t width, char pad) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), pad) + std::string(text);
}

// A missing letter becomes a blank, so a one-letter exchange still fills two columns.
char exchange_letter(std::string_view exchange, size_t i) { return i < exchange.size() ? exchange[i] : ' '; }

// Building a string_view from a null pointer is undefined, hence the test.
std::string_view safe(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

std::string fill_no(std::string_view tradingDate, std::string_view tradeId, std::string_view exchange, char direction) {
  std::string date = trimmed(tradingDate), id = trimmed(tradeId);
  // With an 8-character date, id "123" gives the date, five blanks and 123; a 9-character id drops
  // the date and gets seven blanks.
  std::string out = id.size() <= 8 ? right_aligned(date, 8, ' ') + right_aligned(id, 8, ' ') : right_aligned(id, 16, ' ');
  out += direction;
  out += exchange_letter(exchange, 0);
  out += exchange_letter(exchange, 1);
  // The usual length is 16 + 3 = 19, so an id of 18 or more characters loses exchange letters
  // here.
  if (out.size() > 20) out.resize(20);
  return out;
}

void fill_no(char out[21], const char* tradingDate, const char* tradeId, const char* exchange, char direction) {
  std::string text = fill_no(safe(tradingDate), safe(tradeId), safe(exchange), direction);
  std::memset(out, 0, 21);
  // At most 20 bytes are copied into the 21 zeroed ones, so the text stays terminated.
  std::memcpy(out, text.data(), text.size());
}

std::string position_no(char commodityType, std::string_view date, std::string_view tradeId, std::string_view exchange,
                        char direction, char hedge, int sequence) {
  std::string out(1, commodityType);
  out += right_aligned(trimmed(date), 8, ' ');
  out += right_aligned(trimmed(tradeId), 20, '0');
  out += direction;
  out += hedge;
  out += exchange_letter(exchange, 0);
  out += exchange_letter(exchange, 1);
  out += format_text("%08d", sequence);
  if (out.size() > 50) out.resize(50);
  return out;
}

void position_no(char out[51], char commodityType, const char* date, const char* tradeId, const char* exchange,
                 char direction, char hedge, int sequence) {
  std::string text = position_no(commodityType, safe(date), safe(tradeId), safe(exchange), direction, hedge, sequence);
  std::memset(out, 0, 51);
  std::memcpy(out, text.data(), text.size());
}

std::string contract_caret_key(const SingleLeg& leg) {
  std::string head = join_texts("^", {field_text(leg.Sign), field_text(leg.ExchangeNo), field_text(leg.CommodityNo)});
  std::string pair = join_texts("^", {field_text(leg.ContractNo), field_text(leg.StrikePrice)});
  std::string key = head;
  key += '^';
  // A zero type adds no character, since a zero byte inside the key would end it early for
  // C-string readers.
  if (leg.CommodityType) key += leg.CommodityType;
  key += '^';
  key += pair;
  key += '^';
  if (leg.CallOrPutFlag) key += leg.CallOrPutFlag;
  return key;
}

}  // namespace gateway
