// The futures counter's order functions of a UFX session (exercises 338205
// and quotes 338219 become the exchange's exec orders and quotes, their
// cancels 338206 and 338220 its actions, combinations 338224 its
// combination actions, offset settings 338225 its self-close settings,
// which 338226 cancels by contract and type and 338339 lists; their returns
// are 33110, 33301, 33106 and 33117 pushes; a request for quote 338218 goes
// to the exchange's market makers): 338204 becomes the
// session's order at the exchange (the UFX front's FrontID, [Ufx] FrontID,
// 4 by default, and the session's number, the
// "entrust_reference" as its order reference), 338217 its cancel by the
// order's sequence ("entrust_no"), 338301 and 338302 the day's orders and
// trades of the account from every front, 50 a page. The account's order
// and trade returns, whoever placed the order, go to the session as 33101
// pushes ("LY" 'B' for a trade). The stock-option counter's 338011 places
// an option order the same way (its numeric id as "option_code", a covered
// order by "covered_flag"), 338012 cancels it as 338217 does.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Log.h"
#include "T2Session.h"

namespace simfront {

namespace {
constexpr int kUfxStockAccountRefused = 9005;  // a lock of another stock account
}  // namespace

namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

// "ZCE" and "CZCE" share "F1", so the mapping does not reverse one to one: CtpExchangeOf gives
// back "CZCE" for either. A name outside the table, such as "SSE", passes through unchanged.
std::string UfxExchangeOf(const std::string& exchange) {
  static const std::pair<const char*, const char*> kTable[] = {
      {"ZCE", "F1"}, {"CZCE", "F1"}, {"DCE", "F2"}, {"SHFE", "F3"}, {"CFFEX", "F4"}, {"INE", "F5"}, {"GFEX", "F6"}};
  for (const auto& [e, c] : kTable)
    if (exchange == e) return c;
  return exchange;
}

// The exchange of a UFX exchange code ("F1" CZCE ... "F6" GFEX); empty
// for another code.
std::string CtpExchangeOf(const std::string& ufx) {
  // An unknown code gives an empty string here, where UfxExchangeOf would return its input. The
  // callers copy that into ExchangeID, which then stays blank.
  static const std::pair<const char*, const char*> kTable[] = {
      {"F1", "CZCE"}, {"F2", "DCE"}, {"F3", "SHFE"}, {"F4", "CFFEX"}, {"F5", "INE"}, {"F6", "GFEX"}};
  for (const auto& [code, exchange] : kTable)
    if (ufx == code) return exchange;
  return std::string();
}

// The counter's "offset_type" of a self-close flag, and back: '0' the
// option's own close ('1'), '1' the futures' reservation ('2'), '2' the
// sell-side reservation ('3').
std::string OffsetTypeOf(char flag) { return flag == '3' ? "2" : flag == '2' ? "1" : "0"; }
// A missing or unknown type falls to '1', the option's own close. The pair round-trips for the
// three known types: "2" becomes '3', and OffsetTypeOf('3') gives "2" again.
char SelfCloseFlagOf(const std::string& type) { return type == "2" ? '3' : type == "1" ? '2' : '1'; }

// Up to ten significant digits without trailing zeros: 3520.0 prints as "3520" and 0.05 as "0.05".
// The longest such text is far below the 64 bytes.
std::string Number(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.10g", v);
  return out;
}

// Takes the array by reference so that its length N is known; a bare char pointer does not compile
// here.
template <size_t N>
std::string Field(const char (&f)[N]) {
  return sim::FieldText(f);
}

// Copies text into a fixed record field. The whole field is zeroed first and at most N - 1 bytes
// are copied, so the result ends in a zero byte whatever the length: a 12-character text in a
// char[9] keeps its first 8 characters, with no error reported.
template <size_t N>
void Set(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// hhmmss of "HH:MM:SS".
int TimeNumber(const std::string& t) {
  // "09:30:05" gives 93005, so the leading zero of the hour is lost once the number is printed.
  // Text that does not hold three numbers, an empty one included, gives 0, which reads the same as
  // midnight.
  int h = 0, m = 0, s = 0;
  if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return 0;
  return h * 10000 + m * 100 + s;
}

// CTP '0' (buy) and '1' (sell) become "1" and "2". Any other direction gives an empty value, so an
// order sent with the 'x' of an unknown side shows none.
std::string BsOf(char direction) { return direction == '0' ? "1" : direction == '1' ? "2" : ""; }
// CTP offset flags to "futures_direction": '0' opens, '3' closes today's position and gets its own
// "4". The plain close, the forced close and the close of yesterday's position fold into "2", so
// the exact flag cannot be recovered from the answer.
std::string DirectionOf(char offset) {
  switch (offset) {
    case '0': return "1";
    case '1': case '2': case '4': return "2";
    case '3': return "4";
    default: return "";
  }
}
// The codes cross over: CTP '1' speculation is "0", '3' hedging is "1", '2' arbitrage is "2". The
// '4' that 338011 sets for a covered order has no code here and gives an empty value.
std::string HedgeTypeOf(char hedge) { return hedge == '1' ? "0" : hedge == '3' ? "1" : hedge == '2' ? "2" : ""; }

// The UFX "entrust_status" of a CTP order status.
char StatusOf(char ctp) {
  // The order branch, the day's order list and the quote branch of OrderPushText share this table.
  // A status it does not list gives '0', which is also the status PlaceOrder answers with when it
  // finds no state.
  switch (ctp) {
    case '3': return '2';  // queued
    case '1': return '7';  // part traded, queued
    case '0': return '8';  // traded
    case '2': return '5';  // part traded, no longer queued
    case '5': return '6';  // cancelled
    case '4': return '9';  // refused
    default: return '0';
  }
}

// Joins the values with the byte 0x01. Empty values keep their separators, because a reader can
// tell fields apart only by position: "a", "", "b" gives a, two separators, b.
std::string JoinValues(const std::vector<std::string>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back('\x01');
    out += values[i];
  }
  return out;
}

}  // namespace

