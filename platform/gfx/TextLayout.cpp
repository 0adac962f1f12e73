// Text formats and layouts on Pango. Text is held as wchar_t and laid out as
// UTF-8; every position that crosses the interface is mapped between
// wchar_t units and Pango's byte indexes. Alignments Pango cannot express
// (alignment inside a box wider than unwrapped text, paragraph alignment) are
// offsets (dx, dy) applied to everything the layout reports and draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GfxInternal.h"
#include "platform/gfx/TextInk.h"

namespace platform::gfx {
namespace {

// The setters cast an enum to int and test it here before storing it. max is the highest accepted
// value, not a count: with max 3, the values 0 to 3 pass, while -1 and 4 make the setter return -1
// and keep the old value.
bool ValidAlign(int v, int max) { return v >= 0 && v <= max; }

// At this limit size * PANGO_SCALE is 10,240,000, which still fits the int that Pango sizes are
// held in.
constexpr float kMaxFontSize = 10000.0f;  // DIPs

// The weight number is passed on unchanged within 100 to 1000, so 700 stays 700; numbers outside
// are pulled to the nearer end, so 50 becomes 100.
PangoWeight ToPangoWeight(DWRITE_FONT_WEIGHT w) {
  int v = std::clamp(static_cast<int>(w), 100, 1000);
  return static_cast<PangoWeight>(v);
}

PangoStyle ToPangoStyle(FontStyle s) {
  switch (s) {
    case FontStyle::Oblique: return PANGO_STYLE_OBLIQUE;
    case FontStyle::Italic: return PANGO_STYLE_ITALIC;
    default: return PANGO_STYLE_NORMAL;
  }
}

// Also counts the ideographic space (0x3000) and the no-break space (0xA0). The metrics methods
// use this to find where the visible part of a line ends.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0; }
// CR and LF count as one unit each, so a line ended by CR LF has two newline units.
bool IsNewline(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace

// ---- TextFormat ----------------------------------------------------------------

TextFormat::TextFormat(std::wstring_view family, DWRITE_FONT_WEIGHT weight, FontStyle style, FontStretch stretch,
                       float size, std::wstring_view locale)
    : impl_(std::make_unique<Impl>()) {
  impl_->family = family;
  impl_->weight = weight;
  impl_->style = style;
  impl_->stretch = stretch;
  // Zero, negative, NaN and infinite sizes become 11, and finite sizes above the limit are cut to
  // it: 20000 gives 10000, but infinity gives 11.
  impl_->size = size > 0 && std::isfinite(size) ? std::min(size, kMaxFontSize) : 11.0f;
  impl_->locale = locale;
}
TextFormat::~TextFormat() = default;
// The copy gets an Impl of its own, so changing one format never alters the other.
TextFormat::TextFormat(const TextFormat& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
TextFormat& TextFormat::operator=(const TextFormat& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}

int TextFormat::SetTextAlignment(TextAlignment a) {
  if (!ValidAlign(static_cast<int>(a), 3)) return -1;
  impl_->textAlign = a;
  return 0;
}
TextAlignment TextFormat::GetTextAlignment() const { return impl_->textAlign; }
int TextFormat::SetParagraphAlignment(ParagraphAlignment a) {
  if (!ValidAlign(static_cast<int>(a), 2)) return -1;
  impl_->paraAlign = a;
  return 0;
}
ParagraphAlignment TextFormat::GetParagraphAlignment() const { return impl_->paraAlign; }
int TextFormat::SetWordWrapping(WordWrapping w) {
  if (!ValidAlign(static_cast<int>(w), 4)) return -1;
  impl_->wrapping = w;
  return 0;
}
WordWrapping TextFormat::GetWordWrapping() const { return impl_->wrapping; }
int TextFormat::SetReadingDirection(ReadingDirection d) {
  if (!ValidAlign(static_cast<int>(d), 3)) return -1;
  impl_->reading = d;
  return 0;
}
ReadingDirection TextFormat::GetReadingDirection() const { return impl_->reading; }
int TextFormat::SetFlowDirection(FlowDirection d) {
  if (!ValidAlign(static_cast<int>(d), 3)) return -1;
  impl_->flow = d;
  return 0;
}
FlowDirection TextFormat::GetFlowDirection() const { return impl_->flow; }
int TextFormat::SetTrimming(const Trimming& t) {
  if (!ValidAlign(static_cast<int>(t.granularity), 2)) return -1;
  impl_->trimming = t;
  return 0;
}
Trimming TextFormat::GetTrimming() const { return impl_->trimming; }
const std::wstring& TextFormat::GetFontFamilyName() const { return impl_->family; }
// size counts wchar_t units including the terminator: "Arial" needs 6. A null or too small buffer
// gives -1 and is left unwritten, so a name is never cut short.
int TextFormat::GetFontFamilyName(wchar_t* buf, uint32_t size) const {
  if (!buf || size < impl_->family.size() + 1) return -1;
  std::wmemcpy(buf, impl_->family.c_str(), impl_->family.size() + 1);
  return 0;
}
float TextFormat::GetFontSize() const { return impl_->size; }
DWRITE_FONT_WEIGHT TextFormat::GetFontWeight() const { return impl_->weight; }
FontStyle TextFormat::GetFontStyle() const { return impl_->style; }
FontStretch TextFormat::GetFontStretch() const { return impl_->stretch; }
const std::wstring& TextFormat::GetLocaleName() const { return impl_->locale; }

// ---- TextLayout ------------------------------------------------------------------

TextLayout::Impl::~Impl() {
  // Both objects are made on demand, so either may still be null here: the layout by Get, the
  // attribute list by the first range setter that covers text.
  if (layout) g_object_unref(layout);
  if (attrs) pango_attr_list_unref(attrs);
}

// The measuring and hit-testing methods fetch the layout here. Setters only mark it dirty, so
// several changes in a row cost one Rebuild. dx and dy belong to the last Rebuild, so read them
// only after this call. The returned pointer stays owned by the Impl, and a later Get may release
// it.
PangoLayout* TextLayout::Impl::Get() {
  // Pango objects belong to the thread whose font map made them: a layout
  // first measured on another thread is made again on this one.
  if (layout && pango_layout_get_context(layout) != ThreadTextContext()) {
    g_object_unref(layout);
    layout = nullptr;
  }
  if (dirty || !layout) Rebuild();
  return layout;
}

// An existing layout is reused when only dirty is set, so the steps below write each property in
// both its on and off state. Setting one only when it is wanted would leave the old value behind
// after a format change.
void TextLayout::Impl::Rebuild() {
  if (!layout) layout = pango_layout_new(ThreadTextContext());
  dirty = false;
  pango_layout_set_text(layout, utf8.bytes.data(), static_cast<int>(utf8.bytes.size()));

  PangoFontDescription* desc = pango_font_description_new();
  std::string family = WideToUtf8(format.family);
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, ToPangoWeight(format.weight));
  pango_font_description_set_style(desc, ToPangoStyle(format.style));
  // An absolute size is in device units rather than points, so Pango applies no resolution
  // scaling: 12 DIPs become 12288 units.
  pango_font_description_set_absolute_size(desc, format.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);

  // The language attribute goes into a copy. Added to attrs itself, it would pile up with each
  // Rebuild.
  PangoAttrList* list = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  std::string locale = WideToUtf8(format.locale);
  // The language guides font choice and glyph variants, notably for Han characters that several
  // languages share. An empty locale means zh-cn. A new attribute spans the whole text by default,
  // so no range is set.
  PangoAttribute* lang = pango_attr_language_new(pango_language_from_string(locale.empty() ? "zh-cn" : locale.c_str()));
  pango_attr_list_insert_before(list, lang);
  pango_layout_set_attributes(layout, list);
  // The layout holds its own reference to the list, so only ours is dropped here.
  pango_attr_list_unref(list);

  const bool rtl = format.reading == ReadingDirection::RightToLeft;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  // The share of free space that goes to the left of the text block: 0 is flush left, 0.5 centred,
  // 1 flush right. It mirrors the Pango alignment chosen below and is used only when no width is
  // given to Pango.
  double factor = 0;
  switch (format.textAlign) {
    case TextAlignment::Leading: align = rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT; factor = rtl ? 1 : 0; break;
    case TextAlignment::Trailing: align = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT; factor = rtl ? 0 : 1; break;
    case TextAlignment::Center: align = PANGO_ALIGN_CENTER; factor = 0.5; break;
    case TextAlignment::Justified: align = PANGO_ALIGN_LEFT; factor = 0; break;
  }
  pango_layout_set_alignment(layout, align);
  pango_layout_set_justify(layout, format.textAlign == TextAlignment::Justified);

  // Pango counts in 1/1024 units in an int: boxes beyond a million DIPs are
  // as good as unlimited.
  constexpr double kMaxDip = 1e6;
  // The cap keeps the conversion within int: 1e6 * 1024 is about 1.02e9, below the limit of about
  // 2.15e9.
  const double boxW = std::min<double>(maxWidth, kMaxDip), boxH = std::min<double>(maxHeight, kMaxDip);
  const bool trim = format.trimming.granularity != TrimmingGranularity::None;
  const bool wrap = format.wrapping != WordWrapping::NoWrap;
  // A box width of 0 turns off wrapping and trimming below; it does not mean the narrowest
  // possible column.
  const int boxWidth = boxW > 0 ? static_cast<int>(std::lround(boxW * PANGO_SCALE)) : 0;
  // Pango can only ellipsize against a set width, hence the boxWidth test. The granularities other
  // than None are treated alike.
  pango_layout_set_ellipsize(layout, trim && boxWidth > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // A positive height lets wrapped text fill the box before the ellipsis appears. With -1, an
  // ellipsized layout keeps one line per paragraph, which is what trimming without wrapping needs.
  pango_layout_set_height(layout, trim && wrap && boxH > 0 ? static_cast<int>(boxH * PANGO_SCALE) : -1);
  bool widthSet = false;
  if ((wrap || trim) && boxWidth > 0) {
    pango_layout_set_width(layout, boxWidth);
    widthSet = true;
  } else {
    // -1 removes the limit, so lines break only where the text itself has a break.
    pango_layout_set_width(layout, -1);
  }
  // WholeWord lets a word that is too long stick out of the box, while the default mode breaks
  // inside a word once it cannot fit on a line.
  switch (format.wrapping) {
    case WordWrapping::WholeWord: pango_layout_set_wrap(layout, PANGO_WRAP_WORD); break;
    case WordWrapping::Character: pango_layout_set_wrap(layout, PANGO_WRAP_CHAR); break;
    default: pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR); break;
  }
  PangoRectangle logical;
  // Measuring must come after all the settings above, since the offsets below depend on the final
  // size.
  pango_layout_get_extents(layout, nullptr, &logical);
  // With a width set, Pango has already aligned the lines inside the box, and a second shift would
  // move them twice.
  dx = 0;
  if (!widthSet) {
    // Lines are aligned among themselves; place the block in the box.
    dx = (boxW - PangoToDip(logical.width)) * factor - PangoToDip(logical.x);
  }
  // For a box 100 high and text 40 high, Center gives dy 30 and Far 60. Text taller than the box
  // gives a negative dy: at 140, Center gives -20, so it overflows equally above and below.
  const double height = PangoToDip(logical.height);
  switch (format.paraAlign) {
    case ParagraphAlignment::Near: dy = 0; break;
    case ParagraphAlignment::Center: dy = (boxH - height) / 2; break;
    case ParagraphAlignment::Far: dy = boxH - height; break;
  }
}

TextLayout::TextLayout(std::wstring_view text, const TextFormat& format, float maxWidth, float maxHeight)
    : impl_(std::make_unique<Impl>()) {
  impl_->text = text;
  impl_->utf8 = ToUtf8Text(text);
  // The format is copied, so later changes to the caller's TextFormat do not reach this layout.
  impl_->format = format.impl();
  // NaN and infinity become 0, which lays the text out unwrapped. Alignment still works against
  // that zero box: centred text 80 wide gets dx -40, so it is centred on x = 0.
  impl_->maxWidth = std::isfinite(maxWidth) ? std::max(0.0f, maxWidth) : 0;
  impl_->maxHeight = std::isfinite(maxHeight) ? std::max(0.0f, maxHeight) : 0;
}
TextLayout::~TextLayout() = default;

const std::wstring& TextLayout::GetText() const { return impl_->text; }

int TextLayout::SetMaxWidth(float w) {
  // Written as !(w >= 0) so that NaN is refused too. Unlike the constructor, which replaces bad
  // values, this returns -1 and keeps the old width.
  if (!(w >= 0) || !std::isfinite(w)) return -1;
  impl_->maxWidth = w;
  impl_->dirty = true;
  return 0;
}
int TextLayout::SetMaxHeight(float h) {
  if (!(h >= 0) || !std::isfinite(h)) return -1;
  impl_->maxHeight = h;
  impl_->dirty = true;
  return 0;
}
float TextLayout::GetMaxWidth() const { return impl_->maxWidth; }
float TextLayout::GetMaxHeight() const { return impl_->maxHeight; }

// Defines a checked setter and its getter for one format field. The setter changes the layout's
// own format copy and marks it dirty, so the new value takes effect at the next Get.
#define KORVANE_LAYOUT_SETTER(Name, Type, field, max)           \
  int TextLayout::Set##Name(Type v) {                          \
    if (!ValidAlign(static_cast<int>(v), max)) return -1;      \
    impl_->format.field = v;                                   \
    impl_->dirty = true;                                       \
    return 0;                                                  \
  }                                                            \
  Type TextLayout::Get##Name() const { return impl_->format.field; }

// The limits repeat those in the TextFormat setters. Change both together, or a value accepted by
// one will be refused by the other.
KORVANE_LAYOUT_SETTER(TextAlignment, TextAlignment, textAlign, 3)
KORVANE_LAYOUT_SETTER(ParagraphAlignment, ParagraphAlignment, paraAlign, 2)
KORVANE_LAYOUT_SETTER(WordWrapping, WordWrapping, wrapping, 4)
KORVANE_LAYOUT_SETTER(ReadingDirection, ReadingDirection, reading, 3)
KORVANE_LAYOUT_SETTER(FlowDirection, FlowDirection, flow, 3)
#undef KORVANE_LAYOUT_SETTER

int TextLayout::SetTrimming(const Trimming& t) {
  if (!ValidAlign(static_cast<int>(t.granularity), 2)) return -1;
  impl_->format.trimming = t;
  impl_->dirty = true;
  return 0;
}
Trimming TextLayout::GetTrimming() const { return impl_->format.trimming; }

namespace {

// Adds an attribute over a wchar_t range (cut to the text); false when empty.
bool AddRangeAttr(TextLayout::Impl& impl, PangoAttribute* attr, TextRange range) {
  // Takes ownership of attr either way: an empty range destroys it, otherwise the list keeps it.
  // Callers must not touch it afterwards.
  const uint32_t n = static_cast<uint32_t>(impl.text.size());
  const uint32_t start = std::min(range.startPosition, n);
  // The sum is made in 64 bits so that a huge length meaning "to the end" cannot wrap. With start
  // 5 and length 0xFFFFFFFF, 32 bits would give 4 and the range would look empty.
  const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(start) + range.length, n));
  if (end <= start) {
    pango_attribute_destroy(attr);
    return false;
  }
  // Pango wants byte indexes: in "中a" the range at position 1 with length 1 becomes bytes 3 to 4.
  attr->start_index = static_cast<guint>(impl.utf8.ToByte(start));
  attr->end_index = static_cast<guint>(impl.utf8.ToByte(end));
  if (!impl.attrs) impl.attrs = pango_attr_list_new();
  // Unlike a plain insert, change replaces attributes of the same type where they overlap, so the
  // latest call wins over its range.
  pango_attr_list_change(impl.attrs, attr);
  impl.dirty = true;
  return true;
}

// Maps 0..1 to Pango's 16-bit channels with rounding, so 0.5 gives 32768; values outside are
// clamped first.
guint16 ColorChannel(float v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

int TextLayout::SetFontWeight(DWRITE_FONT_WEIGHT weight, TextRange range) {
  // The result is ignored here and in the setters below up to SetStrikethrough: a range that
  // covers no text counts as success and changes nothing.
  AddRangeAttr(*impl_, pango_attr_weight_new(ToPangoWeight(weight)), range);
  return 0;
}
int TextLayout::SetFontSize(float size, TextRange range) {
  if (!(size > 0) || !std::isfinite(size)) return -1;
  size = std::min(size, kMaxFontSize);
  AddRangeAttr(*impl_, pango_attr_size_new_absolute(static_cast<int>(std::lround(size * PANGO_SCALE))), range);
  return 0;
}
int TextLayout::SetFontFamilyName(std::wstring_view family, TextRange range) {
  std::string f = WideToUtf8(family);
  AddRangeAttr(*impl_, pango_attr_family_new(f.c_str()), range);
  return 0;
}
int TextLayout::SetFontStyle(FontStyle style, TextRange range) {
  AddRangeAttr(*impl_, pango_attr_style_new(ToPangoStyle(style)), range);
  return 0;
}
int TextLayout::SetUnderline(bool on, TextRange range) {
  // Switching off stores an explicit NONE rather than skipping the call, so part of an already
  // underlined range can be cleared.
  AddRangeAttr(*impl_, pango_attr_underline_new(on ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE), range);
  return 0;
}
int TextLayout::SetStrikethrough(bool on, TextRange range) {
  AddRangeAttr(*impl_, pango_attr_strikethrough_new(on), range);
  return 0;
}
int TextLayout::SetColor(const D3DCOLORVALUE& c, TextRange range) {
  // Pango keeps colour and alpha in separate attributes, so both are added over the same range,
  // the alpha only when the colour found text to cover.
  if (AddRangeAttr(*impl_, pango_attr_foreground_new(ColorChannel(c.r), ColorChannel(c.g), ColorChannel(c.b)), range)) {
    // Pango reads alpha 0 as "not set", which would draw opaque text. The minimum of 1 out of
    // 65535 keeps fully transparent colours practically invisible.
    AddRangeAttr(*impl_, pango_attr_foreground_alpha_new(std::max<guint16>(1, ColorChannel(c.a))), range);
    impl_->hasColors = true;
  }
  return 0;
}

// ---- Metrics ----------------------------------------------------------------------

int TextLayout::GetMetrics(TextMetrics& out) const {
  // Get comes first because it may rebuild the layout and with it dx and dy, which are added
  // below.
  PangoLayout* layout = impl_->Get();
  const Utf8Text& u = impl_->utf8;
  const std::wstring& text = impl_->text;
  out = TextMetrics{};
  out.layoutWidth = impl_->maxWidth;
  out.layoutHeight = impl_->maxHeight;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  out.height = static_cast<float>(PangoToDip(logical.height));
  out.top = static_cast<float>(PangoToDip(logical.y) + impl_->dy);
  out.lineCount = static_cast<uint32_t>(pango_layout_get_line_count(layout));

  // 1e30 marks "no line seen yet" and is turned into 0 when left is stored.
  double left = 1e30, widest = 0, widestAll = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle lineRect;
    pango_layout_iter_get_line_extents(it, nullptr, &lineRect);
    const double lx = PangoToDip(lineRect.x);
    left = std::min(left, lx);
    widestAll = std::max(widestAll, PangoToDip(lineRect.width));
    // The line without its trailing white space.
    uint32_t first = u.ToPos(line->start_index);
    uint32_t last = u.ToPos(line->start_index + line->length);
    while (last > first && (IsSpace(text[last - 1]) || IsNewline(text[last - 1]))) --last;
    // A line of nothing but white space adds no width here, though its full width still counts in
    // widestAll.
    if (last > first) {
      int x0 = 0, x1 = 0;
      pango_layout_line_index_to_x(line, line->start_index, FALSE, &x0);
      // TRUE asks for the trailing edge of the last visible character, so for "ab  " the width
      // ends after b. The difference is made absolute because right-to-left text starts at its
      // right end.
      pango_layout_line_index_to_x(line, u.ToByte(last - 1), TRUE, &x1);
      widest = std::max(widest, PangoToDip(std::abs(x1 - x0)));
    }
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  out.left = static_cast<float>((left > 1e29 ? 0 : left) + impl_->dx);
  out.width = static_cast<float>(widest);
  out.widthIncludingTrailingWhitespace = static_cast<float>(widestAll);
  return 0;
}

int TextLayout::GetLineMetrics(std::vector<LineMetrics>& out) const {
  PangoLayout* layout = impl_->Get();
  const Utf8Text& u = impl_->utf8;
  const std::wstring& text = impl_->text;
  out.clear();
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // Collected first and finished in a second pass, because a line's length depends on where the
  // next line starts.
  std::vector<std::pair<uint32_t, LineMetrics>> lines;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle lineRect;
    pango_layout_iter_get_line_extents(it, nullptr, &lineRect);
    LineMetrics m;
    m.height = static_cast<float>(PangoToDip(lineRect.height));
    // The iterator measures the baseline from the top of the layout, so the line's top is taken
    // off: a baseline at 35 in a line starting at 20 gives 15.
    m.baseline = static_cast<float>(PangoToDip(pango_layout_iter_get_baseline(it) - lineRect.y));
    lines.push_back({u.ToPos(line->start_index), m});
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const uint32_t start = lines[i].first;
    // Lengths run to the next line's start, so they include the line break, which Pango's own line
    // length leaves out. "ab \ncd" has lines starting at 0 and 4: the first gets length 4,
    // newlineLength 1 and trailingWhitespaceLength 2, since the white space count includes the
    // break. The last line runs to the end of the text.
    const uint32_t end = i + 1 < lines.size() ? lines[i + 1].first : n;
    LineMetrics m = lines[i].second;
    m.length = end > start ? end - start : 0;
    uint32_t p = end;
    while (p > start && IsNewline(text[p - 1])) --p;
    m.newlineLength = end - p;
    while (p > start && IsSpace(text[p - 1])) --p;
    m.trailingWhitespaceLength = end - p;
    out.push_back(m);
  }
  return 0;
}

int GetInkBounds(const TextLayout& layout, D2D_RECT_F& out) {
  // Get may rebuild the layout, so a const layout still needs a writable Impl here.
  TextLayout::Impl& impl = const_cast<TextLayout::Impl&>(layout.impl());
  PangoRectangle ink;
  pango_layout_get_extents(impl.Get(), &ink, nullptr);
  // Text without visible marks, such as spaces alone, gives an all-zero rectangle with no offsets
  // added, so callers can recognise it by its empty size.
  if (ink.width <= 0 || ink.height <= 0) {
    out = {0, 0, 0, 0};
    return 0;
  }
  const double left = PangoToDip(ink.x) + impl.dx, top = PangoToDip(ink.y) + impl.dy;
  out = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + PangoToDip(ink.width)),
         static_cast<float>(top + PangoToDip(ink.height))};
  return 0;
}

