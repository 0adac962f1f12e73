// The part of ClientLink that serves strategy orders (condition, cloud,
// stop-loss, automatic and spread orders) and the function rights: it frames
// the order windows' fixed-size records as requests, keeps the rights word
// and the last spread-order detail, and delivers the answers of this family.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "LinkPart.h"

namespace clientlink {

struct TFrame;

// One request of this family whose body is the caller's record as it is.
struct TStrategyRequest {
  const char* name;
  std::uint16_t id;
  std::uint16_t size;  // body bytes, also the header's RecordSize (count 1)
};

class TStrategyPart final : public TLinkPart {
 public:
  static constexpr std::uint32_t kSpreadOrderSize = 1042;
  static constexpr std::uint32_t kSpreadLegSize = 220;
  // Legs kept for one detail at most: a server that never ends a detail
  // (or sends legs without one) cannot grow them without bound.
  static constexpr std::size_t kMaxSpreadLegs = 10000;

  explicit TStrategyPart(TLinkCore& core);

  // Sends the record as one frame; -1 (nothing sent, no request number
  // used) for a null record, else the write result. *requestId, when given,
  // gets the frame's request number before the write.
  int SendRecord(const TStrategyRequest& request, const void* record, std::uint32_t* requestId = nullptr);
  // SendRecord whose request number the caller must receive: a null
  // requestId is refused with -1.
  int SendRecordFor(const TStrategyRequest& request, const void* record, std::uint32_t* requestId);
  // SendRecord for a 4-byte order id; an id of 0 is refused with -1.
  int SendOrderId(const TStrategyRequest& request, const std::uint32_t* id);

  int DeleteConditionOrders(const void* record);
  int QryAutoOrders621C();
  int AutoOrderOp6236(std::int32_t value, const void* record145);
  int Req6260(std::int32_t id, std::uint32_t* requestId);
  std::uint32_t FunctionRights() const { return rights_.load(); }

 private:
  void OnOrderWithCheck(const TFrame& frame, std::uint32_t requestSize, bool check);
  void OnFunctionRights(const TFrame& frame);
  void OnSpreadOrder(const TFrame& frame);
  void OnSpreadOrderLegs(const TFrame& frame);
  int Refuse(const char* name, std::uint16_t id);

  std::atomic<std::uint32_t> rights_{0};

  // The last spread-order detail; 0x6261 and 0x6262 arrive on the one reader
  // of reply channel 5, so the legs stay put while their callback runs.
  using TLeg = std::array<std::uint8_t, kSpreadLegSize>;
  std::mutex detailMutex_;  // guards detailRecord_ and legs_
  std::array<std::uint8_t, kSpreadOrderSize> detailRecord_{};
  std::vector<std::unique_ptr<TLeg>> legs_;
};

// The requests whose body is the caller's record.
namespace strategy {
inline constexpr TStrategyRequest kInsertConditionOrder{"InsertConditionOrder", 0x6100, 429};
inline constexpr TStrategyRequest kModifyConditionOrder{"ModifyConditionOrder", 0x6102, 362};
inline constexpr TStrategyRequest kInsertCloudOrder{"InsertCloudOrder", 0x6106, 959};
inline constexpr TStrategyRequest kCancelCloudOrder{"CancelCloudOrder", 0x6108, 4};
inline constexpr TStrategyRequest kInsertStopLossOrder{"InsertStopLossOrder", 0x610A, 440};
inline constexpr TStrategyRequest kInsertStopOrder{"InsertStopOrder", 0x6110, 458};
inline constexpr TStrategyRequest kBatchOrderGroupClear{"BatchOrderGroupClear", 0x6112, 23};
inline constexpr TStrategyRequest kReq6120{"Req6120", 0x6120, 8};
inline constexpr TStrategyRequest kInsertAutoOrder6210{"InsertAutoOrder6210", 0x6210, 202};
inline constexpr TStrategyRequest kAutoOrderOp6212{"AutoOrderOp6212", 0x6212, 25};
inline constexpr TStrategyRequest kAutoOrderOp6214{"AutoOrderOp6214", 0x6214, 25};
inline constexpr TStrategyRequest kModifyAutoOrder6216{"ModifyAutoOrder6216", 0x6216, 206};
inline constexpr TStrategyRequest kAutoOrderOp6221{"AutoOrderOp6221", 0x6221, 16};
inline constexpr TStrategyRequest kAutoOrderOp6218{"AutoOrderOp6218", 0x6218, 25};
inline constexpr TStrategyRequest kAutoOrderOp621A{"AutoOrderOp621A", 0x621A, 4};
inline constexpr TStrategyRequest kQryAutoOrders621E{"QryAutoOrders621E", 0x621E, 102};
inline constexpr TStrategyRequest kInsertAutoOrder6230{"InsertAutoOrder6230", 0x6230, 193};
inline constexpr TStrategyRequest kAutoOrderOp6232{"AutoOrderOp6232", 0x6232, 122};
inline constexpr TStrategyRequest kAutoOrderOp6234{"AutoOrderOp6234", 0x6234, 122};
inline constexpr TStrategyRequest kAutoOrderOp6238{"AutoOrderOp6238", 0x6238, 145};
inline constexpr TStrategyRequest kAutoOrderOp623A{"AutoOrderOp623A", 0x623A, 169};
inline constexpr TStrategyRequest kAutoOrderOp623C{"AutoOrderOp623C", 0x623C, 149};
inline constexpr TStrategyRequest kAutoOrderOp623E{"AutoOrderOp623E", 0x623E, 165};
inline constexpr TStrategyRequest kInsertSpreadOrder{"InsertSpreadOrder", 0x6250, 887};
inline constexpr TStrategyRequest kCancelSpreadOrder{"CancelSpreadOrder", 0x6253, 4};
inline constexpr TStrategyRequest kSpreadOrderOp6258{"SpreadOrderOp6258", 0x6258, 25};
inline constexpr TStrategyRequest kSpreadOrderOp625A{"SpreadOrderOp625A", 0x625A, 25};
inline constexpr TStrategyRequest kSpreadOrderOp625C{"SpreadOrderOp625C", 0x625C, 16};
inline constexpr TStrategyRequest kQrySpreadOrders{"QrySpreadOrders", 0x6255, 101};
inline constexpr TStrategyRequest kReq6263{"Req6263", 0x6263, 617};
inline constexpr TStrategyRequest kReq6265{"Req6265", 0x6265, 617};
}  // namespace strategy

}  // namespace clientlink
