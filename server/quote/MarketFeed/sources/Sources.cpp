#include "Com2Source.h"
#include "CtpSource.h"
#include "QuoteAdapter.h"

namespace marketfeed {

namespace {

// A source type without a built source: connects nowhere and tells its
// owner so at every Open.
class TNoSource final : public IQuoteApi {
 public:
  explicit TNoSource(IVornApiEx* owner, const char* text) : owner_(owner), text_(text) {}
  int Open(const korvane::TQuoteAddr*) override {
    owner_->Log(text_);
    owner_->OnDisconnect();
    return -1;
  }
  int Close(int) override { return 0; }
  int Subscribe(const char (*)[101], int) override { return 0; }
  int Unsubscribe(const char (*)[101], int) override { return 0; }
  int RequestContracts(const char*) override { return 0; }

 private:
  IVornApiEx* owner_;
  const char* text_;
};

}  // namespace

std::unique_ptr<IQuoteApi> MakeQuoteSource(char type, IVornApiEx* owner, const std::string& serverFolder) {
  if (type == 2) return std::make_unique<TVornApiCtp>(owner, serverFolder);
  if (type == 4) return std::make_unique<TNoSource>(owner, "UFX: no quote source in this build");
  return std::make_unique<TVornApiCom2>(owner, serverFolder);
}

}  // namespace marketfeed
