// The bank transfer window in the whole chain: opened from the main
// window's 功能 menu, it lists simfront's bank account of 10001; the bank
// balance asked with both passwords, money moved both ways with the funds
// following, wrong passwords refused by simfront with its texts, the
// withdrawable funds of the futures-to-bank side, the fund password
// changed from the window; and no log of any process holds a password the
// test typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "Chain.h"

namespace {

class AutoOrderBankChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
  // The window's state once `done` holds for it.
  std::string Bank(const std::function<bool(const std::string&)>& done) {
    return AskUntil("ao bank", "ao bank", done);
  }
  void Type(const std::string& edit, const std::string& text) {
    EXPECT_EQ(Ask("ao bank type " + edit + " " + text, "ao bank"), "ao bank typed");
  }
  void Press(const std::string& what) { EXPECT_EQ(Ask("ao bank " + what, "ao bank"), "ao bank clicked"); }
  // simfront's balance of 10001 less its positions' floating profit (prices walk).
  double Booked() {
    const std::string funds = inst.Control("funds 10001");
    return std::atof(e2e::Field(funds, "balance").c_str()) - std::atof(e2e::Field(funds + " ", "profit").c_str());
  }
  // The fund-password dialog opened from the window's link, the old and
  // the new password typed and OK pressed: its status line once the
  // server answered; the dialog then closed.
  std::string FundChange(const std::string& old, const std::string& fresh) {
    const std::size_t since = inst.Seen().size();
    inst.Send("ao bank fundpsw " + old + " " + fresh);
    const std::string sending = e2e::Utf8(u8"正在修改资金密码");
    const std::string status = AskUntil("ao bank fundstatus", "ao bank fundstatus", [&](const std::string& l) {
      return l.size() > 20 && l != "ao bank fundstatus none" && l.find(sending) == std::string::npos;
    });
    EXPECT_EQ(Ask("ao bank fundclose", "ao bank fundclose"), "ao bank fundclose");
    EXPECT_TRUE(inst.WaitFor("ao bank fundpsw closed", since)) << Recent();
    return status.substr(std::string("ao bank fundstatus ").size());
  }
  // The record grid's rows, once there are `rows`.
  std::string Grid(int rows) {
    return AskUntil("ao bank grid", "ao bank grid", [&](const std::string& l) {
      return l.rfind("ao bank grid " + std::to_string(rows) + " ", 0) == 0;
    });
  }
};

