// The alert and shared-service requests: each zero-fills its record, copies
// the texts with bounded copies and writes one frame. A null text, a null
// record that would be read, or an item count the frame cannot hold is a
// refused argument: -1, nothing sent.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <platform/Codepage.h>

#include "AlertPart.h"
#include "AlertRecords.h"
#include "LinkCore.h"

namespace clientlink {

namespace alerts {

void PutField(char* field, std::size_t size, const char* text) {
  platform::CopyTextToField(field, size, std::string_view(text, strnlen(text, size)));
}

void PutWideField(std::uint8_t* field, std::size_t units, const wchar_t* text) {
  std::u16string u16 = platform::WideToUtf16(std::wstring_view(text, wcsnlen(text, units - 1)));
  if (u16.size() > units - 1) {
    u16.resize(units - 1);
    if (!u16.empty() && u16.back() >= 0xD800 && u16.back() <= 0xDBFF) u16.pop_back();
  }
  std::memset(field, 0, units * 2);
  std::memcpy(field, u16.data(), u16.size() * 2);
}

}  // namespace alerts

using namespace alerts;

int TAlertPart::SendAlert(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                          std::uint16_t recordCount) {
  return core_.Send({.kind = 'Q', .id = id, .pipe = kAlertPipe, .body = body, .bodySize = size,
                     .recordSize = recordSize, .recordCount = recordCount});
}

int TAlertPart::SendShared(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                           std::uint16_t recordCount) {
  return core_.Send({.kind = 'T', .id = id, .pipe = kSharedPipe, .body = body, .bodySize = size,
                     .recordSize = recordSize, .recordCount = recordCount});
}

// ---- price alerts and market radar

// A null record sends zeros (the frame buffer is zero-filled).
int TAlertPart::PriceAlertAdd(const void* alert351) {
  return SendAlert(0x5A00, alert351, kPriceAlertSize, kPriceAlertSize, 1);
}

int TAlertPart::PriceAlertDel(const char* key) {
  if (!key) return -1;
  char field[kAlertKeySize];
  PutField(field, key);
  return SendAlert(0x5A02, field, sizeof field, sizeof field, 1);
}

int TAlertPart::PriceAlertQry() {
  const std::uint8_t zero = 0;
  return SendAlert(0x5A04, &zero, 1, 1, 0);
}

int TAlertPart::DeleteAlertMessages(const wchar_t* key) {
  if (!key) return -1;
  std::uint8_t field[kMessageKeySize];
  PutWideField(field, kWideTextUnits, key);
  return SendAlert(0x5A10, field, sizeof field, sizeof field, 1);
}

int TAlertPart::QryAlertMessages() {
  const std::uint8_t zero = 0;
  return SendAlert(0x5A12, &zero, 1, 1, 0);
}

int TAlertPart::SendPriceAlert5A20(const char* key) {
  if (!key) return -1;
  char field[kAlertKeySize];
  PutField(field, key);
  return SendAlert(0x5A20, field, sizeof field, sizeof field, 1);
}

int TAlertPart::SendPriceAlert5A15(const char* a, const char* b, const void* data5050) {
  if (!a || !b) return -1;
  TRadarCodes5A15 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  if (data5050) std::memcpy(rec.Data, data5050, sizeof rec.Data);
  return SendAlert(0x5A15, &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::SendPriceAlert5A19(const char* a, const char* b) {
  if (!a || !b) return -1;
  TRadarStop5A19 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  return SendAlert(0x5A19, &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::SendPriceAlert5A17(const void* record195) {
  return SendAlert(0x5A17, record195, kRadarParamsSize, kRadarParamsSize, 1);
}

// ---- shared-service requests

int TAlertPart::Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) {
  if (!a || !b || !c) return -1;
  TReq6500 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  PutField(rec.C, c);
  rec.Flag = flag;
  return SendShared(0x6500, &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::Req6510(const char* text) {
  if (!text) return -1;
  char field[101];
  PutField(field, text);
  return SendShared(0x6510, field, sizeof field, sizeof field, 1);
}

int TAlertPart::Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) {
  if (!a || !b || !c) return -1;
  TReq6520 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  PutField(rec.C, c);
  rec.X = x;
  rec.Y = y;
  return SendShared(0x6520, &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x,
                        std::int32_t flags) {
  if (!a || !b || !c || !d) return -1;
  TReq6530 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  PutField(rec.C, c);
  PutField(rec.D, d);
  rec.X = x;
  rec.Flags = rec.B[0] == '\0' ? (flags & ~kFlagsNeedingB) : flags;
  return SendShared(0x6530, &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::Req6533(const char* text) {
  if (!text) return -1;
  char field[21];
  PutField(field, text);
  return SendShared(0x6533, field, sizeof field, sizeof field, 1);
}

int TAlertPart::Req6540(const char* a, const char* b, const void* items101, int n) {
  if (!a || !b || n < 0 || n > kMaxItems || (n > 0 && !items101)) return -1;
  std::vector<std::uint8_t> body(sizeof(TItemsHead) + std::size_t(n) * kItemSize, 0);
  TItemsHead head{};
  PutField(head.A, a);
  PutField(head.B, b);
  head.N = n;
  std::memcpy(body.data(), &head, sizeof head);
  if (n > 0) std::memcpy(body.data() + sizeof head, items101, std::size_t(n) * kItemSize);
  return SendShared(0x6540, body.data(), static_cast<std::uint32_t>(body.size()), kItemSize,
                    static_cast<std::uint16_t>(n));
}

int TAlertPart::Req6543(const void* items101, int n) {
  if (n < 0 || n > kMaxItems || (n > 0 && !items101)) return -1;
  std::vector<std::uint8_t> body(sizeof(TItemsHead) + std::size_t(n) * kItemSize, 0);
  const std::int32_t count = n;
  std::memcpy(body.data() + offsetof(TItemsHead, N), &count, sizeof count);
  if (n > 0) std::memcpy(body.data() + sizeof(TItemsHead), items101, std::size_t(n) * kItemSize);
  return SendShared(0x6543, body.data(), static_cast<std::uint32_t>(body.size()), kItemSize,
                    static_cast<std::uint16_t>(n));
}

int TAlertPart::Req6550(std::int32_t value) {
  return SendShared(0x6550, &value, sizeof value, sizeof value, 1);
}

// The record is read whole: a null one is refused rather than read.
int TAlertPart::Req6800(const void* record24) {
  if (!record24) return -1;
  return SendShared(0x6800, record24, kRecord6800Size, kRecord6800Size, 1);
}

int TAlertPart::Req6802(int kind, std::uint8_t x, const char* a, const char* b, const char* c) {
  if (!a || !b || !c) return -1;
  TReq6802 rec{};
  PutField(rec.A, a);
  PutField(rec.B, b);
  rec.X = x;
  PutField(rec.C, c);
  return SendShared(static_cast<std::uint16_t>(0x6802 + 2 * kind), &rec, sizeof rec, sizeof rec, 1);
}

int TAlertPart::SendEmpty(std::uint16_t id, std::uint16_t recordCount) {
  return SendShared(id, nullptr, 0, 0, recordCount);
}

}  // namespace clientlink
