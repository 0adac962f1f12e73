// UpdateFetcher: from the command line to the chosen mode.
//   (none)                    nothing, exit 0
//   <any> restore <name>      put back a backup (checked before the modes)
//   local [backup]            version check; a due update is run
//   quant [backup]            version check without a window: exit 2 when a
//                             fix or quant package update is due
//   recover                   only the recovery below
// Every start with an argument first puts back an install or restore that
// was interrupted (a leftover .update-undo), under the instance lock.
// One copy per installation: a second one exits 0 at once.
#include <string>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "Downloads.h"
#include "Install.h"
#include "ProgressWindow.h"
#include "StoreClient.h"
#include "UpdateLog.h"
#include "UpdateSettings.h"
#include "UpdateText.h"
#include "Versions.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/window/Window.h"

namespace updatefetcher {
namespace {

// The version check of the local and quant modes: the bits of CheckVersions,
// 0 when the store cannot be reached or gives no summary.ini.
// SIGTERM, SIGINT and SIGHUP while the window runs are its desktop close:
// the run is cancelled and the worker joined before the process ends. They
// are blocked before the window layer starts its threads and read from a
// signalfd by one watcher thread, which Stop joins.
class CloseOnSignal {
 public:
  static void Block() {
    sigset_t set = Signals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }
  explicit CloseOnSignal(TUpdateDlg& dlg) : dlg_(dlg) {
    sigset_t set = Signals();
    signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ < 0 || stop_ < 0) {
      Log("no signal watch: a SIGTERM waits for the window to close");
      return;
    }
    thread_ = std::thread([this] { Watch(); });
  }
  ~CloseOnSignal() { Stop(); }
  void Stop() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      (void)!::write(stop_, &one, sizeof one);
      thread_.join();
    }
    for (int* fd : {&signals_, &stop_})
      if (*fd >= 0) ::close(*fd), *fd = -1;
  }

 private:
  static sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
    return set;
  }
  void Watch() {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      signalfd_siginfo info{};
      if (::read(signals_, &info, sizeof info) != sizeof info) continue;
      Log("signal " + std::to_string(info.ssi_signo) + ": the window is closed");
      platform::window::PostMessage(dlg_.GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
  TUpdateDlg& dlg_;
  int signals_ = -1, stop_ = -1;
  std::thread thread_;
};

// The progress window needs the desktop: without one the update or the
// restore is not begun.
bool OpenDisplay() {
  CloseOnSignal::Block();
  if (platform::window::Startup()) return true;
  Log("no display for the progress window (" + Printable(platform::window::StartupError()) +
      "): nothing was changed");
  std::fprintf(stderr, "UpdateFetcher: no display: %s\n", platform::window::StartupError().c_str());
  return false;
}

// The end of a windowed run: the window's form is the process's last, and
// its end ends the process (with exit code 0), so everything is closed here.
int Done(UpdateSettings& settings) {
  UpdateLog::Instance().Close();
  settings.WipeKey();
  return 0;
}

int VersionCheck(UpdateSettings& settings, UpdateContext& ctx, StoreClient& store) {
  ReadLocalVersions(settings.ProgramDir, &ctx);
  if (!store.Usable()) {
    Log("the update store is unreachable: " + store.Unusable());
    return 0;
  }
  Downloads downloads(store, ctx, nullptr);
  if (!downloads.DownloadSummary(settings.WorkDir)) {
    Log(UpdateTextUtf8(kTextUpdateListFailed, settings.LangId));
    return 0;
  }
  return CheckVersions(settings.WorkDir + "/summary.ini", settings.Package, &ctx);
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) return 0;

  const std::string exe = platform::ProcessExecutable(platform::CurrentProcessId());
  bool held = false;
  std::string error;
  auto lock = platform::InstanceLock::Acquire("UpdateFetcher:" + exe, &held, &error);
  if (lock == nullptr) {
    if (!held) std::fprintf(stderr, "UpdateFetcher: no single-instance lock: %s\n", error.c_str());
    return 0;
  }

  UpdateSettings settings;
  if (!settings.Build(RunningProgramDir(), &error)) {
    std::fprintf(stderr, "UpdateFetcher: %s\n", error.c_str());
    // The modes with a window say so in the "提示" box.
    const bool windowed = args[1] == "local" || (args.size() >= 4 && args[2] == "restore" && !args[3].empty());
    if (windowed && platform::window::Startup()) ShowFolderNotice(error);
    return 0;
  }
  UpdateContext ctx;

  // A put-back is recorded in this run's log.
  struct stat undo;
  if (::lstat((settings.ProgramDir + "/" + kUndoFolder).c_str(), &undo) == 0) UpdateLog::Instance().Open(settings.WorkDir);
  if (!RecoverInstallation(settings.ProgramDir))
    std::fprintf(stderr, "UpdateFetcher: the interrupted install could not be put back whole\n");
  if (args[1] == "recover") return 0;

  if (args.size() >= 4 && args[2] == "restore" && !args[3].empty()) {
    UpdateLog::Instance().Open(settings.WorkDir);
    ctx.RestoreName = args[3];
    Log(UpdateTextUtf8(kTextRestoring, settings.LangId));
    Log("restore of backup \"" + Printable(ctx.RestoreName) + "\" requested");
    if (!OpenDisplay()) return 0;
    TUpdateDlg dlg(TUpdateDlg::kRestore, settings.LangId,
                   [&](UpdateSink& sink) { RunRestore(settings, ctx, sink); }, settings.ProgramDir, settings.WorkDir);
    CloseOnSignal watch(dlg);
    dlg.Run();
    watch.Stop();
    return Done(settings);
  }

  const std::string& mode = args[1];
  if (mode != "local" && mode != "quant") return 0;
  settings.BackupRequested = args.size() >= 3 && args[2] == "backup";
  UpdateLog::Instance().Open(settings.WorkDir);
  Log("UpdateFetcher " + mode + (settings.BackupRequested ? " backup" : "") + ", package " +
      Printable(settings.Package));
  StoreAccount account{&settings.AccessId, &settings.AccessKey, settings.Region, settings.Bucket};
  StoreClient store(settings.Endpoint, account);
  const int due = VersionCheck(settings, ctx, store);
  if (due == 0) {
    Log(UpdateTextUtf8(kTextLatestVersion, settings.LangId));
    return 0;
  }
  std::string what;
  for (auto [flag, name] : {std::pair{ctx.ConfigDue, "config"}, {ctx.FixDue, "fix"}, {ctx.QuantDue, "quant"}})
    if (flag) what += (what.empty() ? "" : "/") + std::string(name);
  Log("update due: " + what);
  if (mode == "quant" || (due & 2) == 0) {
    // The configuration alone, silently; the client keeps running.
    if (ctx.ConfigDue && !RunConfigUpdate(settings, ctx, store)) Log("下载配置文件失败");
    settings.WipeKey();
    return mode == "quant" && (due & 2) != 0 ? 2 : 0;
  }
  if (!OpenDisplay()) {
    settings.WipeKey();
    return 0;
  }
  TUpdateDlg dlg(TUpdateDlg::kUpdate, settings.LangId,
                 [&](UpdateSink& sink) { RunFullUpdate(settings, ctx, store, sink); }, settings.ProgramDir,
                 settings.WorkDir);
  CloseOnSignal watch(dlg);
  dlg.Run();
  watch.Stop();
  return Done(settings);
}

}  // namespace
}  // namespace updatefetcher

int main(int argc, char** argv) {
  // A session of its own: no signal to the client's terminal or process
  // group ends it in the middle of a copy.
  ::setsid();
  std::vector<std::string> args(argv, argv + argc);
  const int code = updatefetcher::Run(args);
  updatefetcher::UpdateLog::Instance().Close();
  return code;
}
