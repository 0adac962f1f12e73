/*
 * Turns the whole store into one byte image and back, and keeps that image in a file. StoreBytes
 * lays out a head, then the orders, spread orders, strategy orders and server stops, each section
 * led by its count, and ends with a check sum over everything before it. SaveStore writes that
 * image beside the real file and renames it into place. LoadStore checks the magic, version and
 * sum before it walks the sections in the same order with a Cursor, taking shorter records from
 * older versions. Writer and reader share fixed offsets, so a changed layout has to change on both
 * sides and needs a new version digit.
 */
#include "CloudStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simfront::cloud {

namespace {

// The last character is the layout version: StoreBytes writes '4', and LoadStore compares the
// first seven characters and accepts '1' to '4'.
constexpr char kMagic[8] = {'K', 'V', 'C', 'L', 'O', 'U', 'D', '4'};
// Magic, next number, next order id and item count: 20 bytes.
constexpr size_t kHead = 8 + 4 * 3;
constexpr size_t kItemV1 = 681;       // KVCLOUD1: without the stops' state
// Adds the best price and armed flag (9), the stop part (72) and the parent number and entry (5),
// 767 bytes in all. The new fields come after the old 681, so one set of offsets reads both sizes.
constexpr size_t kItem = kItemV1 + 9 + kStopPartBytes + 5;
constexpr size_t kExtItem = 21 + 4 * 3 + kExt1Bytes;
// KVCLOUD3: a spread order also carries SharedServices' record, its legs'
// accounts and a trailing best.
constexpr size_t kExtItemV3 = kExtItem + 1 + kServiceSpreadBytes + 4 * 21 + 8;
// KVCLOUD4: then the count of its leg orders, each the leg and its number.
constexpr size_t kLegOrderBytes = 1 + 21;
constexpr size_t kExt2Item = 21 + 4 * 3 + kExt2Bytes;  // KVCLOUD2 on
constexpr size_t kLineBytes = 201;
// The 16 bytes are the two best prices, long then short.
constexpr size_t kServerStopItem = kServerStopBytes + 16;  // KVCLOUD3 on
// LoadStore refuses a larger count outright, before it loops over the entries.
constexpr uint32_t kMaxItems = 1000000;
constexpr uint32_t kMaxLines = 100000;

// 32-bit FNV-1a: xor the byte in, then multiply, wrapping modulo 2^32.
uint32_t Fnv(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Low byte first whatever the machine: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  // The cast comes before the shift because a byte promotes to signed int, where a high byte
  // shifted by 24 could overflow.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
// Copies at most width - 1 bytes and writes no terminator: the zero comes from the fresh bytes
// Writer::Take appended. A 25-character text in a 21-byte field keeps its first 20.
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& t) {
  std::memcpy(b.data() + at, t.data(), std::min(t.size(), width - 1));
}
// Stops at the first zero or at the width, so a field without a terminator is not read past its
// end.
std::string GetText(const std::vector<uint8_t>& b, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, width));
}

// Appends fixed-size parts to the store's bytes.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& b) : b_(b) {}
  // Returns an offset, not a pointer, because growing the vector may move its bytes. After the
  // 20-byte head, the first item gets offset 20 and leaves the size at 787.
  size_t Take(size_t n) {
    const size_t at = b_.size();
    b_.resize(at + n, 0);
    return at;
  }
  void U32(uint32_t v) { PutU32(b_, Take(4), v); }

 private:
  std::vector<uint8_t>& b_;
};

// Reads the parts in turn; false once a part would run past the check sum.
class Cursor {
 public:
  Cursor(const std::vector<uint8_t>& b, size_t at) : b_(b), at_(at) {}
  bool Take(size_t n, size_t* at) {
    // The last four bytes are the check sum and never count as data. The size test comes first, as
    // the unsigned subtraction would wrap on a shorter buffer.
    if (b_.size() < 4 || at_ + n > b_.size() - 4) return false;
    *at = at_;
    at_ += n;
    return true;
  }
  bool Count(uint32_t max, uint32_t* n) {
    size_t at;
    if (!Take(4, &at)) return false;
    *n = GetU32(b_, at);
    return *n <= max;
  }
  // True only when the parts taken reach exactly to the check sum.
  bool AtEnd() const { return at_ + 4 == b_.size(); }

 private:
  const std::vector<uint8_t>& b_;
  size_t at_;
};

// Integers go low byte first, while doubles are copied raw in the machine's own byte order. The
// offsets must match those in GetItem.
void PutItem(std::vector<uint8_t>& b, size_t at, const Item& i) {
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
}

