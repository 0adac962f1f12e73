// The panel's side of the command bus: the strategies, series and requests
// for quote the option quote board sends, and the texts the panel sends back
// (the strategy after each change, the account it trades).
#include <cstdlib>
#include <cstring>

#include "Globals.h"
#include "OptionSendOrderCtrl.h"
#include "Texts.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr char kSenderName[] = "OptionSendOrder";

bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

void OptionSendOrderCtrl::OnLinkMessage(void*, void* receiverWindow, const char* sender, const char* command,
                                        const char* text) {
  OptionSendOrderCtrl* panel = Instance();
  // The shell was given the panel's VLCtrlZone base as receiver, so the comparison must use that
  // same base pointer. With several bases, another cast of the panel could give a different
  // address and drop every message.
  if (panel == nullptr || receiverWindow != static_cast<VLCtrlZone*>(panel)) return;
  if (Is(sender, "QuoteFrames")) {
    if (Is(command, "OptionOrder")) panel->OnOptionOrder(text);
    else if (Is(command, "OptionSeries")) panel->OnOptionSeries(text);
    else if (Is(command, "OptionEnquary")) panel->SendEnquiry(text != nullptr ? text : "");
  } else if (Is(sender, "OptionTab") && Is(command, "SysUser")) {
    panel->SendChangeUser();
  }
}

void OptionSendOrderCtrl::OnOptionOrder(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  // SendSync holds syncing_ while its command runs, so a strategy arriving inside that call would
  // replace rows in the middle of a rebuild. The text is kept and replayed by OnUserMsg; a second
  // one overwrites the first, as only the newest strategy matters.
  if (syncing_) {
    deferredStrategy_ = text;
    if (VLForm* form = GetOwnerForm()) form->PostUserMsg(kOptionStrategyMsg, 0, 0);
    return;
  }
  TextPairs items;
  if (!SplitPairs(text, ';', '&', items) || items.empty()) return;
  // The first pair carries the strategy type in its second half, and legs start at the second
  // pair. A first pair ending in 8 followed by a contract paired with B gives type 8 and one
  // bought leg.
  const int type = std::atoi(items[0].second.c_str());
  std::vector<Leg> legs;
  for (std::size_t i = 1; i < items.size() && legs.size() < std::size_t(kOptionMaxLegs); ++i) {
    Leg leg;
    leg.contract = items[i].first.substr(0, 100);
    leg.direct = items[i].second.empty() ? '\0' : items[i].second[0];
    legs.push_back(leg);
  }
  SetLegs(type, legs);
  RedrawLater();
  UpdateSummary();
}

void OptionSendOrderCtrl::OnOptionSeries(const char* text) {
  const std::string series = std::string(text != nullptr ? text : "").substr(0, 50);
  // A repeated series keeps the merged positions and sends no new query.
  if (series == series_) return;
  series_ = series;
  ClearPositions();
  QueryPositions();
}

// The count covers the leg rows plus the target row, so two legs with a target start the text with
// "Sync&3;".
std::string OptionSendOrderCtrl::SyncText() const {
  std::string items;
  int count = 0;
  for (const LegEntry& leg : legs_) {
    items += leg.row->GetSyncText();
    ++count;
  }
  if (targetRow_ != nullptr) {
    items += targetRow_->GetSyncText();
    ++count;
  }
  return "Sync&" + std::to_string(count) + ";" + items;
}

void OptionSendOrderCtrl::SendSync() {
  // An answer to the command can lead back here through Rebuild; the flag stops that from echoing
  // without end.
  if (syncing_) return;
  syncing_ = true;
  Command("OptionSync", SyncText());
  syncing_ = false;
}

void OptionSendOrderCtrl::SendChangeUser() { Command("ChangeUser", WStringToGbk(ui_.account->GetCurText())); }

void OptionSendOrderCtrl::Command(const char* command, const std::string& text) {
  if (auto* shell = GetServices().mainShell)
    shell->SendCommand(static_cast<VLCtrlZone*>(this), kSenderName, command, text.c_str());
}

}  // namespace autoorder
