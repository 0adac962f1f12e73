// VCEdit: the toolkit's text entry box, a panel whose text is edited with the
// keyboard, the mouse and the clipboard. Single-line by default, multi-line
// with optional word wrap; caret with blink, selection, insert and overwrite
// mode, maximum length, character case, password character, tip text, read
// only, two scroll bars of its own and control over the window's input
// method (off unless SetImmEnable(1)). Lengths count wchar_t units. The
// drop-down box, the combo box and the spin edit derive from it.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCEDIT_H
#define KORVANE_VORN_VCEDIT_H

#include <cstdint>

#include "korvane/vorn/VCTextPanel.h"

enum VC_CHAR_CASE : int32_t {
  VC_CHAR_CASE_NORMAL = 0,
  VC_CHAR_CASE_UPPER = 1,
  VC_CHAR_CASE_LOWER = 2,
};

class VCScrollBar;
struct VCEditState;

class VCEdit : public VCPanel {
 public:
  VCEdit();
  ~VCEdit() override;

  virtual void SetSelBackColor(const D3DCOLORVALUE& color);
  virtual void GetSelBackColor(D3DCOLORVALUE& color) const;
  // Kept for callers; drawing leaves selected text in its own colour.
  virtual void SetSelTextColor(const D3DCOLORVALUE& color);
  virtual void GetSelTextColor(D3DCOLORVALUE& color) const;
  virtual void SetTipTextColor(const D3DCOLORVALUE& color);
  virtual void GetTipTextColor(D3DCOLORVALUE& color) const;
  // Editing keys and characters are ignored while read-only; copying and
  // caret movement still work.
  virtual void SetReadOnly(char readOnly);
  char GetReadOnly() const;

  // Applies the maximum length, the single-line cut, the case and the mask;
  // the selection resets to (0, 0) when the text changed length. Null = empty.
  char SetText(const wchar_t* text) override;
  // The real text while a password character is set.
  unsigned GetText(wchar_t* buf, unsigned size) const override;
  void SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT weight) override;
  // The panel's page less the thickness of each shown scroll bar.
  void GetPageSize(float& w, float& h) override;
  void SetWordWarp(char wrap) override;
  using VCPanel::GetHAlign;
  using VCPanel::GetVAlign;
  using VCPanel::GetWordWarp;
  using VCPanel::SetHAlign;
  using VCPanel::SetVAlign;
  using VLCtrl::SetPos;

  void SetTipText(const wchar_t* text);
  unsigned GetTipText(wchar_t* buf, unsigned size) const;
  // 0 and 4294967295 mean no limit.
  void SetMaxLength(unsigned n);
  unsigned GetMaxLength() const;
  void SetCharCase(VC_CHAR_CASE charCase);
  VC_CHAR_CASE GetCharCase() const;
  void SetMultilineMode(char multiline);
  char GetMultilineMode() const;
  // Always turns the input method off; 0 shows the text plain again.
  void SetPasswordChar(wchar_t c);
  wchar_t GetPasswordChar() const;
  void SetAutoSel(char autoSel);
  char GetAutoSel() const;
  // Lets the Insert key toggle insert and overwrite mode.
  void SetSwitchInputMode(char on);
  char GetSwitchInputMode() const;
  char GetInsertMode() const;

  // The caret stands at anchor + length; both are kept within the text.
  void SetSelect(unsigned anchor, int length);
  void GetSelect(unsigned& anchor, int& length) const;
  void SelectAll();
  void GetSelectText(wchar_t* buf, unsigned size) const;

  void SetCaretColor(const D3DCOLORVALUE& color);
  void GetCaretColor(D3DCOLORVALUE& color) const;
  // Control coordinates of the caret: a bar in insert mode, a line under the
  // character in overwrite mode.
  void GetCaretRect(D2D_RECT_F& rect) const;

  void SetScrollPos(char vertical, float pos, char updateCaret);
  float GetScrollPos(char vertical) const;
  void ShowScroll(char vertical);
  void HideScroll(char vertical);
  char IsShowScroll(char vertical) const;
  void SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;

  // The control's input-method flag: off by default, the window's input
  // method is detached while the box has the focus.
  void SetImmEnable(char enable) { VLCtrl::SetImmEnable(enable); }
  char GetImmEnable() const { return VLCtrl::GetImmEnable(); }
  void SetPasteEnable(char enable);
  char GetPasteEnable() const;

 protected:
  void CalcLayoutPos(float& x, float& y) override;
  void OnShow() override {}
  void OnHide() override {}
  void OnBindOwnerForm() override { VLCtrl::OnBindOwnerForm(); }
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSetFocus() override;
  void MsgKillFocus() override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) override;
  void MsgDragOver(int x, int y) override;
  void MsgSize(float w, float h) override;

  // The text-setting steps without the selection reset.
  void InnerSetText(const wchar_t* text);
  void SelectPart();
  // End of the next word (forward) or start of this one (backward) from the caret.
  unsigned GetSpacePos(char forward) const;
  // Scrolls so that the caret is inside the page, then places the caret.
  void UpdateScrollPos();
  void UpdateScroll();
  void UpdateAutoShowScroll();
  void UpdateTipTxtLayout();
  void DoCopy();
  void DoPaste();
  void DoCut();
  void DoEsc();
  void DoInsert();
  void DoBackDel(char backspace, unsigned short shift);
  void DoLeftRight(char left, unsigned short shift);
  void DoUpDown(char up, unsigned short shift);
  void DoPage(char up, unsigned short shift);
  void DoHomeEnd(char home, unsigned short shift);
  // There is no undo; these exist and do nothing.
  void DoUndo() {}
  void DoRedo() {}
  void SetEditPos(float, float) {}
  void SetEditSize(float, float) {}
  void DrawCaret(void* renderTarget);
  void UpdateCaret() { DoTimer(nullptr); }
  void SetCaretPos(float x, float y);
  void GetCaretPos(float& x, float& y) const;
  void SetCaretSize(float w, float h);
  void UpdateCaretTxtPos();
  void DoTimer(void* sender);
  void DoScroll(void* sender, char vertical, float position);
  VCScrollBar* GetScrollBar(char vertical) const;

 private:
  struct Sink;
  friend struct VCEditState;
  VCEditState* edit_;
};

#endif  // KORVANE_VORN_VCEDIT_H
