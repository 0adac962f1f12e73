// The small Windows-shaped types that the toolkit's interfaces carry: points,
// rectangles and sizes (whole pixels and float DIPs), the colour, the 2-D
// matrix, SYSTEMTIME, virtual-key codes, mouse-key flags, the window message
// ids and show commands of platform/window, and system-metric indexes.
// Declared here once with the fields the toolkit uses; the numeric values are
// the familiar Windows ones so that code written against them reads the same.
#pragma once
#include <cstdint>

// ---- Geometry in whole pixels -------------------------------------------------
struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// ---- Geometry in float DIPs (1/96 inch) --------------------------------------
struct D2D_POINT_2F {
  float x = 0;
  float y = 0;
};

struct D2D_SIZE_F {
  float width = 0;
  float height = 0;
};

struct D2D_RECT_F {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

struct D2D1_ROUNDED_RECT {
  D2D_RECT_F rect;
  float radiusX = 0;
  float radiusY = 0;
};

struct D2D1_ELLIPSE {
  D2D_POINT_2F point;  // centre
  float radiusX = 0;
  float radiusY = 0;
};

// Row-vector affine matrix: x' = x*_11 + y*_21 + _31, y' = x*_12 + y*_22 + _32.
struct D2D_MATRIX_3X2_F {
  float _11 = 1, _12 = 0;
  float _21 = 0, _22 = 1;
  float _31 = 0, _32 = 0;
};

using D2D1_POINT_2F = D2D_POINT_2F;
using D2D1_SIZE_F = D2D_SIZE_F;
using D2D1_RECT_F = D2D_RECT_F;
using D2D1_MATRIX_3X2_F = D2D_MATRIX_3X2_F;

// The colour of every GUI interface: four floats in 0..1, straight alpha.
struct D3DCOLORVALUE {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};
using D2D1_COLOR_F = D3DCOLORVALUE;

struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Font weights of text formats and layouts (platform/gfx).
enum DWRITE_FONT_WEIGHT : int {
  DWRITE_FONT_WEIGHT_THIN = 100,
  DWRITE_FONT_WEIGHT_EXTRA_LIGHT = 200,
  DWRITE_FONT_WEIGHT_LIGHT = 300,
  DWRITE_FONT_WEIGHT_SEMI_LIGHT = 350,
  DWRITE_FONT_WEIGHT_NORMAL = 400,
  DWRITE_FONT_WEIGHT_MEDIUM = 500,
  DWRITE_FONT_WEIGHT_SEMI_BOLD = 600,
  DWRITE_FONT_WEIGHT_BOLD = 700,
  DWRITE_FONT_WEIGHT_EXTRA_BOLD = 800,
  DWRITE_FONT_WEIGHT_BLACK = 900,
  DWRITE_FONT_WEIGHT_EXTRA_BLACK = 950,
};

// ---- Packing helpers for message parameters ----------------------------------
constexpr int16_t GET_X_LPARAM(int64_t lp) { return static_cast<int16_t>(lp & 0xFFFF); }
constexpr int16_t GET_Y_LPARAM(int64_t lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }
constexpr int16_t GET_WHEEL_DELTA_WPARAM(uint64_t wp) { return static_cast<int16_t>((wp >> 16) & 0xFFFF); }
constexpr uint16_t GET_KEYSTATE_WPARAM(uint64_t wp) { return static_cast<uint16_t>(wp & 0xFFFF); }
constexpr int64_t MAKELPARAM(int lo, int hi) {
  return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16)));
}
constexpr int WHEEL_DELTA = 120;

// ---- Mouse-key flags (wParam of mouse messages) -------------------------------
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;
constexpr unsigned MK_XBUTTON1 = 0x0020;
constexpr unsigned MK_XBUTTON2 = 0x0040;

