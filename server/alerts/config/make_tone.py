#!/usr/bin/python3
"""Writes the shipped alert sound: a short two-tone chime, 16-bit mono PCM."""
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


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main(path):
    write(path, list(tone(880, 0.12)) + [0] * int(RATE * 0.04) + list(tone(660, 0.16)))


if __name__ == "__main__":
    main(sys.argv[1])
