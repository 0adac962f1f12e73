// EtfTrade's answers of the requests that are no plain orders: exercises
// (the entry 338205, the cancel 338206, the list 339800, push 33110), offset
// settings (338225, its cancel 338226, the lists 338338 and 338339, push
// 33117) and market-maker quotes (the request for quote 338015, the quote
// 338219, its cancel 338220, the list 338310, push 33301).
//
// The T2 link thread's, as the order answers: hub records change under the
// hub's lock and the copy is reported; early pushes wait with the orders'.
#include <cstring>

#include "EtfCodes.h"
#include "EtfFieldCodes.h"
#include "EtfRecords.h"
#include "EtfTrade.h"
#include "GatewayOrders.h"
#include "GatewayText.h"
#include "UfxHelpers.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;
using korvane::TOrder;

namespace {

// "offset_type" as the order type, "offset_action_type" as its state.
char OffsetOrderType(char t) { return t == '0' ? 'F' : t == '1' ? 'G' : t == '2' ? 'H' : 'U'; }
// A character other than '0' and '1', the zero of an empty push field included, gives 'N'.
char OffsetActionState(char a) { return a == '0' ? 'E' : a == '1' ? '9' : 'N'; }

// A quote's "quote_status" as its state.
char QuoteState(char s) {
  // '0' and '1' share state '2', so the counter's code can't be recovered from the state. The zero
  // a QuoteSides starts with ends at 'N'.
  switch (s) {
    case '0': case '1': return '2';
    case '2': return '4';
    case '3': return '7';
    case '5': return 'A';
    case '6': return '9';
    case '7': return '5';
    case '8': return '6';
    case '9': return 'B';
    default: return 'N';  // '4' among them
  }
}

// A push's "QH" text, up to its first zero byte.
std::string PushText(CWrapperUnPackerInterface* u) {
  int length = 0;
  // A null unpacker, a missing field or a length of zero all give empty text. QhFields then has no
  // positions, so its texts are empty and its numbers 0.
  const void* raw = u != nullptr ? u->GetRaw("QH", &length) : nullptr;
  if (raw == nullptr || length <= 0) return {};
  const char* text = static_cast<const char*>(raw);
  // The raw bytes need not end in a zero, so the search for one stops at the given length.
  return std::string(text, strnlen(text, static_cast<size_t>(length)));
}

// The constants of the records that are no plain orders: no side, the
// flags, the currencies, valid for the day.
void MarkRequestFixed(TOrder& r) {
  // This also writes 'N' into Offset2. Quotes need that field for their sell side, so they go
  // through FillQuote instead.
  mark_order_fixed(r);
  r.Insert.Direct = 'N';
  r.Insert.ValidType = '0';
}

}  // namespace

// ---- exercises ---------------------------------------------------------------------

void EtfTrade::OnExerciseEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) {
    RefuseOrderRequest(handle, error, text, 0, true);
    return;
  }
  std::int32_t id = 0;
  // An answer without its reference names its order by the request's handle.
  if (Has(u, "exercise_reference"))
    id = std::atoi(Text(u, "exercise_reference").c_str());
  else if (!RequestOf(handle, &id))
    return;
  const char status = Char(u, "entrust_status");
  const int no = u != nullptr ? u->GetInt("exercise_no") : 0;
  // User and error text are fetched before the change, so the function that runs under the hub's
  // lock has only values to assign.
  const std::string user = FieldText(Snapshot().UserNo);
  const std::string mapped = ufx::cut_gbk(LookupErrorText(0, text), 200);
  TOrder copy{};
  // The change fills copy, and the report is made from that copy after the lock is gone. False
  // means the hub has no such order: the answer is logged and nothing is reported.
  if (!ChangeHubOrder(id, "", [&](TOrder& o) {
        o.ErrorCode = 0;
        Copy(o.ErrorText, mapped);
        // A number of 0 means none was given, and the record keeps what it has. 1234 becomes
        // "E0000001234", the form the push searches by and CancelOrder takes apart.
        if (no != 0) Copy(o.OrderNo, numbered("E%010d", no));
        Copy(o.OperNo, user);
        o.OrderState = exercise_state_from_status(status);
      }, &copy)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  Report(copy, 0);
}

