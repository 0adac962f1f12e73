// FuncPanels' own plumbing: the plug-in's context (loader, texts, MainShell,
// log, settings file), the palette that follows MainShell's skin, and the
// small helpers every dialog of this folder uses.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/VornCtrl.h"
#include "platform/WinTypes.h"

class TModuleLoaderApi;
class ILangPack;
namespace korvane {
class IMainShellApi;
class IQuickData;
}

namespace funcpanels {

// Set by the plug-in entry (tests set what they need). Every member may be
// null; the dialogs then use English texts, the light palette and no log
// service.
struct Context {
  TModuleLoaderApi* loader = nullptr;
  ILangPack* lang = nullptr;
  korvane::IMainShellApi* shell = nullptr;
  // MacroKeys, fetched through the loader at first use unless set.
  korvane::IQuickData* macros = nullptr;
  std::string installDir;    // the installation root, no trailing '/'
  std::string settingsPath;  // config/FuncPanels/FuncPanels.pri
};
Context& Ctx();

// Text `id` of the "FuncPanels" section; the fallback when missing.
std::wstring Text(int id, const wchar_t* fallback);

// The plug-in's log (log/FuncPanels.log through LogClient when present).
// Tests may watch every line through the sink.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
using LogSink = void (*)(const std::string& line);
void SetLogSink(LogSink sink);

// Refuses (false, one log line naming `what`) a call made off the UI thread.
bool OnUiThread(const char* what);

// The dialog palette of MainShell's skin (0 light, 1 dark, 2 dark blue).
struct Palette {
  D3DCOLORVALUE window, title, titleText, text, dimText, frame, field, fieldText;
  D3DCOLORVALUE button, buttonHover, buttonDown, buttonText, accent, accentText;
  D3DCOLORVALUE selection, selectionText, buy, sell, link;
};
const Palette& Colours();
int SkinId();
D3DCOLORVALUE Rgb(std::uint32_t rgb, float alpha = 1.f);

inline constexpr const wchar_t* kUiFont = L"Microsoft Yahei";
inline constexpr float kUiFontSize = 12.f;

// Styles a ready-made control with the palette: plain text, a push button
// (accent: the default button), an edit field, a list or tree.
void StyleLabel(VCPanel* label, bool dim = false);
void StyleButton(VCButton* button, bool accent);
void StyleField(VCPanel* field);
void StyleList(VCPanel* list);
void StyleCheck(VCCheckBox* box);
void StyleTree(VCTreeCtrl* tree);

// Copies at most max - 1 characters of a wide text and a terminator (nothing
// for a null or zero-sized buffer).
void CopyOut(const std::wstring& text, wchar_t* out, int max);
// Copies a narrow text into a char buffer the same way.
void CopyOut(const std::string& text, char* out, int max);
// A wide text cut to at most `limit` characters (null gives "").
std::wstring Cut(const wchar_t* text, size_t limit);
std::string Cut(const char* text, size_t limit);

}  // namespace funcpanels
