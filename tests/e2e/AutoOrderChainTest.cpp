// AutoOrder in the whole chain: the chain tests' build of the plug-in (its
// shipped code with the probe's read-out entry point) stands in the
// installation in place of the shipped one; the client binds it, and after
// a trade login its rights are ClientLink's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "platform/Idea.h"
#include "platform/gfx/Gfx.h"
#include "platform/NetInfo.h"
#include "platform/Profile.h"
#include "PriceWalk.h"

namespace {

class AutoOrderChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
};

TEST_F(AutoOrderChain, ThePluginBindsAndTakesClientLinksRightsAfterTheLogin) {
  // Bound and started: the read-out answers from the plug-in's own object.
  EXPECT_EQ(Ask("ao contract", "ao "), "ao contract ");
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  const std::string link = Ask("lk rights", "lk rights");
  ASSERT_EQ(link.rfind("lk rights ", 0), 0u) << link;
  const std::string expected = "ao rights " + link.substr(10);
  EXPECT_EQ(AskUntil("ao rights", "ao rights", [&](const std::string& l) { return l == expected; }), expected);
  // The menu commands it serves, and one it does not.
  EXPECT_EQ(Ask("ao command 30", "ao command"), "ao command 1");
  EXPECT_EQ(Ask("ao command 34", "ao command"), "ao command 0");
  // The current contract as ClickTrader would set it, the second time unchanged.
  EXPECT_EQ(Ask("ao op setcontract SHFE|F|CU|2609", "ao setcontract"), "ao setcontract");
  EXPECT_EQ(Ask("ao contract", "ao contract"), "ao contract SHFE|F|CU|2609");
  EXPECT_EQ(inst.Logs().find("AutoOrder is not loaded"), std::string::npos);
}

// What the trader finds of it in the main window: its commands in the menus
// (银期转账 and 账单查询 under 功能, 交易设置 under 设置, 关于 under 帮助) and
// its two order panels under 窗口, each
// menu opened by a click on its button, and its window keys on the
// keyboard: Shift+F3 shows the radar results.
TEST_F(AutoOrderChain, TheMainWindowsMenusAndKeysReachIt) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  // The probe speaks UTF-8; this file's plain literals are GB18030.
  auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  const struct {
    const char8_t* menu;
    std::vector<const char8_t*> items;
  } menus[] = {{u8"功能", {u8"银期转账", u8"账单查询"}},
               {u8"设置", {u8"交易设置"}},
               {u8"帮助", {u8"关于"}},
               {u8"窗口", {u8"套利下单", u8"期权下单"}}};  // its two panel classes
  for (const auto& m : menus) {
    inst.Send("open " + utf8(m.menu));
    const std::string shown = Ask("menuitems", "menuitems");
    for (const char8_t* item : m.items)
      EXPECT_NE((shown + "|").find("|" + utf8(item) + "|"), std::string::npos) << utf8(m.menu) << ": " << shown;
  }
  inst.Send("key 114");  // Shift+F3
  inst.Send("keyup 114");
  const std::string shown = AskUntil("ao radar results", "ao radar results",
                                     [](const std::string& l) { return l.rfind("ao radar results 1 ", 0) == 0; });
  EXPECT_EQ(shown.rfind("ao radar results 1 0", 0), 0u) << shown << Recent();
}

