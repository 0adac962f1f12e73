// Alerts evaluated on the quotes the fake MarketFeed pushes, seen by the
// client as ServiceHost's frames.
#include <cmath>
#include <set>

#include "PriceWatchHostFixture.h"

namespace pricewatch::test {
namespace {

using korvane::TAlertEntry;
using korvane::TPriceAlert;

struct Pushed {
  std::string key, text;
};

// The messages (0x5A14) and alert records (0x5A06) among the pushes.
void Split(const std::vector<Frame>& frames, std::vector<Pushed>* messages, std::vector<TPriceAlert>* alerts) {
  for (const Frame& f : frames) {
    if (f.id == 0x5A14) {
      // 1206 bytes are three fields of 201 two-byte units: the key at 0, the text at 402 and the
      // time at 804.
      EXPECT_EQ(f.bodySize(), 1206u);
      messages->push_back({Utf16Field(f.body(), 201), Utf16Field(f.body() + 402, 201)});
    } else if (f.id == 0x5A06 && alerts != nullptr) {
      TPriceAlert a;
      std::memcpy(&a, f.body(), sizeof a);
      alerts->push_back(a);
    }
  }
}

// Starts the host and gives the fake feed the commodity named Apple, from which the short names in
// the expected keys are built: contract ZCE|F|AP|702 appears as Apple702.
class AlertEvaluation : public PriceWatchHost {
 protected:
  void SetUp() override {
    PriceWatchHost::SetUp();
    StartHost();
    ASSERT_TRUE(feed->Send("commodity ZCE|F|AP 0 1 Apple"));
  }
  // A contract ZCE|F|AP|<no> that the fake holds.
  std::string Contract(int no) {
    const std::string c = "ZCE|F|AP|" + std::to_string(no);
    EXPECT_TRUE(feed->Send("contract ZCE|F|AP " + c));
    return c;
  }
};

// One condition set, quotes before, at and past its level.
struct ConditionCase {
  const char* name;
  void (*set)(TPriceAlert&);
  // Quotes are written as field=value pairs, parted by spaces when a case needs more than one
  // field. before must stay silent, while at and past must each fire.
  const char* before;  // quote fields
  const char* at;
  const char* past;
  // True when the condition is met at or above its level, so that its message has to show >=;
  // false stands for <=.
  bool rise;
};

// For LimitUp and LimitDown the alert holds just the switch 1, and the level comes with the quote:
// in "9=3300 4=3299" field 4 is still one below the limit in field 9. FallRatio has a negative
// level, so -2.4 lies before -2.5 and -3 past it.
const ConditionCase kConditions[] = {
    {"UpperPrice1", [](TPriceAlert& a) { a.UpperPrice1 = 3000; }, "4=2999", "4=3000", "4=3001.5", true},
    {"LowerPrice1", [](TPriceAlert& a) { a.LowerPrice1 = 2000; }, "4=2001", "4=2000", "4=1999", false},
    {"UpperPrice2", [](TPriceAlert& a) { a.UpperPrice2 = 3100; }, "4=3099", "4=3100", "4=3200", true},
    {"LowerPrice2", [](TPriceAlert& a) { a.LowerPrice2 = 1900; }, "4=1901", "4=1900", "4=1800", false},
    {"RiseRatio", [](TPriceAlert& a) { a.RiseRatio = 2.5; }, "113=2.4", "113=2.5", "113=3", true},
    {"FallRatio", [](TPriceAlert& a) { a.FallRatio = -2.5; }, "113=-2.4", "113=-2.5", "113=-3", false},
    {"LastVolume", [](TPriceAlert& a) { a.LastVolume = 100; }, "16=99", "16=100", "16=150", true},
    {"TotalVolume", [](TPriceAlert& a) { a.TotalVolume = 5000; }, "11=4999", "11=5000", "11=6000", true},
    {"OpenIntAbove", [](TPriceAlert& a) { a.OpenIntAbove = 800; }, "12=799", "12=800", "12=900", true},
    {"OpenIntBelow", [](TPriceAlert& a) { a.OpenIntBelow = 700; }, "12=701", "12=700", "12=600", false},
    {"LimitUp", [](TPriceAlert& a) { a.LimitUp = 1; }, "9=3300 4=3299", "9=3300 4=3300", "9=3300 4=3301", true},
    {"LimitDown", [](TPriceAlert& a) { a.LimitDown = 1; }, "10=2700 4=2701", "10=2700 4=2700", "10=2700 4=2699", false},
    {"Field110Above", [](TPriceAlert& a) { a.Field110Above = 1.5; }, "110=1.4", "110=1.5", "110=2", true},
    {"Field110Below", [](TPriceAlert& a) { a.Field110Below = 1.5; }, "110=1.6", "110=1.5", "110=1", false},
    {"Field17Above", [](TPriceAlert& a) { a.Field17Above = 3000; }, "17=2999", "17=3000", "17=3001", true},
    {"Field17Below", [](TPriceAlert& a) { a.Field17Below = 3000; }, "17=3001", "17=3000", "17=2999", false},
    {"Field19Above", [](TPriceAlert& a) { a.Field19Above = 3000; }, "19=2999", "19=3000", "19=3001", true},
    {"Field19Below", [](TPriceAlert& a) { a.Field19Below = 3000; }, "19=3001", "19=3000", "19=2999", false},
    {"Field18Above", [](TPriceAlert& a) { a.Field18Above = 40; }, "18=39", "18=40", "18=41", true},
    {"Field20Above", [](TPriceAlert& a) { a.Field20Above = 40; }, "20=39", "20=40", "20=41", true},
};

// Each row gets a contract of its own, 601 to 620 for the twenty rows, so a quote can reach just
// the alert under test and no earlier row's alert adds messages.
TEST_F(AlertEvaluation, EachConditionFiresAtItsLevelAndBeyondNeverBefore) {
  int no = 601;
  for (const ConditionCase& c : kConditions) {
    SCOPED_TRACE(c.name);
    const std::string contract = Contract(no);
    TPriceAlert alert = NewAlert(contract);
    c.set(alert);
    ASSERT_EQ(AddAlert(alert), 0);
    const std::string shortName = "Apple" + std::to_string(no);
    ++no;

    Quote(contract + " " + c.before);
    std::vector<Pushed> messages;
    Split(DrainPushes(), &messages, nullptr);
    EXPECT_TRUE(messages.empty()) << "fired before its level: " << (messages.empty() ? "" : messages[0].text);

    // The alert is not a repeat-once one, so the quote at the level does not use it up and the one
    // past it fires again, with exactly one message each.
    for (const char* quote : {c.at, c.past}) {
      Quote(contract + " " + quote);
      messages.clear();
      Split(DrainPushes(), &messages, nullptr);
      ASSERT_EQ(messages.size(), 1u) << quote;
      EXPECT_EQ(messages[0].key, shortName + " " + c.name);
      EXPECT_EQ(messages[0].text.find(c.rise ? ">=" : "<=") != std::string::npos, true) << messages[0].text;
      // The opposite sign must be missing too, or a text that showed both would pass.
      EXPECT_EQ(messages[0].text.find(c.rise ? "<=" : ">="), std::string::npos) << messages[0].text;
    }
  }
}

// OnQuote evaluates an alert just when Enabled is 1. The price 3500 is well past the level of
// 3000, so the silence can come from the switch alone.
TEST_F(AlertEvaluation, ADisabledAlertNeverFires) {
  const std::string contract = Contract(701);
  TPriceAlert alert = NewAlert(contract);
  alert.UpperPrice1 = 3000;
  alert.Enabled = 0;
  ASSERT_EQ(AddAlert(alert), 0);
  Quote(contract + " 4=3500");
  std::vector<Pushed> messages;
  Split(DrainPushes(), &messages, nullptr);
  EXPECT_TRUE(messages.empty());
  // Enabled again (a toggle arrives as an add), the same quote fires.
  alert.Enabled = 1;
  ASSERT_EQ(AddAlert(alert), 0);
  Quote(contract + " 4=3500");
  // messages was found empty above and is not cleared, so the count of 1 is the new message alone.
  Split(DrainPushes(), &messages, nullptr);
  EXPECT_EQ(messages.size(), 1u);
}

// Sets one condition on each side, so that a single price cannot meet both: 3000 uses up
// UpperPrice1, 3100 then does nothing, and 1999 uses up LowerPrice1 and with it the alert.
TEST_F(AlertEvaluation, RepeatOnceClearsEachFiredConditionAndRemovesTheAlertAfterItsLast) {
  const std::string contract = Contract(702);
  TPriceAlert alert = NewAlert(contract);
  alert.UpperPrice1 = 3000;
  alert.LowerPrice1 = 2000;
  alert.RepeatCount = 1;
  ASSERT_EQ(AddAlert(alert), 0);

  Quote(contract + " 4=3000 t=20261217093005123");
  std::vector<Pushed> messages;
  std::vector<TPriceAlert> records;
  Split(DrainPushes(), &messages, &records);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].key, "Apple702 UpperPrice1");
  ASSERT_EQ(records.size(), 1u);
  // The unary plus hands EXPECT_EQ a value instead of a reference into the record, where the field
  // may lie unaligned.
  EXPECT_EQ(+records[0].UpperPrice1, korvane::kAlertUnsetPrice);
  EXPECT_EQ(+records[0].LowerPrice1, 2000);

