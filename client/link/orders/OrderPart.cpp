/*
 * Builds the order part, whose constructor registers its handlers, and lets the API object reach
 * it through the core.
 */
#include "OrderPart.h"

#include "DataManager.h"

namespace clientlink {

TOrderPart::TOrderPart(TLinkCore& core) : TLinkPart(core) { RegisterHandlers(); }

std::unique_ptr<TLinkPart> CreateOrderPart(TLinkCore& core) { return std::make_unique<TOrderPart>(core); }

// The cast is unchecked, so the part held under TPartKind::Order must be a TOrderPart.
TOrderPart& TDataManagerApi::Order() { return static_cast<TOrderPart&>(core_->Part(TPartKind::Order)); }

}  // namespace clientlink