// ---- Window messages delivered by platform/window ----------------------------
// Key messages: wParam = virtual-key code; lParam = repeat count (bits 0-15),
//   scan code (16-23), extended key (24), Alt down (29), previously down (30),
//   being released (31).
// WM_CHAR/WM_SYSCHAR: wParam = one UTF-32 character, lParam as the key's.
//   platform/window translates characters itself (typed text, committed input
//   method text, and 13 for Enter); the loop must not translate key-downs.
// Mouse messages: wParam = MK_ flags; lParam = MAKELPARAM(x, y) in client
//   pixels (Message::pt holds the same point unclipped). WM_MOUSEWHEEL: high
//   word of wParam = delta (WHEEL_DELTA per notch), lParam = screen pixels.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;            // lParam = client top-left, screen pixels
constexpr unsigned WM_SIZE = 0x0005;            // wParam = SIZE_*, lParam = MAKELPARAM(w, h)
constexpr unsigned WM_ACTIVATE = 0x0006;        // wParam = WA_*
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_ENABLE = 0x000A;           // wParam = enabled
constexpr unsigned WM_PAINT = 0x000F;           // the window's content was lost or exposed
constexpr unsigned WM_CLOSE = 0x0010;           // posted by the toolkit; the desktop's close request is WM_SYSCOMMAND SC_CLOSE
constexpr unsigned WM_QUIT = 0x0012;            // wParam = exit code; no window
constexpr unsigned WM_SHOWWINDOW = 0x0018;      // wParam = shown, lParam = SW_PARENT* or 0
constexpr unsigned WM_ACTIVATEAPP = 0x001C;
constexpr unsigned WM_WINDOWPOSCHANGED = 0x0047;  // after a move or resize: lParam = MAKELPARAM(x, y), pt = (width, height)
constexpr unsigned WM_NCDESTROY = 0x0082;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
constexpr unsigned WM_IME_STARTCOMPOSITION = 0x010D;
constexpr unsigned WM_IME_ENDCOMPOSITION = 0x010E;
constexpr unsigned WM_IME_COMPOSITION = 0x010F;  // Message::text = composition; wParam = cursor
constexpr unsigned WM_SYSCOMMAND = 0x0112;       // wParam = SC_*
constexpr unsigned WM_TIMER = 0x0113;            // wParam = timer id
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_MOUSEHWHEEL = 0x020E;
constexpr unsigned WM_MOUSELEAVE = 0x02A3;       // after Window::TrackMouseLeave
constexpr unsigned WM_CLIPBOARDUPDATE = 0x031D;
constexpr unsigned WM_DISPLAYCHANGE = 0x007E;
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_APP = 0x8000;

// WM_SIZE kinds.
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned SIZE_MINIMIZED = 1;
constexpr unsigned SIZE_MAXIMIZED = 2;

// WM_ACTIVATE kinds.
constexpr unsigned WA_INACTIVE = 0;
constexpr unsigned WA_ACTIVE = 1;

// WM_SHOWWINDOW reasons (lParam).
constexpr unsigned SW_PARENTCLOSING = 1;
constexpr unsigned SW_PARENTOPENING = 3;

// WM_SYSCOMMAND commands (wParam).
constexpr unsigned SC_SIZE = 0xF000;
constexpr unsigned SC_MOVE = 0xF010;
constexpr unsigned SC_MINIMIZE = 0xF020;  // 61472
constexpr unsigned SC_MAXIMIZE = 0xF030;  // 61488
constexpr unsigned SC_CLOSE = 0xF060;     // 61536
constexpr unsigned SC_RESTORE = 0xF120;   // 61728

