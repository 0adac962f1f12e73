#include "WideFormat.h"

#include <cwchar>

namespace autoorder {

namespace {

int FormatInto(wchar_t* out, std::size_t size, const wchar_t* format, FormatArgs args) {
  out[0] = L'\0';
  if (format == nullptr) return -1;
  korvane::common::FormatCheckedTo(out, size, format, args);
  out[size - 1] = L'\0';
  return int(std::wcslen(out));
}

}  // namespace

int FormatShortText(wchar_t (&out)[kShortTextSize], const wchar_t* format, FormatArgs args) {
  return FormatInto(out, kShortTextSize, format, args);
}

int FormatText(wchar_t (&out)[kTextSize], const wchar_t* format, FormatArgs args) {
  return FormatInto(out, kTextSize, format, args);
}

int FormatPathW(wchar_t (&out)[kPathTextSize], const wchar_t* format, FormatArgs args) {
  return FormatInto(out, kPathTextSize, format, args);
}

}  // namespace autoorder
