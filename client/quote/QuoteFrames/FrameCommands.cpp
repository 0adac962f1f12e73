/*
 * Turns text commands from the tool bar, macro keys, trade views and other senders into calls on
 * the frames' grids, charts and panels. Each per-frame entry point first checks that the receiving
 * window is its kind of frame, then branches on sender and command; what matches no branch is
 * dropped. Global commands and hot keys have no single receiver and go through the live frames
 * listed in the plug-in context. Tool-bar and macro handling are templates shared by several frame
 * kinds, with overloads where the kinds differ. PeriodFromText and CommandValue parse the small
 * text formats the commands carry.
 */
#include "FrameCommands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "CustomPeriods.h"
#include "FrameBase.h"
#include "FramesContext.h"
#include "OptionFrames.h"
#include "PanelFrame.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "TextDraw.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

constexpr int kKeyV = 0x56;
constexpr int kKeyF1 = 0x70;

// Null on either side is a mismatch, so the handlers can compare sender and command without
// testing them first.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool Has(const char* text, const char* part) { return text && std::strstr(text, part); }

// The frame of a window when its zone name is the kind's.
template <typename Frame>
Frame* FrameAs(void* window, const wchar_t* zoneName) {
  // The void pointer must have been made from a VLCtrlZone pointer, because static_cast from void
  // does not adjust the address. A wrong name or a wrong type both give null, and the callers then
  // ignore the message.
  auto* zone = static_cast<VLCtrlZone*>(window);
  if (!zone || std::wcscmp(zone->GetZoneName(), zoneName) != 0) return nullptr;
  return dynamic_cast<Frame*>(zone);
}

QuoteFrame* FrameOf(void* receiverWindow) { return FrameAs<QuoteFrame>(receiverWindow, kQuoteFrameName); }

bool InActiveGroup(void* window) {
  korvane::IMainShellApi* shell = Context().mainShell;
  return shell && shell->GetLinkGroup(window) == shell->GetActiveLinkGroup();
}

// "Type=Kline;" keys 1 to 9, and 71 and 72 for the quote frame only.
void KlineKeyPeriod(int key, bool quoteFrame, char& kind, int& count) {
  struct Row {
    int key;
    char kind;
    int count;
  };
  static constexpr Row kRows[] = {{1, 'M', 1},  {2, 'M', 3},   {3, 'M', 5},   {4, 'M', 10},  {5, 'M', 15}, {6, 'M', 30},
                                  {7, 'M', 60}, {8, 'M', 240}, {9, 'D', 1},   {71, 'M', 120}, {72, 'M', 180}};
  // The fallback for keys outside the table is one minute. Key 8 gives 'M' 240 everywhere; key 71
  // gives 'M' 120 in the quote frame and 'M' 1 in the others.
  kind = 'M';
  count = 1;
  for (const Row& r : kRows) {
    if (r.key == key && (quoteFrame || r.key < 10)) kind = r.kind, count = r.count;
  }
}

// The tool bar's grid, drawing-tool and chart buttons of a frame, "KLINE"
// and "TLINE" going to its `chartCommand`: false for any other command.
template <typename Frame>
bool HandleChartToolbar(Frame& frame, void (Frame::*chartCommand)(const char*, const char*), const char* command,
                        const char* text) {
  // Names are compared by case, so "DRAWTOOLS" and "DrawTools" are two commands: the first passes
  // true with tool 0, the second passes false with the tool number from the text, 0 when there is
  // none.
  if (Is(command, "GRID")) {
    frame.ShowGrid();
  } else if (Is(command, "DRAWTOOLS")) {
    frame.OnDrawToolsCommand(true, 0);
  } else if (Is(command, "DrawTools")) {
    frame.OnDrawToolsCommand(false, std::atoi(text ? text : ""));
  } else if (Is(command, "KLINE") || Is(command, "TLINE")) {
    (frame.*chartCommand)(command, text);
  } else {
    return false;
  }
  return true;
}

void HandleToolbarCommand(QuoteFrame& frame, const char* command, const char* text) {
  HandleChartToolbar(frame, &QuoteFrame::OnPeriodCommand, command, text);
}

