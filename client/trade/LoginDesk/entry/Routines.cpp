/*
 * Holds stateless helpers that take what context they need from LoginGlobals: the language id
 * decides how Chinese text is read, and the FuncPanels and ClientLink pointers may be null, in
 * which case a default answer is returned. Initials builds on ToSimplified and InitialOf, walking
 * GBK bytes and looking letters up in a fixed table. The others work on their arguments alone,
 * apart from the log line OpenUrl writes on failure.
 */
#include "Routines.h"

#include <cstring>

#include "Gb2312Initials.h"
#include "Globals.h"
#include "MatchPattern.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/Codepage.h"
#include "platform/OpenUrl.h"
#include "platform/TraditionalChinese.h"
#include "platform/window/Window.h"

namespace logindesk {

int ShowMessageBox(VLForm* owner, const std::wstring& title, const std::wstring& text, int style) {
  korvane::IFuncFactory* panels = GetLoginGlobals().funcPanels;
  if (panels == nullptr) return 1;
  korvane::TMessageBox* box = panels->GetMessageBox();
  if (box == nullptr) return 1;
  POINT centre{};
  POINT mouse{};
  // The display is chosen by the mouse position, not by the owner window. If no display holds the
  // mouse the first one is used, and with no display at all the centre stays at 0,0.
  platform::window::GetCursorPos(mouse);
  const std::vector<platform::window::MonitorInfo> monitors = platform::window::GetMonitors();
  int index = platform::window::MonitorFromPoint(mouse);
  if (index < 0 && !monitors.empty()) index = 0;
  if (index >= 0 && index < static_cast<int>(monitors.size())) {
    const platform::window::MonitorInfo& m = monitors[static_cast<std::size_t>(index)];
    // Monitor bounds are scaled down to 96 dpi units. A display from 0 to 3840 at 192 dpi gives fx
    // 0.5 and a centre x of 1920 * 0.5 = 960. At 96 dpi or below the factor stays 1.
    const float fx = m.dpiX > 96 ? 96.0f / m.dpiX : 1.0f, fy = m.dpiY > 96 ? 96.0f / m.dpiY : 1.0f;
    centre.x = static_cast<int>((m.monitor.left + m.monitor.right) / 2 * fx);
    centre.y = static_cast<int>((m.monitor.top + m.monitor.bottom) / 2 * fy);
  }
  return box->Show(owner, text.c_str(), title.c_str(), &centre, style, nullptr, 0);
}

bool OpenUrl(const std::wstring& address) {
  std::string error;
  if (platform::OpenUrl(platform::FromWide(address, platform::kCodePageUtf8), &error)) return true;
  WriteLogLineA("[OpenUrl] " + error + "\n");
  return false;
}

bool ToGbk(char* buffer, std::size_t size, unsigned codePage) {
  if (buffer == nullptr || size == 0) return true;
  if (codePage == platform::kCodePageGbk && GetLoginGlobals().languageId == 1028) codePage = platform::kCodePageBig5;
  // strnlen stops at size, so a buffer filled without a terminator is not read past its end.
  const std::size_t length = strnlen(buffer, size);
  std::wstring wide = platform::ToWide(std::string_view(buffer, length), codePage);
  std::string gbk = wide.size() <= 1024 ? platform::FromWide(wide, platform::kCodePageGbk) : std::string();
  if (gbk.size() > 1024) gbk.clear();
  // One byte is kept back for the terminator. An over-long text arrives here as an empty string,
  // so n is 0 and the buffer becomes "".
  const std::size_t n = std::min(gbk.size(), size - 1);
  std::memcpy(buffer, gbk.data(), n);
  buffer[n] = 0;
  return true;
}

std::string ToSimplified(std::string_view gbk) { return platform::TraditionalToSimplified(gbk); }

char InitialOf(int row, int column) {
  using namespace korvane::common;
  // The table is one flat run of rows, so an unchecked column would land in a neighbouring row
  // instead of failing.
  if (row < 0 || row >= kInitialsRows || column < 0 || column >= kInitialsColumns) return ' ';
  return kLoginInitials[row * kInitialsColumns + column];
}

std::string Initials(std::string_view gbk) {
  // Fixed-size fields may carry bytes after their terminator, so the text ends at the first NUL;
  // without one, substr takes it whole.
  std::string text(gbk.substr(0, gbk.find('\0')));
  if (GetLoginGlobals().languageId == 1028) text = ToSimplified(text);
  std::size_t i = 0;
  if (!text.empty() && text[0] == '*') i = 1;
  std::string out;
  while (i < text.size() && out.size() < 50) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Both bytes from 0xA1 to 0xFE make a GB2312 character, and subtracting 0xA1 gives zero-based
    // indexes: bytes B0 A1 are row 15, column 0.
    if (c >= 0xA1 && c <= 0xFE && i + 1 < text.size()) {
      const unsigned char d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0xA1 && d <= 0xFE) {
        out.push_back(InitialOf(c - 0xA1, d - 0xA1));
        i += 2;
        continue;
      }
    }
    // The second byte of such a character can be an ASCII value, as in 81 41, so both are skipped;
    // otherwise the 41 would come out as a stray 'A'.
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {  // another two-byte GBK character: nothing
      i += 2;
      continue;
    }
    // Spaces and control bytes add nothing, nor does a lead byte left alone at the end of the
    // text.
    if (c >= 0x21 && c <= 0x7E) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
    ++i;
  }
  return out;
}

