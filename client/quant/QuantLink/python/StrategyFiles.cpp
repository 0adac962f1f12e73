// GetQuantPath and LoadStrategyFile: the folders the client's interpreter
// searches, and a strategy file imported into that interpreter (which
// IndicatorHub starts) to read the parameters its g_params holds.
#include "python/StrategyFiles.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#include "InterpreterSymbols.h"
#include "engine/QuantEngine.h"
#include "platform/Codepage.h"

namespace korvane::quantlink {
namespace {

namespace fs = std::filesystem;

// Every folder below `folder`, entering links unless the folder they reach
// is already on the walk's chain.
void CollectFolders(const fs::path& folder, std::set<std::string>& out, std::vector<fs::path>& chain) {
  std::error_code ec;
  // canonical() resolves links and fails for a folder that is missing or cannot be resolved; that
  // folder is then left out together with everything below it.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return;
  // Only the ancestors on the current chain are compared, so a link back to a parent ends the
  // walk, while a folder reached through two sibling links is listed under both names.
  for (const fs::path& p : chain)
    if (p == real) return;
  out.insert(folder.generic_string());
  chain.push_back(real);
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "__pycache__") continue;
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;
    CollectFolders(it->path(), out, chain);
  }
  // Pairs with the push above; left on the chain, this folder would wrongly count as an ancestor
  // of its siblings.
  chain.pop_back();
}

using korvane::python::ShareInterpreterSymbols;

// Copies by the reported size, so a NUL inside the text survives. Text with no UTF-8 form, such as
// a lone surrogate, gives an empty string, and the pending Python error is cleared so that later
// PyErr_Occurred tests do not see it.
std::string Utf8Of(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) {
    PyErr_Clear();
    return {};
  }
  return std::string(data, static_cast<std::size_t>(size));
}

// Matches the exact type's name, not its base types. Python's bool derives from int, so
// PyLong_Check would take True for an integer; here it fails "int" and reaches the "bool" branch
// in LoadStrategyFile.
bool TypeIs(PyObject* o, const char* name) { return std::strcmp(Py_TYPE(o)->tp_name, name) == 0; }

// Values beyond long long come back through the overflow flag without an exception, so the flag
// and the range are both tested. 2147483648 is refused rather than wrapped, and `out` is left
// unchanged on failure.
bool ToInt32(PyObject* o, std::int32_t& out) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  if (overflow != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// `size` is the whole field and must be at least 1, since size - 1 would wrap at 0. The last byte
// stays zero, so the text is terminated even when it is cut.
void SetText(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  const std::string cut = CutUtf8(text, size - 1);
  std::memcpy(field, cut.data(), cut.size());
}

// The interpreter's extension suffixes (importlib.machinery.EXTENSION_SUFFIXES).
std::vector<std::string> ExtensionSuffixes() {
  // The caller must hold the interpreter lock. A failure only leaves the list shorter or empty,
  // and StrategyModuleName then falls back on its own suffix and the last dot.
  std::vector<std::string> out;
  PyObject* machinery = PyImport_ImportModule("importlib.machinery");
  if (machinery == nullptr) {
    PyErr_Clear();
    return out;
  }
  PyObject* list = PyObject_GetAttrString(machinery, "EXTENSION_SUFFIXES");
  if (list != nullptr && PyList_Check(list))
    for (Py_ssize_t i = 0; i < PyList_Size(list); ++i)
      if (PyObject* item = PyList_GetItem(list, i); item != nullptr && PyUnicode_Check(item))
        out.push_back(Utf8Of(item));
  // PyList_GetItem lends its items, so only the list and the module are released here; the list
  // may be null if the attribute was missing.
  Py_XDECREF(list);
  Py_DECREF(machinery);
  PyErr_Clear();
  return out;
}

// The engine's reference to builtins, taken at the first load (under the
// interpreter lock).
PyObject* g_builtins = nullptr;

}  // namespace

