/*
 * Rolls the year digits in contract keys and keeps a set of keys that can be written to a file and
 * read back. RollToNextYear splits a combination into legs and passes each known one to
 * RollContractYear. In the store, Add and Load fill the set and Flush writes it out and empties
 * it, all under one mutex.
 */
#include "KeptContracts.h"

#include <cstring>
#include <fstream>

#include "AtomicFile.h"
#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;

namespace {

// The parts of a key: exchange, type, commodity, contract.
std::vector<std::string> Parts(const std::string& key) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t bar = key.find('|', from);
    parts.push_back(key.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return parts;
}

std::string CommodityOf(const std::string& key) {
  const auto parts = Parts(key);
  if (parts.size() < 4) return {};
  return parts[0] + "|" + parts[1] + "|" + parts[2];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool RollContractYear(std::string& key, int direction) {
  const std::size_t bar = key.rfind('|');
  const auto parts = Parts(key);
  if (parts.size() != 4 || parts[1] != "F" || bar == std::string::npos) return false;
  std::string contract = parts[3];
  if ((contract.size() != 3 && contract.size() != 4) || !IsDigit(contract[0])) return false;
  for (char c : contract)
    if (!IsDigit(c)) return false;
  if (contract.size() == 3) {
    // Adding 10 keeps the sum from going negative: "912" rolled by 1 gives "012", and "012" rolled
    // by -1 gives "912".
    contract[0] = static_cast<char>('0' + (contract[0] - '0' + 10 + direction) % 10);
  } else {
    int year = (contract[0] - '0') * 10 + (contract[1] - '0');
    // Two year digits wrap at 100, so "9912" rolled by 1 gives "0012".
    year = (year + 100 + direction) % 100;
    contract[0] = static_cast<char>('0' + year / 10);
    contract[1] = static_cast<char>('0' + year % 10);
  }
  key = key.substr(0, bar + 1) + contract;
  return true;
}

// text must have room for 101 bytes and is changed only when true is returned.
bool RollToNextYear(char* text, const std::function<bool(const std::string&)>& commodityKnown,
                    const std::function<bool(const std::string&)>& contractKnown) {
  if (text == nullptr) return false;
  const std::string in = FixedText(text, 100);
  if (in.find_first_of("-+/*") == std::string::npos) {
    std::string key = in;
    if (!commodityKnown || !commodityKnown(CommodityOf(key)) || !RollContractYear(key, 1)) return false;
    std::snprintf(text, 101, "%s", key.c_str());
    return true;
  }
  std::string out;
  std::size_t from = 0;
  while (from <= in.size()) {
    const std::size_t op = in.find_first_of("-+/*", from);
    std::string leg = in.substr(from, op == std::string::npos ? std::string::npos : op - from);
    // A leg that cannot be rolled keeps its text; contractKnown below decides on the whole.
    // "X|F|A|2501-X|F|A|2505" becomes "X|F|A|2601-X|F|A|2605".
    if (commodityKnown && commodityKnown(CommodityOf(leg))) RollContractYear(leg, 1);
    out += leg;
    if (op == std::string::npos) break;
    out += in[op];
    from = op + 1;
  }
  if (out.size() > 100 || !contractKnown || !contractKnown(out)) return false;
  std::snprintf(text, 101, "%s", out.c_str());
  return true;
}

void TKeptContracts::Add(const std::string& key) {
  if (key.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.insert(key.substr(0, 100));
}

bool TKeptContracts::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty set leaves the file as it is.
  if (keys_.empty()) return true;
  std::string bytes;
  for (const std::string& key : keys_) bytes += key + "\r\n";
  // A failed write keeps the keys for the next Flush.
  if (!korvane::files::ReplaceFile(path_, bytes, nullptr)) return false;
  keys_.clear();
  return true;
}

std::vector<std::string> TKeptContracts::Load() {
  std::vector<std::string> out;
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    if (line.size() > 100) line.resize(100);
    out.push_back(line);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Put back into the set because Flush replaces the whole file and would otherwise lose them. The
  // returned list keeps file order and duplicates.
  keys_.insert(out.begin(), out.end());
  return out;
}

std::size_t TKeptContracts::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.size();
}

}  // namespace marketfeed
