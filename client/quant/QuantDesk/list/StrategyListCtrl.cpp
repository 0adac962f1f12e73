#include "StrategyListCtrl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "StrategyMonitor.h"
#include "platform/gfx/Gfx.h"

namespace quantdesk {

namespace gfx = platform::gfx;

namespace {

constexpr float kRowHeight = 30;
constexpr int kPartitionMoveIds = kCmdMoveLast - kCmdMoveFirst + 1;  // 21

constexpr wchar_t kGlyphRunning = 0xE65F, kGlyphFailed = 0xE608, kGlyphStopped = 0xE649;
constexpr wchar_t kGlyphExpanded = 0xE6A1, kGlyphCollapsed = 0xE69F;

unsigned MoveCommand(std::size_t partition) {
  return partition < std::size_t(kPartitionMoveIds) ? kCmdMoveFirst + unsigned(partition)
                                                     : kCmdMoveLater + unsigned(partition);
}

// The partition index a move command names; -1 for other commands.
long MoveTarget(unsigned id) {
  if (id >= kCmdMoveFirst && id <= kCmdMoveLast) return long(id - kCmdMoveFirst);
  if (id >= kCmdMoveLater + unsigned(kPartitionMoveIds)) return long(id - kCmdMoveLater);
  return -1;
}

gfx::TextFormat* NameFormat() {
  static auto* format = [] {
    auto* f = new gfx::TextFormat(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                                  gfx::FontStretch::Normal, 14.0f);
    f->SetWordWrapping(gfx::WordWrapping::NoWrap);
    return f;
  }();
  return format;
}

}  // namespace

StrategyListCtrl::StrategyListCtrl(QuantDesk* panel) : panel_(panel), menu_(nullptr, VC_MENUTEMP_0) {
  tree_ = new StrategyTreeCtrl();
  AddChild(tree_);
  SetSize(200, 0);
  ApplyColours();
  tree_->SetFrameWeight(0);
  tree_->SetOnClick(this, static_cast<VCOnMouse>(&StrategyListCtrl::OnNodeClick));
  tree_->SetOnDBClick(this, static_cast<VCOnMouse>(&StrategyListCtrl::OnNodeDblClick));
  tree_->SetOnDrawNode(this, static_cast<VCOnDrawNode>(&StrategyListCtrl::DrawNode));
  tree_->SetOnDragBegin(this, static_cast<VCOnDragBegin>(&StrategyListCtrl::OnDragBegin));
  tree_->SetOnDragOver(this, static_cast<VCOnPoint>(&StrategyListCtrl::OnDragOver));
  tree_->SetOnDragEnd(this, static_cast<VCOnPoint>(&StrategyListCtrl::OnDragEnd));
  menu_.SetOnCommand(this, static_cast<VCOnMenuCommand>(&StrategyListCtrl::OnMenuCommand));
}

StrategyListCtrl::~StrategyListCtrl() {
  menu_.Hide();
  DelChild(tree_);
  delete tree_;
}

StrategyManager* StrategyListCtrl::Manager() const { return panel_ ? panel_->Manager() : nullptr; }

void StrategyListCtrl::LayoutTree() {
  float w = 0, h = 0;
  GetSize(w, h);
  tree_->SetPos(0, 0);
  tree_->SetSize(w, h);
}

std::wstring StrategyListCtrl::NodeText(VCTreeNode* node) {
  if (!node) return {};
  wchar_t buf[kNameChars + 2] = {};
  node->GetName(buf, kNameChars + 1);
  return buf;
}

StrategyEntry* StrategyListCtrl::EntryOf(VCTreeNode* node) {
  return node && node->GetLevel() == 1 ? static_cast<StrategyEntry*>(node->GetData()) : nullptr;
}

VCTreeNode* StrategyListCtrl::ContextNode() const {
  return contextRow_ >= 0 && contextRow_ < int(tree_->GetViewCount()) ? tree_->GetViewNode(contextRow_) : nullptr;
}

std::wstring StrategyListCtrl::PartitionOf(VCTreeNode* node) const {
  if (!node) return {};
  if (node->GetLevel() == 0) return NodeText(node);
  if (node->GetLevel() == 1) return NodeText(node->GetParent());
  return {};
}

// ---- Building ----

void StrategyListCtrl::Rebuild() {
  VCTreeNode* root = tree_->GetRootNode();
  for (int i = int(root->GetChildCount()) - 1; i >= 0; --i) root->DeleteChildNode(i);
  if (StrategyManager* m = Manager()) {
    const std::vector<std::wstring> partitions = m->Partitions();
    for (const auto& name : partitions) {
      const int at = root->InsertChildNode(1000, name.c_str(), nullptr, 0, nullptr);
      VCTreeNode* node = root->GetChild(at);
      const StrategyManager::Entries* list = m->List(name);
      if (!list) continue;
      for (const auto& entry : *list) node->InsertChildNode(1000, entry->name, entry.get(), 0, nullptr);
      if (!list->empty()) node->Expand();
    }
  }
  root->Expand();
  Redraw();
}

void StrategyListCtrl::ApplyColours() {
  tree_->SetBackColor(QuantColour(kSlotTreeBack), VC_STATUS_ALL);
  tree_->SetFrameColor(QuantColour(kSlotTreeFrame), VC_STATUS_ALL);
  tree_->SetTextColor(QuantColour(kSlotTreeText), VC_STATUS_ALL);
  tree_->SetScrollBarBackColor(QuantColour(kSlotTreeScrollBack), VC_STATUS_ALL);
  tree_->SetScrollBarForeColor(QuantColour(kSlotTreeThumb), VC_STATUS_ALL);
  tree_->SetSelBackColor(QuantColour(kSlotTreeSelDefault));
  tree_->SetMulitSel(0);
  tree_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  tree_->SetRowHeight(kRowHeight);
  SetBgColor(QuantColour(kSlotTreeBack));
  tree_->Redraw();
}

void StrategyListCtrl::DrawNode(void*, void* renderTarget, int row, char& handled) {
  handled = 1;
  VCTreeNode* node = tree_->GetViewNode(row);
  if (!node) return;
  float tw = 0, th = 0, px = 0, py = 0;
  tree_->GetSize(tw, th);
  tree_->GetPagePos(px, py);
  const float h = tree_->GetRowHeight();
  const float top = py + float(row) * h - tree_->GetScrollPos();
  const D2D_RECT_F rect{0, top, tw, top + h};
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(rect, QuantColour(node->GetSelected() ? kSlotTreeSelRow : kSlotTreeBack));
  if (row == dropRow_) painter.DrawLine(0, top + 0.5f, tw, top + 0.5f, QuantColour(kSlotDropLine), 1);

  const korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  const bool strategy = node->GetLevel() == 1;
  if (icons && icons->IconFile) {
    if (strategy) {
      const StrategyEntry* entry = EntryOf(node);
      wchar_t glyph = 0;
      int slot = kSlotTreeText;
      switch (entry ? entry->state : 0) {
        case kStateRunning: glyph = kGlyphRunning, slot = kSlotRunning; break;
        case kStateFailed: glyph = kGlyphFailed, slot = kSlotFailed; break;
        case kStateStopped: glyph = kGlyphStopped, slot = kSlotStopped; break;
        default: break;
      }
      // Right-aligned in the box from 0 to 40: a 16-pixel cell at its end.
      if (glyph) painter.DrawGlyph(glyph, D2D_RECT_F{24, top, 40, top + h}, QuantColour(slot), icons->Text13);
    } else {
      painter.DrawGlyph(node->IsExpanded() ? kGlyphExpanded : kGlyphCollapsed, D2D_RECT_F{0, top, 30, top + h},
                        QuantColour(kSlotTreeText), icons->Text15);
    }
  }
  std::wstring name = NodeText(node);
  if (name.size() > std::size_t(kNameChars)) name.resize(kNameChars);
  painter.untrimmed = false;
  painter.DrawText(name.c_str(), D2D_RECT_F{strategy ? 45.0f : 30.0f, top, tw, top + h}, QuantColour(kSlotTreeText),
                   NameFormat(), 0, 2);
}

VCTreeNode* StrategyListCtrl::FindPartitionNode(const std::wstring& name) {
  VCTreeNode* root = tree_->GetRootNode();
  for (int i = int(root->GetChildCount()) - 1; i >= 0; --i) {
    VCTreeNode* node = root->GetChild(i);
    if (NodeText(node) == name) {
      node->Expand();
      return node;
    }
  }
  return nullptr;
}

void StrategyListCtrl::AppendPartitionNode() {
  StrategyManager* m = Manager();
  if (!m || m->Partitions().empty()) return;
  tree_->GetRootNode()->InsertChildNode(INT32_MAX, m->Partitions().back().c_str(), nullptr, 0, nullptr);
  Redraw();
  panel_->SaveConfig();
}

void StrategyListCtrl::AppendEntryNode(VCTreeNode* partition, StrategyEntry* entry, bool select) {
  const int at = partition->InsertChildNode(INT32_MAX, entry->name, entry, 0, nullptr);
  if (select) {
    VCTreeNode* root = tree_->GetRootNode();
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
      VCTreeNode* p = root->GetChild(int(i));
      p->SetSelected(0, 0);
      for (unsigned j = 0; j < p->GetChildCount(); ++j) p->GetChild(int(j))->SetSelected(0, 0);
    }
    partition->GetChild(at)->SetSelected(1, 0);
  }
}

