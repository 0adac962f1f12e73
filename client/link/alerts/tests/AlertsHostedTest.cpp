// Price alerts, alert messages, the market radar and the shared-service
// requests through a real ServiceHost process with fake PriceWatch and
// SharedServices plug-ins: what the client sends reaches the plug-in, and
// what the plug-in answers or pushes reaches categories 6 and 7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlertSpis.h"
#include "DataManager.h"
#include "HostedLink.h"

namespace clientlink {
namespace {

using test::Bytes;

std::string TextAt(const Bytes& b, std::size_t offset) { return reinterpret_cast<const char*>(b.data() + offset); }

std::u16string WideAt(const Bytes& b, std::size_t unit) {
  std::u16string out;
  for (std::size_t i = unit * 2; i + 1 < b.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

Bytes Alert(const std::string& contract) {
  Bytes a(351, 0);
  std::memcpy(a.data(), contract.data(), contract.size());
  a[172] = 1;
  return a;
}

std::string Contract(int i) {
  char code[32];
  std::snprintf(code, sizeof code, "SHFE|F|CU|%04d", i);
  return code;
}

class AlertsHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hosted.Connect(&why)) << why;
    link.RegisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(&alerts));
    link.RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&ui));
  }
  void TearDown() override {
    link.UnregisterSpi(korvane::kSpiPriceAlert, static_cast<korvane::IClientPriceAlertSpi*>(&alerts));
    link.UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&ui));
  }

  test::HostedLink hosted{SERVICEHOST_FAKE_PLUGINS,
                          {{"PriceWatch", std::string(ALERTS_FAKE_PLUGINS) + "/PriceWatch/PriceWatch.so"},
                           {"SharedServices", std::string(ALERTS_FAKE_PLUGINS) + "/SharedServices/SharedServices.so"}}};
  TDataManagerApi& link = hosted.Link();
  test::RecordingAlertSpi alerts;
  test::RecordingUISpi ui;
  std::string why;
};

TEST_F(AlertsHosted, AlertsAddedDeletedAndQueriedOverSeveralFrames) {
  const Bytes first = Alert(Contract(0));
  ASSERT_EQ(link.PriceAlertAdd(first.data()), 0);
  ASSERT_TRUE(alerts.WaitCount(1));
  std::vector<test::AlertCall> calls = alerts.Calls();
  EXPECT_EQ(calls[0].what, "alerts 1");
  EXPECT_EQ(calls[0].data, first);  // the server echoes the record

  // A refused alert comes back the same way (the result is in the header).
  const Bytes bad = Alert("BAD");
  ASSERT_EQ(link.PriceAlertAdd(bad.data()), 0);
  ASSERT_TRUE(alerts.WaitCount(2));
  EXPECT_EQ(alerts.Calls()[1].data, bad);

  for (int i = 1; i < 1100; ++i) ASSERT_EQ(link.PriceAlertAdd(Alert(Contract(i)).data()), 0);
  ASSERT_TRUE(alerts.WaitCount(1101));
  alerts.Clear();

  // 1,100 alerts come back in frames of at most 373; every frame is handed
  // on by itself and together they hold every alert once.
  ASSERT_EQ(link.PriceAlertQry(), 0);
  const auto recordsOf = [](const std::vector<test::AlertCall>& all) {
    std::size_t n = 0;
    for (const test::AlertCall& c : all) n += c.data.size() / 351;
    return n;
  };
  ASSERT_TRUE(alerts.WaitUntil([&](const auto& all) { return recordsOf(all) >= 1100; }));
  calls = alerts.Calls();
  std::vector<std::string> keys;
  for (const test::AlertCall& c : calls) {
    EXPECT_LE(c.data.size(), 373u * 351u);
    for (std::size_t at = 0; at < c.data.size(); at += 351) keys.push_back(TextAt(c.data, at));
  }
  EXPECT_GE(calls.size(), 3u);
  ASSERT_EQ(keys.size(), 1100u);
  for (int i = 0; i < 1100; ++i) EXPECT_EQ(keys[i], Contract(i));

  ASSERT_EQ(link.PriceAlertDel(Contract(5).c_str()), 0);
  ASSERT_TRUE(alerts.WaitFor("deleted 1"));
  EXPECT_EQ(TextAt(alerts.Calls().back().data, 0), Contract(5));
}

