/*
 * Moves values between page controls, held configuration blocks and ClientLink. A page copies a
 * block with HeldBlock, edits the copy and passes it to SendBlock, which renews the held copy once
 * the link has taken it; list rows go out one at a time. The sends share SendChecked, so a failure
 * is logged and reported in one way. The pop-up half builds a modal frame, runs it and destroys
 * it, while the page inside detaches and deletes itself on the close message.
 */
#include "PageKit.h"

#include <cwchar>

#include "Globals.h"
#include "Helpers.h"
#include "HiddenTradeView.h"
#include "HoldView.h"
#include "MouseConfig.h"
#include "Painter.h"
#include "ScreenRects.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {

using korvane::kit::TComBox;

// Returned by value, so a page can edit the result without touching the held block; SendBlock
// stores the edited copy.
Bytes HeldBlock(int type) { return GetMouseConfig().GetBlock(type); }

std::wstring CtrlText(const VCPanel* ctrl) {
  if (ctrl == nullptr) return {};
  wchar_t text[261] = {};
  ctrl->GetText(text, 261);
  return text;
}

// Skips spaces, takes one sign, then reads digits up to the first other character: "  -12ab" gives
// -12, "3.7" gives 3, and "-" or an empty text gives 0.
std::int32_t LeadingInt(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Clamping after each digit keeps the long long from overflowing on a long digit string:
    // "99999999999" ends as 2147483647, or as -2147483647 with a minus, and both fit the result.
    if (value > 0x7fffffffLL) value = 0x7fffffffLL;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

void SetIntText(VCPanel* ctrl, long long value) {
  if (ctrl != nullptr) ctrl->SetText(std::to_wstring(value).c_str());
}

int ModeOf(const TComBox* box) { return box != nullptr ? ParseDLModeText(box->Text) : 0; }

void SelectMode(TComBox* box, int mode) {
  if (box == nullptr) return;
  // A mode outside 0 to 4 and 7 gets an empty text, which the loop does not match, so the
  // selection stays. The same happens to a known mode the box does not list: mode 3 in a box
  // filled with 0 to 2 changes nothing.
  const std::wstring wanted = (mode >= 0 && mode <= 4) || mode == 7 ? TMouseLang::ModeText(mode) : std::wstring();
  const auto& items = box->Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!wanted.empty() && wanted == items[i].text) {
      box->SetCurSel(static_cast<int>(i));
      return;
    }
}

void ApplyPageLabel(VCPanel* label) {
  if (label == nullptr) return;
  // The colour for all states goes first; set after the disabled one, it would replace it.
  label->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  label->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  label->SetBgColor(PageTheme(PageBack));
  label->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  label->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
  if (auto* kitLabel = dynamic_cast<korvane::kit::TLabel*>(label)) kitLabel->SetLabelBack(PageTheme(PageBack));
}

void ApplyPageCheck(korvane::kit::TCheck* check) {
  if (check == nullptr) return;
  check->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  check->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  check->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  check->BoxBack = PageTheme(PageBack);
}

void ApplyPageInput(VCPanel* input) {
  if (input == nullptr) return;
  input->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  input->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  input->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  input->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  input->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
}

void ApplyActionButton(VCButton* button) {
  if (button == nullptr) return;
  button->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
  // ALL puts the hover colour on each state and NORMAL then sets the resting one, so the order of
  // these two lines matters.
  button->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_ALL);
  button->SetBackColor(Theme(ActionButtonColor), VC_STATUS_NORMAL);
  button->SetFrameColor(Theme(FrameColor), VC_STATUS_ALL);
}

void PutRowKey(char (&key)[101], const wchar_t* code) {
  // A null or empty code leaves the key untouched, so the caller must pass a zeroed row for
  // RowKeyEmpty to recognise it.
  if (code != nullptr && code[0] != L'\0') ToGbkText(code, key, 101);
}

void ShowPageMessage(VLForm* owner, int selfDefineText) {
  ShowMouseMsgBox(owner, TMouseLang::GetText("SelfDefine", 20).c_str(),
                  TMouseLang::GetText("SelfDefine", selfDefineText).c_str(), 0);
}

namespace {

// Hands the result back, so callers test for 0. A failure is logged in both modes; quiet only
// holds back the message box. A missing link arrives here as -1.
int SendChecked(int result, const char* what, int type, VLForm* owner, bool quiet) {
  if (result == 0) return 0;
  // Link down or record refused: the page keeps its values for another try.
  LogLine("settings not saved: %s %d gave %d", what, type, result);
  if (!quiet) ShowPageMessage(owner, 450);
  return result;
}

korvane::IClientLink* PageLink() { return GetMouseGlobals().clientLink; }

}  // namespace

// The link gets the type and a data pointer but no length, so the block must have the full size of
// its type. Starting from HeldBlock keeps the fields a page does not edit.
int SendBlock(int type, const Bytes& block, VLForm* owner, bool quiet) {
  korvane::IClientLink* link = PageLink();
  const int result = link != nullptr ? link->SetConfigBlock(static_cast<std::uint8_t>(type), block.data()) : -1;
  // The held copy takes what went out at once: a page that changes the
  // block before the server's answer comes back starts from this one and
  // does not send the earlier value again.
  if (result == 0) GetMouseConfig().StoreBlock(type, block.data());
  return SendChecked(result, "block", type, owner, quiet);
}

