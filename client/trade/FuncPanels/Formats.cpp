/*
 * Hands out shared text formats, cached by size for the icon font and by weight and size for the
 * UI font. Both lookups refuse out-of-range arguments, then take one lock and find or create the
 * entry, so equal arguments give the same pointer. The tables keep the objects; a caller that
 * deleted one would leave the others with a dangling pointer.
 */
#include <map>
#include <memory>
#include <mutex>

#include "Factory.h"
#include "Panels.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

std::mutex g_formatsLock;  // guards the tables and g_fontLoaded
bool g_fontLoaded = false;

// Kept for the process: callers hold the pointers until they unload, and
// some after (QuantDesk keeps five for the life of the process).
auto& IconFormats() { return *new std::map<float, gfx::TextFormat*>(); }
auto& UiFormats() { return *new std::map<std::pair<int, float>, gfx::TextFormat*>(); }

}  // namespace

gfx::TextFormat* IconFormat(float size) {
  // Phrased as a negated range test so that NaN is refused too; as a key it would break the map's
  // ordering.
  if (!(size > 0 && size < 1000)) return nullptr;
  std::lock_guard<std::mutex> lock(g_formatsLock);
  if (!g_fontLoaded) {
    // Set before the attempt, so a font that fails to load is logged once and not tried again.
    g_fontLoaded = true;
    const std::string path = Ctx().installDir + "/config/iconfont.ttf";
    if (!gfx::AddFontFile(path)) LogError("the icon font %s could not be loaded", path.c_str());
  }
  // IconFormats() builds a new map on each call; the static reference runs it once and keeps that
  // map.
  static auto& table = IconFormats();
  gfx::TextFormat*& slot = table[size];
  if (slot == nullptr)
    slot = new gfx::TextFormat(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                               gfx::FontStretch::Normal, size, L"en-us");
  return slot;
}

gfx::TextFormat* UiFormat(int weight, float size) {
  if (!(size > 0 && size < 1000) || weight < 1 || weight > 999) return nullptr;
  std::lock_guard<std::mutex> lock(g_formatsLock);
  static auto& table = UiFormats();
  gfx::TextFormat*& slot = table[{weight, size}];
  if (slot == nullptr)
    slot = new gfx::TextFormat(kUiFont, static_cast<DWRITE_FONT_WEIGHT>(weight), gfx::FontStyle::Normal,
                               gfx::FontStretch::Normal, size, L"zh-CN");
  return slot;
}

}  // namespace funcpanels