// The about window picked from the help menu (关于 under 帮助) as a trader
// opens it: the product line with the installation's version and package
// code, the quote and history servers the client is on (simfront's own
// ports in this installation) with their names, and the package's web site
// as its link, drawn over its picture; a click on its close spot closes it.
TEST_F(AutoOrderChain, TheAboutWindowShowsTheVersionTheQuoteServersAndTheSite) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"帮助"), e2e::Utf8(u8"关于"))) << Recent();
  const std::string about =
      AskUntil("ao about", "ao about", [](const std::string& l) { return l.rfind("ao about 1|", 0) == 0; });
  std::vector<std::string> parts;
  std::istringstream fields(about);
  for (std::string field; std::getline(fields, field, '|');) parts.push_back(field);
  ASSERT_EQ(parts.size(), 7u) << about << Recent();
  EXPECT_EQ(parts[1], e2e::Utf8(u8"korvane 交易终端 9.5.1.1 (000105)"));
  // "<address>:<port>(<name>)" inside each line's text, the names those of
  // the installation's access settings.
  const std::string quote = "127.0.0.1:" + std::to_string(inst.QuotePort()) + "(SimQuote)";
  const std::string history = "127.0.0.1:" + std::to_string(inst.HistoryPort()) + "(SimHistory)";
  EXPECT_NE(parts[2].find(quote), std::string::npos) << parts[2];
  EXPECT_NE(parts[3].find(history), std::string::npos) << parts[3];
  EXPECT_EQ(parts[4], "127.0.0.1/") << "the shipped site, shown without its scheme";
  EXPECT_EQ(parts[5], "http://127.0.0.1/") << "and opened as it stands";

  // As the trader sees it: the picture's dark sky at its corner, the texts
  // over it.
  const std::string path = (std::filesystem::current_path() / "autoorder-chain-about.png").string();
  ASSERT_EQ(Ask("winpng " + path, "winpng"), "winpng 1") << Recent();
  const auto picture = platform::gfx::Bitmap::FromPngFile(path);
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(picture->Width(), 440);
  EXPECT_GE(picture->Height(), 204);
  const std::uint32_t corner = picture->PixelAt(5, 5) & 0xFFFFFF;
  EXPECT_LT(((corner >> 16) & 0xFF) + ((corner >> 8) & 0xFF) + (corner & 0xFF), 3u * 0x50) << std::hex << corner;

  EXPECT_EQ(Ask("winclick 425 15", "winclick"), "winclick sent");
  EXPECT_EQ(AskUntil("ao about", "ao about", [](const std::string& l) { return l == "ao about 0"; }), "ao about 0");
}

// The price alert window as the trader uses it: Shift+F2 opens it, copper
// chosen in its contract edit, its first upper price set just below
// simfront's last price and saved: PriceWatch's echo fills the alert list
// and the server keeps the alert in its files; the window hidden, the
// quotes that follow fire the alert, whose message comes to the top of the
// message list and shows the window again.
TEST_F(AutoOrderChain, APriceAlertSavedInItsWindowComesBackAndFires) {
  // The contracts are listed once ClientLink is ready.
  ASSERT_TRUE(inst.WaitFor("lk state 10", 0)) << Recent() << inst.Logs();
  ASSERT_EQ(AskUntil("ao alert shown", "ao alert shown", [](const std::string& l) { return !l.empty(); }).rfind(
                "ao alert shown 0", 0),
            0u)
      << Recent();
  inst.Send("key 113");  // Shift+F2
  inst.Send("keyup 113");
  EXPECT_EQ(AskUntil("ao alert shown", "ao alert shown",
                     [](const std::string& l) { return l.rfind("ao alert shown 1", 0) == 0; }),
            "ao alert shown 1 1040x575")
      << Recent();
  const std::string copper = "SHFE|F|CU|2309";
  // Typed into the contract edit and taken from its list with Enter: its id
  // and the code it shows (a save without them would ask).
  const std::string chosen = Ask("ao alert code CU2309", "ao alert contract");
  ASSERT_EQ(chosen.rfind("ao alert contract " + copper + "|", 0), 0u) << chosen << Recent();
  ASSERT_GT(chosen.size(), std::string("ao alert contract " + copper + "|").size()) << chosen;
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < e2e::g_ticks; ++i) walk.Step();
  const double last = e2e::g_ticks == 0 ? 68000 : double(walk.price()) * 10;
  const std::string upper = e2e::PriceText(last - 10);
  // Each input finds the window as the trader would: its show's own work
  // (it takes the main window's linked contract) is done before the choice,
  // so the save sees the contract chosen and the price typed; a refusal
  // would stand as a message box that keeps the press from answering.
  EXPECT_EQ(Ask("ao alert type 0 " + upper, "ao alert typed"), "ao alert typed " + upper);
  EXPECT_EQ(Ask("ao alert contract", "ao alert contract"), chosen) << "the choice stands when the save comes";
  ASSERT_EQ(Ask("ao alert press save", "ao alert pressed"), "ao alert pressed save")
      << "message boxes shown: " << Windows() << Recent();
  const std::string listed = AskUntil("ao alert grid alerts", "ao alert grid",
                                      [](const std::string& l) { return l.rfind("ao alert grid 1 ", 0) == 0; });
  ASSERT_EQ(listed.rfind("ao alert grid 1 1|", 0), 0u) << listed << Recent() << inst.Logs();
  EXPECT_NE(listed.find("|" + upper + "|-|"), std::string::npos) << "UpperPrice1 in its column: " << listed;
  // The server keeps it in its own files.
  bool stored = false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(inst.root() / "server/config/PriceWatch", ec))
    stored = stored || (entry.is_regular_file() && entry.file_size() > 0);
  EXPECT_TRUE(stored) << "server/config/PriceWatch holds the alert";

  EXPECT_EQ(Ask("ao hide price-alert", "ao shown"), "ao shown 0");
  std::string messages;
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++e2e::g_ticks;
    messages = AskUntil("ao alert grid messages", "ao alert grid", [](const std::string&) { return true; });
    if (messages.rfind("ao alert grid 0", 0) != 0) break;
  }
  messages = AskUntil("ao alert grid messages", "ao alert grid",
                      [](const std::string& l) { return l.rfind("ao alert grid 1 ", 0) == 0; });
  ASSERT_EQ(messages.rfind("ao alert grid 1 ", 0), 0u) << messages << Recent() << inst.Logs();
  EXPECT_NE(messages.find(">="), std::string::npos) << messages;
  EXPECT_EQ(AskUntil("ao alert shown", "ao alert shown",
                     [](const std::string& l) { return l.rfind("ao alert shown 1", 0) == 0; }),
            "ao alert shown 1 1040x575")
      << "the message showed the window";

  // The client keeps neither: after a restart both lists come back from
  // PriceWatch with the first ready state.
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  SuiteSign().clear();  // the restart ended the suite's login
  const std::string again = AskUntil("ao alert grid alerts", "ao alert grid",
                                     [](const std::string& l) { return l.rfind("ao alert grid 1 ", 0) == 0; });
  EXPECT_EQ(again.rfind("ao alert grid 1 ", 0), 0u) << again << Recent() << inst.Logs();
  const std::string kept = AskUntil("ao alert grid messages", "ao alert grid",
                                    [](const std::string& l) { return l.rfind("ao alert grid 1 ", 0) == 0; });
  EXPECT_EQ(kept.rfind("ao alert grid 1 ", 0), 0u) << kept;
}

