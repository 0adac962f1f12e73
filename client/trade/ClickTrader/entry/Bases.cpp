/*
 * Ties a client's registration with the dispatcher to its lifetime; a flag makes a second Leave do
 * nothing.
 */
#include "Bases.h"

#include "Globals.h"
#include "MouseLogic.h"

namespace clicktrader {

TClient::TClient(int id) : clientId_(id) { GetMouseLogic().RegisterClient(id, this); }

TClient::~TClient() { Leave(); }

void TClient::Leave() {
  if (!registered_) return;
  registered_ = false;
  GetMouseLogic().UnregisterClient(clientId_, this);
}


}  // namespace clicktrader
