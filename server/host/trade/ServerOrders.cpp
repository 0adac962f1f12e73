// Server-side order requests: cloud, stop-loss, strategy and spread orders
// and the order checks, converted where needed and handed to SharedServices,
// which keeps and runs them; ServiceHost answers what SharedServices returned.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/StrategyOrderRecords.h>

#include "ExtendedConvert.h"
#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "PluginBinding.h"

namespace servicehost {

using namespace korvane;

namespace {

constexpr uint32_t kStopLossReqSize = 441;  // ClientLink sends 440: the last byte reads as 0
constexpr uint32_t kOrderCheckReqSize = 447;
constexpr uint32_t kOrderInsertExReqSize = 437;
constexpr uint32_t kAutoOrderPage = 50;
constexpr uint32_t kAutoOrderRecord = 450;

ISharedServices* Shared(TServerManager& manager) {
  TServerMember* member = manager.member();
  return member != nullptr ? member->sharedApi() : nullptr;
}

// The usual answer: the result at 0 of a 205-byte record.
void AnswerServerRsp(TServerManager& manager, const uint8_t* request, uint16_t answerId, int32_t result) {
  OutFrame out(sizeof(TServerRsp));
  out.Answer(manager, request, answerId, sizeof(TServerRsp), 1);
  std::memcpy(out.body(), &result, 4);
  out.Send(manager);
}

// The answer that echoes the request and adds SharedServices' result and
// text; for results 0 and 2 the adjusted order values replace the echoed ones.
void AnswerOrderCheck(TServerManager& manager, const uint8_t* request, uint16_t answerId,
                      const std::vector<uint8_t>& body, int32_t result, const char (&text)[201],
                      const TOrderCheckValues& values, size_t orderOffset) {
  const size_t size = body.size() + 4 + 201;
  OutFrame out(size);
  out.Answer(manager, request, answerId, static_cast<uint16_t>(size), 1);
  uint8_t* p = out.body();
  std::memcpy(p, body.data(), body.size());
  std::memcpy(p + body.size(), &result, 4);
  CopyText(reinterpret_cast<char*>(p + body.size() + 4), 201, text, sizeof(text));
  if (result == 0 || result == 2) {
    p[orderOffset + 167] = static_cast<uint8_t>(values.Direct);
    p[orderOffset + 168] = static_cast<uint8_t>(values.Offset);
    std::memcpy(p + orderOffset + 170, &values.OrderPrice, 8);
    std::memcpy(p + orderOffset + 178, &values.OrderQty, 4);
  }
  out.Send(manager);
}

TOrderInsert HubOrder(const uint8_t* requestBytes) {
  TOrderInsertReq req;
  std::memcpy(&req, requestBytes, sizeof(req));
  TOrderInsert order{};
  PipeToOrder(req, order);
  return order;
}

void OnCloudOrderInsertReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  const auto row = ReadBody<TOrderData>(frame);
  TOrder order{};
  PipeToOrderState(row, order);
  AnswerServerRsp(manager, frame, 0x6107, shared.CloudOrderInsert(&order));
}

void OnCloudOrderCancelReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  TServerMember* member = manager.member();
  const TOrder* order = member != nullptr && member->tradeData() != nullptr
                            ? member->tradeData()->GetOrder(ReadBody<uint32_t>(frame))
                            : nullptr;
  // An order the hub does not know is not handed to SharedServices.
  AnswerServerRsp(manager, frame, 0x6109, order != nullptr ? shared.CloudOrderCancel(order) : 0);
}

void OnStopLossInsertReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  std::vector<uint8_t> body(kStopLossReqSize);
  ReadBodyBytes(frame, 0, body.data(), body.size());
  const TOrderInsert order = HubOrder(body.data() + 1);
  char text[201] = {};
  TOrderCheckValues values{};
  const int32_t result = shared.StopLossInsert(&order, body.data() + 358, At<double>(body.data(), 430), text,
                                               &values, body[439], body[440]);
  text[200] = '\0';
  AnswerOrderCheck(manager, frame, 0x610B, body, result, text, values, 1);
}

void OnOrderCheckReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  std::vector<uint8_t> body(kOrderCheckReqSize);
  ReadBodyBytes(frame, 0, body.data(), body.size());
  const TOrderInsert order = HubOrder(body.data());
  char text[201] = {};
  TOrderCheckValues values{};
  const int32_t result =
      shared.OrderCheck(&order, body.data() + 357, At<double>(body.data(), 439), text, &values,
                        At<int32_t>(body.data(), 429), At<int32_t>(body.data(), 433), body[437], body[438]);
  text[200] = '\0';
  AnswerOrderCheck(manager, frame, 0x6154, body, result, text, values, 0);
}

void OnOrderInsertExReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  std::vector<uint8_t> body(kOrderInsertExReqSize);
  ReadBodyBytes(frame, 0, body.data(), body.size());
  TOrderInsert order = HubOrder(body.data());
  TServerResult answer{};
  const bool done = shared.OrderInsertEx(&order, &answer, body.data() + 357, At<int32_t>(body.data(), 429),
                                         At<int32_t>(body.data(), 433));
  OutFrame out(642);
  out.Answer(manager, frame, 0x6151, 642, 1);
  uint8_t* p = out.body();
  std::memcpy(p, body.data(), body.size());
  const int32_t code = done ? answer.Code : 0;
  std::memcpy(p + 437, &code, 4);
  Utf16ToUtf8(reinterpret_cast<char*>(p + 441), 201, answer.Text, 101);
  p[144] = static_cast<uint8_t>(order.OrderType);
  std::memcpy(p + 170, &order.OrderPrice, 8);
  out.Send(manager);
}

void OnBatchGroupClearReq(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  uint8_t body[23];
  ReadBodyBytes(frame, 0, body, sizeof(body));
  const char code = static_cast<char>(body[21]);
  if (code != 'B') {
    std::vector<uint8_t> whole(BodySize(frame) + 1, 0);
    ReadBodyBytes(frame, 0, whole.data(), BodySize(frame));
    shared.BatchGroupClear(code, whole.data(), body[22]);
    return;
  }
  char group[21];
  std::memcpy(group, body, 20);
  group[20] = '\0';
  std::string members;
  if (ISettingsStore* store = manager.plugins().settingsStore) {
    TDataContainer rows;
    store->GetConfigRows(&rows, 5);
    constexpr size_t kRow = 759, kMembers = 89, kMember = 67;
    for (int i = 0; i < rows.Count(); ++i) {
      const auto* row = static_cast<const uint8_t*>(rows.At(static_cast<uint32_t>(i)));
      if (row == nullptr || std::strncmp(reinterpret_cast<const char*>(row), group, 21) != 0) continue;
      // Only the members that lie inside the row are read.
      const uint32_t count = std::min<uint32_t>(At<uint32_t>(row, 85), (kRow - kMembers) / kMember);
      for (uint32_t k = 0; k < count; ++k) {
        members += members.empty() ? "^" : "";
        members += FieldText(*reinterpret_cast<const char(*)[kMember]>(row + kMembers + k * kMember));
        members += "^";
      }
      break;
    }
  }
  if (members.empty()) {
    manager.log().WriteLog("批量下单一键清仓无效组号");
    return;
  }
  shared.BatchGroupClear(code, members.c_str(), body[22]);
}

// Paged answers of 450-byte records: each page is asked after the key at
// offset 202 of the previous page's last record; an empty page ends it.
void OnAutoOrderQuery(TServerManager& manager, const uint8_t* frame, ISharedServices& shared, bool filtered) {
  std::vector<uint8_t> body(102);
  ReadBodyBytes(frame, 0, body.data(), body.size());
  const uint16_t answerId = filtered ? 0x621F : 0x621D;
  std::string key;
  for (;;) {
    const void* page[kAutoOrderPage] = {};
    const int32_t got = filtered ? shared.AutoOrderQry621E(body.data(), key.c_str(), page, kAutoOrderPage, body[101])
                                 : shared.AutoOrderQry621C(key.c_str(), page, kAutoOrderPage);
    const uint32_t n = got > 0 ? std::min<uint32_t>(static_cast<uint32_t>(got), kAutoOrderPage) : 0;
    if (n == 0 || page[n - 1] == nullptr) return;
    OutFrame out(size_t{kAutoOrderRecord} * n);
    out.Answer(manager, frame, answerId, kAutoOrderRecord, static_cast<uint16_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
      if (page[i] != nullptr) std::memcpy(out.body() + size_t{kAutoOrderRecord} * i, page[i], kAutoOrderRecord);
    }
    out.Send(manager);
    const char* next = static_cast<const char*>(page[n - 1]) + 202;
    std::string nextKey(next, strnlen(next, 21));
    if (n < kAutoOrderPage || nextKey == key) return;
    key = nextKey;
  }
}