// The alert sound as the trader chooses it: the window's browse button
// opens FuncPanels' file chooser, a .wav of the trader's own folder is
// picked there; the client writes it for PriceWatch, which takes it with
// its next add (an alert placed from a chart) and says so in its log.
TEST_F(AutoOrderChain, TheChosenAlertSoundReachesPriceWatchsNextAdd) {
  ASSERT_TRUE(inst.WaitFor("lk state 10", 0)) << Recent() << inst.Logs();
  const std::filesystem::path folder = inst.root() / "sounds";
  std::filesystem::create_directories(folder);
  const std::filesystem::path ding = folder / "ding.wav";
  std::filesystem::copy_file(inst.root() / "server/config/SharedServices/Blocked.wav", ding,
                             std::filesystem::copy_options::overwrite_existing);
  // The chooser opens where the trader last opened a file.
  std::filesystem::create_directories(inst.root() / "config/FuncPanels");
  ASSERT_TRUE(platform::ProfileWriteString((inst.root() / "config/FuncPanels/FuncPanels.pri").string(), "FuncPanels",
                                           "LastOpenFolder", folder.string().c_str()));
  ASSERT_EQ(Ask("ao show price-alert", "ao shown"), "ao shown 1");
  const std::size_t since = inst.Seen().size();
  inst.Send("ao alert press browse");  // answered once the chooser has closed
  EXPECT_EQ(AskUntil("ao alert focus", "ao alert focus",
                     [](const std::string& l) { return l == "ao alert focus other"; }),
            "ao alert focus other")
      << "the chooser has the keyboard" << Recent();
  // Its name field (the body below the 30-high title bar, the field at 86, 232).
  EXPECT_EQ(Ask("winclick 200 275", "winclick"), "winclick sent");
  EXPECT_EQ(Ask("wintype ding.wav", "wintype"), "wintype sent");
  EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
  ASSERT_TRUE(inst.WaitFor("ao alert pressed browse", since)) << Recent();
  const std::string soundFile = (inst.root() / "config/DavevudiDezid.Sound.pri").string();
  EXPECT_EQ(platform::ProfileGetString(soundFile, "Sound", "Sound_Alert", ""), ding.string());
  EXPECT_EQ(platform::ProfileGetString(soundFile, "Sound", "Sound_Last", ""), folder.string() + "/");

  const std::string log = (inst.root() / "server/log/PriceWatch.log").string();
  const std::string taken = "alert sound: " + ding.string();
  EXPECT_EQ(e2e::FileText(log).find(taken), std::string::npos) << "taken only with an add";
  ASSERT_EQ(Ask("ao op alert SHFE|F|CU|2310 60000 68000", "ao alert"), "ao alert 1") << Recent();
  bool said = false;
  for (int i = 0; i < 200 && !(said = e2e::FileText(log).find(taken) != std::string::npos); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(said) << e2e::FileText(log);
  EXPECT_EQ(Ask("ao hide price-alert", "ao shown"), "ao shown 0");
}

// The status bar's two AutoOrder items as a trader meets them: a plug-in's
// important notice enters the message window's timeline, opens the window
// and pops up; simfront's exchange states reach the state bar's clocks;
// two copper months chosen for quote mode show simfront's prices as its
// ticks move them; and the mode, the contracts and an alarm are back after
// a restart.
TEST_F(AutoOrderChain, TheStateBarAndTheMessageManagerInTheStatusBar) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  // Both drawn on the status bar: the button at item 2, the bar at item 4,
  // each in entry 75 where it shows its background.
  auto drawn = [](const std::string& l) {
    std::istringstream in(l);
    std::string ao, verb, button, p1, got1, w1, want1, bar, p2, got2, w2, want2;
    in >> ao >> verb >> button >> p1 >> got1 >> w1 >> want1 >> bar >> p2 >> got2 >> w2 >> want2;
    return got1.size() == 6 && got1 == want1 && got2.size() == 6 && got2 == want2;
  };
  const std::string items = AskUntil("ao statusitems", "ao statusitems", drawn);
  EXPECT_TRUE(drawn(items)) << items;
  Ask("ao messages notice 100 2 " + utf8(u8"自选同步成功"), "ao messages");
  EXPECT_EQ(AskUntil("ao messages", "ao messages",
                     [](const std::string& l) { return l.find("shown=1") != std::string::npos; }),
            "ao messages 1 shown=1 pops=1 newest=" + utf8(u8"自选同步成功"))
      << Recent();

  const std::string clocks = Ask("ao statebar mode", "ao statebar");
  ASSERT_EQ(clocks.rfind("ao statebar clocks 750x", 0), 0u) << clocks;
  // SHFE's part of the clock line: "上 <time> <state>" up to CFFEX's "中".
  auto shfe = [&](const std::string& l) {
    const std::size_t from = l.find(utf8(u8"上 "));
    const std::size_t to = l.find(utf8(u8" 中 "), from == std::string::npos ? 0 : from);
    return from == std::string::npos || to == std::string::npos ? std::string() : l.substr(from, to - from);
  };
  ASSERT_EQ(inst.Control("status SHFE cu 3"), "OK");
  const std::string auction = AskUntil("ao statebar", "ao statebar", [&](const std::string& l) {
    return shfe(l).find(utf8(u8"集合竞价")) != std::string::npos;
  });
  EXPECT_NE(shfe(auction).find(utf8(u8"集合竞价")), std::string::npos) << auction << Recent();
  EXPECT_EQ(shfe(auction).size(), std::string(utf8(u8"上 00:00:00 集合竞价")).size()) << "its time: " << auction;
  ASSERT_EQ(inst.Control("status SHFE cu 2"), "OK");
  const std::string trading = AskUntil("ao statebar", "ao statebar", [&](const std::string& l) {
    return shfe(l).find(utf8(u8"连续交易")) != std::string::npos;
  });
  EXPECT_NE(shfe(trading).find(utf8(u8"连续交易")), std::string::npos) << trading;

  ASSERT_EQ(Ask("ao statebar mode", "ao statebar").rfind("ao statebar quotes", 0), 0u);
  const std::string chosen = Ask("ao statebar choose SHFE|F|CU|2309 SHFE|F|CU|2310", "ao statebar");
  EXPECT_NE(chosen.find("items=SHFE|F|CU|2309 "), std::string::npos) << chosen;
  EXPECT_NE(chosen.find(";SHFE|F|CU|2310 "), std::string::npos) << chosen;
  // simfront's prices move on its ticks; each reaches the items.
  std::string quoted;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++e2e::g_ticks;
    quoted = AskUntil("ao statebar", "ao statebar", [](const std::string& l) {
      return l.find("SHFE|F|CU|2309 0 ") == std::string::npos && l.find("SHFE|F|CU|2310 0 ") == std::string::npos;
    }, 10);
    if (quoted.find("SHFE|F|CU|2309 0 ") == std::string::npos && quoted.find("SHFE|F|CU|2310 0 ") == std::string::npos)
      break;
  }
  EXPECT_EQ(quoted.find("SHFE|F|CU|2309 0 "), std::string::npos) << "simfront's last price: " << quoted;
  EXPECT_EQ(quoted.find("SHFE|F|CU|2310 0 "), std::string::npos) << quoted;
  Ask("ao statebar alarm 91500", "ao statebar");

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  SuiteSign().clear();
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  const std::string back = AskUntil("ao statebar", "ao statebar", [](const std::string& l) {
    return l.find("SHFE|F|CU|2310") != std::string::npos;
  });
  EXPECT_EQ(back.rfind("ao statebar quotes 750x", 0), 0u) << back;
  EXPECT_NE(back.find(" alarm=91500 items=SHFE|F|CU|2309 "), std::string::npos) << back << Recent();
  EXPECT_NE(back.find(";SHFE|F|CU|2310 "), std::string::npos) << back;
}

