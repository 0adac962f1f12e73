// Configuration blocks and lists: what ClientLink keeps of the server's
// pushes and answers, the client tails and their settings file, the
// fast-key correction, the request frames, and what is refused or dropped.
#include <gtest/gtest.h>

#include <platform/Profile.h>

#include "tables/TablePart.h"
#include "TableTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Concat;
using test::Le;
using test::MakeFrame;
using test::Pattern;

// Indexed by block type, as are the two size tables below; the last id does not follow the step of
// 0x10.
constexpr std::uint16_t kBlockPush[6] = {0x6004, 0x6014, 0x6024, 0x6034, 0x6044, 0x6604};
// Bytes of each block that the server knows. Where kBlockBytes is larger, the rest is a client
// tail: 92 - 61 = 31 bytes for type 0, and 154 - 82 = 72 bytes for type 5, which is 18 flags of 4
// bytes.
constexpr std::size_t kServerBytes[6] = {61, 89, 200, 11, 91, 82};
constexpr std::size_t kBlockBytes[6] = {92, 89, 200, 11, 91, 154};
// Indexed by list type. The ids do not rise with the type, so this order must stay in step with
// kRowBytes.
constexpr std::uint16_t kListAnswer[7] = {0x6075, 0x6085, 0x6095, 0x6055, 0x6065, 0x60B5, 0x60C3};
constexpr std::size_t kRowBytes[7] = {22, 113, 109, 113, 121, 759, 113};

// The header's record size follows the body given, so a shortened body makes a frame that agrees
// with itself and gets as far as the handler.
Bytes BlockPush(int type, const Bytes& body) {
  return MakeFrame({.kind = 'T', .id = kBlockPush[type], .recordSize = std::uint16_t(body.size()), .recordCount = 1,
                    .body = body});
}

// A row whose leading text is `key`, the rest a pattern.
Bytes Row(int type, const std::string& key, std::uint8_t seed = 1) {
  // Clearing the first 21 bytes gives a short key its terminator. A 22-byte row of type 0 keeps
  // one pattern byte, at 21, and only there can two rows with the same key differ.
  Bytes row = Pattern(kRowBytes[type], seed);
  std::memset(row.data(), 0, std::min<std::size_t>(kRowBytes[type], 21));
  std::memcpy(row.data(), key.data(), key.size());
  return row;
}

// A more of 1 announces further frames under the same sequence. An empty rows still states the
// type's row size, with a count of 0.
Bytes ListAnswer(int type, std::uint32_t sequence, const std::vector<Bytes>& rows, std::uint8_t more = 0) {
  Bytes body;
  for (const Bytes& r : rows) body.insert(body.end(), r.begin(), r.end());
  return MakeFrame({.kind = 'T', .id = kListAnswer[type], .sequence = sequence, .more = more,
                    .recordSize = std::uint16_t(kRowBytes[type]), .recordCount = std::uint16_t(rows.size()),
                    .body = body});
}

// Copies the two bytes because the offsets asked for can be odd, such as 75.
std::uint16_t U16At(const Bytes& b, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, &b[at], 2);
  return v;
}

class ConfigStore : public test::TableLinkTest {
 protected:
  // The getter is given no buffer size, so the block is followed by 8 guard bytes of 0xEE, and a
  // copy that runs on changes the first of them.
  Bytes Block(int type) {
    Bytes out(kBlockBytes[type] + 8, 0xEE);
    EXPECT_EQ(link->GetConfigBlock(std::uint8_t(type), out.data()), 1);
    EXPECT_EQ(out[kBlockBytes[type]], 0xEE) << "copied past the block";
    out.resize(kBlockBytes[type]);
    return out;
  }
  // The buffer has room for max rows, and only the n rows reported as copied are cut out of it,
  // each by the row size of its type.
  std::vector<Bytes> List(int type, int max = 2000) {
    Bytes out(kRowBytes[type] * std::size_t(max));
    const int n = link->GetConfigList(std::uint8_t(type), out.data(), max);
    std::vector<Bytes> rows;
    for (int i = 0; i < n; ++i)
      rows.emplace_back(out.begin() + kRowBytes[type] * i, out.begin() + kRowBytes[type] * (i + 1));
    return rows;
  }
  // GetConfigValue is called on the part itself. The cast relies on the core keeping a TTablePart
  // under TPartKind::Table.
  TTablePart& Part() { return static_cast<TTablePart&>(link->Core().Part(TPartKind::Table)); }
  std::string Settings() const { return install.Config() + "/SettingsStore.pri"; }
};