// StatusOf and TimeNumber have internal linkage in this file; these two wrappers give them
// external linkage, so the tables need not be copied.
char UfxEntrustStatus(char ctpStatus) { return StatusOf(ctpStatus); }
int UfxTimeNumber(const std::string& text) { return TimeNumber(text); }

// Turns one return of the exchange into the text of a push and sets *ly to its kind: 'A' order,
// 'B' trade, 'E' exercise, 'C' combination, 'S' self-close setting, 'Q' quote. It also has a side
// effect that PlaceOrder and PlaceOther rely on: it stores the number of the request being placed
// in placedSeq_. A message of another type, or a record of the wrong size, gives an empty string
// and leaves *ly untouched.
std::string T2Session::OrderPushText(sim::Msg msg, const void* record, uint32_t size, char* ly) {
  if (msg == sim::Msg::OnRtnOrder && size == sizeof(CThostFtdcOrderField)) {
    CThostFtdcOrderField r;
    // The record arrives as raw bytes, so it is copied into a typed local instead of being cast,
    // which would assume alignment. The exact size check above keeps the copy within the record.
    std::memcpy(&r, record, sizeof r);
    const char status = StatusOf(r.OrderStatus);
    {
      std::lock_guard<std::mutex> g(mutex_);
      // Stored for the account's orders from other sessions too, since the trade branch looks up
      // the status and traded volume by this number.
      orderStates_[r.BrokerOrderSeq] = {status, r.VolumeTraded};
      // A return belongs to the order being placed only if front, session and reference all agree.
      // The reference alone is not enough, as another session of the same account may use the same
      // one.
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          Field(r.OrderRef) == placingRef_)
        placedSeq_ = r.BrokerOrderSeq;
    }
    // The fields are known by position alone, so the size and the indexes are the format. Slots
    // that are not assigned go out empty; inserting or removing one would shift all that follow.
    std::vector<std::string> v(35);
    v[0] = std::to_string(r.BrokerOrderSeq);
    v[2] = UfxExchangeOf(Field(r.ExchangeID));
    v[3] = Field(r.InstrumentID);
    v[4] = BsOf(r.Direction);
    v[5] = DirectionOf(r.CombOffsetFlag[0]);
    v[6] = HedgeTypeOf(r.CombHedgeFlag[0]);
    v[7] = Field(r.InvestorID);
    v[12] = std::to_string(r.VolumeTotalOriginal);
    v[13] = std::to_string(r.VolumeTraded);
    v[15] = Number(r.LimitPrice);
    v[16] = std::string(1, status);
    v[22] = Field(r.InsertDate);
    v[23] = std::to_string(TimeNumber(Field(r.InsertTime)));
    v[24] = Field(r.OrderSysID);
    // CTP price type '2' is a limit price and reads "F0"; the others read "F1". An order that came
    // in as "FG" or "FH" is therefore reported as "F1".
    v[27] = r.OrderPriceType == '2' ? "F0" : "F1";
    // An '&' in the contract code marks a combination of two legs; the code is then repeated here.
    // For a single contract the slot stays empty.
    v[28] = Field(r.InstrumentID).find('&') != std::string::npos ? Field(r.InstrumentID) : std::string();
    v[29] = Field(r.OrderRef);
    // The status text is passed on only for a refused order, where it holds the reason.
    v[30] = status == '9' ? Field(r.StatusMsg) : std::string();
    v[32] = std::to_string(r.SessionID);
    *ly = 'A';
    return JoinValues(v);
  }
  if (msg == sim::Msg::OnRtnTrade && size == sizeof(CThostFtdcTradeField)) {
    CThostFtdcTradeField t;
    std::memcpy(&t, record, sizeof t);
    // Fallback for a trade whose order has no stored state: fully traded, with the trade's own
    // volume as the total. Otherwise the state of the last order return is used. For an order of
    // 10 whose return said part traded with 4 in all, a trade of 1 reports 1 in slot 8, but 4 and
    // '7' in slots 16 and 19.
    std::pair<char, int> state{'8', t.Volume};
    {
      std::lock_guard<std::mutex> g(mutex_);
      // Looked up with find, as operator[] would add an empty state for an unknown order and the
      // fallback would be lost.
      auto it = orderStates_.find(t.BrokerOrderSeq);
      if (it != orderStates_.end()) state = it->second;
    }
    std::vector<std::string> v(37);
    v[0] = std::to_string(t.BrokerOrderSeq);
    v[2] = UfxExchangeOf(Field(t.ExchangeID));
    v[3] = Field(t.TradeID);
    v[4] = Field(t.InstrumentID);
    v[5] = BsOf(t.Direction);
    v[6] = DirectionOf(t.OffsetFlag);
    v[7] = Number(t.Price);
    v[8] = std::to_string(t.Volume);
    v[9] = HedgeTypeOf(t.HedgeFlag);
    v[10] = Field(t.InvestorID);
    v[16] = std::to_string(state.second);
    v[19] = std::string(1, state.first);
    v[25] = Field(t.TradeDate);
    v[26] = std::to_string(TimeNumber(Field(t.TradeTime)));
    v[36] = "0";
    *ly = 'B';
    return JoinValues(v);
  }
  if (msg == sim::Msg::OnRtnExecOrder && size == sizeof(CThostFtdcExecOrderField)) {
    CThostFtdcExecOrderField r;
    std::memcpy(&r, record, sizeof r);
    // 'c' is a cancelled exercise and becomes '6'; the other results read as '2'.
    const char status = r.ExecResult == 'c' ? '6' : '2';
    {
      std::lock_guard<std::mutex> g(mutex_);
      // The same three-part match as for an order, on the exercise's own reference and number. It
      // lets PlaceOther answer 338205 with the "exercise_no".
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          Field(r.ExecOrderRef) == placingRef_)
        placedSeq_ = r.BrokerExecOrderSeq;
    }
    std::vector<std::string> v(30);
    v[0] = std::to_string(r.BrokerExecOrderSeq);
    v[2] = Field(r.InvestorID);
    v[4] = UfxExchangeOf(Field(r.ExchangeID));
    v[5] = Field(r.InstrumentID);
    v[7] = DirectionOf(r.OffsetFlag);
    v[8] = HedgeTypeOf(r.HedgeFlag);
    v[9] = r.ActionType == '1' ? "1" : "0";
    v[15] = std::to_string(r.Volume);
    v[16] = r.CloseFlag == '1' ? "1" : "0";
    v[19] = std::string(1, status);
    v[22] = Field(r.InsertDate);
    v[23] = std::to_string(TimeNumber(Field(r.InsertTime)));
    v[27] = Field(r.ExecOrderRef);
    v[29] = std::to_string(r.SessionID);
    *ly = 'E';
    return JoinValues(v);
  }
  if (msg == sim::Msg::OnRtnCombAction && size == sizeof(CThostFtdcCombActionField)) {
    CThostFtdcCombActionField r;
    std::memcpy(&r, record, sizeof r);
    // The number of a combination action is taken from the text of its ActionLocalID. atoi skips
    // leading blanks, so a right-aligned "   12" gives 12; an empty id gives 0.
    const int no = std::atoi(Field(r.ActionLocalID).c_str());
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          Field(r.CombActionRef) == placingRef_)
        placedSeq_ = no;
    }
    std::vector<std::string> v(28);
    v[0] = std::to_string(no);
    v[2] = UfxExchangeOf(Field(r.ExchangeID));
    v[3] = Field(r.InstrumentID);
    v[6] = BsOf(r.Direction);
    v[7] = HedgeTypeOf(r.HedgeFlag);
    v[8] = std::string(1, r.CombDirection);
    v[9] = Field(r.InvestorID);
    v[14] = std::to_string(r.Volume);
    // 'c' marks a refused action: status "9" here and the reason in slot 25. Anything else reads
    // as done, "8", with no message.
    v[15] = r.ActionStatus == 'c' ? "9" : "8";
    v[19] = Field(r.TradingDay);
    v[24] = Field(r.CombActionRef);
    v[25] = r.ActionStatus == 'c' ? Field(r.StatusMsg) : std::string();
    v[27] = std::to_string(r.SessionID);
    *ly = 'C';
    return JoinValues(v);
  }
  if (msg == sim::Msg::OnRtnOptionSelfClose && size == sizeof(CThostFtdcOptionSelfCloseField)) {
    CThostFtdcOptionSelfCloseField r;
    std::memcpy(&r, record, sizeof r);
    {
      std::lock_guard<std::mutex> g(mutex_);
      // The reference compared here comes from NextOffsetReference in 338225, not from the client.
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          Field(r.OptionSelfCloseRef) == placingRef_)
        placedSeq_ = r.BrokerOptionSelfCloseSeq;
    }
    std::vector<std::string> v(11);
    v[0] = Field(r.InvestorID);
    v[1] = Field(r.InsertDate);
    v[2] = std::to_string(r.BrokerOptionSelfCloseSeq);
    v[3] = UfxExchangeOf(Field(r.ExchangeID));
    v[4] = Field(r.InstrumentID);
    v[5] = std::to_string(r.Volume);
    v[6] = OffsetTypeOf(r.OptSelfCloseFlag);
    v[7] = HedgeTypeOf(r.HedgeFlag);
    // '1' for a cancelled setting and '0' for a live one, the same meaning as "offset_action_type"
    // in the 338339 list; the two must change together.
    v[8] = r.ExecResult == 'c' ? "1" : "0";
    v[9] = Field(r.StatusMsg);
    v[10] = std::to_string(TimeNumber(Field(r.InsertTime)));
    *ly = 'S';
    return JoinValues(v);
  }
  if (msg == sim::Msg::OnRtnQuote && size == sizeof(CThostFtdcQuoteField)) {
    CThostFtdcQuoteField r;
    std::memcpy(&r, record, sizeof r);
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (session_ && r.FrontID == settings_.ufxFrontId && r.SessionID == session_->sessionId &&
          Field(r.QuoteRef) == placingRef_)
        placedSeq_ = r.BrokerQuoteSeq;
    }
    // A quote has two sides, so offset, hedge type and price appear once for the bid and once for
    // the ask, while number, status and time belong to the quote as a whole.
    std::vector<std::string> v(28);
    v[0] = UfxExchangeOf(Field(r.ExchangeID));
    v[1] = Field(r.InstrumentID);
    v[2] = DirectionOf(r.BidOffsetFlag);
    v[3] = HedgeTypeOf(r.BidHedgeFlag);
    v[4] = Number(r.BidPrice);
    v[5] = std::to_string(r.BidVolume);
    v[6] = DirectionOf(r.AskOffsetFlag);
    v[7] = HedgeTypeOf(r.AskHedgeFlag);
    v[8] = Number(r.AskPrice);
    v[10] = std::to_string(r.BrokerQuoteSeq);
    v[11] = Field(r.InvestorID);
    // QuoteStatus goes through the order table, so a cancelled quote ('5') reads '6' just as a
    // cancelled order does.
    v[15] = std::string(1, StatusOf(r.QuoteStatus));
    v[17] = Field(r.InsertDate);
    v[18] = std::to_string(TimeNumber(Field(r.InsertTime)));
    *ly = 'Q';
    return JoinValues(v);
  }
  // Empty text tells the caller that there is nothing to push for this message.
  return std::string();
}

