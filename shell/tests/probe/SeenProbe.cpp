#include "SeenProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include <korvane/ClientLinkRefData.h>
#include <korvane/LangPackApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>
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

// UTF-8 on one line: a text of several lines (a message list's) as its
// non-empty lines joined by " | ", so that it cannot end the answer early.
std::string SeenUtf8(const std::wstring& text) {
  std::wstring joined;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(L"\r\n", at), text.size());
    if (end > at) joined += (joined.empty() ? L"" : L" | ") + text.substr(at, end - at);
    at = end + 1;
  }
  return platform::FromWide(joined, platform::kCodePageUtf8);
}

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

// Every text run a whole paint of the form draws whose ink's centre lies in
// `inside` (the whole form without it), as the drawing layer records them
// (in the window's pixels: brought back to DIPs); with `cutOnly`, those
// drawn cut off only. The paint records only: the texts, their boxes and
// clips are those a drawn paint has, and the window keeps what it shows.
std::string DrawnRuns(VLForm* form, const D2D_RECT_F* inside = nullptr, bool cutOnly = false) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::gfx::StartTextRunWatch(platform::gfx::WatchedPaint::RecordOnly);
  form->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  std::string out;
  for (const platform::gfx::CutTextRun& run : runs) {
    const D2D_RECT_F& r = run.ink;
    const double cx = (r.left + r.right) / 2 / scale, cy = (r.top + r.bottom) / 2 / scale;
    if ((inside != nullptr && (cx < inside->left || cx > inside->right || cy < inside->top || cy > inside->bottom)) ||
        (cutOnly && !run.cut))
      continue;
    out += (out.empty() ? "" : "\t") +
           Box(float(r.left / scale), float(r.top / scale), float((r.right - r.left) / scale),
               float((r.bottom - r.top) / scale)) +
           "=" + SeenUtf8(run.text);
  }
  return out;
}

// The box of the deepest shown control of the form at a point: "seen <verb>
// <box>", "seen <verb> none" without one.
void SayCtrlBox(VLForm* form, int x, int y, const std::string& verb) {
  VLCtrl* found = form != nullptr ? form->GetInline()->GetCtrlByFormPos(float(x), float(y)) : nullptr;
  float cx = 0, cy = 0, w = 0, h = 0;
  if (found == nullptr || !found->GetFormPos(cx, cy)) return SeenSay("seen " + verb + " none");
  found->GetSize(w, h);
  SeenSay("seen " + verb + " " + Box(cx, cy, w, h));
}

