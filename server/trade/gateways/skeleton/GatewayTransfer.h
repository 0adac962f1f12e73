// Bank-futures transfer records of the CTP-style kits (CTP and Kingstar share
// the structures' field names, not their types): the day's transfer list,
// the transfer and repeal notices and the answers to our own requests become
// the hub's TBankTransfer, reported through IRawTradeSpi::OnBankTransfer.
// What the kits differ in is a parameter: how the currency code reads and
// how the broker's message is localised.
#pragma once
#include <cstring>
#include <string>
#include <string_view>

#include "GatewayText.h"
#include "korvane/RawTradeApi.h"

namespace gateway {

// Where a builder reports and the kit's own conventions.
struct TransferSink {
  korvane::IRawTradeApi* adapter = nullptr;
  korvane::IRawTradeSpi* spi = nullptr;
  std::string sign;
  // The hub's currency code of the kit's; unset: as the kit writes it.
  std::string (*currency)(std::string_view kitCurrency) = nullptr;
  // The broker's message in the user's script, in place (200 characters).
  void (*localise)(char text[201]) = to_traditional;
};

// Initiator 'B' (the bank) for a trade code beginning with '1', else 'F';
// direction 'I' when its last digit is '1' (202001), else 'O'.
inline char transfer_initiator(std::string_view tradeCode) {
  return !tradeCode.empty() && tradeCode[0] == '1' ? 'B' : 'F';
}
inline char transfer_direction(std::string_view tradeCode) {
  return !tradeCode.empty() && tradeCode.back() == '1' ? 'I' : 'O';
}
// The list's availability flag: '0' 'T', '1' 'S', '2' 's' (repealed, whatever
// the error), others 'N'; an error makes any state but 's' 'F'.
inline char transfer_serial_state(char availability, int error) {
  char state = availability == '0' ? 'T' : availability == '1' ? 'S' : availability == '2' ? 's' : 'N';
  return error != 0 && state != 's' ? 'F' : state;
}
// A notice's or answer's status: '0' 'S', '1' 's', others 'N'; an error as above.
inline char transfer_status_state(char status, int error) {
  char state = status == '0' ? 'S' : status == '1' ? 's' : 'N';
  return error != 0 && state != 's' ? 'F' : state;
}

namespace transfer_detail {

template <size_t N>
void error_into(const TransferSink& sink, korvane::TBankTransfer& record, int error, const char (&message)[N]) {
  record.ErrorCode = error;
  char text[201] = {};
  copy_field(text, field_text(message).substr(0, 200));
  if (sink.localise != nullptr) sink.localise(text);
  copy_field(record.ErrorText, field_text(text));
}

// The fields every transfer structure shares.
template <class T>
void common_into(korvane::TBankTransfer& record, const TransferSink& sink, const T& source) {
  copy_field(record.Sign, sink.sign);
  copy_field(record.UserNo, field_text(source.AccountID).substr(0, 20));
  copy_field(record.BankNo, field_text(source.BankID).substr(0, 10));
  copy_field(record.BankAccount, field_text(source.BankAccount).substr(0, 50));
  const std::string_view currency = field_text(source.CurrencyID);
  copy_field(record.CurrencyNo, sink.currency != nullptr ? sink.currency(currency) : std::string(currency));
  record.TransferAmount = source.TradeAmount;
  record.BankSerialNo = source.BankSerial[0] != 0 ? digits_value(source.BankSerial) : 0;
  record.TransferSerialNo = source.FutureSerial;
  const std::string_view day = field_text(source.TradeDate);
  const std::string date = day.size() == 8 ? std::string(day.substr(0, 4)) + "-" + std::string(day.substr(4, 2)) +
                                                 "-" + std::string(day.substr(6, 2))
                                           : std::string(day);
  copy_field(record.TransferTime, date + " " + std::string(field_text(source.TradeTime)));
  record.BrokerFee = source.BrokerFee;
  record.CustomerFee = source.CustFee;
}

inline void report(const TransferSink& sink, const korvane::TBankTransfer* record, int error, bool last) {
  if (sink.spi != nullptr) sink.spi->OnBankTransfer(sink.adapter, record, error, last ? 'Y' : 'N');
}

}  // namespace transfer_detail

// An entry of the day's transfer list.
template <class Serial>
void transfer_from_serial(const TransferSink& sink, const Serial* serial, bool last) {
  if (serial == nullptr) return;
  korvane::TBankTransfer record{};
  transfer_detail::common_into(record, sink, *serial);
  record.TransferSource = transfer_initiator(field_text(serial->TradeCode));
  record.TransferDirect = transfer_direction(field_text(serial->TradeCode));
  record.TransferState = transfer_serial_state(serial->AvailabilityFlag, serial->ErrorID);
  transfer_detail::error_into(sink, record, serial->ErrorID, serial->ErrorMsg);
  transfer_detail::report(sink, &record, serial->ErrorID, last);
}

// A transfer or repeal notice: its own status and error fields.
template <class Answer>
void transfer_from_notice(const TransferSink& sink, const Answer* answer, char initiator, char direction) {
  if (answer == nullptr) return;
  korvane::TBankTransfer record{};
  transfer_detail::common_into(record, sink, *answer);
  record.TransferSource = initiator;
  record.TransferDirect = direction;
  record.TransferState = transfer_status_state(answer->TransferStatus, answer->ErrorID);
  transfer_detail::error_into(sink, record, answer->ErrorID, answer->ErrorMsg);
  transfer_detail::report(sink, &record, answer->ErrorID, true);
}

// A transfer or repeal request of ours coming back with the broker's answer
// beside it; a missing request is still reported, without a record.
template <class Request, class Info>
void transfer_from_request(const TransferSink& sink, const Request* request, const Info* info, char direction,
                           bool last) {
  const int error = info != nullptr ? info->ErrorID : 0;
  if (request == nullptr) return transfer_detail::report(sink, nullptr, error, last);
  korvane::TBankTransfer record{};
  transfer_detail::common_into(record, sink, *request);
  record.TransferSource = 'F';
  record.TransferDirect = direction;
  record.TransferState = transfer_status_state(request->TransferStatus, error);
  if (info != nullptr) transfer_detail::error_into(sink, record, error, info->ErrorMsg);
  transfer_detail::report(sink, &record, error, last);
}

}  // namespace gateway
