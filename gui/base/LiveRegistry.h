// The live-object registry: which controls and forms still exist. Deferred
// work (queued redraws, user messages, timer ticks, the last focus) checks
// here before it touches an object. Any thread may register and look up.
#pragma once
#include <cstddef>
#include <cstdint>

class VLForm;
class VLCtrl;

namespace vorn {

struct SVLForm;
using WindowId = uint64_t;

void RegisterCtrl(const VLCtrl* ctrl);
void UnregisterCtrl(const VLCtrl* ctrl);
bool IsCtrlAlive(const VLCtrl* ctrl);

// Registering a form whose window object or form is already known does nothing.
void RegisterForm(SVLForm* window, VLForm* form, WindowId id);
void UnregisterForm(VLForm* form);
VLForm* FormOfWindow(WindowId id);
SVLForm* WindowOfForm(const VLForm* form);
bool IsFormAlive(const VLForm* form);
size_t LiveFormCount();

}  // namespace vorn
