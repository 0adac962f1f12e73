// The ITradeApi operations that only build a request record and forward it.
#include "HubSupport.h"
#include "Trade.h"

namespace korvane::hub {

namespace {
// The cut at 20 bytes leaves room for the terminating zero in a 21-byte text field. Callers with
// longer texts pass their own limit, and the result owns its bytes, so it outlives the caller's
// pointer.
std::string Arg20(const char* text, std::size_t limit = 20) { return std::string(Arg(text).substr(0, limit)); }

// Returns true when the order must be refused: a null pointer, or an OrderId without an OrderNo.
// For example, OrderId 7 with an empty OrderNo is refused, while OrderId 0 passes with or without
// a number.
bool BadManualOrder(const TOrder* order) {
  if (order == nullptr) return true;
  if (order->OrderId != 0 && order->OrderNo[0] == '\0') {
    LogError("input order error, orderid: %d, orderno: %s", order->OrderId, "");
    return true;
  }
  return false;
}
}  // namespace

// Finds the sign under which the login's extension requests are dispatched. The result is empty
// when no user record matches or the record has no Login, and callers pass that empty text on to
// Dispatch unchecked.
std::string Trade::CloudSign(const char* userNo, const char* sign) {
  std::string cloud;
  data_->LockData();
  // The text is copied while the lock is held, because info points into shared data that may
  // change once UnlockData has run.
  if (const TUserInfo* info = data_->FindUserInfo(Arg20(userNo).c_str(), Arg20(sign).c_str()); info != nullptr && info->Login)
    cloud = std::string(Text(info->Login->CloudSign));
  data_->UnlockData();
  return cloud;
}

int Trade::InputOrder(const TOrder* order) {
  if (BadManualOrder(order)) return -1;
  // Dispatch takes a mutable pointer, so it gets a local copy and the caller's const order stays
  // as it was. The copy lives only until this method returns.
  TOrder copy = *order;
  return Dispatch(SessionUser(copy.Insert.UserNo, copy.Insert.Sign), std::string(Text(copy.Insert.Sign)), &copy,
                  tatInputOrder, 0);
}

int Trade::InputExecute(const TOrder* order) {
  if (BadManualOrder(order)) return -1;
  TOrder copy = *order;
  return Dispatch(SessionUser(copy.Insert.UserNo, copy.Insert.Sign), std::string(Text(copy.Insert.Sign)), &copy,
                  tatInputExecute, 0);
}

// The caller gives only the id. User and sign come from the stored order, so the removal goes to
// the session that the order belongs to. An id that CopyOrder can't find gives -1.
int Trade::RemoveOrder(std::uint32_t orderId) {
  TOrder copy;
  if (!CopyOrder(orderId, &copy)) return -1;
  return Dispatch(SessionUser(copy.Insert.UserNo, copy.Insert.Sign), std::string(Text(copy.Insert.Sign)), &copy,
                  tatRemoveOrder, 0);
}

int Trade::InputMatch(const TMatch* match) {
  if (match == nullptr) return -1;
  TMatch copy = *match;
  return Dispatch(SessionUser(copy.UserNo, copy.Sign), std::string(Text(copy.Sign)), &copy, tatInputMatch, 0);
}

int Trade::RemoveMatch(const char* matchNo, const char* sign) {
  TMatch copy;
  data_->LockData();
  const TMatch* m = data_->FindMatch(matchNo, sign);
  if (m != nullptr) copy = *m;
  data_->UnlockData();
  // After the unlock m serves only as a found flag. Reading through it here would touch shared
  // data without the lock, so everything below uses the copy.
  if (m == nullptr) return -1;
  return Dispatch(SessionUser(copy.UserNo, copy.Sign), std::string(Text(copy.Sign)), &copy, tatRemoveMatch, 0);
}

// Shared body of the four history queries below; type selects the request. The record carries the
// user text as the caller gave it, while Dispatch gets the user that SessionUser returns. Each
// date is cut to 10 characters, enough for a text such as 2024-01-31.
int Trade::HisQuery(const char* userNo, const char* beginDate, const char* endDate, const char* sign, int type) {
  THisQry query{};
  const std::string user = SessionUser(userNo, sign);
  Put(query.UserNo, Arg(userNo), 20);
  Put(query.BeginDate, Arg(beginDate), 10);
  Put(query.EndDate, Arg(endDate), 10);
  return Dispatch(user, Arg20(sign), &query, type, 0);
}

int Trade::QryHisOrder(const char* u, const char* b, const char* e, const char* s) { return HisQuery(u, b, e, s, tatQryHisOrder); }
int Trade::QryHisMatch(const char* u, const char* b, const char* e, const char* s) { return HisQuery(u, b, e, s, tatQryHisMatch); }
int Trade::QryHisCash(const char* u, const char* b, const char* e, const char* s) { return HisQuery(u, b, e, s, tatQryHisCash); }
int Trade::QryBankTransfer(const char* u, const char* b, const char* e, const char* s) {
  return HisQuery(u, b, e, s, tatQryBankTransfer);
}

int Trade::QryHisOrderProc(const TOrder* order) {
  if (order == nullptr) return -1;
  TOrder copy = *order;
  return Dispatch(SessionUser(copy.Insert.UserNo, copy.Insert.Sign), std::string(Text(copy.Insert.Sign)), &copy,
                  tatQryHisOrderProc, 0);
}

int Trade::QryBankBalance(const TBankBalanceReq* request) {
  if (request == nullptr) return -1;
  TBankBalanceReq copy = *request;
  const int result = Dispatch(SessionUser(copy.UserNo, copy.Sign), std::string(Text(copy.Sign)), &copy,
                              tatQryBankBalance, 0);
  // The passwords are wiped from the local copy once Dispatch has read it, so they don't stay
  // behind on the stack. That is why the result is kept in a variable instead of being returned at
  // once. The caller's record still holds them.
  WipeField(copy.FundPassword, sizeof copy.FundPassword);
  WipeField(copy.BankPassword, sizeof copy.BankPassword);
  return result;
}

int Trade::BankTransfer(const TBankTransferReq* request) {
  if (request == nullptr) return -1;
  TBankTransferReq copy = *request;
  const int result = Dispatch(SessionUser(copy.Account.UserNo, copy.Account.Sign), std::string(Text(copy.Account.Sign)),
                              &copy, tatBankTransfer, 0);
  WipeField(copy.Account.FundPassword, sizeof copy.Account.FundPassword);
  WipeField(copy.Account.BankPassword, sizeof copy.Account.BankPassword);
  return result;
}

int Trade::QryCfmmcToken(const char* userNo, const char* sign) {
  TUserRequest request{};
  const std::string user = SessionUser(userNo, sign);
  Put(request.Sign, Arg(sign), 20);
  // Unlike the history queries, this record carries the user that SessionUser returned, not the
  // text the caller passed.
  Put(request.InvestorNo, user);
  return Dispatch(user, Arg20(sign), &request, 40, 0);
}

int Trade::QryOrderLinkInfo(const void* pointer, char kind) {
  if (kind != 'C') return -1;
  const auto ready = ReadyLogins();
  TOrderLinkQry query{pointer, 'C'};
  // Each ready login gets the same query, and the results of the single calls are dropped. The
  // method therefore returns 0 even when no login is ready.
  for (auto& [user, s] : ready) Dispatch(user, s, &query, tatQryOrderLinkInfo, 0);
  return 0;
}

int Trade::QryVerificationCode(const char* userNo, const char* sign, char kind, const char* text) {
  TVerifyCodeQry query{};
  query.Kind = kind;
  Put(query.Text, Arg(text), 200);
  return Dispatch(SessionUser(userNo, sign), Arg20(sign), &query, tatQryVerificationCode, 0);
}

int Trade::CheckVerificationCode(const char* userNo, const char* sign, const char* code, char flag1, char flag2) {
  TVerifyCodeCheck check{};
  Put(check.Code, Arg(code), 10);
  check.Flag1 = flag1;
  check.Flag2 = flag2;
  return Dispatch(SessionUser(userNo, sign), Arg20(sign), &check, tatCheckVerificationCode, 0);
}

int Trade::QryQRCode(const char* userNo, const char* sign) {
  return Dispatch(SessionUser(userNo, sign), Arg20(sign), nullptr, tatQryQRCode, 0);
}

int Trade::QryFundInTransit(const char* userText, const char* sign) {
  // The text itself is the record here, up to 1023 bytes. It is held in a local string because
  // Dispatch needs a mutable, zero-terminated buffer.
  std::string text = Arg20(userText, 1023);
  return Dispatch(SessionUser(userText, sign), Arg20(sign), text.data(), tatQryFundInTransit, 0);
}

int Trade::QryAccountCashSwap(const char* userText, const char* sign) {
  std::string text = Arg20(userText, 1023);
  return Dispatch(SessionUser(userText, sign), Arg20(sign), text.data(), tatQryAccountCashSwap, 0);
}

int Trade::AccountCashSwapTransfer(const void* request) {
  if (request == nullptr) return -1;
  const char* r = static_cast<const char*>(request);
  // The raw record starts with two 21-byte texts, sign first and then user, so at least 42 bytes
  // must be readable. The caller's own buffer is forwarded, not a copy.
  const std::string sign(FieldText(r, 21)), user(FieldText(r + 21, 21));
  return Dispatch(SessionUser(user.c_str(), sign.c_str()), sign, const_cast<void*>(request), tatAccountCashSwapTransfer, 0);
}

int Trade::Request35(const void* request) {
  if (request == nullptr) return -1;
  const char* r = static_cast<const char*>(request);
  // The order is the reverse of AccountCashSwapTransfer: user at byte 0, sign at byte 21. Swapping
  // them would send the request to the wrong session key.
  const std::string user(FieldText(r, 21)), sign(FieldText(r + 21, 21));
  return Dispatch(user, sign, const_cast<void*>(request), 35, 0);
}

// Gives the request an id, reports it to the data as state '0', then dispatches it. The id is
// returned even when Dispatch fails; the caller learns of the failure from a second OnExt1 call
// with state 'B', the error code and its text. Only a null request gives -1.
int Trade::InsertExt1(const TExt1Insert* request) {
  if (request == nullptr) return -1;
  TExt1Record record{};
  record.Insert = *request;
  record.Insert.RecordId = data_->NextExt1Id();
  record.State = '0';
  data_->OnExt1(nullptr, &record, 0, 'Y');
  // Set after the first report, so that report still shows the caller's RequestState, while the
  // dispatched record and a failure report carry 'E'.
  record.Insert.RequestState = 'E';
  const std::string sign(FieldText(record.Insert.Text0, 21)), user(FieldText(record.Insert.Text21, 21));
  const int result = Dispatch(user, CloudSign(user.c_str(), sign.c_str()), &record, 36, record.Insert.RecordId);
  if (result != 0) {
    record.State = 'B';
    record.Value956 = result;
    Put(record.Text755, errors_.Text(result), 200);
    data_->OnExt1(nullptr, &record, result, 'Y');
  }
  return static_cast<int>(record.Insert.RecordId);
}

int Trade::CancelExt1(std::uint32_t recordId) {
  TExt1Record copy;
  data_->LockData();
  const TExt1Record* r = data_->GetExt1Record(recordId);
  if (r != nullptr) copy = *r;
  data_->UnlockData();
  if (r == nullptr) return -1;
  // The zero state needs its own test because strchr also finds the terminating zero of the list
  // and would let it pass.
  if (copy.State == '\0' || std::strchr("124578CDEGH", copy.State) == nullptr) return -1;
  const std::string sign(FieldText(copy.Insert.Text0, 21)), user(FieldText(copy.Insert.Text21, 21));
  return Dispatch(user, CloudSign(user.c_str(), sign.c_str()), nullptr, 37, recordId);
}

// Follows the same steps as InsertExt1, but the id sits in the record itself, the mark 'E' goes
// into Flag2, and a failure passes its code only through OnExt2's error argument.
int Trade::InsertExt2(const TExt2Insert* request) {
  if (request == nullptr) return -1;
  TExt2Record record{};
  record.Insert = *request;
  record.RecordId = data_->NextExt2Id();
  record.State = '0';
  data_->OnExt2(nullptr, &record, 0, 'Y');
  record.Insert.Flag2 = 'E';
  const std::string sign(Text(record.Insert.Sign)), user(Text(record.Insert.UserNo));
  const int result = Dispatch(user, CloudSign(user.c_str(), sign.c_str()), &record, 42, record.RecordId);
  if (result != 0) {
    record.State = 'B';
    data_->OnExt2(nullptr, &record, result, 'Y');
  }
  return static_cast<int>(record.RecordId);
}

int Trade::ActionExt2(const TExt2Action* action) {
  if (action == nullptr) return -1;
  TExt2Record copy;
  data_->LockData();
  const TExt2Record* r = data_->GetExt2Record(action->RecordId);
  if (r != nullptr) copy = *r;
  data_->UnlockData();
  if (r == nullptr) return -1;
  const char s = copy.State;
  // An action is forwarded only if the stored record's state allows it. For example, 'S' passes
  // from 'L' or 'R', but 'R' from 'L' returns -1. 'D' passes in every state, and an unknown action
  // in none.
  bool fits = false;
  switch (action->Action) {
    case 'C': fits = s == 'L' || s == 'R' || s == 'S'; break;
    case 'R': fits = s == 'S'; break;
    case 'S': fits = s == 'L' || s == 'R'; break;
    case 'D': fits = true; break;
    default: break;
  }
  if (!fits) return -1;
  TExt2Action copyAction = *action;
  const std::string sign(Text(copy.Insert.Sign)), user(Text(copy.Insert.UserNo));
  // The action is sent, not the stored record. The record id travels inside it, so the last
  // argument stays 0.
  return Dispatch(user, CloudSign(user.c_str(), sign.c_str()), &copyAction, 43, 0);
}

int Trade::Request44(const char* userNo, const char* sign, const char* text, std::int32_t value) {
  TRequest44 request{};
  Put(request.Text, Arg(text), 20);
  request.Value = value;
  return Dispatch(Arg20(userNo), CloudSign(userNo, sign), &request, 44, 0);
}

int Trade::Request45(const char* userNo, const char* sign) {
  // A named user gets one request and its result is returned. An empty user means every ready
  // login, and then the result is 0 whatever the single calls gave.
  if (!Arg(userNo).empty()) return Dispatch(Arg20(userNo), Arg20(sign), nullptr, 45, 0);
  const auto ready = ReadyLogins();
  for (auto& [user, s] : ready) Dispatch(user, s, nullptr, 45, 0);
  return 0;
}

int Trade::QryOptionMargin(const char* userNo, const char* sign, const TLegSignKey* contract, char hedge,
                           double value) {
  TOptionMarginQry query{};
  // Without a contract the key stays all zero from the initialisation above, and the query is
  // still sent.
  if (contract != nullptr) query.Contract = *contract;
  Put(query.Sign, Arg(sign), 20);
  const std::string user = SessionUser(userNo, sign);
  Put(query.UserNo, user);
  query.Hedge = hedge;
  query.Value = value;
  return Dispatch(user, Arg20(sign), &query, 46, 0);
}

int Trade::Request47(const char* userNo, const char* sign) { return Dispatch(Arg20(userNo), Arg20(sign), nullptr, 47, 0); }
int Trade::Request49(const char* userNo, const char* sign) { return Dispatch(Arg20(userNo), Arg20(sign), nullptr, 49, 0); }

int Trade::Request48(const void* request) {
  if (request == nullptr) return -1;
  const char* r = static_cast<const char*>(request);
  return Dispatch(std::string(FieldText(r, 21)), std::string(FieldText(r + 21, 21)), const_cast<void*>(request), 48, 0);
}

int Trade::Request38(const char* userNo, const char* sign, const void* request) {
  return Dispatch(Arg20(userNo), CloudSign(userNo, sign), const_cast<void*>(request), 38, 0);
}

int Trade::QryCalcParam(const TCalcParamKey* request) {
  if (request == nullptr) return -1;
  TCalcParamKey copy = *request;
  const std::string sign(Text(copy.Sign)), user(Text(copy.UserNo));
  return Dispatch(SessionUser(user.c_str(), sign.c_str()), sign, &copy, tatQryCalcParam, 0);
}

}  // namespace korvane::hub
