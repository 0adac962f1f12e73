// QuantDesk on the installation as shipped: the plug-in binds in the client
// program, page 2 shows its four tool-bar buttons with their captions,
// "Edit strategy" starts the installation's Zudev/Editor/zquant in its own
// folder (here a recording stand-in put in place of the shipped one);
// "New strategy" opens the strategy start dialog over the main window;
// "Install package" opens the package install dialog and "Positions" folds
// the quant panel's position monitor, which the panel's layout file keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Chain.h"
#include "DrawnList.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace quantdeskchain {

namespace fs = std::filesystem;

void RecordingEditor(e2e::Installation& inst) {
  const fs::path editor = inst.root() / "Zudev/Editor/zquant";
  fs::create_directories(editor.parent_path());
  fs::remove(editor);
  std::ofstream(editor) << "#!/bin/sh\necho \"argc=$# $(pwd)\" >> \"$(dirname \"$0\")/../../zquant-started.txt\"\n";
  ::chmod(editor.c_str(), 0755);
}

constexpr const char* kCopper = "SHFE|F|CU|2309";

// Text `id` of QuantDesk's section in the installation's language file
// (simplified Chinese), as UTF-8.
std::string QuantText(e2e::Installation& inst, int id) {
  std::ifstream in(inst.root() / "config/LangPack/LangPack.QuantDesk.txt", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string units;
  for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
    units.push_back(char16_t(std::uint8_t(raw[i]) | (std::uint8_t(raw[i + 1]) << 8)));
  const std::string text = platform::FromWide(platform::Utf16ToWide(units), platform::kCodePageUtf8);
  const std::string key = "\"" + std::to_string(id) + "\",\"";
  const std::size_t at = text.find("\n" + key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + 1 + key.size();
  return text.substr(from, text.find('"', from) - from);
}

// Page 2 as a trader who watches a strategy arranges it: the quant frame
// on top with room for the run grid and the chart below it, the order
// lists, positions, fills and funds under it (the probe's own page-2 frame
// left out, so the page shows what the installation's frames draw).
// With `quantAlone` the quant frame has the page to itself (its monitor's
// log pane gets the room for a traceback).
void QuantPageWorkspace(e2e::Installation& inst, bool quantAlone = false) {
  fs::create_directories(inst.root() / "config/MainShell");
  std::ofstream out(inst.root() / "config/MainShell/Workspace.dat");
  out << "korvane-workspace 1\nactive 1\npage 1\npage 2\npage 3\npage 7\n";
  for (const auto& [name, share] : {std::pair{"QuantDesk", 760}, {"PendInfo", 100}, {"OrderInfo", 100},
                                    {"HoldTab", 80}, {"MatchTab", 60}, {"MultiFund", 60}})
    if (!quantAlone || std::string(name) == "QuantDesk") out << "frame " << name << " 2 " << share << " %\n";
  out << "end\n";
}

class QuantDeskChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&RecordingEditor); }

  // Clicks the button; false when page 2 does not show it.
  bool ClickButton(const std::string& caption) {
    const std::string line = AskUntil("button " + caption, "button",
                                      [](const std::string& l) { return l.rfind("button shown", 0) == 0; });
    std::istringstream at(line.substr(std::min(line.size(), std::string("button shown ").size())));
    int x = 0, y = 0, w = 0, h = 0;
    at >> x >> y >> w >> h;
    if (w <= 0) return false;
    inst.Send("click " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
    return true;
  }
  std::string LayoutFile() { return e2e::FileText(inst.root() / "config/QuantDesk.Config.pri"); }
  // "New strategy" on page 2's tool bar pressed: the start dialog is the
  // window that has the keyboard.
  void OpenStartDialog() {
    ASSERT_EQ(Ask("page 2", "page"), "page 2");
    ASSERT_TRUE(ClickButton("\xE6\x96\xB0\xE5\xBB\xBA\xE7\xAD\x96\xE7\x95\xA5")) << Recent();  // 新建策略
    ASSERT_EQ(Windows(1), 1) << Recent() << inst.Logs();
  }
  // The start dialog filled as a trader fills it: copper found by MacroKeys'
  // search in the contract picker with 1 minute bars, the shipped
  // moving-average sample chosen from the strategy tree (or the file
  // `fileRow` rows below it in the samples folder); OK with "start at
  // once". `status` is QuantLink's status line of a strategy on copper.
  void StartSampleOnCopper(std::string& status, int fileRow = 0) {
    ASSERT_NO_FATAL_FAILURE(OpenStartDialog());
    // The add-contract button opens the picker; "CU" typed into its search
    // box lists copper's months and Enter takes the first; its bars are the
    // default 1 minute; OK appends the series.
    ASSERT_EQ(Ask("winclick 179 112", "winclick"), "winclick sent") << Recent();
    ASSERT_EQ(Windows(2), 2) << Recent();
    EXPECT_EQ(Ask("wintype CU", "wintype"), "wintype sent");
    EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
    EXPECT_EQ(Picture("contract-picker"), "winpng 1");
    EXPECT_EQ(Ask("winclick 75 378", "winclick"), "winclick sent");
    ASSERT_EQ(Windows(1), 1) << Recent();
    // The file list's arrow opens the strategy tree; the sample's folder opens
    // and the sample is chosen with Tab.
    EXPECT_EQ(Ask("winclick 226 147", "winclick"), "winclick sent");
    ASSERT_EQ(Windows(2), 2) << Recent();
    EXPECT_EQ(Ask("winclick 12 12", "winclick"), "winclick sent");
    EXPECT_EQ(Ask("winclick 70 " + std::to_string(33 + 21 * fileRow), "winclick"), "winclick sent");
    EXPECT_EQ(Picture("strategy-tree"), "winpng 1");
    EXPECT_EQ(Ask("winkey 9", "winkey"), "winkey sent");
    ASSERT_EQ(Windows(1), 1) << Recent();
    EXPECT_EQ(Picture("start-dialog-filled"), "winpng 1");
    // OK, with the box's default: start at once.
    EXPECT_EQ(Ask("winclick 352 323", "winclick"), "winclick sent");
    ASSERT_EQ(Windows(0), 0) << Recent();

    // Running in QuantLink on the chosen contract.
    status = StatusOn(kCopper);
  }
  // QuantLink's status line of a strategy on `contract`, once it lists one
  // (10 s at most; the statuses follow their count line untagged); empty
  // when none comes.
  std::string StatusOn(const std::string& contract) {
    std::string status;
    for (int i = 0; i < 100 && status.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::size_t from = inst.Seen().size();
      Ask("qt statuses", "qt statuses");
      for (const std::string& l : Lines("qt status ", from))
        if (l.find(" " + contract) != std::string::npos) status = l;
    }
    return status;
  }
  // The run grid's place: "grid <x> <y> <w> <h> <first row's top> <row height> <rows>".
  struct GridPlace {
    int x = 0, y = 0, w = 0, h = 0, rowTop = 0, rowHeight = 0, rows = 0;
  };
  // Once it holds `rows` rows (20 s at most); with `rows` below 0, once it shows.
  GridPlace RunGrid(int rows) {
    const std::string title = QuantText(inst, 5);
    const std::string line = AskUntil("grid " + title, "grid", [rows](const std::string& l) {
      std::istringstream in(l);
      std::string word;
      GridPlace g;
      in >> word >> g.x >> g.y >> g.w >> g.h >> g.rowTop >> g.rowHeight >> g.rows;
      return rows < 0 ? g.w > 0 : g.rows == rows;
    });
    std::istringstream in(line);
    std::string word;
    GridPlace g;
    in >> word >> g.x >> g.y >> g.w >> g.h >> g.rowTop >> g.rowHeight >> g.rows;
    return g;
  }
  // The strategy list's row `row` (0 the first partition, 1 its first
  // strategy; rows of 30 from the panel's top, which the run grid shares)
  // right-clicked and its menu's command `item` (a text of QuantDesk's)
  // picked, as a trader stops or starts a strategy: false when the menu
  // does not offer it first.
  bool PickFromTheList(int row, int item) {
    const GridPlace grid = RunGrid(-1);
    if (grid.w <= 0) return false;
    const std::string node = "40 " + std::to_string(grid.y + 30 * row + 15);
    EXPECT_EQ(Ask("rclick " + node, "rclick"), "rclick sent");
    const std::string items = Ask("menuitems", "menuitems");
    EXPECT_EQ(items.rfind("menuitems|" + QuantText(inst, item) + "|", 0), 0u) << items << "\n" << Recent();
    if (items.rfind("menuitems|" + QuantText(inst, item) + "|", 0) != 0) return false;
    EXPECT_EQ(Ask("rclick " + node, "rclick"), "rclick sent");
    inst.Send("pick 1");
    return true;
  }
  // The running strategy `id`, row `row` of the list, stopped from its
  // menu (停止): QuantLink ends it (its state no longer 0) and the list
  // offers to start it again.
  void StopFromTheList(const std::string& id, int row = 1) {
    ASSERT_TRUE(PickFromTheList(row, 30)) << Recent();
    const std::string stopped = AskUntil("qt info " + id, "qt info",
                                         [](const std::string& l) { return e2e::Field(l, "state") != "0"; });
    EXPECT_NE(e2e::Field(stopped, "state"), "0") << stopped << "\n" << Recent();
    const GridPlace grid = RunGrid(-1);
    const std::string node = "40 " + std::to_string(grid.y + 30 * row + 15);
    EXPECT_EQ(Ask("rclick " + node, "rclick"), "rclick sent");
    const std::string items = Ask("menuitems", "menuitems");
    EXPECT_EQ(items.rfind("menuitems|" + QuantText(inst, 31) + "|", 0), 0u) << items;
  }
  // The lines the monitor's log pane draws now, top to bottom, each without
  // the "MM-DD HH:MM:SS " its row begins with.
  std::vector<std::string> LogPaneLines() {
    std::vector<e2e::Seen> rows;
    for (const e2e::Seen& run : e2e::SeenItems(Ask("seen frame QuantDesk", "seen frame"), "seen frame ")) {
      int mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
      if (std::sscanf(run.text.c_str(), "%2d-%2d %2d:%2d:%2d %n", &mo, &d, &h, &mi, &sec, &used) == 5 && used == 15)
        rows.push_back(run);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.y < b.y; });
    std::vector<std::string> lines;
    for (const e2e::Seen& row : rows) lines.push_back(row.text.substr(15));
    return lines;
  }
  // The window that has the keyboard as a PNG beside the test's output
  // (KORVANE_SCREENSHOTS): the probe's answer.
  std::string Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path path = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                          ("quantdesk-" + name + ".png");
    return Ask("winpng " + path.string(), "winpng");
  }
};

