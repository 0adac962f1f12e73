// The alert answers and pushes (category 6) and the shared-service pushes
// (category 7). Every frame is handed on by itself, records in place; a frame
// whose records are not of their size, or whose body is shorter than the
// record its subscribers read, is logged and dropped. Texts that arrive
// without their terminator are cut inside their field on a copy, so no
// subscriber reads past a field.
#include <cstring>
#include <vector>

#include "AlertPart.h"
#include "AlertRecords.h"
#include "LinkCore.h"

namespace clientlink {

using namespace alerts;

namespace {

bool WideUnitIsZero(const std::uint8_t* p) { return p[0] == 0 && p[1] == 0; }

// True when some wide field (201 units, `fields` of them back to back in
// each record) holds no zero unit.
bool HasOpenWideText(const std::uint8_t* records, std::uint32_t count, std::uint32_t fields) {
  for (std::uint32_t f = 0; f < count * fields; ++f) {
    const std::uint8_t* text = records + std::size_t(f) * kMessageKeySize;
    bool closed = false;
    for (std::uint32_t u = 0; u < kWideTextUnits && !closed; ++u) closed = WideUnitIsZero(text + 2 * u);
    if (!closed) return true;
  }
  return false;
}

// Copy of the records with the last unit of every wide field zero.
std::vector<std::uint8_t> CloseWideTexts(const std::uint8_t* records, std::uint32_t count, std::uint32_t fields) {
  std::vector<std::uint8_t> copy(records, records + std::size_t(count) * fields * kMessageKeySize);
  for (std::uint32_t f = 0; f < count * fields; ++f) {
    std::uint8_t* last = copy.data() + std::size_t(f) * kMessageKeySize + kMessageKeySize - 2;
    last[0] = last[1] = 0;
  }
  return copy;
}

bool HasOpenKey(const std::uint8_t* keys, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const void* key = keys + std::size_t(i) * kAlertKeySize;
    if (!std::memchr(key, 0, kAlertKeySize)) return true;
  }
  return false;
}

}  // namespace

void TAlertPart::RegisterHandlers() {
  TDispatchTable& d = core_.Dispatch();
  for (std::uint16_t id : {0x5A01, 0x5A05, 0x5A06}) d.Register(id, [this](const TFrame& f) { OnPriceAlerts(f); });
  d.Register(0x5A03, [this](const TFrame& f) { OnPriceAlertsDeleted(f); });
  d.Register(0x5A11, [this](const TFrame& f) { OnAlertMessagesRemoved(f); });
  for (std::uint16_t id : {0x5A13, 0x5A14}) d.Register(id, [this](const TFrame& f) { OnAlertMessages(f); });
  for (std::uint16_t id : {0x5A1B, 0x5A1C, 0x5A21}) d.Register(id, [this](const TFrame& f) { OnRadarNotice(f); });
  for (std::uint16_t id : {0x6502, 0x6512, 0x6522, 0x6532, 0x6542, 0x6545, 0x6551, 0x6554, 0x6574})
    d.Register(id, [this](const TFrame& f) { OnCommonUINotice(f); });
}

bool TAlertPart::HasRecords(const TFrame& frame, std::uint16_t size) {
  if (frame.HasRecordSize(size)) return true;
  core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录大小:%u", frame.Id(), frame.RecordSize());
  return false;
}

bool TAlertPart::HasBody(const TFrame& frame, std::uint32_t size) {
  if (frame.bodySize >= size) return true;
  core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
  return false;
}

void TAlertPart::OnPriceAlerts(const TFrame& frame) {
  if (!HasRecords(frame, kPriceAlertSize)) return;
  const std::uint16_t n = frame.RecordCount();
  core_.Notify<korvane::IClientPriceAlertSpi>(korvane::kSpiPriceAlert,
                                        [&](korvane::IClientPriceAlertSpi* spi) { spi->OnPriceAlerts(frame.body, n); });
}

void TAlertPart::OnPriceAlertsDeleted(const TFrame& frame) {
  if (!HasRecords(frame, kAlertKeySize)) return;
  const std::uint16_t n = frame.RecordCount();
  const void* keys = frame.body;
  std::vector<std::uint8_t> closed;
  if (HasOpenKey(frame.body, n)) {
    core_.LogFormat("文本未结束,截断 协议号:0x%04X", frame.Id());
    closed.assign(frame.body, frame.body + std::size_t(n) * kAlertKeySize);
    for (std::uint32_t i = 0; i < n; ++i) closed[std::size_t(i) * kAlertKeySize + kAlertKeySize - 1] = 0;
    keys = closed.data();
  }
  core_.Notify<korvane::IClientPriceAlertSpi>(korvane::kSpiPriceAlert,
                                        [&](korvane::IClientPriceAlertSpi* spi) { spi->OnPriceAlertsDeleted(keys, n); });
}

