// The quoted comma-separated reader on real files: the fields cut as the
// files' writer expects, comment lines, short lines, and over-long lines
// skipped with a log line while the reading goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "QuotedLines.h"

namespace boardtest {
namespace {

// UTF-16LE bytes of ASCII text, behind the two-byte mark unless told.
std::string Utf16(const std::wstring& text, bool mark = true) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

class QuotedLinesTest : public BoardTest {
 protected:
  std::vector<std::vector<std::wstring>> Read(const std::string& bytes, std::size_t count) {
    const std::string path = folder_ + "/lines.pub";
    WriteFile(path, bytes);
    std::vector<std::vector<std::wstring>> lines;
    quoteboard::ReadQuotedLines(path, count, [&](const std::vector<std::wstring>& f) { lines.push_back(f); });
    return lines;
  }
  using Lines = std::vector<std::vector<std::wstring>>;
};

TEST_F(QuotedLinesTest, FieldsAreCutAsTheWriterExpects) {
  struct Row {
    const char* what;
    std::wstring text;
    std::size_t count;
    Lines expected;
  };
  const Row rows[] = {
      {"five fields a line", L"\"1\",\"2\",\"3\",\"4\",\"5\"\n\"a\",\"b\",\"c\",\"d\",\"e\"\n", 5,
       {{L"1", L"2", L"3", L"4", L"5"}, {L"a", L"b", L"c", L"d", L"e"}}},
      {"CR LF endings and no final line feed", L"\"1\",\"22\"\r\n\"333\",\"4\"", 2, {{L"1", L"22"}, {L"333", L"4"}}},
      {"empty fields", L"\"\",\"\",\"x\"\n", 3, {{L"", L"", L"x"}}},
      {"more fields than asked are all passed", L"\"1\",\"2\",\"3\"\n", 2, {{L"1", L"2", L"3"}}},
      {"a line of fewer fields is skipped", L"\"1\",\"2\"\n\"3\",\"4\",\"5\"\n", 3, {{L"3", L"4", L"5"}}},
      {"a comment line, whatever it holds", L"#\"1\",\"2\"\n\"3\",\"4\"\n", 2, {{L"3", L"4"}}},
      {"a line without its opening quote has no field 0", L"1\",\"2\",\"3\"\n\"4\",\"5\",\"6\"\n", 2,
       {{L"2", L"3"}, {L"4", L"5", L"6"}}},
      {"a comma last in the line opens an empty field", L"\"1\",\n", 2, {{L"1", L""}}},
      {"blank lines give no fields", L"\n\r\n\"1\"\n", 1, {{L"1"}}},
      {"at most thirty fields", [] {
         std::wstring line;
         for (int i = 0; i < 32; ++i) line += (i ? L",\"" : L"\"") + std::to_wstring(i) + L"\"";
         return line + L"\n";
       }(),
       30, {[] {
         std::vector<std::wstring> f;
         for (int i = 0; i < 30; ++i) f.push_back(std::to_wstring(i));
         return f;
       }()}},
  };
  for (const Row& r : rows) EXPECT_EQ(Read(Utf16(r.text), r.count), r.expected) << r.what;
  // Without the mark the first character is lost with it: the first line
  // lost its opening quote, and with it field 0.
  EXPECT_EQ(Read(Utf16(L"\"1\",\"2\"\n\"3\",\"4\"\n", false), 2), (Lines{{L"3", L"4"}}));
  // A missing file reads nothing.
  std::vector<std::vector<std::wstring>> none;
  quoteboard::ReadQuotedLines(folder_ + "/none.pub", 1, [&](const std::vector<std::wstring>& f) { none.push_back(f); });
  EXPECT_TRUE(none.empty());
}

TEST_F(QuotedLinesTest, AnOverLongLineIsSkippedWithALogLineAndTheReadingGoesOn) {
  const std::wstring longest = L"\"" + std::wstring(1019, L'x') + L"\",\"";  // 1023 characters: read
  const std::wstring tooLong = L"\"" + std::wstring(1020, L'y') + L"\",\"";  // 1024: skipped
  const std::string bytes = Utf16(L"\"1\",\"2\"\n" + longest + L"\n" + tooLong + L"\r\n\"3\",\"4\"\n");
  Lines lines = Read(bytes, 2);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::vector<std::wstring>{L"1", L"2"}));
  ASSERT_EQ(longest.size(), 1023u);
  EXPECT_EQ(lines[1][0], std::wstring(1019, L'x'));
  EXPECT_EQ(lines[2], (std::vector<std::wstring>{L"3", L"4"}));
  const std::string log = ReadFile(folder_ + "/log/QuoteBoard.log");
  EXPECT_NE(log.find("lines.pub line 3 skipped"), std::string::npos) << log;
  EXPECT_EQ(log.find("line 2 skipped"), std::string::npos) << log;
}

}  // namespace
}  // namespace boardtest
