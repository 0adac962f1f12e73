/*
 * Sets up a throw-away installation, loads the plug-in from it and drives the hub for the tests.
 * SetUp copies the files, WriteScript adds or replaces scripts, and Start enters the doubles in
 * loader_ before it calls the plug-in's two entry points; hub_, which Place and EntryNames use, is
 * valid only after that. Place leaves its object current, the test calls Calculate, and Plots
 * copies the records out. Script errors arrive separately through link_, where NoticeTexts reads
 * them.
 */
#include "HubFixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>

#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

// The interpreter keeps what it allocated until the program ends, and so
// do the extension modules numpy loads into it (its own, OpenSSL's).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n"
         "leak:_multiarray_umath\n"
         "leak:libcrypto.so\n";
}

namespace indhubtest {

namespace fs = std::filesystem;

void IndicatorHubTest::SetUp() {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/indicatorhub-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  tmp_ = pattern;
  root_ = tmp_ / U8(u8"客户端");
  const fs::path dist = KORVANE_DIST;
  // The plug-in has to lie two levels below root_, because the hub derives the installation folder
  // from the plug-in's own path.
  fs::create_directories(root_ / "plugins/IndicatorHub");
  fs::copy_file(dist / "plugins/IndicatorHub/IndicatorHub.so", root_ / "plugins/IndicatorHub/IndicatorHub.so");
  fs::copy(dist / "IndicatorHub", root_ / "IndicatorHub", fs::copy_options::recursive);
}

void IndicatorHubTest::TearDown() {
  // The library stays loaded (the interpreter lives in the process).
  std::error_code ec;
  fs::remove_all(tmp_, ec);
}

void IndicatorHubTest::WriteScript(const std::string& relative, const std::string& utf8Text) {
  const fs::path file = root_ / "IndicatorHub" / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << utf8Text;
}

// Needs SetUp's copy, and any script meant for the first load already written, since creating the
// hub imports them. A double switched off in the setup is simply not entered in the loader's map;
// LangPack is entered in any case.
korvane::IndicatorHubAPI* IndicatorHubTest::Start(const HubSetup& setup) {
  lang_.type = setup.language;
  loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
  macros_.SetReady(true);
  if (setup.macros) loader_.apis[L"MacroKeys"] = macros_.Api();
  if (setup.quant) {
    quant_.SetQuantPath(setup.quantPath);
    loader_.apis[L"QuantLink"] = quant_.Api();
  }
  if (setup.board) loader_.apis[L"QuoteBoard"] = static_cast<korvane::IQuoteBoardFactoryApi*>(&board_);
  if (setup.link) loader_.apis[L"ClientLink"] = link_.Api();
  const fs::path plugin = root_ / "plugins/IndicatorHub/IndicatorHub.so";
  library_ = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  // EXPECT and not ASSERT, which would need a void function; hence the separate return of null.
  EXPECT_NE(library_, nullptr) << ::dlerror();
  if (library_ == nullptr) return nullptr;
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(library_, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(library_, "CreatePluginApi"));
  init(&loader_);
  hub_ = static_cast<korvane::IndicatorHubAPI*>(create(L"9.5.1.1"));
  return hub_;
}

// A bar depends on its index and the bar before it alone, so a longer list begins with the same
// bars as a shorter one: Bars(21)[20] continues Bars(20).
std::vector<korvane::CltHisQuoteData> IndicatorHubTest::Bars(int count) {
  std::vector<korvane::CltHisQuoteData> bars(static_cast<std::size_t>(count));
  double previous = 70000;
  for (int i = 0; i < count; ++i) {
    korvane::CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
    const int minutes = 9 * 60 + i;
    const int day = 11 + minutes / (24 * 60);  // stays in August for 20,000 bars
    const int hh = minutes / 60 % 24, mm = minutes % 60;
    b.Index = static_cast<std::uint32_t>(i);
    b.TradeDate = 20250800u + static_cast<std::uint32_t>(day);
    // Year down to milliseconds as decimal digits, the last five zero: bar 0 gives
    // 20250811090000000. The ull suffix makes the whole product 64 bits wide.
    b.DateTimeStamp = ((((20250800ull + day) * 100 + hh) * 100 + mm) * 100) * 1000;
    b.Close = 70000 + 400 * std::sin(i / 37.0) + 10.0 * ((i * 7919) % 13 - 6);
    b.Open = previous;
    // Added to the larger and taken from the smaller of open and close, so High and Low always
    // enclose both.
    b.High = std::max(b.Open, b.Close) + (i % 5);
    b.Low = std::min(b.Open, b.Close) - (i % 7);
    b.Average = (b.High + b.Low) / 2;
    b.Qty = 100 + static_cast<std::uint64_t>(i * 31 % 97);
    b.PositionQty = 50000 + static_cast<std::uint64_t>(i);
    previous = b.Close;
  }
  return bars;
}

korvane::IIndexObject* IndicatorHubTest::Place(const wchar_t* name,
                                               const std::vector<korvane::CltHisQuoteData>& bars) {
  korvane::IIndexInfo* info = hub_->FindIndex(name);
  EXPECT_NE(info, nullptr);
  if (info == nullptr) return nullptr;
  korvane::IIndexObject* object = hub_->NewIndexObject(info);
  korvane::IndexParam params[6] = {};
  info->GetParams(params, 6);
  for (int i = 0; i < 6; ++i) object->Params[i] = params[i].Values[0];
  object->SetContractNo("SHFE|F|CU|2509");
  object->SetPeriod('M', 1);
  object->SetBars(bars.data(), static_cast<int>(bars.size()), false);
  hub_->SetCurrentObject(object);
  return object;
}

// Records of one name share an entry: their points are appended in record order, while kind,
// colour and misses are those of the last. Width and Special are not carried over; tests read them
// from the records.
std::map<std::wstring, Plot> IndicatorHubTest::Plots(korvane::IIndexObject* object) {
  std::map<std::wstring, Plot> out;
  const korvane::IndexResults* r = object->GetResults();
  for (int i = 0; i < r->Count; ++i) {
    const korvane::PlotRecord& rec = r->Records[i];
    std::u16string name(rec.Name, std::char_traits<char16_t>::length(rec.Name));
    Plot& p = out[platform::Utf16ToWide(name)];
    p.kind = rec.Kind;
    p.colour = rec.Colour;
    p.misses = rec.Misses;
    for (int k = 0; k < rec.PointCount; ++k) {
      p.values.push_back(rec.Points[k].Value);
      p.points.push_back(rec.Points[k]);
    }
  }
  return out;
}

std::vector<std::wstring> IndicatorHubTest::EntryNames() {
  std::vector<korvane::IIndexInfo*> list(static_cast<std::size_t>(hub_->GetIndexCount()) + 1);
  const int n = hub_->GetIndexList(list.data());
  std::vector<std::wstring> names;
  for (int i = 0; i < n; ++i) {
    wchar_t name[21];
    list[static_cast<std::size_t>(i)]->GetName(name);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> IndicatorHubTest::NoticeTexts() const {
  std::vector<std::string> texts;
  for (const std::string& block : link_.CommonUIBlocks()) {
    korvane::TCommonNotice notice;
    std::memcpy(&notice, block.data(), sizeof notice);
    // strnlen bounds the text in case it fills the field without a terminating zero.
    texts.push_back(platform::GbkToUtf8(std::string(notice.Text, ::strnlen(notice.Text, sizeof notice.Text))));
  }
  return texts;
}

}  // namespace indhubtest
