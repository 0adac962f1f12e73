// The probe's TradeViews side: "tv <command>" is handed to the entry point
// `TradeViewsChainDrive` of the loaded TradeViews.so (the chain tests'
// build of the plug-in, with its plain table views) and its answer comes
// back as "tv <answer>" ("tv none" when the loaded plug-in has no such
// entry point or refuses the command). Commands: "make <view type>",
// "rows <slot>", "remove <slot>" (see ChainViews.cpp), and "insert <user>
// <sign in hex> <contract> <type> <direct><offset> <price> <quantity>": the
// order of "lk order" sent through the data view's checked sending
// (`TradeViewsChainInsert`): "tv sent". "rclick <slot> <row>": a right
// click on that row of order list <slot> ("orders <type>"), injected into
// its form's window as the platform layer gives it: "tv rclicked" (the
// row's menu opens; "tv rclick hidden" or "tv rclick none" else).
#pragma once
#include <string>

void TradeViewsProbeAttach(void (*say)(const std::string&));
// Runs one "tv ..." command line; false when the line is not one.
bool TradeViewsProbeRun(const std::string& line);
