// Order entry requests: each turns its record into the trade hub's record,
// calls one ITradeApi operation and answers with what the call returned.
#include <cstring>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

#include "ExtendedConvert.h"
#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "TradeRequestRecords.h"

namespace servicehost {

using namespace korvane;

namespace {

enum class ResultIn { Result, ErrorCode };

// The 8-byte TReqResult answer. The header keeps the request's channel also
// when the frame goes to channel 4.
// failText is the log line when the session is gone before the answer:
// insert, modify, cancel and the extended inserts, cancel and action say
// "SendAsync fail", the other operations "SendSyncEx fail".
void AnswerReqResult(TServerManager& manager, const uint8_t* request, uint16_t answerId, int32_t value,
                     ResultIn where, const char* failText = "SendSyncEx fail") {
  OutFrame frame(sizeof(TReqResult));
  frame.Answer(manager, request, answerId, sizeof(TReqResult), 1);
  if (where == ResultIn::Result) {
    const TReqResult body{value, 0};
    std::memcpy(frame.body(), &body, sizeof(body));
  } else {
    frame.SetErrorCode(value);
  }
  if (AnswerUsesFixedChannel(answerId)) {
    frame.SendTo(manager, kFixedAnswerChannel, failText);
  } else {
    frame.Send(manager, failText);
  }
}

void OnOrderInsertReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TOrderInsertReq>(frame);
  TOrderInsert order{};
  PipeToOrder(req, order);
  const int id = member->tradeApi()->InsertOrder(&order);
  AnswerReqResult(manager, frame, 0x3033, id, ResultIn::Result, "SendAsync fail");
}

void OnOrderModifyReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TOrderModifyReq>(frame);
  TOrderModify modify{};
  PipeToOrder(req.Insert, modify.Insert);
  modify.OrderId = static_cast<int32_t>(req.OrderId);
  const int result = member->tradeApi()->ModifyOrder(&modify);
  AnswerReqResult(manager, frame, 0x3035, result, ResultIn::Result, "SendAsync fail");
}

// The requests that name an order by its id and answer in ErrorCode.
template <int (ITradeApi::*Operation)(std::uint32_t)>
void OnOrderIdReq(TServerManager& manager, const uint8_t* frame, uint16_t answerId) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto orderId = ReadBody<uint32_t>(frame);
  const int result = (member->tradeApi()->*Operation)(orderId);
  const bool cancel = answerId == 0x3037 || answerId == 0x3047;
  AnswerReqResult(manager, frame, answerId, result, ResultIn::ErrorCode, cancel ? "SendAsync fail" : "SendSyncEx fail");
}

void OnOrderMarkReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  auto req = ReadBody<TOrderMarkReq>(frame);
  Terminate(req.MarkText);
  const int result = member->tradeApi()->MarkOrder(req.OrderId, req.Mark, req.MarkText);
  AnswerReqResult(manager, frame, 0x303D, result, ResultIn::ErrorCode);
}

void OnOrderInputReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TOrderInputReq>(frame);
  TOrder order{};
  PipeToOrderInput(req, order);
  const int result = member->tradeApi()->InputOrder(&order);
  AnswerReqResult(manager, frame, 0x303F, result, ResultIn::ErrorCode);
}

void OnExecuteInputReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TExecuteInputReq>(frame);
  TExecuteInput input{};
  TOrderInsert& insert = input.Order.Insert;
  TContractSignKey key{};
  ContractTextToKey(FieldText(req.Sign), FieldText(req.ContractNo), key);
  std::memcpy(insert.Sign, key.Sign, sizeof(insert.Sign));
  insert.Contract = key.Key;
  CopyText(insert.UserNo, req.UserNo, 20);
  CopyText(insert.Sign, req.Sign, 20);
  TContractSignKey target{};
  ContractTextToKey(FieldText(req.Sign), FieldText(req.TargetText), target);
  CopyText(input.TargetContractNo, target.Key.ContractNo1, 10);
  CopyText(input.Order.ParticipantNo, req.ExecuteText, 10);
  insert.Direct = req.Direct;
  insert.OrderQty = static_cast<int32_t>(req.Qty);
  const int result = member->tradeApi()->InputExecute(&input.Order);
  AnswerReqResult(manager, frame, 0x3041, result, ResultIn::ErrorCode);
}

void OnInsertExt1Req(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TExt1InsertReq>(frame);
  TExt1Insert insert{};
  PipeToExt1Insert(req, insert);
  const int id = member->tradeApi()->InsertExt1(&insert);
  AnswerReqResult(manager, frame, 0x3046, id, ResultIn::Result, "SendAsync fail");
}

void OnInsertExt2Req(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TExt2InsertReq>(frame);
  TExt2Insert insert{};
  PipeToExt2Insert(req, insert);
  const int id = member->tradeApi()->InsertExt2(&insert);
  AnswerReqResult(manager, frame, 0x3049, id, ResultIn::Result, "SendAsync fail");
}

