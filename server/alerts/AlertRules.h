// The conditions of a price alert and their level tests against a quote
// snapshot: each set condition fires when its quote field is at or above
// (a rise, ">=") or at or below ("<=") the alert's level, equality included.
#pragma once
#include <string>
#include <vector>

#include <korvane/PriceWatchApi.h>
#include <korvane/VornApi.h>

namespace pricewatch {

struct Firing {
  int condition = 0;   // index into the condition table
  std::string name;    // the record's field name, e.g. "UpperPrice1"
  bool rise = false;   // ">=" (else "<=")
  double level = 0;    // the alert's level (for LimitUp/LimitDown the limit price)
};

// Conditions of `alert` that the snapshot satisfies, in record order. A
// field the snapshot has not set tests nothing.
std::vector<Firing> Evaluate(const korvane::TPriceAlert& alert, const korvane::TQuoteSnapshot& quote);

// Sets one condition back to its unset value.
void ClearCondition(korvane::TPriceAlert& alert, int condition);

// True while any condition of the record is set.
bool HasCondition(const korvane::TPriceAlert& alert);

// A quote field as a number: quantity fields are u64, the others doubles.
bool QuoteValue(const korvane::TQuoteSnapshot& quote, int field, double* out);

// "UpperPrice1>=3000.5": the condition and its level.
std::string FiringText(const Firing& firing);

}  // namespace pricewatch
