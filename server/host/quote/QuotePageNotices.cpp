// QuoteHub's page pushes: each QuoteHubSPI operation copies what it is given
// into frames on the client's chart channel ('U'). QuoteHub may call with its
// page locks held, so nothing here calls back into QuoteHub.
#include <algorithm>
#include <cstring>

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "ServerManager.h"

namespace servicehost {

namespace {

constexpr uint32_t kHeader = korvane::kFrameHeaderSize;
constexpr uint32_t kKey = 21;
constexpr int32_t kTotalCount = -1;  // the header's RecordCount is the list's total

struct ListFrame {
  char kind;
  uint16_t id;
  const uint8_t* extra;  // bytes between the key and the item count
  uint32_t extraLength;
  uint32_t itemSize;
  uint32_t perFrame;
  int32_t headerCount;  // kTotalCount or a fixed value
};

void StartFrame(TServerManager& manager, OutFrame& frame, char kind, uint16_t id, const char* key,
                uint16_t recordSize, uint16_t recordCount) {
  BuildNotification(manager, frame, kind, id, recordSize, recordCount);
  if (key != nullptr) std::strncpy(reinterpret_cast<char*>(frame.body()), key, kKey - 1);
}

// Cuts a list into frames of at most perFrame items: the key, the extra head
// bytes, the frame's own item count and its items; MoreFollows 1 while items
// remain; n <= 0 gives one frame with a count of 0. Returns false (and stops)
// when a frame is not written whole.
bool SendList(TServerManager& manager, const ListFrame& form, const char* key, const void* items, int32_t n) {
  OutFrame frame;
  const uint32_t total = n > 0 && items != nullptr ? static_cast<uint32_t>(n) : 0;
  const uint32_t head = kHeader + kKey + form.extraLength + 4;
  const auto* bytes = static_cast<const uint8_t*>(items);
  uint32_t sent = 0;
  do {
    const uint32_t take = std::min(form.perFrame, total - sent);
    const uint16_t count = form.headerCount == kTotalCount ? static_cast<uint16_t>(total)
                                                           : static_cast<uint16_t>(form.headerCount);
    frame.ClearBody(head - kHeader);
    StartFrame(manager, frame, form.kind, form.id, key, static_cast<uint16_t>(form.itemSize), count);
    if (form.extraLength > 0) std::memcpy(frame.body() + kKey, form.extra, form.extraLength);
    std::memcpy(frame.body() + kKey + form.extraLength, &take, 4);
    if (take > 0) std::memcpy(frame.data() + head, bytes + size_t{sent} * form.itemSize, size_t{take} * form.itemSize);
    sent += take;
    frame.SetMoreFollows(sent < total);
    const uint32_t length = head + take * form.itemSize;
    if (SendBuilt(manager, frame, length) != static_cast<int>(length)) return false;
  } while (sent < total);
  return true;
}

// A frame of the key and one record copied whole.
void SendRecord(TServerManager& manager, uint16_t id, const char* key, const void* record, uint32_t size) {
  OutFrame frame;
  StartFrame(manager, frame, korvane::kKindQuote, id, key, static_cast<uint16_t>(kKey + size), 1);
  std::memcpy(frame.body() + kKey, record, size);
  SendBuilt(manager, frame, kHeader + kKey + size);
}

// The most items of `size` bytes one frame holds behind a head of `head` bytes.
uint32_t FrameRoom(uint32_t head, uint32_t size) { return (korvane::kFrameMaxLength - head) / size; }

}  // namespace

void QuoteCallbacks::OnGridRows(const char* key, const korvane::TSortRow* rows, std::int32_t count) {
  const uint8_t zero = 0;
  SendList(manager_, {korvane::kKindQuote, 0x5201, &zero, 1, sizeof(korvane::TSortRow), 200, 1}, key, rows, count);
}

void QuoteCallbacks::OnGridCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) {
  if (key == nullptr) return;
  const uint8_t flag = redraw ? 1 : 0;
  // A page holds at most 4,096 cells, which one frame carries.
  const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(FrameRoom(kHeader + 26, 16)));
  SendList(manager_, {korvane::kKindQuote, 0x500C, &flag, 1, 16, 0x7FFFFFFF, 1}, key, cells, n);
}

void QuoteCallbacks::OnOptionCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) {
  if (key == nullptr) return;
  const uint8_t flag = redraw ? 1 : 0;
  const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(FrameRoom(kHeader + 26, 16)));
  SendList(manager_, {korvane::kKindQuote, 0x5014, &flag, 1, 16, 0x7FFFFFFF, 1}, key, cells, n);
}

void QuoteCallbacks::OnOptionPageInfo(const char* key, korvane::TOptionPageInfo info) {
  SendRecord(manager_, 0x5015, key, &info, sizeof(info));
}

// The client takes each 0x5016 frame as the whole option table, so a longer
// table is cut to what one frame holds, with a log line.
void QuoteCallbacks::OnOptionRows(const char* key, const korvane::TOptionRow* rows, std::int32_t count) {
  if (key == nullptr) return;
  const int32_t room = static_cast<int32_t>(FrameRoom(kHeader + 25, sizeof(korvane::TOptionRow)));
  if (count > room) {
    manager_.log().LogFormat("OnOptionRows %s: %d rows, %d sent", key, count, room);
    count = room;
  }
  SendList(manager_, {korvane::kKindQuote, 0x5016, nullptr, 0, sizeof(korvane::TOptionRow), 0x7FFFFFFF, kTotalCount},
           key, rows, count);
}

