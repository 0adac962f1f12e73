// The records a trade-view grid draws: the cell key, the colour group handed
// to every renderer, the cell record an owner fills for one on-screen cell
// with the extension of each cell kind, and the owner callbacks. In-process
// records: the grid keeps a private copy of each (TGridCtrl::SetCell), so
// every record here is trivially copyable and an owner may zero it.
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/WinTypes.h"

class VLCtrl;
namespace platform::gfx {
class TextFormat;
}

namespace tradeviews {

class TGridCtrl;

// Row then column; as one 64-bit value the row is the low half.
struct TCellKey {
  std::int32_t row = -1;
  std::int32_t col = -1;
  bool Valid() const { return row >= 0 && col >= 0; }
  std::int64_t Value() const {
    return std::int64_t(std::uint64_t(std::uint32_t(row)) | (std::uint64_t(std::uint32_t(col)) << 32));
  }
  friend bool operator<(const TCellKey& a, const TCellKey& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  }
  friend bool operator==(const TCellKey& a, const TCellKey& b) { return a.row == b.row && a.col == b.col; }
};

// Two 32-bit halves of a notification value (low, high).
inline std::int64_t GridPair(std::int32_t low, std::int32_t high) { return TCellKey{low, high}.Value(); }

struct TGridStyle {
  D3DCOLORVALUE line{};        // grid lines and the default text colour (colour 1)
  D3DCOLORVALUE back{};        // background (colour 3)
  D3DCOLORVALUE selection{};   // selection shade, drawn at alpha 0.4 (colour 2)
  D3DCOLORVALUE spare{};       // the owner's list-style colour
  TGridCtrl* grid = nullptr;
};

// Cell kinds.
enum : std::int32_t {
  kCellText = 0,
  kCellHeader = 1,
  kCellShaped = 2,
  kCellSplit = 3,
  kCellIcon = 4,
  kCellControl = 5,
  kCellCheck = 6,
  kCellDropDown = 7,
  kCellTriple8 = 8,
  kCellTriple9 = 9,
  kCellTriple10 = 10,
};

// Drawing flags.
enum : std::uint32_t {
  kCellDrawText = 0x01,
  kCellFillBack = 0x10,
  kCellOwnColour = 0x40,
  kCellIndent = 0x80,
  kCellSeparator = 0x100,
  kCellSecondColour = 0x200,
  kCellTopLine = 0x400,
  kCellBottomLine = 0x800,
  kCellFrame = 0x1000,
  kCellFourthColour = 0x2000,
};

// Alignment bits: 1 centre, 2 right, neither left.
enum : std::int32_t { kAlignCentre = 1, kAlignRight = 2 };

struct TGridCellData {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t kind = 0;
  std::uint32_t flags = 0;
  std::int32_t alignment = 0;
  std::int32_t indent = 0;
  D3DCOLORVALUE textColour{};
  D3DCOLORVALUE secondColour{};
  D3DCOLORVALUE thirdColour{};
  D3DCOLORVALUE backColour{};
  wchar_t text[260] = {};
  platform::gfx::TextFormat* font = nullptr;  // none: the grid's DefaultFont
  void* ext = nullptr;                        // header cells: the filter item store
};

struct TGridHeaderData : TGridCellData {
  std::int32_t sortMark = 0;    // 0 none, 1 sortable, 2 sorted up, 3 sorted down
  std::int32_t filterMode = 0;  // 1 one text, 2-4 item lists
};

struct TGridSplitData : TGridCellData {
  float ratio = 0.38f;
  wchar_t second[30] = {};
};

// Click callbacks of check-box, drop-down and icon records: (user data,
// the stored record, the point in grid coordinates).
using GridCellClick = void (*)(void* user, TGridCellData* record, POINT point);

struct TGridCheckData : TGridCellData {
  std::uint8_t checked = 0;
  D3DCOLORVALUE checkColour{};
  void* user = nullptr;
  GridCellClick click = nullptr;
};

// Kinds 8, 9 and 10: a main text with a second, third and fourth text.
struct TGridTripleData : TGridCellData {
  D3DCOLORVALUE frameColour{};
  D3DCOLORVALUE lineColour{};
  wchar_t second[10] = {};
  std::int32_t fresh = 3;
  std::int32_t secondAlignment = 0;
  D3DCOLORVALUE thirdTextColour{};
  wchar_t third[10] = {};
  wchar_t fourth[10] = {};
};

// One line of a shaped cell (kind 2).
struct TShapedLine {
  wchar_t first[512] = {};
  wchar_t second[260] = {};
  D3DCOLORVALUE band{};
};

// Kind 2: the owner's line array; the stored copy owns a copy of the lines.
struct TGridShapedData : TGridCellData {
  const TShapedLine* lines = nullptr;
  std::int32_t lineCount = 0;
};

// Kind 4: one icon-font glyph with a click callback.
struct TGridIconData : TGridCellData {
  std::uint16_t glyph = 0;
  D3DCOLORVALUE hoverColour{};
  const void* fontCollection = nullptr;  // the icon font block; none draws no glyph
  void* reserved = nullptr;
  void* user = nullptr;
  GridCellClick click = nullptr;
};

// Kind 5: a child control of the view placed inside the cell.
struct TGridControlData : TGridCellData {
  VLCtrl* control = nullptr;
};

// The size of the record of a kind; shaped, icon and control records only
// for the shaped grid (`shaped`).
int GridRecordSize(std::int32_t kind, bool shaped);

// Room for any record: what TQuoteGrid's provider fills (10,000 bytes). Not
// zeroed by its constructor: its user zeroes what a record can reach.
union TGridCellBuffer {
  TGridCellData base;
  TGridHeaderData header;
  TGridSplitData split;
  TGridCheckData check;
  TGridTripleData triple;
  TGridShapedData shaped;
  TGridIconData icon;
  TGridControlData control;
  unsigned char bytes[10000];
  TGridCellBuffer() {}
};

static_assert(std::is_trivially_copyable_v<TGridCellBuffer>);

// First and last visible row and the column span (0 .. 7 always).
struct TGridRange {
  std::int32_t first = 0;
  std::int32_t last = -1;
  std::int32_t firstColumn = 0;
  std::int32_t lastColumn = 7;
};

// The key-down message as the key callback receives it.
struct TGridKeyRecord {
  unsigned char vkey = 0;
  unsigned int flags = 0;
};

// (user data, code, value, x, y); codes in TGridCtrl.h.
using GridNotifyCallback = void (*)(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);
using GridKeyCallback = void (*)(void* user, const TGridKeyRecord* key, int zero);

}  // namespace tradeviews
