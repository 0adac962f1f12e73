// The back-test report data files: what QuantLink delivers for a strategy
// (summary, stage statistics, equity curve, orders and fills) written as the
// data files of the report pages, one strategy at a time or merged over the
// strategies of the combination report.
//
// Every file is the text "getJson(" + a compact JSON document + ")", written
// to a temporary file beside it and renamed over it, so a page never reads
// half a file and the last whole file of two writers wins. Texts that are
// not valid UTF-8 become U+FFFD; U+2028 and U+2029 are written escaped, so
// every file loads as a script.
//
// Threads: the writers run on QuantLink's threads (one strategy) and on the
// UI thread (the merges); they share nothing but the file system. The
// merges work on copies the quant panel made while the events lasted.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "korvane/QuantLinkApi.h"

namespace quantdesk {

// The records of one event, copied out of QuantLink's keeping.
struct EquityBlock {
  std::uint32_t strategyId = 0;
  std::vector<korvane::EquityRecord> records;
};
using StageBlock = std::vector<korvane::StageRecord>;
using OrderBlock = std::vector<korvane::TradeListRecord>;

// At most this many equity points are taken from one answer.
constexpr std::uint32_t kMaxEquityPoints = 100000;

// The records of a block copied out (the count checked against the limit;
// a block without records gives none).
EquityBlock CopyEquityBlock(const korvane::ReplyBlock& block, std::uint32_t strategyId);
StageBlock CopyStageBlock(const korvane::ReplyBlock& block);
OrderBlock CopyOrderBlock(const korvane::ReplyBlock& block);

// Where the texts, the price precisions and the data folder come from: the
// plug-in's language service, ClientLink's contracts and the page folder
// unless a test sets its own (null members keep the plug-in's).
struct ReportSources {
  std::function<std::wstring(int)> text;
  std::function<int(const std::string& contract)> precision;  // -1: unknown
  std::function<std::string()> folder;                        // with a trailing '/'
};
void SetReportSources(ReportSources sources);
// Text `id` of QuantDesk's section as the writers take it.
std::wstring ReportText(int id);
// The folder the data files are written to now.
std::string ReportDataFolder();

// ---- Single-strategy writers (null: nothing written) ----
void WriteReportJson(const korvane::BacktestReport* record, bool combined);
void WriteCurveJson(const EquityBlock* block);
void WriteStageJson(const StageBlock* block);
void WriteOrderJson(const OrderBlock* block);

// ---- The documents the writers write ----
nlohmann::json ReportDocument(const korvane::BacktestReport& record);
nlohmann::json CurveDocument(const EquityBlock& block);
nlohmann::json StageDocument(const StageBlock& block);
nlohmann::json OrderDocument(const OrderBlock& block);

// ---- The combination report ----
// The merged summary of the records (in arrival order).
korvane::BacktestReport MergeReports(const std::vector<korvane::BacktestReport>& records);
// Per time key (yyyymmddHHMMSS): one (strategy id, dynamic equity) per
// block in block order, then (-1, total).
using CombSeries = std::map<std::uint64_t, std::vector<std::pair<std::int64_t, double>>>;
CombSeries MergeEquity(const std::vector<EquityBlock>& blocks);
// A merged stage row: the summed record, the members' start equities and
// how many were merged.
struct CombStageRow {
  korvane::StageRecord stage{};
  double startEquity = 0;
  std::uint64_t count = 0;
};
std::vector<CombStageRow> MergeStages(const std::vector<StageBlock>& blocks);

// Merge and write CombReportInfo.json, CombEquityCurve.json and
// CombStageStatis.json (the last only with rows).
void MergeCombReport(const std::vector<korvane::BacktestReport>& records);
void MergeCombEquity(const std::vector<EquityBlock>& blocks);
void MergeCombStage(const std::vector<StageBlock>& blocks);
nlohmann::json CombEquityDocument(const CombSeries& series);
void WriteCombEquityJson(const CombSeries& series);
void WriteCombStageJson(const std::vector<CombStageRow>& rows);

// ---- Texts ----
std::wstring FormatStageDate(int kind, std::uint32_t value);
std::wstring OrderKindText(char letter);
std::wstring PeriodText(char kind, std::uint32_t length);

// The file's text for a document: "getJson(" + JSON + ")", invalid UTF-8
// replaced, U+2028 and U+2029 escaped.
std::string DataFileText(const nlohmann::json& document);
// Writes the text to folder + name through a temporary file and a rename;
// false when it could not be written (the old file stays).
bool WriteDataFile(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace quantdesk
