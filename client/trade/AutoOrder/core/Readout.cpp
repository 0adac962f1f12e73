// The test build's read-out and control entry point (AutoOrderChain, never
// the shipped plug-in): the probe's "ao" commands reach the plug-in object
// and its window slots through it. UI thread (the probe's poller).
//
// Commands, answers:
//   "rights"                  "rights <hex>"
//   "slots"                   the filled slots' names ("-" for blanks), comma-separated
//   "contract"                "contract <the current contract>"
//   "report ..."              the account report window (account/ReportReadout.cpp)
//   "option ..."              the option order panel (option/OptionReadout.cpp)
//   "arb ..."                 the arbitrage panel (spread/ArbitrageReadout.cpp)
//   "cond ...", "modify ...", "timed ..."   the condition order window and the
//                             modify and timed dialogs (stoporders/ConditionReadout.cpp)
//   "spreadopts ...", "spreadtip ..."   the spread options pop-up and the option
//                             chips (spreadoptions/SpreadOptionsReadout.cpp)
//   "fastkey ..."             the hot-key settings page (fastorder/FastOrderReadout.cpp)
//   "arb ..."                 the local arbitrage tab (arbitrage/ArbitrageReadout.cpp)
//   "arbpanel ..."            the arbitrage panel (spread/ArbitrageReadout.cpp)
//   "spreaddlg ..."           the spread definition dialog (spread/SpreadConfigReadout.cpp)
//   "fast ..."                the fast order window (fastorder/FastWindowReadout.cpp)
//   "show <slot>", "hide <slot>"   "shown <0|1>"; -1 for an empty slot
//   "title <slot>"            "title <the form's caption, UTF-8>"
//   "op end"                  "end <EndLineDrawing>"
//   "op line"                 ToggleLineOrderWin: "line"
//   "op condition"            ShowConditionOrderWin: "condition"
//   "op setcontract <id>"     "setcontract"
//   "op legs"                 "legs <GetOptionLegCount>"
//   "op alert <contract> <price> [<current>]"   "alert <AddPriceAlert 0|1>" (current: the price)
//   "alert shown"             "alert shown <0|1> <width>x<height>"
//   "alert contract"          "alert contract <id>|<display text, UTF-8>"
//   "alert choose <code>"     the contract edit's choice: "alert contract ..."
//   "alert code <text>"       the text typed into the contract edit and Enter
//                             pressed on its list: "alert contract ..."
//   "alert focus"             the window that has the keyboard: "alert focus
//                             <main|alert|other|none>" (other: a window the
//                             alert window opened, its file chooser)
//   "alert type <edit> <text>"     the edit focused and the text typed (UTF-8):
//                             "alert typed <the edit's text>"; edits: the field
//                             numbers 0-17 in the save's order, remark, sound
//   "alert press <button>"    save, delete, deleteall, removemsg, removeallmsg,
//                             play, browse, color, sound: "alert pressed <button>"
//                             choose, type and press first let the UI loop
//                             handle what was posted before them (the window's
//                             own linkage after its show among it), as the
//                             trader's next input would find the window
//   "alert grid <alerts|messages>"  "alert grid <n> <row>;<row>..." with the
//                             cells of a row joined by "|", the check mark first
//                             for the alert list ("1"/"0")
//   "op spread"               "spread <ShowSpreadConfigWin(null, 0)>"
//   "command <id>"            "command <handled 0|1>"
//   "about"                   the about window shown now: "about 1|<title line>|<quote
//                             line>|<history line>|<site as shown>|<site opened>|<link
//                             width>x<link height>" (UTF-8); "about 0" when none shows
//   "radar status"            "radar status <glyph colour, 6 hex digits> <width>x<height>"
//   "radar statusclick"       the status item's click: "radar clicked"
//   "radar settings"          "radar settings <shown 0|1> <width>x<height> running=<0|1>
//                             account=<the account edit> state=<the state text>" (UTF-8)
//   "radar title"             "radar title <the title text, UTF-8>"
//   "radar tick <code>..."    exchange mode with exactly these cells ticked:
//                             "radar ticked <n>"
//   "radar start"             the start button: "radar running <0|1>"
//   "radar results"           "radar results <shown 0|1> <rows> <code>;<code>..."
//   "radar dblclick <row>"    the row double-clicked: "radar dblclicked <row>"
//   "statebar rightclick"     a right click on the bar: "statebar rightclick sent"
//   "statebar [mode|alarm <t>...|choose <code>...]"   the menu's mode toggle, an
//                             alarm block set, a contract choice; then one
//                             step: "statebar <quotes|clocks> <w>x<h> alarm=<first>
//                             items=<code last change>;... line=<clock line, UTF-8>"
//   "statusitems"             "statusitems button pixel <got> want <entry 75> bar pixel
//                             <got> want <entry 75>" ("pixel none": not shown)
//   "messages [notice <hex kind> <level> <text>]"   a notice broadcast as a
//                             plug-in does: "messages <timeline entries> shown=<0|1>
//                             pops=<open> newest=<newest text, UTF-8>"
//   "settings"                the open settings window: "settings <open 0|1> lit=<group>,<index>
//                             hline=<the horizontal-lines box 0|1> language=<item> colours=<item>"
//   "settings hline <0|1>", "settings language <item>", "settings colours <item>"   the
//                             page's box or list (the rise and fall colours') set as
//                             the trader's click leaves it: "settings set"
//   "settings close"          the close box's work: "settings closing"
//   "settings block <type> <offset>"   ClientLink's copy of the block:
//                             "settings block <read 0|1> <the byte>"
//   "settings panel <751|743|648>"   the page's button of that panel pressed; the
//                             panel's modal frame holds the loop until it closes:
//                             "settings panel closed" (send it without waiting)
//   "settings open"           the panel shown now: "settings open <alarm|main|cycles> <x> <y>
//                             <w> <h> owner <x> <y> <w> <h>" (its frame's and the settings
//                             window's places), "settings open none"
//   "settings alarm <i> <hhmmss>", "settings alarmsave"   the alarm panel's time edit i
//                             set, its save button: "settings set"
//   "settings mainadd <code>", "settings mainrows"   the main-commodity panel's code
//                             typed and added; its rows: "settings mainrows <code>;..."
//   "settings cycle <i>", "settings cyclesave"   a click on switch i, on the save
//                             button of the cycles panel (real input): "settings clicked"
//   "settings panelclose"     the shown panel's frame closed: "settings set"
//   "settings macro <row> <code>"   the macro grid's row clicked, the code typed
//                             and the code button pressed: "settings macro <name>|<code
//                             the row shows>"
//   "bank"                    the bank transfer window: "bank <open 0|1> user=<chosen>
//                             bank=<the bank list's text> tab=<I|O> result=<label> rows=<n>"
//                             (texts UTF-8)
//   "bank type <fund|bank|amount> <text>"   the edit focused, its text selected and
//                             the text typed over it: "bank typed"
//   "bank tab <I|O>", "bank press <query|transfer>"   the tab's or button's
//                             click: "bank clicked"
//   "bank grid"               "bank grid <n> <row>;<row>..." cells joined by "|"
//   "bank fundpsw <old> <new>"   the fund-password link clicked; in the dialog's
//                             modal run the old password, the new one twice typed
//                             and OK pressed; answers "bank fundpsw closed" once the
//                             dialog closed (send it without waiting)
//   "bank fundstatus"         the open dialog's status line: "bank fundstatus <text>"
//                             ("bank fundstatus none" without a dialog)
//   "bank fundclose"          the open dialog's cancel: "bank fundclose"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "BankTransferWin.h"
#include "CFEditCtrl.h"
#include "CFundPswChange.h"
#include "CFGridCtrl.h"
#include "CFStaticCtrl.h"
#include "MessageManager.h"
#include "TradeStateBar.h"
#include "ThemeColors.h"
#include "platform/window/Window.h"
#include "Utilities.h"
#include "korvane/ClientLinkRefData.h"
#include "PriceAlertWin.h"
#include "RadarAlert.h"
#include "RadarResult.h"
#include "Commands.h"
#include "CFCheckBoxCtrl.h"
#include "ConfigBaseCtrl.h"
#include "ConfigModalWin.h"
#include "GeneralConfigCtrl.h"
#include "CFComboPopCode.h"
#include "CFTimeEditCtrl.h"
#include "SettingsPanels.h"
#include "Globals.h"
#include "Texts.h"
#include "WindowSlots.h"
#include "AboutWin.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "korvane_test/PointerInput.h"

