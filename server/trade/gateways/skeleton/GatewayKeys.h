// Fixed-width keys the hub knows fills and positions by, and the caret key
// of a contract leg.
#pragma once
#include <string>
#include <string_view>

#include "GatewayText.h"

namespace gateway {

// "%8s%8s%c%c%c" of trading date, trade id, direction and the first two
// exchange letters when the trimmed trade id has at most 8 characters, else
// "%16s%c%c%c"; at most 20 characters.
std::string fill_no(std::string_view tradingDate, std::string_view tradeId, std::string_view exchange, char direction);
void fill_no(char out[21], const char* tradingDate, const char* tradeId, const char* exchange, char direction);
// "%c%8s%020s%c%c%c%c%08d": type, date, trade id padded with '0' on the left
// to 20, direction, hedge, two exchange letters, sequence; at most 50 characters.
std::string position_no(char commodityType, std::string_view date, std::string_view tradeId, std::string_view exchange,
                        char direction, char hedge, int sequence);
void position_no(char out[51], char commodityType, const char* date, const char* tradeId, const char* exchange,
                 char direction, char hedge, int sequence);
// sign^exchange^commodity^type^contract^strike^flag, empty fields keeping their places.
std::string contract_caret_key(const SingleLeg& leg);

}  // namespace gateway
