// Small routines the login's parts share: the message box, the browser,
// text conversions, company initials, splitting, masking of user ids, the
// number check of edits, padding and the configuration tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class VLForm;

namespace logindesk {

// FuncPanels' message box centred on the display under the mouse; 1
// without FuncPanels (nothing shown).
int ShowMessageBox(VLForm* owner, const std::wstring& title, const std::wstring& text, int style);
// Opens an http, https or file address in the desktop's browser (the one
// platform opener); false when refused or the opener cannot start.
bool OpenUrl(const std::wstring& address);

// GBK text of code page `codePage` converted in place to GBK (Big5 read
// for 936 under language 1028), cut to size - 1 bytes; a text that needs
// more than 1024 units or bytes gives an empty result.
bool ToGbk(char* buffer, std::size_t size, unsigned codePage);
// Traditional characters of GBK text mapped to simplified ones.
std::string ToSimplified(std::string_view gbk);
// The initial letters of GBK text (at most 50): GB2312 characters by the
// initials table, printable ASCII as itself upper-cased, one leading '*'
// skipped; traditional text is simplified first under language 1028.
std::string Initials(std::string_view gbk);
// The table's letter for GB2312 row and column (0..93 each), ' ' for none.
char InitialOf(int row, int column);

std::vector<std::string> Split(std::string_view text, char delimiter);
std::vector<std::string> SplitAny(std::string_view text, std::string_view delimiters);
std::wstring MaskUserId(std::wstring_view text);
bool IsNumberText(std::wstring_view text, bool integerOnly, bool negativeAllowed);
std::wstring PadNumber(const wchar_t* text);
bool IsCertificateKind(std::string_view text);
// The configuration switch "LoginDesk.MutilAcc" of ClientLink: allowed when
// its bytes 51 and 52 are both zero, or when there is no such switch.
bool IsMultiAccountAllowed();

}  // namespace logindesk
