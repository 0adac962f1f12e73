// The quote frame's chart as the main window draws it, read with the
// probe's "seenchart box" (the chart's box) and "seen frame QuoteFrames"
// (the texts the frame draws): its title row as a trader reads it.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DrawnList.h"

namespace e2e {

// A probe question and the start of its answer, as Chain::Ask takes them.
using AskProbe = std::function<std::string(const std::string& command, const std::string& answer)>;

// The chart's box and the text runs a full paint draws inside it, in the
// order drawn (no runs while the frame shows its grid).
struct DrawnChart {
  Seen box;
  std::vector<Seen> runs;
};

inline DrawnChart SeenChart(const AskProbe& ask) {
  DrawnChart chart;
  const std::string box = ask("seenchart box", "seenchart box");
  if (std::sscanf(box.c_str(), "seenchart box %d,%d,%d,%d", &chart.box.x, &chart.box.y, &chart.box.w,
                  &chart.box.h) != 4)
    return chart;
  for (const Seen& run : SeenItems(ask("seen frame QuoteFrames", "seen frame"), "seen frame "))
    if (chart.box.Holds(run)) chart.runs.push_back(run);
  return chart;
}

// The texts of the chart's title row (its topmost runs), left to right.
inline std::vector<std::string> ChartTitleTexts(const DrawnChart& chart) {
  const Seen* top = nullptr;
  for (const Seen& run : chart.runs)
    if (top == nullptr || run.y < top->y) top = &run;
  std::vector<Seen> row;
  for (const Seen& run : chart.runs)
    if (top != nullptr && run.y + run.h / 2 >= top->y && run.y + run.h / 2 <= top->y + top->h + 2) row.push_back(run);
  std::sort(row.begin(), row.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
  std::vector<std::string> texts;
  for (const Seen& run : row) texts.push_back(run.text);
  return texts;
}

inline std::string JoinedTexts(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : "|") + t;
  return out;
}

// Whether the chart's title shows the contract of the name `name` (the
// title's "<code> / <name>", the name as the quote grid shows it) and,
// unless empty, the period text `period` ("日线").
inline bool ChartTitleShows(const DrawnChart& chart, const std::string& name, const std::string& period) {
  const std::vector<std::string> title = ChartTitleTexts(chart);
  const bool named = std::find(title.begin(), title.end(), " / " + name) != title.end();
  return named && (period.empty() || std::find(title.begin(), title.end(), period) != title.end());
}

// The chart once its title shows the contract (and period): 20 s at most.
inline DrawnChart ChartTitledUntil(const AskProbe& ask, const std::string& name, const std::string& period) {
  DrawnChart chart;
  for (int i = 0; i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chart = SeenChart(ask);
    if (ChartTitleShows(chart, name, period)) break;
  }
  return chart;
}

// The figures column a shown cross brings at the chart's left: the text
// drawn just before the first caption (the bar's time or day) and the
// figure after each caption, in the order given (the day chart's
// open/high/low/close, the time-sharing chart's price). An empty stamp
// while the column does not show.
struct FiguresColumn {
  std::string stamp;
  std::vector<std::string> figures;
};
inline FiguresColumn ReadFiguresColumn(const DrawnChart& chart, const std::vector<std::string>& captions) {
  FiguresColumn column;
  if (captions.empty()) return column;
  std::size_t first = chart.runs.size();
  for (std::size_t i = chart.runs.size(); i-- > 1;)
    if (chart.runs[i].text == captions[0]) {
      first = i;
      break;
    }
  if (first >= chart.runs.size()) return column;
  std::size_t at = first;
  for (const std::string& caption : captions) {
    while (at < chart.runs.size() && chart.runs[at].text != caption) ++at;
    if (at + 1 >= chart.runs.size()) return column;
    column.figures.push_back(chart.runs[at + 1].text);
  }
  column.stamp = chart.runs[first - 1].text;
  return column;
}

// The figures column once it shows (`shown`) or no longer shows: 3 s at most.
inline FiguresColumn FiguresUntil(const AskProbe& ask, const std::vector<std::string>& captions, bool shown) {
  FiguresColumn column;
  for (int i = 0; i < 30; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    column = ReadFiguresColumn(SeenChart(ask), captions);
    if (column.stamp.empty() != shown) break;
  }
  return column;
}

// The figures column with the cross on the chart's newest bar, as a trader
// brings it: a click on the price pane gives the chart the keyboard (and
// may show the cross), Esc takes the cross away, Left brings it back on the
// newest bar. `send` gives the probe a command it answers nothing to
// ("click x y"). The cross stays: `then` runs with it shown (a read of the
// chart), then Esc takes it away.
inline FiguresColumn CrossOnNewestBar(const AskProbe& ask, const std::function<void(const std::string&)>& send,
                                      const std::vector<std::string>& captions,
                                      const std::function<void()>& then = nullptr) {
  const DrawnChart chart = SeenChart(ask);
  if (chart.box.w <= 0) return {};
  send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " + std::to_string(chart.box.y + chart.box.h / 3));
  if (!FiguresUntil(ask, captions, true).stamp.empty()) {
    ask("press 27", "press");  // Esc
    FiguresUntil(ask, captions, false);
  }
  ask("press 37", "press");  // Left
  const FiguresColumn newest = FiguresUntil(ask, captions, true);
  if (then) then();
  ask("press 27", "press");
  FiguresUntil(ask, captions, false);
  return newest;
}

// The figure a panel draws right of its caption `caption` ("卖一") on the
// caption's line; empty when it draws none.
inline std::string FigureRightOf(const std::vector<Seen>& panel, const std::string& caption) {
  const Seen* label = nullptr;
  for (const Seen& run : panel)
    if (run.text == caption) label = &run;
  if (label == nullptr) return {};
  const Seen* figure = nullptr;
  for (const Seen& run : panel) {
    const int middle = run.y + run.h / 2;
    if (run.x > label->x + label->w && middle >= label->y && middle <= label->y + label->h &&
        (figure == nullptr || run.x < figure->x))
      figure = &run;
  }
  return figure != nullptr ? figure->text : std::string();
}

// The quote panel as a trader reads it: the last price, the outer and inner
// market (right of their captions `lastCaption`, `outerCaption`,
// `innerCaption`: QuoteBoard's texts 48, 62, 63), the first book level of
// each side ("<price>/<quantity>" right of 卖一 and 买一), and the tick
// list's rows under its heads (时间 价格 现手), newest first, each
// "<price>/<quantity>".
struct PanelShown {
  std::string last, outer, inner, ask1, bid1;
  std::vector<std::string> ticks;
};
inline std::string PanelText(const char8_t* text) { return reinterpret_cast<const char*>(text); }
inline PanelShown ReadQuotePanel(const std::vector<Seen>& runs, const std::string& lastCaption,
                                 const std::string& outerCaption, const std::string& innerCaption) {
  PanelShown shown;
  shown.last = FigureRightOf(runs, lastCaption);
  shown.outer = FigureRightOf(runs, outerCaption);
  shown.inner = FigureRightOf(runs, innerCaption);
  // A book level: the two figures right of its caption on the caption's
  // line, the price, then the quantity.
  const auto level = [&](const std::string& caption) {
    const Seen* label = nullptr;
    for (const Seen& run : runs)
      if (run.text == caption) label = &run;
    if (label == nullptr) return std::string();
    std::vector<const Seen*> figures;
    for (const Seen& run : runs) {
      const int middle = run.y + run.h / 2;
      if (run.x > label->x + label->w && middle >= label->y - 4 && middle <= label->y + label->h + 4)
        figures.push_back(&run);
    }
    std::sort(figures.begin(), figures.end(), [](const Seen* a, const Seen* b) { return a->x < b->x; });
    return figures.size() < 2 ? std::string() : figures[0]->text + "/" + figures[1]->text;
  };
  shown.ask1 = level(PanelText(u8"卖一"));
  shown.bid1 = level(PanelText(u8"买一"));
  const Seen *time = nullptr, *price = nullptr, *quantity = nullptr, *tabs = nullptr;
  const std::string timeHead = PanelText(u8"时间"), priceHead = PanelText(u8"价格"), quantityHead = PanelText(u8"现手"),
                    firstTab = PanelText(u8"明细");
  for (const Seen& run : runs) {
    if (run.text == timeHead) time = &run;
    if (run.text == priceHead) price = &run;
    if (run.text == quantityHead) quantity = &run;
    if (run.text == firstTab) tabs = &run;
  }
  if (time == nullptr || price == nullptr || quantity == nullptr || tabs == nullptr) return shown;
  // The tick rows: the texts under the heads, one line each, down to the
  // list's page tabs (明细 ...).
  std::map<int, std::pair<std::string, std::string>> lines;
  for (const Seen& run : runs) {
    const int middle = run.y + run.h / 2;
    if (run.y <= time->y + time->h || run.y + run.h >= tabs->y || run.x < time->x - 20) continue;
    const int centre = run.x + run.w / 2;
    int line = -1;
    for (const auto& [y, cells] : lines)
      if (std::abs(y - middle) <= 5) line = y;
    if (line < 0) line = middle;
    if (std::abs(centre - (price->x + price->w / 2)) < 30) lines[line].first = run.text;
    if (std::abs(centre - (quantity->x + quantity->w / 2)) < 15) lines[line].second = run.text;
  }
  for (const auto& [y, cells] : lines)
    if (!cells.first.empty() && !cells.second.empty()) shown.ticks.push_back(cells.first + "/" + cells.second);
  return shown;
}

}  // namespace e2e
