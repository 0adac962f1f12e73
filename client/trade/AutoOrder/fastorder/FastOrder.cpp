#include "FastOrder.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "AutoOrder.h"
#include "ChurningHotKey.h"
#include "CommodityCopy.h"
#include "ContractCodes.h"
#include "ControlThemes.h"
#include "FastKeyActions.h"
#include "FastRatioQtyWin.h"
#include "Commands.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "WideFormat.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/Profile.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

using korvane::common::FormatChecked;

namespace {

constexpr wchar_t kFastTitleGlyph = 0xE68F;
constexpr wchar_t kFastLinkedGlyph = 0xE64E, kFastUnlinkedGlyph = 0xE64F;
constexpr wchar_t kFastFoldedGlyph = 0xE620, kFastUnfoldedGlyph = 0xE68E;
constexpr unsigned kFastLinkedColour = 0xFF3C38;
constexpr int kFastUnlinkedEntry = 27;
constexpr std::uint8_t kFastAlignCentre = 9, kFastAlignRight = 10;
constexpr std::int32_t kFastFollowFlags = 27, kFastSyncFlags = 26;
// Texts of the window.
constexpr unsigned kFastTitleText = 901, kFastEmptyTitleText = 910, kFastModeText = 896;
constexpr unsigned kFastNoPositionText = 899, kFastLastQtyText = 1084, kFastRatioQtyText = 964;
constexpr unsigned kFastNoAccountText = 120, kFastBoxTitleText = 113;
constexpr std::size_t kFastNameMax = 100;
// The default order quantity in GetConfigValue kind 1's 113-byte answer.
constexpr std::size_t kFastDefaultQtyAt = 101, kFastConfigValueSize = 113;
constexpr std::size_t kFastSaveClickPosAt = 61, kFastHedgeDefaultAt = 4;

int g_linkPresses = 0;

void* FastKey(FastOrder* window) { return static_cast<void*>(static_cast<VLForm*>(window)); }

std::wstring FastText(unsigned number, FormatArgs args) {
  wchar_t out[kTextSize] = {};
  FormatText(out, GetLangText(number), args);
  return out;
}

void RegisterFastKey(int code) {
  if (korvane::IMainShellApi* shell = GetServices().mainShell; shell != nullptr && code != 0)
    shell->RegisterHotKey(0, 0, 0, code, 1, &FastOrder::OnHotKey);
}
void UnregisterFastKey(int code) {
  if (korvane::IMainShellApi* shell = GetServices().mainShell; shell != nullptr && code != 0)
    shell->UnregisterHotKey(0, 0, 0, code, 1, &FastOrder::OnHotKey);
}

void FastCopy(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

korvane::ITradeViews* TradeViews() { return static_cast<korvane::ITradeViews*>(GetServices().tradeViews); }

// The contract's default order quantity; false when ClientLink has none.
bool DefaultQty(korvane::IClientLink* link, const std::string& contract, int& out) {
  if (link == nullptr || contract.empty()) return false;
  unsigned char answer[kFastConfigValueSize + 16] = {};
  if (link->GetConfigValue(1, contract.c_str(), answer) <= 0) return false;
  std::int32_t qty = 0;
  std::memcpy(&qty, answer + kFastDefaultQtyAt, sizeof qty);
  out = qty;
  return true;
}

char HedgeOfText(const std::string& text) {
  if (text == "N") return 'N';
  if (text == "T") return 'T';
  if (text == "B") return 'B';
  if (text == "S") return 'S';
  if (text == "M") return 'M';
  if (text == "C") return 'R';
  return 0;
}

char DefaultHedge(char cover) {
  if (!HasOffset(cover)) return 'N';
  return ConfigBlockU16(0, kFastHedgeDefaultAt) == 1 ? 'B' : 'T';
}

}  // namespace

int& FastModeCounter() {
  static int counter = 0;
  return counter;
}

// ---- Title and ratio, without the window ----

std::wstring FastOrderTitle(const korvane::TContractData& r) {
  const char hedge = r.Key.Hedge;
  std::wstring title = GetLangText(hedge == 'B' ? 1815 : hedge == 'T' ? 1814 : kFastTitleText);
  const unsigned longQty = r.LongQty, shortQty = r.ShortQty;
  const double x = r.LongFigure + r.ShortFigure;
  std::wstring position;
  if (longQty != 0 && shortQty != 0) {
    if (longQty > shortQty)
      position = FastText(966, {int(longQty - shortQty), r.LongAvgPrice, x});
    else if (longQty < shortQty)
      position = FastText(967, {int(shortQty - longQty), r.ShortAvgPrice, x});
    else
      position = FormatChecked(L"%ls,%+g", {GetLangText(968), x});
  } else if (longQty != 0) {
    position = FastText(1085, {int(longQty), r.LongAvgPrice, r.LongFigure});
  } else if (shortQty != 0) {
    position = FastText(1086, {int(shortQty), r.ShortAvgPrice, r.ShortFigure});
  } else {
    position = GetLangText(kFastNoPositionText);
  }
  const unsigned buy = r.WorkingBuyQty, sell = r.WorkingSellQty;
  std::wstring working;
  if (buy != 0 && sell == 0) working = FastText(969, {int(buy)});
  else if (sell != 0 && buy == 0) working = FastText(970, {int(sell)});
  else working = FastText(971, {int(buy + sell)});
  title += L"  " + position + L"  " + working;
  // Packed fields: copied before they are compared.
  const std::uint32_t closeA = r.MaxBuyQty, closeB = r.MaxSellQty;
  if (hedge == 'T' || hedge == 'B') title += L"  " + FastText(972, {int(std::min(closeA, closeB))});
  return title;
}

double NextRatio(double value, double step, int delta) {
  value = delta < 1 ? value - step : value + step;
  if (value <= 0) value = step;
  if (value >= 100) value = 100;
  return value;
}

// ---- The bar: drawn by its cells, dragging the window ----

class FastOrder::Bar final : public CFStaticCtrl {
 public:
  explicit Bar(FastOrder* window) : window_(window) {}

