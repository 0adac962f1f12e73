/*
 * Exercises the profile (INI-style) read and write functions against real files in a temporary
 * folder that is made for each test and removed afterwards. Most tests put exact bytes on disk,
 * call the functions through their narrow or wide forms, and then compare either the returned text
 * or the whole file byte for byte, so that an unwanted change elsewhere in the file shows too.
 * Further tests look at what surrounds a write: file mode and owner, links, failed writes,
 * leftover temporary files, and several threads or processes writing at once. Tests that fork
 * report through the child's exit status, because a check that fails in the child would not reach
 * the parent's results.
 */
#include "platform/Profile.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Codepage.h"
#include <korvane_test/FileBytes.h>

// Narrow literals here are GBK at run time, as the profile API's text is.

namespace platform {
namespace {

// Builds little-endian UTF-16, low byte first: 中 is U+4E2D and becomes the bytes 2D 4E. The
// byte-order mark is optional so that files without one can be made as well.
std::string Utf16File(const std::wstring& text, bool bom = true) {
  std::string out = bom ? std::string("\xFF\xFE") : std::string();
  for (char16_t u : WideToUtf16(text)) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

// Reverses Utf16File from the given offset; pass 2 to skip a byte-order mark. The casts to
// unsigned char matter where char is signed: a low byte such as 0xD6 would otherwise widen to a
// negative number and fill the high byte with ones. A single byte left at the end is dropped.
std::wstring FromUtf16File(const std::string& bytes, size_t offset) {
  std::u16string units;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  return Utf16ToWide(units);
}

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/korvane-profile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/test.pri";
  }
  // A test may leave a folder without write permission, and entries cannot be deleted from such a
  // folder, so permissions are restored before the removal. The error_code overloads keep a failed
  // cleanup from throwing.
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec))
      if (entry.is_directory(ec)) chmod(entry.path().c_str(), 0700);
    // The iterator above yields what is inside dir_ but not dir_ itself.
    chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_, ec);
  }
  // Names in the folder other than the ones the test made.
  std::vector<std::string> Leftovers(const std::string& folder) const {
    // Goes by the ".tmp-" in a name, so other files a test puts in the folder, such as real.pri,
    // are not reported.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  std::string dir_;
  // SetUp only composes this path. Each test decides whether it becomes a file, a symbolic link or
  // stays absent.
  std::string file_;
};

// The order of lines matters: "name=Second" must follow "Name = Alpha", and [MAIN] must follow
// [Main], for the tests to show that the first match wins. Adding a key near the top of [Main]
// would also upset the test that checks the first two listed keys.
const char kSample[] =
    "; settings\r\n"
    "top=before any section\r\n"
    "[Main]\r\n"
    "Name = Alpha \r\n"
    "name=Second\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "Empty=\r\n"
    "Num=12abc\r\n"
    "Neg=-7\r\n"
    "Hex=0x1F\r\n"
    "Bin=0b101\r\n"
    "Text=abc\r\n"
    "Url=http://host/?a=b\r\n"
    "QNum=\"42\"\r\n"
    "Big=4294967297\r\n"
    "  Spaced Key  =  v  \r\n"
    "中文键=中文值\r\n"
    "\x81\x41=upper trail\r\n"
    "\x81\x61=lower trail\r\n"
    "NoEquals line\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "k=1\r\n"
    "[MAIN]\r\n"
    "Name=Third\r\n"
    "OnlyInSecond=x\r\n";

// One lookup and its result. A defaultValue of "def" lets a row tell a missing key, which gives
// "def", from a key present with an empty value, which gives "".
struct ReadCase {
  const char* section;
  const char* key;
  const char* defaultValue;
  const char* expected;
};

