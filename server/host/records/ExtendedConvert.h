// Conversions of the further pipe records: hub, MarketFeed and SharedServices
// records to pipe rows, and two client requests to the hub's and
// SharedServices' records. The caller zeroes the destination (CommodityToPipe
// zeroes its own); nothing is written outside the destination. Leg counts
// above the four legs the records hold convert four legs.
#pragma once
#include <cstddef>

#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeApi.h"
#include "korvane/VornApi.h"
#include "platform/Codepage.h"

namespace korvane {

void Trade3196ToPipe(const TEvent88Record& record, TTrade3196Data& out);
void CloseToPipe(const TClose& close, TCloseData& out);
void CalcParamToPipe(const TCalcParam& param, TCalcParamData& out);
void BankAccountToPipe(const TBankAccount& account, TBankAccountData& out,
                       unsigned codePage = platform::kCodePageGbk);
void BankTransferToPipe(const TBankTransfer& transfer, TBankTransferData& out,
                        unsigned codePage = platform::kCodePageGbk);
void CommodityToPipe(const TCommodity& commodity, TCommodityInfo& out);
void PipeToExt1Insert(const TExt1InsertReq& req, TExt1Insert& out);
void Ext1ToPipe(const TExt1Record& record, TExt1Data& out, unsigned codePage = platform::kCodePageGbk);
// The request's copy into the hub's record.
void PipeToExt2Insert(const TExt2InsertReq& req, TExt2Insert& out);
void Ext2ToPipe(const TExt2Record& record, TExt2Data& out, unsigned codePage = platform::kCodePageGbk);
// The order a client sent (0x6250) as SharedServices takes it: bytes 0-750
// of the record (head, the legs as sign-and-leg keys, tail); the rest of out
// is left as it is.
void PipeToSpreadOrder(const TSpreadOrder& order, TSpreadOrderRecord& out);
void SpreadOrderToPipe(const TSpreadOrderRecord& record, TSpreadOrderData& out);
void PipeToSpreadRow(const TSpreadRowData& row, TSpreadRow& out);

// Ext1Type codes of the pipe and the hub's letters.
char Ext1TypeToHub(std::uint16_t code);
std::uint16_t Ext1TypeToPipe(char letter);

// Bytes of the 32-byte Params block that a ParamKind names (0 for none).
std::size_t Ext2ParamBytes(char paramKind);

// Prepares a page buffer of n 351-byte price alerts with the "no value"
// defaults PriceWatch expects before it fills them.
void PreparePriceAlerts(void* records, std::size_t n);

}  // namespace korvane
