// The adapter's local base-data files under config/BaseData: currency rates,
// commodity currencies and the exchange, commodity and contract names.
#include <cstdlib>
#include <cstring>

#include "DelimitedText.h"
#include "FixedText.h"
#include "QuoteAdapter.h"
#include "VornSource.h"
#include "platform/Codepage.h"

namespace marketfeed {

using korvane::text::FixedText;

namespace {

std::string Field(const char* line, const int* offsets, int i, std::size_t max) {
  return FixedText(line + offsets[i], max);
}

// A field as the narrow (GBK) text the base data keeps, cut to whole
// characters within maxBytes.
std::string FieldNarrow(const char16_t* line, const int* offsets, int i, std::size_t maxBytes) {
  std::wstring wide = platform::Utf16ToWide(std::u16string(line + offsets[i]));
  std::string out = platform::FromWide(wide);
  while (out.size() > maxBytes && !wide.empty()) {
    wide.pop_back();
    out = platform::FromWide(wide);
  }
  return out;
}

struct Tables {
  std::map<std::string, korvane::TCurrency>* rates;
  std::map<std::string, std::string>* commodityCurrency;
  std::map<std::string, std::string>* names;
  std::size_t keyMax;
  std::size_t nameMax;
};

}  // namespace

void TVornApiEx::ReadFiles() {
  const std::string base = folder_ + "/config/BaseData/";
  std::map<std::string, korvane::TCurrency> rates;
  std::map<std::string, std::string> commodityCurrency;
  Tables t{&rates, &commodityCurrency, nullptr, 0, 0};

  korvane::text::ReadCsvFile((base + "korvane.CurrencyRate.pri").c_str(), &t,
      [](void* c, const char* line, const int* off, int, int) {
        auto* t = static_cast<Tables*>(c);
        const std::string no = Field(line, off, 0, 10);
        if (no.empty()) return;
        korvane::TCurrency cur{};
        std::strncpy(cur.CurrencyNo, no.c_str(), 10);
        const double rate = std::strtod(line + off[1], nullptr);
        cur.ExchangeRate = rate > 0 ? rate : 1;
        cur.InterestRate = 0.03;
        if (t->rates->count(no) == 0) (*t->rates)[no] = cur;
      }, 2, 0);
  korvane::text::ReadCsvFile((base + "korvane.CommodityCurrency.pub").c_str(), &t,
      [](void* c, const char* line, const int* off, int, int) {
        auto* t = static_cast<Tables*>(c);
        const std::string key = Field(line, off, 0, 20);
        const std::string no = Field(line, off, 1, 10);
        if (key.empty() || no.empty()) return;
        if (t->rates->count(no) == 0) {
          korvane::TCurrency cur{};
          std::strncpy(cur.CurrencyNo, no.c_str(), 10);
          cur.ExchangeRate = 1;
          cur.InterestRate = 0.03;
          (*t->rates)[no] = cur;
        }
        (*t->commodityCurrency)[key] = no;
      }, 2, 0);

  struct NameFile {
    const char* name;
    std::map<std::string, std::string>* table;
    std::size_t keyMax, nameMax;
  } files[] = {{"korvane.ExchangeName.pub", &exchangeNames_, 10, 50},
               {"korvane.CommodityName.pub", &commodityNames_, 20, 50},
               {"korvane.ContractName.pub", &contractNames_, 100, 100}};
  struct NameContext {
    NameFile* file;
    int column;
  };
  std::unique_lock lock(dataMutex_);
  for (NameFile& f : files) {
    NameContext ctx{&f, 1 + LanguageIndex()};
    korvane::text::ReadCsvFileW((base + f.name).c_str(), &ctx,
        [](void* c, const char16_t* line, const int* off, int count, int) {
          auto* ctx = static_cast<NameContext*>(c);
          if (count <= ctx->column) return;
          const std::string key = FieldNarrow(line, off, 0, ctx->file->keyMax);
          if (key.empty()) return;
          (*ctx->file->table)[key] = FieldNarrow(line, off, ctx->column, ctx->file->nameMax);
        });
  }
  for (auto& [no, cur] : rates) {
    currencyStore_.push_back(std::make_unique<korvane::TCurrency>(cur));
    currencies_[no] = currencyStore_.back().get();
  }
  for (auto& [key, no] : commodityCurrency) commodityCurrency_[key] = currencies_[no];
}

}  // namespace marketfeed
