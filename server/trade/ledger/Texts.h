// Texts TradeLedger makes from records: contract texts for keys, cells and
// sorting, code texts of ServerLangPack, list tests and price texts.
#pragma once
#include <string>

#include <korvane/ContractKey.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

namespace tradeledger {

using korvane::TContractKey;
using korvane::TLegKey;

std::string SpreadPositionContractText(const TLegKey& key);
std::string PositionContractText(const TLegKey& key);
std::string OrderContractText(const TContractKey& key);
std::string ContractKeyText(const TContractKey& key);

// A value is in a list ("^a^b^") when "^value^" occurs in it, without regard
// to case; an empty list admits everything.
bool InList(const std::string& list, const std::string& value);
// A character list, with regard to case; a zero character never passes a
// non-empty list.
bool CharInList(const std::string& list, char c);

// Four prices "%0.2f" above 1e-10, else "--", joined by "/".
std::string StopLossPricesText(const double (&prices)[4]);

// The price text of MarketFeed (empty without it). kind: 'D', 'A', 'S', 'C'.
std::wstring PriceText(korvane::IVornApi* feed, const korvane::TCommodity* commodity, double price, bool thousands,
                       char kind);

// Code texts: the text id of a code character, 0 when it has none.
int OrderStateTextId(char state, char second);
int HedgeTextId(char hedge, const char* exchange);
int OrderWayTextId(char way);
int CodeTextVId(char c);
int CodeTextLId(char c);
int CodeTextGId(char c);
int CodeTextPId(char c);
int CodeTextMId(char c);

}  // namespace tradeledger
