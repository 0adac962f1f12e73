// UfxTrade's orders: the insert, cancel, exercise, offset-setting,
// combination, for-quote and quote requests, their answers, the day's order,
// fill, exercise, offset, combination and quote queries, the pushes of
// issue types 33101, 33106, 33110, 33117 and 33301, the caches in which the
// pushes wait while the day loads, and the fill averaging.
//
// Threads: the requests run on the hub's thread, everything else on the T2
// link thread. The request table sits under requestLock_; the caches and the
// leg table are the link thread's. Hub records are copied under the hub's
// data lock and the copies reported after it is let go.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GatewayText.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"
#include "UfxTrade.h"

namespace ufx {

using namespace rows;
using korvane::TMatch;
using korvane::TOrder;
using korvane::TOrderInsert;

namespace {

// Ten significant digits hide binary rounding, so 0.1 + 0.2 goes out as "0.3" and 3521.5 as
// "3521.5", without the padding zeros std::to_string would add.
std::string PriceText(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// A letter without a code becomes a string of one zero byte, not an empty string, so the field
// still has length 1. HedgeCode and OffsetCode do the same.
std::string Side(char direct) { return direct == 'B' ? "1" : direct == 'S' ? "2" : std::string(1, '\0'); }
std::string HedgeCode(char h) {
  return h == 'T' ? "0" : h == 'B' ? "1" : h == 'S' ? "2" : std::string(1, '\0');
}
std::string OffsetCode(char o) {
  return o == 'O' ? "1" : o == 'C' ? "2" : o == 'T' ? "4" : std::string(1, '\0');
}
// The way back from OffsetCode: 'O' goes out as "1" and '1' comes back as 'O'. Any other code, a
// missing value's zero byte included, becomes 'N'.
char OffsetOf(char f) { return f == '1' ? 'O' : f == '2' ? 'C' : f == '4' ? 'T' : 'N'; }
// The two exchanges that share one set of rules here: zero amounts in offset settings and
// abandoned exercises, and spread codes whose first leg follows a blank.
bool Dalian(std::string_view exchange) { return exchange == "DCE" || exchange == "GFEX"; }

// The push's values, 1-based.
struct Parts {
  // Only a reference is held, so the vector must outlive the Parts. The handlers build it on their
  // own argument and drop it on return.
  const std::vector<std::string>& v;
  // An index outside the message gives an empty text, hence 0 from Int and Double and a zero byte
  // from Char. A push shorter than expected therefore reads as blank values instead of running
  // past the vector.
  std::string Text(size_t i) const { return i >= 1 && i <= v.size() ? v[i - 1] : std::string(); }
  int Int(size_t i) const { return std::atoi(Text(i).c_str()); }
  double Double(size_t i) const { return std::atof(Text(i).c_str()); }
  char Char(size_t i) const {
    const std::string t = Text(i);
    return t.empty() ? '\0' : t[0];
  }
};

// The values of a "QH" field: separated by the byte 1, a zero byte ends one too.
std::vector<std::string> SplitQh(CWrapperUnPackerInterface* u) {
  // GetRaw is used because the field may hold zero bytes, at which a C string would stop. A
  // missing or empty field gives an empty vector, which callers can tell from a message with blank
  // values.
  int length = 0;
  const void* raw = u != nullptr ? u->GetRaw("QH", &length) : nullptr;
  std::vector<std::string> parts;
  if (raw == nullptr || length <= 0) return parts;
  // The first value is opened before any byte is read, so a message of one byte or more gives at
  // least one value.
  parts.emplace_back();
  for (int i = 0; i < length; ++i) {
    const char c = static_cast<const char*>(raw)[i];
    // Each separator opens a value even when nothing follows it, which keeps the positions fixed:
    // a, 1, 1, b gives "a", "", "b", and Text(3) is "b". A zero byte adds nothing to the value
    // being read.
    if (c == '\x01') parts.emplace_back();
    else if (c != '\0') parts.back().push_back(c);
  }
  return parts;
}

// The constants every reported order of the counter carries.
void MarkReported(TOrder& r, const std::string& sign) {
  // This overwrites whatever the record held in these fields, Offset2 included. Quotes keep their
  // sell side's offset there, so they take QuoteConstants instead.
  TOrderInsert& in = r.Insert;
  in.ForceClose = in.Offset2 = in.StrategyType = in.TriggerMode = in.TriggerCondition = 'N';
  r.StateFlag1 = r.IsDeleted = 'N';
  Copy(r.OrderCurrencyNo, "CNY");
  Copy(r.OrderCurrencyNo2, "CNY");
  Copy(in.Sign, sign);
}

// Only an unset way is filled in. An order the hub already knows with another way keeps it through
// later pushes.
void WayOf(TOrder& r) {
  if (r.Insert.OrderWay == 'U' || r.Insert.OrderWay == 0) r.Insert.OrderWay = 'E';
}

// True for a record that neither HubOrder nor HubOrderByNo has filled. The push handlers must ask
// before they copy the exchange into the record; afterwards each record would look known and its
// contract would never be built from the pushed code.
bool IsNewRecord(const TOrder& r) { return r.OrderId == 0 && r.Insert.Contract.ExchangeNo[0] == 0; }

}  // namespace

// ---- the hub's orders ----------------------------------------------------------

bool UfxTrade::HubOrder(std::int32_t id, TOrder* out) {
  // The pointer from GetOrder is used only between LockData and UnlockData, and the caller works
  // on the copy. When nothing is found *out is left untouched, and callers count on that: their
  // zeroed record stays zeroed.
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return false;
  data->LockData();
  const TOrder* o = data->GetOrder(static_cast<std::uint32_t>(id));
  if (o != nullptr) *out = *o;
  data->UnlockData();
  return o != nullptr;
}

bool UfxTrade::HubOrderByNo(const std::string& no, TOrder* out) {
  korvane::ITradeData* data = trade_data();
  // An empty number is refused here, so a failed OffsetOrderNo, which returns "", simply counts as
  // not found.
  if (data == nullptr || no.empty()) return false;
  // The sign is read before the hub's lock is taken, so the lock covers just the lookup and the
  // copy.
  const std::string sign = FieldText(Snapshot().Sign);
  data->LockData();
  const TOrder* o = data->FindOrderByNo(no.c_str(), sign.c_str());
  if (o != nullptr) *out = *o;
  data->UnlockData();
  return o != nullptr;
}

bool UfxTrade::RequestOf(int handle, std::int32_t* id) {
  // The entry is left in the table after the lookup, so a second answer with the same handle still
  // finds its order. The table is emptied in ResetOrderCaches.
  std::lock_guard<std::mutex> g(requestLock_);
  auto it = requests_.find(handle);
  if (it == requests_.end()) return false;
  *id = it->second;
  return true;
}

void UfxTrade::Report(const TOrder& order, int error) {
  // The error argument travels beside the record and is not written into it; callers set ErrorCode
  // and ErrorText themselves. Without a listener the report is dropped.
  if (spi() != nullptr) spi()->OnOrder(this, &order, error, 'Y');
}

void UfxTrade::RequestCombRefresh(bool now) {
  // With now set the refresh task is posted at once, provided posting is allowed. Otherwise only a
  // flag is raised, so a burst of fills leaves a single wish for a refresh and not one task per
  // fill.
  if (now) {
    if (MayPost()) PostTask(26);
  } else {
    combRefreshWanted_.store(true);
  }
}

void UfxTrade::ResetOrderCaches() {
  {
    // The lock covers the table alone, which the hub's thread also writes. The other three are
    // used without a lock and must be cleared on the link thread.
    std::lock_guard<std::mutex> g(requestLock_);
    requests_.clear();
  }
  orderCache_.clear();
  fillCache_.clear();
  legFills_.Clear();
}

void UfxTrade::CacheOrder(const TOrder& order) {
  // One record is kept per order number and the latest push wins, so the replay reports an order
  // once however often it was pushed. A push equal byte for byte to the cached one is not written
  // again.
  const std::string no = FieldText(order.OrderNo);
  auto it = orderCache_.find(no);
  if (it == orderCache_.end() || std::memcmp(&it->second, &order, sizeof order) != 0) orderCache_[no] = order;
}

std::string UfxTrade::OffsetOrderNo(char kind, const std::string& account, const std::string& code,
                                    const std::string& exchange) {
  // "!" stands for a whole exchange and gets a readable code of its own: on DCE it becomes
  // "DCE_ALL". The reference built from account, sign, kind and code serves as the order number,
  // and the query and the push both rely on getting the same one for the same setting.
  const std::string c = code == "!" ? exchange + "_ALL" : code;
  char out[21] = {};
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return "";
  const std::string sign = FieldText(Snapshot().Sign);
  // Any failure gives "", which HubOrderByNo treats as unknown. The buffer has 21 bytes, so at
  // most 20 characters are used, leaving room for the final zero.
  if (data->MakeLocalRef(account.c_str(), sign.c_str(), kind, c.c_str(), out) != 0) return "";
  return std::string(gateway::field_text(out).substr(0, 20));
}

// ---- requests ----------------------------------------------------------------

int UfxTrade::InsertOrder(TOrder* order, std::uint32_t orderId) {
  // The result is 0 for a null order, a refused order and a failed send alike. The caller learns
  // of a failure through Report, not from the return value.
  if (order == nullptr || RefusedOrder(order, orderId)) return 0;
  const TOrderInsert& in = order->Insert;
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  switch (in.OrderType) {
    case '5': case '6': return ReqExercise(in, id);
    case '7': return ReqForQuote(in, id);
    case '8': return ReqQuote(in, id);
    case 'C': case 'E': return ReqCombOrder(in, id);
    case 'F': case 'G': return ReqOffsetApply(in, id);
    default: return ReqOrderInsert(in, id);
  }
}

bool UfxTrade::RefusedOrder(TOrder* order, std::uint32_t orderId) {
  const TOrderInsert& in = order->Insert;
  const bool ready = login_status() == korvane::kTipReady && login_ok() != 'N';
  const bool strategy = in.StrategyType == 'P' || in.StrategyType == 'A' || in.StrategyType == 'C';
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  if (!ready || strategy) {
    // When both reasons apply, not being ready wins: a strategy order sent before login is refused
    // with -2, not -1.
    const int code = !ready ? -2 : -1;
    TOrder r{};
    // The insert part is copied to the very start of the zeroed record, which requires Insert to
    // be the first thing in TOrder. The id and state are set afterwards so that the copy can't
    // overwrite them.
    std::memcpy(&r, &in, korvane::kOrderInsertWireSize);
    r.OrderId = id;
    r.OrderState = 'B';
    r.ErrorCode = code;
    Copy(r.ErrorText, cut_gbk(LookupErrorText(code, !ready ? "Not_Ready" : "Unsupport_Api"), 200));
    Report(r, code);
    return true;
  }
  return false;
}

int UfxTrade::SendOrderRequest(int function, Fields fields, std::int32_t orderId, bool insert, bool file) {
  int handle;
  {
    // The answer comes on the link thread and may come before the send has
    // returned: the table stays locked from the send until the entry is in,
    // so the answer's lookup waits for it.
    std::unique_lock<std::mutex> g(requestLock_, std::defer_lock);
    // A request sent with file false is never entered in the table. An error answer to it then
    // finds no order and goes out as a general error event.
    if (file) g.lock();
    handle = SendBizRequest(function, fields);
    if (file && handle >= 0) requests_.emplace(handle, orderId);
  }
  // The field list is this call's own copy. Its password and token values are overwritten as soon
  // as the send is over, whether or not it succeeded.
  for (Field& f : fields)
    if (f.name.find("password") != std::string::npos || f.name == "user_token") gateway::wipe(f.value);
  if (handle < 0) {
    // The send failed: no answer will come for it.
    log_if(true, "request %d of order %d not sent: %d", function, orderId, handle);
    TOrder order{};
    if (HubOrder(orderId, &order)) {
      order.ErrorCode = handle;
      Copy(order.ErrorText, cut_gbk(LookupErrorText(handle, "send failed"), 200));
      // An insert that never left is final, so the order becomes 'B'. After a failed cancel or
      // for-quote request the order keeps its state and only carries the error; the negative
      // handle serves as the error code.
      if (insert) order.OrderState = 'B';
      Report(order, handle);
    }
  }
  return 0;
}

int UfxTrade::ReqOrderInsert(const TOrderInsert& o, std::int32_t id) {
  const korvane::TContractKey& k = o.Contract;
  const std::string exchange = FieldText(k.ExchangeNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    // The text is copied so that dataLock_ is released before the send. The other requests do the
    // same.
    station = stationText_;
  }
  // Types 'C' and 'D' always go out with "1", the code for opening, whatever offset the order
  // carries. Type 'C' gets here through ReqCombOrder on ZCE.
  const std::string direction =
      o.OrderType == 'C' || o.OrderType == 'D' ? std::string("1") : OffsetCode(o.Offset);
  std::string weave = "0";
  switch (k.CommodityType) {
    case 'c': weave = exchange == "ZCE" ? "8" : "1"; break;
    case 'd': weave = "D"; break;
    case 'e': weave = "A"; break;
    case 'g': weave = "E"; break;
    case 'l': weave = "B"; break;
    // Order type 'B' is marked by "6" here, and OnOrderQryRsp turns a weave_type of '6' back into
    // 'B'. The two must be changed together.
    case 'm': weave = o.OrderType == 'B' ? "6" : exchange == "ZCE" ? "7" : "1"; break;
    case 'r': weave = "C"; break;
    case 'u': weave = "9"; break;
    default: break;
  }
  std::string time;
  // The order type is asked before the validity: on ZCE type '1' takes "1", and type '3' takes "3"
  // on any exchange, whatever ValidType says.
  if (exchange == "ZCE" && o.OrderType == '1') time = "1";
  else if (o.OrderType == '3') time = "3";
  else {
    switch (o.ValidType) {
      case '0': time = "3"; break;
      case '1': time = "4"; break;
      case '2': time = "5"; break;
      // Validities '3' and '4' share time condition "1" and are told apart by volume_condition
      // below: '4' sends "1", all others "3". OnOrderQryRsp reads the pair back the same way.
      case '3': case '4': time = "1"; break;
      case '5': time = "7"; break;
      default: time = std::string(1, '\0');
    }
  }
  const std::string text = key_to_code(k);
  std::string futu = text, second, arbit;
  // For two-legged codes the request carries each leg and the whole code. For a single contract
  // second_code and arbit_code stay empty.
  if (k.CommodityType == 'd' || k.CommodityType == 'g' || text.find('&') != std::string::npos) {
    const std::vector<std::string> parts = split_amp(text);
    futu = parts.size() > 0 ? parts[0] : std::string();
    second = parts.size() > 1 ? parts[1] : std::string();
    arbit = text;
    // On these exchanges the first part still has the combination's prefix. "SP a2501" has its
    // blank at 2, so the text from 3 on, "a2501", is the leg; anything after a further blank is
    // cut. Without a blank the leg is left empty. Types 'd' and 'g' keep the part as it is.
    if (k.CommodityType != 'd' && k.CommodityType != 'g' && Dalian(exchange)) {
      const size_t blank = futu.find(' ');
      futu = blank == std::string::npos ? std::string() : futu.substr(blank + 1);
      const size_t more = futu.find(' ');
      if (more != std::string::npos) futu = futu.substr(0, more);
    }
  }
  // The order id travels as entrust_reference, 42 as "0000000042". OnOrderInsertRsp and
  // OnOrderPush read it back with atoi, so it must stay a plain decimal number. The names without
  // a value are left for the send to fill.
  return SendOrderRequest(
      338204,
      Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, "user_token", {"op_station", station},
             "op_entrust_way", "branch_no", {"futu_exch_type", ufx_of_exchange(exchange)}, {"futures_account", ""},
             {"entrust_bs", Side(o.Direct)}, {"hedge_type", HedgeCode(o.Hedge)}, {"futures_direction", direction},
             {"entrust_prop", entrust_prop_of(o)}, {"weave_type", weave}, {"futu_entrust_price", PriceText(o.OrderPrice)},
             {"entrust_amount", std::to_string(static_cast<std::uint32_t>(o.OrderQty))}, "client_id", "password",
             {"futu_code", futu}, {"second_code", second}, {"arbit_code", arbit},
             {"entrust_reference", int_to_text(id, "%010d")}, {"spring_price", PriceText(o.TriggerPrice)},
             {"time_condition", time}, {"valid_date", std::to_string(date_text_to_int(FieldText(o.ValidTime)))},
             {"volume_condition", o.ValidType == '4' ? "1" : "3"}}),
      id, true);
}

