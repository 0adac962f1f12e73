// Trade sessions, list queries, account requests and trade tables against
// the fake plug-ins, over the real pipes.
#include <korvane/PipeRecords.h>
#include <korvane/TradeApi.h>

#include "TradeHostFixture.h"
#include "trade/TradeRequestRecords.h"

namespace servicehost::tradetest {
namespace {

using namespace korvane;

using test::IdOf;
using test::MakeFrame;

TUserSignReq UserSign(const char* user, const char* sign) {
  TUserSignReq req{};
  Put(req.UserNo, user);
  Put(req.Sign, sign);
  return req;
}

std::vector<uint16_t> Counts(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint16_t> counts;
  for (const auto& f : frames) counts.push_back(CountOf(f));
  return counts;
}

std::vector<uint8_t> Mores(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> mores;
  for (const auto& f : frames) mores.push_back(MoreOf(f));
  return mores;
}

using TradeSessions = TradeHost;

TEST_F(TradeSessions, ALoginListOf200ArrivesWholeOverFramesThatFit) {
  Env("FAKE_LOGINS", "210");
  Env("FAKE_READY_FROM", "10");  // the first ten are not ready
  Start();
  Request(0x3004, UserSign("", ""), 5);
  const auto frames = ReadList(*answers);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(Counts(frames), (std::vector<uint16_t>{179, 21}));
  EXPECT_EQ(Mores(frames), (std::vector<uint8_t>{1, 0}));
  for (const auto& f : frames) {
    EXPECT_LE(f.size(), 0x1FFFFu);
    EXPECT_EQ(SizeOf(f), 729);
    EXPECT_EQ(test::SequenceOf(f), 5u);
  }
  EXPECT_EQ(TextAt(frames[0], 0), "U010");
  EXPECT_EQ(At<uint8_t>(frames[0], 116), 0xA5);       // the rights field, whole
  EXPECT_EQ(At<uint8_t>(frames[0], 116 + 63), 0x5A);
  EXPECT_EQ(TextAt(frames[1], 20 * 729), "U209");
  // One named login, whatever its ready flag; an unknown one: one empty frame.
  Request(0x3004, UserSign("U003", "S003"), 6);
  auto named = ReadList(*answers);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(CountOf(named[0]), 1);
  Request(0x3004, UserSign("nobody", ""), 7);
  auto unknown = ReadList(*answers);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(CountOf(unknown[0]), 0);
}

TEST_F(TradeSessions, UserListsAreCutAtTwoHundredWithAClosingFrame) {
  Env("FAKE_USERS", "450");
  Start();
  Request(0x3010, UserSign("", ""), 1);
  auto all = ReadList(*answers);
  EXPECT_EQ(Counts(all), (std::vector<uint16_t>{200, 200, 50}));
  EXPECT_EQ(Mores(all), (std::vector<uint8_t>{1, 1, 0}));
  EXPECT_EQ(TextAt(all[0], 0), "B000");
  EXPECT_EQ(TextAt(all[0], 63), "\xE5\xBC\xA0\xE4\xB8\x89");  // the name in UTF-8
  // The first 200 users are U000: a full frame, then an empty closing one.
  Request(0x3010, UserSign("U000", ""), 2);
  auto mine = ReadList(*answers);
  EXPECT_EQ(Counts(mine), (std::vector<uint16_t>{200, 0}));
}

TEST_F(TradeSessions, SessionRequestsAnswerWhatTheHubReturned) {
  Start();
  TTradeLoginReq login{};
  Put(login.CompanyNo, "C1");
  Put(login.UserNo, "U000");
  Put(login.Password, "pw");
  Request(0x3000, login, 1);
  TLoginResult expected{};
  Put(expected.UserNo, "U000");
  expected.Result = korvane::kHubNoSite;
  EXPECT_EQ(answers->ReadFrame(), MakeFrame({.kind = 'T', .id = 0x3001, .sequence = 1, .pid = pid,
                                              .channel = kAnswerChannel, .recordSize = 25, .recordCount = 1,
                                              .body = BodyOf(expected)}));
  Request(0x3002, UserSign("U000", "S000"), 2);
  auto logout = answers->ReadFrame();
  EXPECT_EQ(IdOf(logout), 0x300B);
  EXPECT_EQ(At<int32_t>(logout, 21), 5);
  Request(0x300C, UserSign("U000", "S000"), 3);
  EXPECT_EQ(At<int32_t>(answers->ReadFrame(), 21), -1);
  TTradeLoginSiteReq site{};
  Put(site.Address, "10.0.0.1");
  site.Port = 7001;
  Put(site.UserNo, "U000");
  Put(site.TradeApi, "CtpGateway");
  site.ServerType = 'F';
  Put(site.BackupAddress, "10.0.0.2");
  site.BackupPort = 7002;
  Request(0x300A, site, 4);
  EXPECT_EQ(IdOf(answers->ReadFrame()), 0x300B);
  // A request without records is not answered.
  Request(0x300C, BodyOf(UserSign("U000", "S000")), 5, kAnswerChannel, 0);
  SyncOrderEntry();
  korvane::TSiteInfo info{};
  info.ServerType = 'F';
  Put(info.TradeApi, "CtpGateway");
  Put(info.Address, "10.0.0.1");
  info.Port = 7001;
  Put(info.Address3, "10.0.0.2");
  info.Port3 = 7002;
  const std::string trace = Trace();
  EXPECT_NE(trace.find("OpenWithSite U000 \0", 0), std::string::npos);
  std::string hex;
  for (uint8_t b : BodyOf(info)) {
    static const char d[] = "0123456789abcdef";
    hex += d[b >> 4];
    hex += d[b & 15];
  }
  EXPECT_NE(trace.find(hex), std::string::npos);
  EXPECT_EQ(trace.find("Reopen U000 S000\nReopen"), std::string::npos);
  EXPECT_EQ(ServerLog().find("pw"), std::string::npos);
}

using TradeLists = TradeHost;

TEST_F(TradeLists, FundsComeInFramesOf200AndAnEmptyListAsksTheBroker) {
  Env("FAKE_MONIES", "450");
  Start();
  korvane::TMoneyData unused;
  (void)unused;
  TMoneyQryReq all{};
  Request(0x3020, all, 1);
  auto frames = ReadList(*answers);
  EXPECT_EQ(Counts(frames), (std::vector<uint16_t>{200, 200, 50}));
  EXPECT_EQ(Mores(frames), (std::vector<uint8_t>{1, 1, 0}));
  TMoneyQryReq other{};
  Put(other.UserNo, "U777");
  Put(other.Sign, "S777");
  Request(0x3020, other, 2);
  auto none = ReadList(*answers);
  EXPECT_EQ(Counts(none), (std::vector<uint16_t>{0}));
  EXPECT_NE(Trace().find("QryMoney U777 S777\n"), std::string::npos);
  // A currency that matches nothing still gets a closing frame.
  TMoneyQryReq currency{};
  Put(currency.UserNo, "U000");
  Put(currency.Currency, "USD");
  Request(0x3020, currency, 3);
  EXPECT_EQ(Counts(ReadList(*answers)), (std::vector<uint16_t>{0}));
  Put(currency.Currency, "CNY");
  Request(0x3020, currency, 4);
  auto one = answers->ReadFrame();
  EXPECT_EQ(one.size(), 491u);
}

TEST_F(TradeLists, Trade30B0RecordsGoOneByOneAndAlwaysEndWithAClosingFrame) {
  Env("FAKE_NOTICES", "10,0,200000,-5");
  Start();
  TTradeQryReq req{};
  Request(0x30B0, req, 1);
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(answers->ReadFrame());
  EXPECT_EQ(frames[0].size(), 248u);
  EXPECT_EQ(frames[1].size(), 238u);
  // Too long for a frame: cut, with its length field lowered to match.
  EXPECT_EQ(frames[2].size(), 0x1FFFFu);
  EXPECT_EQ(At<int32_t>(frames[2], 202), int32_t(0x1FFFF - 31 - 207));
  EXPECT_EQ(frames[3].size(), 238u);
  EXPECT_EQ(At<int32_t>(frames[3], 202), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(MoreOf(frames[i]), 1);
  EXPECT_EQ(frames[4].size(), 31u);
  EXPECT_EQ(MoreOf(frames[4]), 0);
  EXPECT_EQ(CountOf(frames[4]), 0);
  // No kept record: only the closing frame.
  Put(req.UserNo, "U999");
  Request(0x30B0, req, 2);
  EXPECT_EQ(answers->ReadFrame().size(), 31u);
  EXPECT_NE(ServerLog().find("0x30B0"), std::string::npos);
}

TEST_F(TradeLists, DirectQueryIsAnsweredOnChannelFourAndUnkeptListsWithOneEmptyFrame) {
  Start();
  TDirectQryReq direct{};
  Put(direct.Sign, "S000");
  Put(direct.UserNo, "U000");
  Put(direct.QueryText, "Q");
  direct.QueryFlag = 'x';
  Request(0x31A0, direct, 9, 7);
  auto answer = fixed->ReadFrame();
  ASSERT_EQ(IdOf(answer), 0x31A1);
  EXPECT_EQ(ChannelOf(answer), 7u);
  EXPECT_EQ(At<int32_t>(answer, 43), 7);
  EXPECT_EQ(TextAt(answer, 47), "\xE7\xAD\x94\xE5\xA4\x8D");
  Request(0x3112, std::vector<uint8_t>(143, 0), 10);
  auto empty = answers->ReadFrame();
  EXPECT_EQ(IdOf(empty), 0x3105);
  EXPECT_EQ(SizeOf(empty), 404);
  EXPECT_EQ(CountOf(empty), 0);
}

using AccountRequests = TradeHost;

TEST_F(AccountRequests, BankTransferReachesTheHubWithSignFirstAndTheAmount) {
  Start();
  TBankReq req{};
  Put(req.UserNo, "U000");
  Put(req.Sign, "S000");
  Put(req.BankNo, "B1");
  req.TransferDirection = 'O';
  req.Amount = 1000.5;
  Request(0x30C4, req);
  SyncOrderEntry();
  korvane::TBankTransferReq hub{};
  Put(hub.Account.Sign, "S000");
  Put(hub.Account.UserNo, "U000");
  Put(hub.Account.BankNo, "B1");
  hub.TransferDirect = 'O';
  hub.TransferAmount = 1000.5;
  std::string hex;
  for (uint8_t b : BodyOf(hub)) {
    static const char d[] = "0123456789abcdef";
    hex += d[b >> 4];
    hex += d[b & 15];
  }
  EXPECT_NE(Trace().find("BankTransfer " + hex + "\n"), std::string::npos);
}

TEST_F(AccountRequests, AStoredBillIsSentWithoutAskingTheBroker) {
  Start();
  TBillQryReq stored{};
  Put(stored.UserNo, "U000");
  Put(stored.Sign, "S000");
  Put(stored.BillDate, "20260101");
  stored.BillType = 'D';
  Request(0x30A0, stored, 1);
  auto bill = notices->ReadFrame();
  ASSERT_EQ(IdOf(bill), 0x30A1);
  EXPECT_EQ(At<int32_t>(bill, 55), 5);  // the text the hub holds, not the length it claims
  EXPECT_EQ(bill.size(), 95u);
  Put(stored.BillDate, "20260102");
  Request(0x30A0, stored, 2);
  SyncOrderEntry();
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("QryBill U000 S000 20260101"), std::string::npos);
  EXPECT_NE(trace.find("QryBill U000 S000 20260102 D"), std::string::npos);
}

TEST_F(AccountRequests, FurtherRequestsReachTheHubAndAreNeverAnswered) {
  Start();
  T31C2Req c2{};
  Put(c2.Sign, "S000");
  Put(c2.UserNo, "U000");
  c2.Flag = '1';
  Request(0x31C2, c2, 1);
  c2.Flag = '0';
  Put(c2.Text, "T");
  Request(0x31C2, c2, 2);
  TOptionMarginQryReq margin{};
  Put(margin.Sign, "S000");
  Put(margin.UserNo, "U000");
  Put(margin.ContractNo, "DCE|O|M|2609C3000");
  margin.MarginFlag = 'S';
  const double value = 2.5;
  std::memcpy(margin.MarginValue, &value, 8);
  Request(0x31B0, margin, 3);
  SyncOrderEntry();
  const std::string trace = Trace();
  EXPECT_NE(trace.find("Request49 U000 S000\n"), std::string::npos);
  EXPECT_NE(trace.find("Request48 5530303000"), std::string::npos);
  EXPECT_NE(trace.find("QryOptionMargin U000 S000 S000 M C S 2.5\n"), std::string::npos) << trace;
}

using TradeTables = TradeHost;

TEST_F(TradeTables, RowsComeInPagesOfFiftyAndAnUnlistedTableGetsNoAnswer) {
  Env("FAKE_TABLE_ROWS", "120");
  Start();
  std::vector<uint8_t> query(30, 0);
  std::memcpy(query.data() + 1, "orders", 6);
  const uint32_t first = 3;
  std::memcpy(query.data() + 22, &first, 4);
  Request(0x4118, query, 1);
  auto pages = ReadList(*answers);
  ASSERT_EQ(pages.size(), 3u);
  const std::vector<uint32_t> rows = {50, 50, 20};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(IdOf(pages[i]), 0x4119);
    EXPECT_EQ(CountOf(pages[i]), 0);
    EXPECT_EQ(SizeOf(pages[i]), 262);
    EXPECT_EQ(At<uint32_t>(pages[i], 29), rows[i]);
    EXPECT_EQ(At<int32_t>(pages[i], 21), 1120);
    EXPECT_EQ(At<uint32_t>(pages[i], 25), 3u);
    EXPECT_EQ(pages[i].size(), 64u + 262 * rows[i]);
    EXPECT_EQ(MoreOf(pages[i]), i < 2 ? 1 : 0);
  }
  EXPECT_EQ(pages[1][31 + 33], (0 + 50) % 97 + 1);  // the 51st row starts the second page
  Request(0x4116, query, 2);
  SyncTradeQueue();
}

TEST_F(TradeTables, AConfigurationInThreeFramesReachesTradeLedgerOnceWhole) {
  Start();
  auto part = [&](uint32_t n, uint32_t firstType, bool more) {
    std::vector<uint8_t> body(25 + 105 * n, 0);
    std::memcpy(body.data(), "orders", 6);
    std::memcpy(body.data() + 21, &n, 4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t type = firstType + i;
      std::memcpy(body.data() + 25 + 105 * i, &type, 4);
    }
    auto frame = MakeFrame({.kind = 'T', .id = 0x4002, .sequence = 44, .pid = pid, .channel = kAnswerChannel,
                            .recordSize = 1, .recordCount = 1, .body = body});
    frame[22] = more ? 1 : 0;  // MoreFollows
    Send(frame);
  };
  part(2, 1, true);
  part(1, 3, true);
  part(2, 4, false);
  // A count beyond the frame reads only the records present.
  std::vector<uint8_t> lying(25 + 105, 0);
  std::memcpy(lying.data(), "fills", 5);
  const uint32_t huge = 100000;
  std::memcpy(lying.data() + 21, &huge, 4);
  Request(0x4002, lying, 45);
  // Modify answers the result through the common result answer.
  std::vector<uint8_t> modify(32, 0);
  std::memcpy(modify.data() + 1, "orders", 6);
  Request(0x4007, modify, 46);
  EXPECT_EQ(answers->ReadFrame(), MakeFrame({.kind = 'Q', .id = 0x4008, .sequence = 46, .pid = pid,
                                              .channel = kAnswerChannel, .recordSize = 4, .recordCount = 1,
                                              .body = {0, 0, 0, 0}}));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("TradeLedger SetTableConfig orders 5 1 2 3 4 5\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("TradeLedger SetTableConfig fills 1 0\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SetTableConfig orders 2"), std::string::npos);
}

TEST_F(TradeTables, TableInformationAnswersTheRecordForCodeTwoAndTheResultOtherwise) {
  Start();
  std::vector<uint8_t> req(22, 0);
  std::memcpy(req.data(), "orders", 6);
  req[21] = 2;
  Request(0x4200, req, 1);
  auto info = answers->ReadFrame();
  EXPECT_EQ(IdOf(info), 0x4202);
  EXPECT_EQ(info.size(), 76u);
  EXPECT_EQ(info[31], 0x45);
  req[21] = 1;
  Request(0x4200, req, 2);
  auto result = answers->ReadFrame();
  EXPECT_EQ(IdOf(result), 0x4201);
  EXPECT_EQ(At<int32_t>(result, 0), 1);
}

// Enabled once the binding hands TradeLedger the trade side's callbacks
// (TradeTableResetCallback and TradeTableRowsCallback) instead of its own.
TEST_F(TradeTables, ResetAndRowNotificationsReachTheTableChannel) {
  Start();
  std::vector<uint8_t> name(21, 0);
  std::memcpy(name.data(), "notify", 6);
  Request(0x4004, name, 1);
  const auto reset = tables->ReadFrame();
  ASSERT_EQ(IdOf(reset), 0x4006);
  EXPECT_EQ(reset.size(), 52u);
  EXPECT_EQ(KindOf(reset), 'T');
  EXPECT_EQ(ChannelOf(reset), kTableChannel);
  EXPECT_EQ(TextAt(reset, 0), "notify");
  auto rows = ReadList(*tables);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<uint32_t> items = {2000, 2000, 500};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(IdOf(rows[i]), 0x4222);
    EXPECT_EQ(At<uint32_t>(rows[i], 25), items[i]);
    EXPECT_EQ(rows[i].size(), 60u + 51 * items[i]);
    EXPECT_EQ(MoreOf(rows[i]), i < 2 ? 1 : 0);
  }
  EXPECT_EQ(TextAt(rows[1], 29), "row2000");
}

}  // namespace
}  // namespace servicehost::tradetest
