// Reading and writing fixed-size record fields at their bounds. Each field
// lives in a heap buffer exactly its size, so that AddressSanitizer reports
// any byte read or written past it.
#include "FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvane::text {
namespace {

struct ReadCase {
  const char* name;
  std::string bytes;  // the whole field, NULs included
  std::string text;
};

TEST(FixedText, ReadsUpToTheFirstNulAndNeverPastTheField) {
  const ReadCase cases[] = {
      {"empty field", std::string("\0\0\0\0", 4), ""},
      {"text and padding", std::string("ab\0\0", 4), "ab"},
      {"stale bytes after the nul", std::string("ab\0z", 4), "ab"},
      {"exactly the field's size, no nul", "abcd", "abcd"},
      {"one byte, no nul", "x", "x"},
  };
  for (const ReadCase& c : cases) {
    auto field = std::make_unique<char[]>(c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), field.get());
    EXPECT_EQ(FixedText(field.get(), c.bytes.size()), c.text) << c.name;
    EXPECT_EQ(FixedText(reinterpret_cast<const std::uint8_t*>(field.get()), c.bytes.size()), c.text) << c.name;
  }
  EXPECT_EQ(FixedText(static_cast<const char*>(nullptr), 20), "");
  const char unread[] = "abc";
  EXPECT_EQ(FixedText(unread, 0), "");
}

TEST(FixedText, ReadsUtf16FieldsByTheirUnits) {
  const std::u16string full = u"警报价格";
  auto field = std::make_unique<char16_t[]>(full.size());
  std::copy(full.begin(), full.end(), field.get());
  EXPECT_EQ(FixedText(field.get(), full.size()), full);  // no NUL within the field
  field[2] = 0;
  EXPECT_EQ(FixedText(field.get(), full.size()), u"警报");
  field[0] = 0;
  EXPECT_EQ(FixedText(field.get(), full.size()), u"");
  EXPECT_EQ(FixedText(static_cast<const char16_t*>(nullptr), 4), u"");
}

struct WriteCase {
  const char* name;
  std::size_t size;
  std::string text;
  std::string bytes;  // the whole field after the write
};

TEST(FixedText, WritesAtMostSizeLessOneAndZeroesTheRest) {
  const WriteCase cases[] = {
      {"empty text", 4, "", std::string("\0\0\0\0", 4)},
      {"shorter than the field", 4, "ab", std::string("ab\0\0", 4)},
      {"one less than the field", 4, "abc", std::string("abc\0", 4)},
      {"exactly the field's size", 4, "abcd", std::string("abc\0", 4)},
      {"longer than the field", 4, "abcdefgh", std::string("abc\0", 4)},
      {"a field of one byte", 1, "abc", std::string("\0", 1)},
  };
  for (const WriteCase& c : cases) {
    auto field = std::make_unique<char[]>(c.size);
    std::fill_n(field.get(), c.size, 'z');  // stale bytes a write must clear
    CopyFixedText(field.get(), c.size, c.text);
    EXPECT_EQ(std::string(field.get(), c.size), c.bytes) << c.name;
    EXPECT_EQ(FixedText(field.get(), c.size), c.bytes.substr(0, c.bytes.find('\0'))) << c.name;
  }
  // From a C string no more is read than the field takes: the source here
  // is longer than the field and has no NUL of its own.
  auto source = std::make_unique<char[]>(3);
  std::copy_n("xyz", 3, source.get());
  auto field = std::make_unique<char[]>(3);
  CopyFixedText(field.get(), 3, source.get());
  EXPECT_EQ(std::string(field.get(), 3), std::string("xy\0", 3));
  CopyFixedText(field.get(), 3, static_cast<const char*>(nullptr));
  EXPECT_EQ(std::string(field.get(), 3), std::string("\0\0\0", 3));
  CopyFixedText(nullptr, 4, "abc");  // nothing to write into
  char untouched = 'z';
  CopyFixedText(&untouched, 0, "abc");
  EXPECT_EQ(untouched, 'z');
}

}  // namespace
}  // namespace korvane::text
