/*
 * Asks the server for a spread order by number and presents the answer as an HTML page in an
 * embedded browser, with an export to a file of the user's choice. Query sends the request;
 * OnSpreadOrder copies the answer and posts kMsgAnswer to the frame, and OnUserMsg then builds the
 * page, writes it to path_ and points the browser at it. lock_ guards the answer and the state of
 * the request, and it is not held while sending, posting or building the page. An answer may
 * arrive before Query has learnt its request id, so such answers are parked in early_ and matched
 * afterwards.
 */
#include "StrategicReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Browser.h"
#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Format.h"
#include "Globals.h"
#include "KitBuild.h"
#include "Painter.h"
#include "SpreadOrderLines.h"
#include "ThemeControls.h"
#include "korvane/DataContainer.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace tradeviews {

namespace {

std::wstring T(int n) { return GetDisplayLang().SelfDefineText(n); }

std::wstring GbkText(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }

std::string LegExchange(const std::string& contract) { return contract.substr(0, contract.find('|')); }

// Inserts the text as it is, so callers escape it first. Data cells use the header element too,
// and the style sheet gives it normal weight.
std::wstring ReportCell(const std::wstring& text) { return L"<th>" + text + L"</th>\n"; }

}  // namespace

// ---- The report's pieces ------------------------------------------------------------

