#include "OrderEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <korvane/ContractKey.h>
#include <korvane/PipeRecords.h>

#include "ServerOrderBook.h"

namespace standin {

namespace {

constexpr std::size_t kOrderFlagsAt = 0;   // 357
constexpr std::size_t kSendFlagsAt = 4;    // 361
constexpr std::size_t kPriceRuleAt = 72;   // 429
constexpr std::size_t kExtensionBytes = 80;
constexpr std::uint32_t kCheck = 0x10;
constexpr std::uint32_t kConfirm = 0x20;
constexpr std::uint32_t kPriceFromQuote = 0x08;
constexpr std::uint32_t kBatchAccount = 0x01;
constexpr std::uint32_t kAttachedOrder = 0x40;
constexpr std::uint32_t kAutoOffset = 0x100;
// The attached stops' entry (365-416): count, kinds, prices, price kinds,
// modes and the first entry's ticks, laid out as a condition order's.
constexpr std::size_t kAttachedStopsAt = 8;
constexpr std::size_t kAttachedStopsBytes = 52;

std::uint32_t Word(const std::uint8_t* extra, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, extra + at, 4);
  return v;
}

void PutWord(std::uint8_t* extra, std::size_t at, std::uint32_t v) { std::memcpy(extra + at, &v, 4); }

// Spreads and option combinations trade at prices of zero or below.
bool IsSpread(const korvane::TContractKey& key) {
  const char text = korvane::CommodityTypeToText(key.CommodityType);
  return text != '\0' && std::strchr("BDEGLMQSUmsy", text) != nullptr;
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A strategy order (way 'S', the position monitor's sync) names its price by
// the monitor's list: counterparty, last, queue, market. Those kinds as the
// other senders number them; -1 for an index past the list.
std::int32_t MonitorPriceKind(std::int32_t listIndex) {
  static constexpr std::int32_t kKinds[] = {1, 0, 2, 3};
  return listIndex >= 0 && listIndex < 4 ? kKinds[listIndex] : -1;
}

}  // namespace

std::u16string InsertExProblem(const korvane::TOrderInsert& order, std::uint32_t orderFlags, bool zeroExtension) {
  if (zeroExtension && order.OrderType == '7' && order.OrderWay == 'q') {
    if (order.Contract.CommodityNo[0] == '\0' && order.Contract.ContractNo1[0] == '\0') return u"合约不能为空";
    return {};
  }
  // Locking ('Q') and unlocking ('R') a stock: no price, direction or offset.
  if (zeroExtension && (order.OrderType == 'Q' || order.OrderType == 'R')) {
    if (order.Contract.CommodityNo[0] == '\0' && order.Contract.ContractNo1[0] == '\0') return u"合约不能为空";
    if (order.OrderQty == 0) return u"委托数量无效";
    return {};
  }
  std::u16string problem = OrderProblem(order);
  if (!problem.empty()) return problem;
  if (order.OrderType != '1' && order.OrderType != '2')
    return u"不支持的委托类型 " + Ascii(std::string(1, order.OrderType));
  if ((orderFlags & kBatchAccount) != 0) return u"不支持批量委托";
  if (order.OrderType == '2' && order.OrderPrice <= 0 && !IsSpread(order.Contract)) return u"委托价格无效";
  return {};
}

std::u16string OrderEntry::ResolvePrice(korvane::TOrderInsert& order, std::int32_t rule) {
  if (rule == 4) return {};
  if (rule == 3) {
    order.OrderType = '1';
    order.OrderPrice = 0;
    return {};
  }
  QuotePrices q;
  if (!quote_ || !quote_(korvane::ContractKeyText(order.Contract), q)) return u"无行情，不能定价";
  double price = 0;
  bool has = false;
  if (!PriceOfKind(q, rule, order.Direct == 'B', price, has)) return u"价格方式无效";
  if (!has) return u"无行情，不能定价";
  order.OrderType = '2';
  order.OrderPrice = price;
  return {};
}

void OrderEntry::ResolveOffset(korvane::TOrderInsert& order, std::uint32_t orderFlags) const {
  if ((orderFlags & kAutoOffset) == 0 || order.Offset == 'O' || order.Offset == 'C' || !offsets_) return;
  char coverMode = 0;
  HeldLots held;
  offsets_(order, coverMode, held);
  if (coverMode != 'C' && coverMode != 'T') return;
  if (held.total <= 0) {
    order.Offset = 'O';
    return;
  }
  // Where today's lots close apart (cover mode 'T'), one order closes lots
  // of one kind: the earlier ones when they cover it, else today's when
  // they do; a close of only today's lots as 'C' would be refused.
  const std::int32_t earlier = std::clamp(held.earlier, 0, held.total);
  const std::int32_t today = held.total - earlier;
  order.Offset = coverMode == 'T' && earlier < static_cast<std::int32_t>(order.OrderQty) &&
                         (earlier == 0 || today >= static_cast<std::int32_t>(order.OrderQty))
                     ? 'T'
                     : 'C';
}

OrderEntry::Outcome OrderEntry::Handle(korvane::TOrderInsert& order, std::uint8_t* extra, std::int32_t priceRule) {
  Outcome out;
  const std::uint32_t orderFlags = Word(extra, kOrderFlagsAt);
  ResolveOffset(order, orderFlags);
  std::uint32_t sendFlags = Word(extra, kSendFlagsAt);
  const bool closeFromQuote = (sendFlags & kPriceFromQuote) != 0 && (order.Offset == 'C' || order.Offset == 'T');
  if (closeFromQuote || order.OrderWay == 'S') {
    out.text = ResolvePrice(order, order.OrderWay == 'S' ? MonitorPriceKind(priceRule) : priceRule);
    if (!out.text.empty()) {
      out.code = kRefused;
      return out;
    }
    // The echoed request carries the price itself: its re-send places
    // exactly that order.
    PutWord(extra, kPriceRuleAt, 4);
  }
  const bool zeroExtension = std::all_of(extra, extra + kExtensionBytes, [](std::uint8_t b) { return b == 0; });
  out.text = InsertExProblem(order, orderFlags, zeroExtension);
  if (!out.text.empty()) {
    out.code = kRefused;
    return out;
  }
  if ((sendFlags & kCheck) != 0) {
    if (warnQty_ > 0 && order.OrderQty > warnQty_) {
      out.code = kAsk;
      out.text = u"委托数量 " + Ascii(std::to_string(order.OrderQty)) + u" 超过提示数量 " +
                 Ascii(std::to_string(warnQty_)) + u"。";
      return out;
    }
    sendFlags &= ~kCheck;
    PutWord(extra, kSendFlagsAt, sendFlags);
    return out;
  }
  if ((sendFlags & kConfirm) != 0) return out;
  if ((orderFlags & kAttachedOrder) != 0) {
    // The stops' entry as a condition order's stop part; the cloud places the order.
    korvane::TConditionStops stops{};
    stops.StopVersion = 64;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&stops) + offsetof(korvane::TConditionStops, StopCount),
                extra + kAttachedStopsAt, kAttachedStopsBytes);
    order.StrategyType = 'N';
    if (!attach_ || !attach_(order, &stops)) {
      out.code = kRefused;
      out.text = u"云端服务未连接";
    }
    return out;
  }
  out.placedId = place_ ? place_(order) : 0;
  if (out.placedId == 0) {
    out.code = kRefused;
    out.text = u"交易服务不可用";
  }
  return out;
}

}  // namespace standin
