// ThreeBtnOrder's reactions outside its order buttons and its price and
// quantity boxes: the clicks on its header and quote box, the contract box
// with its drop-down list and FuncPanels' contract selector, the view and
// tool buttons, the option margin and the key navigation between boxes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Choosers.h"
#include "Edits.h"
#include "ContractDownList.h"
#include "Globals.h"
#include "Helpers.h"
#include "MouseLogic.h"
#include "OrderText.h"
#include "SpinEdits.h"
#include "ThreeBtnOrder.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr unsigned char kKeyTab = 0x09;
constexpr unsigned char kKeyEnter = 0x0D;
constexpr unsigned char kKeyUp = 0x26;
constexpr unsigned char kKeyDown = 0x28;

bool HitsArea(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

std::wstring BoxText(const korvane::kit::TEdit* edit) {
  wchar_t buf[128] = {};
  if (edit != nullptr) edit->GetText(buf, 128);
  return buf;
}

}  // namespace

// ---- Clicks ---------------------------------------------------------------------------

void ThreeBtnOrder::MsgMouseUp(unsigned short, int x, int y) {
  if (HitsArea(searchArea_, x, y)) {
    OpenContractSelector();
    return;
  }
  if (HitsArea(lockArea_, x, y)) {
    locked_ = !locked_;
    contractBox_->SetEnabled(locked_ ? 0 : 1);
    RedrawLater();
    return;
  }
  if (HitsArea(marginArea_, x, y) && IsExchangeStockOption()) {
    QueryOptionMargin();
    return;
  }
  if (HitsArea(arrowArea_, x, y) && !compact_) {
    expand_ = !expand_;
    PostToHost(kMsgPanelExpand, expand_ ? 1 : 0);
    return;
  }
  int& showType = GetMouseGlobals().contShowType;
  if (HitsArea(titleArea_, x, y) && (showType & 0x1000) != 0) {
    showType = (showType & 1) != 0 ? 0x1006 : 0x1003;
    RefreshTitle();
    return;
  }
  for (int column = 0; column < 3; ++column) {
    for (bool top : {true, false}) {
      if (!HitsArea(cells_[column][top ? 0 : 1], x, y)) continue;
      if (column == 0) {
        SetPriceFromQuote(top ? 19 : 17);
      } else if (column == 2 && top) {
        SetPriceFromQuote(4);
      } else {
        const korvane::TContractData& d = ContractData();
        const bool known = contractRecord != nullptr && DataFollowsContract();
        const std::int64_t qty = !known ? 0 : column == 1 ? (top ? d.AskQty.Value : d.BidQty.Value) : d.LastQty.Value;
        quantity_->SetText(std::to_wstring(qty).c_str());
        RefreshButtonCaptionsShown();
      }
      return;
    }
  }
}

// ---- Option margin --------------------------------------------------------------------

bool ThreeBtnOrder::IsExchangeStockOption() const {
  if (orderKind != 0 || contract.empty()) return false;
  const std::string exchange = contract.substr(0, contract.find('|'));
  const std::size_t type = contract.find('|');
  return (exchange == "SSE" || exchange == "SZSE") && type != std::string::npos && type + 1 < contract.size() &&
         contract[type + 1] == 'O';
}

void ThreeBtnOrder::QueryOptionMargin() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || user == nullptr || !IsExchangeStockOption()) return;
  const korvane::TContractData& d = ContractData();
  if (std::string(d.Key.ContractNo, strnlen(d.Key.ContractNo, sizeof d.Key.ContractNo)) != contract ||
      std::string(d.Key.UserNo, strnlen(d.Key.UserNo, sizeof d.Key.UserNo)) != UserNo())
    return;
  const double reference = d.References[0].Value, last = d.Last.Value;  // packed fields: copied first
  const double price = std::max(reference, last);
  link->QryOptionMargin(UserNo().c_str(), Sign().c_str(), contract.c_str(), static_cast<std::uint8_t>(hedge), price);
}

// ---- Contract box, its list and the selector -------------------------------------------

void ThreeBtnOrder::OnContractKeyDown(void*, unsigned char& vkey, unsigned int&) {
  const bool listShown = contractList_ != nullptr && contractList_->IsShow() != 0;
  if (listShown && (vkey == kKeyUp || vkey == kKeyDown)) {
    contractList_->MoveSelection(vkey);
    vkey = 0;
    return;
  }
  if (vkey != kKeyEnter) return;
  TakeTypedContract();
}

