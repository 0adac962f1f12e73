/*
 * Starts the chain installation and the trade login on first use, and turns sample times into
 * benchmark counters and printed stage tables. Both the installation and the login's sign are held
 * in statics, so the first benchmark that asks pays for the start and later ones reuse it. The
 * probe's answers are text lines, from which Value and StampOf cut single words by key. The CPU
 * figures come from the /proc stat files instead and need no installation.
 */
#include "ChainSupport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <memory>

namespace chainbench {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the two middle values: of 4 samples, index 2, the
  // third smallest.
  return v[v.size() / 2];
}

double P99(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // 200 samples give index 198, the second largest; up to 100 samples the result is simply the
  // largest.
  return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void Report(benchmark::State& state, const std::vector<double>& microseconds, const std::string& prefix) {
  if (microseconds.empty()) {
    // Only the main figure skips the benchmark; an empty prefixed one just leaves its counters
    // out.
    if (prefix.empty()) state.SkipWithError("no samples");
    return;
  }
  state.counters[prefix + "median_us"] = Median(microseconds);
  state.counters[prefix + "p99_us"] = P99(microseconds);
  if (prefix.empty()) state.counters["samples"] = double(microseconds.size());
}

double g_tcpRoundTrip = 0, g_unixRoundTrip = 0, g_orderPathMedian = 0;

e2e::StampFolder& Stamps() {
  static e2e::StampFolder folder;
  return folder;
}

void PrintStages(const std::string& title, std::vector<e2e::StageStep> steps, const std::vector<Ends>& samples) {
  if (!e2e::StampsBuilt() || samples.empty()) return;
  std::int64_t from = samples.front().start, to = samples.front().end;
  // One window covers all samples, so the stamp files are read once and each sample is then cut
  // from the same list.
  for (const Ends& e : samples) from = std::min(from, e.start), to = std::max(to, e.end);
  const auto stamps = Stamps().Between(from, to);
  e2e::StageTable table(std::move(steps));
  for (const Ends& e : samples) table.Add(stamps, e.start, e.end);
  std::fputs(table.Format(title).c_str(), stdout);
  std::fflush(stdout);
}

// Started on first use, with the load mode's contracts listed (quoted, not
// moving until "load" is sent), and the chain tests' build of ClickTrader,
// whose click panel the probe drives.
e2e::Installation* Chain(benchmark::State& state) {
  static std::unique_ptr<e2e::Installation> inst;
  static std::string error;
  // A failed start leaves its text in error and is not tried again, so later callers are skipped
  // with the same reason.
  if (inst == nullptr && error.empty()) {
    Stamps();  // named in the environment before the processes start
    inst = std::make_unique<e2e::Installation>();
    inst->UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
    inst->SetSimfrontOptions({"--load-contracts", std::to_string(kLoadContracts), "--load-rate", "0"});
    if (!inst->Start(&error) || !inst->WaitFor("lk state 10")) {
      // WaitFor is not handed error, so a failed wait needs a text here, or the check below would
      // take it for success.
      if (error.empty()) error = "no base data";
      error += "\n" + inst->Logs();
    }
  }
  if (!error.empty()) {
    state.SkipWithError(error.substr(0, 2000).c_str());
    return nullptr;
  }
  return inst.get();
}

std::string Value(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return {};
  // The 2 counts the spaces around the key. For key t in "lk x t 512 y" the match is at 4, from is
  // 7 and the result is 512; a word at the end of the line runs to its last character.
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

std::int64_t StampOf(const std::string& line) { return std::atoll(Value(line + " ", "t").c_str()); }

namespace {
std::string g_tradeSign;  // 10001's sign while TradeSign's login holds
}  // namespace

std::string StampedTradeSign(benchmark::State& state, e2e::Installation* inst) {
  const std::string sign = TradeSign(inst);
  if (sign.empty()) {
    state.SkipWithError("the trade login did not become ready");
    return {};
  }
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  return sign;
}

std::string HeldTradeSign() { return g_tradeSign; }
void ForgetTradeSign() { g_tradeSign.clear(); }

std::string TradeSign(e2e::Installation* inst) {
  // A reference, so the loop below fills the same sign that HeldTradeSign returns and
  // ForgetTradeSign clears. After a failed login it is still empty, and the next call logs in
  // again.
  std::string& sign = g_tradeSign;
  if (!sign.empty()) return sign;
  inst->Send("lk tlogin SIM SimFront 10001 sim123456");
  for (int i = 0; i < 40 && sign.empty(); ++i) {
    const auto lines = inst->Until("lk loginstate 10001 ", std::chrono::seconds(30));
    if (lines.empty()) break;
    const std::string& line = lines.back();
    // The prefix waited for is 20 characters long, so the sign starts at 20. In "lk loginstate
    // 10001 ab12 8 x", at is 24 and the state 8 after it accepts ab12 as the sign; another state
    // keeps the loop waiting.
    const std::size_t at = line.find(' ', 20);
    if (line.compare(at, 3, " 8 ") == 0) sign = line.substr(20, at - 20);
  }
  return sign;
}

double StatCpuMicroseconds(const std::string& path) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold spaces or a closing parenthesis, so fields are counted
  // from the last one. An unreadable file gives empty text and ends in -1 here.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  // The counts are clock ticks: 150 user and 50 system at 100 ticks a second make 2,000,000
  // microseconds, in steps of 10,000.
  return double(user + system) * 1e6 / double(::sysconf(_SC_CLK_TCK));
}

double CpuMicroseconds(int pid) {
  return pid > 0 ? StatCpuMicroseconds("/proc/" + std::to_string(pid) + "/stat") : -1;
}

double MainThreadCpuMicroseconds(int pid) {
  return pid > 0 ? StatCpuMicroseconds("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat") : -1;
}

}  // namespace chainbench
