/*
 * Stands in for the IClickTraderParam interface by writing down the calls it gets instead of
 * acting on them. The overrides pass a text line to Trace, which appends it under the lock, and
 * Calls hands the lines back in order. The fake owns the object Api returns, so that pointer dies
 * with it.
 */
#include "FakeClickTrader.h"

#include <cstring>
#include <mutex>

#include "korvane/TradeRequestRecords.h"
#include "korvane/VornCtrl.h"

namespace fakes {

class FakeClickTrader::Api_ final : public korvane::IClickTraderParam {
 public:
  VLCtrl* CreatePriceSeekPage(int flag) override {
    Trace("CreatePriceSeekPage " + std::to_string(flag));
    if (flag != 0) return nullptr;
    auto* page = new VCBaseCtrl();
    page->Hide();
    return page;
  }
  bool AddSettingsPage(char* name, VLCtrl*) override {
    return Trace("AddSettingsPage " + std::string(name != nullptr ? name : "")), true;
  }
  // Refuses only an exact repeat: (3, "a") twice gives true then false, while (3, "b") is still
  // accepted. Null text counts as empty.
  bool SetOrderParam(korvane::TOrderParamEntry entry) override {
    const std::wstring text = entry.text != nullptr ? entry.text : L"";
    Trace("SetOrderParam " + std::to_string(entry.key));
    // Taken after Trace, which locks the same non-recursive mutex; holding it earlier would
    // deadlock.
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [key, kept] : params)
      if (key == entry.key && kept == text) return false;
    params.emplace_back(entry.key, text);
    return true;
  }
  bool RemoveOrderParam(int key, const wchar_t*) override {
    return Trace("RemoveOrderParam " + std::to_string(key)), true;
  }
  bool AddPanel(const char* name, korvane::IClickTraderPanel*) override {
    return Trace("AddPanel " + std::string(name != nullptr ? name : "")), true;
  }
  void InsertOrder(const void* request) override {
    if (request == nullptr) return Trace("InsertOrder (null)");
    const auto* r = static_cast<const korvane::TOrderInsertExReq*>(request);
    // The length is capped at 101, so a contract without a terminator cannot run the read on.
    Trace("InsertOrder " + std::string(r->Insert.ContractNo, strnlen(r->Insert.ContractNo, 101)));
  }
  void ToggleOrderWindow() override { Trace("ToggleOrderWindow"); }
  void OpenComboBuilder(const void*) override { Trace("OpenComboBuilder"); }

  void Trace(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(line);
  }
  mutable std::mutex lock;  // guards calls and params
  std::vector<std::string> calls;
  std::vector<std::pair<int, std::wstring>> params;
};

FakeClickTrader::FakeClickTrader() : api_(std::make_unique<Api_>()) {}
// Defaulted here because unique_ptr needs the complete Api_ to delete it.
FakeClickTrader::~FakeClickTrader() = default;
korvane::IClickTraderParam* FakeClickTrader::Api() { return api_.get(); }
// Returns a copy, which later calls do not change.
std::vector<std::string> FakeClickTrader::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

}  // namespace fakes
