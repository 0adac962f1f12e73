#include "QuantDesk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConfigFile.h"
#include "GridHelpers.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "ReportViews.h"
#include "Globals.h"
#include "korvane/MainShellApi.h"
#include "LogListCtrl.h"
#include "ParamModifyCtrl.h"
#include "PositionMonitor.h"
#include "StrategyListCtrl.h"
#include "StrategyManager.h"
#include "StrategyMonitor.h"
#include "StrategyRunning.h"

namespace quantdesk {

using nlohmann::json;

QuantDesk* g_quantDesk = nullptr;

namespace {

constexpr int kBarThickness = 3;
constexpr auto kSaveInterval = std::chrono::milliseconds(500);

// A layout integer: a number (a fraction truncated) or a boolean (0 or 1).
bool IntOf(const json& doc, const char* key, int& out) {
  auto it = doc.find(key);
  if (it == doc.end()) return false;
  if (it->is_boolean()) {
    out = it->get<bool>() ? 1 : 0;
  } else if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
  } else if (it->is_number()) {
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < double(INT32_MIN) || v > double(INT32_MAX)) return false;
    out = int(v);
  } else {
    LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be number, but is %s", key, it->type_name());
    return false;
  }
  return true;
}

bool BoolOf(const json& doc, const char* key, bool& out) {
  auto it = doc.find(key);
  if (it == doc.end()) return false;
  if (!it->is_boolean()) {
    LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be boolean, but is %s", key, it->type_name());
    return false;
  }
  out = it->get<bool>();
  return true;
}

}  // namespace

QuantDesk::QuantDesk(StrategyManager* manager, IMsgPoster* poster)
    : manager_(manager), poster_(poster), quant_(manager ? manager->Quant() : nullptr) {
  list_ = new StrategyListCtrl(this);
  AddChild(list_);
  running_ = new StrategyRunning(this, manager_, Globals().clientLink);
  bar0_ = new SplitBar(kBarThickness, false, 0);
  AddChild(bar0_);
  monitorCtrl_ = new StrategyMonitor(this, manager_);
  AddChild(monitorCtrl_);
  bar1_ = new SplitBar(kBarThickness, true, 1);
  AddChild(bar1_);
  AddChild(running_);
  positions_ = new PositionMonitor(this, manager_, Globals().clientLink);
  AddChild(positions_);
  bar0_->SetListener(this);
  bar1_->SetListener(this);
  if (quant_) quant_->AddSpi(this);
  if (poster_) poster_->AddReceiver(this);
}

QuantDesk::~QuantDesk() {
  SetTimer(0);
  SaveConfig();
  if (quant_) quant_->RemoveSpi(this);
  if (poster_) poster_->RemoveReceiver(this);
  if (korvane::IMainShellApi* shell = Globals().mainShell) shell->RemoveLinkReceiver(static_cast<VLCtrl*>(this));
  if (g_quantDesk == this) g_quantDesk = nullptr;
  // The children go with the control part; the list's tree first, while the
  // manager's entries it points at still exist.
  for (VLCtrl* child : {static_cast<VLCtrl*>(positions_), static_cast<VLCtrl*>(running_), static_cast<VLCtrl*>(bar1_),
                        static_cast<VLCtrl*>(monitorCtrl_), static_cast<VLCtrl*>(bar0_), static_cast<VLCtrl*>(list_)}) {
    DelChild(child);
    delete child;
  }
}

// ---- Zone ----

void QuantDesk::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  LayoutChildren(int(width), unsigned(std::max(0.0f, height)), kBarThickness + layout_.nListLeft,
                 layout_.nListBottom);
}

void QuantDesk::OnZoneEvent(void* host, int64_t value1, int64_t) {
  if (value1 != 0) return;
  frameHost_ = host;
  monitorCtrl_->Charts().SetUserData(host);
}

void QuantDesk::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, QuantColour(kSlotPanelBack));
}

void QuantDesk::ApplyColours() {
  list_->ApplyColours();
  running_->ApplyColours();
  monitorCtrl_->Log(0)->ApplyColours();
  monitorCtrl_->Log(1)->ApplyColours();
  monitorCtrl_->ParamPane()->ApplyColours();
  positions_->ApplyColours();
  Redraw();
}

