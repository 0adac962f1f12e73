/*
 * Turns one position row into a two-leg combination order through a modal dialog. CreateContent
 * builds the controls, and FillChoices lists the accounts and opens a private table of possible
 * second legs. OnTableData or OnTableChanged gathers its rows, and a posted message has
 * TakeGatheredRows pass them to OnTableRows and RefillLegs on the UI thread. RefillLegs offers a
 * second leg only where BuildCode finds a combination, and OnButton builds the code again from the
 * chosen pair before sending. The callbacks share form_, awaiting_, gathered_ and target_ with the
 * dialog, so these are touched only under gatherLock_.
 */
#include "ConstructCmb.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "KitContractKey.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/DataContainer.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr int kMsgRowsGathered = 1400;  // posted to the dialog's own form
constexpr int kMsgChoice = 1039;

// Reads a fixed-width field up to its first NUL or its full size, so a field filled to the last
// byte needs no terminator.
std::string CellText(const char* bytes, std::size_t size) { return std::string(bytes, strnlen(bytes, size)); }

std::wstring Text(int n) { return TMouseLang::GetText("SelfDefine", n); }
std::wstring ButtonText(int n) { return TMouseLang::GetText("OrderButton", n); }

// Clears the whole field first and copies at most size - 1 bytes, so the result stays terminated:
// "ABCDE" in a 4-byte field becomes "ABC". A size of 0 would underflow, so callers pass real
// arrays.
void PutText(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// An account is listed only once its login is ready, and not when it trades through either of the
// two adapters named here.
bool IsOffered(const korvane::TUserRecord& user) {
  if (user.Login == nullptr || user.Login->IsReady == 0) return false;
  const std::string adapter = CellText(user.Login->TradeApi, sizeof user.Login->TradeApi);
  return adapter != "OverseasGateway" && adapter != "CindralGateway";
}

// The contract text of one leg of a two-leg key.
std::string LegText(const korvane::TContractKey& key, const std::string& commodity, const char* contract,
                    const char* strike, char flag) {
  // A flag of C or P marks an option leg: exchange X, commodity AA, contract 2401, flag C and
  // strike 3000 give "X|O|AA|2401C3000". With another flag the strike is dropped and the leg is
  // the future "X|F|AA|2401".
  const std::string e = CellText(key.ExchangeNo, sizeof key.ExchangeNo);
  const std::string n = CellText(contract, 11);
  if (flag == 'C' || flag == 'P') return e + "|O|" + commodity + "|" + n + flag + CellText(strike, 11);
  return e + "|F|" + commodity + "|" + n;
}

}  // namespace

// The dialog's form: the gathered table answer arrives here on the UI thread.
class TConstructCmb::Form final : public VLForm {
 public:
  Form(VLForm* owner, TConstructCmb* dialog) : VLForm(owner), dialog_(dialog) {}
  // The dialog's destructor calls this so that a gathered-rows message still in the queue finds no
  // dialog and does nothing.
  void Forget() { dialog_ = nullptr; }

 protected:
  void OnUserMsg(unsigned int id, std::uint64_t, std::uint64_t) override {
    if (id == kMsgRowsGathered && dialog_ != nullptr) dialog_->TakeGatheredRows();
  }

 private:
  TConstructCmb* dialog_;
};

// ---- BuildCode -------------------------------------------------------------------

