// Trade-table requests: open, close, modify and export tables, their column
// configuration, the paged row queries with their per-table conversions,
// the table information request, and the exchange-state query.
#include "TableRequests.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/TradeTabApi.h>

#include "ExtendedConvert.h"
#include "HubRecordLock.h"
#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "PartialGathering.h"
#include "PluginBinding.h"
#include "TradeSide.h"

namespace servicehost {

using namespace korvane;

namespace {

constexpr uint32_t kRowsPerPage = 50;
constexpr uint32_t kItemsPerFrame = 2000;
constexpr size_t kTableHead = 33;
constexpr size_t kRowsHead = 29;

template <class T>
void Put(uint8_t* out, size_t offset, T value) {
  std::memcpy(out + offset, &value, sizeof(T));
}

// The table name of a request body: at most 20 characters.
void ReadName(const uint8_t* frame, size_t offset, char (&name)[21]) {
  ReadBodyBytes(frame, offset, name, sizeof(name));
  name[20] = '\0';
}

// ---- Row conversions ---------------------------------------------------------

void PositionSummary(const uint8_t* s, uint8_t* out, char letter) {
  CopyText(reinterpret_cast<char*>(out), 21, reinterpret_cast<const char*>(s + 67), 21);
  CopyText(reinterpret_cast<char*>(out + 21), 21, reinterpret_cast<const char*>(s), 21);
  TLegSignKey key;
  std::memcpy(&key, s, sizeof(key));
  LegKeyToText(key, reinterpret_cast<char*>(out + 42), kContractTextSize);
  for (size_t i = 0; i < 6; ++i) {
    Put(out, 143 + 12 * i, At<double>(s, 88 + 12 * i));
    Put(out, 151 + 12 * i, At<int32_t>(s, 96 + 12 * i));
  }
  for (size_t i = 0; i < 4; ++i) Put(out, 215 + 8 * i, At<double>(s, 160 + 8 * i));
  out[247] = static_cast<uint8_t>(letter);
  const uint32_t q1 = At<uint32_t>(s, 232) + At<uint32_t>(s, 200);
  Put(out, 256, q1);
  if (q1 != 0) {
    Put(out, 248, (At<uint32_t>(s, 232) * At<double>(s, 224) + At<uint32_t>(s, 200) * At<double>(s, 192)) / q1);
  }
  const uint32_t q2 = At<uint32_t>(s, 216) + At<uint32_t>(s, 248);
  Put(out, 268, q2);
  if (q2 != 0) {
    Put(out, 260, (At<uint32_t>(s, 248) * At<double>(s, 240) + At<uint32_t>(s, 216) * At<double>(s, 208)) / q2);
  }
  Put(out, 280, At<uint32_t>(s, 236) + At<uint32_t>(s, 204));
  Put(out, 292, At<uint32_t>(s, 252) + At<uint32_t>(s, 220));
}

void PositionLike(const uint8_t* r, uint8_t* out) {
  CopyText(reinterpret_cast<char*>(out), 51, reinterpret_cast<const char*>(r + 90), 51);
  CopyText(reinterpret_cast<char*>(out + 51), 21, reinterpret_cast<const char*>(r + 141), 21);
  CopyText(reinterpret_cast<char*>(out + 72), 21, reinterpret_cast<const char*>(r), 21);
  TContractSignKey key;
  std::memcpy(&key, r, sizeof(key));
  ContractKeyToText(key, reinterpret_cast<char*>(out + 93), kContractTextSize);
  out[194] = r[162];
  out[195] = r[163];
  Put(out, 276, At<double>(r, 177));
  Put(out, 292, At<int32_t>(r, 173));
  Put(out, 300, At<double>(r, 165));
}

void TextRow(const uint8_t* row, uint8_t* out, unsigned codePage) {
  std::memcpy(out, row, 105);
  TextToUtf8(reinterpret_cast<char*>(out + 101), 101, reinterpret_cast<const char*>(row + 101), 105, codePage);
  TextToUtf8(reinterpret_cast<char*>(out + 206), 2048, reinterpret_cast<const char*>(row + 206), 2048, codePage);
}

void SpreadRow(const TSpreadRow& p, uint8_t* out) {
  Put(out, 0, p.Value0);
  Put(out, 4, p.Value4);
  CopyText(reinterpret_cast<char*>(out + 8), 101, p.Text8, sizeof(p.Text8));
  out[109] = p.Flag109;
  CopyText(reinterpret_cast<char*>(out + 554), 21, p.Text418, sizeof(p.Text418));
  CopyText(reinterpret_cast<char*>(out + 575), 21, p.Sign, sizeof(p.Sign));
  Put(out, 596, static_cast<uint32_t>(p.LegCount));
  Put(out, 600, static_cast<uint32_t>(p.LegCount >> 32));
  Put(out, 604, p.Value468);
  Put(out, 608, p.Value472);
  out[616] = p.Flag480;
  const uint64_t legs = p.LegCount < 4 ? p.LegCount : 4;  // the record holds four legs
  for (size_t i = 0; i < legs; ++i) {
    out[110 + i] = p.LegFlags1[i];
    LegKeyToText(p.Legs[i], reinterpret_cast<char*>(out + 114 + 101 * i), kContractTextSize);
    std::memcpy(out + 518 + 8 * i, p.LegValues[i], 8);
    out[550 + i] = p.LegFlags2[i];
  }
}

// Converts one TradeLedger row of a query id; false for an id without a
// conversion.
bool ConvertRow(uint16_t requestId, const void* row, uint8_t* out, unsigned codePage, bool orderShowCapped) {
  const auto* bytes = static_cast<const uint8_t*>(row);
  switch (requestId) {
    case 0x4100: case 0x4102: case 0x4120: case 0x4124: case 0x4136: case 0x4138: case 0x413C: case 0x4149:
      OrderToPipe(*static_cast<const TOrder*>(row), *reinterpret_cast<TOrderData*>(out), codePage);
      return true;
    case 0x4104: case 0x4106: case 0x4108:
      PositionToPipe(*static_cast<const TPosition*>(row), *reinterpret_cast<TPositionData*>(out));
      return true;
    case 0x410A: case 0x410C: case 0x410E:
      MatchToPipe(*static_cast<const TMatch*>(row), *reinterpret_cast<TMatchData*>(out), orderShowCapped);
      return true;
    case 0x4110:
      CloseToPipe(*static_cast<const TClose*>(row), *reinterpret_cast<TCloseData*>(out));
      return true;
    case 0x4112: PositionSummary(bytes, out, 'E'); return true;
    case 0x4114: PositionSummary(bytes, out, 'M'); return true;
    case 0x4118: std::memcpy(out, row, 262); return true;
    case 0x411A:
      SpreadOrderToPipe(*static_cast<const TSpreadOrderRecord*>(row), *reinterpret_cast<TSpreadOrderData*>(out));
      return true;
    case 0x411E: std::memcpy(out, row, 234); return true;
    case 0x4122: PositionLike(bytes, out); return true;
    case 0x4126: std::memcpy(out, row, 669); return true;
    case 0x4130: MoneyToPipe(*static_cast<const TMoney*>(row), *reinterpret_cast<TMoneyData*>(out)); return true;
    case 0x4132: TextRow(bytes, out, codePage); return true;
    case 0x4134: std::memcpy(out, row, 281); return true;
    case 0x413A:
      Ext1ToPipe(*static_cast<const TExt1Record*>(row), *reinterpret_cast<TExt1Data*>(out), codePage);
      return true;
    case 0x4144:
      BankTransferToPipe(*static_cast<const TBankTransfer*>(row), *reinterpret_cast<TBankTransferData*>(out),
                         codePage);
      return true;
    case 0x4147:
      Ext2ToPipe(*static_cast<const TExt2Record*>(row), *reinterpret_cast<TExt2Data*>(out), codePage);
      return true;
    case 0x414B: std::memcpy(out, row, 272); return true;
    case 0x4150: case 0x4152: SpreadRow(*static_cast<const TSpreadRow*>(row), out); return true;
    default: return false;
  }
}

// The clients whose product text names one of these show the position
// summary after the position rows.
bool ShowsPositionSummary(const std::string& productText) {
  for (const char* word : {"korva", "v8.5", "zquant"}) {
    if (productText.find(word) != std::string::npos) return true;
  }
  return false;
}

bool HasConversion(uint16_t requestId) { return ReplyRecordSize(static_cast<uint16_t>(requestId + 1)) != 0; }

// ---- Requests ------------------------------------------------------------------

void OnQryTableReq(TServerManager& manager, const uint8_t* frame) {
  ITradeTab* ledger = manager.plugins().tradeLedger;
  if (ledger == nullptr) return;
  const uint16_t requestId = FrameHeaderOf(frame).ProtocolId;
  char name[21];
  ReadName(frame, 1, name);
  const uint32_t first = ReadBody<uint32_t>(frame, 22);
  const uint32_t count = ReadBody<uint32_t>(frame, 26);
  TDataContainer rows;
  int32_t total = 0;
  ledger->QueryTable(name, static_cast<int32_t>(first), static_cast<int32_t>(count), &rows, &total);
  if (!HasConversion(requestId) || requestId == 0x4116) return;
  const uint16_t answerId = static_cast<uint16_t>(requestId + 1);
  const uint16_t rowSize = ReplyRecordSize(answerId);
  TServerMember* member = manager.member();
  const bool capped = member != nullptr && member->tradeData() != nullptr && member->tradeData()->IsOrderShowCapped();
  const uint32_t perPage = FitPerFrame(rowSize, kRowsPerPage);
  OutFrame out(kTableHead + size_t{rowSize} * perPage);
  const uint32_t rowCount = static_cast<uint32_t>(rows.Count());
  uint32_t next = 0;
  do {
    const uint32_t n = std::min(perPage, rowCount - next);
    out.Answer(manager, frame, answerId, rowSize, 0);
    out.ClearBody(out.room());
    std::memcpy(out.body(), name, sizeof(name));
    Put(out.body(), 21, total);
    Put(out.body(), 25, first);
    Put(out.body(), 29, n);
    {
      // Most rows are the hub's own records, written in place under its lock.
      HubRecordLock lock(member != nullptr ? member->tradeData() : nullptr);
      for (uint32_t i = 0; i < n; ++i) {
        const void* row = rows.At(next + i);
        if (row != nullptr) {
          ConvertRow(requestId, row, out.body() + kTableHead + size_t{rowSize} * i, manager.clientCodePage(), capped);
        }
      }
    }
    next += n;
    out.SetLength(static_cast<uint32_t>(kFrameHeaderSize + kTableHead + size_t{rowSize} * n));
    out.SetMoreFollows(next < rowCount);
    out.Send(manager);
  } while (next < rowCount);

  // Summaries after the rows, for the clients that show them.
  if (requestId == 0x4108 && ShowsPositionSummary(manager.productText())) {
    uint8_t summary[kPositionSummarySize];
    if (ledger->GetPositionSummary(name, summary)) {
      OutFrame extra(21 + kPositionSummarySize);
      extra.Answer(manager, frame, 0x4140, 73, 1);
      std::memcpy(extra.body(), name, sizeof(name));
      std::memcpy(extra.body() + 21, summary, sizeof(summary));
      extra.SetLength(104);
      extra.Send(manager);
    }
  } else if (requestId == 0x411E && manager.newClientFormat() == 0) {
    uint8_t summary[kSelfMatchSummarySize];
    if (ledger->GetSelfMatchSummary(name, summary)) {
      OutFrame extra(21 + kSelfMatchSummarySize);
      extra.Answer(manager, frame, 0x4146, 37, 1);
      std::memcpy(extra.body(), name, sizeof(name));
      std::memcpy(extra.body() + 21, summary, sizeof(summary));
      extra.SetLength(68);
      extra.Send(manager);
    }
  }
}

// Configurations sent over several frames, by the request's sequence.
// Only the trade dispatcher touches it.
PartialGathering<TTableConfigItem> gConfigParts("表格列设置", 8, 4096, std::chrono::seconds(60));

void OnSetTableConfigReq(TServerManager& manager, const uint8_t* frame) {
  ITradeTab* ledger = manager.plugins().tradeLedger;
  if (ledger == nullptr) return;
  const TFrameHeader header = FrameHeaderOf(frame);
  const uint32_t sequence = header.Sequence;
  const bool more = header.MoreFollows != 0;
  char name[21];
  ReadName(frame, 0, name);
  const uint32_t asked = ReadBody<uint32_t>(frame, 21);
  // Only the column records wholly inside the frame are read.
  const uint32_t present = BodySize(frame) > 25 ? (BodySize(frame) - 25) / sizeof(TTableConfigItem) : 0;
  if (asked > present) manager.log().LogFormat("表格列设置记录数 %u 超出帧内 %u，只取帧内记录", asked, present);
  const uint32_t n = std::min(asked, present);
  std::vector<TTableConfigItem> items(n);
  if (n > 0) std::memcpy(items.data(), BodyOf(frame) + 25, n * sizeof(TTableConfigItem));
  std::optional<std::vector<TTableConfigItem>> all = gConfigParts.Add(manager.log(), sequence, std::move(items), more);
  if (!all) return;
  std::vector<const TTableConfigItem*> pointers;
  for (const auto& item : *all) pointers.push_back(&item);
  ledger->SetTableConfig(name, pointers.data(), static_cast<int32_t>(pointers.size()));
}

void OnTableReq4200(TServerManager& manager, const uint8_t* frame) {
  ITradeTab* ledger = manager.plugins().tradeLedger;
  if (ledger == nullptr) return;
  char name[21];
  ReadName(frame, 0, name);
  const uint8_t code = ReadBody<uint8_t>(frame, 21);
  uint8_t info[45] = {};
  const uint8_t result = ledger->TableAction(name, code, info) ? 1 : 0;
  if (code != 2) {
    manager.AnswerResult(frame, result);
    return;
  }
  OutFrame out(sizeof(info));
  out.Answer(manager, frame, 0x4202, sizeof(info), 1);
  std::memcpy(out.body(), info, sizeof(info));
  out.Send(manager);
}

void OnTableOpenReq(TServerManager& manager, const uint8_t* frame, bool modify) {
  ITradeTab* ledger = manager.plugins().tradeLedger;
  if (ledger == nullptr) return;
  auto req = ReadBody<TTableOpenReq>(frame);
  req.TableName[20] = '\0';
  if (!modify) {
    ledger->OpenTable(req);
    return;
  }
  manager.AnswerResult(frame, ledger->ModifyTable(req) ? 1 : 0);
}

void OnTableCloseReq(TServerManager& manager, const uint8_t* frame) {
  if (ITradeTab* ledger = manager.plugins().tradeLedger) {
    char name[21];
    ReadName(frame, 0, name);
    ledger->CloseTable(name);
  }
}

void OnTableExportReq(TServerManager& manager, const uint8_t* frame) {
  if (ITradeTab* ledger = manager.plugins().tradeLedger) {
    char name[21];
    ReadName(frame, 0, name);
    std::vector<char> text(2048);
    ReadBodyBytes(frame, 21, text.data(), text.size());
    text.back() = '\0';
    ledger->ExportTable(name, text.data(), ReadBody<uint8_t>(frame, 2069));
  }
}

void OnQryExchangeStateReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = manager.member();
  if (member == nullptr) return;
  const TFrameHeader header = FrameHeaderOf(frame);
  char filter[21] = {};
  if (header.RecordSize != 0) ReadName(frame, 0, filter);
  member->AnswerExchangeStates(filter, header.Sequence);
}

}  // namespace

