#include "CtpSource.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace marketfeed {

namespace {

double D(const std::uint8_t* r, int at) {
  double v;
  std::memcpy(&v, r + at, 8);
  return v;
}
std::int32_t I(const std::uint8_t* r, int at) {
  std::int32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
bool Valid(double v) { return v != DBL_MAX && v >= 0; }

using Factory = CThostFtdcMdApi* (*)(const char*, bool, bool);

// Loaded once per build and never freed.
Factory LoadFactory(const std::string& path) {
  void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return nullptr;
  return reinterpret_cast<Factory>(::dlsym(lib, CTP_MD_FACTORY_SYMBOL));
}

class Items {
 public:
  void Price(std::uint8_t id, double v) {
    korvane::TQuoteChangeItem& it = items_[n_++];
    it.FieldId = id;
    std::memcpy(it.Value, &v, 8);
  }
  void Qty(std::uint8_t id, std::int64_t v) {
    korvane::TQuoteChangeItem& it = items_[n_++];
    it.FieldId = id;
    std::memcpy(it.Value, &v, 8);
  }
  const korvane::TQuoteChangeItem* data() const { return items_; }
  int size() const { return n_; }

 private:
  korvane::TQuoteChangeItem items_[32]{};
  int n_ = 0;
};

}  // namespace

TVornApiCtp::TVornApiCtp(IVornApiEx* owner, std::string serverFolder, int connectWaitMs, ApiMaker maker)
    : owner_(owner), folder_(std::move(serverFolder)), connectWaitMs_(connectWaitMs), maker_(std::move(maker)) {}

TVornApiCtp::~TVornApiCtp() {
  CThostFtdcMdApi* api = nullptr;
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    api = TakeApi();
  }
  DropApi(api);
  ::explicit_bzero(address_.Password, sizeof address_.Password);
}

bool TVornApiCtp::CreateApi() {
  const bool use63 = address_.CompanyNo[0] == 0;
  build63_ = use63;
  const std::string path =
      folder_ + "/plugins/MarketFeed/" + (use63 ? "thostmduserapi_se_63.so" : "thostmduserapi_se.so");
  Factory factory = maker_ ? nullptr : LoadFactory(path);
  if (!maker_ && factory == nullptr) {
    owner_->Log("CTP:create CTP API error");
    return false;
  }
  ::mkdir((folder_ + "/log").c_str(), 0755);
  const std::string flow = folder_ + "/log/VornApiCtp/";
  ::mkdir(flow.c_str(), 0755);
  api_ = maker_ ? maker_(use63, flow.c_str()) : factory(flow.c_str(), false, false);
  if (api_ == nullptr) {
    owner_->Log("CTP:create CTP API error");
    return false;
  }
  if (use63) api_->RegisterSpi(reinterpret_cast<CThostFtdcMdSpi*>(static_cast<CThostFtdcMdSpi63*>(this)));
  else api_->RegisterSpi(static_cast<CThostFtdcMdSpi*>(this));
  api_->Init();
  owner_->Log("CTP:create CTP API success");
  return true;
}

CThostFtdcMdApi* TVornApiCtp::TakeApi() {
  CThostFtdcMdApi* api = api_;
  api_ = nullptr;
  return api;
}

// Outside our locks: releasing ends the API's thread, which may be waiting
// for them in a callback.
void TVornApiCtp::DropApi(CThostFtdcMdApi* api) {
  if (api == nullptr) return;
  api->RegisterSpi(nullptr);
  api->Release();
}

int TVornApiCtp::Open(const korvane::TQuoteAddr* address) {
  if (address == nullptr) return -1;
  char front[64];
  {
    CThostFtdcMdApi* old = nullptr;
    {
      std::lock_guard<std::mutex> lock(apiMutex_);
      const bool buildChanged = (address->CompanyNo[0] == 0) != (address_.CompanyNo[0] == 0);
      address_ = *address;
      if (api_ != nullptr && (connected_.exchange(false) || buildChanged)) old = TakeApi();
    }
    DropApi(old);
    std::lock_guard<std::mutex> lock(apiMutex_);
    if (api_ == nullptr) CreateApi();
    char host[52] = {};
    std::memcpy(host, address_.Ip, sizeof address_.Ip);
    std::snprintf(front, 51, std::strchr(host, ':') != nullptr ? "tcp6://%s:%d" : "tcp://%s:%d", host,
                  static_cast<int>(address_.Port));
    if (api_ == nullptr) return -1;
    connected_ = false;
    {
      std::lock_guard<std::mutex> e(eventMutex_);
      connectSignalled_ = false;
    }
    api_->RegisterFront(front);
  }
  {
    std::unique_lock<std::mutex> e(eventMutex_);
    connectEvent_.wait_for(e, std::chrono::milliseconds(connectWaitMs_), [&] { return connectSignalled_; });
  }
  if (connected_.load()) return 0;
  Renew();
  owner_->OnDisconnect();
  return -1;
}

