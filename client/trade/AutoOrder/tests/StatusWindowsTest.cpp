// The update and roll-back launchers on a test installation under a
// temporary folder (StrategyHost stand-ins that sleep, an UpdateFetcher
// stand-in that writes its arguments to a file), the roll-back window over
// real backup folders beside it, and the about window over ClientLink's
// fake package record and quote addresses, driven by the pointer and
// looked at by its pixels. FuncPanels' fake answers the message boxes.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AboutWin.h"
#include "CheckedFormat.h"
#include "CFStaticCtrl.h"
#include "CodeEditFixture.h"
#include "EmbeddedResource.h"
#include "Launchers.h"
#include "Log.h"
#include "ModalSteps.h"
#include "Palette.h"
#include "RollBackWin.h"
#include "Texts.h"
#include "Utf8Codec.h"
#include "korvane/VornApi.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Process.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace autoorder_status_test {

namespace fs = std::filesystem;
using autoorder::GetLangText;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// This file's plain literals are GB18030.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A test installation beside its backups, removed again at the end. Its
// UpdateFetcher and StrategyHost are the launchers' stand-in program.
class Installation {
 public:
  Installation() {
    char tmpl[] = "/tmp/korvane-autoorder-status-XXXXXX";
    root_ = ::mkdtemp(tmpl) != nullptr ? tmpl : "";
    dir_ = root_ / "korvane";
    fs::create_directories(dir_);
  }
  ~Installation() {
    for (auto& p : processes_) p->Terminate(), p->Wait(5000);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root() const { return root_; }
  std::string dir() const { return dir_.string(); }
  fs::path backups() const { return root_ / "ZurazUruvev"; }
  // UpdateFetcher writing each argument on a line of args.txt.
  void AddFetcher() { fs::copy_file(AUTOORDER_LAUNCHER_STANDIN, dir_ / "UpdateFetcher"); }
  std::string FetcherArgs() const { return Read(dir_ / "args.txt"); }
  // A sleeping program at <folder>/Zudev/StrategyHost, started.
  platform::Process* StartStrategy(const fs::path& folder) {
    const fs::path host = folder / "Zudev/StrategyHost";
    if (!fs::exists(host)) {
      fs::create_directories(host.parent_path());
      fs::copy_file(AUTOORDER_LAUNCHER_STANDIN, host);
    }
    processes_.push_back(platform::Process::Spawn(host.string(), {}));
    // Started once the kernel names the program file as its executable.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::ProcessExecutable(processes_.back()->pid()) != fs::canonical(host).string() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return processes_.back().get();
  }
  // AutoOrder's log written to this installation's log/AutoOrder.log.
  void TakeLog() {
    savedLogFolder_ = autoorder::AutoOrderLog().Folder();
    fs::create_directories(dir_ / "log");
    autoorder::AutoOrderLog().SetFolder(dir());
    logTaken_ = true;
  }
  std::string Log() const { return Read(dir_ / "log/AutoOrder.log"); }
  void GiveLogBack() {
    if (logTaken_) autoorder::AutoOrderLog().SetFolder(savedLogFolder_);
    logTaken_ = false;
  }

 private:
  fs::path root_, dir_;
  std::vector<std::unique_ptr<platform::Process>> processes_;
  std::string savedLogFolder_;
  bool logTaken_ = false;
};

// An installation whose log is AutoOrder's for the case.
class LoggedInstallation : public Installation {
 public:
  LoggedInstallation() { TakeLog(); }
  ~LoggedInstallation() { GiveLogBack(); }
};

class StatusWindows : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    autoorder::GetServices().messageBox = funcs.Api()->GetMessageBox();
    autoorder::BuildPalette();
  }
};

// ---- Launchers ----------------------------------------------------------------

using AutoOrderLaunchers = StatusWindows;

