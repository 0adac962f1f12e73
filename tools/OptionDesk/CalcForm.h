// CalcForm: CdlgDlg drawn on a VornLib form. Template 102's controls at our
// own layout below a caption bar of our own (icon 128, caption, close box),
// the user's input handed to the dialog and its state shown back. Messages
// the dialog records are shown one after the other in the kit's message box,
// after the event that caused them has been handled.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CalcDialog.h"
#include "CalEdit.h"
#include "korvane/VornCtrl.h"

namespace platform::gfx {
class Bitmap;
}

namespace optiondesk {

class CalcForm : public VLForm, public VCCallback {
 public:
  // Height of our caption bar above the template's client area.
  static constexpr float kCaptionHeight = 30;

  explicit CalcForm(CdlgDlg& dialog);
  ~CalcForm() override;

  // Shows the form at the centre of the screen's work area.
  void Open();
  // The dialog's state into the controls, the size and the focus.
  void Sync();

  // The control of a template id (null for none); for the view's own tests.
  VCBaseCtrl* Control(int id) const;
  // Form DIPs of a control's centre.
  bool CentreOf(int id, int* x, int* y) const;
  // Messages shown so far (each one's text).
  int MessagesShown() const { return shown_; }
  // When set, a message is handed here instead of the kit's modal box.
  std::function<void(const std::wstring& text, const std::wstring& caption)> ShowBox;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void Build();
  void Place(VLCtrl* ctrl, float x, float y, float w, float h);
  static void Resize(VLCtrl* ctrl, float w, float h);
  VCEdit* MakeEdit(const ControlEntry& entry, bool readOnly);
  VCLabel* MakeLabel(const std::wstring& text, float x, float y, float w, float h, bool bold = false);
  int IdOf(const void* sender) const;
  void ApplyFocus();
  void ShowPendingMessages();

  // Control callbacks (VCCallback members).
  void EditKeyChar(void* sender, wchar_t& ch);
  void EditKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void EditKillFocus(void* sender);
  void EditSetFocus(void* sender);
  void ButtonClick(void* sender, unsigned short keys, int x, int y);
  void CheckClick(void* sender, unsigned short keys, int x, int y);
  void ListClosed(void* sender, VLCtrl* ctrl, char cancelled);
  void ListKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void ReadLists();
  void LinkClick(void* sender, unsigned short keys, int x, int y);
  void CloseClick(void* sender, unsigned short keys, int x, int y);
  void CaptionDown(void* sender, unsigned short keys, int x, int y);
  void CaptionMove(void* sender, unsigned short keys, int x, int y);
  void CaptionUp(void* sender, unsigned short keys, int x, int y);
  static void DatePicked(void* owner, korvane::kit::TCalEdit* edit);
  static void CalendarClosed(void* owner, korvane::kit::TCalendar* calendar);

  CdlgDlg& dialog_;
  std::map<int, VCBaseCtrl*> controls_;  // by template id; owned by the form's control tree
  std::map<const void*, int> ids_;
  struct Region {
    float x, y, w, h;
    VLCtrl* ctrl;
  };
  std::vector<Region> regions_;
  std::vector<VCBaseCtrl*> advanced_;    // the advanced row and its labels
  VCLabel* caption_ = nullptr;
  VCLabel* close_ = nullptr;
  std::unique_ptr<platform::gfx::Bitmap> icon_;
  bool syncing_ = false;
  bool boxOpen_ = false;
  bool changePosted_ = false;
  unsigned focusMoves_ = 0;
  bool dragging_ = false;
  int dragX_ = 0, dragY_ = 0;
  std::size_t messagesSeen_ = 0;
  int shown_ = 0;
};

}  // namespace optiondesk
