// The dictionaries a strategy script receives with each call: the
// trigger-source dictionary of a TriggerRecord and the trigger data built
// from the event's record by its trigger letter. Every builder runs with
// the interpreter lock held and returns a new reference (never null for a
// readable record; null only when Python itself fails, with its error set).
#pragma once
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ScriptApi.h"

namespace korvane::strategyhost {

// A text field of a record as a str: read within its width, decoded as
// UTF-8, or as GBK when it is not valid UTF-8 ('?' for what is neither).
PyObject* TextFieldToPy(const char* field, std::size_t width);
// A one-character field: the str of that one character (NUL included).
PyObject* CharToPy(char c);

// The quote fields by number: name and kind ('f' float, 'i' integer, 0 for
// a number that never goes into "Lv1Data" or has no name).
struct QuoteFieldInfo {
  const char* Name;  // null when the number has none
  char Kind;         // 'f', 'i' or 0
};
const QuoteFieldInfo& QuoteField(int number);

// "StrategyState" ... "DateTimeStamp" of the record ("triggerData" is the
// caller's).
PyObject* BuildTriggerDict(const TriggerRecord& trigger);
PyObject* BuildBarDict(const BarEntry& bar);
PyObject* BuildQuoteDict(const QuoteRecord& quote);
// strategyId and autoOrderId: what the engine knows of the order's session
// id (0 and "" for an order this strategy did not send).
PyObject* BuildOrderDict(const LiveOrderRecord& order, std::int32_t strategyId, const std::string& autoOrderId);
// With coverProfit the fill's close profit follows MatchFee, as an
// account's fill list shows it.
PyObject* BuildFillDict(const StrategyFillRecord& fill, bool coverProfit = false);
PyObject* BuildPositionDict(const StrategyPositionRecord& position);
PyObject* BuildTradeStateDict(const ExchangeStateRecord& state);
PyObject* BuildConnectionDict(const ServerStateRecord& state);
PyObject* BuildContractSwitchDict(const UnderlyingChangeRecord& change);

}  // namespace korvane::strategyhost
