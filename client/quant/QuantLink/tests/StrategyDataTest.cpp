// The strategy data between ClientLink and a running strategy: the shared
// subscriptions, the start sequence's contract frames, bar requests and
// account queries, the relays of ClientLink's records under their frame
// rules, and StrategyHost's orders, alerts, answers and positions. Each
// strategy runs the recording stand-in as its StrategyHost over the real
// pipes; ClientLink's events come from the link's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <sstream>

#include "PluginFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/StrategyPipe.h"

namespace {

using namespace qltest;
using korvane::StrategyConfig;
namespace msg = korvane::StrategyMsg;

// The contract that Load registers and Config asks for, so a test that uses it needs no
// AddContract of its own.
constexpr const char* kX = "ZCE|F|SR|2409";

// Two lower-case digits a byte; the buffer has room for them and the closing NUL. Reading through
// std::uint8_t keeps bytes from 0x80 up from being sign-extended to a longer number.
std::string ToHex(const void* data, std::size_t n) {
  std::string out;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const std::uint8_t*>(data)[i]);
    out += b;
  }
  return out;
}

// Reads the digits in pairs and drops a single one at the end: "4d4" gives the one byte 0x4d. Text
// that is not hexadecimal makes stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// One frame as the recording host noted it. A chain of 1 says that more frames of the same list
// follow, and 0 ends the list.
struct Frame {
  unsigned id = 0, count = 0, chain = 0, request = 0;
  std::string body;
};

// Records the answer blocks of events 8, 9 and 13 and the info of event 10.
class Answers final : public korvane::IQuantSpi {
 public:
  // Keeps the first four bytes of the first record in place of the pointer, since the records are
  // read only while the callback runs. A block without records leaves the text empty.
  struct Block {
    std::int32_t type;
    std::uint32_t request, count;
    std::string first;
  };
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    if (data == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (head->EventType == korvane::kQuantStages || head->EventType == korvane::kQuantEquity ||
        head->EventType == korvane::kQuantTradeList) {
      korvane::ReplyBlock b;
      std::memcpy(&b, data, sizeof b);
      blocks.push_back({head->EventType, b.RequestId, b.Count,
                        b.Records ? std::string(static_cast<const char*>(b.Records), 4) : std::string()});
    }
  }
  std::vector<Block> Blocks() {
    std::lock_guard<std::mutex> lock(mutex);
    return blocks;
  }
  std::mutex mutex;
  std::vector<Block> blocks;
};

// Each strategy gets a module file that steers its recording host, and the host writes the frames
// it receives beside it. A test starts a strategy, lets the fake link call into the plug-in
// through After, and compares the frames that came out.
class QuantLinkData : public QuantLinkPlugin {
 protected:
  void SetUp() override {
    Load(HostProgram::Recording);
    api->AddSpi(&answers);
  }
  void TearDown() override {
    // This spy is a member of the derived fixture and is destroyed before the base's members, so
    // it is unregistered here as well; the base then ends the threads.
    if (api) api->RemoveSpi(&answers);
    QuantLinkPlugin::TearDown();
  }
  // A strategy whose StrategyHost sends `steer` after the configuration's
  // answer; returns once the start sequence has run.
  std::uint32_t Start(const StrategyConfig& config, const std::string& name = "s.py", const std::string& steer = "") {
    // The position in this list is the module index that Frames, FramesOf and After take, so
    // strategies are numbered in the order of their start.
    modules.push_back(Module(name, steer));
    // A copy, because CreateStrategy takes a pointer to a configuration that is not const.
    StrategyConfig c = config;
    const std::uint32_t id = api->CreateStrategy(Wide(modules.back()).c_str(), &c);
    EXPECT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
    // The contract list's last frame has reached StrategyHost.
    const std::size_t module = modules.size() - 1;
    // Frames of the start that arrived later would otherwise be counted to the first push a test
    // makes. A start that breaks off before the closing frame runs into the timeout, so such a
    // test has to create its strategy by itself.
    EXPECT_TRUE(WaitUntil([&] {
      for (const Frame& f : FramesOf(korvane::StrategyMsg::ContractData, module))
        if (f.chain == 0) return true;
      return false;
    }));
    return id;
  }
  // Reads the whole file anew at each call, so the indexes in the result stay the same while the
  // file grows. An index with no module throws from at().
  std::vector<Frame> Frames(std::size_t module = 0) {
    std::vector<Frame> out;
    for (const std::string& line : Lines(modules.at(module) + ".frames")) {
      std::istringstream in(line);
      Frame f;
      std::string hex;
      in >> f.id >> f.count >> f.chain >> f.request >> hex;
      // A frame without a body has no fifth field; hex then stays empty and so does the body.
      f.body = FromHex(hex);
      out.push_back(f);
    }
    return out;
  }
  std::vector<Frame> FramesOf(unsigned id, std::size_t module = 0) {
    std::vector<Frame> out;
    for (const Frame& f : Frames(module))
      if (f.id == id) out.push_back(f);
    return out;
  }
  // Everything the unit sent after the push `fn`, up to the quote-step
  // frame that follows it (frames keep their order on the one pipe).
  // The mark is quote step 10's record {'Q', 1}: a push's own server-state
  // records (an account made ready, step 11) are told apart from it, also
  // when they arrive after the test looked.
  std::vector<Frame> After(const std::function<void()>& fn, std::size_t module = 0) {
    // Taken before the push, so whatever is in the file already is left out, earlier marks
    // included. A frame still on its way at this moment would be counted to the push, hence the
    // wait in Start.
    const std::size_t before = Frames(module).size();
    data.Push(fn);
    data.Push([&] { data.Events()->OnStateChange(10); });
    // The two bytes tell the mark from the other server states: step 11 sends {'Q', 2}, and an
    // account made ready starts with 'T'.
    const auto isMark = [](const Frame& f) {
      return f.id == msg::ServerState && f.body.size() >= 2 && f.body[0] == 'Q' && f.body[1] == 1;
    };
    std::vector<Frame> out;
    EXPECT_TRUE(WaitUntil([&] {
      const std::vector<Frame> all = Frames(module);
      // With 7 frames before and a push that causes two, the mark is at index 9 and frames 7 and 8
      // are returned. A push without effect gives an empty list, which proves that nothing was
      // sent and not merely that nothing had arrived yet.
      for (std::size_t i = before; i < all.size(); ++i) {
        if (!isMark(all[i])) continue;
        out.assign(all.begin() + static_cast<long>(before), all.begin() + static_cast<long>(i));
        return true;
      }
      return false;
    }));
    return out;
  }
  // The number of the latest call of that kind, or 0 when there was none. In the link's callbacks
  // 0 marks a push, so a missing query would turn the intended answer into a push.
  std::uint32_t RequestOf(const std::string& op) {
    auto calls = data.CallsOf(op);
    return calls.empty() ? 0 : calls.back().request;
  }
  // The configuration for tests about accounts: with BacktestWorker 'N' the strategy queries its
  // account at the start.
  static StrategyConfig Logged() {
    StrategyConfig c = Config("U1", "S0");
    c.BacktestWorker = 'N';
    return c;
  }
  // Sets the fields the relay tests look at and leaves the others zero. The sign is the one Config
  // uses.
  static korvane::TMatchData Fill(const char* user, const char* contract, const char* no) {
    korvane::TMatchData m{};
    std::strcpy(m.UserNo, user);
    std::strcpy(m.Sign, "S0");
    std::strcpy(m.ContractNo, contract);
    std::strcpy(m.MatchNo, no);
    m.Direct = 'B';
    m.MatchPrice = 5000;
    m.MatchQty = 1;
    return m;
  }
  // The user and the contract decide whether the relay lets the record through, and the order
  // number ties it to an insert answer.
  static korvane::TOrderData Order(const char* user, const char* contract, std::int32_t orderId) {
    korvane::TOrderData o{};
    std::strcpy(o.Insert.UserNo, user);
    std::strcpy(o.Insert.Sign, "S0");
    std::strcpy(o.Insert.ContractNo, contract);
    o.Insert.Direct = 'B';
    o.Insert.OrderQty = 1;
    o.OrderId = orderId;
    o.OrderState = '4';
    return o;
  }
  // StrategyHost's buy of one lot of kX for U1 at 5010.
  static korvane::QuantOrderReq BuyRequest() {
    // The sign stays empty here. The request goes out with the login's sign whatever stands in it,
    // as the test that fills in "host-sign" checks.
    korvane::QuantOrderReq q{};
    std::strcpy(q.UserNo, "U1");
    std::strcpy(q.Cont, kX);
    q.OrderType = '2';
    q.Direct = 'B';
    q.Offset = 'O';
    q.Hedge = 'T';
    q.OrderPrice = 5010;
    q.OrderQty = 1;
    std::strcpy(q.Remark, "1-1");
    return q;
  }
  // Builds one steering line for the recording host. The size is that of one record and n the
  // length of the whole body, which is longer than size times count when a head stands before the
  // records, as with strategy bars: 8 + 96 bytes for one record of 96.
  std::string Send(unsigned id, unsigned request, unsigned size, unsigned count, unsigned chain, const void* body,
                   std::size_t n) {
    return "send=" + std::to_string(id) + " " + std::to_string(request) + " " + std::to_string(size) + " " +
           std::to_string(count) + " " + std::to_string(chain) + " " + ToHex(body, n) + "\n";
  }