TPosition PositionKey(const char* userNo, const char* sign, const char* contractText) {
  TPosition key{};
  TLegSignKey leg{};
  ContractTextToLegKey("", contractText, leg);
  key.Contract = leg.Key;
  CopyText(key.UserNo, sizeof(key.UserNo), userNo, 21);
  if (sign != nullptr) CopyText(key.Sign, sizeof(key.Sign), sign, 21);
  return key;
}

void OnAutoOrder6232(TServerManager& manager, const uint8_t* frame, ISharedServices& shared, bool second) {
  uint8_t body[122];
  ReadBodyBytes(frame, 0, body, sizeof(body));
  body[20] = body[121] = '\0';
  const TPosition key = PositionKey(reinterpret_cast<const char*>(body), nullptr,
                                    reinterpret_cast<const char*>(body + 21));
  const int32_t result = second ? shared.AutoOrder6234(&key) : shared.AutoOrder6232(&key);
  AnswerServerRsp(manager, frame, second ? 0x6235 : 0x6233, result);
}

void OnAutoOrder6238(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  uint8_t body[145];
  ReadBodyBytes(frame, 0, body, sizeof(body));
  body[20] = body[41] = body[142] = '\0';
  TPosition key = PositionKey(reinterpret_cast<const char*>(body), reinterpret_cast<const char*>(body + 21),
                              reinterpret_cast<const char*>(body + 42));
  key.Direct = static_cast<char>(body[143]);
  key.Hedge = static_cast<char>(body[144]);
  TDataContainer records;
  shared.AutoOrder6238(&records, &key);
  ListAnswer answer(manager, frame, 0x6239, 61, 500);
  for (int i = 0; i < records.Count(); ++i) {
    answer.Visit();
    if (const void* record = records.At(static_cast<uint32_t>(i))) std::memcpy(answer.Append(), record, 61);
  }
  answer.Finish();
}

// The keys of a strategy-order request sent over several frames.
struct AutoOrderKeys {
  uint32_t sequence = 0;
  std::vector<TContractKey> keys;
};

void OnAutoOrder6236(const uint8_t* frame, ISharedServices& shared, AutoOrderKeys& pending) {
  const TFrameHeader header = FrameHeaderOf(frame);
  const uint32_t sequence = header.Sequence;
  const bool more = header.MoreFollows != 0;
  if (sequence != pending.sequence) {
    pending.keys.clear();
    pending.sequence = sequence;
  }
  const auto body = ReadBody<TAutoOrder6236Body>(frame);
  const uint16_t stride = header.RecordSize;
  const uint32_t n = AutoOrder6236KeysPresent(body.KeyCount, BodySize(frame), stride);
  for (uint32_t i = 0; i < n; ++i) {
    pending.keys.push_back(ReadBody<TContractKey>(frame, AutoOrder6236KeyOffset(i, stride)));
  }
  if (more) return;
  TAutoOrder6236Head head{};
  head.HeadKey = body.HeadKey;
  head.KeyCount = static_cast<uint32_t>(pending.keys.size());
  shared.AutoOrder6236(&head, pending.keys.data());
  pending.keys.clear();
}

void OnSpreadOrderInsert(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  const auto order = ReadBody<TSpreadOrder>(frame);
  TSpreadOrderRecord record{};
  PipeToSpreadOrder(order, record);
  const int32_t result = shared.SpreadOrderInsert(&record, order.AutoOffset);
  OutFrame out(209);
  out.Answer(manager, frame, 0x6251, 209, 1);
  std::memcpy(out.body(), &result, 4);
  out.Send(manager);
}

