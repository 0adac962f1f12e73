// Two accounts through two gateways side by side, as a trader runs them:
// 10001 kept on the CTP site (SimFront) and 10002 on the Hundsun futures
// site (SimFront UFX) in the login window's account list. The single
// account panel's multi-account link shows both as cards; a click on each
// card opens the account editor, where the password is typed and confirmed;
// both cards ticked and the login button pressed log both in, one after the
// other, and the main window opens. On page 2 the space bar brings the
// click-order window; its title's account box switched to 10002 by a click
// and the typed account with Enter, a sell of one copper lot typed inside
// the book's spread rests at simfront; switched to 10001, a buy at that
// price trades against it. Each account's order list, fill list and
// position page in the window (its tabs clicked) show its side of the
// trade, as simfront's positions do. Input goes in as a person gives it;
// the chain builds of ClickTrader and TradeViews only read their windows
// out.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace twogateways {

namespace fs = std::filesystem;

// The two accounts the trader keeps in the login window's list (neither
// ticked, no password saved), the login window at the start, the chain
// builds of TradeViews and ClickTrader for their read-outs.
void TwoSitesStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
      << "[MultiAccount]\r\nAccount1=SimFront|01|10001|0|SIM|0|0|0|0|0\r\n"
      << "Account2=SimFrontUfx|01|10002|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
}

