/*
 * Hosts the funds page and the parameter grid, both built on the configuration inside the strategy
 * entry selected at construction. The entry's pointer is kept with its partition, name and id, and
 * Save looks the entry up again before the two parts write back. The constructor does not place
 * the parts, so PlaceParts has to follow.
 */
#include "ParamModifyCtrl.h"

#include <cmath>

#include "DialogParts.h"
#include "FundViewCtrl.h"
#include "Globals.h"
#include "Painter.h"
#include "ParamViewCtrl.h"
#include "QuantPalette.h"
#include "StrategyManager.h"

namespace quantdesk {

namespace {
constexpr int kPaneBack = 13;
}  // namespace

ParamModifyCtrl::ParamModifyCtrl(StrategyManager* manager) : manager_(manager) {
  if (manager) {
    partition_ = manager->CurrentPartition();
    name_ = manager->SelectedName();
    entry_ = manager->FindStrategy(partition_, name_);
    if (entry_) id_ = entry_->id;
  }
  // Null without a selected strategy; both parts are built with it all the same.
  korvane::StrategyConfig* config = entry_ ? &entry_->config : nullptr;
  funds_ = new FundViewCtrl(config, false);
  AddChild(funds_);
  grid_ = new ParamSettingGrid(config, false);
  AddChild(grid_);
  ok_ = new VCButton();
  AddChild(ok_);
  StyleDialogButton(ok_, QuantText(62).c_str());
  ok_->SetOnClick(this, static_cast<VCOnMouse>(&ParamModifyCtrl::OnOkClick));
}

void ParamModifyCtrl::PlaceParts(float paneWidth) {
  funds_->SetPos(0, 0);
  funds_->SetSize(370, 256);
  grid_->SetPos(400, 12);
  grid_->SetSize(350, 226);
  ok_->SetPos(std::trunc(paneWidth / 2) - 35, 266);
  ok_->SetSize(71, 25);
}

void ParamModifyCtrl::Save() {
  if (!entry_) return;
  const StrategyEntry* now = manager_->FindStrategy(partition_, name_);
  // Compares addresses first, so entry_ is not dereferenced when the strategy has been removed.
  // The id then tells apart a new entry of the same name at the same address.
  if (now != entry_ || now->id != id_) {
    LogLine("QuantDesk: the parameter pane's strategy is gone; nothing saved");
    return;
  }
  funds_->Save();
  grid_->Save();
}

void ParamModifyCtrl::ApplyColours() {
  grid_->ApplyColours();
  funds_->ApplyColours();
  StyleDialogButton(ok_, QuantText(62).c_str());
  Redraw();
}

void ParamModifyCtrl::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, QuantColour(kPaneBack));
}

void ParamModifyCtrl::OnOkClick(void*, unsigned short, int, int) { Save(); }

}  // namespace quantdesk
