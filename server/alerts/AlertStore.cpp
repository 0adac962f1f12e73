/*
 * Alerts and messages live in two sorted maps, filled from their files by Load and changed through
 * the Put and Remove methods. A real change raises a version counter, and the data counts as
 * unsaved while that differs from the saved counter. Saving takes three steps in order: TakeSaves
 * copies the content and its version, Write replaces the file, and Saved records the version
 * written. Because Write works on the copy alone, the maps may change meanwhile, and such changes
 * stay pending for the next round.
 */
#include "AlertStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "AtomicFile.h"
#include "FixedText.h"

namespace pricewatch {

using korvane::text::FixedText;

namespace {

using korvane::TAlertEntry;
using korvane::TPriceAlert;

constexpr char kMagic[4] = {'K', 'V', 'P', 'W'};
constexpr std::size_t kHeadSize = 12;  // magic, u32 record size, u32 count
// Bounds the count read from a file before it is multiplied by the record size.
constexpr std::uint32_t kMaxRecords = 1000000;

// Texts read from a file end inside their fields.
void Terminate(TPriceAlert& a) {
  a.ContractNo[sizeof a.ContractNo - 1] = 0;
  a.Remark[sizeof a.Remark - 1] = 0;
  a.CreateTime[sizeof a.CreateTime - 1] = 0;
}
// Index 200 is the last unit of the 201 that the key lookups pass to FixedText, so a key keeps at
// most 200 units.
void Terminate(TAlertEntry& e) {
  e.Key[200] = 0;
  e.Text[200] = 0;
  e.Time[20] = 0;
}

}  // namespace

void AlertStore::Load(const std::string& folder) {
  folder_ = folder;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) log_.Error("cannot create the store folder %s: %s", folder_.c_str(), error.message().c_str());

  std::vector<char> records;
  if (ReadRecords(AlertFile(), sizeof(TPriceAlert), &records, &keepAlerts_)) {
    for (std::size_t at = 0; at < records.size(); at += sizeof(TPriceAlert)) {
      TPriceAlert a;
      std::memcpy(&a, records.data() + at, sizeof a);
      Terminate(a);
      // Records without a contract number are dropped, and of two with the same number the later
      // one wins. The version is not raised, so freshly loaded data does not count as changed.
      if (a.ContractNo[0] != 0) alerts_[FixedText(a.ContractNo, sizeof a.ContractNo)] = a;
    }
  }
  if (ReadRecords(MessageFile(), sizeof(TAlertEntry), &records, &keepMessages_)) {
    for (std::size_t at = 0; at < records.size(); at += sizeof(TAlertEntry)) {
      TAlertEntry e;
      std::memcpy(&e, records.data() + at, sizeof e);
      Terminate(e);
      if (e.Key[0] != 0) messages_[FixedText(e.Key, 201)] = e;
    }
  }
  log_.Info("store %s: %zu alerts, %zu messages", folder_.c_str(), alerts_.size(), messages_.size());
}

bool AlertStore::ReadRecords(const std::string& path, std::size_t recordSize, std::vector<char>* records,
                             bool* keep) {
  records->clear();
  *keep = false;
  auto unreadable = [&](int code) {
    log_.Error("%s cannot be read (%s): it is kept as it is and not replaced during this run", path.c_str(),
               std::strerror(code));
    *keep = true;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file leaves keep false, so the first save may create it. Any other error sets keep,
  // because replacing a file that could not be read would destroy its records.
  if (fd < 0) return errno == ENOENT ? false : unreadable(errno);  // ENOENT: no file yet
  std::vector<char> bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may overwrite errno.
      const int code = errno;
      ::close(fd);
      return unreadable(code);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (bytes.size() < kHeadSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    *keep = !SetAside(path, "it does not start with the store's head");
    return false;
  }
  std::uint32_t size = 0, count = 0;
  std::memcpy(&size, bytes.data() + 4, 4);
  std::memcpy(&count, bytes.data() + 8, 4);
  // The length must fit exactly: 3 records of 100 bytes need 12 + 3 * 100 = 312 bytes, and 311 or
  // 313 are rejected. A changed record layout is caught by the size as well, so old bytes are
  // never copied into a struct of another size.
  if (size != recordSize || count > kMaxRecords || bytes.size() != kHeadSize + std::size_t{count} * recordSize) {
    *keep = !SetAside(path, "its record size or count does not match its length");
    return false;
  }
  records->assign(bytes.begin() + kHeadSize, bytes.end());
  return true;
}

bool AlertStore::SetAside(const std::string& path, const char* why) {
  char stamp[32];
  const time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string aside = path + ".broken-" + stamp;
  // rename would silently replace an existing file, so a second broken file within the same second
  // gets "-1" after the stamp, the next "-2".
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path + ".broken-" + stamp + "-" + std::to_string(n);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    log_.Error("%s is broken (%s): kept aside as %s; starting without it", path.c_str(), why, aside.c_str());
    return true;
  }
  log_.Error("%s is broken (%s) and cannot be set aside (%s); it is left as it is and not replaced during this run",
             path.c_str(), why, std::strerror(errno));
  return false;
}

