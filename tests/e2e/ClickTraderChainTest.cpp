// ClickTrader's accounts in the whole chain: simfront's accounts log in
// through ServiceHost and ClientLink, the click-order window's parameter
// pages and batch groups are saved through SettingsStore, and ClickTrader's
// account container offers what it should; the control kit's contract
// lists of a login hold simfront's contracts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "Instruments.h"
#include "OrderWindowChain.h"

namespace {

// The chain tests' build of ClickTrader (the shipped code with the entry
// points the probe reads its contract lists through) in place of the
// shipped one.
void UseChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

// The installation's own ClickTrader: its log, the price-seek page another
// plug-in borrows through the published interface, and the click-order
// window's parameter pages used as a trader uses them.
class ClickTraderChain : public e2e::OrderWindowChain {
 protected:
  using Seen = e2e::Seen;
  // 10001 logged in (once for the suite) and the window shown from the menu.
  bool ShowWindowLoggedIn() {
    if (SuiteLogin().empty()) return false;
    return OrderWindowState() == "seen window exists 1 shown 1" || ShowOrderWindowFromMenu();
  }
  // The leftmost run the window draws with ClickTrader's text `number` (a
  // page's caption left of its box; the list beside it draws its heads
  // further right): w 0 without one.
  Seen LeftmostRun(int number) {
    const std::string text = ClickTraderText(number);
    Seen found;
    for (const Seen& r : OrderWindowRuns())
      if (r.text == text && (found.w == 0 || r.x < found.x)) found = r;
    return found;
  }
  // The page's box of ClickTrader's caption `caption`: the nearest edit
  // right of a drawn caption on its row (the tree's node of the same text
  // has none); w 0 without one.
  Seen PageBox(int caption) {
    const std::string text = ClickTraderText(caption);
    const std::vector<Seen> edits = OrderWindowEdits();
    Seen found;
    for (const Seen& label : OrderWindowRuns()) {
      if (label.text != text) continue;
      for (const Seen& edit : edits)
        if (edit.x >= label.x + label.w - 2 && edit.y < label.y + label.h && edit.y + edit.h > label.y &&
            (found.w == 0 || edit.x < found.x))
          found = edit;
      if (found.w > 0) break;
    }
    return found;
  }
  // The commodity picker's drawn texts (the newest window, shown at the
  // commodity box on its double click) once they hold a text beginning
  // with `want` (10 s at most; empty without one).
  std::vector<Seen> PickerRunsWith(const std::string& want) {
    std::vector<Seen> runs;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pickerSays_ = Ask("seenwin newest runs", "seenwin newest");
      runs = e2e::SeenItems(pickerSays_, "seenwin newest ");
      if (std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text.rfind(want, 0) == 0; })) return runs;
    }
    return {};
  }
  // The commodity of the page's box (ClickTrader's caption 524) picked as
  // a trader picks it: a double click on the box opens the picker, a click
  // on the expander mark of the exchange's node shows its commodities, a click on the
  // commodity's node (its drawn text, "CU[铜]") picks it and closes the
  // picker. Whether the box then shows the commodity.
  bool PickCommodity(const std::string& exchange, const std::string& node, const std::string& code) {
    const Seen box = PageBox(524);
    if (box.w == 0) return false;
    Ask("seenpress double " + kOrderWindow + " " + std::to_string(box.x + box.w / 2) + " " +
            std::to_string(box.y + box.h / 2),
        "seenpress");
    std::vector<Seen> runs = PickerRunsWith(exchange + "[");
    // `left` points left of the node's text: the tree's expander mark.
    auto click = [&](const std::string& text, bool prefix, int left) {
      for (const Seen& r : runs)
        if (prefix ? r.text.rfind(text, 0) == 0 : r.text == text)
          return Ask("seenwin newest click " + std::to_string(left > 0 ? r.x - left : r.x + r.w / 2) + " " +
                         std::to_string(r.y + r.h / 2),
                     "seenwin newest") == "seenwin newest clicked";
      return false;
    };
    if (!click(exchange + "[", true, 13)) return false;
    runs = PickerRunsWith(node);
    if (!click(node, false, 0)) return false;
    std::string shown;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = PageBox(524).text;
      if (shown.find(code) != std::string::npos) return true;
    }
    ADD_FAILURE() << "the box shows " << shown;
    return false;
  }
  // ClickTrader's text `field`'s box typed into (emptied first), as a trader does.
  bool TypeIntoPage(int field, const std::string& text) {
    const Seen box = PageBox(field);
    return box.w > 0 && Ask("seen type " + kOrderWindow + " " + std::to_string(box.x + box.w / 2) + " " +
                                std::to_string(box.y + box.h / 2) + " 0 " + text,
                            "seen type") == "seen type sent";
  }
  // A click on the page's button of ClickTrader's text (the leftmost that draws it).
  bool ClickPageButton(int number) {
    const Seen button = LeftmostRun(number);
    return button.w > 0 && ClickOrderWindow(button.x + button.w / 2, button.y + button.h / 2);
  }
  std::string pickerSays_;  // the picker's last read, for failure messages
};