// Hands an order to the exchange as the session's own and answers with its
// reference, number, status and time, or the exchange's refusal.
bool T2Session::PlaceOrder(int32_t handle, int function, CThostFtdcInputOrderField& in, const std::string& reference) {
  {
    // Announces the reference before the request goes out, so that OrderPushText can recognise the
    // return and note its number. placedSeq_ is reset so that a failed placing cannot answer with
    // the number of an earlier one. The lock ends before Ask, because OrderPushText takes the same
    // non-recursive mutex. There is one slot for the reference, so placings of a session must not
    // overlap.
    std::lock_guard<std::mutex> g(mutex_);
    placingRef_ = reference;
    placedSeq_ = 0;
  }
  int error = 0;
  std::string text;
  // Only an insert response with a non-zero ErrorID counts as a refusal; other captured messages
  // are passed over. Should there be several, the last one is answered.
  for (const Captured& c : Ask(sim::Msg::ReqOrderInsert, in))
    if (c.msg == sim::Msg::OnRspOrderInsert && c.hasRsp && c.rsp.ErrorID != 0) {
      error = c.rsp.ErrorID;
      text = Field(c.rsp.ErrorMsg);
    }
  int seq = 0;
  char status = '0';
  {
    // Number and status are read under one lock. Clearing the reference ends the match, so later
    // returns of this order no longer touch placedSeq_.
    std::lock_guard<std::mutex> g(mutex_);
    seq = placedSeq_;
    placingRef_.clear();
    // The state is the latest one stored, not merely "accepted": an order that traded in full
    // before this point answers '8'. With no state found the status stays '0'.
    auto it = orderStates_.find(seq);
    if (it != orderStates_.end()) status = it->second.first;
  }
  // The refusal is checked only after the reference has been cleared, so a refused order does not
  // leave it behind for the next placing. It returns true like the success path, since the
  // function was answered.
  if (error != 0) {
    Answer(handle, function, error, text);
    return true;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The re-entrant form fills a local struct; std::localtime would share one static buffer between
  // threads.
  localtime_r(&now, &local);
  // Six digits and the terminator fit the 8 bytes. The leading zero is kept here, "093005", while
  // the times made by TimeNumber drop it and read 93005.
  char time[8];
  std::strftime(time, sizeof time, "%H%M%S", &local);
  Answer(handle, function, 0, "",
         {{{"entrust_reference", reference}, {"entrust_status", std::string(1, status)},
           {"entrust_no", std::to_string(seq)}, {"entrust_time", time}}});
  return true;
}

// Handles one order function of the session. True means that an answer has been sent, be it a
// refusal; false means that the function is not handled for this counter and nothing was answered,
// so the caller can go on. Most insert cases fill a CTP record and leave sending and answering to
// PlaceOrder or PlaceOther.
bool T2Session::OrderFunction(int32_t handle, int function, const ufx::Dataset& fields) {
  // Named, so that it lives until the function returns and spans both the request and its answer;
  // an unnamed temporary would end on this line. The flag is true only for the stock-option
  // counter 'O'.
  PushHold hold(*this, counter_ == 'O');
  // On the stock-option counter OptionOrder comes first, so the cases below see only what it
  // declined.
  if (counter_ == 'O' && OptionOrder(handle, function, fields)) return true;
  switch (function) {
    case 338204: {
      // The braces zero the record, so a field not set below goes out as zero. An account that is
      // not in the settings leaves BrokerID blank, and the request is still sent.
      CThostFtdcInputOrderField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "futu_code"));
      const std::string reference = fields.Text(0, "entrust_reference");
      Set(in.OrderRef, reference);
      const std::string bs = fields.Text(0, "entrust_bs");
      // 'x' is no CTP direction. An unknown or missing side is handed on as invalid instead of
      // being turned into a buy or a sell; the offset below follows the same rule.
      in.Direction = bs == "1" ? '0' : bs == "2" ? '1' : 'x';
      const std::string direction = fields.Text(0, "futures_direction");
      // The reverse of DirectionOf: "1" opens, "2" closes, "4" closes today's position.
      in.CombOffsetFlag[0] = direction == "1" ? '0' : direction == "2" ? '1' : direction == "4" ? '3' : 'x';
      const std::string hedge = fields.Text(0, "hedge_type");
      // Unlike side and offset, a missing or unknown hedge type is accepted and becomes
      // speculation, '1'.
      in.CombHedgeFlag[0] = hedge == "1" ? '3' : hedge == "2" ? '2' : '1';
      const std::string prop = fields.Text(0, "entrust_prop");
      // "F1", "FG" and "FH" go out as any-price orders ('1'); everything else, a missing value
      // included, is a limit order ('2').
      in.OrderPriceType = prop == "F1" || prop == "FG" || prop == "FH" ? '1' : '2';
      // Text that is no number gives 0 for the price, and likewise for the amount below. Neither
      // is checked here; judging them is left to the exchange.
      in.LimitPrice = std::strtod(fields.Text(0, "futu_entrust_price").c_str(), nullptr);
      in.VolumeTotalOriginal = std::atoi(fields.Text(0, "entrust_amount").c_str());
      // "1" makes the order immediate-or-cancel, anything else good for the day. With
      // "volume_condition" "1" as well it becomes fill-or-kill: TimeCondition '1' and
      // VolumeCondition '3', the complete volume.
      in.TimeCondition = fields.Text(0, "time_condition") == "1" ? '1' : '3';
      in.VolumeCondition = fields.Text(0, "volume_condition") == "1" ? '3' : '1';
      in.MinVolume = 1;
      in.ContingentCondition = '1';
      in.ForceCloseReason = '0';
      return PlaceOrder(handle, function, in, reference);
    }
    case 338011: {
      // The stock-option counter's order: the option by its numeric id, a
      // covered sell by "covered_flag" '1' (an exercise 'X': T2OptionOrders.cpp).
      if (counter_ != 'O') return false;
      CThostFtdcInputOrderField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "option_code"));
      const std::string reference = fields.Text(0, "entrust_reference");
      Set(in.OrderRef, reference);
      const std::string bs = fields.Text(0, "entrust_bs"), oc = fields.Text(0, "entrust_oc");
      in.Direction = bs == "1" ? '0' : bs == "2" ? '1' : 'x';
      // The offset comes as a letter on this counter: "O" opens, "C" closes, and any other value
      // becomes the invalid 'x'.
      in.CombOffsetFlag[0] = oc == "O" ? '0' : oc == "C" ? '1' : 'x';
      // A covered order is told apart by hedge flag '4' alone; 338023 reads the same flag to
      // report a covered short as "2".
      in.CombHedgeFlag[0] = fields.Text(0, "covered_flag") == "1" ? '4' : '1';
      const std::string prop = fields.Text(0, "entrust_prop");
      // The default is the reverse of 338204: only "0" is a limit order, and a missing value means
      // any price.
      in.OrderPriceType = prop == "0" ? '2' : '1';
      in.LimitPrice = std::strtod(fields.Text(0, "opt_entrust_price").c_str(), nullptr);
      in.VolumeTotalOriginal = std::atoi(fields.Text(0, "entrust_amount").c_str());
      // Time and volume conditions are fixed on this path: good for the day, any volume.
      in.TimeCondition = '3';
      in.VolumeCondition = '1';
      in.MinVolume = 1;
      in.ContingentCondition = '1';
      in.ForceCloseReason = '0';
      return PlaceOrder(handle, function, in, reference);
    }
    case 338031: {
      // A lock ('1') or unlock ('2') of underlying stock on the account's
      // lock positions, only with the account's own stock account.
      if (counter_ != 'O') return false;
      // The stock account is "A" followed by the user, the form in which 338023 reports it: user
      // "1001" must send "A1001". A mismatch is answered here and never reaches the exchange.
      if (fields.Text(0, "option_account") != "A" + user_) {
        Answer(handle, function, kUfxStockAccountRefused, "股东账户不符");
        return true;
      }
      CThostFtdcInputLockField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "stock_code"));
      // "2" is Shenzhen and anything else Shanghai, the same default as in the lock and position
      // answers.
      Set(in.ExchangeID, fields.Text(0, "exchange_type") == "2" ? "SZSE" : "SSE");
      in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
      // Only "2" unlocks; a missing direction is taken as a lock.
      in.LockType = fields.Text(0, "lock_direction") == "2" ? '2' : '1';
      // A lock is placed without a reference, so "entrust_reference" comes back empty in the
      // answer.
      return PlaceOther(handle, function, sim::Msg::ReqLockInsert, sim::Msg::OnRspLockInsert, &in, sizeof in, "",
                        "entrust_reference", "entrust_no");
    }
    // Available on the stock-option counter only, where it runs the very code of 338217.
    case 338012:
      if (counter_ != 'O') return false;
      [[fallthrough]];
    case 338217: {
      const int seq = std::atoi(fields.Text(0, "entrust_no").c_str());
      std::vector<CThostFtdcOrderField> orders;
      // The client knows only the order's number, while the exchange's action needs OrderSysID,
      // exchange and contract; they are looked up in the account's orders of the day. The null
      // skips the trades.
      exchange_.DayRecords(user_, &orders, nullptr);
      CThostFtdcInputOrderActionField a{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(a.BrokerID, acc->second.brokerId);
      Set(a.InvestorID, user_);
      Set(a.UserID, user_);
      a.ActionFlag = '0';
      for (const CThostFtdcOrderField& o : orders)
        if (o.BrokerOrderSeq == seq) {
          std::memcpy(a.OrderSysID, o.OrderSysID, sizeof a.OrderSysID);
          std::memcpy(a.ExchangeID, o.ExchangeID, sizeof a.ExchangeID);
          std::memcpy(a.InstrumentID, o.InstrumentID, sizeof a.InstrumentID);
        }
      // Reached when no order has this number or the order has no OrderSysID yet. The "0" keeps
      // the id from being blank, and the request still goes out, so the client gets the exchange's
      // own verdict.
      if (a.OrderSysID[0] == 0) Set(a.OrderSysID, "0");
      int error = 0;
      std::string text;
      for (const Captured& c : Ask(sim::Msg::ReqOrderAction, a))
        if (c.msg == sim::Msg::OnRspOrderAction && c.hasRsp && c.rsp.ErrorID != 0) {
          error = c.rsp.ErrorID;
          text = Field(c.rsp.ErrorMsg);
        }
      if (error != 0) {
        Answer(handle, function, error, text);
        return true;
      }
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      char time[8];
      std::strftime(time, sizeof time, "%H%M%S", &local);
      // The answer confirms the request and does not carry the order's new status; that comes with
      // the order return, as a 33101 push.
      Answer(handle, function, 0, "", {{{"entrust_no", std::to_string(seq)}, {"entrust_time", time}}});
      return true;
    }
    case 338301:
    case 338302: {
      std::vector<CThostFtdcOrderField> orders;
      std::vector<CThostFtdcTradeField> trades;
      // Only the list asked for is filled. The other vector stays empty, so its loop below adds no
      // rows and both functions can share the paging.
      exchange_.DayRecords(user_, function == 338301 ? &orders : nullptr, function == 338302 ? &trades : nullptr);
      std::vector<Row> all;
      for (const CThostFtdcOrderField& r : orders) {
        const std::string id = Field(r.InstrumentID);
        // Values are turned back into the codes that 338204 takes, so a client reads what it could
        // have sent. The message is filled for refused orders only, and "arbit_code" for
        // combinations only.
        all.push_back({{"entrust_no", std::to_string(r.BrokerOrderSeq)},
                       {"session_no", std::to_string(r.SessionID)},
                       {"entrust_amount", std::to_string(r.VolumeTotalOriginal)},
                       {"entrust_time", std::to_string(TimeNumber(Field(r.InsertTime)))},
                       {"futu_entrust_price", Number(r.LimitPrice)},
                       {"entrust_reference", Field(r.OrderRef)},
                       {"futu_exch_type", UfxExchangeOf(Field(r.ExchangeID))},
                       {"futu_code", id},
                       {"entrust_bs", BsOf(r.Direction)},
                       {"futures_direction", DirectionOf(r.CombOffsetFlag[0])},
                       {"hedge_type", HedgeTypeOf(r.CombHedgeFlag[0])},
                       {"entrust_status", std::string(1, StatusOf(r.OrderStatus))},
                       {"entrust_prop", r.OrderPriceType == '2' ? "F0" : "F1"},
                       {"fund_account", user_},
                       {"business_amount", std::to_string(r.VolumeTraded)},
                       {"error_message", r.OrderStatus == '4' ? Field(r.StatusMsg) : std::string()},
                       {"time_condition", std::string(1, r.TimeCondition == '1' ? '1' : '3')},
                       {"volume_condition", r.VolumeCondition == '3' ? "1" : "3"},
                       {"arbit_code", id.find('&') != std::string::npos ? id : std::string()},
                       {"confirm_id", Field(r.OrderSysID)}});
      }
      for (const CThostFtdcTradeField& t : trades)
        all.push_back({{"entrust_no", std::to_string(t.BrokerOrderSeq)},
                       {"futu_exch_type", UfxExchangeOf(Field(t.ExchangeID))},
                       {"futu_code", Field(t.InstrumentID)},
                       {"entrust_bs", BsOf(t.Direction)},
                       {"futures_direction", DirectionOf(t.OffsetFlag)},
                       {"hedge_type", HedgeTypeOf(t.HedgeFlag)},
                       {"business_amount", std::to_string(t.Volume)},
                       {"business_id", Field(t.TradeID)},
                       {"futu_business_price", Number(t.Price)},
                       {"business_time", std::to_string(TimeNumber(Field(t.TradeTime)))},
                       {"confirm_id", Field(t.OrderSysID)},
                       {"business_fare", "0"},
                       {"init_date", Field(t.TradeDate)}});
      const std::string after = fields.Text(0, "position_str");
      // "position_str" is the number of the last row the client has, counted from 1, and so also
      // the index of the next one: "0000000050" starts at all[50], which goes out as "0000000051".
      // Base 10 is given so that the leading zeros are not read as octal. Empty or unreadable text
      // starts from the first row.
      size_t from = after.empty() ? 0 : static_cast<size_t>(std::strtoull(after.c_str(), nullptr, 10));
      std::vector<Row> page;
      // A start beyond the end gives an empty page. The list is rebuilt for each request, so the
      // numbers work as a cursor only while earlier records keep their places.
      for (size_t i = from; i < all.size() && page.size() < 50; ++i) {
        char position[16];
        // Zero-padded to ten digits, so that the positions sort the same way as text and as
        // numbers.
        std::snprintf(position, sizeof position, "%010zu", i + 1);
        all[i].emplace_back("position_str", position);
        page.push_back(std::move(all[i]));
      }
      Answer(handle, function, 0, "", std::move(page));
      return true;
    }
    case 338205: {
      // An exercise ("apply_flag" '1' with a quantity) or an abandonment.
      CThostFtdcInputExecOrderField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "futu_code"));
      const std::string reference = fields.Text(0, "exercise_reference");
      Set(in.ExecOrderRef, reference);
      in.Volume = std::atoi(fields.Text(0, "apply_amount").c_str());
      // An exercise needs both the flag and a quantity above zero. "apply_flag" "1" with amount
      // "0", or with no amount, therefore goes out as an abandonment, '2'.
      in.ActionType = fields.Text(0, "apply_flag") == "1" && in.Volume > 0 ? '1' : '2';
      const std::string direction = fields.Text(0, "futures_direction");
      // A missing or unknown value means a close here, not the invalid 'x' of 338204.
      in.OffsetFlag = direction == "1" ? '0' : direction == "4" ? '3' : '1';
      in.HedgeFlag = '1';
      in.CloseFlag = fields.Text(0, "auto_drop_flag") == "1" ? '1' : '0';
      return PlaceOther(handle, function, sim::Msg::ReqExecOrderInsert, sim::Msg::OnRspExecOrderInsert, &in,
                        sizeof in, reference, "exercise_reference", "exercise_no");
    }
    case 338219: {
      CThostFtdcInputQuoteField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "futu_code"));
      const std::string reference = fields.Text(0, "quote_reference");
      Set(in.QuoteRef, reference);
      // One mapping for both sides of the quote. As for an exercise, an unknown offset becomes a
      // close, and an unknown hedge type becomes speculation.
      auto offset = [](const std::string& d) { return d == "1" ? '0' : d == "4" ? '3' : '1'; };
      auto hedge = [](const std::string& h) { return h == "1" ? '3' : h == "2" ? '2' : '1'; };
      in.BidPrice = std::strtod(fields.Text(0, "buy_quote_price").c_str(), nullptr);
      in.BidVolume = std::atoi(fields.Text(0, "buy_quote_amount").c_str());
      in.BidOffsetFlag = offset(fields.Text(0, "buy_futures_direction"));
      in.BidHedgeFlag = hedge(fields.Text(0, "buy_hedge_type"));
      in.AskPrice = std::strtod(fields.Text(0, "sell_quote_price").c_str(), nullptr);
      in.AskVolume = std::atoi(fields.Text(0, "sell_quote_amount").c_str());
      in.AskOffsetFlag = offset(fields.Text(0, "sell_futures_direction"));
      in.AskHedgeFlag = hedge(fields.Text(0, "sell_hedge_type"));
      // Names the request for quote that this quote responds to; it stays blank when the client
      // sends none.
      Set(in.ForQuoteSysID, fields.Text(0, "forquote_confirm_id"));
      return PlaceOther(handle, function, sim::Msg::ReqQuoteInsert, sim::Msg::OnRspQuoteInsert, &in, sizeof in,
                        reference, "quote_reference", "quote_no");
    }
    case 338224: {
      // A combination of two legs' positions ("combdirection" '0') or its
      // split ('1'), as the exchange's combination action.
      CThostFtdcInputCombActionField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "arbit_code"));
      const std::string reference = fields.Text(0, "entrust_reference");
      Set(in.CombActionRef, reference);
      const std::string bs = fields.Text(0, "entrust_bs");
      // Lenient defaults: any side but "2" is a buy, and below any "combdirection" but "1" is a
      // combination and not a split.
      in.Direction = bs == "2" ? '1' : '0';
      in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
      in.CombDirection = fields.Text(0, "combdirection") == "1" ? '1' : '0';
      const std::string hedge = fields.Text(0, "hedge_type");
      in.HedgeFlag = hedge == "1" ? '3' : hedge == "2" ? '2' : '1';
      // The client's code is translated back, "F2" to "DCE". An unknown code leaves the exchange
      // blank.
      Set(in.ExchangeID, CtpExchangeOf(fields.Text(0, "futu_exch_type")));
      return PlaceOther(handle, function, sim::Msg::ReqCombActionInsert, sim::Msg::OnRspCombActionInsert, &in,
                        sizeof in, reference, "entrust_reference", "entrust_no");
    }
    case 338206:
    case 338220: {
      // The cancel of an exercise or a quote, by its number.
      const bool exercise = function == 338206;
      // The number is the one PlaceOther returned when the exercise or quote was placed.
      const int seq = std::atoi(fields.Text(0, exercise ? "exercise_no" : "quote_no").c_str());
      char sys[16];
      // The number itself, as decimal text, serves as the system id. Unlike 338217 nothing is
      // looked up first, so an unknown number is for the exchange to refuse. Sixteen bytes hold
      // any 32-bit int with its sign.
      std::snprintf(sys, sizeof sys, "%d", seq);
      int error = 0;
      std::string text;
      // Sends either action and keeps its refusal. The two records are different types, so they
      // are passed as bytes with their size; error and text are captured by reference and read
      // after the call.
      auto run = [&](sim::Msg msg, sim::Msg answer, const void* record, uint32_t size) {
        for (const Captured& c : AskBytes(msg, record, size))
          if (c.msg == answer && c.hasRsp && c.rsp.ErrorID != 0) {
            error = c.rsp.ErrorID;
            text = Field(c.rsp.ErrorMsg);
          }
      };
      if (exercise) {
        CThostFtdcInputExecOrderActionField a{};
        Set(a.InvestorID, user_);
        Set(a.UserID, user_);
        Set(a.ExecOrderSysID, sys);
        a.ActionFlag = '0';
        run(sim::Msg::ReqExecOrderAction, sim::Msg::OnRspExecOrderAction, &a, sizeof a);
      } else {
        CThostFtdcInputQuoteActionField a{};
        Set(a.InvestorID, user_);
        Set(a.UserID, user_);
        Set(a.QuoteSysID, sys);
        a.ActionFlag = '0';
        run(sim::Msg::ReqQuoteAction, sim::Msg::OnRspQuoteAction, &a, sizeof a);
      }
      // One call covers both outcomes: without a refusal the error is 0 and the text empty.
      Answer(handle, function, error, text);
      return true;
    }
    case 338218: {
      // A request for quote: the exchange sends it to the market makers.
      CThostFtdcInputForQuoteField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "futu_code"));
      const std::string reference = fields.Text(0, "forquote_reference");
      Set(in.ForQuoteRef, reference);
      return PlaceOther(handle, function, sim::Msg::ReqForQuoteInsert, sim::Msg::OnRspForQuoteInsert, &in, sizeof in,
                        reference, "forquote_reference", "entrust_no");
    }
    case 338225: {
      // An offset setting of an option contract: the exchange's self-close
      // setting, numbered by the exchange (the 33117 pushes carry it).
      const std::string reference = NextOffsetReference();
      // The reference is made by the session and not taken from the client. PlaceOther needs it to
      // match the exchange's return to this request, and the client receives it as
      // "entrust_reference".
      CThostFtdcInputOptionSelfCloseField in{};
      auto acc = settings_.accounts.find(user_);
      if (acc != settings_.accounts.end()) Set(in.BrokerID, acc->second.brokerId);
      Set(in.InvestorID, user_);
      Set(in.UserID, user_);
      Set(in.InstrumentID, fields.Text(0, "futu_code"));
      Set(in.OptionSelfCloseRef, reference);
      Set(in.ExchangeID, CtpExchangeOf(fields.Text(0, "futu_exch_type")));
      in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
      in.HedgeFlag = '1';
      in.OptSelfCloseFlag = SelfCloseFlagOf(fields.Text(0, "offset_type"));
      return PlaceOther(handle, function, sim::Msg::ReqOptionSelfCloseInsert, sim::Msg::OnRspOptionSelfCloseInsert,
                        &in, sizeof in, reference, "entrust_reference", "entrust_no");
    }
    case 338226: {
      // The cancel of the account's live settings of a contract and type
      // ("!": of every contract of the exchange), whichever session placed
      // them; none such: the exchange's refusal of an unknown one.
      const std::string code = fields.Text(0, "futu_code"), type = fields.Text(0, "offset_type");
      // Used only with "!"; a named contract is matched by its code alone.
      const std::string exchange = CtpExchangeOf(fields.Text(0, "futu_exch_type"));
      // The actions are collected in full before the first is sent, so the cancels cannot disturb
      // the list being walked.
      std::vector<CThostFtdcInputOptionSelfCloseActionField> actions;
      for (const CThostFtdcOptionSelfCloseField& r : exchange_.DaySelfCloses(user_)) {
        const bool named = code == "!" ? Field(r.ExchangeID) == exchange : Field(r.InstrumentID) == code;
        // Cancelled settings are skipped, so repeating the request does not cancel them twice. The
        // type is compared in the counter's own codes, hence OffsetTypeOf.
        if (!named || r.ExecResult == 'c' || OffsetTypeOf(r.OptSelfCloseFlag) != type) continue;
        CThostFtdcInputOptionSelfCloseActionField a{};
        std::memcpy(a.BrokerID, r.BrokerID, sizeof a.BrokerID);
        std::memcpy(a.OptionSelfCloseSysID, r.OptionSelfCloseSysID, sizeof a.OptionSelfCloseSysID);
        std::memcpy(a.ExchangeID, r.ExchangeID, sizeof a.ExchangeID);
        std::memcpy(a.InstrumentID, r.InstrumentID, sizeof a.InstrumentID);
        actions.push_back(a);
      }
      // With no match one zeroed action is sent all the same, so that the refusal comes from the
      // exchange and need not be made up here.
      if (actions.empty()) actions.emplace_back();
      int error = 0;
      std::string text;
      for (CThostFtdcInputOptionSelfCloseActionField& a : actions) {
        Set(a.InvestorID, user_);
        Set(a.UserID, user_);
        a.ActionFlag = '0';
        // A refusal does not stop the loop, and the first one is kept: if the second of three
        // cancels is refused, the third is still sent and the answer is the second's error. An
        // error answer therefore does not mean that nothing was cancelled.
        for (const Captured& c : Ask(sim::Msg::ReqOptionSelfCloseAction, a))
          if (c.msg == sim::Msg::OnRspOptionSelfCloseAction && c.hasRsp && c.rsp.ErrorID != 0 && error == 0) {
            error = c.rsp.ErrorID;
            text = Field(c.rsp.ErrorMsg);
          }
      }
      if (error != 0) {
        Answer(handle, function, error, text);
      } else {
        Answer(handle, function, 0, "", {{{"offset_action_type", "1"}}});
      }
      return true;
    }
    case 338339: {
      // The day's offset settings of the account from every session, 50 a
      // page: "offset_action_type" '0' a live one, '1' a cancelled one (the
      // stock-option counter lists none).
      std::vector<AnswerRow> all;
      // Answered as an empty list with success; returning false would report the function as not
      // handled.
      if (counter_ == 'O') {
        Answer(handle, function, 0, "");
        return true;
      }
      for (const CThostFtdcOptionSelfCloseField& r : exchange_.DaySelfCloses(user_)) {
        const bool cancelled = r.ExecResult == 'c';
        all.push_back({{"fund_account", Field(r.InvestorID)},
                       {"entrust_no", std::to_string(r.BrokerOptionSelfCloseSeq)},
                       {"futu_exch_type", UfxExchangeOf(Field(r.ExchangeID))},
                       {"futu_code", Field(r.InstrumentID)},
                       {"entrust_amount", std::to_string(r.Volume)},
                       {"offset_type", OffsetTypeOf(r.OptSelfCloseFlag)},
                       {"entrust_status", cancelled ? "6" : "2"},
                       {"offset_action_type", cancelled ? "1" : "0"},
                       {"error_message", cancelled ? Field(r.StatusMsg) : std::string()}});
      }
      // PageRows takes the client's last "position_str" as it stands, so an empty one asks for the
      // first page.
      Answer(handle, function, 0, "", PageRows(std::move(all), fields.Text(0, "position_str"), 50));
      return true;
    }
    // The day's exercises, quotes and combinations are not listed: their
    // day's lists are empty.
    case 338328:
    case 338310:
    case 338324: Answer(handle, function, 0, ""); return true;
    // Not an order function of this counter: nothing has been answered, and the caller may look
    // elsewhere.
    default: return false;
  }
}

