/*
 * Shows QuantLink's report pages in two long-lived windows and exports them to a folder. A tab
 * change or export click becomes a request by letter to the StrategyManager; once the answer's
 * data file is written, a Reload function sends the matching page through WebCtrl, which opens it
 * from a writable folder. Page numbers, tab ids and texts 19 to 22 share one order, so they must
 * change together. Each frame holds a control and each control owns its holder, so teardown starts
 * at the frame and ends by clearing the global pointers.
 */
#include "ReportViews.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "CursorMonitor.h"
#include "DlgButton.h"
#include "Globals.h"
#include "Helpers.h"
#include "PageFolder.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "ReportData.h"
#include "StrategyManager.h"
#include "Utf8Codec.h"
#include "korvane/MainShellApi.h"
#include "platform/FileName.h"

namespace quantdesk {

namespace {

constexpr int kReportWidth = 720;
constexpr int kReportHeight = 550;
constexpr int kReportFrameKind = korvane::kFrameResizable | korvane::kFrameHideOnClose | korvane::kFrameThreeButtons;
constexpr float kTabHeight = 25;
constexpr float kExportWidth = 65;

// Not owning: the holder is freed by its control's destructor, which also clears this pointer.
// Null therefore means the window must be created before use.
ReportFrm* g_backtestWindow = nullptr;
CombReportFrm* g_combWindow = nullptr;

// Copies a file; an existing target is kept unless `replace`. Failures are
// not reported (the page then shows what it had).
void CopyFile(const std::string& from, const std::string& to, bool replace) {
  // The error_code overload keeps a missing source or an unwritable target from throwing into UI
  // code; ec is dropped on purpose of the rule above.
  std::error_code ec;
  const auto options = replace ? std::filesystem::copy_options::overwrite_existing
                               : std::filesystem::copy_options::skip_existing;
  std::filesystem::copy_file(from, to, options, ec);
}

// Keeps the trailing separator so that a name can be appended directly: "a/b.html" gives "a/", and
// "b.html" gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Text `id` as one safe file name, then ".html".
std::string PageExportName(int id) {
  return platform::SafeFileName(korvane::common::WideToUtf8String(ReportText(id))) + ".html";
}

// The position in `pages` chooses the text: entry 0 takes text 19, entry 3 takes text 22.
// Reordering a caller's table would export pages under each other's titles.
std::string RenameBy(const std::string& name, const char* const (&pages)[4]) {
  for (int i = 0; i < 4; ++i)
    if (name == pages[i]) return PageExportName(19 + i);
  return name;
}

// Null without a shell; the frames are then created with a null owner.
VLForm* MainForm() {
  korvane::IMainShellApi* shell = Globals().mainShell;
  return shell ? shell->GetMainForm() : nullptr;
}

// Calls fn with the name of every file of the folder that is not a folder
// and does not begin with '.'.
template <typename Fn>
void ListFiles(const std::string& folder, Fn fn) {
  // A folder that can't be opened counts as empty: fn is never called. `folder` must end with a
  // separator, since names are appended to it as they are.
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    // stat follows symbolic links, so a link to a file is listed, while a link to a folder and a
    // dangling link are skipped.
    struct stat st{};
    if (::stat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    fn(name);
  }
  ::closedir(dir);
}

// The panel's store (tests hand the panel their own), else the plug-in's.
StrategyManager* Store() {
  if (g_quantDesk && g_quantDesk->Manager()) return g_quantDesk->Manager();
  return StrategyManager::Instance();
}

// Every page reload passes here, so this one test of `busy` keeps pages still during an export.
void OpenPage(WebCtrl* web, const char* page) {
  if (!web || web->busy) return;
  web->Navigate(InstallPageFolder() + page);
}

}  // namespace

// ---- Names ----

std::string DataNameOf(const std::string& page) {
  // Without a dot rfind gives npos and the whole name is the base. "StageStatis.html" gives
  // "StageStatis.json", while "ReporInfo.html" gives "ReportInfo.json", the spelling the data file
  // has.
  std::string base = page.substr(0, page.rfind('.'));
  if (base == "ReporInfo") base = "ReportInfo";
  else if (base == "CombReporInfo") base = "CombReportInfo";
  return base + ".json";
}

std::string ExportFileName(const std::string& name) {
  static const char* const kPages[4] = {"EquityCurve.html", "ReporInfo.html", "StageStatis.html", "OrderInfo.html"};
  return RenameBy(name, kPages);
}

std::string CombExportFileName(const std::string& name) {
  static const char* const kPages[4] = {"CombEquityCurve.html", "CombReporInfo.html", "CombStageStatis.html",
                                        "CombOrderInfo.html"};
  return RenameBy(name, kPages);
}

// ---- Web control ----

void WebCtrl::MakeExplorer(korvane::IFuncFactory* funcPanels) {
  if (funcPanels && !explorer_) explorer_ = funcPanels->CreateExplorer(this);
}

// For "/x/ReporInfo.html" in a folder that isn't local, this copies ReporInfo.html,
// ReportInfo.json and the two scripts, then returns the private path. Files already there are
// kept, so a data file written from an answer isn't replaced by the installation's.
std::string WebCtrl::PrepareLocalCopy(const std::string& path) {
  const std::string folder = FolderOf(path);
  // A bare file name has no folder part, so the current folder is tested instead of an empty path.
  if (PageFolderIsLocal(folder.empty() ? std::string(".") : folder)) return path;
  const std::string local = PrivatePageFolder();
  if (local.empty()) {
    LogLine("report pages: the private page folder is refused; the page opens from %s", folder.c_str());
    return path;
  }
  const std::string name = NameOf(path);
  CopyFile(path, local + name, false);
  // The data files are written into the private folder; the installation's
  // copy only stands in until the first answer arrives.
  const std::string data = DataNameOf(name);
  CopyFile(folder + data, local + data, false);
  for (const char* script : {"echarts-en.common.js", "jquery.min.js"}) CopyFile(folder + script, local + script, false);
  return local + name;
}

// The copy is prepared before the comparison, so `last_` holds the path really opened, not the one
// asked for. Without an explorer `last_` stays as it was.
void WebCtrl::Navigate(const std::string& path) {
  const std::wstring page = korvane::common::Utf8ToWideString(PrepareLocalCopy(path));
  if (!explorer_ || page == last_) return;
  last_ = page;
  explorer_->Navigate(page.c_str());
}

// ---- Report controls ----

ReportCtrlBase::ReportCtrlBase(int tabCount, bool tabsHidden) : tabCount_(tabCount), tabsHidden_(tabsHidden) {}

// Each child is taken out of the parent's child list before it is deleted, so the base class is
// left with no pointer to a freed control. The pointers are still null if CreateCtrls never ran.
ReportCtrlBase::~ReportCtrlBase() {
  for (VLCtrl* child : {static_cast<VLCtrl*>(export_), static_cast<VLCtrl*>(web_), static_cast<VLCtrl*>(tabs_)}) {
    if (!child) continue;
    DelChild(child);
    delete child;
  }
}

// The frame lets go of the content first, because HostFrame needs the holder that the deletion
// frees. `delete this` must stay the last statement, and the control must have been made with new.
void ReportCtrlBase::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  if (korvane::IBaseFrm* frame = HostFrame()) frame->RemoveClient();
  delete this;
}

