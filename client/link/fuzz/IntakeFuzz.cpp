// libFuzzer target over ClientLink's frame intake: one data manager over a
// temporary client folder (nothing listens on its pipes, so the requests a
// handler sends simply fail), a subscriber in every callback category, and
// the input turned into frames on the reply pipes (see FrameRecipe.h).
// Each input gets a fresh link, so a run depends on its own input only and
// every allocation is freed by its end (what is not is a leak). For long
// exploring runs CLIENTLINK_FUZZ_REUSE=n keeps a link for n inputs (much
// faster; run those with -detect_leaks=0, as the kept tables grow).
// CLIENTLINK_FUZZ_TRACE set (one input per link): the callbacks name
// themselves and each input's data log is copied to stderr, to check that
// the seeds pass the handlers' checks.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataManager.h"
#include "FrameRecipe.h"
#include "LinkCore.h"
#include "Subscribers.h"

namespace clientlink::fuzz {
namespace {

std::string g_root;
std::vector<std::uint16_t> g_ids;
std::unique_ptr<TDataManagerApi> g_link;
unsigned g_reuse = 1;  // inputs per link
unsigned g_runs = 0;
bool g_trace = false;

void CopyLogToStderr(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) std::fwrite(buffer, 1, n, stderr);
    std::fclose(f);
  }
}

void RemoveTree(const std::string& path) {
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = path + "/" + name;
      if (entry->d_type == DT_DIR) RemoveTree(child);
      else ::unlink(child.c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

// Every registered handler is wrapped so the subscribers know the frame
// being handled.
void WrapHandlers(TDispatchTable& table) {
  for (std::uint16_t id : g_ids) {
    TBodyCheck check = TBodyCheck::Records;
    const TFrameHandler* handler = table.Find(id, &check);
    if (!handler) continue;
    TFrameHandler inner = *handler;
    table.Register(id,
                   [inner](const TFrame& f) {
                     SetCurrentFrame(&f);
                     inner(f);
                     SetCurrentFrame(nullptr);
                   },
                   check);
  }
}

void BuildLink() {
  if (g_link) {
    UnregisterSubscribers(*g_link);
    g_link.reset();
  }
  // Nothing a former input wrote (settings, logs) reaches the next one.
  RemoveTree(g_root + "/log");
  RemoveTree(g_root + "/config");
  ::mkdir((g_root + "/config").c_str(), 0700);
  g_link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = g_root, .writeTimeoutMs = 100});
  // Lines are still formatted (the handlers' texts are read), never written.
  if (!g_trace) g_link->Core().CloseDataLog();
  WrapHandlers(g_link->Core().Dispatch());
  RegisterSubscribers(*g_link);
}

void Cleanup() {
  if (g_link) UnregisterSubscribers(*g_link);
  g_link.reset();
  RemoveTree(g_root);
}

}  // namespace
}  // namespace clientlink::fuzz

using namespace clientlink::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_trace = std::getenv("CLIENTLINK_FUZZ_TRACE") != nullptr;
  if (const char* reuse = std::getenv("CLIENTLINK_FUZZ_REUSE")) g_reuse = std::max(1, std::atoi(reuse));
  // tmpfs when there is one: each link writes its settings and logs.
  char folder[] = "/dev/shm/clientlink-fuzz-XXXXXX";
  char fallback[] = "/tmp/clientlink-fuzz-XXXXXX";
  if (::mkdtemp(folder)) {
    g_root = folder;
  } else if (::mkdtemp(fallback)) {
    g_root = fallback;
  } else {
    std::perror("mkdtemp");
    std::abort();
  }
  ::mkdir((g_root + "/server").c_str(), 0700);
  ::mkdir((g_root + "/config").c_str(), 0700);
  std::atexit(Cleanup);
  {
    clientlink::TDataManagerApi probe(clientlink::TLinkOptions{.clientFolder = g_root});
    const clientlink::TDispatchTable& table = probe.Core().Dispatch();
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id)
      if (table.Find(static_cast<std::uint16_t>(id), nullptr)) g_ids.push_back(static_cast<std::uint16_t>(id));
  }
  if (g_ids.empty()) {
    std::fprintf(stderr, "clientlink_intake_fuzz: no handler registered\n");
    std::abort();
  }
  if (std::getenv("CLIENTLINK_FUZZ_LIST_IDS")) {
    for (std::uint16_t id : g_ids) std::printf("0x%04X\n", unsigned(id));
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!g_link || g_runs++ % g_reuse == 0) BuildLink();
  clientlink::TLinkCore& core = g_link->Core();
  const std::vector<TBuiltFrame> frames = BuildFrames(data, size, g_ids, core.ClientProcessId());
  // Each delivery is copied into a buffer of exactly its size, so a read
  // past its last frame is caught.
  std::size_t i = 0;
  while (i < frames.size()) {
    std::size_t j = i + 1;
    while (j < frames.size() && !frames[j].newDelivery) ++j;
    std::size_t total = 0;
    for (std::size_t k = i; k < j; ++k) total += frames[k].bytes.size();
    std::unique_ptr<std::uint8_t[]> delivery(new std::uint8_t[total]);
    std::size_t at = 0;
    for (std::size_t k = i; k < j; ++k) {
      std::copy(frames[k].bytes.begin(), frames[k].bytes.end(), delivery.get() + at);
      at += frames[k].bytes.size();
    }
    core.OnRecvData(delivery.get(), static_cast<std::uint32_t>(total), frames[i].pipe, 0);
    i = j;
  }
  if (g_trace) {
    core.CloseDataLog();
    CopyLogToStderr(core.DataLogPath());
  }
  if (g_reuse == 1) {
    UnregisterSubscribers(*g_link);
    g_link.reset();
  }
  return 0;
}