namespace {

using namespace autoorder;

std::string Dashed(const char* name) {
  std::string s = name;
  for (char& c : s)
    if (c == ' ') c = '-';
  return s;
}

bool SlotNamed(const std::string& name, Window& out) {
  for (int k = 0; k < int(Window::kSlotCount); ++k) {
    if (Dashed(WindowName(Window(k))) == name) {
      out = Window(k);
      return true;
    }
  }
  return false;
}

int Answer(const std::string& text, char* out, int size) {
  std::strncpy(out, text.c_str(), std::size_t(size) - 1);
  out[size - 1] = 0;
  return 0;
}

std::string AlertContract(PriceAlertWin* win) {
  return "alert contract " + win->ContractId() + "|" + win->DisplayText();
}

std::string EditText(VCEdit* edit) {
  wchar_t buf[1025] = {};
  edit->GetText(buf, 1025);
  return WStringToUtf8(buf);
}

// Runs the UI loop until everything posted before the call has been
// handled: a message of its own, posted behind them into the one ring,
// ends the loop level when it comes out.
class PostedSettler final : public VLForm {
 public:
  static constexpr unsigned kSettled = 0x7E11;
  PostedSettler() : VLForm(nullptr) {}
  void Settle() {
    reached_ = false;
    PostUserMsg(kSettled, 0, 0);
    VL_MsgLoop();
  }

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id != kSettled) return;
    reached_ = true;
    VL_QuitLoop();
  }

 private:
  bool reached_ = false;
};

void SettlePosted() {
  static PostedSettler* settler = new PostedSettler();  // for the process's life
  settler->Settle();
}

// Runs a step from its own user message: inside whatever loop level runs
// then, a modal run's included.
class PostedStep final : public VLForm {
 public:
  static constexpr unsigned kStep = 0x7E12;
  PostedStep() : VLForm(nullptr) {}
  void Then(std::function<void()> step) {
    step_ = std::move(step);
    PostUserMsg(kStep, 0, 0);
  }

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id != kStep || !step_) return;
    auto step = std::move(step_);
    step_ = nullptr;
    step();
  }

 private:
  std::function<void()> step_;
};

void TypeInto(VLForm* form, VCEdit* edit, const std::string& text) {
  edit->SetFocus();
  edit->SelectAll();
  for (wchar_t c : Utf8ToWString(text)) form->DoChar(std::uint64_t(c), 0, 0);
}

