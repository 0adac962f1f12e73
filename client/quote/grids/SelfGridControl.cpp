/*
 * Builds, edits and paints a plate whose rows are either contracts or spreads. BuildSelfRows turns
 * plate_->Rows, or sortRows_ while a sort is on, into a page of row copies, publishes them under
 * lock_ and then hands the page to ClientLink; painting and click linkage read those copies. Edits
 * go the other way: they change plate_->Rows, renumber where places shift, save, and rebuild the
 * page. selectedRow_, topRow_ and dropRow_ are positions in the whole list, not on the page, and
 * each page row carries its own position in rowTag so the two can be matched.
 */
#include "SelfGridControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "CheckedFormat.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "PlateDialogs.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/LoginDeskApi.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

using korvane::TContractEntry;

// Asks for at most one contract. Null link, empty code and no match all give null, so callers must
// test the result.
const TContractEntry* SelfResolve(korvane::IClientLink* link, const std::string& code) {
  const TContractEntry* c = nullptr;
  if (!link || code.empty()) return nullptr;
  return link->GetContracts("", code.c_str(), &c, 1, false) > 0 ? c : nullptr;
}

// Fills out when the spread is defined. A text over 100 characters counts as unknown without
// asking; 100 plus the terminator is also what the 101-byte text buffers here can hold.
bool SelfSpreadKnown(korvane::IClientLink* link, const std::string& text, korvane::TSpreadDefEntry* out) {
  return link && !text.empty() && text.size() <= 100 && link->GetSpreadDefs(text.c_str(), out, 1, false, 'S') > 0;
}

// The value sits in a plain byte array, so it is copied out rather than read through a cast
// pointer, which could break alignment and aliasing rules. Nothing here checks that the cell holds
// a double; the caller decides that from the field.
double SelfCellDouble(const korvane::TGridCell& c) {
  double v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

// Reads the same eight bytes as SelfCellDouble, but as an integer.
std::int64_t SelfCellInt(const korvane::TGridCell& c) {
  std::int64_t v;
  std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
  return v;
}

// A code for the screen: ClientLink's short code, else the text itself.
std::wstring CodeTextW(const std::string& text) {
  wchar_t wide[101] = {};
  return GetContractCodeW(text.c_str(), wide) ? std::wstring(wide) : korvane::common::DecodeName(text.c_str());
}

}  // namespace

SelfGridControl::SelfGridControl(GridOwner* owner) : GridControl('G', owner) { selfPlateMode_ = true; }

// Detach has to run here, while selfRows_ and the other members of this class still exist; in the
// base destructor they would already be destroyed.
SelfGridControl::~SelfGridControl() { Detach(); }

// Gives both kinds of row one text key, which the page request, the linkage message and the name,
// code and note cells all use.
std::string SelfGridControl::RowTextOf(const SelfGridRow& row) {
  return row.isSpread ? row.spreadText : ContractNumber(row.entry.contract);
}

// Returns a copy so callers can walk the rows without holding lock_; a reference would dangle once
// BuildSelfRows swaps in the next page.
std::vector<SelfGridRow> SelfGridControl::SelfRows() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return selfRows_;
}

std::vector<std::string> SelfGridControl::SubscribedTexts() const {
  std::vector<std::string> texts;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The test must stay the same as the one for quoted in BuildSelfRows, since this list is what
  // the next page is compared with to find added and removed texts.
  for (const SelfGridRow& r : selfRows_)
    if (r.isSpread ? r.known : r.entry.contract != nullptr) texts.push_back(RowTextOf(r));
  return texts;
}

// Also covers a null plate_, so a method that has passed this check may use plate_ directly.
bool SelfGridControl::IsEditablePlate() const { return plate_ && (plate_->IsUserRows || plate_->IsSelfSpread); }

// Keeps Index equal to the row's position. Call it after every insert or erase in plate_->Rows.
void SelfGridControl::RenumberPlate() {
  if (!plate_) return;
  for (std::size_t i = 0; i < plate_->Rows.size(); ++i) plate_->Rows[i].Index = i;
}

// plate_ must not be null. The page is rebuilt before the repaint, which would otherwise show the
// old rows, and the selection is announced last because the edit may have put another row at
// selectedRow_.
void SelfGridControl::AfterPlateEdit() {
  plate_->SaveRows();
  RefreshRows(false);
  InvalidateAll();
  Redraw();
  NotifySelection();
}

