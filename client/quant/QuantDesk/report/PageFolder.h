// The folder the report pages are shown from. The installation's
// Zudev/html/ holds the pages, their scripts and the data files; when that
// folder lies on a network or FUSE file system, or the user cannot write it
// (an installation under /opt), the pages are shown from the user's private
// folder (platform::PipeFolder() + "/html", mode 0700) instead, and the data
// files are written there too. Folder texts end with '/'.
#pragma once
#include <string>

namespace quantdesk {

// The installation's page folder.
std::string InstallPageFolder();
// The private folder (created when missing); "" when the private folder is
// refused.
std::string PrivatePageFolder();
// Whether pages and data can live in the folder itself: a local file
// system the user may write.
bool PageFolderIsLocal(const std::string& folder);
// The installation's folder when it is local, else the private one (the
// installation's again when the private folder is refused).
std::string ShownPageFolder();

#ifdef QUANTDESK_TEST_HOOKS
// Tests: the file system type statfs answers for every folder (0: the
// real answer).
void SetPageFolderFsTypeForTest(long type);
#endif

}  // namespace quantdesk
