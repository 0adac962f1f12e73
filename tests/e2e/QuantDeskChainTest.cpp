// QuantDesk on the installation as shipped: the plug-in binds in the client
// program, page 2 shows its four tool-bar buttons with their captions,
// "Edit strategy" starts the installation's Zudev/Editor/zquant in its own
// folder (here a recording stand-in put in place of the shipped one), and
// "New strategy" opens the strategy start dialog over the main window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"

namespace quantdeskchain {

namespace fs = std::filesystem;

void RecordingEditor(e2e::Installation& inst) {
  const fs::path editor = inst.root() / "Zudev/Editor/zquant";
  fs::create_directories(editor.parent_path());
  fs::remove(editor);
  std::ofstream(editor) << "#!/bin/sh\necho \"argc=$# $(pwd)\" >> \"$(dirname \"$0\")/../../zquant-started.txt\"\n";
  ::chmod(editor.c_str(), 0755);
}

class QuantDeskChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&RecordingEditor); }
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
TEST_F(QuantDeskChain, NewStrategyOpensTheStartDialogAndEscapeClosesIt) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  const char* caption = "\xE6\x96\xB0\xE5\xBB\xBA\xE7\xAD\x96\xE7\x95\xA5";  // 新建策略
  const std::string line = AskUntil(std::string("button ") + caption, "button",
                                    [](const std::string& l) { return l.rfind("button shown", 0) == 0; });
  std::istringstream at(line.substr(std::min(line.size(), std::string("button shown ").size())));
  int x = 0, y = 0, w = 0, h = 0;
  at >> x >> y >> w >> h;
  ASSERT_GT(w, 0) << line << "\n" << Recent();
  inst.Send("click " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
  ASSERT_EQ(Windows(1), 1) << Recent() << inst.Logs();
  const char* folder = std::getenv("KORVANE_SCREENSHOTS");
  const fs::path picture = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                           "quantdesk-start-dialog.png";
  EXPECT_EQ(Ask("winpng " + picture.string(), "winpng"), "winpng 1") << Recent();
  EXPECT_EQ(Ask("box esc", "box "), "box sent") << Recent();
  EXPECT_EQ(Windows(0), 0) << Recent();
}

}  // namespace quantdeskchain