TCombinationCode TConstructCmb::BuildCode(std::string_view leg1, std::string_view leg2) {
  // Returns an empty code when the pair forms no combination. The exchange may be filled in even
  // then, so callers must test code and not the other fields. The order of the legs matters: an
  // option followed by a future can match, a future followed by an option cannot.
  TCombinationCode out;
  korvane::TContractKey a{}, b{};
  korvane::common::ContractTextToKey(leg1, a);
  korvane::common::ContractTextToKey(leg2, b);
  const std::string e1 = CellText(a.ExchangeNo, sizeof a.ExchangeNo), e2 = CellText(b.ExchangeNo, sizeof b.ExchangeNo);
  // Both legs must be on one exchange; an empty exchange, as from a text that gave no key, is
  // refused here too.
  if (e1.empty() || e1 != e2) return out;
  std::memcpy(out.exchange, a.ExchangeNo, sizeof out.exchange);
  const std::string c1 = CellText(a.CommodityNo, 11), c2 = CellText(b.CommodityNo, 11);
  const std::string n1 = CellText(a.ContractNo1, 11), n2 = CellText(b.ContractNo1, 11);
  const std::string k1 = CellText(a.StrikePrice1, 11), k2 = CellText(b.StrikePrice1, 11);
  const char p1 = a.CallOrPutFlag1, p2 = b.CallOrPutFlag1;
  char buffer[256] = {};
  char kind = 0;
  if (a.CommodityType == 'F' && b.CommodityType == 'F') {
    if (c1 != c2) {
      // Two commodities join with '&', and a shared contract number is written once: AA 2401 with
      // BB 2401 gives "X|M|AA&BB|2401", while AA 2401 with BB 2405 gives "X|M|AA&BB|2401|2405".
      kind = 'M';
      if (n1 != n2)
        std::snprintf(buffer, sizeof buffer, "%s|%c|%s&%s|%s|%s", e1.c_str(), kind, c1.c_str(), c2.c_str(), n1.c_str(),
                      n2.c_str());
      else
        std::snprintf(buffer, sizeof buffer, "%s|%c|%s&%s|%s", e1.c_str(), kind, c1.c_str(), c2.c_str(), n1.c_str());
    } else {
      // One commodity with two contract numbers is kind S, so AA 2401 and 2405 give
      // "X|S|AA|2401|2405". The same contract on both legs is kind J.
      kind = n1 != n2 ? 'S' : 'J';
      std::snprintf(buffer, sizeof buffer, "%s|%c|%s|%s|%s", e1.c_str(), kind, c1.c_str(), n1.c_str(), n2.c_str());
    }
  } else if (a.CommodityType == 'O' && b.CommodityType == 'F') {
    // An option pairs only with the future of its own commodity and contract number.
    if (c1 != c2 || n1 != n2) return out;
    kind = 'R';
    // RefillLegs needs the option's side: for kind R it decides whether the second leg's position
    // must be bought or sold.
    out.leg1OptionType = p1;
    std::snprintf(buffer, sizeof buffer, "%s|%c|%s|%s%c%s|%s", e1.c_str(), kind, c1.c_str(), n1.c_str(), p1, k1.c_str(),
                  n2.c_str());
  } else if (a.CommodityType == 'O' && b.CommodityType == 'O') {
    if (c1 != c2 || (p1 != 'C' && p1 != 'P') || (p2 != 'C' && p2 != 'P')) return out;
    bool swap = false;
    if (n1 != n2) {
      // Options of different contract numbers combine only at equal strike and on the same side;
      // otherwise kind stays 0 and the pair is refused below.
      if (k1 == k2 && p1 == p2) kind = p1 == 'C' ? 'L' : 'Q';
    } else if (p1 == p2) {
      // Strikes are compared as numbers, since as text "900" would sort after "1000". Two calls
      // need the lower strike first and two puts the higher first: calls 3000 then 3100 are kind
      // U, while 3100 then 3000 match nothing.
      const int s1 = std::atoi(k1.c_str()), s2 = std::atoi(k2.c_str());
      if (k1 == k2) kind = 'J';
      else if (p1 == 'C' && s1 < s2) kind = 'U';
      else if (p1 == 'P' && s2 < s1) kind = 'E';
    } else if (k1 == k2) {
      kind = 'D';
    } else {
      // From here one leg is a call and the other a put, at different strikes. The pair counts
      // only when the call's strike is above the put's: call 5200 with put 5000 is kind G, call
      // 5000 with put 5200 is refused.
      const int call = std::atoi((p1 == 'C' ? k1 : k2).c_str()), put = std::atoi((p1 == 'P' ? k1 : k2).c_str());
      if (call > put) {
        kind = 'G';
        // ZCE codes of this kind put the call first and DCE codes the put first; other exchanges
        // keep the order given. On ZCE, put 5000 followed by call 5200 therefore comes out as
        // "ZCE|G|AA|2401C5200|2401P5000".
        swap = (e1 == "ZCE" && p1 == 'P') || (e1 == "DCE" && p1 == 'C');
      }
    }
    if (kind == 0) return out;
    const std::string& na = swap ? n2 : n1;
    const std::string& nb = swap ? n1 : n2;
    const std::string& ka = swap ? k2 : k1;
    const std::string& kb = swap ? k1 : k2;
    // Contract, side and strike have to swap together, or the code would name options that neither
    // leg holds.
    std::snprintf(buffer, sizeof buffer, "%s|%c|%s|%s%c%s|%s%c%s", e1.c_str(), kind, c1.c_str(), na.c_str(),
                  swap ? p2 : p1, ka.c_str(), nb.c_str(), swap ? p1 : p2, kb.c_str());
  } else {
    return out;
  }
  out.code = buffer;
  out.kind = kind;
  return out;
}

