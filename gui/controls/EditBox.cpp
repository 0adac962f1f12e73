// VCEdit: construction, the text and selection model, typing, the editing
// and movement keys, the clipboard and the mouse.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "EditState.h"
#include "TextUtil.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;

namespace {

// A zero character stands for the position past the end in GetSpacePos and must not count as a
// separator.
bool IsSeparatorChar(wchar_t c) { return c != 0 && (std::iswspace(wint_t(c)) || std::iswpunct(wint_t(c))); }

// Copies as much as fits and terminates it: "hello" into a buffer of 4 gives "hel". A null buffer
// is left alone, and any other must have room for at least one character, since the terminator is
// written before size is looked at.
void CopyOut(const std::wstring& text, wchar_t* buf, unsigned size) {
  if (!buf) return;
  buf[0] = 0;
  if (size < 2 || text.empty()) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::wmemcpy(buf, text.data(), n);
  buf[n] = 0;
}

}  // namespace

VCEdit::VCEdit() : edit_(new VCEditState()) {
  VCEditState* e = edit_;
  e->sink.edit = this;
  // The bars first: every later setting reads the page through them.
  auto scroll = static_cast<void (VCCallback::*)(void*, char, float)>(&Sink::Scroll);
  // The handler is cast to a member of the callback base, which holds because the object
  // registered with it is the Sink that defines it.
  for (VCScrollBar** bar : {&e->vbar, &e->hbar}) {
    *bar = new VCScrollBar();
    (*bar)->Hide();
    (*bar)->SetOnScroll(&e->sink, scroll);
    AddChild(*bar);
  }
  e->vbar->SetScrollInfo(1, 0, 0, 0);
  e->hbar->SetScrollInfo(0, 0, 0, 0);
  SetHAlign(VC_H_ALIGN_LEFT);
  SetTextMargin({2, 1, 1, 1});
  const D3DCOLORVALUE grey{0.25f, 0.25f, 0.25f, 1}, blue{0, 0.48f, 0.8f, 1};
  SetFrameColor(grey, VC_STATUS_NORMAL);
  SetFrameColor(grey, VC_STATUS_DISABLE);
  SetFrameColor(blue, VC_STATUS_HOVER);
  SetFrameColor(blue, VC_STATUS_DOWN);
  const D3DCOLORVALUE black{0, 0, 0, 1};
  SetBackColor(black, VC_STATUS_NORMAL);
  SetBackColor(black, VC_STATUS_HOVER);
  SetBackColor(black, VC_STATUS_DOWN);
  SetBackColor({0.15f, 0.15f, 0.15f, 1}, VC_STATUS_DISABLE);
  const D3DCOLORVALUE light{0.85f, 0.85f, 0.85f, 1};
  SetTextColor(light, VC_STATUS_NORMAL);
  SetTextColor(light, VC_STATUS_HOVER);
  SetTextColor(light, VC_STATUS_DOWN);
  SetTextColor({0.4f, 0.4f, 0.4f, 1}, VC_STATUS_DISABLE);

  e->caretTimer.SetOnTimer(&e->sink, static_cast<VCOnNotify>(&Sink::Tick));
  VLCtrl::SetImmEnable(0);
  VCBaseCtrl::SetTabStop(1);
}

VCEdit::~VCEdit() {
  VCEditState* e = edit_;
  // Stops the blinking before the state its handler works on is freed.
  e->caretTimer.SetTimer(0);
  // Gives the input method back the open state recorded when it was detached. The window is looked
  // up by id rather than kept as a pointer, so one that has gone meanwhile is simply skipped.
  if (e->imeDetached) {
    if (platform::window::Window* w = platform::window::FindWindowById(e->imeWindowId))
      w->SetImeOpen(e->imeWasOpen != 0);
  }
  // The bars are children of this control, so they are taken out of the child list before being
  // deleted.
  ClearChilds();
  delete e->vbar;
  delete e->hbar;
  delete e;
  edit_ = nullptr;
}

// ---- Colours and flags ---------------------------------------------------------------

void VCEdit::SetSelBackColor(const D3DCOLORVALUE& c) {
  // An unchanged colour costs no redraw.
  if (vorn::SameColor(edit_->selBack, c)) return;
  edit_->selBack = c;
  Redraw();
}
void VCEdit::GetSelBackColor(D3DCOLORVALUE& c) const { c = edit_->selBack; }

