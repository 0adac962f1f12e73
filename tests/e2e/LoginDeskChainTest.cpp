// LoginDesk in the whole chain: its stored quote account is pushed when the
// pipe registers and simfront's quote server accepts it; its account and
// key files load at the quote link's ready step; a timed login of the
// stored account reaches the ready state through ServiceHost and simfront.
// (The timed login waits for the plug-in's 31 s tick; the login window's
// cases follow below.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Chain.h"
#include "DrawnList.h"
#include "platform/Codepage.h"
#include "platform/Idea.h"
#include "platform/NetInfo.h"

namespace {

namespace fs = std::filesystem;

// This machine's first adapter address as the stored files bind it.
std::string MacText() {
  for (const std::string& mac : platform::MacAddresses()) {
    std::string digits;
    for (char c : mac)
      if (c != '-') digits.push_back(c);
    if (digits.size() == 12) return digits;
  }
  return {};
}

platform::TIdeaKey KeyOf(const char* text) {
  platform::TIdeaKey key{};
  platform::IdeaSetKey(&key, reinterpret_cast<const std::uint8_t*>(text), 16);
  return key;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The minute `seconds` from `from` (now by default), as the account file
// writes times.
int MinuteIn(int seconds, std::time_t from = std::time(nullptr)) {
  const std::time_t at = from + seconds;
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_hour * 10000 + local.tm_min * 100;
}

// The stored files, written as another installation of the program would.
void StoreCredentials(e2e::Installation& inst) {
  const std::string mac = MacText();
  const fs::path config = inst.root() / "config";
  // Quote account demo/demo1234, remembered.
  std::uint8_t quote[64] = {};
  std::memcpy(quote, "demo", 4);
  std::memcpy(quote + 21, "demo1234", 8);
  std::memcpy(quote + 42, mac.data(), mac.size());
  quote[63] = 1;
  const platform::TIdeaKey quoteKey = KeyOf("qm3wz5hp0e>k;rdx");
  std::string file(64, '\0');
  platform::IdeaEncrypt(quote, reinterpret_cast<std::uint8_t*>(file.data()), 64, &quoteKey);
  WriteBytes(config / "QuoteApi.Authenticate.pri", file);
  // Trade account 10001/sim123456 on SimFront, its password in its key file.
  std::uint8_t key[84] = {};
  const std::string password = "sim123456";
  for (std::size_t i = 0; i < password.size(); ++i) key[2 * i] = static_cast<std::uint8_t>(password[i]);
  for (std::size_t i = 0; i < mac.size(); ++i) key[42 + 2 * i] = static_cast<std::uint8_t>(mac[i]);
  const platform::TIdeaKey accountKey = KeyOf("rpwoqvm.zt.hgnje");
  std::string keyFile(100, '\0');
  platform::IdeaEncrypt(key, reinterpret_cast<std::uint8_t*>(keyFile.data()) + 10, 84, &accountKey);
  WriteBytes(config / "LoginDesk.Key.10001.pri", keyFile);
  // A timed login in two consecutive minutes, the first the one 40 s from
  // now, the second the one 100 s from now (always the next minute; 40 s and
  // 75 s fell into one minute in most runs, which left a slow start a single
  // minute to meet). The plug-in's 31 s ticks start with the client: three
  // or four fall into the two minutes, so one comes after the accounts have
  // loaded also when the start is slow.
  const std::time_t now = std::time(nullptr);
  WriteBytes(config / "LoginDesk.Account.pri",
             "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM|" + std::to_string(MinuteIn(40, now)) + "|0|" +
                 std::to_string(MinuteIn(100, now)) + "|0|0\r\n");
}

class LoginDeskChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(StoreCredentials); }

  // LoginDesk's log (UTF-16), as UTF-8.
  std::string DeskLog() const {
    std::string all;
    const fs::path folder = inst.root() / "log/LoginDesk";
    if (!fs::exists(folder)) return all;
    for (const auto& f : fs::directory_iterator(folder)) {
      std::ifstream in(f.path(), std::ios::binary);
      std::string bytes(std::istreambuf_iterator<char>(in), {});
      if (bytes.size() >= 2) bytes.erase(0, 2);
      std::u16string units(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
      all += platform::FromWide(platform::Utf16ToWide(units), platform::kCodePageUtf8);
    }
    return all;
  }
  std::string Listing() const {
    std::string out = "---- log folder\n";
    for (const auto& f : fs::recursive_directory_iterator(inst.root() / "log"))
      out += f.path().string() + " " + (f.is_regular_file() ? std::to_string(f.file_size()) : "") + "\n";
    return out;
  }
  // Whether the main window's header shows LoginDesk's trade button with
  // the text (the one ready login's user, or its text for none) within
  // the wait: the button reads LoginDesk's own copy of the logins, which
  // its UI thread reloads as it applies a login's state.
  bool WaitForHeader(const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Ask("seenlogin header " + text, "seenlogin header") != "seenlogin header none") return true;
    }
    return false;
  }
  bool WaitForDeskLog(const std::string& text, int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
      if (DeskLog().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(LoginDeskChain, StoredAccountsLoadAndTheTimedLoginReachesTheReadyState) {
  if (MacText().empty()) GTEST_SKIP() << "no network adapter with an address";
  // The stored quote account went out when the pipe registered.
  EXPECT_TRUE(inst.WaitFor("lk quotelogin 1 0")) << Recent() << inst.Logs();
  // A 31 s tick in one of the two minutes sends the timed login of the
  // stored account with the password of its key file; it becomes ready.
  bool ready = false;
  const std::string prefix = "lk loginstate 10001 ";
  for (std::size_t i = 0; !ready;) {
    if (i == inst.Seen().size() && inst.Until(prefix, std::chrono::seconds(120)).empty()) break;
    for (; i < inst.Seen().size() && !ready; ++i) {
      if (inst.Seen()[i].rfind(prefix, 0) != 0) continue;
      std::istringstream in(inst.Seen()[i].substr(prefix.size()));
      std::string sign;
      int state = 0;
      in >> sign >> state;
      ready = state == 8;
    }
  }
  ASSERT_TRUE(ready) << Recent() << inst.Logs();
  EXPECT_NE(inst.Logs().find("login of 10001 accepted"), std::string::npos);
  // The probe heard the ready state from ClientLink's reader thread; LoginDesk
  // applies it on the UI thread from a posted notice, which a client ended
  // at once would never take. The header's trade button showing the user
  // says it was applied (the account's state and its log line come in the
  // same step, before the button's logins are reloaded).
  ASSERT_TRUE(WaitForHeader("10001", 60)) << Recent();
  // LoginDesk's log is complete once the client has ended.
  inst.Stop();
  EXPECT_TRUE(inst.ClientEndedItself()) << "a client killed after the wait flushes no log";
  const std::string log = DeskLog();
  EXPECT_NE(log.find("[Account Load] 1 accounts: 10001(saved password)"), std::string::npos) << log << Listing();
  EXPECT_NE(log.find(platform::FromWide(L"定时登录: UserNo 10001", platform::kCodePageUtf8)), std::string::npos) << log;
  const std::size_t at = log.find("[Account] 10001 state 2: ");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("SimFront", at), std::string::npos) << log;
  ExpectNoSecretInLogs({"sim123456", "demo1234"}, false);
}

}  // namespace

