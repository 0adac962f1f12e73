// The stock-option counter's own order functions of a UFX session: the
// exercise 338011 with "entrust_oc" 'X' (the exchange's exec order), the
// request for quote 338015, the two-sided quote 338219 by the option's code
// text, and the offset setting 338225 and its cancel 338226 (the exchange's
// self-close settings), the exercise cancel 338206. The other functions are
// the futures counter's (T2Orders.cpp), the quote cancel 338220 among them.
// Locks and exercises are numbered in a space of their own, apart from the
// orders' numbers.
//
// The day's orders 338020 and trades 338021 of the account from every
// front, 50 a page, and its returns as this counter pushes them: every order
// change as 33012, every trade as 33011 ("real_type" '0', "business_id" the
// exchange's trade id), a withdrawal or refusal as 33011 "real_type" '2', a
// lock or unlock as 33011 of "entrust_prop" "OTU", an exercise as 33110, an
// offset setting or its cancel as 33117 and a quote change as 33301 (the
// values by position, the one-character positions exactly one character).
#include <cstdio>
#include <cstring>
#include <vector>

#include "T2Session.h"

namespace simfront {

namespace {

// Copies text into a fixed-size CTP field. N is deduced from the array, so the bound cannot
// disagree with the field; longer text is cut to N - 1 characters and the result is always
// terminated. A 13-byte field thus holds 12 characters.
template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// Anything other than SZSE, an empty exchange included, is reported as "1".
std::string StockExchangeTypeOf(const std::string& exchange) { return exchange == "SZSE" ? "2" : "1"; }

// Ten significant digits drop trailing zeros and binary rounding noise: 0.0270 becomes "0.027",
// and 0.1 + 0.2 becomes "0.3". From 1e10 upwards the text turns to exponent form.
std::string OptionNumber(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.10g", v);
  return out;
}

// The counter's "entrust_oc" of a CTP offset flag.
std::string EntrustOcOf(char offset) { return offset == '0' ? "O" : "C"; }

// An order's fields as both the day's list and the push carry them.
AnswerRow OptionOrderRow(const CThostFtdcOrderField& r) {
  // Only the first character of the combined offset and hedge flags is read, as an order here has
  // one leg. "entrust_no" is the BrokerOrderSeq, the same number the trade rows carry, which lets
  // a client join the two. Both time fields come from the insert time.
  return {{"exchange_type", StockExchangeTypeOf(sim::FieldText(r.ExchangeID))},
          {"fund_account", sim::FieldText(r.InvestorID)},
          {"option_code", sim::FieldText(r.InstrumentID)},
          {"entrust_bs", r.Direction == '0' ? "1" : "2"},
          {"entrust_oc", EntrustOcOf(r.CombOffsetFlag[0])},
          {"covered_flag", r.CombHedgeFlag[0] == '4' ? "1" : "0"},
          {"entrust_status", std::string(1, UfxEntrustStatus(r.OrderStatus))},
          {"entrust_no", std::to_string(r.BrokerOrderSeq)},
          {"entrust_amount", std::to_string(r.VolumeTotalOriginal)},
          {"business_amount", std::to_string(r.VolumeTraded)},
          {"opt_entrust_price", OptionNumber(r.LimitPrice)},
          {"entrust_prop", r.OrderPriceType == '2' ? "0" : "1"},
          {"init_date", sim::FieldText(r.InsertDate)},
          {"report_time", std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)))},
          {"entrust_time", std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)))}};
}

// A one-character push position: the character, or a blank for none.
std::string OneChar(const std::string& text) { return text.empty() ? std::string(" ") : text.substr(0, 1); }

// A push text of its positions.
std::string JoinPositions(const std::vector<std::string>& v) {
  // Values are told apart by position alone, so an empty one still gets its separator: "a", "" and
  // "b" give a, two separators, b. There is none after the last value, so n values have n - 1
  // separators.
  std::string qh;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) qh.push_back('\x01');
    qh += v[i];
  }
  return qh;
}

