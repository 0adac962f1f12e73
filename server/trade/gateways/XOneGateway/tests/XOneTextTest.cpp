// XOneGateway's text helpers and keys: the helpers' table, the HTML clean-up
// against the regular-expression steps it replaces (on short texts) and on a
// bill of a mebibyte in a small stack, templates, folders and the keys.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ModuleLanguage.h"
#include "xone/Keys.h"
#include "xone/Text.h"

namespace {

using namespace xone;

// The clean-up as the broker's notices were cleaned before: the same steps
// as regular-expression replacements (ECMAScript, case-insensitive).
std::string HtmlToTextByRegex(const std::string& text) {
  // Case is ignored and '.' stops at a line break, so the '.*' steps below remove text within one
  // line only, up to the last closing tag on it.
  auto rx = [](const std::string& s, const char* pattern, const char* with) {
    return std::regex_replace(s, std::regex(pattern, std::regex::ECMAScript | std::regex::icase), with);
  };
  // These are a slash and a letter, not control characters. They go first, so "</tr>" has already
  // become "< r>" when the general tag step removes it.
  std::string s = ReplaceText(text, "/r", " ");
  s = ReplaceText(s, "/n", " ");
  s = ReplaceText(s, "/t", " ");
  s = rx(s, "(<head>).*(</head>)", "");
  s = rx(s, "<( )*script([^>])*>", "<script>");
  s = rx(s, "(<script>).*(</script>)", "");
  s = rx(s, "<( )*style([^>])*>", "<style>");
  s = rx(s, "(<style>).*(</style>)", "");
  s = rx(s, "<( )*td([^>])*>", " ");
  s = rx(s, "<( )*br( )*>", "\r");
  s = rx(s, "<( )*li( )*>", "\r");
  s = rx(s, "<( )*tr([^>])*>", "\r\r");
  // The pattern asks only for a leading p, so "<pre>" also gives two carriage returns; "<brx>"
  // fits no named step and simply vanishes below.
  s = rx(s, "<( )*p([^>])*>", "\r\r");
  s = rx(s, "<[^>]*>", "");
  // Entities are decoded after the tags are gone, so "&lt;p&gt;" ends as the text "<p>". With
  // &amp; first, "&amp;lt;" becomes "&lt;" and then "<".
  s = rx(s, "&amp;", "&");
  s = rx(s, "&nbsp;", " ");
  s = rx(s, "&lt;", "<");
  s = rx(s, "&gt;", ">");
  // Takes two to six characters, greedily: "&ab;cd;" goes as a whole, while "&x;" (one) and
  // "&abcdefg;" (seven) stay.
  s = rx(s, "&(.{2,6});", "");
  return Trim(s);
}

// The bar between parts makes an empty part visible: "a", "", "b" reads "a||b".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
  return out;
}