void StrategyListCtrl::SelectById(std::uint32_t id) {
  VCTreeNode* root = tree_->GetRootNode();
  for (int i = int(root->GetChildCount()) - 1; i >= 0; --i) {
    VCTreeNode* p = root->GetChild(i);
    p->SetSelected(0, 0);
    for (unsigned j = 0; j < p->GetChildCount(); ++j) {
      VCTreeNode* s = p->GetChild(int(j));
      const StrategyEntry* e = EntryOf(s);
      s->SetSelected(e && e->id == id ? 1 : 0, 0);
    }
  }
  tree_->Redraw();
}

void StrategyListCtrl::ShowCurrentCharts() {
  if (StrategyMonitor* monitor = panel_->Monitor()) monitor->RefreshCharts();
}

void StrategyListCtrl::RefreshAndSave() {
  panel_->RefreshRunning(true);
  panel_->SaveConfig();
}

bool StrategyListCtrl::Confirm(int textId) {
  if (!ask_) {
    if (loggedDialogs_.insert("message box").second) LogLine("QuantDesk: no message box: the command is not confirmed");
    return false;
  }
  return ask_(textId, true) == 0;
}

void StrategyListCtrl::Notice(int textId) {
  if (ask_) ask_(textId, false);
}

bool StrategyListCtrl::RunDialog(unsigned command, const char* name) {
  if (!dialog_) {
    if (loggedDialogs_.insert(name).second) LogLine("QuantDesk: %s: dialog not built", name);
    return false;
  }
  return dialog_(command);
}

