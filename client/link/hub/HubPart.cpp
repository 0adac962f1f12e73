#include "HubPart.h"

#include "DataManager.h"

namespace clientlink {

THubPart::THubPart(TLinkCore& core) : TLinkPart(core) {}

std::unique_ptr<TLinkPart> CreateHubPart(TLinkCore& core) { return std::make_unique<THubPart>(core); }

THubPart& TDataManagerApi::Hub() { return static_cast<THubPart&>(core_->Part(TPartKind::Hub)); }

}  // namespace clientlink
