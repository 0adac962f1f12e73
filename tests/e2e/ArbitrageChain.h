// What the arbitrage suites share: AutoOrder's and TradeViews' test builds in
// the installation, the read-outs' "key=value" fields, and the arbitrage
// panel suites' looks at TradeViews' spread-order tab.
#pragma once
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "Installation.h"

namespace e2e {

inline void UseArbitrageBuilds(Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

// The read-out's value of `key` (up to the next blank).
inline std::string ArbField(const std::string& line, const std::string& key) {
  const std::size_t from = line.find(" " + key + "=");
  if (from == std::string::npos) return {};
  const std::size_t start = from + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

// The arbitrage panel suites: TradeViews' spread-order tab ("tv spreadtab"
// made) and the panel's sends, whose confirmation may ask.
class SpreadPanelChain : public Chain {
 protected:
  // The ids on a page of the spread-order tab (0 working, 1 the fills
  // tab's orders, 2 finished).
  std::set<std::string> SpreadIds(int page) {
    std::set<std::string> out;
    std::istringstream words(Ask("tv spreadpage " + std::to_string(page), "tv spreadpage"));
    std::string word;
    for (int i = 0; words >> word; ++i) {
      if (i < 6) continue;
      const std::size_t colon = word.find(':');
      if (colon != std::string::npos) out.insert(word.substr(0, colon));
    }
    return out;
  }
  // The orders on the working or the finished page.
  std::set<std::string> Listed() {
    std::set<std::string> ids = SpreadIds(0);
    for (const std::string& id : SpreadIds(2)) ids.insert(id);
    return ids;
  }
  // An order on the working or the finished page that was on neither
  // (30 s at most), empty when none came.
  std::string NewSpreadId(const std::set<std::string>& before) {
    for (int i = 0; i < 300; ++i) {
      for (const std::string& id : Listed())
        if (before.count(id) == 0) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // A probe command that may ask a question: the box confirmed when one
  // shows; the last line starting with `answer`, empty when none came.
  std::string AnsweringBox(const std::string& command, const std::string& answer) {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    inst.Send(command);
    for (int i = 0; i < 60; ++i) {
      if (inst.WaitFor(answer, since, true, std::chrono::seconds(1))) break;
      if (Windows() > windows) EXPECT_EQ(Ask("box enter", "box "), "box sent");
    }
    const std::vector<std::string> lines = Lines(answer, since);
    return lines.empty() ? std::string() : lines.back();
  }
};

}  // namespace e2e
