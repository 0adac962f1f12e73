// Signals and orders in the test host process against QuantLink's end: the
// order request's fields and numbers, modifies and cancels, the refusals,
// the sounds' notices, the order notice, the order-insert answer, the
// history-phase order, the signals' notices, batch mode, and the switch of
// the first account while the strategy thread books.
#include <gtest/gtest.h>

#include <regex>

#include "StrategyHostRig.h"
#include "TradeRecords.h"

namespace korvane::strategyhost {
namespace {

using testing::ConfigOf;
using testing::Contract;
using testing::HostRig;
using testing::MinuteBars;
using testing::Order;
using testing::Series;
using testing::ServerState;
using testing::Slot;
using testing::TraceLines;

constexpr int kOrderWait = 30000;
constexpr const char* kOrdAp = "ZCE|F|AP|605";     // tick 1, offsets 'T'
constexpr const char* kOrdCu = "SHFE|F|CU|2309";   // tick 0.5, offsets 'T'
constexpr const char* kOrdIf = "CFFEX|F|IF|2309";  // tick 0.2, offsets 'T'
constexpr const char* kOrdM = "DCE|F|M|2405";      // tick 1, no offsets

ContractRecord OrderContract(const char* no, double tick, char coverMode) {
  ContractRecord c = Contract(no, tick);
  c.ContractSize = 10;
  c.CoverMode = coverMode;
  c.CommodityType = 'F';
  c.PricePrec = 2;
  return c;
}

std::vector<ContractRecord> OrderContracts() {
  return {OrderContract(kOrdAp, 1, 'T'), OrderContract(kOrdCu, 0.5, 'T'), OrderContract(kOrdIf, 0.2, 'T'),
          OrderContract(kOrdM, 1, 'N')};
}

// One snapshot contract, accounts A001 and A002.
StrategyConfig OrderConfig(std::uint8_t runMode, std::int8_t direct = 0) {
  StrategyConfig c = ConfigOf({}, kTriggerTrade | kTriggerConnection);
  c.SubContCount = 1;
  std::strcpy(c.SubContNo[0], kOrdAp);
  std::strcpy(c.UserNo[0], "A001");
  std::strcpy(c.UserNo[1], "A002");
  c.RunMode = runMode;
  c.Direct = direct;
  return c;
}

template <class T>
bool SendRecords(HostRig& rig, std::uint16_t id, const std::vector<T>& records, std::uint32_t request = 0) {
  return rig.ql.SendMessage(id, records.data(), records.size() * sizeof(T), sizeof(T),
                            static_cast<std::uint16_t>(records.size()), request);
}

std::string ResultOf(const std::string& trace, const std::string& op, std::size_t nth = 0) {
  auto lines = TraceLines(trace, op + " -> ");
  return nth < lines.size() ? lines[nth].substr(op.size() + 4) : "(none)";
}

// Phase 'C' after the account's connection record.
void StartLive(HostRig& rig, const StrategyConfig& config) {
  ASSERT_TRUE(rig.ql.SendConfig(config));
  ASSERT_TRUE(rig.ql.SendContracts(OrderContracts()));
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::ServerState,
                          std::vector<ServerStateRecord>{ServerState('T', 1, "A001"), ServerState('T', 1, "A002")}));
  // The state record (a worker's notices do not reach QuantLink).
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kOrderWait));
}

// Waits until the strategy log holds the text.
bool WaitStrategyLog(HostRig& rig, const std::string& text) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOrderWait);
  while (testing::ReadFile(rig.scenario + ".strategylog").find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Runs the scenario's [N] once (a quote link record) and waits until it
// has returned.
void RunSectionN(HostRig& rig) {
  const std::size_t before = TraceLines(rig.Trace(), "OnEvent -> ").size();
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::ServerState, std::vector<ServerStateRecord>{ServerState('Q', 1, "")}));
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOrderWait);
  while (TraceLines(rig.Trace(), "OnEvent -> ").size() <= before) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << rig.Trace();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(rig.Sync());
}

std::string Text(const std::uint8_t* p, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), width));
}