namespace {

// The login window in the whole chain, on an installation without stored
// accounts whose start shows the login window: a login from the window
// refused by simfront, then one that reaches the ready state, and the
// account it leaves for the next start; the quote login; the trade button's
// reconnect; a forced password change. simfront's accounts take any
// application identity here: the client sends its own, which the shipped
// settings' AppID lines of 10002 would refuse.
void ShowLoginAtStart(e2e::Installation& inst) {
  std::ofstream(inst.root() / "config/MainShell/Options.ini", std::ios::trunc) << "[MainShell]\nStartLogin=1\n";
  const fs::path ini = inst.root() / "config/simfront/simfront.ini";
  std::ifstream in(ini);
  std::string kept, line;
  while (std::getline(in, line))
    if (line.rfind("AppID=", 0) != 0) kept += line + "\n";
  in.close();
  std::ofstream(ini, std::ios::trunc) << kept;
}

// Text `number` of a module's language file (simplified Chinese), UTF-8.
std::string LangText(const e2e::Installation& inst, const std::string& module, int number) {
  std::ifstream in(inst.root() / ("config/LangPack/LangPack." + module + ".txt"), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() >= 2) bytes.erase(0, 2);
  const std::u16string units(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  std::istringstream lines(platform::FromWide(platform::Utf16ToWide(units), platform::kCodePageUtf8));
  const std::string key = "\"" + std::to_string(number) + "\",\"";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size(), line.find('"', key.size()) - key.size());
  }
  return "(no text " + std::to_string(number) + ")";
}