// The trade state bar from its settings files: in quote mode with two
// copper months named in StateContract.pri, both shown with simfront's last
// prices; the trader's right click opens its menu, whose second command
// opens the contract selection.
void StoreStateContracts(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  std::ofstream(inst.root() / "config/DavevudiDezid.Config.pri") << "[StateConfig]\nShowType=1\n";
  std::ofstream(inst.root() / "config/DavevudiDezid.StateContract.pri") << "SHFE|F|CU|2309\nSHFE|F|CU|2310\n";
}

class AutoOrderStateBarChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(StoreStateContracts); }
};

TEST_F(AutoOrderStateBarChain, TheFilesContractsInQuoteModeAndTheMenusContractSelection) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  // Both months quoted: simfront's prices move on its ticks.
  std::string quoted;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++e2e::g_ticks;
    quoted = AskUntil("ao statebar", "ao statebar", [](const std::string& l) {
      return l.find("SHFE|F|CU|2309 ") != std::string::npos && l.find("SHFE|F|CU|2310 ") != std::string::npos &&
             l.find("SHFE|F|CU|2309 0 ") == std::string::npos && l.find("SHFE|F|CU|2310 0 ") == std::string::npos;
    }, 10);
    if (quoted.find("SHFE|F|CU|2309 0 ") == std::string::npos && quoted.find("SHFE|F|CU|2310 0 ") == std::string::npos &&
        quoted.find("SHFE|F|CU|2310 ") != std::string::npos)
      break;
  }
  EXPECT_EQ(quoted.rfind("ao statebar quotes ", 0), 0u) << quoted;
  EXPECT_NE(quoted.find(" items=SHFE|F|CU|2309 "), std::string::npos) << quoted << Recent();
  EXPECT_NE(quoted.find(";SHFE|F|CU|2310 "), std::string::npos) << quoted;
  EXPECT_EQ(quoted.find("SHFE|F|CU|2309 0 "), std::string::npos) << "simfront's last price: " << quoted;
  EXPECT_EQ(quoted.find("SHFE|F|CU|2310 0 "), std::string::npos) << quoted;

  // The right click's menu in quote mode: the mode switch, then the contracts.
  const int before = Windows();
  ASSERT_EQ(Ask("ao statebar rightclick", "ao statebar rightclick"), "ao statebar rightclick sent");
  const std::string items = Ask("menuitems", "menuitems");
  std::vector<std::string> names;
  std::istringstream list(items);
  for (std::string name; std::getline(list, name, '|');) names.push_back(name);
  ASSERT_EQ(names.size(), 3u) << items;
  EXPECT_FALSE(names[1].empty());
  EXPECT_FALSE(names[2].empty());
  ASSERT_EQ(Ask("ao statebar rightclick", "ao statebar rightclick"), "ao statebar rightclick sent");
  inst.Send("pick 2");
  // The contract selection, FuncPanels' modal dialog, takes the keyboard.
  EXPECT_EQ(Windows(before + 1), before + 1) << Recent();
  EXPECT_EQ(Ask("box esc", "box"), "box sent");
  EXPECT_EQ(Windows(before), before) << Recent();
  // Cancelled: the bar keeps its contracts.
  const std::string kept = Ask("ao statebar", "ao statebar");
  EXPECT_NE(kept.find(" items=SHFE|F|CU|2309 "), std::string::npos) << kept;
}