TEST(LiveOrders, RequestsCarryTheirFieldsNumbersAndRefusals) {
  HostRig rig(7);
  ASSERT_TRUE(rig.Start(std::string("[N]\nonce\n") +
                        "SendOrder - ZCE|F|AP|605 2 B O T 7845 2\n"    // 7-1, the golden body
                        "ModifyOrder 8 3 7846\n"                        // 7-2
                        "SendOrder A001 ZCE|F|AP|605 1 S C T 7845 1\n"  // market: price 0; 7-3
                        "SendOrder A001 ZCE|F|AP|605 2 S T T 7845 1\n"  // 'T' off SHFE and INE: 'C'
                        "SendOrder A001 DCE|F|M|2405 2 B O T 3000 1\n"  // no offsets: 'N' and 'N'
                        "SendOrder B999 ZCE|F|AP|605 2 B O T 7845 1\n"  // not the strategy's: -3
                        "ModifyOrder 5 1 7845\n"                        // filled: -6
                        "ModifyOrder 77 1 7845\n"                       // unknown: -7
                        "DeleteAllOrders - ZCE|F|AP|605\n"
                        "DeleteAllOrders - -\n"
                        "StopTrade\nSendOrder - ZCE|F|AP|605 2 B O T 7845 1\nModifyOrder 8 1 7845\n"
                        "DeleteAllOrders - -\nDeleteOrder 8\nStartTrade\n"));
  StartLive(rig, OrderConfig(3));
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::OrderAnswer,
                          std::vector<LiveOrderRecord>{
                              Order(5, '6', "A001", kOrdAp), Order(8, '4', "A001", kOrdAp),
                              Order(9, '0', "A001", kOrdAp),   // sent, not yet accepted
                              Order(10, '4', "A001", kOrdCu),  // another contract
                              Order(11, '4', "A002", kOrdAp),  // another account
                              Order(12, '9', "A001", kOrdAp),  // cancelled
                              Order(13, '3', "A001", kOrdAp, 'S'),
                          }));
  ASSERT_TRUE(rig.ql.WaitForLine("Order initialization completed!", kOrderWait));
  RunSectionN(rig);
  const std::string trace = rig.Trace();

  struct Case {
    const char* op;
    std::size_t nth;
    const char* want;
  } results[] = {
      {"SendOrder", 0, "0 7-1"}, {"ModifyOrder", 0, "? 7-2"}, {"SendOrder", 1, "0 7-3"},
      {"SendOrder", 2, "0 7-4"}, {"SendOrder", 3, "0 7-5"},   {"SendOrder", 4, "-3 -"},
      {"ModifyOrder", 1, "-6 -"}, {"ModifyOrder", 2, "-7 -"},  {"SendOrder", 5, "-5 -"},
      {"ModifyOrder", 3, "-5 -"}, {"DeleteOrder", 0, "stopped"},
  };
  for (const Case& c : results) {
    const std::string got = ResultOf(trace, c.op, c.nth);
    if (c.want[0] == '?') {
      EXPECT_EQ(got.substr(got.find(' ')), std::string(c.want + 1)) << c.op << " " << c.nth;
    } else {
      EXPECT_EQ(got, c.want) << c.op << " " << c.nth;
    }
  }

  auto orders = rig.ql.FramesOf(StrategyMsg::OrderRequest);
  ASSERT_EQ(orders.size(), 4u);
  // The golden body of the first.
  const std::uint8_t* b = orders[0].Body();
  EXPECT_EQ(orders[0].Head.FieldSize, 245u);
  EXPECT_EQ(orders[0].Head.Length, 25u + 245u);
  EXPECT_EQ(Text(b, 21), "A001");
  EXPECT_EQ(Text(b + 21, 21), "");
  EXPECT_EQ(Text(b + 42, 101), kOrdAp);
  EXPECT_EQ(b[143], '2');
  EXPECT_EQ(b[167], 'B');
  EXPECT_EQ(b[168], 'O');
  EXPECT_EQ(b[169], 'T');
  double price;
  std::memcpy(&price, b + 170, 8);
  EXPECT_DOUBLE_EQ(price, 7845.0);
  std::uint32_t qty;
  std::memcpy(&qty, b + 188, 4);
  EXPECT_EQ(qty, 2u);
  EXPECT_NE(orders[1].Line.find("1SCT 0 1"), std::string::npos) << orders[1].Line;
  EXPECT_NE(orders[2].Line.find("2SCT 7845 1"), std::string::npos) << orders[2].Line;
  EXPECT_NE(orders[3].Line.find("DCE|F|M|2405 2BNN 3000 1"), std::string::npos) << orders[3].Line;

  auto modifies = rig.ql.FramesOf(StrategyMsg::OrderModify);
  ASSERT_EQ(modifies.size(), 1u);
  EXPECT_EQ(modifies[0].Head.FieldSize, 249u);
  EXPECT_NE(modifies[0].Line.find("A001 ZCE|F|AP|605 2BOT 7846 3 id=8"), std::string::npos) << modifies[0].Line;
  EXPECT_EQ(ResultOf(trace, "ModifyOrder").substr(0, ResultOf(trace, "ModifyOrder").find(' ')),
            std::to_string(modifies[0].Head.RequestId));

  // Cancels: the contract's working orders (8 and 13), then every working
  // order of the account (8, 10 and 13); '0', final states and the other
  // account's order are passed over; nothing while trading is stopped.
  std::vector<std::string> cancels;
  for (const auto& f : rig.ql.FramesOf(StrategyMsg::OrderCancel))
    cancels.push_back(f.Line.substr(f.Line.find("cancel=") + 7));
  EXPECT_EQ(cancels, (std::vector<std::string>{"8", "13", "8", "10", "13"}));

  // Every request number is given out once, one after the other.
  std::vector<std::uint32_t> requests;
  for (const auto& f : rig.ql.Frames())
    if (f.Head.ProtocolId == StrategyMsg::OrderRequest || f.Head.ProtocolId == StrategyMsg::OrderModify ||
        f.Head.ProtocolId == StrategyMsg::OrderCancel)
      requests.push_back(f.Head.RequestId);
  ASSERT_EQ(requests.size(), 10u);
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i], requests[i - 1] + 1) << i;

  EXPECT_EQ(rig.ql.CountLines("No order account is specified!"), 1u);
  EXPECT_EQ(rig.ql.CountLines("[5] order modification failed: this status[6] does not allow modifing!"), 1u);
  // No sound files in this installation: every send, modify and cancel says
  // so, and still goes out.
  EXPECT_EQ(rig.ql.CountLines("Failed to play alerting sound when sending order!"), 4u);
  EXPECT_EQ(rig.ql.CountLines("Failed to play alerting sound when modifing order!"), 1u);
  EXPECT_EQ(rig.ql.CountLines("Failed to play alerting sound when canceling order!"), 5u);
  // Each live order's "(real)" line.
  EXPECT_EQ(rig.ql.CountLines("(real)["), 5u);
}

