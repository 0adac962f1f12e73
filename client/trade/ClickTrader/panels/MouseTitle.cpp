#include "MouseTitle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "CoverSet.h"
#include "Factories.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "ScreenRects.h"
#include "SmallCtrls.h"
#include "Theme.h"
#include "korvane/DataContainer.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/Codepage.h"

namespace clicktrader {

namespace {

constexpr int kTitleMsgChosen = 1039;
constexpr int kTitleMsgFundRows = 1346;
constexpr int kTitleMsgFundsChanged = 1366;
constexpr int kTitleMsgToggleCompact = 1337;

constexpr std::uint16_t kTitleGlyphInfo = 0xE60B;
constexpr std::uint16_t kTitleGlyphUnlocked = 0xE72E;
constexpr std::uint16_t kTitleGlyphLocked = 0xE691;
constexpr std::uint16_t kTitleGlyphFullForm = 0xE616;
constexpr std::uint16_t kTitleGlyphCompactForm = 0xE62A;

// The query asks for one row; a delivery never needs more room than this.
constexpr std::uint32_t kTitleMaxKeptRows = 1024;

std::wstring TitleText(int n) { return TMouseLang::GetText("SelfDefine", n); }

std::string TitleField(const char* bytes, std::size_t size) { return std::string(bytes, strnlen(bytes, size)); }
template <std::size_t N>
std::string TitleField(const char (&bytes)[N]) {
  return TitleField(bytes, N);
}
template <std::size_t N>
std::string TitleField(const std::uint8_t (&bytes)[N]) {
  return TitleField(reinterpret_cast<const char*>(bytes), N);
}

std::wstring TitleGbk(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }
std::wstring TitleUtf8(const std::string& text) { return platform::ToWide(text, platform::kCodePageUtf8); }

void TitlePattern(char (&out)[101], const std::string& text) {
  std::memset(out, 0, sizeof out);
  if (text.empty()) return;
  const std::string pattern = "^" + text + "^";
  std::memcpy(out, pattern.data(), std::min(pattern.size(), sizeof out - 1));
}

// The account's record as ClientLink holds it now (a changed user or login
// is published as a new copy; the chooser's may be an older one).
const korvane::TUserRecord* CurrentUserRecord(const korvane::TUserRecord* user) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (user == nullptr || link == nullptr) return user;
  const std::string number = TitleField(user->User), sign = TitleField(user->Sign);
  const void* record = nullptr;
  if (link->GetUsers(number.c_str(), sign.c_str(), &record, 1, false) != 1 || record == nullptr) return user;
  const auto* found = static_cast<const korvane::TUserRecord*>(record);
  if (TitleField(found->User) != number || TitleField(found->Sign) != sign) return user;
  return found;
}

bool InTitleRect(const D2D_RECT_F& r, int x, int y) {
  return float(x) >= r.left && float(x) < r.right && float(y) >= r.top && float(y) < r.bottom;
}

D3DCOLORVALUE TitleAlpha(D3DCOLORVALUE colour, float alpha) {
  colour.a = alpha;
  return colour;
}

std::wstring TitlePort(std::uint16_t port) { return L" " + std::to_wstring(port); }

}  // namespace

std::string ChooseCurrency(const char* sign) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || sign == nullptr) return {};
  const int n = link->GetTradeCurrencyCount(sign);
  if (n <= 0) return {};
  std::vector<char> codes(std::size_t(n) * 21, '\0');
  const int got = std::clamp(link->GetTradeCurrencies(sign, "", codes.data(), n, true), 0, n);
  std::vector<std::string> listed;
  for (int i = 0; i < got; ++i) {
    std::string code = TitleField(codes.data() + std::size_t(i) * 21, 21);
    if (!code.empty()) listed.push_back(std::move(code));
  }
  if (listed.empty()) return {};
  for (const char* preferred : {"Base", "CNY", "RMB"})
    if (std::find(listed.begin(), listed.end(), preferred) != listed.end()) return preferred;
  return listed.front();
}

// ---- Life ------------------------------------------------------------------------

