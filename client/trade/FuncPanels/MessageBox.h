// The shared message box: one object for the process; every Show builds its
// own modal form, so boxes may nest.
#pragma once
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

class MessageBox : public korvane::TMessageBox {
 public:
  int Show(VLForm* owner, const wchar_t* text, const wchar_t* caption, const POINT* pos, int style,
           const void* extra, int count) override;
};

MessageBox* SharedMessageBox();

}  // namespace funcpanels
