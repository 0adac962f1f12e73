// Trade tables and configuration settings against a real ServiceHost whose
// TradeLedger and SettingsStore are the table tests' stand-ins
// (tests/fakes): every request crosses the management pipe, the server's
// handlers and the plug-in, and comes back on the reply pipe.
#include <gtest/gtest.h>

#include <korvane/TradeTabApi.h>

#include "HostedLink.h"
#include "TableTestSupport.h"
#include "tables/TablePart.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Concat;
using test::Pattern;

// Bytes of one row as GetConfigList writes it, indexed by list type 0 to 6. ListKeys both sizes
// its buffer and steps from row to row with it, so a wrong entry would misplace each key after the
// first.
constexpr std::size_t kHostedRowBytes[7] = {22, 113, 109, 113, 121, 759, 113};

// Owns a link connected to a running host, plus the recorder that both subscriber categories
// report to. Calls arrive from other threads, so tests wait on the recorder before they look at
// results.
class TablesHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<test::HostedLink>(
        SERVICEHOST_FAKE_PLUGINS,
        std::map<std::string, std::string>{{"TradeLedger", std::string(TABLES_FAKE_PLUGINS) + "/TradeLedger/TradeLedger.so"},
                                           {"SettingsStore", std::string(TABLES_FAKE_PLUGINS) + "/SettingsStore/SettingsStore.so"}});
    // Registration comes before Connect so that nothing arriving early is missed. The casts choose
    // the right base: the recorder derives from both interfaces, and the second one lies at a
    // different address than the object.
    link().RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(&spi));
    link().RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&spi));
    std::string why;
    // A failed assertion in SetUp keeps the test body from running, so tests can take the
    // connection for granted.
    ASSERT_TRUE(host->Connect(&why)) << why;
  }
  // The link goes away while `spi` is still alive, since it may call the recorder until it is
  // destroyed.
  void TearDown() override { host.reset(); }
  TDataManagerApi& link() { return host->Link(); }

  static bool IsCall(const test::TableCall& c, const char* what, std::int64_t a) { return c.what == what && c.a == a; }
  std::vector<test::TableCall> Of(const char* what, std::int64_t a) {
    std::vector<test::TableCall> out;
    for (auto& c : spi.Calls())
      if (IsCall(c, what, a)) out.push_back(c);
    return out;
  }
  // Reads at most 100 rows and takes the zero-terminated text at the start of each as its key. A
  // result of zero or less gives an empty list.
  std::vector<std::string> ListKeys(int type) {
    Bytes out(kHostedRowBytes[type] * 100);
    const int n = link().GetConfigList(std::uint8_t(type), out.data(), 100);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.emplace_back(reinterpret_cast<const char*>(&out[kHostedRowBytes[type] * i]));
    return keys;
  }
  // Waits for the n-th announcement of a list (answers to its queries).
  bool WaitForList(int type, std::size_t n) {
    // `n` counts from the start of the test, not from this call, so successive steps in a test
    // wait for 1, 2, 3 and so on.
    return spi.WaitFor([type](const test::TableCall& c) { return IsCall(c, "list", type); }, n);
  }

  // 234 is the size of the rows in the table query test. Tests that receive shorter records
  // through a push set their own number.
  test::RecordingTableSpi spi{234};
  std::unique_ptr<test::HostedLink> host;
};

TEST_F(TablesHosted, ATableQueryComesBackFiftyRowsAFrame) {
  korvane::TTableQryReq q{};
  q.Kind = 14;
  std::strcpy(q.Table, "selfmatch");
  q.Param1 = 5;    // first row
  q.Param2 = 120;  // rows wanted
  ASSERT_EQ(link().QryTable(&q), 0);
  ASSERT_TRUE(spi.WaitFor(
      [](const test::TableCall& c) { return c.what == "data" && c.table == "selfmatch"; }, 3));
  std::uint32_t next = 0;
  for (const test::TableCall& c : spi.CallsOf("data")) {
    EXPECT_EQ(c.a, 5);
    EXPECT_EQ(c.b, 10000);
    // `next` still holds the rows seen in earlier frames here: 0 and 50 expect a full frame, 100
    // expects the remaining 20.
    EXPECT_EQ(c.count, next < 100 ? 50u : 20u);
    for (const Bytes& row : c.rows) {
      ASSERT_EQ(row.size(), 234u);
      std::uint32_t mark;
      std::memcpy(&mark, row.data(), 4);
      // The mark counts from the table's start, so the first row received carries 5. The last byte
      // follows the position within the answer instead: 233 for the first row, (233 + 119) % 251 =
      // 101 for the last.
      EXPECT_EQ(mark, 5 + next);
      EXPECT_EQ(row[233], (233 + next) % 251);
      ++next;
    }
  }
  EXPECT_EQ(next, 120u);
}

