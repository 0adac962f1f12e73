/*
 * Turns a day's instrument catalog into text files for another process to read, one line per quote
 * code or option series. Both writers build the whole content in memory, sorted and freed of
 * duplicates by a map, and hand it to ReplaceFile, which makes the folders, writes a temporary
 * file, syncs it and renames it. The two base data files are replaced one after the other, so a
 * failure of the second leaves the first one already new.
 */
#include "DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "Contracts.h"

namespace simfront {

const char* const kOptionExpiryFile = "BaseData/TalloAccessApi.TOptionExpireDate.pub";
const char* const kContractNameFile = "BaseData/VornApi.ContractName.pub";
const char* const kContractSeedFile = "VornApi.Contract.pri";

namespace {

bool MakeFolders(const std::string& path, std::string* error) {
  std::string cur;
  // Runs one step past the end so that the last folder is made too: "a/b" makes "a" at the slash
  // and "a/b" at i == size. The empty start of an absolute path is skipped, and a folder that
  // exists counts as made.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
        *error = "cannot make the folder " + cur + ": " + std::strerror(errno);
        return false;
      }
    }
    if (i < path.size()) cur += path[i];
  }
  return true;
}

// A quoted field: the readers take no escapes, so a quote or a line break
// inside a value is dropped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text)
    if (c != '"' && c != '\r' && c != '\n') out += c;
  return out + "\"";
}

std::string DashedDate(const char* yyyymmdd) {
  std::string d(yyyymmdd, strnlen(yyyymmdd, 9));
  if (d.size() != 8) return d;
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && !MakeFolders(path.substr(0, slash), error)) return false;
  // The temporary file lies in the target's own folder because rename works within one file
  // system; the process id keeps two processes from writing to the same one.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + tmp + ": " + std::strerror(errno);
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so that after a crash the new name does not stand for
  // content that had not reached the disk.
  if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool WriteBaseDataFiles(const std::string& serverConfig, const InstrumentCatalog& catalog, std::string* error) {
  std::map<std::string, std::string> expiries;  // series -> line, in code order
  std::map<std::string, std::string> names;     // code -> line
  for (const InstrumentSpec& s : catalog.instruments) {
    if (s.quoteCode.empty()) continue;
    // The first contract of a series decides its line and later ones are passed over.
    if (!s.seriesCode.empty() && !expiries.count(s.seriesCode))
      expiries[s.seriesCode] = Quoted(s.seriesCode) + "," + Quoted(DashedDate(s.record.ExpireDate)) + "," +
                               Quoted(s.underlyingCode) + "\r\n";
    names[s.quoteCode] = Quoted(s.quoteCode) + "," + Quoted(ToGbk(s.names[0])) + "," + Quoted(ToGbk(s.names[1])) + "," +
                         Quoted(ToGbk(s.names[2])) + "\r\n";
  }
  std::string a, b;
  for (const auto& [k, line] : expiries) a += line;
  for (const auto& [k, line] : names) b += line;
  return ReplaceFile(serverConfig + "/" + kOptionExpiryFile, a, error) &&
         ReplaceFile(serverConfig + "/" + kContractNameFile, b, error);
}

bool WriteContractSeed(const std::string& serverConfig, const InstrumentCatalog& catalog, std::string* error) {
  std::map<std::string, bool> codes;
  for (const InstrumentSpec& s : catalog.instruments)
    if (!s.quoteCode.empty()) codes[s.quoteCode] = true;
  std::string out;
  for (const auto& [code, unused] : codes) out += code + "\r\n";
  return ReplaceFile(serverConfig + "/" + kContractSeedFile, out, error);
}

}  // namespace simfront