// Text `number` of LoginDesk's language file, spaces as '_' as the probe's
// read-outs write them.
std::string DeskText(const e2e::Installation& inst, int number) {
  std::string text = LangText(inst, "LoginDesk", number);
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

class LoginWindowChain : public LoginDeskChain {
 protected:
  static void SetUpTestSuite() { StartSuite(ShowLoginAtStart); }

  // The texts the shown login window of that title draws (LoginDesk's text
  // 21 the trade login's, 62 the quote login's), once one of them holds
  // `part`: the runs joined by '|' (the last read when none came).
  std::string WaitForDrawn(int title, const std::string& part, int seconds = 60) {
    std::string last;
    for (int i = 0; i < seconds * 10; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      last = "|";
      for (const e2e::Seen& run :
           e2e::SeenItems(Ask("seen runs LoginDesk " + std::to_string(title), "seen runs"), "seen runs "))
        last += run.text + "|";
      if (last.find(part) != std::string::npos) return last;
    }
    ADD_FAILURE() << "no \"" << part << "\" drawn in " << last;
    return last;
  }
  // The texts the shown password dialog draws (LoginDesk's text 51 its
  // title), joined by '|'.
  std::string PasswordDialogDrawn() {
    std::string drawn = "|";
    for (const e2e::Seen& run : e2e::SeenItems(Ask("seen runs LoginDesk 51", "seen runs"), "seen runs "))
      drawn += run.text + "|";
    return drawn;
  }
  // No login window on the desktop (after a wait).
  void WaitForNoWindow(int seconds = 60) { WaitForReadout("form", "ld form none", seconds); }
  // Whether the shown window of that title draws text in its masked edit
  // (its password: a run inside the edit's box, of the mask only), as the
  // trader sees the edit filled or empty.
  bool MaskedEditFilled(int title) {
    const std::string window = "LoginDesk " + std::to_string(title);
    const std::vector<e2e::Seen> edits = e2e::SeenItems(Ask("seen edits " + window, "seen edits"), "seen edits ");
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen runs " + window, "seen runs"), "seen runs ");
    for (const e2e::Seen& edit : edits) {
      if (edit.text != "*") continue;
      for (const e2e::Seen& run : runs)
        if (edit.Holds(run) && !run.text.empty() && run.text.find_first_not_of('*') == std::string::npos) return true;
    }
    return false;
  }
  // The main window's header button of LoginDesk's quote login, as the
  // trader finds it: the header text it shows (the quote user, or its text
  // for none, 139), the box of that text; an empty box while none shows.
  e2e::Seen QuoteButton(const std::vector<std::string>& texts) {
    e2e::Seen box;
    for (const std::string& text : texts) {
      const std::string at = Ask("seenlogin header " + text, "seenlogin header");
      if (std::sscanf(at.c_str(), "seenlogin header %d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) == 4) {
        box.text = text;
        return box;
      }
    }
    return {};
  }
  std::vector<std::string> QuoteButtonTexts(const std::vector<std::string>& users) {
    std::vector<std::string> texts = users;
    texts.push_back(LangText(inst, "LoginDesk", 139));
    return texts;
  }
  // A click on the quote button (its text's middle): whether it went in.
  bool ClickQuoteButton(const std::vector<std::string>& users) {
    const e2e::Seen button = QuoteButton(QuoteButtonTexts(users));
    if (button.w == 0) return false;
    inst.Send("click " + std::to_string(button.x + button.w / 2) + " " + std::to_string(button.y + button.h / 2));
    return true;
  }
  // The colour of the quote button's badge (right of its text, drawn once a
  // quote user is in): "RRGGBB", "none" without the button.
  std::string QuoteBadge(const std::string& user) {
    const e2e::Seen button = QuoteButton({user});
    if (button.w == 0) return "none";
    return Ask("seenlogin pixel " + std::to_string(button.x + button.w + 7) + " " +
                   std::to_string(button.y + button.h / 2),
               "seenlogin pixel")
        .substr(16);
  }
  // No login window: MainShell's choice at each start of the installation
  // (a window at the first ready step without a trade login, asked for on
  // the UI thread before the probe answers its next command) made, and a
  // window open now closed by its close glyph.
  void CloseStartWindow() {
    const auto starts = std::count(inst.Seen().begin(), inst.Seen().end(), std::string("ready"));
    long chosen = 0;
    for (int i = 0; i < 600 && chosen < starts; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::ifstream in(inst.root() / "log/MainShell.log");
      chosen = 0;
      for (std::string line; std::getline(in, line);)
        chosen += line.find("login window at start") != std::string::npos ||
                  line.find("asking for the login window") != std::string::npos;
    }
    ASSERT_GE(chosen, starts) << "MainShell made no choice of the login window at start";
    if (Ask("ld form", "ld form") != "ld form none") {
      EXPECT_EQ(Ask("ld click 630 20", "ld click"), "ld click sent");  // the close glyph
      WaitForNoWindow(10);
    }
  }
  // The probe's read-out `verb` ("ld <verb>") once `part` shows in it.
  std::string WaitForReadout(const std::string& verb, const std::string& part, int seconds = 60) {
    std::string last;
    for (int i = 0; i < seconds * 10; ++i) {
      last = Ask("ld " + verb, "ld " + verb);
      if (last.find(part) != std::string::npos) return last;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "no \"" << part << "\" in " << last;
    return last;
  }
  // The first shown edit's text of an "ld form" reading (the user edit of
  // the single panel).
  static std::string FirstEdit(const std::string& form) {
    const std::string edits = e2e::Field(form, "edits");
    return edits.substr(0, edits.find('|'));
  }
  // The trade button's timer ticks so far.
  int ReconnectTicks() { return std::atoi(e2e::Field(Ask("ld reconnect", "ld reconnect"), "ticks").c_str()); }
  // simfront's count of `request` from `user`'s sessions.
  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // The login window of the trade kind shown on the desktop (opened when
  // none is), its single panel's user and password edits emptied. A click
  // and keys sent before the window shows are lost and the start account
  // stays in the user edit (a login typed after it then goes out as
  // "1000110001"): the edits are erased until the window's first edit, the
  // user's, shows empty.
  void OpenEmptyTradeWindow() {
    if (Ask("ld form", "ld form") == "ld form none") {
      inst.Send("ld show");
      ASSERT_FALSE(inst.Line("ld show ").empty());
    }
    WaitForReadout("form", "ld form trade ");
    EmptyTradeEdits();
  }
  // The single panel's user and password edits of the open login window
  // emptied: erased until the window's control tree shows the user edit
  // empty.
  void EmptyTradeEdits() {
    std::string window;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      for (const char* at : {"259 212", "259 253"}) Erase("ld ", at);
      window = Ask("ld form", "ld form");
      if (FirstEdit(window) == "-") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "the user edit was not emptied: " << window;
  }
  // A click at `at` ("x y") of the form the probe prefix `to` ("ld " the
  // login window, "ld pw " the password dialog) sends input to, then the
  // clicked edit's text erased from its end.
  void Erase(const std::string& to, const std::string& at) {
    EXPECT_EQ(Ask(to + "click " + at, to + "click"), to + "click sent");
    EXPECT_EQ(Ask(to + "key 35", to + "key"), to + "key sent");  // End
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Ask(to + "key 8", to + "key"), to + "key sent");
  }
  // Text typed at `at` of the form of prefix `to`.
  void TypeAt(const std::string& to, const std::string& at, const std::string& text) {
    EXPECT_EQ(Ask(to + "click " + at, to + "click"), to + "click sent");
    EXPECT_EQ(Ask(to + "text " + text, to + "text"), to + "text sent");
  }
  // The sign (hex) of the latest ready report of `user`'s login.
  std::string ReadySign(const std::string& user) const {
    const std::string prefix = "lk loginstate " + user + " ";
    for (std::size_t i = inst.Seen().size(); i-- > 0;) {
      std::istringstream in(inst.Seen()[i].rfind(prefix, 0) == 0 ? inst.Seen()[i].substr(prefix.size()) : "");
      std::string sign;
      int state = 0;
      if (in >> sign >> state && state == 8) return sign;
    }
    return {};
  }
  // No login up (the window's first account, logged in, would be logged
  // out by its login button instead): whether one was.
  bool LogOutAll() {
    const bool loggedIn = Ask("ld tradeready", "ld tradeready") == "ld tradeready 1";
    if (!loggedIn) return false;
    for (const char* user : {"10001", "10002"})
      if (const std::string ready = ReadySign(user); !ready.empty())
        Ask("lk tlogout " + std::string(user) + " " + ready, "lk tlogout");
    WaitForReadout("tradeready", "ld tradeready 0");
    return true;
  }
  // User and password typed into the single panel, then Enter. The user
  // edit lies at (159, 195) of the window, 338 x 34, the password edit 41
  // below it.
  void TypeLogin(const std::string& user, const std::string& password) {
    EXPECT_EQ(Ask("ld click 259 212", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text " + user, "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text " + password, "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
  }
  // Whether the login of `user` reported after index `since` left the ready
  // state and then came back to it within `wait`.
  bool ReadyAfterLoss(const std::string& user, std::size_t since, std::chrono::seconds wait) {
    const std::string prefix = "lk loginstate " + user + " ";
    const auto until = std::chrono::steady_clock::now() + wait;
    bool lost = false;
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || inst.Until(prefix, left).empty()) return false;
      }
      const std::string& line = inst.Seen()[i];
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size()));
      std::string sign;
      int state = 0;
      in >> sign >> state;
      const bool connected = state == 8 && e2e::Field(line, "ok") != "0";
      if (!connected)
        lost = true;
      else if (lost)
        return true;
    }
  }
  // The state of the login of `user` that follows index `since` and is not
  // a step in between (8 ready, or a refusal): -1 when none came.
  int LoginEnd(const std::string& user, std::size_t since) {
    const std::string prefix = "lk loginstate " + user + " ";
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && inst.Until(prefix).empty()) return -1;
      const std::string& line = inst.Seen()[i];
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size()));
      std::string sign;
      int state = 0;
      in >> sign >> state;
      if (state == 8 || std::atoi(e2e::Field(line, "error").c_str()) != 0) return state;
    }
  }
  // A shipped site stored for `user`: the window shows it (its name holding
  // `siteText`, drawn to `shot`), and user/sim123456 typed into it walks the
  // site's gateway to ready.
  void SiteLogsInToReady(const std::string& siteAddrNo, const std::string& siteText, const std::string& user,
                         const std::string& shot) {
    SingleTradeLoginWindow();
    WriteBytes(inst.root() / "config/LoginDesk.Account.pri",
               "[MultiAccount]\r\nAccount1=" + siteAddrNo + "|01|" + user + "|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n");
    std::string why;
    std::size_t since = inst.Seen().size();
    ASSERT_TRUE(inst.Restart(&why)) << why;
    ASSERT_TRUE(inst.WaitFor("lk state 10", since)) << inst.Logs();
    // The site box (after the company box) shows the stored site.
    const std::string window = SingleTradeLoginWindow();
    EXPECT_NE(e2e::Field(window, "boxes").find(siteText), std::string::npos) << window;
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path shots = folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::current_path();
    EXPECT_EQ(Ask("ld png " + (shots / shot).string(), "ld png"), "ld png 1");
    ASSERT_NO_FATAL_FAILURE(EmptyTradeEdits());
    since = inst.Seen().size();
    TypeLogin(user, "sim123456");
    ASSERT_EQ(LoginEnd(user, since), 8) << Recent() << inst.Logs();
    WaitForReadout("form", "ld form none");
    EXPECT_EQ(Ask("ld tradeready", "ld tradeready"), "ld tradeready 1");
  }
};
using UfxEtfLoginWindowChain = LoginWindowChain;
using UfxLoginWindowChain = LoginWindowChain;