int TVornApiCtp::Close(int) {
  if (!connected_.exchange(false)) return 0;
  Renew();
  owner_->OnDisconnect();
  return 0;
}

// A fresh, unconnected API in place of the current one.
void TVornApiCtp::Renew() {
  CThostFtdcMdApi* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    old = TakeApi();
  }
  DropApi(old);
  std::lock_guard<std::mutex> lock(apiMutex_);
  if (api_ == nullptr) CreateApi();
}

int TVornApiCtp::Send(const char (*keys)[101], int n, bool subscribe) {
  if (keys == nullptr || n <= 0 || !connected_.load()) return 0;
  std::vector<std::vector<char>> codes(static_cast<std::size_t>(n));
  std::vector<char*> pointers;
  for (int i = 0; i < n; ++i) {
    codes[i].assign(keys[i], keys[i] + 101);
    codes[i][100] = 0;
    pointers.push_back(codes[i].data());
  }
  std::lock_guard<std::mutex> lock(apiMutex_);
  if (api_ == nullptr) return 0;
  for (int at = 0; at < n; at += 32) {
    const int batch = std::min(32, n - at);
    if (subscribe) api_->SubscribeMarketData(pointers.data() + at, batch);
    else api_->UnSubscribeMarketData(pointers.data() + at, batch);
  }
  return n;
}

int TVornApiCtp::Subscribe(const char (*keys)[101], int n) { return Send(keys, n, true); }
int TVornApiCtp::Unsubscribe(const char (*keys)[101], int n) { return Send(keys, n, false); }

void TVornApiCtp::OnFrontConnected() {
  owner_->Log("CTP:连接CTP前置成功");
  connected_ = true;
  owner_->OnConnect();
  {
    std::lock_guard<std::mutex> e(eventMutex_);
    connectSignalled_ = true;
  }
  connectEvent_.notify_all();
  CThostFtdcReqUserLoginField login{};
  int result = -1;
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    std::strncpy(login.BrokerID, address_.SiteText, 10);
    std::strncpy(login.UserID, address_.User, 15);
    std::strncpy(login.Password, address_.Password, std::min<std::size_t>(40, sizeof address_.Password));
    if (api_ != nullptr) result = api_->ReqUserLogin(&login, ++requestId_);
  }
  ::explicit_bzero(login.Password, sizeof login.Password);
  owner_->Log(result == 0 ? "CTP:发送登录请求成功" : "CTP:发送登录请求失败");
}

void TVornApiCtp::OnFrontDisconnected(int) {
  connected_ = false;
  owner_->Log("CTP:CTP前置断开连接");
  owner_->OnDisconnect();
}

void TVornApiCtp::OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool last) {
  const bool error = info != nullptr && info->ErrorID != 0;
  if (last && !error) {
    owner_->Log("CTP:用户登录成功");
    owner_->OnLogin();
    return;
  }
  if (error) OnRspError(info, 0, last);
  owner_->OnDisconnect();
}

void TVornApiCtp::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
  if (info == nullptr || info->ErrorID == 0) return;
  char text[160];
  std::snprintf(text, sizeof text, "ErrorID = %d, ErrorMsg = %.*s", info->ErrorID,
                static_cast<int>(sizeof info->ErrorMsg), info->ErrorMsg);
  owner_->Log(text);
}

void TVornApiCtp::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) {
  if (d != nullptr) TakeDepth(reinterpret_cast<const std::uint8_t*>(d), kDepthRecordSize, false);
}

void TVornApiCtp::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField63* d) {
  if (d != nullptr) TakeDepth(reinterpret_cast<const std::uint8_t*>(d), kDepthRecord63Size, true);
}

