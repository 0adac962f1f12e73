// The part of ClientLink that serves strategy orders (condition, cloud, stop-loss, automatic and spread orders) and the function rights.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class TStrategyPart final : public TLinkPart {
 public:
  explicit TStrategyPart(TLinkCore& core);
};

}  // namespace clientlink