std::string TraderLog(const e2e::Installation& inst) {
  std::ifstream in(inst.root() / "log/ClickTrader.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a text in ClickTrader's log after byte `from` (the log is written
// as the container refreshes; there is no event to wait on from outside).
std::size_t WaitForLog(const e2e::Installation& inst, const std::string& text, std::size_t from = 0) {
  for (int i = 0; i < 600; ++i) {
    const std::string log = TraderLog(inst);
    const std::size_t at = log.size() > from ? log.find(text, from) : std::string::npos;
    if (at != std::string::npos) return at;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::string::npos;
}

std::vector<std::string> SplitBy(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

TEST_F(ClickTraderChain, ALoggedInAccountIsOfferedOnce) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent();
  // ClientLink publishes 10001's records more than once on the way to its
  // ready login (login states, then the user information): one entry.
  const std::size_t at = WaitForLog(inst, "offered accounts: 10001 (entries 1)");
  ASSERT_NE(at, std::string::npos) << TraderLog(inst) << inst.Logs();
  EXPECT_EQ(TraderLog(inst).find("(entries 2)"), std::string::npos) << TraderLog(inst);
}

// A settings page of ClickTrader, borrowed as AutoOrder borrows it, saves
// through ClientLink into ServiceHost's SettingsStore; what it saved is
// what the server answers, and again after every process has been started
// anew.
TEST_F(ClickTraderChain, ASeekIntervalSavedByAPageComesBackAfterARestart) {
  // The page starts from the block ClientLink reported: ask for it.
  EXPECT_EQ(Ask("ct askblock4", "ct askblock4"), "ct askblock4 0");
  ASSERT_TRUE(inst.WaitFor("ct block4 way ", 0, true)) << Recent();
  EXPECT_NE(Lines("ct block4 ").front(), "ct block4 way 0 space 7");  // not yet what the page saves
  EXPECT_EQ(Ask("ct seekpage", "ct seekpage"), "ct seekpage 1") << Recent();
  EXPECT_EQ(Ask("ct seektype 7", "ct seektype"), "ct seektype sent");
  EXPECT_EQ(Ask("ct seektext", "ct seektext"), "ct seektext [7]");
  const std::size_t saved = inst.Seen().size();
  EXPECT_EQ(Ask("ct seekhide", "ct seekhide"), "ct seekhide");
  // The server keeps what it was sent and answers the next question with it.
  EXPECT_EQ(Ask("ct askblock4", "ct askblock4"), "ct askblock4 0");
  ASSERT_TRUE(inst.WaitFor("ct block4 way 0 space 7", saved)) << Recent() << TraderLog(inst) << inst.Logs();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  EXPECT_EQ(Ask("ct askblock4", "ct askblock4"), "ct askblock4 0");
  EXPECT_TRUE(inst.WaitFor("ct block4 way 0 space 7", restarted)) << Recent() << inst.Logs();
}

// The rows of configuration list `type` as ClientLink reports them, sorted
// ("<key>:<first>:<second>" each): asked for until the report equals
// `want` (a save's own report may still be on its way) or ten answers came.
std::vector<std::string> ReportedRows(e2e::Installation& inst, int type, const std::vector<std::string>& want) {
  const std::string prefix = "ct list " + std::to_string(type);
  std::vector<std::string> rows = {"no report"};
  for (int answers = 0; answers < 10; ++answers) {
    const std::size_t since = inst.Seen().size();
    inst.Send("ct asklist " + std::to_string(type));
    if (inst.Line("ct asklist ") != "ct asklist 0") return {"asklist refused"};
    std::size_t at = since;
    for (bool found = false; !found;) {
      for (; at < inst.Seen().size() && !found; ++at)
        found = inst.Seen()[at] == prefix || inst.Seen()[at].rfind(prefix + " ", 0) == 0;
      if (!found && inst.Until("ct list ").empty()) return rows;
    }
    rows.clear();
    std::istringstream in(inst.Seen()[at - 1].substr(prefix.size()));
    for (std::string row; in >> row;) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    if (want.empty() || rows == want) break;
  }
  return rows;
}

// The click-order window's over-price and default-quantity pages (the
// tree's nodes of ClickTrader's texts 621 and 620) save and delete their
// rows through ClientLink into SettingsStore, used as a trader uses them:
// the commodity picked in the picker the box opens on a double click, the
// values typed, 保存 and 删除 clicked. A commodity saved twice is one row
// holding the later values, the "Default" over-price row (picked by a
// click on its row in the page's list) outlives a delete, and a deleted
// quantity row is gone from what the server answers.
TEST_F(ClickTraderChain, ParameterPagesKeepOneRowPerCommodityAndTheDefaultRow) {
  ASSERT_TRUE(ShowWindowLoggedIn()) << Recent() << inst.Logs();
  const std::string copper = e2e::Utf8(u8"CU[铜]"), rebar = e2e::Utf8(u8"RB[螺纹钢]");
  // The installation's over-price list: its "Default" row (other cases add none).
  const std::vector<std::string> before = ReportedRows(inst, 2, {});
  ASSERT_EQ(before.size(), 1u) << Recent();
  ASSERT_EQ(before[0].rfind("Default:", 0), 0u) << before[0];

  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(621))) << OrderWindowSays();
  ASSERT_TRUE(PickCommodity("SHFE", copper, "CU")) << pickerSays_ << "\n" << OrderWindowSays();
  struct Save {
    const char* buy;
    const char* sell;
  };
  for (const Save& save : {Save{"2", "1"}, Save{"3", "4"}}) {
    ASSERT_TRUE(TypeIntoPage(528, save.buy)) << OrderWindowSays();
    ASSERT_TRUE(TypeIntoPage(529, save.sell)) << OrderWindowSays();
    ASSERT_TRUE(ClickPageButton(525)) << OrderWindowSays();
    const std::vector<std::string> saved = {before[0], std::string("SHFE|F|CU:") + save.buy + ":" + save.sell};
    EXPECT_EQ(ReportedRows(inst, 2, saved), saved) << Recent();
  }
  // The "Default" row picked in the page's list, then deleted.
  const Seen defaultRow = [&] {
    for (const Seen& r : OrderWindowRuns())
      if (r.text == "Default" && r.x > LeftmostRun(524).x + 220) return r;
    return Seen{};
  }();
  ASSERT_GT(defaultRow.w, 0) << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindow(defaultRow.x + defaultRow.w / 2, defaultRow.y + defaultRow.h / 2));
  // The box names the row as the page shows it: "(Default)".
  for (int i = 0; i < 100 && PageBox(524).text != "(Default)"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(PageBox(524).text, "(Default)") << OrderWindowSays();
  ASSERT_TRUE(ClickPageButton(526)) << OrderWindowSays();
  const std::vector<std::string> over = {before[0], "SHFE|F|CU:3:4"};
  EXPECT_EQ(ReportedRows(inst, 2, over), over) << Recent();
  OrderWindowPicture("clicktrader-over-price-rows");

  // The default quantities hold the installation's "Default" row too ("D" sorts first).
  const std::vector<std::string> lotsBefore = ReportedRows(inst, 1, {});
  ASSERT_EQ(lotsBefore.size(), 1u) << Recent();
  ASSERT_EQ(lotsBefore[0].rfind("Default:", 0), 0u) << lotsBefore[0];
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(620))) << OrderWindowSays();
  struct Lot {
    const std::string& node;
    const char* code;
    const char* lots;
  };
  for (const Lot& lot : {Lot{copper, "CU", "12"}, Lot{copper, "CU", "5"}, Lot{rebar, "RB", "3"}}) {
    ASSERT_TRUE(PickCommodity("SHFE", lot.node, lot.code)) << pickerSays_ << "\n" << OrderWindowSays();
    ASSERT_TRUE(TypeIntoPage(527, lot.lots)) << OrderWindowSays();
    ASSERT_TRUE(ClickPageButton(525)) << OrderWindowSays();
  }
  const std::vector<std::string> lots = {lotsBefore[0], "SHFE|F|CU:5:0", "SHFE|F|RB:3:0"};
  EXPECT_EQ(ReportedRows(inst, 1, lots), lots) << Recent();
  ASSERT_TRUE(PickCommodity("SHFE", copper, "CU")) << pickerSays_ << "\n" << OrderWindowSays();
  ASSERT_TRUE(ClickPageButton(526)) << OrderWindowSays();
  const std::vector<std::string> left = {lotsBefore[0], "SHFE|F|RB:3:0"};
  EXPECT_EQ(ReportedRows(inst, 1, left), left) << Recent();
  OrderWindowPicture("clicktrader-default-lot-rows");
}

// The default-quantity page's list (TradeViews' lot page beside the
// page's boxes) shows a row saved through the page once SettingsStore hands
// list 1 back, and a click on the row tells the "TradeParam" receivers its
// commodity and lots; the row deleted again leaves the list as it was.
TEST_F(ClickTraderChain, TheDefaultQuantityListShowsASavedRowAndItsClickTellsTheParameterReceivers) {
  ASSERT_TRUE(ShowWindowLoggedIn()) << Recent() << inst.Logs();
  const std::vector<std::string> before = ReportedRows(inst, 1, {});
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(620))) << OrderWindowSays();
  ASSERT_TRUE(PickCommodity("SHFE", e2e::Utf8(u8"CU[铜]"), "CU")) << pickerSays_ << "\n" << OrderWindowSays();
  ASSERT_TRUE(TypeIntoPage(527, "5")) << OrderWindowSays();
  ASSERT_TRUE(ClickPageButton(525)) << OrderWindowSays();
  // The list draws right of the page's boxes: the row's commodity and, on
  // its line, its lots.
  const int listLeft = LeftmostRun(524).x + 220;
  Seen row;
  for (int i = 0; i < 100 && row.w == 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<Seen> runs = OrderWindowRuns();
    for (const Seen& r : runs)
      if (r.text == "SHFE|F|CU" && r.x > listLeft)
        for (const Seen& lots : runs)
          if (lots.text == "5" && lots.x > r.x && lots.y < r.y + r.h && lots.y + lots.h > r.y) row = r;
  }
  ASSERT_GT(row.w, 0) << OrderWindowSays() << "\n" << Recent() << inst.Logs();
  OrderWindowPicture("clicktrader-default-lot-list");
  const std::size_t since = inst.Seen().size();
  ASSERT_TRUE(ClickOrderWindow(row.x + row.w / 2, row.y + row.h / 2));
  EXPECT_TRUE(inst.WaitFor("rx0 TradeParam LotParam [commodityno=SHFE|F|CU;lots=5;]", since)) << Recent();
  ASSERT_TRUE(PickCommodity("SHFE", e2e::Utf8(u8"CU[铜]"), "CU")) << pickerSays_ << "\n" << OrderWindowSays();
  ASSERT_TRUE(ClickPageButton(526)) << OrderWindowSays();
  EXPECT_EQ(ReportedRows(inst, 1, before), before) << Recent();
}

