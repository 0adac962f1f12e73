// Downloads from simstore: progress only once packages are due and never past
// 80, the log lines of a missing object and a failed download, a cut answer,
// a wrong or absent digest, and a size over the bound refused before any GET.
#include <unistd.h>

#include <gtest/gtest.h>

#include "Downloads.h"
#include "StoreProcess.h"
#include "UpdateLog.h"

namespace {

using updatefetcher::Downloads;
using updatefetcher::UpdateContext;

// Each test gets its own store process, work folder and log. SetUp leaves a context in which one
// fix package is due with its right digest, so a test changes only the condition it is about.
class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Start());
    work_ = uftest::MakeTempDir("work");
    ASSERT_TRUE(updatefetcher::UpdateLog::Instance().Open(work_));
    // The byte pattern repeats every 251 bytes, which does not divide 64 KiB, so a slice lost,
    // repeated or out of place changes the content.
    for (int i = 0; i < 200000; ++i) package_.push_back(char(i * 7 % 251));
    store_.Put("9.5quant/fix/9.5.1.2.zip", package_);
    ctx_.PublishedFixVersion = "9.5.1.2";
    ctx_.FixDue = true;
    ctx_.DueCount = 1;
    ctx_.FixSha256 = uftest::Sha256Hex(package_);
  }
  void TearDown() override {
    // The log is a single shared instance with its file in the work folder, so it is closed before
    // that folder is removed and before the next test opens it again.
    updatefetcher::UpdateLog::Instance().Close();
    uftest::RemoveTree(work_);
  }
  updatefetcher::StoreClient Client(const std::string& key = uftest::kAccessKey) {
    // The client is given the addresses of id_ and key_, so the key is first stored in a member
    // that lives as long as the test; the parameter may be a temporary.
    key_ = key;
    return updatefetcher::StoreClient(store_.Endpoint(), {&id_, &key_, "accelerate", uftest::kBucket});
  }
  bool Exists(const std::string& name) { return ::access((work_ + "/" + name).c_str(), F_OK) == 0; }
  std::string Log() { return uftest::ReadFile(work_ + "/log/tvupdate.log"); }

  uftest::StoreProcess store_;
  std::string work_, package_, id_ = uftest::kAccessId, key_;
  UpdateContext ctx_;
  std::vector<int> progress_;
};

TEST_F(DownloadsTest, APackageRisesToEightyAndTheSummaryShowsNone) {
  auto client = Client();
  store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=1\n");
  UpdateContext fresh;
  Downloads summary(client, fresh, [&](int p) { progress_.push_back(p); });
  ASSERT_TRUE(summary.DownloadSummary(work_));
  EXPECT_TRUE(progress_.empty()) << "nothing is due while summary.ini comes";
  EXPECT_EQ(fresh.FilesDone, 0) << "summary.ini is no package";

  Downloads downloads(client, ctx_, [&](int p) { progress_.push_back(p); });
  ASSERT_TRUE(downloads.DownloadFix(work_)) << Log();
  EXPECT_EQ(uftest::ReadFile(work_ + "/9.5.1.2.zip"), package_);
  EXPECT_FALSE(Exists("9.5.1.2.zip.part"));
  // 200000 bytes are three full slices of 65536 and a rest of 3392, hence at least four values.
  ASSERT_GE(progress_.size(), 4u) << "one value per 64 KiB slice";
  for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GE(progress_[i], progress_[i - 1]);
  EXPECT_GE(progress_.front(), 0);
  EXPECT_EQ(progress_.back(), 80);
  EXPECT_EQ(ctx_.FilesDone, 1);
}

TEST_F(DownloadsTest, TwoPackagesShareTheEighty) {
  auto client = Client();
  const std::string quant(70000, 'q');
  store_.Put("9.5quant/quant/2.0.zip", quant);
  ctx_.PublishedQuantVersion = "2.0";
  ctx_.QuantDue = true;
  ctx_.DueCount = 2;
  ctx_.QuantSha256 = uftest::Sha256Hex(quant);
  Downloads downloads(client, ctx_, [&](int p) { progress_.push_back(p); });
  ASSERT_TRUE(downloads.DownloadFix(work_));
  // Each due package is worth 80 / 2 = 40 whatever its size: the fix ends at 40 although it has
  // 200000 of the 270000 bytes.
  EXPECT_EQ(progress_.back(), 40);
  ASSERT_TRUE(downloads.DownloadQuant(work_));
  EXPECT_EQ(progress_.back(), 80);
  for (int p : progress_) EXPECT_LE(p, 80);
}

