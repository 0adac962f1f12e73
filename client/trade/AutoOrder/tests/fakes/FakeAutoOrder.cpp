/*
 * Records the calls made through the plug-in interface for a test to inspect, and answers queries
 * from data the test scripted beforehand. The nested class implements the interface and holds the
 * state behind one mutex; the outer class hands out a pointer to it and returns copies of its
 * lists, so a test can look while another thread calls. Records are kept as raw bytes, which lets
 * a test compare exactly what was sent. The mutex isn't recursive, so a method that holds it must
 * not call Trace, Keep or KeepAlert.
 */
#include "FakeAutoOrder.h"

#include <cstring>
#include <map>
#include <mutex>

namespace fakes {

namespace {
// The records these operations are handed: an order row, a position row
// and the cloud stop-loss window's record.
constexpr std::size_t kOrderRowSize = 959;
constexpr std::size_t kPositionRowSize = 457;
constexpr std::size_t kCloudStopLossSize = sizeof(korvane::TStopPosition);
// Reads at most max bytes, so a fixed-width field filled to its end without a terminator isn't
// overrun: with max 21, a 30-character user is traced as its first 21 characters. Null becomes
// "(null)", which keeps it apart from an empty text.
std::string Text(const char* text, size_t max = 101) { return text == nullptr ? "(null)" : std::string(text, strnlen(text, max)); }
}  // namespace

class FakeAutoOrder::Api_ final : public korvane::IAutoOrderAPI {
 public:
  using RecordCall = FakeAutoOrder::RecordCall;
  using AlertCall = FakeAutoOrder::AlertCall;

 public:
  void SetCurrentUser(const char* user, const char* sign) override {
    Trace("SetCurrentUser " + Text(user, 21) + " " + Text(sign, 21));
  }
  void SetCurrentContract(const char* contract) override { Trace("SetCurrentContract " + Text(contract)); }
  void ToggleLineOrderWin() override { Trace("ToggleLineOrderWin"); }
  // Trace returns nothing; the comma operator then supplies the 0 that is returned. Other methods
  // below use the same form.
  int EndLineDrawing() override { return Trace("EndLineDrawing"), 0; }
  int InsertLineOrder(const korvane::TLineOrderReq* record, int kind, int) override {
    // Kept before it is traced: once a test sees the line in Calls, the record is there in
    // Records.
    Keep("InsertLineOrder", record, sizeof(korvane::TLineOrderReq), kind);
    return Trace("InsertLineOrder " + std::to_string(kind)), 0;
  }
  int LineOrderOp(const korvane::TLineOpReq* record, int a, int) override {
    Keep("LineOrderOp", record, sizeof(korvane::TLineOpReq), a);
    return Trace("LineOrderOp " + std::to_string(a)), 0;
  }
  int ShowStopLossOpenWin(const char* record) override {
    // A null record is traced but not kept, unlike in the other record operations, where Keep
    // stores an entry with empty bytes.
    if (record == nullptr) return Trace("ShowStopLossOpenWin (null)"), 0;
    const auto* r = reinterpret_cast<const korvane::TStopLossOpenRecord*>(record);
    Keep("ShowStopLossOpenWin", record, sizeof(korvane::TStopLossOpenRecord), 0);
    return Trace("ShowStopLossOpenWin " + Text(r->User.UserNo, 21) + " " + Text(r->ContractNo)), 0;
  }
  void ShowConditionOrderWin() override { Trace("ShowConditionOrderWin"); }
  int ModifyServerOrder(const void* order) override {
    Keep("ModifyServerOrder", order, kOrderRowSize, 0);
    return Trace("ModifyServerOrder"), 0;
  }
  void ToggleBankTransferWin() override { Trace("ToggleBankTransferWin"); }
  int ShowSpreadConfigWin(const char* spread, int mode) override {
    return Trace("ShowSpreadConfigWin " + std::to_string(mode) + (spread ? std::string(" ") + spread : "")), 0;
  }
  int ShowTimedOrderWin(const void* record) override {
    Keep("ShowTimedOrderWin", record, kPositionRowSize, 0);
    return Trace("ShowTimedOrderWin"), 0;
  }
  int ShowCloudStopLossWin(const korvane::TStopPosition* record, int mode) override {
    Keep("ShowCloudStopLossWin", record, kCloudStopLossSize, mode);
    return Trace("ShowCloudStopLossWin " + std::to_string(mode)), 0;
  }
  bool AddPriceAlert(const char* contract, double price, double current, VLForm*) override {
    KeepAlert("AddPriceAlert", contract, {price, current});
    return Trace("AddPriceAlert " + Text(contract)), false;
  }
  bool RemovePriceAlert(const char* contract, double price) override {
    KeepAlert("RemovePriceAlert", contract, {price});
    return Trace("RemovePriceAlert " + Text(contract)), false;
  }
  bool MovePriceAlert(const char* contract, double oldPrice, double newPrice, double current, VLForm*) override {
    KeepAlert("MovePriceAlert", contract, {oldPrice, newPrice, current});
    return Trace("MovePriceAlert " + Text(contract)), false;
  }
  // Answers the scripted alert of the contract: 1 and a copy, else 0.
  int GetPriceAlert(const char* contract, korvane::TPriceAlert* out) override {
    // Trace takes the same mutex, so it must come before the guard.
    Trace("GetPriceAlert " + Text(contract));
    std::lock_guard<std::mutex> guard(lock);
    const auto found = alerts.find(Text(contract));
    if (found == alerts.end()) return 0;
    if (out) *out = found->second;
    return 1;
  }
  void Keep(const char* op, const void* record, std::size_t size, int kind) {
    std::lock_guard<std::mutex> guard(lock);
    RecordCall call;
    call.op = op;
    call.kind = kind;
    // The explicit size preserves zero bytes inside the record, and the copy leaves the caller
    // free to change or release its own.
    if (record) call.bytes.assign(static_cast<const char*>(record), size);
    records.push_back(std::move(call));
  }
  void KeepAlert(const char* op, const char* contract, std::vector<double> prices) {
    std::lock_guard<std::mutex> guard(lock);
    alertCalls.push_back(AlertCall{op, Text(contract), std::move(prices)});
  }
  // The guard has a block of its own, so the mutex is free again when Trace locks it.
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
    // With three legs and a capacity of 2, two are copied and 2 is returned; a null out or a
    // capacity of 0 or less gives 0.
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
  std::vector<RecordCall> records;
  std::vector<AlertCall> alertCalls;
  std::map<std::string, korvane::TPriceAlert> alerts;
  // Not owned: whoever sets a listener keeps it alive until it is cleared or replaced.
  korvane::IOptionLegListener* optionListener = nullptr;
};

FakeAutoOrder::FakeAutoOrder() : api_(std::make_unique<Api_>()) {}
// Defined here because unique_ptr needs the complete Api_ to delete it, and the header just
// declares it.
FakeAutoOrder::~FakeAutoOrder() = default;
korvane::IAutoOrderAPI* FakeAutoOrder::Api() { return api_.get(); }
std::vector<std::string> FakeAutoOrder::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

std::vector<FakeAutoOrder::RecordCall> FakeAutoOrder::Records() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->records;
}

