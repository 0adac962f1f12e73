/*
 * Routes command bus texts into the three tabs, and draws and hit-tests the caption bar above
 * them. A command enters through the static OnLinkMessage and is sorted by sender and name in
 * OnCommand. It then goes through LookUp to the tab shown or, for a trade row, is exchanged for a
 * board record and brings its own tab to the front. Texts are read by pair position and their keys
 * are not checked. The loops over Tab(i) do not test for null, so the tabs have to exist before
 * one runs.
 */
#include "ArbitrageSendOrderCtrl.h"

#include <cstdlib>
#include <cstring>

#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "ManualRepairCtrl.h"
#include "StopProfitLossCtrl.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

ArbitrageSendOrderCtrl* g_arbitragePanel = nullptr;

// A null `a` matches nothing; `b` must not be null, and the callers pass literals.
bool ArbSame(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The number at the start of a value (leading blanks skipped); 0 when it
// does not start with one.
double ArbNumber(const std::string& value) { return std::strtod(value.c_str(), nullptr); }

// A trade views' row taken from MainShell's board: false (logged) for a
// gone id or a record of another size; the record taken is dropped.
template <class Record>
bool TakeBoardRecord(std::int64_t id, Record& out, const char* command) {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  if (shell == nullptr) return false;
  // One byte more than the record, so a copy that fills the whole buffer does not have the
  // accepted size.
  unsigned char buffer[sizeof(Record) + 1] = {};
  const int size = shell->GetBoardRecord(id, buffer, int(sizeof buffer));
  if (size != int(sizeof(Record))) {
    const std::string line = std::string("arbitrage panel: ") + command + " board record " + std::to_string(id) +
                             (size < 0 ? " is gone" : " has " + std::to_string(size) + " bytes, not " +
                                                          std::to_string(sizeof(Record)));
    AutoOrderLog().Line(line.c_str());
    return false;
  }
  // Copied rather than cast, because a byte buffer has no alignment promise for Record. The drop
  // comes after the copy, and a record refused above stays on the board.
  std::memcpy(&out, buffer, sizeof out);
  shell->DropBoardRecord(id);
  return true;
}

}  // namespace

ArbitrageSendOrderCtrl* ArbitrageSendOrderCtrl::Instance() { return g_arbitragePanel; }

ArbitrageSendOrderCtrl::ArbitrageSendOrderCtrl(int) {
  // Set before the receiver is registered, since OnLinkMessage finds the panel through Instance().
  g_arbitragePanel = this;
  // A receiver of every group: the quote frames and trade views send from
  // frames of their own pages.
  if (auto* shell = GetServices().mainShell)
    shell->SetLinkReceiver(static_cast<VLCtrlZone*>(this), 0, &ArbitrageSendOrderCtrl::OnLinkMessage);
  for (int i = 0; i < 3; ++i) captions_[i] = GetLangText(unsigned(1 + i));
  repair_ = new ManualRepairCtrl();
  local_ = MakeLocalArbitrageTab();
  stop_ = new StopProfitLossCtrl();
  // current_ starts at 1, so the local tab is the one shown first. Sizes come later, from
  // LayoutTabs.
  for (int i = 0; i < 3; ++i) {
    VCBaseCtrl* tab = Tab(i)->TabCtrl();
    AddChild(tab);
    tab->SetPos(0, kArbitrageTabBar);
    i == current_ ? tab->Show() : tab->Hide();
  }
  FillUserList();
}

ArbitrageSendOrderCtrl::~ArbitrageSendOrderCtrl() {
  // No command reaches the panel once it is off the bus.
  if (auto* shell = GetServices().mainShell) shell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  // The slot and the global are cleared only while they still name this panel, so an entry that
  // belongs to another object survives.
  if (SlotOf(Window::kArbitragePanel) == this) SetSlot(Window::kArbitragePanel, nullptr);
  if (g_arbitragePanel == this) g_arbitragePanel = nullptr;
}

// The index is also the caption's place in the bar and the value OnRow passes to SwitchTab, so the
// order must change in all three together.
SpreadTab* ArbitrageSendOrderCtrl::Tab(int index) const {
  switch (index) {
    case 0: return repair_;
    case 1: return local_;
    case 2: return stop_;
    default: return nullptr;
  }
}

