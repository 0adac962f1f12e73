/*
 * Runs the bank transfer dialog: the user picks a futures account and one of its bank accounts,
 * enters passwords and an amount, and the window sends balance, funds and transfer requests
 * through the client link. The link's callbacks touch no control; they store what arrived under
 * lock_ and post a message, and OnUserMsg then updates the window. The chosen account decides
 * which bank accounts are offered and which funds answer is shown, and direction_ decides what the
 * query button asks and which way money moves. Lists and maps hold pointers to the link's records,
 * so they are reloaded when the accounts change.
 */
#include "BankTransferWin.h"
#include "Utilities.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "CFStaticCtrl.h"
#include "CFundPswChange.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "Secrets.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

namespace {

constexpr wchar_t kBankTitleGlyph = 0xE65C;
constexpr wchar_t kPasswordBullet = 0x2022;
// The left-hand panel's origin.
constexpr float kPanelX = 10, kPanelY = 113;


// Fills a fixed field so that it is terminated in every case: the field is zeroed and at most N -
// 1 characters are copied. strnlen also limits the read, so a source without a terminator is not
// read further than that. A null source gives an empty field.
template <std::size_t N>
void PutField(char (&field)[N], const char* from) {
  std::memset(field, 0, N);
  if (from != nullptr) std::memcpy(field, from, strnlen(from, N - 1));
}

// Any state other than these four gives empty text, so its grid cell stays blank.
std::wstring StateText(char state) {
  switch (state) {
    case 'F': return GetLangText(423);
    case 'R': return GetLangText(426);
    case 'T': return GetLangText(427);
    case 'S': return GetLangText(429);
    default: return {};
  }
}

struct GridColumn {
  unsigned text, width;
};
// Text number and width of each grid column. The order has to match the cells built in
// FillTransferGrid. The widths add up to 1090 in a grid 763 wide.
constexpr GridColumn kTransferColumns[] = {{410, 100}, {411, 150}, {412, 150}, {413, 100}, {414, 150},
                                           {415, 150}, {416, 80},  {417, 60},  {418, 150}};

}  // namespace

// Keeps the last four characters and stars the rest, length unchanged: "1234567890" becomes
// "******7890". A number of four characters or fewer is shown whole.
std::wstring MaskAccountNumber(const std::wstring& number) {
  if (number.size() <= 4) return number;
  return std::wstring(number.size() - 4, L'*') + number.substr(number.size() - 4);
}

// Identifies a transfer by sign, serial number and time, for example "A_12_093000". A record
// delivered again yields the same key, so transfers_ holds it once. The buffer has room for any
// 32-bit number with its sign.
std::string TransferKey(const korvane::TBankTransferData& record) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "%d", int(record.TransferSerialNo));
  return FixedText(record.Sign) + "_" + serial + "_" + FixedText(record.TransferTime);
}

BankTransferWin::BankTransferWin(VLForm* owner) : BaseDlg(owner, false) {
  SetTitleIcon(kBankTitleGlyph);
  CreateControls();
  Layout();
  FillAccounts();
  LoadBankAccounts();
  QueryTransfers();
  // Registered last, when the controls exist and are filled, so no callback finds the window half
  // built. The result is remembered because the destructor unregisters just what was registered.
  if (korvane::IClientLink* link = GetServices().clientLink)
    registered_ = link->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this)) >= 0;
}

BankTransferWin::~BankTransferWin() {
  // Unregistered first: a callback under way ends before the maps go, and
  // none starts after.
  if (registered_)
    if (korvane::IClientLink* link = GetServices().clientLink)
      link->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
  {
    std::lock_guard<std::mutex> guard(lock_);
    transfers_.clear();
    balance_.reset();
    funds_.reset();
  }
  // These maps hold pointers to the link's records; clearing them frees no record.
  users_.clear();
  bankAccounts_.clear();
  EmptyEdit(fundPassword_);
  EmptyEdit(bankPassword_);
}

