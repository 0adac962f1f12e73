// AutoOrder's trading settings window in the whole chain: picked from the
// main window's settings menu it opens modally over the main form; what its
// general page holds when it closes goes to the settings service, which
// stores it and pushes it back to every client plug-in, and to the product
// settings file; after a restart the page shows it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"
#include "platform/Profile.h"
#include "platform/gfx/Gfx.h"

namespace {

using e2e::Utf8;

// The rows of a picture that are a one-pixel line across it: one colour over
// nine tenths of the width, another just above and below (-1: no picture).
int LineRows(const std::string& path) {
  const auto picture = platform::gfx::Bitmap::FromPngFile(path);
  if (picture == nullptr) return -1;
  const int w = picture->Width(), h = picture->Height();
  int lines = 0;
  for (int y = 1; y + 1 < h; ++y) {
    const uint32_t c = picture->PixelAt(w / 2, y);
    if (picture->PixelAt(w / 2, y - 1) == c || picture->PixelAt(w / 2, y + 1) == c) continue;
    int same = 0;
    for (int x = 0; x < w; ++x) same += picture->PixelAt(x, y) == c;
    if (same * 10 >= w * 9) ++lines;
  }
  return lines;
}

class AutoOrderSettingsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
  // The settings command under the settings menu (交易设置 under 设置, in
  // English both "Settings"), picked by the keyboard as a trader would; the
  // probe's answer about the window once it shows.
  std::string OpenFromMenu(const std::string& menu, const std::string& item) {
    if (!PickMenuItem(menu, item)) return "no " + item + " in " + menu;
    return AskUntil("ao settings", "ao settings", [](const std::string& l) { return l.rfind("ao settings 1 ", 0) == 0; });
  }
  // The SHFE futures in a quote grid of the probe's, drawn now, saved.
  std::string GridPicture(const std::string& tag) {
    const std::string path = (std::filesystem::current_path() / ("autoorder-settings-chain-" + tag + ".png")).string();
    AskUntil("qb grid 2 SHFE", "qb grid", [](const std::string& l) { return std::atoi(l.c_str() + 8) > 3; });
    return Ask("qb gridpng " + path, "qb gridpng") == "qb gridpng 1" ? path : "";
  }
  std::string ProductLanguage() {
    return platform::ProfileGetString((inst.root() / "config/korvane.Default.pri").string(), "korvane", "language", "");
  }
};

TEST_F(AutoOrderSettingsChain, WhatTheClosedPageHeldReachesTheSettingsServiceAndComesBackAfterARestart) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  // The settings service's quote block reached ClientLink (its threshold
  // rate is 5 until a trader sets it): the page may send it back.
  EXPECT_EQ(AskUntil("ao settings block 5 24", "ao settings block",
                     [](const std::string& l) { return l == "ao settings block 1 5"; }),
            "ao settings block 1 5");
  const int linesBefore = LineRows(GridPicture("before"));
  const std::string shown = OpenFromMenu(Utf8(u8"设置"), Utf8(u8"交易设置"));
  ASSERT_EQ(shown.rfind("ao settings 1 lit=0,0 hline=", 0), 0u) << shown << Recent();
  // The horizontal grid lines' box turned over.
  const std::string hline = e2e::Field(shown, "hline") == "1" ? "0" : "1";
  EXPECT_EQ(Ask("ao settings hline " + hline, "ao settings"), "ao settings set");
  EXPECT_EQ(Ask("ao settings language 2", "ao settings"), "ao settings set");
  EXPECT_EQ(Ask("options", "options"), "options 0 0");
  EXPECT_EQ(Ask("ao settings colours 1", "ao settings"), "ao settings set");
  EXPECT_EQ(Ask("options", "options"), "options 0 0") << "nothing is stored before the window closes";
  EXPECT_EQ(Ask("ao settings close", "ao settings"), "ao settings closing");
  // ClientLink's copy changes only with the service's push of what it stored.
  const std::string stored = "ao settings block 1 " + hline;
  EXPECT_EQ(AskUntil("ao settings block 5 46", "ao settings block", [&](const std::string& l) { return l == stored; }),
            stored)
      << Recent();
  EXPECT_EQ(AskUntil("ao settings", "ao settings", [](const std::string& l) { return l == "ao settings 0"; }),
            "ao settings 0");
  EXPECT_EQ(ProductLanguage(), "1033");
  // QuoteBoard took the pushed block: its grid draws the row lines, or no
  // longer does.
  const int linesAfter = LineRows(GridPicture("after"));
  ASSERT_GE(linesBefore, 0);
  ASSERT_GE(linesAfter, 0);
  if (hline == "1") EXPECT_GE(linesAfter, linesBefore + 3) << linesBefore << " line rows before";
  else EXPECT_GE(linesBefore, linesAfter + 3) << linesAfter << " line rows after";
  EXPECT_EQ(Ask("options", "options"), "options 0 1") << "MainShell's rise and fall colours swapped";

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10")) << inst.Logs();
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  EXPECT_EQ(AskUntil("ao settings block 5 46", "ao settings block", [&](const std::string& l) { return l == stored; }),
            stored);
  // The client now starts in English.
  const std::string again = OpenFromMenu("Settings", "Settings");
  EXPECT_EQ(again, "ao settings 1 lit=0,0 hline=" + hline + " language=2 colours=1") << Recent();
  EXPECT_EQ(Ask("ao settings close", "ao settings"), "ao settings closing");
  EXPECT_EQ(AskUntil("ao settings", "ao settings", [](const std::string& l) { return l == "ao settings 0"; }),
            "ao settings 0");
}

}  // namespace
