/*
 * Builds the leg rows on a tab, fills them from a spread and its configuration, and hands their
 * state over for the send. Create makes the controls and must run first, because the other row
 * methods use the control pointers without testing them. FillAccounts then loads the account map,
 * ShowSpread loads the leg inputs, and OnListChange keeps the stored account and sign of a leg in
 * step with its list. Read finally copies controls, hedge flags, signs and accounts into the tab's
 * input, from which the order is built. The account map is keyed by GBK user number, while the
 * lists show wide text, so lookups convert first.
 */
#include "SpreadLegRows.h"

#include <cstring>
#include <cwchar>

#include "ContractCodes.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "WideFormat.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

constexpr int kLegCountMax = 99999;
constexpr std::size_t kLegTicksChars = 22, kLegNumberChars = 21;
const wchar_t* const kLegNames[4] = {L"A:", L"B:", L"C:", L"D:"};

}  // namespace

const wchar_t* HedgeButtonText(char flag) {
  switch (flag) {
    case 'B': return GetLangText(1714);
    case 'T': return GetLangText(1713);
    case 'N': return GetLangText(1805);
    default: return L"";
  }
}

const wchar_t* TicksHintFormat(int kind) {
  switch (kind) {
    case 0: return GetLangText(178);
    case 1: return GetLangText(179);
    case 2: return GetLangText(180);
    default: return L"";
  }
}

// Asking for 127 of the 128 characters leaves the zeroed last one as terminator. The cut starts at
// position 0, so a shorter or empty text comes back whole.
std::wstring LegEditText(const VCEdit* edit, std::size_t chars) {
  wchar_t buf[128] = {};
  edit->GetText(buf, 127);
  return std::wstring(buf).substr(0, chars);
}

void WheelSpreadCount(CFEditCtrl* edit, short delta) {
  if (delta == 0) return;
  // Only the sign of the delta counts, so a fast wheel turn still moves by one. The text is parsed
  // up to its first non-digit and an empty one counts as 0: "" goes to "1" on a step up, while a
  // step down from "0" gives -1 and leaves the edit as it was.
  const long v = std::wcstol(LegEditText(edit, kLegNumberChars).c_str(), nullptr, 10) + (delta > 0 ? 1 : -1);
  if (v >= 0 && v <= kLegCountMax) edit->SetText(std::to_wstring(v).c_str());
}

float SpreadTabField() { return 20 + (GetLangType() == 2 ? 60 : 40); }

VCBaseCtrl* AddSpreadTabRow(VLCtrl* tab, unsigned text, std::vector<CFStaticCtrl*>& labels) {
  VCBaseCtrl* row = PlaceIn(tab, new VCBaseCtrl(), 0, 0, 620, 25);
  // The label starts at x 20 and is 20 narrower than the field's x, so it ends exactly where the
  // field begins: 20 + 40 = 60, or 20 + 60 = 80 for language type 2.
  auto* l = PlaceIn(row, new CFStaticCtrl(), 20, 0, SpreadTabField() - 20, 25);
  l->SetText(GetLangText(text));
  l->SetAlign(9);
  labels.push_back(l);
  return row;
}

CFComboBoxCtrl* AddOpenCloseList(VCBaseCtrl* row, int id, ComboBoxSpi* spi) {
  auto* list = PlaceIn(row, new CFComboBoxCtrl(id, spi), SpreadTabField(), 0, 145, 25);
  list->SetListWidth(145);
  for (unsigned t = 18; t <= 20; ++t) list->AddItem(GetLangText(t));
  list->SetCurSel(0);
  return list;
}

VCButton* AddSpreadSendButton(VLCtrl* tab, VCCallback* self, VCOnMouse onClick) {
  auto* send = PlaceIn(tab, new VCButton(), 20, 0, 592, 30);
  send->SetText(GetLangText(35));
  send->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  send->SetFrameWeight(1);
  send->SetOnClick(self, onClick);
  return send;
}