namespace report {

// Goes through the input once, so the ampersands it writes are not escaped again. Calling it twice
// on the same text would show the escapes themselves in the page.
std::wstring Escape(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Scales each component from 0..1 to 0..255 and raises it by 160 for any skin but 0: 0.2 becomes
// 51, or 33 in hex, and raised it is 211, or d3. Alpha is ignored.
std::wstring RowColour(const D3DCOLORVALUE& colour, int skin) {
  auto component = [skin](float value) {
    int v = int(value * 255.0f);
    if (skin != 0) v += 160;
    // Raised past 255 the text would take a third digit: held to 255.
    return std::clamp(v, 0, 255);
  };
  wchar_t text[16];
  std::swprintf(text, 16, L"#%02x%02x%02x", component(colour.r), component(colour.g), component(colour.b));
  return text;
}

std::wstring ReportStyle() {
  static const wchar_t* const kPieces[] = {
      L"<style>\n", L"table {\n", L"border-collapse: collapse;\n", L"width: 100%;\n", L"border: 1px solid #ddd;\n",
      L"}\n", L"th, td {\n", L"padding: 8px;\n", L"text-align: left;\n", L"position: relative;\n",
      L"font-weight: normal;\n", L"}\n", L" th {\n", L"#background-color: #D3E0E8;\n", L"color: black;\n", L"}\n",
      L"th::after,\n", L"td::before {\n", L"content: ;\n", L"display: block;\n", L"height: 100%;\n",
      L"border-left: 1px solid #ddd;\n", L"position: absolute;\n", L"top: 0;\n", L"left: -1px;\n", L"}\n",
      L"td:last-child::after {\n", L"border: none;\n", L"}\n", L"tr:not(:first-child) {\n",
      L"border-top: 1px solid #ddd;\n", L"}\n", L".table-caption {\n", L"position: relative;\n", L"height:35px;\n",
      L"}\n", L".left-text {\n", L"position: absolute;\n", L"left:0;\n", L"}\n", L".right-text {\n",
      L"position:absolute;\n", L"right:0;\n", L"}\n", L"</style>\n"};
  // Ties the list to 45 pieces, so adding or losing a line stops the build until the number is
  // changed as well.
  static_assert(sizeof kPieces / sizeof kPieces[0] == 45);
  std::wstring out;
  for (const wchar_t* piece : kPieces) out += piece;
  return out;
}

// Both texts land in the same left-aligned block, the second directly after the first. Neither is
// escaped here.
std::wstring Caption(const std::wstring& left, const std::wstring& right) {
  return L"<div class=\"table-caption\">\n<div class=\"left-text\">" + left + right + L"</div>\n</div>\n";
}

std::wstring LegColumnTitle(int column) { return CutText(GetDisplayLang().GetText(L"SpreadSub", column), 30); }

// Returns plain text cut to 259 characters; BuildLegTable escapes it. A column without a case
// gives an empty cell.
std::wstring LegCellText(const TSpreadLegData& leg, int column, std::uint32_t queriedId) {
  const TDisplayLang& lang = GetDisplayLang();
  const std::string contract = FieldText(leg.ContractNo);
  wchar_t price[260] = {};
  std::wstring text;
  switch (column) {
    case 0: text = GbkText(FieldText(leg.Text8)); break;
    case 1: text = ContractNameText(contract.c_str()); break;
    case 2: text = lang.DirectText(leg.Direct); break;
    case 3: text = lang.OffsetText(leg.Offset); break;
    case 4:
    case 9:
      // Columns 4 and 9 differ only in the price field they read; the contract decides how the
      // price is formatted.
      FormatPriceText(contract.c_str(), column == 4 ? leg.Price183 : leg.Price191, price, 260, 0);
      text = price;
      break;
    case 5: text = std::to_wstring(std::int32_t(leg.Value175)); break;
    case 6: text = std::to_wstring(std::int32_t(leg.Value179)); break;
    case 7: {
      const char hedge[2] = {leg.Hedge, '\0'};
      text = lang.HedgeText(LegExchange(contract).c_str(), hedge);
      break;
    }
    case 8: text = GbkText(FieldText(leg.Text50)); break;
    case 10:
      text = GbkText(FieldText(leg.Text199));
      // Legs whose order id equals the number the user typed are marked, so they stand out among
      // the other legs of the same answer.
      if (leg.OrderId == queriedId) text += L"(" + T(440) + L")";
      break;
    case 11: text = std::to_wstring(static_cast<long long>(leg.RecordId)); break;
    default: break;
  }
  return CutText(text, 259);
}

// The order's own line puts its whole first text in one cell and leaves the next empty. On other
// lines the last word gets the second cell and the words before it are joined by tabs in the
// first: "a b c" gives a and b together, then c. The second text adds at most two cells, and
// further words are dropped.
std::wstring OrderRow(const TSpreadOrderLine& line, bool orderLine, int skin) {
  std::wstring out;
  std::vector<std::wstring> words;
  if (orderLine) {
    // The empty cell keeps this row's columns in step with the rows that split off their last
    // word.
    out += L"<tr>\n" + ReportCell(Escape(line.first)) + ReportCell(L"");
  } else {
    out += L"<tr bgcolor=\"" + RowColour(line.colour, skin) + L"\">\n";
    // Words split at single blanks: an empty word between two blanks stays
    // in the join.
    SplitAtSpaces(line.first, words);
    if (!words.empty()) {
      std::wstring joined;
      // The bound is written as w + 1 < size so that the last word is left for its own cell.
      for (std::size_t w = 0; w + 1 < words.size(); ++w) joined += (w == 0 ? L"" : L"\t") + words[w];
      out += ReportCell(Escape(joined)) + ReportCell(Escape(words.back()));
    }
  }
  SplitAtSpaces(line.second, words);
  if (!words.empty()) out += ReportCell(Escape(words[0]));
  if (words.size() >= 2) out += ReportCell(Escape(words[1]));
  return out + L"</tr>\n";
}

// Puts the UTF-8 byte order mark in front and turns each line feed into CR LF: "A", a line feed
// and "B" become 7 bytes. The text must hold bare line feeds, as an existing CR LF would get a
// second CR. Scanning bytes is enough because a multi-byte UTF-8 character never contains the
// value 0x0A.
std::string FileBytes(const std::wstring& text) {
  std::string bytes = "\xEF\xBB\xBF";
  const std::string utf8 = platform::FromWide(text, platform::kCodePageUtf8);
  // Room for the mark and for a line feed in every 16 bytes; a text with more only makes the
  // string grow again.
  bytes.reserve(utf8.size() + utf8.size() / 16 + 3);
  for (char c : utf8) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

}  // namespace report

// ---- The window ------------------------------------------------------------------------

TStrategicReport::TStrategicReport(const std::wstring& path, korvane::IBaseFrm* frame) : path_(path), frame_(frame) {}

TStrategicReport::~TStrategicReport() {
  // Keeps the link from calling a window that is gone. The cast selects the ICommonUISpi base,
  // whose address can differ from that of the object itself.
  if (korvane::IClientLink* link = TradeLink()) link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
}

void TStrategicReport::CreateControls() {
  // label_ serves as the sign that the controls exist; a second call changes nothing.
  if (label_ != nullptr) return;
  const TDisplayLang& lang = GetDisplayLang();
  label_ = CreateThemeLabel(this, lang.SelfDefineText(398).c_str(), 13);
  // The edit and both buttons are children of the label, so MsgSize places them relative to the
  // label and not to the window.
  edit_ = CreateThemeEdit(label_, false);
  edit_->SetText(L"");
  edit_->Prompt = lang.SelfDefineText(436);
  query_ = CreateThemeButton(label_, lang.SelfDefineText(119).c_str(), false);
  export_ = CreateThemeButton(label_, lang.SelfDefineText(437).c_str(), false);
  for (VCButton* button : {query_, export_}) {
    button->SetFrameWeight(0);
    button->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TStrategicReport::OnButtonClick));
  }
  ApplyColours();
  browser_ = new TBrowser();
  AddChild(browser_);
  // Browser and Export wait for the first answer: until then there is no report to show or save.
  browser_->Hide();
  export_->SetEnabled(0);
  float w = 0, h = 0;
  GetSize(w, h);
  // Lays the controls out by hand, because a size set before they existed made MsgSize return
  // early.
  DoMsgSize(w, h);
}

