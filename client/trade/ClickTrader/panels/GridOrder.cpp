/*
 * Builds and runs the grid order window: a frame whose client shows a strategy panel beside the
 * price grid, and whose drawn title holds an account chooser and clickable glyphs. Choices made in
 * the title travel through MouseLogic::NotifyPanels, tagged with the frame, and reach the client's
 * OnMessage, which passes them on to the grid. Each window edits its own copy of the layout
 * settings, taken on opening and written back when the client is destroyed. On closing, the frame
 * sends its close message to client and title, and each detaches from the frame before deleting
 * itself.
 */
#include "GridOrder.h"

#include <algorithm>
#include <cmath>

#include "ClickOrderCore.h"
#include "Factories.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "Helpers.h"
#include "LinkText.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "ScreenRects.h"
#include "SearchCont.h"
#include "StrategyPanels.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

// The panel covers x 0 to 198, the dividing line sits at 199 and the grid starts at 200. The step
// is what the window gains or loses in width when the panel is toggled.
constexpr int kStrategyWidth = 198;
constexpr int kStrategyStep = 199;

// Takes a snapshot, so a change in one open window doesn't show up in another. Flags become 0 or
// 1.
TGridSettings SettingsFromLayout() {
  const MouseLayout& l = GetMouseConfig().layout;
  TGridSettings s;
  s.bShowStrategy = l.bShowStrategy ? 1 : 0;
  s.nHeightTrim = l.nHeightTrim;
  s.bShowButton = l.bShowButton ? 1 : 0;
  s.nGridSizeX = l.nGridSizeX;
  s.nGridSizeY = l.nGridSizeY;
  s.nOffsetIndex = l.nOffsetIndex;
  s.nHedgeIndex = l.nHedgeIndex;
  s.nValidIndex = l.nValidIndex;
  s.nCenterIndex = l.nCenterIndex;
  return s;
}

// Overwrites the whole set of grid settings, not just the changed ones: of several open windows,
// the one closed last decides what the next window starts with.
void StoreIntoLayout(const TGridSettings& s) {
  MouseLayout& l = GetMouseConfig().layout;
  l.bShowStrategy = s.bShowStrategy != 0;
  l.nHeightTrim = s.nHeightTrim;
  l.bShowButton = s.bShowButton != 0;
  l.nGridSizeX = s.nGridSizeX;
  l.nGridSizeY = s.nGridSizeY;
  l.nOffsetIndex = s.nOffsetIndex;
  l.nHedgeIndex = s.nHedgeIndex;
  l.nValidIndex = s.nValidIndex;
  l.nCenterIndex = s.nCenterIndex;
}

void SetFrameBack(korvane::IBaseFrm* frame) {
  const D3DCOLORVALUE& c = PageTheme(PageBack);
  const float rgba[4] = {c.r, c.g, c.b, c.a};
  frame->SetBackColor(rgba);
}

}  // namespace

// ---- Client ---------------------------------------------------------------------

TGridOrderClient::TGridOrderClient(const TGridSettings& settings, TStrategyClient* strategy)
    : TClient(kClientGridOrder), showStrategy_(settings.bShowStrategy != 0), strategy_(strategy), settings_(settings) {
  // Has to run after the member initialisers, because the grid is handed the address of settings_
  // and the strategy pointer is tested for null.
  CreateChildren();
}

TGridOrderClient::~TGridOrderClient() {
  Leave();  // pushes reach the grid windows from ClientLink's threads
  StoreIntoLayout(settings_);
  SaveLayoutConfig();
}

void TGridOrderClient::CreateChildren() {
  // A caller may hand in an existing strategy panel; null means this window makes its own.
  if (strategy_ == nullptr) strategy_ = new TStrategyClient();
  AddChild(strategy_);
  strategy_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  // The grid gets the address of settings_, not a copy, so both work on the same values and the
  // grid must not use them once this client is gone.
  grid_ = new TGridClient(strategy_, &settings_);
  AddChild(grid_);
}

void TGridOrderClient::SetFrame(korvane::IBaseFrm* frame) { TClient::SetFrame(frame); }

void TGridOrderClient::SetSize(float width, float height) {
  VLCtrl::SetSize(width, height);
  DoMsgSize(width, height);
}