// ---- Page -----------------------------------------------------------------------

void SelfGridControl::BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) {
  if (!plate_) return;
  const int rowHeight = GridRowHeight();
  // Must run before the scroll range is set, because it can erase spreads from the plate. With 50
  // rows left, 20 of them on the page and 24 pixels each, the range is 1200 with a page of 480.
  const std::size_t rowCount = BuildSelfRows(height - (kHeaderHeight + 8), rowHeight, false, added, removed);
  if (!vScroll_.IsAtEnd())
    vScroll_.SetRange(static_cast<float>(plate_->Rows.size()) * rowHeight, static_cast<float>(rowCount) * rowHeight);
}

std::size_t SelfGridControl::BuildSelfRows(int usable, int rowHeight, bool cards, std::set<std::string>& added,
                                           std::set<std::string>& removed) {
  korvane::IClientLink* link = Context().clientLink;
  // Starts with the whole old page marked as removed; take then strikes out each text that is
  // still shown. Going from A, B to B, C leaves A in removed and puts C in added.
  for (const std::string& text : SubscribedTexts()) removed.insert(text);
  std::vector<korvane::TSortRow> sorted;
  bool isSorted = false;
  {
    // The sorted list is copied under the lock so the loop below can call ClientLink without
    // holding it. Cards ignore the sort and follow the plate order.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    isSorted = !cards && sortState_ != 0;
    if (isSorted) sorted = sortRows_;
  }
  std::vector<SelfGridRow> rows;
  std::map<std::string, int> rowOf;
  std::set<std::string> placed;
  // Called once for each quoted row. placed guards against a text that occurs twice: its second
  // erase from removed would find nothing and wrongly report it as added. emplace likewise keeps
  // the first row of a repeated text.
  const auto take = [&](const std::string& text) {
    rowOf.emplace(text, static_cast<int>(rows.size()));
    if (placed.insert(text).second && removed.erase(text) == 0) added.insert(text);
  };
  int y = 0;
  if (isSorted) {
    for (std::size_t index = static_cast<std::size_t>(std::max(0, topRow_));
         index < sorted.size() && rows.size() < kPageRows && y <= usable; ++index) {
      SelfGridRow row;
      // The position in the whole list, comparable with selectedRow_ and dropRow_: with topRow_ at
      // 40, the third page row gets 42.
      row.entry.rowTag = topRow_ + static_cast<std::int64_t>(rows.size());
      row.entry.contract = SelfResolve(link, FixedText(sorted[index].ContractNo, sizeof(sorted[index].ContractNo)));
      if (row.entry.contract) {
        const std::string number = ContractNumber(row.entry.contract);
        char mainKey[101] = {};
        row.entry.markCode = CheckMainContract(link, number.c_str(), mainKey);
        take(number);
        y += rowHeight;
      }
      // Pushed even when the contract did not resolve, so that page row n still stands for sorted
      // position topRow_ + n.
      rows.push_back(row);
    }
  } else {
    // ClientLink holds the user's spreads once it reported ready: a spread
    // it does not know then was deleted elsewhere and leaves the plate.
    // Before that every spread is unknown, and stays (without quotes).
    const bool spreadsLoaded = PlateManager::Instance().dataReady();
    bool dropped = false;
    // With 100 usable pixels and rows of 30, the table takes four rows (starting at 0, 30, 60 and
    // 90, the last one cut off) and cards take three, as a fourth would end at 120.
    std::size_t index = static_cast<std::size_t>(std::max(0, topRow_));
    // A card is added only when it fits whole; a table row while the rows
    // so far leave room.
    while (index < plate_->Rows.size() && rows.size() < kPageRows && (cards ? y + rowHeight <= usable : y <= usable)) {
      // A reference into the vector: the erase below invalidates it, so nothing may read source
      // between that erase and the next pass.
      const PlateRow& source = plate_->Rows[index];
      SelfGridRow row;
      row.entry.rowTag = topRow_ + static_cast<std::int64_t>(rows.size());
      if (source.IsSpread) {
        row.isSpread = true;
        row.spreadText = FixedText(source.SpreadCode, sizeof(source.SpreadCode));
        row.known = SelfSpreadKnown(link, row.spreadText, &row.spreadInfo);
        if (!row.known && spreadsLoaded) {
          Log("self plate %s: spread \"%.100s\" is no longer defined; its row is removed", plate_->KeyText().c_str(),
              row.spreadText.c_str());
          plate_->Rows.erase(plate_->Rows.begin() + static_cast<std::ptrdiff_t>(index));
          RenumberPlate();
          // Keeps the selection inside the shorter list: selected row 5 becomes 4 when five rows
          // remain, and -1, no selection, when the plate is empty.
          selectedRow_ = std::min(selectedRow_, static_cast<int>(plate_->Rows.size()) - 1);
          dropped = true;
          continue;  // the row that moved into this place
        }
        // A spread still unknown keeps its row but is not entered in rowOf or added, so it stays
        // on the page without quotes.
        if (row.known) take(row.spreadText);
      } else {
        // May be null; the row then still takes its place but asks for no quotes.
        row.entry.contract = static_cast<const TContractEntry*>(source.Contract);
        if (row.entry.contract) {
          const std::string number = ContractNumber(row.entry.contract);
          char mainKey[101] = {};
          if (!cards) row.entry.markCode = CheckMainContract(link, number.c_str(), mainKey);
          take(number);
        }
      }
      y += rowHeight;
      rows.push_back(std::move(row));
      ++index;
    }
    // Saved once after the loop, however many spreads were dropped.
    if (dropped) plate_->SaveRows();
  }
  std::vector<korvane::TPageRow> page(rows.size());
  std::vector<GridRowEntry> entries;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Zeroing first leaves ContractNo empty for a row without quotes. Such a row is still sent, so
    // that page and rows keep the same numbering.
    std::memset(&page[i], 0, sizeof(page[i]));
    const bool quoted = rows[i].isSpread ? rows[i].known : rows[i].entry.contract != nullptr;
    if (quoted) std::snprintf(page[i].ContractNo, sizeof(page[i].ContractNo), "%s", RowTextOf(rows[i]).c_str());
    page[i].RowTag = static_cast<std::int32_t>(static_cast<std::uint32_t>(rows[i].entry.rowTag));
    page[i].StockFlag = rows[i].isSpread ? 1 : 0;
    entries.push_back(rows[i].entry);
  }
  // Counted before the move below, after which the contents of rows can no longer be relied on.
  const std::size_t rowCount = rows.size();
  {
    // All of these change under one lock, so a reader never pairs the rows of one page with the
    // row index of another.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    selfRows_ = std::move(rows);
    rows_ = std::move(entries);
    rowOfContract_ = std::move(rowOf);
    plateRowCount_ = plate_->Rows.size();
    allCellsDirty_ = true;
    firstDrawnRow_ = 0;
  }
  // Comes after the new page is published, so a lookup prompted by this call finds the new rows,
  // and after lock_ is released, so the lock is not held across a call into ClientLink. An empty
  // page is sent too, with a count of 0.
  if (link) link->SetPageContracts(pageKey_.c_str(), static_cast<std::uint32_t>(rowCount), page.data());
  return rowCount;
}