TEST_F(AlertsHosted, FiredAlertsAndMessagesArePushed) {
  const Bytes alert = Alert("DCE|F|I|2605");
  ASSERT_EQ(link.PriceAlertAdd(alert.data()), 0);
  ASSERT_TRUE(alerts.WaitFor("alerts 1"));
  alerts.Clear();

  ASSERT_EQ(link.SendPriceAlert5A20("DCE|F|I|2605"), 0);
  ASSERT_TRUE(alerts.WaitCount(3));
  std::vector<test::AlertCall> calls = alerts.Calls();
  ASSERT_EQ(alerts.Lines(), (std::vector<std::string>{"quote", "alerts 1", "messages 1"}));
  EXPECT_EQ(TextAt(calls[0].data, 0), "DCE|F|I|2605");
  double price = 0;
  std::memcpy(&price, calls[0].data.data() + 101, 8);
  EXPECT_EQ(price, 80000.5);
  EXPECT_EQ(calls[1].data, alert);
  EXPECT_EQ(WideAt(calls[2].data, 0), u"DCE|F|I|2605 1");
  EXPECT_EQ(WideAt(calls[2].data, 201), u"最新价 >= 80000");
  EXPECT_EQ(WideAt(calls[2].data, 402), u"09:30:01");

  ASSERT_EQ(link.SendPriceAlert5A20("SHFE|F|AU|2606"), 0);
  ASSERT_TRUE(alerts.WaitCount(5));
  alerts.Clear();

  // The kept messages, then their removal: one key, then all.
  ASSERT_EQ(link.QryAlertMessages(), 0);
  ASSERT_TRUE(alerts.WaitFor("messages 2"));
  calls = alerts.Calls();
  EXPECT_EQ(WideAt(calls[0].data, 0), u"DCE|F|I|2605 1");
  EXPECT_EQ(WideAt(calls[0].data, 603), u"SHFE|F|AU|2606 1");
  ASSERT_EQ(link.DeleteAlertMessages(L"DCE|F|I|2605 1"), 0);
  ASSERT_TRUE(alerts.WaitFor("removed 1"));
  EXPECT_EQ(WideAt(alerts.Calls().back().data, 0), u"DCE|F|I|2605 1");
  alerts.Clear();
  ASSERT_EQ(link.QryAlertMessages(), 0);
  ASSERT_TRUE(alerts.WaitFor("messages 1"));
  ASSERT_EQ(link.DeleteAlertMessages(L""), 0);
  ASSERT_TRUE(alerts.WaitFor("removed 1"));
  EXPECT_EQ(alerts.Calls().back().data, Bytes(402, 0));
  alerts.Clear();
  ASSERT_EQ(link.QryAlertMessages(), 0);
  ASSERT_TRUE(alerts.WaitFor("messages 0"));
}

TEST_F(AlertsHosted, RadarCodesParamsAndStop) {
  std::vector<std::uint8_t> codes(5050, 0);
  std::memcpy(codes.data(), "ZCE|F|SR|605", 12);
  std::memcpy(codes.data() + 101, "ZCE|F|CF|605", 12);
  ASSERT_EQ(link.SendPriceAlert5A15("trader", "radar1", codes.data()), 0);
  std::vector<std::uint8_t> params(195, 0);
  std::memcpy(params.data(), "trader", 6);
  std::memcpy(params.data() + 21, "radar1", 6);
  ASSERT_EQ(link.SendPriceAlert5A17(params.data()), 0);
  ASSERT_TRUE(alerts.WaitCount(3));
  std::vector<test::AlertCall> calls = alerts.Calls();
  ASSERT_EQ(alerts.Lines(), (std::vector<std::string>{"radar state", "radar result", "radar result"}));
  EXPECT_EQ(TextAt(calls[0].data, 0), "trader");
  EXPECT_EQ(TextAt(calls[0].data, 25), "雷达已启动");
  EXPECT_EQ(TextAt(calls[1].data, 42), "ZCE|F|SR|605");
  EXPECT_EQ(TextAt(calls[2].data, 42), "ZCE|F|CF|605");
  EXPECT_EQ(TextAt(calls[2].data, 151), "急速拉升");
  EXPECT_EQ(calls[2].data[352], 'B');

  ASSERT_EQ(link.SendPriceAlert5A19("trader", "radar1"), 0);
  ASSERT_TRUE(alerts.WaitCount(4));
  EXPECT_EQ(TextAt(alerts.Calls()[3].data, 25), "雷达已停止");
}

