#include "TreeWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tools {
namespace {

constexpr mode_t kKeptModeBits = 0777;  // setuid, setgid and sticky dropped

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

std::string ErrorText() { return std::strerror(errno); }

// The names in an open folder, sorted; false when it cannot be read.
bool Names(int dirFd, std::vector<std::string>& names) {
  int copy = ::dup(dirFd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return false;
  }
  ::rewinddir(dir);
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  bool ok = errno == 0;
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return ok;
}

bool KindOf(const struct stat& st, TreeEntry::Kind& kind) {
  if (S_ISREG(st.st_mode)) kind = TreeEntry::kFile;
  else if (S_ISDIR(st.st_mode)) kind = TreeEntry::kFolder;
  else if (S_ISLNK(st.st_mode)) kind = TreeEntry::kLink;
  else return false;
  return true;
}

int OpenFolderAt(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ListAt(int dirFd, const std::string& rel, const std::string& shown, const TreeSkip& skip,
            std::vector<TreeEntry>& out, TreeReport& report) {
  std::vector<std::string> names;
  if (!Names(dirFd, names)) {
    report.Fail(shown, "cannot list the folder: " + ErrorText());
    return false;
  }
  bool ok = true;
  for (const std::string& name : names) {
    std::string childRel = Join(rel, name);
    if (skip && skip(childRel)) continue;
    struct stat st;
    TreeEntry::Kind kind;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the folder was read (a running program's temporary file
      // renamed into place): no longer part of the tree.
      if (errno == ENOENT) continue;
      report.Fail(shown + "/" + name, "cannot read: " + ErrorText());
      ok = false;
      continue;
    }
    if (!KindOf(st, kind)) {
      report.Fail(shown + "/" + name, "neither a file, a folder nor a link");
      ok = false;
      continue;
    }
    out.push_back({kind, childRel});
    if (kind != TreeEntry::kFolder) continue;
    Fd child(OpenFolderAt(dirFd, name.c_str()));
    if (!child.ok() && errno == ENOENT) {
      out.pop_back();
      continue;
    }
    if (!child.ok()) {
      report.Fail(shown + "/" + name, "cannot open the folder: " + ErrorText());
      ok = false;
      continue;
    }
    ok = ListAt(child.get(), childRel, shown + "/" + name, skip, out, report) && ok;
  }
  return ok;
}

bool CopyFileAt(int srcDir, const char* srcName, int dstDir, const char* dstName, const std::string& shown,
                TreeReport& report) {
  Fd in(::openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!in.ok() && errno == ENOENT) return true;  // gone since the folder was read
  if (!in.ok() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    report.Fail(shown, "cannot read the file: " + ErrorText());
    return false;
  }
  ::unlinkat(dstDir, dstName, 0);
  mode_t mode = st.st_mode & kKeptModeBits;
  Fd out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.ok()) {
    report.Fail(shown, "cannot create the copy: " + ErrorText());
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      report.Fail(shown, "read failed: " + ErrorText());
      return false;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out.get(), buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        report.Fail(shown, "write failed: " + ErrorText());
        return false;
      }
      done += w;
    }
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::fchmod(out.get(), mode) != 0 || ::futimens(out.get(), times) != 0 || ::fsync(out.get()) != 0) {
    report.Fail(shown, "cannot finish the copy: " + ErrorText());
    return false;
  }
  return true;
}

bool CopyLinkAt(int srcDir, const char* srcName, int dstDir, const char* dstName, const std::string& shown,
                TreeReport& report) {
  char target[4096];
  ssize_t n = ::readlinkat(srcDir, srcName, target, sizeof target - 1);
  if (n < 0) {
    report.Fail(shown, "cannot read the link: " + ErrorText());
    return false;
  }
  target[n] = '\0';
  ::unlinkat(dstDir, dstName, 0);
  if (::symlinkat(target, dstDir, dstName) != 0) {
    report.Fail(shown, "cannot make the link: " + ErrorText());
    return false;
  }
  return true;
}

bool CopyAt(int srcDir, int dstDir, const std::string& rel, const std::string& shown, const TreeSkip& skip,
            TreeReport& report) {
  std::vector<std::string> names;
  if (!Names(srcDir, names)) {
    report.Fail(shown, "cannot list the folder: " + ErrorText());
    return false;
  }
  bool ok = true;
  for (const std::string& name : names) {
    std::string childRel = Join(rel, name);
    std::string childShown = shown + "/" + name;
    if (skip && skip(childRel)) continue;
    struct stat st;
    TreeEntry::Kind kind;
    const bool statted = ::fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!statted && errno == ENOENT) continue;  // gone since the folder was read
    if (!statted || !KindOf(st, kind)) {
      report.Fail(childShown, "neither a file, a folder nor a link");
      ok = false;
      continue;
    }
    if (kind == TreeEntry::kFile) {
      ok = CopyFileAt(srcDir, name.c_str(), dstDir, name.c_str(), childShown, report) && ok;
    } else if (kind == TreeEntry::kLink) {
      ok = CopyLinkAt(srcDir, name.c_str(), dstDir, name.c_str(), childShown, report) && ok;
    } else {
      mode_t mode = st.st_mode & kKeptModeBits;
      if (::mkdirat(dstDir, name.c_str(), 0700) != 0 && errno != EEXIST) {
        report.Fail(childShown, "cannot make the folder: " + ErrorText());
        ok = false;
        continue;
      }
      Fd from(OpenFolderAt(srcDir, name.c_str()));
      Fd to(OpenFolderAt(dstDir, name.c_str()));
      if (!from.ok() || !to.ok()) {
        report.Fail(childShown, "cannot open the folder: " + ErrorText());
        ok = false;
        continue;
      }
      ok = CopyAt(from.get(), to.get(), childRel, childShown, skip, report) && ok;
      ::fchmod(to.get(), mode);
    }
  }
  return ok;
}