TEST_F(AutoOrderLaunchers, TheUpdateEndsTheInstallationsStrategiesAndRunsTheBackupOnlyWhenTheTraderAgrees) {
  Installation inst;
  inst.AddFetcher();
  platform::Process* first = inst.StartStrategy(inst.dir());
  platform::Process* second = inst.StartStrategy(inst.dir());
  platform::Process* other = inst.StartStrategy(inst.root() / "elsewhere");

  // No box to ask with: nothing ends, nothing starts.
  autoorder::GetServices().messageBox = nullptr;
  EXPECT_FALSE(autoorder::UpdateLauncher(inst.dir(), form));
  autoorder::GetServices().messageBox = funcs.Api()->GetMessageBox();
  EXPECT_TRUE(first->IsRunning() && second->IsRunning());
  EXPECT_EQ(inst.FetcherArgs(), "");

  // The second button: nothing ends, nothing starts.
  funcs.ScriptBoxAnswer(1);
  EXPECT_FALSE(autoorder::UpdateLauncher(inst.dir(), form));
  ASSERT_FALSE(funcs.BoxTexts().empty());
  EXPECT_EQ(funcs.BoxTexts().back(), GetLangText(1609));
  EXPECT_TRUE(first->IsRunning() && second->IsRunning());
  EXPECT_EQ(inst.FetcherArgs(), "");

  funcs.ScriptBoxAnswer(0);
  EXPECT_TRUE(autoorder::UpdateLauncher(inst.dir(), form));
  // UpdateFetcher names its arguments only as it exits: the launcher
  // returned after it ended.
  EXPECT_EQ(inst.FetcherArgs(), "local\nbackup\n");
  EXPECT_TRUE(first->Wait(5000) && second->Wait(5000)) << "both of the installation's strategies ended";
  EXPECT_TRUE(other->IsRunning()) << "a StrategyHost of another folder is not the installation's";
}

TEST_F(AutoOrderLaunchers, WithoutUpdateFetcherOrStrategyHostNothingIsEnded) {
  {
    // No UpdateFetcher: nothing is started, so no strategy is ended either.
    LoggedInstallation inst;
    platform::Process* strategy = inst.StartStrategy(inst.dir());
    funcs.ScriptBoxAnswer(0);
    EXPECT_TRUE(autoorder::UpdateLauncher(inst.dir(), form));
    EXPECT_TRUE(autoorder::RestoreBackup(inst.dir(), L"bak 1"));
    EXPECT_TRUE(strategy->IsRunning()) << "no UpdateFetcher: the strategies keep running";
    EXPECT_NE(inst.Log().find("the update is not started: " + inst.dir() + "/UpdateFetcher is missing"),
              std::string::npos)
        << inst.Log();
    EXPECT_NE(inst.Log().find("the restore is not started"), std::string::npos) << inst.Log();
  }
  {
    // An UpdateFetcher that is no program counts as missing.
    LoggedInstallation inst;
    platform::Process* strategy = inst.StartStrategy(inst.dir());
    Write(fs::path(inst.dir()) / "UpdateFetcher", "not a program");
    funcs.ScriptBoxAnswer(0);
    EXPECT_TRUE(autoorder::UpdateLauncher(inst.dir(), form));
    EXPECT_TRUE(strategy->IsRunning());
  }
  {
    // No StrategyHost file: nothing is ended, not even a StrategyHost still
    // running from it, and UpdateFetcher runs.
    Installation inst;
    inst.AddFetcher();
    platform::Process* strategy = inst.StartStrategy(inst.dir());
    fs::remove(fs::path(inst.dir()) / "Zudev/StrategyHost");
    EXPECT_EQ(autoorder::EndStrategyProcesses(inst.dir()), 0);
    funcs.ScriptBoxAnswer(0);
    EXPECT_TRUE(autoorder::UpdateLauncher(inst.dir(), form));
    EXPECT_EQ(inst.FetcherArgs(), "local\nbackup\n");
    EXPECT_TRUE(strategy->IsRunning());
  }
}

