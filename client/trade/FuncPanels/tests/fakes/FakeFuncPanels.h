// A FuncPanels for client plug-ins' tests. It answers the shared text
// formats (slot 25: the icon font "iconfont" of the installation, weight
// 400, "en-us"; slot 26: "Microsoft Yahei" of the weight and size asked),
// one object per key, kept for the fake's life; every call is traced by its
// slot name; every other slot answers null.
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

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
