#include "LoginDeskProbe.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <sstream>
#include <vector>

#include <korvane/LangPackApi.h>
#include <korvane/LoginDeskApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCDropDown.h>
#include <korvane/vorn/VCEdit.h>
#include <korvane/vorn/VCTextPanel.h>

#include "FormPicture.h"
#include "PluginEntryPoint.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"
#include "ProbeInput.h"

namespace {

void (*g_ldSay)(const std::string&) = nullptr;
TModuleLoaderApi* g_ldLoader = nullptr;

void LdSay(const std::string& line) {
  if (g_ldSay) g_ldSay(line);
}

korvane::IAuthent* Authent() {
  return g_ldLoader != nullptr ? static_cast<korvane::IAuthent*>(
                                     g_ldLoader->CreatePluginApi(korvane::kLoginDeskName, korvane::kLoginDeskVersion))
                               : nullptr;
}

std::int64_t LdNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Says when it is first drawn: put last on a form, its first OnDraw comes
// at the end of the form's first full paint.
class PaintMarker final : public VLCtrl {
 protected:
  void OnDraw(void*, char) override {
    if (said_) return;
    said_ = true;
    LdSay("ld painted t " + std::to_string(LdNow()));
  }

 private:
  bool said_ = false;
};

void AddPaintMarker(VLForm* form) {
  auto* marker = new PaintMarker();
  form->AddInline(marker);  // the form owns it from here
  marker->SetPos(0, 0);
  marker->SetSize(1, 1);
}

VLForm* LoginForm();

// Takes a message posted before the login window opens: the window runs
// modally, and its loop hands queued messages out before its first paint.
class LoginMailbox final : public VLForm {
 public:
  static constexpr unsigned kMarkWindow = 0x7301;
  LoginMailbox() : VLForm(nullptr) {}

 protected:
  void OnUserMsg(unsigned int id, std::uint64_t, std::uint64_t) override {
    if (id != kMarkWindow) return;
    VLForm* form = LoginForm();
    if (form == nullptr) {
      LdSay("ld painted none");
      return;
    }
    AddPaintMarker(form);
  }
};

LoginMailbox* g_ldMailbox = nullptr;
VLForm* g_bareForm = nullptr;

// The form LoginDesk's entry point `name` gives (the login window's, the
// password dialog's), null without one.
VLForm* DeskForm(const char* name) {
  korvane::IAuthent* authent = Authent();
  using Fn = VLForm* (*)(korvane::IAuthent*);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, name));
  return fn != nullptr ? fn(authent) : nullptr;
}

// A window of LoginDesk's as a trader finds it on the desktop: the shown
// window titled with one of LoginDesk's texts `numbers`, read through
// LangPack. `found` gets the number of its title. Null while none shows.
VLForm* TitledForm(std::initializer_list<int> numbers, int* found) {
  if (g_ldLoader == nullptr) return nullptr;
  auto* texts = static_cast<ILangPack*>(g_ldLoader->CreatePluginApi(kLangPackName, kLangPackVersion));
  if (texts == nullptr) return nullptr;
  std::vector<std::pair<int, std::wstring>> titles;
  if (texts->SetModule(L"LoginDesk"))
    for (int number : numbers) titles.emplace_back(number, texts->GetString(number, -1));
  g_ldLoader->FreePluginApi(kLangPackName, texts);
  for (platform::window::Window* w : platform::window::AllWindows()) {
    VLForm* form = w->IsVisible() ? VL_FormOfWindow(w) : nullptr;
    if (form == nullptr) continue;
    wchar_t caption[256] = {};
    form->GetCaption(caption, 256);
    for (const auto& [number, title] : titles) {
      if (title.empty() || title != caption) continue;
      if (found != nullptr) *found = number;
      return form;
    }
  }
  return nullptr;
}

// The login window on the desktop: titled as the trade (text 21) or the
// quote login (text 62); `kind` gets "trade" or "quote".
VLForm* TitledLoginForm(std::string* kind) {
  int number = 0;
  VLForm* form = TitledForm({21, 62}, &number);
  if (form != nullptr && kind != nullptr) *kind = number == 21 ? "trade" : "quote";
  return form;
}

// The password dialog on the desktop: the menu's (text 50) or the login
// window's (text 51).
VLForm* TitledPasswordForm() { return TitledForm({50, 51}, nullptr); }

// The login window: the one LoginDesk's read-out build names, else the
// one shown on the desktop.
VLForm* LoginForm() {
  if (VLForm* form = DeskForm("LoginDeskWindowForm")) return form;
  return TitledLoginForm(nullptr);
}