TEST_F(AutoOrderLaunchers, TheRestoreHandsTheChosenNameAsOneArgumentAndNeedsAName) {
  Installation inst;
  inst.AddFetcher();
  platform::Process* strategy = inst.StartStrategy(inst.dir());
  EXPECT_FALSE(autoorder::RestoreBackup(inst.dir(), L""));
  EXPECT_TRUE(strategy->IsRunning());
  EXPECT_EQ(inst.FetcherArgs(), "");
  EXPECT_TRUE(autoorder::RestoreBackup(inst.dir(), L"bak 1"));
  EXPECT_TRUE(strategy->Wait(5000));
  EXPECT_EQ(inst.FetcherArgs(), "local\nrestore\nbak 1\n");
}

TEST_F(AutoOrderLaunchers, AProcessListThatNeverEmptiesStopsAfterFiftyRoundsWithALogLine) {
  LoggedInstallation inst;
  inst.StartStrategy(inst.dir());
  int rounds = 0;
  // An id past any the kernel hands out: found every time, never opened.
  const int ended = autoorder::EndStrategyProcesses(inst.dir(), [&](const std::string&) {
    ++rounds;
    return std::vector<int>{0x7FFFFFF0};
  });
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(rounds, 50);
  EXPECT_NE(inst.Log().find("still run after 50 rounds"), std::string::npos) << inst.Log();

  // A finder naming a process of another program (ours, the test program)
  // ends nothing: only a process running the installation's StrategyHost is
  // ended.
  rounds = 0;
  EXPECT_EQ(autoorder::EndStrategyProcesses(inst.dir(), [&](const std::string&) {
              return ++rounds == 1 ? std::vector<int>{platform::CurrentProcessId()} : std::vector<int>{};
            }),
            0);
}

// ---- The roll-back window ------------------------------------------------------

using AutoOrderRollBack = StatusWindows;

class RollBackForm {
 public:
  RollBackForm(VLForm* owner, const std::string& dir, std::wstring* result)
      : window(new autoorder::RollBackWin(owner, dir, result)) {
    window->SetSize(320, 240);
    window->SetTitle(GetLangText(1605));
    window->SetPos(200, 100);
    // As ShowDlg lays the title bar out, without the modal run.
    window->GetTitleCtrl()->SetPos(0, 0);
    window->GetTitleCtrl()->SetSize(320, 240);
    window->GetTitleCtrl()->Layout();
    window->Show();
    vorntest::RunUntilIdle();
  }
  // The window a launcher opened, in its modal run.
  explicit RollBackForm(autoorder::RollBackWin* running) : window(running) {}
  std::vector<std::wstring> Names() {
    std::vector<std::wstring> out;
    for (int r = 0; r < window->Grid()->GetRowCount(); ++r) {
      wchar_t name[101] = {};
      window->Grid()->GetCellText(r, 0, name, 101);
      out.push_back(name);
    }
    return out;
  }
  std::wstring Mark(int row) {
    wchar_t mark[8] = {};
    window->Grid()->GetCellText(row, 1, mark, 8);
    return mark;
  }
  // A press on a cell of the grid (window coordinates from the grid's own
  // cell rectangle).
  void ClickCell(int row, int column, int button = 1) {
    char visible = 0;
    D2D_RECT_F cell{};
    window->Grid()->GetCellRect(row, column, visible, cell);
    float gx = 0, gy = 0;
    window->Grid()->GetPos(gx, gy);
    Click(int(gx + (cell.left + cell.right) / 2), int(gy + (cell.top + cell.bottom) / 2), button);
  }
  void ClickHeader(int column) {
    char visible = 0;
    D2D_RECT_F head{};
    window->Grid()->GetHeadRect(column, visible, head);
    float gx = 0, gy = 0;
    window->Grid()->GetPos(gx, gy);
    Click(int(gx + (head.left + head.right) / 2), int(gy + (head.top + head.bottom) / 2));
  }
  // `settle`: the loop runs until idle after it; a click that ends the
  // window's modal run leaves that to the run's own loop.
  void ClickButton(VCButton* button, bool settle = true) {
    float x = 0, y = 0, w = 0, h = 0;
    button->GetPos(x, y);
    button->GetSize(w, h);
    Click(int(x + w / 2), int(y + h / 2), 1, settle);
  }
  void Click(int x, int y, int button = 1, bool settle = true) {
    vorntest::MouseMove(window, x, y);
    vorntest::MouseDown(window, x, y, button);
    vorntest::MouseUp(window, x, y, button);
    if (settle) vorntest::RunUntilIdle();
  }
  autoorder::RollBackWin* window;
};