std::vector<std::string> Pieces(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

// A drawn text's box in a "seen runs" answer ("<x>,<y>,<w>,<h>=<text>"
// joined by tabs): x, y, w, h of the first run whose text is `text`; empty
// when none is drawn.
std::vector<int> RunBox(const std::string& answer, const std::string& text) {
  const std::string prefix = "seen runs ";
  if (answer.rfind(prefix, 0) != 0) return {};
  for (const std::string& run : Pieces(answer.substr(prefix.size()), '\t')) {
    const std::size_t eq = run.find('=');
    if (eq == std::string::npos || run.substr(eq + 1) != text) continue;
    std::vector<int> box;
    for (const std::string& n : Pieces(run.substr(0, eq), ',')) box.push_back(std::atoi(n.c_str()));
    if (box.size() == 4) return box;
  }
  return {};
}

// A kept account: its card's text on the multi-account panel.
struct Kept {
  const char* user;
  const char* card;  // "<site name>-<user>"
};
const Kept kKept[] = {{"10001", "SimFront-10001"}, {"10002", "SimFront UFX-10002"}};

class TwoGatewaysChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&TwoSitesStart); }

  // What the login window draws now (LoginDesk's text 21 is its title).
  std::string LoginRuns() { return Ask("seen runs LoginDesk 21", "seen runs"); }

  // The card of a kept account's box on the login window once it is drawn.
  std::vector<int> CardText(const std::string& card) {
    std::vector<int> box;
    AskUntil("seen runs LoginDesk 21", "seen runs", [&](const std::string& l) {
      box = RunBox(l, card);
      return !box.empty();
    });
    return box;
  }

  // Whether the login window shows the account editor of `user` (its user
  // edit holds the user, its password edit is masked) within 20 s.
  bool EditorOf(const std::string& user) {
    const std::string form = AskUntil("ld form", "ld form", [&](const std::string& l) {
      return e2e::Field(l, "masked") == "1" && Pieces(e2e::Field(l, "edits"), '|')[0] == user;
    });
    return e2e::Field(form, "masked") == "1" && Pieces(e2e::Field(form, "edits"), '|')[0] == user;
  }

  // A real click on the tab of page `page`; the main window's read-out once it shows that page.
  std::string ShowPage(int page) {
    std::string tab;
    for (const std::string& c : Pieces(Ask("buttons", "buttons"), '|')) {
      const std::size_t blank = c.find_last_of(' ');
      if (blank != std::string::npos && c.substr(blank + 1) == std::to_string(page)) tab = c;
    }
    EXPECT_FALSE(tab.empty()) << "no tab of page " << page;
    inst.Send("open " + tab);
    return AskUntil("mainstate", "mainstate",
                    [&](const std::string& l) { return l.find(" page " + std::to_string(page)) != std::string::npos; });
  }

  // The click-order window's title box switched to `user`: a click opens
  // its list, the user typed into the list's search box and Enter; the
  // box's read-out once it works for that user.
  std::string SwitchTo(const std::string& user) {
    std::string state;
    for (int attempt = 0; attempt < 3 && e2e::Field(state, "user") != user; ++attempt) {
      if (e2e::Field(Ask("ct window chooser", "ct window "), "down") != "1") {
        EXPECT_EQ(Ask("ct window chooser open", "ct window "), "ct window chooser clicked");
      }
      const std::string down = AskUntil("ct window chooser", "ct window ",
                                        [](const std::string& l) { return e2e::Field(l, "down") == "1"; }, 50);
      if (e2e::Field(down, "down") != "1") continue;
      EXPECT_EQ(Ask("ct window chooser type " + user, "ct window "), "ct window chooser typed");
      state = AskUntil("ct window chooser", "ct window ",
                       [&](const std::string& l) { return e2e::Field(l, "user") == user; }, 50);
    }
    return state;
  }

  // The contract typed into the panel's contract box until the panel holds
  // it with a buy price; the panel's last read-out.
  std::string TypeContract(const std::string& typed, const std::string& key) {
    std::string panel;
    for (int attempt = 0; attempt < 5 && e2e::Field(panel, "contract") != key; ++attempt) {
      EXPECT_EQ(Ask("ct window order type " + typed, "ct window "), "ct window order typed");
      panel = AskUntil("ct window order state", "ct window ", [&](const std::string& l) {
        return e2e::Field(l, "contract") == key && e2e::Field(l, "buy") != "-";
      }, 100);
    }
    return panel;
  }

  // `text` typed into the panel's `box` until its read-out `field` shows it.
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

  // A tab of the window's display list clicked, once the strip shows it.
  bool ClickListTab(int tab) {
    if (Ask("ct window list tab " + std::to_string(tab), "ct window ") != "ct window list clicked") return false;
    const std::string shown = "ct window list shown " + std::to_string(tab);
    return AskUntil("ct window list shown", "ct window ", [&](const std::string& l) { return l == shown; }) == shown;
  }

  // The window's list view of a tab taken by the trade views' chain build
  // with `take` ("ordertake", "matchtake"): its slot, empty without one.
  std::string TakeListView(int tab, const std::string& take) {
    const std::string view = Ask("ct window list view " + std::to_string(tab), "ct window ");
    const std::string head = "ct window list view ";
    if (view.rfind(head, 0) != 0) return {};
    const std::string taken = Ask("tv " + take + " " + view.substr(head.size()), "tv ");
    return taken == "tv none" || taken.size() <= 3 ? std::string() : Pieces(taken.substr(3), ' ')[0];
  }

  // The rows of an order list: per row the texts of its columns 0-9.
  std::vector<std::vector<std::string>> OrderRows(const std::string& slot) {
    const std::vector<std::string> parts = Pieces(Ask("tv orderrows " + slot, "tv ").substr(3), ';');
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      std::vector<std::string> cells = Pieces(parts[i], '\t');
      if (cells.size() == 11) rows.push_back(std::move(cells));
    }
    return rows;
  }
  // The id of an order the list shows that `before` did not hold once its
  // state text is `state` (question boxes on the way confirmed; 30 s).
  std::string NewOrderIn(const std::string& slot, const std::set<std::string>& before, const std::string& state,
                         int windows) {
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) Ask("box enter", "box ");
      for (const auto& row : OrderRows(slot))
        if (before.count(row[0]) == 0 && row[3] == state) return row[0];
    }
    return {};
  }
  std::set<std::string> OrderIds(const std::string& slot) {
    std::set<std::string> ids;
    for (const auto& row : OrderRows(slot)) ids.insert(row[0]);
    return ids;
  }
  // The state text of order `id` once it is `state` (30 s), else its last.
  std::string OrderState(const std::string& slot, const std::string& id, const std::string& state) {
    std::string last;
    for (int i = 0; i < 300 && last != state; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (const auto& row : OrderRows(slot))
        if (row[0] == id) last = row[3];
    }
    return last;
  }

  // simfront's lots of user in cu2309: long, short (-1 when it does not answer).
  std::pair<int, int> SimfrontLots(const std::string& user) {
    const std::string answer = inst.Control("position " + user + " cu2309");
    if (answer.rfind("OK long ", 0) != 0) return {-1, -1};
    return {std::atoi(answer.c_str() + 8), std::atoi(e2e::Field(answer, "short").c_str())};
  }

  // The lots of cu2309 on `side` ("B", "S") the window's position page lists, once `done` holds (20 s).
  int ListedLots(const std::string& slot, const std::string& side, int want) {
    int lots = 0;
    AskUntil("tv holdtabrows " + slot + " 0", "tv ", [&](const std::string& l) {
      lots = 0;
      std::istringstream in(l.substr(std::min<std::size_t>(3, l.size())));
      for (std::string item; in >> item;) {
        const std::vector<std::string> v = Pieces(item, ':');
        if (v.size() >= 3 && v[0] == "SHFE|F|CU|2309" && v[1] == side) lots += std::atoi(v[2].c_str());
      }
      return lots == want;
    });
    return lots;
  }

  // The fills tab's rows (those with a fill number; its sum row has none)
  // whose direction cell is `direction`, once there are `want` (20 s).
  int ListedFills(const std::string& slot, const std::string& direction, int want) {
    int count = 0;
    AskUntil("tv tabfills " + slot, "tv ", [&](const std::string& l) {
      count = 0;
      const std::vector<std::string> rows = Pieces(l, ';');
      for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> cells = Pieces(rows[i], '\t');
        if (cells.size() == 5 && !cells[4].empty() && cells[1] == direction) ++count;
      }
      return count == want;
    });
    return count;
  }

  void Screenshot(const std::string& command, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    Ask(command + " " + (fs::path(folder) / (name + ".png")).string(), Pieces(command, ' ')[0]);
  }
};