int UfxTrade::ReqCombOrder(const TOrderInsert& o, std::int32_t id) {
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  // ZCE takes combinations through the ordinary order request, so there they get an ordinary
  // number and answer, not the "C" form.
  if (exchange == "ZCE") return ReqOrderInsert(o, id);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // Both legs' hedge flags are sent, and combdirection tells the two types apart: 'E' sends "1"
  // and 'C' sends "0". OnCombOrderQryRsp and OnCombOrderPush map them back.
  return SendOrderRequest(
      338224,
      Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, "user_token", {"op_station", station},
             "op_entrust_way", "branch_no", {"futu_exch_type", ufx_of_exchange(exchange)}, {"futures_account", ""},
             {"entrust_bs", Side(o.Direct)}, {"hedge_type", HedgeCode(o.Hedge)},
             {"second_hedge_type", HedgeCode(o.Hedge2)},
             {"entrust_amount", std::to_string(static_cast<std::uint32_t>(o.OrderQty))}, "client_id", "password",
             {"arbit_code", key_to_arbit_code(o.Contract)}, {"combdirection", o.OrderType == 'E' ? "1" : "0"},
             {"entrust_reference", int_to_text(id, "%010d")}}),
      id, true);
}

int UfxTrade::ReqExercise(const TOrderInsert& o, std::int32_t id) {
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // On DCE and GFEX giving up an exercise is sent as an exercise of zero lots: type '6' with
  // quantity 5 goes out as flag "1", amount 0. Elsewhere the same order goes out as flag "0",
  // amount 5. OnExercisePush recognises the zero amount and restores type '6'.
  const bool abandonDalian = o.OrderType == '6' && Dalian(exchange);
  const std::string flag = o.OrderType == '5' || abandonDalian ? "1" : "0";
  const std::uint32_t amount = abandonDalian ? 0u : static_cast<std::uint32_t>(o.OrderQty);
  return SendOrderRequest(
      338205,
      Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, "user_token", {"op_station", station},
             "op_entrust_way", {"futu_exch_type", ufx_of_exchange(exchange)}, {"futures_account", ""}, "branch_no",
             "client_id", "password", {"futu_code", key_to_code(o.Contract)}, {"apply_flag", flag},
             {"apply_amount", std::to_string(amount)}, {"futures_direction", OffsetCode(o.Offset)},
             {"exercise_reference", int_to_text(id, "%010d")}, {"auto_drop_flag", o.AutoClose == 'Y' ? "1" : "0"}}),
      id, true);
}

