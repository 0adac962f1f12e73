// PlaySoundFile with real files in a temporary folder, played on SDL's dummy
// audio driver in CI (SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "platform/Sound.h"

namespace {

namespace fs = std::filesystem;

// Appends the value's bytes in host order, which matches WAV's little-endian fields on a
// little-endian machine.
void Put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A mono 16-bit PCM WAV of `samples` samples at 8 kHz.
std::string Wav(uint32_t samples) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, so 800 samples
  // give 36 + 1600 = 1636.
  Put32(out, 36 + samples * 2);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, 8000);
  // Bytes per second, 8000 samples of 2 bytes; it has to change together with the rate, the block
  // size and the bit depth around it.
  Put32(out, 16000);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, samples * 2);
  for (uint32_t i = 0; i < samples; ++i) Put16(out, static_cast<uint16_t>((i % 16) * 1000));
  return out;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("korvane-sound-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Joins the player thread, which first plays what is still queued. The next PlaySoundFile
    // starts a new thread, so tests can follow one another.
    platform::StopSound();
    fs::remove_all(folder);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path folder;
};

TEST_F(SoundTest, AWavFileIsPlayedAsynchronouslyOnTheAudioDevice) {
  const std::string path = Write("Blocked.wav", Wav(800));
  // The counter runs for the whole process, so the tests compare differences rather than totals.
  const int before = platform::SoundsPlayed();
  std::string why;
  ASSERT_TRUE(platform::PlaySoundFile(path, &why)) << why;
  // Queued while the first, 100 ms long (800 / 8000), may still be playing.
  ASSERT_TRUE(platform::PlaySoundFile(path, &why)) << why;
  platform::WaitSoundIdle();
  EXPECT_EQ(platform::SoundsPlayed(), before + 2);
}

TEST_F(SoundTest, FilesThatAreNoPlayableWavAreRefusedWithTheReason) {
  fs::create_directories(folder / "folder.wav");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {(folder / "missing.wav").string(), "no such file"},
      {(folder / "folder.wav").string(), "not a regular file"},
      {Write("text.wav", "this is not a sound"), "not a playable WAV"},
      {Write("empty.wav", Wav(0)), ""},
      {"", "no such file"},
  };
  const int before = platform::SoundsPlayed();
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(platform::PlaySoundFile(c.path, &why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
  // Refused files never reach the queue, so nothing is pending from them here.
  platform::WaitSoundIdle();
  EXPECT_EQ(platform::SoundsPlayed(), before);
}

}  // namespace
