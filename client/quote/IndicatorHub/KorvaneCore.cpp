// KorvaneCore's 59 entries. Outside a run (a module's top level while it is
// imported) the bar lists do not exist: their getters, CurrentBar and the
// plot and series functions answer None; the colours, ContractNo, Tick,
// BarInterval and BarType answer as in a run.
#include "KorvaneCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "IndexObject.h"
#include "PyText.h"
#include "Services.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace korvane::indicatorhub {
namespace {

// Gives the current object only while its bar lists exist, so bar, plot and series functions can
// answer None on a null instead of touching lists that are not there.
IndexObject* RunningObject() {
  IndexObject* object = CurrentObject();
  return object != nullptr && object->InRun() ? object : nullptr;
}

// A number argument: a list stands for its last element; a float (or a
// subclass) as it is, an int converted. False: a missing value.
bool NumberOf(PyObject* o, double& out) {
  // Null here means the script left out an optional argument: PyArg_ParseTuple leaves such a
  // pointer as it was.
  if (o == nullptr) return false;
  if (PyList_Check(o)) {
    // Only one level is unwrapped: [3.0, 4.5] reads as 4.5, an empty list is missing, and a list
    // whose last element is itself a list ends in false. The element is borrowed, so nothing is
    // released here.
    const Py_ssize_t n = PyList_GET_SIZE(o);
    if (n == 0) return false;
    o = PyList_GET_ITEM(o, n - 1);
  }
  if (PyFloat_Check(o)) {
    out = PyFloat_AS_DOUBLE(o);
    return true;
  }
  // A bool is an int subclass, so True reads as 1.0; None and str fall through to false.
  if (PyLong_Check(o)) {
    const double v = PyLong_AsDouble(o);
    // An int beyond the range of a double raises OverflowError. It is cleared because the plot
    // functions go on to return None, and Python rejects a result returned with an error still
    // pending.
    if (PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    out = v;
    return true;
  }
  return false;
}

// A number read as a whole number (a float truncated).
bool WholeOf(PyObject* o, int& out) {
  double v = 0;
  // The range is checked before the cast, because converting a double that does not fit an int is
  // undefined. 2.9 gives 2 and -2.9 gives -2; NaN, infinities and 2147483648.0 are refused. On
  // false, out keeps what the caller put there.
  if (!NumberOf(o, v) || !std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) return false;
  out = static_cast<int>(v);
  return true;
}

// Accepts only an int, such as the 0xRRGGBB value ColorRGB returns. A missing argument, another
// type or an int too large for a long gives 1, with no error left pending.
int ColourOf(PyObject* o) {
  if (o != nullptr && PyLong_Check(o)) {
    const long v = PyLong_AsLong(o);
    if (!PyErr_Occurred()) return static_cast<int>(v);
    PyErr_Clear();
  }
  return 1;
}

// Writes a value into the point's Extra bytes. Offsets count from 12 bytes before Extra, so offset
// 12 is Extra[0] and 16 is Extra[4]. T decides how many bytes are written, so callers spell it out
// for integers. The copy goes through memcpy because a field may be unaligned, such as PlotBar's
// double at 17.
template <class T>
void Put(PlotPoint& p, int offset, T value) {
  std::memcpy(p.Extra + offset - 12, &value, sizeof value);
}

// Takes a missing number into account: the field keeps its value.
void PutNumber(PlotRecord& r, PlotPoint& p, int offset, PyObject* o) {
  // A miss is counted on the record, not on the point, and raises nothing in the script.
  double v = 0;
  if (NumberOf(o, v))
    Put(p, offset, v);
  else
    ++r.Misses;
}

// Same rule for the point's main value: a missing number leaves the earlier Value standing and
// counts a miss. PlotNumeric differs, as it overwrites with kNoPlotValue.
void PutValue(PlotRecord& r, PlotPoint& p, PyObject* o) {
  double v = 0;
  if (NumberOf(o, v))
    p.Value = v;
  else
    ++r.Misses;
}

// One instantiation per bar list, so the table needs no wrapper for each name, and aliases such as
// Close and C share one. BarSlice returns a new reference, which passes straight to the
// interpreter.
template <BarList kList>
PyObject* BarGetter(PyObject*, PyObject*) {
  if (IndexObject* object = RunningObject()) return object->BarSlice(kList);
  Py_RETURN_NONE;
}

// The index of the bar being calculated, which the plot functions use as their point and the
// series functions compare with a list's length.
PyObject* CurrentBar(PyObject*, PyObject*) {
  if (IndexObject* object = RunningObject()) return PyLong_FromLong(object->CurrentBar());
  Py_RETURN_NONE;
}

// Asks CurrentObject, not RunningObject, so it also works while a module is being imported. The
// stored text is GBK; decoding with "replace" turns a bad byte into a replacement character
// instead of raising in the script.
PyObject* ContractNo(PyObject*, PyObject*) {
  if (IndexObject* object = CurrentObject()) {
    const std::string text = platform::GbkToUtf8(object->ContractNo());
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  }
  Py_RETURN_NONE;
}

// Looks the contract up again on each call and returns its commodity's tick size as a float.
PyObject* Tick(PyObject*, PyObject*) {
  IndexObject* object = CurrentObject();
  IClientLink* link = GetServices().link;
  if (object == nullptr || link == nullptr) Py_RETURN_NONE;
  const TContractEntry* entry = nullptr;
  // Anything but a result of exactly 1 with an entry and a commodity gives None, so both pointers
  // read below are set.
  if (link->GetContracts(nullptr, object->ContractNo(), &entry, 1, false) != 1 || entry == nullptr ||
      entry->Commodity == nullptr)
    Py_RETURN_NONE;
  return PyFloat_FromDouble(entry->Commodity->Core.TickSize);
}

PyObject* BarInterval(PyObject*, PyObject*) {
  if (IndexObject* object = CurrentObject()) return PyLong_FromLong(object->Interval());
  Py_RETURN_NONE;
}

PyObject* BarType(PyObject*, PyObject*) {
  if (IndexObject* object = CurrentObject()) {
    const char kind = object->PeriodKind();
    // A length of 0 gives an empty str. It is used for a period not yet set (a zero char) and for
    // a byte of 0x80 or more, which alone is not valid UTF-8 and would raise.
    return PyUnicode_FromStringAndSize(&kind, kind != 0 && static_cast<unsigned char>(kind) < 0x80 ? 1 : 0);
  }
  Py_RETURN_NONE;
}

// Sets one point of a line record, plus the colour and width of the whole record.
PyObject* PlotNumeric(PyObject*, PyObject* args) {
  PyObject *name = nullptr, *value = nullptr, *colour = nullptr, *width = nullptr;
  // The name must be a str and the rest may be left out. Returning null hands the pending
  // TypeError to the script; the other plot functions do the same, before they look at whether a
  // run is on.
  if (!PyArg_ParseTuple(args, "U|OOO", &name, &value, &colour, &width)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  // Records are found by name and kind together, so a line and a bar plot of the same name stay
  // separate.
  PlotRecord& r = object->FindPlot(WideOf(name), 1);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  double v = 0;
  if (NumberOf(value, v)) {
    p.Value = v;
  } else {
    // A missing value is written as a gap, so a bar calculated again does not keep its earlier
    // value.
    p.Value = kNoPlotValue;
    ++r.Misses;
  }
  // The colour changes only when an int is passed, so a call without one keeps the record's
  // colour. The width below behaves differently: a call without a usable width sets it back to 1.
  if (colour != nullptr && PyLong_Check(colour)) r.Colour = ColourOf(colour);
  int w = 1;
  r.Width = WholeOf(width, w) ? w : 1;
  Py_RETURN_NONE;
}

// Bytes used in the point: colour at 12 to 15, the fill flag at 16 and the second value at 17 to
// 24, with no padding between them.
PyObject* PlotBar(PyObject*, PyObject* args) {
  PyObject *name = nullptr, *value1 = nullptr, *value2 = nullptr, *colour = nullptr;
  // The "b" format takes an int from 0 to 255 or a bool, and raises outside that range. Left out,
  // the bar counts as filled.
  unsigned char filled = 1;
  if (!PyArg_ParseTuple(args, "U|OObO", &name, &value1, &value2, &filled, &colour)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  PlotRecord& r = object->FindPlot(WideOf(name), 2);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  PutValue(r, p, value1);
  PutNumber(r, p, 17, value2);
  // The flag is stored inverted: filled is 0, not filled is 1.
  Put<std::uint8_t>(p, 16, filled ? 0 : 1);
  Put<std::int32_t>(p, 12, ColourOf(colour));
  Py_RETURN_NONE;
}

// Like PlotBar without the fill flag, so the second value starts at 16 and fills 16 to 23. Readers
// of the point must choose the layout by the record's kind.
PyObject* PlotStickLine(PyObject*, PyObject* args) {
  PyObject *name = nullptr, *value1 = nullptr, *value2 = nullptr, *colour = nullptr;
  if (!PyArg_ParseTuple(args, "U|OOO", &name, &value1, &value2, &colour)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  PlotRecord& r = object->FindPlot(WideOf(name), 3);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  PutValue(r, p, value1);
  PutNumber(r, p, 16, value2);
  Put<std::int32_t>(p, 12, ColourOf(colour));
  Py_RETURN_NONE;
}

PyObject* PlotDot(PyObject*, PyObject* args) {
  PyObject *name = nullptr, *value = nullptr, *number = nullptr, *colour = nullptr;
  if (!PyArg_ParseTuple(args, "U|OOO", &name, &value, &number, &colour)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  PlotRecord& r = object->FindPlot(WideOf(name), 7);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  PutValue(r, p, value);
  int n = 0;
  // A number that cannot be read leaves these four bytes as they were and, unlike a missing value,
  // is not counted as a miss.
  if (WholeOf(number, n)) Put<std::int32_t>(p, 16, n);
  Put<std::int32_t>(p, 12, ColourOf(colour));
  Py_RETURN_NONE;
}

PyObject* PlotIcon(PyObject*, PyObject* args) {
  unsigned char show = 1;
  PyObject *value = nullptr, *icon = nullptr;
  if (!PyArg_ParseTuple(args, "|bOO", &show, &value, &icon)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  // There is no name argument, so an object's icons all share one record. PlotText also uses the
  // empty name, and only the kind keeps the two apart.
  PlotRecord& r = object->FindPlot(L"", 6);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  // With show at 0 the point is blanked and no miss is counted, even when the value is missing.
  if (show)
    PutValue(r, p, value);
  else
    p.Value = kNoPlotValue;
  int n = 0;
  if (WholeOf(icon, n)) Put<std::int32_t>(p, 16, n);
  Py_RETURN_NONE;
}

PyObject* PlotPartLine(PyObject*, PyObject* args) {
  PyObject *name = nullptr, *value1 = nullptr, *value2 = nullptr, *colour = nullptr, *width = nullptr;
  IndexObject* object = RunningObject();
  // The object is fetched before the arguments are parsed because bar1 defaults to the current
  // bar, and the "i" format leaves that default alone when the argument is absent.
  int bar1 = object != nullptr ? object->CurrentBar() : 0, bar2 = 0;
  if (!PyArg_ParseTuple(args, "U|iOiOOO", &name, &bar1, &value1, &bar2, &value2, &colour, &width)) return nullptr;
  if (object == nullptr) Py_RETURN_NONE;
  PlotRecord& r = object->FindPlot(WideOf(name), 5);
  // The point belongs to the start bar, not the current one. PlotPartLine("a", 10, 5.0, 20, 6.0)
  // writes to bar 10: Value 5.0, 20 at offset 12 and 6.0 at offset 20. The colour sits at 16 and
  // the width at 28, the last four of Extra's first 20 bytes.
  PlotPoint& p = object->PointAt(r, bar1);
  int w = 0;
  if (WholeOf(width, w)) Put<std::int32_t>(p, 28, w);
  PutNumber(r, p, 20, value2);
  Put<std::int32_t>(p, 12, bar2);
  PutValue(r, p, value1);
  Put<std::int32_t>(p, 16, ColourOf(colour));
  Py_RETURN_NONE;
}

PyObject* PlotText(PyObject*, PyObject* args) {
  PyObject *value = nullptr, *text = nullptr, *colour = nullptr;
  if (!PyArg_ParseTuple(args, "|OUO", &value, &text, &colour)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  PlotRecord& r = object->FindPlot(L"", 9);
  PlotPoint& p = object->PointAt(r, object->CurrentBar());
  PutValue(r, p, value);
  // The text takes the 20 bytes in which other kinds keep their colour, so the colour goes on the
  // record and the latest call's colour holds for every text of the object.
  char field[20];
  platform::CopyTextToField(field, sizeof field, Utf8Of(text), platform::kCodePageUtf8);
  std::memcpy(p.Extra, field, sizeof field);
  r.Colour = ColourOf(colour);
  Py_RETURN_NONE;
}

// Asks the board on each call, so no colour is cached here; without a board the answer is None.
PyObject* ColorUp(PyObject*, PyObject*) {
  if (IQuoteBoardFactoryApi* board = GetServices().board) return PyLong_FromUnsignedLong(board->GetUpColour());
  Py_RETURN_NONE;
}

PyObject* ColorDown(PyObject*, PyObject*) {
  if (IQuoteBoardFactoryApi* board = GetServices().board) return PyLong_FromUnsignedLong(board->GetDownColour());
  Py_RETURN_NONE;
}

// The value is fixed at compile time, yet it is given only when the board is present, as with
// ColorUp and ColorDown. ColorRGB alone does not need the board.
template <long kColour>
PyObject* ColourConstant(PyObject*, PyObject*) {
  if (GetServices().board != nullptr) return PyLong_FromLong(kColour);
  Py_RETURN_NONE;
}

PyObject* ColorRGB(PyObject*, PyObject* args) {
  int red = 0, green = 0, blue = 0;
  if (!PyArg_ParseTuple(args, "|iii", &red, &green, &blue)) return nullptr;
  auto clamp = [](int v) { return static_cast<long>(std::clamp(v, 0, 255)); };
  // Each part is held to 0..255 so it cannot spill into its neighbour: ColorRGB(300, -5, 16)
  // becomes 255, 0, 16, which is 0xFF0010. Parts left out count as 0.
  return PyLong_FromLong(clamp(red) * 65536 + clamp(green) * 256 + clamp(blue));
}

// The name is required here; the object finds the list and returns a new reference, which goes to
// the script as it is.
PyObject* LoadSeries(PyObject*, PyObject* args) {
  PyObject* name = nullptr;
  if (!PyArg_ParseTuple(args, "U", &name)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr) Py_RETURN_NONE;
  return object->LoadSeries(WideOf(name));
}

// Stores the current bar's value in a series list that grows by one element per bar.
PyObject* SetSeriesData(PyObject*, PyObject* args) {
  PyObject *list = nullptr, *value = nullptr;
  if (!PyArg_ParseTuple(args, "|OO", &list, &value)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr || list == nullptr || value == nullptr || !PyList_Check(list)) Py_RETURN_NONE;
  const Py_ssize_t length = PyList_GET_SIZE(list);
  // A list longer than the bar index already holds this bar. At bar 5 with 5 elements the value is
  // appended, making 6; a second call at bar 5 then replaces the last element. An empty list at
  // bar 0 is appended to, so length - 1 is not used on it.
  if (object->CurrentBar() < length) {
    // PyList_SetItem takes over a reference while the argument is only borrowed, hence the
    // increment. PyList_Append adds its own.
    Py_INCREF(value);
    if (PyList_SetItem(list, length - 1, value) != 0) return nullptr;
  } else if (PyList_Append(list, value) != 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

PyObject* GetSeriesData(PyObject*, PyObject* args) {
  PyObject* list = nullptr;
  int index = 0;
  if (!PyArg_ParseTuple(args, "|Oi", &list, &index)) return nullptr;
  IndexObject* object = RunningObject();
  if (object == nullptr || list == nullptr || !PyList_Check(list)) Py_RETURN_NONE;
  const Py_ssize_t length = PyList_GET_SIZE(list);
  Py_ssize_t at = index;
  // Negative indexes count back from the current bar, whether or not it is stored yet. At bar 5
  // with 5 elements, -1 gives 5, which is out of range and answers None, and -2 gives element 4.
  // Once bar 5 is stored, -1 is element 5 and -2 is still element 4.
  if (index < 0) at = index + length + (object->CurrentBar() >= length ? 1 : 0);
  if (at < 0 || at >= length) Py_RETURN_NONE;
  PyObject* item = PyList_GET_ITEM(list, at);
  // PyList_GET_ITEM lends its reference, but the caller receives one to own.
  Py_INCREF(item);
  return item;
}

// Entries marked METH_NOARGS make Python raise TypeError when a script passes arguments;
// METH_VARARGS entries receive a tuple and parse it themselves.
#define KC_GETTER(name, list, doc) {name, BarGetter<list>, METH_NOARGS, doc}
#define KC_NOARGS(name, fn, doc) {name, fn, METH_NOARGS, doc}
#define KC_ARGS(name, fn, doc) {name, fn, METH_VARARGS, doc}
#define KC_COLOUR(name, value, doc) {name, ColourConstant<value>, METH_NOARGS, doc}

// Python keeps pointers into this table, so it must outlive the module; the null entry marks its
// end.
PyMethodDef g_functions[] = {
    KC_GETTER("Close", kClose, "Get Quote Last Price."),
    KC_GETTER("Open", kOpen, "Get Quote Open Price."),
    KC_GETTER("High", kHigh, "Get Quote High Price."),
    KC_GETTER("Low", kLow, "Get Quote Low Price."),
    KC_GETTER("C", kClose, "Get Quote Last Price."),
    KC_GETTER("O", kOpen, "Get Quote Open Price."),
    KC_GETTER("H", kHigh, "Get Quote High Price."),
    KC_GETTER("L", kLow, "Get Quote Low Price."),
    KC_GETTER("Average", kAverage, "Get Quote Settle Price."),
    KC_GETTER("Vol", kVol, "Get Quote Vol"),
    KC_GETTER("V", kVol, "Get Quote Vol"),
    KC_GETTER("Position", kPosition, "Get Quote Position"),
    KC_NOARGS("CurrentBar", CurrentBar, "Get Quote Current Bar"),
    KC_NOARGS("ContractNo", ContractNo, "Get Current Run Contract No"),
    KC_NOARGS("Tick", Tick, "Get Current Run Contract Tick"),
    KC_NOARGS("BarInterval", BarInterval, "Get Current Run BarInterval"),
    KC_NOARGS("BarType", BarType, "Get Current Run BarType"),
    KC_GETTER("AskPrice", kAskPrice, "Get Quote Ask Price."),
    KC_GETTER("AskVol", kAskVol, "Get Quote Ask Vol."),
    KC_GETTER("BidPrice", kBidPrice, "Get Quote Bid Price."),
    KC_GETTER("BidVol", kBidVol, "Get Quote Bid Vol."),
    KC_GETTER("BuyVol", kBuyVol, "Get Quote Buy Vol."),
    KC_GETTER("SellVol", kSellVol, "Get Quote Sell Vol."),
    KC_GETTER("Date", kDate, "Get Quote Date."),
    KC_GETTER("Day", kDay, "Get Quote Day."),
    KC_GETTER("Hour", kHour, "Get Quote Hour."),
    KC_GETTER("Minute", kMinute, "Get Quote Minute."),
    KC_GETTER("Month", kMonth, "Get Quote Month."),
    KC_GETTER("Time", kTime, "Get Quote Time."),
    KC_GETTER("WeekDay", kWeekDay, "Get Quote WeekDay."),
    KC_GETTER("Year", kYear, "Get Quote Year."),
    KC_GETTER("TradeDate", kTradeDate, "Get Quote TradeDate."),
    KC_ARGS("PlotNumeric", PlotNumeric, "Draw Index Line"),
    KC_ARGS("PlotBar", PlotBar, "Draw Bar"),
    KC_ARGS("PlotStickLine", PlotStickLine, "Draw StickLine"),
    KC_ARGS("PlotDot", PlotDot, "Draw Dot"),
    KC_ARGS("PlotIcon", PlotIcon, "Draw Icon"),
    KC_ARGS("PlotPartLine", PlotPartLine, "Draw PartLine"),
    KC_ARGS("PlotText", PlotText, "Draw Text"),
    KC_NOARGS("ColorUp", ColorUp, "Get Quote Up Color."),
    KC_NOARGS("ColorDown", ColorDown, "Get Quote Down Color."),
    KC_COLOUR("ColorPink", 0xFFC0CB, "Get Pink Color."),
    KC_COLOUR("ColorBlue", 0x0000FF, "Get Blue Color."),
    KC_COLOUR("ColorCyan", 0x00FFFF, "Get Cyan Color."),
    KC_COLOUR("ColorGreen", 0x00FF00, "Get Green Color."),
    KC_COLOUR("ColorYellow", 0xFFFF00, "Get Yellow Color."),
    KC_COLOUR("ColorGold", 0xFFD700, "Get Gold Color."),
    KC_COLOUR("ColorRed", 0xFF0000, "Get Red Color."),
    KC_COLOUR("ColorLightGrey", 0xC0C0C0, "Get Light Grey Color."),
    KC_COLOUR("ColorLightRed", 0xA80000, "Get Light Red Color."),
    KC_COLOUR("ColorLightGreen", 0x00A800, "Get Light Green Color."),
    KC_COLOUR("ColorLightBlue", 0x0000A8, "Get Light Blue Color."),
    KC_COLOUR("ColorBlack", 0x000000, "Get Black Color."),
    KC_COLOUR("ColorWhite", 0xFFFFFF, "Get White Color."),
    KC_COLOUR("ColorGrey", 0x808080, "Get Grey Color."),
    KC_ARGS("ColorRGB", ColorRGB, "Get RGB Color."),
    KC_ARGS("LoadSeries", LoadSeries, "Get Load Python List Series."),
    KC_ARGS("SetSeriesData", SetSeriesData, "Set Python List Series Data."),
    KC_ARGS("GetSeriesData", GetSeriesData, "Get Python List Series Data."),
    {nullptr, nullptr, 0, nullptr},
};
// 59 functions and the end marker: adding or removing an entry means changing this number.
static_assert(sizeof g_functions / sizeof g_functions[0] == 60);

// The size of -1 says that the module keeps its state in globals and does not support several
// interpreters.
PyModuleDef g_korvaneCore = {PyModuleDef_HEAD_INIT, "KorvaneCore", "this is Korvane Core Module!", -1, g_functions,
                             nullptr, nullptr, nullptr, nullptr};
PyModuleDef g_baseApi = {PyModuleDef_HEAD_INIT, "c_base_api", "The Api module", -1, nullptr,
                         nullptr, nullptr, nullptr, nullptr};

}  // namespace

// Returns a new reference, or null with a Python error set. PythonHost registers these makers as
// built-in modules before the interpreter starts.
PyObject* MakeKorvaneCore() { return PyModule_Create(&g_korvaneCore); }
PyObject* MakeBaseApi() { return PyModule_Create(&g_baseApi); }

}  // namespace korvane::indicatorhub
