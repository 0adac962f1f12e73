// KstTrade's account requests against simfront: settlement bills by month
// and day, bank transfers both ways with the funds moving, balances, the
// day's transfer list, the bank's own transfers and repeals, the
// monitoring-centre key, the terminal information, calculation parameters;
// and every request of an adapter without a kit instance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KstSessionFixture.h"

namespace {

using gateway::copy_field;
using gateway::field_text;

// Each test but the last starts with Ready and then checks a request from two sides: the events
// that spi_ recorded, and what simfront says it received or booked when asked over its control
// channel. The last test makes the adapter and never opens it.
class KstBankSession : public KstSession {
 protected:
  // A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop the test as well. The login is a member so that the address given to Open stays valid
  // after Ready returns.
  void Ready() {
    login_ = LoginFor("10001");
    auto& trade = Make(login_);
    ASSERT_EQ(trade.Open(&login_), 0);
    ASSERT_TRUE(WaitReady());
  }
  korvane::TBankBalanceReq Account() {
    korvane::TBankBalanceReq account{};
    copy_field(account.Sign, "kst");
    copy_field(account.UserNo, "10001");
    copy_field(account.BankNo, "1");
    copy_field(account.BankAccount, "6222000000000000");
    copy_field(account.CurrencyNo, "CNY");
    copy_field(account.FundPassword, "sim123456");  // the login password: no fund password set
    copy_field(account.BankPassword, "sim123456");
    return account;
  }
  // The account's balance less its positions' profit (which moves with the
  // market), as simfront's funds query answers them.
  double Balance() {
    const std::string funds = sim_.Control("funds 10001");
    const size_t at = funds.find("balance "), profit = funds.find("profit ");
    // A missing label gives -1 rather than a read at a meaningless offset. If both readings around
    // a deposit of 100 failed, the test would compare -1 with 99 and still fail.
    if (at == std::string::npos || profit == std::string::npos) return -1;
    // 8 and 7 are the lengths of "balance " and "profit ", and atof stops at the end of each
    // number: "balance 1050 profit 50" gives 1000.
    return std::atof(funds.c_str() + at + 8) - std::atof(funds.c_str() + profit + 7);
  }
  // `count` is the account's running total of that request, not the number of new ones. The text
  // returned on a timeout holds no field, so a caller's search for one fails.
  std::string Shown(const std::string& request, int count) {
    if (!WaitRequestCount("10001", request, count)) return "<not sent>";
    return sim_.Control("kingstar-fields 10001 " + request);
  }
  TLogin login_{};
};

TEST_F(KstBankSession, BillsOfAMonthAndOfADay) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  struct Case {
    char type;
    const char* asked;
  } cases[] = {{'M', "202306"}, {'D', "20230601"}};
  // Carried across the cases: the second waits for a total of 2, since a wait for 1 would be met
  // by the first case's request.
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    korvane::TBillQry query{};
    copy_field(query.UserNo, "10001");
    query.BillType = c.type;
    // Both cases give the same date; the bill type decides whether the day asked for is 202306 or
    // 20230601.
    copy_field(query.BillDate, "2023-06-01");
    ASSERT_EQ(trade_->QryBill(&query), 0);
    EXPECT_NE(Shown("ReqQrySettlementInfo", ++sent).find("TradingDay=" + std::string(c.asked)), std::string::npos);
    Event bill;
    ASSERT_TRUE(spi_.WaitFor("bill", &bill));
    EXPECT_EQ(bill.code, c.type);  // the stored query found by its answer
    EXPECT_EQ(bill.text, "2023-06-01");
    EXPECT_GT(bill.context, 0);
  }
  // An answer of no stored query: a daily bill of the piece's investor and day.
  KingstarAPI::CThostFtdcSettlementInfoField piece{};
  copy_field(piece.InvestorID, "10001");
  copy_field(piece.TradingDay, "20230601");
  copy_field(piece.Content, "text");
  // The answer is handed straight to the callback, under a request number that none of the queries
  // above is expected to have.
  trade_->OnRspQrySettlementInfo(&piece, nullptr, 987654, true);
  Event bill;
  ASSERT_TRUE(spi_.WaitFor("bill", &bill));
  EXPECT_EQ(bill.code, 'D');
  // The length of "text".
  EXPECT_EQ(bill.context, 4);
}

