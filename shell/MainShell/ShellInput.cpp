// MainShell's header and status controls, hot keys, frame-event sinks,
// display options, skin and theme colours.
#include "Shell.h"
#include "TradeLogin.h"
#include "platform/Profile.h"

namespace mainshell {

// The control takes the slot `index`. One already there is detached from the header, not deleted,
// and Layout places the slots in ascending index order.
bool Shell::AddHeaderCtrl(int index, void* control, int) {
  if (closed_ || control == nullptr) return false;
  auto* ctrl = static_cast<VLCtrl*>(control);
  // Must come before the lookup, so that DelChild is not handed a control that has already left
  // the bar.
  DropGoneChildren(header_, headerCtrls_);
  auto it = headerCtrls_.find(index);
  if (it != headerCtrls_.end()) header_.DelChild(it->second);
  if (!header_.AddChild(ctrl)) return false;
  headerCtrls_[index] = ctrl;
  Layout();
  return true;
}

// Widths are kept by index apart from the controls, so one may be set before its control is added
// and still applies after a replacement. Negative widths count as 0.
void Shell::SetHeaderCtrlWidth(int index, int width) {
  headerWidths_[index] = std::max(0, width);
  Layout();
}

// Works like AddHeaderCtrl, by position. A `visible` of 0 does not hide the control, it only
// leaves its state as it was.
bool Shell::AddStatusBarCtrl(int position, void* control, int visible) {
  if (closed_ || control == nullptr) return false;
  auto* ctrl = static_cast<VLCtrl*>(control);
  DropGoneChildren(statusBar_, statusCtrls_);
  auto it = statusCtrls_.find(position);
  if (it != statusCtrls_.end()) statusBar_.DelChild(it->second);
  if (!statusBar_.AddChild(ctrl)) return false;
  statusCtrls_[position] = ctrl;
  if (visible != 0) ctrl->Show();
  Layout();
  return true;
}

// Compares addresses only and never follows a placed pointer, so entries of destroyed controls can
// be dropped too. With {1: A, 2: B} placed and only B still in the bar, {2: B} remains.
void Shell::DropGoneChildren(const VLCtrl& bar, std::map<int, VLCtrl*>& placed) {
  VLCtrl* kids[16];
  const int n = bar.GetChildCtrls(kids, 16);
  for (auto it = placed.begin(); it != placed.end();) {
    if (std::find(kids, kids + n, it->second) == kids + n) {
      it = placed.erase(it);
    } else {
      ++it;
    }
  }
}

// Several callbacks may share one key combination; only an exact repeat adds nothing, and it still
// returns true.
bool Shell::RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback callback) {
  if (closed_ || callback == nullptr) return false;
  // Flags are reduced to 0 or 1 because OnKeyHook compares them with such values: an f1 of 4 is
  // kept as 1 and matches Alt held.
  const HotKey key{f1 != 0, f2 != 0, f3 != 0, vkey, callback};
  for (const HotKey& k : hotKeys_) {
    if (k.f1 == key.f1 && k.f2 == key.f2 && k.f3 == key.f3 && k.vkey == vkey && k.callback == callback) return true;
  }
  hotKeys_.push_back(key);
  return true;
}

bool Shell::UnregisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback callback) {
  const auto before = hotKeys_.size();
  hotKeys_.erase(std::remove_if(hotKeys_.begin(), hotKeys_.end(),
                                [&](const HotKey& k) {
                                  return k.f1 == (f1 != 0) && k.f2 == (f2 != 0) && k.f3 == (f3 != 0) &&
                                         k.vkey == vkey && k.callback == callback;
                                }),
                 hotKeys_.end());
  return hotKeys_.size() != before;
}

namespace {

// Function and arrow keys are not in these ranges, so hot keys on them work even while a text box
// has the focus.
bool TypesText(unsigned vkey) {
  return (vkey >= 'A' && vkey <= 'Z') || (vkey >= '0' && vkey <= '9') || vkey == VK_SPACE ||
         (vkey >= VK_NUMPAD0 && vkey <= VK_DIVIDE) || (vkey >= 0xBA && vkey <= 0xC0) || (vkey >= 0xDB && vkey <= 0xDF) ||
         vkey == 0xE2;
}

}  // namespace

// Callbacks run in the order of registration until one returns true, which also makes this return
// true.
bool Shell::OnKeyHook(platform::window::Message& msg) {
  if (closed_ || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  const int vkey = int(msg.wParam & 0xFF);
  if (vkey == int(VK_SHIFT) || vkey == int(VK_CONTROL) || vkey == int(VK_MENU)) return false;
  const int alt = ComGetAsyncKeyState(VK_MENU) ? 1 : 0;
  const int ctrl = ComGetAsyncKeyState(VK_CONTROL) ? 1 : 0;
  const int shift = ComGetAsyncKeyState(VK_SHIFT) ? 1 : 0;
  // Shift is not tested here, since Shift with a letter still types text.
  if (alt == 0 && ctrl == 0 && TypesText(unsigned(vkey))) {
    // Typing into a text box, of any form, wins over a hot key of a plain key.
    if (VL_FormOfWindow(msg.window) == nullptr) return false;  // a window of no form: the key goes nowhere
    if (VL_TextBoxHasFocus(msg.window)) return false;
  }
  const std::vector<HotKey> keys = hotKeys_;  // a callback may (un)register keys
  for (const HotKey& k : keys) {
    if (k.vkey != vkey || k.f1 != alt || k.f2 != ctrl || k.f3 != shift) continue;
    // An earlier callback may have closed the main window.
    if (closed_) return false;
    // Unregistered by an earlier callback of this key: not called.
    const bool still = std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const HotKey& h) {
      return h.vkey == k.vkey && h.f1 == k.f1 && h.f2 == k.f2 && h.f3 == k.f3 && h.callback == k.callback;
    });
    if (still && k.callback(alt, ctrl, shift, vkey)) return true;
  }
  return false;
}

