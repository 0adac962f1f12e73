// A calculator dialog made in process on a fixed start time, with the
// locale variables of the test's choice (restored afterwards).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CalcDialog.h"
#include "Texts.h"

namespace optiondesk::testing {

class DialogTest : public ::testing::Test {
 protected:
  // 2026-12-29 12:00 China time.
  static constexpr std::time_t kNow = 1798516800;

  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    SetLocale("en_US.UTF-8");
  }
  void TearDown() override {
    for (const Saved& s : saved_) s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    SetRequestedLanguage(0);
  }
  static void SetLocale(const char* locale) {
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", locale, 1);
  }
  // The program's start: entry 14 picks the language, then the dialog.
  CdlgDlg& Open(std::vector<std::string> entries) {
    entries.insert(entries.begin(), "/opt/korvane/OptionDesk");
    ApplyLanguageEntry(entries);
    dialog_ = std::make_unique<CdlgDlg>(entries, kNow);
    dialog_->InitControls();
    return *dialog_;
  }
  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (char c : line) {
      if (c == ' ') {
        out.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    out.push_back(word);
    return out;
  }
  // The quote board's fourteen entries for one option (strike may be "").
  static std::vector<std::string> GridEntries(const std::string& strike, const std::string& call,
                                              const std::string& put, const std::string& language) {
    return {"F", "1", "1", "600", strike, "252", "3", "20", "50", call, put, "35", "0.000010", language};
  }

  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  std::unique_ptr<CdlgDlg> dialog_;
};

}  // namespace optiondesk::testing
