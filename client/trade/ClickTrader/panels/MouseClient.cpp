/*
 * Runs the click-order window, where a tree picks one page out of a stack of child controls that
 * share the same place. Tree nodes carry their page as a pointer, and several of them share the
 * order panel and differ only in their text, which selects the panel's kind. SwitchPage changes
 * the visible page, the list and the overlay together. Notices about the window, rights and theme
 * come in through OnUserMsg, while account choices, commands and parameter records come through
 * OnMessage. The saved layout in the mouse configuration decides what MsgSize shows, so code that
 * changes the reduced form or the tree sets the flag first and lays out afterwards.
 */
#include "MouseClient.h"

#include "LoginInfoDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BatchOrderCfg.h"
#include "Choosers.h"
#include "CloudSpdOrder.h"
#include "CloudStrategicView.h"
#include "ConditionSheet.h"
#include "DefLot.h"
#include "DisplayList.h"
#include "Edits.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "Helpers.h"
#include "KitText.h"
#include "LoginInfoDetail.h"
#include "HoldView.h"
#include "LinkText.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "OptionSet.h"
#include "OverSet.h"
#include "PageKit.h"
#include "Painter.h"
#include "PriceSeekSet.h"
#include "RiskSet.h"
#include "StopLoss.h"
#include "StrategyPanels.h"
#include "Theme.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"

namespace clicktrader {

namespace {

// MsgSize starts the pages at 160, which leaves 10 beside the tree. The tree toggle widens and
// narrows the frame by the same 150.
constexpr float kTreeWidth = 150;
// Order pages keep this fixed width, and the list gets what is left to their right.
constexpr float kPanelWidth = 330;
constexpr std::uint16_t kTreeToggle = 0xE658;
constexpr unsigned kMsgPageRethemed = 3025;

std::wstring ClientText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// The longest value, -2147483648, takes 11 characters and a zero, so 16 is enough.
std::wstring ClientIntText(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return platform::ToWide(text);
}

// The left and top edges belong to the area, the right and bottom edges do not.
bool InClientArea(const D2D_RECT_F& r, int x, int y) {
  return static_cast<float>(x) >= r.left && static_cast<float>(x) < r.right && static_cast<float>(y) >= r.top &&
         static_cast<float>(y) < r.bottom;
}

std::wstring NodeText(VCTreeNode* node) {
  if (node == nullptr) return {};
  wchar_t text[128] = {};
  node->GetName(text, 128);
  return text;
}

int ClientSkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

// The kind the order panel takes for a node text; -1 leaves the kind.
int KindOfText(const std::wstring& text) {
  // Pairs of a SelfDefine number and a kind: a node that reads text 133 selects kind 3.
  static constexpr int kTexts[6][2] = {{116, 0}, {130, 2}, {131, 1}, {132, 4}, {133, 3}, {136, 5}};
  for (const auto& [n, kind] : kTexts)
    if (text == ClientText(n)) return kind;
  return -1;
}

// Hides a new page and returns it with its own type, so creating, hiding and storing fit in one
// statement. AttachPage does not hide what it is given.
template <class Page>
Page* Hidden(Page* page) {
  page->Hide();
  return page;
}

}  // namespace

// The rights are applied at the end because ApplyRights uses the pages and the list that
// BuildPages creates.
TMouseClient::TMouseClient(VLForm* owner) : TClient(kClientOrderWindow), owner_(owner) {
  treeShown_ = GetMouseConfig().layout.expand;
  BuildPages();
  OnUserMsg(kMsgRightsChanged, std::int64_t{0}, std::int64_t{0});
}

// Foreign pages are taken out before the base class destructor runs, so they do not go down with
// this window's children.
TMouseClient::~TMouseClient() {
  // Pages other plug-ins handed in stay theirs.
  for (const Page& page : pages_)
    if (page.foreign) DelChild(page.ctrl);
  // Cleared only if it is still this window's user; one that was set elsewhere in the meantime
  // stays.
  if (GetMouseLogic().currentUser == userRecord_) GetMouseLogic().currentUser = nullptr;
}

// ---- Building ----------------------------------------------------------------------------

bool TMouseClient::AttachPage(VLCtrl* page, bool orderPage) {
  // A page enters pages_ only once it is a child, and MsgSize relies on that when it places every
  // entry.
  if (!AddChild(page)) {
    LogLine("the click-order window has no room for another page; the page is not added");
    return false;
  }
  pages_.push_back({page, orderPage, false});
  return true;
}

// The order matters: BuildTree stores pointers to the pages in its nodes, so they have to exist
// first, and overlay_ comes last, so nothing called before that may use RefreshOverlay.
void TMouseClient::BuildPages() {
  order_ = new TClientOrderPanel(0);
  AttachPage(order_, true);
  current_ = order_;
  // The list is not entered in pages_, because MsgSize places it by its own rule beside the order
  // page.
  list_ = new TDisplayList();
  AddChild(list_);
  cloudSpread_ = Hidden(new TCloudSpdOrder());
  AttachPage(cloudSpread_, false);
  cloudStrategy_ = Hidden(new TCloudStrategicView(owner_));
  AttachPage(cloudStrategy_, false);
  option_ = Hidden(new TOptionSet());
  defLot_ = Hidden(new TDefLot());
  over_ = Hidden(new TOverSet());
  priceSeek_ = Hidden(new TPriceSeekSet());
  stopLoss_ = Hidden(new TStopLoss());
  condition_ = Hidden(new TConditionSheet());
  batch_ = Hidden(new TBatchOrderCfg());
  risk_ = Hidden(new TRiskSet());
  for (VLCtrl* page : std::initializer_list<VLCtrl*>{option_, defLot_, over_, priceSeek_, stopLoss_, condition_,
                                                     batch_, risk_})
    AttachPage(page, false);
  loginDetails_ = Hidden(new TLoginInfoDetail());
  loginDetails_->SetBackColor(PageTheme(PageBack));
  AttachPage(loginDetails_, false);

  tree_ = new TTreeCtrl();
  tree_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  tree_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  tree_->SetSelBackColor(Theme(AccentColor));
  tree_->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  tree_->SetSelTextColor(Theme(WhiteColor));
  tree_->SetScrollBarBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  tree_->SetScrollBarForeColor({0.8745f, 0.8745f, 0.8745f, 1}, VC_STATUS_ALL);
  tree_->SetRowHeight(24);
  tree_->SetFrameWeight(0);
  AddChild(tree_);
  BuildTree();
  tree_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TMouseClient::OnTreeClick));
  // Matches the node that BuildTree selects first: text 116, kind 0.
  order_->SetKind(0, ClientText(116));
  order_->Layout();
  overlay_ = new TDisableView();
  overlay_->SetEnabled(0);
  overlay_->Hide();
  AddChild(overlay_);
}

