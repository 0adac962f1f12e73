// AccessGateway loaded by a real ServiceHost: the client's access, the
// quote login checked against the account file, and the access lists.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <korvane/AccessGatewayApi.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

#include "StandInHost.h"

namespace shelltest {
namespace {

// PBKDF2-HMAC-SHA256 lines made with Python's hashlib, independently of the
// stand-in: trader / "Secret#42" and longpass / "abcdefghij0123456789".
const char* const kTrader =
    "trader:pbkdf2-sha256:1000:00112233445566778899aabbccddeeff:"
    "59e701cf7b1ae357704382c1e0b28b714db6229e1aecf6881053182c04d36809\n";
const char* const kLongPass =
    "longpass:pbkdf2-sha256:1000:0102030405060708:"
    "244361e2afd0bd124d6bed0b65cb936bc9bec9f4f9173a5cc83c241cbf0c2eb6\n";
constexpr int32_t kRefused = 10010;  // the test MarketFeed's refusal

class AccessGatewayTest : public StandInHost {
 protected:
  // QuoteAuthLoginReq 0x2004 with the password in the pipe's encoding; the
  // outcome arrives as 0x2005 on the access channel.
  Frame QuoteLogin(const std::string& user, const std::string& password) {
    korvane::TQuoteAuth auth{};
    std::strncpy(auth.UserNo, user.c_str(), 20);
    std::strncpy(auth.Password, password.c_str(), 20);
    korvane::EncodeQuotePassword(auth.Password, 20);
    Send('A', 0x2004, servicehost::quotetest::Bytes(&auth, sizeof(auth)), sizeof(auth));
    Frame answer = ReadId(kAccessChannel, 0x2005);
    // What the server did with the request when no answer came.
    EXPECT_FALSE(answer.empty()) << "no quote login answer for " << user << "\n"
                                 << ServerLog() << PlugInLog("AccessGateway");
    return answer;
  }
  int32_t Access(const std::string& package) {
    Send('A', 0x2001, TextBody(package, 11), 11);
    const Frame answer = Read(kRequestChannel);
    EXPECT_EQ(answer.header.ProtocolId, 0x2002) << "the access answer for " << package << "\n"
                                                << ServerLog() << PlugInLog("AccessGateway");
    return answer.At<int32_t>(0);
  }
};

TEST_F(AccessGatewayTest, QuoteLoginAcceptedOnlyWithTheStoredPassword) {
  WriteConfig("AccessGateway", "QuoteAccounts.txt", std::string("# test accounts\n") + kTrader + kLongPass);
  std::filesystem::permissions(serverFolder + "/config/AccessGateway/QuoteAccounts.txt",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  StartHost();
  struct Case {
    const char* user;
    const char* password;
    int32_t result;
  };
  const Case cases[] = {
      {"trader", "Secret#42", 0},
      {"trader", "secret#42", kRefused},
      {"trader", "Secret#4", kRefused},
      {"trader", "", kRefused},
      {"nobody", "Secret#42", kRefused},
      {"longpass", "abcdefghij0123456789", 0},  // all 20 characters count
      {"longpass", "abcdefghij012345678", kRefused},
      {"Trader", "Secret#42", kRefused},  // user names are exact
  };
  for (const Case& c : cases) {
    const Frame answer = QuoteLogin(c.user, c.password);
    ASSERT_EQ(answer.header.ProtocolId, 0x2005) << c.user;
    EXPECT_EQ(answer.header.RecordSize, 25);
    EXPECT_EQ(answer.Text(0), c.user);
    EXPECT_EQ(answer.At<int32_t>(21), c.result) << c.user << " / " << c.password;
  }
  const std::string log = PlugInLog("AccessGateway");
  EXPECT_NE(log.find("quote login of trader accepted"), std::string::npos) << log;
  EXPECT_NE(log.find("quote login of nobody refused"), std::string::npos) << log;
  EXPECT_NE(log.find("can be read by other users"), std::string::npos) << log;
  for (const char* secret : {"Secret#42", "abcdefghij0123456789", "Secret#4"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_EQ(ServerLog().find(secret), std::string::npos) << secret;
  }
}

TEST_F(AccessGatewayTest, TheShippedDefaultAccountLogsIn) {
  StartHost();
  EXPECT_EQ(QuoteLogin("demo", "demo1234").At<int32_t>(21), 0);
  EXPECT_EQ(QuoteLogin("demo", "demo").At<int32_t>(21), kRefused);
}

// Broken lines are refused one by one with their line number; the good
// lines of the same file still serve, and nothing crashes.
TEST_F(AccessGatewayTest, BrokenAccountLinesAreRefusedAndLogged) {
  std::string file;
  file += "trader\n";                                                    // 1: one field
  file += "trader:plain:Secret#42:aa:bb\n";                              // 2: not a hash
  file += "x:pbkdf2-sha256:999:0011223344556677:" + std::string(64, 'a') + "\n";  // 3: too few iterations
  file += "x:pbkdf2-sha256:1000:0011:" + std::string(64, 'a') + "\n";              // 4: salt too short
  file += "x:pbkdf2-sha256:1000:0011223344556677:abcd\n";                         // 5: hash too short
  file += "x:pbkdf2-sha256:1000:00112233445566zz:" + std::string(64, 'a') + "\n";  // 6: not hex
  file += "averyveryverylongusername:pbkdf2-sha256:1000:0011223344556677:" + std::string(64, 'a') + "\n";  // 7
  file += std::string("\x01\xff\xfe binary \x80\x81", 14) + "\n";        // 8
  file += kTrader;                                                       // 9: good
  file += "trader:pbkdf2-sha256:1000:0011223344556677:" + std::string(64, 'b') + "\r\n";  // 10: repeated user
  WriteConfig("AccessGateway", "QuoteAccounts.txt", file);
  StartHost();
  EXPECT_EQ(QuoteLogin("trader", "Secret#42").At<int32_t>(21), 0);
  EXPECT_EQ(QuoteLogin("x", "anything").At<int32_t>(21), kRefused);
  const std::string log = PlugInLog("AccessGateway");
  for (int line = 1; line <= 8; ++line) {
    EXPECT_NE(log.find("line " + std::to_string(line) + ": "), std::string::npos) << line << "\n" << log;
  }
  EXPECT_NE(log.find("line 10: user trader repeated"), std::string::npos) << log;
  EXPECT_EQ(log.find("line 9:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Secret#42"), std::string::npos);
}

TEST_F(AccessGatewayTest, MissingAccountFileRefusesEveryLogin) {
  WriteConfig("AccessGateway", "AccessGateway.pub", "[Access]\nPackages=000105\nAccountFile=none.txt\n");
  StartHost();
  EXPECT_EQ(QuoteLogin("demo", "demo1234").At<int32_t>(21), kRefused);
  EXPECT_NE(PlugInLog("AccessGateway").find("none.txt cannot be read"), std::string::npos);
}

TEST_F(AccessGatewayTest, AccessAcceptsOnlyThePackagesOfTheInstallation) {
  StartHost();
  EXPECT_EQ(Access("000105"), 0);
  Send('A', 0x2011, {0}, 1);
  const Frame info = Read(kRequestChannel);
  ASSERT_EQ(info.header.ProtocolId, 0x2012);
  ASSERT_EQ(info.header.RecordSize, 563);
  EXPECT_EQ(info.Text(0), "000105");
  EXPECT_EQ(info.Text(62), "http://127.0.0.1/");  // the client's web-site text
  EXPECT_EQ(Access("999999"), 952002);
  EXPECT_NE(PlugInLog("AccessGateway").find("package 999999 is not one of this installation's packages"),
            std::string::npos);
  EXPECT_NE(ServerLog().find("接入数据请求超时"), std::string::npos);
}

TEST_F(AccessGatewayTest, AccessWithoutSettingsRefusesEveryPackage) {
  WriteConfig("AccessGateway", "AccessGateway.pub", "");
  StartHost();
  EXPECT_EQ(Access("000105"), 952002);
  Send('A', 0x2051, {0}, 1);
  const Frame sites = Read(kRequestChannel);
  EXPECT_EQ(sites.header.ProtocolId, 0x2052);
  EXPECT_EQ(sites.header.RecordCount, 0);
}

TEST_F(AccessGatewayTest, ListsCarryTheShippedSimulatorEntries) {
  StartHost();
  Send('A', 0x2051, {0}, 1);
  const Frame sites = Read(kRequestChannel);
  ASSERT_EQ(sites.header.ProtocolId, 0x2052);
  ASSERT_EQ(sites.header.RecordSize, sizeof(korvane::TSiteInfo));
  ASSERT_EQ(sites.header.RecordCount, 6);
  korvane::TSiteInfo site;
  std::memcpy(&site, sites.body(), sizeof(site));
  EXPECT_STREQ(site.CompanyNo, "SIM");
  EXPECT_EQ(sites.Text(62), "SimFront");  // the client keys sites by the texts at 0 and 62
  EXPECT_STREQ(site.TradeApi, "CtpV6Gateway");
  EXPECT_STREQ(site.Address, "127.0.0.1");
  EXPECT_EQ(uint16_t{site.Port}, 41205);
  EXPECT_STREQ(site.BrokerNo, "9999");
  // The option account's site: the stock-option gateway, no authentication.
  korvane::TSiteInfo options;
  std::memcpy(&options, sites.body() + sizeof(site), sizeof(options));
  EXPECT_STREQ(options.CompanyNo, "SIM");
  EXPECT_EQ(sites.Text(static_cast<uint32_t>(sizeof(site)) + 62), "SimFrontEtf");
  EXPECT_STREQ(options.TradeApi, "CtpEtfGateway");
  EXPECT_EQ(uint16_t{options.Port}, 41205);
  EXPECT_STREQ(options.BrokerNo, "2001");
  EXPECT_STREQ(options.AuthCode, "");
  // The futures account's UFX site: HundsunGateway on simfront's UFX front.
  korvane::TSiteInfo ufx;
  std::memcpy(&ufx, sites.body() + 2 * sizeof(site), sizeof(ufx));
  EXPECT_EQ(sites.Text(2 * static_cast<uint32_t>(sizeof(site)) + 62), "SimFrontUfx");
  EXPECT_STREQ(ufx.TradeApi, "HundsunGateway");
  EXPECT_EQ(uint16_t{ufx.Port}, 41213);
  EXPECT_STREQ(ufx.BrokerNo, "9999");
  EXPECT_EQ(ufx.ServerType, 't');
  EXPECT_EQ(ufx.UserType, 'c');
  EXPECT_STREQ(ufx.AuthCode, "0000000000000000");
  EXPECT_EQ(sites.Text(2 * static_cast<uint32_t>(sizeof(site)) + 83), "SimFront UFX");
  EXPECT_STREQ(ufx.CloudSiteNo, "SimCloud");
  EXPECT_EQ(uint16_t{ufx.CloudPort}, 41211);
  // Both log in as type 'c' with simfront's order cloud as their cloud site,
  // so that the two can be logged in side by side.
  for (const korvane::TSiteInfo* s : {&site, &options}) {
    EXPECT_EQ(s->UserType, 'c');
    EXPECT_STREQ(s->CloudCompanyNo, "SIM");
    EXPECT_STREQ(s->CloudSiteNo, "SimCloud");
    EXPECT_STREQ(s->CloudAddress, "127.0.0.1");
    EXPECT_EQ(uint16_t{s->CloudPort}, 41211);
  }
  // The login's site list: names, one group "01" holding SimFront first.
  EXPECT_EQ(sites.Text(11), "Simulated exchange");
  EXPECT_EQ(sites.Text(83), "SimFront");
  EXPECT_EQ(sites.Text(297), "01");
  EXPECT_EQ(sites.At<int16_t>(295), 1);
  EXPECT_EQ(sites.Text(static_cast<uint32_t>(sizeof(site)) + 297), "01");
  EXPECT_EQ(sites.At<int16_t>(static_cast<uint32_t>(sizeof(site)) + 295), 2);
  EXPECT_EQ(sites.At<int16_t>(359), 1);
  EXPECT_EQ(sites.Text(231), "client_korvane_9.5");
  // The option account's UFX site: UfxEtfGateway on simfront's UFX front
  // (its stock-option counter), the group and cloud of the futures one.
  korvane::TSiteInfo ufxEtf;
  const uint32_t fourth = 3 * static_cast<uint32_t>(sizeof(site));
  std::memcpy(&ufxEtf, sites.body() + fourth, sizeof(ufxEtf));
  EXPECT_EQ(sites.Text(fourth + 62), "SimFrontUfxEtf");
  EXPECT_EQ(sites.Text(fourth + 83), "SimFront UFX ETF options");
  EXPECT_STREQ(ufxEtf.TradeApi, "UfxEtfGateway");
  EXPECT_EQ(ufxEtf.ServerType, 't');
  EXPECT_EQ(ufxEtf.UserType, 'c');
  EXPECT_EQ(uint16_t{ufxEtf.Port}, 41213);
  EXPECT_STREQ(ufxEtf.BrokerNo, "2001");
  EXPECT_STREQ(ufxEtf.AuthCode, "0000000000000000");
  EXPECT_STREQ(ufxEtf.CloudSiteNo, "SimCloud");
  EXPECT_EQ(sites.Text(fourth + 297), "01");
  EXPECT_EQ(sites.At<int16_t>(fourth + 295), 4);
  // The Kingstar site: KingstarGateway on simfront's Kingstar front, a 'c'
  // user with SimFront's AppId and AuthCode, the cloud of the UFX site.
  korvane::TSiteInfo kst;
  const uint32_t fifth = 4 * static_cast<uint32_t>(sizeof(site));
  std::memcpy(&kst, sites.body() + fifth, sizeof(kst));
  EXPECT_EQ(sites.Text(fifth + 62), "SimFrontKingstar");
  EXPECT_EQ(sites.Text(fifth + 83), "SimFront Kingstar");
  EXPECT_STREQ(kst.TradeApi, "KingstarGateway");
  EXPECT_EQ(kst.ServerType, '0');
  EXPECT_EQ(kst.UserType, 'c');
  EXPECT_EQ(uint16_t{kst.Port}, 41212);
  EXPECT_STREQ(kst.BrokerNo, "9999");
  EXPECT_STREQ(kst.AuthCode, "0000000000000000");
  EXPECT_EQ(sites.Text(fifth + 231), "client_korvane_9.5");
  EXPECT_STREQ(kst.CloudSiteNo, "SimCloud");
  EXPECT_EQ(uint16_t{kst.CloudPort}, 41211);
  EXPECT_EQ(sites.Text(fifth + 297), "01");
  EXPECT_EQ(sites.At<int16_t>(fifth + 295), 5);
  // The X-One site: XOneGateway on simfront's X-One front, a 'c' user, no
  // authentication, the cloud of the other sites (its condition orders are
  // held there), the same group after the others.
  korvane::TSiteInfo xone;
  const uint32_t sixth = 5 * static_cast<uint32_t>(sizeof(site));
  std::memcpy(&xone, sites.body() + sixth, sizeof(xone));
  EXPECT_EQ(sites.Text(sixth + 62), "SimFrontXOne");
  EXPECT_EQ(sites.Text(sixth + 83), "SimFront X-One");
  EXPECT_STREQ(xone.TradeApi, "XOneGateway");
  EXPECT_EQ(xone.ServerType, '0');
  EXPECT_EQ(xone.UserType, 'c');
  EXPECT_EQ(uint16_t{xone.Port}, 41215);
  EXPECT_STREQ(xone.BrokerNo, "9999");
  EXPECT_STREQ(xone.AuthCode, "");
  EXPECT_STREQ(xone.CloudSiteNo, "SimCloud");
  EXPECT_EQ(uint16_t{xone.CloudPort}, 41211);
  EXPECT_EQ(sites.Text(sixth + 297), "01");
  EXPECT_EQ(sites.At<int16_t>(sixth + 295), 6);

  Send('A', 0x2031, {0}, 1);
  const Frame quotes = Read(kRequestChannel);
  ASSERT_EQ(quotes.header.ProtocolId, 0x2032);
  ASSERT_EQ(quotes.header.RecordCount, 1);
  korvane::TQuoteAddr addr;
  std::memcpy(&addr, quotes.body(), sizeof(addr));
  // Source 0 (no client mode): simfront's quote and history servers.
  EXPECT_EQ(char{addr.LinkType}, 'Q');
  EXPECT_STREQ(addr.Ip, "127.0.0.1");
  EXPECT_EQ(uint16_t{addr.Port}, 41209);
  EXPECT_EQ(quotes.Text(62), "SimQuote");
  EXPECT_EQ(char{addr.Password[0]}, '\0');

  Send('A', 0x2035, {0}, 1);
  const Frame history = Read(kRequestChannel);
  ASSERT_EQ(history.header.RecordCount, 1);
  std::memcpy(&addr, history.body(), sizeof(addr));
  EXPECT_EQ(char{addr.LinkType}, 'H');
  EXPECT_EQ(uint16_t{addr.Port}, 41210);

  Send('A', 0x2085, {0}, 1);
  const Frame companies = Read(kRequestChannel);
  ASSERT_EQ(companies.header.RecordSize, 63);
  ASSERT_EQ(companies.header.RecordCount, 1);
  EXPECT_EQ(companies.Text(0), "SIM");
  EXPECT_EQ(companies.At<uint8_t>(62), 1);  // the login's list 1

  Send('A', 0x2061, {0}, 1);
  const Frame switches = Read(kRequestChannel);
  ASSERT_EQ(switches.header.RecordSize, 53);
  ASSERT_EQ(switches.header.RecordCount, 1);
  EXPECT_EQ(switches.Text(0), "Global.RiskMode");
  EXPECT_EQ(switches.At<int32_t>(48), 0);
}

// The shipped plate tree: plates (0x2041) and their items (0x2045), in the
// order of their numbers, names in UTF-8.
TEST_F(AccessGatewayTest, PlatesAndTheirItemsOfTheShippedTree) {
  StartHost();
  Send('A', 0x2041, {0}, 1);
  const Frame plates = Read(kRequestChannel);
  ASSERT_EQ(plates.header.ProtocolId, 0x2042);
  ASSERT_EQ(plates.header.RecordSize, korvane::kPlateInfoSize);
  ASSERT_EQ(plates.header.RecordCount, 11);
  EXPECT_EQ(plates.Text(0), "MAIN");
  EXPECT_EQ(plates.Text(21), "\xe4\xb8\xbb\xe5\x8a\x9b\xe5\x90\x88\xe7\xba\xa6");  // UTF-8
  EXPECT_EQ(plates.Text(72), "CHN");
  EXPECT_EQ(plates.Text(7 * 93), "SSE");
  EXPECT_EQ(plates.Text(7 * 93 + 72), "SECURITY");
  EXPECT_EQ(plates.Text(10 * 93), "SELF");

  Send('A', 0x2045, {0}, 1);
  const Frame items = Read(kRequestChannel);
  ASSERT_EQ(items.header.ProtocolId, 0x2046);
  ASSERT_EQ(items.header.RecordSize, korvane::kPlateContractSize);
  ASSERT_GT(items.header.RecordCount, 20);
  EXPECT_EQ(items.Text(0), "MAIN");
  EXPECT_EQ(items.body()[21], 'V');
  EXPECT_EQ(items.Text(22), "SHFE|Z|CU|MAIN");
  EXPECT_EQ(items.Text(12 * 73), "SHFE");
  EXPECT_EQ(items.body()[12 * 73 + 21], 'C');
  EXPECT_EQ(items.Text(12 * 73 + 22), "SHFE|F|CU");
}

// A client of the CTP source type is handed the CTP front alone.
TEST_F(AccessGatewayTest, ModeTwoListsOnlyTheCtpFront) {
  std::filesystem::create_directories(root + "/config");
  std::ofstream(root + "/config/korvane.Default.pub") << "[korvane]\nmode=2\n";
  StartHost();
  Send('A', 0x2031, {0}, 1);
  const Frame quotes = Read(kRequestChannel);
  ASSERT_EQ(quotes.header.RecordCount, 1);
  korvane::TQuoteAddr addr;
  std::memcpy(&addr, quotes.body(), sizeof(addr));
  EXPECT_EQ(uint16_t{addr.Port}, 41205);
  EXPECT_EQ(quotes.Text(62), "SimFront");
  Send('A', 0x2035, {0}, 1);
  EXPECT_EQ(Read(kRequestChannel).header.RecordCount, 0);
}

TEST_F(AccessGatewayTest, ManySitesArriveInFramesOfOneHundred) {
  std::string pub = "[Access]\nPackages=000105\n";
  for (int i = 0; i < 250; ++i) {
    pub += "[Site." + std::to_string(i) + "]\nCompanyNo=C" + std::to_string(i) + "\nSiteAddrNo=S" +
           std::to_string(i) + "\nTradeApi=CtpGateway\nAddress=127.0.0.1\nPort=" + std::to_string(1000 + i) + "\n";
  }
  pub += "[Site.bad]\nCompanyNo=X\nSiteAddrNo=Y\nTradeApi=CtpGateway\nPort=70000\n";
  WriteConfig("AccessGateway", "AccessGateway.pub", pub);
  StartHost();
  Send('A', 0x2051, {0}, 1);
  const std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].header.RecordCount, 100);
  EXPECT_EQ(frames[1].header.RecordCount, 100);
  EXPECT_EQ(frames[2].header.RecordCount, 50);
  EXPECT_EQ(frames[2].Text(249 % 100 * 747), "C249");
  EXPECT_NE(PlugInLog("AccessGateway").find("[Site.bad]: Port 70000 is not a port"), std::string::npos);
}

// The login catalogue's fields of a site lie behind SiteAuth's text: a
// longer text would run into them, so such a site is refused.
TEST_F(AccessGatewayTest, SiteCatalogFieldsAndALongSiteAuth) {
  std::string pub = "[Access]\nPackages=000105\n";
  pub += "[Site.1]\nCompanyNo=C1\nSiteAddrNo=S1\nTradeApi=CindralGateway\nAddress=127.0.0.1\nPort=1000\n"
         "SiteAuth=01234567890123456789\nFamily3=T\nGroupNo=07\nGroupName=G7\nGroupOrder=-3\nSiteOrder=9\n"
         "CertKind=gmsmk\n";
  pub += "[Site.2]\nCompanyNo=C2\nSiteAddrNo=S2\nTradeApi=CtpGateway\nAddress=127.0.0.1\nPort=1001\n"
         "SiteAuth=012345678901234567890\n";
  WriteConfig("AccessGateway", "AccessGateway.pub", pub);
  StartHost();
  Send('A', 0x2051, {0}, 1);
  const Frame sites = Read(kRequestChannel);
  ASSERT_EQ(sites.header.RecordCount, 1);
  EXPECT_EQ(sites.Text(231), "01234567890123456789");
  EXPECT_EQ(sites.At<uint8_t>(252), 'T');
  EXPECT_EQ(sites.At<int16_t>(295), 9);
  EXPECT_EQ(sites.Text(297), "07");
  EXPECT_EQ(sites.Text(308), "G7");
  EXPECT_EQ(sites.At<int16_t>(359), -3);
  EXPECT_EQ(sites.Text(363), "gmsmk");
  EXPECT_NE(PlugInLog("AccessGateway").find("[Site.2]: SiteAuth holds at most 20 characters"), std::string::npos);
}

}  // namespace
}  // namespace shelltest