void ReportCtrlBase::CreateCtrls() {
  // web_ doubles as the "already built" mark, so a second call changes nothing.
  if (web_) return;
  if (!tabsHidden_) {
    tabs_ = new QTabCtrl(120, kTabHeight, 0, false, false);
    AddChild(tabs_);
    tabs_->spi = this;
    // Tab ids start at 0 and are what OnTabChange later uses as the index of its letter table.
    for (int i = 0; i < tabCount_; ++i) tabs_->AddTab(i, QuantText(19 + i).c_str());
  }
  web_ = new WebCtrl();
  web_->MakeExplorer(Globals().funcPanels);
  AddChild(web_);
  export_ = new DlgButton(QuantText(296).c_str(), [this](DlgButton*, DlgButton::Action action) {
    if (action == DlgButton::kClick) OnExportClick();
  });
  AddChild(export_);
  if (web_->Explorer()) web_->Explorer()->Create();
  export_->SetBackColor(QuantColour(1), VC_STATUS_ALL);
  export_->SetBackColor(QuantColour(40), VC_STATUS_HOVER);
  export_->SetTextColor(QuantColour(2), VC_STATUS_ALL);
  export_->SetFrameColor(QuantColour(1), VC_STATUS_ALL);
  export_->SetFrameColor(QuantColour(1), VC_STATUS_HOVER);
  // Runs last because Layout uses export_ without a null test; web_ alone tells it that the
  // children exist.
  Layout();
}

