// Two accounts through two gateways side by side, as a trader runs them:
// 10001 kept on the CTP site (SimFront) in the login window's account list,
// 10002 added on the Hundsun futures site (SimFront UFX). The single
// account panel's multi-account link shows 10001's card and "+ 添加账号",
// which opens the account editor: the site box's list (its sites
// double-clicked to choose one) gives the UFX site, the user and password
// typed, confirmed; 10001's card opens the editor, where its password is
// typed and confirmed; both cards ticked, the login button pressed logs
// both in, one after the other, and the main window opens. On page 2 the space bar brings the
// click-order window; its title's account box switched to 10002 by a click
// and the typed account with Enter, a sell of one copper lot typed inside
// the book's spread rests at simfront; switched to 10001, a buy at that
// price trades against it. Each account's order list, fill list and
// position page in the window (its tabs clicked) show its side of the
// trade, as simfront's positions do, and so do page 2's order, fill and
// position views by their account column. Input goes in as a person gives
// it, on the installation's own ClickTrader and TradeViews; what the case
// reads of their windows is what they draw (the probe's "seen" commands).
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

#include "FrameRows.h"
#include "OrderWindowChain.h"

namespace twogateways {

namespace fs = std::filesystem;
using e2e::DrawnList;
using e2e::Seen;

// The account the trader keeps in the login window's list (not ticked, no
// password saved), the login window at the start.
void TwoSitesStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
      << "[MultiAccount]\r\nAccount1=SimFront|01|10001|0|SIM|0|0|0|0|0\r\n"
      << "Account2=SimFrontUfx|01|10002|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
}

// The heads and texts of TradeViews' lists the case reads (the system's own texts).
const std::string kContract = e2e::Utf8(u8"合约"), kSide = e2e::Utf8(u8"买卖"), kHeld = e2e::Utf8(u8"持仓量"),
                  kOrderId = e2e::Utf8(u8"委托号"), kState = e2e::Utf8(u8"状态"), kFillNumber = e2e::Utf8(u8"成交号"),
                  kAccount = e2e::Utf8(u8"资金账号"), kBought = e2e::Utf8(u8"买"), kSold = e2e::Utf8(u8"卖");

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

// An account of the case: its card's text on the multi-account panel.
struct Kept {
  const char* user;
  const char* card;  // "<site name>-<user>"
};
const Kept kKept[] = {{"10001", "SimFront-10001"}, {"10002", "SimFront UFX-10002"}};

class TwoGatewaysChain : public e2e::OrderWindowChain {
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

  // The account the click-order window's title names (the title's text of
  // digits), empty without one.
  std::string TitleAccount() {
    for (const Seen& r : OrderWindowRuns())
      if (r.y < 24 && !r.text.empty() && r.text.find_first_not_of("0123456789") == std::string::npos) return r.text;
    return {};
  }
  // The click-order window's title box switched to `user`: a click on the
  // account it names opens its list, a click on the user's item there; the
  // account the title names once it is `user` (20 s at most).
  std::string SwitchTo(const std::string& user) {
    std::string shown = TitleAccount();
    for (int attempt = 0; attempt < 3 && shown != user; ++attempt) {
      const std::vector<Seen> runs = OrderWindowRuns();
      const auto box = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.y < 24 && r.text == shown; });
      if (box == runs.end() || !ClickOrderWindow(box->x + box->w / 2, box->y + box->h / 2)) continue;
      const std::string picked =
          AskUntil("drawnmenu " + user, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 50);
      EXPECT_EQ(picked, "drawnmenu sent") << "the title's list offers " << user;
      for (int i = 0; i < 100 && (shown = TitleAccount()) != user; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return shown;
  }

