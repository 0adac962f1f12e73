/*
 * Runs a second quote source beside the main link and turns its reports into the entry and depth
 * blocks that the hooks take. Open picks one of two sources by company, makes it on first use and
 * keeps it; Subscribe and Forward pass codes to the current one. For 0101 companies, codes go out
 * in native form and native_ leads snapshots back to ours. sourceMutex_ guards the choice of
 * source, mapMutex_ the code map and the kept books; hooks and source calls run outside both.
 */
#include "Subordinate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>

#include "CodeMaps.h"
#include "FixedText.h"
#include "QuoteFrames.h"

namespace marketfeed {

using korvane::text::FixedText;

namespace {

constexpr std::uint16_t kSubordinateSubscribe = 2560;
constexpr std::uint16_t kUnsubscribe = 2561;
constexpr std::size_t kCodeRecord = 51;

// The '|' fields of a code; an empty last field after a final '|' is
// dropped.
std::vector<std::string> Fields(const std::string& code) {
  // "A||C" gives "A", "" and "C"; "A|" gives only "A"; an empty code gives no field.
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t bar = code.find('|', at);
    if (bar == std::string::npos) {
      if (at < code.size()) out.push_back(code.substr(at));
      return out;
    }
    out.push_back(code.substr(at, bar - at));
    at = bar + 1;
  }
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "010123" passes, "20101" does not.
bool Is0101Company(const std::string& company) { return company.rfind("0101", 0) == 0; }

std::mutex gMakerMutex;
TSubordinateSource::Maker gMaker;

}  // namespace

void SetSubordinateMaker(TSubordinateSource::Maker maker) {
  std::lock_guard<std::mutex> lock(gMakerMutex);
  gMaker = std::move(maker);
}

TSubordinateSource::Maker SubordinateMaker() {
  std::lock_guard<std::mutex> lock(gMakerMutex);
  // Hands out a copy, so the maker can be called without this lock.
  return gMaker;
}

TSubordinateSource::TSubordinateSource(Hooks hooks, Maker maker, std::string serverFolder)
    : hooks_(std::move(hooks)), maker_(std::move(maker)), folder_(std::move(serverFolder)) {}

// The sources end their threads before the hooks' owner goes.
TSubordinateSource::~TSubordinateSource() {
  // Both are closed, not just the current one, because Open may have switched between them.
  for (IQuoteApi* s : {ctp_.get(), com2_.get()})
    if (s != nullptr) s->Close(1);
}

IQuoteApi* TSubordinateSource::Source() {
  std::lock_guard<std::mutex> lock(sourceMutex_);
  // The pointer may be used after the lock is released because a filled slot is not emptied or
  // replaced while this object lives.
  return current_;
}

int TSubordinateSource::Open(const std::string& company, const korvane::TQuoteAddr& address) {
  IQuoteApi* source = nullptr;
  {
    std::lock_guard<std::mutex> lock(sourceMutex_);
    company_ = company;
    const bool ctp = Is0101Company(company);
    std::unique_ptr<IQuoteApi>& slot = ctp ? ctp_ : com2_;
    // A source made earlier is reused when its company type returns. The maker runs under
    // sourceMutex_, so it must not call back into anything that takes that lock, such as Is0101.
    if (!slot && maker_) slot = maker_(ctp ? 2 : 1, this, folder_);
    current_ = slot.get();
    source = current_;
  }
  if (source == nullptr) {
    Log(("No subordinate quote source for company " + company).c_str());
    return -1;
  }
  // Called without the lock, since the source's threads may enter OnSnapshot, which takes it
  // through Is0101.
  return source->Open(&address);
}

void TSubordinateSource::Close() {
  if (IQuoteApi* s = Source()) s->Close(1);
}

bool TSubordinateSource::HasCtpSource() {
  std::lock_guard<std::mutex> lock(sourceMutex_);
  // Stays true after Close or a switch to the other source, as the slot is kept.
  return ctp_ != nullptr;
}

bool TSubordinateSource::Is0101() {
  std::lock_guard<std::mutex> lock(sourceMutex_);
  return Is0101Company(company_);
}

int TSubordinateSource::Subscribe(const std::vector<std::string>& codes, bool subscribe) {
  IQuoteApi* source = Source();
  if (source == nullptr || codes.empty()) return 0;
  const bool native = Is0101();
  std::vector<std::array<char, 101>> keys;
  keys.reserve(codes.size());
  for (const std::string& code : codes) {
    std::string sent = code;
    if (native) {
      sent = ExchangeCodeOf(code);
      if (sent.empty()) continue;  // no native form: the source cannot quote it
      std::lock_guard<std::mutex> lock(mapMutex_);
      // Stored before the source is called, so that the first snapshot can already be translated.
      // Unsubscribing leaves the pair in place, and late snapshots still find their code.
      native_[sent] = code;
    }
    // Zero-filled and cut at 100 characters, so the last byte remains a terminator.
    std::array<char, 101> k{};
    std::memcpy(k.data(), sent.data(), std::min<std::size_t>(sent.size(), 100));
    keys.push_back(k);
  }
  if (keys.empty()) return 0;
  // The vector holds its 101-byte arrays back to back, which is the layout the interface expects.
  // The keys live only for the duration of the call.
  const auto* array = reinterpret_cast<const char(*)[101]>(keys.data());
  const int n = static_cast<int>(keys.size());
  if (subscribe) source->Subscribe(array, n);
  else source->Unsubscribe(array, n);
  // The number of keys handed over, not the source's own answer; codes without a native form are
  // not counted.
  return n;
}

bool TSubordinateSource::Forward(const std::vector<std::uint8_t>& packet) {
  if (packet.size() < kPacketHeaderSize) return false;
  TPacketHeader h;
  std::memcpy(&h, packet.data(), sizeof h);
  if (h.Command != kSubordinateSubscribe && h.Command != kUnsubscribe) return false;
  // The header's count is capped by the bytes present: a count of 10 with 120 body bytes reads 120
  // / 51 = 2 records.
  const std::size_t count = std::min<std::size_t>(h.RecordCount, (packet.size() - kPacketHeaderSize) / kCodeRecord);
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string code = FixedText(packet.data() + kPacketHeaderSize + i * kCodeRecord, kCodeRecord);
    if (!code.empty()) codes.push_back(std::move(code));
  }
  Subscribe(codes, h.Command == kSubordinateSubscribe);
  // True means the command belongs here, even when no source is open or no code was usable.
  return true;
}

