// The two launchers that hand the installation over to UpdateFetcher: the
// update (menu command 181) and the roll-back to a backup (command 70), each
// after ending every running strategy process of the installation's
// StrategyHost. UI thread; both block it while UpdateFetcher runs (it ends
// the client itself when it installs).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VLForm;

namespace autoorder {

// The processes whose executable is exactly that path (the user's own).
using ProcessFinder = std::function<std::vector<int>(const std::string& exePath)>;

// Ends every process running <programDir>/Zudev/StrategyHost and waits for
// each; nothing when that file does not exist. The search repeats until none
// is found, at most 50 rounds: a process still there after them is logged.
// The number of processes ended.
int EndStrategyProcesses(const std::string& programDir, const ProcessFinder& find = {});

// <programDir>/UpdateFetcher with these arguments, waited for without a
// limit. False, starting nothing, when the program is missing or cannot be
// run.
bool RunUpdateFetcher(const std::string& programDir, const std::vector<std::string>& args);

// Command 181: asks with text 1609 (box type 2); on the first button ends
// the strategy processes and runs "UpdateFetcher local backup". False when
// the trader declined or could not be asked (no message box); true otherwise, also when UpdateFetcher is missing
// (then no strategy is ended and the log says so).
bool UpdateLauncher(const std::string& programDir, VLForm* mainForm);
// Command 70: the backup chosen in the roll-back window (modal on the main
// form), then RestoreBackup. False when no backup was chosen.
bool RollBackLauncher(const std::string& programDir, VLForm* mainForm);
// Ends the strategy processes and runs "UpdateFetcher local restore <name>",
// the name one argument of its own. False, doing nothing, for an empty name.
bool RestoreBackup(const std::string& programDir, const std::wstring& name);

// The menu callbacks of commands 181 and 70 (the installation of the
// running program, the main form of MainShell).
bool UpdateCommand(int id, void* data, std::int64_t a, std::int64_t b);
bool RollBackCommand(int id, void* data, std::int64_t a, std::int64_t b);

}  // namespace autoorder