TEST(LiveOrders, TheInstallationsFillSoundPlays) {
  HostRig rig(7);
  std::filesystem::create_directories(rig.inst.root + "/server/config/SharedServices");
  std::filesystem::copy_file(STRATEGYHOST_FILL_WAV, rig.inst.root + "/server/config/SharedServices/Fill.wav");
  ASSERT_TRUE(rig.Start("[N]\nonce\nSendOrder - ZCE|F|AP|605 2 B O T 7845 2\n"));
  StartLive(rig, OrderConfig(3));
  RunSectionN(rig);
  EXPECT_EQ(ResultOf(rig.Trace(), "SendOrder"), "0 7-1");
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::OrderRequest).size(), 1u);
  EXPECT_EQ(rig.ql.CountLines("Failed to play alerting sound"), 0u);
}

TEST(LiveOrders, AnInsertAnswerLinksTheOrderUnderItsLocalNumber) {
  HostRig rig(7);
  ASSERT_TRUE(rig.Start("[N]\nonce\nSendOrder - ZCE|F|AP|605 2 B O T 7845 2\n[O]\nFindOrderByOrderNo 7-1\n"));
  StartLive(rig, OrderConfig(1));
  RunSectionN(rig);
  auto orders = rig.ql.FramesOf(StrategyMsg::OrderRequest);
  ASSERT_EQ(orders.size(), 1u);
  const std::uint32_t request = orders[0].Head.RequestId;
  // The order record first (no request number, no order number: no event).
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::OrderPush, std::vector<LiveOrderRecord>{Order(31, '4', "A001", kOrdAp)}));
  // Answers that link nothing: request 0, an unknown request, an unknown order.
  for (auto a : {OrderInsertAnswerRecord{0, 31}, OrderInsertAnswerRecord{request + 50, 31},
                 OrderInsertAnswerRecord{request, 99}})
    ASSERT_TRUE(SendRecords(rig, StrategyMsg::OrderInsertAnswer, std::vector<OrderInsertAnswerRecord>{a}));
  ASSERT_TRUE(rig.Sync());
  EXPECT_TRUE(TraceLines(rig.Trace(), "OnEvent C O ").empty()) << rig.Trace();
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::OrderInsertAnswer,
                          std::vector<OrderInsertAnswerRecord>{OrderInsertAnswerRecord{request, 31}}));
  ASSERT_TRUE(rig.WaitTrace("FindOrderByOrderNo -> ", kOrderWait));
  EXPECT_EQ(ResultOf(rig.Trace(), "FindOrderByOrderNo"), "31 4 0 ZCE|F|AP|605");
  EXPECT_EQ(TraceLines(rig.Trace(), "OnEvent C O ").size(), 1u);
}

