#include "BatchOrderCfg.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Globals.h"
#include "Helpers.h"
#include "KitText.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

using korvane::TBatchGroupRow;

namespace {

constexpr int kMaxMembers = korvane::kBatchGroupMembers;
constexpr int kLoginKindOffset = 180, kLoginReadyOffset = 202;
constexpr int kGlyphDelete = 4, kGlyphAdd = 15, kGlyphRemove = 16;  // U+E649, U+E64D, U+E64C
const D2D_RECT_F kAddLinkRect{8, 275, 148, 299};      // left panel
const D2D_RECT_F kDefaultLinkRect{8, 275, 246, 299};  // middle panel
const D2D_RECT_F kRemoveArrowRect{22, 50, 53, 80};    // right panel
const D2D_RECT_F kAddArrowRect{22, 90, 53, 120};

bool InsideHalfOpen(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

std::wstring BatchText(int n) { return TMouseLang::GetText("BatchCfg", n); }

template <std::size_t N>
void CopyText(char (&to)[N], const char* from) {
  std::memset(to, 0, N);
  std::memcpy(to, from, strnlen(from, N - 1));
}

// At most `max` bytes of GBK text, never half a character.
std::string CutGbk(const std::string& text, std::size_t max) {
  std::size_t n = 0;
  while (n < text.size()) {
    const std::size_t step = static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size() ? 2 : 1;
    if (n + step > max) break;
    n += step;
  }
  return text.substr(0, n);
}

template <std::size_t N>
std::wstring Gbk(const char (&field)[N]) {
  return platform::ToWide(Field(field, N), platform::kCodePageGbk);
}

VCGridCtrl* NewBatchGrid(VCPanel* parent, std::initializer_list<std::pair<int, unsigned>> columns) {
  VCGridCtrl* grid = NewGrid(parent);
  grid->SetSelectRow(1);
  unsigned index = 0;
  for (const auto& [text, width] : columns) {
    VC_COLUMN_INFO info{};
    info.id = static_cast<int32_t>(index);
    info.headAlign = VC_H_ALIGN_LEFT;
    info.cellAlign = VC_H_ALIGN_LEFT;
    info.width = width;
    grid->InsertColumn(index++, BatchText(text).c_str(), info);
  }
  return grid;
}

VCPanel* NewBatchPanel(VLCtrl* parent) {
  auto* panel = new VCPanel();
  panel->SetFrameWeight(0);
  parent->AddChild(panel);
  return panel;
}

bool IsLoggedIn(const korvane::TUserRecord* user) {
  if (user == nullptr || user->Login == nullptr) return false;
  const auto* login = reinterpret_cast<const std::uint8_t*>(user->Login);
  return login[kLoginReadyOffset] == 1 && login[kLoginKindOffset] != 't';
}

}  // namespace

TBatchOrderCfg::TBatchOrderCfg() {
  leftPanel = NewBatchPanel(this);
  middlePanel = NewBatchPanel(this);
  rightPanel = NewBatchPanel(this);
  groupsLabel = NewLabel(leftPanel, BatchText(2).c_str(), 13, 400);
  groupsLabel->SetPos(8, 0);
  groupsLabel->SetSize(70, 18);
  groupGrid = NewBatchGrid(leftPanel, {{0, 71}, {1, 71}});
  memberGrid = NewBatchGrid(middlePanel, {{4, 140}, {5, 95}});
  accountGrid = NewBatchGrid(rightPanel, {{4, 140}, {8, 95}});
  accountsLabel = NewLabel(rightPanel, BatchText(7).c_str(), 13, 400);
  accountsLabel->SetPos(82, 0);
  accountsLabel->SetSize(155, 18);
  quantityEdit = NewNumberEdit(middlePanel);
  quantityEdit->MaxValue = 9999;
  quantityEdit->Hide();
  clearButton = NewButton(rightPanel, BatchText(11).c_str());
  addAllButton = NewButton(rightPanel, BatchText(10).c_str());
  clearButton->SetPos(13, 208);
  addAllButton->SetPos(13, 240);
  for (VCButton* b : {clearButton, addAllButton}) {
    b->SetSize(64, 23);  // four characters whole
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TBatchOrderCfg::OnButton));
  }

  auto* self = static_cast<VCCallback*>(this);
  for (VCGridCtrl* grid : {groupGrid, memberGrid, accountGrid})
    grid->SetOnGetCellData(self, static_cast<VCOnGetCellData>(&TBatchOrderCfg::OnCellData));
  groupGrid->SetOnClick(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnGroupClick));
  groupGrid->SetOnMouseMove(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnGroupMove));
  groupGrid->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TBatchOrderCfg::OnGroupLeave));
  groupGrid->SetOnMouseUp(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnGroupUp));
  groupGrid->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TBatchOrderCfg::OnGroupDrawn));
  memberGrid->SetOnMouseDown(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnMemberDown));
  memberGrid->SetOnMouseMove(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnMemberMove));
  memberGrid->SetOnMouseUp(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnMemberUp));
  memberGrid->SetOnDBClick(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnMemberDbClick));
  memberGrid->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TBatchOrderCfg::OnMemberDrawn));
  accountGrid->SetOnDBClick(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnAccountDbClick));
  quantityEdit->SetOnKillFocus(self, static_cast<VCOnNotify>(&TBatchOrderCfg::OnQuantityDone));
  for (VCPanel* panel : {leftPanel, middlePanel, rightPanel}) {
    panel->SetOnMouseMove(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnPanelMove));
    panel->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TBatchOrderCfg::OnPanelLeave));
    panel->SetOnMouseUp(self, static_cast<VCOnMouse>(&TBatchOrderCfg::OnPanelUp));
    panel->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TBatchOrderCfg::OnPanelDrawn));
  }
  ApplySkin();
  Reload();
  RefreshGrids();
  hint_ = BatchText(9);
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