// The options page's cover button opens the cover window (TradeViews'
// cover page): it lists SHFE's and then INE's commodities of the fixed list
// by their names (options named with their mark), and a click on a row's
// box puts the commodity on list 0 through SettingsStore: the box drawn
// follows the list that comes back (checked, then clear after a second
// click).
TEST_F(ClickTraderChain, TheCoverWindowListsSHFEsThenINEsCommoditiesAndItsBoxFollowsTheList) {
  ASSERT_TRUE(ShowWindowLoggedIn()) << Recent() << inst.Logs();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(619))) << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(552))) << OrderWindowSays();
  const std::string window = "ClickTrader 552";
  auto runs = [&] { return e2e::SeenItems(Ask("seen runs " + window, "seen runs"), "seen runs "); };
  // The rows' names top to bottom, under the head of the box column.
  std::vector<Seen> names;
  Seen head;
  for (int i = 0; i < 100 && names.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<Seen> shown = runs();
    const auto boxHead = std::find_if(shown.begin(), shown.end(), [](const Seen& r) { return r.text == e2e::Utf8(u8"平今"); });
    if (boxHead == shown.end()) continue;
    head = *boxHead;
    for (const Seen& r : shown)
      if (r.y > head.y + head.h && r.x > head.x + head.w) names.push_back(r);
  }
  ASSERT_FALSE(names.empty()) << Ask("seen runs " + window, "seen runs");
  std::sort(names.begin(), names.end(), [](const Seen& a, const Seen& b) { return a.y < b.y; });
  const std::string says = Ask("seen runs " + window, "seen runs");
  auto row = [&](const std::string& name) {
    return std::find_if(names.begin(), names.end(), [&](const Seen& r) { return r.text == name; }) - names.begin();
  };
  const std::ptrdiff_t copper = row(e2e::Utf8(u8"铜")), gold = row(e2e::Utf8(u8"黄金")),
                       copperOptions = row(e2e::Utf8(u8"铜期权(期权)")), crude = row(e2e::Utf8(u8"原油")),
                       crudeOptions = row(e2e::Utf8(u8"原油期权(期权)")), count = std::ptrdiff_t(names.size());
  ASSERT_LT(copper, count) << says;
  ASSERT_LT(gold, count) << says;
  ASSERT_LT(copperOptions, count) << says;
  ASSERT_LT(crude, count) << says;
  ASSERT_LT(crudeOptions, count) << says;
  for (const std::ptrdiff_t shfe : {copper, gold, copperOptions}) EXPECT_LT(shfe, crude) << says;
  // No commodity of another exchange: dalian's soybean meal.
  EXPECT_EQ(row(e2e::Utf8(u8"豆粕")), count) << says;
  OrderWindowPicture("clicktrader-cover-list", window);

  // Copper's box: the middle of the box column (the head is drawn at its
  // right, 11 in), on copper's row; its ink tells a checked box from a clear one.
  const Seen& name = names[std::size_t(copper)];
  const int boxX = head.x + head.w + 11 - 45, boxY = name.y + name.h / 2;
  auto ink = [&] {
    int inked = 0, total = 0;
    std::sscanf(Ask("seenwin ink " + window + " " + std::to_string(boxX - 12) + " " + std::to_string(boxY - 12) + " 24 24",
                    "seenwin ink").c_str(),
                "seenwin ink %d of %d", &inked, &total);
    return inked;
  };
  auto inkUntil = [&](const std::function<bool(int)>& want) {
    int got = ink();
    for (int i = 0; i < 100 && !want(got); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      got = ink();
    }
    return got;
  };
  const int clear = ink();
  ASSERT_GT(clear, 0) << "no box drawn at " << boxX << "," << boxY;
  ASSERT_EQ(Ask("seen click " + window + " " + std::to_string(boxX) + " " + std::to_string(boxY), "seen click"),
            "seen click sent");
  const int checked = inkUntil([&](int got) { return got > clear + 10; });
  EXPECT_GT(checked, clear + 10) << "copper's box stays clear";
  OrderWindowPicture("clicktrader-cover-checked", window);
  ASSERT_EQ(Ask("seen click " + window + " " + std::to_string(boxX) + " " + std::to_string(boxY), "seen click"),
            "seen click sent");
  EXPECT_LT(inkUntil([&](int got) { return got + 10 < checked; }) + 10, checked) << "copper's box stays checked";
  // Closed by the close mark at its title bar's right end.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(Ask("seen ctrl " + window + " 1 1", "seen ctrl").c_str(), "seen ctrl %d,%d,%d,%d", &x, &y, &w, &h), 4);
  Ask("seen click " + window + " " + std::to_string(w - 24) + " 18", "seen click");
  EXPECT_EQ(AskUntil("seen window " + window, "seen window",
                     [](const std::string& l) { return l.rfind("seen window exists 0", 0) == 0; })
                .rfind("seen window exists 0", 0),
            0u);
}

