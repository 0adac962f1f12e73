// Source 0's addresses: the access provider's lists and addresses, the
// saved and black-listed ones, and the speed test that picks a server.
#include "VornSource.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "DelimitedText.h"
#include "FixedText.h"
#include "platform/Profile.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TQuoteAddr;

namespace {

// The key joins the company number and the site number, which the record keeps in ClientUser:
// company "0000" and site "7" give "0000_7". The address maps, both black lists and the saved
// selection are matched by this text, so a change of its form must be made wherever such a key is
// put together.
std::string AddrKey(const TQuoteAddr& a) {
  return FixedText(a.CompanyNo, sizeof a.CompanyNo) + "_" + FixedText(a.ClientUser, sizeof a.ClientUser);
}

// A field of a split line: its text without the quote that opens it.
std::string CsvField(const char* line, const int* offsets, int index) {
  // The text runs to the next NUL, so the split must have ended the field with one. One closing
  // quote is dropped as well; quotes inside the text stay.
  const char* f = line + offsets[index];
  if (*f == '"') ++f;
  std::string t(f);
  if (!t.empty() && t.back() == '"') t.pop_back();
  return t;
}

// Local-address lines: 0 CompanyName, 1 CompanyNo, 2 SiteName, 3 SiteAddrNo,
// 4 Ip, 5 Port, 6 LinkState; the first line of a key counts.
void OnLocalAddressLine(void* context, const char* line, const int* offsets, int count, int) {
  auto* table = static_cast<std::map<std::string, TQuoteAddr>*>(context);
  // Field 6 is read below, so a line with fewer than seven fields is skipped whole.
  if (count < 7) return;
  // Starting from zeros lets the capped copies below leave zeros behind a shorter text, which is
  // what FixedText and the comparisons rely on.
  TQuoteAddr a{};
  const std::string name = CsvField(line, offsets, 0), company = CsvField(line, offsets, 1),
                    siteName = CsvField(line, offsets, 2), site = CsvField(line, offsets, 3),
                    ip = CsvField(line, offsets, 4);
  std::memcpy(a.Reserved11, name.data(), std::min<std::size_t>(name.size(), 50));
  std::memcpy(a.CompanyNo, company.data(), std::min<std::size_t>(company.size(), 10));
  std::memcpy(a.Reserved83, siteName.data(), std::min<std::size_t>(siteName.size(), 50));
  std::memcpy(a.ClientUser, site.data(), std::min<std::size_t>(site.size(), 20));
  std::memcpy(a.Ip, ip.data(), std::min<std::size_t>(ip.size(), 50));
  const long port = std::strtol(CsvField(line, offsets, 5).c_str(), nullptr, 10);
  // Checked before the narrowing to 16 bits, where 65536 would turn into port 0. Text that is no
  // number reads as 0 and passes.
  if (port < 0 || port > 65535) return;
  a.Port = static_cast<std::uint16_t>(port);
  // The flag holds the number itself, not its digit: the text "1" is stored as the value 1, not as
  // the character '1'.
  a.ConnectFlag = static_cast<char>(std::strtol(CsvField(line, offsets, 6).c_str(), nullptr, 10));
  a.LinkType = 0;
  // emplace leaves an existing entry alone, which is how the first line of a key wins.
  table->emplace(AddrKey(a), a);
}

// Black-list lines: 0 CompanyNo, 1 SiteAddrNo.
void OnBlackLine(void* context, const char* line, const int* offsets, int count, int) {
  if (count < 2) return;
  // Cut to 10 and 20 characters like the address fields, so that an overlong entry still equals
  // the key AddrKey makes from a record.
  static_cast<std::set<std::string>*>(context)->insert(CsvField(line, offsets, 0).substr(0, 10) + "_" +
                                                       CsvField(line, offsets, 1).substr(0, 20));
}

// Probes a TCP connect within timeoutUs; the elapsed microseconds or -1.
long long ProbeConnect(const TQuoteAddr& a, long long timeoutUs) {
  const std::string ip = FixedText(a.Ip, sizeof a.Ip);
  // A colon occurs in numeric IPv6 addresses but not in IPv4 ones, so it decides the family.
  const bool v6 = ip.find(':') != std::string::npos;
  // Non-blocking, so that connect returns at once and the wait is bounded by poll instead of by
  // the system's own, much longer connect timeout.
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return -1;
  sockaddr_storage sa{};
  socklen_t len;
  if (v6) {
    auto* s = reinterpret_cast<sockaddr_in6*>(&sa);
    s->sin6_family = AF_INET6;
    s->sin6_port = htons(a.Port);
    if (::inet_pton(AF_INET6, ip.c_str(), &s->sin6_addr) != 1) {
      ::close(fd);
      return -1;  // not a numeric address: the zero address would reach this host
    }
    len = sizeof *s;
  } else {
    auto* s = reinterpret_cast<sockaddr_in*>(&sa);
    s->sin_family = AF_INET;
    s->sin_port = htons(a.Port);
    if (::inet_pton(AF_INET, ip.c_str(), &s->sin_addr) != 1) {
      ::close(fd);
      return -1;
    }
    len = sizeof *s;
  }
  // The result of connect is not looked at: on a non-blocking socket it normally reports "in
  // progress", and the real outcome is read from the socket after poll.
  const auto start = std::chrono::steady_clock::now();
  ::connect(fd, reinterpret_cast<sockaddr*>(&sa), len);
  long long elapsed = -1;
  pollfd p{fd, POLLOUT, 0};
  // poll counts in milliseconds, so the limit is rounded up and is at least 1: 1500 us waits up to
  // 2 ms. A limit rounded down to 0 would not wait for the handshake at all.
  const int timeoutMs = static_cast<int>(std::max<long long>(1, (timeoutUs + 999) / 1000));
  int err = 0;
  socklen_t el = sizeof err;
  // A refused connect also makes the socket writable, so POLLOUT alone proves nothing; SO_ERROR
  // must be 0 as well.
  if (::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLOUT) &&
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) == 0 && err == 0) {
    elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // Because the wait was rounded up, a connect may succeed after the limit in microseconds; it
    // counts as failed.
    if (elapsed > timeoutUs) elapsed = -1;
  }
  ::close(fd);
  return elapsed;
}

}  // namespace