TEST_F(LoginWindowChain, TheStartShowsTheWindowAndALoginFromItIsRefusedThenReady) {
  // The first ready step without a trade login shows the single panel with
  // the first site of the catalogue and the shipped start account (the
  // window as the desktop and its control tree show it).
  std::string window = SingleTradeLoginWindow();
  EXPECT_NE(e2e::Field(window, "boxes").find("SimFront"), std::string::npos) << window;
  EXPECT_EQ(FirstEdit(window), "10001") << window;
  EXPECT_EQ(Ask("ld tradeready", "ld tradeready"), "ld tradeready 0");

  // Refused by simfront: the account fails with simfront's text, the window stays.
  ASSERT_EQ(inst.Control("refuse-login 10001 3"), "OK");
  std::size_t since = inst.Seen().size();
  ASSERT_NO_FATAL_FAILURE(EmptyTradeEdits());
  TypeLogin("10001", "sim123456");
  EXPECT_NE(LoginEnd("10001", since), 8) << Recent();
  const std::string drawn = WaitForDrawn(21, platform::FromWide(L"不合法的登录", platform::kCodePageUtf8));
  EXPECT_NE(drawn.find(platform::FromWide(L"不合法的登录", platform::kCodePageUtf8)), std::string::npos) << drawn;
  window = Ask("ld form", "ld form");
  EXPECT_EQ(FirstEdit(window), "10001") << window;

  // Accepted: ClientLink's login is ready, the window closes.
  ASSERT_EQ(inst.Control("clear"), "OK");
  since = inst.Seen().size();
  EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
  EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
  ASSERT_EQ(LoginEnd("10001", since), 8) << Recent() << inst.Logs();
  WaitForNoWindow();
  EXPECT_EQ(Ask("ld tradeready", "ld tradeready"), "ld tradeready 1");
  const fs::path file = inst.root() / "config/LoginDesk.Account.pri";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(file, std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(saved.find("Account1=SimFront|01|10001|1|SIM|0|0|0|0|0"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Page=0"), std::string::npos) << saved;

  // The whole installation again: the window shows the account.
  std::string why;
  since = inst.Seen().size();
  ASSERT_TRUE(inst.Restart(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", since)) << inst.Logs();
  window = SingleTradeLoginWindow();
  EXPECT_EQ(FirstEdit(window), "10001") << window;
}

// The quote login window against simfront's quote server: a wrong password
// keeps the window open with the message of the code (simfront's 1004
// reaches the client as 10001, text 81; a refusal with 10006 is text 138),
// and a stored user "test" leaves both edits empty the next time the window
// opens.
// The shipped X-One site: the window shows it for the stored account, and
// 10001/sim123456 typed into it walks XOneGateway's login to ready through
// simfront's X-One front; the window closes and the main window is there.
using XOneLoginWindowChain = LoginWindowChain;
using KingstarLoginWindowChain = LoginWindowChain;

TEST_F(XOneLoginWindowChain, TheXOneSiteLogsInToReady) {
  SiteLogsInToReady("SimFrontXOne", "X-One", "10001", "xone-login.png");
  const char* folder = std::getenv("KORVANE_SCREENSHOTS");
  const fs::path shots = folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::current_path();
  EXPECT_EQ(Ask("qf png " + (shots / "xone-main.png").string(), "qf png"), "qf png 1");
}

// The shipped Kingstar site: the window shows it for the stored account,
// and 10001/sim123456 typed into it walks KingstarGateway's login to ready
// through simfront's Kingstar front.
TEST_F(KingstarLoginWindowChain, TheKingstarSiteLogsInToReady) {
  SiteLogsInToReady("SimFrontKingstar", "Kingstar", "10001", "kingstar-login.png");
}

// The shipped UFX futures site: 10001 through HundsunGateway on simfront's
// UFX front.
TEST_F(UfxLoginWindowChain, TheUfxFuturesSiteLogsInToReady) {
  SiteLogsInToReady("SimFrontUfx", "SimFront_UFX", "10001", "ufx-login.png");
}

// The shipped UFX stock-option site: the option account 20001 through
// UfxEtfGateway on simfront's UFX front (its stock-option counter).
TEST_F(UfxEtfLoginWindowChain, TheUfxOptionSiteLogsInToReady) {
  // (The window's read-out writes the site name's blanks as '_'.)
  SiteLogsInToReady("SimFrontUfxEtf", "SimFront_UFX_ETF_options", "20001", "ufxetf-login.png");
}

TEST_F(LoginWindowChain, AWrongQuotePasswordKeepsTheWindowAndAStoredTestUserIsNotShown) {
  ASSERT_NO_FATAL_FAILURE(CloseStartWindow());
  ASSERT_TRUE(ClickQuoteButton({"demo"})) << "no quote button in the header\n" << Recent();
  WaitForReadout("form", "ld form quote ");
  // The quote panel's user edit lies at (159, 131) of the window, 338 x 34,
  // the password edit 43 below it.
  Erase("ld ", "259 148");
  TypeAt("ld ", "259 148", "demo");
  Erase("ld ", "259 191");
  TypeAt("ld ", "259 191", "wrong12");
  // The message the window shows for the client's code of the refusal.
  const struct {
    const char* fault;  // simfront's control command, or none
    int code;           // the client's
    std::string message;
  } cases[] = {{nullptr, 10001, LangText(inst, "LoginDesk", 81)},
               {"quote-refuse-login demo 10006", 10006, LangText(inst, "LoginDesk", 138)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    if (c.fault != nullptr) ASSERT_EQ(inst.Control(c.fault), "OK");
    EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
    const std::string drawn = WaitForDrawn(62, c.message);
    EXPECT_NE(drawn.find("|" + c.message + "|"), std::string::npos) << drawn;
    const std::string window = Ask("ld form", "ld form");
    EXPECT_EQ(window.rfind("ld form quote ", 0), 0u) << "the window stays: " << window;
    EXPECT_EQ(FirstEdit(window), "demo") << window;
    EXPECT_TRUE(MaskedEditFilled(62)) << "the password stays typed: " << Ask("seen edits LoginDesk 62", "seen edits");
  }
  ASSERT_EQ(inst.Control("quote-refuse-login demo 0"), "OK");
  EXPECT_NE(QuoteBadge("demo"), "F4C72E") << "not authenticated";

  // Closing saves the edits: the user "test" is stored, and not shown.
  Erase("ld ", "259 148");
  TypeAt("ld ", "259 148", "test");
  EXPECT_EQ(Ask("ld click 630 20", "ld click"), "ld click sent");
  WaitForNoWindow(10);
  ASSERT_TRUE(ClickQuoteButton({"demo", "test"})) << "no quote button in the header\n" << Recent();
  const std::string window = WaitForReadout("form", "ld form quote ");
  EXPECT_EQ(FirstEdit(window), "-") << window;
  EXPECT_EQ(e2e::Field(window, "masked"), "1") << window;
  EXPECT_FALSE(MaskedEditFilled(62)) << "the password edit empty: " << Ask("seen runs LoginDesk 62", "seen runs");
  EXPECT_EQ(Ask("ld click 630 20", "ld click"), "ld click sent");
  WaitForNoWindow(10);
  ExpectNoSecretInLogs({"wrong12"});
}

// The quote kind of the login window, opened from the quote button of the
// main window's header: simfront's quote server takes demo / demo1234, the
// window closes and the button shows the user with a gold badge.
TEST_F(LoginWindowChain, TheQuoteButtonOpensTheQuoteLoginAndItsBadgeTurnsGold) {
  // The start's login window would take the click on the quote button.
  ASSERT_NO_FATAL_FAILURE(CloseStartWindow());
  ASSERT_TRUE(ClickQuoteButton({"demo", "test"})) << "no quote button in the header\n" << Recent();
  WaitForReadout("form", "ld form quote ");
  // The quote panel's user edit lies at (159, 131) of the window, 338 x 34,
  // the password edit 43 below it.
  Erase("ld ", "259 148");
  TypeAt("ld ", "259 148", "demo");
  Erase("ld ", "259 191");
  TypeAt("ld ", "259 191", "demo1234");
  EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
  WaitForNoWindow();
  // The button shows the user, its badge gold.
  std::string badge;
  for (int i = 0; i < 100 && badge != "F4C72E"; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    badge = QuoteBadge("demo");
  }
  EXPECT_EQ(badge, "F4C72E") << "palette entry 27: the quote login is authenticated";
  ExpectNoSecretInLogs({"demo1234"});
}

// A login of the window whose trade link simfront drops is logged in again,
// without the window, by the trade button's timer: the drop makes it a
// candidate, and the first tick (15 to 30 s after the drop) sends the login.
TEST_F(LoginWindowChain, ADroppedLoginIsLoggedInAgainByTheTradeButtonsTimer) {
  // The start's login window, or one opened again after the suite's other
  // cases, its edits emptied first.
  ASSERT_NO_FATAL_FAILURE(OpenEmptyTradeWindow());
  std::size_t since = inst.Seen().size();
  TypeLogin("10001", "sim123456");
  ASSERT_EQ(LoginEnd("10001", since), 8) << Recent() << inst.Logs();
  WaitForNoWindow();

  since = inst.Seen().size();
  const auto dropped = std::chrono::steady_clock::now();
  ASSERT_EQ(inst.Control("drop 10001"), "OK dropped 1");
  // The drop reaches the client as a lost login, then the timer's login
  // makes it ready again.
  ASSERT_TRUE(ReadyAfterLoss("10001", since, std::chrono::seconds(75))) << Recent() << DeskLog();
  const auto waited = std::chrono::steady_clock::now() - dropped;
  EXPECT_GE(waited, std::chrono::milliseconds(14500)) << "the login waits for the timer's first tick";
  EXPECT_EQ(Ask("ld form", "ld form"), "ld form none") << "a silent login opens no window";
  EXPECT_EQ(Ask("ld tradeready", "ld tradeready"), "ld tradeready 1");
}

// The trade button's reconnect against simfront's refusal and the user's
// logout, its timer period injected (1 s): a login refused after a drop
// with CTP's blocking error 3 stays a candidate but is not tried again
// until a login succeeds; a login the user logged out (error 1) never
// becomes a candidate. In a suite of its own that runs LoginDesk's test
// build (it is on e2e::kLoginDeskReadOutSuites): the case sets the timer's
// period and reads its ticks, candidates, blocked and logged-out logins
// through that build's read-outs; the shipped plug-in shows a trader none
// of them, and its period is a random 15 to 30 s.
using LoginReconnectChain = LoginWindowChain;

TEST_F(LoginReconnectChain, ABlockedLoginIsNotRetriedAndALoggedOutOneNeverIs) {
  EXPECT_EQ(Ask("ld period 1000", "ld period"), "ld period set");
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
  } periodBack{[this] { Ask("ld period 0", "ld period"); }};  // the random period again
  // 10001 ready, no login window open (the reconnect waits while one is).
  if (Ask("ld tradeready", "ld tradeready") != "ld tradeready 1") {
    ASSERT_NO_FATAL_FAILURE(OpenEmptyTradeWindow());
    const std::size_t since = inst.Seen().size();
    TypeLogin("10001", "sim123456");
    ASSERT_EQ(LoginEnd("10001", since), 8) << Recent() << inst.Logs();
  }
  WaitForNoWindow();

  ASSERT_EQ(inst.Control("refuse-login 10001 3"), "OK");
  const int logins = Requests("10001", "ReqUserLogin");
  ASSERT_EQ(inst.Control("drop 10001"), "OK dropped 1");
  std::string state = WaitForReadout("reconnect", "blocked 10001 ");
  EXPECT_EQ(Requests("10001", "ReqUserLogin"), logins + 1) << "the first tick's login, refused";
  // Two more ticks: the blocked candidate is kept, its attempts not counted
  // on, and not tried.
  const std::string candidates = e2e::Field(state, "candidates");
  EXPECT_EQ(candidates.rfind("10001:", 0), 0u) << state;
  const int ticks = std::atoi(e2e::Field(state, "ticks").c_str());
  for (int i = 0; i < 600 && ReconnectTicks() < ticks + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  state = Ask("ld reconnect", "ld reconnect");
  EXPECT_GE(std::atoi(e2e::Field(state, "ticks").c_str()), ticks + 2) << state;
  EXPECT_EQ(e2e::Field(state, "candidates"), candidates) << state;
  EXPECT_EQ(e2e::Field(state, "blocked"), "10001") << state;
  EXPECT_EQ(Requests("10001", "ReqUserLogin"), logins + 1) << "a blocked login is not retried";

  // A success clears the block; the ready login is no candidate any more.
  ASSERT_EQ(inst.Control("clear"), "OK");
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  WaitForReadout("reconnect", "candidates - blocked - ");

  // The user's logout: the login is no candidate, the timer's tick sends nothing.
  const int before = Requests("10001", "ReqUserLogin");
  const int ticksBefore = ReconnectTicks();
  EXPECT_EQ(Ask("lk tlogout 10001 " + sign, "lk tlogout"), "lk tlogout 0");
  WaitForReadout("reconnect", "loggedout 10001");
  for (int i = 0; i < 600 && ReconnectTicks() <= ticksBefore; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  state = Ask("ld reconnect", "ld reconnect");
  EXPECT_GT(std::atoi(e2e::Field(state, "ticks").c_str()), ticksBefore) << state;
  EXPECT_EQ(e2e::Field(state, "candidates"), "-") << state;
  EXPECT_EQ(Requests("10001", "ReqUserLogin"), before) << "a logout is never retried";
}

// A login simfront refuses with 140 (the password must be changed): the
// login window's password dialog opens on its intro for 10002, takes the
// new password and sends it with the repeated login ('Y'); simfront takes
// the change, and the login with the new password becomes ready. (The
// installation is the suite's own: simfront's shipped password comes back
// with the next one.)
TEST_F(LoginWindowChain, AForcedPasswordChangeSendsTheNewPasswordAndItLogsIn) {
  const bool loggedIn = LogOutAll();
  ASSERT_EQ(inst.Control("refuse-login 10002 140"), "OK");
  ASSERT_NO_FATAL_FAILURE(OpenEmptyTradeWindow());
  // LoginDesk has heard of the logout too: its header button shows no login
  // (its text 61).
  if (loggedIn) EXPECT_TRUE(WaitForHeader(LangText(inst, "LoginDesk", 61), 60)) << Recent();
  const int changes = Requests("10002", "ReqUserPasswordUpdate");
  TypeLogin("10002", "sim123456");
  // The login window's dialog on its intro (360 x 220, the change a login
  // asks for only), with the refusal's message.
  WaitForReadout("pwform", "ld pwform open size 360x220 ");
  const std::string drawn = PasswordDialogDrawn();
  EXPECT_NE(drawn.find("|" + LangText(inst, "LoginDesk", 140) + "|"), std::string::npos) << drawn;
  // The dialog's form: the intro's confirm at (40, 159), 130 x 31; then
  // the new and repeat edits at (30, 128) and (30, 168), 302 x 25, and the
  // confirm button at (40, 210).
  EXPECT_EQ(Ask("ld pw click 105 174", "ld pw click"), "ld pw click sent");
  const std::string edits = AskUntil("ld pwform", "ld pwform", [](const std::string& l) {
    return l.rfind("ld pwform open ", 0) == 0 && l.rfind("ld pwform open size 360x220 ", 0) != 0;
  });
  // Past the intro, the dialog's account box shows the account.
  const std::string account = PasswordDialogDrawn();
  EXPECT_NE(account.find("|10002|"), std::string::npos) << edits << "\n" << account;
  TypeAt("ld pw ", "181 140", "sim654321");
  TypeAt("ld pw ", "181 180", "sim654321");
  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("ld pw click 105 225", "ld pw click"), "ld pw click sent");
  WaitForReadout("pwform", "ld pwform none");
  // simfront changes the password; the login reports it (-3): log in again.
  EXPECT_EQ(LoginEnd("10002", since), 2) << Recent();
  EXPECT_EQ(Requests("10002", "ReqUserPasswordUpdate"), changes + 1);
  since = inst.Seen().size();
  Erase("ld ", "259 253");
  TypeAt("ld ", "259 253", "sim654321");
  EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
  ASSERT_EQ(LoginEnd("10002", since), 8) << Recent() << inst.Logs();
  WaitForNoWindow();
  ExpectNoSecretInLogs({"sim123456", "sim654321"});
}

}  // namespace

namespace {

// The password dialog in the whole chain, on an installation of its own
// whose start shows the login window, with the installation's own
// LoginDesk: a change from the main window's menu takes the old password
// the account logged in with, and the new one logs in afterwards; keeping
// the password when a login must change it leaves the old one working. The
// windows are found on the desktop by their titles and read through their
// control trees (the menu's dialog is 360 x 258, the forced change's intro
// 360 x 220).
class PasswordChain : public LoginWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(ShowLoginAtStart); }

  // `user` and `password` typed into the login window's single panel: the
  // state the login ends in (8 ready).
  int LogInFromWindow(const std::string& user, const std::string& password) {
    OpenEmptyTradeWindow();
    const std::size_t since = inst.Seen().size();
    TypeLogin(user, password);
    return LoginEnd(user, since);
  }
  // The password of the logged-in `user` changed from the main window's
  // menu (menu 1, LoginDesk's command with text 50): old, new and repeat
  // typed into the dialog, its confirm button clicked, the box of the
  // success confirmed; the change of a trade password logs the account out.
  // With `shot`, the filled dialog is saved there as a PNG file first.
  void ChangeFromMenu(const std::string& user, const std::string& old, const std::string& fresh,
                      const std::string& shot = {}) {
    const int changes = Requests(user, "ReqUserPasswordUpdate");
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    inst.Send("open " + LangText(inst, "MainShell", 1));
    inst.Send("pick " + std::to_string(kMenuItem));
    const std::string dialog = WaitForReadout("pwform", "open size 360x258 ");
    ASSERT_EQ(dialog.rfind("ld pwform open size 360x258 ", 0), 0u)
        << "the menu's command " << kMenuItem << " (" << DeskText(inst, 50) << ") opens the dialog";
    // The old, new and repeat edits at (30, 88), (30, 128), (30, 168), 302 x
    // 25; the confirm button at (40, 210), 130 x 31.
    TypeAt("ld pw ", "181 100", old);
    TypeAt("ld pw ", "181 140", fresh);
    TypeAt("ld pw ", "181 180", fresh);
    if (!shot.empty()) EXPECT_EQ(Ask("ld pw png " + shot, "ld pw png"), "ld pw png 1");
    EXPECT_EQ(Ask("ld pw click 105 225", "ld pw click"), "ld pw click sent");
    int sent = -1;
    for (int i = 0; i < 100 && (sent = Requests(user, "ReqUserPasswordUpdate")) != changes + 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(sent, changes + 1) << "the change reached simfront; the dialog: " << Ask("ld pwform", "ld pwform")
                                 << " (text 47: " << DeskText(inst, 47) << ")";
    // simfront's answer shows the box of text 13; once it is confirmed, the
    // dialog closes and the account is logged out.
    bool boxed = false, out = false;
    for (int i = 0; i < 300 && !out; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!boxed && Windows() > 0) boxed = Ask("box enter", "box ") == "box sent";
      out = Ask("ld tradeready", "ld tradeready") == "ld tradeready 0";
    }
    EXPECT_TRUE(boxed) << "the box of the change";
    ASSERT_TRUE(out) << "logged out after the change";
    WaitForReadout("pwform", "none");
  }
  // LoginDesk's change-password command among menu 1's: LoginDesk adds its
  // login command and this one before ClickTrader adds its three.
  static constexpr int kMenuItem = 2;
};

TEST_F(PasswordChain, TheMenusChangeTakesTheOldPasswordAndTheNewOneLogsIn) {
  LogOutAll();
  ASSERT_EQ(LogInFromWindow("10002", "sim123456"), 8) << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  ASSERT_NO_FATAL_FAILURE(ChangeFromMenu("10002", "sim123456", "sim778899"));
  // The old password is refused now; the new one logs in.
  EXPECT_NE(LogInFromWindow("10002", "sim123456"), 8) << Recent();
  ASSERT_EQ(LogInFromWindow("10002", "sim778899"), 8) << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  // And back: 10002 keeps simfront's password for what runs after.
  ASSERT_NO_FATAL_FAILURE(ChangeFromMenu("10002", "sim778899", "sim123456"));
  ASSERT_EQ(LogInFromWindow("10002", "sim123456"), 8) << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  ExpectNoSecretInLogs({"sim123456", "sim778899"});
}

// The dialog on the shipped UFX site, on an installation of its own whose
// stored account is 10001 there: HundsunGateway changes the trade password
// at simfront's UFX front, which holds it for every front of simfront; the
// old password is refused from then on and the new one logs in.
class UfxPasswordChain : public PasswordChain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      ShowLoginAtStart(inst);
      WriteBytes(inst.root() / "config/LoginDesk.Account.pri",
                 "[MultiAccount]\r\nAccount1=SimFrontUfx|01|10001|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n");
    });
  }
};

