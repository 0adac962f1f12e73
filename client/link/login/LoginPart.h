// The part of ClientLink that serves trade login, accounts, users, bank accounts and the per-login lists.
#pragma once
#include "LinkPart.h"

namespace clientlink {

class TLoginPart final : public TLinkPart {
 public:
  explicit TLoginPart(TLinkCore& core);
};

}  // namespace clientlink
