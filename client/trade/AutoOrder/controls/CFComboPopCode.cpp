/*
 * Provides an edit that completes contract codes while the user types and a button that opens a
 * tree chooser of exchanges, commodities and contracts. Each accepted key filters an index, built
 * from the client link at the first use, and refills a pop-up list placed under the edit. The list
 * reports a pick or its closing to the edit, which shows a text and passes a code to its owner.
 * The owner may delete the edit during that report, so code that runs afterwards must not touch
 * members without a check. Choosers know the edit by a registered id only.
 */
#include "CFComboPopCode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "ContractCodes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr unsigned char kVkBack = 0x08, kVkReturn = 0x0D, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                        kVkDown = 0x28;
constexpr unsigned kTextRoom = 100;

// At most 100 bytes are copied and the rest stays zero, so the field is terminated even when a
// longer text is cut.
void CopyField(char (&out)[101], const std::string& text) {
  std::memset(out, 0, sizeof out);
  std::strncpy(out, text.c_str(), sizeof out - 1);
}

// The live edits by id: a chooser may call back after its edit is gone, so
// its context is an id looked up on every event, never an address.
std::mutex g_editsLock;
std::unordered_map<std::uint64_t, CFComboPopCode*> g_edits;
std::uint64_t g_nextEditId = 0;

std::uint64_t RegisterEdit(CFComboPopCode* edit) {
  std::lock_guard<std::mutex> guard(g_editsLock);
  // The count rises before use and ids are not handed out again, so 0 names no edit and a late
  // callback cannot reach a newer edit under an old id.
  const std::uint64_t id = ++g_nextEditId;
  g_edits[id] = edit;
  return id;
}

void UnregisterEdit(std::uint64_t id) {
  std::lock_guard<std::mutex> guard(g_editsLock);
  g_edits.erase(id);
}

// The lock covers the lookup only and does not keep the edit alive. Use the pointer at once, and
// look the id up again after a call that may have deleted the edit.
CFComboPopCode* EditById(std::uint64_t id) {
  std::lock_guard<std::mutex> guard(g_editsLock);
  auto found = g_edits.find(id);
  return found == g_edits.end() ? nullptr : found->second;
}

korvane::IClientLink* Link() { return GetServices().clientLink; }

std::wstring ReadEditText(const VCEdit& edit) {
  wchar_t buf[kTextRoom + 1] = {};
  edit.GetText(buf, kTextRoom + 1);
  return buf;
}

std::wstring Widen(const std::string& ascii) { return Utf8ToWString(ascii); }

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// Bracket("CF", "Cotton") gives "CF[Cotton]".
std::wstring Bracket(const std::wstring& no, const std::wstring& inner) { return no + L"[" + inner + L"]"; }

// The chooser's label of a listed commodity.
std::wstring CommodityLabel(const korvane::TCommodityEntry& c) {
  TCommodityKey k{};
  CommodityTextToKey(std::string(c.Core.CommodityNo, strnlen(c.Core.CommodityNo, 21)), k);
  const std::wstring no = Widen(std::string(k.CommodityNo, strnlen(k.CommodityNo, sizeof k.CommodityNo)));
  std::wstring name = DecodeName(c.Core.Name, sizeof c.Core.Name);
  if (name.size() > 100) name.resize(100);
  // The suffix is added only if the name lacks the first text, so a name that already says it is
  // not given it twice. For type M the text looked for and the text added differ.
  auto suffixed = [&](unsigned contained, unsigned suffix) {
    return Contains(name, GetLangText(contained)) ? Bracket(no, name) : Bracket(no, name + GetLangText(suffix));
  };
  switch (c.Core.CommodityType) {
    case 'M': return suffixed(1816, 1828);
    case 'O': return suffixed(42, 42);
    case 'S': return suffixed(1827, 1827);
    case 'Z': return Bracket(no, name + L" Index");
    default: return Bracket(no, name);
  }
}

bool ListedCommodity(char type, char cover, int mode) {
  // strchr also finds the closing zero of its string, so without the test for 0 an empty type
  // would count as listed.
  if (std::strchr("FPYOXICZT", type) != nullptr && type != 0) return true;
  if (mode == 1 && (type == 's' || type == 'm')) return true;
  // Types S and M are listed only when the cover mode has no offset.
  return (type == 'S' || type == 'M') && !HasOffset(cover);
}

// The order of the exchanges in the chooser's tree. FillChooser appends others the link reports
// and leaves out those the link does not return.
const char* const kFixedExchanges[] = {"ZCE",  "DCE",  "SHFE", "INE",  "CFFEX", "GFEX", "SSE",  "SZSE",
                                       "SGE",  "CBOT", "CME",  "COMEX", "NYMEX", "ICUS", "ICEU", "HKEX",
                                       "LME",  "EUREX", "SGX", "TOCOM", "APEX", "FOREX"};

}  // namespace