TBatchGroupRow* TBatchOrderCfg::Current() {
  return current_ >= 0 && current_ < static_cast<int>(groups_.size()) ? &groups_[static_cast<std::size_t>(current_)]
                                                                        : nullptr;
}

// ---- Loading ------------------------------------------------------------------------

void TBatchOrderCfg::Reload() {
  groups_.clear();
  all_.clear();
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    const int count = link->GetConfigListCount(5);
    if (count > 0) {
      std::vector<TBatchGroupRow> rows(static_cast<std::size_t>(count));
      const int got = link->GetConfigList(5, rows.data(), count);
      rows.resize(static_cast<std::size_t>(std::clamp(got, 0, count)));
      for (TBatchGroupRow& row : rows) {
        const int count = row.MemberCount;  // a packed field: read by value
        row.MemberCount = std::clamp(count, 0, kMaxMembers);
      }
      groups_ = std::move(rows);
    }
    const void* record = nullptr;
    std::string user, sign;
    bool next = false;
    while (link->GetUsers(user.c_str(), sign.c_str(), &record, 1, next) == 1 && record != nullptr) {
      const auto* u = static_cast<const korvane::TUserRecord*>(record);
      const std::string number = Field(u->User, sizeof u->User), key = Field(u->Sign, sizeof u->Sign);
      if (next && number == user && key == sign) break;  // the walk stands still
      if (IsLoggedIn(u)) {
        Account a{*u, Field(u->Login->UserNo, sizeof u->Login->UserNo)};
        a.user.Login = nullptr;  // a copy: ClientLink's login record may be replaced
        all_.push_back(a);
      }
      user = number;
      sign = key;
      next = true;
      record = nullptr;
    }
  }
  if (current_ >= static_cast<int>(groups_.size())) current_ = groups_.empty() ? -1 : 0;
  if (current_ < 0 && !groups_.empty()) current_ = 0;
  RebuildAvailable();
}

void TBatchOrderCfg::RebuildAvailable() {
  available_.clear();
  const TBatchGroupRow* group = Current();
  for (const Account& a : all_) {
    bool member = false;
    if (group != nullptr)
      for (int i = 0; i < group->MemberCount && !member; ++i)
        member = Field(group->Members[i].Text1, 21) == Field(a.user.User, 21);
    if (!member) available_.push_back(a);
  }
}

