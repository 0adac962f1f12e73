/*
 * Builds the list of indicators from Python catalogue modules and keeps it in step with their
 * scripts. LoadCatalogs reads the language list, then the hot flags, then the user list, so a
 * later source overwrites what an earlier one set. Load and Reload call it first and then import
 * or reload the script of each listed entry. The list entries_ holds what is offered by name,
 * while owned_ holds all that was added, so a pointer handed out stays valid after its entry is
 * dropped. The loading half touches Python objects and needs the interpreter lock; Find and Owns
 * do not.
 */
#include "Catalog.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "PyText.h"
#include "PythonHost.h"
#include "Services.h"
#include "platform/Codepage.h"

namespace korvane::indicatorhub {
namespace {

// Cuts the text to capacity - 1 characters and zeroes the rest, so the field ends in a null and
// keeps nothing of a longer earlier text. With capacity 21, a name of 25 characters keeps 20. Null
// text empties the field; capacity must be at least 1.
void CopyWide(wchar_t* field, std::size_t capacity, const wchar_t* text) {
  std::size_t n = text == nullptr ? 0 : std::wcslen(text);
  n = std::min(n, capacity - 1);
  if (n > 0) std::wmemcpy(field, text, n);
  std::wmemset(field + n, 0, capacity - n);
}

// The limit counts UTF-16 units, not characters: a character beyond the basic plane takes two of
// them.
void CopyChar16(char16_t* field, std::size_t capacity, const std::wstring& text) {
  const std::u16string u16 = platform::WideToUtf16(text);
  std::size_t n = std::min(u16.size(), capacity - 1);
  // Never half a surrogate pair at the cut.
  if (n > 0 && n < u16.size() && u16[n - 1] >= 0xD800 && u16[n - 1] < 0xDC00) --n;
  std::memset(field, 0, capacity * sizeof(char16_t));
  std::memcpy(field, u16.data(), n * sizeof(char16_t));
}

// A dict item of that key and exact type, or null (borrowed).
PyObject* Item(PyObject* dict, const char* key, bool (*check)(PyObject*)) {
  PyObject* value = PyDict_GetItemString(dict, key);
  return value != nullptr && check(value) ? value : nullptr;
}
bool IsText(PyObject* o) { return PyUnicode_Check(o); }
bool IsList(PyObject* o) { return PyList_Check(o); }
bool IsBool(PyObject* o) { return PyBool_Check(o); }
// An int that is not a bool ("type" given as True is the wrong type).
bool IsPlainInt(PyObject* o) { return PyLong_Check(o) && !PyBool_Check(o); }

// Returns a new reference that the caller must release, or null with no exception left pending.
PyObject* IndexList(PyObject* module) {
  if (module == nullptr) return nullptr;
  PyObject* list = PyObject_GetAttrString(module, "IndexsList");
  if (list == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  if (!PyList_Check(list)) {
    Py_DECREF(list);
    return nullptr;
  }
  return list;
}

// A parameter tuple of one to four numbers; anything else gives zeros.
void ParamValues(PyObject* value, float* out) {
  // The early returns leave out untouched, so the zeros come from the array the caller cleared
  // beforehand.
  if (!PyTuple_Check(value)) return;
  const Py_ssize_t n = PyTuple_GET_SIZE(value);
  if (n < 1 || n > 4) return;
  // Collected here first so that a bad item cannot leave a half-written result: (5, 10) writes 5,
  // 10, 0, 0, while (5, 10, "x") writes nothing.
  float values[4] = {};
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* item = PyTuple_GET_ITEM(value, i);
    if (!PyFloat_Check(item) && !PyLong_Check(item)) return;
    const double v = PyFloat_AsDouble(item);
    // An int too large for a double raises OverflowError here; without the clear it would stay
    // pending and confuse later Python calls.
    if (PyErr_Occurred()) {
      PyErr_Clear();
      return;
    }
    values[i] = static_cast<float>(v);
  }
  std::memcpy(out, values, sizeof values);
}

// The macro record of a user indicator: its name as the key, the shown key
// and the name, its description as the tag, kind 9.
TMacroRecord MacroRecordOf(const IndexInfo& entry) {
  TMacroRecord record{};
  const std::string name = platform::FromWide(entry.Name(), platform::kCodePageUtf8);
  platform::CopyTextToField(record.Key, 30, name, platform::kCodePageUtf8);
  platform::CopyTextToField(record.ShownKey, 30, name, platform::kCodePageUtf8);
  platform::CopyTextToField(record.Name, 30, name, platform::kCodePageUtf8);
  platform::CopyTextToField(record.Tag, 31, platform::FromWide(entry.Description(), platform::kCodePageUtf8),
                            platform::kCodePageUtf8);
  record.Kind = 9;
  return record;
}

}  // namespace

// ---- IndexInfo

void IndexInfo::SetName(const wchar_t* name) { CopyWide(name_, 21, name); }
void IndexInfo::GetName(wchar_t* out21) {
  // Copies the whole field with its zero padding, whatever the length of the name, so the caller's
  // buffer needs room for 21 characters.
  if (out21 != nullptr) std::wmemcpy(out21, name_, 21);
}
void IndexInfo::SetDescription(const wchar_t* text) { CopyWide(description_, 101, text); }
void IndexInfo::GetDescription(wchar_t* out101) {
  if (out101 != nullptr) std::wmemcpy(out101, description_, 101);
}
void IndexInfo::SetParams(const IndexParam* in, int count) {
  // Clamping and the null check come before the copy, and the array is cleared first: going from
  // four parameters to two leaves no trace of the last two.
  count = std::clamp(count, 0, 6);
  if (in == nullptr) count = 0;
  std::memset(params_, 0, sizeof params_);
  if (count > 0) std::memcpy(params_, in, sizeof(IndexParam) * static_cast<std::size_t>(count));
  paramCount_ = count;
}
void IndexInfo::GetParams(IndexParam* out, int count) {
  if (out == nullptr) return;
  count = std::clamp(count, 0, 6);
  // Limited by the six slots, not by paramCount_; slots past the stored count arrive zeroed.
  if (count > 0) std::memcpy(out, params_, sizeof(IndexParam) * static_cast<std::size_t>(count));
}
float IndexInfo::ParamValue(int i) const { return i >= 0 && i < 6 ? params_[i].Values[0] : 0.0f; }

// ---- IndexCatalog

IndexCatalog& IndexCatalog::Instance() {
  // Lives to the end of the process: charts keep pointers to its entries.
  static IndexCatalog* catalog = new IndexCatalog();
  return *catalog;
}

IndexInfo* IndexCatalog::Find(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  for (IndexInfo* entry : entries_)
    if (entry->Name() == name) return entry;
  return nullptr;
}

// Compares addresses and never reads through info, so it can be asked about a pointer of another
// origin.
bool IndexCatalog::Owns(const IIndexInfo* info) const {
  return std::any_of(owned_.begin(), owned_.end(), [&](const auto& e) { return e.get() == info; });
}

// The slot owns the module and the returned pointer is borrowed from it, so callers must not
// release it. The name counts only while the slot is empty; later calls reload what is there. The
// reloaded flag says that the slot was filled before the call, not that the reload succeeded.
PyObject* IndexCatalog::ImportOrReload(PyObject*& slot, const char* name, bool* reloaded) {
  if (reloaded != nullptr) *reloaded = slot != nullptr;
  PyObject* fresh = slot != nullptr ? PyImport_ReloadModule(slot) : PyImport_ImportModule(name);
  if (fresh == nullptr) {
    PyErr_Clear();
    return slot;  // the earlier module (if any) is kept
  }
  // A reload normally returns the same module object with one more reference, so the slot's old
  // reference has to go.
  Py_XDECREF(slot);
  slot = fresh;
  return slot;
}

void IndexCatalog::LoadCatalogs() {
  static const char* const kLanguage[] = {"IndexProperty", "IndexPropertyCht", "IndexPropertyEnu"};
  static const char* const kPrivate[] = {"IndexPropertyPri", "IndexPropertyChtPri", "IndexPropertyEnuPri"};
  // Without LangPack the Simplified Chinese catalogue is read.
  const Services& services = GetServices();
  const int language = services.lang != nullptr ? services.lang->GetLangType() : 0;
  const bool known = language >= 0 && language <= 2;
  if (known || language_ != nullptr) {
    // With an unknown language this is reached only when the slot is already filled, and then the
    // name is not used.
    PyObject* module = ImportOrReload(language_, known ? kLanguage[language] : "", nullptr);
    if (PyObject* list = IndexList(module)) {
      ApplyIndexList(list, false);
      Py_DECREF(list);
    }
  }
  if (known || private_ != nullptr) {
    PyObject* module = ImportOrReload(private_, known ? kPrivate[language] : "", nullptr);
    if (PyObject* list = IndexList(module)) {
      // Must follow the language list, since flags are applied only to entries that Find can
      // already see.
      ApplyHotFlags(list);
      Py_DECREF(list);
    }
  }
  bool reloaded = false;
  // On the first import reloaded is false, so user indicators enter the list but are not sent to
  // the key map.
  PyObject* module = ImportOrReload(user_, "UserIndex", &reloaded);
  if (PyObject* list = IndexList(module)) {
    ApplyIndexList(list, reloaded);
    Py_DECREF(list);
  }
  PyErr_Clear();
}

void IndexCatalog::ApplyHotFlags(PyObject* list) {
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
    PyObject* dict = PyList_GET_ITEM(list, i);
    if (!PyDict_Check(dict)) continue;
    PyObject* name = Item(dict, "name", IsText);
    PyObject* hot = Item(dict, "bHot", IsBool);
    if (name == nullptr || hot == nullptr) continue;
    if (IndexInfo* entry = Find(WideOf(name).c_str())) entry->SetHot(hot == Py_True);
  }
}

