// The IClientLink slots of order entry, trade queries and order display texts.
#include "DataManager.h"
#include "OrderPart.h"

namespace clientlink {

// The pattern for all slots here: find the part through Order() on each call, hand over the
// arguments unchanged and return its result unchanged. Checks and record building belong in
// TOrderPart, so a rule added there holds for direct callers of the part as well.
int TDataManagerApi::InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) {
  return Order().InsertOrder(order, requestId);
}

int TDataManagerApi::ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) {
  return Order().ModifyOrder(order, requestId);
}

// CancelOrder(0, &id) gives -1 and leaves id as it was; CancelOrder(7, &id) sends the four bytes
// of 7 as message 0x3036.
int TDataManagerApi::CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) {
  return Order().CancelOrder(orderId, requestId);
}

int TDataManagerApi::SuspendOrder(std::uint32_t orderId) {
  return Order().SuspendOrder(orderId);
}

int TDataManagerApi::ResumeOrder(std::uint32_t orderId) {
  return Order().ResumeOrder(orderId);
}

// The slot cannot check the length behind the untyped pointer; a shorter buffer would be read past
// its end when the frame is sent.
int TDataManagerApi::MarkOrder(const void* record56) {
  return Order().MarkOrder(record56);
}

int TDataManagerApi::QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId) {
  return Order().QryTrade30B0(key, requestId);
}

int TDataManagerApi::QryTrade30D0(const korvane::TUserSign* key) {
  return Order().QryTrade30D0(key);
}

// With flag 0 the result is 0 although no frame was sent, so 0 from this slot or from QryTrade3102
// does not prove that an answer will follow.
int TDataManagerApi::QryTrade30F0(int flag) {
  return Order().QryTrade30F0(flag);
}

int TDataManagerApi::QryTrade3100(const korvane::TUserSign* key) {
  return Order().QryTrade3100(key);
}

int TDataManagerApi::QryTrade3102(int flag) {
  return Order().QryTrade3102(flag);
}

// A null key gives -1. This slot offers no request id, unlike QryTrade30B0, which builds the same
// kind of query.
int TDataManagerApi::QryTrade3104(const korvane::TUserSign* key) {
  return Order().QryTrade3104(key);
}

int TDataManagerApi::InsertOrderEx(const void* record437, std::uint32_t* requestId) {
  return Order().InsertOrderEx(record437, requestId);
}

// The one slot that adds an argument: it passes itself as the link, so the part calls the
// reference-data and price getters back on this same object. It sends no request, and the texts
// are complete on return. `capacity` counts cells, not characters, and each cell takes 21 wide
// characters.
int TDataManagerApi::FormatOrderText(const void* order, wchar_t* title, wchar_t* cells, int capacity) {
  return Order().FormatOrderText(*this, order, title, cells, capacity);
}

int TDataManagerApi::InsertOrderCheck(const void* record447) {
  return Order().InsertOrderCheck(record447);
}

// The result tells about the send only, not whether the operation was carried out.
int TDataManagerApi::QuickOperation(std::int32_t operation, const char* user, const char* contract) {
  return Order().QuickOperation(operation, user, contract);
}

int TDataManagerApi::QryMoney(const char* user, const char* sign, const char* currency) {
  return Order().QryMoney(user, sign, currency);
}

int TDataManagerApi::QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return Order().QryOrder(user, sign, contract, requestId);
}

int TDataManagerApi::QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return Order().QryMatch(user, sign, contract, requestId);
}

int TDataManagerApi::QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return Order().QryPosition(user, sign, contract, requestId);
}

int TDataManagerApi::QryExchangeState(const char* sign, std::uint32_t* requestId) {
  return Order().QryExchangeState(sign, requestId);
}

int TDataManagerApi::InputOrder(const void* record382) {
  return Order().InputOrder(record382);
}

// Id 0 reaches the server from here, whereas CancelOrder(0, ...) stops in the part.
int TDataManagerApi::RemoveOrder(std::uint32_t orderId) {
  return Order().RemoveOrder(orderId);
}

int TDataManagerApi::InputExecute(const void* record260) {
  return Order().InputExecute(record260);
}

int TDataManagerApi::InputMatch(const void* record329) {
  return Order().InputMatch(record329);
}

// Keep the order of the arguments: the match number comes first and the sign second, and the part
// swaps them when it fills the record.
int TDataManagerApi::RemoveMatch(const char* a, const char* b) {
  return Order().RemoveMatch(a, b);
}

int TDataManagerApi::SendTrade3180(const void* record496) {
  return Order().SendTrade3180(record496);
}

int TDataManagerApi::InsertExt1(const void* record1009, std::uint32_t* requestId) {
  return Order().InsertExt1(record1009, requestId);
}

// The id is sent without a test for 0, so a caller that treats 0 as "no id" must check it before
// calling.
int TDataManagerApi::CancelExt1(std::uint32_t id, std::uint32_t* requestId) {
  return Order().CancelExt1(id, requestId);
}

int TDataManagerApi::Req6580(const void* record165) {
  return Order().Req6580(record165);
}

int TDataManagerApi::QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return Order().QryTrade3196(user, sign, contract, requestId);
}

int TDataManagerApi::QryTrade31A0(const void* record64) {
  return Order().QryTrade31A0(record64);
}

int TDataManagerApi::InsertExt2(const void* record267, std::uint32_t* requestId) {
  return Order().InsertExt2(record267, requestId);
}

// The part reads this record field by field, so a null pointer is refused before its first byte is
// touched.
int TDataManagerApi::ActionExt2(const void* record, std::uint32_t* requestId) {
  return Order().ActionExt2(record, requestId);
}

int TDataManagerApi::QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return Order().QryCalcParam(user, sign, contract, requestId);
}

int TDataManagerApi::SendTrade304C(const void* record50, std::uint32_t* requestId) {
  return Order().SendTrade304C(record50, requestId);
}

int TDataManagerApi::SendTrade3066(const char* a, const char* b) {
  return Order().SendTrade3066(a, b);
}

// Arguments arrive as user then sign; the part assigns them by field name, so the record's own
// order does not matter to callers.
int TDataManagerApi::QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind, double value) {
  return Order().QryOptionMargin(user, sign, contract, kind, value);
}

int TDataManagerApi::SendTrade31C0(const char* user, const char* sign) {
  return Order().SendTrade31C0(user, sign);
}

int TDataManagerApi::SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) {
  return Order().SendTrade31C2(user, sign, kind, code);
}

}  // namespace clientlink
