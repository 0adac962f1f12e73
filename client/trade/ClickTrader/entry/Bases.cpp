#include "Bases.h"

#include "Globals.h"
#include "MouseLogic.h"

namespace clicktrader {

TClient::TClient(int id) : clientId_(id) { GetMouseLogic().RegisterClient(id, this); }

TClient::~TClient() { GetMouseLogic().UnregisterClient(clientId_, this); }

TMouseClient::TMouseClient() : TClient(kClientOrderWindow) {}

TSelfOrder::TSelfOrder(int kind, int linkGroup) : kind_(kind), linkGroup_(static_cast<std::uint32_t>(linkGroup)) {}

TSelfOrder::~TSelfOrder() {
  if (registered_) GetMouseLogic().UnregisterClient(kind_, this);
}

void TSelfOrder::OnZoneEvent(void* host, std::int64_t, std::int64_t) {
  if (registered_ || host == nullptr) return;
  registered_ = true;
  GetMouseLogic().RegisterClient(kind_, this, static_cast<VLCtrlZone*>(this), static_cast<int>(linkGroup_));
}

VLCtrlZone* CreateSelfOrderPanel(void*, int group, void*, int) { return new TSelfOrder(kClientSelfOrder, group); }
VLCtrlZone* CreateHorzOrderPanel(void*, int group, void*, int) { return new TSelfOrder(kClientHorzOrder, group); }

}  // namespace clicktrader