// The order matters: the saved selection is looked up in the address maps, so the provider's lists
// must be in before SelectSavedAddresses runs. Without a provider, just the local address file can
// supply a quote address.
void TVornApi::LoadAccessData() {
  opened_ = true;
  if (access_ != nullptr) {
    LoadAccessAddresses(false);
    LoadAccessAddresses(true);
    LoadAccessLists();
    char company[11] = {};
    if (access_->GetQuoteCompany(company) > 0) std::memcpy(accessCompany_, company, 10);
  }
  SelectSavedAddresses();
  LoadBlackAddresses();
}

namespace {

// A list of the access provider: count / 256 + 1 page calls, each after the
// leading text of the last record of the one before; a page of fewer than
// one record ends it.
template <class Record, class Fetch, class KeyOf>
std::vector<Record> ReadAccessList(int count, Fetch fetch, KeyOf keyOf) {
  // A count of 600 allows three calls of 256 records. An exact 256 allows two, the second normally
  // finding nothing. A negative count is taken as 0 and still makes one call, so the records
  // returned decide, not the announced count.
  std::vector<Record> all;
  std::vector<Record> page(256);
  std::string from;
  for (int call = 0; call < std::max(count, 0) / 256 + 1; ++call) {
    // The fetch may report more than it was given room for; the cap keeps the insert and the
    // last-record lookup inside the page.
    const int n = std::min(fetch(from.c_str(), page.data(), 256, 1), 256);
    if (n < 1) break;
    all.insert(all.end(), page.begin(), page.begin() + n);
    // The next call continues after this key, so keyOf must return the field by which the provider
    // orders its list.
    from = keyOf(page[static_cast<std::size_t>(n) - 1]);
  }
  return all;
}

// An array cannot be a vector element; the struct wraps the fixed text so that codes can be paged
// like the other records.
struct CodeText {
  char text[korvane::kExcludedCodeSize];
};

}  // namespace

