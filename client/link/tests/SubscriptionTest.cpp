// Quote and history subscriptions: the frames they send, shared codes
// between subscribers, and the routing of answers to subscribers.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "refdata/QuoteSubscriptions.h"

using namespace korvane;
using clientlink::TQuoteSubscriptions;

namespace {

struct SentFrame {
  char kind;
  std::uint16_t id;
  std::vector<std::string> codes;
  std::uint32_t bodySize;
  std::uint16_t recordSize, recordCount;
  std::uint32_t sequence;
};

struct RecordingSpi : ISwtQuoteSpi {
  void OnQuote(const void* record, std::uint32_t sequence) override {
    quotes.emplace_back(static_cast<const char*>(record));
    sequences.push_back(sequence);
  }
  void OnHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence, bool last) override {
    his.push_back(std::string(code) + ":" + std::to_string(n) + (last ? ":last" : ""));
  }
  std::vector<std::string> quotes, his;
  std::vector<std::uint32_t> sequences;
};

class SubscriptionTest : public ::testing::Test {
 protected:
  SubscriptionTest()
      : subs([this](char kind, std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                    std::uint16_t count, std::uint32_t sequence) {
          SentFrame f{kind, id, {}, size, recordSize, count, sequence};
          for (std::uint32_t off = 0; off + 101 <= size && id != 0x1201; off += 101)
            f.codes.emplace_back(static_cast<const char*>(body) + off);
          sent.push_back(f);
          return writeResult;
        },
        [this] { return ++sequence; },
        [](std::string_view code) { return code.substr(0, 4) == "ZCE|"; }) {}

  static std::vector<char> Codes(int n, const char* prefix = "ZCE|F|SR|") {
    std::vector<char> codes(std::size_t(n) * 101, 0);
    for (int i = 0; i < n; ++i) {
      const std::string c = prefix + std::to_string(1000 + i);
      std::memcpy(codes.data() + std::size_t(i) * 101, c.c_str(), c.size());
    }
    return codes;
  }

  std::vector<SentFrame> sent;
  int writeResult = 0;
  std::uint32_t sequence = 40;
  TQuoteSubscriptions subs;
  RecordingSpi a, b;
};

TEST_F(SubscriptionTest, ThreeHundredAndOneCodesGoInTwoFramesWithOneSequence) {
  const auto codes = Codes(301);
  std::uint32_t seq = 0;
  EXPECT_EQ(subs.QrySnapshots(codes.data(), 301, &a, &seq), 301);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, 0x1033);
  EXPECT_EQ(sent[0].kind, 'Q');
  EXPECT_EQ(sent[0].recordCount, 300);
  EXPECT_EQ(sent[0].bodySize, 300u * 101);
  EXPECT_EQ(sent[1].recordCount, 1);
  EXPECT_EQ(sent[1].codes[0], "ZCE|F|SR|1300");
  EXPECT_EQ(sent[0].sequence, seq);
  EXPECT_EQ(sent[1].sequence, seq);
}

TEST_F(SubscriptionTest, UnknownCodesAreSkipped) {
  const auto codes = Codes(3, "XXX|F|SR|");
  EXPECT_EQ(subs.QrySnapshots(codes.data(), 3, &a, nullptr), 0);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(subs.QrySnapshots(codes.data(), 3, nullptr, nullptr), -1);
}

TEST_F(SubscriptionTest, WriteFailureIsReportedNotCountedAsSent) {
  writeResult = -3;
  const auto codes = Codes(2);
  EXPECT_EQ(subs.QrySnapshots(codes.data(), 2, &a, nullptr), -3);
}

TEST_F(SubscriptionTest, SharedCodeIsUnsubscribedByTheLastSubscriberOnly) {
  const auto codes = Codes(2);
  subs.QrySnapshots(codes.data(), 2, &a, nullptr);
  subs.QrySnapshots(codes.data(), 1, &b, nullptr);
  sent.clear();
  EXPECT_EQ(subs.UnsubscribeQuote(codes.data(), 2, &a), 1);  // 1000 stays for b
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 0x1035);
  EXPECT_EQ(sent[0].codes, std::vector<std::string>{"ZCE|F|SR|1001"});
  EXPECT_EQ(subs.UnsubscribeQuote(codes.data(), 1, &b), 1);
  EXPECT_EQ(sent.back().codes, std::vector<std::string>{"ZCE|F|SR|1000"});
}

TEST_F(SubscriptionTest, UnsubscribeAllSendsOneEmptyCodeOnlyForCodesItHeldAlone) {
  const auto codes = Codes(2);
  subs.QrySnapshots(codes.data(), 2, &a, nullptr);
  subs.QrySnapshots(codes.data(), 2, &b, nullptr);
  sent.clear();
  EXPECT_EQ(subs.UnsubscribeAllQuotes(&a), 0);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(subs.UnsubscribeAllQuotes(&b), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bodySize, 101u);
  EXPECT_EQ(sent[0].codes, std::vector<std::string>{""});
  EXPECT_EQ(subs.UnsubscribeAllQuotes(nullptr), 0);
}

TEST_F(SubscriptionTest, QuotesReachEverySubscriberOfTheirCode) {
  const auto codes = Codes(2);
  subs.QrySnapshots(codes.data(), 2, &a, nullptr);
  subs.QrySnapshots(codes.data(), 1, &b, nullptr);
  char record[1578] = "ZCE|F|SR|1001";
  subs.RouteQuote(record, 7);
  std::strcpy(record, "ZCE|F|SR|1000");
  subs.RouteQuote(record, 8);
  std::strcpy(record, "ZCE|F|SR|9999");
  subs.RouteQuote(record, 9);
  EXPECT_EQ(a.quotes, (std::vector<std::string>{"ZCE|F|SR|1001", "ZCE|F|SR|1000"}));
  EXPECT_EQ(b.quotes, (std::vector<std::string>{"ZCE|F|SR|1000"}));
  EXPECT_EQ(b.sequences, (std::vector<std::uint32_t>{8}));
}