TEST_F(KstBankSession, TransfersBalancesAndTheDaysList) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  const double before = Balance();
  korvane::TBankTransferReq in{};
  in.Account = Account();
  in.TransferDirect = 'I';
  in.TransferAmount = 100;
  ASSERT_EQ(trade_->BankTransfer(&in), 0);
  Event transfer;
  ASSERT_TRUE(spi_.WaitFor("transfer", &transfer));
  EXPECT_EQ(transfer.code, 'S');
  EXPECT_EQ(transfer.text, "FI");
  // Read after the transfer's event, so the deposit is already booked.
  EXPECT_DOUBLE_EQ(Balance(), before + 100) << sim_.Control("funds 10001");
  const std::string shown = sim_.Control("kingstar-fields 10001 ReqFromBankToFutureByFuture");
  // Account() puts the same text in both password fields, so one search covers both.
  EXPECT_EQ(shown.find("sim123456"), std::string::npos);
  EXPECT_NE(shown.find("TradeCode=202001"), std::string::npos) << shown;
  // The account says CNY; the request must carry RMB.
  EXPECT_NE(shown.find("CurrencyID=RMB"), std::string::npos) << shown;
  in.TransferDirect = 'O';
  in.TransferAmount = 40;
  ASSERT_EQ(trade_->BankTransfer(&in), 0);
  // WaitFor moves past the events it has returned, so this is the withdrawal and not the deposit
  // again.
  ASSERT_TRUE(spi_.WaitFor("transfer", &transfer));
  EXPECT_EQ(transfer.text, "FO");
  in.TransferDirect = 'X';
  // Neither in nor out: refused with a code of its own, distinct from the -1 of an adapter without
  // a kit instance.
  EXPECT_EQ(trade_->BankTransfer(&in), -3);

  korvane::TBankBalanceReq account = Account();
  ASSERT_EQ(trade_->QryBankBalance(&account), 0);
  // The answer carries the account, the notice after it the bank's fetchable amount.
  Event balance;
  ASSERT_TRUE(spi_.WaitFor("balance", &balance));
  EXPECT_EQ(balance.text, "CNY");
  ASSERT_TRUE(spi_.WaitFor("balance", &balance));
  EXPECT_GT(balance.code, 0);

  // The list comes back as "transfer" events too; the mark keeps those of the two transfers above
  // out of the count.
  const size_t mark = spi_.Mark();
  ASSERT_EQ(trade_->QryBankTransfer(nullptr), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "transfer", 2));
  std::vector<Event> list = spi_.Since(mark, "transfer");
  EXPECT_EQ(list[0].text, "FI");
  EXPECT_EQ(list[1].text, "FO");
}

TEST_F(KstBankSession, TheBanksTransfersAndTheirRepeal) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_TRUE(Control("bank-push 10001 in 50"));
  Event notice;
  ASSERT_TRUE(spi_.WaitFor("transfer", &notice));
  EXPECT_EQ(notice.text, "BI");
  EXPECT_EQ(notice.code, 'S');
  ASSERT_TRUE(Control("bank-push 10001 in 50 repeal"));
  ASSERT_TRUE(spi_.WaitFor("transfer", &notice));
  EXPECT_EQ(notice.text, "BI");
  // A repeal keeps the direction of the transfer it undoes; only the state changes, from 'S' to
  // 's'.
  EXPECT_EQ(notice.code, 's');
}