int SaveRow(int listType, const void* row, VLForm* owner, bool quiet) {
  korvane::IClientLink* link = PageLink();
  const int result = link != nullptr ? link->SaveConfigList(static_cast<std::uint8_t>(listType), row, 1) : -1;
  return SendChecked(result, "row of list", listType, owner, quiet);
}

int DeleteRow(int listType, const void* row, VLForm* owner, bool quiet) {
  korvane::IClientLink* link = PageLink();
  const int result = link != nullptr ? link->DeleteConfigRows(static_cast<std::uint8_t>(listType), row, 1) : -1;
  return SendChecked(result, "deletion in list", listType, owner, quiet);
}

// The sign sits in the gap between the controls: one at 100 with width 80 and one at 200 give the
// span 180 to 200. The top comes from the right control and the height from the left, so both are
// expected on one row.
void DrawPlusBetween(void* renderTarget, const VLCtrl* left, const VLCtrl* right, const D3DCOLORVALUE& colour) {
  if (left == nullptr || right == nullptr) return;
  float lx = 0, ly = 0, lw = 0, lh = 0, rx = 0, ry = 0, rw = 0, rh = 0;
  left->GetPos(lx, ly);
  left->GetSize(lw, lh);
  right->GetPos(rx, ry);
  right->GetSize(rw, rh);
  korvane::kit::TPainter painter(renderTarget);
  painter.DrawText(L"+", {lx + lw, ry, rx, ry + lh}, colour, korvane::kit::GetMouseIconFont()->Text13, 2, 2);
}

void DrawGlyph(void* renderTarget, int glyph, const D2D_RECT_F& r, const D3DCOLORVALUE& colour) {
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  korvane::kit::TPainter painter(renderTarget);
  painter.DrawIcon(glyph, r, colour, icons->Text17, icons);
}

TPageView::TPageView(VLCtrl* page, int viewType) : type_(viewType) {
  view = CreateHiddenTradeView(viewType, nullptr);
  VLCtrl* ctrl = view != nullptr ? view->GetCtrl() : nullptr;
  if (ctrl != nullptr && page != nullptr) page->AddChild(ctrl);
}

// As a member of a page this runs before the page's base classes are destroyed, so the view is
// handed back while the page still exists as a control. If TradeViews is already gone, the view is
// not touched.
TPageView::~TPageView() {
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  if (view != nullptr && views != nullptr) views->DestroyView(type_, view);
}

void TPageView::Place(float x, float y, float w, float h) {
  VLCtrl* ctrl = view != nullptr ? view->GetCtrl() : nullptr;
  if (ctrl == nullptr) return;
  ctrl->SetPos(x, y);
  // Through the view's own size and show handlers: it lays out its grid
  // and rows, and knows it is shown.
  SizeControl(ctrl, w, h);
  ShowControl(ctrl, true);
}

void TPageView::Send(unsigned int msg, std::int64_t data, std::int64_t object) {
  if (view != nullptr) view->OnMessage(msg, data, object);
}

// The frame must let go of the page before the page deletes itself, or it would keep a pointer to
// freed memory. The page has to come from new, and nothing may use it afterwards.
void TPopupPage::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
  delete this;
}

void TAddClient::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  if (frame_ != nullptr) frame_->RemoveClient();
  delete this;
}

korvane::IBaseFrm* MakePopupFrame(VLForm* owner, const std::wstring& title, int width, int height,
                                  const D3DCOLORVALUE* back, bool place, int x, int y) {
  MouseGlobals& g = GetMouseGlobals();
  if (g.funcPanels == nullptr) return nullptr;
  if (owner == nullptr && g.mainShell != nullptr) owner = g.mainShell->GetMainForm();
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(owner, korvane::kFrameModal);
  if (frame == nullptr) return nullptr;
  frame->SetTitle(title.c_str());
  frame->SetSize(width, height);
  if (back != nullptr) {
    const float rgba[4] = {back->r, back->g, back->b, back->a};
    frame->SetBackColor(rgba);
  }
  if (place) {
    frame->SetPos(x, y);
  } else {
    RECT display{};
    korvane::kit::GetCursorWorkRect(&display, false);  // taskbar included
    // On a display from 0 to 1920 a frame 320 wide lands at (1920 - 320) / 2 = 800; display.left
    // shifts that for a display that does not start at 0. An empty rectangle leaves the frame's
    // position alone.
    if (display.right > display.left)
      frame->SetPos(display.left + (display.right - display.left - width) / 2,
                    display.top + (display.bottom - display.top - height) / 2);
  }
  return frame;
}

void RunPopupFrame(korvane::IBaseFrm* frame) {
  if (frame == nullptr) return;
  frame->Show();  // returns when the modal frame is closed
  frame->Destroy();
}

}  // namespace clicktrader