int UfxTrade::ReqOffsetApply(const TOrderInsert& o, std::int32_t id) {
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // DCE and GFEX get amount 0 whatever the order says. OnOffsetPush accordingly leaves the
  // quantity of such a setting alone, so the hub's value is not replaced by the pushed one.
  const std::uint32_t amount = Dalian(exchange) ? 0u : static_cast<std::uint32_t>(o.OrderQty);
  return SendOrderRequest(
      338225,
      Build({"op_entrust_way", {"op_station", station}, "branch_no", "client_id",
             {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
             {"futu_exch_type", ufx_of_exchange(exchange)}, {"futu_code", key_to_code(o.Contract)},
             {"entrust_amount", std::to_string(amount)}, {"offset_type", o.OrderType == 'G' ? "1" : "0"}}),
      id, true);
}

int UfxTrade::ReqForQuote(const TOrderInsert& o, std::int32_t id) {
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // Sent with insert false: if the send fails the order keeps its state and is reported with the
  // error only, just as OnForQuoteRsp does for a refused request.
  return SendOrderRequest(
      338218,
      Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, {"op_station", station}, "op_entrust_way",
             {"futu_exch_type", ufx_of_exchange(exchange)}, {"futures_account", ""}, "branch_no", "client_id",
             "password", {"futu_code", key_to_code(o.Contract)}, {"forquote_reference", int_to_text(id, "%010d")}}),
      id, false);
}

int UfxTrade::ReqQuote(const TOrderInsert& o, std::int32_t id) {
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // One order carries both sides: the buy side comes from Offset, Hedge, OrderPrice and OrderQty,
  // the sell side from the same names ending in 2. The quantities are sent as unsigned numbers.
  return SendOrderRequest(
      338219,
      Build({"op_branch_no", "op_entrust_way", {"op_station", station}, "branch_no", "client_id",
             {"fund_account", FieldText(o.UserNo)}, "password", "password_type", "user_token",
             {"futu_exch_type", ufx_of_exchange(exchange)}, {"futures_account", ""},
             {"futu_code", key_to_code(o.Contract)}, {"buy_futures_direction", OffsetCode(o.Offset)},
             {"buy_hedge_type", HedgeCode(o.Hedge)}, {"buy_quote_price", PriceText(o.OrderPrice)},
             {"buy_quote_amount", std::to_string(static_cast<std::uint32_t>(o.OrderQty))},
             {"sell_futures_direction", OffsetCode(o.Offset2)}, {"sell_hedge_type", HedgeCode(o.Hedge2)},
             {"sell_quote_price", PriceText(o.OrderPrice2)},
             {"sell_quote_amount", std::to_string(static_cast<std::uint32_t>(o.OrderQty2))},
             {"forquote_confirm_id", FieldText(o.QuoteRequestNo)}, {"quote_reference", int_to_text(id, "%010d")}}),
      id, true);
}

int UfxTrade::CancelOrder(std::uint32_t orderId) {
  TOrder order{};
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  // An order the hub doesn't know is passed over without a report, since there is no record to
  // attach one to.
  if (!HubOrder(id, &order)) return 0;
  const TOrderInsert& o = order.Insert;
  const std::string exchange = FieldText(o.Contract.ExchangeNo);
  const std::string no = FieldText(order.OrderNo);
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  // The counter's number of an order: the digits after a leading letter
  // ('C' combinations, 'E' exercises, 'Q' quotes).
  const std::string digits = !no.empty() && (no[0] < '0' || no[0] > '9') ? no.substr(1) : no;
  // The conversion drops the leading zeros as well: "C0000001234" becomes "1234". An order that
  // has no number yet gives "0".
  const std::string number = std::to_string(std::atoi(digits.c_str()));
  switch (o.OrderType) {
    case '5':
    case '6':
      return SendOrderRequest(338206,
                              Build({{"fund_account", FieldText(o.UserNo)}, {"op_station", station}, "op_entrust_way",
                                     "branch_no", "client_id", "password", {"exercise_no", number}}),
                              id, false);
    case '8':
      // The last argument keeps this request out of the table, so a refused quote cancel is
      // answered by an error event and the quote itself is not reported again.
      return SendOrderRequest(338220,
                              Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, {"op_station", station},
                                     "op_entrust_way", "branch_no", "client_id", "password", {"quote_no", number}}),
                              id, false, false);
    case 'F':
    case 'G': {
      // A setting for a whole exchange is stored with a contract such as "DCE_ALL" and must go
      // back to the counter as "!". This undoes what OnOffsetQryRsp and OnOffsetPush did on the
      // way in.
      const std::string code =
          FieldText(o.Contract.ContractNo1).find("_ALL") != std::string::npos ? "!" : key_to_code(o.Contract);
      return SendOrderRequest(338226,
                              Build({"op_entrust_way", {"op_station", station}, "branch_no", "client_id",
                                     {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
                                     {"futu_exch_type", ufx_of_exchange(exchange)}, {"futu_code", code},
                                     {"offset_type", o.OrderType == 'G' ? "1" : "0"}}),
                              id, false);
    }
    default:
      // Combinations are cancelled here too: their letter was stripped above, and the counter is
      // given the bare entrust number.
      return SendOrderRequest(338217,
                              Build({{"fund_account", FieldText(o.UserNo)}, {"op_station", station}, "op_entrust_way",
                                     "branch_no", "client_id", "password", {"entrust_no", number}}),
                              id, false);
  }
}

// ---- answers -----------------------------------------------------------------

bool UfxTrade::DispatchOrder(int function, int handle, CWrapperUnPackerInterface* u, int error,
                             const std::string& text) {
  // False means that the function is not one of the order side's, so the caller can try elsewhere.
  // True says only that it was handled, not that the request succeeded.
  switch (function) {
    case 338202:
    case 338204: OnOrderInsertRsp(u, handle, error, text); return true;
    case 338224: OnCombOrderRsp(u, handle, error, text); return true;
    case 338217: OnOrderCancelRsp(u, handle, error, text); return true;
    case 338301: OnOrderQryRsp(u, error, text); return true;
    case 338302: OnMatchQryRsp(u, error, text); return true;
    case 338205: OnExerciseRsp(u, handle, error, text); return true;
    case 338206: OnExerciseCancelRsp(u, handle, error, text); return true;
    case 338225: OnOffsetRsp(handle, error, text); return true;
    case 338220:
    case 338226: OnOffsetCancelRsp(handle, error, text); return true;
    case 338328: OnExerciseQryRsp(u, error, text); return true;
    case 338339: OnOffsetQryRsp(u, error, text); return true;
    case 338324: OnCombOrderQryRsp(u, error, text); return true;
    case 338218: OnForQuoteRsp(handle, error, text); return true;
    case 338219: OnQuoteRsp(u, handle, error, text); return true;
    case 338310: OnQuoteQryRsp(u); return true;
    default: return false;
  }
}

bool UfxTrade::DispatchOrderPush(int issueType, CWrapperUnPackerInterface* u, int error, const std::string&) {
  switch (issueType) {
    case 33101: {
      const std::vector<std::string> qh = SplitQh(u);
      // Issue type 33101 carries both fills and order changes; the LY field decides, 'B' being a
      // fill. A push without values is dropped, because it would otherwise read as order number 0.
      if (!qh.empty()) OnOrderPush(qh, Char(u, "LY"), error);
      return true;
    }
    case 33106: OnCombOrderPush(SplitQh(u), error); return true;
    case 33110: OnExercisePush(SplitQh(u), error); return true;
    case 33117: OnOffsetPush(SplitQh(u), error); return true;
    case 33301: OnQuotePush(SplitQh(u)); return true;
    default: return false;
  }
}