// ---- CodeIndex ---------------------------------------------------------------

std::string CodeIndex::NormalizeCode(const std::string& text) {
  // Blanks are dropped and a to z raised, so "cf 509" and "CF509" both become "CF509".
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
  }
  return out;
}

void CodeIndex::Build(korvane::IClientLink* link) {
  if (built_) return;
  // The flag is set before the work, so the walk through all exchanges runs once for each index
  // and later calls return at once.
  built_ = true;
  ClearCandidates();
  byCommodity_.clear();
  byExchange_.clear();
  if (link == nullptr) return;
  const int n = link->GetExchangeCount();
  if (n < 1) return;
  std::vector<const korvane::TExchangeEntry*> exchanges(std::size_t(n), nullptr);
  const int exchangeCount = link->GetExchanges("", exchanges.data(), n, true);
  // The loop is bounded by the returned number and by the buffer size, so neither a short answer
  // nor a count that has grown since can lead past the vector. The other link queries here follow
  // the same pattern.
  for (int e = 0; e < exchangeCount && e < n; ++e) {
    if (exchanges[std::size_t(e)] == nullptr) continue;
    const char* exchangeNo = exchanges[std::size_t(e)]->Info.ExchangeNo;
    const int cn = link->GetCommodityCount(exchangeNo);
    if (cn <= 0) continue;
    std::vector<const korvane::TCommodityEntry*> commodities(std::size_t(cn), nullptr);
    const int got = link->GetCommodities(exchangeNo, "", commodities.data(), cn, true);
    for (int c = 0; c < got && c < cn; ++c) {
      const korvane::TCommodityEntry* commodity = commodities[std::size_t(c)];
      if (commodity == nullptr) continue;
      const char type = commodity->Core.CommodityType;
      // Only commodities of types F, P and Y enter the index; options and the other types are
      // reached through the chooser.
      if (type != 'F' && type != 'P' && type != 'Y') continue;
      const int kn = link->GetContractCount(commodity->Core.CommodityNo);
      if (kn <= 0) continue;
      TCommodityKey ck{};
      CommodityTextToKey(std::string(commodity->Core.CommodityNo, strnlen(commodity->Core.CommodityNo, 21)), ck);
      std::vector<const korvane::TContractEntry*> contracts(std::size_t(kn), nullptr);
      const int kgot = link->GetContracts(commodity->Core.CommodityNo, "", contracts.data(), kn, true);
      for (int k = 0; k < kgot && k < kn; ++k) {
        if (contracts[std::size_t(k)] == nullptr) continue;
        const std::string text(contracts[std::size_t(k)]->ContractNo,
                               strnlen(contracts[std::size_t(k)]->ContractNo, 100));
        TContractKey key{};
        ContractTextToKey(text, key);
        std::string code;
        ContractIdToCode(text, code);
        // all_ owns the record and the two maps hold plain pointers to it. Each record is
        // allocated on its own, so those pointers stay good while all_ grows.
        auto record = std::make_unique<CodeRecord>();
        CopyField(record->code, code);
        // Commodity and contract number with a blank between them, such as "CF 509". Matches drops
        // the blank, so the user may type it or not.
        CopyField(record->shortCode, std::string(key.CommodityNo) + " " + key.ContractNo1);
        CopyField(record->contract, text);
        // The record is filed under the first character of its commodity and again under that of
        // its exchange, so one typed character picks a whole group without a scan of all records.
        if (ck.CommodityNo[0] != 0) byCommodity_[ck.CommodityNo[0]].push_back(record.get());
        if (exchangeNo[0] != 0) byExchange_[exchangeNo[0]].push_back(record.get());
        all_.push_back(std::move(record));
      }
    }
  }
}

// The match lists point into the candidate vectors, so matches and candidates must be emptied
// together.
void CodeIndex::ClearCandidates() {
  commodityMatches_.clear();
  exchangeMatches_.clear();
  commodityCandidates_.clear();
  exchangeCandidates_.clear();
}

// A prefix test on normalised text: the key "CF5" matches "CF 509" but not "SCF 509". An empty key
// matches everything.
bool CodeIndex::Matches(const char* text) const {
  const std::string normal = NormalizeCode(text);
  return normal.compare(0, key_.size(), key_) == 0 && normal.size() >= key_.size();
}

