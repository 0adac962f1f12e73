// The quote frame's layout record and the commands the bus routes to it.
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
#include "OptionFrames.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

// The letter after the first '|' of a contract text (the commodity type).
char TypeLetter(const char* contractNo) {
  const char* bar = std::strchr(contractNo, '|');
  return bar ? bar[1] : 0;
}

// The commodity key of a contract text: up to its third '|'.
std::string CommodityKey(const char* contractNo) {
  std::string key = contractNo;
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = key.find('|', at);
    if (at == std::string::npos) return key;
    ++at;
  }
  key.resize(at - 1);
  return key;
}

// The contract's commodity as ClientLink keeps it: an "SPD" spread's code
// names its legs' commodity, not its own.
std::string CommodityKeyOf(const korvane::TContractEntry* c) {
  if (!c->Commodity) return CommodityKey(c->ContractNo);
  const char* no = c->Commodity->Core.CommodityNo;
  return std::string(no, strnlen(no, sizeof(c->Commodity->Core.CommodityNo)));
}

char CommodityTypeOf(const korvane::TContractEntry* c) {
  return c->Commodity ? c->Commodity->Core.CommodityType : TypeLetter(c->ContractNo);
}

std::string ExchangeOf(const korvane::TContractEntry* c) {
  if (!c->Commodity || !c->Commodity->Exchange) return std::string(c->ContractNo, strcspn(c->ContractNo, "|"));
  const char* no = c->Commodity->Exchange->Info.ExchangeNo;
  return std::string(no, strnlen(no, sizeof(c->Commodity->Exchange->Info.ExchangeNo)));
}

bool IsSpreadContract(const korvane::TContractEntry* c) {
  const char* bar = std::strchr(c->ContractNo, '|');
  return bar && (bar[1] == 'S' || bar[1] == 'M') && bar[2] != 0;
}

}  // namespace

// ---- Layout record ----

LayoutRecord QuoteFrame::CurrentRecord() {
  LayoutRecord r;
  WriteChartKeys(*chart_, r);
  korvane::QPanelCtrlApi* p = panel_.panel();
  // A multi-chart view opened beside the panel keeps the panel's value.
  r.panel = p && (IsPanelShown() || (IsMultiChart() && view_.panelBefore())) ? (p->IsFolded() ? 1000000 : 0) + p->GetLevels() * 10000 + panelWidth_ : 0;
  r.panelShowQuote = p ? p->GetShowDetail() : true;
  WriteContractKey(grid_, *chart_, r);
  korvane::QGridCtrlApi* g = grid_.grid();
  PeriodSettings& periods = Periods();
  periods.nMultChart = g ? g->GetMultiContractCount() : 6;
  periods.nMultPeriod = g ? g->GetMultiPeriodCount() : 6;
  if (g) {
    r.optionAsc = g->GetOptionLayout();
    r.filterType = g->GetOptionViewMode();
    char plate[21] = {};
    g->GetPlateKey(plate);
    plate[20] = 0;
    if (plate[0]) {
      // Until a tab is chosen the marked tab names the class shown.
      int group = tabs_->currentGroup() ? tabs_->currentGroup() : recordTab_ ? recordTab_ : tabs_->SelectedGroup();
      r.gridtype = group;
      r.plateno = plate;
    } else if (recordTab_ != 0) {
      // The record's plate waits for QuoteBoard's plates: kept as it was.
      r.gridtype = recordTab_;
      r.plateno = recordPlate_;
    }
  }
  WriteMainConfig(*chart_, r);
  r.zoneId = 1;
  return r;
}

void QuoteFrame::SaveLayout(std::uint8_t) {
  if (!ready_) return;
  StoreWithShapes(this, view_, *chart_, CurrentRecord());
}

void QuoteFrame::ApplyDefaults() {
  if (korvane::QChartCtrlApi* c = chart_->chart()) c->AddDefaultIndicators();
  ready_ = true;
}