void UfxTrade::OnOrderRequestError(int handle, int error, const std::string& text, bool insert, int kind) {
  std::int32_t id = 0;
  // The table gives the order for the handle. A handle it doesn't have, such as that of a quote
  // cancel, can't be tied to an order, so the error goes out as an event of the given kind.
  if (!RequestOf(handle, &id)) {
    SendErrorEvent(error, text, kind);
    return;
  }
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  if (!insert) order.WorkingQty = gateway::working_qty(order, gateway::kUfxWorkingStates);
  order.ErrorCode = error;
  Copy(order.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
  // A refused insert ends the order. A refused cancel says nothing about the order itself, which
  // keeps its state.
  if (insert) order.OrderState = 'B';
  Report(order, error);
}

void UfxTrade::OnOrderInsertRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, true);
  // A successful answer is matched by the reference it echoes, not by the handle. Only the error
  // path above needs the request table.
  const std::int32_t id = std::atoi(Text(u, "entrust_reference").c_str());
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  if (order.OrderState != '0') return;  // a push has moved it already
  order.ErrorCode = 0;
  Copy(order.ErrorText, cut_gbk(LookupErrorText(0, text), 200));
  const int no = u != nullptr ? u->GetInt("entrust_no") : 0;
  // A zero number means the answer brought none, so the number the record has is kept. Later
  // pushes from other sessions and the fills find the order by this number.
  if (no != 0) Copy(order.OrderNo, int_to_text(no, "%010d"));
  Copy(order.OperNo, FieldText(Snapshot().UserNo));
  // The fill count is passed as 0, since an order still in state '0' has had no push that could
  // report a fill.
  order.OrderState = order_state_of(Char(u, "entrust_status"), 0);
  Report(order, 0);
}

void UfxTrade::OnCombOrderRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, true);
  const std::int32_t id = std::atoi(Text(u, "entrust_reference").c_str());
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  order.ErrorCode = 0;
  Copy(order.ErrorText, cut_gbk(LookupErrorText(0, text), 200));
  const int no = u != nullptr ? u->GetInt("entrust_no") : 0;
  // One form for the combination's number wherever it is reported.
  if (no != 0) Copy(order.OrderNo, int_to_text(no, "C%010d"));
  Copy(order.OperNo, FieldText(Snapshot().UserNo));
  order.OrderState = '3';
  Report(order, 0);
  // An accepted combination changes the combined positions, so they are asked for at once rather
  // than flagged for later.
  RequestCombRefresh(true);
}

void UfxTrade::OnOrderCancelRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, false);
  std::int32_t id = 0;
  if (!RequestOf(handle, &id)) return;
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  order.WorkingQty = gateway::working_qty(order, gateway::kUfxWorkingStates);
  // Only state '2' moves to '9' here. An order in another state, for example one already filled or
  // partly filled, waits for its push to say how it ended.
  if (order.OrderState == '2') order.OrderState = '9';
  const int time = u != nullptr ? u->GetInt("entrust_time") : 0;
  Copy(order.LastDateTime, FieldText(Snapshot().TradeDate) + " " + time_int_to_text(time));
  Report(order, 0);
}


void UfxTrade::OnOrderQryRsp(CWrapperUnPackerInterface* u, int error, const std::string&) {
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  std::string position;
  // EachRow runs the block for each row and leaves the last row's position text for the paging
  // below. The return inside the block skips one row, not the answer.
  const int rows = EachRow(u, &position, [&] {
    if (u->GetInt("entrust_no") == 0) return;  // the empty row of an empty answer
    TOrder r{};
    Copy(r.OrderNo, int_to_text(u->GetInt("entrust_no"), "%010d"));
    TOrder hub{};
    // The record is built from nothing, so the working quantity has to be carried over from the
    // hub's copy. For an order the hub hasn't got it stays 0.
    if (HubOrderByNo(FieldText(r.OrderNo), &hub)) r.WorkingQty = gateway::working_qty(hub, gateway::kUfxWorkingStates);
    const std::string confirm = Text(u, "confirm_id");
    Copy(r.LocalNo, confirm);
    Copy(r.SystemNo, confirm);
    const std::string exchange = exchange_of_ufx(Text(u, "futu_exch_type"));
    const std::string prop = Text(u, "entrust_prop");
    const std::string arbit = Text(u, "arbit_code");
    // The spread code is used only if it really names two legs and either the order property or
    // the exchange calls for it. In all other cases futu_code gives the contract.
    const bool byArbit = arbit.find('&') != std::string::npos && (prop == "F7" || prop == "FA" || Dalian(exchange));
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, byArbit ? arbit : Text(u, "futu_code"), key, nullptr);
    std::memcpy(&r.Insert.Contract, &key.Key, sizeof r.Insert.Contract);
    TOrderInsert& in = r.Insert;
    Copy(in.UserNo, Text(u, "fund_account"));
    in.OrderType = Char(u, "weave_type") == '6' ? 'B' : order_type_of_prop(prop, 0);
    const char tc = Char(u, "time_condition");
    // Reverses the mapping in ReqOrderInsert. Time condition '1' is split by volume_condition, so
    // a request sent with validity '4' comes back as '4' and one sent with '3' as '3'. Unknown
    // conditions give 'N'.
    in.ValidType = tc == '1'                ? (Char(u, "volume_condition") == '1' ? '4' : '3')
                   : tc == '3' || tc == '6' ? '0'
                   : tc == '4'              ? '1'
                   : tc == '5'              ? '2'
                   : tc == '7'              ? '5'
                                            : 'N';
    Copy(in.ValidTime, date_int_to_text(u->GetInt("valid_date")));
    r.OrderState = order_state_of(Char(u, "entrust_status"), u->GetInt("business_amount"));
    in.Direct = SideOf(Char(u, "entrust_bs"));
    in.Offset = OffsetOf(Char(u, "futures_direction"));
    in.Hedge = HedgeOf(Char(u, "hedge_type"));
    in.OrderQty = u->GetInt("entrust_amount");
    in.OrderPrice = u->GetDouble("futu_entrust_price");
    Copy(r.InsertDateTime, FieldText(l.TradeDate) + " " + time_int_to_text(u->GetInt("entrust_time")));
    const std::string message = Text(u, "error_message");
    // An error of the whole answer outranks the row's own message. A row with only a message gets
    // -10000, so the lookup is given a failure code together with that text.
    const int code = error != 0 ? error : message.empty() ? 0 : -10000;
    Copy(r.ErrorText, cut_gbk(LookupErrorText(code, message), 200));
    in.OrderWay = 'E';
    MarkReported(r, sign);
    Report(r, 0);
  });
  // A full page with a position stores the position and posts task 19 in place of the login step.
  // So 50 rows with a position go on, while 49 rows, or 50 without a position, let the login move
  // to step 12.
  if (!position.empty() && rows >= 50) {
    SetPaging(kPOrders, position);
    if (MayPost()) PostTask(19);
    return;
  }
  LoginStep(12, 0);
}

void UfxTrade::ReportFill(TMatch& f) {
  // The listener gets a pointer to f and may change it. The first 67 bytes are put back after the
  // call, so the position steps below work with the fill as it was; what the listener wrote after
  // them is kept.
  unsigned char head[67];
  std::memcpy(head, &f, sizeof head);
  if (spi() != nullptr) spi()->OnMatch(this, &f, 0, 'Y');
  std::memcpy(&f, head, sizeof head);
  const double settle = SettlePriceOf(f);
  // Both position steps get the same settlement price. They must run before the second report,
  // which is there to deliver the profits they put into f.
  OpenPositionFromFill(f, settle);
  ClosePositionsByFill(f, settle);
  // A closing fill again, with its close profits.
  if ((f.Offset == 'C' || f.Offset == 'T') && spi() != nullptr) spi()->OnMatch(this, &f, 0, 'Y');
}

namespace {
TMatch FillRecord(const std::string& sign, const std::string& ufxExchange, const std::string& code,
                  const std::string& id, char bs, char offset, char hedge, int orderNo, int date, int time,
                  double price, int qty) {
  TMatch f{};
  korvane::TContractSignKey key{};
  // The date, time, price and quantity arrive ready from either source, so queried and pushed
  // fills give records of the same form. UserNo and MatchFee are left blank for the caller to set.
  code_to_key(sign, exchange_of_ufx(ufxExchange), code, key);
  Copy(f.Sign, sign);
  std::memcpy(&f.Contract, &key.Key, sizeof f.Contract);
  f.Direct = SideOf(bs);
  f.Offset = OffsetOf(offset);
  f.Hedge = HedgeOf(hedge);
  // The direction is part of the match number and must be set before this line. The number is the
  // key by which a fill that arrives by push and by query is recognised as the same one.
  Copy(f.MatchNo, ufx_match_no(ufxExchange, id, f.Direct));
  f.MatchWay = 'E';
  Copy(f.OrderNo, int_to_text(orderNo, "%010d"));
  Copy(f.SystemNo, id);
  const std::string when = fill_time_text(date, time);
  Copy(f.MatchDateTime, when);
  Copy(f.MatchDateTime2, when);
  f.MatchPrice = price;
  f.MatchQty = qty;
  f.Deleted = f.MatchFlag3 = f.MatchFlag4 = 'N';
  Copy(f.CurrencyNo, "CNY");
  Copy(f.CurrencyNo2, "CNY");
  return f;
}
}  // namespace