TEST_F(QuantDeskChain, PageTwoShowsTheFourButtonsAndEditStrategyStartsTheEditor) {
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  // Captions in the installation's language (simplified Chinese).
  const char* captions[] = {"\xE7\xBC\x96\xE8\xBE\x91\xE7\xAD\x96\xE7\x95\xA5",   // 编辑策略
                            "\xE6\x96\xB0\xE5\xBB\xBA\xE7\xAD\x96\xE7\x95\xA5",   // 新建策略
                            "\xE6\x8C\x81\xE4\xBB\x93\xE7\x9B\x91\xE6\x8E\xA7",   // 持仓监控
                            "\xE5\xAE\x89\xE8\xA3\x85\xE5\x8C\x85"};              // 安装包
  std::string edit;
  for (const char* caption : captions) {
    const std::string line = AskUntil(std::string("button ") + caption, "button",
                                      [](const std::string& l) { return l.rfind("button shown", 0) == 0; });
    EXPECT_EQ(line.rfind("button shown", 0), 0u) << caption << ": " << line << "\n" << Recent();
    if (edit.empty()) edit = line;
  }
  // A picture of the main window with the page's tool bar (KORVANE_SCREENSHOTS).
  Ask("tabs", "tabs");
  std::istringstream at(edit.substr(std::string("button shown ").size()));
  int x = 0, y = 0, w = 0, h = 0;
  at >> x >> y >> w >> h;
  ASSERT_GT(w, 0) << edit;
  inst.Send("click " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
  const fs::path started = inst.root() / "zquant-started.txt";
  std::string text;
  for (int i = 0; i < 200 && text.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(started);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text, "argc=0 " + fs::weakly_canonical(inst.root() / "Zudev/Editor").string() + "\n") << Recent();
}

// "New strategy" on page 2's tool bar, with 10001 logged in on simfront:
// the start dialog opens over the main window (its picture beside the
// test's output, KORVANE_SCREENSHOTS), and Escape on its focused OK button
// closes it again.
TEST_F(QuantDeskChain, InstallPackageOpensItsDialogAndPositionsFoldsTheMonitor) {
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  ASSERT_TRUE(ClickButton("\xE5\xAE\x89\xE8\xA3\x85\xE5\x8C\x85")) << Recent();  // 安装包
  const fs::path shot = inst.root() / "pip-install-dialog.png";
  EXPECT_EQ(Ask("winpng " + shot.string(), "winpng"), "winpng 1") << Recent();
  EXPECT_TRUE(fs::exists(shot));
  // Cancel (at 120, 95, 70 x 25 in the 210 x 145 dialog).
  EXPECT_EQ(Ask("winclick 155 107", "winclick"), "winclick sent") << Recent();
  EXPECT_EQ(Ask("winclick 155 107", "winclick"), "winclick none") << "the dialog closed\n" << Recent();

  ASSERT_TRUE(ClickButton("\xE6\x8C\x81\xE4\xBB\x93\xE7\x9B\x91\xE6\x8E\xA7")) << Recent();  // 持仓监控
  std::string text;
  for (int i = 0; i < 100 && text.find("\"bFold\":true") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = LayoutFile();
  }
  EXPECT_NE(text.find("\"bFold\":true"), std::string::npos) << text << "\n" << Recent();
  EXPECT_NE(text.find("\"nPosWidth\":8"), std::string::npos) << text;
  Ask("tabs", "tabs");  // a picture of the folded monitor (KORVANE_SCREENSHOTS)
  ASSERT_TRUE(ClickButton("\xE6\x8C\x81\xE4\xBB\x93\xE7\x9B\x91\xE6\x8E\xA7"));
  for (int i = 0; i < 100 && text.find("\"bFold\":false") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = LayoutFile();
  }
  EXPECT_NE(text.find("\"nPosWidth\":260"), std::string::npos) << text;
}

TEST_F(QuantDeskChain, NewStrategyOpensTheStartDialogAndEscapeClosesIt) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_NO_FATAL_FAILURE(OpenStartDialog());
  EXPECT_EQ(Picture("start-dialog"), "winpng 1") << Recent();
  EXPECT_EQ(Ask("box esc", "box "), "box sent") << Recent();
  EXPECT_EQ(Windows(0), 0) << Recent();
}

