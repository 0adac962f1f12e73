// The local sort by change and change rate: what it subscribes, when it
// answers (the last awaited first quote, or giving up), the order of its
// rows, and that its answer is made without its locks.
#include <stdexcept>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "LocalSort.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
using korvane::TSortRow;

// Drives the local sort through hooks backed by the fixture's own sets and maps, so each test
// decides which keys count as quoted and which have snapshots. `Start` subscribes the keys,
// `Quote` delivers first quotes by hand, and the done hook records the id of each answered sort
// for `WaitDone` to wait on. Rows are then read from the shared sort book under that id. The
// give-up time is one hour where quotes must trigger the answer, and 20 ms where the waiting
// itself is tested.
constexpr const char* kA = "SHFE|F|CU|2405";
constexpr const char* kB = "SHFE|F|ZN|2405";
constexpr const char* kC = "DCE|F|M|2405";
constexpr const char* kD = "DCE|F|Y|2405";

korvane::TQuoteSnapshot WithField(int field, double value) {
  korvane::TQuoteSnapshot s{};
  s.Fields[field].Set = 1;
  std::memcpy(s.Fields[field].Value, &value, 8);
  return s;
}

// A stand-in of the quote book and the function callbacks.
class LocalSortTest : public ::testing::Test {
 protected:
  TLocalSort::Hooks Hooks() {
    TLocalSort::Hooks h;
    h.quoted = [this](const std::string& key) {
      std::lock_guard<std::mutex> l(mutex_);
      return quoted_.count(key) != 0;
    };
    // The result counts only keys without a quote so far, that is, those whose first quote is
    // still to come.
    h.subscribe = [this](const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi*) {
      std::lock_guard<std::mutex> l(mutex_);
      std::int32_t asked = 0;
      for (std::int32_t i = 0; i < n; ++i) {
        subscribed_.insert(keys[i]);
        if (quoted_.count(keys[i]) == 0) ++asked;
      }
      return asked;
    };
    h.unsubscribeAll = [this](korvane::IVQuoteDataSpi*) {
      std::lock_guard<std::mutex> l(mutex_);
      ++unsubscribeAlls_;
      const auto n = static_cast<std::int32_t>(subscribed_.size());
      subscribed_.clear();
      return n;
    };
    h.snapshot = [this](const std::string& key, korvane::TQuoteSnapshot* out) {
      std::lock_guard<std::mutex> l(mutex_);
      auto it = snapshots_.find(key);
      if (it == snapshots_.end()) return false;
      *out = it->second;
      return true;
    };
    h.done = [this](std::int32_t id) {
      // This runs before the mutex is taken and before the id is recorded. A test can therefore
      // use the fixture from inside it, and an answer whose callback throws never appears in
      // `done_`.
      if (inside_) inside_(id);
      std::lock_guard<std::mutex> l(mutex_);
      done_.push_back(id);
      cv_.notify_all();
    };
    return h;
  }

  // The first quote of a key reaches the sort's subscriber.
  void Quote(TLocalSort& sort, const char* key) {
    korvane::TContract c{};
    std::strncpy(c.ContractNo, key, 100);
    korvane::TQuoteChange change{};
    sort.Subscriber()->OnQuote(&c, &change);
  }
  // Counts all answers since `done_` was last empty, and returns false if n of them have not come
  // within 10 seconds.
  bool WaitDone(std::size_t n) {
    std::unique_lock<std::mutex> l(mutex_);
    return cv_.wait_for(l, 10s, [&] { return done_.size() >= n; });
  }
  std::vector<std::int32_t> Done() {
    std::lock_guard<std::mutex> l(mutex_);
    return done_;
  }
  std::vector<std::pair<std::string, double>> Rows(std::int32_t id) {
    // Eight rows are enough, as no test sorts more than five keys.
    TSortRow rows[8];
    const std::int32_t n = book_.GetSortRows(id, "", rows, 8);
    std::vector<std::pair<std::string, double>> out;
    for (std::int32_t i = 0; i < n; ++i) {
      double v = 0;
      std::memcpy(&v, rows[i].Value, 8);
      out.emplace_back(rows[i].ContractNo, v);
    }
    return out;
  }

  // Guards what the hooks share with the test thread. The hooks capture the fixture, which
  // outlives the sort because each test holds its sort as a local variable.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::set<std::string> quoted_, subscribed_;
  std::map<std::string, korvane::TQuoteSnapshot> snapshots_;
  int unsubscribeAlls_ = 0;
  std::vector<std::int32_t> done_;
  std::function<void(std::int32_t)> inside_;
  TSortBook book_{{}, 0};
};

