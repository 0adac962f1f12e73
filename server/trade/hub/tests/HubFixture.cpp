/*
 * Runs the hub inside the test process against fake plug-ins and records what it reports. SetUp
 * loads the plug-ins and fills Services() before a Trade exists; MakeHub then creates the Trade
 * and gives the loader its entries, and OpenSession and Ready need that Trade. Events reach the
 * Recorder, where one mutex and one condition variable let a test wait for a count or stop the
 * calling thread in a callback. Commands and traces bypass the hub and go straight to a gateway's
 * exported function. TearDown ends the hub before it clears the services and frees the settings
 * fake.
 */
#include "HubFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Codepage.h"

namespace korvane::hub::test {

namespace fs = std::filesystem;

// ---- Recorder ----

void Recorder::Add(int code, int error, const void* record, const char* text) {
  // Both callbacks are copied under the lock and run after it is released. They may therefore call
  // Count, Events or Hold, which would deadlock on this mutex otherwise.
  std::function<void(const Event&)> inside, watch;
  Event e{code, error, record, text != nullptr ? std::string(text) : std::string()};
  {
    std::unique_lock<std::mutex> lock(lock_);
    events_.push_back(e);
    watch = watch_;
    if (hold_) {
      // A hold catches one callback only, so the flag is cleared before waiting. The wait gives up
      // the lock, which lets WaitHeld, Events and Release work meanwhile. It has no time limit:
      // without Release this thread stays here.
      hold_ = false;
      held_ = true;
      inside = inside_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    changed_.notify_all();
  }
  // Runs on the held thread after Release, and before the watcher.
  if (inside) inside(e);
  if (watch) watch(e);
}

void Recorder::Watch(std::function<void(const Event&)> watch) {
  std::lock_guard<std::mutex> lock(lock_);
  watch_ = std::move(watch);
}

void Recorder::Hold(std::function<void(const Event&)> inside) {
  std::lock_guard<std::mutex> lock(lock_);
  hold_ = true;
  // Clears what an earlier hold left behind; an old released_ would let the next callback straight
  // through.
  held_ = released_ = false;
  inside_ = std::move(inside);
}

bool Recorder::WaitHeld() {
  std::unique_lock<std::mutex> lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return held_; });
}

void Recorder::Release() {
  std::lock_guard<std::mutex> lock(lock_);
  released_ = true;
  changed_.notify_all();
}

// Counts over everything recorded so far, so events that came before the call count too. To wait
// for one more event, pass the current count plus one.
bool Recorder::WaitCount(int code, int count) {
  std::unique_lock<std::mutex> lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
    int n = 0;
    for (const auto& e : events_) n += e.code == code;
    return n >= count;
  });
}

int Recorder::Count(int code) {
  std::lock_guard<std::mutex> lock(lock_);
  int n = 0;
  for (const auto& e : events_) n += e.code == code;
  return n;
}

std::vector<Recorder::Event> Recorder::Events() {
  std::lock_guard<std::mutex> lock(lock_);
  return events_;
}

// ---- Loader ----

void* HubTest::Loader::CreatePluginApi(const wchar_t* name, const wchar_t*) {
  std::lock_guard<std::mutex> l(lock);
  asked.push_back(name);
  // A maker takes precedence over a fixed object of the same name. Every request is noted in asked
  // first, even one that ends in nullptr.
  if (auto m = makers.find(name); m != makers.end()) return m->second(L"");
  auto it = apis.find(name);
  return it == apis.end() ? nullptr : it->second;
}

void HubTest::Loader::FreePluginApi(const wchar_t* name, void* api) {
  FreePluginApiFn free = nullptr;
  {
    std::lock_guard<std::mutex> l(lock);
    if (auto it = freers.find(name); it != freers.end()) free = it->second;
  }
  // Called after the lock is released, so the plug-in may call the loader again from its free
  // function. A name without a freer is ignored; this covers the hub's own entry, which the trade
  // pointer owns.
  if (free != nullptr) free(api);
}

