// The transfer builders' records and the order behind a self-close return.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CtpHubStubs.h"
#include "CtpTransfer.h"
#include "CtpctTrade.h"
#include "RawTradeSpiStubs.h"
#include "korvane/PluginApi.h"

namespace ctp {
namespace {

struct Reported {
  bool record;
  korvane::TBankTransfer transfer;
  int error;
  char last;
};

class TransferSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  // Copies the record by value, so a report stays readable after the call returns. A null record
  // leaves a zeroed transfer with record false, which tells a missing record from an empty one.
  void OnBankTransfer(korvane::IRawTradeApi*, const korvane::TBankTransfer* t, int error, char last) override {
    Reported r{t != nullptr, {}, error, last};
    if (t != nullptr) r.transfer = *t;
    reports.push_back(r);
  }
  std::vector<Reported> reports;
};

TEST(CtpTransfer, SerialAndAnswerRecords) {
  TransferSpi spi;
  TransferSink sink{nullptr, &spi, "sim"};
  CThostFtdcTransferSerialField serial{};
  // The code's first digit gives the starting side and its last the direction: 202001 must come
  // out as source F, direction I, and 102002, made from it below, as B and O.
  std::strcpy(serial.TradeCode, "202001");
  std::strcpy(serial.AccountID, "10001");
  std::strcpy(serial.BankID, "1");
  std::strcpy(serial.CurrencyID, "CNY");
  std::strcpy(serial.BankSerial, "00042");
  std::strcpy(serial.TradeDate, "20240105");
  std::strcpy(serial.TradeTime, "09:30:00");
  serial.TradeAmount = 1000;
  serial.FutureSerial = 7;
  serial.AvailabilityFlag = '1';
  transfer_from_serial(sink, &serial, false);
  serial.TradeCode[0] = '1';  // started by the bank, money out
  serial.TradeCode[5] = '2';
  serial.AvailabilityFlag = '0';
  serial.ErrorID = 5;
  transfer_from_serial(sink, &serial, true);
  // A null serial must add no report, so the six builder calls in this test leave five reports.
  transfer_from_serial(sink, nullptr, true);  // nothing

  CThostFtdcRspTransferField answer{};
  answer.TransferStatus = '1';
  answer.ErrorID = 3;
  // ErrorID is set here as well, yet the state expected below is s; the second serial, also with
  // an error, ends as F.
  transfer_from_rsp(sink, &answer, 'F', 'I');
  CThostFtdcRspInfoField info{};
  info.ErrorID = 9;
  transfer_from_req(sink, nullptr, &info, 'O', true);  // the request kinds report without a record
  // Without an info record the error reported is 0, where the call before passes on its 9.
  transfer_from_req_repeal(sink, nullptr, nullptr, 'O');

  ASSERT_EQ(spi.reports.size(), 5u);
  const korvane::TBankTransfer& first = spi.reports[0].transfer;
  EXPECT_STREQ(first.Sign, "sim");
  EXPECT_STREQ(first.UserNo, "10001");
  EXPECT_EQ(first.TransferDirect, 'I');
  EXPECT_EQ(first.TransferSource, 'F');
  EXPECT_EQ(first.TransferState, 'S');
  // EXPECT_EQ takes its arguments by reference, which cannot bind to a misaligned packed member,
  // so the numbers are copied into locals first.
  int bankSerial = first.BankSerialNo, futureSerial = first.TransferSerialNo;  // packed record
  EXPECT_EQ(bankSerial, 42);
  EXPECT_EQ(futureSerial, 7);
  EXPECT_STREQ(first.TransferTime, "2024-01-05 09:30:00");
  EXPECT_EQ(spi.reports[0].last, 'N');
  const korvane::TBankTransfer& second = spi.reports[1].transfer;
  EXPECT_EQ(second.TransferSource, 'B');
  EXPECT_EQ(second.TransferDirect, 'O');
  EXPECT_EQ(second.TransferState, 'F');  // refused with an error
  EXPECT_EQ(spi.reports[1].error, 5);
  EXPECT_EQ(spi.reports[2].transfer.TransferState, 's');  // a reversal stays a reversal
  EXPECT_FALSE(spi.reports[3].record);
  EXPECT_EQ(spi.reports[3].error, 9);
  EXPECT_EQ(spi.reports[4].error, 0);
}

// The hub's orders by number and by id, and the login record the chain asks for.
class OrderData : public korvane::stubs::ITradeDataStub {
 public:
  // Gives the same order for any number, so a look-up is satisfied by its first question and
  // leaves one entry in asked. The prefix keeps numbers and ids apart. orderNo must not be null,
  // as it is appended to a string.
  korvane::TOrder* FindOrderByNo(const char* orderNo, const char*) override {
    asked.push_back(std::string("no:") + orderNo);
    return &order;
  }
  korvane::TOrder* GetOrder(std::uint32_t id) override {
    asked.push_back("id:" + std::to_string(id));
    return &order;
  }
  korvane::TOrder order{};
  std::vector<std::string> asked;
};

// Acts as module loader and hub in one object, so a test needs only this on its stack.
class OrderHub : public korvane::stubs::ITradeApiStub, public TModuleLoaderApi {
 public:
  korvane::ITradeData* GetTradeData() override { return &data; }
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    // The cast picks the ITradeApi base before the type is lost in void*; with two bases the
    // address of the object itself could be the wrong one.
    return std::wstring(name) == L"NativeGateway" ? static_cast<korvane::ITradeApi*>(this) : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  OrderData data;
};

// The login answer that makes broker 9999, front 1, session 7 the adapter's own.
void answer_login(CtpctTrade& adapter) {
  CThostFtdcRspUserLoginField login{};
  std::strcpy(login.BrokerID, "9999");
  std::strcpy(login.UserID, "10001");
  std::strcpy(login.TradingDay, "20230601");
  login.FrontID = 1;
  login.SessionID = 7;
  adapter.OnRspUserLogin(&login, nullptr, 1, true);
}

TEST(CtpctTrade, SelfCloseOrderLookupOrder) {
  OrderHub hub;
  // Declared after the hub, so it is destroyed first and the hub outlives it.
  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  adapter.Init(&hub);
  answer_login(adapter);

  CThostFtdcOptionSelfCloseField own{};
  std::strcpy(own.BrokerID, "9999");
  own.FrontID = 1;
  own.SessionID = 7;
  CThostFtdcOptionSelfCloseField other = own;
  other.SessionID = 8;
  // Each call drops or changes what decided the one before: the given number R1, then reference 12
  // as an id for the own session, then sequence 5 zero-padded with the default letter p for
  // session 8, then L1 because the sequence is 0, and last the letter o in place of p.
  adapter.find_self_close_order(own, "R1", "12", 5, "L1");
  adapter.find_self_close_order(own, "", "12", 5, "L1");
  adapter.find_self_close_order(other, "", "12", 5, "L1");
  adapter.find_self_close_order(other, "", "12", 0, "L1");
  adapter.find_self_close_order(other, "", "12", 5, "L1", 'o');
  EXPECT_EQ(hub.data.asked, (std::vector<std::string>{"no:R1", "id:12", "no:0000000000000000005p", "no:L1",
                                                      "no:0000000000000000005o"}));
}

TEST(CtpctTrade, OrderFamilyLookups) {
  OrderHub hub;
  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  adapter.Init(&hub);
  answer_login(adapter);
  adapter.hooks().Run(SessionPoint::kReadyReplay);  // returns handled at once from here

  // A combination of this session by its reference; another terminal's by
  // the number its return is given, so that it is found again.
  CThostFtdcCombActionField comb{};
  std::strcpy(comb.BrokerID, "9999");
  std::strcpy(comb.CombActionRef, "000000000012");
  std::strcpy(comb.ActionLocalID, "123");
  comb.FrontID = 1;
  comb.SessionID = 7;
  adapter.OnRtnCombAction(&comb);
  // Only the session has changed, so reference 12 no longer counts and the key becomes
  // ActionLocalID 123, zero-padded behind a C.
  comb.SessionID = 8;
  adapter.OnRtnCombAction(&comb);
  // An exercise and a quote of another terminal by their sequences, with
  // their family letters; an own quote by its reference.
  CThostFtdcExecOrderField exec{};
  std::strcpy(exec.BrokerID, "9999");
  exec.FrontID = 1;
  exec.SessionID = 8;
  exec.BrokerExecOrderSeq = 5;
  adapter.OnRtnExecOrder(&exec);
  CThostFtdcQuoteField quote{};
  std::strcpy(quote.BrokerID, "9999");
  quote.FrontID = 1;
  quote.SessionID = 8;
  quote.BrokerQuoteSeq = 6;
  adapter.OnRtnQuote(&quote);
  // The sequence 6 is still set, but with the login's session the reference decides: 000000000041
  // is asked for as id 41.
  quote.SessionID = 7;
  std::strcpy(quote.QuoteRef, "000000000041");
  adapter.OnRtnQuote(&quote);
  EXPECT_EQ(hub.data.asked, (std::vector<std::string>{"id:12", "no:C0000000000000000123", "no:0000000000000000005e",
                                                      "no:0000000000000000006f", "id:41"}));
}

}  // namespace
}  // namespace ctp
