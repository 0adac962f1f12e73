// The quant panel: the strategy list on the left, split bar 0, the middle
// column (the running-strategy grid above split bar 1 and the strategy
// monitor below it) and the strategy position monitor on the right. It is
// the zone "QuantDesk" that the main window sizes, QuantDesk's one receiver
// of QuantLink's quant events and the owner of the layout keys of
// QuantDesk.Config.pri (written with the store's strategy keys).
//
// The layout values live in their holders: the grid holds nListBottom and
// nParall, the monitor dSizeRate and its chart set bMulCharts, the position
// monitor its width nPosWidth and its fold control bFold.
//
// Threads: OnQuantNotify runs on QuantLink's threads under its callback
// lock; it reads only the store's atomics (the selected id) and the refresh
// permit, and copies the event and posts it; everything else runs on the
// UI thread.
#pragma once
#include <chrono>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "MsgPoster.h"
#include "ReportData.h"
#include "SplitBar.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/VornLib.h"

namespace quantdesk {

class StrategyManager;
class PositionMonitor;
class StrategyListCtrl;
class StrategyMonitor;
class StrategyRunning;

// UI-thread messages of the panel.
enum : unsigned {
  kMsgRunState = 2025,
  kMsgLog = 2026,
  kMsgPositions = 2027,
  kMsgInfo = 2028,
  kMsgEquity = 2029,
  kMsgReport = 2030,
  kMsgStages = 2031,
  kMsgOrders = 2032,
  kMsgRefreshLogs = 2033,
  kMsgReload = 2036,
};

// The layout values and their defaults.
struct PanelLayout {
  int nListLeft = 200;
  int nListBottom = 390;
  int nPosWidth = 260;
  bool bFold = false;
  bool bMulCharts = false;
  double dSizeRate = 0.5;
  int nParall = 2;
};

class QuantDesk : public VLCtrlZone, public VLCtrl, public SplitBarSpi, public korvane::IQuantSpi, public IMsgCtrl {
 public:
  // The manager and QuantLink (the manager's; may be null) must outlive the
  // panel; so must the poster.
  QuantDesk(StrategyManager* manager, IMsgPoster* poster);
  ~QuantDesk() override;
  // Before the plug-in ends: no more QuantLink events, no more posts.
  void LeavePluginHosts();

  // ---- Zone ----
  void SetZoneSize(float width, float height) override;
  // Keeps the frame host the main window gives (value1 0): the monitor's
  // charts get it as their user data.
  void OnZoneEvent(void* host, int64_t value1, int64_t value2) override;
  const wchar_t* GetZoneName() override { return L"QuantDesk"; }
  VLCtrl* GetCtrl() override { return this; }
  void* FrameHost() const { return frameHost_; }

  // ---- Quant events (QuantLink's threads) and UI messages ----
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override;
  void OnMessage(unsigned id, void* data) override;

  // ---- Split bars ----
  void OnSplitMove(int barIndex, int distance) override;
  void OnSplitEnd(int barIndex) override;

  // ---- Offered to the rest of QuantDesk (UI thread) ----
  // True when the file was read and held an object with keys; its layout
  // keys then hold and the manager has read its strategy keys.
  bool LoadConfig();
  // Writes the file now (layout and strategy keys).
  void SaveConfig();
  void LayoutChildren(int width, unsigned height, int listRight, int runningHeight);
  void Relayout();
  void RefreshRunning(bool withGrid);
  void SelectStrategyNode(int index);
  // Empties the three combination buffers (the combination window's tab
  // changes and export, before they ask for new answers).
  void ClearCombination();
  // The buffered answers of the combination report (tests).
  std::size_t BufferedReports();
  std::size_t BufferedStages();
  std::size_t BufferedEquities();
  // The theme changed: the palette holds the new colours.
  void ApplyColours();

  StrategyManager* Manager() const { return manager_; }
  IMsgPoster* Poster() const { return poster_; }
  StrategyListCtrl* List() const { return list_; }
  SplitBar* Bar(int index) const { return index == 0 ? bar0_ : bar1_; }
  StrategyRunning* Running() const { return running_; }
  StrategyMonitor* Monitor() const { return monitorCtrl_; }
  PositionMonitor* Positions() const { return positions_; }
  // The layout values as the children hold them.
  PanelLayout Layout() const;
  // Whether a log refresh may be posted (no 2033 outstanding).
  bool RefreshPermit() const { return refreshPermit_.load(); }
  // The areas of the grid, the monitor and the position monitor, panel
  // coordinates (left, top, right, bottom).
  D2D_RECT_F GridRect() const { return grid_; }
  D2D_RECT_F MonitorRect() const { return monitor_; }
  D2D_RECT_F PositionRect() const { return position_; }

  // The layout keys into a document (the store adds its keys beside them).
  void WriteLayout(nlohmann::json& doc) const;
  void ReadLayout(const nlohmann::json& doc);

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnTimer() override;

 private:
  // The layout pass's write: now when the last one is 500 ms old, else once
  // the timer runs out.
  void SaveLayoutSoon();
  void FlushPending();

  StrategyManager* manager_;
  IMsgPoster* poster_;
  korvane::IQuantApi* quant_;
  StrategyListCtrl* list_;
  SplitBar* bar0_;
  StrategyMonitor* monitorCtrl_;
  SplitBar* bar1_;
  StrategyRunning* running_;
  PositionMonitor* positions_;
  // The quant events of the report data (QuantLink's threads).
  void OnReportEvent(const korvane::QuantEventHead& head, const void* data);
  // A combination buffer full for the running strategies: merged and
  // emptied under the lock; true when it was.
  template <typename Buffer, typename Merge>
  bool MergeWhenComplete(Buffer& buffer, Merge merge);

  std::mutex lock_;  // the panel lock: the refresh permit's changes and the combination buffers
  std::vector<EquityBlock> combEquity_;
  std::vector<korvane::BacktestReport> combReports_;
  std::vector<StageBlock> combStages_;
  std::atomic<bool> refreshPermit_{true};
  PanelLayout layout_;
  D2D_RECT_F grid_{}, monitor_{}, position_{};
  void* frameHost_ = nullptr;
  bool pendingSave_ = false;
  std::chrono::steady_clock::time_point lastSave_{};
};

// The one panel of the process: set by the panel factory, cleared by the
// panel's destructor.
extern QuantDesk* g_quantDesk;

}  // namespace quantdesk
