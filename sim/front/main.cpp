// simfront: the local simulated exchange that the CTP stand-in libraries
// connect to. Runs with no arguments on the shipped settings; prints the
// bound ports as one line on standard output:
//   simfront ports front=41205 front6=41205 tls=41206 nameserver=41207 control=41208 quote=41209 history=41210
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Certificate.h"
#include "Contracts.h"
#include "DataFiles.h"
#include "Exchange.h"
#include "FrontServer.h"
#include "cloud/OrderCloud.h"
#include "ufx/UfxFront.h"
#include "kingstar/KingstarFront.h"
#include "xone/XOneFront.h"
#include "Log.h"
#include "Net.h"
#include "QuoteServer.h"
#include "platform/Profile.h"

namespace {

// Reads the link to the running binary and cuts it at the last slash, so /opt/sim/simfront gives
// /opt/sim. The default settings, data and config paths hang on this folder and do not depend on
// the working directory. Where the link cannot be read the result is ".", and those paths become
// relative to the working directory.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so one byte is kept back for the one added below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string p(buf);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Makes the folder and its missing parents by calling mkdir at each slash and once more at the
// end. For /a/b the empty prefix before the first slash is skipped, then /a and /a/b are made. The
// loop runs one step past the last character so that the full path gets its turn without a
// trailing slash.
bool MakeFolders(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      // A name that already exists is no failure, so a second run on the same data folder passes;
      // an existing folder keeps its mode. New ones are open to the owner alone, as the TLS
      // private key is kept in the data folder.
      if (!cur.empty() && mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) cur += path[i];
  }
  return true;
}

void Usage() {
  std::fprintf(stderr,
               "usage: simfront [--settings file] [--data folder] [--host addr] [--port n] [--tls-port n]\n"
               "                [--ns-port n] [--control-port n] [--trading-day YYYYMMDD] [--tick-ms n]\n"
               "                [--instruments file] [--server-config folder] [--sessions clock|exchange]\n"
               "                [--start-time YYYYMMDDhhmmss] [--load-contracts n] [--load-rate n]\n"
               "                [--xone-port n] [--xone-ns-port n] [--xone-tls-port n] [--ufx-port n]\n"
               "                [--kingstar-port n]\n"
               "                [--cloud-port n]\n"
               "  port 0 takes an ephemeral port; the bound ports are printed on standard output.\n"
               "  --trading-day pins the trading day; without it the day follows the clock.\n"
               "  --start-time (for tests) starts simfront's clock at that local time.\n");
}