// Gives null for a missing root or an index out of range, so callers test the result. The count is
// cast to int so that the comparison stays a signed one.
VCTreeNode* TMouseClient::Group(int group) const {
  VCTreeNode* root = tree_->GetRootNode();
  return root != nullptr && group >= 0 && group < static_cast<int>(root->GetChildCount()) ? root->GetChild(group)
                                                                                        : nullptr;
}

// The page pointer becomes the node's data, which OnTreeClick casts back. If the group does not
// exist no node is made.
void TMouseClient::AppendNode(int group, const std::wstring& text, VLCtrl* page) {
  VCTreeNode* parent = Group(group);
  if (parent == nullptr) return;
  parent->InsertChildNode(static_cast<int>(parent->GetChildCount()), text.c_str(), page, 0, nullptr);
}

// The three groups must be inserted in this order, because other methods address them by index: 0
// for order pages, 1 for cloud pages, 2 for settings.
void TMouseClient::BuildTree() {
  VCTreeNode* root = tree_->GetRootNode();
  root->InsertChildNode(0, ClientText(115).c_str(), nullptr, 0, nullptr);
  // Starts with the text for a login that is not a cloud one; RefreshCloudGroupText swaps it later
  // through cloudGroup_.
  root->InsertChildNode(1, (ClientText(185) + L"(" + ClientText(220) + L")").c_str(), nullptr, 0, nullptr);
  root->InsertChildNode(2, ClientText(117).c_str(), nullptr, 0, nullptr);
  cloudGroup_ = Group(1);
  // Three nodes, one page: a click tells them apart by their text. RefreshOverseasNodes adds two
  // more after the last of them when the login calls for it.
  for (int n : {116, 133, 132}) AppendNode(0, ClientText(n), order_);
  // Panels that were handed in before this window existed. One without a control, without a name
  // or with a name over 100 characters is passed over.
  for (const auto& [name, panel] : GetMouseLogic().PendingPanels()) {
    VLCtrl* ctrl = panel != nullptr ? panel->GetPanelCtrl() : nullptr;
    const std::wstring wide = platform::ToWide(name);
    if (ctrl == nullptr || wide.empty() || wide.size() > 100) continue;
    if (!AddChild(ctrl)) {
      LogLine("the click-order window has no room for the order page of another plug-in");
      continue;
    }
    ctrl->Hide();
    // The second flag marks the page as an order page, the third as foreign, so that the
    // destructor gives it back.
    pages_.push_back({ctrl, true, true});
    // This count decides how many page messages are posted after a change of colours.
    ++registeredPages_;
    AppendNode(0, wide, ctrl);
  }
  AppendNode(1, ClientText(186), cloudSpread_);
  AppendNode(1, ClientText(327), cloudStrategy_);
  const std::pair<int, VLCtrl*> settings[] = {{118, option_},    {119, defLot_},    {120, over_},
                                              {121, priceSeek_}, {122, stopLoss_},  {123, condition_},
                                              {161, batch_},     {162, risk_}};
  for (const auto& [n, page] : settings) AppendNode(2, ClientText(n), page);
  for (const auto& [name, page] : GetMouseLogic().PendingPages()) {
    const std::wstring wide = platform::ToWide(name);
    if (page == nullptr || wide.empty() || wide.size() > 100) continue;
    if (!AddChild(page)) {
      LogLine("the click-order window has no room for the settings page of another plug-in");
      continue;
    }
    page->Hide();
    pages_.push_back({page, false, true});
    ++registeredPages_;
    AppendNode(2, wide, page);
  }
  // Expanding waits until the nodes of all three groups are in place.
  for (int group = 0; group < 3; ++group)
    if (VCTreeNode* node = Group(group)) node->Expand();
  if (VCTreeNode* first = Group(0) != nullptr ? Group(0)->GetChild(0) : nullptr) first->SetSelected(1, 0);
  MouseLayout& layout = GetMouseConfig().layout;
  // Gives ToggleCompact a page to return to even if no node has been clicked yet.
  layout.compactControl = order_;
  const std::wstring name = ClientText(116).substr(0, 100);
  // Cleared first, as the copy below writes no closing zero. The array has to be longer than the
  // 100 characters that can be copied.
  std::fill(std::begin(layout.compactText), std::end(layout.compactText), L'\0');
  std::copy(name.begin(), name.end(), layout.compactText);
}

