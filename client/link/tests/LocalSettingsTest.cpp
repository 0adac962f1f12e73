// The settings ClientLink keeps on this machine: the two block tails in
// SettingsStore.pri, the local spread store and the main-commodity list.
#include <gtest/gtest.h>

#include <filesystem>

#include <platform/Profile.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

// The struct starts zeroed and the copy stops one byte short, so the key is always terminated and
// the unused bytes are equal in each record. The byte-for-byte file comparison below depends on
// that.
korvane::TSpreadConfig StoredConfig(const char* key) {
  korvane::TSpreadConfig c{};
  std::strncpy(c.SpreadKey, key, sizeof c.SpreadKey - 1);
  c.LegCount = 2;
  return c;
}

// Lays out a store file as a 4-byte size word followed by the records without separators. `cut`
// drops that many bytes from the end, to imitate a file whose last record is incomplete.
std::string StoreBytes(std::uint32_t sizeWord, std::initializer_list<korvane::TSpreadConfig> records, int cut = 0) {
  std::string bytes(reinterpret_cast<const char*>(&sizeWord), 4);
  for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  bytes.resize(bytes.size() - cut);
  return bytes;
}

class LocalSettingsTest : public ::testing::Test {
 protected:
  // A new object on the same config folder stands for a restart: only what reached the files
  // carries over.
  std::unique_ptr<TLocalSettings> Loaded() {
    auto s = std::make_unique<TLocalSettings>(install.Config());
    s->Load();
    return s;
  }
  test::TempInstall install;
};

TEST_F(LocalSettingsTest, TailsLoadTheirDefaultsAndRoundTripThroughTheFile) {
  TLocalSettings s(install.Config());
  s.Load();
  std::uint8_t block0[92];
  ASSERT_TRUE(s.GetBlock(0, block0));
  EXPECT_EQ(block0[64], 1);      // bDbClickPosOrOrderShowTip
  EXPECT_EQ(block0[68], 1);      // uiCoverOpenPriceType
  EXPECT_EQ(block0[75], 4);      // uiSwapPriceType
  EXPECT_EQ(block0[84], 1);      // bSubmitOption
  EXPECT_EQ(block0[88], 4);      // nSearchRange
  std::uint8_t block5[154];
  ASSERT_TRUE(s.GetBlock(5, block5));
  // The 18 flags are four bytes apart from offset 82, and 82 + 4 * 18 = 154 is exactly the size of
  // the block. Index 17 below is therefore offset 150.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(block5[82 + 4 * i], 1) << i;

  block0[72] = 2;  // uiClearPosPriceType
  block5[82 + 4 * 17] = 7;
  block5[82] = 0;
  ASSERT_TRUE(s.SetBlock(0, block0));
  ASSERT_TRUE(s.SetBlock(5, block5));
  s.Save(false);
  const std::string file = s.SettingsFile();
  // The default of -1 tells a key missing from the file apart from a stored 0.
  EXPECT_EQ(platform::ProfileGetInt(file, "SettingsStore", "uiClearPosPriceType", -1), 2);
  EXPECT_EQ(platform::ProfileGetInt(file, "SettingsStore", "bValidCycle17", -1), 1);  // non-zero is 1
  EXPECT_EQ(platform::ProfileGetInt(file, "SettingsStore", "bValidCycle0", -1), 0);
  auto againPtr = Loaded();
  TLocalSettings& again = *againPtr;
  std::uint8_t reread[92];
  again.GetBlock(0, reread);
  EXPECT_EQ(reread[72], 2);
  EXPECT_FALSE(again.GetBlock(6, reread));
}

TEST_F(LocalSettingsTest, SpreadStoreWithAnotherSizeWordIsRemoved) {
  // The record itself is whole; only the size word differs from the 749 used in the next test, and
  // that is enough to discard the file. The temporary TLocalSettings just supplies the path.
  test::WriteFile(TLocalSettings(install.Config()).SpreadStoreFile(), StoreBytes(748, {StoredConfig("a")}));
  auto sPtr = Loaded();
  TLocalSettings& s = *sPtr;
  EXPECT_EQ(s.SpreadConfigCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(s.SpreadStoreFile()));
}

