// "ct seekpage": a price-seek page borrowed with CreatePriceSeekPage(0), put
// on a form of the probe's own at (2, 30) with 746 x 318 (as AutoOrder
// places it) and shown: "ct seekpage 1" (0 without ClickTrader).
// "ct seektype <text>": a click on the page's interval box (235, 20, 80 x 25)
// and the text, injected as the platform layer gives them: "ct seektype sent".
// "ct seekhide": the page hidden, which saves what changed: "ct seekhide";
// "ct seekshow": shown again: "ct seekshow".
// "ct askblock4": ClientLink asks the server for block 4: "ct askblock4 <result>".
// Block 4 as ClientLink reports it (its reader thread):
// "ct block4 way <offset 0, u16> space <offset 2, u32>".
// "ct page <command>": ClickTrader's parameter page driven by the entry
// point `ClickTraderPageDrive` of the chain tests' build of ClickTrader
// ("ct page done", "ct page none" without it, as with the shipped build).
// "ct asklist <type>": ClientLink asks the server for configuration list
// 1, 2 or 5: "ct asklist <result>". The list as ClientLink reports it (its
// reader thread): "ct list <type> <key>:<first>:<second> ..." in its order;
// list 5 as "<group>:<default account>:<member account>,..." per group.
// "ct self <command>": the self-defined order pages driven by the chain
// build's entry point `ClickTraderSelfOrderDrive` ("ct self <answer>", "ct
// self none" without it).
// "ct strategy <command>": the strategy order panels driven by the chain
// build's entry point `ClickTraderStrategyDrive` ("ct strategy <answer>";
// "none" without it).
// "ct panel <command>": the three-button click panel driven by the chain
// build's entry point `ClickTraderPanelDrive` ("ct panel <answer>", "ct
// panel none" without it). "ct panelclick <x> <y>": a click at the panel form's point
// (the buy button's middle "ct panel open" answered), injected as the
// platform layer gives it: "ct panelclick t <steady clock ns before the
// injection>". "ct button open": a plain VCButton of the panel's buy button
// size on a form of the probe's own: "ct button <x> <y>" (its middle);
// "ct buttonclick": a click on it, injected the same way: "ct buttonclick t
// <ns>", then, from its click handler, "ct buttonclicked t <ns>".
// "ct windowpng <path>": the click-order window saved as a PNG file.
// "ct window <command>": the click-order window driven by the chain build's
// entry point `ClickTraderWindowDrive` ("ct window <answer>", "ct window
// none" without it).
#include "ClickTraderProbe.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <korvane/ClickTraderApi.h>
#include <korvane/ClientLinkApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornCtrl.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>
#include <korvane/vorn/VCTextPanel.h>

#include "PluginEntryPoint.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"
#include "FormPicture.h"
#include "ProbeInput.h"

namespace {

void (*g_ctSay)(const std::string&) = nullptr;
TModuleLoaderApi* g_ctLoader = nullptr;
korvane::IClientLink* g_ctLink = nullptr;
VLForm* g_seekForm = nullptr;
VLCtrl* g_seekPage = nullptr;

void CtSay(const std::string& line) {
  if (g_ctSay) g_ctSay(line);
}

// An entry point of ClickTrader's library; null without it.
void* CtEntry(const char* name) {
  static void* clickTrader = g_ctLoader != nullptr ? g_ctLoader->CreatePluginApi(korvane::kClickTraderName,
                                                                                 korvane::kClickTraderVersion)
                                                   : nullptr;
  return PluginEntryPoint(clickTrader, name);
}

std::int64_t CtNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The plain button beside the click panel: its click handler says when it ran.
class PlainButtonProbe final : public VCCallback {
 public:
  void OnClick(void*, unsigned short, int, int) { CtSay("ct buttonclicked t " + std::to_string(CtNow())); }
  VLForm* form = nullptr;
  VCButton* button = nullptr;
} g_plainButton;

// Injects a click (move, press, release) at a form point; the steady clock
// just before it.
std::int64_t ClickAt(VLForm* form, int x, int y) {
  using Kind = platform::window::InputEvent::Kind;
  const std::int64_t at = CtNow();
  for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y);
  return at;
}

