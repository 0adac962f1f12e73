// The parameter pages driven by name from outside the plug-in: an
// end-to-end test's probe, loaded into the same client, finds this entry
// point in the chain tests' build of ClickTrader.so (never in the shipped
// one) and has a page save or delete one row through the real ClientLink,
// as the page's buttons do. Each command builds the page on a form of its
// own, fills its fields, presses the button's action and closes the form
// again. UI thread only, as the pages are. The answer is "done"
// (ChainAnswer.h); -1 for an unknown command.
//   "over save <commodity> <buy> <sell>", "over delete <commodity>":
//     the over-price page (list 2).
//   "lot save <commodity> <quantity>", "lot delete <commodity>":
//     the default quantities page (list 1).
//   "batch open", "batch add <number> <name>", "batch addall",
//   "batch remove <member row>", "batch close": the batch groups page,
//     which stays open from "open" to "close"; each answers its state,
//     "current <number> default <account> members <account,...> available
//     <account,...>" ("current -" without a group).
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAnswer.h"
#include "BatchOrderCfg.h"
#include "DefLot.h"
#include "OverSet.h"
#include "korvane/PluginApi.h"

namespace clicktrader {
namespace {

std::wstring DriveWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs `act` on a page placed on a form of its own, then takes both down.
template <class Page, class Act>
void OnDrivenPage(Act act) {
  auto* form = new VLForm(nullptr);
  form->SetPos(40, 40);
  form->SetSize(800, 520);
  auto* page = new Page();
  form->AddInline(page);
  page->SetPos(0, 0);
  page->SetSize(780, 500);
  act(*page);
  form->DelInline(page);
  delete page;
  form->Close();
}

VLForm* g_batchForm = nullptr;
TBatchOrderCfg* g_batchPage = nullptr;

std::string DriveField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

std::string BatchState(const TBatchOrderCfg& page) {
  std::string out = "current ";
  const int current = page.CurrentGroup();
  if (current < 0 || current >= static_cast<int>(page.Groups().size())) {
    out += "-";
  } else {
    const korvane::TBatchGroupRow& g = page.Groups()[static_cast<std::size_t>(current)];
    out += DriveField(g.GroupNo, sizeof g.GroupNo) + " default " + DriveField(g.CurrentText1, sizeof g.CurrentText1) +
           " members ";
    const int count = g.MemberCount;  // a packed field: read by value
    for (int i = 0; i < count && i < korvane::kBatchGroupMembers; ++i)
      out += (i ? "," : "") + DriveField(g.Members[i].Text1, sizeof g.Members[i].Text1);
  }
  out += " available ";
  bool first = true;
  for (const TBatchOrderCfg::Account& a : page.Available()) {
    out += (first ? "" : ",") + DriveField(a.user.User, sizeof a.user.User);
    first = false;
  }
  return out;
}

void CloseBatchPage() {
  if (g_batchPage == nullptr) return;
  g_batchForm->DelInline(g_batchPage);
  delete g_batchPage;
  g_batchPage = nullptr;
  g_batchForm->Close();
  g_batchForm = nullptr;
}

// The batch page's commands; empty for an unknown one.
std::string DriveBatch(const std::string& verb, std::istringstream& in) {
  if (verb == "close") {
    CloseBatchPage();
    return "closed";
  }
  if (verb == "open" && g_batchPage == nullptr) {
    g_batchForm = new VLForm(nullptr);
    g_batchForm->SetPos(40, 40);
    g_batchForm->SetSize(800, 520);
    g_batchPage = new TBatchOrderCfg();
    g_batchForm->AddInline(g_batchPage);
    g_batchPage->SetPos(0, 0);
    g_batchPage->SetSize(780, 500);
    g_batchForm->Show();
    g_batchPage->Reload();
    return BatchState(*g_batchPage);
  }
  if (g_batchPage == nullptr) return {};
  if (verb == "add") {
    std::string number, name;
    in >> number >> name;
    korvane::TBatchGroupRow named{};
    std::memcpy(named.GroupNo, number.data(), std::min(number.size(), sizeof named.GroupNo - 1));
    std::memcpy(named.GroupName, name.data(), std::min(name.size(), sizeof named.GroupName - 1));
    g_batchPage->AcceptGroup(named);
    const auto& groups = g_batchPage->Groups();
    for (std::size_t i = 0; i < groups.size(); ++i)
      if (DriveField(groups[i].GroupNo, sizeof groups[i].GroupNo) == number) g_batchPage->SelectGroup(static_cast<int>(i));
  } else if (verb == "addall") {
    g_batchPage->AddAll();
  } else if (verb == "remove") {
    int row = -1;
    in >> row;
    g_batchPage->RemoveOne(row);
  } else if (verb != "open") {
    return {};
  }
  return BatchState(*g_batchPage);
}

}  // namespace
}  // namespace clicktrader

namespace clicktrader {
std::string DriveGrid(std::istringstream& in);  // GridDrive.cpp
}

KORVANE_EXPORT int ClickTraderPageDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string page, verb;
  in >> page;
  if (page == "grid") {
    const std::string answer = clicktrader::DriveGrid(in);
    return answer.empty() ? -1 : clicktrader::ChainAnswer(answer, out, size);
  }
  in >> verb;
  if (page == "batch") {
    const std::string state = clicktrader::DriveBatch(verb, in);
    return state.empty() ? -1 : clicktrader::ChainAnswer(state, out, size);
  }
  std::string commodity, first, second;
  in >> commodity >> first >> second;
  const bool save = verb == "save";
  if ((!save && verb != "delete") || commodity.empty()) return -1;
  if (page == "over") {
    clicktrader::OnDrivenPage<clicktrader::TOverSet>([&](clicktrader::TOverSet& p) {
      p.ShowCommodity(commodity.c_str(), "");
      if (!save) return p.DeleteRow();
      p.buy->SetText(clicktrader::DriveWide(first).c_str());
      p.sell->SetText(clicktrader::DriveWide(second).c_str());
      p.SaveRow();
    });
  } else if (page == "lot") {
    clicktrader::OnDrivenPage<clicktrader::TDefLot>([&](clicktrader::TDefLot& p) {
      p.ShowCommodity(commodity.c_str(), "");
      if (!save) return p.DeleteRow();
      p.quantity->SetText(clicktrader::DriveWide(first).c_str());
      p.SaveRow();
    });
  } else {
    return -1;
  }
  return clicktrader::ChainAnswer("done", out, size);
}
