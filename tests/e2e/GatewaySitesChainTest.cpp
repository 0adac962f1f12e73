// Each gateway family's shipped futures trade site, each case on an
// installation of its own: the site stored as the last login's and the
// client started again, the login window shows the site and its account; the
// password typed and the login button pressed log in. On page 2 the space
// bar brings the click-order window; the contract and one lot typed into its
// panel and the buy button clicked buy a lot that fills at simfront; a price
// at the day's lower limit typed and the buy button clicked again leave an
// order resting, and a double click on it in the window's own order list
// (its tab clicked) cancels it. The window's position page and page 2's
// funds view then show simfront's figures for the account, as simfront's
// control port gives them. Input goes in as a person gives it: pointer and
// keys through the toolkit's input path; the chain builds of ClickTrader and
// TradeViews only read their windows out.
//
// The stock-option sites go the same way but for the contract: the panel's
// contract box lists futures-like kinds only, so the trader opens the
// option quotes from the Window menu, chooses the exchange in their list
// when they show another, and clicks the option's cell in the T-quote: the
// click-order panel takes the option with the clicked price. Their chain
// builds of QuoteBoard and QuoteFrames only read the grid out and place the
// clicks.
//
// With KORVANE_SCREENSHOTS set to a folder, each site leaves
// site-<site>-clickorder.png and site-<site>-page2.png there (the option
// sites also site-<site>-optionquotes.png).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace gatewaysites {

namespace fs = std::filesystem;

// A shipped trade site and what is traded through it.
struct Site {
  const char* addrNo;      // the site's SiteAddrNo in the shipped access settings
  const char* shownText;   // what the login window's site box shows of it (blanks as '_')
  const char* user;        // simfront's account of the site's kind
  const char* typed;       // the contract as typed into the click-order panel
  const char* key;         // the client's code of that contract
  const char* instrument;  // simfront's instrument id of it
  const char* restPrice;   // the day's lower limit: a buy there rests
  // The counter's funds answer gives balances only, no margin or fee (the
  // Hundsun stock-option counter's): the funds view then shows simfront's
  // balance and available funds.
  bool balancesOnly = false;
};

// A case's name and its value in the listing: the site's own name.
void PrintTo(const Site& site, std::ostream* out) { *out << site.addrNo; }

// The stock options of simfront's fund 510050 on 20001: the June call
// listed at 0.15 (tick 0.0001), its lower limit 10 % below.
const Site kOptionSites[] = {
    {"SimFrontEtf", "SimFront_ETF_options", "20001", "", "SSE|O|510050M|2306C02700", "10005001", "0.1350"},
    {"SimFrontUfxEtf", "SimFront_UFX_ETF_options", "20001", "", "SSE|O|510050M|2306C02700", "10005001", "0.1350", true},
};