TEST_F(TablesHosted, AnOpenedTableResetsAndPushesItsKeys) {
  spi.SetCopyBytes(korvane::kTableKeySize);
  korvane::TTableOpenReq open{};
  open.Kind = 3;
  std::strcpy(open.TableName, "fills");
  open.SortColumn = 4;  // the stand-in pushes this many keys
  open.PushEnabled = 1;
  ASSERT_EQ(link().OpenTable(&open), 0);
  ASSERT_TRUE(spi.WaitFor("changed"));
  // The reset comes ahead of the keys, so waiting for the push is enough to have both.
  const auto calls = spi.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "clear");
  EXPECT_EQ(calls[0].table, "fills");
  EXPECT_EQ(calls[1].table, "fills");
  EXPECT_EQ(calls[1].a, 3);
  ASSERT_EQ(calls[1].rows.size(), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[1].rows[3].data())), "key3");
}

TEST_F(TablesHosted, ATableConfigurationOverThreeFramesReachesTheLedgerWhole) {
  spi.SetCopyBytes(korvane::kTableKeySize);
  // 1001 is two frames of 500 items and one more. The indexes checked below are the first item,
  // both sides of the first frame border and the lone item of the third frame.
  std::vector<korvane::TTableConfigItem> items(1001);
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    items[i].ItemType = i;
    std::snprintf(items[i].Value, sizeof items[i].Value, "v%u", i);
  }
  ASSERT_EQ(link().SetTableConfig("positions", 1001, items.data()), 0);
  // The stand-in pushes the items it was given back as keys, the count as kind.
  ASSERT_TRUE(spi.WaitFor([](const test::TableCall& c) { return c.what == "changed"; }));
  const auto calls = spi.CallsOf("changed");
  // A single push shows that the ledger was given the joined list once, not once for each frame.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 1001);
  ASSERT_EQ(calls[0].rows.size(), 1001u);
  for (std::uint32_t i : {0u, 499u, 500u, 1000u}) {
    std::uint32_t type;
    std::memcpy(&type, calls[0].rows[i].data(), 4);
    EXPECT_EQ(type, i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[0].rows[i].data() + 4)), "v" + std::to_string(i));
  }
}

TEST_F(TablesHosted, ExportAndTableActionReachTheLedger) {
  spi.SetCopyBytes(korvane::kTableKeySize);
  ASSERT_EQ(link().ExportTable("orders", "/home/u/orders.csv", 2), 0);
  // The table name takes 21 bytes padded with zeros, and the last byte is the action.
  const std::uint8_t action[22] = {'o', 'r', 'd', 'e', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(link().SendTable4200(action), 0);
  ASSERT_TRUE(spi.WaitFor("changed", 2));
  const auto calls = spi.CallsOf("changed");
  // The differing kinds tell the pushes apart: 2002 answers the export and 1001 the action.
  // Checking them by position relies on requests being handled in the order sent.
  EXPECT_EQ(calls[0].a, 2002);
  ASSERT_EQ(calls[0].rows.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[0].rows[0].data())), "/home/u/orders.csv");
  EXPECT_EQ(calls[1].table, "orders");
  EXPECT_EQ(calls[1].a, 1001);
}

