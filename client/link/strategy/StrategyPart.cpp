#include "StrategyPart.h"

#include "DataManager.h"

namespace clientlink {

TStrategyPart::TStrategyPart(TLinkCore& core) : TLinkPart(core) {}

std::unique_ptr<TLinkPart> CreateStrategyPart(TLinkCore& core) { return std::make_unique<TStrategyPart>(core); }

TStrategyPart& TDataManagerApi::Strategy() { return static_cast<TStrategyPart&>(core_->Part(TPartKind::Strategy)); }

}  // namespace clientlink