// The quote account demo/demo1234 stored as LoginDesk keeps it (bound to
// this machine's first network address), so the radar has an account.
std::string RadarMacText() {
  for (const std::string& mac : platform::MacAddresses()) {
    std::string digits;
    for (char c : mac)
      if (c != '-') digits.push_back(c);
    if (digits.size() == 12) return digits;
  }
  return {};
}

void StoreRadarQuoteAccount(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  const std::string mac = RadarMacText();
  std::uint8_t quote[64] = {};
  std::memcpy(quote, "demo", 4);
  std::memcpy(quote + 21, "demo1234", 8);
  std::memcpy(quote + 42, mac.data(), mac.size());
  quote[63] = 1;
  platform::TIdeaKey key{};
  platform::IdeaSetKey(&key, reinterpret_cast<const std::uint8_t*>("qm3wz5hp0e>k;rdx"), 16);
  std::string file(64, '\0');
  platform::IdeaEncrypt(quote, reinterpret_cast<std::uint8_t*>(file.data()), 64, &key);
  std::ofstream(inst.root() / "config" / "QuoteApi.Authenticate.pri", std::ios::binary) << file;
}

class AutoOrderRadarChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(StoreRadarQuoteAccount); }
};

// The market radar as the trader starts it: the status item is grey until
// the radar reports; its click opens the settings window; a start over
// SHFE and DCE reaches PriceWatch, whose shipped radar link refuses it
// (state -1 with its text): the state text shows PriceWatch's words and
// the glyph turns red; the button then stops it again.
TEST_F(AutoOrderRadarChain, TheRadarStartsFromItsStatusItemAndShowsPriceWatchsAnswer) {
  ASSERT_TRUE(inst.WaitFor("lk state 10", 0)) << Recent() << inst.Logs();
  // The stored quote account went out when the pipe registered.
  ASSERT_TRUE(inst.WaitFor("lk quotelogin 1 0", 0)) << Recent() << inst.Logs();
  // 20 wide; the status bar gives its items their height.
  const std::string grey = Ask("ao radar status", "ao radar status");
  EXPECT_EQ(grey.rfind("ao radar status 969696 20x", 0), 0u) << grey;
  EXPECT_EQ(Ask("ao radar statusclick", "ao radar clicked"), "ao radar clicked");
  const std::string shown = AskUntil("ao radar settings", "ao radar settings",
                                     [](const std::string& l) { return l.rfind("ao radar settings 1 ", 0) == 0; });
  ASSERT_EQ(shown.rfind("ao radar settings 1 705x556 running=0 account=", 0), 0u) << shown << Recent();
  EXPECT_EQ(Ask("ao radar title", "ao radar title"),
            "ao radar title " + std::string(reinterpret_cast<const char*>(u8"市场雷达")));
  // A start without a quote account would only ask for one. The window
  // fills the stored account in once LoginDesk has learnt of the quote
  // login, which may come after the window shows.
  const std::string filled = AskUntil("ao radar settings", "ao radar settings",
                                      [](const std::string& l) { return l.find("account=demo ") != std::string::npos; });
  ASSERT_NE(filled.find("account=demo "), std::string::npos) << "the stored quote account: " << filled;
  EXPECT_EQ(Ask("ao radar tick SHFE DCE", "ao radar ticked"), "ao radar ticked 2");
  EXPECT_EQ(Ask("ao radar start", "ao radar running"), "ao radar running 1");
  const std::string red = AskUntil("ao radar status", "ao radar status",
                                   [](const std::string& l) { return l.rfind("ao radar status FC1717", 0) == 0; });
  EXPECT_EQ(red.rfind("ao radar status FC1717 20x", 0), 0u) << red << Recent() << inst.Logs();
  const std::string refused = AskUntil("ao radar settings", "ao radar settings", [](const std::string& l) {
    const std::size_t at = l.find(" state=");
    return at != std::string::npos && at + 7 < l.size();
  });
  EXPECT_NE(refused.find(" state="), std::string::npos) << refused;
  EXPECT_LT(refused.find(" state=") + 7, refused.size()) << "PriceWatch's text: " << refused;
  EXPECT_EQ(Ask("ao radar start", "ao radar running"), "ao radar running 0");
}