TEST_F(LocalSettingsTest, SpreadStoreKeepsWholeRecordsAndIgnoresACutOne) {
  // Of three records the last lacks 100 bytes, so "b" and "a" are kept and "c" is not. Their order
  // is deliberately not sorted, which lets the rewrite below show the sorting.
  test::WriteFile(TLocalSettings(install.Config()).SpreadStoreFile(),
                  StoreBytes(749, {StoredConfig("b"), StoredConfig("a"), StoredConfig("c")}, 100));
  auto sPtr = Loaded();
  TLocalSettings& s = *sPtr;
  EXPECT_EQ(s.SpreadConfigCount(), 2);
  // Adding rewrites the store in key order.
  EXPECT_EQ(s.AddSpreadConfig(StoredConfig("c")), 0);
  EXPECT_EQ(test::ReadFile(s.SpreadStoreFile()), StoreBytes(749, {StoredConfig("a"), StoredConfig("b"), StoredConfig("c")}));
  EXPECT_EQ(s.RemoveSpreadConfig("a"), 0);
  EXPECT_EQ(s.RemoveSpreadConfig("a"), -1);
  korvane::TSpreadConfig out[3];
  // With "a" removed, "b" and "c" remain; an empty key lists from the start, so "b" comes first.
  EXPECT_EQ(s.GetSpreadConfigs("", out, 3, true), 2);
  EXPECT_STREQ(out[0].SpreadKey, "b");
}

TEST_F(LocalSettingsTest, MainCommoditiesAreCutToTwentyAndSurviveARestart) {
  auto sPtr = Loaded();
  TLocalSettings& s = *sPtr;
  // Codes sit in fixed 21-byte slots, at offsets 0, 21 and 42.
  char codes[3 * 21] = {};
  std::strcpy(codes, "ZCE|F|AP");
  std::memset(codes + 21, 'X', 21);  // no terminator: 20 characters are kept
  std::strcpy(codes + 42, "DCE");
  EXPECT_EQ(s.SetMainCommodities(codes, 3), 3);
  // The list loads even without a spread store.
  auto againPtr = Loaded();
  TLocalSettings& again = *againPtr;
  EXPECT_EQ(again.MainCommodityCount(), 3);
  char out[4 * 21];
  // Starting at index 1 leaves two of the three codes, although there is room for four. Index 3 is
  // past the end and gives 0.
  EXPECT_EQ(again.GetMainCommodities(1, out, 4), 2);
  EXPECT_EQ(std::string(out), std::string(20, 'X'));
  EXPECT_STREQ(out + 21, "DCE");
  EXPECT_EQ(again.GetMainCommodities(3, out, 4), 0);
  EXPECT_EQ(test::ReadFile(again.MainCommodityFile()), "ZCE|F|AP\n" + std::string(20, 'X') + "\nDCE\n");
}

TEST_F(LocalSettingsTest, SlotsReadThePackageModeAndExchangeSwitch) {
  test::WriteFile(install.Config() + "/korvane.Default.pub", "[korvane]\r\npackage=200001\r\nmode=3\r\n");
  test::WriteFile(install.root + "/update.ini", "[version]\r\ncur=9.5.2.7\r\n");
  // This install has no allexchange key, so the 1 expected from IsAllExchange is the default.
  TDataManagerApi link(TLinkOptions{.clientFolder = install.root});
  EXPECT_EQ(link.GetMode(), 3);
  EXPECT_EQ(link.IsAllExchange(), 1);
  std::uint8_t info[584];
  EXPECT_EQ(link.GetPackageInfo(info), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(info), "200001");
  // The version text starts at offset 563, which leaves 21 bytes of the 584-byte record for it.
  EXPECT_STREQ(reinterpret_cast<char*>(info + 563), "9.5.2.7");

  test::TempInstall other;
  test::WriteFile(other.Config() + "/korvane.Default.pri", "[korvane]\r\nallexchange=1\r\n");
  // Neither the .pub file nor update.ini exists in this folder, so mode, package and version below
  // are the built-in defaults.
  TDataManagerApi defaults(TLinkOptions{.clientFolder = other.root});
  EXPECT_EQ(defaults.GetMode(), 0);
  EXPECT_EQ(defaults.IsAllExchange(), 1);
  defaults.GetPackageInfo(info);
  EXPECT_STREQ(reinterpret_cast<char*>(info), "000105");
  EXPECT_STREQ(reinterpret_cast<char*>(info + 563), "9.5.1.1");
  test::WriteFile(other.Config() + "/korvane.Default.pri", "[korvane]\r\nallexchange=0\r\n");
  EXPECT_EQ(defaults.IsAllExchange(), 0);  // read on every call
}

TEST_F(LocalSettingsTest, LocalSpreadSlotsUseTheStore) {
  TDataManagerApi link(TLinkOptions{.clientFolder = install.root});
  const korvane::TSpreadConfig c = StoredConfig("s1");
  EXPECT_EQ(link.AddLocalSpreadConfig(&c), 0);
  EXPECT_EQ(link.AddLocalSpreadConfig(nullptr), -1);
  // Still one entry: the null pointer was refused with -1 and added nothing.
  EXPECT_EQ(link.GetLocalSpreadConfigCount(), 1);
  EXPECT_EQ(link.RemoveLocalSpreadConfig("s1"), 0);
  EXPECT_EQ(link.RemoveLocalSpreadConfig("s1"), -1);
}

}  // namespace
}  // namespace clientlink