// ---- Mouse ----

int StrategyListCtrl::RowAt(int x, int y, VCTreeNode** node) {
  int row = -1, part = -1;
  *node = tree_->HitTest(x, y, row, part);
  return *node ? row : -1;
}

void StrategyListCtrl::OnNodeClick(void*, unsigned short keys, int x, int y) {
  VCTreeNode* node = nullptr;
  const int row = RowAt(x, y, &node);
  if (row < 0) return;
  contextRow_ = row;
  StrategyManager* m = Manager();
  if (!m) return;
  if ((keys & 2) != 0) {
    BuildMenu(node);
    float fx = 0, fy = 0;
    tree_->GetFormPos(fx, fy);
    int ox = 0, oy = 0;
    if (VLForm* form = GetOwnerForm()) form->GetPos(ox, oy);
    if (menu_.GetCount() > 0) menu_.Show(ox + int(fx) + x, oy + int(fy) + y);
    return;
  }
  if ((keys & 1) == 0) return;
  if (node->GetLevel() == 0) {
    const std::wstring partition = NodeText(node);
    m->SetCurrentPartition(partition);
    for (unsigned i = 0; i < node->GetChildCount(); ++i) {
      const StrategyEntry* e = EntryOf(node->GetChild(int(i)));
      if (e && (e->state == kStateRunning || e->state == kStateFailed)) {
        if (m->SelectStrategy(e->name, true)) ShowCurrentCharts();
        panel_->RefreshRunning(true);
        return;
      }
    }
    m->SelectStrategy(L"", false);
    m->ReloadLogs();
    panel_->RefreshRunning(true);
  } else if (node->GetLevel() == 1) {
    VCTreeNode* parent = node->GetParent();
    const std::wstring partition = NodeText(parent);
    const bool changed = partition != m->CurrentPartition();
    int live = 0;
    for (unsigned i = 0; i < parent->GetChildCount(); ++i) {
      const StrategyEntry* e = EntryOf(parent->GetChild(int(i)));
      if (e && (e->state == kStateRunning || e->state == kStateFailed)) ++live;
    }
    m->SetCurrentPartition(partition);
    if (live == 0) {
      m->ReloadLogs();
      panel_->RefreshRunning(true);
      return;
    }
    StrategyEntry* entry = EntryOf(node);
    if (entry && m->SelectStrategy(entry->name, changed)) {
      ShowCurrentCharts();
      panel_->RefreshRunning(true);
    }
  }
}

