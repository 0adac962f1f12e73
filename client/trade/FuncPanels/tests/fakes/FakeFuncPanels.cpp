/*
 * Stands in for the panel factory in tests: each request is logged by name, then answered with an
 * object the test prepared or with one made on the spot. A test first scripts answers, paths and
 * dialogs through the Script and Offer methods, then runs the code under test against the
 * interface from Api, and last reads back copies of what was recorded. Prepared dialogs mostly
 * wait in queues and go out first in, first out, and an empty queue yields null; a few dialogs are
 * single objects handed out again on each request. Owning lists keep each queued dialog alive
 * after it has left its queue, so the pointer a test got from an Offer method stays good while the
 * fake lives. One mutex guards most of the shared records, and callbacks into test or client code
 * run with it released.
 */
#include "FakeFuncPanels.h"

#include <functional>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <utility>

#include "BaseFrame.h"
#include "Explorer.h"
#include "FuncPanelsFakeStubs.h"
#include "korvane/QuoteHubApi.h"
#include "platform/gfx/Gfx.h"

namespace fakes {

namespace gfx = platform::gfx;

// Holds the scripted answers and the records together, so that the factory methods, the dialogs
// nested here and the outer class work on the same state. Nested dialogs reach it through an api
// pointer that has to be set before they are used.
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
  korvane::ITradeSelContract* CreateTradeSelContract(VLForm* owner, int kind) override {
    Trace("CreateTradeSelContract");
    // The lock is taken after Trace, which locks the same non-recursive mutex itself; taking it
    // earlier would deadlock. The other factory methods keep this order too.
    std::lock_guard<std::mutex> guard(lock);
    FakeTradeSelContract* selector = nullptr;
    if (!tradeSelOffers.empty()) {
      selector = tradeSelOffers.front();
      tradeSelOffers.pop_front();
    } else {
      // Without an offer a selector is made here, so this request does not return null when the
      // queue is empty. The unique_ptr keeps the object's address fixed while the vector grows.
      tradeSelWindows.push_back(std::make_unique<FakeTradeSelContract>());
      selector = tradeSelWindows.back().get();
    }
    selector->owner = owner;
    selector->kind = kind;
    tradeSelectors.push_back(selector);
    return selector;
  }
  korvane::IBaseFrm* CreateBaseFrm(VLForm* owner, int kind) override {
    Trace("CreateBaseFrm");
    // This is a real frame, not a fake. The pointer is kept in lastFrame for the test to find, and
    // nothing in this class deletes it.
    auto* frame = new funcpanels::BaseFrame(owner, kind);
    std::lock_guard<std::mutex> guard(lock);
    lastFrame = frame;
    return frame;
  }
  korvane::IExplorer* CreateExplorer(VLCtrl* owner) override {
    Trace("CreateExplorer");
    // A null owner is traced but gets no use record, so the records count only requests that had a
    // parent.
    if (owner == nullptr) return nullptr;
    std::size_t index = 0;
    {
      // The record is added and the lock dropped before the control exists, because the control's
      // own methods take the lock again through Note.
      std::lock_guard<std::mutex> guard(lock);
      index = explorerUses.size();
      explorerUses.push_back({});
      explorerUses.back().parent = owner;
    }
    auto* explorer = new RecordingExplorer(owner, this, index);
    // If the owner refuses the child, it is still ours to delete. Its use record stays behind,
    // which keeps the indexes of later records right.
    if (!owner->AddChild(explorer)) {
      delete explorer;
      return nullptr;
    }
    return explorer;
  }
  // FuncPanels' own browser control, each call noted in its use.
  class RecordingExplorer final : public funcpanels::ExplorerCtrl {
   public:
    RecordingExplorer(VLCtrl* owner, Api_* api, std::size_t index) : ExplorerCtrl(owner), api_(api), index_(index) {}
    VLCtrl* Create() override {
      VLCtrl* made = ExplorerCtrl::Create();
      Note([&](FakeFuncPanels::ExplorerUse& use) {
        ++use.creates;
        // A failed create is counted but does not wipe the control noted by an earlier successful
        // one.
        if (made != nullptr) use.control = made;
      });
      return made;
    }
    void SetRect(float x, float y, float width, float height) override {
      ExplorerCtrl::SetRect(x, y, width, height);
      Note([&](FakeFuncPanels::ExplorerUse& use) { use.rects.push_back({x, y, width, height}); });
    }
    void Navigate(const wchar_t* url) override {
      ExplorerCtrl::Navigate(url);
      Note([&](FakeFuncPanels::ExplorerUse& use) { use.addresses.push_back(url != nullptr ? url : L""); });
    }
    void Show(bool show) override {
      ExplorerCtrl::Show(show);
      Note([&](FakeFuncPanels::ExplorerUse& use) { use.shows.push_back(show); });
    }

   private:
    // Runs fn with the lock held, so fn must not call Trace or anything else that locks. The
    // record is looked up by index each time because explorerUses may move its elements when
    // another explorer is added.
    void Note(const std::function<void(FakeFuncPanels::ExplorerUse&)>& fn) {
      std::lock_guard<std::mutex> guard(api_->lock);
      fn(api_->explorerUses[index_]);
    }
    Api_* api_;
    std::size_t index_;
  };
  std::vector<FakeFuncPanels::ExplorerUse> explorerUses;

