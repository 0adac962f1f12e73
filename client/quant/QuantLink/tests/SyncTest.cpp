// Position synchronisation on an engine of the test's own over the shared
// ClientLink fake: which summaries get orders, and the request's bytes.
#include <gtest/gtest.h>
#include <korvane_test/FakeModuleLoader.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeClientLink.h"
#include "engine/QuantEngine.h"

namespace {

using korvane::PositionSummary;
using korvane::PositionSyncSettings;
using korvane::StrategyInfo;
using korvane::quantlink::CQuantEngine;
namespace fs = std::filesystem;

// Exchange, type, commodity and month, joined by '|'. The cover mode is set for the first three
// parts, so the two keys have to agree there.
constexpr const char* kCopper = "SHFE|F|CU|2309";

// Hold supplies the strategy's and the account's figures, SyncPositions compares them, and
// whatever it sends is read back from the fake's SentOrders. No real ClientLink takes part.
class QuantLinkSync : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quantlink-sync-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "log");
    engine.SetHostFolder(root.string());
    link.AddContract(kCopper, 'F');
    // Cover mode and login are both conditions for an order. NothingForAccountsOutOfReach takes
    // them away one at a time.
    link.SetCoverMode("SHFE|F|CU", 'T');
    link.SetUser("A", "S", true);
    // The loader hands out the fake under this name, so the entry has to be there before Init
    // looks for the module.
    loader.apis[L"ClientLink"] = link.Api();
    engine.Init(&loader);
  }
  void TearDown() override {
    // Shutdown comes before the folder is removed, since the log is written out below it.
    engine.Shutdown();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The strategy's long and short beside the account's.
  void Hold(const char* user, const char* sign, std::uint32_t strategyLong, std::uint32_t strategyShort,
            std::uint32_t accountLong, std::uint32_t accountShort) {
    StrategyInfo info{};
    // The strategy id is fixed, so a second Hold for the same user and sign replaces the earlier
    // figures instead of adding a second strategy's.
    info.Status.StrategyId = 1;
    PositionSummary s{};
    std::strcpy(s.UserNo, user);
    std::strcpy(s.Sign, sign);
    std::strcpy(s.ContractNo, kCopper);
    s.Hedge = 'T';
    s.StrategyLong = strategyLong;
    s.StrategyShort = strategyShort;
    // The quantity is the sum of both sides and not the net: long 3 and short 4 give 7.
    s.StrategyQty = strategyLong + strategyShort;
    engine.UpdateStrategyPosition(&info, &s);
    // Both directions are sent even when a quantity is 0. That zero clears what an earlier Hold
    // left on that side.
    for (char direct : {'B', 'S'}) {
      // The record is filled by byte offset. Starting from zeros ends every text and leaves the
      // fields not named here at 0.
      std::vector<std::uint8_t> r(457, 0);
      std::strcpy(reinterpret_cast<char*>(&r[51]), user);
      std::strcpy(reinterpret_cast<char*>(&r[72]), sign);
      std::strcpy(reinterpret_cast<char*>(&r[93]), kCopper);
      r[194] = static_cast<std::uint8_t>(direct);
      r[195] = 'T';
      const std::uint32_t qty = direct == 'B' ? accountLong : accountShort;
      // Copied byte by byte because the record is raw memory with no alignment promised for a
      // 32-bit access.
      std::memcpy(&r[292], &qty, 4);
      engine.MergeAccountPosition(r.data());
    }
  }
  static PositionSyncSettings Settings(std::int32_t priceKind, bool closeOnly = false, std::int32_t value = 0) {
    PositionSyncSettings s{};
    s.PriceKind = priceKind;
    s.PriceValue = value;
    s.CloseOnly = closeOnly ? 1 : 0;
    return s;
  }
  // Direction, offset and quantity of each order sent.
  std::vector<std::string> Orders() {
    std::vector<std::string> out;
    for (const auto& o : link.SentOrders()) {
      std::uint32_t qty = 0;
      // The same offsets as in the golden request below: direction at 167, offset at 168, quantity
      // at 178.
      std::memcpy(&qty, o.bytes.data() + 178, 4);
      // Starting with a string makes each '+' a concatenation; two chars added directly would give
      // a number. 'S', 'C' and 1 become "SC1".
      out.push_back(std::string(1, o.bytes[167]) + o.bytes[168] + std::to_string(qty));
    }
    return out;
  }

  fs::path root;
  fakes::FakeClientLink link;
  korvane_test::FakeModuleLoader loader;
  // Declared last and therefore destroyed first, while the fake and the loader it was given still
  // exist.
  CQuantEngine engine;
};