// ---- Selection --------------------------------------------------------------------

bool SelfGridControl::GetSelectedContractText(char* out101) const {
  // Refused while sorted, because selectedRow_ then counts in sortRows_ and would pick an
  // unrelated plate row. On false, out101 is left untouched, also when the selected row is a
  // contract.
  if (!out101 || !plate_ || sortState() != 0) return false;
  if (selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= plate_->Rows.size()) return false;
  const PlateRow& row = plate_->Rows[selectedRow_];
  if (!row.IsSpread) return false;
  std::snprintf(out101, 101, "%s", FixedText(row.SpreadCode, sizeof(row.SpreadCode)).c_str());
  return true;
}

bool SelfGridControl::SelectContractText(const char* text) {
  // A spread below the page lands on the second-to-last row.
  return SelectSpreadRow(text, 2);
}

// ---- Plate edits ------------------------------------------------------------------

bool SelfGridControl::DeleteSelectedRow() {
  if (!IsEditablePlate()) return false;
  // While sorted, selectedRow_ is a position in sortRows_, so the entry is taken out there and the
  // plate rows are found by contract number.
  if (sortState() != 0) {
    std::string text;
    int last = -1;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      if (selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= sortRows_.size()) return false;
      // Copied before the erase, which destroys the entry the text comes from.
      text = FixedText(sortRows_[selectedRow_].ContractNo, sizeof(sortRows_[selectedRow_].ContractNo));
      sortRows_.erase(sortRows_.begin() + selectedRow_);
      last = static_cast<int>(sortRows_.size()) - 1;
      selectedRow_ = std::min(selectedRow_, last);
    }
    auto& rows = plate_->Rows;
    // Takes out each contract row with this number, so a contract listed twice disappears
    // altogether, while the unsorted branch removes only the row at the selected position.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&text](const PlateRow& r) {
                                return !r.IsSpread && ContractNumber(static_cast<const TContractEntry*>(r.Contract)) == text;
                              }),
               rows.end());
    RenumberPlate();
    if (last >= 0 && topRow_ > last) topRow_ = last;
  } else {
    auto& rows = plate_->Rows;
    if (selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= rows.size()) return false;
    rows.erase(rows.begin() + selectedRow_);
    RenumberPlate();
    const int last = static_cast<int>(rows.size()) - 1;
    selectedRow_ = std::min(selectedRow_, last);
    // Pulls the page back when its first row no longer exists: deleting the last of 10 rows with
    // topRow_ at 9 leaves both last and topRow_ at 8. An emptied plate leaves topRow_ as it was.
    if (last >= 0 && topRow_ > last) topRow_ = last;
  }
  AfterPlateEdit();
  return true;
}

