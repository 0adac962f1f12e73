/*
 * Checks the two files behind the account report: data.tmp, a script that assigns a JSON text to
 * Data, and report.html, the page that loads it. The text builders are tested without touching the
 * disk, and ParseData reads their output as a script would, so the tests see the values the page
 * gets and not just escaped bytes. The last test writes both files and checks mode, byte order
 * mark, line ends and a golden copy.
 */
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "ReportFiles.h"
#include "ReportFixture.h"

namespace report_test {
namespace {

using autoorder::ReportSummary;

ReportSummary OneDay() {
  ReportSummary s;
  s.period = "2027-01-05/2027-01-05";
  // Slots 0 to 2 are written as StartBalance, CashInOut and TotalProfit, 6 as Others, 9 to 12 as
  // EndBalance, UserMargin, Frozen and Available; the empty slots have no line in the data file.
  // The amounts agree with ReportFixture::Funds: 5000 in less 2000 out is 3000.00, 300 + 1.5
  // frozen is 301.50.
  s.info.figure = {"1000000.00", "3000.00", "100.25", "", "", "", "12.50", "", "", "1003098.00", "8000.00",
                   "301.50", "994786.50"};
  s.balances["2027-01-05"] = "1000000.00";
  return s;
}

// What the page's script sees: the single-quoted string assigned to Data,
// its line continuations and escapes read as a script reads them, then
// JSON.parse of it.
nlohmann::json ParseData(const std::string& file) {
  const std::size_t open = file.find("Data='"), close = file.rfind('\'');
  EXPECT_NE(open, std::string::npos);
  EXPECT_GT(close, open);
  std::string value;
  for (std::size_t i = open + 6; i < close; ++i) {
    if (file[i] != '\\') {
      EXPECT_NE(file[i], '\'') << "the string ends early at " << i;
      value += file[i];
      continue;
    }
    const char next = file[++i];
    if (next == '\n') continue;  // a line continuation
    value += next;               // \\ and \' as one character
  }
  return nlohmann::json::parse(value);
}

TEST(AutoOrderReportFiles, TheDataFileOfOneDay) {
  const std::string expected =
      "Data='[\\\n"
      "{\\\n"
      "\"LoginName\" : \"10001\",\\\n"
      "\"UserName\" : \"Zhang San\",\\\n"
      "\"Time\" : \"2027-01-05/2027-01-05\",\\\n"
      "\"StartBalance\" : \"1000000.00\",\\\n"
      "\"CashInOut\" : \"3000.00\",\\\n"
      "\"TotalProfit\" : \"100.25\",\\\n"
      "\"Others\" : \"12.50\",\\\n"
      "\"EndBalance\" : \"1003098.00\",\\\n"
      "\"UserMargin\" : \"8000.00\",\\\n"
      "\"Frozen\" : \"301.50\",\\\n"
      "\"Available\" : \"994786.50\",\\\n"
      "\"Date\": [\"2027-01-05\"],\\\n"
      "\"Value\": [1000000.00]\\\n"
      "}\\\n"
      "]'\n";
  EXPECT_EQ(autoorder::BuildReportData("10001", "Zhang San", OneDay()), expected);
  const nlohmann::json data = ParseData(expected);
  ASSERT_TRUE(data.is_array());
  EXPECT_EQ(data[0]["Available"], "994786.50");
  EXPECT_EQ(data[0]["Value"][0].get<double>(), 1000000.0);

  // No day with figures: empty values and arrays.
  const nlohmann::json empty = ParseData(autoorder::BuildReportData("10001", "Zhang San", ReportSummary{}));
  EXPECT_EQ(empty[0]["LoginName"], "10001");
  EXPECT_EQ(empty[0]["Time"], "");
  EXPECT_EQ(empty[0]["StartBalance"], "");
  EXPECT_TRUE(empty[0]["Date"].empty());
  EXPECT_TRUE(empty[0]["Value"].empty());
}

TEST(AutoOrderReportFiles, NamesAndFiguresFromTheServerStayText) {
  const struct {
    std::string utf8Name;
    std::string parsed;  // UTF-8 as JSON.parse gives it
  } names[] = {
      {"O'Neil \"x\" </script>\\", "O'Neil \"x\" </script>\\"},
      {"\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},          // 张三
      {"\xF0\xA0\x80\x80", "\xF0\xA0\x80\x80"},                          // U+20000, a surrogate pair
      {"bad\xFFname", "bad\xEF\xBF\xBDname"},                            // an invalid byte: U+FFFD
  };
  for (const auto& n : names) {
    ReportSummary s = OneDay();
    // An unescaped apostrophe would end the script's string, so a figure gets one as well as a
    // name.
    s.info.figure[0] = "1'2";
    const std::string file = autoorder::BuildReportData("10001", n.utf8Name, s);
    for (unsigned char c : file) ASSERT_LT(c, 0x80) << "not ASCII: " << file;
    EXPECT_EQ(file.find("</script>"), std::string::npos);
    const nlohmann::json data = ParseData(file);
    EXPECT_EQ(data[0]["UserName"].get<std::string>(), n.parsed) << file;
    EXPECT_EQ(data[0]["StartBalance"], "1'2");
  }
  // A GBK account number is decoded from GBK.
  const nlohmann::json gbk = ParseData(autoorder::BuildReportData("\xD5\xC5", "x", OneDay()));
  // D5 C5 is 张 in GBK, E5 BC A0 the same in UTF-8. The account number comes in GBK but the user
  // name in UTF-8, so the two arguments are not interchangeable.
  EXPECT_EQ(gbk[0]["LoginName"].get<std::string>(), "\xE5\xBC\xA0");

  // Balances read as "", "-" and "1.2.3" are written as numbers.
  ReportSummary s = OneDay();
  // Value holds bare numbers, and nothing or a lone "-" between commas would make the whole text
  // invalid JSON. Such balances become 0.00, and "1.2.3" is read up to its second point as 1.20.
  s.balances = {{"2027-01-01", ""}, {"2027-01-02", "-"}, {"2027-01-03", "1.2.3"}};
  const std::string file = autoorder::BuildReportData("10001", "x", s);
  EXPECT_NE(file.find("\"Value\": [0.00,0.00,1.20]\\\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Date\": [\"2027-01-01\",\"2027-01-02\",\"2027-01-03\"],\\\n"), std::string::npos) << file;
  EXPECT_EQ(ParseData(file)[0]["Value"].size(), 3u);
}

TEST(AutoOrderReportFiles, ThePageAndItsAddresses) {
  const std::wstring page = autoorder::BuildReportHtml("/tmp/a b#%/dist");
  const std::string utf8 = autoorder::WStringToUtf8(page);
  EXPECT_EQ(utf8.rfind("<!DOCTYPE html>\n<html>\n<head>\n", 0), 0u);
  EXPECT_EQ(utf8.substr(utf8.size() - 18), "</script>\n</html>\n");
  // Left as they are, # would start a fragment and % an escape, and the scripts would not be
  // found.
  EXPECT_NE(utf8.find("<script src=\"file:///tmp/a%20b%23%25/dist/config/TradeViews.JqueryMin.pub\"></script>\n"),
            std::string::npos);
  EXPECT_NE(utf8.find("<script src=\"file:///tmp/a%20b%23%25/dist/config/TradeViews.AccountReport.pub\"></script>\n"),
            std::string::npos);
  // A relative address is resolved against the page's own folder, so the data file has to lie next
  // to the page.
  EXPECT_NE(utf8.find("<script type=\"text/javascript\" src=\"data.tmp\"></script>\n"), std::string::npos);
  EXPECT_NE(utf8.find("<title>Korvane\xE8\xB4\xA6\xE5\x8D\x95</title>\n"), std::string::npos);  // Korvane账单
  EXPECT_NE(utf8.find("var data = JSON.parse(Data)[0];\n"), std::string::npos);
  EXPECT_NE(utf8.find("min: function (value) {\nreturn value.min - 200;\n}\n"), std::string::npos);
  EXPECT_NE(utf8.find("overflow: hidden; \n"), std::string::npos);
  for (const char* id : {"loginName", "userName", "time", "preEquity", "deposit", "profit", "fee", "equity",
                         "posMargin", "freeze", "available"})
    EXPECT_NE(utf8.find("<span id=\"" + std::string(id) + "\"></span>"), std::string::npos) << id;
  // The encoding works on UTF-8 bytes, so 交 becomes %E4%BA%A4; the slash and ~ _ - . stay as they
  // are.
  EXPECT_EQ(autoorder::FileUrl("/tmp/a b#%/dist/log/report.html"), "file:///tmp/a%20b%23%25/dist/log/report.html");
  EXPECT_EQ(autoorder::FileUrl("/opt/\xE4\xBA\xA4\xE6\x98\x93/\"x\"~_-."),
            "file:///opt/%E4%BA%A4%E6%98%93/%22x%22~_-.");
}

class AutoOrderReportFileModes : public ReportFixture {};

TEST_F(AutoOrderReportFileModes, BothFilesArePrivateAndThePageHasItsBomAndLineEnds) {
  const std::string folder = vorntest::InstallDir() + "/modes";
  std::filesystem::create_directories(folder + "/log");
  const std::string page = autoorder::ReportHtmlPath(folder), data = autoorder::ReportDataPath(folder);
  EXPECT_EQ(page, folder + "/log/report.html");
  EXPECT_EQ(data, folder + "/log/data.tmp");
  // An earlier run's files, readable by everybody.
  for (const std::string& file : {page, data}) {
    // Opening an existing file with a creation mode does not change its mode, so the old files
    // start at 0644 to show that the writers tighten it.
    std::ofstream(file) << "old";
    ::chmod(file.c_str(), 0644);
  }
  const std::wstring html = autoorder::BuildReportHtml(folder);
  ASSERT_TRUE(autoorder::WriteReportHtml(page, html));
  ASSERT_TRUE(autoorder::WriteReportData(data, autoorder::BuildReportData("10001", "x", OneDay())));
  for (const std::string& file : {page, data}) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  std::ifstream in(page, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n<html>\r\n", 0), 0u);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lines;
    // i - 1 is valid here, as the file was just found to start with the three bytes of the mark.
    EXPECT_EQ(bytes[i - 1], '\r') << "a line end without CR at " << i;
  }
  EXPECT_EQ(lines, std::size_t(std::count(html.begin(), html.end(), L'\n')));
  EXPECT_EQ(bytes.substr(3), [&] {
    std::string crlf;
    // Going byte by byte is fine for UTF-8: the bytes of a longer character are all 0x80 or more
    // and cannot be taken for a line feed.
    for (char c : autoorder::WStringToUtf8(html)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  }());
  std::ifstream din(data, std::ios::binary);
  const std::string dataBytes((std::istreambuf_iterator<char>(din)), std::istreambuf_iterator<char>());
  EXPECT_EQ(dataBytes, autoorder::BuildReportData("10001", "x", OneDay()));
  EXPECT_EQ(dataBytes.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(dataBytes.begin(), dataBytes.end(), '\n'), 17);

  // The page of an installation in /opt/korvane, byte for byte.
  const std::string golden = std::string(KORVANE_SOURCE_DIR) + "/client/trade/AutoOrder/account/tests/golden/report.html";
  ASSERT_TRUE(autoorder::WriteReportHtml(page, autoorder::BuildReportHtml("/opt/korvane")));
  std::ifstream goldenIn(golden, std::ios::binary), pageIn(page, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(goldenIn)), std::istreambuf_iterator<char>());
  const std::string written((std::istreambuf_iterator<char>(pageIn)), std::istreambuf_iterator<char>());
  // A golden file that cannot be opened reads as empty; this names its path instead of reporting a
  // difference.
  ASSERT_FALSE(expected.empty()) << golden;
  EXPECT_EQ(written, expected);

  // A folder that cannot take the file: false, nothing thrown.
  EXPECT_FALSE(autoorder::WriteReportData(folder + "/missing/data.tmp", "x"));
}

}  // namespace
}  // namespace report_test
