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

#include <sys/stat.h>
#include <unistd.h>

#include "Downloads.h"
#include "Install.h"
#include "StoreClient.h"
#include "UpdateLog.h"
#include "UpdateSettings.h"
#include "UpdateText.h"
#include "Versions.h"
#include "platform/Process.h"
#include "platform/Sync.h"

namespace updatefetcher {
namespace {

// The version check of the local and quant modes: the bits of CheckVersions,
// 0 when the store cannot be reached or gives no summary.ini.
// Until the progress window runs the update, its reactions without a
// window: a failure copies the run's log, the end starts the client.
class LoggingSink : public UpdateSink {
 public:
  explicit LoggingSink(const UpdateSettings& settings) : settings_(settings) {}
  void Progress(int) override {}
  void Status(int) override {}
  void Finished() override { StartClient(settings_.ProgramDir); }
  void Failed() override {
    UpdateLog::Instance().Close();
    CopyRunLog(settings_.WorkDir, settings_.ProgramDir);
    tools::TreeReport report;
    tools::RemoveTree(settings_.WorkDir, report);
  }
  void RestoreFailed() override {}
  ExtractAnswer CannotOverwrite(const std::string&) override { return ExtractAnswer::kAbort; }

 private:
  const UpdateSettings& settings_;
};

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
    return 0;
  }
  UpdateContext ctx;

  if (!RecoverInstallation(settings.ProgramDir))
    std::fprintf(stderr, "UpdateFetcher: the interrupted install could not be put back whole\n");
  if (args[1] == "recover") return 0;

  if (args.size() >= 4 && args[2] == "restore" && !args[3].empty()) {
    UpdateLog::Instance().Open(settings.WorkDir);
    ctx.RestoreName = args[3];
    Log(UpdateTextUtf8(kTextRestoring, settings.LangId));
    Log("restore of backup \"" + Printable(ctx.RestoreName) + "\" requested");
    // Without the progress window for now: the steps of its worker in turn.
    struct stat st;
    std::string backup = BackupStore(settings.ProgramDir) + "/" + ctx.RestoreName;
    if (!ValidBackupName(ctx.RestoreName) || ::lstat(backup.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Log(Printable("还原失败: no backup \"" + ctx.RestoreName + "\""));
      return 0;
    }
    StopClient(settings.ProgramDir);
    if (RestoreBackup(settings.ProgramDir, ctx.RestoreName)) StartClient(settings.ProgramDir);
    return 0;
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
  LoggingSink sink(settings);
  RunFullUpdate(settings, ctx, store, sink);
  settings.WipeKey();
  return 0;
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
