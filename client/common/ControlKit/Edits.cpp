#include "Edits.h"

#include <algorithm>
#include <cwchar>

#include "MatchPattern.h"
#include "Painter.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace korvane::kit {
namespace {

std::wstring TextOf(const VCEdit* edit) {
  const unsigned n = edit->GetText(nullptr, 0);
  std::wstring text(n + 1, L'\0');
  edit->GetText(text.data(), n + 1);
  text.resize(n);
  return text;
}

int ReadInt(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// Ctrl (either one) and nothing else, as the base edit reads Ctrl+V.
bool CtrlOnly(unsigned short shift) { return (shift & 0x0C) != 0 && (shift & ~0x0C) == 0; }

}  // namespace

// ---- TEdit -------------------------------------------------------------------

TEdit::TEdit() = default;

void TEdit::Notify(int code) {
  if (Owner != nullptr && OnNotify != nullptr) OnNotify(Owner, this, code);
}

void TEdit::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  const std::wstring text = TextOf(this);
  if (text.empty() && !Prompt.empty() && !IsFocus()) {
    D3DCOLORVALUE back{}, tip{};
    GetBackColor(back, PromptBackNormal ? VC_STATUS_NORMAL : GetStatus());
    GetTipTextColor(tip);
    painter.FillRect({1, 1, w - 1, h - 1}, back);
    painter.DrawText(Prompt.c_str(), {4, 0, w, h}, tip, PromptFormat != nullptr ? PromptFormat : GetTxtFormat(), 0,
                     PromptVAlign);
  }
  if (Decoration == 1) {
    painter.DrawLine(0, h - 1, w, h - 1, LineColor, 2);
  } else if (Decoration == 3) {
    D3DCOLORVALUE back{}, colour{};
    GetBackColor(back, VC_STATUS_NORMAL);
    GetTextColor(colour, VC_STATUS_NORMAL);
    painter.FillRect({0, 0, w, h}, back);
    if (painter.MakeTriangle(MarkRect, 0)) {
      painter.FillPath(MarkColor);
      painter.StrokePath(MarkColor, 1);
    }
    VC_MARGIN m{};
    GetTextMargin(m);
    painter.DrawText(text.substr(0, 50).c_str(), {m.left, m.top, w - m.right, h - m.bottom}, colour, GetTxtFormat(), 0,
                     2);
  } else if (Decoration == 2 && hovered_ && !text.empty()) {
    // The link look: the text underlined while the mouse is over it.
    if (platform::gfx::TextLayout* layout = GetTxtLayout()) {
      platform::gfx::TextMetrics m;
      layout->GetMetrics(m);
      float x = 0, y = 0;
      GetPagePos(x, y);
      float dx = 0, dy = 0;
      CalcLayoutPos(dx, dy);
      const float base = y + dy + m.top + m.height;
      painter.DrawLine(x + dx + m.left, base, x + dx + m.left + m.width, base, GetTextColor(), 1);
    }
  }
}

char TEdit::SetText(const wchar_t* text) {
  const char changed = VCEdit::SetText(text);
  if (NotifySetTextWhileFocused && IsFocus()) Notify(0);
  return changed;
}

void TEdit::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  const unsigned char key = vkey;
  VCEdit::MsgKeyDown(vkey, flags);
  if (key == VK_BACK || key == VK_DELETE || (key == VK_RETURN && NotifyReturnKey)) Notify(key);
}

void TEdit::MsgKeyChar(wchar_t& ch) {
  const wchar_t c = ch;
  VCEdit::MsgKeyChar(ch);
  // Backspace and Return arrive as keys and as characters: told once, as keys.
  if (c >= 32 || (NotifyControlChars && c != 0 && c != 8 && c != 13)) Notify(c);
}

void TEdit::MsgMouseMove(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseMove(keys, x, y);
  hovered_ = true;
  if (Decoration == 2) RedrawLater();
}

void TEdit::MsgMouseLeave() {
  VCEdit::MsgMouseLeave();
  hovered_ = false;
  if (Decoration == 2) RedrawLater();
}

// ---- TNumberEdit -------------------------------------------------------------

bool NumberTextAccepted(const NumberRule& rule, const std::wstring& candidate) {
  std::string gbk = platform::FromWide(candidate);
  if (gbk.size() > 260) gbk.clear();
  std::string pattern = rule.AllowDecimal ? "^(\\d+)?(\\.)?(\\d+)?$" : "^(\\d+)?$";
  if (rule.AllowMinus) pattern.insert(1, "(-)?");
  if (!MatchPattern(pattern, gbk)) return false;
  if (rule.RangeCheck != 1) return true;
  // "." and an empty text read as 0; a leading minus is a negative number
  // still being typed, so "-" alone passes only where negatives may.
  const long long value = std::strtoll(gbk.c_str(), nullptr, 10);
  if (!gbk.empty() && gbk[0] == '-' && value == 0) return rule.MinValue < 0;
  return value >= rule.MinValue && value <= rule.MaxValue;
}