  // The panel's sell button as the window draws it: the control under the
  // leftmost of ClickTrader's sell captions (texts 26, 28, 29 and 33 as the
  // position asks), pressed by a click at its middle.
  bool PressSell() {
    static std::set<std::string> captions;
    if (captions.empty())
      for (int number : {26, 28, 29, 33}) captions.insert(ClickTraderText(number));
    const Seen* caption = nullptr;
    const std::vector<Seen> runs = OrderWindowRuns();
    for (const Seen& run : runs)
      if (captions.count(run.text) > 0 && (caption == nullptr || run.x < caption->x)) caption = &run;
    if (caption == nullptr) return false;
    const Seen button = OrderWindowCtrl(caption->x + caption->w / 2, caption->y + caption->h / 2);
    return button.w > 0 && ClickOrderWindow(button.x + button.w / 2, button.y + button.h / 2);
  }
  // The contract typed into the panel's box and the lots and price into
  // theirs, until each shows what was typed and the buy button a price.
  bool TypeOrder(const std::string& lots, const std::string& price) {
    if (TakeContract("cu2309", "CU2309").price.empty()) return false;
    return TypeIntoOrderWindow(503, lots, false) && OrderWindowBoxUntil(503, lots) == lots &&
           TypeIntoOrderWindow(504, price, false) && OrderWindowBoxUntil(504, price) == price;
  }
  // The window's message list: whether one of its edits holds `text`.
  bool NoticesHold(const std::string& text) {
    const std::vector<Seen> edits = OrderWindowEdits();
    return std::any_of(edits.begin(), edits.end(), [&](const Seen& e) { return e.text.find(text) != std::string::npos; });
  }

  // The order numbers the window's order list (its tab clicked) shows.
  std::set<std::string> OrderIds() {
    std::set<std::string> ids;
    const DrawnList list = ListPageUntil([](const DrawnList& l) { return !l.heads.empty(); });
    for (const DrawnList::Row& row : list.rows) ids.insert(list.Cell(row, kOrderId));
    return ids;
  }
  // The number of an order the list shows that `before` did not hold once
  // its state text is `state` (question boxes on the way confirmed; 30 s).
  std::string NewOrderIn(const std::set<std::string>& before, const std::string& state, int windows) {
    std::string id;
    ListPageUntil([&](const DrawnList& l) {
      if (Windows() > windows) Ask("box enter", "box ");
      for (const DrawnList::Row& row : l.rows)
        if (!l.Cell(row, kOrderId).empty() && before.count(l.Cell(row, kOrderId)) == 0 && l.Cell(row, kState) == state)
          id = l.Cell(row, kOrderId);
      return !id.empty();
    });
    return id;
  }
  // The state text of order `id` once it is `state` (30 s), else its last.
  std::string OrderState(const std::string& id, const std::string& state) {
    std::string last;
    ListPageUntil([&](const DrawnList& l) {
      const DrawnList::Row* row = l.RowWith(kOrderId, id);
      last = row != nullptr ? l.Cell(*row, kState) : std::string();
      return last == state;
    });
    return last;
  }
  // The list shown now, for failure messages.
  std::string ListSays(const std::string& above = {}) {
    return ListPageUntil([](const DrawnList&) { return true; }, above, 1).Describe();
  }

  // simfront's lots of user in cu2309: long, short (-1 when it does not answer).
  std::pair<int, int> SimfrontLots(const std::string& user) {
    const std::string answer = inst.Control("position " + user + " cu2309");
    if (answer.rfind("OK long ", 0) != 0) return {-1, -1};
    return {std::atoi(answer.c_str() + 8), std::atoi(e2e::Field(answer, "short").c_str())};
  }

  // The lots of cu2309 on `side` (买, 卖) the window's position page lists
  // (its tab clicked), once they are `want` (20 s).
  int ListedLots(const std::string& side, int want) {
    int lots = 0;
    ListPageUntil([&](const DrawnList& l) {
      lots = 0;
      for (const DrawnList::Row& row : l.rows)
        if (l.Cell(row, kContract) == "cu2309" && l.Cell(row, kSide) == side) lots += std::atoi(l.Cell(row, kHeld).c_str());
      return lots == want;
    }, ClickTraderText(605), 200);
    return lots;
  }

  // The fill list's rows of cu2309 (its sum row names no contract) whose
  // direction cell is `direction`, once there are `want` (20 s).
  int ListedFills(const std::string& direction, int want) {
    int count = 0;
    ListPageUntil([&](const DrawnList& l) {
      count = int(std::count_if(l.rows.begin(), l.rows.end(), [&](const DrawnList::Row& r) {
        return l.Cell(r, kContract) == "cu2309" && l.Cell(r, kSide) == direction;
      }));
      return count == want;
    }, {}, 200);
    return count;
  }

