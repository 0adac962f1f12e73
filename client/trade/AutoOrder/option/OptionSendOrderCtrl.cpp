/*
 * Turns an option strategy into rows of legs, keeps their values current and sends orders for
 * them. SetLegs takes a strategy, reuses or builds rows and derives the series and underlying;
 * Rebuild then places the rows, echoes the strategy to the quote board and requests values.
 * Incoming values wait under rowsLock_ until a posted message has ApplyPendingValues hand them to
 * the rows. SendOrders reads the rows back, checks them all, and sends either one order per row or
 * one combined order. The panel owns its rows: they are detached under rowsLock_ and deleted after
 * it is released.
 */
#include "OptionSendOrderCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeRequestRecords.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

// Set by the constructor and cleared by the destructor only if it still points to that panel. The
// static link callback finds its panel through it.
OptionSendOrderCtrl* g_panel = nullptr;

constexpr char kSettingsSection[] = "Option";
constexpr char kPriceTypeKey[] = "PriceType";
constexpr float kHeaderHeight = 26;
constexpr float kWideLayout = 880;
constexpr int kMaxValueItems = 16;
constexpr unsigned kValidTexts[] = {237, 238, 239, 1712};
// Runs parallel to kValidTexts: the index chosen in the list picks the character sent, so index 1
// sends '4'. Both arrays must change together.
constexpr char kValidTypes[] = {'0', '4', '3', '5'};
constexpr unsigned kHeaderTexts[kOptionColumnCount] = {217, 218, 219, 220, 221, 222, 70,  71,
                                                       223, 224, 912, 225, 226, 227, 228, 229};

std::wstring EditTextOf(const VCEdit* edit) {
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

bool IsStockUnderlying(const std::string& code) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  return code.rfind("SSE|T|", 0) == 0 || code.rfind("SZSE|T|", 0) == 0;
}

// The last blank-separated word of a contract's display code: an option's
// call/put letter and strike.
std::string LastCodeWord(const std::string& contract) {
  std::string code;
  ContractIdToCode(contract, code);
  // A display code ending in " C3500" yields "C3500"; a code without a blank is returned whole.
  const std::size_t blank = code.rfind(' ');
  return blank == std::string::npos ? code : code.substr(blank + 1);
}

// Null becomes an empty string, and the limit counts bytes, not characters.
std::string Cut(const char* text, std::size_t max) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

OptionSendOrderCtrl* OptionSendOrderCtrl::Instance() { return g_panel; }

void OptionSendOrderCtrl::FailedSendNotice() {
  Services& s = GetServices();
  if (s.messageBox == nullptr) return;
  s.messageBox->Show(s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr, L"", GetLangText(76), nullptr, 0,
                     nullptr, 0);
}

OptionSendOrderCtrl::OptionSendOrderCtrl(int type, const std::string& folder)
    : link_(GetServices().clientLink), type_(type) {
  // Must come before the shell registration below, because OnLinkMessage looks the panel up
  // through Instance().
  g_panel = this;
  settingsPath_ = FolderOrProgramFolder(folder) + "/config/SettingsStore.pri";
  if (auto* shell = GetServices().mainShell)
    shell->SetLinkReceiver(static_cast<VLCtrlZone*>(this), type_, &OptionSendOrderCtrl::OnLinkMessage);
  // The controls have to exist before RefillAccounts fills the account list, before the link can
  // call back, and before ApplyTheme colours them.
  Build();
  RefillAccounts();
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
    link_->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
    link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
  ApplyTheme();
  priceType_ = platform::ProfileGetInt(settingsPath_, kSettingsSection, kPriceTypeKey, 0);
}

OptionSendOrderCtrl::~OptionSendOrderCtrl() {
  if (SlotOf(Window::kOptionPanel) == this) SetSlot(Window::kOptionPanel, nullptr);
  if (g_panel == this) g_panel = nullptr;
  // Unregistered before the rows go, so the link is no longer given this object while it is being
  // taken apart. The casts repeat those of the registration, so the same pointers are handed back.
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
    link_->UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
  if (auto* shell = GetServices().mainShell) shell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  std::vector<OptionListInfo*> rows;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    // Cleared under the lock that OnCommonNtf6542 posts under, so no further message goes to the
    // form from there.
    postForm_ = nullptr;
    for (LegEntry& leg : legs_) rows.push_back(leg.row);
    if (targetRow_ != nullptr) rows.push_back(targetRow_);
    legs_.clear();
    targetRow_ = nullptr;
  }
  // The rows were only collected under the lock; their destructors run with it free.
  for (OptionListInfo* row : rows) delete row;
}

// ---- Construction and layout ----

