// A part of ClientLink that serves one group of IClientLink slots beside the
// reference data: it registers its frame handlers with core.Dispatch() in its
// constructor (the link core builds every part before any reply pipe is
// read) and keeps its own state. The core owns the parts and destroys them
// after its reader threads have stopped, so a handler never outlives its part.
#pragma once
#include <memory>

namespace clientlink {

class TLinkCore;

enum class TPartKind : int { Login, Order, Table, Strategy, Alert, Hub, Count };

class TLinkPart {
 public:
  explicit TLinkPart(TLinkCore& core) : core_(core) {}
  virtual ~TLinkPart() = default;
  TLinkPart(const TLinkPart&) = delete;
  TLinkPart& operator=(const TLinkPart&) = delete;

 protected:
  TLinkCore& core_;
};

// One factory per part, each defined beside its part.
std::unique_ptr<TLinkPart> CreateLoginPart(TLinkCore& core);
std::unique_ptr<TLinkPart> CreateOrderPart(TLinkCore& core);
std::unique_ptr<TLinkPart> CreateTablePart(TLinkCore& core);
std::unique_ptr<TLinkPart> CreateStrategyPart(TLinkCore& core);
std::unique_ptr<TLinkPart> CreateAlertPart(TLinkCore& core);
std::unique_ptr<TLinkPart> CreateHubPart(TLinkCore& core);

}  // namespace clientlink
