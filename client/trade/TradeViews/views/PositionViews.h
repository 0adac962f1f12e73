// The makers of the position, fill and option views: the factory's view
// types 3 (fills tab) and 9 (position details) and the main window's
// classes "MatchTab" and "OptionTab". Called once by the start-up.
#pragma once

namespace tradeviews {

void RegisterPositionViews();

}  // namespace tradeviews