// A read-out word: UTF-8, spaces as '_', "-" when empty.
std::string LdWord(const std::wstring& text) {
  std::string s = platform::FromWide(text, platform::kCodePageUtf8);
  for (char& c : s)
    if (c == ' ') c = '_';
  return s.empty() ? std::string("-") : s;
}

// The shown edits of a control tree in tree order: the texts of those that
// show their text ("|"-separated words), and a count of those that mask it,
// whose text is never read. Drop boxes (the company and site boxes) are
// listed apart, in `boxes`, by the text they show.
void ReadEdits(VLCtrl* ctrl, std::string* texts, int* masked, std::string* boxes) {
  if (ctrl == nullptr || !ctrl->IsVisible()) return;
  auto* edit = dynamic_cast<VCEdit*>(ctrl);
  if (auto* box = dynamic_cast<VCDownBox*>(ctrl); box != nullptr) {
    wchar_t text[256] = {};
    box->GetText(text, 256);
    *boxes += (boxes->empty() ? "" : "|") + LdWord(text);
  } else if (edit != nullptr) {
    if (edit->GetPasswordChar() != 0) {
      ++*masked;
    } else {
      wchar_t text[256] = {};
      edit->GetText(text, 256);
      *texts += (texts->empty() ? "" : "|") + LdWord(text);
    }
  }
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n && i < 64; ++i) ReadEdits(kids[i], texts, masked, boxes);
}

// What a form shows of itself: "size <w>x<h> edits <texts> masked <n>
// boxes <texts>".
std::string FormReading(VLForm* form) {
  unsigned w = 0, h = 0;
  form->GetSize(w, h);
  std::string texts, boxes;
  int masked = 0;
  ReadEdits(form->GetInline(), &texts, &masked, &boxes);
  return "size " + std::to_string(w) + "x" + std::to_string(h) + " edits " + (texts.empty() ? std::string("-") : texts) +
         " masked " + std::to_string(masked) + " boxes " + (boxes.empty() ? std::string("-") : boxes);
}

// The text of one of LoginDesk's read-outs, "unknown" without it.
std::string DeskState(const char* name) {
  korvane::IAuthent* authent = Authent();
  using Fn = int (*)(korvane::IAuthent*, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, name));
  std::vector<char> text(4096);
  return fn != nullptr && fn(authent, text.data(), int(text.size())) >= 0 ? text.data() : "unknown";
}

}  // namespace

void LoginDeskProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_ldLoader = loader;
  g_ldSay = say;
}

