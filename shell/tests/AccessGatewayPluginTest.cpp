// AccessGateway's operations that the trade side and MarketFeed call, on the
// real plug-in loaded into this process from a temporary installation.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/PluginApi.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

#include "TestSupport.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

const char* const kSettings =
    "[Access]\nPackages=000105\nWebSite=http://example.test/\n"
    "[QuoteAddr.1]\nCompanyNo=C1\nName=N1\nAddress=10.0.0.1\nPort=1001\n"
    "[QuoteAddr.2]\nCompanyNo=C1\nName=N2\nAddress=10.0.0.2\nPort=1002\n"
    "[QuoteAddr.3]\nCompanyNo=C2\nName=N1\nAddress=10.0.0.3\nPort=1003\n"
    "[QuoteAddr.4]\nCompanyNo=C2\nName=H1\nLink=H\nAddress=10.0.0.4\nPort=1004\n"
    "[QuoteAddr.5]\nCompanyNo=C2\nName=X\nLink=Z\nAddress=10.0.0.5\nPort=1005\n"
    "[Site.1]\nCompanyNo=SIM\nSiteAddrNo=SimFront\nTradeApi=CtpV6Gateway\nAddress=127.0.0.1\nPort=41205\n"
    "BrokerNo=9999\nAppId=client_korvane_9.5\nAuthCode=0000000000000000\n"
    "[Site.2]\nCompanyNo=SIM\nSiteAddrNo=Second\nPort=41206\n"  // no TradeApi: skipped
    "[Switch.1]\nKey=Global.RiskMode\nValue=2\nFlag=1\n"
    "[Switch.2]\nKey=Other\nValue=0x10\n";
const char* const kTrader =
    "trader:pbkdf2-sha256:1000:00112233445566778899aabbccddeeff:"
    "59e701cf7b1ae357704382c1e0b28b714db6229e1aecf6881053182c04d36809\n";

#pragma pack(push, 1)
struct Switch {
  char Key[48];
  int32_t Value;
  uint8_t Flag;
};
#pragma pack(pop)
static_assert(sizeof(Switch) == korvane::kConfigSwitchSize);

class AccessGatewayPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    root = servicehost::test::MakeTempFolder("accessplugin");
    const fs::path plugin = fs::path(root) / "server/plugins/AccessGateway";
    fs::create_directories(plugin);
    fs::create_directories(fs::path(root) / "server/config/AccessGateway");
    fs::copy_file(std::string(KORVANE_DIST) + "/server/plugins/AccessGateway/AccessGateway.so", plugin / "AccessGateway.so");
    std::ofstream(fs::path(root) / "server/config/AccessGateway/AccessGateway.pub") << kSettings;
    std::ofstream(fs::path(root) / "server/config/AccessGateway/QuoteAccounts.txt") << kTrader;
    library = ::dlopen((plugin / "AccessGateway.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(library, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(library, "CreatePluginApi"));
    ASSERT_TRUE(init != nullptr && create != nullptr);
    init(nullptr);
    gateway = static_cast<korvane::IAccessGateway*>(create(L"9.x.0.1"));
    ASSERT_NE(gateway, nullptr);
  }
  void TearDown() override {
    // The library stays loaded (as the loaders leave plug-ins); its folder goes.
    servicehost::test::RemoveTree(root);
  }
  std::string Log() { return servicehost::test::ReadFile(root + "/server/log/AccessGateway.log"); }

  std::string root;
  void* library = nullptr;
  korvane::IAccessGateway* gateway = nullptr;
};

TEST_F(AccessGatewayPlugin, TheTradeSideFindsASiteByCompanyAndSite) {
  ASSERT_EQ(gateway->GetSiteCount("", ""), 1);
  korvane::TSiteInfo site{};
  ASSERT_EQ(gateway->GetSites("SIM", "SimFront", &site, 1, 0), 1);
  EXPECT_STREQ(site.TradeApi, "CtpV6Gateway");
  EXPECT_EQ(uint16_t{site.Port}, 41205);
  EXPECT_STREQ(site.BrokerNo, "9999");
  EXPECT_STREQ(site.SiteAuth, "client_korvane_9.5");
  EXPECT_STREQ(site.AuthCode, "0000000000000000");
  EXPECT_EQ(gateway->GetSites("SIM", "Second", &site, 1, 0), -1);
  EXPECT_EQ(gateway->GetSites("XX", "SimFront", &site, 1, 0), -1);
  EXPECT_NE(Log().find("[Site.2]: CompanyNo, SiteAddrNo and TradeApi are needed"), std::string::npos) << Log();
  EXPECT_NE(Log().find("no trade site Second of company SIM"), std::string::npos);
}

