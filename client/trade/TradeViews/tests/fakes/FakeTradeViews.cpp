/*
 * Stands in for the trade views: a test drives the interface Api() returns, then reads back what
 * was recorded. Api_ logs the factory calls, and each View it makes writes the messages and sizes
 * it receives into its owner's lists, so one record covers all views in arrival order. That shared
 * state sits behind a single mutex, which both the recording side and the reading methods take.
 * Scripted text and refused types have to be set before the call they are meant to affect.
 */
#include "FakeTradeViews.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

#include "korvane/VornCtrl.h"

namespace fakes {

class FakeTradeViews::Api_ final : public korvane::ITradeViews {
 public:
  // A view: a hidden plain control recording what it is sent.
  class View final : public VCBaseCtrl, public korvane::ITradeView {
   public:
    static constexpr unsigned kOrderFilterMsg = 1525;
    View(Api_* owner, int type) : owner_(owner), type_(type) { Hide(); }
    void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override {
      std::lock_guard<std::mutex> guard(owner_->lock);
      std::string key;
      if (msg == korvane::kViewMsgSelectKey && data != 0) {
        const char* row = reinterpret_cast<const char*>(data);
        // The length is bounded at 101 because a full field has no zero byte to stop at. The text
        // is copied now, so the record does not depend on the sender's buffer later.
        key.assign(row, strnlen(row, 101));
      }
      if (msg == kOrderFilterMsg && data != 0) {  // account char[21], contract char[101]
        const char* filter = reinterpret_cast<const char*>(data);
        // The contract starts at byte 21 whatever the account's length. "A1" and "m2505" give
        // "A1|m2505", and a full 21-byte account does not run on into the contract.
        key = std::string(filter, strnlen(filter, 21)) + "|" + std::string(filter + 21, strnlen(filter + 21, 101));
      }
      owner_->messages.push_back({type_, msg, data, object, key});
    }
    void GetMessageData(unsigned int, void** out) override {
      if (out != nullptr) *out = nullptr;
    }
    VLCtrl* GetCtrl() override { return this; }
    int Reserved3() override { return 0; }

   protected:
    // The size message a view lays itself out in.
    void MsgSize(float w, float h) override {
      std::lock_guard<std::mutex> guard(owner_->lock);
      // The size is cut to whole units, not rounded: type 18 at 300.7 by 200 is recorded as "18
      // 300x200".
      owner_->sizes.push_back(std::to_string(type_) + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }

   private:
    Api_* owner_;
    int type_;
  };

  korvane::ITradeView* CreateView(int viewType, std::uint8_t, korvane::GridClickCallback callback,
                                  std::uint8_t) override {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back("CreateView " + std::to_string(viewType));
    // Kept before the refusal check, so a refused ladder still leaves its callback, and a later
    // ladder request replaces it. The call is traced before the check too.
    if (viewType == korvane::kViewPriceLadder) ladder = callback;
    if (refused.count(viewType) != 0 || viewType > 22 || viewType == 4 || viewType == 5 ||
        viewType == korvane::kViewListStyleDialog)
      return nullptr;
    return new View(this, viewType);
  }
  void DestroyView(int viewType, korvane::ITradeView*) override {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back("DestroyView " + std::to_string(viewType));
  }
  void ShowSpreadHoldModify(const char* contract, const char*) override {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(std::string("ShowSpreadHoldModify") + (contract ? std::string(" ") + contract : ""));
  }
  bool FundSummaryText(const void* row, wchar_t* out, int outSize) override {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back("FundSummaryText");
    std::wstring text = summary;
    const std::wstring value = row != nullptr ? std::to_wstring(*static_cast<const std::uint8_t*>(row)) : L"-";
    // The search resumes where the value was put in. The value is digits or "-", never the mark
    // itself, so the loop ends. With a first byte of 7, "a{row0}b{row0}" becomes "a7b7".
    for (std::size_t mark = text.find(L"{row0}"); mark != std::wstring::npos; mark = text.find(L"{row0}", mark))
      text.replace(mark, 6, value);
    if (out != nullptr && outSize > 0) {
      // One place is held back for the closing zero: room for 5 takes "123456" as "1234".
      const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(outSize - 1));
      std::wmemcpy(out, text.c_str(), n);
      out[n] = L'\0';
    }
    return true;
  }

  mutable std::mutex lock;  // guards everything below
  std::vector<std::string> calls;
  std::vector<Message> messages;
  std::vector<std::string> sizes;
  korvane::GridClickCallback ladder = nullptr;
  std::wstring summary;
  std::set<int> refused;
};

FakeTradeViews::FakeTradeViews() : api_(std::make_unique<Api_>()) {}
// Defaulted here because unique_ptr needs the complete Api_ to delete it, and the header only
// declares that class.
FakeTradeViews::~FakeTradeViews() = default;

korvane::ITradeViews* FakeTradeViews::Api() { return api_.get(); }

std::vector<std::string> FakeTradeViews::Calls() const {
  // The list is copied while the lock is held, so the caller's copy stays fixed while views go on
  // recording.
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

std::vector<FakeTradeViews::Message> FakeTradeViews::Messages() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->messages;
}

std::vector<std::string> FakeTradeViews::Sizes() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->sizes;
}

korvane::GridClickCallback FakeTradeViews::LadderCallback() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->ladder;
}

void FakeTradeViews::ScriptFundSummary(const std::wstring& text) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->summary = text;
}

void FakeTradeViews::RefuseType(int viewType) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->refused.insert(viewType);
}

}  // namespace fakes