int TSubordinateSource::RequestContracts() {
  IQuoteApi* source = Source();
  return source == nullptr ? -1 : source->RequestContracts("");
}

std::string TSubordinateSource::CodeOfNative(const std::string& native) {
  std::lock_guard<std::mutex> lock(mapMutex_);
  auto it = native_.find(native);
  return it == native_.end() ? std::string() : it->second;
}

void TSubordinateSource::OnConnect() {
  if (hooks_.connected) hooks_.connected();
}

void TSubordinateSource::OnDisconnect() {
  if (hooks_.disconnected) hooks_.disconnected();
}

void TSubordinateSource::OnLogin() {
  if (hooks_.loggedIn) hooks_.loggedIn();
}

int TSubordinateSource::OnQuote(const std::uint8_t* message, int length) {
  if (message == nullptr || length < kQuoteHeadSize) return 0;
  const std::size_t size = static_cast<std::size_t>(length);
  std::uint16_t count = 0;
  std::memcpy(&count, message + kQuoteCountAt, 2);
  std::vector<std::uint8_t> entries, books;
  std::uint16_t taken = 0, booked = 0;
  std::size_t at = kQuoteHeadSize;
  for (std::uint16_t r = 0; r < count; ++r) {
    if (at + 1 > size) break;
    const std::size_t l = message[at];
    // An entry is a length byte, the code, an 8-byte stamp, an item count and 9-byte items. With a
    // 6-byte code and 2 items at offset 50, head is 57 and the next entry starts at 57 + 9 + 18 =
    // 84.
    const std::size_t head = at + 1 + l;
    if (head + 9 > size) break;
    const std::size_t n = message[head + 8];
    const std::size_t next = head + 9 + 9 * n;
    if (next > size) break;  // an entry past the message end: the rest is dropped
    const std::string code = FixedText(message + at + 1, std::min<std::size_t>(l, 100));
    // Advanced before the entry can be skipped, so an empty code does not stall the loop and the
    // returned offset counts it as read.
    at = next;
    if (code.empty()) continue;
    std::vector<std::uint8_t> items;
    bool levels = false;
    korvane::TDepth bid{}, ask{};
    {
      std::lock_guard<std::mutex> lock(mapMutex_);
      // A message brings only the levels that changed, so the book is kept per code between
      // messages; a new code starts with empty levels.
      auto& book = books_[code];
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* item = message + head + 9 + 9 * i;
        const int wire = item[0];
        const int id = MapWireId(wire);
        if (id >= 0) {
          items.insert(items.end(), item, item + 9);
          // The item just appended begins 9 bytes before the end; only its id byte is rewritten,
          // the value stays raw.
          items[items.size() - 9] = static_cast<std::uint8_t>(id);
          continue;
        }
        // Levels 1 to 9 (level 0 follows the snapshot's best fields).
        korvane::TDepth* side = nullptr;
        int level = 0;
        bool price = false;
        // The wire id gives side, kind and level: 18 is the bid price of level 1, 40 the bid
        // quantity of level 3, 86 the ask quantity of level 9. The best levels never get here, as
        // MapWireId has already taken 17, 37, 57 and 77.
        if (wire >= 18 && wire <= 26) side = &book.first, level = wire - 17, price = true;
        else if (wire >= 38 && wire <= 46) side = &book.first, level = wire - 37;
        else if (wire >= 58 && wire <= 66) side = &book.second, level = wire - 57, price = true;
        else if (wire >= 78 && wire <= 86) side = &book.second, level = wire - 77;
        if (side == nullptr) continue;
        if (price) std::memcpy(&side->Levels[level].Price, item + 1, 8);
        else std::memcpy(&side->Levels[level].Qty, item + 1, 8);
        levels = true;
      }
      // Copied so that the depth can be encoded after the lock is released.
      bid = book.first;
      ask = book.second;
    }
    entries.push_back(static_cast<std::uint8_t>(code.size()));
    entries.insert(entries.end(), code.begin(), code.end());
    entries.insert(entries.end(), message + head, message + head + 8);  // the stamp
    // May be 0 when the message held only depth levels; the entry still goes out with its stamp.
    entries.push_back(static_cast<std::uint8_t>(items.size() / 9));
    entries.insert(entries.end(), items.begin(), items.end());
    ++taken;
    if (!levels) continue;
    std::vector<std::uint8_t> levelItems;
    std::uint8_t levelCount = 0;
    for (int side = 0; side < 2; ++side) {
      const korvane::TDepth& d = side == 0 ? bid : ask;
      for (int k = 1; k < 10; ++k) {
        // Both sides are sent again in full, so an emptied level shows by its absence. If all are
        // empty, a record with no items is still sent.
        if (d.Levels[k].Qty == 0) continue;
        std::uint8_t item[18];
        item[0] = static_cast<std::uint8_t>(side == 0 ? 0x01 : 0x11);
        item[1] = static_cast<std::uint8_t>(k);
        std::memcpy(item + 2, &d.Levels[k].Qty, 8);
        std::memcpy(item + 10, &d.Levels[k].Price, 8);
        levelItems.insert(levelItems.end(), item, item + sizeof item);
        ++levelCount;
      }
    }
    books.push_back(static_cast<std::uint8_t>(code.size()));
    books.insert(books.end(), code.begin(), code.end());
    // Eight zero bytes take the place where a quote entry has its stamp.
    books.insert(books.end(), 8, 0);
    // Two sides of 9 levels at 18 bytes make up to 324 bytes, too many for one byte, so the size
    // is written low byte first: 324 becomes 0x44, 0x01.
    const std::uint16_t itemBytes = static_cast<std::uint16_t>(levelItems.size());
    books.push_back(static_cast<std::uint8_t>(itemBytes & 0xFF));
    books.push_back(static_cast<std::uint8_t>(itemBytes >> 8));
    books.push_back(levelCount);
    books.insert(books.end(), levelItems.begin(), levelItems.end());
    ++booked;
  }
  // Quotes go before depth. The buffers are local, so a hook must copy what it wants to keep.
  if (taken > 0 && hooks_.quotes) hooks_.quotes(entries.data(), entries.size(), taken);
  if (booked > 0 && hooks_.depth) hooks_.depth(books.data(), books.size(), booked);
  return static_cast<int>(at);
}

