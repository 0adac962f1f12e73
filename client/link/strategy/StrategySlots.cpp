// The IClientLink slots of strategy orders (condition, cloud, stop-loss,
// automatic and spread orders) and the function rights.
#include "DataManager.h"
#include "StrategyPart.h"

namespace clientlink {

int TDataManagerApi::InsertConditionOrder(const void* record429) {
  return Strategy().SendRecord(strategy::kInsertConditionOrder, record429);
}

int TDataManagerApi::ModifyConditionOrder(const void* record362) {
  return Strategy().SendRecord(strategy::kModifyConditionOrder, record362);
}

int TDataManagerApi::DeleteConditionOrders(const void* record) {
  return Strategy().DeleteConditionOrders(record);
}

int TDataManagerApi::InsertCloudOrder(const void* record959) {
  return Strategy().SendRecord(strategy::kInsertCloudOrder, record959);
}

int TDataManagerApi::CancelCloudOrder(const std::uint32_t* id) {
  return Strategy().SendOrderId(strategy::kCancelCloudOrder, id);
}

int TDataManagerApi::InsertStopLossOrder(const void* record440) {
  return Strategy().SendRecord(strategy::kInsertStopLossOrder, record440);
}

int TDataManagerApi::InsertStopOrder(const void* record458) {
  return Strategy().SendRecord(strategy::kInsertStopOrder, record458);
}

int TDataManagerApi::BatchOrderGroupClear(const void* record23) {
  return Strategy().SendRecord(strategy::kBatchOrderGroupClear, record23);
}

int TDataManagerApi::Req6120(const std::uint64_t* value) {
  return Strategy().SendRecord(strategy::kReq6120, value);
}

std::uint32_t TDataManagerApi::GetFunctionRights() {
  return Strategy().FunctionRights();
}

int TDataManagerApi::InsertAutoOrder6210(const void* record202) {
  return Strategy().SendRecord(strategy::kInsertAutoOrder6210, record202);
}

int TDataManagerApi::AutoOrderOp6212(const void* record25) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6212, record25);
}

int TDataManagerApi::AutoOrderOp6214(const void* record25) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6214, record25);
}

int TDataManagerApi::ModifyAutoOrder6216(const void* record206) {
  return Strategy().SendRecord(strategy::kModifyAutoOrder6216, record206);
}

int TDataManagerApi::AutoOrderOp6221(const void* record16) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6221, record16);
}

int TDataManagerApi::AutoOrderOp6218(const void* record25) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6218, record25);
}

int TDataManagerApi::AutoOrderOp621A(const std::uint32_t* value) {
  return Strategy().SendRecord(strategy::kAutoOrderOp621A, value);
}

int TDataManagerApi::QryAutoOrders621C() {
  return Strategy().QryAutoOrders621C();
}

int TDataManagerApi::QryAutoOrders621E(const void* record102) {
  return Strategy().SendRecord(strategy::kQryAutoOrders621E, record102);
}

int TDataManagerApi::InsertAutoOrder6230(const void* record193) {
  return Strategy().SendRecord(strategy::kInsertAutoOrder6230, record193);
}

int TDataManagerApi::AutoOrderOp6232(const void* record122) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6232, record122);
}

int TDataManagerApi::AutoOrderOp6234(const void* record122) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6234, record122);
}

int TDataManagerApi::AutoOrderOp6236(const void* /*ignored*/, std::int32_t value, const void* record145) {
  return Strategy().AutoOrderOp6236(value, record145);
}

int TDataManagerApi::AutoOrderOp6238(const void* record145) {
  return Strategy().SendRecord(strategy::kAutoOrderOp6238, record145);
}

int TDataManagerApi::AutoOrderOp623A(const void* record169) {
  return Strategy().SendRecord(strategy::kAutoOrderOp623A, record169);
}

int TDataManagerApi::AutoOrderOp623C(const void* record149) {
  return Strategy().SendRecord(strategy::kAutoOrderOp623C, record149);
}

int TDataManagerApi::AutoOrderOp623E(const void* record165) {
  return Strategy().SendRecord(strategy::kAutoOrderOp623E, record165);
}

int TDataManagerApi::InsertSpreadOrder(const void* record887) {
  return Strategy().SendRecord(strategy::kInsertSpreadOrder, record887);
}

int TDataManagerApi::CancelSpreadOrder(const std::uint32_t* id) {
  return Strategy().SendOrderId(strategy::kCancelSpreadOrder, id);
}

int TDataManagerApi::SpreadOrderOp6258(const void* record25) {
  return Strategy().SendRecord(strategy::kSpreadOrderOp6258, record25);
}

int TDataManagerApi::SpreadOrderOp625A(const void* record25) {
  return Strategy().SendRecord(strategy::kSpreadOrderOp625A, record25);
}

int TDataManagerApi::SpreadOrderOp625C(const void* record16) {
  return Strategy().SendRecord(strategy::kSpreadOrderOp625C, record16);
}

int TDataManagerApi::QrySpreadOrders(const void* key101) {
  return Strategy().SendRecord(strategy::kQrySpreadOrders, key101);
}

int TDataManagerApi::Req6260(std::int32_t id, std::uint32_t* requestId) {
  return Strategy().Req6260(id, requestId);
}

int TDataManagerApi::Req6263(const void* record617, std::uint32_t* requestId) {
  return Strategy().SendRecordFor(strategy::kReq6263, record617, requestId);
}

int TDataManagerApi::Req6265(const void* record617, std::uint32_t* requestId) {
  return Strategy().SendRecordFor(strategy::kReq6265, record617, requestId);
}

}  // namespace clientlink
