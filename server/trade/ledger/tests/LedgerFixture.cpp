#include "LedgerFixture.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace tradeledger::test {

namespace fs = std::filesystem;
using namespace korvane;

namespace {

// The plug-ins of this process, loaded once (a test process runs one test).
class TestLoader final : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    const std::wstring key(name);
    auto it = paths_.find(key);
    if (it == paths_.end()) return nullptr;
    Module& m = modules_[key];
    if (m.handle == nullptr) {
      m.handle = ::dlopen(it->second.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (m.handle == nullptr) {
        ADD_FAILURE() << ::dlerror();
        return nullptr;
      }
      if (auto load = reinterpret_cast<OnPluginLoadFn>(::dlsym(m.handle, "OnPluginLoad"))) load(2052);
      if (auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(m.handle, "OnPluginInit"))) init(this);
    }
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(m.handle, "CreatePluginApi"));
    return create != nullptr ? create(version) : nullptr;
  }
  void FreePluginApi(const wchar_t* name, void* api) override {
    auto it = modules_.find(name);
    if (it == modules_.end() || it->second.handle == nullptr) return;
    if (auto free = reinterpret_cast<FreePluginApiFn>(::dlsym(it->second.handle, "FreePluginApi"))) free(api);
  }

  void Add(const std::wstring& name, const std::string& path) { paths_[name] = path; }
  void FreeAll() {
    for (auto& [name, m] : modules_) {
      if (m.handle == nullptr) continue;
      if (auto free = reinterpret_cast<OnPluginFreeFn>(::dlsym(m.handle, "OnPluginFree"))) free();
    }
  }

 private:
  struct Module {
    void* handle = nullptr;
  };
  std::map<std::wstring, std::string> paths_;
  std::map<std::wstring, Module> modules_;
};

TestLoader& Loader() {
  static TestLoader* loader = new TestLoader();  // the libraries stay loaded
  return *loader;
}

std::mutex gNoticeMutex;
std::vector<Notice>* gNotices = new std::vector<Notice>();

bool OnReset(const char* table) {
  std::lock_guard<std::mutex> lock(gNoticeMutex);
  gNotices->push_back(Notice{"reset", table, {}});
  return true;
}

bool OnRows(const char* table, std::int32_t, IDataContainer* rows) {
  Notice n{"rows", table, {}};
  for (int i = 0; i < rows->Count(); ++i) {
    const char* key = static_cast<const char*>(rows->At(static_cast<std::uint32_t>(i)));
    n.keys.emplace_back(key, strnlen(key, kTableKeySize));
  }
  std::lock_guard<std::mutex> lock(gNoticeMutex);
  gNotices->push_back(std::move(n));
  return true;
}

}  // namespace

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::vector<std::string> ExportLines(TableCenter& center, const std::string& path, const char* table) {
  center.ExportTable(table, path.c_str(), 0);
  return Lines(ReadAll(path));
}

std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < line.size()) {
    EXPECT_EQ(line[i], '"');
    std::string cell;
    for (++i; i < line.size(); ++i) {
      if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (line[i] == '"') {
        break;
      } else {
        cell += line[i];
      }
    }
    i += 2;  // the closing quote and the comma
    while (!cell.empty() && (cell.back() == '\t' || cell.back() == ' ')) cell.pop_back();
    cells.push_back(cell);
  }
  return cells;
}

TOrder MakeOrder(std::int32_t id, char state, const char* user, char strategyType) {
  TOrder o{};
  Put(o.Insert.Sign, "S000");
  Put(o.Insert.UserNo, user);
  Put(o.Insert.Contract.ExchangeNo, "ZCE");
  o.Insert.Contract.CommodityType = 'F';
  Put(o.Insert.Contract.CommodityNo, "AP");
  Put(o.Insert.Contract.ContractNo1, "2405");
  o.Insert.Direct = 'B';
  o.Insert.Offset = 'O';
  o.Insert.OrderType = '2';
  o.Insert.OrderQty = 1;
  o.Insert.StrategyType = strategyType;
  o.OrderId = id;
  o.OrderState = state;
  return o;
}

TMatch MakeFill(const char* matchNo, std::int32_t qty, const char* contract, char direct) {
  TMatch m{};
  Put(m.Sign, "S000");
  Put(m.UserNo, "U000");
  Put(m.Contract.ExchangeNo, "ZCE");
  m.Contract.CommodityType = 'F';
  Put(m.Contract.CommodityNo, "AP");
  Put(m.Contract.ContractNo1, contract);
  Put(m.MatchNo, matchNo);
  m.Direct = direct;
  m.Offset = 'O';
  m.MatchQty = qty;
  return m;
}

TPosition MakePosition(const char* positionNo, std::int32_t qty, char direct) {
  TPosition p{};
  Put(p.Sign, "S000");
  Put(p.UserNo, "U000");
  Put(p.Contract.ExchangeNo, "ZCE");
  p.Contract.CommodityType = 'F';
  Put(p.Contract.CommodityNo, "AP");
  Put(p.Contract.ContractNo1, "2405");
  Put(p.PositionNo, positionNo);
  Put(p.CurrencyNo, "CNY");
  p.Direct = direct;
  p.PositionQty = qty;
  return p;
}

