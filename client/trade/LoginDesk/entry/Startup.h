// LoginDesk's start-up and teardown (the exports' work), the opening of the
// login window and the menu and command-bus receivers.
#pragma once

class TModuleLoaderApi;

namespace logindesk {

void LoadLoginDesk(int languageId);
// False when MainShell is missing; else the result of the last receiver
// registration.
bool StartLoginDesk(TModuleLoaderApi* loader);
void StopLoginDesk();

// Opens the login window modally over the main window, kind 1 quote, else
// trade; true once it closed, false when one is open already.
bool ShowLoginWindow(int kind);

// The header controls while they live; null before initialisation, after
// teardown and once MainShell's header freed them.
class TUserTitle;
class TQuoteTitle;
TUserTitle* TradeTitle();
TQuoteTitle* QuoteTitle();
bool OnChangePasswordMenu();

// Tests: forget everything the entry points set up.
void ResetForTest();

}  // namespace logindesk
