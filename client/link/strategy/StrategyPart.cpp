// Strategy-order requests: the caller's fixed-size records framed for the
// management pipe (service 'T', reply channel 5), with the arguments that
// would make a wrong frame refused before a request number is used.
#include "StrategyPart.h"

#include <cstddef>
#include <cstring>

#include <korvane/StrategyOrderRecords.h>

#include "DataManager.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kReplyChannel = 5;
constexpr std::uint16_t kDeleteConditionOrders = 0x6104;
constexpr std::uint16_t kQryAutoOrders621C = 0x621C;
constexpr std::uint16_t kReq6260 = 0x6260;
// The deletion record: a char[21] field, the id count n at 21, n ids from 25.
constexpr std::uint32_t kDeleteHeadSize = 25;
constexpr std::uint16_t kDeleteRecordSize = 29;
// The largest n whose frame (56 + 4n bytes) stays below 131,072 bytes.
constexpr std::int32_t kMaxDeleteIds = 32753;

}  // namespace

TStrategyPart::TStrategyPart(TLinkCore& core) : TLinkPart(core) {
  TDispatchTable& d = core_.Dispatch();
  d.Register(0x6151, [this](const TFrame& f) { OnOrderWithCheck(f, 437, false); }, TBodyCheck::Own);
  d.Register(0x6154, [this](const TFrame& f) { OnOrderWithCheck(f, 447, true); }, TBodyCheck::Own);
  d.Register(0x6201, [this](const TFrame& f) { OnFunctionRights(f); }, TBodyCheck::Own);
  d.Register(0x6202, [this](const TFrame& f) { OnFunctionRights(f); }, TBodyCheck::Own);
  d.Register(0x6261, [this](const TFrame& f) { OnSpreadOrder(f); }, TBodyCheck::Own);
  d.Register(0x6262, [this](const TFrame& f) { OnSpreadOrderLegs(f); }, TBodyCheck::Records);
}

int TStrategyPart::Refuse(const char* name, std::uint16_t id) {
  core_.LogFormat("参数无效,不发送 %s 协议号:0x%04X", name, id);
  return -1;
}

int TStrategyPart::SendRecord(const TStrategyRequest& request, const void* record, std::uint32_t* requestId) {
  if (!record) return Refuse(request.name, request.id);
  return core_.Send({.kind = 'T', .id = request.id, .pipe = kReplyChannel, .body = record, .bodySize = request.size,
                     .recordSize = request.size, .recordCount = 1},
                    requestId);
}

int TStrategyPart::SendRecordFor(const TStrategyRequest& request, const void* record, std::uint32_t* requestId) {
  if (!requestId) return Refuse(request.name, request.id);
  return SendRecord(request, record, requestId);
}

int TStrategyPart::SendOrderId(const TStrategyRequest& request, const std::uint32_t* id) {
  if (!id || *id == 0) return Refuse(request.name, request.id);
  return SendRecord(request, id);
}

int TStrategyPart::DeleteConditionOrders(const void* record) {
  if (!record) return Refuse("DeleteConditionOrders", kDeleteConditionOrders);
  std::int32_t n;
  std::memcpy(&n, static_cast<const std::uint8_t*>(record) + 21, sizeof n);
  if (n < 0 || n > kMaxDeleteIds) {
    core_.LogFormat("编号个数无效,不发送 DeleteConditionOrders 协议号:0x%04X 个数:%d", kDeleteConditionOrders, n);
    return -1;
  }
  return core_.Send({.kind = 'T', .id = kDeleteConditionOrders, .pipe = kReplyChannel, .body = record,
                     .bodySize = kDeleteHeadSize + 4 * static_cast<std::uint32_t>(n),
                     .recordSize = kDeleteRecordSize, .recordCount = 1});
}

int TStrategyPart::QryAutoOrders621C() {
  return core_.Send(
      {.kind = 'T', .id = kQryAutoOrders621C, .pipe = kReplyChannel, .recordSize = 1, .recordCount = 0});
}

int TStrategyPart::AutoOrderOp6236(std::int32_t value, const void* record145) {
  if (!record145) return Refuse("AutoOrderOp6236", korvane::kAutoOrder6236Id);
  korvane::TAutoOrder6236Body body{};
  std::memcpy(&body, record145, offsetof(korvane::TAutoOrder6236Body, KeyCount));
  body.KeyCount = value;
  return core_.Send({.kind = 'T', .id = korvane::kAutoOrder6236Id, .pipe = kReplyChannel, .body = &body,
                     .bodySize = sizeof body, .recordSize = korvane::kAutoOrder6236KeyStride, .recordCount = 1});
}

int TStrategyPart::Req6260(std::int32_t id, std::uint32_t* requestId) {
  if (id == 0 || !requestId) return Refuse("Req6260", kReq6260);
  return core_.Send({.kind = 'T', .id = kReq6260, .pipe = kReplyChannel, .body = &id, .bodySize = sizeof id,
                     .recordSize = sizeof id, .recordCount = 1},
                    requestId);
}

std::unique_ptr<TLinkPart> CreateStrategyPart(TLinkCore& core) { return std::make_unique<TStrategyPart>(core); }

TStrategyPart& TDataManagerApi::Strategy() { return static_cast<TStrategyPart&>(core_->Part(TPartKind::Strategy)); }

}  // namespace clientlink