// Removes each spread row with this text. True means the plate is editable and the page was
// rebuilt, not that a row matched.
bool SelfGridControl::RemoveSpreadRows(const char* text) {
  // The plate is shared: another open grid may have taken the rows out
  // already, emptying it; this grid's page still shows them until rebuilt.
  if (!text || !IsEditablePlate()) return false;
  auto& rows = plate_->Rows;
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [text](const PlateRow& r) {
                              return r.IsSpread && FixedText(r.SpreadCode, sizeof(r.SpreadCode)) == text;
                            }),
             rows.end());
  RenumberPlate();
  selectedRow_ = std::min(selectedRow_, static_cast<int>(rows.size()) - 1);
  AfterPlateEdit();
  return true;
}

void SelfGridControl::DropRow() {
  // Not possible while sorted: the positions would then be places in the sort order, not in the
  // plate.
  if (!IsEditablePlate() || !draggingRow_ || sortState() != 0) return;
  auto& rows = plate_->Rows;
  const int from = selectedRow_, to = dropRow_;
  const int n = static_cast<int>(rows.size());
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
  // A copy, since the erase on the next line would invalidate a reference.
  const PlateRow moved = rows[from];
  rows.erase(rows.begin() + from);
  // After the erase, to is the final position of the row. In A B C D, moving 0 to 2 gives B C A D,
  // below C; moving 3 to 1 gives A D B C, above B. This agrees with the side on which DrawCell
  // puts the drop line.
  rows.insert(rows.begin() + to, moved);
  RenumberPlate();  // every place keeps its Serial
  plate_->SaveRows();
  RefreshRows(false);
  NotifySelection();
}

void SelfGridControl::EditSelectedContract() {
  korvane::IClientLink* link = Context().clientLink;
  const TContractEntry* selected = GetSelectedContract();
  if (!selected || !IsEditablePlate() || !link) return;
  const std::string number = ContractNumber(selected);
  char mainKey[101] = {};
  // Goes on only when the check returns 0; mainKey then names the contract that is to replace the
  // selected one.
  if (CheckMainContract(link, number.c_str(), mainKey) != 0) return;
  const TContractEntry* main = SelfResolve(link, FixedText(mainKey, sizeof(mainKey)));
  if (!main) return;
  auto& rows = plate_->Rows;
  // The plate must not list the main contract twice, so an existing row ends the edit with a
  // message. Entries are compared by address, which relies on ClientLink giving the same entry for
  // the same contract.
  for (const PlateRow& r : rows) {
    if (r.IsSpread || r.Contract != main) continue;
    BoardContext& context = Context();
    korvane::TMessageBox* box = context.funcPanels ? context.funcPanels->GetMessageBox() : nullptr;
    if (!box) return;
    // A language text is never a printf format as it stands: only its first
    // string conversion takes the code.
    const std::wstring text = korvane::common::FormatChecked(Text(440), {CodeTextW(ContractNumber(main)).c_str()});
    box->Show(GetOwnerForm(), text.c_str(), Text(137), nullptr, 0, nullptr, 0);
    return;
  }
  // While sorted, the selected position says nothing about the plate, so the first plate row
  // holding the same contract is used.
  int at = -1;
  if (sortState() != 0) {
    for (std::size_t i = 0; i < rows.size() && at < 0; ++i)
      if (!rows[i].IsSpread && rows[i].Contract == selected) at = static_cast<int>(i);
  } else if (selectedRow_ >= 0 && static_cast<std::size_t>(selectedRow_) < rows.size()) {
    at = selectedRow_;
  }
  if (at < 0) return;
  // Only the contract is exchanged. The row keeps its place, so no renumbering is needed.
  rows[at].Contract = main;
  AfterPlateEdit();
}