// The funds tab of the click-order window's list: the all/one-account
// toggle at the strip's right end switches between the table of every
// account's rows and the one-account card. The card's currency cell lists
// the account's currencies as ClientLink learnt them from the server
// (simfront's accounts hold CNY; the server learns it from the funds answer
// that comes after the login is ready), and a choice filters the card by
// the account and that currency: it shows 10001's CNY record, as the table
// shows it.
TEST_F(ClickTraderChain, TheOneAccountFundsCardListsTheAccountsCurrenciesAndAChoiceFiltersByIt) {
  ASSERT_TRUE(ShowWindowLoggedIn()) << Recent() << inst.Logs();
  // The order page (the tree's first node under 下单), where earlier cases
  // left a settings page.
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"普通下单"))) << OrderWindowSays();
  bool tab = false;
  for (int i = 0; i < 100 && !(tab = ClickListTab(615)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(tab) << OrderWindowSays();
  const Seen strip = ListStrip();
  ASSERT_GT(strip.w, 0) << OrderWindowSays();
  const std::string currencyHead = e2e::Utf8(u8"币种"), accountHead = e2e::Utf8(u8"资金账号"),
                    availableHead = e2e::Utf8(u8"昨可用");  // drawn by both layouts within the list's width
  auto draws = [](const std::vector<Seen>& runs, const std::string& text) {
    return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
  };
  auto toggle = [&] { return ClickOrderWindow(strip.x + strip.w + 11, strip.y + 11); };
  // The card's value right of its label, on the label's line ("" without one).
  auto cardValue = [](const std::vector<Seen>& runs, const std::string& label) {
    for (const Seen& l : runs)
      if (l.text == label)
        for (const Seen& v : runs)
          if (v.x > l.x + l.w && v.x < l.x + l.w + 120 && v.y < l.y + l.h && v.y + v.h > l.y) return v;
    return Seen{};
  };
  // The table of every account: 10001's available funds of the day before in CNY.
  std::vector<Seen> runs = ListRunsUntil(strip, [&](const std::vector<Seen>& r) { return draws(r, currencyHead); });
  if (!draws(runs, accountHead)) ASSERT_TRUE(toggle());
  double available = std::nan("");
  ListRunsUntil(strip, [&](const std::vector<Seen>& r) {
    const e2e::DrawnList list = e2e::ReadDrawnList(r);
    for (const e2e::DrawnList::Row& row : list.rows)
      if (list.Cell(row, accountHead) == "10001" && list.Cell(row, currencyHead) == "CNY")
        available = e2e::AmountOf(list.Cell(row, availableHead));
    return !std::isnan(available);
  });
  ASSERT_FALSE(std::isnan(available)) << OrderWindowSays();
  OrderWindowPicture("clicktrader-funds-all-accounts");

  // The card, by the toggle: its currency cell lists CNY.
  ASSERT_TRUE(toggle());
  runs = ListRunsUntil(strip, [&](const std::vector<Seen>& r) {
    return !draws(r, accountHead) && cardValue(r, currencyHead).text == "CNY";
  });
  const Seen currency = cardValue(runs, currencyHead);
  ASSERT_EQ(currency.text, "CNY") << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindow(currency.x + currency.w / 2, currency.y + currency.h / 2));
  std::vector<Seen> listed;
  for (int i = 0; i < 100; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listed = e2e::SeenItems(Ask("seenwin newest runs", "seenwin newest"), "seenwin newest ");
    if (!listed.empty() && !draws(listed, currencyHead)) break;
  }
  ASSERT_EQ(listed.size(), 1u) << Ask("seenwin newest runs", "seenwin newest");
  EXPECT_EQ(listed[0].text, "CNY");
  ASSERT_EQ(Ask("seenwin newest click " + std::to_string(listed[0].x + listed[0].w / 2) + " " +
                    std::to_string(listed[0].y + listed[0].h / 2),
                "seenwin newest"),
            "seenwin newest clicked");
  // The choice closes the list; the card shows that record.
  // The choice closes the list: the newest window is the click-order window again.
  EXPECT_NE(AskUntil("seenwin newest runs", "seenwin newest",
                     [&](const std::string& l) { return l.find(availableHead) != std::string::npos; })
                .find(availableHead),
            std::string::npos);
  runs = ListRunsUntil(strip, [&](const std::vector<Seen>& r) {
    return cardValue(r, currencyHead).text == "CNY" &&
           std::fabs(e2e::AmountOf(cardValue(r, availableHead).text) - available) < 0.011;
  });
  EXPECT_EQ(cardValue(runs, currencyHead).text, "CNY") << OrderWindowSays();
  EXPECT_NEAR(e2e::AmountOf(cardValue(runs, availableHead).text), available, 0.011) << OrderWindowSays();
  OrderWindowPicture("clicktrader-funds-one-account");
}

// Two accounts traded at once: the firm site (e2e::UseFirmSite).
class ClickTraderAccounts : public e2e::OrderWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&e2e::UseFirmSite); }
  // Waits for the offered accounts line, after the last one waited for.
  bool Offered(const std::string& line) {
    const std::size_t at = WaitForLog(inst, "offered accounts: " + line + "\n", from_);
    if (at == std::string::npos) return false;
    from_ = at + 1;
    return true;
  }
  std::size_t from_ = 0;
};

TEST_F(ClickTraderAccounts, LoginsGroupsAndLogoutsChangeWhatIsOffered) {
  const std::string sign = TradeLogin("10001", "sim123456", "SimFrontFirm");
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_TRUE(Offered("10001 (entries 1)")) << TraderLog(inst);
  // A second account of the same site, offered after the first; the first
  // one's records republished on the way stay one entry.
  ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), sign) << Recent() << inst.Logs();
  ASSERT_TRUE(Offered("10001,10002 (entries 2)")) << TraderLog(inst);

  // Batch groups (the installation grants every right, 0x10 among them),
  // offered after the users through their logged-in default account, in the
  // order they were first offered.
  EXPECT_EQ(Ask("lk batchgroup G2 10002 " + sign + " 10001 10002", "lk batchgroup"), "lk batchgroup 0 0");
  ASSERT_TRUE(Offered("10001,10002,G2:10002 (entries 3)")) << TraderLog(inst);
  EXPECT_EQ(Ask("lk batchgroup G1 10001 " + sign + " 10001", "lk batchgroup"), "lk batchgroup 0 0");
  ASSERT_TRUE(Offered("10001,10002,G2:10002,G1:10001 (entries 4)")) << TraderLog(inst);

  // A logged-out account and the group it is the default of are kept, not offered.
  EXPECT_EQ(Ask("lk tlogout 10002 " + sign, "lk tlogout"), "lk tlogout 0");
  ASSERT_TRUE(Offered("10001,G1:10001 (entries 4)")) << TraderLog(inst) << Recent();
  EXPECT_EQ(Ask("lk tlogout 10001 " + sign, "lk tlogout"), "lk tlogout 0");
  ASSERT_TRUE(Offered(" (entries 4)")) << TraderLog(inst) << Recent();
}

// The batch groups page with simfront's 10001 and 10002 logged in, used in
// the click-order window as a trader uses it (the tree's node of
// ClickTrader's text 662): a group named in the dialog its 添加组 link
// opens, both accounts added by 全部添加, the first becoming its default
// (its row drawn in the default's yellow), and what the page saved is what
// the server keeps; removing the default (a double click on its row) makes
// the next member the default; naming the group again keeps its members.
class ClickTraderBatchGroups : public ClickTraderAccounts {
 protected:
  using Seen = e2e::Seen;
  // The page as it draws its three lists: the groups ("<number> <name>"
  // rows), the current group's members (the default first when one is
  // marked: "*<account>"), the accounts still available.
  struct BatchPage {
    std::vector<std::string> groups, members, available;
    std::string Text() const {
      auto join = [](const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& i : items) out += (out.empty() ? "" : ",") + i;
        return out;
      };
      return "groups " + join(groups) + " members " + join(members) + " available " + join(available);
    }
    std::vector<Seen> memberRuns;     // the members' account cells
    std::vector<Seen> availableRuns;  // the available accounts' cells
  };
  // The page's heads as drawn and its lists' cells as the grids hold them
  // (a grid repaints unchanged rows from a kept image, drawing no text).
  BatchPage ReadBatchPage() {
    std::vector<Seen> runs = OrderWindowRuns();
    for (Seen& cell : e2e::SeenItems(Ask("seengrid " + kOrderWindow, "seengrid"), "seengrid "))
      runs.push_back(std::move(cell));
    const std::string number = ClickTraderText(61), account = ClickTraderText(65), multiple = ClickTraderText(66);
    Seen numberHead, memberHead, accountHead, multipleHead;
    for (const Seen& r : runs) {
      if (r.text == number) numberHead = r;
      if (r.text == multiple) multipleHead = r;
      if (r.text == account) (memberHead.w == 0 || r.x < memberHead.x ? memberHead : accountHead) = r;
    }
    if (accountHead.x < memberHead.x) std::swap(accountHead, memberHead);
    BatchPage page;
    if (numberHead.w == 0 || accountHead.w == 0 || multipleHead.w == 0) return page;
    // Rows below the heads within the lists' height (the links and the
    // hint draw under them), each list's own band of the page.
    std::map<int, std::string> groupRows;
    std::vector<Seen> members, available;
    for (const Seen& r : runs) {
      if (r.y <= numberHead.y + 5 || r.y > numberHead.y + 245) continue;
      if (r.x >= numberHead.x - 4 && r.x < memberHead.x - 20) {
        std::string& row = groupRows[r.y / 4];
        row += (row.empty() ? "" : " ") + r.text;
      } else if (r.x >= memberHead.x - 4 && r.x < multipleHead.x - 4) {
        members.push_back(r);
      } else if (r.x >= accountHead.x - 4 && r.x < accountHead.x + 100) {
        available.push_back(r);
      }
    }
    for (const auto& [y, row] : groupRows) page.groups.push_back(row);
    auto byY = [](const Seen& a, const Seen& b) { return a.y < b.y; };
    std::sort(members.begin(), members.end(), byY);
    std::sort(available.begin(), available.end(), byY);
    for (const Seen& m : members) {
      // The default's row is filled with half-transparent yellow: its
      // blue falls well below its red and green.
      unsigned rgb = 0;
      std::sscanf(Ask("seenwin pixel " + kOrderWindow + " " + std::to_string(multipleHead.x - 12) + " " +
                          std::to_string(m.y + m.h / 2),
                      "seenwin pixel")
                      .c_str(),
                  "seenwin pixel %x", &rgb);
      const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
      page.members.push_back((b + 60 < r && b + 60 < g ? "*" : "") + m.text);
    }
    page.memberRuns = members;
    page.availableRuns = available;
    for (const Seen& a : available) page.available.push_back(a.text);
    return page;
  }
  // The page once it draws `want` (10 s at most): what it drew last.
  BatchPage BatchPageUntil(const std::string& want) {
    BatchPage page;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      page = ReadBatchPage();
      if (page.Text() == want) break;
    }
    return page;
  }
  // A group named in the dialog of the page's 添加组 link: its number and
  // name typed into the dialog's two boxes, then its 保存.
  bool NameGroup(const std::string& number, const std::string& name) {
    if (!ClickOrderWindowText(ClickTraderText(64))) return false;
    const std::string dialog = "ClickTrader 64";
    std::vector<Seen> edits;
    for (int i = 0; i < 100 && edits.size() < 2; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      edits = e2e::SeenItems(Ask("seen edits " + dialog, "seen edits"), "seen edits ");
    }
    if (edits.size() < 2) return false;
    for (std::size_t i = 0; i < 2; ++i)
      if (Ask("seen type " + dialog + " " + std::to_string(edits[i].x + edits[i].w / 2) + " " +
                  std::to_string(edits[i].y + edits[i].h / 2) + " 0 " + (i == 0 ? number : name),
              "seen type") != "seen type sent")
        return false;
    const std::string save = ClickTraderText(525);
    for (const Seen& r : e2e::SeenItems(Ask("seen runs " + dialog, "seen runs"), "seen runs "))
      if (r.text == save)
        return Ask("seen click " + dialog + " " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2),
                   "seen click") == "seen click sent";
    return false;
  }
};

