// The model under concurrent readers and writers, and the document when the
// saving process dies at any moment.
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <random>
#include <thread>

#include "SettingsTestSupport.h"

namespace settingsstore::test {
namespace {

// Fills every byte, padding included, so that whole records can be compared with memcmp and a mix
// of two fills is noticed.
TBaseQuoteCfg QuoteBlock(std::uint8_t fill) {
  TBaseQuoteCfg q;
  std::memset(&q, fill, sizeof q);
  return q;
}

TEST_F(SettingsFixture, ReadersSeeOnlyWholeBlocksWhileWritersChangeThem) {
  Start();
  const TBaseQuoteCfg a = QuoteBlock(0x11), b = QuoteBlock(0x22);
  // Set before the readers start; otherwise they could read the loaded defaults, which match
  // neither pattern and would count as torn.
  model->SetConfigBlock(&a, 5);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done.load()) {
        TBaseQuoteCfg q;
        model->GetBlock(5, &q);
        if (std::memcmp(&q, &a, sizeof q) != 0 && std::memcmp(&q, &b, sizeof q) != 0) ++torn;
        TSpreadConfig spreads[4];
        model->GetSpreads(spreads, 4);
        ++reads;
      }
    });
  }
  std::thread spreads([&] {
    for (int i = 0; i < 60; ++i) {
      TSpreadConfig s{};
      std::snprintf(s.SpreadKey, sizeof s.SpreadKey, "SP%d", i % 3);
      s.LegCount = 1;
      // Keys cycle through SP0 to SP2. Adds save when i ends in 0 and deletes when i ends in 5, so
      // unsaved changes and saves are interleaved.
      model->AddSpreads(&s, 1, i % 10 == 0);
      model->DeleteSpread(s.SpreadKey, i % 10 == 5);
    }
  });
  // Even rounds write b and odd rounds a, so the contents change on each call while the readers
  // compare.
  for (int i = 0; i < 60; ++i) model->SetConfigBlock(i % 2 ? &a : &b, 5);
  spreads.join();
  // The readers stop only after both writers have finished, so reads overlap the whole run of
  // changes.
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  // Without at least one read, a torn count of zero would prove nothing.
  EXPECT_GT(reads.load(), 0);
  TiXmlDocument saved;
  EXPECT_TRUE(saved.LoadFile(pri().c_str())) << saved.ErrorDesc();
}

TEST_F(SettingsFixture, DocumentAlwaysParsesWhenTheSavingProcessIsKilled) {
  Start();
  // The fixed seed gives the same series of delays, 0 to 20000 microseconds, in each run.
  std::mt19937 random(20231);
  std::uniform_int_distribution<int> moment(0, 20000);
  int withValue = 0;
  for (int round = 0; round < 25; ++round) {
    int firstSave[2];
    ASSERT_EQ(::pipe(firstSave), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(firstSave[0]);
      SettingsModel saver([](const std::string&) {});
      saver.Setup({root + "/config", baseData(), false, false});
      saver.LoadAll();
      // The child has no exit of its own: it saves until it is killed, so it never runs on into
      // the parent's checks.
      for (std::int32_t n = 1;; ++n) {
        TBaseQuoteCfg q;
        saver.GetBlock(5, &q);
        // Values stay within 1000 to 1006: n = 1 gives 1001 and n = 7 gives 1000. The parent
        // checks this range.
        q.nAverageCycle = 1000 + n % 7;
        saver.SetConfigBlock(&q, 5);
        TSpreadConfig s{};
        // Five keys in rotation, K0 to K4, keep the spread set small however long the child runs.
        std::snprintf(s.SpreadKey, sizeof s.SpreadKey, "K%d", n % 5);
        saver.AddSpreads(&s, 1, true);
        if (n == 1) (void)!::write(firstSave[1], "s", 1);  // the first saves are done
      }
    }
    ::close(firstSave[1]);
    // A busy disk makes saves slow: the random moment is counted from the
    // end of the child's first saves.
    pollfd first{firstSave[0], POLLIN, 0};
    EXPECT_EQ(::poll(&first, 1, 60000), 1) << "round " << round;
    ::close(firstSave[0]);
    ::usleep(static_cast<useconds_t>(moment(random)));  // a random moment of the child's saving
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone ensures that nothing is still writing when the document is
    // read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    TiXmlDocument saved;
    ASSERT_TRUE(saved.LoadFile(pri().c_str())) << "round " << round << ": " << saved.ErrorDesc();
    // A missing value is not an error here; it leaves withValue short, and the check after the
    // loop reports it.
    if (TiXmlElement* e = FindConfig(saved, "QuoteConfig", "BaseQuoteCfg", "nAverageCycle")) {
      const int v = std::atoi(e->Attribute("value"));
      EXPECT_TRUE(v >= 1000 && v < 1007) << v;
      ++withValue;
    }
  }
  EXPECT_EQ(withValue, 25);  // the first saves came before each kill
}

}  // namespace
}  // namespace settingsstore::test