// ---- Layout ----

void QuantDesk::LayoutChildren(int width, unsigned height, int listRight, int runningHeight) {
  const int H = int(std::min<unsigned>(height, INT32_MAX));
  const int W = std::max(0, width);
  const int c = listRight;
  const int L = std::max(0, c - kBarThickness);
  layout_.nListLeft = L;
  list_->SetPos(0, 0);
  list_->SetSize(float(L), float(H));
  list_->LayoutTree();
  bar0_->SetPos(float(c - kBarThickness), 0);
  bar0_->SetSize(float(kBarThickness), float(H));

  const int P = positions_->Width();
  position_ = D2D_RECT_F{float(W - P), 0, float(W), float(H)};
  positions_->Place(W - P, 0, P, H);
  const int M = std::max(0, W - P - c - 1);
  if (monitorCtrl_->Charts().Enlarged()) {
    // One chart enlarged: the monitor fills the middle column.
    running_->Hide();
    bar1_->Hide();
    grid_ = D2D_RECT_F{float(c), 0, float(c), 0};
    monitor_ = D2D_RECT_F{float(c), 0, float(c + M), float(H)};
  } else {
    const int G = std::min(runningHeight, (3 * H) / 4);
    grid_ = D2D_RECT_F{float(c), 0, float(c + M), float(std::max(0, G))};
    if (G > 0) layout_.nListBottom = G;
    running_->SetGridHeight(layout_.nListBottom);
    running_->Show();
    running_->SetPos(float(c), 0);
    running_->SetSize(float(M), float(std::max(0, G)));
    bar1_->Show();
    bar1_->SetPos(float(c), float(std::max(0, G)));
    bar1_->SetSize(float(M), float(kBarThickness));
    const int monitorTop = std::max(0, G) + kBarThickness;
    monitor_ = D2D_RECT_F{float(c), float(monitorTop), float(c + M),
                          float(monitorTop + std::max(0, H - kBarThickness - G))};
  }
  monitorCtrl_->Place(int(monitor_.left), int(monitor_.top), int(monitor_.right - monitor_.left),
                      int(monitor_.bottom - monitor_.top));
  SaveLayoutSoon();
}

void QuantDesk::Relayout() {
  float w = 0, h = 0;
  GetSize(w, h);
  LayoutChildren(int(w), unsigned(h), kBarThickness + layout_.nListLeft, layout_.nListBottom);
  Redraw();
}

void QuantDesk::OnSplitMove(int barIndex, int distance) {
  float w = 0, h = 0;
  GetSize(w, h);
  int listWidth = layout_.nListLeft;
  int gridHeight = layout_.nListBottom;
  if (barIndex == 0) {
    listWidth = std::max(50, int(std::max<int64_t>(INT32_MIN, int64_t(layout_.nListLeft) - distance)));
    listWidth = std::min(listWidth, int(w * 0.5f));
  } else if (barIndex == 1) {
    gridHeight = std::max(50, int(std::max<int64_t>(INT32_MIN, int64_t(layout_.nListBottom) - distance)));
    gridHeight = std::min(gridHeight, int(h * 3 * 0.25f));
  } else {
    return;
  }
  LayoutChildren(int(w), unsigned(h), kBarThickness + listWidth, gridHeight);
  Redraw();
}

void QuantDesk::OnSplitEnd(int) { FlushPending(); }

// ---- The layout file ----

void QuantDesk::SaveLayoutSoon() {
  const auto now = std::chrono::steady_clock::now();
  if (!pendingSave_ && now - lastSave_ >= kSaveInterval) {
    SaveConfig();
    return;
  }
  if (pendingSave_) return;  // the timer runs
  pendingSave_ = true;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kSaveInterval - (now - lastSave_));
  if (!GetOwnerForm() || !SetTimer(unsigned(std::max<int64_t>(1, left.count())))) SaveConfig();
}

void QuantDesk::OnTimer() {
  SetTimer(0);
  FlushPending();
}

