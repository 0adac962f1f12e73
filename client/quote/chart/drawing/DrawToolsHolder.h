// QuoteBoard's one link to FuncPanels' drawing-tool palette: the tool picked
// there, and the pen width, colour, line type and icon of new shapes. Without
// the palette the getters answer the skin's current pen values (the tool -1,
// the icon 0) and the setters do nothing. When the user changes a pen value
// in the palette, the skin takes it and is saved. Created on first use and
// kept for the plug-in's life; UI thread.
#pragma once
#include <memory>

namespace korvane {
class IDrawTools;
}

namespace quoteboard {

class DrawToolsHolder {
  // Defined by the tests alone: each case starts without a holder.
  friend struct DrawToolsHolderTestAccess;

 public:
  // The holder, made when missing.
  static DrawToolsHolder& Instance();
  // The holder when it was made, else null.
  static DrawToolsHolder* Existing();

  // Gets the palette for MainShell's main form, registers for its changes
  // and shows it, or hides it when shown.
  void Open();
  int GetSelectedTool();
  void SetSelectedTool(int tool);
  int GetPenWidth();
  int GetColour();
  int GetLineType();
  int GetIcon();
  // The palette's pen defaults.
  void SetValues(int width, int colour, int lineType);
  // The palette's change callback: a null owner or flag 0 is ignored.
  static void OnDialogChanged(void* owner, int flag);

 private:
  DrawToolsHolder() = default;
  // The process-wide holder (empty until the first use).
  static std::unique_ptr<DrawToolsHolder>& Slot();
  // The palette, when FuncPanels says it exists.
  korvane::IDrawTools* Palette() const;
  korvane::IDrawTools* dialog_ = nullptr;
};

// F12 and the chart menu's command 201: the holder opens the palette (or
// hides it again) and hands it the skin's current pen values.
void ShowDrawTools();

// The drawing tool picked on MainShell's tool bar (-1 none), one for the
// plug-in; UI thread.
extern int nToolBarTool;

// The palette's current tool; -1 when none is chosen or no holder was made.
int PaletteTool();
// The tool a pen is being chosen or placed with: the palette's first, else
// the tool bar's; -1 none.
int PendingDrawTool();

}  // namespace quoteboard
