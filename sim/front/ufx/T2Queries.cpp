// The futures counter's query functions of a UFX session, answered from the
// exchange's accounts, listing, rates and positions: client information
// 331150, contracts 330851 (futures '1', options '2'), spreads 330853,
// margins 338305, fees 338304, position details 338326, settle prices
// 330850, combination positions 338323, funds 338300, exchange states
// 338313 and clocks 330852, the CFMMC token 330855, the bill 339851 and the
// settlement remark 338400; of the stock-option counter the funds 332254,
// the stock account 331300 and the option contracts 338000. Paged answers carry "position_str", the row's
// number zero-padded, and continue after the number sent.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Log.h"
#include "T2Session.h"

namespace simfront {

namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

// Maps an exchange's own id to the code UFX rows carry. Both "ZCE" and "CZCE" give "F1". The match
// is exact and case-sensitive, and an id outside the table comes back unchanged, so "SSE" stays
// "SSE".
std::string UfxExchange(const std::string& exchange) {
  static const std::pair<const char*, const char*> kTable[] = {
      {"ZCE", "F1"}, {"CZCE", "F1"}, {"DCE", "F2"}, {"SHFE", "F3"}, {"CFFEX", "F4"}, {"INE", "F5"}, {"GFEX", "F6"}};
  for (const auto& [e, c] : kTable)
    if (exchange == e) return c;
  return exchange;
}

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3", and a whole price
// such as 3500.0 as "3500" with no trailing zeros.
std::string QueryNum(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.10g", v);
  return out;
}

// Takes the array by reference so that the record field's size N is deduced and kept; a bare char
// pointer does not compile here.
template <size_t N>
std::string QueryText(const char (&f)[N]) {
  return sim::FieldText(f);
}

}  // namespace

// Padding to ten digits makes text order agree with number order: 7 becomes "0000000007", which
// sorts before "0000000010". The buffer has room for the 20 digits of a 64-bit size_t and the
// terminator.
std::string PositionText(size_t n) {
  char out[24];
  std::snprintf(out, sizeof out, "%010zu", n);
  return out;
}

// Cuts one page out of the complete list. Row numbers start at 1, so the number of the last row
// sent is also the zero-based index of the next one: with size 50 and after "0000000050", the page
// starts at all[50], numbered "0000000051". A number at or past the end gives an empty page.
// Callers rebuild the list for each request, so its order must stay the same from page to page.
std::vector<AnswerRow> PageRows(std::vector<AnswerRow> all, const std::string& after, size_t size) {
  size_t from = 0;
  // Base 10 is explicit because the text has leading zeros, which automatic base detection would
  // read as octal. Text without leading digits converts to 0 and starts from the first row.
  if (!after.empty()) from = static_cast<size_t>(std::strtoull(after.c_str(), nullptr, 10));
  std::vector<AnswerRow> out;
  for (size_t i = from; i < all.size() && out.size() < size; ++i) {
    // The number comes from the index in the whole list, not in the page, and has to be added
    // before the row is moved out.
    all[i].emplace_back("position_str", PositionText(i + 1));
    out.push_back(std::move(all[i]));
  }
  return out;
}

