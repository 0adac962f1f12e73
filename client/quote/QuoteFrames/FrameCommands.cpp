#include "FrameCommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "CustomPeriods.h"
#include "FramesContext.h"
#include "QuoteFrame.h"
#include "TextDraw.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

constexpr int kKeyV = 0x56;
constexpr int kKeyF1 = 0x70;

bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool Has(const char* text, const char* part) { return text && std::strstr(text, part); }

QuoteFrame* FrameOf(void* receiverWindow) {
  auto* zone = static_cast<VLCtrlZone*>(receiverWindow);
  if (!zone || std::wcscmp(zone->GetZoneName(), kQuoteFrameName) != 0) return nullptr;
  return dynamic_cast<QuoteFrame*>(zone);
}

bool InActiveGroup(void* window) {
  korvane::IMainShellApi* shell = Context().mainShell;
  return shell && shell->GetLinkGroup(window) == shell->GetActiveLinkGroup();
}

// "Type=Kline;" keys 1 to 9, 71 and 72 (the quote frame's own).
void KlineKeyPeriod(int key, char& kind, int& count) {
  struct Row {
    int key;
    char kind;
    int count;
  };
  static constexpr Row kRows[] = {{1, 'M', 1},  {2, 'M', 3},   {3, 'M', 5},   {4, 'M', 10},  {5, 'M', 15}, {6, 'M', 30},
                                  {7, 'M', 60}, {8, 'M', 240}, {9, 'D', 1},   {71, 'M', 120}, {72, 'M', 180}};
  kind = 'M';
  count = 1;
  for (const Row& r : kRows) {
    if (r.key == key) kind = r.kind, count = r.count;
  }
}

void HandleToolbarCommand(QuoteFrame& frame, const char* command, const char* text) {
  if (Is(command, "GRID")) {
    frame.ShowGrid();
  } else if (Is(command, "DRAWTOOLS")) {
    frame.OnDrawToolsCommand(true, 0);
  } else if (Is(command, "DrawTools")) {
    frame.OnDrawToolsCommand(false, std::atoi(text ? text : ""));
  } else if (Is(command, "KLINE") || Is(command, "TLINE")) {
    frame.OnPeriodCommand(command, text);
  }
}

void HandleMacroCommand(QuoteFrame& frame, const char* text) {
  std::string key;
  if (Has(text, "Type=Contract;") || Has(text, "Type=Stock;")) {
    if (!CommandValue(text, "Key=", key)) return;
    if (const korvane::TContractEntry* c = LookUpContract(key.c_str())) frame.ShowContract(c, true);
  } else if (Has(text, "Type=Kline;")) {
    if (!CommandValue(text, "Key=", key)) return;
    char kind;
    int count;
    KlineKeyPeriod(std::atoi(key.c_str()), kind, count);
    frame.SetChartPeriod('K', kind, count, true);
  } else if (Has(text, "Type=Time;")) {
    frame.SetChartPeriod('D', 'M', 1, true);
  } else if (Has(text, "Type=Tick;")) {
    frame.SetChartPeriod('T', 'T', 0, true);
  } else if (Has(text, "Type=KlineSelf;")) {
    if (!CommandValue(text, "Key=", key)) return;
    PeriodRecord period{PeriodKindFromLetters(key.c_str()), std::atoi(key.c_str())};
    SendPeriodCommand(&period);
  } else if (Has(text, "Type=Indicator;") || Has(text, "Type=Index;")) {
    if (!CommandValue(text, "Key=", key)) return;
    frame.SetIndicatorAll(GbkToWide(key.c_str()).c_str());
  } else if (Has(text, "Type=Auto;")) {
    std::string description;
    if (!CommandValue(text, "Descripte=", description)) return;
    if (korvane::QGridCtrlApi* g = frame.grid().grid()) g->PlateCommand(1, description.c_str(), nullptr);
    frame.tabs().SelectTab(1);
    if (!frame.grid().IsGridShown()) frame.ShowGrid();
  } else {
    frame.FocusFrame();
  }
}

