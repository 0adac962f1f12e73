// EtfTrade's order requests: the option order (exercises among them), the
// request for quote, the two-sided quote, the offset setting, the stock lock,
// and the cancels of each, with the stock-option counter's fields.
#include <cstdio>
#include <cstdlib>

#include "EtfCodes.h"
#include "EtfFieldCodes.h"
#include "EtfTrade.h"
#include "GatewayText.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;
using korvane::TOrderInsert;

namespace {

// Turns a hub order into the counter's request fields and sends them under the hub's order id.
// InsertOrder picks the builder by OrderType, and each builder hands its fields to
// SendOrderRequest. CancelOrder starts from the id alone, so it reads the order's type and the
// counter's number back from the hub's copy. The small helpers translate hub letters into counter
// codes and give a zero character for a letter they don't know. Option orders and requests for
// quote take their code from OptionCodeFor, whose map is shared under etfLock_; quotes and offset
// settings send the contract's own text.
std::string Reference(std::int32_t id) {
  char out[16];
  // Id 42 gives "0000000042". The longest result, a negative number of ten digits, takes 11
  // characters and the terminator, so 16 bytes are enough.
  std::snprintf(out, sizeof out, "%010d", id);
  return out;
}

// A zero character is kept as one byte: Letter('\0') has size 1 and is not an empty string.
std::string Letter(char c) { return std::string(1, c); }

char EntrustOc(char offset) {
  switch (offset) {
    case 'O': return 'O';
    case 'C': return 'C';
    case 'T': return '4';
    default: return '\0';
  }
}

// The reverse of hedge_from_type in EtfRecords.h: 'B' goes out as '1' and is read back as 'B'. A
// change to one table needs the same change in the other.
char HedgeType(char hedge) {
  switch (hedge) {
    case 'B': return '1';
    case 'S': return '2';
    case 'T': return '0';
    default: return '\0';
  }
}

// The setting and its cancel both take their type from here, and OffsetOrderType reads the same
// codes back from lists and pushes, so the three must agree.
char OffsetType(char orderType) {
  switch (orderType) {
    case 'F': return '0';
    case 'G': return '1';
    case 'H': return '2';
    default: return '\0';
  }
}

std::string PriceText(double price) {
  char out[64];
  // 17 significant digits let a double survive the trip through text unchanged; the price is that
  // 0.1 goes out as 0.10000000000000001.
  std::snprintf(out, sizeof out, "%.17g", price);
  return out;
}

}  // namespace

std::string EtfTrade::OptionCodeFor(const korvane::TContractKey& key) {
  std::lock_guard<std::mutex> g(etfLock_);
  // emplace leaves a known key's code alone. An unknown key gets an empty entry and the empty text
  // is returned. The result is copied out while the lock is still held.
  return optionCodeByKey_.emplace(contract_text(key), std::string()).first->second;
}

int EtfTrade::InsertOrder(korvane::TOrder* order, std::uint32_t orderId) {
  // The null test has to come first, as RefusedOrder is given the pointer. Either way out returns
  // 0 with no request sent.
  if (order == nullptr || RefusedOrder(order, orderId)) return 0;
  const TOrderInsert& in = order->Insert;
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  switch (in.OrderType) {
    case '7': return ReqForQuote(in, id);
    case '8': return ReqQuote(in, id);
    case 'F': case 'G': return ReqOffsetApply(in, id);
    case 'Q': case 'R': return ReqStockLock(in, id);
    default: return ReqOptionOrder(in, id);  // the exercises '5' and '6' among them
  }
}

int EtfTrade::ReqOptionOrder(const TOrderInsert& o, std::int32_t id) {
  const bool exercise = o.OrderType == '5';
  // An exercise goes out as '2' with 'X' whatever side and offset the order carries: OrderType '5'
  // with Direct 'B' still gives '2'.
  const char bs = exercise ? '2' : o.Direct == 'B' ? '1' : o.Direct == 'S' ? '2' : '\0';
  const char oc = exercise ? 'X' : o.Offset;
  // entrust_reference carries the hub's id as ten digits. Only Hedge 'R' sets covered_flag to '1',
  // the value hedge_from_covered turns back into 'R'.
  return SendOrderRequest(
      338011,
      Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
             {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
             {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))}, "option_account",
             {"entrust_amount", std::to_string(o.OrderQty)}, {"entrust_reference", Reference(id)},
             {"option_code", OptionCodeFor(o.Contract)}, {"opt_entrust_price", PriceText(o.OrderPrice)},
             {"entrust_bs", Letter(bs)}, {"entrust_oc", Letter(oc)}, {"covered_flag", Letter(o.Hedge == 'R' ? '1' : '\0')},
             {"entrust_prop", prop_from_order_type(o)}}),
      id, true);
}

// No reference field goes with this request, so its answer is matched to the order by the
// request's handle.
int EtfTrade::ReqForQuote(const TOrderInsert& o, std::int32_t id) {
  return SendOrderRequest(338015,
                          Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                                 {"fund_account", FieldText(o.UserNo)}, "password",
                                 {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))},
                                 {"option_code", OptionCodeFor(o.Contract)}}),
                          id, true);
}

