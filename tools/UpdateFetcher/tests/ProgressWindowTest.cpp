// The progress window in process with workers of the tests' own: what it
// draws for the worker's messages (title in each language, the bar's width
// and percentage, the status line, the failed state's cross), the restore's
// creeping bar, the extraction's question answered through its buttons, and
// the close that cancels and joins the worker. Screenshots of each state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "Install.h"
#include "ProgressWindow.h"
#include "StoreProcess.h"
#include "TestForms.h"
#include "UpdateLog.h"
#include "UpdateText.h"
#include "platform/Codepage.h"

namespace updatefetcher {
namespace {

namespace fs = std::filesystem;

bool HasRun(const std::vector<platform::gfx::CutTextRun>& runs, const std::wstring& text) {
  for (const auto& r : runs)
    if (r.text == text) return true;
  return false;
}

// Until the window closes: the fake worker's wait, as a download's slices
// would ask.
void UntilCancelled(UpdateSink& sink) {
  while (!sink.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    root_ = uftest::MakeTempDir("window");
    programDir_ = root_ + "/korvane";
    workDir_ = root_ + "/work";
    fs::create_directories(programDir_);
    fs::create_directories(workDir_ + "/log");
  }
  void TearDown() override {
    if (dlg_ != nullptr) {
      dlg_->CloseWindow();
      delete dlg_;
      vorntest::RunUntilIdle();
    }
    UpdateLog::Instance().Close();
    fs::remove_all(root_);
  }
  TUpdateDlg* Open(TUpdateDlg::Mode mode, int lang, std::function<void(UpdateSink&)> work) {
    dlg_ = new TUpdateDlg(mode, lang, std::move(work), programDir_, workDir_);
    dlg_->Open();
    dlg_->Show();
    return dlg_;
  }
  void Close() {
    dlg_->CloseWindow();
    delete dlg_;
    dlg_ = nullptr;
    vorntest::RunUntilIdle();
  }
  static bool Until(bool (*done)(void*), TUpdateDlg* dlg, int ms = 10000) { return vorntest::RunUntil(done, dlg, ms); }
  void Shot(VLForm* form, const std::string& name) {
    vorntest::RunUntilIdle();
    form->Redraw();
    const std::string path = vorntest::InstallDir() + "/" + name;
    ASSERT_TRUE(vorntest::BackBuffer(form)->SavePng(path));
    if (const char* keep = std::getenv("UPDATEFETCHER_SHOTS")) fs::copy_file(path, std::string(keep) + "/" + name,
                                                                          fs::copy_options::overwrite_existing);
  }

  std::string root_, programDir_, workDir_;
  TUpdateDlg* dlg_ = nullptr;
};

// A progress of 40 fills (434 - 6) × 40 / 100 pixels of the bar and shows
// "40%"; the title is the upgrading text of the user's language; nothing is
// cut off.
TEST_F(ProgressWindowTest, TitleBarAndPercentageInTheThreeLanguages) {
  const struct {
    int lang;
    const wchar_t* title;
    const wchar_t* status;
  } cases[] = {{1033, L"Upgrading,please wait...", L"Downloading File "},
               {2052, L"升级中，请稍后...", L"正在下载文件"},
               {1028, L"升級中，請稍後...", L"正在下載文件"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    TUpdateDlg* dlg = Open(TUpdateDlg::kUpdate, c.lang, [](UpdateSink& sink) {
      sink.Status(kTextDownloadingFile);
      sink.Progress(40);
      UntilCancelled(sink);
    });
    ASSERT_TRUE(Until([](void* d) {
      auto* w = static_cast<TUpdateDlg*>(d);
      return w->BarValue() == 40 && w->StatusTextId() == kTextDownloadingFile;
    }, dlg));
    EXPECT_EQ(dlg->GetState(), TUpdateDlg::kWorking);
    unsigned w = 0, h = 0;
    dlg->GetSize(w, h);
    EXPECT_EQ(w, 500u);
    EXPECT_EQ(h, 310u);
    const auto runs = vorntest::TextRunsOfFullDraw(dlg);
    EXPECT_TRUE(HasRun(runs, c.title)) << vorntest::DescribeCutTexts(runs);
    EXPECT_TRUE(HasRun(runs, L"40%")) << vorntest::DescribeCutTexts(runs);
    EXPECT_TRUE(HasRun(runs, c.status)) << vorntest::DescribeCutTexts(runs);
    const auto cut = vorntest::CutTextsOfFullDraw(dlg);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
    EXPECT_EQ(vorntest::OverlappingTextRuns(runs), "");

    // The bar's row: its colour up to 3 + 171 pixels in, white after.
    const int filled = TProcess::FilledWidth(40);
    EXPECT_EQ(filled, (434 - 6) * 40 / 100);
    const D3DCOLORVALUE bar{252 / 255.0f, 115 / 255.0f, 115 / 255.0f, 1};
    const int y = 260 + 7;
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dlg, 34 + 3 + 2, y), bar, 6))
        << vorntest::Describe(vorntest::Pixel(dlg, 34 + 3 + 2, y));
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dlg, 34 + 3 + filled - 2, y), bar, 6))
        << vorntest::Describe(vorntest::Pixel(dlg, 34 + 3 + filled - 2, y));
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dlg, 34 + 3 + filled + 3, y), {1, 1, 1, 1}, 6))
        << vorntest::Describe(vorntest::Pixel(dlg, 34 + 3 + filled + 3, y));
    Shot(dlg, "progress-40-" + std::to_string(c.lang) + ".png");
    Close();
  }
}