// Adds a page that arrives while the window is already up. False means that it was not taken and
// still belongs to the caller.
bool TMouseClient::AddSettingsPage(const std::wstring& name, VLCtrl* page) {
  if (name.empty() || page == nullptr) return false;
  if (!AddChild(page)) {
    LogLine("the click-order window has no room for another settings page; it is not added");
    return false;
  }
  float x = 0, y = 0, w = 0, h = 0;
  // The page takes over the place and size of option_, so it fits at once without waiting for the
  // next resize.
  option_->GetPos(x, y);
  option_->GetSize(w, h);
  page->SetPos(x, y);
  SizeControl(page, w, h);
  page->Hide();
  pages_.push_back({page, false, true});
  ++registeredPages_;
  AppendNode(2, name, page);
  tree_->RedrawLater();
  return true;
}

// Like AddSettingsPage, but measured from order_ and flagged as an order page, so that SwitchPage
// keeps the list visible beside it.
bool TMouseClient::AddOrderPage(const std::wstring& name, VLCtrl* page) {
  if (name.empty() || page == nullptr) return false;
  if (!AddChild(page)) {
    LogLine("the click-order window has no room for another order page; it is not added");
    return false;
  }
  float x = 0, y = 0, w = 0, h = 0;
  order_->GetPos(x, y);
  order_->GetSize(w, h);
  page->SetPos(x, y);
  SizeControl(page, w, h);
  page->Hide();
  pages_.push_back({page, true, true});
  ++registeredPages_;
  // Order pages handed in once the window exists join the last group, as settings pages do.
  AppendNode(2, name, page);
  tree_->RedrawLater();
  return true;
}

// An unknown group gives an empty result.
std::vector<std::wstring> TMouseClient::GroupTexts(int group) const {
  std::vector<std::wstring> texts;
  VCTreeNode* parent = Group(group);
  if (parent == nullptr) return texts;
  for (unsigned i = 0; i < parent->GetChildCount(); ++i) texts.push_back(NodeText(parent->GetChild(static_cast<int>(i))));
  return texts;
}

std::wstring TMouseClient::GroupText(int group) const { return NodeText(Group(group)); }

// ---- Pages -------------------------------------------------------------------------------

bool TMouseClient::IsOrderPage(const VLCtrl* page) const {
  return std::any_of(pages_.begin(), pages_.end(), [page](const Page& p) { return p.ctrl == page && p.orderPage; });
}

void TMouseClient::SwitchPage(VLCtrl* page, const std::wstring& text) {
  if (page == nullptr) return;
  // The old page is hidden while current_ still points to it.
  if (current_ != nullptr && current_ != page) ShowControl(current_, false);
  current_ = page;
  if (IsOrderPage(page)) {
    list_->Show();
    // Only the built-in order panel has kinds. For a foreign order page, or a text that matches no
    // kind, the panel is left as it is.
    const int kind = page == order_ ? KindOfText(text) : -1;
    if (kind >= 0) order_->SetKind(kind, text);
  } else {
    list_->Hide();
  }
  ShowControl(page, true);
  // Comes after current_ has changed and the page is shown, as the overlay follows the current
  // page.
  RefreshOverlay();
  RedrawLater();
}

void TMouseClient::OnTreeClick(void*, unsigned short, int x, int y) {
  int row = 0, part = 0;
  VCTreeNode* node = tree_->HitTest(x, y, row, part);
  auto* page = node != nullptr ? static_cast<VLCtrl*>(node->GetData()) : nullptr;
  // Group headings carry no page, so a click on one ends here and the current page stays.
  if (page == nullptr) return;
  // The text is needed only where it selects a kind; a settings page leaves it empty.
  const std::wstring text = IsOrderPage(page) ? NodeText(node) : std::wstring();
  MouseLayout& layout = GetMouseConfig().layout;
  // Remembers the choice so that leaving the reduced form can bring the same page and kind back.
  layout.compactControl = page;
  std::fill(std::begin(layout.compactText), std::end(layout.compactText), L'\0');
  const std::wstring kept = text.substr(0, 100);
  std::copy(kept.begin(), kept.end(), layout.compactText);
  SwitchPage(page, text);
}

