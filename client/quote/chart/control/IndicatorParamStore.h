// The plug-in's store of indicator parameter values the user confirmed,
// keyed by indicator name: filled from the JSON file, or from the older
// binary file while that one is still in place. Confirmed values are
// written to the JSON file at once; the binary file is then retired
// (renamed to "QuoteFrames.ParamNew.bak"), so every later load reads the
// JSON. UI thread only.
#pragma once
#include <string>

#include "ParamFileFormat.h"

namespace quoteboard {

class IndicatorParamStore {
 public:
  static IndicatorParamStore& Instance();

  // Empties the store and fills it from the binary file when it opens,
  // else from the JSON file.
  void Load();
  // Keeps `params` under `name`, then writes the JSON file (atomically);
  // only when that succeeded is the binary file retired. False, with one
  // log line, when the JSON file could not be written.
  bool SetParams(const std::wstring& name, const IndicatorParamList& params);
  // False, `out` untouched, for an unknown name.
  bool GetParams(const std::wstring& name, IndicatorParamList& out) const;
  const IndicatorParamMap& entries() const { return map_; }

  static std::string BinaryPath();
  static std::string RetiredBinaryPath();
  static std::string JsonPath();

 private:
  IndicatorParamMap map_;
};

}  // namespace quoteboard