// Reads through access_ without a null check; LoadAccessData calls it after making sure there is a
// provider.
void TVornApi::LoadAccessLists() {
  AccessLists lists;
  korvane::IAccessGateway* a = access_;
  const auto codes = ReadAccessList<CodeText>(
      a->GetExcludedCodeCount(),
      [a](const char* from, CodeText* out, int n, int flag) { return a->GetExcludedCodes(from, out, n, flag); },
      [](const CodeText& c) { return FixedText(c.text, sizeof c.text); });
  for (const CodeText& c : codes) lists.excludedCodes.push_back(FixedText(c.text, sizeof c.text));
  lists.commodityMappings = ReadAccessList<korvane::TCommodityMapping>(
      a->GetCommodityMappingCount(),
      [a](const char* from, korvane::TCommodityMapping* out, int n, int flag) {
        return a->GetCommodityMappings(from, out, n, flag);
      },
      [](const korvane::TCommodityMapping& m) { return FixedText(m.SourceCommodityNo, sizeof m.SourceCommodityNo); });
  lists.strikeScales = ReadAccessList<korvane::TStrikeScale>(
      a->GetStrikeScaleCount(),
      [a](const char* from, korvane::TStrikeScale* out, int n, int flag) {
        return a->GetStrikeScales(from, out, n, flag);
      },
      [](const korvane::TStrikeScale& k) { return FixedText(k.CommodityNo, sizeof k.CommodityNo); });
  lists.rateLegs = ReadAccessList<korvane::TRateLeg>(
      a->GetRateLegCount(),
      [a](const char* from, korvane::TRateLeg* out, int n, int flag) { return a->GetRateLegs(from, out, n, flag); },
      [](const korvane::TRateLeg& r) { return FixedText(r.CommodityNo, sizeof r.CommodityNo); });
  quoteLog_.Format("Access lists: %zu excluded codes, %zu commodity mappings, %zu strike scales, %zu rate legs",
                   lists.excludedCodes.size(), lists.commodityMappings.size(), lists.strikeScales.size(),
                   lists.rateLegs.size());
  // The code maps take their lists before the move below, which leaves the local lists empty.
  codeMaps_.SetCommodityMappings(lists.commodityMappings);
  codeMaps_.SetStrikeScales(lists.strikeScales);
  codeMaps_.SetRateLegs(lists.rateLegs);
  accessLists_ = std::move(lists);
}

// Pages through the provider's quote or history addresses, starting from empty company and site
// texts and continuing after the last record of each page. The result replaces the former map as a
// whole, so an address the provider no longer lists disappears.
void TVornApi::LoadAccessAddresses(bool history) {
  const int count =
      history ? access_->GetHisQuoteAddrCount("", "") : access_->GetQuoteAddrCount("", "");
  std::vector<TQuoteAddr> page(256);
  char lastCompany[11] = {}, lastName[21] = {};
  // Filled without the lock, so the provider's calls do not hold up other users of the maps. A key
  // that comes twice keeps its first record.
  std::map<std::string, TQuoteAddr> found;
  for (int call = 0; call < count / 256 + 1; ++call) {
    const int n = history ? access_->GetHisQuoteAddrs(lastCompany, lastName, page.data(), 256, 1)
                          : access_->GetQuoteAddrs(lastCompany, lastName, page.data(), 256, 1);
    if (n < 1) break;
    for (int i = 0; i < std::min(n, 256); ++i) found.emplace(AddrKey(page[i]), page[i]);
    const TQuoteAddr& last = page[std::min(n, 256) - 1];
    // Ten of 11 and twenty of 21 bytes are overwritten, so the final zero of both texts stays.
    std::memcpy(lastCompany, last.CompanyNo, 10);
    std::memcpy(lastName, last.ClientUser, 20);
  }
  std::lock_guard<std::mutex> lock(addrMutex_);
  (history ? hisAddrs_ : quoteAddrs_) = std::move(found);
}

