// The fund-password change dialog: old, new and repeated fund password of
// one logged-in account (user number and sign from the caller), sent as
// one change request of type 'M' through ClientLink; the answer for this
// account and sign shows in the status line. Modal; the toolkit deletes it
// when it closes, and its password edits are emptied then. The edits have
// no listener, so nothing sees the passwords key by key.
// UI thread, but for the ClientLink answer (reader thread), which only
// keeps the outcome under the dialog's lock and posts it.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "BaseDlg.h"
#include "CFButton.h"
#include "korvane/ClientLinkApi.h"

namespace autoorder {

class CFEditCtrl;
class CFStaticCtrl;

class CFundPswChange : public BaseDlg, public ICFButtonSpi, public korvane::IClientTradeSpi {
 public:
  static constexpr unsigned kMsgOutcome = 1036;
  static constexpr unsigned kMaxPassword = 20;

  // user and sign: at most 20 characters of each are kept. Registers with
  // ClientLink for the answers.
  CFundPswChange(VLForm* owner, const char* user, const char* sign);
  ~CFundPswChange() override;

  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  // ClientLink's password answer (reader thread).
  void OnChangePassword(const void* body) override;

  // Read-outs (tests).
  CFEditCtrl* OldEdit() const { return edits_[0]; }
  CFEditCtrl* NewEdit() const { return edits_[1]; }
  CFEditCtrl* RepeatEdit() const { return edits_[2]; }
  CFButton* OkButton() const { return ok_; }
  CFButton* CancelButton() const { return cancel_; }
  CFStaticCtrl* Status() const { return status_; }
  const std::string& User() const { return user_; }
  const std::string& Sign() const { return sign_; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void Build();
  void Send();
  // The status line's text and colour (ThemeColors entry).
  void ShowStatus(unsigned text, int colourEntry);

  std::string user_, sign_;
  CFEditCtrl* edits_[3] = {};
  CFButton* ok_ = nullptr;
  CFButton* cancel_ = nullptr;
  CFStaticCtrl* status_ = nullptr;
  bool registered_ = false;
  std::mutex lock_;     // guards the outcome slot
  int outcome_ = -1;    // -1 none; 0 changed; 1 refused
};

}  // namespace autoorder
