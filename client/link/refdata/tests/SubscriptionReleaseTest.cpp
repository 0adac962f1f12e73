// Unsubscribing every code of one quote subscriber while others still hold
// codes: only that subscriber's own codes are released (300 to a frame under
// one number), never the empty code that ends the whole client's quotes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "refdata/QuoteSubscriptions.h"

namespace clientlink {
namespace {

struct Sent {
  std::uint16_t id;
  std::vector<std::string> codes;
  std::uint32_t sequence;
};

class SubscriptionRelease : public ::testing::Test {
 protected:
  SubscriptionRelease()
      : subs([this](char, std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t, std::uint16_t,
                    std::uint32_t sequence) {
          Sent s{id, {}, sequence};
          for (std::uint32_t off = 0; off + 101 <= size; off += 101) s.codes.emplace_back(static_cast<const char*>(body) + off);
          sent.push_back(s);
          return writeResult;
        },
        [this] { return ++sequence; }, [](std::string_view) { return true; }) {}

  static std::vector<char> Codes(int first, int n) {
    std::vector<char> codes(std::size_t(n) * 101, 0);
    for (int i = 0; i < n; ++i) {
      const std::string c = "SHFE|F|CU|" + std::to_string(1000 + first + i);
      std::memcpy(codes.data() + std::size_t(i) * 101, c.c_str(), c.size());
    }
    return codes;
  }

  std::vector<Sent> sent;
  int writeResult = 0;
  std::uint32_t sequence = 0;
  struct Spi : korvane::ISwtQuoteSpi {};
  Spi a, b;
  TQuoteSubscriptions subs;
};

TEST_F(SubscriptionRelease, OwnCodesAreReleasedByNameWhileOthersHoldCodes) {
  const auto mine = Codes(0, 302);
  const auto shared = Codes(0, 1);
  const auto theirs = Codes(500, 1);
  subs.QrySnapshots(mine.data(), 302, &a, nullptr);
  subs.QrySnapshots(shared.data(), 1, &b, nullptr);
  subs.QrySnapshots(theirs.data(), 1, &b, nullptr);
  sent.clear();
  EXPECT_EQ(subs.UnsubscribeAllQuotes(&a), 0);
  // 301 codes only a held (the shared one stays): frames of 300 and 1.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, 0x1035);
  EXPECT_EQ(sent[0].codes.size(), 300u);
  EXPECT_EQ(sent[0].codes.front(), "SHFE|F|CU|1001");
  ASSERT_EQ(sent[1].codes.size(), 1u);
  EXPECT_EQ(sent[1].codes[0], "SHFE|F|CU|1301");
  EXPECT_EQ(sent[0].sequence, sent[1].sequence);
  EXPECT_EQ(subs.RealtimeCount("SHFE|F|CU|1000"), 1);
  EXPECT_EQ(subs.RealtimeCount("SHFE|F|CU|1001"), 0);

  // The last subscriber leaving sends the one empty code.
  sent.clear();
  EXPECT_EQ(subs.UnsubscribeAllQuotes(&b), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].codes, std::vector<std::string>{""});
}

TEST_F(SubscriptionRelease, AFailedWriteIsReported) {
  const auto mine = Codes(0, 2);
  const auto theirs = Codes(10, 1);
  subs.QrySnapshots(mine.data(), 2, &a, nullptr);
  subs.QrySnapshots(theirs.data(), 1, &b, nullptr);
  writeResult = -2;
  EXPECT_EQ(subs.UnsubscribeAllQuotes(&a), -2);
}

}  // namespace
}  // namespace clientlink