void EtfTrade::OnExerciseWithdrawRsp(int handle, int error, const std::string& text) {
  if (error != 0) return RefuseOrderRequest(handle, error, text, 0, false);
  AnswerOrderRequest(handle, 0, text, 0, [](TOrder& o) {
    // Only state '2' turns into '9'. An order that has meanwhile moved to another state, through a
    // push for instance, keeps that state.
    if (o.OrderState == '2') o.OrderState = '9';
  });
}

void EtfTrade::OnExerciseListRsp(CWrapperUnPackerInterface* u, int error) {
  if (error != 0 || u == nullptr) return;
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  std::string position;
  // The return inside the function skips one row, not the list. EachRow gives back the row count
  // and the cursor that the paging below works with.
  const int rows = EachRow(u, &position, [&] {
    if (!Has(u, "entrust_no")) return;  // the row of an empty answer
    TOrder r{};
    korvane::TOrderInsert& in = r.Insert;
    Copy(r.OrderNo, numbered("E%010d", u->GetInt("entrust_no")));
    const std::string exchange = exchange_from_type(Text(u, "exchange_type"));
    const korvane::TContractSignKey key = KeyOfCode(exchange, Text(u, "optcontract_id"));
    // Copies the whole contract key, exchange included, so the exchange has to be written after it
    // and not before.
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    Copy(in.UserNo, Text(u, "fund_account"));
    Copy(in.Sign, sign);
    in.OrderType = Char(u, "apply_flag") == '1' ? '5' : '6';
    in.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
    in.Hedge = hedge_from_type(Char(u, "hedge_type"));
    in.OrderQty = u->GetInt("apply_amount");
    in.OrderPrice = u->GetDouble("opt_entrust_price");
    in.AutoClose = Char(u, "auto_drop_flag") == '1' ? 'Y' : 'N';
    // The row's time comes without a date here, so the login's trade date is put in front of it.
    Copy(r.InsertDateTime, FieldText(l.TradeDate) + " " + time_number_to_text(u->GetInt("exercise_time")));
    in.OrderWay = 'E';
    r.OrderState = exercise_state_from_status(Char(u, "entrust_status"));
    MarkRequestFixed(r);
    // Each row is reported as a fresh record and is not merged with a hub order, unlike the rows
    // of the quote list.
    Report(r, 0);
  });
  // While NextPage finds more to ask for, task 21 carries on with the list. Only when it returns
  // false does the login chain take its next step, so the step isn't taken once per page.
  if (!NextPage(kPExercises, position, rows, 21)) LoginStep(14, 0);
}

void EtfTrade::OnEtfExercisePush(CWrapperUnPackerInterface* u, int error) {
  if (u == nullptr) return;
  // The list names the positions that hold exactly one character. For these the reader moves on
  // two bytes without looking for a separator, so a wrong entry can shift the positions after it.
  const QhFields p(PushText(u), {6, 7, 8, 9, 16, 17, 18, 19, 21});
  const std::string no = numbered("E%010d", p.Int(0));
  const std::string exchange = exchange_from_type(p.Text(4));
  const std::string sign = FieldText(Snapshot().Sign);
  // The option by the counter's code, or by its code text.
  std::string code = CodeOfOption(p.Text(5));
  if (code.empty()) code = p.Text(5);
  const korvane::TContractSignKey key = KeyOfCode(exchange, code);
  // Read once and used for both the change and the final choice, so one push can't be treated as
  // live in one place and early in the other if the flag turns in between.
  const bool live = pushLive_.load();
  const bool own = p.Int(29) == sessionNo_.load();
  const std::int32_t amount = p.Int(15);
  const std::string mapped = ufx::cut_gbk(LookupErrorText(error, p.Text(25)), 200);
  auto fill = [&](TOrder& r, bool held) {
    korvane::TOrderInsert& in = r.Insert;
    // Worked out first, from the state and quantity the record held before this push overwrites
    // them.
    r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
    Copy(r.OrderNo, no);
    // A held record keeps its contract; the exchange is the push's.
    if (!held) std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    Copy(in.UserNo, p.Text(2));
    // The "DCE" test comes before the flag: amount 0 there is '6' even with flag '1', while amount
    // 3 with flag '1' is '5'. On other exchanges the flag alone decides.
    in.OrderType = exchange == "DCE" && amount == 0 ? '6' : p.Char(9) == '1' ? '5' : '6';
    in.Offset = offset_from_entrust_oc(p.Char(7));
    in.Hedge = hedge_from_type(p.Char(8));
    in.OrderQty = amount;
    in.AutoClose = p.Char(16) == '1' ? 'Y' : 'N';
    Copy(r.InsertDateTime, ufx::date_int_to_text(p.Int(22)) + " " + time_number_to_text(p.Int(23)));
    // A way the record already has is kept; only an unset one or 'U' becomes 'E'.
    settle_order_way(r);
    r.OrderState = exercise_state_from_status(p.Char(19));
    Copy(r.ErrorText, mapped);
    MarkRequestFixed(r);
  };
  TOrder copy{};
  bool found = false;
  // The reference at position 27 is one of our order ids only if the push carries our session
  // number. Another session may use the same number for a different order, so such a push must not
  // be matched by id.
  if (live && own) {
    found = ChangeHubOrder(std::atoi(p.Text(27).c_str()), "", [&](TOrder& r) { fill(r, true); }, &copy);
  }
  // The search by number serves other sessions' exercises and ids that weren't found. Trying the
  // id first matters for a push that overtakes the entry's answer: the order has no "E" number yet
  // and this search would miss it.
  if (!found) ChangeOrderOrFresh(live, -1, no, fill, &copy);
  if (live)
    Report(copy, 0);
  else
    HoldOrder(copy);
}

