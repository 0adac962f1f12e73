#include "LiveRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace vorn {
namespace {

// One counter for controls and forms: a serial names one object of either kind.
std::atomic<Serial> g_nextSerial{1};

struct CtrlEntry {
  Serial serial;
  bool subscribed;
};

struct Controls {
  std::mutex lock;  // guards live
  std::unordered_map<const VLCtrl*, CtrlEntry> live;
};

struct FormEntry {
  SVLForm* window;
  Serial serial;
};

struct Forms {
  std::mutex lock;  // guards the three maps
  std::unordered_map<SVLForm*, VLForm*> byWindowObject;
  std::unordered_map<const VLForm*, FormEntry> byForm;
  std::unordered_map<WindowId, VLForm*> byWindowId;
};

// Never destroyed: controls of forms still alive at exit unregister late.
Controls& TheControls() {
  static Controls* c = new Controls();
  return *c;
}
Forms& TheForms() {
  static Forms* f = new Forms();
  return *f;
}

}  // namespace

void RegisterCtrl(const VLCtrl* ctrl) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  c.live[ctrl] = CtrlEntry{g_nextSerial.fetch_add(1), false};
}

void UnregisterCtrl(const VLCtrl* ctrl) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  c.live.erase(ctrl);
}

bool IsCtrlAlive(const VLCtrl* ctrl) { return CtrlSerial(ctrl) != 0; }

bool IsCtrlAlive(const VLCtrl* ctrl, Serial serial) { return serial != 0 && CtrlSerial(ctrl) == serial; }

Serial CtrlSerial(const VLCtrl* ctrl) {
  if (!ctrl) return 0;
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  auto it = c.live.find(ctrl);
  return it == c.live.end() ? 0 : it->second.serial;
}

void MarkSubscribed(const VLCtrl* ctrl) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  auto it = c.live.find(ctrl);
  if (it != c.live.end()) it->second.subscribed = true;
}

bool WasSubscribed(const VLCtrl* ctrl) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  auto it = c.live.find(ctrl);
  return it != c.live.end() && it->second.subscribed;
}

void RegisterForm(SVLForm* window, VLForm* form, WindowId id) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.byWindowObject.count(window) || f.byForm.count(form)) return;
  f.byWindowObject[window] = form;
  f.byForm[form] = FormEntry{window, g_nextSerial.fetch_add(1)};
  f.byWindowId[id] = form;
}

void UnregisterForm(VLForm* form) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byForm.find(form);
  if (it == f.byForm.end()) return;
  f.byWindowObject.erase(it->second.window);
  f.byForm.erase(it);
  for (auto w = f.byWindowId.begin(); w != f.byWindowId.end(); ++w) {
    if (w->second == form) {
      f.byWindowId.erase(w);
      break;
    }
  }
}

VLForm* FormOfWindow(WindowId id) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byWindowId.find(id);
  return it == f.byWindowId.end() ? nullptr : it->second;
}

SVLForm* WindowOfForm(const VLForm* form) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byForm.find(form);
  return it == f.byForm.end() ? nullptr : it->second.window;
}

bool IsFormAlive(const VLForm* form) { return FormSerial(form) != 0; }

bool IsFormAlive(const VLForm* form, Serial serial) { return serial != 0 && FormSerial(form) == serial; }

Serial FormSerial(const VLForm* form) {
  if (!form) return 0;
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byForm.find(form);
  return it == f.byForm.end() ? 0 : it->second.serial;
}

std::vector<VLForm*> LiveForms() {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  std::vector<VLForm*> forms;
  forms.reserve(f.byForm.size());
  for (const auto& [form, entry] : f.byForm) forms.push_back(const_cast<VLForm*>(form));
  return forms;
}

size_t LiveFormCount() {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.byForm.size();
}

}  // namespace vorn