// Lower-case letters are not accepted, so the caller must pass text that is already in upper case.
static bool IsIndexInitial(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Appends copies of the group's records and does not empty the vector first; the callers do that.
// No pointer into the vector may be taken until all copies are in, since growth could move them.
void CodeIndex::LoadByCommodityInitial(char c) {
  if (!IsIndexInitial(c)) return;
  auto found = byCommodity_.find(c);
  if (found == byCommodity_.end()) return;
  commodityCandidates_.reserve(found->second.size());
  for (const CodeRecord* r : found->second) commodityCandidates_.push_back(*r);
}

void CodeIndex::LoadByExchangeInitial(char c) {
  if (!IsIndexInitial(c)) return;
  auto found = byExchange_.find(c);
  if (found == byExchange_.end()) return;
  exchangeCandidates_.reserve(found->second.size());
  for (const CodeRecord* r : found->second) exchangeCandidates_.push_back(*r);
}

void CodeIndex::FilterByCommodity(bool narrowing) {
  if (narrowing) {
    // Going backwards, an erase shifts only entries that were already tested, so none is skipped.
    for (std::size_t i = commodityMatches_.size(); i-- > 0;)
      if (!Matches(commodityMatches_[i]->shortCode)) commodityMatches_.erase(commodityMatches_.begin() + long(i));
    return;
  }
  // A shorter key can match records that an earlier, longer key removed, so the matches are
  // rebuilt from all candidates.
  commodityMatches_.clear();
  for (const CodeRecord& r : commodityCandidates_)
    if (Matches(r.shortCode)) commodityMatches_.push_back(&r);
}

void CodeIndex::FilterByExchange() {
  // The exchange group is a fallback for text that matches no commodity. It compares the full
  // code, where the commodity side compares the short one.
  if (!commodityMatches_.empty() || current_.empty()) return;
  ClearCandidates();
  LoadByExchangeInitial(current_[0]);
  for (const CodeRecord& r : exchangeCandidates_)
    if (Matches(r.code)) exchangeMatches_.push_back(&r);
}

// The change in length decides the work. Typing "C" loads every record filed under C, "CF" then
// only thins out those matches, and going back from "CF5" to "CF" filters the candidates afresh.
// The key has to be set before any filter runs, because Matches reads it.
void CodeIndex::Refresh(const std::string& text) {
  current_ = text;
  currentLength_ = text.size();
  key_ = NormalizeCode(text);
  if (currentLength_ == 0) {
    ClearCandidates();
    previousLength_ = 0;
  } else if (currentLength_ == 1) {
    ClearCandidates();
    LoadByCommodityInitial(current_[0]);
    // One character is exactly what the group was chosen by, so no further test is needed.
    for (const CodeRecord& r : commodityCandidates_) commodityMatches_.push_back(&r);
  } else if (currentLength_ < previousLength_) {
    FilterByCommodity(false);
  } else if (currentLength_ > previousLength_ && !commodityCandidates_.empty()) {
    FilterByCommodity(true);
  }
  FilterByExchange();
  // Stored last, as the branches above compare against the length of the previous call.
  previousLength_ = currentLength_;
}

// Commodity matches win over exchange matches, and at most kMaxShown are returned. The pointers
// lead into the candidate copies and are good only until the next Refresh or ClearCandidates.
std::vector<const CodeRecord*> CodeIndex::Shown() const {
  const auto& from = !commodityMatches_.empty() ? commodityMatches_ : exchangeMatches_;
  return {from.begin(), from.begin() + long(std::min(from.size(), kMaxShown))};
}

// ---- The pop-up list ---------------------------------------------------------

CFComboPopListCtrl::~CFComboPopListCtrl() = default;

// Items fill a column from top to bottom before the next one starts. If kRows were 10, the item
// added after 12 others would land in column 1, row 2. The index passed in must equal the item's
// position, since the highlight code turns it into column and row and back.
void CFComboPopListCtrl::AddItem(int index, const wchar_t* text, std::uint64_t data, bool ticked) {
  auto item = std::make_unique<CFComboPopListItem>();
  item->index = index;
  if (text != nullptr) {
    // wcsncpy writes no closing zero when the text fills the buffer, so the last unit is set by
    // hand.
    std::wcsncpy(item->text, text, CFComboPopListItem::kTextUnits - 1);
    item->text[CFComboPopListItem::kTextUnits - 1] = 0;
  }
  const int n = ItemCount();
  item->x = (n / kRows) * itemWidth_;
  item->y = (n % kRows) * itemHeight_;
  item->data = data;
  item->ticked = ticked;
  items_.push_back(std::move(item));
}

void CFComboPopListCtrl::ClearItems() { items_.clear(); }

void CFComboPopListCtrl::GetListSize(int& width, int& height) const {
  const int n = ItemCount();
  // A partly filled column counts as a whole one: if kRows were 10, 23 items would need 3 columns.
  // An empty list measures 0 by 0.
  width = (n / kRows + (n % kRows != 0 ? 1 : 0)) * itemWidth_;
  height = std::min(n, kRows) * itemHeight_;
}

// A step that would leave the grid is ignored and does not wrap round.
void CFComboPopListCtrl::MoveHighlight(int columns, int rows) {
  const int n = ItemCount();
  if (n == 0) return;
  const int column = column_ + columns, row = row_ + rows;
  const int lastColumn = (n - 1) / kRows;
  if (column < 0 || column > lastColumn || row < 0 || row > kRows - 1) return;
  // The last column may be short. If kRows were 10, 23 items would end at column 2, row 2, so row
  // 3 is refused there.
  if (column == lastColumn && row > (n - 1) % kRows) return;
  column_ = column;
  row_ = row;
  for (auto& item : items_) item->highlighted = item->index == column_ * kRows + row_;
  Redraw();
}

// To be called after a refill, because row_ and column_ may still name a place in the previous
// items.
void CFComboPopListCtrl::ResetHighlight() {
  row_ = column_ = 0;
  for (auto& item : items_) item->highlighted = false;
  if (!items_.empty()) items_.front()->highlighted = true;
}

void CFComboPopListCtrl::Dismiss() {
  // Both Report and the edit's destructor can ask for this, and the flag lets only the first call
  // act.
  if (closing_) return;
  closing_ = true;
  KillCapture();
  if (VLForm* form = GetOwnerForm()) {
    form->Hide();
    form->Close();
  }
}

// The receiver is read again after the pick: an edit deleted by its owner
// during the report has cleared it.
void CFComboPopListCtrl::Report(const CFComboPopListItem* item) {
  // The lines below still read receiver_, so they rely on Close not freeing this control before
  // Report returns.
  Dismiss();
  if (item != nullptr && receiver_ != nullptr) receiver_->OnListItemSelected(item);
  if (receiver_ != nullptr) receiver_->OnListClosed();
}

void CFComboPopListCtrl::CommitHighlight() {
  const int at = column_ * kRows + row_;
  if (receiver_ != nullptr && at < ItemCount()) {
    // A copy is reported, so the item outlives any change to items_ while the owner answers. An
    // empty list has no item at 0 and takes the other branch, which closes without a pick.
    const CFComboPopListItem chosen = *items_[std::size_t(at)];
    Report(&chosen);
  } else {
    Report(nullptr);
  }
}

bool CFComboPopListCtrl::Contains(const CFComboPopListItem& item, int x, int y) const {
  // The right and bottom edges are excluded, so a point on the border of two cells belongs to one
  // of them only.
  return x >= item.x && x < item.x + itemWidth_ && y >= item.y && y < item.y + itemHeight_;
}

void CFComboPopListCtrl::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  D2D_RECT_F whole = MakeRectF(0, 0, w, h);
  painter.FillRect(whole, ThemeColors::Color(13));
  // Half a unit inwards puts the line of width 1 fully inside the control.
  InflateRectF(&whole, -0.5f, -0.5f);
  painter.DrawRect(whole, ThemeColors::Color(12), 1);
  for (const auto& item : items_) {
    const D2D_RECT_F cell = MakeRectF(float(item->x), float(item->y), float(item->x + itemWidth_),
                                      float(item->y + itemHeight_));
    if (item->highlighted) painter.FillRect(cell, ThemeColors::Color(18));
    const D3DCOLORVALUE ink = ThemeColors::Color(item->highlighted ? 17 : 14);
    if (showCheck_ && item->ticked) {
      D2D_RECT_F tick = MakeRectF(cell.left, cell.top, cell.left + 30, cell.bottom);
      InflateRectF(&tick, -7, -4);
      painter.DrawTick(tick, ink);
    }
    painter.DrawText(item->text, std::wcslen(item->text), ThemeTextFormats::Get(4),
                     MakeRectF(cell.left + (showCheck_ ? 30 : 10), cell.top, cell.right, cell.bottom), 0x08, ink,
                     false);
  }
}