bool QuoteFrame::LoadLayout(void* handle) {
  LayoutRecord r;
  if (!LoadLayoutRecord(handle, r)) return false;
  int frame = r.frame.value_or(-1);
  char kcType = static_cast<char>(r.kcType.value_or('K'));
  int ksType = static_cast<int>(std::min<std::uint32_t>(r.ksType.value_or(1), INT_MAX));
  char ktType = static_cast<char>(r.ktType.value_or('M'));
  bool natural = r.bNatural.value_or(false);
  int panelValue = r.panel.value_or(0);
  bool folded = panelValue / 1000000 != 0;
  int levels = (panelValue / 10000) % 100;
  int width = panelValue % 10000;
  korvane::QGridCtrlApi* g = grid_.grid();
  // 2. The plate, only when both keys are there.
  if (r.gridtype && r.plateno && g) {
    tabs_->SelectTab(*r.gridtype);
    recordTab_ = tabs_->currentGroup() == *r.gridtype ? 0 : *r.gridtype;
    recordPlate_ = recordTab_ ? *r.plateno : std::string();
    g->PlateCommand(*r.gridtype, r.plateno->c_str(), nullptr);
    char bound[21] = {};
    g->GetPlateKey(bound);
    pendingGroup_ = recordTab_ == 0 && bound[0] == '\0' ? *r.gridtype : 0;
    pendingPlate_ = pendingGroup_ != 0 ? *r.plateno : std::string();
    grid_.RedrawGrid();
  }
  // 3. The main chart's configuration.
  if (korvane::QChartCtrlApi* c = chart_->chart()) {
    if (r.maincfg) {
      c->SetLayout(r.maincfg->c_str(), static_cast<unsigned>(r.maincfg->size()));
    } else {
      c->AddDefaultIndicators();
    }
  }
  // 4. The contract, in the chart when the chart filled the frame.
  const korvane::TContractEntry* contract = r.contractid ? LookUpContract(r.contractid->c_str()) : nullptr;
  if (r.contractid && frame >= 0) {
    ShowCtrl(grid_.Ctrl(), false);
    HideNews();
    ShowCtrl(chart_->GetCtrl(), true);
    if (contract) {
      chart_->SetContract(contract, ktType, ksType, kcType, false, true, true, natural);
    } else {
      chart_->SetContractId(r.contractid->c_str(), ktType, ksType, kcType, false, true, true, natural);
    }
  }
  // 5. The grid's own settings and the remembered chart counts.
  if (r.optionAsc) grid_.SetOptionAsc(*r.optionAsc);
  if (r.filterType) grid_.SetFilterType(*r.filterType);
  grid_.PushMultiChartCount();
  grid_.PushMultiPeriodCount();
  // 6. The panel.
  if (width > 0 && r.contractid) {
    panelWidth_ = width;
    if (folded) panel_.SetFolded(true);
    if (levels > 0) panel_.SetLevels(levels);
    panel_.ShowPanel(true);
    bar_->Show();
    if (!grid_.IsGridShown()) contract ? panel_.SetContract(contract) : panel_.SetContractId(r.contractid->c_str());
  } else {
    panel_.SetLevels(0);
    panel_.ShowPanel(false);
    bar_->Hide();
    panelWidth_ = 0;
  }
  // 7. The grid's row follows the chart's contract.
  if (!grid_.IsGridShown() && r.contractid) {
    if (!(contract && grid_.SelectContract(contract, false))) grid_.SelectContractId(r.contractid->c_str());
  }
  // 8.
  if (r.panelShowQuote) panel_.SetShowDetail(*r.panelShowQuote);
  if (r.zoneId) chart_->SetZone(*r.zoneId);
  // 9.
  float w = 0, h = 0;
  GetSize(w, h);
  panel_.SetRect(static_cast<int>(w) - panelWidth_, panelWidth_, static_cast<int>(h));
  LayOut();
  ready_ = true;
  return true;
}

// ---- Commands ----

void QuoteFrame::SendRowCommand(const char* command) {
  char key[101] = {};
  if (RowKey(grid_.grid(), key)) quoteframes::SendRowCommand(this, command, key);
}

