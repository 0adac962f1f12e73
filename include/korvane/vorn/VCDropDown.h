// VCDownBox: a single-line edit box with a drop button at its right end and a
// drop-down, a pop-up form under the box hosting one control of the caller's
// (a list, a tree, a calendar). It opens from the button (or ShowDown) and
// closes from the button, from the caller, when the focus leaves the box,
// the button and the hosted control, or when the pop-up window is asked to
// close. ShowDown and HideDown events tell the owner. VCComboBox: a VCDownBox
// whose drop-down is a list of strings; choosing a row copies its text.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCDROPDOWN_H
#define KORVANE_VORN_VCDROPDOWN_H

#include "korvane/vorn/VCEdit.h"

class VCDrawBtn;
class VCListCtrl;
struct VCDownBoxState;
struct VCComboBoxState;

typedef void (VCCallback::*VCOnShowDown)(void* sender, VLCtrl* ctrl);
typedef void (VCCallback::*VCOnHideDown)(void* sender, VLCtrl* ctrl, char cancelled);

class VCDownBox : public VCEdit {
 public:
  VCDownBox();
  ~VCDownBox() override;

  // The hosted control stays the caller's: it is detached, never deleted.
  // Null detaches the current one.
  void SetDownCtrl(VCFrameCtrl* ctrl);
  VCFrameCtrl* GetDownCtrl() const;
  // Opens under the box while the box keeps the focus.
  void ShowDown();
  // Closes as if from the box; cancelled goes to the HideDown event.
  void HideDown(char cancelled);
  // The drop-down is open.
  char IsDown() const;
  // Where a drop-down wider than the box goes: left edges, centred, right edges.
  void SetDownAlign(VC_H_ALIGN align);
  VC_H_ALIGN GetDownAlign() const;
  void SetBtnFrameWeight(float weight);
  float GetBtnFrameWeight() const;
  void SetBtnBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBtnBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetBtnForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBtnForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  // The text area follows at the next size change.
  void ShowButton();
  void HideButton();
  char IsShowButton() const;
  VCDrawBtn* GetButton() const;
  // The pop-up form (tests, and callers that style it); the box owns it.
  VLForm* GetDownForm() const;

  void SetOnShowDown(void* owner, VCOnShowDown fn);
  void SetOnHideDown(void* owner, VCOnHideDown fn);
  void DoMsgShowDown();
  void DoMsgHideDown(char cancelled);

  // The edit's page less the button's width and 4 while it shows, never below 0.
  void GetPageSize(float& w, float& h) override;
  // Hands the box's colours to the hosted control when opening and takes the
  // saved frame colour back when closing.
  virtual void UpdateColor(char open);

 protected:
  virtual void MsgShowDown(VCFrameCtrl* ctrl) {}
  virtual void MsgHideDown(VCFrameCtrl* ctrl, char cancelled) {}

 public:
  void DoMsgTimer() override;

 protected:
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  struct Sink;
  friend struct VCDownBoxState;
  void OpenDown(char byButton);
  void CloseDown(char byButton, char cancelled);
  void BtnMouseDown(void* sender, unsigned short keys, int x, int y);
  VCDownBoxState* down_;
};

class VCComboBox : public VCDownBox {
 public:
  VCComboBox();
  ~VCComboBox() override;

  void InsertString(unsigned index, const wchar_t* text);
  void DeleteString(unsigned index);
  unsigned GetString(unsigned index, wchar_t* buf, unsigned size) const;
  int FindIndex(const wchar_t* text) const;
  int LikeIndex(const wchar_t* text) const;
  void SetRowHeight(float height);
  float GetRowHeight() const;
  void SetTopRow(int row);
  int GetTopRow() const;
  unsigned GetCount() const;
  // The drop-down takes the list's size at its next opening.
  void SetListSize(float w, float h);
  void GetListSize(float& w, float& h) const;
  VCListCtrl* GetList() const;

  void ListClick(void* sender, unsigned short keys, int x, int y);
  // Enter in the focused list chooses its row, Esc cancels; both close the
  // drop-down and give the box the focus.
  void ListKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void UpdateColor(char open) override;

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgShowDown(VCFrameCtrl* ctrl) override;
  void MsgHideDown(VCFrameCtrl* ctrl, char cancelled) override;

 private:
  struct Sink;
  friend struct VCComboBoxState;
  VCComboBoxState* combo_;
};

#endif  // KORVANE_VORN_VCDROPDOWN_H
