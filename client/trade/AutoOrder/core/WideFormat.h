// Bounded wide formatting for the order windows: a LangPack text (or a
// literal) used as a format fills conversion i with argument i only when
// their kinds match (each through the checked formatter of
// CheckedFormat.h); any other conversion shows as text. The result is cut
// to the buffer, always terminated. The stop and spread windows
// format their texts through these three sizes.
#pragma once
#include <cstddef>
#include <initializer_list>

#include "CheckedFormat.h"

namespace autoorder {

inline constexpr std::size_t kShortTextSize = 51;
inline constexpr std::size_t kTextSize = 101;
inline constexpr std::size_t kPathTextSize = 1024;

using FormatArgs = std::initializer_list<korvane::common::FormatArg>;

// The characters written (at most the size - 1), -1 for a null format (the
// buffer then holds the empty text).
int FormatShortText(wchar_t (&out)[kShortTextSize], const wchar_t* format, FormatArgs args);
int FormatText(wchar_t (&out)[kTextSize], const wchar_t* format, FormatArgs args);
int FormatPathW(wchar_t (&out)[kPathTextSize], const wchar_t* format, FormatArgs args);

}  // namespace autoorder
