// AutoOrder's utilities: bounded copies, the installation folder, time
// texts, the quoted comma-separated reader over real files, the UTF-8 and
// code-page conversions, and the browser opener with a recording opener
// on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Log.h"
#include "Utilities.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own per case, removed afterwards.
class UtilitiesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name make the folder unique, so test processes running side by
    // side don't delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("autoorder-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "log");
    autoorder::AutoOrderLog().SetFolder(dir_.string());
  }
  void TearDown() override {
    autoorder::AutoOrderLog().SetFolder("");
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before its path is handed out. Binary mode keeps CR and LF as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string LogText() {
    std::ifstream in(dir_ / "log" / "AutoOrder.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// The size counts the terminator: with size 4, "abcd" is cut to "abc" while "abc" fits whole, and
// size 1 leaves room for the terminator alone. A null text gives an empty string.
TEST(AutoOrderCopies, WStrCopyNKeepsSizeMinusOneAndTerminates) {
  struct Case {
    const wchar_t* text;
    std::size_t size;
    const wchar_t* kept;
  } cases[] = {
      {L"abcdef", 4, L"abc"}, {L"ab", 4, L"ab"}, {L"abc", 4, L"abc"}, {L"abcd", 4, L"abc"},
      {L"abc", 1, L""},       {nullptr, 4, L""},
  };
  for (const Case& c : cases) {
    wchar_t buffer[8];
    // The sizes tried are below 8, so the # characters behind them reveal a write past the size.
    std::wmemset(buffer, L'#', 8);
    autoorder::WStrCopyN(buffer, c.size, c.text);
    EXPECT_STREQ(buffer, c.kept) << (c.text ? c.text : L"(null)") << " size " << c.size;
    for (std::size_t i = c.size; i < 8; ++i) EXPECT_EQ(buffer[i], L'#') << "written past the size at " << i;
  }
}

// Two limits are tried in turn. First the count cuts "abcdef" to three characters; then the room
// runs out, as 1020 characters plus "123" plus the terminator make exactly 1024, and "456" is
// dropped.
TEST(AutoOrderCopies, AppendWide1024StopsAtCountAndAtTheBuffersEnd) {
  std::vector<wchar_t> buffer(1024 + 4, L'#');
  buffer[0] = L'\0';
  autoorder::AppendWide1024(buffer.data(), L"abcdef", 3);
  EXPECT_STREQ(buffer.data(), L"abc");
  std::wmemset(buffer.data(), L'x', 1020);
  buffer[1020] = L'\0';
  autoorder::AppendWide1024(buffer.data(), L"123456", 6);
  EXPECT_EQ(std::wstring(buffer.data()), std::wstring(1020, L'x') + L"123");
  EXPECT_EQ(buffer[1023], L'\0');
  EXPECT_EQ(buffer[1024], L'#') << "written past the 1024 characters";
}

TEST(AutoOrderFolder, IsTheProgramsFolderWholeOrNothing) {
  const std::string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  std::vector<char> narrow(folder.size() + 1, '#');
  const fs::path working = fs::current_path();
  fs::current_path(fs::temp_directory_path());  // never the working folder
  // EXPECT rather than ASSERT, so a failure still reaches the line that restores the working
  // folder.
  EXPECT_TRUE(autoorder::ExeDirA(narrow.data(), narrow.size()));
  fs::current_path(working);
  EXPECT_EQ(std::string(narrow.data()), folder);
  EXPECT_FALSE(autoorder::GetExeDirA(narrow.data(), folder.size())) << "one character short";
  EXPECT_STREQ(narrow.data(), "") << "a cut folder would name another one";
  std::vector<wchar_t> wide(folder.size() + 1, L'#');
  EXPECT_TRUE(autoorder::GetExeDirW(wide.data(), wide.size()));
  EXPECT_EQ(std::wstring(wide.data()), std::wstring(folder.begin(), folder.end()));
}

TEST(AutoOrderTimeTexts, BothFormsOfAGivenTime) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  char text[autoorder::kTimeTextSize];
  autoorder::FormatLocalTimeText(text, true, t);
  EXPECT_STREQ(text, "2026-01-05 09:07:03");
  autoorder::FormatLocalTimeText(text, false, t);
  EXPECT_STREQ(text, "20260105090703");
  autoorder::FormatTodayText(text, t);
  EXPECT_STREQ(text, "2026-01-05");
  t.tm_year = 123456;  // a year that does not fit still ends within the 21 characters
  // The year becomes 125356, which makes the full text 21 characters, one more than fits beside
  // the terminator. The # fill wipes out earlier terminators, so the length measured is that of
  // the new text.
  std::memset(text, '#', sizeof(text));
  autoorder::FormatLocalTimeText(text, true, t);
  EXPECT_EQ(std::strlen(text), autoorder::kTimeTextSize - 1);
  // These two read the clock, so just the lengths can be checked: 10 for the date, 19 with a space
  // and the time.
  autoorder::GetLocalTimeText(text, true);
  EXPECT_EQ(std::strlen(text), 19u) << text;
  autoorder::GetTodayText(text);
  EXPECT_EQ(std::strlen(text), 10u) << text;
}

// What the reader delivered: each line's fields.
using Lines = std::vector<std::vector<std::string>>;
// Each offset is the start of a zero-terminated field within line. The fields are copied into
// strings, so the result doesn't depend on line after the call. The 42 shows that the user value
// came through unchanged.
void CollectLine(void* context, char* line, const int* offsets, int count, std::intptr_t user) {
  auto* lines = static_cast<Lines*>(context);
  EXPECT_EQ(user, 42);
  std::vector<std::string> fields;
  for (int i = 0; i < count; ++i) fields.emplace_back(line + offsets[i]);
  lines->push_back(fields);
}

Lines ReadLines(const std::string& path, int minimum) {
  Lines lines;
  autoorder::ReadFileLines(path.c_str(), &lines, CollectLine, minimum, 42);
  return lines;
}

using AutoOrderReadFileLines = UtilitiesFolder;

// The minimum is compared with a line's field count: at 7, the seven-field line is delivered and
// the two-field one dropped. Lines that start with # are dropped even where their fields would
// reach the minimum.
TEST_F(AutoOrderReadFileLines, MinimumFieldsCommentsAndTheLastLine) {
  struct Case {
    const char* what;
    std::string bytes;
    int minimum;
    Lines expected;
  } cases[] = {
      {"a comment never passes", "#\"a\",\"b\"\n\"x\",\"y\"\n#\n", 1, {{"x", "y"}}},
      {"short lines skipped", "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"\n\"1\",\"2\"\n", 7,
       {{"1", "2", "3", "4", "5", "6", "7"}}},
      {"no final LF", "\"a\",\"b\"\n\"c\",\"d\"", 1, {{"a", "b"}, {"c", "d"}}},
      {"CR before LF", "\"a\",\"b\"\r\n\"c\"\r\n", 1, {{"a", "b"}, {"c"}}},
      {"a last comma opens an empty field", "\"a\",\n\"b\"\n", 1, {{"a", ""}, {"b"}}},
      {"empty file", "", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(Write("lines.csv", c.bytes), c.minimum), c.expected) << c.what;
  EXPECT_TRUE(ReadLines((dir_ / "missing.csv").string(), 0).empty());
}

TEST_F(AutoOrderReadFileLines, ThirtyFieldsAtMost) {
  std::string line;
  for (int i = 0; i < 35; ++i) line += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  const Lines lines = ReadLines(Write("wide.csv", line + "\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 30u);
  // The line is still delivered, cut to its first thirty fields; 30 to 34 are gone.
  EXPECT_EQ(lines[0][29], "29");
}

TEST_F(AutoOrderReadFileLines, LinesAcrossManyBufferFillsArriveWholeAndInOrder) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 300; ++i) {
    // The second field's length runs from 0 to 36 and starts again, so the buffer's end falls at
    // varying places within a line. Rows 0, 37, 74 and so on have an empty second field, which
    // still counts towards the minimum of 2.
    const std::string a = "row" + std::to_string(i), b = std::string(static_cast<std::size_t>(i % 37), 'v');
    bytes += "\"" + a + "\",\"" + b + "\"\n";
    expected.push_back({a, b});
  }
  EXPECT_EQ(ReadLines(Write("many.csv", bytes), 2), expected);
}

// The longest line delivered is one byte shorter than the buffer, LF not counted. A line of
// exactly the buffer's size is skipped, and its neighbours must still arrive.
TEST_F(AutoOrderReadFileLines, ALineLongerThanTheBufferSkipsOnlyItself) {
  struct Case {
    std::size_t length;  // of the middle line, LF not counted
    bool delivered;
  } cases[] = {{2000, false}, {autoorder::kReadBufferBytes, false}, {autoorder::kReadBufferBytes - 1, true},
               {5000, false}};
  for (const Case& c : cases) {
    // The two quotes belong to the counted length, hence the 2 less.
    const std::string middle = "\"" + std::string(c.length - 2, 'm') + "\"";
    const Lines lines = ReadLines(Write("long.csv", "\"first\"\n" + middle + "\n\"last\"\n"), 1);
    Lines expected = {{"first"}, {"last"}};
    if (c.delivered) expected.insert(expected.begin() + 1, {std::string(c.length - 2, 'm')});
    EXPECT_EQ(lines, expected) << "middle line of " << c.length << " bytes";
  }
  EXPECT_NE(LogText().find("skipped line 2 of " + (dir_ / "long.csv").string()), std::string::npos) << LogText();
  // A long last line without LF.
  EXPECT_EQ(ReadLines(Write("tail.csv", "\"first\"\n\"" + std::string(3000, 't')), 1), (Lines{{"first"}}));
}

TEST(AutoOrderUtf8, FourByteFormsRoundTripAndBrokenInputEndsAtItsEnd) {
  const std::wstring face(1, wchar_t(0x1F600));
  EXPECT_EQ(autoorder::WToUtf8(face.c_str()), "\xF0\x9F\x98\x80");
  EXPECT_EQ(autoorder::Utf8ToWide("\xF0\x9F\x98\x80"), face);
  // The cut sequence lies at the very end of its allocation: a decoder that
  // read on would read past it.
  char* cut = new char[4];
  // 0xE6 opens a three-byte sequence, but the fourth byte copied is the string's terminator. Both
  // continuation bytes are missing, and a single U+FFFD stands in for the sequence.
  std::memcpy(cut, "ab\xE6", 4);
  EXPECT_EQ(autoorder::Utf8ToWide(cut), (std::wstring{L'a', L'b', wchar_t(0xFFFD)}));
  delete[] cut;
  EXPECT_EQ(autoorder::Utf8ToWide(nullptr), L"");
  EXPECT_EQ(autoorder::WToUtf8(nullptr), "");
}

TEST(AutoOrderCodePages, GbkBothWays) {
  const std::wstring chinese = L"\u767D\u7CD6";  // 白糖
  const std::string gbk = autoorder::WideToMbString(chinese.c_str(), 936);
  EXPECT_EQ(gbk, "\xB0\xD7\xCC\xC7");
  EXPECT_EQ(autoorder::MbToWString(gbk.c_str(), 936), chinese);
  EXPECT_EQ(autoorder::MbToWString(nullptr, 936), L"");
}

TEST(AutoOrderSound, AMissingFileIsNotPlayed) {
  EXPECT_FALSE(autoorder::PlaySoundFile(L"/no/such/alert.wav"));
  EXPECT_FALSE(autoorder::PlaySoundFile(nullptr));
}

// A recording xdg-open first on PATH that writes its arguments into a FIFO
// the test reads: the test waits for the opener's own write.
class AutoOrderBrowser : public UtilitiesFolder {
 protected:
  void SetUp() override {
    UtilitiesFolder::SetUp();
    fifo_ = dir_ / "opened";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    const fs::path script = dir_ / "xdg-open";
    // The script prints the argument count, then each argument on its own line; the quoted "$@"
    // keeps an argument with spaces in one piece.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << fifo_.string() << "'\n";
    chmod(script.c_str(), 0700);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // In front of the old entries, so this script is found before an installed xdg-open.
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    // Without O_NONBLOCK this open would wait for a writer. Holding the read end also lets the
    // script's own open for writing return at once.
    reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
    setenv("PATH", oldPath_.c_str(), 1);
    UtilitiesFolder::TearDown();
  }
  // The first opener's record: its argument count and arguments, a line each.
  std::string NextRecord() {
    std::string record;
    // Two line ends make a full record for one argument: the count and the argument itself. It may
    // arrive in pieces, so chunks are appended until both are there.
    while (std::count(record.begin(), record.end(), '\n') < 2) {
      pollfd p{reader_, POLLIN, 0};
      // Each poll waits up to a minute; on a timeout the partial record is returned and the
      // caller's comparison fails.
      if (poll(&p, 1, 60000) <= 0) break;
      char chunk[256];
      const ssize_t got = read(reader_, chunk, sizeof(chunk));
      if (got > 0) record.append(chunk, static_cast<std::size_t>(got));
      else if (got == 0) break;
    }
    return record;
  }
  fs::path fifo_;
  std::string oldPath_;
  int reader_ = -1;
};

TEST_F(AutoOrderBrowser, OpenWithShellHandsOnWebAddressesAndRefusesTheRest) {
  EXPECT_FALSE(autoorder::OpenWithShell("javascript:alert(1)"));
  EXPECT_FALSE(autoorder::OpenWithShell("config/About.html"));
  EXPECT_FALSE(autoorder::OpenWithShell(nullptr));
  EXPECT_NE(LogText().find("not opened: javascript:alert(1)"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("not opened: config/About.html"), std::string::npos) << LogText();
  // A shell would split an unquoted address at the space and the &; the count of 1 shows that it
  // arrived as one argument.
  ASSERT_TRUE(autoorder::OpenWithShell("https://quotes.example.com/a b?c=1&d=2"));
  EXPECT_EQ(NextRecord(), "1\nhttps://quotes.example.com/a b?c=1&d=2\n") << "the first opener started";
}

}  // namespace
