// A temporary installation tree for the runtime tests: the stand-in host
// program and a loader library copied into a fresh mkdtemp folder, plug-in
// folders staged beside them, and the host run as a child process.
#pragma once
#include <string>
#include <vector>

namespace runtime_test {

// A fresh mkdtemp folder, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class InstallTree {
 public:
  // loaderLibrary: "ModuleLoader.so" or "ServerModuleLoader.so".
  explicit InstallTree(const std::string& loaderLibrary);
  ~InstallTree();

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Copies the fixture <fixture> into plugins/<folder>/<folder>.so.
  void AddFixture(const std::string& fixture, std::string folder = "");
  // Copies any built plug-in library into plugins/<folder>/<folder>.so.
  void AddLibrary(const std::string& libraryPath, const std::string& folder);

  struct Run {
    int exitCode = -1;
    std::vector<std::string> output;  // the host's stdout lines
    std::string errors;               // the host's stderr
  };
  Run RunHost(const std::vector<std::string>& commands) const;

  // The fixture trace: one line per entry-point call.
  std::vector<std::string> Trace() const;
  // log/ModuleLoader.log: raw bytes, and its lines (after the BOM, without
  // "\r\n", time masked).
  std::string LoaderLogBytes() const;
  // The log after its BOM with every "[ hh:mm:ss ] " time masked.
  std::wstring LoaderLogText() const;
  std::vector<std::wstring> LoaderLogLines() const;

 private:
  std::string root_;
  std::string loaderLibrary_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// UTF-16LE bytes of wide text.
std::string Utf16le(const std::wstring& text);
// Loader log text with every "[ hh:mm:ss ] " time masked.
std::wstring MaskTime(const std::wstring& text);
// Log service text with every "[YYYY-MM-DD hh:mm:ss:mmm]" stamp replaced by "[STAMP]".
std::string MaskStamps(const std::string& text);
std::string FixturePath(const std::string& fixture);

}  // namespace runtime_test
