// Changing the installation so that it is never left half done: every file an
// install or a restore replaces or deletes is first moved into
// <ProgramDir>/.update-undo/files/, a new file is written beside its target
// (<name>.update-new) and renamed over it, and a path that had no old file is
// first recorded (fsync'd) in .update-undo/added. A failed step puts the undo
// folder back; a commit renames it .update-done and removes it; a start after
// a crash puts a leftover undo folder back. Live data (tools::IsLiveData) is
// never touched.
#pragma once
#include <functional>
#include <string>

#include "TreeWalker.h"

namespace updatefetcher {

inline constexpr const char* kUndoFolder = ".update-undo";
inline constexpr const char* kDoneFolder = ".update-done";
inline constexpr const char* kNewSuffix = ".update-new";
inline constexpr const char* kSelfName = "UpdateFetcher";

class InstallJournal {
 public:
  explicit InstallJournal(std::string programDir) : dir_(std::move(programDir)) {}
  ~InstallJournal();
  InstallJournal(const InstallJournal&) = delete;
  InstallJournal& operator=(const InstallJournal&) = delete;

  // Makes the undo folder; false when one is left over or it cannot be made.
  bool Begin();
  // Puts src (a file or a link) at rel, keeping the old file in the journal.
  bool Replace(const std::string& rel, const std::string& src, tools::TreeEntry::Kind kind);
  // Makes the folder rel (recorded when new).
  bool AddFolder(const std::string& rel);
  // Moves rel (file, link or folder) into the journal.
  bool Remove(const std::string& rel);
  bool Commit();
  // Puts the installation back as it was before Begin.
  bool Rollback();
  tools::TreeReport& Report() { return report_; }

 private:
  bool Record(const std::string& rel);
  bool Keep(const std::string& rel);
  std::string dir_;
  std::string undo_;
  int addedFd_ = -1;
  bool open_ = false;
  tools::TreeReport report_;
};

// Puts a leftover undo folder back (logged) and removes a leftover
// .update-done and ../ZurazUruvev.part. True when the installation is whole.
bool RecoverInstallation(const std::string& programDir);

// Every file of the tree src installed over programDir through the journal;
// src's own log/ (the run's log, copied on its own) left out, and src's
// UpdateFetcher too when keepSelf; any other live-data path refused. The
// caller commits or rolls back.
bool InstallTree(InstallJournal& journal, const std::string& src, bool keepSelf = false);

// The backup store beside the program folder, made 0700.
std::string BackupStore(const std::string& programDir);

// A copy of programDir, live data left out, into
// ../ZurazUruvev.part/<name>, renamed ZurazUruvev/<name> when whole; the name
// is <version>_YYYYmmddHHMMSS of the local time through SafeFileName. A
// failed copy is deleted and logged. The name taken is in *name.
bool TakeBackup(const std::string& programDir, const std::string& version, std::string* name = nullptr);

// A backup's name is one entry: no '/', not "." nor "..", not empty.
bool ValidBackupName(const std::string& name);

// Restores the backup: every entry but UpdateFetcher and the live data is
// moved out and the backup's tree is installed, all through the journal; on
// any failure the installation is put back. False also for a bad or missing
// name, with nothing changed.
bool RestoreBackup(const std::string& programDir, const std::string& name);

}  // namespace updatefetcher

namespace updatefetcher {

// The answer to "the file cannot be made" during an extraction.
enum class ExtractAnswer { kAbort, kRetry, kIgnore };
using ExtractQuestion = std::function<ExtractAnswer(const std::string& entryName)>;

// A package's entry name as a path inside the target: '\\' made '/'; false
// for an absolute name, a drive letter, a ".." step, an empty name or one in
// the live data or the undo folders.
bool SafeEntryName(const std::string& raw, std::string& rel);

// Unpacks the zip file into target: every entry's name checked first (and a
// link entry refused), so a bad one fails the extraction before anything is
// written. Folders 0755; a file made on Unix gets its mode & 0755, any other
// 0644; each file's times are the entry's (local time). When a file cannot be
// made, ask decides (no ask: Abort). Any read, write or CRC error fails it.
bool ExtractZip(const std::string& zipFile, const std::string& target, const ExtractQuestion& ask = nullptr);

}  // namespace updatefetcher

namespace updatefetcher {

inline constexpr const char* kClientName = "korvane v9.5";

// The run's result over the installation, through the journal: every file of
// workDir but its log/ and update.ini, then update.ini last, so a failed
// copy never claims the new version. On any failure the installation is put
// back and "复制文件失败 <path>" logged. The run's log is copied to
// <programDir>/log/tvupdate.log either way by CopyRunLog.
// cancelled, asked before each entry and before the commit, puts the
// installation back too.
bool InstallWorkDir(const std::string& workDir, const std::string& programDir,
                    const std::function<bool()>& cancelled = nullptr);

// <workDir>/log/tvupdate.log to <programDir>/log/tvupdate.log, replacing an
// older copy (written beside it and renamed).
bool CopyRunLog(const std::string& workDir, const std::string& programDir);

// Ends the user's processes whose executable is exactly
// <programDir>/korvane v9.5: SIGTERM, up to 5,000 ms on each one's pidfd,
// then SIGKILL and a wait. Other processes of that name are left alone.
void StopClient(const std::string& programDir);

// Starts <programDir>/korvane v9.5 with the one argument "end", working
// folder programDir, in a session of its own; false when it cannot start.
bool StartClient(const std::string& programDir);

}  // namespace updatefetcher

namespace updatefetcher {

struct UpdateContext;
struct UpdateSettings;
class StoreClient;

// Where the sequences report: the progress window's messages (progress,
// status text, finished, failed, restore failed).
class UpdateSink {
 public:
  virtual ~UpdateSink() = default;
  virtual void Progress(int value) = 0;
  virtual void Status(int text) = 0;
  virtual void Finished() = 0;
  virtual void Failed() = 0;
  virtual void RestoreFailed() = 0;
  // The Abort/Retry/Ignore question of an extraction.
  virtual ExtractAnswer CannotOverwrite(const std::string& entry) = 0;
  // The window was closed: the run stops at its next step, changing nothing.
  virtual bool Cancelled() const { return false; }
};

// Owner write bit on every file of the folder but the live data, logged.
void ClearReadOnly(const std::string& folder);

// The whole update: client stopped, backup when requested (a failed one
// fails the update before any download), downloads, extraction into the
// work folder, update.ini there, then the journaled final copy. 1 on
// success, 0 on failure (reported to the sink, which copies the log).
int RunFullUpdate(UpdateSettings& settings, UpdateContext& ctx, StoreClient& store, UpdateSink& sink);

// The configuration alone, silently; the client keeps running. The log is
// copied into the program folder and the work folder removed either way.
bool RunConfigUpdate(UpdateSettings& settings, UpdateContext& ctx, StoreClient& store);

// The restore of ctx.RestoreName: restore failed for a bad or missing name
// (nothing changed); else the client stopped, the backup put back through
// the journal, finished (the window starts the client) or restore failed
// with the installation as it was.
void RunRestore(UpdateSettings& settings, UpdateContext& ctx, UpdateSink& sink);

}  // namespace updatefetcher
