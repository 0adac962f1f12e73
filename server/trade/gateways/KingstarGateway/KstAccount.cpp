// KstTrade's account requests: bank transfers and balances, the day's
// transfer list, settlement bills, calculation parameters and the exchange
// state; and the bill and balance answers. Bank and futures passwords go to
// the kit as the request holds them and are wiped from the kit's record
// once it is sent; none is ever logged.
#include <cstring>
#include <ctime>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "KstTrade.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using namespace KingstarAPI;

namespace {

// The bill day asked: "%Y%m" of a monthly bill, else "%Y%m%d".
std::string bill_day(const korvane::TBillQry& query) {
  // The text is parsed as a dashed date and printed again without dashes: "2026-05-13" gives
  // "202605" when BillType is 'M' and "20260513" otherwise.
  std::tm day{};
  const std::string date(field_text(query.BillDate));
  // A date that does not parse gives an empty day, and QryBill then sends an empty TradingDay
  // rather than refusing the request.
  if (strptime(date.c_str(), "%Y-%m-%d", &day) == nullptr) return {};
  char text[16] = {};
  std::strftime(text, sizeof text, query.BillType == 'M' ? "%Y%m" : "%Y%m%d", &day);
  return text;
}

// Fills the part that the transfer record and the balance query have in common. It is a template
// because the two kit structs are unrelated types that merely share these field names. The caller
// adds the trade code and the amount or bank account, and must wipe the record after the send,
// since both passwords are now in it.
template <class Record>
void fill_bank_account(Record& r, const korvane::TBankBalanceReq& account, std::string_view broker) {
  copy_field(r.BankID, field_text(account.BankNo).substr(0, 6));
  copy_field(r.BankBranchID, "0000");
  copy_field(r.BankPassWord, field_text(account.BankPassword).substr(0, 40));
  copy_field(r.BrokerID, broker.substr(0, 10));
  copy_field(r.AccountID, field_text(account.UserNo).substr(0, 15));
  copy_field(r.Password, field_text(account.FundPassword).substr(0, 40));
  r.SecuPwdFlag = '1';
  // The kit's name for the currency goes out, so "CNY" is sent as "RMB"; balance_of turns it back
  // in the answers.
  copy_field(r.CurrencyID, ToKitCurrency(field_text(account.CurrencyNo)));
}

}  // namespace

// Returns -1 for a null request and -3 for a direction other than 'I' (bank to futures) or 'O'
// (futures to bank). Both checks come before any password is copied or request id used. After that
// the result is the kit's, passed through WithKitResult.
int KstTrade::BankTransfer(const korvane::TBankTransferReq* request) {
  if (request == nullptr) return -1;
  const char direction = request->TransferDirect;
  if (direction != 'I' && direction != 'O') return -3;
  CThostFtdcReqTransferField r{};
  // The trade code and the kit call below are both chosen by the same direction and have to agree.
  copy_field(r.TradeCode, direction == 'I' ? "202001" : "202002");
  fill_bank_account(r, request->Account, Broker());
  r.TradeAmount = request->TransferAmount;
  const int id = NextRequestId();
  const int result = WithApi([&](CThostFtdcTraderApi* api) {
    return direction == 'I' ? api->ReqFromBankToFutureByFuture(&r, id) : api->ReqFromFutureToBankByFuture(&r, id);
  });
  // The wipe waits until WithApi has returned, because the lambda hands the kit a pointer to this
  // record, and comes before the result is evaluated, so it runs for a failed send too.
  gateway::wipe(r);
  return WithKitResult(result);
}

// The result tells only whether the query was sent. The amount arrives later in
// OnRtnQueryBankBalanceByFuture, while OnRspQueryBankAccountMoneyByFuture brings the kit's
// acceptance or error.
int KstTrade::QryBankBalance(const korvane::TBankBalanceReq* request) {
  if (request == nullptr) return -1;
  CThostFtdcReqQueryAccountField r{};
  copy_field(r.TradeCode, "204002");
  fill_bank_account(r, *request, Broker());
  copy_field(r.BankAccount, field_text(request->BankAccount).substr(0, 40));
  const int id = NextRequestId();
  const int result =
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQueryBankAccountMoneyByFuture(&r, id); });
  gateway::wipe(r);
  return WithKitResult(result);
}

// The request's filter is not read: the list asked for is that of the logged-in account. Its rows
// come back through OnRspQryTransferSerial.
int KstTrade::QryBankTransfer(const korvane::THisQry*) {
  CThostFtdcQryTransferSerialField r{};
  copy_field(r.BrokerID, Broker());
  copy_field(r.AccountID, User());
  return WithKitResult(
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryTransferSerial(&r, NextRequestId()); }));
}

