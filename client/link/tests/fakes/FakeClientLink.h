// A scriptable ClientLink for client plug-ins' tests: plates with their
// items, exchanges, commodities, contracts and spread definitions,
// registered callback objects per category, and pushes that arrive
// from a thread of the fake's own (as ClientLink's pipe readers call), each
// push waited for before the call returns. Every other operation answers as
// the generated do-nothing stub does.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace fakes {

class FakeClientLink {
 public:
  FakeClientLink();
  ~FakeClientLink();
  FakeClientLink(const FakeClientLink&) = delete;
  FakeClientLink& operator=(const FakeClientLink&) = delete;

  korvane::IClientLink* Api();

  // Plates as the access service lists them; name is UTF-8.
  void AddPlate(const std::string& key, const std::string& utf8Name, const std::string& parentKey);
  void AddPlateItem(const std::string& plateKey, char kind, const std::string& code);

  // A contract's display name and short code, GBK bytes as ClientLink
  // hands them out (GetContractDisplayName, GetContractShortCode).
  void SetContractTexts(const std::string& code, const std::string& gbkName, const std::string& shortCode);

  // Reference data, listed in the order added (records keep their address).
  // `firstLeg`: a spread commodity's first leg commodity, added before it.
  void AddExchange(const std::string& code, const std::string& utf8Name);
  void AddCommodity(const std::string& code, char type, const std::string& utf8Name,
                    const std::string& firstLeg = "");
  // Its commodity (the code up to the last '|') must have been added.
  const korvane::TContractEntry* AddContract(const std::string& code);
  // The contract the commodity's virtual main contract resolves to.
  void SetMainContract(const std::string& commodity, const std::string& contract);
  void SetCommodityFlags(const std::string& commodity, int flags);  // GetCommodityTypeMask
  void SetSimulated(const std::string& commodity);                  // IsOutsideQuoteRights
  void AddSpreadDef(const std::string& code);                      // kind 'S'
  void SetAllExchange(bool all);

  // Callback objects registered under a category, in registration order.
  std::vector<void*> Registered(int category) const;

  // Runs fn on the fake's push thread and waits for it.
  void PushFromThread(const std::function<void()>& fn);
  // IClientEventSpi::OnStateChange to every category-0 object, from the
  // push thread; the same for IConfigSpi::OnConfigBlock.
  void PushState(std::uint8_t state);
  void PushConfigBlock(std::uint8_t type, const void* block);

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