TEST_F(SubscriptionTest, HistorySubscriptionSendsTheRequestAndRoutesBars) {
  char request[119] = "ZCE|F|SR|605";
  request[101] = 'M';
  std::uint32_t seq = 0;
  EXPECT_EQ(subs.QryHisQuote(request, &a, &seq), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 0x1201);
  EXPECT_EQ(sent[0].kind, 'H');
  EXPECT_EQ(sent[0].bodySize, 119u);
  EXPECT_EQ(sent[0].sequence, seq);
  subs.QryHisQuote(request, &b, nullptr);
  subs.RouteHisQuote("ZCE|F|SR|605", nullptr, 3, seq, true);
  EXPECT_EQ(a.his, std::vector<std::string>{"ZCE|F|SR|605:3:last"});
  sent.clear();
  EXPECT_EQ(subs.UnsubscribeHisQuote("ZCE|F|SR|605", &a), 0);
  EXPECT_TRUE(sent.empty());  // b still holds it
  EXPECT_EQ(subs.UnsubscribeHisQuote("ZCE|F|SR|605", &b), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 0x1206);
  EXPECT_EQ(sent[0].codes, std::vector<std::string>{"ZCE|F|SR|605"});
  EXPECT_EQ(subs.UnsubscribeHisQuote("", &b), 0);  // an empty code is always sent
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(subs.QryHisQuote(nullptr, &a, nullptr), -1);
}

// A quote grid re-subscribes from inside its callback (a new code list as
// the view scrolls): the subscriptions are not locked during the call, so
// this neither deadlocks nor loses the subscriber's next quote.
TEST_F(SubscriptionTest, ASubscriberMaySubscribeAndUnsubscribeFromItsCallback) {
  struct Resubscriber : ISwtQuoteSpi {
    std::function<void()> onQuote;
    int quotes = 0;
    int bars = 0;
    void OnQuote(const void*, std::uint32_t) override {
      ++quotes;
      if (onQuote) onQuote();
    }
    void OnHisQuote(const char*, const void*, std::uint16_t, std::uint32_t, bool) override {
      ++bars;
      UnsubscribeHis();
    }
    std::function<void()> UnsubscribeHis;
  } grid;
  const auto first = Codes(1);
  const auto next = Codes(1, "ZCE|F|CF|");
  grid.onQuote = [&] {
    subs.UnsubscribeQuote(first.data(), 1, &grid);
    subs.QrySnapshots(next.data(), 1, &grid, nullptr);
  };
  grid.UnsubscribeHis = [&] { subs.UnsubscribeHisQuote("ZCE|F|SR|605", &grid); };
  subs.QrySnapshots(first.data(), 1, &grid, nullptr);
  char record[1578] = "ZCE|F|SR|1000";
  subs.RouteQuote(record, 1);
  EXPECT_EQ(grid.quotes, 1);
  EXPECT_EQ(subs.RealtimeCount("ZCE|F|SR|1000"), 0);
  EXPECT_EQ(subs.RealtimeCount("ZCE|F|CF|1000"), 1);
  grid.onQuote = nullptr;
  std::strcpy(record, "ZCE|F|CF|1000");
  subs.RouteQuote(record, 2);
  EXPECT_EQ(grid.quotes, 2);

  char request[119] = "ZCE|F|SR|605";
  subs.QryHisQuote(request, &grid, nullptr);
  subs.RouteHisQuote("ZCE|F|SR|605", nullptr, 1, 3, true);
  EXPECT_EQ(grid.bars, 1);
  EXPECT_EQ(subs.HistoryCount("ZCE|F|SR|605"), 0);
}

// Once an unsubscription returns, no call reaches the subscriber any more:
// it waits for a call that another thread started before (the subscriber
// may be freed right after it returns).
TEST_F(SubscriptionTest, UnsubscribingWaitsForACallInFlightOnAnotherThread) {
  struct Held : ISwtQuoteSpi {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> ended{false};
    void OnQuote(const void*, std::uint32_t) override {
      std::unique_lock<std::mutex> l(m);
      entered = true;
      cv.notify_all();
      cv.wait(l, [&] { return release; });
      ended = true;
    }
    void OnHisQuote(const char*, const void*, std::uint16_t, std::uint32_t, bool) override {}
  } held;
  const auto codes = Codes(1);
  subs.QrySnapshots(codes.data(), 1, &held, nullptr);
  std::thread reader([&] {
    char record[1578] = "ZCE|F|SR|1000";
    subs.RouteQuote(record, 1);
  });
  {
    std::unique_lock<std::mutex> l(held.m);
    held.cv.wait(l, [&] { return held.entered; });
  }
  std::atomic<bool> endedWhenReturned{false};
  std::thread remover([&] {
    subs.UnsubscribeQuote(codes.data(), 1, &held);
    endedWhenReturned = held.ended.load();
  });
  // The subscriber is out of the table before the remover waits; only then
  // is the call let go, so a remover that does not wait has returned already.
  while (subs.RealtimeCount("ZCE|F|SR|1000") != 0) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> l(held.m);
    held.release = true;
  }
  held.cv.notify_all();
  remover.join();
  reader.join();
  EXPECT_TRUE(endedWhenReturned) << "UnsubscribeQuote returned while OnQuote still ran on the reader thread";
}

}  // namespace
