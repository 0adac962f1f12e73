#include "platform/VersionRecord.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

constexpr const char* kSectionName = ".korvane_version";
constexpr const char* kMagic = "KORVANE-VERSION 1";
constexpr size_t kMaxRecord = 64 * 1024;

bool ReadAt(std::ifstream& in, uint64_t offset, void* buf, size_t size, uint64_t fileSize) {
  if (offset > fileSize || size > fileSize - offset) return false;
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(static_cast<char*>(buf), static_cast<std::streamsize>(size)));
}

bool ParseRecord(const std::string& text, VersionRecord* out) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kMagic) return false;
  VersionRecord rec;
  while (std::getline(lines, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "FileVersion") rec.fileVersion = value;
    else if (key == "ProductVersion") rec.productVersion = value;
    else if (key == "OriginalFilename") rec.originalFilename = value;
    else if (key == "InternalName") rec.internalName = value;
    else if (key == "ProductName") rec.productName = value;
  }
  *out = std::move(rec);
  return true;
}

}  // namespace

bool ReadVersionRecord(const std::string& path, VersionRecord* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  Elf64_Ehdr eh;
  if (!ReadAt(in, 0, &eh, sizeof eh, fileSize)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return false;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(in, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr), fileSize)) return false;
  const Elf64_Shdr& strtab = sections[eh.e_shstrndx];
  if (strtab.sh_size > kMaxRecord * 16) return false;
  std::vector<char> names(strtab.sh_size + 1, '\0');
  if (!ReadAt(in, strtab.sh_offset, names.data(), strtab.sh_size, fileSize)) return false;
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_name >= strtab.sh_size || std::strcmp(&names[sh.sh_name], kSectionName) != 0) continue;
    if (sh.sh_type == SHT_NOBITS || sh.sh_size == 0 || sh.sh_size > kMaxRecord) return false;
    std::string text(sh.sh_size, '\0');
    if (!ReadAt(in, sh.sh_offset, text.data(), sh.sh_size, fileSize)) return false;
    text.resize(std::strlen(text.c_str()));
    return ParseRecord(text, out);
  }
  return false;
}

}  // namespace platform
