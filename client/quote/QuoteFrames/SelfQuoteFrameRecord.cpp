// The self-selected frame's layout record, its chart commands and how it
// follows and leads the other frames of its link group.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CustomPeriods.h"
#include "FrameBase.h"
#include "FrameCommands.h"
#include "FramesContext.h"
#include "LinkTypes.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// ---- Layout record ----

LayoutRecord SelfQuoteFrame::CurrentRecord() {
  // The record is read from the live controls at each call, not kept as a copy, so a save stores
  // the state of that moment.
  LayoutRecord r;
  WriteChartKeys(*chart_, r);
  korvane::QPanelCtrlApi* p = panel_.panel();
  // A multi-chart view hides the single view's panel, so panelBefore stands in for its visibility;
  // otherwise opening such a view would save the panel as closed. A value of 0 means no panel.
  bool panelValue = p && (IsPanelShown() || (IsMultiChart() && view_.panelBefore()));
  r.panel = panelValue ? PanelValue(*p, panelWidth_) : 0;
  WriteContractKey(grid_, *chart_, r);
  korvane::QGridCtrlApi* g = grid_.grid();
  PeriodSettings& periods = Periods();
  // These two counts go into the shared period settings, not into the record, so building a record
  // also updates the settings. Without a grid both become 6.
  periods.nMultChart = g ? g->GetMultiContractCount() : 6;
  periods.nMultPeriod = g ? g->GetMultiPeriodCount() : 6;
  if (g) {
    char plate[21] = {};
    g->GetPlateKey(plate);
    // A plate key has at most 20 characters; the last byte is forced to zero so that the text ends
    // in any case.
    plate[20] = 0;
    if (plate[0]) {
      r.plateno = plate;
    } else if (!recordPlate_.empty()) {
      // While the grid shows no plate, the waiting one is written back, so an early save does not
      // lose it. If neither exists, plateno stays unset.
      r.plateno = recordPlate_;
    }
  }
  WriteMainConfig(*chart_, r);
  r.zoneId = 1;
  return r;
}

void SelfQuoteFrame::SaveLayout(std::uint8_t propagate) {
  // A frame that is not ready neither saves nor passes the save on, so half-restored controls
  // cannot overwrite the stored record.
  if (!ready_) return;
  StoreWithShapes(this, view_, *chart_, CurrentRecord());
  if (propagate == 0) return;
  // Copied: a frame's save never changes the list, but stay safe.
  std::vector<SelfQuoteFrame*> frames = Context().selfFrames;
  // The others are called with 0, so the spread ends after one level: with frames A, B and C, a
  // save of A with 1 stores A, B and C once each.
  for (SelfQuoteFrame* f : frames) {
    if (f != this) f->SaveLayout(0);
  }
}

// The other way to become ready, for a frame without a stored layout. It does not save; the first
// record is written by the next change.
void SelfQuoteFrame::ApplyDefaults() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->AddDefaultIndicators();
  ready_ = true;
}

// On false nothing has been touched and ready_ is still off, so the caller can fall back to
// ApplyDefaults.
bool SelfQuoteFrame::LoadLayout(void* handle) {
  LayoutRecord r;
  if (!LoadLayoutRecord(handle, r)) return false;
  const StoredView v = ReadStoredView(r);
  korvane::QGridCtrlApi* g = grid_.grid();
  // Null when the record names no contract or an unknown one; the restoring steps get the record
  // as well and can work from its key.
  const korvane::TContractEntry* contract = r.contractid ? LookUpContract(r.contractid->c_str()) : nullptr;
  ShowStoredChart(grid_, *chart_, v, r, contract, false, true);
  if (r.plateno && g) {
    g->PlateCommand(1, r.plateno->c_str(), nullptr);
    grid_.RedrawGrid();
    if (!ShowsPlate(grid_)) recordPlate_ = *r.plateno;
  }
  grid_.PushMultiChartCount();
  grid_.PushMultiPeriodCount();
  panelWidth_ = RestoreStoredPanel(panel_, *bar_, grid_, v, r, contract, panelWidth_);
  SelectStoredRow(grid_, r, contract);
  ReadMainConfig(*chart_, r);
  if (r.zoneId) chart_->SetZone(*r.zoneId);
  // Needs the width that RestoreStoredPanel has just returned.
  PanelAtRightEdge(*this, panel_, panelWidth_);
  // Set last: the steps above may trigger saves, and these must be dropped until the whole record
  // is in place.
  ready_ = true;
  return true;
}

// ---- Announcing to the group ----

void SelfQuoteFrame::AnnounceRow(bool up) {
  // Link type 0 shares the contract and type 1 the period, so this method and AnnouncePeriod never
  // both send for the same group setting.
  if (!grid_.IsGridShown() || !chart_->IsLinked() || GetLinkType() != 0) return;
  char key[101] = {};
  if (RowKey(grid_.grid(), key)) SendRowCommand(this, up ? "VK_UP" : "VK_DOWN", key);
}

