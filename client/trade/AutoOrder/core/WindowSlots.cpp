/*
 * Keeps one table of window factories and one of live windows, both indexed by the Window value.
 * MakeWindow only builds a window; SetSlot publishes it, and from then on other threads may reach
 * it through PostToSlot. The slots are plain pointers that own nothing, so the WindowRole
 * destructor takes the dying window out of them. Kinds from kSlotCount up have a name and a
 * factory but no slot: SlotOf gives null for them and SetSlot ignores them.
 */
#include "WindowSlots.h"

#include <string>

#include "Globals.h"
#include "Log.h"
#include "korvane/VornLib.h"

namespace autoorder {

namespace {

WindowRole* g_slots[int(Window::kSlotCount)] = {};  // under StateLock()
WindowFactory g_factories[int(Window::kKindCount)];  // UI thread

bool IsSlot(Window kind) { return int(kind) >= 0 && int(kind) < int(Window::kSlotCount); }

}  // namespace

const char* WindowName(Window kind) {
  // The order must follow the enumerators. The assertion below checks the count alone, so two
  // swapped names would go unnoticed.
  static const char* const names[] = {
      "line order",       "condition order",  "stop-loss-on-open", "cloud stop-loss",   "fast order",
      "churning hot-key", "spread options",   "account report",    "price alert",       "radar settings",
      "radar results",    "bank transfer",    "bill query",        "message bar",       "message manager",
      "trade state bar",  "quote address bar", "radar status bar", "arbitrage panel",   "option panel",
      "condition modify", "timed order",      "spread definition", "trading settings",  "about"};
  static_assert(sizeof(names) / sizeof(names[0]) == int(Window::kKindCount));
  const int i = int(kind);
  return i >= 0 && i < int(Window::kKindCount) ? names[i] : "unknown";
}

WindowRole::~WindowRole() {
  std::lock_guard<std::mutex> guard(StateLock());
  for (WindowRole*& slot : g_slots) {
    if (slot == this) slot = nullptr;
  }
}

bool WindowRole::IsShown() {
  VLForm* form = Form();
  return form != nullptr && form->IsShow() != 0;
}

void WindowRole::Hide() {
  if (VLForm* form = Form()) form->Hide();
}

void WindowRole::Post(unsigned id) {
  if (VLForm* form = Form()) form->PostUserMsg(id, 0, 0);
}

void SetWindowFactory(Window kind, WindowFactory factory) {
  if (int(kind) < 0 || int(kind) >= int(Window::kKindCount)) return;
  g_factories[int(kind)] = std::move(factory);
}

bool HasWindowFactory(Window kind) {
  return int(kind) >= 0 && int(kind) < int(Window::kKindCount) && bool(g_factories[int(kind)]);
}

WindowRole* MakeWindow(Window kind, const WindowArgs& args) {
  if (!HasWindowFactory(kind)) {
    AutoOrderLog().Once(std::string("the ") + WindowName(kind) + " window", " is not built: its operations do nothing");
    return nullptr;
  }
  WindowRole* made = g_factories[int(kind)](args);
  if (made == nullptr)
    AutoOrderLog().Once(std::string("the ") + WindowName(kind) + " window", " could not be made");
  return made;
}

WindowRole* SlotOf(Window kind) {
  if (!IsSlot(kind)) return nullptr;
  std::lock_guard<std::mutex> guard(StateLock());
  return g_slots[int(kind)];
}

void SetSlot(Window kind, WindowRole* window) {
  if (!IsSlot(kind)) return;
  std::lock_guard<std::mutex> guard(StateLock());
  g_slots[int(kind)] = window;
}

void PostToSlot(Window kind, unsigned id) {
  if (!IsSlot(kind)) return;
  // The lock stays held during Post, so DestroySlot on another thread cannot empty the slot and
  // free the window in between.
  std::lock_guard<std::mutex> guard(StateLock());
  if (WindowRole* window = g_slots[int(kind)]) window->Post(id);
}

void DestroySlot(Window kind) {
  WindowRole* window = SlotOf(kind);
  // Emptied before the delete, so a later post finds null. The delete itself runs without the
  // lock, because the WindowRole destructor locks the same non-recursive mutex.
  SetSlot(kind, nullptr);
  delete window;
}

void ClearSlots() {
  std::lock_guard<std::mutex> guard(StateLock());
  for (WindowRole*& slot : g_slots) slot = nullptr;
}

}  // namespace autoorder