void TGridOrderClient::MsgSize(float w, float h) {
  if (showStrategy_) {
    strategy_->SetPos(0, 0);
    strategy_->SetSize(kStrategyWidth, h);
    grid_->SetPos(200, 0);
    // A 530 wide client leaves 330 for the grid. Below 200 the width stops at zero instead of
    // going negative.
    grid_->SetSize(std::max(w - 200, 0.0f), h);
  } else {
    // The strategy panel is neither moved nor resized here; the grid simply takes the whole area
    // from x 0.
    grid_->SetPos(0, 0);
    grid_->SetSize(w, h);
  }
  // Records the frame's outer size rather than w and h, since OpenGridOrderClient gives these
  // values back to the frame's SetSize.
  if (korvane::IBaseFrm* frame = GetFrame()) {
    int fw = 0, fh = 0;
    frame->GetSize(&fw, &fh);
    settings_.nGridSizeX = fw;
    settings_.nGridSizeY = fh;
  }
}

void TGridOrderClient::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  if (!showStrategy_) return;
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  // Under skin 2 the divider takes the background colour, so it blends into the page.
  const bool skin2 = shell != nullptr && shell->GetSkinId() == 2;
  painter.DrawLine(199, 0, 199, h - 1, skin2 ? PageTheme(PageBack) : Theme(LineColor), 1);
}

void TGridOrderClient::ToggleStrategy() {
  showStrategy_ = !showStrategy_;
  settings_.bShowStrategy = showStrategy_ ? 1 : 0;
  korvane::IBaseFrm* frame = GetFrame();
  if (frame != nullptr) {
    // The minimum changes before the size does, so that shrinking isn't held back by the old
    // limit: a 530 wide frame goes to 331, which is allowed under 328 but not under 530.
    frame->SetMinSize(showStrategy_ ? 530 : 328, 580);
    int fw = 0, fh = 0;
    frame->GetSize(&fw, &fh);
    frame->SetSize(fw + (showStrategy_ ? kStrategyStep : -kStrategyStep), fh);
  }
  float w = 0, h = 0;
  GetSize(w, h);
  SetSize(w + (showStrategy_ ? kStrategyStep : -kStrategyStep), h);
  if (VLForm* form = GetOwnerForm()) form->Redraw();
}

void TGridOrderClient::OnMessage(int msg, std::int64_t, std::int64_t l) {
  switch (msg) {
    case kMsgAccount: grid_->SetUser(reinterpret_cast<const TAccountChoice*>(l)); break;
    case kMsgRowHeight:
      // The trim adds up the steps while the grid is told just the latest one: two clicks of +2
      // leave the trim 4 higher, with 2 passed each time. It is updated first, so the grid already
      // sees the new total through its settings pointer.
      settings_.nHeightTrim += static_cast<int>(l);
      grid_->ChangeRowHeight(static_cast<int>(l));
      break;
    case kMsgContractSelected: {
      const auto* command = reinterpret_cast<const LinkCommand*>(l);
      if (command != nullptr) grid_->SetLinkedContract(command->contract.c_str());
      break;
    }
    case kMsgToggleButtons:
      settings_.bShowButton = settings_.bShowButton != 0 ? 0 : 1;
      grid_->SetShowButtons(settings_.bShowButton != 0);
      break;
    case kMsgToggleStrategy: ToggleStrategy(); break;
    default: break;
  }
}

void TGridOrderClient::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t b) {
  if (msg == korvane::kFrameMsgClose) {
    // The frame is being destroyed: the window's content goes with it.
    if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
    // The destructor stores and saves the settings here. No member may be touched afterwards,
    // hence the return.
    delete this;
    return;
  }
  switch (msg) {
    case kMsgThemeChanged:
      strategy_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
      strategy_->ApplyTheme();
      grid_->ApplyTheme();
      if (korvane::IBaseFrm* frame = GetFrame()) SetFrameBack(frame);
      break;
    case kMsgPanelReply: grid_->HandleReply(static_cast<std::uint32_t>(b)); break;
    case kMsgGridData: grid_->TakeContractData(); break;
    case kMsgStrategyRunning: grid_->SetRunning(b != 0); break;
    case kMsgStrategyOffsets:
      grid_->FillValidTypes();
      grid_->FillOffsetTypes(b != 0);
      break;
    default: break;
  }
}

// ---- Title -----------------------------------------------------------------------

