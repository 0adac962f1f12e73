#include "GridChoosers.h"

#include <cwctype>

#include "Factories.h"

namespace clicktrader {

namespace {

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return i == a.size() && b[i] == L'\0';
}

}  // namespace

void TLegelCombox::AddAccount(const std::wstring& text, const TAccountChoice* account) {
  AddItem(text.c_str(), accounts_.size(), L"");
  accounts_.push_back(account);
}

void TLegelCombox::ClearAccounts() {
  Clear();
  accounts_.clear();
}

bool TLegelCombox::SelectByText(const std::wstring& text) {
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!SameIgnoringCase(text, items[i].text)) continue;
    SetCurSel(int(i));
    return true;
  }
  return false;
}

const TAccountChoice* TLegelCombox::CurrentAccount() const {
  if (CurSel < 0 || std::size_t(CurSel) >= Items().size()) return nullptr;
  const std::uint64_t index = Items()[std::size_t(CurSel)].data;
  return index < accounts_.size() ? accounts_[index] : nullptr;
}

void TLegelCombox::RefreshColours() {
  ApplyComBoxColors(this);
  RedrawLater();
}

}  // namespace clicktrader
