// A LoginDesk form for tests that records every notification its controls
// and the login flow give it.
#pragma once
#include <cstdint>
#include <vector>

#include "LoginForm.h"

namespace logintest {

class RecordingWindow final : public logindesk::TLoginForm {
 public:
  RecordingWindow() : TLoginForm(nullptr) {}
  struct Got {
    int event;
    std::int64_t value;
    void* sender;
  };
  std::vector<Got> got;
  void OnCtrlNotify(int event, void* sender, std::int64_t value) override { got.push_back({event, value, sender}); }
  int Count(int event) const {
    int n = 0;
    for (const Got& g : got) n += g.event == event ? 1 : 0;
    return n;
  }
};

}  // namespace logintest