void VCEdit::SetSelTextColor(const D3DCOLORVALUE& c) {
  if (vorn::SameColor(edit_->selText, c)) return;
  edit_->selText = c;
  Redraw();
}
void VCEdit::GetSelTextColor(D3DCOLORVALUE& c) const { c = edit_->selText; }

void VCEdit::SetTipTextColor(const D3DCOLORVALUE& c) {
  if (vorn::SameColor(edit_->tipColor, c)) return;
  edit_->tipColor = c;
  Redraw();
}
void VCEdit::GetTipTextColor(D3DCOLORVALUE& c) const { c = edit_->tipColor; }

void VCEdit::SetReadOnly(char readOnly) { edit_->readOnly = uint8_t(readOnly); }
char VCEdit::GetReadOnly() const { return char(edit_->readOnly); }
void VCEdit::SetAutoSel(char on) { edit_->autoSel = uint8_t(on); }
char VCEdit::GetAutoSel() const { return char(edit_->autoSel); }
void VCEdit::SetSwitchInputMode(char on) { edit_->switchInputMode = uint8_t(on); }
char VCEdit::GetSwitchInputMode() const { return char(edit_->switchInputMode); }
char VCEdit::GetInsertMode() const { return char(edit_->insertMode); }
void VCEdit::SetCaretColor(const D3DCOLORVALUE& c) { edit_->caretColor = c; }
void VCEdit::GetCaretColor(D3DCOLORVALUE& c) const { c = edit_->caretColor; }
void VCEdit::SetPasteEnable(char on) { edit_->pasteEnabled = uint8_t(on); }
char VCEdit::GetPasteEnable() const { return char(edit_->pasteEnabled); }
unsigned VCEdit::GetMaxLength() const { return edit_->maxLength; }
VC_CHAR_CASE VCEdit::GetCharCase() const { return edit_->charCase; }
char VCEdit::GetMultilineMode() const { return char(edit_->multiline); }
wchar_t VCEdit::GetPasswordChar() const { return edit_->passwordChar; }
VCScrollBar* VCEdit::GetScrollBar(char vertical) const { return vertical ? edit_->vbar : edit_->hbar; }

// ---- Text ------------------------------------------------------------------------------

namespace {

// The text the box edits: the real text behind a password mask, else the
// panel's own.
std::wstring CurrentText(const VCEdit* edit) {
  // The first call asks for the length alone, the second fills a buffer with one extra place for
  // the terminator, which the resize then drops.
  unsigned n = edit->GetText(nullptr, 0);
  std::wstring text(n + 1, L'\0');
  edit->GetText(text.data(), n + 1);
  text.resize(n);
  return text;
}

}  // namespace

unsigned VCEdit::GetText(wchar_t* buf, unsigned size) const {
  // Under a mask the panel holds mask characters, so both the text and its length come from
  // realText. A null buffer just asks for the length.
  if (edit_->passwordChar) {
    if (buf) {
      buf[0] = 0;
      if (size > 1) edit_->realText.CopyTo(buf, size);
    }
    return edit_->realText.GetLength();
  }
  return VCPanel::GetText(buf, size);
}

// The path by which edits and setting changes reach the panel. It applies the limits in order,
// length, first line break, case and mask, then pulls the selection back into the new text.
// Callers that want a particular caret set it afterwards, and must allow for the text having come
// out shorter than they passed.
void VCEdit::InnerSetText(const wchar_t* text) {
  VCEditState* e = edit_;
  std::wstring t = text ? text : L"";
  // A limit of 0 means no limit. The cut comes before the line-break cut: with a limit of 5, a
  // single-line box turns "ab\ncdef" into "ab\ncd" and then into "ab".
  if (e->maxLength != 0 && t.size() > e->maxLength) t.resize(e->maxLength);
  if (!e->multiline) {
    size_t br = t.find_first_of(L"\r\n");
    if (br != std::wstring::npos) t.resize(br);
  }
  if (e->charCase == VC_CHAR_CASE_UPPER) {
    for (wchar_t& c : t) c = wchar_t(std::towupper(wint_t(c)));
  } else if (e->charCase == VC_CHAR_CASE_LOWER) {
    for (wchar_t& c : t) c = wchar_t(std::towlower(wint_t(c)));
  }
  if (e->passwordChar) {
    // The real text is stored first; then t becomes a mask of the same length, so that text
    // positions mean the same in both.
    e->realText.Assign(t.c_str());
    t.assign(t.size(), e->passwordChar);
  }
  if (VCPanel::SetText(t.c_str())) UpdateScroll();
  const int64_t n = int64_t(t.size());
  // Anchor and caret are clamped separately. With anchor 2 and length 6, a new text of 5
  // characters leaves the anchor at 2 and cuts the length to 3.
  if (e->anchor > n) e->anchor = uint32_t(n);
  int64_t caret = int64_t(e->anchor) + e->length;
  if (caret < 0) e->length = -int32_t(e->anchor);
  if (caret > n) e->length = int32_t(n - e->anchor);
}

