// CtpetfTrade's account requests and their answers: password changes, bank
// transfers and balances, settlement statements, exchange states, terminal
// information, broker notices and bank accounts; and order modification.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "CtpOrders.h"
#include "CtpSecrets.h"
#include "CtpSystemInfo.h"
#include "CtpTransfer.h"
#include "CtpetfTrade.h"
#include "EtfOrders.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace ctpetf {

using ctp::unscramble;
using ctp::wipe;
using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

int CtpetfTrade::ModifyOrder(const korvane::TOrderModify* modify) {
  if (modify == nullptr) return -1;
  korvane::ITradeData* data = trade_data();
  korvane::TOrder* found = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(modify->OrderId)) : nullptr;
  if (found == nullptr) {
    log_if(true, "order not exist, orderid: %d at %s(%d): func %s", modify->OrderId, "ctpetf_trade", 934,
           "CtpetfTrade::modify_order");
    return -1;
  }
  CThostFtdcInputOrderActionField action{};
  data->LockData();
  copy_field(action.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(action.UserID, field_text(login_.UserNo).substr(0, 15));
  copy_field(action.InvestorID, field_text(found->Insert.UserNo).substr(0, 12));
  copy_field(action.ExchangeID, field_text(found->Insert.Contract.ExchangeNo));
  copy_field(action.OrderSysID, field_text(found->SystemNo));
  copy_field(action.OrderRef, ctp::order_ref(found->OrderId));
  copy_field(action.InstrumentID, contracts_.contract_to_ctp(*reinterpret_cast<const TwoLeg*>(&found->Insert)));
  data->UnlockData();
  action.FrontID = frontId_.load();
  action.SessionID = sessionId_.load();
  action.OrderActionRef = next_request_id();
  action.ActionFlag = '3';
  action.LimitPrice = modify->Insert.OrderPrice;
  action.VolumeChange = modify->Insert.OrderQty;
  action.RequestID = modify->OrderId;
  return with_api([&](SoptApi* api) { return api->ReqOrderAction(&action, modify->OrderId); });
}

// ---- passwords ---------------------------------------------------------------

int CtpetfTrade::ChangePsw(const TLogin* login) {
  if (login == nullptr) return -1;
  const char kind = login->PswState;
  if (kind != 'T' && kind != 'M') return 0;
  if (kind == 'T' && login != &login_) store_login(*login);
  int result = 1;
  if (kind == 'T') {
    CThostFtdcUserPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo).substr(0, 10));
    copy_field(request.UserID, field_text(login->UserNo).substr(0, 15));
    unscramble(request.OldPassword, login->Password);
    unscramble(request.NewPassword, login->NewPassword);
    result = with_api([&](SoptApi* api) { return api->ReqUserPasswordUpdate(&request, next_request_id()); });
    wipe(request);
  } else {
    CThostFtdcTradingAccountPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo).substr(0, 10));
    copy_field(request.AccountID, field_text(login->UserNo).substr(0, 12));
    unscramble(request.OldPassword, login->Password);
    unscramble(request.NewPassword, login->NewPassword);
    copy_field(request.CurrencyID, "CNY");
    result = with_api([&](SoptApi* api) { return api->ReqTradingAccountPasswordUpdate(&request, next_request_id()); });
    wipe(request);
  }
  return result;
}

void CtpetfTrade::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* info, int,
                                          bool) {
  const bool failed = report_error(info, 41);
  login_.PswState = 'T';
  if (!failed && login_.NewPassword[0] != 0) std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
  wipe(login_.NewPassword);  // one kept copy of the secret
  if (IRawTradeSpi* hub = spi()) hub->OnChangePsw(this, &login_, failed ? info->ErrorID : 0);
}

void CtpetfTrade::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*,
                                                    CThostFtdcRspInfoField* info, int, bool) {
  const bool failed = report_error(info, 41);
  login_.PswState = 'M';
  if (IRawTradeSpi* hub = spi()) hub->OnChangePsw(this, &login_, failed ? info->ErrorID : 0);
}

// ---- bank ----------------------------------------------------------------------

int CtpetfTrade::BankTransfer(const korvane::TBankTransferReq* transfer) {
  if (transfer == nullptr) return -1;
  const char direction = transfer->TransferDirect;
  if (direction != 'I' && direction != 'O') return -3;
  CThostFtdcReqTransferField request{};
  ctp::fill_transfer_request(*transfer, field_text(login_.BrokerNo), request);
  int result = with_api([&](SoptApi* api) {
    return direction == 'I' ? api->ReqFromBankToFutureByFuture(&request, next_request_id())
                            : api->ReqFromFutureToBankByFuture(&request, next_request_id());
  });
  wipe(request.Password);
  wipe(request.BankPassWord);
  return result;
}

