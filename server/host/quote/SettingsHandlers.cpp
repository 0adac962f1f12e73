// Settings and spread-configuration requests: the six settings blocks, the
// seven settings lists and the spread definitions kept by SettingsStore.
#include <algorithm>
#include <cstring>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "QuoteHandlers.h"
#include "ServerManager.h"

namespace servicehost {

namespace {

using korvane::kFrameHeaderSize;
using korvane::kSpreadConfigSize;

constexpr uint16_t kBlockSetIds[6] = {0x6000, 0x6010, 0x6020, 0x6030, 0x6040, 0x6600};
// Settings lists by type: save, delete (0: none) and query ids.
constexpr uint16_t kListSaveIds[7] = {0x6070, 0x6080, 0x6090, 0x6050, 0x6060, 0x60B0, 0x60C0};
constexpr uint16_t kListDeleteIds[7] = {0x6072, 0x6082, 0x6092, 0x6052, 0x6062, 0x60B2, 0};
constexpr uint16_t kListQueryIds[7] = {0x6074, 0x6084, 0x6094, 0x6054, 0x6064, 0x60B4, 0x60C2};

// The one-byte acknowledgement of a set, save or delete.
void Acknowledge(TServerManager& manager, const Request& r) {
  uint8_t frame[kFrameHeaderSize + 1] = {};
  manager.BuildFrameHeader(frame, r.frame, korvane::kKindTrade, static_cast<uint16_t>(r.header.ProtocolId + 1), 1, 1,
                           sizeof(frame));
  manager.Send(frame, sizeof(frame), r.header.Channel);
}

// Records of a save or delete copied out of the frame, with a zero byte
// behind the last one so that a name read stays inside the copy.
std::vector<uint8_t> CopyRecords(const Request& r, uint32_t count, uint32_t size) {
  std::vector<uint8_t> records(size_t{count} * size + 1, 0);
  std::memcpy(records.data(), r.body, size_t{count} * size);
  return records;
}

void GetBlock(korvane::ISettingsStore* store, int type, void* out) {
  switch (type) {
    case 0: store->GetBaseTradeCfg(out); break;
    case 1: store->GetFastKeyCfg(out); break;
    case 2: store->GetRiskControlCfg(out); break;
    case 3: store->GetMessageTipCfg(out); break;
    case 4: store->GetAdvancedCfg(out); break;
    default: store->GetBaseQuoteCfg(out); break;
  }
}

// The spread answers go to the registered 'T' channel as notifications with
// the request's record count, error code and records.
void SendSpreadAnswer(TServerManager& manager, const Request& r, uint16_t id, uint16_t recordSize, uint32_t count) {
  OutFrame frame;
  BuildNotification(manager, frame, korvane::kKindQuote, id, recordSize, static_cast<uint16_t>(count));
  korvane::TFrameHeader h = frame.header();
  h.Channel = manager.channels().Get(korvane::kKindTrade);
  h.ErrorCode = r.header.ErrorCode;
  frame.SetHeader(h);
  std::memcpy(frame.body(), r.body, size_t{count} * recordSize);
  SendBuilt(manager, frame, kFrameHeaderSize + count * recordSize);
}

std::string Text(const uint8_t* at, size_t n) {
  const char* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, n - 1));
}

}  // namespace