TEST_F(ClickTraderBatchGroups, TheBatchPageGroupsLoggedInAccountsAsTheServerKeepsThem) {
  const std::string sign = TradeLogin("10001", "sim123456", "SimFrontFirm");
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), sign) << Recent() << inst.Logs();
  ASSERT_TRUE(Offered("10001,10002 (entries 2)")) << TraderLog(inst);
  ASSERT_TRUE(ShowOrderWindowFromMenu()) << Recent();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(662))) << OrderWindowSays();

  struct Step {
    std::function<bool()> act;
    const char* page;  // what the page draws after the step
    const char* kept;  // list 5 as the server keeps it after the step, or null
  };
  const Step steps[] = {
      {[] { return true; }, "groups  members  available 10001,10002", nullptr},
      {[&] { return NameGroup("7", "Desk"); }, "groups 7 Desk members  available 10001,10002", "7::"},
      {[&] { return ClickOrderWindowText(ClickTraderText(71)); },
       "groups 7 Desk members *10001,10002 available ", "7:10001:10001,10002"},
      {[&] {
         const BatchPage page = ReadBatchPage();
         if (page.memberRuns.empty()) return false;
         const Seen& first = page.memberRuns.front();
         return Ask("seenpress double " + kOrderWindow + " " + std::to_string(first.x + first.w / 2) + " " +
                        std::to_string(first.y + first.h / 2),
                    "seenpress") == "seenpress sent";
       },
       "groups 7 Desk members *10002 available 10001", "7:10002:10002"},
      {[&] { return NameGroup("7", "Renamed"); }, "groups 7 Renamed members *10002 available 10001", "7:10002:10002"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(step.act()) << step.page << "\n" << OrderWindowSays();
    EXPECT_EQ(BatchPageUntil(step.page).Text(), step.page) << OrderWindowSays();
    if (step.kept == nullptr) continue;
    const std::vector<std::string> kept = {step.kept};
    EXPECT_EQ(ReportedRows(inst, 5, kept), kept) << step.page << "\n" << Recent();
  }
  OrderWindowPicture("clicktrader-batch-groups");
}

// A batch group holds at most ten members: with twelve accounts of the
// firm site logged in, "Add all" moves the first ten into the group, the
// other two stay offered, and the server keeps the ten. The page's lists
// show nine or ten rows: each is read down its length with the wheel, as a
// trader scrolls it, then turned back to its top.
class ClickTraderTwelveAccounts : public ClickTraderBatchGroups {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      e2e::UseFirmSite(inst);
      std::ofstream simfront(inst.root() / "config/simfront/simfront.ini", std::ios::app);
      for (int n = 10003; n <= 10012; ++n)
        simfront << "\n[Account." << n << "]\nBrokerID=9999\nPassword=sim123456\nName=Sim Trader " << n
                 << "\nBalance=100000\n";
    });
  }
  // One of the page's lists (members or available) read down its length:
  // the wheel turned a notch at a time over it (each notch moves its
  // selection a row, the list scrolling once it passes the last row shown)
  // until the selection has passed every row read and two turns bring no
  // new one, then back up as many. The default's mark is taken from the first read only, before a
  // selection is drawn over its row.
  std::vector<std::string> WholeList(bool members) {
    BatchPage page = ReadBatchPage();
    std::vector<std::string> rows = members ? page.members : page.available;
    const std::vector<Seen> runs = members ? page.memberRuns : page.availableRuns;
    if (runs.empty()) return rows;
    const std::string spot = std::to_string(runs.front().x + runs.front().w / 2) + " " +
                             std::to_string(runs.front().y + runs.front().h / 2);
    auto bare = [](const std::string& r) { return r.empty() || r[0] != '*' ? r : r.substr(1); };
    std::set<std::string> seen;
    for (const std::string& r : rows) seen.insert(bare(r));
    int turns = 0;
    for (int still = 0; turns < 30 && (still < 2 || turns < int(rows.size()) + 2); ++turns) {
      if (Ask("seenpress wheel " + kOrderWindow + " " + spot + " -1", "seenpress") != "seenpress sent") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      page = ReadBatchPage();
      bool grew = false;
      for (const std::string& r : members ? page.members : page.available)
        if (seen.insert(bare(r)).second) {
          rows.push_back(bare(r));
          grew = true;
        }
      still = grew ? 0 : still + 1;
    }
    for (int i = 0; i < turns; ++i) Ask("seenpress wheel " + kOrderWindow + " " + spot + " 1", "seenpress");
    return rows;
  }
};