void OnActionExt2Req(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  auto req = ReadBody<TExt2ActionReq>(frame);
  Terminate(req.Sign);
  Terminate(req.UserNo);
  int32_t errorCode = 0;
  if (req.RecordId != 0 || req.Sign[0] == '\0' || req.UserNo[0] == '\0') {
    const TExt2Action action{req.RecordId, req.Action};
    errorCode = member->tradeApi()->ActionExt2(&action);
  } else {
    TDataContainer records;
    member->tradeData()->GetExt2Records(&records, req.Sign);
    for (int i = 0; i < records.Count(); ++i) {
      const auto& record = records.Get<TExt2Record>(static_cast<uint32_t>(i));
      if (std::strncmp(record.Insert.Sign, req.Sign, sizeof(req.Sign)) != 0 ||
          std::strncmp(record.Insert.UserNo, req.UserNo, sizeof(req.UserNo)) != 0) {
        continue;
      }
      const TExt2Action action{record.RecordId, req.Action};
      member->tradeApi()->ActionExt2(&action);
    }
  }
  OutFrame answer(51);
  answer.Answer(manager, frame, 0x304B, 51, 1);
  answer.SetErrorCode(errorCode);
  answer.Send(manager, "SendAsync fail");
}

void OnTradeReq304C(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  auto req = ReadBody<TExt2SubReq>(frame);
  Terminate(req.Sign);
  Terminate(req.UserNo);
  const TExt2Record* record = member->tradeData()->GetExt2Record(req.RecordId);
  if (record == nullptr) return;
  char text[sizeof(record->KeyText)];
  CopyText(text, record->KeyText);
  member->tradeApi()->Request44(req.UserNo, req.Sign, text, static_cast<int32_t>(req.Value));
}

void OnMatchInputReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  const auto req = ReadBody<TMatchInputReq>(frame);
  TMatchInput input{};
  TMatch& match = input.Match;
  CopyText(match.UserNo, req.UserNo);
  CopyText(match.Sign, req.Sign);
  CopyText(match.ParticipantNo, req.Text1);
  CopyText(match.SystemNo, req.Text3);
  match.MatchPrice = req.MatchPrice;
  match.MatchQty = static_cast<int32_t>(req.MatchQty);
  CopyText(match.MatchDateTime, req.MatchTime);
  CopyText(match.MatchDateTime2, req.MatchTime);
  match.MatchFee = req.Value1;
  CopyText(match.CurrencyNo2, req.Currency);
  TLegSignKey key{};
  ContractTextToLegKey(FieldText(req.Sign), FieldText(req.ContractNo), key);
  match.Contract = key.Key;
  match.Direct = req.Direct;
  match.Offset = req.Offset;
  match.MatchFlag3 = req.Flag;
  match.MatchValue4 = req.Value2;
  CopyText(input.Text2, req.Text2);
  const int result = member->tradeApi()->InputMatch(&input.Match);
  AnswerReqResult(manager, frame, 0x3054, result, ResultIn::ErrorCode);
}

void OnMatchRemoveReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr) return;
  auto req = ReadBody<TMatchRemoveReq>(frame);
  Terminate(req.Sign);
  Terminate(req.MatchNo);
  const int result = member->tradeApi()->RemoveMatch(req.MatchNo, req.Sign);
  AnswerReqResult(manager, frame, 0x3056, result, ResultIn::ErrorCode);
}

}  // namespace

void RegisterOrderHandlers(TServerManager& m) {
  RegisterTrade(m, 0x3032, [&m](const uint8_t* f) { OnOrderInsertReq(m, f); });
  RegisterTrade(m, 0x3034, [&m](const uint8_t* f) { OnOrderModifyReq(m, f); });
  RegisterTrade(m, 0x3036, [&m](const uint8_t* f) { OnOrderIdReq<&ITradeApi::CancelOrder>(m, f, 0x3037); });
  RegisterTrade(m, 0x3038, [&m](const uint8_t* f) { OnOrderIdReq<&ITradeApi::SuspendOrder>(m, f, 0x3039); });
  RegisterTrade(m, 0x303A, [&m](const uint8_t* f) { OnOrderIdReq<&ITradeApi::ResumeOrder>(m, f, 0x303B); });
  RegisterTrade(m, 0x303C, [&m](const uint8_t* f) { OnOrderMarkReq(m, f); });
  RegisterTrade(m, 0x303E, [&m](const uint8_t* f) { OnOrderInputReq(m, f); });
  RegisterTrade(m, 0x3040, [&m](const uint8_t* f) { OnOrderIdReq<&ITradeApi::RemoveOrder>(m, f, 0x3041); });
  RegisterTrade(m, 0x3043, [&m](const uint8_t* f) { OnExecuteInputReq(m, f); });
  RegisterTrade(m, 0x3045, [&m](const uint8_t* f) { OnInsertExt1Req(m, f); });
  RegisterTrade(m, 0x3047, [&m](const uint8_t* f) { OnOrderIdReq<&ITradeApi::CancelExt1>(m, f, 0x3047); });
  RegisterTrade(m, 0x3048, [&m](const uint8_t* f) { OnInsertExt2Req(m, f); });
  RegisterTrade(m, 0x304A, [&m](const uint8_t* f) { OnActionExt2Req(m, f); });
  RegisterTrade(m, 0x304C, [&m](const uint8_t* f) { OnTradeReq304C(m, f); });
  RegisterTrade(m, 0x3053, [&m](const uint8_t* f) { OnMatchInputReq(m, f); });
  RegisterTrade(m, 0x3055, [&m](const uint8_t* f) { OnMatchRemoveReq(m, f); });
}

}  // namespace servicehost