namespace {

// The qualified calls go round the overridden GetText, so under a password mask this yields the
// mask characters and not the real text.
std::wstring ShownText(const VCPanel* panel) {
  unsigned n = panel->VCPanel::GetText(nullptr, 0);
  std::wstring text(n + 1, L'\0');
  panel->VCPanel::GetText(text.data(), n + 1);
  text.resize(n);
  return text;
}

}  // namespace

char VCEdit::SetText(const wchar_t* text) {
  const wchar_t* given = text ? text : L"";
  const unsigned previousLength = GetText(nullptr, 0);
  const std::wstring shown = ShownText(this);
  InnerSetText(given);
  // The selection is reset when the displayed text changed and the given text differs in length
  // from the old one. Replacing "abc" with "xyz" keeps the caret, while "abcd" sends it to 0. The
  // length compared is that of the argument, before any cutting.
  if (ShownText(this) != shown && std::wcslen(given) != previousLength) {
    edit_->anchor = 0;
    edit_->length = 0;
  }
  return 1;
}

void VCEdit::SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT weight) {
  VCPanel::SetFont(family, size, weight);
}

void VCEdit::SetTipText(const wchar_t* text) {
  const wchar_t* t = text ? text : L"";
  size_t n = std::wcslen(t);
  if (edit_->tipText.GetLength() == n && (n == 0 || std::wmemcmp(edit_->tipText.GetText(), t, n) == 0)) return;
  edit_->tipText.Assign(t);
  UpdateTipTxtLayout();
  Redraw();
}

unsigned VCEdit::GetTipText(wchar_t* buf, unsigned size) const {
  if (buf) {
    buf[0] = 0;
    if (size > 1) edit_->tipText.CopyTo(buf, size);
  }
  return edit_->tipText.GetLength();
}

void VCEdit::UpdateTipTxtLayout() {
  gfx::TextFormat* format = GetTxtFormat();
  // Without a text format no layout can be made, and the previous one stays.
  if (!format) return;
  float w, h;
  GetPageSize(w, h);
  const wchar_t* tip = edit_->tipText.GetText();
  edit_->tipLayout = std::make_unique<gfx::TextLayout>(tip ? tip : L"", *format, w, h);
}

void VCEdit::SetMaxLength(unsigned n) {
  if (edit_->maxLength == n) return;
  edit_->maxLength = n;
  // Passing the present text through InnerSetText again cuts it to the new limit; raising the
  // limit brings nothing back.
  if (n != 0 && GetText(nullptr, 0) > n) InnerSetText(CurrentText(this).c_str());
}

void VCEdit::SetCharCase(VC_CHAR_CASE charCase) {
  if (edit_->charCase == charCase) return;
  edit_->charCase = charCase;
  // Existing text is converted as well. The original case is not kept, so going back to another
  // setting does not restore it.
  if (GetText(nullptr, 0) > 0) InnerSetText(CurrentText(this).c_str());
}

void VCEdit::SetMultilineMode(char multiline) {
  if (edit_->multiline == uint8_t(multiline ? 1 : 0)) return;
  edit_->multiline = multiline ? 1 : 0;
  // Leaving multi-line mode drops everything from the first line break on.
  if (!multiline && GetText(nullptr, 0) > 0) InnerSetText(CurrentText(this).c_str());
  UpdateAutoShowScroll();
}

