// simstore as a process, through the store client and through raw requests:
// ranges, the signature and the date, paths checked after decoding, links
// out of the root, and the access key in no byte the store receives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "StoreClient.h"
#include "StoreProcess.h"
#include "StoreSigner.h"

namespace {

using updatefetcher::StoreClient;
using updatefetcher::StoreResult;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_.Start()); }
  StoreClient Client(const std::string& key = uftest::kAccessKey) {
    key_ = key;
    return StoreClient(store_.Endpoint(), {&id_, &key_, "accelerate", uftest::kBucket});
  }
  // A request signed as the client signs it, for paths the client would
  // never send.
  std::string Raw(const std::string& method, const std::string& path, const std::string& range = "",
                  std::time_t when = std::time(nullptr)) {
    const std::string date = updatefetcher::StoreDate(when);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Korvane-Date: " + date + "\r\n";
    if (!range.empty()) request += "Range: " + range + "\r\n";
    request += "Authorization: " +
               updatefetcher::SignRequest(uftest::kAccessId, uftest::kAccessKey, method, path, range, date,
                                          "accelerate") +
               "\r\nConnection: close\r\n\r\n";
    return uftest::RawRequest(store_.Port(), request);
  }
  uftest::StoreProcess store_;
  std::string id_ = uftest::kAccessId, key_;
};

TEST_F(StoreTest, HeadAndRangesOfFirstMiddleAndLastByte) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(char('a' + i % 26));
  store_.Put("9.5quant/obj.bin", bytes);
  StoreClient client = Client();
  StoreResult r;
  long long size = -1;
  EXPECT_EQ(client.Head("9.5quant/obj.bin", &size, &r), 200);
  EXPECT_EQ(size, 1000);
  EXPECT_FALSE(r.requestId.empty());
  EXPECT_EQ(client.Head("9.5quant/none.bin", &size, &r), 404);
  EXPECT_FALSE(r.requestId.empty()) << "every answer has X-Request-Id";
  const struct {
    long long first, last;
  } ranges[] = {{0, 0}, {500, 500}, {999, 999}, {0, 999}, {990, 999}};
  for (const auto& range : ranges) {
    std::string body;
    ASSERT_TRUE(client.GetRange("9.5quant/obj.bin", range.first, range.last, &body, &r))
        << range.first << ": " << r.code << " " << r.message;
    EXPECT_EQ(body, bytes.substr(size_t(range.first), size_t(range.last - range.first + 1)));
  }
  std::string body;
  EXPECT_FALSE(client.GetRange("9.5quant/obj.bin", 1000, 1000, &body, &r));
  EXPECT_EQ(r.status, 416);
}

