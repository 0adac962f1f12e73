/*
 * Exercises ReadVersionRecord against built plug-ins and against copies of one of them that were
 * cut short or altered. SetUp gives each test its own folder and loads the good plug-in into
 * memory; the damage cases derive a changed string from those bytes, write it out as copy.so and
 * read it back, so the plug-in itself is not modified. Most places to damage are worked out from
 * the plug-in's own ELF header, so the cases follow its layout when it is rebuilt.
 */
#include "platform/VersionRecord.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <korvane_test/FileBytes.h>

// The fixtures are plug-ins built by the project's own plug-in function
// into the test build folder: with a record, with a record naming another
// file, and without one. Damaged copies go to a temporary folder.

namespace platform {
namespace {

const std::string kFixtures = std::string(KORVANE_TEST_BINARY_DIR) + "/fixtures/version/";

class VersionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-version-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    good_ = korvane_test::ReadFileBytes(kFixtures + "kv_version_fixture.so");
    // Header() copies a whole Elf64_Ehdr without checking the length; a fatal failure here keeps
    // the test body from running on a short or missing fixture.
    ASSERT_GT(good_.size(), sizeof(Elf64_Ehdr)) << "fixture missing in " << kFixtures;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes bytes to a file in the test folder and reads its record.
  bool ReadCopy(const std::string& bytes, VersionRecord* out) {
    const std::string path = dir_ + "/copy.so";
    korvane_test::WriteFileBytes(path, bytes);
    return ReadVersionRecord(path, out);
  }
  Elf64_Ehdr Header() const {
    Elf64_Ehdr h;
    std::memcpy(&h, good_.data(), sizeof h);
    return h;
  }
  // T decides how many bytes are overwritten, so cases name it when the value's own type is wider:
  // a plain ELFCLASS32 is an int and would spill over the three bytes after EI_CLASS. The caller
  // keeps offset plus sizeof(T) inside the file.
  template <typename T>
  std::string Patched(size_t offset, T value) const {
    std::string copy = good_;
    std::memcpy(copy.data() + offset, &value, sizeof value);
    return copy;
  }

  std::string dir_;
  std::string good_;
};

TEST_F(VersionRecordTest, BuiltPluginCarriesItsRecord) {
  VersionRecord rec;
  ASSERT_TRUE(ReadVersionRecord(kFixtures + "kv_version_fixture.so", &rec));
  EXPECT_EQ(rec.originalFilename, "kv_version_fixture.so");
  EXPECT_EQ(rec.internalName, "kv_version_fixture");
  EXPECT_EQ(rec.productName, "Korvane");
  EXPECT_FALSE(rec.fileVersion.empty());
  EXPECT_EQ(rec.fileVersion.find_first_not_of("0123456789."), std::string::npos) << rec.fileVersion;
  EXPECT_FALSE(rec.productVersion.empty());
}

TEST_F(VersionRecordTest, RecordCanNameAnotherFile) {
  VersionRecord rec;
  ASSERT_TRUE(ReadVersionRecord(kFixtures + "kv_version_fixture_renamed.so", &rec));
  EXPECT_EQ(rec.originalFilename, "Other.so");
  EXPECT_EQ(rec.internalName, "kv_version_fixture_renamed");
}

TEST_F(VersionRecordTest, FilesWithoutRecordAreRefused) {
  VersionRecord rec;
  // A marker value: after five failed reads it must still be there, so a failure may not write to
  // the output.
  rec.originalFilename = "untouched";
  EXPECT_FALSE(ReadVersionRecord(kFixtures + "kv_version_fixture_none.so", &rec));
  EXPECT_FALSE(ReadVersionRecord(dir_ + "/missing.so", &rec));
  EXPECT_FALSE(ReadVersionRecord(dir_, &rec));  // a folder
  EXPECT_FALSE(ReadCopy("", &rec));
  EXPECT_FALSE(ReadCopy("KORVANE-VERSION 1\nOriginalFilename=copy.so\n", &rec));  // not ELF
  EXPECT_EQ(rec.originalFilename, "untouched");
}

TEST_F(VersionRecordTest, TruncatedFilesAreRefused) {
  const Elf64_Ehdr h = Header();
  const size_t cuts[] = {
      4,                                               // inside the magic
      sizeof(Elf64_Ehdr) - 1,                          // inside the header
      static_cast<size_t>(h.e_shoff),                  // before the section table
      good_.size() - 1,                                // one byte of the table missing
  };
  for (size_t cut : cuts) {
    // substr with a cut at or past the end would return the whole file, and the case would then
    // test an undamaged copy.
    ASSERT_LT(cut, good_.size());
    VersionRecord rec;
    EXPECT_FALSE(ReadCopy(good_.substr(0, cut), &rec)) << "cut at " << cut;
  }
  VersionRecord rec;
  EXPECT_TRUE(ReadCopy(good_, &rec));  // the untouched copy still reads
}

TEST_F(VersionRecordTest, MalformedHeadersAreRefused) {
  const Elf64_Ehdr h = Header();
  // Valid section indices end at e_shnum - 1, so e_shnum is the first bad one. The huge offset is
  // 2^64 - 9: adding a table of 1920 bytes wraps to 1911, which a plain "offset + size <= file
  // size" check would accept.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"32-bit class", Patched<unsigned char>(EI_CLASS, ELFCLASS32)},
      {"big-endian", Patched<unsigned char>(EI_DATA, ELFDATA2MSB)},
      {"section names index out of range", Patched(offsetof(Elf64_Ehdr, e_shstrndx), h.e_shnum)},
      {"wrong section header size", Patched<Elf64_Half>(offsetof(Elf64_Ehdr, e_shentsize), 10)},
      {"section table past the end", Patched<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), good_.size())},
      {"huge section table offset", Patched<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), ~Elf64_Off{0} - 8)},
  };
  for (const auto& c : cases) {
    VersionRecord rec;
    EXPECT_FALSE(ReadCopy(c.bytes, &rec)) << c.name;
  }
}

