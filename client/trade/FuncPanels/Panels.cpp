/*
 * Holds the context, logging, palette and text helpers the dialogs share. Texts, skin and log
 * service are looked up through the one Context, and each has a fallback when its source is null.
 * Logging funnels into Write, which formats the line, finds the log service on demand and passes
 * the line to the sink, the log or stderr. The style helpers read the palette of the current skin
 * each time they are called.
 */
#include "Panels.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace funcpanels {

// Created on first use and shared by reference; access to its members is not locked here.
Context& Ctx() {
  static Context context;
  return context;
}

std::wstring Text(int id, const wchar_t* fallback) {
  ILangPack* lang = Ctx().lang;
  const wchar_t* text = lang != nullptr ? lang->GetString(id, -1) : nullptr;
  // An empty translation counts as missing. The fallback must not be null, as a wstring is built
  // from it.
  return text != nullptr && text[0] != L'\0' ? std::wstring(text) : std::wstring(fallback);
}

namespace {

std::mutex g_logLock;  // guards g_sink, g_log, g_logService
LogSink g_sink = nullptr;
ILogClient* g_logService = nullptr;
TLog* g_log = nullptr;
// Also protected by g_logLock. Stays false until a loader is present, so lines logged earlier do
// not use up the one lookup.
bool g_logLooked = false;

void Write(int level, const char* format, va_list args) {
  char line[1024];
  // Lines longer than 1023 bytes are cut here. args is consumed by this call and cannot be read
  // again.
  vsnprintf(line, sizeof line, format, args);
  // Held across the service lookup, the sink and the write. std::mutex is not recursive, so a sink
  // must not log or call SetLogSink.
  std::lock_guard<std::mutex> lock(g_logLock);
  if (!g_logLooked && Ctx().loader != nullptr) {
    // Set before the lookup, so a missing service is not searched for again on every line.
    g_logLooked = true;
    g_logService = static_cast<ILogClient*>(Ctx().loader->CreatePluginApi(kLogClientName, kLogApiVersion));
    if (g_logService != nullptr) g_log = g_logService->OpenLog(L"FuncPanels", false, false, false);
  }
  if (g_sink != nullptr) g_sink(line);
  if (g_log != nullptr) {
    // Lines are treated as UTF-8 in the program but written to the log as GBK, each with its own
    // line end.
    const std::string text = platform::FromWide(platform::ToWide(line, platform::kCodePageUtf8),
                                                platform::kCodePageGbk) + "\r\n";
    g_logService->WriteLog(g_log, kLogTagNone, level, text.data(), int(text.size()));
  } else if (g_sink == nullptr) {
    std::fprintf(stderr, "FuncPanels: %s\n", line);
  }
}

}  // namespace

void LogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(kLogInfo, format, args);
  va_end(args);
}

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(kLogError, format, args);
  va_end(args);
}

void SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_logLock);
  g_sink = sink;
}

bool OnUiThread(const char* what) {
  if (VL_IsMainThread()) return true;
  LogError("%s called off the UI thread: refused", what);
  return false;
}

