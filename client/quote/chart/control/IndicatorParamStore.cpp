/*
 * Keeps indicator parameters in memory and moves them between the map and two files. Load prefers
 * the older binary file and turns to the JSON file only when the binary one can't be opened.
 * SetParams updates the map, merges in leftovers of the binary file, writes the JSON file and only
 * then renames the binary one. GetParams reads the map alone, so it sees nothing of the files
 * until Load has run.
 */
#include "IndicatorParamStore.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BoardContext.h"
#include "BoardLog.h"
#include "platform/Profile.h"

namespace quoteboard {
namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reached only once the file is open, so a failed open leaves the caller's buffer as it was; an
  // empty file counts as read and gives an empty string.
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

}  // namespace

IndicatorParamStore& IndicatorParamStore::Instance() {
  static IndicatorParamStore store;
  return store;
}

std::string IndicatorParamStore::BinaryPath() { return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.ParamNew.pri"; }
std::string IndicatorParamStore::RetiredBinaryPath() {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.ParamNew.bak";
}
std::string IndicatorParamStore::JsonPath() {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.JsonParamNew.pri";
}

void IndicatorParamStore::Load() {
  map_.clear();
  std::string bytes;
  if (ReadWholeFile(BinaryPath(), bytes)) {
    if (!ReadBinaryParams(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), map_))
      LogOnce("param-binary-short", "chart: %s ends inside an entry; the entries before it are kept",
              BinaryPath().c_str());
    // Opening the binary file settles the source, even when it was empty or cut short; the JSON
    // file is not consulted.
    return;
  }
  if (!ReadWholeFile(JsonPath(), bytes) || bytes.empty()) return;
  if (!ReadJsonParams(bytes, map_)) {
    // A failed parse may already have filled in some entries, and these must not pass for a
    // complete store.
    map_.clear();
    Log("chart: %s is not a parameter store; indicators keep their defaults", JsonPath().c_str());
  }
}

bool IndicatorParamStore::SetParams(const std::wstring& name, const IndicatorParamList& params) {
  // Set before the write, so the new values hold for this session even when saving fails and false
  // is returned.
  map_[name] = params;
  // The binary file is retired below: whatever it holds that the store does
  // not (a store loaded before the file appeared) goes into the JSON too.
  IndicatorParamMap all = map_;
  std::string bytes;
  const bool binary = ReadWholeFile(BinaryPath(), bytes);
  if (binary) {
    IndicatorParamMap old;
    ReadBinaryParams(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), old);
    // emplace skips a key that is already present, so a confirmed value wins over the one in the
    // binary file.
    for (auto& [key, list] : old) all.emplace(key, std::move(list));
  }
  std::string error;
  if (!platform::ReplaceFileContents(JsonPath(), WriteJsonParams(all), &error)) {
    Log("chart: indicator parameters not saved to %s: %s", JsonPath().c_str(), error.c_str());
    return false;
  }
  if (binary && std::rename(BinaryPath().c_str(), RetiredBinaryPath().c_str()) != 0)
    Log("chart: %s stays in place (it could not be renamed); it is read before the JSON file", BinaryPath().c_str());
  return true;
}

bool IndicatorParamStore::GetParams(const std::wstring& name, IndicatorParamList& out) const {
  auto found = map_.find(name);
  if (found == map_.end()) return false;
  out = found->second;
  return true;
}

}  // namespace quoteboard