// ---- Controls ------------------------------------------------------------------

void BankTransferWin::CreateControls() {
  // The form's own controls, and the left-hand panel's (placed relative
  // to it): a control holds at most 16 children.
  panel_ = new VCPanel();
  auto place = [&](VLCtrl* c, float x, float y, bool inPanel) {
    c->SetPos(x, y);
    if (inPanel) panel_->AddChild(c);
    else AddInline(c);
  };
  // A text number of 0 makes a blank label. The result line starts that way and is written by the
  // answers.
  auto label = [&](unsigned text, float x, float y, float w, float h = 25, bool inPanel = false) {
    auto* l = new CFStaticCtrl();
    l->SetSize(w, h);
    l->SetFont(ThemeTextFormats::GetText13());
    if (text != 0) l->SetText(GetLangText(text));
    place(l, x, y, inPanel);
    return l;
  };
  accountLabel_ = label(400, 10, 40, 65);
  // The id given here comes back in OnSelChange, which uses it to tell this list from the bank
  // list.
  accounts_ = new CFComboBoxCtrl(kAccountListId, this);
  accounts_->SetSize(200, 25);
  accounts_->SetListWidth(200);
  place(accounts_, 75, 40, false);

  tabIn_ = label(401, 10, 75, 132);
  tabOut_ = label(402, 142, 75, 132);
  // The two tabs are plain labels made clickable, and they share one handler with the password
  // link.
  for (CFStaticCtrl* tab : {tabIn_, tabOut_}) {
    tab->SetFont(ThemeTextFormats::GetBold13());
    tab->SetAlign(1 | 8);
    tab->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&BankTransferWin::OnLabelClick));
  }
  separator_ = new VCGroupBox();
  separator_->SetBoxStyle(VC_GROUPBOX_LINE);
  separator_->SetText(L"");
  separator_->SetSize(285, 1);
  place(separator_, 2, 101, false);

  panel_->SetSize(265, 220);
  panel_->SetFrameWeight(0);
  place(panel_, kPanelX, kPanelY, false);
  banks_ = new CFComboBoxExCtrl(kBankListId, this);
  banks_->SetSize(265, 25);
  banks_->SetListWidth(265);
  place(banks_, 0, 0, true);

  auto password = [&](float y) {
    // No key or text listener: nothing hears the password key by key.
    auto* edit = new VCEdit();
    edit->SetSize(200, 25);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    edit->SetPasswordChar(kPasswordBullet);
    edit->SetMaxLength(kMaxPassword);
    place(edit, 65, y, true);
    return edit;
  };
  fundLabel_ = label(403, 0, 35, 65, 25, true);
  fundPassword_ = password(35);
  bankLabel_ = label(404, 0, 70, 65, 25, true);
  bankPassword_ = password(70);
  amountLabel_ = label(405, 0, 105, 65, 25, true);
  amount_ = new CFEditCtrl(nullptr);
  amount_->SetSize(200, 25);
  amount_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  // The input mode asks for digits and a point. Transfer still checks the amount, because the box
  // may be empty or hold zero.
  amount_->SetInputMode(kEditDigits | kEditPoint);
  place(amount_, 65, 105, true);

  link_ = label(430, 0, 135, 100, 25, true);
  link_->SetFont(ThemeTextFormats::Get(1));  // SimSun 11
  link_->SetHyperlink(true);
  // The measured width also ends the underline below, so the line spans the text and not the whole
  // label.
  const D2D_SIZE_F linkSize = MeasureText(link_->GetText(), ThemeTextFormats::Get(1), 1024, 25);
  // At least 100 wide, and as wide as its text (a longer translation is not cut).
  link_->SetSize(std::max(100.0f, linkSize.width + 4), 25);
  link_->SetUnderline({0, 20}, {linkSize.width, 20});
  link_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&BankTransferWin::OnLabelClick));

  auto button = [&](unsigned text, float x) {
    // The window is handed to both buttons as their listener, and OnButtonClick tells them apart
    // by pointer.
    auto* b = new CFButton(this);
    b->SetSize(65, 25);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    b->SetFrameWeight(1);
    place(b, x, 145, true);
    return b;
  };
  query_ = button(407, 132);
  transfer_ = button(408, 200);
  result_ = label(0, 0, 180, 265, 25, true);

  gridTitle_ = label(409, 285, 30, 763, 23);
  grid_ = new CFGridCtrl(nullptr);
  grid_->SetSize(763, 325);
  grid_->ShowHead();
  // No vertical bar; the horizontal one stays: the nine columns are wider
  // than the grid, and the last ones would be out of reach without it.
  grid_->HideScroll(1);
  grid_->ShowScroll(0);
  grid_->SetColDragMode(VC_COLUMN_DRAG_NONE);
  grid_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  // The index serves as the column's id too, and FillTransferGrid writes its cells by the same
  // index.
  for (unsigned c = 0; c < sizeof kTransferColumns / sizeof kTransferColumns[0]; ++c) {
    VC_COLUMN_INFO info{};
    info.id = int32_t(c);
    info.width = kTransferColumns[c].width;
    info.headAlign = info.cellAlign = VC_H_ALIGN_CENTER;
    grid_->InsertColumn(c, GetLangText(kTransferColumns[c].text), info);
  }
  place(grid_, 285, 53, false);
}