void TBatchOrderCfg::OnGroupsReported() {
  if (!IsShow() || editRow_ >= 0) return;
  Reload();
  RefreshGrids();
}

void TBatchOrderCfg::RefreshGrids() {
  const TBatchGroupRow* group = Current();
  groupGrid->SetRowCount(static_cast<unsigned>(groups_.size()));
  memberGrid->SetRowCount(group != nullptr ? static_cast<unsigned>(group->MemberCount) : 0);
  accountGrid->SetRowCount(static_cast<unsigned>(available_.size()));
  if (current_ >= 0) groupGrid->SelectCell(current_, 0);
  for (VCGridCtrl* grid : {groupGrid, memberGrid, accountGrid}) grid->RedrawLater();
}

// ---- Groups ---------------------------------------------------------------------------

void TBatchOrderCfg::SaveGroup(const TBatchGroupRow& group) {
  const TBatchGroupRow copy = group;  // the list may be reloaded below
  if (SaveRow(5, &copy, GetOwnerForm()) == 0) return;
  Reload();  // not taken: show what the server keeps
  RefreshGrids();
}

void TBatchOrderCfg::SelectGroup(int row) {
  if (row < 0 || row >= static_cast<int>(groups_.size())) return;
  current_ = row;
  RebuildAvailable();
  RefreshGrids();
}

void TBatchOrderCfg::AcceptGroup(const TBatchGroupRow& named) {
  const bool wasEmpty = groups_.empty();
  const std::string number = Field(named.GroupNo, sizeof named.GroupNo);
  auto found = std::find_if(groups_.begin(), groups_.end(),
                            [&](const TBatchGroupRow& g) { return Field(g.GroupNo, sizeof g.GroupNo) == number; });
  std::size_t index;
  if (found != groups_.end()) {
    std::memcpy(found->GroupName, named.GroupName, sizeof found->GroupName);  // members and default kept
    index = static_cast<std::size_t>(found - groups_.begin());
  } else {
    TBatchGroupRow fresh{};
    std::memcpy(fresh.GroupNo, named.GroupNo, sizeof fresh.GroupNo);
    std::memcpy(fresh.GroupName, named.GroupName, sizeof fresh.GroupName);
    groups_.push_back(fresh);
    index = groups_.size() - 1;
  }
  if (wasEmpty) current_ = 0;
  RebuildAvailable();
  RefreshGrids();
  SaveGroup(groups_[index]);
}

void TBatchOrderCfg::DeleteCurrentGroup() {
  TBatchGroupRow* group = Current();
  if (group == nullptr) return;
  const TBatchGroupRow removed = *group;
  const std::string number = Field(removed.GroupNo, sizeof removed.GroupNo);
  auto found = std::find_if(groups_.begin(), groups_.end(),
                            [&](const TBatchGroupRow& g) { return Field(g.GroupNo, sizeof g.GroupNo) == number; });
  if (found != groups_.end()) groups_.erase(found);
  if (current_ >= static_cast<int>(groups_.size())) {
    current_ = groups_.empty() ? -1 : 0;
    groupGrid->SetScrollPos(1, 0, 0);
  }
  RebuildAvailable();  // without groups: every account
  RefreshGrids();
  if (DeleteRow(5, &removed, GetOwnerForm()) != 0) {
    Reload();
    RefreshGrids();
  }
}

void TBatchOrderCfg::OpenAddGroup() {
  bool accepted = false;
  TBatchGroupRow named{};
  VLForm* form = GetOwnerForm();
  int x = 0, y = 0;
  if (form != nullptr) {
    int fx = 0, fy = 0;
    float px = 0, py = 0, pw = 0, ph = 0;
    form->GetPos(fx, fy);
    GetFormPos(px, py);
    GetSize(pw, ph);
    x = fx + static_cast<int>(px + (pw - 230) / 2);
    y = fy + static_cast<int>(py + (ph - 140) / 2);
  }
  RunPopupPage(new TAddBatchGrp(&accepted, &named), BatchText(3), 230, 140, nullptr, form, form != nullptr, x, y);
  if (accepted) AcceptGroup(named);
}

// ---- Members ----------------------------------------------------------------------------

