// Conversions between the trade hub's records and the trade pipe records.
// The caller zeroes the destination first; the conversions never fail and
// never write outside their destination. codePage is the client's narrow
// code page, used where a pipe field carries UTF-8.
#pragma once
#include "RecordText.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"
#include "platform/Codepage.h"

namespace korvane {

void LoginToPipe(const TLogin& login, TLoginInfo& out, unsigned codePage = platform::kCodePageGbk);
void MoneyToPipe(const TMoney& money, TMoneyData& out);
void OrderToPipe(const TOrder& order, TOrderData& out, unsigned codePage = platform::kCodePageGbk);
// The request part: the inverse of the first 357 bytes of OrderToPipe.
void PipeToOrder(const TOrderInsertReq& req, TOrderInsert& out);
// A whole order row back into a hub order (the error text excepted).
void PipeToOrderState(const TOrderData& row, TOrder& out);
void PipeToOrderInput(const TOrderInputReq& req, TOrder& out);
// orderShowCapped: ITradeData::IsOrderShowCapped(); when set, the fill's
// order part stays zero.
void MatchToPipe(const TMatch& match, TMatchData& out, bool orderShowCapped);
void PositionToPipe(const TPosition& position, TPositionData& out);
void PipeToPosition(const TPositionData& row, TPosition& out);

}  // namespace korvane
