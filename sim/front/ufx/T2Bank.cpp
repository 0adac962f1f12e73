// The bank and password functions of a UFX session, on the account data the
// CTP front checks and moves: the bank accounts 331157, the password change
// 331101 (the trade password, or for "password_type" '1' the fund
// password), the bank transfer 332200 (in '1', out '2'), the bank balance
// request 332253 and the transfer records 332250. The records (transfers
// and balance results) are the counter's, kept per account for the run and
// numbered in order: "position_str" is the record's own number,
// zero-padded, so a later read continues after it. A transfer the bank
// refuses (a wrong bank card password) is accepted with its number and
// recorded as failed; other refusals answer the request's error. A balance
// request carrying the fund and bank card passwords has them checked as the
// CTP front's bank query does; the transfers the bank starts (the exchange's
// own records of them) join the records when these are read.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "FixedFields.h"
#include "Log.h"
#include "T2Session.h"

namespace simfront {

namespace {

constexpr int kBankAccounts = 331157;
constexpr int kPasswordChange = 331101;
constexpr int kTransfer = 332200;
constexpr int kBalance = 332253;
constexpr int kRecords = 332250;
constexpr int kBankPasswordRefused = 122;
constexpr int kBadRequest = 9004;
constexpr const char* kTextBadDirection = "转账方向错误";
constexpr size_t kRecordPage = 50;

constexpr const char* kBankNo = "1";
constexpr const char* kBankName = "Simulated Bank";
constexpr const char* kBankAccount = "6222000000000000";
constexpr double kBankBalance = 1000000.0;

struct BankRecord {
  int entrustNo = 0;
  char businessType = '1';  // '1' in, '2' out, '3' a balance request's result
  char status = '2';        // '2' done, '3' failed
  double amount = 0;
  std::string moneyType, bankNo, errorInfo;
  int errorNo = 0;
  int time = 0;  // hhmmss
};

// The accounts' records (every session of the run), and the exchange's
// serial numbers of the bank-started transfers already filed among them.
struct BankBook {
  std::mutex lock;
  std::map<std::string, std::vector<BankRecord>> records;
  std::map<std::string, std::set<int>> bankStarted;
};
BankBook& Book() {
  static BankBook book;
  return book;
}

// Files a record under the next number of the account; its number.
int AddRecord(const std::string& user, BankRecord record) {
  BankBook& b = Book();
  std::lock_guard<std::mutex> g(b.lock);
  std::vector<BankRecord>& list = b.records[user];
  record.entrustNo = static_cast<int>(list.size()) + 1;
  list.push_back(std::move(record));
  return list.back().entrustNo;
}

std::string Amount(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string CurrencyOf(const std::string& moneyType) {
  return moneyType == "1" ? "USD" : moneyType == "2" ? "HKD" : "CNY";
}

// A request's field, by reference (passwords are not copied).
const std::string& Field(const ufx::Dataset& fields, const char* name) {
  static const std::string none;
  const std::string* v = fields.Find(0, name);
  return v != nullptr ? *v : none;
}

// A bank request of the account's linked bank with the passwords the UFX
// request carries (the caller wipes the record after use).
template <class Request>
void FillBankRequest(Request& q, const std::string& user, const ufx::Dataset& fields, const std::string& moneyType) {
  Put(q.BankID, kBankNo);
  Put(q.BankAccount, kBankAccount);
  Put(q.AccountID, user);
  Put(q.Password, Field(fields, "fund_password"));
  Put(q.BankPassWord, Field(fields, "bank_password"));
  Put(q.CurrencyID, CurrencyOf(moneyType));
}

// The exchange's CTP texts lose their "CTP:" for the UFX answers.
std::string AnswerText(const CThostFtdcRspInfoField& rsp) {
  std::string t(rsp.ErrorMsg, strnlen(rsp.ErrorMsg, sizeof rsp.ErrorMsg));
  return t.rfind("CTP:", 0) == 0 ? t.substr(4) : t;
}

// Files the bank-started transfers among the exchange's records of the
// account not filed yet, under the next numbers, in their order. Called
// under the book's lock.
void FileBankStarted(BankBook& b, const std::string& user, const std::vector<Captured>& serials) {
  std::set<int>& filed = b.bankStarted[user];
  std::vector<BankRecord>& list = b.records[user];
  for (const Captured& c : serials) {
    if (c.msg != sim::Msg::OnRspQryTransferSerial || c.record.size() != sizeof(CThostFtdcTransferSerialField))
      continue;
    CThostFtdcTransferSerialField t;
    std::memcpy(&t, c.record.data(), sizeof t);
    const std::string code = sim::FieldText(t.TradeCode);
    if ((code != "102001" && code != "102002") || !filed.insert(t.FutureSerial).second) continue;
    BankRecord r;
    r.businessType = code == "102001" ? '1' : '2';
    r.amount = t.TradeAmount;
    const std::string currency = sim::FieldText(t.CurrencyID);
    r.moneyType = currency == "USD" ? "1" : currency == "HKD" ? "2" : "0";
    r.bankNo = sim::FieldText(t.BankID);
    r.time = UfxTimeNumber(sim::FieldText(t.TradeTime));
    r.entrustNo = static_cast<int>(list.size()) + 1;
    list.push_back(std::move(r));
  }
}

}  // namespace

bool T2Session::Bank(int32_t handle, int function, const ufx::Dataset& fields) {
  switch (function) {
    case kBankAccounts:
      Answer(handle, function, 0, "",
             {{{"fund_account", user_},
               {"bank_no", kBankNo},
               {"bank_name", kBankName},
               {"bank_account", kBankAccount},
               {"money_type", "0"}}});
      return true;
    case kPasswordChange: {
      // Either change is the CTP front's own: the new password holds for
      // every front of the run.
      int error = 0;
      std::string text;
      auto take = [&](const std::vector<Captured>& answers, sim::Msg msg) {
        for (const Captured& c : answers)
          if (c.msg == msg && c.hasRsp && c.rsp.ErrorID != 0) {
            error = c.rsp.ErrorID;
            text = AnswerText(c.rsp);
          }
      };
      if (Field(fields, "password_type") == "1") {
        CThostFtdcTradingAccountPasswordUpdateField r{};
        Put(r.AccountID, user_);
        Put(r.OldPassword, Field(fields, "password"));
        Put(r.NewPassword, Field(fields, "new_password"));
        Put(r.CurrencyID, "CNY");
        take(Ask(sim::Msg::ReqTradingAccountPasswordUpdate, r), sim::Msg::OnRspTradingAccountPasswordUpdate);
        explicit_bzero(&r, sizeof r);
      } else {
        CThostFtdcUserPasswordUpdateField r{};
        Put(r.UserID, user_);
        Put(r.OldPassword, Field(fields, "password"));
        Put(r.NewPassword, Field(fields, "new_password"));
        take(Ask(sim::Msg::ReqUserPasswordUpdate, r), sim::Msg::OnRspUserPasswordUpdate);
        explicit_bzero(&r, sizeof r);
      }
      Answer(handle, function, error, text);
      return true;
    }
    case kTransfer: {
      const std::string direction = Field(fields, "transfer_direction");
      if (direction != "1" && direction != "2") {
        Answer(handle, function, kBadRequest, kTextBadDirection);
        return true;
      }
      const bool in = direction == "1";
      const std::string moneyType = Field(fields, "money_type");
      CThostFtdcReqTransferField q{};
      FillBankRequest(q, user_, fields, moneyType);
      const std::string amountText = Field(fields, "occur_balance");
      char* end = nullptr;
      q.TradeAmount = std::strtod(amountText.c_str(), &end);
      if (amountText.empty() || *end != '\0') q.TradeAmount = NAN;  // refused by the front's amount check
      const double amount = q.TradeAmount;
      const std::vector<Captured> answers =
          Ask(in ? sim::Msg::ReqFromBankToFutureByFuture : sim::Msg::ReqFromFutureToBankByFuture, q);
      explicit_bzero(q.Password, sizeof q.Password);
      explicit_bzero(q.BankPassWord, sizeof q.BankPassWord);
      // A refusal answers the request; a done transfer comes as the
      // account's notice, not as an answer.
      int error = 0;
      std::string text;
      for (const Captured& c : answers)
        if (c.hasRsp && c.rsp.ErrorID != 0 && error == 0) {
          error = c.rsp.ErrorID;
          text = AnswerText(c.rsp);
        }
      BankRecord r;
      r.businessType = in ? '1' : '2';
      r.amount = std::isfinite(amount) ? amount : 0;
      r.moneyType = moneyType.empty() ? "0" : moneyType;
      r.bankNo = Field(fields, "bank_no");
      r.time = exchange_.Clock().Local().hhmmss;
      if (error == kBankPasswordRefused) {
        // The bank's refusal comes with the record, not with the request.
        r.status = '3';
        r.errorNo = error;
        r.errorInfo = text;
        error = 0;
      } else if (error != 0) {
        Answer(handle, function, error, text);
        return true;
      }
      const int number = AddRecord(user_, std::move(r));
      Answer(handle, function, 0, "", {{{"entrust_no", std::to_string(number)}}});
      return true;
    }
    case kBalance: {
      if (fields.Find(0, "fund_password") != nullptr || fields.Find(0, "bank_password") != nullptr) {
        CThostFtdcReqQueryAccountField q{};
        FillBankRequest(q, user_, fields, Field(fields, "money_type"));
        const std::vector<Captured> answers = Ask(sim::Msg::ReqQueryBankAccountMoneyByFuture, q);
        explicit_bzero(&q, sizeof q);
        for (const Captured& c : answers)
          if (c.hasRsp && c.rsp.ErrorID != 0) {
            Answer(handle, function, c.rsp.ErrorID, AnswerText(c.rsp));
            return true;
          }
      }
      BankRecord r;
      r.businessType = '3';
      r.amount = kBankBalance;
      r.moneyType = Field(fields, "money_type").empty() ? "0" : Field(fields, "money_type");
      r.bankNo = Field(fields, "bank_no");
      r.time = exchange_.Clock().Local().hhmmss;
      const int number = AddRecord(user_, std::move(r));
      Answer(handle, function, 0, "", {{{"entrust_no", std::to_string(number)}}});
      return true;
    }
    case kRecords: {
      // From an entrust number on when asked so, else all; a page after
      // the position sent.
      const bool fromNumber = Field(fields, "action_in") == "1";
      const int from = std::atoi(Field(fields, "entrust_no").c_str());
      const int after = std::atoi(Field(fields, "position_str").c_str());
      CThostFtdcQryTransferSerialField q{};
      Put(q.AccountID, user_);
      const std::vector<Captured> serials = Ask(sim::Msg::ReqQryTransferSerial, q);
      std::vector<AnswerRow> rows;
      {
        BankBook& b = Book();
        std::lock_guard<std::mutex> g(b.lock);
        FileBankStarted(b, user_, serials);
        for (const BankRecord& r : b.records[user_]) {
          if (r.entrustNo <= after || (fromNumber && r.entrustNo < from)) continue;
          if (rows.size() == kRecordPage) break;
          rows.push_back({{"entrust_no", std::to_string(r.entrustNo)},
                          {"business_type", std::string(1, r.businessType)},
                          {"bktrans_status", std::string(1, r.status)},
                          {"occur_balance", Amount(r.amount)},
                          {"money_type", r.moneyType},
                          {"bank_no", r.bankNo},
                          {"error_no", std::to_string(r.errorNo)},
                          {"bank_error_info", r.errorInfo},
                          {"entrust_time", std::to_string(r.time)},
                          {"source_flag", "0"},
                          {"cancel_info", ""},
                          {"position_str", PositionText(static_cast<size_t>(r.entrustNo))}});
        }
      }
      Answer(handle, function, 0, "", std::move(rows));
      return true;
    }
    default: return false;
  }
}

}  // namespace simfront