TEST_F(ClickTraderTwelveAccounts, AddAllMovesTenOfTwelveAccounts) {
  const std::string sign = TradeLogin("10001", "sim123456", "SimFrontFirm");
  ASSERT_FALSE(sign.empty()) << Recent();
  // The other eleven log in side by side, as "log in all" does.
  const std::size_t since = inst.Seen().size();
  for (int n = 10002; n <= 10012; ++n)
    ASSERT_EQ(Ask("lk tlogin SIM SimFrontFirm " + std::to_string(n) + " sim123456", "lk tlogin"), "lk tlogin 0") << n;
  for (int n = 10002; n <= 10012; ++n) {
    const std::string ready = "lk loginstate " + std::to_string(n) + " " + sign + " 8";
    EXPECT_TRUE(inst.WaitFor(ready, since, true)) << ready << "\n" << Recent();
  }
  // ClickTrader offers all twelve (each login's users come after its ready
  // state) before the page is shown.
  ASSERT_NE(WaitForLog(inst, " (entries 12)\n"), std::string::npos) << TraderLog(inst);
  ASSERT_TRUE(ShowOrderWindowFromMenu()) << Recent();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(662))) << OrderWindowSays();
  std::vector<std::string> offered;
  for (int i = 0; i < 100 && offered.size() != 12; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    offered = WholeList(false);
  }
  ASSERT_EQ(offered.size(), 12u) << OrderWindowSays();
  OrderWindowPicture("clicktrader-twelve-accounts-offered");
  ASSERT_TRUE(NameGroup("9", "Cap")) << OrderWindowSays();
  BatchPage named;
  for (int i = 0; i < 100 && named.groups.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    named = ReadBatchPage();
  }
  EXPECT_EQ(named.groups, std::vector<std::string>{"9 Cap"}) << OrderWindowSays();
  EXPECT_TRUE(named.members.empty()) << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(71))) << OrderWindowSays();

  std::vector<std::string> members, available;
  for (int i = 0; i < 100 && members.size() != 10; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    members = WholeList(true);
  }
  available = WholeList(false);
  std::vector<std::string> ten(offered.begin(), offered.begin() + 10);
  std::vector<std::string> marked = ten;
  marked[0] = "*" + marked[0];
  EXPECT_EQ(members, marked) << OrderWindowSays();
  EXPECT_EQ(available, (std::vector<std::string>{offered[10], offered[11]})) << OrderWindowSays();
  std::string joined;
  for (const std::string& m : ten) joined += (joined.empty() ? "" : ",") + m;
  const std::vector<std::string> kept = {"9:" + offered[0] + ":" + joined};
  EXPECT_EQ(ReportedRows(inst, 5, kept), kept) << Recent();
  OrderWindowPicture("clicktrader-twelve-accounts-added");
}

// ServiceHost gone under a running client: the price-seek page's save
// shows the "not saved" message and keeps what was typed; shutting the
// client down with the change still pending opens no box (the client ends
// by itself) and tries nothing more; after every process is started anew,
// the same save goes through.
using ClickTraderServerGone = e2e::Chain;

TEST_F(ClickTraderServerGone, ASaveWithoutTheServerShowsTheMessageAndKeepsTheValue) {
  EXPECT_EQ(Ask("ct askblock4", "ct askblock4"), "ct askblock4 0");
  ASSERT_TRUE(inst.WaitFor("ct block4 way ", 0, true)) << Recent();
  ASSERT_NE(Lines("ct block4 ").back(), "ct block4 way 0 space 9");
  EXPECT_EQ(Ask("ct seekpage", "ct seekpage"), "ct seekpage 1") << Recent();
  EXPECT_EQ(Ask("ct seektype 9", "ct seektype"), "ct seektype sent");
  EXPECT_EQ(Ask("ct seektext", "ct seektext"), "ct seektext [9]");
  const int windows = Windows();

  const std::size_t gone = inst.Seen().size();
  inst.StopHost();
  ASSERT_TRUE(inst.WaitFor("lk event 18", gone)) << Recent();
  // Hiding saves: the message box opens, and the hide returns once it closes.
  inst.Send("ct seekhide");
  ASSERT_EQ(Windows(windows + 1), windows + 1) << "no message\n" << Recent() << TraderLog(inst);
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  EXPECT_TRUE(inst.WaitFor("ct seekhide", gone)) << Recent();
  // Shown again, the page still holds what was typed, not the held block.
  EXPECT_EQ(Ask("ct seekshow", "ct seekshow"), "ct seekshow");
  EXPECT_EQ(Ask("ct seektext", "ct seektext"), "ct seektext [9]");
  const std::string notSaved = "settings not saved: block 4 gave ";
  const std::size_t first = WaitForLog(inst, notSaved);
  ASSERT_NE(first, std::string::npos) << TraderLog(inst);

  const std::size_t restarted = inst.Seen().size();
  inst.Stop();
  EXPECT_TRUE(inst.ClientEndedItself()) << "a box held the client at shut-down\n" << TraderLog(inst);
  EXPECT_EQ(TraderLog(inst).find(notSaved, first + 1), std::string::npos) << TraderLog(inst);
  std::string why;
  ASSERT_TRUE(inst.Start(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  EXPECT_EQ(Ask("ct seekpage", "ct seekpage"), "ct seekpage 1") << Recent();
  EXPECT_EQ(Ask("ct seektype 9", "ct seektype"), "ct seektype sent");
  EXPECT_EQ(Ask("ct seekhide", "ct seekhide"), "ct seekhide");
  EXPECT_EQ(Ask("ct askblock4", "ct askblock4"), "ct askblock4 0");
  EXPECT_TRUE(inst.WaitFor("ct block4 way 0 space 9", restarted)) << Recent() << TraderLog(inst) << inst.Logs();
}

// simfront's futures of the installation's fixed list, by exchange (the
// client's names: CZCE is ZCE), each "EXCH|F|COMM|MONTH".
std::map<std::string, std::vector<std::string>> ListedFutures(const e2e::Installation& inst) {
  simfront::InstrumentCatalog catalog;
  std::string error;
  std::map<std::string, std::vector<std::string>> out;
  if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog, &error))
    return out;
  simfront::AssignQuoteCodes(&catalog);
  for (const simfront::InstrumentSpec& s : catalog.instruments) {
    if (catalog.products[s.product].record.ProductClass != '1') continue;
    out[s.quoteCode.substr(0, s.quoteCode.find('|'))].push_back(s.quoteCode);
  }
  return out;
}

// Kept on the chain build: the lists are read through the build's entry
// point, the contract box's pop-up with its thumb's size and the trade
// selector's series and strike rows as the kit builds them for the box
// and the selector to show (the pop-up and the selector are not driven
// from the windows yet). The group's exchanges and commodities are also
// read off the commodity picker on the shipped plug-in (ClickTraderChain).
class ClickTraderKitReadOutChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseChainBuild); }
};

