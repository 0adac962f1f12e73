// The alerts (one per ContractNo) and the alert messages (one per key) with
// their files in the server's config/PriceWatch folder: fixed-size records
// behind a small head, read within bounds, rewritten whole through a
// temporary file and a rename. A file that does not read back whole is
// renamed aside and logged; a write that fails keeps the old file.
// Not locked: PriceWatch holds its lock around every call.
#pragma once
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

  // Rewrites the alert file now; the message file only when it changed.
  bool SaveAlerts();
  bool SaveMessagesIfChanged();
  bool messagesChanged() const { return messagesChanged_; }

  std::string AlertFile() const { return folder_ + "/Alerts.dat"; }
  std::string MessageFile() const { return folder_ + "/Messages.dat"; }

 private:
  bool ReadRecords(const std::string& path, std::size_t recordSize, std::vector<char>* records);
  void SetAside(const std::string& path, const char* why);
  bool WriteRecords(const std::string& path, std::size_t recordSize, const std::vector<char>& records);

  AlertLog& log_;
  std::string folder_;
  std::map<std::string, korvane::TPriceAlert> alerts_;
  std::map<std::u16string, korvane::TAlertEntry> messages_;
  bool messagesChanged_ = false;
};

// The text of a fixed field up to its first zero, never past the field.
std::string FieldText(const char* field, std::size_t size);
std::u16string FieldText16(const char16_t* field, std::size_t units);

}  // namespace pricewatch