TEST_F(AutoOrderRollBack, TheListHoldsTheBackupFoldersByNameAndTheDeleteButtonFromSixOn) {
  Installation inst;
  // Made newest name first: the list orders by name, not by date.
  for (const char* name : {"20261228 b", "20261101", "20260915", "20261228 a", "20250101"})
    fs::create_directories(inst.backups() / name);
  fs::create_directories(inst.backups() / "lib");
  fs::create_directories(inst.backups() / "include");
  Write(inst.backups() / "notes.txt", "not a backup");
  // Names a row cannot hold exactly, so that deleting or restoring it would
  // act on another folder: not UTF-8, and 101 characters beside a folder
  // named by their first 100.
  fs::create_directories(inst.backups() / "20261230 \xff");
  fs::create_directories(inst.backups() / std::string(101, 'z'));
  std::wstring result;
  {
    RollBackForm f(form, inst.dir(), &result);
    EXPECT_EQ(f.Names(), (std::vector<std::wstring>{L"20250101", L"20260915", L"20261101", L"20261228 a",
                                                    L"20261228 b"}));
    EXPECT_FALSE(f.window->DeleteButton()->IsVisible()) << "five backups: nothing to delete";
    EXPECT_EQ(std::wstring(f.window->Label()->GetText()), GetLangText(1607));
    Shot(f.window, "five");
    delete f.window;
  }
  fs::create_directories(inst.backups() / std::string(100, 'z'));
  RollBackForm f(form, inst.dir(), &result);
  ASSERT_EQ(f.Names().size(), 6u);
  EXPECT_EQ(f.Names().back(), std::wstring(100, L'z'));
  EXPECT_TRUE(f.window->DeleteButton()->IsVisible());
  EXPECT_EQ(std::wstring(f.window->Label()->GetText()), GetLangText(1610));
  Shot(f.window, "six");

  // Delete with no row ticked: text 1608, every backup kept.
  f.ClickButton(f.window->DeleteButton());
  ASSERT_FALSE(funcs.BoxTexts().empty());
  EXPECT_EQ(funcs.BoxTexts().back(), GetLangText(1608));
  EXPECT_EQ(f.Names().size(), 6u);

  // Deleting one of six: the button hides, the label keeps its text.
  f.ClickCell(2, 0);
  EXPECT_EQ(f.Mark(2), L"\u2714");
  f.ClickButton(f.window->DeleteButton());
  EXPECT_FALSE(fs::exists(inst.backups() / "20261101"));
  EXPECT_EQ(f.Names().size(), 5u);
  EXPECT_FALSE(f.window->DeleteButton()->IsVisible());
  EXPECT_EQ(std::wstring(f.window->Label()->GetText()), GetLangText(1610));
  delete f.window;
}

