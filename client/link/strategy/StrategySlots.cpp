// The IClientLink slots of strategy orders (condition, cloud, stop-loss, automatic and spread orders) and the function rights.
#include "DataManager.h"
#include "StrategyPart.h"

namespace clientlink {

int TDataManagerApi::InsertConditionOrder(const void* record429) {
  NotYet("InsertConditionOrder");
  return -1;
}

int TDataManagerApi::ModifyConditionOrder(const void* record362) {
  NotYet("ModifyConditionOrder");
  return -1;
}

int TDataManagerApi::DeleteConditionOrders(const void* record) {
  NotYet("DeleteConditionOrders");
  return -1;
}

int TDataManagerApi::InsertCloudOrder(const void* record959) {
  NotYet("InsertCloudOrder");
  return -1;
}

int TDataManagerApi::CancelCloudOrder(const std::uint32_t* id) {
  NotYet("CancelCloudOrder");
  return -1;
}

int TDataManagerApi::InsertStopLossOrder(const void* record440) {
  NotYet("InsertStopLossOrder");
  return -1;
}

int TDataManagerApi::InsertStopOrder(const void* record458) {
  NotYet("InsertStopOrder");
  return -1;
}

int TDataManagerApi::BatchOrderGroupClear(const void* record23) {
  NotYet("BatchOrderGroupClear");
  return -1;
}

int TDataManagerApi::Req6120(const std::uint64_t* value) {
  NotYet("Req6120");
  return -1;
}

std::uint32_t TDataManagerApi::GetFunctionRights() {
  NotYet("GetFunctionRights");
  return 0;
}

int TDataManagerApi::InsertAutoOrder6210(const void* record202) {
  NotYet("InsertAutoOrder6210");
  return -1;
}

int TDataManagerApi::AutoOrderOp6212(const void* record25) {
  NotYet("AutoOrderOp6212");
  return -1;
}

int TDataManagerApi::AutoOrderOp6214(const void* record25) {
  NotYet("AutoOrderOp6214");
  return -1;
}

int TDataManagerApi::ModifyAutoOrder6216(const void* record206) {
  NotYet("ModifyAutoOrder6216");
  return -1;
}

int TDataManagerApi::AutoOrderOp6221(const void* record16) {
  NotYet("AutoOrderOp6221");
  return -1;
}

int TDataManagerApi::AutoOrderOp6218(const void* record25) {
  NotYet("AutoOrderOp6218");
  return -1;
}

int TDataManagerApi::AutoOrderOp621A(const std::uint32_t* value) {
  NotYet("AutoOrderOp621A");
  return -1;
}

int TDataManagerApi::QryAutoOrders621C() {
  NotYet("QryAutoOrders621C");
  return -1;
}

int TDataManagerApi::QryAutoOrders621E(const void* record102) {
  NotYet("QryAutoOrders621E");
  return -1;
}

int TDataManagerApi::InsertAutoOrder6230(const void* record193) {
  NotYet("InsertAutoOrder6230");
  return -1;
}

int TDataManagerApi::AutoOrderOp6232(const void* record122) {
  NotYet("AutoOrderOp6232");
  return -1;
}

int TDataManagerApi::AutoOrderOp6234(const void* record122) {
  NotYet("AutoOrderOp6234");
  return -1;
}

int TDataManagerApi::AutoOrderOp6236(const void* ignored, std::int32_t value, const void* record145) {
  NotYet("AutoOrderOp6236");
  return -1;
}

int TDataManagerApi::AutoOrderOp6238(const void* record145) {
  NotYet("AutoOrderOp6238");
  return -1;
}

int TDataManagerApi::AutoOrderOp623A(const void* record169) {
  NotYet("AutoOrderOp623A");
  return -1;
}

int TDataManagerApi::AutoOrderOp623C(const void* record149) {
  NotYet("AutoOrderOp623C");
  return -1;
}

int TDataManagerApi::AutoOrderOp623E(const void* record165) {
  NotYet("AutoOrderOp623E");
  return -1;
}

int TDataManagerApi::InsertSpreadOrder(const void* record887) {
  NotYet("InsertSpreadOrder");
  return -1;
}

int TDataManagerApi::CancelSpreadOrder(const std::uint32_t* id) {
  NotYet("CancelSpreadOrder");
  return -1;
}

int TDataManagerApi::SpreadOrderOp6258(const void* record25) {
  NotYet("SpreadOrderOp6258");
  return -1;
}

int TDataManagerApi::SpreadOrderOp625A(const void* record25) {
  NotYet("SpreadOrderOp625A");
  return -1;
}

int TDataManagerApi::SpreadOrderOp625C(const void* record16) {
  NotYet("SpreadOrderOp625C");
  return -1;
}

int TDataManagerApi::QrySpreadOrders(const void* key101) {
  NotYet("QrySpreadOrders");
  return -1;
}

int TDataManagerApi::Req6260(std::int32_t id, std::uint32_t* requestId) {
  NotYet("Req6260");
  return -1;
}

int TDataManagerApi::Req6263(const void* record617, std::uint32_t* requestId) {
  NotYet("Req6263");
  return -1;
}

int TDataManagerApi::Req6265(const void* record617, std::uint32_t* requestId) {
  NotYet("Req6265");
  return -1;
}

}  // namespace clientlink
