// The shared modal-step runner under this suite's name.
#pragma once
#include "korvane_test/ModalSteps.h"

namespace autoorder_controls_test {
using korvane_test::ModalSteps;
}  // namespace autoorder_controls_test
