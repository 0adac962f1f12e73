// The other server plug-ins for the trade tests, chosen by FAKE_<Name>:
// SettingsStore and PriceWatch call their registered listeners when the
// test (through NativeGateway's trigger) changes a setting or adds an alert;
// SharedServices fires its notices on Op6550(number) and lists strategy
// orders (FAKE_AUTOORDERS); TradeLedger serves tables of FAKE_TABLE_ROWS
// rows. Every call appends a line to the trace.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/TradeApi.h>

#include "FakeTrace.h"
#include "TradeFakeStubs.h"

namespace {

using namespace korvane;
using tradefake::Hex;
using tradefake::Trace;

#if defined(FAKE_SettingsStore)
class Api : public stubs::ISettingsStoreStub {
 public:
  bool RegisterSpi(void* listener, int kind) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == kConfigTradeListener) trade_ = static_cast<IConfigTradeInteract*>(listener);
    if (kind == kConfigListListener) list_ = static_cast<IConfigListInteract*>(listener);
    return true;
  }
  bool SetConfigBlock(const void* block, int type) override {
    IConfigTradeInteract* listener = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listener = trade_;
    }
    if (listener != nullptr) listener->OnConfigBlock(type, block);
    return true;
  }
  bool SetConfigRows(const void*, int, int, int type) override {
    IConfigListInteract* listener = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listener = list_;
    }
    if (listener != nullptr) listener->OnConfigList(type);
    return true;
  }
  // List 5: one batch group "G1" of two members.
  void GetConfigRows(IDataContainer* out, int type) override {
    Trace("SettingsStore GetConfigRows %d", type);
    if (type != 5) return;
    static uint8_t row[759] = {};
    std::snprintf(reinterpret_cast<char*>(row), 21, "G1");
    const uint32_t members = 2;
    std::memcpy(row + 85, &members, 4);
    std::snprintf(reinterpret_cast<char*>(row + 89), 67, "ZCE|F|AP|605");
    std::snprintf(reinterpret_cast<char*>(row + 89 + 67), 67, "SHFE|F|CU|2607");
    out->Add(row);
  }

 private:
  std::mutex mutex_;  // guards the listeners
  IConfigTradeInteract* trade_ = nullptr;
  IConfigListInteract* list_ = nullptr;
};
#elif defined(FAKE_PriceWatch)
class Api : public stubs::IPriceAlertApiStub {
 public:
  bool RegisterSpi(IPriceAlertSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = spi;
    return true;
  }
  // An alert whose condition holds at once fires; a null alert stands for
  // a radar signal.
  std::uint8_t AddAlert(const void* alert) override {
    IPriceAlertSpi* spi = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      spi = spi_;
    }
    if (spi == nullptr) return 0;
    if (alert != nullptr) {
      spi->OnPriceAlert(alert);
    } else {
      std::vector<uint8_t> radar(1206, 0xEE);
      for (size_t i = 0; i < kRadarRecordSize; ++i) radar[i] = static_cast<uint8_t>(i % 200 + 1);
      spi->OnMarketRadar(radar.data());
    }
    return 1;
  }

 private:
  std::mutex mutex_;  // guards spi_
  IPriceAlertSpi* spi_ = nullptr;
};
#elif defined(FAKE_SharedServices)
class Api : public stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (category == kInteractStrategy) strategy_ = static_cast<ICommonInteractStrategy*>(callback);
    if (category == kInteractUINotice) notice_ = static_cast<ICommonUINotice*>(callback);
    return true;
  }
  void GetAutoOrders(std::vector<TAutoOrder>* out) override {
    const int n = tradefake::EnvCount("FAKE_AUTOORDERS", 0);
    Trace("SharedServices GetAutoOrders %d", n);
    for (int i = 0; i < n; ++i) {
      TAutoOrder order{};
      for (size_t b = 0; b < sizeof(order.Bytes); ++b) order.Bytes[b] = static_cast<uint8_t>(b);
      out->push_back(order);
    }
  }
  std::int32_t StopLossInsert(const TOrderInsert* order, const void* request, double value, char* outText,
                              void* outValues, std::uint8_t flag1, std::uint8_t flag2) override {
    Trace("SharedServices StopLossInsert %s %c %d %g %u %u", order->UserNo, order->Direct, order->OrderQty, value,
          flag1, flag2);
    std::snprintf(outText, 201, "adjusted");
    TOrderCheckValues values{};
    values.Direct = 'S';
    values.Offset = 'C';
    values.OrderPrice = 99.5;
    values.OrderQty = 7;
    std::memcpy(outValues, &values, sizeof(values));
    return 2;
  }
  std::int32_t AutoOrder6218(std::uint32_t id, std::int32_t kind, const void*) override {
    Trace("SharedServices AutoOrder6218 %u %d", id, kind);
    return 61;
  }
  std::int32_t BatchGroupClear(char code, const void* text, std::uint8_t flag) override {
    Trace("SharedServices BatchGroupClear %c %s %u", code, static_cast<const char*>(text), flag);
    return 0;
  }
  // FAKE_SELFMATCH self-match records from the index asked for. The answer
  // counts every record from there (more than the `max` written) unless
  // FAKE_SELFMATCH_REPEAT is set: then every call answers the first page.
  std::int32_t SelfMatchRecords(std::int32_t start, const TSelfMatchRecord** out, std::int32_t max,
                                std::int32_t) override {
    static std::vector<TSelfMatchRecord>* records = [] {
      auto* made = new std::vector<TSelfMatchRecord>(static_cast<size_t>(tradefake::EnvCount("FAKE_SELFMATCH", 0)));
      for (size_t i = 0; i < made->size(); ++i) {
        std::snprintf((*made)[i].UserNo, sizeof((*made)[i].UserNo), "U%03zu", i);
        std::snprintf((*made)[i].ExchangeNo, sizeof((*made)[i].ExchangeNo), "ZCE");
        (*made)[i].SelfMatchCount = 1;
      }
      return made;
    }();  // kept until the process ends: the caller holds pointers
    Trace("SharedServices SelfMatchRecords %d %d", start, max);
    if (tradefake::EnvCount("FAKE_SELFMATCH_REPEAT", 0) != 0) start = 0;
    const std::int32_t total = static_cast<std::int32_t>(records->size());
    if (start < 0 || start >= total) return 0;
    for (std::int32_t i = 0; i < max && start + i < total; ++i) out[i] = &(*records)[static_cast<size_t>(start + i)];
    return total - start;
  }
  // FAKE_AUTOORDERS records of 450 bytes, paged after the key at 202.
  std::int32_t AutoOrderQry621C(const char* key, const void** out, std::int32_t max) override {
    const int total = tradefake::EnvCount("FAKE_AUTOORDERS", 0);
    static std::vector<std::vector<uint8_t>> records;
    if (records.empty()) {
      for (int i = 0; i < total; ++i) {
        std::vector<uint8_t> r(450, 0);
        std::snprintf(reinterpret_cast<char*>(r.data()) + 202, 21, "K%04d", i);
        records.push_back(std::move(r));
      }
    }
    int start = 0;
    if (key != nullptr && key[0] != '\0') start = std::atoi(key + 1) + 1;
    int n = 0;
    for (int i = start; i < total && n < max; ++i) out[n++] = records[static_cast<size_t>(i)].data();
    return n;
  }
  // FAKE_SPREADORDERS records, paged after the id at 751.
  std::int32_t SpreadOrderList(const void* key, const void** out, std::int32_t max) override {
    const int total = tradefake::EnvCount("FAKE_SPREADORDERS", 0);
    static std::vector<TSpreadOrderRecord> records(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) records[static_cast<size_t>(i)].Id = i;
    const int start = key != nullptr ? static_cast<const TSpreadOrderRecord*>(key)->Id + 1 : 0;
    int n = 0;
    for (int i = start; i < total && n < max; ++i) out[n++] = &records[static_cast<size_t>(i)];
    return n;
  }
  // TradeLedger's strategy-order actions.
  std::int32_t SpreadOrderCancel(std::uint32_t id) override {
    Trace("SharedServices SpreadOrderCancel %u", id);
    return 0;
  }
  std::int32_t AutoOrderOp22(std::uint32_t id, std::int32_t kind, const void*) override {
    Trace("SharedServices AutoOrderOp22 %u %d", id, kind);
    return 0;
  }
  std::int32_t AutoOrderOp23(std::uint32_t id, std::int32_t kind, const void*) override {
    Trace("SharedServices AutoOrderOp23 %u %d", id, kind);
    return 0;
  }
  // FAKE_LINKED_ORDERS "key:id,id;key:id": the orders linked to the key of a
  // strategy order.
  std::int32_t LinkedOrderCount(std::int32_t key) override { return static_cast<std::int32_t>(Linked(key).size()); }
  std::int32_t LinkedOrderId(std::int32_t key, std::int32_t index) override {
    const std::vector<std::int32_t> ids = Linked(key);
    return index >= 0 && static_cast<size_t>(index) < ids.size() ? ids[static_cast<size_t>(index)] : 0;
  }
  static std::vector<std::int32_t> Linked(std::int32_t key) {
    std::vector<std::int32_t> ids;
    const char* text = std::getenv("FAKE_LINKED_ORDERS");
    for (const char* p = text; p != nullptr && *p != '\0';) {
      char* end = nullptr;
      const long k = std::strtol(p, &end, 10);
      if (end == p || *end != ':') break;
      p = end + 1;
      for (;;) {
        const long id = std::strtol(p, &end, 10);
        if (end == p) break;
        if (k == key) ids.push_back(static_cast<std::int32_t>(id));
        p = end;
        if (*p != ',') break;
        ++p;
      }
      if (*p == ';') ++p;
    }
    return ids;
  }
  // The test's trigger: fire the notice of that number.
  std::int32_t Op6550(std::int32_t number) override {
    ICommonInteractStrategy* strategy;
    ICommonUINotice* notice;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      strategy = strategy_;
      notice = notice_;
    }
    if (notice == nullptr || strategy == nullptr) return -1;
    std::vector<uint8_t> a(800), b(800);
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<uint8_t>(i % 250 + 1);
      b[i] = static_cast<uint8_t>(250 - i % 250);
    }
    switch (number) {
      case 6202: strategy->OnFunctionRights(0x01020304); break;
      case 6502: notice->OnNotice6502(a.data()); break;
      case 6512: notice->OnNotice6512(a.data()); break;
      case 6522: notice->OnNotice6522(a.data()); break;
      case 6532: notice->OnNotice6532(a.data()); break;
      case 6542: notice->OnNotice6542(a.data(), b.data()); break;
      case 6545: notice->OnNotice6542(nullptr, b.data()); break;
      case 6554: {
        static const char kText[] = "0123456789";
        uint8_t head[33 + sizeof(const char*)] = {};
        for (size_t i = 0; i < 29; ++i) head[i] = static_cast<uint8_t>(i + 1);
        const int32_t length = 10;
        std::memcpy(head + 29, &length, 4);
        const char* text = kText;
        std::memcpy(head + 33, &text, sizeof(text));
        notice->OnNotice6554(head);
        break;
      }
      case 6574: notice->OnNotice6574(a.data()); break;
      default: break;
    }
    return 0;
  }

 private:
  std::mutex mutex_;  // guards the callbacks
  ICommonInteractStrategy* strategy_ = nullptr;
  ICommonUINotice* notice_ = nullptr;
};
#elif defined(FAKE_TradeLedger)
// A container of row items as TradeLedger hands them over.
class TDataContainerLite : public IDataContainer {
 public:
  int Count() const override { return static_cast<int>(items.size()); }
  const void* At(std::uint32_t index) const override { return items.at(index); }
  void Clear() override { items.clear(); }
  void Add(const void* record) override { items.push_back(record); }
  void Reserve(std::uint32_t n) override { items.reserve(n); }
  std::vector<const void*> items;
};

