// The order-entry and trade-query requests: every one is a single 'T' frame
// of one record on reply pipe 5, built from the caller's record or from its
// texts (each cut to its field's width less one, the rest zero). The answer
// arrives later through the trade callbacks with the request id.
#include <cstring>

#include "LinkCore.h"
#include "OrderPart.h"
#include "OrderRecords.h"
#include "refdata/Paging.h"

namespace clientlink {

using namespace orders;
using korvane::T31C2Req;
using korvane::TExt2ActionReq;
using korvane::TMatchRemoveReq;
using korvane::TMoneyQryReq;
using korvane::TOptionMarginQryReq;
using korvane::TPositionQryReq;
using korvane::TSignUserReq;
using korvane::TTradeQryReq;
using korvane::TUserSignReq;

namespace {

constexpr std::uint32_t kTradePipe = 5;

}  // namespace

// Every request in this file ends here. The single record is the whole body, so bodySize and
// recordSize carry the same number; recordSize is only 16 bits wide, so a record must stay below
// 65536 bytes. Many callers pass the address of a local, which means the body must not be needed
// once core_.Send has returned. A null requestId is passed on for requests that report no id.
int TOrderPart::Send(std::uint16_t id, const void* record, std::uint32_t size, std::uint32_t* requestId) {
  return core_.Send({.kind = 'T', .id = id, .pipe = kTradePipe, .body = record, .bodySize = size,
                     .recordSize = static_cast<std::uint16_t>(size), .recordCount = 1},
                    requestId);
}

// A refused argument sends nothing and leaves the request id untouched; it
// answers -1, since 0 would read as a written request.
int TOrderPart::Refuse(const char* operation, const char* why) {
  core_.LogFormat("%s 参数无效:%s", operation, why);
  return -1;
}

// Sends the caller's bytes unchanged: no text is cut or terminated and no field is checked. `size`
// must therefore be the exact record size for `id`, and that many bytes must be readable at
// `record`.
int TOrderPart::SendWhole(const char* operation, std::uint16_t id, const void* record, std::uint32_t size,
                          std::uint32_t* requestId) {
  if (!record) return Refuse(operation, "空记录");
  return Send(id, record, size, requestId);
}

// Refuses 0 before anything is sent. Any other id, for example 7, goes out as a four-byte body in
// the machine's byte order.
int TOrderPart::SendOrderId(const char* operation, std::uint16_t id, std::uint32_t orderId,
                            std::uint32_t* requestId) {
  if (orderId == 0) return Refuse(operation, "委托号为0");
  return Send(id, &orderId, sizeof orderId, requestId);
}

// The record starts zeroed, so whatever the texts don't fill goes out as zero bytes rather than
// stack contents. The same layout serves 0x3030, 0x3050, 0x30B0, 0x3104, 0x3140 and 0x3196, so a
// change to it reaches all of these queries.
int TOrderPart::SendQuery(std::uint16_t id, const char* user, const char* sign, const char* contract,
                          std::uint32_t* requestId) {
  TTradeQryReq req{};
  PutArgText(req.UserNo, user);
  PutArgText(req.Sign, sign);
  PutArgText(req.ContractNo, contract);
  return Send(id, &req, sizeof req, requestId);
}

// ---- order entry ------------------------------------------------------------

int TOrderPart::InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) {
  // The size comes from the struct itself, so a field added to TOrderInsertReq changes what is
  // sent and must be matched at the receiving end. FormatOrderText reads the same layout through
  // fixed offsets and would have to follow too.
  return SendWhole("InsertOrder", 0x3032, order, sizeof(korvane::TOrderInsertReq), requestId);
}

int TOrderPart::ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) {
  return SendWhole("ModifyOrder", 0x3034, order, sizeof(korvane::TOrderModifyReq), requestId);
}

int TOrderPart::CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) {
  return SendOrderId("CancelOrder", 0x3036, orderId, requestId);
}

int TOrderPart::SuspendOrder(std::uint32_t orderId) { return SendOrderId("SuspendOrder", 0x3038, orderId, nullptr); }

int TOrderPart::ResumeOrder(std::uint32_t orderId) { return SendOrderId("ResumeOrder", 0x303A, orderId, nullptr); }

int TOrderPart::MarkOrder(const void* record56) { return SendWhole("MarkOrder", 0x303C, record56, kMarkOrderSize); }

int TOrderPart::InputOrder(const void* record382) {
  return SendWhole("InputOrder", 0x303E, record382, kInputOrderSize);
}

// Removing by hand names the order as given, 0 included.
int TOrderPart::RemoveOrder(std::uint32_t orderId) { return Send(0x3040, &orderId, sizeof orderId); }

