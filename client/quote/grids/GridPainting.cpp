// GridControl's paint: header, zebra rows, the mark column, each cell's text
// and colour by quote field, flashing, limit highlighting, the selection
// frame and the quote-login prompt. UI thread; only what is dirty is drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <tuple>

#include "BoardContext.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "GridControl.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/StageStamps.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

using korvane::TGridCell;

// Display kinds of the quote fields: 1 price, 2 integer, 3 ratio, 4 time,
// 8 text, 0 nothing drawn.
struct FieldTables {
  // Indexed by field id. Zero means the field draws nothing, so an id missing from the constructor
  // stays blank. CellTextIn and LookOfCell mask the id with 0x7F before indexing, and the two
  // QuoteField functions check the range instead.
  std::uint8_t kind[128] = {};
  bool flash[128] = {};
  FieldTables() {
    auto set = [this](int from, int to, std::uint8_t k) {
      for (int f = from; f <= to; ++f) kind[f] = k;
    };
    // The ranges and single ids do not overlap, so the order of these lines does not matter. An id
    // added to two groups would take the kind set last.
    for (int f : {0, 1, 17, 19, 21, 23, 37, 106, 108, 115}) kind[f] = 1;
    set(3, 10, 1), set(13, 15, 1), set(27, 30, 1), set(39, 50, 1), set(110, 113, 1);
    for (int f : {2, 11, 12, 16, 18, 20, 22, 107, 109, 114, 120}) kind[f] = 2;
    set(24, 26, 2);
    set(31, 36, 3);
    kind[125] = 4;
    for (int f : {38, 121, 122, 123, 124, 126}) kind[f] = 8;
    auto flashOn = [this](int from, int to) {
      for (int f = from; f <= to; ++f) flash[f] = true;
    };
    // The flash flags are independent of the kinds: 57 to 76, 97 and 99 have kind 0, so their
    // cells draw nothing, yet QuoteFieldFlashes still returns true for them.
    flashOn(3, 10), flashOn(13, 15), flashOn(17, 36), flashOn(57, 76);
    flash[97] = flash[99] = true;
  }
};
// The tables are built on the first call and are constant afterwards.
const FieldTables& Fields() {
  static const FieldTables tables;
  return tables;
}

// The value sits in a byte array, so it is copied out rather than read through a cast pointer,
// which would break the alignment and aliasing rules. CellInt reads the same eight bytes as an
// integer. Nothing in the cell is checked here: the caller must choose the reader by the field's
// kind.
double CellDouble(const TGridCell& c) {
  double v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}
