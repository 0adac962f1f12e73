#include "ThemeTextFormats.h"

#include <memory>

#include "IconFont.h"
#include "Utilities.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

namespace {

namespace gfx = platform::gfx;

struct FormatRow {
  float size;
  DWRITE_FONT_WEIGHT weight;
};
constexpr FormatRow kRows[ThemeTextFormats::kCount] = {
    {9, DWRITE_FONT_WEIGHT_NORMAL},  {11, DWRITE_FONT_WEIGHT_NORMAL},    {12, DWRITE_FONT_WEIGHT_NORMAL},
    {12, DWRITE_FONT_WEIGHT_SEMI_BOLD}, {13, DWRITE_FONT_WEIGHT_NORMAL}, {13, DWRITE_FONT_WEIGHT_SEMI_BOLD},
    {14, DWRITE_FONT_WEIGHT_NORMAL}, {14, DWRITE_FONT_WEIGHT_SEMI_BOLD}, {15, DWRITE_FONT_WEIGHT_NORMAL},
    {15, DWRITE_FONT_WEIGHT_SEMI_BOLD}, {13, DWRITE_FONT_WEIGHT_NORMAL}, {14, DWRITE_FONT_WEIGHT_NORMAL},
    {15, DWRITE_FONT_WEIGHT_NORMAL}, {18, DWRITE_FONT_WEIGHT_NORMAL},    {24, DWRITE_FONT_WEIGHT_NORMAL}};

// The formats live until the process ends (windows keep pointers to them);
// only a later Build replaces and frees a set.
gfx::TextFormat* g_formats[ThemeTextFormats::kCount] = {};
bool g_initialised = false;

}  // namespace

gfx::TextFormat* ThemeTextFormats::Get(int index) {
  if (index < 0 || index >= kCount) return nullptr;
  return g_formats[index];
}

gfx::TextFormat* ThemeTextFormats::CreateTextFormat(float size, DWRITE_FONT_WEIGHT weight) {
  auto* format = new gfx::TextFormat(L"SimSun", weight, gfx::FontStyle::Normal, gfx::FontStretch::Normal, size,
                                     L"en_us");
  format->SetTrimming({gfx::TrimmingGranularity::Character, true});
  return format;
}

gfx::TextFormat* ThemeTextFormats::CreateIconFormat(float size) {
  return new gfx::TextFormat(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                             gfx::FontStretch::Normal, size, L"en-us");
}

void ThemeTextFormats::Build() {
  wchar_t folder[4096] = {};
  ExeDirW(folder, std::size(folder));
  Build(folder);
}

void ThemeTextFormats::Build(const std::wstring& installDir) {
  LoadIconFontCollection(installDir);
  gfx::TextFormat* made[kCount];
  for (int i = 0; i < kCount; ++i)
    made[i] = i < kFirstIcon ? CreateTextFormat(kRows[i].size, kRows[i].weight) : CreateIconFormat(kRows[i].size);
  for (int i = 0; i < kCount; ++i) {
    delete g_formats[i];
    g_formats[i] = made[i];
  }
  g_initialised = true;
}

void InitThemeFonts(int) {
  if (g_initialised) return;
  ThemeTextFormats::Build();
}

}  // namespace autoorder
