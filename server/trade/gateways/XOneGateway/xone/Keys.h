// XOneGateway's key texts of orders, fills and positions, the hub order an
// X-One order-like record belongs to, an option's underlying, the
// traditional-script conversion of a message in place, and the map helpers
// of the adapter's caches. Bounded copies are the skeleton's copy_field.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "korvane/TradeApi.h"
#include "xone/Text.h"

namespace xone {

// "%012d" of the hub's local order number, into the API's order-reference field.
template <size_t N>
void OrderRef(char (&out)[N], int orderId) {
  std::snprintf(out, N, "%012d", orderId);
}
// "%d^%u" of an API record's front and session numbers.
std::string OwnSessionKey(int front, unsigned session);
// "%012ld%s%c": the local order id read as a number, the trader id, the kind
// ('o' order, 'e' exercise, 'a' cancellation of automatic exercise, 'f'
// quote, 'p'); at most 20 characters.
std::string OrderSystemKey(std::string_view localId, std::string_view traderId, char kind);
// "%019ld%c" of a self-close request's local id and 'p'; at most 20 characters.
std::string SelfCloseKey(std::string_view localId, char kind = 'p');
// "%8s%8s%c%c%c" of the trimmed first text and contract when the contract
// has fewer than 9 characters, else "%16s%c%c%c" of the contract; at most 20.
std::string PositionKey(std::string_view first, std::string_view contract, char direction, const char letters[2]);
// "%8s%8s %s %s %c %c" or "%16s %s %s %c %c" likewise.
std::string PositionDescription(std::string_view first, std::string_view contract, std::string_view text1,
                                std::string_view text2, char letter1, char letter2);
// From the first blank (or the start), up to the first 'C', 'P' or '-' after
// the first digit; the whole text without one; at most 50 characters.
std::string OptionUnderlying(std::string_view contract);

// The hub order of an X-One order-like record: by its reference when the
// record's front and session are one of the adapter's own sessions, else by
// the order system key and the login's sign. Null when the hub has none.
// isOwn says whether an own-session key is one of the adapter's.
using OwnSession = std::function<bool(const std::string& key)>;
korvane::TOrder* FindHubOrder(korvane::ITradeData* data, const OwnSession& isOwn, const char* sign, int front,
                              unsigned session, std::string_view orderRef, std::string_view localId,
                              std::string_view traderId, char kind);
// The same with the order number the record's kind is stored under.
korvane::TOrder* FindHubOrderByNo(korvane::ITradeData* data, const OwnSession& isOwn, const char* sign, int front,
                                  unsigned session, std::string_view orderRef, const std::string& orderNo);
template <class Record>
korvane::TOrder* FindHubOrder(korvane::ITradeData* data, const OwnSession& isOwn, const char* sign,
                              const Record& record, std::string_view orderRef, std::string_view localId,
                              std::string_view traderId, char kind) {
  return FindHubOrder(data, isOwn, sign, record.FrontID, static_cast<unsigned>(record.SessionID), orderRef, localId,
                      traderId, kind);
}

// A message (at most 200 bytes) in the traditional script and Big5 when the
// module language is traditional Chinese: the new length; 0 when nothing
// was converted.
int TraditionalInPlace(char text[201]);

// Map helpers of the caches: the stored copy is overwritten only when its
// bytes differ (true when it was written).
template <class Record>
bool MapPut(std::map<std::string, Record>& map, const std::string& key, const Record& record) {
  auto it = map.find(key);
  if (it != map.end() && std::memcmp(&it->second, &record, sizeof(Record)) == 0) return false;
  map[key] = record;
  return true;
}
template <class Value>
Value MapGet(const std::map<std::string, Value>& map, const std::string& key, Value fallback) {
  auto it = map.find(key);
  return it != map.end() ? it->second : fallback;
}
template <class Value>
const Value* MapFind(const std::map<std::string, Value>& map, const std::string& key) {
  auto it = map.find(key);
  return it != map.end() ? &it->second : nullptr;
}

}  // namespace xone