void CFComboPopListCtrl::OnMouseMove(unsigned short, int x, int y) {
  bool entered = false;
  for (auto& item : items_) {
    if (Contains(*item, x, y) && !item->highlighted) {
      item->highlighted = true;
      // The keyboard position follows the mouse, so the arrow keys and Return go on from the item
      // last entered.
      column_ = item->index / kRows;
      row_ = item->index % kRows;
      entered = true;
    } else {
      item->highlighted = false;
    }
  }
  if (entered) Redraw();
}

void CFComboPopListCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  // Bits outside 0x13 are ignored: keys of 5 still count as left, while 3 and 0x11 do not.
  const bool left = (keys & 0x13) == 1;
  const CFComboPopListItem* picked = nullptr;
  CFComboPopListItem chosen;
  if (left && receiver_ != nullptr) {
    for (const auto& item : items_)
      if (Contains(*item, x, y)) {
        chosen = *item;
        picked = &chosen;
        break;
      }
  }
  // Any press ends the list. Another button or a point outside the items reports null, which
  // closes it without a selection.
  Report(picked);
}

CFComboPopListForm::CFComboPopListForm(CFComboPopListFormSpi* receiver, VLForm* owner)
    : VLForm(owner), list_(new CFComboPopListCtrl(receiver)) {
  AddInline(list_);
}

CFComboPopListForm::~CFComboPopListForm() = default;

