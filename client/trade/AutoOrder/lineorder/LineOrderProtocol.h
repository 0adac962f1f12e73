// What the line-order window and QuoteBoard's K-line chart say to each other
// over MainShell's command bus: the chart enters its drawing state on "B"
// (with the account of a close line in the text), its delete state on "D"
// and goes back to normal on "E". The window also asks LoginDesk for a
// trade login and hears the tool bar's line-order button. UI thread.
#pragma once
#include <string>

namespace autoorder {

inline constexpr const char kLineSender[] = "LineOrder";
inline constexpr const char kLineDraw[] = "B";
inline constexpr const char kLineDelete[] = "D";
inline constexpr const char kLineEnd[] = "E";
inline constexpr const char kLoginSender[] = "ClickTrader";
inline constexpr const char kLoginCommand[] = "ShowLoginDesk";
inline constexpr const char kToolbarSender[] = "TOOLBAR_SENDER";
inline constexpr const char kToolbarLineCommand[] = "SwitchDrawOrder";

// The line modes of the window.
enum LineMode : int { kLineNone = -1, kLineBuy, kLineSell, kLineClose, kLineCloseSecond, kLineDeleting };

// "user=%s;sign=%s" of a close line, cut to 100 characters.
std::string CloseLineText(const std::string& user, const std::string& sign);

// The command bus message from the sender window (MainShell's SendCommand);
// nothing without MainShell.
void SendLineCommand(void* senderWindow, const char* sender, const char* command, const std::string& text);

}  // namespace autoorder
