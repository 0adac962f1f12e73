#include "EtfRules.h"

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
#include <Poco/URI.h>

#include <memory>
#include <mutex>

#include "GatewayText.h"
#include "UfxHelpers.h"

namespace ufxetf {

int etf_task_slot(int kind) {
  switch (kind) {
    case 16: case 17: return 6;
    case 23: return 22;  // the offset applications
    case 24: case 25: case 26: case 27: case 28: return -1;
    default: return ufx::task_slot(kind);  // the kinds both builds share
  }
}

const char* display_name(uint16_t language) {
  static const struct {
    uint16_t language;
    const char* name;
  } kNames[] = {{2052, "vurera"}, {1028, "dezodu"}, {1033, "Dozadiva"}};
  for (const auto& n : kNames)
    if (n.language == language) return n.name;
  return "Dozadiva";
}

std::string etf_money_type(std::string_view currency) {
  if (currency == "HKD") return "2";
  if (currency == "USD") return "1";
  return "0";
}

std::string format_position_key(std::string_view a, std::string_view b, std::string_view third,
                                std::string_view fourth, char flag5, char flag6) {
  return ufx::position_key_text('X', a, b, third, fourth, flag5, flag6).substr(2);
}

std::string address_in_page(std::string_view page) {
  size_t begin = 0;
  while (begin < page.size()) {
    size_t end = page.find('\n', begin);
    if (end == std::string_view::npos) end = page.size();
    const std::string_view line = page.substr(begin, end - begin);
    const size_t open = line.find("<code>");
    if (open != std::string_view::npos) {
      const size_t from = open + 6;
      const size_t close = line.find("</code>", from);
      if (close == std::string_view::npos) return std::string();
      return ufx::cut_gbk(line.substr(from, close - from), 20);
    }
    begin = end + 1;
  }
  return std::string();
}

namespace {

// Certificates are checked; a failed check is refused, never asked about.
Poco::Net::Context::Ptr CheckedContext() {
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

constexpr size_t kPageLimit = 64 * 1024;

}  // namespace

std::string fetch_public_address(const std::string& url) {
  if (url.empty()) return std::string();
  try {
    const Poco::URI uri(url);
    const std::string scheme = uri.getScheme();
    if (scheme != "http" && scheme != "https") return std::string();
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (scheme == "https")
      session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), CheckedContext());
    else
      session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    session->setTimeout(Poco::Timespan(3, 0));
    std::string path = uri.getPathAndQuery();
    if (path.empty()) path = "/";
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
    session->sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::istream& body = session->receiveResponse(response);
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) return std::string();
    std::string page(kPageLimit, '\0');
    body.read(page.data(), static_cast<std::streamsize>(page.size()));
    page.resize(static_cast<size_t>(body.gcount()));
    return address_in_page(page);
  } catch (const Poco::Exception&) {
    return std::string();
  } catch (const std::exception&) {
    return std::string();
  }
}

TerminalIdentity terminal_identity(const std::string& publicIpUrl, gateway::CNetInfo& adapters) {
  TerminalIdentity id;
  id.ip = fetch_public_address(publicIpUrl);
  for (const gateway::NetAdapterRecord* a = adapters.Collect(); a != nullptr; a = a->next) {
    if (a->loopback) continue;
    if (a->name[0] == 0) break;
    id.mac = gateway::field_text(a->hardware);
    if (id.ip.empty() && a->unicast != nullptr) id.ip = ufx::cut_gbk(gateway::field_text(a->unicast->address), 20);
    break;
  }
  return id;
}

}  // namespace ufxetf
