// KstTrade's bank-transfer records (the day's list, the bank's and our
// transfers and repeals, the answers to our transfer requests), the
// terminal information of KCC_API, the margin-monitoring key and the
// combination-position refresh.
#include <cstring>

#include "GatewayText.h"
#include "GatewayTransfer.h"
#include "KstTrade.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using namespace KingstarAPI;

// Gathers what the shared transfer converters need from this adapter. It is built anew for each
// callback, so it carries the spi and Sign in force at that moment.
gateway::TransferSink KstTrade::Sink() {
  gateway::TransferSink sink;
  sink.adapter = this;
  sink.spi = spi();
  sink.sign = std::string(field_text(login_.Sign));
  // Wrapped in a lambda so the shared code can translate currencies without knowing this gateway's
  // names.
  sink.currency = [](std::string_view kit) { return ToHubCurrency(kit); };
  return sink;
}

// Data and Length are filled even when the kit reports an error, so the caller must look at the
// result, which is the kit's own code and does not pass through WithKitResult.
int KstTrade::GetSystemInfo(korvane::TSystemInfo* info) {
  if (info == nullptr) return -1;
  // Ties the local buffer to the hub's field: the copy below moves all 521 bytes, and a resized
  // field stops the build here.
  static_assert(sizeof info->Data == 521);
  char buffer[521] = {};
  int length = 0;
  const int result = kit_system_info(buffer, &length);
  // Copied by size and not as text, so zero bytes inside the data survive; Length tells how much
  // of it counts.
  std::memcpy(info->Data, buffer, sizeof buffer);
  info->Length = length;
  return result;
}

// The investor comes from the request, not from the login as in QryBankTransfer. The key arrives
// in OnRspQryCFMMCTradingAccountKey.
int KstTrade::QryCfmmcToken(const korvane::TUserRequest* request) {
  if (request == nullptr) return -1;
  CThostFtdcQryCFMMCTradingAccountKeyField r{};
  copy_field(r.BrokerID, Broker());
  copy_field(r.InvestorID, field_text(request->InvestorNo).substr(0, 15));
  return WithKitResult(
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryCFMMCTradingAccountKey(&r, NextRequestId()); }));
}

// The 0 says only that the query was handed to PostQuery, not that it was answered.
int KstTrade::Request45() {
  PostQuery(18, "");
  return 0;
}

// The error is reported before the null check, because a refused query may bring no key. Every key
// received goes out as a finished answer of its own, marked 'Y'.
void KstTrade::OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* key, CThostFtdcRspInfoField* info,
                                              int, bool) {
  ReportError(info, 52);
  if (key == nullptr || spi() == nullptr) return;
  korvane::TCfmmcToken token{};
  copy_field(token.ParticipantNo, field_text(key->ParticipantID));
  copy_field(token.AccountNo, field_text(key->AccountID));
  token.KeyId = key->KeyID;
  copy_field(token.Token, field_text(key->CurrentKey));
  spi()->OnCfmmcToken(this, &token, 0, 'Y');
}

// The row is passed on unchecked, null included, together with the last mark, so the shared
// converter decides how an empty list ends. The kit's error info is not used here.
void KstTrade::OnRspQryTransferSerial(CThostFtdcTransferSerialField* serial, CThostFtdcRspInfoField*, int,
                                      bool last) {
  gateway::transfer_from_serial(Sink(), serial, last);
}

