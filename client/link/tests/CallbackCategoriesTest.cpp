// The nine callback categories: registration rules and the local broadcast.
#include <gtest/gtest.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

class CountingUISpi : public korvane::ICommonUISpi {
 public:
  void OnCommonUI(std::uint64_t value) override { values.push_back(value); }
  std::vector<std::uint64_t> values;
};

// A subscriber that registers another one of its category from inside a call.
class RegisteringUISpi : public korvane::ICommonUISpi {
 public:
  RegisteringUISpi(korvane::IClientLink& link, korvane::ICommonUISpi* other) : link_(link), other_(other) {}
  void OnCommonUI(std::uint64_t) override { link_.RegisterSpi(korvane::kSpiCommonUI, other_); }

 private:
  korvane::IClientLink& link_;
  korvane::ICommonUISpi* other_;
};

class CallbackCategories : public ::testing::Test {
 protected:
  test::TempInstall install;
  TDataManagerApi link{TLinkOptions{.clientFolder = install.root}};
};

TEST_F(CallbackCategories, RegistrationRules) {
  CountingUISpi spi;
  void* p = static_cast<korvane::ICommonUISpi*>(&spi);
  EXPECT_EQ(link.RegisterSpi(-1, p), -1);
  EXPECT_EQ(link.RegisterSpi(9, p), -1);
  EXPECT_EQ(link.UnregisterSpi(9, p), -1);
  EXPECT_EQ(link.RegisterSpi(korvane::kSpiCommonUI, p), 1);
  EXPECT_EQ(link.RegisterSpi(korvane::kSpiCommonUI, p), 1);
  EXPECT_EQ(link.BroadcastCommonUI(5), 0);
  EXPECT_EQ(spi.values, (std::vector<std::uint64_t>{5}));  // once, though registered twice
  EXPECT_EQ(link.UnregisterSpi(korvane::kSpiCommonUI, p), 1);
  EXPECT_EQ(link.UnregisterSpi(korvane::kSpiCommonUI, p), 1);
  link.BroadcastCommonUI(6);
  EXPECT_EQ(spi.values.size(), 1u);
}

TEST_F(CallbackCategories, ACallbackMayRegisterAnotherSubscriberOfItsCategory) {
  CountingUISpi late;
  RegisteringUISpi first(link, &late);
  link.RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&first));
  link.BroadcastCommonUI(1);
  link.BroadcastCommonUI(2);
  EXPECT_EQ(late.values, (std::vector<std::uint64_t>{2}));
}

TEST_F(CallbackCategories, APointerInTwoCategoriesGetsEachCategorysCalls) {
  struct Both : korvane::IClientEventSpi, korvane::ICommonUISpi {
    void OnEvent(std::uint8_t code) override { calls.push_back("event"); }
    void OnCommonUI(std::uint64_t) override { calls.push_back("ui"); }
    std::vector<std::string> calls;
  } both;
  link.RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&both));
  link.RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&both));
  link.BroadcastCommonUI(1);
  link.Core().OnServerGone();
  EXPECT_EQ(both.calls, (std::vector<std::string>{"ui", "event"}));
}

TEST_F(CallbackCategories, ReservedSlotsAnswerWithoutSending) {
  test::FakeServer server(install.root);
  ASSERT_EQ(link.Start(false), 0);
  ASSERT_EQ(test::IdOf(server.ReadFrame()), 0x0001);
  EXPECT_EQ(link.Reserved49(), 0);
  EXPECT_EQ(link.Reserved154(), 0);
  EXPECT_EQ(link.Reserved155(), 0);
  EXPECT_EQ(link.Reserved156(), 0);
  EXPECT_EQ(link.Reserved228(), -1);
  EXPECT_EQ(link.Reserved229(), -1);
  EXPECT_EQ(link.OnRawData(nullptr, 0), -1);
  const std::uint8_t raw[40] = {'#'};
  EXPECT_EQ(link.OnRawData(raw, sizeof raw), -1);
  // The next frame the server reads is the one sent after them: none of
  // them wrote anything.
  ASSERT_EQ(link.SpreadConfigGet(), 0);
  EXPECT_EQ(test::IdOf(server.ReadFrame()), 0x60A4);
}

}  // namespace
}  // namespace clientlink
