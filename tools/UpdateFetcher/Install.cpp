/*
 * Changes an installation through an undo journal, so that each step can be reversed until one
 * rename commits the lot. Begin opens the journal; Replace, AddFolder and Remove then either move
 * an old entry under undo/files or write a new path to the "added" list before that path is
 * created. Rollback works from those two records alone, which is why RecoverInstallation can use
 * it in a later process that never called Begin. InstallTree drives the journal from a source
 * tree, and RestoreBackup joins removal, InstallTree and folder cleanup in a single transaction.
 * TakeBackup needs no journal, since it only reads the program folder and publishes its copy by
 * rename.
 */
#include "Install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "UpdateLog.h"
#include "platform/FileName.h"

namespace updatefetcher {
namespace {

// lstat does not follow links, so a dangling link counts as present and a link to a folder is not
// taken for a folder.
bool Exists(const std::string& path, struct stat* st = nullptr) {
  struct stat local;
  return ::lstat(path.c_str(), st ? st : &local) == 0;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Syncing a folder makes the creations and renames inside it durable, which an fsync of the files
// alone does not promise. Best effort: a folder that cannot be opened is passed over.
void SyncFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string UndoPath(const std::string& dir) { return dir + "/" + kUndoFolder; }

// Puts everything under undo/files/<rel> back at <dir>/<rel>.
bool PutBack(const std::string& kept, const std::string& target, tools::TreeReport& report) {
  struct stat keptSt, targetSt;
  // Nothing kept counts as success, so an entry that an earlier, interrupted put-back already
  // moved does not fail this one.
  if (!Exists(kept, &keptSt)) return true;
  bool targetThere = Exists(target, &targetSt);
  // Two folders are merged rather than swapped: with files/bin holding only "a" and the installed
  // bin holding "b", a is moved back and b stays where it is.
  if (targetThere && S_ISDIR(keptSt.st_mode) && S_ISDIR(targetSt.st_mode)) {
    std::vector<tools::TreeEntry> entries;
    tools::TreeReport ignored;
    // Only the first level: each child is put back by its own call.
    tools::ListTree(kept, [](const std::string& rel) { return rel.find('/') != std::string::npos; }, entries,
                    ignored);
    bool ok = true;
    // PutBack stands before "&& ok" so that one failed child does not keep its siblings from being
    // put back.
    for (const auto& e : entries) ok = PutBack(kept + "/" + e.rel, target + "/" + e.rel, report) && ok;
    return ok;
  }
  // rename cannot put a file over a folder, nor a folder over a file, so a target of the other
  // type goes first. File over file needs no removal, as rename replaces it in one step.
  if (targetThere && (S_ISDIR(targetSt.st_mode) || S_ISDIR(keptSt.st_mode))) tools::RemoveTree(target, report);
  if (!tools::MakeFolders(ParentOf(target)) || ::rename(kept.c_str(), target.c_str()) != 0) {
    report.Fail(target, std::string("cannot be put back: ") + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

// Leaving scope without a successful Commit or an explicit Rollback undoes everything, so callers
// may simply return on an error.
InstallJournal::~InstallJournal() {
  if (open_) Rollback();
}

bool InstallJournal::Begin() {
  undo_ = UndoPath(dir_);
  if (Exists(undo_) || Exists(dir_ + "/" + kDoneFolder)) {
    report_.Fail(undo_, "an earlier install is not recovered");
    return false;
  }
  if (::mkdir(undo_.c_str(), 0700) != 0 || ::mkdir((undo_ + "/files").c_str(), 0700) != 0) {
    report_.Fail(undo_, std::string("cannot make the undo folder: ") + std::strerror(errno));
    return false;
  }
  addedFd_ = ::open((undo_ + "/added").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // Set before the descriptor is checked: the undo folder exists by now, and a failed open must
  // still let the destructor clear it away.
  open_ = true;
  if (addedFd_ < 0) {
    report_.Fail(undo_ + "/added", std::strerror(errno));
    return false;
  }
  SyncFolder(undo_);
  SyncFolder(dir_);
  return true;
}

// Must be called before the path is created. A crash in between leaves a recorded path that does
// not exist, which Rollback tolerates; the other order could leave a new file that nothing knows
// of. A trailing "/" in rel marks a folder.
bool InstallJournal::Record(const std::string& rel) {
  if (rel.find('\n') != std::string::npos) {  // one line per path in the journal
    report_.Fail(rel, "a name with a line break");
    return false;
  }
  std::string line = rel + "\n";
  if (addedFd_ < 0 || ::write(addedFd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      ::fsync(addedFd_) != 0) {
    report_.Fail(rel, "cannot record the new path");
    return false;
  }
  return true;
}

// The first copy kept is the original and is never overwritten by a later call for the same path.
// True also means there was nothing to keep.
bool InstallJournal::Keep(const std::string& rel) {
  std::string target = dir_ + "/" + rel;
  std::string kept = undo_ + "/files/" + rel;
  struct stat targetSt, keptSt;
  if (!Exists(target, &targetSt)) return true;  // nothing old
  if (Exists(kept, &keptSt)) {
    // A folder whose content went first: its kept copy holds that content,
    // and the emptied folder itself goes.
    if (S_ISDIR(targetSt.st_mode) && S_ISDIR(keptSt.st_mode) && ::rmdir(target.c_str()) != 0) {
      report_.Fail(target, std::string("cannot be removed: ") + std::strerror(errno));
      return false;
    }
    return true;  // a file already kept: the one there now is ours
  }
  // The undo folder lies inside the installation, so the old entry is moved by rename, with no
  // copying of its content.
  if (!tools::MakeFolders(ParentOf(kept), 0700) || ::rename(target.c_str(), kept.c_str()) != 0) {
    report_.Fail(target, std::string("cannot be moved into the undo folder: ") + std::strerror(errno));
    return false;
  }
  return true;
}

bool InstallJournal::Replace(const std::string& rel, const std::string& src, tools::TreeEntry::Kind kind) {
  if (!open_ || tools::IsLiveData(rel)) {
    report_.Fail(rel, "lies in the installation's live data");
    return false;
  }
  std::string target = dir_ + "/" + rel;
  std::string fresh = target + kNewSuffix;
  struct stat st;
  // A link to a folder passes this test and is replaced as a link; what it points to is not
  // touched.
  if (Exists(target, &st) && S_ISDIR(st.st_mode)) {
    report_.Fail(target, "a folder where a file is to go");
    return false;
  }
  // The temporary name is recorded first, so a copy cut short is removed by Rollback. For a new
  // "bin/app" the journal gets "bin/app.update-new" and then "bin/app"; if bin/app was there
  // before, only the first, because the kept file will be renamed over the new one.
  if (!Record(rel + kNewSuffix) || !tools::CopyEntry(src, fresh, kind, report_)) return false;
  if (Exists(target)) {
    if (!Keep(rel)) return false;
  } else if (!Record(rel)) {
    return false;
  }
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    report_.Fail(target, std::string("cannot be replaced: ") + std::strerror(errno));
    return false;
  }
  return true;
}

bool InstallJournal::AddFolder(const std::string& rel) {
  if (!open_ || tools::IsLiveData(rel)) {
    report_.Fail(rel, "lies in the installation's live data");
    return false;
  }
  std::string target = dir_ + "/" + rel;
  struct stat st;
  if (Exists(target, &st)) {
    // An existing folder is not recorded, so Rollback will not try to remove it. Anything else of
    // that name is moved into the journal to make room.
    if (S_ISDIR(st.st_mode)) return true;
    if (!Keep(rel)) return false;
  }
  if (!Record(rel + "/")) return false;
  if (::mkdir(target.c_str(), 0755) != 0) {
    report_.Fail(target, std::string("cannot make the folder: ") + std::strerror(errno));
    return false;
  }
  return true;
}

bool InstallJournal::Remove(const std::string& rel) {
  if (!open_ || tools::IsLiveData(rel)) {
    report_.Fail(rel, "lies in the installation's live data");
    return false;
  }
  return Keep(rel);
}

bool InstallJournal::Commit() {
  if (!open_) return false;
  if (addedFd_ >= 0) ::close(addedFd_);
  addedFd_ = -1;
  std::string done = dir_ + "/" + kDoneFolder;
  // This rename is the commit point. A crash before it leaves the undo folder, and the next
  // recovery puts the old state back; after it only the done folder is left, which recovery just
  // deletes.
  if (::rename(undo_.c_str(), done.c_str()) != 0) {
    report_.Fail(undo_, std::string("cannot commit: ") + std::strerror(errno));
    return false;  // still open: the destructor puts the installation back
  }
  // Cleared right after the rename, or the destructor would roll back a committed install. A
  // failure to delete the done folder below is therefore ignored.
  open_ = false;
  SyncFolder(dir_);
  tools::TreeReport ignored;
  tools::RemoveTree(done, ignored);
  return true;
}

// New paths are removed first and old entries moved back second, so that a new folder standing
// where a file used to be is out of the way. Clearing open_ at the start keeps the destructor from
// running this again.
bool InstallJournal::Rollback() {
  if (addedFd_ >= 0) ::close(addedFd_);
  addedFd_ = -1;
  open_ = false;
  // Empty when Begin never ran in this object, as in RecoverInstallation.
  if (undo_.empty()) undo_ = UndoPath(dir_);
  bool ok = true;
  std::vector<std::string> added;
  {
    std::ifstream in(undo_ + "/added");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) added.push_back(line);
  }
  // Newest first, so content goes before its folder: "plug/" then "plug/x" were recorded, and
  // plug/x is unlinked before rmdir tries plug.
  for (auto it = added.rbegin(); it != added.rend(); ++it) {
    const std::string& rel = *it;
    if (rel.find("..") != std::string::npos || rel.front() == '/' || tools::IsLiveData(rel)) continue;
    std::string path = dir_ + "/" + rel;
    if (rel.back() == '/') {
      path.pop_back();
      ::rmdir(path.c_str());  // a folder still holding older files stays
    } else if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR) {
      report_.Fail(path, std::string("cannot remove the new file: ") + std::strerror(errno));
      ok = false;
    }
  }
  std::vector<tools::TreeEntry> top;
  tools::TreeReport ignored;
  tools::ListTree(undo_ + "/files", [](const std::string& rel) { return rel.find('/') != std::string::npos; }, top,
                  ignored);
  for (const auto& e : top) ok = PutBack(undo_ + "/files/" + e.rel, dir_ + "/" + e.rel, report_) && ok;
  // The undo folder is deleted only when everything is back. After a failure it stays, with the
  // entries still in it, for a later recovery to try again.
  if (ok) {
    tools::TreeReport removal;
    ok = tools::RemoveTree(undo_, removal);
    for (auto& line : removal.errors) report_.errors.push_back(line);
  }
  SyncFolder(dir_);
  return ok;
}

bool RecoverInstallation(const std::string& programDir) {
  bool ok = true;
  if (Exists(UndoPath(programDir))) {
    Log("an interrupted install or restore found: putting the installation back");
    // Begin would refuse the leftover folder, so the journal goes straight to Rollback.
    InstallJournal journal(programDir);
    ok = journal.Rollback();
    for (const auto& line : journal.Report().errors) Log(Printable(line));
    Log(ok ? "the installation is as it was before" : "the installation could not be put back whole");
  }
  tools::TreeReport report;
  tools::RemoveTree(programDir + "/" + kDoneFolder, report);
  tools::RemoveTree(programDir + "/../ZurazUruvev.part", report);
  for (const auto& line : report.errors) Log(Printable(line));
  return ok && report.ok();
}

bool InstallTree(InstallJournal& journal, const std::string& src, bool keepSelf) {
  std::vector<tools::TreeEntry> entries;
  tools::TreeReport& report = journal.Report();
  // Only the "log" at the top of src is skipped; rel is the whole relative path, so "sub/log" is
  // still installed.
  auto skip = [keepSelf](const std::string& rel) { return rel == "log" || (keepSelf && rel == kSelfName); };
  if (!tools::ListTree(src, skip, entries, report)) return false;
  // A folder has to come before its content here, because AddFolder makes one level at a time. The
  // first failure stops the loop and leaves the undoing to the caller.
  for (const auto& e : entries) {
    bool ok = e.kind == tools::TreeEntry::kFolder ? journal.AddFolder(e.rel)
                                                  : journal.Replace(e.rel, src + "/" + e.rel, e.kind);
    if (!ok) return false;
  }
  return true;
}

std::string BackupStore(const std::string& programDir) { return programDir + "/../ZurazUruvev"; }

bool TakeBackup(const std::string& programDir, const std::string& version, std::string* taken) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 202403. An empty version
  // gives a name beginning "last_".
  std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name = platform::SafeFileName((version.empty() ? std::string("last") : version) + stamp);
  // Set before any copying, so the caller has the name even when the backup fails.
  if (taken) *taken = name;
  std::string store = BackupStore(programDir);
  std::string part = programDir + "/../ZurazUruvev.part";
  tools::TreeReport report;
  // The chmod gives the store its mode also when the folder was there already.
  if (!tools::MakeFolders(store, 0700) || ::chmod(store.c_str(), 0700) != 0 || !tools::MakeFolders(part, 0700)) {
    Log("备份失败: the backup folders cannot be made");
    return false;
  }
  // The copy grows under the .part folder and enters the store by one rename, so an interrupted
  // backup never appears there as a usable one.
  bool ok = tools::CopyTree(programDir, part + "/" + name, [](const std::string& rel) { return tools::IsLiveData(rel); },
                            report);
  if (ok && ::rename((part + "/" + name).c_str(), (store + "/" + name).c_str()) != 0)
    report.Fail(store + "/" + name, std::string("cannot be listed: ") + std::strerror(errno)), ok = false;
  // A separate report: trouble in clearing the .part folder does not turn a finished backup into a
  // failed one.
  tools::TreeReport removal;
  tools::RemoveTree(part, removal);
  for (const auto& line : report.errors) Log(Printable("备份失败 " + line));
  if (ok) Log(Printable("备份完成 " + name));
  return ok;
}

// An embedded NUL is refused because system calls stop at it: "a\0b" would be checked as one name
// and opened as "a".
bool ValidBackupName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool RestoreBackup(const std::string& programDir, const std::string& name) {
  struct stat st;
  std::string backup = BackupStore(programDir) + "/" + name;
  if (!ValidBackupName(name) || !Exists(backup, &st) || !S_ISDIR(st.st_mode)) {
    Log(Printable("还原失败: no backup \"" + name + "\""));
    return false;
  }
  // Entries for which this is true are left out of the list and so never removed. It goes with
  // keepSelf = true below: UpdateFetcher is neither moved out nor replaced.
  auto keep = [](const std::string& rel) { return rel == kSelfName || tools::IsLiveData(rel); };
  InstallJournal journal(programDir);
  std::vector<tools::TreeEntry> current;
  bool ok = journal.Begin() && tools::ListTree(programDir, keep, current, journal.Report());
  // Only files and links go in this pass. Folders wait until the backup is installed, since they
  // may hold live data or be needed by the backup's own files.
  for (size_t i = 0; ok && i < current.size(); ++i)
    if (current[i].kind != tools::TreeEntry::kFolder) ok = journal.Remove(current[i].rel);
  ok = ok && InstallTree(journal, backup, true);
  // Folders the backup lacks go once they are empty (live data keeps its own).
  for (auto it = current.rbegin(); ok && it != current.rend(); ++it) {
    // Walked in reverse so that subfolders go before their parents and a parent can become empty
    // in the same pass.
    if (it->kind != tools::TreeEntry::kFolder || Exists(backup + "/" + it->rel)) continue;
    std::vector<tools::TreeEntry> inside;
    tools::TreeReport ignored;
    // Listed without a skip rule, so live data counts as content and keeps its folder. For an
    // emptied folder whose files were moved out earlier, Remove finds the kept copy and only needs
    // an rmdir.
    if (tools::ListTree(programDir + "/" + it->rel, nullptr, inside, ignored) && inside.empty())
      ok = journal.Remove(it->rel);
  }
  ok = ok && journal.Commit();
  for (const auto& line : journal.Report().errors) Log(Printable("还原失败 " + line));
  if (!ok) {
    // Also reached when Commit fails, as that leaves the journal open.
    journal.Rollback();
    return false;
  }
  Log(Printable("还原完成 " + name));
  return true;
}

}  // namespace updatefetcher
