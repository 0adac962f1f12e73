// What the probe's "seen" reads give of a window: the texts it draws and
// its edits, each with its box, and the lists of a frame as a trader reads
// them off the screen (their columns by the heads they draw).
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// An edit or a drawn text of a window, as the probe's "seen edits" and
// "seen runs" give them: its box (DIPs) and text.
struct Seen {
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;
  bool Holds(const Seen& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};
// The tab-separated items of a "seen" answer.
inline std::vector<std::string> SeenItemTexts(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, '\t');) out.push_back(item);
  return out;
}
inline std::vector<Seen> SeenItems(const std::string& answer, const std::string& prefix) {
  std::vector<Seen> items;
  if (answer.rfind(prefix, 0) != 0) return items;
  for (const std::string& item : SeenItemTexts(answer.substr(prefix.size()))) {
    Seen s;
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos || std::sscanf(item.c_str(), "%d,%d,%d,%d", &s.x, &s.y, &s.w, &s.h) != 4) continue;
    s.text = item.substr(equals + 1);
    items.push_back(std::move(s));
  }
  return items;
}

// A list as its drawn texts show it: the row of heads (the first row of
// three texts or more: a frame's title line holds fewer) and the rows under it, each text
// put under the head whose column holds its centre (a column runs from its
// head's left to the next head's). Texts of one code point (the heads'
// filter marks) head no column; a text wider than its column by far (a
// status line under the list) and a row of one text (a button) are no row.
struct DrawnList {
  std::vector<Seen> heads;
  struct Row {
    std::map<std::string, Seen> cells;
    // Every text under each head, left to right (a split cell draws two).
    std::map<std::string, std::vector<Seen>> parts;
  };
  std::vector<Row> rows;
  std::string Cell(const Row& row, const std::string& head) const {
    const auto found = row.cells.find(head);
    return found == row.cells.end() ? std::string() : found->second.text;
  }
  // The first row whose `head` cell shows `text`; null when none does.
  const Row* RowWith(const std::string& head, const std::string& text) const {
    for (const Row& row : rows)
      if (Cell(row, head) == text) return &row;
    return nullptr;
  }
  std::string Describe() const {
    std::string out;
    for (const Seen& h : heads) out += h.text + "|";
    for (const Row& r : rows) {
      out += "\n";
      for (const Seen& h : heads) out += Cell(r, h.text) + "|";
    }
    return out;
  }
};

// An amount as a list shows it ("102,010.00"); NaN for no number.
inline double AmountOf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return text.empty() || end == text.c_str() ? std::nan("") : value;
}

