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
#include <cstring>
#include <sstream>
#include <string>

#include "Callbacks.h"
#include "ChainAnswer.h"
#include "LinkText.h"
#include "MouseClient.h"
#include "MouseLogic.h"
#include "PageKit.h"
#include "PriceSeekSet.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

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

}  // namespace
}  // namespace clicktrader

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
  return -1;
}