// The anchor names the corner of the list that lies at x, y: 0 bottom right, 1 top right, 2 bottom
// left, 3 top left. A list of 200 by 100 shown at 500, 400 with anchor 0 starts at 300, 300. The
// size comes from the items, so fill the list first and call this again after each refill.
void CFComboPopListForm::Show(int x, int y, int anchor) {
  int w = 0, h = 0;
  list_->GetListSize(w, h);
  switch (anchor) {
    case 0: SetPos(x - w, y - h); break;
    case 1: SetPos(x - w, y); break;
    case 2: SetPos(x, y - h); break;
    case 3: SetPos(x, y); break;
    default: break;
  }
  SetSize(unsigned(w), unsigned(h));
  list_->SetPos(0, 0);
  list_->SetSize(float(w), float(h));
  ShowTop(0, nullptr);
  // With the capture, presses outside the list should reach it as well, which lets OnMouseDown
  // close it. Dismiss gives the capture back.
  list_->SetCapture();
}

// ---- The edit ----------------------------------------------------------------

CFComboPopCode::CFComboPopCode(int controlId, CFComboPopCodeSpi* owner, int mode)
    : controlId_(controlId),
      button_(ThemeColors::Color(10)),
      arrow_(ThemeColors::Color(9)),
      owner_(owner),
      mode_(mode),
      id_(RegisterEdit(this)) {
  // The index groups are looked up by upper-case initials, so the text has to be in upper case.
  SetCharCase(VC_CHAR_CASE_UPPER);
  SetMaxLength(kMaxLength);
}

// An open list outlives its edit only until the loop turns, and reports to
// nobody meanwhile.
CFComboPopCode::~CFComboPopCode() {
  // The id goes first: from here on, a chooser that is still open finds no edit and its events are
  // dropped.
  UnregisterEdit(id_);
  if (listForm_ != nullptr) {
    listForm_->SetReceiver(nullptr);
    listForm_->Dismiss();
    listForm_ = nullptr;
  }
  index_.ClearCandidates();
}

// Does not refresh the list; only typed keys do that, so a text set by code opens nothing.
char CFComboPopCode::SetText(const wchar_t* text) {
  VCEdit::SetText(text);
  return 1;
}

void CFComboPopCode::ReportCode(const std::wstring& code) {
  if (owner_ != nullptr) owner_->OnCodeSelected(controlId_, code);
}

// The text is set before the report, so an owner that reads the edit in its answer finds the new
// one. The report must stay last because the owner may delete the edit in it.
void CFComboPopCode::ShowAndReport(const std::wstring& shown, const std::wstring& reported) {
  SetText(shown.c_str());
  ReportCode(reported);
}

void CFComboPopCode::MsgSize(float w, float h) {
  // The text layout follows the size too (our VCEdit keeps it there).
  VCEdit::MsgSize(w, h);
  buttonRect_ = MakeRectF(w - float(buttonWidth_) - 1, 1, w - 1, h - 1);
  // A list created after this gets columns as wide as the edit.
  listWidth_ = int(w);
}

void CFComboPopCode::MsgDraw(void* renderTarget) {
  // The base draws first, so that the button lies on top of the edit's own picture.
  VCEdit::MsgDraw(renderTarget);
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  painter.FillRect(buttonRect_, button_);
  const float cx = float(int((buttonRect_.left + buttonRect_.right) / 2));
  const float cy = float(int((buttonRect_.top + buttonRect_.bottom) / 2));
  painter.FillTriangle(MakeRectF(cx - 2.5f, cy - 1.5f, cx + 2.5f, cy + 1.5f), 3, arrow_);
}

// Characters other than letters, digits, star, tilde and blank are swallowed before the base edit
// sees them. Backspace does not pass this filter either, and MsgKeyDown refreshes the list for it.
void CFComboPopCode::MsgKeyChar(wchar_t& ch) {
  const bool plain = (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || ch == L'*' || ch == L'~' ||
                     ch == L' ';
  if (ch >= L'a' && ch <= L'z') {
    ch = wchar_t(ch - L'a' + L'A');
  } else if (!plain) {
    return;
  }
  VCEdit::MsgKeyChar(ch);
  RefreshList();
}

void CFComboPopCode::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // The base handles the key first, since the Backspace case reads the text again and needs the
  // result of the deletion.
  VCEdit::MsgKeyDown(vkey, flags);
  switch (vkey) {
    case kVkBack: RefreshList(); break;
    case kVkReturn:
      if (listForm_ != nullptr) {
        // The id is copied because members may be gone after CommitHighlight. The check afterwards
        // uses only this local and the address of the edit.
        const std::uint64_t id = id_;
        CFComboPopListForm* list = listForm_;
        list->CommitHighlight();
        // The owner may have deleted this edit during the report.
        if (EditById(id) == this) listForm_ = nullptr;
      }
      break;
    case kVkLeft:
      if (listForm_ != nullptr) listForm_->MoveHighlight(-1, 0);
      break;
    case kVkUp:
      if (listForm_ != nullptr) listForm_->MoveHighlight(0, -1);
      break;
    case kVkRight:
      if (listForm_ != nullptr) listForm_->MoveHighlight(1, 0);
      break;
    case kVkDown:
      if (listForm_ != nullptr) listForm_->MoveHighlight(0, 1);
      break;
    default: break;
  }
}