TEST_F(UfxPasswordChain, TheMenusChangeThroughHundsunGatewayTakesTheNewPassword) {
  const std::string window = SingleTradeLoginWindow();
  EXPECT_NE(e2e::Field(window, "boxes").find("SimFront_UFX"), std::string::npos) << window;
  const char* folder = std::getenv("KORVANE_SCREENSHOTS");
  const fs::path shots = folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::current_path();
  EXPECT_EQ(Ask("ld png " + (shots / "ufx-login.png").string(), "ld png"), "ld png 1") << window;
  ASSERT_EQ(LogInFromWindow("10001", "sim123456"), 8) << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  EXPECT_EQ(inst.Control("request-count 10001 ufx:331100"), "OK 1") << "logged in through the UFX front";
  ASSERT_NO_FATAL_FAILURE(ChangeFromMenu("10001", "sim123456", "sim445566", (shots / "ufx-password.png").string()));
  EXPECT_EQ(inst.Control("request-count 10001 ufx:331101"), "OK 1");
  const std::string change = inst.Control("ufx-fields 10001 331101");
  EXPECT_NE(change.find(" password_type=2"), std::string::npos) << change;
  EXPECT_EQ(change.find("sim445566"), std::string::npos) << change;
  EXPECT_NE(LogInFromWindow("10001", "sim123456"), 8) << Recent();
  ASSERT_EQ(LogInFromWindow("10001", "sim445566"), 8) << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  ExpectNoSecretInLogs({"sim123456", "sim445566"});
}