void OptionSendOrderCtrl::Build() {
  auto* self = static_cast<VCCallback*>(this);
  VLCtrl* panel = static_cast<VCBaseCtrl*>(this);
  // Sizes the control, hands it to the panel as a child and returns it with its own type, so the
  // result can go straight into ui_.
  auto place = [panel](auto* child, float w, float h) {
    child->SetSize(w, h);
    panel->AddChild(child);
    return child;
  };
  auto button = [&](unsigned text, float frame) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(frame);
    b->SetOnClick(self, static_cast<VCOnMouse>(&OptionSendOrderCtrl::OnButton));
    return place(b, 80, 25);
  };
  auto label = [&](unsigned text) {
    auto* l = new CFStaticCtrl();
    l->SetText(GetLangText(text));
    l->SetFont(ThemeTextFormats::GetText13());
    return place(l, 40, 25);
  };
  auto* area = new VCBaseCtrl();
  area->SetPos(0, kHeaderHeight);
  // Starts with no height; Rebuild sets it to the height of the rows.
  ui_.rowArea = place(area, kOptionRowWidth, 0);
  ui_.reset = button(232, 0);
  ui_.reverse = button(233, 0);
  ui_.target = button(234, 0);
  ui_.positionSync = button(282, 0);
  ui_.stockLock = button(913, 0);
  ui_.stockLock->Hide();
  auto* box = new CFCheckBoxCtrl();
  box->SetText(GetLangText(243));
  box->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  box->SetOnClick(self, static_cast<VCOnMouse>(&OptionSendOrderCtrl::OnComboClick));
  // A fast second click may arrive as a double click, so both events go to the same handler.
  box->SetOnDBClick(self, static_cast<VCOnMouse>(&OptionSendOrderCtrl::OnComboClick));
  ui_.combination = place(box, 100, 25);
  ui_.combination->Hide();
  ui_.accountLabel = label(235);
  ui_.account = place(new CFComboBoxCtrl(kAccountList, this), 120, 25);
  ui_.account->SetListWidth(120);
  ui_.copiesLabel = label(236);
  auto* copies = new CFEditCtrl(nullptr);
  copies->SetInputMode(1);
  // Typed text is limited to five characters, so at most 99999 copies.
  copies->SetMaxLength(5);
  copies->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  copies->SetText(L"1");
  copies->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&OptionSendOrderCtrl::OnCopiesWheel));
  ui_.copies = place(copies, 50, 25);
  ui_.valid = place(new CFComboBoxCtrl(kValidList, this), 100, 25);
  ui_.valid->SetListWidth(100);
  for (unsigned text : kValidTexts) ui_.valid->AddItem(GetLangText(text));
  ui_.valid->SetCurSel(0);
  ui_.send = button(240, 1);
  // Disabled until SetLegs receives a strategy of type kFreeStrategy, the only type it enables
  // them for.
  for (VCButton* b : {ui_.reset, ui_.reverse, ui_.target, ui_.positionSync}) b->SetEnabled(0);
  LayoutBar();
}

void OptionSendOrderCtrl::SetZoneSize(float width, float height) {
  // LayoutBar works from these stored sizes, and Rebuild calls it later without any size at hand.
  width_ = width;
  height_ = height;
  SetSize(width, height);
  LayoutBar();
  RedrawLater();
}

void OptionSendOrderCtrl::LayoutBar() {
  // The bar sits 35 above the bottom edge unless the rows reach that far. Two row heights beyond
  // the rows leave space for the header and for the summary line, which MsgDraw places one row
  // height higher.
  const float y = std::max(height_ - 35, kOptionRowHeight * float(RowCount() + 2));
  ui_.reset->SetPos(25, y);
  ui_.reverse->SetPos(115, y);
  ui_.target->SetPos(205, y);
  ui_.positionSync->SetPos(295, y);
  ui_.stockLock->SetPos(385, y);
  // Shares its place with the stock lock button. That one shows for an SSE or SZSE underlying,
  // this one only for a series containing ZCE.
  ui_.combination->SetPos(385, y);
  static constexpr float kFixed[6] = {405, 445, 575, 615, 675, 785};
  static constexpr float kFromRight[6] = {470, 430, 300, 260, 200, 90};
  VLCtrl* group[6] = {ui_.accountLabel, ui_.account, ui_.copiesLabel, ui_.copies, ui_.valid, ui_.send};
  const bool wide = width_ >= kWideLayout;
  // From 880 wide the group follows the right edge: at 900 the account label stands at 900 - 470 =
  // 430. Below that it keeps its fixed place, 405.
  for (int i = 0; i < 6; ++i) group[i]->SetPos(wide ? width_ - kFromRight[i] : kFixed[i], y);
}

// Legs come first in strategy order and the target last. The pointers stay owned by the panel and
// are good only until the next SetLegs, Reset or DestroyTarget.
std::vector<OptionListInfo*> OptionSendOrderCtrl::Rows() const {
  std::vector<OptionListInfo*> rows;
  for (const LegEntry& leg : legs_) rows.push_back(leg.row);
  if (targetRow_ != nullptr) rows.push_back(targetRow_);
  return rows;
}

// ---- Colours and drawing ----

