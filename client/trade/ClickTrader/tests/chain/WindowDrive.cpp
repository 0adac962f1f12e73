// The click-order window driven from outside the plug-in: an end-to-end
// test's probe, loaded into the same client as the chain tests' build of
// ClickTrader.so (the shipped one has no such entry), asks for the window
// as the menu, the space bar and other plug-ins do, and hands its client
// price-seek records as the command bus does. UI thread only, as the window
// is. Answers as ChainAnswer.h writes them; -1 for an unknown command.
//   "state": "exists <0|1> shown <0|1>".
//   "menu": the menu command's showing, then "state".
//   "space": the space bar's hot key, then "state".
//   "seek <own|other|unknown> <value>": a price-seek record of copper whose
//     first value is <value>, sent under the window's own page id, the id of
//     a page borrowed as AutoOrder borrows one, or an id nobody holds.
//     Answers "own <first box of the window's page> other <first box of the
//     borrowed page>" ("-" for an empty box).
//   "config <offset> <value>": a byte of ClientLink's trading configuration
//     (block 0) written: "config <SetConfigBlock's result>".
//   "config <offset>": that byte as the plug-in's copy holds it (the copy
//     each configuration notice renews): "value <byte>".
//   "hold at <x> <y>": a left click injected through the platform's input
//     queue at that point of the position page's position list, as the
//     pointer gives it: "hold clicked" ("hold none" without the page or its
//     list).
//   "hold press <0-6>": the same click at the middle of a button of the
//     position page's row (6: its combined-position query box): "hold
//     pressed" ("hold none" when it is hidden).
//   "hold selected": the position list's selection as its query 1237 gives
//     it: "hold selected <contract> <direct> <lots>", "hold selected none".
//   "hold state": "hold tab <tab last reported> box <query box shown 0|1>".
//   "hold view": the address of the page's position view (the trade-view
//     plug-in's positions tab, live in this process), for the trade-view
//     plug-in's chain build to read its lists: "hold view <hex>".
//   "hold builder": the combination builder as the self-defined button opens
//     it (the page's own opener, watched from the first "hold" command on):
//     "hold builder open <0|1> opened <times> row <contract of the row it
//     was opened for, - before>".
//   "hold builder legs": the open builder's lists: "hold builder legs <first
//     leg's codes> <second leg's codes> sel <first> <second>" ("hold none"
//     when it is not open).
//   "hold builder confirm" / "hold builder cancel": a click on the open
//     builder's button: "hold builder clicked" ("hold none" when it is not
//     open).
//   "order type <text>": the order panel's contract box clicked, emptied
//     with End and Backspace, the text typed and Enter pressed, each as the
//     platform's input queue delivers a pointer's and a keyboard's: "order
//     typed" ("order none" without the panel).
//   "order price <text>": the same into the price box, without Enter:
//     "order typed".
//   "order quantity <text>": the same into the quantity box: "order typed".
//   "order buy" / "order sell": a click at the middle of the buy or the sell
//     button: "order pressed".
//   "order notices": the panel's message list as it shows now (UTF-8, its
//     lines joined by " | ", "-" when empty): "order notices <shown|hidden>
//     <text>" (shown: visible, no horizontal scroll bar, the lines' width
//     inside the list and, in the reduced form, their height too; hidden
//     gives the list's height before the text).
//   "order state": "order contract <the panel's contract, - none> buy <the
//     buy button's price text, - empty> price <the price box's text, - empty>
//     user <the panel's user number, - none> lots <the quantity box's text,
//     - empty>".
//   "title": the window's title bar: "title fund <its fund line as drawn
//     now, - none>" ("title none" without the window).
//   "chooser": the title bar's account box: "chooser user <the account the
//     window works for, - none> down <its list open 0|1> items <its items'
//     texts joined by ',', - none>" ("chooser none" without the title).
//   "chooser open": a click at the middle of the box, as the pointer gives
//     it (a read-only box opens its list): "chooser clicked".
//   "chooser type <text>": with the list open, the text typed into its
//     search box (which has the focus) and Enter pressed, as the keyboard
//     gives them: "chooser typed" ("chooser none" while the list is shut).
//   "list view <tab 1-5>": the address of the display list's trade view of
//     that tab (live in this process), for the trade-view plug-in's chain
//     build to read: "list view <hex>" ("list none" without one).
//   "compact": the title bar's reduced-form glyph as a click sends it
//     (1337): "compact <0|1>" (1 in the reduced form).
//   "list tab <0-5>": a click on that tab of the display list's strip, as
//     the pointer gives it: "list clicked" ("list none" without the strip).
//   "list shown": the tab the strip shows selected: "list shown <tab>".
//   "list dblclick <x> <y>": a left double click at that point (DIPs of the
//     window's form, as a trade view's "orderspot" gives it), queued as the
//     desktop delivers a pointer's two presses whichever window has the
//     keyboard: "list clicked" ("list none" without the window).
//   "settings": the settings group's node texts (UTF-8) joined by '|':
//     "settings <texts>" ("settings none" without the window).
//   "settings click <text>": a click on the node of that text (the rest of
//     the line, UTF-8), as the trader gives it: "settings clicked <0|1>
//     visible <the page shown now visible 0|1> enabled <its enabled state
//     0|1, - for a control that has none>".
//   "strategy <contract>": the strategy page shown as its tree node shows
//     it, then the contract linked to it as the command bus links one:
//     "strategy shown".
//   "strategy price": "strategy price <the price box's text, - empty>
//     pending <0|1> contract <the panel's contract, - none>".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "korvane_test/PointerInput.h"
#include "Callbacks.h"
#include "ChainAnswer.h"
#include "CloudStrategicView.h"
#include "ConstructCmb.h"
#include "DisplayList.h"
#include "Edits.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "HoldView.h"
#include "LinkText.h"
#include "Lists.h"
#include "MouseClient.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "MouseTitle.h"
#include "PageKit.h"
#include "PriceSeekSet.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "ThreeOrderEx.h"
#include "StrategyPanels.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace clicktrader {
namespace {

TPriceSeekSet* g_borrowed = nullptr;  // kept to process exit, as a borrowing plug-in keeps it

std::string WindowState() {
  korvane::IBaseFrm* window = GetMouseLogic().ExistingOrderWindow();
  return std::string("exists ") + (window != nullptr ? "1" : "0") + " shown " +
         (window != nullptr && window->IsShow() ? "1" : "0");
}

std::string BoxText(const TPriceSeekSet* page) {
  const std::wstring text = page != nullptr ? CtrlText(page->first) : std::wstring();
  return text.empty() ? std::string("-") : platform::FromWide(text, platform::kCodePageUtf8);
}

std::string Seek(const std::string& target, int value) {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  if (client == nullptr) return "no window";
  if (g_borrowed == nullptr) g_borrowed = new TPriceSeekSet();
  std::int64_t id = 0;
  if (target == "own") id = client->PriceSeekPage()->PageId();
  else if (target == "other") id = g_borrowed->PageId();
  else id = g_borrowed->PageId() + 1000;
  TradeParamRecord record{};
  std::strcpy(record.commodity, "SHFE|F|CU");
  record.value2 = value;
  GetMouseLogic().Send(kClientOrderWindow, kMsgPriceSeekParam, id, reinterpret_cast<std::int64_t>(&record));
  return "own " + BoxText(client->PriceSeekPage()) + " other " + BoxText(g_borrowed);
}

std::string Settings(std::istringstream& in) {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  if (client == nullptr) return "settings none";
  std::string what;
  in >> what;
  if (what.empty()) {
    std::string texts;
    for (const std::wstring& text : client->GroupTexts(2))
      texts += (texts.empty() ? "" : "|") + platform::FromWide(text, platform::kCodePageUtf8);
    return "settings " + texts;
  }
  if (what != "click") return "settings none";
  std::string rest;
  std::getline(in >> std::ws, rest);
  const bool clicked = client->ClickNode(platform::ToWide(rest, platform::kCodePageUtf8));
  VLCtrl* page = client->CurrentPage();
  auto* base = dynamic_cast<VCBaseCtrl*>(page);
  std::string enabled = base == nullptr ? "-" : base->GetEnabled() != 0 ? "1" : "0";
  return std::string("settings clicked ") + (clicked ? "1" : "0") + " visible " +
         (page != nullptr && page->IsVisible() ? "1" : "0") + " enabled " + enabled;
}

THoldView* HoldPage() {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  return client != nullptr && client->List() != nullptr ? client->List()->HoldPage() : nullptr;
}

using korvane_test::ClickAt;

// A key pressed and let go on the control's form, queued as the keyboard
// gives it.
void KeyOn(VLCtrl* ctrl, unsigned vkey) {
  using Kind = platform::window::InputEvent::Kind;
  for (Kind kind : {Kind::KeyDown, Kind::KeyUp}) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = ctrl->GetOwnerForm()->GetHwnd();
    e.vkey = vkey;
    platform::window::InjectEvent(e);
  }
}

