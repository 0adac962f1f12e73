// Server-side sorting of source 0: request packets of at most 200 codes,
// answer pages gathered per request, OnSortRsp once every packet has ended
// (with no lock of the book held), and the row reads.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "QuoteFrames.h"
#include "SortBook.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;

struct SortFixture : ::testing::Test {
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<std::int32_t> done;
  std::function<void(std::int32_t)> inside;
  TSortBook book{{[this](const std::vector<std::uint8_t>& p) {
                    sent.push_back(p);
                    return true;
                  },
                  [](const std::string& key) { return "S:" + key; },
                  [](const std::string& code) { return code.substr(0, 2) == "S:" ? code.substr(2) : code; },
                  [this](std::int32_t id) {
                    if (inside) inside(id);
                    done.push_back(id);
                  }},
                 1033};

  // One answer page: rows of (code, value), the last page of its packet or not.
  static std::vector<std::uint8_t> Answer(std::int32_t id, bool last,
                                          const std::vector<std::pair<std::string, double>>& rows) {
    std::vector<std::uint8_t> p(kSortRowsAt + kSortRowSize * rows.size(), 0);
    TPacketHeader h = MakeHeader(kSortAnswer, 1033, 0, 1);
    h.LastFlag = last ? '0' : '1';
    std::memcpy(p.data(), &h, sizeof h);
    std::memcpy(p.data() + 22, &id, 4);
    const std::uint16_t n = static_cast<std::uint16_t>(rows.size());
    std::memcpy(p.data() + 61, &n, 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::uint8_t* r = p.data() + kSortRowsAt + kSortRowSize * i;
      std::memcpy(r, &rows[i].second, 8);
      std::memcpy(r + 8, rows[i].first.data(), rows[i].first.size());
    }
    return p;
  }
};

TEST_F(SortFixture, FourHundredFiftyKeysGoOutAs200And200And50) {
  std::vector<std::array<char, 101>> keys(450);
  for (int i = 0; i < 450; ++i) std::snprintf(keys[i].data(), 101, "SHFE|F|CU|%04d", i);
  std::int32_t id = 0;
  ASSERT_EQ(book.RequestSort(reinterpret_cast<const char(*)[101]>(keys.data()), 450, '5', &id), 450);
  ASSERT_EQ(sent.size(), 3u);
  const std::uint16_t expected[] = {200, 200, 50};
  int next = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& p = sent[k];
    TPacketHeader h;
    std::memcpy(&h, p.data(), sizeof h);
    EXPECT_EQ(+h.Command, kSortRequest);
    EXPECT_EQ(+h.RequestId, static_cast<std::uint32_t>(id));
    EXPECT_EQ(+h.RecordSize, 3 + 51 * expected[k]);
    EXPECT_EQ(p[56], '5');
    std::uint16_t n;
    std::memcpy(&n, p.data() + 57, 2);
    ASSERT_EQ(n, expected[k]);
    for (int i = 0; i < n; ++i, ++next)
      ASSERT_STREQ(reinterpret_cast<const char*>(p.data() + 59 + 51 * i), ("S:" + std::string(keys[next].data())).c_str());
  }
  EXPECT_EQ(PlainFrame(sent[0].data(), sent[0].size()).size(), 10263u);
  EXPECT_EQ(book.CurrentRequest(), id);
  EXPECT_EQ(book.CurrentKind(), '5');
}

TEST_F(SortFixture, TheResponseFollowsTheLastPageOfEveryPacket) {
  std::vector<std::array<char, 101>> keys(201);
  for (int i = 0; i < 201; ++i) std::snprintf(keys[i].data(), 101, "K%d", i);
  std::int32_t id = 0;
  book.RequestSort(reinterpret_cast<const char(*)[101]>(keys.data()), 201, '1', &id);
  auto a = Answer(id, false, {{"S:B", 3}, {"S:A", 2}});
  auto b = Answer(id, true, {{"S:C", 1}});
  auto c = Answer(id, true, {{"S:D", 0.5}});
  book.OnSortAnswer(a.data(), a.size());
  book.OnSortAnswer(b.data(), b.size());
  EXPECT_TRUE(done.empty());  // one packet of two has ended
  book.OnSortAnswer(c.data(), c.size());
  ASSERT_EQ(done, std::vector<std::int32_t>{id});
  EXPECT_EQ(book.CurrentRequest(), 0);
  EXPECT_EQ(book.GetSortCount(id), 4);
  korvane::TSortRow rows[4];
  ASSERT_EQ(book.GetSortRows(id, "", rows, 4), 4);
  EXPECT_STREQ(rows[0].ContractNo, "B");
  double v;
  std::memcpy(&v, rows[0].Value, 8);
  EXPECT_DOUBLE_EQ(v, 3);
  ASSERT_EQ(book.GetSortRows(id, "A", rows, 1), 1);  // from the row after "A", at most one
  EXPECT_STREQ(rows[0].ContractNo, "C");
  EXPECT_EQ(book.GetSortRows(id, "Z", rows, 4), 0);
  EXPECT_EQ(book.GetSortRows(id + 1, "", rows, 4), 0);
}

TEST_F(SortFixture, RowsBeyondThePacketAreRefused) {
  const char keys[1][101] = {"K"};
  std::int32_t id = 0;
  book.RequestSort(keys, 1, '1', &id);
  auto a = Answer(id, true, {{"S:A", 1}, {"S:B", 2}});
  a.resize(a.size() - 1);
  book.OnSortAnswer(a.data(), a.size());
  book.OnSortAnswer(a.data(), 40);
  EXPECT_EQ(book.GetSortCount(id), 0);
  EXPECT_TRUE(done.empty());
}

TEST_F(SortFixture, TheResponseIsMadeWithoutTheBooksLock) {
  const char keys[1][101] = {"K"};
  std::int32_t id = 0;
  book.RequestSort(keys, 1, '1', &id);
  bool returned = false;
  std::thread worker;
  inside = [&](std::int32_t) {
    std::promise<void> p;
    auto f = p.get_future();
    worker = std::thread([&] {
      std::int32_t other = 0;
      book.RequestSort(keys, 1, '1', &other);
      book.GetSortCount(other);
      p.set_value();
    });
    returned = f.wait_for(10s) == std::future_status::ready;
  };
  auto a = Answer(id, true, {{"S:A", 1}});
  book.OnSortAnswer(a.data(), a.size());
  worker.join();
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace marketfeed