void VCEdit::SetPasswordChar(wchar_t c) {
  VLCtrl::SetImmEnable(0);
  VCEditState* e = edit_;
  if (e->passwordChar == c) return;
  if (GetText(nullptr, 0) == 0) {
    e->passwordChar = c;
    return;
  }
  // The text must be read before passwordChar changes, because GetText uses that field to choose
  // between realText and the panel. Storing it again then masks it, or puts the plain text back
  // into the panel when the mask is removed.
  std::wstring text = CurrentText(this);
  e->passwordChar = c;
  if (!c) e->realText.Assign(L"");
  InnerSetText(text.c_str());
}

void VCEdit::SetWordWarp(char wrap) {
  VCPanel::SetWordWarp(wrap);
  UpdateAutoShowScroll();
}

// ---- Selection ---------------------------------------------------------------------------

void VCEdit::SetSelect(unsigned anchor, int length) {
  // Both ends are kept within the text, so that every operation can trust them.
  const int64_t n = GetText(nullptr, 0);
  // With 5 characters, anchor 3 and length 10 become 3 and 2, while anchor 3 and length -10 become
  // 3 and -3. The sums are done in 64 bits so that extreme arguments cannot wrap.
  int64_t a = std::min<int64_t>(anchor, n);
  int64_t caret = std::clamp<int64_t>(a + int64_t(length), 0, n);
  edit_->anchor = uint32_t(a);
  edit_->length = int32_t(caret - a);
  UpdateScrollPos();
}

// The caret stands at anchor plus length. The length is signed: negative when the selection runs
// backwards from the anchor, and 0 when there is just a caret.
void VCEdit::GetSelect(unsigned& anchor, int& length) const {
  anchor = edit_->anchor;
  length = edit_->length;
}

void VCEdit::SelectAll() {
  edit_->anchor = 0;
  edit_->length = int32_t(GetText(nullptr, 0));
  UpdateScrollPos();
}

void VCEdit::GetSelectText(wchar_t* buf, unsigned size) const {
  if (!buf || size == 0) return;
  std::wstring text = CurrentText(this);
  // A backward selection has its caret below the anchor, so the ends are put in order before
  // cutting.
  int64_t a = edit_->anchor, c = a + edit_->length;
  size_t lo = size_t(std::clamp<int64_t>(std::min(a, c), 0, int64_t(text.size())));
  size_t hi = size_t(std::clamp<int64_t>(std::max(a, c), 0, int64_t(text.size())));
  CopyOut(text.substr(lo, hi - lo), buf, size);
}

// Finds the next word boundary from the caret by skipping separators and then a word. Both
// directions stop at ends of words: in "one two" going forward from 0 gives 3 and then 7, going
// back from 7 gives 3 and then 0.
unsigned VCEdit::GetSpacePos(char forward) const {
  std::wstring text = CurrentText(this);
  const unsigned n = unsigned(text.size());
  int64_t start = int64_t(edit_->anchor) + edit_->length;
  unsigned p = unsigned(std::clamp<int64_t>(start, 0, n));
  auto at = [&](unsigned i) { return i < n ? text[i] : L'\0'; };
  if (forward) {
    while (p < n && IsSeparatorChar(at(p))) ++p;
    while (p < n && !IsSeparatorChar(at(p))) ++p;
    return p;
  }
  if (p == 0) return 0;
  while (p != 0 && IsSeparatorChar(at(p))) --p;
  while (p != 0 && !IsSeparatorChar(at(p))) --p;
  return p;
}

// Selects the run between spaces or line feeds around the anchor; other punctuation does not
// divide it, unlike in GetSpacePos. In "one two" an anchor of 5 selects 4 to 7, and an anchor on
// the space at 3 selects "one".
void VCEdit::SelectPart() {
  std::wstring text = CurrentText(this);
  const size_t n = text.size();
  size_t a = std::min<size_t>(edit_->anchor, n);
  size_t start = 0;
  for (size_t i = a; i > 0; --i) {
    if (text[i - 1] == L' ' || text[i - 1] == L'\n') {
      start = i;
      break;
    }
  }
  size_t end = n;
  for (size_t i = a; i < n; ++i) {
    if (text[i] == L' ' || text[i] == L'\n') {
      end = i;
      break;
    }
  }
  edit_->anchor = uint32_t(start);
  edit_->length = int32_t(end - start);
  UpdateScrollPos();
}