TEST_F(AutoOrderRollBack, AClickTicksOneRowInGreenAndTheChooseButtonHandsItsNameBack) {
  Installation inst;
  for (const char* name : {"bak 1", "bak 2", "bak 3"}) fs::create_directories(inst.backups() / name);
  std::wstring result;
  RollBackForm f(form, inst.dir(), &result);
  // Choosing before a tick: text 1608, the window stays.
  f.ClickButton(f.window->ChooseButton());
  ASSERT_FALSE(funcs.BoxTexts().empty());
  EXPECT_EQ(funcs.BoxTexts().back(), GetLangText(1608));
  EXPECT_TRUE(result.empty());

  f.ClickCell(0, 1);
  EXPECT_EQ(f.Mark(0), L"\u2714");
  f.ClickCell(1, 0);
  EXPECT_EQ(f.Mark(0), L"") << "the tick moves";
  EXPECT_EQ(f.Mark(1), L"\u2714");
  f.ClickHeader(0);
  f.ClickCell(2, 0, /*button=*/2);
  EXPECT_EQ(f.Mark(1), L"\u2714") << "neither a header click nor a right click moves it";
  EXPECT_EQ(f.Mark(2), L"");
  // The tick is drawn in its green.
  char visible = 0;
  D2D_RECT_F cell{};
  f.window->Grid()->GetCellRect(1, 1, visible, cell);
  float gx = 0, gy = 0;
  f.window->Grid()->GetPos(gx, gy);
  f.window->Redraw();
  EXPECT_GT(Count(f.window, int(gx + cell.left), int(gy + cell.top), int(gx + cell.right), int(gy + cell.bottom),
                  autoorder::MakeColorF(0x0BA325), 40),
            4);
  Shot(f.window, "ticked");

  // Choose: the name, and the window closes (the toolkit deletes it).
  f.ClickButton(f.window->ChooseButton());
  EXPECT_EQ(result, L"bak 2");
}

TEST_F(AutoOrderRollBack, DeletingALinkedBackupRemovesTheLinkAndNothingItNames) {
  Installation inst;
  for (int i = 1; i <= 5; ++i) fs::create_directories(inst.backups() / ("bak " + std::to_string(i)));
  Write(inst.root() / "outside/keep.txt", "mine");
  fs::create_directory_symlink(inst.root() / "outside", inst.backups() / "0 linked");
  std::wstring result;
  RollBackForm f(form, inst.dir(), &result);
  ASSERT_EQ(f.Names().size(), 6u);
  ASSERT_EQ(f.Names().front(), L"0 linked");
  f.ClickCell(0, 0);
  ASSERT_EQ(f.Mark(0), L"\u2714");
  f.ClickButton(f.window->DeleteButton());
  EXPECT_FALSE(fs::exists(fs::symlink_status(inst.backups() / "0 linked")));
  EXPECT_EQ(Read(inst.root() / "outside/keep.txt"), "mine");
  EXPECT_EQ(f.Names().size(), 5u);
  delete f.window;

  // Names that are no single entry delete nothing.
  for (const char* name : {"", ".", "..", "bak 1/..", "../korvane"})
    EXPECT_FALSE(autoorder::DeleteBackup(inst.backups().string(), name)) << name;
  EXPECT_TRUE(fs::exists(inst.backups() / "bak 1"));
  EXPECT_TRUE(fs::exists(inst.dir()));
}

// The roll-back window shown now, null when none.
autoorder::RollBackWin* OpenRollBackWindow() {
  for (platform::window::Window* w : platform::window::AllWindows()) {
    auto* window = dynamic_cast<autoorder::RollBackWin*>(VL_FormOfWindow(w));
    if (window != nullptr && window->IsShow()) return window;
  }
  return nullptr;
}

