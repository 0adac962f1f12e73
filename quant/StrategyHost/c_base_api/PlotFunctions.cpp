// The plotting functions: a plot's definition and one item a call, drawn or
// erased at a bar of the main series, the sub-chart registry (six names
// numbered by first use) and the first-name rule of icons, texts and
// vertical lines. The engine sends the definition once per name.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Args.h"
#include "BarSeriesStore.h"
#include "Messages.h"
#include "Module.h"
#include "Strategy.h"

namespace korvane::strategyhost {
namespace {

// Numbers handed out by PlaceOnSubChart therefore run from 0 to 5. The limit counts distinct names
// over the whole process, because the registry only grows.
constexpr std::size_t kMaxSubCharts = 6;

// Touched only on the interpreter thread, for the life of the process.
std::vector<std::string>& SubCharts() {
  // Built on the first call and kept until the process ends. Names are only appended, so a number
  // already sent in a definition keeps its meaning for as long as the process runs.
  static std::vector<std::string> names;
  return names;
}
// The values 0, 1 and 2 index the array in FirstNameOf. A further slot needs a larger array there.
enum FirstNameSlot { kFirstIcon, kFirstText, kFirstVertLine };
// Set is kept apart from Name because an empty name can be the remembered one: a first call
// without a sub-chart name fixes the empty name for the calls that follow.
struct FirstName {
  bool Set = false;
  std::string Name;
};
// Hands out a reference to the stored entry, so RememberFirstName changes the very entry that
// FirstNameHolds reads later.
FirstName& FirstNameOf(FirstNameSlot slot) {
  static FirstName entries[3];
  return entries[slot];
}

// The main series' current bar (null without one).
const CltHisQuoteData* CurrentBarRecord() {
  BarSeriesStore* store = Store();
  const BarSeries* s = store ? store->Find(ApiEngine().DefaultBarKey()) : nullptr;
  // Index 0 marks a series that has no bar yet. The pointer leads into the stored series, not to a
  // copy, so callers read it at once and do not keep it.
  return s && s->Bar.Index != 0 ? &s->Bar : nullptr;
}

// The current bar's index minus barsBack, at least 1; 1 without a bar.
std::int32_t BarIndexBack(int barsBack) {
  const CltHisQuoteData* bar = CurrentBarRecord();
  if (!bar) return 1;
  // Widened to 64 bits before the subtraction, so an extreme barsBack cannot overflow. With the
  // current bar at 120, barsBack 3 gives 117, barsBack 200 gives -80 and hence 1, and barsBack -5
  // points ahead to 125.
  const long long index = static_cast<long long>(bar->Index) - barsBack;
  // Both ends are clamped before the narrowing cast, so the result fits the four bytes that the
  // item reserves for it.
  return index < 1 ? 1 : static_cast<std::int32_t>(index > 0x7fffffff ? 0x7fffffff : index);
}

// Fills a fixed-width field with at most width - 1 bytes of text, leaving room for the terminator;
// a null text becomes an empty string. The width must be at least 1, or width - 1 would wrap
// round. Bytes after the terminator are not touched, so the callers pass fields that are already
// zeroed.
void CopyCutText(char* field, std::size_t width, const char* text) {
  const std::string_view cut = CutUtf8(text ? text : "", width - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = 0;
}

// The 32 item bytes, written at their offsets.
struct Item {
  // Starts as zeros, so an offset that a plot kind does not write reaches the engine as zero and
  // not as leftover memory.
  std::uint8_t Bytes[32] = {};
  // The type of the value decides how many bytes are written, which is why callers cast to
  // std::int32_t or std::uint8_t first. The offset is not checked: offset plus size must stay
  // within 32. Copying bytes also allows doubles at unaligned offsets such as 4 and 17.
  template <typename T>
  void Put(std::size_t offset, T value) {
    std::memcpy(Bytes + offset, &value, sizeof value);
  }
  // Reinterprets the bytes as the engine's struct through a copy, which avoids aliasing and
  // alignment trouble.
  StrategyPlotPoint Point() const {
    StrategyPlotPoint p;
    std::memcpy(&p, Bytes, sizeof p);
    return p;
  }
};
// Point copies sizeof(StrategyPlotPoint) bytes out of a 32-byte array. If the struct changes size,
// the build stops here instead of the copy running past the array or dropping its tail.
static_assert(sizeof(StrategyPlotPoint) == 32);

// Builds the NaN from a fixed bit pattern (sign bit, full exponent and top mantissa bit set), so
// the bytes sent do not depend on the library's own choice of NaN. The erase functions write it at
// the offsets where the drawing functions put prices and values.
double QuietNaN() {
  const std::uint64_t bits = 0xfff8000000000000ULL;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Fills what the plots have in common. Group and SubChart stay zero here; drawing calls complete
// them through PlaceOnSubChart, erasing calls send them as they are. Axis and Location hold the
// characters '0' and '1', not numbers, and in both a true argument gives '0'.
PlotDefinition Definition(const char* name, std::uint8_t kind, int colour, bool axisZero, bool onMain) {
  PlotDefinition d;
  // Has to come before CopyCutText, which leaves the rest of the name field as it finds it.
  std::memset(&d, 0, sizeof d);
  CopyCutText(d.Name, sizeof d.Name, name);
  d.Style = kind;
  d.Color = colour;
  d.Width = 1;
  d.Axis = axisZero ? '0' : '1';
  d.Location = onMain ? '0' : '1';
  return d;
}

// The sub-chart name into the definition; a sub-chart plot gets the name's
// number. False with the TypeError set for a seventh name.
bool PlaceOnSubChart(PlotDefinition* d, const char* subName, bool onMain, const wchar_t* function) {
  // The name is stored for main-chart plots too; only the numbering below is confined to
  // sub-charts.
  CopyCutText(d->Group, sizeof d->Group, subName);
  // A main-chart plot leaves before the registry is searched, so it never uses up one of the six
  // names, and SubChart stays 0.
  if (onMain) return true;
  // Compares the name as cut to the field, so two names that differ only beyond the cut share one
  // sub-chart. An empty name is a name like the others and takes a number of its own.
  const std::string name(d->Group);
  std::vector<std::string>& names = SubCharts();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      d->SubChart = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  // Tested after the search, so that with six names registered those six still work and only a new
  // one is refused.
  if (names.size() >= kMaxSubCharts) {
    PyErr_SetString(PyExc_TypeError, ApiMessage(ApiText::SubChartLimit, function).c_str());
    return false;
  }
  // The size before the push is the index the name is about to get: with two names registered, the
  // third gets number 2.
  d->SubChart = static_cast<std::uint8_t>(names.size());
  names.push_back(name);
  return true;
}

// The first-name rule; false (with the 'E' line written) when this call's
// sub-chart name is not the one of the first successful call.
bool FirstNameHolds(FirstNameSlot slot, const char* subName, const wchar_t* function) {
  const FirstName& f = FirstNameOf(slot);
  // Cut to 50 bytes just as RememberFirstName cuts it, otherwise a long name would not match
  // itself on the second call. Null and empty count as the same name. Until a name is remembered,
  // each call passes.
  if (!f.Set || f.Name == CutUtf8(subName ? subName : "", 50)) return true;
  CStrategy& engine = ApiEngine();
  // This is a log line, not a Python exception: the callers return None and the strategy runs on
  // without the plot.
  engine.SendLogRecord('E', ApiMessage(ApiText::FirstName, function));
  return false;
}

// Called after PlaceOnSubChart has succeeded, so a call refused for a seventh name does not fix
// the name. Once an entry is set, later calls leave it alone.
void RememberFirstName(FirstNameSlot slot, const char* subName) {
  FirstName& f = FirstNameOf(slot);
  if (f.Set) return;
  f.Set = true;
  f.Name = std::string(CutUtf8(subName ? subName : "", 50));
}

// The common end of drawing and erasing: the engine gets the definition with every call, and the
// script gets None.
PyObject* Send(const PlotDefinition& d, const Item& item) {
  ApiEngine().SendPlotItem(d, item.Point());
  Py_RETURN_NONE;
}

// Any non-zero value selects the main chart, negative ones included.
bool OnMain(int main) { return main != 0; }

// ---- Drawing ----

PyObject* PlotNumeric(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    const char* sub = nullptr;
    double value = 0;
    // These defaults apply to arguments left out. With main at 0, a call that gives only a name
    // draws the value 0 at the current bar on the sub-chart with the empty name.
    int colour = 0, main = 0, axis = 0, back = 0;
    if (!ParseArgs(args, L"PlotNumeric", "s|diiiis", &name, &value, &colour, &main, &axis, &back, &sub)) return nullptr;
    PlotDefinition d = Definition(name, 1, colour, axis != 0, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotNumeric")) return nullptr;
    Item item;
    // The index fills bytes 0 to 3 and the value bytes 4 to 11, and later bytes stay zero. The
    // other kinds also keep the index at 0.
    item.Put(0, BarIndexBack(back));
    item.Put(4, value);
    return Send(d, item);
  });
}

PyObject* PlotIcon(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* sub = nullptr;
    double value = 0;
    int icon = 0, main = 0, back = 0;
    if (!ParseArgs(args, L"PlotIcon", "d|iiis", &value, &icon, &main, &back, &sub)) return nullptr;
    // Comes before PlaceOnSubChart, so a call turned away for its name does not register a new
    // sub-chart.
    if (!FirstNameHolds(kFirstIcon, sub, L"PlotIcon")) Py_RETURN_NONE;
    // Icons share one fixed plot name, hence one definition. The location is that of the main
    // chart whatever main says, while PlaceOnSubChart gets the real flag and still numbers the
    // sub-chart when main is 0.
    PlotDefinition d = Definition("Icon", 6, 0, false, true);
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotIcon")) return nullptr;
    RememberFirstName(kFirstIcon, sub);
    d.Location = '0';
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, value);
    item.Put(16, static_cast<std::int32_t>(icon));
    return Send(d, item);
  });
}