// MarketFeed pages the address lists with the company and name of the last
// record it received.
TEST_F(AccessGatewayPlugin, AddressListsPageAfterTheLastRecord) {
  ASSERT_EQ(gateway->GetQuoteAddrCount("", ""), 3);
  ASSERT_EQ(gateway->GetHisQuoteAddrCount("", ""), 1);
  korvane::TQuoteAddr page[4] = {};
  ASSERT_EQ(gateway->GetQuoteAddrs("", "", page, 2, 1), 2);
  EXPECT_STREQ(page[0].Ip, "10.0.0.1");
  EXPECT_STREQ(page[1].Ip, "10.0.0.2");
  ASSERT_EQ(gateway->GetQuoteAddrs(page[1].CompanyNo, page[1].ClientUser, page, 2, 1), 1);
  EXPECT_STREQ(page[0].Ip, "10.0.0.3");
  EXPECT_EQ(gateway->GetQuoteAddrs(page[0].CompanyNo, page[0].ClientUser, page, 2, 1), 0);
  ASSERT_EQ(gateway->GetQuoteAddrs("C1", "N2", page, 4, 0), 1);  // at the key: that one only
  EXPECT_EQ(uint16_t{page[0].Port}, 1002);
  EXPECT_EQ(gateway->GetQuoteAddrs("C9", "N9", page, 4, 1), 0);
  EXPECT_EQ(gateway->GetQuoteAddrs("", "", page, 0, 1), 0);
  ASSERT_EQ(gateway->GetHisQuoteAddrs("", "", page, 4, 1), 1);
  EXPECT_EQ(char{page[0].LinkType}, 'H');
  EXPECT_NE(Log().find("[QuoteAddr.5]: Link must be Q or H"), std::string::npos);
}

TEST_F(AccessGatewayPlugin, SwitchesByNameAndAsAList) {
  Switch one{};
  std::strcpy(one.Key, "Global.RiskMode");
  ASSERT_EQ(gateway->GetSwitches(&one, 1, 0), 1);
  EXPECT_EQ(int32_t{one.Value}, 2);
  EXPECT_EQ(uint8_t{one.Flag}, 1);
  Switch unknown{};
  std::strcpy(unknown.Key, "Nothing");
  EXPECT_EQ(gateway->GetSwitches(&unknown, 1, 0), 0);
  EXPECT_EQ(int32_t{unknown.Value}, 0);
  Switch all[3] = {};
  ASSERT_EQ(gateway->GetSwitchCount(), 2);
  ASSERT_EQ(gateway->GetSwitches(all, 3, 1), 2);
  EXPECT_STREQ(all[1].Key, "Other");
  EXPECT_EQ(int32_t{all[1].Value}, 0x10);
}

TEST_F(AccessGatewayPlugin, TheAccountCheckTakesOnlyItsLoginForm) {
  char user[21] = "trader", password[21] = "Secret#42";
  EXPECT_TRUE(gateway->CheckAccess(user, password, nullptr, nullptr));
  EXPECT_FALSE(gateway->CheckAccess(user, password, user, nullptr));
  EXPECT_FALSE(gateway->CheckAccess(user, nullptr, nullptr, nullptr));
  EXPECT_FALSE(gateway->CheckAccess(nullptr, password, nullptr, nullptr));
  // Only the first 20 characters of the fields count, and unterminated ones
  // are not read past.
  char longUser[21];
  std::memset(longUser, 'u', sizeof(longUser));
  EXPECT_FALSE(gateway->CheckAccess(longUser, password, nullptr, nullptr));
  EXPECT_EQ(Log().find("Secret#42"), std::string::npos);
}

TEST_F(AccessGatewayPlugin, TheQuoteLoginAddressIsLoggedWithoutItsPassword) {
  korvane::TQuoteAddr addr{};
  std::strcpy(addr.Ip, "10.0.0.1");
  addr.Port = 1001;
  std::strcpy(addr.User, "trader");
  std::strcpy(addr.Password, "pw-in-address");
  EXPECT_EQ(gateway->SetQuoteLogin(&addr), 0);
  EXPECT_EQ(gateway->SetQuoteLogin(nullptr), 0);
  EXPECT_NE(Log().find("quote login at 10.0.0.1:1001"), std::string::npos);
  EXPECT_EQ(Log().find("pw-in-address"), std::string::npos);
}