void OptionSendOrderCtrl::ApplyTheme() {
  static_cast<VCBaseCtrl*>(this)->SetBackColor(ThemeColors::Color(76));
  static_cast<VCBaseCtrl*>(ui_.rowArea)->SetBackColor(ThemeColors::Color(76));
  for (VCButton* b : {ui_.reset, ui_.reverse, ui_.target, ui_.positionSync, ui_.stockLock}) {
    // The four states use consecutive palette entries, 82 to 85.
    for (int state = 0; state < 4; ++state) b->SetBackColor(ThemeColors::Color(82 + state), VC_CTRL_STATUS(state));
    b->SetTextColor(ThemeColors::Color(86), VC_CTRL_STATUS(4));
  }
  ui_.combination->SetTextColor(ThemeColors::Color(86));
  ui_.combination->SetBkColor(ThemeColors::Color(47));
  ui_.combination->SetBoxColor(ThemeColors::Color(48));
  for (CFStaticCtrl* l : {ui_.accountLabel, ui_.copiesLabel}) {
    l->SetTextColor(ThemeColors::Color(87));
    l->SetBkColor(ThemeColors::Color(47));
  }
  for (CFComboBoxCtrl* list : {ui_.account, ui_.valid}) {
    list->SetFrameColor(ThemeColors::Color(48));
    list->SetBkColor(ThemeColors::Color(47));
    list->SetTextColor(ThemeColors::Color(40));
    list->SetArrowBkColor(ThemeColors::Color(51));
  }
  ui_.copies->SetFrameColor(ThemeColors::Color(48), VC_CTRL_STATUS(0));
  ui_.copies->SetFrameColor(ThemeColors::Color(11), VC_CTRL_STATUS(1));
  ui_.copies->SetBackColor(ThemeColors::Color(47), VC_CTRL_STATUS(4));
  ui_.copies->SetTextColor(ThemeColors::Color(40), VC_CTRL_STATUS(4));
  ui_.send->SetBackColor(ThemeColors::Color(30), VC_CTRL_STATUS(0));
  ui_.send->SetBackColor(ThemeColors::Color(31), VC_CTRL_STATUS(1));
  ui_.send->SetBackColor(ThemeColors::Color(31), VC_CTRL_STATUS(2));
  ui_.send->SetTextColor(ThemeColors::Color(32), VC_CTRL_STATUS(4));
  for (OptionListInfo* row : Rows()) row->ApplyTheme();
  RedrawLater();
}

void OptionSendOrderCtrl::MsgDraw(void* renderTarget) {
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(76));
  const D3DCOLORVALUE grid = ThemeColors::Color(88);
  painter.FillRect(MakeRectF(0, 0, kOptionRowWidth, kHeaderHeight), ThemeColors::Color(77));
  painter.DrawLine(MakePoint2F(0, kHeaderHeight), MakePoint2F(kOptionRowWidth, kHeaderHeight), grid, 1, false);
  platform::gfx::TextFormat* format = ThemeTextFormats::GetText13();
  for (int c = 0; c < kOptionColumnCount; ++c) {
    const float x = OptionColumnX(c), right = x + kOptionColumnWidths[c];
    const wchar_t* text = GetLangText(kHeaderTexts[c]);
    painter.DrawText(text, std::wcslen(text), format, MakeRectF(x, 0, right, kHeaderHeight), 0x01 | 0x08,
                     ThemeColors::Color(78), false);
    painter.DrawLine(MakePoint2F(right, 0), MakePoint2F(right, kHeaderHeight), grid, 1, false);
  }
  // The summary is drawn right below the header and the rows, so its place moves with the row
  // count.
  const float top = kOptionRowHeight * float(RowCount() + 1);
  if (!summaryText_.empty())
    painter.DrawText(summaryText_.c_str(), summaryText_.size(), format, MakeRectF(40, top, 1000, top + 26), 0x02 | 0x08,
                     ThemeColors::Color(79), false);
}

// ---- Accounts ----

bool OptionSendOrderCtrl::RefillAccounts() {
  if (link_ == nullptr) return false;
  // Read before ResetContent empties the list, so the same account can be chosen again afterwards.
  const std::wstring remembered = ui_.account->GetCurText();
  ui_.account->ResetContent();
  accounts_.clear();
  const int count = link_->GetUserCount();
  if (count > 0) {
    std::vector<const void*> records(std::size_t(count), nullptr);
    const int n = link_->GetUsers("", "", records.data(), count, true);
    for (int i = 0; i < n && i < count; ++i) {
      const auto* user = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
      // Users without a login record, or whose login is not ready, are left out and so can't be
      // chosen for orders.
      if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0) continue;
      korvane::TUserSign sign{};
      // Copies one byte less than the field holds; the zeroed struct supplies the terminator.
      std::memcpy(sign.User, user->User, sizeof sign.User - 1);
      std::memcpy(sign.Sign, user->Sign, sizeof sign.Sign - 1);
      // The key is the user alone, and emplace keeps the existing entry, so of two records for one
      // user the first one's sign is used.
      accounts_.emplace(sign.User, sign);
    }
  }
  for (const auto& entry : accounts_) ui_.account->AddItem(GbkToWString(entry.first).c_str());
  if (accounts_.empty()) {
    ui_.account->RedrawLater();
    return true;
  }
  const std::string chosen = WStringToGbk(remembered);
  // A remembered account that is no longer ready falls back to the first in the list.
  if (!remembered.empty() && accounts_.count(chosen) != 0) ui_.account->SelectByText(remembered.c_str(), false);
  else ui_.account->SetCurSel(0);
  ui_.account->RedrawLater();
  return true;
}

// Leaves out untouched when it returns false. RequestValues relies on this to send a zeroed
// account.
bool OptionSendOrderCtrl::ChosenAccount(korvane::TUserSign& out) const {
  const std::string user = WStringToGbk(ui_.account->GetCurText());
  auto found = user.empty() ? accounts_.end() : accounts_.find(user);
  if (found == accounts_.end()) return false;
  out = found->second;
  return true;
}