// Blanks are trimmed from names on both sides, so " Spaced Key " finds "  Spaced Key  =  v  " and
// yields "v". One matching pair of quotes is then removed, which is how the blanks inside Quoted
// survive; the unlike marks of Mismatch both stay. Lines before the first header cannot be reached
// with an empty section name.
TEST_F(ProfileFileTest, ReadStringCases) {
  korvane_test::WriteFileBytes(file_, kSample);
  const ReadCase cases[] = {
      {"Main", "Name", "def", "Alpha"},
      {"main", "NAME", "def", "Alpha"},        // case-insensitive, first key wins
      {"MAIN", "name", "def", "Alpha"},        // first section wins
      {"Main", "OnlyInSecond", "def", "def"},  // a later section of the name is not searched
      {"Main", "Quoted", "def", "  spaced  "},
      {"Main", "Single", "def", "x"},
      {"Main", "Url", "def", "http://host/?a=b"},  // the first '=' ends the key
      {"Main", "Mismatch", "def", "\"x'"},
      {"Main", "Empty", "def", ""},
      {"Main", "Missing", "def", "def"},
      {"Missing", "Name", "def", "def"},
      {"Main", " Spaced Key ", "def", "v"},
      {"Main", "中文键", "", "中文值"},
      {"Main", "\x81\x41", "", "upper trail"},  // GBK trail bytes are not case-folded
      {"Main", "\x81\x61", "", "lower trail"},
      {"Other", "k", "def", "1"},
      {"", "top", "def", "def"},
      {"Main", "NoEquals line", "def", "def"},
      {"Main", "Missing", "d  ", "d"},  // trailing blanks of the default go
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ProfileGetString(file_, c.section, c.key, c.defaultValue), c.expected)
        << "[" << c.section << "] " << c.key;
  }
}

// The default 55 comes back only for a missing key or an empty value; text without leading digits
// gives 0. Parsing stops at the first character that does not fit, so "12abc" is 12. Big is 2^32 +
// 1 and keeps its low 32 bits, which gives 1.
TEST_F(ProfileFileTest, ReadIntCases) {
  korvane_test::WriteFileBytes(file_, kSample);
  const struct {
    const char* key;
    int expected;
  } cases[] = {
      {"Num", 12},   {"Neg", -7},  {"Hex", 31},   {"Bin", 5},      {"Text", 0}, {"Name", 0},
      {"QNum", 42},  {"Big", 1},   {"Empty", 55}, {"Missing", 55},
  };
  for (const auto& c : cases) EXPECT_EQ(ProfileGetInt(file_, "Main", c.key, 55), c.expected) << c.key;
  EXPECT_EQ(ProfileGetInt(dir_ + "/absent.pri", "Main", "Num", -3), -3);
}

TEST_F(ProfileFileTest, ListsSectionsAndKeysOnceInFileOrder) {
  korvane_test::WriteFileBytes(file_, kSample);
  // "[ Other ]" is listed trimmed, and the later [MAIN] adds nothing because it equals Main
  // without regard to case.
  EXPECT_EQ(ProfileSections(file_), (std::vector<std::string>{"Main", "Other"}));
  const std::vector<std::string> keys = ProfileKeys(file_, "main");
  // Stops the test here if the list is too short, since the next lines index into it.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], "Name");
  // "name=Second" stands between these two in the file, so Quoted in second place shows that the
  // repeated key was skipped.
  EXPECT_EQ(keys[1], "Quoted");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "name"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "OnlyInSecond"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "中文键"), 1);
  EXPECT_TRUE(ProfileKeys(file_, "Nothing").empty());
  EXPECT_TRUE(ProfileSections(dir_ + "/absent.pri").empty());
}

TEST_F(ProfileFileTest, WritesTouchOnlyTheirLine) {
  // The file has CRLF line ends, a blank line before [B] and a second [a], so each full comparison
  // below also shows that these were left alone.
  korvane_test::WriteFileBytes(file_, "; head\r\n[A]\r\nx = 1 \r\ny=2\r\n\r\n[B]\r\nz=3\r\n[a]\r\nx=9\r\n");
  ASSERT_TRUE(ProfileWriteString(file_, "a", "X", "10"));  // replaces in the first [A], keeps spelling and spacing
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "; head\r\n[A]\r\nx = 10\r\ny=2\r\n\r\n[B]\r\nz=3\r\n[a]\r\nx=9\r\n");
  // The blank line that separates [A] from [B] must stay after the new key, not before it.
  ASSERT_TRUE(ProfileWriteString(file_, "A", "new", "n"));  // after the last non-blank line of [A]
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "; head\r\n[A]\r\nx = 10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[a]\r\nx=9\r\n");
  ASSERT_TRUE(ProfileWriteString(file_, "C", "k", "中文"));  // new section at the end
  EXPECT_EQ(korvane_test::ReadFileBytes(file_),
            "; head\r\n[A]\r\nx = 10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[a]\r\nx=9\r\n\r\n[C]\r\nk=中文\r\n");
  EXPECT_EQ(ProfileGetString(file_, "c", "K", ""), "中文");
}