TGridOrderTitle::TGridOrderTitle(const std::wstring& title, korvane::IBaseFrm* frame)
    : TClient(kClientGridTitle), title_(title) {
  // The frame must be set first, because RefreshGridAccounts at the end of this constructor
  // already announces an account to that frame's panels.
  TClient::SetFrame(frame);
  chooser_ = new TLegelCombox();
  AddChild(chooser_);
  // Read-only: a click anywhere on the box opens its list (it has no button).
  chooser_->SetReadOnly(1);
  chooser_->HideButton();
  chooser_->DrawArrow = false;
  chooser_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  chooser_->TextAlign = 0;
  chooser_->SetTextInset(5);
  chooser_->SetFrameWeight(0);
  chooser_->SetSize(100, kChooserHeight);
  chooser_->Owner = this;
  // Colours the chooser through the same branch that handles a later theme change, so the colours
  // are set in one place.
  OnUserMsg(static_cast<unsigned>(kMsgThemeChanged), std::int64_t{0}, std::int64_t{0});
  RefreshGridAccounts();
}

void TGridOrderTitle::SetSize(float width, float height) {
  VLCtrl::SetSize(width, height);
  DoMsgSize(width, height);
}

// Drawing and mouse handling call this first, so the glyph boxes they use match the current size
// even if no size message has come through.
void TGridOrderTitle::PlaceIfResized() {
  float w = 0, h = 0;
  GetSize(w, h);
  if (w != placedWidth_ || h != placedHeight_) MsgSize(w, h);
}

void TGridOrderTitle::MsgSize(float w, float h) {
  placedWidth_ = w;
  placedHeight_ = h;
  // Centred on the bar's middle, where the title text beside it is centred
  // (a bar taller than the chooser would otherwise show it high).
  chooser_->SetPos(95, ChooserTop(h));
  for (int i = 0; i < kGlyphCount; ++i) {
    // Boxes are 18 wide in steps of 24, counted from the right edge, so they never overlap. On a
    // 530 wide bar the last one spans 506 to 524.
    rects_[i] = {w - 24.0f * (kGlyphCount - i), 4, w - 24.0f * (kGlyphCount - i) + 18, 22};
    hover_[i] = false;
  }
}

float TGridOrderTitle::ChooserTop(float barHeight) {
  // Rounded to a whole pixel; a bar lower than the chooser gives 0, not a position above the bar.
  return std::max(0.0f, std::round((barHeight + 1) / 2 - kChooserHeight / 2));
}

void TGridOrderTitle::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  PlaceIfResized();
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, Theme(AccentColor));
  painter.DrawText(title_.c_str(), {12, 1, w, h}, Theme(WhiteColor), font->Text15, 0, 2);
  if (!font->IconFile) return;
  const D3DCOLORVALUE hot{0.2901961f, 0.6784314f, 0.8745098f, 1};
  for (int i = 0; i < kGlyphCount; ++i) painter.DrawGlyph(kGlyphs[i], rects_[i], hover_[i] ? hot : Theme(FrameColor), font->Text17);
}

void TGridOrderTitle::MsgMouseMove(unsigned short, int x, int y) {
  PlaceIfResized();
  bool changed = false;
  for (int i = 0; i < kGlyphCount; ++i) {
    const D2D_RECT_F& r = rects_[i];
    const bool in = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    // Collects changes over all glyphs, so moving within one glyph causes no redraw.
    changed |= in != hover_[i];
    hover_[i] = in;
  }
  if (changed) Redraw();
}

void TGridOrderTitle::MsgMouseLeave() {
  for (bool& h : hover_) h = false;
  Redraw();
}

void TGridOrderTitle::MsgMouseUp(unsigned short, int x, int y) {
  PlaceIfResized();
  // Stays -1 when the click misses every glyph, which falls through to default.
  int hit = -1;
  for (int i = 0; i < kGlyphCount; ++i) {
    const D2D_RECT_F& r = rects_[i];
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) hit = i;
  }
  MouseLogic& logic = GetMouseLogic();
  switch (hit) {
    case 0: logic.NotifyPanels(kMsgRowHeight, GetFrame(), -2); break;
    case 1: logic.NotifyPanels(kMsgRowHeight, GetFrame(), 2); break;
    case 2: logic.NotifyPanels(kMsgToggleButtons, GetFrame(), 0); break;
    case 3:
      KillFocus();
      logic.NotifyPanels(kMsgToggleStrategy, GetFrame(), 0);
      break;
    case 4: {
      int fx = 0, fy = 0;
      if (korvane::IBaseFrm* frame = GetFrame()) frame->GetPos(&fx, &fy);
      // The new window opens 8 pixels right of and below this one, so the two don't cover each
      // other exactly.
      OpenGridOrderWindow(fx + 8, fy + 8);
      break;
    }
    case kCloseGlyph:
      // Closed once this click is over: the title goes with the window.
      if (korvane::IBaseFrm* frame = GetFrame()) frame->PostUserMsg(kMsgCloseGridWindow, 0, 0);
      break;
    default: break;
  }
}