void QuoteFrame::OnPeriodCommand(const char* command, const char* text) {
  if (NewsSelected()) return;
  std::string s = text ? text : "";
  if (std::strcmp(command, "TLINE") == 0) {
    SetChartPeriod('D', 'M', 1, false);
    return;
  }
  if (s == "left" || s == "right") {
    if (IsMultiChart()) {
      view_.tree().MoveSelected(s == "left");
    } else if (ChartShown()) {
      s == "left" ? chart_->MoveLeft() : chart_->MoveRight();
    }
    return;
  }
  if (s == "up" || s == "down") {
    s == "up" ? ChartPrevContract() : ChartNextContract();
    if (grid_.IsGridShown()) {
      grid_.RedrawGrid();
      SendRowCommand(s == "up" ? "VK_UP" : "VK_DOWN");
    }
    return;
  }
  if (s == "zoomin" || s == "zoomout") {
    if (IsMultiChart()) {
      ZoomAll(s == "zoomin");
    } else if (ChartShown()) {
      chart_->FocusChart();
      s == "zoomin" ? chart_->ZoomIn() : chart_->ZoomOut();
    }
    return;
  }
  PeriodChoice p;
  if (PeriodFromText(s.c_str(), p)) SetChartPeriod(p.chartType, p.kind, p.count, p.natural);
}

void QuoteFrame::OnDrawToolsCommand(bool dialog, int tool) {
  if (IsMultiChart()) {
    view_.tree().FirstChartMenuCommand(dialog, dialog ? 0 : tool);
  } else if (dialog) {
    chart_->ChartMenuCommand(true, 0);
  } else if (ChartShown()) {
    chart_->ChartMenuCommand(false, tool);
  }
}

void QuoteFrame::ShowContract(const korvane::TContractEntry* contract, bool announce) {
  if (!contract) return;
  if (IsMultiChart()) {
    // Every chart of a multi-period view, the selected one of a
    // multi-contract view; each keeps its period.
    view_.tree().SetContractSelected(contract, true, announce, view_.contracts());
    return;
  }
  if (NewsSelected()) return;
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!grid_.IsGridShown() || !g) {
    chart_->SetContract(contract, 'D', 1, 'K', true, false, announce, true);
    chart_->FocusChart();
    chart_->RedrawChart();
    if (IsPanelShown() && panel_.SetContract(contract)) {
      if (VLCtrl* p = panel_.Ctrl()) p->Redraw();
    }
    SaveLayout(0);
    return;
  }
  grid_.Ctrl()->SetFocus();
  bool save = false;
  if (IsSpreadContract(contract)) {
    if (!g->SelectContract(contract, false)) {
      g->AddToUserPlate(contract);
      g->PlateCommand(1, nullptr, nullptr);
      tabs_->SelectTab(1);
      g->SelectContract(contract, false);
      return;
    }
  } else if (TypeLetter(contract->ContractNo) == 'O') {
    if (g->GetSelectedContract() == contract) return;
    if (tabs_->SelectedGroup() != 3) {
      g->PlateCommand(3, nullptr, nullptr);
      tabs_->SelectTab(3);
    }
    char series[51] = {};
    if (OptionSeriesText(contract, series)) g->SetOptionTarget(series);
    g->SelectContract(contract, false);
  } else {
    // Any other contract: the layout is saved once the panel followed,
    // also when the grid's current plate selected it at once.
    save = true;
  }
  if (save && !g->SelectContract(contract, false)) {
    char info[101] = {};
    korvane::IClientLink* link = Context().clientLink;
    if (link) link->GetContractCodeInfo(contract->ContractNo, info);
    info[100] = 0;
    const std::string commodity = CommodityKeyOf(contract);
    int group = 0;
    bool hit = false;
    const char* bar = std::strchr(info, '|');
    if (bar && bar != info) {
      const char type = CommodityTypeOf(contract);
      std::string name = (type == 'm' || type == 's' || type == 'y') ? "TervanicSpread" : std::string(info, static_cast<std::size_t>(bar - info));
      if (name.size() > 20) name.resize(20);
      hit = g->FindPlate(&group, name.c_str(), commodity.c_str());
    }
    const std::string exchange = ExchangeOf(contract);
    if (!hit) hit = g->FindPlate(&group, exchange.c_str(), commodity.c_str());
    if (hit) {
      g->PlateCommand(group, exchange.c_str(), commodity.c_str());
      tabs_->SelectTab(group);
    } else {
      g->AddToUserPlate(contract);
      g->PlateCommand(1, nullptr, nullptr);
      tabs_->SelectTab(1);
    }
    if (!g->SelectContract(contract, true)) {
      SaveLayout(0);
      return;
    }
  }
  if (IsPanelShown() && panel_.SetContract(contract)) {
    if (VLCtrl* p = panel_.Ctrl()) p->Redraw();
  }
  if (save) SaveLayout(0);
}

