// VCMenu: the item tree, choosing an item (check marks, radio groups, closing
// the open levels, the Command handler) and separator trimming; VCMenuTheme:
// the four shared themes.
#include <cstring>
#include <cwchar>
#include <vector>

#include "VCString.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCMenuView.h"

namespace {

struct MenuItem {
  unsigned id = 0;
  VCString text;
  VCMenu* subMenu = nullptr;
  int32_t autoCheck = 0;
  uint8_t groupId = 0;
  uint8_t checked = 0;
  uint8_t enabled = 1;
  uint8_t visible = 1;
  unsigned short hotKey = 0;

  bool IsSeparator() const {
    const wchar_t* t = text.GetText();
    return text.GetLength() == 1 && t && t[0] == L'-';
  }
};

bool SameText(const VCString& s, const wchar_t* text) {
  size_t n = std::wcslen(text);
  if (s.GetLength() != n) return false;
  return n == 0 || std::wmemcmp(s.GetText(), text, n) == 0;
}

}  // namespace

struct VCMenuState {
  VCMenu* parent = nullptr;
  VCMenuView* view = nullptr;
  std::vector<MenuItem*> items;
  VCOnMenuCommand onCommand = nullptr;
  void* commandOwner = nullptr;
  VC_MENUTEMP_NO theme = VC_MENUTEMP_0;

  MenuItem* At(int index) const {
    if (index < 0 || size_t(index) >= items.size()) return nullptr;
    return items[size_t(index)];
  }
};

VCMenu::VCMenu(VCMenu* parent, VC_MENUTEMP_NO theme) : menu_(new VCMenuState()) {
  menu_->parent = parent;
  menu_->theme = theme;
}

VCMenu::~VCMenu() {
  Hide();
  Clear();
  delete menu_;
  menu_ = nullptr;
}

// ---- Items -------------------------------------------------------------------------

void VCMenu::InsertMenu(int index, const wchar_t* text, unsigned id, unsigned short hotKey, char autoCheck,
                        unsigned char groupId) {
  auto* item = new MenuItem();
  item->id = id;
  item->text.Assign(text);
  item->hotKey = hotKey;
  item->autoCheck = autoCheck;
  item->groupId = groupId;
  auto& items = menu_->items;
  if (index >= 0 && size_t(index) < items.size())
    items.insert(items.begin() + index, item);
  else
    items.push_back(item);
}

void VCMenu::ModityMenu(int index, const wchar_t* text, unsigned id, unsigned short hotKey, char autoCheck,
                        unsigned char groupId) {
  MenuItem* item = menu_->At(index);
  if (!item) return;
  item->id = id;
  item->text.Assign(text);
  item->hotKey = hotKey;
  item->autoCheck = autoCheck;
  item->groupId = groupId;
}

void VCMenu::DeleteMenu(int index) {
  MenuItem* item = menu_->At(index);
  if (!item) return;
  menu_->items.erase(menu_->items.begin() + index);
  delete item->subMenu;
  delete item;
}

void VCMenu::Clear() {
  std::vector<MenuItem*> items;
  items.swap(menu_->items);
  for (MenuItem* item : items) {
    delete item->subMenu;
    delete item;
  }
}

int VCMenu::GetMenuInd(unsigned id) const {
  for (size_t i = 0; i < menu_->items.size(); ++i)
    if (menu_->items[i]->id == id) return int(i);
  return -1;
}

int VCMenu::GetMenuInd(const wchar_t* text) const {
  if (!text) return -1;
  for (size_t i = 0; i < menu_->items.size(); ++i)
    if (SameText(menu_->items[i]->text, text)) return int(i);
  return -1;
}

unsigned VCMenu::GetMenuId(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? item->id : 0;
}

unsigned VCMenu::GetMenuName(int index, wchar_t* buf, unsigned size) const {
  MenuItem* item = menu_->At(index);
  if (!item || !buf) return 0;
  buf[0] = 0;
  if (size >= 2 && !item->text.IsEmpty()) item->text.CopyTo(buf, size);
  return item->text.GetLength();
}

unsigned short VCMenu::GetHotKey(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? item->hotKey : 0;
}

unsigned VCMenu::GetCount() const { return unsigned(menu_->items.size()); }

void VCMenu::SetVisible(int index, char visible) {
  if (MenuItem* item = menu_->At(index)) item->visible = uint8_t(visible);
}

void VCMenu::SetEnabled(int index, char enabled) {
  if (MenuItem* item = menu_->At(index)) item->enabled = uint8_t(enabled);
}

void VCMenu::SetChecked(int index, char checked) {
  if (MenuItem* item = menu_->At(index)) item->checked = uint8_t(checked);
}

char VCMenu::GetVisible(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? char(item->visible) : 0;
}

char VCMenu::GetEnabled(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? char(item->enabled) : 0;
}