  // Answers a message box from the script: the hook runs first, then the text, style and title are
  // recorded, then one answer is taken.
  struct Box : korvane::TMessageBox {
    Api_* api;
    int Show(VLForm*, const wchar_t* text, const wchar_t* title, const POINT*, int style, const void*, int) override {
      api->Trace("TMessageBox::Show");
      // The hook is copied out and called with the lock released, so it may itself call the fake.
      // An answer it scripts can still serve this very box, since answers are read after it
      // returns.
      std::function<void()> whileShown;
      {
        std::lock_guard<std::mutex> guard(api->lock);
        whileShown = api->whileBoxShown;
      }
      if (whileShown) whileShown();  // as if the user took a while to answer
      std::lock_guard<std::mutex> guard(api->lock);
      api->boxTexts.emplace_back(text != nullptr ? text : L"");
      api->boxStyles.push_back(style);
      api->boxTitles.emplace_back(title != nullptr ? title : L"");
      // With nothing scripted the box returns 0, and it is still recorded.
      if (api->answers.empty()) return 0;
      const int answer = api->answers.front();
      api->answers.pop_front();
      return answer;
    }
  } box;
  // The save and open dialogs draw from this one queue, so paths must be scripted in the order the
  // dialogs appear, whichever kind they are. An empty queue gives an empty path.
  std::wstring NextPath() {
    std::lock_guard<std::mutex> guard(lock);
    if (paths.empty()) return {};
    std::wstring p = paths.front();
    paths.pop_front();
    return p;
  }
  // Copies at most size - 1 characters and ends the text: with size 4, "a.csv" arrives as "a.c".
  // An empty path writes an empty string, while a null buffer or a size below 1 leaves everything
  // untouched.
  static void Give(const std::wstring& path, wchar_t* out, int size) {
    if (out == nullptr || size <= 0) return;
    const size_t n = std::min(path.size(), size_t(size - 1));
    path.copy(out, n);
    out[n] = L'\0';
  }
  struct Save : korvane::TSaveFileSel {
    Api_* api;
    void Show(wchar_t* out, int size, VLForm* owner, const wchar_t*, const wchar_t*, char) override {
      api->Trace("TSaveFileSel::Show");
      {
        std::lock_guard<std::mutex> guard(api->lock);
        api->saveOwners.push_back(owner);
      }
      Give(api->NextPath(), out, size);
    }
  } save;
  struct Open : korvane::TOpenFile {
    Api_* api;
    void Show(wchar_t* out, int size, VLForm*, const wchar_t* suffix, const wchar_t* filter) override {
      api->Trace("TOpenFile::Show");
      {
        std::lock_guard<std::mutex> guard(api->lock);
        api->openUses.push_back({suffix != nullptr ? suffix : L"", filter != nullptr ? filter : L""});
      }
      Give(api->NextPath(), out, size);
    }
  } open;
  std::deque<int> answers;
  std::deque<std::wstring> paths;
  std::vector<std::pair<std::wstring, std::wstring>> openUses;
  std::vector<VLForm*> saveOwners;
  korvane::IBaseFrm* lastFrame = nullptr;
  std::vector<std::wstring> boxTexts;
  std::vector<int> boxStyles;
  std::vector<std::wstring> boxTitles;
  std::function<void()> whileBoxShown;
  // Plays the plate editor: what the client sets goes into the use record, and what it reads back
  // comes from handBack and picked, fixed when the offer was made.
  struct CustomPlate final : korvane::ICustomPlate {
    Api_* api;
    std::size_t use;  // its record in api->plateUses
    std::vector<korvane::SelfPlateEntry> handBack;
    bool hasPick = false;
    korvane::SelfPlateEntry picked{};
    korvane::CustomPlateCallback callback = nullptr;
    void* data = nullptr;
    // Call with api->lock held and do not keep the reference: plateUses grows with each new editor
    // and may move its records.
    FakeFuncPanels::CustomPlateUse& Use() { return api->plateUses[use]; }
    void SetMode(int mode) override {
      std::lock_guard<std::mutex> guard(api->lock);
      Use().mode = mode;
    }
    void SetTitle(const wchar_t* title) override {
      std::lock_guard<std::mutex> guard(api->lock);
      // The title is recorded cut to 120 characters, and null is recorded as empty.
      Use().title = std::wstring(title ? title : L"").substr(0, 120);
    }
    void SetEntries(const korvane::SelfPlateEntry* entries, int count) override {
      std::lock_guard<std::mutex> guard(api->lock);
      // The count is held to 0..255, so 300 entries are recorded as 255 and -1 as none. Null
      // entries also record as none, whatever the count says.
      Use().entries.assign(entries, entries + (entries ? std::clamp(count, 0, 255) : 0));
    }
    void SetCallback(korvane::CustomPlateCallback fn, void* d) override {
      callback = fn;
      data = d;
      std::lock_guard<std::mutex> guard(api->lock);
      Use().callbackSet = fn != nullptr;
    }
    int GetEntries(korvane::SelfPlateEntry* out, int max) override {
      // A negative max is raised to 0 before the cast, which would otherwise turn it into a huge
      // size. With three entries in handBack, max 2 gives 2 and max -1 gives 0.
      const std::size_t n = std::min<std::size_t>(handBack.size(), static_cast<std::size_t>(std::max(max, 0)));
      // A null buffer copies nothing, but the call still returns the number that would have been
      // copied.
      if (out) std::copy(handBack.begin(), handBack.begin() + static_cast<std::ptrdiff_t>(n), out);
      return static_cast<int>(n);
    }
    bool GetPicked(korvane::SelfPlateEntry* out) override {
      if (!hasPick || !out) return false;
      *out = picked;
      return true;
    }
    // The callback runs inside this call and after the lock is released, since it receives the
    // editor and may call the methods that lock.
    void ShowModal() override {
      {
        std::lock_guard<std::mutex> guard(api->lock);
        ++Use().shown;
      }
      if (callback) callback(data, this);  // the editor closes before ShowModal returns
    }
  };
  korvane::ICustomPlate* CreateCustomPlate(VLForm*) override {
    Trace("CreateCustomPlate");
    std::lock_guard<std::mutex> guard(lock);
    // No offer means null, and no use record is added, so CustomPlateUses lists the editors that
    // were handed out.
    if (plateOffers.empty()) return nullptr;
    auto plate = std::make_unique<CustomPlate>(std::move(plateOffers.front()));
    plateOffers.pop_front();
    plate->api = this;
    // The index is taken before the record is appended, so it names the new last element. api and
    // use are filled in here, not when the offer is made, so an offer cannot record anything until
    // it has been handed out.
    plate->use = plateUses.size();
    plateUses.emplace_back();
    plates.push_back(std::move(plate));
    return plates.back().get();
  }
  // These offers are stored by value and moved into plates when requested, because the test sets
  // them up in one call and gets no pointer to them.
  std::deque<CustomPlate> plateOffers;
  std::vector<std::unique_ptr<CustomPlate>> plates;  // FuncPanels keeps its editors
  std::vector<FakeFuncPanels::CustomPlateUse> plateUses;
  // The column dialog works like the plate editor: settings go to the use record, and the columns
  // read back are those of the offer, not the ones the client passed in.
  struct ColumnConfig final : korvane::IColumnConfig {
    Api_* api;
    std::size_t use;  // its record in api->columnUses
    std::vector<korvane::PlateColumn> handBack;
    bool allPlates = false;
    void* owner = nullptr;
    korvane::ColumnConfigCallback callback = nullptr;
    FakeFuncPanels::ColumnConfigUse& Use() { return api->columnUses[use]; }
    void SetTitle(const wchar_t* title) override {
      std::lock_guard<std::mutex> guard(api->lock);
      Use().title = title ? title : L"";
    }
    void SetColumns(const korvane::PlateColumn* columns, int count) override {
      std::lock_guard<std::mutex> guard(api->lock);
      // At most 128 columns are recorded; null columns or a negative count record as none.
      Use().columns.assign(columns, columns + (columns ? std::clamp(count, 0, 128) : 0));
    }
    int GetColumnCount() override { return static_cast<int>(handBack.size()); }
    void SetReceiver(void* o, korvane::ColumnConfigCallback fn) override {
      owner = o;
      callback = fn;
    }
    bool GetColumn(int index, korvane::PlateColumn* out) override {
      // Valid indexes run from 0 to GetColumnCount() - 1. Outside them, or with a null out,
      // nothing is written.
      if (!out || index < 0 || index >= GetColumnCount()) return false;
      *out = handBack[static_cast<std::size_t>(index)];
      return true;
    }
    int Reserved5() override { return 0; }
    bool AppliesToAllPlates() override { return allPlates; }
    void Show() override {
      {
        std::lock_guard<std::mutex> guard(api->lock);
        ++Use().shown;
      }
      // The dialog is confirmed at once. The lock is already released, so the receiver can read
      // the columns and use the factory again from here.
      if (callback) callback(owner, this);  // OK at once
    }
  };
  korvane::IColumnConfig* CreateColumnConfig(VLForm*) override {
    Trace("CreateColumnConfig");
    std::lock_guard<std::mutex> guard(lock);
    if (columnOffers.empty()) return nullptr;
    auto dialog = std::make_unique<ColumnConfig>(std::move(columnOffers.front()));
    columnOffers.pop_front();
    // As with the plate editor, the link to the shared state and the record index are set at the
    // moment of handing out.
    dialog->api = this;
    dialog->use = columnUses.size();
    columnUses.emplace_back();
    columnDialogs.push_back(std::move(dialog));
    return columnDialogs.back().get();
  }
  std::deque<ColumnConfig> columnOffers;
  std::vector<std::unique_ptr<ColumnConfig>> columnDialogs;
  std::vector<FakeFuncPanels::ColumnConfigUse> columnUses;
  korvane::ISelContract* CreateContractSel(VLForm*) override {
    Trace("CreateContractSel");
    std::lock_guard<std::mutex> guard(lock);
    if (selOffers.empty()) return nullptr;
    FakeSelContract* window = selOffers.front();
    selOffers.pop_front();
    return window;
  }
  std::deque<FakeSelContract*> selOffers;
  std::vector<std::unique_ptr<FakeSelContract>> selWindows;
  korvane::IAppendKLine* CreateAppendKLine(std::uint8_t mode, bool preset, bool secondBox, VLForm* owner,
                                           std::uint8_t altTitle) override {
    Trace("CreateAppendKLine");
    std::lock_guard<std::mutex> guard(lock);
    if (appendOffers.empty()) return nullptr;
    FakeAppendKLine* dialog = appendOffers.front();
    appendOffers.pop_front();
    // The creation arguments are written onto the offered dialog, so the test reads them from the
    // pointer it already holds.
    dialog->mode = mode;
    dialog->presetContract = preset;
    dialog->secondBoxTicked = secondBox;
    dialog->altTitle = altTitle;
    dialog->ownerForm = owner;
    return dialog;
  }
  std::deque<FakeAppendKLine*> appendOffers;
  korvane::IQuoteSkin* CreateQuoteSkin(VLForm*) override {
    Trace("CreateQuoteSkin");
    std::lock_guard<std::mutex> guard(lock);
    if (skinOffers.empty()) return nullptr;
    FakeQuoteSkin* dialog = skinOffers.front();
    skinOffers.pop_front();
    return dialog;
  }
  std::deque<FakeQuoteSkin*> skinOffers;
  std::vector<std::unique_ptr<FakeQuoteSkin>> skinDialogs;
  korvane::ISelectionDate* CreateSelectionDate(VLForm*) override {
    Trace("CreateSelectionDate");
    std::lock_guard<std::mutex> guard(lock);
    if (dateOffers.empty()) return nullptr;
    FakeSelectionDate* dialog = dateOffers.front();
    dateOffers.pop_front();
    return dialog;
  }
  korvane::IModifyParam* CreateModifyParam(VLForm*) override {
    Trace("CreateModifyParam");
    std::lock_guard<std::mutex> guard(lock);
    if (paramOffers.empty()) return nullptr;
    FakeModifyParam* dialog = paramOffers.front();
    paramOffers.pop_front();
    return dialog;
  }
  std::deque<FakeModifyParam*> paramOffers;
  std::vector<std::unique_ptr<FakeModifyParam>> paramDialogs;
  korvane::IDrawToolsSetting* CreateDrawToolsSetting(VLForm*) override {
    Trace("CreateDrawToolsSetting");
    std::lock_guard<std::mutex> guard(lock);
    if (toolSettingOffers.empty()) return nullptr;
    FakeDrawToolsSetting* dialog = toolSettingOffers.front();
    toolSettingOffers.pop_front();
    return dialog;
  }
  std::deque<FakeDrawToolsSetting*> toolSettingOffers;
  std::vector<std::unique_ptr<FakeDrawToolsSetting>> toolSettingDialogs;
  std::deque<FakeSelectionDate*> dateOffers;
  std::vector<std::unique_ptr<FakeSelectionDate>> dateDialogs;
  korvane::ITextInput* CreateTextInput(VLForm*) override {
    Trace("CreateTextInput");
    std::lock_guard<std::mutex> guard(lock);
    if (textOffers.empty()) return nullptr;
    FakeTextInput* dialog = textOffers.front();
    textOffers.pop_front();
    return dialog;
  }
  std::deque<FakeTextInput*> textOffers;
  std::vector<std::unique_ptr<FakeTextInput>> textDialogs;
  korvane::ILinePreference* CreateLinePreference(VLForm*) override {
    Trace("CreateLinePreference");
    return TakeOffer(linePreferenceOffers);
  }
  std::deque<FakeLinePreference*> linePreferenceOffers;
  std::vector<std::unique_ptr<FakeLinePreference>> linePreferenceDialogs;
  korvane::ILineTypeSel* CreateLineTypeSel(VLForm*) override {
    Trace("CreateLineTypeSel");
    return TakeOffer(lineTypeOffers);
  }
  std::deque<FakeLineTypeSel*> lineTypeOffers;
  std::vector<std::unique_ptr<FakeLineTypeSel>> lineTypeDialogs;
  korvane::IShapeManager* CreateShapeManager(VLForm*) override {
    Trace("CreateShapeManager");
    // There is no queue here: each request returns the same manager, or null until one has been
    // offered.
    std::lock_guard<std::mutex> guard(lock);
    return shapeManager.get();
  }
  std::unique_ptr<FakeShapeManager> shapeManager;
  // Takes the front offer, or null if there is none. It locks by itself, so callers must not hold
  // the lock.
  template <class T>
  T* TakeOffer(std::deque<T*>& offers) {
    std::lock_guard<std::mutex> guard(lock);
    if (offers.empty()) return nullptr;
    T* dialog = offers.front();
    offers.pop_front();
    return dialog;
  }
  korvane::IGriperSetting* CreateGriperSetting(VLForm*) override {
    Trace("CreateGriperSetting");
    std::lock_guard<std::mutex> guard(lock);
    if (griperOffers.empty()) return nullptr;
    FakeGriperSetting* dialog = griperOffers.front();
    griperOffers.pop_front();
    return dialog;
  }
  std::deque<FakeGriperSetting*> griperOffers;
  std::vector<std::unique_ptr<FakeGriperSetting>> griperDialogs;
  korvane::IModifyPrice* CreateModifyPrice(VLForm*) override {
    Trace("CreateModifyPrice");
    std::lock_guard<std::mutex> guard(lock);
    if (priceOffers.empty()) return nullptr;
    FakeModifyPrice* dialog = priceOffers.front();
    priceOffers.pop_front();
    return dialog;
  }
  std::deque<FakeModifyPrice*> priceOffers;
  std::vector<std::unique_ptr<FakeModifyPrice>> priceDialogs;
  korvane::IIntervalStatistics* CreateIntervalStatistics(VLForm*) override {
    Trace("CreateIntervalStatistics");
    std::lock_guard<std::mutex> guard(lock);
    if (intervalOffers.empty()) return nullptr;
    FakeIntervalStatistics* dialog = intervalOffers.front();
    intervalOffers.pop_front();
    return dialog;
  }
  std::deque<FakeIntervalStatistics*> intervalOffers;
  std::vector<std::unique_ptr<FakeIntervalStatistics>> intervalDialogs;
  std::vector<std::unique_ptr<FakeAppendKLine>> appendDialogs;
  korvane::IContractNotes* CreateContractNotes(VLForm*) override {
    Trace("CreateContractNotes");
    std::lock_guard<std::mutex> guard(lock);
    if (noteOffers.empty()) return nullptr;
    FakeContractNotes* dialog = noteOffers.front();
    noteOffers.pop_front();
    return dialog;
  }
  std::deque<FakeContractNotes*> noteOffers;
  std::vector<std::unique_ptr<FakeContractNotes>> noteDialogs;
  korvane::ITickStatistics* CreateTickStatistics(VLForm*) override {
    // No lock is held from here on, because Reopen may call the previous owner's close callback.
    Trace("CreateTickStatistics");
    if (!tickDialog) return nullptr;
    // Each request returns the same dialog. Reopening it first tells an owner that still has it
    // open that it was closed, then drops that owner's callbacks.
    tickDialog->Reopen();
    return tickDialog.get();
  }
  korvane::IReviewTrainingDlg* CreateReviewTraining(VLForm*, std::uint8_t mode) override {
    Trace("CreateReviewTraining");
    if (!reviewDialog) return nullptr;
    // As with the tick dialog, an open one is closed for its previous owner before the new mode is
    // set.
    reviewDialog->Reopen(mode);
    return reviewDialog.get();
  }
  korvane::ICustomPeriod* GetCustomPeriodDlg(VLForm*) override {
    Trace("GetCustomPeriodDlg");
    return periodDialog.get();
  }
  std::unique_ptr<FakeCustomPeriod> periodDialog;
  std::unique_ptr<FakeTickStatistics> tickDialog;
  std::unique_ptr<FakeReviewDlg> reviewDialog;
  std::deque<FakeTradeSelContract*> tradeSelOffers;
  std::vector<std::unique_ptr<FakeTradeSelContract>> tradeSelWindows;  // every selector made
  std::vector<FakeTradeSelContract*> tradeSelectors;                  // handed out, in order
  korvane::IDrawTools* GetDrawToolsDlg(VLForm*) override {
    Trace("GetDrawToolsDlg");
    // Stays true once a request has been met, and remains false if the only requests came before a
    // dialog was offered. HasDrawToolsDlg reports this flag, so offering a dialog does not by
    // itself make it exist for the client.
    drawToolsMade = drawToolsMade || drawTools != nullptr;
    return drawTools.get();
  }
  bool HasDrawToolsDlg() override { return Trace("HasDrawToolsDlg"), drawToolsMade; }
  std::unique_ptr<FakeDrawTools> drawTools;
  bool drawToolsMade = false;