// The restore's bar creeps by 2 a tick and stops at 99 until the restore
// ends; its title is the restoring text.
TEST_F(ProgressWindowTest, TheRestoreCreepsByTwoUpTo99) {
  static std::atomic<bool> finish{false};
  finish = false;
  TUpdateDlg* dlg = Open(TUpdateDlg::kRestore, 2052, [](UpdateSink& sink) {
    while (!finish && !sink.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (finish) sink.Finished();
  });
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->BarValue() >= 2; }, dlg));
  EXPECT_TRUE(dlg->WorkerStarted()) << "the first tick starts the worker";
  static int first;
  first = dlg->BarValue();
  EXPECT_EQ(first % 2, 0);
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->BarValue() > first; }, dlg));
  EXPECT_EQ(dlg->BarValue(), first + 2) << "one tick, two more";
  EXPECT_TRUE(HasRun(vorntest::TextRunsOfFullDraw(dlg), L"版本回退中，请稍后..."));
  dlg->PostUserMsg(kMsgProgress, 0, 98);
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->BarValue() == 99; }, dlg));
  Shot(dlg, "restore-99-2052.png");
  finish = true;
  ASSERT_TRUE(Until([](void* d) { return !static_cast<TUpdateDlg*>(d)->Running(); }, dlg));
  EXPECT_TRUE(dlg->Result()) << "finished is no user's close";
  EXPECT_TRUE(dlg->WorkerJoined());
  EXPECT_FALSE(dlg->IsShow());
}