// Runs at creation and again on each skin change. It uses the controls unchecked, so they must
// exist, which OnUserMsg tests through label_.
void TStrategicReport::ApplyColours() {
  SetBackColor(LightColour(27));
  label_->SetTextColor(ThemeColour(30, false), VC_STATUS_ALL);
  label_->SetBackColor(LightColour(27), VC_STATUS_ALL);
  edit_->SetFrameColor(ThemeColour(9, false), VC_STATUS_HOVER);
  edit_->SetBackColor(LightColour(27), VC_STATUS_ALL);
  edit_->SetTextColor(ThemeColour(30, false), VC_STATUS_ALL);
  for (VCButton* button : {query_, export_}) {
    // The colour for all states comes first and the hover and disabled colours after it, since the
    // first call would otherwise overwrite them.
    button->SetBackColor(ThemeColour(23, false), VC_STATUS_ALL);
    button->SetBackColor(ThemeColour(24, false), VC_STATUS_HOVER);
    button->SetTextColor(ThemeColour(3, false), VC_STATUS_ALL);
  }
  export_->SetBackColor(ThemeColour(17, false), VC_STATUS_DISABLE);
  RedrawLater();
}

// The frame sizes the control before it calls this: the layout runs here
// whether the size changed or not.
void TStrategicReport::SetSize(float w, float h) {
  VCBaseCtrl::SetSize(w, h);
  DoMsgSize(w, h);
}

void TStrategicReport::MsgSize(float w, float h) {
  // Before CreateControls there is nothing to place; this one test stands for all the controls.
  if (label_ == nullptr) return;
  label_->SetPos(30, 10);
  label_->SetSize(std::max(w - 60, 0.0f), 25);
  const std::wstring caption = GetDisplayLang().SelfDefineText(398);
  // The edit starts 15 past the measured caption, so the row fits any display language: a caption
  // 65 wide puts the edit at 80, Query at 265 and Export at 350.
  const float x = korvane::kit::MeasureText(caption.c_str(), label_->GetTxtFormat()).width + 15;
  edit_->SetPos(x, 0);
  edit_->SetSize(170, 25);
  query_->SetPos(x + 185, 0);
  query_->SetSize(70, 25);
  export_->SetPos(x + 270, 0);
  export_->SetSize(70, 25);
  browser_->SetPos(0, 40);
  // The browser starts at 40 and ends 2 above the lower edge; a window too low for it gives height
  // 0, not a negative one.
  browser_->SetSize(std::max(w, 0.0f), std::max(h - 42, 0.0f));
}