  // Takes the lock for itself, so it has to be called before the caller takes it. Calls therefore
  // holds the names in the order in which they got the lock.
  void Trace(const char* name) {
    std::lock_guard<std::mutex> guard(lock);
    calls.emplace_back(name);
  }
  gfx::TextFormat* Format(const wchar_t* family, int weight, float size) {
    std::lock_guard<std::mutex> guard(lock);
    // One format is kept for each family, weight and size. Family "iconfont" with weight 400 and
    // size 12 has the key {"iconfont/400", 12}, and asking for it again returns the same pointer,
    // valid while the fake lives.
    auto key = std::make_pair(std::wstring(family) + L"/" + std::to_wstring(weight), size);
    auto& slot = formats[key];
    if (!slot)
      slot = std::make_unique<gfx::TextFormat>(family, static_cast<DWRITE_FONT_WEIGHT>(weight), gfx::FontStyle::Normal,
                                               gfx::FontStretch::Normal, size, L"en-us");
    return slot.get();
  }

  mutable std::mutex lock;  // guards calls, formats, the plate offers and their records
  std::vector<std::string> calls;
  std::map<std::pair<std::wstring, float>, std::unique_ptr<gfx::TextFormat>> formats;
};

// The three built-in dialogs are plain members handed out by address, so their back pointers are
// set here, before a client can ask for them.
FakeFuncPanels::FakeFuncPanels() : api_(std::make_unique<Api_>()) {
  api_->box.api = api_.get();
  api_->save.api = api_.get();
  api_->open.api = api_.get();
}
// Answers queue up, and each box shown takes one from the front.
void FakeFuncPanels::ScriptBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->answers.push_back(answer);
}
// Returns a copy made under the lock, as the other record getters do, so a test can walk it while
// clients go on adding to the original.
std::vector<std::pair<std::wstring, std::wstring>> FakeFuncPanels::OpenFileUses() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->openUses;
}
std::vector<VLForm*> FakeFuncPanels::SaveFileOwners() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->saveOwners;
}

