// Alert messages paged through ServiceHost, removed by key and all, and the
// store surviving a restart of the server, or being set aside when broken.
#include <filesystem>
#include <fstream>
#include <set>

#include "PriceWatchHostFixture.h"

namespace pricewatch::test {
namespace {

namespace fs = std::filesystem;
using korvane::TPriceAlert;

class AlertStorage : public PriceWatchHost {
 protected:
  // `contracts` alerts whose twenty conditions all fire on one quote.
  void FireTwentyEach(int contracts) {
    ASSERT_TRUE(feed->Send("commodity ZCE|F|AP 0 1 Apple"));
    for (int i = 0; i < contracts; ++i) {
      const std::string contract = "ZCE|F|AP|" + std::to_string(801 + i);
      ASSERT_TRUE(feed->Send("contract ZCE|F|AP " + contract));
      TPriceAlert a = NewAlert(contract);
      a.UpperPrice1 = a.LowerPrice1 = a.UpperPrice2 = a.LowerPrice2 = 3000;
      a.RiseRatio = a.FallRatio = 1;
      a.LastVolume = a.TotalVolume = a.OpenIntAbove = a.OpenIntBelow = 10;
      a.LimitUp = a.LimitDown = 1;
      a.Field110Above = a.Field110Below = 2;
      a.Field17Above = a.Field17Below = a.Field19Above = a.Field19Below = 3000;
      a.Field18Above = a.Field20Above = 10;
      ASSERT_EQ(AddAlert(a), 0);
      Quote(contract + " 4=3000 9=3000 10=3000 113=1 16=10 11=10 12=10 110=2 17=3000 19=3000 18=10 20=10");
    }
    size_t pushed = 0;
    for (const Frame& f : DrainPushes()) pushed += f.id == 0x5A14;
    ASSERT_EQ(pushed, size_t(contracts) * 20);
  }
  static std::set<std::string> Keys(const std::vector<korvane::TAlertMessage>& messages) {
    std::set<std::string> keys;
    for (const auto& m : messages) keys.insert(Utf16Field(reinterpret_cast<const uint8_t*>(m.Key), 201));
    return keys;
  }
  void Remove(const std::string& key) {
    std::vector<uint8_t> body(402, 0);
    for (size_t i = 0; i < key.size(); ++i) body[2 * i] = static_cast<uint8_t>(key[i]);
    Send(0x5A10, body, 402);
    const Frame echo = Read(kRequestChannel);
    EXPECT_EQ(echo.id, 0x5A11);
    EXPECT_EQ(echo.errorCode, 0);
  }
};

TEST_F(AlertStorage, OneHundredTwentyMessagesComeBackInPagesOfFiftyEachKeyOnce) {
  StartHost();
  FireTwentyEach(6);
  std::vector<Frame> frames;
  const auto messages = QueryMessages(&frames);
  ASSERT_EQ(frames.size(), 3u);
  const uint16_t counts[] = {50, 50, 20};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].recordCount, counts[i]);
    EXPECT_EQ(frames[i].moreFollows, i < 2 ? 1 : 0);
  }
  ASSERT_EQ(messages.size(), 120u);
  EXPECT_EQ(Keys(messages).size(), 120u);
}

TEST_F(AlertStorage, MessagesAreRemovedByKeyAndAllAtOnce) {
  StartHost();
  FireTwentyEach(1);
  Remove("Apple801 UpperPrice1");
  auto keys = Keys(QueryMessages());
  EXPECT_EQ(keys.size(), 19u);
  EXPECT_EQ(keys.count("Apple801 UpperPrice1"), 0u);
  Remove("");
  std::vector<Frame> frames;
  EXPECT_TRUE(QueryMessages(&frames).empty());
  ASSERT_EQ(frames.size(), 1u);  // an empty list is still one frame
  EXPECT_EQ(frames[0].recordCount, 0);
}

TEST_F(AlertStorage, AlertsAndMessagesSurviveARestartOfTheServer) {
  StartHost();
  FireTwentyEach(1);
  TPriceAlert kept = NewAlert("DCE|F|M|2409");
  kept.LowerPrice2 = 2500;
  ASSERT_EQ(AddAlert(kept), 0);
  StopHost();

  StartHost();
  const auto alerts = QueryAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_STREQ(alerts[0].ContractNo, "DCE|F|M|2409");
  EXPECT_EQ(+alerts[0].LowerPrice2, 2500);
  EXPECT_EQ(Keys(QueryMessages()).size(), 20u);
  // Stored alerts are subscribed again when the source completes its start.
  ASSERT_TRUE(feed->Send("init"));
  EXPECT_TRUE(feed->WaitFor([](const std::string& l) {
    return l.rfind("SubscribeQuote", 0) == 0 && l.find("DCE|F|M|2409") != std::string::npos;
  }));
}

TEST_F(AlertStorage, ABrokenStoreIsKeptAsideAndTheServerStartsWithout) {
  const std::string folder = serverFolder + "/config/PriceWatch";
  std::ofstream(folder + "/Alerts.dat", std::ios::binary) << "KVPW garbage that is no store";
  StartHost();
  EXPECT_TRUE(QueryAlerts().empty());
  bool aside = false;
  for (const auto& e : fs::directory_iterator(folder))
    aside = aside || e.path().filename().string().rfind("Alerts.dat.broken-", 0) == 0;
  EXPECT_TRUE(aside);
  EXPECT_NE(Log().find("Alerts.dat is broken"), std::string::npos) << Log();
  // The store works on: a new alert is written to a fresh file.
  ASSERT_EQ(AddAlert(NewAlert("DCE|F|M|2409")), 0);
  EXPECT_TRUE(fs::exists(folder + "/Alerts.dat"));
}

// A save that fails is reported, the stored file stays as it was, and the
// save is tried again until it succeeds.
TEST_F(AlertStorage, AFailedSaveIsReportedAndTriedAgainUntilItSucceeds) {
  StartHost();
  const std::string folder = serverFolder + "/config/PriceWatch";
  const auto size = [&] {
    std::error_code ec;
    const auto n = fs::file_size(folder + "/Alerts.dat", ec);
    return ec ? std::uintmax_t{0} : n;
  };
  ASSERT_EQ(AddAlert(NewAlert("DCE|F|M|2409")), 0);
  const std::uintmax_t one = size();
  ASSERT_GT(one, 0u);
  // No temporary file can be made: a plain file stands where the folder was
  // (for every user, root included); the folder waits aside.
  const std::string aside = folder + ".aside";
  fs::rename(folder, aside);
  std::ofstream(folder) << "not a folder";
  ASSERT_EQ(AddAlert(NewAlert("DCE|F|M|2501")), 0);
  ASSERT_TRUE(WaitLog("cannot save the alert store")) << Log();
  EXPECT_EQ(fs::file_size(aside + "/Alerts.dat"), one);
  fs::remove(folder);
  fs::rename(aside, folder);
  ASSERT_TRUE(WaitLog("the alert store is saved again")) << Log();
  EXPECT_EQ(size(), one + sizeof(TPriceAlert));
}

}  // namespace
}  // namespace pricewatch::test