// Futures on 10001, its copper of earlier days already held.
const Site kSites[] = {
    {"SimFront", "SimFront", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontXOne", "X-One", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontUfx", "SimFront_UFX", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontKingstar", "Kingstar", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
};

// The installation as shipped (the login window at each start, the probe
// adding nothing to the windows, its own LoginDesk), with the chain builds
// of TradeViews and ClickTrader for their read-outs.
void SitesStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

// The number after " <key> " in a control-port answer ("OK margin 1 fee 2 ..."); NaN without it.
double Figure(const std::string& answer, const std::string& key) {
  const std::size_t at = answer.find(" " + key + " ");
  return at == std::string::npos ? std::nan("") : std::atof(answer.c_str() + at + key.size() + 2);
}

// A view's amount cell ("tv 102,000.00") as a number.
double Amount(const std::string& answer) {
  std::string digits = answer.substr(std::min<std::size_t>(3, answer.size()));
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::atof(digits.c_str());
}

// The value of `key=` in a line of words ("" when absent).
std::string Word(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return {};
}

class GatewaySitesChain : public e2e::Chain, public ::testing::WithParamInterface<Site> {
 protected:
  static void SetUpTestSuite() { StartSuite(&SitesStart); }

  // How the contract reaches the click-order panel: typed into its contract
  // box. The panel's last read-out.
  virtual std::string TakeContract(const Site& site) { return TypeContract(site); }
  void LogInFillOneAndCancelOne();

  // The site stored as the last login's, and the client (with ServiceHost
  // and simfront) started again: the login window then offers it.
  void StartOnSite(const Site& site) {
    // With every process ended (the client stores its files as it ends): a
    // fresh installation's workspace, not the pages the case before left.
    inst.Stop();
    fs::remove(inst.root() / "config/MainShell/Workspace.dat");
    std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
        << "[MultiAccount]\r\nAccount1=" << site.addrNo << "|01|" << site.user
        << "|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
    std::string why;
    ASSERT_TRUE(inst.Start(&why)) << why;
    ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  }

  // The password typed into the login window's password box and the login
  // button pressed (the box at (159, 236) of the window, 338 x 34; the
  // button at (159, 334), 336 x 31), again when no login starts (the window
  // found the password box empty: the keys came before the box had the
  // focus): the main window's read-out once it shows (a minute at most for
  // the login's start-up queries under the sanitizers).
  std::string LogInFromTheWindow(const std::string& user) {
    std::string main;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::size_t from = inst.Seen().size();
      EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
      EXPECT_EQ(Ask("ld text sim123456", "ld text"), "ld text sent");
      EXPECT_EQ(Ask("ld click 327 349", "ld click"), "ld click sent");
      // No login started after 10 s with the window still there: the
      // window refused it (while a login runs its button is disabled, so a
      // second press changes nothing).
      int looks = 0;
      bool unsent = false;
      main = AskUntil("mainstate", "mainstate", [&](const std::string& l) {
        if (l.rfind("mainstate shown 1", 0) == 0) return true;
        unsent = ++looks >= 100 && Lines("lk loginstate " + user + " ", from).empty() &&
                 Ask("ld form", "ld form") != "ld form none";
        return unsent;
      }, 600);
      if (!unsent) break;
    }
    return main;
  }

  // A real click on the tab of page `page`; the main window's read-out once it shows that page.
  std::string ClickPage(int page) {
    std::string tab;
    for (const std::string& c : Split(Ask("buttons", "buttons"), '|')) {
      const std::size_t blank = c.find_last_of(' ');
      if (blank != std::string::npos && c.substr(blank + 1) == std::to_string(page)) tab = c;
    }
    EXPECT_FALSE(tab.empty()) << "no tab of page " << page;
    inst.Send("open " + tab);
    return AskUntil("mainstate", "mainstate",
                    [&](const std::string& l) { return l.find(" page " + std::to_string(page)) != std::string::npos; });
  }

  // A frame of page 2 taken as a slot of the trade views' read-outs, once the page made it ("" when it never came).
  std::string PageFrame(const std::string& command) {
    const std::string made =
        AskUntil(command, "tv ", [](const std::string& l) { return l != "tv none" && l.size() > 3; });
    return made == "tv none" || made.size() <= 3 ? std::string() : Split(made.substr(3), ' ')[0];
  }

  // The long lots of `key` a positions list shows, once `done` holds (20 s at most).
  int ListedLots(const std::string& slot, const std::string& key, const std::function<bool(int)>& done) {
    int lots = 0;
    AskUntil("tv holdtabrows " + slot + " 0", "tv ", [&](const std::string& l) {
      lots = 0;
      std::istringstream in(l.substr(std::min<std::size_t>(3, l.size())));
      for (std::string item; in >> item;) {
        const std::vector<std::string> v = Split(item, ':');
        if (v.size() >= 3 && v[0] == key && v[1] == "B") lots += std::atoi(v[2].c_str());
      }
      return done(lots);
    });
    return lots;
  }
  // simfront's long lots of the user's instrument (-1 when it does not answer).
  int SimfrontLots(const Site& site) {
    const std::string answer = inst.Control(std::string("position ") + site.user + " " + site.instrument);
    return answer.rfind("OK long ", 0) == 0 ? std::atoi(answer.c_str() + 8) : -1;
  }

  // simfront's count of the user's fills of the day (-1 when it does not answer).
  int SimfrontFills(const std::string& user) {
    const std::string answer = inst.Control("fills " + user);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }

  // The fills the fills tab's table lists, the whole table (not only the
  // rows its page shows), its sum row not counted.
  int ListedFills(const std::string& slot) {
    const std::string answer = Ask("tv tabfills " + slot, "tv ");
    const std::size_t at = answer.find(" total ");
    const int rows = at == std::string::npos ? 0 : std::atoi(answer.c_str() + at + 7);
    return std::max(rows - 1, 0);
  }

  // The rows of an order list: per row the texts of its columns 0-9 (id, time, name, state, ...).
  std::vector<std::vector<std::string>> OrderList(const std::string& slot) {
    const std::vector<std::string> parts = Split(Ask("tv orderrows " + slot, "tv ").substr(3), ';');
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      std::vector<std::string> cells = Split(parts[i], '\t');
      if (cells.size() == 11) rows.push_back(std::move(cells));
    }
    return rows;
  }
  // The row (from 1) of order `id` once its state text is `state` (30 s at most, question boxes on the way
  // confirmed); 0 when it never was.
  int RowInState(const std::string& slot, const std::string& id, const std::string& state, int windows) {
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (windows >= 0 && Windows() > windows) Ask("box enter", "box ");
      const auto rows = OrderList(slot);
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][0] == id && rows[r][3] == state) return int(r) + 1;
    }
    return 0;
  }
  // The id of an order the list shows that `before` did not hold, once one
  // shows (question boxes on the way confirmed); empty when none came.
  std::string NewOrder(const std::string& slot, const std::set<std::string>& before, int windows) {
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) Ask("box enter", "box ");
      for (const auto& row : OrderList(slot))
        if (before.count(row[0]) == 0) return row[0];
    }
    return {};
  }
  std::set<std::string> OrderIds(const std::string& slot) {
    std::set<std::string> ids;
    for (const auto& row : OrderList(slot)) ids.insert(row[0]);
    return ids;
  }

  // The contract typed into the panel's contract box until the panel holds
  // it with a buy price (typed again while the freshly shown window has not
  // taken the keys yet); the panel's last read-out.
  std::string TypeContract(const Site& site) {
    std::string panel;
    for (int attempt = 0; attempt < 5 && e2e::Field(panel, "contract") != site.key; ++attempt) {
      EXPECT_EQ(Ask(std::string("ct window order type ") + site.typed, "ct window "), "ct window order typed");
      for (int i = 0; i < 200; ++i) {
        panel = Ask("ct window order state", "ct window ");
        const bool taken = e2e::Field(panel, "contract") == site.key;
        if ((taken && e2e::Field(panel, "buy") != "-") || (!taken && i >= 30)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    return panel;
  }

  // `text` typed into the panel's `box` ("price", "quantity") until the
  // panel's read-out `field` shows it, as a trader types again a key that
  // went astray while the box was taking the focus; the field's last text.
  std::string TypeInto(const std::string& box, const std::string& text, const std::string& field) {
    std::string shown;
    for (int attempt = 0; attempt < 5 && shown != text; ++attempt) {
      EXPECT_EQ(Ask("ct window order " + box + " " + text, "ct window "), "ct window order typed");
      shown = e2e::Field(AskUntil("ct window order state", "ct window ",
                                  [&](const std::string& l) { return e2e::Field(l, field) == text; }, 30),
                         field);
    }
    return shown;
  }

  // The screen's windows as PNG files named after `name` in `folder`.
  void Pictures(const fs::path& folder, const std::string& name) {
    if (Ask("ld form", "ld form") != "ld form none") Ask("ld png " + (folder / (name + "-login.png")).string(), "ld png");
    if (Ask("mainstate", "mainstate").rfind("mainstate shown 1", 0) == 0)
      Ask("qf png " + (folder / (name + ".png")).string(), "qf png");
    Ask("ct windowpng " + (folder / (name + "-clickorder.png")).string(), "ct windowpng");
  }
  void Screenshot(const std::string& name, bool clickOrder) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const std::string path = (fs::path(folder) / (name + ".png")).string();
    EXPECT_EQ(Ask((clickOrder ? "ct windowpng " : "qf png ") + path, clickOrder ? "ct windowpng" : "qf png"),
              clickOrder ? "ct windowpng 1" : "qf png 1");
  }
};

// What a failing site leaves beside the test's output: the screen's windows.
class SitePictures {
 public:
  SitePictures(std::function<void(const fs::path&, const std::string&)> take, std::string name)
      : take_(std::move(take)), name_(std::move(name)) {}
  ~SitePictures() {
    if (!::testing::Test::HasFailure()) return;
    take_(fs::current_path(), name_ + "-failed");
    std::cerr << "pictures of the screen: " << (fs::current_path() / (name_ + "-failed*.png")).string() << "\n";
  }

 private:
  std::function<void(const fs::path&, const std::string&)> take_;
  std::string name_;
};

void GatewaySitesChain::LogInFillOneAndCancelOne() {
  const Site& site = GetParam();
  const std::string user = site.user;
  const SitePictures pictures([this](const fs::path& f, const std::string& n) { Pictures(f, n); },
                              std::string("site-") + site.addrNo);
  ASSERT_NO_FATAL_FAILURE(StartOnSite(site));

  // ---- The login window shows the stored site and account; the password
  // typed and the login button pressed open the main window.
  const std::size_t since = inst.Seen().size();
  const std::string window = SingleTradeLoginWindow();
  ASSERT_TRUE(IsSingleTradeLogin(window)) << window << "\n" << Recent();
  EXPECT_NE(e2e::Field(window, "boxes").find(site.shownText), std::string::npos) << window;
  EXPECT_EQ(Split(e2e::Field(window, "edits"), '|')[0], user) << window;
  ASSERT_EQ(LogInFromTheWindow(user), "mainstate shown 1 page 1") << Recent() << inst.Logs();
  ASSERT_TRUE(ReadyAfter(user, since)) << Recent() << inst.Logs();

  // ---- Page 2's fills tab and funds view.
  ASSERT_EQ(ClickPage(2), "mainstate shown 1 page 2") << Recent();
  const std::string fillTab = PageFrame("tv matchframe 2"), fundSlot = PageFrame("tv fundframe 2");
  ASSERT_FALSE(fillTab.empty() || fundSlot.empty()) << "page 2 holds the fills tab and the funds view";
  // It lists the account's fills of the day as simfront holds them (the
  // day's tables may reach the client a moment after the login is ready).
  const int fillsBefore = SimfrontFills(user);
  ASSERT_GE(fillsBefore, 0);
  const std::string fillsListedBefore = AskUntil(
      "tv tabfills " + fillTab, "tv ", [&](const std::string&) { return ListedFills(fillTab) == fillsBefore; });
  ASSERT_EQ(ListedFills(fillTab), fillsBefore) << fillsListedBefore;

  // ---- The space bar brings the click-order window; the contract typed,
  // its order list's tab clicked.
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  ASSERT_EQ(AskUntil("ct window state", "ct window ", [](const std::string& l) { return l == "ct window exists 1 shown 1"; }),
            "ct window exists 1 shown 1")
      << Recent();
  const std::string panel = TakeContract(site);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(e2e::Field(panel, "contract"), site.key) << panel << "\n" << Recent();
  ASSERT_NE(e2e::Field(panel, "buy"), "-") << panel;
  EXPECT_EQ(e2e::Field(panel, "user"), user) << panel;
  ASSERT_EQ(TypeInto("quantity", "1", "lots"), "1") << Recent();
  // Its position page, shown first, lists simfront's lots of the contract.
  const std::string holdView = Ask("ct window hold view", "ct window ");
  ASSERT_EQ(holdView.rfind("ct window hold view ", 0), 0u) << holdView;
  const std::string holdTaken = Ask("tv holdtake " + holdView.substr(std::string("ct window hold view ").size()), "tv ");
  ASSERT_NE(holdTaken, "tv none");
  const std::string holdTab = holdTaken.substr(3);
  const int heldBefore = SimfrontLots(site);
  ASSERT_GE(heldBefore, 0);
  EXPECT_EQ(ListedLots(holdTab, site.key, [&](int lots) { return lots == heldBefore; }), heldBefore)
      << "simfront's lots before the order: " << Ask("tv holdtabrows " + holdTab + " 0", "tv ");
  const std::string view = Ask("ct window list view 1", "ct window ");
  ASSERT_EQ(view.rfind("ct window list view ", 0), 0u) << view;
  const std::string taken = Ask("tv ordertake " + view.substr(std::string("ct window list view ").size()), "tv ");
  ASSERT_NE(taken, "tv none");
  const std::string orders = taken.substr(3, taken.find(' ', 3) - 3);
  ASSERT_EQ(Ask("ct window list tab 1", "ct window "), "ct window list clicked");
  ASSERT_EQ(AskUntil("ct window list shown", "ct window ", [](const std::string& l) { return l == "ct window list shown 1"; }),
            "ct window list shown 1");
  const std::string filledText = Ask("tv statetext 6", "tv ").substr(3),
                    cancelledText = Ask("tv statetext 9", "tv ").substr(3);
  ASSERT_FALSE(filledText.empty() || cancelledText.empty());

  // ---- The buy button at the counter-party price: one lot filled, at
  // simfront, in the window's list and in page 2's fills tab.
  const int beside = Windows();  // the click-order window among them
  std::set<std::string> before = OrderIds(orders);
  ASSERT_EQ(Ask("ct window order buy", "ct window "), "ct window order pressed");
  const std::string bought = NewOrder(orders, before, beside);
  ASSERT_FALSE(bought.empty()) << "the order in the window's list\n" << Recent() << inst.Logs();
  EXPECT_GT(RowInState(orders, bought, filledText, beside), 0)
      << "filled: " << Ask("tv orderrows " + orders, "tv ") << "\n" << Recent();
  for (int i = 0; i < 300 && SimfrontLots(site) != heldBefore + 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(SimfrontLots(site), heldBefore + 1) << "simfront holds the fill";
  const std::string fills =
      AskUntil("tv tabfills " + fillTab, "tv ", [&](const std::string&) { return ListedFills(fillTab) == fillsBefore + 1; });
  EXPECT_EQ(ListedFills(fillTab), fillsBefore + 1) << fills << "\nbefore the order: " << fillsListedBefore;
  EXPECT_EQ(SimfrontFills(user), fillsBefore + 1) << "simfront's fills of the day";

  // ---- A buy at the day's lower limit rests: simfront holds back funds for it.
  const double availableBefore = Figure(inst.Control("funds " + user), "available");
  ASSERT_EQ(TypeInto("price", site.restPrice, "price"), site.restPrice) << Recent();
  before = OrderIds(orders);
  ASSERT_EQ(Ask("ct window order buy", "ct window "), "ct window order pressed");
  const std::string resting = NewOrder(orders, before, beside);
  ASSERT_FALSE(resting.empty()) << Recent();
  double availableResting = availableBefore;
  for (int i = 0; i < 300 && !(availableResting < availableBefore - 0.005); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    availableResting = Figure(inst.Control("funds " + user), "available");
  }
  EXPECT_LT(availableResting, availableBefore - 0.005) << "the resting buy holds funds at simfront";
  EXPECT_EQ(SimfrontLots(site), heldBefore + 1) << "and fills nothing";
  Screenshot(std::string("site-") + site.addrNo + "-clickorder", true);

  // ---- A double click on its row in the window's list cancels it (the
  // question confirmed when one comes): simfront frees the funds.
  std::string spot;
  for (int same = 0, i = 0; same < 3 && i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int row = 0;
    const auto rows = OrderList(orders);
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r][0] == resting) row = int(r) + 1;
    const std::string now = Ask("tv orderspot " + orders + " " + std::to_string(row), "tv ");
    same = now == spot && now.rfind("tv spot ", 0) == 0 ? same + 1 : 0;
    spot = now;
  }
  ASSERT_EQ(spot.rfind("tv spot ", 0), 0u) << spot << "\n" << Ask("tv orderrows " + orders, "tv ");
  ASSERT_EQ(Ask("ct window list dblclick " + spot.substr(8), "ct window "), "ct window list clicked");
  EXPECT_GT(RowInState(orders, resting, cancelledText, beside), 0)
      << "cancelled: " << Ask("tv orderrows " + orders, "tv ") << "\n" << Recent();
  double availableAfter = availableResting;
  for (int i = 0; i < 300 && std::abs(availableAfter - availableBefore) > 0.005; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    availableAfter = Figure(inst.Control("funds " + user), "available");
  }
  EXPECT_NEAR(availableAfter, availableBefore, 0.005) << "the cancel frees what the order held";
  EXPECT_EQ(SimfrontLots(site), heldBefore + 1);

  // ---- The window's position page (its tab clicked) lists the lot more
  // with simfront's margin of the contract (a bought option holds none:
  // simfront keeps its premium as margin, which its funds answer counts);
  // the funds view's margin and fee are simfront's.
  ASSERT_EQ(Ask("ct window list tab 0", "ct window "), "ct window list clicked");
  ASSERT_EQ(AskUntil("ct window list shown", "ct window ", [](const std::string& l) { return l == "ct window list shown 0"; }),
            "ct window list shown 0");
  EXPECT_EQ(ListedLots(holdTab, site.key, [&](int lots) { return lots == heldBefore + 1; }), heldBefore + 1)
      << Ask("tv holdtabrows " + holdTab + " 0", "tv ");
  const std::string position = inst.Control(std::string("position ") + user + " " + site.instrument);
  const bool boughtOption = Split(site.key, '|').at(1) == "O";
  const double margin = boughtOption ? 0.0 : Figure(position, "margin");
  ASSERT_FALSE(std::isnan(margin)) << position;
  const std::string marginCell = AskUntil("tv holdtabcell " + holdTab + " 0 " + site.key + " 7", "tv ",
                                          [&](const std::string& l) { return std::abs(Amount(l) - margin) < 0.01; });
  EXPECT_NEAR(Amount(marginCell), margin, 0.01) << marginCell << " against simfront's " << position;
  // The funds view's columns: 6 margin, 7 fee; 8 equity, 5 available.
  const std::string fundColumns = site.balancesOnly ? " 8 5" : "";
  const char* const fundFigures[2] = {site.balancesOnly ? "balance" : "margin", site.balancesOnly ? "available" : "fee"};
  std::string funds, fundRow;
  auto matches = [&](const std::string& row) {
    funds = inst.Control("funds " + user);
    const std::vector<std::string> v = Split(row.substr(std::min<std::size_t>(3, row.size())), ' ');
    return v.size() == 2 && std::abs(Amount("tv " + v[0]) - Figure(funds, fundFigures[0])) < 0.0051 &&
           std::abs(Amount("tv " + v[1]) - Figure(funds, fundFigures[1])) < 0.0051;
  };
  fundRow = AskUntil("tv fundrow " + fundSlot + " " + user + " CNY" + fundColumns, "tv ", matches, 300);
  EXPECT_TRUE(matches(fundRow)) << fundRow << " against simfront's " << funds;
  EXPECT_GT(Figure(funds, "fee"), 0) << "the fill's fee: " << funds;

  // Page 2 as the trader sees it beside the window.
  Screenshot(std::string("site-") + site.addrNo + "-page2", false);
}