// ---- Notifications ----------------------------------------------------------------

int SendTableReset(TServerManager& manager, const char* tableName) {
  OutFrame out(21);
  out.Notice(manager, 0x4006, 21, 1);
  CopyText(reinterpret_cast<char*>(out.body()), 21, tableName, 21);
  out.Send(manager);
  return 0;
}

int SendTableRows(TServerManager& manager, const char* tableName, int32_t kind, IDataContainer* items) {
  const uint32_t count = items != nullptr ? static_cast<uint32_t>(items->Count()) : 0;
  OutFrame out(kRowsHead + size_t{kTableKeySize} * kItemsPerFrame);
  uint32_t next = 0;
  do {
    const uint32_t n = std::min(kItemsPerFrame, count - next);
    out.Notice(manager, 0x4222, kTableKeySize, 1);
    out.ClearBody(out.room());
    CopyText(reinterpret_cast<char*>(out.body()), 21, tableName, 21);
    Put(out.body(), 21, kind);
    Put(out.body(), 25, n);
    for (uint32_t i = 0; i < n; ++i) {
      if (const void* item = items->At(next + i)) {
        std::memcpy(out.body() + kRowsHead + size_t{kTableKeySize} * i, item, kTableKeySize);
      }
    }
    next += n;
    out.SetLength(static_cast<uint32_t>(kFrameHeaderSize + kRowsHead + size_t{kTableKeySize} * n));
    out.SetMoreFollows(next < count);
    out.Send(manager);
  } while (next < count);
  return static_cast<int>(count);
}

