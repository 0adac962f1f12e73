#!/usr/bin/python3
"""Writes the shipped short sounds, 16-bit mono PCM, by file name: the state
bar's alarm (three rising beeps) and the trade-event sounds StrategyHost does not ship."""
import os
import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.4):
    n = int(RATE * seconds)
    for i in range(n):
        fade = min(1.0, i / 200.0, (n - i) / 200.0)
        yield int(32767 * volume * fade * math.sin(2 * math.pi * freq * i / RATE))


# Each sound: (frequency, seconds) notes; 0 Hz is a pause.
PATTERNS = {
    "Alarm.wav": [(740, 0.1), (0, 0.06), (880, 0.1), (0, 0.06), (1046, 0.18)],
    "Ready.wav": [(660, 0.08)],
    "Part.wav": [(784, 0.07), (0, 0.04), (784, 0.07)],
    "Fail.wav": [(330, 0.12), (0, 0.04), (262, 0.2)],
    "TradeDisConn.wav": [(440, 0.1), (0, 0.05), (349, 0.1), (0, 0.05), (262, 0.2)],
    "ServerMsg.wav": [(1046, 0.06), (0, 0.03), (1318, 0.1)],
}


def main(path):
    samples = []
    for freq, seconds in PATTERNS[os.path.basename(path)]:
        samples += list(tone(freq, seconds)) if freq else [0] * int(RATE * seconds)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main(sys.argv[1])
