/*
 * Runs the pop-up in which a trader picks a line mode and an account, and turns a line drawn on
 * the chart into an order request. A mode button sets lineMode_ and sends a draw command; the
 * chart answers through SendLineOrder, which combines that mode with the account from ResolveUser
 * and the quantity box. After a change of accounts FillAccountLists, UpdateTitle and Layout run in
 * that order, since the later two depend on accounts_ and on which lists are shown. While the
 * window is hidden, user and login messages just set stale_, and ToggleShow catches up.
 */
#include "DrawLineOrderWin.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "AutoOrder.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "LineOrderSend.h"
#include "Log.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

namespace {

constexpr wchar_t kLineTitleGlyph = 0xE65D;
constexpr wchar_t kLineDeleteGlyph = 0xE659;
// The index is both the button's place and the value OnClick stores in lineMode_, so the order has
// to follow the mode constants.
constexpr unsigned kLineModeTexts[4] = {36, 37, 60, 61};
constexpr unsigned kLineLongTimeText = 1974, kLineTodayText = 644;
// The pressed colours of the five buttons (theme entries).
constexpr int kLinePressedEntries[5] = {59, 60, 72, 73, 56};
constexpr std::uint8_t kLineAlignRightMid = 10;
// The buttons are 25 wide, so a step of 31 leaves 6 between them. The fifth one ends at 160 + 4 *
// 31 + 25 = 309, inside the row's 316.
constexpr float kLineRowY = 5, kLineBottomY = 50, kLineButtonStep = 31;
// ClientLink hands out at most this many bytes of a configuration block.
constexpr std::size_t kLineBlockBuffer = 256;

// Account list positions by the number of lists shown (1 to 4).
struct LineListRow {
  // Only as many places are used as there are lists shown; the rest stay 0.
  float x[kLineListCount];
  float width;
  float addX;
};
// Indexed by the number of lists less one. Three lists of 85 stand at 5, 90 and 175 and end at
// 260, and the + button follows at 265; each row leaves the same gap of 5.
constexpr LineListRow kLineListRows[kLineListCount] = {
    {{5, 0, 0, 0}, 120, 130},
    {{5, 125, 0, 0}, 120, 250},
    {{5, 90, 175, 0}, 85, 265},
    {{5, 75, 145, 215}, 70, 290},
};

// Goes through VLForm on purpose: LinkCallback casts the void pointer back to VLForm and then to
// this class. With several base classes a direct cast could give another address, and the way back
// would point to the wrong place.
void* LineKey(DrawLineOrderWin* window) { return static_cast<void*>(static_cast<VLForm*>(window)); }

// Reads one byte of the plug-in's kept copy of block 4. Without a copy the answer is 0, so each
// setting read this way counts as off.
std::uint8_t AdvancedByte(std::size_t offset) {
  std::uint8_t block[kMaxKeptBlock] = {};
  if (!CopyConfigBlock(4, block)) return 0;
  return block[offset];
}

void SetLineButtonText(VCButton* button, unsigned text) { button->SetText(GetLangText(text)); }

}  // namespace

DrawLineOrderWin::DrawLineOrderWin(VLForm* owner) : BasePopDlg(owner), link_(GetServices().clientLink) {
  CreateControls();
  PlaceControls();
  singleReady_ = false;
  // The shell gets this window's address to call back on, and the result is kept so that the
  // destructor takes back only a registration that succeeded.
  if (korvane::IMainShellApi* shell = GetServices().mainShell)
    registered_ = shell->SetLinkReceiver(LineKey(this), 0, &DrawLineOrderWin::LinkCallback);
}

// Without this the shell could still call LinkCallback with the address of a freed window.
DrawLineOrderWin::~DrawLineOrderWin() {
  if (korvane::IMainShellApi* shell = GetServices().mainShell; shell != nullptr && registered_)
    shell->RemoveLinkReceiver(LineKey(this));
}

// Static because the shell takes a plain function; the window comes back as the pointer registered
// under LineKey. Null strings are turned into empty ones here, as OnLinkCommand compares them with
// strcmp.
void DrawLineOrderWin::LinkCallback(void*, void* receiverWindow, const char* sender, const char* command,
                                    const char*) {
  if (receiverWindow == nullptr) return;
  auto* window = static_cast<DrawLineOrderWin*>(static_cast<VLForm*>(receiverWindow));
  window->OnLinkCommand(sender != nullptr ? sender : "", command != nullptr ? command : "");
}

