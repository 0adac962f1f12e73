// The module search path, strategy module names and parameter descriptions,
// without an interpreter: the engine's folders and files are real.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/QuantEngine.h"
#include "platform/Codepage.h"
#include "python/StrategyFiles.h"

namespace {

// A UTF-8 text (narrow literals are GB18030 here).
inline const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using namespace korvane::quantlink;
namespace fs = std::filesystem;

// Every test gets a temporary tree of its own, and the engine is told only its host folder. Init
// is never called here, so the results come from the file system and from text alone.
class QuantLinkStrategyPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/quantlink-path-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    tmp = pattern;
    // The non-ASCII folder name sends every path of the fixture through the UTF-8 conversion,
    // which a plain ASCII host folder would not exercise.
    host = tmp / U8(u8"客户端");
    fs::create_directories(host / "log");
    engine.SetHostFolder(host.string());
  }
  void TearDown() override {
    // The engine is shut down while its folder still exists. The error_code form of remove_all
    // keeps a failed cleanup from throwing out of TearDown.
    engine.Shutdown();
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  std::wstring Path() {
    std::vector<wchar_t> out(5120);
    // The return value is the full length of the path, not the number of characters copied, so the
    // text has to fit in the 5120 places for the string below to stay inside the buffer.
    const std::int32_t n = engine.GetQuantPath(out.data(), static_cast<std::int32_t>(out.size()));
    return std::wstring(out.data(), static_cast<std::size_t>(n));
  }
  fs::path tmp, host;
  CQuantEngine engine;
};

TEST_F(QuantLinkStrategyPath, FixedFoldersThenEveryStrategyFolder) {
  const std::string h = host.string();
  // Each entry carries its own ';', the last one too, so the strategy folders can be appended
  // without a check for a separator.
  const std::string fixed = h + "/Zudev/Dlls;" + h + "/Zudev/Lib;" + h + "/Zudev/Lib/site-packages;";
  // Without Zudev/Strategy: the fixed folders alone.
  EXPECT_EQ(BuildQuantPath(h), fixed);
  const fs::path s = host / "Zudev/Strategy";
  // The folders are not created in sorted order, so the expected order has to come from the search
  // itself. __pycache__ and the folder below it must not turn up in the result.
  for (const char* f : {"lib/__pycache__/deep", "lib/sub", U8(u8"扩展函数"), "A", "a b"}) fs::create_directories(s / f);
  // A plain file among the folders must not become an entry.
  std::ofstream(s / "demo.py") << "x = 1\n";
  // A link back up the chain is not followed; one beside it is, and so is
  // one to a folder outside the strategy folder (its scripts import).
  fs::create_directory_symlink(s, s / "lib/loop");
  // The link is listed under its own name, lib/toA, although its target A already has an entry: a
  // second way to the same folder is kept as long as it is not an ancestor.
  fs::create_directory_symlink(s / "A", s / "lib/toA");
  fs::create_directories(tmp / "shared/inner");
  fs::create_directory_symlink(tmp / "shared", s / "lib/shared");
  // A relative target is resolved from the link's own folder: '..' in lib/sub means lib, which is
  // an ancestor, so lib/sub/up is missing from the expected text.
  fs::create_directory_symlink("..", s / "lib/sub/up");
  // A parent comes before its children and siblings go by byte value: 'A' (0x41), 'a b' (0x61),
  // 'lib', then the Chinese name, whose UTF-8 bytes all lie above 0x7F.
  const std::string expected = fixed + s.string() + ";" + (s / "A").string() + ";" + (s / "a b").string() + ";" +
                               (s / "lib").string() + ";" + (s / "lib/shared").string() + ";" +
                               (s / "lib/shared/inner").string() + ";" + (s / "lib/sub").string() + ";" +
                               (s / "lib/toA").string() + ";" + (s / U8(u8"扩展函数")).string() + ";";
  EXPECT_EQ(BuildQuantPath(h), expected);
  // The wide text and its length, UTF-8 folders read as characters.
  const std::wstring wide = platform::ToWide(expected, platform::kCodePageUtf8);
  EXPECT_EQ(Path(), wide);
  wchar_t small[10];
  // The filler shows that the call writes the terminator itself: of the ten places nine take text
  // and the last takes the zero.
  std::fill(std::begin(small), std::end(small), L'#');
  EXPECT_EQ(engine.GetQuantPath(small, 10), static_cast<std::int32_t>(wide.size()));
  EXPECT_EQ(std::wstring(small), wide.substr(0, 9));
  // A null buffer of size 0 asks for the length alone, so a caller can measure first and allocate
  // afterwards.
  EXPECT_EQ(engine.GetQuantPath(nullptr, 0), static_cast<std::int32_t>(wide.size()));
}