float TextLayout::DetermineMinWidth() const {
  // Works on a copy, so the narrow settings below never reach the layout used for drawing and hit
  // testing.
  PangoLayout* copy = pango_layout_copy(impl_->Get());
  pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(copy, -1);
  // Breaking between words only is essential: the default mode would split words and report little
  // more than the widest character.
  pango_layout_set_wrap(copy, PANGO_WRAP_WORD);
  // One Pango unit is 1/1024 DIP, so a break is taken wherever one is allowed, and the logical
  // width becomes that of the widest unbreakable piece.
  pango_layout_set_width(copy, 1);
  PangoRectangle logical;
  pango_layout_get_extents(copy, nullptr, &logical);
  g_object_unref(copy);
  return static_cast<float>(PangoToDip(logical.width));
}

// ---- Hit testing ------------------------------------------------------------------

namespace {

// Top and height of the line that holds a byte index, in layout coordinates.
void LineOfIndex(PangoLayout* layout, int index, double& top, double& height) {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, index, &strong, nullptr);
  top = PangoToDip(strong.y);
  height = PangoToDip(strong.height);
}

}  // namespace

int TextLayout::HitTestTextPosition(uint32_t position, bool trailingHit, float* x, float* y,
                                    HitTestMetrics* metrics) const {
  PangoLayout* layout = impl_->Get();
  const Utf8Text& u = impl_->utf8;
  const uint32_t n = static_cast<uint32_t>(impl_->text.size());
  // Positions past the end are cut to the end, which yields the caret place after the last
  // character, with zero width and length.
  const uint32_t pos = std::min(position, n);
  const int index = u.ToByte(pos);
  PangoRectangle rect;
  pango_layout_index_to_pos(layout, index, &rect);
  double top, height;
  LineOfIndex(layout, index, top, height);
  // Right-to-left clusters report a negative width.
  const double left = PangoToDip(std::min(rect.x, rect.x + rect.width));
  const double width = pos < n ? PangoToDip(std::abs(rect.width)) : 0;
  double px = PangoToDip(rect.x);
  // Adding the signed width works in both directions: a right-to-left cluster with x 100 and width
  // -10 has its leading edge at 100, its trailing edge at 90 and its left at 90.
  if (trailingHit && pos < n) px = PangoToDip(rect.x + rect.width);
  if (x) *x = static_cast<float>(px + impl_->dx);
  if (y) *y = static_cast<float>(top + impl_->dy);
  if (metrics) {
    metrics->textPosition = pos;
    metrics->length = pos < n ? 1 : 0;
    metrics->left = static_cast<float>(left + impl_->dx);
    metrics->top = static_cast<float>(top + impl_->dy);
    metrics->width = static_cast<float>(width);
    metrics->height = static_cast<float>(height);
    // Tells only the direction, 1 for right-to-left and 0 otherwise; deeper nesting levels are not
    // reported.
    metrics->bidiLevel = rect.width < 0 ? 1 : 0;
    metrics->isText = pos < n && !IsNewline(impl_->text[pos]);
    metrics->isTrimmed = false;
  }
  return 0;
}