// The fund-password dialog shown now, null when none.
CFundPswChange* OpenFundDialog() {
  for (platform::window::Window* window : platform::window::AllWindows()) {
    auto* form = dynamic_cast<CFundPswChange*>(VL_FormOfWindow(window));
    if (form != nullptr && form->IsShow()) return form;
  }
  return nullptr;
}

// The price alert window's part of the probe.
int AlertCommand(std::istringstream& in, char* out, int size) {
  auto* win = dynamic_cast<PriceAlertWin*>(SlotOf(Window::kPriceAlert));
  if (win == nullptr) return -1;
  const PriceAlertWin::Controls& ui = win->Ui();
  std::string what;
  in >> what;
  if (what == "choose" || what == "code" || what == "type" || what == "press") SettlePosted();
  if (what == "shown") {
    unsigned w = 0, h = 0;
    win->GetSize(w, h);
    return Answer("alert shown " + std::string(win->IsShown() ? "1 " : "0 ") + std::to_string(w) + "x" +
                      std::to_string(h),
                  out, size);
  }
  if (what == "contract") return Answer(AlertContract(win), out, size);
  if (what == "choose") {
    std::string code;
    in >> code;
    static_cast<CFComboPopCodeSpi*>(win)->OnCodeSelected(1, Utf8ToWString(code));
    return Answer(AlertContract(win), out, size);
  }
  if (what == "code") {
    std::string text;
    std::getline(in >> std::ws, text);
    ui.contract->SetFocus();
    ui.contract->SelectAll();
    VLForm* form = win;
    for (wchar_t c : Utf8ToWString(text)) form->DoChar(std::uint64_t(c), 0, 0);
    form->DoKeyDown(0x0D, 0, 0);  // Enter: the list's highlighted code
    return Answer(AlertContract(win), out, size);
  }
  if (what == "focus") {
    platform::window::Window* focus = platform::window::GetFocusWindow();
    korvane::IMainShellApi* shell = GetServices().mainShell;
    VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
    const char* which = focus == nullptr || !focus->IsVisible()        ? "none"
                        : main != nullptr && focus == main->GetHwnd() ? "main"
                        : focus == win->GetHwnd()                      ? "alert"
                                                                       : "other";
    return Answer(std::string("alert focus ") + which, out, size);
  }
  if (what == "type") {
    std::string edit, text;
    in >> edit;
    std::getline(in >> std::ws, text);
    VCEdit* target = edit == "remark" ? ui.remark : edit == "sound" ? static_cast<VCEdit*>(ui.soundFile) : nullptr;
    if (target == nullptr) {
      const int f = std::atoi(edit.c_str());
      if (f < 0 || f >= kAlertFieldCount || (f == 0 && edit != "0")) return -1;
      target = ui.edits[f];
    }
    target->SetFocus();
    target->SelectAll();
    VLForm* form = win;
    for (wchar_t c : Utf8ToWString(text)) form->DoChar(std::uint64_t(c), 0, 0);
    return Answer("alert typed " + EditText(target), out, size);
  }
  if (what == "press") {
    std::string button;
    in >> button;
    if (button == "save") win->SaveAlert();
    else if (button == "delete") win->DeleteSelectedAlerts();
    else if (button == "deleteall") win->DeleteAllAlerts();
    else if (button == "removemsg") win->RemoveSelectedMessages();
    else if (button == "removeallmsg") win->RemoveAllMessages();
    else if (button == "play") win->PlayAlertSound();
    else if (button == "browse") win->BrowseSound();
    else if (button == "color" || button == "sound") {
      CFCheckBoxCtrl* box = button == "color" ? ui.colorRemark : ui.sound;
      box->SetChecked(box->GetChecked() != 0 ? 0 : 1);
      win->OnCheckClick(static_cast<VCBaseCtrl*>(box), 0, 0, 0);
    } else {
      return -1;
    }
    return Answer("alert pressed " + button, out, size);
  }
  if (what == "grid") {
    std::string which;
    in >> which;
    CFGridCtrl* grid = which == "alerts" ? ui.alerts : which == "messages" ? ui.messages : nullptr;
    if (grid == nullptr) return -1;
    std::string rows;
    const int columns = which == "alerts" ? 25 : 3;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      std::string line = which == "alerts" ? std::to_string(int(grid->GetCellFlag(r, 0))) : "";
      for (int c = 0; c < columns; ++c) {
        wchar_t cell[101] = {};
        grid->GetCellText(r, c, cell, 101);
        if (!line.empty() || c > 0) line += "|";
        line += WStringToUtf8(cell);
      }
      rows += (r > 0 ? ";" : "") + line;
    }
    return Answer("alert grid " + std::to_string(grid->GetRowCount()) + " " + rows, out, size);
  }
  return -1;
}