char VCMenu::GetChecked(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? char(item->checked) : 0;
}

char VCMenu::IsSeparator(int index) const {
  MenuItem* item = menu_->At(index);
  return item && item->IsSeparator() ? 1 : 0;
}

char VCMenu::GetAutoCheck(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? char(item->autoCheck) : 0;
}

unsigned char VCMenu::GetGroupId(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? item->groupId : 0;
}

VCMenu* VCMenu::GetParent() const { return menu_->parent; }

VCMenu* VCMenu::CreateSubMenu(int index) {
  MenuItem* item = menu_->At(index);
  if (!item) return nullptr;
  if (!item->subMenu) item->subMenu = new VCMenu(this, VC_MENUTEMP_0);
  return item->subMenu;
}

VCMenu* VCMenu::GetSubMenu(int index) const {
  MenuItem* item = menu_->At(index);
  return item ? item->subMenu : nullptr;
}

char VCMenu::ExistSubMenu(int index) const {
  MenuItem* item = menu_->At(index);
  if (!item || !item->subMenu) return 0;
  for (MenuItem* sub : item->subMenu->menu_->items)
    if (sub->visible) return 1;
  return 0;
}

// ---- Showing and choosing ----------------------------------------------------------

VCMenuView* VCMenu::GetView() const { return menu_->view; }

void VCMenu::Show(int x, int y) {
  if (!menu_->view) menu_->view = new VCMenuView(this);
  menu_->view->ShowAt(x, y);
}

void VCMenu::Hide() {
  VCMenuView* view = menu_->view;
  if (!view) return;
  menu_->view = nullptr;
  view->Hide();
  if (VLForm* form = view->GetOwnerForm()) form->Hide();
  delete view;
}

void VCMenu::ViewGone(VCMenuView* view) {
  if (menu_->view == view) menu_->view = nullptr;
}

void VCMenu::SetOnCommand(void* owner, VCOnMenuCommand fn) {
  menu_->commandOwner = owner;
  menu_->onCommand = fn;
}

void VCMenu::Call_OnCommand(unsigned id) {
  if (menu_->onCommand && menu_->commandOwner)
    (static_cast<VCCallback*>(menu_->commandOwner)->*menu_->onCommand)(this, id);
}

void VCMenu::DoMsgCommand(unsigned id) {
  int index = GetMenuInd(id);
  MenuItem* item = menu_->At(index);
  if (!item) return;
  if (!item->enabled || ExistSubMenu(index)) return;
  if (item->autoCheck) {
    if (item->groupId != 0) {
      for (MenuItem* other : menu_->items)
        if (other != item && other->groupId == item->groupId) other->checked = item->checked;
    }
    item->checked = item->checked ? 0 : 1;
  }
  for (VCMenu* m = this; m; m = m->menu_->parent) m->Hide();
  Call_OnCommand(id);
}

void VCMenu::SetMenuTempNo(VC_MENUTEMP_NO theme) { menu_->theme = theme; }
VC_MENUTEMP_NO VCMenu::GetMenuTempNo() const { return menu_->theme; }

void VCMenu::TrimSeparator() {
  auto& items = menu_->items;
  bool lastWasSeparator = true;
  for (size_t i = 0; i < items.size();) {
    if (items[i]->IsSeparator()) {
      if (lastWasSeparator) {
        delete items[i]->subMenu;
        delete items[i];
        items.erase(items.begin() + long(i));
        continue;
      }
      lastWasSeparator = true;
    } else {
      lastWasSeparator = false;
    }
    ++i;
  }
}

// ---- Themes ------------------------------------------------------------------------

struct VCMenuThemeState {
  VC_MARGIN margin{2, 2, 2, 2};
  float itemHeight = 25;
  float separatorHeight = 5;
  float icoLeft = 10;
  float txtLeft = 34;
  float arrowIndent = 26;
  float submenuIndent = 0;
  float txtShortkeyGap = 36;
  D3DCOLORVALUE frame{0.25f, 0.25f, 0.25f, 1};
  D3DCOLORVALUE back{0.1f, 0.1f, 0.1f, 1};
  D3DCOLORVALUE text{0.85f, 0.85f, 0.85f, 1};
  D3DCOLORVALUE selBack{0.15f, 0.31f, 0.47f, 0.5f};
  D3DCOLORVALUE selText{0.85f, 0.85f, 0.85f, 1};
  D3DCOLORVALUE disabledText{0.3f, 0.3f, 0.3f, 1};
  D3DCOLORVALUE separator{0.25f, 0.25f, 0.25f, 1};
  VCString family;
  float fontSize = 11;

  VCMenuThemeState() { family.Assign(L"Times"); }
};

