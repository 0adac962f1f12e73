#include "SeenProbe.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include <korvane/LangPackApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornCtrl.h>
#include <korvane/VornLib.h>

#include "FormPicture.h"
#include "PlateTabs.h"
#include "ProbeInput.h"
#include "platform/Codepage.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_seenLoader = nullptr;
void (*g_seenSay)(const std::string&) = nullptr;

void SeenSay(const std::string& line) {
  if (g_seenSay != nullptr) g_seenSay(line);
}

std::string SeenUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

// LangPack's text `number` of section `module`, empty when it has none.
std::wstring LangText(const std::string& module, int number) {
  if (g_seenLoader == nullptr) return {};
  auto* texts = static_cast<ILangPack*>(g_seenLoader->CreatePluginApi(kLangPackName, kLangPackVersion));
  if (texts == nullptr) return {};
  std::wstring text;
  if (texts->SetModule(platform::ToWide(module, platform::kCodePageUtf8).c_str())) {
    const wchar_t* found = texts->GetString(number, -1);
    if (found != nullptr) text = found;
  }
  g_seenLoader->FreePluginApi(kLangPackName, texts);
  return text;
}

// The window whose title begins with the text (a window may add its
// account after it), shown ones first; null when there is none.
VLForm* TitledWindow(const std::wstring& title, bool shownOnly) {
  if (title.empty()) return nullptr;
  VLForm* hidden = nullptr;
  for (platform::window::Window* w : platform::window::AllWindows()) {
    VLForm* form = VL_FormOfWindow(w);
    if (form == nullptr) continue;
    wchar_t caption[256] = {};
    form->GetCaption(caption, 256);
    if (std::wstring(caption).rfind(title, 0) != 0) continue;
    if (w->IsVisible()) return form;
    if (hidden == nullptr) hidden = form;
  }
  return shownOnly ? nullptr : hidden;
}

std::string Box(float x, float y, float w, float h) {
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(x), int(y), int(w + 0.5f), int(h + 0.5f));
  return text;
}

// The shown edits under the form's controls, top to bottom, left to right.
std::string ShownEdits(VLForm* form) {
  std::vector<VLCtrl*> all;
  CollectCtrls(form->GetInline(), all);
  struct Found {
    float x, y, w, h;
    std::string text;
  };
  std::vector<Found> edits;
  for (VLCtrl* c : all) {
    auto* edit = dynamic_cast<VCEdit*>(c);
    Found f{};
    if (edit == nullptr || !edit->IsVisible() || !edit->GetFormPos(f.x, f.y)) continue;
    edit->GetSize(f.w, f.h);
    if (edit->GetPasswordChar() != 0) {
      f.text = "*";
    } else {
      std::vector<wchar_t> text(4096, L'\0');
      edit->GetText(text.data(), unsigned(text.size()));
      f.text = text[0] != L'\0' ? SeenUtf8(text.data()) : "-";
    }
    edits.push_back(f);
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Found& a, const Found& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::string out;
  for (const Found& f : edits) out += (out.empty() ? "" : "\t") + Box(f.x, f.y, f.w, f.h) + "=" + f.text;
  return out;
}

// Every text run a whole paint of the form draws, as the drawing layer
// records them (in the window's pixels: brought back to DIPs).
std::string DrawnRuns(VLForm* form) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::gfx::StartTextRunWatch();
  form->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  std::string out;
  for (const platform::gfx::CutTextRun& run : runs) {
    const D2D_RECT_F& r = run.ink;
    out += (out.empty() ? "" : "\t") +
           Box(float(r.left / scale), float(r.top / scale), float((r.right - r.left) / scale),
               float((r.bottom - r.top) / scale)) +
           "=" + SeenUtf8(run.text);
  }
  return out;
}

void PressKey(VLForm* form, unsigned vkey) {
  InjectInput(form, platform::window::InputEvent::Kind::KeyDown, 0, 0, vkey);
  InjectInput(form, platform::window::InputEvent::Kind::KeyUp, 0, 0, vkey);
}

}  // namespace

void SeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_seenLoader = loader;
  g_seenSay = say;
}

bool SeenProbeRun(const std::string& line) {
  if (line.rfind("seen ", 0) != 0) return false;
  std::istringstream in(line.substr(5));
  std::string verb, module;
  int number = 0;
  in >> verb >> module >> number;
  const std::wstring title = LangText(module, number);
  if (verb == "text") {
    SeenSay("seen text " + (title.empty() ? std::string("-") : SeenUtf8(title)));
    return true;
  }
  if (verb == "window") {
    VLForm* form = TitledWindow(title, false);
    SeenSay(std::string("seen window exists ") + (form != nullptr ? "1" : "0") + " shown " +
            (form != nullptr && form->GetHwnd()->IsVisible() ? "1" : "0"));
    return true;
  }
  VLForm* form = TitledWindow(title, true);
  if (form == nullptr) {
    SeenSay("seen " + verb + " none");
    return true;
  }
  int x = 0, y = 0;
  if (verb == "edits") {
    SeenSay("seen edits " + ShownEdits(form));
  } else if (verb == "runs") {
    SeenSay("seen runs " + DrawnRuns(form));
  } else if (verb == "ctrl") {
    in >> x >> y;
    VLCtrl* found = form->GetInline()->GetCtrlByFormPos(float(x), float(y));
    float cx = 0, cy = 0, w = 0, h = 0;
    if (found == nullptr || !found->GetFormPos(cx, cy)) {
      SeenSay("seen ctrl none");
      return true;
    }
    found->GetSize(w, h);
    SeenSay("seen ctrl " + Box(cx, cy, w, h));
  } else if (verb == "click") {
    in >> x >> y;
    InjectClickOf(form, x, y, 1);
    SeenSay("seen click sent");
  } else if (verb == "type") {
    int enter = 0;
    std::string text;
    in >> x >> y >> enter >> text;
    InjectClickOf(form, x, y, 1);
    PressKey(form, 0x23);  // End
    for (int i = 0; i < 40; ++i) PressKey(form, 0x08);  // Backspace
    InjectInput(form, platform::window::InputEvent::Kind::Text, 0, 0, 0, text);
    if (enter != 0) PressKey(form, 0x0D);
    SeenSay("seen type sent");
  } else if (verb == "png") {
    std::string path;
    in >> path;
    form->Redraw();
    SeenSay(std::string("seen png ") + (SaveFormPng(form, path) ? "1" : "0"));
  } else {
    SeenSay("seen unknown " + verb);
  }
  return true;
}