// The first shown button of that caption under a control.
VCButton* ShownButtonOf(VLCtrl* ctrl, const std::string& caption) {
  if (ctrl == nullptr) return nullptr;
  if (auto* button = dynamic_cast<VCButton*>(ctrl); button != nullptr && button->IsVisible()) {
    wchar_t text[256] = {};
    button->GetText(text, 256);
    if (platform::FromWide(text, platform::kCodePageUtf8) == caption) return button;
  }
  VLCtrl* kids[128];
  const int n = ctrl->GetChildCtrls(kids, 128);
  for (int i = 0; i < n; ++i)
    if (VCButton* found = ShownButtonOf(kids[i], caption)) return found;
  return nullptr;
}

class BlockReports : public korvane::IConfigSpi {
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override {
    if (type != 4 || block == nullptr) return;
    std::uint16_t way = 0;
    std::uint32_t space = 0;
    std::memcpy(&way, block, sizeof way);
    std::memcpy(&space, static_cast<const char*>(block) + 2, sizeof space);
    CtSay("ct block4 way " + std::to_string(way) + " space " + std::to_string(space));
  }
  void OnConfigList(std::uint8_t type) override {
    if (type == 5) return ReportGroups();
    if ((type != 1 && type != 2) || g_ctLink == nullptr) return;
    // Both rows begin with the key (101 bytes) and two 32-bit numbers.
    const std::size_t rowSize = korvane::kConfigRowSize[type];
    const int count = g_ctLink->GetConfigListCount(type);
    std::vector<char> rows(rowSize * std::size_t(count > 0 ? count : 0) + 1);
    const int n = count > 0 ? g_ctLink->GetConfigList(type, rows.data(), count) : 0;
    std::string line = "ct list " + std::to_string(type);
    for (int i = 0; i < n && i < count; ++i) {
      const char* row = rows.data() + std::size_t(i) * rowSize;
      std::int32_t first = 0, second = 0;
      std::memcpy(&first, row + 101, sizeof first);
      std::memcpy(&second, row + 105, sizeof second);
      line += " " + std::string(row, strnlen(row, 101)) + ":" + std::to_string(first) + ":" + std::to_string(second);
    }
    CtSay(line);
  }
  void ReportGroups() {
    if (g_ctLink == nullptr) return;
    const int count = g_ctLink->GetConfigListCount(5);
    std::vector<korvane::TBatchGroupRow> rows(std::size_t(count > 0 ? count : 0) + 1);
    const int n = count > 0 ? g_ctLink->GetConfigList(5, rows.data(), count) : 0;
    auto text = [](const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); };
    std::string line = "ct list 5";
    for (int i = 0; i < n && i < count; ++i) {
      const korvane::TBatchGroupRow& g = rows[std::size_t(i)];
      line += " " + text(g.GroupNo, sizeof g.GroupNo) + ":" + text(g.CurrentText1, sizeof g.CurrentText1) + ":";
      const int members = g.MemberCount;  // a packed field: read by value
      for (int m = 0; m < members && m < korvane::kBatchGroupMembers; ++m)
        line += (m ? "," : "") + text(g.Members[m].Text1, sizeof g.Members[m].Text1);
    }
    CtSay(line);
  }
} g_blockReports;

// The chain build's drive entry point behind a "ct" verb, or null.
const char* DriveEntryOf(const std::string& verb) {
  if (verb == "self") return "ClickTraderSelfOrderDrive";
  if (verb == "window") return "ClickTraderWindowDrive";
  if (verb == "spread") return "ClickTraderSpreadDrive";
  if (verb == "strategy") return "ClickTraderStrategyDrive";
  return nullptr;
}

}  // namespace

void ClickTraderProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_ctLoader = loader;
  g_ctSay = say;
  g_ctLink = static_cast<korvane::IClientLink*>(
      loader->CreatePluginApi(korvane::kClientLinkName, korvane::kClientLinkVersion));
  if (g_ctLink != nullptr) g_ctLink->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&g_blockReports));
}

void ClickTraderProbeDetach() {
  if (g_ctLink != nullptr)
    g_ctLink->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&g_blockReports));
  g_ctLink = nullptr;
}

bool ClickTraderProbeRun(const std::string& line) {
  if (line.rfind("ct ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb, arg;
  in >> verb >> arg;
  using Kind = platform::window::InputEvent::Kind;
  if (verb == "seekpage") {
    auto* api = g_ctLoader != nullptr ? static_cast<korvane::IClickTraderParam*>(g_ctLoader->CreatePluginApi(
                                            korvane::kClickTraderName, korvane::kClickTraderVersion))
                                      : nullptr;
    g_seekPage = api != nullptr ? api->CreatePriceSeekPage(0) : nullptr;
    if (g_seekPage == nullptr) {
      CtSay("ct seekpage 0");
      return true;
    }
    g_seekForm = new VLForm(nullptr);
    g_seekForm->SetPos(40, 40);
    g_seekForm->SetSize(760, 360);
    g_seekForm->AddInline(g_seekPage);
    g_seekPage->SetPos(2, 30);
    g_seekPage->SetSize(746, 318);
    g_seekForm->Show();
    if (auto* page = dynamic_cast<VCBaseCtrl*>(g_seekPage)) page->Show();  // loads the held block
    CtSay("ct seekpage 1");
  } else if (verb == "seektype") {
    if (g_seekForm == nullptr) {
      CtSay("ct seektype none");
      return true;
    }
    const int x = 2 + 235 + 20, y = 30 + 20 + 12;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(g_seekForm, kind, x, y);
    InjectInput(g_seekForm, Kind::Text, x, y, 0, arg);
    CtSay("ct seektype sent");
  } else if (verb == "seektext") {
    VLCtrl* box = g_seekPage != nullptr ? g_seekPage->GetCtrlByFormPos(2 + 235 + 20, 30 + 20 + 12) : nullptr;
    auto* edit = dynamic_cast<VCPanel*>(box);
    wchar_t text[64] = {};
    if (edit != nullptr) edit->GetText(text, 64);
    CtSay("ct seektext [" + platform::FromWide(text, platform::kCodePageUtf8) + "]");
  } else if (verb == "askblock4") {
    CtSay("ct askblock4 " + std::to_string(g_ctLink != nullptr ? g_ctLink->QryConfigBlock(4) : -1));
  } else if (verb == "page") {
    using Fn = int (*)(const char*, char*, int);
    auto drive = reinterpret_cast<Fn>(CtEntry("ClickTraderPageDrive"));
    std::string rest;
    std::getline(in, rest);
    const std::string command = arg + rest;
    char text[1024] = {};
    CtSay(std::string("ct page ") + (drive && drive(command.c_str(), text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "asklist") {
    const int type = std::atoi(arg.c_str());
    CtSay("ct asklist " + std::to_string(g_ctLink != nullptr ? g_ctLink->QryConfigList(std::uint8_t(type)) : -1));
  } else if (verb == "panel") {
    using Fn = int (*)(const char*, char*, int);
    auto drive = reinterpret_cast<Fn>(CtEntry("ClickTraderPanelDrive"));
    std::string rest;
    std::getline(in, rest);
    const std::string command = arg + rest;
    char text[512] = {};
    CtSay(std::string("ct panel ") + (drive && drive(command.c_str(), text, sizeof text) >= 0 ? text : "none"));
  } else if (const char* entry = DriveEntryOf(verb)) {
    // "ct self|window|spread|stop|strategy <command>": the self-defined window, the
    // click-order window and the cloud spread and login pages driven by the
    // chain build's entry points ("ct <verb> none" without them).
    using Fn = int (*)(const char*, char*, int);
    auto drive = reinterpret_cast<Fn>(CtEntry(entry));
    std::string rest;
    std::getline(in, rest);
    const std::string command = arg + rest;
    char text[1024] = {};
    CtSay("ct " + verb + " " + (drive && drive(command.c_str(), text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "windowpng") {
    // "ct windowpng <path>": the click-order window as presented, saved as a
    // PNG file: "ct windowpng 1" (0 when it is not shown or not saved).
    using Fn = VLForm* (*)();
    auto formOf = reinterpret_cast<Fn>(CtEntry("ClickTraderWindowForm"));
    VLForm* form = formOf != nullptr ? formOf() : nullptr;
    CtSay(std::string("ct windowpng ") + (form != nullptr && form->IsShow() && SaveFormPng(form, arg) ? "1" : "0"));
  } else if (verb == "panelbutton") {
    // "ct panelbutton <caption>": the middle of the panel's shown button of
    // that caption (UTF-8) in its form's points, to click with "ct
    // panelclick": "ct panelbutton <x> <y>" ("ct panelbutton none").
    using Fn = VLForm* (*)();
    auto formOf = reinterpret_cast<Fn>(CtEntry("ClickTraderPanelForm"));
    VLForm* form = formOf != nullptr ? formOf() : nullptr;
    std::string rest;
    std::getline(in, rest);
    const std::string caption = arg + rest;
    VCButton* found = form != nullptr ? ShownButtonOf(form->GetInline(), caption) : nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    if (found == nullptr || !found->GetFormPos(x, y)) {
      CtSay("ct panelbutton none");
      return true;
    }
    found->GetSize(w, h);
    CtSay("ct panelbutton " + std::to_string(int(x + w / 2)) + " " + std::to_string(int(y + h / 2)));
  } else if (verb == "panelclick") {
    using Fn = VLForm* (*)();
    auto formOf = reinterpret_cast<Fn>(CtEntry("ClickTraderPanelForm"));
    VLForm* form = formOf != nullptr ? formOf() : nullptr;
    int y = 0;
    in >> y;
    if (form == nullptr) {
      CtSay("ct panelclick none");
      return true;
    }
    CtSay("ct panelclick t " + std::to_string(ClickAt(form, std::atoi(arg.c_str()), y)));
  } else if (verb == "button" && arg == "open") {
    if (g_plainButton.form == nullptr) {
      g_plainButton.form = new VLForm(nullptr);
      g_plainButton.form->SetPos(420, 60);
      g_plainButton.form->SetSize(340, 500);
      g_plainButton.button = new VCButton();
      g_plainButton.form->AddInline(g_plainButton.button);
      g_plainButton.button->SetPos(10, 160);
      g_plainButton.button->SetSize(100, 60);
      g_plainButton.button->SetOnClick(&g_plainButton, static_cast<VCOnMouse>(&PlainButtonProbe::OnClick));
      g_plainButton.form->Show();
    }
    CtSay("ct button 60 190");
  } else if (verb == "buttonclick") {
    if (g_plainButton.form == nullptr) {
      CtSay("ct buttonclick none");
      return true;
    }
    CtSay("ct buttonclick t " + std::to_string(ClickAt(g_plainButton.form, 60, 190)));
  } else if (verb == "seekhide") {
    if (auto* page = dynamic_cast<VCBaseCtrl*>(g_seekPage)) page->Hide();
    CtSay("ct seekhide");
  } else if (verb == "seekshow") {
    if (auto* page = dynamic_cast<VCBaseCtrl*>(g_seekPage)) page->Show();
    CtSay("ct seekshow");
  } else {
    CtSay("ct unknown " + verb);
  }
  return true;
}