void TAlertPart::OnAlertMessagesRemoved(const TFrame& frame) {
  if (!HasRecords(frame, kMessageKeySize)) return;
  const std::uint16_t n = frame.RecordCount();
  const void* keys = frame.body;
  std::vector<std::uint8_t> closed;
  if (HasOpenWideText(frame.body, n, 1)) {
    core_.LogFormat("文本未结束,截断 协议号:0x%04X", frame.Id());
    closed = CloseWideTexts(frame.body, n, 1);
    keys = closed.data();
  }
  core_.Notify<korvane::IClientPriceAlertSpi>(korvane::kSpiPriceAlert,
                                        [&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertMessagesRemoved(keys, n); });
}

void TAlertPart::OnAlertMessages(const TFrame& frame) {
  if (!HasRecords(frame, kMessageRecordSize)) return;
  const std::uint16_t n = frame.RecordCount();
  const void* records = frame.body;
  std::vector<std::uint8_t> closed;
  if (HasOpenWideText(frame.body, n, 3)) {
    core_.LogFormat("文本未结束,截断 协议号:0x%04X", frame.Id());
    closed = CloseWideTexts(frame.body, n, 3);
    records = closed.data();
  }
  core_.Notify<korvane::IClientPriceAlertSpi>(korvane::kSpiPriceAlert,
                                        [&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertMessages(records, n); });
}

// 0x5A1B and 0x5A1C reach the subscribers only with a record; 0x5A21 always.
void TAlertPart::OnRadarNotice(const TFrame& frame) {
  const std::uint16_t id = frame.Id();
  if (id != 0x5A21 && frame.RecordCount() == 0) return;
  const std::uint32_t size = id == 0x5A1B ? kRadarResultSize : id == 0x5A1C ? kRadarStateSize : kAlertQuoteSize;
  if (!HasBody(frame, size)) return;
  core_.Notify<korvane::IClientPriceAlertSpi>(korvane::kSpiPriceAlert, [&](korvane::IClientPriceAlertSpi* spi) {
    if (id == 0x5A1B)
      spi->OnAlertNtf5A1B(frame.body);
    else if (id == 0x5A1C)
      spi->OnAlertNtf5A1C(frame.body);
    else
      spi->OnAlertNtf5A21(frame.body);
  });
}

void TAlertPart::OnCommonUINotice(const TFrame& frame) {
  const std::uint16_t id = frame.Id();
  const std::uint8_t* body = frame.body;
  if (id == 0x6551 || id == 0x6554) {
    // A message notice: its text must end inside the frame.
    if (!HasBody(frame, kNoticeHeadSize + 1)) return;
    if (!std::memchr(body + kNoticeHeadSize, 0, frame.bodySize - kNoticeHeadSize)) {
      core_.LogFormat("文本未结束,丢弃 协议号:0x%04X", id);
      return;
    }
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(body));
    core_.Notify<korvane::ICommonUISpi>(korvane::kSpiCommonUI,
                                        [&](korvane::ICommonUISpi* spi) { spi->OnCommonUI(value); });
    return;
  }
  std::uint32_t size = 0;
  switch (id) {
    case 0x6502: size = 237; break;
    case 0x6512: size = 146; break;
    case 0x6522: size = 170; break;
    case 0x6532: size = 739; break;
    case 0x6542: size = 182; break;
    case 0x6545: size = 125; break;
    case 0x6574: size = 195; break;
    default: return;
  }
  if (!HasBody(frame, size)) return;
  core_.Notify<korvane::ICommonUISpi>(korvane::kSpiCommonUI, [&](korvane::ICommonUISpi* spi) {
    switch (id) {
      case 0x6502: spi->OnCommonNtf6502(body); break;
      case 0x6512: spi->OnCommonNtf6512(body); break;
      case 0x6522: spi->OnCommonNtf6522(body); break;
      case 0x6532: spi->OnCommonNtf6532(body); break;
      case 0x6542: spi->OnCommonNtf6542(body, nullptr); break;
      case 0x6545: spi->OnCommonNtf6542(nullptr, body); break;
      default: spi->OnCommonNtf6574(body); break;
    }
  });
}

}  // namespace clientlink