// Goes through the tree's own mouse messages, so the result is the same as a real click. Only rows
// in the tree's current view are searched, and group headings are skipped because they have no
// page.
bool TMouseClient::ClickNode(const std::wstring& text) {
  for (unsigned row = 0; row < tree_->GetViewCount(); ++row) {
    VCTreeNode* node = tree_->GetViewNode(static_cast<int>(row));
    if (node == nullptr || node->GetData() == nullptr || NodeText(node) != text) continue;
    const float rowHeight = tree_->GetRowHeight();
    // The middle of the row, counted from the first visible one: row 5 with top row 2 and a height
    // of 24 gives 3 * 24 + 12 = 84.
    const int y = static_cast<int>((static_cast<float>(row) - static_cast<float>(tree_->GetTopRow())) * rowHeight +
                                   rowHeight / 2);
    tree_->DoMsgMouseDown(1, 40, y);
    tree_->DoMsgMouseUp(1, 40, y);
    tree_->DoMsgClick(1, 40, y);
    return true;
  }
  return false;
}

// Lays the overlay exactly over the current page while that page is disabled. It must run again
// whenever the page, its size or its enabled state changes, which is why SwitchPage, MsgSize and
// the rights message call it.
void TMouseClient::RefreshOverlay() {
  auto* page = dynamic_cast<VCBaseCtrl*>(current_);
  if (page != nullptr && page->GetEnabled() == 0) {
    float x = 0, y = 0, w = 0, h = 0;
    page->GetPos(x, y);
    page->GetSize(w, h);
    overlay_->SetPos(x, y);
    overlay_->SetSize(w, h);
    overlay_->Show();
  } else {
    overlay_->Hide();
  }
}

void TMouseClient::RefreshCloudGroupText() {
  // The record is looked up anew, since the login behind the stored one may have changed. Without
  // a login the group is named as not cloud.
  const korvane::TUserRecord* fresh = FreshUser(userRecord_);
  const bool cloud = fresh != nullptr && fresh->Login != nullptr && fresh->Login->IsCloud == 1;
  if (cloudGroup_ != nullptr) cloudGroup_->SetName((ClientText(185) + L"(" + ClientText(cloud ? 219 : 220) + L")").c_str());
  tree_->RedrawLater();
}

// Brings the two extra nodes in line with the login. It can be called again at will: it inserts
// only when they are absent and deletes only when they are present.
void TMouseClient::RefreshOverseasNodes() {
  VCTreeNode* group = Group(0);
  if (group == nullptr) return;
  const bool wanted = IsOverseasLogin(FreshUser(userRecord_));
  const std::wstring after = ClientText(132), iceberg = ClientText(130), shadow = ClientText(131);
  int at = -1;
  bool present = false;
  for (unsigned i = 0; i < group->GetChildCount(); ++i) {
    const std::wstring text = NodeText(group->GetChild(static_cast<int>(i)));
    // Keeps the first match, so that a plug-in page further down with the same name does not move
    // the place.
    if (text == after && at < 0) at = static_cast<int>(i);
    if (text == iceberg) present = true;
  }
  if (wanted && !present && at >= 0) {
    // With the nodes 116, 133 and 132 the last one is at index 2, so the new ones go to 3 and 4.
    // If that node is missing, nothing is inserted.
    group->InsertChildNode(at + 1, iceberg.c_str(), order_, 0, nullptr);
    group->InsertChildNode(at + 2, shadow.c_str(), order_, 0, nullptr);
  } else if (!wanted && present) {
    // Runs from the end, as a deletion shifts the nodes behind it and would make a forward loop
    // skip one.
    for (int i = static_cast<int>(group->GetChildCount()) - 1; i >= 0; --i) {
      const std::wstring text = NodeText(group->GetChild(i));
      if (text == iceberg || text == shadow) group->DeleteChildNode(i);
    }
  }
  tree_->RedrawLater();
}

// Bit 0x01 stands for conditions, 0x02 for stops and 0x10 for the batch page. Conditions and stops
// govern both a settings page and a tab of the list. Without a ClientLink the rights are 0 and all
// of these are disabled. The overlay is not updated here, so the caller has to do it.
void TMouseClient::ApplyRights() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  const std::uint32_t rights = link != nullptr ? link->GetFunctionRights() : 0;
  stopLoss_->SetEnabled((rights & 0x02) != 0 ? 1 : 0);
  condition_->SetEnabled((rights & 0x01) != 0 ? 1 : 0);
  batch_->SetEnabled((rights & 0x10) != 0 ? 1 : 0);
  list_->SetTabEnabled(TDisplayList::kTabConditions, (rights & 0x01) != 0);
  list_->SetTabEnabled(TDisplayList::kTabStops, (rights & 0x02) != 0);
}