// The direction is not read from the record but fixed by which callback the kit chose: 'I' for
// bank to futures, 'O' for the reverse. The four request answers below report their errors under
// the same number, 15.
void KstTrade::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int,
                                             bool last) {
  ReportError(info, 15);
  gateway::transfer_from_request(Sink(), request, info, 'I', last);
}
void KstTrade::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* request, CThostFtdcRspInfoField* info, int,
                                             bool last) {
  ReportError(info, 15);
  gateway::transfer_from_request(Sink(), request, info, 'O', last);
}
// A refused repeal keeps the direction of the transfer it was to undo. The kit gives this callback
// no last mark, so false is passed.
void KstTrade::OnErrRtnRepealBankToFutureByFutureManual(CThostFtdcReqRepealField* request,
                                                        CThostFtdcRspInfoField* info) {
  ReportError(info, 15);
  gateway::transfer_from_request(Sink(), request, info, 'I', false);
}
void KstTrade::OnErrRtnRepealFutureToBankByFutureManual(CThostFtdcReqRepealField* request,
                                                        CThostFtdcRspInfoField* info) {
  ReportError(info, 15);
  gateway::transfer_from_request(Sink(), request, info, 'O', false);
}

// In this and the following notices the first letter tells who started the transfer, 'B' the bank
// or 'F' the futures side, and the second its direction. All of them end in transfer_from_notice,
// so the letters are the only thing that differs.
void KstTrade::OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* n) {
  gateway::transfer_from_notice(Sink(), n, 'B', 'I');
}
void KstTrade::OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* n) {
  gateway::transfer_from_notice(Sink(), n, 'B', 'O');
}
// A repeal carries the direction of the original transfer, not of the money flowing back: undoing
// a bank-to-futures transfer is still 'I'.
void KstTrade::OnRtnRepealFromBankToFutureByBank(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'B', 'I');
}
void KstTrade::OnRtnRepealFromFutureToBankByBank(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'B', 'O');
}
void KstTrade::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'I');
}
void KstTrade::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'O');
}
// The manual repeals and the plain ones further down give the same letters, so the receiver cannot
// tell them apart by these.
void KstTrade::OnRtnRepealFromBankToFutureByFutureManual(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'I');
}
void KstTrade::OnRtnRepealFromFutureToBankByFutureManual(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'O');
}
void KstTrade::OnRtnRepealFromBankToFutureByFuture(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'I');
}
void KstTrade::OnRtnRepealFromFutureToBankByFuture(CThostFtdcRspRepealField* n) {
  gateway::transfer_from_notice(Sink(), n, 'F', 'O');
}

// ---- the broker's banks and the account's registered bank accounts ----------

void KstTrade::OnRspQryContractBank(CThostFtdcContractBankField* bank, CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 13);
  if (bank == nullptr) return;
  // Kept as UTF-8 under the bank's id for OnRspQryAccountregister; a bank that comes again
  // replaces its earlier name. Names reach the account records only if these rows arrive first.
  bankNames_[std::string(field_text(bank->BankID))] = platform::GbkToUtf8(std::string(field_text(bank->BankName)));
}

// Sends one record per registered account, with the kit's error id beside it and 'Y' on the last
// row.
void KstTrade::OnRspQryAccountregister(CThostFtdcAccountregisterField* account, CThostFtdcRspInfoField* info, int,
                                       bool last) {
  ReportError(info, 13);
  if (account == nullptr || spi() == nullptr) return;
  korvane::TBankAccount record{};
  copy_field(record.Sign, field_text(login_.Sign));
  copy_field(record.UserNo, field_text(account->AccountID));
  const std::string bank(field_text(account->BankID));
  copy_field(record.BankNo, bank);
  copy_field(record.BankAccount, field_text(account->BankAccount));
  copy_field(record.CurrencyNo, ToHubCurrency(field_text(account->CurrencyID)));
  // A bank the broker did not name is shown by its id.
  auto name = bankNames_.find(bank);
  // The stored name is UTF-8 and is converted to the module's code page as it enters the field.
  platform::CopyTextToField(record.BankName, sizeof record.BankName, name != bankNames_.end() ? name->second : bank,
                            gateway::module_code_page());
  // Both flags are set for every account; nothing in the kit's record decides them.
  record.BankFlags[0] = record.BankFlags[1] = 'Y';
  spi()->OnBankAccount(this, &record, info != nullptr ? info->ErrorID : 0, last ? 'Y' : 'N');
}

}  // namespace kingstar
