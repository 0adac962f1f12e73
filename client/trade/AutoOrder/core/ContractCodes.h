// The three forms of a contract in AutoOrder: the contract text
// ('ZCE|F|AP|605'), the fixed keys TContractKey and TCommodityKey, and the
// display code its code edits show and take ('ZCE AP 605'); the commodity
// predicates; and the default flags of the order request. Every key field
// takes at most 10 characters: longer pieces are cut, never refused. No
// state; any thread.
#pragma once
#include <string>

#include "KitContractKey.h"
#include "korvane/ContractKey.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

using korvane::TContractKey;
using korvane::common::TCommodityKey;
inline constexpr std::size_t kCodeSize = 101;  // a contract text or display code, terminator included

// Zeroed, then exchange, type and commodity from a text of at least three
// fields; a contract text gives its commodity's key.
void CommodityTextToKey(const std::string& text, TCommodityKey& out);
// Zeroed with CommodityType and both flags 'N', then the fields the type
// needs (C I X F T Z one contract; O an option leg; D E G L Q U two option
// legs; J two legs that may be plain contracts; M two commodities, whose
// five-field text gives both contracts 'field4|field5'; S two months).
void ContractTextToKey(const std::string& text, TContractKey& out);
// The display code of a contract text; a text of fewer than three fields
// leaves `out` as it was, a type without a display form gives "".
void ContractIdToCode(const std::string& contract, std::string& out);
// The contract text of a display code of two to five words separated by
// single blanks (one trailing blank allowed); false, buffer untouched, for
// a code it does not understand.
bool CodeToContractKey(const std::string& code, char (&out)[kCodeSize]);
// '2106C3000' -> '2106', 'C', '3000', split at the later of the first 'C'
// and the first 'P'; false, outputs untouched, without either letter.
bool SplitOptionLeg(const std::string& leg, char (&contract)[11], char& flag, char (&strike)[11]);

bool IsLme(const char* exchangeNo);
// Orders of commodities with cover mode 'C' or 'T' carry an open/close flag.
bool HasOffset(char coverMode);
// D, E, G, M, S and U.
bool IsComboCommodity(char commodityType);

// The order request the order windows fill and send (IClientLink::InsertOrder).
struct TOrderReq : korvane::TOrderInsertReq {
  // All bytes zero, then the flag bytes' defaults: 'U' order way and type,
  // 'D' at 279, 'N' in the other flags.
  void Init();
};
static_assert(sizeof(TOrderReq) == sizeof(korvane::TOrderInsertReq));

}  // namespace autoorder
