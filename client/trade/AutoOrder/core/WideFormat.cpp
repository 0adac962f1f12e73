#include "WideFormat.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace autoorder {

namespace {

// The end of the conversion that starts at format[at] ('%'): flags, width,
// precision and length modifiers, then its letter (if any).
std::size_t ConversionEnd(const std::wstring& format, std::size_t at) {
  std::size_t i = at + 1;
  while (i < format.size() && std::wcschr(L"-+ #0*.123456789hlLqjzt", format[i]) != nullptr) ++i;
  return i < format.size() ? i + 1 : i;
}

// Conversion i takes argument i, filled only when their kinds match (each
// conversion on its own through the checked formatter); a conversion
// without its argument, or of another kind, shows as the text it is, so a
// language text whose conversions were swapped fills none of them.
std::wstring FillInOrder(const std::wstring& format, FormatArgs args) {
  std::wstring out;
  std::size_t index = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != L'%') {
      out += format[i++];
    } else if (i + 1 < format.size() && format[i + 1] == L'%') {
      out += L'%';
      i += 2;
    } else {
      const std::size_t end = ConversionEnd(format, i);
      const std::wstring spec = format.substr(i, end - i);
      out += index < args.size() ? korvane::common::FormatChecked(spec.c_str(), {*(args.begin() + index)}) : spec;
      ++index;
      i = end;
    }
  }
  return out;
}

int FormatInto(wchar_t* out, std::size_t size, const wchar_t* format, FormatArgs args) {
  out[0] = L'\0';
  if (format == nullptr) return -1;
  const std::wstring text = FillInOrder(format, args);
  const std::size_t n = std::min(text.size(), size - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
  return int(n);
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