void OnSpreadOrderList(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  char text[21];
  ReadBodyBytes(frame, 0, text, sizeof(text));
  text[20] = '\0';
  TSpreadOrderRecord key{};
  const void* keyArg = nullptr;
  ListAnswer answer(manager, frame, 0x6256, sizeof(TSpreadOrderData), kAutoOrderPage);
  for (;;) {
    const void* page[kAutoOrderPage] = {};
    const int32_t got = text[0] != '\0' ? shared.SpreadOrderListByText(keyArg, page, kAutoOrderPage, text)
                                        : shared.SpreadOrderList(keyArg, page, kAutoOrderPage);
    const uint32_t n = got > 0 ? std::min<uint32_t>(static_cast<uint32_t>(got), kAutoOrderPage) : 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (page[i] == nullptr) continue;
      SpreadOrderToPipe(*static_cast<const TSpreadOrderRecord*>(page[i]),
                        *reinterpret_cast<TSpreadOrderData*>(answer.Append()));
    }
    if (n < kAutoOrderPage || page[n - 1] == nullptr) break;
    key = *static_cast<const TSpreadOrderRecord*>(page[n - 1]);
    keyArg = &key;
    answer.Visit();
  }
  answer.Finish();
}

void OnSpreadOrderQry(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  TSpreadOrderRecord record{};
  TDataContainer legs;
  const int32_t result = shared.SpreadOrderQry(ReadBody<uint32_t>(frame), &record, &legs);
  OutFrame head(sizeof(TSpreadOrderData));
  head.Answer(manager, frame, 0x6261, sizeof(TSpreadOrderData), 1);
  SpreadOrderToPipe(record, *reinterpret_cast<TSpreadOrderData*>(head.body()));
  head.SetErrorCode(result);
  head.Send(manager);
  ListAnswer answer(manager, frame, 0x6262, 220, 200);
  for (int i = 0; i < legs.Count(); ++i) {
    answer.Visit();
    if (const void* leg = legs.At(static_cast<uint32_t>(i))) std::memcpy(answer.Append(), leg, 220);
  }
  answer.Finish();
}

void On6560(TServerManager& manager, const uint8_t* frame, ISharedServices& shared) {
  std::vector<uint8_t> body(std::max<uint32_t>(BodySize(frame), 42) + 1, 0);
  ReadBodyBytes(frame, 0, body.data(), body.size() - 1);
  char a[21], b[21];
  std::memcpy(a, body.data(), 21);
  std::memcpy(b, body.data() + 21, 21);
  a[20] = b[20] = '\0';
  const int32_t result = shared.Op6560(a, b, body.data() + 42);
  OutFrame out(46);
  out.Answer(manager, frame, 0x6561, 46, 1, kKindQuote);
  std::memcpy(out.body(), a, 21);
  std::memcpy(out.body() + 21, b, 21);
  std::memcpy(out.body() + 42, &result, 4);
  out.Send(manager);
}

using SharedHandler = std::function<void(TServerManager&, const uint8_t*, ISharedServices&)>;

void Register(TServerManager& m, uint16_t id, SharedHandler handler) {
  RegisterTrade(m, id, [&m, handler = std::move(handler)](const uint8_t* f) {
    if (ISharedServices* shared = Shared(m)) handler(m, f, *shared);
  });
}

// A request of a fixed size whose body goes to SharedServices whole.
std::vector<uint8_t> BodyOfSize(const uint8_t* frame, size_t size) {
  std::vector<uint8_t> body(std::max<size_t>(size, BodySize(frame)), 0);
  ReadBodyBytes(frame, 0, body.data(), body.size());
  return body;
}

}  // namespace

