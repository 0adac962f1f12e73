// LoginDesk's start-up and teardown (the exports' work) and the menu and
// command-bus receivers. The start-up makes the login logic (and with it its
// hidden form) on the UI thread before any ClientLink sink is registered.
#pragma once

class TModuleLoaderApi;

namespace logindesk {

void LoadLoginDesk(int languageId);
// False when MainShell is missing; else the result of the last receiver
// registration.
bool StartLoginDesk(TModuleLoaderApi* loader);
void StopLoginDesk();

// The menu's password change (LoginDesk's menu command 22).
bool OnChangePasswordMenu();

// Tests: forget everything the entry points set up.
void ResetForTest();

}  // namespace logindesk
