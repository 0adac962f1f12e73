// The line-order window in the whole chain: AutoOrder's chain build (its
// probe's "ao line" commands) in the client, ServiceHost with the cloud
// session to simfront's order cloud. The window lists the account as
// ClientLink holds its login, shows it ready for held orders once the
// cloud session is up, arms its modes over MainShell's command bus, ends
// them on the chart's end request and writes its validity to the trading
// settings the server keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Chain.h"
#include "LineWindow.h"

namespace {

void UseAutoOrderLineBuild(e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); }

class LineOrderChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseAutoOrderLineBuild); }
  // The login's cloud session up, as ClientLink announced it.
  bool CloudUp(const std::string& user) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t i = 0; std::chrono::steady_clock::now() < until;) {
      for (; i < inst.Seen().size(); ++i) {
        const std::string& line = inst.Seen()[i];
        if (line.rfind("lk logincloud " + user + " ", 0) == 0 && line.size() >= 8 &&
            line.compare(line.size() - 8, 8, " cloud 1") == 0)
          return true;
      }
      inst.WaitFor("lk logincloud " + user + " ", i, true, std::chrono::seconds(5));
    }
    return false;
  }
  std::string Read() { return Ask("ao line read", "ao line"); }
  // The window's read once it holds `text` (" mode=2 "): 30 s at most.
  std::string ReadUntil(const std::string& text) {
    return AskUntil("ao line read", "ao line", [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  // A click on the line window's button drawing `text`: whether it was sent.
  bool PressLineButton(const std::string& text) { return e2e::ClickLineButton(Asker(), text); }
  // simfront's held orders of 10001 until their line holds `text`; the
  // market ticks between the looks when `ticking`.
  std::string CloudOrdersHolding(const std::string& text, bool ticking = false) {
    std::string line;
    for (int i = 0; i < 300; ++i) {
      line = inst.Control("cloud-orders 10001");
      if (line.find(text) != std::string::npos) break;
      if (ticking) inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
};

TEST_F(LineOrderChain, TheWindowShowsTheReadyAccountAndArmsItsModes) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(CloudUp("10001")) << Recent() << inst.Logs();

  // Operation 2 shows the window: one account, no lists, its number the title.
  EXPECT_EQ(Ask("ao op line", "ao line"), "ao line");
  std::string line = AskUntil("ao line read", "ao line", [](const std::string& l) {
    return l.find(" shown=1 ") != std::string::npos;
  });
  EXPECT_NE(line.find(" title=10001 "), std::string::npos) << line;
  EXPECT_NE(line.find(" single=1 "), std::string::npos) << line;
  EXPECT_NE(line.find(" lists=0:"), std::string::npos) << line;
  EXPECT_NE(line.find(" add=0 "), std::string::npos) << line;
  EXPECT_NE(line.find(" mode=-1 "), std::string::npos) << line;

  // A close line resolves the account through ClientLink's user record.
  const std::string buy = e2e::Utf8(u8"买");
  ASSERT_TRUE(PressLineButton(e2e::Utf8(u8"平"))) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(ReadUntil(" mode=2 ").find(" mode=2 "), std::string::npos) << Recent();
  ASSERT_TRUE(PressLineButton(buy)) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(ReadUntil(" mode=0 ").find(" mode=0 "), std::string::npos) << Recent();
  // The chart's end request (operation 3) clears it.
  EXPECT_EQ(Ask("ao op end", "ao end"), "ao end 0");
  EXPECT_NE(Read().find(" mode=-1 "), std::string::npos) << Recent();

  // The validity button ("当" for today, "长" for long) writes block 4 and
  // shows what it wrote.
  const std::string today = e2e::Utf8(u8"当"), longTime = e2e::Utf8(u8"长");
  const bool before = Read().find(" longtime=1") != std::string::npos;
  ASSERT_TRUE(PressLineButton(before ? longTime : today)) << e2e::DescribeLineWindow(Asker());
  line = ReadUntil(before ? " longtime=0" : " longtime=1");
  EXPECT_EQ(line.find(" longtime=1") != std::string::npos, !before) << line;
  EXPECT_NE(line.find(" validity=" + (before ? today : longTime) + " "), std::string::npos) << line;
  ASSERT_TRUE(PressLineButton(before ? today : longTime)) << e2e::DescribeLineWindow(Asker());
  line = ReadUntil(before ? " longtime=1" : " longtime=0");
  EXPECT_EQ(line.find(" longtime=1") != std::string::npos, before) << line;

  // A buy line 30 ticks below the last price, reported as the chart
  // reports a click: held by the order cloud, fired once the price is there.
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  ASSERT_TRUE(PressLineButton(buy)) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(ReadUntil(" mode=0 ").find(" mode=0 "), std::string::npos) << Recent();
  EXPECT_EQ(Ask("ao line insert 0 SHFE|F|CU|2309 67703 68000", "ao line"), "ao line inserted 0") << Recent();
  line = Read();
  EXPECT_NE(line.find(" mode=-1 "), std::string::npos) << line;  // accepted
  EXPECT_NE(line.find(" sent=0 "), std::string::npos) << line;
  EXPECT_EQ(line.find(" request=0"), std::string::npos) << line;
  const std::string held = CloudOrdersHolding(" D 2");
  ASSERT_NE(held.find(" D 2"), std::string::npos) << held << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 67650"), "OK");
  const std::string fired = CloudOrdersHolding(" D H", true);
  EXPECT_NE(fired.find(" D H"), std::string::npos) << fired << inst.Logs();
  // Without a mode a report sends nothing.
  EXPECT_EQ(Ask("ao line insert 0 SHFE|F|CU|2309 67700 68000", "ao line"), "ao line inserted -1");

  // 10001's long position line dragged 50 ticks above the last price: the
  // prompt asks (2 confirmed) and a held take-profit of 2 goes to the cloud.
  const std::size_t since = inst.Seen().size();
  inst.Send("ao line op SHFE|F|CU|2309 B T 68000 68150 67650 2");
  line = AskUntil("ao lineqty read", "ao lineqty", [](const std::string& l) {
    return l.find("open=1") != std::string::npos;
  });
  ASSERT_NE(line.find("open=1 max=2 "), std::string::npos) << line << Recent();
  EXPECT_NE(line.find(" qty=2 "), std::string::npos) << line;
  EXPECT_TRUE(e2e::ClickLineQtyButton(Asker(), 75)) << Ask("seen runs AutoOrder 83", "seen runs");
  EXPECT_TRUE(inst.WaitFor("ao line op 0", since, true)) << Recent();
  const std::string stop = CloudOrdersHolding(" F ");
  EXPECT_NE(stop.find(" F "), std::string::npos) << stop << inst.Logs();

  // Operation 2 again hides it.
  EXPECT_EQ(Ask("ao op line", "ao line"), "ao line");
  line = AskUntil("ao line read", "ao line", [](const std::string& l) {
    return l.find(" shown=0 ") != std::string::npos;
  });
  EXPECT_NE(line.find(" shown=0 "), std::string::npos) << line;
}

}  // namespace