void HandleTradeLink(QuoteFrame& frame, void* senderWindow, void* receiverWindow, const char* command,
                     const char* text) {
  korvane::IMainShellApi* shell = Context().mainShell;
  std::string key;
  if (!shell || !Is(command, "PosContract") || !CommandValue(text, "contractid=", key)) return;
  bool senderGrouped = senderWindow && shell->GetLinkGroup(senderWindow) != 0;
  if (!senderGrouped && !InActiveGroup(receiverWindow)) return;
  if (const korvane::TContractEntry* c = LookUpContract(key.c_str())) frame.ShowContract(c, false);
}

void HandleOptionLink(QuoteFrame& frame, const char* text) {
  std::string series = text ? text : "";
  if (series.size() > 50) series.resize(50);
  korvane::QGridCtrlApi* g = frame.grid().grid();
  if (!g) return;
  if (frame.tabs().SelectedGroup() != 3) {
    g->PlateCommand(3, nullptr, nullptr);
    frame.tabs().SelectTab(3);
  }
  LogOnce("option-series", "option link: the grid offers no option-series operation; series %s not shown",
          series.c_str());
  if (!frame.grid().IsGridShown()) frame.ShowGrid();
  if (Context().mainShell) Context().mainShell->ShowPage(1);
}

}  // namespace

bool CommandValue(const char* text, const char* name, std::string& out, std::size_t limit) {
  const char* at = text ? std::strstr(text, name) : nullptr;
  if (!at) return false;
  at += std::strlen(name);
  std::size_t length = std::strcspn(at, ";");
  out.assign(at, std::min(length, limit));
  return true;
}

void OnGlobalCommand(void*, void*, const char* sender, const char* command, const char* text) {
  PluginContext& ctx = Context();
  if (Is(sender, "TOOLBAR_SENDER")) {
    if (Is(command, "SELF")) OpenPeriodDialog(std::atoi(text ? text : ""));
    return;
  }
  if (Is(sender, "MainShell") || !Is(sender, kSenderName)) return;
  if (Is(command, "Switch_Plate")) {
    if (ctx.quoteFrame) ctx.quoteFrame->OnSwitchPlate();
    LoadSkin();
    ChooseColours();
  } else if (Has(command, "RefreshKline")) {
    if (ctx.quoteFrame && ctx.quoteFrame->chart().IsChartShown()) ctx.quoteFrame->chart().RefreshChart(false);
    if (Has(text, "bReload")) {
      LoadSkin();
      ChooseColours();
    }
  } else if (Has(command, "RefreshTLineAxisType")) {
    if (ctx.quoteFrame) ctx.quoteFrame->RefreshTimeLineAxis();
  } else if (Is(command, "LineAlert")) {
    if (ctx.quoteFrame) ctx.quoteFrame->ChartCommandAll("A", "");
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
    if (Is(command, "DeleteAll") && frame->chart().chart()) frame->chart().chart()->ClearDrawings();
  } else if (Is(sender, "FastSwitch")) {
    if (InActiveGroup(receiverWindow) && (Is(command, "SwitchUp") || Is(command, "SwitchDown"))) {
      frame->OnFastSwitch(Is(command, "SwitchUp"));
    }
  } else if (Is(sender, "TradeViews") || Is(sender, "PriceAlert")) {
    HandleTradeLink(*frame, senderWindow, receiverWindow, command, text);
  } else if (Is(sender, "CRadarResult")) {
    std::string key;
    if (!CommandValue(text, "contractid=", key)) key = text ? std::string(text).substr(0, 100) : "";
    frame->OnRadarRequest(command, key.c_str());
  } else if (Is(sender, "MainShell")) {
    if (Is(command, "SwitchTab")) frame->FocusFrame();
  } else if (Is(sender, "OptionLink")) {
    HandleOptionLink(*frame, text);
  }
}

bool OnHotKey(int f1, int, int f3, int vkey) {
  QuoteFrame* frame = Context().quoteFrame;
  if (vkey == kKeyV && f1) {
    if (frame) frame->SyncCrosshairMode(frame->IsMultiChart() ? !frame->chart().GetCrosshairMode() : true);
  } else if (vkey == kKeyF1 && f3) {
    if (frame) frame->ChartCommandAll("A", "");
  }
  return true;
}

}  // namespace quoteframes
