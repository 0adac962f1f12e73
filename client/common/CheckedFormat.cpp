#include "CheckedFormat.h"
#include "NameDecoder.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace korvane::common {
namespace {

struct Spec {
  std::wstring flags;      // "-+ 0#", width and precision as written
  wchar_t conversion = 0;  // d, s, c ...
  bool valid = false;
  std::size_t end = 0;     // index past the conversion
};

// Parses "%[flags][width][.precision][length]conversion" at format[i] ('%').
Spec ParseSpec(const std::wstring_view format, std::size_t i) {
  Spec spec;
  std::size_t j = i + 1;
  while (j < format.size() && std::wcschr(L"-+ 0#", format[j]) && format[j] != 0) spec.flags += format[j++];
  while (j < format.size() && format[j] >= L'0' && format[j] <= L'9') spec.flags += format[j++];
  if (j < format.size() && format[j] == L'.') {
    spec.flags += format[j++];
    while (j < format.size() && format[j] >= L'0' && format[j] <= L'9') spec.flags += format[j++];
  }
  // Length modifiers carry no meaning here: the argument's kind decides.
  while (j < format.size() && std::wcschr(L"hlLqjzt", format[j]) && format[j] != 0) ++j;
  if (j >= format.size()) {
    spec.end = format.size();
    return spec;
  }
  spec.conversion = format[j];
  spec.end = j + 1;
  spec.valid = std::wcschr(L"cdiuxXsSfFgGeE", spec.conversion) != nullptr && spec.conversion != 0;
  return spec;
}

bool Matches(wchar_t conversion, FormatArg::Kind kind) {
  switch (kind) {
    case FormatArg::Kind::kChar:
      return conversion == L'c';
    case FormatArg::Kind::kInt:
      return std::wcschr(L"diuxX", conversion) != nullptr;
    case FormatArg::Kind::kString:
      return conversion == L's' || conversion == L'S';
    case FormatArg::Kind::kDouble:
      return std::wcschr(L"fFgGeE", conversion) != nullptr;
  }
  return false;
}

std::wstring Fill(const Spec& spec, const FormatArg& arg) {
  std::wstring fmt = L"%" + spec.flags;
  std::vector<wchar_t> buffer(64 + spec.flags.size());
  auto print = [&](auto value) {
    for (;;) {
      const int n = std::swprintf(buffer.data(), buffer.size(), fmt.c_str(), value);
      if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
      if (buffer.size() > (1u << 20)) return std::wstring();
      buffer.resize(buffer.size() * 2);
    }
  };
  switch (arg.kind()) {
    case FormatArg::Kind::kChar:
      fmt += L"lc";
      return print(static_cast<wint_t>(arg.intValue()));
    case FormatArg::Kind::kInt:
      fmt += L"ll";
      fmt += spec.conversion;
      return print(arg.intValue());
    case FormatArg::Kind::kString:
      fmt += L"ls";
      return print(arg.text());
    case FormatArg::Kind::kDouble:
      fmt += spec.conversion;
      return print(arg.doubleValue());
  }
  return {};
}

}  // namespace

std::wstring FormatChecked(const wchar_t* format, std::initializer_list<FormatArg> args) {
  if (!format) return {};
  const std::wstring_view text(format);
  std::wstring out;
  auto next = args.begin();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != L'%') {
      out += text[i++];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == L'%') {
      out += L'%';
      i += 2;
      continue;
    }
    const Spec spec = ParseSpec(text, i);
    if (spec.valid && next != args.end() && Matches(spec.conversion, next->kind())) {
      out += Fill(spec, *next++);
    } else {
      out.append(text.substr(i, spec.end - i));
    }
    i = spec.end;
  }
  return out;
}

bool FormatMatchesExactly(const wchar_t* format, std::initializer_list<FormatArg> args) {
  if (!format) return false;
  const std::wstring_view text(format);
  auto next = args.begin();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != L'%') {
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == L'%') {
      i += 2;
      continue;
    }
    const Spec spec = ParseSpec(text, i);
    if (!spec.valid || next == args.end() || !Matches(spec.conversion, next->kind())) return false;
    ++next;
    i = spec.end;
  }
  return next == args.end();
}

void FormatCheckedTo(wchar_t* out, std::size_t count, const wchar_t* format, std::initializer_list<FormatArg> args) {
  if (!out || count == 0) return;
  CopyWideTo(FormatChecked(format, args), out, count);
}

}  // namespace korvane::common
