/*
 * Hosts a single quote panel that can follow the contracts announced in its link group.
 * CreatePanelFrame makes a new frame per call, restores its record or applies defaults, and lists
 * it in Context().panelFrames until the destructor removes it. Both start paths set ready_, before
 * which SaveLayout writes nothing.
 */
#include "PanelFrame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "FrameCommands.h"
#include "FramesContext.h"
#include "LayoutRecord.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

PanelFrame::PanelFrame() {
  panel_.Create(this);
  if (VLCtrl* c = panel_.Ctrl()) AddChild(c);
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->SetLinkEnabled(true);
}

PanelFrame::~PanelFrame() {
  PluginContext& ctx = Context();
  if (ctx.mainShell) ctx.mainShell->RemoveLinkReceiver(static_cast<VLCtrlZone*>(this));
  std::erase(ctx.panelFrames, this);
}

VLCtrlZone* CreatePanelFrame(void*, int group, void* layout, int) {
  PluginContext& ctx = Context();
  auto* frame = new PanelFrame();
  VLCtrlZone* zone = frame;
  if (ctx.mainShell) ctx.mainShell->SetLinkReceiver(zone, group, &OnSelfFrameCommand);
  // ApplyDefaults covers both a missing layout and one that could not be read, so the frame is
  // ready to save either way.
  if (layout && frame->LoadLayout(layout)) {
    frame->Redraw();
    frame->SaveLayout(0);
  } else {
    frame->ApplyDefaults();
  }
  ctx.panelFrames.push_back(frame);
  return zone;
}

void PanelFrame::SetZoneSize(float width, float height) {
  SetPos(0, 0);
  SetSize(width, height);
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->SetRect(0, 0, static_cast<int>(width), static_cast<int>(height));
}

void PanelFrame::OnZoneEvent(void* host, int64_t, int64_t) {
  // The panel's user data is its action sink, not the window host: the
  // frame keeps the host for the maximize toggle.
  host_ = static_cast<korvane::FrameHost*>(host);
}

void PanelFrame::ShowGrid() {
  // There is no grid to return to; the request only sends action 5 to the host, and only while the
  // frame is maximized.
  if (host_ && host_->IsMaximized()) host_->OnAction(5);
}

void PanelFrame::SetFrameState(VLCtrl*, bool flag) {
  active_ = flag;
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->Invalidate();
  Redraw();
}

void PanelFrame::ApplyDefaults() {
  if (korvane::QPanelCtrlApi* p = panel_.panel()) p->PickContract(0, false);
  ready_ = true;
}

bool PanelFrame::LoadLayout(void* handle) {
  LayoutRecord r;
  if (!LoadLayoutRecord(handle, r)) return false;
  // The value packs two settings: 1030000 gives 1030000 / 1000000 = 1, folded, and 30000 / 10000 =
  // 3 levels. SaveLayout packs it the same way, so levels must stay below 100 or they would read
  // back as the folded flag. Both are applied only when the record names a contract.
  int value = r.panel.value_or(0);
  bool folded = value / 1000000 != 0;
  int levels = value % 1000000 / 10000;
  if (r.contractid) {
    if (folded) panel_.SetFolded(true);
    if (levels > 0) panel_.SetLevels(levels);
    panel_.ShowPanel(true);
    if (const korvane::TContractEntry* c = LookUpContract(r.contractid->c_str())) {
      panel_.SetContract(c);
    } else {
      panel_.SetContractId(r.contractid->c_str());
    }
  }
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (r.bLinkage && p) p->SetLinkState(*r.bLinkage);
  float w = 0, h = 0;
  GetSize(w, h);
  if (p) p->SetRect(0, 0, static_cast<int>(w), static_cast<int>(h));
  ready_ = true;
  return true;
}

void PanelFrame::SaveLayout(std::uint8_t) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  if (!ready_ || !p) return;
  LayoutRecord r;
  r.panel = (p->IsFolded() ? 1000000 : 0) + p->GetLevels() * 10000;
  char key[101] = {};
  if (const korvane::TContractEntry* c = p->GetContract()) {
    std::strncpy(key, c->ContractNo, 100);
  } else {
    p->GetContractId(key);
  }
  // strncpy writes no terminator when the source fills all 100 characters, so the last byte is set
  // for both sources of the key.
  key[100] = 0;
  if (key[0]) r.contractid = key;
  r.bLinkage = p->GetLinkState();
  StoreLayoutRecord(this, r);
}

void PanelFrame::FollowContract(const char* text) {
  korvane::QPanelCtrlApi* p = panel_.panel();
  std::string key;
  // A text without a contractid, or a panel whose link is switched off, changes nothing.
  if (!p || !CommandValue(text, "contractid=", key) || !p->GetLinkState()) return;
  // Spread definitions go to the panel by key text; other keys must resolve to a contract entry.
  if (IsSpreadDefinition(key.c_str())) {
    if (panel_.SetContractId(key.c_str())) Redraw();
    return;
  }
  const korvane::TContractEntry* c = LookUpContract(key.c_str());
  if (!c) return;
  panel_.SetContract(c);
  if (VLCtrl* ctrl = panel_.Ctrl()) ctrl->Redraw();
  SaveLayout(0);
}

}  // namespace quoteframes