// Nothing has been pushed yet, so the 61 server bytes of block 0 are zero. Offsets 64 and 75 lie
// behind them in the tail, which already holds its defaults.
TEST_F(ConfigStore, BlocksStartAtZeroWithTheTailsFromTheSettingsFile) {
  const Bytes trade = Block(0);
  EXPECT_EQ(Bytes(trade.begin(), trade.begin() + 61), Bytes(61, 0));
  EXPECT_EQ(trade[64], 1);  // bDbClickPosOrOrderShowTip defaults to 1
  EXPECT_EQ(U16At(trade, 75), 4);  // uiSwapPriceType defaults to 4
  const Bytes quote = Block(5);
  EXPECT_EQ(quote[82], 1);  // bValidCycle0 defaults to 1
  EXPECT_EQ(Block(3), Bytes(11, 0));
  Bytes out(200);
  // Type 6 is one past the last block; it and a null buffer give 0, not an error code.
  EXPECT_EQ(link->GetConfigBlock(6, out.data()), 0);
  EXPECT_EQ(link->GetConfigBlock(0, nullptr), 0);
}

// A push may overwrite only the first kServerBytes of a block. Types 1 to 4 have no tail, so for
// them the second comparison is between empty ranges.
TEST_F(ConfigStore, APushFillsTheServerPartAndKeepsTheTail) {
  for (int type = 0; type < 6; ++type) {
    const Bytes before = Block(type);
    // The seed runs from 1 to 201 in steps of 40, so each type gets a pattern of its own and a
    // body stored under the wrong type shows.
    Bytes body = Pattern(kServerBytes[type], std::uint8_t(type * 40 + 1));
    if (type == 1) {  // agrees with uiClearPosPriceType 0, so it is kept as pushed
      body[1] = 1;
      body[2] = 0;
    }
    // Calls of the type before are cleared, so that the count of 1 below belongs to this push.
    spi.Clear();
    Deliver(BlockPush(type, body));
    const Bytes after = Block(type);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + kServerBytes[type]), body) << type;
    EXPECT_EQ(Bytes(after.begin() + kServerBytes[type], after.end()),
              Bytes(before.begin() + kServerBytes[type], before.end())) << type;
    const auto calls = spi.CallsOf("block");
    ASSERT_EQ(calls.size(), 1u) << type;
    EXPECT_EQ(calls[0].a, type);
    // Blocks 0 and 5 go to the subscribers whole, the others as pushed.
    EXPECT_EQ(calls[0].rows[0], type == 0 || type == 5 ? after : body) << type;
  }
}

// The first push gives block 2 known contents, so a kept copy can be told from one reset to zero.
// The second is a single byte short.
TEST_F(ConfigStore, AShortBlockPushIsDroppedAndTheCopyKept) {
  Deliver(BlockPush(2, Pattern(200, 3)));
  spi.Clear();
  Deliver(BlockPush(2, Pattern(199, 9)));
  EXPECT_TRUE(spi.Calls().empty());
  EXPECT_EQ(Block(2), Pattern(200, 3));
  EXPECT_NE(Log().find("帧长度异常,丢弃 协议号:0x6024 数据长度:199"), std::string::npos);
}

// 1020 rows arrive as 500, 500 and 20 under sequence 40. Nobody is called while more is 1; the
// last frame makes the one call. Sequence 41 then starts the list afresh instead of adding a row
// to it.
TEST_F(ConfigStore, ListFramesOfOneAnswerAddUpAndANewAnswerReplacesThem) {
  std::vector<Bytes> rows;
  for (int i = 0; i < 1020; ++i) rows.push_back(Row(3, "C" + std::to_string(i)));
  Deliver(ListAnswer(3, 40, {rows.begin(), rows.begin() + 500}, 1));
  Deliver(ListAnswer(3, 40, {rows.begin() + 500, rows.begin() + 1000}, 1));
  EXPECT_TRUE(spi.Calls().empty());
  Deliver(ListAnswer(3, 40, {rows.begin() + 1000, rows.end()}, 0));
  EXPECT_EQ(link->GetConfigListCount(3), 1020);
  const auto calls = spi.CallsOf("list");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 3);
  Deliver(ListAnswer(3, 41, {Row(3, "only")}));
  EXPECT_EQ(List(3), std::vector<Bytes>{Row(3, "only")});
  // An empty answer empties the list and is still announced.
  Deliver(ListAnswer(3, 42, {}));
  EXPECT_EQ(link->GetConfigListCount(3), 0);
  // One call each for sequences 40, 41 and 42.
  EXPECT_EQ(spi.CallsOf("list").size(), 3u);
}