std::int64_t CellInt(const TGridCell& c) {
  std::int64_t v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

// The comparison is exact, without tolerance: it asks whether a rectangle was computed the same
// again, not whether two are close.
bool SameRect(const D2D_RECT_F& a, const D2D_RECT_F& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Two rectangles share pixels; a stroke's half pixel beyond its rectangle
// counted.
bool Overlaps(const D2D_RECT_F& a, const D2D_RECT_F& b) {
  // The extra pixel makes touching rectangles count: with a.right 100 and b.left 100 the test is
  // 100 < 101, so a bar beside a redrawn cell is drawn again too.
  return a.left < b.right + 1 && b.left < a.right + 1 && a.top < b.bottom + 1 && b.top < a.bottom + 1;
}

// The shade follows the row's tag, not its place on the page, so a row keeps its shade while
// scrolling. It works for tag -1 as well, since -1 & 1 is 1.
std::uint32_t RowBack(const GridColours& colours, std::int64_t rowTag) {
  return (rowTag & 1) ? colours.rowOdd : colours.rowEven;
}

// An upper bound of a number text's width ("-", digits, ".", ":", "%",
// "*", ",", blanks): the sum of its characters' widths, each measured once
// per format and size, plus a pixel. -1 for any other text.
float NumberTextBound(const std::wstring& text, platform::gfx::TextFormat* format, float size) {
  static const std::wstring kChars = L"0123456789.-:%*, ";
  static std::map<std::pair<const void*, float>, std::vector<float>> widths;  // UI thread only
  auto [at, added] = widths.try_emplace({format, size});
  if (added) {
    for (wchar_t ch : kChars) {
      // A glyph 6.2 wide measured alone would come back as 7, and a long number would then seem
      // far too wide. Ten of them give 62, so the rounding adds at most a tenth of a pixel per
      // character.
      D2D_SIZE_F one{};
      MeasureText(std::wstring(10, ch), format, one, size);  // widths come rounded up: ten at once
      at->second.push_back(one.width / 10);
    }
  }
  float sum = 1;
  for (wchar_t ch : text) {
    const std::size_t k = kChars.find(ch);
    // One character outside the set is enough to give up. The caller then measures the text
    // itself.
    if (k == std::wstring::npos) return -1;
    sum += at->second[k];
  }
  return sum;
}

}  // namespace

// The text layouts a grid's cells were drawn with, by text, font and box:
// a text drawn again (a highlight fading, a price coming back, the same
// time in another row) is not laid out and shaped again. The layout is the
// one a fresh one would be, so its pixels are the same. A text is kept from
// its second drawing on: one drawn once (a volume that only grows) costs a
// layout drawn and freed at once, as the painter's, and keeps no memory.
// Two ways of kSets sets, by the key's hash; a new layout replaces the
// less recently used of its set. UI thread only.
class CellTextLayouts {
 public:
  // Null for a text not drawn before: the caller draws it with the painter.
  const platform::gfx::TextLayout* Get(const std::wstring& text, platform::gfx::TextFormat& format, float size,
                                       float width, float height, int align) {
    // The alignment and the box belong to the key because the layout has them built in: the same
    // text in a column of another width needs its own layout.
    const std::size_t hash = HashOf(text, &format, size, width, height, align);
    Entry* set = &entries_[(hash % kSets) * 2];
    for (int way = 0; way < 2; ++way) {
      Entry& e = set[way];
      // Different keys can share a hash, so the full key is compared. The hash comes early because
      // it rejects most other entries before the strings are compared.
      if (e.layout && e.hash == hash && e.format == &format && e.size == size && e.width == width &&
          e.height == height && e.align == align && e.text == text) {
        // After a hit or an insertion exactly one way of the set is marked recent, which is what
        // the replacement below relies on.
        set[0].recent = way == 0;
        set[1].recent = way == 1;
        return e.layout.get();
      }
    }
    // The first drawing leaves just its hash here and returns null. A second one with the same
    // hash goes on to build the layout. Another text falling into the same slot overwrites the
    // hash, which costs one more drawing by the painter but never a wrong layout.
    std::uint64_t& seen = seen_[hash % kSeen];
    if (seen != hash) {
      seen = hash;
      return nullptr;
    }
    // In an empty set neither way is recent, so way 0 is filled first and way 1 next. Replacing an
    // entry frees its layout, so a pointer returned earlier must not be kept beyond the drawing it
    // was fetched for.
    const int way = set[0].recent ? 1 : 0;
    Entry& e = set[way];
    e.layout = std::make_unique<platform::gfx::TextLayout>(text, format, width, height);
    // The size is set over the whole text because the format's own font size may differ from the
    // one the cell is drawn with.
    e.layout->SetFontSize(size, {0, static_cast<std::uint32_t>(text.size())});
    e.hash = hash;
    e.text = text;
    e.format = &format;
    e.size = size, e.width = width, e.height = height;
    e.align = align;
    set[0].recent = way == 0;
    set[1].recent = way == 1;
    return e.layout.get();
  }
  // Every layout copies its format: a format that is not as it was when
  // the layouts were made (a skin's other font) empties the cache.
  void Check(const GridFonts& fonts) {
    platform::gfx::TextFormat* const used[] = {fonts.number, fonts.numberAlt, fonts.name, fonts.nameAlt};
    // Starts false on the first call, so the loop is skipped and the formats are recorded even if
    // they are all null.
    bool same = checked_;
    for (std::size_t i = 0; i < std::size(used) && same; ++i) same = formats_[i].Is(used[i]);
    if (same) return;
    checked_ = true;
    for (Entry& e : entries_) e = Entry{};
    // The seen hashes go as well, so that after a font change a text has to be drawn twice again
    // before it is kept.
    seen_.fill(0);
    for (std::size_t i = 0; i < std::size(used); ++i) formats_[i] = FormatState::Of(used[i]);
  }

 private:
  static constexpr std::size_t kSets = 256, kSeen = 2048;
  struct Entry {
    std::unique_ptr<platform::gfx::TextLayout> layout;
    std::size_t hash = 0;
    std::wstring text;
    const void* format = nullptr;
    float size = 0, width = 0, height = 0;
    int align = 0;
    bool recent = false;
  };
  // A copy of the format's properties, since the same pointer may later carry other values. Text
  // and paragraph alignment and word wrapping are left out on purpose: DrawCellText sets them on
  // the shared format before it asks for a layout, and comparing the text alignment would empty
  // the cache for no reason.
  struct FormatState {
    const platform::gfx::TextFormat* format = nullptr;
    std::wstring family, locale;
    float size = 0;
    int weight = 0, style = 0, stretch = 0, reading = 0, flow = 0, trimming = 0;
    static FormatState Of(const platform::gfx::TextFormat* f) {
      if (!f) return {};
      return {f, f->GetFontFamilyName(), f->GetLocaleName(), f->GetFontSize(), int(f->GetFontWeight()),
              int(f->GetFontStyle()), int(f->GetFontStretch()), int(f->GetReadingDirection()),
              int(f->GetFlowDirection()), int(f->GetTrimming().granularity)};
    }
    bool Is(const platform::gfx::TextFormat* f) const {
      if (f != format) return false;
      // Two null formats count as equal. The pointers were compared first, so a null f here means
      // the recorded one is null too.
      return !f || (f->GetFontFamilyName() == family && f->GetLocaleName() == locale && f->GetFontSize() == size &&
                    int(f->GetFontWeight()) == weight && int(f->GetFontStyle()) == style &&
                    int(f->GetFontStretch()) == stretch && int(f->GetReadingDirection()) == reading &&
                    int(f->GetFlowDirection()) == flow && int(f->GetTrimming().granularity) == trimming);
    }
  };
  static std::size_t HashOf(const std::wstring& text, const void* format, float size, float width, float height,
                            int align) {
    std::size_t h = std::hash<std::wstring_view>{}(text);
    // Each step depends on the value so far, so the order counts: width 20 with height 60 hashes
    // differently from width 60 with height 20.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>{}(format));
    mix(std::hash<float>{}(size));
    mix(std::hash<float>{}(width));
    mix(std::hash<float>{}(height));
    mix(static_cast<std::size_t>(align));
    return h;
  }
  std::vector<Entry> entries_ = std::vector<Entry>(kSets * 2);
  std::array<std::uint64_t, kSeen> seen_{};  // hashes of texts drawn once, by hash
  FormatState formats_[4];  // the formats the layouts were made with
  bool checked_ = false;
};

// An id outside 0 to 127 is answered with 0 here, while CellTextIn folds it into the range with
// the mask.
int QuoteFieldKind(int field) { return field >= 0 && field < 128 ? Fields().kind[field] : 0; }
bool QuoteFieldFlashes(int field) { return field >= 0 && field < 128 && Fields().flash[field]; }

std::wstring GridControl::HeaderText(int column) const {
  if (column < 0 || column >= columnCount_) return {};
  // The name is copied whole and its last unit forced to zero, so a name that fills the field
  // without a terminator still ends. Characters are then widened one by one, as char16_t and
  // wchar_t are distinct types.
  char16_t raw[21];
  std::memcpy(raw, columns_[column].Name, sizeof(raw));
  raw[20] = 0;
  std::wstring title;
  for (int i = 0; i < 20 && raw[i]; ++i) title += static_cast<wchar_t>(raw[i]);
  const int f = columns_[column].FieldId;
  const int state = sortState();
  // Of the sorted fields, these six alone show an arrow: state 1 points up, state 2 down, any
  // other state adds nothing.
  if (f == sortField_ && (f == 11 || f == 12 || f == 27 || f == 112 || f == 113 || f == 114)) {
    if (state == 1) title += L"\u2191 ";
    if (state == 2) title += L"\u2193 ";
  }
  // The arrow and its blank count towards the 20: a 19-character title grows to 21 and loses the
  // blank but keeps the arrow.
  if (title.size() > 20) title.resize(20);  // the title's 21-character buffer
  return title;
}

// Gathered once per paint or column fit and handed down, so that all cells of one pass work from
// the same colours, fonts, switches and rows.
GridControl::PaintContext GridControl::MakePaintContext() const {
  return {CurrentGridColours(), CurrentGridFonts(), CurrentGridSwitches(), QuoteSettings(), GridRowHeight(), PageRows()};
}

// Builds a whole context for one cell. Loops over many cells should make the context once and call
// CellTextIn, as AutoFitColumns does.
std::wstring GridControl::CellText(int row, int column, std::uint32_t* colourOut) const {
  return CellTextIn(MakePaintContext(), row, column, colourOut);
}

// The text and colour of one cell, without drawing. For a row or column out of range, or a field
// of kind 0, it returns an empty text and leaves colourOut unwritten, so a caller must set a
// default colour first, as LookOfCell does.
std::wstring GridControl::CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colourOut) const {
  if (row < 0 || row >= static_cast<int>(paint.rows.size()) || column < 0 || column >= columnCount_) return {};
  const GridRowEntry& entry = paint.rows[row];
  const TGridCell& cell = Cell(row, column);
  const int f = columns_[column].FieldId & 0x7F;
  const int kind = Fields().kind[f];
  const GridColours& colours = paint.colours;
  const GridSwitches& switches = paint.switches;
  const bool selected = selectedRow_ == entry.rowTag;
  const std::uint8_t changed = cell.Bytes[korvane::kGridCellChanged];
  const std::uint8_t valueKind = cell.Bytes[korvane::kGridCellValueKind];
  const char direction = static_cast<char>(cell.Bytes[korvane::kGridCellDirection]);
  korvane::IClientLink* link = Context().clientLink;
  std::uint32_t colour = colours.cellText;
  // The dashes stay whenever a branch below finds no value, has no contract to format by, or its
  // formatter returns false.
  std::wstring text = L"----";
  wchar_t buffer[128] = {};

  if (kind == 1 || kind == 3) {
    // The order decides: a fresh change in a flashing field wins, then field 110 takes the plain
    // text colour, then the direction counts. '2' is flat, '0' and '3' are up, and anything else,
    // a zero byte included, is down.
    if (switches.flashText && changed == 1 && Fields().flash[f])
      colour = colours.flash;
    else if (f == 110)
      colour = selected ? colours.selectedText : colours.cellText;
    else
      colour = direction == '2' ? colours.flat : (direction == '0' || direction == '3') ? colours.up : colours.down;
    if (f == 27) {
      if (valueKind == 1) {
        FormatAmountW(buffer, 64, CellDouble(cell));
        text = buffer;
      }
    } else if (f == 31) {
      // Field 31 holds a fraction, so 0.0123 is passed on as 1.23 and gets the percent sign. The
      // fields of the next branch are formatted without that factor.
      if (FormatPriceW(link, CellDouble(cell) * 100, 2, 1, buffer, false)) text = std::wstring(buffer) + L"%";
    } else if (f == 110 || f == 113 || f == 118) {
      if (valueKind == 1 && FormatPriceW(link, CellDouble(cell), 2, 1, buffer, false))
        text = std::wstring(buffer) + L"%";
    } else if (entry.contract && (valueKind == 1 || valueKind == 2)) {
      // The contract's commodity decides how the price is written, so a row without a contract
      // keeps its dashes. Value kind 2 puts a star before the number, here and for integers below.
      if (FormatPriceByCommodity(link, CellDouble(cell), entry.contract->Commodity, buffer))
        text = (valueKind == 2 ? L"*" : L"") + std::wstring(buffer);
    }
  } else if (kind == 2) {
    // Among the integer fields just 18 and 20 take the flash colour in their text, even though
    // others have the flash flag. That flag still counts for the flashing background in
    // LookOfCell.
    if (switches.flashVolumes && changed == 1 && Fields().flash[f] && (f == 18 || f == 20))
      colour = colours.flash;
    else
      colour = selected ? colours.selectedText : colours.cellText;
    // The row number comes from the tag, not from the cell: tag 0 shows 1, whatever the cell
    // holds.
    if (f == 120)
      text = std::to_wstring(entry.rowTag + 1);
    else if (valueKind == 1 || valueKind == 2)
      text = (valueKind == 2 ? L"*" : L"") + std::to_wstring(CellInt(cell));
  } else if (kind == 4) {
    // Keeps the last nine digits, hours to milliseconds: a value ending in 093005250 becomes
    // 09:30:05 250. After the modulo each part has at most two digits, or three for the
    // milliseconds, so the text always fits the buffer.
    const std::uint64_t v = static_cast<std::uint64_t>(CellInt(cell)) % 1000000000ull;
    std::swprintf(buffer, 64, L"%02d:%02d:%02d %03d", int(v / 10000000), int(v / 100000 % 100), int(v / 1000 % 100),
                  int(v % 1000));
    text = buffer;
    colour = selected ? colours.selectedText : colours.cellText;
  } else if (kind == 8) {
    colour = selected ? colours.selectedText : colours.cellText;
    // Without a contract these fields keep the dashes. With one, a missing note or code info gives
    // an empty text instead, and a missing name or code falls back to the decoded contract number.
    if (entry.contract) {
      const std::string number = ContractNumber(entry.contract);
      wchar_t wide[101] = {};
      if (f == 122) {
        text = GetContractNameW(number.c_str(), wide) ? wide : korvane::common::DecodeName(number.c_str());
      } else if (f == 124) {
        text = GetContractCodeW(number.c_str(), wide) ? wide : korvane::common::DecodeName(number.c_str());
      } else if (f == 123) {
        char info[101] = {};
        text = link && link->GetContractCodeInfo(number.c_str(), info) ? korvane::common::DecodeName(info, 100)
                                                                     : std::wstring();
      } else if (f == 121) {
        auto& notes = PlateManager::Instance().contractNotes();
        auto found = notes.find(number);
        text = found == notes.end() ? std::wstring() : found->second;
      }
    }
  } else {
    return {};
  }
  if (colourOut) *colourOut = colour;
  return text;
}