TMouseTitle::TMouseTitle(const std::wstring& caption) : TClient(kClientTitle), caption_(caption) {
  openReq_.Kind = 17;
  MakePrivateTableName(openReq_.TableName);
  openReq_.SortColumn = 32;
  openReq_.SortDescending = 0;
  openReq_.PushEnabled = 1;
  openReq_.IntervalMs = 1000;
  queryReq_.Kind = 17;
  std::memcpy(queryReq_.Table, openReq_.TableName, sizeof queryReq_.Table);
  queryReq_.Param1 = 0;
  queryReq_.Param2 = 1;
  SetBackColor(Theme(AccentColor));

  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    link->RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(this));
    registered_ = true;
  }

  chooser_ = new TLegelCombox();
  chooser_->SetReadOnly(1);
  chooser_->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  chooser_->SetVAlign(VC_V_ALIGN_CENTER);
  chooser_->SetTextInset(5);
  chooser_->TextAlign = 0;
  chooser_->DrawArrow = false;
  chooser_->HideButton();
  chooser_->SetSize(100, 25);
  chooser_->Owner = this;
  AddChild(chooser_);
  ApplyChooserColours();
  RefreshAccounts();
}

TMouseTitle::~TMouseTitle() {
  if (registered_) {
    if (korvane::IClientLink* link = GetMouseGlobals().clientLink)
      link->UnregisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(this));
  }
  std::lock_guard<std::mutex> guard(rowsLock_);
  postTarget_ = nullptr;
}

void TMouseTitle::SetFrame(korvane::IBaseFrm* frame) {
  TClient::SetFrame(frame);
  std::lock_guard<std::mutex> guard(rowsLock_);
  postTarget_ = frame;
}

// ---- Accounts ----------------------------------------------------------------------

void TMouseTitle::RefreshAccounts() {
  const int keptKind = chosen_ != nullptr ? chosen_->kind : 0;
  std::string keptUser, keptSign, keptGroup;
  if (keptKind == 1 && chosen_->user != nullptr) {
    keptUser = TitleField(chosen_->user->User);
    keptSign = TitleField(chosen_->user->Sign);
  } else if (keptKind == 2 && chosen_->group != nullptr) {
    keptGroup = TitleField(chosen_->group->GroupNo);
  }

  chooser_->ClearAccounts();
  int selected = 0;
  int index = 0;
  for (const TAccountChoice* entry : GetMouseContainer().Accounts()) {
    std::wstring text;
    bool same = false;
    if (entry->kind == 1 && entry->user != nullptr) {
      text = TitleGbk(TitleField(entry->user->User));
      same = keptKind == 1 && TitleField(entry->user->User) == keptUser && TitleField(entry->user->Sign) == keptSign;
    } else if (entry->kind == 2 && entry->group != nullptr) {
      text = TitleGbk(TitleField(entry->group->GroupNo));
      same = keptKind == 2 && TitleField(entry->group->GroupNo) == keptGroup;
    }
    if (text.size() > 259) text.resize(259);
    chooser_->AddAccount(text, entry);
    if (same) selected = index;
    ++index;
  }
  if (index > 0) chooser_->SetCurSel(selected);
  FitChooser();
  ChooseEntry(chooser_->CurrentAccount());
}

void TMouseTitle::FitChooser() {
  const D2D_SIZE_F size = korvane::kit::MeasureText(chooser_->Text.c_str(), korvane::kit::GetMouseIconFont()->Text15);
  chooser_->SetSize(size.width + 23, 25);
  if (chooser_->Items().empty()) chooser_->Hide();
  else chooser_->Show();
  Layout();
}

void TMouseTitle::ChooseEntry(const TAccountChoice* entry) {
  const bool changed = entry != chosen_;
  chosen_ = entry;
  if (changed) fundRow_.reset();  // no line of the former account under the new one
  if (entry != nullptr && entry->user != nullptr) BuildUserFilterText(entry->user);
  else fundRow_.reset();
  GetMouseLogic().PassToMainPanel(entry);
  RedrawLater();
}

