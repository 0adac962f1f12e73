// Trade, settings, shared-service and alert notifications: the fake plug-ins
// report events inside a real ServiceHost and the frames are read from the
// client's reply pipes.
#include "TradeHostFixture.h"

namespace servicehost::tradetest {
namespace {

using test::HeaderOf;
using test::IdOf;

using TradeNotices = TradeHost;

struct NoticeCase {
  const char* event;
  uint16_t id;
  uint16_t recordSize;
  uint32_t length;
};

TEST_F(TradeNotices, EveryTradeEventReachesTheTradePipeWithItsIdAndLetter) {
  Start();
  const std::vector<NoticeCase> cases = {
      {"connect", 0x3006, 729, 760},  {"order", 0x3042, 959, 990},   {"match", 0x3052, 477, 508},
      {"position", 0x3062, 457, 488}, {"total", 0x3062, 457, 488},   {"money", 0x3022, 460, 491},
      {"error", 0x3007, 269, 300},    {"exchange", 0x3082, 96, 127}, {"queryend45", 0x3131, 0, 31},
  };
  for (const auto& c : cases) {
    Emit(c.event);
    const auto frame = notices->ReadFrame();
    ASSERT_GE(frame.size(), 31u) << c.event;
    const auto header = HeaderOf(frame);
    EXPECT_EQ(header.Magic, '#');
    EXPECT_EQ(header.Kind, 'T') << c.event;
    EXPECT_EQ(IdOf(frame), c.id) << c.event;
    EXPECT_EQ(test::SequenceOf(frame), 0u);
    EXPECT_EQ(test::PidOf(frame), pid);
    const uint32_t channel = header.Channel, length = header.Length;
    const uint16_t recordSize = header.RecordSize, recordCount = header.RecordCount;
    const uint8_t more = header.MoreFollows;
    EXPECT_EQ(channel, kTradeChannel) << c.event;
    EXPECT_EQ(recordSize, c.recordSize) << c.event;
    EXPECT_EQ(recordCount, 1) << c.event;
    EXPECT_EQ(length, c.length) << c.event;
    EXPECT_EQ(frame.size(), c.length);
    EXPECT_EQ(more, 0);
    if (std::string(c.event) == "order") EXPECT_EQ(At<int32_t>(frame, 358), 42);
    if (std::string(c.event) == "position") EXPECT_EQ(At<char>(frame, 427), 'D');
    if (std::string(c.event) == "total") EXPECT_EQ(At<char>(frame, 427), 'T');
    if (std::string(c.event) == "error") {
      EXPECT_EQ(TextAt(frame, 0), "U000");
      EXPECT_EQ(TextAt(frame, 21), "S000");
      EXPECT_EQ(At<uint8_t>(frame, 63), 1);  // a modify
      EXPECT_EQ(At<int32_t>(frame, 64), 77);
      EXPECT_EQ(TextAt(frame, 68), "\xE9\x94\x99\xE8\xAF\xAF");  // UTF-8
    }
  }
}

// The hub's intake updates its records in place while notices are sent:
// each one is copied under the hub's data lock, taken and released once.
TEST_F(TradeNotices, OrdersFillsPositionsAndFundsAreCopiedUnderTheHubsDataLock) {
  Start();
  auto count = [](const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (const char* event : {"order", "match", "position", "total", "money"}) {
    const std::string before = Trace();
    Emit(event);
    const auto frame = notices->ReadFrame();
    ASSERT_GE(frame.size(), 31u) << event;
    const std::string after = Trace();
    EXPECT_EQ(count(after, "\nLockData\n") - count(before, "\nLockData\n"), 1u) << event;
    EXPECT_EQ(count(after, "\nUnlockData\n") - count(before, "\nUnlockData\n"), 1u) << event;
  }
}

TEST_F(TradeNotices, LoginStatesFollowTheEventAndInitialisationEndsWithTheStrategyOrders) {
  Env("FAKE_AUTOORDERS", "3");
  Start();
  struct StateCase {
    const char* event;
    uint8_t state;
    int32_t error;
  };
  for (const StateCase& c : std::vector<StateCase>{{"connect", 0, 0}, {"disconnect7", 10, 2}, {"loginY", 11, 0},
                                                   {"cindral", 12, 10003}}) {
    Emit(c.event);
    const auto frame = notices->ReadFrame();
    ASSERT_EQ(IdOf(frame), 0x3006) << c.event;
    EXPECT_EQ(At<uint8_t>(frame, 115), c.state) << c.event;
    EXPECT_EQ(At<int32_t>(frame, 209), c.error) << c.event;
    EXPECT_EQ(TextAt(frame, 0), "U000");
    EXPECT_EQ(TextAt(frame, 213), "\xE6\xAD\xA3\xE5\xB8\xB8");  // the login's error text in UTF-8
  }
  // A step outside the table sends nothing; step 26 pushes the strategy
  // orders before the state-8 notice.
  Emit("init99");
  Emit("init26");
  const auto orders = notices->ReadFrame();
  ASSERT_EQ(IdOf(orders), 0x6240);
  const uint16_t count = HeaderOf(orders).RecordCount, size = HeaderOf(orders).RecordSize;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(size, 197);
  // i32 at 145 comes from the source record's bytes 258-261.
  EXPECT_EQ(At<uint32_t>(orders, 145), 0x05040302u);
  const auto ready = notices->ReadFrame();
  ASSERT_EQ(IdOf(ready), 0x3006);
  EXPECT_EQ(At<uint8_t>(ready, 115), 8);
  // Passwords never reach the log.
  EXPECT_EQ(ServerLog().find("secret"), std::string::npos);
}

TEST_F(TradeNotices, AnOldClientGetsLoginStatesButNoOrdersFillsOrFunds) {
  Start("korvane v8.5");
  for (const char* event : {"order", "match", "position", "money", "queryend45", "connect"}) Emit(event);
  EXPECT_EQ(IdOf(notices->ReadFrame()), 0x3006);
}

TEST_F(TradeNotices, ABillLargerThanAPieceGoesInPiecesTheLastWithMoreFollowsZero) {
  Start();
  Emit("bill65446");
  auto one = ReadList(*notices);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 90u + 65446);
  EXPECT_EQ(At<int32_t>(one[0], 55), 65446);
  Emit("bill130892");
  auto three = ReadList(*notices);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(At<int32_t>(three[0], 55), 65446);
  EXPECT_EQ(At<int32_t>(three[1], 55), 65446);
  EXPECT_EQ(At<int32_t>(three[2], 55), 0);
  EXPECT_EQ(three[2].size(), 90u);
  EXPECT_EQ(three[1][31 + 59], '0' + 65446 % 10);  // the second piece starts where the first ended
}

TEST_F(TradeNotices, ExchangeStatesAreCachedAndListedInFramesOfAHundred) {
  Env("FAKE_STATES", "250");
  Start();
  Emit("states");
  for (int i = 0; i < 250; ++i) ASSERT_EQ(IdOf(notices->ReadFrame()), 0x3082) << i;

  Request(0x3080, std::vector<uint8_t>{}, 31, kAnswerChannel, 0);
  auto all = ReadList(*notices);
  ASSERT_EQ(all.size(), 3u);
  const std::vector<uint16_t> counts = {100, 100, 50};
  for (size_t i = 0; i < 3; ++i) {
    const uint16_t count = HeaderOf(all[i]).RecordCount;
    EXPECT_EQ(count, counts[i]);
    EXPECT_EQ(test::SequenceOf(all[i]), 31u);
    const uint8_t more = HeaderOf(all[i]).MoreFollows;
    EXPECT_EQ(more, i < 2 ? 1 : 0);
  }
  // A filter that keeps nothing still ends the answer with an empty frame.
  Request(0x3080, std::vector<uint8_t>{'N', 'O', 0}, 32);
  auto none = ReadList(*notices);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(CountOf(none[0]), 0);
  EXPECT_EQ(test::SequenceOf(none[0]), 32u);
  Request(0x3080, std::vector<uint8_t>{'S', '0', '0', '1', 0}, 33);
  auto some = ReadList(*notices);
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(CountOf(some[0]), 83);
  EXPECT_EQ(TextAt(some[0], 0), "S001");
}

TEST_F(TradeNotices, AnExchangeStateWithAnUnchangedTimeKeepsItsLocalTime) {
  Start();
  Emit("exchange");
  const auto first = notices->ReadFrame();
  Emit("exchange");
  const auto again = notices->ReadFrame();
  EXPECT_EQ(TextAt(again, 74), TextAt(first, 74));
  EXPECT_EQ(TextAt(first, 0), "S000");
  EXPECT_EQ(TextAt(first, 21), "ZCE");
  EXPECT_EQ(TextAt(first, 32), "");  // the commodity text needs a commodity
  EXPECT_EQ(TextAt(first, 53), "09:00:00");
  Emit("exchange2");
  const auto second = notices->ReadFrame();
  EXPECT_EQ(TextAt(second, 53), "10:15:00");
  EXPECT_EQ(At<char>(second, 95), 'P');
}

TEST_F(TradeNotices, BankAccountsAreAnnouncedOncePerUserAndSign) {
  Start();
  Emit("bankaccount");
  Emit("bankaccount");
  Emit("connect");
  const auto accounts = notices->ReadFrame();
  ASSERT_EQ(IdOf(accounts), 0x30C9);
  const uint16_t count = HeaderOf(accounts).RecordCount;
  EXPECT_EQ(count, 1);  // only U000's of the two
  EXPECT_EQ(TextAt(accounts, 0), "U000");
  EXPECT_EQ(IdOf(notices->ReadFrame()), 0x3006);
}

TEST_F(TradeNotices, SettingsSharedServiceAndAlertNoticesReachTheirChannels) {
  Start();
  Emit("settings6");  // no such block: nothing
  Emit("settings5");
  auto block = notices->ReadFrame();
  ASSERT_EQ(IdOf(block), 0x6604);
  EXPECT_EQ(block.size(), 31u + 82);
  EXPECT_EQ(block[31], 1);
  EXPECT_EQ(block[31 + 81], 82);
  Emit("list3");
  auto list = notices->ReadFrame();
  EXPECT_EQ(IdOf(list), 0x6056);
  EXPECT_EQ(list.size(), 31u);

  Emit("notice6545");
  EXPECT_EQ(IdOf(notices->ReadFrame()), 0x6545);
  Emit("notice6542");
  EXPECT_EQ(IdOf(notices->ReadFrame()), 0x6542);
  EXPECT_EQ(IdOf(notices->ReadFrame()), 0x6545);
  Emit("notice6554");
  auto text = notices->ReadFrame();
  ASSERT_EQ(IdOf(text), 0x6554);
  EXPECT_EQ(text.size(), 75u);
  EXPECT_EQ(text.back(), 0);
  EXPECT_EQ(TextAt(text, 33), "0123456789");
  Emit("notice6202");
  auto rights = notices->ReadFrame();
  EXPECT_EQ(IdOf(rights), 0x6202);
  EXPECT_EQ(At<int32_t>(rights, 0), 0x01020304);

  Emit("alert");
  auto alert = quotes->ReadFrame();
  ASSERT_EQ(IdOf(alert), 0x5A06);
  EXPECT_EQ(KindOf(alert), 'Q');
  EXPECT_EQ(alert.size(), 31u + 351);
  Emit("radar");
  auto radar = quotes->ReadFrame();
  ASSERT_EQ(IdOf(radar), 0x5A14);
  ASSERT_EQ(radar.size(), 31u + 1206);
  EXPECT_EQ(radar[31 + 845], 845 % 200 + 1);
  EXPECT_EQ(radar[31 + 846], 0);  // only 846 bytes of the record are carried
}

}  // namespace
}  // namespace servicehost::tradetest