TEST_P(GatewaySitesChain, LogInFillOneCancelOneFromTheClickOrderWindowAndTheViewsShowSimfrontsFigures) {
  LogInFillOneAndCancelOne();
}

INSTANTIATE_TEST_SUITE_P(Shipped, GatewaySitesChain, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<Site>& info) { return std::string(info.param.addrNo); });

// The stock-option sites, with the chain builds of QuoteBoard and
// QuoteFrames for the option grid's read-outs beside the sites' own.
void OptionSitesStart(e2e::Installation& inst) {
  SitesStart(inst);
  inst.UseQuoteReadoutBuilds();
}

class GatewayOptionSitesChain : public GatewaySitesChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&OptionSitesStart); }

  // The option grid's read-out ("qf of OptionQuote 0 chain" without its
  // head), once `done` holds for it (30 s at most).
  std::string ChainUntil(const std::function<bool(const std::string&)>& done) {
    const std::string line = AskUntil("qf of OptionQuote 0 chain", "qf of", [&](const std::string& l) {
      return l.size() > 6 && done(l.substr(6));
    }, 300);
    return line.size() > 6 ? line.substr(6) : line;
  }

  // The item of the grid's list `list` (0 exchange, 1 product, 2 series)
  // that `wanted` takes, chosen as a trader does: a click on the list's
  // button, one on the item in the drop-down. False when no item fits.
  bool ChooseInList(int list, const std::function<bool(const std::string&)>& wanted) {
    const std::string lists = Ask("qf of OptionQuote 0 lists", "qf of");
    std::vector<std::string> words = Split(lists.substr(std::min<std::size_t>(6, lists.size())), ' ');
    if (int(words.size()) <= list) return false;
    const std::string& items = words[list];
    const std::vector<std::string> names = Split(items.substr(items.find(':') + 1), '|');
    const auto at = std::find_if(names.begin(), names.end(), wanted);
    if (at == names.end()) return false;
    if (Ask("qf optionclick 3 " + std::to_string(list) + " 0", "qf optionclick") != "qf optionclick 1") return false;
    const std::string pick = "qf optionclick 4 " + std::to_string(list) + " " + std::to_string(at - names.begin());
    // The drop-down opens on the UI loop's time.
    return AskUntil(pick, "qf optionclick", [](const std::string& l) { return l == "qf optionclick 1"; }, 100) ==
           "qf optionclick 1";
  }

  // The option quotes opened from the Window menu (they show on page 7),
  // the option's exchange chosen in their list when they show another, and
  // a click on the option's ask (else its last price) in the T-quote: the
  // click-order panel takes it once it has a buy price (clicked again while
  // the freshly drawn grid has not placed its rows). Then page 2, where the
  // orders show.
  std::string TakeContract(const Site& site) override {
    const std::string key = site.key;
    const std::size_t letter = key.find_last_of("CP");
    const std::string series = key.substr(0, letter);
    const std::string exchange = key.substr(0, key.find('|'));
    const bool opened = OpenOptionQuotes();
    EXPECT_TRUE(opened) << Recent();
    if (!opened) return {};
    const auto listed = [](const std::string& a) { return !Word(a, "calls").empty() && Word(a, "calls") != "-"; };
    std::string chain = ChainUntil(listed);
    if (Word(chain, "series") != series) {
      EXPECT_TRUE(ChooseInList(0, [&](const std::string& name) { return name == exchange; }))
          << Ask("qf of OptionQuote 0 lists", "qf of") << "\n" << Recent();
      chain = ChainUntil([&](const std::string& a) { return listed(a) && Word(a, "series") == series; });
    }
    EXPECT_EQ(Word(chain, "series"), series) << chain << "\n" << Ask("qf of OptionQuote 0 lists", "qf of");
    const std::vector<std::string> calls = Split(Word(chain, "calls"), ','), puts = Split(Word(chain, "puts"), ',');
    const std::vector<std::string> fields = Split(Word(chain, "fields"), ',');
    int side = 0;
    auto row = std::find(calls.begin(), calls.end(), key) - calls.begin();
    if (row == std::ptrdiff_t(calls.size())) {
      side = 1;
      row = std::find(puts.begin(), puts.end(), key) - puts.begin();
    }
    EXPECT_LT(row, std::ptrdiff_t(side == 0 ? calls.size() : puts.size())) << "the option on the page: " << chain;
    const std::string field = std::find(fields.begin(), fields.end(), "19") != fields.end() ? "19" : "4";
    const std::string click = "qf optionclick " + std::to_string(side) + " " + std::to_string(row) + " " + field;
    std::string panel;
    for (int attempt = 0; attempt < 5 && e2e::Field(panel, "contract") != key; ++attempt) {
      EXPECT_EQ(Ask(click, "qf optionclick"), "qf optionclick 1") << chain;
      panel = AskUntil("ct window order state", "ct window ", [&](const std::string& l) {
        return e2e::Field(l, "contract") == key && e2e::Field(l, "buy") != "-";
      }, 50);
    }
    chain = ChainUntil([&](const std::string& a) { return Word(a, "selected") == key; });
    EXPECT_EQ(Word(chain, "selected"), key) << chain;
    Screenshot(std::string("site-") + site.addrNo + "-optionquotes", false);
    EXPECT_EQ(ClickPage(2), "mainstate shown 1 page 2") << Recent();
    return panel;
  }
};

TEST_P(GatewayOptionSitesChain, LogInBuyAnOptionClickedInTheQuotesCancelOneAndTheViewsShowSimfrontsFigures) {
  LogInFillOneAndCancelOne();
}

INSTANTIATE_TEST_SUITE_P(Shipped, GatewayOptionSitesChain, ::testing::ValuesIn(kOptionSites),
                         [](const ::testing::TestParamInfo<Site>& info) { return std::string(info.param.addrNo); });

}  // namespace gatewaysites