void UfxTrade::OnMatchQryRsp(CWrapperUnPackerInterface* u, int, const std::string&) {
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (Text(u, "business_id").empty()) return;
    TMatch f = FillRecord(sign, Text(u, "futu_exch_type"), Text(u, "futu_code"), Text(u, "business_id"),
                          Char(u, "entrust_bs"), Char(u, "futures_direction"), Char(u, "hedge_type"),
                          u->GetInt("entrust_no"), u->GetInt("init_date"), u->GetInt("business_time"),
                          u->GetDouble("futu_business_price"), u->GetInt("business_amount"));
    // Zeros are passed for status and matched total because a queried row has neither.
    // ApplyFillToOrder then adds the fill to the quantity it already has.
    ApplyFillToOrder(f, 0, 0);
    f.MatchFee = u->GetDouble("business_fare");
    ReportFill(f);
  });
  if (!position.empty() && rows >= 50) {
    SetPaging(kPFills, position);
    if (MayPost()) PostTask(20);
    return;
  }
  // The replay has to wait for the last page. Only then does the hub hold all queried fills, and a
  // cached push of the same fill can be told as a repeat and skipped.
  ReplayPushCaches();
  LoginStep(13, 0);
}

void UfxTrade::OnOrderPush(const std::vector<std::string>& qh, char ly, int error) {
  const Parts p{qh};
  const std::string sign = FieldText(Snapshot().Sign);
  // Read once, so that a push is treated throughout either as live or as one to be cached.
  const bool live = pushLive_.load();
  if (ly == 'B') {
    TMatch f = FillRecord(sign, p.Text(3), p.Text(5), p.Text(4), p.Char(6), p.Char(7), p.Char(10), p.Int(1),
                          p.Int(26), p.Int(27), p.Double(8), p.Int(9));
    Copy(f.UserNo, p.Text(11));
    f.MatchFee = p.Double(37);
    korvane::ITradeData* data = trade_data();
    bool known = false;
    // A fill the hub already has must stop here. Applied again it would count twice in the
    // averages and in the positions.
    if (data != nullptr) {
      data->LockData();
      known = data->FindMatch(FieldText(f.MatchNo).c_str(), sign.c_str()) != nullptr;
      data->UnlockData();
    }
    if (known) {
      log_if(true, "MatchNo：%s Repeat Received", f.MatchNo);
      return;
    }
    if (!live) {
      // The order's status and matched total are stored beside the fill, as the replay needs both
      // to set the order's state and quantity.
      CachedFill c;
      c.fill = f;
      c.status = p.Char(20);
      c.qty = p.Int(17);
      auto it = fillCache_.find(FieldText(f.MatchNo));
      // Keyed by match number, so a repeated push of one fill leaves a single entry.
      if (it == fillCache_.end() || std::memcmp(&it->second, &c, sizeof c) != 0) fillCache_[FieldText(f.MatchNo)] = c;
      return;
    }
    ApplyFillToOrder(f, p.Char(20), p.Int(17));
    ReportFill(f);
    const std::string exchange = exchange_of_ufx(p.Text(3));
    // Only on these exchanges, and only for a fill that names value 32 or closes a position, can
    // the combined positions need a new look. The flag is enough, as more fills may follow at
    // once.
    if ((exchange == "ZCE" || Dalian(exchange)) && (!p.Text(32).empty() || f.Offset == 'C'))
      RequestCombRefresh(false);
    return;
  }
  TOrder r{};
  if (live) {
    // The local reference counts only if the session number is ours, because another session may
    // have used the same reference for a different order. In all other cases the counter's number
    // decides.
    const bool own = p.Int(33) == sessionNo_.load() && !p.Text(30).empty();
    if (!(own && HubOrder(std::atoi(p.Text(30).c_str()), &r))) HubOrderByNo(int_to_text(p.Int(1), "%010d"), &r);
  }
  // Worked out from the record as it stood before this push, so it must come before the state and
  // quantities are changed.
  r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
  const std::string exchange = exchange_of_ufx(p.Text(3));
  TOrderInsert& in = r.Insert;
  if (IsNewRecord(r)) {
    const std::string arbit = p.Text(29);
    // A single blank in the spread code counts as no code, and the contract then comes from value
    // 4.
    const bool byArbit = !arbit.empty() && arbit != " " && (p.Text(28) == "F7" || Dalian(exchange));
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, byArbit ? arbit : p.Text(4), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
  }
  // The exchange is written for known records too, and must come after the new-record test above,
  // which looks at this very field.
  Copy(in.Contract.ExchangeNo, exchange);
  Copy(in.UserNo, p.Text(8));
  Copy(r.LocalNo, p.Text(25));
  Copy(r.SystemNo, p.Text(25));
  in.OrderType = order_type_of_prop(p.Text(28), p.Char(35));
  if (in.ValidType == 0) in.ValidType = '0';
  in.Direct = SideOf(p.Char(5));
  in.Offset = OffsetOf(p.Char(6));
  in.Hedge = HedgeOf(p.Char(7));
  in.OrderQty = p.Int(13);
  in.OrderPrice = p.Double(16);
  const std::int32_t matched = p.Int(14);
  const char state = order_state_of(p.Char(17), matched);
  // The matched quantity may only grow. If the hub has 5 and a push says 3, the push is an old one
  // arriving late and is dropped; nothing was changed but the local copy.
  if (r.MatchQty > matched) {
    log_if(true, "MatchQty Error OldQty:%d NewQty:%d OrderNo:%s", r.MatchQty, matched, r.OrderNo);
    return;
  }
  // '6', '9', 'A' and 'B' are final: a later push may repeat the state but not change it. A partly
  // advanced order can't step back from '4' to '2' either. Without this a delayed push would
  // reopen a finished order.
  const bool ended = r.OrderState == '6' || r.OrderState == '9' || r.OrderState == 'A' || r.OrderState == 'B';
  if ((r.OrderState == '4' && state == '2') || (ended && state != r.OrderState)) {
    log_if(true, "OrderState Error OldState:%c NewState:%c OrderNo:%s", r.OrderState, state, r.OrderNo);
    return;
  }
  r.MatchQty = matched;
  Copy(r.OrderNo, int_to_text(p.Int(1), "%010d"));
  Copy(r.InsertDateTime, date_int_to_text(p.Int(23)) + " " + time_int_to_text(p.Int(24)));
  WayOf(r);
  r.OrderState = state;
  const std::string status = p.Text(31);
  // A status text without an error code is looked up under -10000; a real error code is used as it
  // is, and with neither the lookup gets 0.
  Copy(r.ErrorText, cut_gbk(LookupErrorText(error != 0 || status.empty() ? error : -10000, status), 200));
  MarkReported(r, sign);
  r.StateFlag2 = 0;
  // Before the replay the record was built from the push alone, without a look at the hub, so it
  // waits in the cache under its number.
  if (live) Report(r, 0);
  else CacheOrder(r);
}

