// Condition orders and the requests forwarded to SharedServices on the
// settings-and-strategy queue: the three condition-order requests and 0x6580
// are answered, the others are handed over with no answer.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "QuoteHandlers.h"
#include "ServerCallbacks.h"
#include "ServerManager.h"
#include "records/ExtendedConvert.h"
#include "records/TradeConvert.h"

namespace servicehost {

namespace {

using korvane::kFrameHeaderSize;

// Most ids one 0x6101 frame holds behind its 209-byte head.
constexpr uint32_t kMaxConditionIds = (korvane::kFrameMaxLength - kFrameHeaderSize - 209) / 4;

// UTF-16 units up to the first zero (at most `units`), each unit encoded on
// its own, cut at a whole character to at most `limit` bytes.
std::string UnitsToUtf8(const char16_t* text, size_t units, size_t limit) {
  std::string out;
  for (size_t i = 0; i < units && text[i] != u'\0'; ++i) {
    const uint32_t u = text[i];
    char bytes[3];
    size_t n;
    if (u < 0x80) {
      bytes[0] = static_cast<char>(u);
      n = 1;
    } else if (u < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (u >> 6));
      bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
      n = 2;
    } else {
      bytes[0] = static_cast<char>(0xE0 | (u >> 12));
      bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
      n = 3;
    }
    if (out.size() + n > limit) break;
    out.append(bytes, n);
  }
  return out;
}

void AnswerInt(TServerManager& manager, const Request& r, uint16_t id, uint16_t recordSize, int32_t value) {
  OutFrame frame;
  manager.BuildFrameHeader(frame.data(), r.frame, korvane::kKindTrade, id, 1, recordSize, kFrameHeaderSize + recordSize);
  std::memcpy(frame.body(), &value, 4);
  SendBuilt(manager, frame, kFrameHeaderSize + recordSize);
}


}  // namespace

