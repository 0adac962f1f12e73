// QuantLink's command line as the start-up reads it.
#include <gtest/gtest.h>

#include "Strategy.h"

namespace korvane::strategyhost {
namespace {

// One row of the table. Where ok is false the fields after it are not compared, since the loop
// moves on first.
struct ArgsCase {
  const char* text;
  bool ok;
  std::uint32_t parent, id, language;
  const char* path;
  const char* name;
};

TEST(StartArgs, PositionalPairsPathsNamesAndLanguages) {
  // The 3-byte character takes bytes 49 to 51, so a limit of 50 falls inside it and the name must
  // end at byte 48.
  const std::string longName = std::string(48, 'a') + "\xe4\xb8\xad" + std::string(9, 'b');  // 60 bytes
  const std::string longLine = "ProcessId=1;StrategyId=2;ModulePath=/s/" + longName + ".py;LanguageIndex=0";
  // Language indexes 0 to 2 come through as given, while 5 and -1 are both expected as 0. Three
  // pairs are too few and a fifth is ignored. The name ends at the first dot of the file name, so
  // KD.tar.py gives KD.
  const ArgsCase cases[] = {
      {"ProcessId=1234;StrategyId=7;ModulePath=C:\\Zudev\\Strategy\\MA.py;LanguageIndex=2", true, 1234, 7, 2,
       "C:/Zudev/Strategy/MA.py", "MA"},
      {"ProcessId=1;StrategyId=2;ModulePath=/x/MA.py", false, 0, 0, 0, "", ""},
      {"ProcessId=1;StrategyId=2;ModulePath=/x/MA.py;LanguageIndex=1;Extra=9", true, 1, 2, 1, "/x/MA.py", "MA"},
      {"ProcessId=1;StrategyId=2;ModulePath=/x/MA.py;LanguageIndex=5", true, 1, 2, 0, "/x/MA.py", "MA"},
      {"ProcessId=1;StrategyId=2;ModulePath=/x/MA.py;LanguageIndex=-1", true, 1, 2, 0, "/x/MA.py", "MA"},
      // Names are not compared: the pairs count by position.
      {"A=11;B=12;C=/y/KD.tar.py;D=2", true, 11, 12, 2, "/y/KD.tar.py", "KD"},
      // ';' and '=' inside a Linux path.
      {"ProcessId=1;StrategyId=2;ModulePath=/tmp/a;b/MA.x.py;LanguageIndex=2", true, 1, 2, 2, "/tmp/a;b/MA.x.py",
       "MA"},
      {"ProcessId=1;StrategyId=2;ModulePath=/tmp/k=v;LanguageIndex=3/MA.py;LanguageIndex=1", true, 1, 2, 1,
       "/tmp/k=v;LanguageIndex=3/MA.py", "MA"},
      // A trailing ';' adds nothing; digits as _wtoi reads them.
      {"ProcessId=12ab;StrategyId=x;ModulePath=MA;LanguageIndex=2;", true, 12, 0, 2, "MA", "MA"},
      {"", false, 0, 0, 0, "", ""},
  };
  for (const ArgsCase& c : cases) {
    SCOPED_TRACE(c.text);
    StartArgs a;
    ASSERT_EQ(ParseStartArgs(c.text, &a), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.ParentPid, c.parent);
    EXPECT_EQ(a.StrategyId, c.id);
    EXPECT_EQ(a.Language, c.language);
    EXPECT_EQ(a.ModulePath, c.path);
    EXPECT_EQ(a.Name, c.name);
  }
  StartArgs a;
  ASSERT_TRUE(ParseStartArgs(longLine, &a));
  // Cut to 50 bytes before the character that would not fit whole.
  EXPECT_EQ(a.Name, longName.substr(0, 48));
}

TEST(StartArgs, SplittingTheCommandLine) {
  using P = std::vector<std::pair<std::string, std::string>>;
  // The first '=' divides a part, so b=2=3 has the value 2=3. A lone part without '=' becomes both
  // key and value, but beside other parts it is dropped, as junk and tail show.
  EXPECT_EQ(SplitCommandLine("a=1"), (P{{"a", "1"}}));
  EXPECT_EQ(SplitCommandLine("plain"), (P{{"plain", "plain"}}));
  EXPECT_EQ(SplitCommandLine("a=1;junk;b=2=3;"), (P{{"a", "1"}, {"b", "2=3"}}));
  EXPECT_EQ(SplitCommandLine("a=1;tail"), (P{{"a", "1"}}));
}

TEST(StartArgs, TextsAreCutAtWholeCharacters) {
  const std::string zh = "\xe4\xb8\xad";  // one 3-byte character
  std::string t;
  for (int i = 0; i < 200; ++i) t += zh;
  // 166 characters of 3 bytes make 498; one more would end at 501, past the limit.
  EXPECT_EQ(CutUtf8(t, 500).size(), 498u);
  EXPECT_EQ(CutUtf8("abc", 500), "abc");
  EXPECT_EQ(CutUtf8(zh, 2), "");
  const std::string gbk = "a\xd6\xd0\xd6\xd0";  // 'a' and two 2-byte characters
  // 'a' and one character take 3 bytes. The second character ends at byte 5, so a limit of 4 drops
  // it whole and a limit of 5 keeps it.
  EXPECT_EQ(CutGbk(gbk, 4), "a\xd6\xd0");
  EXPECT_EQ(CutGbk(gbk, 5), gbk);
}

}  // namespace
}  // namespace korvane::strategyhost