// Runs after each accepted key. The first one creates the form and builds the index; later ones
// refill the same form until it closes. Mode 2 has no completion list.
void CFComboPopCode::RefreshList() {
  if (mode_ == 2) return;
  const std::wstring text = ReadEditText(*this);
  float w = 0, h = 0;
  GetSize(w, h);
  if (listForm_ == nullptr) {
    korvane::IMainShellApi* shell = GetServices().mainShell;
    listForm_ = new CFComboPopListForm(this, shell != nullptr ? shell->GetMainForm() : nullptr);
    listForm_->SetItemWidth(listWidth_);
    index_.Build(Link());
  }
  // The index works on GBK bytes, so the text is converted on the way in and the codes are
  // converted back below. Refresh has to come before Shown, whose pointers it would invalidate.
  index_.Refresh(WStringToGbk(text));
  listForm_->ClearItems();
  const std::vector<const CodeRecord*> shown = index_.Shown();
  // The running number is also the item's position, which the list's highlight and commit code
  // depend on.
  for (std::size_t i = 0; i < shown.size(); ++i)
    listForm_->AddItem(int(i), GbkToWString(shown[i]->code).c_str(), 0, false);
  if (!shown.empty()) listForm_->ResetHighlight();
  int x = 0, y = int(h);
  // The edit's lower left corner in screen coordinates; with anchor 3 the list hangs directly
  // below it.
  CtrlToScreen(this, x, y);
  listForm_->Show(x, y, 3);
  // Showing the form may take the focus, so it is brought back to let the user go on typing.
  VCBaseCtrl::SetFocus();
}

void CFComboPopCode::OnListItemSelected(const CFComboPopListItem* item) {
  if (item == nullptr) return;
  ShowAndReport(item->text, item->text);
}

// The form is already closing by itself, so only the pointer is dropped, and the next key creates
// a new list.
void CFComboPopCode::OnListClosed() {
  listForm_ = nullptr;
  VCBaseCtrl::SetFocus();
}

void CFComboPopCode::MsgMouseDown(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseDown(keys, x, y);
  if (!PtInRectF(buttonRect_, x, y)) return;
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  float ex = 0, ey = 0, w = 0, h = 0;
  GetFormPos(ex, ey);
  GetSize(w, h);
  korvane::IFuncFactory* funcs = GetServices().funcPanels;
  korvane::ITradeSelContract* chooser = funcs != nullptr ? funcs->CreateTradeSelContract(form, 0) : nullptr;
  if (chooser == nullptr) return;
  // The id travels in the pointer argument and is never dereferenced. A chooser that outlives the
  // edit therefore hands back a number that no longer resolves.
  chooser->SetCallback(reinterpret_cast<void*>(std::uintptr_t(id_)), &CFComboPopCode::OnChooserEvent);
  FillChooser(chooser);
  chooser->EndTree();
  // With the form at 100, 50 and an edit 22 high at 20, 30 inside it, the chooser opens at 120,
  // 102, just under the edit.
  chooser->ShowAt(int(float(fx) + ex), int(float(fy) + ey + h));
}