bool TBatchOrderCfg::RequireGroup() {
  if (Current() != nullptr) return true;
  ShowPageMessage(GetOwnerForm(), 141);
  return false;
}

void TBatchOrderCfg::AppendMember(TBatchGroupRow& group, const Account& account) {
  korvane::TBatchGroupMember& m = group.Members[group.MemberCount];
  m = {};
  CopyText(m.Text1, account.user.User);
  CopyText(m.Text2, account.loginUser.c_str());
  CopyText(m.Text3, account.user.Sign);
  m.IntValue = 1;
  if (group.MemberCount == 0) {
    CopyText(group.CurrentText1, account.user.User);
    CopyText(group.CurrentText3, account.user.Sign);
    group.CurrentIndex = 0;
  }
  ++group.MemberCount;
}

void TBatchOrderCfg::AddOne(int accountRow) {
  if (!RequireGroup()) return;
  TBatchGroupRow& group = *Current();
  if (accountRow < 0 || accountRow >= static_cast<int>(available_.size()) || group.MemberCount >= kMaxMembers) return;
  const Account account = available_[static_cast<std::size_t>(accountRow)];
  available_.erase(available_.begin() + accountRow);
  AppendMember(group, account);
  RefreshGrids();
  SaveGroup(group);
}

void TBatchOrderCfg::AddAll() {
  if (!RequireGroup()) return;
  TBatchGroupRow& group = *Current();
  while (!available_.empty() && group.MemberCount < kMaxMembers) {
    AppendMember(group, available_.front());
    available_.erase(available_.begin());
  }
  RefreshGrids();
  SaveGroup(group);
}

void TBatchOrderCfg::RemoveOne(int memberRow) {
  if (!RequireGroup()) return;
  TBatchGroupRow& group = *Current();
  if (memberRow < 0 || memberRow >= group.MemberCount) return;
  const std::string account = Field(group.Members[memberRow].Text1, 21);
  auto back = std::find_if(all_.begin(), all_.end(), [&](const Account& a) { return Field(a.user.User, 21) == account; });
  if (back != all_.end()) available_.push_back(*back);
  const bool wasDefault = memberRow == group.CurrentIndex;
  for (int i = memberRow; i + 1 < group.MemberCount; ++i) group.Members[i] = group.Members[i + 1];
  --group.MemberCount;
  group.Members[group.MemberCount] = {};
  if (wasDefault) {
    if (group.MemberCount > 0) {
      std::memcpy(group.CurrentText1, group.Members[0].Text1, sizeof group.CurrentText1);
      std::memcpy(group.CurrentText3, group.Members[0].Text3, sizeof group.CurrentText3);
    } else {
      std::memset(group.CurrentText1, 0, sizeof group.CurrentText1);
      std::memset(group.CurrentText3, 0, sizeof group.CurrentText3);
    }
    group.CurrentIndex = 0;
  } else if (memberRow < group.CurrentIndex) {
    --group.CurrentIndex;  // the same account, one place up
  }
  RefreshGrids();
  SaveGroup(group);
}

void TBatchOrderCfg::ClearAll() {
  if (!RequireGroup()) return;
  TBatchGroupRow& group = *Current();
  group.MemberCount = 0;
  group.CurrentIndex = 0;
  available_ = all_;
  RefreshGrids();
  SaveGroup(group);
}

void TBatchOrderCfg::SetDefault(int memberRow) {
  TBatchGroupRow* group = Current();
  if (group == nullptr || memberRow < 0 || memberRow >= group->MemberCount) return;
  group->CurrentIndex = memberRow;
  std::memcpy(group->CurrentText1, group->Members[memberRow].Text1, sizeof group->CurrentText1);
  std::memcpy(group->CurrentText3, group->Members[memberRow].Text3, sizeof group->CurrentText3);
  SaveGroup(*group);
  RefreshGrids();
}

void TBatchOrderCfg::SetQuantity(int memberRow, const std::wstring& text) {
  TBatchGroupRow* group = Current();
  if (group == nullptr || memberRow < 0 || memberRow >= group->MemberCount) return;
  group->Members[memberRow].IntValue = LeadingInt(text);  // empty: 0
  RefreshGrids();
  SaveGroup(*group);
}