void BankTransferWin::Layout() {
  ColourTabs();
  ApplyTheme();
}

void BankTransferWin::ColourTabs() {
  // The chosen direction in the title colour, the other in the text colour;
  // the dark skin the other way round.
  D3DCOLORVALUE on = ThemeColors::Color(2), off = PaletteColor(kPaletteText);
  if (ThemeColors::CachedSkin() == 2) std::swap(on, off);
  tabIn_->SetTextColor(direction_ ? on : off);
  tabOut_->SetTextColor(direction_ ? off : on);
}

void BankTransferWin::ApplyTheme() {
  const D3DCOLORVALUE back = PaletteColor(kPaletteBack);
  SetInlineBgColor(back);
  if (GetTitleCtrl() != nullptr) GetTitleCtrl()->SetBgColor(back);
  panel_->SetBackColor(back, VC_STATUS_ALL);
  CFStaticCtrl* labels[] = {accountLabel_, tabIn_, tabOut_, fundLabel_, bankLabel_,
                            amountLabel_,  link_,  result_, gridTitle_};
  ApplyStaticTheme(labels, int(sizeof labels / sizeof labels[0]));
  link_->SetHoverColor(ThemeColors::Color(2));
  CFComboBoxCtrl* lists[] = {accounts_};
  ApplyComboBoxTheme(lists, 1);
  banks_->SetBkColor(PaletteColor(kPaletteEditBack));
  banks_->SetFrameColor(PaletteColor(kPaletteFrame));
  banks_->SetTextColor(PaletteColor(kPaletteText));
  banks_->SetArrowBkColor(PaletteColor(kPaletteEditBack));
  VCEdit* edits[] = {fundPassword_, bankPassword_, amount_};
  ApplyEditTheme(edits, 3);
  VCPanel* buttons[] = {query_, transfer_};
  ApplyButtonColors(buttons, 2);
  VCGridCtrl* grids[] = {grid_};
  ApplyGridTheme(grids, 1);
  // Comes after ApplyStaticTheme, which was given both tabs as ordinary labels, so the colour
  // marking the chosen direction is the last one set.
  ColourTabs();
  separator_->SetFrameColor(ThemeColors::Color(10), VC_STATUS_ALL);
  separator_->SetBackColor(back, VC_STATUS_ALL);
  // Rows are inserted with a fixed text colour, so the grid is filled again to take over the new
  // palette.
  FillTransferGrid();
  RedrawLater();
}

// ---- Accounts ------------------------------------------------------------------