  Quote(contract + " 4=3100");  // the cleared condition does not fire again
  messages.clear();
  records.clear();
  Split(DrainPushes(), &messages, &records);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(records.empty());

  Quote(contract + " 4=1999");
  Split(DrainPushes(), &messages, &records);
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(+records[0].LowerPrice1, korvane::kAlertUnsetPrice);
  for (const TPriceAlert& a : QueryAlerts()) EXPECT_NE(std::string(a.ContractNo), contract);
  // The unsubscription is posted to PriceWatch's worker and can come after the push, so the test
  // waits for the fake feed to report it.
  EXPECT_TRUE(feed->WaitFor([&](const std::string& l) { return l == "UnsubscribeQuote " + contract; }));

  // The message carries the quote's time.
  const auto stored = QueryMessages();
  bool found = false;
  for (const auto& m : stored) {
    const std::string key = Utf16Field(reinterpret_cast<const uint8_t*>(m.Key), 201);
    if (key == "Apple702 UpperPrice1") {
      found = true;
      EXPECT_EQ(Utf16Field(reinterpret_cast<const uint8_t*>(m.Time), 201), "12-17 09:30:05 123");
    }
  }
  EXPECT_TRUE(found);
}

// Of the four prices 3000, 3050 and 3001 meet the level of 3000 and 2990 does not, hence three
// messages. No alert record is pushed, since nothing in the alert changes.
TEST_F(AlertEvaluation, RepeatAlwaysFiresOnEveryQuoteWhileItHolds) {
  const std::string contract = Contract(703);
  TPriceAlert alert = NewAlert(contract);
  alert.UpperPrice1 = 3000;
  ASSERT_EQ(AddAlert(alert), 0);
  std::vector<Pushed> messages;
  std::vector<TPriceAlert> records;
  for (const char* q : {" 4=3000", " 4=3050", " 4=2990", " 4=3001"}) Quote(contract + q);
  Split(DrainPushes(), &messages, &records);
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(QueryAlerts().size(), 1u);
}

