// Small helpers of the account services, the bank transfers and the
// exchange states (the date texts and the session key are the order
// records' and the keys' helpers).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace xone {

// The transfer state of a transfer status and its error: '0' 'S' ('F' with
// an error), '1' 's', another 'N' ('F' with an error).
char transfer_state(char status, int error);
// The hub's trading state of an API instrument status; 0 for an unknown one.
char trade_state_of(char status);
// The bill date ("%Y-%m-%d") as the statement query asks for it: "%Y%m" for
// a monthly bill ('M'), else "%Y%m%d"; "" when the date does not read.
std::string bill_date_text(std::string_view date, char billType);
// The index of an exchange's clock offset (SHFE, CFFEX, DCE, ZCE, INE), -1
// for any other.
int exchange_clock_index(std::string_view localExchange);

}  // namespace xone