// One hub order holds both sides: Offset, Hedge, OrderPrice and OrderQty are the buy side, and the
// fields ending in 2 the sell side. OnQuoteEntryRsp finds the order again by quote_reference, so
// that field must stay the plain id in digits.
int EtfTrade::ReqQuote(const TOrderInsert& o, std::int32_t id) {
  return SendOrderRequest(
      338219,
      Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
             {"fund_account", FieldText(o.UserNo)}, "password", "password_type", "user_token",
             {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))}, "option_account",
             {"option_code", contract_text(o.Contract)}, {"buy_entrust_oc", Letter(EntrustOc(o.Offset))},
             {"buy_hedge_type", Letter(HedgeType(o.Hedge))}, {"buy_quote_price", PriceText(o.OrderPrice)},
             {"buy_quote_amount", std::to_string(o.OrderQty)}, {"sell_entrust_oc", Letter(EntrustOc(o.Offset2))},
             {"sell_hedge_type", Letter(HedgeType(o.Hedge2))}, {"sell_quote_price", PriceText(o.OrderPrice2)},
             {"sell_quote_amount", std::to_string(o.OrderQty2)}, {"forquote_confirm_id", FieldText(o.QuoteRequestNo)},
             {"quote_reference", Reference(id)}}),
      id, true);
}

int EtfTrade::ReqOffsetApply(const TOrderInsert& o, std::int32_t id) {
  return SendOrderRequest(338225,
                          Build({"op_entrust_way", "op_station", "branch_no", "client_id",
                                 {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
                                 {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))},
                                 {"option_code", contract_text(o.Contract)},
                                 {"entrust_amount", std::to_string(o.OrderQty)},
                                 {"offset_type", Letter(OffsetType(o.OrderType))}}),
                          id, true);
}

// The order's UserNo goes into fund_account_opt here, while fund_account is listed without a value
// from the order. InsertOrder sends only 'Q' and 'R' this way, so '2' stands for 'R'; QryLocks
// uses the same two direction codes.
int EtfTrade::ReqStockLock(const TOrderInsert& o, std::int32_t id) {
  return SendOrderRequest(338031,
                          Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                                 "fund_account", "password", "password_type",
                                 {"fund_account_opt", FieldText(o.UserNo)}, {"option_account", stock_account()},
                                 {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))},
                                 {"stock_code", ufx::cut_gbk(FieldText(o.Contract.ContractNo1), 6)},
                                 {"entrust_amount", std::to_string(o.OrderQty)},
                                 {"lock_direction", Letter(o.OrderType == 'Q' ? '1' : '2')}}),
                          id, true);
}

int EtfTrade::CancelOrder(std::uint32_t orderId) {
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  korvane::TOrder order{};
  // An id the hub doesn't hold returns 0 and sends nothing.
  if (!HubOrder(id, &order)) return 0;  // the hub's copy, taken under its lock
  const TOrderInsert& o = order.Insert;
  // The answers store this number with a letter in front for exercises ("E") and quotes ("Q"):
  // "E0000001234" is sent as 1234. The size tests below keep the step past the first character
  // inside the text, and an order without a number sends 0.
  const std::string no = FieldText(order.OrderNo);
  switch (o.OrderType) {
    case '5':
    case '6':
      // "E" and ten digits, or the ten digits: the number after the first character.
      return SendOrderRequest(338206,
                              Build({{"fund_account", FieldText(o.UserNo)}, "op_station", "op_entrust_way", "branch_no",
                                     "client_id", "password",
                                     {"exercise_no", std::to_string(no.size() > 1 ? std::atoi(no.c_str() + 1) : 0)}}),
                              id, false);
    case '8':
      // The quote's number is kept as "Q" and ten digits in OrderNo.
      return SendOrderRequest(338220,
                              Build({"op_branch_no", {"fund_account", FieldText(o.UserNo)}, "op_station",
                                     "op_entrust_way", "branch_no", "client_id", "password",
                                     {"quote_no", std::to_string(no.size() > 1 ? std::atoi(no.c_str() + 1) : 0)}}),
                              id, false, false);
    // No number is sent for an offset setting: account, exchange, contract and offset_type name
    // it, so they must be built just as ReqOffsetApply builds them.
    case 'F':
    case 'G':
      return SendOrderRequest(338226,
                              Build({"op_entrust_way", "op_station", "branch_no", "client_id",
                                     {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
                                     {"exchange_type", exchange_to_type(FieldText(o.Contract.ExchangeNo))},
                                     {"option_code", contract_text(o.Contract)},
                                     {"offset_type", Letter(OffsetType(o.OrderType))}}),
                              id, false);
    // This number is read from its first character, without a letter to skip. atoi drops leading
    // zeros, so "0000000815" goes out as "815".
    default:
      return SendOrderRequest(338012,
                              Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                                     {"fund_account", FieldText(o.UserNo)}, "password", "user_token",
                                     {"entrust_no", std::to_string(std::atoi(no.c_str()))}}),
                              id, false);
  }
}

}  // namespace ufxetf