void SelfQuoteFrame::AnnouncePeriod() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !chart_->IsLinked() || GetLinkType() != 1) return;
  // OnLinkedChartText reads the same key names, so both must change together. A chart with kind
  // 'M', count 5 and type 'K' sends "type=M;slice=5;mainchart=K;src=kline".
  char text[96];
  std::snprintf(text, sizeof(text), "type=%c;slice=%u;mainchart=%c;src=kline", chart_->GetPeriodKind(),
                static_cast<unsigned>(chart_->GetPeriodCount()), chart_->GetChartType());
  shell->SendCommand(static_cast<VLCtrlZone*>(this), kSenderName, "", text);
}

// ---- Commands ----

void SelfQuoteFrame::OnChartCommand(const char* command, const char* argument) {
  std::string s = argument ? argument : "";
  PeriodChoice p;
  // "TLINE" sets only the chart type and ignores the argument; kind and count keep the defaults of
  // PeriodChoice.
  if (command && std::strcmp(command, "TLINE") == 0) {
    p.chartType = 'D';
  } else if (s == "left" || s == "right") {
    if (IsMultiChart()) {
      view_.tree().MoveSelected(s == "left");
    } else if (ChartShown() && active_) {
      s == "left" ? chart_->MoveLeft() : chart_->MoveRight();
    }
    return;
  } else if (s == "up" || s == "down") {
    s == "up" ? ChartPrevContract() : ChartNextContract();
    // After the step, so that the key sent is that of the row now selected.
    AnnounceRow(s == "up");
    return;
  } else if (s == "zoomin" || s == "zoomout") {
    if (IsMultiChart()) {
      ZoomAll(s == "zoomin");
    } else if (ChartShown() && active_) {
      chart_->FocusChart();
      s == "zoomin" ? chart_->ZoomIn() : chart_->ZoomOut();
    }
    return;
  } else {
    PeriodFromText(s.c_str(), p);
  }
  if (IsMultiChart()) {
    view_.SetPeriod(p.chartType, p.kind, p.count, p.natural, true);
  } else if (grid_.IsGridShown()) {
    ShowChartInPlaceOfGrid();
    SetChartToRow(p.kind, p.count, p.chartType, false, false, p.natural);
    LayOut();
    Redraw();
  } else if (ChartShown() && active_) {
    chart_->SetPeriod(p.kind, p.count, p.chartType, p.natural);
    // Follows SetPeriod because the message is built from the chart's current period. The other
    // two branches change the period without announcing it.
    AnnouncePeriod();
  }
  SaveLayout(0);
}

void SelfQuoteFrame::OnDrawToolsCommand(bool toggle, int tool) {
  if (IsMultiChart()) {
    view_.tree().FirstChartMenuCommand(toggle, tool);
  } else if (ChartShown() || toggle) {
    chart_->ChartMenuCommand(toggle, tool);
  }
}

// The contract goes to the view that is open. A shown grid takes it only with selectInGrid and
// otherwise ignores the call. A shown chart takes it unless onlyLinked is set and the chart is
// unlinked.
void SelfQuoteFrame::ShowContract(const korvane::TContractEntry* contract, bool onlyLinked, bool announce,
                                  bool selectInGrid) {
  if (!contract) return;
  if (IsMultiChart()) {
    view_.tree().SetContractSelected(contract, true, announce, view_.contracts());
    return;
  }
  if (grid_.IsGridShown()) {
    if (!selectInGrid) return;
    if (VLCtrl* g = grid_.Ctrl()) g->SetFocus();
    // The panel follows only when the grid accepted the contract, so the two do not drift apart.
    if (grid_.SelectContract(contract, false) && IsPanelShown() && panel_.SetContract(contract)) RedrawPanelIfShown();
    SaveLayout(0);
    return;
  }
  if (ChartShown() && !(onlyLinked && !chart_->IsLinked())) {
    chart_->SetContract(contract, 'D', 1, 'K', true, false, announce, true);
    chart_->FocusChart();
    chart_->RedrawChart();
    if (IsPanelShown() && panel_.SetContract(contract)) RedrawPanelIfShown();
  }
  SaveLayout(0);
}

void SelfQuoteFrame::FocusFrame() { FocusGridOrChart(grid_, *chart_); }

void SelfQuoteFrame::OnSwitchTab() {
  // Closed first, since FocusFrame chooses between the single grid and chart.
  if (IsMultiChart()) ShowGrid();
  FocusFrame();
  char key[101] = {};
  // A chart that holds its contract by key text is left alone; one with a record is set to it
  // again.
  if (ChartShown() && !chart_->GetContractId(key)) {
    if (const korvane::TContractEntry* c = chart_->GetContract()) chart_->SetContract(c, 'D', 1, 'K', false, true, true, true);
  }
}