// ---- The dialog ------------------------------------------------------------------

TConstructCmb::TConstructCmb(const void* row457) {
  // The row is copied, so the caller's record need not outlive this call, but it must hold at
  // least kRowSize bytes.
  if (row457 != nullptr) std::memcpy(row_, row457, kRowSize);
  tableReq_.Kind = 26;
  // Apart from every other private table of the process and earlier clients'
  // (the server keeps every table until it stops).
  MakePrivateTableName(tableReq_.TableName);
  tableReq_.SortDescending = 1;
  tableReq_.PushEnabled = 1;
  tableReq_.IntervalMs = 100;
}

// The callbacks are unregistered before the lock is taken. Then the form is made to forget the
// dialog, and clearing form_ and awaiting_ makes a late callback neither gather nor post.
TConstructCmb::~TConstructCmb() {
  if (registered_) {
    if (korvane::IClientLink* link = GetMouseGlobals().clientLink)
      link->UnregisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(this));
  }
  std::lock_guard<std::mutex> guard(gatherLock_);
  if (form_ != nullptr) static_cast<Form*>(form_)->Forget();
  form_ = nullptr;
  awaiting_ = false;
}

VLForm* TConstructCmb::NewPopup(VLForm* owner) {
  auto* form = new Form(owner, this);
  std::lock_guard<std::mutex> guard(gatherLock_);
  form_ = form;
  return form;
}

// The position's fields are read at fixed byte offsets of the copied row: the user at 51 to 71,
// the contract at 93 to 193.
std::string TConstructCmb::PositionUser() const { return CellText(row_ + 51, 21); }
std::string TConstructCmb::PositionContract() const { return CellText(row_ + 93, 101); }

// Empty stands for every failure: no link, no code, a failed lookup or a blank name. RefillLegs
// takes it to mean that the contract cannot be offered, except for a single-leg position, which
// falls back to its code.
std::wstring TConstructCmb::ContractName(const std::string& code) const {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  char name[101] = {};
  if (link == nullptr || code.empty() || link->GetContractDisplayName(code.c_str(), name) == 0 || name[0] == '\0')
    return {};
  return platform::ToWide(name);
}

void TConstructCmb::CreateContent(VCBaseCtrl* content) {
  content->SetBackColor(Theme(BaseBack));
  static constexpr int kLabels[7] = {177, 180, 181, 178, 179, 182, 183};
  for (int i = 0; i < 7; ++i) rows_[i] = NewSettingLabel(content, Text(kLabels[i]).c_str());
  korvane::kit::TComBox** boxes[6] = {&account_, &side_, &hedge_, &leg1_, &leg2_, &action_};
  for (int i = 0; i < 6; ++i) {
    *boxes[i] = NewComBox(rows_[i]);
    (*boxes[i])->SetPos(44, 0);
    (*boxes[i])->SetSize(148, 25);
  }
  // These boxes report a choice to OnMessage, which refills the legs. The leg boxes get no owner
  // here, so picking a second leg does not rebuild the list it was picked from.
  for (korvane::kit::TComBox* box : {account_, side_, hedge_, action_}) box->Owner = this;
  quantity_ = NewNumberEdit(rows_[6]);
  quantity_->SetPos(44, 0);
  quantity_->SetSize(148, 25);
  quantity_->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  quantity_->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  quantity_->SetText(L"1");
  auto* self = static_cast<VCCallback*>(static_cast<korvane::kit::TModal*>(this));
  confirm_ = NewButton(content, Text(172).c_str());
  cancel_ = NewButton(content, Text(173).c_str());
  for (VCButton* b : {confirm_, cancel_}) {
    b->SetBackColor(Theme(ActionButtonColor), VC_STATUS_ALL);
    b->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_HOVER);
    b->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
    b->SetFrameWeight(0);
    b->SetSize(70, 25);
    b->SetOnClick(self, static_cast<VCOnMouse>(&TConstructCmb::OnButton));
  }
  FillChoices();
  if (!accounts_.empty()) {
    {
      std::lock_guard<std::mutex> guard(gatherLock_);
      // Gathering is opened before SetTableConfig goes out, because both callbacks drop whatever
      // comes while awaiting_ is false.
      awaiting_ = true;
      gathered_.clear();
      target_ = 0;
    }
    const int index = std::max(0, account_->CurSel);
    korvane::TTableConfigItem item{};
    item.ItemType = 2;
    // Narrows the table to the selected account's user.
    PutText(item.Value, sizeof item.Value, accounts_[std::size_t(index)].user);
    if (korvane::IClientLink* link = GetMouseGlobals().clientLink) link->SetTableConfig(TableName(), 1, &item);
  }
}