void TStrategicReport::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, LightColour(27));
  if (browser_ != nullptr && browser_->IsShow()) painter.DrawLine(0, 69, w, 69, LightColour(9), 2);
}

void TStrategicReport::OnButtonClick(void* sender, unsigned short, int, int) {
  if (sender == query_) Query();
  else if (sender == export_) Export();
}

void TStrategicReport::Query() {
  // Export is off until the next answer, because the query changes answer_ and the report would no
  // longer match one order.
  if (export_ != nullptr) export_->SetEnabled(0);
  wchar_t text[101] = {};
  if (edit_ != nullptr) edit_->GetText(text, 101);
  if (text[0] == L'\0') return;
  // Digits up to the first other character; a text without leading digits
  // asks for order 0, which the server answers as not found.
  std::uint64_t id = 0;
  // Holds the number at the 32-bit maximum instead of letting it wrap to some other order:
  // 4294967299 asks for 4294967295, and "12a5" asks for 12. The 64-bit product cannot overflow, as
  // the value is cut after each digit.
  for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) id = std::min<std::uint64_t>(id * 10 + (*p - L'0'), 0xFFFFFFFFu);
  std::uint32_t requestId = 0;
  korvane::IClientLink* link = TradeLink();
  {
    // sending_ is set before the request leaves, so an answer that beats the return of Req6260 is
    // parked, not dropped. The lock is released for the call itself: OnSpreadOrder takes it too,
    // and holding it here could block both.
    std::lock_guard<std::mutex> guard(lock_);
    asked_ = false;
    sending_ = true;
    early_.clear();
  }
  // A missing link counts as a failed send; asked_ then stays false and OnSpreadOrder ignores
  // whatever arrives.
  const int rc = link != nullptr ? link->Req6260(std::int32_t(std::uint32_t(id)), &requestId) : -1;
  // Passed to Navigate, where it tells a new query from a further answer to the same one.
  ++queries_;
  bool answered = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    sending_ = false;
    answer_.queriedId = std::uint32_t(id);
    // The legs of the previous order go at once, so they cannot be taken for those of the new
    // number.
    answer_.legs.clear();
    asked_ = rc >= 0;
    requestId_ = requestId;
    // Only now is the request id known, so parked answers are compared with it here. Those for
    // other requests are discarded, and if several match the last one stays.
    for (auto& [early, answer] : early_) {
      if (!asked_ || early != requestId) continue;
      // A parked copy was made before the number was stored, so it is filled in before the copy
      // replaces answer_.
      answer.queriedId = answer_.queriedId;
      answer_ = std::move(answer);
      answered = true;
    }
    early_.clear();
  }
  // Posted after the lock is released, and through the same message as a later answer, so the page
  // is built in one place.
  if (answered && frame_ != nullptr) frame_->PostUserMsg(kMsgAnswer, 0, 0);
}

std::uint32_t TStrategicReport::RequestId() {
  std::lock_guard<std::mutex> guard(lock_);
  return requestId_;
}

std::uint32_t TStrategicReport::QueriedId() {
  std::lock_guard<std::mutex> guard(lock_);
  return answer_.queriedId;
}