void TMouseTitle::BuildUserFilterText(const korvane::TUserRecord* record) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || record == nullptr) return;
  // A write that did not go opened nothing: the next account change tries again.
  if (!opened_) opened_ = link->OpenTable(&openReq_) >= 0;
  const korvane::TUserRecord* user = CurrentUserRecord(record);
  std::string currency = ChooseCurrency(TitleField(user->Sign).c_str());
  if (currency.empty() && user->Login != nullptr) currency = LoginTradeApi(user) == "CindralGateway" ? "Base" : "CNY";
  korvane::TTableConfigItem items[2]{};
  items[0].ItemType = 2;
  TitlePattern(items[0].Value, TitleField(user->User));
  items[1].ItemType = 12;
  TitlePattern(items[1].Value, currency);
  link->SetTableConfig(openReq_.TableName, 2, items);
  SendQuery();
}

void TMouseTitle::SendQuery() {
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) link->QryTable(&queryReq_);
}

// ---- Messages ----------------------------------------------------------------------

void TMouseTitle::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t b) {
  switch (msg) {
    case kMsgUsersChanged:
    case kMsgGroupsChanged:
    case kMsgRightsChanged:
      RefreshAccounts();
      break;
    case kMsgThemeChanged:
      SetBackColor(Theme(AccentColor));
      ApplyChooserColours();
      Layout();
      RedrawLater();
      break;
    case kTitleMsgFundRows:
      TakeFundRow();
      break;
    case kTitleMsgFundsChanged:
      if (opened_ && chosen_ != nullptr) SendQuery();
      break;
    case kMsgWindowHidden:
      if (b == 0 && chooser_->IsDown()) chooser_->HideDown(1);
      HideTip();
      break;
    default:
      break;
  }
}

void TMouseTitle::OnMessage(int msg, std::int64_t w, std::int64_t l) {
  if (msg == kTitleMsgChosen && w == reinterpret_cast<std::int64_t>(chooser_)) {
    FitChooser();
    ChooseEntry(chooser_->CurrentAccount());
  } else if (msg == kMsgContractSelected && !locked_ && l != 0) {
    korvane::IClientLink* link = GetMouseGlobals().clientLink;
    std::uint8_t block[92] = {};
    if (link == nullptr || link->GetConfigBlock(0, block) != 1 || block[block0::kMultiAccountList] == 0) return;
    if (!chooser_->SelectByText(reinterpret_cast<const wchar_t*>(l))) return;
    FitChooser();
    ChooseEntry(chooser_->CurrentAccount());
  }
}

void TMouseTitle::ApplyChooserColours() {
  TLegelCombox* c = chooser_;
  c->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
  c->SetTextColor(Theme(FrameColor), VC_STATUS_DISABLE);
  c->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  c->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  c->SetFrameWeight(0);
  c->SetBackColor(Theme(AccentColor), VC_STATUS_ALL);
  c->SetCaretColor(Theme(AccentColor));
  c->SetBtnForeColor(Theme(WhiteColor), VC_STATUS_ALL);
  c->SetBtnForeColor(Theme(FrameColor), VC_STATUS_DISABLE);
  c->ListTextColor = Theme(TextColor);
  if (TLegelList* list = c->List()) {
    list->SetTextColor(c->ListTextColor, VC_STATUS_NORMAL);
    list->HoverColor = Theme(AccentColor);
  }
  c->RedrawLater();
}

// ---- The fund table ----------------------------------------------------------------

void TMouseTitle::OnTableClear(const char* table) {
  if (table == nullptr || std::strncmp(table, openReq_.TableName, sizeof openReq_.TableName) != 0) return;
  SendQuery();
}

// TradeLedger's word that the table's rows changed (it sends the next one
// after the next query): row 0 is asked for again on the UI thread, or the
// line would keep the figures of the first delivery for good.
void TMouseTitle::OnTableChanged(const char* table, std::uint32_t, korvane::IDataContainer*) {
  if (table == nullptr || std::strncmp(table, openReq_.TableName, sizeof openReq_.TableName) != 0) return;
  std::lock_guard<std::mutex> guard(rowsLock_);
  if (postTarget_ != nullptr) postTarget_->PostUserMsg(kTitleMsgFundsChanged, 0, 0);
  else GetMouseLogic().PostToWindow(kTitleMsgFundsChanged, 0, 0);
}