std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[cut] is the first byte dropped; while it is a continuation byte the cut lies inside a
  // character. Two three-byte characters cut to 4 bytes: byte 4 is a continuation, byte 3 starts
  // the second character, so 3 bytes remain.
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string BuildQuantPath(const std::string& hostFolder) {
  std::string path = hostFolder + "/Zudev/Dlls;" + hostFolder + "/Zudev/Lib;" + hostFolder +
                     "/Zudev/Lib/site-packages;";
  // The set sorts the folders and drops repeated names, so the result does not depend on the order
  // in which the file system lists them.
  std::set<std::string> folders;
  std::vector<fs::path> chain;
  std::error_code ec;
  const fs::path strategy = fs::path(hostFolder) / "Zudev/Strategy";
  if (fs::is_directory(strategy, ec)) CollectFolders(strategy, folders, chain);
  for (const std::string& f : folders) path += f + ";";
  return path;
}

std::string StrategyModuleName(const std::string& utf8Path, std::string& extension,
                               const std::vector<std::string>& extensionSuffixes) {
  std::string path = utf8Path;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // Without a dot the whole file name becomes the extension, so a file called "readme" matches
  // none of the cases below and yields no module name.
  extension = dot == std::string::npos ? file : file.substr(dot + 1);
  auto strip = [&](const std::vector<std::string>& suffixes) {
    // The first suffix found wins, so longer ones must come before ".so":
    // "ma.cpython-311-x86_64-linux-gnu.so" gives "ma" by its full suffix, but would keep the
    // middle part if ".so" were tried first. Requiring at > 0 keeps the name from becoming empty.
    for (const std::string& suffix : suffixes) {
      if (suffix.empty()) continue;
      const std::size_t at = file.rfind(suffix);
      if (at != std::string::npos && at > 0) return file.substr(0, at);
    }
    return dot == std::string::npos ? file : file.substr(0, dot);
  };
  if (extension == "pyd") return strip({".cp37-win_amd64.pyd"});
  if (extension == "so") {
    std::vector<std::string> suffixes{".cpython-39-darwin.so"};
    suffixes.insert(suffixes.end(), extensionSuffixes.begin(), extensionSuffixes.end());
    return strip(suffixes);
  }
  // A file named just ".py" has no name left and returns "", which LoadStrategyFile refuses.
  if (extension == "py") return file.size() > 3 ? file.substr(0, file.size() - 3) : std::string();
  return {};
}

// The line g_params["n"] = 5  # period stores the note period under the key text "n", quotes
// included. The value must be one run without blanks or '=', otherwise the line gives no note.
// Leaving '\r' out of the note keeps CRLF line ends out of it.
void ReadDescriptions(const std::string& text, bool anchored, DescriptionTable& table) {
  static const std::regex kAnchored(R"(^g_params\[(.+)\]\s*=\s*[^=\s]+\s*#\s*([^#\r\n]+))",
                                    std::regex::ECMAScript);
  static const std::regex kAnywhere(R"(g_params\[(.+)\]\s*=\s*[^=\s]+\s*#\s*([^#\r\n]+))", std::regex::ECMAScript);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::smatch m;
    // A later line for the same key text replaces the earlier note.
    if (std::regex_search(line, m, anchored ? kAnchored : kAnywhere)) table[m[1].str()] = m[2].str();
  }
}

std::string TextKeyNote(const DescriptionTable& table, const std::string& key) {
  for (const auto& [text, note] : table) {
    // Three characters are the least a quoted, non-empty key needs. The quotes stay in the table
    // so that the text key "3" and the integer key 3 remain apart.
    if (text.size() < 3 || (text[0] != '"' && text[0] != '\'')) continue;
    if (text.substr(1, text.size() - 2) == key) return note;
  }
  return {};
}

