// TradeViews' start-up and shut-down (the plug-in exports call these) and
// the window classes it gives the main window.
#pragma once
#include "korvane/MainShellApi.h"

class TModuleLoaderApi;
class VLCtrlZone;

namespace tradeviews {

void SetLanguage(int languageId);
void StartTradeViews(TModuleLoaderApi* manager);
void StopTradeViews();
// Tests: stops, empties the data view and forgets every fetched plug-in.
void ResetForTest();

// The command-bus handlers of the docked views: "OptionSendOrder"
// "ChangeUser" for the option tab (A), "SelfOrder" "FilterUser" for the
// others (B); the receiver is the view.
void LinkHandlerOptionTab(void* sender, void* receiver, const char* from, const char* command, const char* text);
void LinkHandlerViews(void* sender, void* receiver, const char* from, const char* command, const char* text);

// Makers of the eight window classes' views (by class id 994-1001), set by
// each view's module; a class without one gives the main window no frame.
using FrameMaker = VLCtrlZone* (*)(int group);
void SetFrameMaker(int classId, FrameMaker maker);

}  // namespace tradeviews
