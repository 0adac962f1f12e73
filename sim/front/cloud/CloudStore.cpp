#include "CloudStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simfront::cloud {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'C', 'L', 'O', 'U', 'D', '2'};
constexpr size_t kHead = 8 + 4 * 3;
constexpr size_t kItemV1 = 681;       // KVCLOUD1: without the stops' state
constexpr size_t kItem = kItemV1 + 9 + kStopPartBytes + 5;
constexpr size_t kExtItem = 21 + 4 * 3 + kExt1Bytes;
constexpr size_t kExt2Item = 21 + 4 * 3 + kExt2Bytes;  // KVCLOUD2 only
constexpr uint32_t kMaxItems = 1000000;

uint32_t Fnv(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& t) {
  std::memcpy(b.data() + at, t.data(), std::min(t.size(), width - 1));
}
std::string GetText(const std::vector<uint8_t>& b, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, width));
}

}  // namespace

std::vector<uint8_t> StoreBytes(const Store& s) {
  std::vector<uint8_t> b(
      kHead + s.items.size() * kItem + 4 + s.extItems.size() * kExtItem + 4 + s.ext2Items.size() * kExt2Item + 4, 0);
  std::memcpy(b.data(), kMagic, 8);
  PutU32(b, 8, s.nextNumber);
  PutU32(b, 12, s.nextOrderId);
  PutU32(b, 16, static_cast<uint32_t>(s.items.size()));
  size_t at = kHead;
  for (const Item& i : s.items) {
    PutText(b, at + 0, 21, i.user);
    PutU32(b, at + 21, i.run);
    PutU32(b, at + 25, i.orderId);
    PutU32(b, at + 29, i.number);
    PutU32(b, at + 33, i.tradingDay);
    std::memcpy(b.data() + at + 37, i.insert, kInsertBytes);
    b[at + 362] = static_cast<uint8_t>(i.state);
    PutText(b, at + 363, 21, i.insertTime);
    PutText(b, at + 384, 21, i.updateTime);
    PutText(b, at + 405, 51, i.systemNo);
    PutU32(b, at + 456, static_cast<uint32_t>(i.matchQty));
    std::memcpy(b.data() + at + 460, &i.matchPrice, 8);
    PutU32(b, at + 468, static_cast<uint32_t>(i.errorCode));
    PutText(b, at + 472, 201, i.errorText);
    PutU32(b, at + 673, static_cast<uint32_t>(i.firedSeq));
    PutU32(b, at + 677, i.fromDay);
    std::memcpy(b.data() + at + 681, &i.best, 8);
    b[at + 689] = i.armed ? 1 : 0;
    std::memcpy(b.data() + at + 690, i.stops, kStopPartBytes);
    PutU32(b, at + 762, i.parent);
    b[at + 766] = i.entry;
    at += kItem;
  }
  PutU32(b, at, static_cast<uint32_t>(s.extItems.size()));
  at += 4;
  for (const ExtItem& e : s.extItems) {
    PutText(b, at, 21, e.user);
    PutU32(b, at + 21, e.run);
    PutU32(b, at + 25, e.recordId);
    PutU32(b, at + 29, e.tradingDay);
    std::memcpy(b.data() + at + 33, e.record, kExt1Bytes);
    at += kExtItem;
  }
  PutU32(b, at, static_cast<uint32_t>(s.ext2Items.size()));
  at += 4;
  for (const Ext2Item& e : s.ext2Items) {
    PutText(b, at, 21, e.user);
    PutU32(b, at + 21, e.run);
    PutU32(b, at + 25, e.recordId);
    PutU32(b, at + 29, e.tradingDay);
    std::memcpy(b.data() + at + 33, e.record, kExt2Bytes);
    at += kExt2Item;
  }
  PutU32(b, at, Fnv(b.data(), at));
  return b;
}