D3DCOLORVALUE Rgb(std::uint32_t rgb, float alpha) {
  // Splits 0xRRGGBB into fractions: 0x2F6FE0 gives 47/255, 111/255 and 224/255, about 0.18, 0.44
  // and 0.88. The top byte is ignored, as alpha comes separately.
  return D3DCOLORVALUE{((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
}

int SkinId() {
  const int skin = Ctx().shell != nullptr ? Ctx().shell->GetSkinId() : 0;
  // Colours() uses the result as an array index, so an unknown skin must become 0.
  return skin >= 0 && skin <= 2 ? skin : 0;
}

const Palette& Colours() {
  // Filled by position: the 19 values of each skin follow the field order of Palette. Reordering
  // or inserting a field there means changing all three lists.
  static const Palette palettes[3] = {
      // light
      {Rgb(0xF5F6F8), Rgb(0xE4E7EC), Rgb(0x1F2329), Rgb(0x1F2329), Rgb(0x6B7280), Rgb(0xC9CED6), Rgb(0xFFFFFF),
       Rgb(0x1F2329), Rgb(0xFFFFFF), Rgb(0xE9EEF6), Rgb(0xD5DEEC), Rgb(0x1F2329), Rgb(0x2F6FE0), Rgb(0xFFFFFF),
       Rgb(0xD6E4FB), Rgb(0x0F1B33), Rgb(0xE0352B), Rgb(0x14A055), Rgb(0x2F6FE0)},
      // dark
      {Rgb(0x1E1F22), Rgb(0x2A2C30), Rgb(0xE6E6E6), Rgb(0xDCDCDC), Rgb(0x9AA0A6), Rgb(0x44474D), Rgb(0x141517),
       Rgb(0xE6E6E6), Rgb(0x34373C), Rgb(0x40444A), Rgb(0x4A4F56), Rgb(0xE6E6E6), Rgb(0x3D7BE8), Rgb(0xFFFFFF),
       Rgb(0x2D4A7A), Rgb(0xFFFFFF), Rgb(0xF0463C), Rgb(0x2DBE6C), Rgb(0x5B9BF0)},
      // dark blue
      {Rgb(0x101A2C), Rgb(0x172640), Rgb(0xE3EAF5), Rgb(0xD8E0EE), Rgb(0x8A9BB8), Rgb(0x2C3E5E), Rgb(0x0A1322),
       Rgb(0xE3EAF5), Rgb(0x1E3152), Rgb(0x27406A), Rgb(0x2F4C7C), Rgb(0xE3EAF5), Rgb(0x3A7BEA), Rgb(0xFFFFFF),
       Rgb(0x24477F), Rgb(0xFFFFFF), Rgb(0xF0463C), Rgb(0x2DBE6C), Rgb(0x6AA5F5)},
  };
  // The skin is asked for on every call, so a later call can return another palette; a reference
  // already taken keeps pointing at the old one.
  return palettes[SkinId()];
}

void StyleLabel(VCPanel* label, bool dim) {
  const Palette& p = Colours();
  label->SetFont(kUiFont, kUiFontSize, DWRITE_FONT_WEIGHT_NORMAL);
  label->SetBackColor(p.window, VC_STATUS_ALL);
  // Same colour as the background, so the frame does not show.
  label->SetFrameColor(p.window, VC_STATUS_ALL);
  label->SetTextColor(dim ? p.dimText : p.text, VC_STATUS_ALL);
}

void StyleButton(VCButton* button, bool accent) {
  const Palette& p = Colours();
  button->SetFont(kUiFont, kUiFontSize, DWRITE_FONT_WEIGHT_NORMAL);
  button->SetRoundRadius(3);
  if (accent) {
    // The accent button looks the same in all states, unlike the plain one below.
    button->SetBackColor(p.accent, VC_STATUS_ALL);
    button->SetFrameColor(p.accent, VC_STATUS_ALL);
    button->SetTextColor(p.accentText, VC_STATUS_ALL);
  } else {
    button->SetBackColor(p.button, VC_STATUS_NORMAL);
    button->SetBackColor(p.buttonHover, VC_STATUS_HOVER);
    button->SetBackColor(p.buttonDown, VC_STATUS_DOWN);
    button->SetBackColor(p.button, VC_STATUS_DISABLE);
    button->SetFrameColor(p.frame, VC_STATUS_ALL);
    button->SetTextColor(p.buttonText, VC_STATUS_ALL);
    // Comes after the call for all states, which would otherwise overwrite the disabled colour.
    button->SetTextColor(p.dimText, VC_STATUS_DISABLE);
  }
}

void StyleField(VCPanel* field) {
  const Palette& p = Colours();
  field->SetFont(kUiFont, kUiFontSize, DWRITE_FONT_WEIGHT_NORMAL);
  field->SetBackColor(p.field, VC_STATUS_ALL);
  field->SetFrameColor(p.frame, VC_STATUS_ALL);
  // Replaces the plain frame for the down state, so it has to follow the call for all states.
  field->SetFrameColor(p.accent, VC_STATUS_DOWN);
  field->SetTextColor(p.fieldText, VC_STATUS_ALL);
}

void StyleList(VCPanel* list) {
  StyleField(list);
}

// A sliding switch in the accent colour: the plain box draws with the
// control's frame colour, which a label-like control keeps invisible.
void StyleCheck(VCCheckBox* box) {
  StyleLabel(box);
  box->SetBoxStyle(VC_CHECKBOX_STYLE_SWITCH);
  box->SetForeColor(Colours().accent, VC_STATUS_ALL);
  box->SetForeColor(Colours().frame, VC_STATUS_DISABLE);
}

void StyleTree(VCTreeCtrl* tree) {
  StyleField(tree);
  tree->SetSelBackColor(Colours().selection);
  tree->SetSelTextColor(Colours().selectionText);
  tree->SetRowHeight(22);
}

void CopyOut(const std::wstring& text, wchar_t* out, int max) {
  if (out == nullptr || max <= 0) return;
  // max counts the terminator: with max = 5, "abcdefg" becomes "abcd", and max = 1 stores an empty
  // string. The check above keeps max - 1 from going negative before the cast.
  const size_t n = std::min(text.size(), size_t(max - 1));
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
}

void CopyOut(const std::string& text, char* out, int max) {
  if (out == nullptr || max <= 0) return;
  const size_t n = std::min(text.size(), size_t(max - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::wstring Cut(const wchar_t* text, size_t limit) {
  if (text == nullptr) return {};
  // Reads to the terminator before shortening, so the text must be terminated even when it is
  // longer than limit.
  std::wstring s(text);
  if (s.size() > limit) s.resize(limit);
  return s;
}

std::string Cut(const char* text, size_t limit) {
  if (text == nullptr) return {};
  // Looks at no more than limit bytes, so a full buffer without a terminator is acceptable here,
  // unlike in the wide version.
  return std::string(text, strnlen(text, limit));
}

}  // namespace funcpanels
