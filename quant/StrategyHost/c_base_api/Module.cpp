/*
 * Collects the entries of all function families into one method table and creates the Python
 * module from it. The table is built once, on first use, and stays in place because the module
 * keeps pointing at it. The shared references and the bar store are plain globals without a lock
 * of their own.
 */
#include "Module.h"

#include <algorithm>
#include <vector>

namespace korvane::strategyhost {
namespace {

std::vector<PyMethodDef> BuildTable() {
  std::vector<ApiMethod> all;
  for (ApiMethods family : {BarMethods(), QuoteMethods(), ConstantMethods(), ContractMethods(), SessionMethods(), TradeMethods(),
                             PlotMethods(), LogMethods(), SettingsMethods(), PositionMethods(), AccountMethods()})
    all.insert(all.end(), family.Entries, family.Entries + family.Count);
  // Entries with equal indexes would keep the order of the families above.
  std::stable_sort(all.begin(), all.end(), [](const ApiMethod& a, const ApiMethod& b) { return a.Index < b.Index; });
  std::vector<PyMethodDef> table;
  table.reserve(all.size() + 1);
  for (const ApiMethod& m : all) table.push_back(m.Def);
  // Python finds the end of the table by this null name.
  table.push_back({nullptr, nullptr, 0, nullptr});
  return table;
}

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "c_base_api",
    "The Api module",
    -1,
    nullptr,  // the table, set at the first creation
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

ModuleRefs g_refs;
BarSeriesStore* g_store = nullptr;

}  // namespace

ModuleRefs& Refs() { return g_refs; }
BarSeriesStore* Store() { return g_store; }
void SetStore(BarSeriesStore* store) { g_store = store; }

const PyMethodDef* MethodTable() {
  static const std::vector<PyMethodDef> table = BuildTable();
  return table.data();
}

extern "C" PyObject* PyInit_c_base_api() {
  kModule.m_methods = const_cast<PyMethodDef*>(MethodTable());
  return PyModule_Create2(&kModule, 1013);
}

}  // namespace korvane::strategyhost
