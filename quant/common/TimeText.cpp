/*
 * Turns date and time texts into numbers or tm fields and back, reads option contract texts, and
 * builds or cuts strings. Two ways lead into a tm: ParseDateTime range-checks each field through
 * ReadField and stops at the first mismatch, while TextToTm cuts the text with SplitText and takes
 * whatever atoi gives. DaysBetween and ShiftTradingDay leave calendar arithmetic to mktime, so
 * they work in the process's local time zone. GetOptionType and GetStrikeText both rest on
 * OptionLetter and so agree on which letter counts. No state is kept between calls.
 */
#include "TimeText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Utf8Codec.h"

namespace korvane::quant {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Month must already be 1 to 12, as it indexes the table. Leap years follow the Gregorian rule:
// 2000 gives 29 for February, 1900 gives 28.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// One numeric field of ParseDateTime: digits while the value times ten stays
// within max, then the range check.
const char* ReadField(const char* t, int min, int max, int* value) {
  if (!IsDigit(*t)) return nullptr;
  // The loop tests the value before taking another digit, so the result can pass max and be
  // refused below. With max 12, "123" yields 12 and leaves '3' unread, while "19" becomes 19 and
  // fails.
  int v = *t++ - '0';
  while (IsDigit(*t) && v * 10 <= max) v = v * 10 + (*t++ - '0');
  if (v < min || v > max) return nullptr;
  *value = v;
  return t;
}

// The index of the letter that counts in an option contract text: the later
// of the last 'C' and the last 'P' after the last '|'; npos when none.
size_t OptionLetter(const char* contract) {
  if (!contract) return std::string::npos;
  std::string_view t(contract);
  size_t bar = t.rfind('|');
  if (bar == std::string::npos) return std::string::npos;
  size_t c = t.rfind('C');
  size_t p = t.rfind('P');
  // rfind searched the whole text, so a last 'C' before the bar proves there is none after it.
  bool hasC = c != std::string::npos && c > bar;
  bool hasP = p != std::string::npos && p > bar;
  if (hasC && hasP) return c > p ? c : p;
  if (hasC) return c;
  if (hasP) return p;
  return std::string::npos;
}

}  // namespace