// A click into a box, its text emptied, then `text` typed (committed
// characters, as the input method hands them over).
bool TypeInto(VLCtrl* box, const std::string& text) {
  float w = 0, h = 0;
  box->GetSize(w, h);
  if (!box->IsVisible() || !ClickAt(box, w / 2, h / 2)) return false;
  KeyOn(box, 0x23);                                  // End
  for (int i = 0; i < 40; ++i) KeyOn(box, 0x08);     // Backspace
  platform::window::InputEvent e;
  e.kind = platform::window::InputEvent::Kind::Text;
  e.window = box->GetOwnerForm()->GetHwnd();
  e.text = platform::ToWide(text, platform::kCodePageUtf8);
  platform::window::InjectEvent(e);
  return true;
}

std::string OrEmpty(const std::wstring& text) {
  return text.empty() ? std::string("-") : platform::FromWide(text, platform::kCodePageUtf8);
}

std::string Order(std::istringstream& in) {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  TClientOrderPanel* panel = client != nullptr ? client->OrderPanel() : nullptr;
  if (panel == nullptr || panel->ContractBox() == nullptr) return "order none";
  std::string what, text;
  in >> what >> text;
  if (what == "type") {
    if (text.empty() || !TypeInto(panel->ContractBox(), text)) return "order none";
    KeyOn(panel->ContractBox(), 0x0D);  // Enter
    return "order typed";
  }
  if (what == "price") {
    korvane::kit::TSpinEdit* spin = panel->PriceSpin();
    return !text.empty() && spin != nullptr && spin->Edit != nullptr && TypeInto(spin->Edit, text) ? "order typed"
                                                                                                  : "order none";
  }
  if (what == "quantity") {
    korvane::kit::TSpinEdit* spin = panel->QuantityBox();
    return !text.empty() && spin != nullptr && spin->Edit != nullptr && TypeInto(spin->Edit, text) ? "order typed"
                                                                                                  : "order none";
  }
  if (what == "notices") {
    std::wstring shown;
    if (VCEdit* list = panel->NoticeList()) {
      std::vector<wchar_t> text(4096, L'\0');
      list->GetText(text.data(), int(text.size()));
      shown = text.data();
    }
    std::wstring joined;
    for (std::size_t at = 0; at < shown.size();) {
      const std::size_t end = shown.find(L"\r\n", at);
      const std::wstring line = shown.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
      if (!line.empty()) joined += (joined.empty() ? L"" : L" | ") + line;
      at = end == std::wstring::npos ? shown.size() : end + 2;
    }
    VCEdit* list = panel->NoticeList();
    float w = 0, h = 0;
    if (list != nullptr) list->GetSize(w, h);
    // Readable: shown, no scroll bar over it, its text inside its page.
    const bool seen = list != nullptr && list->IsVisible() && !list->IsShowScroll(0) &&
                      list->GetMaxScrool(0) <= 0.5f && (list->GetMaxScrool(1) <= 0.5f || !panel->Compact());
    return std::string("order notices ") + (seen ? "shown " : "hidden " + std::to_string(int(h)) + " ") + OrEmpty(joined);
  }
  if (what == "buy" || what == "sell") {
    VLCtrl* button = panel->Button(what == "buy" ? OrderButton::Buy : OrderButton::Sell);
    float w = 0, h = 0;
    if (button == nullptr || !button->IsVisible()) return "order none";
    button->GetSize(w, h);
    return ClickAt(button, w / 2, h / 2) ? "order pressed" : "order none";
  }
  if (what == "state") {
    return "order contract " + (panel->contract.empty() ? std::string("-") : panel->contract) + " buy " +
           OrEmpty(panel->buyPriceText) + " price " + OrEmpty(CtrlText(panel->PriceSpin())) + " user " +
           (panel->UserNo().empty() ? std::string("-") : panel->UserNo()) + " lots " +
           OrEmpty(CtrlText(panel->QuantityBox()));
  }
  return "order none";
}

