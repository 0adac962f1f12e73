#include "StoreServer.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace simstore {

std::string ExpectedAuthorization(const StoreConfig& config, const std::string& method, const std::string& rawPath,
                                  const std::string& range, const std::string& date) {
  std::ostringstream text;
  text << method << '\n' << rawPath << '\n' << range << '\n' << date << '\n' << config.region;
  const std::string bytes = text.str();
  unsigned char mac[64];
  unsigned int len = 0;
  HMAC(EVP_sha256(), config.accessKey.data(), int(config.accessKey.size()),
       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), mac, &len);
  unsigned char b64[128];
  const int n = EVP_EncodeBlock(b64, mac, int(len));
  return "KV1 " + config.accessId + ":" + std::string(reinterpret_cast<const char*>(b64), size_t(n));
}

long long ParseStoreDate(const std::string& text) {
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return -1;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
    if (text[size_t(i)] < '0' || text[size_t(i)] > '9') return -1;
  auto num = [&](int at, int len) { return std::atoi(text.substr(size_t(at), size_t(len)).c_str()); };
  std::tm t{};
  t.tm_year = num(0, 4) - 1900;
  t.tm_mon = num(4, 2) - 1;
  t.tm_mday = num(6, 2);
  t.tm_hour = num(9, 2);
  t.tm_min = num(11, 2);
  t.tm_sec = num(13, 2);
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
      t.tm_sec > 60)
    return -1;
  return static_cast<long long>(timegm(&t));
}

bool DecodePath(const std::string& raw, std::string* out) {
  out->clear();
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out->push_back(raw[i]);
      continue;
    }
    if (i + 2 >= raw.size() || hex(raw[i + 1]) < 0 || hex(raw[i + 2]) < 0) return false;
    out->push_back(char(hex(raw[i + 1]) * 16 + hex(raw[i + 2])));
    i += 2;
  }
  return true;
}

bool RefusedKey(const std::string& key) {
  return key.empty() || key.find("..") != std::string::npos || key[0] == '/' ||
         key.find('\\') != std::string::npos || key.find('\0') != std::string::npos;
}

// ---- HTTP -------------------------------------------------------------------

namespace {

class Handler : public Poco::Net::HTTPRequestHandler {
 public:
  explicit Handler(StoreServer& store) : store_(store) {}
  void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
    try {
      Answer(request, response);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "simstore: %s %s: %s\n", request.getMethod().c_str(), request.getURI().c_str(), e.what());
    }
  }

 private:
  void Answer(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    std::string raw = request.getURI();
    const StoreServer::Answer a = store_.Serve(request.getMethod(), raw, request.get("Range", ""),
                                               request.get("X-Korvane-Date", ""), request.get("Authorization", ""));
    response.set("X-Request-Id", store_.NextRequestId());
    response.setStatusAndReason(Poco::Net::HTTPResponse::HTTPStatus(a.status));
    if (!a.contentRange.empty()) response.set("Content-Range", a.contentRange);
    if (a.cutAfter >= 0) response.setKeepAlive(false);
    if (request.getMethod() == "HEAD") {
      response.setContentLength64(a.contentLength >= 0 ? a.contentLength : 0);
      response.send();
      return;
    }
    response.setContentLength64(static_cast<long long>(a.body.size()));
    std::ostream& out = response.send();
    const size_t n = a.cutAfter >= 0 ? std::min(a.body.size(), size_t(a.cutAfter)) : a.body.size();
    out.write(a.body.data(), std::streamsize(n));
    out.flush();
    // A cut ends here: the connection closes with the body short of the
    // length promised.
  }

  StoreServer& store_;
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
 public:
  explicit Factory(StoreServer& store) : store_(store) {}
  Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
    return new Handler(store_);
  }

 private:
  StoreServer& store_;
};

}  // namespace

struct StoreServer::Impl {
  std::unique_ptr<Poco::Net::HTTPServer> server;
  std::uint16_t port = 0;
};

StoreServer::StoreServer(StoreConfig config) : config_(std::move(config)), impl_(new Impl) {}

StoreServer::~StoreServer() { Stop(); }

bool StoreServer::Start(std::string* why) {
  try {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", config_.port), 64);
    impl_->port = socket.address().port();
    auto* params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(8);
    params->setKeepAlive(false);
    impl_->server = std::make_unique<Poco::Net::HTTPServer>(new Factory(*this), socket, params);
    impl_->server->start();
    return true;
  } catch (const std::exception& e) {
    *why = e.what();
    return false;
  }
}

std::uint16_t StoreServer::Port() const { return impl_->port; }

void StoreServer::Stop() {
  if (impl_ && impl_->server) {
    impl_->server->stopAll(true);
    impl_->server.reset();
  }
}