namespace {

// UI thread; both tables live to the end of the process. Every record ever
// made stays listed, so one theme 0 gave up for a shared record stays reachable.
VCMenuTheme* g_themes[4] = {nullptr, nullptr, nullptr, nullptr};
VCMenuThemeState* g_records[4] = {nullptr, nullptr, nullptr, nullptr};

int ThemeSlot(VC_MENUTEMP_NO n) { return n >= 0 && n <= 3 ? int(n) : 0; }

}  // namespace

VCMenuTheme::VCMenuTheme() : theme_(nullptr) {}
VCMenuTheme::~VCMenuTheme() = default;

VCMenuTheme* VCMenuTheme::GetMenuTheme(VC_MENUTEMP_NO n) {
  int slot = ThemeSlot(n);
  if (!g_themes[slot]) {
    g_records[slot] = new VCMenuThemeState();
    g_themes[slot] = new VCMenuTheme();
    g_themes[slot]->theme_ = g_records[slot];
  }
  return g_themes[slot];
}

void VCMenuTheme::VCSetAutoThemeNo(VC_MENUTEMP_NO n) {
  if (n < 1 || n > 3 || !g_themes[n]) return;
  GetMenuTheme(VC_MENUTEMP_0)->theme_ = g_themes[n]->theme_;
}

void VCMenuTheme::SetMargin(const VC_MARGIN& m) { theme_->margin = m; }
void VCMenuTheme::GetMargin(VC_MARGIN& m) const { m = theme_->margin; }
void VCMenuTheme::SetItemHeight(float v) { theme_->itemHeight = v; }
float VCMenuTheme::GetItemHeight() const { return theme_->itemHeight; }
void VCMenuTheme::SetSeparatorHeight(float v) { theme_->separatorHeight = v; }
float VCMenuTheme::GetSeparatorHeight() const { return theme_->separatorHeight; }
void VCMenuTheme::SetIcoLeft(float v) { theme_->icoLeft = v; }
float VCMenuTheme::GetIcoLeft() const { return theme_->icoLeft; }
void VCMenuTheme::SetTxtLeft(float v) { theme_->txtLeft = v; }
float VCMenuTheme::GetTxtLeft() const { return theme_->txtLeft; }
void VCMenuTheme::SetArrowIndent(float v) { theme_->arrowIndent = v; }
float VCMenuTheme::GetArrowIndent() const { return theme_->arrowIndent; }
void VCMenuTheme::SetSubmenuIndent(float v) { theme_->submenuIndent = v; }
float VCMenuTheme::GetSubmenuIndent() const { return theme_->submenuIndent; }
void VCMenuTheme::SetTxtShortkeyGap(float v) { theme_->txtShortkeyGap = v; }
float VCMenuTheme::GetTxtShortkeyGap() const { return theme_->txtShortkeyGap; }

void VCMenuTheme::SetFrameColor(const D3DCOLORVALUE& c) { theme_->frame = c; }
void VCMenuTheme::GetFrameColor(D3DCOLORVALUE& c) const { c = theme_->frame; }
void VCMenuTheme::SetBackColor(const D3DCOLORVALUE& c) { theme_->back = c; }
void VCMenuTheme::GetBackColor(D3DCOLORVALUE& c) const { c = theme_->back; }
void VCMenuTheme::SetTextColor(const D3DCOLORVALUE& c) { theme_->text = c; }
void VCMenuTheme::GetTextColor(D3DCOLORVALUE& c) const { c = theme_->text; }
void VCMenuTheme::SetDisableTextColor(const D3DCOLORVALUE& c) { theme_->disabledText = c; }
void VCMenuTheme::GetDisableTextColor(D3DCOLORVALUE& c) const { c = theme_->disabledText; }
void VCMenuTheme::SetSelBackColor(const D3DCOLORVALUE& c) { theme_->selBack = c; }
void VCMenuTheme::GetSelBackColor(D3DCOLORVALUE& c) const { c = theme_->selBack; }
void VCMenuTheme::SetSelTextColor(const D3DCOLORVALUE& c) { theme_->selText = c; }
void VCMenuTheme::GetSelTextColor(D3DCOLORVALUE& c) const { c = theme_->selText; }
void VCMenuTheme::SetSeparatorColor(const D3DCOLORVALUE& c) { theme_->separator = c; }
void VCMenuTheme::GetSeparatorColor(D3DCOLORVALUE& c) const { c = theme_->separator; }

void VCMenuTheme::SetFont(const wchar_t* family, float size) {
  theme_->family.Assign(family ? family : L"");
  theme_->fontSize = size;
}

float VCMenuTheme::GetFont(wchar_t* buf, unsigned size) const {
  if (buf && size > 0) {
    buf[0] = 0;
    if (size > 1 && !theme_->family.IsEmpty()) theme_->family.CopyTo(buf, size);
  }
  return theme_->fontSize;
}