  // The rows of a page-2 frame's list (by MainShell's zone name) read down
  // the whole list, each once by `key`, once `want` holds for them (15
  // readings at most): the last reading.
  std::vector<DrawnList::Row> FrameRowsUntil(const std::string& zone,
                                             const std::function<std::string(const DrawnList&, const DrawnList::Row&)>& key,
                                             const std::function<bool(const DrawnList&, const std::vector<DrawnList::Row>&)>& want,
                                             DrawnList* heads) {
    std::vector<DrawnList::Row> rows;
    const e2e::SeenAsk ask = [this](const std::string& c, const std::string& a) { return Ask(c, a); };
    for (int look = 0; look < 15; ++look) {
      if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      rows = e2e::FrameRowsDown(ask, zone, key, heads);
      if (want(*heads, rows)) break;
    }
    return rows;
  }
  // Rows keyed by their account, contract and side and the cell under `head`.
  static std::function<std::string(const DrawnList&, const DrawnList::Row&)> KeyedBy(const std::string& head) {
    return [head](const DrawnList& l, const DrawnList::Row& r) {
      const std::string user = l.Cell(r, kAccount), contract = l.Cell(r, kContract), cell = l.Cell(r, head);
      return user.empty() || contract.empty() || cell.empty() ? std::string()
                                                               : user + "|" + contract + "|" + l.Cell(r, kSide) + "|" + cell;
    };
  }
  // The rows of account `user` on cu2309 whose `head` cell is `text`.
  static int AccountRows(const DrawnList& l, const std::vector<DrawnList::Row>& rows, const std::string& user,
                         const std::string& head, const std::string& text) {
    return int(std::count_if(rows.begin(), rows.end(), [&](const DrawnList::Row& r) {
      return l.Cell(r, kAccount) == user && l.Cell(r, kContract) == "cu2309" && l.Cell(r, head) == text;
    }));
  }
  static std::string Described(const DrawnList& l, const std::vector<DrawnList::Row>& rows) {
    DrawnList shown = l;
    shown.rows = rows;
    return shown.Describe();
  }

  void Screenshot(const std::string& command, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    Ask(command + " " + (fs::path(folder) / (name + ".png")).string(), Pieces(command, ' ')[0]);
  }
};