std::string StoreServer::NextRequestId() {
  std::lock_guard<std::mutex> lock(mutex_);
  return "sim-" + std::to_string(nextId_++);
}

std::string StoreServer::Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb, key;
  in >> verb;
  std::lock_guard<std::mutex> lock(mutex_);
  if (verb == "cut") {
    long long bytes = -1;
    if (!(in >> key >> bytes) || bytes < 0) return "ERR cut <key> <bytes>";
    cuts_[key] = bytes;
    return "OK";
  }
  if (verb == "missing") {
    if (!(in >> key)) return "ERR missing <key>";
    missing_.push_back(key);
    return "OK";
  }
  if (verb == "delay") {
    int ms = -1;
    if (!(in >> ms) || ms < 0) return "ERR delay <ms>";
    delayMs_ = ms;
    return "OK";
  }
  if (verb == "requests") {
    std::string out = "OK";
    for (const std::string& r : requests_) out += " " + r;
    return out;
  }
  if (verb == "clear") {
    cuts_.clear();
    missing_.clear();
    delayMs_ = 0;
    requests_.clear();
    return "OK";
  }
  return "ERR unknown command";
}

StoreServer::Answer StoreServer::Serve(const std::string& method, const std::string& rawPath,
                                       const std::string& range, const std::string& date,
                                       const std::string& authorization) {
  Answer a;
  int delay = 0;
  long long cut = -1;
  bool missing = false;
  auto finish = [&](int status) {
    a.status = status;
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(method + ":" + std::to_string(status));
    return a;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delay = delayMs_;
  }
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  if (method != "HEAD" && method != "GET") return finish(405);

  // The signature first: nothing about the store is told to an unsigned peer.
  const long long when = ParseStoreDate(date);
  const long long now = static_cast<long long>(std::time(nullptr));
  const std::string expected = ExpectedAuthorization(config_, method, rawPath, method == "GET" ? range : "", date);
  const bool signedOk = expected.size() == authorization.size() &&
                        CRYPTO_memcmp(expected.data(), authorization.data(), expected.size()) == 0;
  if (config_.accessKey.empty() || !signedOk || when < 0 || std::llabs(now - when) > 15 * 60) return finish(403);

  std::string path;
  if (rawPath.find('?') != std::string::npos || !DecodePath(rawPath, &path) || path.size() < 2 || path[0] != '/')
    return finish(400);
  const size_t slash = path.find('/', 1);
  if (slash == std::string::npos) return finish(400);
  const std::string bucket = path.substr(1, slash - 1);
  const std::string key = path.substr(slash + 1);
  if (RefusedKey(bucket) || bucket.find('/') != std::string::npos || RefusedKey(key)) return finish(400);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& m : missing_) missing = missing || m == key;
    if (auto it = cuts_.find(key); it != cuts_.end()) cut = it->second;
  }
  if (missing) return finish(404);

  // Nothing is served through a link that leaves the root.
  char rootReal[PATH_MAX], fileReal[PATH_MAX];
  const std::string file = config_.root + "/" + bucket + "/" + key;
  if (::realpath(config_.root.c_str(), rootReal) == nullptr || ::realpath(file.c_str(), fileReal) == nullptr)
    return finish(404);
  const std::string inside = std::string(rootReal) + "/";
  struct stat st {};
  if (std::strncmp(fileReal, inside.c_str(), inside.size()) != 0 || ::stat(fileReal, &st) != 0 ||
      !S_ISREG(st.st_mode))
    return finish(404);
  const long long size = static_cast<long long>(st.st_size);
  if (method == "HEAD") {
    a.contentLength = size;
    return finish(200);
  }
  long long first = 0, last = size - 1;
  if (!range.empty()) {
    if (range.rfind("bytes=", 0) != 0) return finish(416);
    const std::string spec = range.substr(6);
    const size_t dash = spec.find('-');
    if (dash == std::string::npos || dash == 0) return finish(416);
    const std::string from = spec.substr(0, dash), to = spec.substr(dash + 1);
    char* end = nullptr;
    first = std::strtoll(from.c_str(), &end, 10);
    if (*end != '\0') return finish(416);
    if (!to.empty()) {
      last = std::strtoll(to.c_str(), &end, 10);
      if (*end != '\0') return finish(416);
    }
    if (first < 0 || first > last || first >= size) return finish(416);
    last = std::min(last, size - 1);
  }
  std::ifstream in(fileReal, std::ios::binary);
  in.seekg(first);
  a.body.resize(size_t(last - first + 1));
  in.read(a.body.data(), std::streamsize(a.body.size()));
  a.body.resize(size_t(in.gcount()));
  a.contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
  // A cut at byte n of the object: this answer carries what lies before it.
  if (cut >= 0 && last >= cut) a.cutAfter = std::max(0LL, cut - first);
  return finish(range.empty() ? 200 : 206);
}

}  // namespace simstore
