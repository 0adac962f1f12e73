// simfront as a living market: contracts generated for the clock's trading
// day and traded through the stand-ins, the funds under the stock options,
// the data files in place when simfront reports ready and rewritten on a
// new trading day, the two session modes at 03:00, the load mode, and the
// in-process interface the quote side uses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Contracts.h"
#include "DataFiles.h"
#include "Exchange.h"
#include "TraderClient.h"
#include "ctp/CtpMdApi.h"

namespace simtest {
namespace {

const std::string kProductFile = std::string(KORVANE_DIST) + "/config/simfront/instruments.csv";

// A plain TCP connection to a local port; -1 when refused.
int ConnectLocal(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Whether the peer closes the connection within the time (what it sends
// before is read and passed over).
bool ClosedByPeer(int fd, int waitMs) {
  char chunk[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return true;
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class Client>
std::vector<CThostFtdcInstrumentField> Instruments(Client& c) {
  CThostFtdcQryInstrumentField q{};
  int id = ++c.requestId;
  EXPECT_EQ(c.api->ReqQryInstrument(&q, id), 0);
  std::vector<Event> answer;
  EXPECT_TRUE(c.spi.log.Answer("OnRspQryInstrument", id, &answer));
  std::vector<CThostFtdcInstrumentField> out;
  for (const Event& e : answer)
    if (e.hasRecord) out.push_back(e.As<CThostFtdcInstrumentField>());
  return out;
}

template <class Client>
CThostFtdcDepthMarketDataField DepthOf(Client& c, const std::string& instrument) {
  CThostFtdcQryDepthMarketDataField q{};
  sim::CopyText(q.InstrumentID, instrument);
  int id = ++c.requestId;
  EXPECT_EQ(c.api->ReqQryDepthMarketData(&q, id), 0);
  std::vector<Event> answer;
  EXPECT_TRUE(c.spi.log.Answer("OnRspQryDepthMarketData", id, &answer));
  return answer.empty() || !answer[0].hasRecord ? CThostFtdcDepthMarketDataField{}
                                                 : answer[0].As<CThostFtdcDepthMarketDataField>();
}

class MdSpi : public CThostFtdcMdSpi {
 public:
  EventLog log;
  void OnFrontConnected() override { log.AddPlain("OnFrontConnected", 0); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspUserLogin", r, i, id, last);
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspSubMarketData", r, i, id, last);
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override { log.Add("OnRtnDepthMarketData", d, nullptr, 0, true); }
};

std::unique_ptr<TraderClient> Ready(SimFrontProcess& front, const char* day) {
  auto c = std::make_unique<TraderClient>("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  EXPECT_TRUE(c->Connect(front.FrontAddress()));
  Event login = c->Login("10001");
  EXPECT_EQ(login.errorId, 0) << login.errorMsg;
  EXPECT_STREQ(login.As<CThostFtdcRspUserLoginField>().TradingDay, day);
  c->Confirm("10001");
  return c;
}

TEST(LivingMarketTest, GeneratedContractsAreListedTradedAndInTheDataFiles) {
  SimFrontProcess front("", {"--instruments", kProductFile, "--trading-day", "", "--start-time", "20230601100000"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  // The data files are in place once simfront reports ready.
  std::string seed = ReadAll(front.serverConfig() + "/" + simfront::kContractSeedFile);
  std::string expiries = ReadAll(front.serverConfig() + "/" + simfront::kOptionExpiryFile);
  ASSERT_FALSE(seed.empty());
  EXPECT_NE(expiries.find("\"SHFE|O|CU|2307\",\"2023-06-26\",\"SHFE|F|CU|2307\""), std::string::npos);

  auto c = Ready(front, "20230601");
  std::set<std::string> ids;
  for (const auto& i : Instruments(*c)) {
    ids.insert(i.InstrumentID);
    EXPECT_GE(std::atoi(i.ExpireDate), 20230601) << i.InstrumentID;
    EXPECT_NE(std::string(i.ExchangeID), "SSE");
  }
  for (const char* id : {"IF2306", "IF2307", "IF2309", "IF2312", "cu2307", "SR309", "m2309", "SP a2307&a2309"})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_FALSE(ids.count("cu2305"));
  // Every futures-front contract is in the quote source's seed list.
  size_t seedLines = 0;
  for (char ch : seed) seedLines += ch == '\n';
  EXPECT_GT(seedLines, ids.size());  // the stock-option front's contracts come on top
  EXPECT_NE(seed.find("ZCE|O|SR|309C"), std::string::npos);

  // A generated contract trades.
  auto depth = DepthOf(*c, "cu2307");
  ASSERT_GT(depth.UpperLimitPrice, 0);
  auto o = MakeOrder("10001", "cu2307", '0', '0', depth.UpperLimitPrice, 2, 1);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 1), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
  EXPECT_STREQ(e.As<CThostFtdcTradeField>().InstrumentID, "cu2307");
  EXPECT_STREQ(e.As<CThostFtdcTradeField>().TradingDay, "20230601");
}

// The shipped settings on the generated listing of a Saturday: the trading
// day is Monday's, and account 10001's positions of earlier days are on
// contracts listed that day (copper's and meal's nearest months), opened
// two and three trading days before it.
TEST(LivingMarketTest, ShippedPositionsAreOnListedContractsOfASaturdaysTradingDay) {
  SimFrontProcess front("", {"--instruments", kProductFile, "--trading-day", "", "--start-time", "20261219100000"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  auto c = Ready(front, "20261221");
  std::set<std::string> listed;
  for (const auto& i : Instruments(*c)) listed.insert(i.InstrumentID);
  CThostFtdcQryInvestorPositionDetailField q{};
  const int id = ++c->requestId;
  ASSERT_EQ(c->api->ReqQryInvestorPositionDetail(&q, id), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c->spi.log.Answer("OnRspQryInvestorPositionDetail", id, &answer));
  std::map<std::string, std::string> held;  // contract -> "<direction> <lots> <open date>"
  for (const Event& e : answer) {
    if (!e.hasRecord) continue;
    const auto d = e.As<CThostFtdcInvestorPositionDetailField>();
    held[d.InstrumentID] = std::string(1, d.Direction) + " " + std::to_string(d.Volume) + " " + d.OpenDate;
    EXPECT_TRUE(listed.count(d.InstrumentID)) << d.InstrumentID << " is listed";
  }
  EXPECT_EQ(held, (std::map<std::string, std::string>{{"cu2701", "0 2 20261217"}, {"m2701", "1 5 20261216"}}));
}

// The tests' fixed list with its pinned day writes exactly the static data
// files shipped beside it (config/simfront/fixed-data).
TEST(LivingMarketTest, FixedListWritesTheShippedStaticDataFiles) {
  SimFrontProcess front;
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  for (const char* file : {simfront::kOptionExpiryFile, simfront::kContractNameFile, simfront::kContractSeedFile}) {
    std::string shipped = ReadAll(std::string(SIMFRONT_CONFIG_DIR) + "/fixed-data/" + file);
    ASSERT_FALSE(shipped.empty()) << file;
    EXPECT_EQ(ReadAll(front.serverConfig() + "/" + file), shipped) << file;
  }
}

TEST(LivingMarketTest, FundsAreListedAndPricedUnderTheStockOptions) {
  SimFrontProcess front("", {"--instruments", kProductFile, "--trading-day", "20230601"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  SoptTraderClient c("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(c.Login("20001", "sim123456", "2001").errorId, 0);
  std::set<std::string> funds;
  std::map<std::string, int> optionsOn;
  for (const CThostFtdcInstrumentField& i : Instruments(c)) {
    if (i.ProductClass == '4') funds.insert(i.InstrumentID);
    if (i.ProductClass == '6') {
      ++optionsOn[i.UnderlyingInstrID];
      EXPECT_EQ(std::string(i.InstrumentCode).substr(0, 6), std::string(i.UnderlyingInstrID));
    }
  }
  EXPECT_EQ(funds, (std::set<std::string>{"510050", "510300", "159919"}));
  for (const std::string& f : funds) EXPECT_GT(optionsOn[f], 0) << f;
  for (const char* f : {"510050", "159919"}) {
    auto d = DepthOf(c, f);
    EXPECT_GT(d.LastPrice, 1.0) << f;
    EXPECT_LT(d.BidPrice1, d.AskPrice1) << f;
    EXPECT_GT(d.BidVolume1, 0) << f;
  }
  // The market-data front quotes the funds too.
  auto factory = reinterpret_cast<CThostFtdcMdApi* (*)(const char*, bool, bool)>(
      LoadStandIn("thostmduserapi_se", CTP_MD_FACTORY_SYMBOL, &error));
  ASSERT_NE(factory, nullptr) << error;
  std::string flow = MakeTempDir();
  CThostFtdcMdApi* md = factory(flow.c_str(), false, false);
  MdSpi spi;
  md->RegisterSpi(&spi);
  std::string address = front.FrontAddress();
  md->RegisterFront(address.data());
  md->Init();
  ASSERT_TRUE(spi.log.Next("OnFrontConnected", nullptr));
  CThostFtdcReqUserLoginField r{};
  ASSERT_EQ(md->ReqUserLogin(&r, 1), 0);
  ASSERT_TRUE(spi.log.Next("OnRspUserLogin", nullptr));
  char fund[] = "510300";
  char* ids[] = {fund};
  ASSERT_EQ(md->SubscribeMarketData(ids, 1), 0);
  Event e;
  ASSERT_TRUE(spi.log.Next("OnRspSubMarketData", &e));
  EXPECT_EQ(e.errorId, 0);
  ASSERT_TRUE(spi.log.Next("OnRtnDepthMarketData", &e));
  EXPECT_STREQ(e.As<CThostFtdcDepthMarketDataField>().InstrumentID, "510300");
  EXPECT_STREQ(e.As<CThostFtdcDepthMarketDataField>().ExchangeID, "SSE");
  EXPECT_GT(e.As<CThostFtdcDepthMarketDataField>().LastPrice, 1.0);
  md->RegisterSpi(nullptr);
  md->Release();
  RemoveTree(flow);
}

// 03:00 on a Thursday: around the clock an order fills; on the exchanges'
// sessions it is refused as outside trading hours.
struct HourCase {
  const char* sessions;
  bool fills;
};
class SessionsAt3Test : public ::testing::TestWithParam<HourCase> {};

TEST_P(SessionsAt3Test, OrderAtThreeInTheMorning) {
  SimFrontProcess front("", {"--sessions", GetParam().sessions, "--start-time", "20230601030000"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  auto c = Ready(front, "20230601");
  Event status;
  ASSERT_TRUE(c->spi.log.Next("OnRtnInstrumentStatus", &status, 15000, [](const Event& x) {
    return std::string(x.As<CThostFtdcInstrumentStatusField>().InstrumentID) == "cu";
  }));
  EXPECT_EQ(status.As<CThostFtdcInstrumentStatusField>().InstrumentStatus, GetParam().fills ? '2' : '6');
  auto depth = DepthOf(*c, "cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.UpperLimitPrice, 1, 3);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 3), 0);
  Event e;
  if (GetParam().fills) {
    ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
    EXPECT_EQ(std::string(e.As<CThostFtdcTradeField>().TradeTime).substr(0, 2), "03");
  } else {
    ASSERT_TRUE(c->spi.log.Next("OnRspOrderInsert", &e));
    EXPECT_EQ(e.errorId, simfront::kErrNotTradingTime);
    ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e));
    EXPECT_EQ(e.As<CThostFtdcOrderField>().OrderStatus, '4');
    EXPECT_EQ(c->spi.log.Count("OnRtnTrade"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SessionsAt3Test,
                         ::testing::Values(HourCase{"clock", true}, HourCase{"exchange", false}),
                         [](const auto& info) { return std::string(info.param.sessions); });

// On the exchanges' sessions the market opens at 09:00: the futures front
// hears cu go from closed to continuous trading and then trades it; the
// stock-option front hears nothing of futures products.
TEST(LivingMarketTest, ExchangeSessionsOpenAtNine) {
  SimFrontProcess front("", {"--sessions", "exchange", "--start-time", "20230601085957"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  auto c = Ready(front, "20230601");
  SoptTraderClient sopt("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(sopt.Connect(front.FrontAddress()));
  ASSERT_EQ(sopt.Login("20001", "sim123456", "2001").errorId, 0);
  auto cuStatus = [](char status) {
    return [status](const Event& x) {
      auto st = x.As<CThostFtdcInstrumentStatusField>();
      return std::string(st.InstrumentID) == "cu" && st.InstrumentStatus == status;
    };
  };
  Event first;
  ASSERT_TRUE(c->spi.log.Next("OnRtnInstrumentStatus", &first, 15000, [](const Event& x) {
    return std::string(x.As<CThostFtdcInstrumentStatusField>().InstrumentID) == "cu";
  }));
  // Closed at login, then opened (on a slow machine the login may come after 09:00).
  if (first.As<CThostFtdcInstrumentStatusField>().InstrumentStatus == '6') {
    ASSERT_TRUE(c->spi.log.Next("OnRtnInstrumentStatus", nullptr, 20000, cuStatus('2')));
  } else {
    EXPECT_EQ(first.As<CThostFtdcInstrumentStatusField>().InstrumentStatus, '2');
  }
  auto depth = DepthOf(*c, "cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.UpperLimitPrice, 1, 4);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 4), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
  EXPECT_EQ(std::string(e.As<CThostFtdcTradeField>().TradeTime).substr(0, 2), "09");
  EXPECT_FALSE(sopt.spi.log.Next("OnRtnInstrumentStatus", nullptr, 0, [](const Event& x) {
    return std::string(x.As<CThostFtdcInstrumentStatusField>().ExchangeID) != "SSE" &&
           std::string(x.As<CThostFtdcInstrumentStatusField>().ExchangeID) != "SZSE";
  }));
}

// At midnight into the 16th of June cu2306 (expiring on the 15th) leaves
// the listing: sessions are closed, the libraries log in to the new day and
// the data files are rewritten. The clock starts ten minutes before and
// jumps to midnight once the first day's sessions are open.
TEST(LivingMarketTest, ANewTradingDayRollsTheListing) {
  SimFrontProcess front("", {"--instruments", kProductFile, "--trading-day", "", "--start-time", "20230615235000"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  std::string names = front.serverConfig() + "/" + simfront::kContractNameFile;
  std::string before = ReadAll(names);  // written before simfront reported ready
  // Links of the quote source's quote and history servers, opened before
  // the roll: the new day closes them as it closes the trade sessions.
  const int quoteLink = ConnectLocal(front.ports().quote);
  const int historyLink = ConnectLocal(front.ports().history);
  ASSERT_GE(quoteLink, 0);
  ASSERT_GE(historyLink, 0);
  auto c = std::make_unique<TraderClient>("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c->Connect(front.FrontAddress()));
  Event login = c->Login("10001");
  ASSERT_EQ(login.errorId, 0);
  ASSERT_STREQ(login.As<CThostFtdcRspUserLoginField>().TradingDay, "20230615");
  EXPECT_NE(before.find("\"SHFE|F|CU|2306\""), std::string::npos);
  // The clock only moves forward, to a time it can read.
  for (const char* refused : {"clock 20230615234000", "clock 2023061600", "clock 20230615256000", "clock"})
    EXPECT_EQ(front.Control(refused).rfind("ERR", 0), 0u) << refused;
  ASSERT_EQ(front.Control("clock 20230616000000"), "OK");
  ASSERT_TRUE(c->spi.log.Next("OnFrontDisconnected", nullptr, 20000));
  ASSERT_TRUE(c->spi.log.Next("OnFrontConnected", nullptr, 20000));
  login = c->Login("10001");
  ASSERT_EQ(login.errorId, 0);
  EXPECT_TRUE(ClosedByPeer(quoteLink, 20000));
  EXPECT_TRUE(ClosedByPeer(historyLink, 20000));
  ::close(quoteLink);
  ::close(historyLink);
  EXPECT_STREQ(login.As<CThostFtdcRspUserLoginField>().TradingDay, "20230616");
  std::set<std::string> ids;
  for (const auto& i : Instruments(*c)) ids.insert(i.InstrumentID);
  EXPECT_FALSE(ids.count("cu2306"));
  EXPECT_TRUE(ids.count("cu2307"));
  // The hook wrote the new day's files before the first session of the day.
  std::string now = ReadAll(names);
  EXPECT_EQ(now.find("\"SHFE|F|CU|2306\""), std::string::npos);
  EXPECT_NE(now.find("\"SHFE|F|CU|2307\""), std::string::npos);
  // The new day keeps its own flow file; the last day's is closed.
  std::set<std::string> open;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(front.pid()) + "/fd")) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(fd.path(), ec).filename().string();
    if (target.rfind("flow-", 0) == 0) open.insert(target);
  }
  EXPECT_EQ(open, (std::set<std::string>{"flow-20230616.bin"}));
}

class LoadMdSpi : public CThostFtdcMdSpi {
 public:
  EventLog log;
  std::mutex lock;
  std::condition_variable cv;
  std::map<std::string, int> depths;
  void OnFrontConnected() override { log.AddPlain("OnFrontConnected", 0); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspUserLogin", r, i, id, last);
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspSubMarketData", r, i, id, last);
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override {
    std::lock_guard<std::mutex> g(lock);
    ++depths[d->InstrumentID];
    cv.notify_all();
  }
};

TEST(LivingMarketTest, LoadModeMovesSyntheticContractsOnTheMarketDataFront) {
  SimFrontProcess front("", {"--load-contracts", "20", "--load-rate", "2000"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  std::string flow = MakeTempDir();
  auto factory = reinterpret_cast<CThostFtdcMdApi* (*)(const char*, bool, bool)>(
      LoadStandIn("thostmduserapi_se", CTP_MD_FACTORY_SYMBOL, &error));
  ASSERT_NE(factory, nullptr) << error;
  CThostFtdcMdApi* api = factory(flow.c_str(), false, false);
  LoadMdSpi spi;
  api->RegisterSpi(&spi);
  std::string address = front.FrontAddress();
  api->RegisterFront(address.data());
  api->Init();
  ASSERT_TRUE(spi.log.Next("OnFrontConnected", nullptr));
  CThostFtdcReqUserLoginField r{};
  ASSERT_EQ(api->ReqUserLogin(&r, 1), 0);
  ASSERT_TRUE(spi.log.Next("OnRspUserLogin", nullptr));
  std::vector<std::string> ids;
  for (int i = 1; i <= 20; ++i) ids.push_back((i < 10 ? "zz000" : "zz00") + std::to_string(i));
  std::vector<char*> p;
  for (auto& id : ids) p.push_back(id.data());
  ASSERT_EQ(api->SubscribeMarketData(p.data(), static_cast<int>(p.size())), 0);
  {
    // Every synthetic contract moves, over and over.
    std::unique_lock<std::mutex> g(spi.lock);
    ASSERT_TRUE(spi.cv.wait_for(g, std::chrono::seconds(20), [&] {
      if (spi.depths.size() < ids.size()) return false;
      for (auto& [id, n] : spi.depths)
        if (n < 5) return false;
      return true;
    }));
  }
  // Listed on the futures front, but quoted only.
  auto c = Ready(front, "20230601");
  std::set<std::string> listed;
  for (const auto& i : Instruments(*c)) listed.insert(i.InstrumentID);
  EXPECT_TRUE(listed.count("zz0020"));
  EXPECT_FALSE(listed.count("zz0021"));
  auto o = MakeOrder("10001", "zz0001", '0', '0', 6000, 1, 2);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 2), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.errorId, 16);
  // The control port reports and changes the load.
  EXPECT_EQ(front.Control("load").rfind("OK contracts 20 rate 2000 sustained ", 0), 0u) << front.Control("load");
  EXPECT_EQ(front.Control("load 6000 10").rfind("ERR", 0), 0u);
  EXPECT_EQ(front.Control("load 10 300000").rfind("ERR", 0), 0u);
  EXPECT_EQ(front.Control("load 5 100"), "OK");
  EXPECT_EQ(front.Control("load").rfind("OK contracts 5 rate 100 ", 0), 0u);
  EXPECT_EQ(front.Control("load off"), "OK");
  api->RegisterSpi(nullptr);
  api->Release();
  RemoveTree(flow);
}

// The in-process interface the quote side serves from.
class Collector : public simfront::PriceListener {
 public:
  void OnPrices(const simfront::PriceUpdate* updates, size_t count) override {
    std::lock_guard<std::mutex> g(lock);
    for (size_t i = 0; i < count; ++i) last[updates[i].instrumentId] = updates[i].state;
    cv.notify_all();
  }
  std::mutex lock;
  std::condition_variable cv;
  std::map<std::string, simfront::PriceState> last;
};

TEST(MarketSourceTest, ListingPricesPeriodsAndListeners) {
  simfront::InstrumentCatalog fixed;
  std::string error;
  ASSERT_TRUE(simfront::LoadInstruments(std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv", &fixed, &error));
  for (simfront::SessionMode mode : {simfront::SessionMode::Clock, simfront::SessionMode::Exchange}) {
    std::string dir = MakeTempDir();
    simfront::SimSettings settings;
    settings.tickMs = 20;
    settings.tradingDay = "20230601";
    settings.sessions = mode;
    simfront::SimClock clock;
    ASSERT_TRUE(clock.StartAt("20230601100000"));  // inside the exchanges' morning session
    simfront::Exchange exchange(settings, [&](int) { return fixed; }, clock, dir);
    ASSERT_TRUE(exchange.Start(&error)) << error;
    simfront::MarketSource& source = exchange;
    EXPECT_EQ(source.TradingDay(), 20230601);
    auto contracts = source.Contracts();
    ASSERT_EQ(contracts.size(), fixed.instruments.size());
    bool seen = false;
    for (const auto& l : contracts) {
      if (l.instrumentId != "SR401C6000") continue;
      seen = true;
      EXPECT_EQ(l.quoteCode, "ZCE|O|SR|401C6000");
      EXPECT_EQ(l.seriesCode, "ZCE|O|SR|401");
      EXPECT_EQ(l.underlyingCode, "ZCE|F|SR|401");
      EXPECT_EQ(l.callPut, 'C');
      EXPECT_EQ(l.strike, 6000);
      EXPECT_EQ(l.expireDate, 20231208);
    }
    EXPECT_TRUE(seen);
    auto periods = source.TradingPeriods("cu2309");
    if (mode == simfront::SessionMode::Clock) {
      ASSERT_EQ(periods.size(), 1u);
      EXPECT_EQ(periods[0].start, 0);
      EXPECT_EQ(periods[0].end, 1440);
    } else {
      EXPECT_GT(periods.size(), 1u);
    }
    Collector collector;
    int id = source.AddListener(&collector);
    {
      std::unique_lock<std::mutex> g(collector.lock);
      ASSERT_TRUE(collector.cv.wait_for(g, std::chrono::seconds(10), [&] { return collector.last.count("au2312"); }));
      EXPECT_GT(collector.last["au2312"].last, 0);
      EXPECT_EQ(collector.last["au2312"].stamp.date, 20230601);
    }
    simfront::PriceState now;
    ASSERT_TRUE(source.Snapshot("m2309", &now));
    EXPECT_GT(now.last, 0);
    EXPECT_LT(now.bid[0], now.ask[0]);
    EXPECT_FALSE(source.Snapshot("nothing", &now));
    source.RemoveListener(id);
    exchange.Stop();
    RemoveTree(dir);
  }
}

// The two indexes of both lists: listed to the quote side under their
// INDEX key texts and moved by the walk, without a book.
TEST(MarketSourceTest, IndexesAreListedAndQuotedWithoutABook) {
  simfront::ProductFile products;
  std::string error;
  ASSERT_TRUE(simfront::LoadProductFile(kProductFile, &products, &error)) << error;
  simfront::InstrumentCatalog fixed;
  ASSERT_TRUE(simfront::LoadInstruments(std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv", &fixed, &error)) << error;
  const simfront::InstrumentCatalog lists[] = {simfront::GenerateContracts(products, 20230601, 1), fixed};
  for (const simfront::InstrumentCatalog& listed : lists) {
    std::string dir = MakeTempDir();
    simfront::SimSettings settings;
    settings.tickMs = 20;
    settings.tradingDay = "20230601";
    simfront::SimClock clock;
    ASSERT_TRUE(clock.StartAt("20230601100000"));
    simfront::Exchange exchange(settings, [&](int) { return listed; }, clock, dir);
    ASSERT_TRUE(exchange.Start(&error)) << error;
    simfront::MarketSource& source = exchange;
    std::map<std::string, std::string> indexes;  // id -> key text
    for (const auto& l : source.Contracts())
      if (l.quoteCode.find("|INDEX|") != std::string::npos) indexes[l.instrumentId] = l.quoteCode;
    EXPECT_EQ(indexes, (std::map<std::string, std::string>{{"000001", "SSE|T|INDEX|000001"},
                                                           {"399001", "SZSE|T|INDEX|399001"}}));
    Collector collector;
    const int id = source.AddListener(&collector);
    {
      std::unique_lock<std::mutex> g(collector.lock);
      ASSERT_TRUE(collector.cv.wait_for(g, std::chrono::seconds(10), [&] {
        return collector.last.count("000001") && collector.last.count("399001");
      }));
      EXPECT_GT(collector.last["000001"].last, 3000);
      EXPECT_GT(collector.last["399001"].last, 9000);
      EXPECT_EQ(collector.last["000001"].levels, 0) << "an index has neither bids nor asks";
    }
    source.RemoveListener(id);
    exchange.Stop();
    RemoveTree(dir);
  }
}

// An index is no contract of a trade front: not listed, its order refused
// as an unknown contract (16); the control port still sets its price.
TEST(LivingMarketTest, IndexesAreNeverListedToATradeFrontNorTraded) {
  SimFrontProcess front("", {"--instruments", kProductFile, "--trading-day", "20230601"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  const std::string seed = ReadAll(front.serverConfig() + "/" + simfront::kContractSeedFile);
  EXPECT_NE(seed.find("SSE|T|INDEX|000001\r\n"), std::string::npos);
  EXPECT_NE(seed.find("SZSE|T|INDEX|399001\r\n"), std::string::npos);
  SoptTraderClient sopt("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(sopt.Connect(front.FrontAddress()));
  ASSERT_EQ(sopt.Login("20001", "sim123456", "2001").errorId, 0);
  std::set<std::string> spot;
  for (const CThostFtdcInstrumentField& i : Instruments(sopt))
    if (i.ProductClass == '4') spot.insert(i.InstrumentID);
  EXPECT_EQ(spot, (std::set<std::string>{"510050", "510300", "159919"}));
  CThostFtdcQryProductField p{};
  const int id = ++sopt.requestId;
  ASSERT_EQ(sopt.api->ReqQryProduct(&p, id), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(sopt.spi.log.Answer("OnRspQryProduct", id, &answer));
  for (const Event& a : answer) EXPECT_STRNE(a.As<CThostFtdcProductField>().ProductID, "INDEX");

  auto c = Ready(front, "20230601");
  auto o = MakeOrder("10001", "000001", '0', '0', 3300, 1, 1);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 1), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.errorId, 16);
  // Listed at 3200: the control moves it to 3300, from where the walk goes
  // on a tick (0.01) a step, so the next read may be a step or two past it.
  EXPECT_EQ(front.Control("price 000001 3300.00"), "OK");
  EXPECT_NEAR(DepthOf(*c, "000001").LastPrice, 3300.00, 1.0);
}

// A listener may read a snapshot from inside its call, while the market
// clock and the load generator both deliver.
class ReadingListener : public simfront::PriceListener {
 public:
  explicit ReadingListener(simfront::MarketSource& s) : source(s) {}
  void OnPrices(const simfront::PriceUpdate* updates, size_t count) override {
    simfront::PriceState state;
    bool found = source.Snapshot(updates[0].instrumentId, &state);
    std::lock_guard<std::mutex> g(lock);
    for (size_t i = 0; i < count; ++i) ++seen[std::string(updates[i].instrumentId).substr(0, 2)];
    read += found ? 1 : 0;
    cv.notify_all();
  }
  simfront::MarketSource& source;
  std::mutex lock;
  std::condition_variable cv;
  std::map<std::string, int> seen;
  int read = 0;
};

TEST(MarketSourceTest, ListenerReadsSnapshotsWhileBothGeneratorsRun) {
  simfront::InstrumentCatalog fixed;
  std::string error;
  ASSERT_TRUE(simfront::LoadInstruments(std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv", &fixed, &error));
  std::string dir = MakeTempDir();
  simfront::SimSettings settings;
  settings.tickMs = 10;
  settings.tradingDay = "20230601";
  settings.loadContracts = 10;
  settings.loadRate = 20000;
  simfront::SimClock clock;
  simfront::Exchange exchange(settings, [&](int) { return fixed; }, clock, dir);
  ASSERT_TRUE(exchange.Start(&error)) << error;
  ReadingListener listener(exchange);
  int id = exchange.AddListener(&listener);
  {
    std::unique_lock<std::mutex> g(listener.lock);
    EXPECT_TRUE(listener.cv.wait_for(g, std::chrono::seconds(20), [&] {
      return listener.seen["zz"] > 5000 && listener.seen["cu"] > 20 && listener.read > 20;
    })) << "zz " << listener.seen["zz"] << " cu " << listener.seen["cu"];
  }
  exchange.RemoveListener(id);
  exchange.Stop();
  RemoveTree(dir);
}

}  // namespace
}  // namespace simtest
