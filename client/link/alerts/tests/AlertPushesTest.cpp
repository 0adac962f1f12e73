// Alert answers and pushes (category 6) and shared-service pushes
// (category 7) written by a fake server to the client's reply pipes: what
// each subscriber is handed, frames of a multi-frame answer taken one by
// one, malformed counts and sizes dropped, open texts cut inside their field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AlertSpis.h"
#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

constexpr std::uint32_t kQuotePipe = 8;  // the server writes 0x5xxx on the 'U' pipe
constexpr std::uint32_t kTradePipe = 4;  // and 0x6xxx on the 'T' pipe

Bytes Numbered(std::size_t size, int n, std::uint8_t seed) {
  Bytes out(size * std::size_t(n));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(seed + i % 251);
  return out;
}

// n records of `size` bytes whose texts are "<prefix><i>" at 0.
Bytes Keyed(std::size_t size, int n, const char* prefix) {
  Bytes out(size * std::size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    const std::string key = prefix + std::to_string(i);
    std::memcpy(out.data() + size * std::size_t(i), key.data(), key.size());
  }
  return out;
}

Bytes WideText(const std::u16string& text) {
  Bytes out(402, 0);
  for (std::size_t i = 0; i < text.size() && i < 201; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return out;
}

Bytes Notice(const std::string& text) {
  Bytes body(33, 0);
  body[0] = 0x10;
  std::memcpy(body.data() + 4, "2026-01-02 09:30:00", 19);
  const std::uint32_t n = static_cast<std::uint32_t>(text.size());
  std::memcpy(body.data() + 29, &n, 4);
  body.insert(body.end(), text.begin(), text.end());
  body.push_back(0);
  return body;
}

TEST(AlertMessageRecord, LayoutMatchesTheWire) {
  korvane::TAlertMessage m{};
  m.Key[0] = u'K';
  m.Text[0] = u'涨';
  m.Time[200] = u'T';
  const Bytes b = test::RecordBytes(m);
  ASSERT_EQ(b.size(), 1206u);
  EXPECT_EQ(b[0], 'K');
  EXPECT_EQ(b[402], 0xA8);  // U+6DA8, little-endian
  EXPECT_EQ(b[403], 0x6D);
  EXPECT_EQ(b[1204], 'T');
}

class AlertPushes : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    ASSERT_EQ(link->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(&alerts)), 1);
    ASSERT_EQ(link->RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(&alerts2)), 1);
    ASSERT_EQ(link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&ui)), 1);
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
    ASSERT_TRUE(server->Send(0, MakeFrame({.id = 0x0002, .pid = pid(), .recordSize = 4, .recordCount = 1,
                                           .body = test::U32(std::uint32_t(::getpid()))})));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0006);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }
  void Push(std::uint32_t pipe, test::FrameFields fields) {
    fields.pid = pid();
    if (fields.kind == 'A') fields.kind = pipe == kQuotePipe ? 'Q' : 'T';
    ASSERT_TRUE(server->Send(pipe, MakeFrame(fields)));
  }
  // A 0x5A21 marker behind other frames on the quote pipe: when it has
  // arrived, every frame before it has been handled.
  void PushQuoteMarker() {
    Push(kQuotePipe, {.id = 0x5A21, .recordSize = 109, .recordCount = 1, .body = Keyed(109, 1, "marker")});
  }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  test::RecordingAlertSpi alerts, alerts2;
  test::RecordingUISpi ui;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(AlertPushes, AlertRecordsReachEverySubscriberFrameByFrame) {
  // A query answered over three frames: every frame is handed on by itself.
  const Bytes first = Keyed(351, 3, "A");
  const Bytes second = Keyed(351, 2, "B");
  Push(kQuotePipe, {.id = 0x5A05, .sequence = 9, .more = 1, .recordSize = 351, .recordCount = 3, .body = first});
  Push(kQuotePipe, {.id = 0x5A05, .sequence = 9, .more = 1, .recordSize = 351, .recordCount = 2, .body = second});
  Push(kQuotePipe, {.id = 0x5A05, .sequence = 9, .recordSize = 351, .recordCount = 0});
  Push(kQuotePipe, {.id = 0x5A01, .sequence = 10, .recordSize = 351, .recordCount = 1, .error = 1,
                    .body = Keyed(351, 1, "added")});
  Push(kQuotePipe, {.id = 0x5A06, .recordSize = 351, .recordCount = 1, .body = Keyed(351, 1, "fired")});
  ASSERT_TRUE(alerts.WaitCount(5));
  ASSERT_TRUE(alerts2.WaitCount(5));
  const std::vector<test::AlertCall> calls = alerts.Calls();
  ASSERT_EQ(alerts.Lines(), (std::vector<std::string>{"alerts 3", "alerts 2", "alerts 0", "alerts 1", "alerts 1"}));
  EXPECT_EQ(calls[0].data, first);
  EXPECT_EQ(calls[1].data, second);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[3].data.data())), "added0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[4].data.data())), "fired0");
  EXPECT_EQ(alerts2.Lines(), alerts.Lines());
}

