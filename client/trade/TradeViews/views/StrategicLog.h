// TStrategicLog: the log of one strategy order, newest line first. It shows
// no server table: ShowStrategy asks the server once (0x304C) for the
// chosen order's log and keeps the lines that arrive (trade event 3) in its
// own container, one per line number. It lives inside the strategy-order
// view, which registers it with the data view as the one strategy log view.
// Lines arrive on ClientLink's reader thread (AddReportLog, under the
// container's lock, itself inside the data view's); everything else runs on
// the UI thread, which holds the container's lock only to copy, never
// across a grid, data-view or ClientLink call.
#pragma once
#include <cstdint>

#include "LogContainer.h"
#include "View.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/TradeViewsApi.h"

namespace tradeviews {

class TStrategicLog : public TDataInfo {
 public:
  explicit TStrategicLog(std::uint8_t keepLight);
  ~TStrategicLog() override;

  static constexpr int kViewType = 21;
  static constexpr int kColumns = 2;

  void ApplySkin() override;
  void UpdateRows(const void* rows) override;
  void InitView(const wchar_t* section, int columnCount) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  // Reader thread: a line of the shown order goes into the container.
  void AddReportLog(const void* record) override;

  // Empties the log, asks for the row's log and shows the empty log; the
  // row is copied. Null does nothing.
  void ShowStrategy(const korvane::TExt2Data* row);
  // The id of the strategy order whose log is shown (0: none).
  std::uint32_t ShownId();
  int LineCount();

 protected:
  void MsgSize(float w, float h) override;

 private:
  korvane::TAccountFilterRecord filter_{};
  bool hasFilter_ = false;
  korvane::TExt2Data current_{};  // guarded by lines_.lock
  TLogContainer lines_;
};

}  // namespace tradeviews