void QuantDesk::FlushPending() {
  if (pendingSave_) SaveConfig();
}

PanelLayout QuantDesk::Layout() const {
  PanelLayout out = layout_;
  out.bMulCharts = monitorCtrl_->Charts().Multi();
  out.dSizeRate = monitorCtrl_->ChartShare();
  out.nParall = running_->Parallel();
  out.nPosWidth = positions_->Width();
  out.bFold = positions_->Fold()->Folded();
  return out;
}

void QuantDesk::WriteLayout(json& doc) const {
  const PanelLayout now = Layout();
  doc["bMulCharts"] = now.bMulCharts;
  doc["nListLeft"] = now.nListLeft;
  doc["nListBottom"] = now.nListBottom;
  doc["nPosWidth"] = now.nPosWidth;
  doc["bFold"] = now.bFold;
  doc["dSizeRate"] = now.dSizeRate;
  doc["nParall"] = now.nParall;
}

void QuantDesk::ReadLayout(const json& doc) {
  layout_.nPosWidth = positions_->Width();
  layout_.bFold = positions_->Fold()->Folded();
  BoolOf(doc, "bMulCharts", layout_.bMulCharts);
  IntOf(doc, "nListLeft", layout_.nListLeft);
  IntOf(doc, "nListBottom", layout_.nListBottom);
  IntOf(doc, "nPosWidth", layout_.nPosWidth);
  BoolOf(doc, "bFold", layout_.bFold);
  auto rate = doc.find("dSizeRate");
  if (rate != doc.end()) {
    if (rate->is_number() && std::isfinite(rate->get<double>()))
      layout_.dSizeRate = rate->get<double>();
    else
      LogLine("QuantDesk.Config.pri: key \"dSizeRate\" skipped: type must be number, but is %s", rate->type_name());
  }
  IntOf(doc, "nParall", layout_.nParall);
  // Widths that would hide an area or run past any screen are taken back
  // to the defaults.
  if (layout_.nListLeft < 0) layout_.nListLeft = PanelLayout{}.nListLeft;
  if (layout_.nPosWidth < 0) layout_.nPosWidth = PanelLayout{}.nPosWidth;
  // Into their holders. The multi-chart flag goes in without the save a
  // change of it makes: the file is being read, its strategy keys are not
  // in the store yet.
  monitorCtrl_->Charts().SetMulti(layout_.bMulCharts);
  for (QQuantChartCtrl* holder : monitorCtrl_->Charts().Holders()) holder->multiChart = layout_.bMulCharts;
  monitorCtrl_->SetChartShare(layout_.dSizeRate);
  running_->SetParallel(layout_.nParall);
  running_->SetGridHeight(layout_.nListBottom);
  positions_->SetWidth(layout_.nPosWidth);
  positions_->Fold()->SetFolded(layout_.bFold);
}

bool QuantDesk::LoadConfig() {
  if (!manager_) return false;
  json doc;
  if (ConfigFile(manager_->InstallFolder()).Load(doc) != ConfigFile::Loaded::Read) return false;
  if (!doc.is_object() || doc.empty()) return false;
  ReadLayout(doc);
  manager_->ReadStrategies(doc);
  return true;
}

void QuantDesk::SaveConfig() {
  pendingSave_ = false;
  lastSave_ = std::chrono::steady_clock::now();
  if (!manager_) return;
  json doc = json::object();
  WriteLayout(doc);
  manager_->WriteStrategies(doc);
  ConfigFile(manager_->InstallFolder()).Save(doc);
}

// ---- Running strategies ----

void QuantDesk::RefreshRunning(bool withGrid) {
  if (withGrid && manager_) {
    std::vector<StrategyEntry*> current;
    manager_->GetCurrentList(current);
    SetRowCountScrolled(running_, unsigned(current.size()), true);
    const int row = manager_->IndexOfSelected();
    if (row >= 0) running_->SelectCell(row, 0);
    running_->SetSelectedRow(row);
    running_->Redraw();
  }
  monitorCtrl_->RebuildParamPane();
  auto& charts = monitorCtrl_->Charts();
  const auto& holders = charts.Holders();
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (!charts.Multi() && i > 0) break;
    if (holders[i]->Chart()) holders[i]->Chart()->Refresh(false);
  }
  monitorCtrl_->RefreshLogs(true);
  list_->RedrawLater();
}