// Null until the first frame is made, then the latest one. The pointer is not cleared when the
// frame goes away.
korvane::IBaseFrm* FakeFuncPanels::LastFrame() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->lastFrame;
}

void FakeFuncPanels::ScriptPath(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->paths.push_back(path);
}
// The hook stays set for all later boxes until it is replaced; passing an empty function turns it
// off.
void FakeFuncPanels::WhileBoxShown(std::function<void()> fn) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->whileBoxShown = std::move(fn);
}

std::vector<int> FakeFuncPanels::BoxStyles() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->boxStyles;
}

std::vector<std::wstring> FakeFuncPanels::BoxTitles() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->boxTitles;
}

std::vector<std::wstring> FakeFuncPanels::BoxTexts() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->boxTexts;
}
// Makes a selector ahead of the request, so that the test can set it up first. The next request
// takes the oldest offer before making one of its own.
FakeTradeSelContract* FakeFuncPanels::OfferTradeSelContract() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->tradeSelWindows.push_back(std::make_unique<FakeTradeSelContract>());
  api_->tradeSelOffers.push_back(api_->tradeSelWindows.back().get());
  return api_->tradeSelWindows.back().get();
}

// The first node with this text wins when several share it; -1 means none.
int FakeTradeSelContract::NodeByText(const std::wstring& text) const {
  for (std::size_t i = 0; i < tree.size(); ++i)
    if (tree[i].text == text) return int(i);
  return -1;
}