// Sends the rows through Answer and returns true once the function number has been handled. False
// means nothing was answered here, either because the number is unknown or because it belongs to
// the other counter.
bool T2Session::Query(int32_t handle, int function, const ufx::Dataset& fields) {
  // On counter 'O', OptionQuery gets the first chance at every number; the cases below see only
  // what it declines.
  if (counter_ == 'O' && OptionQuery(handle, function, fields)) return true;
  const std::string after = fields.Text(0, "position_str");
  auto catalog = exchange_.Listed();
  switch (function) {
    case 331150: {
      CThostFtdcQryInvestorField q{};
      // Declared outside the loop and assigned, not appended to, so the answer is always exactly
      // one row and the last matching record decides its contents.
      Row row;
      for (const Captured& c : Ask(sim::Msg::ReqQryInvestor, q)) {
        CThostFtdcInvestorField r;
        // Ask may return other messages beside the wanted one, so the type is tested. The size
        // must match exactly because the memcpy that follows reads a whole struct. Each
        // account-based case below repeats this pair of tests.
        if (c.msg != sim::Msg::OnRspQryInvestor || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        row = {{"fund_account", user_},
               {"client_name", QueryText(r.InvestorName)},
               {"full_name", QueryText(r.InvestorName)},
               {"mobiletelephone", QueryText(r.Mobile)},
               {"phonecode", QueryText(r.Telephone)},
               {"id_no", QueryText(r.IdentifiedCardNo)},
               {"address", QueryText(r.Address)}};
      }
      Answer(handle, function, 0, "", {row});
      return true;
    }
    case 330851:
    case 330853: {
      // Spreads are chosen by the function number alone; futu_product_type matters only for
      // 330851, where "2" means options and anything else, a missing field included, means
      // futures.
      const char wanted = function == 330853 ? '3' : fields.Text(0, "futu_product_type") == "2" ? '2' : '1';
      std::vector<Row> all;
      for (const InstrumentSpec& i : catalog->instruments) {
        if (i.quoteOnly) continue;
        // Class '6', the spot options, is folded into '2' so that a request for options returns
        // both kinds.
        const char cls = i.record.ProductClass == '6' ? '2' : i.record.ProductClass;
        if (cls != wanted) continue;
        const std::string code = QueryText(i.record.InstrumentID);
        // Both functions share the row layout except for the name of the code field, which is
        // arbit_code for spreads.
        all.push_back({{"futu_exch_type", UfxExchange(QueryText(i.record.ExchangeID))},
                       {function == 330853 ? "arbit_code" : "futu_code", code},
                       {"amount_per_hand", std::to_string(i.record.VolumeMultiple)},
                       {"futu_price_step", QueryNum(i.record.PriceTick)}});
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 500));
      return true;
    }
    case 338305:
    case 338304: {
      std::vector<Row> all;
      for (const InstrumentSpec& i : catalog->instruments) {
        if (i.quoteOnly || i.record.ProductClass != '1') continue;
        const std::string code = QueryText(i.record.InstrumentID);
        const std::string ex = UfxExchange(QueryText(i.record.ExchangeID));
        if (function == 338305) {
          // The same ratio is repeated for each hedge type, and open_margin is "0", so the margin
          // is expressed by ratio only.
          for (const char* hedge : {"0", "1", "2"})
            all.push_back({{"futu_exch_type", ex},
                           {"futu_code", code},
                           {"hedge_type", hedge},
                           {"open_ratio", QueryNum(i.marginRatio)},
                           {"open_margin", "0"}});
        } else {
          // Both fare types carry the same rates, and closing today's positions costs the same as
          // opening. Each row gives the ratio and the per-lot amount side by side.
          for (const char* type : {"1", "2"})
            all.push_back({{"futu_exch_type", ex},
                           {"contract_code", code},
                           {"futufare_type", type},
                           {"open_drop_ratio", QueryNum(i.feeRate)},
                           {"open_drop_fare", QueryNum(i.feePerLot)},
                           {"drop_today_ratio", QueryNum(i.feeRate)},
                           {"drop_today_fare", QueryNum(i.feePerLot)}});
        }
      }
      // Pages count rows, not contracts. At three margin rows a contract, a page of 50 holds 16
      // contracts and two rows of the seventeenth; the next page starts with its third row.
      Answer(handle, function, 0, "", PageRows(std::move(all), after, function == 338305 ? 50 : 500));
      return true;
    }
    case 338326: {
      // The earlier days' details as they stood at the start of the day;
      // the gateway replays today's fills on them.
      const std::string today = exchange_.tradingDay();
      std::vector<Row> all;
      CThostFtdcQryInvestorPositionDetailField q{};
      for (const Captured& c : Ask(sim::Msg::ReqQryInvestorPositionDetail, q)) {
        CThostFtdcInvestorPositionDetailField r;
        if (c.msg != sim::Msg::OnRspQryInvestorPositionDetail || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        // Comparing text works because both dates are fixed-width digits with the year first.
        // Details opened today are dropped, since replaying today's fills would count them twice.
        if (QueryText(r.OpenDate) >= today) continue;
        // Volume is what is left and CloseVolume what has been closed, so their sum restores the
        // opening amount: 3 left and 2 closed gives "5". Hedge flags are renumbered, '3' to "1"
        // and '2' to "2", with all others becoming "0".
        all.push_back({{"futu_exch_type", UfxExchange(QueryText(r.ExchangeID))},
                       {"futu_code", QueryText(r.InstrumentID)},
                       {"entrust_bs", r.Direction == '0' ? "1" : "2"},
                       {"hedge_type", r.HedgeFlag == '3'   ? "1"
                                      : r.HedgeFlag == '2' ? "2"
                                                           : "0"},
                       {"open_date", QueryText(r.OpenDate)},
                       {"business_id", QueryText(r.TradeID)},
                       {"futu_open_price", QueryNum(r.OpenPrice)},
                       {"begin_amount", std::to_string(r.Volume + r.CloseVolume)},
                       {"square_price", QueryNum(r.LastSettlementPrice)},
                       {"weave_type", "0"},
                       {"deliver_flag", "0"}});
      }
      // Combination legs join the same list after the plain details, told apart by weave_type "7"
      // instead of "0". Every leg gets a row here, whereas 338323 sends only leg 0.
      CThostFtdcQryInvestorPositionCombineDetailField cq{};
      for (const Captured& c : Ask(sim::Msg::ReqQryInvestorPositionCombineDetail, cq)) {
        CThostFtdcInvestorPositionCombineDetailField r;
        if (c.msg != sim::Msg::OnRspQryInvestorPositionCombineDetail || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        // Zeroed first because the result of Snapshot is not tested: the leg must be listed even
        // without a price.
        PriceState s{};
        exchange_.Snapshot(QueryText(r.InstrumentID), &s);
        all.push_back({{"futu_exch_type", UfxExchange(QueryText(r.ExchangeID))},
                       {"futu_code", QueryText(r.InstrumentID)},
                       {"entrust_bs", r.Direction == '0' ? "1" : "2"},
                       {"hedge_type", "0"},
                       {"open_date", QueryText(r.OpenDate)},
                       {"business_id", QueryText(r.TradeID)},
                       {"futu_open_price", "0"},
                       {"begin_amount", std::to_string(r.TotalAmt)},
                       {"square_price", QueryNum(s.preSettlement)},
                       {"weave_type", "7"},
                       {"deliver_flag", "0"}});
      }
      // One numbering runs over both kinds: three details and two legs are rows 1 to 5.
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 500));
      return true;
    }
    case 330850: {
      std::vector<Row> all;
      for (const InstrumentSpec& i : catalog->instruments) {
        if (i.quoteOnly || i.record.ProductClass != '1') continue;
        PriceState s{};
        // A contract without a snapshot is left out instead of being sent with a zero price.
        // Numbers are given afterwards in PageRows, so skipped contracts leave no gaps.
        if (!exchange_.Snapshot(QueryText(i.record.InstrumentID), &s)) continue;
        all.push_back({{"futu_exch_type", UfxExchange(QueryText(i.record.ExchangeID))},
                       {"futu_code", QueryText(i.record.InstrumentID)},
                       {"pre_square_price", QueryNum(s.preSettlement)}});
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 50));
      return true;
    }
    case 338323: {
      std::vector<Row> all;
      CThostFtdcQryInvestorPositionCombineDetailField q{};
      for (const Captured& c : Ask(sim::Msg::ReqQryInvestorPositionCombineDetail, q)) {
        CThostFtdcInvestorPositionCombineDetailField r;
        if (c.msg != sim::Msg::OnRspQryInvestorPositionCombineDetail || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        if (r.LegID != 0) continue;  // one row a combination
        all.push_back({{"arbit_code", QueryText(r.CombInstrumentID)},
                       {"futu_exch_type", UfxExchange(QueryText(r.ExchangeID))},
                       {"entrust_bs", r.Direction == '0' ? "1" : "2"},
                       {"hedge_type", "0"},
                       {"second_hedge_type", "0"},
                       {"current_amount", std::to_string(r.TotalAmt)},
                       {"hold_margin", QueryNum(r.Margin)}});
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 500));
      return true;
    }
    case 338300: {
      CThostFtdcQryTradingAccountField q{};
      std::vector<Row> rows;
      for (const Captured& c : Ask(sim::Msg::ReqQryTradingAccount, q)) {
        CThostFtdcTradingAccountField a;
        if (c.msg != sim::Msg::OnRspQryTradingAccount || c.record.size() != sizeof a) continue;
        std::memcpy(&a, c.record.data(), sizeof a);
        // Share of the balance tied up by margin and frozen amounts. Margin 20000 and frozen
        // margin 5000 on a balance of 100000 give 0.25, sent below as the percentage "25". A zero
        // balance would divide by zero and is reported as 100 percent.
        const double risk = a.Balance != 0 ? (a.CurrMargin + a.FrozenMargin + a.FrozenCommission) / a.Balance : 1.0;
        // The opening equity includes the day's transfers: 100000 before, 5000 in and 2000 out
        // gives "103000". The answer is not paged, so its rows have no position_str.
        rows.push_back({{"fund_account", user_},
                        {"money_type", "0"},
                        {"begin_equity_balance", QueryNum(a.PreBalance + a.Deposit - a.Withdraw)},
                        {"in_balance", QueryNum(a.Deposit)},
                        {"out_balance", QueryNum(a.Withdraw)},
                        {"entrust_fare", QueryNum(a.FrozenCommission)},
                        {"pre_entrust_balance", QueryNum(a.FrozenMargin + a.FrozenCommission)},
                        {"business_fare", QueryNum(a.Commission)},
                        {"in_premium", "0"},
                        {"out_premium", "0"},
                        {"drop_income", QueryNum(a.CloseProfit)},
                        {"hold_income", QueryNum(a.PositionProfit)},
                        {"hold_margin", QueryNum(a.CurrMargin)},
                        {"exch_hold_margin", QueryNum(a.ExchangeMargin)},
                        {"equity_balance", QueryNum(a.Balance)},
                        {"enable_balance", QueryNum(a.Available)},
                        {"fetch_balance", QueryNum(a.WithdrawQuota)},
                        {"client_risk_rate", QueryNum(risk * 100.0)}});
      }
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 332254: {
      // The stock-option counter's funds.
      if (counter_ != 'O') return false;
      CThostFtdcQryTradingAccountField q{};
      std::vector<Row> rows;
      for (const Captured& c : Ask(sim::Msg::ReqQryTradingAccount, q)) {
        CThostFtdcTradingAccountField a;
        if (c.msg != sim::Msg::OnRspQryTradingAccount || c.record.size() != sizeof a) continue;
        std::memcpy(&a, c.record.data(), sizeof a);
        // One row for each account record; USD is money type "1" and every other currency "0".
        rows.push_back({{"fund_account", user_},
                        {"money_type", std::string(QueryText(a.CurrencyID)) == "USD" ? "1" : "0"},
                        {"current_balance", QueryNum(a.Balance)},
                        {"enable_balance", QueryNum(a.Available)},
                        {"fetch_balance", QueryNum(a.WithdrawQuota)},
                        {"frozen_balance", QueryNum(a.FrozenMargin + a.FrozenCommission)}});
      }
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 338000: {
      // The stock-option counter's option contracts: the exchange's code
      // text, the numeric id, the market and the previous settlement.
      if (counter_ != 'O') return false;
      std::vector<Row> all;
      for (const InstrumentSpec& i : catalog->instruments) {
        const std::string exchange = QueryText(i.record.ExchangeID);
        // Only these two exchanges pass, which is what lets the row below treat everything that is
        // not "SSE" as market "2".
        if (i.quoteOnly || !i.isOption() || (exchange != "SSE" && exchange != "SZSE")) continue;
        // Unlike 330850, a contract whose snapshot fails is still listed, so the state starts from
        // zero.
        PriceState st{};
        exchange_.Snapshot(QueryText(i.record.InstrumentID), &st);
        all.push_back({{"optcontract_id", QueryText(i.record.InstrumentCode)},
                       {"option_code", QueryText(i.record.InstrumentID)},
                       {"exchange_type", exchange == "SSE" ? "1" : "2"},
                       {"pre_square_price", QueryNum(st.preSettlement)}});
      }
      Answer(handle, function, 0, "", PageRows(std::move(all), after, 50));
      return true;
    }
    case 331300: {
      // The stock-option counter's stock account: "A" and the account.
      if (counter_ != 'O') return false;
      Answer(handle, function, 0, "",
             {{{"stock_account", "A" + user_}, {"exchange_type", "1"}, {"fund_account", user_}}});
      return true;
    }
    case 338313: {
      // A fixed answer that reads no session state. The codes are the ones UfxExchange produces,
      // so an exchange added there needs a row here and in 330852.
      std::vector<Row> rows;
      for (const char* code : {"F1", "F2", "F3", "F4", "F5", "F6"})
        rows.push_back({{"futu_exch_type", code}, {"exch_status", "3"}, {"entrade_flag", "1"}});
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 330852: {
      // Read once, so all six exchanges report the same moment.
      const LocalTime now = exchange_.Clock().Local();
      // Appends three digits of milliseconds to the clock number: 93015 and 250 give "93015250".
      // Morning times before ten have no leading zero and are one digit shorter.
      const std::string t = std::to_string(static_cast<long long>(now.hhmmss) * 1000 + now.millis);
      std::vector<Row> rows;
      for (const char* code : {"F1", "F2", "F3", "F4", "F5", "F6"})
        rows.push_back({{"futu_exch_type", code}, {"curr_time", t}, {"diff_time", "0"}});
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 330855:
      // The key is built from the user and the trading day, so it repeats within a day and changes
      // with the next.
      Answer(handle, function, 0, "",
             {{{"company_id", "0001"}, {"cfmmc_key_no", "1"}, {"cfmmc_key", "SIM" + user_ + exchange_.tradingDay()}}});
      return true;
    case 339851: {
      CThostFtdcQrySettlementInfoField q{};
      // snprintf cuts an overlong begin_date to the field's size and always terminates it.
      std::snprintf(q.TradingDay, sizeof q.TradingDay, "%s", fields.Text(0, "begin_date").c_str());
      std::string content;
      for (const Captured& c : Ask(sim::Msg::ReqQrySettlementInfo, q)) {
        CThostFtdcSettlementInfoField r;
        if (c.msg != sim::Msg::OnRspQrySettlementInfo || c.record.size() != sizeof r) continue;
        std::memcpy(&r, c.record.data(), sizeof r);
        // The text can arrive in several records, so it is joined in order of arrival and split
        // only afterwards; a line may run across two records.
        content += QueryText(r.Content);
      }
      // A settlement line a row (the stock-option counter's without its
      // line end: that gateway ends each line itself).
      std::vector<Row> rows;
      std::istringstream lines(content);
      // getline removes the line end, which is put back for the futures counter, also on a last
      // line that had none. Blank lines stay as rows of their own, and an empty bill gives no
      // rows.
      for (std::string line; std::getline(lines, line);)
        rows.push_back({{"check_tab_data", counter_ == 'O' ? line : line + "\n"}});
      Answer(handle, function, 0, "", rows);
      return true;
    }
    case 338400: {
      auto acc = settings_.accounts.find(user_);
      // A user without an account entry still gets the row, with an empty remark; the end iterator
      // must not be dereferenced.
      const std::string remark = acc != settings_.accounts.end() ? acc->second.remark : std::string();
      Answer(handle, function, 0, "",
             {{{"combine_type", "0"}, {"prev_date", exchange_.tradingDay()}, {"remark", remark}}});
      return true;
    }
    default: return false;
  }
}

}  // namespace simfront
