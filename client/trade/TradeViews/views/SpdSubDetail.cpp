/*
 * Ties together a FuncPanels frame, this panel as its client, and a child-order list registered
 * with the data view. The list's push switch follows the panel's use: off after construction, on
 * in Open, off again in Closed. Each change is followed by SendTableKey, which passes the new
 * state on. The frame may be null throughout; the list is still keyed and requested then.
 */
#include "SpdSubDetail.h"

#include <algorithm>
#include <string>

#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

namespace {

constexpr int kDetailRestyleKind = 38;

}  // namespace

template <class Parent>
TSpdSubDetail<Parent>::TSpdSubDetail() {
  DisplayGlobals& g = GetDisplayGlobals();
  if (g.funcPanels != nullptr)
    frame_ = g.funcPanels->CreateBaseFrm(g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr,
                                         korvane::kFrameResizable | korvane::kFrameHideOnClose);
  list_ = std::make_unique<TSubOrderInfo<Parent>>(1);
  list_->UpdateRows(nullptr);
  AddChild(list_.get());
  GetDataView().AddView(list_.get());
  if (frame_ != nullptr && !frame_->SetClient(this)) LogLine("detail panel: the frame took no client");
  // Nothing is refreshed until the panel is opened.
  list_->SetPushed(false);
  GetDataView().SendTableKey(list_->Key());
  GetDataView().AttachView(kDetailRestyleKind, this);
}

template <class Parent>
TSpdSubDetail<Parent>::~TSpdSubDetail() {
  // Detached first, so no restyle message reaches a panel that is being torn down.
  GetDataView().DetachView(kDetailRestyleKind, this);
  if (frame_ != nullptr) {
    // The frame forgets its client first: its destruction then calls
    // nothing of this panel or its list.
    frame_->RemoveClient();
    frame_->Destroy();
    frame_ = nullptr;
  }
  // The data view and the child list of this control were both given the raw pointer, so both let
  // go before reset frees the list.
  GetDataView().RemoveView(list_.get());
  DelChild(list_.get());
  list_.reset();
}

template <class Parent>
void TSpdSubDetail<Parent>::Open(const Parent& parent, std::uint32_t parentId, int titleText) {
  list_->SetPushed(true);
  const int text = titleText != 0 ? titleText : SpdSubDetailTraits<Parent>::kTitle;
  const std::wstring title = GetDisplayLang().SelfDefineText(text) + L"[" + std::to_wstring(parentId) + L"]";
  if (frame_ != nullptr) frame_->SetTitle(title.substr(0, 127).c_str());
  // Parent and filter are set before the key and the page request go out, so neither refers to the
  // previous parent.
  list_->SetParent(&parent, parentId);
  list_->ApplyFilter();
  GetDataView().SendTableKey(list_->Key());
  GetDataView().RequestTable(list_->TableName(), false);
  if (frame_ == nullptr) return;
  // A negative skin is raised to 0 before the cast; -1 would otherwise become a huge unsigned
  // index.
  const Rgba back = GetColorTable().GetColor(28, unsigned(std::max(CurrentSkin(), 0)), false);
  const float rgba[4] = {back.r, back.g, back.b, back.a};
  frame_->SetBackColor(rgba);
  frame_->Show();
}

template <class Parent>
void TSpdSubDetail<Parent>::Closed() {
  list_->SetPushed(false);
  GetDataView().SendTableKey(list_->Key());
}

template <class Parent>
void TSpdSubDetail<Parent>::SetSize(float width, float height) {
  VCBaseCtrl::SetSize(width, height);
  MsgSize(width, height);
}

template <class Parent>
void TSpdSubDetail<Parent>::MsgSize(float w, float h) {
  list_->SetPos(0, 0);
  // Negative sizes are clamped: -5 by 300 gives a list of 0 by 300.
  list_->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
}

template <class Parent>
void TSpdSubDetail<Parent>::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  // 16 when the frame closes, 2024 when its close button only hides it.
  if (msg == korvane::kFrameMsgClose || msg == korvane::kFrameMsgHidden) Closed();
}

template <class Parent>
void TSpdSubDetail<Parent>::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != kMsgSkinChanged) return;
  if (VLForm* form = GetOwnerForm()) form->RedrawLater();
}

// The template bodies live here and the header declares these instances extern, so another parent
// type needs a line in both places and a title trait, or it fails to build.
template class TSpdSubDetail<korvane::TSpreadOrderData>;
template class TSpdSubDetail<korvane::TExt1Data>;
template class TSpdSubDetail<korvane::TExt2Data>;

}  // namespace tradeviews
