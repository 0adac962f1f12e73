#!/usr/bin/python3
"""Writes the shipped short sounds, 16-bit mono PCM, by file name: the state
bar's alarm (three rising beeps) and the trade-event sounds StrategyHost does not ship."""
import os
import sys

# The tone and the file writer of the server's shared sounds.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "server",
                                "alerts", "config"))
from make_tone import RATE, tone, write  # noqa: E402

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
    write(path, samples)


if __name__ == "__main__":
    main(sys.argv[1])