PyObject* PlotDot(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    const char* sub = nullptr;
    double value = 0;
    int third = 0, colour = 0, main = 0, back = 0;
    if (!ParseArgs(args, L"PlotDot", "s|diiiis", &name, &value, &third, &colour, &main, &back, &sub)) return nullptr;
    PlotDefinition d = Definition(name, 7, colour, false, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotDot")) return nullptr;
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, value);
    // The colour travels in the item as well as in the definition. As the definition goes out once
    // per name, only the item can carry a colour that changes from dot to dot.
    item.Put(12, static_cast<std::int32_t>(colour));
    item.Put(16, static_cast<std::int32_t>(third));
    return Send(d, item);
  });
}

PyObject* PlotBar(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    const char* sub = nullptr;
    double first = 0, second = 0;
    int colour = 0, main = 0, filled = 0, back = 0;
    if (!ParseArgs(args, L"PlotBar", "s|ddiiiis", &name, &first, &second, &colour, &main, &filled, &back, &sub))
      return nullptr;
    PlotDefinition d = Definition(name, 2, colour, false, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotBar")) return nullptr;
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, first);
    item.Put(12, static_cast<std::int32_t>(colour));
    // The flag takes a single byte, which places the second value at 17, running to byte 24.
    // Written as a four-byte integer it would reach into that value's place.
    item.Put(16, static_cast<std::uint8_t>(filled != 0 ? 1 : 0));
    item.Put(17, second);
    return Send(d, item);
  });
}

