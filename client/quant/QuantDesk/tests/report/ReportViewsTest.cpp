// The report windows over FakeFuncPanels' real frames and browser controls
// (a recording xdg-open on PATH, so no browser starts): what opening asks
// QuantLink, which pages are opened and when, where they open from when
// the page folder is not local, where the window lands, and the export.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "FakeFuncPanels.h"
#include "Globals.h"
#include "PageFolder.h"
#include "PanelFixture.h"
#include "ReportFixture.h"
#include "ReportViews.h"
#include "StrategyRunning.h"
#include "CursorMonitor.h"
#include "DlgButton.h"
#include "platform/FileName.h"

namespace qdtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives the back-test and combination report windows against fakes and follows a request from
// window to QuantLink journal, the answer back through the panel, and the page address handed to
// the browser control. SetUp puts the pages, a recording browser opener and the private folder
// under one temporary folder and points the process-wide settings there; TearDown puts them back.
// A test first opens the panel and clears the journal, then shows a window, raises answers with
// Answer and compares the letters asked, the addresses opened and the files written.
class ReportViewsTest : public PanelTest, public ReportFiles {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Fills data_ and creates that folder, so it has to come before the page copies, which use
    // data_ as their target.
    UseReportFolder(folder_.path(), &lang_);
    // The installation's pages beside the data files.
    for (const auto& entry : fs::directory_iterator(std::string(QUANTDESK_ICON_FOLDER) + "/Zudev/html"))
      fs::copy_file(entry.path(), data_ + entry.path().filename().string(), fs::copy_options::overwrite_existing);
    bin_ = folder_.path() + "/bin";
    fs::create_directories(bin_);
    // The script appends its first argument to bin/opened, one line per call. The unnamed stream
    // closes at the end of this statement, so the script is whole before it is made executable.
    std::ofstream(bin_ + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << bin_ << "/opened\"\n";
    ::chmod((bin_ + "/xdg-open").c_str(), 0700);
    // Kept for TearDown, and also appended after bin_ in the new PATH: xdg-open then resolves to
    // the script while other programs are still found.
    oldPath_ = std::getenv("PATH");
    ::setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
    pipeDir_ = folder_.path() + "/private";
    fs::create_directories(pipeDir_);
    ::chmod(pipeDir_.c_str(), 0700);
    ::setenv("KORVANE_PIPE_DIR", pipeDir_.c_str(), 1);
    // The install folder is the same root that UseReportFolder received, so data_ and the
    // plug-in's own choice of folder name the same place once a test drops the test sources.
    auto& g = quantdesk::Globals();
    g.funcPanels = funcPanels_.Api();
    g.lang = &lang_;
    g.installFolder = folder_.path();
    quantdesk::EnsureTextFormats();
  }
  void TearDown() override {
    // The windows go first, while the panel functions and language they were made with are still
    // set.
    quantdesk::CloseReportWindows();
    // The file system type and the monitor layout are set by single tests but outlive the fixture,
    // so they are reset here for the next one.
    quantdesk::SetPageFolderFsTypeForTest(0);
    platform::window::SetMonitorLayout({});
    auto& g = quantdesk::Globals();
    // These pointers lead to members of the fixture and would dangle after it is destroyed.
    g.funcPanels = nullptr;
    g.lang = nullptr;
    g.installFolder.clear();
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("KORVANE_PIPE_DIR");
    PanelTest::TearDown();
  }
  // The single strategy, selected, with the panel open.
  quantdesk::StrategyEntry* OpenWithAlpha() {
    quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
    OpenPanel();
    manager_.SelectStrategy(L"Alpha", false);
    // Drops the calls made by opening the panel and selecting, so that the journal holds only what
    // the test itself causes.
    quant_.ClearJournal();
    return alpha;
  }
  // The letters of the report queries in the order they were made: F asks for the equity, R the
  // summary, P the stages and C the orders. The journal is not emptied by reading, so letters add
  // up until ClearJournal.
  std::vector<char> ReportLetters() {
    std::vector<char> out;
    for (const auto& call : quant_.Journal())
      if (call.operation == "QueryReport") out.push_back(call.letter);
    return out;
  }
  // Joins the address lists of the browser controls, control by control. With a single window open
  // this is the order in which its pages were opened.
  std::vector<std::wstring> Addresses() {
    std::vector<std::wstring> out;
    for (const auto& use : funcPanels_.ExplorerUses()) out.insert(out.end(), use.addresses.begin(), use.addresses.end());
    return out;
  }
  // Raises on the test's own thread and then delivers what the panel posted, so both the data file
  // and any page opening can be checked on return. The data has to stay alive only during this
  // call.
  void Answer(std::int32_t type, std::uint32_t id, const void* data) {
    quant_.Raise(korvane::QuantEventHead{type, korvane::StrategyStatus{id, {}, {}, 0, 0, 0}}, data);
    poster_.Deliver();
  }

