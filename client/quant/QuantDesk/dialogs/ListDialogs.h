// The dialogs the strategy list opens from its menu and the tool bar: the
// strategy start dialog, the partition, name and account dialogs, and the
// run settings, each run modally over the list's form for the node the
// command was given on.
#pragma once

namespace quantdesk {

class StrategyListCtrl;
class StrategyManager;

// True when the dialog ended with OK.
bool RunListDialog(StrategyListCtrl* list, StrategyManager* manager, unsigned command);

}  // namespace quantdesk