PyObject* PlotText(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* text = nullptr;
    const char* sub = nullptr;
    double price = 0;
    int colour = 0, main = 0, back = 0;
    if (!ParseArgs(args, L"PlotText", "d|siiis", &price, &text, &colour, &main, &back, &sub)) return nullptr;
    // The name is checked first and remembered only after the sub-chart is accepted, in the same
    // order as for icons.
    if (!FirstNameHolds(kFirstText, sub, L"PlotText")) Py_RETURN_NONE;
    PlotDefinition d = Definition("Text", 9, colour, false, true);
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotText")) return nullptr;
    RememberFirstName(kFirstText, sub);
    d.Location = '0';
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, price);
    // The text takes the remaining bytes 12 to 31, so at most 19 bytes of it survive, plus the
    // terminator. Without a text the area holds an empty string.
    CopyCutText(reinterpret_cast<char*>(item.Bytes + 12), 20, text);
    return Send(d, item);
  });
}

PyObject* PlotVertLine(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* sub = nullptr;
    int colour = 0, main = 0, axis = 0, back = 0;
    if (!ParseArgs(args, L"PlotVertLine", "i|iiis", &colour, &main, &axis, &back, &sub)) return nullptr;
    if (!FirstNameHolds(kFirstVertLine, sub, L"PlotVertLine")) Py_RETURN_NONE;
    // Here the location follows main, unlike icons and texts, whose location is fixed.
    PlotDefinition d = Definition("VLine", 0, colour, axis != 0, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotVertLine")) return nullptr;
    RememberFirstName(kFirstVertLine, sub);
    const CltHisQuoteData* bar = CurrentBarRecord();
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(12, static_cast<std::int32_t>(colour));
    // A vertical line takes no price argument, so bytes 4 to 11 stay zero and the current close
    // goes in at 16. Without a bar the close is 0.0 and the index 1.
    item.Put(16, bar ? bar->Close : 0.0);
    return Send(d, item);
  });
}