void TMouseClient::ApplyTheme() {
  tree_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  tree_->SetSelBackColor(Theme(AccentColor));
  tree_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  tree_->SetSelTextColor(Theme(WhiteColor));
  tree_->SetScrollBarBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  tree_->SetScrollBarForeColor(ClientSkinId() == 2 ? D3DCOLORVALUE{0.2314f, 0.2353f, 0.2745f, 1}
                                             : D3DCOLORVALUE{0.8471f, 0.8471f, 0.8471f, 1},
                               VC_STATUS_ALL);
  // The frame can be absent, and then only the window's own controls are coloured.
  if (korvane::IBaseFrm* frame = GetFrame()) {
    const D3DCOLORVALUE& back = PageTheme(PageBack);
    const float rgba[4] = {back.r, back.g, back.b, back.a};
    frame->SetBackColor(rgba);
  }
  loginDetails_->SetBackColor(PageTheme(PageBack));
  list_->ApplyTheme();
  option_->ApplySkin();
  priceSeek_->ApplySkin();
  condition_->ApplySkin();
  defLot_->ApplySkin();
  over_->ApplySkin();
  batch_->ApplySkin();
  stopLoss_->ApplySkin();
  order_->ApplyTheme();
  risk_->ApplySkin();
  // The strategy page may have no order panel, so it is checked before use.
  if (cloudStrategy_->Order() != nullptr) cloudStrategy_->Order()->ApplyTheme();
  RedrawLater();
}

// ---- The current login -------------------------------------------------------------------

void TMouseClient::NewLogin(const TAccountChoice* choice) {
  const korvane::TUserRecord* user = choice != nullptr ? choice->user : nullptr;
  order_->SetUser(choice);
  list_->SetAccount(choice);
  for (TParamSet* page : std::initializer_list<TParamSet*>{defLot_, over_, priceSeek_, stopLoss_}) page->user = user;
  batch_->Reload();
  loginDetails_->SetAccount(choice);
  loginDetails_->RedrawLater();
  filter_ = AccountFilter(choice);
  cloudSpread_->SetAccount(choice);
  PassFilterToView(filter_, cloudSpread_->View(1), true);
  PassFilterToView(filter_, cloudSpread_->View(2), true);
  if (TStrategicOrder* strategy = cloudStrategy_->Order()) strategy->SetAccount(choice);
  PassFilterToView(filter_, cloudStrategy_->View(), true);
  // Set before the group text and the overseas nodes are refreshed, because both read userRecord_.
  userRecord_ = user;
  GetMouseLogic().currentUser = user;
  RefreshCloudGroupText();
  const korvane::TUserRecord* fresh = FreshUser(user);
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // The money query is sent only for an account that has a login.
  if (fresh != nullptr && fresh->Login != nullptr && link != nullptr) {
    char number[22] = {}, sign[22] = {};
    std::copy_n(fresh->User, strnlen(fresh->User, sizeof fresh->User), number);
    std::copy_n(fresh->Sign, strnlen(fresh->Sign, sizeof fresh->Sign), sign);
    link->QryMoney(number, sign, "");
  }
  RefreshOverseasNodes();
}

void TMouseClient::ShowPriceSeekParam(std::int64_t pageId, const void* record) {
  if (record == nullptr) return;
  if (pageId == priceSeek_->PageId()) {
    priceSeek_->ShowParam(record);
    return;
  }
  // Another plug-in's page, while it is still registered; an unknown id is dropped.
  if (auto* page = dynamic_cast<TPriceSeekSet*>(GetMouseLogic().PriceSeekPage(pageId))) page->ShowParam(record);
}

// Runs when the window is hidden and again at shutdown, so that edits on these four pages are not
// lost.
void TMouseClient::SavePendingPages() {
  option_->Save();
  priceSeek_->SaveSeekTime();
  stopLoss_->SaveGlobals();
  condition_->Save();
}

// Byte 50 of block 0 switches the automatic query. When it is off, the query box appears on tab 2
// of the positions page; when it is on, the box stays hidden and the query is sent once.
void TMouseClient::AutoQueryCombined() {
  THoldView* hold = list_->HoldPage();
  const bool autoQuery = Byte(GetMouseConfig().GetBlock0(), 50) != 0;
  if (hold->TabIndex() == 2 && !autoQuery) {
    hold->QueryBox()->Show();
    return;
  }
  hold->QueryBox()->Hide();
  if (autoQuery && !hold->queryDone) {
    // Set before the call, so that a message arriving during the query cannot start a second one.
    hold->queryDone = true;
    hold->QueryCombinedPositions();
  }
}

// ---- Reduced form and folding ------------------------------------------------------------