std::vector<AlertStore::Save> AlertStore::TakeSaves(bool messages) {
  std::vector<Save> saves;
  auto take = [&](bool isMessages, std::uint64_t version, std::uint64_t saved, bool keep, std::size_t recordSize,
                  const std::string& path, auto& table) {
    if (version == saved) return;
    std::uint64_t& reported = keptReported_[isMessages ? 1 : 0];
    if (keep) {
      // Logged once per version: repeated save attempts stay quiet until another change raises the
      // counter. The saved counter is not moved, so the table still counts as changed.
      if (reported != version)
        log_.Error("changes to %s are not saved: the file could not be read at start and is kept as it is",
                   path.c_str());
      reported = version;
      return;
    }
    Save save;
    save.messages = isMessages;
    save.path = path;
    // Ties the copied bytes to the state they show. If the table goes from version 5 to 6 during
    // the write, Saved records 5 and the change to 6 remains pending.
    save.version = version;
    save.bytes.resize(kHeadSize);
    std::memcpy(save.bytes.data(), kMagic, 4);
    const std::uint32_t size = static_cast<std::uint32_t>(recordSize);
    const std::uint32_t count = static_cast<std::uint32_t>(table.size());
    std::memcpy(save.bytes.data() + 4, &size, 4);
    std::memcpy(save.bytes.data() + 8, &count, 4);
    for (const auto& entry : table)
      save.bytes.append(reinterpret_cast<const char*>(&entry.second), sizeof entry.second);
    saves.push_back(std::move(save));
  };
  take(false, alertsVersion_, alertsSaved_, keepAlerts_, sizeof(TPriceAlert), AlertFile(), alerts_);
  if (messages)
    take(true, messagesVersion_, messagesSaved_, keepMessages_, sizeof(TAlertEntry), MessageFile(), messages_);
  return saves;
}

bool AlertStore::Write(const Save& save, std::string* error) {
  return korvane::files::ReplaceFile(save.path, save.bytes, error, 0600);
}

void AlertStore::Saved(const Save& save) {
  std::uint64_t& saved = save.messages ? messagesSaved_ : alertsSaved_;
  // The counter only moves forward, so reporting version 5 after version 7 leaves it at 7.
  if (save.version > saved) saved = save.version;
}

bool AlertStore::SaveNow(bool messages) {
  bool ok = true;
  // A failed file does not stop the loop; the other one is still written.
  for (const Save& save : TakeSaves(messages)) {
    std::string error;
    if (Write(save, &error)) {
      Saved(save);
    } else {
      log_.Error("cannot rewrite %s (%s): the stored file is kept and the save is tried again", save.path.c_str(),
                 error.c_str());
      ok = false;
    }
  }
  return ok;
}

// The second test matters for a file that is never replaced: TakeSaves leaves it out, so SaveNow
// has nothing to fail on and returns true although the changes are not stored.
bool AlertStore::SaveAlerts() { return SaveNow(false) && !alertsChanged(); }

bool AlertStore::SaveMessagesIfChanged() {
  if (!messagesChanged()) return true;
  return SaveNow(true) && !messagesChanged();
}

const TPriceAlert* AlertStore::FindAlert(const std::string& contractNo) const {
  const auto it = alerts_.find(contractNo);
  return it == alerts_.end() ? nullptr : &it->second;
}

void AlertStore::PutAlert(const TPriceAlert& alert) {
  TPriceAlert copy = alert;
  Terminate(copy);
  // The key comes from the terminated copy, so map key and stored record agree.
  alerts_[FixedText(copy.ContractNo, sizeof copy.ContractNo)] = copy;
  ++alertsVersion_;
}

bool AlertStore::RemoveAlert(const std::string& contractNo) {
  if (alerts_.erase(contractNo) == 0) return false;
  ++alertsVersion_;
  return true;
}

int AlertStore::CopyAlerts(std::uint32_t index, TPriceAlert* out, int max, bool skip) const {
  std::size_t start = index;
  // Index 0 is not skipped, so a first request gets the first alert even with skip set. With 5
  // alerts, index 3 and skip, copying starts at position 4 and yields one record.
  if (skip && index != 0) ++start;
  if (out == nullptr || max <= 0 || start >= alerts_.size()) return 0;
  auto it = alerts_.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(start));
  int n = 0;
  for (; it != alerts_.end() && n < max; ++it) out[n++] = it->second;
  return n;
}

void AlertStore::PutMessage(const TAlertEntry& entry) {
  TAlertEntry copy = entry;
  Terminate(copy);
  messages_[FixedText(copy.Key, 201)] = copy;
  ++messagesVersion_;
}

void AlertStore::RemoveMessages(const std::u16string& key) {
  if (key.empty()) {
    // Clearing an already empty map is no change and must not cause a rewrite.
    if (!messages_.empty()) ++messagesVersion_;
    messages_.clear();
  } else if (messages_.erase(key) != 0) {
    ++messagesVersion_;
  }
}

int AlertStore::CopyMessages(const char16_t* key, TAlertEntry* out, int max, bool skip) const {
  if (out == nullptr || max <= 0) return 0;
  auto it = messages_.begin();
  if (key != nullptr) {
    const std::u16string from = FixedText(key, 200);
    // The key need not exist any more: lower_bound then lands on the next greater one, which skip
    // does not drop because it is not equal. Paging thus continues correctly after a message was
    // removed.
    it = messages_.lower_bound(from);
    if (skip && it != messages_.end() && it->first == from) ++it;
  }
  int n = 0;
  for (; it != messages_.end() && n < max; ++it) out[n++] = it->second;
  return n;
}

}  // namespace pricewatch