void UfxTrade::ApplyFillToOrder(TMatch& f, char status, std::int32_t qty) {
  // Adds one fill to its order. A live fill changes a copy of the hub's order and reports it;
  // before that, only a cached order is updated, while for an order the hub already has the copy
  // is given up. In both cases the leg sums are kept, so later fills of a spread build on them.
  TOrder order{};
  const std::string no = FieldText(f.OrderNo);
  const bool live = pushLive_.load();
  TOrder* cached = nullptr;
  if (!HubOrderByNo(no, &order)) {
    // A live fill without an order leaves the fill unlinked; the caller still reports it. During
    // loading the order may exist only as a cached push, so that is looked up next.
    if (live) return;
    auto it = orderCache_.find(no);
    if (it == orderCache_.end()) return;
    cached = &it->second;
    order = *cached;
  }
  // The account is taken from the order, since a queried fill comes without one.
  std::memcpy(f.UserNo, order.Insert.UserNo, sizeof f.UserNo);
  const double fq = static_cast<std::uint32_t>(f.MatchQty);
  // Weighted by quantity: 10 filled at 100 and a new fill of 5 at 103 give (5 * 103 + 10 * 100) /
  // 15 = 101.
  auto average = [&](double oldPrice, std::int32_t oldQty) {
    // Nothing filled on either side: the average stays.
    const double total = fq + static_cast<std::uint32_t>(oldQty);
    return total > 0 ? (fq * f.MatchPrice + static_cast<std::uint32_t>(oldQty) * oldPrice) / total : oldPrice;
  };
  const TOrderInsert& in = order.Insert;
  // A quote has two sides in one order, and sell fills are averaged into the second price and
  // quantity.
  if (in.OrderType == '8' && f.Direct == 'S') {
    order.MatchPrice2 = average(order.MatchPrice2, order.MatchQty2);
    order.MatchQty2 += f.MatchQty;
  } else {
    order.WorkingQty = gateway::working_qty(order, gateway::kUfxWorkingStates);
    // The average weighs what was filled before this fill: the order's push
    // may already count it (the push's matched quantity n includes it).
    const std::int32_t before = qty != 0 ? std::max(0, qty - f.MatchQty) : order.MatchQty;
    // With 10 filled at 100 and a fill of 5 at 103, the push says qty 15, so before is 10. If the
    // order's own push came first, MatchQty is already 15 and the smaller value, 10, is used;
    // weighing 15 would give 100.75 and not 101. The other way round, a fill the hub has not yet
    // counted is kept out of the weight.
    order.MatchPrice = average(order.MatchPrice, std::min(before, order.MatchQty));
  }
  const char type = in.Contract.CommodityType;
  // The test for zero is needed: strchr also finds the terminating zero of its string, so an unset
  // type would otherwise pass as a spread.
  if (type != 0 && std::strchr("mcuelrdg", type) != nullptr) {
    int leg;
    // For types 'd' and 'g' the direction doesn't tell the legs apart, so the strike and the call
    // or put flag are compared with the order's first contract. For the others a fill in the
    // order's own direction is leg 0 and the opposite one leg 1.
    if (type == 'd' || type == 'g')
      leg = FieldText(f.Contract.StrikePrice1) == FieldText(in.Contract.StrikePrice1) &&
                    f.Contract.CallOrPutFlag1 == in.Contract.CallOrPutFlag1
                ? 0
                : 1;
    else
      leg = f.Direct == in.Direct ? 0 : 1;
    gateway::SpreadLegBook<std::string>::Leg legs[2];
    // The book adds the fill under the order number and hands back the running totals of both
    // legs, which is why an order must go through here for each of its fills.
    legFills_.Add(no, leg, f.MatchQty, f.MatchPrice, legs);
    // This replaces the plain average from above, which mixed the legs' prices. Types 'd' and 'g'
    // add them, 120 and 80 giving 200; the others take the difference, 3500 and 3450 giving 50.
    order.MatchPrice = type == 'd' || type == 'g' ? legs[0].price + legs[1].price : legs[0].price - legs[1].price;
    // The first leg alone measures how much of the spread is filled, so a fill of the second leg
    // changes the price but not the quantity.
    order.MatchQty = legs[0].qty;
  } else {
    // The counter's total is preferred to our own sum, because the order's push may have counted
    // this fill already and adding it would count it twice.
    order.MatchQty = qty != 0 ? qty : order.MatchQty + f.MatchQty;
  }
  // Written back so that the replay reports the cached order with its fills in it.
  if (cached != nullptr) *cached = order;
  if (!live) return;
  // The state depends on the matched quantity and must be worked out after it has been updated.
  order.OrderState = order_state_of(status, order.MatchQty);
  Report(order, 0);
  korvane::ITradeData* data = trade_data();
  if (data != nullptr) {
    // The fill links to the hub's own record, not to the copy.
    data->LockData();
    const TOrder* hub = data->FindOrderByNo(no.c_str(), FieldText(Snapshot().Sign).c_str());
    f.Order = hub;
    // The order's commodity is handed to the fill only if the order names a single contract. A leg
    // of a two-contract order keeps what it had.
    if (hub != nullptr && hub->Insert.Contract.ContractNo2[0] == 0) f.Commodity = hub->Commodity;
    data->UnlockData();
  }
}

void UfxTrade::ReplayPushCaches() {
  // Set first, so that from here on the handlers look at the hub and report directly. Pushes come
  // on this same thread, so none can slip in between the flag and the loops.
  pushLive_.store(true);
  // Orders go before fills: the loop below looks each fill's order up in the hub, which must have
  // been told of it by then.
  for (const auto& [no, order] : orderCache_) Report(order, 0);
  const std::string sign = FieldText(Snapshot().Sign);
  korvane::ITradeData* data = trade_data();
  for (auto& [no, c] : fillCache_) {
    TMatch& f = c.fill;
    bool known = false;
    if (data != nullptr) {
      data->LockData();
      // The fill may have come by query as well as by push. The queried one has been reported
      // already, so the cached one is skipped.
      known = data->FindMatch(no.c_str(), sign.c_str()) != nullptr;
      data->UnlockData();
    }
    if (known) {
      log_if(true, "Cache MatchNo：%s Repeat Received", no.c_str());
      continue;
    }
    TOrder order{};
    if (HubOrderByNo(FieldText(f.OrderNo), &order)) {
      const double q = static_cast<std::uint32_t>(f.MatchQty);
      if (order.Insert.OrderType == '8' && f.Direct == 'S') {
        const double total = q + static_cast<std::uint32_t>(order.MatchQty2);
        if (total > 0) order.MatchPrice2 = (q * f.MatchPrice + order.MatchQty2 * order.MatchPrice2) / total;
        order.MatchQty2 += f.MatchQty;
      } else {
        order.WorkingQty = gateway::working_qty(order, gateway::kUfxWorkingStates);
        const double total = q + static_cast<std::uint32_t>(order.MatchQty);
        if (total > 0) order.MatchPrice = (q * f.MatchPrice + order.MatchQty * order.MatchPrice) / total;
      }
      // State and quantity are taken from the totals stored with the push, not added up, so an
      // order already counted that far isn't counted again.
      order.OrderState = order_state_of(c.status, c.qty);
      order.MatchQty = c.qty;
      Report(order, 0);
      if (data != nullptr) {
        data->LockData();
        const TOrder* hub = data->FindOrderByNo(FieldText(f.OrderNo).c_str(), sign.c_str());
        f.Order = hub;
        if (hub != nullptr && hub->Insert.Contract.ContractNo2[0] == 0) f.Commodity = hub->Commodity;
        data->UnlockData();
      }
    }
    // The fill is reported even if its order was not found, as the positions depend on it.
    ReportFill(f);
  }
  // Emptied only after both loops, and at once, so that nothing is reported a second time.
  orderCache_.clear();
  fillCache_.clear();
}

// ---- exercises, offset settings, combinations ------------------------------------

void UfxTrade::OnExerciseRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, true);
  // As with ordinary orders, the echoed reference leads to the hub's record, and the request table
  // serves only the error path.
  const std::int32_t id = std::atoi(Text(u, "exercise_reference").c_str());
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  order.ErrorCode = 0;
  Copy(order.ErrorText, cut_gbk(LookupErrorText(0, text), 200));
  const int no = u != nullptr ? u->GetInt("exercise_no") : 0;
  // The letter keeps the counter's separate number ranges apart: exercise 77 is "E0000000077" and
  // can't be taken for order 77. CancelOrder strips it again.
  if (no != 0) Copy(order.OrderNo, int_to_text(no, "E%010d"));
  Copy(order.OperNo, FieldText(Snapshot().UserNo));
  order.OrderState = request_state_of(Char(u, "entrust_status"));
  Report(order, 0);
}

void UfxTrade::OnExerciseCancelRsp(CWrapperUnPackerInterface*, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, false);
  std::int32_t id = 0;
  if (!RequestOf(handle, &id)) return;
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  order.WorkingQty = gateway::working_qty(order, gateway::kUfxWorkingStates);
  // The same rule as for ordinary cancels: only state '2' becomes '9' on the answer, and other
  // states wait for the push.
  if (order.OrderState == '2') order.OrderState = '9';
  Report(order, 0);
}

void UfxTrade::OnOffsetRsp(int handle, int error, const std::string& text) {
  if (error == 0) return;  // the setting's state comes by push
  std::int32_t id = 0;
  // If either the handle or the order is unknown the error still goes out, as an event. Otherwise
  // a refused setting would end without a word.
  if (!RequestOf(handle, &id)) return SendErrorEvent(error, text, 0);
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    SendErrorEvent(error, text, 0);
    return;
  }
  order.ErrorCode = error;
  Copy(order.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
  order.OrderState = 'B';
  Report(order, error);
}

void UfxTrade::OnOffsetCancelRsp(int handle, int error, const std::string& text) {
  // Success is left to the push. Quote cancels arrive here too; since they were never entered in
  // the table, their errors become events.
  if (error != 0) OnOrderRequestError(handle, error, text, false);
}