void TConstructCmb::FillChoices() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  accounts_.clear();
  account_->Clear();
  const std::string positionUser = PositionUser();
  int selected = -1;
  if (link != nullptr) {
    const void* record = nullptr;
    std::string user, sign;
    std::set<std::string> seen;
    bool next = false;
    // The last user and sign returned serve as the cursor for the next call, and next turns true
    // after the first record so that the walk moves past it. Clearing record each round keeps a
    // call that sets nothing from being read as the previous account again.
    while (link->GetUsers(user.c_str(), sign.c_str(), &record, 1, next) == 1 && record != nullptr) {
      const auto* u = static_cast<const korvane::TUserRecord*>(record);
      user = CellText(u->User, sizeof u->User);
      sign = CellText(u->Sign, sizeof u->Sign);
      if (!seen.insert(user + '\n' + sign).second) break;  // the walk came back to a record
      next = true;
      record = nullptr;
      if (!IsOffered(*u)) continue;
      if (user == positionUser && selected < 0) selected = int(accounts_.size());
      // Items and accounts_ grow together, so the box's index is also the index into accounts_;
      // OnButton and CreateContent rely on this.
      account_->AddItem(platform::ToWide(user).c_str(), accounts_.size(), L"");
      accounts_.push_back({user, sign});
    }
  }
  if (!accounts_.empty()) account_->SetCurSel(selected < 0 ? 0 : selected);
  side_->Clear();
  side_->AddItem(ButtonText(7).c_str(), 0, L"");
  side_->AddItem(ButtonText(8).c_str(), 1, L"");
  // The side follows the position, S choosing the second entry, and the box is locked below along
  // with the account and leg 1.
  side_->SetCurSel(PositionDirection() == 'S' ? 1 : 0);
  hedge_->Clear();
  const bool speculation = PositionHedge() == 'T';
  hedge_->AddItem(Text(speculation ? 166 : 168).c_str(), 0, L"");
  hedge_->AddItem(Text(speculation ? 167 : 169).c_str(), 1, L"");
  hedge_->SetCurSel(0);
  action_->Clear();
  action_->AddItem(Text(170).c_str(), 0, L"");
  action_->AddItem(Text(171).c_str(), 1, L"");
  action_->SetCurSel(0);
  for (korvane::kit::TComBox* fixed : {account_, side_, leg1_}) fixed->SetEnabled(0);
  if (link == nullptr) return;
  // Registered before the table is opened and queried, so that the first answer already has a
  // listener. registered_ tells the destructor to undo it.
  link->RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(this));
  registered_ = true;
  link->OpenTable(&tableReq_);
  korvane::TTableQryReq query{};
  // The query must carry the kind and table name that OpenTable was given, and the callbacks
  // compare against that same name.
  query.Kind = 26;
  std::memcpy(query.Table, tableReq_.TableName, sizeof query.Table);
  query.Param1 = 0;
  query.Param2 = kRowsAsked;
  link->QryTable(&query);
}

