// The stock-option build's account requests at the adapter: the password
// change, bank transfer and balance requests with this build's widths, the
// balance refusal during the bank follow-up and its record reads, the
// bank-account answer, the dropped transfer records, and the hub's transfer
// query, exchange states and calculation parameters.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "EtfTrade.h"
#include "UfxBankProbe.h"

namespace {

using namespace banktest;
using Probe = BankProbe<ufxetf::EtfTrade>;
using Calls = std::vector<std::pair<int, std::string>>;

class EtfBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    adapter_ = std::make_unique<Probe>(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"});
    adapter_->SetSpi(&spi_);
    adapter_->SetLogin(AnsweredLogin("etf", "20001"));
  }
  void TearDown() override { adapter_.reset(); }

  BankSpi spi_;
  std::unique_ptr<Probe> adapter_;
};

TEST_F(EtfBank, RequestFieldsWithThisBuildsWidths) {
  struct Case {
    const char* what;
    ufx::Fields fields;
    std::vector<std::pair<std::string, std::string>> values;
  };
  const std::string station = "203.0.113.7:02-42-AC-11-00-02";
  const Case cases[] = {
      {"trade change", adapter_->PasswordFields(PasswordChange('T', "trade123", "fresh456")),
       {{"password_type", "2"}, {"op_station", station}, {"fund_account", "20001"}}},
      {"fund change", adapter_->PasswordFields(PasswordChange('M', "fund0001", "fund0002")), {{"password_type", "1"}}},
      {"transfer in, USD", adapter_->Transfer(TransferRequest('I', 1000, "USD")),
       {{"transfer_direction", "1"}, {"money_type", "1"}, {"occur_balance", "1000.00"}, {"op_station", station}}},
      {"transfer of another letter, CNY", adapter_->Transfer(TransferRequest('Q', 1, "CNY")),
       {{"transfer_direction", "2"}, {"money_type", "0"}}},
      {"balance, HKD", adapter_->Balance(BalanceRequest("1", "HKD")), {{"money_type", "2"}, {"op_station", station}}},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.values) EXPECT_EQ(ValueOf(c.fields, name), value) << c.what << " " << name;
    for (const char* name : {"password", "fund_password", "bank_password"}) {
      if (const ufx::Field* f = FieldOf(c.fields, name)) EXPECT_EQ(f->width, 13) << c.what << " " << name;
    }
    // The new password keeps the futures counter's width.
    if (const ufx::Field* f = FieldOf(c.fields, "new_password")) EXPECT_EQ(f->width, 15) << c.what;
  }
  EXPECT_EQ(FieldOf(cases[0].fields, "op_branch_no"), nullptr);
}

TEST_F(EtfBank, AfterATradeChangeTheNextRequestPacksTheNewPassword) {
  const korvane::TLogin change = PasswordChange('T', "trade123", "fresh456");
  ASSERT_EQ(adapter_->ChangePsw(&change), 0);
  Deliver(*adapter_, 331101, {"error_no"}, {{"0"}});
  const ufx::Fields next = adapter_->Balance(BalanceRequest("1", "CNY"));
  EXPECT_EQ(ValueOf(next, "password"), "fresh456");
  EXPECT_EQ(ValueOf(next, "fund_account"), "20001");
  EXPECT_EQ(ValueOf(next, "branch_no"), "1");
  ASSERT_EQ(spi_.All("password").size(), 1u);
  // A refused change: kind 41, the password stays.
  const korvane::TLogin again = PasswordChange('T', "fresh456", "other789");
  ASSERT_EQ(adapter_->ChangePsw(&again), 0);
  Deliver(*adapter_, 331101, {"error_no", "error_info"}, {{"14", "old password wrong"}});
  EXPECT_EQ(spi_.All("error").at(0).kind2, 41);
  EXPECT_EQ(ValueOf(adapter_->Balance(BalanceRequest("1", "CNY")), "password"), "fresh456");
}

