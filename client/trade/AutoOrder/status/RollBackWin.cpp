/*
 * Lists the folders of the backup directory in a two-column grid and lets the user tick one, to be
 * handed back or deleted. Construction runs Layout, then FillList, which reads the disk and
 * rebuilds the rows. The tick in column 1 is itself the selection: OnGridClick moves it and
 * OnButton reads it back through TickedName, so the row texts are the data both actions work on.
 * Deleting goes through DeleteBackup, which works on folder descriptors and needs nothing from the
 * window; the list is then filled anew with no row ticked.
 */
#include "RollBackWin.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "CFStaticCtrl.h"
#include "Log.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "Utf8Codec.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

namespace {

constexpr wchar_t kTick[] = L"\u2714";
const D3DCOLORVALUE kTickColour = MakeColorF(0x0BA325);
const D3DCOLORVALUE kBlack = MakeColorF(0x000000);

// Removes one entry below the folder `dir`, a folder with its content; a
// link is unlinked. Single failures are passed over.
void RemoveEntryAt(int dir, const char* name) {
  // The entry itself is examined, so a link to a folder is not S_ISDIR and takes the plain unlink
  // below; its target stays untouched.
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(dir, name, 0);
    return;
  }
  // O_NOFOLLOW makes the open fail if a link has taken the folder's place since fstatat. The
  // children are then skipped, and the closing AT_REMOVEDIR call removes neither a link nor a
  // filled folder.
  const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub >= 0) {
    // The names are collected before the first removal, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    // closedir also closes the descriptor the stream was made from, hence the duplicate: sub must
    // stay open for the calls on the children.
    if (DIR* d = ::fdopendir(::dup(sub))) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      ::closedir(d);
    }
    for (const std::string& child : names) RemoveEntryAt(sub, child.c_str());
    ::close(sub);
  }
  ::unlinkat(dir, name, AT_REMOVEDIR);
}

VCButton* MakeButton(VLForm* form, unsigned text, float x, float frameWeight) {
  auto* button = new VCButton();
  button->SetPos(x, 205);
  button->SetSize(70, 25);
  button->SetText(GetLangText(text));
  button->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  button->SetFrameWeight(frameWeight);
  form->AddInline(button);
  return button;
}

}  // namespace

bool DeleteBackup(const std::string& backupFolder, const std::string& name) {
  // Names that would reach outside the folder or stand for the folder itself are refused before
  // anything is opened.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  const int dir = ::open(backupFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st {};
  const bool present = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (present) RemoveEntryAt(dir, name.c_str());
  ::close(dir);
  return present;
}

// Layout must come first, because FillList writes to the grid, the label and the delete button it
// creates.
RollBackWin::RollBackWin(VLForm* owner, const std::string& programDir, std::wstring* result)
    : BaseDlg(owner, true), programDir_(programDir), result_(result) {
  SetTitleIcon(0xE622);
  Layout();
  FillList();
}

RollBackWin::~RollBackWin() = default;

std::string RollBackWin::BackupFolder() const {
  // The last path component is replaced: "/opt/app" gives "/opt/ZurazUruvev", and "/app" gives
  // "/ZurazUruvev". A trailing slash in programDir_ would put the folder inside the installation
  // instead.
  const size_t slash = programDir_.find_last_of('/');
  return (slash == std::string::npos || slash == 0 ? std::string() : programDir_.substr(0, slash)) + "/ZurazUruvev";
}

void RollBackWin::Layout() {
  const D3DCOLORVALUE text = PaletteColor(kPaletteText), back = PaletteColor(kPaletteBack);
  SetInlineBgColor(back);
  if (GetTitleCtrl() != nullptr) GetTitleCtrl()->SetBgColor(back);  // the body under the title bar
  label_ = new CFStaticCtrl();
  label_->SetPos(10, 30);
  label_->SetSize(260, 25);
  label_->SetFont(ThemeTextFormats::GetBold13());
  label_->SetText(GetLangText(1607));
  label_->SetTextColor(text);
  label_->SetBkColor(back);
  AddInline(label_);

  grid_ = new CFGridCtrl(this);
  grid_->SetPos(10, 55);
  grid_->SetSize(300, 140);
  grid_->ShowHead();
  grid_->SetMultiSelect(0);
  grid_->SetColDragMode(VC_COLUMN_DRAG_NONE);
  grid_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  // Column 0 holds the name and column 1 the tick; OnGridClick and TickedName rely on these
  // positions. The widths add up to the grid's 300.
  const struct {
    unsigned text, width;
  } columns[] = {{1606, 200}, {309, 100}};
  for (unsigned i = 0; i < 2; ++i) {
    VC_COLUMN_INFO info{};
    info.id = int32_t(i);
    info.width = columns[i].width;
    info.headAlign = i == 0 ? VC_H_ALIGN_LEFT : VC_H_ALIGN_CENTER;
    info.cellAlign = info.headAlign;
    grid_->InsertColumn(i, GetLangText(columns[i].text), info);
  }
  AddInline(grid_);

  deleteButton_ = MakeButton(this, 1216, 50, 0);
  chooseButton_ = MakeButton(this, 75, 140, 0);
  closeButton_ = MakeButton(this, 74, 230, 1);
  // An array of VCButton* does not convert to one of VCPanel*, so the pointers are copied into an
  // array of the base type.
  VCPanel* buttons[] = {deleteButton_, chooseButton_, closeButton_};
  ApplyButtonTheme(buttons, 3);
  VCGridCtrl* grids[] = {grid_};
  ApplyGridTheme(grids, 1);
  for (VCButton* button : {deleteButton_, chooseButton_, closeButton_})
    button->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&RollBackWin::OnButton));
}

