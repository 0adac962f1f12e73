/*
 * Builds and runs the settings page for the fast-order hot keys, ProfitN and the fast-key options.
 * Two stores lie behind it: key bindings and ProfitN go to the settings file, while the drop-downs
 * and check boxes live in a block exchanged with ClientLink. A key is changed by a click in the
 * grid, which opens a menu whose choice is checked, written, read back and reported to the
 * listener. Block settings are changed by reading the whole block, altering a few bytes and
 * writing it back, so the other settings in it survive.
 */
#include "ChurningHotKey.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "FastRatioQtyWin.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "SmallOps.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr int kChurnColumnWidth = 180;
constexpr float kChurnRightX = 390;
constexpr unsigned kChurnBusyText = 889, kChurnReservedText = 965;
constexpr unsigned kChurnRatioTitle = 952;
constexpr int kChurnRatioWidth = 320, kChurnRatioHeight = 400;
// iOpenClose may not take the keys the fast order window itself uses.
constexpr wchar_t kChurnReservedLetters[] = L"MOQRWX";

VLForm* ChurnMainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// The fields lie at byte offsets in a raw block and need not be aligned, so both helpers copy
// bytes instead of casting the pointer. The caller must keep at + 2 within the block.
std::uint16_t ChurnU16(const unsigned char* block, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, block + at, sizeof v);
  return v;
}

void ChurnPutU16(unsigned char* block, std::size_t at, std::uint16_t v) { std::memcpy(block + at, &v, sizeof v); }

}  // namespace

ChurningHotKey::ChurningHotKey(IGridDataUpdate* listener, const std::string& file)
    : listener_(listener), file_(file.empty() ? HotKeySettingsFile() : file) {
  // Build comes first because the later steps write into the controls it makes.
  Build();
  FillGrid();
  profitN_ = ReadProfitN(file_);
  char number[16] = {};
  SPrintfN(number, sizeof number, "%d", profitN_);
  ui_.profit->SetText(Utf8ToWString(number).c_str());
  ApplyTheme();
}

ChurningHotKey::~ChurningHotKey() {
  if (menu_ != nullptr) {
    // The menu closes by itself later; it must not report to a gone page.
    menu_->GetMenuCtrl()->SetReceiver(nullptr);
    menu_->Close();
    menu_ = nullptr;
  }
}

