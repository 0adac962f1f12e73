/*
 * Converts text between GBK, Big5 or UTF-8 bytes, wide strings and UTF-16, and fills fixed-size
 * byte fields. The code page functions turn the page number into a Page and go through Decode or
 * Encode, which fetch a per-thread iconv descriptor from tCache; a byte-to-byte conversion passes
 * through wide text. Input that cannot be converted is replaced by a marker character rather than
 * reported as an error. The UTF-16 functions are plain arithmetic and use no iconv.
 */
#include "platform/Codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 here");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the iconv wide name below is little-endian");

// The explicit byte order matters: with plain "UTF-32" glibc's iconv would put a byte order mark
// in front of the text.
constexpr const char* kWideName = "UTF-32LE";
constexpr wchar_t kReplacement = 0xFFFD;

// The values index the rows of IconvCache::cd_, so they must stay dense, start at 0 and agree with
// kPageCount.
enum class Page { kGbk = 0, kBig5 = 1, kUtf8 = 2 };
constexpr int kPageCount = 3;

// There is no error for an unknown code page: any other number is treated as GBK.
Page Resolve(unsigned codePage) {
  switch (codePage) {
    case kCodePageBig5: return Page::kBig5;
    case kCodePageUtf8: return Page::kUtf8;
    default: return Page::kGbk;
  }
}

// The Windows tables: CP936 carries the euro sign at 0x80, CP950 is
// Microsoft's Big5.
const char* IconvName(Page page) {
  switch (page) {
    case Page::kBig5: return "CP950";
    case Page::kUtf8: return "UTF-8";
    case Page::kGbk: break;
  }
  return "CP936";
}

// One descriptor per page and direction for each thread: iconv_t keeps
// state and must not be shared between threads.
class IconvCache {
 public:
  IconvCache() {
    for (auto& row : cd_)
      for (auto& cd : row) cd = Invalid();
  }
  ~IconvCache() {
    for (auto& row : cd_)
      for (auto& cd : row)
        if (cd != Invalid()) iconv_close(cd);
  }
  IconvCache(const IconvCache&) = delete;
  IconvCache& operator=(const IconvCache&) = delete;

  // Returns a descriptor in its initial state, or Invalid() when the
  // system's iconv lacks the table.
  iconv_t Get(Page page, bool encode) {
    // Opened on first use and kept until the thread ends. A failed open leaves the slot at
    // Invalid(), so the next call tries again and prints the message again.
    iconv_t& cd = cd_[static_cast<int>(page)][encode ? 1 : 0];
    if (cd == Invalid()) {
      cd = encode ? iconv_open(IconvName(page), kWideName) : iconv_open(kWideName, IconvName(page));
      if (cd == Invalid()) {
        std::fprintf(stderr, "codepage: iconv has no %s table\n", IconvName(page));
        return cd;
      }
    }
    // Null buffers reset the descriptor, so nothing left over from an earlier conversion affects
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

  // The value iconv_open returns on failure; it also marks a slot not opened yet, which is why the
  // destructor skips it.
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

 private:
  iconv_t cd_[kPageCount][2];
};

thread_local IconvCache tCache;

// Number of bytes an undecodable sequence at p takes: a double-byte page's
// lead byte with a well-formed trail byte is one unmapped character.
size_t InvalidSequenceLength(Page page, const unsigned char* p, size_t left) {
  // Taking one byte when the trail byte is malformed keeps that next byte as text: in GBK, 0x81
  // 0x20 becomes a marker followed by the space.
  if (page == Page::kUtf8 || left < 2 || p[0] < 0x81 || p[0] == 0xFF) return 1;
  const unsigned char t = p[1];
  if (page == Page::kGbk) return (t >= 0x40 && t <= 0xFE && t != 0x7F) ? 2 : 1;
  return ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE)) ? 2 : 1;
}