// ---- offset settings ------------------------------------------------------------------

void EtfTrade::OnOffsetEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return RefuseOrderRequest(handle, error, text, 0, true);
  const std::string mapped = ufx::cut_gbk(LookupErrorText(0, text), 200);
  const int no = u != nullptr ? u->GetInt("entrust_no") : 0;
  const char action = Char(u, "offset_action_type");
  const std::string user = FieldText(Snapshot().UserNo);
  // The order is found by the request's handle, because ReqOffsetApply sends no reference that
  // could come back.
  AnswerOrderRequest(handle, 0, text, 0, [&](TOrder& o) {
    o.ErrorCode = 0;
    Copy(o.ErrorText, mapped);
    // "Z" marks an offset setting as "E" marks an exercise, so equal counter numbers of the two
    // kinds stay apart. With 0 the old number stays.
    if (no != 0) Copy(o.OrderNo, numbered("Z%010d", no));
    Copy(o.OperNo, user);
    o.OrderState = OffsetActionState(action);
  });
}

void EtfTrade::OnOffsetWithdrawRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return RefuseOrderRequest(handle, error, text, 0, false);
  const char action = Char(u, "offset_action_type");
  // The answer's own action code sets the state, so '1' gives '9' at once without waiting for the
  // push.
  AnswerOrderRequest(handle, 0, text, 0, [&](TOrder& o) { o.OrderState = OffsetActionState(action); });
}

void EtfTrade::OnOffsetListRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool entrusts) {
  if (error != 0) {
    log_text(text.c_str());
    return;
  }
  if (u == nullptr) return;
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (!Has(u, "offset_type")) return;  // the row of an empty answer
    TOrder r{};
    korvane::TOrderInsert& in = r.Insert;
    const std::string exchange = exchange_from_type(Text(u, "exchange_type"));
    const korvane::TContractSignKey key = KeyOfCode(exchange, CodeOfOption(Text(u, "option_code")));
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    Copy(in.UserNo, Text(u, "fund_account"));
    Copy(in.Sign, sign);
    in.OrderType = OffsetOrderType(Char(u, "offset_type"));
    in.OrderWay = 'E';
    in.OrderQty = u->GetInt("entrust_amount");
    // Only the list of entered settings has a number and an action state. Rows of the other list
    // are reported with an empty OrderNo and a zero OrderState.
    if (entrusts) {
      Copy(r.OrderNo, numbered("Z%010d", u->GetInt("entrust_no")));
      r.OrderState = OffsetActionState(Char(u, "offset_action_type"));
    }
    MarkRequestFixed(r);
    Report(r, 0);
  });
  // Both offset lists end here, sharing the cursor, the follow-up task 23 and the login step 16.
  if (!NextPage(kPOffsets, position, rows, 23)) LoginStep(16, 0);
}

