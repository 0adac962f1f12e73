// What the two optimisation dialogs use of the quant panel: the strategy
// store (its current strategy, results and weights; QuantLink through it),
// the UI-thread poster, and the run list's parallel count with the
// configuration save. UI thread only.
#pragma once
#include <functional>

namespace quantdesk {

class BaseDlg;
class StaticCtrl;
class NumEdit;
class StrategyManager;
class IMsgPoster;
struct StrategyEntry;

struct OptimisationHost {
  StrategyManager* manager = nullptr;
  IMsgPoster* poster = nullptr;  // null: no progress reaches the dialog
  int parallel = 2;
  std::function<void(int)> storeParallel;  // the run list's nParall
  std::function<void()> saveConfig;        // QuantDesk's configuration file
};

// What both dialogs share: the caption (glyph U+E604, text 251 cut to 20
// characters), a label of the dialog's text colour in "SimSun" 13, a
// numeric edit in the light edit colours, and the store's current strategy
// (null without one).
void SetOptimisationTitle(BaseDlg* dialog);
StaticCtrl* NewOptimisationLabel(int text);
NumEdit* NewOptimisationEdit(int controlId);
StrategyEntry* OptimisedStrategy(StrategyManager* manager);

}  // namespace quantdesk