TMoney MakeFunds(const char* user, const char* currency, double available) {
  TMoney m{};
  Put(m.Sign, "S000");
  Put(m.UserNo, user);
  Put(m.CurrencyNo, currency);
  m.Available = available;
  return m;
}

void Ledger::SetUp() {
  char pattern[] = "/tmp/ledgertest.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  folder = pattern;
  pipeFolder_ = folder + "/pipes";
  ASSERT_EQ(::mkdir(pipeFolder_.c_str(), 0700), 0);
  tracePath = folder + "/trace.txt";
  ::setenv("KORVANE_PIPE_DIR", pipeFolder_.c_str(), 1);
  ::setenv("KORVANE_TRADE_TRACE", tracePath.c_str(), 1);
  ::setenv("FAKE_HUB_CONTROL", "\\\\.\\Pipe\\LedgerHubControl", 1);
  ::setenv("FAKE_LOGINS", "1", 1);
  Loader().Add(L"NativeGateway", HUB_FAKE_SO);
  Loader().Add(L"ServerLangPack", LANG_FAKE_SO);
  ::setenv("KORVANE_MARKETFEED_FAKE_DIR", folder.c_str(), 1);
  Loader().Add(L"MarketFeed", MARKETFEED_FAKE_SO);

  std::lock_guard<std::mutex> lock(gNoticeMutex);
  gNotices->clear();
}

void Ledger::Build(bool startUpdate, bool withFeed) {
  Loader().Add(L"SharedServices", sharedPath);
  services.tradeApi = static_cast<ITradeApi*>(Loader().CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
  ASSERT_NE(services.tradeApi, nullptr);
  services.tradeData = services.tradeApi->GetTradeData();
  services.lang = static_cast<ILangPack*>(Loader().CreatePluginApi(L"ServerLangPack", L"9.3.0.1"));
  if (services.lang != nullptr) services.lang->SetModule(L"TradeLedger");
  services.shared = static_cast<ISharedServices*>(Loader().CreatePluginApi(L"SharedServices", L"1.0.0.1"));
  if (withFeed) services.feed = static_cast<IVornApi*>(Loader().CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
  center = std::make_unique<TableCenter>(services);
  sinks = std::make_unique<Sinks>(*center);
  sinks->Register();
  center->SetResetCallback(OnReset);
  center->SetRowsCallback(OnRows);
  if (startUpdate) center->Start(false);
  std::string error;
  ASSERT_TRUE(hub.Connect("\\\\.\\Pipe\\LedgerHubControl", kWaitMs, &error)) << error;
}

void Ledger::TearDown() {
  if (sinks) sinks->Unregister();
  if (center) center->Stop();
  sinks.reset();
  center.reset();
  hub = hubfake::Control();
  if (services.lang != nullptr) Loader().FreePluginApi(L"ServerLangPack", services.lang);
  Loader().FreeAll();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void Ledger::Open(const std::string& name, int kind, int sortColumn, bool descending, bool push, int intervalMs) {
  TTableOpenReq req{};
  req.Kind = static_cast<std::uint8_t>(kind);
  Put(req.TableName, name);
  req.SortColumn = sortColumn;
  req.SortDescending = descending ? 1 : 0;
  req.PushEnabled = push ? 1 : 0;
  req.IntervalMs = intervalMs;
  ASSERT_TRUE(center->OpenTable(req));
}

bool Ledger::Configure(const std::string& name, const std::vector<std::pair<std::uint32_t, std::string>>& items) {
  std::vector<TTableConfigItem> records(items.size());
  std::vector<const TTableConfigItem*> pointers;
  for (size_t i = 0; i < items.size(); ++i) {
    records[i] = TTableConfigItem{};
    records[i].ItemType = items[i].first;
    std::memcpy(records[i].Value, items[i].second.data(), std::min<size_t>(items[i].second.size(), 101));
    pointers.push_back(&records[i]);
  }
  return center->SetTableConfig(name.c_str(), pointers.data(), static_cast<std::int32_t>(pointers.size()));
}

std::vector<const void*> Ledger::Query(const std::string& name, std::int32_t* total) {
  TContainer out;  // ServiceHost passes its own container; any IDataContainer serves
  std::int32_t count = -1;
  center->QueryTable(name.c_str(), 0, 100000, &out, &count);
  if (total != nullptr) *total = count;
  std::vector<const void*> rows;
  for (int i = 0; i < out.Count(); ++i) rows.push_back(out.At(static_cast<std::uint32_t>(i)));
  return rows;
}

std::vector<std::int32_t> Ledger::OrderIds(const std::string& name) {
  std::vector<std::int32_t> ids;
  for (const TOrder* o : Rows<TOrder>(name)) ids.push_back(o->OrderId);
  return ids;
}

void Ledger::Sync() { ASSERT_TRUE(center->WaitIdle(kWaitMs)); }

void Ledger::PlaceOrder(const TOrder& order, bool raise) { ASSERT_EQ(hub.Place(hubfake::kOrder, order, raise), 0); }

std::vector<Notice> Ledger::Ticks(int count) {
  {
    std::lock_guard<std::mutex> lock(gNoticeMutex);
    gNotices->clear();
  }
  for (int i = 0; i < count; ++i) center->Tick();
  std::lock_guard<std::mutex> lock(gNoticeMutex);
  return *gNotices;
}

std::string Ledger::Trace() {
  std::ifstream in(tracePath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tradeledger::test