// The unfinished line "x=1" has to be ended first, or the result would be "x=1y=2". The added line
// ends use the bare \n already found in the file, not \r\n.
TEST_F(ProfileFileTest, WriteToFileWithoutFinalLineBreak) {
  korvane_test::WriteFileBytes(file_, "[A]\nx=1");
  ASSERT_TRUE(ProfileWriteString(file_, "A", "y", "2"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[A]\nx=1\ny=2\n");
}

// A null value means delete. Removing a key takes just its first match, so the next "X=2" becomes
// the one that reads find, whereas deleting a section removes each section of that name.
TEST_F(ProfileFileTest, DeleteKeyAndSections) {
  korvane_test::WriteFileBytes(file_, "[A]\nx=1\nX=2\ny=3\n[B]\nb=1\n[a]\nz=1\n");
  ASSERT_TRUE(ProfileWriteString(file_, "A", "x", nullptr));  // the first x only
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[A]\nX=2\ny=3\n[B]\nb=1\n[a]\nz=1\n");
  EXPECT_EQ(ProfileGetString(file_, "A", "x", "d"), "2");
  // Deleting a key that is not there counts as success.
  ASSERT_TRUE(ProfileWriteString(file_, "A", "missing", nullptr));
  ASSERT_TRUE(ProfileDeleteSection(file_, "a"));  // every [A]
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[B]\nb=1\n");
  EXPECT_EQ(ProfileSections(file_), std::vector<std::string>{"B"});
}

TEST_F(ProfileFileTest, CreatesMissingFileButNotForDeletes) {
  // With no file there is nothing to delete, so both calls succeed and must not leave an empty
  // file behind.
  ASSERT_TRUE(ProfileWriteString(file_, "S", "k", nullptr));
  ASSERT_TRUE(ProfileDeleteSection(file_, "S"));
  EXPECT_FALSE(std::filesystem::exists(file_));
  ASSERT_TRUE(ProfileWriteString(file_, "S", "k", "v"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[S]\nk=v\n");
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  // The process mask can only be read by setting it, so it is changed and put back at once. With a
  // mask of 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // Missing parent folders are not created; the write fails.
  EXPECT_FALSE(ProfileWriteString(dir_ + "/no/such/folder.pri", "S", "k", "v"));
}

// A line break inside a value would turn into further lines of the file: the first value here
// would add a section and a key. A lone \r is refused as well, in names as in values, and the
// refusal leaves the file as it was.
TEST_F(ProfileFileTest, RefusesLineBreaksInNamesAndValues) {
  korvane_test::WriteFileBytes(file_, "[A]\nx=1\n");
  EXPECT_FALSE(ProfileWriteString(file_, "A", "x", "1\n[Injected]\nk=v"));
  EXPECT_FALSE(ProfileWriteString(file_, "A\r", "x", "1"));
  EXPECT_FALSE(ProfileWriteStringW(file_, L"A", L"x\n", L"1"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[A]\nx=1\n");
}

TEST_F(ProfileFileTest, ReplacesFileAtomicallyKeepingModeAndOwner) {
  korvane_test::WriteFileBytes(file_, "[A]\nx=1\n");
  // 0640 differs from the 0644 that a newly created file gets under the common mask 022, so a mode
  // that was not carried over would show.
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  // Giving a file to another user needs root, so the owner is compared only in that case.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file_.c_str(), 4321, 4322), 0);
  }
  struct stat before, after;
  ASSERT_EQ(stat(file_.c_str(), &before), 0);

  ASSERT_TRUE(ProfileWriteString(file_, "A", "x", "1"));  // no change: the file is not rewritten
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  ASSERT_TRUE(ProfileWriteString(file_, "A", "x", "2"));
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  // The old and new files exist side by side until the rename, so they cannot share an inode
  // number.
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
  }
  EXPECT_TRUE(Leftovers(dir_).empty());
}

// The link has to be resolved before the replacement. A rename onto the link's own path would put
// a plain file in its place and leave real.pri with the old value.
TEST_F(ProfileFileTest, WritesThroughSymbolicLink) {
  const std::string real = dir_ + "/real.pri";
  korvane_test::WriteFileBytes(real, "[A]\nx=1\n");
  ASSERT_EQ(symlink(real.c_str(), file_.c_str()), 0);
  ASSERT_TRUE(ProfileWriteString(file_, "A", "x", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(korvane_test::ReadFileBytes(real), "[A]\nx=2\n");
}

TEST_F(ProfileFileTest, ReadOnlyFolderOrFileFailsAndKeepsOriginal) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the size-limit test covers failed writes";
  const std::string sub = dir_ + "/ro";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  const std::string inRo = sub + "/f.pri";
  korvane_test::WriteFileBytes(inRo, "[A]\nx=1\n");
  // The file itself stays writable; what fails is creating the new file beside it, which needs
  // write permission on the folder.
  ASSERT_EQ(chmod(sub.c_str(), 0500), 0);
  EXPECT_FALSE(ProfileWriteString(inRo, "A", "x", "2"));
  EXPECT_EQ(korvane_test::ReadFileBytes(inRo), "[A]\nx=1\n");
  EXPECT_TRUE(Leftovers(sub).empty());

  korvane_test::WriteFileBytes(file_, "[A]\nx=1\n");
  // The reverse case: the folder is writable, so a rename would succeed on its own. The write must
  // still respect the permission of the file it replaces.
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_FALSE(ProfileWriteString(file_, "A", "x", "2"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "[A]\nx=1\n");
}

TEST_F(ProfileFileTest, WriteCutShortBySizeLimitFailsAndKeepsOriginal) {
  // A file-size limit makes the temporary file's write fail part-way, even
  // for root. The limit applies to the whole process, so a child does it.
  const std::string original = "[A]\nx=1\n";
  korvane_test::WriteFileBytes(file_, original);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal ends the process. Ignored, it lets the write return an error that
    // ProfileWriteString can handle and report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Far above the 4096-byte limit, so the new content cannot fit.
    const std::string big(100000, 'v');
    // The status is inverted: 0 means the write failed as it should. _exit skips exit handlers and
    // does not flush output buffers copied from the parent, which would print text twice.
    _exit(ProfileWriteString(file_, "A", "x", big.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), original);
  EXPECT_TRUE(Leftovers(dir_).empty());
}

TEST_F(ProfileFileTest, BrokenFilesReadAsDefaultsAndAreNeverOverwritten) {
  const struct {
    const char* name;
    // Built with explicit lengths because the literals contain NUL bytes, where a plain C string
    // would end. The odd UTF-16 case has 9 bytes: 2 for the mark and 7 more, so its last character
    // is half a unit.
    std::string bytes;
  } cases[] = {
      {"binary", std::string("[A]\nx=1\n\0\x01\x02", 11)},
      {"odd UTF-16", std::string("\xFF\xFE[\0A\0]\0x", 9)},
      {"big-endian UTF-16", std::string("\xFE\xFF\0[\0A\0]", 8)},
  };
  // Reading falls back to the default, but writing must fail: rewriting a file that was not
  // understood would destroy its content.
  for (const auto& c : cases) {
    korvane_test::WriteFileBytes(file_, c.bytes);
    EXPECT_EQ(ProfileGetString(file_, "A", "x", "def"), "def") << c.name;
    EXPECT_FALSE(ProfileWriteString(file_, "A", "x", "2")) << c.name;
    EXPECT_FALSE(ProfileDeleteSection(file_, "A")) << c.name;
    EXPECT_EQ(korvane_test::ReadFileBytes(file_), c.bytes) << c.name;
  }
  const std::string folder = dir_ + "/folder.pri";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(ProfileGetInt(folder, "A", "x", 7), 7);
  EXPECT_FALSE(ProfileWriteString(folder, "A", "x", "1"));
  const std::string fifo = dir_ + "/fifo.pri";
  // Nothing opens the other end, and an ordinary open for reading would wait for a writer, so a
  // mistake here shows as a hanging test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ProfileGetString(fifo, "A", "x", "def"), "def");  // must not block on the FIFO
}

TEST_F(ProfileFileTest, Utf16FileRoundTrip) {
  const std::wstring text = L"[错误]\r\n1001=资金不足\r\n\r\n[Other]\r\nk=v\r\n";
  korvane_test::WriteFileBytes(file_, Utf16File(text));
  EXPECT_EQ(ProfileGetStringW(file_, L"错误", L"1001", L""), L"资金不足");
  EXPECT_EQ(ProfileGetString(file_, "错误", "1001", ""), "资金不足");  // GBK through the narrow form
  // The value exists but has no leading digits, so the result is 0 and not the default 5.
  EXPECT_EQ(ProfileGetInt(file_, "错误", "1001", 5), 0);
  EXPECT_EQ(ProfileSections(file_), (std::vector<std::string>{"错误", "Other"}));

  // U+1F600 lies outside the 16-bit range and takes two units in the file, D83D and DE00, so this
  // also covers surrogate pairs.
  ASSERT_TRUE(ProfileWriteStringW(file_, L"错误", L"1002", L"超出\U0001F600"));
  // A write through the narrow form must convert its GBK text and keep the file in UTF-16.
  ASSERT_TRUE(ProfileWriteString(file_, "Other", "k", "新"));
  const std::string bytes = korvane_test::ReadFileBytes(file_);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(FromUtf16File(bytes, 2), L"[错误]\r\n1001=资金不足\r\n1002=超出\U0001F600\r\n\r\n[Other]\r\nk=新\r\n");
  EXPECT_EQ(ProfileGetStringW(file_, L"错误", L"1002", L""), L"超出\U0001F600");
}

// The encoding has to be recognised from the content alone, and a write must neither add a mark
// nor append text in another encoding.
TEST_F(ProfileFileTest, Utf16FileWithoutByteOrderMarkStaysWithout) {
  korvane_test::WriteFileBytes(file_, Utf16File(L"[A]\r\nx=1\r\n", false));
  EXPECT_EQ(ProfileGetString(file_, "a", "X", ""), "1");
  ASSERT_TRUE(ProfileWriteStringW(file_, L"A", L"y", L"2"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), Utf16File(L"[A]\r\nx=1\r\ny=2\r\n", false));
}

// The file's own encoding decides the bytes written, not the form of the call: 文 is appended as E6
// 96 87 to the UTF-8 file and as CE C4 to the GBK file.
TEST_F(ProfileFileTest, Utf8AndGbkFilesThroughWideForms) {
  korvane_test::WriteFileBytes(file_, "\xEF\xBB\xBF[A]\nname=\xE4\xB8\xAD\n");  // UTF-8 with a byte-order mark
  EXPECT_EQ(ProfileGetStringW(file_, L"A", L"name", L""), L"中");
  ASSERT_TRUE(ProfileWriteStringW(file_, L"A", L"more", L"文"));
  EXPECT_EQ(korvane_test::ReadFileBytes(file_), "\xEF\xBB\xBF[A]\nname=\xE4\xB8\xAD\nmore=\xE6\x96\x87\n");

  const std::string gbk = dir_ + "/gbk.pri";
  korvane_test::WriteFileBytes(gbk, "[A]\nname=\xD6\xD0\n");
  EXPECT_EQ(ProfileGetStringW(gbk, L"A", L"name", L""), L"中");
  // The write still succeeds, with one '?' in place of the character that GBK lacks.
  ASSERT_TRUE(ProfileWriteStringW(gbk, L"A", L"more", L"文\U0001F600"));  // GBK cannot hold the emoji
  EXPECT_EQ(korvane_test::ReadFileBytes(gbk), "[A]\nname=\xD6\xD0\nmore=\xCE\xC4?\n");
  EXPECT_EQ(ProfileGetStringW(gbk, L"A", L"missing", L"def "), L"def");
}

// Each write reads the file, changes it and replaces it, so two unguarded writers could each start
// from the same content and one key would vanish. The reader would see "missing" if it ever met a
// half-written file.
TEST_F(ProfileFileTest, ConcurrentWritersLoseNothingAndReadersNeverSeeTornFile) {
  korvane_test::WriteFileBytes(file_, "[Fixed]\nk=1\n");
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop.load()) {
      if (ProfileGetString(file_, "Fixed", "k", "missing") != "1") ++torn;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. Each
    // writer has a section of its own, so the counts below tell whose keys were lost.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        ProfileWriteString(file_, "W" + std::to_string(t), key, key.c_str());
      }
    });
  }
  for (auto& w : writers) w.join();
  // The reader is stopped only after the writers are joined, so that it keeps checking throughout
  // their work.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  for (int t = 0; t < 4; ++t) {
    const std::vector<std::string> keys = ProfileKeys(file_, "W" + std::to_string(t));
    EXPECT_EQ(keys.size(), 25u) << t;
  }
  EXPECT_TRUE(Leftovers(dir_).empty());
}

// The same loss check between processes, where a mutex in ordinary process memory would not keep
// the writers apart.
TEST_F(ProfileFileTest, WritersInSeveralProcessesLoseNothing) {
  korvane_test::WriteFileBytes(file_, "[Fixed]\nk=1\n");
  std::vector<pid_t> children;
  for (int p = 0; p < 4; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < 25; ++i) {
        const std::string key = "k" + std::to_string(i);
        // The call stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, the remaining writes would be skipped.
        ok = ProfileWriteString(file_, "P" + std::to_string(p), key, key.c_str()) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Waiting for each child before the counts below makes sure that all writes are finished.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(ProfileKeys(file_, "P" + std::to_string(p)).size(), 25u) << p;
  EXPECT_EQ(ProfileGetString(file_, "Fixed", "k", ""), "1");
  EXPECT_TRUE(Leftovers(dir_).empty());
}

}  // namespace
}  // namespace platform
