// The final message of QuantRemover: a small window of its own (caption
// bar, the text, an OK button) drawn with the platform layer alone, since
// the installation's libraries are gone by the time it shows; without a
// display the text goes to standard output.
#pragma once
#include <cstdint>
#include <memory>

#include "Remover.h"

namespace platform::gfx {
class RenderTarget;
}
namespace platform::window {
class Window;
}

namespace quantremover {

inline constexpr int kMessageWidth = 320, kMessageHeight = 150;

// The OK button's box in the window's pixels.
struct Box {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
Box OkButton();

// Draws the whole window into a kMessageWidth x kMessageHeight target.
void DrawMessage(platform::gfx::RenderTarget& target, const MessageTexts& texts, std::uint16_t language);

// The window, centred on the primary monitor, until the trader presses OK,
// Enter, Space or Escape or closes it.
class MessageWindow {
 public:
  MessageWindow();
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  // Starts the display (it stays started for the process) and shows the
  // window: false, showing nothing, when no display can be opened.
  bool Open(const MessageTexts& texts, std::uint16_t language);
  // Waits up to timeoutMs (-1: no limit) for the next message and handles
  // it; false once the trader has answered (or the window is not open).
  bool Step(int timeoutMs = -1);
  platform::window::Window* Window() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Open, then Step until answered, then the display closed. False when no
// display can be opened.
bool ShowMessageWindow(const MessageTexts& texts, std::uint16_t language);

// The window, or the text on standard output without a display.
void ShowMessage(const MessageTexts& texts, std::uint16_t language);

}  // namespace quantremover