void SpreadLegRows::Create(VLCtrl* tab, const SpreadLegHandlers& h, std::vector<CFStaticCtrl*>& labels) {
  // Captions made here go to the tab's label list. The leg titles and hints do not, since
  // CollectThemed hands those over separately.
  auto label = [&](VLCtrl* parent, const wchar_t* text, float x, float y, float w, float hh) {
    auto* l = PlaceIn(parent, new CFStaticCtrl(), x, y, w, hh);
    l->SetText(text);
    l->SetAlign(9);
    labels.push_back(l);
    return l;
  };
  for (int i = 0; i < 4; ++i) {
    SpreadTabLegRow& leg = legs[i];
    leg.row = PlaceIn(tab, new VCBaseCtrl(), 0, kSpreadLegRowHeight * float(i), 620, kSpreadLegRowHeight);
    std::wstring title = kLegNames[i];
    // Before a spread is shown, A and C carry text 36 and B and D text 37, the same pair
    // ShowSpread uses for bought and sold legs. ColourTitles follows the same alternation while no
    // spread is set.
    title += GetLangText(i % 2 == 0 ? 36 : 37);
    leg.title = PlaceIn(leg.row, new CFStaticCtrl(), 20, 9, 200, 15);
    leg.title->SetText(title.c_str());
    leg.title->SetFont(ThemeTextFormats::GetBold14());
    // Even ids are price lists and odd ids account lists, so leg C has 4 and 5. OnListChange gets
    // the leg back as id / 2, so both id formulas must change together with it.
    leg.price = PlaceIn(leg.row, new CFComboBoxCtrl(2 * i, h.lists), 20, 32, 80, 25);
    leg.price->SetListWidth(90);
    // The order of these four items matters: TabPriceChoiceCode and ShowSpread translate the index
    // to and from the stored price code, and index 3 is the one that disables the offset.
    for (unsigned t = 5; t <= 8; ++t) leg.price->AddItem(GetLangText(t));
    label(leg.row, L"+", 100, 32, 15, 25);
    leg.offset = PlaceIn(leg.row, new VCSpinEdit(), 115, 32, 50, 25);
    leg.offset->SetLimitValue(-99, 999);
    leg.offset->SetMaxLength(3);
    leg.offset->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
    leg.offset->SetValue(0);
    label(leg.row, GetLangText(9), 165, 32, 15, 25);
    leg.flag = PlaceIn(leg.row, new CFCheckBoxCtrl(), 190, 32, 52, 25);
    leg.flag->SetText(GetLangText(10));
    leg.flag->SetTextOffset(3);
    leg.flag->SetOnClick(h.self, h.onCheck);
    leg.flag->SetOnDBClick(h.self, h.onCheck);
    leg.hint = PlaceIn(leg.row, new CFStaticCtrl(), 215, 9, 200, 15);
    leg.hint->SetFont(ThemeTextFormats::GetBold13());
    leg.hint->Hide();
    leg.ticks = PlaceIn(leg.row, new CFEditCtrl(h.edits), 243, 32, 50, 25);
    leg.ticks->SetTipText(GetLangText(11));
    leg.ticks->SetMaxLength(3);
    leg.ticks->SetOnMouseWheel(h.self, h.onWheel);
    label(leg.row, GetLangText(12), 303, 32, 40, 25);
    leg.ratio = PlaceIn(leg.row, new VCSpinEdit(), 343, 32, 50, 25);
    // A single leg may have ratio 0; FillSpreadTabLegs refuses the order when the ratios of all
    // its legs are 0.
    leg.ratio->SetLimitValue(0, 999);
    leg.ratio->SetMaxLength(3);
    leg.hedge = PlaceIn(leg.row, new CFButton(h.buttons), 398, 32, 25, 25);
    // Text 1713 is the caption for 'T', the value hedge_ starts with, so button and stored flag
    // agree before the first SetHedge.
    leg.hedge->SetText(GetLangText(1713));
    label(leg.row, GetLangText(13), 433, 32, 40, 25);
    leg.account = PlaceIn(leg.row, new CFComboBoxCtrl(2 * i + 1, h.lists), 473, 32, 118, 25);
    leg.account->SetListWidth(118);
    // A blank entry stands in the list until FillAccounts clears and refills it.
    leg.account->AddItem(L"");
    if (i >= 2) leg.row->Hide();
  }
  for (SpreadTabLegRow& leg : legs) leg.price->SetCurSel(0);
  Reset();
}

void SpreadLegRows::Reset() {
  for (SpreadTabLegRow& leg : legs) {
    leg.price->SetCurSel(0);
    // An earlier price choice 3 may have left the offset disabled, and choice 0 needs it enabled.
    // Hedge flags and accounts are not touched by a reset.
    leg.offset->SetEnabled(true);
    leg.offset->SetValue(0);
    leg.flag->SetChecked(false);
    leg.ticks->SetText(L"0");
    leg.ratio->SetValue(1);
  }
}

void SpreadLegRows::SetHedge(int leg, char hedge) {
  // The stored character is what Read passes on; the caption only mirrors it. Changing one without
  // the other would show the trader a different flag from the one sent.
  hedge_[leg] = hedge;
  legs[leg].hedge->SetText(HedgeButtonText(hedge));
}

