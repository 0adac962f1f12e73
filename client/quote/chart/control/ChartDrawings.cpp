// The chart's side of its drawings: the store's lists by key, erasing the
// drawings of one key, of every key or of this chart, the control-point
// dialog of a shape's point, and the small operations the facade and the
// drawing layer call (refresh, tool-bar tool, the host's notice). UI thread.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "DrawToolsHolder.h"
#include "KLineControl.h"
#include "ShapeManagerLink.h"
#include "ShapeStore.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
namespace {

constexpr std::uint64_t kDrawingDay = 1000000000ULL;

// The dialog's value text (UTF-16 units, one wide character each) as a
// number. The record is packed: its text is copied out before it is read.
double RecordValue(const korvane::ControlPointRecord& record) {
  char16_t units[101] = {};
  std::memcpy(units, record.Value, sizeof record.Value);
  wchar_t wide[101] = {};
  for (int i = 0; i < 100 && units[i]; ++i) wide[i] = static_cast<wchar_t>(units[i]);
  return std::wcstod(wide, nullptr);
}

}  // namespace

void KLineControl::SetKeyShapes(const std::string& key, ShapeList shapes) { mapKeyShapes[key] = std::move(shapes); }

void KLineControl::RemoveAllDrawings() {
  drawLayer_->Clear();
  char own[201] = {};
  GetShapeKey(own, sizeof own);
  for (auto& [key, shapes] : mapKeyShapes) {
    if (key == own) continue;
    for (const ShapePtr& shape : shapes) shape->Deleted = 1;
  }
  RequestRefresh(false);
}

void KLineControl::RemoveKeyDrawings(const std::string& key) {
  char own[201] = {};
  GetShapeKey(own, sizeof own);
  if (key == own) drawLayer_->Clear();
  auto found = mapKeyShapes.find(key);
  if (found != mapKeyShapes.end())
    for (const ShapePtr& shape : found->second) shape->Deleted = 1;
  RequestRefresh(false);
}

void KLineControl::DeleteAllDrawings() {
  if (!pChart_) return;
  if (pChart_->IsMultiChart() && !pChart_->IsActiveChart()) return;
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
  // Nothing is erased without the user's yes.
  if (!box || box->Show(GetOwnerForm(), Text(453), Text(137), nullptr, korvane::kBoxOkCancel, nullptr, 0) !=
                  korvane::kBoxFirst)
    return;
  drawLayer_->Clear();
  RequestRefresh(false);
  RedrawLater();
  if (pChart_) pChart_->ChartChanged(false);
}

void KLineControl::ShowPointDialog(int h) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IGriperSetting* dialog = panels ? panels->CreateGriperSetting(GetOwnerForm()) : nullptr;
  if (!dialog) return;
  // The period's name: the period texts 198-201 carry the period's length.
  std::wstring period;
  if (axis_.kind == 'D') {
    period = Text(202);
  } else if (axis_.kind == 'T') {
    period = Text(203);
  } else {
    const int p = pChart_ ? pChart_->GetPeriodId() : 0;
    if (p >= 198 && p <= 201)
      period = FormatLangText(p, {PeriodLength()});
    else if (p >= 202)
      period = Text(p);
  }
  const std::wstring title = FormatLangText(414, {period.c_str()});
  dialog->SetTitle(title.c_str());
  drawings_.nPointDialogIndex = h;
  if (korvane::ControlPointRecord* record = dialog->GetRecord())
    FillBarInfo(*record, drawLayer_->GetSelectedPoint(h));
  dialog->SetCallback(this, &KLineControl::OnBarInfoRequest);
  dialog->Show();
  if (pChart_) pChart_->ChartChanged(false);
}

void KLineControl::ApplyPointEdit(int index, korvane::ControlPointRecord* record) {
  if (!record || index < 0) return;
  const int count = axis_.BarCount();
  const bool days = PeriodKind() == 'D';
  std::uint64_t time = 0;
  if (index > count - 1) {
    // Past the loaded bars: the time the contract's sessions give that
    // many periods after the newest shown bar.
    korvane::IClientLink* link = Context().clientLink;
    if (!link || count == 0) return;
    const int last = std::min(std::max(axis_.lastBar, 0), count - 1);
    std::uint32_t periods = static_cast<std::uint32_t>(index - last);
    time = link->OffsetBars(axis_.Code(), PeriodKind(), static_cast<std::uint32_t>(PeriodLength()),
                            axis_.BarAt(last).DateTimeStamp, &periods, PeriodNatural());
  } else {
    const korvane::CltHisQuoteData& bar = axis_.BarAt(index);
    time = days ? std::uint64_t(bar.TradeDate) * kDrawingDay : bar.DateTimeStamp;
  }
  const bool exactDay = drawLayer_->SelectedIsCopy() && (axis_.kind == 'D' || drawLayer_->IsSelectedDayShape());
  ShapePoint point;
  point.Tm = time;
  point.X = axis_.TimeToIndex(time, nullptr, exactDay);
  point.Y = RecordValue(*record);
  drawLayer_->SetSelectedPoint(drawings_.nPointDialogIndex, point);
  FillBarInfo(*record, point);
  RedrawLater();
}

void KLineControl::EditToolDefaults() {
  drawLayer_->EditToolDefaults();
  RedrawLater();
}

void KLineControl::SetToolBarTool(int tool) {
  if (IsVisible()) nToolBarTool = tool;
}

void KLineControl::OpenContract(const char* contract, char periodKind, int periodValue, char chartKind) {
  if (!pChart_ || !contract || !*contract) return;
  const char kind = chartKind == 'D' ? 'M' : periodKind;
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TContractEntry* found = nullptr;
  if (link && link->GetContracts("", contract, &found, 1, false) >= 1 && found &&
      std::strncmp(found->ContractNo, contract, sizeof found->ContractNo) == 0)
    pChart_->SetContract(found, kind, periodValue, chartKind, false, true, true, 1);
  else
    pChart_->SetContractId(contract, kind, periodValue, chartKind, false, true, true, 1);
  if (pChart_ && pChart_->spi()) pChart_->spi()->OnContractChanged(contract);
}

void KLineControl::OpenShapeManager() {
  // What this chart drew since its last store is listed too.
  LoadShapes();
  ShapeManagerLink& link = ShapeManagerLink::Instance();
  link.Open(this);
  link.Fill(mapKeyShapes);
}

void KLineControl::NotifyLayoutChanged() {
  if (pChart_) pChart_->ChartChanged(false);
}

}  // namespace quoteboard
