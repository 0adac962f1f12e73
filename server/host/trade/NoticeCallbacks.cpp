#include "NoticeCallbacks.h"

#include <algorithm>
#include <cstring>

#include <korvane/Frame.h>

#include "ServerManager.h"
#include "TradeFrames.h"

namespace servicehost {

using korvane::kFrameHeaderSize;

namespace {

struct NoticeId {
  uint16_t id;
  uint16_t size;
};

constexpr NoticeId kConfigBlocks[6] = {{0x6004, 61}, {0x6014, 89}, {0x6024, 200},
                                       {0x6034, 11}, {0x6044, 91}, {0x6604, 82}};
constexpr uint16_t kConfigLists[7] = {0x6076, 0x6086, 0x6096, 0x6056, 0x6066, 0x60B6, 0x60C4};
constexpr size_t k6554HeadSize = 33;

}  // namespace

void NoticeCallbacks::Notify(uint16_t id, char kind, const void* record, uint16_t size, uint16_t copy) {
  if (record == nullptr && copy > 0) return;
  OutFrame frame(size);
  frame.Notice(manager_, id, size, 1, kind);
  if (copy > 0) std::memcpy(frame.body(), record, copy);
  frame.Send(manager_);
}

void NoticeCallbacks::OnConfigBlock(int blockType, const void* block) {
  if (blockType < 0 || blockType > 5) return;
  const NoticeId& n = kConfigBlocks[blockType];
  Notify(n.id, korvane::kKindTrade, block, n.size, n.size);
}

void NoticeCallbacks::OnConfigList(int listType) {
  if (listType < 0 || listType > 6) return;
  Notify(kConfigLists[listType], korvane::kKindTrade, nullptr, 0, 0);
}

void NoticeCallbacks::OnFunctionRights(std::int32_t value) {
  Notify(0x6202, korvane::kKindTrade, &value, 4, 4);
}

void NoticeCallbacks::OnNotice6502(const void* record) { Notify(0x6502, korvane::kKindTrade, record, 237, 237); }
void NoticeCallbacks::OnNotice6512(const void* record) { Notify(0x6512, korvane::kKindTrade, record, 146, 146); }
void NoticeCallbacks::OnNotice6522(const void* record) { Notify(0x6522, korvane::kKindTrade, record, 170, 170); }
void NoticeCallbacks::OnNotice6532(const void* record) { Notify(0x6532, korvane::kKindTrade, record, 739, 739); }

void NoticeCallbacks::OnNotice6542(const void* recordA, const void* recordB) {
  if (recordA != nullptr) Notify(0x6542, korvane::kKindTrade, recordA, 182, 182);
  if (recordB != nullptr) Notify(0x6545, korvane::kKindTrade, recordB, 125, 125);
}

// A 33-byte head whose i32 at 29 is the length of a text that the record
// points to; the frame carries the head, the text and its terminating zero.
void NoticeCallbacks::OnNotice6554(const void* record) {
  if (record == nullptr) return;
  if (manager_.member() == nullptr) {
    manager_.log().WriteLog("SendAsync fail");
    return;
  }
  const auto* head = static_cast<const uint8_t*>(record);
  int32_t length = 0;
  std::memcpy(&length, head + 29, 4);
  const char* text = nullptr;
  std::memcpy(&text, head + k6554HeadSize, sizeof(text));
  constexpr int32_t kRoom = static_cast<int32_t>(korvane::kFrameMaxLength - kFrameHeaderSize - k6554HeadSize - 1);
  if (length < 0 || text == nullptr) length = 0;
  if (length > kRoom) {
    manager_.log().LogFormat("0x6554文本过长 %d，截断为 %d", length, kRoom);
    length = kRoom;
  }
  OutFrame frame(k6554HeadSize + static_cast<size_t>(length) + 1);
  frame.Notice(manager_, 0x6554, 34, 1);
  std::memcpy(frame.body(), head, k6554HeadSize);
  std::memcpy(frame.body() + 29, &length, 4);
  if (length > 0) std::memcpy(frame.body() + k6554HeadSize, text, static_cast<size_t>(length));
  frame.SetLength(static_cast<uint32_t>(kFrameHeaderSize + k6554HeadSize + length + 1));
  frame.Send(manager_);
}

void NoticeCallbacks::OnNotice6574(const void* record) { Notify(0x6574, korvane::kKindTrade, record, 195, 195); }

void NoticeCallbacks::OnPriceAlert(const void* alert) {
  Notify(0x5A06, korvane::kKindQuote, alert, korvane::kPriceAlertSize, korvane::kPriceAlertSize);
}

void NoticeCallbacks::OnMarketRadar(const void* radar) {
  Notify(0x5A14, korvane::kKindQuote, radar, 1206, korvane::kRadarRecordSize);
}

void NoticeCallbacks::OnNotice5A21(const void* record) { Notify(0x5A21, korvane::kKindQuote, record, 109, 109); }
void NoticeCallbacks::OnNotice5A1B(const void* record) { Notify(0x5A1B, korvane::kKindQuote, record, 353, 353); }
void NoticeCallbacks::OnNotice5A1C(const void* record) { Notify(0x5A1C, korvane::kKindQuote, record, 226, 226); }

}  // namespace servicehost