void SelfGridControl::ShowContractNote() {
  BoardContext& context = Context();
  if (!context.funcPanels) return;
  std::wstring display;
  char spread[101] = {};
  if (const TContractEntry* c = GetSelectedContract())
    display = CodeTextW(ContractNumber(c));
  else if (GetSelectedContractText(spread))
    display = CodeTextW(spread) + Text(122);
  else
    return;
  VLForm* mainForm = context.mainShell ? context.mainShell->GetMainForm() : nullptr;
  korvane::IContractNotes* dialog = context.funcPanels->CreateContractNotes(mainForm);
  if (!dialog) return;
  dialog->SetTitle(Text(479));
  dialog->SetText(display.c_str());
  // Passes the grid's generation number instead of its address: the grid can be replaced while the
  // dialog is open, and OnNoteDone then finds no grid rather than using a dead pointer.
  dialog->SetCallback(reinterpret_cast<void*>(static_cast<std::uintptr_t>(menuGeneration())), &OnNoteDone);
  dialog->Show();
}

void SelfGridControl::OnNoteDone(void* generation, korvane::IContractNotes* dialog) {
  // The cast also gives null when the grid found is of another class, and the note is then
  // dropped.
  auto* grid = dynamic_cast<SelfGridControl*>(
      FindByGeneration(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(generation))));
  if (!grid || !dialog) return;
  // Room for 40 characters and the terminator, which is set again after the call whatever the
  // dialog wrote.
  wchar_t note[41] = {};
  dialog->GetNote(note);
  note[40] = 0;
  std::string key;
  char spread[101] = {};
  if (const TContractEntry* c = grid->GetSelectedContract())
    key = ContractNumber(c);
  else if (grid->GetSelectedContractText(spread))
    key = spread;
  if (key.empty()) return;
  PlateManager& manager = PlateManager::Instance();
  manager.contractNotes()[key] = note;
  manager.SaveContractNotes();
  grid->InvalidateAll();
  grid->Redraw();
}

void SelfGridControl::CopyToSelfPlate() {
  if (!plate_) return;
  SelfPlatePickDlg dialog(plate_);
  dialog.Show();
}

// ---- Linkage ----------------------------------------------------------------------

void SelfGridControl::SendClickLinkage(const char* name, int x, int y) {
  // Cleared before any check, so that a press which misses the rows cannot leave an earlier one
  // ready to start a drag.
  rowPressed_ = false;
  if (!plate_) return;
  // With the header ending at 30 and rows of 20, a press at y 75 gives 45 / 20, which is row 2.
  // The lower bound of 1 prevents a division by zero.
  const int r = static_cast<int>((y - headerRect_.bottom) / std::max(1, GridRowHeight()));
  const int c = HitColumn(x);
  const std::vector<SelfGridRow> rows = SelfRows();
  if (r < 0 || r >= static_cast<int>(rows.size())) return;
  // A press in the mark column is accepted although it hits no field, and is reported as field 0.
  // Other misses stop here.
  if (c < 0 && !(c == -1 && x < kMarkColumnWidth)) return;
  const int field = c >= 0 ? columns_[c].FieldId : 0;
  // Only a press on the name or the code can start a row drag.
  if (field == 122 || field == 124) rowPressed_ = true;
  // Other events only update rowPressed_; just the left button press is sent on.
  if (!owner_ || std::strcmp(name, "LButtonDown") != 0) return;
  const SelfGridRow& row = rows[r];
  const std::string text = RowTextOf(row);
  if (text.empty()) return;
  std::string values[5];
  LinkageValues(r, row.entry.contract, row.isSpread ? &row.spreadInfo : nullptr, values);
  char message[556];
  std::snprintf(message, sizeof(message), "contractid=%s;field=%d;src=grid;LastP=%s;BidP=%s;BidV=%s;AskP=%s;AskV=%s;",
                text.c_str(), field, values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(),
                values[4].c_str());
  owner_->SendLinkMsg(name, message, false);
}