// A row is empty when all its cells have value kind 0. A row outside the page counts as empty as
// well, and so does a grid without columns.
bool GridControl::IsPageRowEmpty(int row) const {
  if (row < 0 || row >= kPageRows) return true;
  for (int j = 0; j < columnCount_; ++j)
    if (Cell(row, j).Bytes[korvane::kGridCellValueKind] != 0) return false;
  return true;
}

// A quote plate frame shows the column whatever the other two flags say. Drawing takes its left
// offset from this, so header, background and rows must all ask here to stay aligned.
bool GridControl::MarkColumnShown() const {
  if (owner_ && owner_->IsQuotePlateFrame()) return true;
  return !selfPlateMode_ && !spreadGrid_;
}

void GridControl::OnDraw(void* renderTarget, char full) {
  korvane::stamps::Stamp(korvane::stamps::kGridPaint);
  const std::int64_t cpuStart = korvane::stamps::ThreadCpuNs();
  paintedRows_ = paintedCells_ = 0;
  // Comes before anything is drawn, so the comparison in DrawRows sees the cells just taken over.
  CopyIncomingCells();
  if (full) InvalidateAll();
  D2dPainter painter(renderTarget);
  // Leaves before the dirty flags are cleared, so what was to be drawn remains due for the next
  // paint.
  if (!painter.target()) return;
  // The drawing methods below read paint_ and not the live settings, so it must be filled before
  // the first of them.
  paint_ = MakePaintContext();
  DrawBackground(painter);
  DrawHeader(painter);
  DrawRows(painter);
  DrawOverlay(painter);
  DrawLoginPrompt(painter);
  // Cleared after the last drawing step, because the background, the header, the rows and the bars
  // all read these flags to decide what to draw.
  headerDirty_ = backgroundDirty_ = allCellsDirty_ = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    paintDone_ = true;
  }
  // The prompt lies over the cells, so the next paint has to draw everything again, or its remains
  // would stay once it goes. This must follow the clearing of the flags, which would otherwise
  // undo it.
  if (loginPromptShown_) InvalidateAll();
  // The time is held to 32 bits so that it cannot run into the counts above it. Rows take the top
  // 16 bits, cells the next 16: 3 rows, 12 cells and 500000 ns give 0x0003000C0007A120.
  const std::int64_t cpu = std::clamp<std::int64_t>(korvane::stamps::ThreadCpuNs() - cpuStart, 0, 0xFFFFFFFF);
  korvane::stamps::Stamp(korvane::stamps::kGridPainted, std::uint64_t(paintedRows_ & 0xFFFF) << 48 |
                                                            std::uint64_t(paintedCells_ & 0xFFFF) << 32 |
                                                            std::uint64_t(cpu));
}

