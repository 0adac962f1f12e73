// The reference tables: insertion rules, the paging convention, byte order
// of the keys and the stability of entry addresses.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "RefTestRecords.h"
#include "refdata/RefData.h"

using namespace korvane;
using clientlink::TRefData;
using reftest::Commodity;
using reftest::Contract;

namespace {

class RefTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* x : {"CFFEX", "DCE", "SHFE", "SPD", "ZCE"}) ref.AddExchange(reftest::Exchange(x));
    ref.AddCommodity(Commodity("ZCE|F|AP"));
    ref.AddCommodity(Commodity("ZCE|F|APX"));  // 'X' sorts before '|'
    ref.AddCommodity(Commodity("ZCE|F|SR"));
    ref.AddCommodity(Commodity("ZCE|O|SR"));
    ref.AddCommodity(Commodity("ZCE|S|SR"));
    ref.AddCommodity(Commodity("SPD|s|SR", {.related = {"ZCE|F|SR"}}));
    for (const char* c : {"ZCE|F|AP|605", "ZCE|F|AP|610", "ZCE|F|AP|701", "ZCE|F|APX|605", "ZCE|F|SR|605",
                          "ZCE|F|SR|609", "ZCE|S|SR|605|609"})
      ref.AddContract(Contract(c));
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "SPD|s|SR|605-609"));
  }
  TRefData ref;
};

std::vector<std::string> Codes(const TContractEntry* const* items, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(items[i]->ContractNo);
  return out;
}

TEST(RefPagingTest, ExchangesPageByKeyWithNextAndSingleFetch) {
  TRefData ref;
  for (int i = 0; i < 12; ++i) {
    char no[11];
    std::snprintf(no, sizeof no, "X%02d", 11 - i);  // inserted out of order
    ref.AddExchange(reftest::Exchange(no));
  }
  const TExchangeEntry* out[16] = {};
  ASSERT_EQ(ref.GetExchanges("", out, 10, true), 10);
  EXPECT_STREQ(out[0]->Info.ExchangeNo, "X00");
  EXPECT_STREQ(out[9]->Info.ExchangeNo, "X09");
  ASSERT_EQ(ref.GetExchanges("X09", out, 10, true), 2);
  EXPECT_STREQ(out[0]->Info.ExchangeNo, "X10");
  EXPECT_STREQ(out[1]->Info.ExchangeNo, "X11");
  ASSERT_EQ(ref.GetExchanges("X09", out, 10, false), 1);
  EXPECT_STREQ(out[0]->Info.ExchangeNo, "X09");
  EXPECT_EQ(ref.GetExchanges(nullptr, out, 1, false), 1);
  EXPECT_STREQ(out[0]->Info.ExchangeNo, "X00");
  EXPECT_EQ(ref.GetExchanges("X99", out, 10, true), 0);
  EXPECT_EQ(ref.GetExchanges("X99", out, 10, false), 0);
  EXPECT_EQ(ref.GetExchanges("", out, 0, true), 0);
  EXPECT_EQ(ref.GetExchangeCount(), 12);
}

TEST_F(RefTablesTest, CommodityCountsByExchange) {
  EXPECT_EQ(ref.GetCommodityCount(""), 6);
  EXPECT_EQ(ref.GetCommodityCount(nullptr), 6);
  EXPECT_EQ(ref.GetCommodityCount("ZCE"), 5);
  EXPECT_EQ(ref.GetCommodityCount("INE"), 0);
  const TCommodityEntry* out[8];
  ASSERT_EQ(ref.GetCommodities("ZCE", "ZCE|F|APX", out, 8, true), 3);
  EXPECT_STREQ(out[0]->Core.CommodityNo, "ZCE|F|SR");
  EXPECT_EQ(ref.GetCommodities("INE", "", out, 8, true), 0);
}