// Merges the list into the catalogue. A dict with a listed name changes that entry in place, and
// only in the fields it carries with the right type; an unlisted name makes a new entry at the
// end.
void IndexCatalog::ApplyIndexList(PyObject* list, bool reload) {
  // Read from a copy that holds its dicts: a module released on the way
  // (and whatever its finalisers do) cannot change what is being read.
  PyObject* items = PySequence_Tuple(list);
  if (items == nullptr) {
    PyErr_Clear();
    return;
  }
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items); ++i) {
    PyObject* dict = PyTuple_GET_ITEM(items, i);
    if (!PyDict_Check(dict)) continue;
    PyObject* nameItem = Item(dict, "name", IsText);
    if (nameItem == nullptr) continue;
    const std::wstring name = WideOf(nameItem);
    IndexInfo* entry = Find(name.c_str());
    const bool listed = entry != nullptr;
    std::unique_ptr<IndexInfo> fresh;
    if (!listed) {
      fresh = std::make_unique<IndexInfo>();
      fresh->SetName(name.c_str());
      entry = fresh.get();
    }
    if (PyObject* text = Item(dict, "desciption", IsText)) entry->SetDescription(WideOf(text).c_str());
    if (PyObject* params = Item(dict, "param", IsList)) {
      // Items that are not dicts still take their slot: a list of dict, 3, dict gives three
      // parameters, the second with no name and zeros.
      IndexParam built[6] = {};
      const Py_ssize_t count = std::min<Py_ssize_t>(PyList_GET_SIZE(params), 6);
      for (Py_ssize_t k = 0; k < count; ++k) {
        PyObject* param = PyList_GET_ITEM(params, k);
        if (!PyDict_Check(param)) continue;
        Py_ssize_t pos = 0;
        PyObject *key = nullptr, *value = nullptr;
        // A pair such as "N": (5, 1, 20) gives the name N and the values 5, 1, 20, 0. With several
        // pairs in one dict, the last one names the parameter.
        while (PyDict_Next(param, &pos, &key, &value)) {
          CopyChar16(built[k].Name, 11, WideOf(key).substr(0, 10));
          ParamValues(value, built[k].Values);
        }
      }
      entry->SetParams(built, static_cast<int>(count));
    }
    if (PyObject* type = Item(dict, "type", IsPlainInt)) {
      const long v = PyLong_AsLong(type);
      if (PyErr_Occurred())
        PyErr_Clear();
      else
        entry->SetType(static_cast<int>(v));
    }
    if (PyObject* hot = Item(dict, "bHot", IsBool)) entry->SetHot(hot == Py_True);
    if (PyObject* main = Item(dict, "bMain", IsBool)) entry->SetMain(main == Py_True);
    // Comes after the type is read, so a type given in this same dict counts. A missing bValid
    // gives null, not Py_False, and keeps the entry.
    if (entry->GetType() == kUserIndexType && Item(dict, "bValid", IsBool) == Py_False) {
      DropUserIndex(entry, listed);
      continue;
    }
    if (!listed) {
      // Moving the unique_ptr does not move the object, so entry is still valid for the
      // registration below.
      entries_.push_back(entry);
      owned_.push_back(std::move(fresh));
    }
    if (reload) RegisterUserIndex(*entry);
  }
  Py_DECREF(items);
}