// ---- HubTest ----

void HubTest::SetUp() {
  // A folder of its own per run: a repeated test must not get back the
  // adapters dlopen still holds from the last run under the same path.
  // A parameterised case's name holds '/': flattened, so that the folder is
  // one level under the temporary folder and TearDown removes it whole.
  static int run = 0;
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  root = (fs::temp_directory_path() / ("korvane-hub-" + std::to_string(::getpid()) + "-" + std::to_string(++run) + "-" + name))
             .string();
  fs::remove_all(root);
  fs::create_directories(root + "/config/tradeapi");
  for (const char* lang : {"chs", "cht", "enu"}) {
    const std::string file = std::string("tradeapi.errormap.") + lang + ".pub";
    fs::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file, root + "/config/tradeapi/" + file);
  }
  for (const char* name : {"CtpTestGateway", "DolveGateway"}) {
    const std::string folder = root + "/plugins/" + name;
    fs::create_directories(folder);
    const std::string path = folder + "/" + name + ".so";
    fs::copy_file(std::string(FAKE_GATEWAYS) + "/" + name + "/" + name + ".so", path);
    Gateway g;
    // Both plug-ins export the same function names, and RTLD_LOCAL keeps them apart. RTLD_NOW
    // makes a missing symbol fail here rather than in the middle of a test.
    g.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(g.handle, nullptr) << ::dlerror();
    g.create = reinterpret_cast<CreatePluginApiFn>(::dlsym(g.handle, "CreatePluginApi"));
    g.free = reinterpret_cast<FreePluginApiFn>(::dlsym(g.handle, "FreePluginApi"));
    g.command = reinterpret_cast<const char* (*)(const char*)>(::dlsym(g.handle, "FakeGatewayCommand"));
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(g.handle, "OnPluginInit"));
    ASSERT_TRUE(g.create && g.free && g.command && init);
    init(&loader);
    gateways[name] = g;
  }
  HubServices& s = Services();
  s = HubServices{};
  s.languageId = 1033;
  s.loader = &loader;
  s.programFolder = root;
  // Must come before the next line, since Api() returns null until Load has created the store.
  settings.Load(root, &loader);
  s.settings = settings.Api();
}

// ---- SharedSettings ----

void SharedSettings::Load(const std::string& root, TModuleLoaderApi* loader) {
  const std::string folder = root + "/plugins/SettingsStore";
  fs::create_directories(folder);
  const std::string path = folder + "/SettingsStore.so";
  fs::copy_file(SETTINGSSTORE_FAKE_SO, path);
  ::setenv("KORVANE_SETTINGSSTORE_FAKE_DIR", root.c_str(), 1);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(handle, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(handle, "CreatePluginApi"));
  free_ = reinterpret_cast<OnPluginFreeFn>(::dlsym(handle, "OnPluginFree"));
  ASSERT_TRUE(init && create && free_);
  init(loader);
  api_ = static_cast<ISettingsStore*>(create(L"9.5.0.1"));
  control_ = std::make_unique<korvane::testing::FakePluginControl>(root, "SettingsStore");
}

void SharedSettings::Unload() {
  control_.reset();
  if (free_ != nullptr) free_();  // stops the fake's thread; the copy stays loaded
  free_ = nullptr;
  api_ = nullptr;
  ::unsetenv("KORVANE_SETTINGSSTORE_FAKE_DIR");
}

void SharedSettings::SetDiagnostics(bool on) {
  std::string hex(61 * 2, '0');
  // Two hex digits make one byte, so byte 45 is digits 90 and 91. Setting digit 91 to '1' gives
  // the byte the value 01.
  if (on) hex[45 * 2 + 1] = '1';
  ASSERT_TRUE(control_->Send("block 0 " + hex));
  ASSERT_TRUE(control_->Sync());
}

