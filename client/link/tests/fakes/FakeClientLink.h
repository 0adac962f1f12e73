// A scriptable ClientLink for client plug-ins' tests: plates with their
// items, registered callback objects per category, and pushes that arrive
// from a thread of the fake's own (as ClientLink's pipe readers call), each
// push waited for before the call returns. Every other operation answers as
// the generated do-nothing stub does.
#pragma once
#include <cstddef>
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

  // Callback objects registered under a category, in registration order.
  std::vector<void*> Registered(int category) const;

  // Runs fn on the fake's push thread and waits for it.
  void PushFromThread(const std::function<void()>& fn);
  // IClientEventSpi::OnStateChange to every category-0 object, from the
  // push thread; the same for IConfigSpi::OnConfigBlock.
  void PushState(std::uint8_t state);
  void PushConfigBlock(std::uint8_t type, const void* block);

  // ---- Accounts, settings and orders of the trading panels ----
  // Publishes the account's user and login records as new copies (as
  // ClientLink does when one changes); earlier copies stay readable.
  // GetUsers walks accounts in user-number-and-sign order.
  void SetUser(const std::string& user, const std::string& sign, bool loggedIn);
  void SetFunctionRights(std::uint32_t rights);
  // GetConfigBlock answers the bytes given (zeros for a type never set).
  void SetConfigBlock(std::uint8_t type, const void* block, std::size_t size);
  // A configuration list: records of one size, in the order given.
  void SetConfigList(std::uint8_t type, std::size_t recordSize, const std::vector<std::string>& records);
  // A contract "EXCH|T|COMMODITY|MONTH" of a commodity of that type letter;
  // GetContracts resolves it and GetCommodities its commodity key.
  void AddContract(const std::string& code, char commodityType);
  void SetVirtualContract(const std::string& code, const std::string& realCode);
  // A spread definition resolved by its code: two known leg contracts and a formula.
  void AddSpreadDef(const std::string& code, const std::string& leg1, const std::string& leg2,
                    const std::string& formula);
  // InsertOrderEx: every 437-byte request kept with the id it was given
  // (ids count from 1).
  struct SentOrder {
    std::string bytes;
    std::uint32_t requestId;
  };
  std::vector<SentOrder> SentOrders() const;
  // IClientTradeSpi::OnUserInfoUpdate / OnLoginStateNotice(null) to every
  // category-1 object, from the push thread.
  void PushUserInfoUpdate();
  void PushLoginState();

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