void ArbitrageSendOrderCtrl::ApplyTheme() {
  for (int i = 0; i < 3; ++i) Tab(i)->ApplyTheme();
  RedrawLater();
}

void ArbitrageSendOrderCtrl::FillUserList() {
  for (int i = 0; i < 3; ++i) Tab(i)->FillUserList();
}

void ArbitrageSendOrderCtrl::ReloadOptions() { local_->ReloadOptions(); }

void ArbitrageSendOrderCtrl::SwitchTab(int index) {
  if (index < 0 || index > 2) return;
  for (int i = 0; i < 3; ++i) {
    VCBaseCtrl* tab = Tab(i)->TabCtrl();
    i == index ? tab->Show() : tab->Hide();
  }
  current_ = index;
  RedrawLater();
}

void ArbitrageSendOrderCtrl::OnLinkMessage(void*, void* receiverWindow, const char* sender, const char* command,
                                           const char* text) {
  ArbitrageSendOrderCtrl* panel = Instance();
  // The panel has several bases at different addresses. The comparison must use the same
  // VLCtrlZone pointer that was registered, or no message would match.
  if (panel == nullptr || receiverWindow != static_cast<VLCtrlZone*>(panel)) return;
  panel->OnCommand(sender, command, text);
}

void ArbitrageSendOrderCtrl::OnCommand(const char* sender, const char* command, const char* text) {
  const std::string body = text != nullptr ? text : "";
  if (ArbSame(sender, "QuoteFrames") && ArbSame(command, "LButtonDown")) return OnQuoteClick(body);
  if (ArbSame(sender, "TradeViews") &&
      (ArbSame(command, "RepairSpread") || ArbSame(command, "Synchronize") || ArbSame(command, "SysLocalHold")))
    return OnRow(command, body);
  if (ArbSame(sender, "QuoteFrames") && ArbSame(command, "SetContract")) return OnContractChange(body);
}

void ArbitrageSendOrderCtrl::OnContractChange(const std::string& text) {
  TextPairs pairs;
  SplitPairs(text, ';', '=', pairs);
  // The first value is the contract id. Texts with fewer than three pairs or an empty id leave the
  // tab as it is.
  if (pairs.size() < 3 || pairs[0].second.empty()) return;
  LookUp(pairs[0].second, false, 'N', 0);
}

void ArbitrageSendOrderCtrl::OnQuoteClick(const std::string& text) {
  TextPairs pairs;
  SplitPairs(text, ';', '=', pairs);
  if (pairs.size() < 3) return;
  // The second value is the number of the clicked field, which picks the side and the place of the
  // price. Field 19 in a text of seven pairs gives 'S' with the seventh value; with six pairs the
  // side is still 'S' but the price stays the fourth value. Other field numbers give 'N' with the
  // fourth value, and a text of three pairs gives price 0.
  const long field = std::strtol(pairs[1].second.c_str(), nullptr, 10);
  char direct = 'N';
  double price = pairs.size() > 3 ? ArbNumber(pairs[3].second) : 0;
  if (field == 17 || field == 18) {
    direct = 'B';
    if (pairs.size() > 4) price = ArbNumber(pairs[4].second);
  } else if (field == 19 || field == 20) {
    direct = 'S';
    if (pairs.size() > 6) price = ArbNumber(pairs[6].second);
  }
  LookUp(pairs[0].second, true, direct, price);
}

void ArbitrageSendOrderCtrl::LookUp(const std::string& contract, bool quote, char direct, double price) {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr || contract.empty()) return;
  SpreadTab* tab = Tab(current_);
  korvane::TSpreadDefEntry spread{};
  korvane::TSpreadConfig config{};
  // The 'E' definitions are tried first, and there a missing configuration is passed on as null.
  // An id found only among the 'S' definitions needs its configuration, otherwise nothing reaches
  // the tab.
  if (link->GetSpreadDefs(contract.c_str(), &spread, 1, false, 'E') > 0) {
    const bool configured = link->GetLocalSpreadConfigs(spread.Code, &config, 1, false) > 0;
    // Points at a local, so it is valid only during the call into the tab.
    const korvane::TSpreadConfig* found = configured ? &config : nullptr;
    return quote ? tab->SetSpreadQuote(spread, found, direct, price) : tab->SetSpreadContract(spread, found);
  }
  spread = {};
  if (link->GetSpreadDefs(contract.c_str(), &spread, 1, false, 'S') <= 0) return;
  if (link->GetSpreadConfigs(spread.Code, &config, 1, false) <= 0) return;
  quote ? tab->SetDefinedSpreadQuote(spread, config, direct, price) : tab->SetDefinedSpreadContract(spread, config);
}

