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
  int SetOptionListener(korvane::IOptionLegListener*) override { return Trace("SetOptionListener"), 0; }
  int GetOptionLegCount() override { return Trace("GetOptionLegCount"), 0; }
  int GetOptionLegs(char*, int) override { return Trace("GetOptionLegs"), 0; }

  void Trace(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(line);
  }
  mutable std::mutex lock;  // guards calls
  std::vector<std::string> calls;
};

FakeAutoOrder::FakeAutoOrder() : api_(std::make_unique<Api_>()) {}
FakeAutoOrder::~FakeAutoOrder() = default;
korvane::IAutoOrderAPI* FakeAutoOrder::Api() { return api_.get(); }
std::vector<std::string> FakeAutoOrder::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

}  // namespace fakes