void ReportCtrlBase::SetSize(float width, float height) {
  // The base class stores the size first, as Layout reads it back through GetSize.
  VLCtrl::SetSize(width, height);
  Layout();
}

void ReportCtrlBase::Layout() {
  // A resize can come before CreateCtrls, for example while the frame takes the control as its
  // client; there is nothing to place yet.
  if (!web_) return;
  float x = 0, y = 0, W = 0, H = 0;
  GetPos(x, y);
  GetSize(W, H);
  if (tabsHidden_) {
    explorerRect_[0] = std::trunc(x + 1);
    explorerRect_[1] = std::trunc(y);
    explorerRect_[2] = std::trunc(W - 2);
    explorerRect_[3] = std::trunc(H - 1);
    export_->Hide();
  } else {
    if (tabs_) {
      tabs_->SetPos(0, 0);
      tabs_->SetSize(std::max(0.0f, W - kExportWidth), kTabHeight);
    }
    // The rectangle is in the parent's coordinates, cut to whole units. A control of 720 x 550 at
    // (0, 0) gets (1, 25, 718, 524), with the tab strip 655 wide and the export button in the last
    // 65; with hidden tabs it is (1, 0, 718, 549).
    explorerRect_[0] = std::trunc(x + 1);
    explorerRect_[1] = std::trunc(y + kTabHeight);
    explorerRect_[2] = std::trunc(W - 2);
    explorerRect_[3] = std::trunc(H - kTabHeight - 1);
    export_->SetPos(W - kExportWidth, 0);
    export_->SetSize(kExportWidth, kTabHeight);
    export_->Show();
  }
  // Children are placed relative to this control, so its own position is taken off again: at x =
  // 10.5 the rectangle starts at 11 and the web control at 0.5.
  web_->SetPos(explorerRect_[0] - x, explorerRect_[1] - y);
  // A control narrower than 2 or lower than the strip would give a negative size; it becomes 0.
  web_->SetSize(std::max(0.0f, explorerRect_[2]), std::max(0.0f, explorerRect_[3]));
  // The explorer is the web control's child: it fills its parent, which
  // lies on the explorer's rectangle.
  if (web_->Explorer())
    web_->Explorer()->SetRect(0, 0, std::max(0.0f, explorerRect_[2]), std::max(0.0f, explorerRect_[3]));
}

// `proposed` is the name offered in the chooser, and `rename` maps each source name to its name in
// the target folder. No return may be added between setting and clearing `busy`, or the window
// would stop reloading its pages.
void ReportCtrlBase::Export(const std::wstring& proposed, std::string (*rename)(const std::string&)) {
  korvane::IFuncFactory* funcPanels = Globals().funcPanels;
  korvane::TSaveFileSel* chooser = funcPanels ? funcPanels->GetSaveFileSel() : nullptr;
  if (!chooser || !web_) return;
  // Answers arriving while the chooser is open rewrite the data files but
  // reload no page.
  web_->busy = true;
  wchar_t chosen[1024] = {};
  chooser->Show(chosen, 1024, GetOwnerForm(), proposed.c_str(), L"", '1');
  std::string target = korvane::common::WideToUtf8String(chosen);
  // The buffer starts as zeros, so a chooser that writes nothing leaves the target empty and
  // nothing is copied.
  if (!target.empty()) {
    if (target.back() != '/' && target.back() != '\\') target += '/';
    if (CreateDirTree(korvane::common::Utf8ToWideString(target))) {
      // The pages and scripts of the installation; the data files of the
      // folder they are written to, when that is another one.
      std::map<std::string, std::string> sources;  // name -> path
      // Read after the chooser has closed, so data files rewritten while it was open are exported
      // with their new content.
      const std::string pages = InstallPageFolder(), data = ReportDataFolder();
      ListFiles(pages, [&](const std::string& name) { sources[name] = pages + name; });
      if (!data.empty() && data != pages)
        ListFiles(data, [&](const std::string& name) {
          // The map is keyed by name, so a data file takes the place of the installation's file of
          // the same name. The size test keeps the start position of compare from wrapping below
          // zero.
          if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) sources[name] = data + name;
        });
      // Files already in the target folder are kept, not overwritten.
      for (const auto& [name, from] : sources) CopyFile(from, target + rename(name), false);
    }
  }
  web_->busy = false;
}