PyObject* PlotPartLine(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    const char* sub = nullptr;
    int firstIndex = 0, fourth = 0, colour = 0, main = 0, axis = 0, ninth = 0;
    double firstPrice = 0, secondPrice = 0;
    if (!ParseArgs(args, L"PlotPartLine", "s|ididiiiis", &name, &firstIndex, &firstPrice, &fourth, &secondPrice,
                   &colour, &main, &axis, &ninth, &sub))
      return nullptr;
    PlotDefinition d = Definition(name, 5, colour, axis != 0, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotPartLine")) return nullptr;
    Item item;
    // The script gives the bar index itself, so it is passed on as it is: no counting back from
    // the current bar and no raising to 1.
    item.Put(0, static_cast<std::int32_t>(firstIndex));
    item.Put(4, firstPrice);
    item.Put(12, static_cast<std::int32_t>(fourth));
    item.Put(16, static_cast<std::int32_t>(colour));
    item.Put(20, secondPrice);
    // Ends exactly at byte 32, so this layout leaves no room for another field.
    item.Put(28, static_cast<std::int32_t>(ninth));
    return Send(d, item);
  });
}

PyObject* PlotStickLine(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    const char* sub = nullptr;
    double first = 0, second = 0;
    int colour = 0, main = 0, axis = 0, back = 0;
    if (!ParseArgs(args, L"PlotStickLine", "s|ddiiiis", &name, &first, &second, &colour, &main, &axis, &back, &sub))
      return nullptr;
    PlotDefinition d = Definition(name, 3, colour, axis != 0, OnMain(main));
    if (!PlaceOnSubChart(&d, sub, OnMain(main), L"PlotStickLine")) return nullptr;
    Item item;
    item.Put(0, BarIndexBack(back));
    // The arguments change places: the second number goes to offset 4 and the first to 16, with
    // the colour between them. UnPlotNamed blanks these same two offsets.
    item.Put(4, second);
    item.Put(12, static_cast<std::int32_t>(colour));
    item.Put(16, first);
    return Send(d, item);
  });
}

// ---- Erasing ----

enum class Erase { Numeric, Dot, Bar, Stick };

// One body serves four erase functions. What is fixed at compile time and indexes both tables
// below, so their order must follow the enum: Dot is 1, which gives L"UnPlotDot" and kind 7.
template <Erase What>
PyObject* UnPlotNamed(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"UnPlotNumeric", L"UnPlotDot", L"UnPlotBar", L"UnPlotStickLine"};
  static const std::uint8_t kKinds[] = {1, 7, 2, 3};
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    int main = 0, back = 0;
    if (!ParseArgs(args, kNames[static_cast<int>(What)], "s|ii", &name, &main, &back)) return nullptr;
    // No sub-chart is looked up or registered for an erase, so it cannot fail on the limit of six.
    // Name and kind are those the matching drawing function uses.
    const PlotDefinition d = Definition(name, kKinds[static_cast<int>(What)], 0, false, OnMain(main));
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, QuietNaN());
    // Bars and sticks hold a second number, which has to be blanked too. For bars it sits at 17,
    // after the one-byte flag, and for sticks at 16.
    if (What == Erase::Bar) {
      item.Put(16, std::uint8_t{1});
      item.Put(17, QuietNaN());
    } else if (What == Erase::Stick) {
      item.Put(16, QuietNaN());
    }
    return Send(d, item);
  });
}

