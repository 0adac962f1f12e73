// The grid order window's account chooser: a drop-down whose items each
// carry an account choice.
#pragma once
#include <string>
#include <vector>

#include "Lists.h"

namespace clicktrader {

struct TAccountChoice;

class TLegelCombox final : public korvane::kit::TComBox {
 public:
  void AddAccount(const std::wstring& text, const TAccountChoice* account);
  void ClearAccounts();
  // The item whose text matches, letters of either case alike; false (the
  // selection kept) when none does.
  bool SelectByText(const std::wstring& text);
  const TAccountChoice* CurrentAccount() const;
  void RefreshColours();

 private:
  std::vector<const TAccountChoice*> accounts_;
};

}  // namespace clicktrader