TEST_F(LocalSortTest, AnswersWhenTheLastAwaitedFirstQuoteArrives) {
  struct Case {
    char field;
    int valueField;
  } cases[] = {{'5', korvane::kFieldNetChange}, {'6', korvane::kFieldChangeRate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Both cases share one fixture, so the first case's answer has to go before answers are
    // counted again.
    done_.clear();
    quoted_ = {kC};  // already quoted: no first quote is awaited
    snapshots_ = {{kA, WithField(c.valueField, 5)},
                  {kB, WithField(c.valueField, -2)},
                  {kC, WithField(c.valueField, 12)},
                  {kD, WithField(c.valueField == korvane::kFieldNetChange ? korvane::kFieldChangeRate
                                                                          : korvane::kFieldNetChange,
                                 99)}};  // the other field only
    TLocalSort sort(book_, Hooks(), 1h);
    const char keys[5][101] = {"SHFE|F|CU|2405", "SHFE|F|ZN|2405", "DCE|F|M|2405", "DCE|F|Y|2405", "DCE|F|C|2405"};
    std::int32_t id = 0;
    // The result is the number of keys, 5, not the 4 still awaited: kC is quoted already.
    ASSERT_EQ(sort.Start(keys, 5, c.field, &id), 5);
    EXPECT_NE(id, 0);
    EXPECT_EQ(sort.Outstanding(), id);
    EXPECT_EQ(subscribed_.size(), 5u);

    Quote(sort, kA);
    // Had this quote counted, the four delivered by the next check would have completed the sort
    // while kB was still missing.
    Quote(sort, kC);  // not awaited
    Quote(sort, kD);
    Quote(sort, "DCE|F|C|2405");
    EXPECT_TRUE(Done().empty());
    EXPECT_EQ(book_.GetSortCount(id), 0);
    Quote(sort, kB);
    ASSERT_TRUE(WaitDone(1));
    EXPECT_EQ(Done(), std::vector<std::int32_t>{id});
    // The largest value first, a key without the value last, a key without
    // a snapshot left out.
    const std::vector<std::pair<std::string, double>> want = {{kC, 12}, {kA, 5}, {kB, -2}, {kD, 0}};
    // kD reads 0 yet stands after kB's -2: a missing value ranks last and is not sorted as zero.
    // Had the wrong field been read, its 99 would have put it first.
    EXPECT_EQ(Rows(id), want);
    EXPECT_TRUE(subscribed_.empty());  // the sort's subscriptions dropped
    EXPECT_EQ(sort.Outstanding(), 0);
  }
}

TEST_F(LocalSortTest, KeysAllQuotedAlreadyAnswerAtOnceWithoutANotice) {
  quoted_ = {kA, kB};
  snapshots_ = {{kA, WithField(korvane::kFieldNetChange, 1)}, {kB, WithField(korvane::kFieldNetChange, 3)}};
  TLocalSort sort(book_, Hooks(), 1h);
  const char keys[2][101] = {"SHFE|F|CU|2405", "SHFE|F|ZN|2405"};
  std::int32_t id = 0;
  // 0 means that nothing is awaited. The id is still set and its rows can be read at once, and no
  // done callback follows.
  EXPECT_EQ(sort.Start(keys, 2, '5', &id), 0);
  const std::vector<std::pair<std::string, double>> want = {{kB, 3}, {kA, 1}};
  EXPECT_EQ(Rows(id), want);
  EXPECT_TRUE(Done().empty());
  EXPECT_EQ(sort.Outstanding(), 0);
  // An empty key list also gives 0.
  EXPECT_EQ(sort.Start(keys, 0, '5', &id), 0);
}

TEST_F(LocalSortTest, GivesUpWaitingAndAnswersWithWhatItHas) {
  snapshots_ = {{kA, WithField(korvane::kFieldNetChange, 4)}};
  TLocalSort sort(book_, Hooks(), 20ms);
  const char keys[2][101] = {"SHFE|F|CU|2405", "SHFE|F|ZN|2405"};
  std::int32_t id = 0;
  ASSERT_EQ(sort.Start(keys, 2, '5', &id), 2);
  Quote(sort, kA);  // kB's first quote never comes
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(Done(), std::vector<std::int32_t>{id});
  // kB has no snapshot, so the answer holds kA alone.
  EXPECT_EQ(Rows(id).size(), 1u);
}

// A subscriber whose answer callback throws costs that answer only: the
// give-up thread logs it and answers the next sort.
TEST_F(LocalSortTest, AThrowingAnswerIsLoggedAndTheNextSortIsStillAnswered) {
  snapshots_ = {{kA, WithField(korvane::kFieldNetChange, 4)}};
  std::vector<std::string> logs;
  TLocalSort::Hooks hooks = Hooks();
  // Uses the fixture's mutex and condition variable, so the test can wait for a log line just as
  // it waits for an answer.
  hooks.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> l(mutex_);
    logs.push_back(line);
    cv_.notify_all();
  };
  bool thrown = false;
  inside_ = [&](std::int32_t) {
    // Only the first answer throws; the second has to come through normally.
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("subscriber failed");
    }
  };
  TLocalSort sort(book_, std::move(hooks), 20ms);
  const char keys[2][101] = {"SHFE|F|CU|2405", "SHFE|F|ZN|2405"};
  std::int32_t first = 0, second = 0;
  ASSERT_EQ(sort.Start(keys, 2, '5', &first), 2);  // neither quote comes: it gives up
  {
    // The second sort must wait for this log line, because starting it earlier would replace the
    // first sort before its answer was tried.
    std::unique_lock<std::mutex> l(mutex_);
    ASSERT_TRUE(cv_.wait_for(l, 10s, [&] { return !logs.empty(); }));
    EXPECT_NE(logs[0].find("subscriber failed"), std::string::npos) << logs[0];
  }
  ASSERT_EQ(sort.Start(keys, 2, '5', &second), 2);
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(Done(), std::vector<std::int32_t>{second});
}

