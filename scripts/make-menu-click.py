#!/usr/bin/env python3
"""Writes assets/audio/menu_click.wav, the click of the menus' buttons.

A 60 ms burst of a falling tone with a fast decay: short enough that quick presses give
distinct clicks, soft enough not to tire. Deterministic: the same bytes on every run.

    scripts/make-menu-click.py            # writes the file under the repository's assets/
"""

import math
import pathlib
import struct
import wave

RATE = 22050
SECONDS = 0.06


def samples():
    count = int(RATE * SECONDS)
    phase = 0.0
    for i in range(count):
        t = i / RATE
        frequency = 1800.0 - 9000.0 * t  # falls from 1.8 kHz
        phase += 2.0 * math.pi * frequency / RATE
        envelope = math.exp(-t * 70.0) * min(1.0, i / 40.0)  # no crack at the start
        yield int(round(0.45 * 32767 * envelope * math.sin(phase)))


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "audio" / "menu_click.wav"
    out.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    print(out)


if __name__ == "__main__":
    main()
