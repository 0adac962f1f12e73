// Record copies and filters the store's parts share.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HubSupport.h"
#include "korvane/LoginRecordState.h"
#include "RawTradeSpi.h"

namespace korvane::hub {

inline bool SignMatches(const char* sign, std::string_view filter) {
  return filter.empty() || FieldText(sign, 21) == filter;
}

// A new record of the hub's type: zeroed, then as many bytes of the event's
// record as both sizes allow.
template <class T>
inline void CopyIn(T& dst, const TRawEvent& e) {
  if (e.Record == nullptr || e.Record == &dst || e.Size <= 0) return;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(e.Size), sizeof(T));
  std::memmove(static_cast<void*>(&dst), e.Record, n);
}

// A login record an adapter hands over is its own live one: the adapter's
// threads write its session state (Status, LoginOk) meanwhile, so those two
// are read with the adapters' accessors. A shorter record is no adapter's
// session record and is copied as it is.
inline void CopyLoginIn(TLogin& dst, const TRawEvent& e) {
  if (e.Record == nullptr || e.Record == &dst) return;
  if (e.Size >= static_cast<int>(sizeof(TLogin))) {
    CopyLoginRecord(dst, *static_cast<const TLogin*>(e.Record));
  } else {
    CopyIn(dst, e);
  }
}

template <class T>
inline std::unique_ptr<T> NewCopy(const TRawEvent& e) {
  auto p = std::make_unique<T>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(T));
  CopyIn(*p, e);
  return p;
}

// The contract key of a record: sign, exchange, commodity, type ('B' as
// 'F'), contract, strike and option letter joined by '^'.
std::string RecordKeyText(std::string_view sign, const TLegKey& key);
// A price as the store's keys carry it (the commodity's precision or
// fraction); empty without a commodity or for an absurd magnitude.
std::string PriceText(double price, const TCommodity* commodity);
// The three keys of calculation parameters (exact, commodity and option
// type, underlying form) and the exact key of a stored record.
std::vector<std::string> CalcParamKeys(std::string_view user, std::string_view sign, const TLegKey& key);
std::string CalcParamKey(const TCalcParam& param);

}  // namespace korvane::hub
