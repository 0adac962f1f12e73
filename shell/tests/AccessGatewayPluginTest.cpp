// AccessGateway's operations that the trade side and MarketFeed call, on the
// real plug-in loaded into this process from a temporary installation.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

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
    fs::copy_file(KORVANE_DIST "/server/plugins/AccessGateway/AccessGateway.so", plugin / "AccessGateway.so");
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

}  // namespace
}  // namespace shelltest