// Restores the two addresses chosen in an earlier run. The history one is just put in place; the
// quote one is also probed and sets the source mode: 1 for a reachable provider address, 2 for a
// local one, 0 when a local one is given up.
void TVornApi::SelectSavedAddresses() {
  const std::string file = folder_ + "/config/VornApi.QuoteAddr.pri";
  const std::string hisKey = platform::ProfileGetString(file, "SelectAddrHis", "CompanyNo", "").substr(0, 10) + "_" +
                             platform::ProfileGetString(file, "SelectAddrHis", "SiteAddrNo", "").substr(0, 20);
  const std::string company = platform::ProfileGetString(file, "SelectAddr", "CompanyNo", "").substr(0, 10);
  const std::string site = platform::ProfileGetString(file, "SelectAddr", "SiteAddrNo", "").substr(0, 20);
  // Stays empty for other companies, and localAddrs_ is then emptied with it.
  std::map<std::string, TQuoteAddr> local;
  if (company == "0000" || company == "0101")
    korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.LocalAddr.pri").c_str(), &local,
                               &OnLocalAddressLine, 7, 0);
  const std::string key = company + "_" + site;
  TQuoteAddr chosen{};
  bool haveQuote = false, isLocal = false;
  {
    std::lock_guard<std::mutex> lock(addrMutex_);
    // Stored before the probes below, because TryAddress refuses an address that is in none of the
    // maps. The local copy serves the loop over the other sites, which must not hold addrMutex_
    // while TryAddress takes it.
    localAddrs_ = local;
    auto h = hisAddrs_.find(hisKey);
    if (h != hisAddrs_.end()) {
      // userMutex_ is taken inside addrMutex_ here; code that needs both must keep this order or
      // risk a deadlock.
      std::lock_guard<std::mutex> userLock(userMutex_);
      links_[kHistory].selected = h->second;
    }
    // A local address wins over a provider address with the same key.
    auto l = localAddrs_.find(key);
    if (l != localAddrs_.end()) {
      chosen = l->second;
      haveQuote = isLocal = true;
    } else {
      auto q = quoteAddrs_.find(key);
      if (q != quoteAddrs_.end()) {
        chosen = q->second;
        haveQuote = true;
      }
    }
  }
  if (!haveQuote) return;
  if (!isLocal) {
    {
      // The user's choice is kept even if the probe below fails; a failure just leaves the source
      // mode and the current address as they were.
      std::lock_guard<std::mutex> userLock(userMutex_);
      links_[kQuote].selected = chosen;
    }
    if (TryAddress(chosen)) sourceMode_ = 1;
    return;
  }
  sourceMode_ = 2;
  bool stands = TryAddress(chosen);
  if (!stands) {
    // Another site of the same company, in key order.
    for (const auto& [k, a] : local) {
      if (k == key || std::strncmp(a.CompanyNo, chosen.CompanyNo, sizeof a.CompanyNo) != 0) continue;
      if (TryAddress(a)) {
        chosen = a;
        stands = true;
        break;
      }
    }
  }
  // When no site answers, company 0101 keeps its saved address and mode 2 all the same, while 0000
  // drops the selection and goes back to mode 0.
  if (!stands && company.rfind("0101", 0) != 0) {
    sourceMode_ = 0;
    std::lock_guard<std::mutex> userLock(userMutex_);
    links_[kQuote].selected = TQuoteAddr{};
    return;
  }
  {
    std::lock_guard<std::mutex> userLock(userMutex_);
    links_[kQuote].selected = chosen;
  }
  // After a successful probe this repeats what TryAddress did; it counts for company 0101 with no
  // site answering, where nothing has set the current address yet.
  MakeCurrent(chosen);
}

// Writes the company and site numbers under which SelectSavedAddresses looks the addresses up
// again. Host and port are not saved; they come from the lists of the next run.
void TVornApi::SaveSelectedAddresses() {
  const std::string file = folder_ + "/config/VornApi.QuoteAddr.pri";
  TQuoteAddr q, h;
  {
    // Copied out so that the file writes run without the lock.
    std::lock_guard<std::mutex> lock(userMutex_);
    q = links_[kQuote].selected;
    h = links_[kHistory].selected;
  }
  platform::ProfileWriteString(file, "SelectAddr", "CompanyNo", FixedText(q.CompanyNo, 10).c_str());
  platform::ProfileWriteString(file, "SelectAddr", "SiteAddrNo", FixedText(q.ClientUser, 20).c_str());
  platform::ProfileWriteString(file, "SelectAddrHis", "CompanyNo", FixedText(h.CompanyNo, 10).c_str());
  platform::ProfileWriteString(file, "SelectAddrHis", "SiteAddrNo", FixedText(h.ClientUser, 20).c_str());
}