// Sends an event as the window would. The callback may set hide, which counts as the window being
// hidden and is returned; without a callback the answer is false.
bool FakeTradeSelContract::Fire(int event) {
  bool hide = false;
  if (callback_ != nullptr) callback_(owner_, this, event, &hide);
  if (hide) ++hidden;
  return hide;
}

void FakeTradeSelContract::Press(int node) {
  // The selection is stored before the event fires, because the callback reads it back through
  // GetSelectedNode. Choose and Tab keep the same order.
  selectedNode = node;
  Fire(0);
}

void FakeTradeSelContract::Choose(int row) {
  selectedRow = row;
  Fire(8);
}

void FakeTradeSelContract::Tab(int node) {
  selectedNode = node;
  Fire(9);
}

// Declared ahead because the selector's getters use it before its definition below.
static bool GiveData(const std::string& data, char* out, int size);

bool FakeTradeSelContract::GetSelectedNode(char* data, int size, int* level) {
  // With no valid node index, selectedData stands in for a selection and is reported at level 2.
  // If that is empty as well, nothing is selected.
  if (selectedNode < 0 || selectedNode >= int(tree.size())) {
    if (selectedData.empty()) return false;
    if (level) *level = 2;
    return GiveData(selectedData, data, size);
  }
  if (level) *level = tree[std::size_t(selectedNode)].level;
  return GiveData(tree[std::size_t(selectedNode)].data, data, size);
}

bool FakeTradeSelContract::GetSelectedParent(char* data, int size) {
  if (selectedNode < 0 || selectedNode >= int(tree.size())) return false;
  const int level = tree[std::size_t(selectedNode)].level;
  // The tree is a flat list in display order, so the parent is the nearest earlier node with a
  // lower level. For levels 1, 2, 3, 3 with index 3 selected, index 2 is passed over and index 1
  // is the parent. A top node has none and gives false.
  for (int i = selectedNode - 1; i >= 0; --i)
    if (tree[std::size_t(i)].level < level) return GiveData(tree[std::size_t(i)].data, data, size);
  return false;
}

bool FakeTradeSelContract::GetSelectedRow(korvane::SelContractItem* out) {
  if (!out || selectedRow < 0 || selectedRow >= int(rows.size())) return false;
  const Row& row = rows[std::size_t(selectedRow)];
  *out = FakeSelContract::Item(row.text, row.data, row.mark, false);
  return true;
}

// A node's data as the selector copies it: empty data still answers true.
static bool GiveData(const std::string& data, char* out, int size) {
  if (!out || size <= 0) return false;
  // One place is kept for the terminator: with size 4, "cu2309" arrives as "cu2".
  const std::size_t n = std::min(data.size(), std::size_t(size - 1));
  std::memcpy(out, data.data(), n);
  out[n] = 0;
  return true;
}

// The list owns the dialog and the queue holds a plain pointer to it, so taking the offer from the
// queue does not destroy it and the test can inspect it afterwards. The other queued Offer methods
// below work the same way.
FakeAppendKLine* FakeFuncPanels::OfferAppendKLine() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->appendDialogs.push_back(std::make_unique<FakeAppendKLine>());
  api_->appendOffers.push_back(api_->appendDialogs.back().get());
  return api_->appendDialogs.back().get();
}

FakeQuoteSkin* FakeFuncPanels::OfferQuoteSkin() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->skinDialogs.push_back(std::make_unique<FakeQuoteSkin>());
  api_->skinOffers.push_back(api_->skinDialogs.back().get());
  return api_->skinDialogs.back().get();
}

FakeSelectionDate* FakeFuncPanels::OfferSelectionDate() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->dateDialogs.push_back(std::make_unique<FakeSelectionDate>());
  api_->dateOffers.push_back(api_->dateDialogs.back().get());
  return api_->dateDialogs.back().get();
}

FakeModifyParam* FakeFuncPanels::OfferModifyParam() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->paramDialogs.push_back(std::make_unique<FakeModifyParam>());
  api_->paramOffers.push_back(api_->paramDialogs.back().get());
  return api_->paramDialogs.back().get();
}

FakeDrawToolsSetting* FakeFuncPanels::OfferDrawToolsSetting() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->toolSettingDialogs.push_back(std::make_unique<FakeDrawToolsSetting>());
  api_->toolSettingOffers.push_back(api_->toolSettingDialogs.back().get());
  return api_->toolSettingDialogs.back().get();
}

// Plays the user's confirmation: puts the new values over the old ones and then runs apply, which
// can read them from this dialog. At most six values are taken, so eight set Count to 6 and the
// last two are dropped.
void FakeModifyParam::Confirm(const std::vector<float>& values) {
  params.Count = static_cast<std::int32_t>(std::min<std::size_t>(values.size(), 6));
  for (int i = 0; i < params.Count; ++i) params.Params[i].Value = values[static_cast<std::size_t>(i)];
  if (apply) apply(context, this);
}

