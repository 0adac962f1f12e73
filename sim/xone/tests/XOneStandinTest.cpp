// The X-One stand-in on its own: the record layouts, the stand-in's codec
// against the golden frames of WIRE.md, the collector, and the library
// against a small front written here from WIRE.md (TCP on 127.0.0.1).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "XOneWire.h"
#include "korvane_test/TempFolders.h"
#include "xone/XOneTraderApi.h"

namespace XOneTradePlatform {
namespace {

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// The golden hello of WIRE.md: a trader session, resume modes 0.
const char* kGoldenHello =
    "2c000000 0100 02 00 00000000"
    "4b56584f4e453100 01 00 00 00"
    "78 6f 6e 65 74 72 61 64 65 72 61 70 69 00 00 00 00 00 00 00 00 00 00 00";

TEST(XOneWire, GoldenHelloDecodesAndReencodes) {
  std::vector<uint8_t> golden = Hex(kGoldenHello);
  ASSERT_EQ(golden.size(), 4u + 8u + 36u);
  xone::FrameReader reader;
  std::string error;
  std::vector<xone::Frame> frames;
  ASSERT_TRUE(reader.Feed(golden.data(), golden.size(), [&](const xone::Frame& f) { frames.push_back(f); }, &error))
      << error;
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].msg, 1);
  EXPECT_FALSE(frames[0].isLast);
  ASSERT_EQ(frames[0].record.size(), sizeof(xone::HelloRecord));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[0].record.data())), "KVXONE1");
  EXPECT_EQ(xone::Encode(1, 0, false, nullptr, frames[0].record.data(), 36), golden);
}

// Every golden frame of WIRE.md decodes to one frame that re-encodes to the
// same bytes.
TEST(XOneWire, EveryGoldenFrameOfTheDocRoundTrips) {
  std::ifstream doc(XONE_WIRE_DOC);
  ASSERT_TRUE(doc.good()) << XONE_WIRE_DOC;
  std::string line;
  bool inTable = false;
  int count = 0;
  while (std::getline(doc, line)) {
    if (line.rfind("## Golden frames", 0) == 0) inTable = true;
    if (!inTable || line.rfind("| ", 0) != 0 || line.rfind("| No.", 0) == 0) continue;
    size_t bar = line.find('|', 2);
    int number = std::stoi(line.substr(2, bar - 2));
    std::vector<uint8_t> bytes = Hex(line.substr(bar + 1));
    xone::FrameReader reader;
    std::string error;
    int seen = 0;
    ASSERT_TRUE(reader.Feed(bytes.data(), bytes.size(), [&](const xone::Frame& f) {
      ++seen;
      EXPECT_EQ(f.msg, number);
      EXPECT_EQ(f.requestId, 7);
      EXPECT_EQ(static_cast<int>(f.record.size()), xone::RecordSize(f.msg));
      EXPECT_EQ(xone::Encode(f.msg, f.requestId, f.isLast, f.hasInfo ? &f.info : nullptr, f.record.data(),
                             static_cast<uint32_t>(f.record.size())),
                bytes)
          << xone::MsgName(f.msg);
    }, &error)) << number << ": " << error;
    EXPECT_EQ(seen, 1) << number;
    ++count;
  }
  EXPECT_EQ(count, static_cast<int>(xone::Msg::End) - 64);
}

TEST(XOneWire, AnswerWithInformationRoundTrips) {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 2049;
  std::strcpy(info.ErrorMsg, "XOne:\xe6\x97\xa0\xe6\x95\xb0\xe6\x8d\xae");
  CThostFtdcQryCancelAutoExecOptionField q{};
  std::strcpy(q.ExchangeID, "DCE");
  uint16_t msg = static_cast<uint16_t>(xone::Msg::ReqQryCancelAutoExecOption);
  std::vector<uint8_t> bytes = xone::Encode(msg, 77, true, &info, &q, sizeof q);
  // length, message, flags information|record|last, 0, request id 77
  EXPECT_EQ(bytes.size(), 12u + 88u + sizeof q);
  EXPECT_EQ(bytes[6], 7);
  EXPECT_EQ(bytes[8], 77);
  xone::FrameReader reader;
  std::string error;
  int seen = 0;
  ASSERT_TRUE(reader.Feed(bytes.data(), bytes.size(), [&](const xone::Frame& f) {
    ++seen;
    EXPECT_EQ(f.requestId, 77);
    EXPECT_TRUE(f.isLast && f.hasInfo);
    EXPECT_EQ(f.info.ErrorID, 2049);
    EXPECT_STREQ(f.info.ErrorMsg, "XOne:\xe6\x97\xa0\xe6\x95\xb0\xe6\x8d\xae");
    EXPECT_EQ(xone::Encode(f.msg, f.requestId, f.isLast, &f.info, f.record.data(), f.record.size()), bytes);
  }, &error)) << error;
  EXPECT_EQ(seen, 1);
}

