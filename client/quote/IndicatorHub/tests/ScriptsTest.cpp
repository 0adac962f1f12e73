// The shipped indicator scripts over 10,000 bars against the same formulas
// written in numpy, in the same interpreter.
#include <Python.h>

#include <cmath>
#include <cstring>

#include "HubFixture.h"
#include "platform/Codepage.h"

namespace indhubtest {
namespace {

using ShippedScripts = IndicatorHubTest;

// {record name: values} of the numpy formulas for these bars.
std::map<std::wstring, std::vector<double>> Reference(const std::string& name, const std::vector<float>& params,
                                                      const std::vector<korvane::CltHisQuoteData>& bars) {
  std::map<std::wstring, std::vector<double>> out;
  // The hub holds no interpreter lock between calls, so this thread takes it before its first
  // Python call and gives up its references before the release at the end. The interpreter must
  // already be running, so Start() comes first.
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* runpy = PyImport_ImportModule("runpy");
  const std::string file = std::string(KORVANE_SOURCE_DIR) + "/client/quote/IndicatorHub/tests/indicator_reference.py";
  // run_path executes the reference file afresh on each call and returns its globals. compute is a
  // borrowed reference out of that dict, so globals is held until the call is done.
  PyObject* globals = runpy ? PyObject_CallMethod(runpy, "run_path", "s", file.c_str()) : nullptr;
  PyObject* compute = globals ? PyDict_GetItemString(globals, "compute") : nullptr;
  auto list = [&](auto field) {
    PyObject* l = PyList_New(static_cast<Py_ssize_t>(bars.size()));
    // PyList_SET_ITEM takes over the new reference that field returns, so the items are not
    // released here.
    for (std::size_t i = 0; i < bars.size(); ++i) PyList_SET_ITEM(l, static_cast<Py_ssize_t>(i), field(bars[i]));
    return l;
  };
  PyObject* p = PyList_New(static_cast<Py_ssize_t>(params.size()));
  for (std::size_t i = 0; i < params.size(); ++i) PyList_SET_ITEM(p, static_cast<Py_ssize_t>(i), PyFloat_FromDouble(params[i]));
  // Each N in the format hands a list's reference over to the call, which is why neither p nor the
  // five bar lists are released below.
  PyObject* result =
      compute ? PyObject_CallFunction(compute, "sNNNNNN", name.c_str(), p,
                                      list([](auto& b) { return PyFloat_FromDouble(b.Open); }),
                                      list([](auto& b) { return PyFloat_FromDouble(b.High); }),
                                      list([](auto& b) { return PyFloat_FromDouble(b.Low); }),
                                      list([](auto& b) { return PyFloat_FromDouble(b.Close); }),
                                      list([](auto& b) { return PyLong_FromUnsignedLongLong(b.Qty); }))
              : nullptr;
  // A Python failure prints its traceback and leaves the map empty. The test then stops at the
  // check of expected.size(), because reference[record] makes an empty vector.
  if (result == nullptr) PyErr_Print();
  Py_ssize_t pos = 0;
  PyObject *key = nullptr, *value = nullptr;
  while (result != nullptr && PyDict_Next(result, &pos, &key, &value)) {
    std::vector<double>& values = out[platform::ToWide(PyUnicode_AsUTF8(key), platform::kCodePageUtf8)];
    for (Py_ssize_t i = 0; i < PyList_Size(value); ++i) values.push_back(PyFloat_AsDouble(PyList_GetItem(value, i)));
  }
  Py_XDECREF(result);
  Py_XDECREF(globals);
  Py_XDECREF(runpy);
  PyGILState_Release(gil);
  return out;
}

TEST_F(ShippedScripts, EveryShippedIndicatorEqualsItsNumpyFormula) {
  Start();
  const auto bars = Bars(10000);
  struct Case {
    const wchar_t* name;
    std::vector<std::wstring> records;
  };
  const Case cases[] = {
      {L"MA", {L"MA5", L"MA10", L"MA20"}},          {L"VOL", {L"VOL", L"MAVOL5", L"MAVOL10"}},
      {L"MACD", {L"DIF", L"DEA", L"MACD"}},         {L"KDJ", {L"K", L"D", L"J"}},
      {L"RSI", {L"RSI6", L"RSI12", L"RSI24"}},      {L"WR", {L"WR10", L"WR6"}},
      {L"BIAS", {L"BIAS6", L"BIAS12", L"BIAS24"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::FromWide(c.name, platform::kCodePageUtf8));
    korvane::IIndexObject* object = Place(c.name, bars);
    ASSERT_EQ(hub_->Calculate(), 1);
    std::vector<float> params;
    // Read back from the placed object, so that the formula works with the same numbers as the
    // script.
    for (int i = 0; i < object->GetInfo()->GetParamCount(); ++i) params.push_back(object->Params[i]);
    auto reference = Reference(platform::FromWide(c.name, platform::kCodePageUtf8), params, bars);
    auto plots = Plots(object);
    // With the count equal and each listed name found below, a script that draws an extra plot
    // fails too.
    ASSERT_EQ(plots.size(), c.records.size());
    for (const std::wstring& record : c.records) {
      SCOPED_TRACE(platform::FromWide(record, platform::kCodePageUtf8));
      // Checked before plots[record], which would insert an empty plot for a missing name.
      ASSERT_EQ(plots.count(record), 1u);
      const Plot& plot = plots[record];
      const std::vector<double>& expected = reference[record];
      ASSERT_EQ(plot.values.size(), 10000u);
      ASSERT_EQ(expected.size(), 10000u);
      // At most five differing bars are reported per record, so a wrong formula does not print
      // 10,000 failures.
      int bad = 0;
      for (std::size_t i = 0; i < expected.size() && bad < 5; ++i) {
        const double got = plot.values[i];
        // The tolerance is relative, with a floor of 1e-9: an expected 0.5 allows 1e-9, an
        // expected 3,000,000 allows 0.003. A bar without a value must be NaN on both sides; a NaN
        // against a number fails, since comparing it gives false.
        const bool same = std::isnan(expected[i]) ? std::isnan(got)
                                                  : std::fabs(got - expected[i]) <= 1e-9 * std::max(1.0, std::fabs(expected[i]));
        if (!same) {
          ++bad;
          ADD_FAILURE() << "bar " << i << ": " << got << " against " << expected[i];
        }
      }
    }
    if (c.name == std::wstring(L"MACD")) {
      // Sticks from the value down (or up) to 0.
      double other = 1;
      // The stick's other end is a double four bytes into Extra, an offset with no promised
      // alignment, hence the memcpy.
      std::memcpy(&other, plots[L"MACD"].points[100].Extra + 4, 8);
      EXPECT_EQ(other, 0.0);
      EXPECT_EQ(plots[L"MACD"].kind, 3);
    }
    if (c.name == std::wstring(L"VOL")) {
      // Columns in the board's colours, hollow on a rising bar.
      const Plot& columns = plots[L"VOL"];
      for (int i : {1, 2, 3, 4}) {
        // A bar that closes where it opened counts as rising.
        const bool rising = bars[i].Close >= bars[i].Open;
        std::int32_t colour;
        std::memcpy(&colour, columns.points[i].Extra, 4);
        EXPECT_EQ(colour, rising ? 0xE03030 : 0x20B040) << i;
        EXPECT_EQ(columns.points[i].Extra[4], rising ? 1 : 0) << i;
      }
    }
    hub_->DeleteIndexObject(object);
  }
}

}  // namespace
}  // namespace indhubtest