void TSubordinateSource::OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                                    const korvane::TDepth* ask) {
  if (message == nullptr || length < kSnapshotHeadSize) return;
  const std::size_t size = static_cast<std::size_t>(length);
  std::uint16_t count = 0;
  std::memcpy(&count, message + kSnapshotCountAt, 2);
  const bool native = Is0101();
  std::vector<std::uint8_t> entries;
  std::string first;  // our code of the first entry taken (the one the depth belongs to)
  std::uint16_t taken = 0;
  std::size_t at = kSnapshotHeadSize;
  for (std::uint16_t r = 0; r < count; ++r) {
    if (at + 1 > size) break;
    const std::size_t l = message[at];
    const std::size_t head = at + 1 + l;
    if (head + 9 > size) break;
    const std::size_t next = head + 9 + 9 * static_cast<std::size_t>(message[head + 8]);
    if (next > size) break;  // an entry past the message end: the rest is dropped
    const std::string key = FixedText(message + at + 1, std::min<std::size_t>(l, 100));
    at = next;
    const std::string code = native ? CodeOfNative(key) : key;
    if (code.empty()) continue;  // a code we never asked for
    entries.push_back(static_cast<std::uint8_t>(code.size()));
    entries.insert(entries.end(), code.begin(), code.end());
    // Stamp, item count and items are copied unchanged; unlike in OnQuote, the ids are not mapped.
    entries.insert(entries.end(), message + head, message + next);
    if (taken++ == 0) first = code;
  }
  if (taken == 0) return;
  if (hooks_.quotes) hooks_.quotes(entries.data(), entries.size(), taken);
  if ((bid == nullptr && ask == nullptr) || !hooks_.depth) return;
  // The book below the best level, each side whole (the best level follows
  // the snapshot's own fields).
  std::vector<std::uint8_t> items;
  std::uint8_t itemCount = 0;
  for (int side = 0; side < 2; ++side) {
    const korvane::TDepth* d = side == 0 ? bid : ask;
    // A side that was not given adds no items, and the other side is still sent.
    if (d == nullptr) continue;
    for (int k = 1; k < 10; ++k) {
      const korvane::TDepthLevel level = d->Levels[k];
      if (level.Qty == 0) continue;
      std::uint8_t item[18];
      item[0] = static_cast<std::uint8_t>(side == 0 ? 0x01 : 0x11);
      item[1] = static_cast<std::uint8_t>(k);
      std::memcpy(item + 2, &level.Qty, 8);
      std::memcpy(item + 10, &level.Price, 8);
      items.insert(items.end(), item, item + sizeof item);
      ++itemCount;
    }
  }
  std::vector<std::uint8_t> depth;
  depth.push_back(static_cast<std::uint8_t>(first.size()));
  depth.insert(depth.end(), first.begin(), first.end());
  depth.insert(depth.end(), 8, 0);
  const std::uint16_t itemBytes = static_cast<std::uint16_t>(items.size());
  depth.push_back(static_cast<std::uint8_t>(itemBytes & 0xFF));
  depth.push_back(static_cast<std::uint8_t>(itemBytes >> 8));
  depth.push_back(itemCount);
  depth.insert(depth.end(), items.begin(), items.end());
  // One record in the same layout as OnQuote's depth blocks.
  hooks_.depth(depth.data(), depth.size(), 1);
}

void TSubordinateSource::Log(const char* text) {
  if (hooks_.log && text != nullptr) hooks_.log(text);
}

void TSubordinateSource::OnContract(const char* key) {
  // A null key marks the end of the contract list.
  if (key == nullptr) {
    if (hooks_.contractsDone) hooks_.contractsDone();
    return;
  }
  const std::string k = FixedText(key, 100);
  const std::vector<std::string> f = Fields(k);
  // Dropped are keys with fewer than two fields, such as "X|", those whose second field is exactly
  // "W", and those starting with the fixed prefix.
  if (f.size() < 2 || f[1] == "W" || k.rfind("TERVANIC|Z|", 0) == 0) return;
  if (hooks_.contract) hooks_.contract(k);
}

}  // namespace marketfeed