void TMouseClient::ApplyCompactSize() {
  korvane::IBaseFrm* frame = GetFrame();
  if (frame == nullptr) return;
  MouseLayout& layout = GetMouseConfig().layout;
  // The flag stays up across all the size changes, and one Relayout follows at the end. The
  // missing frame is handled before this line, so no path leaves the flag set.
  list_->resizing = true;
  if (layout.compact) {
    int height = order_->stockRow ? 226 : 206;
    // The window's usual minimum is larger than the reduced form.
    frame->SetMinSize(344, height);
    frame->SetSize(344, height);
    // The reduced size leaves the message list no room under the order
    // buttons, and a refusal's reason must be read there: the window grows
    // by what the panel lacks and keeps the rest of its layout.
    float w = 0, h = 0;
    GetSize(w, h);
    // The shortfall is rounded up: if the client area is 180 high and the panel needs 200.4, the
    // frame grows by 21, from 206 to 227.
    const int lack = static_cast<int>(std::ceil(order_->CompactHeight() - h));
    if (h > 0 && lack > 0) {
      height += lack;
      frame->SetMinSize(344, height);
      frame->SetSize(344, height);
    }
  } else if (layout.savedWidth > 0 && layout.savedHeight > 0) {
    // The old size returns before the larger minimum does. With no saved size the frame is left
    // alone.
    frame->SetSize(layout.savedWidth, layout.savedHeight);
    frame->SetMinSize(495, 242);
  }
  list_->resizing = false;
  list_->Relayout();
}

void TMouseClient::ToggleCompact() {
  MouseLayout& layout = GetMouseConfig().layout;
  layout.compact = !layout.compact;
  order_->SetCompact(layout.compact);
  if (layout.compact) {
    // The full size has to be stored here, before ApplyCompactSize shrinks the frame.
    if (korvane::IBaseFrm* frame = GetFrame()) frame->GetSize(&layout.savedWidth, &layout.savedHeight);
    SwitchPage(order_, ClientText(116));
  } else {
    VLCtrl* page = layout.compactControl != nullptr ? layout.compactControl : order_;
    SwitchPage(page, layout.compactText);
  }
  ApplyCompactSize();
  float w = 0, h = 0;
  GetSize(w, h);
  // Laid out by hand, because the changed flag alters the layout even when there is no frame to
  // resize.
  MsgSize(w, h);
  RedrawLater();
}

// Folds the list away or brings it back by changing the frame's width. With a frame of 900 and a
// list of 400, hiding stores 400 and leaves 500, and showing returns to 900.
void TMouseClient::ShowListPart(bool shown) {
  korvane::IBaseFrm* frame = GetFrame();
  if (frame == nullptr) return;
  MouseLayout& layout = GetMouseConfig().layout;
  int w = 0, h = 0;
  frame->GetSize(&w, &h);
  // The new state first: the layout the resize runs keeps RightSize only
  // while the list is out.
  layout.expandRight = shown;
  if (shown) {
    frame->SetSize(w + layout.rightSize, h);
  } else {
    float lw = 0, lh = 0;
    list_->GetSize(lw, lh);
    layout.rightSize = static_cast<int>(lw);
    frame->SetSize(w - layout.rightSize, h);
  }
}

// ---- Messages ----------------------------------------------------------------------------

void TMouseClient::OnUserMsg(unsigned int msg, std::int64_t w, std::int64_t l) {
  switch (msg) {
    case korvane::kFrameMsgClose:
      // The frame is going: the client leaves it and frees itself.
      if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
      // The object is gone after this line, so the method returns at once, and whoever sent the
      // message must not use the client again.
      delete this;
      return;
    case kMsgLoginChanged:
      RefreshCloudGroupText();
      list_->SetCloudMarks();
      break;
    case kMsgThemeChanged:
      ApplyTheme();
      break;
    case kMsgShownForPlugin:
      // From a settings page the window goes back to the plain order panel. If an order page is
      // already up, the conditions tab of the list is selected instead.
      if (!IsOrderPage(current_)) {
        if (current_ != nullptr) current_->Hide();
        list_->Show();
        current_ = order_;
        order_->SetKind(0, ClientText(116));
        order_->Show();
        RefreshOverlay();
        RedrawLater();
      } else {
        list_->SelectTab(TDisplayList::kTabConditions);
      }
      break;
    case kMsgBlock0Changed: {
      const korvane::TUserRecord* fresh = FreshUser(userRecord_);
      // True only for a login of user type t that does not run through a listed gateway. The null
      // checks stand before the access to Login.
      const bool dFlag = fresh != nullptr && !IsListedGatewayLogin(fresh) && fresh->Login != nullptr &&
                         fresh->Login->UserType == 't';
      if (TOptionTypeView* chooser = order_->OptionChooser()) chooser->SetDescriptor(order_->priceFormat, dFlag);
      order_->RefreshButtonPrices();
      order_->Layout();
      // The switch for the automatic query lies in block 0 too, so it is looked at again.
      AutoQueryCombined();
      break;
    }
    case kMsgPanelNotice:
    case kMsgPanelReply:
    case kMsgPanelData:
      order_->OnHostMessage(static_cast<int>(msg), w, l);
      break;
    case kMsgRightsChanged:
      ApplyRights();
      RefreshOverlay();
      RedrawLater();
      break;
    case kMsgPanelPrices:
      // The reduced height depends on what the order panel shows, so it is worked out anew.
      if (GetMouseConfig().layout.compact) ApplyCompactSize();
      break;
    case kMsgPanelExpand:
      // Ignored in the reduced form, which has a width of its own.
      if (!GetMouseConfig().layout.compact) ShowListPart(l != 0);
      break;
    case 1363:
      if (TStrategicOrder* strategy = cloudStrategy_->Order(); strategy != nullptr && strategy->pending)
        strategy->RefreshPending();
      if (GetMouseConfig().layout.compact) ApplyCompactSize();
      break;
    case kMsgWindowHidden:
      // Only a zero l means that the window is being hidden.
      if (l != 0) break;
      if (order_->PriceTypeChooser() != nullptr) order_->PriceTypeChooser()->Show(false);
      if (order_->OptionChooser() != nullptr) order_->OptionChooser()->Show(false);
      if (order_->LotChooser() != nullptr) order_->LotChooser()->Show(false);
      SavePendingPages();
      break;
    default:
      break;
  }
}

