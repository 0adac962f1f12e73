/*
 * Reads and writes two colour sets as one run of decimal numbers without names, so a number's
 * position alone decides its field. ReadSkinFile pulls both sets, the version and the later groups
 * through a single NumberReader, and FormatSkinFile must emit exactly that order. A failure in the
 * reader is sticky: after the first bad token each remaining group takes its fallback values.
 */
#include "SkinFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "platform/Profile.h"

namespace korvane::common {
namespace {

// Element i - 7 belongs to list entry i, so entry 14 takes 0xBE140A. Entry 6 is not in the table
// because it differs between the dark and the light set.
constexpr std::uint32_t kFixedListTail[9] = {0xFF00FF, 0x00F000, 0x787878, 0xFF8000, 0x808000,
                                             0x800080, 0x008080, 0xBE140A, 0};
// A set's leading run stops at Colours[22] and goes on with [25] and [26]; [23] and [24] are
// stored behind the version number, as is Colours2[13].
constexpr int kMainColours = 23;      // +0 .. +88
constexpr int kSecondColours = 13;    // +168 .. +216

// Decimal numbers separated by blanks; a token that is not a whole number
// ends the reading (as a failed fscanf would).
class NumberReader {
 public:
  explicit NumberReader(std::string text) : text_(std::move(text)) {}
  bool Next(long long& value) {
    // Once failed, the reader gives nothing more, so a later field can never pick up a number from
    // behind the bad token.
    if (failed_) return false;
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) return failed_ = true, false;
    const char* begin = text_.c_str() + pos_;
    char* end = nullptr;
    // strtoll does not clear errno on success; a stale ERANGE would make a good number look out of
    // range.
    errno = 0;
    value = std::strtoll(begin, &end, 10);
    // No digits, or a number outside long long. "12x" still gives 12, and the next call fails at
    // the x.
    if (end == begin || errno == ERANGE) return failed_ = true, false;
    pos_ += static_cast<std::size_t>(end - begin);
    return true;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Reads into a field of a packed record by value (no reference to it).
#define KORVANE_READ(in, field)                                \
  [&] {                                                        \
    long long value_;                                          \
    if (!(in).Next(value_)) return false;                      \
    (field) = static_cast<std::remove_reference_t<decltype(field)>>(value_); \
    return true;                                               \
  }()

// Each field is stored as soon as its number is read, so a failure midway leaves the earlier
// fields new and the rest as the caller had them.
bool ReadSet(NumberReader& in, QuoteColourSet& set) {
  for (int i = 0; i < kMainColours; ++i)
    if (!KORVANE_READ(in, set.Colours[i])) return false;
  if (!KORVANE_READ(in, set.Colours[25]) || !KORVANE_READ(in, set.Colours[26])) return false;  // +100, +104
  long long count;
  if (!in.Next(count)) return false;
  // A zero or negative count reads no entries. A count larger than the numbers left ends with Next
  // failing at the end of the text.
  for (long long i = 0; i < count; ++i) {
    long long value;
    if (!in.Next(value)) return false;
    if (i < kSkinListEntries) set.ColourList[i] = static_cast<std::uint32_t>(value);
  }
  for (int i = 0; i < kSecondColours; ++i)
    if (!KORVANE_READ(in, set.Colours2[i])) return false;
  if (!KORVANE_READ(in, set.SizeSetting)) return false;
  for (auto& b : set.Switches)
    if (!KORVANE_READ(in, b)) return false;
  for (auto& b : set.Flags)
    if (!KORVANE_READ(in, b)) return false;
  return true;
}

// Must mirror ReadSet. One set takes 23 + 2 + 1 + 6 + 13 + 1 + 6 = 52 numbers, the last 6 being
// the switches and flags together.
void WriteSet(std::ostringstream& out, const QuoteColourSet& set) {
  for (int i = 0; i < kMainColours; ++i) out << set.Colours[i] << ' ';
  // The count written is 6, so list entries 6 to 14 never reach the file; FixSkinListTail supplies
  // them after a read.
  out << set.Colours[25] << ' ' << set.Colours[26] << ' ' << kSkinUserListEntries << ' ';
  for (int i = 0; i < kSkinUserListEntries; ++i) out << set.ColourList[i] << ' ';
  for (int i = 0; i < kSecondColours; ++i) out << set.Colours2[i] << ' ';
  out << set.SizeSetting << ' ';
  // Widened to int because a byte-sized element would be printed as a character, not as a number.
  for (auto b : set.Switches) out << int(b) << ' ';
  for (auto b : set.Flags) out << int(b) << ' ';
}

}  // namespace

void FixSkinListTail(QuoteColourSet& dark, QuoteColourSet& light) {
  dark.ColourList[6] = 0xE7E7E7;
  light.ColourList[6] = 0x000000;
  for (int i = 7; i < kSkinListEntries; ++i) dark.ColourList[i] = light.ColourList[i] = kFixedListTail[i - 7];
}

bool ReadSkinFile(const std::string& path, QuoteColourSet& dark, QuoteColourSet& light,
                  const QuoteColourSet& darkDefaults, const QuoteColourSet& lightDefaults) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  NumberReader in(std::string(std::istreambuf_iterator<char>(file), {}));
  int version = 0;
  // A failure anywhere in the two sets or at the version counts as version 0, which switches off
  // every group below without another read.
  if (!ReadSet(in, dark) || !ReadSet(in, light) || !KORVANE_READ(in, version)) version = 0;
  // Colours2[13] is +220, Colours[23] +92, Colours[24] +96.
  if (version < 1 || !KORVANE_READ(in, dark.Colours2[13]) || !KORVANE_READ(in, light.Colours2[13]) || !KORVANE_READ(in, dark.DrawToolWidth) ||
      !KORVANE_READ(in, light.DrawToolWidth)) {
    // The group is replaced as a whole: if the fourth number is missing, the three already read
    // are dropped too.
    dark.Colours2[13] = darkDefaults.Colours2[13];
    light.Colours2[13] = lightDefaults.Colours2[13];
    dark.DrawToolWidth = darkDefaults.DrawToolWidth;
    light.DrawToolWidth = lightDefaults.DrawToolWidth;
  }
  // Runs for a broken file as well, so entries 6 to 14 never depend on what the file's list held.
  FixSkinListTail(dark, light);
  // A group of its own, so a file that ends here keeps the four values above. The fallback is 0,
  // not the caller's defaults.
  if (version < 1 || !KORVANE_READ(in, dark.DrawToolSwitch) || !KORVANE_READ(in, light.DrawToolSwitch)) {
    dark.DrawToolSwitch = 0;
    light.DrawToolSwitch = 0;
  }
  // A version 2 file skips this group and the next. Colours[23] falls back to fixed black and
  // white, Colours[24] to the caller's defaults.
  if (version < 3 || !KORVANE_READ(in, dark.Colours[23]) || !KORVANE_READ(in, light.Colours[23]) || !KORVANE_READ(in, dark.Colours[24]) ||
      !KORVANE_READ(in, light.Colours[24])) {
    dark.Colours[23] = 0x000000;
    light.Colours[23] = 0xFFFFFF;
    dark.Colours[24] = darkDefaults.Colours[24];
    light.Colours[24] = lightDefaults.Colours[24];
  }
  if (version < 4 || !KORVANE_READ(in, dark.DrawToolLineType) || !KORVANE_READ(in, light.DrawToolLineType)) {
    dark.DrawToolLineType = darkDefaults.DrawToolLineType;
    light.DrawToolLineType = lightDefaults.DrawToolLineType;
  }
  // True says that the file was opened, not that its contents were complete.
  return true;
}

// Behind the version the values alternate dark, light for each field, instead of set by set. In
// all 104 + 1 + 4 + 2 + 4 + 2 = 117 numbers.
std::string FormatSkinFile(const QuoteColourSet& dark, const QuoteColourSet& light) {
  std::ostringstream out;
  WriteSet(out, dark);
  WriteSet(out, light);
  out << kSkinFileVersion << ' ';
  out << dark.Colours2[13] << ' ' << light.Colours2[13] << ' ' << dark.DrawToolWidth << ' ' << light.DrawToolWidth
      << ' ';
  out << int(dark.DrawToolSwitch) << ' ' << int(light.DrawToolSwitch) << ' ';
  out << dark.Colours[23] << ' ' << light.Colours[23] << ' ' << dark.Colours[24] << ' ' << light.Colours[24] << ' ';
  out << dark.DrawToolLineType << ' ' << light.DrawToolLineType << ' ';
  return out.str();
}

QuoteColourSet DefaultSkinSet(bool dark) {
  static constexpr std::uint32_t kDarkMain[27] = {
      0x000000, 0x000000, 0x000000, 0xDCDC0A, 0x00DCDC, 0xDCDC0A, 0xDCDC0A, 0xFF3C3C, 0x00DC00,
      0xDCDC0A, 0xE7E7E7, 0x25100D, 0x131F12, 0x090909, 0xDBDBDB, 0xDCDCDC, 0xC2C2C2, 0x000000,
      0x333333, 0xFC222F, 0x00FCFF, 0xFFFFFF, 0xB5B5B5, 0x000000, 0xFC222F, 0xFFFFFF, 0x508BF7};
  static constexpr std::uint32_t kLightMain[27] = {
      0xF4F4F4, 0xF4F4F4, 0xFFFFFF, 0x525252, 0x333333, 0x333333, 0x333333, 0xD0021B, 0x0BA34D,
      0x40146B, 0x333333, 0xFFF0F0, 0xE1FDE5, 0xFFFFFF, 0x333333, 0x787878, 0x333333, 0xFFFFFF,
      0xDCDCDC, 0xD0021B, 0x0BA34D, 0x333333, 0x333333, 0xFFFFFF, 0xD0021B, 0x333333, 0x508BF7};
  static constexpr std::uint32_t kDarkList[15] = {0xFFFFFF, 0xDCDC0A, 0x75FD4A, 0xEB33F7, 0xEF8732,
                                                  0x525252, 0xFF3C3C, 0xFF00FF, 0x00F000, 0x787878,
                                                  0xFF8000, 0x808000, 0x800080, 0x008080, 0xBE140A};
  static constexpr std::uint32_t kLightList[15] = {0x000000, 0x2F5EE0, 0x377E22, 0xEB33F7, 0xDCDC4A,
                                                   0xF08553, 0xF00000, 0xFF00FF, 0x00F000, 0x787878,
                                                   0xFF8000, 0x808000, 0x800080, 0x008080, 0xBE140A};
  static constexpr std::uint32_t kDarkSecond[14] = {0xF0F0F0, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0,
                                                    0xFF0000, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0, 0xE4DBA1,
                                                    0xE4DBA1, 0xFF3C3C, 0x00DC00, 0xD3D0C9};
  static constexpr std::uint32_t kLightSecond[14] = {0x333333, 0x333333, 0x333333, 0x333333, 0x333333,
                                                     0xFF0000, 0x333333, 0x333333, 0x333333, 0x333333,
                                                     0x333333, 0xD0021B, 0x0BA34D, 0xFF0000};
  // Zeroed first, so switches and flags not named below stay 0.
  QuoteColourSet set{};
  // The copy sizes come from the fields, so a table must not become shorter than its array when
  // either is changed.
  std::memcpy(set.Colours, dark ? kDarkMain : kLightMain, sizeof(set.Colours));
  std::memcpy(set.ColourList, dark ? kDarkList : kLightList, sizeof(set.ColourList));
  std::memcpy(set.Colours2, dark ? kDarkSecond : kLightSecond, sizeof(set.Colours2));
  set.SizeSetting = 27;
  set.Switches[0] = 1;
  set.Flags[0] = 1;
  set.Flags[2] = 1;
  set.DrawToolWidth = 2;
  set.DrawToolLineType = 0;
  set.DrawToolSwitch = 0;
  return set;
}

bool WriteSkinFile(const std::string& path, const QuoteColourSet& dark, const QuoteColourSet& light) {
  return platform::ReplaceFileContents(path, FormatSkinFile(dark, light));
}

}  // namespace korvane::common
