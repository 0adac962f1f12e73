// The probe's QuoteFrames side: "qf ..." commands about the quote frame
// MainShell placed, answered through QuoteFrames' read-out entry points,
// QuoteBoard's facades of the frame's parts and real input on the main
// window. Every answer is one line through `say`.
#pragma once
#include <string>

class TModuleLoaderApi;

void QuoteFramesProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "qf ..." command line; false when the line is not one.
bool QuoteFramesProbeRun(const std::string& line);
// "qf state": the frame as QuoteFrames reads it out ("qf state view=<grid|
// chart|news|none> tabs=<class>,... tab=<marked class> panel=<0|1>
// width=<n> group=<n> mark=<marked tab's caption>", "qf state none" without
// a quote frame);
// "qf rows": the frame's grid rows in order, through QuoteBoard's read-out
// ("qf rows <code>,...", "qf rows none");
// "qf row": the grid's selected contract and plate and the panel's
// contract, folding and levels ("qf row <code|-> plate=<key> panel=<code>
// folded=<0|1> levels=<n>"), read through the published grid and panel
// interfaces: with the installation's own QuoteFrames, of the first grid
// and panel the main window's control tree shows;
// "qf chart": the frame's chart, its contract (or key text) and period
// ("qf chart <code|-> <kind letter><count>", "qf chart none" without one);
// "qf of <class> <index> <what>": a frame of another class ("QuotePlate" and
// "PanelFrame" by index among the live ones, "SpreadQuote", "OptionQuote"
// and "OptionStrategy" index 0): "live" 1, "panel" its panel's contract,
// "rows" its grid's rows, "row" its grid's selected row, "plate" its grid's
// plate key ("-" without a plate), "chart" its chart as "qf chart" reads
// it, "link" its chart's link switch (1 or 0), "linkclick" a real click on
// its chart's link button ("1", 0 without a shown chart), "key <vkey>" the
// key pressed on the main window with its grid focused ("1", 0 without a
// shown grid), "chartclick <x%> <y%>" a real click on its chart as "qf
// chartclick" clicks ("1", 0 without a shown chart), "chain" the option
// chain's read-out, "lists" the option grid's three lists as "qb
// optionlists" reads them, "cards" the spread cards' read-out ("qf of <answer>",
// "qf of none" without that frame or part);
// "qf send <group> <sender> <command> <text>": a command on MainShell's
// bus from no window ("qf send");
// "qf chartlines": the trade lines the frame's chart draws, as QuoteBoard's
// read-out gives them ("qf chartlines conditions=... positions=...
// stops=...", "qf chartlines none"); "qf chartclick <x%> <y%>": a real
// click on the frame's chart at that share of its size ("qf chartclick 1",
// 0 without a shown chart); "qf chartdrag <position line> <y%>": a real
// drag of that position line (its index in "qf chartlines") to that share
// of the chart's height ("qf chartdrag 1", 0 without the chart or line);
// "qf chartlineclick <order>": a real click on that order's condition line
// where the chart draws it ("qf chartlineclick 1", 0 without the line);
// "qf pos <group> <contract>": a trade view's "PosContract" for that
// contract sent to the group, as TradeViews sends it ("qf pos");
// "qf platetab <key>": a click on the next tab (left to right) of the plate
// row at the foot of the first quote grid the main window shows, found in
// the window's control tree and by the text the row shows, until the grid
// shows plate <key> (the grid's own GetPlateKey): "qf platetab clicked <n>"
// after the n-th tab's click, "qf platetab class <n>" after a click on the
// n-th plate-class tab beside the grid once the class shown did not hold
// it, "qf platetab 1 <key>" once it shows, "qf platetab 0 <key shown> tabs
// <n> classes <n>" when no tab gave it. It reads nothing
// through a read-out, so it chooses plates on the shipped plug-ins as well;
// "qf userplates": QuoteBoard reads the user's plates from their row files
// again, as after the self-plate editor ("qf userplates <rows they hold>",
// -1 before the plates exist); "qf pagerows": how many rows of the frame's
// grid the window shows ("qf pagerows <n>");
// "qf key <vkey>": the key pressed and released on the main window ("qf
// key"); "qf png <path>": the main window as presented ("qf png 1" or "0");
// "qf cell <page row> <field>": the text the frame's grid draws there ("qf
// cell <text>", "qf cell none"); "qf rowclick <page row>": a real click on
// that row of the frame's grid ("qf rowclick 1", 0 when it is not shown);
// "qf menu <class> <index> <id>": pop-up command `id` on that frame's grid,
// as its menu item runs it ("qf menu 1", "-1" without the frame or grid);
// "qf optionclick <what> <a> <b>": a real click on the main window where
// QuoteBoard's option spot read-out places it in the option frame's grid
// (0/1 the call/put cell of page row a under field b, 2 leg box kind b of
// page row a, 3 the drop-down button of list a, 4 item b of list a's open
// drop-down, on the drop-down's own window: "qf optionclick 1", 0 when
// there is no such place); "qf strategyclick <x> <y>": a real click at the
// option-strategy frame's panel point (x, y) ("qf strategyclick 1" or 0);
// "qf strategy <price> ...": that panel's page and strategy, with its
// profits at the underlying prices given ("qf strategy page=<n> legs=<n>
// breakevens=... graph=... profit=... expiry=... volatility=...
// offset=...", "qf strategy none"); "qf plot": its profit plot as the main
// window presents it ("qf plot <pixel hash> <colours>", "qf plot none").