// ---- Construction ----

void DrawLineOrderWin::CreateControls() {
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  // All buttons share OnButton as their handler, and OnClick tells them apart by address, so a new
  // button needs a branch there.
  auto button = [&](VLCtrl* parent, VCButton* b, float w, float h) {
    b->SetSize(w, h);
    b->SetOnClick(self, static_cast<VCOnMouse>(&DrawLineOrderWin::OnButton));
    parent->AddChild(b);
    return b;
  };
  for (int k = 0; k < kLineListCount; ++k) {
    // The index k is the id that OnSelChange later receives.
    auto* list = new CFComboBoxCtrl(k, static_cast<ComboBoxSpi*>(this));
    list->SetListWidth(120);
    list->SetSize(120, 25);
    // Entry 0 of the later lists is empty, and choosing it takes the list away again. listItems_
    // is filled along with the control so the two keep the same order.
    if (k > 0) {
      list->AddItem(L"");
      listItems_[k].push_back(L"");
    }
    list->Hide();
    client->AddChild(list);
    ui_.lists[k] = list;
  }
  ui_.add = button(client, new VCButton(), 13, 20);
  ui_.add->SetText(L"+");
  ui_.add->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(700));
  ui_.add->SetFrameWeight(0);
  ui_.add->Hide();
  ui_.validity = button(client, new VCButton(), 20, 20);
  ui_.validity->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT(400));
  ui_.validity->SetFrameWeight(1);
  ui_.bottomRow = PlaceIn(client, new CFStaticCtrl(), 0, kLineBottomY, 316, 25);
  ui_.qtyLabel = PlaceIn(ui_.bottomRow, new CFStaticCtrl(), 20, 0, 40, 25);
  ui_.qtyLabel->SetText(GetLangText(59));
  ui_.qtyLabel->SetAlign(kLineAlignRightMid);
  ui_.qtyLabel->SetFont(ThemeTextFormats::GetText13());
  ui_.qty = PlaceSpin(ui_.bottomRow, 60, 0, 90, 1, 1, 999);
  for (int k = 0; k < 4; ++k) {
    VCButton* b = button(ui_.bottomRow, new VCButton(), 25, 25);
    SetLineButtonText(b, kLineModeTexts[k]);
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetTabStop(0);
    ui_.modes[k] = b;
  }
  // The helper returns a plain VCButton; the cast back is valid because the object passed in was
  // just made as a CFIconButton.
  ui_.del = static_cast<CFIconButton*>(button(ui_.bottomRow, new CFIconButton(), 25, 25));
  ui_.del->SetIcon(kLineDeleteGlyph);
  ui_.del->SetTabStop(0);
}

void DrawLineOrderWin::PlaceControls() {
  // First positions only: Layout moves the lists that are shown once the accounts are known.
  for (int k = 0; k < kLineListCount; ++k) ui_.lists[k]->SetPos(kLineListRows[3].x[k], kLineRowY);
  ui_.lists[0]->SetPos(5, kLineRowY);
  ui_.add->SetPos(130, kLineRowY);
  for (int k = 0; k < 4; ++k) ui_.modes[k]->SetPos(160 + kLineButtonStep * float(k), 0);
  ui_.del->SetPos(160 + kLineButtonStep * 4, 0);
  longTime_ = AdvancedByte(offsetof(korvane::TAdvancedCfg, bLongTimeType)) != 0;
  SetLineButtonText(ui_.validity, longTime_ ? kLineLongTimeText : kLineTodayText);
  ApplyTheme();
}

void DrawLineOrderWin::SetSize(int width, int height) {
  BasePopDlg::SetSize(width, height);
  // Tied to the right edge, so it moves with each change of width: at 285 in the 340 form and at
  // 145 in the compact 200 form.
  ui_.validity->SetPos(float(width - 55), kLineRowY);
}

// ---- Colours ----

