// The stock-option counter's order field codes ("entrust_prop",
// "entrust_bs", "entrust_oc", "entrust_status") against the hub's order
// letters, and its time numbers as texts. No state; any thread.
#pragma once
#include <string>
#include <string_view>

#include "korvane/TradeApi.h"

namespace ufxetf {

// The hub's OrderType of a reported "entrust_prop" ("OTU" a lock: 'Q' for
// a buy code '1', else 'R'); a buy/sell code '6' is 'B' whatever the text.
char order_type_from_prop(std::string_view prop, char entrustBs);
// The "entrust_prop" of an order request (empty for a type without one).
std::string prop_from_order_type(const korvane::TOrderInsert& order);
// '4' 'T', 'C' 'C', 'O' 'O', else 'N'.
char offset_from_entrust_oc(char oc);
// The hub's OrderState of an order's "entrust_status" and filled quantity.
char order_state_from_status(char status, int filled);
// The hub's OrderState of an exercise's "entrust_status".
char exercise_state_from_status(char status);
// HH:MM:SS of a time number: "%06d", eight digits read as H MM SS and the
// milliseconds, any other length as HH MM SS from its start.
std::string time_number_to_text(int number);

}  // namespace ufxetf