void OptionSendOrderCtrl::OnSelChange(int id, int) {
  if (id == kAccountList) OnAccountChange();
}

void OptionSendOrderCtrl::OnAccountChange() {
  const std::wstring chosen = ui_.account->GetCurText();
  // Choosing the same account again sends no account message and no query, though the Rebuild at
  // the end still runs.
  if (chosen != currentUser_) {
    currentUser_ = chosen;
    SendChangeUser();
    korvane::TUserSign account{};
    if (IsStockUnderlying(targetCode_)) {
      // The locked-stock answer is taken for the new account only.
      ScopePositions();
      std::uint32_t id = 0;
      if (link_ != nullptr && ChosenAccount(account))
        link_->QryTrade3196(account.User, account.Sign, targetCode_.c_str(), &id);
    } else if (!series_.empty()) {
      // The old account's quantities must go first, since OnPosition merges into whatever the map
      // holds.
      ClearPositions();
      QueryPositions();
    }
  }
  // Values are requested per account, so even an unchanged strategy has to be asked for again.
  Rebuild();
}

void OptionSendOrderCtrl::QueryPositions() {
  ScopePositions();
  korvane::TUserSign account{};
  if (link_ == nullptr || !ChosenAccount(account)) return;
  std::uint32_t id = 0;
  link_->QryPosition(account.User, account.Sign, series_.c_str(), &id);
  std::lock_guard<std::mutex> guard(positionsLock_);
  // From here OnPosition refuses numbered answers to any earlier query.
  positionQueryId_ = id;
}

// ---- The strategy ----

void OptionSendOrderCtrl::DestroyTarget() {
  // Detaches the row under the lock and deletes it afterwards. Without a target this does nothing,
  // so callers need not check.
  OptionListInfo* row = nullptr;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    row = targetRow_;
    targetRow_ = nullptr;
  }
  delete row;
}

// Needs at least one leg, because it reads the front of legs_. The series is the first leg's
// contract cut before its call or put letter.
void OptionSendOrderCtrl::DeriveSeries() {
  const std::string& first = legs_.front().contract;
  const std::size_t bar = first.rfind('|');
  std::size_t at = std::string::npos;
  if (bar != std::string::npos) {
    // The search starts at the last bar, so letters in the exchange or commodity part don't count.
    // "ZCE|O|SR|401C5000" has no P after it, so the C is found and the series is "ZCE|O|SR|401";
    // without either letter the series is empty.
    at = first.find('P', bar);
    if (at == std::string::npos) at = first.find('C', bar);
  }
  const std::string series = at == std::string::npos ? "" : first.substr(0, std::min<std::size_t>(at, 50));
  // Legs changed within one series keep the positions already merged.
  if (series != series_) {
    series_ = series;
    ClearPositions();
    QueryPositions();
  }
  // Cleared first, so a failed lookup leaves no underlying from the previous series behind.
  targetCode_.clear();
  const korvane::TContractEntry* underlying = nullptr;
  if (link_ != nullptr && !series_.empty() &&
      link_->GetOptionUnderlying(series_.c_str(), "", &underlying, 1, false) > 0 && underlying != nullptr)
    targetCode_ = Cut(underlying->ContractNo, 100);
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    // targetCode_ itself is written without the lock; this copy is the one written under it.
    lockCode_ = targetCode_;
  }
  if (IsStockUnderlying(targetCode_)) {
    ui_.stockLock->Show();
    korvane::TUserSign account{};
    std::uint32_t id = 0;
    if (link_ != nullptr && ChosenAccount(account))
      link_->QryTrade3196(account.User, account.Sign, targetCode_.c_str(), &id);
  } else {
    ui_.stockLock->Hide();
  }
}

