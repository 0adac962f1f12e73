// The live-object registry: which controls and forms still exist. Each
// object gets a serial number when it is made, never reused, so deferred work
// (queued redraws, user messages, subscriptions) names the object itself and
// not whatever is made at its freed address later. Any thread may register
// and look up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class VLForm;
class VLCtrl;

namespace vorn {

struct SVLForm;
using WindowId = uint64_t;
using Serial = uint64_t;  // 0 names no object

void RegisterCtrl(const VLCtrl* ctrl);
void UnregisterCtrl(const VLCtrl* ctrl);
bool IsCtrlAlive(const VLCtrl* ctrl);
// The control made with this serial is still alive at this address.
bool IsCtrlAlive(const VLCtrl* ctrl, Serial serial);
Serial CtrlSerial(const VLCtrl* ctrl);
// Marks a control as subscribed to some form's user messages; the mark
// stays until the control is destroyed, which then leaves every form's set.
void MarkSubscribed(const VLCtrl* ctrl);
bool WasSubscribed(const VLCtrl* ctrl);

// Registering a form whose window object or form is already known does nothing.
void RegisterForm(SVLForm* window, VLForm* form, WindowId id);
void UnregisterForm(VLForm* form);
VLForm* FormOfWindow(WindowId id);
SVLForm* WindowOfForm(const VLForm* form);
bool IsFormAlive(const VLForm* form);
bool IsFormAlive(const VLForm* form, Serial serial);
Serial FormSerial(const VLForm* form);
std::vector<VLForm*> LiveForms();
size_t LiveFormCount();

}  // namespace vorn
