// UfxTrade's password changes and bank services: the password change
// 331101, the bank transfer 332200 and the bank balance request 332253 (the
// hub's slots 16, 19 and 33), and the answers: the bank accounts 331157 and
// the transfer records 332250, in which the bank's late results arrive.
//
// Secrets: the hub's passwords are restored straight into the request's own
// fields (never through a temporary that could leave a copy behind) and
// wiped once the request is sent; the balance request is kept without its
// passwords; nothing here writes a password to the log.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"
#include "UfxTrade.h"

namespace ufx {

using namespace rows;

namespace {

// A secret field of the request, its value written in place.
Field& SecretField(Fields& fields, const char* name, int width) {
  fields.push_back({name, 'S', width, std::string()});
  return fields.back();
}

// The hub's plain text of a fixed field, appended in place.
template <size_t N>
void PutPlain(std::string& out, const char (&field)[N]) {
  out.append(field, strnlen(field, N));
}

// The hub's scrambled secret restored in place.
template <size_t N>
void PutRestored(std::string& out, const char (&field)[N]) {
  for (size_t i = 0; i < N && field[i] != 0; ++i) out.push_back(static_cast<char>(field[i] - korvane::kLoginSecretOffset));
}

// The request's fields hold its secrets (and the token) until it is sent.
constexpr size_t kBankFieldRoom = 16;

std::string AmountText(double amount) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

// The counter's transfer states as the hub's.
char TransferState(char status, int error) {
  switch (status) {
    case '1': case 'P': return 'R';
    case '2': return 'S';
    case '3': return 'F';
    case '7': return 'r';
    case '8': return 's';
    default: return error != 0 ? 'F' : 'N';
  }
}

}  // namespace

// ---- requests --------------------------------------------------------------

Fields UfxTrade::PasswordChangeFields(const korvane::TLogin& request) {
  Fields f = Build({"fund_account", {"op_station", Station()}, "op_entrust_way", "branch_no", "client_id",
                    {"password", std::string()}, "user_token"});
  f.reserve(kBankFieldRoom);
  // The old and the new password of the change, as the hub's record has them.
  for (Field& field : f)
    if (field.name == "password") PutRestored(field.value, request.Password);
  PutRestored(SecretField(f, "new_password", 15).value, request.NewPassword);
  f.push_back({"password_type", 'C', 1, request.PswState == 'T' ? "2" : "1"});
  return f;
}

Fields UfxTrade::TransferFields(const korvane::TBankTransferReq& request) {
  const korvane::TBankBalanceReq& a = request.Account;
  Fields f = Build({"op_branch_no", "fund_account", {"op_station", Station()}, "op_entrust_way", "branch_no",
                    "client_id", "password", {"money_type", money_type_of(gateway::field_text(a.CurrencyNo))}});
  f.reserve(kBankFieldRoom);
  f.push_back({"bank_no", 'S', 4, FieldText(a.BankNo)});
  f.push_back({"transfer_direction", 'C', 1, request.TransferDirect == 'I' ? "1" : "2"});
  f.push_back({"occur_balance", 'F', 16, AmountText(request.TransferAmount), 2});
  PutPlain(SecretField(f, "fund_password", build_.passwordWidth).value, a.FundPassword);
  PutPlain(SecretField(f, "bank_password", build_.passwordWidth).value, a.BankPassword);
  return f;
}

Fields UfxTrade::BalanceFields(const korvane::TBankBalanceReq& request) {
  Fields f = Build({"op_branch_no", "fund_account", "op_station", "op_entrust_way", "branch_no", "client_id",
                    "password", {"money_type", money_type_of(gateway::field_text(request.CurrencyNo))}});
  f.push_back({"bank_no", 'S', 4, FieldText(request.BankNo)});
  return f;
}

int UfxTrade::ChangePsw(const korvane::TLogin* login) {
  if (login == nullptr) return -1;
  {
    // Only the change itself is taken from the hub's record: the account
    // and the branch stay those of the login answer, and the password kept
    // for reconnects stays the trade password until a trade change is
    // accepted.
    std::lock_guard<std::mutex> g(dataLock_);
    login_.PswState = login->PswState;
    std::memcpy(login_.NewPassword, login->NewPassword, sizeof login_.NewPassword);
  }
  SendQuery(331101, PasswordChangeFields(*login));
  return 0;
}

int UfxTrade::BankTransfer(const korvane::TBankTransferReq* request) {
  if (request == nullptr) return -1;
  SendQuery(332200, TransferFields(*request));
  return 0;
}

int UfxTrade::QryBankBalance(const korvane::TBankBalanceReq* request) {
  if (request == nullptr) return -1;
  if (build_.balanceRefusedDuringFollowUp) {
    bool linked;
    {
      std::lock_guard<std::mutex> g(connLock_);
      linked = static_cast<bool>(mainConn_);
    }
    if (!linked || bankPollCountdown_.load() > 0) return -1;
  }
  {
    // The account part alone: the balance request asked again after a
    // transfer packs no bank or fund password.
    std::lock_guard<std::mutex> g(bankLock_);
    savedBalance_ = korvane::TBankBalanceReq{};
    std::memcpy(savedBalance_.Sign, request->Sign, sizeof savedBalance_.Sign);
    std::memcpy(savedBalance_.UserNo, request->UserNo, sizeof savedBalance_.UserNo);
    std::memcpy(savedBalance_.BankNo, request->BankNo, sizeof savedBalance_.BankNo);
    std::memcpy(savedBalance_.BankAccount, request->BankAccount, sizeof savedBalance_.BankAccount);
    std::memcpy(savedBalance_.CurrencyNo, request->CurrencyNo, sizeof savedBalance_.CurrencyNo);
  }
  SendQuery(332253, BalanceFields(*request));
  return 0;
}

korvane::TBankBalanceReq UfxTrade::SavedBalanceRequest() const {
  std::lock_guard<std::mutex> g(bankLock_);
  return savedBalance_;
}

// ---- answers ---------------------------------------------------------------

bool UfxTrade::DispatchBank(int function, CWrapperUnPackerInterface* u, int error, const std::string& text) {
  switch (function) {
    case 331101: OnPasswordChangeRsp(error, text); return true;
    case 332200: OnTransferRsp(u, error, text); return true;
    case 332253: OnBalanceRsp(error, text); return true;
    case 331157: OnBankAccountRsp(u, error, text); return true;
    case 332250: OnTransferRecordRsp(u, error, text); return true;
    default: return false;
  }
}

void UfxTrade::OnPasswordChangeRsp(int error, const std::string& text) {
  if (error != 0) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      gateway::wipe(login_.NewPassword);
    }
    SendErrorEvent(error, text, 41);
    return;
  }
  {
    // A trade password change: the new one is the password of later
    // requests and reconnects; one copy of it is kept.
    std::lock_guard<std::mutex> g(dataLock_);
    if (login_.PswState == 'T' && login_.NewPassword[0] != 0)
      std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
    gateway::wipe(login_.NewPassword);
  }
  korvane::TLogin copy = Snapshot();
  if (spi() != nullptr) spi()->OnChangePsw(this, &copy, 0);
  gateway::wipe(copy);
}