void OptionSendOrderCtrl::SetLegs(int strategyType, const std::vector<Leg>& legs) {
  strategyType_ = strategyType;
  // Holds the number of legs received, while cappedLegCount_ holds how many become rows, at most
  // kOptionMaxLegs.
  legCount_ = int(legs.size());
  const std::size_t count = std::min<std::size_t>(legs.size(), kOptionMaxLegs);
  cappedLegCount_ = int(count);
  const bool free = strategyType == kFreeStrategy;
  for (VCButton* b : {ui_.reset, ui_.reverse, ui_.target, ui_.positionSync}) b->SetEnabled(free ? 1 : 0);
  if (!free) {
    // Only a free strategy may carry a target row, so any other type drops it before the rows are
    // rebuilt.
    withTarget_ = false;
    DestroyTarget();
  }
  std::vector<LegEntry> fresh, old;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    // Moves the rows out in one step, so a thread holding the lock sees either the whole old list
    // or an empty one.
    old.swap(legs_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    LegEntry entry;
    entry.contract = Cut(legs[i].contract.c_str(), 100);
    entry.direct = legs[i].direct;
    // The quote board's answer to the panel's own PosSync: fresh rows with
    // the positions' quantities.
    if (syncInProgress_) {
      entry.row = new OptionListInfo(this, entry.contract.c_str(), entry.direct, strategyType, false);
      if (const int qty = PositionQty(entry.contract, entry.direct); qty > 0)
        entry.row->SetQtyText(std::to_wstring(qty));
      fresh.push_back(std::move(entry));
      continue;
    }
    for (LegEntry& kept : old) {
      // A row with the same contract and direction is reused, which keeps the row object and what
      // it holds.
      if (kept.row != nullptr && kept.contract == entry.contract && kept.direct == entry.direct) {
        entry.row = kept.row;
        // Hands the row over: the cleanup below deletes what is still in old, and a second
        // identical leg can't claim this row again.
        kept.row = nullptr;
        entry.row->SetStrategyType(entry.direct, strategyType);
        break;
      }
    }
    if (entry.row == nullptr)
      entry.row = new OptionListInfo(this, entry.contract.c_str(), entry.direct, strategyType, false);
    fresh.push_back(std::move(entry));
  }
  for (LegEntry& gone : old) delete gone.row;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    legs_.swap(fresh);
  }
  if (!legs_.empty()) {
    DeriveSeries();
  } else {
    // Without legs there is no underlying, so the target, the lock record and the lock button go
    // as well. series_ is left as it was.
    targetCode_.clear();
    {
      std::lock_guard<std::mutex> guard(rowsLock_);
      lockRecord_ = korvane::TTrade3196Data{};
    }
    withTarget_ = false;
    DestroyTarget();
    ui_.stockLock->Hide();
  }
  // SendOrders turns kind 1 into commodity type 'D' and kind 2 into 'G'; 0 means the legs can't be
  // sent as one order. A strategy with a target stays at 0.
  combinationKind_ = 0;
  if (!withTarget_) {
    if (strategyType == 8 || strategyType == 10) {
      combinationKind_ = 1;
    } else if (strategyType == 9 || strategyType == 11) {
      combinationKind_ = 2;
    } else if (free && legs_.size() == 2 && legs_[0].direct == legs_[1].direct) {
      const std::string a = LastCodeWord(legs_[0].contract), b = LastCodeWord(legs_[1].contract);
      // Asks for one call and one put, each with text after its letter; two calls or two puts stay
      // at 0.
      if (a.size() > 1 && b.size() > 1 && a[0] != b[0] && (a[0] == 'C' || a[0] == 'P') &&
          (b[0] == 'C' || b[0] == 'P')) {
        const double callStrike = std::atof((a[0] == 'C' ? a : b).c_str() + 1);
        const double putStrike = std::atof((a[0] == 'C' ? b : a).c_str() + 1);
        // Equality is tested first with a tolerance, so rounding can't turn equal strikes into
        // kind 2. C5000 with P5000 gives 1, C5200 with P5000 gives 2, and C4800 with P5000 stays
        // 0.
        if (IsEqualDouble(callStrike, putStrike, 1e-9)) combinationKind_ = 1;
        else if (callStrike > putStrike) combinationKind_ = 2;
      }
    }
  }
  Rebuild();
}

void OptionSendOrderCtrl::Rebuild() {
  summaryText_.clear();
  VLCtrl* area = ui_.rowArea;
  const std::vector<OptionListInfo*> rows = Rows();
  // Taken out and added again so that the children match the present row order and positions.
  for (OptionListInfo* row : rows) area->DelChild(row);
  float y = 0;
  for (OptionListInfo* row : rows) {
    row->SetPos(0, y);
    area->AddChild(row);
    y += kOptionRowHeight;
  }
  area->SetSize(kOptionRowWidth, y);
  const bool combinable = combinationKind_ != 0 && targetRow_ == nullptr && series_.find("ZCE") != std::string::npos;
  if (combinable) {
    ui_.combination->Show();
  } else {
    ui_.combination->Hide();
    // SetAllQty and SetAllOffsetIndex look only at the tick, so a hidden box left ticked would
    // keep tying the rows together.
    ui_.combination->SetChecked(0);
  }
  LayoutBar();
  RedrawLater();
  // The command can make the quote board answer with a strategy at once; OnOptionOrder defers it,
  // so this rebuild finishes first.
  SendSync();
  RequestValues();
}

void OptionSendOrderCtrl::RequestValues() {
  if (link_ == nullptr) return;
  // Each slot takes a contract of up to 100 characters and its terminator, the length SetLegs cuts
  // contracts to.
  char items[kMaxValueItems][101] = {};
  int n = 0;
  for (const LegEntry& leg : legs_) {
    if (n == kMaxValueItems) break;
    std::snprintf(items[n++], 101, "%s", leg.contract.c_str());
  }
  if (targetRow_ != nullptr && n < kMaxValueItems) std::snprintf(items[n++], 101, "%s", targetCode_.c_str());
  korvane::TUserSign account{};
  const bool known = ChosenAccount(account);
  // Sent even when no account is chosen, then with empty user and sign. In that case the summary
  // is updated right away.
  link_->Req6540(account.User, account.Sign, items, n);
  if (!known) UpdateSummary();
}

// ---- What the rows ask ----

void OptionSendOrderCtrl::SavePriceType(int type) {
  priceType_ = type;
  platform::ProfileWriteString(settingsPath_, kSettingsSection, kPriceTypeKey, std::to_string(type).c_str());
}

void OptionSendOrderCtrl::SetAllQty(const std::wstring& text) {
  // The rows of a free strategy have their own quantities unless the combination box is ticked;
  // otherwise one change goes to all of them.
  if (strategyType_ == kFreeStrategy && ui_.combination->GetChecked() == 0) return;
  for (OptionListInfo* row : Rows()) row->SetQtyText(text);
}

