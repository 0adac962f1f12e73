// XOneGateway's text helpers: broker texts (UTF-8) in the module language's
// code page and script, the clean-up of broker HTML, splitting, joining and
// trimming, time texts, paths and folders, and the contract-code templates
// of the hub's records. Where a helper behaves as the adapter skeleton's
// (the date parser, bounded copies, the module language, the traditional
// conversion) the skeleton's is used. Stateless; safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "GatewayText.h"

namespace xone {

using gateway::copy_field;
using gateway::field_text;
using gateway::SingleLeg;
using gateway::TwoLeg;

// Conversions. The module language decides the code page (GBK, Big5 for
// traditional Chinese).
// GBK in; Big5 with traditional characters in a traditional-Chinese
// language, otherwise unchanged.
std::string ToTraditional(std::string_view gbk);
// A wide text in a code page; 0 is the module language's. GBK output also
// passes ToTraditional in a traditional-Chinese language.
std::string WideToNarrow(std::wstring_view text, unsigned codePage = 0);
// The system's ANSI page (GBK here).
std::string WideToAnsi(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view utf8);
// A broker text (UTF-8) in the module language's page and script; "" for "".
std::string ApiText(std::string_view utf8);
// The same for an API record's text field, read within its width.
template <size_t N>
std::string ApiField(const char (&field)[N]) {
  return ApiText(field_text(field));
}

// Each text followed by the separator, within 1,024 bytes, the last
// separator removed; "" when every text is empty.
std::string Join(std::string_view separator, const std::vector<std::string_view>& texts);
// Parts between separators; once maximum-1 parts are taken the remainder
// (separators included) is the last part; -1 for no limit. A final empty
// part is not added.
std::vector<std::string> Split(std::string_view text, char separator, int maximum = -1);
// Every occurrence of find (never empty) replaced, left to right, without
// rescanning what was put in.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement);
// ECMAScript patterns; a pattern that does not compile finds nothing and
// replaces nothing. For short texts only (std::regex recurses per character).
bool RegexFind(const std::string& pattern, const std::string& text);
std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement);
// Bytes of value 32 or less removed at both ends.
std::string Trim(std::string_view text);
void AsciiLower(std::string& text, size_t from = 0);
void AsciiUpper(std::string& text, size_t from = 0);
// The count characters that begin min(count, length) before end (end
// limited to the length).
std::string Substring(std::string_view text, size_t end, size_t count);
// Every character multiplies by 10 and a digit adds its value ("1a2" 102);
// null gives 0.
int32_t DigitValue(const char* text);
// A broker's HTML bill or notice as plain text: the newline escapes, head,
// script and style blocks removed, cells, breaks, items, rows and paragraphs
// as blanks and carriage returns, every other tag removed, the entities
// decoded, trimmed. One pass per step over the text, without recursion, so
// that a bill of any size runs in a bounded stack.
std::string HtmlToText(std::string_view text);

// Time texts of the local clock.
std::string NowTime();        // %H:%M:%S
std::string TodayDate();      // %Y-%m-%d
std::wstring TodayDateW();
std::string NowDateTime();    // %Y-%m-%d %H:%M:%S
std::string TodayCompact();   // %Y%m%d
std::string FormatTime(const char* format, std::time_t time);
std::string FormatNow(const char* format);
// The skeleton's date parser over a 260-byte copy of the text; always true.
bool ParseTime(const char* text, const char* format, std::tm* out);
// Seconds of the parsed local time; "%H:%M:%S" exactly is taken on today.
int64_t TimeToday(const char* text, const char* format);

// Paths. ProgramFolder ends in '/'.
std::string ProgramFolder();
std::string ModuleName();
// Up to and including the last '\', else the last '/', else "".
std::string FolderOf(std::string_view path);
std::string JoinPath(std::string_view folder, std::string_view name);
std::string ProgramPath(std::string_view name);
bool FileExists(const std::string& path);
// Creates the missing folders of the path's folder part. The root is never
// made (the leading '/', or a drive "X:\"), every other level is; false at
// the first that cannot be made.
bool MakeFolders(const std::string& path);

// Template expansion: a '%' that does not follow a backslash opens or closes
// a placeholder name (the backslash is copied); a closed name is replaced by
// lookup's value; a name still open at the end is written "%name".
std::string ExpandTemplate(std::string_view templ, const std::function<std::string(const std::string&)>& lookup);
// The placeholders of a single-leg and of a two-leg record; any other name
// is written back as "%name%".
std::string LegValue(const SingleLeg& leg, const std::string& name);
std::string PairValue(const TwoLeg& pair, const std::string& name);
// The default templates of a record's commodity type.
const char* DefaultTemplate(const SingleLeg& leg);
const char* DefaultTemplate(const TwoLeg& pair);
// The code of a record by its template (the default one when empty).
std::string LegCode(const SingleLeg& leg, std::string_view templ = {});
std::string PairCode(const TwoLeg& pair, std::string_view templ = {});
// sign^exchange^commodity^type^contract^strike^flag ('F' written for 'B').
std::string ContractKey(const SingleLeg& leg);

// The login's masked password in clear: the caller wipes the text after use
// (gateway::wipe).
template <size_t M>
std::string UnmaskPassword(const char (&masked)[M]);

}  // namespace xone

#include "GatewaySecrets.h"

template <size_t M>
std::string xone::UnmaskPassword(const char (&masked)[M]) {
  return gateway::unscramble(masked);
}
