// The main window's self-defined order pages in the whole chain (the chain
// builds of ClickTrader and TradeViews under MainShell with the probe,
// ServiceHost, SharedServices, the trade hub, the CTP gateway, simfront),
// 10001 and 10002 logged in on the firm site: the horizontal page's send
// places exactly one order at simfront after its check, and the page's
// account choice reaches the order list of its link group.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

namespace fs = std::filesystem;
using e2e::Field;

std::vector<std::string> SplitOn(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// MainShell's workspace holds an "OrderInfo" frame on page 3, link group 3.
class SelfOrderChain : public e2e::Chain {
 protected:
  static constexpr int kGroup = 3;
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
      inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
      e2e::UseFirmSite(inst);
      fs::create_directories(inst.root() / "config/MainShell");
      std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
          << "korvane-workspace 1\nactive 3\npage 1\npage 3\nmade 3\nframe OrderInfo 3 0 %\nend\n";
    });
  }
  static void TearDownTestSuite() {
    sign_.clear();
    e2e::Chain::TearDownTestSuite();
  }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure() || !sign_.empty()) return;
    sign_ = TradeLogin("10001", "sim123456", "SimFrontFirm");
    ASSERT_FALSE(sign_.empty()) << Recent() << inst.Logs();
    ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), sign_) << Recent() << inst.Logs();
  }
  void TearDown() override { Ask("ct self close", "ct self"); }

  // Opens the page of `kind` once ClickTrader's account list holds both
  // logins: the list fills from ClientLink's users on the plug-in's own
  // dispatch after the logins are ready, so a page opened at once may list
  // fewer; such a page is closed and opened again.
  std::string OpenWithBothAccounts(int kind) {
    const std::string want = "ct self open 10001,10002";
    std::string opened;
    for (int i = 0; i < 150; ++i) {
      if (i > 0) {
        Ask("ct self close", "ct self");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      opened = Ask("ct self open " + std::to_string(kind) + " " + std::to_string(kGroup), "ct self");
      if (opened == want) break;
    }
    return opened;
  }

  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // An order placed through ClientLink for the account; its id, empty when
  // the insert was not answered.
  std::string Insert(const std::string& order, const std::string& user) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order " + user + " " + sign_ + " " + order, "lk order ");
    EXPECT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
    const std::string seq = Field(sent, "seq");
    for (std::size_t from = since; inst.WaitFor("lk inserted ", from, true);) {
      for (const std::string& line : Lines("lk inserted ", from))
        if (Field(line, "seq") == seq) return Field(line, "inserted");
      from = inst.Seen().size();
    }
    ADD_FAILURE() << "no insert answer with seq " << seq << "\n" << Recent();
    return {};
  }
  // The ids of the orders the list of `slot` shows, read until `want` holds
  // (30 s at most).
  std::vector<std::string> WaitIds(const std::string& slot, const std::function<bool(const std::vector<std::string>&)>& want) {
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i) {
      ids.clear();
      const std::vector<std::string> parts = SplitOn(Ask("tv orderrows " + slot, "tv ").substr(3), ';');
      for (std::size_t p = 1; p < parts.size(); ++p) {
        const std::vector<std::string> cells = SplitOn(parts[p], '\t');
        if (!cells.empty()) ids.push_back(cells[0]);
      }
      if (want(ids)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ids;
  }
  static bool Has(const std::vector<std::string>& ids, const std::string& id) {
    for (const std::string& i : ids)
      if (i == id) return true;
    return false;
  }

  static inline std::string sign_;
};

// One click of the horizontal page's send button: the check goes first, its
// passing answer sends the order once more with both flags clear, and
// simfront takes exactly one order insert.
TEST_F(SelfOrderChain, OneSendOfTheHorizontalPagePlacesOneOrder) {
  EXPECT_EQ(OpenWithBothAccounts(6), "ct self open 10001,10002") << Recent();
  EXPECT_EQ(Ask("ct self state", "ct self"), "ct self user 10001 pending 0");
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  const std::size_t since = inst.Seen().size();
  const std::string sent = Ask("ct self horz SHFE|F|CU|2309 B 61220 1", "ct self");
  EXPECT_EQ(sent, "ct self sent 1") << Recent();
  // The order's row: the final request reached the gateway.
  std::string row;
  for (std::size_t from = since; row.empty() && inst.WaitFor("lk orderrow ", from, true);) {
    for (const std::string& line : Lines("lk orderrow ", from))
      if (Field(line, "contract") == "SHFE|F|CU|2309" && Field(line, "price") == "61220") row = line;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(row.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(row, "qty"), "1") << row;
  // The final request's own answer ends the page's wait.
  std::string state;
  for (int i = 0; i < 300; ++i) {
    state = Ask("ct self state", "ct self");
    if (state == "ct self user 10001 pending 0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(state, "ct self user 10001 pending 0") << Recent();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("lk cancel " + Field(row, "id"), "lk cancel"), "lk cancel 0");
}

// The self-defined page lists both accounts; choosing 10002 sends
// "FilterUser" naming 10002's account record, and the "OrderInfo" list of
// the page's link group keeps only 10002's orders.
TEST_F(SelfOrderChain, TheChosenAccountFiltersTheOrderListOfTheLinkGroup) {
  const std::string first = Insert("SHFE|F|CU|2309 2 BO 61230 1", "10001");
  const std::string second = Insert("SHFE|F|CU|2309 2 BO 61240 1", "10002");
  ASSERT_FALSE(first.empty() || second.empty()) << Recent();
  EXPECT_EQ(Ask("page 3", "page "), "page 3");
  const std::string frame = Ask("tv orderframe " + std::to_string(kGroup), "tv ");
  std::istringstream made(frame.substr(3));
  std::string slot;
  made >> slot;
  ASSERT_FALSE(slot.empty() || slot == "none") << Recent() << inst.Logs();
  std::vector<std::string> ids = WaitIds(slot, [&](const auto& i) { return Has(i, first) && Has(i, second); });
  ASSERT_TRUE(Has(ids, first) && Has(ids, second)) << Recent();

  // Opened, the page takes the first account: the list keeps 10001's.
  EXPECT_EQ(OpenWithBothAccounts(5), "ct self open 10001,10002") << Recent();
  ids = WaitIds(slot, [&](const auto& i) { return Has(i, first) && !Has(i, second); });
  EXPECT_TRUE(Has(ids, first) && !Has(ids, second)) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("ct self choose 10002", "ct self"), "ct self chosen 10002");
  EXPECT_EQ(Ask("ct self state", "ct self"), "ct self user 10002 pending 0");
  ids = WaitIds(slot, [&](const auto& i) { return Has(i, second) && !Has(i, first); });
  EXPECT_TRUE(Has(ids, second)) << Recent() << inst.Logs();
  EXPECT_FALSE(Has(ids, first)) << Recent();
  for (const std::string& id : {first, second}) EXPECT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0");
}

}  // namespace