bool TradeTableResetCallback(const char* tableName) {
  if (TServerManager* manager = CurrentTradeSide()) SendTableReset(*manager, tableName);
  return true;
}

bool TradeTableRowsCallback(const char* tableName, int32_t kind, IDataContainer* items) {
  if (TServerManager* manager = CurrentTradeSide()) SendTableRows(*manager, tableName, kind, items);
  return true;
}

void RegisterTableRequests(TServerManager& m) {
  RegisterTrade(m, 0x3080, [&m](const uint8_t* f) { OnQryExchangeStateReq(m, f); });
  RegisterTrade(m, 0x4000, [&m](const uint8_t* f) { OnTableOpenReq(m, f, false); });
  RegisterTrade(m, 0x4007, [&m](const uint8_t* f) { OnTableOpenReq(m, f, true); });
  RegisterTrade(m, 0x4004, [&m](const uint8_t* f) { OnTableCloseReq(m, f); });
  RegisterTrade(m, 0x4210, [&m](const uint8_t* f) { OnTableExportReq(m, f); });
  RegisterTrade(m, 0x4002, [&m](const uint8_t* f) { OnSetTableConfigReq(m, f); });
  RegisterTrade(m, 0x4200, [&m](const uint8_t* f) { OnTableReq4200(m, f); });
  for (uint16_t id = 0x4100; id <= 0x4152; ++id) {
    if (HasConversion(id) || id == 0x4116) RegisterTrade(m, id, [&m](const uint8_t* f) { OnQryTableReq(m, f); });
  }
}

}  // namespace servicehost