bool SpreadLegRows::ToggleHedge(const VLCtrl* sender) {
  for (int i = 0; i < 4; ++i) {
    if (sender != legs[i].hedge) continue;
    // A leg at 'N' has nothing to swap: it keeps its flag, but the click still counts as handled
    // and the method returns true.
    if (hedge_[i] == 'T') SetHedge(i, 'B');
    else if (hedge_[i] == 'B') SetHedge(i, 'T');
    legs[i].hedge->RedrawLater();
    return true;
  }
  return false;
}

void SpreadLegRows::SetEditable(bool editable) {
  for (SpreadTabLegRow& leg : legs) {
    leg.hedge->SetEnabled(editable);
    leg.account->SetEnabled(editable);
  }
}

void SpreadLegRows::ShowHint(int leg, const korvane::TSpreadDefEntry& spread, const std::wstring& number) {
  SpreadTabLegRow& row = legs[leg];
  korvane::IClientLink* link = GetServices().clientLink;
  if (!row.flag->GetChecked() || spread.Code[0] == 0 || link == nullptr) {
    row.hint->Hide();
    row.row->RedrawLater();
    return;
  }
  unsigned char value[1024] = {};
  // Without a contract or a stored value the kind stays -1, for which TicksHintFormat returns an
  // empty format.
  std::int32_t kind = -1, count = 0;
  const korvane::TContractEntry* contract = spread.Legs[leg];
  if (contract != nullptr && link->GetConfigValue(3, contract->ContractNo, value)) {
    // The two numbers lie at byte offsets 101 and 109, which are not aligned for a 32-bit integer,
    // so they are copied out instead of read through a cast pointer.
    std::memcpy(&kind, value + 101, sizeof kind);
    std::memcpy(&count, value + 109, sizeof count);
  }
  wchar_t hint[kPathTextSize] = {};
  const std::wstring t = number.substr(0, kLegTicksChars);
  FormatPathW(hint, TicksHintFormat(kind), {t.c_str(), (long long)count});
  row.hint->SetText(hint);
  row.hint->Show();
  row.row->RedrawLater();
}

bool SpreadLegRows::RefreshHint(const void* sender, const korvane::TSpreadDefEntry& spread, const wchar_t* number) {
  for (int i = 0; i < 4; ++i) {
    const SpreadTabLegRow& row = legs[i];
    // The sender is an untyped address, so each control is first converted to VCBaseCtrl, whose
    // address can differ from that of the derived object. Callers must therefore pass the
    // VCBaseCtrl address of the control. Wheel compares in the same way.
    if (sender != static_cast<const VCBaseCtrl*>(row.ticks) && sender != static_cast<const VCBaseCtrl*>(row.flag))
      continue;
    // A caller that already has the number's text can pass it; with null the text is read from the
    // leg's edit.
    ShowHint(i, spread, number != nullptr ? std::wstring(number) : LegEditText(row.ticks, kLegTicksChars));
    return true;
  }
  return false;
}

bool SpreadLegRows::Wheel(const void* sender, short delta) {
  for (SpreadTabLegRow& leg : legs) {
    if (sender != static_cast<const VCBaseCtrl*>(leg.ticks)) continue;
    WheelSpreadCount(leg.ticks, delta);
    return true;
  }
  return false;
}