int CtpetfTrade::QryBankBalance(const korvane::TBankBalanceReq* account) {
  if (account == nullptr) return -1;
  CThostFtdcReqQueryAccountField request{};
  ctp::fill_balance_request(*account, field_text(login_.BrokerNo), request);
  int result =
      with_api([&](SoptApi* api) { return api->ReqQueryBankAccountMoneyByFuture(&request, next_request_id()); });
  wipe(request.Password);
  wipe(request.BankPassWord);
  return result;
}

int CtpetfTrade::QryBankTransfer(const korvane::THisQry*) {
  CThostFtdcQryTransferSerialField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.AccountID, field_text(login_.UserNo).substr(0, 12));
  return with_api([&](SoptApi* api) { return api->ReqQryTransferSerial(&request, next_request_id()); });
}

void CtpetfTrade::OnRspQryContractBank(CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info, int, bool) {
  report_error(info, 13);
  if (bank == nullptr) return;
  std::lock_guard<std::mutex> guard(stateLock_);
  bankNames_[std::string(field_text(bank->BankID))] = std::string(field_text(bank->BankName));
}

void CtpetfTrade::OnRspQryAccountregister(CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info, int,
                                          bool last) {
  report_error(info, 13);
  if (account == nullptr) return;
  korvane::TBankAccount record{};
  copy_field(record.Sign, field_text(login_.Sign));
  copy_field(record.UserNo, field_text(account->AccountID));
  copy_field(record.BankNo, field_text(account->BankID));
  copy_field(record.BankAccount, field_text(account->BankAccount));
  copy_field(record.CurrencyNo, field_text(account->CurrencyID));
  std::string name(field_text(account->BankID));
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    auto it = bankNames_.find(name);
    if (it != bankNames_.end()) name = it->second;
  }
  platform::CopyTextToField(record.BankName, sizeof record.BankName, name, platform::kCodePageGbk);
  record.BankFlags[0] = record.BankFlags[1] = 'Y';
  if (IRawTradeSpi* hub = spi()) hub->OnBankAccount(this, &record, info != nullptr ? info->ErrorID : 0, last ? 'Y' : 'N');
}

void CtpetfTrade::OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* request,
                                                     CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 14);
  korvane::TBankBalance balance = ctp::bank_balance_answer(request, info, field_text(login_.Sign));
  if (IRawTradeSpi* hub = spi()) hub->OnBankBalance(this, &balance, balance.ErrorCode, last ? 'Y' : 'N');
}

void CtpetfTrade::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* notify) {
  if (notify == nullptr) return;
  korvane::TBankBalance balance = ctp::bank_balance_push(*notify, field_text(login_.Sign));
  if (IRawTradeSpi* hub = spi()) hub->OnBankBalance(this, &balance, 0, 'Y');
}

ctp::TransferSink CtpetfTrade::transfer_sink() {
  ctp::TransferSink sink;
  sink.adapter = this;
  sink.spi = spi();
  sink.sign = std::string(field_text(login_.Sign));
  return sink;
}

void CtpetfTrade::OnRspQryTransferSerial(CThostFtdcTransferSerialField* serial, CThostFtdcRspInfoField*, int,
                                         bool last) {
  ctp::transfer_from_serial(transfer_sink(), serial, last);
}

// Returns of transfers begun at the bank ('B') or by the broker's client ('F').
void CtpetfTrade::OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* a) {
  ctp::transfer_from_rsp(transfer_sink(), a, 'B', 'I');
}
void CtpetfTrade::OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* a) {
  ctp::transfer_from_rsp(transfer_sink(), a, 'B', 'O');
}
void CtpetfTrade::OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'B', 'I');
}
void CtpetfTrade::OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'B', 'O');
}
void CtpetfTrade::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* a) {
  ctp::transfer_from_rsp(transfer_sink(), a, 'F', 'I');
}
void CtpetfTrade::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* a) {
  ctp::transfer_from_rsp(transfer_sink(), a, 'F', 'O');
}
void CtpetfTrade::OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'F', 'I');
}
void CtpetfTrade::OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'F', 'O');
}
void CtpetfTrade::OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'F', 'I');
}
void CtpetfTrade::OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* a) {
  ctp::transfer_from_repeal(transfer_sink(), a, 'F', 'O');
}
void CtpetfTrade::OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* request,
                                                           CThostFtdcRspInfoField* info) {
  report_error(info, 15);
  ctp::transfer_from_req_repeal(transfer_sink(), request, info, 'I');
}
void CtpetfTrade::OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* request,
                                                           CThostFtdcRspInfoField* info) {
  report_error(info, 15);
  ctp::transfer_from_req_repeal(transfer_sink(), request, info, 'O');
}
void CtpetfTrade::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  report_error(info, 15);
  ctp::transfer_from_req(transfer_sink(), request, info, 'I', last);
}
void CtpetfTrade::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  report_error(info, 15);
  ctp::transfer_from_req(transfer_sink(), request, info, 'O', last);
}

