/*
 * Builds the texts by which positions, fills, locks and today's opens find each other in their
 * tables, and cuts two kinds of push text into parts. Group keys say which positions a fill
 * belongs with, entry keys name one record within the book, and a leading '0' or '1' keeps queried
 * entries apart from filled ones. Position, fill and today-open keys share contract_key_text, so a
 * change to that text moves them together.
 */
#include "EtfBook.h"

#include <cstring>

#include "GatewayText.h"

namespace ufxetf {

namespace {

// Stops at the field's width as well as at a zero byte, since a field filled to its last byte
// carries no terminator.
std::string FieldOf(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(field, n);
}
#define ETF_FIELD(f) FieldOf((f), sizeof(f))

bool KeepsTodayApart(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

char Opposite(char side) { return side == 'B' ? 'S' : 'B'; }

// The ZCE digit: MA hedged '2', a combination '1', else '0'.
char ZceDigit(const char* commodity, size_t width, char hedge, bool combined) {
  if (FieldOf(commodity, width) == "MA" && hedge == 'B') return '2';
  return combined ? '1' : '0';
}

}  // namespace

std::string contract_key_text(const korvane::TLegKey& leg) {
  gateway::SingleLeg single{};
  static_assert(sizeof(korvane::TLegKey) == sizeof(gateway::SingleLeg) - sizeof single.Sign);
  // One copy fills the fields from ExchangeNo on, so TLegKey must follow SingleLeg's field order
  // after Sign. The assertion checks the size alone; two swapped fields would pass it and still
  // spoil the keys.
  std::memcpy(single.ExchangeNo, &leg, sizeof leg);
  const bool strike = leg.StrikePrice1[0] != 0;
  const bool option = leg.CommodityType == 'O' || (leg.CommodityType != 'F' && strike);
  return gateway::expand_template(single, option ? "%c%%m1%%ot1%%p1%" : "%c%%m1%");
}

std::string position_group_key(const korvane::TPosition& p) {
  const std::string exchange = ETF_FIELD(p.Contract.ExchangeNo);
  std::string key = KeepsTodayApart(exchange) ? "C" : "";
  if (exchange != "ZCE") key += p.Hedge;
  key += p.Direct;
  return key + contract_key_text(p.Contract);
}

std::string fill_group_key(const korvane::TMatch& f) {
  const std::string exchange = ETF_FIELD(f.Contract.ExchangeNo);
  const bool open = f.Offset == 'O';
  std::string key;
  // A closing fill must land on the key of the position it closes. On SHFE a sell with offset 'C'
  // and hedge 'T' gives "CTB" and the contract, just what position_group_key gives a queried long
  // position. An opening fill goes to the 'T' group instead.
  if (KeepsTodayApart(exchange)) key += open ? 'T' : f.Offset;
  if (exchange != "ZCE") key += f.Hedge;
  key += open ? f.Direct : Opposite(f.Direct);
  return key + contract_key_text(f.Contract);
}

std::string position_entry_key(const korvane::TPosition& p) {
  std::string key = "0";
  // On ZCE a hedged 'B' position in MA numbered 123 becomes "02123"; on another exchange it is
  // "0123".
  if (ETF_FIELD(p.Contract.ExchangeNo) == "ZCE")
    key += ZceDigit(p.Contract.CommodityNo, sizeof p.Contract.CommodityNo, p.Hedge, p.IsCombDerived == 'Y');
  return key + ETF_FIELD(p.PositionNo);
}

std::string fill_entry_key(const korvane::TMatch& f) {
  std::string key = "1";
  if (ETF_FIELD(f.Contract.ExchangeNo) == "ZCE") {
    // A fill without its order counts as one leg here.
    const bool twoLegs = f.Order != nullptr && f.Order->Insert.Contract.ContractNo2[0] != 0;
    key += ZceDigit(f.Contract.CommodityNo, sizeof f.Contract.CommodityNo, f.Hedge, twoLegs);
  }
  return key + ETF_FIELD(f.MatchNo);
}

std::string close_tail(const std::string& no) { return no.size() > 8 ? no.substr(no.size() - 8) : no; }

std::string today_open_key(const korvane::TMatch& f) {
  if (f.Contract.CommodityType == 'O') return std::string();
  // A close is turned to the side it closes, so opens and closes of one position share a key.
  const char side = f.Offset == 'O' ? f.Direct : Opposite(f.Direct);
  std::string key = contract_key_text(f.Contract) + " " + side;
  if (ETF_FIELD(f.Contract.ExchangeNo) != "ZCE") key += f.Hedge;
  return key;
}

std::string lock_key_text(const korvane::TLegKey& leg) {
  return ETF_FIELD(leg.ExchangeNo) + ETF_FIELD(leg.CommodityNo) + ETF_FIELD(leg.ContractNo1);
}

bool split_message(std::string_view text, MessageParts* out) {
  // Every part ends at the next separator or at the text's end; nothing is
  // read past the end.
  const size_t end = text.find('\0') == std::string_view::npos ? text.size() : text.find('\0');
  text = text.substr(0, end);
  size_t at = 0;
  auto part = [&](std::string* into) {
    if (at > text.size()) {
      into->clear();
      return;
    }
    const size_t stop = text.find('\x01', at);
    *into = std::string(text.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
    // One past the size means nothing is left. A text ending in a separator stops exactly at the
    // size, so its last part is empty but present.
    at = stop == std::string_view::npos ? text.size() + 1 : stop + 1;
  };
  // These parts are written even when the result is then false.
  part(&out->date);
  part(&out->time);
  part(&out->sender);
  // The title's first two bytes are the counter's marks, skipped whatever
  // they are; a text that ends within them carries no message.
  if (at + 2 > text.size()) return false;
  at += 2;
  part(&out->title);
  part(&out->content);
  return true;
}

bool split_state_push(std::string_view text, StatePushParts* out) {
  const size_t sep = text.find('\x01');
  // Both refusals come before the first write to out.
  if (sep == std::string_view::npos || sep + 1 >= text.size()) return false;
  out->type = std::string(text.substr(0, sep));
  out->state = text[sep + 1];
  // With "F1" before the separator, sep is 2, the state byte is at 3 and the code starts at 9; the
  // five bytes between are passed over. A text ending sooner gives an empty code and still
  // succeeds.
  const size_t from = sep + 1 + 6;
  out->code.clear();
  if (from < text.size()) {
    const size_t stop = text.find('\x01', from);
    out->code = std::string(text.substr(from, stop == std::string_view::npos ? std::string_view::npos : stop - from));
  }
  return true;
}

}  // namespace ufxetf
