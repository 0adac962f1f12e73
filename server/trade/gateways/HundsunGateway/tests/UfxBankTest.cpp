// The futures build's password changes and bank services at the adapter:
// the requests' fields as built, the answers as the T2 link hands them over
// (the hub events and the follow-up requests), the timer's polling and what
// the adapter keeps of the passwords.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UfxBankProbe.h"

namespace {

using namespace banktest;
using Probe = BankProbe<ufx::UfxTrade>;

class UfxBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    adapter_ = std::make_unique<Probe>();
    adapter_->SetSpi(&spi_);
    adapter_->SetLogin(AnsweredLogin("ufx", "10001"));
  }
  void TearDown() override { adapter_.reset(); }
  std::string Password() { return gateway::unscramble(adapter_->Login().Password); }

  BankSpi spi_;
  std::unique_ptr<Probe> adapter_;
};

TEST_F(UfxBank, RequestFieldsInTheirOrderWithTheBuildsWidths) {
  struct Case {
    const char* what;
    ufx::Fields fields;
    std::vector<std::string> order;
    std::vector<std::pair<std::string, std::string>> values;
  };
  const korvane::TLogin trade = PasswordChange('T', "trade123", "fresh456");
  const korvane::TLogin fund = PasswordChange('M', "fund0001", "fund0002");
  const std::vector<std::string> change = {"fund_account", "op_station", "op_entrust_way", "branch_no", "client_id",
                                           "password",     "user_token", "new_password",   "password_type"};
  const std::vector<std::string> transfer = {"op_branch_no", "fund_account",  "op_station",         "op_entrust_way",
                                             "branch_no",    "client_id",     "password",           "money_type",
                                             "bank_no",      "transfer_direction", "occur_balance", "fund_password",
                                             "bank_password"};
  const std::vector<std::string> balance = {"op_branch_no", "fund_account", "op_station", "op_entrust_way",
                                            "branch_no",    "client_id",    "password",   "money_type", "bank_no"};
  const Case cases[] = {
      {"trade change", adapter_->PasswordFields(trade), change,
       {{"password_type", "2"}, {"password", "trade123"}, {"new_password", "fresh456"}, {"fund_account", "10001"}}},
      {"fund change", adapter_->PasswordFields(fund), change,
       {{"password_type", "1"}, {"password", "fund0001"}, {"new_password", "fund0002"}}},
      {"transfer in, USD", adapter_->Transfer(TransferRequest('I', 1000, "USD")), transfer,
       {{"transfer_direction", "1"}, {"money_type", "1"}, {"occur_balance", "1000.00"}, {"bank_no", "1"},
        {"fund_password", "fundSecret1"}, {"bank_password", "bankSecret2"}, {"password", "trade123"},
        {"op_branch_no", "0"}, {"branch_no", "1"}}},
      {"transfer out, CNY", adapter_->Transfer(TransferRequest('O', 12.345, "CNY")), transfer,
       {{"transfer_direction", "2"}, {"money_type", "0"}, {"occur_balance", "12.35"}}},
      {"transfer of another letter, HKD", adapter_->Transfer(TransferRequest('X', 1, "HKD")), transfer,
       {{"transfer_direction", "2"}, {"money_type", "2"}}},
      {"balance, USD", adapter_->Balance(BalanceRequest("1", "USD")), balance,
       {{"money_type", "1"}, {"bank_no", "1"}, {"op_station", ""}, {"password", "trade123"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOf(c.fields), c.order) << c.what;
    for (const auto& [name, value] : c.values) EXPECT_EQ(ValueOf(c.fields, name), value) << c.what << " " << name;
    // The widths as the counter declares them.
    for (const char* name : {"password", "fund_password", "bank_password", "new_password"}) {
      if (const ufx::Field* f = FieldOf(c.fields, name)) {
        EXPECT_EQ(f->type, 'S') << c.what << " " << name;
        EXPECT_EQ(f->width, 15) << c.what << " " << name;
      }
    }
    if (const ufx::Field* f = FieldOf(c.fields, "occur_balance")) {
      EXPECT_EQ(f->type, 'F') << c.what;
      EXPECT_EQ(f->width, 16) << c.what;
      EXPECT_EQ(f->scale, 2) << c.what;
    }
    if (const ufx::Field* f = FieldOf(c.fields, "password_type")) EXPECT_EQ(f->type, 'C') << c.what;
  }
}

// The change is taken from the hub's record, the account and the branch are
// not: every later request still packs the login answer's.
TEST_F(UfxBank, APasswordChangeKeepsTheLoginAnswersAccountAndBranch) {
  const korvane::TLogin change = PasswordChange('T', "trade123", "fresh456");
  ASSERT_EQ(adapter_->ChangePsw(&change), 0);
  const ufx::Fields next = adapter_->Balance(BalanceRequest("1", "CNY"));
  EXPECT_EQ(ValueOf(next, "branch_no"), "1");
  EXPECT_EQ(ValueOf(next, "fund_account"), "10001");
  EXPECT_EQ(ValueOf(next, "password"), "trade123");  // until the change is accepted
  EXPECT_EQ(std::string(adapter_->Login().Sign), "ufx");
  EXPECT_EQ(adapter_->ChangePsw(nullptr), -1);
}

TEST_F(UfxBank, PasswordChangeAnswers) {
  struct Case {
    char type;
    int error;
    const char* kept;  // the login's password after the answer
  };
  const Case cases[] = {{'T', 0, "fresh456"}, {'M', 0, "trade123"}, {'T', 14, "trade123"}};
  for (const Case& c : cases) {
    SetUp();
    const korvane::TLogin change = PasswordChange(c.type, c.type == 'T' ? "trade123" : "fund0001", "fresh456");
    ASSERT_EQ(adapter_->ChangePsw(&change), 0);
    Deliver(*adapter_, 331101, {"error_no"}, {{std::to_string(c.error)}}, c.error, "old password wrong");
    EXPECT_EQ(Password(), c.kept) << c.type << c.error;
    EXPECT_EQ(adapter_->Login().NewPassword[0], 0) << "one copy of the new password is kept";
    const auto all = spi_.All();
    ASSERT_EQ(all.size(), 1u) << c.type << c.error;
    if (c.error == 0) {
      EXPECT_EQ(all[0].kind, "password");
      EXPECT_EQ(all[0].code, 0);
    } else {
      EXPECT_EQ(all[0].kind, "error");
      EXPECT_EQ(all[0].code, c.error);
      EXPECT_EQ(all[0].kind2, 41);
    }
    // A later request packs the password kept.
    EXPECT_EQ(ValueOf(adapter_->Balance(BalanceRequest("1", "CNY")), "password"), c.kept);
    spi_.Clear();
  }
  // Close leaves no password behind.
  adapter_->Close(1);
  EXPECT_EQ(adapter_->Login().Password[0], 0);
}

// The kept balance request holds the account, never a password.
TEST_F(UfxBank, TheKeptBalanceRequestHoldsNoPassword) {
  korvane::TBankBalanceReq r = BalanceRequest("1", "USD");
  ASSERT_EQ(adapter_->QryBankBalance(&r), 0);
  const korvane::TBankBalanceReq kept = adapter_->Saved();
  EXPECT_STREQ(kept.BankNo, "1");
  EXPECT_STREQ(kept.CurrencyNo, "USD");
  EXPECT_STREQ(kept.BankAccount, "6222000000000000");
  EXPECT_FALSE(Holds(kept, "fundSecret1"));
  EXPECT_FALSE(Holds(kept, "bankSecret2"));
  for (char c : kept.FundPassword) EXPECT_EQ(c, 0);
  for (char c : kept.BankPassword) EXPECT_EQ(c, 0);
  EXPECT_EQ(adapter_->QryBankBalance(nullptr), -1);
  EXPECT_EQ(adapter_->BankTransfer(nullptr), -1);
}

TEST_F(UfxBank, ATransferAnswerReadsItsRecordAndTheBalanceAgain) {
  adapter_->Ready();
  // No balance asked yet: the record alone.
  Deliver(*adapter_, 332200, {"entrust_no"}, {{"57"}});
  EXPECT_EQ(adapter_->RecordQueries(), (std::vector<std::pair<int, std::string>>{{57, ""}}));
  EXPECT_TRUE(adapter_->BalanceQueries().empty());
  EXPECT_EQ(adapter_->FollowUp(), 17);
  korvane::TBankBalanceReq r = BalanceRequest("1", "CNY");
  ASSERT_EQ(adapter_->QryBankBalance(&r), 0);  // this build asks during the follow-up too
  adapter_->ClearCalls();
  Deliver(*adapter_, 332200, {"entrust_no"}, {{"58"}});
  EXPECT_EQ(adapter_->RecordQueries(), (std::vector<std::pair<int, std::string>>{{58, ""}}));
  EXPECT_EQ(adapter_->BalanceQueries(), std::vector<std::string>{"1"});
  // A refused transfer: its error of kind 0 and nothing else.
  adapter_->ClearCalls();
  spi_.Clear();
  Deliver(*adapter_, 332200, {"error_no"}, {{"121"}}, 121, "fund password wrong");
  EXPECT_TRUE(adapter_->RecordQueries().empty());
  const auto errors = spi_.All("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind2, 0);
  // A balance answer, good or not, starts the follow-up; a failure is of kind 14.
  spi_.Clear();
  Deliver(*adapter_, 332253, {"error_no"}, {{"122"}}, 122, "bank password wrong");
  EXPECT_EQ(spi_.All("error").at(0).kind2, 14);
  EXPECT_EQ(adapter_->FollowUp(), 17);
}

TEST_F(UfxBank, TheTimerReadsTheRecordsOnTheSixthAndTwelfthTick) {
  adapter_->Ready();
  Deliver(*adapter_, 332253, {"error_no"}, {{"0"}});
  adapter_->ClearCalls();
  std::vector<int> polled;
  for (int tick = 1; tick <= 20; ++tick) {
    const size_t before = adapter_->RecordQueries().size();
    adapter_->Tick();
    if (adapter_->RecordQueries().size() > before) polled.push_back(tick);
  }
  EXPECT_EQ(polled, (std::vector<int>{6, 12}));
  EXPECT_EQ(adapter_->FollowUp(), 0);
}

TEST_F(UfxBank, TransferRecordsAreReportedOnce) {
  // The bank's account from the bank-account answer; the first of a bank stays.
  Deliver(*adapter_, 331157, {"bank_no", "bank_name", "bank_account", "money_type", "fund_account"},
          {{"1", "Simulated Bank", "6222000000000000", "0", "10001"}, {"1", "Second", "6222999999999999", "0", "10001"}});
  EXPECT_EQ(spi_.All("account").size(), 2u);
  EXPECT_EQ(adapter_->AccountOf("1"), "6222000000000000");
  spi_.Clear();
  const std::vector<std::string> names = {"bank_no",      "business_type", "bktrans_status",  "occur_balance",
                                          "error_no",     "entrust_no",    "entrust_time",    "source_flag",
                                          "money_type",   "bank_error_info", "position_str"};
  const std::vector<Row> rows = {
      {"1", "1", "2", "1000", "0", "1", "93005", "0", "0", "", "0000000001"},
      {"1", "2", "P", "50", "0", "2", "93010", "1", "1", "", "0000000002"},
      {"1", "2", "3", "70", "122", "3", "93020", "0", "0", "bank card refused", "0000000003"},
      {"9", "3", "2", "1000000", "0", "4", "93030", "0", "0", "", "0000000004"},
      {"1", "1", "2", "5", "0", "5", "93040", "0", "0", "", ""},  // no position: never sent
  };
  for (int read = 0; read < 2; ++read) Deliver(*adapter_, 332250, names, rows);
  const auto transfers = spi_.All("transfer");
  ASSERT_EQ(transfers.size(), 3u);
  EXPECT_EQ(transfers[0].text, "10001|1|6222000000000000|CNY|I|S|1|2024-03-15 09:30:05|F|");
  EXPECT_EQ(transfers[0].amount, 1000);
  EXPECT_EQ(transfers[0].last, 'N');
  EXPECT_EQ(transfers[1].text.substr(0, 34), "10001|1|6222000000000000|USD|O|R|2");
  EXPECT_EQ(transfers[1].text.substr(transfers[1].text.size() - 2), "B|");
  EXPECT_EQ(transfers[2].code, 122);
  EXPECT_NE(transfers[2].text.find("|O|F|3|"), std::string::npos) << transfers[2].text;
  EXPECT_NE(transfers[2].text.find("bank card refused"), std::string::npos) << transfers[2].text;
  const auto balances = spi_.All("balance");
  ASSERT_EQ(balances.size(), 1u);
  EXPECT_EQ(balances[0].text, "9||CNY");  // a bank without an account known
  EXPECT_EQ(balances[0].amount, 1000000);
  EXPECT_EQ(balances[0].last, 'Y');
  // Each read ends with the null record.
  EXPECT_EQ(spi_.All("end").size(), 2u);
  EXPECT_EQ(spi_.All("end")[0].last, 'Y');
}

TEST_F(UfxBank, AFullPageOfRecordsAsksForTheNextOne) {
  Deliver(*adapter_, 332250, kRecordNames, RecordRows(50));
  EXPECT_EQ(adapter_->RecordQueries(), (std::vector<std::pair<int, std::string>>{{0, "0000000050"}}));
  EXPECT_TRUE(spi_.All("end").empty());
  EXPECT_EQ(spi_.All("transfer").size(), 50u);
  adapter_->ClearCalls();
  Deliver(*adapter_, 332250, kRecordNames, RecordRows(49, 51));
  EXPECT_TRUE(adapter_->RecordQueries().empty());
  ASSERT_EQ(spi_.All("end").size(), 1u);
  EXPECT_EQ(spi_.All("transfer").size(), 99u);
  // An error of the query: kind 14, nothing else.
  spi_.Clear();
  Deliver(*adapter_, 332250, {"error_no"}, {{"-1"}}, -1, "busy");
  ASSERT_EQ(spi_.All().size(), 1u);
  EXPECT_EQ(spi_.All("error")[0].kind2, 14);
}

TEST_F(UfxBank, BankAccountRows) {
  // A row of its own bank and currency; then the records.
  Deliver(*adapter_, 331157, {"bank_no", "bank_name", "bank_account", "money_type"},
          {{"2", "Other Bank", "6222111100001111", "1"}});
  const auto accounts = spi_.All("account");
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].text.substr(accounts[0].text.find('|')), "|2|6222111100001111|USD|Other Bank|YY");
  EXPECT_EQ(accounts[0].last, 'Y');
  EXPECT_EQ(adapter_->RecordQueries(), (std::vector<std::pair<int, std::string>>{{0, ""}}));
  // An error: kind 13, no record, no query.
  spi_.Clear();
  adapter_->ClearCalls();
  Deliver(*adapter_, 331157, {"error_no"}, {{"-2"}}, -2, "down");
  ASSERT_EQ(spi_.All().size(), 1u);
  EXPECT_EQ(spi_.All("error")[0].kind2, 13);
  EXPECT_TRUE(adapter_->RecordQueries().empty());
}

}  // namespace