// A quote side's exchange flags as the counter's letters.
std::string QuoteOcOf(char offset) { return offset == '0' ? "O" : offset == '3' ? "4" : "C"; }
// The reverse of HedgeFlagOf for the three values it yields: '3' and "1", '2' and "2", '1' and
// "0". The two must be changed together, or a quote would come back in the push with another hedge
// type than it was sent with.
std::string QuoteHedgeOf(char hedge) { return hedge == '3' ? "1" : hedge == '2' ? "2" : "0"; }

// The counter's offset letter and hedge digit as the exchange's flags.
char OffsetFlagOf(const std::string& oc) { return oc == "O" ? '0' : oc == "4" ? '3' : '1'; }
// An absent or unknown digit falls to '1', just as OffsetFlagOf above takes an absent letter as
// '1'.
char HedgeFlagOf(const std::string& h) { return h == "1" ? '3' : h == "2" ? '2' : '1'; }

}  // namespace

// The start of the number space for locks, exercises and other fronts' offset settings. An int
// reaches 2147483647, which leaves more than 1.2 billion numbers above it.
constexpr int kOtherEntrusts = 900000000;

// Exchange number 42 becomes 900000042, so it does not meet the order numbered 42.
int UfxOtherEntrustNo(int exchangeSeq) { return kOtherEntrusts + exchangeSeq; }
// Undoes the shift: 900000042 gives 42. Numbers up to and including the base give 0, so an
// ordinary order's number is not mistaken for an exercise.
int UfxOtherEntrustSeq(int entrustNo) { return entrustNo > kOtherEntrusts ? entrustNo - kOtherEntrusts : 0; }

// Gives "000000000001", "000000000002" and so on within the session. The digits double as the
// setting's entrust number: the insert answer and the later push both get it by atoi of the
// reference, so the text must stay purely numeric.
std::string T2Session::NextOffsetReference() {
  int number;
  {
    // The lock covers just the count; formatting works on the local copy.
    std::lock_guard<std::mutex> g(mutex_);
    number = ++offsetCount_;
  }
  // Twelve digits and the terminator.
  char reference[13];
  std::snprintf(reference, sizeof reference, "%012d", number);
  return reference;
}

// Turns either way of naming an option into the instrument id the exchange knows. An id found
// directly is returned at once; otherwise the text is matched against the listed contract codes.
std::string T2Session::OptionIdOf(const std::string& text) {
  // The numeric id, or the code text of the option's key (510050M2306C02700,
  // the fund's digits, M, the month, the kind, the strike), whose listed
  // form is 510050C2306M02700.
  auto catalog = exchange_.Listed();
  if (catalog->Find(text) != nullptr) return text;
  std::string listed = text;
  // The length test comes first so that index 11 exists. In 510050M2306C02700 index 6 is M and
  // index 11 is C; swapping them gives the listed form 510050C2306M02700. A text already in listed
  // form has C or P at index 6 and passes unchanged.
  if (listed.size() > 11 && listed[6] == 'M' && (listed[11] == 'C' || listed[11] == 'P')) {
    listed[6] = listed[11];
    listed[11] = 'M';
  }
  // A scan over the whole catalog, limited to options so that another instrument with the same
  // code text cannot match.
  for (const InstrumentSpec& i : catalog->instruments)
    if (i.isOption() && sim::FieldText(i.record.InstrumentCode) == listed) return sim::FieldText(i.record.InstrumentID);
  // Unknown text goes back as it came, not in its swapped form, so the exchange receives the
  // client's own wording and decides on it.
  return text;
}