// The page's opener of the combination builder, watched: it still opens
// the builder, and says whether it is open and for which row.
struct BuilderWatch {
  bool installed = false, open = false;
  int opened = 0;
  std::string row = "-";
  TConstructCmb* dialog = nullptr;  // the open builder, while it runs
} g_builder;

// What the page's own opener does, keeping the open builder reachable.
void OpenWatchedBuilder(VLForm* owner, const void* row) {
  if (row == nullptr) return;
  auto* dialog = new TConstructCmb(row);
  dialog->combination = true;
  g_builder.dialog = dialog;
  if (dialog->Create(owner, TMouseLang::GetText("SelfDefine", 165).c_str(), 213, 330)) dialog->ShowModal();
  g_builder.dialog = nullptr;
  dialog->Close();
  delete dialog;
}

void WatchBuilder() {
  if (g_builder.installed) return;
  g_builder.installed = true;
  THoldView::ComboOpener() = [](VLForm* owner, const void* row) {
    korvane::TPositionData p;
    std::memcpy(&p, row, sizeof p);
    g_builder.row.assign(p.ContractNo, strnlen(p.ContractNo, sizeof p.ContractNo));
    ++g_builder.opened;
    g_builder.open = true;
    OpenWatchedBuilder(owner, row);  // the builder runs modally
    g_builder.open = false;
  };
}

