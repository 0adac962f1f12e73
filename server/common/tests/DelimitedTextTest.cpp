// The comma-separated line splitter and the file readers, on real files.
#include "DelimitedText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::text {
namespace {

// One line to split and what must come of it; next is the expected offset just after the line's
// LF.
struct SplitCase {
  const char* name;
  std::string text;
  int length;  // -1: the whole text
  std::vector<std::string> fields;
  int next;
};

// Splits a copy of the text inside a buffer exactly as long as the text, so
// that ASan reports any field read past it.
std::vector<std::string> Split(const SplitCase& c, int* next, int* count) {
  const int length = c.length < 0 ? int(c.text.size()) : c.length;
  std::vector<char> buffer(c.text.begin(), c.text.end());
  int starts[kMaxCsvFields];
  *count = SplitCsvLine(buffer.data(), length, starts, next);
  std::vector<std::string> fields;
  // Without an LF the fields may be unterminated, so none is read.
  if (*next < 0) return fields;
  for (int i = 0; i < *count; ++i) {
    EXPECT_LT(starts[i], *next) << c.name << ": field " << i << " starts past its line";
    // Reads up to the zero the splitter wrote. If that zero were missing, the read would run on
    // into the next field or past the buffer.
    fields.emplace_back(buffer.data() + starts[i]);
  }
  return fields;
}

TEST(SplitCsvLine, CutsFieldsAsTheLineFormatSays) {
  // Five fields more than the splitter keeps: the surplus is dropped, yet next must still point
  // past the whole line.
  const std::string many = [] {
    std::string s;
    for (int i = 0; i < 35; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    return s + "\n";
  }();
  std::vector<std::string> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back(std::to_string(i));
  // Traced for "comma ends lf line": the ',' at 3 sets a start of 5, past the LF at 4, so the
  // start moves back to 4, a zero replaces the LF and next is 5. In the unquoted line no quote
  // opens at 0, so only the ',' at 1 sets a start, 1 + 2 = 3, and "A" is not counted.
  const SplitCase cases[] = {
      {"crlf", "\"A\",\"B\",\"C\"\r\nnext", -1, {"A", "B", "C"}, 13},
      {"lf", "\"A\",\"B\"\n", -1, {"A", "B"}, 8},
      {"comment", "#\"A\",\"B\"\n", -1, {}, 9},
      {"empty first field", "\"\",\"x\"\n", -1, {"", "x"}, 7},
      {"empty line", "\n", -1, {}, 1},
      {"thirty five fields keep thirty", many, -1, thirty, int(many.size())},
      {"comma ends lf line", "\"A\",\n\"Z\"", -1, {"A", ""}, 5},
      {"comma ends crlf line", "\"A\",\"B\",\r\n\"Z\"", -1, {"A", "B", ""}, 10},
      {"comma right before lf", "\"A\",\"\n", -1, {"A", ""}, 6},
      {"unquoted line has no field 0", "A,\"B\"\n", -1, {"B"}, 6},
  };
  for (const auto& c : cases) {
    int next = 0, count = 0;
    const auto fields = Split(c, &next, &count);
    EXPECT_EQ(next, c.next) << c.name;
    EXPECT_EQ(fields, c.fields) << c.name;
  }
}

// A comma sets a start two places on, which may lie outside the text. For "A", with its quotes and
// comma, the length is 4 and the second start is 5, so it is dropped and one field remains.
TEST(SplitCsvLine, IncompleteLineCountsNoFieldPastItsText) {
  const struct {
    const char* text;
    int count;
  } cases[] = {{"\"A\",\"B\"", 2}, {"\"A\",", 1}, {"\"A\",\"", 1}, {"\"A\"", 1}, {"", 0}};
  for (const auto& c : cases) {
    // Copied without the literal's terminating zero, so the buffer ends where the text does.
    std::vector<char> buffer(c.text, c.text + std::strlen(c.text));
    int starts[kMaxCsvFields];
    int next = 0;
    const int count = SplitCsvLine(buffer.data(), int(buffer.size()), starts, &next);
    EXPECT_EQ(next, -1) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    for (int i = 0; i < count; ++i) EXPECT_LT(starts[i], int(buffer.size())) << c.text;
  }
}

// Gives each test a folder of its own, named by process id and test name, so that tests running
// side by side do not touch each other's files.
class CsvFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane_text_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The name is the same each time, so a second call in a test replaces the first file. The stream
  // closes at the end of its statement, and the bytes are there when the path is returned.
  std::string Write(const std::string& bytes) {
    const auto path = (dir_ / "data.pub").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  struct Line {
    std::vector<std::string> fields;
    int user;
  };
  // Static so that it can be passed as a plain function pointer; the lines go to the vector behind
  // context. The fields are copied because the reader's buffer is reused after the call.
  static void Collect(void* context, const char* line, const int* starts, int count, int user) {
    Line l{{}, user};
    for (int i = 0; i < count; ++i) l.fields.emplace_back(line + starts[i]);
    static_cast<std::vector<Line>*>(context)->push_back(l);
  }
  static void CollectW(void* context, const char16_t* line, const int* starts, int count, int user) {
    Line l{{}, user};
    for (int i = 0; i < count; ++i) {
      std::string narrow;
      // Keeps only the low byte of each unit, which is enough for the ASCII text of these tests.
      for (const char16_t* p = line + starts[i]; *p; ++p) narrow += char(*p);
      l.fields.push_back(narrow);
    }
    static_cast<std::vector<Line>*>(context)->push_back(l);
  }

  std::filesystem::path dir_;
};

TEST_F(CsvFileTest, DeliversLinesWithEnoughFieldsInOrder) {
  // The comment line yields no fields and the short one only two, both under the minimum of 3. The
  // last line has no LF; the reader adds one at the end of the file.
  const auto path = Write(
      "\"IF2301\",\"5\",\"10\"\r\n#\"skip\",\"a\",\"b\"\r\n\"short\",\"1\"\r\n\"IC2302\",\"6\",\"12\"");
  std::vector<Line> lines;
  ReadCsvFile(path.c_str(), &lines, &CsvFileTest::Collect, 3, 6);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"IF2301", "5", "10"}));
  EXPECT_EQ(lines[1].fields, (std::vector<std::string>{"IC2302", "6", "12"}));
  EXPECT_EQ(lines[1].user, 6);
}