TEST_F(TwoGatewaysChain, ACtpAndAUfxAccountLoggedInTogetherTradeWithEachOtherFromTheClickOrderWindow) {
  // ---- The single account panel shows the kept account.
  const std::string single = SingleTradeLoginWindow();
  ASSERT_TRUE(IsSingleTradeLogin(single)) << single << "\n" << Recent();
  EXPECT_EQ(Pieces(e2e::Field(single, "edits"), '|')[0], "10001") << single;
  EXPECT_EQ(Ask("ld click 430 291", "ld click"), "ld click sent");  // the multi-account link
  // ---- Its "+ 添加账号" card opens the account editor for a new account:
  // the site box clicked and the UFX futures site double-clicked in its list, the
  // user and the password typed, confirm: back on the cards, 10002's shows.
  const std::string addText = Ask("seen text LoginDesk 25", "seen text").substr(10);
  const std::vector<int> add = CardText(addText);
  ASSERT_EQ(add.size(), 4u) << addText << " drawn: " << LoginRuns();
  EXPECT_EQ(Ask("ld click " + std::to_string(add[0] + add[2] / 2) + " " + std::to_string(add[1] + add[3] / 2), "ld click"),
            "ld click sent");
  const std::string editor = AskUntil("ld form", "ld form", [](const std::string& l) {
    return e2e::Field(l, "masked") == "1" && Pieces(e2e::Field(l, "edits"), '|')[0] == "-";
  });
  ASSERT_EQ(Pieces(e2e::Field(editor, "edits"), '|')[0], "-") << editor << "\n" << LoginRuns();
  // The editor's edits top to bottom: the company box, the site box, the
  // user, the masked password.
  const std::vector<e2e::Seen> boxes = e2e::SeenItems(Ask("seen edits LoginDesk 21", "seen edits"), "seen edits ");
  ASSERT_EQ(boxes.size(), 4u) << Ask("seen edits LoginDesk 21", "seen edits");
  auto clickBox = [&](const e2e::Seen& box) {
    return Ask("ld click " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2), "ld click");
  };
  EXPECT_EQ(clickBox(boxes[1]), "ld click sent");
  // The picker lists the sites of the company's group; a double click on one chooses it.
  const std::string picked = AskUntil("seenpress popup SimFront UFX", "seenpress",
                                      [](const std::string& l) { return l == "seenpress sent"; }, 50);
  ASSERT_EQ(picked, "seenpress sent") << Recent();
  const std::string onUfx = AskUntil("ld form", "ld form", [](const std::string& l) {
    return e2e::Field(l, "boxes").find("SimFront_UFX") != std::string::npos;
  });
  ASSERT_NE(e2e::Field(onUfx, "boxes").find("SimFront_UFX"), std::string::npos) << onUfx;
  EXPECT_EQ(clickBox(boxes[2]), "ld click sent");
  EXPECT_EQ(Ask("ld text 10002", "ld text"), "ld text sent");
  EXPECT_EQ(clickBox(boxes[3]), "ld click sent");
  EXPECT_EQ(Ask("ld text sim123456", "ld text"), "ld text sent");
  const std::string typed = AskUntil("ld form", "ld form", [](const std::string& l) {
    return Pieces(e2e::Field(l, "edits"), '|')[0] == "10002";
  });
  ASSERT_EQ(Pieces(e2e::Field(typed, "edits"), '|')[0], "10002") << typed;
  Screenshot("ld png", "twogateways-added");
  EXPECT_EQ(Ask("ld click 240 349", "ld click"), "ld click sent");  // confirm
  std::vector<std::vector<int>> cards;
  for (const Kept& kept : kKept) {
    cards.push_back(CardText(kept.card));
    ASSERT_EQ(cards.back().size(), 4u) << kept.card << " drawn: " << LoginRuns();
  }
  Screenshot("ld png", "twogateways-cards");

  // ---- The kept account's card opens the account editor: the password
  // typed, confirm pressed (back on the cards); the card's check box ticked
  // (the added account came ticked, its password typed).
  {
    const std::size_t i = 0;  // 10001's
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
  // space bar brings the click-order window.
  ASSERT_EQ(inst.Control("price cu2309 68000 67900 68100"), "OK");
  ASSERT_EQ(ShowPage(2), "mainstate shown 1 page 2") << Recent();
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  ASSERT_EQ(OrderWindowStateUntil("seen window exists 1 shown 1"), "seen window exists 1 shown 1") << Recent();
  const std::string restingText = Ask("seen text TradeViews 568", "seen text").substr(10),
                    filledText = Ask("seen text TradeViews 570", "seen text").substr(10);
  ASSERT_FALSE(restingText.empty() || filledText.empty());
  const auto buyerBefore = SimfrontLots("10001"), sellerBefore = SimfrontLots("10002");
  ASSERT_GE(buyerBefore.first, 0);
  ASSERT_GE(sellerBefore.first, 0);
  const int beside = Windows();

  // ---- 10002 (UFX), chosen in the title's list, sells one lot at 68,000:
  // it rests at simfront.
  ASSERT_EQ(SwitchTo("10002"), "10002") << OrderWindowSays() << "\n" << Recent();
  ASSERT_TRUE(TypeOrder("1", "68000")) << OrderWindowSays();
  ASSERT_TRUE(ClickListTab(611)) << OrderWindowSays();
  std::set<std::string> before = OrderIds();
  ASSERT_TRUE(PressSell()) << OrderWindowSays();
  const std::string sell = NewOrderIn(before, restingText, beside);
  ASSERT_FALSE(sell.empty()) << "resting in 10002's list: " << ListSays() << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(SimfrontLots("10002"), sellerBefore) << "nothing traded yet";
  OrderWindowPicture("twogateways-resting");

  // ---- 10001 (CTP) buys one lot at 68,000: it trades against the sell.
  // Its message list holds none of 10002's lines.
  const std::string sellLine = e2e::Utf8(u8"卖出"), buyLine = e2e::Utf8(u8"买入");
  EXPECT_TRUE(NoticesHold(sellLine)) << "10002's sell: " << OrderWindowSays();
  ASSERT_EQ(SwitchTo("10001"), "10001") << OrderWindowSays() << "\n" << Recent();
  ASSERT_TRUE(TypeOrder("1", "68000")) << OrderWindowSays();
  EXPECT_FALSE(NoticesHold(sellLine)) << "10002's sell under 10001: " << OrderWindowSays();
  before = OrderIds();
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  const std::string buy = NewOrderIn(before, filledText, beside);
  ASSERT_FALSE(buy.empty()) << "filled in 10001's list: " << ListSays() << "\n" << Recent() << inst.Logs();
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
  ASSERT_TRUE(ClickListTab(612)) << OrderWindowSays();
  EXPECT_EQ(ListedFills(kBought, 1), 1) << ListSays();
  EXPECT_EQ(ListedFills(kSold, 0), 0) << "10002's fill is not 10001's: " << ListSays();
  ASSERT_TRUE(ClickListTab(610)) << OrderWindowSays();
  EXPECT_EQ(ListedLots(kBought, buyer.first), buyer.first) << ListSays(ClickTraderText(605));

  // ---- 10002's side: its sell filled in its order list, its fill, its
  // short lot; its message list shows its own sell, not 10001's buy.
  ASSERT_EQ(SwitchTo("10002"), "10002") << OrderWindowSays() << "\n" << Recent();
  EXPECT_TRUE(NoticesHold(sellLine)) << OrderWindowSays();
  EXPECT_FALSE(NoticesHold(buyLine)) << "10001's buy under 10002: " << OrderWindowSays();
  EXPECT_EQ(ListedLots(kSold, seller.second), seller.second) << ListSays(ClickTraderText(605));
  ASSERT_TRUE(ClickListTab(612)) << OrderWindowSays();
  EXPECT_EQ(ListedFills(kSold, 1), 1) << ListSays();
  EXPECT_EQ(ListedFills(kBought, 0), 0) << ListSays();
  ASSERT_TRUE(ClickListTab(611)) << OrderWindowSays();
  EXPECT_EQ(OrderState(sell, filledText), filledText) << ListSays();
  OrderWindowPicture("twogateways-filled");

  // ---- Page 2's views list both accounts, each row under its account: the
  // order view each side's filled order, the fills tab each side's fill,
  // the positions 10001's long and 10002's short of copper.
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  EXPECT_EQ(OrderWindowStateUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0");
  DrawnList heads;
  const auto orders = FrameRowsUntil("OrderInfo", KeyedBy(kOrderId), [&](const DrawnList& l, const auto& rows) {
    return AccountRows(l, rows, "10001", kState, filledText) >= 1 && AccountRows(l, rows, "10002", kState, filledText) >= 1;
  }, &heads);
  EXPECT_GE(AccountRows(heads, orders, "10001", kState, filledText), 1) << Described(heads, orders);
  EXPECT_GE(AccountRows(heads, orders, "10002", kState, filledText), 1) << Described(heads, orders);
  auto sideOf = [&](const std::string& user, const std::string& id) {
    for (const DrawnList::Row& r : orders)
      if (heads.Cell(r, kAccount) == user && heads.Cell(r, kOrderId) == id) return heads.Cell(r, kSide);
    return std::string();
  };
  EXPECT_EQ(sideOf("10002", sell), kSold) << Described(heads, orders);
  EXPECT_EQ(sideOf("10001", buy), kBought) << Described(heads, orders);
  const auto fillRows = FrameRowsUntil("MatchTab", KeyedBy(kFillNumber), [&](const DrawnList& l, const auto& rows) {
    return AccountRows(l, rows, "10001", kSide, kBought) == 1 && AccountRows(l, rows, "10002", kSide, kSold) == 1;
  }, &heads);
  EXPECT_EQ(AccountRows(heads, fillRows, "10001", kSide, kBought), 1) << Described(heads, fillRows);
  EXPECT_EQ(AccountRows(heads, fillRows, "10001", kSide, kSold), 0) << Described(heads, fillRows);
  EXPECT_EQ(AccountRows(heads, fillRows, "10002", kSide, kSold), 1) << Described(heads, fillRows);
  EXPECT_EQ(AccountRows(heads, fillRows, "10002", kSide, kBought), 0) << Described(heads, fillRows);
  auto heldBy = [&](const DrawnList& l, const std::vector<DrawnList::Row>& rows, const std::string& user,
                    const std::string& side) {
    int lots = 0;
    for (const DrawnList::Row& r : rows)
      if (l.Cell(r, kAccount) == user && l.Cell(r, kContract) == "cu2309" && l.Cell(r, kSide) == side)
        lots += std::atoi(l.Cell(r, kHeld).c_str());
    return lots;
  };
  const auto held = FrameRowsUntil("HoldTab", KeyedBy(kHeld), [&](const DrawnList& l, const auto& rows) {
    return heldBy(l, rows, "10001", kBought) == buyer.first && heldBy(l, rows, "10002", kSold) == seller.second;
  }, &heads);
  EXPECT_EQ(heldBy(heads, held, "10001", kBought), buyer.first) << Described(heads, held);
  EXPECT_EQ(heldBy(heads, held, "10002", kSold), seller.second) << Described(heads, held);
  Screenshot("qf png", "twogateways-page2");
}

}  // namespace twogateways