void TMouseTitle::OnTableData(const char* table, std::int32_t first, std::uint32_t count,
                              korvane::IDataContainer* rows, std::int32_t total) {
  UpdateRow(table, first, count, rows, total);
}

void TMouseTitle::UpdateRow(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                            std::int32_t total) {
  if (table == nullptr || std::strncmp(table, openReq_.TableName, sizeof openReq_.TableName) != 0) return;
  const std::uint32_t held = rows != nullptr ? std::uint32_t(std::max(0, rows->Count())) : 0;
  const std::uint32_t kept = std::min(count, kTitleMaxKeptRows);
  // The drawing reads only the UI thread's own copy, taken after 1346.
  std::lock_guard<std::mutex> guard(rowsLock_);
  if (delivery_.rows.size() < kept) delivery_.rows.resize(kept);
  for (std::uint32_t j = 0; j < kept; ++j) {
    const void* row = j < held ? rows->At(j) : nullptr;
    if (row != nullptr) std::memcpy(delivery_.rows[j].data(), row, kFundRowSize);
    else delivery_.rows[j].fill(0);
  }
  delivery_.first = first;
  delivery_.count = count;
  delivery_.total = total;
  if (postTarget_ != nullptr) postTarget_->PostUserMsg(kTitleMsgFundRows, 0, 0);
  else GetMouseLogic().PostToWindow(kTitleMsgFundRows, 0, 0);
}

void TMouseTitle::TakeFundRow() {
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    const std::int64_t first = delivery_.first;
    const std::int64_t end = first + std::int64_t(std::min(delivery_.count, kTitleMaxKeptRows));
    if (chosen_ != nullptr && delivery_.total > 0 && first <= 0 && 0 < end &&
        std::size_t(-first) < delivery_.rows.size())
      fundRow_ = delivery_.rows[std::size_t(-first)];
    else
      fundRow_.reset();
  }
  RedrawLater();
}

bool TMouseTitle::IsCompact() const { return GetMouseConfig().layout.compact; }

std::wstring TMouseTitle::FundText() const {
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  if (!fundRow_ || IsCompact() || views == nullptr) return {};
  std::vector<wchar_t> text(1024, L'\0');
  if (!views->FundSummaryText(fundRow_->data(), text.data(), int(text.size()))) return {};
  text.back() = L'\0';
  return text.data();
}

// ---- The tip -----------------------------------------------------------------------

std::wstring TMouseTitle::AccountInfoText() const {
  if (chosen_ == nullptr || chosen_->user == nullptr) return {};
  const korvane::TUserRecord* user = CurrentUserRecord(chosen_->user);
  const korvane::TLoginInfo* login = user->Login;
  std::wstring lines[5];
  lines[0] = TitleText(146) + TitleGbk(TitleField(user->User));
  if (login != nullptr) lines[0] += L"(" + TitleGbk(TitleField(login->UserNo)) + L")";
  lines[1] = TitleText(147) + TitleUtf8(TitleField(user->Name));
  lines[2] = TitleText(148);
  lines[3] = TitleText(149);
  lines[4] = TitleText(150);
  if (login != nullptr) {
    korvane::TSiteInfo site{};
    korvane::IClientLink* link = GetMouseGlobals().clientLink;
    const bool known = link != nullptr && link->GetTradeAddresses(TitleField(login->CompanyNo).c_str(),
                                                                  TitleField(login->SiteAddrNo).c_str(), &site, 1, false) == 1;
    if (known && login->IsLoginOk != 0) {
      lines[2] += TitleGbk(TitleField(site.Address)) + TitlePort(site.Port);
      const std::string name = TitleField(site.Reserved11), second = TitleField(site.Reserved83);
      if (!name.empty()) lines[2] += L"(" + TitleUtf8(name) + L" " + TitleUtf8(second) + L")";
    }
    if (known) {
      lines[3] += TitleGbk(TitleField(site.CloudAddress)) + TitlePort(site.CloudPort);
      const std::string name = TitleField(site.CloudCompanyNo), second = TitleField(site.CloudSiteNo);
      if (!name.empty()) lines[3] += L"(" + TitleGbk(name) + L" " + TitleGbk(second) + L")";
    }
    if (login->IsCloud != 0) {
      lines[4] += TitleText(152);
    } else {
      lines[4] += TitleText(151) + L" : " + std::to_wstring(login->HasCloudText) + TitleUtf8(TitleField(login->CloudText));
    }
  }
  return lines[0] + L"\n" + lines[1] + L"\n" + lines[2] + L"\n" + lines[3] + L"\n" + lines[4];
}

