#include "AddStrategyDlg.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "AddContractDlg.h"
#include "CtrlGeometry.h"
#include "Globals.h"
#include "NameDecoder.h"
#include "Painter.h"
#include "ToolbarActions.h"
#include "QuantPalette.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

constexpr float kRow = 25, kGap = 10;

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

bool IsScriptFile(const std::string& name) { return EndsWith(name, ".py") || EndsWith(name, ".so"); }

struct FolderId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId& o) const { return dev == o.dev && ino == o.ino; }
};

void WalkStrategyFolder(const std::string& folder, const std::string& relative, int depth,
                        const std::string& skip, std::vector<FolderId>& chain, std::vector<StrategyFileNode>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    const std::string full = folder + "/" + name;
    struct stat st{};
    if (::stat(full.c_str(), &st) != 0) continue;  // a dangling link
    const std::wstring shown = platform::ToWide(name, platform::kCodePageUtf8);
    if (S_ISREG(st.st_mode)) {
      if (IsScriptFile(name)) out.push_back({shown, name, depth, false});
      continue;
    }
    if (!S_ISDIR(st.st_mode) || name[0] == '.' || name == "__pycache__" || name == skip) continue;
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    out.push_back({shown, rel, depth, true});
    const FolderId id{st.st_dev, st.st_ino};
    if (std::find(chain.begin(), chain.end(), id) != chain.end()) continue;  // a link back up: listed only
    chain.push_back(id);
    WalkStrategyFolder(full, rel, depth + 1, skip, chain, out);
    chain.pop_back();
  }
}

std::wstring PeriodText(char kind, std::int32_t value) {
  if (kind == 'T' && value == 0) return QuantText(75);
  const int unit = kind == 'T' ? 76 : kind == 'M' ? 77 : kind == 'D' ? 78 : 0;
  if (unit == 0 || value == 0) return {};
  return std::to_wstring(value) + QuantText(unit);
}

}  // namespace

std::vector<StrategyFileNode> ListStrategyFiles(const std::string& strategyFolder, const std::wstring& skipFolder) {
  std::vector<StrategyFileNode> out;
  struct stat st{};
  if (::stat(strategyFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return out;
  std::vector<FolderId> chain{{st.st_dev, st.st_ino}};
  const std::string skip = skipFolder.empty() ? std::string("\x01") : platform::FromWide(skipFolder, platform::kCodePageUtf8);
  WalkStrategyFolder(strategyFolder, "", 1, skip, chain, out);
  return out;
}

std::wstring StrategyFileName(const std::string& file) {
  std::size_t cut = std::string::npos;
  if (EndsWith(file, ".py"))
    cut = file.rfind('.');
  else if (EndsWith(file, ".so"))
    cut = file.find('.');
  if (cut == std::string::npos || cut == 0) return {};
  return platform::ToWide(file.substr(0, cut), platform::kCodePageUtf8);
}

std::wstring ContractLabelText(const korvane::BarSeriesSlot& slot) {
  char name[101] = {};
  std::memcpy(name, slot.ContractNo, 100);
  std::wstring shown;
  if (korvane::IClientLink* link = Globals().clientLink) {
    char out[101] = {};
    std::memcpy(out, name, 100);
    if (link->GetContractDisplayName(name, out)) shown = korvane::common::DecodeName(out, 100);
  }
  std::int32_t period = 0;
  std::memcpy(&period, reinterpret_cast<const char*>(&slot) + offsetof(korvane::BarSeriesSlot, KLineSlice),
              sizeof period);
  return shown + L"-" + PeriodText(slot.KLineType, period);
}

// ---- ContractLabel ----

ContractLabel::ContractLabel(ContSettingCtrl* area, std::string key, std::wstring text)
    : area_(area), key_(std::move(key)), text_(std::move(text)) {
  if (text_.size() > 50) text_.resize(50);
}

void ContractLabel::MsgDraw(void* renderTarget) {
  QuantGlobals& g = Globals();
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kRoleContractLabelBack));
  painter.untrimmed = false;
  painter.DrawText(L"\xE649", {w - 25, 0, w, h}, QuantColour(kRoleRemoveGlyph), g.icon14, 2, 2);
  // A long name with a long period (English "-120 min") takes the smaller
  // size rather than being cut.
  platform::gfx::TextFormat* format = g.text13;
  if (g.text12 && korvane::kit::MeasureText(text_.c_str(), g.text13).width > w - 28) format = g.text12;
  painter.DrawText(text_.c_str(), {3, 0, w - 25, h}, QuantColour(kRoleLabelText), format, 0, 2);
}

