/*
 * Keeps a list of contract and spread keys, loads and saves it as a text file, and lets the user
 * change it from a context menu. A menu command goes through the sink to RunCommand and on to the
 * picker or the removal; a change made there is saved and a copy passed to SetKeys. Resizes and
 * row requests leave the list alone and post a message that brings it back through SetKeys. Grid
 * rows count from 1, so row r stands for keys_[r - 1].
 */
#include "QuoteView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "SpreadPicker.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/Profile.h"

namespace tradeviews {

namespace {

constexpr std::size_t kQuoteKeyBytes = 101;
constexpr std::size_t kQuoteSubscribeLimit = 64;

// The spread definition of a key among the exchange's and the user's ('N').
bool FindQuoteSpreadDef(const std::string& key, korvane::TSpreadDefEntry* out) {
  korvane::IClientLink* link = TradeLink();
  return link != nullptr && link->GetSpreadDefs(key.c_str(), out, 1, false, 'N') > 0;
}

// Contracts are tried first, then spread definitions. Without a link no key counts as known, so a
// load at that moment ends with an empty list.
bool IsKnownQuoteKey(const std::string& key) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return false;
  const korvane::TContractEntry* contract = nullptr;
  if (link->GetContracts("", key.c_str(), &contract, 1, false) > 0 && contract != nullptr) return true;
  korvane::TSpreadDefEntry def{};
  return FindQuoteSpreadDef(key, &def);
}

}  // namespace

// Adapter from the menu's callback to RunCommand. It holds a plain pointer to the view that owns
// it, so it must not outlive that view.
class TQuoteView::MenuSink : public VCCallback {
 public:
  explicit MenuSink(TQuoteView* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }

 private:
  TQuoteView* view_;
};

std::string TQuoteView::KeyFile() { return ProgramFolder() + "/config/TradeViews.SelfSpread.pri"; }

TQuoteView::TQuoteView(std::uint8_t keepLight)
    : TDataInfo(keepLight), receivePage_(kQuotePageBytes, 0), drawPage_(kQuotePageBytes, 0) {
  // Virtual, but called from a constructor: this class's version runs even where a subclass
  // overrides it.
  LoadKeys();
  // The page is named as the view's table: a counter, so a later view never
  // takes a freed one's name.
  std::snprintf(reinterpret_cast<char*>(pageRecord_ + 1), 21, "%s", TableName());
  const TDisplayLang& lang = GetDisplayLang();
  // RunCommand switches on these ids, and ShowMenuAt looks up 42 and 44 to enable them, so an id
  // changed here must change there too.
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  menu_->InsertMenu(-1, lang.SelfDefineText(254).c_str(), 41);
  menu_->InsertMenu(-1, lang.SelfDefineText(255).c_str(), 42);
  menu_->InsertMenu(-1, lang.SelfDefineText(258).c_str(), 43);
  menu_->InsertMenu(-1, lang.SelfDefineText(296).c_str(), 44);
  menu_->InsertMenu(-1, L"-", 38);
  menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
  menu_->InsertMenu(-1, lang.SelfDefineText(51).c_str(), 5);
  menuSink_ = std::make_unique<MenuSink>(this);
  menu_->SetOnCommand(menuSink_.get(), static_cast<VCOnMenuCommand>(&MenuSink::OnCommand));
  ApplyMenuSkin(menu_.get());
}

TQuoteView::~TQuoteView() {
  // Hidden before the members go: menuSink_ is declared after menu_ and so is destroyed first.
  if (menu_ != nullptr) menu_->Hide();
}

bool TQuoteView::LoadKeys() {
  FILE* file = std::fopen(KeyFile().c_str(), "rb");
  if (file == nullptr) return false;
  keys_.clear();
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::size_t n = std::strlen(line);
    // Comments and lines of at most two bytes (their line end included).
    if (line[0] == '#' || n <= 2) continue;
    // Binary mode leaves \r in place, so up to two end bytes are cut: "ab12\r\n" has 6 bytes and
    // becomes the 4 bytes of "ab12".
    for (int cut = 0; cut < 2 && n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'); ++cut) line[--n] = '\0';
    // A key of 101 bytes or more would not fit a slot in SendKeys together with its closing zero,
    // so it is dropped here.
    if (n == 0 || n >= kQuoteKeyBytes) continue;
    const std::string key(line, n);
    if (IsKnownQuoteKey(key)) keys_.push_back(key);
  }
  std::fclose(file);
  return true;
}

bool TQuoteView::SaveKeys() {
  std::string text;
  for (const std::string& key : keys_) text += key + "\n";
  std::string error;
  if (!platform::ReplaceFileContents(KeyFile(), text, &error)) {
    LogLine("spread quote list not saved to %s: %s", KeyFile().c_str(), error.c_str());
    return false;
  }
  return true;
}

// Packs the keys into fixed slots of 101 bytes, so the third key starts at byte 202; the
// zero-filled buffer supplies the closing zeros. A std::set is sorted, so with 70 keys and a limit
// of 64 the six that sort last are left out, whatever their row order. An unsubscribe with the
// same set cuts at the same place.
void TQuoteView::SendKeys(const std::set<std::string>& keys, std::size_t limit, bool subscribe) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || keys.empty()) return;
  const std::size_t n = std::min(keys.size(), limit);
  std::vector<char> codes(n * kQuoteKeyBytes, '\0');
  std::size_t i = 0;
  for (const std::string& key : keys) {
    if (i == n) break;
    std::memcpy(codes.data() + i * kQuoteKeyBytes, key.data(), std::min(key.size(), kQuoteKeyBytes - 1));
    ++i;
  }
  if (subscribe) link->HubSubscribeQuote(codes.data(), int(n));
  else link->HubUnsubscribeQuote(codes.data(), int(n));
}