void TBatchOrderCfg::MoveMember(int from, int to) {
  TBatchGroupRow* group = Current();
  if (group == nullptr || from < 0 || from >= group->MemberCount || to < 0 || to >= group->MemberCount || from == to)
    return;
  const korvane::TBatchGroupMember moved = group->Members[from];
  for (int i = from; i + 1 < group->MemberCount; ++i) group->Members[i] = group->Members[i + 1];
  for (int i = group->MemberCount - 1; i > to; --i) group->Members[i] = group->Members[i - 1];
  group->Members[to] = moved;
  const std::string account = Field(group->CurrentText1, 21), sign = Field(group->CurrentText3, 21);
  for (int i = 0; i < group->MemberCount; ++i)
    if (Field(group->Members[i].Text1, 21) == account && Field(group->Members[i].Text3, 21) == sign)
      group->CurrentIndex = i;
  RefreshGrids();
  SaveGroup(*group);
}

// ---- Grids ------------------------------------------------------------------------------

const wchar_t* TBatchOrderCfg::CellText(std::wstring text) {
  std::wstring& slot = cells_[nextCell_];
  nextCell_ = (nextCell_ + 1) % 64;
  slot = std::move(text);
  return slot.c_str();
}

void TBatchOrderCfg::OnCellData(void* sender, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& data) {
  std::wstring text;
  if (sender == groupGrid && row < groups_.size()) {
    const TBatchGroupRow& g = groups_[row];
    text = col == 0 ? Gbk(g.GroupNo) : Gbk(g.GroupName);
  } else if (sender == memberGrid) {
    const TBatchGroupRow* g = Current();
    if (g == nullptr || static_cast<int>(row) >= g->MemberCount) return;
    text = col == 0 ? Gbk(g->Members[row].Text1) : std::to_wstring(g->Members[row].IntValue);
  } else if (sender == accountGrid && row < available_.size()) {
    const korvane::TUserRecord& u = available_[row].user;
    text = col == 0 ? Gbk(u.User) : platform::ToWide(Field(u.Name, sizeof u.Name), platform::kCodePageUtf8);
  } else {
    return;
  }
  data.text = CellText(std::move(text));
  data.textLen = static_cast<std::uint32_t>(std::wcslen(data.text));
}

D2D_RECT_F TBatchOrderCfg::DeleteBox(int row) {
  char visible = 0;
  D2D_RECT_F cell{};
  groupGrid->GetCellRect(row, 1, visible, cell);
  return {cell.right - 30, cell.top, cell.right - 10, cell.bottom};
}

void TBatchOrderCfg::OnGroupClick(void*, unsigned short, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  groupGrid->HitTest(x, y, inHead, row, col);
  if (inHead == 0 && row >= 0) SelectGroup(row);
}

void TBatchOrderCfg::OnGroupMove(void*, unsigned short, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  groupGrid->HitTest(x, y, inHead, row, col);
  const int hovered = inHead == 0 && row >= 0 && row < static_cast<int>(groups_.size()) ? row : -1;
  if (hovered == hoverRow_) return;
  hoverRow_ = hovered;
  groupGrid->RedrawLater();
}

void TBatchOrderCfg::OnGroupLeave(void*) {
  hoverRow_ = -1;
  groupGrid->RedrawLater();
}

void TBatchOrderCfg::OnGroupUp(void*, unsigned short, int x, int y) {
  if (hoverRow_ < 0) return;
  const D2D_RECT_F box = DeleteBox(hoverRow_);
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
  SelectGroup(hoverRow_);  // the press made it the current row
  DeleteCurrentGroup();
}

void TBatchOrderCfg::OnGroupDrawn(void*, void* renderTarget) {
  if (hoverRow_ < 0) return;
  DrawGlyph(renderTarget, kGlyphDelete, DeleteBox(hoverRow_), Theme(AccentColor));
}