void RegisterServerOrders(TServerManager& m) {
  Register(m, 0x6106, OnCloudOrderInsertReq);
  Register(m, 0x6108, OnCloudOrderCancelReq);
  Register(m, 0x610A, OnStopLossInsertReq);
  Register(m, 0x6112, OnBatchGroupClearReq);
  Register(m, 0x6130, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6131, static_cast<uint8_t>(s.Op6130(ReadBody<uint32_t>(f))));
  });
  Register(m, 0x6132, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6133, static_cast<uint8_t>(s.Op6132(ReadBody<uint32_t>(f))));
  });
  Register(m, 0x6150, OnOrderInsertExReq);
  Register(m, 0x6153, OnOrderCheckReq);
  // Answered also without SharedServices.
  RegisterTrade(m, 0x6200, [&m](const uint8_t* f) {
    ISharedServices* shared = Shared(m);
    const uint32_t rights = shared != nullptr ? shared->FunctionRights() : 0;
    OutFrame out(4);
    out.Answer(m, f, 0x6201, 4, 1);
    std::memcpy(out.body(), &rights, 4);
    out.Send(m);
  });
  Register(m, 0x6210, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6211, s.AutoOrder6210(BodyOfSize(f, 202).data()));
  });
  struct IdOp {
    uint16_t id, answer;
    int32_t kind;
    bool op23;
  };
  for (const IdOp& op : {IdOp{0x6212, 0x6213, 0, false}, IdOp{0x6214, 0x6215, 0, true},
                         IdOp{0x6258, 0x6259, 2, false}, IdOp{0x625A, 0x625B, 2, true}}) {
    Register(m, op.id, [op](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
      const auto body = BodyOfSize(f, 25);
      const uint32_t id = ReadBody<uint32_t>(f, 21);
      AnswerServerRsp(mm, f, op.answer,
                      op.op23 ? s.AutoOrderOp23(id, op.kind, body.data()) : s.AutoOrderOp22(id, op.kind, body.data()));
    });
  }
  Register(m, 0x6216, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6217, s.AutoOrder6216(BodyOfSize(f, 206).data()));
  });
  Register(m, 0x6218, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6219, s.AutoOrder6218(ReadBody<uint32_t>(f, 21), 0, BodyOfSize(f, 25).data()));
  });
  Register(m, 0x621A, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x621B, s.AutoOrder621A(ReadBody<uint32_t>(f), 0));
  });
  Register(m, 0x621C, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) { OnAutoOrderQuery(mm, f, s, false); });
  Register(m, 0x621E, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) { OnAutoOrderQuery(mm, f, s, true); });
  for (const auto& [id, answer, kind] : {std::tuple<uint16_t, uint16_t, int32_t>{0x6221, 0x6222, 0},
                                         std::tuple<uint16_t, uint16_t, int32_t>{0x625C, 0x625D, 2}}) {
    Register(m, id, [answer, kind](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
      s.AutoOrderOp15(ReadBody<uint32_t>(f), ReadBody<int64_t>(f, 4), ReadBody<uint32_t>(f, 12), kind);
      AnswerServerRsp(mm, f, answer, 0);
    });
  }
  Register(m, 0x6230, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    uint8_t record[396] = {};
    ReadBodyBytes(f, 0, record, 189);
    record[189] = 1;
    const int32_t value = ReadBody<int32_t>(f, 189);
    std::memcpy(record + 193, &value, 4);
    s.AutoOrder6230(record);
    AnswerServerRsp(mm, f, 0x6231, 0);
  });
  Register(m, 0x6232, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) { OnAutoOrder6232(mm, f, s, false); });
  Register(m, 0x6234, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) { OnAutoOrder6232(mm, f, s, true); });
  auto keys = std::make_shared<AutoOrderKeys>();  // served by the one settings dispatcher
  Register(m, 0x6236, [keys](TServerManager&, const uint8_t* f, ISharedServices& s) { OnAutoOrder6236(f, s, *keys); });
  Register(m, 0x6238, OnAutoOrder6238);
  for (const auto& [id, answer] : {std::pair<uint16_t, uint16_t>{0x623A, 0x623B}, {0x623C, 0x623D}, {0x623E, 0x623F}}) {
    Register(m, id, [id = id, answer = answer](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
      const auto body = BodyOfSize(f, 0);
      if (id == 0x623A) s.AutoOrder623A(body.data());
      if (id == 0x623C) s.AutoOrder623C(body.data());
      if (id == 0x623E) s.AutoOrder623E(body.data());
      AnswerServerRsp(mm, f, answer, 0);
    });
  }
  Register(m, 0x6250, OnSpreadOrderInsert);
  Register(m, 0x6253, [](TServerManager& mm, const uint8_t* f, ISharedServices& s) {
    AnswerServerRsp(mm, f, 0x6254, s.SpreadOrderCancel(ReadBody<uint32_t>(f)));
  });
  Register(m, 0x6255, OnSpreadOrderList);
  Register(m, 0x6260, OnSpreadOrderQry);
  Register(m, 0x6560, On6560);
}

}  // namespace servicehost
