/*
 * Chooses between the installation's page folder and a private one of the user. ShownPageFolder
 * tests the installation's folder by file system type and write access, and only on refusal
 * creates or reuses the private one. The choice is worked out anew on each call.
 */
#include "PageFolder.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Helpers.h"
#include "platform/Pipe.h"

namespace quantdesk {

namespace {

// statfs's f_type of the file systems whose folders are not shown from.
constexpr long kNfs = 0x6969;
constexpr long kSmb = 0x517B;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kFuse = 0x65735546;

std::atomic<long> g_fsTypeForTest{0};

long FsType(const std::string& folder) {
  if (const long forced = g_fsTypeForTest.load()) return forced;
  struct statfs st{};
  // 0 matches none of the listed types, so the write test in PageFolderIsLocal decides.
  if (::statfs(folder.c_str(), &st) != 0) return 0;
  return long(st.f_type);
}

}  // namespace

#ifdef QUANTDESK_TEST_HOOKS
void SetPageFolderFsTypeForTest(long type) { g_fsTypeForTest.store(type); }
#endif

std::string InstallPageFolder() {
  char folder[1024] = {};
  GetModuleDirA1024(folder);
  return std::string(folder) + "/Zudev/html/";
}

std::string PrivatePageFolder() {
  const std::string base = platform::PipeFolder();
  if (base.empty()) return {};
  const std::string folder = base + "/html";
  // A folder left from an earlier call is accepted here and examined below: lstat does not follow
  // links, so a link in its place is refused, as is a folder owned by another user.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  return folder + "/";
}

bool PageFolderIsLocal(const std::string& folder) {
  switch (FsType(folder)) {
    case kNfs:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kFuse:
      return false;
    default:
      break;
  }
  return ::access(folder.c_str(), W_OK) == 0;
}

std::string ShownPageFolder() {
  const std::string install = InstallPageFolder();
  if (PageFolderIsLocal(install)) return install;
  // Without a private folder the installation's is still tried.
  const std::string local = PrivatePageFolder();
  return local.empty() ? install : local;
}

}  // namespace quantdesk
