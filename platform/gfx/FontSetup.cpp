// Font set-up: the project's fontconfig aliases on top of the system's
// configuration, one Pango font map per thread on that configuration, and the
// wchar_t <-> UTF-8 mapping that text positions go through.
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "GfxInternal.h"

namespace platform::gfx {
namespace {

std::mutex g_setupLock;
bool g_started = false;
FcConfig* g_config = nullptr;  // guarded by g_setupLock until g_started; then read-only
std::string g_loadedConf;
// Raised by every AddFontFile; each thread's font map is told of a change
// before its next use.
std::atomic<unsigned> g_fontGeneration{0};
// The application's font files, the latest registration first (guarded by
// g_setupLock). Fontconfig takes the first of two faces that match alike,
// so the file a caller adds last must come first: an earlier file of the
// same family (another installation's copy, since removed) would shadow
// it, and a face whose file has gone draws as missing-glyph boxes.
std::vector<std::string> g_appFonts;

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The source tree's config/fonts.conf, for a program run from the build
// folder it was built in (tests, the staged installation): the nearest
// folder above the program that holds CMakeCache.txt is that build folder,
// and its CMAKE_HOME_DIRECTORY line names the sources. Looked up at run time
// rather than compiled in, so that no compile line names a folder of this
// checkout (another worktree's build of the same sources is then the same
// compile). Empty when the program runs outside a build folder.
std::string SourceTreeFontsConf(const std::string& programDir) {
  std::string dir = programDir;
  struct stat st {};
  while (!dir.empty()) {
    const std::string cache = dir + "/CMakeCache.txt";
    if (stat(cache.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::FILE* file = std::fopen(cache.c_str(), "r");
      if (!file) return {};
      static const char kKey[] = "CMAKE_HOME_DIRECTORY:INTERNAL=";
      std::string source;
      char line[4096];
      while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) continue;
        source = line + sizeof kKey - 1;
        while (!source.empty() && (source.back() == '\n' || source.back() == '\r')) source.pop_back();
        break;
      }
      std::fclose(file);
      return source.empty() ? std::string() : source + "/config/fonts.conf";
    }
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    dir.resize(slash);
  }
  return {};
}

// The first of: the caller's file, <program folder>/config/fonts.conf, the
// source tree's copy.
std::string ChooseFontsConf(const std::string& requested) {
  if (IsFile(requested)) return requested;
  if (!requested.empty()) std::fprintf(stderr, "gfx: fonts.conf not found at %s\n", requested.c_str());
  const std::string programDir = ExecutableDir();
  std::string beside = programDir + "/config/fonts.conf";
  if (IsFile(beside)) return beside;
  std::string fromSources = SourceTreeFontsConf(programDir);
  if (IsFile(fromSources)) return fromSources;
  return {};
}

struct ThreadFonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  unsigned generation = 0;
  ~ThreadFonts() {
    if (context) g_object_unref(context);
    if (map) g_object_unref(map);
  }
};

}  // namespace

bool Startup(const std::string& fontsConf) {
  std::lock_guard<std::mutex> lock(g_setupLock);
  if (g_started) return !g_loadedConf.empty();
  g_started = true;
  FcInit();
  std::string path = ChooseFontsConf(fontsConf);
  // A fresh configuration: the system's files, then ours, so our aliases are
  // seen by every match.
  FcConfig* config = FcInitLoadConfig();
  if (!config) {
    std::fprintf(stderr, "gfx: fontconfig could not load its configuration\n");
    return false;
  }
  bool loaded = false;
  if (!path.empty()) {
    loaded = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) == FcTrue;
    if (!loaded) std::fprintf(stderr, "gfx: fonts.conf could not be parsed: %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "gfx: no fonts.conf found; CJK font aliases are not available\n");
  }
  if (!FcConfigBuildFonts(config)) {
    std::fprintf(stderr, "gfx: fontconfig could not build its font list\n");
    FcConfigDestroy(config);
    return false;
  }
  g_config = config;
  if (loaded) g_loadedConf = path;
  return loaded;
}

std::string LoadedFontsConf() {
  std::lock_guard<std::mutex> lock(g_setupLock);
  return g_loadedConf;
}