// The start dialog through the whole chain: copper found by MacroKeys'
// search in the contract picker with 1 minute bars, the shipped moving-average
// sample chosen from the strategy tree, 10001 (logged in on simfront) as
// the account; OK with "start at once" adds the strategy, running in
// QuantLink.
class QuantDeskStartChain : public QuantDeskChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
};

TEST_F(QuantDeskStartChain, NewStrategyStartsTheSampleOnCopper) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  std::string status;
  ASSERT_NO_FATAL_FAILURE(StartSampleOnCopper(status));
  ASSERT_NE(status.find(std::string(" 0 ") + kCopper), std::string::npos) << status << "\n" << Recent();
  // Its name and configuration, as the store saved them.
  const std::string shown = Ask(std::string("lk cname ") + kCopper, "lk cname");
  ASSERT_EQ(shown.rfind("lk cname 1 ", 0), 0u) << shown;
  const std::string name = shown.substr(11) + "-1" + QuantText(inst, 77) + "-ma_cross";
  std::string saved;
  for (int i = 0; i < 100 && saved.find(name) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(inst.root() / "config/QuantDesk.Config.pri");
    saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The login's sign, which the probe names in hex.
  std::string signText;
  for (std::size_t i = 0; i + 1 < sign.size(); i += 2) signText += char(std::stoi(sign.substr(i, 2), nullptr, 16));
  const nlohmann::json doc = nlohmann::json::parse(saved, nullptr, false);
  const nlohmann::json* entry = nullptr;
  if (doc.is_object() && doc.contains("mConfig"))
    for (const auto& list : doc["mConfig"])
      if (list.contains("Val"))
        for (const auto& item : list["Val"])
          if (item.value("ConfigName", "") == name) entry = &item;
  ASSERT_NE(entry, nullptr) << name << "\n" << saved;
  EXPECT_EQ(entry->value("UserNo", ""), "10001");
  EXPECT_EQ(entry->value("Sign", ""), signText);
  EXPECT_EQ(entry->value("ModelPath", ""), "samples/ma_cross.py");
  ASSERT_EQ(entry->value("ContCount", 0), 1) << saved;
  const nlohmann::json& slot = (*entry)["ContValue"][0];
  EXPECT_EQ(slot.value("ContractNo", ""), kCopper);
  EXPECT_EQ(slot.value("KLineType", 0), 'M');
  EXPECT_EQ(slot.value("KLineSlice", 0), 1);
  // Stopped again from the strategy list's menu, so the client ends with no
  // strategy process running.
  const std::string id = status.substr(std::string("qt status ").size(), status.find(' ', 10) - 10);
  StopFromTheList(id);
}

// The back-test road through the whole chain: the shipped moving-average
// sample back-tests over simfront's copper minute history in the
// installation's StrategyHost and goes live; the answers to the four report
// requests reach the quant panel as QuantLink's events, which writes them as
// the report pages' data files beside the pages in Zudev/html.
class QuantDeskReportChain : public QuantDeskChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  // The data file's document once it is there (60 s at most).
  nlohmann::json DataFile(const std::string& name) {
    const fs::path path = inst.root() / "Zudev/html" / name;
    for (int i = 0; i < 600; ++i) {
      const std::string raw = e2e::FileText(path);
      if (raw.size() > 9 && raw.rfind("getJson(", 0) == 0 && raw.back() == ')')
        return nlohmann::json::parse(raw.substr(8, raw.size() - 9), nullptr, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << name << " was not written\n" << Recent();
    return nlohmann::json::value_t::discarded;
  }
};

TEST_F(QuantDeskReportChain, TheSamplesBacktestAnswersBecomeTheReportDataFiles) {
  ASSERT_EQ(Ask("page 2", "page"), "page 2");  // the quant panel is up and listens
  const fs::path config = inst.root() / "ma_cross.config";
  std::ofstream(config) << "Module=" << (inst.root() / "Zudev/Strategy/samples/ma_cross.py").string()
                        << "\nContract=" << kCopper << "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=200\nRunMode=0\n";
  const std::string answer = Ask("qt create " + config.string(), "qt create");
  const std::string id = answer.substr(std::string("qt create ").size());
  ASSERT_NE(std::strtoul(id.c_str(), nullptr, 10), 0u) << answer << Recent();
  const std::string info = AskUntil("qt info " + id, "qt info",
                                    [](const std::string& l) { return e2e::Field(l, "phase") == "C"; });
  ASSERT_EQ(e2e::Field(info, "phase"), "C") << info << Ask("qt logs " + id, "qt logs");
  for (const char* letter : {"F", "R", "P", "C"})
    EXPECT_EQ(Ask("qt reports " + id + " " + letter, "qt reports"), "qt reports 0");

  const nlohmann::json summary = DataFile("ReportInfo.json");
  ASSERT_TRUE(summary.is_array()) << summary;
  ASSERT_EQ(summary.size(), 57u);
  EXPECT_EQ(summary[0]["name"], QuantText(inst, 116));
  EXPECT_NE(summary[1]["value"].get<std::string>().find(kCopper), std::string::npos) << summary[1];
  EXPECT_EQ(summary[2]["value"], "1" + QuantText(inst, 77));
  for (const auto& row : summary) EXPECT_TRUE(row.contains("name") && row.contains("value")) << row;

  const nlohmann::json curve = DataFile("EquityCurve.json");
  ASSERT_TRUE(curve.is_object()) << curve;
  EXPECT_EQ(curve.size(), 9u);
  ASSERT_TRUE(curve["Time"].is_array()) << curve;
  EXPECT_GT(curve["Time"].size(), 0u);
  for (const char* key : {"TDate", "TCost", "LMargin", "SMargin", "Avail", "Statric", "Dynamic", "Yield"})
    EXPECT_EQ(curve[key].size(), curve["Time"].size()) << key;
  // Time is yyyymmddHHMMSS of simfront's trading day 20230601 or before.
  EXPECT_LE(curve["Time"].back().get<std::uint64_t>(), 20230601235959ULL);
  EXPECT_GE(curve["Time"].front().get<std::uint64_t>(), 20230101000000ULL);

  const nlohmann::json stages = DataFile("StageStatis.json");
  EXPECT_TRUE(stages.is_null() || stages.is_array()) << stages;
  if (stages.is_array())
    for (const auto& row : stages) EXPECT_TRUE(row.contains("Date") && row.contains("type")) << row;
  const nlohmann::json orders = DataFile("OrderInfo.json");
  EXPECT_TRUE(orders.is_null() || orders.is_array()) << orders;
  if (orders.is_array())
    for (const auto& row : orders) {
      EXPECT_EQ(row["Cont"], kCopper) << row;
      EXPECT_EQ(row["DateTime"].get<std::string>().size(), 14u) << row;  // "yyyymmdd HH:MM"
    }
  EXPECT_EQ(Ask("qt operate " + id + " P", "qt operate"), "qt operate 0") << Recent();
}

// The report as a trader opens it: the sample started from the start
// dialog back-tests and goes live; its row in the run grid, right-clicked,
// offers the grid's four commands; the first opens the back-test report
// window, whose page the desktop's browser is handed (a recording xdg-open
// first on the client's PATH); each of its four tabs asks QuantLink for its
// report and hands the browser that tab's page, whose data file holds the
// answer.
class QuantDeskGridReportChain : public QuantDeskReportChain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      const fs::path bin = inst.root() / "bin";
      fs::create_directories(bin);
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (inst.root() / "opened.txt").string()
                                      << "\"\n";
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
      QuantPageWorkspace(inst);
      const char* path = std::getenv("PATH");
      oldPath_ = path != nullptr ? path : "";
      ::setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
    });
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::setenv("PATH", oldPath_.c_str(), 1);
  }
  static inline std::string oldPath_;

  // 10001 logged in, the sample started from the start dialog and live
  // ('C') after its back-test; `id` is its QuantLink id.
  void StartLiveSample(std::string& id) {
    ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
    std::string status;
    ASSERT_NO_FATAL_FAILURE(StartSampleOnCopper(status));
    ASSERT_NE(status.find(std::string(" 0 ") + kCopper), std::string::npos) << status << "\n" << Recent();
    id = status.substr(std::string("qt status ").size(), status.find(' ', 10) - 10);
    const std::string info = AskUntil("qt info " + id, "qt info",
                                      [](const std::string& l) { return e2e::Field(l, "phase") == "C"; }, 600);
    ASSERT_EQ(e2e::Field(info, "phase"), "C") << info << Ask("qt logs " + id, "qt logs");
  }
  // The pages handed to the browser so far, once there are `count` (20 s at most).
  std::vector<std::string> Opened(std::size_t count) {
    std::vector<std::string> pages;
    for (int i = 0; i < 200 && pages.size() < count; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pages.clear();
      std::istringstream in(e2e::FileText(inst.root() / "opened.txt"));
      for (std::string l; std::getline(in, l);) pages.push_back(l);
    }
    return pages;
  }
};