TEST_F(TwoGatewaysChain, ACtpAndAUfxAccountLoggedInTogetherTradeWithEachOtherFromTheClickOrderWindow) {
  // ---- The single account panel shows the first kept account; its
  // multi-account link shows both as cards.
  const std::string single = SingleTradeLoginWindow();
  ASSERT_TRUE(IsSingleTradeLogin(single)) << single << "\n" << Recent();
  EXPECT_EQ(Pieces(e2e::Field(single, "edits"), '|')[0], "10001") << single;
  EXPECT_EQ(Ask("ld click 430 291", "ld click"), "ld click sent");  // the multi-account link
  std::vector<std::vector<int>> cards;
  for (const Kept& kept : kKept) {
    cards.push_back(CardText(kept.card));
    ASSERT_EQ(cards.back().size(), 4u) << kept.card << " drawn: " << LoginRuns();
  }
  Screenshot("ld png", "twogateways-cards");

  // ---- Each card opens the account editor: the password typed, confirm
  // pressed (back on the cards); the card's check box ticked.
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const std::vector<int>& box = cards[i];
    const int middleY = box[1] + box[3] / 2;
    EXPECT_EQ(Ask("ld click " + std::to_string(box[0] + box[2] / 2) + " " + std::to_string(middleY), "ld click"),
              "ld click sent");
    ASSERT_TRUE(EditorOf(kKept[i].user)) << Ask("ld form", "ld form") << "\n" << LoginRuns();
    EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text sim123456", "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld click 240 349", "ld click"), "ld click sent");  // confirm
    ASSERT_EQ(CardText(kKept[i].card).size(), 4u) << "back on the cards: " << LoginRuns();
    // The check box lies 21 to 8 pixels before the card's text box starts
    // (the card's left + 8 .. + 21, its text from + 29).
    EXPECT_EQ(Ask("ld click " + std::to_string(box[0] - 14) + " " + std::to_string(middleY), "ld click"),
              "ld click sent");
  }
  Screenshot("ld png", "twogateways-ticked");

  // ---- The login button logs both in, one after the other; the main window opens.
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("ld click 327 354", "ld click"), "ld click sent");
  ASSERT_TRUE(ReadyAfter("10001", since)) << Recent() << inst.Logs();
  ASSERT_TRUE(ReadyAfter("10002", since)) << Recent() << inst.Logs();
  ASSERT_EQ(AskUntil("mainstate", "mainstate",
                     [](const std::string& l) { return l.rfind("mainstate shown 1", 0) == 0; }, 600)
                .rfind("mainstate shown 1", 0),
            0u)
      << Recent();

  // ---- The book around 68,000 with room inside its spread; page 2, the
  // space bar brings the click-order window, which offers both accounts.
  ASSERT_EQ(inst.Control("price cu2309 68000 67900 68100"), "OK");
  ASSERT_EQ(ShowPage(2), "mainstate shown 1 page 2") << Recent();
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  ASSERT_EQ(AskUntil("ct window state", "ct window ", [](const std::string& l) { return l == "ct window exists 1 shown 1"; }),
            "ct window exists 1 shown 1")
      << Recent();
  const std::string offered = AskUntil("ct window chooser", "ct window ", [](const std::string& l) {
    return e2e::Field(l, "items") == "10001,10002" || e2e::Field(l, "items") == "10002,10001";
  });
  ASSERT_NE(e2e::Field(offered, "items").find("10002"), std::string::npos) << offered;
  // The window's fill and order lists, each once its tab was clicked.
  ASSERT_TRUE(ClickListTab(2));
  const std::string fills = TakeListView(2, "matchtake");
  ASSERT_FALSE(fills.empty()) << "the window's fill list: " << Ask("ct window list view 2", "ct window ");
  ASSERT_TRUE(ClickListTab(1));
  const std::string orders = TakeListView(1, "ordertake");
  ASSERT_FALSE(orders.empty()) << "the window's order list: " << Ask("ct window list view 1", "ct window ");
  const std::string holdView = Ask("ct window hold view", "ct window ");
  ASSERT_EQ(holdView.rfind("ct window hold view ", 0), 0u) << holdView;
  const std::string holdTaken = Ask("tv holdtake " + holdView.substr(std::string("ct window hold view ").size()), "tv ");
  ASSERT_NE(holdTaken, "tv none");
  const std::string holds = holdTaken.substr(3);
  const std::string restingText = Ask("tv statetext 4", "tv ").substr(3), filledText = Ask("tv statetext 6", "tv ").substr(3);
  ASSERT_FALSE(restingText.empty() || filledText.empty());
  const auto buyerBefore = SimfrontLots("10001"), sellerBefore = SimfrontLots("10002");
  ASSERT_GE(buyerBefore.first, 0);
  ASSERT_GE(sellerBefore.first, 0);
  const int beside = Windows();

  // ---- 10002 (UFX) sells one lot at 68,000: it rests at simfront.
  ASSERT_EQ(e2e::Field(SwitchTo("10002"), "user"), "10002") << Recent();
  ASSERT_EQ(e2e::Field(TypeContract("cu2309", "SHFE|F|CU|2309"), "contract"), "SHFE|F|CU|2309") << Recent();
  ASSERT_EQ(TypeInto("quantity", "1", "lots"), "1") << Recent();
  ASSERT_EQ(TypeInto("price", "68000", "price"), "68000") << Recent();
  std::set<std::string> before = OrderIds(orders);
  ASSERT_EQ(Ask("ct window order sell", "ct window "), "ct window order pressed");
  const std::string sell = NewOrderIn(orders, before, restingText, beside);
  ASSERT_FALSE(sell.empty()) << "resting in 10002's list: " << Ask("tv orderrows " + orders, "tv ") << "\n"
                             << Recent() << inst.Logs();
  EXPECT_EQ(SimfrontLots("10002"), sellerBefore) << "nothing traded yet";
  Screenshot("ct windowpng", "twogateways-resting");

  // ---- 10001 (CTP) buys one lot at 68,000: it trades against the sell.
  // Its message list holds none of 10002's lines.
  const std::string sellLine = e2e::Utf8(u8"卖出"), buyLine = e2e::Utf8(u8"买入");
  EXPECT_NE(Ask("ct window order notices", "ct window ").find(sellLine), std::string::npos) << "10002's sell";
  ASSERT_EQ(e2e::Field(SwitchTo("10001"), "user"), "10001") << Recent();
  ASSERT_EQ(e2e::Field(TypeContract("cu2309", "SHFE|F|CU|2309"), "contract"), "SHFE|F|CU|2309") << Recent();
  EXPECT_EQ(Ask("ct window order notices", "ct window ").find(sellLine), std::string::npos)
      << "10002's sell under 10001: " << Ask("ct window order notices", "ct window ");
  ASSERT_EQ(TypeInto("quantity", "1", "lots"), "1") << Recent();
  ASSERT_EQ(TypeInto("price", "68000", "price"), "68000") << Recent();
  before = OrderIds(orders);
  ASSERT_EQ(Ask("ct window order buy", "ct window "), "ct window order pressed");
  const std::string buy = NewOrderIn(orders, before, filledText, beside);
  ASSERT_FALSE(buy.empty()) << "filled in 10001's list: " << Ask("tv orderrows " + orders, "tv ") << "\n"
                            << Recent() << inst.Logs();
  std::pair<int, int> buyer = SimfrontLots("10001"), seller = SimfrontLots("10002");
  for (int i = 0; i < 300 && seller.second != sellerBefore.second + 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    buyer = SimfrontLots("10001");
    seller = SimfrontLots("10002");
  }
  EXPECT_EQ(buyer.first, buyerBefore.first + 1) << "simfront: 10001 bought";
  EXPECT_EQ(seller.second, sellerBefore.second + 1) << "simfront: 10002 sold to it";

  // ---- 10001's side in the window: its fill list (a buy of cu2309), its
  // position page (the lot more).
  const std::string bought = e2e::Utf8(u8"买"), sold = e2e::Utf8(u8"卖");
  ASSERT_TRUE(ClickListTab(2));
  EXPECT_EQ(ListedFills(fills, bought, 1), 1) << Ask("tv tabfills " + fills, "tv ");
  EXPECT_EQ(ListedFills(fills, sold, 0), 0) << "10002's fill is not 10001's: " << Ask("tv tabfills " + fills, "tv ");
  ASSERT_TRUE(ClickListTab(0));
  EXPECT_EQ(ListedLots(holds, "B", buyer.first), buyer.first) << Ask("tv holdtabrows " + holds + " 0", "tv ");

  // ---- 10002's side: its sell filled in its order list, its fill, its
  // short lot; its message list shows its own sell, not 10001's buy.
  ASSERT_EQ(e2e::Field(SwitchTo("10002"), "user"), "10002") << Recent();
  const std::string notices = Ask("ct window order notices", "ct window ");
  EXPECT_NE(notices.find(sellLine), std::string::npos) << notices;
  EXPECT_EQ(notices.find(buyLine), std::string::npos) << "10001's buy under 10002: " << notices;
  EXPECT_EQ(ListedLots(holds, "S", seller.second), seller.second) << Ask("tv holdtabrows " + holds + " 0", "tv ");
  ASSERT_TRUE(ClickListTab(2));
  EXPECT_EQ(ListedFills(fills, sold, 1), 1) << Ask("tv tabfills " + fills, "tv ");
  EXPECT_EQ(ListedFills(fills, bought, 0), 0) << Ask("tv tabfills " + fills, "tv ");
  ASSERT_TRUE(ClickListTab(1));
  EXPECT_EQ(OrderState(orders, sell, filledText), filledText) << Ask("tv orderrows " + orders, "tv ");
  Screenshot("ct windowpng", "twogateways-filled");
}

}  // namespace twogateways
