#include "TradeSide.h"

#include <atomic>

namespace servicehost {
namespace {

std::atomic<TServerManager*> gCurrent{nullptr};

}  // namespace

void AttachTradeSide(TServerManager& manager) { gCurrent.store(&manager); }

TServerManager* CurrentTradeSide() { return gCurrent.load(); }

}  // namespace servicehost
