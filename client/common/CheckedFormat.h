// The one formatter for language texts used as printf formats. A text comes
// from a language file the user may edit, so it is never handed to printf
// as it stands: each conversion of the text is filled only when it matches
// the kind of the next argument the caller names (in order); any other
// conversion, and one past the last argument, shows as the text it is.
#pragma once
#include <initializer_list>
#include <string>

namespace korvane::common {

class FormatArg {
 public:
  enum class Kind { kChar, kInt, kString, kDouble };
  FormatArg(wchar_t c) : kind_(Kind::kChar), int_(c) {}  // %c, %lc
  FormatArg(int v) : kind_(Kind::kInt), int_(v) {}       // %d %i %u %x %X
  FormatArg(long long v) : kind_(Kind::kInt), int_(v) {}
  FormatArg(const wchar_t* s) : kind_(Kind::kString), text_(s ? s : L"") {}  // %s, %ls, %S
  FormatArg(double v) : kind_(Kind::kDouble), double_(v) {}  // %f %g %e

  Kind kind() const { return kind_; }
  long long intValue() const { return int_; }
  const wchar_t* text() const { return text_; }
  double doubleValue() const { return double_; }

 private:
  Kind kind_;
  long long int_ = 0;
  const wchar_t* text_ = L"";
  double double_ = 0;
};

// "%%" gives '%'. Flags, width and precision are honoured; '*' is not (the
// conversion shows as text). A null format gives the empty text.
std::wstring FormatChecked(const wchar_t* format, std::initializer_list<FormatArg> args);

// True when the format's conversions (not counting "%%") are exactly as
// many as the arguments and each matches its argument's kind, in order.
bool FormatMatchesExactly(const wchar_t* format, std::initializer_list<FormatArg> args);

// The same, cut to `count` - 1 characters into a terminated buffer.
void FormatCheckedTo(wchar_t* out, std::size_t count, const wchar_t* format, std::initializer_list<FormatArg> args);

}  // namespace korvane::common