// In list 0 a later row takes the place of an earlier one with its key: b, a, b leave two rows,
// and b is the one with seed 3. List 6 keeps both g rows, and lists 5 and 6 stay in order of
// arrival, not sorted.
TEST_F(ConfigStore, KeyedListsHoldOneRowPerKeySequencesKeepEveryRowInOrder) {
  Deliver(ListAnswer(0, 5, {Row(0, "b", 1), Row(0, "a", 2), Row(0, "b", 3)}));
  EXPECT_EQ(link->GetConfigListCount(0), 2);
  Bytes row(22);
  ASSERT_EQ(Part().GetConfigValue(0, "b", row.data()), 1);
  EXPECT_EQ(row, Row(0, "b", 3));
  Deliver(ListAnswer(6, 6, {Row(6, "g", 1), Row(6, "g", 2), Row(6, "a", 3)}));
  EXPECT_EQ(List(6), (std::vector<Bytes>{Row(6, "g", 1), Row(6, "g", 2), Row(6, "a", 3)}));
  // With max below the number of rows held, the copy stops at max.
  EXPECT_EQ(List(6, 2).size(), 2u);
  Deliver(ListAnswer(5, 7, {Row(5, "s2"), Row(5, "s1")}));
  EXPECT_EQ(List(5), (std::vector<Bytes>{Row(5, "s2"), Row(5, "s1")}));
}

// List 1 holds a row, so the zeros below come from the arguments and not from an empty list. The
// 0xEE filling shows that nothing was written.
TEST_F(ConfigStore, GettersOfUnknownTypesOrWithoutRoomCopyNothing) {
  Deliver(ListAnswer(1, 5, {Row(1, "x")}));
  Bytes out(1000, 0xEE);
  EXPECT_EQ(link->GetConfigListCount(7), 0);
  EXPECT_EQ(link->GetConfigList(7, out.data(), 5), 0);
  EXPECT_EQ(link->GetConfigList(1, nullptr, 5), 0);
  EXPECT_EQ(link->GetConfigList(1, out.data(), 0), 0);
  EXPECT_EQ(link->GetConfigList(1, out.data(), -3), 0);
  EXPECT_EQ(out, Bytes(1000, 0xEE));
}

// 120 is one byte less than a row of list 4. Taken at that size, rows would be read across their
// borders, so the frame is refused and the earlier row stays.
TEST_F(ConfigStore, ListFramesOfAnotherRowSizeAreDroppedAndTheListKept) {
  Deliver(ListAnswer(4, 5, {Row(4, "keep")}));
  spi.Clear();
  Deliver(MakeFrame({.kind = 'T', .id = 0x6065, .sequence = 6, .recordSize = 120, .recordCount = 1,
                     .body = Bytes(120, 'x')}));
  // A count beyond the body: the frame intake drops it before the handler.
  Deliver(MakeFrame({.kind = 'T', .id = 0x6065, .sequence = 7, .recordSize = 121, .recordCount = 3,
                     .body = Bytes(121 * 2, 'x')}));
  EXPECT_TRUE(spi.Calls().empty());
  EXPECT_EQ(List(4), std::vector<Bytes>{Row(4, "keep")});
  EXPECT_NE(Log().find("帧长度异常,丢弃 协议号:0x6065 记录大小:120"), std::string::npos);
}