// A failed run: the cross instead of the title and percentage, the run's
// log copied into the program folder, the work folder gone; the cross
// darkens under the pointer and a release on it closes the window.
TEST_F(ProgressWindowTest, AFailedRunShowsTheCrossAndCopiesTheLog) {
  uftest::WriteFile(workDir_ + "/log/tvupdate.log", "[09:30:00 000]\t\t下载运行库失败\r\n");
  TUpdateDlg* dlg = Open(TUpdateDlg::kUpdate, 2052, [](UpdateSink& sink) {
    sink.Status(kTextDownloadingFile);
    sink.Progress(12);
    sink.Failed();
  });
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->GetState() == TUpdateDlg::kFailedState; }, dlg));
  EXPECT_TRUE(dlg->Running()) << "the failed window stays until the user closes it";
  EXPECT_EQ(uftest::ReadFile(programDir_ + "/log/tvupdate.log"), "[09:30:00 000]\t\t下载运行库失败\r\n");
  EXPECT_FALSE(fs::exists(workDir_));
  const auto runs = vorntest::TextRunsOfFullDraw(dlg);
  EXPECT_FALSE(HasRun(runs, L"12%")) << vorntest::DescribeCutTexts(runs);
  EXPECT_FALSE(HasRun(runs, L"升级中，请稍后...")) << vorntest::DescribeCutTexts(runs);
  EXPECT_TRUE(HasRun(runs, L"正在下载文件"));
  const int cx = int(TUpdateDlg::kCloseBox.left + TUpdateDlg::kCloseBox.right) / 2;
  const int cy = int(TUpdateDlg::kCloseBox.top + TUpdateDlg::kCloseBox.bottom) / 2;
  const D3DCOLORVALUE rest{0xE7 / 255.0f, 0xE7 / 255.0f, 0xE7 / 255.0f, 1};
  const D3DCOLORVALUE hover{0x96 / 255.0f, 0x96 / 255.0f, 0x96 / 255.0f, 1};
  vorntest::RunUntilIdle();
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dlg, cx, cy), rest, 40)) << vorntest::Describe(vorntest::Pixel(dlg, cx, cy));
  Shot(dlg, "failed-2052.png");
  vorntest::MouseMove(dlg, cx, cy);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(dlg->CloseBoxHovered());
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dlg, cx, cy), hover, 40)) << vorntest::Describe(vorntest::Pixel(dlg, cx, cy));
  vorntest::MouseMove(dlg, 250, 200);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(dlg->CloseBoxHovered());
  vorntest::MouseMove(dlg, cx, cy);
  vorntest::MouseDown(dlg, cx, cy);
  vorntest::MouseUp(dlg, cx, cy);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(dlg->Running());
  EXPECT_FALSE(dlg->Result());
  EXPECT_FALSE(dlg->IsShow());
}

// The hand cursor over the hot area only; a press outside the close box
// drags the window by the pointer's travel.
TEST_F(ProgressWindowTest, TheHotAreaAndTheDrag) {
  TUpdateDlg* dlg = Open(TUpdateDlg::kUpdate, 1033, UntilCancelled);
  vorntest::RunUntilIdle();
  vorntest::MouseMove(dlg, 300, 295);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ComGetCursor(), 5) << "the hand in (190, 282)-(490, 305)";
  vorntest::MouseMove(dlg, 150, 295);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ComGetCursor(), 0);
  int x0 = 0, y0 = 0;
  dlg->GetPos(x0, y0);
  vorntest::MouseMove(dlg, 100, 100);
  vorntest::MouseDown(dlg, 100, 100);
  vorntest::MouseMove(dlg, 130, 120);
  vorntest::RunUntilIdle();
  vorntest::MouseUp(dlg, 130, 120);
  vorntest::RunUntilIdle();
  int x1 = 0, y1 = 0;
  dlg->GetPos(x1, y1);
  EXPECT_EQ(x1 - x0, 30);
  EXPECT_EQ(y1 - y0, 20);
  EXPECT_TRUE(dlg->Running());
}

