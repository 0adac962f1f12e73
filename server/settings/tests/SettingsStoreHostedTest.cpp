// The real SettingsStore in a real ServiceHost, with the shared MarketFeed
// fake and the host's other fakes, and this test as the client on the real
// pipes: what the client reads, what it is told, and what MarketFeed is
// handed.
#include <filesystem>
#include <fstream>

#include <korvane/SettingsStoreApi.h>
#include <korvane/VornApi.h>
#include <tinyxml.h>

#include "FakeMarketFeedControl.h"
#include "QuoteHostFixture.h"

namespace servicehost::quotetest {
namespace {

using korvane::testing::FakeMarketFeedControl;

// Lays out the plugin folder for a host. Starting the host is left to each test, so that a test
// can first write the configuration read at start-up.
class HostedSettings : public QuoteHost {
 protected:
  void SetUp() override {
    // The base class has to run first, since root and serverFolder are used right after it. The
    // environment variable is set before any host starts, so the fake finds its folder when it is
    // loaded.
    QuoteHost::SetUp();
    ::setenv("KORVANE_MARKETFEED_FAKE_DIR", root.c_str(), 1);
    const std::string plugins = serverFolder + "/plugins/";
    for (const auto& [name, file] : {std::pair<std::string, std::string>{"SettingsStore", SETTINGSSTORE_SO},
                                     {"MarketFeed", MARKETFEED_FAKE_SO}}) {
      // Each plugin goes to plugins/name/name.so. The fake is copied under the name MarketFeed, so
      // the host loads it in place of the real one.
      std::filesystem::create_directories(plugins + name);
      std::filesystem::copy_file(file, plugins + name + "/" + name + ".so");
    }
    feed = std::make_unique<FakeMarketFeedControl>(root);
  }
  void StartHost() { Start({"AccessGateway", "QuoteHub", "PriceWatch", "SharedServices"}); }
  std::string pri() const { return serverFolder + "/config/SettingsStore.Default.pri"; }

  // The next settings notice on the trade channel (other notices skipped).
  uint16_t NextNotice() {
    // Skips notices outside 0x6000..0x60FF and 0x6600..0x66FF. An empty frame ends the wait with
    // 0, which matches no expected id, so silence makes the caller's check fail instead of
    // looping.
    for (;;) {
      Frame f = Read(kTradeChannel);
      if (f.empty()) return 0;
      const uint16_t id = f.header.ProtocolId;
      if ((id >= 0x6000 && id < 0x6100) || (id >= 0x6600 && id < 0x6700)) return id;
    }
  }

  // Sends a one-byte request and takes the next frame on the request channel as its answer.
  // Earlier replies must have been read already, or the caller gets one of those.
  Frame Query(uint16_t id) {
    Send('T', id, {0}, 1);
    return Read(kRequestChannel);
  }

  std::unique_ptr<FakeMarketFeedControl> feed;
};

TEST_F(HostedSettings, FreshStartServesDefaultsAndAnnouncesOnce) {
  StartHost();
  EXPECT_EQ(test::ReadFile(pri()), "<?xml version=\"2.0\" encoding=\"gb2312\" ?>\r\n<DESC />\r\n");
  const Frame quote = Query(0x6602);
  ASSERT_EQ(quote.header.ProtocolId, 0x6603);
  ASSERT_EQ(quote.bodySize(), 82u);
  // The defaults are read at their byte offsets in the body, for example the band ratio 15 at 20
  // and the average cycle 20 at 56. Clients depend on these positions, so moving a field breaks
  // them even if its value is right.
  EXPECT_EQ(quote.At<uint8_t>(3), 1);
  EXPECT_EQ(quote.At<uint8_t>(17), 4);
  EXPECT_EQ(quote.At<int32_t>(20), 15);
  EXPECT_EQ(quote.At<int32_t>(56), 20);
  const Frame trade = Query(0x6002);
  ASSERT_EQ(trade.bodySize(), 61u);
  EXPECT_EQ(trade.At<uint32_t>(0), 1u);
  EXPECT_EQ(trade.At<uint8_t>(45), 1);
  EXPECT_EQ(trade.At<uint32_t>(51), 2u);
  EXPECT_EQ(trade.At<uint32_t>(55), 100u);

  // MarketFeed's initialisation completes twice: one round of blocks and a
  // notice per list holding rows (the lists with "Default" rows).
  ASSERT_TRUE(feed->Send("init"));
  ASSERT_TRUE(feed->Send("init"));
  // Waits for the fake to catch up with both commands before the notices are counted.
  ASSERT_TRUE(feed->Sync());
  std::vector<uint16_t> round;
  for (int i = 0; i < 9; ++i) round.push_back(NextNotice());
  // The order is part of the check: the six blocks first, then the three lists.
  EXPECT_EQ(round, (std::vector<uint16_t>{0x6004, 0x6014, 0x6024, 0x6034, 0x6044, 0x6604, 0x6086, 0x6096, 0x6056}));

  // Type 3 unchanged: no notice, the section written; type 0: always.
  std::vector<uint8_t> tips(11, 0);
  // The block is fetched and copied in one expression because the frame is a temporary, and its
  // body is gone at the end of the statement.
  std::memcpy(tips.data(), Query(0x6032).body(), 11);
  Send('T', 0x6030, tips, 11);
  // Reading each reply before going on keeps the saves in order and leaves the channel clear for
  // the next request.
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x6031);
  std::vector<uint8_t> tradeBlock(trade.body(), trade.body() + 61);
  Send('T', 0x6000, tradeBlock, 61);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x6001);
  EXPECT_EQ(NextNotice(), 0x6004);  // the first notice since the round, not 0x6034
  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(pri().c_str()));
  EXPECT_NE(std::string(test::ReadFile(pri())).find("<ConfigSection id=\"MessageTipCfg\">"), std::string::npos);

  // Byte 48 changed: MarketFeed re-resolves its subscriptions once.
  std::vector<uint8_t> quoteBlock(quote.body(), quote.body() + 82);
  quoteBlock[48] = 1;
  Send('T', 0x6600, quoteBlock, 82);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x6601);
  // The same block again: it is answered like the first, but must not cause a second Resubscribe.
  Send('T', 0x6600, quoteBlock, 82);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x6601);
  // This read also exposes a repeated round. A second one would begin with 0x6004 as well, which
  // the earlier check would accept, but 0x6014 would then turn up here.
  EXPECT_EQ(NextNotice(), 0x6604);
  EXPECT_EQ(feed->Calls("Resubscribe").size(), 1u);
  EXPECT_EQ(feed->Calls("RegisterSpi").size(), 2u);  // SettingsStore and ServiceHost
}

