// The part of ClientLink that serves price alerts, market radar and the shared-service requests.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class TAlertPart final : public TLinkPart {
 public:
  explicit TAlertPart(TLinkCore& core);
};

}  // namespace clientlink