TEST(XOneText, HelpersTable) {
  // The opening tag becomes two carriage returns, which the final trim takes off again.
  EXPECT_EQ(HtmlToText("<P>a&amp;b</p>"), "a&b");
  // The third argument limits the number of parts; the last part keeps the separators left in it.
  EXPECT_EQ(Joined(Split("a,b,c", ',', 2)), "a|b,c");
  EXPECT_EQ(Split("a,,b", ',').size(), 3u);
  EXPECT_EQ(Joined(Split("a,,b", ',')), "a||b");
  EXPECT_EQ(Joined(Split("a,b,", ',')), "a|b");  // no final empty part
  EXPECT_EQ(Joined(Split("a,b,c,d", ',', 3)), "a|b|c,d");
  EXPECT_EQ(Trim(" x "), "x");
  EXPECT_EQ(Trim("\t\r\n "), "");
  EXPECT_EQ(Trim(" y"), "y");
  EXPECT_EQ(Join(",", {"", "", ""}), "");
  EXPECT_EQ(Join(",", {"a", "", "b"}), "a,,b");
  // The joined text is cut at 1023 bytes, so a longer list loses its end without a sign.
  EXPECT_EQ(Join(",", {std::string(2000, 'x')}).size(), 1023u);
  // The letter holds a decimal place with the value zero: 1, then 10, then 102.
  EXPECT_EQ(DigitValue("1a2"), 102);
  EXPECT_EQ(DigitValue(nullptr), 0);
  EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");  // replacements are not scanned again
  // Both results fit a count from the end followed by a length: the last 4 of "abcdef" are "cdef",
  // and 2 of them are "cd". A count beyond the text takes all of it.
  EXPECT_EQ(Substring("abcdef", 4, 2), "cd");
  EXPECT_EQ(Substring("abc", 10, 5), "abc");
  std::string mixed = "AbCd";
  // The number is the position to start from, not a length: 'A' at 0 keeps its case and 'C' at 2
  // is lowered.
  AsciiLower(mixed, 2);
  EXPECT_EQ(mixed, "Abcd");
  AsciiUpper(mixed);
  EXPECT_EQ(mixed, "ABCD");
  EXPECT_TRUE(RegexFind("b+c", "abbbc"));
  EXPECT_FALSE(RegexFind("(", "abc"));  // a broken pattern finds nothing
  EXPECT_EQ(RegexReplace("A-a", "a", "x"), "x-x");
  // A backslash outranks a later slash: the cut comes after the last backslash, and slashes count
  // only when there is none.
  EXPECT_EQ(FolderOf("a/b\\c/d.txt"), "a/b\\");
  EXPECT_EQ(FolderOf("a/b/d.txt"), "a/b/");
  EXPECT_EQ(FolderOf("d.txt"), "");
  // Backslashes turn into slashes, and the one leading the second part serves as the separator.
  EXPECT_EQ(JoinPath("/opt/k", "\\config\\x.pub"), "/opt/k/config/x.pub");
}

TEST(XOneText, TimeTodayTakesTodaysDateForTheClockFormat) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  today.tm_hour = 9;
  today.tm_min = 30;
  today.tm_sec = 0;
  // A negative value makes mktime work out daylight saving for that date itself.
  today.tm_isdst = -1;
  EXPECT_EQ(TimeToday("09:30:00", "%H:%M:%S"), static_cast<int64_t>(std::mktime(&today)));
  // Another format keeps the parsed date.
  std::tm other{};
  // Years count from 1900 and months from 0, so 124 and 4 mean May 2024.
  other.tm_year = 124;
  other.tm_mon = 4;
  other.tm_mday = 6;
  other.tm_hour = 21;
  other.tm_isdst = -1;
  EXPECT_EQ(TimeToday("2024-05-06 21:00:00", "%Y-%m-%d %H:%M:%S"), static_cast<int64_t>(std::mktime(&other)));
  // Only the widths are compared, since the texts change with the day.
  EXPECT_EQ(TodayDate().size(), 10u);
  EXPECT_EQ(TodayCompact().size(), 8u);
}