  Answers answers;
  std::vector<std::string> modules;
};

// ---- Subscriptions ----

TEST_F(QuantLinkData, TwoStrategiesOnOneContractShareItsSubscription) {
  const std::uint32_t a = Start(Config(), "a.py");
  const std::uint32_t b = Start(Config(), "b.py");
  const auto snapshots = data.CallsOf("QrySnapshots");
  ASSERT_EQ(snapshots.size(), 2u) << "each asks; ClientLink asks its server once";
  EXPECT_EQ(snapshots[0].args, kX);
  EXPECT_EQ(data.CallsOf("QryHisQuote").size(), 2u);
  api->OperateStrategy(a, 'P');
  // The check that nothing was unsubscribed means something only once the first strategy is gone,
  // so its end is awaited first.
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(a); }));
  EXPECT_TRUE(data.CallsOf("UnsubscribeQuote").empty()) << "the second strategy still uses it";
  EXPECT_TRUE(data.CallsOf("UnsubscribeHisQuote").empty());
  api->OperateStrategy(b, 'P');
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(b); }));
  // The last user's end releases the contract, with one call for the quotes and one for the
  // history and not one for each strategy.
  ASSERT_EQ(data.CallsOf("UnsubscribeQuote").size(), 1u);
  EXPECT_EQ(data.CallsOf("UnsubscribeQuote")[0].args, kX);
  EXPECT_EQ(data.CallsOf("UnsubscribeHisQuote").size(), 1u);
}

// ---- The start sequence ----

TEST_F(QuantLinkData, ContractsGoThirtyAFrameAndTheLastFrameEndsTheList) {
  struct Case {
    int contracts;
    std::vector<std::pair<unsigned, unsigned>> frames;  // count, chain
  };
  // A frame goes out as soon as it holds 30 records, still with chain 1. 35 contracts therefore
  // give 30 and 5, while exactly 30 need an empty frame with chain 0 to end the list.
  const Case cases[] = {{35, {{30, 1}, {5, 0}}}, {30, {{30, 1}, {0, 0}}}, {1, {{1, 0}}}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    StrategyConfig config = Config();
    // Config fills one entry; the count and every entry up to it are set anew here.
    config.ContCount = static_cast<std::uint32_t>(c.contracts);
    for (int i = 0; i < c.contracts; ++i) {
      const std::string code = "ZCE|F|SR|" + std::to_string(2500 + i);
      link.AddContract(code, 'F');
      std::strcpy(config.ContValue[i].ContractNo, code.c_str());
      config.ContValue[i].KLineType = 'M';
      config.ContValue[i].KLineSlice = 1;
    }
    // One module is started in each round, so the case number k is also the module index used
    // below.
    Start(config, "c" + std::to_string(k) + ".py");
    const auto frames = FramesOf(msg::ContractData, k);
    ASSERT_EQ(frames.size(), c.frames.size()) << c.contracts;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].count, c.frames[i].first) << c.contracts << " frame " << i;
      EXPECT_EQ(frames[i].chain, c.frames[i].second) << c.contracts << " frame " << i;
      EXPECT_EQ(frames[i].body.size(), frames[i].count * sizeof(korvane::ContractRecord));
    }
    // The commodity is the contract code without its last part: "ZCE|F|SR|2500" belongs to
    // "ZCE|F|SR".
    korvane::ContractRecord first;
    std::memcpy(&first, frames[0].body.data(), sizeof first);
    EXPECT_STREQ(first.ContractNo, "ZCE|F|SR|2500");
    EXPECT_STREQ(first.CommodityNo, "ZCE|F|SR");
    EXPECT_EQ(first.CommodityType, 'F');
  }
}

TEST_F(QuantLinkData, AnUnknownContractStopsTheStartWithItsText) {
  StrategyConfig config = Config();
  std::strcpy(config.ContValue[0].ContractNo, "ZCE|F|XX|0001");
  // Created without Start, which would wait in vain for the closing contract frame.
  modules.push_back(Module("u.py", ""));
  const std::uint32_t id = api->CreateStrategy(Wide(modules[0]).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  EXPECT_TRUE(FramesOf(msg::ContractData).empty()) << "no closing frame after a failure";
  ASSERT_EQ(FramesOf(msg::ControlCommand).size(), 1u);
  EXPECT_EQ(FramesOf(msg::ControlCommand)[0].body, "A");
  bool named = false;
  // The reason has to reach the user: a record of level 'E' must name the contract that was not
  // found.
  for (const auto& r : Logs(id)) named = named || (r.Level == 'E' && std::strstr(r.Text, "ZCE|F|XX|0001") != nullptr);
  EXPECT_TRUE(named);
}

TEST_F(QuantLinkData, ASpreadSendsItsRecordUnderTheStrategysTextAndOneForEachLeg) {
  // The strategy writes the spread in its own form, while ClientLink knows it under the code.
  // Subscriptions use the code, and everything sent to the host uses the strategy's text.
  const std::string text = "SPD|s|SR|2409|2501", code = "ZCE|S|SR|2409|2501";
  link.AddContract("ZCE|F|SR|2501", 'F');
  link.AddContract(code, 'S');
  link.AddSpreadDef(code, kX, "ZCE|F|SR|2501", "A-B");
  data.SetSpread(text, code);
  StrategyConfig config = Config();
  std::strcpy(config.ContValue[0].ContractNo, text.c_str());
  Start(config);
  const auto frames = FramesOf(msg::ContractData);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].count, 3u);
  std::vector<std::string> names;
  // The records lie one after another and each begins with its contract number, so the text at
  // every multiple of the record size is a name.
  for (unsigned i = 0; i < 3; ++i) names.push_back(frames[0].body.c_str() + i * sizeof(korvane::ContractRecord));
  EXPECT_EQ(names, (std::vector<std::string>{text, kX, "ZCE|F|SR|2501"}));
  ASSERT_EQ(data.CallsOf("QrySnapshots").size(), 1u) << "the legs get no quote subscription";
  EXPECT_EQ(data.CallsOf("QrySnapshots")[0].args, code);
  // A quote of ClientLink's code reaches StrategyHost under the strategy's text.
  std::vector<std::uint8_t> quote(sizeof(korvane::SnapshotBodyHead) + 2, 0);
  std::memcpy(quote.data(), code.c_str(), code.size());
  const std::uint32_t changes = 2;
  // The last four bytes of the head hold the number of changes, and one byte follows for each: 2
  // changes, 2 bytes after the head. Both have to agree, as the relay takes its length from the
  // count.
  std::memcpy(quote.data() + sizeof(korvane::SnapshotBodyHead) - 4, &changes, 4);
  quote[sizeof(korvane::SnapshotBodyHead)] = 4;
  auto sent = After([&] { data.Quotes()->OnQuote(quote.data(), 0); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, msg::SnapshotPush);
  // The name is replaced in place, so the length does not change.
  EXPECT_EQ(sent[0].body.size(), quote.size());
  EXPECT_STREQ(sent[0].body.c_str(), text.c_str());
}

