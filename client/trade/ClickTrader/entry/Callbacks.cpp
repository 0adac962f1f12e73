/*
 * Turns notices from outside into messages for ClickTrader's windows and panels. The ClientLink
 * sinks post messages without payload or hand config data to MouseConfig, while the menu, hot key
 * and bus handlers act at once through MouseLogic. LinkCallback picks a branch by sender, then by
 * command, parses the text into a record on its own stack and sends the record's address on. A
 * receiver must therefore copy whatever it wants to keep after the call.
 */
#include "Callbacks.h"

#include <cstring>
#include <string>

#include "Bases.h"
#include "Globals.h"
#include "GridOrder.h"
#include "LinkText.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Theme.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/TradeRequestRecords.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace clicktrader {

// ---- ClientLink (reader threads: copy, then post) -----------------------------

void TMouseTradeSpi::OnLoginStateNotice(const korvane::TLoginInfo*) {
  // The login record is not passed on: its pointer belongs to the caller, and the message is
  // handled after this callback has returned.
  GetMouseLogic().PostToWindow(kMsgLoginChanged, 0, 0);
}

void TMouseTradeSpi::OnUserInfoUpdate() { GetMouseLogic().PostUserMsg(kMsgUsersChanged, 0, 0); }

void TQuoteDataSpi::OnStateChange(std::uint8_t state) {
  // Other states are dropped, so receivers hear of readiness but get no message from here when the
  // link leaves that state.
  if (state == korvane::kStateReady) GetMouseLogic().PostUserMsg(kMsgDataReady, 0, 0);
}

void TConfigSpi::OnConfigBlock(std::uint8_t type, const void* block) {
  // Store first, post second: a handler that reads block 0 on the message then finds the new
  // contents. The block pointer itself does not travel with the message.
  GetMouseConfig().StoreBlock(type, block);
  // The click-order window and the horizontal panels hear of block 0 from
  // the dispatcher, on the UI thread.
  if (type == 0) GetMouseLogic().PostUserMsg(kMsgBlock0Changed, 0, 0);
}

void TConfigSpi::OnConfigList(std::uint8_t type) {
  // Lists 1 and 2 are reloaded right here on the calling thread; list 5 is only announced. Any
  // other type is ignored.
  if (type == 1 || type == 2) GetMouseConfig().ReloadList(type);
  else if (type == 5) GetMouseLogic().PostUserMsg(kMsgGroupsChanged, 0, 0);
}

void TMouseCommonSpi::OnFunctionRights(std::uint32_t) { GetMouseLogic().PostUserMsg(kMsgRightsChanged, 0, 0); }

// ---- MainShell (UI thread) ----------------------------------------------------

int TFrameEvent::OnFrameEvent(int event, std::int64_t, std::int64_t) {
  if (event != korvane::kFrameEventSkin && event != korvane::kFrameEventOption) return 0;
  // The colours must be reloaded before the messages go out, or the receivers would repaint with
  // the old ones.
  ReloadTheme();
  MouseLogic& logic = GetMouseLogic();
  logic.PostToWindow(kMsgThemeChanged, 0, 0);
  for (int id : {kClientGridTitle, kClientHorzOrder, kClientSelfOrder}) logic.Notify(id, kMsgThemeChanged, 0, 0);
  return 0;
}

bool OnMenuOrderWindow(int, void*, std::int64_t checked, std::int64_t) {
  MouseLogic& logic = GetMouseLogic();
  korvane::IBaseFrm* window = logic.ExistingOrderWindow();
  // The main window's menu hands a command without a check mark no state
  // (always 0): a pick of it shows the hidden window and hides the shown one.
  if (checked != 0 || window == nullptr || !window->IsShow()) {
    logic.ShowClickOrderWindow();
  } else {
    window->Hide();
  }
  // The result is true for both outcomes, shown or hidden.
  return true;
}

bool OnMenuGridOrder(int, void*, std::int64_t, std::int64_t) { return OpenGridOrderWindow(-1, -1) != nullptr; }

bool OnMenuCfmmcToken(int, void*, std::int64_t, std::int64_t) {
  const korvane::TUserRecord* user = GetMouseLogic().currentUser;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (user == nullptr || link == nullptr) return false;
  // The fields are copied as 20 raw bytes and may fill them completely. The zeroed 21st byte
  // guarantees the terminator QryCfmmcToken needs.
  char number[21] = {}, sign[21] = {};
  std::memcpy(number, user->User, 20);
  std::memcpy(sign, user->Sign, 20);
  link->QryCfmmcToken(number, sign);
  return true;
}