void RegisterServerRequestHandlers(TServerManager& manager, QuoteCallbacks& quote) {
  QuoteSession& session = quote.session();
  TServerManager* m = &manager;
  // Every QuoteCallbacks is the quote part of the manager's ServerCallbacks,
  // whose strategy-notice part SharedServices calls back through.
  korvane::ICommonInteractStrategy* strategyCallback = static_cast<ServerCallbacks*>(&quote);

  auto on = [m, &session](uint16_t id, auto body) {
    m->handlers().Register(kSettingsQueue, id, [m, &session, body](const uint8_t* f) {
      korvane::ISharedServices* shared = session.plugins().sharedServices;
      if (shared == nullptr) return;
      body(Request(f), shared);
    });
  };

  // ConditionOrderInsertReq 0x6100.
  on(0x6100, [m](const Request& r, korvane::ISharedServices* shared) {
    korvane::TOrderInsert order{};
    korvane::PipeToOrder(r.Read<korvane::TOrderInsertReq>(), order);
    const std::vector<uint8_t> body = RequestBody(r, 429);
    korvane::TServerResult result{};
    korvane::TVecInt ids;
    shared->ConditionOrderInsert(&order, &result, &ids, body.data() + 357);
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindTrade, 0x6101, 1, 213, kFrameHeaderSize + 209);
    korvane::TConditionInsertRspHead head{};
    head.Result = result.Code;
    const std::string message = UnitsToUtf8(result.Text, 101, 200);
    std::memcpy(head.Message, message.data(), message.size());
    uint32_t n = static_cast<uint32_t>(std::max(ids.Count(), 0));
    if (n > kMaxConditionIds) {
      m->log().LogFormat("OnConditionOrderInsertReq 编号 %u 个，应答只带 %u 个", n, kMaxConditionIds);
      n = kMaxConditionIds;
    }
    head.IdCount = n;
    std::memcpy(frame.body(), &head, sizeof(head));
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t id = ids.At(i);
      std::memcpy(frame.body() + 209 + 4 * i, &id, 4);
    }
    SendBuilt(*m, frame, kFrameHeaderSize + 209 + 4 * n, "SendAsync fail");
  });

  // ConditionOrderModifyReq 0x6102.
  on(0x6102, [m](const Request& r, korvane::ISharedServices* shared) {
    korvane::TOrderModify modify{};
    korvane::PipeToOrder(r.Read<korvane::TOrderInsertReq>(), modify.Insert);
    modify.OrderId = r.Read<int32_t>(357);
    const uint8_t result = shared->ConditionOrderModify(&modify);
    AnswerInt(*m, r, 0x6103, 213, result);
  });

  // ConditionOrderDeleteReq 0x6104: an id count beyond the body is refused.
  on(0x6104, [m](const Request& r, korvane::ISharedServices* shared) {
    const uint32_t count = r.Read<uint32_t>(21);
    if (r.bodySize < 25 || CheckedCount(*m, r, 25, 4, count) < 0) return;
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < count; ++i) ids.insert(r.Read<int32_t>(25 + 4 * i));
    const std::vector<uint8_t> body = RequestBody(r, 25);
    const uint8_t result = shared->ConditionOrderDelete(&ids, body.data());
    AnswerInt(*m, r, 0x6105, 205, result);
  });

  on(0x610E, [](const Request& r, korvane::ISharedServices* shared) { shared->SetServerFlag(r.Read<uint8_t>(0)); });
  on(0x6110, [](const Request& r, korvane::ISharedServices* shared) {
    korvane::TPosition position{};
    korvane::PipeToPosition(r.Read<korvane::TPositionData>(), position);
    uint8_t out[102] = {};
    shared->StopOrderInsert(&position, out, r.Read<uint8_t>(457));
  });
  on(0x6120, [strategyCallback](const Request& r, korvane::ISharedServices* shared) {
    uint8_t out[102] = {};
    shared->Op6120(r.Read<uint32_t>(0), out, r.Read<uint32_t>(4), strategyCallback);
  });
  on(0x6140, [](const Request& r, korvane::ISharedServices* shared) { shared->Op6140(RequestBody(r, 0).data()); });
  on(0x6157, [](const Request& r, korvane::ISharedServices* shared) {
    shared->QuickOperation(r.Read<uint32_t>(0), RequestText(r, 4, 20).c_str(), RequestText(r, 25, 100).c_str());
  });
  on(0x6580, [m](const Request& r, korvane::ISharedServices* shared) {
    uint8_t frame[kFrameHeaderSize + 1] = {};
    m->BuildFrameHeader(frame, r.frame, korvane::kKindTrade, 0x6581, 1, 1, sizeof(frame));
    shared->Op6580(RequestBody(r, 165).data());
    m->Send(frame, sizeof(frame), r.header.Channel, "SendAsync fail");
  });

  // Served inside the dispatcher, no answers.
  auto eachRecord = [m](const Request& r, auto call) {
    const uint32_t size = r.header.RecordSize;
    if (size == 0) return;
    const int64_t n = CheckedCount(*m, r, 0, size, r.header.RecordCount);
    for (int64_t i = 0; i < n; ++i) {
      std::vector<uint8_t> record(size_t{size} + 1, 0);
      std::memcpy(record.data(), r.body + i * size, size);
      call(record.data(), i + 1 == n);
    }
  };
  on(0x6241, [eachRecord](const Request& r, korvane::ISharedServices* shared) {
    eachRecord(r, [shared](const uint8_t* record, bool last) { shared->Op6241(record, last); });
  });
  on(0x6243, [eachRecord](const Request& r, korvane::ISharedServices* shared) {
    eachRecord(r, [shared](const uint8_t* record, bool) { shared->Op6243(record); });
  });
  on(0x6263, [](const Request& r, korvane::ISharedServices* shared) {
    korvane::TSpreadRow row{};
    korvane::PipeToSpreadRow(r.Read<korvane::TSpreadRowData>(), row);
    shared->Op6263(&row);
  });
  on(0x6265, [](const Request& r, korvane::ISharedServices* shared) {
    korvane::TSpreadRow row{};
    korvane::PipeToSpreadRow(r.Read<korvane::TSpreadRowData>(), row);
    shared->Op6265(&row);
  });
  on(0x6500, [](const Request& r, korvane::ISharedServices* shared) {
    shared->Op6500(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 20).c_str(), RequestText(r, 42, 100).c_str(), r.Read<uint8_t>(143));
  });
  on(0x6503, [](const Request&, korvane::ISharedServices* shared) { shared->Op6503(); });
  on(0x6510, [](const Request& r, korvane::ISharedServices* shared) { shared->Op6510(RequestBody(r, 0).data()); });
  on(0x6513, [](const Request&, korvane::ISharedServices* shared) { shared->Op6513(); });
  on(0x6520, [](const Request& r, korvane::ISharedServices* shared) {
    shared->Op6520(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 20).c_str(), RequestText(r, 42, 100).c_str(), r.Read<uint8_t>(143),
                   r.Read<uint8_t>(144));
  });
  on(0x6523, [](const Request&, korvane::ISharedServices* shared) { shared->Op6523(); });
  on(0x6530, [](const Request& r, korvane::ISharedServices* shared) {
    shared->Op6530(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 20).c_str(), RequestText(r, 42, 20).c_str(), RequestText(r, 63, 100).c_str(),
                   r.Read<uint8_t>(164), r.Read<int32_t>(165));
  });
  on(0x6533, [](const Request& r, korvane::ISharedServices* shared) { shared->Op6533(RequestBody(r, 0).data()); });
  // The head (user, sign, count) and then the contracts, one text in each
  // 101-byte item; SharedServices reads all n items from the body.
  on(0x6540, [m](const Request& r, korvane::ISharedServices* shared) {
    constexpr uint32_t kItemsAt = 46, kItemSize = 101;
    const int32_t n = r.Read<int32_t>(42);
    if (n < 0 || r.RecordsPresent(kItemsAt, kItemSize) < uint32_t(n)) {
      m->log().LogFormat("0x6540 %d 个合约超出请求体 %u 字节，已拒绝", n, r.bodySize);
      return;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (std::memchr(r.body + kItemsAt + kItemSize * uint32_t(i), 0, kItemSize) == nullptr) {
        m->log().LogFormat("0x6540 第 %d 个合约没有结尾，已拒绝", i + 1);
        return;
      }
    }
    const char* items = n > 0 ? reinterpret_cast<const char*>(r.body + kItemsAt) : "";
    shared->Op6540(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 20).c_str(), items, n);
  });
  on(0x6543, [](const Request& r, korvane::ISharedServices* shared) {
    shared->Op6543(RequestText(r, 46, 100).c_str(), r.Read<int32_t>(42));
  });
  on(0x6550, [](const Request& r, korvane::ISharedServices* shared) { shared->Op6550(r.Read<int32_t>(0)); });
  on(0x6552, [](const Request& r, korvane::ISharedServices* shared) { shared->Op6552(r.Read<int32_t>(0)); });
  on(0x6570, [](const Request&, korvane::ISharedServices* shared) { shared->Op6570(); });
  on(0x6572, [](const Request&, korvane::ISharedServices* shared) { shared->Op6572(); });
  on(0x6800, [](const Request& r, korvane::ISharedServices* shared) {
    uint8_t bytes[16] = {};
    if (r.bodySize > 4) std::memcpy(bytes, r.body + 4, std::min<uint32_t>(16, r.bodySize - 4));
    shared->Op6800(r.Read<int32_t>(0), bytes, r.Read<int32_t>(20));
  });
  for (int kind = 0; kind < 3; ++kind) {
    on(static_cast<uint16_t>(0x6802 + 2 * kind), [kind](const Request& r, korvane::ISharedServices* shared) {
      shared->Op6802(0, kind, RequestBody(r, 0).data());
    });
  }
}

}  // namespace servicehost
