// What reaches ClickTrader from outside: ClientLink's callbacks (on its
// reader threads: they copy and post, nothing more), MainShell's frame
// events, menu commands and hot key, and the command bus (UI thread).
#pragma once
#include <cstdint>

#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {

class TMouseTradeSpi final : public korvane::IClientTradeSpi {  // category 1
 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override;
  void OnUserInfoUpdate() override;
};

class TQuoteDataSpi final : public korvane::IClientEventSpi {  // category 0
 public:
  void OnStateChange(std::uint8_t state) override;
};

class TConfigSpi final : public korvane::IConfigSpi {  // category 4
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override;
  void OnConfigList(std::uint8_t type) override;
};

class TMouseCommonSpi final : public korvane::ICommonSpi {  // category 5
 public:
  void OnFunctionRights(std::uint32_t rights) override;
};

class TFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, std::int64_t a, std::int64_t b) override;
};

// MainShell's handlers (UI thread).
bool OnMenuOrderWindow(int id, void* control, std::int64_t checked, std::int64_t v2);  // command 23
bool OnMenuGridOrder(int id, void* control, std::int64_t v1, std::int64_t v2);         // command 24
bool OnMenuCfmmcToken(int id, void* control, std::int64_t v1, std::int64_t v2);        // command 25
bool OnSpaceHotKey(int f1, int f2, int f3, int vkey);

// The command bus callback of client 0 and of the page panels.
void LinkCallback(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                  const char* text);

}  // namespace clicktrader