TEST_F(TablesHosted, AWrittenBlockComesBackAsThePushAndReadsBack) {
  for (int type : {2, 0, 5}) {
    // The client's blocks 0 and 5 are longer than the server's, by 92 - 61 = 31 and 154 - 82 = 72
    // bytes. Block 2 has the same size on both sides.
    const std::size_t blockBytes[6] = {92, 89, 200, 11, 91, 154};
    const std::size_t serverBytes[6] = {61, 89, 200, 11, 91, 82};
    Bytes block(blockBytes[type]);
    ASSERT_EQ(link().GetConfigBlock(std::uint8_t(type), block.data()), 1);
    const Bytes server = Pattern(serverBytes[type], std::uint8_t(type + 100));
    std::copy(server.begin(), server.end(), block.begin());
    ASSERT_EQ(link().SetConfigBlock(std::uint8_t(type), block.data()), 0);
    ASSERT_TRUE(spi.WaitFor([type](const test::TableCall& c) { return IsCall(c, "block", type); })) << type;
    Bytes back(blockBytes[type]);
    ASSERT_EQ(link().GetConfigBlock(std::uint8_t(type), back.data()), 1);
    // Comparing the full client length checks that the tail, which the server's part does not
    // cover, survives the round trip.
    EXPECT_EQ(back, block) << type;
    EXPECT_EQ(Of("block", type).back().rows[0], block) << type;
  }
}

TEST_F(TablesHosted, SavedAndDeletedRowsComeBackThroughTheChangeNotice) {
  // The settings store starts with list 1 holding only "Default".
  ASSERT_EQ(link().QryConfigList(1), 0);
  ASSERT_TRUE(WaitForList(1, 1));
  EXPECT_EQ(ListKeys(1), std::vector<std::string>{"Default"});

  Bytes rows(113 * 2);
  std::strcpy(reinterpret_cast<char*>(&rows[0]), "ZCE|F|AP");
  std::strcpy(reinterpret_cast<char*>(&rows[113]), "DCE|F|I");
  rows[112] = 7;
  ASSERT_EQ(link().SaveConfigList(1, rows.data(), 2), 0);
  ASSERT_TRUE(WaitForList(1, 2));
  EXPECT_EQ(ListKeys(1), (std::vector<std::string>{"DCE|F|I", "Default", "ZCE|F|AP"}));
  Bytes row(113);
  // No row has this longer key, so the lookup has to fall back to the row whose key is its leading
  // part. The 7 in the last byte proves which one was found, as the other two rows hold 0 there.
  ASSERT_EQ(static_cast<TTablePart&>(link().Core().Part(TPartKind::Table)).GetConfigValue(1, "ZCE|F|AP|605", row.data()),
            1);
  EXPECT_EQ(row[112], 7);

  // Deletion takes bare 101-byte keys, not the 113-byte rows used for saving.
  const Bytes keys = Concat({test::Text("ZCE|F|AP", 101)});
  ASSERT_EQ(link().DeleteConfigRows(1, keys.data(), 1), 0);
  ASSERT_TRUE(WaitForList(1, 3));
  EXPECT_EQ(ListKeys(1), (std::vector<std::string>{"DCE|F|I", "Default"}));

  // The store refuses to delete the fallback row: nothing is announced, and
  // a fresh query still finds it.
  const Bytes fallback = test::Text("Default", 101);
  // The call returns 0 although the store refuses, so its result says nothing about whether the
  // row was deleted.
  ASSERT_EQ(link().DeleteConfigRows(1, fallback.data(), 1), 0);
  ASSERT_EQ(link().QryConfigList(1), 0);
  ASSERT_TRUE(WaitForList(1, 4));
  EXPECT_EQ(ListKeys(1), (std::vector<std::string>{"DCE|F|I", "Default"}));
}

TEST_F(TablesHosted, SequenceListsGrowWithEverySave) {
  Bytes group(113);
  std::strcpy(reinterpret_cast<char*>(group.data()), "G1");
  ASSERT_EQ(link().SaveConfigList(6, group.data(), 1), 0);
  ASSERT_TRUE(WaitForList(6, 1));
  // The same row is saved again on purpose: a keyed list would replace it and stay at one row,
  // while this list keeps both.
  ASSERT_EQ(link().SaveConfigList(6, group.data(), 1), 0);
  ASSERT_TRUE(WaitForList(6, 2));
  EXPECT_EQ(ListKeys(6), (std::vector<std::string>{"G1", "G1"}));
}

TEST_F(TablesHosted, ATableConfigurationToAServerThatIsGoneFails) {
  ASSERT_TRUE(host->Host().Terminate());
  // Waiting for this event keeps the call below from racing the host's end.
  ASSERT_TRUE(host->Events().WaitFor("event 18"));
  std::vector<korvane::TTableConfigItem> items(1001);
  EXPECT_EQ(link().SetTableConfig("positions", 1001, items.data()), -2);
}

}  // namespace
}  // namespace clientlink