// Without withStops the record ends at byte 681, so the later fields keep their defaults instead
// of being read out of the next record.
Item GetItem(const std::vector<uint8_t>& b, size_t at, bool withStops) {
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
  if (withStops) {
    std::memcpy(&i.best, b.data() + at + 681, 8);
    i.armed = b[at + 689] != 0;
    std::memcpy(i.stops, b.data() + at + 690, kStopPartBytes);
    i.parent = GetU32(b, at + 762);
    i.entry = b[at + 766];
  }
  return i;
}

// The head shared by both kinds of strategy order: user, run, record id, trading day.
template <class E>
void PutExtHead(std::vector<uint8_t>& b, size_t at, const E& e) {
  PutText(b, at, 21, e.user);
  PutU32(b, at + 21, e.run);
  PutU32(b, at + 25, e.recordId);
  PutU32(b, at + 29, e.tradingDay);
}
template <class E>
void GetExtHead(const std::vector<uint8_t>& b, size_t at, E& e) {
  e.user = GetText(b, at, 21);
  e.run = GetU32(b, at + 21);
  e.recordId = GetU32(b, at + 25);
  e.tradingDay = GetU32(b, at + 29);
}

}  // namespace

// The order of the sections is part of the format, since nothing in the file names them; LoadStore
// must read them in this same order.
std::vector<uint8_t> StoreBytes(const Store& s) {
  std::vector<uint8_t> b(kHead, 0);
  std::memcpy(b.data(), kMagic, 8);
  PutU32(b, 8, s.nextNumber);
  PutU32(b, 12, s.nextOrderId);
  PutU32(b, 16, static_cast<uint32_t>(s.items.size()));
  Writer w(b);
  for (const Item& i : s.items) {
    const size_t at = w.Take(kItem);
    PutItem(b, at, i);
  }
  w.U32(static_cast<uint32_t>(s.extItems.size()));
  for (const ExtItem& e : s.extItems) {
    const size_t at = w.Take(kExtItemV3);
    PutExtHead(b, at, e);
    std::memcpy(b.data() + at + 33, e.record, kExt1Bytes);
    size_t more = at + kExtItem;
    // A flag byte tells a client's record from a service one, as the space for the service record
    // is written either way.
    b[more] = e.Service() ? 1 : 0;
    if (e.Service()) std::memcpy(b.data() + more + 1, e.service.data(), std::min(e.service.size(), kServiceSpreadBytes));
    more += 1 + kServiceSpreadBytes;
    for (int k = 0; k < 4; ++k) PutText(b, more + 21 * k, 21, e.legUsers[k]);
    std::memcpy(b.data() + more + 84, &e.best, 8);
    // Beyond the cap the first leg orders are kept, unlike the log lines below, where the newest
    // are.
    const size_t legs = std::min<size_t>(e.legOrders.size(), kMaxLines);
    w.U32(static_cast<uint32_t>(legs));
    for (size_t k = 0; k < legs; ++k) {
      const size_t leg = w.Take(kLegOrderBytes);
      b[leg] = static_cast<uint8_t>(e.legOrders[k].first);
      PutText(b, leg + 1, 21, e.legOrders[k].second);
    }
  }
  w.U32(static_cast<uint32_t>(s.ext2Items.size()));
  for (const Ext2Item& e : s.ext2Items) {
    const size_t at = w.Take(kExt2Item);
    PutExtHead(b, at, e);
    std::memcpy(b.data() + at + 33, e.record, kExt2Bytes);
    const size_t lines = std::min<size_t>(e.lines.size(), kMaxLines);
    w.U32(static_cast<uint32_t>(lines));
    // Starts late enough to drop the oldest lines: with 100,003 lines, k begins at 3.
    for (size_t k = e.lines.size() - lines; k < e.lines.size(); ++k) PutText(b, w.Take(kLineBytes), kLineBytes, e.lines[k]);
  }
  w.U32(static_cast<uint32_t>(s.serverStops.size()));
  // The map key is not written, as the loader rebuilds it from the record.
  for (const auto& [key, stop] : s.serverStops) {
    const size_t at = w.Take(kServerStopItem);
    std::memcpy(b.data() + at, stop.record, kServerStopBytes);
    std::memcpy(b.data() + at + kServerStopBytes, stop.best, 16);
  }
  // Taken before the sum itself is appended, so it covers every byte but the last four.
  const uint32_t sum = Fnv(b.data(), b.size());
  w.U32(sum);
  return b;
}

