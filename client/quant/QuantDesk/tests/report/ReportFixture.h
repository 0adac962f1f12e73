// The report data writers over a temporary data folder and the shipped
// texts (or a test's own table of texts), and the records QuantLink
// delivers, made field by field.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "ReportData.h"
#include "StoreFixture.h"
#include "Utf8Codec.h"

namespace qdtest {

// UTF-8 of a wide literal (narrow literals are not UTF-8 in this build).
inline std::string U(const wchar_t* text) { return korvane::common::WideToUtf8String(text); }

inline korvane::BacktestReport ReportSummary(double capital, char kind, std::uint32_t length) {
  korvane::BacktestReport r{};
  r.InitialFunds = capital;
  r.KLineType = kind;
  r.KLineSlice = std::int32_t(length);
  return r;
}

inline korvane::EquityRecord EquityPoint(std::uint64_t date, std::uint32_t hhmmssmmm, double equity) {
  korvane::EquityRecord r{};
  r.BarTime = date * 1000000000ULL + hhmmssmmm;
  r.TradeDate = std::uint32_t(date);
  r.Equity = equity;
  return r;
}

inline korvane::StageRecord StagePeriod(int kind, std::uint32_t key, double equity, double profit) {
  korvane::StageRecord r{};
  r.List = std::uint8_t(kind);
  r.Period.Key = key;
  r.Period.Equity = equity;
  r.Period.Profit = profit;
  return r;
}

inline korvane::TradeListRecord OrderFill(const char* contract, char kind, char direct, char offset, double price,
                                     std::uint64_t qty, std::uint64_t at) {
  korvane::TradeListRecord r{};
  std::snprintf(r.Order.Cont, sizeof r.Order.Cont, "%s", contract);
  r.Order.OrderType = kind;
  r.Order.Direct = direct;
  r.Order.Offset = offset;
  r.Order.Price = price;
  r.Order.Qty = qty;
  r.Order.BarTime = at;
  return r;
}

// The writers' sources pointed at a data folder of the test's: texts of
// the test's table before the shipped ones, precisions of its table.
class ReportFiles {
 protected:
  void UseReportFolder(const std::string& installFolder, ::ILangPack* lang) {
    data_ = installFolder + "/Zudev/html/";
    std::filesystem::create_directories(data_);
    quantdesk::ReportSources sources;
    sources.text = [this, lang](int id) {
      auto it = texts_.find(id);
      if (it != texts_.end()) return it->second;
      const wchar_t* t = lang->GetString(id, -1);
      return std::wstring(t ? t : L"");
    };
    sources.precision = [this](const std::string& contract) {
      auto it = precisions_.find(contract);
      return it == precisions_.end() ? -1 : it->second;
    };
    sources.folder = [this] { return data_; };
    quantdesk::SetReportSources(std::move(sources));
  }
  ~ReportFiles() { quantdesk::SetReportSources({}); }

  std::string Raw(const std::string& name) {
    std::ifstream in(data_ + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool Has(const std::string& name) { return std::filesystem::exists(data_ + name); }
  // The document of a data file: the text between "getJson(" and ")".
  nlohmann::json Doc(const std::string& name) {
    const std::string raw = Raw(name);
    EXPECT_EQ(raw.rfind("getJson(", 0), 0u) << name;
    if (raw.size() < 9 || raw.back() != ')') {
      ADD_FAILURE() << name << " is not a whole data file: " << raw;
      return nullptr;
    }
    return nlohmann::json::parse(raw.substr(8, raw.size() - 9));
  }

  std::string data_;
  std::map<int, std::wstring> texts_;
  std::map<std::string, int> precisions_;
};

class ReportTest : public StoreTest, public ReportFiles {
 protected:
  void SetUp() override { UseReportFolder(folder_.path(), &lang_); }
  std::string Text(int id) {
    const wchar_t* t = lang_.GetString(id, -1);
    return korvane::common::WideToUtf8String(t ? t : L"");
  }
};

}  // namespace qdtest