TEST(LiveOrders, AHistoryOrderIsBookedAndKeepsItsLocalNumber) {
  HostRig rig(7);
  ASSERT_TRUE(rig.Start("[H]\nonce\nSendOrder - ZCE|F|AP|605 2 B O T 7845 2\nFills\n"));
  StrategyConfig c = ConfigOf({Slot(kOrdAp, 'M', 1)});
  c.RunMode = 1;
  ASSERT_TRUE(rig.ql.SendConfig(c));
  ASSERT_TRUE(rig.ql.SendBars(StrategyMsg::BarHistory, Series(kOrdAp, 'M', 1),
                              MinuteBars(2, 20230901090000000ULL, 20230901)));
  ASSERT_TRUE(rig.ql.SendContracts(OrderContracts()));
  ASSERT_TRUE(rig.ql.WaitForLine("Enter the real-time stage!", kOrderWait));
  const std::string trace = rig.Trace();
  EXPECT_EQ(ResultOf(trace, "SendOrder"), "-2 7-1");
  EXPECT_EQ(ResultOf(trace, "Fills").substr(0, 16), "1 [1BO 2@7845 re") << trace;
  EXPECT_TRUE(rig.ql.FramesOf(StrategyMsg::OrderRequest).empty());
  // Its chart mark on the bar it was booked on.
  EXPECT_EQ(rig.ql.CountLines("mark bar=1 ZCE|F|AP|605 BO 7845 2"), 1u);
  EXPECT_EQ(rig.ql.CountLines("(calc)[1]"), 1u);
}

TEST(LiveOrders, TheOrderNoticeAndTheTradeDirection) {
  HostRig rig(12);
  ASSERT_TRUE(rig.Start(std::string("[N]\nonce\n") +
                        "SendOrder - ZCE|F|AP|605 2 S O T 7845 2\n"  // short only refused: -1
                        "SendOrder - ZCE|F|AP|605 2 B O T 7845 2\n"  // 12-1
                        "SendOrder - ZCE|F|AP|605 2 S C T 7845 2\n"  // a sell-close passes: 12-2
                        "SendOrder - ZCE|F|AP|605 2 B O T 7845 2\n"  // 12-3
                        "SellShort - ZCE|F|AP|605 1 7845 0 T\n"));
  StartLive(rig, OrderConfig(5, 1));
  RunSectionN(rig);
  const std::string trace = rig.Trace();
  EXPECT_EQ(ResultOf(trace, "SendOrder", 0), "-1 -");
  EXPECT_EQ(ResultOf(trace, "SendOrder", 1), "0 12-1");
  EXPECT_EQ(ResultOf(trace, "SendOrder", 2), "0 12-2");
  EXPECT_EQ(ResultOf(trace, "SendOrder", 3), "0 12-3");
  EXPECT_EQ(rig.ql.CountLines("[INFO][12]: Failed to go short. Only going long is allowed!"), 2u);
  // The notice: one blank after the colon, two before each later part.
  EXPECT_EQ(rig.ql.CountLines(" N ["), 3u);
  EXPECT_EQ(rig.ql.CountLines("] StId[12][12-3]: ZCE|F|AP|605  Buy Open  7845.00  2  A001"), 1u);
  EXPECT_EQ(rig.ql.CountLines("] StId[12][12-2]: ZCE|F|AP|605  Sell Cover  7845.00  2  A001"), 1u);
}