// Builds the tree in up to three levels: exchange, commodity, option series. Each node carries the
// id that OnTreeClick and the mode 2 handling read back, so a change to an id here must be matched
// there.
void CFComboPopCode::FillChooser(korvane::ITradeSelContract* chooser) {
  korvane::IClientLink* link = Link();
  if (chooser == nullptr || link == nullptr) return;
  const int n = link->GetExchangeCount();
  std::vector<const korvane::TExchangeEntry*> listed(std::size_t(std::max(n, 0)), nullptr);
  const int got = n > 0 ? link->GetExchanges("", listed.data(), n, true) : 0;
  if (got <= 0) return;
  std::vector<std::string> order(std::begin(kFixedExchanges), std::end(kFixedExchanges));
  for (int i = 0; i < got && i < n; ++i) {
    if (listed[std::size_t(i)] == nullptr) continue;
    const std::string no(listed[std::size_t(i)]->Info.ExchangeNo,
                         strnlen(listed[std::size_t(i)]->Info.ExchangeNo, sizeof listed[0]->Info.ExchangeNo));
    // SPD is not in the fixed list, so skipping it here keeps it out of the tree in all modes but
    // 1.
    if (no == "SPD" && mode_ != 1) continue;
    if (std::find(order.begin(), order.end(), no) == order.end()) order.push_back(no);
  }
  for (const std::string& e : order) {
    const korvane::TExchangeEntry* exchange = nullptr;
    // Fixed names are tried whether or not the link listed them, and one it does not return gets
    // no node.
    if (link->GetExchanges(e.c_str(), &exchange, 1, false) != 1 || exchange == nullptr) continue;
    const std::wstring wideNo = Widen(e);
    chooser->AddNode(Bracket(wideNo, DecodeName(exchange->Info.ExchangeName, sizeof exchange->Info.ExchangeName))
                         .c_str(),
                     e.c_str(), 1, false);
    // This id is not a commodity number. OnTreeClick compares against it and lists spread
    // definitions, so both spellings must stay equal.
    if (e == "SPD") chooser->AddNode(GetLangText(1847), "SELFSPREAD", 2, false);
    const int cn = link->GetCommodityCount(e.c_str());
    if (cn <= 0) continue;
    std::vector<const korvane::TCommodityEntry*> commodities(std::size_t(cn), nullptr);
    const int cgot = link->GetCommodities(e.c_str(), "", commodities.data(), cn, true);
    for (int c = 0; c < cgot && c < cn; ++c) {
      const korvane::TCommodityEntry* commodity = commodities[std::size_t(c)];
      if (commodity == nullptr) continue;
      const char type = commodity->Core.CommodityType;
      if (!ListedCommodity(type, commodity->Core.CoverMode, mode_)) continue;
      const std::string text(commodity->Core.CommodityNo, strnlen(commodity->Core.CommodityNo, 21));
      chooser->AddNode(CommodityLabel(*commodity).c_str(), text.c_str(), 2, false);
      // Only options get a third level; a click on another commodity is handled at level 2.
      if (type != 'O') continue;
      const int sn = link->GetOptionSeriesCount(text.c_str());
      if (sn < 1) continue;
      std::vector<const korvane::TSeriesEntry*> series(std::size_t(sn), nullptr);
      const int sgot = link->GetOptionSeries(text.c_str(), "", series.data(), sn, true);
      TCommodityKey k{};
      CommodityTextToKey(text, k);
      for (int s = 0; s < sgot && s < sn; ++s) {
        if (series[std::size_t(s)] == nullptr) continue;
        const std::string seriesNo(series[std::size_t(s)]->SeriesNo, strnlen(series[std::size_t(s)]->SeriesNo, 51));
        // The label takes what follows the last bar: a series number ending in "|509" under
        // commodity CF is shown as "CF 509". The node keeps the whole number as its id.
        const std::size_t bar = seriesNo.rfind('|');
        if (bar == std::string::npos) continue;
        const std::wstring label =
            Widen(std::string(k.CommodityNo, strnlen(k.CommodityNo, sizeof k.CommodityNo))) + L" " +
            Widen(seriesNo.substr(bar + 1));
        chooser->AddNode(label.c_str(), seriesNo.c_str(), 3, false);
      }
    }
  }
}

void CFComboPopCode::OnChooserEvent(void* owner, korvane::ITradeSelContract* chooser, int event, bool* hide) {
  CFComboPopCode* edit = EditById(std::uint64_t(reinterpret_cast<std::uintptr_t>(owner)));
  if (edit == nullptr || chooser == nullptr) return;
  edit->HandleChooserEvent(chooser, event, hide);
}

void CFComboPopCode::HandleChooserEvent(korvane::ITradeSelContract* chooser, int event, bool* hide) {
  bool ignored = false;
  // Handlers may then write through hide without a test. It points outside the edit, so it can
  // still be set after a report in which the owner deleted the edit.
  if (hide == nullptr) hide = &ignored;
  switch (event) {
    case 0: OnTreeClick(chooser, hide); break;
    case 8: OnRowClick(chooser); break;
    case 9: {
      // Only in mode 2 is an exchange itself a valid choice; it is then both shown and reported.
      if (mode_ != 2) return;
      char id[101] = {};
      int level = 0;
      if (!chooser->GetSelectedNode(id, sizeof id, &level) || level != 1) return;
      ShowAndReport(Widen(id), Widen(id));
      *hide = true;
      break;
    }
    default: break;
  }
}

