// The stock-option build's rules: the task kinds the pool runs, the texts
// its requests pack, the SDK texts it keeps, the code templates and the
// position key, the display names and module language, and the terminal
// identity from a page served on 127.0.0.1 and from listed adapters.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "EtfRules.h"
#include "EtfTrade.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "NetInfo.h"
#include "UfxHelpers.h"

namespace {

// Every IUfxReq operation the worker may run, recorded by name.
class RecordingReq : public ufx::IUfxReq {
 public:
  int ReqArType() override { return add("ReqArType"); }
  int ReopenAtArSite() override { return add("ReopenAtArSite"); }
  int ReqSession() override { return add("ReqSession"); }
  int ReqAppAuth() override { return add("ReqAppAuth"); }
  int ReqSystemInfo() override { return add("ReqSystemInfo"); }
  int ReqClientLogin() override { return add("ReqClientLogin"); }
  int CloseMainConnection(int byUser) override { return add(byUser ? "Close(user)" : "Close"); }
  int ReqSettlementConfirm() override { return add("339808"); }
  int ReqClientInfo() override { return add("331150"); }
  int Req338331() override { return add("338331"); }
  int QryContracts() override { return add("330851"); }
  int QryComboContracts() override { return add("330853"); }
  int QryBankAccounts() override { return add("331157"); }
  int QryFeeRates(const char*) override { return add("338304"); }
  int QryMarginRates(const char*, char) override { return add("338039"); }
  int QryFunds() override { return add("332254"); }
  int QryPositions(const char*) override { return add("338023"); }
  int QryPreSettlePrices(const char*) override { return add("338000"); }
  int QryOrders() override { return add("338020"); }
  int QryFills() override { return add("338021"); }
  int QryExercises() override { return add("339800"); }
  int QryQuotes() override { return add("338310"); }
  int QryOffsetApplies() override { return add("338339"); }
  int QryCombPositions() override { return add("comb positions"); }
  int QryCombOrders() override { return add("comb orders"); }
  int SlotOf(int kind) const override { return ufxetf::etf_task_slot(kind); }
  std::vector<std::string> ran;

 private:
  int add(const char* what) {
    ran.push_back(what);
    return 0;
  }
};

TEST(EtfRules, EachTaskKindRunsItsRequest) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "ReqArType"}, {1, "ReopenAtArSite"}, {2, "ReqSession"}, {3, "ReqAppAuth"}, {4, "ReqSystemInfo"},
      {5, "ReqClientLogin"}, {6, "331150"}, {7, "331157"}, {8, "339808"}, {9, "338331"}, {10, "330851"},
      {11, "330853"}, {12, "338023"}, {13, "332254"}, {14, "338039"}, {15, "338304"}, {16, "Close"},
      {17, "Close"}, {18, "338000"}, {19, "338020"}, {20, "338021"}, {21, "339800"}, {22, "338310"},
      {23, "338339"}};
  for (const auto& [kind, what] : cases) {
    RecordingReq req;
    ufx::UfxQryTask task;
    task.target = &req;
    task.kind = kind;
    EXPECT_TRUE(task.Run()) << kind;
    EXPECT_EQ(req.ran, std::vector<std::string>{what}) << kind;
  }
  // From 24 on, and without a target, nothing runs.
  for (int kind : {24, 26, 27, 28, 99, -1}) {
    RecordingReq req;
    ufx::UfxQryTask task;
    task.target = &req;
    task.kind = kind;
    EXPECT_FALSE(task.Run()) << kind;
    EXPECT_TRUE(req.ran.empty()) << kind;
  }
  ufx::UfxQryTask none;
  none.kind = 2;
  EXPECT_FALSE(none.Run());
}

TEST(EtfRules, MoneyTexts) {
  EXPECT_EQ(ufxetf::etf_money_type("HKD"), "2");
  EXPECT_EQ(ufxetf::etf_money_type("USD"), "1");
  EXPECT_EQ(ufxetf::etf_money_type("CNY"), "0");
  EXPECT_EQ(ufxetf::etf_money_type(""), "0");
}

// The SDK's text where the error map has none keeps 200 characters: a
// longer one is cut before its first '('.
TEST(EtfRules, UnmappedErrorTextsKeepTwoHundredCharacters) {
  auto with = [](size_t length, size_t paren) {
    std::string t(length, 'x');
    if (paren < length) t[paren] = '(';
    return t;
  };
  struct Case {
    std::string text;
    size_t kept;
  };
  for (const Case& c : {Case{with(250, 100), 100}, Case{with(250, 40), 40}, Case{with(250, 999), 200},
                        Case{with(200, 40), 200}, Case{with(201, 199), 199}}) {
    EXPECT_EQ(ufx::unmapped_error_text(c.text, 200).size(), c.kept) << c.text.size();
    EXPECT_EQ(ufx::answer_error_text(c.text).size(), c.kept) << c.text.size();
  }
}

TEST(EtfRules, EntrustWayOfTheSiteText) {
  char way = '7';
  EXPECT_TRUE(ufx::entrust_way_of("10_20_30_5", &way));
  EXPECT_EQ(way, '5');
  for (const char* kept : {"10_20_30_55", "10_20_30_", "10_20", ""}) {
    char w = '7';
    EXPECT_FALSE(ufx::entrust_way_of(kept, &w)) << kept;
    EXPECT_EQ(w, '7') << kept;
  }
}

