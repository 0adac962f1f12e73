// Stand-in for SharedServices, the server-side orders: it keeps the stop and
// spread orders of the session (ServerOrderBook; the order cloud works the
// condition and spread orders over the service link), answers the order
// checks with the order's own values, checks and places the click panels'
// extended orders (OrderEntry), follows their contracts' data
// (ContractDataFeed, quotes from MarketFeed, positions from the hub), pushes
// the order windows' prices (PricePushes) and gives the charts their trade
// lines (ChartLines), through the callbacks that ServiceHost and QuoteHub
// registered (categories 1 and 3), on its own thread.
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <korvane/ContractKey.h>
#include <korvane/DataContainer.h>
#include <korvane/PipeRecords.h>
#include <korvane/PluginApi.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>
#include <platform/Codepage.h>
#include <platform/Profile.h>

#include "ChartLines.h"
#include "CloudLink.h"
#include "ContractDataFeed.h"
#include "FastOrders.h"
#include "NoticePump.h"
#include "OptionValues.h"
#include "OrderEntry.h"
#include "PluginLog.h"
#include "PricePushes.h"
#include "ServerOrderBook.h"
#include "SharedServicesStubs.h"

namespace {

using korvane::ICommonInteractStrategy;
using korvane::ICommonUINotice;
using korvane::TOrderInsert;
using standin::kServerOk;
using standin::kServerRefused;
constexpr std::int32_t kSpreadOrderKind = 2;  // the kind a spread order's requests name

template <size_t N>
void PutText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text != nullptr) std::memcpy(field, text, strnlen(text, N - 1));
}

std::string Text(const char* text, size_t size) {
  return text == nullptr ? std::string() : std::string(text, strnlen(text, size));
}

void PutResult(korvane::TServerResult* out, std::int32_t code, const std::u16string& text) {
  if (out == nullptr) return;
  *out = korvane::TServerResult{};
  out->Code = code;
  std::memcpy(out->Text, text.data(), std::min<size_t>(text.size(), 100) * sizeof(char16_t));
}

class SharedServices : public korvane::stubs::ISharedServicesStub, private korvane::ITradeSpi {
 public:
  void SetLoader(TModuleLoaderApi* loader) {
    std::lock_guard<std::mutex> lock(mutex_);
    loader_ = loader;
  }
  void Start() {
    const std::string file = standin::ServerFolder() + "/config/SharedServices/SharedServices.pub";
    rights_ = static_cast<std::uint32_t>(platform::ProfileGetInt(file, "SharedServices", "FunctionRights", -1));
    const int warnQty = platform::ProfileGetInt(file, "SharedServices", "WarnQty", 0);
    entry_.SetWarnQty(warnQty > 0 ? warnQty : 0);
    log_.Info("function rights 0x%08X, warning quantity %d", rights_, warnQty);
    // The option models' interest rate, a fraction per year.
    const double rate = std::strtod(platform::ProfileGetString(file, "OptionValues", "InterestRate", "0").c_str(), nullptr);
    pump_.Post([this, rate] { options_.SetRate(rate); });
    std::string key = platform::ProfileGetString(file, "Cloud", "ServiceKey", "");
    cloud_ = std::make_unique<standin::CloudLink>(
        platform::ProfileGetString(file, "Cloud", "Address", ""), platform::ProfileGetInt(file, "Cloud", "Port", 0), key,
        [this](const std::string& line) { log_.Info("%s", line.c_str()); });
    explicit_bzero(key.data(), key.size());
    cloud_->OnSpreadOrders([this](const korvane::TSpreadOrderRecord& r) { SpreadFromCloud(r); },
                           [this] { HandOverSpreads(); },
                           [this](std::uint32_t id, int leg, const std::string& number) {
                             if (book_.AddLegOrder(id, leg, number)) SpreadOrdersChanged();
                           });
    cloud_->Start();
  }

  // The plug-in's unloading: the service link's thread ends here, before
  // the process's exit handlers (the TLS library's among them) run.
  void Stop() {
    if (cloud_ != nullptr) cloud_->Stop();
  }

  bool RegisterInteract(void* callback, int category) override {
    if (callback == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.emplace(callback, category).second;
  }
  bool UnregisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.erase({callback, category}) != 0;
  }