TEST_F(AccessGatewayPlugin, PackageRecordFollowsTheAcceptedAccess) {
  uint8_t info[korvane::kPackageInfoSize];
  gateway->GetPackageInfo(info);
  EXPECT_STREQ(reinterpret_cast<const char*>(info), "000103");  // the server's default before any access
  EXPECT_FALSE(gateway->IsAccessReady());
  EXPECT_EQ(gateway->InitAccess(2052, "000105"), 0);
  EXPECT_TRUE(gateway->IsAccessReady());
  gateway->GetPackageInfo(info);
  EXPECT_STREQ(reinterpret_cast<const char*>(info), "000105");
  EXPECT_STREQ(reinterpret_cast<const char*>(info + 62), "http://example.test/");
  EXPECT_NE(gateway->InitAccess(2052, "000103"), 0);
  EXPECT_FALSE(gateway->IsAccessReady());
}

// MarketFeed's four lists: ordered by their leading text, paged the way
// MarketFeed pages them (count / 256 + 1 calls, each after the last record
// of the one before).
class AccessGatewayLists : public AccessGatewayPlugin {
 protected:
  void Reload(const std::string& settings) {
    std::ofstream(root + "/server/config/AccessGateway/AccessGateway.pub") << "[Access]\nPackages=000105\n" << settings;
    ASSERT_EQ(gateway->InitAccess(2052, "000105"), 0);
  }
  template <class Record, class Fetch, class KeyOf>
  std::vector<Record> PageAll(int count, Fetch fetch, KeyOf keyOf, std::vector<int>* sizes) {
    std::vector<Record> all, page(256);
    std::string from;
    for (int call = 0; call < count / 256 + 1; ++call) {
      const int n = fetch(from.c_str(), page.data(), 256, 1);
      if (n < 1) break;
      sizes->push_back(n);
      all.insert(all.end(), page.begin(), page.begin() + n);
      from = keyOf(page[n - 1]);
    }
    return all;
  }
};

TEST_F(AccessGatewayLists, ThreeHundredMappingsArriveAsPagesOf256And44) {
  std::string pub;
  for (int i = 299; i >= 0; --i) {  // written backwards: the list is ordered by its source code
    char source[8];
    std::snprintf(source, sizeof source, "C%03d", i);
    pub += "[Mapping." + std::to_string(i) + "]\nSource=" + source + "\nTarget=T" + source + "\nRatio=" +
           std::to_string(i + 1) + "\n";
  }
  Reload(pub);
  ASSERT_EQ(gateway->GetCommodityMappingCount(), 300);
  std::vector<int> sizes;
  const auto all = PageAll<korvane::TCommodityMapping>(
      300,
      [&](const char* from, korvane::TCommodityMapping* out, int n, int flag) {
        return gateway->GetCommodityMappings(from, out, n, flag);
      },
      [](const korvane::TCommodityMapping& m) { return std::string(m.SourceCommodityNo); }, &sizes);
  EXPECT_EQ(sizes, (std::vector<int>{256, 44}));
  ASSERT_EQ(all.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    char source[8];
    std::snprintf(source, sizeof source, "C%03d", i);
    EXPECT_STREQ(all[i].SourceCommodityNo, source);
    EXPECT_EQ(double{all[i].Ratio}, i + 1.0) << source;
  }
  // The record as MarketFeed reads it: source at 0, target at 21, the ratio at 42.
  std::vector<uint8_t> golden(50, 0);
  std::memcpy(golden.data(), "C007", 4);
  std::memcpy(golden.data() + 21, "TC007", 5);
  golden[48] = 0x20;  // 8.0, little-endian
  golden[49] = 0x40;
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&all[7]),
                                 reinterpret_cast<const uint8_t*>(&all[7]) + sizeof(all[7])),
            golden);
  korvane::TCommodityMapping one[2] = {};
  EXPECT_EQ(gateway->GetCommodityMappings("C100", one, 2, 0), 1);  // flag 0: that record only
  EXPECT_STREQ(one[0].TargetCommodityNo, "TC100");
  EXPECT_EQ(gateway->GetCommodityMappings("C299", one, 2, 1), 0);  // nothing after the last
  EXPECT_EQ(gateway->GetCommodityMappings("C1000", one, 2, 1), 0);  // not a listed code
}

