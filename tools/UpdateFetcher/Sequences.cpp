// The update, configuration and restore sequences the window's worker runs.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Downloads.h"
#include "Install.h"
#include "UpdateLog.h"
#include "UpdateSettings.h"
#include "UpdateText.h"
#include "Versions.h"

namespace updatefetcher {
namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

void DeleteDownloads(const std::string& work, const UpdateContext& ctx) {
  for (const std::string& name : {std::string("summary.ini"), std::string("depend.zip"), std::string("base.zip"),
                                  std::string("config.zip"), ctx.PublishedFixVersion + ".zip",
                                  ctx.PublishedQuantVersion + ".zip"})
    ::unlink((work + "/" + name).c_str());
}

}  // namespace

void ClearReadOnly(const std::string& folder) {
  std::vector<tools::TreeEntry> entries;
  tools::TreeReport report;
  if (!tools::ListTree(folder, [](const std::string& rel) { return tools::IsLiveData(rel); }, entries, report))
    Log("检测只读文件：无法打开目录");
  for (const auto& e : entries) {
    if (e.kind != tools::TreeEntry::kFile) continue;
    std::string path = folder + "/" + e.rel;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR)) continue;
    bool ok = ::chmod(path.c_str(), (st.st_mode & 0777) | S_IWUSR) == 0;
    Log(Printable(std::string(ok ? "检测只读文件：属性已修改为可写 " : "检测只读文件：无法修改文件的属性 ") + path));
  }
}

int RunFullUpdate(UpdateSettings& settings, UpdateContext& ctx, StoreClient& store, UpdateSink& sink) {
  const std::string& work = settings.WorkDir;
  auto fail = [&](const char* text) {
    Log(text);
    sink.Failed();
    return 0;
  };
  // A closed window stops the run between steps, before anything is
  // installed (an install under way is put back by its journal).
  auto cancelled = [&sink] { return sink.Cancelled(); };
  auto stopped = [&] {
    if (!sink.Cancelled()) return false;
    Log("升级已取消");
    sink.Failed();
    return true;
  };
  sink.Status(kTextClosingMain);
  StopClient(settings.ProgramDir);
  ClearReadOnly(settings.ProgramDir);
  if (settings.BackupRequested) {
    sink.Status(kTextBackingUp);
    if (!TakeBackup(settings.ProgramDir, ctx.LocalFixVersion)) return fail("备份失败");
    settings.BackupRequested = false;
  }
  Pause();
  if (stopped()) return 0;
  sink.Status(kTextDownloadingFile);
  Downloads downloads(store, ctx, [&](int value) { sink.Progress(value); });
  downloads.SetCancel(cancelled);
  if (ctx.ConfigDue && !downloads.DownloadConfig(work)) return fail("下载配置文件失败");
  if (ctx.FixDue && !downloads.DownloadFix(work)) return fail("下载运行库失败");
  if (ctx.QuantDue && !downloads.DownloadQuant(work)) return fail("下载Quant运行库失败");
  if (stopped()) return 0;
  sink.Status(kTextUpgrading);
  auto ask = [&](const std::string& entry) { return sink.CannotOverwrite(entry); };
  auto extracted = [&] {
    ctx.Progress = static_cast<int>(10.0 / (ctx.DueCount > 0 ? ctx.DueCount : 1) + ctx.Progress);
    sink.Progress(ctx.Progress);
  };
  struct Step {
    bool due;
    const char* log;
    std::string zip;
    const char* failed;
  } steps[] = {{ctx.FixDue, "安装运行库", ctx.PublishedFixVersion + ".zip", "安装运行库失败"},
               {ctx.ConfigDue, "安装配置文件", "config.zip", "安装配置文件失败"},
               {ctx.QuantDue, "安装Quant文件", ctx.PublishedQuantVersion + ".zip", "安装Quant文件失败"}};
  for (const auto& step : steps) {
    if (!step.due) continue;
    Pause();
    if (stopped()) return 0;
    Log(step.log);
    // Only a package whose digest matched is here: Downloads renames it
    // into place after the check.
    if (!ExtractZip(work + "/" + step.zip, work, ask)) return fail(step.failed);
    extracted();
  }
  Pause();
  sink.Status(kTextUpdatingFile);
  Log("清理安装文件");
  DeleteDownloads(work, ctx);
  Log("保存更新版本信息");
  if (!WriteLocalVersions(work, ctx, true)) return fail("保存更新版本信息失败");
  ctx.Progress += 5;
  sink.Progress(ctx.Progress);
  Log("更新成功");
  if (stopped()) return 0;
  if (!InstallWorkDir(work, settings.ProgramDir, cancelled)) {
    sink.Failed();
    return 0;
  }
  ctx.Progress += 2;
  sink.Progress(ctx.Progress);
  UpdateLog::Instance().Close();
  CopyRunLog(work, settings.ProgramDir);
  tools::TreeReport report;
  tools::RemoveTree(work, report);
  ctx.Progress += 1;
  sink.Progress(ctx.Progress);
  sink.Finished();
  return 1;
}

bool RunConfigUpdate(UpdateSettings& settings, UpdateContext& ctx, StoreClient& store) {
  const std::string& work = settings.WorkDir;
  Pause();
  Downloads downloads(store, ctx, nullptr);
  if (!downloads.DownloadConfig(work)) return false;
  Pause();
  if (!ExtractZip(work + "/config.zip", work)) return false;
  ::unlink((work + "/summary.ini").c_str());
  ::unlink((work + "/config.zip").c_str());
  if (!WriteLocalVersions(work, ctx, false)) return false;
  bool ok = InstallWorkDir(work, settings.ProgramDir);
  UpdateLog::Instance().Close();
  CopyRunLog(work, settings.ProgramDir);
  tools::TreeReport report;
  tools::RemoveTree(work, report);
  return ok;
}

void RunRestore(UpdateSettings& settings, UpdateContext& ctx, UpdateSink& sink) {
  struct stat st;
  const std::string backup = BackupStore(settings.ProgramDir) + "/" + ctx.RestoreName;
  if (!ValidBackupName(ctx.RestoreName) || ::lstat(backup.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Log(Printable("还原失败: no backup \"" + ctx.RestoreName + "\""));
    sink.RestoreFailed();
    return;
  }
  StopClient(settings.ProgramDir);
  if (!RestoreBackup(settings.ProgramDir, ctx.RestoreName)) {
    sink.RestoreFailed();
    return;
  }
  sink.Finished();
}

}  // namespace updatefetcher