  fakes::FakeFuncPanels funcPanels_;
  std::string bin_, oldPath_, pipeDir_;
};

TEST_F(ReportViewsTest, OpeningSelectsTheFirstTabAndAsksOnlyForTheEquity) {
  quantdesk::StrategyEntry* alpha = OpenWithAlpha();
  // Set on purpose, so that the later check proves that opening the single report leaves
  // combination mode.
  manager_.SetCombinationMode(true);
  quantdesk::ShowBacktestReport();
  vorntest::RunUntilIdle();
  ASSERT_NE(quantdesk::BacktestReportWindow(), nullptr);
  EXPECT_FALSE(manager_.CombinationMode());
  // Four tabs exist, yet one letter is asked: the other tabs ask when they are selected.
  EXPECT_EQ(ReportLetters(), std::vector<char>{'F'});
  quantdesk::Test_ReportCtrl* ctrl = quantdesk::BacktestReportWindow()->Ctrl();
  ASSERT_NE(ctrl->Tabs(), nullptr);
  EXPECT_EQ(ctrl->Tabs()->CurrentTab(), 0);
  EXPECT_EQ(ctrl->Tabs()->Tabs().size(), 4u);
  EXPECT_TRUE(Addresses().empty()) << "a page shows when its data has arrived";

  std::vector<korvane::EquityRecord> points = {EquityPoint(20240105, 93000000, 10), EquityPoint(20240105, 93100000, 11)};
  korvane::ReplyBlock block{1, 2, points.data()};
  Answer(korvane::kQuantEquity, alpha->id, &block);
  ASSERT_EQ(Addresses().size(), 1u);
  EXPECT_EQ(Addresses()[0], korvane::common::Utf8ToWideString(data_ + "EquityCurve.html"));
  // The next answer rewrites the file; the open page follows it on its own.
  points.push_back(EquityPoint(20240105, 93200000, 12));
  // The block is built anew because push_back may have moved the points, leaving the old pointer
  // dangling, and because the count is now 3.
  block = korvane::ReplyBlock{2, 3, points.data()};
  Answer(korvane::kQuantEquity, alpha->id, &block);
  EXPECT_EQ(Addresses().size(), 1u) << "no second browser tab for the same page";
  EXPECT_EQ(Doc("EquityCurve.json")["Dynamic"].size(), 3u);
  // The summary tab asks for the summary; its answer opens the summary page.
  ctrl->OnTabSelect(0, 1);
  EXPECT_EQ(ReportLetters(), (std::vector<char>{'F', 'R'}));
  const korvane::BacktestReport summary = ReportSummary(5, 'M', 1);
  Answer(korvane::kQuantReport, alpha->id, &summary);
  ASSERT_EQ(Addresses().size(), 2u);
  // The page is spelled ReporInfo.html while its data file is ReportInfo.json; the two names
  // differ and are both looked up as they stand.
  EXPECT_EQ(Addresses()[1], korvane::common::Utf8ToWideString(data_ + "ReporInfo.html"));
  // Opening again shows the same window.
  quantdesk::ReportFrm* first = quantdesk::BacktestReportWindow();
  quantdesk::ShowBacktestReport();
  EXPECT_EQ(quantdesk::BacktestReportWindow(), first);
  // The window as a trader sees it (when QUANTDESK_SHOTS names a folder).
  if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
    if (auto* frame = dynamic_cast<VLForm*>(first->Frame())) {
      // The full redraw and the idle run come before the picture is taken, so that the back buffer
      // holds a finished frame.
      frame->RedrawFull();
      vorntest::RunUntilIdle();
      vorntest::CutTextsOfFullDraw(frame);
      vorntest::BackBuffer(frame)->SavePng(std::string(dir) + "/report-window.png");
    }
}