TEST_F(StoreTest, AWrongKeyOrAStaleDateIsRefused) {
  store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=1\n");
  StoreResult r;
  long long size = 0;
  StoreClient wrong = Client("another-key");
  EXPECT_EQ(wrong.Head("9.5quant/summary.ini", &size, &r), 403);
  EXPECT_FALSE(r.requestId.empty());
  const std::string path = std::string("/") + uftest::kBucket + "/9.5quant/summary.ini";
  EXPECT_NE(Raw("HEAD", path).find(" 200 "), std::string::npos);
  EXPECT_NE(Raw("HEAD", path, "", std::time(nullptr) - 16 * 60).find(" 403 "), std::string::npos);
  EXPECT_NE(Raw("HEAD", path, "", std::time(nullptr) + 16 * 60).find(" 403 "), std::string::npos);
  const std::string unsigned_ = uftest::RawRequest(
      store_.Port(), "HEAD " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(unsigned_.find(" 403 "), std::string::npos) << unsigned_;
  // A range signed for other bytes than those asked for.
  const std::string date = updatefetcher::StoreDate(std::time(nullptr));
  const std::string swapped = uftest::RawRequest(
      store_.Port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Korvane-Date: " + date +
                         "\r\nRange: bytes=0-9\r\nAuthorization: " +
                         updatefetcher::SignRequest(uftest::kAccessId, uftest::kAccessKey, "GET", path, "bytes=0-1",
                                                    date, "accelerate") +
                         "\r\nConnection: close\r\n\r\n");
  EXPECT_NE(swapped.find(" 403 "), std::string::npos) << swapped;
}

TEST_F(StoreTest, PathsAreCheckedAfterDecodingAndLinksOutAreNotFollowed) {
  const std::string outside = uftest::MakeTempDir("outside");
  uftest::WriteFile(outside + "/secret.txt", "outside the root");
  store_.Put("9.5quant/x", "inside");
  std::filesystem::create_symlink(outside + "/secret.txt", store_.Root() + "/" + uftest::kBucket + "/9.5quant/link");
  std::filesystem::create_directory_symlink(outside, store_.Root() + "/" + uftest::kBucket + "/out");
  const std::string b = std::string("/") + uftest::kBucket + "/";
  const struct {
    std::string path;
    const char* status;
  } cases[] = {
      {b + "9.5quant/x", " 200 "},
      {b + "9.5quant/%78", " 200 "},
      {b + "9.5quant/%2e%2e/9.5quant/x", " 400 "},
      {b + "%2e%2e/x", " 400 "},
      {b + "a%5cb", " 400 "},
      {b + "a%00b", " 400 "},
      {b + "9.5quant/%zz", " 400 "},
      {"/%2e%2e/" + std::string(uftest::kBucket) + "/9.5quant/x", " 400 "},
      {b + "9.5quant/link", " 404 "},
      {b + "out/secret.txt", " 404 "},
  };
  for (const auto& c : cases) {
    const std::string answer = Raw("HEAD", c.path);
    EXPECT_NE(answer.find(c.status), std::string::npos) << c.path << "\n" << answer;
    EXPECT_NE(answer.find("X-Request-Id: "), std::string::npos) << c.path;
  }
  uftest::RemoveTree(outside);
}

// A listener of our own in the store's place: the key must be in no byte it
// receives (only the id and the signature travel).
TEST(StoreClientWire, TheAccessKeyIsNeverSent) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string received;
  std::thread peer([&] {
    for (int i = 0; i < 2; ++i) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      received += request;
      const std::string answer = i == 0 ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                        : "HTTP/1.1 206 Partial Content\r\nContent-Length: 2\r\nConnection: "
                                          "close\r\n\r\nok";
      ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  });
  std::string id = uftest::kAccessId, key = uftest::kAccessKey;
  StoreClient client("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), {&id, &key, "accelerate", "b"});
  StoreResult r;
  long long size = 0;
  EXPECT_EQ(client.Head("9.5quant/summary.ini", &size, &r), 404);
  std::string body;
  EXPECT_TRUE(client.GetRange("9.5quant/summary.ini", 0, 1, &body, &r));
  peer.join();
  ::close(listener);
  EXPECT_NE(received.find(std::string("KV1 ") + uftest::kAccessId + ":"), std::string::npos) << received;
  EXPECT_EQ(received.find(uftest::kAccessKey), std::string::npos) << received;
}

TEST(StoreClientWire, AnEndpointOtherThanTheRuleIsUnreachable) {
  std::string id = uftest::kAccessId, key = uftest::kAccessKey;
  for (const char* endpoint : {"http://localhost:41220", "http://192.0.2.1:80", "file:///tmp"}) {
    StoreClient client(endpoint, {&id, &key, "accelerate", "b"});
    EXPECT_FALSE(client.Usable()) << endpoint;
    StoreResult r;
    long long size = 0;
    EXPECT_EQ(client.Head("9.5quant/summary.ini", &size, &r), 0) << endpoint;
  }
  std::string empty;
  EXPECT_FALSE(StoreClient("http://127.0.0.1:41220", {&id, &empty, "accelerate", "b"}).Usable())
      << "no key: nothing is asked";
}

}  // namespace
