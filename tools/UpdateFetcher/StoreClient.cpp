#include "StoreClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/AcceptCertificateHandler.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/StreamCopier.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <mutex>

#include "StoreSigner.h"

namespace updatefetcher {
namespace {

constexpr int kTimeoutMs = 120000;

bool ParsePort(const std::string& text, std::uint16_t* port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + unsigned(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  *port = std::uint16_t(value);
  return true;
}

// A failed verification is refused, never asked about on the console.
Poco::Net::Context::Ptr StrictContext() {
  static std::once_flag once;
  static Poco::Net::Context::Ptr context;
  std::call_once(once, [] {
    Poco::Net::initializeSSL();
    context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_STRICT, 9,
                                     true);
    Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> reject = new Poco::Net::RejectCertificateHandler(false);
    Poco::Net::SSLManager::instance().initializeClient(nullptr, reject, context);
  });
  return context;
}

}  // namespace

bool ParseEndpoint(const std::string& text, StoreEndpoint* out, std::string* why) {
  StoreEndpoint e;
  std::string rest;
  if (text.rfind("http://", 0) == 0) {
    rest = text.substr(7);
  } else if (text.rfind("https://", 0) == 0) {
    e.https = true;
    rest = text.substr(8);
  } else {
    *why = "the endpoint is neither http:// nor https://";
    return false;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) {
      *why = "an unclosed [ in the endpoint";
      return false;
    }
    e.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        *why = "text after the endpoint's host";
        return false;
      }
      port = after.substr(1);
    }
  } else {
    const size_t colon = rest.find(':');
    e.host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
  }
  for (char c : e.host) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) {
      *why = "the endpoint's host holds characters a host name does not";
      return false;
    }
  }
  if (e.host.empty()) {
    *why = "the endpoint names no host";
    return false;
  }
  e.port = e.https ? 443 : 80;
  if (!port.empty() && !ParsePort(port, &e.port)) {
    *why = "the endpoint's port is not a port number";
    return false;
  }
  if (!e.https && e.host != "127.0.0.1" && e.host != "::1") {
    *why = "plain HTTP is used only to 127.0.0.1 or [::1]";
    return false;
  }
  *out = e;
  return true;
}

StoreClient::StoreClient(const std::string& endpoint, StoreAccount account) : account_(std::move(account)) {
  usable_ = ParseEndpoint(endpoint, &endpoint_, &why_);
  if (usable_ && (account_.accessId == nullptr || account_.accessKey == nullptr || account_.accessId->empty() ||
                  account_.accessKey->empty())) {
    usable_ = false;
    why_ = "the store's access id or key is not set";
  }
}

int StoreClient::Head(const std::string& key, long long* size, StoreResult* result) {
  return Request(Poco::Net::HTTPRequest::HTTP_HEAD, key, "", nullptr, size, result);
}

bool StoreClient::GetRange(const std::string& key, long long first, long long last, std::string* body,
                           StoreResult* result) {
  const std::string range = "bytes=" + std::to_string(first) + "-" + std::to_string(last);
  body->clear();
  const int status = Request(Poco::Net::HTTPRequest::HTTP_GET, key, range, body, nullptr, result);
  if (status != 206) return false;
  if (static_cast<long long>(body->size()) != last - first + 1) {
    result->code = "short";
    result->message = "the answer held " + std::to_string(body->size()) + " of " + std::to_string(last - first + 1) +
                      " bytes";
    return false;
  }
  return true;
}

int StoreClient::Request(const std::string& method, const std::string& key, const std::string& range,
                         std::string* body, long long* size, StoreResult* result) {
  *result = StoreResult{};
  if (!usable_) {
    result->code = "network";
    result->message = why_;
    return 0;
  }
  const std::string path = "/" + EncodeKey(account_.bucket) + "/" + EncodeKey(key);
  const std::string date = StoreDate(std::time(nullptr));
  try {
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (endpoint_.https)
      session = std::make_unique<Poco::Net::HTTPSClientSession>(endpoint_.host, endpoint_.port, StrictContext());
    else
      session = std::make_unique<Poco::Net::HTTPClientSession>(endpoint_.host, endpoint_.port);
    session->setTimeout(Poco::Timespan(Poco::Timespan::TimeDiff(kTimeoutMs) * 1000));
    Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    request.setHost(endpoint_.host, endpoint_.port);
    if (!range.empty()) request.set("Range", range);
    request.set("X-Korvane-Date", date);
    request.set("Authorization", SignRequest(*account_.accessId, *account_.accessKey, method, path, range, date,
                                             account_.region));
    session->sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    result->status = int(response.getStatus());
    result->code = std::to_string(result->status);
    result->message = response.getReason();
    result->requestId = response.get("X-Request-Id", "");
    if (size != nullptr && result->status == 200) *size = response.getContentLength64();
    if (body != nullptr && result->status == 206) {
      // Never more than the range asked for.
      const long long want = 1 + [&] {
        const size_t dash = range.find('-');
        return std::stoll(range.substr(dash + 1)) - std::stoll(range.substr(6, dash - 6));
      }();
      char buf[16384];
      while (in && static_cast<long long>(body->size()) < want) {
        in.read(buf, std::streamsize(std::min<long long>(sizeof buf, want - static_cast<long long>(body->size()))));
        body->append(buf, size_t(in.gcount()));
      }
    }
    return result->status;
  } catch (const Poco::Exception& e) {
    result->code = "network";
    result->message = e.displayText();
  } catch (const std::exception& e) {
    result->code = "network";
    result->message = e.what();
  }
  result->status = 0;
  return 0;
}

}  // namespace updatefetcher
