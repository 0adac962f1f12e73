// The server's spread configurations: the store filled by 0x60A5, kept
// current by 0x60A1 and 0x60A3 with their callbacks, its paging getter, and
// the requests that change it.
#include <gtest/gtest.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

korvane::TSpreadConfig Config(const char* key, std::uint8_t precision = 2) {
  korvane::TSpreadConfig c{};
  std::strncpy(c.SpreadKey, key, sizeof c.SpreadKey - 1);
  std::strncpy(c.SpreadName, "name", sizeof c.SpreadName - 1);
  std::memcpy(c.LegDirection, "BS", 2);
  std::strncpy(c.LegContract[0], "DCE|F|I|2505", 100);
  std::strncpy(c.LegContract[1], "DCE|F|I|2509", 100);
  c.LegValue[0] = 1;
  c.LegValue[1] = 2;
  c.LegCount = 2;
  std::strncpy(c.Formula, "A-B", 100);
  c.ByteValue = precision;
  return c;
}

Bytes ConfigsBody(std::initializer_list<korvane::TSpreadConfig> configs) {
  Bytes body;
  for (const auto& c : configs) {
    const Bytes b = test::RecordBytes(c);
    body.insert(body.end(), b.begin(), b.end());
  }
  return body;
}

struct Result {
  std::string key;
  char kind;
  std::uint32_t tag;
};

class RecordingConfigSpi : public korvane::IConfigSpi {
 public:
  void OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t error) override {
    results.push_back({static_cast<const char*>(data), static_cast<char>(kind), error});
  }
  std::vector<Result> results;
};

class SpreadConfigs : public ::testing::Test {
 protected:
  void SetUp() override {
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&spi));
  }
  void Deliver(const Bytes& frame) {
    ASSERT_EQ(link->Core().OnRecvData(frame.data(), static_cast<std::uint32_t>(frame.size()), 4, 0),
              static_cast<int>(frame.size()));
  }
  void DeliverConfigs(std::uint16_t id, std::initializer_list<korvane::TSpreadConfig> configs, std::int32_t tag = 0,
                      std::uint8_t more = 0) {
    Deliver(MakeFrame({.kind = 'T', .id = id, .more = more, .recordSize = 749,
                       .recordCount = static_cast<std::uint16_t>(configs.size()), .error = tag,
                       .body = ConfigsBody(configs)}));
  }
  std::vector<std::string> Keys(const char* from, int max, bool next) {
    std::vector<korvane::TSpreadConfig> out(10);
    const int n = link->GetSpreadConfigs(from, out.data(), max, next);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(out[i].SpreadKey);
    return keys;
  }

  test::TempInstall install;
  RecordingConfigSpi spi;
  std::unique_ptr<TDataManagerApi> link;
};

TEST(SpreadConfigRecord, LayoutMatchesTheWire) {
  const korvane::TSpreadConfig c = Config("k1", 3);
  const Bytes b = test::RecordBytes(c);
  ASSERT_EQ(b.size(), 749u);
  EXPECT_EQ(b[152], 'B');
  EXPECT_EQ(b[153], 'S');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[156 + 101])), "DCE|F|I|2509");
  EXPECT_EQ(b[600 + 8], 2);
  EXPECT_EQ(b[636], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[647])), "A-B");
  EXPECT_EQ(b[748], 3);
}

TEST_F(SpreadConfigs, AddAnswerStoresEachRecordAndCallsBackWithTheTag) {
  DeliverConfigs(0x60A5, {Config("b", 1)});
  EXPECT_TRUE(spi.results.empty());
  DeliverConfigs(0x60A1, {Config("c"), Config("a"), Config("b", 7)}, 42);
  ASSERT_EQ(spi.results.size(), 3u);
  EXPECT_EQ(spi.results[0].key, "c");
  EXPECT_EQ(spi.results[2].key, "b");
  for (const Result& r : spi.results) {
    EXPECT_EQ(r.kind, 'a');
    EXPECT_EQ(r.tag, 42u);
  }
  EXPECT_EQ(link->GetSpreadConfigCount(), 3);
  korvane::TSpreadConfig out{};
  ASSERT_EQ(link->GetSpreadConfigs("b", &out, 5, false), 1);
  EXPECT_EQ(out.ByteValue, 7);  // the newer version replaced the older one
}

