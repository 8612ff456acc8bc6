#!/usr/bin/env python3
"""Writes the alarm tones under resources/sound: one WAV file per alarm kind, with the names the
first-run wizard puts into Config.ini. Each kind rings three short beeps of its own pitch, so an
operator (and a test listening on the sound server) can tell the kinds apart. The "en" and
"zh_cn" folders hold every kind; "else", for the other languages, holds the one tone that the
wizard gives every kind there.

Usage: tools/gen_alarm_tones.py resources/sound
"""

import math
import os
import struct
import sys
import wave

RATE_HZ = 8000
BEEP_S = 0.2
GAP_S = 0.1
BEEPS = 3
FADE_S = 0.005
AMPLITUDE = 0.5

# File name -> pitch in Hz. Kept clear of 440 Hz, the test audio server's microphone tone.
TONES = {
    "alarm sensor.wav": 660,
    "motion detect.wav": 880,
    "video shelter.wav": 990,
    "video lost.wav": 550,
    "analyze.wav": 770,
    "face.wav": 1100,
    "human.wav": 1210,
    "diskfull.wav": 500,
    "disk error.wav": 600,
    "disconnect.wav": 1320,
}

FOLDERS = {
    "en": sorted(TONES),
    "zh_cn": sorted(TONES),
    "else": ["alarm sensor.wav"],
}


def samples(pitch_hz):
    beep = int(BEEP_S * RATE_HZ)
    gap = int(GAP_S * RATE_HZ)
    fade = int(FADE_S * RATE_HZ)
    out = []
    for index in range(BEEPS):
        for n in range(beep):
            envelope = min(1.0, n / fade, (beep - 1 - n) / fade)
            out.append(int(32767 * AMPLITUDE * envelope * math.sin(2 * math.pi * pitch_hz * n / RATE_HZ)))
        if index + 1 < BEEPS:
            out.extend([0] * gap)
    return out


def write_tone(path, pitch_hz):
    with wave.open(path, "wb") as tone:
        tone.setnchannels(1)
        tone.setsampwidth(2)
        tone.setframerate(RATE_HZ)
        tone.writeframes(b"".join(struct.pack("<h", value) for value in samples(pitch_hz)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for folder, names in FOLDERS.items():
        target = os.path.join(sys.argv[1], folder)
        os.makedirs(target, exist_ok=True)
        for name in names:
            write_tone(os.path.join(target, name), TONES[name])


if __name__ == "__main__":
    main()