void BankTransferWin::FillAccounts() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return;
  // The list and the map are rebuilt together, because the text shown is turned back into the
  // map's key when an account is looked up. Without a link both stay as they were.
  accounts_->ResetContent();
  users_.clear();
  const int count = link->GetUserCount();
  if (count > 0) {
    std::vector<const void*> records(std::size_t(count), nullptr);
    const int n = link->GetUsers("", "", records.data(), count, true);
    for (int i = 0; i < n && i < count; ++i) {
      const auto* user = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
      // Just records with a finished login are offered; empty slots of the array are skipped too.
      if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0) continue;
      users_.emplace(FixedText(user->User), user);
    }
  }
  for (const auto& entry : users_) accounts_->AddItem(GbkToWString(entry.first).c_str());
  if (!users_.empty()) {
    accounts_->SetCurSel(0);
  } else {
    // Nobody logged in: no bank account of a former login stays chosen.
    banks_->ResetContent();
    chosenUser_.clear();
  }
}

void BankTransferWin::LoadBankAccounts() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return;
  // Cleared before the count is asked, so no accounts leaves an empty map. Entries are keyed by
  // futures account number, and one number can have several bank accounts.
  bankAccounts_.clear();
  const int count = link->GetBankAccountCount();
  if (count <= 0) return;
  std::vector<const void*> records(std::size_t(count), nullptr);
  const int n = link->GetBankAccounts(nullptr, records.data(), count, true);
  for (int i = 0; i < n && i < count; ++i) {
    const auto* account = static_cast<const korvane::TBankAccountData*>(records[std::size_t(i)]);
    if (account != nullptr) bankAccounts_.emplace(FixedText(account->UserNo), account);
  }
}

void BankTransferWin::OnSelChange(int id, int index) {
  // A change in the bank list needs no action here, since ChosenBank reads its selection whenever
  // a request is made.
  if (id == kAccountListId) OnAccountSelected(index);
}

void BankTransferWin::OnAccountSelected(int) {
  // Loaded again before the list is built, because its items point straight at the link's bank
  // records. The index passed in is not used; the account is read from the list's text.
  LoadBankAccounts();
  result_->SetText(L"");
  chosenUser_ = WStringToGbk(accounts_->GetCurText());
  banks_->ResetContent();
  const auto range = bankAccounts_.equal_range(chosenUser_);
  int added = 0;
  for (auto it = range.first; it != range.second; ++it) {
    const korvane::TBankAccountData& a = *it->second;
    // The bank's name is read as UTF-8, the currency and number as GBK. A bank ABC with CNY and
    // 1234567890 shows as "ABC(CNY)******7890".
    const std::wstring text = Utf8ToWString(FixedText(a.BankName)) + L"(" + GbkToWString(FixedText(a.CurrencyNo)) +
                              L")" + MaskAccountNumber(GbkToWString(FixedText(a.BankAccount)));
    // The record's address travels as the item's data, and ChosenBank gets it back as const. The
    // const_cast is there just for AddItem's parameter.
    banks_->AddItem(text.c_str(), const_cast<korvane::TBankAccountData*>(&a));
    ++added;
  }
  // With no bank account nothing is selected; ChosenBank then returns null and the requests that
  // need a bank stop there.
  if (added > 0) banks_->SetCurSel(0);
  RedrawLater();
}

const korvane::TBankAccountData* BankTransferWin::ChosenBank() const {
  const CFComboExItem* item = banks_->GetCurItem();
  return item != nullptr ? static_cast<const korvane::TBankAccountData*>(item->data) : nullptr;
}

// ---- Clicks ---------------------------------------------------------------------

void BankTransferWin::SetDirection(bool bankToFutures) {
  direction_ = bankToFutures;
  ColourTabs();
  query_->SetText(GetLangText(bankToFutures ? 407 : 445));
  // Both ways empty the result line, since it belongs to the former direction. Towards the bank
  // this happens in OnAccountSelected, which also rebuilds the bank list and selects its first
  // entry.
  if (bankToFutures) result_->SetText(L"");
  else OnAccountSelected(accounts_->GetCurSel());
  RedrawLater();
}

