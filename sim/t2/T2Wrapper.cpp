// The Hundsun T2 SDK wrapper stand-in: a connection is one session of kind
// T2Quote with simfront over the stand-ins' wire; every callback of a
// connection comes on its own link thread. A closed connection stays
// closed (the caller makes a new one).
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "FrontLink.h"
#include "T2Pack.h"

#define T2_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Config final : public CWrapperConfigInterface {
 public:
  void SetString(const char* section, const char* key, const char* value) override {
    values_[std::string(section ? section : "") + "/" + (key ? key : "")] = value ? value : "";
  }
  const char* GetString(const char* section, const char* key, const char* defaultValue) override {
    auto it = values_.find(std::string(section ? section : "") + "/" + (key ? key : ""));
    return it == values_.end() ? defaultValue : it->second.c_str();
  }
  void Release() override { delete this; }

 private:
  std::map<std::string, std::string> values_;
};

class Connection final : public CWrapperConnectionInterface {
 public:
  explicit Connection(CWrapperConfigInterface* config)
      : servers_(config ? config->GetString("t2sdk", "servers", "") : ""),
        link_(sim::SessionKind::T2Quote, "t2sdkWrapper", "") {}

  int Create(CWrapperCallbackInterface* callback) override {
    callback_ = callback;
    return 0;
  }

  int Connect(int timeoutMs) override {
    if (servers_.empty() || servers_.find(':') == std::string::npos) return lastError_ = -2;
    link_.AddFront("tcp://" + servers_);
    link_.Start({[this] {
                   {
                     std::lock_guard<std::mutex> g(mutex_);
                     if (closed_) return;
                     registered_ = true;
                   }
                   cv_.notify_all();
                   if (callback_ != nullptr) callback_->OnRegister(this);
                 },
                 [this](int) {
                   bool was;
                   {
                     std::lock_guard<std::mutex> g(mutex_);
                     was = registered_ && !closed_;
                     registered_ = false;
                     closed_ = true;
                   }
                   cv_.notify_all();
                   // The link may greet the front again by itself; this
                   // connection stays closed and ignores it.
                   if (was && callback_ != nullptr) callback_->OnClose(this);
                 },
                 [this](const sim::Frame& f) {
                   sim::T2Record r;
                   if (f.msg != sim::Msg::T2Message || !f.RecordAs(&r) || callback_ == nullptr) return;
                   simt2::BizMessage message(r);
                   callback_->OnReceivedBizMsg(this, 0, &message);
                 }});
    std::unique_lock<std::mutex> g(mutex_);
    if (cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return registered_ || closed_; }) && registered_)
      return 0;
    closed_ = true;
    g.unlock();
    link_.Stop();
    return lastError_ = -1;
  }

  int Close() override {
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (closed_) return 0;
      closed_ = true;
    }
    link_.Stop();
    return 0;
  }

  const char* GetErrorMsg(int code) override {
    return code == -1 ? "connect timeout" : code == -2 ? "no server configured" : "";
  }

  int SendBizMsg(CWrapperBizMessageInterface* message, int) override {
    auto* m = dynamic_cast<simt2::BizMessage*>(message);
    if (m == nullptr) return -3;
    auto record = std::make_unique<sim::T2Record>();
    if (!m->ToRecord(record.get())) return -4;
    return link_.Send(sim::Msg::T2Message, 0, record.get(), sizeof *record) == 0 ? ++handle_ : -5;
  }

  int GetLastError() override { return lastError_; }

  void Release() override {
    if (link_.OnLinkThread()) {
      link_.Stop([this] { delete this; });
    } else {
      link_.Stop();
      delete this;
    }
  }

 private:
  std::string servers_;
  sim::FrontLink link_;
  CWrapperCallbackInterface* callback_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool registered_ = false;
  bool closed_ = false;
  int lastError_ = 0;
  int handle_ = 0;
};

}  // namespace

T2_EXPORT CWrapperConfigInterface* NewWrapperConfig() { return new Config; }
T2_EXPORT CWrapperConnectionInterface* NewWrapperConnection(CWrapperConfigInterface* config) {
  return new Connection(config);
}
T2_EXPORT CWrapperPackerInterface* NewWrapperPacker(int) { return new simt2::Packer; }
T2_EXPORT CWrapperUnPackerInterface* NewWrapperUnPacker(const void* buffer, int length) {
  std::vector<simt2::Dataset> sets;
  if (buffer == nullptr || length <= 0 ||
      !simt2::Unpack(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(length), &sets))
    return nullptr;
  return new simt2::UnPacker(std::move(sets));
}
T2_EXPORT CWrapperBizMessageInterface* NewWrapperBizMessage() { return new simt2::BizMessage; }