void DrawLineOrderWin::ApplyTheme() {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  titleCtrl_->SetBgColor(back);
  ui_.bottomRow->SetBkColor(back);
  CFStaticCtrl* statics[] = {ui_.qtyLabel};
  ApplyStaticTheme(statics, 1);
  VCSpinEdit* spins[] = {ui_.qty};
  ApplySpinEditTheme(spins, 1);
  const D3DCOLORVALUE field = ThemeColors::Color(2), ink = ThemeColors::Color(1);
  for (CFComboBoxCtrl* list : ui_.lists) {
    list->SetBkColor(field);
    list->SetFrameColor(field);
    list->SetArrowBkColor(field);
    list->SetTextColor(ink);
  }
  ui_.add->SetFrameColor(field, VC_STATUS_ALL);
  ui_.add->SetBackColor(field, VC_STATUS_ALL);
  ui_.add->SetTextColor(ink, VC_STATUS_ALL);
  D3DCOLORVALUE gold = MakeColorF(0xE6C850);
  // The alpha is set by hand so that the gold is opaque whatever MakeColorF puts there.
  gold.a = 1;
  ui_.validity->SetFrameColor(gold, VC_STATUS_ALL);
  ui_.validity->SetBackColor(gold, VC_STATUS_ALL);
  ui_.validity->SetTextColor(field, VC_STATUS_ALL);
  // After the plain colours, so the button of the current mode is marked again in the new theme.
  UpdateModeButtons();
  RedrawLater();
}

// Paints all five buttons plain first and then the current mode's button over that, so a change of
// mode needs no memory of the button marked before.
void DrawLineOrderWin::UpdateModeButtons() {
  D3DCOLORVALUE back{}, frame{}, hover{}, text{};
  GetBkColor(back);
  GetFrameColor(frame);
  GetHoverFrameColor(hover);
  GetTextColor(text);
  // The order follows the mode values, with deleting as index 4, because lineMode_ is used as an
  // index below.
  VCButton* buttons[5] = {ui_.modes[0], ui_.modes[1], ui_.modes[2], ui_.modes[3], ui_.del};
  for (int i = 0; i < 5; ++i) {
    VCButton* b = buttons[i];
    b->SetBackColor(back, VC_STATUS_NORMAL);
    b->SetBackColor(back, VC_STATUS_HOVER);
    b->SetBackColor(ThemeColors::Color(kLinePressedEntries[i]), VC_STATUS_DOWN);
    b->SetFrameColor(frame, VC_STATUS_ALL);
    // After the line for all states, which would otherwise overwrite the hover frame.
    b->SetFrameColor(hover, VC_STATUS_HOVER);
    b->SetTextColor(text, VC_STATUS_ALL);
  }
  ui_.del->SetIconColor(text);
  // With no mode set, lineMode_ is outside this range and no button is marked.
  if (lineMode_ >= kLineBuy && lineMode_ <= kLineDeleting)
    buttons[lineMode_]->SetBackColor(MakeColorF(kLineModeColours[lineMode_]), VC_STATUS_ALL);
  for (VCButton* b : buttons) b->RedrawLater();
}

// ---- Accounts ----

bool DrawLineOrderWin::HasTradeLogin() { return HasReadyTradeLogin(link_); }

bool DrawLineOrderWin::EnsureTradeLogin() {
  if (HasTradeLogin()) return true;
  // The login is asked for by a command and then checked once more. It counts only if it is
  // complete when the command returns; otherwise the caller gives up and the trader has to try
  // again.
  SendLineCommand(LineKey(this), kLoginSender, kLoginCommand, "");
  return HasTradeLogin();
}