void QuantDesk::SelectStrategyNode(int index) {
  if (!manager_) return;
  std::vector<StrategyEntry*> current;
  manager_->GetCurrentList(current);
  if (index < 0 || index >= int(current.size())) return;
  list_->SelectById(current[std::size_t(index)]->id);
}

// ---- Quant events ----

void QuantDesk::OnQuantNotify(const korvane::QuantEventHead* head, const void* data) {
  if (!head || !poster_) return;
  // The selected strategy is known here only by the store's atomic id; the
  // names and entries belong to the UI thread.
  const std::uint32_t id = head->Status.StrategyId;
  const bool selected = manager_ && id != 0 && manager_->SelectedId() == id;
  switch (head->EventType) {
    case korvane::kQuantBarsDone: {
      if (!selected) break;
      std::lock_guard<std::mutex> guard(lock_);
      if (refreshPermit_.exchange(false)) poster_->PostToUi(kMsgRefreshLogs, this, nullptr, 0);
      break;
    }
    case korvane::kQuantInfo:
      poster_->PostToUi(kMsgInfo, this, head, sizeof(*head));
      break;
    case korvane::kQuantLog:
      if (selected && data) poster_->PostToUi(kMsgLog, this, data, sizeof(korvane::QuantLogRecord));
      break;
    case korvane::kQuantPositions:
      poster_->PostToUi(kMsgPositions, this, head, sizeof(*head));
      break;
    case korvane::kQuantState:
      poster_->PostToUi(kMsgRunState, this, head, sizeof(*head));
      break;
    case korvane::kQuantReload:
      poster_->PostToUi(kMsgReload, this, head, sizeof(*head));
      break;
    case korvane::kQuantReport:
    case korvane::kQuantStages:
    case korvane::kQuantEquity:
    case korvane::kQuantTradeList:
      OnReportEvent(*head, data);
      break;
    default:
      break;
  }
}

// The blocks' records stay in QuantLink's keeping only while the event
// lasts (the next answer of that kind or the strategy's end frees them):
// they are copied here, and the posted block carries no records.
void QuantDesk::OnReportEvent(const korvane::QuantEventHead& head, const void* data) {
  if (!data) return;
  const bool combined = manager_ && manager_->CombinationMode();
  if (head.EventType == korvane::kQuantReport) {
    korvane::BacktestReport record;
    std::memcpy(&record, data, sizeof record);
    if (combined) {
      std::lock_guard<std::mutex> guard(lock_);
      combReports_.push_back(record);
    } else {
      WriteReportJson(&record, false);
    }
    poster_->PostToUi(kMsgReport, this, &record, sizeof record);
    return;
  }
  korvane::ReplyBlock block;
  std::memcpy(&block, data, sizeof block);
  switch (head.EventType) {
    case korvane::kQuantStages: {
      StageBlock copy = CopyStageBlock(block);
      if (combined) {
        std::lock_guard<std::mutex> guard(lock_);
        combStages_.push_back(std::move(copy));
      } else {
        WriteStageJson(&copy);
      }
      break;
    }
    case korvane::kQuantEquity: {
      EquityBlock copy = CopyEquityBlock(block, head.Status.StrategyId);
      if (combined) {
        std::lock_guard<std::mutex> guard(lock_);
        combEquity_.push_back(std::move(copy));
      } else {
        WriteCurveJson(&copy);
      }
      break;
    }
    default: {
      const OrderBlock copy = CopyOrderBlock(block);
      WriteOrderJson(&copy);
      break;
    }
  }
  block.Records = nullptr;
  const unsigned message = head.EventType == korvane::kQuantStages  ? kMsgStages
                           : head.EventType == korvane::kQuantEquity ? kMsgEquity
                                                                     : kMsgOrders;
  poster_->PostToUi(message, this, &block, sizeof block);
}

