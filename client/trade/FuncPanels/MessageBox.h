// The shared message box: one object for the process; every Show builds its
// own modal form, so boxes may nest.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "DialogForm.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

class MessageBox : public korvane::TMessageBox {
 public:
  int Show(VLForm* owner, const wchar_t* text, const wchar_t* caption, const POINT* pos, int style,
           const void* extra, int count) override;
};

MessageBox* SharedMessageBox();

// One box on the screen.
class MessageForm : public DialogForm {
 public:
  MessageForm(VLForm* owner, int buttons);
  std::vector<VCButton*> buttonCtrls;
  std::wstring text;                                         // as shown (cut)
  std::vector<std::pair<std::wstring, std::wstring>> rows;  // order details
  D3DCOLORVALUE side{};                                      // their stripe

  void OnButton(void* sender, unsigned short keys, int x, int y);
  bool OnKey(unsigned vkey) override;

 protected:
  int64_t CloseResult() override { return korvane::kBoxClosed; }

 private:
  int buttons_;
};

}  // namespace funcpanels
