#include "IconFont.h"

#include <filesystem>

#include "Log.h"
#include "Utf8Codec.h"
#include "Utilities.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

namespace {

// -1 not loaded yet, else the result of the one load.
int g_loaded = -1;

}  // namespace

bool LoadIconFontCollection() {
  wchar_t folder[4096] = {};
  ExeDirW(folder, std::size(folder));
  return LoadIconFontCollection(folder);
}

bool LoadIconFontCollection(const std::wstring& installDir) {
  if (g_loaded >= 0) return g_loaded == 1;
  const std::string path = korvane::common::WideToUtf8String(installDir) + "/config/iconfont.ttf";
  std::error_code error;
  const bool ok = !installDir.empty() && std::filesystem::is_regular_file(path, error) &&
                  platform::gfx::AddFontFile(path);
  g_loaded = ok ? 1 : 0;
  if (!ok) AutoOrderLog().Line(("icon font " + path + " could not be loaded; glyphs draw with a substitute").c_str());
  return ok;
}

}  // namespace autoorder