bool FakeModifyParam::ShowModal() {
  ++shown;
  // The test acts as the user in this hook, for example by calling Confirm. The return value is
  // true whether or not it did.
  if (whileShown) whileShown(*this);
  return true;
}

FakeTextInput* FakeFuncPanels::OfferTextInput() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->textDialogs.push_back(std::make_unique<FakeTextInput>());
  api_->textOffers.push_back(api_->textDialogs.back().get());
  return api_->textDialogs.back().get();
}

FakeLinePreference* FakeFuncPanels::OfferLinePreference() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->linePreferenceDialogs.push_back(std::make_unique<FakeLinePreference>());
  api_->linePreferenceOffers.push_back(api_->linePreferenceDialogs.back().get());
  return api_->linePreferenceDialogs.back().get();
}

FakeLineTypeSel* FakeFuncPanels::OfferLineTypeSel() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->lineTypeDialogs.push_back(std::make_unique<FakeLineTypeSel>());
  api_->lineTypeOffers.push_back(api_->lineTypeDialogs.back().get());
  return api_->lineTypeDialogs.back().get();
}

FakeShapeManager* FakeFuncPanels::OfferShapeManager() {
  std::lock_guard<std::mutex> guard(api_->lock);
  // Offering again returns the manager that already exists, with its state kept.
  if (!api_->shapeManager) api_->shapeManager = std::make_unique<FakeShapeManager>();
  return api_->shapeManager.get();
}

// The callback decides: if there is none or it returns false, the rows stay as they are. Code '0'
// removes the current row and '1' removes all rows.
bool FakeShapeManager::Press(char code) {
  const bool done = callback && callback(owner, this, code);
  // The row is erased after the callback has returned, so the callback can still read it. current
  // then drops to -1, as its old index would name the following row or none.
  if (done && code == '0' && GetCurrentRow()) {
    rows.erase(rows.begin() + current);
    current = -1;
  }
  if (done && code == '1') rows.clear(), current = -1;
  return done;
}

void FakeLinePreference::Init(const korvane::ShapeSettings* record, const void* list) {
  if (record) std::memcpy(static_cast<void*>(&given), record, sizeof given);
  // list must point to a std::vector<RatioLine>, since the cast cannot check it. The ratios are
  // copied; a null list empties them, whereas a null record leaves the previous given as it was.
  givenRatios = list ? *static_cast<const std::vector<korvane::RatioLine>*>(list) : std::vector<korvane::RatioLine>{};
}

bool FakeLinePreference::ShowModal() {
  ++shown;
  // The hook runs before confirmed is read, so it can still decide whether the dialog ends in OK
  // or cancel. The callback runs for OK only.
  if (whileShown) whileShown(*this);
  if (!confirmed) return false;
  if (callback) callback(owner, this);
  return true;
}

void FakeLinePreference::GetText(wchar_t* out, unsigned int max) {
  if (!out || max == 0) return;
  // max counts the terminator too: max 1 yields an empty string, and max 0 is refused above so
  // that max - 1 cannot wrap round.
  const std::size_t n = std::min<std::size_t>(text.size(), max - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = 0;
}

FakeGriperSetting* FakeFuncPanels::OfferGriperSetting() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->griperDialogs.push_back(std::make_unique<FakeGriperSetting>());
  api_->griperOffers.push_back(api_->griperDialogs.back().get());
  return api_->griperDialogs.back().get();
}

FakeModifyPrice* FakeFuncPanels::OfferModifyPrice() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->priceDialogs.push_back(std::make_unique<FakeModifyPrice>());
  api_->priceOffers.push_back(api_->priceDialogs.back().get());
  return api_->priceDialogs.back().get();
}

FakeIntervalStatistics* FakeFuncPanels::OfferIntervalStatistics() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->intervalDialogs.push_back(std::make_unique<FakeIntervalStatistics>());
  api_->intervalOffers.push_back(api_->intervalDialogs.back().get());
  return api_->intervalDialogs.back().get();
}

void FakeTextInput::GetText(wchar_t* out, unsigned int max) {
  if (!out || max == 0) return;
  // Cuts the text to max - 1 characters to leave room for the terminator.
  const std::size_t n = std::min<std::size_t>(text.size(), max - 1);
  text.copy(out, n);
  out[n] = 0;
}

bool FakeTextInput::ShowModal() {
  ++shown;
  // There is no hook here, so confirmed has to be set before the dialog is shown. A cancelled
  // dialog still counts in shown but does not run the callback.
  if (!confirmed) return false;
  if (callback) callback(owner, this);
  return true;
}

void FakeGriperSetting::Choose(int index, const std::u16string& value) {
  // The record is packed: its text is written byte for byte.
  const std::size_t n = std::min<std::size_t>(value.size(), 100);
  // The field is cleared first, so a short value does not keep the tail of a longer one before it.
  // At most 100 UTF-16 units are copied.
  std::memset(record.Value, 0, sizeof record.Value);
  std::memcpy(record.Value, value.data(), n * sizeof(char16_t));
  if (callback) callback(owner, this, index);
}

bool FakeSelectionDate::ShowModal(SYSTEMTIME* out) {
  ++shown;
  // A cancelled dialog leaves out untouched.
  if (!picked) return false;
  if (out) {
    *out = SYSTEMTIME{};
    // The date is set on a zeroed record, so the time of day is 00:00:00 and wDayOfWeek stays 0
    // whatever the date.
    out->wYear = year;
    out->wMonth = month;
    out->wDay = day;
  }
  return true;
}

FakeContractNotes* FakeFuncPanels::OfferContractNotes() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->noteDialogs.push_back(std::make_unique<FakeContractNotes>());
  api_->noteOffers.push_back(api_->noteDialogs.back().get());
  return api_->noteDialogs.back().get();
}

bool FakeAppendKLine::Fire(std::uint8_t event) {
  // Closing is allowed unless the callback says otherwise, so a dialog without a callback reports
  // true.
  bool allowClose = true;
  if (callback_) callback_(owner_, this, event, &allowClose);
  return allowClose;
}

