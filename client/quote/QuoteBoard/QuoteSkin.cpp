/*
 * Holds the dark and light colour sets and turns the active one into a flat palette that painters
 * read by slot number, along with a table of text formats read by index. Sets come from the skin
 * file or the built-in defaults; ApplyActive then asks MainShell which skin is on and rebuilds the
 * palette through Apply. A change to a set therefore shows in the palette after the next
 * ApplyActive, and reaches the disk through Save. The context's MainShell and FuncPanels pointers
 * must be filled in before Init. A small loader for embedded PNG images stands at the end.
 */
#include "QuoteSkin.h"

#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "SkinFile.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

using korvane::QuoteColourSet;
namespace gfx = platform::gfx;

// Palette slots fed from the active set: slot -> byte offset in the set.
struct SetSlot {
  // The offset counts bytes from the start of QuoteColourSet, so a change to that struct's layout
  // needs these numbers checked: {18, 40} fills slot 18 from bytes 40 to 43.
  int slot;
  int offset;
};
constexpr SetSlot kSetSlots[] = {
    {18, 40},  {21, 36},  {22, 4},   {23, 8},   {24, 0},   {26, 12},  {27, 16},  {28, 20},  {29, 24},
    {32, 44},  {33, 48},  {41, 52},  {44, 56},  {49, 60},  {50, 64},  {51, 204}, {52, 208}, {71, 68},
    {73, 92},  {74, 88},  {75, 72},  {78, 100}, {83, 84},  {84, 104}, {109, 168}, {110, 172}, {111, 176},
    {112, 180}, {113, 184}, {114, 192}, {115, 196}, {116, 200}, {117, 188}, {118, 220}, {119, 96},
};

// Constant slots: {slot, dark, light}.
struct ConstSlot {
  int slot;
  std::uint32_t dark;
  std::uint32_t light;
};
// Slots 0 to 134 are each filled by exactly one step of Apply: this table, kSetSlots, the 15 list
// colours at 88 to 102, or the rise and fall pairs at 19, 20, 65 to 68, 81 and 82. A new slot
// belongs in one of them, and palette_ must have room for it.
constexpr ConstSlot kConstSlots[] = {
    {0, 0xE6E8EC, 0xFFFFFF},   {1, 0x404353, 0x8767A5},   {2, 0xFFFFFF, 0xFFFFFF},   {3, 0x23262A, 0xE3E6E9},
    {4, 0x181A1D, 0xFAFAFA},   {5, 0x2A2F37, 0xFFFFFF},   {6, 0x474E5B, 0xBBBBBB},   {7, 0xDBDBDB, 0x333333},
    {8, 0x707186, 0x8767A5},   {9, 0x707186, 0x8767A5},   {10, 0x0F0F12, 0xCECECE},  {11, 0xBFBFBF, 0x333333},
    {12, 0xBFBFBF, 0x333333},  {13, 0xFE741B, 0x333333},  {14, 0xFE741B, 0xFFFFFF},  {15, 0x23262A, 0xFAFAFA},
    {16, 0x23262A, 0x8767A5},  {17, 0x474E5B, 0x8767A5},  {25, 0x282828, 0xE6E6E6},  {30, 0xE1E1E1, 0xE1E1E1},
    {31, 0x3B3C46, 0xD8D8D8},  {34, 0x18191E, 0xE3E6E9},  {35, 0x1E1E1E, 0xECEDF9},  {36, 0x9B9B9B, 0x9B9B9B},
    {37, 0xF4F4F4, 0xF4F4F4},  {38, 0xFFFFFF, 0xFFFFFF},  {39, 0xD8D8D8, 0xDCDCDC},  {40, 0x282828, 0x282828},
    {42, 0x181A1D, 0xF4F4F4},  {43, 0x090909, 0xDCDCDC},  {45, 0xBBBBBB, 0x525252},  {46, 0xDBDBDB, 0x333333},
    {47, 0xDCDC0A, 0x000096},  {48, 0x333333, 0x333333},  {53, 0x181A1D, 0xE8E8E8},  {54, 0x787878, 0x787878},
    {55, 0x4F1A1B, 0xFFE1E1},  {56, 0x0A3A48, 0xC8EDCE},  {57, 0x3E444E, 0xE8E8E8},  {58, 0xAFAFAF, 0xAFAFAF},
    {59, 0x333333, 0xEBEBEB},  {60, 0xAFAFAF, 0xAFAFAF},  {61, 0x080808, 0x8767A5},  {62, 0xFFFFFF, 0xFFFFFF},
    {63, 0x2B2B2B, 0xDCDCDC},  {64, 0x393A4A, 0xBBBBBB},  {69, 0x2190DF, 0x2190DF},  {70, 0xF57423, 0xF57423},
    {72, 0x181A1D, 0xF4F4F4},  {76, 0x787878, 0x787878},  {77, 0x787878, 0x787878},  {79, 0xFF00FF, 0xFF00FF},
    {80, 0xFFFFFF, 0x000000},  {85, 0x0096E1, 0x0096E1},  {86, 0xAFAFAF, 0xAFAFAF},  {87, 0xFDB927, 0xFDB927},
    {103, 0x808080, 0x808080}, {104, 0x0060FF, 0x0060FF}, {105, 0xFF6060, 0xFF6060}, {106, 0xBE140A, 0xBE140A},
    {107, 0x0C6CB5, 0x0C6CB5}, {108, 0xDCDC0A, 0x8C5EB8}, {120, 0xA4A4A4, 0xA4A4A4}, {121, 0x282828, 0x333333},
    {122, 0xBEC0CB, 0xE3E6E9}, {123, 0x404353, 0x8C5EB8}, {124, 0x404040, 0xC8C8C8}, {125, 0x191919, 0xF1F1F1},
    {126, 0x787878, 0x787878}, {127, 0x080808, 0xFFFFFF}, {128, 0x080808, 0x080808}, {129, 0x525252, 0x525252},
    {130, 0x67697B, 0xFDB927}, {131, 0xFFFFFF, 0x333333}, {132, 0x525252, 0xE2A218}, {133, 0xDCDCDC, 0xDCDCDC},
    {134, 0x1D2B45, 0xD9E6F7},  // the charts' highlighted statistics range
};

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. Nothing
// checks the range: offset + 4 must stay within the set.
std::uint32_t SetField(const QuoteColourSet& set, int offset) {
  std::uint32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&set) + offset, sizeof(v));
  return v;
}

