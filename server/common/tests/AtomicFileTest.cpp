// The stores' one file replacement, on real files in a temporary folder:
// the content and access mode it leaves, and that a failure keeps the old
// file and leaves no temporary behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AtomicFile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("korvane-atomic-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(AtomicFile, ReplacesTheContentAndKeepsTheFilesMode) {
  const fs::path file = root_ / "store.dat";
  std::string error;
  ASSERT_TRUE(korvane::files::ReplaceFile(file.string(), std::string("new\0bytes", 9), &error, 0600)) << error;
  EXPECT_EQ(ReadAll(file), std::string("new\0bytes", 9));
  EXPECT_EQ(ModeOf(file), 0600u);
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(korvane::files::ReplaceFile(file.string(), "again", &error)) << error;
  EXPECT_EQ(ReadAll(file), "again");
  EXPECT_EQ(ModeOf(file), 0640u);
  ASSERT_TRUE(korvane::files::ReplaceFile(file.string(), "", &error)) << error;
  EXPECT_EQ(ReadAll(file), "");
  for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path(), file) << "left behind";
}

TEST_F(AtomicFile, AFailureKeepsTheOldFileAndLeavesNoTemporary) {
  std::string error;
  // The temporary cannot be made: the folder is missing.
  const fs::path lost = root_ / "missing" / "kept.dat";
  EXPECT_FALSE(korvane::files::ReplaceFile(lost.string(), "new", &error));
  EXPECT_NE(error.find("kept.dat"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(lost));
  // The rename cannot replace: a folder with content stands at the path.
  const fs::path folder = root_ / "folder.dat";
  fs::create_directories(folder);
  std::ofstream(folder / "inside") << "x";
  error.clear();
  EXPECT_FALSE(korvane::files::ReplaceFile(folder.string(), "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path(), folder) << "left behind";
}

}  // namespace