TEST_F(ReportViewsTest, TheOptimisationWindowHasNoTabsAndNoButton) {
  quantdesk::ReportFrm* own = nullptr;
  // Create returns the frame and also stores it in own. The frame keeps hold of that address, so
  // own must outlive it.
  quantdesk::ReportFrm* holder = quantdesk::ReportFrm::Create(20, &own);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(own, holder);
  holder->ShowReport(1);
  holder->Frame()->Show();
  vorntest::RunUntilIdle();
  quantdesk::Test_ReportCtrl* ctrl = holder->Ctrl();
  EXPECT_EQ(ctrl->Tabs(), nullptr);
  EXPECT_FALSE(ctrl->ExportButton()->IsVisible());
  float x = 0, y = 0, w = 0, h = 0;
  ctrl->GetPos(x, y);
  ctrl->GetSize(w, h);
  // The page starts one unit inside the left edge and directly at the top, as no tabs take up
  // room, and is one unit shorter than the control. The expected values are truncated because the
  // rectangle holds whole numbers.
  EXPECT_EQ(ctrl->ExplorerRect()[0], std::trunc(x + 1));
  EXPECT_EQ(ctrl->ExplorerRect()[1], std::trunc(y));
  EXPECT_EQ(ctrl->ExplorerRect()[3], std::trunc(h - 1));
  // Opens the page directly, with no answer from QuantLink needed first.
  holder->OpenReportPage();
  ASSERT_EQ(Addresses().size(), 1u);
  holder->Frame()->Destroy();
  EXPECT_EQ(own, nullptr) << "the window's end clears its handle";
}

TEST_F(ReportViewsTest, TheWindowOpensOnTheDisplayUnderThePointer) {
  platform::window::MonitorInfo first, second;
  first.monitor = RECT{0, 0, 1920, 1080};
  first.work = first.monitor;
  first.primary = true;
  second.monitor = RECT{1920, 0, 3840, 1440};
  second.work = second.monitor;
  // 144 dpi against the usual 96 gives the scale of 1.5 expected below.
  second.dpiX = second.dpiY = 144;
  platform::window::SetMonitorLayout({first, second});
  platform::window::SetCursorPos(2500, 500);
  RECT area{};
  EXPECT_FLOAT_EQ(quantdesk::GetCursorMonitorScaleQ(&area), 1.5f);
  EXPECT_EQ(area.left, 1920);
  EXPECT_EQ(area.bottom, 1440);
  OpenWithAlpha();
  quantdesk::ShowBacktestReport();
  int x = 0, y = 0, w = 0, h = 0;
  quantdesk::BacktestReportWindow()->Frame()->GetPos(&x, &y);
  quantdesk::BacktestReportWindow()->Frame()->GetSize(&w, &h);
  // The window is centred on the second display: 2520 + 720 / 2 = 2880, halfway between 1920 and
  // 3840, and 445 + 550 / 2 = 720, half of 1440.
  EXPECT_EQ(x, 2520);
  EXPECT_EQ(y, 445);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 550);
  // A pointer on no display: the primary one.
  platform::window::SetCursorPos(-5000, -5000);
  POINT at{};
  // The fallback is checked only if the pointer really ended up outside both displays; a position
  // that was refused or moved would test something else.
  if (platform::window::GetCursorPos(at) && platform::window::MonitorFromPoint(at) < 0) {
    EXPECT_FLOAT_EQ(quantdesk::GetCursorMonitorScaleQ(&area), 1.0f);
    EXPECT_EQ(area.right, 1920);
  }
}

