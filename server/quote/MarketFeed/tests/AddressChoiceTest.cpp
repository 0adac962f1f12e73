// How quote source 0 chooses its servers: the access provider's lists as
// MarketFeed copies them, the local addresses of companies "0000" and
// "0101", IPv6 addresses and the speed test of a list, against real sockets
// on this machine and simfront's quote and history servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "QuoteLinkFixture.h"

namespace {

using namespace mftest;
using marketfeed::FastestAddress;

// A TCP socket of this test on the loopback address: bound only (a connect
// is refused), listening, or listening with its one-entry queue filled (a
// connect is never answered).
class TestSocket {
 public:
  enum Kind { kRefusing, kListening, kSilent };
  TestSocket(Kind kind, bool v6 = false) {
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_storage sa{};
    socklen_t len;
    if (v6) {
      const int only = 1;
      ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
      auto* s = reinterpret_cast<sockaddr_in6*>(&sa);
      s->sin6_family = AF_INET6;
      s->sin6_addr = in6addr_loopback;
      len = sizeof *s;
    } else {
      auto* s = reinterpret_cast<sockaddr_in*>(&sa);
      s->sin_family = AF_INET;
      s->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *s;
    }
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
      Close();
      return;
    }
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port : reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
    if (kind == kRefusing) return;
    if (::listen(fd_, kind == kSilent ? 0 : 16) != 0) {
      Close();
      return;
    }
    if (kind == kSilent) {
      // The queue holds one connection; later ones are not answered.
      for (int i = 0; i < 2; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&sa), len);
        fillers_.push_back(c);
      }
      std::this_thread::sleep_for(100ms);  // the handshakes of the fillers
    }
  }
  ~TestSocket() {
    for (int c : fillers_) ::close(c);
    Close();
  }
  bool ok() const { return fd_ >= 0; }
  int port() const { return port_; }
  // The first bytes a client sends: connections that close without sending
  // (the probes) are passed over.
  std::string AcceptAndRead(std::size_t n, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto left = [&] {
      return static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
    };
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left()) != 1) return {};
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return {};
      std::string got;
      char buf[64];
      pollfd q{c, POLLIN, 0};
      while (got.size() < n && ::poll(&q, 1, left()) == 1) {
        const ssize_t r = ::read(c, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
      }
      ::close(c);
      if (!got.empty()) return got;
    }
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

std::string QuoteEntry(int n, const std::string& company, const std::string& name, const std::string& ip, int port) {
  return "[QuoteAddr." + std::to_string(n) + "]\nCompanyNo=" + company + "\nName=" + name + "\nLink=Q\nAddress=" + ip +
         "\nPort=" + std::to_string(port) + "\n";
}

// A line of AutoOrder's local-address file.
std::string LocalLine(const std::string& company, const std::string& site, int port) {
  return "\"Local " + site + "\",\"" + company + "\",\"Site " + site + "\",\"" + site + "\",\"127.0.0.1\",\"" +
         std::to_string(port) + "\",\"1\"\r\n";
}

bool IsQuoteConnect(const Event& e) { return e.what == 'C' && e.link == 'Q'; }

// ---- The speed test's order of probes, without sockets --------------------

