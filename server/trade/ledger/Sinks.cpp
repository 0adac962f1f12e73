#include "Sinks.h"

#include <cstring>

namespace tradeledger {

namespace {

void PostHub(TableCenter& center, std::uint32_t number, const void* record) { center.Post(number, record, Origin::kHub); }
void PostShared(TableCenter& center, std::uint32_t number, const void* record) {
  center.Post(number, record, Origin::kShared);
}

bool IsStrategyTrigger(char type) { return type != '\0' && std::strchr("BEFGHLRS", type) != nullptr; }

class TradeDataSpi final : public ITradeSpi {
 public:
  explicit TradeDataSpi(TableCenter& center) : center_(center) {}
  void OnDisconnect(int, const TLogin*) override { PostHub(center_, 1034, nullptr); }
  void OnInitProgress(int error, int step, const TLogin*) override {
    if (error == 0 && step == kTipReady) {
      center_.ReloadNow();
    }
  }
  void OnOrder(const TOrder* order) override {
    if (order == nullptr) return;
    // The hub's own record, which its gateways keep writing under its lock.
    char type;
    {
      HubLock hub(center_.services().tradeData);
      type = order->Insert.StrategyType;
    }
    if (IsStrategyTrigger(type)) {
      PostHub(center_, 1053, order);
    } else if (type == 'D' || type == 'J' || type == 'X') {
      PostHub(center_, 1052, order);
    } else {
      PostHub(center_, 1035, order);
    }
  }
  void OnMatch(const TMatch* match) override { PostHub(center_, 1038, match); }
  void OnEvent62(const void* record) override { PostHub(center_, 1039, record); }
  void OnEvent63(const void* record) override { PostHub(center_, 1040, record); }
  void OnPosition(const TPosition* position) override { PostHub(center_, 1041, position); }
  void OnPositionSubTotal(const TPosition* position) override { PostHub(center_, 1042, position); }
  void OnPositionTotal(const TPosition* position) override { PostHub(center_, 1043, position); }
  void OnEvent34(const void* record) override { PostHub(center_, 1045, record); }
  void OnMoney(const TMoney* money) override { PostHub(center_, 1049, money); }
  void OnNotice(const TNotice* notice) override { PostHub(center_, 1050, notice); }
  void OnQueryEnd(char code) override {
    switch (code) {
      case 33: PostHub(center_, 1043, nullptr); break;
      case 31:
        PostHub(center_, 1041, nullptr);
        PostHub(center_, 1051, nullptr);
        break;
      case 28: PostHub(center_, 1059, nullptr); break;
      // A purge or a login merge: the records it discarded leave every list.
      case 53: PostHub(center_, 1034, nullptr); break;
      default: break;
    }
  }
  void OnBankTransfer(const TBankTransfer* transfer) override { PostHub(center_, 1057, transfer); }
  void OnEvent71(const void* record) override { PostHub(center_, 1046, record); }
  void OnEvent72(const void* record) override { PostHub(center_, 1055, record); }
  void OnEvent91(const void* record) override { PostHub(center_, 1051, record); }
  void OnExt1(const TExt1Record* record) override { PostHub(center_, 1054, record); }
  void OnEvent87(const void* record) override { PostHub(center_, 1061, record); }
  void OnExt2(const TExt2Record* record) override { PostHub(center_, 1060, record); }

 private:
  TableCenter& center_;
};

class SpreadDataSpi final : public ICommonInteractStrategy {
 public:
  explicit SpreadDataSpi(TableCenter& center) : center_(center) {}
  void OnInteract3(const void*) override { PostShared(center_, 1058, nullptr); }
  void OnInteract6(const void* record) override { PostShared(center_, 1044, record); }
  void OnInteract9(const void* record) override { PostShared(center_, 1056, record); }
  void OnInteract11(const void* record) override { PostShared(center_, 1062, record); }
  void OnInteract12(const void* record) override { PostShared(center_, 1063, record); }

 private:
  TableCenter& center_;
};

class SharedServicesSpi final : public ICommonDataNotice {
 public:
  explicit SharedServicesSpi(TableCenter& center) : center_(center) {}
  void OnSelfMatch(const TSelfMatchRecord* record) override { PostShared(center_, 1047, record); }
  void OnSystemEvent(const TSystemEvent* record) override { PostShared(center_, 1048, record); }

 private:
  TableCenter& center_;
};

}  // namespace

struct Sinks::Impl {
  explicit Impl(TableCenter& center) : trade(center), spread(center), shared(center) {}
  TradeDataSpi trade;
  SpreadDataSpi spread;
  SharedServicesSpi shared;
};

Sinks::Sinks(TableCenter& center) : center_(center), impl_(new Impl(center)) {}

Sinks::~Sinks() { delete impl_; }

void Sinks::Register() {
  const Services& services = center_.services();
  if (services.tradeData != nullptr) services.tradeData->RegisterSpi(&impl_->trade);
  if (services.shared != nullptr) {
    services.shared->RegisterInteract(static_cast<ICommonInteractStrategy*>(&impl_->spread), kInteractStrategy);
    services.shared->RegisterInteract(static_cast<ICommonDataNotice*>(&impl_->shared), kInteractDataNotice);
  }
}

void Sinks::Unregister() {
  const Services& services = center_.services();
  if (services.tradeData != nullptr) services.tradeData->UnregisterSpi(&impl_->trade);
  if (services.shared != nullptr) {
    services.shared->UnregisterInteract(static_cast<ICommonInteractStrategy*>(&impl_->spread), kInteractStrategy);
    services.shared->UnregisterInteract(static_cast<ICommonDataNotice*>(&impl_->shared), kInteractDataNotice);
  }
}

}  // namespace tradeledger
