// One player thread takes decoded sounds from a queue and plays each on its
// own SDL audio device, opened in the sound's format and closed when it has
// drained. The audio subsystem is started on that thread, on first use.
#include "platform/Sound.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct DecodedSound {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  ~DecodedSound() {
    if (data != nullptr) SDL_FreeWAV(data);
  }
};

class Player {
 public:
  ~Player() { Stop(); }

  void Queue(std::unique_ptr<DecodedSound> sound) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(sound));
    ++pending_;
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] { return pending_ == 0; });
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      wake_.notify_all();
      thread = std::move(thread_);
    }
    if (thread.joinable()) thread.join();
  }

  int played() const { return played_.load(); }

 private:
  void Run() {
    const bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    for (;;) {
      std::unique_ptr<DecodedSound> sound;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) break;
        sound = std::move(queue_.front());
        queue_.pop_front();
      }
      if (audio) Play(*sound);
      sound.reset();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) idle_.notify_all();
    }
    if (audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_TLSCleanup();  // SDL's per-thread data of this thread, which SDL did not start
  }

  // Plays one sound to its end; a sound no device takes is dropped.
  void Play(const DecodedSound& sound) {
    SDL_AudioSpec wanted = sound.spec;
    wanted.callback = nullptr;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) return;
    if (SDL_QueueAudio(device, sound.data, sound.length) == 0) {
      ++played_;
      SDL_PauseAudioDevice(device, 0);
      const int bytesPerSecond =
          std::max(1, sound.spec.freq * sound.spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(sound.spec.format)) / 8);
      const auto deadline = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(int64_t{sound.length} * 1000 / bytesPerSecond + 2000);
      while (SDL_GetQueuedAudioSize(device) > 0 && std::chrono::steady_clock::now() < deadline) {
        SDL_Delay(10);  // the device drains at playback speed
      }
    }
    SDL_CloseAudioDevice(device);
  }

  std::mutex mutex_;  // guards queue_, pending_, stop_ and thread_
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<DecodedSound>> queue_;
  int pending_ = 0;
  bool stop_ = false;
  std::thread thread_;
  std::atomic<int> played_{0};
};

Player& ThePlayer() {
  static Player player;
  return player;
}

bool Fail(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

}  // namespace

bool PlaySoundFile(const std::string& path, std::string* why) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return Fail(why, "no such file");
  if (!S_ISREG(info.st_mode)) return Fail(why, "not a regular file");
  auto sound = std::make_unique<DecodedSound>();
  if (SDL_LoadWAV(path.c_str(), &sound->spec, &sound->data, &sound->length) == nullptr) {
    const std::string error = SDL_GetError();
    SDL_ClearError();
    return Fail(why, "not a playable WAV file (" + error + ")");
  }
  if (sound->length == 0) return Fail(why, "the WAV file holds no samples");
  ThePlayer().Queue(std::move(sound));
  return true;
}

void WaitSoundIdle() { ThePlayer().WaitIdle(); }

void StopSound() { ThePlayer().Stop(); }

int SoundsPlayed() { return ThePlayer().played(); }

}  // namespace platform

// SDL's audio start opens libdbus, which keeps its read buffer, allocated once
// per process, where no pointer reaches it any more. The leak checker of
// sanitizer builds is told so here, with the same list the drawing layer
// gives (a program that links both takes either definition). Weak: a
// program's own definition takes precedence.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