void GridControl::DrawBackground(D2dPainter& painter) {
  if (!backgroundDirty_) return;
  const GridColours& colours = paint_.colours;
  const korvane::QuoteSettingsBlock& settings = paint_.settings;
  const int rh = paint_.rowHeight;
  const float width = clientRect_.right, height = clientRect_.bottom;
  const std::vector<GridRowEntry>& rows = paint_.rows;
  const int bands = static_cast<int>(std::ceil(height / rh));
  float top = 0;
  // One less than the first row's tag, so the stripes already alternate from the header band: a
  // first tag of 0 gives -1, the odd shade, above an even row. Without rows the count simply
  // starts at 0.
  std::int64_t tag = rows.empty() ? 0 : rows.front().rowTag - 1;
  for (int band = 0; band < bands && top < height; ++band) {
    const float bottom = band == 0 ? std::min<float>(kHeaderHeight, height) : top + rh;
    // Band 0 lies under the header; band i > 0 under page row i - 1.
    const std::size_t row = static_cast<std::size_t>(firstDrawnRow_ + band - 1);
    // Below the last row the tag counts on, so the stripes continue to the bottom of the control:
    // after tag 7 come 8 and 9.
    if (band > 0) tag = row < rows.size() ? rows[row].rowTag : tag + 1;
    painter.FillRect({0, top, width, bottom}, RowBack(colours, band == 0 ? tag : tag));
    if (settings.Base.bShowVertLine) {
      float x = MarkColumnShown() ? kMarkColumnWidth : 0;
      for (int k = 0; k < columnCount_; ++k) {
        x += columns_[k].Width;
        painter.DrawLine({x, top}, {x, bottom}, colours.gridLine);
      }
    }
    // A one-pixel stroke centred on the half pixel fills exactly one pixel row: with bottom 44 it
    // covers 43 to 44, the last row of the band.
    if (settings.Base.bShowHoriLine) painter.DrawLine({0, bottom - 0.5f}, {width, bottom - 0.5f}, colours.gridLine);
    top = bottom;
  }
}

