// What the condition, modify and timed windows build alike: placing a
// control in its panel, the spin edits of ticks and quantity, the local
// clock, the account's cloud state, their message boxes, and the plug-in
// object's handle on a modal dialog made for one call. UI thread.
#pragma once
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "D2dPainter.h"
#include "Palette.h"
#include "PricePair.h"
#include "Texts.h"
#include "SessionCheck.h"
#include "CFStaticCtrl.h"
#include "ThemeTextFormats.h"
#include "TriggerChecks.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/VornLib.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

template <class T>
T* PlaceIn(VLCtrl* parent, T* child, float x, float y, float w, float h) {
  child->SetPos(x, y);
  // A control handed over as a plain VLCtrl (another plug-in's view) is
  // sized as the toolkit control it is: VLCtrl's SetSize only stores the
  // size, the toolkit's also sends the size message it lays itself out in.
  auto* kit = std::is_same_v<T, VLCtrl> ? dynamic_cast<VCBaseCtrl*>(static_cast<VLCtrl*>(child)) : nullptr;
  if (kit != nullptr) kit->SetSize(w, h);
  else child->SetSize(w, h);
  parent->AddChild(child);
  return child;
}

// A label of the order windows: its text (0: none), alignment flags and
// the theme's 13-unit text format; kept in `labels` for the palette.
inline CFStaticCtrl* PlaceLabel(VLCtrl* parent, std::vector<CFStaticCtrl*>& labels, unsigned text, float x, float y,
                                float w, float h, std::uint8_t align) {
  auto* l = new CFStaticCtrl();
  if (text != 0) l->SetText(GetLangText(text));
  l->SetAlign(align);
  l->SetFont(ThemeTextFormats::GetText13());
  labels.push_back(l);
  return PlaceIn(parent, l, x, y, w, h);
}

// A spin edit of the order windows: SimSun 13, the value, the limits (when
// min < max) and a tip (null: none).
inline VCSpinEdit* PlaceSpin(VLCtrl* parent, float x, float y, float w, int value, int min, int max,
                             const wchar_t* tip = nullptr) {
  auto* spin = PlaceIn(parent, new VCSpinEdit(), x, y, w, 25);
  spin->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  if (min < max) spin->SetLimitValue(min, max);
  if (tip != nullptr) spin->SetTipText(tip);
  spin->SetValue(value);
  return spin;
}

// The local time of day as HHMMSS.
inline int LocalHhmmss() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

// A price-mode choice (0 'A', 1 'Q', 2 'M', 3 'L', 4 'm') on the order
// price: 'A' shows the price, 'm' shows it empty and disabled, the
// reference prices show the "+", the tick count and its unit instead. A
// price the commodity does not allow (`priceAllowed` false) stays hidden.
inline void ApplyPriceModeChoice(int index, PricePair& price, std::initializer_list<VCBaseCtrl*> tickControls,
                                 bool priceAllowed = true) {
  const bool own = index == 0 || index == 4;
  for (VCBaseCtrl* c : tickControls) own ? c->Hide() : c->Show();
  if (!own) return price.Hide();
  if (priceAllowed) price.Show();
  price.SetEnabled(index == 0);
  if (index == 4) {
    price.Fraction()->SetValue(0);
    price.SetDecimalText(L"");
  }
}

// A stop-kind choice (0 'E', 1 'G', 2 'F', 3 'H'): its value label's text;
// a trailing stop's value is a distance, so its field starts empty.
inline void ApplyStopKindChoice(int index, CFStaticCtrl* label, PricePair& value) {
  static constexpr unsigned kStopValueTexts[4] = {1903, 1865, 1912, 1941};
  if (index >= 0 && index < 4) label->SetText(GetLangText(kStopValueTexts[index]));
  if (index == 1) value.SetDecimalText(L"");
}

// The contract label of the stop windows: the contract's display name and
// short code joined by two blanks, sized to its text in the format, and the
// main-contract marker just after it ("M" for ClientLink's main contract).
inline void ShowContractLabel(korvane::IClientLink* link, const std::string& contract, CFStaticCtrl* label,
                              CFStaticCtrl* marker, platform::gfx::TextFormat* format) {
  const std::wstring text = ContractDisplayName(link, contract.c_str()) + L"  " + ContractShortCode(link, contract.c_str());
  label->SetText(text.c_str());
  const D2D_SIZE_F size = MeasureText(text.c_str(), format, 1024, 25);
  label->SetSize(size.width + 2, 25);
  marker->SetPos(size.width + 2, 4);
  char main[101] = {};
  marker->SetText(link->GetMainContract(contract.c_str(), main) == 1 ? L"M" : L"");
}

// -1 ClientLink lists no such account, 0 its login is not ready for held
// orders, 1 it is (the login ready and its cloud session up).
inline int AccountCloudState(korvane::IClientLink* link, const char* user, const char* sign) {
  const void* found = nullptr;
  if (link == nullptr || user == nullptr || user[0] == '\0' ||
      link->GetUsers(user, sign, &found, 1, false) <= 0 || found == nullptr)
    return -1;
  const auto* record = static_cast<const korvane::TUserRecord*>(found);
  return record->Login != nullptr && record->Login->IsReady != 0 && record->Login->IsCloud != 0 ? 1 : 0;
}

// Whether any of ClientLink's login records is ready (false without it).
inline bool HasReadyTradeLogin(korvane::IClientLink* link) {
  if (link == nullptr) return false;
  const int count = link->GetLoginCount();
  if (count <= 0) return false;
  std::vector<const korvane::TLoginInfo*> logins(std::size_t(count), nullptr);
  const int n = link->GetLogins("", "", logins.data(), count, true);
  for (int i = 0; i < n && i < count; ++i)
    if (logins[std::size_t(i)] != nullptr && logins[std::size_t(i)]->IsReady != 0) return true;
  return false;
}

// Errors and questions in message boxes over the owner (title text 113).
inline void BoxPrompts(VLForm* owner, TCheckPrompts& prompts, AskText& askCode) {
  prompts.error = [owner](unsigned text) { ShowMsgBox(owner, text, 0); };
  prompts.ask = [owner](unsigned text) { return ShowMsgBox(owner, text, 2) == 0; };
  askCode = [owner](unsigned text) { return ShowMsgBox(owner, text, 2); };
}

// The plug-in object's handle on one modal dialog: a form that deletes
// itself once it closed (it sets the gone flag then); one never shown is
// deleted with the handle. The dialog takes the record of its kind
// (TakeOrder or TakePosition) and logs once for the other.
template <class Dialog>
class OneCallDialogRole final : public OrderDialogRole {
 public:
  explicit OneCallDialogRole(VLForm* owner) : form_(new Dialog(owner)) { form_->SetGoneFlag(&gone_); }
  ~OneCallDialogRole() override {
    if (gone_) return;
    form_->SetGoneFlag(nullptr);
    if (!ran_) delete form_;
  }
  VLForm* Form() override { return gone_ ? nullptr : form_; }
  void ApplyTheme() override {}
  void SetOrder(const void* order) override {
    if (!gone_ && order != nullptr) form_->TakeOrder(order);
  }
  void SetPosition(const void* position) override {
    if (!gone_ && position != nullptr) form_->TakePosition(position);
  }
  int ShowDlg() override {
    if (gone_) return 0;
    ran_ = true;
    return form_->ShowDlg();
  }

 private:
  Dialog* form_;
  bool gone_ = false;
  bool ran_ = false;
};

}  // namespace autoorder