void ContractLabel::MsgClick(unsigned short, int x, int y) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (float(x) >= w - 25 && float(x) < w && y > 0 && float(y) < h) area_->RemoveLabel(this);
}

// ---- ContSettingCtrl ----

ContSettingCtrl::ContSettingCtrl(AddStrategyDlg* dialog, korvane::StrategyConfig* config)
    : dialog_(dialog), config_(config) {
  add_ = new AddStrategyButton(QuantText(71).c_str(),
                               [dialog](DlgButton* b, DlgButton::Action a) { dialog->OnButton(b, a); });
  AddChild(add_);
}

void ContSettingCtrl::AddLastSlot() {
  removed_.clear();
  if (config_->ContCount == 0 || config_->ContCount > 50) return;
  const korvane::BarSeriesSlot& slot = config_->ContValue[config_->ContCount - 1];
  auto* label = new ContractLabel(this, SlotKey(slot), ContractLabelText(slot));
  AddChild(label);
  labels_.push_back(label);
  if (labels_.size() >= std::size_t(kMaxLabels)) add_->Hide();
  dialog_->Relayout();
  dialog_->Redraw();
}

void ContSettingCtrl::RemoveLabel(ContractLabel* label) {
  auto it = std::find(labels_.begin(), labels_.end(), label);
  if (it == labels_.end()) return;
  labels_.erase(it);
  removed_.clear();
  label->Hide();
  DelChild(label);
  removed_.emplace_back(label);
  // Keep, in order, every series a remaining label stands for.
  const std::uint32_t count = std::min<std::uint32_t>(+config_->ContCount, 50);
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string key = SlotKey(config_->ContValue[i]);
    const bool labelled = std::any_of(labels_.begin(), labels_.end(), [&](ContractLabel* l) { return l->Key() == key; });
    if (!labelled) continue;
    if (kept != i) std::memcpy(&config_->ContValue[kept], &config_->ContValue[i], sizeof config_->ContValue[0]);
    ++kept;
  }
  for (std::uint32_t i = kept; i < count; ++i) std::memset(&config_->ContValue[i], 0, sizeof config_->ContValue[0]);
  config_->ContCount = kept;
  add_->Show();
  dialog_->Relayout();
  dialog_->Redraw();
}

float ContSettingCtrl::Layout() {
  const std::size_t n = labels_.size();
  for (std::size_t i = 0; i < n; ++i) {
    labels_[i]->SetPos(float(i % 3) * 124, float(i / 3) * 29);
    labels_[i]->SetSize(120, kRow);
    labels_[i]->Show();
  }
  add_->SetPos(float(n % 3) * 124, float(n / 3) * 29);
  add_->SetSize(120, kRow);
  if (n < std::size_t(kMaxLabels)) add_->Show();
  const float h = float(n / 3) * 29 + kRow;
  SetSize(370, h);
  return h;
}

void ContSettingCtrl::OnDraw(void* renderTarget, char) {
  TPainter painter(renderTarget);
  DrawDialogLabels(painter, this, {}, nullptr);
}

// ---- AddStrategyCtrl ----