// ClientLink answers a snapshot query with its 1,574-byte snapshot row,
// whose last byte (the snapshot flag, 'N') stands where a push has its change
// count: the answer goes on with no changed fields and nothing is read past
// the row (the row is allocated exactly, so the sanitizer sees an over-read).
TEST_F(QuantLinkData, ASnapshotAnswerIsTheRowWithoutChangedFields) {
  Start(Config());
  const auto queries = data.CallsOf("QrySnapshots");
  ASSERT_EQ(queries.size(), 1u);
  // The head has 1,577 bytes, and its change count starts at 1,573. That is the last byte of the
  // row, so 'N' stands at the count's first byte and the other three lie past the row.
  constexpr std::size_t kRow = sizeof(korvane::SnapshotBodyHead) - 3;  // 1,574
  std::vector<std::uint8_t> row(kRow, 0);
  std::memcpy(row.data(), kX, std::strlen(kX));
  row[kRow - 1] = 'N';
  auto sent = After([&] { data.Quotes()->OnQuote(row.data(), queries[0].request); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, msg::SnapshotAnswer);
  ASSERT_EQ(sent[0].body.size(), sizeof(korvane::SnapshotBodyHead));
  // Starts at 1, so the check fails if the copied count is not really zero.
  std::uint32_t changes = 1;
  std::memcpy(&changes, sent[0].body.data() + sizeof(korvane::SnapshotBodyHead) - 4, 4);
  EXPECT_EQ(changes, 0u);
  EXPECT_STREQ(sent[0].body.c_str(), kX);
}

// ClientLink's history callbacks name the contract alone (its 101 bytes,
// allocated exactly here): an answer's bars go out under the period its
// request asked for, a push's under the strategy's series of that contract.
TEST_F(QuantLinkData, HistoryBarsGoOutUnderTheirSeriesFromTheContractAlone) {
  StrategyConfig config = Config();
  // A slice of 5 differs from Config's 1, so a default period cannot pass for the configured one.
  config.ContValue[0].KLineType = 'M';
  config.ContValue[0].KLineSlice = 5;
  Start(config);
  const auto queries = data.CallsOf("QryHisQuote");
  ASSERT_EQ(queries.size(), 1u);
  std::vector<char> code(101, 0);
  std::memcpy(code.data(), kX, std::strlen(kX));
  std::vector<std::uint8_t> bars(2 * sizeof(korvane::CltHisQuoteData), 0);
  // The same call is made twice, with the query's own number and then with 0. The number alone
  // decides between a history answer and a push.
  for (const std::uint32_t request : {queries[0].request, 0u}) {
    auto sent = After([&] { data.Quotes()->OnHisQuote(code.data(), bars.data(), 2, request, true); });
    ASSERT_EQ(sent.size(), 1u) << request;
    EXPECT_EQ(sent[0].id, request != 0 ? msg::BarHistory : msg::BarPush);
    // One series description stands before the bars. The frame's count covers the bars alone: 2,
    // not 3.
    ASSERT_EQ(sent[0].body.size(), sizeof(korvane::SeriesDesc) + bars.size());
    korvane::SeriesDesc key;
    std::memcpy(&key, sent[0].body.data(), sizeof key);
    EXPECT_STREQ(key.ContractNo, kX);
    EXPECT_EQ(key.KLineType, 'M');
    EXPECT_EQ(std::int32_t(key.KLineSlice), 5);
    EXPECT_EQ(sent[0].count, 2u);
  }
}

TEST_F(QuantLinkData, AMainContractSendsItsRealOneAndAMovedUnderlyingIsTold) {
  const std::string main = "ZCE|Z|SR|MAIN", next = "ZCE|F|SR|2501";
  link.AddContract(main, 'Z');
  link.AddContract(next, 'F');
  data.SetVirtual(main, kX);
  struct Case {
    std::uint32_t trigger;
    bool told;  // 1136 sent; else the strategy is unloaded
  };
  const Case cases[] = {{korvane::kTriggerBars | korvane::kTriggerUnderlying, true}, {korvane::kTriggerBars, false}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    // The round before moved the main contract on, so each one puts it back to kX before its
    // strategy starts.
    data.SetVirtual(main, kX);
    StrategyConfig config = Config();
    // The trigger flags decide what a moved contract does: a strategy that asked for underlying
    // changes is told and keeps running, and one that did not is unloaded.
    config.TriggerWay = cases[k].trigger;
    std::strcpy(config.ContValue[0].ContractNo, main.c_str());
    const std::uint32_t id = Start(config, "z" + std::to_string(k) + ".py");
    const auto frames = FramesOf(msg::ContractData, k);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].count, 2u) << "the main contract and the real one";
    korvane::ContractRecord r;
    std::memcpy(&r, frames[0].body.data(), sizeof r);
    EXPECT_EQ(std::string(r.ContractNo), main);
    EXPECT_STREQ(r.RealContractNo, kX);
    EXPECT_STREQ(r.UnderlyingNo, kX);
    // The real contract's record follows directly after the main one's, so its name begins one
    // record size into the body.
    EXPECT_STREQ(frames[0].body.c_str() + sizeof r, kX);
    // The quote link's step 5 after the main contract moved on.
    data.SetVirtual(main, next);
    if (cases[k].told) {
      // Both names go into the message, the contract left and the one taken up, so the host need
      // not remember the old one.
      auto sent = After([&] { data.Events()->OnStateChange(5); }, k);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].id, msg::UnderlyingChange);
      korvane::UnderlyingChangeRecord u;
      std::memcpy(&u, sent[0].body.data(), sizeof u);
      EXPECT_EQ(std::string(u.ContractNo), main);
      EXPECT_STREQ(u.OriginCont, kX);
      EXPECT_EQ(std::string(u.NewCont), next);
    } else {
      // After cannot be used here: the unit ends, so the closing mark might not reach its host and
      // the wait would run out.
      data.Push([&] { data.Events()->OnStateChange(5); });
      ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); })) << "unloaded";
      EXPECT_TRUE(FramesOf(msg::UnderlyingChange, k).empty());
      bool said = false;
      // The logs can still be read by id after the strategy itself has gone.
      for (const auto& l : Logs(id)) said = said || std::strstr(l.Text, "Underlying mapping") != nullptr;
      EXPECT_TRUE(said);
    }
  }
}

TEST_F(QuantLinkData, BarRequestsFollowTheStartLetter) {
  struct Case {
    char letter;
    std::uint32_t count;
    std::uint8_t flag;
  };
  // Letter, expected bar count and expected flag. 'Q' takes the configured 50, 'D' sends the date
  // with a count of 0, 'A' and 'N' have fixed counts, and 'X' clears the flag.
  const Case cases[] = {{'A', 1000000, 1}, {'N', 1, 1}, {'Q', 50, 1}, {'D', 0, 1}, {'X', 0, 0}};
  StrategyConfig config = Config();
  config.ContCount = static_cast<std::uint32_t>(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string code = "ZCE|F|SR|" + std::to_string(2600 + i);
    link.AddContract(code, 'F');
    std::strcpy(config.ContValue[i].ContractNo, code.c_str());
    config.ContValue[i].KLineType = 'M';
    config.ContValue[i].KLineSlice = 5;
    config.ContValue[i].KLineStartType = cases[i].letter;
    // Each entry carries a count and a date, so the checks also show that a letter which does not
    // use them does not pass them on.
    config.ContValue[i].KLineCount = 50;
    config.ContValue[i].KLineDate = 20230601090000000ull;
  }
  Start(config);
  const auto requests = data.CallsOf("QryHisQuote");
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The request is packed: the contract takes bytes 0 to 100, the kind is at 101, the period at
    // 102, the count at 106, the flag at 110 and the date at 111. The numbers are not aligned and
    // are copied out.
    const std::string r = FromHex(requests[i].args);
    std::uint32_t count, period;
    std::uint64_t date;
    std::memcpy(&period, r.data() + 102, 4);
    std::memcpy(&count, r.data() + 106, 4);
    std::memcpy(&date, r.data() + 111, 8);
    // The requests come in the order of the configuration, which lets case i be compared with call
    // i.
    EXPECT_EQ(r.c_str(), "ZCE|F|SR|" + std::to_string(2600 + i));
    EXPECT_EQ(r[101], 'M');
    EXPECT_EQ(period, 5u);
    EXPECT_EQ(count, cases[i].count) << cases[i].letter;
    EXPECT_EQ(static_cast<std::uint8_t>(r[110]), cases[i].flag) << cases[i].letter;
    EXPECT_EQ(date, cases[i].letter == 'D' ? 20230601090000000ull : 0u) << cases[i].letter;
  }
}

