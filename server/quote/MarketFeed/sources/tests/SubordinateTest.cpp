// Source 0's subordinate source (source mode 2): the exchange-native codes
// of company "0101", which source each company gets, the subscriptions it
// is handed, and the snapshots that come back under our codes.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QuoteFrames.h"
#include "Subordinate.h"

namespace marketfeed {
namespace {

struct SubordinateSource : IQuoteApi {
  char type;
  std::vector<std::string>* events;
  SubordinateSource(char t, std::vector<std::string>* e) : type(t), events(e) {}
  int Open(const korvane::TQuoteAddr* a) override {
    events->push_back(std::string("open ") + type + " " + a->Ip);
    return 0;
  }
  int Close(int) override {
    events->push_back(std::string("close ") + type);
    return 0;
  }
  int Send(const char* what, const char (*keys)[101], int n) {
    std::string line = what;
    for (int i = 0; i < n; ++i) line += std::string(" ") + keys[i];
    events->push_back(line);
    return 0;
  }
  int Subscribe(const char (*keys)[101], int n) override { return Send("sub", keys, n); }
  int Unsubscribe(const char (*keys)[101], int n) override { return Send("unsub", keys, n); }
  int RequestContracts(const char*) override {
    events->push_back("contracts");
    return 0;
  }
};

class SubordinateTest : public ::testing::Test {
 protected:
  TSubordinateSource::Hooks Hooks() {
    TSubordinateSource::Hooks h;
    h.quotes = [this](const std::uint8_t* e, std::size_t n, std::uint16_t count) {
      quotes_.emplace_back(e, e + n);
      quoteCounts_.push_back(count);
    };
    h.depth = [this](const std::uint8_t* e, std::size_t n, std::uint16_t count) {
      depth_.emplace_back(e, e + n);
      depthCounts_.push_back(count);
    };
    h.contract = [this](const std::string& key) { events_.push_back("contract " + key); };
    h.contractsDone = [this] { events_.push_back("done"); };
    return h;
  }
  TSubordinateSource::Maker Maker() {
    return [this](char type, IVornApiEx*, const std::string&) -> std::unique_ptr<IQuoteApi> {
      events_.push_back(std::string("make ") + static_cast<char>('0' + type));
      return std::make_unique<SubordinateSource>(static_cast<char>('0' + type), &events_);
    };
  }
  static korvane::TQuoteAddr Address(const char* ip) {
    korvane::TQuoteAddr a{};
    std::strncpy(a.Ip, ip, sizeof a.Ip - 1);
    return a;
  }
  // A 2560 or 2561 packet as the quote book sends it.
  static std::vector<std::uint8_t> Packet(std::uint16_t command, const std::vector<std::string>& codes,
                                          std::uint16_t claimed = 0) {
    TPacketHeader h = MakeHeader(command, 0, 51, static_cast<std::uint16_t>(claimed ? claimed : codes.size()));
    std::vector<std::uint8_t> p(sizeof h + 51 * codes.size(), 0);
    std::memcpy(p.data(), &h, sizeof h);
    for (std::size_t i = 0; i < codes.size(); ++i) std::memcpy(p.data() + sizeof h + 51 * i, codes[i].data(), codes[i].size());
    return p;
  }
  // A snapshot message of the CTP source: one entry with Last.
  static std::vector<std::uint8_t> Snapshot(const char* native, double last) {
    korvane::TQuoteChangeItem item{};
    item.FieldId = korvane::kFieldLast;
    std::memcpy(item.Value, &last, 8);
    std::vector<std::uint8_t> m(256);
    m.resize(static_cast<std::size_t>(BuildSnapshotMessage(m.data(), 256, native, 20240301093000000ull, &item, 1)));
    return m;
  }

