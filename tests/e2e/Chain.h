// The fixture every end-to-end test shares: one installation per test
// suite, started before its first test, and the probe's lines.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Installation.h"

namespace e2e {

// A u8"" literal as the std::string the probe's commands take.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The suites that still read QuoteBoard or QuoteFrames through the
// read-outs of those plug-ins' chain builds (the probe's "qb" and "qf"
// read-outs): they run those builds in place of the shipped files; those
// of kLoginDeskReadOutSuites run LoginDesk's chain build (the probe's "ld
// reconnect" and "ld period" read-outs). Every other suite
// runs the installation's own plug-in files (apart from TradeViews' and
// ClickTrader's chain builds where a suite puts them in place itself); a
// suite leaves these lists once its probe commands read through published
// interfaces, the control tree and what the windows draw (pixels, texts) only.
inline const std::set<std::string> kReadOutSuites = {
    "QuoteBoardChain", "QuoteBoardExchangeHoursChain",
    "QuoteFramesStoredChainTest",
    "QuantChartChain"};
inline const std::set<std::string> kLoginDeskReadOutSuites = {"LoginReconnectChain"};

// The value after `key` in a probe line (below).
inline std::string Field(const std::string& line, const std::string& key);

inline std::unique_ptr<Installation> g_inst;
inline int g_ticks = 0;  // walk steps simfront has made on the test's command
inline std::string g_startError;

class Chain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  // The suite's installation, set up by `configure` (when given) before it starts.
  // The suites of kReadOutSuites run the chain builds of QuoteBoard and
  // QuoteFrames, those of kLoginDeskReadOutSuites LoginDesk's; every other
  // suite the installation's own.
  static void StartSuite(void (*configure)(Installation&)) {
    g_inst = std::make_unique<Installation>();
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite != nullptr && kReadOutSuites.count(suite->name()) > 0) g_inst->UseQuoteReadoutBuilds();
#ifdef LOGINDESK_CHAIN_PLUGIN
    if (suite != nullptr && kLoginDeskReadOutSuites.count(suite->name()) > 0)
      g_inst->UsePluginBuild("LoginDesk", LOGINDESK_CHAIN_PLUGIN);
#endif
    if (configure != nullptr) configure(*g_inst);
    g_ticks = 0;
    g_startError.clear();
    if (!g_inst->Start(&g_startError)) g_startError += "\n" + g_inst->Logs();
  }
  static void TearDownTestSuite() {
    SuiteSign().clear();
    g_inst.reset();
  }
  // One trade login of 10001 serves the suite (a second login of a ready
  // user on the shipped 'c' site is refused): its sign, empty when it failed.
  std::string SuiteLogin() {
    if (SuiteSign().empty()) SuiteSign() = TradeLogin("10001", "sim123456");
    return SuiteSign();
  }
  static std::string& SuiteSign() {
    static std::string sign;
    return sign;
  }
  void SetUp() override {
    ASSERT_TRUE(g_startError.empty()) << g_startError;
    // Base data first: OnStateChange(10) (it repeats after a reconnection).
    ASSERT_TRUE(inst.WaitFor("lk state 10")) << inst.Logs();
  }
  // The probe's answer to one command: a line it said while running that
  // command, never a late one of an earlier command.
  std::string Ask(const std::string& command, const std::string& answer) { return inst.Ask(command, answer); }
  // Asks until `done` holds for the answer (a push or the UI loop is on its
  // way), every 100 ms for about `tenths` tenths of a second; the last answer.
  std::string AskUntil(const std::string& command, const std::string& answer,
                       const std::function<bool(const std::string&)>& done, int tenths = 200) {
    std::string line;
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      line = Ask(command, answer);
      if (done(line)) break;
    }
    return line;
  }
  // Page `page` shown by a click on its tab in the main window's caption
  // bar (the tab whose caption ends in the page's number): the probe's last
  // "mainstate" answer once the page shows (20 s at most).
  std::string ShowPageByItsTab(int page) {
    std::istringstream captions(Ask("buttons", "buttons"));
    std::string tab;
    for (std::string c; tab.empty() && std::getline(captions, c, '|');) {
      const std::size_t blank = c.find_last_of(' ');
      if (blank != std::string::npos && c.substr(blank + 1) == std::to_string(page)) tab = c;
    }
    EXPECT_FALSE(tab.empty()) << "no tab of page " << page;
    inst.Send("open " + tab);
    return AskUntil("mainstate", "mainstate",
                    [&](const std::string& l) { return l.find(" page " + std::to_string(page)) != std::string::npos; });
  }
  // The plate `key` chosen on the main window's first quote grid by clicks
  // on the plate tabs at its foot, one tab after the other as a trader looks
  // for it: the probe's last answer ("qf platetab 1 <key>" once shown).
  std::string ChoosePlate(const std::string& key) {
    return AskUntil("qf platetab " + key, "qf platetab", [](const std::string& l) {
      return l.rfind("qf platetab 1 ", 0) == 0 || l.rfind("qf platetab 0 ", 0) == 0;
    });
  }
  // Page 1's quote frame on the chart of `contract`, a row of plate `plate`
  // clicked and the tool bar's period command `period` ("m5") sent, as a
  // trader opens it: whether the frame's chart then shows the contract with
  // the period as the probe reads it (`shown`, "M5").
  bool FrameChartOn(const std::string& plate, const std::string& contract, const std::string& period,
                    const std::string& shown) {
    if (Ask("page 1", "page") != "page 1") return false;
    AskUntil("qf state", "qf state", [](const std::string& l) { return l.find(" tabs= ") == std::string::npos; });
    if (ChoosePlate(plate) != "qf platetab 1 " + plate) return false;
    std::vector<std::string> rows;
    std::istringstream in(Ask("qf rows", "qf rows").substr(std::string("qf rows ").size()));
    for (std::string item; std::getline(in, item, ',');) rows.push_back(item);
    const auto at = std::find(rows.begin(), rows.end(), contract);
    if (at == rows.end() || Ask("qf rowclick " + std::to_string(at - rows.begin()), "qf rowclick") != "qf rowclick 1")
      return false;
    Ask("qf send 1 TOOLBAR_SENDER KLINE " + period, "qf send");
    const std::string want = "qf chart " + contract + " " + shown;
    return AskUntil("qf chart", "qf chart", [&](const std::string& l) { return l == want; }) == want;
  }
  // The command `item` of the main window's menu `menu` (their texts,
  // UTF-8), picked by the keyboard as a trader would: the menu opened, Down
  // to the item, Enter. False when the menu holds no such item.
  bool PickMenuItem(const std::string& menu, const std::string& item) {
    inst.Send("open " + menu);
    std::istringstream items(Ask("menuitems", "menuitems"));
    std::vector<std::string> names;
    for (std::string name; std::getline(items, name, '|');) names.push_back(name);
    int at = -1;
    for (std::size_t i = 1; i < names.size(); ++i)
      if (names[i] == item) at = int(i);  // 1 for the first command: one Down
    if (at < 0) return false;
    inst.Send("open " + menu);
    inst.Send("pick " + std::to_string(at));
    return true;
  }
  // The option quotes opened by the Window menu's command (they show on
  // page 7), picked by the keyboard once the menu shows; the menu opens on
  // the UI loop's own time, which a client still starting under the
  // sanitizers may take: a trader looks again. Whether the frame shows.
  bool OpenOptionQuotes() {
    const std::string item = Utf8(u8"期权 (OptionQuote)");
    bool made = false;
    for (int i = 0; i < 5 && !made; ++i) {
      inst.Send("open " + Utf8(u8"窗口"));
      if (Ask("pickitem " + item, "pickitem") != "pickitem sent") continue;
      made = AskUntil("seen framebox OptionQuote", "seen framebox",
                      [](const std::string& l) { return l != "seen framebox none"; }) != "seen framebox none";
    }
    return made;
  }
  // Whether simfront's log holds the text; waits until it does (about 30 s
  // at most): simfront logs as its order cloud works, nothing else tells.
  bool SimfrontSays(const std::string& text) const {
    return FileText(inst.root() / "simfront.err").find(text) != std::string::npos;
  }
  bool AwaitSimfront(const std::string& text) const {
    for (int i = 0; i < 300; ++i) {
      if (SimfrontSays(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // True once the installation's logs hold the text (10 s at most).
  bool AwaitLogs(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
      if (inst.Logs().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The probe's last lines, for failure messages.
  std::string Recent() {
    std::string text = "---- probe\n";
    const auto& seen = inst.Seen();
    for (std::size_t i = seen.size() > 60 ? seen.size() - 60 : 0; i < seen.size(); ++i) text += seen[i] + "\n";
    return text;
  }

  // The shipped start's login window as a trader uses it: a click on the
  // password box, the password typed, a click on the login button; then the
  // main window shown on page 1. The login's start-up queries go a second
  // apart and the whole chain runs under the sanitizers: the installation's
  // own minute for it.
  void LogInThroughTheWindow(const std::string& password = "sim123456") {
    const std::string window = SingleTradeLoginWindow();
    ASSERT_TRUE(IsSingleTradeLogin(window)) << window << "\n" << Recent();
    EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text " + password, "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld click 327 349", "ld click"), "ld click sent");
    EXPECT_EQ(AskUntil("mainstate", "mainstate",
                       [](const std::string& l) { return l.rfind("mainstate shown 1", 0) == 0; }, 600),
              "mainstate shown 1 page 1")
        << Recent() << inst.Logs();
  }

  // The login window of the trade kind with its single account panel (the
  // user edit shown, one masked password edit) as the desktop and its
  // control tree show it ("ld form trade ..."), once it shows (20 s at
  // most); the probe's last answer.
  std::string SingleTradeLoginWindow() {
    return AskUntil("ld form", "ld form", [](const std::string& l) { return IsSingleTradeLogin(l); });
  }
  static bool IsSingleTradeLogin(const std::string& form) {
    return form.rfind("ld form trade ", 0) == 0 && Field(form, "masked") == "1";
  }

  // Logs `user` in through ClientLink and waits for its 0x3006 state 8.
  // Returns the login's sign (hex, as the probe writes it), empty when the
  // login never became ready.
  std::string TradeLogin(const std::string& user, const std::string& password,
                         const std::string& site = "SimFront") {
    const std::size_t since = inst.Seen().size();
    EXPECT_EQ(Ask("lk tlogin SIM " + site + " " + user + " " + password, "lk tlogin"), "lk tlogin 0");
    const std::string prefix = "lk loginstate " + user + " ";
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && inst.Until(prefix).empty()) break;
      if (i >= inst.Seen().size()) break;
      const std::string& line = inst.Seen()[i];
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size()));
      std::string sign;
      int state = 0;
      in >> sign >> state;
      if (state == 8) return sign;
    }
    return {};
  }

  // The sign (hex) of `user`'s login once it reached its ready state (8)
  // after index `since` without an error first; empty otherwise. Waits
  // `wait` at most for each further notice.
  std::string ReadySignAfter(const std::string& user, std::size_t since,
                             std::chrono::seconds wait = std::chrono::seconds(60)) {
    const std::string prefix = "lk loginstate " + user + " ";
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && inst.Until(prefix, wait).empty()) return {};
      const std::string& line = inst.Seen()[i];
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size()));
      std::string sign;
      int state = 0;
      in >> sign >> state;
      if (state == 8) return sign;
      if (std::atoi(Field(line, "error").c_str()) != 0) return {};
    }
  }
  bool ReadyAfter(const std::string& user, std::size_t since,
                  std::chrono::seconds wait = std::chrono::seconds(60)) {
    return !ReadySignAfter(user, since, wait).empty();
  }

  // A picture for the README (scripts/screenshots.sh): with
  // KORVANE_SCREENSHOTS naming a folder, <name>.png there of what the probe
  // command `verb` saves ("winpng": the window that has the keyboard,
  // "newestpng": the newest shown window, "qf png": the main window);
  // nothing without the variable.
  void ReadmePicture(const std::string& verb, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
    EXPECT_EQ(Ask(verb + " " + path, verb), verb + " 1") << path;
  }

  // The client's windows besides the main form that take the keyboard when
  // shown (a plug-in's message box is one), once they are `want` (10 s at
  // most); without `want`, as they are now.
  int Windows(int want = -1) {
    int shown = -1;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = std::atoi(Ask("box", "box ").substr(4).c_str());
      if (want < 0 || shown == want) break;
    }
    return shown;
  }

  // A list exported as a trader does: a right click on the drawn cell
  // `spot`, 导出 in its menu, the save chooser (FuncPanels') answered with
  // Enter; true once a file with content is in `folder`, the chooser's last
  // folder (10 s at most). `picture` names a picture of the open chooser.
  bool ExportedFromItsMenu(const std::string& spot, const std::filesystem::path& folder,
                           const std::string& picture = "") {
    const int windows = Windows();
    EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
    EXPECT_EQ(AskUntil("drawnmenu " + Utf8(u8"导出"), "drawnmenu",
                       [](const std::string& l) { return l != "drawnmenu none"; }),
              "drawnmenu sent");
    if (Windows(windows + 1) != windows + 1) {
      ADD_FAILURE() << "no save chooser";
      return false;
    }
    if (!picture.empty())
      EXPECT_EQ(Ask("winpng " + (std::filesystem::current_path() / (picture + ".png")).string(), "winpng"),
                "winpng 1");
    EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
    EXPECT_EQ(Windows(windows), windows);
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.file_size() > 0) return true;
    }
    return false;
  }

  // The probe command sent and the `questions` boxes it asks confirmed as
  // they come (an order window's send: its boxes are modal); the line of
  // its answer that starts with `answer`, empty when none came.
  std::string SentConfirming(const std::string& command, const std::string& answer, int questions) {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    inst.Send(command);
    for (int q = 0; q < questions; ++q) {
      Windows(windows + 1);
      EXPECT_EQ(Ask("box enter", "box "), "box sent") << "question " << q;
    }
    EXPECT_TRUE(inst.WaitFor(answer, since, true)) << Recent();
    for (std::size_t i = since; i < inst.Seen().size(); ++i)
      if (inst.Seen()[i].rfind(answer, 0) == 0) return inst.Seen()[i];
    return {};
  }

  // The command sent and every question box it asks confirmed as it comes
  // (a window's send whose questions depend on the market); the line of its
  // answer that starts with `answer` (empty when none came in 30 s) and the
  // number of questions.
  std::pair<std::string, int> SentConfirmingAll(const std::string& command, const std::string& answer) {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    inst.Send(command);
    int questions = 0;
    for (int i = 0; i < 300; ++i) {
      for (std::size_t k = since; k < inst.Seen().size(); ++k)
        if (inst.Seen()[k].rfind(answer, 0) == 0) return {inst.Seen()[k], questions};
      if (Windows() > windows && Ask("box enter", "box ") == "box sent") ++questions;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {{}, questions};
  }

  // ClickTrader's three-button panel opened on `account` and `contract`
  // (once ClickTrader offers the account) and its button of that caption
  // (UTF-8) clicked as a trader clicks it: whether the click went in.
  bool ClickedThePanelsButton(const std::string& account, const std::string& contract, const std::string& caption) {
    std::string opened;
    for (int i = 0; i < 100; ++i) {
      opened = Ask("ct panel open " + account + " " + contract + " 2", "ct panel");
      if (opened != "ct panel no account") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(opened.find(' ', 9), std::string::npos) << opened;
    const std::string spot = Ask("ct panelbutton " + caption, "ct panelbutton");
    EXPECT_NE(spot, "ct panelbutton none") << opened << "\n" << Recent();
    if (spot == "ct panelbutton none") return false;
    const std::string clicked = Ask("ct panelclick " + spot.substr(15), "ct panelclick");
    EXPECT_EQ(clicked.rfind("ct panelclick t ", 0), 0u) << clicked;
    return clicked.rfind("ct panelclick t ", 0) == 0;
  }

  // simfront's held orders of `user` ("cloud-orders") once `done` holds for
  // their line, the market ticking between the looks when `ticking` (the
  // cloud looks at its orders on each new price); 30 s at most. The last line.
  std::string CloudOrdersUntil(const std::string& user, const std::function<bool(const std::string&)>& done,
                               bool ticking = false) {
    std::string line;
    for (int i = 0; i < 300; ++i) {
      line = inst.Control("cloud-orders " + user);
      if (done(line)) break;
      if (ticking) inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  std::string CloudOrdersHolding(const std::string& user, const std::string& text, bool ticking = false) {
    return CloudOrdersUntil(user, [&](const std::string& l) { return l.find(text) != std::string::npos; }, ticking);
  }

  // No log of the installation holds one of `secrets` (UTF-8). The logs are
  // complete once the processes have ended (the client's channels are
  // buffered until then): the installation is stopped first, and started
  // again afterwards when `startAgain`.
  void ExpectNoSecretInLogs(const std::vector<std::string>& secrets, bool startAgain = true) {
    inst.Stop();
    EXPECT_TRUE(inst.ClientEndedItself()) << "a client killed after the wait flushes no log";
    for (const std::string& secret : secrets) {
      for (const std::string& file : inst.LogsHolding(secret)) ADD_FAILURE() << "a secret in a log: " << file;
    }
    if (!startAgain) return;
    std::string why;
    ASSERT_TRUE(inst.Start(&why)) << why;
    ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  }

  // The probe's lines from index `since` on that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix, std::size_t since = 0) const {
    std::vector<std::string> out;
    for (std::size_t i = since; i < inst.Seen().size(); ++i) {
      if (inst.Seen()[i].rfind(prefix, 0) == 0) out.push_back(inst.Seen()[i]);
    }
    return out;
  }
  // One order of `user`, logged in under `sign`, through ClientLink's
  // InsertOrder ("<contract> <type> <direct><offset> <price> <qty>"): the
  // hub's order id from the insert answer that carries the request's
  // sequence (a failure and empty when none came).
  std::string InsertFor(const std::string& user, const std::string& sign, const std::string& order) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk order " + user + " " + sign + " " + order, "lk order ");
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

  Installation& inst = *g_inst;
};

// A firm site "SimFrontFirm" (user type 'c', whose logins the hub lets
// stand side by side) beside the shipped ones, and simfront's accounts
// taking any AppID (its AppID lines dropped).
inline void UseFirmSite(Installation& inst) {
  const std::filesystem::path simfront = inst.root() / "config/simfront/simfront.ini";
  std::ifstream in(simfront);
  std::string kept, line;
  while (std::getline(in, line))
    if (line.rfind("AppID=", 0) != 0) kept += line + "\n";
  in.close();
  std::ofstream(simfront, std::ios::trunc) << kept;
  inst.AddAccessSections(
      "[Site.90]\nCompanyNo=SIM\nSiteAddrNo=SimFrontFirm\nTradeApi=CtpV6Gateway\nServerType=0\nUserType=c\n"
      "Address=127.0.0.1\nPort=41205\nBrokerNo=9999\nAppId=client_korvane_9.5\n"
      "AuthCode=0000000000000000\n");
}

inline std::string PriceText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The shipped simfront seed, which the price walks follow.
inline std::uint64_t ShippedSeed(const Installation& inst) {
  std::ifstream in(inst.root() / "config/simfront/simfront.ini");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Seed=", 0) == 0) return std::stoull(line.substr(5));
  }
  return 0;
}

// The value after `key` in a probe line ("... key value ..."), empty when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word == key) {
      std::string value;
      in >> value;
      return value;
    }
  }
  return {};
}

// The value of `key=` in a read-out line ("... key=value ..."), empty when absent.
inline std::string Assigned(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return {};
}

// A chart read-out's "a:b:c:d,..." as rectangles (none for "-").
struct MarkBox {
  int left, top, right, bottom;
};
inline std::vector<MarkBox> MarkBoxes(const std::string& text) {
  std::vector<MarkBox> boxes;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    MarkBox b{};
    if (std::sscanf(item.c_str(), "%d:%d:%d:%d", &b.left, &b.top, &b.right, &b.bottom) == 4) boxes.push_back(b);
  }
  return boxes;
}

}  // namespace e2e
