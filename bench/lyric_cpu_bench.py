#!/usr/bin/python3
"""CPU of the player while it plays with its lyrics shown, beside the same
play with the lyric panel closed, on a virtual X server.

  lyric_cpu_bench.py BUILD_DIR [--seconds S] [--rounds N] [--earlier path/to/older/lumo] [--words]

The 4-minute HE-AAC v2 song of window_bench.py plays with a lyric file of
one line a second (240 lines) in the player's Lyrics folder and online
search off. Each round runs `lumo-tool play` of the song (the yardstick),
then starts the player twice: once left as it starts (panel closed), once
with lyric mode switched on by a click on its lyric button (panel open,
desktop line shown); the same for --earlier when given. CPU is counted over
S seconds of steady playing, from 2 s after the start (and the click).
Sound goes to SDL's dummy driver (real time, silent). With --words every
line carries word times (five words a line, each filled over 0.2 s) and a
translation line, so the panel and the desktop line fill word by word.
Goal: open <= 1.1 x closed."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_bench import window_of  # noqa: E402
from window_bench import (  # noqa: E402
    SETTLE, Desktop, cpu_seconds, make_song, player_copies, stop, tool_play)

LYRIC_BUTTON = ("220", "110")


def lyric_file(path, seconds=240, words=False):
    with open(path, "w", encoding="utf-8") as f:
        for s in range(seconds):
            tag = f"[{s // 60:02d}:{s % 60:02d}.00]"
            if not words:
                f.write(f"{tag}第{s + 1}行 line {s + 1} of the lyrics\n")
                continue
            text = "".join(f"<{s // 60:02d}:{s % 60:02d}.{20 * k:02d}>{w} " for k, w in
                           enumerate([f"第{s + 1}行", "line", str(s + 1), "of the", "lyrics"]))
            f.write(f"{tag}{text}<{s // 60:02d}:{s % 60:02d}.99>\n{tag}歌词的第{s + 1}行\n")


def lyric_line_shown():
    r = subprocess.run(["xwininfo", "-name", "LyricClass"], capture_output=True, text=True)
    return "IsViewable" in r.stdout


def measure(player, song, seconds, lyrics_on):
    p = subprocess.Popen([player, song], stderr=subprocess.DEVNULL)
    window = window_of(p.pid, timeout=30)
    if window is None:
        sys.exit("the player's window did not appear")
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(p.pid)],
                   stdout=subprocess.DEVNULL, check=True)
    # A click that comes before the window takes input is lost: the lyric
    # button is clicked until the desktop line shows.
    for _ in range(20 if lyrics_on else 0):
        subprocess.run(["xdotool", "mousemove", "--window", window, *LYRIC_BUTTON, "click", "1"],
                       check=True)
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline and not lyric_line_shown():
            time.sleep(0.05)
        if lyric_line_shown():
            break
    else:
        if lyrics_on:
            sys.exit("the lyric button did not show the lyrics")
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
    time.sleep(SETTLE)
    c0 = cpu_seconds(p.pid)
    time.sleep(seconds)
    used = cpu_seconds(p.pid) - c0
    stop(p)
    return used


def runs(values):
    return ", ".join(f"{x:.2f}" for x in values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--earlier", help="another lumo executable measured in the same rounds")
    parser.add_argument("--words", action="store_true", help="a lyric with word times")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools/lumo-tool/lumo-tool")
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    song = make_song(media)
    work = tempfile.mkdtemp(prefix="lumo-lyric-bench-")

    def prepare(folder):
        os.makedirs(os.path.join(folder, "Lyrics"))
        lyric_file(os.path.join(folder, "Lyrics",
                                os.path.splitext(os.path.basename(song))[0] + ".lrc"),
                   words=args.words)
        with open(os.path.join(folder, "Lumo.ini"), "w") as f:
            f.write("[Main]\r\nLyricSources=none\r\nPlayMode=0\r\n")

    players = player_copies(args.build, args.earlier, work, prepare)
    desktop = Desktop()
    try:
        yard = []
        closed = {prefix: [] for prefix in players}
        shown = {prefix: [] for prefix in players}
        for _ in range(args.rounds):
            yard.append(tool_play(tool, song, args.seconds)[0])
            for prefix, player in players.items():
                closed[prefix].append(measure(player, song, args.seconds, False))
                shown[prefix].append(measure(player, song, args.seconds, True))
        y = sum(yard) / args.rounds
        print(f"playing {args.seconds:.0f} s x {args.rounds} rounds, mean CPU: lumo-tool play "
              f"(yardstick) {y:.2f} s ({runs(yard)})", flush=True)
        for prefix in players:
            c, s = sum(closed[prefix]) / args.rounds, sum(shown[prefix]) / args.rounds
            ratio = s / c if c else float("inf")
            print(f"  {prefix}lumo: lyric panel closed {c:.2f} s = {c / y if y else 0:.2f}x "
                  f"({runs(closed[prefix])}); lyrics shown {s:.2f} s = {s / y if y else 0:.2f}x "
                  f"({runs(shown[prefix])}); shown / closed {ratio:.2f} "
                  f"(goal <= 1.1: {'met' if ratio <= 1.1 else 'MISSED'})", flush=True)
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
