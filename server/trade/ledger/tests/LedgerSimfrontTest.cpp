// The whole order path into the trade tables: simfront as the exchange, a
// real ServiceHost with the shipped server plug-ins (AccessGateway pointed at
// simfront, MarketFeed, NativeGateway with CtpV6Gateway, TradeLedger), and
// ClientLink in this process on the real pipes. Orders sent through the link
// reach simfront through the CTP gateway; what comes back shows in the
// ledger's tables as the client queries them.
#include <gtest/gtest.h>

#include <korvane/ClientLinkApi.h>
#include <korvane/PipeRecords.h>
#include <korvane/TradeTabApi.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostedLink.h"
#include "SimfrontLaunch.h"
#include "TradeRecorder.h"

namespace {

namespace fs = std::filesystem;
using clientlink::TDataManagerApi;

constexpr int kWait = 60000;  // simfront, the gateway and the hub all start under the sanitizers

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// The built server tree under `to`, without its logs and without what the
// link's helper already put there. Binaries are linked, settings copied.
void CopyServer(const fs::path& from, const fs::path& to) {
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), from);
    if (relative == "log") {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path target = to / relative;
    if (it->is_directory()) {
      fs::create_directories(target);
    } else if (it->is_regular_file() && !fs::exists(target)) {
      const bool binary = it->path().extension() == ".so" ||
                          (fs::status(it->path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
      std::error_code error;
      if (binary) fs::create_hard_link(it->path(), target, error);
      if (!binary || error) fs::copy_file(it->path(), target);
    }
  }
}

// The shipped access settings with simfront's ephemeral ports in place of
// its shipped ones.
void PointAccessAtSimfront(const fs::path& file, const mftest::SimfrontPorts& ports) {
  std::istringstream in(ReadFile(file));
  std::string out, line;
  while (std::getline(in, line)) {
    if (line == "Port=41205") line = "Port=" + std::to_string(ports.front);
    if (line == "Port=41209") line = "Port=" + std::to_string(ports.quote);
    if (line == "Port=41210") line = "Port=" + std::to_string(ports.history);
    out += line + "\n";
  }
  std::ofstream(file, std::ios::trunc) << out;
}

// The trade calls of the link, and the sign of the session that reached
// its ready step.
class TradeCalls : public clientlink::test::TradeRecorder {
 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (login->LoginState == 8) sign_.assign(login->Sign, strnlen(login->Sign, sizeof login->Sign));
    changed_.notify_all();
  }
  // The ready session's sign; empty when none came in time.
  std::string WaitReady(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !sign_.empty(); });
    return sign_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string sign_;
};

// The table answers and change notices of the link: each answer's rows
// copied whole at the row size of the table's kind, notices counted.
class TableCalls : public korvane::ITradeViewsSpi {
 public:
  void Expect(const std::string& table, std::size_t rowSize) {
    std::lock_guard<std::mutex> lock(mutex_);
    tables_[table].rowSize = rowSize;
  }
  void OnTableClear(const char* table) override { Note(table, [](Seen& s) { ++s.clears; }); }
  void OnTableData(const char* table, std::int32_t, std::uint32_t, korvane::IDataContainer* rows,
                   std::int32_t) override {
    Note(table, [&](Seen& s) {
      s.rows.clear();
      for (int i = 0; rows != nullptr && i < rows->Count(); ++i) {
        const auto* p = static_cast<const std::uint8_t*>(rows->At(static_cast<std::uint32_t>(i)));
        s.rows.emplace_back(p, p + s.rowSize);
      }
      ++s.answers;
    });
  }
  void OnTableChanged(const char* table, std::uint32_t, korvane::IDataContainer*) override {
    Note(table, [](Seen& s) { ++s.changes; });
  }

  struct Seen {
    std::size_t rowSize = 0;
    int clears = 0, answers = 0, changes = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // of the last answer
  };
  Seen Of(const std::string& table) {
    std::lock_guard<std::mutex> lock(mutex_);
    return tables_[table];
  }
  bool WaitFor(const std::string& table, const std::function<bool(const Seen&)>& done, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(tables_[table]); });
  }

 private:
  void Note(const char* table, const std::function<void(Seen&)>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = tables_.find(table);
      if (it == tables_.end()) return;  // not one of ours
      change(it->second);
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Seen> tables_;
};

