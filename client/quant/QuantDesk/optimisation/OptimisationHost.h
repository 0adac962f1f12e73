// What the two optimisation dialogs use of the quant panel: the strategy
// store (its current strategy, results and weights; QuantLink through it),
// the UI-thread poster, and the run list's parallel count with the
// configuration save. UI thread only.
#pragma once
#include <functional>

namespace quantdesk {

class StrategyManager;
class IMsgPoster;

struct OptimisationHost {
  StrategyManager* manager = nullptr;
  IMsgPoster* poster = nullptr;  // null: no progress reaches the dialog
  int parallel = 2;
  std::function<void(int)> storeParallel;  // the run list's nParall
  std::function<void()> saveConfig;        // QuantDesk's configuration file
};

}  // namespace quantdesk