// The market radar's part of the probe.
int RadarCommand(std::istringstream& in, char* out, int size) {
  std::string what;
  in >> what;
  auto* settings = dynamic_cast<CRadarAlert*>(SlotOf(Window::kRadarAlert));
  auto* results = dynamic_cast<CRadarResult*>(SlotOf(Window::kRadarResult));
  auto* item = dynamic_cast<RadarStatusBarCtrl*>(SlotOf(Window::kRadarStatusBar));
  if (what == "status") {
    if (item == nullptr) return -1;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", unsigned(item->GlyphColour()));
    float w = 0, h = 0;
    item->GetSize(w, h);
    return Answer("radar status " + std::string(colour) + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)),
                  out, size);
  }
  if (what == "statusclick") {
    if (item == nullptr) return -1;
    item->DoMsgClick(0, 10, 10);
    return Answer("radar clicked", out, size);
  }
  if (settings == nullptr && what != "results" && what != "dblclick") return -1;
  if (what == "settings") {
    unsigned w = 0, h = 0;
    settings->GetSize(w, h);
    return Answer("radar settings " + std::string(settings->IsShown() ? "1 " : "0 ") + std::to_string(w) + "x" +
                      std::to_string(h) + " running=" + (settings->Running() ? "1" : "0") +
                      " account=" + EditText(settings->Ui().account) +
                      " state=" + WStringToUtf8(settings->Ui().state->GetText()),
                  out, size);
  }
  if (what == "title") return Answer("radar title " + WStringToUtf8(settings->GetTitleCtrl()->GetTitle()), out, size);
  if (what == "tick") {
    std::vector<std::string> codes;
    for (std::string code; in >> code;) codes.push_back(code);
    settings->Ui().contractsOnly->SetChecked(0);
    int ticked = 0;
    for (const RadarExchangeItem& cell : settings->Cells()) {
      const bool want = std::find(codes.begin(), codes.end(), cell.code) != codes.end();
      if (want != cell.ticked)
        settings->ClickExchanges(int((cell.rect.left + cell.rect.right) / 2), int((cell.rect.top + cell.rect.bottom) / 2));
    }
    for (const RadarExchangeItem& cell : settings->Cells()) ticked += cell.ticked ? 1 : 0;
    return Answer("radar ticked " + std::to_string(ticked), out, size);
  }
  if (what == "start") {
    settings->StartOrStop();
    return Answer(std::string("radar running ") + (settings->Running() ? "1" : "0"), out, size);
  }
  if (what == "dblclick") {
    int row = -1;
    in >> row;
    if (results == nullptr) return -1;
    results->OnGridDBClick(results->Ui().grid, false, row, 0, 0);
    return Answer("radar dblclicked " + std::to_string(row), out, size);
  }
  if (what == "results") {
    if (results == nullptr) return -1;
    CFGridCtrl* grid = results->Ui().grid;
    std::string codes;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      wchar_t cell[CFGridCell::kMaxText + 1] = {};
      grid->GetCellText(r, 3, cell, CFGridCell::kMaxText + 1);
      codes += (r > 0 ? ";" : "") + WStringToUtf8(cell);
    }
    return Answer("radar results " + std::string(results->IsShown() ? "1 " : "0 ") + std::to_string(grid->GetRowCount()) +
                      " " + codes,
                  out, size);
  }
  return -1;
}

// A status-bar item as drawn on the screen: whether it is visible and the
// presented colour at a point of it beside the colour it should show there.
std::string ItemPixel(VLCtrl* item, float px, float py, std::uint32_t want) {
  float x = 0, y = 0;
  VLForm* form = item->GetOwnerForm();
  if (form == nullptr || item->IsVisible() == 0 || !item->GetFormPos(x, y)) return "pixel none";
  form->Redraw();
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  const std::uint32_t argb = form->GetHwnd()->ReadPresentedPixel(int((x + px) * scale), int((y + py) * scale));
  char text[64];
  std::snprintf(text, sizeof text, "pixel %06X want %06X", unsigned(argb & 0xFFFFFF), unsigned(want & 0xFFFFFF));
  return text;
}

