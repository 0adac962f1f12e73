// Runs queued steps one by one from its own user messages: inside whatever
// loop level is running then, a modal run's included, so a test can press,
// type and check while a dialog's modal run holds the loop.
#pragma once
#include <deque>
#include <functional>
#include <utility>

#include "korvane/VornLib.h"

namespace korvane_test {

class ModalSteps : public VLForm {
 public:
  ModalSteps() : VLForm(nullptr) {}
  void Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    PostUserMsg(kStep, 0, 0);
  }

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id != kStep || steps_.empty()) return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

 private:
  static constexpr unsigned int kStep = 7101;
  std::deque<std::function<void()>> steps_;
};

}  // namespace korvane_test