void OptionSendOrderCtrl::SetAllOffsetIndex(int index) {
  if (strategyType_ == kFreeStrategy && ui_.combination->GetChecked() == 0) return;
  for (OptionListInfo* row : Rows()) row->SetOffsetIndex(index);
  RedrawLater();
}

// ---- Buttons ----

void OptionSendOrderCtrl::OnButton(void* sender, unsigned short keys, int, int) {
  if ((keys & 1) == 0) return;
  if (sender == ui_.reset) return Reset();
  if (sender == ui_.reverse) return Reverse();
  if (sender == ui_.target) return ToggleTarget();
  if (sender == ui_.send) {
    SendOrders();
    return;
  }
  if (sender == ui_.stockLock) return OpenStockLock();
  if (sender == ui_.positionSync) return SendPositionSync();
}

void OptionSendOrderCtrl::OnComboClick(void*, unsigned short, int, int) {
  // Only ticking changes the rows; unticking leaves their quantities and offsets as they are.
  if (ui_.combination->GetChecked() != 0) TickCombination(true);
}

void OptionSendOrderCtrl::TickCombination(bool ticked) {
  ui_.combination->SetChecked(ticked ? 1 : 0);
  if (!ticked) return;
  for (OptionListInfo* row : Rows()) {
    // Sets all rows to one common quantity, because SendOrders refuses a combined order whose legs
    // differ.
    row->SetQtyText(L"1");
    row->SetOffsetIndex(0);
  }
  ui_.valid->SetCurSel(0);
  RedrawLater();
}

void OptionSendOrderCtrl::OnCopiesWheel(void*, unsigned short, short delta) {
  const int copies = std::atoi(WStringToGbk(EditTextOf(ui_.copies)).c_str());
  // Never goes below 1. Blank or non-numeric text counts as 0, so a turn in either direction gives
  // 1.
  const int next = std::max(delta > 0 ? copies + 1 : copies - 1, 1);
  ui_.copies->SetText(std::to_wstring(next).c_str());
  ui_.copies->RedrawLater();
}

void OptionSendOrderCtrl::Reset() {
  if (strategyType_ != kFreeStrategy) return;
  std::vector<LegEntry> gone;
  OptionListInfo* target = nullptr;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    // Rows are detached under the lock and deleted below, before Rebuild, which then finds no
    // rows. series_ stays, so a target can still be added after a reset.
    gone.swap(legs_);
    target = targetRow_;
    targetRow_ = nullptr;
    withTarget_ = false;
  }
  for (LegEntry& leg : gone) delete leg.row;
  delete target;
  combinationKind_ = 0;
  Rebuild();
  cappedLegCount_ = 0;
  // Goes out after the empty "Sync&0;" text that Rebuild has already sent.
  Command("OptionSync", "Reset");
}

void OptionSendOrderCtrl::Reverse() {
  if (legs_.empty()) return;
  Command("OptionSync", "BackDirect");
  for (OptionListInfo* row : Rows()) row->ReverseDirect();
  UpdateSummary();
}

void OptionSendOrderCtrl::ToggleTarget() {
  if (strategyType_ != kFreeStrategy) return;
  // Also taken when there is no series, since no underlying could be looked up; DelTarget is sent
  // even if there was no target row.
  if (withTarget_ || targetRow_ != nullptr || series_.empty()) {
    withTarget_ = false;
    DestroyTarget();
    Command("OptionSync", "DelTarget");
  } else {
    const korvane::TContractEntry* underlying = nullptr;
    if (link_ != nullptr && link_->GetOptionUnderlying(series_.c_str(), "", &underlying, 1, false) > 0 &&
        underlying != nullptr) {
      Command("OptionSync", "AddTarget");
      withTarget_ = true;
      targetCode_ = Cut(underlying->ContractNo, 100);
      // The target starts as a buy. The row is built before the lock is taken, which then covers
      // only the pointer's change.
      auto* row = new OptionListInfo(this, targetCode_.c_str(), 'B', strategyType_, true);
      std::lock_guard<std::mutex> guard(rowsLock_);
      targetRow_ = row;
    }
  }
  // Runs even when the lookup failed and nothing changed. With a target row present it hides the
  // combination box.
  Rebuild();
}

// ---- Sending ----

void OptionSendOrderCtrl::Notice(unsigned text) {
  Services& s = GetServices();
  ShowMsgBox(s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr, text, 0);
}