// For many messages l is a pointer whose type follows from msg. Most cases do nothing on null, but
// a null account is passed on, since NewLogin accepts it.
void TMouseClient::OnMessage(int msg, std::int64_t w, std::int64_t l) {
  switch (msg) {
    case kMsgAccount:
      NewLogin(reinterpret_cast<const TAccountChoice*>(l));
      break;
    case kMsgApplyColours: {
      // The new colours are loaded before anything is told to repaint with them.
      LoadThemeColors();
      auto skin = [](korvane::ITradeView* view) {
        if (view != nullptr) view->OnMessage(korvane::kViewMsgApplySkin, 0, 0);
      };
      skin(list_->HoldPage()->PositionView());
      skin(list_->HoldPage()->LowerView());
      // Starts at 1, as the two views of the positions page have just been done.
      for (int tab = 1; tab < TListTabs::kCount; ++tab) skin(list_->View(tab));
      for (int i = 0; i < 3; ++i) skin(cloudSpread_->View(i));
      skin(cloudStrategy_->View());
      for (TPageView* view : {&priceSeek_->list, &defLot_->list, &over_->list, &stopLoss_->list}) skin(view->view);
      list_->ApplyTheme();
      OnUserMsg(kMsgThemeChanged, std::int64_t{0}, std::int64_t{0});
      // These three panels are separate clients and do not see this window's messages, so they are
      // notified by id.
      for (int id : {kClientHorzOrder, kClientSelfOrder, kClientGridOrder}) GetMouseLogic().Notify(id, kMsgThemeChanged, 0, 0);
      if (owner_ != nullptr)
        for (int i = 0; i < registeredPages_; ++i) owner_->PostUserMsg(kMsgPageRethemed, 0, 0);
      if (VLForm* form = GetOwnerForm()) form->Redraw();
      break;
    }
    case kMsgDepthClick:
      if (const auto* command = reinterpret_cast<const LinkCommand*>(l)) order_->ApplyOrderCommand(*command);
      break;
    case kMsgContractSelected: {
      const auto* command = reinterpret_cast<const LinkCommand*>(l);
      if (command == nullptr) break;
      // The contract goes only to a panel that is visible at the moment; a hidden one keeps its
      // own.
      if (order_->IsShow()) order_->ApplyCommand(*command);
      if (cloudStrategy_->IsShow() && cloudStrategy_->Order() != nullptr)
        cloudStrategy_->Order()->SetContract(command->contract.c_str());
      break;
    }
    case kMsgSettingsValue:
      // Here l is the command number itself and not a pointer.
      list_->SendOrderCommand(static_cast<int>(l));
      break;
    case kMsgLotParam:
      if (const auto* record = reinterpret_cast<const TradeParamRecord*>(l)) {
        defLot_->SetCommodity(Field(record->commodity, sizeof record->commodity).c_str());
        defLot_->quantity->SetText(ClientIntText(record->value1).c_str());
      }
      break;
    case kMsgPriceSeekParam:
      ShowPriceSeekParam(w, reinterpret_cast<const void*>(l));
      break;
    case kMsgStoplossParam:
      if (const auto* record = reinterpret_cast<const TradeParamRecord*>(l)) {
        stopLoss_->SetCommodity(Field(record->commodity, sizeof record->commodity).c_str());
        // The four boxes take value2 to value5 in turn, so numbers[0] gets value2; value1 is not
        // used.
        const std::int32_t values[4] = {record->value2, record->value3, record->value4, record->value5};
        for (int i = 0; i < 4; ++i)
          if (stopLoss_->numbers[i] != nullptr) stopLoss_->numbers[i]->SetText(ClientIntText(values[i]).c_str());
      }
      break;
    case kMsgOverpriceParam:
      if (const auto* record = reinterpret_cast<const TradeParamRecord*>(l)) {
        over_->SetCommodity(Field(record->commodity, sizeof record->commodity).c_str());
        over_->buy->SetText(ClientIntText(record->value1).c_str());
        over_->sell->SetText(ClientIntText(record->value2).c_str());
      }
      break;
    case 1337:
      ToggleCompact();
      break;
    case kMsgSettingsPage:
      // w is the page's name and l the page. A missing name becomes an empty one, which
      // AddSettingsPage refuses.
      AddSettingsPage(w != 0 ? reinterpret_cast<const wchar_t*>(w) : L"", reinterpret_cast<VLCtrl*>(l));
      break;
    case kMsgOrderForPlugin:
      order_->OnHostMessage(kMsgOrderForPlugin, w, l);
      break;
    case kMsgPanelForPlugin:
      AddOrderPage(w != 0 ? reinterpret_cast<const wchar_t*>(w) : L"", reinterpret_cast<VLCtrl*>(l));
      break;
    case kMsgComboContract:
      if (const auto* command = reinterpret_cast<const LinkCommand*>(l))
        cloudSpread_->SetSpread(command->contract.c_str(), command->direction, platform::ToWide(command->price).c_str());
      break;
    case kMsgShuttingDown:
      SavePendingPages();
      break;
    default:
      break;
  }
}

