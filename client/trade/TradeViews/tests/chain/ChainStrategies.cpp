// The chain plug-in's verbs for the strategy report (see ChainViews.cpp for
// the entry point that hands them over):
//   "spreadinsert <code> <leg 1> <leg 2> <qty>": a two-leg spread order
//     (leg 1 bought, leg 2 sold, one lot each, both legs of 10001, all at
//     once when the spread falls to a price it never reaches) through
//     ClientLink's InsertSpreadOrder, an underscore in the code standing for
//     a blank: "spread <result>".
//   "report <id>": the strategy report (made on first use in a FuncPanels
//     frame and registered with ClientLink, as the spread-order view makes
//     it) asks for that spread order: "report asked <request id>".
//   "reportstate": "report opened <addresses handed to the browser> export
//     <0|1> shown <0|1>".
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "Browser.h"
#include "Edits.h"
#include "Globals.h"
#include "StrategicReport.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"

namespace {

tradeviews::TStrategicReport* g_report = nullptr;
korvane::IBaseFrm* g_reportFrame = nullptr;

tradeviews::TStrategicReport* Report() {
  if (g_report != nullptr) return g_report;
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  if (g.funcPanels == nullptr || g.mainShell == nullptr || g.clientLink == nullptr) return nullptr;
  g_reportFrame = g.funcPanels->CreateBaseFrm(g.mainShell->GetMainForm(), 6);
  if (g_reportFrame == nullptr) return nullptr;
  const std::string path = tradeviews::ProgramFolder() + "/log/strategic.html";
  g_report = new tradeviews::TStrategicReport(platform::ToWide(path, platform::kCodePageUtf8), g_reportFrame);
  g_reportFrame->SetClient(g_report);
  g_report->CreateControls();
  g_reportFrame->SetSize(840, 500);
  g.clientLink->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(g_report));
  return g_report;
}

}  // namespace

bool ChainStrategyVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "spreadinsert") {
    std::string code, leg1, leg2;
    std::uint32_t qty = 1;
    in >> code >> leg1 >> leg2 >> qty;
    for (char& c : code)
      if (c == '_') c = ' ';
    korvane::TSpreadOrder order{};
    std::strncpy(order.SpreadNo, code.c_str(), sizeof order.SpreadNo - 1);
    std::strncpy(order.LegContractNo[0], leg1.c_str(), sizeof order.LegContractNo[0] - 1);
    std::strncpy(order.LegContractNo[1], leg2.c_str(), sizeof order.LegContractNo[1] - 1);
    order.LegDirect[0] = 'B';
    order.LegDirect[1] = 'S';
    order.LegCount = 2;
    order.OrderQty = qty;
    order.Direct = 'B';
    for (int k = 0; k < 2; ++k) {
      order.LegPriceType[k] = 1;  // the opposite best
      order.LegRatio[k] = 1;
      std::strncpy(order.LegUserNo[k], "10001", sizeof order.LegUserNo[k] - 1);
      order.LegOffset[k] = 'O';
      order.LegHedge[k] = 'T';
    }
    order.SpreadMode = 9;
    order.TriggerCondition = 'L';
    order.TriggerPrice = -1e7;
    order.OrderNum = 1;
    korvane::IClientLink* link = tradeviews::TradeLink();
    answer = "spread " + std::to_string(link != nullptr ? link->InsertSpreadOrder(&order) : -1);
    return true;
  }
  if (verb == "report") {
    std::string id;
    in >> id;
    tradeviews::TStrategicReport* report = Report();
    if (report == nullptr) {
      answer = "report none";
      return true;
    }
    report->IdEdit()->SetText(std::wstring(id.begin(), id.end()).c_str());
    report->Query();
    answer = "report asked " + std::to_string(report->RequestId());
    return true;
  }
  if (verb == "reportstate") {
    if (g_report == nullptr) {
      answer = "report none";
      return true;
    }
    answer = "report opened " + std::to_string(g_report->Browser()->Opened()) + " export " +
             std::to_string(int(g_report->ExportButton()->GetEnabled() != 0)) + " shown " +
             std::to_string(int(g_report->Browser()->IsShow() != 0));
    return true;
  }
  return false;
}