TEST_F(AutoOrderRollBack, TheLauncherRestoresTheBackupTickedInItsWindowAndNothingWhenNoneIsChosen) {
  Installation inst;
  inst.AddFetcher();
  for (const char* name : {"bak 1", "bak 2"}) fs::create_directories(inst.backups() / name);
  platform::Process* strategy = inst.StartStrategy(inst.dir());
  autoorder_controls_test::ModalSteps steps;
  vorntest::RunUntilIdle();

  // Closed with nothing chosen: false, nothing ended, nothing started.
  bool shown = false;
  steps.Then([&] {
    autoorder::RollBackWin* window = OpenRollBackWindow();
    ASSERT_NE(window, nullptr);
    shown = true;
    EXPECT_EQ(window->GetTitleCtrl()->GetTitle(), GetLangText(1605));
    unsigned w = 0, h = 0;
    window->GetSize(w, h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    RollBackForm f(window);
    f.ClickButton(window->CloseButton(), false);
  });
  EXPECT_FALSE(autoorder::RollBackLauncher(inst.dir(), form));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(strategy->IsRunning());
  EXPECT_EQ(inst.FetcherArgs(), "");

  // "bak 1" ticked and chosen: the strategy ends and UpdateFetcher gets
  // the name as one argument.
  steps.Then([&] {
    autoorder::RollBackWin* window = OpenRollBackWindow();
    ASSERT_NE(window, nullptr);
    RollBackForm f(window);
    ASSERT_EQ(f.Names(), (std::vector<std::wstring>{L"bak 1", L"bak 2"}));
    f.ClickCell(0, 0);
    Shot(window, "chosen");
    f.ClickButton(window->ChooseButton(), false);
  });
  EXPECT_TRUE(autoorder::RollBackLauncher(inst.dir(), form));
  EXPECT_EQ(inst.FetcherArgs(), "local\nrestore\nbak 1\n");
  EXPECT_TRUE(strategy->Wait(5000));
}

// ---- The about window -----------------------------------------------------------

class AutoOrderAbout : public StatusWindows {
 protected:
  void SetUp() override {
    StatusWindows::SetUp();
    link.SetPackageNo("000105");
    link.SetPackageVersion("9.5.1.1");
    link.SetPackageSite("http://127.0.0.1/");
    for (bool history : {false, true}) {
      korvane::TQuoteAddr a{};
      std::snprintf(a.Ip, sizeof a.Ip, "127.0.0.1");
      a.Port = history ? 41210 : 41209;
      std::snprintf(a.ClientUser, sizeof a.ClientUser, history ? "\xC0\xFA\xCA\xB7" : "\xCA\xB5\xCA\xB1");  // 历史, 实时
      std::snprintf(a.User, sizeof a.User, "quote-user");
      std::snprintf(a.Password, sizeof a.Password, "quote-secret");
      link.SetQuoteServerAddress(history, a);
    }
    // The desktop's opener is ours: it writes the address it was given.
    opened_ = fs::path(KORVANE_TEST_BINARY_DIR) / ("opened-" + std::to_string(::getpid()));
    fs::create_directories(opened_);
    // Written aside and renamed: the address file appears complete.
    Write(opened_ / "xdg-open",
          "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s' \"$1\" > \"$d/address.part\" && mv \"$d/address.part\" \"$d/address\"\n",
          true);
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    setenv("PATH", (opened_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(opened_, ec);
    StatusWindows::TearDown();
  }
  std::string Opened() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(opened_ / "address") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Read(opened_ / "address");
  }
  fs::path opened_;
  std::string savedPath_;
};

TEST_F(AutoOrderAbout, TheLinesHoldTheVersionPackageAndQuoteServersAndTheSiteOpensAsGiven) {
  autoorder::WindowArgs args;
  args.owner = form;
  autoorder::AboutWin about(args, link.Api());
  autoorder::NewAboutDldWin* c = about.Control();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->TitleLine(), korvane::common::WideToUtf8String(GetLangText(164)) + "9.5.1.1 (000105)");
  EXPECT_NE(c->QuoteLine().find(korvane::common::Utf8ToWideString(Utf8(u8"127.0.0.1:41209(实时)"))),
            std::wstring::npos);
  EXPECT_NE(c->HistoryLine().find(korvane::common::Utf8ToWideString(Utf8(u8"127.0.0.1:41210(历史)"))),
            std::wstring::npos);
  EXPECT_EQ(c->SiteText(), "127.0.0.1/");
  EXPECT_EQ(c->SiteLink(), "http://127.0.0.1/") << "a text with its scheme opens unchanged";

  const struct {
    const char *text, *shown, *link;
  } sites[] = {{"example.com", "example.com", "https://example.com"},
               {"https://x", "x", "https://x"},
               {"http://127.0.0.1/", "127.0.0.1/", "http://127.0.0.1/"}};
  for (const auto& s : sites) {
    std::string shown, opened;
    autoorder::NewAboutDldWin::SplitSite(s.text, &shown, &opened);
    EXPECT_EQ(shown, s.shown) << s.text;
    EXPECT_EQ(opened, s.link) << s.text;
  }
}

TEST_F(AutoOrderAbout, TheRunPlacesItOnTheOwnersMiddleAndTheCloseSpotEndsIt) {
  autoorder_controls_test::ModalSteps steps;
  vorntest::RunUntilIdle();
  autoorder::WindowArgs args;
  args.owner = form;
  auto* about = new autoorder::AboutWin(args, link.Api());
  bool ran = false;
  steps.Then([&] {
    VLForm* shown = about->Form();
    ASSERT_NE(shown, nullptr);
    ran = true;
    EXPECT_TRUE(shown->IsShow());
    int x = 0, y = 0, ox = 0, oy = 0;
    unsigned w = 0, h = 0, ow = 0, oh = 0;
    shown->GetPos(x, y);
    shown->GetSize(w, h);
    form->GetPos(ox, oy);
    form->GetSize(ow, oh);
    EXPECT_EQ(x, ox + int(ow) / 2 - 220);
    EXPECT_EQ(y, oy + int(oh) / 2 - 102);
    EXPECT_EQ(w, 440u);
    EXPECT_EQ(h, 204u);
    vorntest::MouseMove(shown, 425, 15);
    vorntest::MouseDown(shown, 425, 15);
    vorntest::MouseUp(shown, 425, 15);
  });
  about->Run();
  EXPECT_TRUE(ran);
  vorntest::RunUntilIdle();
  EXPECT_EQ(about->Form(), nullptr) << "closed: the toolkit deleted the form with its control";
  delete about;
}

TEST_F(AutoOrderAbout, AClickOnTheLinkOpensThePackagesSiteWithItsScheme) {
  const struct {
    const char *site, *shown, *opened;
  } sites[] = {{"example.com", "example.com", "https://example.com"}, {"https://x", "x", "https://x"}};
  for (const auto& s : sites) {
    link.SetPackageSite(s.site);
    std::error_code ec;
    fs::remove(opened_ / "address", ec);
    auto* about = new VLForm(form);
    auto* c = new autoorder::NewAboutDldWin(about, link.Api());
    about->AddInline(c);
    about->SetSize(440, 204);
    about->Show();
    vorntest::RunUntilIdle();
    EXPECT_EQ(c->SiteText(), s.shown);
    ASSERT_GT(c->LinkWidth(), 0) << s.site;
    vorntest::MouseMove(about, 41, 163);
    vorntest::MouseDown(about, 41, 163);
    vorntest::MouseUp(about, 41, 163);
    vorntest::RunUntilIdle();
    EXPECT_EQ(Opened(), s.opened) << s.site;
    delete about;
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderAbout, TheQuoteAddressCopiesWithTheLogonAreWipedOnceTheLinesAreBuilt) {
  // Filled with a pattern first: the wipe, not a fresh record, leaves zeros.
  korvane::TQuoteAddr copies[2];
  std::memset(copies, 0x5A, sizeof copies);
  std::wstring quote, history;
  autoorder::NewAboutDldWin::QuoteLines(link.Api(), copies, &quote, &history);
  EXPECT_NE(quote.find(korvane::common::Utf8ToWideString(Utf8(u8"127.0.0.1:41209(实时)"))), std::wstring::npos);
  EXPECT_NE(history.find(korvane::common::Utf8ToWideString(Utf8(u8"127.0.0.1:41210(历史)"))), std::wstring::npos);
  const auto* bytes = reinterpret_cast<const unsigned char*>(copies);
  EXPECT_EQ(std::count(bytes, bytes + sizeof copies, 0), std::ptrdiff_t(sizeof copies))
      << "the logon user and password stay in no copy";
  for (const std::wstring* line : {&quote, &history}) {
    EXPECT_EQ(line->find(L"quote-user"), std::wstring::npos);
    EXPECT_EQ(line->find(L"quote-secret"), std::wstring::npos);
  }

  // No addresses: an empty address, port 0 and an empty name in the texts.
  autoorder::NewAboutDldWin::QuoteLines(nullptr, copies, &quote, &history);
  EXPECT_EQ(quote, korvane::common::FormatChecked(GetLangText(162), {L":0()"}));
  EXPECT_EQ(history, korvane::common::FormatChecked(GetLangText(163), {L":0()"}));
}

TEST_F(AutoOrderAbout, ThePictureTheCloseSpotAndTheLinkAsThePointerFindsThem) {
  auto* about = new VLForm(form);
  auto* c = new autoorder::NewAboutDldWin(about, link.Api());
  bool gone = false;
  c->SetGoneFlag(&gone);
  about->AddInline(c);
  about->SetSize(440, 204);
  about->SetPos(150, 150);
  about->Show();
  vorntest::RunUntilIdle();
  about->Redraw();

  // The picture is the embedded one.
  const autoorder::EmbeddedResource* png = autoorder::FindEmbeddedResource(103);
  ASSERT_NE(png, nullptr);
  auto picture = platform::gfx::Bitmap::FromPng(png->data, png->size);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 440);
  EXPECT_EQ(picture->Height(), 204);
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{300, 190}, std::pair{60, 80}})
    EXPECT_TRUE(vorntest::ColorNear(Px(about, x, y), autoorder::MakeColorF(picture->PixelAt(x, y) & 0xFFFFFF), 3))
        << x << "," << y << " " << vorntest::Describe(Px(about, x, y));
  Shot(about, "about");

  // The close spot is 11 x 11, edges included.
  const struct {
    int x, y;
    bool in;
  } spots[] = {{420, 10, true}, {430, 20, true}, {425, 15, true}, {419, 15, false}, {431, 15, false},
               {425, 9, false}, {425, 21, false}};
  for (const auto& s : spots) {
    vorntest::MouseMove(about, s.x, s.y);
    vorntest::RunUntilIdle();
    EXPECT_EQ(c->CloseHover(), s.in) << s.x << "," << s.y;
  }
  // From the close spot to the link: one redraw per change of what is under
  // the pointer, none for a move within the same spot.
  vorntest::MouseMove(about, 200, 30);
  vorntest::RunUntilIdle();
  const int before = c->Redraws();
  vorntest::MouseMove(about, 425, 15);
  vorntest::MouseMove(about, 426, 16);
  vorntest::RunUntilIdle();
  EXPECT_EQ(c->Redraws(), before + 1);
  ASSERT_GT(c->LinkWidth(), 0);
  vorntest::MouseMove(about, 41, 163);
  vorntest::RunUntilIdle();
  EXPECT_EQ(c->Redraws(), before + 2);
  EXPECT_TRUE(c->LinkHover());
  EXPECT_FALSE(c->CloseHover());
  about->Redraw();
  Shot(about, "link-hover");

  // The link opens the site as the record gives it; the close spot closes.
  vorntest::MouseDown(about, 41, 163);
  vorntest::MouseUp(about, 41, 163);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Opened(), "http://127.0.0.1/");
  vorntest::MouseMove(about, 425, 15);
  vorntest::MouseDown(about, 425, 15);
  vorntest::MouseUp(about, 425, 15);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(gone) << "the close spot closed the form, and the control went with it";
  if (!gone) delete about;
}

}  // namespace autoorder_status_test