std::uint32_t Rgb(const D3DCOLORVALUE& c) {
  auto channel = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The state bar's and the message manager's part of the probe.
int StatusCommand(const std::string& verb, std::istringstream& in, char* out, int size) {
  if (verb == "statusitems") {
    // "statusitems": the message button's corner and the state bar's right
    // end, both the status bar's entry 75 when drawn.
    auto* bar = dynamic_cast<TradeStateBarCtrl*>(SlotOf(Window::kTradeStateBar));
    auto* button = dynamic_cast<MessageManagerBarCtrl*>(SlotOf(Window::kMessageManagerBar));
    if (bar == nullptr || button == nullptr) return -1;
    const std::uint32_t want = Rgb(ThemeColors::Color(75));
    float w = 0, h = 0;
    bar->GetSize(w, h);
    return Answer("statusitems button " + ItemPixel(button, 2, 2, want) + " bar " + ItemPixel(bar, w - 3, h / 2, want),
                  out, size);
  }
  if (verb == "statebar") {
    auto* bar = dynamic_cast<TradeStateBarCtrl*>(SlotOf(Window::kTradeStateBar));
    if (bar == nullptr) return -1;
    std::string what;
    in >> what;
    if (what == "mode") bar->OnMenuCommand(0);
    if (what == "rightclick") {
      // The trader's right click on the bar: its menu opens (the probe's
      // "menuitems" and "pick" then read and choose from it).
      float w = 0, h = 0;
      bar->GetSize(w, h);
      const bool sent = korvane_test::ClickAt(bar, w / 2, h / 2, 2);
      return Answer(std::string("statebar rightclick ") + (sent ? "sent" : "none"), out, size);
    }
    if (what == "alarm") {
      TAlarmInfo alarm{};
      bar->GetAlarmInfo(&alarm);
      for (int i = 0; i < 12 && (in >> alarm.AlarmTime[i]);) ++i;
      bar->SetAlarmInfo(&alarm);
    }
    if (what == "choose") {
      std::vector<korvane::SelContractItem> items;
      for (std::string code; in >> code;) {
        korvane::SelContractItem item{};
        item.IsSpread = 1;
        std::strncpy(item.Code, code.c_str(), 100);
        items.push_back(item);
      }
      bar->OnCodeSelected(items.data(), int(items.size()));
    }
    bar->Tick();
    float w = 0, h = 0;
    bar->GetSize(w, h);
    std::string items;
    for (int i = 0; i < TradeStateBarCtrl::kMaxEntries; ++i) {
      const StateEntry e = bar->Entry(i);
      if (e.Contract[0] == 0) continue;
      char price[64];
      std::snprintf(price, sizeof price, "%.*f %.*f", int(e.Precision), e.LastPrice, int(e.Precision), e.Change);
      items += std::string(items.empty() ? "" : ";") + e.Contract + " " + price;
    }
    TAlarmInfo alarm{};
    bar->GetAlarmInfo(&alarm);
    return Answer("statebar " + std::string(bar->QuoteMode() ? "quotes " : "clocks ") + std::to_string(int(w)) + "x" +
                      std::to_string(int(h)) + " alarm=" + std::to_string(alarm.AlarmTime[0]) + " items=" + items +
                      " line=" + WStringToUtf8(bar->ClockLine()),
                  out, size);
  }
  if (verb == "messages") {
    auto* window = dynamic_cast<MessageManagerWin*>(SlotOf(Window::kMessageManager));
    if (window == nullptr) return -1;
    std::string what;
    in >> what;
    if (what == "notice") {
      // A plug-in's notice: kind (hex), level, text (UTF-8, sent as GBK).
      std::string kind, text;
      int level = 0;
      in >> kind >> level;
      std::getline(in >> std::ws, text);
      korvane::TCommonNotice notice{};
      notice.Kind = std::uint32_t(std::strtoul(kind.c_str(), nullptr, 16));
      notice.Value = level;
      char now[21] = {};
      GetLocalTimeText(now, true);
      std::strncpy(notice.Time, now, sizeof notice.Time - 1);
      const std::string gbk = WStringToGbk(Utf8ToWString(text));
      std::strncpy(notice.Text, gbk.c_str(), sizeof notice.Text - 1);
      notice.TextLength = std::uint32_t(std::strlen(notice.Text));
      if (korvane::IClientLink* link = GetServices().clientLink)
        link->BroadcastCommonUI(reinterpret_cast<std::uint64_t>(&notice));
    }
    MeassageDisplayCtrl* display = window->Display();
    const std::size_t n = display->TimelineSize();
    const std::string newest = n > 0 ? WStringToUtf8(display->TimelineEntry(n - 1).text) : "";
    return Answer("messages " + std::to_string(n) + " shown=" + (window->IsShown() ? "1" : "0") +
                      " pops=" + std::to_string(window->OpenPops()) + " newest=" + newest,
                  out, size);
  }
  return -1;
}

// The bank transfer window's part of the probe.
int BankCommand(std::istringstream& in, char* out, int size) {
  auto* win = dynamic_cast<BankTransferWin*>(SlotOf(Window::kBankTransfer));
  std::string what;
  in >> what;
  if (what.empty()) {
    if (win == nullptr || !win->IsShown()) return Answer("bank 0", out, size);
    const CFComboExItem* bank = win->BankList()->GetCurItem();
    return Answer("bank 1 user=" + win->ChosenUser() + " bank=" + (bank != nullptr ? WStringToUtf8(bank->text) : "") +
                      " tab=" + (win->Direction() ? "I" : "O") + " result=" + WStringToUtf8(win->Result()->GetText()) +
                      " rows=" + std::to_string(win->Grid()->GetRowCount()),
                  out, size);
  }
  if (what == "fundstatus") {
    CFundPswChange* dialog = OpenFundDialog();
    return Answer(dialog != nullptr ? "bank fundstatus " + WStringToUtf8(dialog->Status()->GetText())
                                    : std::string("bank fundstatus none"),
                  out, size);
  }
  if (what == "fundclose") {
    if (CFundPswChange* dialog = OpenFundDialog()) dialog->Close();
    return Answer("bank fundclose", out, size);
  }
  if (win == nullptr) return Answer("bank none", out, size);
  SettlePosted();
  if (what == "fundpsw") {
    std::string old, fresh;
    in >> old >> fresh;
    static PostedStep* steps = new PostedStep();  // for the process's life
    steps->Then([old, fresh]() mutable {
      if (CFundPswChange* dialog = OpenFundDialog()) {
        TypeInto(dialog, dialog->OldEdit(), old);
        TypeInto(dialog, dialog->NewEdit(), fresh);
        TypeInto(dialog, dialog->RepeatEdit(), fresh);
        dialog->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(dialog->OkButton())), 1, 0, 0);
      }
      explicit_bzero(old.data(), old.size());
      explicit_bzero(fresh.data(), fresh.size());
    });
    win->OnLabelClick(static_cast<VCBaseCtrl*>(win->Link()), 1, 0, 0);  // returns when the dialog closed
    return Answer("bank fundpsw closed", out, size);
  }
  if (what == "type") {
    std::string edit, text;
    in >> edit;
    std::getline(in >> std::ws, text);
    VCEdit* target = edit == "fund" ? win->FundPassword()
                     : edit == "bank" ? win->BankPassword()
                     : edit == "amount" ? static_cast<VCEdit*>(win->Amount())
                                        : nullptr;
    if (target == nullptr) return -1;
    TypeInto(win, target, text);
    explicit_bzero(text.data(), text.size());
    return Answer("bank typed", out, size);
  }
  if (what == "tab") {
    std::string side;
    in >> side;
    win->OnLabelClick(static_cast<VCBaseCtrl*>(win->Tab(side == "I")), 1, 0, 0);
    return Answer("bank clicked", out, size);
  }
  if (what == "press") {
    std::string button;
    in >> button;
    CFButton* target = button == "query" ? win->QueryButton() : button == "transfer" ? win->TransferButton() : nullptr;
    if (target == nullptr) return -1;
    win->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(target)), 1, 0, 0);
    return Answer("bank clicked", out, size);
  }
  if (what == "grid") {
    CFGridCtrl* grid = win->Grid();
    std::string rows;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      std::string line;
      for (int c = 0; c < 9; ++c) {  // the record grid's nine columns
        wchar_t cell[129] = {};
        grid->GetCellText(r, c, cell, 129);
        line += (c > 0 ? "|" : "") + WStringToUtf8(cell);
      }
      rows += (r > 0 ? ";" : "") + line;
    }
    return Answer("bank grid " + std::to_string(grid->GetRowCount()) + " " + rows, out, size);
  }
  return -1;
}

