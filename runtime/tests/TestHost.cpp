// A stand-in host program for the runtime tests. Copied into a temporary
// installation tree, it loads a loader library from its own folder and runs
// the commands given as arguments, printing one result line per command:
//   load:<lang>                       LoadPlugins
//   create:<name>[:<version>]         CreatePluginApi (kept for free:)
//   free:<name>                       FreePluginApi with the kept object
//   freeall                           FreePluginAll
//   race:<name>:<threads>             LoadPlugins while threads ask for <name>
//   lang:<section>:<id>:<type>        LangPack SetModule + GetString
//   langinfo                          LangPack id, type, name
//   log:<svc>:<channel>:<flags>:<level>:<tag>:<text>
//                                     OpenLog (flags: n/w wide, d direct) and
//                                     WriteLog of <text> + "\n" (UTF-16 on wide)
//   logmany:<svc>:<channel>:<count>   count records "line <i>\n", 4 threads
//   exit                              _exit(0) at once (no static destructors)
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace {

std::vector<std::string> Split(const std::string& text, size_t maxParts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < maxParts) {
    size_t colon = text.find(':', start);
    if (colon == std::string::npos) break;
    parts.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::wstring W(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }
std::string U(const std::wstring& wide) { return platform::FromWide(wide, platform::kCodePageUtf8); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string libraryPath = platform::ExecutableFolder() + "/" + argv[1];
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::printf("dlopen failed: %s\n", ::dlerror());
    return 3;
  }
  auto getLoader = reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader"));
  if (!getLoader) return 4;
  TModuleLoaderMgrApi* loader = getLoader();
  std::map<std::string, void*> kept;

  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    std::vector<std::string> p = Split(command, command.rfind("log:", 0) == 0 ? 7 : 8);
    if (p[0] == "load") {
      std::printf("load %d\n", loader->LoadPlugins(std::stoi(p.at(1))));
    } else if (p[0] == "create") {
      const std::wstring version = p.size() > 2 ? W(p[2]) : L"1.0";
      void* api = loader->CreatePluginApi(W(p.at(1)).c_str(), version.c_str());
      kept[p[1]] = api;
      std::printf("create %s %s\n", p[1].c_str(), api ? "api" : "null");
    } else if (p[0] == "free") {
      loader->FreePluginApi(W(p.at(1)).c_str(), kept[p[1]]);
      std::printf("free %s\n", p[1].c_str());
    } else if (p[0] == "freeall") {
      std::printf("freeall %d\n", loader->FreePluginAll());
    } else if (p[0] == "race") {
      const std::wstring name = W(p.at(1));
      std::atomic<bool> go{false};
      std::atomic<int> got{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < std::stoi(p.at(2)); ++t)
        threads.emplace_back([&] {
          while (!go.load()) {}
          while (!loader->CreatePluginApi(name.c_str(), L"1.0")) {}
          got.fetch_add(1);
        });
      go.store(true);
      const int result = loader->LoadPlugins(2052);
      for (auto& t : threads) t.join();
      std::printf("race %d %d\n", result, got.load());
    } else if (p[0] == "lang" || p[0] == "langinfo") {
      auto* lang = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
      if (!lang) {
        std::printf("lang null\n");
        continue;
      }
      if (p[0] == "langinfo") {
        std::printf("langinfo %d %d %s\n", lang->GetLangId(), lang->GetLangType(), U(lang->GetLangName()).c_str());
      } else {
        const bool found = lang->SetModule(W(p.at(1)).c_str());
        const wchar_t* text = lang->GetString(std::stoi(p.at(2)), std::stoi(p.at(3)));
        std::printf("lang %d [%s]\n", found ? 1 : 0, text ? U(text).c_str() : "(null)");
      }
      loader->FreePluginApi(kLangPackName, lang);
    } else if (p[0] == "log" || p[0] == "logmany") {
      auto* log = static_cast<ILogClient*>(loader->CreatePluginApi(W(p.at(1)).c_str(), kLogApiVersion));
      if (!log) {
        std::printf("log null\n");
        continue;
      }
      const std::string flags = p[0] == "log" ? p.at(3) : "n";
      const bool wide = flags.find('w') != std::string::npos;
      TLog* channel = log->OpenLog(W(p.at(2)).c_str(), wide, false, flags.find('d') != std::string::npos);
      if (p[0] == "log") {
        std::string data;
        if (wide) {
          for (char16_t unit : platform::WideToUtf16(W(p.at(6)) + L"\n")) {
            data.push_back(static_cast<char>(unit & 0xFF));
            data.push_back(static_cast<char>(unit >> 8));
          }
        } else {
          data = platform::Utf8ToGbk(p.at(6)) + "\n";
        }
        log->WriteLog(channel, static_cast<char>(std::stoi(p.at(5))), std::stoi(p.at(4)), data.data(),
                      static_cast<int>(data.size()));
        std::printf("log %s\n", channel ? "channel" : "null");
      } else {
        const int count = std::stoi(p.at(3));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
          threads.emplace_back([&, t] {
            for (int n = t; n < count; n += 4) {
              const std::string line = "line " + std::to_string(n) + "\n";
              log->WriteLog(channel, 0, kLogInfo, line.data(), static_cast<int>(line.size()));
            }
          });
        for (auto& t : threads) t.join();
        std::printf("logmany %d\n", count);
      }
    } else if (p[0] == "exit") {
      std::fflush(stdout);
      ::_exit(0);
    } else {
      std::printf("unknown %s\n", command.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