std::string IntKeyNote(const DescriptionTable& table, int key) {
  for (const auto& [text, note] : table) {
    if (text.empty() || text[0] == '"' || text[0] == '\'') continue;
    // atoi skips leading blanks and stops after the digits, so a key written as g_params[ 3 ]
    // still matches 3.
    if (std::atoi(text.c_str()) == key) return note;
  }
  return {};
}

// Returns the full length without the terminator, even when the text was cut or `out` is null, so
// a caller can ask for the length first and then pass a buffer of one more.
std::int32_t CQuantEngine::GetQuantPath(wchar_t* out, std::int32_t size) {
  // IndicatorHub asks before it starts the interpreter.
  ShareInterpreterSymbols();
  // IndicatorHub splits the text at ';' into its PyConfig's module paths.
  const std::wstring path = platform::ToWide(BuildQuantPath(hostFolder_), platform::kCodePageUtf8);
  if (out != nullptr && size > 0) {
    // One place is kept for the terminator: with a size of 20 and a longer path, 19 characters are
    // copied and out[19] is 0.
    const std::size_t n = std::min(path.size(), static_cast<std::size_t>(size - 1));
    std::wmemcpy(out, path.data(), n);
    out[n] = 0;
  }
  return static_cast<std::int32_t>(path.size());
}