 protected:
  void OnMouseDown(unsigned short keys, int x, int y) override {
    SetFocus();
    if ((keys & 1) == 0) return;
    dragging_ = true;
    anchorX_ = x, anchorY_ = y;
    SetCapture();
  }
  void OnMouseMove(unsigned short, int x, int y) override {
    if (!dragging_) return;
    ComReleaseCapture();
    int left = 0, top = 0;
    window_->GetPos(left, top);
    window_->SetPos(left + x - anchorX_, top + y - anchorY_);
    SetCapture();
  }
  void OnMouseUp(unsigned short, int, int) override {
    dragging_ = false;
    ComReleaseCapture();
  }

 private:
  FastOrder* window_;
  bool dragging_ = false;
  int anchorX_ = 0, anchorY_ = 0;
};

// ---- Construction ----

FastOrder::FastOrder(VLForm* owner) : BasePopDlg(owner), link_(GetServices().clientLink) {
  // The title control lays out its strip when sized: its height first.
  titleCtrl_->SetTitleHeight(15);
  SetSize(kFastWinWidth, kFastFoldedHeight);
  titleFont_.reset(ThemeTextFormats::CreateTextFormat(12, DWRITE_FONT_WEIGHT(600)));
  titleCtrl_->SetTitleFont(titleFont_.get());
  if (korvane::IMainShellApi* shell = GetServices().mainShell)
    registered_ = shell->SetLinkReceiver(FastKey(this), 0, &FastOrder::LinkCallback);
  const std::string file = HotKeySettingsFile();
  LoadHotKeys(file, hotKeys_);
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    link_->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  }
  const std::string ratios = platform::ProfileGetString(file, kFastOrderSection, "RatioInfo", "");
  for (const std::string& piece : SplitText(ratios.substr(0, 1023), ';')) {
    const std::vector<std::string> parts = SplitText(piece, '=');
    if (parts.size() != 2) continue;
    const int code = std::atoi(parts[0].c_str());
    ratioKeys_.emplace(code, std::strtod(parts[1].c_str(), nullptr));
    RegisterFastKey(code);
  }
  savedLeft_ = platform::ProfileGetInt(file, kFastWinSection, "Left", 100);
  savedTop_ = platform::ProfileGetInt(file, kFastWinSection, "Top", 100);
  SetTitle(GetLangText(kFastTitleText));
  SetTitleButton(kFastTitleGlyph, false);
  ShowTitleButton(true);
}