// The settings panel shown now and its frame's form.
SettingsPanel* FindPanel(VLCtrl* ctrl) {
  if (ctrl == nullptr) return nullptr;
  if (auto* panel = dynamic_cast<SettingsPanel*>(ctrl)) return panel;
  VLCtrl* kids[32];
  const int n = ctrl->GetChildCtrls(kids, 32);
  for (int i = 0; i < n; ++i)
    if (SettingsPanel* panel = FindPanel(kids[i])) return panel;
  return nullptr;
}

SettingsPanel* OpenPanel(VLForm** formOut) {
  for (platform::window::Window* window : platform::window::AllWindows()) {
    VLForm* form = VL_FormOfWindow(window);
    if (form == nullptr || !form->IsShow()) continue;
    if (SettingsPanel* panel = FindPanel(form->GetInline())) {
      *formOut = form;
      return panel;
    }
  }
  return nullptr;
}

// The settings panels' part of the probe.
int PanelCommand(const std::string& what, GeneralConfigCtrl* page, ConfigModalWin* window, std::istringstream& in,
                 char* out, int size) {
  if (what == "panel") {
    unsigned text = 0;
    in >> text;
    CFButton* button = page->PanelButton(text);
    if (button == nullptr) return -1;
    page->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(button)), 1, 0, 0);  // the frame's modal run
    return Answer("settings panel closed", out, size);
  }
  VLForm* form = nullptr;
  SettingsPanel* panel = OpenPanel(&form);
  auto* alarm = dynamic_cast<TAlarmClockCtrl*>(panel);
  auto* main = dynamic_cast<TMainCtrl*>(panel);
  auto* cycles = dynamic_cast<TF8Ctrl*>(panel);
  if (what == "open") {
    if (panel == nullptr) return Answer("settings open none", out, size);
    int x = 0, y = 0, ox = 0, oy = 0;
    unsigned w = 0, h = 0, ow = 0, oh = 0;
    form->GetPos(x, y);
    form->GetSize(w, h);
    window->GetPos(ox, oy);
    window->GetSize(ow, oh);
    std::ostringstream s;
    s << "settings open " << (alarm != nullptr ? "alarm" : main != nullptr ? "main" : "cycles") << " " << x << " " << y
      << " " << w << " " << h << " owner " << ox << " " << oy << " " << ow << " " << oh;
    return Answer(s.str(), out, size);
  }
  if (panel == nullptr) return Answer("settings none", out, size);
  if (what == "panelclose") {
    form->Close();
    return Answer("settings set", out, size);
  }
  if (what == "alarm" && alarm != nullptr) {
    int i = 0, hhmmss = 0;
    in >> i >> hhmmss;
    if (i < 0 || i >= 12) return -1;
    alarm->TimeEdit(i)->SetTimeValue(hhmmss);
    return Answer("settings set", out, size);
  }
  if (what == "alarmsave" && alarm != nullptr) {
    alarm->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(alarm->SaveButton())), 1, 0, 0);
    return Answer("settings set", out, size);
  }
  if (what == "mainadd" && main != nullptr) {
    std::string code;
    in >> code;
    main->CodeEntry()->SetText(Utf8ToWString(code).c_str());
    main->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(main->AddButton())), 1, 0, 0);
    return Answer("settings set", out, size);
  }
  if (what == "mainrows" && main != nullptr) {
    std::string rows;
    for (int r = 0; r < main->Grid()->GetRowCount(); ++r) {
      wchar_t cell[101] = {};
      main->Grid()->GetCellText(r, 0, cell, 101);
      rows += (r > 0 ? ";" : "") + WStringToUtf8(cell);
    }
    return Answer("settings mainrows " + rows, out, size);
  }
  if ((what == "cycle" || what == "cyclesave") && cycles != nullptr) {
    D2D_RECT_F r = cycles->ButtonRect();
    if (what == "cycle") {
      int i = -1;
      in >> i;
      if (i < 0 || i >= TF8Ctrl::kSwitches) return -1;
      r = cycles->Item(i).rect;
    }
    korvane_test::ClickAt(cycles, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return Answer("settings clicked", out, size);
  }
  return -1;
}