void TQuoteView::Subscribe(const std::set<std::string>& keys) { SendKeys(keys, kQuoteSubscribeLimit, true); }
void TQuoteView::Unsubscribe(const std::set<std::string>& keys) { SendKeys(keys, kQuoteSubscribeLimit, false); }

void TQuoteView::PostResubscribe() { GetDataView().PostUserMsg(kMsgQuoteResubscribe, 0, std::int64_t(Serial())); }

int TQuoteView::SelectedRow() const {
  if (grid_ == nullptr || grid_->Selection.empty()) return -1;
  return grid_->Selection.front();
}

void TQuoteView::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  switch (type) {
    case 3: ShowMenuAt(int(b), int(c)); return;
    case 8: PostResubscribe(); return;
    default: TDataInfo::OnNotify(type, a, b, c); return;
  }
}

void TQuoteView::ShowMenuAt(int x, int y) {
  if (menu_ == nullptr) return;
  const int r = SelectedRow();
  // Row 0 is the header and -1 means no selection. Testing r >= 1 first keeps a negative row out
  // of the unsigned comparison.
  const bool hasKey = r >= 1 && std::size_t(r) <= keys_.size();
  for (unsigned id : {42u, 44u}) menu_->SetEnabled(menu_->GetMenuInd(id), hasKey ? 1 : 0);
  ApplyMenuSkin(menu_.get());
  int fx = 0, fy = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(fx, fy);
  float cx = 0, cy = 0, gx = 0, gy = 0;
  GetFormPos(cx, cy);
  if (grid_ != nullptr) grid_->GetPos(gx, gy);
  // The click is relative to the grid, so the offsets are added up: form at 100, view at 20, grid
  // at 0 and a click at 5 give x = 125.
  menu_->Show(fx + int(cx + gx) + x, fy + int(cy + gy) + y);
}

void TQuoteView::MsgSize(float w, float h) {
  if (grid_ != nullptr) {
    grid_->SetPos(0, 0);
    grid_->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
  }
  PostResubscribe();
}

void TQuoteView::RunCommand(unsigned int id) {
  korvane::IAutoOrderAPI* autoOrder = GetDisplayGlobals().autoOrder;
  const int r = SelectedRow();
  const bool hasKey = r >= 1 && std::size_t(r) <= keys_.size();
  switch (id) {
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 41:
      if (autoOrder == nullptr) {
        LogLine("spread definition window: AutoOrder is not loaded");
        return;
      }
      autoOrder->ShowSpreadConfigWin(nullptr, 1);
      return;
    case 42: {
      if (!hasKey) return;
      const std::string key = keys_[std::size_t(r - 1)];
      korvane::TSpreadDefEntry def{};
      if (!FindQuoteSpreadDef(key, &def)) return;
      if (autoOrder == nullptr) {
        LogLine("spread definition window for %s: AutoOrder is not loaded", key.c_str());
        return;
      }
      autoOrder->ShowSpreadConfigWin(key.c_str(), 1);
      return;
    }
    case 43: ChooseContracts(); return;
    case 44:
      if (hasKey) RemoveSelected();
      return;
    default: return;
  }
}

void TQuoteView::ChooseContracts() {
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  korvane::ISelContract* dialog = panels != nullptr ? panels->CreateContractSel(GetOwnerForm()) : nullptr;
  if (dialog == nullptr) {
    LogLine("contracts not chosen: FuncPanels has no contract-selection dialog");
    return;
  }
  // The picker works on a copy: a cancelled dialog leaves the list as it was.
  std::vector<std::string> working = keys_;
  SpreadPicker picker(dialog, working);
  picker.Run(GetDisplayLang().SelfDefineText(258).c_str());
  if (working == keys_) return;
  // SetKeys gets its own copy and does nothing in the base class, so the list is assigned here as
  // well before it is saved.
  SetKeys(working, 1);
  keys_ = working;
  SaveKeys();
}

// The caller must have checked that a key row is selected, as RunCommand does: the index is not
// tested here.
void TQuoteView::RemoveSelected() {
  const std::string key = keys_[std::size_t(SelectedRow() - 1)];
  korvane::TSpreadDefEntry def{};
  if (FindQuoteSpreadDef(key, &def) && def.Name[0] != '\0') {
    // A spread of the user's: ask whether the server's definition goes too.
    const TDisplayLang& lang = GetDisplayLang();
    const std::wstring removeOnly = lang.SelfDefineText(294), removeBoth = lang.SelfDefineText(295);
    const wchar_t* buttons[2] = {removeOnly.c_str(), removeBoth.c_str()};
    const std::wstring text = lang.SelfDefineText(297) + L"\n" + lang.SelfDefineText(298);
    const std::wstring caption = lang.SelfDefineText(47);
    // Stays at closed when there is no message box, so a named spread is then kept rather than
    // removed unasked.
    int answer = korvane::kBoxClosed;
    korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
    if (panels != nullptr && panels->GetMessageBox() != nullptr) {
      RECT area{};
      GetCursorMonitorRect(&area);
      const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
      answer = panels->GetMessageBox()->Show(GetOwnerForm(), text.c_str(), caption.c_str(), &centre,
                                             korvane::kBoxCustom, buttons, 2);
    }
    if (answer == korvane::kBoxClosed) return;
    // The second button also deletes the definition through the link; an answer that is neither
    // this nor closed just takes the key off the list.
    if (answer == korvane::kBoxSecond) {
      if (korvane::IClientLink* link = TradeLink()) link->SpreadConfigDel(def.Code, 1);
    }
  }
  auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return;
  keys_.erase(found);
  SaveKeys();
  SetKeys(keys_, 1);
}

}  // namespace tradeviews