  // ---- Condition and stop orders ----
  // A condition order with its stops goes whole to the order cloud, which
  // holds it ('X') or places it at once ('N') and makes the stops from its
  // fills; the held orders reach the lists through the cloud session.
  std::int32_t ConditionOrderInsert(const TOrderInsert* order, korvane::TServerResult* out, korvane::TVecInt*,
                                    const void* conditionPart) override {
    if (order == nullptr || conditionPart == nullptr) return kServerRefused;
    std::u16string problem = standin::OrderProblem(*order);
    std::uint32_t request = 0;
    if (problem.empty()) {
      request = cloud_ != nullptr ? cloud_->ConditionOrder(order, conditionPart) : 0;
      if (request == 0) problem = u"云端服务未连接";
    }
    PutResult(out, request != 0 ? kServerOk : kServerRefused, problem);
    korvane::TConditionStops stops;
    std::memcpy(&stops, conditionPart, sizeof stops);
    log_.Info("condition order %c of %s with %d stops: %s", order->StrategyType != 0 ? order->StrategyType : '-',
              Text(order->UserNo, 21).c_str(), stops.StopCount, request != 0 ? "handed to the cloud" : "refused");
    return request != 0 ? kServerOk : kServerRefused;
  }
  // The order lists change and cancel working orders of every kind through
  // these two requests; the cloud's held orders are the hub's too (through
  // the cloud session).
  std::uint8_t ConditionOrderModify(const korvane::TOrderModify* order) override {
    if (order == nullptr) return kServerRefused;
    korvane::ITradeApi* hub = Hub();
    const int result = hub != nullptr ? hub->ModifyOrder(order) : -1;
    log_.Info("working order %d modified through the hub: %d", order->OrderId, result);
    return result == 0 ? kServerOk : kServerRefused;
  }
  std::uint8_t ConditionOrderDelete(const std::set<std::int32_t>* ids, const void*) override {
    if (ids == nullptr) return kServerRefused;
    korvane::ITradeApi* hub = ids->empty() ? nullptr : Hub();
    std::int32_t result = kServerOk;
    for (std::int32_t id : *ids) {
      if (hub == nullptr || hub->CancelOrder(static_cast<std::uint32_t>(id)) != 0) result = kServerRefused;
    }
    log_.Info("%zu working orders cancelled: %d", ids->size(), result);
    return static_cast<std::uint8_t>(result);
  }
  // SharedServices holds no condition orders of its own: the list is empty.
  std::int32_t AutoOrderQry621C(const char*, const void**, std::int32_t) override { return 0; }
  std::int32_t StopOrderInsert(const korvane::TPosition* position, void*, std::uint8_t) override {
    return position != nullptr ? book_.InsertStop(*position) : kServerRefused;
  }

