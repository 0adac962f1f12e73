// XOneTrade's bank side: transfers between bank and futures account, their
// serial query, the bank callbacks turned into the hub's transfer records,
// the banks' names, the registered bank accounts and the bank balance.
// The callbacks run on the X-One library's callback thread.
#include <cstdlib>
#include <cstring>

#include "GatewaySecrets.h"
#include "XOneTrade.h"
#include "xone/Account.h"

namespace xone {

using korvane::TBankTransfer;
using XOneTradePlatform::CThostFtdcReqRepealField;
using XOneTradePlatform::CThostFtdcReqTransferField;
using XOneTradePlatform::CThostFtdcRspRepealField;
using XOneTradePlatform::CThostFtdcRspTransferField;

namespace {

// The fields every transfer record form shares.
template <class Record>
TBankTransfer transfer_head(const Record& r, std::string_view sign, char initiator, char direction) {
  TBankTransfer t{};
  copy_field(t.Sign, sign);
  copy_field(t.UserNo, field_text(r.AccountID));
  copy_field(t.BankNo, field_text(r.BankID));
  copy_field(t.BankAccount, field_text(r.BankAccount));
  copy_field(t.CurrencyNo, field_text(r.CurrencyID));
  t.TransferDirect = direction;
  t.TransferAmount = r.TradeAmount;
  t.BankSerialNo = std::atoi(std::string(field_text(r.BankSerial)).c_str());
  t.BrokerFee = r.BrokerFee;
  t.CustomerFee = r.CustFee;
  t.TransferSource = initiator;
  return t;
}

}  // namespace

int32_t XOneTrade::transfer_serial(const std::string& time, bool fresh) {
  std::lock_guard<std::mutex> guard(bank_lock_);
  if (!fresh) {
    auto it = transfer_ids_.find(time);
    if (it != transfer_ids_.end()) return it->second;
  }
  const int32_t serial = next_transfer_id_++;
  transfer_ids_.emplace(time, serial);  // a time already there keeps its number
  return serial;
}

int XOneTrade::bank_transfer(const korvane::TBankTransferReq* request) {
  if (request == nullptr) return -1;
  const char direction = request->TransferDirect;
  if (direction != 'I' && direction != 'O') return -3;
  const korvane::TBankBalanceReq& account = request->Account;
  CThostFtdcReqTransferField r{};
  copy_field(r.TradeCode, direction == 'I' ? "202001" : "202002");
  copy_field(r.BankID, field_text(account.BankNo));
  copy_field(r.BankBranchID, "0000");
  copy_field(r.BrokerID, Broker());
  const std::string day(field_text(login_.TradeDate));
  if (day.size() >= 10) copy_field(r.TradeDate, day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2));
  copy_field(r.TradeTime, NowTime());
  copy_field(r.BankAccount, field_text(account.BankAccount));
  gateway::unscramble(r.BankPassWord, account.BankPassword);
  copy_field(r.AccountID, field_text(account.UserNo));
  gateway::unscramble(r.Password, account.FundPassword);
  copy_field(r.CurrencyID, field_text(account.CurrencyNo));
  r.SecuPwdFlag = '1';
  r.TradeAmount = request->TransferAmount;
  const int32_t number = NextRequestId();
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
    return direction == 'I' ? api->ReqFromBankToFutureByFuture(&r, number) : api->ReqFromFutureToBankByFuture(&r, number);
  });
  gateway::wipe(r);
  LogIf(true, direction == 'I' ? "bank_transfer: ReqFromBankToFutureByFuture, %d at %s(%d): func %s"
                               : "bank_transfer: ReqFromFutureToBankByFuture, %d at %s(%d): func %s",
        result, kSource, __LINE__, "XOneTrade::bank_transfer");
  return result;
}

int XOneTrade::qry_transfer_detail(const korvane::THisQry*) {
  XOneTradePlatform::CThostFtdcQryTransferSerialField query{};
  copy_field(query.BrokerID, Broker());
  copy_field(query.AccountID, User());
  const int32_t number = NextRequestId();
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
    return api->ReqQryTransferSerial(&query, number);
  });
  LogIf(true, "qry_transfer_detail, %d at %s(%d): func %s", result, kSource, __LINE__, "XOneTrade::qry_transfer_detail");
  return result;
}