AddStrategyCtrl::AddStrategyCtrl(AddStrategyDlg* dialog, const std::wstring& partition)
    : dialog_(dialog), entry_(NewEntry()) {
  StrategyManager* m = dialog->Manager();
  entry_->config = m->DefaultConfig();
  korvane::StrategyConfig& c = entry_->config;
  c.ContCount = 0;
  std::memset(c.ContValue, 0, sizeof c.ContValue);
  c.SubContCount = 0;
  std::memset(c.SubContNo, 0, sizeof c.SubContNo);
  c.ParamCount = 0;
  std::memset(c.Param, 0, sizeof c.Param);

  partitionList = new ComboBoxCtrl(0, this);
  fileList = new ComboBoxCtrl(1, this);
  accountList = new ComboBoxCtrl(2, this);
  contracts = new ContSettingCtrl(dialog, &c);
  AddChild(partitionList);
  AddChild(contracts);
  AddChild(fileList);
  AddChild(accountList);
  const auto& partitions = m->Partitions();
  for (std::size_t i = 0; i < partitions.size(); ++i) partitionList->SetItem(int(i), partitions[i].c_str(), nullptr);
  auto found = std::find(partitions.begin(), partitions.end(), partition);
  partitionList->selected = partitions.empty() ? -1 : found == partitions.end() ? 0 : int(found - partitions.begin());
  fileList->ownList = false;
  FillAccounts();
  for (ComboBoxCtrl* list : {partitionList, fileList, accountList}) {
    list->backColour = QuantColour(kRoleLightFill);
    list->frameColour = QuantColour(kRoleListFrame);
  }
}

AddStrategyCtrl::~AddStrategyCtrl() {
  if (fileTree) fileTree->SetCallback(nullptr, nullptr);
}

void AddStrategyCtrl::FillAccounts() {
  accountList->ClearItems();
  int i = 0;
  for (const korvane::TUserRecord* user : LoggedInUsers(Globals().clientLink))
    accountList->SetItem(i++, UserNumberText(user).c_str(), const_cast<korvane::TUserRecord*>(user));
  accountList->SetItem(i, L"", nullptr);
  accountList->selected = 0;
  accountList->Redraw();
}

void AddStrategyCtrl::Layout(float w, float h) {
  SetSize(w, h);
  partitionList->SetPos(118, 35);
  partitionList->SetSize(119, kRow);
  contracts->SetPos(118, 70);
  const float area = contracts->Layout();
  const float fileY = 70 + area + kGap, accountY = fileY + kRow + kGap;
  fileList->SetPos(118, fileY);
  fileList->SetSize(119, kRow);
  accountList->SetPos(118, accountY);
  accountList->SetSize(119, kRow);
  for (VLCtrl* c : {static_cast<VLCtrl*>(partitionList), static_cast<VLCtrl*>(contracts),
                    static_cast<VLCtrl*>(fileList), static_cast<VLCtrl*>(accountList)})
    c->Show();
  loginLink = {241, accountY, 360, accountY + kRow};
  // The run-settings link sits at the bottom, below the account row when ten
  // series push that row down.
  const float settingsTop = std::min(std::max(h - 55, accountY + kRow + 3), h - kRow);
  settingsLink = {34, settingsTop, 184, settingsTop + kRow};  // "More settings" needs more than the labels' 80
  labels_ = {{61, {34, 35, 114, 60}},
             {64, {34, 70, 114, 95}},
             {65, {34, fileY, 114, fileY + kRow}},
             {66, {34, accountY, 114, accountY + kRow}}};
}

void AddStrategyCtrl::OnDraw(void* renderTarget, char) {
  QuantGlobals& g = Globals();
  TPainter painter(renderTarget);
  DrawDialogLabels(painter, this, labels_, g.text13);
  painter.DrawText(QuantText(67).c_str(), loginLink, QuantColour(kRoleLinkText), g.text13, 0, 2);
  painter.DrawText(QuantText(68).c_str(), settingsLink, QuantColour(kRoleLinkText), g.text13, 0, 1);
}

void AddStrategyCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & 2) return;
  if (PointInRect(loginLink, x, y)) {
    if (korvane::IMainShellApi* shell = Globals().mainShell)
      shell->SendCommand(SenderIdentity(), "QuantDesk", "ShowLoginDesk", "");
    FillAccounts();
  } else if (PointInRect(settingsLink, x, y)) {
    OpenRunSettingsDlg(dialog_, &entry_->config, entry_->modulePath);
  }
}