void ArbitrageSendOrderCtrl::OnRow(const std::string& command, const std::string& text) {
  TextPairs pairs;
  SplitPairs(text, ';', '=', pairs);
  if (pairs.empty()) return;
  const long long id = std::strtoll(pairs[0].second.c_str(), nullptr, 10);
  // strtoll gives 0 for a text that is not a number, so this also drops malformed ids.
  if (id <= 0) return;
  // The command decides the record type: this one carries a TSpreadRowData, the other two a
  // TSpreadOrderData. The tab is switched only after the record was taken, so a stale id does not
  // move the trader off the current tab.
  if (command == "SysLocalHold") {
    korvane::TSpreadRowData row{};
    if (!TakeBoardRecord(id, row, command.c_str())) return;
    local_->LoadLocalHold(row);
    return SwitchTab(1);
  }
  korvane::TSpreadOrderData row{};
  if (!TakeBoardRecord(id, row, command.c_str())) return;
  if (command == "RepairSpread") {
    repair_->RepairFromRow(row);
    return SwitchTab(0);
  }
  local_->SynchronizeFromRow(row);
  SwitchTab(1);
}

void ArbitrageSendOrderCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(6));
  // The extra 1 makes neighbours overlap the plain thirds: at w = 300 the captions are 101 wide
  // and start at 0, 101 and 202.
  const float tw = w / 3 + 1;
  for (int i = 0; i < 3; ++i) {
    const D2D_RECT_F rect = MakeRectF(tw * float(i), -1, tw * float(i + 1), kArbitrageTabBar);
    painter.FillRect(rect, ThemeColors::Color(i == current_ ? 44 : 43));
    painter.DrawText(captions_[i].c_str(), captions_[i].size(), ThemeTextFormats::GetText13(), rect, 0x01 | 0x08,
                     ThemeColors::Color(46), false);
    // With whole-numbered edges the half-pixel shifts centre the 1-wide outline on pixels, which
    // keeps it sharp.
    painter.DrawRect(D2D_RECT_F{rect.left - 0.5f, rect.top + 0.5f, rect.right + 0.5f, rect.bottom - 0.5f},
                     ThemeColors::Color(41), 1);
  }
}

void ArbitrageSendOrderCtrl::MsgMouseDown(unsigned short, int x, int y) {
  float w = 0, h = 0;
  GetSize(w, h);
  // A zero width fails this test, so the division below never sees w = 0.
  if (!(x > 0 && float(x) < w && y > 0 && float(y) < kArbitrageTabBar)) return;
  const int index = int(float(x) / (w / 3));
  // At w = 300, x = 250 gives index 2. The cap covers rounding at the right edge, where the
  // quotient could reach 3.
  SwitchTab(index > 2 ? 2 : index);
}

void ArbitrageSendOrderCtrl::MsgSize(float w, float h) { LayoutTabs(w, h); }

void ArbitrageSendOrderCtrl::SetZoneSize(float width, float height) {
  SetSize(width, height);
  LayoutTabs(width, height);
  RedrawLater();
}

void ArbitrageSendOrderCtrl::LayoutTabs(float w, float h) {
  for (int i = 0; i < 3; ++i) {
    VCBaseCtrl* tab = Tab(i)->TabCtrl();
    tab->SetPos(0, kArbitrageTabBar);
    tab->SetSize(w, h - kArbitrageTabBar);
  }
}

void RegisterArbitragePanel() {
  SetWindowFactory(Window::kArbitragePanel, [](const WindowArgs& args) -> WindowRole* {
    // The constructor sets Instance(), so a second request gets null until the first panel is
    // destroyed.
    if (ArbitrageSendOrderCtrl::Instance() != nullptr) return nullptr;
    return new ArbitrageSendOrderCtrl(args.mode != 0 ? args.mode : 3);
  });
}

}  // namespace autoorder