TEST_F(AlertsHosted, SharedServiceRequestsAndTheirPushes) {
  std::vector<std::uint8_t> items(2 * 101, 0);
  std::memcpy(items.data(), "item-1", 6);
  std::memcpy(items.data() + 101, "item-2", 6);
  std::vector<std::uint8_t> rec24(24, 0);
  const std::int32_t a = 11, b = 22;
  std::memcpy(rec24.data(), &a, 4);
  std::memcpy(rec24.data() + 4, "sixteen-bytes-xx", 16);
  std::memcpy(rec24.data() + 20, &b, 4);

  ASSERT_EQ(link.Req6500("user", "sign", "contract", 7), 0);
  ASSERT_EQ(link.Req6503(), 0);
  ASSERT_EQ(link.Req6510("text6510"), 0);
  ASSERT_EQ(link.Req6520("u", "s", "c", 1, 2), 0);
  ASSERT_EQ(link.Req6530("tag", "", "sign", "DCE|F|I|2605", 'H', 0xFF), 0);
  ASSERT_EQ(link.Req6540("u", "s", items.data(), 2), 0);
  ASSERT_EQ(link.Req6543(items.data(), 2), 0);
  ASSERT_EQ(link.Req6550(42), 0);
  ASSERT_EQ(link.Req6570(), 0);
  ASSERT_EQ(link.Req6800(rec24.data()), 0);
  ASSERT_EQ(link.Req6806(9, "ua", "sb", "cc"), 0);
  ASSERT_TRUE(ui.WaitCount(11)) << hosted.DataLog();
  const std::vector<test::AlertCall> calls = ui.Calls();
  ASSERT_EQ(ui.Lines(), (std::vector<std::string>{"6502", "6502", "6512", "6522", "6532", "6542 A-", "6542 -B",
                                                  "notice", "6574", "6512", "6502"}));
  EXPECT_EQ(TextAt(calls[0].data, 0), "6500");
  EXPECT_EQ(TextAt(calls[0].data, 21), "user");
  EXPECT_EQ(TextAt(calls[0].data, 63), "contract");
  EXPECT_EQ(calls[0].data[164], 7);
  EXPECT_EQ(TextAt(calls[1].data, 0), "6503");
  EXPECT_EQ(TextAt(calls[2].data, 21), "text6510");
  EXPECT_EQ(calls[3].data[143], 1);
  EXPECT_EQ(calls[3].data[144], 2);
  // Without a second text the flags lose bits 0x1A.
  EXPECT_EQ(TextAt(calls[4].data, 63), "DCE|F|I|2605");
  EXPECT_EQ(calls[4].data[164], 'H');
  std::int32_t flags = 0;
  std::memcpy(&flags, calls[4].data.data() + 165, 4);
  EXPECT_EQ(flags, 0xE5);
  EXPECT_EQ(TextAt(calls[5].data, 42), "item-1");
  EXPECT_EQ(calls[5].data[143], 2);
  EXPECT_EQ(TextAt(calls[6].other, 0), "item-1");
  EXPECT_EQ(calls[6].other[101], 2);
  EXPECT_EQ(TextAt(calls[7].data, 33), "消息 42");
  EXPECT_EQ(TextAt(calls[8].data, 0), "6570");
  EXPECT_EQ(TextAt(calls[9].data, 0), "6800");
  EXPECT_EQ(Bytes(calls[9].data.begin() + 21, calls[9].data.begin() + 45), Bytes(rec24.begin(), rec24.end()));
  EXPECT_EQ(TextAt(calls[10].data, 0), "6802/2");
  EXPECT_EQ(TextAt(calls[10].data, 21), "ua");
  EXPECT_EQ(TextAt(calls[10].data, 63), "cc");
  EXPECT_EQ(calls[10].data[164], 9);
}

}  // namespace
}  // namespace clientlink