void SpreadLegRows::ShowSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                               bool same) {
  // For the spread already on show the trader's inputs stay, and only titles, colours, hints and
  // row visibility are redone. For another spread the reset comes first, so no input of the
  // previous one survives where the new one has no configuration.
  if (!same) Reset();
  korvane::IClientLink* link = GetServices().clientLink;
  unsigned char block[92] = {};
  if (link != nullptr) link->GetConfigBlock(0, block);
  // The zeroed block makes the default 0 when there is no ClientLink, and any value but 1 leads to
  // 'T' below.
  std::uint16_t defaultHedge = 0;
  std::memcpy(&defaultHedge, block + 4, sizeof defaultHedge);
  // The count is capped while still in its wide type and only then narrowed, so a huge value gives
  // 4 and the loop stays inside the four rows.
  const int count = int(spread.LegCount > 4 ? 4 : spread.LegCount);
  for (int i = 0; i < count; ++i) {
    SpreadTabLegRow& row = legs[i];
    const bool buy = spread.LegDirect[i] == 'B';
    std::string code;
    const korvane::TContractEntry* contract = spread.Legs[i];
    if (contract != nullptr) ContractIdToCode(contract->ContractNo, code);
    wchar_t title[kTextSize] = {};
    const std::wstring shown = Utf8ToWString(code);
    FormatText(title, L"%ls %ls %ls", {kLegNames[i], GetLangText(buy ? 36 : 37), shown.c_str()});
    row.title->SetText(title);
    row.title->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
    row.hint->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
    const bool offsetFlag = contract != nullptr && contract->Commodity != nullptr &&
                            HasOffset(contract->Commodity->Core.CoverMode);
    if (!same) {
      // The definition's ratio and the default hedge flag are set first, then the configuration,
      // if there is one, overrides them.
      row.ratio->SetValue(int(spread.LegQty[i]));
      SetHedge(i, offsetFlag ? (defaultHedge == 1 ? 'B' : 'T') : 'N');
      if (config != nullptr) {
        // This reverses TabPriceChoiceCode: stored code 0 selects index 2, which is sent as 0
        // again. A new price choice has to be added in both places. An unknown code keeps the
        // choice set by Reset.
        switch (config->LegCode[i]) {
          case 0: row.price->SetCurSel(2); break;
          case 1: row.price->SetCurSel(0); break;
          case 2: row.price->SetCurSel(1); break;
          case 3: row.price->SetCurSel(3); break;
          default: break;
        }
        row.offset->SetEnabled(row.price->GetCurSel() != 3);
        row.offset->SetValue(config->LegNumber[i]);
        row.flag->SetChecked(config->LegFlag[i] != 0);
        row.ticks->SetText(std::to_wstring(config->LegNumber2[i]).c_str());
        row.ratio->SetValue(int(config->LegValue[i]));
        // A zero byte means no stored hedge flag, so the default stands. A stored flag still gives
        // way to 'N' when the leg's commodity has no open/close offset.
        if (config->Reserved632[i] != 0) SetHedge(i, offsetFlag ? (config->Reserved632[i] == 'B' ? 'B' : 'T') : 'N');
      }
    }
    // This comes after the option box and number are loaded, because the hint depends on both. It
    // also runs for an unchanged spread.
    ShowHint(i, spread, LegEditText(row.ticks, kLegTicksChars));
  }
  count >= 3 ? legs[2].row->Show() : legs[2].row->Hide();
  count >= 4 ? legs[3].row->Show() : legs[3].row->Hide();
}

void SpreadLegRows::TakeAccount(const std::wstring& text, int leg) {
  auto found = accounts_.find(WStringToGbk(text));
  // A text that is not among the accounts leaves the leg's previous account and sign in place.
  if (found == accounts_.end()) return;
  legAccount_[leg] = found->second.number;
  legSign_[leg] = found->second.sign;
  // With a single account, leg A's sign is given to the other legs as well.
  if (leg == 0 && accounts_.size() == 1)
    for (int i = 1; i < 4; ++i) legSign_[i] = legSign_[0];
}

bool SpreadLegRows::OnListChange(int id, int index, int count) {
  if (id < 0 || id > 7) return false;
  if (id % 2 == 0) {
    legs[id / 2].offset->SetEnabled(index != 3);
    return true;
  }
  const int leg = id / 2;
  const std::wstring text = legs[leg].account->GetCurText();
  TakeAccount(text, leg);
  // Only leg A's choice spreads to other legs. The selections made below notify this method again
  // for legs B to D, and those calls end here, so the notification does not loop.
  if (leg != 0) return true;
  for (int i = 1; i < count && i < 4; ++i) {
    // With a leg count of 2 only leg B is reached; a list that is not shown keeps its own account.
    if (!legs[i].account->IsShow()) continue;
    legs[i].account->SelectByText(text.c_str(), true);
    TakeAccount(text, i);
    legs[i].account->RedrawLater();
  }
  return true;
}

void SpreadLegRows::SelectAccount(int leg, const std::wstring& text) {
  // The list tells the tab (OnListChange), as a trader's choice does.
  legs[leg].account->SelectByText(text.c_str(), true);
}

