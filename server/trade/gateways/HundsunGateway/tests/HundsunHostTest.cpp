// HundsunGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and this plug-in, a simfront process behind the
// T2 stand-in on its UFX front, and this test as the client on the real
// pipes, through the shipped site SimFrontUfx.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "GatewayHostFixture.h"
#include "korvane/ExtendedPipeRecords.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class HundsunHost : public gatewayhost::GatewayHost {
 protected:
  static std::string FieldValueOf(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + key.size();
    return line.substr(from, line.find(' ', from) - from);
  }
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

// After ready the six futures exchanges' states reach the client stamped at
// this machine's clock (the counter's own clock runs on its simulated day),
// a state the counter pushes follows, a resting buy is cancelled, and the
// day's bill comes back with simfront's statement.
TEST_F(HundsunHost, StatesACancelAndTheDaysBillReachTheClient) {
  const std::time_t started = std::time(nullptr);
  ASSERT_EQ(SendLogin("SimFrontUfx", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  for (const char* exchange : {"ZCE", "DCE", "SHFE", "CFFEX", "INE", "GFEX"}) ASSERT_NO_FATAL_FAILURE(ExpectStateStampedSince(exchange, started));
  // The state push is subscribed once the clocks have answered.
  for (int i = 0; i < 2000 && sim->Control("ufx-fields 10001 620001").find(" issue_type=33105") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::size_t mark = Mark();
  ASSERT_EQ(sim->Control("status SHFE cu 2"), "OK");
  const int pushed = Await(
      0x3082,
      [](const Frame& f) {
        const auto s = BodyAs<korvane::TExchangeStateData>(f);
        return std::string(s.ExchangeNo) == "SHFE" && std::string(s.CommodityText).find("CU") != std::string::npos;
      },
      mark);
  ASSERT_GE(pushed, 0) << "the pushed state did not reach the client";
  EXPECT_EQ(BodyAs<korvane::TExchangeStateData>(seen[pushed]).State, '6');

  // A buy well below the market rests and is cancelled.
  const std::string last = sim->Control("last cu2309");
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
  mark = Mark();
  const std::int32_t resting = Insert(CuOrder(login, '2', std::atof(last.c_str() + 3) - 500));
  ASSERT_GT(resting, 0);
  ASSERT_GE(AwaitOrder(resting, "4B", mark), 0) << "the resting order was not answered";
  std::vector<std::uint8_t> id(sizeof resting);
  std::memcpy(id.data(), &resting, sizeof resting);
  Send(0x3036, 'T', id);
  korvane::TOrderData data{};
  ASSERT_GE(AwaitOrder(resting, "9B", mark, &data), 0) << "the cancel was not reported";
  EXPECT_EQ(data.OrderState, '9') << data.ErrorText;
  EXPECT_EQ(sim->Control("request-count 10001 ufx:338217"), "OK 1");

  // The day's bill, in as many pieces as it takes.
  korvane::TBillQryReq bill{};
  std::snprintf(bill.UserNo, sizeof bill.UserNo, "10001");
  std::memcpy(bill.Sign, login.Sign, sizeof bill.Sign);
  std::memcpy(bill.BillDate, login.TradeDate, sizeof bill.BillDate);
  bill.BillType = 'D';
  mark = Mark();
  SendRecord(0x30A0, bill);
  std::string text;
  for (std::size_t from = mark; text.find("Fund Avail.") == std::string::npos;) {
    const int piece = Await(0x30A1, [](const Frame&) { return true; }, from);
    ASSERT_GE(piece, 0) << "the bill did not reach the client: " << text;
    const auto head = BodyAs<korvane::TBillNtfHead>(seen[piece]);
    EXPECT_STREQ(head.UserNo, "10001");
    const std::size_t length = static_cast<std::size_t>(std::max<std::int32_t>(head.TextLength, 0));
    ASSERT_GE(seen[piece].size(), 31 + sizeof head + length);
    text.append(reinterpret_cast<const char*>(seen[piece].data()) + 31 + sizeof head, length);
    from = static_cast<std::size_t>(piece) + 1;
  }
  EXPECT_NE(text.find("Balance c/f: "), std::string::npos) << text;
  // A daily bill: from and to the day asked for.
  std::string day = login.TradeDate;
  day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
  const std::string fields = sim->Control("ufx-fields 10001 339851");
  EXPECT_EQ(FieldValueOf(fields, "begin_date"), day) << fields;
  EXPECT_EQ(FieldValueOf(fields, "end_date"), day) << fields;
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

// 10002 with the AppID the client sends for a futures login (ClientLink's
// own): the shipped site's authentication code runs the look-through
// registration and terminal information before the login; the AppID goes
// out as the login gave it, and simfront's account table knows it.
TEST_F(HundsunHost, LookThroughAccountRegistersItsTerminal) {
  ASSERT_EQ(SendLogin("SimFrontUfx", "10002", "sim123456", "hlxhfqyu_lilhlwv_6.5"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  EXPECT_STREQ(login.TradeApi, "HundsunGateway");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331480"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331481"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331482"), "OK 1");
  EXPECT_EQ(FieldValueOf(sim->Control("ufx-fields 10002 331481"), "app_id"), "hlxhfqyu_lilhlwv_6.5");
}

// An AppID the broker has not registered for the account is refused at the
// authentication with the counter's 63; the login never gets ready.
TEST_F(HundsunHost, AnUnregisteredAppIdIsRefusedAtTheAuthentication) {
  ASSERT_EQ(SendLogin("SimFrontUfx", "10002", "sim123456", "client_other_1.0"), 0);
  const int refused = Await(0x3006, [](const Frame& f) { return gatewayhost::StateError(f) != 0; });
  ASSERT_GE(refused, 0) << "no refusal";
  EXPECT_EQ(gatewayhost::StateError(seen[refused]), 63);
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331481"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331100"), "OK 0");
}

}  // namespace
