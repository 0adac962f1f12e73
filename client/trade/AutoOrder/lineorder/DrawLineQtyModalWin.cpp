/*
 * Runs the modal question of how much of a position a stop closes. AskLineQty makes a prompt on
 * the heap, and ShowQty fills it and waits in ShowDlg while clicks, the wheel and the posted close
 * message come in. Cancel, an accepted OK and the close message all end in Finish, which sets the
 * modal result that becomes the answer. A file-wide pointer names the prompt being run, so that
 * Running can find it.
 */
#include "DrawLineQtyModalWin.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "ControlThemes.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "WideFormat.h"

namespace autoorder {

namespace {

constexpr unsigned kLineQtyTitle = 83, kLineQtyInfo = 142, kLineQtyLoss = 84, kLineQtyProfit = 85;
constexpr unsigned kLineQtyLossOffSide = 140, kLineQtyProfitOffSide = 141;
constexpr wchar_t kLineQtyGlyph = 0xE608;
constexpr std::uint8_t kLineQtyAlignRightMid = 10;

DrawLineQtyModalWin* g_runningPrompt = nullptr;

std::wstring LineQtyDecimal(int value) {
  wchar_t text[kShortTextSize] = {};
  FormatShortText(text, L"%d", {value});
  return text;
}

}  // namespace

DrawLineQtyModalWin::DrawLineQtyModalWin(VLForm* owner) : BaseDlg(owner, true) {
  SetTitle(GetLangText(kLineQtyTitle));
  SetCaption(GetLangText(kLineQtyTitle));
  SetTitleIcon(kLineQtyGlyph);
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  ui_.info = PlaceIn(client, new CFStaticCtrl(), 20, 40, 280, 25);
  ui_.info->SetAlign(kLineQtyAlignRightMid);
  ui_.info->SetFont(ThemeTextFormats::GetText13());
  ui_.qty = PlaceIn(client, new CFEditCtrl(nullptr), 300, 40, 80, 25);
  ui_.qty->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.qty->SetMaxLength(5);
  ui_.qty->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&DrawLineQtyModalWin::OnWheel));
  ui_.hint = PlaceIn(client, new CFStaticCtrl(), 20, 75, 360, 25);
  ui_.hint->SetText(GetLangText(kLineQtyLossOffSide));
  ui_.hint->SetFont(ThemeTextFormats::GetText13());
  auto button = [&](unsigned text, float x) {
    auto* b = PlaceIn(client, new VCButton(), x, 110, 80, 25);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(1);
    b->SetOnClick(self, static_cast<VCOnMouse>(&DrawLineQtyModalWin::OnButton));
    return b;
  };
  ui_.ok = button(75, 200);
  ui_.cancel = button(74, 300);
  D3DCOLORVALUE back{};
  GetBkColor(back);
  titleCtrl_->SetBgColor(back);
  CFStaticCtrl* statics[] = {ui_.info, ui_.hint};
  ApplyStaticTheme(statics, 2);
  VCEdit* edits[] = {ui_.qty};
  ApplyEditTheme(edits, 1);
  VCPanel* buttons[] = {ui_.ok, ui_.cancel};
  ApplyButtonTheme(buttons, 2);
}

DrawLineQtyModalWin::~DrawLineQtyModalWin() {
  // Covers a prompt destroyed without passing through Finish; the comparison keeps a prompt that
  // never ran from clearing another one's entry.
  if (g_runningPrompt == this) g_runningPrompt = nullptr;
}

DrawLineQtyModalWin* DrawLineQtyModalWin::Running() { return g_runningPrompt; }

int DrawLineQtyModalWin::ShowQty(int maximum, bool lossKind, bool lossSide) {
  maxQty_ = maximum;
  // Text 142 carries the maximum and the kind's text, in this order; a
  // wording with other conversions shows them as text.
  wchar_t info[kTextSize] = {};
  FormatText(info, GetLangText(kLineQtyInfo), {maximum, GetLangText(lossKind ? kLineQtyLoss : kLineQtyProfit)});
  ui_.info->SetText(info);
  ui_.qty->SetText(LineQtyDecimal(maximum).c_str());
  // A hint shows only where kind and side disagree: a loss stop off the loss side gives text 140,
  // a profit stop on the loss side text 141. Otherwise the constructor's text is emptied.
  const unsigned hint = lossKind && !lossSide ? kLineQtyLossOffSide : !lossKind && lossSide ? kLineQtyProfitOffSide : 0;
  ui_.hint->SetText(hint != 0 ? GetLangText(hint) : L"");
  SetSize(kLineQtyWidth, kLineQtyHeight);
  if (GetOwner() == nullptr) return -1;
  g_runningPrompt = this;
  // From here on the form may be gone: only the answer is used.
  return ShowDlg();
}

int DrawLineQtyModalWin::TypedQty() const {
  wchar_t text[kShortTextSize] = {};
  ui_.qty->GetText(text, kShortTextSize - 1);
  // wcstol stops at the first character that does not fit a number, so "12a" gives 12 and an empty
  // box gives 0, which OK refuses.
  return int(std::wcstol(text, nullptr, 10));
}

void DrawLineQtyModalWin::Finish(int result) {
  // Cleared before Close, because closing may delete the form and Running must not hand out a dead
  // pointer.
  if (g_runningPrompt == this) g_runningPrompt = nullptr;
  SetModalResult(result);
  Close();
}

void DrawLineQtyModalWin::OnClick(VCBaseCtrl* control) {
  if (control == ui_.cancel) {
    Finish(-1);
  } else if (control == ui_.ok) {
    const long q = TypedQty();
    // Neither refusal calls Finish, so the prompt stays open and the trader can correct the
    // quantity.
    if (q < 1) {
      ShowRefusal(123);
    } else if (q > maxQty_) {
      ShowRefusal(136);
    } else {
      Finish(int(q));
    }
  }
}

void DrawLineQtyModalWin::OnButton(void* sender, unsigned short, int, int) { OnClick(static_cast<VCBaseCtrl*>(sender)); }

void DrawLineQtyModalWin::OnWheel(void*, unsigned short, short delta) { OnQtyWheel(delta); }

void DrawLineQtyModalWin::OnQtyWheel(short delta) {
  long value = TypedQty();
  value += delta > 0 ? 1 : -1;
  // With a maximum of 5, a typed 9 wheeled up becomes 10 and is held at 5; an empty box wheeled
  // down becomes -1 and is held at 1.
  value = std::max<long>(1, std::min<long>(value, maxQty_));
  ui_.qty->SetText(LineQtyDecimal(int(value)).c_str());
}

void DrawLineQtyModalWin::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kLineQtyMsgClose) Finish(-1);
}

int AskLineQty(VLForm* owner, int maximum, bool lossKind, bool lossSide) {
  auto* prompt = new DrawLineQtyModalWin(owner);
  // Without an owner there is no modal run after which the form would delete itself, so it is
  // deleted here.
  if (owner == nullptr) {
    delete prompt;
    return -1;
  }
  return prompt->ShowQty(maximum, lossKind, lossSide);
}

}  // namespace autoorder