void SharedSettings::SetLimit(const std::string& contractText, std::uint32_t a, std::uint32_t b) {
  std::uint8_t row[113] = {};
  // The text takes at most bytes 0 to 99, and byte 100 stays zero behind it. The limits fill bytes
  // 101 to 104 and 109 to 112, which ends the 113-byte row.
  std::memcpy(row, contractText.data(), std::min<std::size_t>(contractText.size(), 100));
  std::memcpy(row + 101, &a, 4);
  std::memcpy(row + 109, &b, 4);
  std::string hex;
  for (std::uint8_t byte : row) hex += FormatText("%02x", byte);
  ASSERT_TRUE(control_->Send("row 6 " + hex));
  ASSERT_TRUE(control_->Sync());
}

void HubTest::TearDown() {
  // The hub goes first because it was built on the services and settings that are cleared next.
  // The pointer is null when a test never called MakeHub.
  if (trade) {
    trade->Shutdown();
    trade.reset();
  }
  Services() = HubServices{};
  settings.Unload();
  // The gateway copies stay loaded: a test process ends soon after.
  fs::remove_all(root);
}

void HubTest::MakeHub(HubTiming timing) {
  trade = std::make_unique<Trade>(timing);
  {
    std::lock_guard<std::mutex> l(loader.lock);
    // The cast to ITradeApi comes before the conversion to void*. Whoever asks gets only the void*
    // back and treats it as an ITradeApi, whose address may differ from that of the Trade object.
    loader.apis[L"NativeGateway"] = static_cast<ITradeApi*>(trade.get());
    for (auto& [name, g] : gateways) {
      loader.makers[platform::ToWide(name)] = g.create;
      loader.freers[platform::ToWide(name)] = g.free;
    }
  }
  trade->GetTradeData()->RegisterSpi(&recorder);
}

void HubTest::WriteParam(const std::string& text) {
  std::ofstream(root + "/config/ServiceHost.Param.pri") << text;
}

std::string HubTest::Cmd(const std::string& line, const char* gateway) {
  return gateways.at(gateway).command(line.c_str());
}

int HubTest::Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // Counts without overlap: "aa" occurs twice in "aaaa". The part must not be empty, or the search
  // would never move on.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

bool HubTest::WaitTrace(const std::string& part, int count, const char* gateway) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Occurrences(Trace(gateway), part) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Uses the same address and ports as OpenSession; if one changes, the other must follow, or orders
// would name an unknown session.
std::string HubTest::SignOf(const char* gateway) { return SessionSign("127.0.0.1", 41205, 1, gateway).substr(0, 20); }

TOrderInsert HubTest::NewOrder(char type, char offset, std::int32_t qty) {
  TOrderInsert order{};
  Put(order.Sign, SignOf().c_str());
  Put(order.UserNo, "u1");
  order.OrderType = type;
  order.Offset = offset;
  order.OrderQty = qty;
  return order;
}

int HubTest::OpenSession(const char* user, const char* gateway, char userType) {
  TSiteInfo site{};
  Put(site.CompanyNo, "0001");
  Put(site.SiteAddrNo, "S1");
  Put(site.TradeApi, gateway);
  Put(site.Address, "127.0.0.1");
  site.Port = 41205;
  site.Port2 = 1;
  site.UserType = userType;
  Put(site.SiteAuth, "auth-text");
  std::string password;
  // For example, 'p' is 112 and becomes byte 240.
  for (char c : std::string("pw-123")) password.push_back(static_cast<char>(c + 128));
  return trade->OpenWithSite(&site, user, password.c_str(), "", "app", "prod", "", 'N');
}

void HubTest::Ready(int adapter, const char* gateway) {
  const std::string n = std::to_string(adapter);
  Cmd("login " + n + " 0", gateway);
  Cmd("progress " + n + " 26", gateway);
}

}  // namespace korvane::hub::test