void UfxTrade::OnTransferRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    return;
  }
  QryTransferRecords(u != nullptr ? u->GetInt("entrust_no") : 0, "");
  korvane::TBankBalanceReq saved = SavedBalanceRequest();
  if (saved.BankNo[0] != 0) QryBankBalance(&saved);
  bankPollCountdown_.store(build_.bankFollowUp);
}

void UfxTrade::OnBalanceRsp(int error, const std::string& text) {
  SendErrorEvent(error, text, 14);
  // The balance itself comes later, as a transfer record.
  bankPollCountdown_.store(build_.bankFollowUp);
}

korvane::TBankAccount UfxTrade::BankAccountRow(CWrapperUnPackerInterface* u, const std::string& sign,
                                               const std::string& fallbackUser) {
  korvane::TBankAccount a{};
  Copy(a.Sign, sign);
  Copy(a.UserNo, Has(u, "fund_account") ? Text(u, "fund_account") : fallbackUser);
  const std::string bank = Text(u, "bank_no");
  Copy(a.BankNo, bank);
  Copy(a.BankAccount, Text(u, "bank_account"));
  Copy(a.CurrencyNo, currency_of(Text(u, "money_type")));
  Copy(a.BankName, cut_gbk(Text(u, "bank_name"), sizeof a.BankName - 1));
  a.BankFlags[0] = a.BankFlags[1] = 'Y';
  if (!bank.empty()) {
    std::lock_guard<std::mutex> g(bankLock_);
    bankAccounts_.emplace(bank, FieldText(a.BankAccount));
  }
  return a;
}