// Works as a three-way switch on an existing window: hidden is shown, shown but out of sight is
// brought forward, shown in plain view is hidden. Without a window it returns false and does
// nothing; unlike the menu command it does not ask for one to be opened.
bool OnSpaceHotKey(int, int, int, int) {
  MouseLogic& logic = GetMouseLogic();
  korvane::IBaseFrm* window = logic.ExistingOrderWindow();
  if (window == nullptr) return false;
  if (!window->IsShow()) {
    logic.ShowClickOrderWindow();
    return true;
  }
  // Shown but out of sight (another window over it, or minimised): the
  // press brings it to the front where it is; hiding a window the trader
  // cannot see would leave the next press to show it again.
  auto* client = dynamic_cast<TClient*>(logic.OrderWindowSink());
  VLForm* form = client != nullptr ? client->GetOwnerForm() : nullptr;
  if (form != nullptr && (form->IsMin() || form->GetHwnd()->IsCovered())) {
    // A covered window that is not minimised skips the restore, so its size and place stay as they
    // are.
    if (form->IsMin()) form->ShowRestore();
    window->Show();
    return true;
  }
  // The notice is posted and the focus handed to the main form while the window still exists on
  // screen; Hide comes last, so the focus does not sit in a window that is disappearing. Without a
  // main form the window is still hidden.
  window->PostUserMsg(kMsgWindowHidden, 0, 0);
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  if (VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr) main->DoSetFocus();
  window->Hide();
  return true;
}

// ---- The command bus (UI thread) ------------------------------------------------

namespace {

// Runs on MainShell's QuitNotice. If no order window exists, the values stored earlier stay
// untouched.
void SaveWindowLayout() {
  korvane::IBaseFrm* window = GetMouseLogic().ExistingOrderWindow();
  if (window == nullptr) return;
  // The position is written only when the option byte in block 0 is set; the size below is written
  // regardless of it.
  if (Byte(GetMouseConfig().GetBlock0(), block0::kSaveClickTraderPos) != 0) {
    int x = 0, y = 0;
    window->GetPos(&x, &y);
    WriteWndPos("Xpos", x, "Ypos", y);
  }
  const MouseLayout& layout = GetMouseConfig().layout;
  int w = 0, h = 0;
  // In compact layout the window's present size is the reduced one, so the size kept in the layout
  // is written instead. Otherwise the next start would take the compact size for the normal one.
  if (layout.compact) {
    w = layout.savedWidth;
    h = layout.savedHeight;
  } else {
    window->GetSize(&w, &h);
  }
  WriteWndPos("Xsize", w, "Ysize", h);
}

// Spreads one contract choice to the order window, the panels and the order clients. The order of
// the sends matters, because the record is changed before the last one.
void ContractSelected(const std::string& command, LinkCommand& record) {
  MouseLogic& logic = GetMouseLogic();
  const auto l = reinterpret_cast<std::int64_t>(&record);
  const bool fromTradeViews = command == "SynPos" || command == "SynOrder";
  if (fromTradeViews) {
    std::wstring user = platform::ToWide(record.user);
    // A name longer than 100 characters is replaced by an empty one rather than cut, since a cut
    // name could match a different user.
    if (user.size() > 100) user.clear();
    logic.Send(kClientTitle, kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(user.c_str()));
    logic.Send(kClientGridTitle, kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(user.c_str()));
  }
  logic.Send(kClientOrderWindow, kMsgContractSelected, 0, l);
  logic.NotifyPanels(kMsgContractSelected, nullptr, l);
  logic.SyncPanelContract(record.contract.c_str());
  logic.SendToClients(kClientSelfOrder, kMsgContractSelected, l);
  // For a picked order with offset C or T the side is turned round, 'B' to 'S' and anything else
  // to 'B'. Only the horizontal order clients see this: the order window, the panels and the
  // self-order clients were sent the record earlier with its original side. Moving this line up
  // would change what they receive.
  if (command == "SynOrder" && (record.offset == 'C' || record.offset == 'T'))
    record.direction = record.direction == 'B' ? 'S' : 'B';
  logic.SendToClients(kClientHorzOrder, kMsgContractSelected, l);
}

}  // namespace

