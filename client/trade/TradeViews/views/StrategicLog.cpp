#include "StrategicLog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "CellText.h"
#include "DataView.h"
#include "Format.h"
#include "GridCtrl.h"
#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/TradeRequestRecords.h"

namespace tradeviews {

TStrategicLog::TStrategicLog(std::uint8_t keepLight) : TDataInfo(keepLight) {
  SetViewType(kViewType);
  InitView(L"TStrategicLog", kColumns);
  if (grid_ != nullptr) grid_->DrawBorder = true;
  key_.SortColumn = 3;
}

TStrategicLog::~TStrategicLog() {
  if (DataViewExists()) GetDataView().RemoveView(this);
}

void TStrategicLog::InitView(const wchar_t* section, int columnCount) {
  TDataInfo::InitView(section, columnCount);
  if (grid_ != nullptr) {
    grid_->ColumnDrag = true;
    grid_->FixedCols = 0;
  }
  LoadColumns();
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TStrategicLog::ApplySkin() { TDataInfo::ApplySkin(); }

void TStrategicLog::UpdateRows(const void*) { FillRows(GetTopRow()); }

void TStrategicLog::SetFilter(const korvane::TAccountFilterRecord* record) {
  hasFilter_ = record != nullptr;
  filter_ = record != nullptr ? *record : korvane::TAccountFilterRecord{};
  // The log has no server table: the data view sends nothing for it.
  GetDataView().QueryTable(TableName(), nullptr, 0);
  RefreshHeader();
  RefreshColumnLists();
  ApplyColumnWidths();
}

void TStrategicLog::ShowStrategy(const korvane::TExt2Data* row) {
  if (row == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lines_.lock);
    lines_.Clear();
    current_ = *row;
  }
  korvane::TExt2SubReq request{};
  // A single account's filter names the order's owner; a group or no
  // filter leaves the server to find it by its id.
  if (hasFilter_ && filter_.Kind == 0) {
    std::memcpy(request.Sign, row->Insert.Sign, sizeof request.Sign);
    std::memcpy(request.UserNo, row->Insert.UserNo, sizeof request.UserNo);
    request.Sign[sizeof request.Sign - 1] = '\0';
    request.UserNo[sizeof request.UserNo - 1] = '\0';
  }
  request.RecordId = std::uint32_t(row->RecordId);
  std::uint32_t requestId = 0;
  if (korvane::IClientLink* link = TradeLink()) link->SendTrade304C(&request, &requestId);
  FillRows(-1);
}

void TStrategicLog::AddReportLog(const void* record) {
  if (record == nullptr) return;
  korvane::TExt2LogData line;
  std::memcpy(&line, record, sizeof line);
  std::lock_guard<std::mutex> guard(lines_.lock);
  if (line.RecordId == std::uint32_t(current_.RecordId)) lines_.Add(&line);
}

std::uint32_t TStrategicLog::ShownId() {
  std::lock_guard<std::mutex> guard(lines_.lock);
  return std::uint32_t(current_.RecordId);
}

int TStrategicLog::LineCount() {
  std::lock_guard<std::mutex> guard(lines_.lock);
  return lines_.Count();
}

void TStrategicLog::FillRows(int) {
  if (grid_ == nullptr) return;
  // The shown lines are copied under the lock and drawn after it: the
  // grid's calls come back here (a row count that moves the scroll refills
  // through its notice) and the reader holds the data view's lock while it
  // waits for this one. A line that arrives between the count and the copy
  // starts again; its own refresh is posted in any case.
  using Line = std::array<std::uint8_t, TLogContainer::kRowSize>;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int count = LineCount();
    grid_->SetRowCount(count + 1);
    const int top = GetTopRow();
    const int visible = GetVisibleRowCount();
    std::vector<Line> shown;
    {
      std::lock_guard<std::mutex> guard(lines_.lock);
      if (lines_.Count() != count) continue;
      for (int r = top + 1; r <= top + visible - 1; ++r) {
        const int index = count - r;
        if (index < 0 || index >= count) break;
        shown.emplace_back();
        std::memcpy(shown.back().data(), lines_.At(std::uint32_t(index)), TLogContainer::kRowSize);
      }
    }
    grid_->Updating = true;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        TGridCellData cell;
        RowCell(cell, top + 1 + int(i), int(c));
        GetCellData(shown[i].data(), columns_[c].id, cell);
        grid_->SetCell(cell);
      }
    }
    grid_->Updating = false;
    break;
  }
  grid_->RedrawLater();
}

void TStrategicLog::GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {
  if (record == nullptr) return;
  korvane::TExt2LogData line;
  std::memcpy(&line, record, sizeof line);
  if (columnId == 0) {
    SetCellText(cell, std::to_wstring(std::int32_t(line.Seq)));
  } else if (columnId == 1) {
    std::wstring text;
    Utf8ToWstring(FieldText(line.Text).c_str(), text);
    SetCellText(cell, text);
  }
}

void TStrategicLog::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  // Scrolling refills from the lines held: there is no table to ask.
  if (type == 8) {
    FillRows(-1);
    return;
  }
  TDataInfo::OnNotify(type, a, b, c);
}

void TStrategicLog::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 0);
    grid_->SetSize(w, h);
    // The line's text takes the room the number leaves.
    if (grid_->ColCount == 2)
      grid_->SetColumnWidth(1, std::max(grid_->GetColumnWidth(1), int(w) - grid_->GetColumnWidth(0) - 20));
  }
  FillRows(-1);
}

}  // namespace tradeviews
