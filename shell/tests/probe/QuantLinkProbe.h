// The probe's QuantLink side: "qt ..." commands that run and read strategies
// through IQuantApi, and one line per quant event and per common-UI notice.
// Every answer is one line through `say`.
#pragma once
#include <string>

class TModuleLoaderApi;

void QuantLinkProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
void QuantLinkProbeDetach();
// Runs one "qt ..." command line; false when the line is not one.
bool QuantLinkProbeRun(const std::string& line);
// "qt create <file>": a strategy started from a configuration file of
// "key=value" lines (Module, Contract, KLineType, KLineSlice, StartType,
// Count, StartDate, RunMode, TriggerWay, OrderWay, User, Sign, Hedge,
// Balance; unnamed keys keep QuantDesk's defaults): "qt create <id>", or
// "qt create error <why>".
// Back-test read-outs: "qt create" also reads the cost keys OpenFeeMode,
// OpenFeeValue, CoverFeeMode, CoverFeeValue, DepositRate and MoveTick.
// "qt barsfile <id> <file>": the strategy's bars oldest first in the
// 10-field history form ("qt barsfile <count>"). "qt answers <id> <file>":
// the strategy's report answers from then on go to the file, one record a
// line in hex under "T", "E", "S" or "R", each answer closed by "<kind> end
// <count>" ("qt answers 1", 0 when no receiver could be added).
// "qt operate <id> <letter>": OperateStrategy ("qt operate <result>").
// "qt info <id>": GetStrategyInfo, "qt info <id> state <c> phase <c> bars
// <n> last <index> user <u> long <n> short <n> slong <n> sshort <n> equity
// <v>", or "qt info none".
// "qt logs <id> [<list>]": the count, then one "qt log <level> <text>" line
// for each record, then "qt logs end".
// "qt bars <id>": "qt bars <count> first <stamp> <close> last <stamp> <close>".
// "qt plots <id> <name>": "qt plots <count> last <value>".
// "qt marks <id>": "qt marks <count>", then "qt mark <bar> <dir><offset>
// <price> <qty>" newest first.
// "qt reports <id> <letter>": QueryReport ("qt reports <result>").
// "qt summaries": "qt summaries <count>", then one "qt summary <user>
// <contract> <hedge> account <qty> strategy <qty> diff <n> accountlong <n>
// strategylong <n>" each.
// "qt sync <0|1> [<price kind>]": SyncPositions ("qt sync <result>").
// "qt statuses": "qt statuses <count>", then "qt status <id> <state> <contract>".
// Events: "qt event <type> id <id> state <c> [...]"; a log event carries
// "log <level> <text>", an info event "phase <c> long <n> slong <n>".
// Common-UI notices: "qt commonui <kind hex> level <n> text <utf-8>".