// Rebuilds accounts_ from the logged-in users and then the lists from accounts_. Returns false
// only without ClientLink; having no users is a success with an empty map.
bool DrawLineOrderWin::FillAccountLists() {
  if (link_ == nullptr) return false;
  for (CFComboBoxCtrl* list : ui_.lists) list->ResetContent();
  for (auto& items : listItems_) items.clear();
  accounts_.clear();
  for (int k = 0; k < kLineListCount; ++k) lineUsers_[k].clear(), lineSigns_[k].clear();
  const int count = link_->GetUserCount();
  if (count <= 0) return true;
  std::vector<const void*> records(std::size_t(count), nullptr);
  const int n = link_->GetUsers("", "", records.data(), count, true);
  // Bounded by both numbers, as the returned one could be larger than the array that was handed
  // over.
  for (int i = 0; i < n && i < count; ++i) {
    const auto* record = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
    if (record == nullptr || record->Login == nullptr || record->Login->IsReady == 0) continue;
    const std::string user = FixedText(record->User);
    // The map is keyed by user number, so of two records with the same number the first one is
    // kept.
    if (user.empty() || accounts_.count(user) != 0) continue;
    Account entry;
    std::memcpy(entry.UserNo, record->User, sizeof entry.UserNo - 1);
    std::memcpy(entry.Sign, record->Sign, sizeof entry.Sign - 1);
    accounts_.emplace(user, entry);
  }
  // A single account needs no choice: ResolveUser takes it without looking at the lists.
  if (accounts_.size() == 1) {
    ui_.add->Hide();
    for (CFComboBoxCtrl* list : ui_.lists) list->Hide();
  } else if (accounts_.size() > 1) {
    ui_.add->SetPos(130, kLineRowY);
    ui_.add->Show();
    ui_.lists[0]->Show();
    for (int k = 1; k < kLineListCount; ++k) ui_.lists[k]->Hide();
    Account empty;
    std::memcpy(empty.Sign, accounts_.begin()->second.Sign, sizeof empty.Sign);
    // The empty key sorts first in the map and becomes entry 0 of the later lists. It also counts
    // in size(): two real accounts give 3, so code that tests the size must compare with 1 and not
    // expect the number of accounts.
    accounts_.emplace(std::string(), empty);
  }
  RedrawLater();
  for (const auto& [key, entry] : accounts_) {
    const std::wstring text = GbkToWString(key);
    // The empty entry skips list 0, which must name an account and cannot be taken away.
    for (int k = key.empty() ? 1 : 0; k < kLineListCount; ++k) {
      ui_.lists[k]->AddItem(text.c_str());
      listItems_[k].push_back(text);
    }
  }
  if (!accounts_.empty()) {
    ui_.lists[0]->SetCurSel(0);
    // With several accounts, entry 0 is the empty one and entry 1 the first account, so a list
    // added later starts on an account.
    for (int k = 1; k < kLineListCount; ++k) ui_.lists[k]->SetCurSel(1);
  }
  return true;
}

void DrawLineOrderWin::Refuse(unsigned text) {
  lastRefusal_ = text;
  ShowRefusal(text);
}

// The account for a line order: its login has to be ready and also have IsCloud set.
bool DrawLineOrderWin::GetLineUser(char (&out)[21], int k, bool show) { return ResolveUser(out, k, show, false); }

// The account for a leg, where a ready login is enough.
bool DrawLineOrderWin::GetLegUser(char (&out)[21], int k, bool show) { return ResolveUser(out, k, show, true); }

// Finds the account chosen in list k and checks its login afresh. On success out holds the user
// number and lineSigns_[k] its sign, which callers read right after. On failure out is untouched,
// but lineUsers_ and lineSigns_ may already name the refused account, so they count only after
// true.
bool DrawLineOrderWin::ResolveUser(char (&out)[21], int k, bool show, bool leg) {
  if (k < 0 || k >= kLineListCount) return false;
  if (accounts_.empty()) {
    if (show) Refuse(120);
    return false;
  }
  Account account;
  if (accounts_.size() == 1) {
    account = accounts_.begin()->second;
  } else {
    std::string chosen = WStringToGbk(ui_.lists[k]->GetCurText());
    // The user number's buffer holds 21 bytes, so at most 20 can belong to it.
    if (chosen.size() > 20) chosen.resize(20);
    // Caught before the lookup, because accounts_ itself holds an entry under the empty key and
    // find would succeed.
    if (chosen.empty()) {
      Refuse(120);  // an empty choice is always said
      return false;
    }
    const auto found = accounts_.find(chosen);
    if (found == accounts_.end()) {
      if (show) Refuse(leg ? 120 : 121);
      return false;
    }
    account = found->second;
  }
  lineUsers_[k] = FixedText(account.UserNo);
  lineSigns_[k] = FixedText(account.Sign);
  const void* found = nullptr;
  const korvane::TUserRecord* record = nullptr;
  // accounts_ is a copy from the last fill; the login may have ended since, so ClientLink is asked
  // for the current record.
  if (link_ != nullptr && link_->GetUsers(account.UserNo, account.Sign, &found, 1, false) > 0 && found != nullptr) {
    record = static_cast<const korvane::TUserRecord*>(found);
    // The record counts only if both user and sign match, so an order cannot go out under another
    // account that the query returned.
    if (FixedText(record->User) != lineUsers_[k] || FixedText(record->Sign) != lineSigns_[k]) record = nullptr;
  }
  if (record == nullptr || record->Login == nullptr) {
    if (show) Refuse(122);
    return false;
  }
  const bool ready = record->Login->IsReady != 0;
  const bool usable = leg ? ready : ready && record->Login->IsCloud != 0;
  if (!usable) {
    if (show) Refuse(leg ? 122 : 121);
    return false;
  }
  std::memset(out, 0, sizeof out);
  // Copies at most 20 bytes into the zeroed buffer, so the text stays terminated.
  std::memcpy(out, lineUsers_[k].data(), std::min<std::size_t>(lineUsers_[k].size(), sizeof out - 1));
  return true;
}

