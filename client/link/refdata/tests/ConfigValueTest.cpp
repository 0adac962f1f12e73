// GetConfigValue (slot 187) over the pipes: configuration lists arrive from a
// stand-in server, and the slot finds a code's own row, else its commodity's,
// else the "Default" row; keyed lists 0 to 4 and the ordered list 6 only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;

class ListSpi : public korvane::IConfigSpi {
 public:
  void OnConfigList(std::uint8_t type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.insert(type);
    changed_.notify_all();
  }
  bool WaitFor(std::uint8_t type) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(test::kWaitMs), [&] { return lists_.count(type) != 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::uint8_t> lists_;
};

constexpr std::uint16_t kRowSize = 113;  // lists 1 and 6

// Rows of 113 bytes: the key text, and a mark byte in the last place.
Bytes Rows(const std::vector<std::pair<const char*, char>>& rows) {
  Bytes body;
  for (const auto& [key, mark] : rows) {
    Bytes row(kRowSize, 0);
    std::strncpy(reinterpret_cast<char*>(row.data()), key, 100);
    row.back() = static_cast<std::uint8_t>(mark);
    body.insert(body.end(), row.begin(), row.end());
  }
  return body;
}

class ConfigValue : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&spi));
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  void SendList(std::uint16_t id, const std::vector<std::pair<const char*, char>>& rows) {
    ASSERT_TRUE(server->Send(0, test::MakeFrame({.kind = 'T', .id = id, .sequence = 9, .pid = std::uint32_t(::getpid()),
                                                 .recordSize = kRowSize,
                                                 .recordCount = static_cast<std::uint16_t>(rows.size()),
                                                 .body = Rows(rows)})));
  }
  // The mark of the row found, or 0 when none was.
  char Mark(int type, const char* key) {
    std::vector<std::uint8_t> out(800, 0);
    return link->GetConfigValue(type, key, out.data()) == 1 ? static_cast<char>(out[kRowSize - 1]) : '\0';
  }

  test::TempInstall install;
  ListSpi spi;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(ConfigValue, ACodeFallsBackToItsCommodityAndThenToDefault) {
  EXPECT_EQ(Mark(1, "ZCE|F|SR|605"), '\0');  // nothing has arrived yet
  SendList(0x6085, {{"Default", 'd'}, {"ZCE|F|AP", 'c'}, {"ZCE|F|SR|605", 's'}});
  ASSERT_TRUE(spi.WaitFor(1));
  struct Case {
    const char* key;
    char mark;
  };
  for (const Case& c : {Case{"ZCE|F|SR|605", 's'}, Case{"ZCE|F|AP|605", 'c'}, Case{"ZCE|F|AP", 'c'},
                        Case{"DCE|F|M|2509", 'd'}, Case{"ZCE|F|SR|609|x", 'd'}, Case{"", 'd'}}) {
    EXPECT_EQ(Mark(1, c.key), c.mark) << c.key;
  }
  // Another list holds none of these rows.
  EXPECT_EQ(Mark(0, "ZCE|F|SR|605"), '\0');
  std::vector<std::uint8_t> out(kRowSize, 0);
  EXPECT_EQ(link->GetConfigValue(1, nullptr, out.data()), 0);
}

TEST_F(ConfigValue, TheGroupListIsSearchedInOrderAndTheStopLossListNever) {
  SendList(0x60C3, {{"ZCE|F|SR", '1'}, {"ZCE|F|SR", '2'}, {"DCE|F|M|2509", '3'}});
  ASSERT_TRUE(spi.WaitFor(6));
  EXPECT_EQ(Mark(6, "ZCE|F|SR|605"), '1');
  EXPECT_EQ(Mark(6, "DCE|F|M|2509"), '3');
  EXPECT_EQ(Mark(6, "SHFE|F|CU|2501"), '\0');  // no "Default" row in the list
  for (int type : {-1, 5, 7, 200}) EXPECT_EQ(Mark(type, "ZCE|F|SR|605"), '\0') << type;
}

}  // namespace
}  // namespace clientlink
