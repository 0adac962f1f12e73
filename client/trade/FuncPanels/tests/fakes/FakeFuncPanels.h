// A FuncPanels for client plug-ins' tests. It answers the shared text
// formats (slot 25: the icon font "iconfont" of the installation, weight
// 400, "en-us"; slot 26: "Microsoft Yahei" of the weight and size asked),
// one object per key, kept for the fake's life; real frames (slot 4) and
// browser controls (slot 15) from FuncPanels itself; a message box and file
// choosers that show nothing and give the scripted answers and paths in
// order (0 and an empty path once the script is used up). Every call is
// traced by its slot name (the box and choosers as "TMessageBox::Show",
// "TSaveFileSel::Show", "TOpenFile::Show"); every other slot answers null.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace fakes {

class FakeFuncPanels {
 public:
  FakeFuncPanels();
  ~FakeFuncPanels();
  FakeFuncPanels(const FakeFuncPanels&) = delete;
  FakeFuncPanels& operator=(const FakeFuncPanels&) = delete;

  korvane::IFuncFactory* Api();
  // Slot names called, in order ("GetTextFormat", "CreateCustomPlate" ...).
  std::vector<std::string> Calls() const;
  // The next answers of TMessageBox::Show and the next chosen paths.
  void ScriptBoxAnswer(int answer);
  void ScriptPath(const std::wstring& path);
  // The texts the message box was asked to show, in order.
  std::vector<std::wstring> BoxTexts() const;

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
