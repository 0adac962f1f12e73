/*
 * Gives the small dialogs one button type and a set of helpers for drawing labels, reading edits,
 * showing messages and naming strategies. The button turns a click and Escape into calls of one
 * handler, with the action telling them apart, so a dialog needs a single callback per button. The
 * helpers hold no state of their own: texts and colours are looked up by number, and the numbers
 * used in strategy names are kept by the strategy manager.
 */
#include "DlgButton.h"

#include <algorithm>
#include <cwchar>

#include "DialogCtrls.h"
#include "Globals.h"
#include "NameDecoder.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PipeRecords.h"

namespace quantdesk {

namespace {
constexpr unsigned char kVkEscape = 0x1B;
constexpr int kMaxUsers = 101;
}  // namespace

DlgButton::DlgButton(const wchar_t* text, Handler handler) : handler_(std::move(handler)) {
  SetText(text);
  SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  SetTabStop(1);
  SetFrameWeight(1);
  // The colours for all states go in first and the hover ones after, since the general call would
  // otherwise overwrite the hover colours.
  SetBackColor(QuantColour(kRoleButtonBack), VC_STATUS_ALL);
  SetFrameColor(QuantColour(kRoleButtonBack), VC_STATUS_ALL);
  SetBackColor(QuantColour(kRoleButtonHover), VC_STATUS_HOVER);
  SetFrameColor(QuantColour(kRoleButtonHover), VC_STATUS_HOVER);
  SetTextColor(QuantColour(kRoleButtonText), VC_STATUS_ALL);
  InstallFocusFrame(this);
}

void DlgButton::Place(float x, float y) {
  SetPos(x, y);
  SetSize(70, 25);
}

void DlgButton::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // Escape stops here even without a handler, so the base button never sees it.
  if (vkey == kVkEscape) {
    if (handler_) handler_(this, kEscape);
    return;
  }
  VCButton::MsgKeyDown(vkey, flags);  // Enter clicks
}

void DlgButton::MsgClick(unsigned short keys, int x, int y) {
  VCButton::MsgClick(keys, x, y);
  // The handler runs last because it may end the dialog; nothing of the button is touched after it
  // returns.
  if (handler_) handler_(this, kClick);
}

void DrawDialogLabels(korvane::kit::TPainter& painter, VLCtrl* ctrl, const std::vector<DlgLabel>& labels,
                      platform::gfx::TextFormat* format) {
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
  painter.untrimmed = false;
  for (const DlgLabel& label : labels)
    painter.DrawText(QuantText(label.text).c_str(), label.rect, QuantColour(kRoleLabelText), format, 0, 2);
}

POINT ScreenBelow(VLCtrl* ctrl) {
  float fx = 0, fy = 0, w = 0, h = 0;
  ctrl->GetFormPos(fx, fy);
  ctrl->GetSize(w, h);
  int sx = 0, sy = 0;
  if (VLForm* form = ctrl->GetOwnerForm()) form->GetPos(sx, sy);
  // The sum is cut to a whole number once: a top of 10.5 and a height of 25.5 give 36, where
  // cutting each part would give 35. Without an owner form the point stays relative to the form.
  return POINT{sx + int(fx), sy + int(fy + h)};
}

void ShowDialogMessage(VLForm* owner, int textId) {
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  korvane::IMessageBox* box = funcs ? funcs->GetMessageBox() : nullptr;
  if (!box) return;
  const std::wstring text = textId > 0 ? QuantText(textId) : std::wstring();
  const std::wstring caption = QuantText(139);
  box->Show(owner, text.c_str(), caption.c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
}

std::wstring EditText(const VCEdit* edit, unsigned max) {
  // One extra character leaves room for the terminator; the later resize drops the unused zeros.
  std::wstring buffer(max + 1, L'\0');
  edit->GetText(buffer.data(), max + 1);
  buffer.resize(std::wcslen(buffer.c_str()));
  return buffer;
}

std::vector<const korvane::TUserRecord*> LoggedInUsers(korvane::IClientLink* link) {
  std::vector<const korvane::TUserRecord*> out;
  if (!link) return out;
  const void* records[kMaxUsers] = {};
  // The clamp keeps the loop inside the array: a negative result reads as no users, one above the
  // limit as a full array.
  const int n = std::clamp(link->GetUsers(nullptr, nullptr, records, kMaxUsers, true), 0, kMaxUsers);
  for (int i = 0; i < n; ++i) {
    const auto* user = static_cast<const korvane::TUserRecord*>(records[i]);
    if (user && user->Login && user->Login->IsReady != 0) out.push_back(user);
  }
  return out;
}

std::wstring UserNumberText(const korvane::TUserRecord* record) {
  return record ? korvane::common::DecodeName(record->User, sizeof record->User) : std::wstring();
}

std::wstring AllocStrategyName(StrategyManager& manager, std::wstring base) {
  for (;;) {
    // A number of 0 or less means the bare base is used. Each pass shortens the base by the
    // excess, so the loop ends. With a limit of 10, "abcdefghi(2)" is 12 long, so the number goes
    // back and "abcdefg" is tried next.
    const int n = manager.AllocNameSuffix(base);
    const std::wstring name = n > 0 ? base + L"(" + std::to_wstring(n) + L")" : base;
    if (name.size() <= std::size_t(kNameChars) || base.empty()) return name.substr(0, kNameChars);
    // Too long: give the number back and take one under the shorter base.
    manager.ReleaseNameSuffix(name);
    base.resize(base.size() - std::min(base.size(), name.size() - std::size_t(kNameChars)));
  }
}

}  // namespace quantdesk