// Enter, the focus leaving the box, or a click on an order button after an
// edit: the list's current row when it shows one; else a full contract key
// ("SHFE|F|CU|2701") as it stands, or a typed code ("CU2701") resolved to
// the contract the list offers first for it. A text that names none leaves
// the panel without a contract: the buttons then send nothing, never the
// contract the box showed before.
bool ThreeBtnOrder::TakeTypedContract() {
  const std::wstring boxText = BoxText(contractBox_);
  char code[260] = {};
  if (contractList_ != nullptr && contractList_->IsShow() != 0) {
    contractList_->GetCurText(code);
    contractList_->Close();
  }
  const std::string typed = platform::FromWide(boxText);
  if (code[0] == '\0') {
    if (boxText == boxShown_) return true;  // nothing was typed
    if (const korvane::TContractEntry* found = FindContract(typed.c_str()); found != nullptr) {
      std::snprintf(code, sizeof code, "%.*s", int(strnlen(found->ContractNo, sizeof found->ContractNo)),
                    found->ContractNo);
    } else if (contractList_ != nullptr && !typed.empty()) {
      contractList_->SelectText(typed.c_str());
      contractList_->GetCurText(code);
      contractList_->Close();
    }
  }
  if (code[0] == '\0') {
    RefuseTypedContract(boxText);
    return false;
  }
  SetContract(code, false);
  // The same contract typed another way: the box shows its name again.
  if (BoxText(contractBox_) != boxShown_) contractBox_->SetText(boxShown_.c_str());
  return true;
}

// The panel's contract, its data, prices and book go; the typed price with
// them (it was the former contract's). An emptied box needs no word.
void ThreeBtnOrder::RefuseTypedContract(const std::wstring& typed) {
  if (locked_) return;
  SetContract("", false);
  if (priceView_ != nullptr) SetPriceType(priceView_->Current);
  if (typed.empty()) return;
  LogLine("unknown contract code typed: %.100s", platform::FromWide(typed).c_str());
  const std::wstring text = TMouseLang::GetText("SelfDefine", 458) + typed;
  ShowMouseMsgBox(GetOwnerForm(), TMouseLang::GetText("SelfDefine", 20).c_str(), text.c_str(), 0);
}

bool ThreeBtnOrder::ConfirmTypedContract() {
  if (locked_ || BoxText(contractBox_) == boxShown_) return true;
  const std::string before = contract;
  return TakeTypedContract() && contract == before;
}

// Typing: the list under the box shows the contracts the text begins.
void ThreeBtnOrder::OnContractTyped(void* owner, korvane::kit::TEdit* edit, int) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  if (panel->contractList_ == nullptr) return;
  panel->PopupBelow(panel->contractList_, edit, false);
  panel->contractList_->SelectText(platform::FromWide(BoxText(edit)).c_str());
}

void ThreeBtnOrder::OnContractWheel(void*, unsigned short, short delta) {
  if (contractList_ != nullptr && contractList_->IsShow() != 0) contractList_->Wheel(delta);
}

// The focus left the box: what it holds is taken as Enter takes it (the
// trader may go to an order button without pressing Enter).
void ThreeBtnOrder::OnContractKillFocus(void*) {
  if (contractList_ != nullptr && contractList_->IsShow() != 0 && contractList_->IsActiveWindow() != 0)
    return;  // the trader went into the list
  if (!locked_) TakeTypedContract();
}

// The list's current contract becomes the panel's; the list closes.
void ThreeBtnOrder::TakeListContract() {
  char code[260] = {};
  contractList_->GetCurText(code);
  contractList_->Close();
  if (code[0] != '\0') SetContract(code, false);
}

void ThreeBtnOrder::OnContractPicked(void* owner, ContractDownList* list, const char* code) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  const std::string picked = code != nullptr ? code : "";
  list->Close();
  if (!picked.empty()) panel->SetContract(picked.c_str(), false);
  if (panel->optionView_ != nullptr) panel->optionView_->SetDescriptor(panel->priceFormat, panel->UsesDFlag());
}

void ThreeBtnOrder::OnContractDbClick(void*, unsigned short, int, int) { OpenContractSelector(); }

