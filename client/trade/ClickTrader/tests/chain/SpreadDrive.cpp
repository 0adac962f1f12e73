// The cloud spread page and the login page driven from outside the plug-in:
// the probe, loaded into the same client as the chain tests' build of
// ClickTrader.so, saves a spread configuration through ClientLink, puts the
// cloud spread page on a form of its own for an account of the container
// and sends its order, and reads the login page of an account. UI thread
// only. Answers as ChainAnswer.h writes them; -1 for an unknown command.
//   "save <code> <leg A> <side A> <leg B> <side B>": the two-leg spread's
//     configuration (quantities 1 and 2, name "<code> name") sent to the
//     server: "saved <result>".
//   "has <code>": whether ClientLink has the configuration: "yes" or "no".
//   "send <user> <code>": the page for the user's account, the spread bought,
//     price 10, quantity 1, sent: "sent <0 or 452>", "refused <the text number
//     the page would show>", or "no account".
//   "sendlegs <user>": the open page's leg part, with the account's sign and
//     number, quantity 1, price 10, trigger type 9, sent with InsertExt1
//     itself: "sent <write result>", "not filled" or "no page".
//   "login <user>": the login page's five lines, "|" between them (UTF-8),
//     or "no account".
//   "close": the page and its form go ("closed").
// ClickTraderSpreadForm: the form of the page (null while none is open).
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "ChainAnswer.h"
#include "CloudSpdOrder.h"
#include "Edits.h"
#include "Globals.h"
#include "LoginInfoDetail.h"
#include "MouseLogic.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PluginApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornLib.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

VLForm* g_spreadForm = nullptr;
TCloudSpdOrder* g_spread = nullptr;

void CloseSpread() {
  if (g_spreadForm == nullptr) return;
  if (g_spread != nullptr) {
    g_spreadForm->DelInline(g_spread);
    delete g_spread;
    g_spread = nullptr;
  }
  g_spreadForm->Close();
  g_spreadForm = nullptr;
}

std::string Save(const std::string& code, const std::string& legA, char sideA, const std::string& legB, char sideB) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return "saved -1";
  korvane::TSpreadConfig config{};
  std::strncpy(config.SpreadKey, code.c_str(), sizeof config.SpreadKey - 1);
  std::strncpy(config.SpreadName, (code + " name").c_str(), sizeof config.SpreadName - 1);
  config.LegDirection[0] = std::int8_t(sideA);
  config.LegDirection[1] = std::int8_t(sideB);
  std::strncpy(config.LegContract[0], legA.c_str(), sizeof config.LegContract[0] - 1);
  std::strncpy(config.LegContract[1], legB.c_str(), sizeof config.LegContract[1] - 1);
  config.LegCode[0] = config.LegCode[1] = 0;  // last price
  config.LegValue[0] = 1;
  config.LegValue[1] = 2;
  config.LegCount = 2;
  config.ShortValue = 9;
  std::strncpy(config.Formula, "A-B", sizeof config.Formula - 1);
  config.ByteValue = 2;
  return "saved " + std::to_string(link->SpreadConfigAdd(&config, 1, 0));
}

std::string Has(const std::string& code) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  korvane::TSpreadConfig config{};
  const bool found = link != nullptr && link->GetSpreadConfigs(code.c_str(), &config, 1, false) == 1 &&
                     std::strncmp(config.SpreadKey, code.c_str(), sizeof config.SpreadKey) == 0;
  return found ? "yes" : "no";
}

std::string Send(const std::string& user, const std::string& code) {
  CloseSpread();
  const TAccountChoice* account = ChainAccountOf(user);
  if (account == nullptr) return "no account";
  g_spreadForm = new VLForm(nullptr);
  g_spreadForm->SetPos(40, 40);
  g_spreadForm->SetSize(1100, 420);
  g_spread = new TCloudSpdOrder();
  g_spreadForm->AddInline(g_spread);
  g_spread->SetPos(0, 0);
  g_spread->SetSize(1100, 420);
  g_spreadForm->Show();
  g_spread->SetAccount(account);
  // A combination chosen elsewhere on its sell side: the page buys it.
  g_spread->SetSpread(code.c_str(), 'S', L"10");
  g_spread->Quantity()->SetText(L"1");
  // A refusal would show its message box, modally: told here instead.
  korvane::TExt1InsertReq request;
  const int refused = g_spread->BuildRequest(request);
  if (refused != 0) return "refused " + std::to_string(refused);
  return "sent " + std::to_string(g_spread->Send());
}

// The leg view's part of the open page's request, with the account's sign
// and number, straight to ClientLink (for a login the page itself refuses
// to send cloud orders for: the hub keeps the refused order's row).
std::string SendLegs(const std::string& user) {
  const TAccountChoice* account = ChainAccountOf(user);
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (g_spread == nullptr || account == nullptr || account->user == nullptr || link == nullptr) return "no page";
  korvane::TExt1InsertReq request{};
  if (!g_spread->Legs()->FillRequest(request)) return "not filled";
  std::memcpy(request.Text0, account->user->Sign, sizeof request.Text0);
  std::memcpy(request.Text21, account->user->User, sizeof request.Text21);
  request.Value830 = 1;
  request.SpreadState = 9;
  request.TriggerCond = 'L';
  request.OrderPrice = 10;
  std::uint32_t id = 0;
  return "sent " + std::to_string(link->InsertExt1(&request, &id));
}

std::string Login(const std::string& user) {
  const TAccountChoice* account = ChainAccountOf(user);
  if (account == nullptr) return "no account";
  TLoginInfoDetail page;
  page.SetAccount(account);
  std::string lines;
  for (int i = 0; i < TLoginInfoDetail::kLineCount; ++i) {
    if (i > 0) lines += "|";
    lines += platform::FromWide(page.LineText(i), platform::kCodePageUtf8);
  }
  return lines;
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderSpreadDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string verb;
  in >> verb;
  if (verb == "save") {
    std::string code, legA, sideA, legB, sideB;
    if (!(in >> code >> legA >> sideA >> legB >> sideB)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Save(code, legA, sideA[0], legB, sideB[0]), out, size);
  }
  if (verb == "has") {
    std::string code;
    if (!(in >> code)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Has(code), out, size);
  }
  if (verb == "send") {
    std::string user, code;
    if (!(in >> user >> code)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Send(user, code), out, size);
  }
  if (verb == "sendlegs") {
    std::string user;
    if (!(in >> user)) return -1;
    return clicktrader::ChainAnswer(clicktrader::SendLegs(user), out, size);
  }
  if (verb == "login") {
    std::string user;
    if (!(in >> user)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Login(user), out, size);
  }
  if (verb == "close") {
    clicktrader::CloseSpread();
    return clicktrader::ChainAnswer("closed", out, size);
  }
  return -1;
}

KORVANE_EXPORT VLForm* ClickTraderSpreadForm() { return clicktrader::g_spreadForm; }