// Runs before the base destructor deletes the child controls, which don't need the holder. The
// handle is cleared only if it still names this holder, so a newer window stored there survives.
Test_ReportCtrl::~Test_ReportCtrl() {
  if (!holder_) return;
  if (holder_->handle_ && *holder_->handle_ == holder_) *holder_->handle_ = nullptr;
  if (g_backtestWindow == holder_) g_backtestWindow = nullptr;
  delete holder_;
}

korvane::IBaseFrm* Test_ReportCtrl::HostFrame() const { return holder_ ? holder_->Frame() : nullptr; }

// The tab id picks the letter: 0 the equity curve, 1 the summary, 2 the stage statistics, 3 the
// orders. No page opens here; that waits for ReloadReportPage.
void Test_ReportCtrl::OnTabChange(int, int tabId) {
  static constexpr char kLetters[4] = {'F', 'R', 'P', 'C'};
  StrategyManager* manager = Store();
  if (tabId < 0 || tabId > 3 || !manager) return;
  manager->RequestReport(kLetters[tabId]);
}

void Test_ReportCtrl::OnExportClick() {
  StrategyManager* manager = Store();
  // Without a selected strategy or a file chooser the click ends before any request is sent.
  const StrategyEntry* selected = manager->FindStrategy(manager->CurrentPartition(), manager->SelectedName());
  if (!selected || !Globals().funcPanels || !Globals().funcPanels->GetSaveFileSel()) return;
  // Asked for before the chooser opens, so answers can arrive while the user picks a folder. The
  // equity curve isn't asked for again; its file is exported as it stands.
  for (char letter : {'R', 'P', 'C'}) manager->RequestReport(letter);
  Export(manager->SelectedName() + QuantText(18), ExportFileName);
}

Test_CombReportCtrl::~Test_CombReportCtrl() {
  if (g_combWindow == holder_) g_combWindow = nullptr;
  delete holder_;
}

korvane::IBaseFrm* Test_CombReportCtrl::HostFrame() const { return holder_ ? holder_->Frame() : nullptr; }

void Test_CombReportCtrl::OnTabChange(int, int tabId) {
  static constexpr char kLetters[3] = {'F', 'R', 'P'};
  // Cleared before the new request, as in OnExportClick, and also for a tab id that is out of
  // range.
  if (g_quantDesk) g_quantDesk->ClearCombination();
  if (tabId < 0 || tabId > 2) return;
  Store()->RequestReportAll(kLetters[tabId]);
}

void Test_CombReportCtrl::OnExportClick() {
  if (!Globals().funcPanels || !Globals().funcPanels->GetSaveFileSel()) return;
  StrategyManager* manager = Store();
  if (g_quantDesk) g_quantDesk->ClearCombination();
  for (char letter : {'R', 'P'}) manager->RequestReportAll(letter);
  Export(manager->CurrentPartition() + QuantText(309), CombExportFileName);
}

// ---- Windows ----

void PlaceOnCursorMonitor(korvane::IBaseFrm* frame, int w, int h) {
  if (!frame) return;
  RECT area{};
  GetCursorMonitorScaleQ(&area);
  frame->SetSize(w, h);
  // Half the free space is added to the display's own origin. On an area from 1920 to 3840 a frame
  // 720 wide lands at 1920 + 600 = 2520; on an area narrower than the frame the offset is negative
  // and both sides overhang equally.
  frame->SetPos(int(std::trunc(double(area.right - area.left - w) * 0.5 + double(area.left))),
                int(std::trunc(double(area.bottom - area.top - h) * 0.5 + double(area.top))));
}

namespace {
void SetFrameBack(korvane::IBaseFrm* frame) {
  const D3DCOLORVALUE back = QuantColour(kRoleDialogBack);
  const float rgba[4] = {back.r, back.g, back.b, back.a};
  frame->SetBackColor(rgba);
}
}  // namespace

// On failure `handle` is left untouched. The new holder has no owner until ShowReport makes the
// control whose destructor frees it.
ReportFrm* ReportFrm::Create(int titleText, ReportFrm** handle) {
  korvane::IFuncFactory* funcPanels = Globals().funcPanels;
  korvane::IBaseFrm* frame = funcPanels ? funcPanels->CreateBaseFrm(MainForm(), kReportFrameKind) : nullptr;
  if (!frame) return nullptr;
  frame->SetTitle(QuantText(titleText).c_str());
  auto* holder = new ReportFrm(frame, handle);
  if (handle) *handle = holder;
  return holder;
}

