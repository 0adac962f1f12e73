// The list views' small cell-text helpers: a record's fixed-size text field
// and a cell's text from wide or GBK text (cut to the cell's 259
// characters).
#pragma once
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "GridTypes.h"
#include "platform/Codepage.h"

namespace tradeviews {

// The field's text up to its first zero byte (or its whole size).
template <std::size_t N>
std::string FieldText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

inline void SetCellText(TGridCellData& cell, const std::wstring& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 259);
  std::wmemcpy(cell.text, text.data(), n);
  cell.text[n] = L'\0';
}

inline void SetCellGbk(TGridCellData& cell, const std::string& gbk) {
  SetCellText(cell, platform::ToWide(gbk, platform::kCodePageGbk));
}

}  // namespace tradeviews
