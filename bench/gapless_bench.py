#!/usr/bin/python3
"""Song changes measured from the device's side, beside mpv as a yardstick.

  gapless_bench.py BUILD_DIR [--changes N] [--no-split-tone]

A 3 s tone (440 Hz, stereo, 44.1 kHz) is cut in three at points off the
1024-frame grid and encoded as AAC-LC at 192 kbit/s by ffmpeg (edit list)
and by fdkaac (iTunSMPB). The three songs, repeated to give N song changes,
are played by `lumo-tool play` through SDL's disk driver and by
`mpv --gapless-audio=yes --ao=pcm`. For each: frames too many or too few
against the real total, the longest run of silence and the largest step
between neighbouring samples (a join that drops or repeats samples shows
a step far above the tone's own, ~1000). Then the CPU that lumo-tool spends
on the playlist against one song of the same length (the hand-over must
cost no more than playing on).

Then a 9 s tone cut at frames 137,742 and 273,865 (off the 1024 grid and
off whole milliseconds, so that ffmpeg's edit list in 1/1000 s rounds both
ends) is encoded by ffmpeg (128 and 256 kbit/s, 44.1 and 48 kHz) and by
fdkaac (LC, HE, HE v2) and played once in a row by each player: frames off
against the tone and the largest step within 64 frames of either join,
beside the tone's own largest step."""
import argparse
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

CUTS = [0, 46000, 91000, 132300]  # frames; 3 s at 44.1 kHz
SPLIT_CUTS = [137742, 273865]  # frames of the 9 s tone
SPLIT_ENCODERS = [  # name, rate, encoder and its options
    ("ffmpeg 128k", 44100, ["ffmpeg", "-c:a", "aac", "-b:a", "128k"]),
    ("ffmpeg 256k", 44100, ["ffmpeg", "-c:a", "aac", "-b:a", "256k"]),
    ("ffmpeg 128k", 48000, ["ffmpeg", "-c:a", "aac", "-b:a", "128k"]),
    ("ffmpeg 256k", 48000, ["ffmpeg", "-c:a", "aac", "-b:a", "256k"]),
    ("fdkaac LC", 44100, ["fdkaac", "-p", "2", "-b", "128"]),
    ("fdkaac HE", 44100, ["fdkaac", "-p", "5", "-b", "64"]),
    ("fdkaac HE v2", 48000, ["fdkaac", "-p", "29", "-b", "32"]),
]


def encode_command(encoder, wav, m4a):
    if encoder[0] == "ffmpeg":
        return ["ffmpeg", "-y", "-i", wav] + encoder[1:] + [m4a]
    return ["fdkaac", "-S"] + encoder[1:] + ["-o", m4a, wav]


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


def split_measure(samples, total, cuts, tone_step):
    """Frames off and the largest step within 64 frames of each join."""
    start = 0
    while start < len(samples) and samples[start] == 0:
        start += 1
    # The tone's own first sample is 0 and its second near a full step: a
    # first sound as large as that is the second.
    if start > 0 and start < len(samples) and abs(samples[start]) > tone_step // 2:
        start -= 1
    end = len(samples)
    while end > start and samples[end - 1] == 0:
        end -= 1
    body = samples[start:end]
    steps = [max(abs(body[i] - body[i - 1]) for i in range(max(c - 64, 1), min(c + 64, len(body))))
             for c in cuts]
    return len(body) - total, steps


def split_tone(tool, work):
    print("9 s tone cut at %s frames, played once in a row" % SPLIT_CUTS)
    print("%-14s %6s %-6s %11s %13s %11s" % ("files", "rate", "player", "frames off",
                                             "join steps", "tone step"))
    for name, rate, encoder in SPLIT_ENCODERS:
        total = 9 * rate
        src = os.path.join(work, "split%d.wav" % rate)
        run(["sox", "-n", "-r", str(rate), "-c", "2", "-b", "16", src, "synth", "9.0", "sine",
             "440", "vol", "0.5"])
        with open(src, "rb") as f:
            tone = left_channel(f.read()[44:])
        tone_step = max(abs(tone[i] - tone[i - 1]) for i in range(1, len(tone)))
        bounds = [0] + SPLIT_CUTS + [total]
        songs = []
        for k in range(3):
            part = os.path.join(work, "split-part%d.wav" % k)
            length = bounds[k + 1] - bounds[k]
            run(["sox", src, part, "trim", "%ds" % bounds[k], "%ds" % length])
            song = os.path.join(work, "split%d.m4a" % k)
            run(encode_command(encoder, part, song))
            songs.append(song)
        raw = os.path.join(work, "lumo.raw")
        run([tool, "play"] + songs, dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw))
        with open(raw, "rb") as f:
            lumo = left_channel(f.read())
        results = [("lumo", split_measure(lumo, total, SPLIT_CUTS, tone_step))]
        pcm = os.path.join(work, "mpv.wav")
        run(["mpv", "--no-config", "--no-video", "--gapless-audio=yes", "--ao=pcm",
             "--ao-pcm-file=" + pcm, "--audio-format=s16", "--audio-samplerate=%d" % rate] + songs)
        with open(pcm, "rb") as f:
            mpv = left_channel(f.read()[44:])
        results.append(("mpv", split_measure(mpv, total, SPLIT_CUTS, tone_step)))
        for player, (off, steps) in results:
            print("%-14s %6d %-6s %11d %13s %11d" % (name, rate, player, off,
                                                    ",".join(str(x) for x in steps), tone_step))


def cpu_of(argv, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run(argv, env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--changes", type=int, default=20)
    parser.add_argument("--no-split-tone", action="store_true",
                        help="skip the 9 s tone cut off the millisecond grid")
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
        if not args.no_split_tone:
            split_tone(tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
