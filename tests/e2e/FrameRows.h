// A list of a main-window frame read down its whole length as a trader
// reads it: turned to its top with the wheel, then a notch at a time down
// until it stops moving (the lists move a row a notch), each row taken once.
#pragma once
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DrawnList.h"

namespace e2e {

// A fixture's probe question: the command and the answer's head.
using SeenAsk = std::function<std::string(const std::string&, const std::string&)>;

// What marks a list's place: the texts of its rows' first three columns
// (prices that tick elsewhere in a row do not count as a move).
inline std::string ListPlace(const DrawnList& list) {
  std::string place;
  for (const DrawnList::Row& row : list.rows) {
    for (std::size_t h = 0; h < list.heads.size() && h < 3; ++h) place += list.Cell(row, list.heads[h].text) + "|";
    place += "\n";
  }
  return place;
}

// The wheel turned `notch` (1 up, -1 down) at `spot` ("<x> <y>") over the
// frame of zone `zone` until its place stops changing (two turns running);
// the list as last read.
inline DrawnList WheelFrameToEnd(const SeenAsk& ask, const std::string& zone, const std::string& spot, int notch,
                                 const std::function<void(const DrawnList&)>& each = {}) {
  DrawnList list = ReadDrawnList(ask("seen frame " + zone, "seen frame"));
  if (each) each(list);
  std::string last = ListPlace(list);
  for (int i = 0, still = 0; i < 100 && still < 2; ++i) {
    ask("seen wheel " + spot + " " + std::to_string(notch), "seen wheel");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    list = ReadDrawnList(ask("seen frame " + zone, "seen frame"));
    if (each) each(list);
    const std::string now = ListPlace(list);
    still = now == last ? still + 1 : 0;
    last = now;
  }
  return list;
}

// Every row of the frame's list from its top to its end, each once by
// `key` (rows without one, cut at the frame's edge, left out), the list
// turned back to its top after; `heads` (when given) the last read. Empty
// while the frame draws no list.
inline std::vector<DrawnList::Row> FrameRowsDown(const SeenAsk& ask, const std::string& zone,
                                                 const std::function<std::string(const DrawnList&, const DrawnList::Row&)>& key,
                                                 DrawnList* heads = nullptr) {
  std::vector<DrawnList::Row> rows;
  DrawnList list = ReadDrawnList(ask("seen frame " + zone, "seen frame"));
  if (heads != nullptr) *heads = list;
  if (list.heads.empty()) return rows;
  const std::string spot =
      std::to_string(list.heads.front().x + 20) + " " + std::to_string(list.heads.front().y + list.heads.front().h + 12);
  WheelFrameToEnd(ask, zone, spot, 1);
  std::set<std::string> keys;
  list = WheelFrameToEnd(ask, zone, spot, -1, [&](const DrawnList& l) {
    for (const DrawnList::Row& row : l.rows) {
      const std::string k = key(l, row);
      if (!k.empty() && keys.insert(k).second) rows.push_back(row);
    }
  });
  if (heads != nullptr) *heads = list;
  WheelFrameToEnd(ask, zone, spot, 1);
  return rows;
}

}  // namespace e2e
