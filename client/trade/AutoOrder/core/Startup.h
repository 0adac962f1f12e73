// The plug-in's start-up (OnPluginInit), its window set-up and its teardown
// (OnPluginFree), and the hidden form through which ClientLink's callbacks
// hand window changes to the UI thread.
#pragma once

class TModuleLoaderApi;

namespace autoorder {

// The plug-in form's own messages.
enum : unsigned {
  kMsgApplyRights = 1100,      // the rights changed: windows hidden, page enabled
  kMsgDeliverUserInfo = 1101,  // user information changed: the bill query content
};

// Queued to the plug-in's hidden form; dropped (nothing to change yet)
// before start-up made it. Any thread.
void PostToPluginForm(unsigned id);

void OnPluginLoadDo(int languageId);
// A null manager does nothing. Without MainShell or ClientLink: a log line,
// nothing set up.
void StartAutoOrder(TModuleLoaderApi* manager);
void WindowSetUp(int mode);
// Teardown, MainShell still there: ClientLink's registrations, the windows
// AutoOrder frees, the fast order window's position, the frame-event sink
// and the three window hot keys.
void StopAutoOrder();

// Back to a fresh library (tests): every slot emptied, services cleared.
void ResetAutoOrderForTest();

}  // namespace autoorder