void StrategyListCtrl::OnNodeDblClick(void*, unsigned short keys, int x, int y) {
  VCTreeNode* node = nullptr;
  const int row = RowAt(x, y, &node);
  if (row < 0) return;
  contextRow_ = row;
  StrategyEntry* entry = EntryOf(node);
  if ((keys & 1) == 0 || !entry) return;
  if (entry->state == kStateStopped || entry->state == kStateFailed)
    OnMenuCommand(nullptr, kCmdStart);
  else if (Confirm(295))
    OnMenuCommand(nullptr, kCmdStop);
}

void StrategyListCtrl::OnDragBegin(void*, int, int, int x, int y, char& accept) {
  accept = 1;
  dropRow_ = -1;
  VCTreeNode* node = nullptr;
  const int row = RowAt(x, y, &node);
  if (row >= 0) contextRow_ = row;
}

void StrategyListCtrl::OnDragOver(void*, int x, int y) {
  VCTreeNode* source = ContextNode();
  VCTreeNode* node = nullptr;
  const int row = RowAt(x, y, &node);
  if (!source || source->GetLevel() != 1 || row < 0 || node->GetLevel() != 1) return;
  if (node->GetParent() != source->GetParent()) return;
  if (dropRow_ != row) {
    dropRow_ = row;
    tree_->Redraw();
  }
}

void StrategyListCtrl::OnDragEnd(void*, int x, int y) {
  const bool hadLine = dropRow_ >= 0;
  dropRow_ = -1;
  VCTreeNode* source = ContextNode();
  VCTreeNode* target = nullptr;
  const int row = RowAt(x, y, &target);
  StrategyManager* m = Manager();
  StrategyEntry* s = EntryOf(source);
  StrategyEntry* t = EntryOf(target);
  if (m && s && t && row != contextRow_ && source->GetParent() == target->GetParent()) {
    VCTreeNode* parent = source->GetParent();
    const int c = tree_->GetViewInd(parent);
    const int index = row - c - 1;
    if (index >= 0 && m->MoveStrategyBefore(NodeText(parent), s, t)) {
      // The source's node goes; a new one for it lands where T was.
      int sourceIndex = -1;
      for (unsigned i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(int(i)) == source) sourceIndex = int(i);
      const int at = parent->InsertChildNode(index, s->name, s, 0, nullptr);
      parent->GetChild(at)->SetSelected(1, 0);
      parent->DeleteChildNode(sourceIndex >= at ? sourceIndex + 1 : sourceIndex);
      tree_->Redraw();
      panel_->SaveConfig();
      return;
    }
  }
  if (hadLine) tree_->Redraw();
}

// ---- Menu ----

void StrategyListCtrl::PrepareMenu(int row) {
  contextRow_ = row;
  BuildMenu(ContextNode());
}