void TVornApi::LoadBlackAddresses() {
  std::set<std::string> black, blackHis;
  korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.BlackAddr.pri").c_str(), &black, &OnBlackLine, 2, 0);
  korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.BlackAddrHis.pri").c_str(), &blackHis,
                             &OnBlackLine, 2, 0);
  // The files are read before the lock is taken; the swap replaces both sets together, so a reader
  // sees them from the same load.
  std::lock_guard<std::mutex> lock(addrMutex_);
  blackAddrs_.swap(black);
  blackHisAddrs_.swap(blackHis);
}

bool TVornApi::IsKnownAddress(const TQuoteAddr& a) {
  const std::string key = AddrKey(a);
  std::lock_guard<std::mutex> lock(addrMutex_);
  // A history address counts in the history list alone; any other link type may be in the
  // provider's or the local list.
  if (a.LinkType == 'H') return hisAddrs_.count(key) != 0;
  return quoteAddrs_.count(key) != 0 || localAddrs_.count(key) != 0;
}

void TVornApi::MakeCurrent(const TQuoteAddr& a) {
  std::lock_guard<std::mutex> lock(userMutex_);
  // The link type picks the link to change, so it must be right before the call: 'H' the history
  // link, any other value the quote link.
  TQuoteAddr& cur = links_[a.LinkType == 'H' ? kHistory : kQuote].current;
  // Copied field by field: members not named here, Password among them, keep what the current
  // address held.
  std::memcpy(cur.Ip, a.Ip, sizeof cur.Ip);
  cur.Port = a.Port;
  cur.LinkType = a.LinkType;
  std::memcpy(cur.Reserved11, a.Reserved11, sizeof cur.Reserved11);
  std::memcpy(cur.CompanyNo, a.CompanyNo, sizeof cur.CompanyNo);
  std::memcpy(cur.Reserved83, a.Reserved83, sizeof cur.Reserved83);
  std::memcpy(cur.ClientUser, a.ClientUser, sizeof cur.ClientUser);
  cur.SiteText[0] = 0;
}

// Makes a listed address current if it accepts a connect within one second, and changes nothing
// otherwise. It takes addrMutex_ and then userMutex_ by itself, so the caller may hold neither.
bool TVornApi::TryAddress(const TQuoteAddr& a) {
  if (!IsKnownAddress(a)) return false;
  if (ProbeConnect(a, 1000000) < 0) return false;
  MakeCurrent(a);
  return true;
}

// Returns the index of the quickest address, -1 if none answers. Each probe gets the best time so
// far as its limit, so slow servers are cut off early. With a stop limit of 10000 and answers of
// 40000, a failure and 8000, the limits are 999999, 40000 and 40000; index 2 wins and the rest is
// not probed.
int FastestAddress(std::size_t count, long long stopUs,
                   const std::function<long long(std::size_t, long long)>& probe,
                   const std::function<void(std::size_t, long long, long long)>& report) {
  long long best = 999999;
  int winner = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const long long timeout = best;
    const long long us = probe(i, timeout);
    report(i, us, timeout);
    if (us < 0) continue;
    // The first answer is taken whatever its time, so a probe that returns 999999 or more still
    // yields a winner.
    if (us < best || winner < 0) {
      best = us;
      winner = static_cast<int>(i);
    }
    if (best < stopUs) break;
  }
  return winner;
}