void IndexCatalog::RegisterUserIndex(IndexInfo& entry) {
  IQuickData* macros = GetServices().macros;
  if (entry.GetType() != kUserIndexType || macros == nullptr) return;
  const TMacroRecord record = MacroRecordOf(entry);
  macros->AddMacro(&record);
}

void IndexCatalog::DropUserIndex(IndexInfo* entry, bool listed) {
  if (listed) {
    // Out of the list and of FindIndex, but still allocated: charts and
    // their objects may hold it; without a module they compute nothing.
    entries_.erase(std::find(entries_.begin(), entries_.end(), entry));
    Py_CLEAR(entry->module);
    return;
  }
  if (IQuickData* macros = GetServices().macros) {
    const TMacroRecord record = MacroRecordOf(*entry);
    macros->DeleteMacro(&record);
  }
  // A new entry: the caller's unique_ptr discards it.
}

void IndexCatalog::ImportIndexModule(IndexInfo& entry) {
  if (entry.GetType() == kNoScriptType) return;
  std::string name = platform::FromWide(entry.Name(), platform::kCodePageUtf8);
  char field[101];
  platform::CopyTextToField(field, sizeof field, name, platform::kCodePageUtf8);
  PyObject* module = PyImport_ImportModule(field);
  // The new reference passes to the entry. After a failed import the entry holds null, and its
  // objects run without computing.
  Py_XDECREF(entry.module);
  entry.module = module;
  if (module == nullptr) ReportScriptError();
}