// Handles one request of the stock-option counter. True means the request was taken here; false
// leaves it to the caller. Most cases translate the fields into a CTP record, put it to the
// exchange and answer from what comes back, while the resulting state changes reach the client
// separately through OptionPush.
bool T2Session::OptionOrder(int32_t handle, int function, const ufx::Dataset& fields) {
  {
    // The catalog is fetched before mutex_ is taken. OptionPush takes mutex_ while the exchange's
    // lock is held, so calling the exchange with mutex_ held would invert that order and could
    // deadlock.
    auto listed = exchange_.Listed();
    std::lock_guard<std::mutex> g(mutex_);
    // Refreshed on every request because OptionPush may not ask the exchange for it. A push
    // arriving before the first request finds it null and copes with that.
    pushCatalog_ = std::move(listed);
  }
  auto acc = settings_.accounts.find(user_);
  // An account missing from the settings gets an empty broker id, and the request still goes on to
  // the exchange.
  const std::string broker = acc != settings_.accounts.end() ? acc->second.brokerId : std::string();
  switch (function) {
    case 338011: {
      if (fields.Text(0, "entrust_oc") != "X") return false;  // the plain orders: T2Orders.cpp
      CThostFtdcInputExecOrderField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      const std::string reference = fields.Text(0, "entrust_reference");
      SetText(in.ExecOrderRef, reference);
      // atoi gives 0 for a missing or non-numeric amount; no check is made here, so the exchange
      // sees a volume of 0.
      in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
      in.ActionType = '1';
      in.OffsetFlag = '1';
      in.HedgeFlag = '1';
      in.CloseFlag = '0';
      return PlaceOther(handle, function, sim::Msg::ReqExecOrderInsert, sim::Msg::OnRspExecOrderInsert, &in,
                        sizeof in, reference, "entrust_reference", "entrust_no");
    }
    // A request for quote carries no client reference, hence the empty text in the call below.
    case 338015: {
      CThostFtdcInputForQuoteField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      return PlaceOther(handle, function, sim::Msg::ReqForQuoteInsert, sim::Msg::OnRspForQuoteInsert, &in, sizeof in,
                        "", "forquote_reference", "entrust_no");
    }
    case 338219: {
      CThostFtdcInputQuoteField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      const std::string reference = fields.Text(0, "quote_reference");
      SetText(in.QuoteRef, reference);
      // The two sides are filled independently from the buy_ and sell_ fields. A missing price or
      // amount becomes 0, and a missing offset letter becomes the close flag '1'.
      in.BidPrice = std::strtod(fields.Text(0, "buy_quote_price").c_str(), nullptr);
      in.BidVolume = std::atoi(fields.Text(0, "buy_quote_amount").c_str());
      in.BidOffsetFlag = OffsetFlagOf(fields.Text(0, "buy_entrust_oc"));
      in.BidHedgeFlag = HedgeFlagOf(fields.Text(0, "buy_hedge_type"));
      in.AskPrice = std::strtod(fields.Text(0, "sell_quote_price").c_str(), nullptr);
      in.AskVolume = std::atoi(fields.Text(0, "sell_quote_amount").c_str());
      in.AskOffsetFlag = OffsetFlagOf(fields.Text(0, "sell_entrust_oc"));
      in.AskHedgeFlag = HedgeFlagOf(fields.Text(0, "sell_hedge_type"));
      // Ties the quote to the request for quote it responds to; empty when the client names none.
      SetText(in.ForQuoteSysID, fields.Text(0, "forquote_confirm_id"));
      return PlaceOther(handle, function, sim::Msg::ReqQuoteInsert, sim::Msg::OnRspQuoteInsert, &in, sizeof in,
                        reference, "quote_reference", "quote_no");
    }
    case 338225:
    case 338226: {
      // One setting per option and type: the session keeps the reference
      // it gave it, which the cancel names.
      const std::string id = OptionIdOf(fields.Text(0, "option_code"));
      const std::string type = fields.Text(0, "offset_type");
      // The option is resolved first, so a setting made by code text can be cancelled by numeric
      // id and the other way round. The type is part of the key because one option can hold a
      // setting of each type.
      const std::string key = id + "|" + type;
      int error = 0;
      std::string text;
      // Shared by the setting and the cancel: sends the record and keeps the error of the matching
      // answer in error and text. Other captured messages, such as returns, are passed over, and
      // error stays 0 unless an answer carries a refusal.
      auto run = [&](sim::Msg msg, sim::Msg answer, const void* record, uint32_t size) {
        for (const Captured& c : AskBytes(msg, record, size))
          if (c.msg == answer && c.hasRsp && c.rsp.ErrorID != 0) {
            error = c.rsp.ErrorID;
            text = sim::FieldText(c.rsp.ErrorMsg);
          }
      };
      if (function == 338225) {
        // Reference and number are one count in two forms: "000000000007" goes to the exchange and
        // 7 to the client. The push for this setting derives 7 from the reference again, so both
        // show the same number.
        const std::string reference = NextOffsetReference();
        const int number = std::atoi(reference.c_str());
        CThostFtdcInputOptionSelfCloseField in{};
        SetText(in.BrokerID, broker);
        SetText(in.InvestorID, user_);
        SetText(in.UserID, user_);
        SetText(in.InstrumentID, id);
        SetText(in.OptionSelfCloseRef, reference);
        in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
        in.HedgeFlag = '1';
        // Type "2" becomes '3', "1" becomes '2' and anything else '1'. The push in OptionPush maps
        // these back, so the two tables must stay in step.
        in.OptSelfCloseFlag = type == "2" ? '3' : type == "1" ? '2' : '1';
        SetText(in.ExchangeID, fields.Text(0, "exchange_type") == "2" ? "SZSE" : "SSE");
        run(sim::Msg::ReqOptionSelfCloseInsert, sim::Msg::OnRspOptionSelfCloseInsert, &in, sizeof in);
        // The reference is kept only after the exchange has accepted the setting, so a refused
        // repeat does not displace the reference of the one in force. An accepted repeat for the
        // same option and type replaces it.
        if (error == 0) {
          std::lock_guard<std::mutex> g(mutex_);
          offsetSettings_[key] = reference;
        }
        if (error != 0) {
          Answer(handle, function, error, text);
        } else {
          Answer(handle, function, 0, "",
                 {{{"entrust_no", std::to_string(number)}, {"entrust_status", "2"}, {"offset_action_type", "0"}}});
        }
        return true;
      }
      // With no setting on record the reference stays empty and the cancel is still sent, which
      // leaves the refusal to the exchange. The lock is released before the exchange is asked.
      std::string reference;
      {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = offsetSettings_.find(key);
        if (it != offsetSettings_.end()) reference = it->second;
      }
      CThostFtdcInputOptionSelfCloseActionField a{};
      SetText(a.BrokerID, broker);
      SetText(a.InvestorID, user_);
      SetText(a.UserID, user_);
      SetText(a.InstrumentID, id);
      SetText(a.OptionSelfCloseRef, reference);
      // A reference is unique only within its session, so the cancel names front, session and
      // reference together.
      a.FrontID = settings_.ufxFrontId;
      a.SessionID = session_ ? session_->sessionId : 0;
      a.ActionFlag = '0';
      run(sim::Msg::ReqOptionSelfCloseAction, sim::Msg::OnRspOptionSelfCloseAction, &a, sizeof a);
      if (error != 0) {
        Answer(handle, function, error, text);
      } else {
        Answer(handle, function, 0, "", {{{"offset_action_type", "1"}}});
      }
      return true;
    }
    case 338206: {
      // An exercise's cancel by the counter's number of it.
      char sys[16];
      // Turns the number the client was given back into the exchange's: 900000017 becomes "17". A
      // missing number, or one from the orders' space, becomes "0".
      std::snprintf(sys, sizeof sys, "%d", UfxOtherEntrustSeq(std::atoi(fields.Text(0, "exercise_no").c_str())));
      CThostFtdcInputExecOrderActionField a{};
      SetText(a.BrokerID, broker);
      SetText(a.InvestorID, user_);
      SetText(a.UserID, user_);
      SetText(a.ExecOrderSysID, sys);
      a.ActionFlag = '0';
      int error = 0;
      std::string text;
      for (const Captured& c : Ask(sim::Msg::ReqExecOrderAction, a))
        if (c.msg == sim::Msg::OnRspExecOrderAction && c.hasRsp && c.rsp.ErrorID != 0) {
          error = c.rsp.ErrorID;
          text = sim::FieldText(c.rsp.ErrorMsg);
        }
      Answer(handle, function, error, text);
      return true;
    }
    case 338020:
    case 338021: {
      std::vector<CThostFtdcOrderField> orders;
      std::vector<CThostFtdcTradeField> trades;
      // The orders are needed for both functions, since a trade row takes its price type from its
      // order. The trades are asked for only when they are the answer.
      exchange_.DayRecords(user_, &orders, function == 338021 ? &trades : nullptr);
      auto catalog = exchange_.Listed();
      // The code text of an instrument, or the id itself if the catalog no longer lists it. The
      // catalog pointer held here keeps the records alive while they are read.
      auto codeOf = [&](const std::string& id) {
        const InstrumentSpec* spec = catalog->Find(id);
        return spec != nullptr ? sim::FieldText(spec->record.InstrumentCode) : id;
      };
      std::vector<AnswerRow> all;
      if (function == 338020) {
        for (const CThostFtdcOrderField& r : orders) {
          AnswerRow row = OptionOrderRow(r);
          row.emplace_back("optcontract_id", codeOf(sim::FieldText(r.InstrumentID)));
          all.push_back(std::move(row));
        }
      } else {
        // A trade record is not used for the price type; it is looked up by order number here.
        std::map<int, char> prices;
        for (const CThostFtdcOrderField& r : orders) prices[r.BrokerOrderSeq] = r.OrderPriceType;
        for (const CThostFtdcTradeField& t : trades) {
          // A trade whose order is not in the list is taken as a limit order, '2', and so shows
          // "entrust_prop" "0".
          const char type = prices.count(t.BrokerOrderSeq) != 0 ? prices[t.BrokerOrderSeq] : '2';
          all.push_back(AnswerRow{{"entrust_no", std::to_string(t.BrokerOrderSeq)},
                         {"exchange_type", StockExchangeTypeOf(sim::FieldText(t.ExchangeID))},
                         {"optcontract_id", codeOf(sim::FieldText(t.InstrumentID))},
                         {"option_code", sim::FieldText(t.InstrumentID)},
                         {"entrust_bs", t.Direction == '0' ? "1" : "2"},
                         {"entrust_oc", EntrustOcOf(t.OffsetFlag)},
                         {"covered_flag", t.HedgeFlag == '4' ? "1" : "0"},
                         {"entrust_prop", type == '2' ? "0" : "1"},
                         {"business_amount", std::to_string(t.Volume)},
                         {"business_id", sim::FieldText(t.TradeID)},
                         {"opt_business_price", OptionNumber(t.Price)},
                         {"business_time", std::to_string(UfxTimeNumber(sim::FieldText(t.TradeTime)))},
                         {"real_type", "0"}});
        }
      }
      // All rows are built first and then cut to a page of 50 after the position the client sent,
      // so each further page repeats the full query.
      Answer(handle, function, 0, "", PageRows(std::move(all), fields.Text(0, "position_str"), 50));
      return true;
    }
    default: return false;
  }
}

