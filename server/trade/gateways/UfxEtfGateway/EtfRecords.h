// The fixed values of the order and fill records the stock-option build
// reports, the counter's one-letter codes read into them, and the reading
// of a push's "QH" text by position. No state; any thread.
#pragma once
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "GatewayText.h"
#include "korvane/TradeApi.h"

namespace ufxetf {

// The one-letter flags every order the build reports carries: the force
// close and the second offset, the trigger and strategy letters, the
// cancel-exclusion and hidden flags.
inline void mark_order_flags(korvane::TOrder& r) {
  korvane::TOrderInsert& in = r.Insert;
  in.ForceClose = in.Offset2 = in.StrategyType = in.TriggerMode = in.TriggerCondition = 'N';
  r.StateFlag1 = r.IsDeleted = 'N';
}
// The flags and both order currencies "CNY".
inline void mark_order_fixed(korvane::TOrder& r) {
  mark_order_flags(r);
  gateway::copy_field(r.OrderCurrencyNo, "CNY");
  gateway::copy_field(r.OrderCurrencyNo2, "CNY");
}
inline void mark_fill_fixed(korvane::TMatch& f) {
  f.MatchWay = 'E';
  f.Deleted = f.MatchFlag3 = f.MatchFlag4 = 'N';
  gateway::copy_field(f.CurrencyNo, "CNY");
  gateway::copy_field(f.CurrencyNo2, "CNY");
}
// 'E' for an order of no way yet or of 'U'; another way stays.
inline void settle_order_way(korvane::TOrder& r) {
  if (r.Insert.OrderWay == 'U' || r.Insert.OrderWay == 0) r.Insert.OrderWay = 'E';
}

// "entrust_bs" '1' 'B', '2' 'S'; "covered_flag" '1' 'R' (covered), else 'T';
// "hedge_type" '0' 'T', '1' 'B', '2' 'S'.
inline char direct_from_bs(char bs) { return bs == '1' ? 'B' : bs == '2' ? 'S' : 'N'; }
inline char hedge_from_covered(char flag) { return flag == '1' ? 'R' : 'T'; }
inline char hedge_from_type(char h) { return h == '0' ? 'T' : h == '1' ? 'B' : h == '2' ? 'S' : 'N'; }

// A number with a format ("%010d", "E%010d", ...).
inline std::string numbered(const char* format, int value) { return gateway::format_text(format, value); }

// A push text's fields by their 0-based positions: separated by the byte 1,
// except the one-character positions, each of which takes exactly its
// character and the separator after it. Positions past the end are empty.
class QhFields {
 public:
  QhFields(std::string_view text, std::initializer_list<size_t> singles) {
    size_t at = 0;
    for (size_t pos = 0; at < text.size(); ++pos) {
      bool single = false;
      for (size_t s : singles) single = single || s == pos;
      if (single) {
        fields_.emplace_back(text.substr(at, 1));
        at += 2;
        continue;
      }
      const size_t end = text.find('\x01', at);
      fields_.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
  }
  std::string Text(size_t pos) const { return pos < fields_.size() ? fields_[pos] : std::string(); }
  int Int(size_t pos) const { return std::atoi(Text(pos).c_str()); }
  char Char(size_t pos) const {
    const std::string t = Text(pos);
    return t.empty() ? '\0' : t[0];
  }
  size_t size() const { return fields_.size(); }

 private:
  std::vector<std::string> fields_;
};

}  // namespace ufxetf