TEST_F(RefTablesTest, ContractsOfOneCommoditySkipNeighboursThatSortBetween) {
  const TContractEntry* out[10];
  int n = ref.GetContracts("ZCE|F|AP", nullptr, out, 10, true);
  EXPECT_EQ(Codes(out, n), (std::vector<std::string>{"ZCE|F|AP|605", "ZCE|F|AP|610", "ZCE|F|AP|701"}));
  EXPECT_EQ(ref.GetContracts("ZCE|F|AP", nullptr, out, 1, false), 1);
  EXPECT_STREQ(out[0]->ContractNo, "ZCE|F|AP|605");
  EXPECT_EQ(ref.GetContracts("ZCE|F|AP", "", out, 1, false), 0);
  n = ref.GetContracts("ZCE|F|AP", "ZCE|F|AP|605", out, 10, true);
  EXPECT_EQ(Codes(out, n), (std::vector<std::string>{"ZCE|F|AP|610", "ZCE|F|AP|701"}));
  EXPECT_EQ(ref.GetContracts("ZCE|F|AP", "ZCE|F|AP|999", out, 10, true), 0);
  EXPECT_EQ(ref.GetContracts("ZCE|F|NONE", nullptr, out, 10, true), 0);
  EXPECT_EQ(ref.GetContracts("", "", out, 100, true), 8);
  EXPECT_EQ(ref.GetContractCount("ZCE|F|AP"), 3);
  EXPECT_EQ(ref.GetContractCount(""), 8);
  // A commodity of another type in between is skipped, not a stop.
  n = ref.GetContracts("ZCE|F|SR", nullptr, out, 10, true);
  EXPECT_EQ(Codes(out, n), (std::vector<std::string>{"ZCE|F|SR|605", "ZCE|F|SR|609"}));
}

TEST_F(RefTablesTest, SpreadCommodityListsOnlyItsOwnContracts) {
  const TContractEntry* out[10];
  const int n = ref.GetContracts("SPD|s|SR", nullptr, out, 10, true);
  EXPECT_EQ(Codes(out, n), (std::vector<std::string>{"SPD|s|SR|605-609"}));
}

TEST_F(RefTablesTest, FindOrInsertKeepsFirstAndDropsOrphans) {
  ref.AddCommodity(Commodity("ZCE|F|AP", {.name = "Other"}));
  ref.AddContract(reftest::ContractOf("ZCE|F|NONE", "ZCE|F|NONE|605"));
  ref.AddContract(Contract("ZCE|F|AP|605"));
  ref.AddCommodity(Commodity("XXX|F|A"));  // exchange unknown: commodities table only
  const TCommodityEntry* out[1];
  ASSERT_EQ(ref.GetCommodities("", "ZCE|F|AP", out, 1, false), 1);
  EXPECT_STREQ(out[0]->Core.Name, "AP");
  EXPECT_EQ(ref.GetContractCount("ZCE|F|AP"), 3);
  EXPECT_FALSE(ref.IsContract("ZCE|F|NONE|605"));
  EXPECT_EQ(ref.GetCommodityCount(""), 7);
  ASSERT_EQ(ref.GetCommodities("", "XXX|F|A", out, 1, false), 1);
  EXPECT_EQ(out[0]->Exchange, nullptr);
}

TEST_F(RefTablesTest, EntriesKeepTheirAddressWhileTablesGrow) {
  const TContractEntry* before[1];
  ASSERT_EQ(ref.GetContracts("", "ZCE|F|AP|605", before, 1, false), 1);
  const TContractEntry* kept = before[0];
  ref.AddCommodity(Commodity("DCE|F|M"));
  for (int i = 0; i < 2000; ++i) ref.AddContract(Contract("DCE|F|M|" + std::to_string(1000 + i)));
  const TContractEntry* after[1];
  ASSERT_EQ(ref.GetContracts("", "ZCE|F|AP|605", after, 1, false), 1);
  EXPECT_EQ(after[0], kept);
  EXPECT_EQ(kept->Commodity->ContractCount, 3u);
}

TEST_F(RefTablesTest, TypeMaskCollectsTheTypesOfOneCommodityNumber) {
  EXPECT_EQ(ref.GetCommodityTypeMask("ZCE|O|SR"), 1 | 2 | 4);
  EXPECT_EQ(ref.GetCommodityTypeMask("ZCE|F|AP"), 1);
  EXPECT_EQ(ref.GetCommodityTypeMask("ZCE|F|CF"), 0);
  EXPECT_EQ(ref.GetCommodityTypeMask("ZCE"), 0);
}