TEST_F(AccessGatewayLists, EachListKeepsItsUsableEntriesAndLogsTheRest) {
  Reload(
      "[Excluded.1]\nCode=SHFE|F|WR\n[Excluded.2]\nCode=CZCE\n[Excluded.3]\nCode=SHFE|F|WR\n"
      "[Excluded.4]\nCode=" +
      std::string(101, 'x') +
      "\n"
      "[Mapping.1]\nSource=COMEX|F|GC\nTarget=COMEX|F|GCX\n"  // ratio 1
      "[Mapping.2]\nSource=A\nTarget=B\nRatio=0\n"
      "[Mapping.3]\nSource=A\nTarget=B\nRatio=1.5x\n"
      "[Mapping.4]\nTarget=B\n"
      "[StrikeScale.1]\nCommodityNo=SSE|O|510050\nMultiplier=1000\nIntegerDigits=1\nTotalDigits=4\n"
      "[StrikeScale.2]\nCommodityNo=X\nIntegerDigits=5\nTotalDigits=4\n"
      "[RateLeg.1]\nCommodityNo=SPD|S|A\nRateCommodityNo=CFFEX|F|TS\nLegIndex=1\n"
      "[RateLeg.2]\nCommodityNo=SPD|S|B\nRateCommodityNo=CFFEX|F|TS\nLegIndex=4\n");
  ASSERT_EQ(gateway->GetExcludedCodeCount(), 2);
  char codes[3][101];
  std::memset(codes, 0x7E, sizeof codes);
  ASSERT_EQ(gateway->GetExcludedCodes("", codes, 3, 1), 2);
  EXPECT_STREQ(codes[0], "CZCE");
  EXPECT_STREQ(codes[1], "SHFE|F|WR");
  EXPECT_EQ(codes[1][100], 0);  // every slot zero-filled to its end
  EXPECT_EQ(codes[2][0], 0x7E);  // nothing beyond what was written
  EXPECT_EQ(gateway->GetExcludedCodes("CZCE", codes, 3, 1), 1);
  EXPECT_STREQ(codes[0], "SHFE|F|WR");

  ASSERT_EQ(gateway->GetCommodityMappingCount(), 1);
  korvane::TCommodityMapping m{};
  ASSERT_EQ(gateway->GetCommodityMappings("", &m, 1, 1), 1);
  EXPECT_EQ(double{m.Ratio}, 1.0);

  ASSERT_EQ(gateway->GetStrikeScaleCount(), 1);
  korvane::TStrikeScale k{};
  ASSERT_EQ(gateway->GetStrikeScales("", &k, 1, 1), 1);
  EXPECT_STREQ(k.CommodityNo, "SSE|O|510050");
  EXPECT_EQ(double{k.Multiplier}, 1000.0);
  EXPECT_EQ(uint16_t{k.IntegerDigits}, 1);
  EXPECT_EQ(uint16_t{k.TotalDigits}, 4);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&k)[29], 1);  // IntegerDigits at 29, TotalDigits at 31
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&k)[31], 4);

  ASSERT_EQ(gateway->GetRateLegCount(), 1);
  korvane::TRateLeg r{};
  ASSERT_EQ(gateway->GetRateLegs("", &r, 1, 1), 1);
  EXPECT_STREQ(r.RateCommodityNo, "CFFEX|F|TS");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[42], 1);

  const std::string log = Log();
  for (const char* line :
       {"[Excluded.3]: SHFE|F|WR is listed already", "[Excluded.4]: Code must have 1 to 100 characters",
        "[Mapping.2]: Ratio must be a number above 0", "[Mapping.3]: Ratio must be a number above 0",
        "[Mapping.4]: Source must have 1 to 20 characters", "[StrikeScale.2]: Multiplier must be above 0",
        "[RateLeg.2]: LegIndex must be 0 to 3", "quote lists: 2 excluded codes, 1 commodity mappings"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(AccessGatewayLists, TheShippedSettingsHaveEmptyLists) {
  std::ifstream shipped(std::string(KORVANE_DIST) + "/server/config/AccessGateway/AccessGateway.pub");
  std::stringstream text;
  text << shipped.rdbuf();
  ASSERT_FALSE(text.str().empty());
  std::ofstream(root + "/server/config/AccessGateway/AccessGateway.pub") << text.str();
  ASSERT_EQ(gateway->InitAccess(2052, "000105"), 0);
  EXPECT_EQ(gateway->GetExcludedCodeCount(), 0);
  EXPECT_EQ(gateway->GetCommodityMappingCount(), 0);
  EXPECT_EQ(gateway->GetStrikeScaleCount(), 0);
  EXPECT_EQ(gateway->GetRateLegCount(), 0);
  char code[101];
  EXPECT_EQ(gateway->GetExcludedCodes("", code, 1, 1), 0);
}

}  // namespace
}  // namespace shelltest
