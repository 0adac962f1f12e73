// TStrategicInfo: the trader's strategy orders (algorithm orders the server
// runs: it sends their child orders and logs what it did), one row per
// order of the server's table of row kind 28 (TExt2Data rows). Three
// buttons under the grid suspend, resume or cancel the selected order, the
// context menu does it for all of them, and the log of the order last
// clicked shows in a TStrategicLog under the buttons. The factory makes it
// for view type 14. UI thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SpdSubDetail.h"
#include "View.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/TradeTabApi.h"
#include "korvane/TradeViewsApi.h"

class VCMenu;
class VCButton;

namespace tradeviews {

class TStrategicLog;

// The factory's maker of view type 14, set at start-up.
void RegisterStrategyViews();

// "HH:MM:SS" of a time of day given as the number HHMMSS.
std::wstring FormatTimeOfDay(std::uint32_t hhmmss);

class TStrategicInfo : public TDataInfo {
 public:
  explicit TStrategicInfo(std::uint8_t keepLight);
  ~TStrategicInfo() override;

  static constexpr int kViewType = 20;
  static constexpr int kColumns = 17;
  enum Button : int { kResume = 0, kSuspend = 1, kCancel = 2 };

  void ApplySkin() override;
  void ApplyFilter() override;
  void UpdateRows(const void* rows) override;
  void InitView(const wchar_t* section, int columnCount) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnCellDblClick(std::int64_t packedCell) override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // The filter entries ApplyFilter sends: none without a filter, else the
  // "^" key of the account or group as type-2 entries of 100 characters.
  std::vector<korvane::TTableConfigItem> BuildTableFilter() const;
  // Suspend 'S', resume 'R' or cancel 'C' one order (the row's id) or all
  // orders of the filter's account (id 0).
  void SendAction(const korvane::TExt2Data* row, char action, bool all);
  std::wstring FormatParams(const korvane::TExt2Data& row) const;
  std::wstring FormatOrderPrice(const korvane::TExt2Data& row) const;
  void OnMenuCommand(unsigned int id);
  void OnActionButton(int button);

  TStrategicLog* LogView() const { return log_; }
  // The child orders' panel: made on the first double click, null before.
  TSpdSubDetail<korvane::TExt2Data>* Detail() const { return detail_.get(); }
  VCMenu* Menu() const { return menu_.get(); }
  VCButton* ActionButton(int button) const { return buttons_[button]; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class Sink;
  void BuildMenu();
  void Export();
  const korvane::TExt2Data* RowAt(int gridRow) const;
  // The order the grid row showed when its cells were last built, as the
  // page holds it now; none when the page no longer holds it.
  const korvane::TExt2Data* ShownRowAt(int gridRow) const;

  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<Sink> sink_;
  korvane::TAccountFilterRecord filter_{};  // the view's own copy
  bool hasFilter_ = false;
  VCButton* buttons_[3] = {};
  TStrategicLog* log_ = nullptr;  // a child control, owned
  // Owned: its frame and child list go with the view.
  std::unique_ptr<TSpdSubDetail<korvane::TExt2Data>> detail_;
  // The strategy-order id each grid row shows, as its cells were last
  // built: a page can replace the rows without the cells (while the view
  // is hidden, or away from the grid's top row), and a button acts on the
  // order the selected row shows.
  std::map<int, std::uint32_t> shownIds_;
};

}  // namespace tradeviews
