// The message sink of the click-trading panels and pages: the dispatcher,
// the bus and the controls deliver to an object through its OnMessage, and
// find its control and the frame that hosts it through the two getters.
#pragma once
#include <cstdint>

class VLCtrl;
namespace korvane {
class IBaseFrm;
}

namespace korvane::kit {

// Slot order: OnMessage, a second entry, GetCtrl, GetFrame.
class baseproc {
 public:
  virtual void OnMessage(int msg, std::int64_t w, std::int64_t l) {}
  virtual void OnMessage2(int msg, std::int64_t w, std::int64_t l) {}
  virtual VLCtrl* GetCtrl() { return nullptr; }
  virtual IBaseFrm* GetFrame() { return nullptr; }

 protected:
  ~baseproc() = default;
};

}  // namespace korvane::kit