bool LoginDeskProbeRun(const std::string& line) {
  if (line.rfind("ld ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  using Kind = platform::window::InputEvent::Kind;
  if (verb == "window") {
    LdSay("ld window " + DeskState("LoginDeskWindowState"));
    return true;
  }
  if (verb == "form") {
    // The login window as the desktop and its control tree show it, with
    // any build of LoginDesk.
    std::string kind;
    VLForm* form = TitledLoginForm(&kind);
    if (form == nullptr) {
      LdSay("ld form none");
      return true;
    }
    LdSay("ld form " + kind + " " + FormReading(form));
    return true;
  }
  if (verb == "pwform") {
    VLForm* form = TitledPasswordForm();
    LdSay(form == nullptr ? std::string("ld pwform none") : "ld pwform open " + FormReading(form));
    return true;
  }
  if (verb == "accounts") {
    LdSay("ld accounts " + DeskState("LoginDeskAccountState"));
    return true;
  }
  if (verb == "reconnect") {
    LdSay("ld reconnect " + DeskState("LoginDeskReconnectState"));
    return true;
  }
  if (verb == "period") {
    // ld period <ms>: the trade button's next timer period (0: random again).
    unsigned ms = 0;
    in >> ms;
    korvane::IAuthent* authent = Authent();
    using Fn = void (*)(korvane::IAuthent*, unsigned);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, "LoginDeskSetReconnectPeriod"));
    if (fn != nullptr) fn(authent, ms);
    LdSay(fn != nullptr ? "ld period set" : "ld period none");
    return true;
  }
  auto* shell = g_ldLoader != nullptr ? static_cast<korvane::IMainShellApi*>(
                                            g_ldLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                                      : nullptr;
  if (verb == "tradeready") {
    LdSay(std::string("ld tradeready ") + (shell != nullptr && shell->CheckTradeLogin() ? "1" : "0"));
    return true;
  }
  if (verb == "show") {
    if (shell == nullptr) {
      LdSay("ld show none");
      return true;
    }
    if (g_ldMailbox == nullptr) g_ldMailbox = new LoginMailbox();
    g_ldMailbox->PostUserMsg(LoginMailbox::kMarkWindow, 0, 0);
    LdSay("ld show t " + std::to_string(LdNow()));
    shell->BroadcastCommand(nullptr, "MainShell", "ShowLoginDesk", "");
    LdSay("ld closed t " + std::to_string(LdNow()));
    return true;
  }
  if (verb == "bareform") {
    // Shown, so painted, before the answer: the answer follows "ld painted".
    const std::int64_t at = LdNow();
    if (g_bareForm == nullptr) {
      g_bareForm = new VLForm(nullptr);
      g_bareForm->SetPos(140, 100);
      g_bareForm->SetSize(650, 400);
      auto* text = new VCPanel();
      g_bareForm->AddInline(text);
      text->SetPos(159, 195);
      text->SetSize(338, 34);
      text->SetText(L"SimFront");
      AddPaintMarker(g_bareForm);
    }
    g_bareForm->Show();
    LdSay("ld bareform t " + std::to_string(at));
    return true;
  }
  if (verb == "mainmark") {
    // The main window's next full paint says "ld painted t <ns>".
    VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
    if (main == nullptr) {
      LdSay("ld mainmark none");
      return true;
    }
    AddPaintMarker(main);
    LdSay("ld mainmark 1");
    return true;
  }
  if (verb == "bareclose") {
    if (g_bareForm != nullptr) g_bareForm->Close();
    g_bareForm = nullptr;
    LdSay("ld bareclose");
    return true;
  }
  if (verb == "quote" || verb == "badge") {
    // The quote header button: a click on it, or the colour of its badge.
    korvane::IAuthent* authent = Authent();
    using Fn = int (*)(korvane::IAuthent*, int*);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, "LoginDeskQuoteTitlePoints"));
    auto* shell = g_ldLoader != nullptr ? static_cast<korvane::IMainShellApi*>(
                                              g_ldLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                                        : nullptr;
    VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
    int points[4] = {};
    if (fn == nullptr || main == nullptr || fn(authent, points) == 0) {
      LdSay("ld " + verb + " none");
      return true;
    }
    if (verb == "quote") {
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(main, kind, points[0], points[1], 0);
      LdSay("ld quote sent");
      return true;
    }
    main->Redraw();
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    const std::uint32_t argb = main->GetHwnd()->ReadPresentedPixel(int(points[2] * scale), int(points[3] * scale));
    char text[32];
    std::snprintf(text, sizeof text, "ld badge %06X", unsigned(argb & 0xFFFFFF));
    LdSay(text);
    return true;
  }
  // Input goes to the login window, or with "ld pw <verb> ..." to the
  // password dialog; "ld pw" alone reads the dialog out.
  std::string prefix = "ld ";
  VLForm* form = nullptr;
  if (verb == "pw") {
    std::string sub;
    if (!(in >> sub)) {
      LdSay("ld pw " + DeskState("LoginDeskPasswordState"));
      return true;
    }
    prefix = "ld pw ";
    verb = sub;
    form = DeskForm("LoginDeskPasswordForm");
    if (form == nullptr) form = TitledPasswordForm();
  } else {
    form = LoginForm();
  }
  if (form == nullptr) {
    LdSay(prefix + verb + " none");
    return true;
  }
  if (verb == "click") {
    int x = 0, y = 0;
    in >> x >> y;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y, 0);
  } else if (verb == "text") {
    std::string text;
    std::getline(in >> std::ws, text);
    InjectInput(form, Kind::Text, 0, 0, 0, text);
  } else if (verb == "press") {
    // A click as "click" gives it, with the time just before it.
    int x = 0, y = 0;
    in >> x >> y;
    const std::int64_t at = LdNow();
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y, 0);
    LdSay(prefix + "press t " + std::to_string(at));
    return true;
  } else if (verb == "enter") {
    const std::int64_t at = LdNow();
    InjectInput(form, Kind::KeyDown, 0, 0, 13);
    InjectInput(form, Kind::KeyUp, 0, 0, 13);
    LdSay(prefix + "enter t " + std::to_string(at));
    return true;
  } else if (verb == "key") {
    unsigned vkey = 0;
    in >> vkey;
    InjectInput(form, Kind::KeyDown, 0, 0, vkey);
    InjectInput(form, Kind::KeyUp, 0, 0, vkey);
  } else if (verb == "png") {
    // The window as presented, saved as a PNG file: "ld png 1" or 0.
    std::string path;
    in >> path;
    form->GetInline()->Redraw();
    LdSay(prefix + "png " + (SaveFormPng(form, path) ? "1" : "0"));
    return true;
  } else {
    LdSay(prefix + "unknown " + verb);
    return true;
  }
  LdSay(prefix + verb + " sent");
  return true;
}