void RollBackWin::FillList() {
  backups_.clear();
  grid_->DeleteAllRows();
  clickedRow_ = -1;
  if (DIR* d = ::opendir(BackupFolder().c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "lib" || name == "include") continue;
      struct stat st {};
      // Folders only; a link to a folder counts as what it names for the
      // list (deleting it removes the link alone).
      if (::stat((BackupFolder() + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      // The row's text is what deleting and restoring name again: a folder
      // whose name that text cannot hold exactly (not UTF-8, or over the
      // 100 characters a row and the restore take) would have them act on
      // another folder, so it is left out.
      const std::wstring shown = korvane::common::Utf8ToWideString(name);
      if (korvane::common::WideToUtf8String(shown) != name || shown.size() > size_t(CFGridCell::kMaxText)) {
        AutoOrderLog().Once("backup folder " + name, ": its name cannot be shown and handed over whole, not listed");
        continue;
      }
      backups_.insert(shown);
    }
    ::closedir(d);
  }
  for (const std::wstring& name : backups_)
    grid_->InsertRow(-1, name.c_str(), PaletteColor(kPaletteText));
  grid_->UpdateVScroll();
  // With six folders the delete button shows; deleting one leaves five, and the refill hides it
  // again.
  if (backups_.size() < 6) {
    deleteButton_->Hide();
  } else {
    label_->SetText(GetLangText(1610));
    deleteButton_->Show();
  }
  Redraw();
}

void RollBackWin::OnGridClick(VLCtrl*, bool inHead, int row, int, unsigned short keys) {
  if (inHead || row < 0 || keys != 1) return;
  // One pass sets the new tick and clears an old one, so at most one row is ticked. Clicking the
  // ticked row again leaves it ticked.
  for (int r = 0; r < grid_->GetRowCount(); ++r) {
    wchar_t mark[4] = {};
    grid_->GetCellText(r, 1, mark, 4);
    if (r == row)
      grid_->SetCellText(r, 1, kTick, kTickColour);
    else if (std::wcscmp(mark, kTick) == 0)
      grid_->SetCellText(r, 1, L"", kBlack);
  }
  grid_->Redraw();
  clickedRow_ = row;
}

std::wstring RollBackWin::TickedName() {
  for (int r = 0; r < grid_->GetRowCount(); ++r) {
    wchar_t mark[4] = {};
    grid_->GetCellText(r, 1, mark, 4);
    if (std::wcscmp(mark, kTick) != 0) continue;
    // The buffer matches the length limit FillList applies to names, so the text comes back uncut.
    wchar_t name[CFGridCell::kMaxText + 1] = {};
    grid_->GetCellText(r, 0, name, CFGridCell::kMaxText + 1);
    return name;
  }
  return {};
}

void RollBackWin::OnButton(void* sender, unsigned short, int, int) {
  // Closing needs no ticked row, so it is handled before the check that asks for one; *result_
  // then stays as the caller left it.
  if (sender == closeButton_) {
    Close();
    return;
  }
  const std::wstring name = TickedName();
  if (name.empty()) {
    ShowMsgBox(this, 1608, 0);
    return;
  }
  if (sender == deleteButton_) {
    DeleteBackup(BackupFolder(), korvane::common::WideToUtf8String(name));
    // The refill drops the deleted row together with its tick, so a second press finds no name and
    // shows the message instead.
    FillList();
  } else if (sender == chooseButton_) {
    if (result_ != nullptr) *result_ = name.substr(0, 100);
    Close();
  }
}

}  // namespace autoorder