void StrategyListCtrl::BuildMenu(VCTreeNode* node) {
  menu_.Clear();
  menu_.SetOnCommand(this, static_cast<VCOnMenuCommand>(&StrategyListCtrl::OnMenuCommand));
  StrategyManager* m = Manager();
  if (!m || !node) return;
  auto text = [m](int id) { return m->Text(id); };
  if (node->GetLevel() == 0) {
    menu_.InsertMenu(-1, text(28).c_str(), kCmdAddStrategy);
    menu_.InsertMenu(-1, text(31).c_str(), kCmdStartPartition);
    menu_.InsertMenu(-1, text(30).c_str(), kCmdStopPartition);
    menu_.InsertMenu(-1, L"-", 0);
    menu_.InsertMenu(-1, text(29).c_str(), kCmdAddPartition);
    menu_.InsertMenu(-1, text(32).c_str(), kCmdClearPartition);
    menu_.InsertMenu(-1, text(33).c_str(), kCmdDeletePartition);
    return;
  }
  const StrategyEntry* entry = EntryOf(node);
  if (!entry) return;
  if (entry->state == kStateStopped)
    menu_.InsertMenu(-1, text(31).c_str(), kCmdStart);
  else
    menu_.InsertMenu(-1, text(30).c_str(), kCmdStop);
  menu_.InsertMenu(-1, text(28).c_str(), kCmdAddStrategy);
  menu_.InsertMenu(-1, text(145).c_str(), kCmdDelete);
  menu_.InsertMenu(-1, L"-", 0);
  menu_.InsertMenu(-1, text(26).c_str(), kCmdRunSettings);
  menu_.SetEnabled(4, entry->state == kStateRunning ? 0 : 1);
  menu_.InsertMenu(-1, text(164).c_str(), kCmdBindMenu);
  VCMenu* bind = menu_.CreateSubMenu(5);
  bind->InsertMenu(-1, text(166).c_str(), kCmdBindOne);
  bind->InsertMenu(-1, text(167).c_str(), kCmdBindPartition);
  bind->InsertMenu(-1, text(168).c_str(), kCmdBindAll);
  menu_.InsertMenu(-1, text(165).c_str(), kCmdUnbindMenu);
  VCMenu* unbind = menu_.CreateSubMenu(6);
  unbind->InsertMenu(-1, text(166).c_str(), kCmdUnbindOne);
  unbind->InsertMenu(-1, text(167).c_str(), kCmdUnbindPartition);
  unbind->InsertMenu(-1, text(168).c_str(), kCmdUnbindAll);
  menu_.InsertMenu(-1, L"-", 0);
  menu_.InsertMenu(-1, text(143).c_str(), kCmdRename);
  menu_.InsertMenu(-1, text(144).c_str(), kCmdMoveMenu);
  VCMenu* move = menu_.CreateSubMenu(9);
  const auto& partitions = m->Partitions();
  for (std::size_t i = 0; i < partitions.size(); ++i) move->InsertMenu(-1, partitions[i].c_str(), MoveCommand(i));
  menu_.SetEnabled(9, entry->state == kStateStopped ? 1 : 0);
}

void StrategyListCtrl::UnbindEntry(StrategyEntry* entry) {
  std::memset(entry->config.UserNo[0], 0, sizeof entry->config.UserNo[0]);
  std::memset(entry->config.Sign[0], 0, sizeof entry->config.Sign[0]);
  StrategyManager* m = Manager();
  if (entry->state != kStateStopped && m && m->Quant()) m->Quant()->SwitchAccount(entry->id, "", "");
}

void StrategyListCtrl::MoveTo(VCTreeNode* node, std::size_t targetIndex) {
  StrategyManager* m = Manager();
  StrategyEntry* entry = EntryOf(node);
  if (!m || !entry || targetIndex >= m->Partitions().size()) return;
  const std::wstring source = PartitionOf(node);
  const std::wstring target = m->Partitions()[targetIndex];
  const std::wstring name = entry->name;
  const std::vector<StrategyEntry*> moved = m->MoveStrategy(source, name, target);
  if (moved.empty()) return;
  // Every node of that name leaves the source; one node per moved entry
  // joins the target in order, the last selected.
  VCTreeNode* parent = node->GetParent();
  for (int i = int(parent->GetChildCount()) - 1; i >= 0; --i)
    if (NodeText(parent->GetChild(i)) == name) parent->DeleteChildNode(i);
  VCTreeNode* targetNode = FindPartitionNode(target);
  if (targetNode)
    for (std::size_t i = 0; i < moved.size(); ++i) AppendEntryNode(targetNode, moved[i], i + 1 == moved.size());
  tree_->Redraw();
  panel_->SaveConfig();
}

void StrategyListCtrl::OpenAddStrategy() {
  StrategyManager* m = Manager();
  if (!m || !RunDialog(kCmdAddStrategy, "add strategy")) return;
  if (StrategyEntry* entry = m->FindStrategy(m->CurrentPartition(), m->SelectedName())) {
    if (VCTreeNode* partition = FindPartitionNode(m->CurrentPartition())) {
      AppendEntryNode(partition, entry, true);
      tree_->Redraw();
    }
  }
  // The dialog made the new strategy current: the chart shows it.
  ShowCurrentCharts();
  panel_->RefreshRunning(true);
  panel_->SelectStrategyNode(m->IndexOfSelected());
  panel_->SaveConfig();
}

