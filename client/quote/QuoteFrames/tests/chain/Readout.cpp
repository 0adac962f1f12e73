// What the quote frame shows, read by name from outside the plug-in: an
// end-to-end test's probe, loaded into the same client, finds these entry
// points in QuoteFrames.so and reports what they give to its test. They only
// read; UI thread only, as the frame is.
#include <algorithm>
#include <cstring>
#include <string>

#include "FramesContext.h"
#include "OptionFrames.h"
#include "PanelFrame.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "Utf8Codec.h"
#include "korvane/PluginApi.h"
#include "korvane/QuoteBoardApi.h"

namespace {

const char* ReadoutView(quoteframes::QuoteFrame& frame) {
  if (frame.NewsSelected()) return "news";
  if (frame.chart().IsChartShown()) return "chart";
  return frame.grid().IsGridShown() ? "grid" : "none";
}

}  // namespace

// The quote frame's grid, panel and chart facades (null where the frame has
// none); answers 0 when there is no quote frame, else 1.
KORVANE_EXPORT int QuoteFramesQuoteParts(korvane::QGridCtrlApi** grid, korvane::QPanelCtrlApi** panel,
                                         korvane::QChartCtrlApi** chart) {
  quoteframes::QuoteFrame* frame = quoteframes::Context().quoteFrame;
  if (grid) *grid = frame ? frame->grid().grid() : nullptr;
  if (panel) *panel = frame ? frame->panel().panel() : nullptr;
  if (chart) *chart = frame ? frame->chart().chart() : nullptr;
  return frame ? 1 : 0;
}

// The grid, panel and chart facades of a frame of the other classes:
// "QuotePlate" and "PanelFrame" by `index` in creation order among the live
// ones, "SpreadQuote", "OptionQuote" and "OptionStrategy" (index 0) the one
// frame. Null where the frame has none (a panel frame has only its panel,
// the strategy frame none of the three); answers 1 when the frame lives,
// else 0.
KORVANE_EXPORT int QuoteFramesFrameParts(const char* className, int index, korvane::QGridCtrlApi** grid,
                                         korvane::QPanelCtrlApi** panel, korvane::QChartCtrlApi** chart) {
  quoteframes::PluginContext& ctx = quoteframes::Context();
  if (grid) *grid = nullptr;
  if (panel) *panel = nullptr;
  if (chart) *chart = nullptr;
  if (className == nullptr || index < 0) return 0;
  const std::string name = className;
  const auto take = [&](auto& frame) {
    if (grid) *grid = frame.grid().grid();
    if (panel) *panel = frame.panel().panel();
    if (chart) *chart = frame.chart().chart();
    return 1;
  };
  const auto nth = [index](const auto& frames) {
    return static_cast<std::size_t>(index) < frames.size() ? frames[static_cast<std::size_t>(index)] : nullptr;
  };
  if (name == "QuotePlate") {
    quoteframes::SelfQuoteFrame* frame = nth(ctx.selfFrames);
    return frame ? take(*frame) : 0;
  }
  if (name == "PanelFrame") {
    quoteframes::PanelFrame* frame = nth(ctx.panelFrames);
    if (frame && panel) *panel = frame->panel().panel();
    return frame ? 1 : 0;
  }
  if (index != 0) return 0;
  if (name == "SpreadQuote") return ctx.spreadFrame ? take(*ctx.spreadFrame) : 0;
  if (name == "OptionQuote") return ctx.optionFrame ? take(*ctx.optionFrame) : 0;
  if (name == "OptionStrategy") return ctx.strategyFrame ? 1 : 0;
  return 0;
}

// The option-strategy frame's panel facade: 1 with it in `strategy`, 0
// (null) without that frame or panel.
KORVANE_EXPORT int QuoteFramesStrategyPanel(korvane::QOptionStrategyApi** strategy) {
  quoteframes::OptionStrategyFrame* frame = quoteframes::Context().strategyFrame;
  korvane::QOptionStrategyApi* panel = frame ? frame->strategy() : nullptr;
  if (strategy) *strategy = panel;
  return panel ? 1 : 0;
}

// "view=<grid|chart|news|none> tabs=<class>,... tab=<marked class>
// panel=<shown 0|1> width=<panel width> group=<link group> mark=<caption>":
// the frame's view, its tab strip in order, the panel beside it, and last
// the caption of the marked tab (it may hold spaces). Written as one line of
// UTF-8 cut to size - 1 and terminated; the length written, -1 without a
// quote frame or buffer.
KORVANE_EXPORT int QuoteFramesQuoteState(char* out, int size) {
  quoteframes::QuoteFrame* frame = quoteframes::Context().quoteFrame;
  if (frame == nullptr || out == nullptr || size <= 0) return -1;
  std::string text = std::string("view=") + ReadoutView(*frame) + " tabs=";
  bool first = true;
  for (const quoteframes::TabRecord& tab : frame->tabs().tabs()) {
    text += (first ? "" : ",") + std::to_string(tab.group);
    first = false;
  }
  text += " tab=" + std::to_string(frame->tabs().SelectedGroup());
  text += std::string(" panel=") + (frame->IsPanelShown() ? "1" : "0");
  text += " width=" + std::to_string(frame->panelWidth());
  text += " group=" + std::to_string(frame->group());
  text += " mark=";
  for (const quoteframes::TabRecord& tab : frame->tabs().tabs())
    if (tab.selected) text += korvane::common::WideToUtf8String(tab.caption);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}