TEST_F(CsvFileTest, LinesAcrossBufferRefillsArriveWhole) {
  std::string text;
  // Each line takes at least 14 bytes, so the text exceeds 7,000 bytes and the 2,048-byte buffer
  // is refilled several times, with lines cut at its end.
  for (int i = 0; i < 500; ++i) text += "\"C" + std::to_string(i) + "\",\"" + std::to_string(i * 7) + "\",\"x\"\r\n";
  const auto path = Write(text);
  std::vector<Line> lines;
  ReadCsvFile(path.c_str(), &lines, &CsvFileTest::Collect, 3, 0);
  ASSERT_EQ(lines.size(), 500u);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(lines[i].fields[0], "C" + std::to_string(i));
    EXPECT_EQ(lines[i].fields[1], std::to_string(i * 7));
  }
}

TEST_F(CsvFileTest, OverlongLineEndsTheFile) {
  // The first line is consumed and the rest moved to the front. The buffer then fills with x and
  // holds no LF, so reading stops and the well-formed "B" line is never delivered.
  const auto path = Write("\"A\",\"1\"\n\"" + std::string(3000, 'x') + "\",\"2\"\n\"B\",\"3\"\n");
  std::vector<Line> lines;
  ReadCsvFile(path.c_str(), &lines, &CsvFileTest::Collect, 2, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].fields[0], "A");
}

TEST_F(CsvFileTest, MissingFileReadsAsEmpty) {
  std::vector<Line> lines;
  // With a minimum of 0 even an empty line would be delivered, so an empty result shows that
  // nothing was read at all.
  ReadCsvFile((dir_ / "absent.pub").c_str(), &lines, &CsvFileTest::Collect, 0, 0);
  ReadCsvFile(nullptr, &lines, &CsvFileTest::Collect, 0, 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(CsvFileTest, TrailingCommaAtEndOfFileGivesEmptyField) {
  // The added LF lands at 8, while the ',' at 7 sets a start of 9; the start is moved back to 8,
  // onto a zero written over that LF.
  const auto path = Write("\"A\",\"B\",");
  std::vector<Line> lines;
  ReadCsvFile(path.c_str(), &lines, &CsvFileTest::Collect, 3, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"A", "B", ""}));
}

TEST_F(CsvFileTest, QuotedValuesKeepCommasAndBareLineFeeds) {
  const std::string line = "\"a,b\",\"c\nd\",\"e\"\r\n";
  const auto path = Write(line);
  std::vector<Line> quoted, plain;
  ReadQuotedValueCsvFile(path.c_str(), &quoted, &CsvFileTest::Collect, 3, 3);
  // The minimum of 1 lets the broken pieces through: the plain reader ends its first line at the
  // LF after c and takes the rest as a second line with the one field "e".
  ReadCsvFile(path.c_str(), &plain, &CsvFileTest::Collect, 1, 0);
  ASSERT_EQ(quoted.size(), 1u);
  EXPECT_EQ(quoted[0].fields, (std::vector<std::string>{"a,b", "c\nd", "e"}));
  EXPECT_GT(plain.size(), 1u);  // the plain reader splits at the comma and the LF
}

TEST_F(CsvFileTest, Utf16FileHandsOverFourFields) {
  // Puts a zero high byte after each character, low byte first, which is valid for ASCII only.
  auto utf16 = [](const std::string& s) {
    std::string out;
    for (char c : s) out += c, out += '\0';
    return out;
  };
  // Six fields are cut to four, and the second line, with only two, is not delivered.
  const std::string body = "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"\r\n\"1\",\"2\"\r\n";
  std::vector<Line> lines;
  ReadCsvFileW(Write("\xff\xfe" + utf16(body)).c_str(), &lines, &CsvFileTest::CollectW);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"a", "b", "c", "d"}));

  // The two bytes skipped are the opening quote, so "a" no longer counts as a field. Five remain,
  // "b" to "f", and four of them are handed over.
  lines.clear();  // no byte-order mark: the first character is lost
  ReadCsvFileW(Write(utf16(body)).c_str(), &lines, &CsvFileTest::CollectW);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].fields.size(), 4u);
}

}  // namespace
}  // namespace korvane::text
