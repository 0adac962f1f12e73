// The dialogs' text, number and path helpers, by table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "Helpers.h"
#include "korvane_test/TempFolders.h"

namespace qdtest {
namespace {

// Builds a parameter record: the kind in byte 0, the raw value from byte 1, zeros behind it. The
// int -42 fills bytes 1 to 4. The size is not checked, so a value may have at most 51 bytes.
std::vector<unsigned char> ParamValue(unsigned char kind, const void* value, std::size_t size) {
  std::vector<unsigned char> record(52, 0);  // kind byte + the 51-byte value field
  record[0] = kind;
  std::memcpy(record.data() + 1, value, size);
  return record;
}

TEST(QuantHelpers, ParameterValuesAndNumbersAsText) {
  const bool no = false, yes = true;
  // A byte of 7 in a bool field must still read as True. It is an unsigned char because a C++ bool
  // cannot properly hold it.
  const unsigned char seven = 7;
  const double half = 2.5;
  const std::int32_t count = -42;
  // Spelled as bytes so that the compiler's source encoding plays no part. These are six bytes for
  // two characters, and the table copies one more for the ending zero.
  const char* ma = "\xE5\x9D\x87\xE7\xBA\xBF";  // 均线
  const struct {
    const char* name;
    std::vector<unsigned char> record;
    std::wstring text;
  } cases[] = {
      {"bool false", ParamValue(3, &no, 1), L"False"},
      {"bool 7", ParamValue(3, &seven, 1), L"True"},
      {"bool true", ParamValue(3, &yes, 1), L"True"},
      {"double", ParamValue(1, &half, sizeof half), L"2.50"},
      {"int", ParamValue(0, &count, sizeof count), L"-42"},
      {"UTF-8 text", ParamValue(2, ma, std::strlen(ma) + 1), L"均线"},
      {"unknown kind", ParamValue(9, &count, sizeof count), L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quantdesk::FormatParamValue(c.record.data(), c.record.size()), c.text);
  }
  // A text without its zero stops at the record's end.
  std::vector<unsigned char> unterminated(8, 'x');
  // The kind replaces the first x, which leaves seven x and no zero among the 8 bytes. Only the
  // size passed in can end the text.
  unterminated[0] = 2;
  EXPECT_EQ(quantdesk::FormatParamValue(unterminated.data(), unterminated.size()), L"xxxxxxx");

  EXPECT_EQ(quantdesk::FormatPercentText(0.1234), "12.34%");
  EXPECT_EQ(quantdesk::FormatPercentTextW(0.5), L"50.00%");
  EXPECT_EQ(quantdesk::FormatFloatText(3.14159, 3), "3.142");
  EXPECT_EQ(quantdesk::FormatFloatTextW(2), L"2.00");
  // The counts are those of default stream output with six significant digits: a third prints as
  // 0.333333 and gives 6, while 1e-07 has no point and 123456.5 loses its half, so both give 0.
  const struct {
    double x;
    int decimals;
  } streams[] = {{0.25, 2}, {3, 0}, {1.0 / 3, 6}, {1e-7, 0}, {123456.5, 0}};
  for (const auto& s : streams) EXPECT_EQ(quantdesk::CountStreamDecimals(s.x), s.decimals) << s.x;
}

TEST(QuantHelpers, PathPartsKeepBothSeparators) {
  // The folder part keeps its last separator, so folder and name joined give the path again. In
  // the first row the split is at the backslash although a slash comes later; the slash counts in
  // the rows that have no backslash.
  const struct {
    std::wstring path, dir, name;
  } cases[] = {
      {L"a\\b/c", L"a\\", L"b/c"},
      {L"a/b/c", L"a/b/", L"c"},
      {L"abc", L"", L"abc"},
      {L"/opt/k/Zudev/Strategy/ma.py", L"/opt/k/Zudev/Strategy/", L"ma.py"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quantdesk::GetDirPart(c.path), c.dir);
    EXPECT_EQ(quantdesk::GetFileNamePart(c.path), c.name);
  }
  // Room for three characters and the ending zero. Text that does not fit is cut to abc, and the
  // call still returns true.
  wchar_t buffer[4];
  EXPECT_TRUE(quantdesk::ToWideBuf("abcdef", buffer, 4));
  EXPECT_EQ(std::wstring(buffer), L"abc");
}

TEST(QuantHelpers, CreateDirTreeMakesTheFoldersOnly) {
  korvane_test::TempFolder temp("quantdesk-dirs");
  const std::filesystem::path root(temp.path());
  // The last part of the path is taken as a file name, so only x and y are made.
  ASSERT_TRUE(quantdesk::CreateDirTree((root / "x" / "y" / "file.txt").wstring()));
  EXPECT_TRUE(std::filesystem::is_directory(root / "x"));
  EXPECT_TRUE(std::filesystem::is_directory(root / "x" / "y"));
  EXPECT_FALSE(std::filesystem::exists(root / "x" / "y" / "file.txt"));
  // Again: everything is there already.
  EXPECT_TRUE(quantdesk::CreateDirTree((root / "x" / "y" / "file.txt").wstring()));
  // Below a read-only folder nothing can be made (root ignores the mode).
  std::filesystem::create_directories(root / "locked");
  ::chmod((root / "locked").c_str(), 0555);
  if (::geteuid() != 0) {
    EXPECT_FALSE(quantdesk::CreateDirTree((root / "locked" / "z" / "file.txt").wstring()));
    EXPECT_FALSE(std::filesystem::exists(root / "locked" / "z"));
  }
  ::chmod((root / "locked").c_str(), 0755);
  // A file where a folder should be.
  std::filesystem::create_directories(root / "f");
  { std::ofstream(root / "f" / "plain") << "x"; }
  EXPECT_FALSE(quantdesk::CreateDirTree((root / "f" / "plain" / "sub" / "file.txt").wstring()));
}

}  // namespace
}  // namespace qdtest