TEST_F(AlertPushes, KeysMessagesAndRadarNotices) {
  const Bytes keys = Keyed(101, 2, "SHFE|F|CU|260");
  Push(kQuotePipe, {.id = 0x5A03, .recordSize = 101, .recordCount = 2, .error = 1, .body = keys});
  // The server's confirmation of "remove all": one empty key, its result in
  // the error field.
  Push(kQuotePipe, {.id = 0x5A11, .recordSize = 402, .recordCount = 1, .error = 1, .body = Bytes(402, 0)});
  Bytes messages;
  for (const char16_t* text : {u"CU2601 涨", u"价格 >= 80000", u"09:30:01"}) {
    const Bytes w = WideText(text);
    messages.insert(messages.end(), w.begin(), w.end());
  }
  const Bytes three = [&] {
    Bytes b;
    for (int i = 0; i < 3; ++i) b.insert(b.end(), messages.begin(), messages.end());
    return b;
  }();
  Push(kQuotePipe, {.id = 0x5A14, .recordSize = 1206, .recordCount = 3, .body = three});
  Push(kQuotePipe, {.id = 0x5A13, .recordSize = 1206, .recordCount = 1, .body = messages});
  // Radar notices: a frame without a record calls nobody.
  Push(kQuotePipe, {.id = 0x5A1B, .recordSize = 353, .recordCount = 0});
  Push(kQuotePipe, {.id = 0x5A1C, .recordSize = 226, .recordCount = 0});
  const Bytes result = Numbered(353, 1, 1);
  const Bytes state = Numbered(226, 1, 2);
  Push(kQuotePipe, {.id = 0x5A1B, .recordSize = 353, .recordCount = 1, .body = result});
  Push(kQuotePipe, {.id = 0x5A1C, .recordSize = 226, .recordCount = 1, .body = state});
  PushQuoteMarker();
  ASSERT_TRUE(alerts.WaitFor("quote"));
  const std::vector<test::AlertCall> calls = alerts.Calls();
  ASSERT_EQ(alerts.Lines(), (std::vector<std::string>{"deleted 2", "removed 1", "messages 3", "messages 1",
                                                      "radar result", "radar state", "quote"}));
  EXPECT_EQ(calls[0].data, keys);
  EXPECT_EQ(calls[1].data, Bytes(402, 0));
  EXPECT_EQ(calls[2].data, three);
  EXPECT_EQ(calls[3].data, messages);
  EXPECT_EQ(calls[4].data, result);
  EXPECT_EQ(calls[5].data, state);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[6].data.data())), "marker0");
  EXPECT_TRUE(alerts2.WaitFor("quote"));
  EXPECT_EQ(alerts2.Lines(), alerts.Lines());
}

