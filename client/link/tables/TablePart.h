// The part of ClientLink that serves trade tables, configuration blocks and lists.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class TTablePart final : public TLinkPart {
 public:
  explicit TTablePart(TLinkCore& core);
};

}  // namespace clientlink
