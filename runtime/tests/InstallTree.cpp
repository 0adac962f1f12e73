#include "InstallTree.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/Codepage.h"

extern char** environ;

namespace runtime_test {
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Utf16le(const std::wstring& text) {
  std::string bytes;
  for (char16_t unit : platform::WideToUtf16(text)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

template <class String>
String MaskShape(const String& text, const char* shape, const String& replacement) {
  const size_t length = std::strlen(shape);
  String out;
  for (size_t i = 0; i < text.size();) {
    bool match = i + length <= text.size();
    for (size_t k = 0; match && k < length; ++k) {
      const auto c = text[i + k];
      match = shape[k] == 'd' ? (c >= '0' && c <= '9') : c == static_cast<decltype(c)>(shape[k]);
    }
    if (match) {
      out += replacement;
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::wstring MaskTime(const std::wstring& line) { return MaskShape(line, "[ dd:dd:dd ] ", std::wstring(L"[ hh:mm:ss ] ")); }

std::string MaskStamps(const std::string& text) {
  return MaskShape(text, "[dddd-dd-dd dd:dd:dd:ddd]", std::string("[STAMP]"));
}

std::string FixturePath(const std::string& fixture) {
  return std::string(KORVANE_TEST_BINARY_DIR) + "/fixtures/" + fixture + "/" + fixture + ".so";
}

namespace {
std::string MakeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "korvane-runtime-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  return made;
}
}  // namespace

TempFolder::TempFolder() : path_(MakeTempFolder()) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!std::getenv("KORVANE_KEEP_TEST_TREE")) fs::remove_all(path_, ec);
}

InstallTree::InstallTree(const std::string& loaderLibrary) : loaderLibrary_(loaderLibrary) {
  root_ = MakeTempFolder();
  fs::copy_file(std::string(KORVANE_TEST_BINARY_DIR) + "/runtime_test_host", Path("host"));
  const std::string built = loaderLibrary == "ServerModuleLoader.so"
                                ? std::string(KORVANE_DIST) + "/server/" + loaderLibrary
                                : std::string(KORVANE_DIST) + "/" + loaderLibrary;
  fs::copy_file(built, Path(loaderLibrary));
}

InstallTree::~InstallTree() {
  if (std::getenv("KORVANE_KEEP_TEST_TREE")) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void InstallTree::AddLibrary(const std::string& libraryPath, const std::string& folder) {
  fs::create_directories(Path("plugins/" + folder));
  fs::copy_file(libraryPath, Path("plugins/" + folder + "/" + folder + ".so"), fs::copy_options::overwrite_existing);
}

void InstallTree::AddFixture(const std::string& fixture, std::string folder) {
  if (folder.empty()) folder = fixture;
  AddLibrary(FixturePath(fixture), folder);
}

InstallTree::Run InstallTree::RunHost(const std::vector<std::string>& commands) const {
  const std::string host = Path("host");
  const std::string outPath = Path("host.out");
  std::vector<std::string> args = {host, loaderLibrary_};
  args.insert(args.end(), commands.begin(), commands.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("KORVANE_FIXTURE_TRACE=", 0) != 0) env.emplace_back(*e);
  env.push_back("KORVANE_FIXTURE_TRACE=" + Path("trace.txt"));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string errPath = Path("host.err");
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  Run run;
  int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << host;
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(ReadFile(outPath));
  for (std::string line; std::getline(lines, line);) run.output.push_back(line);
  run.errors = ReadFile(errPath);
  // A sanitizer report or a crash in the host fails the test that ran it.
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  return run;
}

std::vector<std::string> InstallTree::Trace() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(Path("trace.txt")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::wstring InstallTree::LoaderLogText() const {
  const std::string bytes = LoaderLogBytes();
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return MaskTime(platform::Utf16ToWide(units));
}

std::string InstallTree::LoaderLogBytes() const { return ReadFile(Path("log/ModuleLoader.log")); }

std::vector<std::wstring> InstallTree::LoaderLogLines() const {
  std::string bytes = LoaderLogBytes();
  std::vector<std::wstring> lines;
  if (bytes.size() < 2) return lines;
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  const std::wstring text = platform::Utf16ToWide(units);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(MaskTime(text.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

}  // namespace runtime_test