void RegisterSettingsHandlers(TServerManager& manager, QuoteCallbacks& quote) {
  QuoteSession& session = quote.session();
  TServerManager* m = &manager;
  auto on = [m, &session](uint16_t id, auto body) {
    m->handlers().Register(kSettingsQueue, id, [m, &session, body](const uint8_t* f) {
      korvane::ISettingsStore* store = session.plugins().settingsStore;
      if (store == nullptr) return;
      body(Request(f), store);
    });
  };

  for (int type = 0; type < 6; ++type) {
    const uint32_t size = static_cast<uint32_t>(korvane::kConfigBlockSize[type]);
    // ConfigBlockSetReq: a block shorter than its type's size is refused.
    on(kBlockSetIds[type], [m, type, size](const Request& r, korvane::ISettingsStore* store) {
      if (r.bodySize < size) {
        m->log().LogFormat("协议 0x%04X 配置块长度 %u 不足 %u，请求丢弃", r.header.ProtocolId, r.bodySize, size);
        return;
      }
      store->SetConfigBlock(r.body, type);
      Acknowledge(*m, r);
    });
    // ConfigBlockQryReq.
    on(kBlockSetIds[type] + 2, [m, type, size](const Request& r, korvane::ISettingsStore* store) {
      OutFrame frame;
      m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindTrade, static_cast<uint16_t>(r.header.ProtocolId + 1), 1,
                          static_cast<uint16_t>(size), kFrameHeaderSize + size);
      GetBlock(store, type, frame.body());
      SendBuilt(*m, frame, kFrameHeaderSize + size);
    });
  }

  for (int type = 0; type < 7; ++type) {
    const uint32_t rowSize = static_cast<uint32_t>(korvane::kConfigRowSize[type]);
    // ConfigListSaveReq: whole rows of the list's size, all inside the body.
    on(kListSaveIds[type], [m, type, rowSize](const Request& r, korvane::ISettingsStore* store) {
      if (r.header.RecordSize != rowSize) {
        m->log().LogFormat("协议 0x%04X 记录长度 %u 应为 %u，请求丢弃", r.header.ProtocolId, r.header.RecordSize, rowSize);
        return;
      }
      const int64_t n = CheckedCount(*m, r, 0, rowSize, r.header.RecordCount);
      if (n < 0) return;
      std::vector<uint8_t> rows = CopyRecords(r, static_cast<uint32_t>(n), rowSize);
      store->SetConfigRows(rows.data(), static_cast<int>(n), static_cast<int>(rowSize), type);
      Acknowledge(*m, r);
    });
    // ConfigListReq (delete): name keys of 11, 21 or 101 bytes, or whole rows.
    if (kListDeleteIds[type] != 0) {
      on(kListDeleteIds[type], [m, type, rowSize](const Request& r, korvane::ISettingsStore* store) {
        const uint32_t size = r.header.RecordSize;
        if (size != 11 && size != 21 && size != 101 && size != rowSize) {
          m->log().LogFormat("协议 0x%04X 记录长度 %u 无效，请求丢弃", r.header.ProtocolId, size);
          return;
        }
        const int64_t n = CheckedCount(*m, r, 0, size, r.header.RecordCount);
        if (n < 0) return;
        std::vector<uint8_t> keys = CopyRecords(r, static_cast<uint32_t>(n), size);
        store->DeleteConfigRows(keys.data(), static_cast<int>(n), static_cast<int>(size), type);
        Acknowledge(*m, r);
      });
    }
    // ConfigListQryReq: 500 rows a frame (172 of the 759-byte rows of type 5).
    on(kListQueryIds[type], [m, type, rowSize](const Request& r, korvane::ISettingsStore* store) {
      korvane::TDataContainer rows;
      store->GetConfigRows(&rows, type);
      const uint32_t perFrame = std::min<uint32_t>(500, (korvane::kFrameMaxLength - kFrameHeaderSize) / rowSize);
      const uint32_t n = static_cast<uint32_t>(std::max(rows.Count(), 0));
      std::vector<uint8_t> copy(size_t{n} * rowSize + 1, 0);
      for (uint32_t i = 0; i < n; ++i) {
        if (const void* row = rows.At(i)) std::memcpy(copy.data() + size_t{i} * rowSize, row, rowSize);
      }
      OutFrame frame;
      m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindTrade, static_cast<uint16_t>(r.header.ProtocolId + 1), 0,
                          static_cast<uint16_t>(rowSize), kFrameHeaderSize);
      SendRecordPages(*m, frame, kFrameHeaderSize, copy.data(), n, rowSize, perFrame);
    });
  }

  // SpreadConfigAddReq 0x60A0.
  on(0x60A0, [m, &session](const Request& r, korvane::ISettingsStore* store) {
    const int64_t n = CheckedCount(*m, r, 0, kSpreadConfigSize, r.header.RecordCount);
    if (n < 0) return;
    const QuotePlugins& plugins = session.plugins();
    if (n == 1 && plugins.marketFeed != nullptr && plugins.sharedServices != nullptr) {
      char spreadNo[101];
      r.Text(0, spreadNo, sizeof(spreadNo));
      korvane::TContractDetail detail{};
      if (plugins.marketFeed->GetContractDetails(spreadNo, &detail, 1, false, 'N') > 0) {
        uint32_t param = 0;
        std::memcpy(&param, detail.LegDirect, 4);
        if (std::memcmp(detail.LegQty, r.body + korvane::kSpreadValuesOffset, 32) != 0 ||
            param != r.Read<uint32_t>(korvane::kSpreadParamOffset)) {
          plugins.sharedServices->SpreadConfigChanged(r.body);
        }
      }
    }
    std::vector<uint8_t> records = CopyRecords(r, static_cast<uint32_t>(n), kSpreadConfigSize);
    store->AddSpreads(records.data(), static_cast<int>(n), r.header.MoreFollows == 0);
    SendSpreadAnswer(*m, r, 0x60A1, kSpreadConfigSize, static_cast<uint32_t>(n));
    if (n > 0) {
      int64_t values[4];
      std::memcpy(values, r.body + korvane::kSpreadValuesOffset, sizeof(values));
      m->log().LogFormat("OnDealReqSpreadConfigAdd %s %s %lld-%lld-%lld-%lld",
                         Text(r.body + korvane::kSpreadNameOffset, 600 - korvane::kSpreadNameOffset).c_str(),
                         Text(r.body + korvane::kSpreadTextOffset, kSpreadConfigSize - korvane::kSpreadTextOffset).c_str(),
                         static_cast<long long>(values[0]), static_cast<long long>(values[1]),
                         static_cast<long long>(values[2]), static_cast<long long>(values[3]));
    }
  });

  // SpreadConfigDelReq 0x60A2: 101-byte keys.
  on(0x60A2, [m, &session](const Request& r, korvane::ISettingsStore* store) {
    const int64_t n = CheckedCount(*m, r, 0, 101, r.header.RecordCount);
    if (n < 0) return;
    korvane::ISharedServices* shared = session.plugins().sharedServices;
    for (int64_t i = 0; i < n; ++i) {
      char key[101];
      r.Text(static_cast<uint32_t>(i * 101), key, sizeof(key));
      const bool save = i + 1 == n && r.header.MoreFollows == 0;
      if (store->DeleteSpread(key, save) && shared != nullptr) shared->SpreadConfigChanged(key);
    }
    SendSpreadAnswer(*m, r, 0x60A3, 101, static_cast<uint32_t>(n));
    if (n > 0) m->log().LogFormat("OnDealReqSpreadConfigDel %s", Text(r.body, 101).c_str());
  });

  // SpreadConfigGetReq 0x60A4: 50 definitions a frame.
  on(0x60A4, [m](const Request& r, korvane::ISettingsStore* store) {
    const int count = std::max(store->GetSpreadCount(), 0);
    std::vector<uint8_t> spreads(size_t(count) * kSpreadConfigSize + 1, 0);
    const int n = count > 0 ? std::clamp(store->GetSpreads(spreads.data(), count), 0, count) : 0;
    m->log().LogFormat("OnDealReqSpreadConfigGet %d", n);
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindTrade, 0x60A5, 0, kSpreadConfigSize, kFrameHeaderSize);
    SendRecordPages(*m, frame, kFrameHeaderSize, spreads.data(), static_cast<uint32_t>(n), kSpreadConfigSize, 50);
  });
}

}  // namespace servicehost