// ---- Typing and deleting -----------------------------------------------------------------

void VCEdit::MsgKeyChar(wchar_t& ch) {
  VCEditState* e = edit_;
  if (e->readOnly || ch == 0) return;
  std::wstring text = CurrentText(this);
  // At the limit a character is accepted only if there is a selection for it to replace.
  if (e->maxLength != 0 && text.size() >= e->maxLength && e->length == 0) return;
  if (!e->multiline && (ch == 13 || ch == 10)) return;
  const int64_t n = int64_t(text.size());
  int64_t len = std::clamp<int64_t>(e->length, -n, n);
  int64_t a = std::min<int64_t>(e->anchor, n);
  // A selection is replaced by the character whatever the insert mode. Overwriting needs a
  // character at the caret, so at the end of the text it turns into an insertion.
  if (len != 0) {
    int64_t lo = std::clamp<int64_t>(std::min(a, a + len), 0, n);
    int64_t hi = std::clamp<int64_t>(std::max(a, a + len), 0, n);
    text.replace(size_t(lo), size_t(hi - lo), 1, ch);
    a = lo;
  } else if (!e->insertMode && a < n) {
    text[size_t(a)] = ch;
  } else {
    text.insert(size_t(a), 1, ch);
  }
  InnerSetText(text.c_str());
  // Set after InnerSetText, and held to the length actually stored.
  e->anchor = uint32_t(std::min<int64_t>(a + 1, GetText(nullptr, 0)));
  e->length = 0;
  UpdateScrollPos();
}

void VCEdit::DoBackDel(char backspace, unsigned short shift) {
  VCEditState* e = edit_;
  // Modifier bits outside 0x0C cancel the key; those within it select deletion by word below.
  if (e->readOnly || (shift & ~0x0Cu)) return;
  std::wstring text = CurrentText(this);
  const int64_t n = int64_t(text.size());
  const int64_t a = std::min<int64_t>(e->anchor, n);
  int64_t caret;
  if (e->length != 0) {
    int64_t lo = std::clamp<int64_t>(std::min(a, a + e->length), 0, n);
    int64_t hi = std::clamp<int64_t>(std::max(a, a + e->length), 0, n);
    text.erase(size_t(lo), size_t(hi - lo));
    caret = lo;
  } else {
    if (backspace && a == 0) return;
    if (!backspace && a >= n) return;
    if (!(shift & 0x0C)) {
      caret = backspace ? a - 1 : a;
      text.erase(size_t(caret), 1);
    } else {
      // Deletes up to the word boundary: in "one two", backspace from 7 finds 3 and leaves "one",
      // delete from 0 also finds 3 and leaves " two".
      int64_t target = GetSpacePos(backspace ? 0 : 1);
      if (target == a) return;
      caret = std::min(a, target);
      text.erase(size_t(caret), size_t(std::max(a, target) - caret));
    }
  }
  InnerSetText(text.c_str());
  e->anchor = uint32_t(std::min<int64_t>(caret, GetText(nullptr, 0)));
  e->length = 0;
  UpdateScrollPos();
}

void VCEdit::DoEsc() {
  // Dropping the length puts the caret back on the anchor.
  edit_->length = 0;
  UpdateScrollPos();
}

void VCEdit::DoInsert() {
  edit_->insertMode = edit_->insertMode ? 0 : 1;
  UpdateCaretTxtPos();
}

// ---- Movement ----------------------------------------------------------------------------

void VCEdit::DoLeftRight(char left, unsigned short shift) {
  VCEditState* e = edit_;
  const int64_t n = GetText(nullptr, 0);
  const int64_t c = int64_t(e->anchor) + e->length;
  if (left && c == 0) return;
  if (!left && c >= n) {
    e->length = 0;
    UpdateScrollPos();
    return;
  }
  switch (vorn::ModsOf(shift)) {
    case vorn::Mods::kNone:
      // Plain movement starts from the caret, not the anchor, so a selection collapses next to its
      // moving end.
      e->anchor = uint32_t(left ? c - 1 : c + 1);
      e->length = 0;
      break;
    case vorn::Mods::kShift:
      // The anchor stays put and just the length changes: two steps left from a bare caret at 4
      // give length -2, with the caret at 2.
      e->length += left ? -1 : 1;
      break;
    case vorn::Mods::kCtrl:
      e->anchor = GetSpacePos(left ? 0 : 1);
      e->length = 0;
      break;
    case vorn::Mods::kShiftCtrl:
      e->length = int32_t(int64_t(GetSpacePos(left ? 0 : 1)) - e->anchor);
      break;
    case vorn::Mods::kOther:
      return;
  }
  UpdateScrollPos();
}

