// A binding chosen on the hot-key page as the trader does it: the row's key
// cell clicked, then the key menu's item of that key-list entry, the menu
// closed after.
#pragma once
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "CFMenuForm.h"
#include "ChurningHotKey.h"
#include "HotKeyTable.h"
#include "TestForms.h"

namespace fastorder_test {

inline void PickHotKey(autoorder::ChurningHotKey& page, int row, int index) {
  page.OnGridClick(page.Ui().grid, false, row, 1, 1);
  ASSERT_NE(page.KeyMenu(), nullptr);
  autoorder::CFMenuItem item;
  item.id = index;
  const std::wstring label = autoorder::KeyLabel(index);
  std::wcsncpy(item.text, label.c_str(), autoorder::CFMenuItem::kTextUnits - 1);
  page.OnMenuSelect(&item);
  page.KeyMenu()->Close();
  page.OnMenuClose();
  vorntest::RunUntilIdle();
}

}  // namespace fastorder_test