void TMouseTitle::HideTip() {
  if (tip_ != nullptr && tipShown_) tip_->HideTip();
  tipShown_ = false;
}

// ---- Layout and drawing ------------------------------------------------------------

void TMouseTitle::MsgSize(float, float) { Layout(); }

void TMouseTitle::FollowSize() {
  float w = 0, h = 0;
  GetSize(w, h);
  if (w != laidWidth_ || h != laidHeight_) Layout();
}

void TMouseTitle::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  laidWidth_ = w;
  laidHeight_ = h;
  // At 50, or after a title text that reaches further (never over it).
  const float captionEnd =
      8 + korvane::kit::MeasureText(caption_.c_str(), korvane::kit::GetMouseIconFont()->Text15).width + 6;
  chooser_->SetPos(std::max(50.0f, captionEnd), 1);
  compactRect_ = {w - 22, 0, w - 5, h};
  bound_ = w - 44;
  float cx = 0, cy = 0, cw = 0, ch = 0;
  chooser_->GetPos(cx, cy);
  chooser_->GetSize(cw, ch);
  const float d = cx + cw + 10;
  if (chooser_->IsShow()) {
    lockRect_ = {d, 2, d + 18, h};
    infoRect_ = {d + 20, 4, d + 38, h + 2};
  } else {
    lockRect_ = infoRect_ = {};
  }
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  const float right = shell != nullptr && shell->GetSkinId() == 0 ? w - 22 : bound_;
  const float left = chooser_->IsShow() ? infoRect_.right + 10 : 8 + korvane::kit::MeasureText(caption_.c_str(), korvane::kit::GetMouseIconFont()->Text15).width + 10;
  fundRect_ = {left, 2, std::max(left, right), h};
}

// The fund line is one line in the title's own size (SimSun 15). It lists
// the items the trader keeps, in their order; when they do not all fit, the
// line ends after the last item that shows whole (the items and their order
// are chosen with the right click's fund-summary window), never inside one.
TMouseTitle::FundFit TMouseTitle::FitFundLine(const std::wstring& text, float width) {
  platform::gfx::TextFormat* format = korvane::kit::GetMouseIconFont()->Text15;
  auto fits = [&](std::size_t length) {
    return korvane::kit::MeasureText(text.substr(0, length).c_str(), format).width <= width;
  };
  if (format == nullptr || fits(text.size())) return {format, text.size()};
  // An item ends where a blank follows its value (names may hold blanks).
  std::size_t length = 0;
  for (std::size_t blank = text.find(L' '); blank != std::wstring::npos; blank = text.find(L' ', blank + 1)) {
    const wchar_t before = blank > 0 ? text[blank - 1] : L' ';
    if (!(std::iswdigit(before) || before == L'%')) continue;
    if (!fits(blank)) break;
    length = blank;
  }
  return {format, length};
}

void TMouseTitle::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  FollowSize();
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  const D3DCOLORVALUE white = Theme(WhiteColor);
  painter.FillRect({0, 0, w, h}, Theme(AccentColor));
  painter.DrawText(caption_.c_str(), {8, 2, w, h}, white, font->Text15, 0, 2);
  if (chooser_->IsShow() && font->IconFile) {
    const float lockAlpha = hoverLock_ ? 0.8f : locked_ ? 0.4f : 1.0f;
    painter.DrawGlyph(locked_ ? kTitleGlyphLocked : kTitleGlyphUnlocked, lockRect_, TitleAlpha(white, lockAlpha), font->Text17);
    painter.DrawGlyph(kTitleGlyphInfo, infoRect_, TitleAlpha(white, hoverInfo_ ? 0.8f : 1.0f), font->Text21);
  }
  const std::wstring fund = FundText();
  if (!fund.empty()) {
    const FundFit fit = FitFundLine(fund, fundRect_.right - fundRect_.left);
    painter.untrimmed = false;  // one line
    if (fit.length > 0) painter.DrawText(fund.substr(0, fit.length).c_str(), fundRect_, white, fit.format, 0, 2);
    painter.untrimmed = true;
  }
  if (font->IconFile)
    painter.DrawGlyph(IsCompact() ? kTitleGlyphCompactForm : kTitleGlyphFullForm, compactRect_,
                      TitleAlpha(white, hoverCompact_ ? 1.0f : 0.5f), font->Text17);
}

