// A LoginDesk form: its controls (the grid list, the tab strip) and the
// login flow report to it through OnCtrlNotify (event id, sender, value),
// on the UI thread. The operation follows VLForm's own virtual ones.
#pragma once
#include <cstdint>

#include "korvane/VornLib.h"

namespace logindesk {

class TLoginForm : public VLForm {
 public:
  using VLForm::VLForm;
  virtual void OnCtrlNotify(int event, void* sender, std::int64_t value) {}
};

// The LoginDesk form a control lies on, or null (not placed, or on a form
// of another kind).
inline TLoginForm* LoginFormOf(VLCtrl* ctrl) {
  return ctrl != nullptr ? dynamic_cast<TLoginForm*>(ctrl->GetOwnerForm()) : nullptr;
}

}  // namespace logindesk
