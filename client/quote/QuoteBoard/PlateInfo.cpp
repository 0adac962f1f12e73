#include "PlateInfo.h"

#include <algorithm>
#include <cstring>

#include "BoardLog.h"

namespace quoteboard {

bool PlateInfo::IsMainPlate() const { return KeyText() == "MAIN" || KeyText() == "MAININDEX"; }

// The row, column and option-target files belong to the quote grids; until
// they are built a plate keeps no rows and the columns it was given.
void PlateInfo::LoadRows() { LogOnce("plate-load-rows", "plate rows: the quote grids' row loading is not built yet"); }
void PlateInfo::SaveRows() { LogOnce("plate-save-rows", "plate rows: the quote grids' row saving is not built yet"); }
void PlateInfo::LoadQuoteFields(bool) {
  LogOnce("plate-columns", "plate columns: the quote grids' column files are not built yet");
}
void PlateInfo::LoadOptionTargets() {
  LogOnce("plate-option-targets", "option plate: the quote grids' underlying file is not built yet");
}

void CopyKey(char* field, std::size_t size, const std::string& key) {
  const std::size_t n = std::min(key.size(), size - 1);
  std::memcpy(field, key.data(), n);
  field[n] = 0;
}

void CopyName(wchar_t* field, std::size_t size, const std::wstring& name) {
  const std::size_t n = std::min(name.size(), size - 1);
  std::wmemcpy(field, name.data(), n);
  field[n] = 0;
}

}  // namespace quoteboard
