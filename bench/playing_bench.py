#!/usr/bin/python3
"""What being seen costs while a song plays, measured from outside on a
virtual X server.

  playing_bench.py BUILD_DIR [--runs N] [--seconds S] [--earlier path/to/older/lumo]

The 4-minute HE-AAC v2 song (window_bench.py makes it), with a line of lyrics
every 4 s beside the player. In each of N rounds, one after the other so that
load hits all of them alike, CPU over S s of steady playing (from 2 s after
the start) of:
  - `lumo-tool play` (the same engine without a window: the yardstick),
  - the player, window shown, the pointer elsewhere,
  - the player with the pointer resting over the window's list,
  - the player with the lyric panel open (the lyric button clicked),
and the same three for --earlier when given. Medians of the rounds, and the
ratios to the yardstick's median. Sound goes to SDL's dummy driver."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_bench import window_of  # noqa: E402
from window_bench import (  # noqa: E402
    SETTLE, Desktop, cpu_seconds, make_song, player_copies, stop, tool_play)

LYRIC_BUTTON = (220, 110)
LIST = (120, 60)


def write_lyrics(folder, song, seconds=240, step=4):
    lyrics = os.path.join(folder, "Lyrics")
    os.makedirs(lyrics, exist_ok=True)
    name = os.path.splitext(os.path.basename(song))[0] + ".lrc"
    with open(os.path.join(lyrics, name), "w", encoding="utf-8") as f:
        for t in range(0, seconds, step):
            f.write(f"[{t // 60:02d}:{t % 60:02d}.00]第 {t // step + 1} 行 line {t // step + 1}\r\n")


def player_cpu(command, seconds, state, desktop):
    t0 = time.monotonic()
    p = subprocess.Popen(command, stderr=subprocess.DEVNULL)
    try:
        if desktop.wait_map_after(t0) is None:
            sys.exit(f"the window of {command[0]} did not appear")
        window = window_of(p.pid)
        if state == "lyrics":
            subprocess.run(["xdotool", "mousemove", "--window", window, str(LYRIC_BUTTON[0]),
                            str(LYRIC_BUTTON[1]), "click", "1"], check=True)
        if state == "pointer":
            subprocess.run(["xdotool", "mousemove", "--window", window, str(LIST[0]),
                            str(LIST[1])], check=True)
        else:
            subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
        time.sleep(SETTLE)
        c0 = cpu_seconds(p.pid)
        time.sleep(seconds)
        return cpu_seconds(p.pid) - c0
    finally:
        stop(p)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--earlier", help="another lumo executable measured in the same rounds")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools/lumo-tool/lumo-tool")
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    song = make_song(media)
    work = tempfile.mkdtemp(prefix="lumo-playing-bench-")
    players = player_copies(args.build, args.earlier, work,
                            lambda folder: write_lyrics(folder, song))
    desktop = Desktop()
    states = (("away", "window shown, pointer elsewhere"),
              ("pointer", "pointer resting over the list"),
              ("lyrics", "lyric panel open"))
    cpu = {"tool": []}
    try:
        for _ in range(args.runs):
            cpu["tool"].append(tool_play(tool, song, args.seconds)[0])
            for prefix, player in players.items():
                for state, _ in states:
                    cpu.setdefault(prefix + state, []).append(
                        player_cpu([player, song], args.seconds, state, desktop))
        yard = statistics.median(cpu["tool"])
        print(f"CPU over {args.seconds:.0f} s of playing the 4-minute HE-AAC v2 song, "
              f"medians of {args.runs} rounds:")
        print(f"  {'lumo-tool play (yardstick)':45s} {yard:.3f} s  "
              f"({', '.join(f'{v:.2f}' for v in cpu['tool'])})")
        for prefix in players:
            for state, text in states:
                values = cpu[prefix + state]
                m = statistics.median(values)
                ratio = m / yard if yard else float("inf")
                print(f"  {(prefix + 'lumo, ' + text):45s} {m:.3f} s  = {ratio:.2f}x  "
                      f"({', '.join(f'{v:.2f}' for v in values)})")
        if "lyrics" in dict(states):
            for prefix in players:
                away = statistics.median(cpu[prefix + "away"])
                lyr = statistics.median(cpu[prefix + "lyrics"])
                ratio = lyr / away if away else float("inf")
                print(f"  {prefix}lyric panel open / closed: {ratio:.2f}x")
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