void GridControl::DrawHeader(D2dPainter& painter) {
  if (!headerDirty_) return;
  const GridColours& colours = paint_.colours;
  const GridFonts& fonts = paint_.fonts;
  painter.FillRect(headerRect_, colours.headerBack);
  // Keeps titles and columns that reach past the header's edge from being drawn outside it. The
  // lower line is drawn after the clip is removed.
  painter.PushClip(headerRect_);
  painter.DrawLine({headerRect_.left, 1.5f}, {headerRect_.right, 1.5f}, colours.gridLine);
  float x = MarkColumnShown() ? kMarkColumnWidth : 0;
  // Emptied first, so the rectangle is non-empty just when the icon is really drawn.
  markIconRect_ = {};
  if (owner_ && owner_->IsQuotePlateFrame()) {
    markIconRect_ = {0, headerRect_.top, kMarkColumnWidth, headerRect_.bottom};
    const wchar_t glyph[2] = {wchar_t(0xE6D2), 0};
    painter.DrawText(glyph, fonts.headerIcon, markIconRect_, 1 | 4, owner_->GetFrameColour());
  }
  for (int k = 0; k < columnCount_; ++k) {
    const D2D_RECT_F r{x, headerRect_.top, x + columns_[k].Width, headerRect_.bottom};
    const bool moving = movingColumn_ && k == pressedColumn_;
    if (moving) painter.FillRect(r, colours.movingBack);
    D2D_RECT_F text = r;
    InflateRectF(&text, -8, 0);
    // Flag 1 centres, 2 aligns right, anything else left. LookOfCell maps the flag the same way,
    // so a title stands over its values; change both together.
    const int align = columns_[k].Flag == 1 ? 1 : columns_[k].Flag == 2 ? 2 : 0;
    painter.DrawText(HeaderText(k), fonts.header, text, align | 4, moving ? colours.movingText : colours.headerText);
    painter.DrawLine({r.right, r.top}, {r.right, r.bottom}, colours.gridLine);
    x = r.right;
  }
  painter.PopClip();
  painter.DrawLine({headerRect_.left, headerRect_.bottom - 1.5f}, {headerRect_.right, headerRect_.bottom - 1.5f},
                   colours.gridLine);
}

