// UfxCodes: the conversions between UFX's names of a contract (the exchange
// code "F1".."F6" and the "futu_code" / "arbit_code" texts) and the hub's
// contract keys, with the small rules beside them: currencies, dates and
// times, the keys of the rate table and of fills, the commodity text of the
// contract records and the display-code templates. No state; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/ContractKey.h"
#include "korvane/TradeApi.h"

namespace ufx {

// "F1" ZCE, "F2" DCE, "F3" SHFE, "F4" CFFEX, "F5" INE, "F6" GFEX; any other
// text passes through unchanged in both directions.
std::string exchange_of_ufx(std::string_view code);
std::string ufx_of_exchange(std::string_view exchange);
// "2" HKD, "1" USD, else CNY; and back ("0" for anything else).
std::string currency_of(std::string_view moneyType);
std::string money_type_of(std::string_view currency);

// The leading characters of a code up to its first digit, upper-cased.
std::string commodity_letters(std::string_view code);
// Every '&' closes a part (also an empty one); a non-empty rest is the last.
std::vector<std::string> split_amp(std::string_view text);

// One UFX contract code into the sign and first leg of key: 'O' for a code
// whose contract part holds 'C' or 'P' (read by the exchange's pattern), 'B'
// for a "TAS" code, else 'F'. The second leg is left alone. The flag stays
// 'N' where a pattern stops early; texts are cut at their fields.
void code_to_key(std::string_view sign, std::string_view exchange, std::string_view code,
                 korvane::TContractSignKey& key);
// A code with '&' fills both legs (a leading word before a blank dropped)
// and the type by spread_type_of; any other code the first leg, flag 2 'N'.
// False with the reason (a split into fewer than two parts, a spread of no
// known type) for the adapter's log; the split error writes nothing.
// Each leg is read by legOf; with sameLegs two equal legs of one commodity
// are 'J' (the futures build's; the stock-option build has no such kind).
using LegReader = void (*)(std::string_view sign, std::string_view exchange, std::string_view code,
                           korvane::TContractSignKey& key);
bool spread_code_to_key(std::string_view sign, std::string_view exchange, std::string_view code,
                        korvane::TContractSignKey& key, std::string* reason, LegReader legOf = code_to_key,
                        bool sameLegs = true);
// The commodity type of a two-leg key.
char spread_type_of(const korvane::TContractKey& key, bool commoditiesDiffer, bool sameLegs = true);
// The "futu_code" of a key, for requests (at most 99 characters).
std::string key_to_code(const korvane::TContractKey& key);

// The "arbit_code" of a combination order (at most 127 characters).
std::string key_to_arbit_code(const korvane::TContractKey& key);
// The "entrust_prop" of an order request, and the order type of a reported
// "entrust_prop" (a kind '6' is a quote-derived order: 'B').
std::string entrust_prop_of(const korvane::TOrderInsert& order);
char order_type_of_prop(std::string_view prop, char kind);
// The hub's order state of an order's "entrust_status" and matched
// quantity; of an exercise or offset request's status; of a quote's status.
char order_state_of(char status, int matched);
char request_state_of(char status);
char quote_state_of(char status);
// printf of one number, at most 20 characters ("%010d", "C%010d", ...).
std::string int_to_text(int value, const char* format);
// A fill's date and time: a blank between them, the byte 1 from 21:00:00 on
// (the night session); at most 20 characters.
std::string fill_time_text(int yyyymmdd, int hhmmss);

// The contract text of a key ("%s|%c|%s|..." by the host's rule) and the
// commodity part "%s|%c|%s" (at most 20 characters, cut at the field).
std::string contract_text(const korvane::TContractSignKey& key);
std::string commodity_key_text(const korvane::TContractKey& key);

// Whether a contract code of the contract answer is one to trade.
bool is_tradable_code(std::string_view code, std::string_view ufxExchange);

// "%02d:%02d:%02d" of hhmmss; yyyymmdd of "%Y-%m-%d" (fields that do not
// parse count as the zero time: the empty text gives 19000100).
std::string time_int_to_text(int hhmmss);
int date_text_to_int(std::string_view text);

// The rate table's key "%s^%s": prefix, then the code from its first blank
// on, walked until a digit was seen and then to the first '-', 'C', 'P' (at
// most 50 characters).
std::string underlying_key(std::string_view prefix, std::string_view code);
// A fill or position number: the id shortened to 18 characters, the letter
// and the exchange's suffix ("F6" two characters); at most 20 characters.
std::string ufx_match_no(std::string_view ufxExchange, std::string_view id, char letter);

// The display-code template language over one leg or two: %name% replaced
// by its value, "\%" kept as written, an open name copied as '%' and name.
std::string expand_template(const korvane::TContractKey& key, std::string_view templ, bool twoLegs);

// A position's margin: long options none; futures (size × price × ratio +
// fixed) × qty; short options the premium and the futures margin F of the
// underlying's settle price less the out-of-the-money part by the exchange's
// rule (ZCE/DCE/GFEX, CFFEX, SHFE/INE; others the premium alone).
double position_margin(std::string_view exchange, bool option, char direct, char callPut, double price, double size,
                       uint32_t qty, double ratio, double fixed, double underlying, double strike);

// The hub's exchange state letter of 338313's "exch_status".
char trade_state_of(char exchStatus);

// A commission row into the rate record by its "futufare_type": '1' open,
// '2' close and close-today, '4' the fourth pair; any other changes nothing.
void set_fee_rates(korvane::TCalcParam& p, char feeType, double ratio, double todayRatio, double fixed,
                   double todayFixed);
// One margin row: the buy and sell sides of a pair take the same values.
enum class MarginPair { Speculation, Hedge, Arbitrage };
void set_margin_pair(korvane::TCalcParam& p, MarginPair pair, double ratio, double fixed);
// The margin ratio and fixed amount of a holding by its hedge ('B' hedge,
// 'M' market maker, 'S' arbitrage, any other speculation) and side.
void margin_rate_of(const korvane::TCalcParam& c, char hedge, bool buy, double* ratio, double* fixed);
// Seconds from now to today's local time of day hhmmssmmm (HHMMSS and
// milliseconds, as the counters' clocks give it).
int64_t seconds_until_time_of_day(int64_t hhmmssmmm);

}  // namespace ufx
