// The makers of the position, fill and option views: the factory's view
// types 0 (positions tab), 3 (fills tab) and 9 (position details), the main
// window's classes "HoldTab", "MatchTab" and "OptionTab" and the position
// dialogs. Called once by the start-up.
#pragma once

namespace tradeviews {

void RegisterPositionViews();

}  // namespace tradeviews