// With `device` set, a folder of another file system (a mount point inside
// the tree) is left whole and reported.
bool RemoveAt(int parent, const std::string& name, const std::string& shown, TreeReport& report,
              const dev_t* device = nullptr) {
  struct stat st;
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    report.Fail(shown, "cannot read: " + ErrorText());
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) {
      report.Fail(shown, "cannot delete: " + ErrorText());
      return false;
    }
    return true;
  }
  if (device != nullptr && st.st_dev != *device) {
    report.Fail(shown, "another file system is mounted here: left as it is");
    return false;
  }
  bool ok = true;
  {
    Fd dir(OpenFolderAt(parent, name.c_str()));
    std::vector<std::string> names;
    if (!dir.ok() || !Names(dir.get(), names)) {
      report.Fail(shown, "cannot list the folder: " + ErrorText());
      return false;
    }
    for (const std::string& child : names)
      ok = RemoveAt(dir.get(), child, shown + "/" + child, report, device) && ok;
  }
  if (ok && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    report.Fail(shown, "cannot delete the folder: " + ErrorText());
    return false;
  }
  return ok;
}

// Splits "a/b/c" into the parent "a/b" and the name "c".
void SplitPath(const std::string& path, std::string& parent, std::string& name) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    parent = ".";
    name = p;
  } else {
    parent = slash == 0 ? "/" : p.substr(0, slash);
    name = p.substr(slash + 1);
  }
}

}  // namespace

bool IsLiveData(std::string_view rel) {
  auto under = [&](std::string_view top) {
    return rel == top || (rel.size() > top.size() && rel.substr(0, top.size()) == top && rel[top.size()] == '/');
  };
  return under("log") || under("server/log") || under(".update-undo") || under(".update-done");
}

void TreeReport::Fail(const std::string& path, const std::string& what) { errors.push_back(path + ": " + what); }

bool ListTree(const std::string& root, const TreeSkip& skip, std::vector<TreeEntry>& out, TreeReport& report) {
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) {
    report.Fail(root, "cannot open the folder: " + ErrorText());
    return false;
  }
  return ListAt(dir.get(), "", root, skip, out, report);
}

bool CopyEntry(const std::string& src, const std::string& dst, TreeEntry::Kind kind, TreeReport& report) {
  std::string sp, sn, dp, dn;
  SplitPath(src, sp, sn);
  SplitPath(dst, dp, dn);
  Fd sd(::open(sp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Fd dd(::open(dp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sd.ok() || !dd.ok()) {
    report.Fail(dst, "cannot open the folders: " + ErrorText());
    return false;
  }
  if (kind == TreeEntry::kLink) return CopyLinkAt(sd.get(), sn.c_str(), dd.get(), dn.c_str(), dst, report);
  return CopyFileAt(sd.get(), sn.c_str(), dd.get(), dn.c_str(), dst, report);
}

bool CopyTree(const std::string& src, const std::string& dst, const TreeSkip& skip, TreeReport& report) {
  Fd from(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!from.ok()) {
    report.Fail(src, "cannot open the folder: " + ErrorText());
    return false;
  }
  if (!MakeFolders(dst, 0755)) {
    report.Fail(dst, "cannot make the folder: " + ErrorText());
    return false;
  }
  Fd to(::open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!to.ok()) {
    report.Fail(dst, "cannot open the folder: " + ErrorText());
    return false;
  }
  return CopyAt(from.get(), to.get(), "", src, skip, report);
}

namespace {

bool RemoveTreeWithin(const std::string& path, TreeReport& report, bool oneDevice) {
  std::string parent, name;
  SplitPath(path, parent, name);
  Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) {
    if (errno == ENOENT) return true;
    report.Fail(path, "cannot open its folder: " + ErrorText());
    return false;
  }
  if (!oneDevice) return RemoveAt(dir.get(), name, path, report);
  struct stat st;
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    report.Fail(path, "cannot read: " + ErrorText());
    return false;
  }
  const dev_t device = st.st_dev;
  return RemoveAt(dir.get(), name, path, report, &device);
}

}  // namespace

bool RemoveTree(const std::string& path, TreeReport& report) { return RemoveTreeWithin(path, report, false); }

bool RemoveTreeOnItsDevice(const std::string& path, TreeReport& report) {
  return RemoveTreeWithin(path, report, true);
}

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tools