// The push forms: the record's own error, the state by the transfer status,
// a made-up serial shared by the pushes of one trade time.
namespace {
template <class Record>
void log_push(XOneTrade& trade, const Record& r, char initiator, char direction) {
  trade.LogIf(true,
              "initiator: %c, trans_direct: %c, AccountID: %s, BankID: %s, BankBranchID: %s, BankAccount: %s, "
              "CurrencyID: %s, \t\tTransferStatus: %c, ErrorID: %d, TradeAmount: %f, BankSerial: %s, "
              "info->FutureSerial: %d, TradeDate: %s, TradeTime: %s, ErrorID: %d, ErrorMsg: %s\n at %s(%d): func %s",
              initiator, direction, std::string(field_text(r.AccountID)).c_str(), std::string(field_text(r.BankID)).c_str(),
              std::string(field_text(r.BankBranchID)).c_str(), std::string(field_text(r.BankAccount)).c_str(),
              std::string(field_text(r.CurrencyID)).c_str(), r.TransferStatus ? r.TransferStatus : ' ', r.ErrorID,
              r.TradeAmount, std::string(field_text(r.BankSerial)).c_str(), r.FutureSerial,
              std::string(field_text(r.TradeDate)).c_str(), std::string(field_text(r.TradeTime)).c_str(), r.ErrorID,
              ApiField(r.ErrorMsg).c_str(), XOneTrade::kSource, __LINE__, "XOneTrade::on_transfer");
}
}  // namespace

#define XONE_TRANSFER_PUSH(Callback, Record, initiator, direction)                                       \
  void XOneTrade::Callback(Record* record) {                                                             \
    LogIf(true, #Callback "\n at %s(%d): func %s", kSource, __LINE__, "XOneTrade::" #Callback);          \
    if (record == nullptr) return;                                                                       \
    log_push(*this, *record, initiator, direction);                                                      \
    TBankTransfer t = transfer_head(*record, field_text(login_.Sign), initiator, direction);             \
    t.TransferState = transfer_state(record->TransferStatus, record->ErrorID);                           \
    copy_field(t.TransferTime, api_date_time(field_text(record->TradeDate), field_text(record->TradeTime))); \
    t.TransferSerialNo = record->FutureSerial != 0 ? record->FutureSerial                                \
                                                   : transfer_serial(std::string(field_text(t.TransferTime)), false); \
    t.ErrorCode = record->ErrorID;                                                                       \
    copy_field(t.ErrorText, ApiField(record->ErrorMsg));                                                 \
    report_transfer(t, record->ErrorID, 'Y');                                                            \
  }

XONE_TRANSFER_PUSH(OnRtnFromBankToFutureByBank, CThostFtdcRspTransferField, 'B', 'I')
XONE_TRANSFER_PUSH(OnRtnFromFutureToBankByBank, CThostFtdcRspTransferField, 'B', 'O')
XONE_TRANSFER_PUSH(OnRtnRepealFromBankToFutureByBank, CThostFtdcRspRepealField, 'B', 'I')
XONE_TRANSFER_PUSH(OnRtnRepealFromFutureToBankByBank, CThostFtdcRspRepealField, 'B', 'O')
XONE_TRANSFER_PUSH(OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField, 'F', 'I')
XONE_TRANSFER_PUSH(OnRtnFromFutureToBankByFuture, CThostFtdcRspTransferField, 'F', 'O')
XONE_TRANSFER_PUSH(OnRtnRepealFromBankToFutureByFutureManual, CThostFtdcRspRepealField, 'F', 'I')
XONE_TRANSFER_PUSH(OnRtnRepealFromFutureToBankByFutureManual, CThostFtdcRspRepealField, 'F', 'O')
XONE_TRANSFER_PUSH(OnRtnRepealFromBankToFutureByFuture, CThostFtdcRspRepealField, 'F', 'I')
XONE_TRANSFER_PUSH(OnRtnRepealFromFutureToBankByFuture, CThostFtdcRspRepealField, 'F', 'O')
#undef XONE_TRANSFER_PUSH

// The response and error-return forms: the response information's error,
// 'R' or 'F', the local date and time when the record has none, always a
// fresh serial; without a record the hub hears of the error alone.
template <class Record>
void XOneTrade::on_transfer_answer(const char* name, const Record* record, const CThostFtdcRspInfoField* info,
                                   char direction, bool last) {
  LogIf(true, "%s\n at %s(%d): func %s", name, kSource, __LINE__, "XOneTrade::on_transfer");
  ReportError(info, 15);
  const int error = ErrorOf(info);
  if (record == nullptr) {
    if (spi() != nullptr) spi()->OnBankTransfer(this, nullptr, error, last ? 'Y' : 'N');
    return;
  }
  const Record& r = *record;
  LogIf(true,
        "initiator: %c, trans_direct: %c, AccountID: %s, BankID: %s, BankBranchID: %s, BankAccount: %s,  "
        "CurrencyID: %s, TradeAmount: %f, \t\tTransferStatus: %c, rsp_info->ErrorID: %d, BankSerial: %s, "
        "FutureSerial: %d, TradeDate: %s, TradeTime: %s, rsp_info->ErrorMsg: %s\n at %s(%d): func %s",
        'F', direction, std::string(field_text(r.AccountID)).c_str(), std::string(field_text(r.BankID)).c_str(),
        std::string(field_text(r.BankBranchID)).c_str(), std::string(field_text(r.BankAccount)).c_str(),
        std::string(field_text(r.CurrencyID)).c_str(), r.TradeAmount, r.TransferStatus ? r.TransferStatus : ' ', error,
        std::string(field_text(r.BankSerial)).c_str(), r.FutureSerial, std::string(field_text(r.TradeDate)).c_str(),
        std::string(field_text(r.TradeTime)).c_str(), info != nullptr ? ApiField(info->ErrorMsg).c_str() : "",
        kSource, __LINE__, "XOneTrade::on_transfer");
  TBankTransfer t = transfer_head(r, field_text(login_.Sign), 'F', direction);
  t.TransferState = error == 0 ? 'R' : 'F';
  std::string day(field_text(r.TradeDate)), time(field_text(r.TradeTime));
  if (day.empty()) day = TodayCompact();
  if (time.empty()) time = NowTime();
  copy_field(t.TransferTime, api_date_time(day, time));
  t.TransferSerialNo = transfer_serial(std::string(field_text(t.TransferTime)), true);
  t.ErrorCode = error;
  if (info != nullptr) copy_field(t.ErrorText, ApiField(info->ErrorMsg));
  report_transfer(t, error, last ? 'Y' : 'N');
}

void XOneTrade::report_transfer(const TBankTransfer& t, int error, char last) {
  LogIf(true, "TransTime: %s, TransState: %c, FutureSerialID: %u\n at %s(%d): func %s",
        std::string(field_text(t.TransferTime)).c_str(), t.TransferState ? t.TransferState : ' ',
        static_cast<unsigned>(t.TransferSerialNo), kSource, __LINE__, "XOneTrade::on_transfer");
  if (spi() != nullptr) spi()->OnBankTransfer(this, &t, error, last);
}

void XOneTrade::OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* record,
                                                         CThostFtdcRspInfoField* info) {
  on_transfer_answer("OnErrRtnRepealBankToFutureByFutureManual", record, info, 'I', true);
}
void XOneTrade::OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* record,
                                                         CThostFtdcRspInfoField* info) {
  on_transfer_answer("OnErrRtnRepealFutureToBankByFutureManual", record, info, 'O', true);
}
void XOneTrade::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* record, CThostFtdcRspInfoField* info, int,
                                              bool last) {
  on_transfer_answer("OnRspFromBankToFutureByFuture", record, info, 'I', last);
}
void XOneTrade::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* record, CThostFtdcRspInfoField* info, int,
                                              bool last) {
  on_transfer_answer("OnRspFromFutureToBankByFuture", record, info, 'O', last);
}