void TVornApiCtp::TakeDepth(const std::uint8_t* record, int size, bool build63) {
  std::vector<std::uint8_t> now(kDepthRecordSize, 0);
  std::memcpy(now.data(), record, static_cast<std::size_t>(std::min(size, kDepthRecordSize)));
  const int codeAt = build63 ? 9 : 401;
  const int codeMax = build63 ? 31 : 81;
  const std::string code(reinterpret_cast<const char*>(record + codeAt),
                         ::strnlen(reinterpret_cast<const char*>(record + codeAt), codeMax));
  const bool combination = code.find('&') != std::string::npos;

  // Time stamp: today's local date with the record's time and milliseconds.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  int hh = tm.tm_hour, mm = tm.tm_min, ss = tm.tm_sec;
  char timeText[10] = {};
  std::memcpy(timeText, record + 208, 9);
  int h = 0, m = 0, s = 0;
  if (std::sscanf(timeText, "%2d:%2d:%2d", &h, &m, &s) == 3) {
    hh = h;
    mm = m;
    ss = s;
  }
  const std::int32_t ms = I(record, 220);
  const std::uint64_t stamp =
      ((((static_cast<std::uint64_t>(tm.tm_year + 1900) * 100 + (tm.tm_mon + 1)) * 100 + tm.tm_mday) * 100 + hh) *
           100 + mm) * 100000ull + static_cast<std::uint64_t>(ss) * 1000 + static_cast<std::uint64_t>(ms < 0 || ms > 999 ? 0 : ms);

  Items items;
  korvane::TDepth bid{}, ask{};
  {
    std::lock_guard<std::mutex> lock(lastMutex_);
    auto found = lastDepth_.find(code);
    std::vector<std::uint8_t> first;
    if (found == lastDepth_.end()) {
      first.assign(kDepthRecordSize, 0);
      std::memcpy(first.data() + 208, record + 208, 9);
      std::memcpy(first.data() + 220, record + 220, 4);
    }
    const std::uint8_t* p = found == lastDepth_.end() ? first.data() : found->second.data();
    const std::uint8_t* c = now.data();
    auto price = [&](std::uint8_t id, int at) {
      if (D(c, at) != D(p, at) && Valid(D(c, at))) items.Price(id, D(c, at));
    };
    auto best = [&](std::uint8_t id, int at) {
      const double v = D(c, at);
      if (v != D(p, at) && v != DBL_MAX && (v >= 0 || combination)) items.Price(id, v);
    };
    auto qty = [&](std::uint8_t id, int at) {
      if (I(c, at) != I(p, at)) items.Qty(id, I(c, at));
    };
    auto qtyD = [&](std::uint8_t id, int at) {
      if (D(c, at) != D(p, at)) items.Qty(id, static_cast<std::int64_t>(D(c, at)));
    };
    price(korvane::kFieldPreSettle, 88);
    price(korvane::kFieldPreClose, 96);
    qtyD(korvane::kFieldPrePositionQty, 104);
    price(korvane::kFieldOpen, 112);
    price(korvane::kFieldClosePrice, 160);
    price(korvane::kFieldSettlePrice, 168);
    price(korvane::kFieldLimitUp, 176);
    price(korvane::kFieldLimitDown, 184);
    price(korvane::kFieldLast, 80);
    const std::int32_t volume = I(c, 136), before = I(p, 136);
    if (before != 0 && before < volume) items.Qty(korvane::kFieldLastQty, volume - before);
    else if (volume == 0 && before != 0) items.Qty(korvane::kFieldLastQty, 0);
    qty(korvane::kFieldTotalQty, 136);
    price(korvane::kFieldTurnover, 144);
    qtyD(korvane::kFieldPositionQty, 152);
    price(korvane::kFieldHigh, 120);
    price(korvane::kFieldLow, 128);
    best(korvane::kFieldBidPrice, 224);
    qty(korvane::kFieldBidQty, 232);
    best(korvane::kFieldAskPrice, 240);
    qty(korvane::kFieldAskQty, 248);
    if (D(c, 384) != D(p, 384) && D(c, 384) != DBL_MAX && D(c, 384) != 0) items.Price(korvane::kFieldAveragePrice, D(c, 384));
    for (int side = 0; side < 2; ++side) {
      korvane::TDepth& out = side == 0 ? bid : ask;
      for (int level = 0; level < 5; ++level) {
        const int at = 224 + 32 * level + 16 * side;
        const double px = D(c, at);
        const std::int32_t vol = I(c, at + 8);
        if (px == DBL_MAX || vol == 0) break;
        out.Levels[level].Price = px;
        out.Levels[level].Qty = static_cast<std::uint64_t>(static_cast<std::int64_t>(vol));
      }
    }
    lastDepth_[code] = std::move(now);
  }
  if (code.empty()) return;
  std::uint8_t frame[1024];
  const int length = BuildSnapshotMessage(frame, sizeof frame, code.c_str(), stamp, items.data(), items.size());
  if (length > 0) owner_->OnSnapshot(frame, length, &bid, &ask);
}

}  // namespace marketfeed
