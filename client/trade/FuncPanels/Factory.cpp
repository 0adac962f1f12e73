/*
 * Hands out the dialogs, shared objects and text formats through a single factory object. The
 * methods that create or fetch something first ask OnUiThread, passing their own name, and return
 * null when it refuses, so callers have to be ready for null. Most then build a new dialog and
 * give the raw pointer away without recording it; the rest fetch an object that another class or
 * function looks after. The factory has no data members, so its calls don't depend on each other
 * here.
 */
#include "Factory.h"

#include "AppendKLine.h"
#include "BaseFrame.h"
#include "ChartDialogs.h"
#include "Explorer.h"
#include "FileChooser.h"
#include "GridDialogs.h"
#include "MessageBox.h"
#include "Panels.h"
#include "QuoteDialogs.h"
#include "ReviewTraining.h"
#include "SelContract.h"
#include "TickStatistics.h"
#include "TradeSelContract.h"

namespace funcpanels {

namespace {

// A slot whose dialog comes with the quote and chart dialogs: null, logged
// once per slot.
template <int Slot>
std::nullptr_t NotYet(const char* name) {
  // Each slot number makes its own copy of this function and so its own flag; a plain function
  // would share one flag and log only the first slot asked for.
  static bool logged = false;
  if (!logged) LogInfo("%s (slot %d) is not available in this version: null returned", name, Slot);
  logged = true;
  return nullptr;
}

// The overrides take their place in the call table from IFuncFactory, so reordering them here
// changes nothing for callers, while a change to the interface does.
class FuncFactory final : public korvane::IFuncFactory {
 public:
  korvane::TMessageBox* GetMessageBox() override {
    if (!OnUiThread("GetMessageBox")) return nullptr;
    // Comes from a function that takes no owner and isn't built here, so a caller must not delete
    // it as if it were its own.
    return SharedMessageBox();
  }
  korvane::IColumnConfig* CreateColumnConfig(VLForm* owner) override {
    if (!OnUiThread("CreateColumnConfig")) return nullptr;
    // The pattern of most creators below: every accepted call makes another dialog, even for the
    // same owner, and no pointer to it is kept here. The owner is passed on without a null test.
    return new ColumnConfigDlg(owner);
  }
  korvane::ISelContract* CreateContractSel(VLForm* owner) override {
    if (!OnUiThread("CreateContractSel")) return nullptr;
    return new SelContractDlg(owner);
  }
  korvane::ITradeSelContract* CreateTradeSelContract(VLForm* owner, int kind) override {
    if (!OnUiThread("CreateTradeSelContract")) return nullptr;
    // kind goes to the dialog as given; no range is checked at this level.
    return new TradeSelContractDlg(owner, kind);
  }
  korvane::IBaseFrm* CreateBaseFrm(VLForm* owner, int kind) override {
    if (!OnUiThread("CreateBaseFrm")) return nullptr;
    return new BaseFrame(owner, kind);
  }
  korvane::IModifyParam* CreateModifyParam(VLForm* owner) override {
    if (!OnUiThread("CreateModifyParam")) return nullptr;
    return new ModifyParamDlg(owner);
  }
  korvane::ICustomPeriod* GetCustomPeriodDlg(VLForm* owner) override {
    if (!OnUiThread("GetCustomPeriodDlg")) return nullptr;
    // Despite the Get in the name this makes a new dialog on each call, unlike GetDrawToolsDlg,
    // which goes through its class.
    return new CustomPeriodDlg(owner);
  }
  korvane::IAppendKLine* CreateAppendKLine(std::uint8_t mode, bool presetContract, bool secondBoxTicked,
                                           VLForm* owner, std::uint8_t altTitle) override {
    if (!OnUiThread("CreateAppendKLine")) return nullptr;
    // The constructor takes the owner first, while the interface has it fourth. The two bools sit
    // side by side, so swapping them would still compile.
    return new AppendKLineDlg(owner, mode, presetContract, secondBoxTicked, altTitle);
  }
  korvane::IDrawTools* GetDrawToolsDlg(VLForm* owner) override {
    if (!OnUiThread("GetDrawToolsDlg")) return nullptr;
    // Get decides which object is returned, and HasDrawToolsDlg asks the same class, so a plain
    // new here would bypass what that class keeps track of.
    return DrawToolsDlg::Get(owner);
  }
  bool HasDrawToolsDlg() override { return DrawToolsDlg::Exists(); }
  korvane::ILineTypeSel* CreateLineTypeSel(VLForm* owner) override {
    if (!OnUiThread("CreateLineTypeSel")) return nullptr;
    return new LineTypeDlg(owner);
  }
  korvane::TSaveFileSel* GetSaveFileSel() override {
    if (!OnUiThread("GetSaveFileSel")) return nullptr;
    return SharedSaveFileSel();
  }
  korvane::IOptionStrategyDlg* GetOptionStrategyDlg(VLForm* owner) override {
    if (!OnUiThread("GetOptionStrategyDlg")) return nullptr;
    // A new dialog per call here too, whatever the Get suggests.
    return new OptionStrategyDlg(owner);
  }
  korvane::IIntervalStatistics* CreateIntervalStatistics(VLForm* owner) override {
    if (!OnUiThread("CreateIntervalStatistics")) return nullptr;
    return new IntervalStatDlg(owner);
  }
  korvane::ISelectionDate* CreateSelectionDate(VLForm* owner) override {
    if (!OnUiThread("CreateSelectionDate")) return nullptr;
    return new SelectionDateDlg(owner);
  }
  korvane::IExplorer* CreateExplorer(VLCtrl* owner) override {
    // The owner is needed at once, to take the control as a child, so unlike the form owners above
    // it is tested for null.
    if (!OnUiThread("CreateExplorer") || owner == nullptr) return nullptr;
    auto* explorer = new ExplorerCtrl(owner);
    // Hidden before it is added, so it doesn't appear until the caller shows it. The caller also
    // has to call Create, since the control ignores navigation before that.
    explorer->Hide();
    // A control holds up to 16 children, so the seventeenth is refused. The explorer then has no
    // owner to free it and is deleted here.
    if (!owner->AddChild(explorer)) {  // the owner is full
      LogError("CreateExplorer: the owner control holds no more children");
      delete explorer;
      return nullptr;
    }
    return explorer;  // the owner's child: it goes with the owner
  }
  korvane::IContractNotes* CreateContractNotes(VLForm* owner) override {
    if (!OnUiThread("CreateContractNotes")) return nullptr;
    return new ContractNotesDlg(owner);
  }
  korvane::ICustomPlate* CreateCustomPlate(VLForm* owner) override {
    if (!OnUiThread("CreateCustomPlate")) return nullptr;
    return new CustomPlateDlg(owner);
  }
  korvane::ISelectIcon* CreateSelectIcon(VLForm* owner) override {
    if (!OnUiThread("CreateSelectIcon")) return nullptr;
    return new SelectIconDlg(owner);
  }
  korvane::ITextInput* CreateTextInput(VLForm* owner) override {
    if (!OnUiThread("CreateTextInput")) return nullptr;
    return new TextInputDlg(owner);
  }
  korvane::ITickStatistics* CreateTickStatistics(VLForm* owner) override {
    if (!OnUiThread("CreateTickStatistics")) return nullptr;
    // The TickStatistics instance opens the dialog and stands between it and the caller; nothing
    // is allocated at this level.
    return TickStatistics::Instance().Open(owner);
  }
  korvane::IDrawToolsSetting* CreateDrawToolsSetting(VLForm* owner) override {
    if (!OnUiThread("CreateDrawToolsSetting")) return nullptr;
    return new DrawToolsSettingDlg(owner);
  }
  korvane::IGriperSetting* CreateGriperSetting(VLForm* owner) override {
    if (!OnUiThread("CreateGriperSetting")) return nullptr;
    return new GriperDlg(owner);
  }
  korvane::IShapeManager* CreateShapeManager(VLForm* owner) override {
    if (!OnUiThread("CreateShapeManager")) return nullptr;
    // Fetched through its class like the draw tools, not built anew here.
    return ShapeManagerDlg::Get(owner);
  }
  korvane::TOpenFile* GetOpenFile() override {
    if (!OnUiThread("GetOpenFile")) return nullptr;
    return SharedOpenFile();
  }
  platform::gfx::TextFormat* GetTextFormat(float size) override {
    if (!OnUiThread("GetTextFormat")) return nullptr;
    // The format is shared by all who ask for the same size, so a caller must neither delete it
    // nor change its settings. The same holds for GetTextFormatEx, keyed by weight and size.
    return IconFormat(size);
  }
  platform::gfx::TextFormat* GetTextFormatEx(int weight, float size) override {
    if (!OnUiThread("GetTextFormatEx")) return nullptr;
    return UiFormat(weight, size);
  }
  korvane::IQuoteSkin* CreateQuoteSkin(VLForm* owner) override {
    if (!OnUiThread("CreateQuoteSkin")) return nullptr;
    return new QuoteSkinDlg(owner);
  }
  korvane::ILinePreference* CreateLinePreference(VLForm* owner) override {
    if (!OnUiThread("CreateLinePreference")) return nullptr;
    return new LinePreferenceDlg(owner);
  }
  // Keeps the interface's slot filled: a caller gets null and the log gets one line, however often
  // it is called.
  void* Reserved29() override { return NotYet<29>("slot 29"); }
  korvane::IChooseColor* CreateChooseColor(VLForm* owner) override {
    if (!OnUiThread("CreateChooseColor")) return nullptr;
    return new ChooseColorDlg(owner);
  }
  korvane::IModifyPrice* CreateModifyPrice(VLForm* owner) override {
    if (!OnUiThread("CreateModifyPrice")) return nullptr;
    return new ModifyPriceDlg(owner);
  }
  korvane::IReviewTrainingDlg* CreateReviewTraining(VLForm* owner, std::uint8_t mode) override {
    if (!OnUiThread("CreateReviewTraining")) return nullptr;
    // Like the tick statistics, opened by a single instance; mode is passed on unchecked.
    return ReviewTraining::Instance().Open(owner, mode);
  }
};

}  // namespace

korvane::IFuncFactory* Factory() {
  // Built on the first call, and C++ makes that step safe even if two threads arrive together.
  // Every caller gets the same address and must not delete it.
  static FuncFactory factory;
  return &factory;
}

}  // namespace funcpanels