void QuoteCallbacks::OnKLine(const char* key, std::int32_t value, bool type, const korvane::CltHisQuoteData* bars,
                             std::int32_t count) {
  uint8_t extra[5] = {static_cast<uint8_t>(type ? 1 : 0)};
  std::memcpy(extra + 1, &value, 4);
  SendList(manager_, {korvane::kKindHistory, 0x5402, extra, 5, sizeof(korvane::CltHisQuoteData), 800, 0}, key, bars,
           count);
}

void QuoteCallbacks::OnKLineSnapshot(const char* key, korvane::TChartSnapshot snapshot) {
  SendRecord(manager_, 0x5403, key, &snapshot, sizeof(snapshot));
}

void QuoteCallbacks::OnDealStat(const char* key, const korvane::TDealStat& stat) {
  SendRecord(manager_, 0x5502, key, &stat, sizeof(stat));
}

void QuoteCallbacks::OnDealTicks(const char* key, const void* ticks28, std::int32_t count, bool a, std::uint8_t b,
                                 std::int32_t c) {
  uint8_t extra[6] = {static_cast<uint8_t>(a ? 1 : 0), b};
  std::memcpy(extra + 2, &c, 4);
  SendList(manager_, {korvane::kKindQuote, 0x5503, extra, 6, korvane::kDealTickSize, 1000, kTotalCount}, key, ticks28,
           count);
}

void QuoteCallbacks::OnPageNotice(std::uint8_t code, const char* key, const char* text101) {
  OutFrame frame;
  BuildNotification(manager_, frame, korvane::kKindQuote, 0x510A, 123, 1);
  if (text101 != nullptr) std::strncpy(reinterpret_cast<char*>(frame.body()), text101, 100);
  if (key != nullptr) std::strncpy(reinterpret_cast<char*>(frame.body() + 101), key, 20);
  frame.body()[122] = code;
  SendBuilt(manager_, frame, kHeader + 123);
}

// One frame per group: the key, the group's head and values, at most 1,000 of
// its items.
void QuoteCallbacks::OnChartPositions(const char* key, const void* groups, std::int32_t count) {
  constexpr uint32_t kHead = kHeader + 190;  // 221
  OutFrame frame;
  if (count <= 0 || groups == nullptr) {
    StartFrame(manager_, frame, korvane::kKindQuote, 0x501A, key, korvane::kChartPositionItemSize, 1);
    SendBuilt(manager_, frame, kHead);
    return;
  }
  const auto* list = static_cast<const korvane::TChartPositionGroup*>(groups);
  for (int32_t g = 0; g < count; ++g) {
    const korvane::TChartPositionGroup& group = list[g];
    frame.ClearBody(190);
    StartFrame(manager_, frame, korvane::kKindQuote, 0x501A, key, korvane::kChartPositionItemSize, 1);
    uint8_t* body = frame.body();
    std::memcpy(body + 21, group.Head, sizeof(group.Head));
    std::memcpy(body + 166, &group.Value1, 8);
    std::memcpy(body + 174, &group.Value2, 4);
    std::memcpy(body + 178, &group.Value3, 8);
    const uint32_t items = group.Items == nullptr || group.ItemCount <= 0
                               ? 0
                               : std::min<uint32_t>(static_cast<uint32_t>(group.ItemCount), 1000);
    std::memcpy(body + 186, &items, 4);
    if (items > 0) std::memcpy(body + 190, group.Items, items * korvane::kChartPositionItemSize);
    frame.SetMoreFollows(g + 1 < count);
    SendBuilt(manager_, frame, kHead + items * korvane::kChartPositionItemSize);
  }
}

void QuoteCallbacks::OnChartMarks(const char* key, const void* marks21, std::int32_t count) {
  SendList(manager_, {korvane::kKindQuote, 0x501B, nullptr, 0, korvane::kChartMarkSize, 1000, 1}, key, marks21, count);
}

void QuoteCallbacks::OnTimeLine(const char* key, std::int32_t type, const korvane::TTimeLinePoint* points,
                                std::int32_t count) {
  const uint8_t kind = static_cast<uint8_t>(type);
  SendList(manager_, {korvane::kKindHistory, 0x5404, &kind, 1, sizeof(korvane::TTimeLinePoint), 800, 0}, key, points,
           count);
}

void QuoteCallbacks::OnDealRows(const char* key, const void* levels40, std::int32_t count) {
  SendList(manager_, {korvane::kKindQuote, 0x5507, nullptr, 0, korvane::kPriceLevelSize, 100, kTotalCount}, key,
           levels40, count);
}

void QuoteCallbacks::OnDealSummary(const char* key, korvane::TDealSummary summary) {
  SendRecord(manager_, 0x5508, key, &summary, sizeof(summary));
}

void QuoteCallbacks::OnReviewTrades(const char* key, const void* points26, std::int32_t count) {
  SendList(manager_, {korvane::kKindQuote, 0x5B21, nullptr, 0, korvane::kReviewTradeSize, 100, kTotalCount}, key,
           points26, count);
}

void QuoteCallbacks::OnReviewOrders(const char* key, const void* orders54, std::int32_t count) {
  SendList(manager_, {korvane::kKindQuote, 0x5B22, nullptr, 0, korvane::kReviewOrderSize, 100, 1}, key, orders54,
           count);
}

void QuoteCallbacks::OnReviewState(const char* key, std::int32_t state) {
  SendRecord(manager_, 0x5B20, key, &state, sizeof(state));
}

void QuoteCallbacks::OnReviewProfit(const char* key, double floatingProfit) {
  SendRecord(manager_, 0x5B23, key, &floatingProfit, sizeof(floatingProfit));
}

}  // namespace servicehost
