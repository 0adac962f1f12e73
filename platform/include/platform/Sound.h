// Sound files played the way the system's PlaySound does it asynchronously:
// the call decodes the WAV file and returns at once; one player thread plays
// the queued sounds in turn on SDL2 audio. Without an audio device nothing
// is heard and nothing fails. Files are decoded by SDL only.
#pragma once
#include <string>

namespace platform {

// Queues the WAV file at `path` (the file system's bytes, used as given).
// False, with the reason in *why, when the file is missing, not a regular
// file or not a WAV SDL can decode; nothing is queued then.
bool PlaySoundFile(const std::string& path, std::string* why = nullptr);

// Waits until every queued sound has been played (or dropped for want of a
// device). For orderly shut-down and tests.
void WaitSoundIdle();

// Ends the player thread after the queued sounds; a later PlaySoundFile
// starts it again.
void StopSound();

// Sounds handed to an audio device since the process started.
int SoundsPlayed();

}  // namespace platform
