// The interpreter shared with another user of it: Python on a second thread
// while a calculation runs, and the hub after that user finalised it.
#include <Python.h>

#include <atomic>
#include <thread>

#include "HubFixture.h"

namespace indhubtest {
namespace {

using SharedInterpreter = IndicatorHubTest;

TEST_F(SharedInterpreter, ASecondThreadRunsPythonWhileACalculationRuns) {
  Start();
  const auto bars = Bars(3000);
  korvane::IIndexObject* object = Place(L"MACD", bars);
  std::atomic<bool> calculating{true};
  std::atomic<int> rounds{0};
  // As QuantLink reads a strategy file: the lock taken per use.
  std::thread other([&] {
    do {
      PyGILState_STATE gil = PyGILState_Ensure();
      PyRun_SimpleString("sum(i * i for i in range(2000))");
      PyGILState_Release(gil);
      ++rounds;
    } while (calculating.load() || rounds.load() < 3);
  });
  EXPECT_EQ(hub_->Calculate(), 1);
  calculating = false;
  other.join();
  EXPECT_GE(rounds.load(), 3);
  EXPECT_EQ(Plots(object)[L"DIF"].values.size(), 3000u);
  EXPECT_EQ(PyGILState_Check(), 0);  // the hub holds no lock between calls
}

TEST_F(SharedInterpreter, AfterTheInterpreterIsFinalisedNoPythonIsTouched) {
  Start();
  const auto bars = Bars(50);
  korvane::IIndexObject* kept = Place(L"KDJ", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  korvane::IIndexObject* other = Place(L"MA", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  // What QuantLink's unloading does at the end of the process.
  PyGILState_Ensure();
  ASSERT_EQ(Py_FinalizeEx(), 0);
  ASSERT_FALSE(Py_IsInitialized());
  hub_->SetCurrentObject(kept);
  EXPECT_EQ(hub_->Calculate(), 1);
  EXPECT_EQ(hub_->CalculateNew(), 1);
  hub_->ReloadCatalog();
  EXPECT_EQ(hub_->GetIndexCount(), 14);
  // Only memory is freed; the points read before stay readable until then.
  EXPECT_EQ(Plots(other)[L"MA5"].values.size(), 50u);
  hub_->DeleteIndexObject(kept);
  hub_->DeleteIndexObject(other);
  EXPECT_EQ(hub_->Calculate(), 1);
}

}  // namespace
}  // namespace indhubtest