namespace {

// Text position of the character under a layout point (its leading edge).
bool HitPosition(gfx::TextLayout* layout, float x, float y, gfx::HitTestMetrics& hit) {
  bool trailing = false, inside = false;
  return layout->HitTestPoint(x, y, &trailing, &inside, &hit) == 0;
}

// Gives the point of a text position in the layout, with the metrics of its line box; false when
// the layout reports an error.
bool CaretPoint(gfx::TextLayout* layout, unsigned pos, float& x, float& y, gfx::HitTestMetrics& m) {
  return layout->HitTestTextPosition(pos, false, &x, &y, &m) == 0;
}

}  // namespace

void VCEdit::DoUpDown(char up, unsigned short shift) {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  vorn::Mods mods = vorn::ModsOf(shift);
  if (!e->multiline || !layout || (mods != vorn::Mods::kNone && mods != vorn::Mods::kShift)) return;
  float x, y;
  gfx::HitTestMetrics m, hit;
  if (!CaretPoint(layout, e->anchor + e->length, x, y, m)) return;
  // Looks for the character one line height above or below the caret at the same x. The x comes
  // from the caret's present place, so it is not remembered across shorter lines.
  if (!HitPosition(layout, x, up ? y - m.height : y + m.height, hit)) return;
  if (mods == vorn::Mods::kNone) {
    e->anchor = hit.textPosition;
    e->length = 0;
  } else {
    e->length = int32_t(int64_t(hit.textPosition) - e->anchor);
  }
  UpdateScrollPos();
}

void VCEdit::DoHomeEnd(char home, unsigned short shift) {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  const int64_t n = GetText(nullptr, 0);
  vorn::Mods mods = vorn::ModsOf(shift);
  if (mods == vorn::Mods::kNone || mods == vorn::Mods::kShift) {
    float x, y;
    gfx::HitTestMetrics m, hit;
    if (!CaretPoint(layout, e->anchor + e->length, x, y, m)) return;
    // Hits the caret's own line at its left edge or at the layout's full width, so Home and End
    // follow wrapped lines as well as line breaks.
    if (!HitPosition(layout, home ? 0 : layout->GetMaxWidth(), y, hit)) return;
    int64_t p = hit.textPosition;
    // The hit names a character, and End should stand behind the last visible one. In "ab\ncd" a
    // hit on 'b' at 1 moves on to 2, while a hit on the line break at 2 stays there.
    if (!home && p < n) {
      std::wstring text = CurrentText(this);
      if (std::iswprint(wint_t(text[size_t(p)]))) ++p;
    }
    if (mods == vorn::Mods::kNone) {
      e->anchor = uint32_t(p);
      e->length = 0;
    } else {
      e->length = int32_t(p - e->anchor);
    }
  } else if (mods == vorn::Mods::kCtrl) {
    e->anchor = home ? 0 : uint32_t(n);
    e->length = 0;
  } else if (mods == vorn::Mods::kShiftCtrl) {
    e->length = int32_t((home ? 0 : n) - int64_t(e->anchor));
  } else {
    return;
  }
  UpdateScrollPos();
}