TEST(XOneText, TemplatesAndContractKeys) {
  SingleLeg leg{};
  copy_field(leg.Sign, "xone");
  copy_field(leg.ExchangeNo, "SHFE");
  copy_field(leg.CommodityNo, "CU");
  copy_field(leg.ContractNo, "2405");
  leg.CommodityType = 'B';
  leg.CallOrPutFlag = 'N';
  // Holds leg by reference, so an expansion reads the fields as they are at that moment.
  auto value = [&](const std::string& name) { return LegValue(leg, name); };
  // 'B' stays 'B' in templates and is written 'F' in the key.
  EXPECT_EQ(ExpandTemplate("%ct%", value), "B");
  EXPECT_EQ(ContractKey(leg), "xone^SHFE^CU^F^2405^^N");  // the empty strike keeps its place
  // A backslash-percent is text; an open placeholder at the end stays "%name".
  EXPECT_EQ(ExpandTemplate("a\\%b%c%", value), "a\\%bCU");
  EXPECT_EQ(ExpandTemplate("\\%c%%m1%", value), "\\%c%%m1%");  // "%%" is an empty name, written back
  EXPECT_EQ(ExpandTemplate("%c%%m1", value), "CU%m1");
  // A known name with an empty value disappears, while an unknown name is written back with its
  // percent signs.
  EXPECT_EQ(ExpandTemplate("%e2%%zz%", value), "%zz%");
  // One row gives the type and the three fields the template may depend on. Only the 'J' rows vary
  // by which fields are filled: a first strike adds "%ot1%%p1%", a second contract "/%m2%", a
  // second strike "%ot2%%p2%".
  struct Case {
    char type;
    const char* strike1;
    const char* contract2;
    const char* strike2;
    const char* expected;
  } cases[] = {
      {'F', "", "", "", "%c%%m1%"},
      {'c', "", "2409", "", "%c%%m1%"},
      {'O', "3000", "", "", "%c%%m1%%ot1%%p1%"},
      {'m', "", "2409", "", "%c%%m1%/%m2%"},
      {'d', "3000", "2405", "3000", "%c%%m1%%ot1%%p1%/%m2%%ot2%%p2%"},
      {'P', "3000", "2405", "", "%c%%m1%%ot1%%p1%/%m2%"},
      {'J', "3000", "", "", "%c%%m1%%ot1%%p1%"},
      {'J', "", "2409", "3000", "%c%%m1%/%m2%%ot2%%p2%"},
      {'J', "", "2409", "", "%c%%m1%/%m2%"},
      {'J', "", "", "", "%c%%m1%"},
  };
  for (const Case& c : cases) {
    // Zeroed for each row, so no field of the row before can influence the choice.
    TwoLeg pair{};
    pair.CommodityType = c.type;
    copy_field(pair.StrikePrice1, c.strike1);
    copy_field(pair.ContractNo2, c.contract2);
    copy_field(pair.StrikePrice2, c.strike2);
    EXPECT_STREQ(DefaultTemplate(pair), c.expected) << c.type << " " << c.strike1 << " " << c.contract2;
  }
  SingleLeg option = leg;
  option.CommodityType = 'O';
  // Type 'O' names the strike even while the field is still empty; type 'S' below names it only
  // when it is filled.
  EXPECT_STREQ(DefaultTemplate(option), "%c%%m1%%ot1%%p1%");
  copy_field(option.StrikePrice, "70000");
  option.CallOrPutFlag = 'C';
  EXPECT_EQ(ContractKey(option), "xone^SHFE^CU^O^2405^70000^C");
  // Commodity, contract, flag and strike follow each other without separators: CU, 2405, C, 70000.
  EXPECT_EQ(LegCode(option), "CU2405C70000");
  copy_field(option.StrikePrice, "");
  option.CommodityType = 'S';
  EXPECT_STREQ(DefaultTemplate(option), "%c%%m1%");
  copy_field(option.StrikePrice, "5");
  EXPECT_STREQ(DefaultTemplate(option), "%c%%m1%%ot1%%p1%");
}

TEST(XOneText, HtmlToTextEqualsTheRegularExpressionStepsOnShortTexts) {
  // Near misses stand beside real tags and entities: unclosed "<p", blanks after '<', other letter
  // cases, entities one character too short or too long, and line breaks that stop '.'.
  const std::vector<std::string> pieces = {
      "<p>", "</p>", "<P class=x>", "<br>", "<BR >", "< li>", "<tr>", "<td a=1>", "<head>", "</head>", "<HEAD>",
      "<script>", "< script type=t>", "</script>", "<style>", "</STYLE>", "&amp;", "&AMP;", "&nbsp;", "&lt;", "&gt;",
      "&x;", "&abcdefg;", "&ab;cd;", "&", ";", "<", ">", "<pre>", "<b>", "/r", "/n", "/t", "\r", "\n", " ", "a",
      "Zz", "\xd6\xd0", "<trx>", "<brx>", "<p", "a&b;c"};
  // The fixed seed repeats the same texts on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(152);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1), length(0, 14);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // The length is drawn once, from 0 to 14 pieces, so the empty text is possible too; each piece
    // is then drawn separately.
    for (size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
    ASSERT_EQ(HtmlToText(text), HtmlToTextByRegex(text)) << "text: " << text;
  }
  // Chosen for greed and order: the first text leaves only "z", as the match runs to the second
  // "</head>" but not over the line break. In "<<p>>" the inner tag becomes carriage returns, and
  // the outer brackets then form a tag that is removed as well.
  for (const char* text : {"<head>x</head>y</head>\nz</head>", "<script>a</script>b<script>c</script>\nd",
                           "a<b", "&lt;p&gt;", "&amp;lt;", "<<p>>", "&&ab;;"})
    EXPECT_EQ(HtmlToText(text), HtmlToTextByRegex(text)) << text;
}