TEST_F(QuantLinkData, ALoggedInAccountIsQueriedAndItsPositionAnswerMakesItReady) {
  korvane::TLoginInfo login{};
  std::strcpy(login.TradeApi, "CindralApi");
  login.IsReady = 1;
  login.LoginState = 2;
  // The login's sign differs from the "S0" in the configuration. The queries below must carry the
  // login's.
  link.SetUserLogin("U1", "SIGN1", login);
  Start(Logged());
  EXPECT_EQ(data.CallsOf("QryMoney").at(0).args, "U1|SIGN1|Base") << "a Cindral login's funds";
  EXPECT_EQ(data.CallsOf("QryOrder").at(0).args, "U1|SIGN1|");
  EXPECT_EQ(data.CallsOf("QryMatch").size(), 1u);
  EXPECT_EQ(data.CallsOf("QryExchangeState").at(0).args, "SIGN1");
  EXPECT_EQ(data.CallsOf("QryCalcParam").at(0).args, std::string("U1|SIGN1|") + kX);
  const std::uint32_t position = RequestOf("QryPosition");
  ASSERT_NE(position, 0u);
  // Not ready before the last position answer, ready after it.
  korvane::TPositionData p{};
  std::strcpy(p.UserNo, "U1");
  std::strcpy(p.Sign, "SIGN1");
  std::strcpy(p.ContractNo, kX);
  p.Direct = 'B';
  p.PositionQty = 3;
  p.PositionType = 'T';
  // More is to come (last is false), so the frame has chain 1 and the account is not reported
  // ready yet.
  auto first = After([&] { data.Trade()->OnPosition(&p, 1, position, false); });
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, msg::PositionAnswer);
  EXPECT_EQ(first[0].chain, 1u);
  // A last answer without records still sends a frame, as the host needs the chain of 0 to know
  // that the list is complete. The ready state comes after it, so the host has all positions when
  // it learns of it.
  auto last = After([&] { data.Trade()->OnPosition(nullptr, 0, position, true); });
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].id, msg::PositionAnswer);
  EXPECT_EQ(last[0].count, 0u);
  EXPECT_EQ(last[0].chain, 0u);
  // The initialiser zeroes the rest of the user field, which lets the whole record be compared
  // byte by byte.
  korvane::ServerStateRecord ready{'T', 1, "U1"};
  EXPECT_EQ(last[1].id, msg::ServerState);
  EXPECT_EQ(last[1].body, std::string(reinterpret_cast<char*>(&ready), sizeof ready));
}

// ClientLink's reader may answer a query before the call that sent it has
// returned: the history and the position answer still reach their strategy
// (its series' bars, and the account made ready for it).
TEST_F(QuantLinkData, AnswersThatComeBeforeTheirQueriesReturnReachTheStrategy) {
  korvane::TLoginInfo login{};
  login.IsReady = 1;
  login.LoginState = 2;
  link.SetUserLogin("U1", "S0", login);
  // Shared, because the posted calls may run after this hook has returned; the copies in the
  // lambdas keep the buffers alive until then.
  auto code = std::make_shared<std::vector<char>>(101, 0);
  std::memcpy(code->data(), kX, std::strlen(kX));
  auto bars = std::make_shared<std::vector<std::uint8_t>>(2 * sizeof(korvane::CltHisQuoteData), 0);
  // Called while the query is still being made, so its number is not yet known to the code that
  // asked. The answers are posted to the link's own thread, as the real reader would deliver them.
  data.OnQuery([this, code, bars](const std::string& op, std::uint32_t request) {
    std::future<void> answered;
    if (op == "QryHisQuote")
      answered = data.Post([this, code, bars, request] {
        data.Quotes()->OnHisQuote(code->data(), bars->data(), 2, request, true);
      });
    else if (op == "QryPosition")
      answered = data.Post([this, request] { data.Trade()->OnPosition(nullptr, 0, request, true); });
    else
      return;
    // The answer is handled on the link's thread unless it waits for this
    // call to return.
    answered.wait_for(std::chrono::seconds(1));
  });
  Start(Logged());
  const korvane::ServerStateRecord ready{'T', 1, "U1"};
  const std::string readyBody(reinterpret_cast<const char*>(&ready), sizeof ready);
  // Polled and not read through After, since these frames belong to the start itself and may be
  // there already.
  EXPECT_TRUE(WaitUntil([&] {
    for (const Frame& f : FramesOf(msg::ServerState))
      if (f.body == readyBody) return true;
    return false;
  })) << "the position answer made the account ready";
  EXPECT_TRUE(WaitUntil([&] { return !FramesOf(msg::BarHistory).empty(); })) << "the history's bars";
  // The hook is taken out before the test ends, so a later query does not run it.
  data.OnQuery(nullptr);
}

TEST_F(QuantLinkData, OnlyQuoteStepsTenAndElevenReachTheStrategy) {
  link.SetUser("U1", "S0", true);
  Start(Logged());
  // An unknown step sends nothing, which the empty list before the mark proves.
  auto nothing = After([&] { data.Events()->OnStateChange(12); });
  EXPECT_TRUE(nothing.empty());
  auto lost = After([&] { data.Events()->OnStateChange(11); });
  ASSERT_EQ(lost.size(), 1u);
  // The two records differ in their second byte alone: 2 for the lost link and 1 for the ready
  // one.
  korvane::ServerStateRecord down{'Q', 2, {}}, up{'Q', 1, {}};
  EXPECT_EQ(lost[0].body, std::string(reinterpret_cast<char*>(&down), sizeof down));
  // The mark After() sends is step 10 itself.
  const auto states = FramesOf(msg::ServerState);
  EXPECT_EQ(states.back().body, std::string(reinterpret_cast<char*>(&up), sizeof up));
}

TEST_F(QuantLinkData, QueriesAndAnswersAreLoggedInQuantLinksLog) {
  link.SetUser("U1", "S0", true);
  Start(Logged());
  const std::uint32_t orders = RequestOf("QryOrder"), positions = RequestOf("QryPosition");
  After([&] { data.Trade()->OnOrder(nullptr, 0, orders, true); });
  After([&] { data.Trade()->OnOrder(nullptr, 0, 4242, true); });  // nobody's request: no line
  freeAll();  // the log written out
  std::string text;
  // Read after freeAll, since a line that is missing proves nothing while others may still wait to
  // be written. Binary mode leaves the bytes as they are.
  for (const auto& entry : fs::recursive_directory_iterator(root / "log/QuantLink")) {
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file is GBK, as narrow literals here are.
  EXPECT_NE(text.find("会话号：" + std::to_string(positions) + "，请求查询资金账号U1持仓数据"), std::string::npos) << text;
  EXPECT_NE(text.find("会话号：" + std::to_string(orders) + "，收到委托数据应答，为空"), std::string::npos);
  EXPECT_EQ(text.find("会话号：4242"), std::string::npos);
}

// ---- Relays ----

TEST_F(QuantLinkData, FillsOfOneLastAnswerGoAHundredAFrame) {
  link.SetUser("U1", "S0", true);
  Start(Logged());
  // The same query is answered twice below, so its number stays known after a last answer.
  const std::uint32_t request = RequestOf("QryMatch");
  struct Case {
    std::size_t fills;
    std::vector<std::pair<unsigned, unsigned>> frames;
  };
  // 120 fills give 100 with chain 1 and 20 with chain 0. Exactly 100 give one frame with chain 0:
  // unlike the contract list, a full last frame here needs no empty one after it.
  for (const Case& c : {Case{120, {{100, 1}, {20, 0}}}, Case{100, {{100, 0}}}}) {
    std::vector<korvane::TMatchData> fills(c.fills, Fill("U1", kX, "F1"));
    auto sent = After([&] {
      data.Trade()->OnMatch(fills.data(), static_cast<std::uint16_t>(fills.size()), request, true);
    });
    ASSERT_EQ(sent.size(), c.frames.size()) << c.fills;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].id, msg::FillAnswer);
      EXPECT_EQ(sent[i].count, c.frames[i].first) << c.fills;
      EXPECT_EQ(sent[i].chain, c.frames[i].second) << c.fills;
    }
    korvane::StrategyFillRecord r;
    std::memcpy(&r, sent[0].body.data(), sizeof r);
    EXPECT_STREQ(r.MatchNo, "F1");
    EXPECT_STREQ(r.Cont, kX);
    EXPECT_EQ(r.MatchPrice, 5000);
  }
}