// Appends the file's parameters after those already in `config` and returns the new total. Every
// early exit returns the incoming count, so a failed load looks the same to the caller as a file
// without parameters.
std::uint32_t CQuantEngine::LoadStrategyFile(const wchar_t* widePath, StrategyConfig* config) {
  if (config == nullptr) return 0;
  std::uint32_t count = config->ParamCount;
  // A count of exactly 30 passes: the script is still imported and run, but the loop below adds
  // nothing.
  if (count > 30) return count;
  if (widePath == nullptr) return count;
  const std::string path = platform::FromWide(widePath, platform::kCodePageUtf8);
  // Has to come before PyGILState_Ensure, which needs an initialized interpreter.
  if (!Py_IsInitialized()) {
    Log(L"LoadStrategyFile: no Python interpreter runs in this process; " + std::wstring(widePath) + L" not read");
    return count;
  }
  if (!ShareInterpreterSymbols()) {
    static std::once_flag logged;
    std::call_once(logged, [this] {
      Log(L"LoadStrategyFile: the interpreter's symbols could not be made global; compiled modules may not import");
    });
  }
  // From here on each return must release this state first, or the interpreter lock stays with
  // this thread. ExtensionSuffixes already calls into Python and needs the lock.
  PyGILState_STATE gil = PyGILState_Ensure();
  std::string extension;
  const std::string name = StrategyModuleName(path, extension, ExtensionSuffixes());
  const bool source = extension == "py", compiled = extension == "pyd" || extension == "so";
  if (name.empty() || (!source && !compiled)) {
    PyGILState_Release(gil);
    return count;
  }
  if (g_builtins == nullptr) {
    g_builtins = PyImport_ImportModule("builtins");
    if (g_builtins == nullptr) {
      PyErr_Clear();
      PyGILState_Release(gil);
      return count;
    }
  }
  // Every script starts from an empty g_params that lives in builtins.
  if (PyObject* fresh = PyDict_New()) {
    // A name that a module does not define is looked up in builtins, so g_params["n"] = 5 works in
    // a script without an import and writes into this dictionary. The attribute holds its own
    // reference, hence the release below.
    PyObject_SetAttrString(g_builtins, "g_params", fresh);
    Py_DECREF(fresh);
  }
  PyErr_Clear();
  // A strategy file written since the last import is found.
  if (PyObject* importlib = PyImport_ImportModule("importlib")) {
    PyObject* r = PyObject_CallMethod(importlib, "invalidate_caches", nullptr);
    Py_XDECREF(r);
    Py_DECREF(importlib);
  }
  PyErr_Clear();
  // The module is found by name, among those already loaded or through the interpreter's search
  // path; the folder in widePath plays no part here and serves only to read the descriptions.
  PyObject* module = PyImport_ImportModule(name.c_str());
  PyErr_Clear();
  if (module == nullptr) {
    PyGILState_Release(gil);
    return count;
  }
  // Read again, so that a changed file counts.
  PyObject* reloaded = PyImport_ReloadModule(module);
  PyErr_Clear();
  Py_DECREF(module);
  // A source file's parameters sit in builtins and can be read even if the reload failed. A
  // compiled module's are read from the reloaded module itself, so without it there is nothing to
  // read.
  if (compiled && reloaded == nullptr) {
    PyGILState_Release(gil);
    return count;
  }
  DescriptionTable table;
  PyObject* dict = nullptr;
  if (source) {
    dict = PyModule_GetDict(g_builtins);
    // If the file cannot be opened, the parameters still load, only without notes.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      ReadDescriptions(text.str(), true, table);
    }
  } else {
    dict = PyModule_GetDict(reloaded);
    if (PyModuleDef* def = PyModule_GetDef(reloaded); def != nullptr && def->m_doc != nullptr)
      ReadDescriptions(def->m_doc, false, table);
    PyErr_Clear();
  }
  PyObject* params = dict != nullptr ? PyDict_GetItemString(dict, "g_params") : nullptr;
  if (params != nullptr && PyDict_Check(params)) {
    Py_ssize_t pos = 0;
    PyObject *key = nullptr, *value = nullptr;
    // The count is tested first, so Param is not indexed past its thirtieth entry. Key and value
    // are borrowed, and entries come in the order the script inserted them.
    while (count < 30 && PyDict_Next(params, &pos, &key, &value)) {
      StrategyParam& p = config->Param[count];
      // The slot is reused when the previous entry was rejected, because the count moves only for
      // an accepted one; clearing it removes what that entry left.
      std::memset(&p, 0, sizeof p);
      std::string note;
      if (TypeIs(key, "str")) {
        const std::string text = Utf8Of(key);
        SetText(p.Key.Text, sizeof p.Key.Text, text);
        p.KeyType = 2;
        note = TextKeyNote(table, text);
      } else if (TypeIs(key, "int")) {
        std::int32_t k = 0;
        if (!ToInt32(key, k)) continue;
        p.Key.Int = k;
        p.KeyType = 0;
        note = IntKeyNote(table, k);
      } else {
        continue;
      }
      SetText(p.KeyNote, sizeof p.KeyNote, note);
      bool ok = true;
      if (TypeIs(value, "str")) {
        SetText(p.Value.Text, sizeof p.Value.Text, Utf8Of(value));
        p.ValueType = 2;
      } else if (TypeIs(value, "int")) {
        std::int32_t v = 0;
        // An integer outside 32 bits drops the whole parameter instead of storing a truncated
        // value.
        ok = ToInt32(value, v);
        p.Value.Int = v;
        p.ValueType = 0;
      } else if (TypeIs(value, "float")) {
        const double v = PyFloat_AsDouble(value);
        ok = !PyErr_Occurred();
        PyErr_Clear();
        p.Value.Double = v;
        p.ValueType = 1;
      } else if (TypeIs(value, "bool")) {
        p.Value.Int = value == Py_True ? 1 : 0;
        p.ValueType = 3;
      } else {
        // Other types, such as None, a list or a tuple, are left out, and their slot goes to the
        // next entry.
        ok = false;
      }
      if (ok) ++count;
    }
    // A last entry that was left out leaves no half-filled record behind.
    if (count < 30) std::memset(&config->Param[count], 0, sizeof config->Param[count]);
  }
  PyErr_Clear();
  // Kept until now because for a compiled module `dict`, and with it the keys and values, is
  // borrowed from this reference.
  Py_XDECREF(reloaded);
  config->ParamCount = count;
  PyGILState_Release(gil);
  return count;
}

}  // namespace korvane::quantlink