// ---- Layout, drawing and the tree toggle --------------------------------------------------

void TMouseClient::MsgSize(float fw, float fh) {
  const bool compact = GetMouseConfig().layout.compact;
  const float W = fw, H = fh;
  // Left edge of the pages: 10 without the tree, 160 with it.
  float L = 10;
  if (treeShown_ && !compact) {
    tree_->SetPos(0, 0);
    tree_->SetSize(kTreeWidth, std::max(0.0f, H - 1));
    tree_->Show();
    L = 160;
  } else {
    tree_->SetSize(0, 0);
    tree_->Hide();
  }
  const float top = std::floor((H - 30) / 2);
  // A strip 30 high and 30 wide at the middle of the page's left edge. At a height of 600 with the
  // tree shown it runs from 138 to 168 across and from 285 to 315 down.
  toggleArea_ = {L - 22, top, L + 8, top + 30};
  auto place = [&](VLCtrl* page, float width) {
    page->SetPos(L, 0);
    SizeControl(page, std::max(0.0f, width), std::max(0.0f, H));
  };
  // Hidden pages are placed as well, so that SwitchPage has nothing to lay out.
  for (const Page& page : pages_) place(page.ctrl, page.orderPage ? kPanelWidth : W - L);
  place(overlay_, W - L);
  RefreshOverlay();
  // True when anything is left beside the order page: with the tree shown, from a width above 490.
  order_->SetRoomRight(W > L + kPanelWidth);
  list_->SetPos(L + kPanelWidth, 0);
  list_->SetSize(std::max(0.0f, W - L - kPanelWidth), std::max(0.0f, H));
  // Remembered only while the list is out, so folding does not overwrite the width to come back
  // to. A width of 900 with the tree gives 900 - 160 - 330 = 410.
  if (GetMouseConfig().layout.expandRight) GetMouseConfig().layout.rightSize = static_cast<int>(std::max(0.0f, W - L - kPanelWidth));
}

void TMouseClient::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  // The line between tree and page. In skin 2 it takes the background's colour and so cannot be
  // seen.
  if (treeShown_ && !GetMouseConfig().layout.compact)
    painter.FillRect({152, 0, 153, h}, ClientSkinId() == 2 ? PageTheme(PageBack) : Theme(FrameColor));
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  // The toggle is drawn only when the icon font is there, and never in the reduced form, where it
  // does not react either.
  if (!GetMouseConfig().layout.compact && icons->IconFile)
    painter.DrawGlyph(kTreeToggle, toggleArea_, toggleHover_ ? Theme(FrameColor) : PageTheme(PageEditFrameHover),
                      icons->Text17);
}

void TMouseClient::MsgMouseMove(unsigned short keys, int x, int y) {
  TClient::MsgMouseMove(keys, x, y);
  const bool hover = InClientArea(toggleArea_, x, y);
  // Repaints only when the pointer enters or leaves the toggle, not on each move.
  if (hover == toggleHover_) return;
  toggleHover_ = hover;
  RedrawLater();
}

void TMouseClient::MsgMouseLeave() {
  TClient::MsgMouseLeave();
  if (!toggleHover_) return;
  // Once the pointer is outside no move message would clear the highlight, so it is cleared here.
  toggleHover_ = false;
  RedrawLater();
}

void TMouseClient::MsgMouseUp(unsigned short keys, int x, int y) {
  MouseLayout& layout = GetMouseConfig().layout;
  if (!InClientArea(toggleArea_, x, y) || layout.compact) {
    TClient::MsgMouseUp(keys, x, y);
    return;
  }
  // Changed before the frame is resized, because MsgSize reads it. The saved copy is what the
  // constructor starts from next time.
  treeShown_ = !treeShown_;
  layout.expand = treeShown_;
  if (korvane::IBaseFrm* frame = GetFrame()) {
    int w = 0, h = 0;
    frame->GetSize(&w, &h);
    // The frame changes by 150, the same amount as the pages' left edge moves, so they and the
    // list keep their width.
    frame->SetSize(treeShown_ ? w + 150 : w - 150, h);
  }
  float w = 0, h = 0;
  GetSize(w, h);
  MsgSize(w, h);
  RedrawLater();
}

}  // namespace clicktrader
