// The account report's cases: the collector over ClientLink's shared fake
// (statements and funds answered from the fake's own thread as the
// requests come), the report files, and the real window with FuncPanels'
// fake recording its browser controls. A recording xdg-open stands first
// on PATH, so the browser controls hand their addresses to it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "DBillReport.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace report_test {

// A form that keeps the user messages it receives.
class MessageForm final : public VLForm {
 public:
  MessageForm() : VLForm(nullptr) {}
  struct Message {
    unsigned id;
    std::uint64_t a, b;
  };
  std::vector<Message> messages;
  char OnCloseQuery() override { return 0; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t a, uint64_t b) override { messages.push_back({id, a, b}); }
};

// A statement answer as ClientLink hands it on: the head and the text.
inline std::string BillRecord(const std::string& account, const std::string& sign, const std::string& date,
                              const std::string& text, char format = 'T') {
  korvane::TBillNtfHead head{};
  bank_test::Put(head.UserNo, account);
  bank_test::Put(head.BillText, sign);
  head.BillFlag1 = 'D';
  bank_test::Put(head.BillDate, date);
  head.BillFlag2 = std::uint8_t(format);
  head.TextLength = std::int32_t(text.size());
  std::string record(reinterpret_cast<const char*>(&head), sizeof head);
  return record + text + std::string(1, '\0');
}

class ReportFixture : public bank_test::BankFixture {
 protected:
  void SetUp() override {
    BankFixture::SetUp();
    bin_ = std::filesystem::path(vorntest::InstallDir()) / "report-bin";
    std::filesystem::create_directories(bin_);
    opened_ = bin_ / "opened.txt";
    std::ofstream(bin_ / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << opened_.string() << "\"\n";
    std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    ::setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    BankFixture::TearDown();
    ::setenv("PATH", oldPath_.c_str(), 1);
  }

  // The statement requests so far: the date of each, in order.
  std::vector<std::string> AskedDates() {
    std::vector<std::string> dates;
    for (const std::string& bytes : Calls("QryBill")) {
      EXPECT_EQ(bytes.size(), 55u);
      EXPECT_EQ(bytes[53], 'D');
      EXPECT_EQ(bytes[54], 'T');
      dates.emplace_back(bytes.c_str() + 42);
    }
    return dates;
  }
  // Answers every request not answered yet with the statement `text`
  // gives for its date (as the account asked), from the fake's thread; an
  // answer may bring the next request, which is answered too.
  void AnswerStatements(const std::function<std::string(const std::string&)>& text) {
    while (answered_ < AskedDates().size()) {
      const std::string bytes = Calls("QryBill")[answered_++];
      const std::string record = BillRecord(std::string(bytes.c_str()), std::string(bytes.c_str() + 21),
                                            std::string(bytes.c_str() + 42), text(bytes.c_str() + 42));
      link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnBills(record.data()); });
    }
  }
  void PushBill(const std::string& record) {
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnBills(record.data()); });
  }
  void PushFunds(const korvane::TMoneyData& money) {
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnMoney(&money); });
  }
  static korvane::TMoneyData Funds(const std::string& account = "10001", const std::string& sign = "CTP1") {
    korvane::TMoneyData m{};
    bank_test::Put(m.UserNo, account);
    bank_test::Put(m.Sign, sign);
    bank_test::Put(m.CurrencyNo, "CNY");
    m.PrevEquity = 1000000;
    m.CashIn = 5000;
    m.CashOut = 2000;
    m.FloatProfit = 120.5;
    m.CoverProfit = -20.25;
    m.Fee = 12.5;
    m.Equity = 1003088;
    m.OptionMarketValue = 10;
    m.Deposit = 8000;
    m.FrozenDeposit = 300;
    m.FrozenFee = 1.5;
    m.Available = 994786.5;
    return m;
  }
  std::vector<std::string> FundsCalls() { return Calls("QryMoney"); }

  std::size_t answered_ = 0;
  std::filesystem::path bin_, opened_;
  std::string oldPath_;
};

}  // namespace report_test