// The macro's "Type=Auto;": the plate of a description.
void AutoPlate(QuoteFrame& frame, const std::string& description) {
  // The tab is selected along with the plate so the two stay in step, and a grid hidden behind a
  // chart is brought back.
  if (korvane::QGridCtrlApi* g = frame.grid().grid()) g->PlateCommand(1, description.c_str(), nullptr);
  frame.tabs().SelectTab(1);
  if (!frame.grid().IsGridShown()) frame.ShowGrid();
}

// The same steps as for the quote frame, with no tab to select.
void AutoPlate(SelfQuoteFrame& frame, const std::string& description) {
  if (korvane::QGridCtrlApi* g = frame.grid().grid()) g->PlateCommand(1, description.c_str(), nullptr);
  if (!frame.grid().IsGridShown()) frame.ShowGrid();
}

// HandleMacroCommand is one template for four frame kinds and needs an overload for each; in the
// spread and option frames this macro does nothing.
void AutoPlate(SpreadQuoteFrame&, const std::string&) {}
void AutoPlate(OptionFrame&, const std::string&) {}

// The same arrangement for "Type=Contract;" and "Type=Stock;": the quote and self frames show the
// contract, the spread and option frames ignore it.
void ShowMacroContract(QuoteFrame& frame, const korvane::TContractEntry* c) { frame.ShowContract(c, true); }
void ShowMacroContract(SpreadQuoteFrame&, const korvane::TContractEntry*) {}
void ShowMacroContract(OptionFrame&, const korvane::TContractEntry*) {}
void ShowMacroContract(SelfQuoteFrame& frame, const korvane::TContractEntry* c) {
  frame.ShowContract(c, false, true, true);
}

template <typename Frame>
void HandleMacroCommand(Frame& frame, const char* text) {
  constexpr bool kQuoteFrame = std::is_same_v<Frame, QuoteFrame>;
  std::string key;
  // The first type found wins. A known type whose value is missing leaves the frame alone; only a
  // text with none of these types falls through to taking the focus.
  if (Has(text, "Type=Contract;") || Has(text, "Type=Stock;")) {
    if (!CommandValue(text, "Key=", key)) return;
    if (const korvane::TContractEntry* c = LookUpContract(key.c_str())) ShowMacroContract(frame, c);
  } else if (Has(text, "Type=Kline;")) {
    if (!CommandValue(text, "Key=", key)) return;
    char kind;
    int count;
    KlineKeyPeriod(std::atoi(key.c_str()), kQuoteFrame, kind, count);
    frame.SetChartPeriod('K', kind, count, true);
  } else if (Has(text, "Type=Time;")) {
    frame.SetChartPeriod('D', 'M', 1, true);
  } else if (Has(text, "Type=Tick;")) {
    // The same triple that PeriodFromText makes of "t0".
    frame.SetChartPeriod('T', 'T', 0, true);
  } else if (Has(text, "Type=KlineSelf;")) {
    if (!CommandValue(text, "Key=", key)) return;
    // One key supplies both parts: from "5M" atoi reads the count 5 and the letter selects
    // minutes, kind 1.
    PeriodRecord period{PeriodKindFromLetters(key.c_str()), std::atoi(key.c_str())};
    // This goes to the active link group instead of being set on this frame directly.
    SendPeriodCommand(&period);
  } else if (Has(text, "Type=Indicator;") || Has(text, "Type=Index;")) {
    if (!CommandValue(text, "Key=", key)) return;
    // The command text is treated as GBK, while the indicator call takes wide characters.
    frame.SetIndicatorAll(GbkToWide(key.c_str()).c_str());
  } else if (Has(text, "Type=Auto;")) {
    std::string description;
    if (!CommandValue(text, "Descripte=", description)) return;
    AutoPlate(frame, description);
  } else {
    frame.FocusFrame();
  }
}

// "PosContract" reaches a frame when the sending window has a link group,
// or, from a window without one, when the frame is in the active group.
const korvane::TContractEntry* TradeLinkContract(void* senderWindow, void* receiverWindow, const char* command,
                                                 const char* text) {
  korvane::IMainShellApi* shell = Context().mainShell;
  std::string key;
  // Null stands for every reason not to react: no shell, another command, no key, or the group
  // rule below. Callers need only the one test.
  if (!shell || !Is(command, "PosContract") || !CommandValue(text, "contractid=", key)) return nullptr;
  bool senderGrouped = senderWindow && shell->GetLinkGroup(senderWindow) != 0;
  if (!senderGrouped && !InActiveGroup(receiverWindow)) return nullptr;
  return LookUpContract(key.c_str());
}