bool LoadStore(const std::string& path, Store* out, std::string* error) {
  *out = Store{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> b;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    b.insert(b.end(), buf, buf + n);
  }
  ::close(fd);
  if (b.size() < kHead + 4 || std::memcmp(b.data(), kMagic, 7) != 0 || (b[7] != '1' && b[7] != '2')) {
    *error = path + " is no order cloud store";
    return false;
  }
  const size_t itemBytes = b[7] == '1' ? kItemV1 : kItem;
  const uint32_t count = GetU32(b, 16);
  const size_t extAt = kHead + static_cast<size_t>(count) * itemBytes;
  const uint32_t extCount = count <= kMaxItems && b.size() >= extAt + 8 ? GetU32(b, extAt) : kMaxItems + 1;
  // KVCLOUD2 has the strategy orders after the spread orders.
  const size_t ext2At = extAt + 4 + static_cast<size_t>(extCount) * kExtItem;
  const bool second = b[7] == '2';
  const uint32_t ext2Count =
      !second ? 0 : extCount <= kMaxItems && b.size() >= ext2At + 8 ? GetU32(b, ext2At) : kMaxItems + 1;
  const size_t want = second ? ext2At + 4 + static_cast<size_t>(ext2Count) * kExt2Item + 4 : ext2At + 4;
  if (count > kMaxItems || extCount > kMaxItems || ext2Count > kMaxItems || b.size() != want) {
    *error = path + " has the wrong length for its " + std::to_string(count) + " items";
    return false;
  }
  if (GetU32(b, b.size() - 4) != Fnv(b.data(), b.size() - 4)) {
    *error = path + " fails its check sum";
    return false;
  }
  out->nextNumber = GetU32(b, 8);
  out->nextOrderId = GetU32(b, 12);
  size_t at = kHead;
  for (uint32_t k = 0; k < count; ++k, at += itemBytes) {
    Item i;
    i.user = GetText(b, at, 21);
    i.run = GetU32(b, at + 21);
    i.orderId = GetU32(b, at + 25);
    i.number = GetU32(b, at + 29);
    i.tradingDay = GetU32(b, at + 33);
    std::memcpy(i.insert, b.data() + at + 37, kInsertBytes);
    i.state = static_cast<char>(b[at + 362]);
    i.insertTime = GetText(b, at + 363, 21);
    i.updateTime = GetText(b, at + 384, 21);
    i.systemNo = GetText(b, at + 405, 51);
    i.matchQty = static_cast<int32_t>(GetU32(b, at + 456));
    std::memcpy(&i.matchPrice, b.data() + at + 460, 8);
    i.errorCode = static_cast<int32_t>(GetU32(b, at + 468));
    i.errorText = GetText(b, at + 472, 201);
    i.firedSeq = static_cast<int32_t>(GetU32(b, at + 673));
    i.fromDay = GetU32(b, at + 677);
    if (itemBytes == kItem) {
      std::memcpy(&i.best, b.data() + at + 681, 8);
      i.armed = b[at + 689] != 0;
      std::memcpy(i.stops, b.data() + at + 690, kStopPartBytes);
      i.parent = GetU32(b, at + 762);
      i.entry = b[at + 766];
    }
    out->items.push_back(std::move(i));
  }
  at += 4;
  for (uint32_t k = 0; k < extCount; ++k, at += kExtItem) {
    ExtItem e;
    e.user = GetText(b, at, 21);
    e.run = GetU32(b, at + 21);
    e.recordId = GetU32(b, at + 25);
    e.tradingDay = GetU32(b, at + 29);
    std::memcpy(e.record, b.data() + at + 33, kExt1Bytes);
    out->extItems.push_back(std::move(e));
  }
  at += 4;
  for (uint32_t k = 0; k < ext2Count; ++k, at += kExt2Item) {
    Ext2Item e;
    e.user = GetText(b, at, 21);
    e.run = GetU32(b, at + 21);
    e.recordId = GetU32(b, at + 25);
    e.tradingDay = GetU32(b, at + 29);
    std::memcpy(e.record, b.data() + at + 33, kExt2Bytes);
    out->ext2Items.push_back(std::move(e));
  }
  return true;
}

bool SaveStore(const std::string& path, const Store& store, std::string* error) {
  const std::vector<uint8_t> b = StoreBytes(store);
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < b.size()) {
    ssize_t w = ::write(fd, b.data() + done, b.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  const bool ok = done == b.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  const std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace simfront::cloud