using Rows = std::vector<std::vector<std::uint8_t>>;

// The running chain, logged in on simfront's shipped account, once for the
// suite.
class Chain {
 public:
  // Empty when the chain runs, else what went wrong.
  std::string Start() {
    std::string why;
    std::map<std::string, std::string> plugins;
    for (const char* name : {"MarketFeed", "AccessGateway", "TradeLedger", "QuoteHub", "SharedServices",
                             "SettingsStore", "PriceWatch", "NativeGateway"}) {
      plugins[name] = (std::string(KORVANE_DIST) + "/server/plugins/") + name + "/" + name + ".so";
    }
    try {
      hosted = std::make_unique<clientlink::test::HostedLink>("", plugins, [&](const std::string& server) {
        StartSimfront(fs::path(server), &why);
      });
    } catch (const std::exception& e) {
      return why + e.what();
    }
    if (!why.empty()) return why;
    link().RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(&tables));
    link().RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&trade));
    link().RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&trade));
    if (!hosted->Connect(&why)) return why;
    if (!hosted->Events().WaitFor("state 10", 1, kWait)) return "no base data\n" + Logs();
    return Login();
  }
  ~Chain() {
    hosted.reset();
    mftest::EndSimfront(&simfront_);
  }

  // simfront on its shipped settings inside the installation (its quote
  // files go to the server's settings folder), on ephemeral ports, with
  // prices that move only when asked.
  void StartSimfront(const fs::path& server, std::string* why) {
    const fs::path root = server.parent_path();
    CopyServer(std::string(KORVANE_DIST) + "/server", server);
    fs::create_directories(root / "config/simfront");
    for (const char* file : {"simfront.ini", "instruments-fixed.csv"})
      fs::copy_file(fs::path(std::string(KORVANE_DIST) + "/config/simfront") / file, root / "config/simfront" / file);
    std::vector<std::string> args = {std::string(KORVANE_DIST) + "/simfront",
                                     "--settings", (root / "config/simfront/simfront.ini").string(),
                                     "--data", (root / "log/simfront").string(),
                                     "--instruments", (root / "config/simfront/instruments-fixed.csv").string(),
                                     "--trading-day", "20230601",
                                     "--tick-ms", "86400000",
                                     "--port", "0", "--tls-port", "0", "--ns-port", "0", "--control-port", "0",
                                     "--quote-port", "0", "--history-port", "0",
                                     "--xone-port", "0", "--xone-ns-port", "0", "--kingstar-port", "0",
                                     // No fixed port: the shipped cloud and UFX ports are other runs' to take.
                                     "--cloud-port", "0", "--ufx-port", "0"};
    simfrontErr_ = (root / "simfront.err").string();
    std::string line;
    mftest::SimfrontPorts ports;
    if (!mftest::LaunchSimfront(std::move(args), simfrontErr_, kWait, &simfront_, &line, &ports, why)) return;
    if (ports.front == 0 || ports.quote == 0 || ports.history == 0) {
      *why = "no ports line from simfront: " + line + ReadFile(simfrontErr_);
      return;
    }
    PointAccessAtSimfront(server / "config/AccessGateway/AccessGateway.pub", ports);
  }

  // The shipped account on simfront through CtpV6Gateway, to its ready step.
  std::string Login() {
    korvane::TTradeLoginInfo info{};
    Put(info.CompanyNo, "SIM");
    Put(info.SiteNo, "SimFront");
    Put(info.UserNo, "10001");
    // Passwords reach the hub shifted by 128 on every byte, as the login
    // window hands them over.
    const std::string password = "sim123456";
    for (std::size_t i = 0; i < password.size(); ++i)
      info.Password[i] = static_cast<char>(static_cast<unsigned char>(password[i]) + 128);
    if (link().TradeLogin(&info) != 0) return "the login was not sent";
    sign = trade.WaitReady(kWait);
    return sign.empty() ? "the login did not become ready\n" + Logs() : "";
  }

  korvane::TOrderInsertReq CopperOrder(char type, double price) const {
    korvane::TOrderInsertReq o{};
    Put(o.UserNo, "10001");
    Put(o.Sign, sign);
    Put(o.ContractNo, "SHFE|F|CU|2309");
    o.OrderType = type;
    o.ValidType = type == '1' ? '3' : '0';
    o.Direct = 'B';
    o.Offset = 'O';
    o.Hedge = 'T';
    o.OrderPrice = price;
    o.OrderQty = 1;
    o.StrategyType = 'N';
    return o;
  }
  // Sends an order and returns the id the hub gave it (0 without an answer).
  std::int32_t Insert(const korvane::TOrderInsertReq& order) {
    trade.Clear();
    std::uint32_t request = 0;
    if (link().InsertOrder(&order, &request) != 0) return 0;
    if (!trade.WaitFor("insert ", kWait)) return 0;
    for (const auto& c : trade.Calls()) {
      if (c.what.rfind("insert ", 0) == 0) return std::stoi(c.what.substr(7));
    }
    return 0;
  }

  // Opens a table and waits for its reset; false when none came.
  bool Open(const char* name, std::uint8_t kind, std::size_t rowSize) {
    tables.Expect(name, rowSize);
    korvane::TTableOpenReq req{};
    req.Kind = kind;
    Put(req.TableName, name);
    req.PushEnabled = 1;
    return link().OpenTable(&req) == 0 &&
           tables.WaitFor(name, [](const TableCalls::Seen& s) { return s.clears > 0; }, kWait);
  }
  // The table's rows, queried until `done` holds for them. The ledger tells
  // of a change only once after each query, so each further query waits for
  // that notice: nothing is polled on a clock. The count is read before the
  // query: a notice that comes between the query and its answer counts.
  Rows RowsWhen(const char* name, std::uint8_t kind, const std::function<bool(const Rows&)>& done) {
    TableCalls::Seen seen;
    for (int round = 0; round < 200; ++round) {
      const TableCalls::Seen before = tables.Of(name);
      korvane::TTableQryReq q{};
      q.Kind = kind;
      Put(q.Table, name);
      q.Param1 = 0;
      q.Param2 = 50;
      if (link().QryTable(&q) != 0 ||
          !tables.WaitFor(name, [&](const TableCalls::Seen& s) { return s.answers > before.answers; }, kWait))
        return {};
      seen = tables.Of(name);
      if (done(seen.rows)) break;
      if (!tables.WaitFor(name, [&](const TableCalls::Seen& s) { return s.changes > before.changes; }, kWait)) break;
    }
    return seen.rows;
  }

  std::string Logs() const {
    std::string all = "---- simfront\n" + ReadFile(simfrontErr_) + "---- link\n" + hosted->DataLog();
    const fs::path logs = fs::path(hosted->Install().ServerFolder()) / "log";
    if (fs::exists(logs)) {
      for (const auto& f : fs::recursive_directory_iterator(logs)) {
        if (f.is_regular_file()) all += "---- " + f.path().string() + "\n" + ReadFile(f.path());
      }
    }
    return all;
  }
  TDataManagerApi& link() { return hosted->Link(); }

  TableCalls tables;
  TradeCalls trade;  // before the link: its readers call these until they stop
  std::unique_ptr<clientlink::test::HostedLink> hosted;
  std::string sign;

 private:
  int simfront_ = -1;
  std::string simfrontErr_;
};

