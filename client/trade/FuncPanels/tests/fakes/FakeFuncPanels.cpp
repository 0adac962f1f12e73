#include "FakeFuncPanels.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "BaseFrame.h"
#include "Explorer.h"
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
  korvane::TMessageBox* GetMessageBox() override { return Trace("GetMessageBox"), &box; }
  korvane::TSaveFileSel* GetSaveFileSel() override { return Trace("GetSaveFileSel"), &save; }
  korvane::TOpenFile* GetOpenFile() override { return Trace("GetOpenFile"), &open; }
  korvane::IBaseFrm* CreateBaseFrm(VLForm* owner, int kind) override {
    Trace("CreateBaseFrm");
    return new funcpanels::BaseFrame(owner, kind);
  }
  korvane::IExplorer* CreateExplorer(VLCtrl* owner) override {
    Trace("CreateExplorer");
    if (owner == nullptr) return nullptr;
    auto* explorer = new funcpanels::ExplorerCtrl(owner);
    if (!owner->AddChild(explorer)) {
      delete explorer;
      return nullptr;
    }
    return explorer;
  }

  struct Box : korvane::TMessageBox {
    Api_* api;
    int Show(VLForm*, const wchar_t* text, const wchar_t*, const POINT*, int, const void*, int) override {
      api->Trace("TMessageBox::Show");
      std::lock_guard<std::mutex> guard(api->lock);
      api->boxTexts.emplace_back(text != nullptr ? text : L"");
      if (api->answers.empty()) return 0;
      const int answer = api->answers.front();
      api->answers.pop_front();
      return answer;
    }
  } box;
  std::wstring NextPath() {
    std::lock_guard<std::mutex> guard(lock);
    if (paths.empty()) return {};
    std::wstring p = paths.front();
    paths.pop_front();
    return p;
  }
  static void Give(const std::wstring& path, wchar_t* out, int size) {
    if (out == nullptr || size <= 0) return;
    const size_t n = std::min(path.size(), size_t(size - 1));
    path.copy(out, n);
    out[n] = L'\0';
  }
  struct Save : korvane::TSaveFileSel {
    Api_* api;
    void Show(wchar_t* out, int size, VLForm*, const wchar_t*, const wchar_t*, char) override {
      api->Trace("TSaveFileSel::Show");
      Give(api->NextPath(), out, size);
    }
  } save;
  struct Open : korvane::TOpenFile {
    Api_* api;
    void Show(wchar_t* out, int size, VLForm*, const wchar_t*, const wchar_t*) override {
      api->Trace("TOpenFile::Show");
      Give(api->NextPath(), out, size);
    }
  } open;
  std::deque<int> answers;
  std::deque<std::wstring> paths;
  std::vector<std::wstring> boxTexts;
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

FakeFuncPanels::FakeFuncPanels() : api_(std::make_unique<Api_>()) {
  api_->box.api = api_.get();
  api_->save.api = api_.get();
  api_->open.api = api_.get();
}
void FakeFuncPanels::ScriptBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->answers.push_back(answer);
}
void FakeFuncPanels::ScriptPath(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->paths.push_back(path);
}
std::vector<std::wstring> FakeFuncPanels::BoxTexts() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->boxTexts;
}
FakeFuncPanels::~FakeFuncPanels() = default;
korvane::IFuncFactory* FakeFuncPanels::Api() { return api_.get(); }
std::vector<std::string> FakeFuncPanels::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

}  // namespace fakes