void StrategyListCtrl::OnMenuCommand(void*, unsigned id) {
  StrategyManager* m = Manager();
  VCTreeNode* node = ContextNode();
  if (!m || !node) return;
  const bool isPartition = node->GetLevel() == 0;
  const std::wstring partition = PartitionOf(node);
  StrategyEntry* entry = EntryOf(node);
  korvane::IQuantApi* quant = m->Quant();

  const long move = MoveTarget(id);
  if (move >= 0) {
    MoveTo(node, std::size_t(move));
    return;
  }
  switch (id) {
    case kCmdAddStrategy:
      OpenAddStrategy();
      break;
    case kCmdAddPartition:
      if (RunDialog(kCmdAddPartition, "add partition")) AppendPartitionNode();
      break;
    case kCmdStop:
      if (!entry) return;
      entry->state = kStateStopped;
      if (quant) quant->OperateStrategy(entry->id, 'P');
      tree_->Redraw();
      RefreshAndSave();
      break;
    case kCmdStart:
      if (!entry) return;
      // The started strategy is current under its new id: the chart shows it.
      m->StartStrategy(partition, entry->name);
      ShowCurrentCharts();
      tree_->Redraw();
      panel_->RefreshRunning(true);
      panel_->Redraw();
      panel_->SaveConfig();
      break;
    case kCmdDeletePartition:
      if (!isPartition || !Confirm(161)) return;
      if (m->RemovePartition(partition)) {
        m->DeletePartitionStrategies(partition);
        tree_->GetRootNode()->DeleteChildNode(node);
        tree_->Redraw();
        RefreshAndSave();
      } else {
        Notice(162);
      }
      break;
    case kCmdClearPartition:
      if (!isPartition || !Confirm(152)) return;
      m->DeletePartitionStrategies(partition);
      for (int i = int(node->GetChildCount()) - 1; i >= 0; --i) node->DeleteChildNode(i);
      tree_->Redraw();
      RefreshAndSave();
      break;
    case kCmdRename: {
      if (!entry) return;
      if (!RunDialog(kCmdRename, "rename")) return;
      node->SetName(entry->name);
      tree_->Redraw();
      RefreshAndSave();
      break;
    }
    case kCmdDelete: {
      if (!entry || !Confirm(300)) return;
      const std::wstring name = entry->name;
      m->ReleaseNameSuffix(name);
      node->GetParent()->DeleteChildNode(node);  // before the entry goes
      m->RemoveStrategy(partition, name);
      tree_->Redraw();
      RefreshAndSave();
      break;
    }
    case kCmdStartPartition:
      if (!isPartition || !Confirm(150)) return;
      m->StartPartition(partition);
      ShowCurrentCharts();
      tree_->Redraw();
      RefreshAndSave();
      break;
    case kCmdStopPartition: {
      if (!isPartition || !Confirm(151)) return;
      if (const StrategyManager::Entries* list = m->List(partition))
        for (const auto& e : *list) {
          e->state = kStateStopped;
          if (quant) quant->OperateStrategy(e->id, 'P');
        }
      tree_->Redraw();
      RefreshAndSave();
      break;
    }
    case kCmdBindOne:
    case kCmdBindPartition:
    case kCmdBindAll:
      if (!entry) return;
      if (RunDialog(id, "account binding")) RefreshAndSave();
      break;
    case kCmdUnbindOne:
      if (!entry) return;
      m->ClearStrategyAccounts(partition, entry->name);
      RefreshAndSave();
      break;
    case kCmdUnbindPartition:
      if (!entry) return;
      if (const StrategyManager::Entries* list = m->List(partition))
        for (const auto& e : *list) UnbindEntry(e.get());
      RefreshAndSave();
      break;
    case kCmdUnbindAll:
      if (!entry) return;
      for (const auto& [name, list] : m->Lists())
        for (const auto& e : list) UnbindEntry(e.get());
      RefreshAndSave();
      break;
    case kCmdRunSettings:
      if (!entry || entry->state == kStateRunning) return;
      if (!RunDialog(kCmdRunSettings, "run settings")) return;
      if (quant) m->SetEntryId(entry, quant->ReloadStrategy(entry->id, &entry->config));
      panel_->SaveConfig();
      break;
    default:
      break;
  }
}

}  // namespace quantdesk