FastOrder::~FastOrder() {
  // The reader thread stops reaching the window before anything goes.
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    link_->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  }
  accounts_.clear();
  if (korvane::IMainShellApi* shell = GetServices().mainShell; shell != nullptr && registered_)
    shell->RemoveLinkReceiver(FastKey(this));
  // The view's control is the window's child and goes with it.
  if (view_ != nullptr) {
    if (korvane::ITradeViews* views = TradeViews()) views->DestroyView(korvane::kViewOrders, view_);
    view_ = nullptr;
  }
}

void FastOrder::LinkCallback(void*, void* receiverWindow, const char* sender, const char* command, const char* text) {
  if (receiverWindow == nullptr) return;
  auto* window = static_cast<FastOrder*>(static_cast<VLForm*>(receiverWindow));
  window->OnLinkMessage(sender != nullptr ? sender : "", command != nullptr ? command : "", text != nullptr ? text : "");
}

void FastOrder::EnsureControls() {
  if (ui_.bar != nullptr) return;
  auto* self = static_cast<VCCallback*>(this);
  auto* bar = new Bar(this);
  ui_.bar = PlaceIn(titleCtrl_, bar, 2, 15, 388, 22);
  ui_.accounts = PlaceIn(bar, new CFComboBoxCtrl(1, static_cast<ComboBoxSpi*>(this)), 5, 1, 100, 20);
  ui_.accounts->SetListWidth(100);
  ui_.accounts->AddItem(L"");
  ui_.name = PlaceIn(bar, new CFStaticCtrl(), 105, 1, 90, 20);
  ui_.link = PlaceIn(bar, new CFIconButton(), 195, 1, 22, 22);
  ui_.link->SetTabStop(0);
  ui_.link->SetIcon(kFastLinkedGlyph);
  iconFont_.reset(ThemeTextFormats::CreateIconFormat(18));
  cellFont_.reset(ThemeTextFormats::CreateTextFormat(14, DWRITE_FONT_WEIGHT(600)));
  ui_.link->SetIconFont(iconFont_.get());
  ui_.mode = PlaceIn(bar, new CFStaticCtrl(), 222, 1, 35, 22);
  ui_.mode->SetText(GetLangText(kFastModeText));
  ui_.qty = PlaceIn(bar, new CFStaticCtrl(), 259, 1, 40, 22);
  for (CFStaticCtrl* cell : {ui_.name, ui_.mode, ui_.qty}) {
    cell->SetFont(cellFont_.get());
    cell->SetAlign(cell == ui_.qty ? kFastAlignRight : kFastAlignCentre);
  }
  ui_.ratio = PlaceIn(bar, new CFSpinDouEditCtrl(nullptr), 299, 1, 60, 22);
  // Read-only and never focused: the wheel and the ratio keys set it.
  ui_.ratio->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(700));
  ui_.ratio->SetReadOnly(1);
  ui_.ratio->SetUseFocus(0);
  ui_.ratio->SetTabStop(0);
  ui_.ratio->SetFrameWeight(0);
  ui_.ratio->SetTextMargin(VC_MARGIN{6, 0, 0, 0});  // apart from the quantity's "*"
  ui_.ratio->SetStep(1);
  ui_.ratio->SetText(L"1", false);
  ui_.ratio->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&FastOrder::OnRatioWheel));
  ui_.fold = PlaceIn(bar, new CFIconButton(), 361, 1, 22, 22);
  ui_.fold->SetIconFont(iconFont_.get());
  for (CFIconButton* b : {ui_.link, ui_.fold}) b->SetOnClick(self, static_cast<VCOnMouse>(&FastOrder::OnButtonClick));
  if (korvane::ITradeViews* views = TradeViews()) {
    view_ = views->CreateView(korvane::kViewOrders, 0, nullptr, 1);
    if (view_ != nullptr) ui_.view = PlaceIn(titleCtrl_, view_->GetCtrl(), 2, 37, 388, 200);
  }
  SetTitle(FastText(kFastEmptyTitleText, {L"", 0, 0, 0, 0}).c_str());
  const std::string file = HotKeySettingsFile();
  ApplyFold(platform::ProfileGetInt(file, kFastOrderSection, "PullDownMenu", 0));
  const std::string step = platform::ProfileGetString(file, kFastOrderSection, "RatioStep", "");
  if (!step.empty()) ui_.ratio->SetStep(std::strtod(step.c_str(), nullptr));
  ApplyTheme();
}