void SelfQuoteFrame::OnLinkedContract(const korvane::TContractEntry* contract, bool selectInGrid) {
  if (!contract) return;
  if (grid_.IsGridShown() && selectInGrid) {
    if (grid_.SelectContract(contract, false) && IsPanelShown() && panel_.SetContract(contract)) RedrawPanelIfShown();
    SaveLayout(0);
    return;
  }
  if (ChartShown() && chart_->IsLinked()) {
    char key[101] = {};
    // Entries are compared by address. The same contract again returns early, without reloading
    // the chart or saving.
    if (chart_->GetContract() == contract && !chart_->GetContractId(key)) return;
    // The announce argument is false: a frame that follows must not send the contract back to its
    // group.
    chart_->SetContract(contract, 'D', 1, 'K', false, false, false, true);
    chart_->RedrawChart();
    if (IsPanelShown() && panel_.SetContract(contract)) RedrawPanelIfShown();
  }
  SaveLayout(0);
}

void SelfQuoteFrame::OnLinkedKeyText(const char* key, bool selectInGrid) {
  if (!key || !key[0]) return;
  if (grid_.IsGridShown() && selectInGrid) {
    if (grid_.SelectContractId(key) && IsPanelShown() && panel_.SetContractId(key)) RedrawPanelIfShown();
    return;
  }
  if (ChartShown() && chart_->IsLinked()) {
    char held[101] = {};
    // Key texts are compared by content, here in place of the address test of OnLinkedContract.
    if (chart_->GetContractId(held) && std::strcmp(held, key) == 0) return;
    chart_->SetContractId(key, 'D', 1, 'K', false, false, false, true);
    if (VLCtrl* c = chart_->GetCtrl()) c->RedrawLater();
    if (IsPanelShown() && panel_.SetContractId(key)) RedrawPanelIfShown();
  }
}

// True means the key was recognised, not that the frame moved: an unlinked chart, for instance,
// still ignores it.
bool FollowKey(SelfQuoteFrame& frame, const std::string& key, bool selectInGrid) {
  if (IsSpreadDefinition(key.c_str())) {
    frame.OnLinkedKeyText(key.c_str(), selectInGrid);
    return true;
  }
  if (const korvane::TContractEntry* c = LookUpContract(key.c_str())) {
    frame.OnLinkedContract(c, selectInGrid);
    return true;
  }
  return false;
}

void SelfQuoteFrame::OnLinkedChartText(const char* text) {
  std::string key;
  // A text with a contract key counts as a contract message only, even if it also carries a
  // period, and is followed under link type 0 alone.
  if (CommandValue(text, "contractid=", key)) {
    if (GetLinkType() == 0) FollowKey(*this, key, true);
    return;
  }
  if (GetLinkType() != 1) return;
  std::string kind, slice, type;
  if (!CommandValue(text, "type=", kind) || !CommandValue(text, "slice=", slice) ||
      !CommandValue(text, "mainchart=", type) || kind.empty() || type.empty()) {
    return;
  }
  long long count = std::strtoll(slice.c_str(), nullptr, 10);
  // Text without a number gives 0, "-3" becomes 0 and "99999999999" becomes 2147483647, so the
  // cast to int cannot overflow.
  count = std::clamp<long long>(count, 0, INT_MAX);
  if (ChartShown() && chart_->IsLinked()) chart_->SetPeriod(kind[0], static_cast<int>(count), type[0], true);
  SaveLayout(0);
}

void SelfQuoteFrame::OnSwitchPlate() {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (grid_.IsGridShown() && g) g->RebindPlate();
  // A record loaded before the plates existed named a plate the grid could
  // not open then: it is opened once the plates are there, in place of the
  // class's first plate. A grid that shows a plate meanwhile keeps it.
  if (!recordPlate_.empty() && g && !ShowsPlate(grid_)) {
    g->PlateCommand(1, recordPlate_.c_str(), nullptr);
    grid_.RedrawGrid();
  }
  // Cleared only once a plate is showing, and before OpenPlateIfNone, so a first plate opened
  // there does not erase a name that is still waiting.
  if (ShowsPlate(grid_)) recordPlate_.clear();
  OpenPlateIfNone(grid_, 1);
  RedrawPanelIfShown();
}

void SelfQuoteFrame::OnFastSwitch(bool up) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g || !(up ? g->SelectPrevRow() : g->SelectNextRow())) return;
  grid_.RedrawGrid();
  const korvane::TContractEntry* c = g->GetSelectedContract();
  // A row without a contract record stays selected, but neither the panel nor the group hears of
  // it.
  if (!c) return;
  panel_.SetContract(c);
  // Sent without the link tests of AnnounceRow; this frame's chart is not changed.
  SendRowCommand(this, up ? "VK_UP" : "VK_DOWN", c->ContractNo);
}

void SelfQuoteFrame::ChartCommandAll(const char* command, const char* text) {
  if (IsMultiChart()) {
    view_.tree().ChartCommandAll(command, text);
  } else {
    chart_->ChartCommand(command, text);
  }
}

void SelfQuoteFrame::DeleteAllDrawings() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->ClearDrawings();
}

void SelfQuoteFrame::OnRefreshKline(bool reload) {
  if (ChartShown()) {
    chart_->RefreshChart(reload);
  } else if (reload && grid_.IsGridShown() && grid_.grid()) {
    grid_.grid()->RebindPlate();
  }
  RedrawPanelIfShown();
}

}  // namespace quoteframes