// The extraction's question: its buttons answer Retry, Ignore and Abort in
// turn; a close while it is open answers Abort and joins the worker.
TEST_F(ProgressWindowTest, TheQuestionsButtonsAnswerTheWorker) {
  static std::mutex lock;  // the worker records, the test reads
  static std::vector<ExtractAnswer> answers;
  answers.clear();
  // The entry's name as a package made on Unix (UTF-8) or on a Chinese
  // Windows (GBK) gives it.
  static const std::string utf8 = platform::FromWide(L"plugins/行情.so", platform::kCodePageUtf8);
  static const std::string gbk = platform::FromWide(L"plugins/行情.so", platform::kCodePageGbk);
  TUpdateDlg* dlg = Open(TUpdateDlg::kUpdate, 2052, [](UpdateSink& sink) {
    for (int i = 0; i < 4; ++i) {
      const ExtractAnswer answer = sink.CannotOverwrite(i % 2 ? gbk : utf8);
      std::lock_guard<std::mutex> guard(lock);
      answers.push_back(answer);
    }
  });
  for (int button : {1, 2, 0}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->Question() != nullptr; }, dlg));
    TMessageBox* box = dlg->Question();
    EXPECT_EQ(box->Text(), L"无法覆盖文件\"plugins/行情.so\",该文件可能正被使用!\n是否终止升级?");
    wchar_t caption[16] = {};
    box->GetCaption(caption, 16);
    EXPECT_EQ(std::wstring(caption), L"警告");
    if (button == 1) {
      const auto cut = vorntest::CutTextsOfFullDraw(box);
      EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
      const auto runs = vorntest::TextRunsOfFullDraw(box);
      for (const wchar_t* word : {L"中止", L"重试", L"忽略"}) EXPECT_TRUE(HasRun(runs, word));
      EXPECT_EQ(vorntest::OverlappingTextRuns(runs), "");
      Shot(box, "question-2052.png");
    }
    const D2D_RECT_F r = box->ButtonRect(button);
    const int x = int(r.left + r.right) / 2, y = int(r.top + r.bottom) / 2;
    vorntest::MouseMove(box, x, y);
    vorntest::MouseDown(box, x, y);
    vorntest::MouseUp(box, x, y);
    static size_t wanted;
    {
      std::lock_guard<std::mutex> guard(lock);
      wanted = answers.size() + 1;
    }
    ASSERT_TRUE(Until([](void*) {
      std::lock_guard<std::mutex> guard(lock);
      return answers.size() >= wanted;
    }, dlg));
  }
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->Question() != nullptr; }, dlg));
  platform::window::PostMessage(dlg->GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(Until([](void* d) { return !static_cast<TUpdateDlg*>(d)->Running(); }, dlg));
  EXPECT_TRUE(dlg->WorkerJoined());
  EXPECT_EQ(dlg->Question(), nullptr);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(answers, (std::vector<ExtractAnswer>{ExtractAnswer::kRetry, ExtractAnswer::kIgnore, ExtractAnswer::kAbort,
                                                 ExtractAnswer::kAbort}));
}

// The desktop's close while the worker runs: the result flag cleared, the
// worker told and joined before the close returns.
TEST_F(ProgressWindowTest, TheDesktopsCloseCancelsAndJoinsTheWorker) {
  static std::atomic<bool> sawCancel{false};
  sawCancel = false;
  TUpdateDlg* dlg = Open(TUpdateDlg::kUpdate, 1033, [](UpdateSink& sink) {
    sink.Progress(5);
    UntilCancelled(sink);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a step that takes its time to end
    sawCancel = true;
  });
  ASSERT_TRUE(Until([](void* d) { return static_cast<TUpdateDlg*>(d)->BarValue() == 5; }, dlg));
  platform::window::PostMessage(dlg->GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(Until([](void* d) { return !static_cast<TUpdateDlg*>(d)->Running(); }, dlg));
  EXPECT_TRUE(sawCancel) << "the close waited for the worker";
  EXPECT_TRUE(dlg->WorkerJoined());
  EXPECT_FALSE(dlg->Result());
  EXPECT_FALSE(dlg->IsShow());
}

}  // namespace
}  // namespace updatefetcher

namespace updatefetcher {
namespace {

// The "提示" notice of a folder that cannot be made: the path whole on its
// lines, one button; Esc answers it as the close would.
TEST_F(ProgressWindowTest, TheFolderNoticeShowsThePathWhole) {
  const std::string folder = "/home/trader/.cache/korvane/UpdateFetcher/20260101093000000: Permission denied";
  for (unsigned key : {0u, 0x1Bu}) {
    SCOPED_TRACE(key);
    TMessageBox box(L"提示", platform::ToWide(folder, platform::kCodePageUtf8), {L"确定"});
    static int pressed;
    pressed = -1;
    box.Open(vorntest::KeepAliveForm(), [](int index) { pressed = index; });
    vorntest::RunUntilIdle();
    if (key == 0) {
      const auto cut = vorntest::CutTextsOfFullDraw(&box);
      EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
      Shot(&box, "notice-2052.png");
      const D2D_RECT_F r = box.ButtonRect(0);
      const int x = int(r.left + r.right) / 2, y = int(r.top + r.bottom) / 2;
      vorntest::MouseMove(&box, x, y);
      vorntest::MouseDown(&box, x, y);
      vorntest::MouseUp(&box, x, y);
    } else {
      vorntest::KeyDown(&box, key);
      vorntest::KeyUp(&box, key);
    }
    ASSERT_TRUE(vorntest::RunUntil([](void*) { return pressed >= 0; }, nullptr));
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(box.Shown());
  }
}

}  // namespace
}  // namespace updatefetcher
