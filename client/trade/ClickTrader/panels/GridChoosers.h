// The grid order window's small choosers: the account chooser, whose items
// each carry an account choice; the flat drop-downs of offset, hedge,
// validity and centring; and the dimming overlay of a disabled page.
#pragma once
#include <string>
#include <vector>

#include "Lists.h"
#include "korvane/vorn/VCTextPanel.h"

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

// Drawn flat with a corner mark; any click opens its list.
class TGridCombox final : public korvane::kit::TComBox, public VCCallback {
 public:
  TGridCombox();
  void MsgDraw(void* renderTarget) override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
};

// SimSun 13, back FrameColor (GreyColor hovered), text TextColor, no frame.
TGridCombox* NewGridCombox(VLCtrl* parent);

// Grey at half strength over a disabled page, which shows through dimmed.
class TDisableView final : public VCPanel {
 public:
  void OnDraw(void* renderTarget, char full) override;
};

}  // namespace clicktrader