// The lookup goes from the full key to its first three parts and then to Default. ZCE|F|AP|605 has
// no row and gets that of ZCE|F|AP; DCE|F|I|2509 matches neither way and gets Default.
TEST_F(ConfigStore, ConfigValueFallsBackToTheCommodityAndThenDefault) {
  Deliver(ListAnswer(1, 5, {Row(1, "Default", 1), Row(1, "ZCE|F|AP", 2), Row(1, "ZCE|F|CF|605", 3)}));
  struct Case {
    const char* key;
    std::uint8_t seed;
  };
  const Case cases[] = {{"ZCE|F|CF|605", 3}, {"ZCE|F|AP|605", 2}, {"ZCE|F|AP", 2}, {"DCE|F|I|2509", 1}, {"x", 1}};
  for (const Case& c : cases) {
    Bytes row(113);
    ASSERT_EQ(Part().GetConfigValue(1, c.key, row.data()), 1) << c.key;
    // Byte 30 lies behind the 21 bytes kept for the key, so it comes from the seed and tells which
    // row was found.
    EXPECT_EQ(row[30], Row(1, "", c.seed)[30]) << c.key;
  }
  // 759 bytes is the largest row of the seven lists, so this buffer would do for whichever type is
  // asked.
  Bytes row(759);
  EXPECT_EQ(Part().GetConfigValue(2, "ZCE|F|AP", row.data()), 0);  // list 2 holds nothing
  EXPECT_EQ(Part().GetConfigValue(5, "Default", row.data()), 0);
  EXPECT_EQ(Part().GetConfigValue(1, nullptr, row.data()), 0);
}

// Subscribers may read the copies from inside their callbacks.
class ReadingSpi : public korvane::IConfigSpi {
 public:
  explicit ReadingSpi(TDataManagerApi& link) : link_(link) {}
  // 200 bytes hold the largest block, type 2. Adding up the getter's results counts the copies
  // that succeeded.
  void OnConfigBlock(std::uint8_t type, const void*) override {
    Bytes out(200);
    blocks += link_.GetConfigBlock(type, out.data());
  }
  void OnConfigList(std::uint8_t type) override { rows += link_.GetConfigListCount(type); }
  int blocks = 0;
  int rows = 0;

 private:
  TDataManagerApi& link_;
};

// The getters run here while the push is still being delivered, so a plain mutex held over the
// callbacks and taken again by a getter would hang this test. The counts also show that the copy
// is updated before the subscribers are called.
TEST_F(ConfigStore, CallbacksMayReadTheCopies) {
  ReadingSpi reader(*link);
  link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&reader));
  Deliver(BlockPush(4, Pattern(91, 1)));
  Deliver(ListAnswer(2, 3, {Row(2, "a"), Row(2, "b")}));
  EXPECT_EQ(reader.blocks, 1);
  EXPECT_EQ(reader.rows, 2);
  // The reader is a local object, so it has to be unregistered before it goes out of scope.
  link->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&reader));
}

// ---- requests on the real pipe

class ConfigRequests : public ConfigStore {
 protected:
  // Takes the place of the fixture's usual start, so that the tests can read each request at the
  // server's end.
  void SetUp() override { StartWithServer(); }
};

// Only the server part travels: 61 of the 92 bytes of block 0, and 82 of the 154 of block 5. A
// tail in the frame would break the comparison with server.
TEST_F(ConfigRequests, SetBlockSendsTheServerPartOfEachType) {
  const std::uint16_t setIds[6] = {0x6000, 0x6010, 0x6020, 0x6030, 0x6040, 0x6600};
  for (int type = 0; type < 6; ++type) {
    Bytes block = Block(type);
    const Bytes server = Pattern(kServerBytes[type], std::uint8_t(type + 1));
    std::copy(server.begin(), server.end(), block.begin());
    ASSERT_EQ(link->SetConfigBlock(std::uint8_t(type), block.data()), 0);
    const Bytes frame = this->server->ReadFrame();
    EXPECT_EQ(frame, Expected(setIds[type], frame, std::uint16_t(kServerBytes[type]), 1, server)) << type;
    // The server part of the copy changes only with the server's push.
    const Bytes kept = Block(type);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + kServerBytes[type]), Bytes(kServerBytes[type], 0)) << type;
  }
}

// The file is given a known text first, so a refused request that still saved its tail would show
// in the last check.
TEST_F(ConfigRequests, RefusedBlockRequestsSendNothingAndKeepTheSettingsFile) {
  const std::string stored = "[SettingsStore]\r\nnSearchRange=7\r\n";
  test::WriteFile(Settings(), stored);
  Bytes block(154, 1);
  EXPECT_EQ(link->SetConfigBlock(6, block.data()), -1);
  EXPECT_EQ(link->SetConfigBlock(0, nullptr), -1);
  EXPECT_EQ(link->QryConfigBlock(6), -1);
  EXPECT_TRUE(server->NothingWithin(200));
  EXPECT_EQ(test::ReadFile(Settings()), stored);
}