inline DrawnList ReadDrawnList(std::vector<Seen> runs) {
  auto middle = [](const Seen& s) { return s.y + s.h / 2; };
  std::stable_sort(runs.begin(), runs.end(), [&](const Seen& a, const Seen& b) { return middle(a) < middle(b); });
  std::vector<std::vector<Seen>> lines;
  for (const Seen& run : runs) {
    if (lines.empty() || middle(run) - middle(lines.back().front()) > 5) lines.emplace_back();
    lines.back().push_back(run);
  }
  auto codePoints = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  DrawnList list;
  std::size_t at = 0;
  for (; at < lines.size() && list.heads.empty(); ++at) {
    std::vector<Seen> heads;
    for (const Seen& run : lines[at])
      if (codePoints(run.text) > 1) heads.push_back(run);
    if (heads.size() >= 3) list.heads = std::move(heads);
    std::sort(list.heads.begin(), list.heads.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
  }
  if (list.heads.empty()) return list;
  for (; at < lines.size(); ++at) {
    DrawnList::Row row;
    bool status = false;
    for (const Seen& run : lines[at]) {
      const int centre = run.x + run.w / 2;
      if (centre < list.heads.front().x - 6) continue;
      std::size_t column = 0;
      while (column + 1 < list.heads.size() && centre >= list.heads[column + 1].x - 6) ++column;
      const int right = column + 1 < list.heads.size() ? list.heads[column + 1].x : run.x + run.w;
      if (run.x + run.w > right + 40) status = true;
      row.cells[list.heads[column].text] = run;
      std::vector<Seen>& parts = row.parts[list.heads[column].text];
      parts.insert(std::find_if(parts.begin(), parts.end(), [&](const Seen& p) { return p.x > run.x; }), run);
    }
    if (!status && row.cells.size() > 1) list.rows.push_back(std::move(row));
  }
  return list;
}

inline DrawnList ReadDrawnList(const std::string& answer, const std::string& prefix = "seen frame ") {
  return ReadDrawnList(SeenItems(answer, prefix));
}

// The page rows of a quote grid as the probe's "seen quotegrid" (or, with
// `prefix` "seen frame ", a frame's "seen frame") reads its drawn texts: the
// rows numbered in its 序号 column (the plate tabs at its foot are none).
inline DrawnList QuoteGridRows(const std::string& answer, const std::string& prefix = "seen quotegrid ") {
  DrawnList list = ReadDrawnList(answer, prefix);
  const std::string index = reinterpret_cast<const char*>(u8"序号");
  std::erase_if(list.rows, [&](const DrawnList::Row& r) {
    const std::string n = list.Cell(r, index);
    return n.empty() || n.find_first_not_of("0123456789") != std::string::npos;
  });
  return list;
}

// The middle of the `head` cell of the row `find` picks, once the list's
// layout has settled (the same spot three reads running, 30 s at most) as
// "<x> <y>"; empty when no read showed the row.
inline std::string SettledCellSpot(const std::function<DrawnList()>& read,
                                   const std::function<const DrawnList::Row*(const DrawnList&)>& find,
                                   const std::string& head) {
  std::string spot;
  for (int same = 0, i = 0; same < 3 && i < 300; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const DrawnList list = read();
    const DrawnList::Row* row = find(list);
    const auto cell = row != nullptr ? row->cells.find(head) : std::map<std::string, Seen>::const_iterator();
    const std::string now = row != nullptr && cell != row->cells.end()
                                ? std::to_string(cell->second.x + cell->second.w / 2) + " " +
                                      std::to_string(cell->second.y + cell->second.h / 2)
                                : std::string();
    same = now == spot && !now.empty() ? same + 1 : 0;
    spot = now;
  }
  return spot;
}

// The quote grid's row named `code` (its 名称 cell) once the grid's layout
// has settled, read through `ask` (a probe's "seen quotegrid"); with the
// grid's rows it was found in, for a message when it was not.
struct GridRowSpot {
  std::string spot;  // "<x> <y>", empty when no read showed the row
  std::string rows;  // the last read, described
};
inline GridRowSpot QuoteGridRowSpot(const std::function<std::string(const std::string&, const std::string&)>& ask,
                                    const std::string& code) {
  const std::string name = reinterpret_cast<const char*>(u8"名称");
  auto rows = [&] { return QuoteGridRows(ask("seen quotegrid", "seen quotegrid")); };
  GridRowSpot found;
  found.spot = SettledCellSpot(rows, [&](const DrawnList& l) { return l.RowWith(name, code); }, name);
  if (found.spot.empty()) found.rows = rows().Describe();
  return found;
}

// Whether the probe's "seenink" answer for a drawn text is the rise colour
// (red) the views draw a buy in.
inline bool InkIsRiseRed(const std::string& ink) {
  if (ink.size() != 24u) return false;
  const unsigned colour = unsigned(std::stoul(ink.substr(8, 6), nullptr, 16));
  const int red = int(colour >> 16), green = int((colour >> 8) & 0xFF), blue = int(colour & 0xFF);
  return red > 0xC0 && red > green + 0x40 && red > blue + 0x40;
}
// The "seenink" command for a drawn text's box.
inline std::string InkCommand(const Seen& text) {
  return "seenink " + std::to_string(text.x) + " " + std::to_string(text.y) + " " + std::to_string(text.w) + " " +
         std::to_string(text.h);
}

}  // namespace e2e