// Selects the first node with this key, works out its level and parent, and fires the selection
// event. An unknown key leaves level 0 and no parent, but the event still fires.
void FakeAppendKLine::SelectTree(const std::string& key) {
  selectedKey = key;
  selectedLevel = 0;
  parentKey.clear();
  std::string parents[16];
  for (const Node& n : tree) {
    // parents holds the latest key seen at each level from 1 to 15. For A at level 1, B and C at
    // level 2 and D at level 3, selecting D finds C, the last level 2 node before it. A level 1
    // node gets no parent.
    if (n.level >= 1 && n.level < 16) parents[n.level] = n.key;
    if (n.key != key) continue;
    selectedLevel = n.level;
    parentKey = n.level > 1 ? parents[n.level - 1] : std::string();
    break;
  }
  Fire(0);
}

std::wstring FakeAppendKLine::ListLabel(std::size_t i) const {
  std::wstring text;
  if (i >= list.size()) return text;
  // Stops at the terminator or after 101 units, so a completely filled field is not read past its
  // end.
  for (int k = 0; k < 101 && list[i].Text[k]; ++k) text += static_cast<wchar_t>(list[i].Text[k]);
  return text;
}

bool FakeAppendKLine::GetTreeSelection(char* key, int size, int* level) {
  // An empty key means nothing is selected. When a key is given, snprintf cuts it to size - 1
  // characters and terminates it.
  if (selectedKey.empty() || !key || size <= 0) return false;
  std::snprintf(key, static_cast<std::size_t>(size), "%s", selectedKey.c_str());
  if (level) *level = selectedLevel;
  return true;
}

bool FakeAppendKLine::GetTreeSelectionParent(char* key, int size) {
  // A top node has an empty parentKey, so it answers false and leaves the buffer as it was.
  if (selectedKey.empty() || parentKey.empty() || !key || size <= 0) return false;
  std::snprintf(key, static_cast<std::size_t>(size), "%s", parentKey.c_str());
  return true;
}

void FakeAppendKLine::AddListItem(const wchar_t* label, std::uint64_t value, const char* key) {
  korvane::SelContractItem item{};
  // At most 100 units are copied into a zeroed item, so the text stays terminated. A null label
  // gives an empty text.
  for (int i = 0; label && label[i] && i < 100; ++i) item.Text[i] = static_cast<char16_t>(label[i]);
  item.Value = value;
  std::snprintf(item.Code, sizeof(item.Code), "%s", key ? key : "");
  list.push_back(item);
}

bool FakeAppendKLine::GetListSelection(korvane::SelContractItem* out) {
  // The sign is tested before the cast, because -1 as a size_t would be a huge index.
  if (!out || selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= list.size()) return false;
  *out = list[static_cast<std::size_t>(selectedRow)];
  return true;
}

void FakeAppendKLine::DoModal() {
  ++modalRuns;
  // The test acts as the user inside this hook, and the dialog ends when it returns.
  if (whileModal) whileModal(*this);
}

void FakeContractNotes::GetNote(wchar_t* out41) {
  if (!out41) return;
  // The buffer must hold 41 characters: up to 40 of the note and the terminator.
  std::size_t n = std::min<std::size_t>(note.size(), 40);
  std::wmemcpy(out41, note.data(), n);
  out41[n] = 0;
}

FakeSelContract* FakeFuncPanels::OfferSelContract() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->selWindows.push_back(std::make_unique<FakeSelContract>());
  api_->selOffers.push_back(api_->selWindows.back().get());
  return api_->selWindows.back().get();
}

std::vector<FakeTradeSelContract*> FakeFuncPanels::TradeSelectors() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->tradeSelectors;
}

// Builds the record that list rows are stored and returned in. Text is cut to 100 units and code
// to one less than its field; both stay terminated because the item and the buffer start zeroed.
korvane::SelContractItem FakeSelContract::Item(const std::wstring& text, std::uint64_t value, const std::string& code,
                                               bool isSpread) {
  korvane::SelContractItem item{};
  char16_t wide[101] = {};
  for (std::size_t i = 0; i < text.size() && i < 100; ++i) wide[i] = char16_t(text[i]);
  std::memcpy(item.Text, wide, sizeof(wide));
  item.Value = value;
  std::strncpy(item.Code, code.c_str(), sizeof(item.Code) - 1);
  item.IsSpread = isSpread ? 1 : 0;
  return item;
}

std::wstring FakeSelContract::TextOf(const korvane::SelContractItem& item) {
  char16_t wide[101];
  std::memcpy(wide, item.Text, sizeof(wide));
  std::wstring text;
  for (std::size_t i = 0; i < 100 && wide[i]; ++i) text += wchar_t(wide[i]);
  return text;
}

void FakeSelContract::Fire(int event) {
  if (callback_) callback_(data_, this, event);
}

void FakeSelContract::SetTitle(const wchar_t* text) { title = text ? text : L""; }

void FakeSelContract::AddTreeNode(const wchar_t* text, const char* key, int level) {
  tree.push_back({text ? text : L"", key ? key : "", level});
}

// Unlike GiveData, an empty key counts as no selection and answers false without touching the
// buffer.
static bool GiveKey(const std::string& key, char* out, int size) {
  if (key.empty() || !out || size <= 0) return false;
  const std::size_t n = std::min(key.size(), std::size_t(size - 1));
  key.copy(out, n);
  out[n] = 0;
  return true;
}

bool FakeSelContract::GetSelectedNode(char* key, int size, int* level) {
  if (selectedKey.empty()) return false;
  // The level is written before the key is copied, so it is set even when a missing buffer makes
  // the call return false.
  if (level) *level = selectedLevel;
  return GiveKey(selectedKey, key, size);
}

bool FakeSelContract::GetParentKey(char* key, int size) { return GiveKey(parentKey, key, size); }

void FakeSelContract::AddListItem(const wchar_t* text, std::uint64_t value, const char* code) {
  list.push_back(Item(text ? text : L"", value, code ? code : "", false));
}

void FakeSelContract::AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) {
  chosen.push_back(Item(text ? text : L"", value, code ? code : "", isSpread));
}

// checkedChosen holds indexes into chosen as it stands now, so the kept items go into a new list
// instead of being erased in place, which would shift the indexes. With A, B, C and checks 0 and
// 2, only B remains.
void FakeSelContract::RemoveSelectedChosen() {
  std::vector<korvane::SelContractItem> kept;
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (std::find(checkedChosen.begin(), checkedChosen.end(), int(i)) == checkedChosen.end()) kept.push_back(chosen[i]);
  chosen = std::move(kept);
  // The old indexes no longer match the shorter list.
  checkedChosen.clear();
}