// FuncPanels' trade contract selector under the contract box, filled with
// the sign's contracts; nothing opens without FuncPanels.
void ThreeBtnOrder::OpenContractSelector() {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  VLForm* form = GetOwnerForm();
  if (panels == nullptr || form == nullptr) return;
  korvane::ITradeSelContract* selector = panels->CreateTradeSelContract(form, 0);
  if (selector == nullptr) return;
  selectorFill_ = TContractSelFill(0);
  selectorFill_.selector = selector;
  selectorFill_.owner = this;
  selectorFill_.onContract = &ThreeBtnOrder::OnContractSelected;
  selector->SetCallback(&selectorFill_, &TContractSelFill::OnSelectorEvent);
  selectorFill_.Build(Sign().c_str());
  float x = 0, y = 0, w = 0, h = 0;
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  contractBox_->GetFormPos(x, y);
  contractBox_->GetSize(w, h);
  selector->ShowAt(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
}

void ThreeBtnOrder::OnContractSelected(void* owner, TContractSelFill*, const char* code) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  if (code == nullptr || *code == '\0') return;
  panel->SetContract(code, false);
  if (panel->optionView_ != nullptr) panel->optionView_->SetDescriptor(panel->priceFormat, panel->UsesDFlag());
}

// ---- View and tool buttons ----------------------------------------------------------------

void ThreeBtnOrder::OnViewButton(void* sender, unsigned short, int, int) {
  if (user == nullptr) {
    SendShowLoginCommand();
    return;
  }
  for (int i = 0; i < 5; ++i)
    if (sender == viewButtons_[i]) GetMouseLogic().NotifyMainPanel(i);
}

void ThreeBtnOrder::OnToolButton(void* sender, unsigned short, int, int) {
  if (user == nullptr) {
    SendShowLoginCommand();
    return;
  }
  korvane::IAutoOrderAPI* autoOrder = GetMouseGlobals().autoOrder;
  if (autoOrder == nullptr) return;
  autoOrder->SetCurrentUser(UserNo().c_str(), Sign().c_str());
  autoOrder->SetCurrentContract(contract.c_str());
  if (sender == toolButtons_[0]) {
    autoOrder->ToggleLineOrderWin();
  } else if (sender == toolButtons_[1]) {
    korvane::TStopLossOpenRecord record{};
    std::memcpy(record.User.UserNo, user->User, sizeof record.User.UserNo - 1);
    std::memcpy(record.User.UserName, user->Name, sizeof record.User.UserName - 1);
    std::memcpy(record.User.Sign, user->Sign, sizeof record.User.Sign - 1);
    std::memcpy(record.ContractNo, contract.data(), std::min(contract.size(), sizeof record.ContractNo - 1));
    autoOrder->ShowStopLossOpenWin(reinterpret_cast<const char*>(&record));
  } else if (sender == toolButtons_[2]) {
    autoOrder->ShowConditionOrderWin();
  }
}

// ---- Keys -------------------------------------------------------------------------------------

void ThreeBtnOrder::AddNavControl(VCBaseCtrl* control) {
  if (control == nullptr) return;
  navList_.push_back(control);
  control->SetTabStop(0);
  control->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&ThreeBtnOrder::OnNavKey));
}

void ThreeBtnOrder::FocusNext(VLCtrl* control) {
  std::vector<VCBaseCtrl*> shown;
  for (VCBaseCtrl* c : navList_) {
    const VLCtrl* parent = c->GetParentCtrl();
    if (c->IsShow() != 0 && (parent == nullptr || parent->IsShow() != 0)) shown.push_back(c);
  }
  if (shown.empty()) return;
  const auto at = std::find(shown.begin(), shown.end(), control);
  VCBaseCtrl* next = at == shown.end() || at + 1 == shown.end() ? shown.front() : *(at + 1);
  next->SetFocus();
}

void ThreeBtnOrder::OnNavKey(void* sender, unsigned char& vkey, unsigned int& flags) {
  auto* control = static_cast<VCBaseCtrl*>(sender);
  if (vkey == kKeyTab) {
    FocusNext(control);
    vkey = 0;
    return;
  }
  if (control == contractBox_) {
    OnContractKeyDown(sender, vkey, flags);
    return;
  }
  if (vkey != kKeyUp && vkey != kKeyDown) return;
  // The number boxes step as the wheel does.
  if (dynamic_cast<korvane::kit::TNumberEdit*>(control) == nullptr) return;
  control->DoMsgMouseWheel(0, vkey == kKeyUp ? 120 : -120);
  vkey = 0;
}

}  // namespace clicktrader
