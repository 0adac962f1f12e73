// The quote hub's requests: each builds its frames (kind 'Q', reply pipe 3)
// and returns the write result; the records that the caller hands over are
// the quote hub's and are copied unchanged.
#include <algorithm>
#include <cstring>
#include <vector>

#include <korvane/Frame.h>

#include "HubPart.h"
#include "LinkCore.h"
#include "refdata/Paging.h"
#include "refdata/QuoteSubscriptions.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kRequestKeySize = 21;
constexpr std::uint32_t kMaxBody = korvane::kFrameMaxLength - korvane::kFrameHeaderSize;

// Appends a bounded copy of text into a zero-filled field of `size` bytes
// (a null text is empty).
void PutField(std::vector<std::uint8_t>& body, const char* text, std::uint32_t size) {
  const std::size_t at = body.size();
  body.resize(at + size, 0);
  const std::string_view t = ArgText(text, size - 1);
  if (!t.empty()) std::memcpy(body.data() + at, t.data(), t.size());
}

template <class T>
void PutValue(std::vector<std::uint8_t>& body, T value) {
  const std::size_t at = body.size();
  body.resize(at + sizeof value);
  std::memcpy(body.data() + at, &value, sizeof value);
}

void PutBytes(std::vector<std::uint8_t>& body, const void* bytes, std::size_t size) {
  if (size == 0) return;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  body.insert(body.end(), b, b + size);
}

}  // namespace

int THubPart::Send(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                   std::uint16_t recordCount, std::uint32_t* sequence) {
  return core_.Send({.kind = 'Q', .id = id, .pipe = 3, .body = body, .bodySize = size, .recordSize = recordSize,
                     .recordCount = recordCount},
                    sequence);
}

int THubPart::SendZeroByte(std::uint16_t id) {
  const std::uint8_t zero = 0;
  return Send(id, &zero, 1, 1);
}

int THubPart::SendRecord(std::uint16_t id, const void* record, std::uint32_t size, const char* what) {
  if (!record) {
    core_.LogFormat("%s 参数为空,不发送", what);
    return -1;
  }
  return Send(id, record, size, static_cast<std::uint16_t>(size));
}

// u32 n, then n codes; one frame, so n is at most kMaxHubCodes.
int THubPart::SendCodes(std::uint16_t id, const char* codes, int n, const char* what) {
  if (!codes || n < 0 || n > kMaxHubCodes) {
    core_.LogFormat("%s 参数无效,不发送 合约数:%d", what, n);
    return -1;
  }
  std::vector<std::uint8_t> body;
  body.reserve(4 + std::size_t(n) * kCodeSize);
  PutValue(body, static_cast<std::uint32_t>(n));
  for (int i = 0; i < n; ++i) PutField(body, codes + std::size_t(i) * kCodeSize, kCodeSize);
  return Send(id, body.data(), static_cast<std::uint32_t>(body.size()), kCodeSize, static_cast<std::uint16_t>(n));
}

// key char[21], u32 n, n items; record size as the server expects, count 1.
int THubPart::SendPageList(std::uint16_t id, const char* key, std::uint32_t n, const void* items,
                           std::uint32_t itemSize, std::uint16_t recordSize, const char* what) {
  if (!key || (n > 0 && !items) || std::uint64_t(n) * itemSize > kMaxBody - kRequestKeySize - 4) {
    core_.LogFormat("%s 参数无效,不发送 数量:%u", what, n);
    return -1;
  }
  std::vector<std::uint8_t> body;
  PutField(body, key, kRequestKeySize);
  PutValue(body, n);
  PutBytes(body, items, std::size_t(n) * itemSize);
  return Send(id, body.data(), static_cast<std::uint32_t>(body.size()), recordSize, 1);
}

namespace {
// The key field of a caller's record at `at` (at most 20 characters, as the
// request carries it).
std::string_view RecordKey(const void* record, std::size_t at) {
  return ArgText(static_cast<const char*>(record) + at, kRequestKeySize - 1);
}
}  // namespace

void THubPart::DropStale(TSeriesGather& gather, std::string_view key, const char* what) {
  if (gather.Drop(key))
    core_.LogFormat("%s 重新请求,丢弃未收全的数据 页面:%.*s", what, int(key.size()), key.data());
}

void THubPart::DropStalePage(std::string_view key) {
  for (TSeriesGather* gather : {&gridRows_, &kLines_, &timeLines_, &dealTicks_, &hubData5507_})
    DropStale(*gather, key, "CreatePage");
  if (pageItems_.Drop(key))
    core_.LogFormat("CreatePage 重新请求,丢弃未收全的数据 页面:%.*s", int(key.size()), key.data());
}

int THubPart::HubSubscribeQuote(const char* codes, int n) { return SendCodes(0x5100, codes, n, "HubSubscribeQuote"); }