void FastOrder::ApplyFold(int state) {
  if (state != 0 && state != 1) return;
  ui_.fold->SetIcon(state == 0 ? kFastFoldedGlyph : kFastUnfoldedGlyph);
  SetSize(kFastWinWidth, state == 0 ? kFastFoldedHeight : kFastUnfoldedHeight);
  if (ui_.view != nullptr) {
    if (state == 0) ui_.view->Hide();
    else ui_.view->Show();
  }
}

void FastOrder::ApplyTheme() {
  if (ui_.bar == nullptr) return;
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  static_cast<CFStaticCtrl*>(ui_.bar)->SetBkColor(back);
  for (CFStaticCtrl* cell : {ui_.name, ui_.mode, ui_.qty}) {
    cell->SetBkColor(back);
    cell->SetTextColor(text);
  }
  for (CFIconButton* b : {ui_.link, ui_.fold}) {
    b->SetBackColor(back, VC_STATUS_ALL);
    b->SetFrameColor(back, VC_STATUS_ALL);
  }
  ui_.link->SetIconColor(unlinked_ ? ThemeColors::Color(kFastUnlinkedEntry) : MakeColorF(kFastLinkedColour));
  ui_.fold->SetIconColor(text);
  CFComboBoxCtrl* lists[] = {ui_.accounts};
  ApplyComboBoxTheme(lists, 1);
  CFSpinDouEditCtrl* edits[] = {ui_.ratio};
  ApplySpinDouEditTheme(edits, 1);
  RedrawLater();
}

// ---- Showing and saving ----

bool FastOrder::HasTradeLogin() { return HasReadyTradeLogin(link_); }

void FastOrder::CentreOnMain() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (main == nullptr) return;
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  main->GetPos(x, y);
  main->GetSize(w, h);
  SetPos(x + (int(w) - width_) / 2, y + (int(h) - height_) / 2);
}

void FastOrder::ShowWin() {
  EnsureControls();
  if (!HasTradeLogin()) {
    if (korvane::IMainShellApi* shell = GetServices().mainShell)
      shell->SendCommand(FastKey(this), "ClickTrader", "ShowLoginDesk", "");
    if (!HasTradeLogin()) return;
  }
  // MainShell keeps one registration of a repeated key and callback.
  for (int row = 0; row < kHotKeyActionCount; ++row) {
    const auto found = hotKeys_.find(HotKeyActionAt(row).name);
    if (found != hotKeys_.end()) RegisterFastKey(found->second);
  }
  // Byte 61 is ClientLink's own part of block 0, which the plug-in's copy
  // does not keep: it is read from ClientLink.
  std::uint8_t block[256] = {};
  const bool restore = link_ != nullptr && link_->GetConfigBlock(0, block) > 0 && block[kFastSaveClickPosAt] != 0;
  if (firstShow_) {
    firstShow_ = false;
    CentreOnMain();
    if (restore && ComIsInFullScreen(savedLeft_, savedTop_)) SetPos(savedLeft_, savedTop_);
    if (owner_ == nullptr) ShowTop(8, nullptr);
    else Show();
  } else {
    if (!restore) CentreOnMain();
    Show();
  }
  if (!pending_.empty()) FollowContract(std::string(pending_));
}

