// The account report's two files under the installation's log folder:
// data.tmp, a script that assigns the report's JSON to the variable Data,
// and report.html, the page that loads jQuery and our chart script from the
// installation's config folder, then data.tmp, fills its fields and draws
// the balance day by day.
//
// Every quoted value of data.tmp is written with each UTF-16 unit outside
// [A-Za-z0-9 .:/-] as a JSON \uXXXX escape (its backslash doubled for the
// single-quoted script string), so a name from the server can neither end
// the string nor the script, and the file is ASCII. The balances of the
// Value array are numbers as FormatAmount writes them. The page's script
// sources and the browser's address are file:// URLs whose bytes outside
// [A-Za-z0-9-._~/] are percent-encoded.
#pragma once
#include <string>

#include "DBillReport.h"

namespace autoorder {

// The text of data.tmp: the account number (code page 936), the holder's
// name (UTF-8, bad bytes as U+FFFD) and the summary.
std::string BuildReportData(const std::string& account, const std::string& utf8Name, const ReportSummary& summary);
// The text of report.html for the installation folder (UTF-8 bytes, no
// trailing '/'); every line ends with a line feed.
std::wstring BuildReportHtml(const std::string& installFolder);
// "file://" and the path's UTF-8 bytes, those outside A-Z a-z 0-9 - . _ ~ /
// written %XX.
std::string FileUrl(const std::string& path);

// log/report.html and log/data.tmp of the installation folder.
std::string ReportHtmlPath(const std::string& installFolder);
std::string ReportDataPath(const std::string& installFolder);
// The page as UTF-8 with a byte-order mark and CR LF line ends, and the
// data byte for byte; each replaced whole with mode 0600 (a file of an
// earlier run is set to 0600 first). False, with a log line, when the file
// cannot be written.
bool WriteReportHtml(const std::string& path, const std::wstring& page);
bool WriteReportData(const std::string& path, const std::string& data);

}  // namespace autoorder
