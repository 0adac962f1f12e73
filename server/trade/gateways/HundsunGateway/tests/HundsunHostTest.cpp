// HundsunGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and this plug-in, a simfront process behind the
// T2 stand-in on its UFX front, and this test as the client on the real
// pipes, through the shipped site SimFrontUfx.
#include "GatewayHostFixture.h"
#include "korvane/ExtendedPipeRecords.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class HundsunHost : public gatewayhost::GatewayHost {
 protected:
  korvane::TOrderInsertReq CuOrder(const korvane::TLoginInfo& login, char type, double price) {
    korvane::TOrderInsertReq order{};
    std::snprintf(order.UserNo, sizeof order.UserNo, "10001");
    std::memcpy(order.Sign, login.Sign, sizeof order.Sign);
    std::snprintf(order.ContractNo, sizeof order.ContractNo, "SHFE|F|CU|2309");
    order.OrderWay = 'C';
    order.OrderType = type;
    order.ValidType = type == '1' ? '3' : '0';
    order.Direct = 'B';
    order.Offset = 'O';
    order.Hedge = 'T';
    order.OrderPrice = price;
    order.OrderQty = 1;
    order.StrategyType = 'N';
    order.ForceClose = 'N';
    return order;
  }
};

TEST_F(HundsunHost, FuturesAccountReadiesThroughTheUfxSiteAndTrades) {
  ASSERT_GT(sim->ports().ufx, 0);
  ASSERT_EQ(SendLogin("SimFrontUfx", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  std::vector<int> states;
  ASSERT_TRUE(AwaitReady(0, &login, &states));
  EXPECT_STREQ(login.TradeApi, "HundsunGateway");
  EXPECT_STREQ(login.UserNo, "10001");
  EXPECT_GT(states.size(), 2u);

  // A market buy fills: its order and its fill reach the client.
  std::size_t mark = Mark();
  const std::int32_t bought = Insert(CuOrder(login, '1', 0));
  ASSERT_GT(bought, 0);
  korvane::TOrderData order{};
  ASSERT_GE(AwaitOrder(
                bought, [](const korvane::TOrderData& d) { return d.OrderState == 'B' || d.MatchQty == 1; }, mark,
                &order),
            0)
      << "the market order did not fill";
  ASSERT_EQ(order.OrderState, '6') << order.ErrorText;
  const int fill = Await(
      0x3052, [](const Frame& f) { return std::string(BodyAs<korvane::TMatchData>(f).ContractNo) == "SHFE|F|CU|2309"; },
      mark);
  ASSERT_GE(fill, 0) << "no fill notice";
  const auto match = BodyAs<korvane::TMatchData>(seen[fill]);
  EXPECT_EQ(match.Direct, 'B');
  EXPECT_EQ(match.MatchQty, 1);
  EXPECT_EQ(sim->Control("request-count 10001 ufx:338204"), "OK 1");
}

// 10001 through the shipped site: 1,000 in from the bank moves simfront's
// funds and comes back as a done transfer and in the next funds refresh; a
// fund password change answers 0 with the right old password and
// simfront's error with a wrong one.
TEST_F(HundsunHost, ABankTransferInAndFundPasswordChanges) {
  ASSERT_EQ(SendLogin("SimFrontUfx", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  const double before = sim->SettledBalance("10001");
  ASSERT_GT(before, 0) << sim->Control("funds 10001");
  // The bank accounts are asked at ready; a transfer record names its
  // account from that list, as the trader's bank window needs it first.
  ASSERT_GE(Await(0x30C9,
                  [](const Frame& f) {
                    return std::string(BodyAs<korvane::TBankAccountData>(f).BankAccount) == "6222000000000000";
                  }),
            0)
      << "no bank account";
  korvane::TBankReq req{};
  std::snprintf(req.UserNo, sizeof req.UserNo, "10001");
  std::memcpy(req.Sign, login.Sign, sizeof req.Sign);
  std::snprintf(req.BankNo, sizeof req.BankNo, "1");
  std::snprintf(req.Currency, sizeof req.Currency, "CNY");
  std::snprintf(req.Password, sizeof req.Password, "sim123456");
  std::snprintf(req.BankPassword, sizeof req.BankPassword, "sim123456");
  req.TransferDirection = 'I';
  req.Amount = 1000;
  std::size_t mark = Mark();
  SendRecord(0x30C4, req);
  const int done = Await(
      0x30C8,
      [](const Frame& f) {
        const auto t = BodyAs<korvane::TBankTransferData>(f);
        return t.TransferState == 'S' && t.TransferAmount == 1000 && t.TransferDirect == 'I';
      },
      mark);
  ASSERT_GE(done, 0) << "no done transfer";
  EXPECT_STREQ(BodyAs<korvane::TBankTransferData>(seen[done]).BankAccount, "6222000000000000");
  EXPECT_NEAR(sim->SettledBalance("10001"), before + 1000, 1e-6);
  EXPECT_GE(Await(
                0x3022,
                [](const Frame& f) {
                  const auto m = BodyAs<korvane::TMoneyData>(f);
                  return std::string(m.UserNo) == "10001" && m.CashIn >= 1000;
                },
                mark),
            0)
      << "no funds refresh with the deposit";

  // The change's answer, or (refused) its error of request kind 4.
  auto change = [&](const char* from, const char* to, bool refused) {
    korvane::TChangePswReq c{};
    std::snprintf(c.UserNo, sizeof c.UserNo, "10001");
    std::memcpy(c.Sign, login.Sign, sizeof c.Sign);
    for (std::size_t i = 0; from[i] != 0 && i + 1 < sizeof c.OldPassword; ++i)
      c.OldPassword[i] = static_cast<char>(from[i] + 128);
    for (std::size_t i = 0; to[i] != 0 && i + 1 < sizeof c.NewPassword; ++i)
      c.NewPassword[i] = static_cast<char>(to[i] + 128);
    c.PasswordType = 'M';
    const std::size_t at = Mark();
    SendRecord(0x3090, c);
    if (refused) {
      const int error = Await(
          0x3007, [](const Frame& f) { return BodyAs<korvane::TTradeErrorNtf>(f).RequestKind == 4; }, at);
      return error < 0 ? -1000 : BodyAs<korvane::TTradeErrorNtf>(seen[error]).ErrorCode;
    }
    const int answer = Await(0x3091, [](const Frame&) { return true; }, at);
    return answer < 0 ? -1000 : BodyAs<korvane::TChangePswRsp>(seen[answer]).Error;
  };
  EXPECT_EQ(change("wrong", "fund777", true), 14);
  EXPECT_EQ(change("sim123456", "fund777", false), 0);
  EXPECT_EQ(sim->Control("request-count 10001 ufx:331101"), "OK 2");
}

// 10002 with the client's app id: the site's authentication code runs the
// look-through registration and terminal information before the login.
TEST_F(HundsunHost, LookThroughAccountRegistersItsTerminal) {
  ASSERT_EQ(SendLogin("SimFrontUfx", "10002", "sim123456", "client_korvane_9.5"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  EXPECT_STREQ(login.TradeApi, "HundsunGateway");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331480"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331481"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331482"), "OK 1");
}

}  // namespace