void BankTransferWin::OnLabelClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(tabIn_)) return SetDirection(true);
  if (sender == static_cast<VCBaseCtrl*>(tabOut_)) return SetDirection(false);
  if (sender != static_cast<VCBaseCtrl*>(link_)) return;
  // The password dialog needs the login record's user and sign, so without a listed account a
  // message is shown in its place.
  const auto found = users_.find(WStringToGbk(accounts_->GetCurText()));
  if (found == users_.end()) {
    ShowMsgBox(this, 120, 0);
    return;
  }
  auto* dialog = new CFundPswChange(this, found->second->User, found->second->Sign);
  dialog->SetSize(320, 230);
  dialog->ShowDlg();  // modal; the toolkit deletes it when it closes
}

void BankTransferWin::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(query_))) {
    // The same button asks for the bank's balance when money goes to futures and for the account's
    // funds when it goes to the bank.
    if (direction_) QueryBankBalance(true);
    else QueryFunds();
  } else if (sender == static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(transfer_))) {
    Transfer();
  }
}

// ---- Requests -------------------------------------------------------------------

bool BankTransferWin::FillBankRequest(korvane::TBankReq& request, bool withMessages) {
  const korvane::TBankAccountData* bank = ChosenBank();
  if (bank == nullptr) return false;
  // Each copy takes the size of the request's field, so the record's field has to be at least that
  // large. The last byte is zeroed afterwards, which keeps a completely filled field terminated.
  std::memcpy(request.UserNo, bank->UserNo, sizeof request.UserNo);
  std::memcpy(request.Sign, bank->Sign, sizeof request.Sign);
  std::memcpy(request.BankNo, bank->BankNo, sizeof request.BankNo);
  std::memcpy(request.BankAccount, bank->BankAccount, sizeof request.BankAccount);
  std::memcpy(request.Currency, bank->CurrencyNo, sizeof request.Currency);
  request.UserNo[sizeof request.UserNo - 1] = request.Sign[sizeof request.Sign - 1] = 0;
  request.BankNo[sizeof request.BankNo - 1] = request.BankAccount[sizeof request.BankAccount - 1] = 0;
  request.Currency[sizeof request.Currency - 1] = 0;
  const SecretText fund(fundPassword_, kMaxPassword), bankPassword(bankPassword_, kMaxPassword);
  // The fund password is checked before the bank password, so with both empty message 419 appears
  // and not 420.
  const struct {
    const SecretText& text;
    unsigned emptyText;
    char* field;
  } checks[2] = {{fund, 419, request.Password}, {bankPassword, 420, request.BankPassword}};
  for (const auto& check : checks) {
    // An empty password has a message of its own, text that IsPasswordText refuses gets 1094, and
    // 0 means accepted.
    const unsigned refusal = check.text.Empty() ? check.emptyText : !IsPasswordText(check.text.Text()) ? 1094 : 0;
    if (refusal != 0) {
      // Queries the window starts by itself pass false, so an empty password box does not bring up
      // a message nobody asked for. A refused second password leaves the first one in the request
      // already, so callers wipe it on failure as well.
      if (withMessages) ShowMsgBox(this, refusal, 0);
      return false;
    }
    // As typed: the bank requests' passwords travel unchanged.
    check.text.CopyTo(check.field, 21);
  }
  return true;
}

void BankTransferWin::QueryBankBalance(bool withMessages) {
  if (ChosenBank() == nullptr) return;
  korvane::TBankReq request{};
  if (FillBankRequest(request, withMessages)) {
    if (korvane::IClientLink* link = GetServices().clientLink) link->QryBankBalance(&request);
    result_->SetText(L"");
  }
  // Outside the condition on purpose: a refused request may hold a password too.
  WipeBytes(&request, sizeof request);
}