// A thread function gets a single pointer, so input and result travel together. The test owns the
// object and must keep it alive until the thread is joined.
struct BillRun {
  std::string bill;
  std::string text;
};

void* CleanBill(void* arg) {
  auto* run = static_cast<BillRun*>(arg);
  run->text = HtmlToText(run->bill);
  return nullptr;
}

// Guards against a clean-up whose stack use grows with the text, as a recursive matcher's does. A
// fixed-size worker stack would overflow there although short texts pass.
TEST(XOneText, HtmlToTextOfAMebibyteBillRunsInASmallStack) {
  BillRun run;
  const std::string row =
      "<tr><td>cu2405</td><td align=right>&nbsp;72,310.00</td><td>\xc2\xf2</td></tr>\r\n<p>Fee &amp; margin</p>";
  while (run.bill.size() < (1u << 20)) run.bill += row;
  run.bill = "<html><head><title>bill</title></head><body><script>var x = 1;</script>" + run.bill + "</body></html>";
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 262,144 bytes, a quarter of the bill: even one byte of stack per character would not fit.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  // ASSERT leaves the test on failure, so the join never sees an unset thread id.
  ASSERT_EQ(pthread_create(&thread, &attr, CleanBill, &run), 0);
  // The result may be read only after the join, which ends the other thread's use of run.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(run.text.find('<'), std::string::npos);
  EXPECT_EQ(run.text.find("&nbsp;"), std::string::npos);
  // With position 0, rfind tests the beginning only. It also proves that the title and the script
  // text are gone.
  EXPECT_EQ(run.text.rfind("cu2405", 0), 0u);
  EXPECT_NE(run.text.find("Fee & margin"), std::string::npos);
}

TEST(XOneText, MakeFoldersMakesEveryMissingLevel) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart, and the destructor clears the tree however the test
  // ends.
  struct Folder {
    std::string path = (fs::temp_directory_path() / ("xone-folders-" + std::to_string(::getpid()))).string();
    ~Folder() { fs::remove_all(path); }
  } root;
  // Takes the path of a file and makes only the folders above it; both kinds of slash separate
  // levels.
  EXPECT_TRUE(MakeFolders(root.path + "/a/b\\c\\file.log"));
  EXPECT_TRUE(fs::is_directory(root.path + "/a/b/c"));
  EXPECT_TRUE(MakeFolders(root.path + "/a/b/c/other.log"));  // there already
  // The temporary stream closes at the end of this statement, so the file exists before the next
  // call.
  std::ofstream(root.path + "/plain") << "x";
  EXPECT_FALSE(MakeFolders(root.path + "/plain/x/y.log"));  // a file stands in the way
}

TEST(XOneKeys, KeysAndLookups) {
  // Twelve digits and the terminating NUL.
  char ref[13];
  OrderRef(ref, 42);
  EXPECT_STREQ(ref, "000000000042");
  EXPECT_EQ(OwnSessionKey(1, 4096u), "1^4096");
  // Leading blanks become zeros and the number is filled up to 12 digits, so differently padded
  // texts give the same key.
  EXPECT_EQ(OrderSystemKey("      17", "T01", 'o'), "000000000017T01o");
  // 12 digits, 16 letters and the final letter would make 29 characters; the key stops at 20 and
  // loses its end.
  EXPECT_EQ(OrderSystemKey("5", "TRADER0123456789", 'e').size(), 20u);  // cut to the field
  EXPECT_EQ(SelfCloseKey("9"), "0000000000000000009p");
  // There is no terminator, so exactly two characters must be read.
  const char letters[2] = {'S', 'H'};
  // The date is trimmed and the second text is set right in 8 columns: 8 + 6 blanks + 2 = 16
  // before the letters.
  EXPECT_EQ(PositionKey(" 20240506 ", "T1", 'B', letters), "20240506      T1BSH");
  // Nine characters do not fit beside the date: the text stands alone, set right in the same 16
  // columns.
  EXPECT_EQ(PositionKey("20240506", "123456789", 'S', letters), "       123456789SSH");
  EXPECT_EQ(PositionDescription("d", "c", "x", "y", 'B', 'T'), "       d       c x y B T");
  // The underlying: a text without a digit is the whole text.
  EXPECT_EQ(OptionUnderlying("CUSTOM"), "CUSTOM");
  EXPECT_EQ(OptionUnderlying("m2405-C-3000"), "m2405");
  EXPECT_EQ(OptionUnderlying("SR405C6000"), "SR405");
  EXPECT_EQ(OptionUnderlying("IC2405"), "IC2405");
  // The word before the blank is dropped, but both legs stay.
  EXPECT_EQ(OptionUnderlying("SPD SR405&SR409"), "SR405&SR409");
  EXPECT_EQ(OptionUnderlying(std::string(80, '7')).size(), 50u);
  // A 30-byte text in an 11-byte field keeps 10; a field without a NUL ends at its width.
  char field[11];
  copy_field(field, std::string(30, 'q'));
  EXPECT_EQ(std::string(field), std::string(10, 'q'));
  char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(field_text(full), "abcd");
  // Map helpers: a stored copy is written again only when it changed.
  std::map<std::string, int> map;
  EXPECT_TRUE(MapPut(map, "k", 1));
  EXPECT_FALSE(MapPut(map, "k", 1));
  EXPECT_TRUE(MapPut(map, "k", 2));
  EXPECT_EQ(MapGet(map, "k", 0), 2);
  EXPECT_EQ(MapGet(map, "none", -5), -5);
}

