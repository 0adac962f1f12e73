/*
 * Shows a strategy script's parameters in a grid whose value column is edited through one edit box
 * laid over the cell. The grid works on its own copy of the parameter block: the constructor fills
 * it from the record, EndEdit changes one value in it, Reload replaces it from the script and Save
 * copies it back. editedRow_ ties the editor to an entry of the copy from BeginEdit until EndEdit
 * or Reload resets it to -1. The page around the grid adds the reload button.
 */
#include "ParamViewCtrl.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "DialogParts.h"
#include "FundViewCtrl.h"
#include "Globals.h"
#include "GridHelpers.h"
#include "Helpers.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "Utf8Codec.h"

namespace quantdesk {

namespace {

constexpr std::size_t kParamCellChars = 50;
constexpr std::size_t kParamTextBytes = 50;

constexpr GridColumn kParamColumns[4] = {{133, 96}, {134, 96}, {135, 96}, {136, 177}};

std::wstring Cut(std::wstring text) {
  if (text.size() > kParamCellChars) text.resize(kParamCellChars);
  return text;
}

// The field may fill all its bytes with no terminating zero, so the length search stops at the
// width.
std::wstring Utf8Field(const char* field, std::size_t width) {
  return korvane::common::Utf8ToWideString(std::string_view(field, strnlen(field, width)));
}

// A key or value of that type as the grid shows it.
std::wstring ValueText(std::uint8_t type, const korvane::StrategyParamValue& v, bool isKey) {
  switch (type) {
    case 0:
      return std::to_wstring(v.Int);
    case 1: {
      wchar_t buf[64];
      std::swprintf(buf, 64, L"%.*f", CountStreamDecimals(v.Double), v.Double);
      return buf;
    }
    case 2:
      return Utf8Field(v.Text, sizeof v.Text);
    case 3:
      // A bool value is shown as 1 or 0 because EndEdit reads the edited text back as an integer;
      // a key is never edited, so it can be a word.
      if (isKey) return v.Bool ? L"True" : L"False";
      return v.Bool ? L"1" : L"0";
    default:
      return {};
  }
}

// UTF-8 of at most `bytes` bytes, never cutting a character.
std::string Utf8Cut(const std::wstring& text, std::size_t bytes) {
  std::string out = korvane::common::WideToUtf8String(text);
  if (out.size() <= bytes) return out;
  // Steps back from the cut while the byte there continues a character. Twenty characters of three
  // bytes make 60 bytes: with a limit of 50 the loop passes 50 and 49 and stops at 48, which keeps
  // 16 whole characters.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  out.resize(end);
  return out;
}

}  // namespace

// ---- ParamSettingGrid ----

ParamSettingGrid::ParamSettingGrid(korvane::StrategyConfig* record, bool dialogColours)
    : record_(record), dialogColours_(dialogColours) {
  if (record_) {
    // The count is held to the size of params_, since rows below count_ are used as indexes into
    // it.
    count_ = std::min<std::uint32_t>(record_->ParamCount, kParams);
    std::memcpy(params_, record_->Param, sizeof params_);
  }
  editor_ = new QEditCtrl();
  AddChild(editor_);
  editor_->Hide();
  editor_->SetOnKillFocus(this, static_cast<VCOnNotify>(&ParamSettingGrid::OnEditorKillFocus));
  SetOnGetCellData(this, static_cast<VCOnGetCellData>(&ParamSettingGrid::OnParamCellData));
  // Setup colours and hides the editor, so the editor has to exist by now.
  Setup();
}

void ParamSettingGrid::Setup() {
  InsertCentredColumns(this, kParamColumns, 4);
  ShowHead();
  ShowScroll(0);
  ShowScroll(1);
  SetRowHeight(25);
  // The grid keeps 30 rows whatever the script has; CellText leaves those from count_ on blank, so
  // Reload needs no new row count.
  SetRowCount(kParams);
  SetFrameWeight(1);
  SetSelectRow(1);
  SetMultiSelect(0);
  SelectCell(0, 0);
  SetColDragMode(VC_COLUMN_DRAG_NONE);
  SetFont(L"SimSun", 13.0f, DWRITE_FONT_WEIGHT_NORMAL);
  ApplyColours();
  editor_->Hide();
}

void ParamSettingGrid::ApplyColours() {
  ApplyGridColours(this);
  if (dialogColours_) SetBackColor(QuantColour(kRoleDialogBack), VC_STATUS_NORMAL);
  SetQEditColours(editor_, dialogColours_);
  Redraw();
}

std::wstring ParamSettingGrid::CellText(unsigned row, unsigned col) const {
  if (row >= count_ || row >= unsigned(kParams)) return {};
  const korvane::StrategyParam& p = params_[row];
  static const wchar_t* const kTypeNames[4] = {L"int", L"double", L"string", L"bool"};
  switch (col) {
    case 0:
      return Cut(ValueText(p.KeyType, p.Key, true));
    case 1:
      return Cut(ValueText(p.ValueType, p.Value, false));
    case 2:
      return p.ValueType < 4 ? kTypeNames[p.ValueType] : L"";
    case 3:
      return Cut(Utf8Field(p.KeyNote, sizeof p.KeyNote));
    default:
      return {};
  }
}

void ParamSettingGrid::OnParamCellData(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& data) {
  if (col >= 4) return;
  // The grid is handed a pointer, so the text lives in a member beyond this call; it lasts until
  // the next call for the same column.
  cells_[col] = CellText(row, col);
  data.text = cells_[col].c_str();
  data.textLen = unsigned(cells_[col].size());
}

bool ParamSettingGrid::BeginEdit(int row, int col) {
  if (col != 1 || row < 0 || std::uint32_t(row) >= count_) return false;
  char visible = 0;
  D2D_RECT_F cell{};
  GetCellRect(row, col, visible, cell);
  editor_->SetPos(cell.left, cell.top);
  editor_->SetSize(cell.right - cell.left, cell.bottom - cell.top);
  editedRow_ = row;
  editor_->Show();
  editor_->SetText(CellText(unsigned(row), 1).c_str());
  editor_->SetFocus();
  editor_->SelectAll();
  return true;
}

void ParamSettingGrid::EndEdit() {
  // A focus loss with no edit open also ends here and stores nothing.
  if (editedRow_ < 0 || std::uint32_t(editedRow_) >= count_) {
    editedRow_ = -1;
    editor_->Hide();
    return;
  }
  korvane::StrategyParam& p = params_[editedRow_];
  switch (p.ValueType) {
    case 0:
      p.Value.Int = std::int32_t(EditInteger(editor_));
      break;
    case 1:
      p.Value.Double = EditDouble(editor_);
      break;
    case 2: {
      wchar_t buf[21] = {};
      // Reads at most 20 characters. The whole field is then cleared, so that a shorter text
      // leaves no bytes of the old one behind it.
      editor_->GetText(buf, 21);
      const std::string text = Utf8Cut(buf, kParamTextBytes);
      std::memset(p.Value.Text, 0, sizeof p.Value.Text);
      std::memcpy(p.Value.Text, text.data(), text.size());
      break;
    }
    case 3:
      p.Value.Bool = EditInteger(editor_) != 0 ? 1 : 0;
      break;
    default:
      break;
  }
  // Reset before hiding: if hiding takes the focus away, the nested EndEdit finds -1 and stores
  // nothing.
  editedRow_ = -1;
  editor_->Hide();
  Redraw();
}

void ParamSettingGrid::OnEditorKillFocus(void*) { EndEdit(); }

void ParamSettingGrid::MsgMouseDown(unsigned short keys, int x, int y) {
  VCGridCtrl::MsgMouseDown(keys, x, y);
  // Just the left button alone starts an edit; with Ctrl or Shift held, keys is not 1.
  if (keys != 1) return;
  char inHead = 0;
  int row = -1, col = -1;
  HitTest(x, y, inHead, row, col);
  if (!inHead) BeginEdit(row, col);
}

// Text still in an open editor is not in params_, so EndEdit has to run first for it to be saved.
void ParamSettingGrid::Save() {
  if (!record_) return;
  record_->ParamCount = count_;
  std::memcpy(record_->Param, params_, sizeof params_);
}

void ParamSettingGrid::Reload(StrategyManager* manager, const std::wstring& strategyPath) {
  if (!manager) return;
  auto loaded = std::make_unique<korvane::StrategyConfig>();
  // Zeroed first, so a fetch that fills in nothing gives a count of 0 and a blank grid.
  std::memset(loaded.get(), 0, sizeof *loaded);
  manager->FetchStrategyParams(strategyPath, loaded.get());
  count_ = std::min<std::uint32_t>(loaded->ParamCount, kParams);
  std::memcpy(params_, loaded->Param, sizeof params_);
  // Drops an open edit, so that its text cannot be written over one of the new parameters.
  editedRow_ = -1;
  editor_->Hide();
  Redraw();
}

// ---- ParamViewCtrl ----

ParamViewCtrl::ParamViewCtrl(korvane::StrategyConfig* record, const std::wstring& strategyPath,
                             StrategyManager* manager)
    : path_(strategyPath.substr(0, 1024)), manager_(manager) {
  grid_ = new ParamSettingGrid(record, true);
  AddChild(grid_);
  reload_ = new VCButton();
  AddChild(reload_);
  StyleDialogButton(reload_, QuantText(308).c_str());
  reload_->SetOnClick(this, static_cast<VCOnMouse>(&ParamViewCtrl::OnReloadClick));
  Layout();
}

void ParamViewCtrl::Layout() {
  grid_->SetPos(20, 15);
  grid_->SetSize(462, 226);
  reload_->SetPos(411, 250);
  reload_->SetSize(71, 25);
}

void ParamViewCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, QuantColour(kRoleDialogBack));
}

void ParamViewCtrl::OnReloadClick(void*, unsigned short, int, int) { grid_->Reload(manager_, path_); }

}  // namespace quantdesk