// ---- Menu -------------------------------------------------------------------------

void SelfGridControl::BuildContextMenu() {
  // The menu is created once and refilled at each opening, so the enabled states are worked out
  // anew from the current selection.
  if (!menu_) menu_ = new VCMenu(nullptr, VC_MENUTEMP_0);
  menu_->Clear();
  menu_->SetOnCommand(static_cast<VCCallback*>(this), static_cast<VCOnMenuCommand>(&GridControl::OnMenuCommand));
  constexpr unsigned short kShift = 0x200, kCtrl = 0x400, kAlt = 0x800;
  // Index of the item added last to menu_ itself. Entries put into a submenu do not count, so
  // SetEnabled(last(), ...) after a submenu still means its parent item; it must come before the
  // next item or separator.
  const auto last = [this] { return static_cast<int>(menu_->GetCount()) - 1; };
  const bool hasRows = PageRowCount() > 0;
  const TContractEntry* selected = GetSelectedContract();

  AddMenuItem(menu_, 474, 86);
  AddMenuItem(menu_, 237, 32, kShift | VK_F2);
  AddMenuItem(menu_, 238, 33);
  if (VCMenu* charts = AddSubMenu(menu_)) {
    AddMenuItem(charts, 95, 34);
    AddMenuItem(charts, 96, 35);
  }
  AddMenuSeparator(menu_);
  AddMenuItem(menu_, 502, 89);
  if (VCMenu* options = AddSubMenu(menu_)) {
    AddMenuItem(options, 447, 90);
    AddMenuItem(options, 589, 91);
  }
  menu_->SetEnabled(last(), selected && HasOptions(selected));
  AddMenuSeparator(menu_);
  AddMenuItem(menu_, 479, 87);
  AddMenuItem(menu_, 439, 80);
  bool mainAllowed = false;
  // Offered only for a futures contract on the current page, because the mark is known only for
  // page rows. A selection scrolled off the page leaves the item disabled.
  if (selected && selected->Commodity && selected->Commodity->Core.CommodityType == 'F' && selectedRow_ >= topRow_) {
    for (const SelfGridRow& row : SelfRows())
      if (row.entry.rowTag == selectedRow_ && !row.isSpread && row.entry.markCode != 1) mainAllowed = true;
  }
  menu_->SetEnabled(last(), mainAllowed);
  AddMenuItem(menu_, 98, 22);
  if (VCMenu* views = AddSubMenu(menu_)) AddSideViewItems(views);
  AddMenuSeparator(menu_);
  AddMenuItem(menu_, 5, 28);
  BoardContext& context = Context();
  const std::string key = plate_ ? plate_->KeyText() : std::string();
  if (context.loginDesk && key != "MAIN" && key != "MAININDEX") {
    char account[203] = {};
    context.loginDesk->GetQuoteAccount(account);
    // The last byte of the 203-byte block decides whether the account items appear.
    const bool stored = account[202] != 0;
    std::memset(account, 0, sizeof(account));
    if (stored) {
      AddMenuItem(menu_, 427, 66);
      AddMenuItem(menu_, 428, 67);
      if (VCMenu* sync = AddSubMenu(menu_))
        for (int i = 0; i < 4; ++i) AddMenuItem(sync, 429 + i, static_cast<unsigned>(69 + i));
      AddMenuSeparator(menu_);
    }
  }
  // The text numbers are not consecutive and need a table, while the commands are: 47 to 54 in the
  // first submenu and 56 to 63 in the second. Both use this table, and only the eighth entry has a
  // shortcut.
  const int countTexts[8] = {517, 518, 320, 321, 322, 323, 324, 511};
  AddMenuItem(menu_, 319, 45);
  if (VCMenu* multi = AddSubMenu(menu_))
    for (int i = 0; i < 8; ++i)
      AddMenuItem(multi, countTexts[i], static_cast<unsigned>(47 + i), i == 7 ? static_cast<unsigned short>(kCtrl | 'M') : 0);
  menu_->SetEnabled(last(), hasRows);
  AddMenuItem(menu_, 325, 55);
  if (VCMenu* periods = AddSubMenu(menu_))
    for (int i = 0; i < 8; ++i)
      AddMenuItem(periods, countTexts[i], static_cast<unsigned>(56 + i), i == 7 ? static_cast<unsigned short>(kCtrl | 'X') : 0);
  menu_->SetEnabled(last(), hasRows);
  AddMenuItem(menu_, 131, 29, kAlt | 'D');
  menu_->SetEnabled(last(), hasRows);
  AddMenuItem(menu_, 346, 64, VK_F10);
  menu_->SetEnabled(last(), hasRows);
  if (owner_ && owner_->HasUserSink()) {
    AddMenuSeparator(menu_);
    AddMenuItem(menu_, 239, 36);
    if (VCMenu* sinks = AddSubMenu(menu_))
      for (int i = 0; i < 4; ++i) AddMenuItem(sinks, 240 + i, static_cast<unsigned>(37 + i));
    AddMenuItem(menu_, 244, 41);
  }
  AddMenuSeparator(menu_);
  AddMenuItem(menu_, 4, 21);
  AddMenuItem(menu_, 433, 73);
  AddMenuItem(menu_, 105, 31);
}

