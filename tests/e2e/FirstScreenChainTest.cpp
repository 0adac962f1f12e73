// What a trader sees first on the installation as shipped, in pictures of
// the main window: page 1 of the default workspace opens on the futures
// tab's main-index plate with its first row in the panel; the self-selected
// list, empty at first, draws its column headers over its zebra rows; on a
// 1920 x 1080 screen page 2 gives the working orders and all orders room for
// five rows each. The main window's options file is there after the session.
//
// On a display (DISPLAY set, as the test command's Xvfb screen) the client
// draws through SDL's x11 driver, so that the main window fills that screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "platform/gfx/Gfx.h"

namespace firstscreen {

namespace fs = std::filesystem;
using platform::gfx::Bitmap;

void ShippedStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);
}

std::string Value(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

unsigned Rgb(const Bitmap& b, int x, int y) { return b.PixelAt(x, y) & 0xFFFFFF; }
bool Light(unsigned rgb) { return (rgb >> 16 & 255) > 0xD0 && (rgb >> 8 & 255) > 0xD0 && (rgb & 255) > 0xD0; }
bool Dark(unsigned rgb) { return (rgb >> 16 & 255) < 0x90 && (rgb >> 8 & 255) < 0x90 && (rgb & 255) < 0x90; }

// The main window's bars above the page: caption, menu bar, tool bar.
constexpr int kPageTop = 30 + 24 + 28;
constexpr int kTabWidth = 27;  // the quote frame's plate-class tabs at its left
constexpr int kHeaderHeight = 28;

class FirstScreenChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&ShippedStart); }

  // The main window as drawn now, kept beside the test's output.
  std::unique_ptr<Bitmap> Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path path = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                          ("firstscreen-" + name + ".png");
    EXPECT_EQ(Ask("qf png " + path.string(), "qf png"), "qf png 1");
    std::cerr << "picture: " << path.string() << "\n";
    return Bitmap::FromPngFile(path.string());
  }
  void LogIn() { LogInThroughTheWindow(); }
  // A page-2 frame's list as it draws, once it draws its heads (and
  // `rows` rows at least).
  e2e::DrawnList FrameList(const std::string& zone, std::size_t rows = 0) {
    e2e::DrawnList list;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = e2e::ReadDrawnList(Ask("seen frame " + zone, "seen frame"));
      if (!list.heads.empty() && list.rows.size() >= rows) break;
    }
    return list;
  }
};

// The header row of the grid drawn over the picture's row y, from x0 to x1:
// titles are dark strokes on the light header.
int DarkPixels(const Bitmap& b, int x0, int x1, int y0, int y1) {
  int dark = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) dark += Dark(Rgb(b, x, y)) ? 1 : 0;
  return dark;
}