int TOrderPart::InputExecute(const void* record260) {
  return SendWhole("InputExecute", 0x3043, record260, kInputExecuteSize);
}

int TOrderPart::InputMatch(const void* record329) {
  return SendWhole("InputMatch", 0x3053, record329, kInputMatchSize);
}

// The second text goes first: the server reads the sign at 0.
int TOrderPart::RemoveMatch(const char* a, const char* b) {
  TMatchRemoveReq req{};
  PutArgText(req.Sign, b);
  PutArgText(req.MatchNo, a);
  return Send(0x3055, &req, sizeof req);
}

int TOrderPart::InsertExt1(const void* record1009, std::uint32_t* requestId) {
  return SendWhole("InsertExt1", 0x3045, record1009, kInsertExt1Size, requestId);
}

// Calls Send directly instead of SendOrderId, so an id of 0 is sent and not refused.
int TOrderPart::CancelExt1(std::uint32_t id, std::uint32_t* requestId) {
  return Send(0x3047, &id, sizeof id, requestId);
}

int TOrderPart::InsertExt2(const void* record267, std::uint32_t* requestId) {
  return SendWhole("InsertExt2", 0x3048, record267, kInsertExt2Size, requestId);
}

// Rebuilds the record instead of sending the caller's bytes, so bytes behind a text's end do not
// travel. The input holds the sign at 0, the user at 21, the record id at 42 and the action at 46.
int TOrderPart::ActionExt2(const void* record, std::uint32_t* requestId) {
  if (!record) return Refuse("ActionExt2", "空记录");
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  TExt2ActionReq req{};
  PutArgText(req.Sign, reinterpret_cast<const char*>(bytes));
  PutArgText(req.UserNo, reinterpret_cast<const char*>(bytes + 21));
  // Offset 42 is not a multiple of four, so the id is copied bytewise instead of being read
  // through a pointer that could be misaligned.
  std::memcpy(&req.RecordId, bytes + 42, sizeof req.RecordId);
  req.Action = static_cast<char>(bytes[46]);
  return Send(0x304A, &req, sizeof req, requestId);
}

int TOrderPart::SendTrade304C(const void* record50, std::uint32_t* requestId) {
  return SendWhole("SendTrade304C", 0x304C, record50, kTrade304CSize, requestId);
}

int TOrderPart::SendTrade3066(const char* a, const char* b) {
  TUserSignReq req{};
  PutArgText(req.UserNo, a);
  PutArgText(req.Sign, b);
  return Send(0x3066, &req, sizeof req);
}

// This record has no struct here; the fixed 437 bytes are the only description of its length, and
// the caller's layout must agree with it.
int TOrderPart::InsertOrderEx(const void* record437, std::uint32_t* requestId) {
  return SendWhole("InsertOrderEx", 0x6150, record437, kInsertOrderExSize, requestId);
}

int TOrderPart::InsertOrderCheck(const void* record447) {
  return SendWhole("InsertOrderCheck", 0x6153, record447, kInsertOrderCheckSize);
}

// Neither the operation code nor the texts are checked, so any code is sent as given.
int TOrderPart::QuickOperation(std::int32_t operation, const char* user, const char* contract) {
  TQuickOperationReq req{};
  req.Operation = operation;
  PutArgText(req.UserNo, user);
  PutArgText(req.ContractNo, contract);
  const int result = Send(0x6157, &req, sizeof req);
  // Logs the texts from the request and not the arguments, so the line shows them as they were
  // sent, after cutting. It is written whatever the send returned and does not show the result,
  // which is why that is saved first and returned afterwards.
  core_.LogFormat("快速操作:用户%s 合约%s 操作%d", req.UserNo, req.ContractNo, operation);
  return result;
}

int TOrderPart::SendTrade3180(const void* record496) {
  return SendWhole("SendTrade3180", 0x3180, record496, korvane::kTradeReq3180Size);
}

int TOrderPart::Req6580(const void* record165) { return SendWhole("Req6580", 0x6580, record165, kReq6580Size); }

// ---- trade queries ----------------------------------------------------------

int TOrderPart::QryMoney(const char* user, const char* sign, const char* currency) {
  // Uses a record of its own because the third text is a currency, where the SendQuery layout has
  // a contract.
  TMoneyQryReq req{};
  PutArgText(req.UserNo, user);
  PutArgText(req.Sign, sign);
  PutArgText(req.Currency, currency);
  return Send(0x3020, &req, sizeof req);
}

int TOrderPart::QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return SendQuery(0x3030, user, sign, contract, requestId);
}

int TOrderPart::QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return SendQuery(0x3050, user, sign, contract, requestId);
}