void IndexCatalog::Load() {
  LoadCatalogs();
  // Importing runs script code, so the loop walks a copy of the pointers that stays valid if
  // entries_ changes.
  for (IndexInfo* entry : std::vector<IndexInfo*>(entries_)) ImportIndexModule(*entry);
}

void IndexCatalog::Reload() {
  // An exception still pending from earlier work is written out now, because the clears below
  // would lose it.
  if (PyErr_Occurred()) {
    std::string text = FormatPythonError();
    if (text.size() > 2013) text.resize(2013);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  // Files the user added since the last import are found.
  if (PyObject* importlib = PyImport_ImportModule("importlib")) {
    // The call returns a new reference or null; either is handled here, and a raised exception is
    // cleared below.
    Py_XDECREF(PyObject_CallMethod(importlib, "invalidate_caches", nullptr));
    Py_DECREF(importlib);
  }
  PyErr_Clear();
  LoadCatalogs();
  PyErr_Clear();
  for (IndexInfo* entry : std::vector<IndexInfo*>(entries_)) {
    if (entry->GetType() == kNoScriptType) continue;
    // Entries added by this reload, and those whose last import or reload failed, have no module
    // to reload.
    if (entry->module == nullptr) {
      ImportIndexModule(*entry);
      continue;
    }
    PyObject* fresh = PyImport_ReloadModule(entry->module);
    // The old reference is dropped even when the reload failed, so a broken script stops computing
    // until a later reload brings a module back.
    Py_CLEAR(entry->module);
    entry->module = fresh;
    if (fresh == nullptr) ReportScriptError();
  }
}

}  // namespace korvane::indicatorhub