TEST_F(QuantDeskGridReportChain, TheRunGridsMenuOpensTheReportAndItsTabsHandTheBrowserEachPage) {
  std::string id;
  ASSERT_NO_FATAL_FAILURE(StartLiveSample(id));

  // The grid's row: the strategy's id, 10001, copper's short name, the 1
  // minute period, running and real time.
  const GridPlace grid = RunGrid(1);
  ASSERT_EQ(grid.rows, 1) << Recent();
  const std::string shortName = Ask(std::string("lk cname ") + kCopper, "lk cname");
  ASSERT_EQ(shortName.rfind("lk cname 1 ", 0), 0u) << shortName;
  const std::string row = Ask("gridrow 0 " + QuantText(inst, 5), "gridrow");
  std::vector<std::string> cells;
  {
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
  }
  ASSERT_EQ(cells.size(), 15u) << row;
  EXPECT_EQ(cells[1], id) << row;
  EXPECT_EQ(cells[2], "10001") << row;
  EXPECT_EQ(cells[3], shortName.substr(11)) << row;
  EXPECT_EQ(cells[4], "1" + QuantText(inst, 77)) << row;
  EXPECT_EQ(cells[6], QuantText(inst, 148)) << row;
  EXPECT_EQ(cells[7], QuantText(inst, 157)) << row;
  // The quant page with the row's chart under the grid: QuoteBoard's chart
  // of the sample's copper bars with its two averages (with
  // KORVANE_SCREENSHOTS set, the probe saves the page as tabs-page<n>.png).
  EXPECT_EQ(Ask("tabs", "tabs").rfind("tabs", 0), 0u) << Recent();

  // Right-clicked, the row offers the report, the combination report, the
  // optimisation and the column fitting, in that order.
  const int x = grid.x + 30, y = grid.rowTop + grid.rowHeight / 2;
  EXPECT_EQ(Ask("rclick " + std::to_string(x) + " " + std::to_string(y), "rclick"), "rclick sent");
  EXPECT_EQ(Ask("menuitems", "menuitems"), "menuitems|" + QuantText(inst, 18) + "|" + QuantText(inst, 309) + "|" +
                                               QuantText(inst, 251) + "|" + QuantText(inst, 287))
      << Recent();
  EXPECT_EQ(Ask("rclick " + std::to_string(x) + " " + std::to_string(y), "rclick"), "rclick sent");
  inst.Send("pick 1");

  // The window opens on its first tab: the equity curve's page, with the
  // curve QuantLink answered as its data file.
  std::vector<std::string> pages = Opened(1);
  ASSERT_EQ(pages.size(), 1u) << Recent() << inst.Logs();
  EXPECT_EQ(fs::path(pages[0]).filename(), "EquityCurve.html") << pages[0];
  const fs::path folder = fs::path(pages[0]).parent_path();
  const nlohmann::json curve = DataFile("EquityCurve.json");
  ASSERT_TRUE(curve.is_object()) << curve;
  ASSERT_TRUE(curve["Time"].is_array()) << curve;
  EXPECT_GT(curve["Time"].size(), 0u);
  for (const char* key : {"TDate", "TCost", "LMargin", "SMargin", "Avail", "Statric", "Dynamic", "Yield"})
    EXPECT_EQ(curve[key].size(), curve["Time"].size()) << key;
  EXPECT_EQ(Picture("report-window"), "winpng 1") << Recent();

  // Tabs 1, 2, 3 (120 wide from the client's left, under the frame's title
  // row): each page handed to the browser once, its data file written.
  const struct {
    const char* page;
    const char* data;
  } tabs[] = {{"ReporInfo.html", "ReportInfo.json"},
              {"StageStatis.html", "StageStatis.json"},
              {"OrderInfo.html", "OrderInfo.json"}};
  for (int tab = 1; tab <= 3; ++tab) {
    EXPECT_EQ(Ask("winclick " + std::to_string(5 + 60 + 120 * tab) + " 45", "winclick"), "winclick sent");
    pages = Opened(std::size_t(tab) + 1);
    ASSERT_EQ(pages.size(), std::size_t(tab) + 1) << tabs[tab - 1].page << "\n" << Recent();
    EXPECT_EQ(pages.back(), (folder / tabs[tab - 1].page).string());
    const nlohmann::json doc = DataFile(tabs[tab - 1].data);
    EXPECT_FALSE(doc.is_discarded()) << tabs[tab - 1].data;
  }
  const nlohmann::json summary = DataFile("ReportInfo.json");
  ASSERT_TRUE(summary.is_array()) << summary;
  EXPECT_EQ(summary.size(), 57u);
  EXPECT_NE(summary[1]["value"].get<std::string>().find(kCopper), std::string::npos) << summary[1];
  const nlohmann::json orders = DataFile("OrderInfo.json");
  ASSERT_TRUE(orders.is_array()) << orders;
  for (const auto& order : orders) {
    EXPECT_EQ(order["Cont"], kCopper) << order;
    EXPECT_EQ(order["DateTime"].get<std::string>().size(), 14u) << order;
  }
  EXPECT_EQ(Picture("report-orders"), "winpng 1");
  StopFromTheList(id);
}

// The optimisation as a trader runs it: the sample started from the start
// dialog goes live; its row's menu opens the parameter-setting dialog,
// where qty is left out and the periods take 3..5 and 10..12 (nine
// combinations, two at a time); confirmed, QuantLink's workers back-test
// each and the results dialog lists all nine by yield, best first.
class QuantDeskOptimisationChain : public QuantDeskGridReportChain {
 protected:
  // The StrategyHost processes of this installation running now.
  int HostProcesses() {
    const fs::path host = fs::weakly_canonical(inst.root() / "Zudev/StrategyHost");
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code gone;
      if (fs::read_symlink(entry.path() / "exe", gone) == host) ++count;
    }
    return count;
  }
};