void GridControl::DrawRows(D2dPainter& painter) {
  const GridColours& colours = paint_.colours;
  const GridFonts& fonts = paint_.fonts;
  const korvane::QuoteSettingsBlock& settings = paint_.settings;
  const int rh = paint_.rowHeight;
  const std::vector<GridRowEntry>& rows = paint_.rows;
  const bool markShown = MarkColumnShown();
  // While a row or column is dragged, the looks are neither trusted for skipping a cell nor
  // recorded.
  const bool keepLooks = !draggingRow_ && !movingColumn_;
  // Must run before the first cell of the paint, so no layout made with an old font is used. The
  // cache is null until DrawCellText first needs it.
  if (textLayouts_) textLayouts_->Check(fonts);
  bool hCovered = false, vCovered = false;  // a drawing over a scroll bar's place
  // No clip of its own: rows start below the header, the control clips its
  // bottom, and the bars are drawn over the last row afterwards.
  for (int i = firstDrawnRow_; i < static_cast<int>(rows.size()); ++i) {
    const float top = rowsRect_.top + static_cast<float>(i - firstDrawnRow_) * rh;
    const float bottom = top + rh;
    if (markShown) {
      const D2D_RECT_F mark{0, top, kMarkColumnWidth, bottom};
      // The mark column has no cell data that could change, so it is painted just on a full
      // drawing.
      if (allCellsDirty_) painter.FillRect(mark, RowBack(colours, rows[i].rowTag));
      if (rows[i].inUserPlate && allCellsDirty_) {
        const wchar_t glyph[2] = {wchar_t(0xE657), 0};
        painter.DrawText(glyph, fonts.icon, mark, 1 | 4, colours.userPlateMark);
      }
    }
    // A cell's fill keeps off its edges, so the lines of cells not drawn
    // again stay as they were.
    float x = markShown ? kMarkColumnWidth : 0;
    bool rowDrawn = allCellsDirty_;  // the selection frame lies on the cells' fills
    for (int k = 0; k < columnCount_; ++k) {
      const D2D_RECT_F cell{x, top, x + columns_[k].Width, bottom};
      // A changed cell is drawn again only when the push brought other
      // bytes than it was last drawn with (the server marks a cell for
      // every push until its highlight fades, and the same bytes give the
      // same pixels), and those bytes give another look than it was last
      // drawn with: a volume whose direction turned, or a highlight fading
      // with flashing switched off, leaves the pixels as they are.
      const TGridCell& now = Cell(i, k);
      const std::size_t at = static_cast<std::size_t>(i * kPageColumns + k);
      TGridCell& last = drawnCells_[at];
      if (allCellsDirty_ ||
          (now.Bytes[korvane::kGridCellChanged] != 0 && std::memcmp(now.Bytes, last.Bytes, sizeof now.Bytes) != 0)) {
        // Recorded even if the look turns out the same and nothing is drawn, so the next push is
        // compared with the newest bytes.
        last = now;
        // Grown up to the end of this row before the reference below is taken, since a resize may
        // move the elements.
        if (drawnLooks_.size() <= at) drawnLooks_.resize(static_cast<std::size_t>(i + 1) * kPageColumns);
        CellLook& drawn = drawnLooks_[at];
        CellLook look;
        const bool drawable = LookOfCell(cell, i, k, look);
        if (allCellsDirty_ || !keepLooks || !drawable || !drawn.SameAs(look)) {
          // Hands the look to DrawCell so that it is not worked out twice. It points to a local,
          // so it is cleared right after the call, before the look is moved into the record.
          preparedLook_ = drawable ? &look : nullptr;
          preparedRow_ = i, preparedColumn_ = k;
          DrawCell(painter, cell, i, k);
          preparedLook_ = nullptr;
          // What a drag draws is not the cell's own look.
          if (drawable && keepLooks)
            drawn = std::move(look);
          else
            drawn.drawn = false;
          ++paintedCells_;
          rowDrawn = true;
          hCovered = hCovered || Overlaps(cell, hBarDrawn_.place);
          vCovered = vCovered || Overlaps(cell, vBarDrawn_.place);
        }
      }
      if (settings.Base.bShowVertLine && allCellsDirty_)
        painter.DrawLine({cell.right, top}, {cell.right, bottom}, colours.gridLine);
      x = cell.right;
    }
    if (settings.Base.bShowHoriLine && allCellsDirty_)
      painter.DrawLine({0, bottom - 0.5f}, {clientRect_.right, bottom - 0.5f}, colours.gridLine);
    if (rowDrawn) ++paintedRows_;
    // The frame runs one pixel inside the row, across the fills of its cells, so one redrawn cell
    // cuts a piece out of it and the whole frame is drawn again. If no cell of the row was drawn,
    // it is still intact.
    if (selectedRow_ == rows[i].rowTag && rowDrawn) {
      const D2D_RECT_F frame{1, top + 1, std::max(1.0f, x) - 1, bottom - 1};
      painter.DrawRect(frame, colours.selectionFrame);
      hCovered = hCovered || Overlaps(frame, hBarDrawn_.place);
      vCovered = vCovered || Overlaps(frame, vBarDrawn_.place);
    }
  }
  DrawBars(painter, hCovered, vCovered);
}

// Draws a scroll bar again when the background or a cell went over its place, or when its own
// state differs from what was last drawn. Otherwise its pixels are still right and it is skipped.
void GridControl::DrawBars(D2dPainter& painter, bool hCovered, bool vCovered) {
  // A dragged row's image lies over the bars, drawn again every paint.
  const bool all = allCellsDirty_ || backgroundDirty_ || draggingRow_;
  for (auto [bar, drawn, covered] : {std::tuple{&hScroll_, &hBarDrawn_, hCovered}, {&vScroll_, &vBarDrawn_, vCovered}}) {
    // Starts from the old record so that the bar's place, which is not set here, carries over.
    BarDrawn now = *drawn;
    now.needed = bar->IsNeeded();
    now.thumb = bar->ThumbRect();
    now.thumbPos = bar->thumbPos(), now.total = bar->total(), now.visible = bar->visible();
    const bool same = drawn->drawn && now.needed == drawn->needed && SameRect(now.thumb, drawn->thumb) &&
                      now.thumbPos == drawn->thumbPos && now.total == drawn->total && now.visible == drawn->visible;
    if (!all && !covered && same) continue;
    bar->Draw(painter);
    now.drawn = true;
    *drawn = now;
  }
}

