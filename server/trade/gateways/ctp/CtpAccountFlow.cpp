// CtpctTrade's notices, settlement bills and account services: broker and
// trading notices, the bill pages, the margin-monitoring token, bank
// accounts and balances, and the bank-futures transfer returns.
#include <cstring>
#include <string>
#include <vector>

#include "CtpctTrade.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

namespace {

// A notice or bill text collected over its pages stays within what the hub
// takes in one record.
constexpr size_t kMaxCollectedText = 16u * 1024u * 1024u;

// Appends a page; false when the text is full (the page is dropped).
bool append_page(std::string& text, std::string_view page) {
  if (text.size() + page.size() > kMaxCollectedText) return false;
  text.append(page);
  return true;
}

template <size_t N>
std::string page_text(const char (&field)[N]) {
  return std::string(field_text(field));
}

}  // namespace

void CtpctTrade::report_notice(const std::string& text, const char* broker, const char* sendTime, const char* title,
                               int error) {
  std::vector<char> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
  copy_field(notice->Sign, field_text(login_.Sign));
  notice->Seq = ++noticeCount_;
  copy_field(notice->UserNo, field_text(login_.UserNo));
  notice->Kind[0] = 'T';
  notice->Kind[1] = 'I';
  copy_field(notice->BrokerNo, broker != nullptr ? std::string_view(broker) : std::string_view());
  if (sendTime != nullptr) copy_field(notice->SendTime, sendTime);
  copy_field(notice->Title, title);
  notice->TextLength = static_cast<std::int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  if (IRawTradeSpi* hub = spi()) hub->OnNotice(this, notice, error, 'Y');
}

void CtpctTrade::notice_page(const char* page, const char* broker, const char* title, int error, bool last) {
  std::string collected;
  {
    std::lock_guard<std::mutex> guard(accumulatorLock_);
    if (page != nullptr && !append_page(noticeText_, page))
      log_if(true, "notice text over %zu bytes: page dropped", kMaxCollectedText);
    if (!last) return;
    collected = noticeText_;
  }
  log_text(collected.c_str());
  std::string cleaned = gateway::strip_html(collected);
  // An answer whose text cleans to nothing keeps it for the next one.
  if (cleaned.empty()) return;
  {
    std::lock_guard<std::mutex> guard(accumulatorLock_);
    noticeText_.clear();
  }
  report_notice(cleaned, broker, nullptr, title, error);
}

void CtpctTrade::OnRspQryNotice(CThostFtdcNoticeField* notice, CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 36);
  std::string broker = notice != nullptr ? page_text(notice->BrokerID) : std::string();
  notice_page(notice != nullptr ? page_text(notice->Content).c_str() : nullptr, broker.c_str(), "CTP Msg",
              info != nullptr ? info->ErrorID : 0, last);
}

void CtpctTrade::OnRspQryTradingNotice(CThostFtdcTradingNoticeField* notice, CThostFtdcRspInfoField* info, int,
                                       bool last) {
  report_error(info, 36);
  std::string broker = notice != nullptr ? page_text(notice->BrokerID) : std::string();
  notice_page(notice != nullptr ? page_text(notice->FieldContent).c_str() : nullptr, broker.c_str(),
              "CTP Trade Msg", info != nullptr ? info->ErrorID : 0, last);
}

void CtpctTrade::OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* notice) {
  if (notice == nullptr) return;
  std::string content = page_text(notice->FieldContent);
  std::string cleaned = gateway::strip_html(content);
  if (cleaned.empty()) return;
  log_text(content.c_str());
  report_notice(cleaned, page_text(notice->BrokerID).c_str(), page_text(notice->SendTime).c_str(), "CTP Msg", 0);
}

void CtpctTrade::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* page, CThostFtdcRspInfoField* info,
                                        int requestId, bool last) {
  report_error(info, 25);
  std::string text;
  {
    std::lock_guard<std::mutex> guard(accumulatorLock_);
    if (page != nullptr && !append_page(billText_, field_text(page->Content)))
      log_if(true, "bill text over %zu bytes: page dropped", kMaxCollectedText);
    if (!last) return;
    text.swap(billText_);
  }
  std::vector<char> buffer(sizeof(korvane::TBillHead) + text.size() + 1, 0);
  auto* bill = reinterpret_cast<korvane::TBillHead*>(buffer.data());
  bool asked = false;
  {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    auto found = requestHolder_.find(requestId);
    if (found != requestHolder_.end()) {
      if (const auto* query = std::any_cast<korvane::TBillQry>(&found->second)) {
        // User, kind, date and format as the hub asked for them (the
        // format letter too: a reader keeps only the format it asked for).
        static_assert(sizeof(korvane::TBillQry) == offsetof(korvane::TBillHead, BillText));
        std::memcpy(bill, query, sizeof(korvane::TBillQry));
        asked = true;
        requestHolder_.erase(found);
      }
    }
  }
  if (!asked) {
    if (page != nullptr) {
      copy_field(bill->UserNo, field_text(page->InvestorID));
      copy_field(bill->BillDate, field_text(page->TradingDay));
      bill->BillFlag2 = 'T';
    }
    bill->BillFlag1 = 'D';
  }
  copy_field(bill->BillText, field_text(login_.Sign));
  bill->TextLength = static_cast<std::int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TBillHead), text.data(), text.size());
  if (IRawTradeSpi* hub = spi()) hub->OnBill(this, bill, 0);
}