void VCEdit::DoPage(char up, unsigned short shift) {
  VCEditState* e = edit_;
  gfx::TextLayout* layout = GetTxtLayout();
  vorn::Mods mods = vorn::ModsOf(shift);
  if (!e->multiline || !layout || mods == vorn::Mods::kOther) return;
  float x, y;
  gfx::HitTestMetrics m;
  if (!CaretPoint(layout, e->anchor + e->length, x, y, m) || m.height <= 0) return;
  float pw, ph;
  GetPageSize(pw, ph);
  // A page is a whole number of lines, so no line is skipped: a page height of 100 with lines of
  // 16 steps by 96.
  float step = std::floor(ph / m.height) * m.height;
  float largestTop = layout->GetMaxHeight() - ph;
  float vpos = GetScrollPos(1);
  float top;
  // Plain and Shift paging scroll first and then place the caret at the new top. With Ctrl the
  // target is found from the present scroll position, without a page scroll of its own.
  if (mods == vorn::Mods::kNone || mods == vorn::Mods::kShift) {
    top = up ? std::max(0.0f, vpos - step) : std::min(largestTop, vpos + step);
    SetScrollPos(1, top, 1);
  } else {
    top = up ? vpos : std::min(largestTop, vpos + step);
  }
  gfx::HitTestMetrics hit;
  if (!HitPosition(layout, x, top, hit)) return;
  if (shift & 0x03) {
    e->length = int32_t(int64_t(hit.textPosition) - e->anchor);
  } else {
    e->anchor = hit.textPosition;
    e->length = 0;
  }
  UpdateScrollPos();
}

void VCEdit::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  const unsigned short shift = GetShiftState();
  // The letter keys, Esc and Insert are filtered by modifiers here; the movement and deletion
  // methods get the raw shift state and judge it themselves.
  const vorn::Mods mods = vorn::ModsOf(shift);
  switch (vkey) {
    case 'A':
      if (mods == vorn::Mods::kCtrl) SelectAll();
      break;
    case 'C':
      if (mods == vorn::Mods::kCtrl) DoCopy();
      break;
    case 'V':
      if (mods == vorn::Mods::kCtrl) DoPaste();
      break;
    case 'X':
      if (mods == vorn::Mods::kCtrl) DoCut();
      break;
    case VK_BACK:
    case VK_DELETE:
      DoBackDel(vkey == VK_BACK, shift);
      break;
    case VK_ESCAPE:
      if (mods == vorn::Mods::kNone) DoEsc();
      break;
    case VK_PRIOR:
    case VK_NEXT:
      DoPage(vkey == VK_PRIOR, shift);
      break;
    case VK_END:
    case VK_HOME:
      DoHomeEnd(vkey == VK_HOME, shift);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      DoLeftRight(vkey == VK_LEFT, shift);
      break;
    case VK_UP:
    case VK_DOWN:
      DoUpDown(vkey == VK_UP, shift);
      break;
    case VK_INSERT:
      if (mods == vorn::Mods::kNone && edit_->switchInputMode) DoInsert();
      break;
    default:
      break;
  }
}

// ---- Clipboard ---------------------------------------------------------------------------

void VCEdit::DoCopy() {
  // Masked text is not put on the clipboard.
  if (edit_->length == 0 || edit_->passwordChar) return;
  std::wstring text = CurrentText(this);
  int64_t a = std::min<int64_t>(edit_->anchor, int64_t(text.size()));
  int64_t c = std::clamp<int64_t>(a + edit_->length, 0, int64_t(text.size()));
  size_t lo = size_t(std::min(a, c)), hi = size_t(std::max(a, c));
  platform::window::SetClipboardText(std::wstring_view(text).substr(lo, hi - lo));
}

void VCEdit::DoCut() {
  VCEditState* e = edit_;
  if (e->readOnly || e->length == 0) return;
  // Copying must come first, as it reads the selection that is removed below.
  DoCopy();
  std::wstring text = CurrentText(this);
  const int64_t n = int64_t(text.size());
  int64_t a = std::min<int64_t>(e->anchor, n);
  int64_t lo = std::clamp<int64_t>(std::min(a, a + e->length), 0, n);
  int64_t hi = std::clamp<int64_t>(std::max(a, a + e->length), 0, n);
  text.erase(size_t(lo), size_t(hi - lo));
  // The caret is set before the text here, which works because lo lies within the shortened text
  // and so survives the clamping in InnerSetText.
  e->anchor = uint32_t(lo);
  e->length = 0;
  InnerSetText(text.c_str());
  UpdateScrollPos();
}

