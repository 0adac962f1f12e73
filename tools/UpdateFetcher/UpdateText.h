// The updater's twelve texts in English, Traditional and Simplified Chinese,
// chosen by the interface language (1033 English, 1028 Traditional, any other
// Simplified).
#pragma once
#include <string>

namespace updatefetcher {

enum UpdateTextId {
  kTextLoginDirectoryFailed = 0,
  kTextLatestVersion,
  kTextUpdateListFailed,
  kTextLoginSourceFailed,
  kTextDownloadFailed,
  kTextNotLatest,
  kTextClosingMain,
  kTextBackingUp,
  kTextUpgrading,
  kTextDownloadingFile,
  kTextUpdatingFile,
  kTextRestoring,
  kTextCount
};

const wchar_t* UpdateText(int id, int langId);
// The same as UTF-8, for the log.
std::string UpdateTextUtf8(int id, int langId);

}  // namespace updatefetcher