void TStrategicReport::OnSpreadOrder(const char* record, korvane::IDataContainer* legs, std::uint32_t requestId) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    const bool early = sending_;
    // Answers to requests made elsewhere can arrive here too; once the send is over, only the id
    // of the last successful query is accepted.
    if (!early && (!asked_ || requestId != requestId_)) return;
    Answer copy;
    if (record != nullptr) std::memcpy(&copy.order, record, sizeof copy.order);
    const int n = legs != nullptr ? legs->Count() : 0;
    for (int i = 0; i < n; ++i) {
      const void* leg = legs->At(std::uint32_t(i));
      if (leg == nullptr) continue;
      TSpreadLegData data;
      // Each leg is copied out during the call, so nothing refers to the container afterwards.
      // Null entries are skipped, which can make the list shorter than Count.
      std::memcpy(&data, leg, sizeof data);
      copy.legs.push_back(data);
    }
    if (early) {
      // Taken by the query once its id is known (a few at most).
      if (early_.size() < 8) early_.emplace_back(requestId, std::move(copy));
      return;
    }
    // The whole answer is replaced, so the typed number is carried over; without it no leg would
    // be marked as the queried one.
    copy.queriedId = answer_.queriedId;
    answer_ = std::move(copy);
  }
  // Only a message is posted from here; building the page and touching the controls is left to
  // OnUserMsg.
  if (frame_ != nullptr) frame_->PostUserMsg(kMsgAnswer, 0, 0);
}

void TStrategicReport::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg == kMsgSkinChanged) {
    // The window's colours and the report's row colours follow the skin;
    // the report shown is rewritten, nothing is opened again.
    if (label_ != nullptr) ApplyColours();
    // Before the first answer there is no report, and a skin change then writes no file.
    if (reportShown_) WriteHtmlFile(path_, BuildHtml(), true);
    return;
  }
  if (msg != kMsgAnswer) return;
  const std::wstring html = BuildHtml();
  // The file has to be written before Navigate, which makes the browser read it.
  WriteHtmlFile(path_, html, true);
  reportShown_ = true;
  if (export_ != nullptr) export_->SetEnabled(1);
  if (browser_ == nullptr) return;
  // The first answer to a query opens the report; a later answer to the
  // same query rewrites the file the browser already shows.
  browser_->Navigate(path_, queries_);
  if (!browser_->IsShow()) {
    browser_->Show();
    RedrawLater();
  }
}

void TStrategicReport::Export() {
  std::wstring path;
  // The page is built afresh from the stored answer, so it carries the current skin's row colours.
  // No folder is created, as the user picked the place in the dialog.
  if (ChooseSaveFile(GetOwnerForm(), T(406).c_str(), path, L".html")) WriteHtmlFile(path, BuildHtml(), false);
}

bool TStrategicReport::WriteHtmlFile(const std::wstring& path, const std::wstring& text, bool makeFolder) {
  return WriteReportBytes(platform::FromWide(path, platform::kCodePageUtf8), report::FileBytes(text), makeFolder);
}

// Returns false for an empty path or a failed write. A folder that cannot be made is only logged:
// the write is still tried, and its result decides.
bool TStrategicReport::WriteReportBytes(const std::string& file, const std::string& bytes, bool makeFolder) {
  if (file.empty()) return false;
  if (makeFolder) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // The error_code overload reports failure without throwing. A bare file name has no parent
    // folder and skips this step.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) LogLine("strategy report: folder %s not made: %s", folder.c_str(), error.message().c_str());
  }
  // A temporary file renamed over the report: a reader (the browser) or a
  // crash never meets half a report.
  std::string why;
  if (!platform::ReplaceFileContents(file, bytes, &why)) {
    LogLine("strategy report not written: %s", why.c_str());
    return false;
  }
  return true;
}

// ---- The report -------------------------------------------------------------------------

std::wstring TStrategicReport::BuildHtml() {
  // The answer is copied under the lock and the page built from the copy, so OnSpreadOrder never
  // waits for the formatting or for the link calls made below.
  Answer answer;
  {
    std::lock_guard<std::mutex> guard(lock_);
    answer = answer_;
  }
  std::wstring html = L"<!DOCTYPE html>\n<html>\n<head>\n";
  html += L"<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">\n";
  html += L"<meta name=\"HandheldFriendly\" content=\"true\">\n";
  html += L"<meta name=\"renderer\" content=\"webkit\">\n";
  // Must agree with FileBytes, which writes UTF-8.
  html += L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";
  html += report::ReportStyle();
  html += L"</head>\n";
  html += BuildBody(answer);
  html += L"</html>\n";
  return html;
}

