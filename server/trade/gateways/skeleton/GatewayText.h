// Text, time, folder and instrument-code helpers shared by every broker
// adapter. They keep no state of their own; the traditional-Chinese
// conversion consults the module language fixed at load (ModuleLanguage.h).
// Texts are GBK unless said otherwise. Safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

// The leading part of the hub's position and rate records: a login's sign
// and one contract leg. Texts are zero-terminated.
#pragma pack(push, 1)
struct SingleLeg {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
  char ContractNo[11];
  char StrikePrice[11];
  char CallOrPutFlag;
};
static_assert(sizeof(SingleLeg) == 67);

// The leading part of the hub's order request: a sign and a whole contract key.
struct TwoLeg {
  char Sign[21];
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
  char ContractNo1[11];
  char StrikePrice1[11];
  char CallOrPutFlag1;
  char ContractNo2[11];
  char StrikePrice2[11];
  char CallOrPutFlag2;
};
static_assert(sizeof(TwoLeg) == 90);
#pragma pack(pop)

// printf-style formatting into a std::string; a failing format gives "".
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sends a line to the adapter debug output (the log at [D] when a sink is set).
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
using DebugSink = void (*)(const char* text);
void set_debug_sink(DebugSink sink);

// Each text followed by the separator, the last separator removed; empty
// texts in between stay. The result is cut at 1,023 bytes.
std::string join_texts(std::string_view separator, const std::vector<std::string_view>& texts);
// Splits at every '&'; empty parts between two '&' stay, an empty last part is not added.
std::vector<std::string> split_amp(std::string_view text);
// Parts between occurrences of the separator; a trailing separator adds no
// empty last part; an empty text gives none.
void split_text(std::string_view text, std::string_view separator, std::vector<std::string>& parts);
std::string remove_asterisks(std::string_view text);
void upper_ascii(std::string& text);
void upper_ascii(char* text);
// Removes leading and trailing characters whose code is 32 or less.
void trim_text(std::string& text);
std::string trimmed(std::string_view text);
// The 8 characters before position end (lowered to the last character);
// fewer when the text is shorter.
std::string right8(std::string_view text, size_t end);
// The count characters before position end (lowered to the last character);
// fewer when the text is shorter.
std::string take_before(std::string_view text, size_t end, size_t count);
// Every character multiplies by 10, a digit adds its value ("12 3" -> 1203).
int digits_value(const char* text);
// The part of an option code before its option letter, at most 50 characters.
std::string underlying_code(std::string_view code);
void underlying_code(const char* code, char out[51]);

// Broker notices: entities decoded, tags removed, "</p>" as "\r".
std::string strip_html(const std::string& text);
// Every match of the regular expression (ECMAScript, case-insensitive) replaced.
std::string replace_all(const std::string& text, const std::string& pattern, const std::string& replacement);
// Traditional characters in Big5 for a traditional-Chinese module language;
// otherwise untouched. The buffer holds 201 bytes; the result is cut at a
// whole character within 200 bytes.
void to_traditional(char text[201]);
// A wide text in the module language's code page (936, 950; 1252 as '?'-safe GBK).
std::string wide_to_module_text(std::wstring_view text);

std::string today_text();
// POSIX strptime rules; true even when the text does not match (fields parsed
// before the mismatch stay, the rest stay 0).
bool parse_time(const char* text, const char* format, std::tm* out);
// Seconds since 1970 of the parsed local time; "%H:%M:%S" is taken on today's date.
int64_t time_of(const char* text, const char* format);

// Creates every missing folder of the folder part of path (up to its last
// '/' or '\'). False at the first folder that cannot be made.
bool make_dirs(const std::string& path);

// Instrument codes from contract fields, by "%name%" placeholders.
std::string expand_template(const SingleLeg& leg, std::string_view templ);
std::string expand_template(const TwoLeg& pair, std::string_view templ);
std::string leg_code(const SingleLeg& leg);
std::string pair_code(const TwoLeg& pair, std::string_view templ);

// The two legs of a spread or combination as single-leg contracts.
void split_legs(const TwoLeg& pair, SingleLeg legs[2]);
// The adapter's contract text for diagnostics (at most 100 characters).
std::string contract_text(const TwoLeg& pair);
// The hub's commodity-type letter as contract texts print it.
char type_letter(char commodityType);

// Bounded copy into a fixed text field: cut, zero-terminated, rest zeroed.
template <size_t N>
void copy_field(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = 0;
}
// Length of a fixed field's text (stops at the field's end without a terminator).
template <size_t N>
std::string_view field_text(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string_view(field, n);
}

}  // namespace gateway