void TGridOrderTitle::MsgDragBegin(int, int, int x, int y, char& dragging) {
  // Keeps the grab point in the title's own coordinates; MsgDragOver measures each move against
  // it.
  dragX_ = x;
  dragY_ = y;
  dragging = 1;
}

void TGridOrderTitle::MsgDragOver(int x, int y) {
  korvane::IBaseFrm* frame = GetFrame();
  if (frame == nullptr) return;
  int fx = 0, fy = 0, fw = 0, fh = 0;
  frame->GetPos(&fx, &fy);
  frame->GetSize(&fw, &fh);
  // The title moves with the frame, so the grab point stays valid after each step. Grabbed at (40,
  // 10) with the pointer now at (55, 12), a frame at (100, 200) goes to (115, 202), which puts the
  // pointer back over (40, 10).
  const int nx = fx + x - dragX_, ny = fy + y - dragY_;
  RECT screen{};
  korvane::kit::GetVirtualScreenRect(&screen);
  // A step that would take the frame wholly past the virtual screen is dropped, not clamped. With
  // the left edge at 0 and a 530 wide frame, x -530 is accepted and -531 is not.
  if (nx < screen.left - fw || nx > screen.right || ny < screen.top - fh || ny > screen.bottom) return;
  frame->SetPos(nx, ny);
}

void TGridOrderTitle::MsgDragEnd(int, int) {}

void TGridOrderTitle::FitChooser() {
  const float width = korvane::kit::MeasureText(chooser_->Text.c_str(), korvane::kit::GetMouseIconFont()->Text13).width;
  chooser_->SetSize(float(int(width)) + 23, kChooserHeight);
}

void TGridOrderTitle::Announce() {
  // The entry's address travels as the message's integer, and the client casts it back to a
  // TAccountChoice, so the entry must still exist when the message is handled.
  GetMouseLogic().NotifyPanels(kMsgAccount, GetFrame(), reinterpret_cast<std::int64_t>(chosen_));
  RedrawLater();
}

// Users only: batch groups are never offered here.
void TGridOrderTitle::RefreshGridAccounts() {
  const TAccountChoice* remembered = chosen_;
  chooser_->ClearAccounts();
  chooser_->Text.clear();
  // With select at 0, the first entry is chosen when the remembered user is no longer in the list.
  int select = 0, added = 0;
  for (const TAccountChoice* entry : GetMouseContainer().Accounts()) {
    if (entry == nullptr || entry->kind == 2) continue;
    std::wstring text;
    if (entry->kind == 1 && entry->user != nullptr) {
      // The length is bounded by the array, so a number that fills the field without a terminator
      // is still read correctly.
      const std::string number(entry->user->User, strnlen(entry->user->User, sizeof entry->user->User));
      text = platform::ToWide(number, 936).substr(0, 260);
    }
    // Compares the user records, not the entries. At this point added is the index the entry is
    // about to get, and skipped ones don't count: for a group, A and B, A is 0 and B is 1.
    if (remembered != nullptr && remembered->kind == 1 && entry->kind == 1 && remembered->user == entry->user)
      select = added;
    chooser_->AddAccount(text, entry);
    ++added;
  }
  if (added > 0) chooser_->SetCurSel(select);
  FitChooser();
  if (added == 0) chooser_->Hide();
  else chooser_->Show();
  // Read back from the chooser after the selection, then announced even if the account is the same
  // as before.
  chosen_ = chooser_->CurrentAccount();
  Announce();
}

void TGridOrderTitle::OnMessage(int msg, std::int64_t, std::int64_t l) {
  if (msg == 1039) {
    chosen_ = chooser_->CurrentAccount();
    FitChooser();
    Announce();
  } else if (msg == kMsgContractSelected) {
    // Here l is read as wide text to look up in the chooser, whereas the client reads a
    // LinkCommand from the same message. It is ignored unless the multi-account setting is on.
    if (Byte(GetMouseConfig().GetBlock0(), block0::kMultiAccountList) == 0 || l == 0) return;
    // Text that matches no entry leaves the chosen account as it was, and nothing is announced.
    if (!chooser_->SelectByText(reinterpret_cast<const wchar_t*>(l))) return;
    chosen_ = chooser_->CurrentAccount();
    FitChooser();
    Announce();
  }
}

