// What the quote grids take from QuoteBoard's skin: the colour roles of the
// grid drawing mapped to palette slots (one table, GridSkin.cpp), the text
// formats, the row height and the display switches. UI thread only.
#pragma once
#include <cstdint>

namespace platform::gfx {
class TextFormat;
}

namespace quoteboard {

struct GridColours {
  std::uint32_t flat, up, down, flash;
  std::uint32_t rowOdd, rowEven, headerBack, gridLine, selectionFrame;
  std::uint32_t headerText, cellText, selectedText, contrastText;
  std::uint32_t dropMarker, movingBack, movingText, floatingFrame;
  std::uint32_t promptBack, promptTitleBack, promptFrame, promptText;
  std::uint32_t mainMark, userPlateMark;
};

struct GridFonts {
  platform::gfx::TextFormat *header, *number, *numberAlt, *name, *nameAlt;
  platform::gfx::TextFormat *icon, *headerIcon, *promptIcon, *promptTitle, *promptLink;
};

struct GridSwitches {
  bool useAltFonts, flashText, flashBack, flashVolumes;
};

// The spread grid's cards and the hot-spot grid's panels.
struct PanelSkin {
  std::uint32_t panelBack, bidBack, askBack, buttonHoverBack, buttonGlyph, toolIcon, panelText, panelBoxBack;
  platform::gfx::TextFormat *cardPrimary, *cardSecondary, *toolIconFont, *panelTitle, *panel;
};

GridColours CurrentGridColours();
PanelSkin CurrentPanelSkin();
GridFonts CurrentGridFonts();
GridSwitches CurrentGridSwitches();
// The skin's size setting, at least 1.
int GridRowHeight();

}  // namespace quoteboard