// Sends one row of named values as a push. issue is the number the message carries, subscribed the
// one the client must have subscribed to. They differ for exercises, offset settings and quotes:
// 33110, 33117 and 33301 go to subscribers of 33012.
void T2Session::SendFieldPush(int issue, int subscribed, const AnswerRow& row) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (tradeIssues_.count(subscribed) == 0) return;
  }
  ufx::Dataset d;
  // Names, types and values are matched by index, so both loops must walk the row in the same
  // order. "QH", the text joined with \x01, is given type 'R'; other fields are 'S'.
  for (const auto& [name, value] : row) {
    d.names.push_back(name);
    d.types.push_back(name == "QH" ? 'R' : 'S');
  }
  std::vector<std::string> values;
  for (const auto& [name, value] : row) values.push_back(value);
  d.rows.push_back(std::move(values));
  ufx::Message m;
  m.function = 620003;
  m.packetType = ufx::kRequest;
  m.issueType = issue;
  m.content = ufx::WritePack({d});
  {
    // Testing the flag and queueing happen under one lock, so ReleasePushes cannot empty the queue
    // in between and leave this message stranded. Sending is done after the lock is released.
    std::lock_guard<std::mutex> g(mutex_);
    if (holdingPushes_) {
      heldPushes_.push_back(std::move(m));
      return;
    }
  }
  Send(m, 0);
}

