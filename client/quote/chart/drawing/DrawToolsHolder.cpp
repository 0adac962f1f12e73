/*
 * Keeps a borrowed pointer to the palette dialog and carries tool and pen values between it and
 * the skin. Outside Open the pointer is reached through Palette, which asks the panels plug-in
 * each time whether the dialog still exists. ShowDrawTools sends the skin's values to the palette,
 * and a change made there returns through OnDialogChanged and is saved.
 */
#include "DrawToolsHolder.h"

#include <memory>

#include "BoardContext.h"
#include "QuoteSkin.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

// The drawing colour is the skin's entry 30 (palette slot 118 here).
constexpr int kDrawColourSlot = 118;

}  // namespace

std::unique_ptr<DrawToolsHolder>& DrawToolsHolder::Slot() {
  static std::unique_ptr<DrawToolsHolder> holder;
  return holder;
}

DrawToolsHolder& DrawToolsHolder::Instance() {
  auto& slot = Slot();
  // Plain `new`, because make_unique cannot reach the private constructor.
  if (!slot) slot.reset(new DrawToolsHolder());
  return *slot;
}

DrawToolsHolder* DrawToolsHolder::Existing() { return Slot().get(); }

korvane::IDrawTools* DrawToolsHolder::Palette() const {
  korvane::IFuncFactory* panels = Context().funcPanels;
  // `dialog_` is not cleared when the dialog goes away, so it is handed out only while the plug-in
  // confirms it.
  return dialog_ && panels && panels->HasDrawToolsDlg() ? dialog_ : nullptr;
}

void DrawToolsHolder::Open() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!panels) return;
  korvane::IMainShellApi* shell = Context().mainShell;
  dialog_ = panels->GetDrawToolsDlg(shell ? shell->GetMainForm() : nullptr);
  if (!dialog_) return;
  // Registered before the palette is toggled, so changes are reported from the moment it shows.
  dialog_->SetCallback(this, &DrawToolsHolder::OnDialogChanged);
  dialog_->ToggleShow();
}

int DrawToolsHolder::GetSelectedTool() {
  korvane::IDrawTools* palette = Palette();
  return palette ? palette->GetSelectedTool() : -1;
}

void DrawToolsHolder::SetSelectedTool(int tool) {
  if (korvane::IDrawTools* palette = Palette()) palette->SetSelectedTool(tool);
}

int DrawToolsHolder::GetPenWidth() {
  korvane::IDrawTools* palette = Palette();
  return palette ? palette->GetPenWidth() : QuoteSkinConfig::Instance().drawToolWidth();
}

int DrawToolsHolder::GetColour() {
  korvane::IDrawTools* palette = Palette();
  return palette ? palette->GetColour() : static_cast<int>(QuoteSkinConfig::Instance().Colour(kDrawColourSlot));
}

int DrawToolsHolder::GetLineType() {
  korvane::IDrawTools* palette = Palette();
  return palette ? palette->GetLineType() : QuoteSkinConfig::Instance().drawToolLineType();
}

int DrawToolsHolder::GetIcon() {
  korvane::IDrawTools* palette = Palette();
  return palette ? palette->GetIcon() : 0;
}

void DrawToolsHolder::SetValues(int width, int colour, int lineType) {
  if (korvane::IDrawTools* palette = Palette()) palette->SetPenDefaults(width, colour, lineType);
}

void DrawToolsHolder::OnDialogChanged(void* owner, int flag) {
  if (!owner || flag == 0) return;
  auto* holder = static_cast<DrawToolsHolder*>(owner);
  // All three values are read before the skin is written, since without a palette the getters
  // answer from that same skin.
  const int width = holder->GetPenWidth();
  const int colour = holder->GetColour();
  const int lineType = holder->GetLineType();
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  skin.SetDrawToolValues(width, static_cast<std::uint32_t>(colour), lineType);
  skin.Save();
}

void ShowDrawTools() {
  DrawToolsHolder& holder = DrawToolsHolder::Instance();
  holder.Open();
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  // Comes after Open, which sets the pointer SetValues needs; if Open got no palette this does
  // nothing.
  holder.SetValues(skin.drawToolWidth(), static_cast<int>(skin.Colour(kDrawColourSlot)), skin.drawToolLineType());
}

int nToolBarTool = -1;

int PaletteTool() {
  DrawToolsHolder* holder = DrawToolsHolder::Existing();
  return holder ? holder->GetSelectedTool() : -1;
}

int PendingDrawTool() {
  const int tool = PaletteTool();
  // With 5 in the palette and 19 on the tool bar the answer is 5; with -1 in the palette it is 19.
  return tool != -1 ? tool : nToolBarTool;
}

}  // namespace quoteboard