korvane::IMainShellApi* SeenShell() {
  return g_seenLoader != nullptr
             ? static_cast<korvane::IMainShellApi*>(g_seenLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
             : nullptr;
}

// The shown control of the form's tree that is the frame of that zone name
// numbered `index` (from 0, in the tree's order); null when none shows.
VLCtrl* ShownFrame(VLForm* form, const std::wstring& zone, int index = 0) {
  std::vector<VLCtrl*> all;
  CollectCtrls(form != nullptr ? form->GetInline() : nullptr, all);
  for (VLCtrl* c : all) {
    auto* frame = dynamic_cast<VLCtrlZone*>(c);
    if (frame != nullptr && c->IsVisible() && zone == frame->GetZoneName() && index-- == 0) return c;
  }
  return nullptr;
}

// The first control of QuoteBoard's published interface `Api` shown on the
// form (top to bottom, left to right).
template <class Api>
VLCtrl* ShownQuoteCtrl(VLForm* form) {
  std::vector<VLCtrl*> all;
  CollectCtrls(form != nullptr ? form->GetInline() : nullptr, all);
  VLCtrl* best = nullptr;
  float bestX = 0, bestY = 0;
  for (VLCtrl* c : all) {
    float x = 0, y = 0;
    if (dynamic_cast<Api*>(c) == nullptr || !c->IsVisible() || !c->GetFormPos(x, y)) continue;
    if (best == nullptr || y < bestY || (y == bestY && x < bestX)) best = c, bestX = x, bestY = y;
  }
  return best;
}

// The runs a whole paint of the main window draws inside the control:
// "seen <verb> ...", "seen <verb> none" without it.
void SayRunsInside(VLForm* main, VLCtrl* ctrl, const std::string& verb, bool cutOnly = false) {
  float x = 0, y = 0, w = 0, h = 0;
  if (ctrl == nullptr || !ctrl->GetFormPos(x, y)) return SeenSay("seen " + verb + " none");
  ctrl->GetSize(w, h);
  const D2D_RECT_F box{x, y, x + w, y + h};
  SeenSay("seen " + verb + " " + DrawnRuns(main, &box, cutOnly));
}

// "seen frame", "seen quotegrid" and "seen wheel": the main window's side.
bool MainWindowRun(const std::string& verb, std::istringstream& in) {
  korvane::IMainShellApi* shell = SeenShell();
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (verb == "frame" || verb == "cutframe" || verb == "framebox") {
    std::string zone;
    int index = 0;
    in >> zone >> index;
    VLCtrl* frame = main != nullptr ? ShownFrame(main, platform::ToWide(zone, platform::kCodePageUtf8), index) : nullptr;
    if (verb != "framebox") {
      SayRunsInside(main, frame, verb, verb == "cutframe");
      return true;
    }
    float x = 0, y = 0, w = 0, h = 0;
    if (frame != nullptr && frame->GetFormPos(x, y)) frame->GetSize(w, h);
    SeenSay("seen framebox " + (frame != nullptr && w > 0 ? Box(x, y, w, h) : std::string("none")));
    return true;
  }
  if (verb == "frameselected") {
    // "seen frameselected <zone> [n]": the contract the quote grid shown in
    // that frame has selected, through its published interface ("seen
    // frameselected <contract>", "-" without one, "none" without a grid).
    std::string zone;
    int index = 0;
    in >> zone >> index;
    VLCtrl* frame = main != nullptr ? ShownFrame(main, platform::ToWide(zone, platform::kCodePageUtf8), index) : nullptr;
    std::vector<VLCtrl*> inside;
    CollectCtrls(frame, inside);
    korvane::QGridCtrlApi* grid = nullptr;
    for (VLCtrl* c : inside)
      if (grid == nullptr && c->IsVisible()) grid = dynamic_cast<korvane::QGridCtrlApi*>(c);
    const korvane::TContractEntry* selected = grid != nullptr ? grid->GetSelectedContract() : nullptr;
    SeenSay("seen frameselected " +
            (grid == nullptr  ? std::string("none")
             : selected != nullptr ? std::string(selected->ContractNo, strnlen(selected->ContractNo, sizeof selected->ContractNo))
                                   : std::string("-")));
    return true;
  }
  if (verb == "quotegrid") {
    SayRunsInside(main, ShownQuoteCtrl<korvane::QGridCtrlApi>(main), verb);
    return true;
  }
  if (verb == "quotepanel") {
    SayRunsInside(main, ShownQuoteCtrl<korvane::QPanelCtrlApi>(main), verb);
    return true;
  }
  if (verb == "ctrlat") {
    int x = 0, y = 0;
    in >> x >> y;
    SayCtrlBox(main, x, y, verb);
    return true;
  }
  if (verb == "wheel") {
    int x = 0, y = 0, notches = 0;
    in >> x >> y >> notches;
    if (main == nullptr) {
      SeenSay("seen wheel none");
      return true;
    }
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    InjectInput(main, platform::window::InputEvent::Kind::MouseMove, x, y);
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::MouseWheel;
    e.window = main->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.wheelY = notches;
    platform::window::InjectEvent(e);
    SeenSay("seen wheel sent");
    return true;
  }
  return false;
}

void PressKey(VLForm* form, unsigned vkey) {
  InjectInput(form, platform::window::InputEvent::Kind::KeyDown, 0, 0, vkey);
  InjectInput(form, platform::window::InputEvent::Kind::KeyUp, 0, 0, vkey);
}

}  // namespace

VLForm* SeenShownWindow(const std::string& module, int number) { return TitledWindow(LangText(module, number), true); }
std::string SeenRunsOf(VLForm* form) { return DrawnRuns(form); }

void SeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_seenLoader = loader;
  g_seenSay = say;
}



bool SeenProbeRun(const std::string& line) {
  if (line.rfind("seen ", 0) != 0) return false;
  std::istringstream in(line.substr(5));
  std::string verb, module;
  int number = 0;
  in >> verb;
  if (MainWindowRun(verb, in)) return true;
  in >> module >> number;
  const std::wstring title = LangText(module, number);
  // "main 0" names the main window, whose caption is no LangPack text.
  korvane::IMainShellApi* shell = module == "main" ? SeenShell() : nullptr;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (verb == "text") {
    SeenSay("seen text " + (title.empty() ? std::string("-") : SeenUtf8(title)));
    return true;
  }
  if (verb == "window") {
    VLForm* form = main != nullptr ? main : TitledWindow(title, false);
    SeenSay(std::string("seen window exists ") + (form != nullptr ? "1" : "0") + " shown " +
            (form != nullptr && form->GetHwnd()->IsVisible() ? "1" : "0"));
    return true;
  }
  VLForm* form = main != nullptr ? main : TitledWindow(title, true);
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
    SayCtrlBox(form, x, y, verb);
  } else if (verb == "click") {
    in >> x >> y;
    InjectClickOf(form, x, y, 1);
    SeenSay("seen click sent");
  } else if (verb == "drag") {
    // Pressed at one point, moved in steps to the other and let go there.
    int toX = 0, toY = 0;
    in >> x >> y >> toX >> toY;
    using Kind = platform::window::InputEvent::Kind;
    InjectInput(form, Kind::MouseMove, x, y);
    InjectInput(form, Kind::MouseDown, x, y);
    for (int step = 1; step <= 8; ++step)
      InjectInput(form, Kind::MouseMove, x + (toX - x) * step / 8, y + (toY - y) * step / 8);
    InjectInput(form, Kind::MouseUp, toX, toY);
    SeenSay("seen drag sent");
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
