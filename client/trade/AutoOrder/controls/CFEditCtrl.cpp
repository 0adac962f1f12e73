/*
 * Judges a keystroke before VCEdit sees it, so a refused one leaves the text as it was and sends
 * no notice. An accepted one goes to VCEdit first and the text is then read back, so the spi hears
 * the result rather than the key. With the number check on, the judgement is made on the text the
 * key would produce. SetText bypasses the input mode altogether.
 */
#include "CFEditCtrl.h"

#include <algorithm>

#include "Numbers.h"
#include "Texts.h"

namespace autoorder {

namespace {

constexpr unsigned char kEditBack = 0x08, kEditDelete = 0x2E, kEditLeft = 0x25, kEditRight = 0x27;
constexpr unsigned kCandidateRoom = 259;  // of the current text, for the number check
constexpr unsigned kNoticeRoom = 100;     // of the text handed to the spi

bool IsAsciiDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }
bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

std::wstring ReadText(const VCEdit& edit, unsigned room) {
  std::wstring buf(room + 1, L'\0');
  const unsigned n = edit.GetText(buf.data(), room + 1);
  buf.resize(std::min(n, room));
  return buf;
}

}  // namespace

// A selection made leftwards has a negative length, hence the swap: "12.5" with anchor 3, length
// -2 and '7' replaces positions 1 to 3 and gives "175". Both ends are clamped, as the text read
// may be shorter than the selection says.
std::wstring EditCandidate(const std::wstring& text, unsigned anchor, int length, wchar_t ch) {
  const std::int64_t size = std::int64_t(text.size());
  std::int64_t a = std::min<std::int64_t>(anchor, size);
  std::int64_t b = std::clamp<std::int64_t>(a + length, 0, size);
  if (a > b) std::swap(a, b);
  return text.substr(0, size_t(a)) + ch + text.substr(size_t(b));
}

bool EditModeAccepts(std::uint32_t mode, const std::wstring& text, unsigned anchor, int length, wchar_t ch) {
  if (mode == 0) return true;
  // In this branch the letter, plus, bracket and space bits count for nothing; the check bit alone
  // refuses every character.
  if (mode & kEditNumberCheck) {
    const bool allowed = (IsAsciiDigit(ch) && (mode & kEditDigits)) || (ch == L'-' && (mode & kEditMinus)) ||
                         (ch == L'.' && (mode & kEditPoint));
    if (!allowed) return false;
    return IsNumberText(WStringToGbk(EditCandidate(text, anchor, length, ch)), (mode & kEditPoint) == 0,
                        (mode & kEditMinus) != 0);
  }
  if (IsAsciiDigit(ch)) return mode & kEditDigits;
  switch (ch) {
    case L'.': return mode & kEditPoint;
    case L'-': return mode & kEditMinus;
    case L'+': return mode & kEditPlus;
    case L'*':
    case L'/': return mode & kEditMulDiv;
    case L'(':
    case L')': return mode & kEditParens;
    case L' ': return mode & kEditSpace;
    default: return IsAsciiLetter(ch) && (mode & kEditLetters);
  }
}

CFEditCtrl::CFEditCtrl(IEditCtrlSpi* spi) : spi_(spi) {}
CFEditCtrl::~CFEditCtrl() = default;

// An OnEditChange handler that calls SetText on the same edit comes straight back here, so it
// needs its own stop.
char CFEditCtrl::SetText(const wchar_t* text) {
  const char result = VCEdit::SetText(text);
  if (spi_) spi_->OnEditChange(this, text ? text : L"");
  return result;
}

void CFEditCtrl::NotifyChange() {
  if (spi_ == nullptr) return;
  const std::wstring text = ReadText(*this, kNoticeRoom);
  spi_->OnEditChange(this, text.c_str());
}

void CFEditCtrl::MsgKeyChar(wchar_t& ch) {
  if (mode_ != 0) {
    unsigned anchor = 0;
    int length = 0;
    GetSelect(anchor, length);
    if (!EditModeAccepts(mode_, ReadText(*this, kCandidateRoom), anchor, length, ch)) return;
  }
  if (ch != 0) VCEdit::MsgKeyChar(ch);
  NotifyChange();
}

void CFEditCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // Taken before the base call, which gets vkey by reference.
  const bool deleting = vkey == kEditDelete || vkey == kEditBack;
  if (!deleteEnabled_ && deleting) return;
  if (!arrowsEnabled_ && (vkey == kEditLeft || vkey == kEditRight)) return;
  VCEdit::MsgKeyDown(vkey, flags);
  if (deleting) NotifyChange();
}

}  // namespace autoorder