void BankTransferWin::QueryFunds() {
  const auto found = users_.find(chosenUser_);
  if (found == users_.end()) return;
  // Asks for CNY, the one currency ShowFunds accepts in the answer.
  if (korvane::IClientLink* link = GetServices().clientLink)
    link->QryMoney(found->second->User, found->second->Sign, "CNY");
}

void BankTransferWin::QueryTransfers() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return;
  korvane::TUserSign key{};
  // Without a chosen bank account both key fields stay empty, and the query is sent all the same.
  if (const korvane::TBankAccountData* bank = ChosenBank()) {
    PutField(key.User, bank->UserNo);
    PutField(key.Sign, bank->Sign);
  }
  std::uint32_t id = 0;
  link->QryBankTransfer(&key, &id);
}

void BankTransferWin::Transfer() {
  // The checks run from account to bank to passwords to amount, and the first that fails gives the
  // one message. Both early returns come before the request exists, so they have nothing to wipe.
  if (users_.empty()) {
    ShowMsgBox(this, 120, 0);
    return;
  }
  if (ChosenBank() == nullptr) {
    ShowMsgBox(this, 421, 0);
    return;
  }
  korvane::TBankReq request{};
  if (FillBankRequest(request, true)) {
    wchar_t text[64] = {};
    amount_->GetText(text, 64);
    const double amount = std::wcstod(text, nullptr);
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative ones. Empty text converts to 0 and is refused here too.
    if (!(amount > 0)) {
      ShowMsgBox(this, 422, 0);
    } else {
      // The same letter is read back in FillTransferGrid, where 'I' selects the text for bank to
      // futures.
      request.TransferDirection = direction_ ? 'I' : 'O';
      request.Amount = amount;
      if (korvane::IClientLink* link = GetServices().clientLink) link->BankTransfer(&request);
    }
  }
  WipeBytes(&request, sizeof request);
}

// ---- Answers --------------------------------------------------------------------

void BankTransferWin::OnUserInfoUpdate() { PostUserMsg(kMsgAccounts, 0, 0); }

// Copies the answer and posts, so the handler does not depend on the link's buffer later. A second
// answer before the message is handled overwrites the first. The lock is released before posting.
void BankTransferWin::OnBankBalance(const void* body) {
  if (body == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    balance_.emplace();
    std::memcpy(&*balance_, body, sizeof(korvane::TBankBalance));
  }
  PostUserMsg(kMsgBalance, 0, 0);
}

void BankTransferWin::OnBankTransfer(const void* records, std::uint16_t count, std::uint32_t) {
  std::int32_t lastError = 0;
  if (records != nullptr && count > 0) {
    const auto* list = static_cast<const korvane::TBankTransferData*>(records);
    std::lock_guard<std::mutex> guard(lock_);
    for (std::uint16_t i = 0; i < count; ++i) transfers_.emplace(TransferKey(list[i]), list[i]);
    // The last record's error code stands for the whole batch. An empty batch counts as 0 and is
    // posted as well, so the grid and the follow-up queries still run.
    lastError = list[count - 1].ErrorCode;
  }
  PostUserMsg(kMsgRecords, 0, std::int64_t(lastError));
}

void BankTransferWin::OnMoney(const void* record) {
  if (record == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    funds_.emplace();
    std::memcpy(&*funds_, record, sizeof(korvane::TMoneyData));
  }
  PostUserMsg(kMsgFunds, 0, 0);
}

