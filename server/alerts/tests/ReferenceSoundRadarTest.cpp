// The reference price, the choice of the alert sound and the radar's start,
// through a real ServiceHost.
#include <filesystem>
#include <fstream>

#include "PriceWatchHostFixture.h"

namespace pricewatch::test {
namespace {

namespace fs = std::filesystem;

// Each test begins with a running host to which the feed has already announced the commodity its
// contracts belong to.
class ReferenceSoundRadar : public PriceWatchHost {
 protected:
  void SetUp() override {
    PriceWatchHost::SetUp();
    StartHost();
    ASSERT_TRUE(feed->Send("commodity ZCE|F|AP 0 1 Apple"));
  }
  // The request is the bare contract, zero-filled to 101 bytes. The length is not checked, so the
  // contract must be shorter than that to keep a terminating zero.
  void AskReference(const std::string& contract) {
    std::vector<uint8_t> key(101, 0);
    std::memcpy(key.data(), contract.data(), contract.size());
    Send(0x5A20, key, 101);
  }
  // The answer is the 101-byte contract followed by the price, 109 bytes in all; the copy avoids
  // an unaligned read.
  static double PriceOf(const Frame& f) {
    double price = 0;
    std::memcpy(&price, f.body() + 101, 8);
    return price;
  }
};

TEST_F(ReferenceSoundRadar, TheReferencePriceComesAtOnceWithAQuoteElseWithTheFirst) {
  ASSERT_TRUE(feed->Send("contract ZCE|F|AP ZCE|F|AP|605"));
  ASSERT_TRUE(feed->Send("contract ZCE|F|AP ZCE|F|AP|609"));
  // The two values differ so that the test can tell them apart: the answer must carry 2950.5 from
  // field 1, not 2960 from field 4.
  Quote("ZCE|F|AP|605 1=2950.5 4=2960");

  AskReference("ZCE|F|AP|605");
  Frame at = Read(kPushChannel);
  ASSERT_EQ(at.id, 0x5A21);
  EXPECT_EQ(at.recordSize, 109);
  EXPECT_STREQ(reinterpret_cast<const char*>(at.body()), "ZCE|F|AP|605");
  EXPECT_EQ(PriceOf(at), 2950.5);

  AskReference("ZCE|F|AP|609");  // no quote yet: nothing until the first
  // Waiting for the subscription proves that the request has been handled. Without it, the empty
  // drain below could merely mean that the host had not got that far.
  ASSERT_TRUE(feed->WaitFor([](const std::string& l) { return l == "SubscribeQuote ZCE|F|AP|609"; }));
  EXPECT_TRUE(DrainPushes().empty());
  Quote("ZCE|F|AP|609 1=3010 4=3020");
  const std::vector<Frame> pushes = DrainPushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].id, 0x5A21);
  EXPECT_STREQ(reinterpret_cast<const char*>(pushes[0].body()), "ZCE|F|AP|609");
  EXPECT_EQ(PriceOf(pushes[0]), 3010);
  // No alert holds the contract: it is given back to MarketFeed.
  EXPECT_TRUE(feed->WaitFor([](const std::string& l) { return l == "UnsubscribeQuote ZCE|F|AP|609"; }));
}