class LedgerOnSimfront : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    chain_ = new Chain;
    failure_ = new std::string(chain_->Start());
  }
  static void TearDownTestSuite() {
    delete chain_;
    delete failure_;
    chain_ = nullptr;
    failure_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(failure_->empty()) << *failure_; }

  Chain& c = *chain_;

 private:
  static inline Chain* chain_ = nullptr;
  static inline std::string* failure_ = nullptr;
};

korvane::TOrderData OrderRow(const std::vector<std::uint8_t>& row) {
  korvane::TOrderData order{};
  if (row.size() >= sizeof order) std::memcpy(&order, row.data(), sizeof order);
  return order;
}

korvane::TMatchData FillRow(const std::vector<std::uint8_t>& row) {
  korvane::TMatchData fill{};
  if (row.size() >= sizeof fill) std::memcpy(&fill, row.data(), sizeof fill);
  return fill;
}

// The row of order `id`, if the table lists it.
std::optional<korvane::TOrderData> Find(const Rows& rows, std::int32_t id) {
  for (const auto& r : rows) {
    const korvane::TOrderData order = OrderRow(r);
    if (order.OrderId == id) return order;
  }
  return std::nullopt;
}

// One run of the chain (each starts a whole installation) for both orders.
// A market buy fills on simfront: the order shows filled in the order table,
// and the fills table lists its fill, then the total row. A resting buy far
// below the market works in the working-order table; cancelled on simfront,
// it leaves that table and stays in the order table.
TEST_F(LedgerOnSimfront, AFilledOrderAndItsFillAndACancelledOrderShowInTheirTables) {
  ASSERT_TRUE(c.Open("orders", 0, sizeof(korvane::TOrderData))) << c.Logs();
  ASSERT_TRUE(c.Open("fills", 2, sizeof(korvane::TMatchData))) << c.Logs();
  ASSERT_TRUE(c.Open("working", 1, sizeof(korvane::TOrderData))) << c.Logs();
  const std::int32_t id = c.Insert(c.CopperOrder('1', 0));
  ASSERT_GT(id, 0) << c.Logs();

  // The broker's return ('6') may come before the fill that moves the filled
  // quantity: wait for both.
  const auto order = Find(c.RowsWhen("orders", 0, [&](const Rows& rows) {
    const auto o = Find(rows, id);
    return o && o->OrderState == '6' && o->MatchQty == 1;
  }), id);
  ASSERT_TRUE(order) << c.Logs();
  EXPECT_EQ(order->OrderState, '6') << c.Logs();
  EXPECT_EQ(+order->MatchQty, 1);
  EXPECT_GT(+order->MatchPrice, 0);
  EXPECT_STREQ(order->Insert.ContractNo, "SHFE|F|CU|2309");
  EXPECT_STREQ(order->Insert.UserNo, "10001");
  EXPECT_EQ(order->Insert.Direct, 'B');
  ASSERT_GT(std::strlen(order->OrderNo), 0u);

  const Rows fillRows = c.RowsWhen("fills", 2, [&](const Rows& rows) { return rows.size() >= 2; });
  // The day's only fill, then the total row that sums the table.
  ASSERT_EQ(fillRows.size(), 2u) << c.Logs();
  const korvane::TMatchData fill = FillRow(fillRows[0]);
  EXPECT_STREQ(fill.OrderNo, order->OrderNo);
  EXPECT_STREQ(fill.ContractNo, "SHFE|F|CU|2309");
  EXPECT_EQ(fill.Direct, 'B');
  EXPECT_EQ(fill.Offset, 'O');
  EXPECT_EQ(+fill.MatchQty, 1);
  EXPECT_DOUBLE_EQ(+fill.MatchPrice, +order->MatchPrice);
  EXPECT_GT(std::strlen(fill.MatchNo), 0u);
  const korvane::TMatchData total = FillRow(fillRows[1]);
  EXPECT_EQ(+total.MatchQty, 1);
  EXPECT_STREQ(total.MatchNo, "");
  EXPECT_DOUBLE_EQ(+total.MatchFee, +fill.MatchFee);
  // The filled order never works.
  EXPECT_FALSE(Find(c.RowsWhen("working", 1, [](const Rows&) { return true; }), id));

  const std::int32_t rest = c.Insert(c.CopperOrder('2', 61200));
  ASSERT_GT(rest, 0) << c.Logs();
  const auto resting = Find(c.RowsWhen("working", 1, [&](const Rows& rows) {
    const auto o = Find(rows, rest);
    return o && o->OrderState == '4';
  }), rest);
  ASSERT_TRUE(resting) << c.Logs();
  EXPECT_EQ(resting->OrderState, '4');

  ASSERT_EQ(c.link().CancelOrder(rest, nullptr), 0);
  const Rows left = c.RowsWhen("working", 1, [&](const Rows& rows) { return !Find(rows, rest); });
  EXPECT_FALSE(Find(left, rest)) << c.Logs();
  const auto cancelled = Find(c.RowsWhen("orders", 0, [&](const Rows& rows) {
    const auto o = Find(rows, rest);
    return o && o->OrderState == '9';
  }), rest);
  ASSERT_TRUE(cancelled) << c.Logs();
  EXPECT_EQ(cancelled->OrderState, '9');
}

}  // namespace