TEST_F(QuantDeskOptimisationChain, NineCombinationsOfTheSampleRunTwoAtATimeAndListByYield) {
  std::string id;
  ASSERT_NO_FATAL_FAILURE(StartLiveSample(id));
  ASSERT_EQ(HostProcesses(), 1);  // the live run
  // The sample's three parameters, read from the script when the file
  // picker closed, are the entry's (once the store has written them).
  int params = -1;
  for (int i = 0; i < 100 && params != 3; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const nlohmann::json doc = nlohmann::json::parse(LayoutFile(), nullptr, false);
    if (doc.is_object() && doc.contains("mConfig"))
      for (const auto& list : doc["mConfig"])
        if (list.contains("Val"))
          for (const auto& item : list["Val"])
            if (item.value("ModelPath", "") == "samples/ma_cross.py") params = item.value("ParamCount", -1);
  }
  ASSERT_EQ(params, 3) << LayoutFile();

  // The row's third command: the parameter-setting dialog.
  const GridPlace grid = RunGrid(1);
  ASSERT_EQ(grid.rows, 1) << Recent();
  EXPECT_EQ(Ask("rclick " + std::to_string(grid.x + 30) + " " + std::to_string(grid.rowTop + grid.rowHeight / 2), "rclick"),
            "rclick sent");
  inst.Send("pick 3");
  ASSERT_EQ(Windows(1), 1) << Recent();
  EXPECT_EQ(Picture("param-setting-loaded"), "winpng 1") << Recent();

  // The table (at 20, 50; title and head rows 25 each, rows 25 high; the
  // check column 36 wide, then name 93, value, start, end and step 83 each,
  // so start and end centred at 274 and 357): qty (row 2) left
  // out, fast 3..5 and slow 10..12; a click into the parallel count ends
  // the last edit. Parallel stays 2.
  auto rowY = [](int row) { return std::to_string(50 + 50 + 25 * row + 12); };
  EXPECT_EQ(Ask("winclick 39 " + rowY(2), "winclick"), "winclick sent");
  const struct {
    int row;
    int x;
    const char* value;
  } edits[] = {{0, 274, "3"}, {0, 357, "5"}, {1, 274, "10"}, {1, 357, "12"}};
  for (const auto& edit : edits) {
    EXPECT_EQ(Ask("windblclick " + std::to_string(edit.x) + " " + rowY(edit.row), "windblclick"), "windblclick sent");
    EXPECT_EQ(Ask(std::string("wintype ") + edit.value, "wintype"), "wintype sent");
  }
  EXPECT_EQ(Ask("winclick 153 582", "winclick"), "winclick sent");
  EXPECT_EQ(Picture("param-setting-nine"), "winpng 1") << Recent();

  // Confirmed: the results dialog takes the keyboard and fills with the
  // nine results, while never more than two workers run beside the live run.
  std::atomic<bool> watching{true};
  std::atomic<int> most{0};
  std::thread watcher([&] {
    while (watching) {
      const int now = HostProcesses();
      if (now > most) most = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_EQ(Ask("winclick 357 582", "winclick"), "winclick sent");
  const std::string title = QuantText(inst, 5);
  const std::string results = AskUntil("wingrid " + title, "wingrid", [](const std::string& l) {
    std::istringstream in(l);
    std::string word;
    int x = 0, y = 0, w = 0, h = 0, top = 0, height = 0, rows = 0;
    in >> word >> x >> y >> w >> h >> top >> height >> rows;
    return rows == 9;
  }, 1800);
  watching = false;
  watcher.join();
  EXPECT_LE(most.load(), 3) << "workers beside the live run: " << most.load() - 1;
  EXPECT_GE(most.load(), 2) << "no worker seen";
  ASSERT_EQ(results.substr(results.rfind(' ') + 1), "9") << results << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Picture("optimisation-results"), "winpng 1") << Recent();

  // Each row: its place, the parameters' values, the yield ("12.34%"),
  // best first; the nine pairs of periods each once.
  std::set<std::string> values;
  double previous = 1e300;
  for (int row = 0; row < 9; ++row) {
    const std::string line = Ask("wingridrow " + std::to_string(row) + " " + title, "wingridrow");
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 4u) << line;
    EXPECT_EQ(cells[1], std::to_string(row)) << line;
    values.insert(cells[2]);
    ASSERT_FALSE(cells[3].empty()) << line;
    EXPECT_EQ(cells[3].back(), '%') << line;
    const double yield = std::strtod(cells[3].c_str(), nullptr);
    EXPECT_LE(yield, previous) << line;
    previous = yield;
  }
  EXPECT_EQ(values.size(), 9u);
  for (int fast = 3; fast <= 5; ++fast)
    for (int slow = 10; slow <= 12; ++slow) {
      bool found = false;
      for (const std::string& v : values)
        found = found || v.find("[" + std::to_string(fast) + ".00," + std::to_string(slow) + ".00") == 0;
      EXPECT_TRUE(found) << fast << " " << slow;
    }

  // The first row's menu (its second command, then its first).
  const std::string firstRow = Ask("wingridrow 0 " + title, "wingridrow");
  std::istringstream resultsAt(results);
  std::string word;
  int gx = 0, gy = 0, gw = 0, gh = 0, gtop = 0, gheight = 0;
  resultsAt >> word >> gx >> gy >> gw >> gh >> gtop >> gheight;
  const std::string rowPoint = std::to_string(gx + 30) + " " + std::to_string(gtop + gheight / 2);

  // The CSV, through FuncPanels' save chooser opened in a folder of the
  // test's: the proposed name taken with Enter; GBK, CR LF, a title line
  // and the nine rows in the list's order.
  const fs::path csvFolder = inst.root() / "csv";
  fs::create_directories(csvFolder);
  fs::create_directories(inst.root() / "config/FuncPanels");
  ASSERT_TRUE(platform::ProfileWriteString((inst.root() / "config/FuncPanels/FuncPanels.pri").string(), "FuncPanels",
                                           "LastSaveFolder", csvFolder.string().c_str()));
  EXPECT_EQ(Ask("winrclick " + rowPoint, "winrclick"), "winrclick sent") << Recent();
  inst.Send("pick 2");
  EXPECT_EQ(Windows(2), 2) << "the chooser over the results" << Recent();
  EXPECT_EQ(Picture("optimisation-csv-chooser"), "winpng 1") << Recent();
  EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent") << Recent();
  EXPECT_EQ(Windows(1), 1) << Recent();
  std::vector<fs::path> written;
  for (int i = 0; i < 100 && written.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(csvFolder, error))
      if (entry.path().extension() == ".csv") written.push_back(entry.path());
  }
  ASSERT_EQ(written.size(), 1u) << Recent();
  const std::string csv = e2e::FileText(written[0]);
  std::vector<std::string> csvLines;
  for (std::size_t from = 0, at; (at = csv.find("\r\n", from)) != std::string::npos; from = at + 2)
    csvLines.push_back(csv.substr(from, at - from));
  ASSERT_EQ(csvLines.size(), 10u) << csv;
  EXPECT_EQ(platform::FromWide(platform::ToWide(csvLines[0], platform::kCodePageGbk), platform::kCodePageUtf8)
                .rfind(QuantText(inst, 5) + ",", 0),
            0u)
      << csvLines[0];
  std::vector<std::string> firstCells;
  {
    std::istringstream in(firstRow);
    for (std::string cell; std::getline(in, cell, '|');) firstCells.push_back(cell);
  }
  ASSERT_GE(firstCells.size(), 3u) << firstRow;
  // The row's values, as the grid shows them without its brackets.
  ASSERT_GE(firstCells[2].size(), 2u) << firstRow;
  EXPECT_EQ(csvLines[1].rfind("0,\"" + firstCells[2].substr(1, firstCells[2].size() - 2) + "\",", 0), 0u)
      << csvLines[1];

  // Its report, handed to the browser as the summary page with the row's
  // statistics as its data file.
  EXPECT_EQ(Ask("winrclick " + rowPoint, "winrclick"), "winrclick sent") << Recent();
  inst.Send("pick 1");
  const std::vector<std::string> pages = Opened(1);
  ASSERT_EQ(pages.size(), 1u) << Recent();
  EXPECT_EQ(fs::path(pages[0]).filename(), "ReporInfo.html") << pages[0];
  const nlohmann::json summary = DataFile("ReportInfo.json");
  ASSERT_TRUE(summary.is_array()) << summary;
  EXPECT_EQ(summary.size(), 57u);
  EXPECT_NE(summary[1]["value"].get<std::string>().find(kCopper), std::string::npos) << summary[1];
  EXPECT_EQ(Picture("optimisation-report"), "winpng 1") << Recent();
  // The report window (720 wide, it has the keyboard) closed by the close
  // mark at its title's right end, then the results dialog (940 wide) by
  // its own; the strategy is stopped from the list's menu.
  EXPECT_EQ(Ask("winclick 700 12", "winclick"), "winclick sent") << Recent();
  EXPECT_EQ(Windows(1), 1) << Recent();
  EXPECT_EQ(Ask("winclick 920 15", "winclick"), "winclick sent") << Recent();
  EXPECT_EQ(Windows(0), 0) << Recent();
  StopFromTheList(id);
}