// A login simfront refuses with 140: the dialog's intro offers "暂不修改"
// (text 40), which sends the repeated login ('Y') with the password the
// account logged in with as the new one. simfront takes the change, and the
// old password logs in.
TEST_F(PasswordChain, KeepingThePasswordInAForcedChangeLeavesTheOldOneWorking) {
  // Each case of the suite starts on a fresh start, no login up (the one
  // before ends by restarting the installation).
  ASSERT_EQ(Ask("ld tradeready", "ld tradeready"), "ld tradeready 0");
  ASSERT_EQ(inst.Control("refuse-login 10001 140"), "OK");
  ASSERT_NO_FATAL_FAILURE(OpenEmptyTradeWindow());
  const int changes = Requests("10001", "ReqUserPasswordUpdate");
  TypeLogin("10001", "sim123456");
  WaitForReadout("pwform", "open size 360x220 ");
  // The intro's "暂不修改" at (190, 159), 130 x 31.
  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("ld pw click 255 174", "ld pw click"), "ld pw click sent");
  WaitForReadout("pwform", "none");
  // simfront takes the change; the login reports it (-3): log in again.
  EXPECT_EQ(LoginEnd("10001", since), 2) << Recent();
  EXPECT_EQ(Requests("10001", "ReqUserPasswordUpdate"), changes + 1);
  since = inst.Seen().size();
  Erase("ld ", "259 253");
  TypeAt("ld ", "259 253", "sim123456");
  EXPECT_EQ(Ask("ld key 13", "ld key"), "ld key sent");
  ASSERT_EQ(LoginEnd("10001", since), 8) << "the old password still logs in\n" << Recent() << inst.Logs();
  WaitForReadout("form", "ld form none");
  ExpectNoSecretInLogs({"sim123456"});
}

