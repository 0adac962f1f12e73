// The UI loop: one wait for both window input and the deferred-work ring,
// the message pump with its key translation, and the dispatcher that hands
// each message of a form window straight to the form.
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "Internals.h"
#include "LiveRegistry.h"
#include "UiQueue.h"

namespace window = platform::window;
using window::Message;

namespace vorn {
std::atomic<bool> g_loopRan{false};
std::atomic<std::thread::id> g_loopThread{};
bool LoopHasRun() { return g_loopRan.load(); }
}  // namespace vorn

namespace {

std::atomic<bool> g_quitAll{false};
VLMsgHook g_keyDownHook = nullptr;    // UI thread
VLMsgHook g_mouseDownHook = nullptr;  // UI thread
std::once_flag g_firstRun;

bool AnyDown(std::initializer_list<unsigned> keys) {
  for (unsigned k : keys)
    if (window::IsKeyDown(k)) return true;
  return false;
}

// Characters come from the platform: text input as WM_CHAR, Enter as a
// carriage return, nothing while Ctrl, Alt or a Windows key is held.
// Backspace, Tab and Esc never type.
bool CharAllowed(const Message& m) { return m.wParam != 8 && m.wParam != 9 && m.wParam != 27; }

bool IsTextBox(VLCtrl* ctrl) { return ctrl && vorn::IsCtrlAlive(ctrl) && std::strstr(typeid(*ctrl).name(), "Edit"); }

void KeyDown(VLForm* form, Message& m) {
  char sys = m.message == WM_SYSKEYDOWN ? 1 : 0;
  if (VL_TextBoxHasFocus(m.window)) {
    // Plain typing into an edit box never reaches the hook.
    uint64_t key = m.wParam;
    if (key != VK_SPACE && !AnyDown({VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT})) {
      form->DoKeyDown(m.wParam, uint64_t(m.lParam), sys);
      return;
    }
  }
  if (!form->IsModal() && g_keyDownHook && g_keyDownHook(m)) return;
  form->DoKeyDown(m.wParam, uint64_t(m.lParam), sys);
}

void SysCommand(VLForm* form, const Message& m) {
  vorn::SVLForm* w = vorn::Internals::Window(form);
  switch (m.wParam) {
    case SC_MINIMIZE:
      if (!form->IsModal() && !w->modal) w->window->Show(SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      form->ShowMax();
      break;
    case SC_CLOSE:
      if (w->window->IsEnabled() && form->OnCloseQuery()) delete form;
      break;
    case SC_RESTORE:
      form->ShowRestore();
      break;
    default:
      break;
  }
}

void Dispatch(Message& m) {
  // Windows that belong to no form have no procedure of ours: their
  // messages are dropped.
  VLForm* form = m.window ? vorn::FormOfWindow(m.window->Id()) : nullptr;
  if (!form) return;
  double sx = vorn::ScaleX(), sy = vorn::ScaleY();
  int x = int(m.pt.x / sx);
  int y = int(m.pt.y / sy);
  unsigned short keys = GET_KEYSTATE_WPARAM(m.wParam);
  switch (m.message) {
    case WM_SETFOCUS:
      form->DoSetFocus();
      break;
    case WM_KILLFOCUS:
      form->DoKillFocus();
      break;
    case WM_PAINT:
      form->Redraw();
      break;
    case WM_CLOSE:
      if (form->OnCloseQuery()) delete form;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeyDown(form, m);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (CharAllowed(m)) vorn::Internals::Char(form, m.wParam, uint64_t(m.lParam), m.message == WM_SYSCHAR);
      break;
    case WM_SYSCOMMAND:
      SysCommand(form, m);
      break;
    case WM_TIMER: {
      auto* ctrl = reinterpret_cast<VLCtrl*>(m.wParam);
      if (m.wParam && vorn::IsCtrlAlive(ctrl)) vorn::Internals::TimerTick(ctrl);
      break;
    }
    case WM_MOUSEMOVE:
      form->DoMouseMove(keys, x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (g_mouseDownHook && g_mouseDownHook(m)) break;
      // The hook may have moved the press.
      form->DoMouseDown(GET_KEYSTATE_WPARAM(m.wParam) | (m.message == WM_LBUTTONDOWN ? 1 : 2), int(m.pt.x / sx),
                        int(m.pt.y / sy));
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      form->DoMouseUp(keys | (m.message == WM_LBUTTONUP ? 1 : 2), x, y);
      break;
    case WM_LBUTTONDBLCLK:
      form->DoMouseDbClk(keys, x, y);
      break;
    case WM_MOUSEWHEEL:
      form->DoMouseWheel(keys, GET_WHEEL_DELTA_WPARAM(m.wParam));
      break;
    case WM_MOUSELEAVE:
      vorn::Internals::MouseLeaveFromWindow(form);
      break;
    case WM_SHOWWINDOW:
      vorn::Internals::OnShowWindow(form, m.wParam != 0, m.lParam);
      break;
    case WM_WINDOWPOSCHANGED: {
      // Queued, not sent as on the desktop the toolkit was made for: two moves
      // before the loop runs would echo each other's stale sizes forever, so
      // the window's size now is what counts.
      const SIZE size = form->GetHwnd()->GetSize();
      vorn::Internals::OnWindowPosChanged(form, size.cx, size.cy);
      break;
    }
    default:
      break;  // WM_USER/WM_APP posts, other buttons and the rest are dropped
  }
}

// True when WM_QUIT was met; the messages behind it stay for an outer level.
bool Pump() {
  Message m;
  while (window::PeekMessage(m)) {
    if (m.message == WM_QUIT) return true;
    Dispatch(m);
  }
  return false;
}

void ProcessEntry(const vorn::VLQueueEntry& e) {
  // Only the very objects the entry was posted for: a form or control made
  // since at a freed address has another serial.
  if (e.kind == vorn::kQueueRedraw) {
    if (!e.form) {
      // Posted off the UI thread by the control itself.
      if (!vorn::IsCtrlAlive(e.control, e.ctrlSerial)) return;
      if (!vorn::IsFormAlive(e.control->GetOwnerForm())) return;
      e.control->DoDrawRect();
      return;
    }
    if (!vorn::IsFormAlive(e.form, e.formSerial)) return;
    if (e.control && vorn::IsCtrlAlive(e.control, e.ctrlSerial))
      e.control->DoDrawRect();
    else
      e.form->Redraw();
    return;
  }
  if (e.kind >= vorn::kFirstUserMsg && vorn::IsFormAlive(e.form, e.formSerial))
    e.form->DoUserMsg(unsigned(e.kind), e.p1, e.p2);
}

}  // namespace

int VL_MsgLoop() {
  vorn::g_loopThread = std::this_thread::get_id();
  vorn::g_loopRan = true;
  vorn::EnsurePlatform();
  std::call_once(g_firstRun, [] { vorn::ReadCompatibilityFlag(); });
  vorn::UiQueue& queue = vorn::UiQueue::Instance();
  queue.SetWake(&window::Wake);
  while (!g_quitAll.load()) {
    if (Pump()) return 0;
    // The wake mark is taken before the drain, so a post that finds the ring
    // drained wakes the wait below again.
    queue.ConsumeWake();
    vorn::VLQueueEntry entry;
    bool drained = false;
    while (queue.Take(&entry)) {
      drained = true;
      ProcessEntry(entry);
      if (Pump()) return 0;
    }
    if (drained) continue;
    window::WaitMessage(-1);
  }
  return 0;
}

int VL_QuitLoop() {
  window::PostQuitMessage(0);
  return 0;
}

int VL_QuitLoopEx() {
  g_quitAll = true;
  window::PostQuitMessage(0);
  return 0;
}

char VL_IsMainThread() {
  if (!vorn::g_loopRan.load()) return 1;
  return vorn::g_loopThread.load() == std::this_thread::get_id() ? 1 : 0;
}

uint64_t VL_CtrlSerial(const VLCtrl* ctrl) { return vorn::CtrlSerial(ctrl); }

VLForm* VL_FormOfWindow(const window::Window* w) { return w ? vorn::FormOfWindow(w->Id()) : nullptr; }

char VL_TextBoxHasFocus(const window::Window* w) {
  VLForm* form = VL_FormOfWindow(w);
  if (!form || !w->HasFocus()) return 0;
  return IsTextBox(vorn::Internals::Focus(form)) ? 1 : 0;
}

void SetKeyDownHook(VLMsgHook hook) { g_keyDownHook = hook; }
void SetMouseDownHook(VLMsgHook hook) { g_mouseDownHook = hook; }