TEST_F(ReportViewsTest, ANetworkPageFolderShowsPagesFromThePrivateFolder) {
  quantdesk::StrategyEntry* alpha = OpenWithAlpha();
  quantdesk::SetPageFolderFsTypeForTest(0x6969);  // NFS
  EXPECT_EQ(quantdesk::ReportDataFolder(), data_) << "the test's folder";
  // Without the test's sources the folder is chosen from the file system type, which is why the
  // expected folder changes from data_ to the private one.
  quantdesk::SetReportSources({});  // the plug-in's own choice of folder
  const std::string local = pipeDir_ + "/html/";
  EXPECT_EQ(quantdesk::ShownPageFolder(), local);
  struct stat st{};
  ASSERT_EQ(::stat(local.c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions: the owner alone may enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  quantdesk::ShowBacktestReport();
  std::vector<korvane::EquityRecord> points = {EquityPoint(20240105, 93000000, 10)};
  korvane::ReplyBlock block{1, 1, points.data()};
  Answer(korvane::kQuantEquity, alpha->id, &block);
  ASSERT_EQ(Addresses().size(), 1u);
  EXPECT_EQ(Addresses()[0], korvane::common::Utf8ToWideString(local + "EquityCurve.html"));
  for (const char* name : {"EquityCurve.html", "EquityCurve.json", "echarts-en.common.js", "jquery.min.js"})
    EXPECT_TRUE(fs::exists(local + name)) << name;
  EXPECT_FALSE(fs::exists(local + "OrderInfo.html")) << "only the pages shown are copied";
  // A second reload keeps the first page copy and replaces the data.
  std::ofstream(local + "EquityCurve.html", std::ios::app) << "<!-- kept -->";
  points.push_back(EquityPoint(20240105, 93100000, 20));
  block = korvane::ReplyBlock{2, 2, points.data()};
  Answer(korvane::kQuantEquity, alpha->id, &block);
  // An answer does not open a page that is already shown, so the page is navigated to by hand,
  // using its address in the installation. The marker added above survives only if the existing
  // local copy is left alone.
  quantdesk::BacktestReportWindow()->Ctrl()->Web()->Navigate(data_ + "EquityCurve.html");
  std::ifstream page(local + "EquityCurve.html");
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<!-- kept -->"), std::string::npos);
  // Read by hand because Raw and Doc look in data_, and in this case the data file is written to
  // the private folder.
  const std::string raw = [&] {
    std::ifstream in(local + "EquityCurve.json");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  EXPECT_NE(raw.find("[10.0,20.0]"), std::string::npos) << raw;
  EXPECT_FALSE(Has("EquityCurve.json")) << "the installation's folder is not written";

  // A local folder the user may write is shown from itself.
  quantdesk::SetPageFolderFsTypeForTest(0xEF53);  // ext4
  EXPECT_EQ(quantdesk::ShownPageFolder(), data_);
  // Mode bits do not stop root from writing, so the check would fail for root. The mode is
  // restored afterwards so that the folder can be used and removed again.
  if (::geteuid() != 0) {
    ::chmod(data_.c_str(), 0555);
    EXPECT_EQ(quantdesk::ShownPageFolder(), local) << "a folder the user cannot write";
    ::chmod(data_.c_str(), 0755);
  }
}

TEST_F(ReportViewsTest, ExportNamesThePagesKeepsWhatIsThereAndStaysInTheFolder) {
  OpenWithAlpha();
  quantdesk::ShowBacktestReport();
  quantdesk::Test_ReportCtrl* ctrl = quantdesk::BacktestReportWindow()->Ctrl();
  const korvane::BacktestReport summary = ReportSummary(5, 'M', 1);
  quantdesk::WriteReportJson(&summary, false);
  // Text 19 names the equity page. Its slash has to become %2F, giving a%2Fb.html; left as it is,
  // it would name a file b.html in a subfolder a. The texts are looked up at each use, so changing
  // the table here takes effect at once.
  texts_[19] = L"a/b";
  const std::string target = folder_.path() + "/export/first";
  fs::create_directories(target);
  // Takes the summary page's export name beforehand; the export has to leave this content in
  // place.
  std::ofstream(target + "/" + quantdesk::ExportFileName("ReporInfo.html")) << "mine";
  quant_.ClearJournal();
  funcPanels_.ScriptPath(korvane::common::Utf8ToWideString(target));
  ctrl->OnExportClick();
  EXPECT_FALSE(ctrl->Web()->busy);
  // The equity is missing here: it was asked when the window opened, before the journal was
  // cleared.
  EXPECT_EQ(ReportLetters(), (std::vector<char>{'R', 'P', 'C'}));
  const std::string equityName = "a%2Fb.html";
  EXPECT_EQ(quantdesk::ExportFileName("EquityCurve.html"), equityName);
  EXPECT_EQ(quantdesk::ExportFileName("jquery.min.js"), "jquery.min.js");
  // A combination page is exported under the same name as its single counterpart.
  EXPECT_EQ(quantdesk::CombExportFileName("CombOrderInfo.html"), quantdesk::ExportFileName("OrderInfo.html"));
  for (const std::string& name : {equityName, quantdesk::ExportFileName("StageStatis.html"),
                                  quantdesk::ExportFileName("OrderInfo.html"), std::string("ReportInfo.json"),
                                  std::string("echarts-en.common.js"), std::string("jquery.min.js")})
    EXPECT_TRUE(fs::exists(target + "/" + name)) << name;
  std::ifstream kept(target + "/" + quantdesk::ExportFileName("ReporInfo.html"));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "mine");
  // Walks from the parent of the target, so a file that landed beside the target or in a subfolder
  // of it is found as well.
  for (const auto& entry : fs::recursive_directory_iterator(folder_.path() + "/export")) {
    if (entry.is_directory()) continue;
    EXPECT_EQ(entry.path().parent_path().string(), target) << entry.path();
  }

  // A cancelled chooser clears the busy flag; later data opens pages again.
  funcPanels_.ScriptPath(L"");
  ctrl->OnExportClick();
  EXPECT_FALSE(ctrl->Web()->busy);
  quantdesk::ReloadReportPage(2);
  EXPECT_EQ(Addresses().back(), korvane::common::Utf8ToWideString(data_ + "StageStatis.html"));
  // While an export runs no page opens.
  const std::size_t before = Addresses().size();
  ctrl->Web()->busy = true;
  quantdesk::ReloadReportPage(3);
  EXPECT_EQ(Addresses().size(), before);
  ctrl->Web()->busy = false;
}

TEST_F(ReportViewsTest, TheCombinationWindowEntersCombinationModeAndAsksEveryRunningStrategy) {
  Add(Default(0), L"A", true);
  Add(Default(0), L"B", true);
  Add(Default(0), L"Off", false);
  OpenPanel();
  quant_.ClearJournal();
  std::vector<korvane::StageRecord> stages = {StagePeriod(2, 202401, 10, 1)};
  korvane::ReplyBlock stageBlock{9, 1, stages.data()};
  manager_.SetCombinationMode(true);
  // Two strategies are running, so this one answer cannot complete the set and stays buffered for
  // the window to empty.
  quant_.Raise(korvane::QuantEventHead{korvane::kQuantStages, {}}, &stageBlock);
  EXPECT_EQ(panel_->BufferedStages(), 1u);
  quantdesk::ShowCombReport();
  ASSERT_NE(quantdesk::CombReportWindow(), nullptr);
  EXPECT_TRUE(manager_.CombinationMode());
  EXPECT_EQ(panel_->BufferedStages(), 0u) << "the first tab empties the buffers";
  // One letter for each of A and B; the stopped strategy is not asked.
  EXPECT_EQ(ReportLetters(), (std::vector<char>{'F', 'F'}));
  EXPECT_EQ(quantdesk::CombReportWindow()->Ctrl()->Tabs()->Tabs().size(), 3u);
  quantdesk::CombReportWindow()->Ctrl()->OnTabSelect(0, 2);
  EXPECT_EQ(ReportLetters(), (std::vector<char>{'F', 'F', 'P', 'P'}));
  poster_.Deliver();
  quantdesk::ReloadCombReportPage(1);
  // Stops the test here when nothing was opened, since back() on an empty vector is undefined.
  ASSERT_FALSE(Addresses().empty());
  EXPECT_EQ(Addresses().back(), korvane::common::Utf8ToWideString(data_ + "CombReporInfo.html"));
}

// The run grid's menu on a row: the report command opens the back-test
// window on the row's strategy, the combination command the combination
// window over every running strategy.
TEST_F(ReportViewsTest, TheRunGridsMenuOpensTheRowsReportAndTheCombination) {
  quantdesk::StrategyEntry* a = Add(Default(0), L"A", true);
  quantdesk::StrategyEntry* b = Add(Default(0), L"B", true);
  OpenPanel();
  panel_->RefreshRunning(true);
  quantdesk::StrategyRunning* grid = panel_->Running();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetRowCount(), 2u);
  quant_.ClearJournal();
  D2D_RECT_F body{};
  grid->GetGridRect(body);
  // One and a half rows of 25 below the body's top is 37.5, the middle of the second row, which is
  // B.
  grid->OnRunningClick(nullptr, 2, 100, int(body.top + 25 * 1.5f));
  EXPECT_EQ(manager_.SelectedName(), L"B");
  for (unsigned id = 0; id < 4; ++id) EXPECT_TRUE(grid->MenuEnabled(id)) << id;
  grid->Menu().Hide();
  // Pairs the strategy's id with the letter, so the checks show which strategy was asked and not
  // only what for.
  auto asked = [this] {
    std::vector<std::pair<std::uint32_t, char>> out;
    for (const auto& call : quant_.Journal())
      if (call.operation == "QueryReport") out.emplace_back(call.id, call.letter);
    return out;
  };

  grid->OnMenuCommand(nullptr, quantdesk::StrategyRunning::kCmdReport);
  vorntest::RunUntilIdle();
  ASSERT_NE(quantdesk::BacktestReportWindow(), nullptr);
  EXPECT_EQ(asked(), (std::vector<std::pair<std::uint32_t, char>>{{b->id, 'F'}}));
  EXPECT_EQ(quantdesk::CombReportWindow(), nullptr);

  quant_.ClearJournal();
  grid->OnMenuCommand(nullptr, quantdesk::StrategyRunning::kCmdCombination);
  vorntest::RunUntilIdle();
  ASSERT_NE(quantdesk::CombReportWindow(), nullptr);
  EXPECT_TRUE(manager_.CombinationMode());
  std::vector<std::pair<std::uint32_t, char>> every = asked();
  // Sorted so that the order in which the strategies are asked does not matter; the expected list
  // relies on A, added first, having the lower id.
  std::sort(every.begin(), every.end());
  EXPECT_EQ(every, (std::vector<std::pair<std::uint32_t, char>>{{a->id, 'F'}, {b->id, 'F'}}));
}

}  // namespace
}  // namespace qdtest