void TConstructCmb::OnTableData(const char* table, std::int32_t first, std::uint32_t count,
                                korvane::IDataContainer* rows, std::int32_t total) {
  if (table == nullptr || std::strncmp(table, tableReq_.TableName, sizeof tableReq_.TableName) != 0) return;
  std::lock_guard<std::mutex> guard(gatherLock_);
  if (!awaiting_ || first != 0) return;
  // Every frame of an answer names its first row and the table's total:
  // the rows asked for are in when that many have come, or with a frame
  // shorter than a full one.
  if (gathered_.empty()) target_ = std::uint32_t(std::clamp<std::int64_t>(total, 0, kRowsAsked));
  // Takes the smaller of the announced count and the rows really in the container, so At is not
  // asked for an index past its end.
  const std::uint32_t given =
      rows != nullptr ? std::min<std::uint32_t>(count, std::uint32_t(std::max(0, rows->Count()))) : 0;
  for (std::uint32_t i = 0; i < given && gathered_.size() < target_; ++i) {
    const auto* cell = static_cast<const char*>(rows->At(i));
    if (cell != nullptr) gathered_.push_back(CellText(cell, kCellSize));
  }
  if (gathered_.size() < target_ && given >= kRowsPerFrame) return;
  // Closing the gathering before posting gives one message per answer. An empty table has a target
  // of 0 and ends here at once, so the dialog still gets its refill, with leg 1 alone.
  awaiting_ = false;
  // Posted while the lock is held, so the destructor cannot clear form_ between the test and the
  // call.
  if (form_ != nullptr) form_->PostUserMsg(kMsgRowsGathered, 0, 0);
}

// The ledger keeps no rows for this kind: it pushes the table's keys once
// it is open (and again after a change), each frame full but the last. One
// answer is at most the rows the dialog asks for: once that many are in the
// answer is whole, whatever further full frames say, and later pushes are
// ignored, so a server that keeps pushing cannot grow the gathered keys.
void TConstructCmb::OnTableChanged(const char* table, std::uint32_t, korvane::IDataContainer* rows) {
  if (table == nullptr || std::strncmp(table, tableReq_.TableName, sizeof tableReq_.TableName) != 0) return;
  std::lock_guard<std::mutex> guard(gatherLock_);
  if (!awaiting_) return;
  const std::uint32_t given = rows != nullptr ? std::uint32_t(std::max(0, rows->Count())) : 0;
  for (std::uint32_t i = 0; i < given && gathered_.size() < std::size_t(kRowsAsked); ++i) {
    const auto* cell = static_cast<const char*>(rows->At(i));
    if (cell != nullptr) gathered_.push_back(CellText(cell, kCellSize));
  }
  // A full frame means more keys may follow, so gathering goes on until a shorter frame comes or
  // kRowsAsked is reached.
  if (given >= kKeysPerFrame && gathered_.size() < std::size_t(kRowsAsked)) return;
  awaiting_ = false;
  if (form_ != nullptr) form_->PostUserMsg(kMsgRowsGathered, 0, 0);
}

void TConstructCmb::TakeGatheredRows() {
  std::vector<std::string> cells;
  {
    std::lock_guard<std::mutex> guard(gatherLock_);
    // Swapped out under the lock and parsed after it is released, so the callbacks do not wait for
    // the parsing and the refill.
    cells.swap(gathered_);
  }
  OnTableRows(cells);
}

void TConstructCmb::OnTableRows(const std::vector<std::string>& cells) {
  legRows_.clear();
  const std::string user = PositionUser();
  for (const std::string& cell : cells) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
      const std::size_t at = cell.find('^', from);
      parts.push_back(cell.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    // A cell needs exactly eight '^' parts and the position's user in the second.
    // "k^u1^X|F|AA|2405^1^0^0^2^" passes for user u1, the empty last part counting as the eighth,
    // and sets buySpec and sellHedge.
    if (parts.size() != 8 || parts[1] != user) continue;
    Leg2Row row;
    row.buySpec = std::atoi(parts[3].c_str()) != 0;
    row.sellSpec = std::atoi(parts[4].c_str()) != 0;
    row.buyHedge = std::atoi(parts[5].c_str()) != 0;
    row.sellHedge = std::atoi(parts[6].c_str()) != 0;
    legRows_.emplace(platform::ToWide(parts[2].substr(0, 50)), row);
  }
  RefillLegs();
}

