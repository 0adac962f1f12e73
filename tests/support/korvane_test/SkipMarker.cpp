// CTest takes a case as skipped when its output says so. GoogleTest also
// reports every case of a suite as skipped when the suite's set-up failed
// (a fixture's SetUpTestSuite that threw or asserted), and the program ends
// with a failure: that must count as a failure, not as a skip. This marker,
// printed only when the run passed and a case was skipped, is what CTest
// looks for instead (KorvaneTestLabels.cmake). Where one run holds several
// cases (a suite's batch), it counts as skipped only when every case it ran
// was skipped: a batch whose other cases passed has passed.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

class SkipMarker : public testing::EmptyTestEventListener {
  void OnTestProgramEnd(const testing::UnitTest& run) override {
    if (run.Passed() && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
      std::printf("korvane-test: skipped, nothing failed\n");
    std::fflush(stdout);
  }
};

const bool kAdded = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new SkipMarker);
  return true;
}();

}  // namespace