class Api : public stubs::ITradeTabStub {
 public:
  Api() {
    rows_.resize(static_cast<size_t>(tradefake::EnvCount("FAKE_TABLE_ROWS", 0)));
    for (size_t i = 0; i < rows_.size(); ++i) {
      rows_[i].assign(2254, 0);
      for (size_t b = 0; b < rows_[i].size(); ++b) rows_[i][b] = static_cast<uint8_t>((b + i) % 97 + 1);
      // Read as orders, the rows link to nothing.
      std::memset(rows_[i].data() + offsetof(TOrder, Commodity), 0, sizeof(TOrder) - offsetof(TOrder, Commodity));
    }
  }
  bool OpenTable(TTableOpenReq req) override {
    Trace("TradeLedger OpenTable %s", Hex(&req, sizeof(req)).c_str());
    return true;
  }
  void SetResetCallback(TableResetCallback callback) override { reset_ = callback; }
  void SetRowsCallback(TableRowsCallback callback) override { rows_callback_ = callback; }
  // Closing the table "notify" makes the table thread's two callbacks run:
  // a reset, then 4,500 row items.
  bool CloseTable(const char* name) override {
    Trace("TradeLedger CloseTable %s", name);
    if (std::strcmp(name, "notify") == 0 && reset_ != nullptr && rows_callback_ != nullptr) {
      reset_(name);
      static std::vector<std::vector<uint8_t>> items;
      items.assign(4500, std::vector<uint8_t>(kTableKeySize, 0));
      TDataContainerLite list;
      for (size_t i = 0; i < items.size(); ++i) {
        std::snprintf(reinterpret_cast<char*>(items[i].data()), kTableKeySize, "row%zu", i);
        list.items.push_back(items[i].data());
      }
      rows_callback_(name, 0, &list);
    }
    return true;
  }
  bool ModifyTable(TTableOpenReq req) override {
    Trace("TradeLedger ModifyTable %.20s", req.TableName);
    return false;
  }
  void ExportTable(const char* name, const char* path, std::uint8_t mode) override {
    Trace("TradeLedger ExportTable %s %s %u", name, path, mode);
  }
  bool SetTableConfig(const char* name, const TTableConfigItem* const* items, std::int32_t count) override {
    std::string values;
    for (int i = 0; i < count; ++i) values += " " + std::to_string(items[i]->ItemType);
    Trace("TradeLedger SetTableConfig %s %d%s", name, count, values.c_str());
    return true;
  }
  std::int32_t QueryTable(const char* name, std::int32_t first, std::int32_t maxRows, IDataContainer* out,
                          std::int32_t* total) override {
    Trace("TradeLedger QueryTable %s %d %d", name, first, maxRows);
    for (auto& row : rows_) out->Add(row.data());
    *total = static_cast<std::int32_t>(rows_.size()) + 1000;
    return 0;
  }
  bool GetPositionSummary(const char* name, void* out52) override {
    std::memset(out52, 0x52, kPositionSummarySize);
    return true;
  }
  bool TableAction(const char* name, std::uint8_t code, void* out) override {
    Trace("TradeLedger TableAction %s %u", name, code);
    std::memset(out, 0x45, 45);
    return code == 1;
  }

 private:
  std::vector<std::vector<uint8_t>> rows_;
  TableResetCallback reset_ = nullptr;
  TableRowsCallback rows_callback_ = nullptr;
};
#else
#error "FAKE_<Name> selects the plug-in"
#endif

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gApi; }
KORVANE_EXPORT void FreePluginApi(void*) {}