TEST_F(AlertEvaluation, AnAddReplacesTheWholeRecordAndAnEmptyContractIsRefused) {
  const std::string contract = Contract(704);
  TPriceAlert alert = NewAlert(contract);
  alert.UpperPrice1 = 3000;
  alert.LowerPrice1 = 2000;
  std::strcpy(alert.Remark, "first");
  ASSERT_EQ(AddAlert(alert), 0);
  TPriceAlert replacement = NewAlert(contract);
  replacement.LowerPrice1 = 1000;
  ASSERT_EQ(AddAlert(replacement), 0);

  const auto alerts = QueryAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(+alerts[0].UpperPrice1, korvane::kAlertUnsetPrice);
  EXPECT_EQ(+alerts[0].LowerPrice1, 1000);
  EXPECT_STREQ(alerts[0].Remark, "");
  // 3500 would have met the old UpperPrice1 of 3000 and does not meet the new LowerPrice1 of 1000,
  // so silence shows that no old condition was merged in.
  Quote(contract + " 4=3500");
  std::vector<Pushed> messages;
  Split(DrainPushes(), &messages, nullptr);
  EXPECT_TRUE(messages.empty());

  EXPECT_EQ(AddAlert(NewAlert("")), 1);  // echoed with ErrorCode 1
  EXPECT_EQ(QueryAlerts().size(), 1u);

  // A delete is echoed; an unknown key with ErrorCode 1.
  std::vector<uint8_t> key(101, 0);
  std::memcpy(key.data(), contract.data(), contract.size());
  Send(0x5A02, key, 101);
  Frame echo = Read(kRequestChannel);
  EXPECT_EQ(echo.id, 0x5A03);
  EXPECT_EQ(echo.errorCode, 0);
  // The first delete has removed the alert, so the same key is now unknown and the echo carries
  // the error.
  Send(0x5A02, key, 101);
  EXPECT_EQ(Read(kRequestChannel).errorCode, 1);
  EXPECT_TRUE(QueryAlerts().empty());
}

}  // namespace
}  // namespace pricewatch::test