void QuantDesk::ClearCombination() {
  std::lock_guard<std::mutex> guard(lock_);
  combEquity_.clear();
  combReports_.clear();
  combStages_.clear();
}

std::size_t QuantDesk::BufferedReports() {
  std::lock_guard<std::mutex> guard(lock_);
  return combReports_.size();
}

std::size_t QuantDesk::BufferedStages() {
  std::lock_guard<std::mutex> guard(lock_);
  return combStages_.size();
}

std::size_t QuantDesk::BufferedEquities() {
  std::lock_guard<std::mutex> guard(lock_);
  return combEquity_.size();
}

template <typename Buffer, typename Merge>
bool QuantDesk::MergeWhenComplete(Buffer& buffer, Merge merge) {
  const std::size_t running = std::size_t(std::max(0, manager_->RunningCount()));
  std::lock_guard<std::mutex> guard(lock_);
  if (buffer.size() < running) return false;
  merge(buffer);
  buffer.clear();
  return true;
}

void QuantDesk::OnMessage(unsigned id, void* data) {
  if (!manager_) return;
  switch (id) {
    case kMsgRunState: {
      if (!data) return;
      korvane::QuantEventHead head;
      std::memcpy(&head, data, sizeof(head));
      const std::uint32_t strategy = head.Status.StrategyId;
      const char state = reinterpret_cast<const char*>(data)[165];
      if (strategy == 0) break;
      for (const auto& [partition, entries] : manager_->Lists())
        for (const auto& entry : entries)
          if (entry->id == strategy) entry->state = state;
      list_->RedrawLater();
      running_->Redraw();
      break;
    }
    case kMsgReload: {
      if (!data) return;
      korvane::QuantEventHead head;
      std::memcpy(&head, data, sizeof(head));
      const std::uint32_t strategy = head.Status.StrategyId;
      StrategyEntry* found = nullptr;
      if (strategy != 0)
        for (const auto& [partition, entries] : manager_->Lists())
          for (const auto& entry : entries)
            if (entry->id == strategy) found = entry.get();
      if (found) {
        found->state = kStateStopped;
        if (quant_) {
          quant_->OperateStrategy(strategy, 'P');
          const std::uint32_t fresh = quant_->CreateStrategy(found->modulePath, &found->config);
          manager_->SetEntryId(found, fresh);
          found->state = fresh != 0 ? kStateRunning : kStateStopped;
        }
      }
      list_->RedrawLater();
      running_->Redraw();
      break;
    }
    case kMsgLog: {
      if (!data) return;
      korvane::QuantLogRecord record;
      std::memcpy(&record, data, sizeof(record));
      manager_->AddLog(&record);
      if (record.Level == 'Y' || record.Level == 'E') monitorCtrl_->RefreshLogs(false);
      break;
    }
    case kMsgPositions:
      positions_->Refresh();
      break;
    case kMsgInfo: {
      std::vector<StrategyEntry*> current;
      manager_->GetCurrentList(current);
      SetRowCountScrolled(running_, unsigned(current.size()), true);
      running_->Redraw();
      break;
    }
    case kMsgEquity:
    case kMsgReport:
    case kMsgStages: {
      if (!data) return;
      const int page = id == kMsgEquity ? 0 : id == kMsgReport ? 1 : 2;
      if (!manager_->CombinationMode()) {
        ReloadReportPage(page);
        break;
      }
      bool merged = false;
      if (id == kMsgEquity) merged = MergeWhenComplete(combEquity_, [](const auto& b) { MergeCombEquity(b); });
      else if (id == kMsgReport) merged = MergeWhenComplete(combReports_, [](const auto& b) { MergeCombReport(b); });
      else merged = MergeWhenComplete(combStages_, [](const auto& b) { MergeCombStage(b); });
      if (merged) ReloadCombReportPage(page);
      break;
    }
    case kMsgOrders:
      if (data) ReloadReportPage(3);
      break;
    case kMsgRefreshLogs: {
      std::lock_guard<std::mutex> guard(lock_);
      monitorCtrl_->RefreshLogs(false);
      refreshPermit_.store(true);
      break;
    }
    default:
      break;
  }
}

}  // namespace quantdesk