// ---- Mouse -------------------------------------------------------------------------

void TMouseTitle::MsgMouseMove(unsigned short, int x, int y) {
  FollowSize();
  const bool compact = InTitleRect(compactRect_, x, y);
  const bool lock = chooser_->IsShow() && InTitleRect(lockRect_, x, y);
  const bool info = chooser_->IsShow() && InTitleRect(infoRect_, x, y);
  if (compact != hoverCompact_ || lock != hoverLock_ || info != hoverInfo_) {
    hoverCompact_ = compact;
    hoverLock_ = lock;
    hoverInfo_ = info;
    RedrawLater();
  }
  if (!info) {
    HideTip();
    return;
  }
  if (tipShown_ || GetOwnerForm() == nullptr) return;
  if (tip_ == nullptr) {
    tip_ = new korvane::kit::TTipForm(GetOwnerForm(), true);
    tip_->Multiline = true;
  }
  int sx = 0, sy = 0;
  GetOwnerForm()->GetPos(sx, sy);
  float fx = 0, fy = 0;
  GetFormPos(fx, fy);
  const std::wstring text = AccountInfoText();
  tip_->ShowTip(text.c_str(), sx + int(fx + infoRect_.right), sy + int(fy + infoRect_.bottom) + 10);
  tipShown_ = true;
}

void TMouseTitle::MsgMouseLeave() {
  if (hoverCompact_ || hoverLock_ || hoverInfo_) RedrawLater();
  hoverCompact_ = hoverLock_ = hoverInfo_ = false;
  HideTip();
}

void TMouseTitle::MsgMouseUp(unsigned short keys, int x, int y) {
  if (dragging_) return;  // the end of a drag, not a click
  FollowSize();
  if ((keys & 2) != 0) {
    if (fundRow_ && !IsCompact() && InTitleRect(fundRect_, x, y)) {
      KillCapture();
      HideTip();
      OpenFundSummarySet(GetMouseGlobals().mainShell != nullptr ? GetMouseGlobals().mainShell->GetMainForm() : nullptr);
    }
    return;
  }
  if ((keys & 1) == 0) return;
  if (InTitleRect(compactRect_, x, y)) {
    GetMouseLogic().Send(kClientOrderWindow, kTitleMsgToggleCompact, 0, 0);
  } else if (chooser_->IsShow() && InTitleRect(lockRect_, x, y)) {
    locked_ = !locked_;
    chooser_->SetEnabled(locked_ ? 0 : 1);
    RedrawLater();
  }
}

void TMouseTitle::MsgDragBegin(int dx, int dy, int x, int y, char& dragging) {
  if (std::abs(dx) + std::abs(dy) < 3) return;
  pressX_ = x - dx;
  pressY_ = y - dy;
  dragging = 1;
  dragging_ = true;
  HideTip();
  SetCapture();
}

void TMouseTitle::MsgDragOver(int x, int y) {
  korvane::IBaseFrm* window = GetMouseLogic().ExistingOrderWindow();
  if (window == nullptr) window = GetFrame();
  if (window == nullptr) return;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  window->GetPos(&wx, &wy);
  window->GetSize(&ww, &wh);
  const int nx = wx + (x - pressX_), ny = wy + (y - pressY_);
  RECT screen{};
  korvane::kit::GetVirtualScreenRect(&screen);
  if (nx < screen.left - ww || nx > screen.right || ny < screen.top - wh || ny > screen.bottom) return;
  if (nx != wx || ny != wy) window->SetPos(nx, ny);
}

void TMouseTitle::MsgDragEnd(int, int) {
  dragging_ = false;
  KillCapture();
}

}  // namespace clicktrader