void TBatchOrderCfg::OnMemberDown(void*, unsigned short keys, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  memberGrid->HitTest(x, y, inHead, row, col);
  const TBatchGroupRow* group = Current();
  if (inHead != 0 || row < 0 || group == nullptr || row >= group->MemberCount) return;
  if (col == 1) {  // the quantity, edited in place
    char visible = 0;
    D2D_RECT_F cell{};
    memberGrid->GetCellRect(row, 1, visible, cell);
    float gx = 0, gy = 0;
    memberGrid->GetPos(gx, gy);
    editRow_ = row;
    quantityEdit->SetPos(gx + cell.left, gy + cell.top);
    quantityEdit->SetSize(cell.right - cell.left, cell.bottom - cell.top);
    SetIntText(quantityEdit, group->Members[row].IntValue);
    quantityEdit->Show();
    quantityEdit->SetFocus();
    quantityEdit->SelectAll();
    return;
  }
  pressed_ = true;
  dragging_ = false;
  dragFrom_ = row;
  dropRow_ = -1;
}

void TBatchOrderCfg::OnMemberMove(void*, unsigned short, int x, int y) {
  const TBatchGroupRow* group = Current();
  if (!pressed_ || group == nullptr) return;
  if (!dragging_) {
    dragging_ = true;
    memberGrid->SetCapture();
  }
  float w = 0, h = 0;
  memberGrid->GetSize(w, h);
  const unsigned rowHeight = memberGrid->GetRowHeight();
  const int visible = rowHeight > 0 ? static_cast<int>(h / static_cast<float>(rowHeight)) - 1 : 0;
  const int pos = static_cast<int>(memberGrid->GetScrollPos(1));
  if (y < 0 && pos > 0) memberGrid->SetScrollPos(1, static_cast<unsigned>(pos - 1), 1);
  if (y > h && pos + 1 <= group->MemberCount - visible) memberGrid->SetScrollPos(1, static_cast<unsigned>(pos + 1), 1);
  char inHead = 0;
  int row = -1, col = -1;
  memberGrid->HitTest(x, y, inHead, row, col);
  if (inHead == 0 && row >= 0 && row < group->MemberCount && row != dropRow_) {
    dropRow_ = row;
    memberGrid->RedrawLater();
  }
}

void TBatchOrderCfg::OnMemberUp(void*, unsigned short, int, int) {
  if (!pressed_) return;
  const int from = dragFrom_, to = dropRow_;
  const bool moved = dragging_ && to >= 0 && from >= 0;
  memberGrid->KillCapture();
  pressed_ = dragging_ = false;
  dropRow_ = -1;
  dragFrom_ = -1;
  if (moved && from != to) MoveMember(from, to);  // onto its own row: nothing
  memberGrid->RedrawLater();
}

void TBatchOrderCfg::OnMemberDbClick(void*, unsigned short, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  memberGrid->HitTest(x, y, inHead, row, col);
  if (inHead == 0 && row >= 0 && col == 0) RemoveOne(row);
}

void TBatchOrderCfg::OnMemberDrawn(void*, void* renderTarget) {
  const TBatchGroupRow* group = Current();
  if (group == nullptr) return;
  korvane::kit::TPainter painter(renderTarget);
  char visible = 0;
  D2D_RECT_F a{}, b{};
  if (group->CurrentIndex >= 0 && group->CurrentIndex < group->MemberCount) {
    memberGrid->GetCellRect(group->CurrentIndex, 0, visible, a);
    if (visible != 0) {
      memberGrid->GetCellRect(group->CurrentIndex, 1, visible, b);
      painter.FillRect({a.left, a.top, b.right, a.bottom}, {1, 1, 0, 0.5f});
    }
  }
  if (dragging_ && dropRow_ >= 0 && dropRow_ != dragFrom_) {
    memberGrid->GetCellRect(dropRow_, 0, visible, a);
    memberGrid->GetCellRect(dropRow_, 1, visible, b);
    const float lineY = dragFrom_ < dropRow_ ? a.bottom : a.top;
    painter.DrawLine(a.left, lineY, b.right, lineY, Theme(TextColor), 1);
  }
}

