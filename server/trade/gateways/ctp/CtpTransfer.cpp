#include "CtpTransfer.h"

#include <cstring>

#include "CtpContract.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

void transfer_from_serial(const TransferSink& sink, const CThostFtdcTransferSerialField* serial, bool last) {
  gateway::transfer_from_serial(sink, serial, last);
}

void transfer_from_rsp(const TransferSink& sink, const CThostFtdcRspTransferField* answer, char initiator,
                       char direction) {
  gateway::transfer_from_notice(sink, answer, initiator, direction);
}

void transfer_from_repeal(const TransferSink& sink, const CThostFtdcRspRepealField* answer, char initiator,
                          char direction) {
  gateway::transfer_from_notice(sink, answer, initiator, direction);
}

void transfer_from_req_repeal(const TransferSink& sink, const CThostFtdcReqRepealField* request,
                              const CThostFtdcRspInfoField* info, char direction) {
  gateway::transfer_from_request(sink, request, info, direction, true);
}

void transfer_from_req(const TransferSink& sink, const CThostFtdcReqTransferField* request,
                       const CThostFtdcRspInfoField* info, char direction, bool last) {
  gateway::transfer_from_request(sink, request, info, direction, last);
}

void fill_transfer_request(const korvane::TBankTransferReq& transfer, std::string_view brokerNo,
                           CThostFtdcReqTransferField& request) {
  const korvane::TBankBalanceReq& account = transfer.Account;
  copy_field(request.TradeCode, transfer.TransferDirect == 'I' ? "202001" : "202002");
  copy_field(request.BankID, field_text(account.BankNo).substr(0, 3));
  copy_field(request.BankBranchID, "0000");
  copy_field(request.BrokerID, brokerNo);
  copy_field(request.AccountID, field_text(account.UserNo).substr(0, 12));
  copy_field(request.Password, field_text(account.FundPassword));
  copy_field(request.BankPassWord, field_text(account.BankPassword));
  copy_field(request.CurrencyID, field_text(account.CurrencyNo).substr(0, 3));
  request.TradeAmount = transfer.TransferAmount;
  request.SecuPwdFlag = '1';
}

void fill_balance_request(const korvane::TBankBalanceReq& account, std::string_view brokerNo,
                          CThostFtdcReqQueryAccountField& request) {
  copy_field(request.TradeCode, "204002");
  copy_field(request.BankID, field_text(account.BankNo).substr(0, 3));
  copy_field(request.BankBranchID, "0000");
  copy_field(request.BrokerID, brokerNo);
  copy_field(request.AccountID, field_text(account.UserNo).substr(0, 12));
  copy_field(request.BankAccount, field_text(account.BankAccount).substr(0, 40));
  copy_field(request.BankPassWord, field_text(account.BankPassword));
  copy_field(request.Password, field_text(account.FundPassword));
  copy_field(request.CurrencyID, field_text(account.CurrencyNo).substr(0, 3));
  request.SecuPwdFlag = '1';
}

void bank_balance_error_text(korvane::TBankBalance& balance, std::string_view text) {
  char converted[sizeof balance.ErrorText] = {};
  copy_field(converted, text);
  gateway::to_traditional(converted);
  copy_field(balance.ErrorText, field_text(converted));
}

}  // namespace ctp
