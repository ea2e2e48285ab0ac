#!/usr/bin/python3
"""lumo.exe under wine, measured from outside on a virtual X server.

  windows_bench.py WINDOWS_BUILD [--runs N] [--rounds N] [--seconds S]

WINDOWS_BUILD is the Windows build folder (build-windows/ of
build-windows.sh or scripts/test-windows.sh); its wine prefix (wine-prefix/,
made and set up here as the Windows tests do when missing) is used, with a
wine server of this run's own (started with -p, ended by its id) and a
PulseAudio server with a null sink of its own for the sound.
1. Start to the mapped window (the X server's MapNotify), medians of N runs,
   the programs taking turns: the bare borderless Win32 window of the
   player's size and shape (tests/windows bare_win32_window.exe, the
   yardstick) and lumo.exe with fresh settings (its remembered font matches
   kept, as a user's player keeps them). Both are stripped of their debug
   information first, as the package ships lumo.exe (wine reads a program's
   debug sections with its image: 52 MB of lumo.exe's 58). One start of
   each first, not counted: wine maps its own files then.
2. CPU while playing the 4-minute HE-AAC v2 song (window_bench.py makes it)
   over S s of steady playing (from 2 s after the start), medians of the
   rounds, one after the other: `lumo-tool.exe play` (the same engine
   without a window: the yardstick) and lumo.exe with the song on its
   command line, the window shown and the pointer elsewhere. The program's
   own CPU, and that plus the wine server's over the same span (the server
   works for both: each message and wait passes through it)."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_bench import SETTLE, Desktop, cpu_seconds, make_song, stop  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def quiet(command, **kwargs):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, **kwargs)


def set_up_wine(build, work):
    """The prefix of the Windows tests, the environment they run in, and a
    persistent wine server of this run's own (returned)."""
    os.environ.update({
        "TMPDIR": os.path.join(work, "tmp"), "WINEPREFIX": os.path.join(build, "wine-prefix"),
        "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8"})
    os.makedirs(os.environ["TMPDIR"])
    fresh_prefix = not os.path.isdir(os.environ["WINEPREFIX"])
    server = subprocess.Popen([WINESERVER, "-f", "-p"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    quiet([WINE, "cmd", "/c", "exit"])
    if fresh_prefix:
        fonts = os.path.join(work, "font-replacements.reg")
        text = open(os.path.join(SOURCE, "tests/windows/font-replacements.reg"), encoding="utf-8").read()
        with open(fonts, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        quiet([WINE, "regedit", "/S", fonts])
        quiet([WINE, "regedit", "/S", os.path.join(SOURCE, "tests/windows/wine-audio.reg")])
    return server


def end_wine(server):
    quiet([WINESERVER, "-k"])
    if server.poll() is None:
        server.terminate()
    server.wait()


def start_sound(work):
    """A PulseAudio server with a null sink, named in PULSE_SERVER."""
    socket = os.path.join(work, "native")
    os.environ["PULSE_SERVER"] = "unix:" + socket
    os.environ["XDG_RUNTIME_DIR"] = work
    pulse = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--system=no", "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
         "-L", "module-null-sink sink_name=lumo rate=48000 format=s16le channels=2"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if quiet(["pactl", "info"]).returncode == 0:
            return pulse
        time.sleep(0.05)
    sys.exit("the sound server did not start")


def map_time(command, desktop, cwd=None):
    t0 = time.monotonic()
    p = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    mapped = desktop.wait_map_after(t0)
    stop(p)
    if mapped is None:
        sys.exit(f"the window of {command[-1]} did not appear")
    return (mapped - t0) * 1000


def cpu_while(command, seconds, server, desktop=None):
    """CPU seconds of the program, and of the program plus the wine server,
    over `seconds` from SETTLE s after its start (after its window mapped,
    when `desktop` is given)."""
    t0 = time.monotonic()
    p = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        if desktop is not None and desktop.wait_map_after(t0) is None:
            sys.exit(f"the window of {command[1]} did not appear")
        quiet(["xdotool", "mousemove", "0", "0"])
        time.sleep(SETTLE)
        c0, s0 = cpu_seconds(p.pid), cpu_seconds(server.pid)
        time.sleep(seconds)
        if p.poll() is not None:
            sys.exit(f"{command[1]} ended before the measurement did")
        own = cpu_seconds(p.pid) - c0
        return own, own + cpu_seconds(server.pid) - s0
    finally:
        stop(p)


def shipped(program, copy):
    """The program without its debug information, as the package has it."""
    subprocess.run(["x86_64-w64-mingw32-strip", "-o", copy, program], check=True)
    return copy


def fresh(folder):
    for name in ("Lumo.ini", "Lyrics"):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


def text(values, unit):
    return f"{statistics.median(values):.3f} {unit} ({', '.join(f'{v:.3f}' for v in values)})" \
        if unit == "s" else f"{statistics.median(values):.0f} ms (min {min(values):.0f}, max {max(values):.0f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    player = os.path.join(build, "src/shell/win32/lumo.exe")
    tool = os.path.join(build, "tools/lumo-tool/lumo-tool.exe")
    bare = os.path.join(build, "tests/windows/bare_win32_window.exe")
    for program in (player, tool, bare):
        if not os.path.exists(program):
            sys.exit(f"no {program}: build the Windows programs first")
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    song = make_song(media)
    work = tempfile.mkdtemp(prefix="lumo-windows-bench-")
    folder = os.path.join(work, "player")
    os.makedirs(folder)
    lumo = os.path.join(folder, "lumo.exe")
    shipped(player, lumo)
    bare = shipped(bare, os.path.join(work, "bare_win32_window.exe"))
    # The display first: wine's desktop process, started with the first
    # program, takes the display it finds then.
    desktop = Desktop()
    server = set_up_wine(build, work)
    pulse = start_sound(work)
    try:
        starts = {"bare": [], "lumo": []}
        for run in range(args.runs + 1):
            fresh(folder)
            b = map_time([WINE, bare], desktop)
            fresh(folder)
            m = map_time([WINE, lumo], desktop, cwd=folder)
            if run > 0:
                starts["bare"].append(b)
                starts["lumo"].append(m)
        yard = statistics.median(starts["bare"])
        print(f"start to the mapped window under wine, medians of {args.runs} runs:")
        print(f"  {'bare Win32 window (yardstick)':40s} {text(starts['bare'], 'ms')}")
        print(f"  {'lumo.exe, fresh settings':40s} {text(starts['lumo'], 'ms')}  "
              f"= {statistics.median(starts['lumo']) / yard:.2f}x bare")

        if args.rounds == 0:
            return
        cpu = {"tool": ([], []), "lumo": ([], [])}
        wine_song = "Z:" + song
        for _ in range(args.rounds):
            for label, command, window in (
                    ("tool", [WINE, tool, "play", wine_song, "--seconds",
                              str(args.seconds + SETTLE + 5)], None),
                    ("lumo", [WINE, lumo, wine_song], desktop)):
                fresh(folder)
                own, with_server = cpu_while(command, args.seconds, server, window)
                cpu[label][0].append(own)
                cpu[label][1].append(with_server)
        print(f"CPU over {args.seconds:.0f} s of playing the 4-minute HE-AAC v2 song under wine, "
              f"medians of {args.rounds} rounds:")
        for i, what in enumerate(("the program", "the program + the wine server")):
            yard = statistics.median(cpu["tool"][i])
            m = statistics.median(cpu["lumo"][i])
            print(f"  {what}:")
            print(f"    {'lumo-tool.exe play (yardstick)':38s} {text(cpu['tool'][i], 's')}")
            print(f"    {'lumo.exe, window shown':38s} {text(cpu['lumo'][i], 's')}  "
                  f"= {m / yard if yard else float('inf'):.2f}x")
    finally:
        desktop.close()
        pulse.terminate()
        pulse.wait()
        end_wine(server)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