TEST_F(ClickTraderKitReadOutChain, TheKitsContractListsHoldSimfrontsContractsOfTheLoginsGroup) {
  // The login's sign: from its ready state when another case of this run
  // logged it in and it is still ready. A sign of the run before a restart,
  // or of a login dropped since, names no login of the client now.
  std::string sign;
  for (const std::string& line : Lines("lk loginstate 10001 ", inst.RunStart())) {
    std::istringstream in(line.substr(std::string("lk loginstate 10001 ").size()));
    std::string hex;
    int state = 0;
    if (in >> hex >> state) sign = state == 8 ? hex : std::string();
  }
  if (sign.empty()) sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  const auto futures = ListedFutures(inst);
  ASSERT_FALSE(futures.empty());

  // The group's exchanges: those of the display table in its order, then
  // the others; every exchange simfront lists futures on is there.
  // The group's lists follow the login's ready state, the exchanges in one
  // answer and their commodities in the next (ClientLink tells no callback
  // of either): ask until they hold every exchange and each exchange every
  // commodity the checks below read (or the wait ends and the checks tell).
  std::map<std::string, std::set<std::string>> wanted;  // exchange -> commodities
  for (const auto& [exchange, codes] : futures)
    for (const std::string& code : codes) wanted[exchange].insert(code.substr(0, code.rfind('|')));
  wanted["SHFE"].insert("SHFE|O|CU");  // the selector's option series below
  std::string exchanges, missing;
  std::vector<std::string> shown;
  for (int i = 0; i < 300; ++i) {
    exchanges = Ask("lk kit " + sign + " exchanges", "lk kit");
    shown = SplitBy(exchanges.substr(std::string("lk kit ").size()), ',');
    missing.clear();
    for (const auto& [exchange, commodities] : wanted) {
      if (std::find(shown.begin(), shown.end(), exchange) == shown.end()) {
        missing += " " + exchange;
        continue;
      }
      const std::string listed = Ask("lk kit " + sign + " commodities " + exchange, "lk kit");
      const std::vector<std::string> have = SplitBy(listed.substr(std::string("lk kit ").size()), ',');
      for (const std::string& c : commodities)
        if (std::find(have.begin(), have.end(), c) == have.end()) missing += " " + c;
    }
    if (missing.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(missing, "") << "not in the group's lists";
  const std::vector<std::string> table = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SSE", "SZSE"};
  std::vector<std::size_t> places;
  for (const std::string& e : shown) {
    const auto at = std::find(table.begin(), table.end(), e);
    places.push_back(at == table.end() ? table.size() : std::size_t(at - table.begin()));
  }
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << exchanges;
  for (const auto& [exchange, codes] : futures)
    EXPECT_NE(std::find(shown.begin(), shown.end(), exchange), shown.end()) << exchange << ": " << exchanges;

  // The contract box's pop-up: "CU" offers simfront's copper futures (no
  // options), a digit narrows them, deleting it searches afresh; a text
  // no code begins with finds the exchange-qualified codes, and four rows
  // give a thumb of three quarters of the 78-pixel track.
  std::vector<std::string> copper;
  for (const std::string& code : futures.at("SHFE"))
    if (code.rfind("SHFE|F|CU|", 0) == 0) copper.push_back(code);
  std::sort(copper.begin(), copper.end());
  ASSERT_GE(copper.size(), 2u);
  const std::string last = copper.back().substr(std::string("SHFE|F|CU|").size());
  auto join = [](const std::vector<std::string>& codes) {
    std::string text;
    for (const std::string& c : codes) text += (text.empty() ? "" : ",") + c;
    return text;
  };
  auto thumb = [](std::size_t rows) {
    return rows > 3 ? int(3 / (double(rows) + 0.0001) * 78 + 0.5) : 0;
  };
  std::vector<std::string> shfe = futures.at("SHFE");
  const std::string typed = Ask("lk kit " + sign + " downlist CU CU" + last + " CU SHFE", "lk kit");
  const std::vector<std::string> steps = SplitBy(typed.substr(std::string("lk kit ").size()), ' ');
  ASSERT_EQ(steps.size(), 4u) << typed;
  const std::string all = std::to_string(copper.size()) + ":" + join(copper) + ":" + std::to_string(thumb(copper.size())) + "/78";
  EXPECT_EQ(steps[0], all);
  EXPECT_EQ(steps[1], "1:SHFE|F|CU|" + last + ":0/78");
  EXPECT_EQ(steps[2], all);
  const std::vector<std::string> qualified = SplitBy(steps[3], ':');
  ASSERT_EQ(qualified.size(), 3u) << steps[3];
  const std::vector<std::string> qualifiedCodes = SplitBy(qualified[1], ',');
  EXPECT_EQ(std::set<std::string>(qualifiedCodes.begin(), qualifiedCodes.end()), std::set<std::string>(shfe.begin(), shfe.end()));
  EXPECT_EQ(qualified[2], std::to_string(thumb(shfe.size())) + "/78") << "rows " << shfe.size();

  // The trade selector: a press on copper's node lists its futures; the
  // option commodity's series come sorted by their text, and a press on one
  // lists its calls and puts.
  const std::string tree = Ask("lk kit " + sign + " selector 0 SHFE|F|CU", "lk kit");
  const std::size_t rowsAt = tree.find(" rows ");
  ASSERT_NE(rowsAt, std::string::npos) << tree;
  std::vector<std::string> rowCodes;
  for (const std::string& row : SplitBy(tree.substr(rowsAt + 6), ';')) rowCodes.push_back(row.substr(row.find('|') + 1));
  std::sort(rowCodes.begin(), rowCodes.end());
  EXPECT_EQ(rowCodes, copper) << tree;
  const std::vector<std::string> nodes = SplitBy(tree.substr(std::string("lk kit ").size(), rowsAt - 7), ';');
  // Each option commodity's series follow it, sorted by their text.
  std::vector<std::string> seriesTexts, seriesData, underOne;
  for (const std::string& node : nodes) {
    const std::vector<std::string> parts = SplitBy(node, '|');
    if (parts.size() < 2) continue;
    if (parts[0] != "3") {
      EXPECT_TRUE(std::is_sorted(underOne.begin(), underOne.end())) << tree;
      underOne.clear();
      continue;
    }
    underOne.push_back(parts[1]);
    seriesTexts.push_back(parts[1]);
    seriesData.push_back(node.substr(node.find('|', 2) + 1));
  }
  EXPECT_TRUE(std::is_sorted(underOne.begin(), underOne.end())) << tree;
  ASSERT_FALSE(seriesTexts.empty()) << tree;
  // Names are ClientLink's GBK texts, shown as such: copper is "铜".
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), "2|CU[\xe9\x93\x9c]|SHFE|F|CU"), nodes.end()) << tree;
  EXPECT_EQ(tree.find("\xef\xbf\xbd"), std::string::npos) << "no undecodable text: " << tree;
  EXPECT_NE(std::find(seriesData.begin(), seriesData.end(), "SHFE|O|CU|2309"), seriesData.end()) << tree;
  const std::string strikes = Ask("lk kit " + sign + " selector 0 SHFE|O|CU|2309", "lk kit");
  EXPECT_NE(strikes.find(" rows C60000|SHFE|O|CU|2309C60000;P60000|SHFE|O|CU|2309P60000"), std::string::npos) << strikes;
  for (const std::string& node : nodes) EXPECT_EQ(node.find("SHFE|D|"), std::string::npos) << node;
}

