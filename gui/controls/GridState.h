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
  // on view in the last paint are dropped once they are as many as those on
  // view, so the cache holds about two pages at most. A change of font empties it.
  struct CachedText {
    std::wstring text;
    float w = 0, h = 0;
    int align = -1;
    uint32_t gen = 0;
    std::unique_ptr<platform::gfx::TextLayout> layout;
  };
  std::unordered_map<uint64_t, CachedText> cellTexts, headTexts;
  uint32_t paintGen = 0;
  size_t textsUsed = 0;  // entries drawn or kept on view in this paint
  std::wstring cacheFamily;
  float cacheSize = 0;
  int cacheWeight = 0;

  // The body as last painted, kept in an image of its own: a quote page
  // changes a few cells between two paints, so only cells whose content
  // differs from what the image shows are drawn again, and the image is
  // copied to the target. `pageSig` holds everything else the body's pixels
  // depend on (target scale and phase, geometry, columns, colours, font);
  // when any of it changes the whole image is drawn again.
  struct PageCell {
    unsigned row = 0, col = 0;
    std::wstring text;
    D3DCOLORVALUE color{};
    uint32_t indent = 0;
    char checked = 0;
    bool selected = false;
    bool chevron = false;
    bool operator==(const PageCell& o) const {
      return row == o.row && col == o.col && indent == o.indent && checked == o.checked && selected == o.selected &&
             chevron == o.chevron && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
             color.a == o.color.a && text == o.text;
    }
  };
  std::unique_ptr<platform::gfx::RenderTarget> page;
  std::vector<double> pageSig;
  std::wstring pageFamily;
  std::vector<PageCell> pageCells;  // in drawing order
  bool pageValid = false;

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