std::string Hold(std::istringstream& in) {
  std::string what;
  in >> what;
  THoldView* page = HoldPage();
  korvane::ITradeView* view = page != nullptr ? page->PositionView() : nullptr;
  if (view == nullptr) return "hold none";
  WatchBuilder();
  if (what == "at") {
    int x = 0, y = 0;
    if (!(in >> x >> y)) return "hold none";
    return ClickAt(view->GetCtrl(), float(x), float(y)) ? "hold clicked" : "hold none";
  }
  if (what == "press") {
    int i = -1;
    if (!(in >> i) || i < 0 || i > 6) return "hold none";
    VLCtrl* target = i == 6 ? static_cast<VLCtrl*>(page->QueryBox()) : static_cast<VLCtrl*>(page->Button(i));
    if (!target->IsVisible()) return "hold none";
    float w = 0, h = 0;
    target->GetSize(w, h);
    return ClickAt(target, w / 2, h / 2) ? "hold pressed" : "hold none";
  }
  if (what == "selected") {
    void* row = nullptr;
    view->GetMessageData(1237, &row);
    if (row == nullptr) return "hold selected none";
    korvane::TPositionData p;
    std::memcpy(&p, row, sizeof p);
    const std::int32_t lots = p.PositionQty;
    return "hold selected " + std::string(p.ContractNo, strnlen(p.ContractNo, sizeof p.ContractNo)) + " " +
           std::string(1, p.Direct) + " " + std::to_string(lots);
  }
  if (what == "view") {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(view)));
    return std::string("hold view ") + text;
  }
  if (what == "state") {
    return "hold tab " + std::to_string(page->TabIndex()) + " box " + (page->QueryBox()->IsVisible() ? "1" : "0");
  }
  if (what == "builder") {
    std::string step;
    in >> step;
    TConstructCmb* dialog = g_builder.dialog;
    if (step == "legs") {
      if (dialog == nullptr) return "hold none";
      return "hold builder legs " + std::to_string(dialog->Leg1Codes().size()) + " " +
             std::to_string(dialog->Leg2Codes().size()) + " sel " + std::to_string(dialog->Leg1()->CurSel) + " " +
             std::to_string(dialog->Leg2()->CurSel);
    }
    if (step == "confirm" || step == "cancel") {
      VLCtrl* button = dialog == nullptr ? nullptr : step == "confirm" ? static_cast<VLCtrl*>(dialog->Confirm())
                                                                      : static_cast<VLCtrl*>(dialog->Cancel());
      if (button == nullptr) return "hold none";
      float w = 0, h = 0;
      button->GetSize(w, h);
      return ClickAt(button, w / 2, h / 2) ? "hold builder clicked" : "hold none";
    }
    return std::string("hold builder open ") + (g_builder.open ? "1" : "0") + " opened " +
           std::to_string(g_builder.opened) + " row " + g_builder.row;
  }
  return "hold none";
}