// Creates the controls, in no theme yet, and wires their events. The combo boxes get this page as
// their listener and report to OnSelChange with their id; the other handlers are member functions
// cast to the library's callback types, which is why they are registered with the VCCallback
// pointer.
void ChurningHotKey::Build() {
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](unsigned text, float x, float y, float w, float h) {
    auto* l = PlaceIn(this, new CFStaticCtrl(), x, y, w, h);
    l->SetText(GetLangText(text));
    l->SetFont(ThemeTextFormats::GetText13());
    return l;
  };
  auto list = [&](int id, std::initializer_list<unsigned> items, float x, float y) {
    auto* l = PlaceIn(this, new CFComboBoxCtrl(id, this), x, y, 140, 25);
    for (unsigned item : items) l->AddItem(GetLangText(item));
    l->SetListWidth(140);
    return l;
  };
  auto box = [&](unsigned text, float y) {
    auto* b = PlaceIn(this, new CFCheckBoxCtrl(), kChurnRightX, y, 400, 25);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT(400));
    b->SetUseFocus(0);
    b->SetOnClick(self, static_cast<VCOnMouse>(&ChurningHotKey::OnBoxClick));
    // A quick second click can arrive as a double click; with the same handler on both, the block
    // still gets the box's latest state.
    b->SetOnDBClick(self, static_cast<VCOnMouse>(&ChurningHotKey::OnBoxClick));
    return b;
  };

  ui_.grid = PlaceIn(this, new CFGridCtrl(this), kGridX, kGridY, 373, 264);
  ui_.grid->SetRowHeight(unsigned(kRowHeight));
  ui_.grid->ShowHead();
  for (unsigned c = 0; c < 2; ++c) {
    VC_COLUMN_INFO info{};
    info.id = int(c);
    info.width = kChurnColumnWidth;
    info.headAlign = info.cellAlign = VC_H_ALIGN_CENTER;
    ui_.grid->InsertColumn(c, GetLangText(800 + c), info);
  }
  ui_.grid->SetColDragMode(VC_COLUMN_DRAG_NONE);
  // This list stays hidden. OnGridClick moves it to the clicked row only to obtain a screen
  // position for the menu, which offers the same labels.
  ui_.keyList = new CFComboBoxCtrl(kKeyList, this);
  ui_.keyList->SetSize(170, 24);
  ui_.keyList->SetListWidth(80);
  for (int i = 0; i < kKeyListCount; ++i) ui_.keyList->AddItem(KeyLabel(i).c_str());
  ui_.grid->AddChild(ui_.keyList);
  ui_.keyList->Hide();

  ui_.hint = label(247, 10, 300, 373, 75);
  ui_.hint->SetWordWrap(true);
  ui_.hint->SetAlign(8 | 4);
  const unsigned lines[3] = {890, 891, 894};
  // Rows are 33 apart: 30, 63 and 96 here, then 129, 162 and 195 for the controls that follow.
  for (int i = 0; i < 3; ++i) ui_.lines[i] = label(lines[i], kChurnRightX, 30 + 33 * float(i), 500, 25);
  ui_.openQtyLabel = label(892, kChurnRightX, 129, 90, 25);
  // The item order is the stored value: text 903 is 0, 904 is 1 and 905 is 2, because OnSelChange
  // writes the index into the block. A new item here or in the cover-way list also needs the
  // matching bound in ApplyFastKeyConfig raised.
  ui_.openQty = list(kOpenQtyList, {903, 904, 905}, 480, 129);
  ui_.coverWayLabel = label(893, kChurnRightX, 162, 90, 25);
  ui_.coverWay = list(kCoverWayList, {906, 907}, 480, 162);
  ui_.note = label(908, 620, 162, 200, 25);
  ui_.profitLabel = label(960, kChurnRightX, 195, 180, 25);
  ui_.profit = PlaceIn(this, new CFEditCtrl(nullptr), 560, 198, 40, 23);
  ui_.profit->SetInputMode(kEditDigits);
  ui_.profit->SetMaxLength(4);
  ui_.profit->SetTextMargin(VC_MARGIN{2, 0, 2, 0});
  ui_.profit->SetVAlign(VC_V_ALIGN_CENTER);
  ui_.profit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.profit->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&ChurningHotKey::OnProfitWheel));
  ui_.profit->SetOnKillFocus(self, static_cast<VCOnNotify>(&ChurningHotKey::OnProfitKillFocus));
  ui_.cancelSameDirect = box(1880, 236);
  ui_.clearPosCancel = box(1881, 277);
  ui_.clearRatioQty = box(1884, 318);
  ui_.ratio = PlaceIn(this, new VCButton(), kChurnRightX, 359, 200, 25);
  ui_.ratio->SetText(GetLangText(kChurnRatioTitle));
  ui_.ratio->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.ratio->SetFrameWeight(0);
  ui_.ratio->SetOnClick(self, static_cast<VCOnMouse>(&ChurningHotKey::OnRatioClick));
}

void ChurningHotKey::FillGrid() {
  const D3DCOLORVALUE plain{0, 0, 0, 0};
  for (int row = 0; row < kHotKeyActionCount; ++row)
    ui_.grid->InsertRow(row, GetLangText(HotKeyActionAt(row).label), plain);
  // The rows must exist before their cells are set. Actions without an entry in the map keep an
  // empty key cell.
  LoadHotKeys(file_, codes_);
  for (const auto& [name, code] : codes_)
    ui_.grid->SetCellText(HotKeyActionRow(name), 1, KeyLabel(IndexOfKeyCode(code)).c_str(), plain);
}

int ChurningHotKey::OpenCloseKey() const {
  auto found = codes_.find(HotKeyActionAt(0).name);
  return found != codes_.end() ? found->second : 0;
}

void ChurningHotKey::CollectUsedKeyNames(std::set<std::wstring>& names) const {
  autoorder::CollectUsedKeyNames(file_, names);
}

// ---- The key grid and its menu ----

