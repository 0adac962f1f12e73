// The investor-service page of the futures market monitoring centre: a
// FuncPanels frame holding FuncPanels' explorer, made on first use and kept.
// The query holds a token: it reaches only the explorer's post page (a
// private file, removed after a while), never a command line or a log.
#include <cstring>

#include "Globals.h"
#include "LoginLogic.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace logindesk {

class TExplore final : public korvane::IBaseCtrl {
 public:
  class Host final : public VLCtrl {
   public:
    explicit Host(TExplore* owner) : owner_(owner) {}
    void OnBindOwnerForm() override {
      VLCtrl::OnBindOwnerForm();
      owner_->Place();
    }

   private:
    TExplore* owner_;
  };

  TExplore() : host_(new Host(this)) {}
  void SetSize(float width, float height) override {
    host_->SetSize(width, height);
    Place();
  }
  VLCtrl* GetCtrl() override { return host_; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}

  // The explorer follows the control: at its place in the form, its size
  // less the frame's border and title.
  void Place() {
    if (explorer == nullptr) return;
    float x = 0, y = 0, w = 0, h = 0;
    if (!host_->GetFormPos(x, y)) return;
    host_->GetSize(w, h);
    explorer->SetRect(x, y, x + w - 6, y + h - 30);
  }

  korvane::IBaseFrm* frame = nullptr;
  korvane::IExplorer* explorer = nullptr;

 private:
  Host* host_;  // owned by the frame once it is the frame's client
};

namespace {

TExplore*& ExploreSlot() {
  static TExplore* explore = nullptr;  // lives until the process ends
  return explore;
}

}  // namespace

void LoginLogic::OpenInvestorPage() {
  if (investorUrl_.empty()) return;  // no investor-service host set
  LoginGlobals& g = GetLoginGlobals();
  if (g.funcPanels == nullptr || g.mainShell == nullptr) return;
  VLForm* main = g.mainShell->GetMainForm();
  if (main == nullptr) return;
  TExplore*& explore = ExploreSlot();
  if (explore == nullptr) {
    auto* made = new TExplore();
    made->frame = g.funcPanels->CreateBaseFrm(main, 14);
    if (made->frame == nullptr) {
      delete made;
      return;
    }
    made->frame->SetClient(made);
    made->explorer = g.funcPanels->CreateExplorer(made->GetCtrl());
    if (made->explorer != nullptr) {
      made->explorer->Create();
      made->explorer->Show(true);
    }
    made->frame->SetTitle(Text(171).c_str());
    explore = made;
  }
  explore->frame->SetSize(800, 600);
  if (main->IsMin()) main->ShowRestore();
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  main->GetPos(x, y);
  main->GetSize(w, h);
  explore->frame->SetPos(w > 800 ? x + static_cast<int>((w - 800) * 0.5) : x,
                         h > 600 ? y + static_cast<int>((h - 600) * 0.5) : y);
  if (explore->explorer != nullptr) explore->explorer->Show(true);
  explore->frame->Show();
  if (explore->explorer != nullptr) explore->explorer->NavigateWithData(investorUrl_.c_str(), investorQuery_.c_str());
  Wipe(investorQuery_);
}

}  // namespace logindesk