// The text-format table: font (null: FuncPanels' shared format), weight
// (0: GetTextFormat by size), size, locale, ellipsis trimming.
struct FormatSpec {
  const wchar_t* family;
  int weight;
  float size;
  const wchar_t* locale;
  bool ellipsis;
};
// A row's position is the index passed to Format, so inserting or moving a row changes the fonts
// of existing callers. The menu, for example, uses 3 (SimSun, size 13) and 27 (FuncPanels' format
// of size 10).
constexpr FormatSpec kFormats[kTextFormats] = {
    {L"SimSun", 400, 14, L"zh-CN", true},  {nullptr, 400, 17, nullptr, false},
    {nullptr, 800, 17, nullptr, false},    {L"SimSun", 400, 13, L"zh-CN", false},
    {L"SimSun", 400, 15, L"zh-CN", true},  {L"SimSun", 800, 15, L"zh-CN", false},
    {L"SimSun", 800, 16, L"en-us", false}, {L"SimSun", 400, 16, L"en-us", false},
    {L"SimSun", 400, 13, L"en-us", false}, {nullptr, 800, 18, nullptr, false},
    {nullptr, 200, 18, nullptr, false},    {nullptr, 800, 14, nullptr, false},
    {L"SimSun", 400, 13, L"en-us", false}, {L"Microsoft Yahei", 800, 15, L"en-us", false},
    {L"Microsoft Yahei", 400, 13, L"en-us", false}, {nullptr, 400, 13, nullptr, false},
    {nullptr, 800, 14, nullptr, false},    {nullptr, 0, 16, nullptr, false},
    {nullptr, 0, 15, nullptr, false},      {nullptr, 0, 14, nullptr, false},
    {L"SimSun", 800, 15, L"en-us", true},  {L"SimSun", 400, 15, L"en-us", false},
    {L"SimSun", 800, 13, L"en-us", false}, {nullptr, 400, 14, nullptr, false},
    {L"SimSun", 400, 14, L"en-us", false}, {L"SimSun", 400, 19, L"en-us", false},
    {nullptr, 0, 19, nullptr, false},      {nullptr, 0, 10, nullptr, false},
    {nullptr, 800, 20, nullptr, false},    {nullptr, 400, 18, nullptr, false},
};