std::string Strategy(std::istringstream& in) {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  TCloudStrategicView* page = client != nullptr ? client->CloudStrategyPage() : nullptr;
  TStrategicOrder* order = page != nullptr ? page->Order() : nullptr;
  if (order == nullptr) return "strategy none";
  std::string what;
  in >> what;
  if (what == "price") {
    const std::wstring text = CtrlText(order->PriceSpin());
    return "strategy price " + (text.empty() ? std::string("-") : platform::FromWide(text, platform::kCodePageUtf8)) +
           " pending " + (order->pending ? "1" : "0") + " contract " +
           (order->contract.empty() ? std::string("-") : order->contract);
  }
  if (what.empty()) return "strategy none";
  client->SwitchPage(page, TMouseLang::GetText("SelfDefine", 327));
  LinkCommand command;
  command.contract = what;
  client->OnMessage(kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  return "strategy shown";
}

std::string Title() {
  auto* title = dynamic_cast<TMouseTitle*>(GetMouseLogic().FirstSink(kClientTitle));
  if (title == nullptr) return "title none";
  return "title fund " + OrEmpty(title->FundText());
}

std::string Chooser(std::istringstream& in) {
  auto* title = dynamic_cast<TMouseTitle*>(GetMouseLogic().FirstSink(kClientTitle));
  TLegelCombox* box = title != nullptr ? title->Chooser() : nullptr;
  if (box == nullptr) return "chooser none";
  std::string what;
  in >> what;
  if (what == "open") {
    float w = 0, h = 0;
    box->GetSize(w, h);
    return box->IsVisible() && ClickAt(box, w / 2, h / 2) ? "chooser clicked" : "chooser none";
  }
  if (what == "type") {
    std::string text;
    in >> text;
    VLForm* down = box->IsDown() ? box->GetDownForm() : nullptr;
    if (down == nullptr || text.empty()) return "chooser none";
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::Text;
    e.window = down->GetHwnd();
    e.text = platform::ToWide(text, platform::kCodePageUtf8);
    platform::window::InjectEvent(e);
    for (auto kind : {platform::window::InputEvent::Kind::KeyDown, platform::window::InputEvent::Kind::KeyUp}) {
      platform::window::InputEvent key;
      key.kind = kind;
      key.window = down->GetHwnd();
      key.vkey = 0x0D;  // Enter
      platform::window::InjectEvent(key);
    }
    return "chooser typed";
  }
  const TAccountChoice* chosen = title->ChosenAccount();
  std::string user = chosen != nullptr && chosen->user != nullptr
                         ? std::string(chosen->user->User, strnlen(chosen->user->User, sizeof chosen->user->User))
                         : std::string();
  std::string items;
  for (const auto& item : box->Items())
    items += (items.empty() ? "" : ",") + platform::FromWide(item.text, platform::kCodePageUtf8);
  return "chooser user " + (user.empty() ? std::string("-") : user) + " down " + (box->IsDown() ? "1" : "0") +
         " items " + (items.empty() ? std::string("-") : items);
}

std::string List(std::istringstream& in) {
  auto* client = dynamic_cast<TMouseClient*>(GetMouseLogic().OrderWindowSink());
  std::string what;
  int tab = -1;
  in >> what >> tab;
  TListTabs* tabs = client != nullptr && client->List() != nullptr ? client->List()->Tabs() : nullptr;
  if (what == "shown") return tabs != nullptr ? "list shown " + std::to_string(tabs->selected) : "list none";
  if (what == "dblclick") {
    const int x = tab;  // (read where a tab's number stands)
    int y = -1;
    in >> y;
    VLForm* form = tabs != nullptr ? tabs->GetOwnerForm() : nullptr;
    if (form == nullptr || !form->IsShow() || x < 0 || y < 0) return "list none";
    korvane_test::DoubleClickOnForm(form, float(x), float(y));
    return "list clicked";
  }
  if (what == "tab") {
    float w = 0, h = 0;
    if (tabs == nullptr || tab < 0 || tab >= TListTabs::kCount || !tabs->IsVisible()) return "list none";
    tabs->GetSize(w, h);
    return ClickAt(tabs, w / TListTabs::kCount * (float(tab) + 0.5f), h / 2) ? "list clicked" : "list none";
  }
  korvane::ITradeView* view =
      client != nullptr && client->List() != nullptr && what == "view" && tab >= 1 && tab <= 5 ? client->List()->View(tab)
                                                                                               : nullptr;
  if (view == nullptr) return "list none";
  char text[32] = {};
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(view)));
  return std::string("list view ") + text;
}