TEST(XOneWire, MalformedFramesDropThePeer) {
  CThostFtdcReqUserLoginField login{};
  uint16_t msg = static_cast<uint16_t>(xone::Msg::ReqUserLogin);
  std::vector<uint8_t> good = xone::Encode(msg, 1, true, nullptr, &login, sizeof login);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shortRecord = xone::Encode(msg, 1, true, nullptr, &login, sizeof login - 1);
  std::vector<uint8_t> unknown = good;
  unknown[4] = 0xff;
  unknown[5] = 0x7f;
  std::vector<uint8_t> huge = good;
  uint32_t big = 64 * 1024;
  std::memcpy(huge.data(), &big, 4);
  std::vector<uint8_t> reservedSet = good;
  reservedSet[7] = 1;
  std::vector<Case> cases = {{"record shorter than its table", shortRecord},
                             {"unknown message", unknown},
                             {"over 64 KiB", huge},
                             {"reserved byte set", reservedSet}};
  for (const Case& c : cases) {
    xone::FrameReader reader;
    std::string error;
    int seen = 0;
    EXPECT_FALSE(reader.Feed(c.bytes.data(), c.bytes.size(), [&](const xone::Frame&) { ++seen; }, &error)) << c.what;
    EXPECT_EQ(seen, 0) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(XOneCollector, WritesWithinTheLengthOrNothing) {
  char buf[521];
  std::memset(buf, '#', sizeof buf);
  int len = 4;
  EXPECT_NE(Dfitc_GetSystemInfo(buf, &len, 0), 0);
  EXPECT_EQ(len, 4);
  for (char c : buf) ASSERT_EQ(c, '#');
  len = 520;
  ASSERT_EQ(Dfitc_GetSystemInfo(buf, &len, 0), 0);
  ASSERT_GT(len, 0);
  ASSERT_LE(len, 512);
  EXPECT_EQ(buf[len], '#');
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string text(buf, static_cast<size_t>(len));
  EXPECT_NE(text.find("dfitc_collect"), std::string::npos);
  EXPECT_NE(text.find(host), std::string::npos);
}

// A front written from WIRE.md: accepts one session, answers the hello with
// FrontReady and a login with a fixed answer, records the frames it got.
class TinyFront {
 public:
  TinyFront() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~TinyFront() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  std::vector<xone::Frame> WaitFrames(size_t count) {
    std::unique_lock<std::mutex> g(lock_);
    cv_.wait_for(g, std::chrono::seconds(20), [&] { return frames_.size() >= count; });
    return frames_;
  }

 private:
  void Run() {
    int c = -1;
    while (!stop_ && c < 0) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) c = ::accept(fd_, nullptr, nullptr);
    }
    if (c < 0) return;
    xone::FrameReader reader;
    std::string error;
    while (!stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      uint8_t buf[4096];
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      reader.Feed(buf, static_cast<size_t>(n), [&](const xone::Frame& f) {
        if (f.msg == 1) {
          auto ready = xone::Encode(2, 0, true, nullptr, nullptr, 0);
          ::send(c, ready.data(), ready.size(), MSG_NOSIGNAL);
        } else if (f.msg == static_cast<uint16_t>(xone::Msg::ReqUserLogin)) {
          CThostFtdcRspInfoField info{};
          std::strcpy(info.ErrorMsg, "XOne:\xe6\x88\x90\xe5\x8a\x9f");
          CThostFtdcRspUserLoginField r{};
          std::strcpy(r.TradingDay, "20230601");
          r.FrontID = 3;
          auto bytes = xone::Encode(static_cast<uint16_t>(xone::Msg::OnRspUserLogin), f.requestId, true, &info, &r, sizeof r);
          ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
        std::lock_guard<std::mutex> g(lock_);
        frames_.push_back(f);
        cv_.notify_all();
      }, &error);
    }
    ::close(c);
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<xone::Frame> frames_;
};

int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

class LoggingSpi : public CThostFtdcTraderSpi {
 public:
  CThostFtdcTraderApi* api = nullptr;
  std::mutex lock;
  std::condition_variable cv;
  bool connected = false;
  bool loggedIn = false;
  int loginError = -1;
  std::string loginText;
  std::string day;
  void OnFrontConnected() override {
    CThostFtdcReqUserLoginField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.UserID, "xone01");
    std::strcpy(r.Password, "S3cret!pw");
    std::strcpy(r.UserProductInfo, "hlxhfqyu_lilhlwv_6.5");
    EXPECT_EQ(api->ReqUserLogin(&r, 5), 0);
    std::lock_guard<std::mutex> g(lock);
    connected = true;
    cv.notify_all();
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* info, int id, bool last) override {
    std::lock_guard<std::mutex> g(lock);
    loggedIn = r != nullptr && id == 5 && last;
    loginError = info ? info->ErrorID : 0;
    loginText = info ? info->ErrorMsg : "";
    day = api->GetTradingDay();
    cv.notify_all();
  }
};

TEST(XOneStandin, RefusedFirstFrontThenTheSecondAndALogin) {
  TinyFront front;
  const korvane_test::TempFolder folder("xone-standin");  // the API's log goes with it
  std::string prefix = folder.path() + "/xonegateway";
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(prefix.c_str());
  ASSERT_NE(api, nullptr);
  LoggingSpi spi;
  spi.api = api;
  api->RegisterSpi(&spi);
  api->SubscribePrivateTopic(THOST_TERT_RESTART);
  api->SubscribePublicTopic(THOST_TERT_RESTART);
  EXPECT_EQ(api->ReqUserLogin(nullptr, 1), -1);
  std::string refused = "tcp://127.0.0.1:" + std::to_string(ClosedPort());
  std::string never = "tcp://127.0.0.1:0";
  std::string second = "tcp://127.0.0.1:" + std::to_string(front.port());
  api->RegisterFront(refused.data());
  api->RegisterFront(never.data());
  api->RegisterFront(second.data());
  api->Init();
  {
    std::unique_lock<std::mutex> g(spi.lock);
    ASSERT_TRUE(spi.cv.wait_for(g, std::chrono::seconds(20), [&] { return spi.loggedIn; }));
    EXPECT_EQ(spi.loginError, 0);
    EXPECT_EQ(spi.loginText, "XOne:\xe6\x88\x90\xe5\x8a\x9f");
    EXPECT_EQ(spi.day, "20230601");
  }
  std::vector<xone::Frame> frames = front.WaitFrames(2);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].msg, 1);
  ASSERT_EQ(frames[1].msg, static_cast<uint16_t>(xone::Msg::ReqUserLogin));
  ASSERT_EQ(frames[1].record.size(), 252u);
  EXPECT_STREQ(reinterpret_cast<const char*>(frames[1].record.data() + 20), "xone01");
  EXPECT_STREQ(reinterpret_cast<const char*>(frames[1].record.data() + 37), "S3cret!pw");
  EXPECT_EQ(frames[1].requestId, 5);
  api->RegisterSpi(nullptr);
  api->Release();
  std::ifstream log(prefix + ".log");
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_NE(all.str().find("connect failed"), std::string::npos) << all.str();
  EXPECT_EQ(all.str().find("127.0.0.1:0:"), std::string::npos) << "a front of port 0 was dialled: " << all.str();
  EXPECT_EQ(all.str().find("S3cret"), std::string::npos);
}

TEST(XOneStandin, NullPrefixGivesNoObject) { EXPECT_EQ(CThostFtdcTraderApi::CreateFtdcTraderApi(nullptr), nullptr); }

}  // namespace
}  // namespace XOneTradePlatform