// From here SendFieldPush queues its messages until ReleasePushes is called. A flag and not a
// count: one release ends the holding however often it was begun.
void T2Session::HoldPushes() {
  std::lock_guard<std::mutex> g(mutex_);
  holdingPushes_ = true;
}

void T2Session::ReleasePushes() {
  std::vector<ufx::Message> held;
  {
    std::lock_guard<std::mutex> g(mutex_);
    holdingPushes_ = false;
    // The swap empties the member queue under the lock, and the messages then go out in the order
    // they were queued, without mutex_ held during the sending.
    held.swap(heldPushes_);
  }
  for (const ufx::Message& m : held) Send(m, 0);
}

// Runs on the exchange's thread with its lock held (from Forward): nothing
// here calls the exchange. The catalog is read without it.
bool T2Session::OptionPush(sim::Msg msg, const void* record, uint32_t size) {
  // Each branch checks the size as well as the message before it copies, so a record of another
  // layout is not read as this one. memcpy is used because the bytes come as a void pointer with
  // no promise of alignment.
  if (msg == sim::Msg::OnRtnOrder && size == sizeof(CThostFtdcOrderField)) {
    char ly = 0;
    // Called for what it records, not for its text, which is dropped here along with ly.
    OrderPushText(msg, record, size, &ly);  // the states and the placed number it keeps
    CThostFtdcOrderField r;
    std::memcpy(&r, record, sizeof r);
    AnswerRow row = OptionOrderRow(r);
    row.emplace_back("entrust_type", "0");
    SendFieldPush(33012, 33012, row);
    // An order that ends as '6' or '9' is pushed twice: as an order change above, and again as
    // 33011 with "real_type" "2". The field is added after the first push, so the 33012 row does
    // not carry it.
    const char status = UfxEntrustStatus(r.OrderStatus);
    if (status == '6' || status == '9') {
      row.emplace_back("real_type", "2");
      SendFieldPush(33011, 33011, row);
    }
    return true;
  }
  if (msg == sim::Msg::OnRtnTrade && size == sizeof(CThostFtdcTradeField)) {
    char ly = 0;
    OrderPushText(msg, record, size, &ly);
    CThostFtdcTradeField t;
    std::memcpy(&t, record, sizeof t);
    // Used when the order's state is not known: the trade is then reported with status '8'. Only
    // the status character goes into the push.
    std::pair<char, int> state{'8', t.Volume};
    {
      std::lock_guard<std::mutex> g(mutex_);
      auto it = orderStates_.find(t.BrokerOrderSeq);
      if (it != orderStates_.end()) state = it->second;
    }
    std::shared_ptr<const InstrumentCatalog> catalog;
    {
      std::lock_guard<std::mutex> g(mutex_);
      // Copying the shared pointer keeps this catalog alive even if a request replaces
      // pushCatalog_ while the row is built.
      catalog = pushCatalog_;
    }
    // With no catalog yet, or an instrument not in it, "stock_code" is sent empty and the trade is
    // still pushed.
    const InstrumentSpec* spec = catalog ? catalog->Find(sim::FieldText(t.InstrumentID)) : nullptr;
    SendFieldPush(33011, 33011,
                  {{"init_date", sim::FieldText(t.TradeDate)},
                   {"fund_account", sim::FieldText(t.InvestorID)},
                   {"real_type", "0"},
                   {"exchange_type", StockExchangeTypeOf(sim::FieldText(t.ExchangeID))},
                   {"option_code", sim::FieldText(t.InstrumentID)},
                   {"entrust_bs", t.Direction == '0' ? "1" : "2"},
                   {"entrust_oc", EntrustOcOf(t.OffsetFlag)},
                   {"covered_flag", t.HedgeFlag == '4' ? "1" : "0"},
                   {"entrust_status", std::string(1, state.first)},
                   {"entrust_no", std::to_string(t.BrokerOrderSeq)},
                   {"business_id", sim::FieldText(t.TradeID)},
                   {"business_amount", std::to_string(t.Volume)},
                   {"opt_business_price", OptionNumber(t.Price)},
                   {"business_time", std::to_string(UfxTimeNumber(sim::FieldText(t.TradeTime)))},
                   {"entrust_prop", "0"},
                   {"stock_code", spec != nullptr ? sim::FieldText(spec->record.UnderlyingInstrID) : std::string()}});
    return true;
  }
  if (msg == sim::Msg::OnRtnLock && size == sizeof(CThostFtdcLockField)) {
    CThostFtdcLockField r;
    std::memcpy(&r, record, sizeof r);
    {
      std::lock_guard<std::mutex> g(mutex_);
      // Locks of the account from other fronts arrive here as well, so front, session and
      // reference must all match before the number is taken as that of the lock being placed now.
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          sim::FieldText(r.LockRef) == placingRef_)
        placedSeq_ = r.BrokerLockSeq;
    }
    // 'b' is reported as '8' and 'c' as '9'; any other state is '2'.
    const char status = r.LockStatus == 'b' ? '8' : r.LockStatus == 'c' ? '9' : '2';
    // A lock is done whole or not at all: with status '8' a volume of 10 gives a "business_amount"
    // of 10, otherwise 0. The instrument goes out as "stock_code", and the number is in the
    // shifted space so that it cannot be taken for an order's.
    SendFieldPush(33011, 33011,
                  {{"init_date", sim::FieldText(r.InsertDate)},
                   {"fund_account", sim::FieldText(r.InvestorID)},
                   {"real_type", "0"},
                   {"exchange_type", StockExchangeTypeOf(sim::FieldText(r.ExchangeID))},
                   {"entrust_bs", r.LockType == '2' ? "2" : "1"},
                   {"entrust_status", std::string(1, status)},
                   {"entrust_no", std::to_string(UfxOtherEntrustNo(r.BrokerLockSeq))},
                   {"entrust_amount", std::to_string(r.Volume)},
                   {"business_amount", std::to_string(status == '8' ? r.Volume : 0)},
                   {"report_time", std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)))},
                   {"entrust_prop", "OTU"},
                   {"stock_code", sim::FieldText(r.InstrumentID)}});
    return true;
  }
  if (msg == sim::Msg::OnRtnExecOrder && size == sizeof(CThostFtdcExecOrderField)) {
    char ly = 0;
    OrderPushText(msg, record, size, &ly);
    CThostFtdcExecOrderField r;
    std::memcpy(&r, record, sizeof r);
    // The index is the field's place in the push, so the size fixes how many positions the client
    // sees. Entries left unset are sent as empty text and still hold their place.
    std::vector<std::string> v(30);
    // The number a client sends back as "exercise_no" to cancel; function 338206 undoes the shift.
    v[0] = std::to_string(UfxOtherEntrustNo(r.BrokerExecOrderSeq));
    v[2] = sim::FieldText(r.InvestorID);
    v[4] = StockExchangeTypeOf(sim::FieldText(r.ExchangeID));
    v[5] = sim::FieldText(r.InstrumentID);
    // Positions of one character must not be empty, so OneChar puts a blank where there is no
    // value.
    v[6] = OneChar("");
    v[7] = EntrustOcOf(r.OffsetFlag);
    v[8] = "0";
    v[9] = r.ActionType == '1' ? "1" : "0";
    v[15] = std::to_string(r.Volume);
    v[16] = r.CloseFlag == '1' ? "1" : "0";
    v[17] = v[18] = v[21] = OneChar("");
    // Result 'c' is shown as "6", and the exchange's status text then fills position 25; for other
    // results that position stays empty.
    v[19] = r.ExecResult == 'c' ? "6" : "2";
    v[22] = sim::FieldText(r.InsertDate);
    v[23] = std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)));
    v[25] = r.ExecResult == 'c' ? sim::FieldText(r.StatusMsg) : std::string();
    v[27] = sim::FieldText(r.ExecOrderRef);
    v[29] = std::to_string(r.SessionID);
    SendFieldPush(33110, 33012, {{"QH", JoinPositions(v)}});
    return true;
  }
  if (msg == sim::Msg::OnRtnOptionSelfClose && size == sizeof(CThostFtdcOptionSelfCloseField)) {
    CThostFtdcOptionSelfCloseField r;
    std::memcpy(&r, record, sizeof r);
    // This session's settings carry the number its answer gave (their
    // reference); another front's, a number of the other space.
    bool own;
    {
      std::lock_guard<std::mutex> g(mutex_);
      own = session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId;
    }
    // An own setting with reference "000000000007" is pushed as 7, the number its answer gave. One
    // from another front with sequence 7 is pushed as 900000007, so the two do not collide.
    const int number = own ? std::atoi(sim::FieldText(r.OptionSelfCloseRef).c_str())
                           : UfxOtherEntrustNo(r.BrokerOptionSelfCloseSeq);
    std::vector<std::string> v(11);
    v[0] = sim::FieldText(r.InvestorID);
    v[1] = sim::FieldText(r.InsertDate);
    v[2] = std::to_string(number);
    v[3] = StockExchangeTypeOf(sim::FieldText(r.ExchangeID));
    v[4] = sim::FieldText(r.InstrumentID);
    v[5] = std::to_string(r.Volume);
    // The reverse of the mapping in 338225: '3' gives "2", '2' gives "1", the rest "0".
    v[6] = r.OptSelfCloseFlag == '3' ? "2" : r.OptSelfCloseFlag == '2' ? "1" : "0";
    v[7] = QuoteHedgeOf(r.HedgeFlag);
    v[8] = r.ExecResult == 'c' ? "1" : "0";
    v[9] = sim::FieldText(r.StatusMsg);
    v[10] = std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)));
    SendFieldPush(33117, 33012, {{"QH", JoinPositions(v)}});
    return true;
  }
  if (msg == sim::Msg::OnRtnQuote && size == sizeof(CThostFtdcQuoteField)) {
    char ly = 0;
    OrderPushText(msg, record, size, &ly);  // the placed number it keeps
    CThostFtdcQuoteField r;
    std::memcpy(&r, record, sizeof r);
    // As with the exercise, 29 positions by index, the unset ones empty. The bid side fills 2 to 5
    // and the ask side 6 to 9 in the same order.
    std::vector<std::string> v(29);
    v[0] = StockExchangeTypeOf(sim::FieldText(r.ExchangeID));
    v[1] = sim::FieldText(r.InstrumentID);
    v[2] = QuoteOcOf(r.BidOffsetFlag);
    v[3] = QuoteHedgeOf(r.BidHedgeFlag);
    v[4] = OptionNumber(r.BidPrice);
    v[5] = std::to_string(r.BidVolume);
    v[6] = QuoteOcOf(r.AskOffsetFlag);
    v[7] = QuoteHedgeOf(r.AskHedgeFlag);
    v[8] = OptionNumber(r.AskPrice);
    v[9] = std::to_string(r.AskVolume);
    // A quote keeps its plain exchange number, without the shift used for locks and exercises.
    v[10] = std::to_string(r.BrokerQuoteSeq);
    v[11] = sim::FieldText(r.InvestorID);
    v[15] = std::string(1, UfxEntrustStatus(r.QuoteStatus));
    v[16] = v[24] = v[27] = v[28] = "0";
    v[17] = sim::FieldText(r.InsertDate);
    v[18] = std::to_string(UfxTimeNumber(sim::FieldText(r.InsertTime)));
    // The status text is sent for QuoteStatus '5' only; in other states the position is empty.
    v[25] = r.QuoteStatus == '5' ? sim::FieldText(r.StatusMsg) : std::string();
    SendFieldPush(33301, 33012, {{"QH", JoinPositions(v)}});
    return true;
  }
  // Other messages, and records whose size does not fit, are reported as not handled.
  return false;
}

}  // namespace simfront
