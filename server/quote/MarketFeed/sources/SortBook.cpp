/*
 * Splits a sort request into packets, gathers the answer pages under the request id and serves the
 * rows in portions. RequestSort notes how many packets are due, OnSortAnswer counts them down and
 * reports completion through the done hook. NewRequest and AddRows fill the same tables for a sort
 * made locally, without packets or that hook. The lock covers the tables only, so the hooks run
 * outside it.
 */
#include "SortBook.h"

#include <algorithm>
#include <cstring>

#include "FixedText.h"
#include "QuoteFrames.h"

namespace marketfeed {

using korvane::text::FixedText;

std::int32_t TSortBook::RequestSort(const char (*keys)[101], std::int32_t n, char kind, std::int32_t* requestId) {
  if (keys == nullptr || n <= 0) return 0;
  const std::int32_t id = ++counter_;
  {
    // Noted before anything is sent, since an answer may arrive on another thread while the loop
    // below still runs. The packet count rounds up: 450 keys give (450 + 199) / 200 = 3 packets of
    // 200, 200 and 50.
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = id;
    kind_ = kind;
    pending_[id] = (n + kSortKeysPerPacket - 1) / kSortKeysPerPacket;
  }
  if (requestId != nullptr) *requestId = id;
  for (std::int32_t at = 0; at < n; at += kSortKeysPerPacket) {
    const std::uint16_t count = static_cast<std::uint16_t>(std::min(kSortKeysPerPacket, n - at));
    // A full packet takes 3 + 51 * 200 = 10203 bytes, which fits the 16-bit length in the header.
    const std::size_t bodySize = 3 + static_cast<std::size_t>(kSortCodeSize) * count;
    TPacketHeader header = MakeHeader(kSortRequest, language_, static_cast<std::uint16_t>(bodySize), 1);
    header.RequestId = static_cast<std::uint32_t>(id);
    std::vector<std::uint8_t> payload(sizeof header + bodySize, 0);
    std::memcpy(payload.data(), &header, sizeof header);
    std::uint8_t* body = payload.data() + sizeof header;
    body[0] = static_cast<std::uint8_t>(kind);
    std::memcpy(body + 1, &count, 2);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::string key = FixedText(keys[at + i], 100);
      const std::string code = hooks_.toServer ? hooks_.toServer(key) : key;
      // At most 50 characters are copied into the zeroed record, so the code stays terminated.
      std::memcpy(body + 3 + static_cast<std::size_t>(kSortCodeSize) * i, code.data(),
                  std::min<std::size_t>(code.size(), kSortCodeSize - 1));
    }
    if (hooks_.send) hooks_.send(payload);
  }
  return n;
}

void TSortBook::OnSortAnswer(const std::uint8_t* packet, std::size_t length) {
  if (packet == nullptr || length < static_cast<std::size_t>(kSortRowsAt)) return;
  std::uint32_t raw = 0;
  std::uint16_t count = 0;
  std::memcpy(&raw, packet + 22, 4);
  std::memcpy(&count, packet + 61, 2);
  // The length check above keeps this subtraction from wrapping below zero. Two rows need 118
  // bytes after offset 63, so a packet of 180 bytes is dropped whole.
  if (static_cast<std::size_t>(count) * kSortRowSize > length - kSortRowsAt) return;  // rows beyond the packet
  const std::int32_t id = static_cast<std::int32_t>(raw);
  const bool last = packet[offsetof(TPacketHeader, LastFlag)] == '0';
  std::vector<korvane::TSortRow> rows(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* r = packet + kSortRowsAt + static_cast<std::size_t>(i) * kSortRowSize;
    korvane::TSortRow& row = rows[i];
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.Value, r, 8);
    // The code field may fill all 51 bytes without a terminator, hence the bounded length.
    const std::string code(reinterpret_cast<const char*>(r + 8), ::strnlen(reinterpret_cast<const char*>(r + 8), 51));
    const std::string key = hooks_.fromServer ? hooks_.fromServer(code) : code;
    std::memcpy(row.ContractNo, key.data(), std::min<std::size_t>(key.size(), 100));
  }
  bool finished = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pages are appended in order of arrival, and rows are kept even for an id that has no pending
    // count.
    auto& held = rows_[id];
    held.insert(held.end(), rows.begin(), rows.end());
    if (!last) return;
    auto p = pending_.find(id);
    // Each packet's last page takes one off; the request ends when the count reaches zero. An id
    // without a count ends at its first last page.
    if (p != pending_.end() && --p->second > 0) return;
    if (p != pending_.end()) pending_.erase(p);
    // A newer request may have become current meanwhile and must stay so.
    if (current_ == id) current_ = 0;
    finished = true;
  }
  if (finished && hooks_.done) hooks_.done(id);
}

std::int32_t TSortBook::GetSortCount(std::int32_t requestId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rows_.find(requestId);
  return it == rows_.end() ? 0 : static_cast<std::int32_t>(it->second.size());
}

std::int32_t TSortBook::GetSortRows(std::int32_t requestId, const char* startKey, korvane::TSortRow* out,
                                    std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rows_.find(requestId);
  if (it == rows_.end()) return 0;
  const auto& rows = it->second;
  std::size_t from = 0;
  if (startKey != nullptr && startKey[0] != 0) {
    const std::string start = FixedText(startKey, 100);
    auto at = std::find_if(rows.begin(), rows.end(), [&](const korvane::TSortRow& r) {
      return start == FixedText(r.ContractNo, 100);
    });
    // An unknown start key gives no rows rather than starting over, so a caller paging by the last
    // key it got does not loop.
    if (at == rows.end()) return 0;
    from = static_cast<std::size_t>(at - rows.begin()) + 1;
  }
  std::int32_t n = 0;
  for (std::size_t i = from; i < rows.size() && n < max; ++i) out[n++] = rows[i];
  return n;
}

std::int32_t TSortBook::CurrentRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

char TSortBook::CurrentKind() {
  std::lock_guard<std::mutex> lock(mutex_);
  return kind_;
}

std::int32_t TSortBook::NewRequest(char kind) {
  const std::int32_t id = ++counter_;
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = id;
  kind_ = kind;
  return id;
}

void TSortBook::AddRows(std::int32_t requestId, const std::vector<korvane::TSortRow>& rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& held = rows_[requestId];
  held.insert(held.end(), rows.begin(), rows.end());
  // A local request stops being current with its first batch; later batches are still appended.
  if (current_ == requestId) current_ = 0;
}

}  // namespace marketfeed