std::vector<FakeAutoOrder::AlertCall> FakeAutoOrder::AlertCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->alertCalls;
}

void FakeAutoOrder::SetPriceAlert(const korvane::TPriceAlert& alert) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // Text makes the key here and in GetPriceAlert, so both cut a long contract the same way.
  api_->alerts[Text(alert.ContractNo)] = alert;
}

korvane::TPriceAlert FakeAutoOrder::Alert(const std::string& contract, const std::vector<double>& prices,
                                          bool enabled) {
  korvane::TPriceAlert alert{};
  // The record starts out zeroed and its contract's last byte is left alone, so a contract that is
  // too long is cut but still terminated.
  std::strncpy(alert.ContractNo, contract.c_str(), sizeof(alert.ContractNo) - 1);
  double set[4] = {korvane::kAlertUnsetPrice, korvane::kAlertUnsetPrice, korvane::kAlertUnsetPrice,
                   korvane::kAlertUnsetPrice};
  // Prices fill upper 1, lower 1, upper 2 and lower 2 in that order: {5, 6} sets the first pair
  // and leaves the second unset. A fifth price is ignored.
  int i = 0;
  for (double p : prices)
    if (i < 4) set[i++] = p;
  std::memcpy(&alert.UpperPrice1, &set[0], 8);
  std::memcpy(&alert.LowerPrice1, &set[1], 8);
  std::memcpy(&alert.UpperPrice2, &set[2], 8);
  std::memcpy(&alert.LowerPrice2, &set[3], 8);
  alert.Enabled = enabled ? 1 : 0;
  return alert;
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
  // OptionListener releases the mutex before it returns, so the listener can call back into the
  // interface, for instance GetOptionLegs, without a deadlock.
  korvane::IOptionLegListener* listener = OptionListener();
  static const char kSeries[] = "DCE|O|M|2309";
  if (listener) listener->OnOptionLegs(kSeries);
}

}  // namespace fakes
