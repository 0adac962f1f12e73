#include "CtpTransfer.h"

#include <cstring>

#include "CtpContract.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

namespace {

char serial_state(char availability, int error) {
  char state = availability == '0' ? 'T' : availability == '1' ? 'S' : availability == '2' ? 's' : 'N';
  return error != 0 && state != 's' ? 'F' : state;
}

char status_state(char status, int error) {
  char state = status == '0' ? 'S' : status == '1' ? 's' : 'N';
  return error != 0 && state != 's' ? 'F' : state;
}

template <size_t N>
void error_into(korvane::TBankTransfer& record, int error, const char (&message)[N]) {
  record.ErrorCode = error;
  char text[201] = {};
  copy_field(text, field_text(message).substr(0, 200));
  gateway::to_traditional(text);
  copy_field(record.ErrorText, field_text(text));
}

// The fields every CTP transfer structure shares.
template <class T>
void common_into(korvane::TBankTransfer& record, const TransferSink& sink, const T& source) {
  copy_field(record.Sign, sink.sign);
  copy_field(record.UserNo, field_text(source.AccountID).substr(0, 20));
  copy_field(record.BankNo, field_text(source.BankID).substr(0, 10));
  copy_field(record.BankAccount, field_text(source.BankAccount).substr(0, 50));
  copy_field(record.CurrencyNo, field_text(source.CurrencyID));
  record.TransferAmount = source.TradeAmount;
  record.BankSerialNo = source.BankSerial[0] != 0 ? gateway::digits_value(source.BankSerial) : 0;
  record.TransferSerialNo = source.FutureSerial;
  copy_field(record.TransferTime, ctp_date_text(field_text(source.TradeDate)) + " " +
                                      std::string(field_text(source.TradeTime)));
  record.BrokerFee = source.BrokerFee;
  record.CustomerFee = source.CustFee;
}

void report(const TransferSink& sink, const korvane::TBankTransfer* record, int error, bool last) {
  if (sink.spi != nullptr) sink.spi->OnBankTransfer(sink.adapter, record, error, last ? 'Y' : 'N');
}

// A transfer or repeal answer: its own status and error fields.
template <class Answer>
void from_answer(const TransferSink& sink, const Answer* answer, char initiator, char direction) {
  if (answer == nullptr) return;
  korvane::TBankTransfer record{};
  common_into(record, sink, *answer);
  record.TransferSource = initiator;
  record.TransferDirect = direction;
  record.TransferState = status_state(answer->TransferStatus, answer->ErrorID);
  error_into(record, answer->ErrorID, answer->ErrorMsg);
  report(sink, &record, answer->ErrorID, true);
}

// A transfer or repeal request of ours coming back with the broker's answer
// beside it; a missing request is still reported, without a record.
template <class Request>
void from_request(const TransferSink& sink, const Request* request, const CThostFtdcRspInfoField* info,
                  char direction, bool last) {
  int error = info != nullptr ? info->ErrorID : 0;
  if (request == nullptr) return report(sink, nullptr, error, last);
  korvane::TBankTransfer record{};
  common_into(record, sink, *request);
  record.TransferSource = 'F';
  record.TransferDirect = direction;
  record.TransferState = status_state(request->TransferStatus, error);
  if (info != nullptr) error_into(record, error, info->ErrorMsg);
  report(sink, &record, error, last);
}

}  // namespace

void transfer_from_serial(const TransferSink& sink, const CThostFtdcTransferSerialField* serial, bool last) {
  if (serial == nullptr) return;
  korvane::TBankTransfer record{};
  common_into(record, sink, *serial);
  record.TransferSource = serial->TradeCode[0] == '1' ? 'B' : 'F';
  record.TransferDirect = std::strlen(serial->TradeCode) >= 6 && serial->TradeCode[5] == '1' ? 'I' : 'O';
  record.TransferState = serial_state(serial->AvailabilityFlag, serial->ErrorID);
  error_into(record, serial->ErrorID, serial->ErrorMsg);
  report(sink, &record, serial->ErrorID, last);
}

void transfer_from_rsp(const TransferSink& sink, const CThostFtdcRspTransferField* answer, char initiator,
                       char direction) {
  from_answer(sink, answer, initiator, direction);
}

void transfer_from_repeal(const TransferSink& sink, const CThostFtdcRspRepealField* answer, char initiator,
                          char direction) {
  from_answer(sink, answer, initiator, direction);
}

void transfer_from_req_repeal(const TransferSink& sink, const CThostFtdcReqRepealField* request,
                              const CThostFtdcRspInfoField* info, char direction) {
  from_request(sink, request, info, direction, true);
}

void transfer_from_req(const TransferSink& sink, const CThostFtdcReqTransferField* request,
                       const CThostFtdcRspInfoField* info, char direction, bool last) {
  from_request(sink, request, info, direction, last);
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