TEST(EtfRules, CodeTemplatesAndPositionKeys) {
  gateway::SingleLeg option{};
  gateway::copy_field(option.CommodityNo, "510050");
  gateway::copy_field(option.ContractNo, "2406");
  gateway::copy_field(option.StrikePrice, "02400");
  option.CommodityType = 'O';
  option.CallOrPutFlag = 'C';
  EXPECT_EQ(gateway::expand_template(option, "%c%%m1%%ot1%%p1%"), "5100502406C02400");
  EXPECT_EQ(gateway::expand_template(option, "%c%%m1%"), "5100502406");
  EXPECT_EQ(gateway::expand_template(option, "%c%%m1"), "510050%m1");  // unfinished token
  EXPECT_EQ(gateway::expand_template(option, "a\\%c%"), "a\\%c%");    // no token opens after '\'

  // 8-wide codes side by side, or the 16-wide second code alone.
  EXPECT_EQ(ufxetf::format_position_key(" 510050", "2406 ", "20001", "B", 'T', 'N'),
            "  510050    2406 20001 B T N");
  EXPECT_EQ(ufxetf::format_position_key("510050", "10005001C", "20001", "S", 'R', 'N'),
            "       10005001C 20001 S R N");
}

TEST(EtfRules, DisplayNamesAndTheModuleLanguage) {
  EXPECT_STREQ(ufxetf::display_name(2052), "vurera");
  EXPECT_STREQ(ufxetf::display_name(1028), "dezodu");
  EXPECT_STREQ(ufxetf::display_name(1033), "Dozadiva");
  EXPECT_STREQ(ufxetf::display_name(0), "Dozadiva");
  const uint16_t kept = gateway::module_language();
  ::setenv("LANG", "zh_CN.UTF-8", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  EXPECT_EQ(gateway::fix_module_language(0), 2052);
  EXPECT_EQ(gateway::fix_module_language(1033), 1033);
  EXPECT_EQ(gateway::module_language(), 1033);
  gateway::set_module_language(kept);
}

TEST(EtfRules, TheAddressLineOfAPage) {
  EXPECT_EQ(ufxetf::address_in_page("<html>\n<body>\n<p><code>203.0.113.7</code></p>\n<code>198.51.100.1</code>\n"),
            "203.0.113.7");
  EXPECT_EQ(ufxetf::address_in_page("<code>203.0.113.7"), "");
  EXPECT_EQ(ufxetf::address_in_page("no address here"), "");
  EXPECT_EQ(ufxetf::address_in_page("<code>" + std::string(40, '1') + "</code>"), std::string(20, '1'));
}

// One HTTP answer on 127.0.0.1 (a port of its own), its request kept.
class PageServer {
 public:
  explicit PageServer(std::string body) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
    thread_ = std::thread([this, body] {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buffer[2048];
      std::string got;
      while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
      }
      request_ = got;
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  ~PageServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ip"; }
  const std::string& request() const { return request_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string request_;
};

class ListedAdapters : public gateway::CNetInfo {
 public:
  explicit ListedAdapters(std::vector<platform::NetInterface> list) : list_(std::move(list)) {}

 protected:
  bool ReadAdapters(std::vector<platform::NetInterface>* out) override {
    *out = list_;
    return true;
  }

 private:
  std::vector<platform::NetInterface> list_;
};

std::vector<platform::NetInterface> TwoAdapters() {
  platform::NetInterface lo, eth0, eth1;
  lo.name = "lo";
  lo.loopback = true;
  lo.ipv4 = {"127.0.0.1"};
  eth0.name = "eth0";
  eth0.mac = "02-42-AC-11-00-02";
  eth0.ipv4 = {"172.17.0.2", "172.17.0.3"};
  eth1.name = "eth1";
  eth1.mac = "02-42-AC-11-00-09";
  eth1.ipv4 = {"10.0.0.9"};
  return {lo, eth0, eth1};
}

TEST(EtfRules, TerminalIdentityFromThePageAndTheFirstAdapter) {
  {
    PageServer page("line one\nline two\n<p><code>203.0.113.7</code></p>\n<code>198.51.100.1</code>\n");
    ListedAdapters adapters(TwoAdapters());
    const ufxetf::TerminalIdentity id = ufxetf::terminal_identity(page.url(), adapters);
    EXPECT_EQ(id.ip, "203.0.113.7");
    EXPECT_EQ(id.mac, "02-42-AC-11-00-02");
    EXPECT_NE(page.request().find("GET /ip "), std::string::npos) << page.request();
  }
  // No address set: the first adapter that is not loopback gives both.
  ListedAdapters adapters(TwoAdapters());
  ufxetf::TerminalIdentity id = ufxetf::terminal_identity("", adapters);
  EXPECT_EQ(id.ip, "172.17.0.2");
  EXPECT_EQ(id.mac, "02-42-AC-11-00-02");
  // Other schemes are not fetched; no adapter leaves both empty.
  ListedAdapters none({});
  id = ufxetf::terminal_identity("file:///etc/hostname", none);
  EXPECT_EQ(id.ip, "");
  EXPECT_EQ(id.mac, "");
}

}  // namespace
