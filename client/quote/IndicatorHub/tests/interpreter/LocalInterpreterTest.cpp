// IndicatorHub as a client without the quant edition holds it: the plug-in
// opened with local symbols by a program that does not link the
// interpreter's library, and no QuantLink to make that library's symbols
// global. A user indicator that imports numpy (whose compiled modules look
// the interpreter's symbols up globally) still computes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "HubFixture.h"

namespace indhubtest {
namespace {

using HubWithoutQuantLink = IndicatorHubTest;

TEST_F(HubWithoutQuantLink, AUserIndicatorImportsNumpyWithoutQuantLink) {
  ASSERT_EQ(::dlsym(RTLD_DEFAULT, "Py_IsInitialized"), nullptr) << "this program links the interpreter";
  WriteScript("User/UserIndex.py", "IndexsList = [{'name': 'NPMEAN', 'type': 3, 'param': [{'N': (5, 5)}]}]\n");
  WriteScript("User/NPMEAN.py",
              "from KorvaneCore import *\n"
              "import numpy\n"
              "def handle_data(params):\n"
              "    closes = Close()\n"
              "    n = int(params[0])\n"
              "    if len(closes) >= n:\n"
              "        PlotNumeric('NPMEAN', float(numpy.mean(numpy.array(closes[-n:]))))\n");
  HubSetup setup;
  setup.quant = false;
  korvane::IndicatorHubAPI* hub = Start(setup);
  ASSERT_NE(hub, nullptr);
  const auto bars = Bars(30);
  korvane::IIndexObject* object = Place(L"NPMEAN", bars);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(hub->Calculate(), 1);
  const auto plots = Plots(object);
  const auto mean = plots.find(L"NPMEAN");
  ASSERT_NE(mean, plots.end()) << "the script's import failed";
  ASSERT_EQ(mean->second.values.size(), bars.size());
  double sum = 0;
  for (std::size_t i = bars.size() - 5; i < bars.size(); ++i) sum += bars[i].Close;
  EXPECT_NEAR(mean->second.values.back(), sum / 5, 1e-9);
}

}  // namespace
}  // namespace indhubtest