TEST_F(KstBankSession, KeyTerminalInformationAndCalculationParameters) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  korvane::TUserRequest request{};
  copy_field(request.UserNo, "10001");
  copy_field(request.InvestorNo, "10001");
  ASSERT_EQ(trade_->QryCfmmcToken(&request), 0);
  Event token;
  ASSERT_TRUE(spi_.WaitFor("token", &token));
  EXPECT_FALSE(token.text.empty());

  korvane::TSystemInfo info{};
  ASSERT_EQ(trade_->GetSystemInfo(&info), 0);
  EXPECT_GT(info.Length, 0);
  EXPECT_LE(info.Length, 520);
  // Data must end in a zero byte right after Length bytes and hold none before it.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(info.Data)), static_cast<size_t>(info.Length));
  EXPECT_EQ(trade_->GetSystemInfo(nullptr), -1);

  // A spread's parameters are not asked for; a single contract's are, behind it on the worker.
  const int margins = RequestCount("10001", "ReqQryInstrumentMarginRate");
  const int fees = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  korvane::TCalcParamKey spread{};
  copy_field(spread.Sign, "kst");
  copy_field(spread.Contract.ExchangeNo, "DCE");
  spread.Contract.CommodityType = 'm';
  copy_field(spread.Contract.CommodityNo, "A");
  copy_field(spread.Contract.ContractNo1, "2305");
  // Skipping the spread still counts as success.
  EXPECT_EQ(trade_->QryCalcParam(&spread), 0);
  korvane::TCalcParamKey single = spread;
  single.Contract.CommodityType = 'F';
  copy_field(single.Contract.CommodityNo, "I");
  copy_field(single.Contract.ContractNo1, "2309");
  EXPECT_EQ(trade_->QryCalcParam(&single), 0);
  ASSERT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentCommissionRate", fees + 1));
  ASSERT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentMarginRate", margins + 1));
  // The spread was queued first, so a request for it would have been counted by now and the total
  // would be margins + 2.
  EXPECT_EQ(RequestCount("10001", "ReqQryInstrumentMarginRate"), margins + 1);
  EXPECT_NE(sim_.Control("kingstar-fields 10001 ReqQryInstrumentMarginRate").find("InstrumentID=i2309"),
            std::string::npos);
  EXPECT_EQ(trade_->QryCalcParam(nullptr), -1);
  const size_t mark = spi_.Mark();
  EXPECT_EQ(trade_->QryExchangeState(), 0);
  EXPECT_EQ(spi_.Mark(), mark);  // nothing is reported
}

TEST_F(KstBankSession, WithoutAKitInstanceEveryRequestFails) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  korvane::TBankTransferReq transfer{};
  transfer.Account = Account();
  // A valid direction, so the -1 cannot come from the direction check, which answers -3.
  transfer.TransferDirect = 'I';
  transfer.TransferAmount = 1;
  EXPECT_EQ(trade.BankTransfer(&transfer), -1);
  korvane::TBankBalanceReq account = Account();
  EXPECT_EQ(trade.QryBankBalance(&account), -1);
  korvane::TBillQry bill{};
  copy_field(bill.BillDate, "2023-06-01");
  EXPECT_EQ(trade.QryBill(&bill), -1);
  korvane::TUserRequest request{};
  EXPECT_EQ(trade.QryCfmmcToken(&request), -1);
  // Null is accepted in a ready session, so the failure here is due to the missing instance.
  EXPECT_EQ(trade.QryBankTransfer(nullptr), -1);
  korvane::TOrderInsert insert{};
  insert.OrderType = '2';
  // The hub knows order 5, so the change and the cancel below name an existing order.
  loader_.hub.data.NewOrder(5, insert);
  korvane::TOrderModify modify{};
  modify.OrderId = 5;
  EXPECT_EQ(trade.ModifyOrder(&modify), -1);
  EXPECT_EQ(trade.CancelOrder(5), -1);
}

}  // namespace
