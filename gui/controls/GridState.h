// VCGridCtrl's private block, shared by its three source files (API and
// scrolling, painting, input).
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GridModel.h"
#include "korvane/vorn/VCGridCtrl.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/gfx/Gfx.h"

struct VCGridState : VCCallback {
  enum Brush { kSelBack, kSelText, kLine, kHeadBack, kHeadText, kBrushes };

  explicit VCGridState(VCGridCtrl* grid) : self(grid), menu(nullptr, VC_MENUTEMP_0) {}
  ~VCGridState() { ReleaseBrushes(); }

  VCGridCtrl* self;
  vorn::GridModel model;
  D3DCOLORVALUE colors[kBrushes]{};
  platform::gfx::SolidBrush* brushes[kBrushes] = {};
  void* brushTarget = nullptr;
  VCScrollBar* hScroll = nullptr;
  VCScrollBar* vScroll = nullptr;
  VCMenu menu;
  bool movingDraw = false;
  bool sizingCursor = false;  // the pointer is on a header edge (or resizing)
  std::vector<vorn::ColumnSpan> scrolledSpans, fixedSpans;  // reused by every paint
  // The panel's format with vertical centring and no wrapping, copied at the
  // start of each paint; the horizontal alignment is set per cell.
  std::unique_ptr<platform::gfx::TextFormat> cellFormat;
  int cellFormatAlign = -1;

  // Laid-out texts of the cells on view, kept from paint to paint: a quote
  // page repaints far more cells than change between two paints, and laying
  // text out costs much more than drawing a finished layout. An entry is
  // reused only while its text, alignment and box are the same; entries not
  // drawn in the last full paint are dropped, so the cache holds about one
  // page. A change of font empties it.
  struct CachedText {
    std::wstring text;
    float w = 0, h = 0;
    int align = -1;
    uint32_t gen = 0;
    std::unique_ptr<platform::gfx::TextLayout> layout;
  };
  std::unordered_map<uint64_t, CachedText> cellTexts, headTexts;
  uint32_t paintGen = 0;
  std::wstring cacheFamily;
  float cacheSize = 0;
  int cacheWeight = 0;

  void* cellDataOwner = nullptr;
  VCOnGetCellData cellDataFn = nullptr;
  void* cellNotifyOwner = nullptr;
  VCOnCellNotify cellNotifyFn = nullptr;

  void ReleaseBrushes() {
    for (auto*& b : brushes) {
      delete b;
      b = nullptr;
    }
  }
  void SetColor(Brush which, const D3DCOLORVALUE& c) {
    colors[which] = c;
    if (brushes[which]) brushes[which]->SetColor(c);
  }
  vorn::GridGeometry Geometry();

  // Scroll bar and cell menu events.
  void DoScroll(void* sender, char vertical, float pos);
  void PopuCommand(void* sender, unsigned id);
};
