// The part of ClientLink that serves quote hub pages, charts and review.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class THubPart final : public TLinkPart {
 public:
  explicit THubPart(TLinkCore& core);
};

}  // namespace clientlink
