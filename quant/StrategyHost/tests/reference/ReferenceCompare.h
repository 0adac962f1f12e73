// The independent reference's records (tests/reference/backtest_ref.py
// writes one a line: "<kind> <index> <offset>:<type>:<value> ...") and their
// comparison with the records a host answered.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/StrategyPipe.h"

namespace korvane::strategyhost::testing {

// One record of the reference: "<offset>:<type>:<value>" fields.
struct RefField {
  std::size_t Offset;
  char Type;
  std::string Value;
};
struct RefRecord {
  std::string Kind;
  std::vector<RefField> Fields;
};

inline std::vector<RefRecord> ReadReference(const std::string& path) {
  std::vector<RefRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    RefRecord r;
    std::string index, token;
    s >> r.Kind >> index;
    while (s >> token) {
      const std::size_t a = token.find(':'), b = token.find(':', a + 1);
      RefField f{std::stoul(token.substr(0, a)), token[a + 1], token.substr(b + 1)};
      std::replace(f.Value.begin(), f.Value.end(), '~', ' ');
      r.Fields.push_back(f);
    }
    out.push_back(r);
  }
  return out;
}

// Every field of the reference record against the received bytes: counts,
// times and texts exactly, f64 within 1e-6, f32 within one step of the
// reference's rounding. The differences, one a line.
inline std::string Compare(const RefRecord& ref, const std::uint8_t* bytes, std::size_t size, const std::string& what) {
  std::ostringstream bad;
  bad.precision(17);
  for (const RefField& f : ref.Fields) {
    if (f.Offset >= size) {
      bad << what << " +" << f.Offset << " past the record\n";
      continue;
    }
    const std::uint8_t* p = bytes + f.Offset;
    switch (f.Type) {
      case 'd': {
        double got, want = std::strtod(f.Value.c_str(), nullptr);
        std::memcpy(&got, p, 8);
        if (!(std::fabs(got - want) <= 1e-6)) bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'f': {
        float got, want = static_cast<float>(std::strtod(f.Value.c_str(), nullptr));
        std::memcpy(&got, p, 4);
        if (!(got == want || got == std::nextafter(want, INFINITY) || got == std::nextafter(want, -INFINITY)))
          bad << what << " +" << f.Offset << " " << got << " != " << want << " (f32)\n";
        break;
      }
      case 'u':
      case 'i': {
        std::int64_t want = std::strtoll(f.Value.c_str(), nullptr, 10);
        std::uint32_t got;
        std::memcpy(&got, p, 4);
        if (static_cast<std::int64_t>(f.Type == 'i' ? static_cast<std::int32_t>(got) : got) != want)
          bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'q': {
        std::uint64_t got, want = std::strtoull(f.Value.c_str(), nullptr, 10);
        std::memcpy(&got, p, 8);
        if (got != want) bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'c':
        if (static_cast<char>(*p) != f.Value[0]) bad << what << " +" << f.Offset << " " << *p << "\n";
        break;
      case 's': {
        std::string got(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size - f.Offset));
        if (got != f.Value) bad << what << " +" << f.Offset << " [" << got << "] != [" << f.Value << "]\n";
        break;
      }
      default:
        bad << what << " unknown type " << f.Type << "\n";
    }
  }
  return bad.str();
}

// The reference file's records by kind (T, E, P0 ... P4, R).
inline std::map<std::string, std::vector<RefRecord>> ReferenceByKind(const std::string& path) {
  std::map<std::string, std::vector<RefRecord>> ref;
  for (RefRecord& r : ReadReference(path)) ref[r.Kind].push_back(std::move(r));
  return ref;
}

// A back-test's four answers (trade list, equity curve, stage records,
// report; their records as received) against the reference: the counts and
// every field. The differences, one a line; empty when they agree.
inline std::string CompareBacktest(const std::map<std::string, std::vector<RefRecord>>& ref,
                                   const std::vector<std::vector<std::uint8_t>>& trades,
                                   const std::vector<std::vector<std::uint8_t>>& equity,
                                   const std::vector<std::vector<std::uint8_t>>& stages,
                                   const std::vector<std::vector<std::uint8_t>>& report) {
  static const std::vector<RefRecord> kNone;
  auto of = [&](const std::string& kind) -> const std::vector<RefRecord>& {
    auto it = ref.find(kind);
    return it == ref.end() ? kNone : it->second;
  };
  std::string bad;
  auto records = [&](const std::vector<RefRecord>& want, const std::vector<std::vector<std::uint8_t>>& got,
                     const std::string& what) {
    if (want.size() != got.size()) {
      bad += what + ": " + std::to_string(got.size()) + " records, the reference " + std::to_string(want.size()) + "\n";
      return;
    }
    for (std::size_t i = 0; i < want.size() && bad.size() < 4000; ++i)
      bad += Compare(want[i], got[i].data(), got[i].size(), what + " " + std::to_string(i));
  };
  records(of("T"), trades, "trade");
  records(of("E"), equity, "equity");
  std::vector<std::vector<std::uint8_t>> lists[5];
  for (const auto& s : stages) {
    if (s.size() != sizeof(StageRecord) || s[0] >= 5) {
      bad += "a stage record of " + std::to_string(s.size()) + " bytes, list " + std::to_string(s.empty() ? -1 : s[0]) +
             "\n";
      continue;
    }
    lists[s[0]].emplace_back(s.begin() + 1, s.end());
  }
  for (int l = 0; l < 5; ++l) records(of("P" + std::to_string(l)), lists[l], "period " + std::to_string(l));
  records(of("R"), report, "report");
  return bad;
}

}  // namespace korvane::strategyhost::testing