int TextLayout::HitTestPoint(float x, float y, bool* isTrailingHit, bool* isInside, HitTestMetrics* metrics) const {
  PangoLayout* layout = impl_->Get();
  const Utf8Text& u = impl_->utf8;
  const uint32_t n = static_cast<uint32_t>(impl_->text.size());
  // Takes off the offsets that HitTestTextPosition adds, to get back to Pango's own coordinates.
  const double px = x - impl_->dx, py = y - impl_->dy;
  int index = 0, trailing = 0;
  // Clamped before scaling, because converting a double outside the int range is undefined
  // behaviour.
  const double clampedX = std::clamp(px, -1e6, 1e6), clampedY = std::clamp(py, -1e6, 1e6);
  gboolean inside = pango_layout_xy_to_index(layout, static_cast<int>(clampedX * PANGO_SCALE),
                                             static_cast<int>(clampedY * PANGO_SCALE), &index, &trailing);
  uint32_t pos = std::min(u.ToPos(index), n);
  bool trail = trailing > 0;
  if (n == 0) {
    pos = 0;
    trail = false;
  } else if (pos == n) {
    // A hit at the end of the text is reported as the trailing side of the last character, so the
    // position always names a real one: in "abc", 3 becomes 2 with trail true.
    pos = n - 1;
    trail = true;
  }
  if (isTrailingHit) *isTrailingHit = trail;
  if (isInside) *isInside = inside && n > 0;
  // The metrics describe the hit character itself, so the trailing flag is not passed on.
  if (metrics) HitTestTextPosition(pos, false, nullptr, nullptr, metrics);
  return 0;
}