void UfxTrade::OnExerciseQryRsp(CWrapperUnPackerInterface* u, int, const std::string&) {
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (u->GetInt("exercise_no") == 0) return;
    TOrder r{};
    TOrderInsert& in = r.Insert;
    Copy(r.OrderNo, int_to_text(u->GetInt("exercise_no"), "E%010d"));
    const std::string exchange = exchange_of_ufx(Text(u, "futu_exch_type"));
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, Text(u, "futu_code"), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.UserNo, Text(u, "fund_account"));
    in.ValidType = '0';
    in.OrderType = Char(u, "apply_flag") == '1' ? '5' : '6';
    in.Offset = OffsetOf(Char(u, "futures_direction"));
    in.Hedge = HedgeOf(Char(u, "hedge_type"));
    in.OrderQty = u->GetInt("apply_amount");
    in.OrderPrice = u->GetDouble("futu_entrust_price");
    Copy(r.InsertDateTime, FieldText(l.TradeDate) + " " + time_int_to_text(u->GetInt("exercise_time")));
    in.OrderWay = 'E';
    r.OrderState = request_state_of(Char(u, "entrust_status"));
    MarkReported(r, sign);
    in.Direct = 'N';
    in.AutoClose = Char(u, "auto_drop_flag") == '1' ? 'Y' : 'N';
    Copy(r.ErrorText, cut_gbk(LookupErrorText(0, ""), 200));
    Report(r, 0);
  });
  // The same paging rule as for orders; the login moves to step 14 only after the last page.
  if (!position.empty() && rows >= 50) {
    SetPaging(kPExercises, position);
    if (MayPost()) PostTask(21);
    return;
  }
  LoginStep(14, 0);
}

void UfxTrade::OnOffsetQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    log_text(("offset settings: " + text).c_str());
    // A failed settings query doesn't hold up the login: the text is logged and the step taken as
    // if there were no settings.
    LoginStep(16, 0);
    return;
  }
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (Text(u, "fund_account").empty()) return;
    const std::string type = Text(u, "offset_type");
    const char kind = type == "0" ? 'F' : type == "1" ? 'G' : type == "2" ? 'H' : 'U';
    const std::string exchange = exchange_of_ufx(Text(u, "futu_exch_type"));
    const std::string code = Text(u, "futu_code");
    // The row has no usable order number of its own, so the one derived from its contents is used
    // to find a setting the hub knows already.
    const std::string number = OffsetOrderNo(kind, Text(u, "fund_account"), code, exchange);
    TOrder r{};
    const bool known = HubOrderByNo(number, &r);
    const std::uint32_t entrust = static_cast<std::uint32_t>(u->GetInt("entrust_no"));
    // StateValue2 holds the greatest entrust number applied to the setting so far. With 12 stored,
    // a row numbered 9 is an older action and is skipped, while 12 itself passes. A new record has
    // 0 and takes any row.
    if (entrust < r.StateValue2) return;
    r.StateValue2 = entrust;
    Copy(r.OrderNo, number);
    TOrderInsert& in = r.Insert;
    if (!known) {
      if (code == "!") {
        in.Contract.CommodityType = 'O';
        Copy(in.Contract.ContractNo1, exchange + "_ALL");
      } else {
        korvane::TContractSignKey key{};
        spread_code_to_key(sign, exchange, code, key, nullptr);
        std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
      }
    }
    Copy(in.Contract.ExchangeNo, exchange);
    Copy(in.UserNo, Text(u, "fund_account"));
    in.OrderType = kind;
    in.OrderQty = u->GetInt("entrust_amount");
    in.ValidType = '0';
    WayOf(r);
    const char action = Char(u, "offset_action_type");
    // Action '0' switches the setting on, shown as 'E', and '1' takes it back, shown as '9'. Any
    // other action gives 'N'.
    r.OrderState = action == '0' ? 'E' : action == '1' ? '9' : 'N';
    MarkReported(r, sign);
    in.Direct = 'N';
    const std::string message = Text(u, "error_message");
    Copy(r.ErrorText, cut_gbk(LookupErrorText(message.empty() ? 0 : -10000, message), 200));
    Report(r, 0);
  });
  if (!position.empty() && rows >= 50) {
    SetPaging(kPOffsets, position);
    if (MayPost()) PostTask(23);
    return;
  }
  LoginStep(16, 0);
}

void UfxTrade::OnCombOrderQryRsp(CWrapperUnPackerInterface* u, int, const std::string&) {
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (u->GetInt("entrust_no") == 0) return;
    TOrder r{};
    TOrderInsert& in = r.Insert;
    Copy(r.OrderNo, int_to_text(u->GetInt("entrust_no"), "C%010d"));
    TOrder hub{};
    // As with ordinary orders, the working quantity is carried over from the record that this row
    // replaces.
    if (HubOrderByNo(FieldText(r.OrderNo), &hub)) r.WorkingQty = gateway::working_qty(hub, gateway::kUfxWorkingStates);
    const std::string exchange = exchange_of_ufx(Text(u, "futu_exch_type"));
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, Text(u, "arbit_code"), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.UserNo, Text(u, "fund_account"));
    const char d = Char(u, "combdirection");
    in.OrderType = d == '0' ? 'C' : d == '1' ? 'E' : d;
    // Only status '9' is a refusal. Everything else is '3', the state OnCombOrderRsp gives an
    // accepted combination, so answer, query and push agree.
    r.OrderState = Char(u, "entrust_status") == '9' ? 'B' : '3';
    in.Direct = SideOf(Char(u, "entrust_bs"));
    in.Hedge = HedgeOf(Char(u, "hedge_type"));
    in.OrderQty = u->GetInt("entrust_amount");
    Copy(r.InsertDateTime, FieldText(l.TradeDate) + " " + time_int_to_text(u->GetInt("entrust_time")));
    const std::string message = Text(u, "error_message");
    Copy(r.ErrorText, cut_gbk(LookupErrorText(message.empty() ? 0 : -10000, message), 200));
    in.OrderWay = 'E';
    MarkReported(r, sign);
    Report(r, 0);
  });
  // No login step follows the last page, so this query can run at any time without moving the
  // login on.
  if (!position.empty() && rows >= 50) {
    SetPaging(kPCombOrders, position);
    if (MayPost()) PostTask(28);
  }
}

namespace {
// The pushed request's hub record: by the local reference when this session
// placed it, else by the number; a zeroed record when neither finds it.
}  // namespace

void UfxTrade::OnExercisePush(const std::vector<std::string>& qh, int error) {
  const Parts p{qh};
  const std::string sign = FieldText(Snapshot().Sign);
  const std::string number = int_to_text(p.Int(1), "E%010d");
  TOrder r{};
  const bool live = pushLive_.load();
  if (live) {
    const bool own = p.Int(30) == sessionNo_.load() && !p.Text(28).empty();
    // The reference is tried first because an exercise may be pushed before its answer has given
    // the hub record a number.
    if (!(own && HubOrder(std::atoi(p.Text(28).c_str()), &r))) HubOrderByNo(number, &r);
  }
  TOrderInsert& in = r.Insert;
  r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
  Copy(r.OrderNo, number);
  const std::string exchange = exchange_of_ufx(p.Text(5));
  if (IsNewRecord(r)) {
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, p.Text(6), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
  }
  Copy(in.Contract.ExchangeNo, exchange);
  Copy(in.UserNo, p.Text(3));
  const char kind = p.Char(10);
  // Must be asked before the plain '1' below: on DCE and GFEX an exercise of zero lots is an
  // abandonment, the form ReqExercise sends. A kind that is neither '0' nor '1' leaves the type as
  // it was.
  if (Dalian(exchange) && kind == '1' && p.Int(16) == 0) in.OrderType = '6';
  else if (kind == '0') in.OrderType = '6';
  else if (kind == '1') in.OrderType = '5';
  in.Offset = OffsetOf(p.Char(8));
  in.Hedge = HedgeOf(p.Char(9));
  in.OrderQty = p.Int(16);
  in.AutoClose = p.Char(17) == '1' ? 'Y' : 'N';
  Copy(r.InsertDateTime, date_int_to_text(p.Int(23)) + " " + time_int_to_text(p.Int(24)));
  WayOf(r);
  r.OrderState = request_state_of(p.Char(20));
  Copy(r.ErrorText, cut_gbk(LookupErrorText(error, p.Text(26)), 200));
  in.ValidType = '0';
  MarkReported(r, sign);
  in.Direct = 'N';
  if (live) Report(r, 0);
  else CacheOrder(r);
}