void ChurningHotKey::OnGridClick(VLCtrl*, bool inHead, int row, int column, unsigned short) {
  // Only the key column of an action row opens the menu; the row is remembered because the menu
  // reports nothing but the chosen item.
  if (inHead || row < 0 || row >= kHotKeyActionCount || column != 1) return;
  editedRow_ = row;
  const float scroll = ui_.grid->IsShowScroll(1) ? ui_.grid->GetScrollPos(1) : 0;
  // This comes to (row + 1) row heights less the scroll offset, plus 26. For row 2 that is three
  // row heights plus 26 unscrolled, and two plus 26 when the grid is scrolled by one row height.
  const float y = (float(row) + 1 - scroll / kRowHeight) * kRowHeight + 26;
  ui_.keyList->SetPos(182, y);
  int x = 0, top = 0;
  if (!CtrlToScreen(ui_.keyList, x, top)) return;
  // A menu that is still open is reused and moved; OnMenuClose resets the pointer, so the next
  // click after a close builds a new one.
  if (menu_ == nullptr) {
    menu_ = new CFMenuForm(this, GetOwnerForm());
    menu_->SetItemWidth(80);
    for (int i = 0; i < kKeyListCount; ++i) menu_->AddItem(i, KeyLabel(i).c_str(), std::uint64_t(i), false);
  }
  menuX_ = x;
  menuY_ = top;
  menu_->ShowAt(x, top, 3);
}

void ChurningHotKey::OnMenuClose() { menu_ = nullptr; }

void ChurningHotKey::Refuse(unsigned text) { ShowMsgBox(ChurnMainForm(), text, 0); }

// Binds the chosen key to the remembered row. Each refusal returns before anything is written, so
// file, map and cell keep the old key.
void ChurningHotKey::OnMenuSelect(const CFMenuItem* item) {
  const int row = editedRow_;
  const HotKeyAction& action = HotKeyActionAt(row);
  if (item == nullptr || action.name == nullptr) return;
  const int code = KeyCodeOfIndex(item->id);
  // Only the label's first character is compared. The test for an empty label is needed because
  // wcschr also finds the terminating NUL and would report a match.
  if (row == 0 && item->text[0] != L'\0' && std::wcschr(kChurnReservedLetters, item->text[0]) != nullptr)
    return Refuse(kChurnReservedText);
  HotKeyMap current;
  // Read anew so that bindings written to the file since this page was filled count in the
  // duplicate check.
  LoadHotKeys(file_, current);
  // Code 0 means no key, so any number of actions may share it and the checks are skipped.
  if (code != 0) {
    for (const auto& [name, bound] : current)
      if (name != action.name && bound == code) return Refuse(kChurnBusyText);
    auto* fast = Slot<FastOrderRole>(Window::kFastOrder);
    if (fast != nullptr && fast->IsRatioKey(code)) return Refuse(kChurnBusyText);
  }
  // The index operator yields 0 for an action that had no binding yet.
  const int before = current[action.name];
  char text[16] = {};
  SPrintfN(text, sizeof text, "%d", code);
  platform::ProfileWriteString(file_, kFastOrderSection, action.name, text);
  // Read back to learn whether the write took effect. If 112 was bound, 113 is chosen and the
  // write fails, stored is 112: the listener is not called and the cell shows the label of 112.
  const int stored = platform::ProfileGetInt(file_, kFastOrderSection, action.name, 0);
  // The show key answers to what the file now holds, as MainShell does.
  codes_[action.name] = stored;
  if (stored != before && listener_ != nullptr) listener_->OnHotKeyChanged(row, before, stored, true);
  // The cell shows what the file holds: a write that failed keeps the old
  // key's label.
  const std::wstring shown = stored == code ? std::wstring(item->text) : KeyLabel(IndexOfKeyCode(stored));
  if (stored != code) AutoOrderLog().Line("the hot key could not be stored; the binding is unchanged");
  ui_.grid->SetCellText(row, 1, shown.c_str(), D3DCOLORVALUE{0, 0, 0, 0});
  ui_.grid->Redraw();
}

// ---- ProfitN ----

void ChurningHotKey::OnProfitWheel(void*, unsigned short, short delta) {
  // Steps the number by one for each wheel event, whatever the size of delta, and keeps it within
  // 0 to 9999. An empty field reads as 0, so a step down leaves 0, and a step up from 9999 stays
  // there. Only the text changes here; the file and profitN_ follow when the field loses the
  // focus.
  wchar_t text[8] = {};
  ui_.profit->GetText(text, 8);
  long value = std::wcstol(text, nullptr, 10);
  value += delta > 0 ? 1 : -1;
  if (value < 0) value = 0;
  if (value > 9999) value = 9999;
  char number[16] = {};
  SPrintfN(number, sizeof number, "%ld", value);
  ui_.profit->SetText(Utf8ToWString(number).c_str());
  ui_.profit->RedrawLater();
}

