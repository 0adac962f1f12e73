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
// keys through the toolkit's input path, on the installation's own
// ClickTrader and TradeViews; what the case reads of their windows is what
// they draw (the probe's "seen" commands).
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
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FrameRows.h"
#include "OrderWindowChain.h"

namespace gatewaysites {

namespace fs = std::filesystem;
using e2e::DrawnList;
using e2e::Seen;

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
  // The contract as the lists and the panel's quote line name it when not
  // as typed (an option by its name).
  const char* listed = nullptr;
};

// A case's name and its value in the listing: the site's own name.
void PrintTo(const Site& site, std::ostream* out) { *out << site.addrNo; }

// The stock options of simfront's fund 510050 on 20001: the June call
// listed at 0.15 (tick 0.0001), its lower limit 10 % below.
const Site kOptionSites[] = {
    {"SimFrontEtf", "SimFront_ETF_options", "20001", "", "SSE|O|510050M|2306C02700", "10005001", "0.1350", false,
     "50ETF call Jun 2700"},
    {"SimFrontUfxEtf", "SimFront_UFX_ETF_options", "20001", "", "SSE|O|510050M|2306C02700", "10005001", "0.1350", true,
     "50ETF call Jun 2700"},
};

// Futures on 10001, its copper of earlier days already held.
const Site kSites[] = {
    {"SimFront", "SimFront", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontXOne", "X-One", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontUfx", "SimFront_UFX", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
    {"SimFrontKingstar", "Kingstar", "10001", "cu2309", "SHFE|F|CU|2309", "cu2309", "61200"},
};

// The installation as shipped (the login window at each start, the probe
// adding nothing to the windows, its own plug-ins).
void SitesStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
}

// The heads of TradeViews' lists the case reads (the system's own texts).
const std::string kContractHead = e2e::Utf8(u8"合约"), kSideHead = e2e::Utf8(u8"买卖"),
                  kHeldHead = e2e::Utf8(u8"持仓量"), kMarginHead = e2e::Utf8(u8"保证金"),
                  kFeeHead = e2e::Utf8(u8"手续费"), kOrderIdHead = e2e::Utf8(u8"委托号"),
                  kStateHead = e2e::Utf8(u8"状态"), kFillNumberHead = e2e::Utf8(u8"成交号"),
                  kFillLotsHead = e2e::Utf8(u8"成交量"), kAccountHead = e2e::Utf8(u8"资金账号"),
                  kCurrencyHead = e2e::Utf8(u8"币种"), kBuyText = e2e::Utf8(u8"买");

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

// The value of `key=` in a line of words ("" when absent).
std::string Word(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return {};
}

class GatewaySitesChain : public e2e::OrderWindowChain, public ::testing::WithParamInterface<Site> {
 protected:
  static void SetUpTestSuite() { StartSuite(&SitesStart); }

  // How the contract reaches the click-order panel: typed into its contract
  // box (shown in capitals). Its buy button as the window draws it then.
  virtual BuyButton TakeSiteContract(const Site& site) {
    std::string shown = site.typed;
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return TakeContract(site.typed, shown);
  }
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

