#include "LoginPart.h"

#include "DataManager.h"

namespace clientlink {

TLoginPart::TLoginPart(TLinkCore& core) : TLinkPart(core) {}

std::unique_ptr<TLinkPart> CreateLoginPart(TLinkCore& core) { return std::make_unique<TLoginPart>(core); }

TLoginPart& TDataManagerApi::Login() { return static_cast<TLoginPart&>(core_->Part(TPartKind::Login)); }

}  // namespace clientlink