bool AddFontFile(const std::string& path) {
  if (!IsFile(path)) {
    std::fprintf(stderr, "gfx: font file not found: %s\n", path.c_str());
    return false;
  }
  Startup();
  std::lock_guard<std::mutex> lock(g_setupLock);
  if (!g_config) return false;
  std::vector<std::string> files{path};
  for (const std::string& f : g_appFonts)
    if (f != path && IsFile(f)) files.push_back(f);
  FcConfigAppFontClear(g_config);
  g_appFonts.clear();
  bool added = false;
  for (const std::string& f : files) {
    if (!FcConfigAppFontAddFile(g_config, reinterpret_cast<const FcChar8*>(f.c_str()))) {
      std::fprintf(stderr, "gfx: font file could not be added: %s\n", f.c_str());
      continue;
    }
    g_appFonts.push_back(f);
    added = added || f == path;
  }
  g_fontGeneration.fetch_add(1);
  return added;
}

PangoContext* ThreadTextContext() {
  static thread_local ThreadFonts fonts;
  if (fonts.context) {
    const unsigned generation = g_fontGeneration.load();
    if (fonts.generation != generation) {
      fonts.generation = generation;
      if (g_config && PANGO_IS_FC_FONT_MAP(fonts.map)) {
        // Setting the configuration again drops every cached pattern and
        // font set, so the added faces are matched.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts.map), g_config);
        pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(fonts.map));
      }
      pango_context_changed(fonts.context);
    }
    return fonts.context;
  }
  Startup();
  fonts.generation = g_fontGeneration.load();
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) map = pango_cairo_font_map_new();
  if (g_config && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), g_config);
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
  PangoContext* context = pango_font_map_create_context(map);
  // Metrics must not depend on the scale the text is drawn at: no hinting of
  // metrics, so widths in DIPs are the same at every DPI.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  fonts.map = map;
  fonts.context = context;
  return context;
}

std::string ResolveFontFamily(std::wstring_view family, std::wstring_view sample) {
  PangoContext* context = ThreadTextContext();
  PangoFontDescription* desc = pango_font_description_new();
  std::string fam = WideToUtf8(family);
  pango_font_description_set_family(desc, fam.c_str());
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  PangoLanguage* lang = pango_language_from_string("zh-cn");
  std::string result;
  std::string text = WideToUtf8(sample);
  PangoFontset* set = pango_font_map_load_fontset(pango_context_get_font_map(context), context, desc, lang);
  if (set) {
    gunichar ch = sample.empty() ? 'A' : static_cast<gunichar>(sample.front());
    PangoFont* font = pango_fontset_get_font(set, ch);
    if (font) {
      PangoFontDescription* fd = pango_font_describe(font);
      if (const char* name = pango_font_description_get_family(fd)) result = name;
      pango_font_description_free(fd);
      g_object_unref(font);
    }
    g_object_unref(set);
  }
  pango_font_description_free(desc);
  return result;
}

// ---- wchar_t <-> UTF-8 --------------------------------------------------------

static void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

static uint32_t Scalar(wchar_t w) {
  uint32_t c = static_cast<uint32_t>(w);
  if (c == 0) return ' ';
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
}

Utf8Text ToUtf8Text(std::wstring_view text) {
  Utf8Text out;
  out.bytes.reserve(text.size() * 3);
  out.offsets.reserve(text.size() + 1);
  for (wchar_t w : text) {
    out.offsets.push_back(static_cast<int>(out.bytes.size()));
    AppendUtf8(out.bytes, Scalar(w));
  }
  out.offsets.push_back(static_cast<int>(out.bytes.size()));
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (wchar_t w : text) AppendUtf8(out, Scalar(w));
  return out;
}

int Utf8Text::ToByte(uint32_t pos) const {
  if (pos >= offsets.size()) return offsets.back();
  return offsets[pos];
}

uint32_t Utf8Text::ToPos(int byteIndex) const {
  if (byteIndex <= 0) return 0;
  // First position whose byte offset is >= byteIndex (a byte inside a
  // character maps to that character).
  auto it = std::upper_bound(offsets.begin(), offsets.end(), byteIndex);
  return static_cast<uint32_t>((it - offsets.begin()) - 1);
}

}  // namespace platform::gfx

// Third-party libraries the drawing and window layers start keep blocks that
// no pointer reaches any more, allocated once per process: fontconfig 2.14
// while parsing its configuration, libdbus (which SDL opens for the input
// method and the screen saver) in its read buffer. The leak checker of
// sanitizer builds is told so here, in the library every GUI program links,
// so that none needs a suppression file of its own. Weak: a program's own
// definition takes precedence.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