// The sample live on rebar as a trader leaves it in the strategy list: the
// entry saved in QuantDesk.Config.pri (single ticks with no history, fast 2,
// slow 3, one lot, real orders to 10001, two ticks of slippage) started
// from the list's menu once 10001 has logged in. simfront moves no price on
// its own (its walk waits a day a step): the test steps rebar's last, bid
// and ask, so the averages cross up once and down once; the account gets a
// buy to open, then a sell closing today's lot and a sell to open, each
// filled. The run grid's row shows the account, the contract's short name,
// the period, the state and the phase, the account and the strategy one
// short lot; QuantLink holds the three trade marks, a quant chart bound to
// the strategy draws them, and the page's picture shows the ticks with both
// averages.
constexpr const char* kRebar = "SHFE|F|RB|2310";
constexpr int kRebarStart = 3700;  // simfront's base price, a tick of 1

void LiveRebarEntry(e2e::Installation& inst) {
  QuantPageWorkspace(inst);
  inst.UseReadoutBuilds();
  auto param = [](const char* key, int value) {
    return nlohmann::json{{"KeyType", 2}, {"KeyStringType", key}, {"ValueType", 0}, {"ValueIntType", value},
                          {"KeyNote", ""}};
  };
  nlohmann::json entry = {
      {"ConfigName", "rb-live"}, {"ModelPath", "samples/ma_cross.py"}, {"TriggerWay", 1}, {"TimeInterVal", 200},
      {"TimeCount", 0}, {"OrderWay", 1}, {"RunMode", 1}, {"UserNo", "10001"}, {"Sign", ""}, {"Hedge", int('T')},
      {"Balance", 1000000.0}, {"Direct", 0}, {"QtyMode", int('Q')}, {"QtyValue", 1}, {"MinQty", 1},
      {"DepositRate", 0.08}, {"OpenFeeMode", 1}, {"OpenFeeValue", 1.0}, {"CoverFeeMode", 1},
      {"CoverFeeValue", 1.0}, {"MoveTick", 2}, {"ContCount", 1}, {"ParamCount", 3},
      {"ContValue", nlohmann::json::array({nlohmann::json{{"ContractNo", kRebar}, {"KLineType", int('T')},
                                                          {"KLineSlice", 0}, {"KLineStartType", int('N')},
                                                          {"KLineCount", 1}, {"DataMaxLen", 2000}}})},
      {"Param", nlohmann::json::array({param("fast", 2), param("slow", 3), param("qty", 1)})}};
  const std::string partition = QuantText(inst, 34);
  // The run grid 150 high, so the chart under it has the rest of the panel.
  const nlohmann::json doc = {
      {"nListBottom", 150},
      {"mConfigSize", 1},
      {"mConfig", nlohmann::json::array({nlohmann::json{{"key", partition}, {"ValSize", 1},
                                                        {"Val", nlohmann::json::array({entry})}}})}};
  std::ofstream(inst.root() / "config/QuantDesk.Config.pri") << doc.dump();
}

// The strategy list through a restart of every process: the sample started
// from the start dialog is the list's entry again when simfront, ServiceHost
// and the client start anew, not running, and its menu's first command
// (start) runs it on copper once more.
class QuantDeskRestartChain : public QuantDeskGridReportChain {};

TEST_F(QuantDeskRestartChain, TheStartedSampleIsListedAgainAfterARestartAndStartsFromTheList) {
  std::string first;
  ASSERT_NO_FATAL_FAILURE(StartLiveSample(first));
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_EQ(Ask("page 2", "page"), "page 2");

  // Nothing runs: the run grid is empty and the entry, the list's second
  // row under its partition, offers to start.
  const GridPlace grid = RunGrid(0);
  ASSERT_GT(grid.w, 0) << Recent();
  EXPECT_EQ(grid.rows, 0) << Recent();
  ASSERT_TRUE(PickFromTheList(1, 31));
  const std::string status = StatusOn(kCopper);
  ASSERT_FALSE(status.empty()) << Recent() << inst.Logs();
  const std::string id = status.substr(std::string("qt status ").size(), status.find(' ', 10) - 10);
  const std::string info = AskUntil("qt info " + id, "qt info",
                                    [](const std::string& l) { return e2e::Field(l, "phase") == "C"; }, 600);
  EXPECT_EQ(e2e::Field(info, "phase"), "C") << info << Ask("qt logs " + id, "qt logs");
  // Its row in the run grid, then stopped again.
  EXPECT_EQ(RunGrid(1).rows, 1) << Recent();
  StopFromTheList(id);
}

// A second strategy whose script raises while it is imported, started from
// the start dialog beside the running sample: it ends with the error and
// its traceback in its log, while the sample goes on live and the client
// stays up.
void RaisingScript(e2e::Installation& inst) {
  QuantPageWorkspace(inst, true);
  std::ofstream(inst.root() / "Zudev/Strategy/samples/raising.py")
      << "def check():\n    raise ValueError('no such parameter')\n\n\ncheck()\n";
}

class QuantDeskScriptErrorChain : public QuantDeskGridReportChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&RaisingScript); }
  static void TearDownTestSuite() { e2e::Chain::TearDownTestSuite(); }
};