bool ReportFrm::ShowReport(int tabsHidden) {
  // Only the first call decides whether the tabs are hidden; later calls reuse the control.
  if (!ctrl_) ctrl_ = new Test_ReportCtrl(tabsHidden != 0, this);
  SetFrameBack(frame_);
  const bool taken = frame_->SetClient(ctrl_);
  ctrl_->CreateCtrls();
  // Placed after CreateCtrls, so a resize that reaches the control finds its children ready to lay
  // out.
  PlaceOnCursorMonitor(frame_, kReportWidth, kReportHeight);
  return taken;
}

void ReportFrm::OpenReportPage() {
  if (ctrl_) OpenPage(ctrl_->Web(), "ReporInfo.html");
}

ReportFrm* BacktestReportWindow() { return g_backtestWindow; }
CombReportFrm* CombReportWindow() { return g_combWindow; }

void ShowBacktestReport() {
  if (!g_backtestWindow) {
    ReportFrm* holder = ReportFrm::Create(18, &g_backtestWindow);
    if (!holder) {
      static bool logged = false;
      // The static flag limits the message to one line per process, however often the command is
      // repeated.
      if (!std::exchange(logged, true)) LogLine("QuantDesk: no back-test report window without FuncPanels");
      return;
    }
    holder->ShowReport(0);
  }
  // The mode is set before the tab is selected, because a tab selection can send a request through
  // OnTabChange.
  Store()->SetCombinationMode(false);
  g_backtestWindow->Frame()->Show();
  if (Test_ReportCtrl* ctrl = g_backtestWindow->Ctrl()) {
    if (ctrl->Tabs()) ctrl->Tabs()->SelectTab0();
    ctrl->SetFocus();
  }
}

void ShowCombReport() {
  if (!g_combWindow) {
    korvane::IFuncFactory* funcPanels = Globals().funcPanels;
    korvane::IBaseFrm* frame = funcPanels ? funcPanels->CreateBaseFrm(MainForm(), kReportFrameKind) : nullptr;
    if (!frame) {
      static bool logged = false;
      if (!std::exchange(logged, true)) LogLine("QuantDesk: no combination report window without FuncPanels");
      return;
    }
    frame->SetTitle(QuantText(309).c_str());
    // The holder must exist before the control, which takes it as its argument; from then on the
    // control's destructor frees it.
    g_combWindow = new CombReportFrm(frame);
    g_combWindow->ctrl_ = new Test_CombReportCtrl(g_combWindow);
    SetFrameBack(frame);
    frame->SetClient(g_combWindow->ctrl_);
    g_combWindow->ctrl_->CreateCtrls();
    PlaceOnCursorMonitor(frame, kReportWidth, kReportHeight);
  }
  Store()->SetCombinationMode(true);
  g_combWindow->Frame()->Show();
  if (Test_CombReportCtrl* ctrl = g_combWindow->Ctrl()) {
    if (ctrl->Tabs()) ctrl->Tabs()->SelectTab0();
    ctrl->SetFocus();
  }
}

void ReloadReportPage(int page) {
  // Entry 1 is null because the summary goes through OpenReportPage; the early return below keeps
  // the null from reaching OpenPage.
  static const char* const kPages[4] = {"EquityCurve.html", nullptr, "StageStatis.html", "OrderInfo.html"};
  if (!g_backtestWindow || page < 0 || page > 3) return;
  if (page == 1) {
    g_backtestWindow->OpenReportPage();
    return;
  }
  if (Test_ReportCtrl* ctrl = g_backtestWindow->Ctrl()) OpenPage(ctrl->Web(), kPages[page]);
}

void ReloadCombReportPage(int page) {
  static const char* const kPages[3] = {"CombEquityCurve.html", "CombReporInfo.html", "CombStageStatis.html"};
  // This window has three pages, so 3, which is valid for the back-test window, is ignored here.
  if (!g_combWindow || page < 0 || page > 2) return;
  if (Test_CombReportCtrl* ctrl = g_combWindow->Ctrl()) OpenPage(ctrl->Web(), kPages[page]);
}

void CloseReportWindows() {
  // Destroy leads to the close message, in which the control deletes itself and its holder and
  // clears the global pointer. The holder must not be used after this call; the assignments below
  // leave both pointers null in any case.
  if (g_backtestWindow) g_backtestWindow->Frame()->Destroy();
  if (g_combWindow) g_combWindow->Frame()->Destroy();
  g_backtestWindow = nullptr;
  g_combWindow = nullptr;
}

}  // namespace quantdesk