std::wstring Decode(Page page, const char* src, size_t len) {
  std::wstring out;
  if (len == 0) return out;
  // Every input byte gives at most one wide character.
  out.resize(len);
  // The marker depends on the source page: U+FFFD for UTF-8, a question mark for the double-byte
  // pages.
  const wchar_t invalid = page == Page::kUtf8 ? kReplacement : L'?';
  iconv_t cd = tCache.Get(page, false);
  char* in = const_cast<char*>(src);
  size_t inLeft = len;
  size_t produced = 0;
  while (inLeft > 0) {
    if (cd == IconvCache::Invalid()) {
      // Without a table only ASCII is certain.
      const unsigned char b = static_cast<unsigned char>(*in);
      out[produced++] = b < 0x80 ? static_cast<wchar_t>(b) : invalid;
      ++in;
      --inLeft;
      continue;
    }
    char* outPtr = reinterpret_cast<char*>(out.data() + produced);
    size_t outLeft = (len - produced) * sizeof(wchar_t);
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Recomputed from the space left, as iconv advances its own pointers: with len 5 and 8 bytes
    // left, 5 - 8 / 4 = 3 characters are done.
    produced = len - outLeft / sizeof(wchar_t);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG cannot happen: one unit per byte at most
    // iconv stops with in at the offending bytes, for a bad sequence (EILSEQ) as well as one cut
    // off at the end (EINVAL). GBK "A" followed by a lone 0x81 thus gives "A?".
    const size_t skip = InvalidSequenceLength(page, reinterpret_cast<const unsigned char*>(in), inLeft);
    out[produced++] = invalid;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(produced);
  return out;
}

std::string Encode(Page page, const wchar_t* src, size_t count) {
  std::string out;
  if (count == 0) return out;
  // A character takes at most two bytes in GBK/Big5 and four in UTF-8.
  const size_t capacity = count * (page == Page::kUtf8 ? 4 : 2);
  out.resize(capacity);
  iconv_t cd = tCache.Get(page, true);
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(src));
  size_t inLeft = count * sizeof(wchar_t);
  char* outPtr = out.data();
  size_t outLeft = capacity;
  // Writes one marker and steps over one wide character. It moves the same pointers and counts
  // iconv uses, so the loop resumes right behind the bad character.
  auto putInvalid = [&]() {
    if (page == Page::kUtf8) {
      std::memcpy(outPtr, "\xEF\xBF\xBD", 3);
      outPtr += 3;
      outLeft -= 3;
    } else {
      *outPtr++ = '?';
      --outLeft;
    }
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  };
  while (inLeft > 0) {
    if (cd == IconvCache::Invalid()) {
      const wchar_t c = *reinterpret_cast<const wchar_t*>(in);
      // wchar_t can be signed, so the lower bound keeps negative values from passing as ASCII.
      if (c >= 0 && c < 0x80) {
        *outPtr++ = static_cast<char>(c);
        --outLeft;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
      } else {
        putInvalid();
      }
      continue;
    }
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    putInvalid();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(capacity - outLeft);
  return out;
}

// Largest prefix of text no longer than maxBytes that ends on a character
// boundary of the page.
size_t WholeCharacterPrefix(std::string_view text, size_t maxBytes, Page page) {
  if (text.size() <= maxBytes) return text.size();
  if (page == Page::kUtf8) {
    // text[cut] is the first byte left out; while it is a continuation byte the cut would split a
    // character. For 61 C3 A9 and maxBytes 2, A9 moves the cut from 2 to 1.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
  }
  // Double-byte text must be walked from the front, since a trail byte can look like a lead byte
  // or ASCII. B0 A1 B0 A1 with maxBytes 3 gives 2.
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t width = (b >= 0x81 && b <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

}  // namespace

std::wstring ToWide(std::string_view text, unsigned codePage) {
  return Decode(Resolve(codePage), text.data(), text.size());
}

std::string FromWide(std::wstring_view text, unsigned codePage) {
  return Encode(Resolve(codePage), text.data(), text.size());
}

// Undecodable GBK arrives as '?' and not as U+FFFD, because Decode picks the marker by the source
// page.
std::string GbkToUtf8(std::string_view gbk) {
  const std::wstring wide = Decode(Page::kGbk, gbk.data(), gbk.size());
  return Encode(Page::kUtf8, wide.data(), wide.size());
}

std::string Utf8ToGbk(std::string_view utf8) {
  const std::wstring wide = Decode(Page::kUtf8, utf8.data(), utf8.size());
  return Encode(Page::kGbk, wide.data(), wide.size());
}

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      // A surrogate pair carries 20 bits: U+1F600 gives v = 0xF600, hence 0xD83D and 0xDE00.
      const uint32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
    }
  }
  return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // Only a high surrogate directly followed by a low one is joined; an unpaired one is passed
    // through unchanged.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

// A negative srcLen means zero-terminated input, and the terminator is converted and counted: "ab"
// with -1 gives 3. A null dst or a dstCount of 0 asks for the needed size. A dst that is too small
// gets nothing written and the result is 0.
int NarrowToWide(unsigned codePage, const char* src, int srcLen, wchar_t* dst, int dstCount) {
  if (src == nullptr || srcLen == 0 || dstCount < 0) return 0;
  const size_t len = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  const std::wstring wide = Decode(Resolve(codePage), src, len);
  if (wide.size() > static_cast<size_t>(INT_MAX)) return 0;
  const int needed = static_cast<int>(wide.size());
  if (dst == nullptr || dstCount == 0) return needed;
  if (needed > dstCount) return 0;
  std::memcpy(dst, wide.data(), wide.size() * sizeof(wchar_t));
  return needed;
}

// Follows the same contract as NarrowToWide, with the result and dstSize in bytes: a character
// that encodes to two bytes does not fit a dstSize of 1 and gives 0.
int WideToNarrow(unsigned codePage, const wchar_t* src, int srcLen, char* dst, int dstSize) {
  if (src == nullptr || srcLen == 0 || dstSize < 0) return 0;
  const size_t len = srcLen < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
  const std::string narrow = Encode(Resolve(codePage), src, len);
  if (narrow.size() > static_cast<size_t>(INT_MAX)) return 0;
  const int needed = static_cast<int>(narrow.size());
  if (dst == nullptr || dstSize == 0) return needed;
  if (needed > dstSize) return 0;
  std::memcpy(dst, narrow.data(), narrow.size());
  return needed;
}

void CopyToField(char* field, size_t fieldSize, std::wstring_view text, unsigned codePage) {
  if (field == nullptr || fieldSize == 0) return;
  // The temporary string lives until the call returns, so the view of it stays valid.
  CopyTextToField(field, fieldSize, FromWide(text, codePage), codePage);
}

void CopyTextToField(char* field, size_t fieldSize, std::string_view text, unsigned codePage) {
  if (field == nullptr || fieldSize == 0) return;
  // One byte is held back for the terminator, and the rest of the field is zeroed so no old
  // content remains. Two double-byte characters in a field of 4 leave one character and two zeros.
  const size_t n = WholeCharacterPrefix(text, fieldSize - 1, Resolve(codePage));
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, fieldSize - n);
}

}  // namespace platform
