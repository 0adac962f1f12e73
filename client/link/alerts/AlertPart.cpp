#include "AlertPart.h"

#include "DataManager.h"

namespace clientlink {

TAlertPart::TAlertPart(TLinkCore& core) : TLinkPart(core) { RegisterHandlers(); }

std::unique_ptr<TLinkPart> CreateAlertPart(TLinkCore& core) { return std::make_unique<TAlertPart>(core); }

TAlertPart& TDataManagerApi::Alert() { return static_cast<TAlertPart&>(core_->Part(TPartKind::Alert)); }

}  // namespace clientlink
