// TModal: the base of the login plug-in's small pop-up dialogs, the kit's
// pop-up base in the login windows' look: centred on MainShell's main form
// (restored first when minimised), a title bar with the logo glyph, the
// title and the close glyph, and operations the dialogs override to build
// their controls, paint their content and take notifications, timer ticks
// and user messages. The dialog owns its form: destroying the dialog takes
// the form and the content with it.
#pragma once
#include <cstdint>

#include "BaseProc.h"
#include "LoginForm.h"
#include "Popup.h"

namespace logindesk {

class TModal;
class TPainter;

// The dialog's form: user messages and control notifications go to the
// dialog.
class TMsgFrm : public TLoginForm {
 public:
  TMsgFrm(VLForm* owner, TModal* dialog) : TLoginForm(owner), Dialog(dialog) {}
  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;
  TModal* Dialog;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
};

class TModal : public korvane::kit::TModal, public korvane::kit::baseproc {
 public:
  // The palette entry of the title band and the frame: dark in both skins
  // under the title and glyphs drawn in entry 3.
  static constexpr int kTitleBandEntry = 23;

  TModal();
  ~TModal() override;

  // Builds the form once: placed on the main form, OnCreate, then the title,
  // which is the form's caption too.
  bool Create(VLForm* owner, const wchar_t* title, int width, int height);
  // False hides; true shows the form on top, owned by the owner form.
  void Show(bool show) override;
  // The form and the content drawn again.
  void RedrawDialog();

  // Notifications of the dialog's controls (1329 from a check box ...).
  virtual void OnCtrlNotify(int event, void* sender, std::int64_t value) {}
  virtual void OnTimer() {}
  virtual void OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) {}
  // The check boxes and choice boxes tell their target here.
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override { OnCtrlNotify(msg, reinterpret_cast<void*>(w), l); }

 protected:
  void OnPaint(void* sender, void* renderTarget) override;
  virtual void OnPaintContent(TPainter& painter, float width, float height) {}
  virtual void OnCreate(VCBaseCtrl* content) {}
  void CreateContent(VCBaseCtrl* content) override;
  VLForm* NewPopup(VLForm* owner) override;

 private:
  void OnContentTimer(void* sender);
  VLForm* owner_ = nullptr;
  std::uint64_t contentSerial_ = 0;
};

}  // namespace logindesk