TEST_F(RefTablesTest, VirtualContractReplacedOnlyWhenTheTargetChanges) {
  auto first = ref.UpdateVirtualContract(reftest::Pair("ZCE|Z|AP|MAIN", "ZCE|F|AP|605"));
  EXPECT_FALSE(first.Changed);
  auto same = ref.UpdateVirtualContract(reftest::Pair("ZCE|Z|AP|MAIN", "ZCE|F|AP|605"));
  EXPECT_FALSE(same.Changed);
  auto moved = ref.UpdateVirtualContract(reftest::Pair("ZCE|Z|AP|MAIN", "ZCE|F|AP|610"));
  EXPECT_TRUE(moved.Changed);
  EXPECT_EQ(moved.OldCode, "ZCE|F|AP|605");
  EXPECT_EQ(moved.NewCode, "ZCE|F|AP|610");
  EXPECT_STREQ(ref.GetVirtualContract("ZCE|Z|AP|MAIN")->ContractNo, "ZCE|F|AP|610");
  TCodePair pairs[2];
  ASSERT_EQ(ref.GetVirtualContracts("", pairs, 2, true), 1);
  EXPECT_STREQ(pairs[0].Value, "ZCE|F|AP|610");
}

TEST(RefAccessListsTest, PlatesInArrivalOrderAndOrphanPlateContractsDropped) {
  TRefData ref;
  for (const char* p : {"P3", "P1", "P2", "P1"}) {
    TPlateInfo info{};
    reftest::Put(info.Data, p);
    ref.AddPlate(info);
  }
  TPlateContract item{};
  reftest::Put(item.Data, "P1");
  ref.AddPlateContract(item);
  reftest::Put(item.Data, "P9");
  ref.AddPlateContract(item);
  EXPECT_EQ(ref.GetPlateCount(), 3);
  const TPlateEntry* plates[3];
  ASSERT_EQ(ref.GetPlates(0, plates, 2), 2);
  EXPECT_STREQ(plates[0]->Info.Data, "P3");
  EXPECT_STREQ(plates[1]->Info.Data, "P1");
  EXPECT_EQ(ref.GetPlates(5, plates, 2), 0);
  EXPECT_EQ(ref.GetPlateContractCount("P1"), 1);
  EXPECT_EQ(ref.GetPlateContractCount("P9"), 0);
  const TPlateContract* items[2];
  EXPECT_EQ(ref.GetPlateContracts("P1", 0, items, 2), 1);
}

TEST(RefAccessListsTest, AddressesKeyedByBothKeyFields) {
  TRefData ref;
  for (auto [company, site] : {std::pair{"0001", "B"}, {"0001", "A"}, {"0002", "A"}}) {
    TQuoteAddr a{};
    reftest::Put(a.CompanyNo, company);
    reftest::Put(a.ClientUser, site);
    ref.AddQuoteAddress(a);
  }
  TQuoteAddr out[3];
  ASSERT_EQ(ref.GetQuoteAddresses("0001", "A", out, 3, true), 2);
  EXPECT_STREQ(out[0].ClientUser, "B");
  EXPECT_STREQ(out[1].CompanyNo, "0002");
  // The key is used only with a non-empty second key.
  EXPECT_EQ(ref.GetQuoteAddresses("0001", "", out, 3, true), 3);
}

TEST_F(RefTablesTest, ReadersPageWhileTheReaderThreadInserts) {
  ref.AddCommodity(Commodity("DCE|F|M"));
  std::thread writer([&] {
    for (int i = 0; i < 3000; ++i) ref.AddContract(Contract("DCE|F|M|" + std::to_string(10000 + i)));
  });
  const TContractEntry* out[50];
  for (int i = 0; i < 200; ++i) {
    const int n = ref.GetContracts("DCE|F|M", nullptr, out, 50, true);
    for (int k = 0; k < n; ++k) ASSERT_EQ(std::string(out[k]->ContractNo).substr(0, 8), "DCE|F|M|");
  }
  writer.join();
  EXPECT_EQ(ref.GetContractCount("DCE|F|M"), 3000);
}

}  // namespace