std::string UfxTrade::BankAccountOf(const std::string& bankNo) const {
  std::lock_guard<std::mutex> g(bankLock_);
  auto it = bankAccounts_.find(bankNo);
  return it != bankAccounts_.end() ? it->second : std::string();
}

void UfxTrade::OnBankAccountRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 13);
    return;
  }
  if (u == nullptr) return;
  std::string sign, prevUser;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    sign = FieldText(login_.Sign);
    prevUser = FieldText(prevLogin_.UserNo);
  }
  std::string position;
  EachRow(u, &position, [&] {
    if (!Has(u, "bank_no") && !Has(u, "bank_account")) return;  // an answer without accounts
    const korvane::TBankAccount a = BankAccountRow(u, sign, prevUser);
    if (spi() != nullptr) spi()->OnBankAccount(this, &a, 0, 'Y');
  });
  QryTransferRecords(0, "");
}

void UfxTrade::OnTransferRecordRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 14);
    return;
  }
  if (u == nullptr) return;
  korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign), user = FieldText(l.UserNo), day = FieldText(l.TradeDate);
  gateway::wipe(l);
  std::string lastRowPosition;
  int lastRows = 0;
  for (int d = 0; d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    lastRows = u->GetRowCount();
    for (u->First(); !u->IsEOF(); u->Next()) {
      const std::string position = Text(u, "position_str");
      lastRowPosition = position;
      const std::string bank = Text(u, "bank_no");
      const int rowError = u->GetInt("error_no");
      const std::string errorText = cut_gbk(LookupErrorText(rowError, Text(u, "bank_error_info")), 200);
      const char business = Char(u, "business_type");
      // The fields both records begin with.
      auto head = [&](auto& r) {
        Copy(r.Sign, sign);
        Copy(r.UserNo, user);
        Copy(r.BankNo, bank);
        Copy(r.BankAccount, BankAccountOf(bank));
        Copy(r.CurrencyNo, currency_of(Text(u, "money_type")));
      };
      if (business == '1' || business == '2') {
        korvane::TBankTransfer t{};
        head(t);
        t.TransferDirect = business == '1' ? 'I' : 'O';
        t.TransferAmount = u->GetDouble("occur_balance");
        t.TransferState = TransferState(Char(u, "bktrans_status"), rowError);
        t.BankSerialNo = t.TransferSerialNo = u->GetInt("entrust_no");
        Copy(t.TransferTime, day + " " + time_int_to_text(u->GetInt("entrust_time")));
        t.ErrorCode = rowError;
        Copy(t.ErrorText, errorText);
        t.TransferSource = Char(u, "source_flag") == '1' ? 'B' : 'F';
        // The same records come again with every read: each goes once.
        if (position.empty() || position <= lastTransferPos_) continue;
        lastTransferPos_ = position;
        if (spi() != nullptr) spi()->OnBankTransfer(this, &t, rowError, 'N');
      } else {
        korvane::TBankBalance b{};
        head(b);
        b.BankBalance = u->GetDouble("occur_balance");
        b.ErrorCode = rowError;
        Copy(b.ErrorText, errorText);
        if (position.empty() || position <= lastBalancePos_) continue;
        lastBalancePos_ = position;
        if (spi() != nullptr) spi()->OnBankBalance(this, &b, rowError, 'Y');
      }
    }
  }
  if (!lastRowPosition.empty() && lastRows >= 50) {
    SetPaging(kPTransfers, lastRowPosition);
    QryTransferRecords(0, lastRowPosition.c_str());
    return;
  }
  if (spi() != nullptr) spi()->OnBankTransfer(this, nullptr, 0, 'Y');
}

}  // namespace ufx