// Wraps the common query fields in a larger record, which is why it fills them itself instead of
// calling SendQuery.
int TOrderPart::QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  TPositionQryReq req{};
  PutArgText(req.Query.UserNo, user);
  PutArgText(req.Query.Sign, sign);
  PutArgText(req.Query.ContractNo, contract);
  // Fixed for every position query; the caller has no way to choose another kind.
  req.PositionKind = 'T';
  return Send(0x3060, &req, sizeof req, requestId);
}

int TOrderPart::QryExchangeState(const char* sign, std::uint32_t* requestId) {
  // The body is the bare 21-byte text field. All 21 bytes are sent, whatever the length of the
  // sign, so at most 20 characters of it arrive, followed by zeros.
  char req[21] = {};
  PutArgText(req, sign);
  return Send(0x3080, req, sizeof req, requestId);
}

int TOrderPart::QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return SendQuery(0x3140, user, sign, contract, requestId);
}

int TOrderPart::QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  return SendQuery(0x3196, user, sign, contract, requestId);
}

int TOrderPart::QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId) {
  // Must come before the next line, which reads through `key`.
  if (!key) return Refuse("QryTrade30B0", "空记录");
  return SendQuery(0x30B0, key->User, key->Sign, nullptr, requestId);
}

// Sends the key itself as the record, where QryTrade30B0 copies its two texts into the longer
// query layout. The two messages expect different bodies, so the helpers are not interchangeable.
int TOrderPart::QryTrade30D0(const korvane::TUserSign* key) {
  return SendWhole("QryTrade30D0", 0x30D0, key, sizeof(korvane::TUserSign));
}

// Flag 0 asks for nothing: nothing is sent and 0 is returned, as callers expect.
int TOrderPart::SendCurrentAccountQuery(std::uint16_t id, int flag) {
  if (flag == 0) return 0;
  // Taken once into a local, so user and sign come from the same call even if the current account
  // changes meanwhile.
  const TLinkCore::TAccount account = core_.CurrentAccount();
  TTradeQryReq req{};
  // Copies the full field width, so the source fields must be at least as wide as the request's.
  std::memcpy(req.UserNo, account.user, sizeof req.UserNo);
  std::memcpy(req.Sign, account.sign, sizeof req.Sign);
  // The copies above bring no guarantee of a terminator, so the last byte of each 21-byte field is
  // forced to zero. The contract keeps its zero bytes from the initialization.
  req.UserNo[20] = req.Sign[20] = '\0';
  return Send(id, &req, sizeof req);
}

int TOrderPart::QryTrade30F0(int flag) { return SendCurrentAccountQuery(0x30F0, flag); }

int TOrderPart::QryTrade3100(const korvane::TUserSign* key) {
  return SendWhole("QryTrade3100", 0x3100, key, sizeof(korvane::TUserSign));
}

int TOrderPart::QryTrade3102(int flag) { return SendCurrentAccountQuery(0x3102, flag); }

int TOrderPart::QryTrade3104(const korvane::TUserSign* key) {
  // Tested here because SendQuery only sees the texts, not the key they come from. The request id
  // is not reported for this query.
  if (!key) return Refuse("QryTrade3104", "空记录");
  return SendQuery(0x3104, key->User, key->Sign, nullptr, nullptr);
}

int TOrderPart::QryTrade31A0(const void* record64) {
  return SendWhole("QryTrade31A0", 0x31A0, record64, kTrade31A0Size);
}

// The sign goes first here, the user at 21.
int TOrderPart::QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind,
                                double value) {
  TOptionMarginQryReq req{};
  PutArgText(req.Sign, sign);
  PutArgText(req.UserNo, user);
  req.MarginFlag = static_cast<char>(kind);
  PutArgText(req.ContractNo, contract);
  // MarginValue takes the double's bytes as they are in memory, so the receiver must read it as
  // the same 8-byte floating-point format; no text formatting or rounding is involved.
  std::memcpy(req.MarginValue, &value, sizeof value);
  return Send(0x31B0, &req, sizeof req);
}

// The arguments come as user and sign, but the record type is TSignUserReq and not the
// TUserSignReq used by SendTrade3066. Swapping the types would exchange the two texts on the wire
// if their order differs.
int TOrderPart::SendTrade31C0(const char* user, const char* sign) {
  TSignUserReq req{};
  PutArgText(req.Sign, sign);
  PutArgText(req.UserNo, user);
  return Send(0x31C0, &req, sizeof req);
}

// `kind` is passed through as one character without a check against known values.
int TOrderPart::SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) {
  T31C2Req req{};
  PutArgText(req.Sign, sign);
  PutArgText(req.UserNo, user);
  PutArgText(req.Text, code);
  req.Flag = static_cast<char>(kind);
  return Send(0x31C2, &req, sizeof req);
}

}  // namespace clientlink