void AddStrategyCtrl::OnDropDown(int controlId) {
  if (controlId != 1) return;
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  VLForm* form = GetOwnerForm();
  if (!funcs || !form) return;
  if (fileTree) fileTree->SetCallback(nullptr, nullptr);
  fileTree = funcs->CreateTradeSelContract(form, 1);
  if (!fileTree) return;
  const std::string folder = dialog_->Manager()->InstallFolder() + "/Zudev/Strategy";
  for (const StrategyFileNode& node : ListStrategyFiles(folder, QuantText(310)))
    fileTree->AddNode(node.text.c_str(), node.data.c_str(), node.level, false);
  fileTree->EndTree();
  fileTree->SetCallback(this, &AddStrategyCtrl::OnFileTreeEvent);
  const POINT at = ScreenBelow(fileList);
  fileTree->ShowAt(at.x, at.y);
}

void AddStrategyCtrl::OnFileTreeEvent(void* context, korvane::ITradeSelContract* tree, int event, bool* hide) {
  auto* self = static_cast<AddStrategyCtrl*>(context);
  if (!self || !tree) return;
  if (event == 9) {
    char node[101] = {}, parent[101] = {};
    if (!tree->GetSelectedNode(node, sizeof node, nullptr)) return;
    const bool hasParent = tree->GetSelectedParent(parent, sizeof parent);
    const std::wstring name = StrategyFileName(node);
    if (name.empty()) return;  // a folder or another file
    const std::string path = hasParent && parent[0] ? std::string(parent) + "/" + node : std::string(node);
    const std::string file = self->dialog_->Manager()->InstallFolder() + "/Zudev/Strategy/" + path;
    const std::wstring full = platform::ToWide(file, platform::kCodePageUtf8);
    // Node data holds 100 bytes and the entry 1023 characters: a cut path
    // would name another file, so the choice is refused.
    struct stat st{};
    if (full.size() > std::size_t(kModulePathChars) || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      LogLine("QuantDesk: the strategy file is not chosen, its path does not fit: %s", path.c_str());
      return;
    }
    self->fileList->ClearItems();
    self->fileList->SetItem(0, name.c_str(), nullptr);
    self->fileList->selected = 0;
    self->fileList->Redraw();
    SetEntryModulePath(*self->entry_, full);
    // Its parameters now: OK may be pressed before the tree's close comes.
    self->dialog_->Manager()->FetchStrategyParams(self->entry_->modulePath, &self->entry_->config);
    if (hide) *hide = true;
  } else if (event == 10) {
    if (self->fileTree == tree) self->fileTree = nullptr;  // the window closes itself
    // The keyboard back to the dialog (a desktop without a window manager
    // gives it to no window when the tree goes).
    if (self->dialog_->IsShow()) self->dialog_->ShowTop(1, nullptr);
    if (self->entry_ && self->entry_->modulePath[0])
      self->dialog_->Manager()->FetchStrategyParams(self->entry_->modulePath, &self->entry_->config);
  }
}

std::wstring AddStrategyCtrl::BaseName() const {
  std::wstring name;
  const korvane::StrategyConfig& c = entry_->config;
  if (c.ContCount > 0 && c.ContCount <= 50) name = ContractLabelText(c.ContValue[0]) + L"-";
  const int i = fileList->selected;
  if (i >= 0 && std::size_t(i) < fileList->Items().size()) name += fileList->Items()[std::size_t(i)].text;
  return name;
}

// ---- AddStrategyDlg ----

AddStrategyDlg::AddStrategyDlg(VLForm* owner, StrategyManager* manager, const std::wstring& partition)
    : BaseDlg(owner), manager_(manager), partition_(partition) {
  width = 502;
  height = 376;
  if (TitleBar()) {
    TitleBar()->icon = 0xE604;
    TitleBar()->SetTitle(QuantText(28).c_str());
  }
}

AddStrategyDlg::~AddStrategyDlg() {
  if (picker_) {
    picker_->Detach();
    picker_->Close();
  }
}

