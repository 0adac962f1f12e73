#include "FakeAutoOrder.h"

#include <cstring>
#include <mutex>

namespace fakes {

namespace {
std::string Text(const char* text, size_t max = 101) { return text == nullptr ? "(null)" : std::string(text, strnlen(text, max)); }
}  // namespace

class FakeAutoOrder::Api_ final : public korvane::IAutoOrderAPI {
 public:
  void SetCurrentUser(const char* user, const char* sign) override {
    Trace("SetCurrentUser " + Text(user, 21) + " " + Text(sign, 21));
  }
  void SetCurrentContract(const char* contract) override { Trace("SetCurrentContract " + Text(contract)); }
  void ToggleLineOrderWin() override { Trace("ToggleLineOrderWin"); }
  int EndLineDrawing() override { return Trace("EndLineDrawing"), 0; }
  int InsertLineOrder(const char*, int kind, int) override { return Trace("InsertLineOrder " + std::to_string(kind)), 0; }
  int LineOrderOp(const void*, int a, int) override { return Trace("LineOrderOp " + std::to_string(a)), 0; }
  int ShowStopLossOpenWin(const char* record) override {
    if (record == nullptr) return Trace("ShowStopLossOpenWin (null)"), 0;
    const auto* r = reinterpret_cast<const korvane::TStopLossOpenRecord*>(record);
    return Trace("ShowStopLossOpenWin " + Text(r->User.UserNo, 21) + " " + Text(r->ContractNo)), 0;
  }
  void ShowConditionOrderWin() override { Trace("ShowConditionOrderWin"); }
  int ModifyServerOrder(const void*) override { return Trace("ModifyServerOrder"), 0; }
  void ToggleBankTransferWin() override { Trace("ToggleBankTransferWin"); }
  int ShowSpreadConfigWin(const char* spread, int mode) override {
    return Trace("ShowSpreadConfigWin " + std::to_string(mode) + (spread ? std::string(" ") + spread : "")), 0;
  }
  int ShowTimedOrderWin(const void*) override { return Trace("ShowTimedOrderWin"), 0; }
  int ShowCloudStopLossWin(const void*, int mode) override {
    return Trace("ShowCloudStopLossWin " + std::to_string(mode)), 0;
  }
  bool AddPriceAlert(const char* contract, double, double, VLForm*) override {
    return Trace("AddPriceAlert " + Text(contract)), false;
  }
  bool RemovePriceAlert(const char* contract, double) override { return Trace("RemovePriceAlert " + Text(contract)), false; }
  bool MovePriceAlert(const char* contract, double, double, double, VLForm*) override {
    return Trace("MovePriceAlert " + Text(contract)), false;
  }
  int GetPriceAlert(const char* contract, korvane::TPriceAlert*) override {
    return Trace("GetPriceAlert " + Text(contract)), 0;
  }
  int SetOptionListener(korvane::IOptionLegListener* listener) override {
    {
      std::lock_guard<std::mutex> guard(lock);
      optionListener = listener;
    }
    return Trace(listener ? "SetOptionListener" : "SetOptionListener (null)"), 0;
  }
  int GetOptionLegCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(optionLegs.size());
  }
  int GetOptionLegs(korvane::TOptionLegPosition* out, int capacity) override {
    std::lock_guard<std::mutex> guard(lock);
    int n = 0;
    for (; out && n < capacity && n < static_cast<int>(optionLegs.size()); ++n) out[n] = optionLegs[n];
    return n;
  }

  void Trace(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(line);
  }
  mutable std::mutex lock;  // guards everything below
  std::vector<std::string> calls;
  std::vector<korvane::TOptionLegPosition> optionLegs;
  korvane::IOptionLegListener* optionListener = nullptr;
};

FakeAutoOrder::FakeAutoOrder() : api_(std::make_unique<Api_>()) {}
FakeAutoOrder::~FakeAutoOrder() = default;
korvane::IAutoOrderAPI* FakeAutoOrder::Api() { return api_.get(); }
std::vector<std::string> FakeAutoOrder::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

void FakeAutoOrder::SetOptionLegs(const std::vector<korvane::TOptionLegPosition>& legs) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->optionLegs = legs;
}

korvane::TOptionLegPosition FakeAutoOrder::Leg(const std::string& contract, int a, int b, int c, int d) {
  korvane::TOptionLegPosition leg{};
  std::strncpy(leg.ContractNo, contract.c_str(), sizeof(leg.ContractNo) - 1);
  leg.QtyA = a;
  leg.QtyB = b;
  leg.QtyC = c;
  leg.QtyD = d;
  return leg;
}

korvane::IOptionLegListener* FakeAutoOrder::OptionListener() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->optionListener;
}

void FakeAutoOrder::FireOptionListener() {
  korvane::IOptionLegListener* listener = OptionListener();
  korvane::TOptionLegPosition record{};
  if (listener) listener->OnOptionLegs(&record);
}

}  // namespace fakes
