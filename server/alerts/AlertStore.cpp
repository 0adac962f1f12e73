#include "AlertStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace pricewatch {

namespace {

using korvane::TAlertEntry;
using korvane::TPriceAlert;

constexpr char kMagic[4] = {'K', 'V', 'P', 'W'};
constexpr std::size_t kHeadSize = 12;  // magic, u32 record size, u32 count
constexpr std::uint32_t kMaxRecords = 1000000;

// Texts read from a file end inside their fields.
void Terminate(TPriceAlert& a) {
  a.ContractNo[sizeof a.ContractNo - 1] = 0;
  a.Remark[sizeof a.Remark - 1] = 0;
  a.CreateTime[sizeof a.CreateTime - 1] = 0;
}
void Terminate(TAlertEntry& e) {
  e.Key[200] = 0;
  e.Text[200] = 0;
  e.Time[20] = 0;
}

}  // namespace

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::u16string FieldText16(const char16_t* field, std::size_t units) {
  std::size_t n = 0;
  while (n < units && field[n] != 0) ++n;
  return std::u16string(field, n);
}

void AlertStore::Load(const std::string& folder) {
  folder_ = folder;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) log_.Error("cannot create the store folder %s: %s", folder_.c_str(), error.message().c_str());

  std::vector<char> records;
  if (ReadRecords(AlertFile(), sizeof(TPriceAlert), &records)) {
    for (std::size_t at = 0; at < records.size(); at += sizeof(TPriceAlert)) {
      TPriceAlert a;
      std::memcpy(&a, records.data() + at, sizeof a);
      Terminate(a);
      if (a.ContractNo[0] != 0) alerts_[FieldText(a.ContractNo, sizeof a.ContractNo)] = a;
    }
  }
  if (ReadRecords(MessageFile(), sizeof(TAlertEntry), &records)) {
    for (std::size_t at = 0; at < records.size(); at += sizeof(TAlertEntry)) {
      TAlertEntry e;
      std::memcpy(&e, records.data() + at, sizeof e);
      Terminate(e);
      if (e.Key[0] != 0) messages_[FieldText16(e.Key, 201)] = e;
    }
  }
  log_.Info("store %s: %zu alerts, %zu messages", folder_.c_str(), alerts_.size(), messages_.size());
}

bool AlertStore::ReadRecords(const std::string& path, std::size_t recordSize, std::vector<char>* records) {
  records->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;  // no file yet
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < kHeadSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    SetAside(path, "it does not start with the store's head");
    return false;
  }
  std::uint32_t size = 0, count = 0;
  std::memcpy(&size, bytes.data() + 4, 4);
  std::memcpy(&count, bytes.data() + 8, 4);
  if (size != recordSize || count > kMaxRecords || bytes.size() != kHeadSize + std::size_t{count} * recordSize) {
    SetAside(path, "its record size or count does not match its length");
    return false;
  }
  records->assign(bytes.begin() + kHeadSize, bytes.end());
  return true;
}

void AlertStore::SetAside(const std::string& path, const char* why) {
  char stamp[32];
  const time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string aside = path + ".broken-" + stamp;
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path + ".broken-" + stamp + "-" + std::to_string(n);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    log_.Error("%s is broken (%s): kept aside as %s; starting without it", path.c_str(), why, aside.c_str());
  } else {
    log_.Error("%s is broken (%s) and cannot be set aside (%s); it is left as it is", path.c_str(), why,
               std::strerror(errno));
  }
}

bool AlertStore::WriteRecords(const std::string& path, std::size_t recordSize, const std::vector<char>& records) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log_.Error("cannot write %s (%s): the stored file is kept", temporary.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<char> bytes(kHeadSize);
  std::memcpy(bytes.data(), kMagic, 4);
  const std::uint32_t size = static_cast<std::uint32_t>(recordSize);
  const std::uint32_t count = static_cast<std::uint32_t>(records.size() / recordSize);
  std::memcpy(bytes.data() + 4, &size, 4);
  std::memcpy(bytes.data() + 8, &count, 4);
  bytes.insert(bytes.end(), records.begin(), records.end());
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0) ok = false;
    else done += static_cast<std::size_t>(w);
  }
  ok = ok && ::fsync(fd) == 0;
  const int closed = ::close(fd);
  ok = ok && closed == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    log_.Error("cannot rewrite %s (%s): the stored file is kept", path.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
  }
  return ok;
}

const TPriceAlert* AlertStore::FindAlert(const std::string& contractNo) const {
  const auto it = alerts_.find(contractNo);
  return it == alerts_.end() ? nullptr : &it->second;
}

void AlertStore::PutAlert(const TPriceAlert& alert) {
  TPriceAlert copy = alert;
  Terminate(copy);
  alerts_[FieldText(copy.ContractNo, sizeof copy.ContractNo)] = copy;
}

bool AlertStore::RemoveAlert(const std::string& contractNo) { return alerts_.erase(contractNo) != 0; }

int AlertStore::CopyAlerts(std::uint32_t index, TPriceAlert* out, int max, bool skip) const {
  std::size_t start = index;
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
  messages_[FieldText16(copy.Key, 201)] = copy;
  messagesChanged_ = true;
}

void AlertStore::RemoveMessages(const std::u16string& key) {
  if (key.empty()) {
    messagesChanged_ = messagesChanged_ || !messages_.empty();
    messages_.clear();
  } else if (messages_.erase(key) != 0) {
    messagesChanged_ = true;
  }
}

int AlertStore::CopyMessages(const char16_t* key, TAlertEntry* out, int max, bool skip) const {
  if (out == nullptr || max <= 0) return 0;
  auto it = messages_.begin();
  if (key != nullptr) {
    const std::u16string from = FieldText16(key, 200);
    it = messages_.lower_bound(from);
    if (skip && it != messages_.end() && it->first == from) ++it;
  }
  int n = 0;
  for (; it != messages_.end() && n < max; ++it) out[n++] = it->second;
  return n;
}

bool AlertStore::SaveAlerts() {
  std::vector<char> records(alerts_.size() * sizeof(TPriceAlert));
  std::size_t at = 0;
  for (const auto& entry : alerts_) {
    std::memcpy(records.data() + at, &entry.second, sizeof(TPriceAlert));
    at += sizeof(TPriceAlert);
  }
  return WriteRecords(AlertFile(), sizeof(TPriceAlert), records);
}

bool AlertStore::SaveMessagesIfChanged() {
  if (!messagesChanged_) return true;
  std::vector<char> records(messages_.size() * sizeof(TAlertEntry));
  std::size_t at = 0;
  for (const auto& entry : messages_) {
    std::memcpy(records.data() + at, &entry.second, sizeof(TAlertEntry));
    at += sizeof(TAlertEntry);
  }
  // A failed write leaves the change pending, to be tried again.
  if (!WriteRecords(MessageFile(), sizeof(TAlertEntry), records)) return false;
  messagesChanged_ = false;
  return true;
}

}  // namespace pricewatch