// ---- Layout and title ----

bool DrawLineOrderWin::UseDefaultQty() const {
  return AdvancedByte(offsetof(korvane::TAdvancedCfg, bUseDefaultQty)) != 0;
}

void DrawLineOrderWin::ReadLongTime() {
  longTime_ = AdvancedByte(offsetof(korvane::TAdvancedCfg, bLongTimeType)) != 0;
}

// Places everything for the lists now visible and picks the width: 200 without the quantity box,
// or 340 with it. Run it after any change to which lists are shown.
void DrawLineOrderWin::Layout(bool compact) {
  int shown[kLineListCount] = {};
  int n = 0;
  for (int k = 0; k < kLineListCount; ++k)
    if (ui_.lists[k]->IsShow() != 0) shown[n++] = k;
  // The narrow form has no room for two lists, so a second one shown forces the wide form even
  // when the default quantity is used.
  const bool compactForm = compact && n <= 1;
  if (n > 0) {
    const LineListRow& row = kLineListRows[n - 1];
    for (int i = 0; i < n; ++i) {
      CFComboBoxCtrl* list = ui_.lists[shown[i]];
      list->SetPos(row.x[i], kLineRowY);
      list->SetSize(unsigned(row.width), 25);
      list->SetListWidth(int(row.width));
    }
    ui_.add->SetPos(row.addX, kLineRowY);
  }
  ui_.bottomRow->SetPos(0, kLineBottomY);
  float first = 160;
  if (compactForm) {
    ui_.qtyLabel->Hide();
    ui_.qty->Hide();
    first = 20;
    ui_.bottomRow->SetSize(176, 25);
    for (int k = 1; k < kLineListCount; ++k) ui_.lists[k]->Hide();
    // With one list at most, + is the way to a second account; it is of use only when there is
    // more than one to choose from.
    accounts_.size() >= 2 ? ui_.add->Show() : ui_.add->Hide();
    SetSize(200, kLineWinHeight);
  } else {
    ui_.qtyLabel->Show();
    ui_.qty->Show();
    ui_.bottomRow->SetSize(316, 25);
    SetSize(340, kLineWinHeight);
  }
  for (int k = 0; k < 4; ++k) ui_.modes[k]->SetPos(first + kLineButtonStep * float(k), 0);
  ui_.del->SetPos(first + kLineButtonStep * 4, 0);
  // Read again on each layout, so the button follows a setting that was changed elsewhere.
  ReadLongTime();
  SetLineButtonText(ui_.validity, longTime_ ? kLineLongTimeText : kLineTodayText);
  RedrawLater();
}

// The title names the account only when there is just one. With several the lists show it, and the
// title and its button are taken away.
void DrawLineOrderWin::UpdateTitle() {
  std::wstring title;
  if (accounts_.empty()) {
    singleReady_ = false;
    ShowTitleButton(true);
    SetTitleButton(kLineTitleGlyph, false);
  } else if (accounts_.size() == 1) {
    const Account& account = accounts_.begin()->second;
    const void* found = nullptr;
    singleReady_ = false;
    if (link_ != nullptr && link_->GetUsers(account.UserNo, account.Sign, &found, 1, false) > 0 && found != nullptr) {
      const auto* record = static_cast<const korvane::TUserRecord*>(found);
      title = GbkToWString(FixedText(account.UserNo));
      // The same two conditions as for a line order in ResolveUser, so the title button shows
      // whether the single account could send one.
      singleReady_ = record->Login != nullptr && record->Login->IsReady != 0 && record->Login->IsCloud != 0;
    }
    ShowTitleButton(true);
    SetTitleButton(kLineTitleGlyph, singleReady_);
  } else {
    singleReady_ = false;
    SetTitleButton(0, false);
    ShowTitleButton(false);
  }
  SetTitle(title.c_str());
  SetCaption(title.c_str());
}

