// Date, time and text helpers both strategy programs share: date and time
// texts checked and converted, trading days shifted over weekends, option
// letters read from contract texts, price multiples, growing and fixed-size
// formats, and the budgeted UTF-8 form of wide text. Stateless; safe on any
// thread. Dates are local calendar dates: yyyymmdd numbers, hhmmss times and
// yyyymmdd * 1,000,000,000 + hhmmssmmm stamps.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::quant {

// Exactly eight digits forming a real calendar date.
bool IsValidDateText(const char* text);
// Exactly six characters whose pairs (read as atoi reads them) give
// 00..23, 00..59, 00..59.
bool IsValidTimeText(const char* text);
// Walks "%Y-%m-%d %H:%M:%S" against text, filling the fields it reads
// (year - 1900, month - 1); the position after the match, or nullptr.
const char* ParseDateTime(const char* text, std::tm* out);
// "YYYY-MM-DD HH:MM:SS" read piece by piece with atoi, unchecked.
std::tm TextToTm(const char* text);
// Days from a to b (yyyymmdd numbers); 0 when either is not a valid date.
int DaysBetween(std::uint32_t a, std::uint32_t b);
// The stamp of the next (step > 0) or previous (step < 0) weekday with the
// same time of day. A step of 0 gives the stamp unchanged.
std::uint64_t ShiftTradingDay(std::uint64_t stamp, int step);
// 0 call, 1 put, -1 neither (the letter after the last '|' that counts).
int GetOptionType(const char* contract);
// The text after the counting 'C' or 'P'; empty when there is none.
std::string GetStrikeText(const char* contract);
bool IsMultipleOf(double value, double step);
// Local time "%04d-%02d-%02d %02d:%02d:%02d" into a 21-byte buffer.
void NowText(char out[21]);

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
std::wstring WFormat(const wchar_t* format, ...);

// Into a caller's buffer of `capacity` bytes: cut to fit, always terminated
// (nothing for capacity 0). Returns the bytes written without the NUL.
size_t FormatInto(char* out, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A narrow text into a fixed field of `width` bytes: at most width - 1 bytes,
// always terminated; the field's rest is left as it was.
void CopyText(char* field, size_t width, std::string_view text);

// The longest prefix of text whose UTF-8 form fits in `budget` bytes, each
// character in its own full form (four bytes beyond U+FFFF; a surrogate
// pair counts as one character, a lone surrogate as U+FFFD). Null gives "".
std::string ToUtf8Limited(const wchar_t* text, size_t budget);
std::string ToUtf8Limited(std::wstring_view text, size_t budget);

// Cut at every separator; no empty last piece after a trailing one.
std::vector<std::string> SplitText(std::string_view text, char separator);

}  // namespace korvane::quant