int TextLayout::HitTestTextRange(uint32_t position, uint32_t length, float originX, float originY,
                                 std::vector<HitTestMetrics>& out) const {
  out.clear();
  PangoLayout* layout = impl_->Get();
  const Utf8Text& u = impl_->utf8;
  const uint32_t n = static_cast<uint32_t>(impl_->text.size());
  const uint32_t start = std::min(position, n);
  const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(start) + length, n));
  if (end <= start) return 0;
  const int startByte = u.ToByte(start), endByte = u.ToByte(end);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    const int ls = line->start_index, le = line->start_index + line->length;
    // Cut to this line's bytes: for indexes beyond a line, Pango would stretch the ranges to the
    // edge of the layout.
    const int s = std::max(ls, startByte), e = std::min(le, endByte);
    // In a do-while loop, continue jumps to the condition, so the iterator still advances to the
    // next line.
    if (s >= e) continue;
    PangoRectangle lineRect;
    pango_layout_iter_get_line_extents(it, nullptr, &lineRect);
    int* ranges = nullptr;
    int count = 0;
    // Mixed left-to-right and right-to-left text can split one logical range into several visual
    // pieces. Pango returns them as start and end pairs in an array that must be freed with
    // g_free.
    pango_layout_line_get_x_ranges(line, s, e, &ranges, &count);
    for (int i = 0; i < count; ++i) {
      HitTestMetrics m;
      // Pieces from the same line share this position and length and differ only in left and
      // width, so adding up the lengths may count text twice.
      m.textPosition = u.ToPos(s);
      m.length = u.ToPos(e) - u.ToPos(s);
      m.left = static_cast<float>(PangoToDip(ranges[2 * i]) + impl_->dx + originX);
      m.top = static_cast<float>(PangoToDip(lineRect.y) + impl_->dy + originY);
      m.width = static_cast<float>(PangoToDip(ranges[2 * i + 1] - ranges[2 * i]));
      m.height = static_cast<float>(PangoToDip(lineRect.height));
      m.isText = true;
      out.push_back(m);
    }
    g_free(ranges);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return 0;
}

}  // namespace platform::gfx