int THubPart::HubUnsubscribeQuote(const char* codes, int n) {
  return SendCodes(0x5102, codes, n, "HubUnsubscribeQuote");
}

// The 22-byte page id: the kind letter and the key char[21].
int THubPart::SendPageId(std::uint16_t id, const void* pageId22, const char* what) {
  if (!pageId22) {
    core_.LogFormat("%s 参数为空,不发送", what);
    return -1;
  }
  std::vector<std::uint8_t> body;
  PutBytes(body, pageId22, 1);
  PutField(body, static_cast<const char*>(pageId22) + 1, kRequestKeySize);
  return Send(id, body.data(), 22, 22);
}

namespace {
std::array<char, 22> PageIdOf(const void* pageId22) {
  std::array<char, 22> id{};
  id[0] = *static_cast<const char*>(pageId22);
  const std::string_view key = RecordKey(pageId22, 1);
  std::memcpy(id.data() + 1, key.data(), key.size());
  return id;
}
}  // namespace

int THubPart::CreatePage(const void* pageId22) {
  if (!pageId22) return SendPageId(0x5000, pageId22, "CreatePage");
  DropStalePage(RecordKey(pageId22, 1));
  std::lock_guard<std::mutex> lock(pagesMutex_);
  const int result = SendPageId(0x5000, pageId22, "CreatePage");
  if (result < 0) {
    const std::array<char, 22> id = PageIdOf(pageId22);
    std::erase(unsentPages_, id);
    unsentPages_.push_back(id);
    core_.LogFormat("CreatePage 未能发送,接入后再发 页面:%c%s", id[0], id.data() + 1);
  }
  return result;
}

int THubPart::FreePage(const void* pageId22) {
  if (pageId22) {
    std::lock_guard<std::mutex> lock(pagesMutex_);
    std::erase(unsentPages_, PageIdOf(pageId22));
  }
  return SendPageId(0x5002, pageId22, "FreePage");
}

void THubPart::OnAccessed() {
  std::lock_guard<std::mutex> lock(pagesMutex_);
  std::vector<std::array<char, 22>> pages;
  pages.swap(unsentPages_);
  for (const std::array<char, 22>& id : pages) {
    if (SendPageId(0x5000, id.data(), "CreatePage") < 0) unsentPages_.push_back(id);
  }
}

int THubPart::ResetPages(std::uint8_t value) { return Send(0x5004, &value, 1, 1); }

int THubPart::SetPageFields(const char* key, std::uint32_t length, const void* fields) {
  return SendPageList(0x5006, key, length, fields, 1, 1, "SetPageFields");
}

int THubPart::SetPageContracts(const char* key, std::uint32_t n, const void* rows106) {
  return SendPageList(0x5008, key, n, rows106, sizeof(korvane::TPageRow), sizeof(korvane::TPageRow),
                      "SetPageContracts");
}

int THubPart::SetOptionPage(const char* key, std::uint32_t n, const void* series225) {
  return SendPageList(0x5010, key, n, series225, korvane::kOptionPageRowSize, korvane::kOptionPageRowSize,
                      "SetOptionPage");
}

int THubPart::SetOptionPageContracts(const char* key, const char* text1, const char* text2) {
  if (!key || !text1) {
    core_.LogFormat("%s 参数为空,不发送", "SetOptionPageContracts");
    return -1;
  }
  std::vector<std::uint8_t> body;
  PutField(body, key, kRequestKeySize);
  PutField(body, text1, kCodeSize);
  PutField(body, text2, 51);
  return Send(0x5012, body.data(), 173, 173);
}

// The codes go 500 to a frame under one sequence, n / 500 + 1 frames, the
// more-frames flag 1 on all but the last (the server gathers them by the
// sequence). The first failed write ends the request and is the result.
int THubPart::SortPage(const char* key, std::uint8_t value, int n, const char* codes) {
  if (!key || n < 0 || (n > 0 && !codes)) {
    core_.LogFormat("SortPage 参数无效,不发送 合约数:%d", n);
    return -1;
  }
  DropStale(gridRows_, ArgText(key, kRequestKeySize - 1), "SortPage");
  const std::uint32_t sequence = core_.NextSequence();
  const int frames = n / kSortCodesPerFrame + 1;
  std::vector<std::uint8_t> body;
  for (int f = 0; f < frames; ++f) {
    const int first = f * kSortCodesPerFrame;
    const int count = std::min(kSortCodesPerFrame, n - first);
    body.clear();
    PutField(body, key, kRequestKeySize);
    PutValue(body, value);
    PutValue(body, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) PutField(body, codes + std::size_t(first + i) * kCodeSize, kCodeSize);
    const bool more = f + 1 < frames;
    const int r = core_.Send({.kind = 'Q', .id = 0x5200, .pipe = 3, .body = body.data(),
                              .bodySize = static_cast<std::uint32_t>(body.size()), .recordSize = kCodeSize,
                              .recordCount = static_cast<std::uint16_t>(count), .more = std::uint8_t(more ? 1 : 0),
                              .sequence = sequence});
    if (r != 0) {
      core_.LogFormat("SortPage 第%d帧发送失败 返回:%d", f + 1, r);
      return r;
    }
  }
  return 0;
}