TEST_F(QuantLinkSync, AnExcessLongIsSoldToClose) {
  // The account is long 3 and the strategy 2, so one lot too many is held: the order expected is a
  // sale to close of 1.
  Hold("A", "S", 2, 0, 3, 0);
  PositionSummary out[2]{};
  ASSERT_EQ(engine.GetPositionSummaries(0, out, 2), 1u);
  EXPECT_EQ(out[0].Difference, 1);
  const PositionSyncSettings settings = Settings(1, false, 7);
  // The result is 0 although an order goes out, so it is no count of orders; the fake's list has
  // to be asked.
  EXPECT_EQ(engine.SyncPositions(&settings, true), 0);
  ASSERT_EQ(link.SentOrders().size(), 1u);
  // The request, byte by byte.
  const std::string r = link.SentOrders()[0].bytes;
  // The size is asserted before the loop below indexes both texts.
  ASSERT_EQ(r.size(), 437u);
  // Because the golden text starts as zeros, every byte not set below is checked to be zero too.
  std::string golden(437, '\0');
  std::memcpy(&golden[0], "A", 1);
  std::memcpy(&golden[21], "S", 1);
  std::memcpy(&golden[42], kCopper, std::strlen(kCopper));
  golden[143] = 'S';
  golden[144] = '2';
  golden[145] = '0';
  golden[167] = 'S';
  golden[168] = 'C';
  golden[169] = 'T';
  // The value at 361 depends on the price kind: 8 here with kind 1, and 0 in the next test with
  // kind 3.
  const std::uint32_t qty = 1, kind = 128, word = 8;
  const std::int32_t priceKind = 1, priceValue = 7;
  std::memcpy(&golden[178], &qty, 4);
  for (int at : {182, 195, 225, 226, 227, 280}) golden[at] = 'N';
  golden[279] = 'D';
  std::memcpy(&golden[357], &kind, 4);
  std::memcpy(&golden[361], &word, 4);
  // Price kind and price value arrive as the settings gave them, 1 and 7.
  std::memcpy(&golden[429], &priceKind, 4);
  std::memcpy(&golden[433], &priceValue, 4);
  // Comparing byte by byte names the offset of each mismatch, which one comparison of the whole
  // request would not.
  for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(r[i], golden[i]) << "byte " << i;
  // The real order is in QuantLink's log once the log is written out.
  engine.Shutdown();
  // Shutdown has already run at this point and runs again in TearDown, so the engine has to accept
  // a second call.
  std::string logged;
  // All files below the log folder are read, so the test does not depend on how the log file is
  // named.
  for (const auto& entry : fs::recursive_directory_iterator(root / "log")) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) logged += line + "\n";
  }
  EXPECT_NE(logged.find("SyncPositions: A SHFE|F|CU|2309 SC 1"), std::string::npos) << logged;
}

TEST_F(QuantLinkSync, MarketPriceKindSendsTypeOneWithoutThePriceWord) {
  // The account is short 2 where the strategy holds nothing, so the excess is bought back: "BC2".
  Hold("A", "S", 0, 0, 0, 2);
  const PositionSyncSettings settings = Settings(3);
  engine.SyncPositions(&settings, true);
  ASSERT_EQ(link.SentOrders().size(), 1u);
  const std::string r = link.SentOrders()[0].bytes;
  EXPECT_EQ(r[144], '1');
  // The start values 99 and 0 differ from the expected 0 and 3, so a copy that did nothing would
  // be noticed.
  std::uint32_t word = 99;
  std::int32_t priceKind = 0;
  std::memcpy(&word, r.data() + 361, 4);
  std::memcpy(&priceKind, r.data() + 429, 4);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(priceKind, 3);
  EXPECT_EQ(Orders(), std::vector<std::string>{"BC2"});
}

TEST_F(QuantLinkSync, WhichSidesGetOrders) {
  struct Case {
    const char* name;
    std::uint32_t sLong, sShort, aLong, aShort;
    bool closeOnly;
    // In the second case the long side lacks 3 - 1 = 2, bought to open, and the short side has 2 -
    // 0 = 2 too many, bought to close. With closeOnly the first of these drops out.
    std::vector<std::string> orders;
  } cases[] = {
      {"in line", 2, 1, 2, 1, false, {}},
      {"both sides, long first", 3, 0, 1, 2, false, {"BO2", "BC2"}},
      {"close only: no open for the long side, the short side still checked", 3, 0, 1, 2, true, {"BC2"}},
      {"a missing short is sold to open", 0, 4, 0, 1, false, {"SO3"}},
      {"close only, nothing to close", 3, 4, 1, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.SetUser("A", "S", true);
    Hold("A", "S", c.sLong, c.sShort, c.aLong, c.aShort);
    // The fake keeps its orders across the cases, so the count so far marks where this case's own
    // orders begin.
    const std::size_t before = link.SentOrders().size();
    const PositionSyncSettings settings = Settings(1, c.closeOnly);
    engine.SyncPositions(&settings, true);
    std::vector<std::string> got = Orders();
    got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(got, c.orders);
  }
}

TEST_F(QuantLinkSync, NothingForAccountsOutOfReach) {
  const PositionSyncSettings settings = Settings(1);
  // Not enabled.
  Hold("A", "S", 2, 0, 3, 0);
  // The excess of one lot is there, so nothing but the false argument holds the order back.
  engine.SyncPositions(&settings, false);
  EXPECT_TRUE(link.SentOrders().empty());
  // The account's login is not logged in.
  link.SetUser("A", "S", false);
  engine.SyncPositions(&settings, true);
  EXPECT_TRUE(link.SentOrders().empty());
  // An account ClientLink does not know (B sorts after A: no neighbour taken).
  Hold("B", "S", 2, 0, 3, 0);
  // The user is known but this sign is not: an account is found by user and sign together.
  Hold("A", "Q", 2, 0, 3, 0);
  // A/S is still logged off, so an order here could come only from one of the two unknown
  // accounts.
  engine.SyncPositions(&settings, true);
  EXPECT_TRUE(link.SentOrders().empty());
  // A commodity not in close mode 'C' or 'T'.
  link.SetUser("A", "S", true);
  link.SetCoverMode("SHFE|F|CU", 'U');
  engine.SyncPositions(&settings, true);
  EXPECT_TRUE(link.SentOrders().empty());
  // Mode 'C' lets the same holdings through. The single "SC1" shows that A/S had an excess all
  // along and that B/S and A/Q still send nothing.
  link.SetCoverMode("SHFE|F|CU", 'C');
  engine.SyncPositions(&settings, true);
  EXPECT_EQ(Orders(), std::vector<std::string>{"SC1"});
  // Null settings are accepted and answered with 0.
  EXPECT_EQ(engine.SyncPositions(nullptr, true), 0);
}

}  // namespace