TEST_F(LocalSortTest, ANewSortReplacesTheOutstandingOne) {
  TLocalSort sort(book_, Hooks(), 1h);
  const char first[1][101] = {"SHFE|F|CU|2405"};
  const char second[1][101] = {"SHFE|F|ZN|2405"};
  std::int32_t id1 = 0, id2 = 0;
  ASSERT_EQ(sort.Start(first, 1, '5', &id1), 1);
  ASSERT_EQ(sort.Start(second, 1, '6', &id2), 1);
  EXPECT_GT(id2, id1);
  // Checked before any quote arrives, so it is the second `Start` itself that drops the old
  // subscription.
  EXPECT_EQ(subscribed_, std::set<std::string>{kB});  // the first sort's key dropped
  Quote(sort, kA);  // the first sort's key no longer counts
  EXPECT_EQ(sort.Outstanding(), id2);
  Quote(sort, kB);
  ASSERT_TRUE(WaitDone(1));
  // The replaced sort gets no notice at all: only the second id is recorded.
  EXPECT_EQ(Done(), std::vector<std::int32_t>{id2});
}

TEST_F(LocalSortTest, TheAnswerIsMadeWithoutTheSortsLocks) {
  snapshots_ = {{kA, WithField(korvane::kFieldNetChange, 4)}, {kB, WithField(korvane::kFieldNetChange, 1)}};
  TLocalSort sort(book_, Hooks(), 1h);
  bool returned = false;
  std::int32_t nested = 0;
  std::thread other;
  inside_ = [&](std::int32_t id) {
    // The nested sort's answer runs this hook too; returning here keeps it from starting a third
    // sort.
    if (other.joinable()) return;
    // Another thread starts the next sort and reads the rows while the
    // answer is being heard.
    std::promise<void> p;
    auto f = p.get_future();
    other = std::thread([&, id] {
      const char keys[1][101] = {"SHFE|F|ZN|2405"};
      sort.Start(keys, 1, '5', &nested);
      book_.GetSortCount(id);
      Quote(sort, kB);
      p.set_value();
    });
    // If the answer were given under a lock, the other thread would block in `Start` or `Quote`.
    // The bounded wait turns that into a failed check after 10 seconds.
    returned = f.wait_for(10s) == std::future_status::ready;
  };
  const char keys[1][101] = {"SHFE|F|CU|2405"};
  std::int32_t id = 0;
  ASSERT_EQ(sort.Start(keys, 1, '5', &id), 1);
  Quote(sort, kA);
  ASSERT_TRUE(WaitDone(2));
  other.join();
  EXPECT_TRUE(returned);
  // The first id is recorded only after its hook returns, when kB has already been quoted. This
  // order therefore also requires that the second answer waits for the first to finish.
  EXPECT_EQ(Done(), (std::vector<std::int32_t>{id, nested}));
}

}  // namespace
}  // namespace marketfeed
