// MainShell's menus: the commands plug-ins add, the built-in Window and
// View menus, the menu bar, tabs and caption buttons.
#include "Shell.h"

namespace mainshell {

bool Shell::AddMenuCommand(int menu, int commandId, int subMenu, const wchar_t* name, const wchar_t* caption,
                           korvane::MenuCallback callback, int flag) {
  if (closed_) return false;
  if ((name != nullptr && wcsnlen(name, 64) > 63) || (caption != nullptr && wcsnlen(caption, 1025) > 1024)) {
    log_.Warn("menu command %d refused: name or caption too long", commandId);
    return false;
  }
  MenuItem item = Item(menu, commandId, caption != nullptr ? caption : L"", callback, 0);
  item.subMenu = subMenu;
  item.name = name != nullptr ? name : L"";
  if (item.caption.empty()) item.caption = item.name;
  item.checkable = flag != 0;
  for (MenuItem& m : menuItems_) {
    if (m.id == commandId) {
      item.checked = item.checkable && m.checked;
      m = item;
      return true;
    }
  }
  menuItems_.push_back(item);
  return true;
}

void Shell::RemoveMenuCommand(int commandId) {
  menuItems_.erase(std::remove_if(menuItems_.begin(), menuItems_.end(),
                                  [&](const MenuItem& m) { return m.id == commandId; }),
                   menuItems_.end());
}

// ---- Menus and buttons -----------------------------------------------------------

std::wstring Shell::Text(int id, const wchar_t* fallback) const {
  const wchar_t* text = lang_ != nullptr ? lang_->GetString(id, -1) : nullptr;
  return text != nullptr && text[0] != L'\0' ? std::wstring(text) : std::wstring(fallback);
}

std::vector<MenuItem> Shell::MenuItems(int menu) const {
  std::vector<MenuItem> items;
  auto separator = [&] { items.push_back(Item(menu, 0, L"-", nullptr, kActionSeparator)); };
  if (menu == kWindowMenu) {
    auto captionOf = [](const FrameClass& c) { return c.caption.empty() ? c.name : c.caption; };
    for (const FrameClass& c : classes_) {
      // Two plug-ins may give their windows one caption (期权: the option
      // quotes and the option positions): such a caption is followed by the
      // class's own name, so that each item says which window it opens.
      std::wstring caption = captionOf(c);
      const auto same = std::count_if(classes_.begin(), classes_.end(),
                                      [&](const FrameClass& o) { return captionOf(o) == captionOf(c); });
      if (same > 1 && caption != c.name) caption += L" (" + c.name + L")";
      MenuItem m = Item(menu, 0, caption, nullptr, kActionOpenClass);
      m.name = c.name;
      items.push_back(m);
    }
    if (!items.empty()) separator();
    items.push_back(Item(menu, 0, Text(kTextClose, L"Close"), nullptr, kActionClose));
    return items;
  }
  if (menu == kViewMenu) {
    const wchar_t* skins[] = {L"Light", L"Dark", L"Dark blue"};
    for (int skin = 0; skin < 3; ++skin) {
      MenuItem m = Item(menu, skin, Text(kTextSkin0 + skin, skins[skin]), nullptr, kActionSkin);
      m.checkable = true;
      m.checked = skin_ == skin;
      items.push_back(m);
    }
    separator();
    MenuItem swap = Item(menu, 0, Text(kTextSwapColours, L"Swap rise and fall colours"), nullptr, kActionOption3);
    swap.checkable = true;
    swap.checked = options_.count(3) != 0 && options_.at(3) != 0;
    items.push_back(swap);
    return items;
  }
  // A plug-in menu: its commands grouped by sub-menu number, in registration
  // order within a group, a separator between groups.
  std::vector<MenuItem> own;
  for (const MenuItem& m : menuItems_) {
    if (m.menu == menu) own.push_back(m);
  }
  std::stable_sort(own.begin(), own.end(), [](const MenuItem& x, const MenuItem& y) { return x.subMenu < y.subMenu; });
  for (size_t i = 0; i < own.size(); ++i) {
    if (i > 0 && own[i].subMenu != own[i - 1].subMenu) separator();
    items.push_back(own[i]);
  }
  return items;
}

void Shell::ShowMenu(int menu, VCButton* anchor) { ShowItems(menu, MenuItems(menu), anchor); }

void Shell::ShowItems(int menu, std::vector<MenuItem> items, VCButton* anchor) {
  HideMenu();
  if (popup_ != nullptr) retiredMenus_.push_back(std::move(popup_));
  popupItems_ = std::move(items);
  popup_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  popup_->SetOnCommand(static_cast<VCCallback*>(this), static_cast<VCOnMenuCommand>(&Shell::OnPopupCommand));
  for (size_t i = 0; i < popupItems_.size(); ++i) {
    const MenuItem& item = popupItems_[i];
    if (item.action == kActionSeparator) {
      popup_->InsertMenu(-1, L"-", 0);
      continue;
    }
    // An item's text "-" would make a separator of it.
    const std::wstring caption = item.caption == L"-" ? L"- " : item.caption;
    popup_->InsertMenu(-1, caption.c_str(), unsigned(i + 1));
    if (item.checkable) popup_->SetChecked(int(i), item.checked ? 1 : 0);
  }
  if (popupItems_.empty()) popup_->InsertMenu(-1, L" ", 0);  // an empty menu still shows where it is
  int fx = 0, fy = 0;
  form_->GetPos(fx, fy);
  float bx = 0, by = 0, bw = 0, bh = 0;
  if (anchor != nullptr) {
    anchor->GetFormPos(bx, by);
    anchor->GetSize(bw, bh);
  }
  openMenu_ = menu;
  popup_->Show(fx + int(bx), fy + int(by + bh));
}

void Shell::HideMenu() {
  openMenu_ = -1;
  if (popup_ != nullptr && popup_->GetView() != nullptr) popup_->Hide();
}

void Shell::OnTabClick(void* sender, unsigned short, int, int) {
  auto it = buttonPage_.find(static_cast<VCButton*>(sender));
  if (it != buttonPage_.end()) ShowPage(it->second);
}

void Shell::OnMenuBarClick(void* sender, unsigned short, int, int) {
  auto it = buttonMenu_.find(static_cast<VCButton*>(sender));
  if (it == buttonMenu_.end()) return;
  if (openMenu_ == it->second && popup_ != nullptr && popup_->GetView() != nullptr) {
    HideMenu();
    return;
  }
  ShowMenu(it->second, static_cast<VCButton*>(sender));
}

// Runs inside the menu's own command: the menu object stays alive.
void Shell::OnPopupCommand(void* sender, unsigned id) {
  if (closed_ || id == 0 || id > popupItems_.size()) return;
  const MenuItem item = popupItems_[id - 1];
  openMenu_ = -1;
  switch (item.action) {
    case kActionClose:
      CloseLastClicked();
      return;
    case kActionOpenClass:
      OpenClass(item.name);
      return;
    case kActionSkin:
      SetSkin(item.id);
      return;
    case kActionOption3:
      SetOption(3, GetOption(3) == 0 ? 1 : 0);
      SaveOptions(nullptr);
      return;
    case kActionSeparator:
      return;
    case kActionTool:
      SendTool(item.menu, item.id);
      return;
    default:
      break;
  }
  // A command with a check mark turns it over; the callback gets the new
  // state as its first value.
  int64_t checked = 0;
  for (MenuItem& m : menuItems_) {
    if (m.id == item.id && m.checkable) {
      m.checked = !m.checked;
      checked = m.checked ? 1 : 0;
    }
  }
  if (item.callback == nullptr) return;
  try {
    item.callback(item.id, sender, checked, 0);
  } catch (...) {
    log_.Error("menu command %d threw", item.id);
  }
}

void Shell::OnToolClick(void* sender, unsigned short, int, int) {
  auto it = buttonTool_.find(static_cast<VCButton*>(sender));
  if (it == buttonTool_.end()) return;
  SendTool(it->second.first, it->second.second);
}

void Shell::SendTool(int bar, int id) {
  if (bar != 0 && bar != 1) return;
  for (const ToolButton& t : bars_[bar]) {
    if (t.id != id) continue;
    const ToolButton copy = t;  // the list may change during the send
    const std::string parameter = copy.command == "SELF" ? std::to_string(active_) : copy.parameter;
    bus_.Send(bar == 1 ? 2 : active_, nullptr, "TOOLBAR_SENDER", copy.command.c_str(), parameter.c_str());
    return;
  }
}

void Shell::OnCaptionClick(void* sender, unsigned short, int, int) {
  auto it = buttonCaption_.find(static_cast<VCButton*>(sender));
  if (it == buttonCaption_.end()) return;
  if (it->second == 1) {
    form_->ShowMin();
    RaiseEvent(korvane::kFrameEventMinimised);
  } else {
    form_->Close();
  }
}

}  // namespace mainshell