// ---- Showing ----

bool DrawLineOrderWin::ShowWin() {
  // Checked before the lists are filled, since only ready logins get into them.
  if (!EnsureTradeLogin()) return false;
  FillAccountLists();
  UpdateTitle();
  Layout(UseDefaultQty());
  RedrawLater();
  return ShowDlg();
}

void DrawLineOrderWin::ToggleShow() {
  // The login is asked for only when the window is about to appear; hiding it must work without
  // one.
  if (IsShow() == 0 && !EnsureTradeLogin()) return;
  if (stale_) {
    stale_ = false;
    FillAccountLists();
    UpdateTitle();
    Layout(UseDefaultQty());
  }
  BasePopDlg::ToggleShow();
}

// A hidden window puts off the work for users and logins by setting stale_. A change of the
// trading settings is laid out at once in either case, as it needs no new account list.
void DrawLineOrderWin::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  const bool shown = IsShow() != 0;
  if (id == kLineMsgUsers) {
    if (!shown) {
      stale_ = true;
      return;
    }
    FillAccountLists();
    UpdateTitle();
    Layout(UseDefaultQty());
  } else if (id == kLineMsgAdvanced) {
    Layout(UseDefaultQty());
  } else if (id == kLineMsgLogin) {
    if (shown) UpdateTitle();
    else stale_ = true;
  }
}

// ---- The trader's input ----

void DrawLineOrderWin::OnSelChange(int id, int index) {
  // Only the empty entry of the second to fourth list matters here; another choice is read when an
  // order needs it.
  if (id < 1 || id >= kLineListCount || index != 0) return;
  // The later lists go too, so the visible ones stay a run from the first: emptying list 1 while
  // four are shown leaves list 0 alone.
  for (int k = id; k < kLineListCount; ++k) ui_.lists[k]->Hide();
  ui_.add->Show();
  Layout(UseDefaultQty());
}

void DrawLineOrderWin::OnButton(void* sender, unsigned short, int, int) {
  OnClick(static_cast<VCBaseCtrl*>(sender));
}

// Takes the clicked control, or null to drop the current mode without sending a command, as
// QueryLineState does.
void DrawLineOrderWin::OnClick(VCBaseCtrl* control) {
  for (int k = 0; k < 4; ++k) {
    if (control != ui_.modes[k]) continue;
    std::string text;
    // A closing line depends on what the account holds, so its user and sign are needed before
    // drawing starts. A refusal returns before lineMode_ is set, and the former mode stays.
    if (k == kLineClose || k == kLineCloseSecond) {
      char user[21] = {};
      if (!GetLineUser(user, 0, true)) return;
      text = CloseLineText(user, lineSigns_[0]);
    }
    lineMode_ = k;
    UpdateModeButtons();
    SendLineCommand(LineKey(this), kLineSender, kLineDraw, text);
    RedrawLater();
    return;
  }
  if (control == ui_.del) {
    lineMode_ = kLineDeleting;
    UpdateModeButtons();
    SendLineCommand(LineKey(this), kLineSender, kLineDelete, "");
  } else if (control == nullptr) {
    lineMode_ = kLineNone;
    UpdateModeButtons();
  } else if (control == ui_.add) {
    CFComboBoxCtrl** l = ui_.lists;
    // Shows the first hidden list and hides those after it. With the fourth one shown there is
    // nothing left to add, and + goes.
    if (l[1]->IsShow() == 0) {
      l[1]->Show();
      l[2]->Hide();
      l[3]->Hide();
    } else if (l[2]->IsShow() == 0) {
      l[2]->Show();
      l[3]->Hide();
    } else if (l[3]->IsShow() == 0) {
      l[3]->Show();
      ui_.add->Hide();
    }
    // Wide in any case, as at least two lists are visible now.
    Layout(false);
  } else if (control == ui_.validity) {
    ToggleValidity();
  }
  RedrawLater();
}