void QuoteFrame::OnRadarRequest(const char* command, const char* key) {
  if (grid_.IsGridShown()) {
    ShowCtrl(grid_.Ctrl(), false);
    HideNews();
    ShowCtrl(chart_->GetCtrl(), true);
    tabs_->Hide();
    chart_->FocusChart();
  }
  const korvane::TContractEntry* c = LookUpContract(key);
  if (!c) return;
  if (command && std::strcmp(command, "TLINE") == 0) {
    chart_->SetContract(c, 'M', 1, 'D', false, true, true, true);
  } else {
    chart_->SetContract(c, 'D', 1, 'K', false, true, true, true);
  }
  if (panel_.SetContract(c)) {
    if (VLCtrl* p = panel_.Ctrl()) p->Redraw();
  }
  LayOut();
  Redraw();
}

void QuoteFrame::OnSwitchPlate() {
  const int waiting = recordTab_;
  const std::string plate = recordPlate_;
  if (grid_.IsGridShown() && grid_.grid()) grid_.grid()->RebindPlate();
  // Plates arrive after the frame built its tabs: build them again.
  BuildTabs();
  // A record loaded before the plates existed named a plate the grid could
  // not open then: open it now that its class has a tab.
  korvane::QGridCtrlApi* g = grid_.grid();
  // The record's tab was there before its plate: the grid is asked again,
  // unless the user chose another tab meanwhile.
  if (pendingGroup_ != 0 && g) {
    char bound[21] = {};
    g->GetPlateKey(bound);
    if (bound[0] == '\0' && tabs_->currentGroup() == pendingGroup_) {
      g->PlateCommand(pendingGroup_, pendingPlate_.c_str(), nullptr);
      g->GetPlateKey(bound);
      grid_.RedrawGrid();
    }
    if (bound[0] != '\0' || tabs_->currentGroup() != pendingGroup_) {
      pendingGroup_ = 0;
      pendingPlate_.clear();
    }
  }
  if (waiting != 0 && tabs_->currentGroup() == waiting && g) {
    // A chart that fills the frame keeps the record's contract: the row
    // follows the chart, the plate's first row never replaces it.
    char charted[101] = {};
    if (!grid_.IsGridShown()) chart_->ContractKey(charted);
    charted[100] = 0;
    g->PlateCommand(waiting, plate.c_str(), nullptr);
    if (charted[0] != '\0') {
      char now[101] = {};
      chart_->ContractKey(now);
      now[100] = 0;
      const korvane::TContractEntry* contract = LookUpContract(charted);
      const bool selected = contract ? grid_.SelectContract(contract, false) : grid_.SelectContractId(charted);
      if (selected && std::strcmp(now, charted) != 0) FollowRow(true);
    }
    grid_.RedrawGrid();
  }
}

void QuoteFrame::OnFastSwitch(bool up) {
  korvane::QGridCtrlApi* g = grid_.grid();
  if (!g || !(up ? g->SelectPrevRow() : g->SelectNextRow())) return;
  OnGridSelChanged();
  grid_.RedrawGrid();
  if (!g->GetSelectedContract()) return;
  SendRowCommand(up ? "VK_UP" : "VK_DOWN");
}

}  // namespace quoteframes
