#!/usr/bin/python3
"""Writes the state bar's alarm sound: three short rising beeps, 16-bit mono PCM."""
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


def main(path):
    gap = [0] * int(RATE * 0.06)
    samples = list(tone(740, 0.1)) + gap + list(tone(880, 0.1)) + gap + list(tone(1046, 0.18))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main(sys.argv[1])
