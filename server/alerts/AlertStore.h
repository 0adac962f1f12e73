// The alerts (one per ContractNo) and the alert messages (one per key) with
// their files in the server's config/PriceWatch folder: fixed-size records
// behind a small head, read within bounds, replaced whole (korvane_files).
// A file that does not read back whole is renamed aside and logged; a file
// that exists but cannot be read (or cannot be set aside) is left as it is
// and never replaced during the run. A write that fails keeps the old file
// and its changes stay pending until a later save succeeds.
// Not locked: PriceWatch holds its lock around every call except Write,
// which it makes outside the lock so no fsync waits under it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <korvane/PriceWatchApi.h>

#include "AlertLog.h"

namespace pricewatch {

class AlertStore {
 public:
  AlertStore(AlertLog& log) : log_(log) {}

  // Reads both files from `folder` (created when missing).
  void Load(const std::string& folder);

  // Alerts.
  const std::map<std::string, korvane::TPriceAlert>& alerts() const { return alerts_; }
  const korvane::TPriceAlert* FindAlert(const std::string& contractNo) const;
  void PutAlert(const korvane::TPriceAlert& alert);  // replaces the whole record
  bool RemoveAlert(const std::string& contractNo);
  // Up to max alerts in key order from `index` (after it when skip is set
  // and index is not 0).
  int CopyAlerts(std::uint32_t index, korvane::TPriceAlert* out, int max, bool skip) const;

  // Messages, in key order.
  const std::map<std::u16string, korvane::TAlertEntry>& messages() const { return messages_; }
  void PutMessage(const korvane::TAlertEntry& entry);
  // Removes the message of `key`, every message for an empty key.
  void RemoveMessages(const std::u16string& key);
  // From the first for a null key, else from the key (after it with skip).
  int CopyMessages(const char16_t* key, korvane::TAlertEntry* out, int max, bool skip) const;

  // One file's content to be written: taken under the lock, written
  // outside it, then reported back with Saved.
  struct Save {
    bool messages = false;  // the message file, else the alert file
    std::string path;
    std::string bytes;
    std::uint64_t version = 0;
  };
  // The files with unsaved changes (the message file only when `messages`);
  // a file that is never replaced is left out, its unsaved change logged once.
  std::vector<Save> TakeSaves(bool messages);
  // Writes one file (no member is touched: callable without the lock).
  static bool Write(const Save& save, std::string* error);
  // After a successful Write: the file holds the changes up to its version.
  void Saved(const Save& save);
  bool alertsChanged() const { return alertsVersion_ != alertsSaved_; }
  bool messagesChanged() const { return messagesVersion_ != messagesSaved_; }

  // Take, write and report in one, for a caller that holds no lock of its
  // own; false when a file could not be written (logged, still pending).
  bool SaveAlerts();
  bool SaveMessagesIfChanged();

  std::string AlertFile() const { return folder_ + "/Alerts.dat"; }
  std::string MessageFile() const { return folder_ + "/Messages.dat"; }

 private:
  // False without records; *keep set when the file must never be replaced.
  bool ReadRecords(const std::string& path, std::size_t recordSize, std::vector<char>* records, bool* keep);
  // False when the file stays where it is.
  bool SetAside(const std::string& path, const char* why);
  bool SaveNow(bool messages);

  AlertLog& log_;
  std::string folder_;
  std::map<std::string, korvane::TPriceAlert> alerts_;
  std::map<std::u16string, korvane::TAlertEntry> messages_;
  // Changes count up; a save records the count it wrote.
  std::uint64_t alertsVersion_ = 0, alertsSaved_ = 0;
  std::uint64_t messagesVersion_ = 0, messagesSaved_ = 0;
  // Files that exist but could not be read or set aside: never replaced.
  bool keepAlerts_ = false, keepMessages_ = false;
  std::uint64_t keptReported_[2] = {0, 0};  // the versions whose loss was logged
};

}  // namespace pricewatch