void TGridOrderTitle::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t b) {
  if (msg == korvane::kFrameMsgClose) {
    if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveTitleCtrl();
    // Detached from the frame first, so the frame isn't left holding a deleted title.
    delete this;
    return;
  }
  if (msg == kMsgCloseGridWindow) {
    // The frame tells the client and this title to go (this title is
    // deleted inside), then frees itself.
    if (korvane::IBaseFrm* frame = GetFrame()) frame->Destroy();
    return;
  }
  switch (msg) {
    case kMsgThemeChanged:
      chooser_->SetBackColor(Theme(AccentColor), VC_STATUS_ALL);
      chooser_->SetCaretColor(Theme(AccentColor));
      chooser_->SetBtnForeColor(Theme(WhiteColor), VC_STATUS_NORMAL);
      chooser_->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
      chooser_->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
      // Must follow the call for all states, which would otherwise overwrite the normal state's
      // own frame colour.
      chooser_->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
      chooser_->ListTextColor = Theme(TextColor);
      if (TLegelList* list = chooser_->List()) {
        list->SetTextColor(chooser_->ListTextColor, VC_STATUS_NORMAL);
        list->HoverColor = Theme(AccentColor);
      }
      RedrawLater();
      break;
    case kMsgUsersChanged:
    case kMsgGroupsChanged:
    case kMsgRightsChanged: RefreshGridAccounts(); break;
    // The account can't be switched while the strategy runs; the client disables the grid's search
    // box on the same message.
    case kMsgStrategyRunning: chooser_->SetEnabled(b != 0 ? 0 : 1); break;
    default: break;
  }
}

// ---- Opening ---------------------------------------------------------------------

korvane::IBaseFrm* OpenGridOrderWindow(int x, int y) {
  TGridOrderClient* client = OpenGridOrderClient(x, y, nullptr);
  return client != nullptr ? client->GetFrame() : nullptr;
}

// Returns null, with the strategy panel untouched, if the panel service is absent or gives no
// frame. A position of (-1, -1) asks for centring on the main form.
TGridOrderClient* OpenGridOrderClient(int x, int y, TStrategyClient* strategy) {
  MouseGlobals& g = GetMouseGlobals();
  if (g.funcPanels == nullptr) return nullptr;
  VLForm* mainForm = g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(mainForm, korvane::kFrameResizable);
  if (frame == nullptr) return nullptr;
  frame->SetMinSize(530, 580);
  const TGridSettings settings = SettingsFromLayout();
  auto* client = new TGridOrderClient(settings, strategy);
  // The client knows its frame before the title is built, because the title's constructor already
  // sends an account to the panels of that frame.
  client->SetFrame(frame);
  SetFrameBack(frame);
  frame->SetClient(client);
  const std::wstring caption = TMouseLang::GetText("SelfDefine", 244);
  auto* title = new TGridOrderTitle(caption, frame);
  frame->SetTitleCtrl(title);
  frame->SetTitle(caption.c_str());  // the drawn title names the window on the desktop too
  client->SetTitle(title);
  frame->SetSize(settings.nGridSizeX, settings.nGridSizeY);
  if (x == -1 && y == -1) {
    if (mainForm != nullptr) {
      // Restored before measuring, since a minimised form's position and size are no use for
      // centring.
      if (mainForm->IsMin()) mainForm->ShowRestore();
      int mx = 0, my = 0;
      unsigned mw = 0, mh = 0;
      mainForm->GetPos(mx, my);
      mainForm->GetSize(mw, mh);
      const int fw = settings.nGridSizeX, fh = settings.nGridSizeY;
      // Each axis is handled on its own: a 530 wide frame over a 1920 wide form at x 0 lands at
      // 695, while a frame as wide as the form or wider starts at the form's left edge.
      frame->SetPos(fw < int(mw) ? mx + (int(mw) - fw) / 2 : mx, fh < int(mh) ? my + (int(mh) - fh) / 2 : my);
    }
  } else {
    frame->SetPos(x, y);
  }
  frame->Show();
  return client;
}

}  // namespace clicktrader
