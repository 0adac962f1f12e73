/*
 * Hands the calls of the public interface to the catalogue and to the set of live index objects.
 * Counts, lists and lookups read the catalogue without the interpreter lock, while ReloadCatalog
 * and the calculations check that Python is usable and then take it. A calculation works on the
 * current object, so SetCurrentObject has to come first.
 */
#include "Hub.h"

#include <algorithm>

#include "Catalog.h"
#include "IndexObject.h"
#include "PythonHost.h"

namespace korvane::indicatorhub {

Hub::~Hub() {
  // A fresh hub starts without a current object.
  SetCurrent(nullptr);
}

int Hub::GetIndexCount() { return static_cast<int>(IndexCatalog::Instance().Entries().size()); }

int Hub::GetIndexList(IIndexInfo** out) {
  const auto& entries = IndexCatalog::Instance().Entries();
  if (out == nullptr) return 0;
  // No size is passed, so out needs room for GetIndexCount() pointers; the entries remain the
  // catalogue's.
  std::copy(entries.begin(), entries.end(), out);
  return static_cast<int>(entries.size());
}

IIndexInfo* Hub::FindIndex(const wchar_t* name) { return IndexCatalog::Instance().Find(name); }

int Hub::GetMainIndexCount() {
  const auto& entries = IndexCatalog::Instance().Entries();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](IndexInfo* e) { return e->IsMain(); }));
}

int Hub::GetShownIndexCount() { return GetIndexCount() - GetMainIndexCount(); }

IIndexObject* Hub::NewIndexObject(IIndexInfo* info) {
  // Only the catalogue's own entries (a dropped one among them) get objects.
  if (info == nullptr || !IndexCatalog::Instance().Owns(info)) return nullptr;
  return NewObject(static_cast<IndexInfo*>(info));
}

void Hub::DeleteIndexObject(IIndexObject* object) { DeleteObject(object); }

void Hub::SetCurrentObject(IIndexObject* object) { SetCurrent(object); }

void Hub::ReloadCatalog() {
  if (!PythonUsable()) return;
  PythonLock lock;
  IndexCatalog::Instance().Reload();
}

int Hub::Run(bool incremental) {
  IndexObject* object = CurrentObject();
  // Having nothing to run gives 1, the same as a completed run; 0 comes only from the object's own
  // Run.
  if (object == nullptr || !PythonUsable()) return 1;
  PythonLock lock;
  return object->Run(incremental);
}

int Hub::Calculate() { return Run(false); }

int Hub::CalculateNew() { return Run(true); }

}  // namespace korvane::indicatorhub
