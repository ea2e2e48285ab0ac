#!/usr/bin/python3
"""How the player starts and ends, measured from outside on a virtual X server.

  start_bench.py BUILD_DIR [--runs N] [--songs N] [--idle-runs N] [--earlier OTHER_LUMO]
                 [--bus]

All in one run, the programs taking turns so that each sees the same load,
medians of N runs:
1. Start to the mapped window (the X server's MapNotify): a bare shaped Qt
   window of the same size (bare_qt_window, the yardstick), the player with
   fresh settings, the player with a song on the command line, and the
   player on a saved playlist of --songs entries.
2. With the song on the command line: the time from the mapped window to
   the first sound bytes (SDL's disk driver writing a file), and from the
   start to the first non-zero sample in that file.
3. Peak memory (RSS) of the bare window, the empty player and the player
   on the long playlist, each 1 s after its window mapped (the pointer where
   the X server put it, over the player's window).
4. Idle memory: the resident memory (RSS now, not the peak) of the bare
   window and the empty player 1.5 s after the window mapped, the pointer
   away from both windows (medians of --idle-runs).
5. Quit with a session bus and a notification area (a private dbus-daemon
   and tests/shell/fake_sni_watcher.py): the close button clicked (through
   XTest from this process), then the time from the release reaching the X
   server to the window's UnmapNotify and to the end of the process; and the
   same on the long playlist (which quitting saves) and while the song on
   the command line plays.
The players keep their remembered font matches between runs, as a user's
player does (the first run makes them). With --bus the starts, too, run
with a private session bus and a notification area, as on a desktop.
"""
import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_bench import make_song, peak_rss_mb, status_mb, stop  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CLOSE_BUTTON = (275, 7)
# Over neither window on the 1280x800 screen: the player is centred, the
# bare window maps at the top left.
POINTER_AWAY = (1279, 799)
IDLE_AFTER_MAP = 1.5  # seconds: start-up behind the window is done by then


class Desktop:
    """Xvfb plus an xev on the root window that timestamps MapNotify and
    UnmapNotify."""

    def __init__(self):
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = self.xvfb.stdout.readline().decode().strip()
        os.environ["DISPLAY"] = ":" + number
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.events = []
        self.cond = threading.Condition()
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.3)

    def _read(self):
        for line in self.xev.stdout:
            for kind in (b"MapNotify", b"UnmapNotify"):
                if line.startswith(kind):
                    with self.cond:
                        self.events.append((kind.decode(), time.monotonic()))
                        self.cond.notify_all()

    def wait_after(self, kind, t0, timeout=30):
        def later():
            return [t for k, t in self.events if k == kind and t >= t0]
        with self.cond:
            self.cond.wait_for(lambda: later(), timeout)
            found = later()
            return found[0] if found else None

    def close(self):
        self.xev.terminate()
        self.xvfb.terminate()
        self.xev.wait()
        self.xvfb.wait()