TEST(Signals, RefusalsBookingAndTheLiveOrderOfASignal) {
  struct Case {
    const char* name;
    bool batch;
  } cases[] = {{"live", false}, {"optimisation worker", true}};
  for (const Case& c : cases) {
    HostRig rig(7);
    ASSERT_TRUE(rig.Start(std::string("[N]\nonce\n") +
                          "Buy - ZCE|F|AP|605 1 7845 0 T\n"            // long only refused
                          "SellShort - CFFEX|F|IF|2309 1 3501.3 0 T\n"  // not a multiple of 0.2
                          "SellShort - ZCE|F|AP|605 2 7845 0 T\n"      // booked and sent
                          "Fills\nPosition A001 ZCE|F|AP|605 T\n"))
        << c.name;
    StrategyConfig config = OrderConfig(1, 2);
    config.BacktestWorker = c.batch ? 'Y' : 'N';
    StartLive(rig, config);
    RunSectionN(rig);
    const std::string trace = rig.Trace();
    EXPECT_EQ(ResultOf(trace, "Fills").substr(0, 16), "1 [1SO 2@7845 re") << c.name << trace;
    EXPECT_EQ(ResultOf(trace, "Position"), "long 0/0 0 short 2/2 7845") << c.name;
    EXPECT_EQ(rig.ql.CountLines("[ERROR][7]: Not a multiple of the tick size!"), 1u) << c.name;
    if (!c.batch) {
      EXPECT_TRUE(WaitStrategyLog(rig, "SellShort_Open: A001,ZCE|F|AP|605,7845.000000,2")) << c.name;
      EXPECT_EQ(rig.ql.CountLines("[INFO][7]: Failed to go long. Only going short is allowed!"), 1u) << c.name;
      EXPECT_EQ(rig.ql.CountLines("(calc)["), 1u) << c.name;
      auto orders = rig.ql.FramesOf(StrategyMsg::OrderRequest);
      ASSERT_EQ(orders.size(), 1u) << c.name;
      EXPECT_NE(orders[0].Line.find("A001 ZCE|F|AP|605 2SOT 7845 2"), std::string::npos) << orders[0].Line;
    } else {
      // Only error lines reach QuantLink, no order and no debug line.
      bool configured = false;
      for (const auto& f : rig.ql.Frames()) {
        configured = configured || f.Head.ProtocolId == StrategyMsg::ConfigAnswer;
        if (configured && f.Head.ProtocolId == StrategyMsg::EZQU_TRD_LogRecordNotice)
          EXPECT_EQ(testing::LogOf(f).Level, 'E') << c.name << ": " << f.Line;
      }
      EXPECT_TRUE(rig.ql.FramesOf(StrategyMsg::OrderRequest).empty()) << c.name;
      const std::string log = testing::ReadFile(rig.scenario + ".strategylog");
      EXPECT_EQ(log.find("SellShort_Open"), std::string::npos) << log;
    }
  }
}

TEST(Signals, AnOpeningLimitRefusesWithItsNoticeAndAlert) {
  struct Case {
    const char* name;
    std::int32_t openCounts, singleCounts;
    const char* notice;
  } cases[] = {
      {"openings in a row", 2, 0, "Exceeded maximum consecutive same-direction opening positions: 2!"},
      {"openings on the bar", 0, 1, "Max entries per candle [1] exceeded for this direction!"},
  };
  for (const Case& c : cases) {
    HostRig rig(7);
    std::string scenario = "[N]\nonce\n";
    for (int i = 0; i < (c.openCounts ? 3 : 2); ++i) scenario += "Buy - ZCE|F|AP|605 1 7845 0 T\n";
    ASSERT_TRUE(rig.Start(scenario + "Fills\n")) << c.name;
    StrategyConfig config = OrderConfig(4);
    config.OpenCounts = c.openCounts;
    config.SingleCounts = c.singleCounts;
    StartLive(rig, config);
    RunSectionN(rig);
    EXPECT_EQ(ResultOf(rig.Trace(), "Fills").substr(0, 1), c.openCounts ? "2" : "1") << c.name;
    std::size_t errors = 0, alerts = 0;
    for (const auto& f : rig.ql.Frames()) {
      if (f.Line.find(c.notice) == std::string::npos) continue;
      errors += f.Head.ProtocolId == StrategyMsg::EZQU_TRD_LogRecordNotice && testing::LogOf(f).Level == 'E';
      alerts += f.Head.ProtocolId == StrategyMsg::AlertNotice && f.Line.find(" W [") != std::string::npos;
    }
    EXPECT_EQ(errors, 1u) << c.name;
    EXPECT_EQ(alerts, 1u) << c.name;
  }
}

