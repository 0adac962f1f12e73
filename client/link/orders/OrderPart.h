// The part of ClientLink that serves order entry, trade queries and order display texts.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class TOrderPart final : public TLinkPart {
 public:
  explicit TOrderPart(TLinkCore& core);
};

}  // namespace clientlink
