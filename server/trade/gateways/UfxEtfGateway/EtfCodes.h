// The stock-option counter's names of markets and contracts against the
// hub's contract keys: the "exchange_type" texts, stock codes, option codes
// (510050C2406M02400 as 510050M 2406 'C' 02400) and '&'-joined
// combinations, and back. No state; any thread. Texts are GBK.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "korvane/ContractKey.h"

namespace ufxetf {

// Whether text is one of names (exact texts).
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> names);

// "1" SSE, "2" SZSE, "F1" ZCE, "F2" DCE, "F3" SHFE, "F4" CFFEX, "F5" INE,
// exact texts; any other text unchanged in both directions.
std::string exchange_from_type(std::string_view type);
std::string exchange_to_type(std::string_view exchange);

// A stock-form key ('T', the class as CommodityNo, the code as ContractNo1)
// of a code of at most 6 characters by the key's exchange; false (the key
// untouched) for a code that is no stock code there.
bool classify_stock_code(std::string_view code, korvane::TContractKey& key);
// The leading decimal digits of a code and the one character after them.
std::string code_commodity_part(std::string_view code);
// One leg of a code into the sign and first leg of the record (the
// exchange only when given).
void code_to_key_leg(std::string_view sign, const char* exchange, std::string_view code,
                     korvane::TContractSignKey& record);
// A whole code: one leg, or the two legs of a '&' combination (a leading
// word before a blank dropped) with the combination's kind. False with the
// reason for the adapter's log (a split into fewer than two pieces leaves
// the record as it was; a single leg of no kind 'F').
bool code_to_key(std::string_view sign, const char* exchange, std::string_view code,
                 korvane::TContractSignKey& record, std::string* reason);
// The counter's code of a key (at most 99 characters).
std::string key_to_code(const korvane::TContractKey& key);
// The contract text of a key: an option's code as key_to_code writes it,
// any other the commodity (lower case on DCE, SHFE, INE) and contract.
std::string contract_text(const korvane::TContractKey& key);

// The text, the character and the letter of a futures exchange type ("F1"
// 'Z' ... "F5" 'I'; none for the others), at most 20 characters.
std::string make_code_direction_key(std::string_view type, std::string_view text, char c);
// "%s^%s" of the user and the code from its first blank on, at most 50.
std::string make_user_code_key(std::string_view user, std::string_view code);

}  // namespace ufxetf