void XOneTrade::OnRspQryTransferSerial(XOneTradePlatform::CThostFtdcTransferSerialField* record,
                                       CThostFtdcRspInfoField* info, int, bool last) {
  LogIf(true, "OnRspQryTransferSerial\n at %s(%d): func %s", kSource, __LINE__, "XOneTrade::OnRspQryTransferSerial");
  ReportError(info, 15);
  if (record == nullptr) return;
  const auto& r = *record;
  LogIf(true,
        "TradeDate: %s, TradeTime: %s, TradeCode: %s, BankID: %s, BankAccount:  %s \t\tBankSerial: %s, AccountID: %s, "
        "IdCardType: %c, CurrencyID: %s, TradeAmount: %f, AvailabilityFlag: %c,  ErrorID: %d, ErrorMsg: %s\n at "
        "%s(%d): func %s",
        std::string(field_text(r.TradeDate)).c_str(), std::string(field_text(r.TradeTime)).c_str(),
        std::string(field_text(r.TradeCode)).c_str(), std::string(field_text(r.BankID)).c_str(),
        std::string(field_text(r.BankAccount)).c_str(), std::string(field_text(r.BankSerial)).c_str(),
        std::string(field_text(r.AccountID)).c_str(), r.IdCardType ? r.IdCardType : ' ',
        std::string(field_text(r.CurrencyID)).c_str(), r.TradeAmount, r.AvailabilityFlag ? r.AvailabilityFlag : ' ',
        r.ErrorID, ApiField(r.ErrorMsg).c_str(), kSource, __LINE__, "XOneTrade::on_transfer");
  const std::string code(field_text(r.TradeCode));
  const char direction = code.size() >= 6 && code[5] == '1' ? 'I' : 'O';
  const char initiator = !code.empty() && code[0] == '1' ? 'B' : 'F';
  TBankTransfer t = transfer_head(r, field_text(login_.Sign), initiator, direction);
  t.TransferState = r.ErrorID == 0 ? 'S' : 'F';
  copy_field(t.TransferTime, api_date_time(field_text(r.TradeDate), field_text(r.TradeTime)));
  t.TransferSerialNo = r.FutureSerial;
  t.ErrorCode = r.ErrorID;
  copy_field(t.ErrorText, ApiField(r.ErrorMsg));
  LogIf(true,
        "TransDirect: %c, TransFund: %f, TransState: %c, BanSerialID: %u, FutureSerialID:  %u \t\tTransTime: %s, "
        "BankFee: %f, FutureFee: %f, ErrorCode: %u, ErrorText: %s, Initiator: %c\n  at %s(%d): func %s",
        t.TransferDirect, t.TransferAmount, t.TransferState, static_cast<unsigned>(t.BankSerialNo),
        static_cast<unsigned>(t.TransferSerialNo), std::string(field_text(t.TransferTime)).c_str(), t.BrokerFee,
        t.CustomerFee, static_cast<unsigned>(t.ErrorCode), std::string(field_text(t.ErrorText)).c_str(),
        t.TransferSource, kSource, __LINE__, "XOneTrade::on_transfer");
  if (spi() != nullptr) spi()->OnBankTransfer(this, &t, r.ErrorID, last ? 'Y' : 'N');
}