  // ---- Order checks: the order passes unchanged, or is refused with a text ----
  std::int32_t StopLossInsert(const TOrderInsert* order, const void*, double, char* outText201, void* outValues,
                              std::uint8_t, std::uint8_t) override {
    return CheckOrder(order, outText201, outValues);
  }
  // The fast order window's checks are priced, sized and placed (FastOrders);
  // every answer's text is UTF-8.
  std::int32_t OrderCheck(const TOrderInsert* order, const void* extra, double ratio, char* outText201,
                          void* outValues, std::int32_t kind, std::int32_t ticks, std::uint8_t automatic,
                          std::uint8_t ctrl) override {
    if (order != nullptr && standin::FastOrders::IsFastOrder(*order, extra))
      return fast_.Answer(*order, extra, ratio, outText201, outValues, kind, ticks, automatic, ctrl);
    return CheckOrder(order, outText201, outValues, platform::kCodePageUtf8);
  }
  std::int32_t QuickOperation(std::uint32_t operation, const char* userNo, const char* contractNo) override {
    return fast_.QuickOperation(operation, userNo != nullptr ? userNo : "", contractNo != nullptr ? contractNo : "");
  }
  // Checked (0x10), echoed for confirmation (0x20) or placed (neither).
  bool OrderInsertEx(TOrderInsert* order, korvane::TServerResult* out, void* extra, std::int32_t priceRule,
                     std::int32_t) override {
    if (order == nullptr || extra == nullptr) {
      PutResult(out, kServerRefused, u"委托为空");
      return true;
    }
    const standin::OrderEntry::Outcome outcome = entry_.Handle(*order, static_cast<std::uint8_t*>(extra), priceRule);
    PutResult(out, outcome.code, outcome.text);
    if (outcome.placedId != 0) {
      log_.Info("order %d of %s placed", outcome.placedId, Text(order->UserNo, 21).c_str());
      NoticePlaced(*order, outcome.placedId);
    } else if (outcome.code != kServerOk) {
      log_.Warn("extended order of %s refused (%d)", Text(order->UserNo, 21).c_str(), outcome.code);
    }
    return true;
  }
  // Subscribers of the placed-order notices (0x6574).
  std::int32_t Op6570() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++noticeSubscribers_;
    return kServerOk;
  }
  std::int32_t Op6572() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (noticeSubscribers_ > 0) --noticeSubscribers_;
    return kServerOk;
  }

  std::uint32_t FunctionRights() override { return rights_; }
  // The rights are pushed back to the callback the request hands over.
  std::int32_t Op6120(std::uint32_t, void*, std::uint32_t, ICommonInteractStrategy* callback) override {
    if (callback == nullptr) return kServerRefused;
    const std::int32_t rights = static_cast<std::int32_t>(rights_);
    pump_.Post([callback, rights] { callback->OnFunctionRights(rights); });
    return kServerOk;
  }

  // ---- Spread orders ----
  // The order cloud works them: each order is handed over as it comes (or,
  // while the cloud is unreachable, once its link is up) and changes by
  // the cloud's pushes from then on; until then it waits here.
  std::int32_t SpreadOrderInsert(const void* record751, std::uint8_t) override {
    korvane::TSpreadOrderRecord record;
    const std::uint32_t id = book_.InsertSpread(record751, &record);
    if (id == 0) return kServerRefused;
    const bool handed = cloud_ != nullptr && cloud_->Up() && HandOver(record);
    log_.Info("spread order %u stored%s", id, handed ? ", handed to the cloud" : ", handed to the cloud once it is up");
    SpreadOrdersChanged();
    return kServerOk;
  }
  std::int32_t SpreadOrderCancel(std::uint32_t id) override {
    if (book_.AtCloud(id)) return SpreadAtCloud(id, 'C');
    const std::int32_t result = book_.CancelSpread(id);
    if (result == kServerOk) {
      log_.Info("spread order %u cancelled", id);
      SpreadOrdersChanged();
    }
    return result;
  }
  // A spread chart's drag (kind 2): the trigger price, as the bits of the
  // value, and the quantity.
  std::int32_t AutoOrderOp15(std::uint32_t id, std::int64_t value, std::uint32_t param, std::int32_t kind) override {
    if (kind != kSpreadOrderKind) return ISharedServicesStub::AutoOrderOp15(id, value, param, kind);
    double price;
    std::memcpy(&price, &value, 8);
    if (book_.AtCloud(id)) return SpreadAtCloud(id, 'M', price, param);
    const std::int32_t result = book_.MoveSpread(id, price, param);
    if (result == kServerOk) SpreadOrdersChanged();
    return result;
  }
  // Suspend (0x6258) and resume (0x625A) name spread orders with kind 2;
  // the other kinds keep the stand-in's plain answer.
  std::int32_t AutoOrderOp22(std::uint32_t id, std::int32_t kind, const void* body) override {
    if (kind != kSpreadOrderKind) return ISharedServicesStub::AutoOrderOp22(id, kind, body);
    return SuspendSpread(id, true);
  }
  std::int32_t AutoOrderOp23(std::uint32_t id, std::int32_t kind, const void* body) override {
    if (kind != kSpreadOrderKind) return ISharedServicesStub::AutoOrderOp23(id, kind, body);
    return SuspendSpread(id, false);
  }
  std::int32_t SuspendSpread(std::uint32_t id, bool suspend) {
    if (book_.AtCloud(id)) return SpreadAtCloud(id, suspend ? 'S' : 'R');
    const std::int32_t result = book_.SuspendSpread(id, suspend);
    if (result == kServerOk) {
      log_.Info("spread order %u %s", id, suspend ? "suspended" : "resumed");
      SpreadOrdersChanged();
    }
    return result;
  }
  // An action on an order the cloud holds: its push shows the outcome.
  std::int32_t SpreadAtCloud(std::uint32_t id, char action, double price = 0, std::uint32_t quantity = 0) {
    const std::uint32_t request = cloud_ != nullptr ? cloud_->SpreadAction(id, action, price, quantity) : 0;
    log_.Info("spread order %u: action %c %s", id, action, request != 0 ? "handed to the cloud" : "refused");
    return request != 0 ? kServerOk : kServerRefused;
  }
  // On the service link's thread.
  void SpreadFromCloud(const korvane::TSpreadOrderRecord& record) {
    if (book_.FromCloud(record)) SpreadOrdersChanged();
  }
  void HandOverSpreads() {
    for (const korvane::TSpreadOrderRecord& r : book_.NotAtCloud())
      log_.Info("spread order %d %s", r.Id, HandOver(r) ? "handed to the cloud" : "still waiting for the cloud");
  }
  bool HandOver(const korvane::TSpreadOrderRecord& r) {
    const auto id = static_cast<std::uint32_t>(r.Id);
    book_.Handed(id);
    const bool sent = cloud_->SpreadOrder(r) != 0;
    if (!sent) book_.Handed(id, false);
    return sent;
  }
  std::int32_t SpreadOrderList(const void* key, const void** out, std::int32_t max) override {
    return book_.SpreadRows(key, out, max);
  }
  std::int32_t SpreadOrderQry(std::uint32_t id, void* outRecord, korvane::IDataContainer*) override {
    return book_.QuerySpread(id, outRecord);
  }
  // A local spread position entered or corrected by the trader (0x6263):
  // this stand-in keeps no local positions; it notes what arrived.
  std::int32_t Op6263(const korvane::TSpreadRow* row) override {
    if (row == nullptr) return kServerRefused;
    const std::uint32_t qty = row->Value468;
    const double price = row->Value472;
    const std::uint64_t legs = row->LegCount;
    log_.Info("local spread position %s of %s: %c %u at %g, %llu legs", Text(row->Text8, sizeof row->Text8).c_str(),
              Text(row->Text418, sizeof row->Text418).c_str(), row->Flag109 != 0 ? char(row->Flag109) : '-', qty,
              price, static_cast<unsigned long long>(legs));
    return kServerOk;
  }

  // ---- The order windows' price pushes, run on the pump ----
  std::int32_t Op6500(const char* user, const char* sign, const char* contract, std::uint8_t hedge) override {
    std::string u = Text(user, 20), g = Text(sign, 20), c = Text(contract, 100);
    if (!u.empty()) WatchPositions();
    pump_.Post([this, u, g, c, hedge] { prices_.StartPositionPrices(u, g, c, hedge); });
    return kServerOk;
  }
  std::int32_t Op6510(const void* body) override {
    if (body == nullptr) return kServerRefused;
    std::string c = Text(static_cast<const char*>(body), 100);
    pump_.Post([this, c] { prices_.StartContractPrices(c); });
    return kServerOk;
  }
  std::int32_t Op6520(const char* user, const char* sign, const char* contract, std::uint8_t direct,
                      std::uint8_t hedge) override {
    standin::TStopPosition request{};
    PutText(request.UserNo, user);
    PutText(request.Sign, sign);
    PutText(request.ContractNo, contract);
    request.Direct = static_cast<char>(direct);
    request.Hedge = static_cast<char>(hedge);
    if (request.UserNo[0] != '\0') WatchPositions();
    pump_.Post([this, request] { prices_.StartStopPosition(&request); });
    return kServerOk;
  }
  std::int32_t Op6503() override { return EndPrices(standin::PricePushes::kPositionPrices); }
  std::int32_t Op6513() override { return EndPrices(standin::PricePushes::kContractPrices); }
  std::int32_t Op6523() override { return EndPrices(standin::PricePushes::kStopPosition); }
  std::int32_t EndPrices(standin::PricePushes::Kind kind) {
    pump_.Post([this, kind] { prices_.End(kind); });
    return kServerOk;
  }
  // One subscription per tag, pushed at once and after each quote change.
  std::int32_t Op6530(const char* key, const char* user, const char* sign, const char* contract,
                      std::uint8_t hedge, std::int32_t) override {
    korvane::TContractDataKey record{};
    PutText(record.Tag, key);
    PutText(record.UserNo, user);
    PutText(record.Sign, sign);
    PutText(record.ContractNo, contract);
    record.Hedge = static_cast<char>(hedge);
    if (record.UserNo[0] != '\0') WatchPositions();
    contracts_.Subscribe(record);
    return kServerOk;
  }
  std::int32_t Op6533(const void* body) override {
    if (body == nullptr) return kServerRefused;
    contracts_.Unsubscribe(Text(static_cast<const char*>(body), 20));
    return kServerOk;
  }
  // The option value service: the set of contracts, replaced by each request.
  std::int32_t Op6540(const char* user, const char* sign, const char* items, std::int32_t n) override {
    if (n < 0 || (n > 0 && items == nullptr)) return kServerRefused;
    std::string u = Text(user, 20), g = Text(sign, 20);
    std::vector<std::string> contracts = standin::OptionValues::Items(items, n);
    pump_.Post([this, u, g, contracts] { options_.Start(u, g, contracts); });
    return kServerOk;
  }
  std::int32_t Op6543(const char*, std::int32_t) override {
    pump_.Post([this] { options_.End(); });
    return kServerOk;
  }

  // A server-held stop switched on or off (the grid window's switch): this
  // stand-in works no stops; it logs each record in one line.
  std::int32_t Op6580(const void* body) override {
    if (body == nullptr) return kServerRefused;
    korvane::ServerStopReq r;
    std::memcpy(&r, body, sizeof r);
    // The cloud guards the position while the stop is on; it checks that
    // the user's cloud session is logged in.
    const std::uint32_t request = cloud_ != nullptr ? cloud_->ServerStop(r) : 0;
    log_.Info("server stop user %s sign %s contract %s mode %d enabled %d: %s", Text(r.UserNo, 20).c_str(),
              Text(r.Sign, 20).c_str(), Text(r.ContractNo, 100).c_str(), static_cast<int>(r.Mode),
              r.Enabled != 0 ? 1 : 0, request != 0 ? "handed to the cloud" : "not handed on");
    return request != 0 ? kServerOk : kServerRefused;
  }

  // ---- TradeLedger's calls ----
  // Cancels each order of the map through NativeGateway, one by one.
  std::int32_t CancelOrderMap(const std::map<std::int32_t, const korvane::TOrder*>* orders, const char*) override {
    if (orders == nullptr) return kServerRefused;
    korvane::ITradeApi* hub = Hub();
    if (hub == nullptr) return kServerRefused;
    std::int32_t refused = 0;
    for (const auto& [id, order] : *orders) {
      if (hub->CancelOrder(static_cast<std::uint32_t>(id)) != 0) ++refused;
    }
    log_.Info("%zu orders cancelled as a batch, %d refused", orders->size(), refused);
    return refused == 0 ? kServerOk : kServerRefused;
  }
  // This stand-in keeps no condition groups, self-match records, system
  // events, stop-loss rules or local spread positions: the lists are empty.
  std::int32_t ConditionRecords(std::int32_t, const korvane::TConditionRecord**, std::int32_t, std::uint8_t) override {
    return 0;
  }
  std::int32_t SelfMatchRecords(std::int32_t, const korvane::TSelfMatchRecord**, std::int32_t, std::int32_t) override {
    return 0;
  }
  std::int32_t SystemEvents(std::int32_t, const korvane::TSystemEvent**, std::int32_t, std::int32_t) override {
    return 0;
  }
  std::int32_t StopLossCount() override { return 0; }
  std::int32_t StopLossCopy(korvane::TStopLossRule*, std::int32_t) override { return 0; }
  std::int32_t LocalSpreadsA(const char*, const char*, korvane::IDataContainer*) override { return 0; }
  std::int32_t LocalSpreadsB(const char*, const char*, korvane::IDataContainer*) override { return 0; }
  // The leg orders of a spread order (its id): the count the cloud told,
  // and each one's order id in the hub (0 while the hub has not heard it).
  std::int32_t LinkedOrderCount(std::int32_t id) override {
    return id > 0 ? static_cast<std::int32_t>(book_.LegOrders(static_cast<std::uint32_t>(id)).size()) : 0;
  }
  std::int32_t LinkedOrderId(std::int32_t id, std::int32_t index) override {
    if (id <= 0 || index < 0) return 0;
    const auto legs = book_.LegOrders(static_cast<std::uint32_t>(id));
    if (static_cast<std::size_t>(index) >= legs.size()) return 0;
    korvane::ITradeApi* hub = Hub();
    korvane::ITradeData* data = hub != nullptr ? hub->GetTradeData() : nullptr;
    const korvane::TOrder* order =
        data != nullptr ? data->FindOrderByNo(legs[index].number.c_str(), legs[index].sign.c_str()) : nullptr;
    return order != nullptr ? static_cast<std::int32_t>(order->OrderId) : 0;
  }
  // The chart side of QuoteHub: the hub's positions of a contract with their
  // held stops, and its held condition orders (or a spread key's spread
  // orders). The third mark list has nothing of this stand-in's; a
  // reference names no contract (its changes refresh every chart).
  std::int32_t ContractPositions(const char* contract, const void** out, std::int32_t max) override {
    WatchPositions();
    return lines_.ContractPositions(contract, out, max);
  }
  std::int32_t PositionDetails(std::int32_t, void* out, std::int32_t max, const void* position) override {
    return lines_.PositionDetails(out, max, position);
  }
  std::int32_t MarkList1(const void*, const void** out, std::int32_t max, const char* key) override {
    return lines_.SpreadMarks(key, out, max);
  }
  std::int32_t MarkList2(const char* contract, std::int32_t, const void** out, std::int32_t max) override {
    WatchPositions();
    return lines_.ConditionMarks(contract, out, max);
  }
  std::int32_t MarkList3(const char*, std::int32_t, const void**, std::int32_t) override { return 0; }
  void ReferenceContractText(char* out, const void*) override {
    if (out != nullptr) out[0] = '\0';
  }
  // A condition or stop line dragged on a chart: its held order takes the
  // line's price and quantity.
  std::int32_t Op6800(std::int32_t id, const void* bytes16, std::int32_t quantity) override {
    double price = 0;
    if (bytes16 != nullptr) std::memcpy(&price, bytes16, sizeof price);
    korvane::TOrderModify change{};
    korvane::ITradeApi* hub = Hub();
    if (hub == nullptr || !lines_.DragChange(static_cast<std::uint32_t>(id), price, quantity, change)) {
      log_.Warn("line of order %d dragged to %g: not a held order, nothing changed", id, price);
      return kServerRefused;
    }
    const int result = hub->ModifyOrder(&change);
    log_.Info("held order %d moved to %g, quantity %d: %d", id, price, change.Insert.OrderQty, result);
    return result == 0 ? kServerOk : kServerRefused;
  }

 private:
  korvane::ITradeApi* Hub() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hub_ == nullptr && loader_ != nullptr) {
      hub_ = static_cast<korvane::ITradeApi*>(loader_->CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
    }
    return hub_;
  }

  // The hub's position events reach the contract-data subscriptions; joined
  // once, at the first subscription with a user. Like TradeLedger's, the
  // registration is not undone: the hub stops its events when it shuts down.
  void WatchPositions() {
    korvane::ITradeApi* hub = Hub();
    korvane::ITradeData* data = hub != nullptr ? hub->GetTradeData() : nullptr;
    if (data == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (watchingPositions_) return;
      watchingPositions_ = true;
    }
    data->RegisterSpi(this);
  }
  // On the hub's notification thread: the record is copied, the pushes run on the pump.
  void OnPositionTotal(const korvane::TPosition* position) override {
    if (position == nullptr) return;
    const std::string user = Text(position->UserNo, sizeof position->UserNo);
    const std::string contract = korvane::LegKeyText(position->Contract);
    const korvane::TPosition copy = *position;
    pump_.Post([this, user, contract, copy] {
      contracts_.OnPositionChange(user, contract);
      prices_.OnPositionChange(user, contract);
      Interact([&copy](ICommonInteractStrategy* s) { s->OnInteract1(&copy); });
    });
  }
  // A held order changed: the chart pages of its contract draw their
  // condition, position and stop lines again.
  void OnOrder(const korvane::TOrder* order) override {
    if (order == nullptr) return;
    // Every order change of a user: the contract data of its contract
    // carries the working quantities anew.
    const std::string user = Text(order->Insert.UserNo, sizeof order->Insert.UserNo);
    const std::string contract = korvane::ContractKeyText(order->Insert.Contract);
    pump_.Post([this, user, contract] { contracts_.OnPositionChange(user, contract); });
    if (!standin::IsHeldKind(order->Insert.StrategyType)) return;
    korvane::TOrderInsert record = order->Insert;
    record.StrategyType = 'N';  // the pages read it as a change of lines and positions
    pump_.Post([this, record] { Interact([&record](ICommonInteractStrategy* s) { s->OnInteract10(&record); }); });
  }

  // The long and short totals of the key's user, read under the hub's data lock.
  standin::PositionFigures PositionsOf(const korvane::TContractDataKey& key) {
    return PositionsOf(Text(key.UserNo, sizeof key.UserNo), Text(key.Sign, sizeof key.Sign),
                       Text(key.ContractNo, sizeof key.ContractNo), key.Hedge != '\0' ? key.Hedge : 'T');
  }
  standin::PositionFigures PositionsOf(const std::string& user, const std::string& sign, const std::string& text,
                                       char hedge) {
    korvane::ITradeApi* hub = Hub();
    korvane::ITradeData* data = hub != nullptr ? hub->GetTradeData() : nullptr;
    standin::PositionFigures out;
    if (data == nullptr) return out;
    korvane::TContractSignKey contract{};
    korvane::ContractTextToKey(sign, text, contract);
    data->LockData();
    for (const char direct : {'B', 'S'}) {
      if (const korvane::TPosition* total = data->FindPositionTotal(user.c_str(), &contract, direct, hedge)) {
        const std::uint32_t qty = total->PositionQty > 0 ? static_cast<std::uint32_t>(total->PositionQty) : 0;
        (direct == 'B' ? out.longQty : out.shortQty) = qty;
        (direct == 'B' ? out.longAvg : out.shortAvg) = qty > 0 ? total->OpenPrice : 0;
      }
    }
    korvane::TDataContainer orders;
    data->GetWorkingOrders(&orders, 0, "");
    for (int i = 0; i < orders.Count(); ++i) {
      const auto* o = static_cast<const korvane::TOrder*>(orders.At(static_cast<std::uint32_t>(i)));
      if (o == nullptr || o->IsDeleted == 'Y' || o->WorkingQty <= 0 || Text(o->Insert.UserNo, 21) != user ||
          std::memcmp(&o->Insert.Contract, &contract.Key, sizeof contract.Key) != 0)
        continue;
      const std::uint32_t qty = static_cast<std::uint32_t>(o->WorkingQty);
      if (o->Insert.Direct == 'B') out.workingBuy += qty;
      else if (o->Insert.Direct == 'S') out.workingSell += qty;
    }
    data->UnlockData();
    return out;
  }

  // The order's cover mode and the lots its user holds on the opposite side,
  // read under the hub's data lock.
  void OffsetOf(const TOrderInsert& order, char& coverMode, standin::OrderEntry::HeldLots& held) {
    korvane::ITradeApi* hub = Hub();
    korvane::ITradeData* data = hub != nullptr ? hub->GetTradeData() : nullptr;
    if (data == nullptr) return;
    korvane::TContractSignKey contract{};
    std::memcpy(contract.Sign, order.Sign, sizeof contract.Sign);
    std::memcpy(&contract.Key, &order.Contract, sizeof contract.Key);
    const std::string user = Text(order.UserNo, sizeof order.UserNo);
    const char opposite = order.Direct == 'B' ? 'S' : 'B';
    const char hedge = order.Hedge == 'B' ? 'B' : 'T';
    data->LockData();
    if (const korvane::TCommodity* commodity = data->GetCommodity(&order)) coverMode = commodity->Core.CoverMode;
    const korvane::TPosition* total = data->FindPositionTotal(user.c_str(), &contract, opposite, hedge);
    if (total != nullptr && total->PositionQty > 0) held = {total->PositionQty, total->PrePositionQty};
    data->UnlockData();
  }

  korvane::ISettingsStore* Settings() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (settings_ == nullptr && loader_ != nullptr)
      settings_ = static_cast<korvane::ISettingsStore*>(loader_->CreatePluginApi(L"SettingsStore", L"9.5.0.1"));
    return settings_;
  }

  korvane::IVornApi* Feed() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (feed_ == nullptr && loader_ != nullptr) {
      feed_ = static_cast<korvane::IVornApi*>(loader_->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
    }
    return feed_;
  }

  bool QuoteOf(const std::string& contract, standin::QuotePrices& out) {
    korvane::IVornApi* feed = Feed();
    korvane::TQuoteSnapshot s{};
    if (feed == nullptr || feed->GetSnapshot(contract.c_str(), &s) <= 0) return false;
    standin::TakeSnapshotPrice(s, korvane::kFieldLast, out.last, out.hasLast);
    standin::TakeSnapshotPrice(s, korvane::kFieldBidPrice, out.bid, out.hasBid);
    standin::TakeSnapshotPrice(s, korvane::kFieldAskPrice, out.ask, out.hasAsk);
    return true;
  }

  std::int32_t Place(const TOrderInsert& order) {
    korvane::ITradeApi* hub = Hub();
    return hub != nullptr ? hub->InsertOrder(&order) : 0;
  }

  // One 0x6574 notice per placed order while any client asked for them.
  void NoticePlaced(const TOrderInsert& order, std::int32_t id) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (noticeSubscribers_ == 0) return;
    }
    korvane::TOrderNotice notice{};
    PutText(notice.UserNo, Text(order.UserNo, 21).c_str());
    PutText(notice.Sign, Text(order.Sign, 21).c_str());
    PutText(notice.ContractNo, korvane::ContractKeyText(order.Contract).c_str());
    notice.Number = static_cast<std::uint32_t>(id);
    notice.Qty = static_cast<std::uint32_t>(order.OrderQty);
    notice.Kind = order.OrderType;
    notice.Price = order.OrderPrice;
    notice.Offset = order.Offset;
    notice.Direct = order.Direct;
    Notify([notice](ICommonUINotice* n) { n->OnNotice6574(&notice); });
  }

  std::int32_t CheckOrder(const TOrderInsert* order, char* outText201, void* outValues,
                          unsigned codePage = platform::kCodePageGbk) {
    if (order == nullptr) return kServerRefused;
    const std::u16string problem = standin::OrderProblem(*order);
    if (outValues != nullptr) {
      korvane::TOrderCheckValues values{};
      values.Direct = order->Direct;
      values.Offset = order->Offset;
      values.OrderPrice = order->OrderPrice;
      values.OrderQty = order->OrderQty;
      std::memcpy(outValues, &values, sizeof(values));
    }
    if (outText201 != nullptr) {
      outText201[0] = '\0';
      if (!problem.empty()) {
        const std::wstring wide(problem.begin(), problem.end());
        std::snprintf(outText201, 201, "%s", platform::FromWide(wide, codePage).c_str());
      }
    }
    return problem.empty() ? kServerOk : kServerRefused;
  }

  // The strategy callbacks (TradeLedger's spread list among them) hear that
  // the spread orders changed and read them again.
  void SpreadOrdersChanged() {
    pump_.Post([this] { Interact([](ICommonInteractStrategy* s) { s->OnInteract6(nullptr); }); });
  }

  // Runs `call` for every registered category-1 callback, on the caller's (the pump's) thread.
  template <class Call>
  void Interact(Call call) {
    std::vector<ICommonInteractStrategy*> targets;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [callback, category] : listeners_) {
        if (category == korvane::kInteractStrategy) targets.push_back(static_cast<ICommonInteractStrategy*>(callback));
      }
    }
    for (ICommonInteractStrategy* s : targets) call(s);
  }

  // The spread orders as their key's chart draws them.
  std::vector<standin::SpreadLine> SpreadLines() {
    namespace so = korvane::strategy_order;
    std::vector<standin::SpreadLine> out;
    const void* page[64] = {};
    const void* after = nullptr;
    for (;;) {
      const std::int32_t n = book_.SpreadRows(after, page, 64);
      for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t id = 0;
        std::memcpy(&id, static_cast<const std::uint8_t*>(page[i]) + offsetof(korvane::TSpreadOrderRecord, Id), 4);
        korvane::TSpreadOrderRecord r;
        if (book_.QuerySpread(static_cast<std::uint32_t>(id), &r) != kServerOk) continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
        standin::SpreadLine line;
        line.id = static_cast<std::uint32_t>(id);
        line.key = Text(r.SpreadNo, sizeof r.SpreadNo);
        std::memcpy(&line.triggerPrice, bytes + so::kAmount, 8);
        std::memcpy(&line.quantity, bytes + so::kFirstNumber, 4);
        line.direct = r.Direct;
        line.state = r.OrderState;
        out.push_back(line);
      }
      if (n < 64) return out;
      after = page[n - 1];
    }
  }

  // Runs the push for every registered category-3 callback on the pump.
  template <class Push>
  void Notify(Push push) {
    std::vector<ICommonUINotice*> targets;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [callback, category] : listeners_) {
        if (category == korvane::kInteractUINotice) targets.push_back(static_cast<ICommonUINotice*>(callback));
      }
    }
    if (!targets.empty()) pump_.Post([targets, push] { for (ICommonUINotice* n : targets) push(n); });
  }

  standin::PluginLog log_{"SharedServices"};
  standin::ServerOrderBook book_;
  std::uint32_t rights_ = 0xFFFFFFFFu;
  std::mutex mutex_;  // guards listeners_, loader_, hub_, feed_, settings_, noticeSubscribers_ and watchingPositions_
  std::set<std::pair<void*, int>> listeners_;
  TModuleLoaderApi* loader_ = nullptr;
  korvane::ITradeApi* hub_ = nullptr;
  korvane::IVornApi* feed_ = nullptr;
  korvane::ISettingsStore* settings_ = nullptr;
  int noticeSubscribers_ = 0;
  bool watchingPositions_ = false;
  standin::OrderEntry entry_{[this](const std::string& c, standin::QuotePrices& q) { return QuoteOf(c, q); },
                             [this](const TOrderInsert& o) { return Place(o); },
                             [this](const TOrderInsert& o, char& cover, standin::OrderEntry::HeldLots& held) { OffsetOf(o, cover, held); },
                             [this](const TOrderInsert& o, const void* stops) {
                               return cloud_ != nullptr && cloud_->ConditionOrder(&o, stops) != 0;
                             }};
  standin::FastOrders fast_{standin::FastSourcesOf({[this] { return Hub(); }, [this] { return Feed(); },
                                                   [this] { return Settings(); },
                                                   [this](const std::string& line) { log_.Info("%s", line.c_str()); }})};
  standin::ContractDataFeed contracts_{[this] { return Feed(); },
                                       [this](const korvane::TContractDataKey& k) { return PositionsOf(k); },
                                       [this](const korvane::TContractData& d) {
                                         Notify([d](ICommonUINotice* n) { n->OnNotice6532(&d); });
                                       }};
  standin::PricePushes prices_{
      {[this] { return Feed(); },
       [this](const std::string& user, const std::string& sign, const std::string& contract, char hedge) {
         return PositionsOf(user, sign, contract, hedge);
       }},
      {[this](const korvane::TPositionPrices& r) { Notify([r](ICommonUINotice* n) { n->OnNotice6502(&r); }); },
       [this](const korvane::TContractPrices& r) { Notify([r](ICommonUINotice* n) { n->OnNotice6512(&r); }); },
       [this](const standin::TStopPosition& r) { Notify([r](ICommonUINotice* n) { n->OnNotice6522(&r); }); }},
      [this](std::function<void()> work) { pump_.Post(std::move(work)); }};
  standin::OptionValues options_{
      {[this] { return Feed(); },
       [this]() -> korvane::ITradeData* {
         korvane::ITradeApi* hub = Hub();
         return hub != nullptr ? hub->GetTradeData() : nullptr;
       },
       [this](const std::string& line) { log_.Info("%s", line.c_str()); }},
      {[this](const korvane::TOptionValueRecord& r) { Notify([r](ICommonUINotice* n) { n->OnNotice6542(&r, nullptr); }); },
       [this](const korvane::TUnderlyingValueRecord& r) {
         Notify([r](ICommonUINotice* n) { n->OnNotice6542(nullptr, &r); });
       }},
      [this](std::function<void()> work) { pump_.Post(std::move(work)); }};
  standin::ChartLines lines_{[this]() -> korvane::ITradeData* {
                               korvane::ITradeApi* hub = Hub();
                               return hub != nullptr ? hub->GetTradeData() : nullptr;
                             },
                             [this] { return SpreadLines(); }};
  std::unique_ptr<standin::CloudLink> cloud_;  // made at Start
  standin::NoticePump pump_;  // last: its thread stops before the rest goes
};

SharedServices gServices;

}  // namespace

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  gServices.SetLoader(loader);
  gServices.Start();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::ISharedServices*>(&gServices);
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  gServices.Stop();
  return 0;
}