TEST_F(QuantLinkData, RecordsOfOtherAccountsAndContractsStayOut) {
  link.SetUser("U1", "S0", true);
  Start(Logged());
  const std::uint32_t orders = RequestOf("QryOrder");
  // A push is judged by its first record: another contract's drops the whole push.
  korvane::TOrderData mixed[2] = {Order("U1", "ZCE|F|CF|2409", 1), Order("U1", kX, 2)};
  EXPECT_TRUE(After([&] { data.Trade()->OnOrder(mixed, 2, 0, true); }).empty());
  // An answer of other accounts' orders still ends with an empty frame;
  // such a push sends nothing.
  korvane::TOrderData others[2] = {Order("U9", kX, 3), Order("U8", kX, 4)};
  // In an answer each record is judged by itself. None is left here, yet the host waits for the
  // end of its query, so the empty frame must go out.
  auto answer = After([&] { data.Trade()->OnOrder(others, 2, orders, true); });
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].id, msg::OrderAnswer);
  EXPECT_EQ(answer[0].count, 0u);
  EXPECT_EQ(answer[0].chain, 0u);
  EXPECT_TRUE(After([&] { data.Trade()->OnOrder(others, 2, 0, true); }).empty());
  // The strategy's own order push passes.
  korvane::TOrderData own = Order("U1", kX, 5);
  // The last flag is false here, and the push still ends its own list.
  auto pushed = After([&] { data.Trade()->OnOrder(&own, 1, 0, false); });
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].id, msg::OrderPush);
  EXPECT_EQ(pushed[0].chain, 0u) << "a push is a whole list";
  // 100 exchange states, none of the strategy's exchanges: one empty frame.
  std::vector<std::uint8_t> states(100 * 96, 0);
  // The states are 96 bytes each, with the exchange's name at byte 21. "XXX" matches none, so all
  // 100 are filtered out.
  for (std::size_t i = 0; i < 100; ++i) std::memcpy(&states[i * 96 + 21], "XXX", 3);
  const std::uint32_t exchangeRequest = RequestOf("QryExchangeState");
  auto exchange = After([&] { data.Trade()->OnExchangeState(states.data(), 100, exchangeRequest, true); });
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_EQ(exchange[0].id, msg::ExchangeStateAnswer);
  EXPECT_EQ(exchange[0].count, 0u);
  EXPECT_EQ(exchange[0].chain, 0u);
  // Funds: another account's push sends nothing; in a call of the strategy's
  // account and another's only the strategy's record goes.
  korvane::TMoneyData funds[2]{};
  std::strcpy(funds[0].UserNo, "U9");
  EXPECT_TRUE(After([&] { data.Trade()->OnMoney(funds, 1, 0, true); }).empty());
  // The first record is reused for the strategy's account, and the other account moves to the
  // second place.
  std::strcpy(funds[0].UserNo, "U1");
  funds[0].Equity = 123.0;
  std::strcpy(funds[1].UserNo, "U9");
  auto money = After([&] { data.Trade()->OnMoney(funds, 2, 0, true); });
  ASSERT_EQ(money.size(), 1u);
  EXPECT_EQ(money[0].id, msg::FundData);
  ASSERT_EQ(money[0].count, 1u);
  korvane::StrategyMoneyRecord m;
  std::memcpy(&m, money[0].body.data(), sizeof m);
  EXPECT_STREQ(m.UserNo, "U1");
  EXPECT_EQ(m.Equity, 123.0);
}

TEST_F(QuantLinkData, AnInsertAnswerBeforeItsRequestIsKnownWaitsForTheOrderRecord) {
  link.SetUser("U1", "S0", true);
  // ClientLink answers the insert from its reader before InsertOrder returns.
  data.OnInsert([&](std::uint32_t request) {
    // Push returns after the answer has been handled, so it is certain to arrive before
    // InsertOrder gives the number back.
    data.Push([&, request] { data.Trade()->OnOrderInsert(77, request, 0); });
  });
  korvane::QuantOrderReq q = BuyRequest();
  // A sign the host made up, so the check below can tell whether the login's has replaced it.
  std::strcpy(q.Sign, "host-sign");
  // 41 is the host's own request number. It has to come back in the insert answer and in the order
  // records.
  Start(Logged(), "o.py", Send(msg::OrderRequest, 41, sizeof q, 1, 0, &q, sizeof q));
  ASSERT_TRUE(WaitUntil([&] { return !data.CallsOf("InsertOrder").empty(); }));
  const std::string sent = FromHex(data.CallsOf("InsertOrder")[0].args);
  korvane::TOrderInsertReq r;
  std::memcpy(&r, sent.data(), sizeof r);
  EXPECT_STREQ(r.UserNo, "U1");
  EXPECT_STREQ(r.Sign, "S0") << "the logged-in login's sign";
  EXPECT_STREQ(r.ContractNo, kX);
  EXPECT_EQ(r.OrderWay, 'S');
  EXPECT_EQ(r.OrderType, '2');
  EXPECT_EQ(r.OrderPrice, 5010);
  EXPECT_EQ(r.OrderQty, 1);
  EXPECT_STREQ(r.Remark, "1-1");
  EXPECT_EQ(sent[182], 'N');
  EXPECT_EQ(sent[280], 'N');
  EXPECT_TRUE(FramesOf(msg::OrderInsertAnswer).empty()) << "no unit knew the request yet";
  korvane::TOrderData o = Order("U1", kX, 77);
  // The record's order number 77 matches the kept answer, and that answer holds the request the
  // strategy sent. So the late insert answer goes out first and the order follows, already under
  // number 41.
  auto claimed = After([&] { data.Trade()->OnOrder(&o, 1, 0, true); });
  ASSERT_EQ(claimed.size(), 2u);
  korvane::OrderInsertAnswerRecord a;
  ASSERT_EQ(claimed[0].id, msg::OrderInsertAnswer);
  std::memcpy(&a, claimed[0].body.data(), sizeof a);
  EXPECT_EQ(a.SessionId, 41u);
  EXPECT_EQ(a.OrderId, 77u);
  ASSERT_EQ(claimed[1].id, msg::OrderPush);
  korvane::LiveOrderRecord live;
  std::memcpy(&live, claimed[1].body.data(), sizeof live);
  EXPECT_EQ(live.SessionId, 41u) << "StrategyHost's own request number";
  EXPECT_EQ(live.OrderId, 77u);
  // Claimed once: the next record finds the order in the unit's own table.
  auto again = After([&] { data.Trade()->OnOrder(&o, 1, 0, true); });
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].id, msg::OrderPush);
}

// The insert answer and the order's first record both come from
// ClientLink's reader before InsertOrder has returned: the record goes out
// under StrategyHost's request number all the same.
TEST_F(QuantLinkData, AnOrderRecordBeforeItsInsertIsNumberedGoesOutUnderItsSession) {
  link.SetUser("U1", "S0", true);
  const korvane::TOrderData o = Order("U1", kX, 77);
  data.OnInsert([this, o](std::uint32_t request) {
    // Posted and not pushed, with the order captured by value: both calls are queued in their
    // order, and the second may outlast this hook.
    data.Post([this, request] { data.Trade()->OnOrderInsert(77, request, 0); });
    // The wait is limited because the relay may itself wait for the insert to enter its number. An
    // endless wait here would then block both sides.
    std::future<void> relayed = data.Post([this, o] { data.Trade()->OnOrder(&o, 1, 0, true); });
    // The record is relayed on the link's thread unless it waits for this
    // call to return.
    relayed.wait_for(std::chrono::seconds(1));
  });
  const korvane::QuantOrderReq q = BuyRequest();
  Start(Logged(), "o.py", Send(msg::OrderRequest, 41, sizeof q, 1, 0, &q, sizeof q));
  ASSERT_TRUE(WaitUntil([&] { return !FramesOf(msg::OrderPush).empty(); }));
  korvane::LiveOrderRecord live;
  // The first order push matters: it must carry the number already, not just a later one.
  const Frame pushed = FramesOf(msg::OrderPush)[0];
  ASSERT_EQ(pushed.body.size(), sizeof live);
  std::memcpy(&live, pushed.body.data(), sizeof live);
  EXPECT_EQ(live.OrderId, 77u);
  EXPECT_EQ(live.SessionId, 41u) << "StrategyHost's own request number";
  data.OnInsert(nullptr);
}