// Show commands (platform::window::Window::Show).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// System metric indexes (platform::window::GetSystemMetrics), in pixels.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// ---- Virtual-key codes --------------------------------------------------------
// Letters are 'A'..'Z' (0x41-0x5A) and digits '0'..'9' (0x30-0x39).
constexpr unsigned VK_LBUTTON = 0x01;
constexpr unsigned VK_RBUTTON = 0x02;
constexpr unsigned VK_CANCEL = 0x03;
constexpr unsigned VK_MBUTTON = 0x04;
constexpr unsigned VK_XBUTTON1 = 0x05;
constexpr unsigned VK_XBUTTON2 = 0x06;
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_CLEAR = 0x0C;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;  // Alt
constexpr unsigned VK_PAUSE = 0x13;
constexpr unsigned VK_CAPITAL = 0x14;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;  // Page Up
constexpr unsigned VK_NEXT = 0x22;   // Page Down
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_SELECT = 0x29;
constexpr unsigned VK_PRINT = 0x2A;
constexpr unsigned VK_EXECUTE = 0x2B;
constexpr unsigned VK_SNAPSHOT = 0x2C;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_HELP = 0x2F;
constexpr unsigned VK_LWIN = 0x5B;
constexpr unsigned VK_RWIN = 0x5C;
constexpr unsigned VK_APPS = 0x5D;
constexpr unsigned VK_SLEEP = 0x5F;
constexpr unsigned VK_NUMPAD0 = 0x60;
constexpr unsigned VK_NUMPAD1 = 0x61;
constexpr unsigned VK_NUMPAD2 = 0x62;
constexpr unsigned VK_NUMPAD3 = 0x63;
constexpr unsigned VK_NUMPAD4 = 0x64;
constexpr unsigned VK_NUMPAD5 = 0x65;
constexpr unsigned VK_NUMPAD6 = 0x66;
constexpr unsigned VK_NUMPAD7 = 0x67;
constexpr unsigned VK_NUMPAD8 = 0x68;
constexpr unsigned VK_NUMPAD9 = 0x69;
constexpr unsigned VK_MULTIPLY = 0x6A;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_SEPARATOR = 0x6C;
constexpr unsigned VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E;
constexpr unsigned VK_DIVIDE = 0x6F;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F2 = 0x71;
constexpr unsigned VK_F3 = 0x72;
constexpr unsigned VK_F4 = 0x73;
constexpr unsigned VK_F5 = 0x74;
constexpr unsigned VK_F6 = 0x75;
constexpr unsigned VK_F7 = 0x76;
constexpr unsigned VK_F8 = 0x77;
constexpr unsigned VK_F9 = 0x78;
constexpr unsigned VK_F10 = 0x79;
constexpr unsigned VK_F11 = 0x7A;
constexpr unsigned VK_F12 = 0x7B;
constexpr unsigned VK_F13 = 0x7C;
constexpr unsigned VK_F14 = 0x7D;
constexpr unsigned VK_F15 = 0x7E;
constexpr unsigned VK_F16 = 0x7F;
constexpr unsigned VK_F17 = 0x80;
constexpr unsigned VK_F18 = 0x81;
constexpr unsigned VK_F19 = 0x82;
constexpr unsigned VK_F20 = 0x83;
constexpr unsigned VK_F21 = 0x84;
constexpr unsigned VK_F22 = 0x85;
constexpr unsigned VK_F23 = 0x86;
constexpr unsigned VK_F24 = 0x87;
constexpr unsigned VK_NUMLOCK = 0x90;
constexpr unsigned VK_SCROLL = 0x91;
constexpr unsigned VK_LSHIFT = 0xA0;
constexpr unsigned VK_RSHIFT = 0xA1;
constexpr unsigned VK_LCONTROL = 0xA2;
constexpr unsigned VK_RCONTROL = 0xA3;
constexpr unsigned VK_LMENU = 0xA4;
constexpr unsigned VK_RMENU = 0xA5;
constexpr unsigned VK_OEM_1 = 0xBA;       // ';:'
constexpr unsigned VK_OEM_PLUS = 0xBB;    // '=+'
constexpr unsigned VK_OEM_COMMA = 0xBC;   // ',<'
constexpr unsigned VK_OEM_MINUS = 0xBD;   // '-_'
constexpr unsigned VK_OEM_PERIOD = 0xBE;  // '.>'
constexpr unsigned VK_OEM_2 = 0xBF;       // '/?'
constexpr unsigned VK_OEM_3 = 0xC0;       // '`~'
constexpr unsigned VK_OEM_4 = 0xDB;       // '[{'
constexpr unsigned VK_OEM_5 = 0xDC;       // '\|'
constexpr unsigned VK_OEM_6 = 0xDD;       // ']}'
constexpr unsigned VK_OEM_7 = 0xDE;       // ''"'
constexpr unsigned VK_OEM_102 = 0xE2;     // '<>' on the 102-key board
constexpr unsigned VK_PROCESSKEY = 0xE5;  // 229: a key the input method consumed