// Returns 0 when every order was accepted and -1 otherwise. All rows, the account and the copies
// are checked before the first order goes out.
int OptionSendOrderCtrl::SendOrders() {
  Services& s = GetServices();
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  std::vector<TOrderReq> records;
  const std::vector<OptionListInfo*> rows = Rows();
  // The target row rules this out: a combined order has room for exactly two option legs.
  const bool combination = ui_.combination->IsShow() != 0 && ui_.combination->GetChecked() != 0 &&
                           combinationKind_ != 0 && targetRow_ == nullptr;
  if (combination) {
    if (rows.size() < 2) return Notice(245), -1;
    TOrderReq legs[2];
    for (int i = 0; i < 2; ++i) {
      if (!rows[std::size_t(i)]->FillOrderReq(legs[i], true)) return -1;
    }
    // One combined order carries a single quantity, so the legs must agree on it.
    if (legs[0].OrderQty != legs[1].OrderQty) return Notice(216), -1;
    TContractKey keys[2];
    for (int i = 0; i < 2; ++i) ContractTextToKey(std::string(legs[i].ContractNo), keys[i]);
    // The call always becomes the first half of the combined contract, whichever row it is in.
    const int call = keys[0].CallOrPutFlag1 == 'C' ? 0 : 1;
    TContractKey key = keys[call];
    const TContractKey& other = keys[1 - call];
    // The put's contract and strike move into the second half of the call's key.
    std::memcpy(key.ContractNo2, other.ContractNo1, sizeof key.ContractNo2);
    std::memcpy(key.StrikePrice2, other.StrikePrice1, sizeof key.StrikePrice2);
    key.CallOrPutFlag2 = other.CallOrPutFlag1;
    key.CommodityType = combinationKind_ == 1 ? 'D' : 'G';
    TOrderReq combined = legs[0];
    std::memset(combined.ContractNo, 0, sizeof combined.ContractNo);
    // For kind 1, a call 401C5000 and a put 401P5000 of ZCE's SR give
    // "ZCE|D|SR|401C5000|401P5000".
    std::snprintf(combined.ContractNo, sizeof combined.ContractNo, "%s|%c|%s|%s%c%s|%s%c%s", key.ExchangeNo,
                  key.CommodityType, key.CommodityNo, key.ContractNo1, key.CallOrPutFlag1, key.StrikePrice1,
                  key.ContractNo2, key.CallOrPutFlag2, key.StrikePrice2);
    // Direction, offset and quantity come from the first row; only the price is a sum, so 12.5 and
    // 8 give 20.5.
    combined.OrderPrice = legs[0].OrderPrice + legs[1].OrderPrice;
    records.push_back(combined);
  } else {
    for (OptionListInfo* row : rows) {
      TOrderReq record;
      // One row that can't be filled stops the whole send, so a strategy doesn't go out with a leg
      // missing.
      if (!row->FillOrderReq(record, true)) return -1;
      records.push_back(record);
    }
  }
  if (records.empty()) return Notice(124), -1;
  korvane::TUserSign account{};
  if (!ChosenAccount(account)) return Notice(106), -1;
  std::wstring copiesText = EditTextOf(ui_.copies);
  if (copiesText.size() > 50) copiesText.resize(50);
  const int copies = std::atoi(WStringToGbk(copiesText).c_str());
  if (copies <= 0) return Notice(123), -1;

  std::uint8_t block[92] = {};
  // A nonzero byte 84 asks for confirmation first; if the block can't be read, the orders go out
  // without the question.
  if (link_ != nullptr && link_->GetConfigBlock(0, block) != 0 && block[84] != 0) {
    std::wstring lines;
    for (const TOrderReq& r : records) {
      TCommodityCopy commodity;
      const std::wstring price = CopyContractCommodity(link_, r.ContractNo, commodity)
                                     ? GbkToWString(FormatPrice(r.OrderPrice, commodity.Core, 0))
                                     : FormatDouble(r.OrderPrice, 6);
      const std::wstring name = ContractDisplayName(link_, r.ContractNo);
      const std::wstring direct = DirectText(r.Direct), offset = OffsetText(r.Offset);
      if (!lines.empty()) lines += L"\n";
      lines += FormatChecked(L"%ls %ls %ls %ls [%d]",
                             {direct.c_str(), name.c_str(), offset.c_str(), price.c_str(), int(r.OrderQty)});
    }
    // Without a message box the question can't be asked, which counts as a refusal.
    if (s.messageBox == nullptr ||
        s.messageBox->Show(main, lines.c_str(), GetLangText(113), nullptr, 1, nullptr, 0) != 0)
      return -1;
  }

  // The clamp keeps the index inside the table; a list with no selection, reported as -1, would
  // send '0'.
  const char valid = kValidTypes[std::clamp(ui_.valid->GetCurSel(), 0, 3)];
  // Each pass sends the whole strategy once, so 3 copies of 2 records make 6 orders.
  for (int pass = 0; pass < copies; ++pass) {
    bool failed = false;
    // Works on a copy, so the account and validity are stamped per order and the checked records
    // stay unchanged.
    for (TOrderReq record : records) {
      std::memcpy(record.UserNo, account.User, sizeof record.UserNo);
      std::memcpy(record.Sign, account.Sign, sizeof record.Sign);
      record.ValidType = valid;
      korvane::TOrderInsertExReq request{};
      // A plain byte copy, so TOrderReq must keep the layout of the Insert part of the request.
      std::memcpy(&request.Insert, &record, sizeof request.Insert);
      std::uint32_t id = 0;
      if (link_ == nullptr || link_->InsertOrderEx(&request, &id) != 0) {
        failed = true;
        FailedSendNotice();
      }
    }
    // A failure doesn't stop the other legs of this pass, but no further pass begins. Orders
    // already accepted stay, so -1 doesn't mean that nothing was sent.
    if (failed) return -1;
  }
  return 0;
}