TNumberEdit::TNumberEdit() { Decoration = 0; }

NumberRule TNumberEdit::Rule() const {
  return {MaxValue, MinValue, TypedRangeCheck ? RangeCheck : 0, AllowMinus, AllowDecimal};
}

int TNumberEdit::Value() const { return ReadInt(TextOf(this)); }

void TNumberEdit::SetMinValue(int value) {
  MinValue = value;
  if (Value() < value) SetText(std::to_wstring(value).c_str());
}

std::wstring TNumberEdit::Candidate(const std::wstring& insert) const {
  std::wstring text = TextOf(this);
  unsigned anchor = 0;
  int length = 0;
  GetSelect(anchor, length);
  const long long n = static_cast<long long>(text.size());
  const long long a = std::min<long long>(anchor, n);
  const long long lo = std::clamp<long long>(std::min<long long>(a, a + length), 0, n);
  const long long hi = std::clamp<long long>(std::max<long long>(a, a + length), 0, n);
  text.replace(std::size_t(lo), std::size_t(hi - lo), insert);
  return text;
}

bool TNumberEdit::AllSelected() const {
  unsigned anchor = 0;
  int length = 0;
  GetSelect(anchor, length);
  const long long n = GetText(nullptr, 0);
  const long long a = anchor, c = static_cast<long long>(anchor) + length;
  return n > 0 && std::min(a, c) == 0 && std::max(a, c) == n;
}

void TNumberEdit::MsgKeyChar(wchar_t& ch) {
  const wchar_t c = ch;
  const bool considered = (c >= L'0' && c <= L'9') || (c == L'-' && AllowMinus) || (c == L'.' && AllowDecimal);
  if (!considered || !NumberTextAccepted(Rule(), Candidate(std::wstring(1, c)))) {
    ch = 0;
    return;
  }
  VCEdit::MsgKeyChar(ch);
  Notify(c);
  if (NotifyAcceptedTwice) Notify(c);
}

void TNumberEdit::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // A paste is one candidate: taken whole or not at all.
  if (vkey == 'V' && CtrlOnly(GetShiftState()) && GetPasteEnable() && !GetReadOnly()) {
    std::wstring clip;
    if (platform::window::GetClipboardText(clip) && !NumberTextAccepted(Rule(), Candidate(clip))) {
      vkey = 0;
      if (OnPasteRefused != nullptr) OnPasteRefused(PasteOwner, this);
      return;
    }
  }
  const unsigned char key = vkey;
  VCEdit::MsgKeyDown(vkey, flags);
  if (key == VK_RETURN && NotifyReturnKey) Notify(key);
  if (key != VK_BACK && key != VK_DELETE) return;
  Notify(key);
  if (KeepNonEmpty && GetText(nullptr, 0) == 0 && (Decoration == 0 || Decoration == 1)) {
    SetText(std::to_wstring(MinValue).c_str());
    SelectAll();
  }
}

void TNumberEdit::MsgMouseWheel(unsigned short keys, short delta) {
  if (WheelOwner != nullptr) {
    if (OnWheel != nullptr) OnWheel(WheelOwner, this, keys, delta);
    return;
  }
  long long v = Value();
  if (delta > 0) {
    v = std::min<long long>(MaxValue, v + Step);
  } else {
    v -= Step;
    if (v < MinValue && (RangeCheck == 1 || RangeCheck == 3)) v = MinValue;
  }
  SetText(std::to_wstring(v).c_str());
  Notify(32);
}

void TNumberEdit::MsgMouseDown(unsigned short keys, int x, int y) {
  if (!SelectAllOnFocus) {
    TEdit::MsgMouseDown(keys, x, y);
    return;
  }
  if (!AllSelected()) SelectAll();
}

void TNumberEdit::MsgSetFocus() {
  VCEdit::MsgSetFocus();
  if (SelectAllOnFocus) SelectAll();
}

// ---- CFEditCtrl --------------------------------------------------------------

void CFEditCtrl::Changed() {
  if (Spi == nullptr) return;
  std::wstring text = TextOf(this);
  if (text.size() > 100) text.resize(100);
  Spi->OnTextChange(this, text.c_str());
}

char CFEditCtrl::SetText(const wchar_t* text) {
  const char changed = VCEdit::SetText(text);
  Changed();
  return changed;
}

void CFEditCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  if (!AllowDelete && (vkey == VK_BACK || vkey == VK_DELETE)) return;
  if (!AllowArrows && (vkey == VK_LEFT || vkey == VK_RIGHT)) return;
  VCEdit::MsgKeyDown(vkey, flags);
  Changed();
}

void CFEditCtrl::MsgKeyChar(wchar_t& ch) {
  if (InputEnabled == 0 || ch == 0) return;
  VCEdit::MsgKeyChar(ch);
  Changed();
}

}  // namespace korvane::kit