void BankTransferWin::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  switch (id) {
    case kMsgAccounts:
      FillAccounts();
      LoadBankAccounts();
      QueryTransfers();
      return;
    case kMsgRecords:
      FillTransferGrid();
      // Cutting back to 32 bits restores the sign: -1 was widened to 64 bits for posting and is -1
      // again here. After a batch without error the balance and funds are asked again, the balance
      // without messages.
      if (std::int32_t(p2) == 0) {
        QueryBankBalance(false);
        QueryFunds();
      }
      return;
    case kMsgBalance: {
      std::optional<korvane::TBankBalance> record;
      {
        std::lock_guard<std::mutex> guard(lock_);
        // The swap takes the answer out and leaves the slot empty. If two answers came before the
        // first message was handled, the second message finds nothing and does nothing. The
        // controls are updated after the lock is released.
        record.swap(balance_);
      }
      if (record) ShowBalance(*record);
      return;
    }
    case kMsgFunds: {
      std::optional<korvane::TMoneyData> record;
      {
        std::lock_guard<std::mutex> guard(lock_);
        record.swap(funds_);
      }
      if (record) ShowFunds(*record);
      return;
    }
    default: VLForm::OnUserMsg(id, p1, p2);
  }
}

void BankTransferWin::ShowBalance(const korvane::TBankBalance& record) {
  // Errors and balances alike: only the chosen bank account's.
  const korvane::TBankAccountData* bank = ChosenBank();
  // An answer can arrive after another bank account was chosen; comparing the account numbers
  // keeps it off the result line.
  if (bank == nullptr || FixedText(bank->BankAccount) != FixedText(record.BankAccount)) return;
  if (record.ErrorCode != 0) {
    result_->SetText(Utf8ToWString(FixedText(record.ErrorText)).c_str());
  } else {
    result_->SetText((std::wstring(GetLangText(434)) + L":" + FormatAmount(record.BankBalance)).c_str());
  }
  result_->RedrawLater();
}

void BankTransferWin::ShowFunds(const korvane::TMoneyData& record) {
  // kMsgRecords asks for funds in both directions. With money going to futures the answer is
  // dropped, because the line then belongs to the bank balance.
  if (direction_) return;
  // Drops answers for an account that is no longer chosen, and those in another currency.
  if (FixedText(record.UserNo) != chosenUser_ || FixedText(record.CurrencyNo) != "CNY") return;
  result_->SetText((std::wstring(GetLangText(444)) + L":" + FormatAmount(record.CanCashOut)).c_str());
  result_->RedrawLater();
}

void BankTransferWin::FillTransferGrid() {
  grid_->DeleteAllRows();
  const D3DCOLORVALUE colour = PaletteColor(kPaletteText);
  // Held until the last row is in, because OnBankTransfer adds to the same map.
  std::lock_guard<std::mutex> guard(lock_);
  int row = 0;
  for (const auto& [key, r] : transfers_) {
    char amount[64];
    // "%f" writes six decimals, so 1500 shows as 1500.000000. An extremely large amount is cut to
    // the buffer and does not overrun it.
    std::snprintf(amount, sizeof amount, "%f", r.TransferAmount);
    const std::wstring cells[9] = {GbkToWString(FixedText(r.UserNo)),
                                   GbkToWString(FixedText(r.TransferTime)),
                                   GetLangText(r.TransferDirect == 'I' ? 424 : 425),
                                   Utf8ToWString(amount),
                                   StateText(r.TransferState),
                                   Utf8ToWString(FixedText(r.ErrorText)),
                                   GbkToWString(FixedText(r.CurrencyNo)),
                                   GbkToWString(FixedText(r.BankNo)),
                                   GbkToWString(FixedText(r.BankAccount))};
    grid_->InsertRow(row, cells[0].c_str(), colour);
    // Starts at 1 because InsertRow has already written the first cell.
    for (int c = 1; c < 9; ++c) grid_->SetCellText(row, c, cells[c].c_str(), colour);
    ++row;
  }
  grid_->RedrawLater();
}

void RegisterBankTransferWindow() {
  SetWindowFactory(Window::kBankTransfer, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new BankTransferWin(args.owner);
    // The fallback size just holds the grid, which ends at 1048 across and 378 down.
    window->SetSize(args.width > 0 ? args.width : 1050, args.height > 0 ? args.height : 380);
    window->SetTitle(GetLangText(args.titleText != 0 ? args.titleText : 428));
    return static_cast<PlainWindowRole*>(window);
  });
}

}  // namespace autoorder