// Turns one pushed status into a hub state record. The code is split by KitCodeToKey with no
// exchange map, so status pushes teach exchanges_ nothing.
void KstTrade::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* status) {
  if (status == nullptr || spi() == nullptr) return;
  gateway::TwoLeg key{};
  KitCodeToKey(nullptr, field_text(login_.Sign), field_text(status->ExchangeID), field_text(status->InstrumentID),
               key);
  korvane::TExchangeState state{};
  copy_field(state.Sign, field_text(key.Sign));
  const std::string exchange(field_text(key.ExchangeNo));
  copy_field(state.ExchangeNo, exchange);
  state.CommodityType = key.CommodityType;
  copy_field(state.CommodityNo, field_text(key.CommodityNo).substr(0, 9));
  // The two strings are read in parallel, position by position: kit '0' becomes 'R', '1' becomes
  // '4', '2' becomes '3', and so on to '6', which becomes '5'. A change to one needs the same
  // change in the other.
  static constexpr char kKitStates[] = "0123456";
  static constexpr char kHubStates[] = "R431625";
  // strchr also finds the terminating zero, so a status of 0 would count as a match without the
  // second test. A status outside the list leaves State at zero.
  if (const char* at = std::strchr(kKitStates, status->InstrumentStatus); at != nullptr && *at != 0)
    state.State = kHubStates[at - kKitStates];
  // The exchange's clock: ours moved by its offset at login (GFEX by INE's).
  const std::time_t at = std::time(nullptr) + ExchangeClockOffset(exchange == "GFEX" ? "INE" : exchange);
  copy_field(state.StateTime, LocalTimeText(at, "%Y-%m-%d %H:%M:%S"));
  spi()->OnExchangeState(this, &state, 0, 'Y');
}

// Always returns 0, so the caller sees success although nothing is sent; the states come through
// OnRtnInstrumentStatus. The once-flag keeps repeated calls from filling the log.
int KstTrade::QryExchangeState() {
  std::call_once(exchangeStateLogged_,
                 [&] { LogIf(true, "exchange states come with the kit's pushes: nothing is asked for"); });
  return 0;
}

// Remembers the query under its request id, because the kit's answer does not carry the bill type
// and flag that OnRspQrySettlementInfo must hand back.
int KstTrade::QryBill(const korvane::TBillQry* query) {
  if (query == nullptr) return -1;
  CThostFtdcQrySettlementInfoField r{};
  copy_field(r.BrokerID, Broker());
  copy_field(r.InvestorID, field_text(query->UserNo).substr(0, 15));
  copy_field(r.TradingDay, bill_day(*query));
  const int id = NextRequestId();
  {
    // Stored before the send: the answer may come before the send returns.
    std::lock_guard<std::mutex> guard(dataLock_);
    pendingBills_[id] = *query;
  }
  const int result = WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfo(&r, id); });
  // A failed send gets no answer that would remove the entry, so it is taken out here.
  if (result != 0) {
    std::lock_guard<std::mutex> guard(dataLock_);
    pendingBills_.erase(id);
  }
  return WithKitResult(result);
}

// A bill arrives in pieces. Each is appended to settlementText_, and only the call marked last
// builds and delivers the whole. The buffer is not kept per request, so the pieces of one bill
// must be complete before those of the next begin.
void KstTrade::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* piece, CThostFtdcRspInfoField* info,
                                      int requestId, bool last) {
  log_debug("Kst OnRspQrySettlementInfo\n");
  ReportError(info, 25);
  if (piece != nullptr) settlementText_.append(field_text(piece->Content));
  if (!last) return;
  korvane::TBillQry query{};
  bool stored = false;
  {
    // The lock covers only the lookup and removal; the query is copied out so that the spi is
    // called without holding it.
    std::lock_guard<std::mutex> guard(dataLock_);
    auto it = pendingBills_.find(requestId);
    if (it != pendingBills_.end()) {
      query = it->second;
      stored = true;
      pendingBills_.erase(it);
    }
  }
  // An answer with no remembered query is still delivered, as type 'D' and flag 'T', with the
  // investor and day taken from the last piece if there is one.
  if (!stored) {
    query.BillType = 'D';
    query.Flag = 'T';
    if (piece != nullptr) {
      copy_field(query.UserNo, field_text(piece->InvestorID));
      copy_field(query.BillDate, field_text(piece->TradingDay));
    }
  }
  // One block holds the head, the text right behind it and a closing zero. For a text of 1200
  // bytes the block is the head plus 1201, while TextLength says 1200. An empty bill still gives a
  // valid head with length 0.
  std::vector<char> buffer(sizeof(korvane::TBillHead) + settlementText_.size() + 1, 0);
  auto* bill = reinterpret_cast<korvane::TBillHead*>(buffer.data());
  // Copied by the size of the bill's field, so the query's field must be at least as large.
  std::memcpy(bill->UserNo, query.UserNo, sizeof bill->UserNo);
  bill->BillFlag1 = static_cast<std::uint8_t>(query.BillType);
  std::memcpy(bill->BillDate, query.BillDate, sizeof bill->BillDate);
  bill->BillFlag2 = static_cast<std::uint8_t>(query.Flag);
  copy_field(bill->BillText, field_text(login_.Sign));
  bill->TextLength = static_cast<std::int32_t>(settlementText_.size());
  std::memcpy(buffer.data() + sizeof(korvane::TBillHead), settlementText_.data(), settlementText_.size());
  // Cleared even when there is no spi, or the next bill would start with this one's text.
  settlementText_.clear();
  // The bill lies in the local buffer and is gone when this method returns, so the receiver must
  // copy what it keeps.
  if (spi() != nullptr) spi()->OnBill(this, bill, 0);
}