// The settings window shown now, null when none.
ConfigModalWin* OpenSettingsWindow() {
  for (platform::window::Window* window : platform::window::AllWindows()) {
    auto* form = dynamic_cast<ConfigModalWin*>(VL_FormOfWindow(window));
    if (form != nullptr && form->IsShow()) return form;
  }
  return nullptr;
}

int SettingsCommand(std::istringstream& in, char* out, int size) {
  std::string what;
  in >> what;
  if (what == "block") {
    int type = 0, offset = 0;
    in >> type >> offset;
    unsigned char block[154] = {};
    korvane::IClientLink* link = GetServices().clientLink;
    const int read = link != nullptr && type >= 0 && type <= 5 ? link->GetConfigBlock(std::uint8_t(type), block) : 0;
    const int byte = offset >= 0 && offset < 154 ? block[offset] : -1;
    return Answer("settings block " + std::to_string(read) + " " + std::to_string(byte), out, size);
  }
  ConfigModalWin* window = OpenSettingsWindow();
  GeneralConfigCtrl* page = window != nullptr ? window->Frame()->Page() : nullptr;
  auto* hline = page != nullptr ? dynamic_cast<CFCheckBoxCtrl*>(page->ControlOf(GeneralConfigCtrl::Store::kQuote, 46))
                                : nullptr;
  if (what.empty()) {
    if (window == nullptr || page == nullptr || hline == nullptr) return Answer("settings 0", out, size);
    return Answer("settings 1 lit=" + std::to_string(window->Frame()->HighlightGroup()) + "," +
                      std::to_string(window->Frame()->HighlightIndex()) + " hline=" +
                      std::to_string(hline->GetChecked() != 0 ? 1 : 0) +
                      " language=" + std::to_string(page->ComboById(0)->GetCurSel()) +
                      " colours=" + std::to_string(page->ComboById(10)->GetCurSel()),
                  out, size);
  }
  if (window == nullptr || page == nullptr || hline == nullptr) return Answer("settings none", out, size);
  if (what == "close") {
    window->Close();
    return Answer("settings closing", out, size);
  }
  if (what == "panel" || what == "open" || what == "panelclose" || what == "alarm" || what == "alarmsave" ||
      what == "mainadd" || what == "mainrows" || what == "cycle" || what == "cyclesave")
    return PanelCommand(what, page, window, in, out, size);
  if (what == "macro") {
    int row = -1;
    std::string code;
    in >> row >> code;
    CFGridCtrl* grid = page->MacroGrid();
    CFButton* button = page->PanelButton(1034);
    if (row < 0 || row >= grid->GetRowCount() || button == nullptr) return -1;
    page->OnGridClick(static_cast<VLCtrl*>(grid), false, row, 0, 1);
    page->MacroCodeEdit()->SetText(Utf8ToWString(code).c_str());
    page->OnButtonClick(static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(button)), 1, 0, 0);
    wchar_t name[101] = {}, shown[101] = {};
    grid->GetCellText(row, 0, name, 101);
    grid->GetCellText(row, 1, shown, 101);
    return Answer("settings macro " + WStringToUtf8(name) + "|" + WStringToUtf8(shown), out, size);
  }
  int value = 0;
  in >> value;
  if (what == "hline") hline->SetChecked(value != 0 ? 1 : 0);
  else if (what == "language") page->ComboById(0)->SetCurSel(value);
  else if (what == "colours") page->ComboById(10)->SetCurSel(value);
  else return -1;
  return Answer("settings set", out, size);
}

// The about window's control on the form shown now, null when none.
NewAboutDldWin* OpenAboutWindow() {
  for (platform::window::Window* window : platform::window::AllWindows()) {
    VLForm* form = VL_FormOfWindow(window);
    if (form == nullptr || !form->IsShow()) continue;
    VLCtrl* children[8] = {};
    const int n = form->GetInline()->GetChildCtrls(children, 8);
    for (int i = 0; i < n && i < 8; ++i)
      if (auto* about = dynamic_cast<NewAboutDldWin*>(children[i])) return about;
  }
  return nullptr;
}

int AboutCommand(char* out, int size) {
  NewAboutDldWin* about = OpenAboutWindow();
  if (about == nullptr) return Answer("about 0", out, size);
  return Answer("about 1|" + about->TitleLine() + "|" + WStringToUtf8(about->QuoteLine()) + "|" +
                    WStringToUtf8(about->HistoryLine()) + "|" + about->SiteText() + "|" + about->SiteLink() +
                    "|" + std::to_string(about->LinkWidth()) + "x" + std::to_string(about->LinkHeight()),
                out, size);
}

}  // namespace

