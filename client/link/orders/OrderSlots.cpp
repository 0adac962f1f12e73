// The IClientLink slots of order entry, trade queries and order display texts.
#include "DataManager.h"
#include "OrderPart.h"

namespace clientlink {

int TDataManagerApi::InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) {
  NotYet("InsertOrder");
  return -1;
}

int TDataManagerApi::ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) {
  NotYet("ModifyOrder");
  return -1;
}

int TDataManagerApi::CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) {
  NotYet("CancelOrder");
  return -1;
}

int TDataManagerApi::SuspendOrder(std::uint32_t orderId) {
  NotYet("SuspendOrder");
  return -1;
}

int TDataManagerApi::ResumeOrder(std::uint32_t orderId) {
  NotYet("ResumeOrder");
  return -1;
}

int TDataManagerApi::MarkOrder(const void* record56) {
  NotYet("MarkOrder");
  return -1;
}

int TDataManagerApi::QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId) {
  NotYet("QryTrade30B0");
  return -1;
}

int TDataManagerApi::QryTrade30D0(const korvane::TUserSign* key) {
  NotYet("QryTrade30D0");
  return -1;
}

int TDataManagerApi::QryTrade30F0(int flag) {
  NotYet("QryTrade30F0");
  return -1;
}

int TDataManagerApi::QryTrade3100(const korvane::TUserSign* key) {
  NotYet("QryTrade3100");
  return -1;
}

int TDataManagerApi::QryTrade3102(int flag) {
  NotYet("QryTrade3102");
  return -1;
}

int TDataManagerApi::QryTrade3104(const korvane::TUserSign* key) {
  NotYet("QryTrade3104");
  return -1;
}

int TDataManagerApi::InsertOrderEx(const void* record437, std::uint32_t* requestId) {
  NotYet("InsertOrderEx");
  return -1;
}

int TDataManagerApi::FormatOrderText(const void* order, wchar_t* title, wchar_t* cells, int capacity) {
  NotYet("FormatOrderText");
  return -1;
}

int TDataManagerApi::InsertOrderCheck(const void* record447) {
  NotYet("InsertOrderCheck");
  return -1;
}

int TDataManagerApi::QuickOperation(std::int32_t operation, const char* user, const char* contract) {
  NotYet("QuickOperation");
  return -1;
}

int TDataManagerApi::QryMoney(const char* user, const char* sign, const char* currency) {
  NotYet("QryMoney");
  return -1;
}

int TDataManagerApi::QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryOrder");
  return -1;
}

int TDataManagerApi::QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryMatch");
  return -1;
}

int TDataManagerApi::QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryPosition");
  return -1;
}

int TDataManagerApi::QryExchangeState(const char* sign, std::uint32_t* requestId) {
  NotYet("QryExchangeState");
  return -1;
}

int TDataManagerApi::InputOrder(const void* record382) {
  NotYet("InputOrder");
  return -1;
}

int TDataManagerApi::RemoveOrder(std::uint32_t orderId) {
  NotYet("RemoveOrder");
  return -1;
}

int TDataManagerApi::InputExecute(const void* record260) {
  NotYet("InputExecute");
  return -1;
}

int TDataManagerApi::InputMatch(const void* record329) {
  NotYet("InputMatch");
  return -1;
}

int TDataManagerApi::RemoveMatch(const char* a, const char* b) {
  NotYet("RemoveMatch");
  return -1;
}

int TDataManagerApi::SendTrade3180(const void* record496) {
  NotYet("SendTrade3180");
  return -1;
}

int TDataManagerApi::InsertExt1(const void* record1009, std::uint32_t* requestId) {
  NotYet("InsertExt1");
  return -1;
}

int TDataManagerApi::CancelExt1(std::uint32_t id, std::uint32_t* requestId) {
  NotYet("CancelExt1");
  return -1;
}

int TDataManagerApi::Req6580(const void* record165) {
  NotYet("Req6580");
  return -1;
}

int TDataManagerApi::QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryTrade3196");
  return -1;
}

int TDataManagerApi::QryTrade31A0(const void* record64) {
  NotYet("QryTrade31A0");
  return -1;
}

int TDataManagerApi::InsertExt2(const void* record267, std::uint32_t* requestId) {
  NotYet("InsertExt2");
  return -1;
}

int TDataManagerApi::ActionExt2(const void* record, std::uint32_t* requestId) {
  NotYet("ActionExt2");
  return -1;
}

int TDataManagerApi::QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  NotYet("QryCalcParam");
  return -1;
}

int TDataManagerApi::SendTrade304C(const void* record50, std::uint32_t* requestId) {
  NotYet("SendTrade304C");
  return -1;
}

int TDataManagerApi::SendTrade3066(const char* a, const char* b) {
  NotYet("SendTrade3066");
  return -1;
}

int TDataManagerApi::QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind, double value) {
  NotYet("QryOptionMargin");
  return -1;
}

int TDataManagerApi::SendTrade31C0(const char* user, const char* sign) {
  NotYet("SendTrade31C0");
  return -1;
}

int TDataManagerApi::SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) {
  NotYet("SendTrade31C2");
  return -1;
}

}  // namespace clientlink