// Orders the strategy did not place (the trader's own, another plug-in's)
// are answered with request numbers no unit holds: their answers are not
// kept, and a strategy started later neither answers them to StrategyHost
// nor takes their orders for its own.
TEST_F(QuantLinkData, InsertAnswersOfOrdersNoStrategyPlacedAreNeitherKeptNorClaimed) {
  link.SetUser("U1", "S0", true);
  // Of the type the record count of OnOrder has, as it is passed there as well.
  constexpr std::uint16_t kManual = 400;
  data.Push([&] {
    // Orders 5000 to 5399 are answered under requests 9000 to 9399. No insert is under way, so
    // none of them can belong to a strategy.
    for (std::uint32_t i = 0; i < kManual; ++i) data.Trade()->OnOrderInsert(5000 + i, 9000 + i, 0);
  });
  EXPECT_EQ(pendingAnswers(), 0u);
  Start(Logged());
  std::vector<korvane::TOrderData> records;
  for (std::int32_t i = 0; i < kManual; ++i) records.push_back(Order("U1", kX, 5000 + i));
  const auto pushed = After([&] { data.Trade()->OnOrder(records.data(), kManual, 0, true); });
  std::size_t relayed = 0;
  for (const Frame& f : pushed) {
    ASSERT_EQ(f.id, msg::OrderPush) << "no insert answer for an order the strategy did not place";
    // 400 records may be spread over several frames, so every whole record of each is counted.
    for (std::size_t at = 0; at + sizeof(korvane::LiveOrderRecord) <= f.body.size();
         at += sizeof(korvane::LiveOrderRecord), ++relayed) {
      korvane::LiveOrderRecord live;
      std::memcpy(&live, f.body.data() + at, sizeof live);
      // Session 0 says that the order was not placed by the strategy. A record that had wrongly
      // claimed an answer would carry another number.
      EXPECT_EQ(live.SessionId, 0u) << "order " << live.OrderId << " is not the strategy's";
    }
  }
  EXPECT_EQ(relayed, kManual) << "the account's orders still reach the strategy";
  EXPECT_EQ(pendingAnswers(), 0u);
}

// While a strategy's insert is under way every answer of an unknown request
// is kept, since it may be the strategy's; once that insert has entered its
// number, the answers no unit holds are dropped and the strategy's own
// waits for its order record.
TEST_F(QuantLinkData, AnswersKeptDuringAnInsertLastOnlyWhileAUnitMayClaimThem) {
  link.SetUser("U1", "S0", true);
  data.OnInsert([this](std::uint32_t request) {
    data.Push([this, request] {
      // The foreign answer comes first and the strategy's own second. Neither number can be
      // recognised at this point, so both are kept.
      data.Trade()->OnOrderInsert(6000, 9100, 0);
      data.Trade()->OnOrderInsert(77, request, 0);
    });
  });
  const korvane::QuantOrderReq q = BuyRequest();
  Start(Logged(), "o.py", Send(msg::OrderRequest, 41, sizeof q, 1, 0, &q, sizeof q));
  ASSERT_TRUE(WaitUntil([&] { return pendingAnswers() == 2u; })) << "both came while the insert was under way";
  // The other order's record is not taken for the strategy's; it waits for
  // the insert to enter its number, so the insert is over once it is out.
  const korvane::TOrderData manual = Order("U1", kX, 6000);
  // Order 6000 matches the kept answer of request 9100, which the unit did not send. It goes out
  // as a plain push, without an insert answer.
  const auto other = After([&] { data.Trade()->OnOrder(&manual, 1, 0, true); });
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].id, msg::OrderPush);
  data.OnInsert(nullptr);
  // The next unknown answer, with no insert under way, is dropped and takes
  // the first one with it: no unit holds 9100.
  data.Push([&] { data.Trade()->OnOrderInsert(6001, 9101, 0); });
  // Of three answers one is left: 9101 is not kept, 9100 is dropped with it, and that of order 77
  // stays because the unit holds its request.
  EXPECT_EQ(pendingAnswers(), 1u);
  const korvane::TOrderData own = Order("U1", kX, 77);
  const auto claimed = After([&] { data.Trade()->OnOrder(&own, 1, 0, true); });
  ASSERT_EQ(claimed.size(), 2u);
  ASSERT_EQ(claimed[0].id, msg::OrderInsertAnswer);
  korvane::OrderInsertAnswerRecord a;
  std::memcpy(&a, claimed[0].body.data(), sizeof a);
  EXPECT_EQ(a.SessionId, 41u);
  EXPECT_EQ(a.OrderId, 77u);
  EXPECT_EQ(pendingAnswers(), 0u);
}

// A failed insert answered before its number is entered: no order record
// will ever claim it, so it is not kept for the unit's life.
TEST_F(QuantLinkData, AFailedInsertsEarlyAnswerIsNotKept) {
  link.SetUser("U1", "S0", true);
  // Atomic, since the hook sets it on the thread that makes the insert while the test polls it on
  // its own.
  std::atomic<bool> answered{false};
  data.OnInsert([this, &answered](std::uint32_t request) {
    // Order number 0 with an error. Push waits until it is handled, so when the flag is set the
    // answer has been dealt with and the count below is final.
    data.Push([this, request] { data.Trade()->OnOrderInsert(0, request, static_cast<std::uint32_t>(-1)); });
    answered = true;
  });
  const korvane::QuantOrderReq q = BuyRequest();
  Start(Logged(), "o.py", Send(msg::OrderRequest, 41, sizeof q, 1, 0, &q, sizeof q));
  ASSERT_TRUE(WaitUntil([&] { return answered.load(); }));
  EXPECT_EQ(pendingAnswers(), 0u);
  // The hook refers to a local of this test and has to be gone before that local is.
  data.OnInsert(nullptr);
}

TEST_F(QuantLinkData, TheFirstSixteenSessionPointsGoUnchanged) {
  // Two more than the record can hold. Each point has its own position and start time, so a
  // shifted or reordered copy would not compare equal.
  std::vector<korvane::TTimeSegment> points(18);
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].Position = static_cast<std::int16_t>(i);
    points[i].Start = 90000000u + static_cast<std::uint32_t>(i);
    points[i].Kind = i % 2 == 0 ? '3' : '4';
    points[i].Day = '1';
  }
  link.SetSessions("ZCE|F|SR", points, 240);
  Start(Config());
  const auto frames = FramesOf(msg::ContractData);
  ASSERT_EQ(frames.size(), 1u);
  korvane::ContractRecord r;
  std::memcpy(&r, frames[0].body.data(), sizeof r);
  EXPECT_EQ(r.SessionCount, 16u) << "the record holds 16";
  EXPECT_EQ(std::memcmp(r.Sessions, points.data(), 16 * sizeof(korvane::TTimeSegment)), 0) << "copied unchanged";
}

