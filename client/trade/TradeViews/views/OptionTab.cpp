#include "OptionTab.h"

#include <cstring>

#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "Globals.h"
#include "KitBuild.h"
#include "MatchTab.h"
#include "Painter.h"
#include "TabButton.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "korvane/vorn/VCEdit.h"

namespace tradeviews {

namespace {

constexpr int kOptionRestyle = 38;
constexpr unsigned kSelectedPositionQuery = 1237;

}  // namespace

class TOptionTabView::ButtonSink : public VCCallback {
 public:
  explicit ButtonSink(TOptionTabView* view) : view_(view) {}
  void OnMouseUp(void*, unsigned short, int, int) { view_->OpenComboBuilder(); }

 private:
  TOptionTabView* view_;
};

TOptionTabView::TOptionTabView() : TView(0), factory_(std::make_unique<TDisplayFactory>()) {
  GetDataView().AttachView(kOptionRestyle, this);
  tabs_ = new TabButton(0);
  tabs_->Owner = this;
  tabs_->OnChange = &TOptionTabView::TabChanged;
  tabs_->SetUseFocus(0);
  AddChild(tabs_);
  for (int i = 0; i < 3; ++i) {
    views_[i] = factory_->CreateView(kViewTypes[i], 0, nullptr, 1);
    if (i == 1)
      if (auto* fills = dynamic_cast<TMatchTab*>(views_[i])) fills->PrepareLists(true);
    if (VLCtrl* ctrl = ViewCtrl(views_[i])) {
      AddChild(ctrl);
      if (i != 0) ctrl->Hide();
    }
  }
  button_ = new VCEdit();
  button_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  button_->SetReadOnly(1);
  button_->SetSize(70, 28);
  button_->SetText(GetDisplayLang().SelfDefineText(470).c_str());
  button_->SetFrameWeight(0);
  buttonSink_ = std::make_unique<ButtonSink>(this);
  button_->SetOnMouseUp(static_cast<VCCallback*>(buttonSink_.get()),
                        static_cast<VCOnMouse>(&ButtonSink::OnMouseUp));
  AddChild(button_);
  ColourControls();
  const TDisplayLang& lang = GetDisplayLang();
  const int texts[] = {0, 2, 171};
  for (int i = 0; i < 3; ++i) tabs_->AddTab(i, lang.SelfDefineText(texts[i]).c_str(), views_[i]);
  tabs_->Selected = 0;
  current_ = 0;
}

TOptionTabView::~TOptionTabView() {
  for (int i : {0, 1, 2}) {
    korvane::ITradeView* view = views_[i];
    if (view == nullptr) continue;
    factory_->DestroyView(kViewTypes[i], view);
    VLCtrl* ctrl = ViewCtrl(view);
    DelChild(ctrl);
    // The caller owns a made view; every view is a TView.
    delete dynamic_cast<TView*>(view);
    views_[i] = nullptr;
  }
  GetDataView().DetachView(kOptionRestyle, this);
  DelChild(button_);
  delete button_;
  DelChild(tabs_);
  delete tabs_;
}

void TOptionTabView::ColourControls() {
  tabs_->SetBackColor(ThemeColour(11, false), VC_STATUS_ALL);
  tabs_->SetBackColor(ThemeColour(18, false), VC_STATUS_DOWN);
  tabs_->SetFrameColor(ThemeColour(10, false), VC_STATUS_ALL);
  tabs_->SetTextColor(ThemeColour(7, false), VC_STATUS_ALL);
  tabs_->SetTextColor(ThemeColour(6, false), VC_STATUS_DOWN);
  button_->SetBackColor(ThemeColour(0, false), VC_STATUS_ALL);
  button_->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
}

void TOptionTabView::SetLinkGroup(int group, korvane::LinkCallback handler) {
  TView::SetLinkGroup(group, handler);
  for (korvane::ITradeView* view : views_)
    if (auto* v = dynamic_cast<TView*>(view)) v->SetLinkGroup(group, nullptr);
}

void TOptionTabView::SelectAccount(const char* user) {
  for (korvane::ITradeView* view : views_)
    if (view != nullptr)
      view->OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>(user)));
}

void TOptionTabView::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgAccount:  // "OptionSendOrder" "ChangeUser" (window class handler)
      SelectAccount(reinterpret_cast<const char*>(object));
      return;
    case kMsgSkinChanged:
      ColourControls();
      RedrawLater();
      return;
    default:
      TView::OnMessage(msg, data, object);
  }
}

void TOptionTabView::TabChanged(void* owner, int position) {
  if (owner != nullptr) static_cast<TOptionTabView*>(owner)->SelectTab(position);
}

void TOptionTabView::SelectTab(int position) {
  if (position < 0 || position > 2 || position == current_) return;
  if (VLCtrl* old = ViewCtrl(views_[current_])) old->Hide();
  current_ = position;
  tabs_->Selected = position;
  if (VLCtrl* shown = ViewCtrl(views_[current_])) shown->Show();
  if (current_ == 0)
    button_->Show();
  else
    button_->Hide();
  RedrawLater();
}

void TOptionTabView::OpenComboBuilder() {
  TModuleLoaderApi* manager = GetDisplayGlobals().manager;
  if (manager == nullptr) return;
  auto* clickTrader = static_cast<korvane::IClickTraderParam*>(
      manager->CreatePluginApi(korvane::kClickTraderName, korvane::kClickTraderVersion));
  if (clickTrader == nullptr) return;
  void* row = nullptr;
  if (views_[0] != nullptr) views_[0]->GetMessageData(kSelectedPositionQuery, &row);
  if (row != nullptr) clickTrader->OpenComboBuilder(row);
  manager->FreePluginApi(korvane::kClickTraderName, clickTrader);
}

void TOptionTabView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, false));
  painter.DrawRect(D2D_RECT_F{0.5f, 0.5f, w - 0.5f, h - 0.5f}, ThemeColour(10, false), false);
}

void TOptionTabView::MsgSize(float w, float h) {
  tabs_->SetPos(0, 0);
  tabs_->SetSize(242, 23);
  button_->SetPos(280, 1);
  button_->SetSize(85, 22);
  for (korvane::ITradeView* view : views_) {
    if (VLCtrl* ctrl = ViewCtrl(view)) {
      ctrl->SetPos(0, 23);
      ctrl->SetSize(w, h > 23 ? h - 23 : 0);
    }
  }
}

}  // namespace tradeviews