// Works out all that decides a cell's pixels without drawing. DrawRows skips a cell whose look is
// unchanged, so anything new that affects drawing must go into the look and its comparison, or
// cells will go stale. Returns false, with the look untouched, for a field of kind 0 or a row out
// of range.
bool GridControl::LookOfCell(const D2D_RECT_F& rect, int row, int column, CellLook& look) const {
  const int f = columns_[column].FieldId & 0x7F;
  const int kind = Fields().kind[f];
  const std::vector<GridRowEntry>& rows = paint_.rows;
  if (kind == 0 || row < 0 || row >= static_cast<int>(rows.size())) return false;
  const GridColours& colours = paint_.colours;
  const GridFonts& fonts = paint_.fonts;
  const GridSwitches& switches = paint_.switches;
  const int rh = paint_.rowHeight;
  const TGridCell& cell = Cell(row, column);
  const char direction = static_cast<char>(cell.Bytes[korvane::kGridCellDirection]);
  look.colour = colours.cellText;
  look.text = CellTextIn(paint_, row, column, &look.colour);
  look.rect = rect;
  look.rowTag = rows[row].rowTag;
  look.fill = RowBack(colours, look.rowTag);
  // The first match wins: a column being moved hides the limit highlight, which in turn hides the
  // flashing background. Each replaces the text colour from CellTextIn along with the fill.
  if (movingColumn_ && column == pressedColumn_) {
    look.fill = colours.movingBack;
    look.colour = colours.movingText;
  } else if (paint_.settings.Base.bHignLightUpDownLimit && kind == 1 && (direction == '3' || direction == '4')) {
    look.fill = direction == '3' ? colours.up : colours.down;
    look.colour = colours.contrastText;
  } else if (switches.flashBack && cell.Bytes[korvane::kGridCellChanged] == 1 && Fields().flash[f] &&
             (switches.flashVolumes || kind != 2)) {
    look.fill = direction == '0' ? colours.up : colours.down;
    look.colour = colours.contrastText;
  }
  look.format = switches.useAltFonts ? fonts.numberAlt : fonts.number;
  if (f == 124 || f == 121) look.format = switches.useAltFonts && f == 124 ? fonts.nameAlt : fonts.name;
  // Integer arithmetic: a row height of 24 gives 72 / 5 = 14 for field 124 and 15 for the others.
  // AutoFitColumns computes the same sizes and has to follow any change here.
  look.size = static_cast<float>(f == 124 ? rh * 3 / 5 : rh * 3 / 5 + 1);
  look.align = columns_[column].Flag == 1 ? 1 : columns_[column].Flag == 2 ? 2 : 0;
  look.markCode = f == 124 ? rows[row].markCode : 0;
  look.keepsStart = f == 124;
  look.drawn = true;
  return true;
}

void GridControl::DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column) {
  CellLook own;
  const CellLook* look = preparedLook_;
  // The prepared look is used for exactly the cell it was made for. Any other call works out its
  // own, so DrawCell can also be called outside DrawRows.
  if (!look || preparedRow_ != row || preparedColumn_ != column) {
    if (!LookOfCell(rect, row, column, own)) return;
    look = &own;
  }
  PaintLook(painter, *look);
}

void GridControl::PaintLook(D2dPainter& painter, const CellLook& look) {
  const GridFonts& fonts = paint_.fonts;
  const std::wstring& text = look.text;
  platform::gfx::TextFormat* format = look.format;
  const float size = look.size;
  std::uint32_t colour = look.colour;
  D2D_RECT_F inner = look.rect;
  // A cell narrower or lower than two pixels is not shrunk, as its rectangle would turn inside
  // out.
  if (inner.right - inner.left >= 2 && inner.bottom - inner.top >= 2) InflateRectF(&inner, -1, -1);
  painter.FillRect(inner, look.fill);

  D2D_RECT_F box = inner;
  if (box.right - box.left > 16) box.left += 8, box.right -= 8;
  int align = look.align;
  const bool marked = look.markCode != 0;
  // Makes room for the mark to the right of a right-aligned text: it is drawn from 3 to 15 pixels
  // after the text's end, so 15 are set aside.
  if (marked && align == 2) box.right -= 15;
  // A number text whose widest possible form fits needs no measuring (nor
  // a clip); any other text is measured once.
  // A right-aligned text needs no measuring either: too wide, it stays
  // right-aligned and is clipped.
  D2D_SIZE_F measured{};
  const float bound = NumberTextBound(text, format, size);
  // In a box 60 wide a number with bound 45 is neither measured nor clipped. A marked text never
  // takes this path, because placing the mark needs its measured width.
  const bool surelyFits = !marked && bound >= 0 && bound < box.right - box.left;
  if (!surelyFits && (align != 2 || marked)) {
    MeasureText(text, format, measured, size);
    // A text too wide for its box is aligned right, so a long number loses its leading digits
    // rather than its last ones. Field 124 keeps its start in view instead.
    if (!look.keepsStart && measured.width >= box.right - box.left) align = 2;  // its end stays in view
  }
  if (!surelyFits) painter.PushClip(inner);
  DrawCellText(painter, text, format, box, align, colour, size);
  // Returns without PopClip because no clip was pushed in this case; the two conditions must stay
  // in step.
  if (surelyFits) return;
  if (marked) {
    // With a box from 10 to 110 and a text 40 wide, the text ends at 50 when left-aligned and at
    // 80 when centred. Right-aligned it ends at the box's edge, already moved in by 15.
    float end = box.left + measured.width;
    if (align == 2) end = box.right;
    if (align == 1) end = (box.left + box.right) / 2 + measured.width / 2;
    const D2D_RECT_F glyphBox{end + 3, inner.top + 5, end + 15, inner.bottom};
    const wchar_t glyph[2] = {GetContractMarkChar(look.markCode), 0};
    painter.DrawText(glyph, fonts.icon, glyphBox, 0, paint_.colours.mainMark);
  }
  painter.PopClip();
}

