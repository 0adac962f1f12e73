// The version check: the comparison table, update.ini and summary.ini as
// files, and a published version that is not well formed.
#include <gtest/gtest.h>

#include "StoreProcess.h"
#include "UpdateLog.h"
#include "Versions.h"

namespace {

using updatefetcher::UpdateContext;

TEST(VersionCheck, TheComparisonTable) {
  const struct {
    const char* local;
    const char* published;
    bool fix;  // else quant
    bool due;
    bool publishedOk;
  } cases[] = {
      {"9.5.1.0", "9.5.1.2", true, true, true},    {"9.5.1.0", "9.5.0.9", true, false, true},
      {"9.5.1.0", "9.4.9.9", true, false, true},   {"9.5.1.0", "10.0.0.0", true, true, true},
      {"9.5.1.0", "9.5.1.0", true, false, true},   {"", "9.5.1.0", true, true, true},
      {"9.5.1", "9.5.1.0", true, true, true},      {"9.5.1.x", "9.5.1.0", true, true, true},
      {"9.5.1.0", "9.5.1", true, false, false},    {"9.5.1.0", "9.5.1.x", true, false, false},
      {"9.5.1.0", "../../x", true, false, false},  {"9.5.1.0", "", true, false, false},
      {"9.5.1.0", "9.5.1.1234567890", true, false, false},
      {"9.5.1.0", "12345678.1234567.1.1/../../x", true, false, false},  // its first 20 characters read as a version
      {"9.5.1.0", "12345678.1234567.1.1", true, true, true},
      {"3.7", "3.9", false, false, true},          {"3.7", "4.0", false, true, true},
      {"3.7", "4", false, false, false},           {"", "4.0", false, true, true},
      {"3.7", "4.0/../x", false, false, false},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const bool due = c.fix ? updatefetcher::FixVersionDue(c.local, c.published, &ok)
                           : updatefetcher::QuantVersionDue(c.local, c.published, &ok);
    EXPECT_EQ(due, c.due) << c.local << " against " << c.published;
    EXPECT_EQ(ok, c.publishedOk) << c.published;
  }
}

class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = uftest::MakeTempDir("versions");
    ASSERT_TRUE(updatefetcher::UpdateLog::Instance().Open(dir_));
  }
  void TearDown() override {
    updatefetcher::UpdateLog::Instance().Close();
    uftest::RemoveTree(dir_);
  }
  int Check(const std::string& updateIni, const std::string& summary, UpdateContext* ctx) {
    uftest::WriteFile(dir_ + "/update.ini", updateIni);
    uftest::WriteFile(dir_ + "/summary.ini", summary);
    updatefetcher::ReadLocalVersions(dir_, ctx);
    return updatefetcher::CheckVersions(dir_ + "/summary.ini", "000105", ctx);
  }
  std::string Log() { return uftest::ReadFile(dir_ + "/log/tvupdate.log"); }
  std::string dir_;
};

TEST_F(VersionFiles, AnEmptyUpdateIniMakesConfigAndFixDue) {
  UpdateContext ctx;
  EXPECT_EQ(Check("", "[cfgstamp]\ntime=7\n[fixstamp]\n000105=9.5.1.2\n[quant]\n000105=1.0\n", &ctx), 3);
  EXPECT_TRUE(ctx.ConfigDue);
  EXPECT_TRUE(ctx.FixDue);
  EXPECT_EQ(ctx.LocalCfgStamp, 0);
  EXPECT_EQ(ctx.PublishedCfgStamp, 7);
}

TEST_F(VersionFiles, UpToDateAndDueFromTheFiles) {
  const std::string local = "[cfgstamp]\ntime=5\n[version]\ncur=9.5.1.1\nquant=1.0\n";
  UpdateContext same;
  EXPECT_EQ(Check(local, "[cfgstamp]\ntime=5\n[fixstamp]\n000105=9.5.1.1\n[quant]\n000105=1.0\n", &same), 0);
  EXPECT_EQ(same.DueCount, 0);
  UpdateContext newer;
  const std::string digest(64, 'A');
  EXPECT_EQ(Check(local, "[cfgstamp]\ntime=6\n[fixstamp]\n000105=9.5.1.1\n[quant]\n000105=2.0\n[sha256]\nconfig.zip=" +
                             digest + "\nquant/2.0.zip=x\n",
                  &newer),
            3);
  EXPECT_EQ(newer.DueCount, 2);
  EXPECT_EQ(newer.ConfigSha256, std::string(64, 'a'));
  EXPECT_EQ(newer.QuantSha256, "") << "a malformed digest is none";
}

TEST_F(VersionFiles, AMalformedPublishedFixVersionIsNotDueAndIsLogged) {
  const std::string local = "[cfgstamp]\ntime=5\n[version]\ncur=9.5.1.1\nquant=1.0\n";
  for (const char* published : {"", "9.5.1", "9.5.1.x", "../../x"}) {
    UpdateContext ctx;
    std::string summary = "[cfgstamp]\ntime=5\n[quant]\n000105=1.0\n";
    if (*published != '\0') summary += std::string("[fixstamp]\n000105=") + published + "\n";
    EXPECT_EQ(Check(local, summary, &ctx), 0) << published;
    EXPECT_FALSE(ctx.FixDue) << published;
    EXPECT_NE(Log().find(std::string("no fix version of four numbers (\"") + published + "\")"), std::string::npos)
        << published;
  }
}

TEST_F(VersionFiles, WrittenAtomicallyWithTheStoresOrTheLocalVersions) {
  UpdateContext ctx;
  ctx.PublishedCfgStamp = 42;
  ctx.PublishedFixVersion = "9.5.1.2";
  ctx.PublishedQuantVersion = "2.0";
  ctx.LocalFixVersion = "9.5.1.1";
  ctx.LocalQuantVersion = "1.0";
  ASSERT_TRUE(updatefetcher::WriteLocalVersions(dir_, ctx, false));
  UpdateContext read;
  updatefetcher::ReadLocalVersions(dir_, &read);
  EXPECT_EQ(read.LocalCfgStamp, 42);
  EXPECT_EQ(read.LocalFixVersion, "9.5.1.1");
  ASSERT_TRUE(updatefetcher::WriteLocalVersions(dir_, ctx, true));
  updatefetcher::ReadLocalVersions(dir_, &read);
  EXPECT_EQ(read.LocalFixVersion, "9.5.1.2");
  EXPECT_EQ(read.LocalQuantVersion, "2.0");
}

}  // namespace