void ChurningHotKey::OnProfitKillFocus(void*) {
  wchar_t text[8] = {};
  ui_.profit->GetText(text, 8);
  const std::string narrow = WStringToUtf8(text);
  platform::ProfileWriteString(file_, kFastOrderSection, "ProfitN", narrow.c_str());
  profitN_ = int(std::wcstol(text, nullptr, 10));
}

// ---- The fast-key block ----

bool ChurningHotKey::ReadBlock(unsigned char (&out)[kFastKeyBlockSize]) {
  // Cleared first, so the caller's buffer holds zeros and no stack leftovers if the fetch fails.
  // Callers must stop on false.
  std::memset(out, 0, sizeof out);
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr || link->GetConfigBlock(1, out) == 0) {
    // A block of zeros would overwrite every fast-key setting of the server.
    AutoOrderLog().Line("the fast-key settings are not known yet; the change is not sent");
    return false;
  }
  return true;
}

void ChurningHotKey::WriteBlock(const unsigned char (&block)[kFastKeyBlockSize]) {
  if (korvane::IClientLink* link = GetServices().clientLink) link->SetConfigBlock(1, block);
}

void ChurningHotKey::OnSelChange(int id, int index) {
  // The applying_ test drops the selections that ApplyFastKeyConfig makes itself, which would
  // otherwise be sent back one by one. The id test drops the key list, and a negative index means
  // that nothing is selected.
  if (applying_ || (id != kOpenQtyList && id != kCoverWayList) || IsVisible() == 0 || index < 0) return;
  unsigned char block[kFastKeyBlockSize];
  if (!ReadBlock(block)) return;
  ChurnPutU16(block, id == kOpenQtyList ? kQuickOpenQtyTypeAt : kQuickCoverWayAt, std::uint16_t(index));
  block[kCoverOffsetByCtrlAt] = 1;
  WriteBlock(block);
}

// Shows a received block and, on a visible page, may answer with a write. A selection outside its
// list is ignored: with an open quantity type of 1 and a cover way of 7, the first drop-down moves
// to 1, the second stays, and only the first is put into the answer.
void ChurningHotKey::ApplyFastKeyConfig(const void* data) {
  if (data == nullptr) return;
  const auto* given = static_cast<const unsigned char*>(data);
  const int openQty = ChurnU16(given, kQuickOpenQtyTypeAt), coverWay = ChurnU16(given, kQuickCoverWayAt);
  const bool openQtyTaken = openQty < 3, coverWayTaken = coverWay < 2;
  applying_ = true;
  if (openQtyTaken) ui_.openQty->SetCurSel(openQty);
  if (coverWayTaken) ui_.coverWay->SetCurSel(coverWay);
  applying_ = false;
  ui_.cancelSameDirect->SetChecked(given[kCancelSameDirectAt] != 0 ? 1 : 0);
  ui_.clearPosCancel->SetChecked(given[kClearPosCancelAt] != 0 ? 1 : 0);
  ui_.clearRatioQty->SetChecked(given[kClearRatioQtyAt] != 0 ? 1 : 0);
  RedrawLater();
  // The selections count as the trader's: a visible page writes the block
  // back with the drop-down flag, once, and only when that changes it (the
  // block pushed after that write then sends nothing more).
  if ((!openQtyTaken && !coverWayTaken) || IsVisible() == 0) return;
  // The answer starts from the block ClientLink holds now, not from the one given, so bytes this
  // page does not handle go back as they were fetched.
  unsigned char block[kFastKeyBlockSize];
  if (!ReadBlock(block)) return;
  unsigned char wanted[kFastKeyBlockSize];
  std::memcpy(wanted, block, sizeof wanted);
  if (openQtyTaken) ChurnPutU16(wanted, kQuickOpenQtyTypeAt, std::uint16_t(ui_.openQty->GetCurSel()));
  if (coverWayTaken) ChurnPutU16(wanted, kQuickCoverWayAt, std::uint16_t(ui_.coverWay->GetCurSel()));
  wanted[kCoverOffsetByCtrlAt] = 1;
  if (std::memcmp(wanted, block, sizeof wanted) != 0) WriteBlock(wanted);
}

void ChurningHotKey::OnBoxClick(void* sender, unsigned short, int, int) {
  // A void pointer has to be cast back to the control's own type first; going straight to VLCtrl
  // could give a wrong address if that base does not lie at the object's start.
  OnCtrlClick(static_cast<VLCtrl*>(static_cast<CFCheckBoxCtrl*>(sender)));
}