TEST(QuantLinkStrategyFiles, ModuleNames) {
  // Tags outside this list are cut as well: cp37-win_amd64 and cpython-39-darwin do not occur in
  // it, yet both cases below expect the bare name alpha.
  const std::vector<std::string> suffixes{".cpython-311-x86_64-linux-gnu.so", ".abi3.so", ".so"};
  struct Case {
    const char* path;
    const char* module;
    const char* extension;
  } cases[] = {
      {"C:\\K\\Zudev\\Strategy\\demo.py", "demo", "py"},
      {U8(u8"/k/Zudev/Strategy/扩展函数/均线.py"), U8(u8"均线"), "py"},
      {"/k/Zudev/Strategy/alpha.cp37-win_amd64.pyd", "alpha", "pyd"},
      {"/k/Zudev/Strategy/beta.pyd", "beta", "pyd"},
      {"/k/Zudev/Strategy/alpha.cpython-311-x86_64-linux-gnu.so", "alpha", "so"},
      {"/k/Zudev/Strategy/alpha.cpython-39-darwin.so", "alpha", "so"},
      {"/k/gamma.abi3.so", "gamma", "so"},
      {"/k/delta.so", "delta", "so"},
      {"/k/notes.txt", "", "txt"},
      {"noextension", "", "noextension"},
  };
  for (const Case& c : cases) {
    std::string extension;
    // This call also fills extension, so it has to come before the check of it. A file that is no
    // module gives an empty name but still reports its extension, and a name without a dot comes
    // back whole as the extension.
    EXPECT_EQ(StrategyModuleName(c.path, extension, suffixes), c.module) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
}

TEST(QuantLinkStrategyFiles, DescriptionsFromTheComments) {
  DescriptionTable source;
  // The flag true accepts a key only at the start of a line, as in source text. The pieces are
  // joined into one text, so the order of the lines here decides which note of a repeated key is
  // kept.
  ReadDescriptions(
      "g_params['N'] = 20 # period\r\n"
      "g_params[3] = 1.5 # weight\n"
      + std::string(U8(u8"g_params['名'] = '铜' # 合约\n")) +
      "g_params['S'] = 'a b' # blank inside\n"
      "  g_params['I'] = 4 # indented\n"
      "g_params[\"Q\"]=7#quoted\n"
      "g_params['N'] = 21 # later wins\n",
      true, source);
  // N is described twice, and the second note replaces 'period'.
  EXPECT_EQ(TextKeyNote(source, "N"), "later wins");
  // Number keys are looked up apart from text keys: g_params[3] is found by the integer 3.
  EXPECT_EQ(IntKeyNote(source, 3), "weight");
  EXPECT_EQ(TextKeyNote(source, U8(u8"名")), U8(u8"合约"));
  // A value with a blank inside, 'a b', yields no note, although the line has a comment.
  EXPECT_EQ(TextKeyNote(source, "S"), "");
  EXPECT_EQ(TextKeyNote(source, "I"), "");  // not at the line's start
  EXPECT_EQ(TextKeyNote(source, "Q"), "quoted");
  // A key that was never described reads as an empty note. The 4 in the text is a value, that of
  // I, and must not be taken for a key.
  EXPECT_EQ(IntKeyNote(source, 4), "");
  // A compiled module's doc text: anywhere in a line.
  DescriptionTable doc;
  // With false the same indented line that was passed over above is accepted, because doc text is
  // usually indented.
  ReadDescriptions("Strategy.\n\n    g_params['I'] = 4 # indented\n", false, doc);
  EXPECT_EQ(TextKeyNote(doc, "I"), "indented");
  // Notes are cut at a character.
  EXPECT_EQ(CutUtf8(U8(u8"一二三"), 7), U8(u8"一二"));
  // A text within the limit comes back whole. In the check above, 7 bytes would hold two
  // characters of 3 bytes and one byte of the third, so the cut falls back to 6.
  EXPECT_EQ(CutUtf8("abc", 7), "abc");
}

TEST_F(QuantLinkStrategyPath, WithoutAnInterpreterTheCountStays) {
  korvane::StrategyConfig config{};
  // A count other than zero lets the checks tell 'left alone' from 'reset'.
  config.ParamCount = 2;
  std::ofstream(host / "demo.py") << "g_params['N'] = 20 # period\n";
  EXPECT_EQ(engine.LoadStrategyFile(platform::ToWide((host / "demo.py").string(), platform::kCodePageUtf8).c_str(), &config), 2u);
  EXPECT_EQ(config.ParamCount, 2u);
  // A null path is treated like a file that could not be read: the count already in the
  // configuration is the answer.
  EXPECT_EQ(engine.LoadStrategyFile(nullptr, &config), 2u);
  // Without a configuration there is no count to hand back, so the answer is 0.
  EXPECT_EQ(engine.LoadStrategyFile(L"x.py", nullptr), 0u);
}

}  // namespace