void TBatchOrderCfg::OnAccountDbClick(void*, unsigned short, int x, int y) {
  char inHead = 0;
  int row = -1, col = -1;
  accountGrid->HitTest(x, y, inHead, row, col);
  if (inHead == 0 && row >= 0) AddOne(row);
}

void TBatchOrderCfg::OnQuantityDone(void*) {
  if (editRow_ < 0) return;
  const int row = editRow_;
  editRow_ = -1;
  quantityEdit->Hide();
  SetQuantity(row, CtrlText(quantityEdit));
}

// ---- Links, arrows and buttons ----------------------------------------------------------------

void TBatchOrderCfg::OnPanelMove(void* sender, unsigned short, int x, int y) {
  const bool before[4] = {hoverAddLink_, hoverDefaultLink_, hoverRemove_, hoverAdd_};
  hoverAddLink_ = sender == leftPanel && InsideHalfOpen(kAddLinkRect, x, y);
  hoverDefaultLink_ = sender == middlePanel && InsideHalfOpen(kDefaultLinkRect, x, y);
  hoverRemove_ = sender == rightPanel && InsideHalfOpen(kRemoveArrowRect, x, y);
  hoverAdd_ = sender == rightPanel && InsideHalfOpen(kAddArrowRect, x, y);
  const bool after[4] = {hoverAddLink_, hoverDefaultLink_, hoverRemove_, hoverAdd_};
  if (!std::equal(before, before + 4, after)) static_cast<VCPanel*>(sender)->RedrawLater();
}

void TBatchOrderCfg::OnPanelLeave(void* sender) {
  hoverAddLink_ = hoverDefaultLink_ = hoverRemove_ = hoverAdd_ = false;
  static_cast<VCPanel*>(sender)->RedrawLater();
}

void TBatchOrderCfg::OnPanelUp(void* sender, unsigned short, int x, int y) {
  int row = -1, col = -1;
  if (sender == leftPanel && InsideHalfOpen(kAddLinkRect, x, y)) {
    OpenAddGroup();
  } else if (sender == middlePanel && InsideHalfOpen(kDefaultLinkRect, x, y)) {
    memberGrid->GetCurrCell(row, col);
    SetDefault(row);
  } else if (sender == rightPanel && InsideHalfOpen(kRemoveArrowRect, x, y)) {
    memberGrid->GetCurrCell(row, col);
    RemoveOne(row);
  } else if (sender == rightPanel && InsideHalfOpen(kAddArrowRect, x, y)) {
    accountGrid->GetCurrCell(row, col);
    AddOne(row);
  }
}

void TBatchOrderCfg::OnPanelDrawn(void* sender, void* renderTarget) {
  korvane::kit::TPainter painter(renderTarget);
  platform::gfx::TextFormat* format = korvane::kit::GetMouseIconFont()->Text13;
  const bool darkSkin = GetMouseGlobals().mainShell != nullptr && GetMouseGlobals().mainShell->GetSkinId() == 2;
  auto link = [&](const D2D_RECT_F& r, bool hover, int text) {
    D3DCOLORVALUE fill = Theme(AccentColor);
    fill.a = hover ? 1.0f : 0.5f;
    painter.FillRect(r, fill);
    painter.DrawText(BatchText(text).c_str(), r, hover || darkSkin ? Theme(WhiteColor) : Theme(TextColor), format, 2, 2);
  };
  if (sender == leftPanel) link(kAddLinkRect, hoverAddLink_, 3);
  if (sender == middlePanel) link(kDefaultLinkRect, hoverDefaultLink_, 6);
  if (sender == rightPanel) {
    DrawGlyph(renderTarget, kGlyphRemove, kRemoveArrowRect,
              Theme(hoverRemove_ ? ActionButtonHoverColor : ActionButtonColor));
    DrawGlyph(renderTarget, kGlyphAdd, kAddArrowRect, Theme(hoverAdd_ ? ActionButtonHoverColor : ActionButtonColor));
  }
}

void TBatchOrderCfg::OnButton(void* sender, unsigned short, int, int) {
  if (sender == clearButton) ClearAll();
  else if (sender == addAllButton) AddAll();
}

