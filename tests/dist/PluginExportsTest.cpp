// Every plug-in of the installation tree exports the plug-in ABI's entry
// points and nothing else: what a test reads a plug-in through lives in a
// test build of its own, never in the shipped library. The check reads each
// library's dynamic symbol table from the file, as the loader's dlsym sees it.
#include <elf.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The entry points the loaders look up by name (include/korvane/PluginApi.h),
// and the mark the trade hub finds a raw trade adapter by
// (include/korvane/RawTradeApi.h, kRawTradeAdapterMark).
const std::set<std::string> kEntryPoints = {"OnPluginLoad", "OnPluginInit", "CreatePluginApi", "FreePluginApi",
                                            "OnPluginFree"};
const std::set<std::string> kAdapterMark = {"KorvaneRawTradeAdapter"};
// QuantLink's module of the strategies' interpreter (include/korvane/QuantLinkApi.h).
// The Python module entries a client plug-in exports: QuantLink's c_base_api,
// and IndicatorHub's KorvaneCore with its own c_base_api.
const std::map<std::string, std::set<std::string>> kModuleEntries = {
    {"QuantLink.so", {"PyInit_c_base_api"}},
    {"IndicatorHub.so", {"PyInit_KorvaneCore", "PyInit_c_base_api"}},
};

// The names a shared library defines in its dynamic symbol table, empty with
// `error` set when the file is no 64-bit little-endian ELF file or its
// tables lie outside it.
std::set<std::string> ExportedNames(const fs::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::string bytes(in ? std::size_t(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  std::set<std::string> names;
  auto fits = [&](std::uint64_t offset, std::uint64_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
  Elf64_Ehdr header{};
  if (!fits(0, sizeof header)) return *error = "too short", names;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
    return *error = "not a 64-bit little-endian ELF file", names;
  if (!fits(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr)))
    return *error = "section headers outside the file", names;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  bool found = false;
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_DYNSYM) continue;
    found = true;
    if (table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym) || !fits(table.sh_offset, table.sh_size))
      return *error = "a broken dynamic symbol table", std::set<std::string>{};
    const Elf64_Shdr& strings = sections[table.sh_link];
    if (!fits(strings.sh_offset, strings.sh_size)) return *error = "its names outside the file", std::set<std::string>{};
    for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, bytes.data() + table.sh_offset + at, sizeof symbol);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0 || symbol.st_name >= strings.sh_size) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
      if (ELF64_ST_VISIBILITY(symbol.st_other) == STV_HIDDEN || ELF64_ST_VISIBILITY(symbol.st_other) == STV_INTERNAL)
        continue;
      const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
      names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
    }
  }
  if (!found) *error = "no dynamic symbol table";
  return names;
}

// What `file` exports beyond the entry points (and a gateway's mark).
std::vector<std::string> Extras(const fs::path& file, std::string* error) {
  std::vector<std::string> extras;
  for (const std::string& name : ExportedNames(file, error))
    if (kEntryPoints.count(name) == 0 && kAdapterMark.count(name) == 0) {
      auto modules = kModuleEntries.find(file.filename().string());
      if (modules == kModuleEntries.end() || modules->second.count(name) == 0) extras.push_back(name);
    }
  return extras;
}

// The plug-in libraries of a plug-in folder: <folder>/<Name>/<Name>.so
// (a gateway's SDK stand-in beside it is a linked library, no plug-in).
std::vector<fs::path> PluginFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path library = entry.path() / (entry.path().filename().string() + ".so");
    if (entry.is_directory() && fs::is_regular_file(library)) files.push_back(library);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Listed(const std::vector<std::string>& names, std::size_t most = 12) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < most; ++i) text += " " + names[i];
  if (names.size() > most) text += " ... (" + std::to_string(names.size()) + " in all)";
  return text;
}

TEST(PluginExports, EveryPlugInOfTheInstallationExportsOnlyTheEntryPoints) {
  const fs::path dist = KORVANE_DIST;
  const struct {
    const char* folder;
    std::size_t least;  // the installation ships at least this many there
  } kFolders[] = {{"plugins", 8}, {"server/plugins", 8}};
  for (const auto& place : kFolders) {
    SCOPED_TRACE(place.folder);
    const std::vector<fs::path> files = PluginFiles(dist / place.folder);
    EXPECT_GE(files.size(), place.least) << "the installation's plug-ins in " << (dist / place.folder);
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      std::string error;
      const std::set<std::string> names = ExportedNames(file, &error);
      ASSERT_TRUE(error.empty()) << error;
      EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return kEntryPoints.count(n) > 0; }))
          << "a plug-in without an entry point: the table was misread";
      const std::vector<std::string> extras = Extras(file, &error);
      EXPECT_TRUE(extras.empty()) << "exports beside the plug-in ABI:" << Listed(extras);
    }
  }
}

#if defined(QUOTEBOARD_CHAIN_PLUGIN) && defined(QUOTEFRAMES_CHAIN_PLUGIN) && defined(LOGINDESK_CHAIN_PLUGIN)
// The same check finds the read-outs the chain tests' builds of the plug-ins
// carry: those builds stay outside the installation.
TEST(PluginExports, TheChainBuildsReadOutsAreFoundAndLieOutsideTheInstallation) {
  const struct {
    const char* build;
    const char* readOut;
  } kBuilds[] = {{QUOTEBOARD_CHAIN_PLUGIN, "QuoteBoardGridOpenPlate"},
                 {QUOTEBOARD_CHAIN_PLUGIN, "QuoteBoardChartBars"},
                 {QUOTEFRAMES_CHAIN_PLUGIN, "QuoteFramesFrameParts"},
                 {LOGINDESK_CHAIN_PLUGIN, "LoginDeskSetReconnectPeriod"}};
  const std::string dist = fs::weakly_canonical(KORVANE_DIST).string() + "/";
  for (const auto& b : kBuilds) {
    SCOPED_TRACE(b.build);
    EXPECT_NE(fs::weakly_canonical(b.build).string().rfind(dist, 0), 0u) << "a test build inside the installation";
    std::string error;
    const std::vector<std::string> extras = Extras(b.build, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_NE(std::find(extras.begin(), extras.end(), b.readOut), extras.end()) << Listed(extras);
  }
}
#endif

TEST(PluginExports, AFileThatIsNoLibraryIsReportedNotRead) {
  const fs::path file = fs::temp_directory_path() / ("plugin-exports-" + std::to_string(::getpid()) + ".so");
  for (const std::string& bytes : {std::string(), std::string("\x7f" "ELF", 4), std::string(200, 'x')}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    EXPECT_TRUE(ExportedNames(file, &error).empty());
    EXPECT_FALSE(error.empty()) << bytes.size() << " bytes";
  }
  fs::remove(file);
}

}  // namespace
