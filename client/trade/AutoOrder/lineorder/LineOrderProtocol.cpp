/*
 * Builds the account text of a close line and hands commands to MainShell's bus; the shell is
 * looked up on each call, so no pointer is kept here.
 */
#include "LineOrderProtocol.h"

#include "Globals.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

std::string CloseLineText(const std::string& user, const std::string& sign) {
  std::string text = "user=" + user + ";sign=" + sign;
  if (text.size() > 100) text.resize(100);
  return text;
}

void SendLineCommand(void* senderWindow, const char* sender, const char* command, const std::string& text) {
  if (korvane::IMainShellApi* shell = GetServices().mainShell)
    shell->SendCommand(senderWindow, sender, command, text.c_str());
}

}  // namespace autoorder
