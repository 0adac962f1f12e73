// The stock-option build's position book rules, the key texts of its rate,
// settle-price, lock and today-open tables, and the text splits of its
// pushes. No state; any thread. Texts are GBK.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "GatewayPositions.h"
#include "korvane/TradeApi.h"

namespace ufxetf {

// A contract's key text (the settle-price table's key): "%c%%m1%%ot1%%p1%"
// for an option, or for a contract that is no future and has a strike, else
// "%c%%m1%".
std::string contract_key_text(const korvane::TLegKey& leg);

// The book's keys: a position's group (SHFE/INE 'C', the hedge but on ZCE,
// the side, the contract) and a fill's group (the group it opens into, or
// the one it closes); queried entries "0...", fill-opened "1..." by fill
// number, with the MA-hedge / combination digit on ZCE.
std::string position_group_key(const korvane::TPosition& p);
std::string fill_group_key(const korvane::TMatch& f);
std::string position_entry_key(const korvane::TPosition& p);
std::string fill_entry_key(const korvane::TMatch& f);
// The last 8 characters of a number, the whole of a shorter one.
std::string close_tail(const std::string& no);

// The today-open table's key of a fill ("%s %c" of its contract key text and
// the position side, the hedge but on ZCE); empty for an option, which is
// not booked.
std::string today_open_key(const korvane::TMatch& f);

// The lock table's key of an underlying: exchange, commodity and contract.
std::string lock_key_text(const korvane::TLegKey& leg);

// The five parts of a broker message (push 32): date, time, sender, title
// (two bytes after its separator skipped), content. False when the text
// ends before the title's skip is made.
struct MessageParts {
  std::string date, time, sender, title, content;
};
bool split_message(std::string_view text, MessageParts* out);

// The exchange-state push: exchange type up to the first separator, the
// state byte after it, the code from six bytes after the state byte to the
// next separator. False without a separator or a state byte.
struct StatePushParts {
  std::string type;
  char state = 0;
  std::string code;
};
bool split_state_push(std::string_view text, StatePushParts* out);

}  // namespace ufxetf