// Rebuilds both leg lists from the position, the last gathered rows and the chosen side and hedge.
// The code vectors are emptied and filled along with the boxes, because OnButton looks codes up by
// box index.
void TConstructCmb::RefillLegs() {
  if (leg1_ == nullptr) return;
  leg1_->Clear();
  leg2_->Clear();
  leg1Codes_.clear();
  leg2Codes_.clear();
  const std::string position = PositionContract();
  const std::wstring direction = ButtonText(PositionDirection() == 'S' ? 8 : 7);
  korvane::TContractKey key{};
  korvane::common::ContractTextToKey(position, key);
  // A second contract number means the position is itself a combination: it is split into its own
  // two legs, which are fixed, and the action is set to the second entry. This happens on every
  // refill, so another action does not last past the next one.
  if (key.ContractNo2[0] != '\0') {
    std::string c1 = CellText(key.CommodityNo, 11), c2 = c1;
    // A code such as "AA&BB" gives each leg its own commodity; without '&' both legs share one.
    if (const std::size_t amp = c1.find('&'); amp != std::string::npos) {
      c2 = c1.substr(amp + 1);
      c1 = c1.substr(0, amp);
    }
    const std::string one = LegText(key, c1, key.ContractNo1, key.StrikePrice1, key.CallOrPutFlag1);
    const std::string two = LegText(key, c2, key.ContractNo2, key.StrikePrice2, key.CallOrPutFlag2);
    const std::wstring name1 = ContractName(one);
    if (name1.empty()) return;
    leg1_->AddItem((name1 + L" " + direction).c_str(), 0, L"");
    leg1Codes_.push_back(one);
    const std::wstring name2 = ContractName(two);
    // Leaving here keeps leg2Codes_ empty, which OnButton answers with text 193 instead of sending
    // half a combination.
    if (name2.empty()) return;
    leg2_->AddItem(name2.c_str(), 0, L"");
    leg2Codes_.push_back(two);
    leg2_->SetEnabled(0);
    action_->SetCurSel(1);
  } else {
    const std::wstring name1 = ContractName(position);
    leg1_->AddItem(((name1.empty() ? platform::ToWide(position) : name1) + L" " + direction).c_str(), 0, L"");
    leg1Codes_.push_back(position);
    const bool sell = side_->CurSel == 1;
    const bool hedgeFlags = hedge_->CurSel == 1;
    for (const auto& [wideCode, row] : legRows_) {
      const std::string code = platform::FromWide(wideCode);
      const std::wstring name = ContractName(code);
      if (name.empty()) continue;
      const TCombinationCode combo = BuildCode(position, code);
      if (combo.code.empty()) continue;
      // For kinds D and G, and for R with a put, the second leg must be held on the same side as
      // the first; for the other kinds it must be on the opposite side.
      const bool sameDirection = combo.kind == 'D' || combo.kind == 'G' || (combo.kind == 'R' && combo.leg1OptionType == 'P');
      // With leg 1 bought, kind S gives false != false, so a sold second leg is needed; kind D
      // gives false != true, so a bought one. With leg 1 sold both results turn round.
      const bool bought = sell != sameDirection;
      const bool offered = hedgeFlags ? (bought ? row.buyHedge : row.sellHedge) : (bought ? row.buySpec : row.sellSpec);
      if (!offered) continue;
      leg2_->AddItem(name.c_str(), leg2Codes_.size(), L"");
      leg2Codes_.push_back(code);
    }
  }
  if (!leg1Codes_.empty()) leg1_->SetCurSel(0);
  if (!leg2Codes_.empty()) leg2_->SetCurSel(0);
}

void TConstructCmb::OnMessage(int msg, std::int64_t, std::int64_t) {
  if (msg == kMsgChoice) RefillLegs();
}

void TConstructCmb::OnSize(void*, float width, float) {
  // A size can arrive before CreateContent has made the rows.
  if (rows_[0] == nullptr) return;
  static constexpr float kTops[7] = {10, 45, 80, 115, 150, 185, 220};
  // At a width of 213 a row is 193 wide, just enough for a box that starts at 44 and is 148 wide.
  const float w = std::max(0.0f, width - 20);
  for (int i = 0; i < 7; ++i) {
    rows_[i]->SetPos(10, 30 + kTops[i]);
    rows_[i]->SetSize(w, 25);
  }
  confirm_->SetPos(40, 30 + 258);
  cancel_->SetPos(130, 30 + 258);
}