void LinkCallback(void* senderWindow, void* receiverWindow, const char* senderName, const char* commandName,
                  const char* textPtr) {
  // Building a std::string from a null pointer is undefined, so null names and text become empty
  // strings, which match no sender or command below.
  const std::string sender = senderName != nullptr ? senderName : "";
  const std::string command = commandName != nullptr ? commandName : "";
  const std::string text = textPtr != nullptr ? textPtr : "";
  MouseLogic& logic = GetMouseLogic();
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;

  if (sender == "TOOLBAR_SENDER") {
    if (command == "SwitchOrder") logic.ShowClickOrderWindow();
    return;
  }
  if (sender == "TradeParam") {
    if (!logic.HasClient(kClientOrderWindow)) return;
    static const std::pair<const char*, int> kParams[] = {{"LotParam", kMsgLotParam},
                                                          {"PriceSeekParam", kMsgPriceSeekParam},
                                                          {"StoplossParam", kMsgStoplossParam},
                                                          {"OverpriceParam", kMsgOverpriceParam}};
    // The command name selects the message. Only PriceSeekParam passes ctrl as the first message
    // value; the other three pass 0.
    for (const auto& [name, msg] : kParams) {
      if (command != name) continue;
      TradeParamRecord record{};
      std::int64_t ctrl = 0;
      if (ParseTradeParam(command, text, record, ctrl))
        logic.Send(kClientOrderWindow, msg, msg == kMsgPriceSeekParam ? ctrl : 0,
                   reinterpret_cast<std::int64_t>(&record));
    }
    return;
  }
  if (sender == "CombQuote") {
    // The client test comes before parsing, as the order window is the only receiver of this
    // command.
    if (command != "SynContract" || !logic.HasClient(kClientOrderWindow)) return;
    LinkCommand record;
    record.window = receiverWindow;
    if (ParseLinkText(command, text, record))
      logic.Send(kClientOrderWindow, kMsgComboContract, 0, reinterpret_cast<std::int64_t>(&record));
    return;
  }
  if (sender == "MainShell") {
    if (command == "QuitNotice") SaveWindowLayout();
    return;
  }
  if (sender == "TradeViews") {
    if (shell != nullptr) {
      // A receiver in group 0 listens to all senders; any other group accepts only its own. With
      // the receiver in group 2, a sender in group 3 is dropped, while a receiver in group 0 would
      // take it. Without MainShell no filtering is done.
      const int receiverGroup = shell->GetLinkGroup(receiverWindow);
      if (receiverGroup != 0 && shell->GetLinkGroup(senderWindow) != receiverGroup) return;
    }
    LinkCommand record;
    record.window = receiverWindow;
    if (command == "ErrorText") {
      if (ParseLinkText(command, text, record))
        logic.Send(kClientOrderWindow, kMsgOrderError, 0, reinterpret_cast<std::int64_t>(&record));
    } else if (command == "SynPos" || command == "SynOrder") {
      if (ParseLinkText(command, text, record)) ContractSelected(command, record);
    }
    return;
  }
  if (sender == "QuoteFrames") {
    LinkCommand record;
    record.window = receiverWindow;
    // Mouse and keyboard moves in the quote list count as a contract choice, just like
    // SetContract. These commands are not SynPos or SynOrder, so ContractSelected sends no user
    // and leaves the direction alone.
    if (command == "LButtonDown" || command == "SetContract" || command == "VK_DOWN" || command == "VK_UP") {
      if (ParseLinkText(command, text, record)) ContractSelected(command, record);
    } else if (command == "PanelDepth") {
      // A depth click has its own message and does not go through ContractSelected. The panels
      // only get their contract synchronised here, without a notification.
      if (!ParseLinkText(command, text, record)) return;
      const auto l = reinterpret_cast<std::int64_t>(&record);
      logic.Send(kClientOrderWindow, kMsgDepthClick, 0, l);
      logic.SyncPanelContract(record.contract.c_str());
      logic.SendToClients(kClientSelfOrder, kMsgDepthClick, l);
      logic.SendToClients(kClientHorzOrder, kMsgDepthClick, l);
    }
  }
}

}  // namespace clicktrader
