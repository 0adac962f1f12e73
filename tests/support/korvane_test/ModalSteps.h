// Runs queued steps one by one from its own user messages: inside whatever
// loop level is running then, a modal run's included, so a test can press,
// type and check while a dialog's modal run holds the loop. With
// `oneAtATime` a step's message is posted only once the step before it has
// run, so what that step posted (mouse and key events) is handled first.
#pragma once
#include <deque>
#include <functional>
#include <utility>

#include "korvane/VornLib.h"

namespace korvane_test {

class ModalSteps : public VLForm {
 public:
  explicit ModalSteps(bool oneAtATime = false) : VLForm(nullptr), oneAtATime_(oneAtATime) {}
  void Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    if (!oneAtATime_ || (steps_.size() == 1 && !running_)) PostUserMsg(kStep, 0, 0);
  }

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id != kStep || steps_.empty()) return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    running_ = true;
    step();
    running_ = false;
    if (oneAtATime_ && !steps_.empty()) PostUserMsg(kStep, 0, 0);
  }

 private:
  static constexpr unsigned int kStep = 7101;
  bool oneAtATime_;
  bool running_ = false;
  std::deque<std::function<void()>> steps_;
};

}  // namespace korvane_test