  // A list of a page-2 frame (by MainShell's zone name) as the main window
  // draws it, once `want` holds for it (30 s at most): the last read.
  DrawnList FrameUntil(const std::string& zone, const std::function<bool(const DrawnList&)>& want, int tenths = 300) {
    DrawnList list;
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = e2e::ReadDrawnList(Ask("seen frame " + zone, "seen frame"));
      if (want(list)) break;
    }
    return list;
  }

  // The long lots of the site's contract the click-order window's
  // positions list shows (its tab clicked before), once `done` holds (20 s
  // at most).
  int ListedLots(const std::string& code, const std::function<bool(int)>& done) {
    int lots = 0;
    ListPageUntil([&](const DrawnList& list) {
      lots = 0;
      for (const DrawnList::Row& row : list.rows)
        if (list.Cell(row, kContractHead) == code && list.Cell(row, kSideHead) == kBuyText)
          lots += std::atoi(list.Cell(row, kHeldHead).c_str());
      return done(lots);
    }, ClickTraderText(605), 200);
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

  // The fills page 2's fills tab lists, the whole table as a trader reads
  // it from its top down to its end, each fill once (by its fill number,
  // order number, time and price; the sum row has no fill number); -1
  // while the frame draws no list.
  int ListedFills() {
    const e2e::SeenAsk ask = [this](const std::string& c, const std::string& a) { return Ask(c, a); };
    DrawnList heads;
    const std::vector<DrawnList::Row> fills =
        e2e::FrameRowsDown(ask, "MatchTab", [](const DrawnList& l, const DrawnList::Row& row) {
          const std::string number = l.Cell(row, kFillNumberHead);
          return number.empty() ? number
                                : number + "|" + l.Cell(row, kOrderIdHead) + "|" + l.Cell(row, e2e::Utf8(u8"成交时间")) +
                                      "|" + l.Cell(row, e2e::Utf8(u8"成交价"));
        }, &heads);
    return heads.heads.empty() ? -1 : int(fills.size());
  }
  // The fills listed once there are `want` (30 s at most): the last count.
  int ListedFillsUntil(int want) {
    int listed = -1;
    for (int i = 0; i < 30 && listed != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      listed = ListedFills();
    }
    return listed;
  }

  // The window's order list (its tab clicked before) as drawn.
  DrawnList OrderListUntil(const std::function<bool(const DrawnList&)>& want) {
    return ListPageUntil([&](const DrawnList& l) { return !l.heads.empty() && want(l); });
  }
  // The order numbers (委托号) it shows.
  std::set<std::string> OrderIds() {
    std::set<std::string> ids;
    const DrawnList list = OrderListUntil([](const DrawnList&) { return true; });
    for (const DrawnList::Row& row : list.rows) ids.insert(list.Cell(row, kOrderIdHead));
    return ids;
  }
  // The number of an order the list shows that `before` did not hold, once
  // one shows (question boxes on the way confirmed); empty when none came.
  std::string NewOrder(const std::set<std::string>& before, int windows) {
    std::string id;
    OrderListUntil([&](const DrawnList& l) {
      if (Windows() > windows) Ask("box enter", "box ");
      for (const DrawnList::Row& row : l.rows)
        if (!l.Cell(row, kOrderIdHead).empty() && before.count(l.Cell(row, kOrderIdHead)) == 0)
          id = l.Cell(row, kOrderIdHead);
      return !id.empty();
    });
    return id;
  }
  // Whether order `id` shows in state `state` (30 s at most, question boxes on the way confirmed).
  bool ShownInState(const std::string& id, const std::string& state, int windows) {
    const DrawnList list = OrderListUntil([&](const DrawnList& l) {
      if (windows >= 0 && Windows() > windows) Ask("box enter", "box ");
      const DrawnList::Row* row = l.RowWith(kOrderIdHead, id);
      return row != nullptr && l.Cell(*row, kStateHead) == state;
    });
    const DrawnList::Row* row = list.RowWith(kOrderIdHead, id);
    return row != nullptr && list.Cell(*row, kStateHead) == state;
  }

  // The margin the window's positions list shows on the contract's long
  // row, its columns brought in by the list's horizontal scroll bar dragged
  // to the right step by step (the bar along the foot of the list's grid,
  // its thumb at the left) until the margin column shows; NaN without it.
  double ShownMargin(const std::string& code) {
    const std::string buttons = ClickTraderText(605);
    auto longRow = [&](const DrawnList& l) {
      for (const DrawnList::Row& row : l.rows)
        if (l.Cell(row, kContractHead) == code && l.Cell(row, kSideHead) == kBuyText) return &row;
      return static_cast<const DrawnList::Row*>(nullptr);
    };
    DrawnList list = ListPageUntil([&](const DrawnList& l) { return longRow(l) != nullptr; }, buttons, 200);
    const DrawnList::Row* row = longRow(list);
    if (row == nullptr) return std::nan("");
    const Seen cell = row->cells.at(kContractHead);
    const Seen grid = OrderWindowCtrl(cell.x + cell.w / 2, cell.y + cell.h / 2);
    const int barY = grid.y + grid.h - 8, step = std::max(grid.w / 10, 1);
    int thumb = grid.x + 6;
    double margin = std::nan("");
    for (int i = 0; i < 12; ++i) {
      // Rows by their side and lots: the contract column leaves the view as the list scrolls.
      list = ListPageUntil([](const DrawnList& l) { return !l.heads.empty(); }, buttons, 10);
      const bool shown = std::any_of(list.heads.begin(), list.heads.end(), [](const Seen& h) { return h.text == kMarginHead; });
      if (shown) {
        for (const DrawnList::Row& r : list.rows) {
          const Seen* margined = r.cells.count(kMarginHead) > 0 ? &r.cells.at(kMarginHead) : nullptr;
          if (margined != nullptr && std::abs((margined->y + margined->h / 2) - (cell.y + cell.h / 2)) <= 4)
            margin = e2e::AmountOf(margined->text);
        }
        break;
      }
      if (grid.w == 0) break;
      Ask("seen drag " + kOrderWindow + " " + std::to_string(thumb) + " " + std::to_string(barY) + " " +
              std::to_string(thumb + step) + " " + std::to_string(barY),
          "seen drag");
      thumb += step;
    }
    // Back to the list's left, as the trader leaves it.
    Ask("seen drag " + kOrderWindow + " " + std::to_string(thumb) + " " + std::to_string(barY) + " " +
            std::to_string(grid.x) + " " + std::to_string(barY),
        "seen drag");
    return margin;
  }

  // The screen's windows as PNG files named after `name` in `folder`.
  void Pictures(const fs::path& folder, const std::string& name) {
    if (Ask("ld form", "ld form") != "ld form none") Ask("ld png " + (folder / (name + "-login.png")).string(), "ld png");
    if (Ask("mainstate", "mainstate").rfind("mainstate shown 1", 0) == 0)
      Ask("qf png " + (folder / (name + ".png")).string(), "qf png");
    Ask("seen png " + kOrderWindow + " " + (folder / (name + "-clickorder.png")).string(), "seen png");
  }
  void Screenshot(const std::string& name, bool clickOrder) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const std::string path = (fs::path(folder) / (name + ".png")).string();
    EXPECT_EQ(Ask((clickOrder ? "seen png " + kOrderWindow + " " : "qf png ") + path, clickOrder ? "seen png" : "qf png"),
              clickOrder ? "seen png 1" : "qf png 1");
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
  for (const std::string zone : {"MatchTab", "MultiFund"})
    ASSERT_FALSE(FrameUntil(zone, [](const DrawnList& l) { return !l.heads.empty(); }).heads.empty())
        << "page 2 shows " << zone << "\n" << Ask("seen frame " + zone, "seen frame");
  // It lists the account's fills of the day as simfront holds them (the
  // day's tables may reach the client a moment after the login is ready).
  const int fillsBefore = SimfrontFills(user);
  ASSERT_GE(fillsBefore, 0);
  ASSERT_EQ(ListedFillsUntil(fillsBefore), fillsBefore) << Ask("seen frame MatchTab", "seen frame");

  // ---- The space bar brings the click-order window; the contract taken,
  // one lot typed.
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  ASSERT_EQ(OrderWindowStateUntil("seen window exists 1 shown 1"), "seen window exists 1 shown 1") << Recent();
  const BuyButton buy = TakeSiteContract(site);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(buy.price.empty()) << OrderWindowSays() << "\n" << Recent();
  // The window's title names the account it trades.
  const std::vector<Seen> drawn = OrderWindowRuns();
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const Seen& r) { return r.text == user && r.y < 24; }))
      << OrderWindowSays();
  ASSERT_TRUE(TypeIntoOrderWindow(503, "1", false)) << OrderWindowSays();
  ASSERT_EQ(OrderWindowBoxUntil(503, "1"), "1") << OrderWindowSays();
  // Its position page, shown first, lists simfront's lots of the contract.
  const std::string shownCode = site.listed != nullptr ? site.listed : site.typed;
  const int heldBefore = SimfrontLots(site);
  ASSERT_GE(heldBefore, 0);
  ASSERT_TRUE(ClickListTab(610)) << OrderWindowSays();
  EXPECT_EQ(ListedLots(shownCode, [&](int lots) { return lots == heldBefore; }), heldBefore)
      << "simfront's lots before the order: "
      << ListPageUntil([](const DrawnList&) { return true; }, ClickTraderText(605), 1).Describe();
  // Its order list, its tab clicked.
  ASSERT_TRUE(ClickListTab(611)) << OrderWindowSays();
  ASSERT_FALSE(OrderListUntil([](const DrawnList& l) {
                 return std::any_of(l.heads.begin(), l.heads.end(), [](const Seen& h) { return h.text == kStateHead; });
               }).heads.empty())
      << OrderWindowSays();
  const std::string filledText = Ask("seen text TradeViews 570", "seen text").substr(10),
                    cancelledText = Ask("seen text TradeViews 573", "seen text").substr(10);
  ASSERT_FALSE(filledText.empty() || cancelledText.empty());

  // ---- The buy button at the counter-party price: one lot filled, at
  // simfront, in the window's list and in page 2's fills tab.
  const int beside = Windows();  // the click-order window among them
  std::set<std::string> before = OrderIds();
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  const std::string bought = NewOrder(before, beside);
  ASSERT_FALSE(bought.empty()) << "the order in the window's list\n" << OrderWindowSays() << Recent() << inst.Logs();
  EXPECT_TRUE(ShownInState(bought, filledText, beside))
      << "filled: " << OrderListUntil([](const DrawnList&) { return true; }).Describe() << "\n" << Recent();
  for (int i = 0; i < 300 && SimfrontLots(site) != heldBefore + 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(SimfrontLots(site), heldBefore + 1) << "simfront holds the fill";
  EXPECT_EQ(ListedFillsUntil(fillsBefore + 1), fillsBefore + 1) << Ask("seen frame MatchTab", "seen frame");
  EXPECT_EQ(SimfrontFills(user), fillsBefore + 1) << "simfront's fills of the day";

  // ---- A buy at the day's lower limit rests: simfront holds back funds for it.
  const double availableBefore = Figure(inst.Control("funds " + user), "available");
  ASSERT_TRUE(TypeIntoOrderWindow(504, site.restPrice, false)) << OrderWindowSays();
  ASSERT_EQ(OrderWindowBoxUntil(504, site.restPrice), site.restPrice) << OrderWindowSays();
  before = OrderIds();
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  const std::string resting = NewOrder(before, beside);
  ASSERT_FALSE(resting.empty()) << OrderWindowSays() << Recent();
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
  const std::string spot = e2e::SettledCellSpot(
      [&] { return OrderListUntil([&](const DrawnList& l) { return l.RowWith(kOrderIdHead, resting) != nullptr; }); },
      [&](const DrawnList& l) { return l.RowWith(kOrderIdHead, resting); }, kContractHead);
  ASSERT_FALSE(spot.empty()) << OrderListUntil([](const DrawnList&) { return true; }).Describe();
  ASSERT_EQ(Ask("seenpress double " + kOrderWindow + " " + spot, "seenpress"), "seenpress sent");
  EXPECT_TRUE(ShownInState(resting, cancelledText, beside))
      << "cancelled: " << OrderListUntil([](const DrawnList&) { return true; }).Describe() << "\n" << Recent();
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
  ASSERT_TRUE(ClickListTab(610)) << OrderWindowSays();
  EXPECT_EQ(ListedLots(shownCode, [&](int lots) { return lots == heldBefore + 1; }), heldBefore + 1)
      << ListPageUntil([](const DrawnList&) { return true; }, ClickTraderText(605), 1).Describe();
  const std::string position = inst.Control(std::string("position ") + user + " " + site.instrument);
  const bool boughtOption = Split(site.key, '|').at(1) == "O";
  const double margin = boughtOption ? 0.0 : Figure(position, "margin");
  ASSERT_FALSE(std::isnan(margin)) << position;
  double shownMargin = std::nan("");
  for (int i = 0; i < 20 && !(std::abs(shownMargin - margin) < 0.01); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shownMargin = ShownMargin(shownCode);
  }
  EXPECT_NEAR(shownMargin, margin, 0.01) << "against simfront's " << position << "\n" << OrderWindowSays();
  // The funds view's row of the account's CNY: its margin and fee (equity
  // and available where the counter gives balances only) are simfront's.
  const std::string firstHead = site.balancesOnly ? e2e::Utf8(u8"权益") : kMarginHead,
                    secondHead = site.balancesOnly ? e2e::Utf8(u8"可用资金") : kFeeHead;
  const char* const fundFigures[2] = {site.balancesOnly ? "balance" : "margin", site.balancesOnly ? "available" : "fee"};
  std::string funds;
  auto matches = [&](const DrawnList& l) {
    funds = inst.Control("funds " + user);
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kAccountHead) == user && l.Cell(row, kCurrencyHead) == "CNY")
        return std::abs(e2e::AmountOf(l.Cell(row, firstHead)) - Figure(funds, fundFigures[0])) < 0.0051 &&
               std::abs(e2e::AmountOf(l.Cell(row, secondHead)) - Figure(funds, fundFigures[1])) < 0.0051;
    return false;
  };
  const DrawnList fundList = FrameUntil("MultiFund", matches);
  EXPECT_TRUE(matches(fundList)) << fundList.Describe() << "\nagainst simfront's " << funds;
  EXPECT_GT(Figure(funds, "fee"), 0) << "the fill's fee: " << funds;

  // Page 2 as the trader sees it beside the window.
  Screenshot(std::string("site-") + site.addrNo + "-page2", false);
}