void FastOrder::SavePos() {
  if (firstShow_) return;
  int x = 0, y = 0;
  GetPos(x, y);
  const std::string file = HotKeySettingsFile();
  platform::ProfileWriteString(file, kFastWinSection, "Left", std::to_string(x).c_str());
  platform::ProfileWriteString(file, kFastWinSection, "Top", std::to_string(y).c_str());
}

// ---- Following the quote board and the position lists ----

void FastOrder::OnLinkMessage(const char* sender, const char* command, const char* text) {
  if (unlinked_) return;
  if (std::strcmp(sender, "QuoteFrames") == 0) {
    for (const char* c : {"LButtonDown", "PanelDepth", "SetContract", "VK_UP", "VK_DOWN"})
      if (std::strcmp(command, c) == 0) return FollowContract(text);
  } else if (std::strcmp(sender, "TradeViews") == 0 && std::strcmp(command, "SynPos") == 0) {
    SyncPosition(text);
  }
}

void FastOrder::SetNameCell(const std::string& contract) {
  std::wstring name = ContractDisplayName(link_, contract.c_str());
  if (name.size() > kFastNameMax) name.resize(kFastNameMax);
  ui_.name->SetText(name.c_str());
}

void FastOrder::ApplyCoverMode(char cover) {
  const bool none = cover == 'N' || cover == 'U';
  if (none) ui_.mode->SetText(GetLangText(kFastModeText));
  SetNoOffset(none);
  RedrawLater();
}

void FastOrder::RequestReference(const std::string& user, const std::string& sign, char hedge, std::int32_t flags) {
  if (link_ != nullptr)
    link_->Req6530(kFastRequester, user.c_str(), sign.c_str(), contract_.c_str(), std::uint8_t(hedge), flags);
}

void FastOrder::FollowContract(const std::string& text) {
  EnsureControls();
  if (!IsShown()) {
    pending_ = text;
    return;
  }
  pending_.clear();
  TextPairs items;
  SplitPairs(text, ';', '=', items);
  if (items.size() < 3 || link_ == nullptr) return;
  const std::string& code = items[0].second;
  const korvane::TContractEntry* found = link_->GetVirtualContract(code.c_str());
  if (found == nullptr && (link_->GetContracts("", code.c_str(), &found, 1, false) <= 0 ||
                           found == nullptr || FixedText(found->ContractNo) != code))
    found = nullptr;
  if (found == nullptr) return;
  contract_ = FixedText(found->ContractNo);
  SetNameCell(contract_);
  const char cover = CopyCommodity(found->Commodity).CoverMode();
  const char hedge = DefaultHedge(cover);
  char number[21] = {}, sign[21] = {};
  if (GetAccount(number, sign)) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      reference_ = korvane::TContractData{};
    }
    RequestReference(number, sign, hedge, kFastFollowFlags);
  }
  ApplyCoverMode(cover);
  Refresh();
}

void FastOrder::SyncPosition(const std::string& text) {
  if (!IsShown() || link_ == nullptr) return;
  TextPairs items;
  SplitPairs(text, ';', '=', items);
  if (items.size() < 7) return;
  const std::string& code = items[0].second;
  const korvane::TContractEntry* found = nullptr;
  if (link_->GetContracts("", code.c_str(), &found, 1, false) <= 0 || found == nullptr ||
      FixedText(found->ContractNo) != code)
    return;
  const std::string& user = items[6].second;
  // A position of an account the window does not list changes nothing: the
  // bar would show the new contract while the keys traded for the old one.
  const auto account = accounts_.find(user);
  if (account == accounts_.end()) return;
  contract_ = FixedText(found->ContractNo);
  const char hedge = HedgeOfText(items[1].second);
  const std::wstring wide = GbkToWString(user);
  if (ui_.accounts->GetCurText() != wide) ui_.accounts->SelectByText(wide.c_str(), true);
  SetNameCell(contract_);
  ApplyCoverMode(CopyCommodity(found->Commodity).CoverMode());
  RequestReference(user, FixedText(account->second.Sign), hedge, kFastSyncFlags);
  if (items[4].second.empty()) Refresh();
}