void GridControl::DrawCellText(D2dPainter& painter, const std::wstring& text, platform::gfx::TextFormat* format,
                               const D2D_RECT_F& box, int align, std::uint32_t colour, float size) {
  // Without a format or an explicit size there is nothing to key a layout by, so the painter
  // handles the text alone.
  if (!format || size <= 0) {
    painter.DrawText(text, format, box, align | 4, colour, false, false, size);
    return;
  }
  // As the painter draws a text of a given size (vertically centred, no
  // wrapping; the alignment left on the shared format), a text drawn before
  // with its layout from the cache.
  namespace gfx = platform::gfx;
  // The format is shared between cells, so these three must be set for each text and before Get: a
  // new layout copies the format as it stands at that moment.
  format->SetTextAlignment(align == 1 ? gfx::TextAlignment::Center
                           : align == 2 ? gfx::TextAlignment::Trailing
                                        : gfx::TextAlignment::Leading);
  format->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  format->SetWordWrapping(gfx::WordWrapping::NoWrap);
  if (!textLayouts_) textLayouts_ = std::make_shared<CellTextLayouts>();
  const gfx::TextLayout* layout =
      textLayouts_->Get(text, *format, size, box.right - box.left, box.bottom - box.top, align);
  if (!layout) {
    painter.DrawText(text, format, box, align | 4, colour, false, false, size);
    return;
  }
  // The colour is packed as 0xRRGGBB and drawn opaque: 0xFF8000 becomes 1.0, about 0.5 and 0.
  const gfx::SolidBrush brush(
      gfx::ColorF(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1));
  painter.target()->DrawTextLayout({box.left, box.top}, *layout, brush);
}

void GridControl::DrawLoginPrompt(D2dPainter& painter) {
  const korvane::TContractEntry* contract = GetSelectedContract();
  if (!contract) return;
  loginPromptShown_ = false;
  if (!IsDelayedCommodity(contract)) return;
  // The selection counts rows of the whole list, so the first row on the page is subtracted:
  // selected 43 with top row 40 is page row 3. If the selection is scrolled out of view, the first
  // page row stands in for it.
  int row = selectedRow_ - topRow_;
  if (row < 0 || row >= kPageRows) row = 0;
  // As soon as one cell of the row holds a value, the prompt is no longer shown.
  if (!IsPageRowEmpty(row)) return;
  loginPromptShown_ = true;
  const GridColours& colours = paint_.colours;
  const GridFonts& fonts = paint_.fonts;
  const D2D_RECT_F box = loginBoxRect_;
  painter.FillRect(box, colours.promptBack);
  painter.DrawRect(box, colours.promptFrame);
  const D2D_RECT_F title{box.left, box.top, box.right, box.top + 27};
  painter.FillRect(title, colours.promptTitleBack);
  const wchar_t glyph[2] = {wchar_t(0xE608), 0};
  painter.DrawText(glyph, fonts.promptIcon, {box.left, box.top, box.left + 26, box.top + 26}, 1 | 4,
                   colours.contrastText);
  painter.DrawText(Text(137), fonts.promptTitle, {box.left + 35, box.top, box.right - 4, box.top + 27}, 4,
                   colours.contrastText);
  const D2D_RECT_F body{box.left + 10, title.bottom + 18, box.right - 10, title.bottom + 18 + 54};
  painter.DrawText(Text(257), fonts.number, body, 0, colours.promptText, true);
  D2D_SIZE_F link{};
  MeasureText(Text(258), fonts.promptLink, link);
  // The link's rectangle is as wide as its measured text and ends 10 pixels from the box's right
  // edge, so it follows the text's length. It is set anew each time the prompt is drawn.
  loginButtonRect_ = {box.right - 10 - link.width, body.bottom, box.right - 10, body.bottom + 27};
  painter.DrawText(Text(258), fonts.promptLink, loginButtonRect_, 4, loginLinkHover_ ? 0x6300FF : 0x004964);
}

}  // namespace quoteboard

namespace quoteboard {

// Sets each column to its widest text, the title or a cell of the rows on the current page. Rows
// not on the page are not looked at, so the result depends on where the list is scrolled.
void GridControl::AutoFitColumns() {
  if (!plate_) return;
  const PaintContext paint = MakePaintContext();
  const float size = static_cast<float>(paint.rowHeight * 3 / 5 + 1);
  for (int k = 0; k < columnCount_; ++k) {
    const int f = columns_[k].FieldId;
    D2D_SIZE_F title{};
    MeasureText(HeaderText(k), paint.fonts.header, title);
    float widest = title.width;
    for (int r = 0; r < static_cast<int>(paint.rows.size()); ++r) {
      const std::wstring text = CellTextIn(paint, r, k, nullptr);
      D2D_SIZE_F measured{};
      const bool name = f == 124 || f == 121 || f == 122 || f == 123;
      MeasureText(text, name ? paint.fonts.name : paint.fonts.number, measured,
                  f == 124 ? static_cast<float>(paint.rowHeight * 3 / 5) : size);
      // The 15 leaves room for the mark beside field 124, as in PaintLook, and is added even for
      // rows without a mark.
      widest = std::max(widest, measured.width + (f == 124 ? 15 : 0));
    }
    // The widths go into the plate's own columns, matched by field id and not by position. 16 is
    // the 8 pixels of padding on either side: a widest text of 52.3 gives 53 + 16 = 69.
    for (int i = 0; i < plate_->ColumnCount; ++i)
      if (plate_->Columns[i].FieldId == f)
        plate_->Columns[i].Width = static_cast<std::uint16_t>(std::ceil(widest) + 16);
  }
  // Comes after all widths are stored in the plate. Until here the loop has read the grid's
  // columns and rows unchanged.
  RebuildPage();
  plate_->SaveQuoteFields();
  Redraw();
}

}  // namespace quoteboard