std::wstring TStrategicReport::BuildBody(const Answer& answer) const {
  using report::Caption;
  using report::Escape;
  std::wstring body = L"<body>\n<br>\n";
  // An order id of 0 stands for an order that was not found; the page then holds that one message
  // and no tables.
  if (answer.order.Id == 0) return body + Caption(L"", Escape(T(435)));
  const std::string code = FieldText(answer.order.Order.SpreadNo);
  std::wstring name;
  korvane::TSpreadConfig config{};
  // The name stays empty when there is no link or the spread is not configured; the caption then
  // shows the code followed by empty brackets.
  if (korvane::IClientLink* link = TradeLink())
    if (link->GetSpreadConfigs(code.c_str(), &config, 1, false) > 0) Utf8ToWstring(FieldText(config.SpreadName).c_str(), name);
  body += Caption(Escape(T(434)), Escape(CutText(GbkText(code), 100) + L"(" + name + L")"));
  body += BuildOrderTable(answer);
  body += BuildSummary(answer);
  body += BuildLegTable(answer);
  return body;  // the body is left open, as the report always was
}

std::wstring TStrategicReport::BuildOrderTable(const Answer& answer) const {
  std::wstring out = L"<table>\n";
  const int skin = CurrentSkin();
  const std::vector<TSpreadOrderLine> lines = BuildSpreadOrderLines(answer.order, true);
  // The first line is the order itself and is laid out differently from the lines that follow it.
  for (std::size_t i = 0; i < lines.size(); ++i) out += report::OrderRow(lines[i], i == 0, skin);
  return out + L"</table>";
}

std::wstring TStrategicReport::BuildSummary(const Answer& answer) const {
  using report::Caption;
  using report::Escape;
  // A text shows when it fits 101 characters.
  auto text = [](const char* field, std::size_t size) {
    // strnlen stops at the field's end, so a text that fills the field without a terminator is not
    // read past it.
    const std::wstring wide = GbkText(std::string(field, strnlen(field, size)));
    // A longer text is left out whole, not cut: 100 characters show, 101 give an empty string.
    return wide.size() < 101 ? wide : std::wstring();
  };
  std::wstring out = L"<br>\n" + Caption(L"", Escape(T(430)));
  out += Caption(L"", Escape(T(431) + L"   " + text(answer.order.Text979, sizeof answer.order.Text979)));
  const std::wstring note = text(answer.order.Text1021, sizeof answer.order.Text1021);
  // The note's line appears only when there is a note, while the line above is written even if its
  // text is empty.
  if (!note.empty()) out += Caption(L"", Escape(T(432) + L"   " + note));
  return out;
}

std::wstring TStrategicReport::BuildLegTable(const Answer& answer) const {
  using report::Escape;
  // An answer without legs adds neither the heading nor an empty table.
  if (answer.legs.empty()) return {};
  std::wstring out = L"<br>\n" + report::Caption(L"", Escape(T(433) + L":" + std::to_wstring(answer.legs.size())));
  out += L"<table>\n<tr>\n";
  // The header and the rows below run over the same columns, 0 to 10; the two bounds have to
  // change together or the cells no longer stand under their titles.
  for (int c = 0; c <= 10; ++c) out += ReportCell(Escape(report::LegColumnTitle(c)));
  out += L"</tr>\n";
  for (const TSpreadLegData& leg : answer.legs) {
    out += L"<tr>\n";
    for (int c = 0; c <= 10; ++c) out += ReportCell(Escape(report::LegCellText(leg, c, answer.queriedId)));
    out += L"</tr>\n";
  }
  return out + L"</table>";
}

}  // namespace tradeviews