TEST_F(SpreadConfigs, GetterPagesInKeyOrder) {
  DeliverConfigs(0x60A5, {Config("d"), Config("b"), Config("a"), Config("c")});
  struct Case {
    const char* from;
    int max;
    bool next;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"", 10, true, {"a", "b", "c", "d"}},
      {nullptr, 2, true, {"a", "b"}},
      {"b", 10, false, {"b"}},
      {"b", 10, true, {"c", "d"}},
      {"d", 10, true, {}},
      {"x", 10, true, {}},
      {"", 0, true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(c.from, c.max, c.next), c.keys) << (c.from ? c.from : "null");
}

TEST_F(SpreadConfigs, DeleteAnswerRemovesTheKeyAndCallsBack) {
  DeliverConfigs(0x60A5, {Config("a"), Config("b")});
  Deliver(MakeFrame({.kind = 'T', .id = 0x60A3, .recordSize = 101, .recordCount = 1, .error = 9,
                     .body = test::Text("a", 101)}));
  ASSERT_EQ(spi.results.size(), 1u);
  EXPECT_EQ(spi.results[0].key, "a");
  EXPECT_EQ(spi.results[0].kind, 'd');
  EXPECT_EQ(spi.results[0].tag, 9u);
  EXPECT_EQ(Keys("", 10, true), (std::vector<std::string>{"b"}));
}

TEST_F(SpreadConfigs, FramesOfAnotherSizeAreLoggedAndDropped) {
  // Records of 700 bytes, a key shorter than its field.
  Deliver(MakeFrame({.kind = 'T', .id = 0x60A1, .recordSize = 700, .recordCount = 1, .body = Bytes(700, 'x')}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x60A3, .recordSize = 10, .recordCount = 1, .body = test::Text("a", 10)}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x60A5, .recordSize = 700, .recordCount = 1, .body = Bytes(700, 'x')}));
  EXPECT_TRUE(spi.results.empty());
  EXPECT_EQ(link->GetSpreadConfigCount(), 0);
  EXPECT_FALSE(link->Core().IsQuoteDataComplete());
  const std::string log = test::DataLogText(install.root);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x60A1 记录大小:700"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x60A3 数据长度:10"), std::string::npos);
}

class SpreadConfigRequests : public SpreadConfigs {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    SpreadConfigs::SetUp();
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }
  std::unique_ptr<test::FakeServer> server;
};

TEST_F(SpreadConfigRequests, FramesCarryTheRecordsKeyAndTagOnChannelFive) {
  const korvane::TSpreadConfig rows[] = {Config("x"), Config("y")};
  EXPECT_EQ(link->SpreadConfigAdd(rows, 2, 77), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, MakeFrame({.kind = 'T', .id = 0x60A0, .sequence = test::SequenceOf(frame), .pid = pid(),
                              .channel = 5, .recordSize = 749, .recordCount = 2, .error = 77,
                              .body = ConfigsBody({rows[0], rows[1]})}));
  EXPECT_EQ(link->SpreadConfigDel("x", 78), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, MakeFrame({.kind = 'T', .id = 0x60A2, .sequence = test::SequenceOf(frame), .pid = pid(),
                              .channel = 5, .recordSize = 101, .recordCount = 1, .error = 78,
                              .body = test::Text("x", 101)}));
  EXPECT_EQ(link->SpreadConfigGet(), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, MakeFrame({.kind = 'T', .id = 0x60A4, .sequence = test::SequenceOf(frame), .pid = pid(),
                              .channel = 5, .recordSize = 1, .recordCount = 0}));
  // Requests change nothing locally.
  EXPECT_EQ(link->GetSpreadConfigCount(), 0);
}

TEST_F(SpreadConfigRequests, TooManyRecordsOrNoRecordsAreRefused) {
  std::vector<korvane::TSpreadConfig> rows(175, Config("r"));
  EXPECT_EQ(link->SpreadConfigAdd(rows.data(), 175, 0), -1);
  EXPECT_EQ(link->SpreadConfigAdd(nullptr, 1, 0), -1);
  EXPECT_EQ(link->SpreadConfigAdd(rows.data(), -1, 0), -1);
  EXPECT_EQ(link->SpreadConfigAdd(rows.data(), 174, 0), 0);
  const Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame.size(), 31u + 174u * 749u);
}

}  // namespace
}  // namespace clientlink