TEST_F(QuantLinkData, StrategyBarsMergeByStampAndDayIndex) {
  auto bar = [](std::uint32_t index, std::uint64_t stamp, double close) {
    korvane::CltHisQuoteData b{};
    b.Index = index;
    b.DateTimeStamp = stamp;
    b.Close = close;
    return b;
  };
  struct Case {
    char kind;
    std::vector<std::pair<std::uint32_t, double>> newestFirst;  // index, close
  };
  // A first bar, then: a later one (appended), the same stamp (replaces), an
  // earlier stamp (dropped), the same index with a later stamp (appended,
  // on day bars replaces).
  const Case cases[] = {{'M', {{2, 4.0}, {2, 2.5}, {1, 1.0}}}, {'D', {{2, 4.0}, {1, 1.0}}}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    std::string steer;
    std::vector<std::uint8_t> body(8 + 96);
    // One frame is an 8-byte head and one bar of 96 bytes. The lambda reuses the body, as Send
    // turns it into text at once.
    auto frame = [&](std::uint16_t id, const korvane::CltHisQuoteData& b) {
      korvane::StrategyBarsHead h{1, 1};
      std::memcpy(body.data(), &h, 8);
      std::memcpy(body.data() + 8, &b, 96);
      steer += Send(id, 0, 96, 1, 0, body.data(), body.size());
    };
    frame(msg::StrategyBars, bar(1, 100, 1.0));
    frame(msg::StrategyBar, bar(2, 200, 2.0));
    frame(msg::StrategyBar, bar(2, 200, 2.5));
    frame(msg::StrategyBar, bar(3, 50, 9.0));
    frame(msg::StrategyBar, bar(2, 300, 4.0));
    StrategyConfig config = Config();
    config.ContValue[0].KLineType = cases[k].kind;
    const std::uint32_t id = Start(config, "bars" + std::to_string(k) + ".py", steer);
    // Four events, as many as single-bar frames were sent after the first list. Reading the bars
    // earlier could meet a half-merged series.
    ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantOneBar, id); }, 20000, 4));
    korvane::CltHisQuoteData got[8]{};
    // Room for 8 where at most 3 are expected, so a bar too many shows in the count.
    const std::uint32_t n = api->GetStrategyBars(id, 0, got, 8);
    ASSERT_EQ(n, cases[k].newestFirst.size()) << cases[k].kind;
    for (std::uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(got[i].Index, cases[k].newestFirst[i].first) << cases[k].kind << " " << i;
      EXPECT_EQ(got[i].Close, cases[k].newestFirst[i].second) << cases[k].kind << " " << i;
    }
  }
}

TEST_F(QuantLinkData, TheEquityAnswerKeepsAHundredThousandRecords) {
  constexpr std::size_t kPerFrame = 481;  // 68-byte records in one frame
  std::vector<std::uint8_t> records(kPerFrame * 68, 0);
  std::string steer;
  std::size_t total = 0;
  // 207 full frames make 99,567 records, and one more would pass 100,000. All of them have chain
  // 1, so the host's list stays open.
  while (total + kPerFrame <= 100000) {
    steer += Send(msg::EquityAnswer, 9, 68, kPerFrame, 1, records.data(), records.size());
    total += kPerFrame;
  }
  // The rest up to 100,000, then 30 past it in the last frame.
  const std::size_t rest = 100000 - total + 30;
  steer += Send(msg::EquityAnswer, 9, 68, static_cast<unsigned>(rest), 0, records.data(), rest * 68);
  Start(Config(), "equity.py", steer);
  // A longer limit than usual, as several megabytes have to be read back from the steering file
  // and passed through the pipe.
  ASSERT_TRUE(WaitUntil([&] { return !answers.Blocks().empty(); }, 60000));
  EXPECT_EQ(answers.Blocks()[0].type, korvane::kQuantEquity);
  EXPECT_EQ(answers.Blocks()[0].request, 9u);
  EXPECT_EQ(answers.Blocks()[0].count, 100000u);
}

TEST_F(QuantLinkData, ChangesAndCancellationsGoToClientLinkUnderTheirRequests) {
  link.SetUser("U1", "S0", true);
  korvane::QuantModifyReq modify{};
  std::strcpy(modify.Order.UserNo, "U1");
  std::strcpy(modify.Order.Cont, kX);
  modify.Order.OrderPrice = 4990;
  modify.Order.OrderQty = 2;
  modify.OrderId = 78;
  const std::uint32_t cancel = 77;
  std::string steer = Send(msg::OrderModify, 43, sizeof modify, 1, 0, &modify, sizeof modify);
  // Sent after the change and over the same pipe, so once the cancellation has reached ClientLink
  // the change has been handled too.
  steer += Send(msg::OrderCancel, 42, 4, 1, 0, &cancel, sizeof cancel);
  Start(Logged(), "m.py", steer);
  ASSERT_TRUE(WaitUntil([&] { return !data.CallsOf("CancelOrder").empty(); }));
  EXPECT_EQ(data.CallsOf("CancelOrder")[0].args, "77");
  ASSERT_EQ(data.CallsOf("ModifyOrder").size(), 1u);
  const std::string sent = FromHex(data.CallsOf("ModifyOrder")[0].args);
  korvane::TOrderModifyReq r;
  std::memcpy(&r, sent.data(), sizeof r);
  EXPECT_EQ(r.OrderId, 78u);
  // The request had no sign; it is filled in from the login, as with an insert.
  EXPECT_STREQ(r.Insert.Sign, "S0");
  EXPECT_EQ(r.Insert.OrderPrice, 4990);
  EXPECT_EQ(r.Insert.OrderQty, 2);
  EXPECT_EQ(r.Insert.OrderWay, 0) << "a change carries no defaults";
  // ClientLink's answer to the cancellation carries StrategyHost's number.
  korvane::TOrderData o = Order("U1", kX, 77);
  // ClientLink's own number for the cancellation. The unit has to turn it back into the host's 42,
  // and since it is a known request the record goes out as an answer and not as a push.
  const std::uint32_t request = data.CallsOf("CancelOrder")[0].request;
  auto answer = After([&] { data.Trade()->OnOrder(&o, 1, request, true); });
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].id, msg::OrderAnswer);
  EXPECT_EQ(answer[0].request, 42u);
}

// ---- A strategy that takes nothing ----