  std::vector<std::string> events_;
  std::vector<std::vector<std::uint8_t>> quotes_, depth_;
  std::vector<std::uint16_t> quoteCounts_, depthCounts_;
};

TEST_F(SubordinateTest, EachCompanyGetsItsSourceMadeOnce) {
  TSubordinateSource s(Hooks(), Maker(), "/tmp");
  EXPECT_FALSE(s.HasCtpSource());
  EXPECT_EQ(s.Open("0101", Address("127.0.0.1")), 0);
  EXPECT_TRUE(s.HasCtpSource());
  EXPECT_TRUE(s.Is0101());
  s.Close();
  EXPECT_EQ(s.Open("0101", Address("127.0.0.2")), 0);
  EXPECT_EQ(s.Open("0000", Address("127.0.0.3")), 0);
  EXPECT_FALSE(s.Is0101());
  const std::vector<std::string> want = {"make 2", "open 2 127.0.0.1", "close 2", "open 2 127.0.0.2",
                                         "make 1", "open 1 127.0.0.3"};
  EXPECT_EQ(events_, want);

  TSubordinateSource none(Hooks(), {}, "/tmp");
  EXPECT_EQ(none.Open("0101", Address("127.0.0.1")), -1);
  EXPECT_EQ(none.Subscribe({"SHFE|F|CU|2405"}, true), 0);
  EXPECT_EQ(none.RequestContracts(), -1);
}

TEST_F(SubordinateTest, SubscriptionsReachTheSourceInNativeFormFor0101) {
  TSubordinateSource s(Hooks(), Maker(), "/tmp");
  ASSERT_EQ(s.Open("0101", Address("127.0.0.1")), 0);
  events_.clear();
  EXPECT_TRUE(s.Forward(Packet(2560, {"SHFE|F|CU|2405", "DCE|Z|M|2405", "DCE|O|M|2405C3000"})));
  EXPECT_TRUE(s.Forward(Packet(2561, {"SHFE|F|CU|2405"})));
  // A record count beyond the packet: only the whole records are taken.
  EXPECT_TRUE(s.Forward(Packet(2560, {"ZCE|F|SR|405"}, 40)));
  EXPECT_FALSE(s.Forward(Packet(2880, {"ZCE|F|SR|405"})));
  EXPECT_FALSE(s.Forward(std::vector<std::uint8_t>(10, 0)));
  const std::vector<std::string> want = {"sub cu2405 m2405-C-3000", "unsub cu2405", "sub SR405"};
  EXPECT_EQ(events_, want);
  EXPECT_EQ(s.CodeOfNative("m2405-C-3000"), "DCE|O|M|2405C3000");
  EXPECT_EQ(s.CodeOfNative("zn2405"), "");

  // The older protocol's source takes our codes as they are.
  ASSERT_EQ(s.Open("0000", Address("127.0.0.1")), 0);
  events_.clear();
  s.Forward(Packet(2560, {"SHFE|F|CU|2405"}));
  EXPECT_EQ(events_, std::vector<std::string>{"sub SHFE|F|CU|2405"});
}

TEST_F(SubordinateTest, SnapshotsComeBackUnderOurCodesWithTheirBook) {
  TSubordinateSource s(Hooks(), Maker(), "/tmp");
  ASSERT_EQ(s.Open("0101", Address("127.0.0.1")), 0);
  s.Subscribe({"SHFE|F|CU|2405"}, true);

  korvane::TDepth bid{}, ask{};
  bid.Levels[0] = {70000, 3};  // the best level follows the snapshot
  bid.Levels[1] = {69990, 5};
  ask.Levels[2] = {70030, 7};
  const std::vector<std::uint8_t> m = Snapshot("cu2405", 70010);
  s.OnSnapshot(m.data(), static_cast<int>(m.size()), &bid, &ask);
  ASSERT_EQ(quotes_.size(), 1u);
  EXPECT_EQ(quoteCounts_[0], 1);
  const std::string key = "SHFE|F|CU|2405";
  const std::vector<std::uint8_t>& q = quotes_[0];
  ASSERT_EQ(q.size(), 1 + key.size() + 9 + 9u);
  EXPECT_EQ(q[0], key.size());
  EXPECT_EQ(std::string(q.begin() + 1, q.begin() + 1 + static_cast<long>(key.size())), key);
  // The change (stamp, count, items) as the source gave it.
  EXPECT_TRUE(std::equal(q.begin() + 1 + static_cast<long>(key.size()), q.end(), m.end() - 18));

  ASSERT_EQ(depth_.size(), 1u);
  const std::vector<std::uint8_t>& d = depth_[0];
  const std::size_t head = 1 + key.size() + 8;
  ASSERT_EQ(d.size(), head + 3 + 2 * 18);
  std::uint16_t itemBytes = 0;
  std::memcpy(&itemBytes, d.data() + head, 2);
  EXPECT_EQ(itemBytes, 36);
  EXPECT_EQ(d[head + 2], 2);
  EXPECT_EQ(d[head + 3], 0x01);  // replace, bid
  EXPECT_EQ(d[head + 4], 1);
  EXPECT_EQ(d[head + 3 + 18], 0x11);  // replace, ask
  EXPECT_EQ(d[head + 4 + 18], 2);
  double price = 0;
  std::memcpy(&price, d.data() + head + 3 + 18 + 10, 8);
  EXPECT_DOUBLE_EQ(price, 70030);

  // A code never subscribed, a short message and a cut entry give nothing.
  const std::vector<std::uint8_t> other = Snapshot("zn2405", 20000);
  s.OnSnapshot(other.data(), static_cast<int>(other.size()), &bid, &ask);
  s.OnSnapshot(m.data(), 40, nullptr, nullptr);
  s.OnSnapshot(m.data(), static_cast<int>(m.size()) - 5, nullptr, nullptr);
  s.OnSnapshot(nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(quotes_.size(), 1u);
  EXPECT_EQ(depth_.size(), 1u);
}

TEST_F(SubordinateTest, TheContractListSkipsWKeysAndEndsOnce) {
  TSubordinateSource s(Hooks(), Maker(), "/tmp");
  s.OnContract("SHFE|F|CU|2405");
  s.OnContract("SHFE|W|CU|2405");
  s.OnContract("TERVANIC|Z|X|1");
  s.OnContract(nullptr);
  const std::vector<std::string> want = {"contract SHFE|F|CU|2405", "done"};
  EXPECT_EQ(events_, want);
  EXPECT_TRUE(s.FirstListEnd());
  EXPECT_FALSE(s.FirstListEnd());
}

// A message of the older protocol's source: entries of wire-id changes.
std::vector<std::uint8_t> Changes(const std::vector<std::pair<std::string, std::vector<std::pair<int, double>>>>& entries) {
  std::vector<std::uint8_t> m(kQuoteHeadSize, 0);
  const auto count = static_cast<std::uint16_t>(entries.size());
  std::memcpy(m.data() + kQuoteCountAt, &count, 2);
  for (const auto& [key, items] : entries) {
    m.push_back(static_cast<std::uint8_t>(key.size()));
    m.insert(m.end(), key.begin(), key.end());
    const std::uint64_t stamp = 20230601093000000ull;
    m.insert(m.end(), reinterpret_cast<const std::uint8_t*>(&stamp), reinterpret_cast<const std::uint8_t*>(&stamp) + 8);
    m.push_back(static_cast<std::uint8_t>(items.size()));
    for (const auto& [id, v] : items) {
      m.push_back(static_cast<std::uint8_t>(id));
      std::uint8_t value[8];
      if (id == 37 || id == 38 || id == 11) {
        const auto q = static_cast<std::uint64_t>(v);
        std::memcpy(value, &q, 8);
      } else {
        std::memcpy(value, &v, 8);
      }
      m.insert(m.end(), value, value + 8);
    }
  }
  return m;
}

TEST_F(SubordinateTest, OlderProtocolChangesBecomeQuoteEntriesAndBooks) {
  TSubordinateSource s(Hooks(), Maker(), "/tmp");
  ASSERT_EQ(s.Open("0000", Address("127.0.0.1")), 0);
  // Last, the best bid quantity (wire 37), a level-1 bid (18 price, 38
  // quantity) and an id nobody maps; a second contract with its last only.
  const auto m = Changes({{"SHFE|F|CU|2309", {{4, 68010}, {37, 5}, {18, 67990}, {38, 2}, {200, 1}}},
                          {"SHFE|F|AU|2310", {{4, 450.5}}}});
  EXPECT_EQ(s.OnQuote(m.data(), static_cast<int>(m.size())), static_cast<int>(m.size()));
  ASSERT_EQ(quotes_.size(), 1u);
  EXPECT_EQ(quoteCounts_[0], 2);
  const std::vector<std::uint8_t>& q = quotes_[0];
  const std::string cu = "SHFE|F|CU|2309";
  ASSERT_EQ(q[0], cu.size());
  const std::size_t change = 1 + cu.size();
  ASSERT_EQ(q[change + 8], 2);  // two snapshot fields: the level and the unknown id left out
  EXPECT_EQ(q[change + 9], korvane::kFieldLast);
  EXPECT_EQ(q[change + 18], korvane::kFieldBidQty);
  std::uint64_t bidQty = 0;
  std::memcpy(&bidQty, q.data() + change + 19, 8);
  EXPECT_EQ(bidQty, 5u);
  EXPECT_EQ(std::string(q.begin() + static_cast<long>(change + 27 + 1),
                        q.begin() + static_cast<long>(change + 27 + 1 + 14)), "SHFE|F|AU|2310");

  ASSERT_EQ(depth_.size(), 1u);
  EXPECT_EQ(depthCounts_[0], 1);
  const std::size_t head = 1 + cu.size() + 8;
  ASSERT_EQ(depth_[0].size(), head + 3 + 18);
  EXPECT_EQ(depth_[0][head + 3], 0x01);
  EXPECT_EQ(depth_[0][head + 4], 1);

  // A later price change of the level keeps its quantity in the book.
  const auto again = Changes({{"SHFE|F|CU|2309", {{18, 67980}}}});
  s.OnQuote(again.data(), static_cast<int>(again.size()));
  ASSERT_EQ(depth_.size(), 2u);
  std::uint64_t qty = 0;
  double price = 0;
  std::memcpy(&qty, depth_[1].data() + head + 5, 8);
  std::memcpy(&price, depth_[1].data() + head + 13, 8);
  EXPECT_EQ(qty, 2u);
  EXPECT_DOUBLE_EQ(price, 67980);

  // A cut message gives its whole entries only; a short one nothing.
  quotes_.clear();
  const int whole = static_cast<int>(kQuoteHeadSize + 1 + cu.size() + 9 + 5 * 9);
  EXPECT_EQ(s.OnQuote(m.data(), static_cast<int>(m.size()) - 3), whole);
  ASSERT_EQ(quotes_.size(), 1u);
  EXPECT_EQ(quoteCounts_.back(), 1);
  EXPECT_EQ(s.OnQuote(m.data(), 20), 0);
  EXPECT_EQ(s.OnQuote(nullptr, 0), 0);
}

}  // namespace
}  // namespace marketfeed