TEST_P(GatewaySitesChain, LogInFillOneCancelOneFromTheClickOrderWindowAndTheViewsShowSimfrontsFigures) {
  LogInFillOneAndCancelOne();
}

INSTANTIATE_TEST_SUITE_P(Shipped, GatewaySitesChain, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<Site>& info) { return std::string(info.param.addrNo); });

// The stock-option sites: the option quotes read and clicked where they
// draw.
class GatewayOptionSitesChain : public GatewaySitesChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&SitesStart); }

  // What page 7's option quotes draw, once `done` holds for it (30 s at most).
  std::vector<Seen> OptionQuotesUntil(const std::function<bool(const std::vector<Seen>&)>& done) {
    std::vector<Seen> runs;
    AskUntil("seen frame OptionQuote", "seen frame", [&](const std::string& l) {
      runs = e2e::SeenItems(l, "seen frame ");
      return done(runs);
    }, 300);
    return runs;
  }
  static const Seen* RunWith(const std::vector<Seen>& runs, const std::function<bool(const Seen&)>& fits) {
    const auto at = std::find_if(runs.begin(), runs.end(), fits);
    return at == runs.end() ? nullptr : &*at;
  }
  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // The text of the exchange box: the frame's first, top left.
  static const Seen* ExchangeBox(const std::vector<Seen>& runs) {
    const Seen* box = nullptr;
    for (const Seen& r : runs)
      if (box == nullptr || r.y + r.h / 2 < box->y || (r.y < box->y + box->h && r.x < box->x)) box = &r;
    return box;
  }
  // The exchange box shows `exchange` ("上海 SSE" for "SSE") and the
  // series box the month `month`.
  static bool ShowsSeries(const std::vector<Seen>& runs, const std::string& exchange, const std::string& month) {
    const Seen* box = ExchangeBox(runs);
    return box != nullptr && (box->text == exchange || EndsWith(box->text, " " + exchange)) &&
           RunWith(runs, [&](const Seen& r) { return r.text == month; }) != nullptr;
  }
  // The point of the cell of the option named `name` under the head `head`
  // on its side (`call`: left of the strike's column, else right of it);
  // false while the option or the head is not drawn.
  static bool CellAt(const std::vector<Seen>& runs, const std::string& name, bool call, const std::string& head,
                     int& x, int& y) {
    const Seen* strike = RunWith(runs, [](const Seen& r) { return r.text.rfind(e2e::Utf8(u8"行权价"), 0) == 0; });
    const Seen* row = RunWith(runs, [&](const Seen& r) { return r.text == name; });
    if (strike == nullptr || row == nullptr) return false;
    const Seen* column = RunWith(runs, [&](const Seen& r) {
      const bool onHeads = std::abs(r.y + r.h / 2 - (strike->y + strike->h / 2)) <= 3;
      const bool side = call ? r.x + r.w <= strike->x : r.x >= strike->x + strike->w;
      return onHeads && side && r.text == head;
    });
    if (column == nullptr) return false;
    x = column->x + column->w / 2;
    y = row->y + row->h / 2;
    return true;
  }
  // The exchange chosen in the exchange box as a trader does: a click on
  // the box's drop button, one on the item of the drop-down that names it.
  bool ChooseExchange(const std::vector<Seen>& runs, const std::string& exchange) {
    const Seen* box = ExchangeBox(runs);
    if (box == nullptr) return false;
    const std::string ctrl = Ask("seen ctrlat " + std::to_string(box->x + 2) + " " + std::to_string(box->y + box->h / 2),
                                 "seen ctrlat");
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (std::sscanf(ctrl.c_str(), "seen ctrlat %d,%d,%d,%d", &cx, &cy, &cw, &ch) != 4) return false;
    const std::string press =
        "seen click main 0 " + std::to_string(cx + cw - 8) + " " + std::to_string(cy + ch / 2);
    // The drop-down opens on the UI loop's time. An item not found, its
    // items are known: the one naming the exchange is picked, the
    // drop-down opened again when the first look closed it.
    auto pick = [&](const std::string& item) {
      return AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 50);
    };
    Ask(press, "seen click");
    const std::string first = pick(exchange);
    if (first == "drawnmenu sent") return true;
    if (first.rfind("drawnmenu missing ", 0) != 0) return false;
    for (const std::string& item : Split(first.substr(18), '|')) {
      if (!EndsWith(item, " " + exchange)) continue;
      if (Ask("drawnmenu " + item, "drawnmenu") == "drawnmenu sent") return true;
      Ask(press, "seen click");
      return pick(item) == "drawnmenu sent";
    }
    return false;
  }

  // The option quotes opened from the Window menu (they show on page 7),
  // the option's exchange chosen in their box when they show another, and
  // a click on the option's ask (else its last price) in the T-quote, its
  // row found by the option's drawn name: the click-order panel takes it
  // once it has a buy price (clicked again while the freshly drawn grid has
  // not placed its rows). Then page 2, where the orders show.
  BuyButton TakeSiteContract(const Site& site) override {
    const std::string key = site.key;
    const std::size_t letter = key.find_last_of("CP");
    const std::string month = key.substr(key.rfind('|') + 1, letter - key.rfind('|') - 1);
    const std::string exchange = key.substr(0, key.find('|'));
    const bool call = key[letter] == 'C';
    const bool opened = OpenOptionQuotes();
    EXPECT_TRUE(opened) << Recent();
    if (!opened) return {};
    const auto listed = [&](const std::vector<Seen>& r) {
      int x = 0, y = 0;
      return ShowsSeries(r, exchange, month) && CellAt(r, site.listed, call, e2e::Utf8(u8"最新价"), x, y);
    };
    std::vector<Seen> runs = OptionQuotesUntil([](const std::vector<Seen>& r) { return r.size() > 20; });
    if (!listed(runs)) {
      EXPECT_TRUE(ChooseExchange(runs, exchange)) << Ask("seen frame OptionQuote", "seen frame") << "\n" << Recent();
      runs = OptionQuotesUntil(listed);
    }
    EXPECT_TRUE(listed(runs)) << "the option on the page: " << Ask("seen frame OptionQuote", "seen frame");
    // The panel's contract box then shows the option, its quote line the
    // option's name, its buy button a price.
    BuyButton panel;
    auto taken = [&] {
      const std::vector<Seen> drawn = OrderWindowRuns();
      return !OrderWindowBox(502).text.empty() && std::any_of(drawn.begin(), drawn.end(), [&](const Seen& r) {
        return r.text.rfind(std::string(site.listed) + "  ", 0) == 0;
      });
    };
    for (int attempt = 0; attempt < 5 && !(taken() && !panel.price.empty()); ++attempt) {
      runs = OptionQuotesUntil(listed);
      int x = 0, y = 0;
      const bool placed = CellAt(runs, site.listed, call, e2e::Utf8(u8"卖价"), x, y) ||
                          CellAt(runs, site.listed, call, e2e::Utf8(u8"最新价"), x, y);
      EXPECT_TRUE(placed) << Ask("seen frame OptionQuote", "seen frame");
      if (!placed) break;
      EXPECT_EQ(Ask("seen click main 0 " + std::to_string(x) + " " + std::to_string(y), "seen click"),
                "seen click sent");
      for (int i = 0; i < 50; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        panel = OrderWindowBuyButton();
        if (taken() && !panel.price.empty()) break;
      }
    }
    EXPECT_TRUE(taken()) << OrderWindowSays();
    // The grid's selection, through its published interface.
    EXPECT_EQ(AskUntil("seen frameselected OptionQuote", "seen frameselected",
                       [&](const std::string& l) { return l == "seen frameselected " + key; }),
              "seen frameselected " + key);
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