// Snapshot pushes of the strategy's contract, `bytes` in all; the longest
// time one of ClientLink's callbacks spent in QuantLink.
std::chrono::milliseconds PushSnapshots(DataLink& data, std::size_t bytes) {
  std::vector<std::uint8_t> quote(sizeof(korvane::SnapshotBodyHead) + 8, 0);
  std::memcpy(quote.data(), kX, std::strlen(kX));
  const std::uint32_t changes = 8;
  std::memcpy(quote.data() + sizeof(korvane::SnapshotBodyHead) - 4, &changes, 4);
  std::chrono::steady_clock::duration longest{};
  // Each push counts with its body and 25 bytes more, so the loop ends once the sum reaches the
  // wanted amount.
  for (std::size_t sent = 0; sent < bytes; sent += quote.size() + 25) {
    // The lambda writes to a local, which relies on Push returning after it has run. The time is
    // taken inside, so waiting for the link's thread is not counted.
    data.Push([&] {
      const auto start = std::chrono::steady_clock::now();
      data.Quotes()->OnQuote(quote.data(), 0);
      longest = std::max(longest, std::chrono::steady_clock::now() - start);
    });
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

TEST_F(QuantLinkData, AStrategyThatStopsTakingFramesEndsWithoutHoldingClientLink) {
  // The steering makes the host stop reading for a minute, far longer than the unit may wait for
  // it.
  const std::uint32_t id = Start(Config(), "full.py", "stall=60000\n");
  // About 31 million bytes, far more than is likely to fit between the unit and a host that does
  // not read.
  const auto longest = PushSnapshots(data, 30u << 20);
  // About the send rule's 200 ms, with room for a busy machine.
  EXPECT_LT(longest.count(), 1500) << "a ClientLink callback waited for the strategy";
  // The unit ends the strategy by itself; the test sends no command for it.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  bool said = false;
  for (const auto& r : Logs(id))
    said = said || (r.Level == 'E' && std::strstr(r.Text, "cannot keep up") != nullptr);
  EXPECT_TRUE(said);
}

TEST_F(QuantLinkData, ABurstTheStrategyTakesInTimeEndsNothing) {
  link.SetUser("U1", "S0", true);
  const std::uint32_t id = Start(Config(), "burst.py");
  PushSnapshots(data, 4u << 20);
  // The mark follows the last snapshot in the same pipe, so an empty push serves as a wait for all
  // that went before.
  After([] {});  // every snapshot has reached StrategyHost
  EXPECT_EQ(State(id), '0');
  for (const auto& r : Logs(id)) EXPECT_NE(r.Level, 'E') << r.Text;
}

// ---- StrategyHost's messages ----

TEST_F(QuantLinkData, AnOrderNoticeAlertIsBroadcastInGbkWithLevelTwo) {
  korvane::StrategyAlertRecord alert{};
  alert.Kind = 'N';
  std::strcpy(alert.Time, "2023-06-01 09:30:00");
  // StrategyHost's texts are UTF-8 (narrow literals here are GBK).
  std::strcpy(alert.Text, reinterpret_cast<const char*>(u8"策略发单[1][1-1]: 买开 1"));
  // Sent with request number 0, since the host raises a notice by itself and nobody asked for it.
  Start(Config(), "n.py", Send(msg::AlertNotice, 0, sizeof alert, 1, 0, &alert, sizeof alert));
  ASSERT_TRUE(WaitUntil([&] { return !data.CommonUIBlocks().empty(); }));
  const std::string block = data.CommonUIBlocks()[0];
  // The block holds the kind at byte 0, the time at 4, the level at 25 and the text at 33. The
  // level is not aligned, so it is copied out.
  std::uint32_t kind, level;
  std::memcpy(&kind, block.data(), 4);
  std::memcpy(&level, block.data() + 25, 4);
  EXPECT_EQ(kind, 0x10000u);
  EXPECT_EQ(level, 2u);
  EXPECT_STREQ(block.c_str() + 4, "2023-06-01 09:30:00");
  // The expected bytes are written as escapes, so the check does not depend on the character set
  // this source is compiled with.
  EXPECT_EQ(std::string(block.c_str() + 33), "\xB2\xDF\xC2\xD4\xB7\xA2\xB5\xA5[1][1-1]: \xC2\xF2\xBF\xAA 1")
      << "GBK";
}

TEST_F(QuantLinkData, AnswerListsCollectUntilTheirLastFrameAndANewRequestReplacesThem) {
  std::string steer;
  std::vector<std::uint8_t> stage(69 * 3, 0);
  // The first byte of each record tells them apart: 'a', 'b' and 'c'.
  for (int i = 0; i < 3; ++i) stage[i * 69] = static_cast<std::uint8_t>('a' + i);
  steer += Send(msg::StageAnswer, 5, 69, 2, 1, stage.data(), 69 * 2);
  // Byte 138 is the start of the third record, 2 * 69. With chain 0 it completes the list of
  // request 5, which then has 3 records.
  steer += Send(msg::StageAnswer, 5, 69, 1, 0, stage.data() + 138, 69);
  // The second record is sent as a list of its own, so the new list has to start with 'b' and not
  // with what was left from request 5.
  steer += Send(msg::StageAnswer, 6, 69, 1, 0, stage.data() + 69, 69);
  Start(Config(), "r.py", steer);
  ASSERT_TRUE(WaitUntil([&] { return answers.Blocks().size() == 2; }));
  const auto blocks = answers.Blocks();
  EXPECT_EQ(blocks[0].type, korvane::kQuantStages);
  EXPECT_EQ(blocks[0].request, 5u);
  EXPECT_EQ(blocks[0].count, 3u) << "frames with Chain 1 only append";
  EXPECT_EQ(blocks[0].first[0], 'a');
  EXPECT_EQ(blocks[1].request, 6u);
  EXPECT_EQ(blocks[1].count, 1u) << "another request number starts a new list";
  EXPECT_EQ(blocks[1].first[0], 'b');
}

TEST_F(QuantLinkData, ReportRequestsCountUpAndSwitchingAccountsFollowsTheState) {
  link.SetUser("U1", "S0", true);
  link.SetUser("U2", "S2", true);
  const std::uint32_t id = Start(Logged());
  EXPECT_EQ(api->QueryReport(id, 'R'), 0);
  EXPECT_EQ(api->QueryReport(id, 'F'), 0);
  // An unknown kind of report is refused with -1, unlike an unknown strategy, for which the call
  // gives 0.
  EXPECT_EQ(api->QueryReport(id, 'Z'), -1);
  EXPECT_EQ(api->QueryReport(99, 'R'), 0) << "an unknown strategy";
  // The equity request is the later of the two, and the pipe keeps the order, so the report
  // request is there as well once this one is.
  ASSERT_TRUE(WaitUntil([&] { return !FramesOf(msg::EquityRequest).empty(); }));
  const auto report = FramesOf(msg::ReportRequest), equity = FramesOf(msg::EquityRequest);
  ASSERT_EQ(report.size(), 1u);
  // One count serves both kinds of request, which keeps every number unique within the strategy.
  EXPECT_EQ(equity[0].request, report[0].request + 1);
  EXPECT_EQ(equity[0].body, std::string(4, '\0'));
  // The account in use: nothing sent.
  std::int32_t same = -2;
  // The start value -2 is no result of the calls checked here, so a call that did not run would be
  // noticed.
  EXPECT_TRUE(After([&] { same = api->SwitchAccount(id, "U1", "S0"); }).empty());
  EXPECT_EQ(same, 0);
  // Another account: 64, then its queries.
  std::int32_t other = -2;
  auto switched = After([&] { other = api->SwitchAccount(id, "U2", "S2"); });
  EXPECT_EQ(other, 0);
  ASSERT_FALSE(switched.empty());
  // The host has to learn of the new account before the answers to its queries arrive, so this
  // frame comes first.
  EXPECT_EQ(switched[0].id, msg::SwitchUser);
  EXPECT_STREQ(switched[0].body.c_str(), "U2");
  EXPECT_EQ(data.CallsOf("QryOrder").back().args, "U2|S2|");
  // Paused: not running any more.
  api->OperateStrategy(id, 'S');
  // The pause takes effect some time after the command, and until then a switch would still be
  // accepted.
  ASSERT_TRUE(WaitUntil([&] { return State(id) == '1'; }));
  EXPECT_EQ(api->SwitchAccount(id, "U1", "S0"), -1);
}

TEST_F(QuantLinkData, StrategyPositionsFillTheInfoAndTheSummary) {
  link.SetUser("U1", "S0", true);
  korvane::StrategyPositionRow row{};
  std::strcpy(row.UserNo, "U1");
  std::strcpy(row.Cont, kX);
  // Two sets of figures: the Real fields fill the info's LongQty and LongPrice, while LongQty
  // fills StrategyLong and the summary. The values 3 and 2 differ, so a mix-up shows.
  row.RealLongQty = 3;
  row.RealLongPrice = 5001;
  row.LongQty = 2;
  row.LongTodayQty = 1;
  row.FeeTotal = 6.5;
  row.Equity = 99000;
  row.Available = 90000;
  // Sent before the positions, so the strategy is already in phase 'C' when they arrive.
  korvane::StrategyStateRecord running{1, '0', 'C'};
  std::string steer = Send(msg::StrategyStateNotice, 0, sizeof running, 1, 0, &running, sizeof running);
  steer += Send(msg::StrategyPositions, 0, sizeof row, 1, 0, &row, sizeof row);
  const std::uint32_t id = Start(Logged(), "p.py", steer);
  // Other info events may come first, so the wait asks for the one that carries the new quantity.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantInfo, id) && e.info.LongQty == 3; }));
  korvane::StrategyInfo info{};
  ASSERT_TRUE(api->GetStrategyInfo(id, &info));
  EXPECT_EQ(info.LongQty, 3);
  EXPECT_EQ(info.LongPrice, 5001);
  EXPECT_EQ(info.StrategyLong, 2);
  EXPECT_EQ(info.FeeTotal, 6.5);
  EXPECT_EQ(info.Equity, 99000);
  EXPECT_EQ(info.Available, 90000);
  // Waited for separately, since the info event does not say that the summary has been merged yet.
  ASSERT_TRUE(WaitUntil([&] { return api->GetPositionSummaryCount() == 1; }));
  korvane::PositionSummary s{};
  ASSERT_EQ(api->GetPositionSummaries(0, &s, 1), 1u);
  EXPECT_STREQ(s.UserNo, "U1");
  // The host's row sets no sign; the summary takes it from the strategy's account.
  EXPECT_STREQ(s.Sign, "S0");
  EXPECT_EQ(s.StrategyLong, 2u);
}

}  // namespace
