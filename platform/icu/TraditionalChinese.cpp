#include "platform/TraditionalChinese.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "platform/Codepage.h"

namespace platform {

bool WantsTraditional(int languageId) {
  const int primary = languageId & 0x3FF, sub = (languageId >> 10) & 0x3F;
  return primary == 4 && sub != 2 && sub != 4;
}

namespace {
// One transliterator per thread: ICU's are not safe for concurrent use.
icu::Transliterator* Converter() {
  thread_local std::unique_ptr<icu::Transliterator> converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) t.reset();
    return t;
  }();
  return converter.get();
}
}  // namespace

std::string SimplifiedToTraditionalBig5(std::string_view gbk) {
  const std::wstring wide = ToWide(gbk, kCodePageGbk);
  icu::Transliterator* converter = Converter();
  if (converter == nullptr || wide.empty()) return FromWide(wide, kCodePageBig5);
  const std::u16string utf16 = WideToUtf16(wide);
  icu::UnicodeString text(reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()));
  converter->transliterate(text);
  const std::u16string out(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
  return FromWide(Utf16ToWide(out), kCodePageBig5);
}

}  // namespace platform