void EtfTrade::OnEtfOffsetPush(CWrapperUnPackerInterface* u, int error) {
  if (u == nullptr) return;
  const QhFields p(PushText(u), {6, 7, 8});
  // The number is at position 2 here, not at 0 as in the exercise push. It must get the same "Z"
  // and ten digits as in the entry's answer, or the record isn't found.
  const std::string no = numbered("Z%010d", p.Int(2));
  const std::string exchange = exchange_from_type(p.Text(3));
  const std::string sign = FieldText(Snapshot().Sign);
  std::string code = CodeOfOption(p.Text(4));
  if (code.empty()) code = p.Text(4);
  const korvane::TContractSignKey key = KeyOfCode(exchange, code);
  const std::string mapped = ufx::cut_gbk(LookupErrorText(error, p.Text(9)), 200);
  const bool live = pushLive_.load();
  TOrder copy{};
  // No order id is read from this push, hence -1: the number alone decides whether a held record
  // is changed or a fresh one filled.
  ChangeOrderOrFresh(live, -1, no, [&](TOrder& r, bool held) {
    korvane::TOrderInsert& in = r.Insert;
    r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
    Copy(r.OrderNo, no);
    // A record already held keeps its contract, so a code that can't be resolved now doesn't
    // overwrite a good one.
    if (!held) std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    Copy(in.UserNo, p.Text(0));
    in.OrderType = OffsetOrderType(p.Char(6));
    r.OrderState = OffsetActionState(p.Char(8));
    in.OrderQty = p.Int(5);
    settle_order_way(r);
    Copy(r.ErrorText, mapped);
    MarkRequestFixed(r);
  }, &copy);
  if (live)
    Report(copy, 0);
  else
    HoldOrder(copy);
}

// ---- quotes ------------------------------------------------------------------------

void EtfTrade::OnQuoteRequestRsp(int handle, int error, const std::string& text) {
  if (error != 0) return RefuseOrderRequest(handle, error, text, 0, false);
  // The answer brings no counter number, so only the state changes, and OrderNo stays as it was.
  AnswerOrderRequest(handle, 0, text, 0, [](TOrder& o) { o.OrderState = '3'; });
}

void EtfTrade::OnQuoteEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) {
    RefuseOrderRequest(handle, error, text, 0, true);
    return;
  }
  // There is no way back through the handle here, unlike the exercise entry: an answer without its
  // reference is dropped.
  if (!Has(u, "quote_reference")) return;
  const int no = u->GetInt("quote_no");
  TOrder copy{};
  if (!ChangeHubOrder(std::atoi(Text(u, "quote_reference").c_str()), "", [&](TOrder& o) {
        // Only an order still in state '0' moves to '2'. If the quote's push came first, the state
        // it set is newer and stays; the number is written in both cases.
        if (o.OrderState == '0') o.OrderState = '2';
        Copy(o.OrderNo, numbered("Q%010d", no));
      }, &copy))
    return;
  Report(copy, 0);
}

void EtfTrade::OnQuoteWithdrawRsp(int handle, int error, const std::string& text) {
  // A cancel's state comes with the quote's push; only a refusal is told.
  if (error != 0) RefuseOrderRequest(handle, error, text, 0, false);
}

namespace {

// The quote fields both the list and the push give.
struct QuoteSides {
  // ufxExchange holds the counter's exchange type, which is translated only when it is used. An
  // empty user means that none was given.
  std::string user, ufxExchange, code;
  char buyOc = 0, buyHedge = 0, sellOc = 0, sellHedge = 0, status = 0;
  std::int32_t buyQty = 0;
};

// Shared by the list and the push, so a quote looks the same from either. The caller resolves key
// and number beforehand, leaving only assignments for the time of the change.
void FillQuote(TOrder& r, bool held, const QuoteSides& q, const korvane::TContractSignKey& key,
               const std::string& no) {
  korvane::TOrderInsert& in = r.Insert;
  if (!held) std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
  Copy(in.Contract.ExchangeNo, exchange_from_type(q.ufxExchange));
  // An empty account must not wipe the one the record already has.
  if (!q.user.empty()) Copy(in.UserNo, q.user);
  in.OrderType = '8';
  in.OrderWay = 'E';
  in.ValidType = '0';
  in.Direct = 'A';
  in.Offset = offset_from_entrust_oc(q.buyOc);
  in.Hedge = hedge_from_type(q.buyHedge);
  in.OrderQty = q.buyQty;
  in.Offset2 = offset_from_entrust_oc(q.sellOc);
  in.Hedge2 = hedge_from_type(q.sellHedge);
  Copy(r.OrderNo, no);
  r.OrderState = QuoteState(q.status);
  // mark_order_fixed writes 'N' into Offset2, so the sell side's letter is saved before and put
  // back after: a 'C' would otherwise be reported as 'N'.
  const char offset2 = in.Offset2;
  mark_order_fixed(r);
  in.Offset2 = offset2;  // the sell side's, not the fixed letter
}

}  // namespace

