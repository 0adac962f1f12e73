// The part of ClientLink that serves order entry, trade queries and order
// display texts: each request is one 'T' frame on reply pipe 5, and the
// trade answers and pushes go to the ISwtTradeSpi (8) and IClientTradeSpi (1)
// subscribers. Nothing is cached here; a refused argument returns -1.
#pragma once
#include <cstdint>

#include <korvane/ClientLinkApi.h>

#include "Dispatch.h"
#include "LinkPart.h"

namespace clientlink {

// Turns typed calls into frames and holds no data of its own, working through the base's core_.
// Public requests go straight to Send or pass through SendWhole, SendOrderId, SendQuery or
// SendCurrentAccountQuery, which check or build the record first. A non-negative result speaks
// only of the sending; what the trade side decides comes back through the handlers.
class TOrderPart final : public TLinkPart {
 public:
  // Handlers are registered during construction, so they are in place before a request can be made
  // through this object.
  explicit TOrderPart(TLinkCore& core);

  // ---- order entry
  int InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId);  // 57
  int ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId);  // 58
  int CancelOrder(std::uint32_t orderId, std::uint32_t* requestId);                   // 59
  // There is no requestId parameter here or in ResumeOrder, so the caller gets no id to match an
  // answer with.
  int SuspendOrder(std::uint32_t orderId);                                            // 60
  int ResumeOrder(std::uint32_t orderId);                                             // 61
  // The untyped records carry no length: the caller must supply as many readable bytes as the
  // matching constant in OrderRecords.h says.
  int MarkOrder(const void* record56);                                                // 62
  int InputOrder(const void* record382);                                              // 210
  // Unlike the cancel, suspend and resume calls, this one accepts order id 0.
  int RemoveOrder(std::uint32_t orderId);                                             // 211
  int InputExecute(const void* record260);                                            // 212
  int InputMatch(const void* record329);                                              // 213
  // `a` is the match number and `b` the sign.
  int RemoveMatch(const char* a, const char* b);                                      // 214
  int InsertExt1(const void* record1009, std::uint32_t* requestId);                   // 226
  int CancelExt1(std::uint32_t id, std::uint32_t* requestId);                         // 227
  int InsertExt2(const void* record267, std::uint32_t* requestId);                    // 247
  // Reads the caller's record up to and including byte 46, so at least 47 bytes must be readable.
  int ActionExt2(const void* record, std::uint32_t* requestId);                       // 248
  int SendTrade304C(const void* record50, std::uint32_t* requestId);                  // 250
  // `a` is the user and `b` the sign, the reverse of how RemoveMatch places its sign.
  int SendTrade3066(const char* a, const char* b);                                    // 255
  int InsertOrderEx(const void* record437, std::uint32_t* requestId);                 // 174
  int InsertOrderCheck(const void* record447);                                        // 188
  int QuickOperation(std::int32_t operation, const char* user, const char* contract); // 189
  int SendTrade3180(const void* record496);                                           // 218
  int Req6580(const void* record165);                                                 // 236

  // ---- trade queries
  int QryMoney(const char* user, const char* sign, const char* currency);                                 // 193
  int QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId);      // 198
  int QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId);      // 199
  int QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId);   // 200
  int QryExchangeState(const char* sign, std::uint32_t* requestId);                                      // 201
  int QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId);  // 249
  int QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId);  // 237
  // The key must not be null. Only its user and sign are used, and the query's contract stays
  // empty.
  int QryTrade30B0(const korvane::TUserSign* key, std::uint32_t* requestId);                             // 65
  int QryTrade30D0(const korvane::TUserSign* key);                                                       // 70
  // The account comes from the core's current account, not from the caller; `flag` only decides
  // whether to ask at all.
  int QryTrade30F0(int flag);                                                                            // 74
  int QryTrade3100(const korvane::TUserSign* key);                                                       // 75
  int QryTrade3102(int flag);                                                                            // 76
  int QryTrade3104(const korvane::TUserSign* key);                                                       // 77
  int QryTrade31A0(const void* record64);                                                                // 243
  // `kind` goes out as one character and `value` as the raw bytes of the double, neither being
  // range-checked.
  int QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind,
                      double value);                                                                     // 256
  int SendTrade31C0(const char* user, const char* sign);                                                 // 257
  int SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code);            // 258

  // ---- order display texts (slot 181); `link` is the IClientLink this part
  // serves, whose reference-data and configuration getters it reads.
  int FormatOrderText(korvane::IClientLink& link, const void* order, wchar_t* title, wchar_t* cells,
                      int capacity);

 private:
  // One 'T' frame on reply pipe 5 carrying `size` bytes of `record`.
  int Send(std::uint16_t id, const void* record, std::uint32_t size, std::uint32_t* requestId = nullptr);
  // `operation` is used only in the log line of a refusal. The null test is the one check made, so
  // the contents of the record are the caller's responsibility.
  int SendWhole(const char* operation, std::uint16_t id, const void* record, std::uint32_t size,
                std::uint32_t* requestId = nullptr);
  // For requests whose whole body is one 32-bit order id; id 0 is refused.
  int SendOrderId(const char* operation, std::uint16_t id, std::uint32_t orderId, std::uint32_t* requestId);
  // For queries that share the user, sign and contract layout. It refuses nothing itself, so
  // callers holding a pointer to a key must test it before reading the texts from it.
  int SendQuery(std::uint16_t id, const char* user, const char* sign, const char* contract, std::uint32_t* requestId);
  // Shared by QryTrade30F0 and QryTrade3102, which differ only in the message id.
  int SendCurrentAccountQuery(std::uint16_t id, int flag);
  // Logs the reason and gives the -1 that callers return directly, so that a refusal is one
  // statement.
  int Refuse(const char* operation, const char* why);

  // ---- answers and pushes (reader threads)
  void RegisterHandlers();
  // The handlers below run on reader threads, so they can overlap with requests made by the
  // application's own threads.
  bool HasRecords(const TFrame& frame, std::uint16_t size);
  void OnOrderInsertRsp(const TFrame& frame);
  void OnOrders(const TFrame& frame, bool answer);
  void OnMatches(const TFrame& frame, bool answer);
  void OnPositions(const TFrame& frame, bool answer);
  void OnMoney(const TFrame& frame, bool answer);
  void OnExchangeStates(const TFrame& frame);
  void OnCalcParam(const TFrame& frame);
  void OnTrade30B0(const TFrame& frame);
  void OnTrade30D0(const TFrame& frame);
  void OnTrade3196(const TFrame& frame, bool answer);
  void OnFirstRecord(const TFrame& frame, std::uint16_t size, std::uint8_t eventKind);
  void OnEachRecord(const TFrame& frame, std::uint16_t size, std::uint8_t eventKind);
};

}  // namespace clientlink