void CtpctTrade::OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField*,
                                                    CThostFtdcRspInfoField* info, int, bool) {
  if (info != nullptr && info->ErrorID != 0) report_error(info, 89);
  tokenAsked_ = true;
}

void CtpctTrade::OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* token) {
  // Only a token this adapter asked for.
  if (!tokenAsked_.exchange(false) || token == nullptr) return;
  korvane::TCfmmcToken record{};
  copy_field(record.Sign, field_text(login_.Sign));
  copy_field(record.ParticipantNo, field_text(token->ParticipantID));
  copy_field(record.AccountNo, field_text(token->AccountID));
  record.KeyId = token->KeyID;
  copy_field(record.Token, field_text(token->Token));
  if (IRawTradeSpi* hub = spi()) hub->OnCfmmcToken(this, &record, 0, 'Y');
}

void CtpctTrade::OnRspQryContractBank(CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info, int, bool) {
  report_error(info, 13);
  if (bank == nullptr) return;
  std::lock_guard<std::mutex> guard(bankLock_);
  bankNames_[page_text(bank->BankID)] = page_text(bank->BankName);
}

void CtpctTrade::OnRspQryAccountregister(CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info, int,
                                         bool last) {
  report_error(info, 13);
  if (account == nullptr) return;
  korvane::TBankAccount record{};
  copy_field(record.Sign, field_text(login_.Sign));
  copy_field(record.UserNo, field_text(account->AccountID));
  std::string bankId = page_text(account->BankID);
  copy_field(record.BankNo, bankId);
  copy_field(record.BankAccount, field_text(account->BankAccount));
  copy_field(record.CurrencyNo, field_text(account->CurrencyID));
  {
    std::lock_guard<std::mutex> guard(bankLock_);
    auto found = bankNames_.find(bankId);
    copy_field(record.BankName, found != bankNames_.end() ? found->second : bankId);
  }
  record.BankFlags[0] = record.BankFlags[1] = 'Y';
  if (IRawTradeSpi* hub = spi()) hub->OnBankAccount(this, &record, info != nullptr ? info->ErrorID : 0, last ? 'Y' : 'N');
}

void CtpctTrade::OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* request,
                                                    CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 14);
  korvane::TBankBalance balance = bank_balance_answer(request, info, field_text(login_.Sign));
  if (IRawTradeSpi* hub = spi()) hub->OnBankBalance(this, &balance, balance.ErrorCode, last ? 'Y' : 'N');
}

void CtpctTrade::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* notify) {
  if (notify == nullptr) return;
  korvane::TBankBalance balance = bank_balance_push(*notify, field_text(login_.Sign));
  if (IRawTradeSpi* hub = spi()) hub->OnBankBalance(this, &balance, 0, 'Y');
}

TransferSink CtpctTrade::transfer_sink() {
  TransferSink sink;
  sink.adapter = this;
  sink.spi = spi();
  sink.sign = std::string(field_text(login_.Sign));
  return sink;
}

void CtpctTrade::OnRspQryTransferSerial(CThostFtdcTransferSerialField* serial, CThostFtdcRspInfoField*, int,
                                        bool last) {
  transfer_from_serial(transfer_sink(), serial, last);
}

void CtpctTrade::OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* a) {
  transfer_from_rsp(transfer_sink(), a, 'B', 'I');
}
void CtpctTrade::OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* a) {
  transfer_from_rsp(transfer_sink(), a, 'B', 'O');
}
void CtpctTrade::OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'B', 'I');
}
void CtpctTrade::OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'B', 'O');
}
void CtpctTrade::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* a) {
  transfer_from_rsp(transfer_sink(), a, 'F', 'I');
}
void CtpctTrade::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* a) {
  transfer_from_rsp(transfer_sink(), a, 'F', 'O');
}
void CtpctTrade::OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'F', 'I');
}
void CtpctTrade::OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'F', 'O');
}
void CtpctTrade::OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'F', 'I');
}
void CtpctTrade::OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* a) {
  transfer_from_repeal(transfer_sink(), a, 'F', 'O');
}
void CtpctTrade::OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* request,
                                                          CThostFtdcRspInfoField* info) {
  report_error(info, 15);
  transfer_from_req_repeal(transfer_sink(), request, info, 'I');
}
void CtpctTrade::OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* request,
                                                          CThostFtdcRspInfoField* info) {
  report_error(info, 15);
  transfer_from_req_repeal(transfer_sink(), request, info, 'O');
}
void CtpctTrade::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int,
                                               bool last) {
  report_error(info, 15);
  transfer_from_req(transfer_sink(), request, info, 'I', last);
}
void CtpctTrade::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int,
                                               bool last) {
  report_error(info, 15);
  transfer_from_req(transfer_sink(), request, info, 'O', last);
}

}  // namespace ctp