bool TVornApi::TestAddresses(bool history) {
  std::vector<TQuoteAddr> list;
  {
    // The candidates are copied, as the probes may take up to about a second each and must not run
    // under the lock.
    std::lock_guard<std::mutex> lock(addrMutex_);
    for (const auto& [key, a] : history ? hisAddrs_ : quoteAddrs_)
      if ((history ? blackHisAddrs_ : blackAddrs_).count(key) == 0) list.push_back(a);
  }
  // A random order: no server gets every client first.
  std::mt19937 random(static_cast<std::uint32_t>(history ? std::time(nullptr) : ::clock()));
  std::shuffle(list.begin(), list.end(), random);
  QuoteLog& log = history ? hisLog_ : quoteLog_;
  // Good enough is below 15 ms for history servers and below 10 ms for quote servers. The search
  // ends at the first such address, which is why the shuffled order spreads the clients.
  const int winner = FastestAddress(
      list.size(), history ? 15000 : 10000,
      [&](std::size_t i, long long timeout) { return ProbeConnect(list[i], timeout); },
      [&](std::size_t i, long long us, long long timeout) {
        const TQuoteAddr& a = list[i];
        const std::string site = FixedText(a.ClientUser, sizeof a.ClientUser), ip = FixedText(a.Ip, sizeof a.Ip);
        if (us >= 0)
          log.Format(history ? "Test hisquote addr(%s %s:%d %lld)" : "Test quoteaddr(%s %s:%d %lld)", site.c_str(),
                     ip.c_str(), a.Port, us / 1000);
        else if (history)
          log.Format("Test hisquote addr(%s %s:%d failed)", site.c_str(), ip.c_str(), a.Port);
        else
          log.Format("Test quoteaddr(%s %s:%d failed>%lldms)", site.c_str(), ip.c_str(), a.Port, timeout / 1000);
      });
  // Also the result for an empty list, for instance when every address is black-listed; the
  // current address then stays.
  if (winner < 0) return false;
  TQuoteAddr current = list[static_cast<std::size_t>(winner)];
  // MakeCurrent goes by the link type, so a quote winner marked 'H' is turned into 'Q'; it would
  // overwrite the history link's address otherwise.
  current.LinkType = history ? 'H' : current.LinkType == 'H' ? 'Q' : current.LinkType;
  MakeCurrent(current);
  return true;
}

// Takes the user's choice of server, saves it and reopens the link concerned. The result is -1 for
// a quote address that is already selected, and 0 otherwise, a null address included.
std::int32_t TVornApi::SetQuoteAddr(const TQuoteAddr* addr) {
  if (addr == nullptr) return 0;
  // Host and port count too: a site that moved to another address under the same key is a new
  // choice.
  auto same = [](const TQuoteAddr& a, const TQuoteAddr& b) {
    return AddrKey(a) == AddrKey(b) && std::strncmp(a.Ip, b.Ip, sizeof a.Ip) == 0 && a.Port == b.Port;
  };
  if (addr->LinkType == 'H') {
    {
      std::lock_guard<std::mutex> lock(userMutex_);
      TQuoteAddr& sel = links_[kHistory].selected;
      if (same(sel, *addr)) return 0;
      sel = *addr;
      // The password is not kept with the selection.
      Wipe(sel.Password, sizeof sel.Password);
    }
    // Outside the block above, because SaveSelectedAddresses takes userMutex_ itself and a
    // std::mutex must not be locked twice by one thread.
    SaveSelectedAddresses();
    LoadBlackAddresses();
    links_[kHistory].client->Disconnect(2);
    Reconnect();
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    if (same(links_[kQuote].selected, *addr)) return -1;
    links_[kQuote].selected = *addr;
    Wipe(links_[kQuote].selected.Password, sizeof links_[kQuote].selected.Password);
  }
  const std::string company = FixedText(addr->CompanyNo, sizeof addr->CompanyNo);
  const bool subordinate = company.rfind("0000", 0) == 0 || company.rfind("0101", 0) == 0;
  // Closed before the mode changes, so a subordinate source of the former company does not run on
  // beside the new choice.
  CloseSubordinateSource();
  sourceMode_ = subordinate ? 2 : 1;
  SaveSelectedAddresses();
  LoadBlackAddresses();
  if (subordinate) {
    // The subordinate source of the company takes the quotes from the
    // stored address; the own quote link closes, the history link stays.
    TQuoteAddr stored = *addr;
    stored.LinkType = 0;
    // The subordinate source is opened after this, so the current address is already the new one
    // by then.
    MakeCurrent(stored);
    if (links_[kQuote].client->IsConnected()) links_[kQuote].client->Disconnect(2);
    OpenSubordinateSource();
    return 0;
  }
  links_[kQuote].client->Disconnect(2);
  Reconnect();
  return 0;
}

// OpenSubordinateSource and CloseSubordinateSource: VornHistory.cpp.

}  // namespace marketfeed