TEST(XOneText, ConversionsFollowTheModuleLanguage) {
  // The language is state shared by the whole process; it is put back below so that other tests do
  // not inherit it.
  const uint16_t saved = gateway::module_language();
  const std::string utf8 = "\xe5\xbc\x80\xe4\xbb\x93";  // 开仓
  gateway::set_module_language(2052);
  EXPECT_EQ(ApiText(utf8), "\xbf\xaa\xb2\xd6");
  EXPECT_EQ(ApiText(""), "");
  EXPECT_EQ(WideToNarrow(Utf8ToWide(utf8), 936), "\xbf\xaa\xb2\xd6");
  // The code page passed in decides here, not the language set above.
  EXPECT_EQ(WideToNarrow(Utf8ToWide(utf8), 950), "\xb6\x7d\xad\xdc");
  gateway::set_module_language(1028);
  EXPECT_EQ(ApiText(utf8), "\xb6\x7d\xad\xdc");  // 開倉 in Big5
  EXPECT_EQ(WideToNarrow(Utf8ToWide(utf8), 950), "\xb6\x7d\xad\xdc");
  // Still the bytes ApiText gave under 2052, although the language is now 1028.
  EXPECT_EQ(WideToAnsi(Utf8ToWide(utf8)), "\xbf\xaa\xb2\xd6");
  gateway::set_module_language(saved);
  // The login's masked password in clear, within its field.
  korvane::TLogin login{};
  gateway::scramble(login.Password, "sim123456");
  std::string plain = UnmaskPassword(login.Password);
  EXPECT_EQ(plain, "sim123456");
  // wipe also leaves the string empty, so take what is needed from it before.
  gateway::wipe(plain);
  EXPECT_TRUE(plain.empty());
  std::memset(login.Password, 'x', sizeof login.Password);  // no terminator: the field's width
  EXPECT_EQ(UnmaskPassword(login.Password).size(), sizeof login.Password);
}

TEST(XOneKeys, TraditionalInPlaceOnlyInATraditionalLanguage) {
  const uint16_t saved = gateway::module_language();
  char text[201];
  copy_field(text, "\xbf\xaa\xb2\xd6");  // 开仓 in GBK
  gateway::set_module_language(2052);
  // Zero reports that nothing was converted, and the buffer keeps its bytes.
  EXPECT_EQ(TraditionalInPlace(text), 0);
  EXPECT_STREQ(text, "\xbf\xaa\xb2\xd6");
  gateway::set_module_language(1028);
  // Four is the byte length of the converted text, two characters of two bytes.
  EXPECT_EQ(TraditionalInPlace(text), 4);
  EXPECT_STREQ(text, "\xb6\x7d\xad\xdc");  // 開倉 in Big5
  gateway::set_module_language(saved);
}

}  // namespace
