// The UTF-8 codec, the name decoder and the checked formatter.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CheckedFormat.h"
#include "NameDecoder.h"
#include "Utf8Codec.h"

using namespace korvane::common;

namespace {

// Shows bytes as "C3 A9", so a failed comparison is readable. The loop takes unsigned char because
// a negative char would widen to FFFFFFC3; buf holds two digits, the blank and the terminator.
std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof(buf), "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

struct CodecCase {
  std::wstring wide;
  const char* hex;
};

// One character for each UTF-8 length from one to four bytes, and the highest code point. The last
// two need a 32-bit wchar_t.
TEST(Utf8Codec, EncodesEveryPlaneAndDecodesBack) {
  const CodecCase cases[] = {
      {L"A", "41"},
      {std::wstring(1, wchar_t(0xE9)), "C3 A9"},
      {std::wstring(1, wchar_t(0x4E2D)), "E4 B8 AD"},
      {std::wstring(1, wchar_t(0x1F600)), "F0 9F 98 80"},
      {std::wstring(1, wchar_t(0x10FFFF)), "F4 8F BF BF"},
  };
  for (const auto& c : cases) {
    const std::string utf8 = WideToUtf8String(c.wide);
    EXPECT_EQ(Hex(utf8), c.hex);
    EXPECT_EQ(Utf8ToWideString(utf8), c.wide) << c.hex;
  }
}

TEST(Utf8Codec, JoinsUtf16PairsAndReplacesWhatUtf8CannotHold) {
  // A pair that arrived unjoined is one character; a lone half is U+FFFD.
  EXPECT_EQ(Hex(WideToUtf8String(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)})), "F0 9F 98 80");
  const std::string lone = WideToUtf8String(std::wstring{L'a', wchar_t(0xD800), L'b'});
  // EF BF BD is U+FFFD; the letters on both sides are kept.
  EXPECT_EQ(Hex(lone), "61 EF BF BD 62");
  // Whatever the text, the JSON library takes what we write.
  nlohmann::json doc;
  // A lone low half, a value past U+10FFFF and a good character. By default dump throws on invalid
  // UTF-8, so its silence proves the replacement.
  doc["name"] = WideToUtf8String(std::wstring{wchar_t(0xDC00), wchar_t(0x110000), wchar_t(0x1F600)});
  EXPECT_NO_THROW((void)doc.dump());
}

TEST(Utf8Codec, BrokenInputBecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"\xC3", std::wstring(1, wchar_t(0xFFFD))},                        // cut short
      {"\xC0\xAF", std::wstring(2, wchar_t(0xFFFD))},                    // over-long lead
      {"\xE0\x80\xAF", std::wstring(1, wchar_t(0xFFFD))},                // over-long form
      {"\xED\xA0\x80", std::wstring(1, wchar_t(0xFFFD))},                // a surrogate
      {"\xE4\x41", std::wstring{wchar_t(0xFFFD), L'A'}},                 // next character kept
      {"\xF5\x80\x80\x80", std::wstring(4, wchar_t(0xFFFD))},            // past U+10FFFF
  };
  // The number of replacements matters: C0 is no valid lead, so C0 AF gives two, while E0 80 AF is
  // read as one three-byte form and gives one.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWideString(c.bytes), c.wide) << Hex(c.bytes);
  EXPECT_EQ(Utf8ToWideString(static_cast<const char*>(nullptr)), L"");
  wchar_t buf[3];
  Utf8ToWideBuf("abcdef", buf, 3);
  EXPECT_STREQ(buf, L"ab");
}

TEST(NameDecoder, DecodesGbkFieldsWithinTheirSize) {
  // Without a size the text runs to its terminator; the byte pairs D6 D0 and BD F0 give one wide
  // character each.
  EXPECT_EQ(DecodeName("\xD6\xD0\xBD\xF0"), std::wstring({wchar_t(0x4E2D), wchar_t(0x91D1)}));
  const char field[4] = {'c', 'u', '1', '2'};  // a full field without terminator
  EXPECT_EQ(DecodeName(field, sizeof(field)), L"cu12");
  EXPECT_EQ(DecodeName(nullptr), L"");
  wchar_t out[3];
  // The 7 bytes cover the six characters and the terminator; the three-character buffer then keeps
  // two and its own terminator.
  DecodeNameTo("rb2510", 7, out, 3);
  EXPECT_STREQ(out, L"rb");
}

TEST(CheckedFormat, FillsOnlyTheConversionsTheCallerNames) {
  struct Case {
    const wchar_t* format;
    std::wstring expected;
  };
  // Every format here is given the single argument '3'; a conversion it cannot fill is expected to
  // stay in the text as written.
  const Case digit[] = {
      {L"Self %c", L"Self 3"},
      {L"Self %s", L"Self %s"},            // a text where a character was named shows as text
      {L"%c%c", L"3%c"},                   // only one argument named
      {L"100%% %lc", L"100% 3"},
      {L"%n%c", L"%n3"},                   // never a write through %n
      {L"%*c", L"%*c"},
      {L"%", L"%"},
      {L"%5c|", L"    3|"},
  };
  for (const auto& c : digit) EXPECT_EQ(FormatChecked(c.format, {FormatArg(L'3')}), c.expected) << c.format;
  EXPECT_EQ(FormatChecked(L"%ls(%d)", {FormatArg(L"Tab"), FormatArg(2)}), L"Tab(2)");
  // The text does not fit %d, which stays as it is and uses up no argument, so Tab is still there
  // for %ls.
  EXPECT_EQ(FormatChecked(L"%d %ls", {FormatArg(L"Tab"), FormatArg(2)}), L"%d Tab");
  // As a double 1.005 lies slightly below its decimal value, hence 1.00 and not 1.01.
  EXPECT_EQ(FormatChecked(L"%ls%.2f", {FormatArg(L"P "), FormatArg(1.005)}), L"P 1.00");
  EXPECT_EQ(FormatChecked(nullptr, {}), L"");
  wchar_t out[4];
  // Room for three characters and the terminator.
  FormatCheckedTo(out, 4, L"%ls", {FormatArg(L"abcdef")});
  EXPECT_STREQ(out, L"abc");
}

}  // namespace