// The commodity picker the parameter pages' box opens (the over-price
// page's, on a double click) lists the login group's exchanges, those of
// the display table in its order, then the others; every exchange simfront
// lists futures on is there, and under each (its expander mark clicked)
// every commodity simfront lists futures of, with copper's options beside
// copper. The lists follow the login's ready state: the picker is opened
// again until they are complete (or the wait ends and the checks tell).
TEST_F(ClickTraderChain, TheCommodityPickerListsSimfrontsExchangesAndCommoditiesOfTheLoginsGroup) {
  ASSERT_TRUE(ShowWindowLoggedIn()) << Recent() << inst.Logs();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(621))) << OrderWindowSays();
  const auto futures = ListedFutures(inst);
  ASSERT_FALSE(futures.empty());
  std::map<std::string, std::set<std::string>> wanted;  // exchange -> commodity codes
  for (const auto& [exchange, codes] : futures)
    for (const std::string& code : codes) {
      const std::vector<std::string> parts = SplitBy(code, '|');
      if (parts.size() >= 3) wanted[exchange].insert(parts[2]);
    }
  const std::string copper = e2e::Utf8(u8"CU[铜]"), copperOptions = e2e::Utf8(u8"CU[铜期权]");
  std::vector<std::string> shown;
  std::string missing;
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Seen box = PageBox(524);
    ASSERT_GT(box.w, 0) << OrderWindowSays();
    Ask("seenpress double " + kOrderWindow + " " + std::to_string(box.x + box.w / 2) + " " +
            std::to_string(box.y + box.h / 2),
        "seenpress");
    std::vector<Seen> runs = PickerRunsWith("SHFE[");
    ASSERT_FALSE(runs.empty()) << pickerSays_;
    // The exchanges: the nodes at the tree's first level (the leftmost texts).
    int left = runs.front().x;
    for (const Seen& r : runs) left = std::min(left, r.x);
    auto exchangeNodes = [&](const std::vector<Seen>& from) {
      std::vector<Seen> out;
      for (const Seen& r : from)
        if (r.x <= left + 2) out.push_back(r);
      std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.y < b.y; });
      return out;
    };
    shown.clear();
    for (const Seen& e : exchangeNodes(runs)) shown.push_back(e.text.substr(0, e.text.find('[')));
    missing.clear();
    for (const auto& [exchange, codes] : wanted) {
      if (std::find(shown.begin(), shown.end(), exchange) == shown.end()) {
        missing += " " + exchange;
        continue;
      }
      // Its commodities: the nodes under it once its expander is clicked, down to the next exchange.
      auto toggle = [&] {
        for (const Seen& e : exchangeNodes(runs))
          if (e.text.rfind(exchange + "[", 0) == 0)
            return Ask("seenwin newest click " + std::to_string(e.x - 13) + " " + std::to_string(e.y + e.h / 2),
                       "seenwin newest") == "seenwin newest clicked";
        return false;
      };
      ASSERT_TRUE(toggle()) << exchange << "\n" << pickerSays_;
      std::vector<std::string> under;
      for (int i = 0; i < 100 && under.empty(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        runs = e2e::SeenItems(Ask("seenwin newest runs", "seenwin newest"), "seenwin newest ");
        pickerSays_ = "seenwin newest " + std::to_string(runs.size());
        const std::vector<Seen> nodes = exchangeNodes(runs);
        const auto at = std::find_if(nodes.begin(), nodes.end(),
                                     [&](const Seen& e) { return e.text.rfind(exchange + "[", 0) == 0; });
        if (at == nodes.end()) break;
        const int top = at->y, bottom = at + 1 == nodes.end() ? 1 << 20 : (at + 1)->y;
        for (const Seen& r : runs)
          if (r.x > left + 2 && r.y > top && r.y < bottom) under.push_back(r.text);
      }
      for (const std::string& code : codes)
        if (std::none_of(under.begin(), under.end(), [&](const std::string& t) { return t.rfind(code + "[", 0) == 0; }))
          missing += " " + exchange + "|" + code;
      if (exchange == "SHFE" && std::find(under.begin(), under.end(), copperOptions) == under.end())
        missing += " SHFE|O|CU";
      ASSERT_TRUE(toggle()) << exchange;  // folded again: the next one's fit under it
      for (int i = 0; i < 100; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        runs = e2e::SeenItems(Ask("seenwin newest runs", "seenwin newest"), "seenwin newest ");
        if (std::all_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.x <= left + 2; })) break;
      }
    }
    // Copper picked under SHFE unfolded again: the picker closes, the box shows it.
    for (const Seen& e : exchangeNodes(runs))
      if (e.text.rfind("SHFE[", 0) == 0)
        Ask("seenwin newest click " + std::to_string(e.x - 13) + " " + std::to_string(e.y + e.h / 2), "seenwin newest");
    runs = PickerRunsWith(copper);
    for (const Seen& r : runs)
      if (r.text == copper)
        Ask("seenwin newest click " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2),
            "seenwin newest");
    for (int i = 0; i < 100 && PageBox(524).text.find("SHFE|F|CU") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (missing.empty()) break;
  }
  EXPECT_EQ(missing, "") << "not in the picker " << pickerSays_;
  const std::vector<std::string> table = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SSE", "SZSE"};
  std::vector<std::size_t> places;
  for (const std::string& e : shown) {
    const auto at = std::find(table.begin(), table.end(), e);
    places.push_back(at == table.end() ? table.size() : std::size_t(at - table.begin()));
  }
  std::string order;
  for (const std::string& e : shown) order += e + " ";
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << order;
  for (const auto& [exchange, codes] : futures)
    EXPECT_NE(std::find(shown.begin(), shown.end(), exchange), shown.end()) << exchange << ": " << order;
}

// The click panels' extended order in the whole chain (ClientLink,
// ServiceHost, SharedServices, the trade hub, the CTP gateway, simfront): the
// check send places nothing and clears its flag; the final send places
// exactly one order, which fills at simfront. Each answer is matched to its
// request by id, also when it came before the request's own line. The suite
// runs the shipped plug-in.
using ClickTraderOrders = e2e::Chain;
using e2e::Field;

TEST_F(ClickTraderOrders, ACheckedClickOrderIsPlacedOnceAndFills) {
  // The shipped plug-in, which this suite runs, carries none of the chain
  // build's entry points.
  EXPECT_EQ(Ask("ct page lot delete SHFE|F|CU", "ct page"), "ct page none");
  EXPECT_EQ(Ask("ct panel close", "ct panel"), "ct panel none");
  EXPECT_EQ(Ask("lk kit 00 exchanges", "lk kit"), "lk kit none");

  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  const std::size_t since = inst.Seen().size();
  // The first line from `since` on that satisfies `want`, reading more
  // lines until one does (empty when none came within the wait). A row may
  // come pushed, or in the answer to ClientLink's own query when that
  // crosses the order's events.
  auto await = [this, since](const std::function<bool(const std::string&)>& want) {
    for (std::size_t from = since;;) {
      for (const std::size_t end = inst.Seen().size(); from < end; ++from)
        if (want(inst.Seen()[from])) return inst.Seen()[from];
      if (inst.Until("lk ").empty()) return std::string();
    }
  };
  // The answer to the request the probe's line `sent` reports, wherever it
  // came: the server reads a request before InsertOrderEx has returned its
  // id, so the answer's line may come before the request's own.
  auto answerTo = [&](const std::string& sent) {
    const std::string seq = Field(sent, "seq");
    return await([&](const std::string& row) { return row.rfind("lk orderexrsp ", 0) == 0 && Field(row, "seq") == seq; });
  };
  const std::string order = "lk orderex 10001 " + sign + " SHFE|F|CU|2309 1 BO 0 1 ";
  // The check, its line held until the answer came: the early answer's order.
  const std::string sentCheck = Ask(order + "16 hold", "lk orderex ");
  EXPECT_EQ(sentCheck.rfind("lk orderex 0 seq ", 0), 0u) << Recent();
  const std::string checked = answerTo(sentCheck);
  EXPECT_EQ(checked.rfind("lk orderexrsp 0 ", 0), 0u) << checked << "\n" << Recent();
  EXPECT_EQ(Field(checked, "flags"), "0") << checked;
  EXPECT_EQ(Field(checked, "rule"), "3") << checked;

  const std::string sentFinal = Ask(order + "0", "lk orderex ");
  EXPECT_EQ(sentFinal.rfind("lk orderex 0 seq ", 0), 0u) << Recent();
  const std::string placed = answerTo(sentFinal);
  EXPECT_EQ(placed.rfind("lk orderexrsp 0 ", 0), 0u) << placed << "\n" << Recent();
  std::string id;
  const std::string ended = await([&](const std::string& row) {
    if (row.rfind("lk orderrow ", 0) != 0 || Field(row, "contract") != "SHFE|F|CU|2309") return false;
    if (id.empty()) id = Field(row, "id");
    EXPECT_EQ(Field(row, "id"), id) << "one order only: " << row;
    return std::string("69ABFI").find(Field(row, "state")) != std::string::npos;  // filled, cancelled, refused
  });
  ASSERT_FALSE(ended.empty()) << "the order never ended\n" << Recent() << inst.Logs();
  ASSERT_EQ(Field(ended, "state"), "6") << ended << "\n" << Recent() << inst.Logs();
  // simfront's fill of that order reaches ClientLink with its fill number
  // (the order's own filled row may come before it, still without the fill).
  const std::string fill = await([&](const std::string& row) {
    return row.rfind("lk fillrow ", 0) == 0 && Field(row, "ordersys") == Field(ended, "sys");
  });
  ASSERT_FALSE(fill.empty()) << ended << "\n" << Recent();
  EXPECT_NE(Field(fill, "no"), "-") << fill;
  EXPECT_EQ(Field(fill, "qty"), "1") << fill;
  EXPECT_EQ(Field(fill, "contract"), "SHFE|F|CU|2309") << fill;
}

}  // namespace