bool IsValidDateText(const char* text) {
  if (!text || std::strlen(text) != 8) return false;
  for (int i = 0; i < 8; ++i)
    if (!IsDigit(text[i])) return false;
  // The four-character copy keeps atoi from running on into the month digits.
  int year = std::atoi(std::string(text, 4).c_str());
  int month = (text[4] - '0') * 10 + (text[5] - '0');
  int day = (text[6] - '0') * 10 + (text[7] - '0');
  // Must come before DaysInMonth, which has no bounds check of its own.
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTimeText(const char* text) {
  if (!text || std::strlen(text) != 6) return false;
  auto pair = [&](int at) { return std::atoi(std::string(text + at, 2).c_str()); };
  int h = pair(0), m = pair(2), s = pair(4);
  return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

// Fields are stored as they are read, so a nullptr result may leave out partly filled. Members
// without a format letter, such as tm_wday and tm_isdst, are not touched, and text after the
// seconds is left to the caller.
const char* ParseDateTime(const char* text, std::tm* out) {
  if (!text || !out) return nullptr;
  static const char kFormat[] = "%Y-%m-%d %H:%M:%S";
  const char* t = text;
  for (const char* f = kFormat; *f; ++f) {
    // A blank in the format matches a run of white space of any length, even none.
    if (*f == ' ') {
      while (std::isspace(static_cast<unsigned char>(*t))) ++t;
      continue;
    }
    if (*f != '%') {
      if (*t != *f) return nullptr;
      ++t;
      continue;
    }
    int v = 0;
    switch (*++f) {
      case 'Y':
        if (!(t = ReadField(t, 0, 9999, &v))) return nullptr;
        out->tm_year = v - 1900;
        break;
      case 'm':
        if (!(t = ReadField(t, 1, 12, &v))) return nullptr;
        out->tm_mon = v - 1;
        break;
      case 'd':
        if (!(t = ReadField(t, 1, 31, &v))) return nullptr;
        out->tm_mday = v;
        break;
      case 'H':
        if (!(t = ReadField(t, 0, 23, &v))) return nullptr;
        out->tm_hour = v;
        break;
      case 'M':
        if (!(t = ReadField(t, 0, 59, &v))) return nullptr;
        out->tm_min = v;
        break;
      case 'S':
        // Seconds run to 61 here, so tm_sec can exceed the 59 that IsValidTimeText allows.
        if (!(t = ReadField(t, 0, 61, &v))) return nullptr;
        out->tm_sec = v;
        break;
      case '%':
        if (*t != '%') return nullptr;
        ++t;
        break;
      default:
        return nullptr;
    }
  }
  return t;
}

std::tm TextToTm(const char* text) {
  std::tm tm{};
  if (!text) return tm;
  std::string s(text);
  size_t blank = s.find(' ');
  std::string date = s.substr(0, blank);
  // Without a blank the whole text is the date and the time fields become 0.
  std::string time = blank == std::string::npos ? std::string() : s.substr(blank + 1);
  std::vector<std::string> d = SplitText(date, '-');
  std::vector<std::string> h = SplitText(time, ':');
  // A missing piece counts as 0, so an empty text gives tm_year -1900 and tm_mon -1.
  auto at = [](const std::vector<std::string>& v, size_t i) { return i < v.size() ? std::atoi(v[i].c_str()) : 0; };
  tm.tm_year = at(d, 0) - 1900;
  tm.tm_mon = at(d, 1) - 1;
  tm.tm_mday = at(d, 2);
  tm.tm_hour = at(h, 0);
  tm.tm_min = at(h, 1);
  tm.tm_sec = at(h, 2);
  tm.tm_isdst = 0;
  return tm;
}

int DaysBetween(std::uint32_t a, std::uint32_t b) {
  char ta[16], tb[16];
  std::snprintf(ta, sizeof ta, "%u", a);
  std::snprintf(tb, sizeof tb, "%u", b);
  // A result of 0 can therefore mean the same day or an unusable date.
  if (!IsValidDateText(ta) || !IsValidDateText(tb)) return 0;
  auto toTime = [](std::uint32_t d) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(d / 10000) - 1900;
    tm.tm_mon = static_cast<int>(d / 100 % 100) - 1;
    tm.tm_mday = static_cast<int>(d % 100);
    // Both midnights are read as standard time; otherwise a 23-hour day at a clock change would be
    // truncated to 0 days by the division.
    tm.tm_isdst = 0;
    return std::mktime(&tm);
  };
  std::time_t x = toTime(a), y = toTime(b);
  if (x == static_cast<std::time_t>(-1) || y == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>((y - x) / 86400);
}

// Only the sign of step matters: 5 moves as far as 1. Weekends are skipped, holidays are not.
// Friday 20240105093000000 with step 1 becomes Monday 20240108093000000.
std::uint64_t ShiftTradingDay(std::uint64_t stamp, int step) {
  // A step of 0 would never leave a weekend date.
  if (step == 0) return stamp;
  const std::uint64_t kDay = 1000000000ull;
  std::uint32_t date = static_cast<std::uint32_t>(stamp / kDay);
  std::tm tm{};
  tm.tm_year = static_cast<int>(date / 10000) - 1900;
  tm.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  tm.tm_mday = static_cast<int>(date % 100);
  tm.tm_hour = 12;  // midday: a day step never lands on a neighbouring date
  tm.tm_isdst = -1;
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return stamp;
  int dir = step > 0 ? 1 : -1;
  do {
    // The day may become 0 or pass the month's end; mktime normalises it and refreshes tm_wday,
    // which the loop condition reads.
    tm.tm_mday += dir;
    // mktime stored the previous date's daylight saving state here, so it is reset for the new
    // date.
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return stamp;
  } while (tm.tm_wday == 0 || tm.tm_wday == 6);
  std::uint64_t shifted = static_cast<std::uint64_t>(tm.tm_year + 1900) * 10000 +
                          static_cast<std::uint64_t>(tm.tm_mon + 1) * 100 + static_cast<std::uint64_t>(tm.tm_mday);
  return shifted * kDay + stamp % kDay;
}

int GetOptionType(const char* contract) {
  size_t at = OptionLetter(contract);
  if (at == std::string::npos) return -1;
  return contract[at] == 'C' ? 0 : 1;
}

// For "A|B|C3000" the counting letter is the 'C' after the last bar, and the result is "3000".
std::string GetStrikeText(const char* contract) {
  size_t at = OptionLetter(contract);
  if (at == std::string::npos) return std::string();
  return std::string(contract + at + 1);
}

bool IsMultipleOf(double value, double step) {
  double r = std::fmod(value, step);
  // Rounding can leave the remainder just below step instead of near 0: fmod(0.3, 0.1) is about
  // 0.1, which the second test accepts. A step of 0 makes the remainder NaN, and the answer is
  // false.
  return std::fabs(r) < 0.000001 || std::fabs(r - step) < 0.000001;
}

void NowText(char out[21]) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::snprintf(out, 21, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
}

std::string FormatStringV(const char* format, va_list args) {
  if (!format) return std::string();
  va_list copy;
  // The measuring pass consumes its argument list, so it gets a copy and args stays usable for the
  // writing pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // The extra byte holds the NUL that vsnprintf writes; the resize below drops it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatStringV(format, args);
  va_end(args);
  return out;
}

std::wstring WFormat(const wchar_t* format, ...) {
  if (!format) return std::wstring();
  // vswprintf cannot measure: grow until the text fits.
  std::wstring out(256, L'\0');
  for (;;) {
    va_list args;
    // Each attempt restarts the list, because vswprintf has used up the previous one.
    va_start(args, format);
    int n = std::vswprintf(out.data(), out.size(), format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < out.size()) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    // A negative result does not tell a short buffer from a format error, so doubling from 256
    // stops at 16,777,216 characters.
    if (out.size() >= (1u << 24)) return std::wstring();  // a format that never fits
    out.resize(out.size() * 2);
  }
}

size_t FormatInto(char* out, size_t capacity, const char* format, ...) {
  if (!out || capacity == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(out, capacity, format ? format : "", args);
  va_end(args);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // vsnprintf reports the length it wanted, not what it wrote: 12 characters into a capacity of 8
  // return 7.
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

void CopyText(char* field, size_t width, std::string_view text) {
  if (!field || width == 0) return;
  // The cut counts bytes, so it can fall inside a multi-byte character.
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string ToUtf8Limited(std::wstring_view text, size_t budget) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    size_t units = 1;
    // A surrogate pair held in wide units is one character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      units = 2;
    }
    std::string bytes = common::WideToUtf8String(std::wstring_view(&c, 1));
    if (out.size() + bytes.size() > budget) break;  // the prefix ends at the first that does not fit
    out += bytes;
    // The loop's own increment passes one unit; this skips the second half of a pair.
    i += units - 1;
  }
  return out;
}

std::string ToUtf8Limited(const wchar_t* text, size_t budget) {
  // Null is caught here because wstring_view would read through the pointer to find the length.
  if (!text) return std::string();
  return ToUtf8Limited(std::wstring_view(text), budget);
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  // "a,,b," cut at ',' gives "a", "" and "b": after the last comma start equals the size and the
  // loop ends. An empty text gives no pieces.
  while (start < text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

}  // namespace korvane::quant
