#!/usr/bin/python3
"""Song changes measured from the device's side, beside mpv as a yardstick.

  gapless_bench.py BUILD_DIR [--changes N]

A 3 s tone (440 Hz, stereo, 44.1 kHz) is cut in three at points off the
1024-frame grid and encoded as AAC-LC at 192 kbit/s by ffmpeg (edit list)
and by fdkaac (iTunSMPB). The three songs, repeated to give N song changes,
are played by `lumo-tool play` through SDL's disk driver and by
`mpv --gapless-audio=yes --ao=pcm`. For each: frames too many or too few
against the real total, the longest run of silence and the largest step
between neighbouring samples (a join that drops or repeats samples shows
a step far above the tone's own, ~1000). Then the CPU that lumo-tool spends
on the playlist against one song of the same length (the hand-over must
cost no more than playing on)."""
import argparse
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

CUTS = [0, 46000, 91000, 132300]  # frames; 3 s at 44.1 kHz


def run(argv, env=None):
    subprocess.run(argv, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def left_channel(raw):
    count = len(raw) // 4
    return struct.unpack("<%dh" % (2 * count), raw[: 4 * count])[0::2]


def measure(samples, expected):
    # The device's own silence before the first and after the last sample.
    start = 0
    while start < len(samples) and samples[start] == 0:
        start += 1
    end = len(samples)
    while end > start and samples[end - 1] == 0:
        end -= 1
    body = samples[start:end]
    longest = run_len = 0
    for s in body:
        run_len = run_len + 1 if abs(s) <= 4 else 0
        longest = max(longest, run_len)
    step = max((abs(body[i] - body[i - 1]) for i in range(1, len(body))), default=0)
    return len(body) - expected, longest, step


def cpu_of(argv, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run(argv, env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--changes", type=int, default=20)
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "lumo-tool", "lumo-tool")
    work = tempfile.mkdtemp(prefix="lumo-gapless-")
    try:
        src = os.path.join(work, "tone.wav")
        run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", src, "synth", "3.0", "sine", "440",
             "vol", "0.5"])
        encoders = {
            "ffmpeg (edit list)": lambda w, m: ["ffmpeg", "-y", "-i", w, "-c:a", "aac", "-b:a",
                                                "192k", m],
            "fdkaac (iTunSMPB)": lambda w, m: ["fdkaac", "-S", "-b", "192", "-o", m, w],
        }
        print("%d song changes, 3 s tone cut at %s frames" % (args.changes, CUTS[1:3]))
        print("%-20s %-8s %14s %14s %12s" % ("files", "player", "frames off", "longest hole",
                                             "largest step"))
        for name, command in encoders.items():
            songs = []
            for k in range(3):
                part = os.path.join(work, "part%d.wav" % k)
                run(["sox", src, part, "trim", "%ds" % CUTS[k], "%ds" % (CUTS[k + 1] - CUTS[k])])
                song = os.path.join(work, "%s%d.m4a" % (name[:3], k))
                run(command(part, song))
                songs.append(song)
            playlist = [songs[i % 3] for i in range(args.changes + 1)]
            expected = sum(CUTS[(i % 3) + 1] - CUTS[i % 3] for i in range(args.changes + 1))
            raw = os.path.join(work, "lumo.raw")
            env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
            run([tool, "play"] + playlist, env)
            with open(raw, "rb") as f:
                lumo = measure(left_channel(f.read()), expected)
            pcm = os.path.join(work, "mpv.wav")
            run(["mpv", "--no-config", "--no-video", "--gapless-audio=yes", "--ao=pcm",
                 "--ao-pcm-file=" + pcm, "--audio-format=s16", "--audio-samplerate=44100"]
                + playlist)
            with open(pcm, "rb") as f:
                mpv = measure(left_channel(f.read()[44:]), expected)
            for player, (off, hole, step) in (("lumo", lumo), ("mpv", mpv)):
                print("%-20s %-8s %14d %11.2f ms %12d" % (name, player, off, hole / 44.1, step))
        # CPU: the playlist of the last encoder against one song as long.
        whole = os.path.join(work, "whole.m4a")
        joined = os.path.join(work, "joined.wav")
        run(["sox"] + [src] * ((args.changes + 1) // 3) + [joined])
        run(["fdkaac", "-S", "-b", "192", "-o", whole, joined])
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.devnull)
        one = cpu_of([tool, "play", whole], env)
        many = cpu_of([tool, "play"] + playlist[: 3 * ((args.changes + 1) // 3)], env)
        print("CPU for %d s of audio: one song %.3f s, %d songs with hand-overs %.3f s" %
              (3 * ((args.changes + 1) // 3), one, 3 * ((args.changes + 1) // 3), many))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
