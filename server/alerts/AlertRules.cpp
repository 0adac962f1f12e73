/*
 * A table drives the alert tests: a row says where a condition lies in the alert record, which
 * quote field it looks at and in which direction. Evaluate walks the rows, reads the level through
 * Level and the quote through QuoteValue, and returns a Firing with the row's index. That index
 * can be handed to ClearCondition to switch the condition off, after which HasCondition tells
 * whether the alert still has anything to watch. Nothing here keeps state between calls.
 */
#include "AlertRules.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace pricewatch {

namespace {

using korvane::TPriceAlert;

constexpr int kLast = 4;
enum class Kind { Price, Int, Flag };

struct Condition {
  const char* name;
  std::size_t offset;
  Kind kind;
  int field;   // the quote field compared
  bool rise;   // at or above
  int limit;   // for the flags: the quote field holding the level
};

#define AT(f) offsetof(TPriceAlert, f)
// The row index is what a Firing carries and ClearCondition takes, so both must come from the same
// table order. The kind must match the member's type, because it sets how many bytes are read and
// written at the offset: a double, 32 bits or one byte.
constexpr Condition kConditions[] = {
    {"UpperPrice1", AT(UpperPrice1), Kind::Price, kLast, true, 0},
    {"LowerPrice1", AT(LowerPrice1), Kind::Price, kLast, false, 0},
    {"UpperPrice2", AT(UpperPrice2), Kind::Price, kLast, true, 0},
    {"LowerPrice2", AT(LowerPrice2), Kind::Price, kLast, false, 0},
    {"RiseRatio", AT(RiseRatio), Kind::Price, 113, true, 0},
    {"FallRatio", AT(FallRatio), Kind::Price, 113, false, 0},
    {"LastVolume", AT(LastVolume), Kind::Int, 16, true, 0},
    {"TotalVolume", AT(TotalVolume), Kind::Int, 11, true, 0},
    {"OpenIntAbove", AT(OpenIntAbove), Kind::Int, 12, true, 0},
    {"OpenIntBelow", AT(OpenIntBelow), Kind::Int, 12, false, 0},
    {"LimitUp", AT(LimitUp), Kind::Flag, kLast, true, 9},
    {"LimitDown", AT(LimitDown), Kind::Flag, kLast, false, 10},
    {"Field110Above", AT(Field110Above), Kind::Price, 110, true, 0},
    {"Field110Below", AT(Field110Below), Kind::Price, 110, false, 0},
    {"Field17Above", AT(Field17Above), Kind::Price, 17, true, 0},
    {"Field17Below", AT(Field17Below), Kind::Price, 17, false, 0},
    {"Field19Above", AT(Field19Above), Kind::Price, 19, true, 0},
    {"Field19Below", AT(Field19Below), Kind::Price, 19, false, 0},
    {"Field18Above", AT(Field18Above), Kind::Int, 18, true, 0},
    {"Field20Above", AT(Field20Above), Kind::Int, 20, true, 0},
};
#undef AT

// Tells QuoteValue how to read the value bytes. A field sorted into the wrong group would have its
// integer bits taken for a double, or the reverse, and give a meaningless number.
bool IsQuantity(int field) {
  switch (field) {
    case 2: case 11: case 12: case 16: case 18: case 20: case 22: case 24: case 25: case 26:
    case 107: case 109: case 114:
      return true;
    default:
      return false;
  }
}

// The condition's level; false when it is not set.
bool Level(const TPriceAlert& alert, const Condition& c, double* level) {
  const auto* base = reinterpret_cast<const unsigned char*>(&alert) + c.offset;
  switch (c.kind) {
    case Kind::Price: {
      double v;
      std::memcpy(&v, base, sizeof v);
      if (v == korvane::kAlertUnsetPrice) return false;
      *level = v;
      return true;
    }
    case Kind::Int: {
      std::int32_t v;
      std::memcpy(&v, base, sizeof v);
      if (v == korvane::kAlertUnsetInt) return false;
      *level = v;
      return true;
    }
    case Kind::Flag:
      // Only a byte of exactly 1 counts as set. The level is not written here, since a flag has
      // none in the record; Evaluate takes it from the quote.
      return *base == 1;
  }
  return false;
}

}  // namespace

bool QuoteValue(const korvane::TQuoteSnapshot& quote, int field, double* out) {
  // The range is checked before the array is indexed, and on false the output is left untouched.
  if (field < 0 || field >= korvane::kQuoteFieldCount || quote.Fields[field].Set != 1) return false;
  if (IsQuantity(field)) {
    std::uint64_t v;
    std::memcpy(&v, quote.Fields[field].Value, sizeof v);
    *out = static_cast<double>(v);
  } else {
    std::memcpy(out, quote.Fields[field].Value, sizeof(double));
  }
  return true;
}

std::vector<Firing> Evaluate(const TPriceAlert& alert, const korvane::TQuoteSnapshot& quote) {
  std::vector<Firing> fired;
  for (int i = 0; i < static_cast<int>(std::size(kConditions)); ++i) {
    const Condition& c = kConditions[i];
    double level = 0;
    double value = 0;
    // Without this skip the zeros above would be compared, and an unset "<=" condition would fire
    // on 0 <= 0.
    if (!Level(alert, c, &level) || !QuoteValue(quote, c.field, &value)) continue;
    if (c.kind == Kind::Flag) {
      // The limit price must be known (a zero limit means none is published).
      if (!QuoteValue(quote, c.limit, &level) || level <= 0) continue;
    }
    // With LowerPrice1 at 3000, field 4 at 3000 fires and 3000.5 does not. With LimitUp set and
    // quote field 9 at 3300, field 4 must reach 3300, and the firing carries 3300 as its level.
    if (c.rise ? value >= level : value <= level) fired.push_back(Firing{i, c.name, c.rise, level});
  }
  return fired;
}

void ClearCondition(TPriceAlert& alert, int condition) {
  if (condition < 0 || condition >= static_cast<int>(std::size(kConditions))) return;
  const Condition& c = kConditions[condition];
  auto* base = reinterpret_cast<unsigned char*>(&alert) + c.offset;
  switch (c.kind) {
    // The value written is the one Level compares with, so the condition reads as unset from then
    // on.
    case Kind::Price: std::memcpy(base, &korvane::kAlertUnsetPrice, sizeof(double)); break;
    case Kind::Int: std::memcpy(base, &korvane::kAlertUnsetInt, sizeof(std::int32_t)); break;
    case Kind::Flag: *base = 0; break;
  }
}

bool HasCondition(const TPriceAlert& alert) {
  for (const Condition& c : kConditions) {
    double level;
    if (Level(alert, c, &level)) return true;
  }
  return false;
}

std::string FiringText(const Firing& firing) {
  char text[160];
  // Ten significant digits show any 32-bit level in full, up to 2147483647, and drop trailing
  // zeros from prices.
  std::snprintf(text, sizeof text, "%s%s%.10g", firing.name.c_str(), firing.rise ? ">=" : "<=", firing.level);
  return text;
}

}  // namespace pricewatch