void EtfTrade::OnQuoteListRsp(CWrapperUnPackerInterface* u) {
  if (u == nullptr) return;
  const std::string sign = FieldText(Snapshot().Sign);
  const bool live = pushLive_.load();
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (!Has(u, "quote_no")) return;  // the row of an empty answer
    QuoteSides q;
    q.user = Text(u, "fund_account");
    q.ufxExchange = Text(u, "exchange_type");
    q.code = CodeOfOption(Text(u, "option_code"));
    if (q.code.empty()) q.code = Text(u, "option_code");
    q.buyOc = Char(u, "buy_entrust_oc");
    q.buyHedge = Char(u, "buy_hedge_type");
    q.buyQty = u->GetInt("buy_quote_amount");
    q.sellOc = Char(u, "sell_entrust_oc");
    q.sellHedge = Char(u, "sell_hedge_type");
    q.status = Char(u, "quote_status");
    const korvane::TContractSignKey key = KeyOfCode(exchange_from_type(q.ufxExchange), q.code);
    const std::string no = numbered("Q%010d", u->GetInt("quote_no"));
    TOrder copy{};
    // A quote the hub already has under this number is updated and not added twice. The row is
    // reported right away even before pushes are live, while an early push is held.
    ChangeOrderOrFresh(live, -1, no, [&](TOrder& r, bool held) { FillQuote(r, held, q, key, no); }, &copy);
    Report(copy, 0);
  });
  // The cursor is replaced only when the answer gave one; an empty one would lose the place
  // reached so far.
  if (!position.empty()) SetPaging(kPQuotes, position);
  // Fewer than 50 rows marks the last page. 120 quotes come as 50, 50 and 20, and the third answer
  // takes login step 15; a full page asks for the next through task 22, if MayPost allows it.
  if (rows < 50) {
    LoginStep(15, 0);
    return;
  }
  if (MayPost()) PostTask(22);
}

void EtfTrade::OnEtfQuotePush(CWrapperUnPackerInterface* u) {
  if (u == nullptr) return;
  // These are the one-character positions: the offset and hedge letters of both sides at 2, 3, 6
  // and 7, and the status at 15.
  const QhFields p(PushText(u), {2, 3, 6, 7, 15});
  const std::string sign = FieldText(Snapshot().Sign);
  QuoteSides q;
  q.ufxExchange = p.Text(0);
  q.code = CodeOfOption(p.Text(1));
  if (q.code.empty()) q.code = p.Text(1);
  q.buyOc = p.Char(2);
  q.buyHedge = p.Char(3);
  q.buyQty = p.Int(5);
  q.sellOc = p.Char(6);
  q.sellHedge = p.Char(7);
  q.user = p.Text(11);
  q.status = p.Char(15);
  const korvane::TContractSignKey key = KeyOfCode(exchange_from_type(q.ufxExchange), q.code);
  const std::string no = numbered("Q%010d", p.Int(10));
  const std::string when = ufx::date_int_to_text(p.Int(17)) + " " + time_number_to_text(p.Int(18));
  const bool live = pushLive_.load();
  TOrder copy{};
  ChangeOrderOrFresh(live, -1, no, [&](TOrder& r, bool held) {
    FillQuote(r, held, q, key, no);
    // Only the push writes the insert time. The list leaves it alone, so a record updated from a
    // row keeps the time it had.
    Copy(r.InsertDateTime, when);
  }, &copy);
  if (live)
    Report(copy, 0);
  else
    HoldOrder(copy);
}

}  // namespace ufxetf
