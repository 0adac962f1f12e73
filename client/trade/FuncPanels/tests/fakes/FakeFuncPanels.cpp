#include "FakeFuncPanels.h"

#include <map>
#include <utility>

#include "FuncPanelsFakeStubs.h"
#include "platform/gfx/Gfx.h"

namespace fakes {

namespace gfx = platform::gfx;

class FakeFuncPanels::Api_ final : public korvane::stubs::IFuncFactoryStub {
 public:
  gfx::TextFormat* GetTextFormat(float size) override {
    Trace("GetTextFormat");
    return Format(L"iconfont", 400, size);
  }
  gfx::TextFormat* GetTextFormatEx(int weight, float size) override {
    Trace("GetTextFormatEx");
    return Format(L"Microsoft Yahei", weight, size);
  }
  korvane::TMessageBox* GetMessageBox() override { return Trace("GetMessageBox"), nullptr; }
  korvane::ICustomPlate* CreateCustomPlate(VLForm*) override { return Trace("CreateCustomPlate"), nullptr; }
  korvane::ISelContract* CreateContractSel(VLForm*) override { return Trace("CreateContractSel"), nullptr; }
  korvane::IDrawTools* GetDrawToolsDlg(VLForm*) override { return Trace("GetDrawToolsDlg"), nullptr; }
  bool HasDrawToolsDlg() override { return Trace("HasDrawToolsDlg"), false; }

  void Trace(const char* name) {
    std::lock_guard<std::mutex> guard(lock);
    calls.emplace_back(name);
  }
  gfx::TextFormat* Format(const wchar_t* family, int weight, float size) {
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_pair(std::wstring(family) + L"/" + std::to_wstring(weight), size);
    auto& slot = formats[key];
    if (!slot)
      slot = std::make_unique<gfx::TextFormat>(family, static_cast<DWRITE_FONT_WEIGHT>(weight), gfx::FontStyle::Normal,
                                               gfx::FontStretch::Normal, size, L"en-us");
    return slot.get();
  }

  mutable std::mutex lock;  // guards calls and formats
  std::vector<std::string> calls;
  std::map<std::pair<std::wstring, float>, std::unique_ptr<gfx::TextFormat>> formats;
};

FakeFuncPanels::FakeFuncPanels() : api_(std::make_unique<Api_>()) {}
FakeFuncPanels::~FakeFuncPanels() = default;
korvane::IFuncFactory* FakeFuncPanels::Api() { return api_.get(); }
std::vector<std::string> FakeFuncPanels::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

}  // namespace fakes