bool MainShellDark() {
  korvane::IMainShellApi* shell = Context().mainShell;
  // Without MainShell the answer is false, so the light skin applies.
  return shell && shell->GetSkinId() != 0;
}

}  // namespace

QuoteSkinConfig& QuoteSkinConfig::Instance() {
  static QuoteSkinConfig* skin = new QuoteSkinConfig();  // lives with the library
  return *skin;
}

const QuoteColourSet& QuoteSkinConfig::DarkDefaults() {
  static const QuoteColourSet set = korvane::common::DefaultSkinSet(true);
  return set;
}

const QuoteColourSet& QuoteSkinConfig::LightDefaults() {
  static const QuoteColourSet set = korvane::common::DefaultSkinSet(false);
  return set;
}

std::string QuoteSkinConfig::FilePath() {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.QuoteSkinConfig.pri";
}

// The order matters: Apply reads dark_ and light_, which SetDefaults fills. MakeTextFormats takes
// FuncPanels from the context, which StartBoard has fetched by then.
void QuoteSkinConfig::Init() {
  SetDefaults();
  ApplyActive();
  MakeTextFormats();
}

// The saved skin file comes first; the built-in sets replace both members when Load fails. Calling
// this again drops changes to the sets that were not saved.
void QuoteSkinConfig::SetDefaults() {
  if (!Load()) {
    dark_ = DarkDefaults();
    light_ = LightDefaults();
  }
}

bool QuoteSkinConfig::Load() {
  return korvane::common::ReadSkinFile(FilePath(), dark_, light_, DarkDefaults(), LightDefaults());
}

// A failed write is logged and returned as false; the sets in memory keep their values.
bool QuoteSkinConfig::Save() {
  if (korvane::common::WriteSkinFile(FilePath(), dark_, light_)) return true;
  Log("skin file could not be written: %s", FilePath().c_str());
  return false;
}

bool QuoteSkinConfig::IsDarkActive() const { return MainShellDark(); }

void QuoteSkinConfig::ApplyActive() {
  if (MainShellDark())
    ApplyDarkColours();
  else
    ApplyLightColours();
}

void QuoteSkinConfig::ApplyDarkColours() { Apply(dark_, true); }
void QuoteSkinConfig::ApplyLightColours() { Apply(light_, false); }

void QuoteSkinConfig::Apply(const QuoteColourSet& set, bool dark) {
  for (const ConstSlot& c : kConstSlots) palette_[c.slot] = dark ? c.dark : c.light;
  for (const SetSlot& s : kSetSlots) palette_[s.slot] = SetField(set, s.offset);
  // List colours 0 to 14 go to slots 88 to 102.
  for (int i = 0; i < 15; ++i) palette_[88 + i] = set.ColourList[i];
  // Rise and fall: as listed when MainShell's option 3 reads 0, exchanged
  // otherwise (and without MainShell).
  korvane::IMainShellApi* shell = Context().mainShell;
  // One flag steers all four pairs below, so lines, texts and backgrounds change sides together.
  // In the dark skin, slot 65 is 0x431616 when option 3 reads 0 and 0x08313D otherwise.
  const bool asListed = shell && shell->GetOption(3) == 0;
  const std::uint32_t up = SetField(set, 28), down = SetField(set, 32);
  palette_[19] = asListed ? up : down;
  palette_[20] = asListed ? down : up;
  const std::uint32_t rise = SetField(set, 76), fall = SetField(set, 80);
  palette_[81] = asListed ? rise : fall;
  palette_[82] = asListed ? fall : rise;
  // These backgrounds depend on the skin, whereas the pair for slots 67 and 68 is the same in
  // both.
  const std::uint32_t bgUp = dark ? 0x431616 : 0xF9C1C2, bgDown = dark ? 0x08313D : 0x0BA34D;
  palette_[65] = asListed ? bgUp : bgDown;
  palette_[66] = asListed ? bgDown : bgUp;
  palette_[67] = asListed ? 0xFF3C38 : 0x0BA325;
  palette_[68] = asListed ? 0x0BA325 : 0xFF3C38;
  opacity_ = dark ? 1.0 : 0.4;
  sizeSetting_ = set.SizeSetting;
  switches_[0] = set.Switches[0];
  switches_[1] = set.Switches[1];
  switches_[2] = set.Switches[2];
  // Fixed at 1; the other three switches come from the set.
  switches_[3] = 1;
  drawToolWidth_ = set.DrawToolWidth;
  drawToolLineType_ = set.DrawToolLineType;
  drawToolSwitch_ = set.DrawToolSwitch;
}