// The search of the logs decodes each file by its encoding: a secret in a
// UTF-16 log (LoginDesk's) is found, which a search of the raw bytes misses.
TEST(LogSearch, FindsASecretInEachEncodingAndNothingInACleanLog) {
  const fs::path folder = fs::temp_directory_path() / ("korvane-logsearch-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "LoginDesk");
  const std::wstring line = L"[Account] 10001 密码 sim123456\r\n", clean = L"[Account] 10001 state 2\r\n";
  auto utf16 = [](const std::wstring& text, bool bom) {
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t u : platform::WideToUtf16(text)) {
      bytes.push_back(static_cast<char>(u & 0xFF));
      bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
  };
  const struct {
    const char* file;
    std::string bytes;
    bool holds;
  } cases[] = {
      {"LoginDesk/ErrorLog.log", utf16(line, true), true},
      {"NoMark.log", utf16(line, false), true},
      {"Clean.log", utf16(clean, true), false},
      {"Gbk.log", platform::FromWide(line, platform::kCodePageGbk), true},
      {"Utf8.log", platform::FromWide(line, platform::kCodePageUtf8), true},
  };
  for (const auto& c : cases) WriteBytes(folder / c.file, c.bytes);
  EXPECT_EQ(utf16(line, true).find("sim123456"), std::string::npos) << "the raw bytes hide it";
  const std::vector<std::string> found = e2e::LogsHolding({folder}, "sim123456");
  for (const auto& c : cases) {
    const bool listed = std::any_of(found.begin(), found.end(), [&](const std::string& f) {
      return f.rfind((folder / c.file).string() + ": ", 0) == 0;
    });
    EXPECT_EQ(listed, c.holds) << c.file;
  }
  // A non-ASCII secret is searched as text.
  EXPECT_EQ(e2e::LogsHolding({folder / "Gbk.log", folder / "LoginDesk"}, platform::FromWide(L"密码", platform::kCodePageUtf8))
                .size(),
            2u);
  fs::remove_all(folder);
}

}  // namespace
