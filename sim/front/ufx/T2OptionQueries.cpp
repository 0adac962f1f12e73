// The stock-option counter's own query answers of a UFX session: the option
// positions 338023 as they stood at the start of the day, the lock
// positions 338030, the exchange states 338313 and clocks 330852 of the
// stock exchanges. Paged answers carry "position_str", the row's number
// zero-padded, and continue after the number sent.
#include <cstdio>
#include <cstring>

#include "T2Session.h"

namespace simfront {

namespace {

using OptionRow = AnswerRow;

std::string OptionNum(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.10g", v);
  return out;
}


std::string StockExchangeType(const std::string& exchange) { return exchange == "SZSE" ? "2" : "1"; }

template <size_t N>
std::string OptionText(const char (&f)[N]) {
  return sim::FieldText(f);
}

}  // namespace

bool T2Session::OptionQuery(int32_t handle, int function, const ufx::Dataset& fields) {
  const std::string after = fields.Text(0, "position_str");
  switch (function) {
    case 338023: {
      // The earlier days' option positions as they stood at the start of
      // the day (the gateway replays today's fills on them): '0' long, '1'
      // short, '2' a covered short; a long holds no margin.
      const std::string today = exchange_.tradingDay();
      auto catalog = exchange_.Listed();
      std::vector<OptionRow> all;
      CThostFtdcQryInvestorPositionDetailField q{};
      for (const Captured& c : Ask(sim::Msg::ReqQryInvestorPositionDetail, q)) {
        CThostFtdcInvestorPositionDetailField r;
        if (c.msg != sim::Msg::OnRspQryInvestorPositionDetail || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        const InstrumentSpec* spec = catalog->Find(OptionText(r.InstrumentID));
        const std::string exchange = OptionText(r.ExchangeID);
        if (spec == nullptr || !spec->isOption() || (exchange != "SSE" && exchange != "SZSE")) continue;
        if (OptionText(r.OpenDate) >= today) continue;
        const bool isLong = r.Direction == '0';
        const char* hold = isLong ? "0" : r.HedgeFlag == '4' ? "2" : "1";
        const int amount = r.Volume + r.CloseVolume;
        all.push_back({{"exchange_type", StockExchangeType(exchange)},
                       {"option_account", "A" + user_},
                       {"optcontract_id", OptionText(spec->record.InstrumentCode)},
                       {"option_code", OptionText(r.InstrumentID)},
                       {"opthold_type", hold},
                       {"opt_cost_price", OptionNum(r.OpenPrice)},
                       {"current_amount", std::to_string(amount)},
                       {"hold_amount", std::to_string(amount)},
                       {"enable_amount", std::to_string(amount)},
                       {"real_hold_margin", OptionNum(isLong ? 0.0 : r.Margin)},
                       {"stock_code", OptionText(spec->record.UnderlyingInstrID)}});
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 500));
      return true;
    }
    case 338030: {
      // Unlockable ('2'): the locked shares not held by covered calls.
      // Lockable ('1'): simfront keeps no stock holdings, so no rows.
      std::vector<OptionRow> all;
      if (fields.Text(0, "lock_direction") == "2") {
        CThostFtdcQryLockPositionField q{};
        for (const Captured& c : Ask(sim::Msg::ReqQryLockPosition, q)) {
          CThostFtdcLockPositionField r;
          if (c.msg != sim::Msg::OnRspQryLockPosition || c.record.size() != sizeof r) continue;
          std::memcpy(&r, c.record.data(), sizeof r);
          all.push_back({{"exchange_type", StockExchangeType(OptionText(r.ExchangeID))},
                         {"stock_code", OptionText(r.InstrumentID)},
                         {"enable_amount", std::to_string(r.Volume - r.FrozenVolume)},
                         {"lock_direction", "2"}});
        }
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 50));
      return true;
    }
    case 338313: {
      std::vector<OptionRow> rows;
      for (const char* type : {"1", "2"})
        rows.push_back({{"exchange_type", type}, {"exch_status", "3"}, {"entrade_flag", "1"}});
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 330852: {
      const LocalTime now = exchange_.Clock().Local();
      const std::string t = std::to_string(static_cast<long long>(now.hhmmss) * 1000 + now.millis);
      std::vector<OptionRow> rows;
      for (const char* type : {"1", "2"})
        rows.push_back({{"exchange_type", type}, {"curr_time", t}, {"diff_time", "0"}});
      Answer(handle, function, 0, "", rows);
      return true;
    }
    default: return false;
  }
}

}  // namespace simfront