TEST_F(DownloadsTest, FailuresLeaveNoFileAndSayWhy) {
  auto client = Client();
  Downloads downloads(client, ctx_, nullptr);

  // A fault set by a command stays in force until "clear", so each case below ends by clearing its
  // own before the next begins.
  ASSERT_EQ(store_.Command("missing 9.5quant/fix/9.5.1.2.zip"), "OK");
  EXPECT_FALSE(downloads.DownloadFix(work_));
  EXPECT_NE(Log().find(reinterpret_cast<const char*>(u8"9.5quant/fix/9.5.1.2.zip,文件不存在")), std::string::npos)
      << Log();
  ASSERT_EQ(store_.Command("clear"), "OK");

  // Half of the 200000 bytes arrive, more than one slice, so there is partial data that has to be
  // removed.
  ASSERT_EQ(store_.Command("cut 9.5quant/fix/9.5.1.2.zip 100000"), "OK");
  EXPECT_FALSE(downloads.DownloadFix(work_));
  EXPECT_NE(Log().find("GetObject failed! ErrorMsg:"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Downfile Fail,code:"), std::string::npos) << Log();
  EXPECT_FALSE(Exists("9.5.1.2.zip"));
  EXPECT_FALSE(Exists("9.5.1.2.zip.part"));
  ASSERT_EQ(store_.Command("clear"), "OK");

  // The store answers normally again and the text has a digest's length, so the refusal can only
  // come from comparing it with the downloaded bytes.
  ctx_.FixSha256 = std::string(64, '0');
  EXPECT_FALSE(downloads.DownloadFix(work_));
  EXPECT_NE(Log().find("Downfile Fail,code:digest"), std::string::npos) << Log();
  EXPECT_FALSE(Exists("9.5.1.2.zip"));
  EXPECT_FALSE(Exists("9.5.1.2.zip.part"));

  ctx_.FixSha256.clear();
  EXPECT_FALSE(downloads.DownloadFix(work_)) << "a package without a digest is not taken";
  EXPECT_FALSE(Exists("9.5.1.2.zip"));
  // The counter takes completed packages only; a failure that raised it would shift the progress
  // of the next package.
  EXPECT_EQ(ctx_.FilesDone, 0);
}

TEST_F(DownloadsTest, AnotherKeyIsRefusedWithItsStatusInTheLine) {
  auto client = Client("not-the-key");
  Downloads downloads(client, ctx_, nullptr);
  EXPECT_FALSE(downloads.DownloadFix(work_));
  EXPECT_NE(Log().find("Downfile Fail,code:403,message:Forbidden,requestId:sim-"), std::string::npos) << Log();
  // Neither the right key nor the one actually used may appear in the log, even when the refusal
  // is about the key.
  EXPECT_EQ(Log().find(uftest::kAccessKey), std::string::npos);
  EXPECT_EQ(Log().find("not-the-key"), std::string::npos);
}

TEST_F(DownloadsTest, ASizeOverTheBoundIsRefusedBeforeAnyGet) {
  auto client = Client();
  // One byte over the limit, the smallest size that must be refused.
  std::string big(updatefetcher::kSummaryMaxBytes + 1, 'x');
  store_.Put("9.5quant/summary.ini", big);
  UpdateContext fresh;
  Downloads downloads(client, fresh, nullptr);
  ASSERT_EQ(store_.Command("clear"), "OK");
  EXPECT_FALSE(downloads.DownloadSummary(work_));
  EXPECT_EQ(store_.Command("requests"), "OK HEAD:200") << "no GET after the HEAD";
  EXPECT_NE(Log().find("Downfile Fail,code:size"), std::string::npos) << Log();
  EXPECT_FALSE(Exists("summary.ini"));
}

TEST_F(DownloadsTest, AStoppedStoreFailsTheDownload) {
  auto client = Client();
  // The client already holds the endpoint, so its request finds nobody listening and the log names
  // the network instead of an HTTP status.
  store_.Stop();
  Downloads downloads(client, ctx_, nullptr);
  EXPECT_FALSE(downloads.DownloadFix(work_));
  EXPECT_NE(Log().find("Downfile Fail,code:network"), std::string::npos) << Log();
}

}  // namespace