// The first account switched back and forth while the strategy thread opens
// and closes on it: nothing stalls, and every close matches openings booked
// under the account it books with.
TEST(SignalsRace, SwitchingTheAccountWhileTheStrategyBooksKeepsClosesWithTheirOpens) {
  HostRig rig(7);
  std::string scenario = "[N]\nonce\n";
  const std::string pair = "Buy - DCE|F|M|2405 1 3000 0 T\nSell - DCE|F|M|2405 1 3001 C T\n";
  // Half of the pairs, then a hold until every switch has been sent.
  for (int i = 0; i < 75; ++i) scenario += pair;
  scenario += "waitfile " + rig.FlagPath("switched") + "\n";
  for (int i = 0; i < 75; ++i) scenario += pair;
  scenario += "Fills\n";
  ASSERT_TRUE(rig.Start(scenario));
  StrategyConfig config = OrderConfig(0);
  StartLive(rig, config);
  // The section runs on the strategy thread while the switches arrive.
  ASSERT_TRUE(SendRecords(rig, StrategyMsg::ServerState, std::vector<ServerStateRecord>{ServerState('Q', 1, "")}));
  for (int i = 0; i < 60; ++i) {
    SwitchUserRecord s;
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.UserNo, i % 2 ? "A001" : "A002");
    ASSERT_TRUE(rig.ql.SendMessage(StrategyMsg::SwitchUser, &s, sizeof s, sizeof s, 1));
  }
  rig.Raise("switched");
  ASSERT_TRUE(rig.WaitTrace("Fills -> ", kOrderWait));
  const std::string fills = ResultOf(rig.Trace(), "Fills");
  // "[<id><direct><offset> ... <account>]" per fill, then "<close id>><open index>:<qty>".
  std::map<std::uint32_t, std::string> account;  // by journal index
  std::map<std::uint32_t, std::string> byId;
  std::regex fill(R"(\[(\d+)([BS])([OCT]) (\d+)@\S+ rem=\d+ profit=\S+ (\S*)\])");
  std::map<std::uint32_t, std::uint64_t> closeQty, matchedQty;  // by close id
  std::uint32_t index = 0;
  for (auto it = std::sregex_iterator(fills.begin(), fills.end(), fill); it != std::sregex_iterator(); ++it, ++index) {
    const auto id = static_cast<std::uint32_t>(std::stoul((*it)[1]));
    account[index] = (*it)[5];
    byId[id] = (*it)[5];
    if ((*it)[3] != "O") closeQty[id] = std::stoull((*it)[4]);
  }
  ASSERT_GE(account.size(), 150u) << fills;
  std::regex match(R"( (\d+)>(\d+):(\d+))");
  std::size_t matches = 0;
  for (auto it = std::sregex_iterator(fills.begin(), fills.end(), match); it != std::sregex_iterator(); ++it) {
    const auto close = static_cast<std::uint32_t>(std::stoul((*it)[1]));
    const auto open = static_cast<std::uint32_t>(std::stoul((*it)[2]));
    EXPECT_EQ(byId[close], account[open]) << "close " << close << " matched open " << open;
    matchedQty[close] += std::stoull((*it)[3]);
    ++matches;
  }
  EXPECT_GT(matches, 0u);
  // Every booked close found the whole of its lots.
  for (const auto& [id, qty] : closeQty) EXPECT_EQ(matchedQty[id], qty) << "close " << id;
}

}  // namespace
}  // namespace korvane::strategyhost
