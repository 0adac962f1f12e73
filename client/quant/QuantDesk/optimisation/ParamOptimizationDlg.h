// The optimisation dialog: follows one running optimisation (strategy name,
// combinations done of the total, the progress bar, pause and resume),
// lists the results when the last combination is done, ranked by the six
// weights through the store, and opens one result's report or exports the
// list as CSV. Every way of closing stops the optimisation in QuantLink and
// empties the store's results.
//
// Threads: QuantLink's progress events reach ParamProgressCtrl on
// QuantLink's threads; it copies their 8 bytes and posts them through the
// poster; everything else runs on the UI thread. The control leaves
// QuantLink and the poster before it goes, so nothing reaches it after.
#pragma once
#include <atomic>
#include <string>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "DlgButton.h"
#include "MsgPoster.h"
#include "OptimisationCsv.h"
#include "OptimisationHost.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

class ParamOptimizationDlg;
class ReportFrm;
using ParamOptimizationButton = DlgButton;

enum : unsigned { kMsgOptimiseProgress = 2034, kMsgOptimiseDone = 2035 };
inline constexpr std::int32_t kOptimiseProgressEvent = 15;

class ParamProgressBar : public VLCtrl {
 public:
  void SetProgress(int percent);
  int Progress() const { return progress_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  int progress_ = 0;  // 0 to 100
};

class ParamProgressCtrl;

class PlayStopButton : public VLCtrl {
 public:
  explicit PlayStopButton(ParamProgressCtrl* owner) : owner_(owner) {}
  bool Paused() const { return paused_; }
  void Toggle();

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  ParamProgressCtrl* owner_;
  bool paused_ = false;
};

class ParamOptimizationGrid : public VCGridCtrl, public VCCallback {
 public:
  enum : unsigned { kItemReport = 0, kItemExport = 1 };
  explicit ParamOptimizationGrid(ParamOptimizationDlg* dialog);
  ~ParamOptimizationGrid() override;
  void OnResultCell(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void OnMenuCommand(void* sender, unsigned id);
  // The rows follow the store's result list.
  void Refresh();
  VCMenu& Menu() { return menu_; }

 protected:
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  ParamOptimizationDlg* dialog_;
  VCMenu menu_;
  std::wstring cells_[kResultColumns];
};

class ParamResultSortCtrl : public VLCtrl {
 public:
  static constexpr float kEditX[6] = {93, 221, 316, 444, 612, 790};
  explicit ParamResultSortCtrl(ParamOptimizationDlg* dialog);
  // Shows the store's weights (truncated).
  void ShowWeights();
  // Ranks the results by the typed weights; with `clicked` a refusal shows
  // text 280. False when refused.
  bool Apply(bool clicked);
  NumEdit* WeightEdit(int i) const { return edits_[i]; }
  DlgButton* ApplyButton() const { return apply_; }
  void Layout(float width);

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  ParamOptimizationDlg* dialog_;
  NumEdit* edits_[6] = {};
  DlgButton* apply_ = nullptr;
};

class ParamProgressCtrl : public VLCtrl, public korvane::IQuantSpi, public IMsgCtrl {
 public:
  ParamProgressCtrl(ParamOptimizationDlg* dialog, std::int32_t total);
  ~ParamProgressCtrl() override;

  // QuantLink's threads: copies a progress event and posts it.
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override;
  void OnMessage(unsigned id, void* data) override;
  // Pause ('S') or resume ('R').
  void SendControl(char letter);
  std::int32_t Done() const { return done_; }
  std::int32_t Total() const { return total_; }
  const std::wstring& Name() const { return name_; }
  ParamProgressBar* Bar() const { return bar_; }
  PlayStopButton* PlayButton() const { return play_; }
  void Layout(float width);

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  ParamOptimizationDlg* dialog_;
  std::wstring name_;
  std::int32_t done_ = 0;
  std::int32_t total_;
  ParamProgressBar* bar_;
  PlayStopButton* play_;
  IMsgPoster* poster_;
  korvane::IQuantApi* quant_;
};

class ParamOptimizationCtrl : public VLCtrl {
 public:
  ParamOptimizationCtrl(ParamOptimizationDlg* dialog, std::int32_t total);
  void Layout();
  ParamProgressCtrl* Progress() const { return progress_; }
  ParamResultSortCtrl* Sorter() const { return sorter_; }
  ParamOptimizationGrid* Grid() const { return grid_; }

 private:
  ParamProgressCtrl* progress_;
  ParamResultSortCtrl* sorter_;
  ParamOptimizationGrid* grid_;
};

class ParamOptimizationDlg : public BaseDlg {
 public:
  ParamOptimizationDlg(VLForm* owner, OptimisationHost host, std::int32_t combinations);
  ~ParamOptimizationDlg() override;

  const OptimisationHost& Host() const { return host_; }
  void OnButton(DlgButton* button, DlgButton::Action action);
  // Stops the optimisation ('P') and empties the results, once.
  void StopOptimisation();
  // Menu items of the grid.
  void OpenReport();
  void ExportCsv();

  ParamOptimizationCtrl* Body() const { return body_; }
  DlgButton* OkButton() const { return ok_; }
  DlgButton* CancelButton() const { return cancel_; }

 protected:
  void InitCtrls() override;
  void OnClose() override { StopOptimisation(); }
  char OnCloseQuery() override;

 private:
  OptimisationHost host_;
  std::int32_t combinations_;
  bool stopped_ = false;
  ParamOptimizationCtrl* body_ = nullptr;
  DlgButton* ok_ = nullptr;
  DlgButton* cancel_ = nullptr;
  StaticCtrl* note_ = nullptr;
};

// The optimisation dialog's report window (null until first opened), and
// its end (the plug-in's end and tests).
ReportFrm* OptimisationReportWindow();
void CloseOptimisationReportWindow();

}  // namespace quantdesk
