// The hub's scrambled secrets as the CTP adapters restore and clear them:
// the skeleton's one transform.
#pragma once
#include "GatewaySecrets.h"

namespace ctp {

using gateway::unscramble;
using gateway::wipe;

}  // namespace ctp
