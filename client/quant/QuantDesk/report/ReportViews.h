// The report windows: the back-test report of the selected strategy (four
// tabs: equity curve, summary, stage statistics, orders), the combination
// report of the current partition's running strategies (three tabs), and
// the optimisation dialog's own report window (no tabs, no export button).
// Each is a FuncPanels frame of 720 x 550 holding a report control: its tab
// strip asks QuantLink for the data behind a tab, the quant panel writes
// the page's data file when the answer arrives and then shows the page.
//
// There is no embedded browser: FuncPanels' explorer opens a page in the
// desktop's browser, and only when it is not the page this window opened
// last. Each page re-reads its data file every 2 s and redraws when it
// changed, so a new answer shows without another browser tab.
//
// UI thread only.
#pragma once
#include <string>

#include "QTabCtrl.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/VornLib.h"

namespace quantdesk {

class DlgButton;
class ReportFrm;
class CombReportFrm;

// The page's data file: the base name with ".json" ("ReporInfo" and
// "CombReporInfo" name "ReportInfo" and "CombReportInfo").
std::string DataNameOf(const std::string& page);
// The exported name of a page folder entry: the four pages by texts 19 to
// 22 (made safe as one file name) + ".html", every other name unchanged.
std::string ExportFileName(const std::string& name);
std::string CombExportFileName(const std::string& name);

// The browser area of a report window.
class WebCtrl : public VLCtrl {
 public:
  WebCtrl() = default;
  ~WebCtrl() override = default;

  // Lets FuncPanels (when present) make the explorer inside this control.
  void MakeExplorer(korvane::IFuncFactory* funcPanels);
  korvane::IExplorer* Explorer() const { return explorer_; }
  // The page to open for `path`: itself when its folder is local and
  // writable; otherwise its copy in the private page folder, beside the
  // scripts (copied once) and the data file.
  std::string PrepareLocalCopy(const std::string& path);
  // Opens the page unless it is the page this window opened last.
  void Navigate(const std::string& path);
  const std::wstring& LastPage() const { return last_; }

  bool busy = false;  // an export runs: answers rewrite files, pages stay

 private:
  korvane::IExplorer* explorer_ = nullptr;
  std::wstring last_;
};
using CombWebCtrl = WebCtrl;

// What the two report controls share: the frame content, the tab strip,
// the web control and the export button.
class ReportCtrlBase : public VLCtrl, public korvane::IBaseCtrl, public ITabSpi {
 public:
  ReportCtrlBase(int tabCount, bool tabsHidden);
  ~ReportCtrlBase() override;

  // ---- Frame content ----
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return this; }
  // The frame's end (kFrameMsgClose): the content goes with it.
  void OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) override;
  void OnTabSelect(int controlId, int tabId) override { OnTabChange(controlId, tabId); }

  // Builds the tab strip, the web control with its explorer and the
  // export button.
  void CreateCtrls();
  void Layout();
  virtual void OnTabChange(int stripId, int tabId) = 0;
  virtual void OnExportClick() = 0;
  virtual korvane::IBaseFrm* HostFrame() const = 0;

  QTabCtrl* Tabs() const { return tabs_; }
  WebCtrl* Web() const { return web_; }
  DlgButton* ExportButton() const { return export_; }
  bool TabsHidden() const { return tabsHidden_; }
  // The explorer's rectangle of the last layout (x, y, width, height).
  const float* ExplorerRect() const { return explorerRect_; }

 protected:
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {}
  // Copies the page folder into the folder the user picks (proposed name
  // given), pages renamed by `rename`; the busy flag is set meanwhile.
  void Export(const std::wstring& proposed, std::string (*rename)(const std::string&));

 private:
  int tabCount_;
  bool tabsHidden_;
  QTabCtrl* tabs_ = nullptr;
  WebCtrl* web_ = nullptr;
  DlgButton* export_ = nullptr;
  float explorerRect_[4] = {};
};

class Test_ReportCtrl final : public ReportCtrlBase {
 public:
  Test_ReportCtrl(bool tabsHidden, ReportFrm* holder) : ReportCtrlBase(4, tabsHidden), holder_(holder) {}
  ~Test_ReportCtrl() override;
  void OnTabChange(int stripId, int tabId) override;
  void OnExportClick() override;
  korvane::IBaseFrm* HostFrame() const override;
  ReportFrm* Holder() const { return holder_; }

 private:
  ReportFrm* holder_;
};

class Test_CombReportCtrl final : public ReportCtrlBase {
 public:
  explicit Test_CombReportCtrl(CombReportFrm* holder) : ReportCtrlBase(3, false), holder_(holder) {}
  ~Test_CombReportCtrl() override;
  void OnTabChange(int stripId, int tabId) override;
  void OnExportClick() override;
  korvane::IBaseFrm* HostFrame() const override;

 private:
  CombReportFrm* holder_;
};

// A back-test report window: the frame and its control. The frame owns the
// control (its Destroy frees it); the control's end frees the holder and
// clears the handle that named it.
class ReportFrm {
 public:
  // A frame of kind 14 owned by MainShell's main form, titled with text
  // `titleText`; null without FuncPanels. `handle` (may be null) is cleared
  // when the window goes.
  static ReportFrm* Create(int titleText, ReportFrm** handle);

  // Builds the control (once) and places the frame over the display under
  // the mouse pointer; false when the frame refused the content.
  bool ShowReport(int tabsHidden);
  // Shows the summary page, unless the control is missing or busy.
  void OpenReportPage();
  korvane::IBaseFrm* Frame() const { return frame_; }
  Test_ReportCtrl* Ctrl() const { return ctrl_; }

 private:
  friend class Test_ReportCtrl;
  ReportFrm(korvane::IBaseFrm* frame, ReportFrm** handle) : frame_(frame), handle_(handle) {}
  korvane::IBaseFrm* frame_;
  ReportFrm** handle_;
  Test_ReportCtrl* ctrl_ = nullptr;
};

class CombReportFrm {
 public:
  korvane::IBaseFrm* Frame() const { return frame_; }
  Test_CombReportCtrl* Ctrl() const { return ctrl_; }

 private:
  friend class Test_CombReportCtrl;
  friend void ShowCombReport();
  explicit CombReportFrm(korvane::IBaseFrm* frame) : frame_(frame) {}
  korvane::IBaseFrm* frame_;
  Test_CombReportCtrl* ctrl_ = nullptr;
};

// The running grid's back-test report window (null until first opened).
ReportFrm* BacktestReportWindow();
CombReportFrm* CombReportWindow();
// The running grid's command: opens (first time: creates) the back-test
// report window, leaves combination mode and selects the first tab.
void ShowBacktestReport();
// Opens the combination window, enters combination mode and selects its
// first tab.
void ShowCombReport();
// The pages of the two windows after their data file was written.
void ReloadReportPage(int page);
void ReloadCombReportPage(int page);
// Destroys both windows (the plug-in's end and tests).
void CloseReportWindows();

// Places a frame of w x h at the centre of the display under the pointer.
void PlaceOnCursorMonitor(korvane::IBaseFrm* frame, int w, int h);

}  // namespace quantdesk