std::string Config(std::istringstream& in) {
  int offset = -1, value = 0;
  in >> offset;
  if (offset < 0 || offset >= kBlock0Size) return "config none";
  if (!(in >> value)) return "value " + std::to_string(GetMouseConfig().GetBlock0()[std::size_t(offset)]);
  std::uint8_t block[kBlock0Size] = {};
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || offset < 0 || offset >= int(sizeof block)) return "config none";
  link->GetConfigBlock(0, block);
  block[offset] = std::uint8_t(value);
  return "config " + std::to_string(link->SetConfigBlock(0, block));
}

}  // namespace
}  // namespace clicktrader

// The click-order window's form (null before the window is made), for the
// probe's pictures of it.
KORVANE_EXPORT VLForm* ClickTraderWindowForm() {
  auto* client = dynamic_cast<clicktrader::TMouseClient*>(clicktrader::GetMouseLogic().OrderWindowSink());
  return client != nullptr && client->OrderPanel() != nullptr ? client->OrderPanel()->GetOwnerForm() : nullptr;
}

KORVANE_EXPORT int ClickTraderWindowDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string verb;
  in >> verb;
  if (verb == "state") return clicktrader::ChainAnswer(clicktrader::WindowState(), out, size);
  if (verb == "menu") {
    clicktrader::OnMenuOrderWindow(23, nullptr, 1, 0);
    return clicktrader::ChainAnswer(clicktrader::WindowState(), out, size);
  }
  if (verb == "space") {
    clicktrader::OnSpaceHotKey(0, 0, 0, 0x20);
    return clicktrader::ChainAnswer(clicktrader::WindowState(), out, size);
  }
  if (verb == "seek") {
    std::string target;
    int value = 0;
    if (!(in >> target >> value)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Seek(target, value), out, size);
  }
  if (verb == "hold") return clicktrader::ChainAnswer(clicktrader::Hold(in), out, size);
  if (verb == "strategy") return clicktrader::ChainAnswer(clicktrader::Strategy(in), out, size);
  if (verb == "order") return clicktrader::ChainAnswer(clicktrader::Order(in), out, size);
  if (verb == "config") return clicktrader::ChainAnswer(clicktrader::Config(in), out, size);
  if (verb == "title") return clicktrader::ChainAnswer(clicktrader::Title(), out, size);
  if (verb == "settings") return clicktrader::ChainAnswer(clicktrader::Settings(in), out, size);
  if (verb == "list") return clicktrader::ChainAnswer(clicktrader::List(in), out, size);
  if (verb == "chooser") return clicktrader::ChainAnswer(clicktrader::Chooser(in), out, size);
  if (verb == "compact") {
    clicktrader::GetMouseLogic().Send(clicktrader::kClientOrderWindow, 1337, 0, 0);
    return clicktrader::ChainAnswer(
        std::string("compact ") + (clicktrader::GetMouseConfig().layout.compact ? "1" : "0"), out, size);
  }
  return -1;
}