void VCEdit::DoPaste() {
  VCEditState* e = edit_;
  if (e->readOnly || !e->pasteEnabled) return;
  std::wstring clip;
  // If the clipboard yields no text, the selection is left in place.
  if (!platform::window::GetClipboardText(clip)) return;
  std::wstring text = CurrentText(this);
  const int64_t n = int64_t(text.size());
  int64_t a = std::min<int64_t>(e->anchor, n);
  int64_t lo = std::clamp<int64_t>(std::min(a, a + e->length), 0, n);
  int64_t hi = std::clamp<int64_t>(std::max(a, a + e->length), 0, n);
  text.erase(size_t(lo), size_t(hi - lo));
  text.insert(size_t(lo), clip);
  // The limits apply to the joined text, not to the clip: with a limit of 5, pasting "xyz" at 1
  // into "abcd" gives "axyzbcd", cut to "axyzb".
  InnerSetText(text.c_str());
  // The clip itself may have been cut. Pasting "x\ny" at the end of "abc" in a single-line box
  // stores "abcx", so the caret goes to 4 and not to 6.
  e->anchor = uint32_t(std::min<int64_t>(lo + int64_t(clip.size()), GetText(nullptr, 0)));
  e->length = 0;
  UpdateScrollPos();
}

// ---- Mouse -------------------------------------------------------------------------------

namespace {

// The caret position for a press or drag at a control point.
bool PointToPosition(gfx::TextLayout* layout, unsigned n, float pageX, float pageY, float hpos, float vpos, int x,
                     int y, unsigned& p) {
  // Takes the point from control to layout coordinates: x 50 with the page at 3 and a scroll of 20
  // gives 67.
  float lx = float(x) - pageX + hpos;
  float ly = float(y) - pageY + vpos;
  gfx::HitTestMetrics hit;
  bool trailing = false, inside = false;
  if (layout->HitTestPoint(lx, ly, &trailing, &inside, &hit) != 0) return false;
  p = std::min<unsigned>(hit.textPosition, n);
  // A hit puts the caret before the character, which would leave the end of the text out of reach.
  // So a point past three quarters of the last character counts as the end: with left 40 and width
  // 8, anything beyond 46.
  if (p + 1 == n && lx > hit.left + 0.75f * hit.width) p = n;
  return true;
}

}  // namespace

void VCEdit::MsgMouseDown(unsigned short, int x, int y) {
  VCEditState* e = edit_;
  // With automatic selection on, the first press after gaining the focus is used up here, so that
  // it does not collapse the selection.
  if (e->focusJustGained && e->autoSel) {
    e->focusJustGained = 0;
    return;
  }
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float px, py;
  GetPagePos(px, py);
  unsigned p;
  if (!PointToPosition(layout, GetText(nullptr, 0), px, py, GetScrollPos(0), GetScrollPos(1), x, y, p)) return;
  e->anchor = p;
  e->length = 0;
  UpdateScrollPos();
}

void VCEdit::MsgDragBegin(int dx, int dy, int, int, char& dragging) {
  // Small movements during a click do not start a drag; the horizontal threshold is the lower one,
  // and both must be exceeded, not just met, to count.
  if (std::abs(dx) > 8 || std::abs(dy) > 20) dragging = 1;
}

void VCEdit::MsgDragOver(int x, int y) {
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float px, py;
  GetPagePos(px, py);
  unsigned p;
  if (!PointToPosition(layout, GetText(nullptr, 0), px, py, GetScrollPos(0), GetScrollPos(1), x, y, p)) return;
  // The anchor stays where the press put it, so dragging back past it gives a negative length.
  edit_->length = int32_t(int64_t(p) - edit_->anchor);
  UpdateScrollPos();
}

void VCEdit::MsgDBClick(unsigned short, int, int) {
  if (edit_->multiline)
    SelectPart();
  else
    SelectAll();
}

void VCEdit::MsgMouseWheel(unsigned short, short delta) {
  if (!edit_->multiline && !GetWordWarp()) return;
  gfx::TextLayout* layout = GetTxtLayout();
  if (!layout) return;
  float x, y;
  gfx::HitTestMetrics m;
  // The height of the first line serves as the wheel step for the whole text.
  if (!CaretPoint(layout, 0, x, y, m)) return;
  float line = std::trunc(m.height);
  float top = std::trunc(GetScrollPos(1));
  // Just the sign of delta counts, one line for each message. Near the top the position stops at
  // 0: a line height of 17.6 gives a step of 17, and scrolling up from 10 goes to 0.
  if (delta > 0)
    top = top >= line ? top - line : 0;
  else
    top += line;
  SetScrollPos(1, top, 1);
}