// Copies the whole active set as stored, without the constant slots and before any exchange of
// rise and fall. A null out is ignored.
void QuoteSkinConfig::GetColourSet(QuoteColourSet* out) const {
  if (out) *out = MainShellDark() ? dark_ : light_;
}

// Returns null for an index outside the table, and also for a FuncPanels format when that plug-in
// was not there at Init, so callers must expect null.
platform::gfx::TextFormat* QuoteSkinConfig::Format(int index) const {
  return index >= 0 && index < kTextFormats ? formats_[index] : nullptr;
}

void QuoteSkinConfig::MakeTextFormats() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  for (int i = 0; i < kTextFormats; ++i) {
    const FormatSpec& f = kFormats[i];
    // Formats with a family are created and owned here; formats_ holds plain pointers to them
    // beside those obtained from FuncPanels, which ownFormats_ does not own.
    if (f.family) {
      ownFormats_[i] = std::make_unique<gfx::TextFormat>(f.family, static_cast<DWRITE_FONT_WEIGHT>(f.weight),
                                                         gfx::FontStyle::Normal, gfx::FontStretch::Normal, f.size,
                                                         f.locale);
      formats_[i] = ownFormats_[i].get();
    } else if (panels) {
      // Weight 0 picks the call that takes a size alone: row 17 asks for GetTextFormat(16), row 1
      // for GetTextFormatEx(400, 17).
      formats_[i] = f.weight == 0 ? panels->GetTextFormat(f.size) : panels->GetTextFormatEx(f.weight, f.size);
    } else {
      formats_[i] = nullptr;
    }
  }
  // The rows marked ellipsis in kFormats, listed by index, so moving a row means changing this
  // list too. All three name a family and are thus this object's own; trimming set on a format
  // from FuncPanels could affect its other users.
  for (int i : {20, 4, 0}) {
    if (formats_[i]) formats_[i]->SetTrimming(gfx::Trimming{gfx::TrimmingGranularity::Character, true});
  }
}

// Writes the live values and both sets, since the next Apply copies width and line type back from
// whichever set is active. The file is not touched: the caller has to use Save to keep the values.
void QuoteSkinConfig::SetDrawToolValues(int width, std::uint32_t colour, int lineType) {
  drawToolWidth_ = width;
  drawToolLineType_ = lineType;
  palette_[118] = colour;
  for (QuoteColourSet* set : {&dark_, &light_}) {
    set->DrawToolWidth = width;
    set->DrawToolLineType = lineType;
    set->Colours2[13] = colour;
  }
}

}  // namespace quoteboard

#include "EmbeddedResource.h"

namespace quoteboard {

// Returns null when no embedded resource has this number, so the caller must check before drawing.
std::unique_ptr<platform::gfx::Bitmap> LoadPngResource(platform::gfx::RenderTarget&, int resource) {
  const EmbeddedResource* png = FindEmbeddedResource(resource);
  if (!png) return nullptr;
  return platform::gfx::Bitmap::FromPng(png->data, png->size);
}

}  // namespace quoteboard