namespace autoorder {
// The account report window's commands (account/ReportReadout.cpp).
int AccountReportDrive(std::istringstream& in, std::string& answer);
// The condition order window's and its dialogs' commands
// (stoporders/ConditionReadout.cpp).
int ConditionDrive(const std::string& verb, std::istringstream& in, std::string& answer);
// The spread options pop-up's and chips' commands (spreadoptions/SpreadOptionsReadout.cpp).
int SpreadOptionsDrive(const std::string& verb, std::istringstream& in, std::string& answer);
int FastKeyDrive(std::istringstream& in, std::string& answer);  // fastorder/FastOrderReadout.cpp
int FastWindowDrive(std::istringstream& in, std::string& answer);  // fastorder/FastWindowReadout.cpp
int LineOrderDrive(const std::string& verb, std::istringstream& in, std::string& answer);  // lineorder/LineReadout.cpp
int StopOpenCommand(std::istringstream& in, char* out, int size);  // stoporders/openstop/StopOpenReadout.cpp
// The cloud stop-loss window's (stoporders/cloudstop/CloudStopReadout.cpp).
int CloudStopDrive(std::istringstream& in, std::string& answer);
int OptionDrive(std::istringstream& in, std::string& answer);  // option/OptionReadout.cpp
int ArbitragePanelDrive(std::istringstream& in, std::string& answer);  // spread/ArbitrageReadout.cpp
int SpreadDialogDrive(std::istringstream& in, std::string& answer);  // spread/SpreadConfigReadout.cpp
int ArbitrageDrive(std::istringstream& in, std::string& answer);  // arbitrage/ArbitrageReadout.cpp
}  // namespace autoorder

KORVANE_EXPORT int AutoOrderChainDrive(const char* command, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::istringstream in(command != nullptr ? command : "");
  std::string verb, name;
  in >> verb;
  AutoOrder& ao = TheAutoOrder();
  if (verb == "rights") {
    std::ostringstream s;
    s << "rights " << std::hex << Rights();
    return Answer(s.str(), out, size);
  }
  if (verb == "slots") {
    std::string list;
    for (int k = 0; k < int(Window::kSlotCount); ++k) {
      if (SlotOf(Window(k)) == nullptr) continue;
      if (!list.empty()) list += ",";
      list += Dashed(WindowName(Window(k)));
    }
    return Answer("slots " + list, out, size);
  }
  if (verb == "contract") return Answer("contract " + ao.CurrentContract(), out, size);
  if (verb == "show" || verb == "hide" || verb == "title") {
    in >> name;
    Window kind;
    if (!SlotNamed(name, kind)) return -1;
    WindowRole* window = SlotOf(kind);
    if (window == nullptr) return -1;
    VLForm* form = window->Form();
    if (verb == "title") {
      wchar_t caption[256] = {};
      if (form != nullptr) form->GetCaption(caption, 256);
      return Answer("title " + WStringToUtf8(caption), out, size);
    }
    if (verb == "show" && form != nullptr) form->Show();
    if (verb == "hide") window->Hide();
    return Answer(std::string("shown ") + (window->IsShown() ? "1" : "0"), out, size);
  }
  if (verb == "about") return AboutCommand(out, size);
  if (verb == "alert") return AlertCommand(in, out, size);
  if (verb == "statebar" || verb == "messages" || verb == "statusitems") return StatusCommand(verb, in, out, size);
  if (verb == "report") {
    std::string answer;
    return AccountReportDrive(in, answer) < 0 ? -1 : Answer(answer, out, size);
  }
  if (verb == "cond" || verb == "modify" || verb == "timed") {
    std::string answer;
    return ConditionDrive(verb, in, answer) < 0 ? -1 : Answer(answer, out, size);
  }
  if (verb == "spreadopts" || verb == "spreadtip") {
    std::string answer;
    return SpreadOptionsDrive(verb, in, answer) < 0 ? -1 : Answer(answer, out, size);
  }
  if (verb == "fastkey") {
    std::string answer;
    return FastKeyDrive(in, answer) < 0 ? -1 : Answer(answer, out, size);
  }
  if (std::string a; (verb == "line" || verb == "lineqty")) return LineOrderDrive(verb, in, a) < 0 ? -1 : Answer(a, out, size);
  if (verb == "stopopen") return StopOpenCommand(in, out, size);
  if (std::string a; verb == "cloudstop") return CloudStopDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (std::string a; verb == "option") return OptionDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (std::string a; verb == "arbpanel") return ArbitragePanelDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (std::string a; verb == "spreaddlg") return SpreadDialogDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (std::string a; verb == "arb") return ArbitrageDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (std::string a; verb == "fast") return FastWindowDrive(in, a) < 0 ? -1 : Answer(a, out, size);
  if (verb == "radar") return RadarCommand(in, out, size);
  if (verb == "settings") return SettingsCommand(in, out, size);
  if (verb == "bank") return BankCommand(in, out, size);
  if (verb == "command") {
    int id = 0;
    in >> id;
    return Answer("command " + std::to_string(CommandCallback(id, nullptr, 0, 0) ? 1 : 0), out, size);
  }
  if (verb == "op") {
    std::string op;
    in >> op;
    if (op == "end") return Answer("end " + std::to_string(ao.EndLineDrawing()), out, size);
    if (op == "line") return ao.ToggleLineOrderWin(), Answer("line", out, size);
    if (op == "condition") return ao.ShowConditionOrderWin(), Answer("condition", out, size);
    if (op == "setcontract") {
      std::string id;
      in >> id;
      ao.SetCurrentContract(id.c_str());
      return Answer("setcontract", out, size);
    }
    if (op == "legs") return Answer("legs " + std::to_string(ao.GetOptionLegCount()), out, size);
    if (op == "alert") {
      std::string contract;
      double price = 0;
      in >> contract >> price;
      double current = price;
      if (!(in >> current)) current = price;
      return Answer("alert " + std::to_string(ao.AddPriceAlert(contract.c_str(), price, current, nullptr) ? 1 : 0),
                    out, size);
    }
    if (op == "spread") return Answer("spread " + std::to_string(ao.ShowSpreadConfigWin(nullptr, 0)), out, size);
  }
  return -1;
}