TEST_F(AlertPushes, SharedServicePushesReachTheCommonUISubscribers) {
  struct Case {
    std::uint16_t id;
    std::uint16_t size;
    const char* line;
  };
  const Case cases[] = {{0x6502, 237, "6502"}, {0x6512, 146, "6512"}, {0x6522, 170, "6522"}, {0x6532, 739, "6532"},
                        {0x6542, 182, "6542 A-"}, {0x6545, 125, "6542 -B"}, {0x6574, 195, "6574"}};
  std::uint8_t seed = 0;
  std::vector<Bytes> bodies;
  for (const Case& c : cases) {
    bodies.push_back(Numbered(c.size, 1, ++seed));
    Push(kTradePipe, {.id = c.id, .recordSize = c.size, .recordCount = 1, .body = bodies.back()});
  }
  const Bytes notice = Notice("行情服务器已切换");
  Push(kTradePipe, {.id = 0x6554, .recordSize = 34, .recordCount = 1, .body = notice});
  Push(kTradePipe, {.id = 0x6551, .recordSize = 34, .recordCount = 1, .body = Notice("")});
  ASSERT_TRUE(ui.WaitCount(9));
  const std::vector<test::AlertCall> calls = ui.Calls();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(calls[i].what, cases[i].line);
    EXPECT_EQ(cases[i].id == 0x6545 ? calls[i].other : calls[i].data, bodies[i]) << cases[i].line;
  }
  EXPECT_EQ(calls[7].what, "notice");
  EXPECT_EQ(calls[7].data, notice);
  EXPECT_EQ(calls[8].data, Notice(""));
  EXPECT_TRUE(alerts.Calls().empty());
}

TEST_F(AlertPushes, MalformedFramesAreLoggedAndDropped) {
  struct Case {
    std::uint32_t pipe;
    test::FrameFields frame;
    const char* log;
  };
  Bytes open = Notice("text");
  open.pop_back();  // no terminator inside the frame
  const Case cases[] = {
      // Alert records of another size, a count beyond the body.
      {kQuotePipe, {.id = 0x5A05, .recordSize = 350, .recordCount = 2, .body = Bytes(700, 'a')},
       "帧长度异常,丢弃 协议号:0x5A05 记录大小:350"},
      {kQuotePipe, {.id = 0x5A05, .more = 1, .recordSize = 351, .recordCount = 3, .body = Bytes(702, 'a')},
       "帧长度异常,丢弃 协议号:0x5A05 记录数:3 记录大小:351 数据长度:702"},
      {kQuotePipe, {.id = 0x5A06, .recordSize = 351, .recordCount = 65535, .body = Bytes(351, 'a')},
       "帧长度异常,丢弃 协议号:0x5A06 记录数:65535"},
      {kQuotePipe, {.id = 0x5A03, .recordSize = 100, .recordCount = 1, .body = Bytes(100, 'k')},
       "帧长度异常,丢弃 协议号:0x5A03 记录大小:100"},
      {kQuotePipe, {.id = 0x5A11, .recordSize = 400, .recordCount = 1, .body = Bytes(400, 0)},
       "帧长度异常,丢弃 协议号:0x5A11 记录大小:400"},
      {kQuotePipe, {.id = 0x5A14, .recordSize = 1205, .recordCount = 1, .body = Bytes(1205, 0)},
       "帧长度异常,丢弃 协议号:0x5A14 记录大小:1205"},
      {kQuotePipe, {.id = 0x5A13, .recordSize = 1206, .recordCount = 2, .body = Bytes(1206, 0)},
       "帧长度异常,丢弃 协议号:0x5A13 记录数:2"},
      // Notices shorter than the record their subscribers read.
      {kQuotePipe, {.id = 0x5A1B, .recordSize = 1, .recordCount = 1, .body = Bytes(352, 'r')},
       "帧长度异常,丢弃 协议号:0x5A1B 数据长度:352"},
      {kQuotePipe, {.id = 0x5A1C, .recordSize = 225, .recordCount = 1, .body = Bytes(225, 's')},
       "帧长度异常,丢弃 协议号:0x5A1C 数据长度:225"},
      {kQuotePipe, {.id = 0x5A21, .recordSize = 0, .recordCount = 0, .body = Bytes(108, 'q')},
       "帧长度异常,丢弃 协议号:0x5A21 数据长度:108"},
      {kTradePipe, {.id = 0x6532, .recordSize = 738, .recordCount = 1, .body = Bytes(738, 'w')},
       "帧长度异常,丢弃 协议号:0x6532 数据长度:738"},
      {kTradePipe, {.id = 0x6502, .recordSize = 237, .recordCount = 2, .body = Bytes(237, 'w')},
       "帧长度异常,丢弃 协议号:0x6502 记录数:2"},
      {kTradePipe, {.id = 0x6545, .recordSize = 0, .recordCount = 0}, "帧长度异常,丢弃 协议号:0x6545 数据长度:0"},
      {kTradePipe, {.id = 0x6554, .recordSize = 33, .recordCount = 1, .body = Bytes(33, 0)},
       "帧长度异常,丢弃 协议号:0x6554 数据长度:33"},
      {kTradePipe, {.id = 0x6554, .recordSize = 34, .recordCount = 1, .body = open}, "文本未结束,丢弃 协议号:0x6554"},
  };
  for (const Case& c : cases) Push(c.pipe, c.frame);
  PushQuoteMarker();
  Push(kTradePipe, {.id = 0x6574, .recordSize = 195, .recordCount = 1, .body = Bytes(195, 'm')});
  ASSERT_TRUE(alerts.WaitFor("quote"));
  ASSERT_TRUE(ui.WaitFor("6574"));
  EXPECT_EQ(alerts.Lines(), (std::vector<std::string>{"quote"}));
  EXPECT_EQ(ui.Lines(), (std::vector<std::string>{"6574"}));
  const std::string log = Log();
  for (const Case& c : cases) EXPECT_NE(log.find(c.log), std::string::npos) << c.log;
}