TEST(FastestAddress, EachProbeWaitsAtMostTheBestTimeSoFar) {
  struct Case {
    std::vector<long long> answersUs;  // -1: never answers
    long long stopUs;
    int winner;
    std::vector<long long> timeouts;  // of the probes made, in order
  };
  const Case cases[] = {
      // 30, 8 and 50 ms: the 8 ms answer ends the test wherever it comes.
      {{8000, 30000, 50000}, 10000, 0, {999999}},
      {{30000, 8000, 50000}, 10000, 1, {999999, 30000}},
      {{50000, 30000, 8000}, 10000, 2, {999999, 50000, 30000}},
      // None below the stop: the fastest wins, the slower ones after it time out.
      {{12000, 30000, 50000}, 10000, 0, {999999, 12000, 12000}},
      {{50000, 12000, 30000}, 10000, 1, {999999, 50000, 12000}},
      // Unanswered probes leave the best time as it was.
      {{-1, 20000, -1}, 15000, 1, {999999, 999999, 20000}},
      {{-1, -1}, 10000, -1, {999999, 999999}},
      {{}, 10000, -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<long long> timeouts, reported;
    const int winner = FastestAddress(
        c.answersUs.size(), c.stopUs,
        [&](std::size_t i, long long timeout) {
          timeouts.push_back(timeout);
          const long long us = c.answersUs[i];
          return us >= 0 && us <= timeout ? us : -1;
        },
        [&](std::size_t, long long us, long long) { reported.push_back(us); });
    EXPECT_EQ(winner, c.winner) << ::testing::PrintToString(c.answersUs);
    EXPECT_EQ(timeouts, c.timeouts) << ::testing::PrintToString(c.answersUs);
    EXPECT_EQ(reported.size(), timeouts.size());
  }
}

// ---- Against sockets and simfront --------------------------------------------

class AddressChoice : public QuoteLink {
 protected:
  korvane::TQuoteAddr Current() {
    korvane::TQuoteAddr a{};
    api_->GetQuoteAddr(&a);
    return a;
  }
  void SaveSelection(const std::string& company, const std::string& site) {
    std::ofstream(server_ + "/config/VornApi.QuoteAddr.pri")
        << "[SelectAddr]\nCompanyNo=" << company << "\nSiteAddrNo=" << site << "\n";
  }
  bool HistoryLoggedOn() { return events_.WaitFor(LoginOf("", 1, 'H')); }
};

// The provider's lists arrive whole however they are paged: 300 mappings
// take a page of 256 and one of 44.
TEST_F(AddressChoice, TheAccessListsAreCopiedPageByPage) {
  std::string entries = SimEntries();
  for (int i = 299; i >= 0; --i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%03d", i);
    entries += "[Mapping." + std::to_string(i) + "]\nSource=" + code + "\nTarget=L" + code +
               "\nRatio=" + std::to_string(i % 7 + 1) + "\n";
  }
  entries += "[Excluded.1]\nCode=SHFE|F|WR\n[Excluded.2]\nCode=CZCE\n";
  entries += "[StrikeScale.1]\nCommodityNo=SSE|O|510050\nMultiplier=1000\nIntegerDigits=1\nTotalDigits=4\n";
  entries += "[RateLeg.1]\nCommodityNo=SPD|S|A\nRateCommodityNo=CFFEX|F|TS\nLegIndex=2\n";
  WriteAccess(entries);
  api_->Open(0, 0);
  const marketfeed::TVornApi::AccessLists& lists = api_->AccessListsLoaded();
  ASSERT_EQ(lists.commodityMappings.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%03d", i);
    ASSERT_STREQ(lists.commodityMappings[i].SourceCommodityNo, code);
    EXPECT_EQ(std::string(lists.commodityMappings[i].TargetCommodityNo), std::string("L") + code);
    EXPECT_EQ(double{lists.commodityMappings[i].Ratio}, i % 7 + 1.0);
  }
  EXPECT_EQ(lists.excludedCodes, (std::vector<std::string>{"CZCE", "SHFE|F|WR"}));
  ASSERT_EQ(lists.strikeScales.size(), 1u);
  EXPECT_EQ(double{lists.strikeScales[0].Multiplier}, 1000.0);
  ASSERT_EQ(lists.rateLegs.size(), 1u);
  EXPECT_EQ(int{lists.rateLegs[0].LegIndex}, 2);
  EXPECT_NE(Logs().find("Access lists: 2 excluded codes, 300 commodity mappings, 1 strike scales, 1 rate legs"),
            std::string::npos)
      << Logs();
}

// A saved local address that does not answer, with no other local address
// of its company: company "0101" keeps it (quotes would come from its
// subordinate source; only the history link opens), company "0000" drops
// the selection and the list test finds simfront.
TEST_F(AddressChoice, AnUnansweredLocalAddressStaysOnlyForCompany0101) {
  TestSocket dead(TestSocket::kRefusing);
  ASSERT_TRUE(dead.ok());
  for (const std::string company : {"0101", "0000"}) {
    SCOPED_TRACE(company);
    TearDown();
    SetUp();
    WriteRootConfig("DavevudiDezid.LocalAddr.pri", LocalLine(company, "L1", dead.port()));
    SaveSelection(company, "L1");
    api_->Open(0, 0);
    if (company == "0101") {
      ASSERT_TRUE(HistoryLoggedOn()) << events_.Dump();
      const korvane::TQuoteAddr a = Current();
      EXPECT_STREQ(a.CompanyNo, "0101");
      EXPECT_EQ(uint16_t{a.Port}, dead.port());
      EXPECT_EQ(events_.Count(IsQuoteConnect), 0) << events_.Dump();
      EXPECT_EQ(Logs().find("Test quoteaddr("), std::string::npos) << Logs();
    } else {
      ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump() << Logs();
      const korvane::TQuoteAddr a = Current();
      EXPECT_STREQ(a.CompanyNo, "SIM");
      EXPECT_EQ(uint16_t{a.Port}, sim_->quotePort());
      EXPECT_NE(Logs().find("Test quoteaddr(Q1 127.0.0.1:" + std::to_string(sim_->quotePort())), std::string::npos)
          << Logs();
      EXPECT_NE(Logs().find("spe:0"), std::string::npos) << Logs();
    }
  }
}

// The saved local address does not answer: the other sites of its company
// are tried in key order (not file order); another company's are not.
TEST_F(AddressChoice, AnotherLocalSiteOfTheCompanyTakesOver) {
  TestSocket dead(TestSocket::kRefusing), second(TestSocket::kListening), third(TestSocket::kListening),
      other(TestSocket::kListening);
  ASSERT_TRUE(dead.ok() && second.ok() && third.ok() && other.ok());
  WriteRootConfig("DavevudiDezid.LocalAddr.pri",
                  LocalLine("0000", "L3", third.port()) + LocalLine("0101", "L0", other.port()) +
                      LocalLine("0000", "L1", dead.port()) + LocalLine("0000", "L2", second.port()));
  SaveSelection("0000", "L1");
  api_->Open(0, 0);
  ASSERT_TRUE(HistoryLoggedOn()) << events_.Dump();
  const korvane::TQuoteAddr a = Current();
  EXPECT_STREQ(a.CompanyNo, "0000");
  EXPECT_EQ(uint16_t{a.Port}, second.port());
  EXPECT_EQ(events_.Count(IsQuoteConnect), 0) << events_.Dump();
}

// An address with ':' is probed, and then connected, over IPv6.
TEST_F(AddressChoice, AnIpv6AddressIsProbedAndConnectedOverIpv6) {
  TestSocket v6(TestSocket::kListening, true);
  if (!v6.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  WriteAccess(QuoteEntry(1, "V6", "Q6", "::1", v6.port()) +
              "[QuoteAddr.2]\nCompanyNo=SIM\nName=H1\nLink=H\n"
              "Address=127.0.0.1\nPort=" +
              std::to_string(sim_->historyPort()) + "\n");
  std::thread open([this] { api_->Open(0, 0); });
  // The quote link's hello: a compressed frame.
  const std::string hello = v6.AcceptAndRead(2, 20s);
  open.join();
  ASSERT_EQ(hello.substr(0, 2), "C3") << Logs();
  const std::string logs = Logs();
  EXPECT_NE(logs.find("Test quoteaddr(Q6 ::1:" + std::to_string(v6.port()) + " "), std::string::npos) << logs;
  EXPECT_NE(logs.find("OpenQLink(::1:" + std::to_string(v6.port()) + ")"), std::string::npos) << logs;
}

// Three list addresses: one refuses, one never answers, simfront answers.
// simfront wins in whatever order they are probed. A probe before it waits
// for the whole first timeout. After it, probing stops when it answered in
// under 10 ms (loopback does on a quiet machine); otherwise the later probes
// are given its time as their timeout.
TEST_F(AddressChoice, TheSpeedTestFindsTheAnsweringServerAmongDeadOnes) {
  TestSocket refusing(TestSocket::kRefusing), silent(TestSocket::kSilent);
  ASSERT_TRUE(refusing.ok() && silent.ok());
  WriteAccess(SimEntries() + QuoteEntry(3, "SIM", "Refusing", "127.0.0.1", refusing.port()) +
              QuoteEntry(4, "SIM", "Silent", "127.0.0.1", silent.port()));
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump() << Logs();
  EXPECT_EQ(uint16_t{Current().Port}, sim_->quotePort());
  const std::string logs = Logs();
  const std::string winnerLine = "Test quoteaddr(Q1 127.0.0.1:" + std::to_string(sim_->quotePort()) + " ";
  const std::size_t won = logs.find(winnerLine);
  ASSERT_NE(won, std::string::npos) << logs;
  const long long winnerMs = std::atoll(logs.c_str() + won + winnerLine.size());
  for (const auto& [name, port] :
       {std::pair<std::string, int>{"Refusing", refusing.port()}, {"Silent", silent.port()}}) {
    const std::size_t at = logs.find("Test quoteaddr(" + name + " ");
    if (at == std::string::npos) continue;  // probed after a quick winner: not at all
    const std::string failed = "Test quoteaddr(" + name + " 127.0.0.1:" + std::to_string(port) + " failed>";
    if (at < won) {
      EXPECT_NE(logs.find(failed + "999ms)"), std::string::npos) << logs;
    } else {
      EXPECT_GE(winnerMs, 10) << logs;
      EXPECT_NE(logs.find(failed + std::to_string(winnerMs) + "ms)"), std::string::npos) << logs;
    }
  }
  EXPECT_EQ(logs.find("OpenQLink(127.0.0.1:" + std::to_string(silent.port())), std::string::npos) << logs;
  EXPECT_EQ(logs.find("OpenQLink(127.0.0.1:" + std::to_string(refusing.port())), std::string::npos) << logs;
}

}  // namespace

namespace {

using namespace mftest;

korvane::TQuoteAddr Address(const char* company, const char* site, int port, char link = 'Q') {
  korvane::TQuoteAddr a{};
  std::strcpy(a.CompanyNo, company);
  std::strcpy(a.ClientUser, site);  // the site number at 62
  std::strcpy(a.Ip, "127.0.0.1");
  a.Port = static_cast<std::uint16_t>(port);
  a.LinkType = link;
  return a;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The user's switch to a company whose quotes come from a subordinate source
// ("0000"): the own quote link closes and stays closed, the choice is saved;
// the same address again is refused; a switch back reopens the quote link.
TEST_F(QuoteLink, SwitchingToASubordinateCompanyAndBack) {
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  TestSocket front(TestSocket::kListening);
  ASSERT_TRUE(front.ok());
  const korvane::TQuoteAddr local = Address("0000", "L1", front.port());
  EXPECT_EQ(api_->SetQuoteAddr(&local), 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; })) << events_.Dump();
  korvane::TQuoteAddr current{};
  current.ConnectFlag = 'x';
  api_->GetQuoteAddr(&current);
  EXPECT_STREQ(current.CompanyNo, "0000");
  EXPECT_EQ(current.ConnectFlag, 101);  // the subordinate source has not connected
  EXPECT_EQ(uint16_t{current.Port}, front.port());
  EXPECT_STREQ(current.User, "");  // mode 2 hands out no user
  const std::string saved = ReadText(server_ + "/config/VornApi.QuoteAddr.pri");
  EXPECT_NE(saved.find("CompanyNo=0000"), std::string::npos) << saved;
  EXPECT_NE(saved.find("SiteAddrNo=L1"), std::string::npos) << saved;
  EXPECT_NE(Logs().find("No subordinate quote source for company 0000"), std::string::npos) << Logs();
  EXPECT_EQ(api_->SetQuoteAddr(&local), -1);
  // Reconnecting (as the housekeeping does) leaves the quote link closed.
  const int connects = events_.Count([](const Event& e) { return e.what == 'C' && e.link == 'Q'; });
  api_->Reconnect();
  EXPECT_EQ(events_.Count([](const Event& e) { return e.what == 'C' && e.link == 'Q'; }), connects);
  EXPECT_FALSE(api_->IsReady());

  const korvane::TQuoteAddr back = Address("SIM", "Q1", sim_->quotePort());
  EXPECT_EQ(api_->SetQuoteAddr(&back), 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'C' && e.link == 'Q'; }, connects + 1))
      << events_.Dump();
  ASSERT_TRUE(events_.WaitFor(IsInit, 2, 30s)) << events_.Dump() << Logs();
  current.ConnectFlag = 'x';
  api_->GetQuoteAddr(&current);
  EXPECT_STREQ(current.CompanyNo, "SIM");
  EXPECT_EQ(current.ConnectFlag, 'x');  // mode 1 leaves the caller's byte
  EXPECT_EQ(uint16_t{current.Port}, sim_->quotePort());
  EXPECT_NE(ReadText(server_ + "/config/VornApi.QuoteAddr.pri").find("CompanyNo=SIM"), std::string::npos);
}

}  // namespace
