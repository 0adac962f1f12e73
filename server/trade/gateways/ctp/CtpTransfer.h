// The five builders that turn CTP bank-futures transfer structures into the
// hub's TBankTransfer and report it through IRawTradeSpi::OnBankTransfer.
#pragma once
#include <string>
#include <string_view>

#include "korvane/RawTradeApi.h"
#include "GatewayText.h"
#include "GatewayTransfer.h"
#include "ctp/CtpTraderApi.h"

namespace ctp {

// Where a builder reports: the adapter, its hub callback and login sign
// (currency codes as CTP writes them).
using gateway::TransferSink;

// Initiator 'B' for a trade code beginning with '1', else 'F'; direction 'I'
// when its sixth character is '1', else 'O'.
void transfer_from_serial(const TransferSink& sink, const CThostFtdcTransferSerialField* serial, bool last);
void transfer_from_rsp(const TransferSink& sink, const CThostFtdcRspTransferField* answer, char initiator,
                       char direction);
void transfer_from_repeal(const TransferSink& sink, const CThostFtdcRspRepealField* answer, char initiator,
                          char direction);
// The request kinds report even without a structure (no record, the error).
void transfer_from_req_repeal(const TransferSink& sink, const CThostFtdcReqRepealField* request,
                              const CThostFtdcRspInfoField* info, char direction);
void transfer_from_req(const TransferSink& sink, const CThostFtdcReqTransferField* request,
                       const CThostFtdcRspInfoField* info, char direction, bool last);

// Fills a bank-futures transfer request from the hub's: trade code 202001 in
// ('I') or 202002 out, the account, amount and both passwords (the caller
// wipes them once the request is sent).
void fill_transfer_request(const korvane::TBankTransferReq& transfer, std::string_view brokerNo,
                           CThostFtdcReqTransferField& request);
// Fills a bank-balance query (trade code 204002) from the hub's request, both
// passwords included (the caller wipes them once the request is sent).
void fill_balance_request(const korvane::TBankBalanceReq& account, std::string_view brokerNo,
                          CThostFtdcReqQueryAccountField& request);

// Bank balances (both CTP builds). The answer to the hub's balance request
// carries the account and the broker's error, the amount follows in the push,
// which carries what can be taken out.
template <class Record>
korvane::TBankBalance bank_balance_of(const Record& r, std::string_view sign) {
  korvane::TBankBalance balance{};
  gateway::copy_field(balance.Sign, sign);
  gateway::copy_field(balance.UserNo, gateway::field_text(r.AccountID));
  gateway::copy_field(balance.BankNo, gateway::field_text(r.BankID));
  gateway::copy_field(balance.BankAccount, gateway::field_text(r.BankAccount));
  gateway::copy_field(balance.CurrencyNo, gateway::field_text(r.CurrencyID));
  return balance;
}

// The broker's text into ErrorText, in traditional characters where the
// language asks for them.
void bank_balance_error_text(korvane::TBankBalance& balance, std::string_view text);

template <class Request, class Info>
korvane::TBankBalance bank_balance_answer(const Request* request, const Info* info, std::string_view sign) {
  korvane::TBankBalance balance{};
  if (request != nullptr) {
    balance = bank_balance_of(*request, sign);
  } else {
    gateway::copy_field(balance.Sign, sign);
  }
  balance.ErrorCode = info != nullptr ? info->ErrorID : 0;
  if (info != nullptr) bank_balance_error_text(balance, gateway::field_text(info->ErrorMsg));
  return balance;
}

template <class Notify>
korvane::TBankBalance bank_balance_push(const Notify& notify, std::string_view sign) {
  korvane::TBankBalance balance = bank_balance_of(notify, sign);
  balance.BankBalance = notify.BankFetchAmount;
  balance.ErrorCode = notify.ErrorID;
  bank_balance_error_text(balance, gateway::field_text(notify.ErrorMsg));
  return balance;
}

}  // namespace ctp