void XOneTrade::OnRspQryContractBank(XOneTradePlatform::CThostFtdcContractBankField* record,
                                     CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 13);
  if (record == nullptr) return;
  std::lock_guard<std::mutex> guard(bank_lock_);
  bank_names_[std::string(field_text(record->BankID))] = ApiField(record->BankName);
}

void XOneTrade::OnRspQryAccountregister(XOneTradePlatform::CThostFtdcAccountregisterField* record,
                                        CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 13);
  if (record == nullptr) return;
  korvane::TBankAccount account{};
  copy_field(account.Sign, field_text(login_.Sign));
  copy_field(account.UserNo, field_text(record->AccountID));
  const std::string bank(field_text(record->BankID));
  copy_field(account.BankNo, bank);
  copy_field(account.BankAccount, field_text(record->BankAccount));
  copy_field(account.CurrencyNo, field_text(record->CurrencyID));
  {
    std::lock_guard<std::mutex> guard(bank_lock_);
    auto it = bank_names_.find(bank);
    copy_field(account.BankName, it != bank_names_.end() ? it->second : bank);
  }
  account.BankFlags[0] = account.BankFlags[1] = 'Y';
  if (spi() != nullptr) spi()->OnBankAccount(this, &account, ErrorOf(info), last ? 'Y' : 'N');
}

namespace {
template <class Record>
korvane::TBankBalance balance_head(const Record& r, std::string_view sign) {
  korvane::TBankBalance balance{};
  copy_field(balance.Sign, sign);
  copy_field(balance.UserNo, field_text(r.AccountID));
  copy_field(balance.BankNo, field_text(r.BankID));
  copy_field(balance.BankAccount, field_text(r.BankAccount));
  copy_field(balance.CurrencyNo, field_text(r.CurrencyID));
  return balance;
}
}  // namespace

void XOneTrade::OnRtnQueryBankBalanceByFuture(XOneTradePlatform::CThostFtdcNotifyQueryAccountField* record) {
  if (record == nullptr) return;
  korvane::TBankBalance balance = balance_head(*record, field_text(login_.Sign));
  balance.BankBalance = record->BankUseAmount;
  balance.ErrorCode = record->ErrorID;
  copy_field(balance.ErrorText, ApiField(record->ErrorMsg));
  if (spi() != nullptr) spi()->OnBankBalance(this, &balance, 0, 'Y');
}

void XOneTrade::OnRspQueryBankAccountMoneyByFuture(XOneTradePlatform::CThostFtdcReqQueryAccountField* record,
                                                   CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 14);
  korvane::TBankBalance balance{};
  if (record != nullptr)
    balance = balance_head(*record, field_text(login_.Sign));
  else
    copy_field(balance.Sign, field_text(login_.Sign));
  balance.ErrorCode = ErrorOf(info);
  if (info != nullptr) copy_field(balance.ErrorText, ApiField(info->ErrorMsg));
  if (spi() != nullptr) spi()->OnBankBalance(this, &balance, ErrorOf(info), last ? 'Y' : 'N');
}

}  // namespace xone