TEST_F(AlertPushes, OpenTextsAreCutInsideTheirFields) {
  // Message records whose three texts fill all 201 units, keys with no
  // terminator: the subscribers read copies with the last unit zero.
  Bytes full(1206 * 2);
  for (std::size_t i = 0; i < full.size(); i += 2) {
    full[i] = 'x';
    full[i + 1] = 0;
  }
  Push(kQuotePipe, {.id = 0x5A14, .recordSize = 1206, .recordCount = 2, .body = full});
  Bytes fullKey(402);
  for (std::size_t i = 0; i < fullKey.size(); i += 2) fullKey[i] = 'k', fullKey[i + 1] = 0x4E;
  Push(kQuotePipe, {.id = 0x5A11, .recordSize = 402, .recordCount = 1, .body = fullKey});
  Bytes keys = Keyed(101, 2, "DCE|F|I|250");
  std::fill(keys.begin() + 101, keys.end(), 'z');  // the second key fills its field
  Push(kQuotePipe, {.id = 0x5A03, .recordSize = 101, .recordCount = 2, .body = keys});
  PushQuoteMarker();
  ASSERT_TRUE(alerts.WaitFor("quote"));
  const std::vector<test::AlertCall> calls = alerts.Calls();
  ASSERT_EQ(alerts.Lines(), (std::vector<std::string>{"messages 2", "removed 1", "deleted 2", "quote"}));

  Bytes expected = full;
  for (std::size_t text = 0; text < 6; ++text) expected[text * 402 + 400] = expected[text * 402 + 401] = 0;
  EXPECT_EQ(calls[0].data, expected);
  Bytes expectedKey = fullKey;
  expectedKey[400] = expectedKey[401] = 0;
  EXPECT_EQ(calls[1].data, expectedKey);
  Bytes expectedKeys = keys;
  expectedKeys[100] = 0;  // a terminated key keeps its bytes
  expectedKeys[201] = 0;
  EXPECT_EQ(calls[2].data, expectedKeys);
  EXPECT_NE(Log().find("文本未结束,截断 协议号:0x5A14"), std::string::npos);
}

}  // namespace
}  // namespace clientlink