// ---- Paint ------------------------------------------------------------------------

std::wstring SelfGridControl::CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colour) const {
  // Called even when the text is replaced below, because the base also receives colour and nothing
  // after this line sets it.
  std::wstring text = GridControl::CellTextIn(paint, row, column, colour);
  if (row < 0 || column < 0 || column >= columnCount_) return text;
  SelfGridRow self;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (static_cast<std::size_t>(row) >= selfRows_.size()) return text;
    // Copied under the lock, as the page may be replaced at any time; a row that is already gone
    // keeps the base text.
    self = selfRows_[row];
  }
  // Only the low seven bits select the field, so a FieldId of 250 is handled as 122.
  const int f = columns_[column].FieldId & 0x7F;
  const int kind = QuoteFieldKind(f);
  const korvane::TGridCell& cell = Cell(row, column);
  const std::uint8_t valueKind = cell.Bytes[korvane::kGridCellValueKind];
  korvane::IClientLink* link = Context().clientLink;
  // These fields show four decimals for both kinds of row, or dashes when the cell holds no value
  // of kind 1.
  if (f >= 32 && f <= 36) {
    if (valueKind != 1) return L"----";
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.4f", SelfCellDouble(cell));
    return buffer;
  }
  const std::string rowText = RowTextOf(self);
  // Text fields are looked up by the row's key and do not depend on a quote having arrived.
  if (kind == 8) {
    if (rowText.empty()) return text;
    wchar_t wide[101] = {};
    switch (f) {
      case 122:
        return GetContractNameW(rowText.c_str(), wide) ? std::wstring(wide) : korvane::common::DecodeName(rowText.c_str());
      case 123: {
        char info[101] = {};
        return link && link->GetContractCodeInfo(rowText.c_str(), info) ? korvane::common::DecodeName(info, 100)
                                                                        : std::wstring();
      }
      case 124:
        return CodeTextW(rowText) + (self.isSpread ? Text(122) : L"");
      case 121: {
        auto& notes = PlateManager::Instance().contractNotes();
        // Uses find because operator[] would add an empty note for each row that is painted.
        auto found = notes.find(rowText);
        return found == notes.end() ? std::wstring() : found->second;
      }
      default:
        return text;
    }
  }
  // The base text stands for contracts. Spread prices are formatted again below with the precision
  // and denominator from the spread's own definition.
  if (!self.isSpread || valueKind == 0) return text;
  if (kind == 1 && f != 27 && f != 31 && f != 110 && f != 113 && f != 118) {
    wchar_t buffer[64] = {};
    if (FormatPriceW(link, SelfCellDouble(cell), self.spreadInfo.Precision, self.spreadInfo.PriceDenominator, buffer,
                     false))
      return buffer;
    return text;
  }
  if (kind == 2 && f != 120) return std::to_wstring(SelfCellInt(cell));
  return text;
}