bool Shell::AddFrameEventSink(IFrameEvent* sink) {
  if (closed_ || sink == nullptr) return false;
  for (const Sink& s : sinks_) {
    // A serial of 0 marks a sink that is no VLCtrl, known by its address alone. For a control the
    // serial must match too, as a new object can reuse the address of a destroyed one.
    if (s.sink == sink && (s.serial == 0 || VL_CtrlSerial(s.ctrl) == s.serial)) return true;
  }
  RemoveFrameEventSink(sink);  // a destroyed sink's entry at this address
  const VLCtrl* ctrl = dynamic_cast<const VLCtrl*>(sink);
  sinks_.push_back(Sink{sink, ctrl, ctrl != nullptr ? VL_CtrlSerial(ctrl) : 0});
  return true;
}

// A frame's zone and its control both lead to a watch on the control. An address without a live
// serial gives an empty watch.
CommandBus::Watch Shell::WatchOf(void* window) const {
  const VLCtrl* ctrl = nullptr;
  if (const Frame* f = FrameOfWindow(window)) ctrl = f->ctrl;
  if (ctrl == nullptr) ctrl = static_cast<const VLCtrl*>(window);  // looked up by address only
  const uint64_t serial = VL_CtrlSerial(ctrl);
  return serial != 0 ? CommandBus::Watch{ctrl, serial} : CommandBus::Watch{};
}

// Walks a copy, so sinks may add or remove entries while being called: one added during the event
// is not called for it, one removed before its turn is skipped.
void Shell::RaiseEvent(int event, int64_t a, int64_t b) {
  const std::vector<Sink> snapshot = sinks_;
  for (const Sink& entry : snapshot) {
    if (closed_) return;
    auto now = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) {
      return s.sink == entry.sink && s.serial == entry.serial;
    });
    if (now == sinks_.end()) continue;
    // Checked before the call, because a destroyed control's sink pointer must not be used.
    if (entry.serial != 0 && VL_CtrlSerial(entry.ctrl) != entry.serial) {
      log_.Warn("a frame-event sink was destroyed without RemoveFrameEventSink: dropped");
      sinks_.erase(now);
      continue;
    }
    IFrameEvent* sink = entry.sink;
    try {
      sink->OnFrameEvent(event, a, b);
    } catch (...) {
      log_.Error("a frame-event sink threw on event %d", event);
    }
  }
}

// ---- Options, skin, colours ----------------------------------------------------

void Shell::SetOption(int key, int value) {
  // Made 0 or 1 before the comparison, so going from 1 to 5 stores 1 and raises no event.
  if (key == 3) value = value != 0 ? 1 : 0;
  const int old = GetOption(key);
  // Stored before the events, so a sink that reads the option sees the new value.
  options_[key] = value;
  if (key == 3 && old != value) RaiseEvent(korvane::kFrameEventOption);
  if (key == 4 && old != value) RaiseEvent(korvane::kFrameEventUpdate);
}

void Shell::SaveOptions(void*) {
  for (const auto& [key, value] : options_) {
    platform::ProfileWriteString(optionsPath_, "Options", std::to_string(key), std::to_string(value).c_str());
  }
  platform::ProfileWriteString(optionsPath_, "MainShell", "skin", std::to_string(skin_).c_str());
  // The setting in force is written too, so the file shows the trader where it is.
  platform::ProfileWriteString(optionsPath_, "MainShell", "StartLogin", startLoginWanted_ ? "1" : "0");
}

// Out-of-range values are clamped (7 becomes 2) and saved before the sinks hear of it. Both events
// are raised even if the skin is unchanged.
void Shell::SetSkin(int skin) {
  skin_ = std::clamp(skin, 0, 2);
  SaveOptions(nullptr);
  RaiseEvent(korvane::kFrameEventSkin);
  RaiseEvent(korvane::kFrameEventSkinReload);
  if (form_ != nullptr) form_->Redraw();
}

// `rgba` must have room for four floats.
void Shell::GetThemeColour(float* rgba, void* window) {
  if (rgba == nullptr) return;
  static const unsigned colours[] = {0x808080, 0xE0463C, 0x3C8CE0, 0x3CC878, 0xE0C83C,
                                     0xB45AE0, 0x3CD2D2, 0xE08C3C, 0xE05AA0};
  const int group = bus_.GroupOf(window);
  // Groups outside 0 to 8 get the first colour, the same as group 0.
  const D3DCOLORVALUE c = Rgb(colours[group >= 0 && group < 9 ? group : 0]);
  rgba[0] = c.r;
  rgba[1] = c.g;
  rgba[2] = c.b;
  rgba[3] = c.a;
}

bool Shell::CheckTradeLogin() { return AnyTradeLoginReady(link_); }

}  // namespace mainshell