bool LoadStore(const std::string& path, Store* out, std::string* error) {
  *out = Store{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file yet is a normal first start: success with an empty store.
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
  // The size test guarantees the head and the sum are there, so the fixed-offset reads below stay
  // inside the buffer.
  if (b.size() < kHead + 4 || std::memcmp(b.data(), kMagic, 7) != 0 || b[7] < '1' || b[7] > '4') {
    *error = path + " is no order cloud store";
    return false;
  }
  const int version = b[7] - '0';
  if (GetU32(b, b.size() - 4) != Fnv(b.data(), b.size() - 4)) {
    *error = path + " fails its check sum";
    return false;
  }
  const uint32_t count = GetU32(b, 16);
  // Filled apart from *out, which receives it only after every check passes; on failure the caller
  // is left with an empty store.
  Store s;
  s.nextNumber = GetU32(b, 8);
  s.nextOrderId = GetU32(b, 12);
  Cursor c(b, kHead);
  size_t at = 0;
  // From here ok carries the first failure onward: each later loop and count is skipped once it is
  // false, and the error is reported once at the end.
  bool ok = count <= kMaxItems;
  for (uint32_t k = 0; ok && k < count; ++k) {
    ok = c.Take(version == 1 ? kItemV1 : kItem, &at);
    if (ok) s.items.push_back(GetItem(b, at, version != 1));
  }
  uint32_t n = 0;
  ok = ok && c.Count(kMaxItems, &n);
  for (uint32_t k = 0; ok && k < n; ++k) {
    ok = c.Take(version >= 3 ? kExtItemV3 : kExtItem, &at);
    if (!ok) break;
    ExtItem e;
    GetExtHead(b, at, e);
    std::memcpy(e.record, b.data() + at + 33, kExt1Bytes);
    if (version >= 3) {
      size_t more = at + kExtItem;
      if (b[more] != 0) e.service.assign(b.begin() + more + 1, b.begin() + more + 1 + kServiceSpreadBytes);
      more += 1 + kServiceSpreadBytes;
      for (int leg = 0; leg < 4; ++leg) e.legUsers[leg] = GetText(b, more + 21 * leg, 21);
      std::memcpy(&e.best, b.data() + more + 84, 8);
    }
    uint32_t legs = 0;
    if (version >= 4) ok = c.Count(kMaxLines, &legs);
    for (uint32_t l = 0; ok && l < legs; ++l) {
      ok = c.Take(kLegOrderBytes, &at);
      // A leg outside 0-3 is dropped without failing the load; its bytes are still consumed, so
      // the next entry stays aligned.
      if (ok && b[at] < 4) e.legOrders.emplace_back(b[at], GetText(b, at + 1, 21));
    }
    s.extItems.push_back(std::move(e));
  }
  // Reset so that a version without this section loops zero times instead of reusing the previous
  // count.
  n = 0;
  if (ok && version >= 2) ok = c.Count(kMaxItems, &n);
  for (uint32_t k = 0; ok && k < n; ++k) {
    ok = c.Take(kExt2Item, &at);
    if (!ok) break;
    Ext2Item e;
    GetExtHead(b, at, e);
    std::memcpy(e.record, b.data() + at + 33, kExt2Bytes);
    uint32_t lines = 0;
    if (version >= 3) ok = c.Count(kMaxLines, &lines);
    for (uint32_t l = 0; ok && l < lines; ++l) {
      ok = c.Take(kLineBytes, &at);
      if (ok) e.lines.push_back(GetText(b, at, kLineBytes));
    }
    s.ext2Items.push_back(std::move(e));
  }
  n = 0;
  if (ok && version >= 3) ok = c.Count(kMaxItems, &n);
  for (uint32_t k = 0; ok && k < n; ++k) {
    ok = c.Take(kServerStopItem, &at);
    if (!ok) break;
    ServerStopEntry stop;
    std::memcpy(stop.record, b.data() + at, kServerStopBytes);
    std::memcpy(stop.best, b.data() + at + kServerStopBytes, 16);
    // Rebuilds "user^sign^contract" from the stored record. Two records with the same key leave
    // the later one.
    const std::string key = GetText(b, at + stop::kUserNo, 21) + "^" + GetText(b, at + stop::kSign, 21) + "^" +
                            GetText(b, at + stop::kContract, 101);
    s.serverStops[key] = stop;
  }
  // Bytes left over are refused as well as missing ones.
  if (!ok || !c.AtEnd()) {
    *error = path + " has the wrong length for its " + std::to_string(count) + " items";
    return false;
  }
  *out = std::move(s);
  return true;
}

bool SaveStore(const std::string& path, const Store& store, std::string* error) {
  const std::vector<uint8_t> b = StoreBytes(store);
  const std::string temp = path + ".tmp";
  // Truncates whatever an interrupted save left behind; the new file is readable and writable by
  // its owner alone.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // A write may take only part of the bytes, so the loop goes on from done; an error leaves done
  // short of the size and fails the test below.
  while (done < b.size()) {
    ssize_t w = ::write(fd, b.data() + done, b.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  // The data must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  const bool ok = done == b.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself last through a crash. "data/cloud.dat" gives
  // "data", and a bare file name gives ".". A folder that cannot be opened does not fail the save,
  // as the new file is already in place.
  const std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace simfront::cloud