// ---- settlement statements -------------------------------------------------------

int CtpetfTrade::QryBill(const korvane::TBillQry* query) {
  if (query == nullptr) return -1;
  const std::string day = settlement_day(*query);
  const std::string user(field_text(query->UserNo));
  const int requestId = next_request_id();
  std::lock_guard<std::mutex> guard(ratesLock_);
  billsAsked_[requestId] = *query;
  billTasks_.push_back(ctp::make_task(17, user, day, 'N', requestId));
  return 0;
}

int CtpetfTrade::QrySettlementInfo(const char* investor, const char* day, int requestId) {
  CThostFtdcQrySettlementInfoField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(investor != nullptr ? investor : "").substr(0, 12));
  copy_field(request.TradingDay, std::string_view(day != nullptr ? day : "").substr(0, 8));
  return with_api([&](SoptApi* api) { return api->ReqQrySettlementInfo(&request, requestId); });
}

void CtpetfTrade::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* bill, CThostFtdcRspInfoField* info,
                                         int requestId, bool last) {
  report_error(info, 25);
  std::string text;
  korvane::TBillHead head{};
  bool asked = false;
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    if (bill != nullptr) billText_ += field_text(bill->Content);
    if (!last) return;
    text.swap(billText_);
    auto it = billsAsked_.find(requestId);
    if (it != billsAsked_.end()) {
      // User, kind, date and letter of the query that asked.
      static_assert(sizeof(korvane::TBillQry) - 0 >= 34);
      std::memcpy(&head, &it->second, 34);
      billsAsked_.erase(it);
      asked = true;
    }
  }
  if (!asked) {
    copy_field(head.UserNo, bill != nullptr ? field_text(bill->InvestorID) : field_text(login_.UserNo));
    head.BillFlag1 = 'D';
    if (bill != nullptr) copy_field(head.BillDate, field_text(bill->TradingDay));
    head.BillFlag2 = 'T';
  }
  copy_field(head.BillText, field_text(login_.Sign));
  head.TextLength = static_cast<std::int32_t>(text.size());
  std::vector<char> record(sizeof head + text.size() + 1, 0);
  std::memcpy(record.data(), &head, sizeof head);
  std::memcpy(record.data() + sizeof head, text.data(), text.size());
  if (IRawTradeSpi* hub = spi()) hub->OnBill(this, reinterpret_cast<const korvane::TBillHead*>(record.data()), 0);
}

// ---- notices and states ------------------------------------------------------

void CtpetfTrade::report_notice(const std::string& text, const char* kind, std::string_view broker,
                                std::string_view sendTime, const char* title, int error) {
  std::vector<char> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
  copy_field(notice->Sign, field_text(login_.Sign));
  copy_field(notice->UserNo, field_text(login_.UserNo));
  notice->Seq = ++noticeCount_;
  notice->Kind[0] = kind[0];
  notice->Kind[1] = kind[1];
  copy_field(notice->BrokerNo, broker);
  copy_field(notice->SendTime, sendTime);
  copy_field(notice->Title, title);
  notice->TextLength = static_cast<std::int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  if (IRawTradeSpi* hub = spi()) hub->OnNotice(this, notice, error, 'Y');
}

void CtpetfTrade::OnRspQryNotice(CThostFtdcNoticeField* notice, CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 36);
  std::string collected, broker;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (notice != nullptr) noticeText_ += field_text(notice->Content);
    if (!last) return;
    collected.swap(noticeText_);
  }
  if (notice != nullptr) broker = std::string(field_text(notice->BrokerID));
  if (collected.empty()) return;
  log_text(collected.c_str());
  std::string clean = gateway::strip_html(collected);
  if (gateway::trimmed(clean).empty()) return;  // only markup: logged, not shown
  report_notice(clean, "TI", broker, "", "CTP Msg", info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* notice) {
  if (notice == nullptr) return;
  std::string clean = gateway::strip_html(std::string(field_text(notice->FieldContent)));
  if (gateway::trimmed(clean).empty()) return;
  log_text(std::string(field_text(notice->FieldContent)).c_str());
  report_notice(clean, "TI", field_text(notice->BrokerID), field_text(notice->SendTime), "CTP Msg", 0);
}

int CtpetfTrade::QryExchangeState() {
  std::vector<korvane::TExchangeState> states;
  {
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    states = exchangeStates_;
  }
  if (IRawTradeSpi* hub = spi())
    for (size_t i = 0; i < states.size(); ++i)
      hub->OnExchangeState(this, &states[i], 0, i + 1 == states.size() ? 'Y' : 'N');
  return 0;
}

int CtpetfTrade::GetSystemInfo(korvane::TSystemInfo* info) {
  if (info == nullptr) return -1;
  return ctp::collect_system_info(*this, "CtpEtfGateway", *info, nullptr) ? 0 : -1;
}

}  // namespace ctpetf
