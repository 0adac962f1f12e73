// TStrategicReport: the window where the trader types a spread order's id,
// asks the server for the order and its legs (0x6260) and reads the answer
// as an HTML report. The report is written to log/strategic.html under the
// program's folder and shown through TBrowser, which hands the file to the
// desktop's browser once per query; the export button writes the same
// report to a file the trader chooses. The spread-order view makes it once,
// registers it with ClientLink (category 7) and hosts it in a FuncPanels
// frame. The answer arrives on ClientLink's reader thread (OnSpreadOrder:
// copied under lock_, handed over by message 1151 through the frame);
// everything else runs on the UI thread.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/VornCtrl.h"
#include "SpreadOrderLines.h"

class VCButton;
class VCLabel;
namespace korvane::kit {
class TEdit;
}

namespace tradeviews {

class TBrowser;

using korvane::TSpreadLegData;

// The pieces of the report, each a function of what it shows (tests).
namespace report {
// HTML text with &, <, >, " and ' escaped.
std::wstring Escape(const std::wstring& text);
// "#rrggbb" of a line colour; components raised by 160 off skin 0 and held
// to 255.
std::wstring RowColour(const D3DCOLORVALUE& colour, int skin);
std::wstring ReportStyle();
// One row of the order table: the order's line (its text in one cell) or a
// leg's (its words but the last joined by tabs, then the last).
std::wstring OrderRow(const TSpreadOrderLine& line, bool orderLine, int skin);
std::wstring Caption(const std::wstring& left, const std::wstring& right);
// The title of leg column 0-10 and a leg's cell text (column 11 is the
// leg's record id).
std::wstring LegColumnTitle(int column);
std::wstring LegCellText(const TSpreadLegData& leg, int column, std::uint32_t queriedId);
// The text as the report file holds it: UTF-8 with a byte-order mark, each
// line feed written as carriage return and line feed.
std::string FileBytes(const std::wstring& text);
}  // namespace report

class TStrategicReport final : public korvane::IBaseCtrl,
                               public korvane::ICommonUISpi,
                               public VCBaseCtrl,
                               public VCCallback {
 public:
  static constexpr unsigned int kMsgAnswer = 1151;

  // path: the report file; frame: the frame that hosts the window (posts
  // the answer to the UI thread), may be set later.
  TStrategicReport(const std::wstring& path, korvane::IBaseFrm* frame);
  ~TStrategicReport() override;

  // IBaseCtrl
  void SetSize(float w, float h) override;
  VLCtrl* GetCtrl() override { return this; }
  // 1151 shows the last answer's report; 1147 (the skin changed) re-colours
  // the window and rewrites the report shown in the new skin's colours.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  // Run once by the creator after the frame took the window.
  void CreateControls();
  void SetFrame(korvane::IBaseFrm* frame) { frame_ = frame; }

  // ICommonUISpi 9, ClientLink's reader thread: the order record (1,042
  // bytes; null when the server found none) and its legs.
  void OnSpreadOrder(const char* record, korvane::IDataContainer* legs, std::uint32_t requestId) override;

  void OnButtonClick(void* sender, unsigned short keys, int x, int y);
  void Query();
  void Export();
  // The report of the last answer (UI thread; ClientLink is asked for
  // names without lock_ held).
  std::wstring BuildHtml();
  // Writes the report through a temporary file and a rename, so that the
  // file always holds a whole report; makeFolder makes a missing folder.
  static bool WriteHtmlFile(const std::wstring& path, const std::wstring& text, bool makeFolder);
  // The same with the file's bytes given (report::FileBytes).
  static bool WriteReportBytes(const std::string& file, const std::string& bytes, bool makeFolder);

  korvane::kit::TEdit* IdEdit() const { return edit_; }
  VCButton* QueryButton() const { return query_; }
  VCButton* ExportButton() const { return export_; }
  TBrowser* Browser() const { return browser_; }
  const std::wstring& ReportPath() const { return path_; }
  std::uint32_t QueriedId();
  // ClientLink's request id of the last query (0 before one).
  std::uint32_t RequestId();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  struct Answer {
    korvane::TSpreadOrderData order{};
    std::vector<TSpreadLegData> legs;
    std::uint32_t queriedId = 0;
  };
  // The window's colours of the current skin.
  void ApplyColours();
  std::wstring BuildBody(const Answer& answer) const;
  std::wstring BuildOrderTable(const Answer& answer) const;
  std::wstring BuildSummary(const Answer& answer) const;
  std::wstring BuildLegTable(const Answer& answer) const;

  VCLabel* label_ = nullptr;
  korvane::kit::TEdit* edit_ = nullptr;
  VCButton* query_ = nullptr;
  VCButton* export_ = nullptr;
  TBrowser* browser_ = nullptr;
  std::wstring path_;
  korvane::IBaseFrm* frame_ = nullptr;
  std::int32_t queries_ = 0;  // UI thread: the browser opens once per query
  bool reportShown_ = false;  // UI thread: an answer's report was written

  std::mutex lock_;  // guards everything below
  bool asked_ = false;
  bool sending_ = false;  // a query is being written: its id is not known yet
  std::uint32_t requestId_ = 0;
  Answer answer_;
  // Answers that came while a query was being written, by request id: the
  // server may answer before the write returns the query's id.
  std::vector<std::pair<std::uint32_t, Answer>> early_;
};

}  // namespace tradeviews