void TConstructCmb::DrawContent(korvane::kit::TPainter& painter, float width, float height) {
  painter.DrawRect({1, 1, width, height}, TitleColor, false);
  if (status_.empty()) return;
  painter.DrawText(status_.c_str(), {7, height - 17, width, height}, Theme(RedColor),
                   korvane::kit::GetMouseIconFont()->Text11, 0, 2);
}

// Only hides the form. OpenConstructCmb owns the dialog and deletes it once ShowModal has
// returned.
void TConstructCmb::EndDialog() {
  ended_ = true;
  if (VLForm* form = Popup()) form->HideModal();
}

void TConstructCmb::OnButton(void* sender, unsigned short, int, int) {
  if (sender == cancel_) {
    EndDialog();
    return;
  }
  if (sender != confirm_) return;
  // Clears the last refusal before checking again. The legs, the code and the quantity are checked
  // in that order, and the first to fail sets the text shown; the dialog stays open for another
  // try.
  status_.clear();
  const int accountIndex = account_ != nullptr ? account_->CurSel : -1;
  if (accountIndex < 0 || std::size_t(accountIndex) >= accounts_.size()) return;
  const int one = leg1_->CurSel, two = leg2_->CurSel;
  auto redraw = [this] {
    if (Content() != nullptr) Content()->RedrawLater();
  };
  if (one < 0 || two < 0 || std::size_t(one) >= leg1Codes_.size() || std::size_t(two) >= leg2Codes_.size()) {
    status_ = Text(193);
    return redraw();
  }
  // Built from the legs as they are chosen now, so the code sent matches what the boxes show.
  const TCombinationCode combo = BuildCode(leg1Codes_[std::size_t(one)], leg2Codes_[std::size_t(two)]);
  if (combo.code.empty()) {
    status_ = Text(194);
    return redraw();
  }
  const int quantity = quantity_->Value();
  if (quantity <= 0) {
    status_ = Text(102);
    return redraw();
  }
  const Account& account = accounts_[std::size_t(accountIndex)];
  korvane::TOrderInsertExReq request{};
  korvane::TOrderInsertReq& r = request.Insert;
  PutText(r.UserNo, sizeof r.UserNo, account.user);
  PutText(r.Sign, sizeof r.Sign, account.sign);
  PutText(r.ContractNo, sizeof r.ContractNo, combo.code);
  r.OrderWay = 'm';
  // The second action, which RefillLegs presets for a position that is already a combination,
  // sends E; the first sends C.
  r.OrderType = action_->CurSel == 1 ? 'E' : 'C';
  r.ValidType = '0';
  r.Direct = side_->CurSel == 1 ? 'S' : 'B';
  r.Offset = 'O';
  // Leg 1 goes with the position's own hedge: a hedge position's leg 1 is
  // not a speculation leg.
  r.Hedge = PositionHedge() == 'T' ? 'T' : 'B';
  r.OrderQty = quantity;
  r.Offset2 = 'N';
  // Leg 2 takes its hedge from the box, independently of leg 1: the second entry sends B, the
  // first T.
  r.Hedge2 = hedge_->CurSel == 1 ? 'B' : 'T';
  r.TriggerMode = 'N';
  r.TriggerCondition = 'N';
  r.StrategyType = 'N';
  r.AddOneIsValid = 'D';
  r.ForceClose = 'N';
  request.SendFlags = korvane::kSendFlagCheck;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  std::uint32_t id = 0;
  if (link->InsertOrderEx(&request, &id) != 0) {
    // A failed write has no answer to wait for: nothing goes to the reply box.
    status_ = Text(452);
    return redraw();
  }
  // Passes the address of a local, so the receiver has to read the id before Send returns.
  GetMouseLogic().Send(kClientOrderWindow, kMsgOrderForPlugin, korvane::kSendFlagCheck,
                       reinterpret_cast<std::int64_t>(&id));
  EndDialog();
}

void OpenConstructCmb(VLForm* owner, const void* row457) {
  if (row457 == nullptr) return;
  auto* dialog = new TConstructCmb(row457);
  dialog->combination = true;
  // Close and delete run whether or not Create succeeded, so a dialog that could not be made is
  // released as well.
  if (dialog->Create(owner, TMouseLang::GetText("SelfDefine", 165).c_str(), 213, 330)) dialog->ShowModal();
  dialog->Close();
  delete dialog;
}

}  // namespace clicktrader