class XTestButton:
    """Button presses and releases sent through the XTest extension from this
    process, so that a moment can be taken right after the X server has the
    release (xdotool, a program of its own, takes 15-100 ms to start here)."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("XTest: cannot open the display")

    def send(self, button, down):
        self.xtst.XTestFakeButtonEvent(self.display, button, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)  # the server has it when this returns

    def close(self):
        self.x11.XCloseDisplay(self.display)


class SessionBus:
    """A private session bus with a stand-in notification area."""

    def __init__(self):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = self.daemon.stdout.readline().decode().strip()
        self.old = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        watcher = os.path.join(HERE, "..", "tests", "shell", "fake_sni_watcher.py")
        self.watcher = subprocess.Popen(["/usr/bin/python3", watcher], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.watcher.stdout.readline()  # "ready"

    def close(self):
        for p in (self.watcher, self.daemon):
            p.terminate()
            p.wait()
        if self.old is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.old


def fresh(folder):
    for name in ("Lumo.ini", "Lyrics"):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


DEMO_SONG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "demo",
                         "demo.m4a")


def write_playlist(folder, songs, count):
    """A settings file beside the player that lists `count` songs: links to
    the tagged demo song, so that the rows the first picture shows are read
    as real songs are."""
    os.makedirs(songs, exist_ok=True)
    lines = ["[List]"]
    for i in range(count):
        path = os.path.join(songs, f"song {i:05d}.m4a")
        if not os.path.exists(path):
            os.link(DEMO_SONG, path)
        lines.append(f"File{i:04d}={path}")
    lines += ["", "[Main]", f"TotalSongNo={count}", "CurrentSongNo=1", ""]
    with open(os.path.join(folder, "Lumo.ini"), "w") as f:
        f.write("\r\n".join(lines))


def window_of(pid, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.02)
    return None


def median_text(values, unit="ms"):
    if not values:
        return "-"
    return f"{statistics.median(values):.0f} {unit} (min {min(values):.0f}, max {max(values):.0f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--songs", type=int, default=10000)
    parser.add_argument("--idle-runs", type=int, default=5)
    parser.add_argument("--earlier", help="another lumo executable (an earlier build) measured "
                        "in the same runs: start, first sound and idle memory")
    parser.add_argument("--bus", action="store_true", help="start with a session bus and a "
                        "notification area too")
    args = parser.parse_args()
    built = os.path.join(args.build, "src/shell/lumo")
    bare = os.path.join(args.build, "bench/bare_qt_window")
    work = tempfile.mkdtemp(prefix="lumo-start-bench-")
    # Two folders of their own: the settings beside the program.
    empty_dir = os.path.join(work, "empty")
    long_dir = os.path.join(work, "long")
    for d in (empty_dir, long_dir):
        os.makedirs(d)
        shutil.copy(built, os.path.join(d, "lumo"))
        if args.earlier:
            shutil.copy(args.earlier, os.path.join(d, "lumo-earlier"))
    songs = os.path.join(work, "songs")
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    song = make_song(media)
    audio = os.path.join(work, "audio.raw")
    os.environ["SDL_AUDIODRIVER"] = "disk"
    os.environ["SDL_DISKAUDIOFILE"] = audio
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    desktop = Desktop()
    bus = SessionBus() if args.bus else None
    try:
        starts = {"bare": [], "empty": [], "song": [], "long": [],
                  "earlier empty": [], "earlier song": [], "earlier long": []}
        audio_after = {"": [], "earlier ": []}
        real_after = {"": [], "earlier ": []}
        rss = {"bare": [], "empty": [], "long": []}
        for run in range(args.runs):
            fresh(empty_dir)
            write_playlist(long_dir, songs, args.songs)
            cases = [("bare", [bare])]
            for prefix, name in (("", "lumo"), ("earlier ", "lumo-earlier")):
                if prefix and not args.earlier:
                    continue
                cases += [(prefix + "empty", [os.path.join(empty_dir, name)]),
                          (prefix + "song", [os.path.join(empty_dir, name), song]),
                          (prefix + "long", [os.path.join(long_dir, name)])]
            for label, command in cases:
                if label.endswith("long"):
                    write_playlist(long_dir, songs, args.songs)
                if label.endswith("empty"):
                    fresh(empty_dir)
                if os.path.exists(audio):
                    os.remove(audio)
                first_sound = []
                first_real = []
                watching = threading.Event()
                watching.set()

                def watch_sound(first_sound=first_sound, first_real=first_real,
                                watching=watching):
                    seen = 0
                    while watching.is_set():
                        size = os.path.getsize(audio) if os.path.exists(audio) else 0
                        now = time.monotonic()
                        if size > 0 and not first_sound:
                            first_sound.append(now)
                        if size < seen:
                            seen = 0  # the device opened again: a new file
                        if size > seen:
                            with open(audio, "rb") as f:
                                f.seek(seen)
                                new = f.read(size - seen)
                            seen += len(new)
                            if new.strip(b"\0"):
                                first_real.append(now)
                                return
                        time.sleep(0.001)

                t0 = time.monotonic()
                p = subprocess.Popen(command, stderr=subprocess.DEVNULL)
                mapped = desktop.wait_after("MapNotify", t0)
                if mapped is None:
                    stop(p)
                    sys.exit(f"the window of {command} did not appear")
                starts[label].append((mapped - t0) * 1000)
                if label.endswith("song"):
                    # Watched from the mapping on, so that the polling takes
                    # nothing from the start it measures (sound already there
                    # counts as 0).
                    threading.Thread(target=watch_sound, daemon=True).start()
                    end = time.monotonic() + 5
                    while not first_real and time.monotonic() < end:
                        time.sleep(0.01)
                    watching.clear()
                    if first_sound:
                        audio_after[label[:-4]].append((first_sound[0] - mapped) * 1000)
                    if first_real:
                        real_after[label[:-4]].append((first_real[0] - t0) * 1000)
                if label in rss and run < 3:
                    time.sleep(1)
                    rss[label].append(peak_rss_mb(p.pid))
                # The long list is not saved by SIGTERM's ordinary end here:
                # it is rewritten for every run anyway.
                stop(p)
        b = statistics.median(starts["bare"])
        print(f"start to the mapped window, medians of {args.runs} runs:")
        for label, text in (("bare", "bare Qt window (yardstick)"), ("empty", "lumo, no song"),
                            ("song", "lumo, a song on the command line"),
                            ("long", f"lumo, a saved playlist of {args.songs} songs")):
            m = statistics.median(starts[label])
            print(f"  {text:45s} {median_text(starts[label])}  = {m / b:.2f}x bare")
            if label != "bare" and starts["earlier " + label]:
                m = statistics.median(starts["earlier " + label])
                print(f"  {'  the same, earlier build':45s} {median_text(starts['earlier ' + label])}"
                      f"  = {m / b:.2f}x bare")
        for prefix in ("", "earlier "):
            if not starts[prefix + "empty"]:
                continue
            e = statistics.median(starts[prefix + "empty"])
            print(f"  {prefix}{args.songs}-song playlist / empty start: "
                  f"{statistics.median(starts[prefix + 'long']) / e:.2f}x")
            print(f"{prefix}first sound bytes after the mapped window (0: there already): "
                  f"{median_text(audio_after[prefix])}")
            print(f"{prefix}start to the first non-zero sample in the device's file: "
                  f"{median_text(real_after[prefix])}")
        print("peak RSS 1 s after the window mapped: " + ", ".join(
            f"{k} {statistics.median(v):.1f} MB" for k, v in rss.items() if v))

        idle = {"bare": [], "empty": [], "earlier empty": []}
        idle_cases = [("bare", [bare]), ("empty", [os.path.join(empty_dir, "lumo")])]
        if args.earlier:
            idle_cases.append(("earlier empty", [os.path.join(empty_dir, "lumo-earlier")]))
        for run in range(args.idle_runs):
            for label, command in idle_cases:
                fresh(empty_dir)
                subprocess.run(["xdotool", "mousemove", str(POINTER_AWAY[0]), str(POINTER_AWAY[1])],
                               check=True)
                t0 = time.monotonic()
                p = subprocess.Popen(command, stderr=subprocess.DEVNULL)
                if desktop.wait_after("MapNotify", t0) is None:
                    stop(p)
                    sys.exit(f"the window of {command} did not appear")
                time.sleep(IDLE_AFTER_MAP)
                idle[label].append(status_mb(p.pid, "VmRSS"))
                stop(p)
        b = statistics.median(idle["bare"]) if idle["bare"] else 0.0
        if args.idle_runs > 0:
            print(f"RSS {IDLE_AFTER_MAP} s after the window mapped, pointer elsewhere, medians of "
                  f"{args.idle_runs} runs:")
        for label, text in (("bare", "bare Qt window (yardstick)"), ("empty", "lumo"),
                            ("earlier empty", "lumo, earlier build")):
            if not idle[label]:
                continue
            m = statistics.median(idle[label])
            runs = ", ".join(f"{v:.1f}" for v in idle[label])
            extra = "" if label == "bare" else f"  = bare + {m - b:.1f} MB"
            print(f"  {text:45s} {m:.1f} MB ({runs}){extra}")

        bus = bus or SessionBus()
        buttons = XTestButton()
        quits = {"empty": ([], []), "long": ([], []), "song": ([], [])}
        for run in range(args.runs):
            fresh(empty_dir)
            write_playlist(long_dir, songs, args.songs)
            for label, folder, extra in (("empty", empty_dir, []), ("long", long_dir, []),
                                         ("song", empty_dir, [song])):
                if label == "song":
                    fresh(empty_dir)
                t0 = time.monotonic()
                p = subprocess.Popen([os.path.join(folder, "lumo")] + extra,
                                     stderr=subprocess.DEVNULL)
                desktop.wait_after("MapNotify", t0)
                window = window_of(p.pid)
                time.sleep(1.0)  # start-up's deferred work done (and the song playing)
                subprocess.run(["xdotool", "mousemove", "--window", window, str(CLOSE_BUTTON[0]),
                                str(CLOSE_BUTTON[1])], check=True)
                time.sleep(0.2)
                # A blocking wait on a thread of its own sees the end at once
                # (Popen.wait with a time limit polls, up to 50 ms apart).
                ends = []
                waiter = threading.Thread(
                    target=lambda p=p, ends=ends: (p.wait(), ends.append(time.monotonic())),
                    daemon=True)
                waiter.start()
                buttons.send(1, True)
                buttons.send(1, False)
                t1 = time.monotonic()  # the release is at the X server
                waiter.join(10)
                ended = ends[0] if ends else None
                if ended is None:
                    stop(p)
                gone = desktop.wait_after("UnmapNotify", t1, timeout=1)
                if gone is not None:
                    quits[label][0].append((gone - t1) * 1000)
                if ended is not None:
                    quits[label][1].append((ended - t1) * 1000)
        buttons.close()
        for label, text in (("empty", "no playlist"), ("long", f"{args.songs} songs (saved)"),
                            ("song", "a song playing")):
            gone, ended = quits[label]
            print(f"quit, session bus and tray, {text}: window gone {median_text(gone)}, "
                  f"process ended {median_text(ended)}")
    finally:
        if bus:
            bus.close()
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