// Gives the indexes of all items in order, so three items give 0, 1, 2.
std::vector<int> FakeSelContract::All(const std::vector<korvane::SelContractItem>& items) {
  std::vector<int> all(items.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  return all;
}

int FakeSelContract::Copy(const std::vector<korvane::SelContractItem>& items, const std::vector<int>& which,
                          korvane::SelContractItem* out, int max) {
  int n = 0;
  for (int index : which) {
    // Indexes outside the list are skipped and not counted: 0, 7, 2 on three items gives 2.
    if (index < 0 || std::size_t(index) >= items.size()) continue;
    // A null out asks for the count alone and ignores max, so a caller can size its buffer first.
    // With a buffer, copying stops at max.
    if (out) {
      if (n >= max) break;
      out[n] = items[std::size_t(index)];
    }
    ++n;
  }
  return n;
}

void FakeFuncPanels::OfferCustomPlate(std::vector<korvane::SelfPlateEntry> entries,
                                      const korvane::SelfPlateEntry* picked) {
  Api_::CustomPlate offer;
  // The offer is put together before the lock is taken; only the push touches shared state. A null
  // picked makes GetPicked answer false, otherwise the entry is copied, so the caller's may go
  // away.
  offer.handBack = std::move(entries);
  offer.hasPick = picked != nullptr;
  if (picked) offer.picked = *picked;
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->plateOffers.push_back(std::move(offer));
}
void FakeFuncPanels::OfferColumnConfig(std::vector<korvane::PlateColumn> columns, bool allPlates) {
  Api_::ColumnConfig offer;
  offer.handBack = std::move(columns);
  offer.allPlates = allPlates;
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->columnOffers.push_back(std::move(offer));
}
std::vector<FakeFuncPanels::ColumnConfigUse> FakeFuncPanels::ColumnConfigUses() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->columnUses;
}
std::vector<FakeFuncPanels::CustomPlateUse> FakeFuncPanels::CustomPlateUses() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->plateUses;
}
FakeTickStatistics* FakeFuncPanels::OfferTickStatistics() {
  // One dialog serves the whole test: offering again returns the same object with its records, and
  // requests yield null until the first offer.
  if (!api_->tickDialog) api_->tickDialog = std::make_unique<FakeTickStatistics>();
  return api_->tickDialog.get();
}
FakeDrawTools* FakeFuncPanels::OfferDrawTools() {
  if (!api_->drawTools) api_->drawTools = std::make_unique<FakeDrawTools>();
  return api_->drawTools.get();
}
FakeCustomPeriod* FakeFuncPanels::OfferCustomPeriod() {
  if (!api_->periodDialog) api_->periodDialog = std::make_unique<FakeCustomPeriod>();
  return api_->periodDialog.get();
}
FakeReviewDlg* FakeFuncPanels::OfferReviewTraining() {
  if (!api_->reviewDialog) api_->reviewDialog = std::make_unique<FakeReviewDlg>();
  return api_->reviewDialog.get();
}

void FakeTickStatistics::Reopen() {
  // The previous owner hears the close while its callback is still set. Next the callbacks are
  // cleared, so the new owner must register its own. Rows and flags recorded so far are kept.
  if (open && closeFn_) closeFn_(closeUser_, 1);
  closeFn_ = nullptr, rangeFn_ = nullptr, queryFn_ = nullptr;
  closeUser_ = rangeUser_ = queryUser_ = nullptr;
  open = true;
}
void FakeTickStatistics::FireClose() {
  // open is cleared before the callback runs, so if the callback asks for the dialog again, Reopen
  // does not report the same close twice.
  open = false;
  if (closeFn_) closeFn_(closeUser_, 1);
}
void FakeTickStatistics::FireQuery() {
  if (queryFn_) queryFn_(queryUser_, 1);
}
// Hands the two times to the client by pointer, so the test sees what the callback writes to them.
// The value argument is sent as 0.
void FakeTickStatistics::FireRange(SYSTEMTIME* start, SYSTEMTIME* end) {
  if (rangeFn_) rangeFn_(rangeUser_, start, end, 0);
}
void FakeTickStatistics::SetTicks(const korvane::TickStatRow* given, int count, int flag) {
  // Guards rows and flags, since ticks may be handed in from a thread other than the test's.
  std::lock_guard<std::mutex> guard(lock_);
  if (!open) return;
  // Rows add up over the calls instead of being replaced. Null rows or a count below 1 add none,
  // but the flag is still recorded, so flags has one element for each call made while open.
  if (given && count > 0) rows.insert(rows.end(), given, given + count);
  flags.push_back(flag);
}

void FakeReviewDlg::Reopen(std::uint8_t newMode) {
  // Close comes before the callback is cleared, so the previous owner still receives the closing
  // event.
  if (open) Close();
  callback_ = nullptr;
  user_ = nullptr;
  open = true;
  mode = newMode;
}
void FakeReviewDlg::Fire(int event) {
  if (callback_) callback_(user_, this, event);
}
void FakeReviewDlg::AddOrder(const void* row54) {
  Note("AddOrder");
  const auto* b = static_cast<const std::uint8_t*>(row54);
  // Keeps its own copy of the raw record, so the caller's may go away. row54 must point to at
  // least 54 readable bytes.
  orders.emplace_back(b, b + 54);
}
void FakeReviewDlg::GetOrders(void* out) {
  // out must point to a std::vector<TReviewOrder>; the cast cannot check it. The list is replaced,
  // not added to.
  auto* list = static_cast<std::vector<korvane::TReviewOrder>*>(out);
  if (!list) return;
  list->clear();
  for (const auto& row : orders) {
    korvane::TReviewOrder order;
    // Copying bytes avoids reading a record through a possibly misaligned pointer. Each row is 54
    // bytes long, so TReviewOrder must not be larger than that.
    std::memcpy(&order, row.data(), sizeof(order));
    list->push_back(order);
  }
}
void FakeReviewDlg::Close() {
  Note("Close");
  // Event 4 fires once for each opening: closing a closed dialog is noted but tells nobody. open
  // is cleared first, so a callback that calls Close again does not start a second event.
  const bool wasOpen = open;
  open = false;
  if (wasOpen) Fire(4);
}

// Defaulted here and not in the header, because the unique_ptr can delete Api_ only where that
// class is complete.
FakeFuncPanels::~FakeFuncPanels() = default;
// The fake keeps ownership, so the factory pointer and the dialogs obtained through it must not be
// used after the fake is destroyed.
korvane::IFuncFactory* FakeFuncPanels::Api() { return api_.get(); }
std::vector<FakeFuncPanels::ExplorerUse> FakeFuncPanels::ExplorerUses() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->explorerUses;
}

std::vector<std::string> FakeFuncPanels::Calls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

}  // namespace fakes
