#include "LiveRegistry.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace vorn {
namespace {

struct Controls {
  std::mutex lock;  // guards live
  std::unordered_set<const VLCtrl*> live;
};

struct Forms {
  std::mutex lock;  // guards the three maps
  std::unordered_map<SVLForm*, VLForm*> byWindowObject;
  std::unordered_map<const VLForm*, SVLForm*> byForm;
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
  c.live.insert(ctrl);
}

void UnregisterCtrl(const VLCtrl* ctrl) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  c.live.erase(ctrl);
}

bool IsCtrlAlive(const VLCtrl* ctrl) {
  if (!ctrl) return false;
  Controls& c = TheControls();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.live.count(ctrl) != 0;
}

void RegisterForm(SVLForm* window, VLForm* form, WindowId id) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.byWindowObject.count(window) || f.byForm.count(form)) return;
  f.byWindowObject[window] = form;
  f.byForm[form] = window;
  f.byWindowId[id] = form;
}

void UnregisterForm(VLForm* form) {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byForm.find(form);
  if (it == f.byForm.end()) return;
  f.byWindowObject.erase(it->second);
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
  return it == f.byForm.end() ? nullptr : it->second;
}

bool IsFormAlive(const VLForm* form) {
  if (!form) return false;
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.byForm.count(form) != 0;
}

size_t LiveFormCount() {
  Forms& f = TheForms();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.byForm.size();
}

}  // namespace vorn