TEST_F(HostedSettings, SpreadReachesMarketFeedWithItsLegsAndKeeps64BitValues) {
  StartHost();
  korvane::TSpreadConfig s{};
  std::strcpy(s.SpreadKey, "SP-A");
  std::strcpy(s.SpreadName, "m-y");
  // All four legs are filled while the count below says 2, so legs 2 and 3 must be dropped on the
  // way to MarketFeed.
  for (int i = 0; i < 4; ++i) {
    std::snprintf(s.LegContract[i], sizeof s.LegContract[i], "DCE|F|M|250%d", i);
    s.LegValue[i] = 3000000000LL;
    s.LegDirection[i] = 'B';
  }
  s.LegCount = 2;
  std::strcpy(s.Formula, "A-B");
  s.ByteValue = 1;
  Send('T', 0x60A0, Bytes(&s, sizeof s), 749, 1);
  // The call reaches the fake some time after the request is sent, so the test waits for its log
  // line before reading the calls.
  ASSERT_TRUE(feed->WaitFor([](const std::string& l) { return l.rfind("AddSelfSpread ", 0) == 0; }));
  const auto added = feed->Calls("AddSelfSpread");
  ASSERT_EQ(added.size(), 1u);
  // The logged line ends with the record as hex after its last space, two digits per byte.
  // Checking the length first makes sure the bytes fill the struct exactly before they are copied
  // into it.
  const std::string hex = added[0].substr(added[0].rfind(' ') + 1);
  ASSERT_EQ(hex.size(), 2 * sizeof(korvane::TSelfSpread));
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  korvane::TSelfSpread d;
  std::memcpy(&d, bytes.data(), sizeof d);
  EXPECT_STREQ(d.Name, "m-y");
  EXPECT_STREQ(d.LegNo[1], "DCE|F|M|2501");
  EXPECT_STREQ(d.LegNo[2], "");
  // As a signed 32-bit number this would arrive as -1294967296.
  EXPECT_EQ(+d.LegRatio[1], 3000000000ull);
  EXPECT_EQ(+d.LegRatio[2], 0ull);
  EXPECT_EQ(+d.LegCount, 2ull);
  EXPECT_STREQ(d.Formula, "A-B");

  Send('T', 0x60A4, {0}, 1);
  const Frame listed = Read(kRequestChannel);
  ASSERT_EQ(listed.header.ProtocolId, 0x60A5);
  ASSERT_EQ(listed.bodySize(), 749u);
  // The same value must survive the way back to the client and into the file, so all three paths
  // are checked for 64 bits.
  EXPECT_EQ(listed.At<int64_t>(608), 3000000000LL);
  EXPECT_NE(test::ReadFile(pri()).find("value=\"3000000000\""), std::string::npos);
}

TEST_F(HostedSettings, InstallationSettingsChooseThePackageRulesAndDeclaredVolumes) {
  // The package comes from the .pub and the market-maker switch from the .pri, so both files have
  // to be taken into account. They are written before the host starts.
  std::ofstream(root + "/config/korvane.Default.pub", std::ios::binary) << "[korvane]\r\npackage=000185\r\n";
  std::ofstream(root + "/config/korvane.Default.pri", std::ios::binary) << "[korvane]\r\nmarketmaker=1\r\n";
  std::filesystem::create_directories(serverFolder + "/config/BaseData");
  // The file holds a complete line for IF2301, so the empty answer below is due to the
  // market-maker switch and not to a lack of data.
  std::ofstream(serverFolder + "/config/BaseData/TalloAccessApi.DeclaredVol.pub", std::ios::binary)
      << "\"IF2301\",\"5\",\"10\"\r\n";
  StartHost();
  const Frame trade = Query(0x6002);
  ASSERT_EQ(trade.bodySize(), 61u);
  // A fresh start without the package gives 0 here, so the 2 shows that the package number was
  // read from the installation settings.
  EXPECT_EQ(trade.At<uint16_t>(31), 2);  // uiMarketToLimitType under package 000185
  Send('T', 0x60C2, {0}, 1);
  const Frame declared = Read(kRequestChannel);
  EXPECT_EQ(declared.header.ProtocolId, 0x60C3);
  EXPECT_EQ(declared.header.RecordCount, 0);  // a market-maker installation declares nothing
  Send('T', 0x6084, {0}, 1);
  const Frame quantities = Read(kRequestChannel);
  EXPECT_EQ(quantities.header.RecordCount, 0);  // no built-in DefaultOrderQty row under 000185
}

}  // namespace
}  // namespace servicehost::quotetest