// ---- Accounts ----

void FastOrder::ReloadAccounts() {
  EnsureControls();
  savedAccount_ = ui_.accounts->GetCurText();
  ui_.accounts->ResetContent();
  accounts_.clear();
  if (link_ == nullptr) return;
  const int count = link_->GetUserCount();
  if (count > 0) {
    std::vector<const void*> records(std::size_t(count), nullptr);
    const int n = link_->GetUsers("", "", records.data(), count, true);
    for (int i = 0; i < n && i < count; ++i) {
      const auto* record = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
      if (record == nullptr || record->Login == nullptr || record->Login->IsReady == 0) continue;
      accounts_.emplace(FixedText(record->User), *record);
    }
  }
  for (const auto& [number, record] : accounts_) ui_.accounts->AddItem(GbkToWString(number).c_str());
  if (accounts_.empty()) return;
  const auto saved = accounts_.find(WStringToGbk(savedAccount_));
  if (saved != accounts_.end()) ui_.accounts->SelectByText(savedAccount_.c_str(), true);
  else ui_.accounts->SetCurSel(0);
}

void FastOrder::OnSelChange(int id, int) {
  if (id != 1) return;
  char number[21] = {}, sign[21] = {};
  if (GetAccount(number, sign) && !contract_.empty()) {
    const korvane::TContractData reference = Reference();
    if (FixedText(reference.Key.UserNo) != number) RequestReference(number, sign, reference.Key.Hedge, kFastSyncFlags);
  }
  Refresh();
}

bool FastOrder::GetAccount(char (&number)[21], char (&sign)[21]) {
  if (accounts_.empty() || ui_.accounts == nullptr) return false;
  const auto found = accounts_.find(WStringToGbk(ui_.accounts->GetCurText()));
  if (found == accounts_.end()) return false;
  FastCopy(number, sizeof number, FixedText(found->second.User).c_str());
  FastCopy(sign, sizeof sign, FixedText(found->second.Sign).c_str());
  return true;
}

bool FastOrder::GetQuickAccount(char (&number)[21], char (&sign)[21]) {
  if (accounts_.empty()) {
    if (korvane::TMessageBox* box = GetServices().messageBox)
      box->Show(this, GetLangText(kFastNoAccountText), GetLangText(kFastBoxTitleText), nullptr, 0, nullptr, 0);
    return false;
  }
  if (!GetAccount(number, sign)) return false;
  const std::string quoted = "^" + std::string(number) + "^";
  FastCopy(number, sizeof number, quoted.c_str());
  return true;
}

// ---- Mode and quantity cells ----

bool FastOrder::UpdateModeText(int counter) {
  if (ui_.qty == nullptr) return false;
  int qty = 0;
  ui_.qty->SetText(L"");
  if (noOffset_) {
    if (DefaultQty(link_, contract_, qty)) ui_.qty->SetText(FormatChecked(L"%d*", {qty}).c_str());
    ui_.bar->RedrawLater();
    return false;
  }
  const int mode = ((counter % 3) + 3) % 3;
  ui_.mode->SetText(GetLangText(kFastModeText + unsigned(mode)));
  if (mode == 1) {
    const int type = ConfigBlockU16(1, kQuickOpenQtyTypeAt);
    if (type == 0 && DefaultQty(link_, contract_, qty)) ui_.qty->SetText(FormatChecked(L"%d*", {qty}).c_str());
    else if (type == 1) ui_.qty->SetText(FormatChecked(L"%ls*", {GetLangText(kFastLastQtyText)}).c_str());
    else if (type == 2) ui_.qty->SetText(FormatChecked(L"%ls*", {GetLangText(kFastRatioQtyText)}).c_str());
  } else if (DefaultQty(link_, contract_, qty)) {
    ui_.qty->SetText(FormatChecked(L"%d*", {qty}).c_str());
  }
  ui_.bar->RedrawLater();
  return true;
}

