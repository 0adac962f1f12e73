// The spread views' makers (view type 12, the "MultiFund" window) and the
// spread position modify dialog the factory runs, set at start-up.
#pragma once

namespace tradeviews {

void RegisterSpreadViews();
// ITradeViews ShowSpreadHoldModify: the dialog for the spread and account
// (either may be null), run modally on the main form; a spread that cannot
// be named shows the message box instead.
void RunSpreadHoldModify(const char* spread, const char* user);

}  // namespace tradeviews