TEST_F(AutoOrderBankChain, BalancesTransfersAndRefusalsAsSimfrontAnswersThem) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  // ClientLink asks for the bank accounts once the login's user details
  // came; the window lists what it holds when it opens.
  ASSERT_EQ(AskUntil("lk bankaccounts", "lk bankaccounts", [](const std::string& l) { return l != "lk bankaccounts 0"; }),
            "lk bankaccounts 1")
      << Recent();
  // 功能 → 银期转账, as the trader opens it.
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"功能"), e2e::Utf8(u8"银期转账"))) << Recent();
  const std::string shown = Bank([](const std::string& l) { return l.find(" bank=Simulated") != std::string::npos; });
  ASSERT_EQ(shown.rfind("ao bank 1 user=10001 bank=Simulated Bank(CNY)************0000 tab=I ", 0), 0u)
      << shown << Recent();

  // The balance with both passwords: simfront's bank answers its amount.
  Type("fund", "sim123456");
  Type("bank", "sim123456");
  Press("press query");
  std::string state = Bank([](const std::string& l) { return l.find("1000000.00") != std::string::npos; });
  EXPECT_NE(state.find("1000000.00"), std::string::npos) << state << Recent();

  // 1,000 from the bank, then 500 back: a record row each and the funds follow.
  const double before = Booked();
  Type("amount", "1000");
  Press("press transfer");
  std::string rows = Grid(1);
  ASSERT_EQ(rows.rfind("ao bank grid 1 10001|", 0), 0u) << rows << Recent();
  EXPECT_NE(rows.find("|1000.000000|"), std::string::npos) << rows;
  for (int i = 0; i < 100 && std::abs(Booked() - (before + 1000)) > 0.005; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NEAR(Booked(), before + 1000, 0.005);
  Press("tab O");
  Type("amount", "500");
  Press("press transfer");
  rows = Grid(2);
  EXPECT_NE(rows.find("|500.000000|"), std::string::npos) << rows << Recent();
  for (int i = 0; i < 100 && std::abs(Booked() - (before + 500)) > 0.005; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NEAR(Booked(), before + 500, 0.005);

  // The futures-to-bank side's query: the withdrawable funds, a number.
  Press("press query");
  state = Bank([](const std::string& l) {
    const std::size_t at = l.find(" tab=O result=");
    return at != std::string::npos && l.find(':', at) != std::string::npos;
  });
  const std::size_t colon = state.find(':', state.find(" tab=O result="));
  ASSERT_NE(colon, std::string::npos) << state << Recent();
  EXPECT_GT(std::atof(state.c_str() + colon + 1), 0) << state;

  // A wrong bank password: the balance label shows simfront's text, a
  // transfer a record row with its error, and nothing moves.
  Press("tab I");
  Type("bank", "wrong-card-pw");
  Press("press query");
  state = Bank([](const std::string& l) { return l.find(e2e::Utf8(u8"银行密码错误")) != std::string::npos; });
  EXPECT_NE(state.find(e2e::Utf8(u8"银行密码错误")), std::string::npos) << state << Recent();
  Type("amount", "300");
  Press("press transfer");
  rows = AskUntil("ao bank grid", "ao bank grid",
                  [](const std::string& l) { return l.find(e2e::Utf8(u8"银行密码错误")) != std::string::npos; });
  EXPECT_NE(rows.find(e2e::Utf8(u8"银行密码错误")), std::string::npos) << rows << Recent();
  EXPECT_NEAR(Booked(), before + 500, 0.005);
  // A wrong fund password likewise.
  Type("bank", "sim123456");
  Type("fund", "wrong-fund-pw");
  Press("press query");
  state = Bank([](const std::string& l) { return l.find(e2e::Utf8(u8"资金密码错误")) != std::string::npos; });
  EXPECT_NE(state.find(e2e::Utf8(u8"资金密码错误")), std::string::npos) << state << Recent();

  // The fund password changed from the window's link: the dialog shows
  // 资金密码修改成功, and from then on the new one moves money while the old
  // one is refused; a change with a wrong old password shows 资金密码修改失败.
  EXPECT_EQ(FundChange("sim123456", "Fund7531x"), e2e::Utf8(u8"资金密码修改成功"));
  Type("fund", "Fund7531x");
  Type("amount", "200");
  Press("press transfer");
  rows = Grid(4);
  EXPECT_NE(rows.find("|200.000000|"), std::string::npos) << rows << Recent();
  for (int i = 0; i < 100 && std::abs(Booked() - (before + 700)) > 0.005; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NEAR(Booked(), before + 700, 0.005);
  Type("fund", "sim123456");
  Press("press query");
  state = Bank([](const std::string& l) { return l.find(e2e::Utf8(u8"资金密码错误")) != std::string::npos; });
  EXPECT_NE(state.find(e2e::Utf8(u8"资金密码错误")), std::string::npos) << state << Recent();
  EXPECT_EQ(FundChange("not-the-old-pw", "Fund8642y"), e2e::Utf8(u8"资金密码修改失败"));

  // The passwords typed, as typed and as ClientLink's change request
  // carries them (each byte + 128).
  std::vector<std::string> secrets = {"sim123456", "wrong-card-pw", "wrong-fund-pw", "Fund7531x", "not-the-old-pw",
                                      "Fund8642y"};
  for (std::size_t i = 3, n = secrets.size(); i < n; ++i) {
    std::string shifted = secrets[i];
    for (char& c : shifted) c = char(static_cast<unsigned char>(c) + 128);
    secrets.push_back(shifted);
  }
  ExpectNoSecretInLogs(secrets, false);
}

}  // namespace
