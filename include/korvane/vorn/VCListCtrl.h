// VCListCtrl: a scrolling list of text rows, each with a caller's data
// pointer, with single or multiple selection (Shift ranges, Ctrl toggles)
// and optional check boxes. It fires no events of its own: owners use the
// base events and read IsSelected / GetSelecteds. The selected and checked
// sets hold row numbers, which inserting or deleting rows does not renumber.
#include "korvane/vorn/VCScrollBar.h"

#ifndef KORVANE_VORN_VCLISTCTRL_H
#define KORVANE_VORN_VCLISTCTRL_H

struct VCListCtrlState;

class VCListCtrl : public VCPanel, private VCCallback {
 public:
  explicit VCListCtrl(char autoCheck = 0);
  ~VCListCtrl() override;

  // One row per line of text (CR/LF runs break lines); an index at or past
  // the end appends. Every row gets the same data.
  void InsertString(unsigned index, const wchar_t* text, void* data);
  void DeleteString(unsigned index);
  // Copies at most size - 1 characters and a zero; returns the row's length,
  // 0 for a bad index.
  unsigned GetString(unsigned index, wchar_t* buf, unsigned size) const;
  // First row equal to / beginning with text; -1 when none.
  int FindIndex(const wchar_t* text) const;
  int LikeIndex(const wchar_t* text) const;
  void* GetData(int index) const;
  unsigned GetCount() const;
  void SetMulitSel(char multi);
  char GetMulitSel() const;
  // Sets the minimum row height; reads the effective one (at least the
  // font's line height).
  void SetRowHeight(float height);
  float GetRowHeight() const;
  char IsSelected(int row) const;
  char IsChecked(int row) const;
  // Fills up to size row numbers in ascending order; returns the set's size.
  unsigned GetSelecteds(int* buf, unsigned size) const;
  unsigned GetCheckeds(int* buf, unsigned size) const;
  // Selects the row and scrolls it to the top.
  void SetTopRow(int row);
  int GetTopRow() const;
  char IsAutoCheck() const;
  void SetSelBackColor(const D3DCOLORVALUE& color);
  void GetSelBackColor(D3DCOLORVALUE& color) const;
  void SetSelTextColor(const D3DCOLORVALUE& color);
  void GetSelTextColor(D3DCOLORVALUE& color) const;
  void SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetScrollPos(float pos);
  float GetScrollPos() const;
  // The list's own vertical bar.
  VCScrollBar* GetScrollBar() const;

  void GetPageSize(float& w, float& h) override;

 protected:
  void UpdateScroll();
  // Rows a page shows, the last one possibly in part.
  unsigned GetViewCount();
  void SelectAndShow(unsigned row);

  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
  void CalcLayoutPos(float& dx, float& dy) override;

 private:
  void DoSelect(int row, char redraw);
  void DoCheck(int row);
  void DoScroll(void* sender, char vertical, float pos);
  void DoUpDown(char upward, unsigned short keys);
  void DoPage(char upward, unsigned short keys);
  void DoHomeEnd(char upward, unsigned short keys);

  VCListCtrlState* list_;
};

#endif  // KORVANE_VORN_VCLISTCTRL_H