void SelfGridControl::DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column) {
  // The row being dragged is painted in its old place in the moving colours. Its floating copy
  // goes through this method as well, told apart by floating_.
  const bool dragged = draggingRow_ && !floating_ && row < static_cast<int>(paint_.rows.size()) &&
                       paint_.rows[row].rowTag == selectedRow_;
  if (!floating_ && !dragged) {
    GridControl::DrawCell(painter, rect, row, column);
  } else {
    const GridColours& colours = paint_.colours;
    std::uint32_t colour = colours.cellText;
    const std::wstring text = CellTextIn(paint_, row, column, &colour);
    const korvane::TGridCell& cell = Cell(row, column);
    const char direction = static_cast<char>(cell.Bytes[korvane::kGridCellDirection]);
    if (floating_) {
      if (paint_.settings.Base.bHignLightUpDownLimit && (direction == '3' || direction == '4')) {
        painter.FillRect(rect, direction == '3' ? colours.up : colours.down);
        colour = colours.contrastText;
      } else {
        const std::int64_t tag = paint_.rows[row].rowTag;
        // The stripe follows the position in the list rather than on the page, so the copy keeps
        // its row's shade; at 0.7 opacity the rows beneath show through.
        painter.FillRect(rect, (tag & 1) ? colours.rowOdd : colours.rowEven, 0.7f);
      }
    } else {
      painter.FillRect(rect, colours.movingBack);
      colour = colours.movingText;
    }
    D2D_RECT_F box = rect;
    // Padding of 8 on each side is applied only where something remains: a 20 pixel cell keeps 4
    // for text, while a 10 pixel cell gets no padding instead of an inverted box.
    if (box.right - box.left > 16) box.left += 8, box.right -= 8;
    const int align = columns_[column].Flag == 1 ? 1 : columns_[column].Flag == 2 ? 2 : 0;
    const int f = columns_[column].FieldId & 0x7F;
    const bool name = f == 124 || f == 121 || f == 122 || f == 123;
    painter.PushClip(rect);
    painter.DrawText(text, name ? paint_.fonts.name : paint_.fonts.number, box, align | 4, colour, false, false,
                     static_cast<float>(paint_.rowHeight * 3 / 5 + 1));
    painter.PopClip();
  }
  // The drop line: under the drop row dragging down, over it dragging up.
  if (!floating_ && draggingRow_ && dropRow_ >= 0 && row < static_cast<int>(paint_.rows.size()) &&
      paint_.rows[row].rowTag == dropRow_ && dropRow_ != selectedRow_) {
    const float edge = dropRow_ > selectedRow_ ? rect.bottom - 1 : rect.top + 1;
    painter.DrawLine({rect.left, edge}, {rect.right, edge}, paint_.colours.dropMarker, 2);
  }
}

void SelfGridControl::DrawRows(D2dPainter& painter) {
  // The rows come first so that the floating copy lies on top of them.
  GridControl::DrawRows(painter);
  DrawDragImage(painter);
}

void SelfGridControl::DrawDragImage(D2dPainter& painter) {
  if (!draggingRow_ || dropRow_ < 0 || selectedRow_ < topRow_) return;
  // Turns the selected list position into a page row. If the selection is not on this page there
  // is nothing to draw.
  int page = -1;
  for (std::size_t i = 0; i < paint_.rows.size(); ++i)
    if (paint_.rows[i].rowTag == selectedRow_) page = static_cast<int>(i);
  if (page < 0) return;
  POINT cursor{};
  ComGetCursorPos(&cursor);
  ScreenToCtrl(this, cursor);
  const float half = paint_.rowHeight / 2.0f;
  // Centres the copy on the cursor but keeps it within the rows: with rows from 30 to 330 and a
  // height of 20, a cursor at 325 gives 310, not 315. The inner max keeps the upper bound from
  // falling below the lower one, for which std::clamp is undefined.
  const float top = std::clamp(static_cast<float>(cursor.y) - half, rowsRect_.top, std::max(rowsRect_.top, rowsRect_.bottom - 2 * half));
  float x = MarkColumnShown() ? kMarkColumnWidth : 0;
  // Switches DrawCell to the floating look. It must be reset after the loop, or the next normal
  // paint would draw ordinary cells that way.
  floating_ = true;
  for (int k = 0; k < columnCount_; ++k) {
    const D2D_RECT_F cell{x, top, x + columns_[k].Width, top + 2 * half};
    DrawCell(painter, cell, page, k);
    x = cell.right;
  }
  floating_ = false;
  // The half pixel offsets centre the one pixel frame on whole pixels, so it is not smeared over
  // two.
  painter.DrawRect({0.5f, top + 0.5f, std::max(1.0f, x) - 0.5f, top + 2 * half - 0.5f}, paint_.colours.floatingFrame);
}

void SelfGridControl::DrawOverlay(D2dPainter& painter) {
  korvane::QGridSpi* spi = Spi();
  if (!spi || !spi->IsActive()) return;
  painter.FillCornerTriangle(headerRect_, paint_.colours.mainMark);
}

}  // namespace quoteboard