// Empty pieces are kept, so field positions hold: "a||b" gives "a", "", "b", a trailing delimiter
// adds a last empty piece, and an empty text gives one empty piece.
std::vector<std::string> Split(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(delimiter, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Unlike Split, nothing is added after a final delimiter: "a,b," gives "a" and "b", and an empty
// text gives no pieces. Empty pieces between delimiters are kept.
std::vector<std::string> SplitAny(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (delimiters.find(text[i]) != std::string_view::npos) {
      pieces.push_back(piece);
      piece.clear();
      continue;
    }
    piece.push_back(text[i]);
    if (i + 1 == text.size()) pieces.push_back(piece);
  }
  return pieces;
}

std::wstring MaskUserId(std::wstring_view text) {
  const std::size_t at = text.find(L'@');
  const std::wstring_view local = text.substr(0, at);
  const std::wstring_view rest = at == std::wstring_view::npos ? std::wstring_view() : text.substr(at);
  const std::size_t n = local.size();
  if (n <= 3) return std::wstring(text);
  // From seven characters on, exactly three are hidden: "abcdefghij" keeps 10 - 5 = 5 and gives
  // "abcde***ij". Only the part before '@' counts towards the length, and the rest is appended
  // unchanged.
  const std::size_t keep = n >= 7 ? n - 5 : 2;
  std::wstring out(local.substr(0, keep));
  out += L"***";
  out += local.substr(n - 2);
  out += rest;
  return out;
}

// Each part of the pattern is optional, so the empty text passes, and so do half-typed values such
// as "12." or, with negatives allowed, "-". The sign group goes in at index 1, just behind the
// '^'.
bool IsNumberText(std::wstring_view text, bool integerOnly, bool negativeAllowed) {
  std::wstring pattern = integerOnly ? L"^(\\d+)?$" : L"^(\\d+)?(\\.)?(\\d+)?$";
  if (negativeAllowed) pattern.insert(1, L"(-)?");
  return korvane::kit::MatchPattern(std::wstring_view(pattern), text);
}

// Pads with zeros on the left to 12 characters: "123" becomes "000000000123". Longer text is
// returned whole, and null gives an empty string.
std::wstring PadNumber(const wchar_t* text) {
  if (text == nullptr) return {};
  std::wstring out(text);
  if (out.size() < 12) out.insert(0, 12 - out.size(), L'0');
  return out;
}

// The match is exact and case-sensitive.
bool IsCertificateKind(std::string_view text) {
  static const char* const kKinds[] = {"smi",  "smk",  "sms",  "geer",   "xasj",   "gmsmk",
                                       "gmsms", "smi6", "smk6", "sms6", "gmsmk6", "gmsms6"};
  for (const char* kind : kKinds)
    if (text == kind) return true;
  return false;
}

bool IsMultiAccountAllowed() {
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  if (link == nullptr) return true;
  korvane::TConfigSwitch found{};
  // Any answer other than exactly one switch counts as no switch, which allows multiple accounts.
  if (link->GetConfigSwitches("LoginDesk.MutilAcc", &found, 1, false) != 1) return true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&found);
  return bytes[51] == 0 && bytes[52] == 0;
}

}  // namespace logindesk
