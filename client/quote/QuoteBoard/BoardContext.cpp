/*
 * Keeps the plug-in's one shared context and the cached program folder, and looks up language
 * texts through that context.
 */
#include "BoardContext.h"

#include <mutex>

#include "korvane/LangPackApi.h"
#include "platform/Process.h"

namespace quoteboard {
namespace {
std::mutex g_folderLock;  // guards g_folder
std::string g_folder;
bool g_folderSet = false;
}  // namespace

BoardContext& Context() {
  static BoardContext context;
  return context;
}

std::string ProgramFolder() {
  std::lock_guard<std::mutex> guard(g_folderLock);
  // A flag, not an empty text, marks the folder as known, so a folder set beforehand is not
  // replaced by the executable's.
  if (!g_folderSet) {
    g_folder = platform::ExecutableFolder();
    g_folderSet = true;
  }
  return g_folder;
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_folderLock);
  g_folder = folder;
  g_folderSet = true;
}

const wchar_t* Text(int id) {
  ILangPack* lang = Context().langPack;
  return lang ? lang->GetString(id, -1) : L"";
}

}  // namespace quoteboard