void ChurningHotKey::OnRatioClick(void*, unsigned short, int, int) { OnCtrlClick(ui_.ratio); }

// Shared by the ratio button and the three check boxes. Each box maps to one byte of the block,
// and an unknown control changes nothing.
void ChurningHotKey::OnCtrlClick(VLCtrl* control) {
  if (control == ui_.ratio) {
    auto* win = new FastRatioQtyWin(GetOwnerForm() != nullptr ? GetOwnerForm() : ChurnMainForm(), file_);
    win->SetSize(kChurnRatioWidth, kChurnRatioHeight);
    win->SetTitle(GetLangText(kChurnRatioTitle));
    win->ShowDlg();
    return;
  }
  std::size_t at = 0;
  CFCheckBoxCtrl* box = nullptr;
  if (control == ui_.cancelSameDirect) box = ui_.cancelSameDirect, at = kCancelSameDirectAt;
  else if (control == ui_.clearPosCancel) box = ui_.clearPosCancel, at = kClearPosCancelAt;
  else if (control == ui_.clearRatioQty) box = ui_.clearRatioQty, at = kClearRatioQtyAt;
  if (box == nullptr) return;
  unsigned char block[kFastKeyBlockSize];
  if (!ReadBlock(block)) return;
  block[at] = box->GetChecked() != 0 ? 1 : 0;
  WriteBlock(block);
}

// ---- Theme and drawing ----

void ChurningHotKey::ApplyTheme() {
  const bool dark = ThemeColors::CachedSkin() == 2;
  const D3DCOLORVALUE text = PaletteColor(kPaletteText);
  const D3DCOLORVALUE back = dark ? PaletteColor(kPaletteBack) : MakeColorF(0xFFFFFF);
  CFStaticCtrl* statics[] = {ui_.lines[0], ui_.lines[1], ui_.lines[2], ui_.openQtyLabel,
                             ui_.coverWayLabel, ui_.note, ui_.profitLabel};
  for (CFStaticCtrl* s : statics) {
    s->SetTextColor(text);
    s->SetBkColor(back);
  }
  ui_.hint->SetTextColor(ThemeColors::Color(59));
  ui_.hint->SetBkColor(back);
  CFComboBoxCtrl* lists[] = {ui_.openQty, ui_.coverWay, ui_.keyList};
  ApplyComboBoxTheme(lists, 3);
  VCPanel* buttons[] = {ui_.ratio};
  ApplyButtonTheme(buttons, 1);
  VCGridCtrl* grids[] = {ui_.grid};
  ApplyGridTheme(grids, 1);
  VCEdit* edits[] = {ui_.profit};
  ApplyEditTheme(edits, 1);
  CFCheckBoxCtrl* boxes[] = {ui_.cancelSameDirect, ui_.clearPosCancel, ui_.clearRatioQty};
  ApplyCheckBoxTheme(boxes, 3);
  for (CFCheckBoxCtrl* b : boxes) {
    b->SetTextColor(text);
    b->SetBkColor(back);
  }
  SetBgColor(dark ? MakeColorF(0x000000) : MakeColorF(0xFFFFFF));
  RedrawLater();
}

void ChurningHotKey::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  // Uses the same two colours as the background set in ApplyTheme; change them together.
  D2dPainter(renderTarget).FillRect(MakeRectF(0, 0, w, h),
                                    ThemeColors::CachedSkin() == 2 ? MakeColorF(0x000000) : MakeColorF(0xFFFFFF));
}

// ---- The slot ----

ChurningHotKeyWindow::ChurningHotKeyWindow(const std::string& file) : page_(new ChurningHotKey(nullptr, file)) {}

ChurningHotKeyWindow::~ChurningHotKeyWindow() {
  // The page is owned here even while it is a child of another control. It leaves that parent
  // before it is freed, or the parent would keep a dangling pointer.
  if (VLCtrl* parent = page_->GetParentCtrl()) parent->DelChild(page_);
  delete page_;
}

// Has to run before MakeWindow can give this page; the window arguments are not used.
void RegisterChurningHotKeyPage() {
  SetWindowFactory(Window::kChurningHotKey, [](const WindowArgs&) -> WindowRole* { return new ChurningHotKeyWindow(); });
}

}  // namespace autoorder