TEST_F(QuantDeskScriptErrorChain, AScriptThatRaisesEndsWithItsTracebackWhileTheSampleGoesOn) {
  std::string first;
  ASSERT_NO_FATAL_FAILURE(StartLiveSample(first));
  std::string status;
  ASSERT_NO_FATAL_FAILURE(StartSampleOnCopper(status, 1));  // raising.py, after ma_cross.py
  // An ended strategy leaves QuantLink's statuses; its id is in the name of
  // the log file the client keeps for it, "<time>_<id>_raising.txt".
  std::string second;
  fs::path file;
  for (int i = 0; i < 300 && second.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(inst.root() / "log/StrategyLog", error)) {
      const std::string name = entry.path().filename().string();
      const std::size_t tail = name.rfind("_raising.txt"), head = name.find('_');
      if (tail != std::string::npos && head < tail) second = name.substr(head + 1, tail - head - 1), file = entry.path();
    }
  }
  ASSERT_FALSE(second.empty()) << Recent() << inst.Logs();
  ASSERT_NE(second, first);

  // Its log: the error, then the traceback's frames, innermost last.
  std::string logs;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t from = inst.Seen().size();
    Ask("qt logs " + second, "qt logs end");
    logs.clear();
    for (const std::string& l : Lines("qt log ", from)) logs += l + "\n";
    if (logs.find("in check") != std::string::npos) break;
  }
  EXPECT_NE(logs.find("qt log E ValueError: no such parameter\n"), std::string::npos) << logs;
  const std::size_t outer = logs.find("raising.py\", line 5, in <module>");
  const std::size_t inner = logs.find("raising.py\", line 2, in check");
  ASSERT_NE(outer, std::string::npos) << logs;
  ASSERT_NE(inner, std::string::npos) << logs;
  EXPECT_LT(outer, inner) << logs;
  // The file is written a moment after: once it holds the last frame.
  std::string kept;
  for (int i = 0; i < 100 && kept.find("in check") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kept = e2e::FileText(file);
  }
  EXPECT_NE(kept.find("ValueError: no such parameter"), std::string::npos) << kept;
  EXPECT_NE(kept.find("raising.py\", line 2, in check"), std::string::npos) << kept;

  // The monitor's log pane as the trader reads it, the script's entry (the
  // list's third row) clicked: the error, then the frames, outer first.
  const GridPlace grid = RunGrid(-1);
  inst.Send("click 40 " + std::to_string(grid.y + 30 * 2 + 15));
  std::vector<std::string> pane;
  for (int i = 0; i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pane = LogPaneLines();
    if (std::any_of(pane.begin(), pane.end(), [](const std::string& l) { return l.find("in check") != std::string::npos; }))
      break;
  }
  std::string shown;
  for (const std::string& l : pane) shown += l + "\n";
  const std::size_t error = shown.find("ValueError: no such parameter\n");
  const std::size_t outerShown = shown.find("raising.py\", line 5, in <module>\n");
  const std::size_t innerShown = shown.find("raising.py\", line 2, in check\n");
  ASSERT_NE(error, std::string::npos) << shown;
  ASSERT_NE(outerShown, std::string::npos) << shown;
  ASSERT_NE(innerShown, std::string::npos) << shown;
  EXPECT_LT(error, outerShown) << shown;
  EXPECT_LT(outerShown, innerShown) << shown;

  const std::string ended = AskUntil("qt info " + second, "qt info",
                                     [](const std::string& l) { return e2e::Field(l, "state") != "0"; });
  EXPECT_NE(e2e::Field(ended, "state"), "0") << ended;

  // The sample runs on, live, and the main window is up.
  const std::string info = Ask("qt info " + first, "qt info");
  EXPECT_EQ(e2e::Field(info, "state"), "0") << info;
  EXPECT_EQ(e2e::Field(info, "phase"), "C") << info;
  EXPECT_EQ(Ask("mainstate", "mainstate").rfind("mainstate shown 1", 0), 0u) << Recent();
  StopFromTheList(first);
}

class QuantDeskLiveChain : public QuantDeskGridReportChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&LiveRebarEntry); }

  // simfront's rebar traded one lot at `ticks` from the start, the bid and
  // ask one tick around it (a tick of the series is a trade).
  void Step(int ticks) {
    const int last = kRebarStart + ticks;
    ASSERT_EQ(inst.Control("price rb2310 " + std::to_string(last) + " " + std::to_string(last - 1) + " " +
                           std::to_string(last + 1) + " 1"),
              "OK");
  }
  // 10001's fills of rebar pushed since `since`: "<direction><offset> <price> <qty>".
  std::vector<std::string> RebarFills(std::size_t since) {
    std::vector<std::string> out;
    for (const std::string& l : Lines("lk fillrow push ", since))
      if (e2e::Field(l, "contract") == kRebar) {
        std::istringstream in(l.substr(l.find(kRebar) + std::string(kRebar).size()));
        std::string sides;
        in >> sides;
        out.push_back(sides + " " + e2e::Field(l, "price") + " " + e2e::Field(l, "qty"));
      }
    return out;
  }
  std::vector<std::string> FillsOnceThere(std::size_t since, std::size_t count) {
    std::vector<std::string> fills;
    for (int i = 0; i < 300 && (fills = RebarFills(since)).size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return fills;
  }
  // 10001's positions as simfront answers its query now.
  std::vector<std::string> Positions(const std::string& sign) {
    const std::size_t since = inst.Seen().size();
    std::istringstream sent(Ask("lk tquery 10001 " + sign, "lk tquery ").substr(std::string("lk tquery ").size()));
    int orders = -1, fills = -1, positions = -1;
    if (!(sent >> orders >> fills >> positions) || positions != 0) return {};
    bool done = false;
    for (std::size_t from = since; !done && inst.WaitFor("lk answer positions ", from, true, std::chrono::seconds(10));) {
      for (const std::string& line : Lines("lk answer positions ", from)) done = done || line.find(" last 1") != std::string::npos;
      from = inst.Seen().size();
    }
    return done ? Lines("lk positionrow answer ", since) : std::vector<std::string>{};
  }
  // The cells of the run grid's first row ("gridrow" first) once `done`
  // holds for them (the grid reads QuantLink afresh at each draw; 20 s at
  // most): the last cells read.
  std::vector<std::string> RowCells(const GridPlace& grid,
                                    const std::function<bool(const std::vector<std::string>&)>& done) {
    if (grid.rows < 1) return {};
    auto split = [](const std::string& row) {
      std::vector<std::string> cells;
      std::istringstream in(row);
      for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
      return cells;
    };
    return split(AskUntil("gridrow 0 " + QuantText(inst, 5), "gridrow",
                          [&](const std::string& l) { return done(split(l)); }));
  }
  int Bars(const std::string& id) { return std::atoi(e2e::Field(Ask("qt info " + id, "qt info"), "bars").c_str()); }
};