// The radar's hits: PriceWatch stands in as the alerts' fake (its start
// answers state 0 and one hit per watched code); the watched contract is
// simfront's copper. The hit lists at the top of the results, which show
// themselves; a double click on it switches QuoteFrames' chart to copper.
void StoreRadarWithFakePriceWatch(e2e::Installation& inst) {
  StoreRadarQuoteAccount(inst);
  inst.UseReadoutBuilds();
  const std::filesystem::path plugin = inst.root() / "server/plugins/PriceWatch/PriceWatch.so";
  std::filesystem::remove(plugin);
  std::filesystem::copy_file(ALERTS_FAKE_PRICEWATCH, plugin);
  std::ofstream(inst.root() / "config" / "DavevudiDezid.RadarContract.pri") << "SHFE|F|CU|2309\n";
}

class AutoOrderRadarHitsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(StoreRadarWithFakePriceWatch); }
};

TEST_F(AutoOrderRadarHitsChain, AStartBringsHitsAndADoubleClickOpensTheirChart) {
  ASSERT_TRUE(inst.WaitFor("lk state 10", 0)) << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk quotelogin 1 0", 0)) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("ao radar statusclick", "ao radar clicked"), "ao radar clicked");
  const std::string shown = AskUntil("ao radar settings", "ao radar settings",
                                     [](const std::string& l) { return l.rfind("ao radar settings 1 ", 0) == 0; });
  ASSERT_NE(shown.find("account=demo "), std::string::npos) << shown << Recent();
  // The results are made hidden with the settings window.
  EXPECT_EQ(Ask("ao radar results", "ao radar results"), "ao radar results 0 0 ");
  // Contracts only, as the settings' default: the watched copper.
  EXPECT_EQ(Ask("ao radar start", "ao radar running"), "ao radar running 1");
  const std::string hits = AskUntil("ao radar results", "ao radar results",
                                    [](const std::string& l) { return l.rfind("ao radar results 1 1 ", 0) == 0; });
  EXPECT_EQ(hits, "ao radar results 1 1 SHFE|F|CU|2309") << Recent() << inst.Logs();
  const std::string green = AskUntil("ao radar status", "ao radar status",
                                     [](const std::string& l) { return l.rfind("ao radar status 43D544", 0) == 0; });
  EXPECT_EQ(green.rfind("ao radar status 43D544 20x", 0), 0u) << green;
  EXPECT_EQ(Ask("ao radar dblclick 0", "ao radar dblclicked"), "ao radar dblclicked 0");
  const std::string chart = AskUntil("qf chart", "qf chart", [](const std::string& l) {
    return l.rfind("qf chart SHFE|F|CU|2309 ", 0) == 0;
  });
  EXPECT_EQ(chart.rfind("qf chart SHFE|F|CU|2309 ", 0), 0u) << chart << Recent();
  const std::string state = Ask("qf state", "qf state");
  EXPECT_EQ(state.rfind("qf state view=chart ", 0), 0u) << state;
  // A second start brings the hit again, on top.
  EXPECT_EQ(Ask("ao radar start", "ao radar running"), "ao radar running 0");
  EXPECT_EQ(Ask("ao radar start", "ao radar running"), "ao radar running 1");
  EXPECT_EQ(AskUntil("ao radar results", "ao radar results",
                     [](const std::string& l) { return l.rfind("ao radar results 1 2 ", 0) == 0; }),
            "ao radar results 1 2 SHFE|F|CU|2309;SHFE|F|CU|2309");
}

}  // namespace