TEST_F(FirstScreenChain, TheFirstPageTheEmptySelfListAndPageTwoAsATraderSeesThem) {
  ASSERT_NO_FATAL_FAILURE(LogIn());

  // ---- Page 1: the main-index plate, its first row selected and in the panel.
  const std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
    return Value(l, "plate") == "MAININDEX" && Value(l, "panel") != "-" && l.rfind("qf row - ", 0) != 0;
  });
  ASSERT_EQ(Value(row, "plate"), "MAININDEX") << row << "\n" << Recent();
  // The grid and the panel as they draw: the panel titled with the first
  // row's code, the row the grid has selected; its last price a figure.
  const std::string code = e2e::Utf8(u8"代码"), last = e2e::Utf8(u8"最新价");
  const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
  ASSERT_FALSE(rows.rows.empty()) << rows.Describe();
  const std::string first = rows.Cell(rows.rows[0], code);
  ASSERT_FALSE(first.empty()) << rows.Describe();
  EXPECT_EQ(SplitOn(row, ' ')[2], Value(row, "panel")) << "the selected row is the panel's: " << row;
  const std::vector<e2e::Seen> panel = e2e::SeenItems(Ask("seen quotepanel", "seen quotepanel"), "seen quotepanel ");
  ASSERT_FALSE(panel.empty()) << "the panel draws its texts";
  // (Its title: the leftmost text of its top line.)
  const int top = std::min_element(panel.begin(), panel.end(), [](const e2e::Seen& a, const e2e::Seen& b) {
                    return a.y < b.y;
                  })->y;
  const e2e::Seen* title = nullptr;
  for (const e2e::Seen& run : panel)
    if (run.y <= top + 5 && (title == nullptr || run.x < title->x)) title = &run;
  EXPECT_EQ(title->text, first) << "the panel shows the first row\n" << rows.Describe();
  std::string price;
  for (int i = 0; i < 200 && !(e2e::AmountOf(price) > 0); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const e2e::DrawnList now = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
    price = now.rows.empty() ? std::string() : now.Cell(now.rows[0], last);
  }
  EXPECT_GT(e2e::AmountOf(price), 0) << price;
  std::unique_ptr<Bitmap> page1 = Picture("page1");
  ASSERT_NE(page1, nullptr);
  const int width = page1->Width(), height = page1->Height();
  // The grid's header carries its titles; its first row shows its name and
  // prices in dark text on a light row.
  EXPECT_GT(DarkPixels(*page1, kTabWidth + 2, width / 2, kPageTop + 4, kPageTop + kHeaderHeight - 4), 50);
  EXPECT_GT(DarkPixels(*page1, kTabWidth + 2, width / 2, kPageTop + kHeaderHeight + 4, kPageTop + kHeaderHeight + 20), 50);
  // The panel at the right shows the row's figures.
  EXPECT_GT(DarkPixels(*page1, width - 300, width - 10, kPageTop + 4, kPageTop + 200), 200);

  // ---- The self-selected tab: an empty list with its headers over zebra rows.
  inst.Send("click 13 " + std::to_string(kPageTop + 45));
  const std::string self = AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "plate") == "SELF"; });
  ASSERT_EQ(Value(self, "plate"), "SELF") << self;
  const e2e::DrawnList chosen = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
  EXPECT_FALSE(chosen.heads.empty()) << "the list's heads";
  EXPECT_TRUE(chosen.rows.empty()) << "nothing chosen yet\n" << chosen.Describe();
  std::unique_ptr<Bitmap> empty = Picture("self");
  ASSERT_NE(empty, nullptr);
  EXPECT_GT(DarkPixels(*empty, kTabWidth + 2, width / 2, kPageTop + 4, kPageTop + kHeaderHeight - 4), 50)
      << "the column titles";
  std::set<unsigned> bands;
  for (int y = kPageTop + kHeaderHeight + 2; y < height / 2; ++y) {
    const unsigned rgb = Rgb(*empty, width / 3, y);
    EXPECT_TRUE(Light(rgb)) << "row band at y " << y << " is " << std::hex << rgb;
    if (!Light(rgb)) break;
    bands.insert(rgb);
  }
  EXPECT_GE(bands.size(), 2u) << "odd and even rows";

  // ---- Page 2: five rows' room in the working orders and in all orders.
  inst.Send("open \xE9\xA1\xB5\xE9\x9D\xA2 2");  // "页面 2"
  ASSERT_EQ(AskUntil("mainstate", "mainstate", [](const std::string& l) { return l == "mainstate shown 1 page 2"; }),
            "mainstate shown 1 page 2");
  // The lists' row height as the positions list draws its rows (the
  // account's two earlier-day positions), every trade list's the same.
  const std::string contract = e2e::Utf8(u8"合约");
  const e2e::DrawnList held = FrameList("HoldTab", 2);
  ASSERT_GE(held.rows.size(), 2u) << held.Describe();
  auto middleOf = [&](const e2e::DrawnList& list, std::size_t row) {
    const auto cell = list.rows[row].cells.find(contract);
    return cell == list.rows[row].cells.end() ? -1 : cell->second.y + cell->second.h / 2;
  };
  const int rowHeight = middleOf(held, 1) - middleOf(held, 0);
  ASSERT_GT(rowHeight, 10) << held.Describe();
  std::unique_ptr<Bitmap> page2 = Picture("page2");
  ASSERT_NE(page2, nullptr);
  if (height < 1000) GTEST_SKIP() << "the main window is " << width << " x " << height
                                  << ": five rows' room is for a 1920 x 1080 screen (run under its display)";
  for (const std::string& zone : {std::string("PendInfo"), std::string("OrderInfo")}) {
    SCOPED_TRACE(zone);
    // The list's heads, and the grid under its contract head (the control
    // the window's tree has there).
    const e2e::DrawnList list = FrameList(zone);
    const auto head = std::find_if(list.heads.begin(), list.heads.end(),
                                   [&](const e2e::Seen& h) { return h.text == contract; });
    ASSERT_NE(head, list.heads.end()) << list.Describe();
    const int x = head->x + head->w / 2, headMiddle = head->y + head->h / 2;
    e2e::Seen grid;
    const std::string box = Ask("seen ctrlat " + std::to_string(x) + " " + std::to_string(headMiddle), "seen ctrlat");
    ASSERT_EQ(std::sscanf(box.c_str(), "seen ctrlat %d,%d,%d,%d", &grid.x, &grid.y, &grid.w, &grid.h), 4) << box;
    for (int r = 1; r <= 5; ++r) {
      // The middle of row r's contract cell: inside the grid, as it lays its rows.
      const int y = headMiddle + r * rowHeight;
      EXPECT_LE(y + rowHeight / 2, grid.y + grid.h) << "row " << r << " within the list's " << box;
      // An empty row of the list in the picture: the grid's light rows,
      // neither the frame's foot nor the page between the frames.
      EXPECT_TRUE(Light(Rgb(*page2, x, y))) << "row " << r << " at " << x << "," << y << " is " << std::hex
                                            << Rgb(*page2, x, y);
    }
  }

  // ---- The options file is written once the main window is closed.
  inst.Stop();
  std::ifstream options(inst.root() / "config/MainShell/Options.ini");
  const std::string text(std::istreambuf_iterator<char>(options), {});
  EXPECT_NE(text.find("StartLogin=1"), std::string::npos) << text;
  EXPECT_NE(text.find("skin=0"), std::string::npos) << text;
}

}  // namespace firstscreen