// Refused without a connection and while the follow-up runs (8 ticks after
// a transfer answer), in which the records are read at counts 6 and 3.
TEST_F(EtfBank, TheBalanceRequestWaitsForTheFollowUp) {
  korvane::TBankBalanceReq r = BalanceRequest("1", "CNY");
  EXPECT_EQ(adapter_->QryBankBalance(&r), -1);
  EXPECT_EQ(adapter_->Saved().BankNo[0], 0) << "a refused request is not kept";
  adapter_->Ready();
  ASSERT_EQ(adapter_->QryBankBalance(&r), 0);
  EXPECT_FALSE(Holds(adapter_->Saved(), "fundSecret1"));
  EXPECT_FALSE(Holds(adapter_->Saved(), "bankSecret2"));
  adapter_->ClearCalls();
  Deliver(*adapter_, 332200, {"error_no", "entrust_no"}, {{"0", "57"}});
  EXPECT_EQ(adapter_->RecordQueries(), (Calls{{57, ""}}));
  EXPECT_EQ(adapter_->BalanceQueries(), std::vector<std::string>{"1"});  // the kept request again
  EXPECT_EQ(adapter_->FollowUp(), 8);
  adapter_->ClearCalls();
  std::vector<int> polled;
  for (int tick = 1; tick <= 8; ++tick) {
    EXPECT_EQ(adapter_->QryBankBalance(&r), -1) << "tick " << tick;
    const size_t before = adapter_->RecordQueries().size();
    adapter_->Tick();
    if (adapter_->RecordQueries().size() > before) polled.push_back(tick);
  }
  EXPECT_EQ(polled, (std::vector<int>{3, 6}));
  EXPECT_EQ(adapter_->QryBankBalance(&r), 0);
  // The balance answer starts the follow-up again, good or not.
  Deliver(*adapter_, 332253, {"error_no"}, {{"0"}});
  EXPECT_EQ(adapter_->FollowUp(), 8);
}

TEST_F(EtfBank, TheHubsQueriesAnsweredByTheAdapter) {
  korvane::THisQry query{};
  EXPECT_EQ(adapter_->QryBankTransfer(nullptr), 0);
  EXPECT_TRUE(adapter_->RecordQueries().empty());
  EXPECT_EQ(adapter_->QryBankTransfer(&query), 0);
  EXPECT_EQ(adapter_->RecordQueries(), (Calls{{0, ""}}));
  korvane::TCalcParamKey key{};
  EXPECT_EQ(adapter_->QryCalcParam(nullptr), -1);
  EXPECT_EQ(adapter_->QryCalcParam(&key), 0);
  EXPECT_TRUE(spi_.All().empty());

  Deliver(*adapter_, 338313, {"exchange_type", "exch_status", "entrade_flag"}, {{"2", "3", "1"}, {"1", "3", "1"}});
  ASSERT_EQ(adapter_->QryExchangeState(), 0);
  const auto states = spi_.All("state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].last, 'N');
  EXPECT_EQ(states[1].last, 'Y');
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  for (const Event& s : states) EXPECT_NE(s.text.find(std::string("|") + date + " "), std::string::npos) << s.text;
}

TEST_F(EtfBank, BankAccountRowsAndTheDroppedRecords) {
  const std::vector<std::string> names = {"bank_no", "bank_name", "bank_account", "money_type", "fund_account"};
  Deliver(*adapter_, 331157, names,
          {{"1", "Simulated Bank", "6222000000000000", "0", "20001"},
           {"1", "Simulated Bank", "6222999999999999", "1", "20009"}});
  auto accounts = spi_.All("account");
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].text, "20001|1|6222000000000000|CNY|Simulated Bank|YY");
  EXPECT_EQ(accounts[1].text, "20009|1|6222999999999999|USD|Simulated Bank|YY");
  EXPECT_EQ(adapter_->AccountOf("1"), "6222000000000000");
  EXPECT_EQ(adapter_->RecordQueries(), (Calls{{0, ""}}));
  // A row without an account takes the login's; the answer's error goes
  // with the rows and the query follows.
  spi_.Clear();
  adapter_->ClearCalls();
  Deliver(*adapter_, 331157, {"error_no", "bank_no", "bank_account"}, {{"-5", "2", "6222111100001111"}});
  accounts = spi_.All("account");
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].text.substr(0, 8), "20001|2|");
  EXPECT_EQ(accounts[0].code, -5);
  EXPECT_EQ(adapter_->RecordQueries(), (Calls{{0, ""}}));
  // The transfer records' answer changes nothing.
  spi_.Clear();
  adapter_->ClearCalls();
  Deliver(*adapter_, 332250, kRecordNames, RecordRows(50));
  EXPECT_TRUE(spi_.All().empty());
  EXPECT_TRUE(adapter_->RecordQueries().empty());
  EXPECT_EQ(adapter_->FollowUp(), 0);
}

}  // namespace
