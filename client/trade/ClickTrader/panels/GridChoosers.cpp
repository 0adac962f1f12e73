#include "GridChoosers.h"

#include <cwctype>

#include "Factories.h"
#include "Painter.h"
#include "Theme.h"
#include <platform/gfx/Gfx.h>

namespace clicktrader {

namespace {

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return i == a.size() && b[i] == L'\0';
}

}  // namespace

void TLegelCombox::AddAccount(const std::wstring& text, const TAccountChoice* account) {
  AddItem(text.c_str(), accounts_.size(), L"");
  accounts_.push_back(account);
}

void TLegelCombox::ClearAccounts() {
  Clear();
  accounts_.clear();
}

bool TLegelCombox::SelectByText(const std::wstring& text) {
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!SameIgnoringCase(text, items[i].text)) continue;
    SetCurSel(int(i));
    return true;
  }
  return false;
}

const TAccountChoice* TLegelCombox::CurrentAccount() const {
  if (CurSel < 0 || std::size_t(CurSel) >= Items().size()) return nullptr;
  const std::uint64_t index = Items()[std::size_t(CurSel)].data;
  return index < accounts_.size() ? accounts_[index] : nullptr;
}

void TLegelCombox::RefreshColours() {
  ApplyComBoxColors(this);
  RedrawLater();
}

TGridCombox::TGridCombox() {
  SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TGridCombox::OnClick));
}

void TGridCombox::OnClick(void*, unsigned short, int, int) { ShowDown(); }

void TGridCombox::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, GetBackColor());
  painter.DrawText(Text.c_str(), {0, 0, w, h}, GetTextColor(), korvane::kit::GetMouseIconFont()->Text13, 2, 2);
  if (!painter.CreatePath()) return;
  platform::gfx::PathGeometry* path = painter.Path();
  path->SetFillMode(platform::gfx::FillMode::Winding);
  path->BeginFigure({w - 3, h - 3}, platform::gfx::FigureBegin::Filled);
  path->AddLine({w - 8, h - 3});
  path->AddLine({w - 3, h - 8});
  path->EndFigure(platform::gfx::FigureEnd::Closed);
  path->Close();
  painter.FillPath(GetTextColor());
}

TGridCombox* NewGridCombox(VLCtrl* parent) {
  auto* box = new TGridCombox();
  AddComBox(parent, box);
  box->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
  box->SetBackColor(Theme(GreyColor), VC_STATUS_HOVER);
  box->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  box->SetFrameWeight(0);
  box->TextAlign = 2;
  return box;
}

void TDisableView::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  D3DCOLORVALUE grey = Theme(GreyColor);
  grey.a = 0.5f;
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, grey);
}

}  // namespace clicktrader