void HandleTradeLink(QuoteFrame& frame, void* senderWindow, void* receiverWindow, const char* command,
                     const char* text) {
  if (const korvane::TContractEntry* c = TradeLinkContract(senderWindow, receiverWindow, command, text)) {
    frame.ShowContract(c, false);
  }
}

void HandleOptionLink(QuoteFrame& frame, const char* text) {
  std::string series = text ? text : "";
  if (series.size() > 50) series.resize(50);
  korvane::QGridCtrlApi* g = frame.grid().grid();
  if (!g) return;
  // The plate is switched before the target is set, and only when group 3 is not selected yet, so
  // a repeated link changes just the target.
  if (frame.tabs().SelectedGroup() != 3) {
    g->PlateCommand(3, nullptr, nullptr);
    frame.tabs().SelectTab(3);
  }
  g->SetOptionTarget(series.c_str());
  if (!frame.grid().IsGridShown()) frame.ShowGrid();
  if (Context().mainShell) Context().mainShell->ShowPage(1);
}

}  // namespace

namespace {

// The leading decimal number of a text, clamped to int (0 when none).
int LeadingNumber(const char* text) {
  // On overflow strtoll stops at the limits of long long, so even a very long row of digits ends
  // at INT_MAX or INT_MIN.
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int TimesSixty(int n) {
  // Multiplied in 64 bits so the product cannot overflow before it is clamped: 2 gives 120, and
  // counts from 35791395 up give INT_MAX.
  long long v = static_cast<long long>(n) * 60;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

bool PeriodFromText(const char* text, PeriodChoice& out) {
  std::string s = text ? text : "";
  // These words belong to ChartStepCommand. Without this test "down" would pass as a 'd' period
  // with count 0. The result is left untouched when they are refused.
  if (s == "left" || s == "right" || s == "up" || s == "down" || s == "zoomin" || s == "zoomout") return false;
  // Starts from the defaults, and the branches set only what differs. An empty or one-character
  // text therefore yields the plain defaults and still answers true.
  out = PeriodChoice{};
  if (s == "t0") {
    out.chartType = 'T';
    out.kind = 'T';
    out.count = 0;
  } else if (s == "d1" || s == "d7" || s == "d30" || s == "d365") {
    // Only these four day counts set natural. "d5" goes to the switch below and becomes kind 'D',
    // count 5, with natural left at its default.
    out.kind = 'D';
    out.count = LeadingNumber(s.c_str() + 1);
    out.natural = true;
  } else if (s == "h1") {
    out.count = 60;
  } else if (s.size() >= 2) {
    int n = LeadingNumber(s.c_str() + 1);
    switch (s[0]) {
      // PeriodText writes a custom day period with 'c', so "c1" is one day like "d1" but without
      // natural being set.
      case 'c':
      case 'd':
        out.kind = 'D', out.count = n;
        break;
      case 'h':
        // Hours become a larger count of the default kind: "h4" gives 240.
        out.count = TimesSixty(n);
        break;
      case 't':
        out.kind = 'T', out.count = n;
        break;
      default:
        // Any other first character is skipped without a check, so "m5" gives count 5 of the
        // default kind.
        out.count = n;
        break;
    }
  }
  return true;
}

// The name is found as a plain substring and must include its "=". From
// "contractid=AB12;field=126" the name "contractid=" yields "AB12"; without a ";" the value runs
// to the end. A value over the limit is cut and still succeeds, an empty value succeeds with an
// empty result, and a missing name leaves out unchanged.
bool CommandValue(const char* text, const char* name, std::string& out, std::size_t limit) {
  const char* at = text ? std::strstr(text, name) : nullptr;
  if (!at) return false;
  at += std::strlen(name);
  std::size_t length = std::strcspn(at, ";");
  out.assign(at, std::min(length, limit));
  return true;
}

namespace {

// Every live self frame but the sender (copied: a receiver may end a frame).
std::vector<SelfQuoteFrame*> SelfFramesBut(void* senderWindow) {
  std::vector<SelfQuoteFrame*> frames;
  for (SelfQuoteFrame* f : Context().selfFrames) {
    // Compared through the VLCtrlZone base, the form in which FrameAs also takes windows, since
    // the address of the derived object may differ. A null sender leaves no frame out.
    if (static_cast<void*>(static_cast<VLCtrlZone*>(f)) != senderWindow) frames.push_back(f);
  }
  return frames;
}

void RedrawPanelFrames() {
  // Walks the live list itself, unlike SelfFramesBut, so Redraw must not add or remove panel
  // frames.
  for (PanelFrame* f : Context().panelFrames) f->Redraw();
}

}  // namespace

void OnGlobalCommand(void* senderWindow, void*, const char* sender, const char* command, const char* text) {
  PluginContext& ctx = Context();
  if (Is(sender, "TOOLBAR_SENDER")) {
    if (Is(command, "SELF")) OpenPeriodDialog(std::atoi(text ? text : ""));
    return;
  }
  // Past this point only messages under the sender name that SendRowCommand also uses are handled.
  if (Is(sender, "MainShell") || !Is(sender, kSenderName)) return;
  if (Is(command, "Switch_Plate")) {
    if (ctx.quoteFrame) ctx.quoteFrame->OnSwitchPlate();
    // Null instead of the sender: here the sending frame must react too.
    for (SelfQuoteFrame* f : SelfFramesBut(nullptr)) f->OnSwitchPlate();
    // The option and spread frames open a plate only when they show none, so a plate the user has
    // open stays.
    if (ctx.optionFrame) OpenPlateIfNone(ctx.optionFrame->grid(), 3);
    if (ctx.spreadFrame) OpenPlateIfNone(ctx.spreadFrame->grid(), 9);
    RedrawPanelFrames();
    LoadSkin();
    ChooseColours();
  } else if (Has(command, "RefreshKline")) {
    // A command that merely contains the name matches. With "bReload" in the text, the skin and
    // colours are loaded again after the frames have been refreshed.
    bool reload = Has(text, "bReload");
    // The sending self frame is left out of the refresh.
    for (SelfQuoteFrame* f : SelfFramesBut(senderWindow)) f->OnRefreshKline(reload);
    RedrawPanelFrames();
    if (ctx.quoteFrame && ctx.quoteFrame->chart().IsChartShown()) ctx.quoteFrame->chart().RefreshChart(false);
    if (reload) {
      LoadSkin();
      ChooseColours();
    }
  } else if (Has(command, "RefreshTLineAxisType")) {
    if (ctx.quoteFrame) ctx.quoteFrame->RefreshTimeLineAxis();
    if (ctx.optionFrame) ctx.optionFrame->RefreshTimeLineAxis();
    if (ctx.spreadFrame) ctx.spreadFrame->RefreshTimeLineAxis();
    for (SelfQuoteFrame* f : SelfFramesBut(senderWindow)) f->RefreshTimeLineAxis();
  } else if (Is(command, "LineAlert")) {
    // Gives the charts the same "A" command as the F1 branch of OnHotKey.
    if (ctx.quoteFrame) ctx.quoteFrame->ChartCommandAll("A", "");
    if (ctx.optionFrame) ctx.optionFrame->chart().ChartCommand("A", "");
    if (ctx.spreadFrame) ctx.spreadFrame->chart().ChartCommand("A", "");
    for (SelfQuoteFrame* f : SelfFramesBut(nullptr)) f->ChartCommandAll("A", "");
  }
}

void OnQuoteFrameCommand(void* senderWindow, void* receiverWindow, const char* sender,
                                    const char* command, const char* text) {
  QuoteFrame* frame = FrameOf(receiverWindow);
  if (!frame) return;
  if (Is(sender, "TOOLBAR_SENDER")) {
    HandleToolbarCommand(*frame, command, text);
  } else if (Is(sender, "LineOrder")) {
    frame->ChartCommandAll(command, text);
  } else if (Is(sender, "MacroKeys")) {
    HandleMacroCommand(*frame, text);
  } else if (Is(sender, "DrawTools")) {
    if (Is(command, "DeleteAll")) frame->DeleteAllDrawings();
  } else if (Is(sender, "FastSwitch")) {
    // Stepping is limited to a frame in the active link group; elsewhere the command is dropped.
    if (InActiveGroup(receiverWindow) && (Is(command, "SwitchUp") || Is(command, "SwitchDown"))) {
      frame->OnFastSwitch(Is(command, "SwitchUp"));
    }
  } else if (Is(sender, "TradeViews") || Is(sender, "PriceAlert")) {
    HandleTradeLink(*frame, senderWindow, receiverWindow, command, text);
  } else if (Is(sender, "CRadarResult")) {
    std::string key;
    // A text without "contractid=" is itself taken as the key, cut to 100 characters; a null text
    // gives an empty key.
    if (!CommandValue(text, "contractid=", key)) key = text ? std::string(text).substr(0, 100) : "";
    frame->OnRadarRequest(command, key.c_str());
  } else if (Is(sender, "MainShell")) {
    if (!Is(command, "SwitchTab")) return;
    // The multi-chart view is closed before the focus is placed; a single chart stays as it is.
    if (frame->IsMultiChart()) frame->ShowGrid();
    frame->FocusFrame();
  } else if (Is(sender, "OptionLink")) {
    HandleOptionLink(*frame, text);
  }
}

bool OnHotKey(int f1, int, int f3, int vkey) {
  QuoteFrame* frame = Context().quoteFrame;
  if (vkey == kKeyV && f1) {
    if (frame) {
      // The first chart decides for all of them: the new mode is the opposite of its present one,
      // which also brings charts that differ back together. Outside the multi-chart view, or
      // without a first chart, the mode is set to true.
      QKLineCtrl* first = frame->IsMultiChart() ? frame->tree().FirstChart() : nullptr;
      frame->SyncCrosshairMode(first ? !first->GetCrosshairMode() : true);
    }
  } else if (vkey == kKeyF1 && f3) {
    if (frame) frame->ChartCommandAll("A", "");
    if (OptionFrame* option = Context().optionFrame) option->chart().ChartCommand("A", "");
    if (SpreadQuoteFrame* spread = Context().spreadFrame) spread->chart().ChartCommand("A", "");
    for (SelfQuoteFrame* f : SelfFramesBut(nullptr)) f->ChartCommandAll("A", "");
  }
  // The answer is true for every key, including those not handled here.
  return true;
}

// ---- Self-selected and panel frames ----

namespace {

void HandleSelfToolbar(SelfQuoteFrame& frame, const char* command, const char* text) {
  // Taken before the shared tool-bar code because most tool choices must also reach self frames
  // that are not active; everything after this needs the active frame.
  if (Is(command, "DrawTools")) {
    int tool = std::atoi(text ? text : "");
    // Tools 17 and 21 only on the group's active frame, others on every one.
    if ((tool != 17 && tool != 21) || frame.active()) frame.OnDrawToolsCommand(false, tool);
    return;
  }
  if (frame.active()) HandleChartToolbar(frame, &SelfQuoteFrame::OnChartCommand, command, text);
}

// A QuotePlate sender whose chart has its link switch on. The sender is
// looked up among the live self frames: a sending window may be anything.
bool FromLinkedSelfFrame(void* senderWindow) {
  for (SelfQuoteFrame* f : Context().selfFrames) {
    if (static_cast<void*>(static_cast<VLCtrlZone*>(f)) == senderWindow) return f->chart().IsLinked();
  }
  return false;
}

void HandleOwnCommand(SelfQuoteFrame& frame, void* senderWindow, const char* command, const char* text) {
  // Only an active frame reacts, by giving up its state. On any other frame the command runs on to
  // the text checks below.
  if (Is(command, "SetActiveWindow") && frame.active()) {
    frame.SetFrameState(nullptr, false);
    return;
  }
  if (Is(command, "Switch_Plate") && !frame.active()) {
    frame.OnSwitchPlate();
    return;
  }
  // With the link switch on, the command ends here even when the grid is hidden or the field is
  // missing; the sort itself needs both.
  if (Is(command, "ContractsSort") && frame.chart().IsLinked()) {
    std::string field;
    korvane::QGridCtrlApi* g = frame.grid().grid();
    if (CommandValue(text, "field=", field) && g && frame.grid().IsGridShown()) {
      g->SortBy(static_cast<std::uint8_t>(std::atoi(field.c_str())));
    }
    return;
  }
  // Chart texts are checked before grid texts and depend on the sender's link switch, not on this
  // frame's link type.
  if (Has(text, "src=kline") && FromLinkedSelfFrame(senderWindow)) {
    frame.OnLinkedChartText(text);
    return;
  }
  std::string key;
  // Any command name can get here, such as the "VK_UP" and "VK_DOWN" of SendRowCommand, whose text
  // ends in "src=grid". Only a frame of link type 0 follows the key.
  if (Has(text, "src=grid") && CommandValue(text, "contractid=", key) && frame.GetLinkType() == 0) {
    FollowKey(frame, key, false);
  }
}

void OnPanelFrameMessage(PanelFrame& frame, void* senderWindow, const char* sender, const char* command,
                         const char* text) {
  if (Is(sender, "TOOLBAR_SENDER")) {
    if (Is(command, "GRID") && frame.QueryFrameState(nullptr)) frame.ShowGrid();
    return;
  }
  if (!Is(sender, kSenderName)) return;
  if (Is(command, "SetActiveWindow") && frame.QueryFrameState(nullptr)) {
    frame.SetFrameState(nullptr, false);
    return;
  }
  // Chart texts need a linked self frame as sender, while grid texts are followed from any window
  // and without a link-type test.
  if ((Has(text, "src=kline") && FromLinkedSelfFrame(senderWindow)) || Has(text, "src=grid")) {
    frame.FollowContract(text);
  }
}

}  // namespace

void OnSelfFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                        const char* text) {
  // One entry point serves two kinds of frame, told apart by zone name. A window that is neither
  // is ignored.
  if (PanelFrame* panel = FrameAs<PanelFrame>(receiverWindow, L"PanelFrame")) {
    return OnPanelFrameMessage(*panel, senderWindow, sender, command, text);
  }
  SelfQuoteFrame* frame = FrameAs<SelfQuoteFrame>(receiverWindow, L"QuotePlate");
  if (!frame) return;
  if (Is(sender, "TOOLBAR_SENDER")) {
    HandleSelfToolbar(*frame, command, text);
  } else if (Is(sender, "LineOrder")) {
    // Unlike the macro, drawing and switching branches, this reaches every self frame, active or
    // not.
    frame->ChartCommandAll(command, text);
  } else if (Is(sender, kSenderName)) {
    HandleOwnCommand(*frame, senderWindow, command, text);
  } else if (Is(sender, "MacroKeys")) {
    if (frame->active()) HandleMacroCommand(*frame, text);
  } else if (Is(sender, "DrawTools")) {
    if (Is(command, "DeleteAll") && frame->active()) frame->DeleteAllDrawings();
  } else if (Is(sender, "FastSwitch")) {
    if (frame->active() && InActiveGroup(receiverWindow) && (Is(command, "SwitchUp") || Is(command, "SwitchDown"))) {
      frame->OnFastSwitch(Is(command, "SwitchUp"));
    }
  } else if (Is(sender, "TradeViews") || Is(sender, "PriceAlert")) {
    const korvane::TContractEntry* c = TradeLinkContract(senderWindow, receiverWindow, command, text);
    // A linked position is shown under the same link-type condition as a grid row in
    // HandleOwnCommand; the frame need not be active.
    if (c && frame->GetLinkType() == 0) frame->ShowContract(c, true, false, false);
  } else if (Is(sender, "MainShell")) {
    if (Is(command, "SwitchTab") && frame->active()) frame->OnSwitchTab();
  }
}

// ---- The spread frame ----

namespace {

void HandleSpreadToolbar(SpreadQuoteFrame& frame, const char* command, const char* text) {
  // The shared commands are tried first, and only what they refuse is compared with "AddToSelf".
  if (HandleChartToolbar(frame, &SpreadQuoteFrame::OnChartCommand, command, text)) return;
  if (Is(command, "AddToSelf")) {
    if (korvane::QGridCtrlApi* g = frame.grid().grid()) g->AddSelfSpreads(text ? text : "");
  }
}

// "SwitchUp"/"SwitchDown" in the spread and the option frame.
template <typename Frame>
void PanelFastSwitch(Frame& frame, bool up) {
  korvane::QGridCtrlApi* g = frame.grid().grid();
  // If the grid does not step, nothing is redrawn or announced.
  if (!g || !(up ? g->SelectPrevRow() : g->SelectNextRow())) return;
  frame.grid().RedrawGrid();
  const korvane::TContractEntry* c = g->GetSelectedContract();
  // A row without a contract record has moved the selection, but neither the panel nor the link
  // group is told.
  if (!c) return;
  frame.panel().SetContract(c);
  // The same text AnnounceGridStep sends, though here it goes out whether or not the grid is
  // showing.
  SendRowCommand(&frame, up ? "VK_UP" : "VK_DOWN", c->ContractNo);
}

}  // namespace

void OnSpreadFrameCommand(void*, void* receiverWindow, const char* sender, const char* command, const char* text) {
  SpreadQuoteFrame* frame = FrameAs<SpreadQuoteFrame>(receiverWindow, L"SpreadQuote");
  if (!frame) return;
  // "AddToSelf" can come from this sender or from the tool bar, and both end in AddSelfSpreads
  // with a null text passed as an empty one.
  if (Is(sender, "LocalArbitrage")) {
    if (!Is(command, "AddToSelf")) return;
    if (korvane::QGridCtrlApi* g = frame->grid().grid()) g->AddSelfSpreads(text ? text : "");
  } else if (Is(sender, "TOOLBAR_SENDER")) {
    HandleSpreadToolbar(*frame, command, text);
  } else if (Is(sender, "LineOrder")) {
    frame->chart().ChartCommand(command, text);
  } else if (Is(sender, "FastSwitch")) {
    if (InActiveGroup(receiverWindow) && (Is(command, "SwitchUp") || Is(command, "SwitchDown"))) {
      PanelFastSwitch(*frame, Is(command, "SwitchUp"));
    }
  } else if (Is(sender, "DrawTools")) {
    // Goes straight to the chart object, which may not exist, hence the test before the call.
    if (Is(command, "DeleteAll") && frame->chart().chart()) frame->chart().chart()->ClearDrawings();
  } else if (Is(sender, "MainShell")) {
    if (Is(command, "SwitchTab")) frame->FocusFrame();
  } else if (Is(sender, "MacroKeys")) {
    HandleMacroCommand(*frame, text);
  }
}

// ---- The option frames ----

void OnOptionFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                          const char* text) {
  OptionFrame* frame = FrameAs<OptionFrame>(receiverWindow, L"OptionQuote");
  if (!frame) return;
  // May be null, so the branches that use it test it together with the command.
  korvane::QGridCtrlApi* g = frame->grid().grid();
  if (Is(sender, "TOOLBAR_SENDER")) {
    HandleChartToolbar(*frame, &OptionFrame::OnChartCommand, command, text);
  } else if (Is(sender, "LineOrder")) {
    frame->chart().ChartCommand(command, text);
  } else if (Is(sender, "OptionSendOrder")) {
    if (Is(command, "OptionSync") && g) g->HandleStrategyCommand(text ? text : "");
  } else if (Is(sender, "DrawTools")) {
    if (Is(command, "DeleteAll") && frame->chart().chart()) frame->chart().chart()->ClearDrawings();
  } else if (Is(sender, "OptionStrategy")) {
    if (Is(command, "CreateWindow") && g) g->SyncOptionTarget();
  } else if (Is(sender, "TradeViews") || Is(sender, "PriceAlert")) {
    // The contract comes back only when the group rule in TradeLinkContract lets the message
    // through.
    if (const korvane::TContractEntry* c = TradeLinkContract(senderWindow, receiverWindow, command, text)) {
      frame->ShowPosition(c);
    }
  } else if (Is(sender, "MainShell")) {
    if (Is(command, "SwitchTab")) frame->FocusFrame();
  } else if (Is(sender, "MacroKeys")) {
    HandleMacroCommand(*frame, text);
  } else if (Is(sender, "OptionLink")) {
    frame->ShowSeries(text);
  } else if (Is(sender, "FastSwitch")) {
    if (InActiveGroup(receiverWindow) && (Is(command, "SwitchUp") || Is(command, "SwitchDown"))) {
      PanelFastSwitch(*frame, Is(command, "SwitchUp"));
    }
  }
}

void OnStrategyFrameCommand(void*, void* receiverWindow, const char* sender, const char* command, const char*) {
  OptionStrategyFrame* frame = FrameAs<OptionStrategyFrame>(receiverWindow, L"OptionStrategy");
  // Reacts to a single command, and only under the sender name shared with SendRowCommand.
  if (frame && Is(sender, kSenderName) && Is(command, "FreshStrategyGraph")) frame->RefreshStrategy();
}

}  // namespace quoteframes
