// QQuantChartCtrl: the holder of one QuoteBoard chart (kind 1) inside the
// strategy monitor, and that chart's QChartSpi. The holders of one monitor
// share a ChartHolderList with the multi-chart and maximised state; the
// monitor itself is reached through ChartMonitorSpi. UI thread only.
#pragma once
#include <vector>

#include "korvane/QuoteBoardApi.h"

class VLCtrl;
class VLCtrlZone;

namespace quantdesk {

class QQuantChartCtrl;

// What a holder asks of the monitor it belongs to.
class ChartMonitorSpi {
 public:
  // Multi-chart mode on every chart holder, then the frame's settings saved.
  virtual void SetMultiCharts(bool on) = 0;
  // Refreshes the holders; with multi-chart mode off only the first chart shows.
  virtual void UpdateCharts() = 0;

 protected:
  ~ChartMonitorSpi() = default;
};

// Owned by the monitor: its holders in order.
struct ChartHolderList {
  std::vector<QQuantChartCtrl*> holders;
  bool multiChart = false;
  bool maximised = false;
  QQuantChartCtrl* lastMaximised = nullptr;
};

class QQuantChartCtrl final : public korvane::QChartSpi {
 public:
  // Asks the quote plug-in's factory (QuoteBoard's, from the globals when
  // null) for a chart of kind 1 and holds it; the monitor adds Chart()'s
  // control to itself. Without a factory the holder holds no chart.
  QQuantChartCtrl(VLCtrlZone* client, ChartMonitorSpi* monitor, ChartHolderList* list,
                  korvane::IQuoteBoardFactoryApi* board = nullptr);
  ~QQuantChartCtrl();
  QQuantChartCtrl(const QQuantChartCtrl&) = delete;
  QQuantChartCtrl& operator=(const QQuantChartCtrl&) = delete;

  korvane::QChartCtrlApi* Chart() const { return chart_; }
  VLCtrl* ChartCtrl() const;
  bool multiChart = false;
  bool active = false;

  // ---- QChartSpi ----
  void OnChartEnter() override {}
  void PrevContract() override {}
  void NextContract() override {}
  bool IsSidePanelShown() override { return false; }
  int GetSidePanelDepth() override { return 1; }
  bool IsSidePanelAlt() override { return false; }
  void SetSidePanel(int) override {}
  int ChartChanged(bool) override { return 0; }
  bool IsActiveChart() override;
  void SetActiveChart(bool) override;
  int GetPlateOption() override { return 0; }
  void SetPlateOption(int) override {}
  void OnKeyF3() override {}
  void OnKeyF4() override {}
  void OnKeyF6() override {}
  void Reserved15() override {}
  bool IsMultiChart() override { return multiChart; }
  void ToggleMaximize() override;
  void ApplyPeriod(char, char, int) override {}
  void ApplyIndicatorToAll(const wchar_t*) override {}
  void SetMultiChart(bool on) override;
  void BroadcastCursor(std::uint64_t, int, double, int) override {}
  void SetCursorSyncAll(bool) override {}
  void ZoomAll(bool) override {}
  void OnSkinChanged() override {}
  void OnMenu211() override {}
  void OnCtrlM() override {}
  void OnCtrlX() override {}
  bool IsMaximized() override { return false; }
  int RefreshKline() override { return 0; }
  void OnContractChanged(const char*) override {}
  void SetIconChoice(int) override {}
  int GetIconChoice() override { return 0; }
  void SetChartCount(int, bool) override {}
  void GetReviewContract(char* out21) override;

 private:
  bool BothMultiChart() const { return multiChart && list_ && list_->multiChart; }

  korvane::IQuoteBoardFactoryApi* board_;
  korvane::QChartCtrlApi* chart_ = nullptr;
  ChartMonitorSpi* monitor_;
  ChartHolderList* list_;
};

}  // namespace quantdesk