void TBatchOrderCfg::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  for (VCPanel* panel : {leftPanel, middlePanel, rightPanel}) panel->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  D3DCOLORVALUE selection = Theme(AccentColor);
  selection.a = 0.4f;
  for (VCGridCtrl* grid : {groupGrid, memberGrid, accountGrid}) {
    grid->SetSelBackColor(selection);
    grid->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    grid->SetHeadBackColor(PageTheme(PageBack));
    grid->SetLineColor(PageTheme(PageEditFrame));
    grid->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    grid->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    grid->SetHeadTextColor(PageTheme(PageText));
  }
  for (VCButton* b : {clearButton, addAllButton}) {
    b->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_ALL);
    b->SetBackColor(Theme(ActionButtonColor), VC_STATUS_NORMAL);
    b->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
  }
  ApplyPageInput(quantityEdit);
  ApplyPageLabel(groupsLabel);
  ApplyPageLabel(accountsLabel);
  RedrawLater();
}

void TBatchOrderCfg::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  painter.DrawLine(8, 305, 670, 305, PageTheme(PageEditFrame), 1);
  painter.DrawTextEx(hint_.c_str(), {8, 309, 670, h}, PageTheme(PageText), korvane::kit::GetMouseIconFont()->Text13, 0, 0);
}

void TBatchOrderCfg::MsgShow(char shown) {
  // The page is made with the window, before any login is ready.
  if (shown == 0 || editRow_ >= 0) return;
  Reload();
  RefreshGrids();
}

void TBatchOrderCfg::MsgSize(float, float) {
  leftPanel->SetPos(0, 0);
  leftPanel->SetSize(148, 300);
  groupGrid->SetPos(8, 21);
  groupGrid->SetSize(140, 254);
  middlePanel->SetPos(148, 0);
  middlePanel->SetSize(246, 300);
  memberGrid->SetPos(8, 21);
  memberGrid->SetSize(238, 254);
  rightPanel->SetPos(394, 0);
  rightPanel->SetSize(320, 300);
  accountGrid->SetPos(82, 21);
  accountGrid->SetSize(238, 277);
}

// ---- The add-group dialog ----------------------------------------------------------------------

TAddBatchGrp::TAddBatchGrp(bool* accepted, TBatchGroupRow* out) : accepted_(accepted), out_(out) {
  numberLabel = NewLabel(this, BatchText(0).c_str(), 14, 400);
  numberLabel->SetPos(39, 10);
  numberLabel->SetSize(40, 21);
  number = NewEdit(this);
  number->SetPos(79, 10);
  number->SetSize(102, 21);
  nameLabel = NewLabel(this, BatchText(1).c_str(), 14, 400);
  nameLabel->SetPos(39, 40);
  nameLabel->SetSize(40, 21);
  name = NewEdit(this);
  name->SetPos(79, 40);
  name->SetSize(102, 21);
  cancelButton = NewButton(this, BatchText(15).c_str());
  cancelButton->SetPos(45, 75);
  okButton = NewButton(this, TMouseLang::GetText("SelfDefine", 24).c_str());
  okButton->SetPos(121, 75);
  for (VCButton* b : {cancelButton, okButton}) {
    b->SetSize(60, 21);
    b->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_ALL);
    b->SetBackColor(Theme(ActionButtonColor), VC_STATUS_NORMAL);
    b->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TAddBatchGrp::OnButton));
  }
  SetBgColor(Theme(WhiteColor));
}

bool TAddBatchGrp::Accept() {
  const std::string code = platform::FromWide(CtrlText(number));
  if (code.empty()) {
    ShowPageMessage(GetOwnerForm(), 142);
    return false;
  }
  *out_ = {};
  CopyText(out_->GroupNo, CutGbk(code, 10).c_str());
  CopyText(out_->GroupName, CutGbk(platform::FromWide(CtrlText(name)), 20).c_str());
  *accepted_ = true;
  return true;
}

void TAddBatchGrp::OnButton(void* sender, unsigned short, int, int) {
  if (sender == okButton && !Accept()) return;
  if (korvane::IBaseFrm* frame = GetFrame()) frame->Hide();
}

void TAddBatchGrp::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, Theme(WhiteColor));
}

}  // namespace clicktrader
