#!/usr/bin/python3
"""CPU of the player while it plays with its lyrics shown, beside the same
play with the lyric panel closed, on a virtual X server.

  lyric_cpu_bench.py BUILD_DIR [--seconds S] [--rounds N]

The 4-minute HE-AAC v2 song of window_bench.py plays with a lyric file of
one line a second (240 lines) in the player's Lyrics folder and online
search off. Each round starts the player twice, alternately: once left as
it starts (panel closed), once with lyric mode switched on by a click on
its lyric button (panel open, desktop line shown). CPU is counted over S
seconds of steady playing, from 2 s after the start (and the click).
Sound goes to SDL's dummy driver (real time, silent). Goal: open <= 1.1 x
closed."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_bench import window_of  # noqa: E402
from window_bench import SETTLE, Desktop, cpu_seconds, make_song, stop  # noqa: E402

LYRIC_BUTTON = ("220", "110")


def lyric_file(path, seconds=240):
    with open(path, "w", encoding="utf-8") as f:
        for s in range(seconds):
            f.write(f"[{s // 60:02d}:{s % 60:02d}.00]第{s + 1}行 line {s + 1} of the lyrics\n")


def measure(player, song, seconds, lyrics_on):
    p = subprocess.Popen([player, song], stderr=subprocess.DEVNULL)
    window = window_of(p.pid, timeout=30)
    if window is None:
        sys.exit("the player's window did not appear")
    if lyrics_on:
        subprocess.run(["xdotool", "mousemove", "--window", window, *LYRIC_BUTTON, "click", "1"],
                       check=True)
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
    time.sleep(SETTLE)
    c0 = cpu_seconds(p.pid)
    time.sleep(seconds)
    used = cpu_seconds(p.pid) - c0
    stop(p)
    return used


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="lumo-lyric-bench-")
    player = os.path.join(work, "lumo")
    shutil.copy(os.path.join(args.build, "src/shell/lumo"), player)
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    song = make_song(media)
    os.makedirs(os.path.join(work, "Lyrics"))
    lyric_file(os.path.join(work, "Lyrics", os.path.splitext(os.path.basename(song))[0] + ".lrc"))
    with open(os.path.join(work, "Lumo.ini"), "w") as f:
        f.write("[Main]\r\nLyricSources=none\r\nPlayMode=0\r\n")
    desktop = Desktop()
    try:
        closed, shown = [], []
        for _ in range(args.rounds):
            closed.append(measure(player, song, args.seconds, False))
            shown.append(measure(player, song, args.seconds, True))
        c, s = sum(closed), sum(shown)
        ratio = s / c if c else float("inf")
        print(f"playing {args.seconds:.0f} s x {args.rounds}: lyric panel closed "
              f"{c / args.rounds:.2f} s CPU, lyrics shown {s / args.rounds:.2f} s CPU "
              f"(runs: closed {', '.join(f'{x:.2f}' for x in closed)}; shown "
              f"{', '.join(f'{x:.2f}' for x in shown)}); ratio {ratio:.2f} "
              f"(goal <= 1.1: {'met' if ratio <= 1.1 else 'MISSED'})", flush=True)
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