// Both frames have no body, but their headers differ: the block query states record size 0 and
// count 1, the list query size 1 and count 0.
TEST_F(ConfigRequests, QueriesCarryNoBody) {
  ASSERT_EQ(link->QryConfigBlock(2), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6022, frame, 0, 1, {}));
  ASSERT_EQ(link->QryConfigList(5), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x60B4, frame, 1, 0, {}));
  EXPECT_EQ(link->QryConfigList(7), -1);
  EXPECT_TRUE(server->NothingWithin(200));
}

// Byte 72 of the trade block is uiClearPosPriceType, and bytes 1 and 2 of the fast-key block must
// match it: type 1 calls for 5 there and type 2 for 3. Changing it therefore corrects the other
// block as well, once the server has sent one.
TEST_F(ConfigRequests, ClearPositionPriceTypeChangeResendsTheHeldFastKeyBlock) {
  Bytes trade = Block(0);
  // Before any FastKeyCfg came from the server only the trade block goes.
  trade[72] = 1;
  ASSERT_EQ(link->SetConfigBlock(0, trade.data()), 0);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x6000);
  EXPECT_TRUE(server->NothingWithin(100));

  Bytes fastKey = Pattern(89, 5);
  fastKey[1] = 5;  // already what type 1 maps to
  fastKey[2] = 0;
  Deliver(BlockPush(1, fastKey));
  // The push already agrees with type 1, so no correction goes out.
  EXPECT_TRUE(server->NothingWithin(100));

  trade[72] = 2;
  trade[88] = 9;  // nSearchRange
  ASSERT_EQ(link->SetConfigBlock(0, trade.data()), 0);
  // The corrected fast-key block goes out ahead of the trade block that caused it, so the order of
  // these two reads matters.
  Bytes frame = server->ReadFrame();
  Bytes corrected = fastKey;
  corrected[1] = 3;
  EXPECT_EQ(frame, Expected(0x6010, frame, 89, 1, corrected));
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6000, frame, 61, 1, Bytes(trade.begin(), trade.begin() + 61)));
  // Unlike a block set by the caller, the corrected copy is in place at once, without waiting for
  // a push.
  EXPECT_EQ(Block(1), corrected);
  const Bytes kept = Block(0);
  EXPECT_EQ(Bytes(kept.begin() + 61, kept.end()), Bytes(trade.begin() + 61, trade.end()));
  // The default of -1 tells an entry missing from the file apart from a stored one.
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "SettingsStore", "uiClearPosPriceType", -1), 2);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "SettingsStore", "nSearchRange", -1), 9);
  // This flag belongs to the tail of block 5, yet it is in the file although only block 0 was set.
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "SettingsStore", "bValidCycle17", -1), 1);
}

// Type 1 calls for 5, but the push brings 1. The correction reaches the server and the kept copy,
// while subscribers receive the pushed bytes, so a subscriber that needs the corrected value has
// to read the block.
TEST_F(ConfigRequests, AFastKeyPushThatDisagreesIsCorrectedButHandedOnAsPushed) {
  Bytes trade = Block(0);
  trade[72] = 1;
  ASSERT_EQ(link->SetConfigBlock(0, trade.data()), 0);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x6000);
  Bytes fastKey = Pattern(89, 2);
  fastKey[1] = 1;
  fastKey[2] = 0;
  Deliver(BlockPush(1, fastKey));
  Bytes corrected = fastKey;
  corrected[1] = 5;
  const Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6010, frame, 89, 1, corrected));
  const auto calls = spi.CallsOf("block");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rows[0], fastKey);
  EXPECT_EQ(Block(1), corrected);
}