bool SpreadLegRows::FillAccounts(void* sender) {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return false;
  for (SpreadTabLegRow& leg : legs) leg.account->ResetContent();
  accounts_.clear();
  for (int i = 0; i < 4; ++i) legAccount_[i].clear(), legSign_[i].clear();
  const int n = link->GetUserCount();
  if (n <= 0) return true;
  std::vector<const void*> users(static_cast<std::size_t>(n));
  const int got = link->GetUsers("", "", users.data(), n, true);
  // The result is bounded by the array size as well as by the returned count, so a larger count
  // cannot read past the vector.
  for (int i = 0; i < got && i < n; ++i) {
    const auto* user = static_cast<const korvane::TUserRecord*>(users[std::size_t(i)]);
    if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0) continue;
    // The length is limited to the field size, since a number that fills the whole field may have
    // no terminator. The same holds for the sign.
    const std::string number(user->User, strnlen(user->User, sizeof user->User));
    // If a number occurs twice, the map keeps the first record and its sign.
    accounts_.emplace(number, SpreadStopAccount{number, std::string(user->Sign, strnlen(user->Sign, sizeof user->Sign))});
  }
  // With several accounts a blank one is added. The empty key sorts before every other, so it
  // becomes item 0 and is the one preselected below; FillSpreadTabLegs refuses a leg left on it
  // with text 1946. It borrows the sign of the lowest number.
  if (accounts_.size() > 1) accounts_.emplace("", SpreadStopAccount{"", accounts_.begin()->second.sign});
  for (SpreadTabLegRow& leg : legs)
    for (const auto& [number, account] : accounts_) leg.account->AddItem(GbkToWString(number).c_str());
  korvane::IMainShellApi* shell = GetServices().mainShell;
  if (accounts_.size() == 1) {
    const SpreadStopAccount only = accounts_.begin()->second;
    for (int i = 0; i < 4; ++i) {
      // The only account is stored for all four legs directly, so sending does not depend on the
      // lists reporting the selection.
      legAccount_[i] = only.number;
      legSign_[i] = only.sign;
      legs[i].account->ResetContent();
      legs[i].account->AddItem(GbkToWString(only.number).c_str());
      legs[i].account->SetCurSel(0);
    }
    if (shell != nullptr) shell->SendCommand(sender, "LocalArbitrage", "UserNoChange", ("user=" + only.number).c_str());
  } else if (!accounts_.empty()) {
    for (SpreadTabLegRow& leg : legs) leg.account->SetCurSel(0);
    // With several accounts the command names no user, whereas a single account is named after
    // "user=". When no user is ready neither command goes out.
    if (shell != nullptr) shell->SendCommand(sender, "LocalArbitrage", "UserNoChange", "user=");
  }
  return true;
}

void SpreadLegRows::Read(SpreadTabInput& in) const {
  // All four rows are read, hidden ones included; the order builder uses only as many as the
  // spread has legs. The account comes from the list's text, but the sign from the value stored
  // when it was chosen.
  for (int i = 0; i < 4; ++i) {
    const SpreadTabLegRow& row = legs[i];
    SpreadStopLeg& leg = in.legs[i];
    leg.priceChoice = row.price->GetCurSel();
    leg.priceOffset = row.offset->GetValue();
    leg.flag = row.flag->GetChecked() != 0;
    leg.ticks = LegEditText(row.ticks, kLegNumberChars);
    leg.ratio = std::to_wstring(row.ratio->GetValue());
    leg.hedge = hedge_[i];
    leg.account = row.account->GetCurText();
    leg.sign = legSign_[i];
  }
  in.accounts = accounts_;
}

void SpreadLegRows::CollectThemed(std::vector<CFStaticCtrl*>& statics, std::vector<VCEdit*>& edits,
                                  std::vector<VCSpinEdit*>& spins, std::vector<CFComboBoxCtrl*>& lists,
                                  std::vector<CFCheckBoxCtrl*>& boxes, std::vector<VCPanel*>& buttons,
                                  const D3DCOLORVALUE& back) {
  for (SpreadTabLegRow& leg : legs) {
    // The row background is set at once, while the controls are appended to the caller's lists
    // without clearing them.
    leg.row->SetBgColor(back);
    statics.push_back(leg.title);
    statics.push_back(leg.hint);
    edits.push_back(leg.ticks);
    spins.push_back(leg.offset);
    spins.push_back(leg.ratio);
    lists.push_back(leg.price);
    lists.push_back(leg.account);
    boxes.push_back(leg.flag);
    buttons.push_back(leg.hedge);
  }
}

void SpreadLegRows::ColourTitles(const korvane::TSpreadDefEntry& spread) {
  // Bought legs in the rise colour, sold legs in the fall colour.
  for (int i = 0; i < 4; ++i) {
    const bool buy = spread.LegDirect[i] == 'B' || (spread.Code[0] == 0 && i % 2 == 0);
    legs[i].title->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
    legs[i].hint->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
  }
}

void SpreadLegRows::Size(float w) {
  for (int i = 0; i < 4; ++i) legs[i].row->SetSize(i % 2 == 0 ? w : w + 2, kSpreadLegRowHeight);
}

}  // namespace autoorder
