/*
 * Converts GBK text between simplified and traditional Chinese: it is decoded to wide text, run
 * through an ICU transliterator as UTF-16 and encoded again. The two directions differ in
 * transliterator id and target code page.
 */
#include "platform/TraditionalChinese.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "platform/Codepage.h"

namespace platform {

// 2052 is 4 + 2 * 1024, so sub is 2 and the answer false; a bare 4 has sub 0 and gives true.
bool WantsTraditional(int languageId) {
  const int primary = languageId & 0x3FF, sub = (languageId >> 10) & 0x3F;
  return primary == 4 && sub != 2 && sub != 4;
}

namespace {
// One transliterator of each direction per thread: ICU's are not safe for
// concurrent use.
std::unique_ptr<icu::Transliterator> MakeConverter(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
  if (U_FAILURE(status)) t.reset();
  return t;
}

std::wstring Transliterated(icu::Transliterator* converter, const std::wstring& wide) {
  // Without a converter the text stays as it was, and the callers still re-encode it.
  if (converter == nullptr || wide.empty()) return wide;
  const std::u16string utf16 = WideToUtf16(wide);
  icu::UnicodeString text(reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()));
  converter->transliterate(text);
  const std::u16string out(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
  return Utf16ToWide(out);
}
}  // namespace

std::string SimplifiedToTraditionalBig5(std::string_view gbk) {
  // A failed creation leaves null here for the thread's life; it is not retried.
  thread_local std::unique_ptr<icu::Transliterator> converter = MakeConverter("Hans-Hant");
  return FromWide(Transliterated(converter.get(), ToWide(gbk, kCodePageGbk)), kCodePageBig5);
}

std::string TraditionalToSimplified(std::string_view gbk) {
  thread_local std::unique_ptr<icu::Transliterator> converter = MakeConverter("Hant-Hans");
  return FromWide(Transliterated(converter.get(), ToWide(gbk, kCodePageGbk)), kCodePageGbk);
}

}  // namespace platform