// Level 1 just empties the rows. In mode 2 a level 2 node is itself the result. Otherwise level 2
// either fills the rows or reports a code at once, and level 3 lists the options of a series.
// Without a selected node the level is 0 and nothing happens.
void CFComboPopCode::OnTreeClick(korvane::ITradeSelContract* chooser, bool* hide) {
  korvane::IClientLink* link = Link();
  char idBuf[101] = {};
  int level = 0;
  if (!chooser->GetSelectedNode(idBuf, sizeof idBuf, &level)) level = 0;
  const std::string id(idBuf, strnlen(idBuf, 100));
  if (level == 1) {
    chooser->ClearList();
    return;
  }
  if (level == 2 && mode_ == 2) {
    ShowAndReport(Widen(id), Widen(id));
    *hide = true;
    return;
  }
  if (link == nullptr) return;
  if (level == 2) {
    chooser->ClearList();
    if (id == "SELFSPREAD") {
      const int n = link->GetSpreadDefCount('S');
      if (n <= 0) return;
      std::vector<korvane::TSpreadDefEntry> spreads(static_cast<std::size_t>(n));
      const int got = link->GetSpreadDefs("", spreads.data(), n, true, 'S');
      for (int i = 0; i < got && i < n; ++i) {
        const std::string code(spreads[std::size_t(i)].Code, strnlen(spreads[std::size_t(i)].Code, 100));
        // The value 0 tells OnRowClick that there is no contract entry behind the row and that it
        // must use the row's code.
        chooser->AddListRow(ContractDisplayName(link, code.c_str()).c_str(), 0, code.c_str());
      }
      return;
    }
    TCommodityKey k{};
    CommodityTextToKey(id, k);
    const char type = k.CommodityType;
    // An option commodity lists nothing by itself; its rows appear when one of its series is
    // clicked.
    if (type == 'O') return;
    const bool lme = IsLme(k.ExchangeNo);
    if (!lme && std::strchr("PYXIC", type) == nullptr) {
      const int n = link->GetContractCount(id.c_str());
      if (n <= 0) return;
      std::vector<const korvane::TContractEntry*> contracts(std::size_t(n), nullptr);
      const int got = link->GetContracts(id.c_str(), "", contracts.data(), n, true);
      for (int i = 0; i < got && i < n; ++i) {
        const korvane::TContractEntry* c = contracts[std::size_t(i)];
        if (c == nullptr) continue;
        char main[101] = {};
        const bool isMain = link->GetMainContract(c->ContractNo, main) == 1;
        // The row's value is the address of the link's own entry, which OnRowClick reads later.
        // The entry must therefore stay alive as long as the row can be clicked.
        chooser->AddListRow(ContractDisplayName(link, c->ContractNo).c_str(),
                            std::uint64_t(reinterpret_cast<std::uintptr_t>(c)), isMain ? "1" : "");
      }
      return;
    }
    std::string code;
    ContractIdToCode(id, code);
    // An LME commodity stands for its 3M contract, so the suffix is added to the code before
    // blanks are trimmed.
    if (lme) code += "3M";
    TrimSpaces(code);
    ShowAndReport(Widen(code), Widen(code));
    *hide = true;
    return;
  }
  if (level == 3) {
    chooser->ClearList();
    const int n = link->GetOptionStrikeCount(id.c_str());
    if (n <= 0) return;
    std::vector<const korvane::TStrikeEntry*> strikes(std::size_t(n), nullptr);
    const int got = link->GetOptionStrikes(id.c_str(), "", strikes.data(), n, true);
    // Rows leave out the series id that all of them share: with an id of 12 characters, a contract
    // number of 18 shows its last 6.
    const std::size_t cut = id.size();
    for (int i = 0; i < got && i < n; ++i) {
      const korvane::TStrikeEntry* s = strikes[std::size_t(i)];
      if (s == nullptr) continue;
      // Call and put of one strike become two rows in this order, and a missing side is left out.
      for (const korvane::TContractEntry* side : {s->Call, s->Put}) {
        if (side == nullptr) continue;
        const std::string text(side->ContractNo, strnlen(side->ContractNo, 100));
        chooser->AddListRow(Widen(text.size() > cut ? text.substr(cut) : std::string()).c_str(),
                            std::uint64_t(reinterpret_cast<std::uintptr_t>(side)), nullptr);
      }
    }
  }
}

void CFComboPopCode::OnRowClick(korvane::ITradeSelContract* chooser) {
  korvane::SelContractItem row{};
  if (!chooser->GetSelectedRow(&row)) return;
  korvane::IClientLink* link = Link();
  // A value other than 0 is the address OnTreeClick stored in the row; 0 marks a spread
  // definition, known by its code alone.
  if (row.Value != 0) {
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(std::uintptr_t(row.Value));
    const std::string text(contract->ContractNo, strnlen(contract->ContractNo, 100));
    const korvane::TCommodityEntry* commodity = contract->Commodity;
    const bool spd = commodity != nullptr && commodity->Exchange != nullptr &&
                     std::strcmp(commodity->Exchange->Info.ExchangeNo, "SPD") == 0;
    if (spd) {
      // For SPD contracts the two texts differ: the user sees the display name, while the owner
      // gets the full contract number. Other contracts show and report the same short code.
      ShowAndReport(ContractDisplayName(link, text.c_str()), Widen(text));
      return;
    }
    std::string code;
    ContractIdToCode(text, code);
    ShowAndReport(Widen(code), Widen(code));
    return;
  }
  const std::string id(row.Code, strnlen(row.Code, sizeof row.Code));
  // As with SPD contracts, the display name is for the eye only and the owner receives the
  // definition's code.
  ShowAndReport(ContractDisplayName(link, id.c_str()), Widen(id));
}

}  // namespace autoorder