// An unchanged tail is still sent and saved but calls nobody. Once a flag differs, the subscribers
// get the whole block, tail included, because the frame to the server carries only its first 82
// bytes.
TEST_F(ConfigRequests, QuoteBlockTailIsAnnouncedOnlyWhenItChanges) {
  Bytes quote = Block(5);
  ASSERT_EQ(link->SetConfigBlock(5, quote.data()), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6600, frame, 82, 1, Bytes(quote.begin(), quote.begin() + 82)));
  EXPECT_TRUE(spi.Calls().empty());
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "SettingsStore", "bValidCycle3", -1), 1);

  // The flags start at 82 with 4 bytes each, so flag 3 begins at 94.
  quote[82 + 4 * 3] = 0;  // bValidCycle3 off
  ASSERT_EQ(link->SetConfigBlock(5, quote.data()), 0);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x6600);
  const auto calls = spi.CallsOf("block");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 5);
  EXPECT_EQ(calls[0].rows[0], quote);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "SettingsStore", "bValidCycle3", -1), 0);
}

// A save states the row size as its record size, a delete the key size, which varies by list: 101
// bytes for list 1, 21 for list 0 and 11 for list 5.
TEST_F(ConfigRequests, SaveAndDeleteCarryRowsAndKeysOfTheTypeSize) {
  const std::vector<Bytes> rows = {Row(2, "a"), Row(2, "b")};
  ASSERT_EQ(link->SaveConfigList(2, Concat({rows[0], rows[1]}).data(), 2), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6090, frame, 109, 2, Concat({rows[0], rows[1]})));

  const Bytes keys = Concat({test::Text("k1", 101), test::Text("k2", 101), test::Text("k3", 101)});
  ASSERT_EQ(link->DeleteConfigRows(1, keys.data(), 3), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6082, frame, 101, 3, keys));

  const Bytes shortKeys = Concat({test::Text("g1", 21)});
  ASSERT_EQ(link->DeleteConfigRows(0, shortKeys.data(), 1), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x6072, frame, 21, 1, shortKeys));
  const Bytes stopKey = test::Text("s1", 11);
  ASSERT_EQ(link->DeleteConfigRows(5, stopKey.data(), 1), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x60B2, frame, 11, 1, stopKey));
}

// Two limits apply, 500 rows and the size of the whole frame, and the large rows of list 5 meet
// the second one first.
TEST_F(ConfigRequests, SavesAndDeletesThatCannotBeSentAreRefused) {
  const Bytes big(759 * 600);
  // 172 rows of 759 bytes are 130,548, and the 31 bytes in front of the body make 130,579. One
  // more row would give 131,338.
  ASSERT_EQ(link->SaveConfigList(5, big.data(), 172), 0);
  EXPECT_EQ(server->ReadFrame().size(), 130579u);
  EXPECT_EQ(link->SaveConfigList(5, big.data(), 173), -1);  // the frame would pass 131,071 bytes
  EXPECT_EQ(link->SaveConfigList(0, big.data(), 501), -1);  // more than 500 rows
  EXPECT_EQ(link->SaveConfigList(0, nullptr, 1), -1);
  EXPECT_EQ(link->SaveConfigList(0, big.data(), -1), -1);
  EXPECT_EQ(link->SaveConfigList(7, big.data(), 1), -1);
  EXPECT_EQ(link->DeleteConfigRows(6, big.data(), 1), -1);  // list 6 has no delete
  EXPECT_EQ(link->DeleteConfigRows(7, big.data(), 1), -1);
  EXPECT_EQ(link->DeleteConfigRows(1, nullptr, 2), -1);
  // 1298 keys of 101 bytes with the same 31 bytes come to 131,129, just over the limit, while 1297
  // would fit. The 500-row limit would have refused far fewer, so it is the frame size that counts
  // for deletes.
  EXPECT_EQ(link->DeleteConfigRows(1, big.data(), 1298), -1);
  EXPECT_TRUE(server->NothingWithin(200));
}

// The notices for lists 0, 4 and 6 bring no rows. The link asks for the list again by itself, and
// subscribers hear of it only when the answer arrives.
TEST_F(ConfigRequests, AChangeNoticeRequeriesTheListAndCallsNobody) {
  const std::pair<std::uint16_t, std::uint16_t> notices[] = {{0x6076, 0x6074}, {0x6066, 0x6064}, {0x60C4, 0x60C2}};
  for (const auto& [notice, query] : notices) {
    Deliver(MakeFrame({.kind = 'T', .id = notice}));
    const Bytes frame = server->ReadFrame();
    EXPECT_EQ(frame, Expected(query, frame, 1, 0, {})) << std::hex << notice;
  }
  EXPECT_TRUE(spi.Calls().empty());
}

}  // namespace
}  // namespace clientlink