TEST_F(ReferenceSoundRadar, TheSoundIsTakenFromAnyRegularWavFileAndRefusedOtherwise) {
  // A chime outside the installation, chosen in the client's sound settings.
  const std::string outside = servicehost::test::MakeTempFolder("pricewatch-sound");
  const std::string chime = outside + "/my chime.wav";
  // A real wav file under a name with a blank, so the path must survive the settings file and the
  // log unbroken.
  fs::copy_file(serverFolder + "/config/SharedServices/Blocked.wav", chime);
  std::ofstream(outside + "/chime.mp3") << "not a wav";
  // The folder's name ends in .wav, so only the check of the file type can refuse it.
  fs::create_directories(outside + "/folder.wav");
  const std::string settings = root + "/config/DavevudiDezid.Sound.pri";
  ASSERT_TRUE(feed->Send("contract ZCE|F|AP ZCE|F|AP|605"));

  // Stores the path as the chosen sound, then adds an alert that plays it. The stream is a
  // temporary, closed at the end of its statement, so the settings are on disk before the alert is
  // added. A failed assertion leaves only this lambda, not the test.
  auto choose = [&](const std::string& path) {
    std::ofstream(settings, std::ios::trunc) << "[Sound]\nSound_Alert=" << path << "\n";
    korvane::TPriceAlert a = NewAlert("ZCE|F|AP|605");
    a.UpperPrice1 = 3000;
    a.PlaySound = 1;
    ASSERT_EQ(AddAlert(a), 0);
  };
  choose(chime);
  // Field 4 exactly equals the upper price of 3000, so reaching the limit is enough to set off the
  // alert.
  Quote("ZCE|F|AP|605 4=3000");
  EXPECT_TRUE(WaitLog("alert sound played: " + chime)) << Log();

  struct Refused {
    std::string path;
    const char* why;
  } refused[] = {
      {outside + "/folder.wav", "not a regular file"},
      {outside + "/missing.wav", "no such file"},
      {outside + "/chime.mp3", "its name has no .wav"},
  };
  // The chime must have been accepted before this loop, since each message names it as the sound
  // kept. A refused path must not replace it, so it is still the one named after the second and
  // third refusal.
  for (const Refused& r : refused) {
    choose(r.path);
    EXPECT_TRUE(WaitLog("alert sound " + r.path + " not taken (" + r.why + "); keeping " + chime)) << Log();
  }
  servicehost::test::RemoveTree(outside);
}

TEST_F(ReferenceSoundRadar, ARadarStartReportsMinusOneForTheUserAndLogsWhy) {
  korvane::TRadarCodeBatch batch{};
  std::strcpy(batch.User, "trader");
  std::strcpy(batch.Codes[0], "ZCE|F|AP|605");
  std::vector<uint8_t> body(sizeof batch);
  std::memcpy(body.data(), &batch, sizeof batch);
  // The codes go first and the condition second; the state read below is the reply to the pair.
  Send(0x5A15, body, static_cast<uint16_t>(sizeof batch));

  korvane::TRadarCondition condition{};
  std::strcpy(condition.User, "trader");
  condition.RiseRate = 3;
  body.assign(sizeof condition, 0);
  std::memcpy(body.data(), &condition, sizeof condition);
  Send(0x5A17, body, sizeof condition);

  const Frame state = Read(kPushChannel);
  ASSERT_EQ(state.id, 0x5A1C);
  // Guards the raw reads below: the code takes 4 bytes at 21, after the user, and the text starts
  // at 25.
  ASSERT_EQ(state.bodySize(), 226u);
  EXPECT_STREQ(reinterpret_cast<const char*>(state.body()), "trader");
  int32_t code = 0;
  std::memcpy(&code, state.body() + 21, 4);
  EXPECT_EQ(code, -1);
  EXPECT_NE(state.body()[25], 0);  // a text comes with it
  EXPECT_TRUE(WaitLog("no market radar server is listed")) << Log();
}

// With ServerLangPack installed, the state's text comes from its "PriceWatch"
// section in the server's language.
class RadarTexts : public PriceWatchHost {};

// Built on the plain host fixture because ReferenceSoundRadar starts the host in its SetUp, while
// here the plug-in and its text file must be in place before StartHost.
TEST_F(RadarTexts, TheStateTextComesFromTheServerLanguageTexts) {
  fs::create_directories(serverFolder + "/plugins/ServerLangPack");
  fs::copy_file(SERVERLANGPACK_SO, serverFolder + "/plugins/ServerLangPack/ServerLangPack.so");
  fs::create_directories(serverFolder + "/config/ServerLangPack");
  // One row in UTF-16 with its byte-order mark: a key, then three texts. The test expects the
  // first of them. The write below doubles size() because it counts 2-byte units.
  const std::u16string section = u"\ufeff\"3\",\"雷达测试\",\"雷達測試\",\"radar test\"\r\n";
  std::ofstream(serverFolder + "/config/ServerLangPack/ServerLangPack.PriceWatch.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(section.data()), static_cast<std::streamsize>(section.size() * 2));
  StartHost();
  korvane::TRadarCondition condition{};
  std::strcpy(condition.User, "trader");
  std::vector<uint8_t> body(sizeof condition);
  std::memcpy(body.data(), &condition, sizeof condition);
  Send(0x5A17, body, sizeof condition);
  const Frame state = Read(kPushChannel);
  ASSERT_EQ(state.id, 0x5A1C);
  EXPECT_STREQ(reinterpret_cast<const char*>(state.body() + 25), "雷达测试");  // GBK, as the literal
}

}  // namespace
}  // namespace pricewatch::test
