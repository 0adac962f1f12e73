/*
 * Recognises the two main plates by key and copies keys and names into fixed fields, cut to size -
 * 1 characters and terminated; size must be at least 1.
 */
#include "PlateInfo.h"

#include <algorithm>
#include <cstring>

namespace quoteboard {

bool PlateInfo::IsMainPlate() const { return KeyText() == "MAIN" || KeyText() == "MAININDEX"; }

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