void OptionSendOrderCtrl::SendEnquiry(const char* contract) {
  korvane::TUserSign account{};
  if (!ChosenAccount(account)) return Notice(106);
  TOrderReq record;
  // Fills the record's defaults first; the fields set below would be lost if this came later.
  record.Init();
  std::memcpy(record.UserNo, account.User, sizeof record.UserNo);
  std::memcpy(record.Sign, account.Sign, sizeof record.Sign);
  std::snprintf(record.ContractNo, sizeof record.ContractNo, "%s", Cut(contract, 100).c_str());
  record.OrderType = '7';
  record.OrderWay = 'q';
  korvane::TOrderInsertExReq request{};
  std::memcpy(&request.Insert, &record, sizeof request.Insert);
  std::uint32_t id = 0;
  if (link_ == nullptr || link_->InsertOrderEx(&request, &id) != 0) FailedSendNotice();
}

// ---- Option values ----

void OptionSendOrderCtrl::OnCommonNtf6542(const void* option, const void* underlying) {
  // Copies the records and leaves the rows alone; the rows change only in ApplyPendingValues.
  std::lock_guard<std::mutex> guard(rowsLock_);
  if (option != nullptr) {
    korvane::TOptionValueRecord record;
    std::memcpy(&record, option, sizeof record);
    record.ContractNo[sizeof record.ContractNo - 1] = '\0';
    // A newer record for the same contract replaces the waiting one, so a burst of updates costs
    // one change per contract.
    pendingValues_[record.ContractNo] = record;
  }
  if (underlying != nullptr) {
    pendingUnderlying_ = std::make_unique<korvane::TUnderlyingValueRecord>();
    std::memcpy(pendingUnderlying_.get(), underlying, sizeof *pendingUnderlying_);
    pendingUnderlying_->ContractNo[sizeof pendingUnderlying_->ContractNo - 1] = '\0';
  }
  // One message serves all waiting records. If there is no form yet or the post fails, posted_
  // stays false and the next record tries again.
  if (!posted_ && postForm_ != nullptr) posted_ = postForm_->PostUserMsg(kOptionValuesMsg, 0, 0) != 0;
}

void OptionSendOrderCtrl::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  form->RegEvent(static_cast<VCBaseCtrl*>(this));
  std::lock_guard<std::mutex> guard(rowsLock_);
  postForm_ = form;
  // Records that came before the panel had a form are still waiting, so their message is posted
  // now.
  if (!posted_ && (!pendingValues_.empty() || pendingUnderlying_ != nullptr))
    posted_ = form->PostUserMsg(kOptionValuesMsg, 0, 0) != 0;
}

void OptionSendOrderCtrl::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id == kOptionValuesMsg) return ApplyPendingValues();
  if (id == kOptionLockMsg) {
    {
      std::lock_guard<std::mutex> guard(rowsLock_);
      lockPosted_ = false;
    }
    return UpdateSummary();
  }
  if (id == kOptionStrategyMsg) {
    const std::string text = std::move(deferredStrategy_);
    // A moved-from string has no guaranteed content, hence the explicit clear. It comes before the
    // replay, which may store a new text; a further message that finds the text empty does
    // nothing.
    deferredStrategy_.clear();
    return OnOptionOrder(text.c_str());
  }
  VCBaseCtrl::OnUserMsg(id, p1, p2);
}

void OptionSendOrderCtrl::ApplyPendingValues() {
  std::map<std::string, korvane::TOptionValueRecord> values;
  std::unique_ptr<korvane::TUnderlyingValueRecord> underlying;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    values.swap(pendingValues_);
    underlying.swap(pendingUnderlying_);
    // Reset in the same locked step as the swaps: a record arriving afterwards belongs to the next
    // batch and posts its own message.
    posted_ = false;
  }
  if (values.empty() && underlying == nullptr) return;
  for (const auto& [contract, record] : values) {
    // Goes through all the legs, because the same contract may be in the strategy more than once.
    for (LegEntry& leg : legs_) {
      if (leg.contract == contract) leg.row->SetValueRecord(record);
    }
    if (targetRow_ != nullptr && contract == targetCode_) {
      korvane::TOptionValueRecord copy = record;
      // The target row always gets 1.0 in slot 5, whatever arrived. This is set on a copy, so legs
      // keep the received value.
      copy.Slots[5].Present = 1;
      copy.Slots[5].Value = 1.0;
      targetRow_->SetValueRecord(copy);
    }
  }
  // A late record for the previous underlying no longer matches targetCode_ and is dropped.
  if (underlying != nullptr && targetCode_ == underlying->ContractNo) {
    underlyingMargin_ = underlying->Margin;
    underlyingPrice_ = underlying->Price;
    underlyingValue3_ = underlying->Value3;
  }
  UpdateSummary();
}

void RegisterOptionPanel() {
  SetWindowFactory(Window::kOptionPanel, [](const WindowArgs& args) -> WindowRole* {
    // Only one panel can exist, since the callbacks and commands reach it through the single
    // instance pointer; a second request gets null.
    if (OptionSendOrderCtrl::Instance() != nullptr) return nullptr;
    // Mode 0 stands for no choice and falls back to type 7, which the constructor passes on when
    // it registers with the shell.
    return new OptionSendOrderCtrl(args.mode != 0 ? args.mode : 7);
  });
}

}  // namespace autoorder