// Takes the text only when all of it is a decimal number within low and high, both included. On
// false *out is left as it was, so an Override keeps its -1.
bool NumberArg(const char* text, long low, long high, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Empty text is tested by itself because strtol consumes nothing there and *end is '\0' too.
  // "12x" fails on *end. A number too large for long comes back as LONG_MAX or LONG_MIN and fails
  // the range test.
  if (*text == '\0' || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool PortArg(const char* text, int* out) { return NumberArg(text, 0, 65535, out); }

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ProgramFolder();
  std::string settingsPath = folder + "/config/simfront/simfront.ini";
  std::string dataDir = folder + "/log/simfront";
  // A numeric option that may be absent. -1 stands for "not given", which no accepted argument can
  // produce since the ranges below start at 0 or higher; 0 must stay a real value because port 0
  // asks for an ephemeral port.
  struct Override {
    const char* name;
    int value = -1;
  };
  Override port{"--port"}, tlsPort{"--tls-port"}, nsPort{"--ns-port"}, controlPort{"--control-port"},
      tickMs{"--tick-ms"}, loadContracts{"--load-contracts"}, loadRate{"--load-rate"}, quotePort{"--quote-port"},
      historyPort{"--history-port"}, xonePort{"--xone-port"}, xoneNsPort{"--xone-ns-port"},
      xoneTlsPort{"--xone-tls-port"}, ufxPort{"--ufx-port"}, kingstarPort{"--kingstar-port"},
      cloudPort{"--cloud-port"};
  std::string host, tradingDay, instruments, serverConfig, sessions, startTime;
  // Apart from help, an option takes exactly one value, so the loop consumes arguments in pairs
  // and a last name without a value ends the run. Exit code 2 marks a bad command line or date; 1
  // marks a failure while starting.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    }
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    const char* v = argv[++i];
    bool ok = true;
    if (a == "--settings") settingsPath = v;
    else if (a == "--data") dataDir = v;
    else if (a == "--host") host = v;
    else if (a == "--trading-day") tradingDay = v;
    else if (a == "--tick-ms") ok = NumberArg(v, 10, 24 * 3600 * 1000, &tickMs.value);
    else if (a == "--instruments") instruments = v;
    else if (a == "--server-config") serverConfig = v;
    else if (a == "--sessions") ok = (sessions = v) == "clock" || sessions == "exchange";
    else if (a == "--start-time") startTime = v;
    else if (a == "--load-contracts") ok = NumberArg(v, 0, simfront::kMaxLoadContracts, &loadContracts.value);
    else if (a == "--load-rate") ok = NumberArg(v, 0, simfront::kMaxLoadRate, &loadRate.value);
    else {
      // An option counts as unknown until its name matches one of the port overrides. Unknown
      // names and bad values therefore end in the same message below.
      ok = false;
      for (Override* o : {&port, &tlsPort, &nsPort, &controlPort, &quotePort, &historyPort, &xonePort, &xoneNsPort,
                         &xoneTlsPort, &ufxPort, &kingstarPort, &cloudPort}) {
        if (a == o->name) ok = PortArg(v, &o->value);
      }
    }
    if (!ok) {
      std::fprintf(stderr, "simfront: bad argument %s %s\n", a.c_str(), v);
      Usage();
      return 2;
    }
  }

  // The settings file is read after the whole command line, because --settings may stand anywhere
  // in it. The command line's values are then laid over the file's.
  simfront::SimSettings settings;
  std::string error;
  if (!simfront::LoadSettings(settingsPath, &settings, &error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }
  // An empty string means "not given", so an empty --host leaves the file's value in place.
  if (!host.empty()) settings.host = host;
  if (!tradingDay.empty()) settings.tradingDay = tradingDay;
  // The test is >= 0 and not > 0, so that --port 0 replaces a fixed port of the settings file with
  // an ephemeral one.
  if (port.value >= 0) settings.frontPort = port.value;
  if (tlsPort.value >= 0) settings.tlsPort = tlsPort.value;
  if (nsPort.value >= 0) settings.nameServerPort = nsPort.value;
  if (controlPort.value >= 0) settings.controlPort = controlPort.value;
  if (tickMs.value >= 0) settings.tickMs = tickMs.value;
  if (quotePort.value >= 0) settings.quotePort = quotePort.value;
  if (historyPort.value >= 0) settings.historyPort = historyPort.value;
  if (xonePort.value >= 0) settings.xonePort = xonePort.value;
  if (xoneNsPort.value >= 0) settings.xoneNameServerPort = xoneNsPort.value;
  if (xoneTlsPort.value >= 0) settings.xoneTlsPort = xoneTlsPort.value;
  if (ufxPort.value >= 0) settings.ufxPort = ufxPort.value;
  if (kingstarPort.value >= 0) settings.kingstarPort = kingstarPort.value;
  if (cloudPort.value >= 0) settings.cloudPort = cloudPort.value;
  if (loadContracts.value >= 0) settings.loadContracts = loadContracts.value;
  if (loadRate.value >= 0) settings.loadRate = loadRate.value;
  if (!sessions.empty())
    settings.sessions = sessions == "exchange" ? simfront::SessionMode::Exchange : simfront::SessionMode::Clock;
  if (!instruments.empty()) settings.instrumentsFile = instruments;
  if (!serverConfig.empty()) settings.serverConfig = serverConfig;
  // The defaults come last: they fill in only what neither the file nor the command line has set.
  if (settings.instrumentsFile.empty()) settings.instrumentsFile = folder + "/config/simfront/instruments.csv";
  if (settings.serverConfig.empty()) settings.serverConfig = folder + "/server/config";
  simfront::SimClock clock;
  if (!startTime.empty() && !clock.StartAt(startTime)) {
    std::fprintf(stderr, "simfront: bad --start-time %s (YYYYMMDDhhmmss)\n", startTime.c_str());
    return 2;
  }
  // Checked after the merge, so a day from the settings file is held to the same rule as one from
  // --trading-day. An empty day is let through and follows the clock.
  if (!settings.tradingDay.empty() && !simfront::calendar::Valid(std::atoi(settings.tradingDay.c_str()))) {
    std::fprintf(stderr, "simfront: bad trading day %s\n", settings.tradingDay.c_str());
    return 2;
  }
  // Either a product file (contracts generated for each trading day) or a
  // fixed contract list (tests).
  simfront::Listing listing;
  if (simfront::IsProductFile(settings.instrumentsFile)) {
    auto products = std::make_shared<simfront::ProductFile>();
    if (!simfront::LoadProductFile(settings.instrumentsFile, products.get(), &error)) {
      std::fprintf(stderr, "simfront: %s\n", error.c_str());
      return 1;
    }
    uint64_t seed = settings.seed;
    // The lambda shares ownership of the product file and has its own copy of the seed, so it does
    // not depend on locals of this block. Contracts are generated anew for the day passed in.
    listing = [products, seed](int day) { return simfront::GenerateContracts(*products, day, seed); };
  } else {
    auto fixed = std::make_shared<simfront::InstrumentCatalog>();
    if (!simfront::LoadInstruments(settings.instrumentsFile, fixed.get(), &error)) {
      std::fprintf(stderr, "simfront: %s\n", error.c_str());
      return 1;
    }
    // The day is ignored: each call returns a copy of the same fixed list.
    listing = [fixed](int) { return *fixed; };
  }
  // The folder must exist before the certificate step, which puts its two files there.
  if (!MakeFolders(dataDir)) {
    std::fprintf(stderr, "simfront: cannot make the data folder %s\n", dataDir.c_str());
    return 1;
  }
  std::string certFile = dataDir + "/simfront-cert.pem";
  std::string keyFile = dataDir + "/simfront-key.pem";
  SSL_CTX* tls = nullptr;
  // The context is built only after the certificate step has succeeded, since it loads those two
  // files. Either failure leaves its text in error, so one message serves both.
  if (!simfront::EnsureCertificate(certFile, keyFile, &error) ||
      (tls = sim::MakeServerTlsContext(certFile, keyFile, &error)) == nullptr) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }

  // Signals are taken by sigwait below; every thread inherits the mask.
  sigset_t signals;
  // The mask has to be set before the exchange and the servers start their threads. A thread
  // started earlier would have both signals unblocked, and a SIGTERM delivered to it would end the
  // process without the Stop calls at the end.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the peer has closed would otherwise raise SIGPIPE and end the whole
  // process; ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  simfront::Exchange exchange(settings, listing, clock, dataDir);
  const std::string vendorFolder = settings.serverConfig;
  // Rewrites the data files for a day's listing. The hook is set before Start so that the running
  // exchange has it from the beginning. It holds its own copy of the folder name and its own error
  // string, and a failed write here is logged while the run goes on; the first write below ends
  // the run if it fails.
  exchange.SetDayHook([vendorFolder](int day, const simfront::InstrumentCatalog& listed) {
    std::string e;
    if (!simfront::WriteBaseDataFiles(vendorFolder, listed, &e))
      simfront::Log("data files of trading day " + std::to_string(day) + ": " + e);
  });
  if (!exchange.Start(&error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    return 1;
  }
  // The quote source's data files are in place before simfront reports ready.
  std::shared_ptr<const simfront::InstrumentCatalog> listed = exchange.Listed();
  if (!simfront::WriteBaseDataFiles(vendorFolder, *listed, &error) ||
      !simfront::WriteContractSeed(vendorFolder, *listed, &error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    // From here on the exchange is running, so the early exits stop it before they return.
    exchange.Stop();
    return 1;
  }
  simquote::QuoteServerSettings quoteSettings;
  quoteSettings.host = settings.host;
  quoteSettings.quotePort = settings.quotePort;
  quoteSettings.historyPort = settings.historyPort;
  quoteSettings.heartbeatMs = settings.quoteHeartbeatMs;
  quoteSettings.idleDropMs = settings.quoteIdleDropMs;
  // A setting of 0 or more wins, so 0 is a valid choice. A negative one means "not set" and sends
  // the look-up to the passwordoffset key of the profile under the program's folder.
  quoteSettings.passwordOffset = settings.quotePasswordOffset >= 0
                                     ? settings.quotePasswordOffset
                                     : platform::ProfileGetInt(folder + "/server/config/VornApi.Default.pub", "VornApi",
                                                               "passwordoffset", 17);
  quoteSettings.accountFile = !settings.quoteAccountFile.empty()
                                  ? settings.quoteAccountFile
                                  : folder + "/server/config/AccessGateway/QuoteAccounts.txt";
  quoteSettings.market = &exchange;
  quoteSettings.seed = settings.seed;
  simquote::QuoteServers quotes(quoteSettings);
  int quoteBound = 0, historyBound = 0;
  // The trade front runs on without them (their ports may be taken by
  // another simfront); the ports line then shows 0.
  if (!quotes.Start(&quoteBound, &historyBound, &error))
    simfront::Log("quote and history servers not started: " + error);
  // These three are constructed here but started further down: the control hook below needs
  // references to them, and the hook must be in settings before the FrontServer is constructed
  // from it.
  simfront::XOneFront xone(exchange, settings, tls);
  simfront::KingstarFront kingstar(exchange, settings);
  simfront::cloud::OrderCloud cloud(exchange, settings, tls, dataDir);
  // Offers a control line to each part in turn; an empty answer means "not mine" and passes it on.
  // The order decides who gets a line that two would take, and the quote servers' answer is
  // returned even when empty. The objects referred to are declared before the server, so they are
  // destroyed after it.
  settings.extraControl = [&quotes, &xone, &kingstar, &cloud](const std::string& line) {
    std::string answer = kingstar.Control(line);
    if (answer.empty()) answer = cloud.Control(line);
    if (answer.empty()) answer = xone.Control(line);
    return answer.empty() ? quotes.Control(line) : answer;
  };
  simfront::FrontServer server(exchange, settings);
  simfront::BoundPorts ports;
  // The CTP front is the one front that must come up: its failure ends the run, while the others
  // are logged and reported with port 0.
  if (!server.Start(tls, &ports, &error)) {
    std::fprintf(stderr, "simfront: %s\n", error.c_str());
    exchange.Stop();
    return 1;
  }
  simfront::XOnePorts xonePorts;
  // As the quote servers: the CTP front runs on without it (its ports may be
  // taken by another simfront); the ports line then shows 0.
  if (!xone.Start(settings.host, settings.xonePort, settings.xoneNameServerPort, settings.xoneTlsPort, &xonePorts,
                  &error)) {
    simfront::Log("X-One front not started: " + error);
    // Cleared because a start that failed part way may already have filled in some ports, which
    // would then be printed as bound.
    xonePorts = {};
  }
  simfront::UfxFront ufx(exchange, settings);
  simfront::UfxPorts ufxPorts;
  if (!ufx.Start(settings.host, settings.ufxPort, &ufxPorts, &error)) {
    simfront::Log("UFX front not started: " + error);
    ufxPorts = {};
  }
  int kingstarBound = 0;
  if (!kingstar.Start(settings.host, settings.kingstarPort, &kingstarBound, &error)) {
    simfront::Log("Kingstar front not started: " + error);
    kingstarBound = 0;
  }
  int cloudBound = 0;
  if (!cloud.Start(settings.host, settings.cloudPort, &cloudBound, &error)) {
    simfront::Log("order cloud not started: " + error);
    cloudBound = 0;
  }
  // Printed after every start has been tried, so the one line carries the final state of all the
  // ports, including those chosen for port 0.
  std::printf("simfront ports front=%d front6=%d tls=%d nameserver=%d control=%d quote=%d history=%d xone=%d xonens=%d "
              "xonetls=%d ufx=%d kingstar=%d cloud=%d cert=%s\n",
              ports.front, ports.front6, ports.tls, ports.nameServer, ports.control, quoteBound, historyBound,
              xonePorts.front, xonePorts.nameServer, xonePorts.tls, ufxPorts.front, kingstarBound, cloudBound,
              certFile.c_str());
  // Standard output is fully buffered when it goes to a pipe or file, and main blocks next.
  // Without the flush a script waiting for the ports line would not see it until exit.
  std::fflush(stdout);
  simfront::Log("ready: " + std::to_string(listed->instruments.size()) + " instruments, " +
                std::to_string(settings.accounts.size()) + " accounts, trading day " + exchange.tradingDay() +
                ", sessions " + (settings.sessions == simfront::SessionMode::Clock ? "clock" : "exchange") +
                ", data files in " + vendorFolder);
  int sig = 0;
  // Main waits here while the other threads do the work. A SIGINT or SIGTERM that came during
  // startup is still pending because of the mask, and ends the run at this point, after the ports
  // line.
  sigwait(&signals, &sig);
  simfront::Log("stopping on signal " + std::to_string(sig));
  // The fronts and quote servers stop before the exchange they were built on, so none of them is
  // still serving requests when it goes. The TLS context is freed last, after its users have
  // stopped.
  kingstar.Stop();
  cloud.Stop();
  ufx.Stop();
  xone.Stop();
  server.Stop();
  quotes.Stop();
  exchange.Stop();
  SSL_CTX_free(tls);
  return 0;
}