// The button's state is the flag, not its text (texts 644 and 1974 may be
// equal or empty without the language files): the flag turns, the text
// follows, and block 4's bLongTimeType is written when it differs.
void DrawLineOrderWin::ToggleValidity() {
  longTime_ = !longTime_;
  SetLineButtonText(ui_.validity, longTime_ ? kLineLongTimeText : kLineTodayText);
  ui_.validity->RedrawLater();
  alignas(8) std::uint8_t block[kLineBlockBuffer] = {};
  // The button has already turned at this point; without a block the choice stays in the window
  // until the next layout reads the setting again.
  if (link_ == nullptr || link_->GetConfigBlock(4, block) <= 0) {
    AutoOrderLog().Once("the line order window's validity", ": no trading settings (block 4) to write it to");
    return;
  }
  std::uint8_t& stored = block[offsetof(korvane::TAdvancedCfg, bLongTimeType)];
  // Compared as yes or no, so a stored value other than 0 and 1 is not rewritten when it already
  // means the same.
  if ((stored != 0) != longTime_) {
    stored = longTime_ ? 1 : 0;
    link_->SetConfigBlock(4, block);
  }
  // The plug-in's copy follows ClientLink's, so the next layout shows it.
  StoreConfigBlock(4, block);
}

void DrawLineOrderWin::OnLinkCommand(const char* sender, const char* command) {
  // Other senders and commands are ignored. The toggle goes through the plug-in's interface and
  // not straight to this window.
  if (std::strcmp(sender, kToolbarSender) == 0 && std::strcmp(command, kToolbarLineCommand) == 0)
    AutoOrderApi()->ToggleLineOrderWin();
}

// ---- The chart's operations ----

int DrawLineOrderWin::QueryLineState() {
  // The mode is dropped first, so a line that still arrives after the end command is turned away
  // by SendLineOrder.
  OnClick(nullptr);
  SendLineCommand(LineKey(this), kLineSender, kLineEnd, "");
  return 0;
}

// Sends the drawn line as an order in the current mode, and keeps the result in lastSendResult_ as
// well as returning it.
int DrawLineOrderWin::SendLineOrder(const korvane::TLineOrderReq& record) {
  // Only the four drawing modes send an order; with no mode set, or while deleting, the answer is
  // -1.
  if (lineMode_ < kLineBuy || lineMode_ > kLineCloseSecond) return lastSendResult_ = -1;
  char user[21] = {};
  if (!GetLineUser(user, 0, true)) return lastSendResult_ = -1;
  TLineOrderInputs in;
  in.mode = lineMode_;
  in.user = user;
  in.sign = lineSigns_[0];
  // The box is hidden in the compact form, and SendLineRequest is told so along with the number
  // the box still holds.
  in.qtyBoxShown = ui_.qty->IsShow() != 0;
  wchar_t qty[21] = {};
  ui_.qty->GetText(qty, 20);
  // An empty box or one without a leading number gives 0.
  in.qtyBox = std::wcstol(qty, nullptr, 10);
  bool accepted = false;
  lastSendResult_ = SendLineRequest(link_, record, in, accepted, lastRequestId_);
  // The mode ends only with an accepted request; after a refusal it stays set, so the next line
  // can be sent without pressing the button again.
  if (accepted) {
    lineMode_ = kLineNone;
    UpdateModeButtons();
  }
  return lastSendResult_;
}

// Works from the record alone, without the window's mode or account lists.
int DrawLineOrderWin::LineOrderOp(const korvane::TLineOpReq& record) { return SendPositionLineStop(link_, record); }

// Tells the window factory how to make this window; it has to run before Window::kLineOrder is
// first asked for.
void RegisterLineOrderWindow() {
  SetWindowFactory(Window::kLineOrder, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new DrawLineOrderWin(args.owner);
    // A width or height of zero or less takes the default, each on its own.
    window->SetSize(args.width > 0 ? args.width : kLineWinWidth, args.height > 0 ? args.height : kLineWinHeight);
    return window;
  });
}

}  // namespace autoorder
