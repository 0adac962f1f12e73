#include "platform/Codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Byte texts are written as escapes so that they do not depend on the
// compiler's execution character set. 中 = D6D0 (GBK), A4A4 (Big5),
// E4B8AD (UTF-8); 文 = CEC4, A4E5, E69687.
struct DecodeCase {
  const char* name;
  unsigned codePage;
  std::string bytes;
  std::wstring wide;
};

// Short, stable names in test listings instead of the bytes of the case.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ToWideGivesExpectedText) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(ToWide(c.bytes, c.codePage), c.wide);
}

const DecodeCase kDecodeCases[] = {
    {"GbkAscii", kCodePageGbk, "abc 123", L"abc 123"},
    {"GbkHan", kCodePageGbk, "\xD6\xD0\xCE\xC4", L"中文"},
    {"GbkEuroAt80", kCodePageGbk, "\x80", L"€"},
    {"GbkLoneFF", kCodePageGbk, "a\xFF" "b", L"a?b"},
    {"GbkLeadAtEnd", kCodePageGbk, "a\xD6", L"a?"},
    {"GbkLeadWithBadTrail", kCodePageGbk, "\x81\x30x", L"?0x"},
    {"GbkUnmappedPairIsOneChar", kCodePageGbk, "\xAA\xA1" "b", L"?b"},
    {"GbkEmbeddedZero", kCodePageGbk, std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    {"UnknownPageIsGbk", 0, "\xD6\xD0", L"中"},
    {"Big5Han", kCodePageBig5, "\xA4\xA4\xA4\xE5", L"中文"},
    {"Big5BadByte", kCodePageBig5, "\xFF" "a", L"?a"},
    {"Utf8Han", kCodePageUtf8, "\xE4\xB8\xAD\xE6\x96\x87", L"中文"},
    {"Utf8Astral", kCodePageUtf8, "\xF0\x9F\x98\x80", L"\U0001F600"},
    {"Utf8InvalidByte", kCodePageUtf8, "\xFF" "a", L"\xFFFD" "a"},
    {"Utf8Truncated", kCodePageUtf8, "a\xE4\xB8", L"a\xFFFD\xFFFD"},
    {"Utf8BomKept", kCodePageUtf8, "\xEF\xBB\xBF" "a", L"\xFEFF" "a"},
    {"Empty", kCodePageGbk, "", L""},
};
INSTANTIATE_TEST_SUITE_P(Codepage, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  unsigned codePage;
  std::wstring wide;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, FromWideGivesExpectedBytes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(FromWide(c.wide, c.codePage), c.bytes);
}

const EncodeCase kEncodeCases[] = {
    {"GbkHan", kCodePageGbk, L"中文", "\xD6\xD0\xCE\xC4"},
    {"GbkEuro", kCodePageGbk, L"€5", "\x80" "5"},
    {"GbkEmojiUnmappable", kCodePageGbk, L"a\U0001F600b", "a?b"},
    {"GbkThaiUnmappable", kCodePageGbk, L"\x0E01\x0E02", "??"},
    {"GbkLoneSurrogate", kCodePageGbk, L"\xD800x", "?x"},
    {"GbkBeyondUnicode", kCodePageGbk, std::wstring(1, static_cast<wchar_t>(0x110000)), "?"},
    {"Big5Han", kCodePageBig5, L"中文", "\xA4\xA4\xA4\xE5"},
    {"Big5SimplifiedUnmappable", kCodePageBig5, L"简a", "?a"},
    {"Utf8Han", kCodePageUtf8, L"中", "\xE4\xB8\xAD"},
    {"Utf8Astral", kCodePageUtf8, L"\U0001F600", "\xF0\x9F\x98\x80"},
    {"Utf8LoneSurrogate", kCodePageUtf8, L"\xDC00", "\xEF\xBF\xBD"},
    {"Empty", kCodePageUtf8, L"", ""},
};
INSTANTIATE_TEST_SUITE_P(Codepage, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodepageTest, NarrowLiteralsAreGbkAtRunTime) {
  EXPECT_EQ(std::string("中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(ToWide("中文"), L"中文");
}

TEST(CodepageTest, GbkUtf8RoundTrip) {
  EXPECT_EQ(GbkToUtf8("\xD6\xD0" "a"), "\xE4\xB8\xAD" "a");
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8\xAD" "a"), "\xD6\xD0" "a");
  // Invalid UTF-8 decodes to U+FFFD, which GBK cannot hold.
  EXPECT_EQ(Utf8ToGbk("x\xFFy"), "x?y");
  EXPECT_EQ(GbkToUtf8("x\xFFy"), "x?y");
}

TEST(CodepageTest, NarrowToWideCountsTerminatorWhenLengthIsNegative) {
  EXPECT_EQ(NarrowToWide(kCodePageGbk, "\xD6\xD0" "a", -1, nullptr, 0), 3);
  EXPECT_EQ(NarrowToWide(kCodePageGbk, "\xD6\xD0" "a", 3, nullptr, 0), 2);
  wchar_t out[3];
  ASSERT_EQ(NarrowToWide(kCodePageGbk, "\xD6\xD0" "a", -1, out, 3), 3);
  EXPECT_EQ(std::wstring(out), L"中a");
}

TEST(CodepageTest, NarrowToWideTooSmallWritesNothing) {
  wchar_t out[4] = {L'#', L'#', L'#', L'#'};
  EXPECT_EQ(NarrowToWide(kCodePageGbk, "\xD6\xD0\xCE\xC4", -1, out, 2), 0);
  for (wchar_t c : out) EXPECT_EQ(c, L'#');
}

TEST(CodepageTest, BufferFormsRejectEmptyAndNullSources) {
  wchar_t w[2] = {L'#', L'#'};
  char n[2] = {'#', '#'};
  EXPECT_EQ(NarrowToWide(kCodePageGbk, "", 0, w, 2), 0);
  EXPECT_EQ(NarrowToWide(kCodePageGbk, nullptr, -1, w, 2), 0);
  EXPECT_EQ(WideToNarrow(kCodePageGbk, L"", 0, n, 2), 0);
  EXPECT_EQ(w[0], L'#');
  EXPECT_EQ(n[0], '#');
  // An empty zero-terminated text still converts its terminator.
  EXPECT_EQ(NarrowToWide(kCodePageGbk, "", -1, w, 2), 1);
  EXPECT_EQ(w[0], L'\0');
}

TEST(CodepageTest, WideToNarrowExactFitAndOneByteShort) {
  const wchar_t* text = L"中文abc";  // 7 GBK bytes
  char exact[7];
  ASSERT_EQ(WideToNarrow(kCodePageGbk, text, 5, exact, 7), 7);
  EXPECT_EQ(std::string(exact, 7), "\xD6\xD0\xCE\xC4" "abc");

  char shortBuf[8];
  std::memset(shortBuf, 0x5A, sizeof shortBuf);
  EXPECT_EQ(WideToNarrow(kCodePageGbk, text, -1, shortBuf, 7), 0);  // needs 8 with the terminator
  for (char c : shortBuf) EXPECT_EQ(c, 0x5A);
  EXPECT_EQ(WideToNarrow(kCodePageGbk, text, -1, shortBuf, 8), 8);
  EXPECT_STREQ(shortBuf, "\xD6\xD0\xCE\xC4" "abc");
}

TEST(CodepageTest, WideToNarrowUnmappableSucceedsWithQuestionMark) {
  char out[8] = {};
  ASSERT_EQ(WideToNarrow(kCodePageGbk, L"a\U0001F600", -1, out, 8), 3);
  EXPECT_STREQ(out, "a?");
  EXPECT_EQ(WideToNarrow(kCodePageBig5, L"简", 1, nullptr, 0), 1);
}

struct FieldCase {
  const char* name;
  size_t fieldSize;
  std::wstring text;
  unsigned codePage;
  std::string expected;  // the whole field
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class CopyToFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CopyToFieldTest, CutsAtWholeCharacterAndZeroFills) {
  const FieldCase& c = GetParam();
  std::vector<char> buf(c.fieldSize + 2, 'Z');  // guard bytes after the field
  CopyToField(buf.data(), c.fieldSize, c.text, c.codePage);
  EXPECT_EQ(std::string(buf.data(), c.fieldSize), c.expected);
  EXPECT_EQ(buf[c.fieldSize], 'Z');
  EXPECT_EQ(buf[c.fieldSize + 1], 'Z');
}

const FieldCase kFieldCases[] = {
    {"GbkExactlyFills", 5, L"中文", kCodePageGbk, std::string("\xD6\xD0\xCE\xC4\0", 5)},
    {"GbkOneByteShortCutsWholeChar", 4, L"中文", kCodePageGbk, std::string("\xD6\xD0\0\0", 4)},
    {"GbkMixedCut", 4, L"a中文", kCodePageGbk, std::string("a\xD6\xD0\0", 4)},
    {"ShortTextZeroFilled", 6, L"ab", kCodePageGbk, std::string("ab\0\0\0\0", 6)},
    {"OneByteField", 1, L"abc", kCodePageGbk, std::string("\0", 1)},
    {"Utf8Cut", 5, L"中文", kCodePageUtf8, std::string("\xE4\xB8\xAD\0\0", 5)},
    {"Big5Cut", 4, L"中文", kCodePageBig5, std::string("\xA4\xA4\0\0", 4)},
    {"UnmappableBecomesQuestionMark", 4, L"\U0001F600x", kCodePageGbk, std::string("?x\0\0", 4)},
};
INSTANTIATE_TEST_SUITE_P(Codepage, CopyToFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodepageTest, CopyToFieldOfSizeZeroTouchesNothing) {
  char c = 'Z';
  CopyToField(&c, 0, L"abc");
  EXPECT_EQ(c, 'Z');
}

TEST(CodepageTest, CopyTextToFieldNeverSplitsDoubleByteCharacter) {
  char field[3];
  CopyTextToField(field, sizeof field, "a\xD6\xD0", kCodePageGbk);
  EXPECT_EQ(std::string(field, 3), std::string("a\0\0", 3));
  char utf8[4];
  CopyTextToField(utf8, sizeof utf8, "\xE4\xB8\xAD" "a", kCodePageUtf8);
  EXPECT_EQ(std::string(utf8, 4), std::string("\xE4\xB8\xAD\0", 4));
}

TEST(CodepageTest, Utf16SurrogatePairs) {
  const std::u16string pair = u"a\xD83D\xDE00" "b";
  EXPECT_EQ(Utf16ToWide(pair), L"a\U0001F600b");
  EXPECT_EQ(WideToUtf16(L"a\U0001F600b"), pair);
  EXPECT_EQ(WideToUtf16(L"中"), u"中");
  EXPECT_EQ(Utf16ToWide(u""), L"");
  EXPECT_EQ(WideToUtf16(L""), u"");
}

TEST(CodepageTest, Utf16LoneSurrogatesRoundTrip) {
  const std::u16string lone = u"\xD800" "a\xDC00";
  const std::wstring wide = Utf16ToWide(lone);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(static_cast<uint32_t>(wide[0]), 0xD800u);
  EXPECT_EQ(WideToUtf16(wide), lone);
  // A high surrogate at the very end stays as it is.
  EXPECT_EQ(WideToUtf16(Utf16ToWide(u"x\xDBFF")), u"x\xDBFF");
  EXPECT_EQ(WideToUtf16(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\xFFFD");
}

TEST(CodepageTest, ConcurrentConversionsOnManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      const unsigned page = t % 3 == 0 ? kCodePageGbk : t % 3 == 1 ? kCodePageBig5 : kCodePageUtf8;
      for (int i = 0; i < 2000; ++i) {
        const std::wstring text = L"中文" + std::to_wstring(i);
        if (ToWide(FromWide(text, page), page) != text) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace platform