TEST_F(QuantDeskLiveChain, TheSampleTradesRebarOnTheTestsTicksAndTheGridAndChartShowIt) {
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // 10001 holds copper from earlier days and no rebar.
  const std::vector<std::string> positions = Positions(sign);
  ASSERT_FALSE(positions.empty()) << Recent();
  for (const std::string& l : positions) EXPECT_NE(e2e::Field(l, "contract"), kRebar) << l;

  // The saved entry is the list's second row, under its partition (rows of
  // 30 from the panel's top, which the run grid shares); its menu's first
  // command starts it.
  const GridPlace grid = RunGrid(0);
  ASSERT_GT(grid.w, 0) << Recent();
  ASSERT_TRUE(PickFromTheList(1, 31));
  const std::string status = StatusOn(kRebar);
  const std::string id = status.empty() ? std::string() : status.substr(10, status.find(' ', 10) - 10);
  ASSERT_FALSE(id.empty()) << Recent() << inst.Logs();
  const std::string info = AskUntil("qt info " + id, "qt info",
                                    [](const std::string& l) { return e2e::Field(l, "phase") == "C"; }, 600);
  ASSERT_EQ(e2e::Field(info, "phase"), "C") << info << Ask("qt logs " + id, "qt logs");

  // Its row: the id, 10001, the contract's short name, single ticks, the
  // name, running and real time.
  const std::string shortName = Ask(std::string("lk cname ") + kRebar, "lk cname");
  ASSERT_EQ(shortName.rfind("lk cname 1 ", 0), 0u) << shortName;
  const std::string realTime = QuantText(inst, 157);
  const std::vector<std::string> row =
      RowCells(RunGrid(1), [&](const std::vector<std::string>& c) { return c.size() > 7 && c[7] == realTime; });
  ASSERT_EQ(row.size(), 15u) << Recent();
  EXPECT_EQ(row[1], id);
  EXPECT_EQ(row[2], "10001");
  EXPECT_EQ(row[3], shortName.substr(11));
  EXPECT_EQ(row[4], QuantText(inst, 75));
  EXPECT_EQ(row[5], "rb-live");
  EXPECT_EQ(row[6], QuantText(inst, 148));
  EXPECT_EQ(row[7], QuantText(inst, 157));
  EXPECT_EQ(row[8], "0/0");

  // The steps, each waited for as the strategy's next tick: the fast
  // average crosses the slow one upwards at +3 (a buy at the ask, the last
  // plus one tick; the order went at the last plus two) and downwards at -3
  // or -9 (with or without the tick the buy's fill added): the long lot,
  // today's, is closed as today's and a short lot opened, both at the bid.
  const std::size_t since = inst.Seen().size();
  const int steps[] = {0, -1, -2, -3, 3, -3, -9};
  for (int step : steps) {
    const int before = Bars(id);
    ASSERT_NO_FATAL_FAILURE(Step(step));
    int now = before;
    for (int i = 0; i < 300 && now == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = Bars(id);
    }
    ASSERT_GT(now, before) << "step " << step << "\n" << Recent();
    if (step == 3) {
      const std::vector<std::string> bought = FillsOnceThere(since, 1);
      ASSERT_EQ(bought.size(), 1u) << Recent() << inst.Logs();
      EXPECT_EQ(bought[0], "BO " + std::to_string(kRebarStart + 3 + 1) + " 1");
    }
  }
  const std::vector<std::string> fills = FillsOnceThere(since, 3);
  ASSERT_EQ(fills.size(), 3u) << Recent() << inst.Logs();
  const std::string bid = fills[1].substr(3, fills[1].find(' ', 3) - 3);
  EXPECT_TRUE(bid == std::to_string(kRebarStart - 3 - 1) || bid == std::to_string(kRebarStart - 9 - 1)) << fills[1];
  EXPECT_EQ(fills[1], "ST " + bid + " 1");
  EXPECT_EQ(fills[2], "SO " + bid + " 1");

  // The account and the strategy each hold one short lot.
  const std::string held = AskUntil("qt info " + id, "qt info", [](const std::string& l) {
    return e2e::Field(l, "long") == "0" && e2e::Field(l, "short") == "1" && e2e::Field(l, "slong") == "0" &&
           e2e::Field(l, "sshort") == "1";
  });
  ASSERT_EQ(e2e::Field(held, "sshort"), "1") << held << "\n" << Recent();
  EXPECT_EQ(e2e::Field(held, "slong"), "0") << held;
  EXPECT_EQ(e2e::Field(held, "long"), "0") << held;
  EXPECT_EQ(e2e::Field(held, "short"), "1") << held;
  // The row: the account's and the strategy's long 0 and short 1.
  const std::vector<std::string> shown = RowCells(
      RunGrid(1), [](const std::vector<std::string>& c) { return c.size() > 10 && c[8] == "0/1" && c[10] == "0/1"; });
  ASSERT_EQ(shown.size(), 15u) << Recent();
  EXPECT_EQ(shown[8], "0/1");
  EXPECT_EQ(shown[10], "0/1");

  // The three trade marks, which StrategyHost sets at each order's
  // price on the tick that sent it: the buy at +5 on the fifth tick, both
  // sells at the bid less one tick on one later tick (newest first).
  ASSERT_EQ(Ask("qt marks " + id, "qt marks"), "qt marks 3") << Recent();
  std::vector<std::string> marks;
  for (int i = 0; i < 3; ++i) marks.push_back(inst.Line("qt mark "));
  auto markOf = [](const std::string& line) {
    std::istringstream in(line.substr(std::string("qt mark ").size()));
    int bar = -1;
    std::string sides, price, qty;
    in >> bar >> sides >> price >> qty;
    return std::pair{bar, sides + " " + price + " " + qty};
  };
  const std::string sellAt = std::to_string(std::atoi(bid.c_str()) - 1);
  EXPECT_EQ(markOf(marks[2]), std::pair(4, "BO " + std::to_string(kRebarStart + 3 + 2) + " 1")) << marks[2];
  EXPECT_EQ(markOf(marks[1]).second, "ST " + sellAt + " 1") << marks[1];
  EXPECT_EQ(markOf(marks[0]).second, "SO " + sellAt + " 1") << marks[0];
  EXPECT_EQ(markOf(marks[0]).first, markOf(marks[1]).first);
  EXPECT_GT(markOf(marks[1]).first, 4) << marks[1];
  // A quant chart from QuoteBoard bound to the strategy draws the three:
  // the buy's arrow on its tick, both sells' on one later tick, stacked.
  ASSERT_EQ(Ask("qt chart " + id, "qt chart"), "qt chart " + id) << Recent();
  const std::string state = AskUntil("qt chartstate " + sellAt, "qt chartstate", [](const std::string& l) {
    return e2e::MarkBoxes(e2e::Assigned(l, "marks")).size() >= 3;
  });
  EXPECT_EQ(e2e::Assigned(state, "strategy"), id) << state;
  EXPECT_EQ(e2e::Assigned(state, "series"), "1") << state;
  const std::vector<e2e::MarkBox> boxes = e2e::MarkBoxes(e2e::Assigned(state, "marks"));
  ASSERT_EQ(boxes.size(), 3u) << state << "\n" << Recent();
  std::map<int, std::vector<e2e::MarkBox>> columns;  // by the arrow's middle
  for (const e2e::MarkBox& b : boxes) columns[(b.left + b.right) / 2].push_back(b);
  ASSERT_EQ(columns.size(), 2u) << state;
  EXPECT_EQ(columns.begin()->second.size(), 1u) << state;
  const std::vector<e2e::MarkBox>& sells = columns.rbegin()->second;
  ASSERT_EQ(sells.size(), 2u) << state;
  EXPECT_NE(sells[0].top, sells[1].top) << state;
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    EXPECT_EQ(Ask("qt chartpng " + (std::filesystem::path(folder) / "quantdesk-live-marks.png").string(), "qt chartpng"),
              "qt chartpng 1");
  // The quant page as the trader sees it now (with KORVANE_SCREENSHOTS set,
  // the probe saves it as tabs-page2.png).
  EXPECT_EQ(Ask("tabs", "tabs").rfind("tabs", 0), 0u);
  StopFromTheList(id);
}

}  // namespace quantdeskchain