enum class FixedErase { Text, Icon, VertLine };

template <FixedErase What>
PyObject* UnPlotFixed(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"UnPlotText", L"UnPlotIcon", L"UnPlotVertLine"};
  // Must stay equal to the names that PlotText, PlotIcon and PlotVertLine put into their
  // definitions, as must the kinds below; otherwise the erase would address a different plot.
  static const char* const kPlotNames[] = {"Text", "Icon", "VLine"};
  static const std::uint8_t kKinds[] = {9, 6, 0};
  return Guarded([&]() -> PyObject* {
    int main = 0, back = 0;
    // Both arguments are optional, so a bare call erases at the current bar.
    if (!ParseArgs(args, kNames[static_cast<int>(What)], "|ii", &main, &back)) return nullptr;
    const PlotDefinition d =
        Definition(kPlotNames[static_cast<int>(What)], kKinds[static_cast<int>(What)], 0, false, OnMain(main));
    Item item;
    item.Put(0, BarIndexBack(back));
    item.Put(4, QuietNaN());
    return Send(d, item);
  });
}

PyObject* UnPlotPartLine(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* name = nullptr;
    int firstIndex = 0, third = 0, main = 0;
    if (!ParseArgs(args, L"UnPlotPartLine", "s|iii", &name, &firstIndex, &third, &main)) return nullptr;
    const PlotDefinition d = Definition(name, 5, 0, false, OnMain(main));
    Item item;
    item.Put(0, static_cast<std::int32_t>(firstIndex));
    // Both prices are blanked, at the offsets 4 and 20 where PlotPartLine writes them. The index
    // is again taken as given.
    item.Put(4, QuietNaN());
    item.Put(12, static_cast<std::int32_t>(third));
    item.Put(20, QuietNaN());
    item.Put(28, std::int32_t{1});
    return Send(d, item);
  });
}

// Pairs each function with its table index and Python name. The templated erase functions are
// instantiated here, one for each enum value.
std::vector<ApiMethod> BuildPlotMethods() {
  return {
      Method(299, "E_PlotNumeric", PlotNumeric),
      Method(300, "E_PlotIcon", PlotIcon),
      Method(301, "E_PlotDot", PlotDot),
      Method(302, "E_PlotBar", PlotBar),
      Method(303, "E_PlotText", PlotText),
      Method(304, "E_PlotVertLine", PlotVertLine),
      Method(305, "E_PlotPartLine", PlotPartLine),
      Method(306, "E_PlotStickLine", PlotStickLine),
      Method(307, "E_UnPlotText", UnPlotFixed<FixedErase::Text>),
      Method(308, "E_UnPlotIcon", UnPlotFixed<FixedErase::Icon>),
      Method(309, "E_UnPlotVertLine", UnPlotFixed<FixedErase::VertLine>),
      Method(310, "E_UnPlotDot", UnPlotNamed<Erase::Dot>),
      Method(311, "E_UnPlotBar", UnPlotNamed<Erase::Bar>),
      Method(312, "E_UnPlotNumeric", UnPlotNamed<Erase::Numeric>),
      Method(313, "E_UnPlotPartLine", UnPlotPartLine),
      Method(314, "E_UnPlotStickLine", UnPlotNamed<Erase::Stick>),
  };
}

}  // namespace

ApiMethods PlotMethods() {
  // Built once and kept, because the returned pointer and count only refer to the vector's
  // storage.
  static const std::vector<ApiMethod> methods = BuildPlotMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