void UfxTrade::OnOffsetPush(const std::vector<std::string>& qh, int error) {
  const Parts p{qh};
  const std::string sign = FieldText(Snapshot().Sign);
  const std::string type = p.Text(7);
  const char kind = type == "0" ? 'F' : type == "1" ? 'G' : type == "2" ? 'H' : 'U';
  const std::string exchange = exchange_of_ufx(p.Text(4));
  const std::string code = p.Text(5);
  const std::string number = OffsetOrderNo(kind, p.Text(1), code, exchange);
  TOrder r{};
  const bool live = pushLive_.load();
  // This push is matched by the derived number alone; no session or local reference is looked at.
  if (live) HubOrderByNo(number, &r);
  TOrderInsert& in = r.Insert;
  r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
  in.OrderType = kind;
  Copy(r.OrderNo, number);
  // Number and type have been set already, which does no harm: the test looks only at the id and
  // the exchange, and the exchange is written further down.
  if (IsNewRecord(r)) {
    if (code == "!") {
      in.Contract.CommodityType = 'O';
      Copy(in.Contract.ContractNo1, exchange + "_ALL");
    } else {
      korvane::TContractSignKey key{};
      spread_code_to_key(sign, exchange, code, key, nullptr);
      std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    }
  }
  Copy(in.Contract.ExchangeNo, exchange);
  Copy(in.UserNo, p.Text(1));
  const std::uint32_t entrust = static_cast<std::uint32_t>(p.Int(3));
  // The stored number only goes up, so that OnOffsetQryRsp can tell older rows from this push.
  if (entrust > r.StateValue2) r.StateValue2 = entrust;
  const char action = p.Char(9);
  r.OrderState = action == '0' ? 'E' : action == '1' ? '9' : 'N';
  // On DCE and GFEX the request was sent with amount 0, so the pushed amount would wipe out the
  // quantity the hub has.
  if (!Dalian(exchange)) in.OrderQty = p.Int(6);
  WayOf(r);
  r.ErrorCode = error;
  const std::string status = p.Text(10);
  Copy(r.ErrorText, cut_gbk(LookupErrorText(!status.empty() && error == 0 ? -10000 : error, status), 200));
  in.ValidType = '0';
  MarkReported(r, sign);
  in.Direct = 'N';
  if (live) Report(r, 0);
  else CacheOrder(r);
}

void UfxTrade::OnCombOrderPush(const std::vector<std::string>& qh, int error) {
  const Parts p{qh};
  const std::string sign = FieldText(Snapshot().Sign);
  const std::string number = int_to_text(p.Int(1), "C%010d");
  TOrder r{};
  const bool live = pushLive_.load();
  if (live) {
    const bool own = p.Int(28) == sessionNo_.load() && !p.Text(25).empty();
    // Combinations of this session are found by reference, all others by the "C" number.
    if (!(own && HubOrder(std::atoi(p.Text(25).c_str()), &r))) HubOrderByNo(number, &r);
  }
  TOrderInsert& in = r.Insert;
  r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
  const std::string exchange = exchange_of_ufx(p.Text(3));
  if (IsNewRecord(r)) {
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, p.Text(4), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
  }
  Copy(in.Contract.ExchangeNo, exchange);
  Copy(in.UserNo, p.Text(10));
  const char d = p.Char(9);
  in.OrderType = d == '0' ? 'C' : d == '1' ? 'E' : d;
  if (in.ValidType == 0) in.ValidType = '0';
  in.Direct = SideOf(p.Char(7));
  in.Hedge = HedgeOf(p.Char(8));
  in.OrderQty = p.Int(15);
  Copy(r.OrderNo, number);
  Copy(r.InsertDateTime, date_int_to_text(p.Int(20)) + " " + time_int_to_text(p.Int(21)));
  WayOf(r);
  r.OrderState = p.Char(16) == '9' ? 'B' : '3';
  const std::string status = p.Text(26);
  Copy(r.ErrorText, cut_gbk(LookupErrorText(error != 0 || status.empty() ? error : -10000, status), 200));
  MarkReported(r, sign);
  r.StateFlag2 = 0;
  if (live) {
    Report(r, 0);
    // The refresh follows only a live push. One that is cached during loading asks for none.
    RequestCombRefresh(true);
  } else {
    CacheOrder(r);
  }
}

// ---- quotes ------------------------------------------------------------------

void UfxTrade::OnForQuoteRsp(int handle, int error, const std::string& text) {
  std::int32_t id = 0;
  // With no order for the handle an error still goes out as an event, while a success has nothing
  // to tell.
  if (!RequestOf(handle, &id)) {
    if (error != 0) SendErrorEvent(error, text, 0);
    return;
  }
  TOrder order{};
  if (!HubOrder(id, &order)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  if (error != 0) {
    order.ErrorCode = error;
    Copy(order.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
    // A refused for-quote request carries its error but keeps its state; it isn't set to 'B' as a
    // refused order is.
    Report(order, error);
    return;
  }
  order.OrderState = '3';
  Report(order, 0);
}

void UfxTrade::OnQuoteRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) return OnOrderRequestError(handle, error, text, true);
  TOrder order{};
  if (!HubOrder(std::atoi(Text(u, "quote_reference").c_str()), &order)) return;
  // A push may have come before this answer. Only the untouched state '0' is moved on, so a newer
  // state isn't set back.
  if (order.OrderState == '0') order.OrderState = '2';
  Copy(order.OrderNo, int_to_text(u != nullptr ? u->GetInt("quote_no") : 0, "Q%010d"));
  Report(order, 0);
}

namespace {
void QuoteConstants(TOrder& r, const std::string& sign) {
  // Does for quotes what MarkReported does for the rest, but leaves Offset2 alone, which holds the
  // sell side's offset. Direct is 'A' because the record covers both sides.
  TOrderInsert& in = r.Insert;
  in.OrderType = '8';
  in.OrderWay = 'E';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'A';
  in.TriggerMode = in.TriggerCondition = in.StrategyType = 'N';
  r.StateFlag1 = r.IsDeleted = 'N';
  Copy(r.OrderCurrencyNo, "CNY");
  Copy(r.OrderCurrencyNo2, "CNY");
  Copy(in.Sign, sign);
}
}  // namespace

void UfxTrade::OnQuoteQryRsp(CWrapperUnPackerInterface* u) {
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  bool any = false;
  const int rows = EachRow(u, &position, [&] {
    if (u->GetInt("quote_no") == 0) return;
    any = true;
    const std::string number = int_to_text(u->GetInt("quote_no"), "Q%010d");
    TOrder r{};
    // Once pushes are live the row is laid over the hub's record, so fields the row doesn't bring,
    // such as the prices and fills, keep their values. During the login the record starts empty.
    if (pushLive_.load()) HubOrderByNo(number, &r);
    TOrderInsert& in = r.Insert;
    const std::string exchange = exchange_of_ufx(Text(u, "futu_exch_type"));
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange, Text(u, "futu_code"), key, nullptr);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.UserNo, Text(u, "fund_account"));
    in.Offset = OffsetOf(Char(u, "buy_futures_direction"));
    in.Hedge = HedgeOf(Char(u, "buy_hedge_type"));
    in.Offset2 = OffsetOf(Char(u, "sell_futures_direction"));
    in.Hedge2 = HedgeOf(Char(u, "sell_hedge_type"));
    in.OrderQty = u->GetInt("buy_quote_amount");
    Copy(r.OrderNo, number);
    r.OrderState = quote_state_of(Char(u, "quote_status"));
    QuoteConstants(r, sign);
    Report(r, 0);
  });
  // The position is stored only if the page had a real row, so an empty answer doesn't overwrite
  // the last good one.
  if (any) SetPaging(kPQuotes, position);
  // Here the row count alone ends the paging; the position isn't asked. Fewer than 50 rows lead to
  // login step 15.
  if (rows < 50) {
    LoginStep(15, 0);
    return;
  }
  if (MayPost()) PostTask(22);
}

void UfxTrade::OnQuotePush(const std::vector<std::string>& qh) {
  // An empty message would otherwise be read as quote number 0.
  if (qh.empty()) return;
  const Parts p{qh};
  const std::string sign = FieldText(Snapshot().Sign);
  const std::string number = int_to_text(p.Int(11), "Q%010d");
  TOrder r{};
  const bool live = pushLive_.load();
  if (live) HubOrderByNo(number, &r);
  TOrderInsert& in = r.Insert;
  const std::string exchange = exchange_of_ufx(p.Text(1));
  // Unlike in the other pushes, the contract is rebuilt each time, for known quotes too.
  korvane::TContractSignKey key{};
  spread_code_to_key(sign, exchange, p.Text(2), key, nullptr);
  std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
  in.Offset = OffsetOf(p.Char(3));
  in.Hedge = HedgeOf(p.Char(4));
  in.OrderQty = p.Int(6);
  in.Offset2 = OffsetOf(p.Char(7));
  in.Hedge2 = HedgeOf(p.Char(8));
  Copy(r.OrderNo, number);
  Copy(in.UserNo, p.Text(12));
  r.OrderState = quote_state_of(p.Char(16));
  Copy(r.InsertDateTime, date_int_to_text(p.Int(18)) + " " + time_int_to_text(p.Int(19)));
  QuoteConstants(r, sign);
  if (live) Report(r, 0);
  else CacheOrder(r);
}

}  // namespace ufx