// The counterpart of PlaceOrder for requests other than orders. The caller names the request, the
// response that can refuse it, the record as bytes, and the field names under which reference and
// number are answered, since these differ by function. It returns true in both outcomes.
bool T2Session::PlaceOther(int32_t handle, int function, sim::Msg msg, sim::Msg answer, const void* record,
                           uint32_t size, const std::string& reference, const char* referenceName,
                           const char* numberName) {
  {
    // The same preparation as in PlaceOrder: the reference is set before the request, and the lock
    // is released before AskBytes so that OrderPushText can take it.
    std::lock_guard<std::mutex> g(mutex_);
    placingRef_ = reference;
    placedSeq_ = 0;
  }
  int error = 0;
  std::string text;
  for (const Captured& c : AskBytes(msg, record, size))
    if (c.msg == answer && c.hasRsp && c.rsp.ErrorID != 0) {
      error = c.rsp.ErrorID;
      text = Field(c.rsp.ErrorMsg);
    }
  int seq = 0;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The number noted by OrderPushText during the request; it stays 0 if no return matched.
    seq = placedSeq_;
    placingRef_.clear();
  }
  if (error != 0) {
    Answer(handle, function, error, text);
    return true;
  }
  // Locks and exercises of the stock-option counter have their number passed through
  // UfxOtherEntrustNo; everything else answers with the exchange's number as it is.
  const bool other = counter_ == 'O' && (msg == sim::Msg::ReqLockInsert || msg == sim::Msg::ReqExecOrderInsert);
  // The status is a fixed "2", as no state is stored for these requests the way orderStates_ does
  // it for orders. Later changes reach the client through the pushes.
  Answer(handle, function, 0, "",
         {{{referenceName, reference},
           {numberName, std::to_string(other ? UfxOtherEntrustNo(seq) : seq)},
           {"entrust_status", "2"},
           {"session_no", std::to_string(session_ ? session_->sessionId : 0)}}});
  return true;
}

}  // namespace simfront