void AddStrategyDlg::InitCtrls() {
  auto handler = [this](DlgButton* b, DlgButton::Action a) { OnButton(b, a); };
  if (!content_) {
    content_ = new AddStrategyCtrl(this, partition_);
    ok_ = new AddStrategyButton(QuantText(62).c_str(), handler);
    cancel_ = new AddStrategyButton(QuantText(63).c_str(), handler);
    start_ = new QCheckBoxCtrl();
    AddInline(content_);
    AddInline(start_);
    AddInline(ok_);
    AddInline(cancel_);
  }
  const float W = float(width), H = float(height);
  content_->SetPos(1, 30);
  content_->Layout(W - 1.5f, 280);
  content_->Show();
  start_->SetPos(30, H - 65);
  start_->SetSize(280, 27);
  start_->boxSize = 16;
  start_->SetBackColor(QuantColour(kRoleDialogBack), VC_STATUS_ALL);
  start_->SetTextColor(QuantColour(kRoleLabelText), VC_STATUS_ALL);
  start_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  start_->SetText(QuantText(301).c_str());
  start_->SetChecked(manager_->RunOnAdd() ? 1 : 0);
  start_->Show();
  cancel_->Place(W - 95, H - 65);
  ok_->Place(317, H - 65);
  ok_->Show();
  cancel_->Show();
  Show();
  ok_->SetFocus();
}

void AddStrategyDlg::OpenPicker() {
  if (picker_ || content_->contracts->Labels().size() >= std::size_t(ContSettingCtrl::kMaxLabels)) return;
  AddStrategyButton* add = content_->contracts->AddButton();
  float fx = 0, fy = 0;
  add->GetFormPos(fx, fy);
  int sx = 0, sy = 0;
  GetPos(sx, sy);
  picker_ = new AddContractDlg(this, &content_->Entry().config, this, &AddStrategyDlg::OnPicked);
  picker_->ShowAt(sx + int(fx) + 120, sy + int(fy) + 25);
}

void AddStrategyDlg::OnPicked(void* owner, int flag) {
  auto* self = static_cast<AddStrategyDlg*>(owner);
  self->picker_ = nullptr;  // the picker ends itself after this call
  if (flag == 0) self->content_->contracts->AddLastSlot();
}

bool AddStrategyDlg::Accept() {
  StrategyEntry& entry = content_->Entry();
  korvane::StrategyConfig& c = entry.config;
  const int i = content_->accountList->selected;
  const auto& accounts = content_->accountList->Items();
  const auto* user = i >= 0 && std::size_t(i) < accounts.size()
                         ? static_cast<const korvane::TUserRecord*>(accounts[std::size_t(i)].data)
                         : nullptr;
  std::memset(c.UserNo[0], 0, sizeof c.UserNo[0]);
  std::memset(c.Sign[0], 0, sizeof c.Sign[0]);
  if (user) {
    std::memcpy(c.UserNo[0], user->User, sizeof c.UserNo[0] - 1);
    std::memcpy(c.Sign[0], user->Sign, sizeof c.Sign[0] - 1);
  }
  // Without a script nothing is added, and no name number is taken.
  if (entry.modulePath[0] == 0) {
    ShowDialogMessage(this, 147);
    return false;
  }
  SetEntryName(entry, AllocStrategyName(*manager_, content_->BaseName()));
  const int p = content_->partitionList->selected;
  const auto& partitions = content_->partitionList->Items();
  const std::wstring partition = p >= 0 && std::size_t(p) < partitions.size() ? partitions[std::size_t(p)].text : partition_;
  manager_->AddStrategy(partition, content_->TakeEntry(), start_->GetChecked() != 0);
  return true;
}

void AddStrategyDlg::OnButton(DlgButton* button, DlgButton::Action action) {
  if (action == DlgButton::kEscape || button == cancel_) {
    EndDialog(1);
  } else if (button == ok_) {
    if (Accept()) EndDialog(0);
  } else if (button == content_->contracts->AddButton()) {
    OpenPicker();
  }
}

}  // namespace quantdesk