void FastOrder::SetNoOffset(bool flag) {
  const bool changed = flag != noOffset_;
  noOffset_ = flag;
  if (changed) UpdateModeText(FastModeCounter());
}

void FastOrder::Refresh() {
  if (ui_.bar == nullptr) return;
  UpdateModeText(FastModeCounter());
  char number[21] = {}, sign[21] = {};
  GetAccount(number, sign);
  TOrderViewFilter filter{};
  FastCopy(filter.UserNo, sizeof filter.UserNo, number);
  const std::string shortCode = WStringToGbk(ContractShortCode(link_, contract_.c_str()));
  FastCopy(filter.ContractName, sizeof filter.ContractName, shortCode.c_str());
  if (view_ != nullptr) view_->OnMessage(kOrderViewFilterMsg, reinterpret_cast<std::int64_t>(&filter), 0);
}

// ---- Ratio ----

double FastOrder::GetRatio() {
  if (ui_.ratio == nullptr) return 1;
  wchar_t text[21] = {};
  ui_.ratio->GetText(text, 20);
  return std::wcstod(text, nullptr);
}

void FastOrder::OnRatioWheel(void* sender, unsigned short, short delta) {
  if (ui_.ratio == nullptr || (sender != nullptr && sender != ui_.ratio)) return;
  wchar_t text[51] = {};
  ui_.ratio->GetText(text, 50);
  const double value = NextRatio(std::wcstod(text, nullptr), ui_.ratio->GetStep(), delta);
  ui_.ratio->SetText(FormatChecked(L"%.1f", {value}).c_str(), false);
}

void FastOrder::StepRatio(int direction) {
  if (ui_.ratio == nullptr) return;
  if (direction == 0) ui_.ratio->SetText(L"1", false);
  else OnRatioWheel(ui_.ratio, 0, short(direction > 0 ? 1 : -1));
}

bool FastOrder::ApplyRatioKey(int code) {
  const auto found = ratioKeys_.find(code);
  if (found == ratioKeys_.end() || ui_.ratio == nullptr) return false;
  ui_.ratio->SetText(FormatChecked(L"%.1f", {found->second}).c_str(), false);
  return true;
}

void FastOrder::ReplaceRatioKeys(const std::map<int, double>& ratios, double step) {
  if (ui_.ratio == nullptr) return;
  for (const auto& [code, ratio] : ratioKeys_) UnregisterFastKey(code);
  ratioKeys_ = ratios;
  for (const auto& [code, ratio] : ratioKeys_) RegisterFastKey(code);
  if (step != 0) ui_.ratio->SetStep(step);
}

void FastOrder::UnregisterKeys() {
  for (const auto& [name, code] : hotKeys_) UnregisterFastKey(code);
  for (const auto& [code, ratio] : ratioKeys_) UnregisterFastKey(code);
  // The show key the page bound since the start (the plug-in takes back
  // the one it registered itself).
  const auto show = hotKeys_.find(HotKeyActionAt(0).name);
  if (korvane::IMainShellApi* shell = GetServices().mainShell; shell != nullptr && show != hotKeys_.end() &&
                                                               show->second != 0)
    shell->UnregisterHotKey(0, 1, 0, show->second, 1, &FastOrderHotKey);
}

bool FastOrder::OnHotKey(int f1, int, int f3, int vkey) {
  auto* window = dynamic_cast<FastOrder*>(SlotOf(Window::kFastOrder));
  if (window == nullptr || !window->IsShown() || f1 != 0 || f3 != 0) return false;
  return RunFastKey(*window, vkey);
}

// ---- Binding changes ----

void FastOrder::OnHotKeyChanged(int action, int oldCode, int newCode, bool changed) {
  if (!changed) return;
  // The keys act on this copy from the next press on: the page reports a
  // binding only once the file holds it.
  if (const char* name = HotKeyActionAt(action).name) hotKeys_[name] = newCode;
  korvane::IMainShellApi* shell = GetServices().mainShell;
  if (shell == nullptr) return;
  if (action == 0) {
    if (oldCode != 0) shell->UnregisterHotKey(0, 1, 0, oldCode, 1, &FastOrderHotKey);
    if (newCode != 0) shell->RegisterHotKey(0, 1, 0, newCode, 1, &FastOrderHotKey);
    return;
  }
  if (oldCode != 0) shell->UnregisterHotKey(0, 0, 0, oldCode, 1, &FastOrder::OnHotKey);
  if (newCode != 0) shell->RegisterHotKey(0, 0, 0, newCode, 1, &FastOrder::OnHotKey);
}