int KstTrade::QryCalcParam(const korvane::TCalcParamKey* key) {
  if (key == nullptr) return -1;
  gateway::TwoLeg pair{};
  // Relies on the key and TwoLeg both beginning with the layout of SingleLeg. The second leg stays
  // zero apart from its option flag, where 'N' means no option.
  std::memcpy(&pair, key, sizeof(gateway::SingleLeg));
  pair.CallOrPutFlag2 = 'N';
  // Noted before the queries go out, so that the exchange can be looked up from the commodity
  // alone.
  exchanges_.Learn(std::string(field_text(pair.CommodityNo)), std::string(field_text(pair.ExchangeNo)));
  const std::string code = KeyToKitCode(pair, TradingYear());
  PostQuery(10, code.c_str());
  PostQuery(11, code.c_str());
  return 0;
}

// ---- bank balances ---------------------------------------------------------

namespace {

// Copies the identifying fields that the notice and the echoed request share. Amount, error code
// and text stay zero for the caller to fill.
template <class Record>
korvane::TBankBalance balance_of(const Record& r, std::string_view sign) {
  korvane::TBankBalance balance{};
  copy_field(balance.Sign, sign);
  copy_field(balance.UserNo, field_text(r.AccountID));
  copy_field(balance.BankNo, field_text(r.BankID));
  copy_field(balance.BankAccount, field_text(r.BankAccount));
  copy_field(balance.CurrencyNo, ToHubCurrency(field_text(r.CurrencyID)));
  return balance;
}

// The message is converted in a local copy, since to_traditional works in place and the kit's
// record should stay as it came.
template <size_t N>
void balance_text(korvane::TBankBalance& balance, const char (&message)[N]) {
  char text[201] = {};
  copy_field(text, field_text(message).substr(0, 200));
  gateway::to_traditional(text);
  copy_field(balance.ErrorText, field_text(text));
}

}  // namespace

// This notice carries the actual figure. Its error travels inside the record, while the separate
// error argument is always 0.
void KstTrade::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* notice) {
  if (notice == nullptr || spi() == nullptr) return;
  korvane::TBankBalance balance = balance_of(*notice, field_text(login_.Sign));
  balance.BankBalance = notice->BankFetchAmount;
  balance.ErrorCode = notice->ErrorID;
  balance_text(balance, notice->ErrorMsg);
  spi()->OnBankBalance(this, &balance, 0, 'Y');
}

// Answers the request itself: BankBalance stays 0 here, and the error goes out both in the record
// and as the argument.
void KstTrade::OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* request,
                                                  CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 14);
  if (spi() == nullptr) return;
  korvane::TBankBalance balance{};
  if (request != nullptr) {
    balance = balance_of(*request, field_text(login_.Sign));
    // The echoed request has password fields of its own. balance_of has already read what it needs
    // and takes neither of them.
    gateway::wipe(request->Password);
    gateway::wipe(request->BankPassWord);
  } else {
    copy_field(balance.Sign, field_text(login_.Sign));
  }
  balance.ErrorCode = info != nullptr ? info->ErrorID : 0;
  if (info != nullptr) balance_text(balance, info->ErrorMsg);
  spi()->OnBankBalance(this, &balance, balance.ErrorCode, last ? 'Y' : 'N');
}

}  // namespace kingstar