// The chart, time-line and deal-tick records carry the page key at byte 114
// (K-line, time line) or 113 (deal ticks).
int THubPart::SubscribeKLine(const void* record145) {
  if (record145) DropStale(kLines_, RecordKey(record145, 114), "SubscribeKLine");
  return SendRecord(0x5300, record145, 145, "SubscribeKLine");
}

int THubPart::UnsubscribeKLine(const void* record122) {
  return SendRecord(0x5302, record122, 122, "UnsubscribeKLine");
}

int THubPart::GetDealStat(const void* record122) { return SendRecord(0x5500, record122, 122, "GetDealStat"); }

int THubPart::SubscribeTimeLine(const void* record135) {
  if (record135) DropStale(timeLines_, RecordKey(record135, 114), "SubscribeTimeLine");
  return SendRecord(0x5304, record135, 135, "SubscribeTimeLine");
}

int THubPart::UnsubscribeTimeLine(const void* record122) {
  return SendRecord(0x5306, record122, 122, "UnsubscribeTimeLine");
}

int THubPart::SubscribeDealTicks(const void* record134) {
  if (record134) DropStale(dealTicks_, RecordKey(record134, 113), "SubscribeDealTicks");
  return SendRecord(0x5308, record134, 134, "SubscribeDealTicks");
}

int THubPart::UnsubscribeDealTicks(const void* record122) {
  return SendRecord(0x530A, record122, 122, "UnsubscribeDealTicks");
}

int THubPart::SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b,
                               const char* key) {
  std::vector<std::uint8_t> body;
  PutField(body, code, kCodeSize);
  PutField(body, key, kRequestKeySize);
  PutValue(body, value);
  PutValue(body, a);
  PutValue(body, b);
  return Send(0x5600, body.data(), 142, 142);
}

int THubPart::PanelTicks(const char* key, std::uint8_t code) {
  std::vector<std::uint8_t> body;
  PutField(body, key, kRequestKeySize);
  PutValue(body, code);
  return Send(0x5504, body.data(), 22, 22);
}

int THubPart::SendQuoteHub530C(const char* code, std::uint8_t value) {
  std::vector<std::uint8_t> body;
  PutField(body, code, kCodeSize);
  PutValue(body, value);
  return Send(0x530C, body.data(), 102, 102);
}

int THubPart::SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) {
  std::vector<std::uint8_t> body;
  PutValue(body, value);
  PutField(body, key, kRequestKeySize);
  PutValue(body, code);
  return Send(0x5506, body.data(), 23, 23);
}

int THubPart::HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) {
  std::vector<std::uint8_t> body;
  PutField(body, text, kRequestKeySize);
  PutValue(body, from);
  return Send(0x530E, body.data(), 29, 29);
}

int THubPart::HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) {
  std::vector<std::uint8_t> body;
  PutField(body, text, kRequestKeySize);
  PutValue(body, a);
  PutValue(body, b);
  return Send(0x5405, body.data(), 37, 37, 1, sequence);
}

int THubPart::StartReview(const char* a, const char* b, std::uint8_t value) {
  std::vector<std::uint8_t> body;
  PutField(body, a, kRequestKeySize);
  PutField(body, b, kRequestKeySize);
  PutValue(body, value);
  return Send(0x5B00, body.data(), 43, 43);
}

int THubPart::StopReview() { return SendZeroByte(0x5B02); }

int THubPart::PrepareReview(std::uint64_t value) { return Send(0x5B04, &value, 8, 8); }

int THubPart::SendReview5B06(std::int32_t a, std::int32_t b, double value) {
  std::vector<std::uint8_t> body;
  PutValue(body, a);
  PutValue(body, b);
  PutValue(body, value);
  return Send(0x5B06, body.data(), 16, 16);
}

int THubPart::StartReplay() { return SendZeroByte(0x5B08); }

int THubPart::PauseReview() { return SendZeroByte(0x5B0A); }

int THubPart::ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) {
  std::vector<std::uint8_t> body;
  PutValue(body, price);
  PutValue(body, time);
  PutValue(body, qty);
  PutValue(body, kind);
  return Send(0x5B0C, body.data(), 21, 21);
}

int THubPart::GetReviewStat() { return SendZeroByte(0x5B0E); }

int THubPart::GetReviewBarCount() { return SendZeroByte(0x5B10); }

int THubPart::SendReview5B12(std::uint32_t a, std::uint8_t b) {
  std::vector<std::uint8_t> body;
  PutValue(body, a);
  PutValue(body, b);
  body.resize(21, 0);
  return Send(0x5B12, body.data(), 21, 21);
}

}  // namespace clientlink