// ---- Buttons ----

void FastOrder::OnButtonClick(void* sender, unsigned short, int, int) {
  if (sender == ui_.link && ui_.link != nullptr) {
    ++g_linkPresses;
    unlinked_ = (g_linkPresses % 2) != 0;
    ui_.link->SetIcon(unlinked_ ? kFastUnlinkedGlyph : kFastLinkedGlyph);
    ui_.link->SetIconColor(unlinked_ ? ThemeColors::Color(kFastUnlinkedEntry) : MakeColorF(kFastLinkedColour));
  } else if (sender == ui_.fold && ui_.fold != nullptr) {
    const std::string file = HotKeySettingsFile();
    if (height_ == kFastUnfoldedHeight) {
      platform::ProfileWriteString(file, kFastOrderSection, "PullDownMenu", "0");
      ApplyFold(0);
    } else if (height_ == kFastFoldedHeight) {
      platform::ProfileWriteString(file, kFastOrderSection, "PullDownMenu", "1");
      ApplyFold(1);
    }
  }
  RedrawLater();
}

// ---- ClientLink's callbacks and the user messages ----

korvane::TContractData FastOrder::Reference() {
  std::lock_guard<std::mutex> hold(lock_);
  return reference_;
}

void FastOrder::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TContractData*>(body);
  if (FixedText(record->Key.Tag) != kFastRequester) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::memcpy(&reference_, record, sizeof reference_);
  }
  PostUserMsg(kFastMsgReference, 0, 0);
}

void FastOrder::OnOrderCheck(const void*, std::uint32_t, std::uint32_t value, const void* data) {
  if (value == 0) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    refusalCode_ = std::int32_t(value);
    std::memset(refusalText_, 0, sizeof refusalText_);
    if (data != nullptr) std::memcpy(refusalText_, data, sizeof refusalText_ - 1);
  }
  PostUserMsg(kFastMsgRefusal, 0, 0);
}

// The reader thread: the page's controls are set on the UI thread, from
// the window's copy of the block.
void FastOrder::OnConfigBlock(std::uint8_t type, const void* block) {
  if (type != 1 || block == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::memcpy(fastKeys_, block, sizeof fastKeys_);
  }
  PostUserMsg(kFastMsgFastKeys, 0, 0);
}

void FastOrder::ShowRefusalBox() {
  std::string text;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (refusalCode_ == 0) return;
    text = FixedText(refusalText_);
  }
  if (korvane::TMessageBox* box = GetServices().messageBox)
    box->Show(this, Utf8ToWString(text).c_str(), GetLangText(kFastBoxTitleText), nullptr, 0, nullptr, 0);
}

void FastOrder::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  switch (id) {
    case kMsgUserInfo:
      ReloadAccounts();
      RedrawLater();
      break;
    case kMsgFastConfig:
      Refresh();
      break;
    case kFastMsgRefusal:
      ShowRefusalBox();
      break;
    case kFastMsgFastKeys:
      if (auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey)) {
        unsigned char block[sizeof fastKeys_];
        {
          std::lock_guard<std::mutex> hold(lock_);
          std::memcpy(block, fastKeys_, sizeof block);
        }
        page->ApplyFastKeyConfig(block);
      }
      break;
    case kFastMsgReference:
      SetTitle(FastOrderTitle(Reference()).c_str());
      break;
    default:
      break;
  }
}

void RegisterFastOrderWindow() {
  SetWindowFactory(Window::kFastOrder, [](const WindowArgs& args) -> WindowRole* { return new FastOrder(args.owner); });
}

}  // namespace autoorder