TEST_F(VersionRecordTest, RecordWithWrongMagicIsRefused) {
  std::string copy = good_;
  const size_t at = copy.find("KORVANE-VERSION 1\n");
  ASSERT_NE(at, std::string::npos);
  // Index 16 is the digit after "KORVANE-VERSION ". The length stays the same, so the ELF
  // structure remains valid and only the marker differs.
  copy[at + 16] = '9';
  VersionRecord rec;
  EXPECT_FALSE(ReadCopy(copy, &rec));
}

TEST_F(VersionRecordTest, SectionPointingOutsideTheFileIsRefused) {
  const Elf64_Ehdr h = Header();
  // Find the record's section header and make its extent run past the end.
  const Elf64_Shdr* sections = reinterpret_cast<const Elf64_Shdr*>(good_.data() + h.e_shoff);
  const Elf64_Shdr& names = sections[h.e_shstrndx];
  for (int i = 0; i < h.e_shnum; ++i) {
    // sh_name is an offset into the section names table, not into the file.
    const char* name = good_.data() + names.sh_offset + sections[i].sh_name;
    if (std::strcmp(name, ".korvane_version") != 0) continue;
    const size_t entry = h.e_shoff + static_cast<size_t>(i) * sizeof(Elf64_Shdr);
    VersionRecord rec;
    // Starting four bytes before the end makes a longer section run past it. In the next case
    // offset plus size wraps: 0x1000 plus all ones gives 0xFFF.
    EXPECT_FALSE(ReadCopy(Patched<Elf64_Off>(entry + offsetof(Elf64_Shdr, sh_offset), good_.size() - 4), &rec));
    EXPECT_FALSE(ReadCopy(Patched<Elf64_Xword>(entry + offsetof(Elf64_Shdr, sh_size), ~Elf64_Xword{0}), &rec));
    return;
  }
  FAIL() << "no .korvane_version section in the fixture";
}

TEST_F(VersionRecordTest, RandomDamageNeverCrashes) {
  // Damage lands in the header and section table, where the reader trusts
  // nothing; whatever the result, it must come back without a fault.
  const Elf64_Ehdr h = Header();
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 rng(20240601);
  const size_t tableStart = static_cast<size_t>(h.e_shoff);
  for (int round = 0; round < 300; ++round) {
    std::string copy = good_;
    for (int flips = 0; flips < 4; ++flips) {
      const bool inHeader = rng() % 2 == 0;
      const size_t span = inHeader ? sizeof(Elf64_Ehdr) : copy.size() - tableStart;
      const size_t at = (inHeader ? 0 : tableStart) + rng() % span;
      copy[at] = static_cast<char>(rng());
    }
    VersionRecord rec;
    // The result is ignored because the damage may hit bytes that do not matter, or write back the
    // value already there.
    ReadCopy(copy, &rec);
  }
  SUCCEED();
}

}  // namespace
}  // namespace platform
