// SharedServices for ClientLink's strategy-order tests: answers the calls a
// real ServiceHost makes for condition, automatic and spread orders, the
// order checks and the function rights, and appends one line per call to
// the trace file (KORVANE_TRADE_TRACE). Op6120(a, ...) pushes the rights
// word a back through the strategy callback, which is how a test makes the
// server push 0x6202.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/StrategyOrderRecords.h>
#include <korvane/TradeApi.h>

#include "FakeTrace.h"
#include "StrategyFakeStubs.h"

namespace {

using namespace korvane;
using tradefake::Hex;
using tradefake::Trace;

constexpr std::uint32_t kRights = 0x00A5C3E1;
constexpr int kSpreadLegs = 250;  // two 0x6262 frames: 200 and 50
constexpr std::size_t kLegSize = 220;

std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

class Api : public stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (category == kInteractStrategy) strategy_ = static_cast<ICommonInteractStrategy*>(callback);
    return true;
  }

  std::int32_t ConditionOrderInsert(const TOrderInsert* order, TServerResult* out, TVecInt* ids,
                                    const void* conditionPart) override {
    Trace("SharedServices ConditionOrderInsert %s %s %c %c %g %d %s", Field(order->UserNo, 21).c_str(),
          Field(order->Contract.ContractNo1, 11).c_str(), order->Direct, order->Offset, order->OrderPrice,
          order->OrderQty, Hex(conditionPart, 72).c_str());
    out->Code = 0;
    ids->Add(11);
    ids->Add(12);
    return 0;
  }
  std::uint8_t ConditionOrderModify(const TOrderModify* order) override {
    Trace("SharedServices ConditionOrderModify %d", order->OrderId);
    return 1;
  }
  std::uint8_t ConditionOrderDelete(const std::set<std::int32_t>* ids, const void* body) override {
    std::string list;
    for (int id : *ids) list += " " + std::to_string(id);
    Trace("SharedServices ConditionOrderDelete %s%s", Field(static_cast<const char*>(body), 21).c_str(), list.c_str());
    return 1;
  }
  std::uint32_t FunctionRights() override {
    Trace("SharedServices FunctionRights");
    return kRights;
  }
  std::int32_t Op6120(std::uint32_t a, void* out102, std::uint32_t b, ICommonInteractStrategy* callback) override {
    Trace("SharedServices Op6120 %u %u", a, b);
    if (callback != nullptr) callback->OnFunctionRights(static_cast<std::int32_t>(a));
    return 0;
  }
  std::int32_t AutoOrder6210(const void* body) override {
    Trace("SharedServices AutoOrder6210 %s", Hex(body, 202).c_str());
    return 0;
  }
  std::int32_t AutoOrder6236(const void* head, const TContractKey* keys) override {
    TAutoOrder6236Head h;
    std::memcpy(&h, head, sizeof h);
    std::string line = "SharedServices AutoOrder6236 " + Field(h.HeadKey.ExchangeNo, 11) + "|" +
                       Field(h.HeadKey.CommodityNo, 11) + "|" + Field(h.HeadKey.ContractNo1, 11) + " " +
                       Hex(h.Reserved, sizeof h.Reserved) + " " + std::to_string(h.KeyCount);
    for (std::uint32_t i = 0; i < h.KeyCount; ++i) line += " " + Field(keys[i].ContractNo1, 11);
    Trace("%s", line.c_str());
    return 0;
  }
  std::int32_t SpreadOrderCancel(std::uint32_t id) override {
    Trace("SharedServices SpreadOrderCancel %u", id);
    return 0;
  }
  // The order of that id, with kSpreadLegs legs whose first byte counts them.
  std::int32_t SpreadOrderQry(std::uint32_t id, void* outRecord, IDataContainer* out) override {
    Trace("SharedServices SpreadOrderQry %u", id);
    auto* record = static_cast<TSpreadOrderRecord*>(outRecord);
    record->Id = static_cast<std::int32_t>(id);
    std::memset(record, 0x5A, kSpreadOrderHeadSize);
    std::lock_guard<std::mutex> lock(mutex_);
    legs_.assign(kSpreadLegs, std::vector<std::uint8_t>(kLegSize, 0));
    for (int i = 0; i < kSpreadLegs; ++i) {
      legs_[static_cast<std::size_t>(i)][0] = static_cast<std::uint8_t>(i);
      legs_[static_cast<std::size_t>(i)][kLegSize - 1] = 0xEE;
      out->Add(legs_[static_cast<std::size_t>(i)].data());
    }
    return 3;
  }
  bool OrderInsertEx(TOrderInsert* order, TServerResult* out, void* extra, std::int32_t a,
                     std::int32_t b) override {
    Trace("SharedServices OrderInsertEx %s %d %d", Field(order->UserNo, 21).c_str(), a, b);
    // What a checking service changes comes back in the answer: the check
    // flag cleared and the order's price.
    std::uint32_t sendFlags = 0;
    std::memcpy(&sendFlags, static_cast<std::uint8_t*>(extra) + 4, 4);
    sendFlags &= ~0x10u;
    std::memcpy(static_cast<std::uint8_t*>(extra) + 4, &sendFlags, 4);
    order->OrderPrice = 42.5;
    out->Code = 7;
    const char16_t text[] = u"held";
    std::memcpy(out->Text, text, sizeof text);
    return true;
  }
  std::int32_t OrderCheck(const TOrderInsert* order, const void* text, double value, char* outText201,
                          void* outValues, std::int32_t a, std::int32_t b, std::uint8_t f1,
                          std::uint8_t f2) override {
    Trace("SharedServices OrderCheck %s %g", Field(order->UserNo, 21).c_str(), value);
    std::snprintf(outText201, 201, "checked");
    return 1;
  }

 private:
  std::mutex mutex_;  // guards strategy_ and legs_
  ICommonInteractStrategy* strategy_ = nullptr;
  std::vector<std::vector<std::uint8_t>> legs_;
};

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gApi; }
KORVANE_EXPORT void FreePluginApi(void*) {}
