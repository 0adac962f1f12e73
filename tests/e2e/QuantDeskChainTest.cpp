// QuantDesk on the installation as shipped: the plug-in binds in the client
// program, page 2 shows its four tool-bar buttons with their captions, and
// "Edit strategy" starts the installation's Zudev/Editor/zquant in its own
// folder (here a recording stand-in put in place of the shipped one);
// "Install package" opens the package install dialog and "Positions" folds
// the quant panel's position monitor, which the panel's layout file keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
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
  std::string LayoutFile() {
    std::ifstream in(inst.root() / "config/QuantDesk.Config.pri");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

}  // namespace quantdeskchain
