/*
 * Builds the report's data script and its page as strings, then puts each on disk with owner-only
 * access. The Build functions do no file work, and both writers end in WritePrivate. The two texts
 * meet only in the browser: the keys BuildReportData writes must be the names the page's script
 * reads, and both files must lie in one folder because the page names data.tmp without a path. A
 * new figure therefore needs a key, an element in the body and a line in the script.
 */
#include "ReportFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "Log.h"
#include "Numbers.h"
#include "Texts.h"
#include "Utf8Codec.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

// Quotes, the backslash, '<', control characters and everything beyond ASCII fail this test and
// get escaped; a character added here must have no meaning in JSON or in a script string.
bool PlainJsonChar(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
         c == ':' || c == '/' || c == '-';
}

// The value as a JSON string body inside the single-quoted script string:
// "\\uXXXX" in the file is "\uXXXX" in Data.
std::string ScriptJsonValue(const std::wstring& value) {
  std::string out;
  char unit[16];
  auto escaped = [&](unsigned code) {
    std::snprintf(unit, sizeof unit, "\\\\u%04X", code);
    out += unit;
  };
  for (wchar_t w : value) {
    const auto c = static_cast<char32_t>(w);
    if (PlainJsonChar(c)) {
      out += char(c);
    } else if (c > 0xFFFF && c <= 0x10FFFF) {
      // A JSON escape holds 16 bits, so a character above U+FFFF becomes a surrogate pair: U+1F600
      // less 0x10000 is 0xF600, whose upper bits give D83D and whose lower ten bits give DE00.
      escaped(0xD800 + ((c - 0x10000) >> 10));
      escaped(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // A value past the end of Unicode, which also covers a negative wchar_t after the cast,
      // becomes U+FFFD.
      escaped(c > 0x10FFFF ? 0xFFFD : unsigned(c));
    }
  }
  return out;
}

// The comma is unconditional, so another member has to follow. The backslash and line feed at the
// end continue the script string on the next line without adding to its value. The key goes in
// unescaped and must be plain text.
std::string Quoted(const std::string& key, const std::wstring& value) {
  return "\"" + key + "\" : \"" + ScriptJsonValue(value) + "\",\\\n";
}

// Widens byte by byte, which is right for ASCII alone: the period's dates and the percent-encoded
// URLs. Other text has to go through a decoder.
std::wstring Ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::string BuildReportData(const std::string& account, const std::string& utf8Name, const ReportSummary& summary) {
  const BillInfo& f = summary.info;
  std::string text = "Data='[\\\n{\\\n";
  text += Quoted("LoginName", GbkToWString(account));
  text += Quoted("UserName", korvane::common::Utf8ToWideString(std::string_view(utf8Name)));
  text += Quoted("Time", Ascii(summary.period));
  const struct {
    const char* key;
    int figure;
  } fields[] = {{"StartBalance", 0}, {"CashInOut", 1},   {"TotalProfit", 2}, {"Others", 6},
                {"EndBalance", 9},   {"UserMargin", 10}, {"Frozen", 11},     {"Available", 12}};
  for (const auto& field : fields) text += Quoted(field.key, GbkToWString(f.figure[std::size_t(field.figure)]));
  std::string dates = "\"Date\": [", values = "\"Value\": [";
  bool first = true;
  // The map iterates in key order, and for YYYY-MM-DD keys that is date order. Both lists grow in
  // the same pass, so entry i of Date belongs to entry i of Value.
  for (const auto& [date, balance] : summary.balances) {
    if (!first) {
      dates += ",";
      values += ",";
    }
    first = false;
    dates += "\"" + ScriptJsonValue(GbkToWString(date)) + "\"";
    // Going through FigureValue turns an empty balance into zero; the bare text would leave a gap
    // between commas that JSON.parse rejects.
    values += FormatAmountText(FigureValue(balance));
  }
  // Value is the last member and takes no comma. Without balances both lists are [], which still
  // parses.
  text += dates + "],\\\n" + values + "]\\\n}\\\n]'\n";
  return text;
}

std::string FileUrl(const std::string& path) {
  std::string out = "file://";
  char hex[4];
  // The unsigned type matters: byte E4 as a negative char would be widened to FFFFFFE4 and be cut
  // short in hex. A space becomes %20.
  for (unsigned char c : path) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '/';
    if (kept) {
      out += char(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Only the two script URLs vary; being percent-encoded, they cannot close the src attribute with a
// quote from the folder's name. The chart's value axis starts 200 below the lowest balance: 1000
// gives 800.
std::wstring BuildReportHtml(const std::string& installFolder) {
  const std::wstring jquery = Ascii(FileUrl(installFolder + "/config/TradeViews.JqueryMin.pub"));
  const std::wstring charts = Ascii(FileUrl(installFolder + "/config/TradeViews.AccountReport.pub"));
  std::wstring page = L"<!DOCTYPE html>\n<html>\n";
  // The head.
  page += L"<head>\n"
          L"<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">\n"
          L"<meta name=\"HandheldFriendly\" content=\"true\">\n"
          L"<meta name=\"renderer\" content=\"webkit\">\n"
          L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
          L"<title>Korvane账单</title>\n"
          L"<meta name=\"keywords\" content=\"Korvane账单\">\n";
  page += L"<script src=\"" + jquery + L"\"></script>\n";
  page += L"<script src=\"" + charts + L"\"></script>\n";
  // Plain script tags run in order, so jQuery, the charts and Data are loaded before the script at
  // the end of the page runs.
  page += L"<script type=\"text/javascript\" src=\"data.tmp\"></script>\n";
  // The style block.
  page += L"<style>\n"
          L"* {\nmargin: 0;\npadding: 0;\n-webkit-box-sizing: border-box;\nbox-sizing: border-box;\n"
          L"font-family: \"Helvetica Neue\", Helvetica, Arial, PingFangSC-Regular, \"Microsoft YaHei\", sans-serif;\n}\n"
          L"img {\nborder: none;\n}\n"
          L"ul,li {\nlist-style: none;\n}\n"
          L".clear {\nzoom: 1;\n}\n"
          L".clear:after {\ndisplay: block;\ncontent: \".\";\nwidth: 0;\nheight: 0;\noverflow: hidden; \nclear: both;\n}\n"
          L"#title {\nheight: 70px;\nline-height: 70px;\ncolor: #333;\nfont-size: 36px;\ntext-align: center;\n"
          L"font-weight: bold;\n}\n"
          L"#account {\nheight: 40px;\nline-height: 40px;\nfont-size: 0;\nbackground-color: rgb(215,215,215);\n"
          L"margin-bottom: 20px;\n}\n"
          L"#account li {\ndisplay: inline-block;\nfont-size: 18px;\ncolor: #333;\nmargin-left: 16px;\n}\n"
          L"#check {\nfont-size: 0;\n}\n"
          L"#check ul {\nwidth: 40%;\ndisplay: inline-block;\nheight: 320px;\n}\n"
          L"#check li {\nposition: relative;\nmargin-top: 10px;\npadding-left: 20px;\nfont-size: 16px;\nheight: 30px;\n"
          L"line-height: 30px;\nbackground-color: rgb(215,215,215);\n}\n"
          L"#check span {\nposition: absolute;\ntop: 0;\nright: 20px;\nheight: 30px;\nline-height: 30px;\n}\n"
          L"#chartsWrap {\ndisplay: inline-block;\nwidth: 60%;\nheight: 320px;\n}\n"
          L"</style>\n"
          L"</head>\n";
  // The body.
  page += L"<body>\n"
          L"<div id=\"title\">交易及账户报告</div>\n"
          L"<ul id=\"account\">\n"
          L"<li>账号：<span id=\"loginName\"></span></li>\n"
          L"<li>姓名：<span id=\"userName\"></span></li>\n"
          L"<li>报告时间：<span id=\"time\"></span></li>\n"
          L"</ul>\n"
          L"<div id=\"check\">\n"
          L"<ul>\n"
          L"<li>期初账户净值<span id=\"preEquity\"></span></li>\n"
          L"<li>+出入金<span id=\"deposit\"></span></li>\n"
          L"<li>+交易盈亏<span id=\"profit\"></span></li>\n"
          L"<li>-手续费<span id=\"fee\"></span></li>\n"
          L"<li>=期末账户净值<span id=\"equity\"></span></li>\n"
          L"<li>-持仓占用保证金<span id=\"posMargin\"></span></li>\n"
          L"<li>-挂单冻结<span id=\"freeze\"></span></li>\n"
          L"<li>=可用资金<span id=\"available\"></span></li>\n"
          L"</ul>\n"
          L"<div id=\"chartsWrap\">\n"
          L"</div>\n"
          L"</div>\n"
          L"</body>\n";
  // The script.
  page += L"<script>\n"
          L"$(document).ready(function () {\n"
          L"var data = JSON.parse(Data)[0];\n"
          L"$(\"#loginName\").text(data.LoginName);\n"
          L"$(\"#userName\").text(data.UserName);\n"
          L"$(\"#time\").text(data.Time);\n"
          L"$(\"#preEquity\").text(data.StartBalance);\n"
          L"$(\"#deposit\").text(data.CashInOut);\n"
          L"$(\"#profit\").text(data.TotalProfit);\n"
          L"$(\"#fee\").text(data.Others);\n"
          L"$(\"#equity\").text(data.EndBalance);\n"
          L"$(\"#posMargin\").text(data.UserMargin);\n"
          L"$(\"#freeze\").text(data.Frozen);\n"
          L"$(\"#available\").text(data.Available);\n"
          L"var myChart = echarts.init($(\"#chartsWrap\")[0], 'light');\n"
          L"myChart.setOption({\n"
          L"title: {\ntext:'期末账户净值变化'\n},\n"
          L"tooltip: {\ntrigger: 'axis'\n},\n"
          L"legend: {\ndata: ['账户净值']\n},\n"
          L"toolbox: {\nshow: true,\nfeature: {\nsaveAdImage: {show: true}\n}\n},\n"
          L"grid: {\nleft: '3%',\nright: '4%',\nbottom: '5%',\ncontainLabel: true\n},\n"
          L"xAxis: {\ntype: 'category',\nboundaryGap: false,\ndata: data.Date\n},\n"
          L"yAxis: {\ntype: 'value',\nmin: function (value) {\nreturn value.min - 200;\n}\n},\n"
          L"series: [{\nname: '账户净值',\ntype: 'line',\nsmooth: true,\nstack: '总量',\ndata: data.Value\n}]\n"
          L"})\n"
          L"})\n"
          L"</script>\n"
          L"</html>\n";
  return page;
}

std::string ReportHtmlPath(const std::string& installFolder) { return installFolder + "/log/report.html"; }
std::string ReportDataPath(const std::string& installFolder) { return installFolder + "/log/data.tmp"; }

namespace {

bool WritePrivate(const std::string& path, std::string_view bytes) {
  // The writer keeps an existing file's mode: one left by an earlier run
  // (it held the account's name and balances too) is made private first.
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is not a regular file here and its
  // target's mode is left alone. Mode 0644 & 077 gives 044 and is tightened; 0600 gives 0 and
  // needs nothing.
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) chmod(path.c_str(), 0600);
  std::string error;
  if (platform::ReplaceFileContents(path, bytes, &error, 0600)) return true;
  AutoOrderLog().Line(("the account report was not written: " + error).c_str());
  return false;
}

}  // namespace

bool WriteReportHtml(const std::string& path, const std::wstring& page) {
  std::string bytes = "\xEF\xBB\xBF";
  const std::string utf8 = WStringToUtf8(page);
  bytes.reserve(utf8.size() * 2);
  for (char c : utf8) {
    // Byte 0x0A never occurs inside a multi-byte UTF-8 sequence, so scanning bytes is enough. The
    // page must hold bare line feeds, as BuildReportHtml gives them; a CR LF would come out as CR
    // CR LF.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WritePrivate(path, bytes);
}

bool WriteReportData(const std::string& path, const std::string& data) { return WritePrivate(path, data); }

}  // namespace autoorder
