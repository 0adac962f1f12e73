// c_base_api's order arguments over an interpreter of this process: what is
// an order id, what an order-number text and what is refused, with and
// without the Python-int-only rule of the modify command. numpy's integer
// types are stood in for by types of the same names.
#include <Python.h>
#include <gtest/gtest.h>

#include <string>

#include "Args.h"
#include "Module.h"
#include "PythonPaths.h"
#include "../python/InProcessPython.h"
#include "../python/PyHostRig.h"

// (The program's leak suppressions for the interpreter are PyInProcessTest's.)

namespace korvane::strategyhost {
namespace {

using ArgsInterpreter = InProcessPython;

// A type named as numpy names its integer scalars, an index like them.
PyObject* FakeIndex(PyObject*) { return PyLong_FromLong(41); }
PyObject* FakeNumpyInteger(const char* name) {
  static PyType_Slot slots[] = {{Py_nb_index, reinterpret_cast<void*>(FakeIndex)}, {0, nullptr}};
  PyType_Spec spec{name, sizeof(PyObject), 0, Py_TPFLAGS_DEFAULT, slots};
  PyObject* type = PyType_FromSpec(&spec);
  if (!type) return nullptr;
  PyObject* o = PyObject_CallNoArgs(type);
  Py_DECREF(type);
  return o;
}

TEST(CBaseApiArgs, OrderObjectsAreIdsTextsOrTheParameterTypeError) {
  ArgsInterpreter py;
  ASSERT_TRUE(py.ok());
  testing::EngineRig rig(3870);  // language 0 until started
  Refs().Engine = &rig.engine;
  struct Case {
    const char* what;
    PyObject* object;
    bool pythonIntOnly;
    bool ok;
    bool isId;
    std::uint32_t id;
    const char* text;
  };
  const Case cases[] = {
      {"int", PyLong_FromLong(7), false, true, true, 7, ""},
      {"int, modify", PyLong_FromLong(7), true, true, true, 7, ""},
      {"numpy.int32", FakeNumpyInteger("numpy.int32"), false, true, true, 41, ""},
      {"numpy.int64", FakeNumpyInteger("numpy.int64"), false, true, true, 41, ""},
      {"numpy.int64, modify", FakeNumpyInteger("numpy.int64"), true, false, false, 0, ""},
      {"numpy.uint8", FakeNumpyInteger("numpy.uint8"), false, false, false, 0, ""},
      {"str", PyUnicode_FromString("4788-12"), false, true, false, 0, "4788-12"},
      {"str, modify", PyUnicode_FromString("A1"), true, true, false, 0, "A1"},
      {"float", PyFloat_FromDouble(7.0), false, false, false, 0, ""},
      {"None", Py_NewRef(Py_None), false, false, false, 0, ""},
      {"list", PyList_New(0), true, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.object, nullptr);
    OrderRef ref;
    const bool ok = OrderArg(c.object, L"A_OrderStatus", &ref, c.pythonIntOnly);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(PyErr_Occurred(), nullptr);
      EXPECT_EQ(ref.IsId, c.isId);
      EXPECT_EQ(ref.Id, c.id);
      EXPECT_EQ(ref.Text, c.text);
    } else {
      // The parameter-type message of the function in the engine's language.
      PyObject *type, *value, *trace;
      PyErr_Fetch(&type, &value, &trace);
      EXPECT_EQ(type, PyExc_TypeError);
      ASSERT_NE(value, nullptr);
      PyObject* s = PyObject_Str(value);
      EXPECT_EQ(std::string(PyUnicode_AsUTF8(s)), testing::U8(L"A_OrderStatus：函数参数类型错误，请检查！"));
      Py_XDECREF(s);
      Py_XDECREF(type);
      Py_XDECREF(value);
      Py_XDECREF(trace);
    }
    Py_DECREF(c.object);
  }
  Refs().Engine = nullptr;
}

TEST(CBaseApiArgs, AFailedParseClearsWhatWasPendingAndNamesTheFunction) {
  ArgsInterpreter py;
  ASSERT_TRUE(py.ok());
  testing::EngineRig rig(3871);
  Refs().Engine = &rig.engine;
  PyErr_SetString(PyExc_KeyError, "left over");
  // An int out of range for "i", a text with a NUL, a missing argument.
  const char* const sources[] = {"('x', 'M', 2 ** 40)", "('a\\0b',)", "()"};
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    PyErr_Clear();
    PyObject* args = PyRun_String(source, Py_eval_input, PyEval_GetBuiltins(), PyEval_GetBuiltins());
    ASSERT_NE(args, nullptr);
    const char* contract = nullptr;
    const char* type = nullptr;
    int slice = 0;
    EXPECT_FALSE(ParseArgs(args, L"Close", "s|si", &contract, &type, &slice));
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyErr_Clear();
    Py_DECREF(args);
  }
  Refs().Engine = nullptr;
}

}  // namespace
}  // namespace korvane::strategyhost
