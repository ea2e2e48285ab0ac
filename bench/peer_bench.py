#!/usr/bin/python3
"""Lumo beside the players a Linux listener uses today, in one run.

  peer_bench.py BUILD_DIR [--runs N] [--songs N] [--players lumo,audacious,qmmp,mpv]

Every player runs on the same virtual X server and plays into the same
PulseAudio null sink of the bench's own (a private server on a socket in
the bench's folder).
The players take turns, so that each sees the same load; medians of N runs:

1. A song on the command line: from starting the program to its first
   mapped window. (The first sound is not compared here: this null sink
   delays every client by the same 1.4 s, which hides the players'
   differences; start_bench.py measures Lumo's own through SDL's disk
   driver.)
2. Quit while the song plays: from the quit input reaching the X server
   (the close button's release for Lumo, the press of Ctrl+Q for Audacious
   and qmmp and of q for mpv, sent through XTest from this process) to the
   window's UnmapNotify (or DestroyNotify) and to the end of the process.
3. A saved list of --songs songs (links to one tagged song): from the
   start to the mapped window, against the same player's start with an
   empty list. Each player's list is saved by the player itself first (it
   is given the list once and quits), so every player reads its own format.

The song is a 4-minute HE-AAC v2 file made with sox and fdkaac. The other
players and the sound server come from Debian (`bash scripts/install-deps.sh
peers`); a player that is not installed is left out. Each player keeps its configuration in a
folder of the bench's own (XDG_CONFIG_HOME, HOME).
"""
import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_bench import Desktop  # noqa: E402
from window_bench import make_song  # noqa: E402



RATE = 44100
CHANNELS = 2
SINK = "bench_sink"


class PeerDesktop(Desktop):
    """The bench's X server; a window that is destroyed without being
    unmapped first (as some players end) counts as gone then."""

    def _read(self):
        for line in self.xev.stdout:
            for kind, meaning in ((b"MapNotify", "MapNotify"), (b"UnmapNotify", "UnmapNotify"),
                                  (b"DestroyNotify", "UnmapNotify")):
                if line.startswith(kind):
                    with self.cond:
                        self.events.append((meaning, time.monotonic()))
                        self.cond.notify_all()


class PulseSink:
    """A PulseAudio server of our own with one null sink, which every
    player plays into."""

    def __init__(self, folder):
        self.folder = folder
        socket = os.path.join(folder, "native")
        config = os.path.join(folder, "bench.pa")
        with open(config, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={socket} auth-anonymous=1\n"
                    f"load-module module-null-sink sink_name={SINK} rate={RATE} channels=2\n"
                    f"set-default-sink {SINK}\n")
        env = dict(os.environ, PULSE_RUNTIME_PATH=folder, PULSE_STATE_PATH=folder)
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
             "--disallow-exit", "--use-pid-file=no", "--log-target=stderr"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["PULSE_SERVER"] = "unix:" + socket
        for _ in range(200):
            if subprocess.run(["pactl", "info"], capture_output=True).returncode == 0:
                break
            time.sleep(0.02)
        else:
            sys.exit("peer_bench: the PulseAudio server did not start")
    def close(self):
        self.server.terminate()
        self.server.wait()


class XTest:
    """Keys and buttons sent through XTest from this process, so that the
    moment the X server has the input is known."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)

    def sync(self):
        self.x11.XSync(self.display, 0)

    def click_at(self, x, y):
        """Moves there and clicks; returns the moment the server had the
        release (a button acts as it comes up)."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.sync()
        time.sleep(0.03)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.sync()
        return time.monotonic()

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.sync()

    def keys(self, names):
        """Presses the keys in order and releases them in reverse; returns
        the moment the server had the presses (a key acts as it goes down). The keys go to the window
        under the pointer (no window manager gives the focus)."""
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(n.encode()))
                 for n in names]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.sync()
        pressed = time.monotonic()
        time.sleep(0.03)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.sync()
        return pressed


def window_geometry(pid, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True)
        for window in r.stdout.split():
            g = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
            v = dict(line.split("=", 1) for line in g.split() if "=" in line)
            if int(v.get("WIDTH", "0")) > 50:
                return window, int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])
        time.sleep(0.05)
    return None


class Player:
    def __init__(self, name, home):
        self.name = name
        self.home = home
        os.makedirs(home, exist_ok=True)

    def env(self):
        return dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                    XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                    XDG_CACHE_HOME=os.path.join(self.home, ".cache"))

    def start(self, files):
        return subprocess.Popen(self.command(files), env=self.env(), cwd=self.home,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Lumo(Player):
    def __init__(self, home, build):
        super().__init__("lumo", home)
        self.program = os.path.join(home, "lumo")
        shutil.copy(os.path.join(build, "src/shell/lumo"), self.program)

    def command(self, files):
        return [self.program] + files

    def env(self):
        return dict(super().env(), SDL_AUDIODRIVER="pulseaudio")

    def quit(self, xtest, geometry):
        _, x, y, _, _ = geometry
        return xtest.click_at(x + 275, y + 7)

    def forget_list(self):
        for name in ("Lumo.ini", "Lyrics"):
            path = os.path.join(self.home, name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)


class Audacious(Player):
    def __init__(self, home):
        super().__init__("audacious", home)
        config = os.path.join(home, ".config", "audacious")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "config"), "w") as f:
            f.write("[audacious]\noutput_plugin=pulse_audio\n")

    def command(self, files):
        return ["audacious"] + files

    def quit(self, xtest, geometry):
        _, x, y, w, h = geometry
        xtest.move(x + w // 2, y + h // 2)
        subprocess.run(["xdotool", "windowfocus", "--sync", geometry[0]], capture_output=True)
        time.sleep(0.1)
        return xtest.keys(["Control_L", "q"])

    def forget_list(self):
        shutil.rmtree(os.path.join(self.home, ".config", "audacious", "playlists"),
                      ignore_errors=True)
        for name in ("playlist-state", "playlist-order"):
            path = os.path.join(self.home, ".config", "audacious", name)
            if os.path.exists(path):
                os.remove(path)


class Qmmp(Player):
    def __init__(self, home):
        super().__init__("qmmp", home)
        config = os.path.join(home, ".qmmp")  # qmmp keeps everything there
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "qmmprc"), "w") as f:
            f.write("[Output]\ncurrent_plugin=pulseaudio\n")

    def command(self, files):
        return ["qmmp"] + files

    def quit(self, xtest, geometry):
        _, x, y, w, h = geometry
        xtest.move(x + w // 2, y + h // 2)
        subprocess.run(["xdotool", "windowfocus", "--sync", geometry[0]], capture_output=True)
        time.sleep(0.1)
        return xtest.keys(["Control_L", "q"])

    def forget_list(self):
        for name in ("playlist.txt", "playlists"):
            path = os.path.join(self.home, ".qmmp", name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)


class Mpv(Player):
    def __init__(self, home):
        super().__init__("mpv", home)

    def command(self, files):
        return ["mpv", "--no-config", "--ao=pulse", "--force-window=yes", "--idle=no",
                "--geometry=300x220"] + files

    def quit(self, xtest, geometry):
        _, x, y, w, h = geometry
        xtest.move(x + w // 2, y + h // 2)
        subprocess.run(["xdotool", "windowfocus", "--sync", geometry[0]], capture_output=True)
        time.sleep(0.1)
        return xtest.keys(["q"])

    def forget_list(self):
        pass


def stop(p):
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def median_ms(values):
    values = [v for v in values if v is not None]
    if not values:
        return "   -  "
    return f"{statistics.median(values) * 1000:6.0f} ms (min {min(values) * 1000:.0f}, " \
           f"max {max(values) * 1000:.0f}, {len(values)} runs)"


def quit_while_playing(player, song, desktop, xtest, figures):
    player.forget_list()
    t0 = time.monotonic()
    p = player.start([song])
    mapped = desktop.wait_after("MapNotify", t0)
    figures["window"].append(mapped - t0 if mapped else None)
    geometry = window_geometry(p.pid)
    if geometry is None:
        stop(p)
        return
    time.sleep(1.5)  # playing steadily
    ended = []
    waiter = threading.Thread(target=lambda: (p.wait(), ended.append(time.monotonic())))
    waiter.start()
    t1 = player.quit(xtest, geometry)
    unmapped = desktop.wait_after("UnmapNotify", t1, timeout=10)
    waiter.join(timeout=10)
    ended = ended[0] if ended else None
    stop(p)
    waiter.join()
    figures["unmap"].append(unmapped - t1 if unmapped else None)
    figures["end"].append(ended - t1 if ended else None)


def save_long_list(player, songs, desktop, xtest):
    """Gives the player the songs once and quits it, so that it saves them
    as its list. False when it could not."""
    player.forget_list()
    listing = os.path.join(player.home, "list.m3u")
    with open(listing, "w") as f:
        f.write("\n".join(songs) + "\n")
    arguments = [listing] if player.name != "lumo" else []
    if player.name == "lumo":
        lines = ["[List]"] + [f"File{i:04d}={s}" for i, s in enumerate(songs)]
        lines += ["", "[Main]", f"TotalSongNo={len(songs)}", "CurrentSongNo=1", ""]
        with open(os.path.join(player.home, "Lumo.ini"), "w") as f:
            f.write("\r\n".join(lines))
        return True
    t0 = time.monotonic()
    p = player.start(arguments)
    desktop.wait_after("MapNotify", t0)
    geometry = window_geometry(p.pid)
    time.sleep(5.0 + len(songs) / 1000)  # the player reads the list
    if geometry:
        player.quit(xtest, geometry)
    try:
        p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        stop(p)
        return False
    return True


def start_to_window(player, desktop):
    t0 = time.monotonic()
    p = player.start([])
    mapped = desktop.wait_after("MapNotify", t0)
    time.sleep(0.5)
    stop(p)
    return mapped - t0 if mapped else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--songs", type=int, default=10000)
    parser.add_argument("--players", default="lumo,audacious,qmmp,mpv")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="peer-bench-")
    desktop = sink = None
    try:
        song = make_song(work)
        desktop = PeerDesktop()
        sink = PulseSink(work)
        xtest = XTest()
        makers = {"lumo": lambda h: Lumo(h, build), "audacious": Audacious, "qmmp": Qmmp,
                  "mpv": Mpv}
        players = []
        for name in args.players.split(","):
            if name != "lumo" and shutil.which(name) is None:
                print(f"{name}: not installed, left out")
                continue
            players.append(makers[name](os.path.join(work, name)))

        figures = {p.name: {"window": [], "unmap": [], "end": []} for p in players}
        for _ in range(args.runs):
            for player in players:
                quit_while_playing(player, song, desktop, xtest, figures[player.name])
        print(f"A song on the command line, start to the mapped window (medians of {args.runs} "
              "runs):")
        for player in players:
            print(f"  {player.name:10s} {median_ms(figures[player.name]['window'])}")
        print("Quit while the song plays, from the quit input reaching the X server:")
        for player in players:
            f = figures[player.name]
            print(f"  {player.name:10s} window gone   {median_ms(f['unmap'])}")
            print(f"  {'':10s} process ended {median_ms(f['end'])}")

        if args.songs > 0:
            songs_dir = os.path.join(work, "songs")
            os.makedirs(songs_dir)
            songs = []
            for i in range(args.songs):
                path = os.path.join(songs_dir, f"song {i:05d}.m4a")
                os.link(song, path)
                songs.append(path)
            listed = [p for p in players if p.name != "mpv"]
            empty = {p.name: [] for p in listed}
            long = {p.name: [] for p in listed}
            for player in listed:
                player.forget_list()
            for _ in range(args.runs):
                for player in listed:
                    empty[player.name].append(start_to_window(player, desktop))
            saved = [p for p in listed if save_long_list(p, songs, desktop, xtest)]
            for _ in range(args.runs):
                for player in saved:
                    long[player.name].append(start_to_window(player, desktop))
            print(f"Start to the mapped window, an empty list and a saved list of "
                  f"{args.songs} songs:")
            for player in listed:
                e = [v for v in empty[player.name] if v is not None]
                g = [v for v in long[player.name] if v is not None]
                ratio = (f"{statistics.median(g) / statistics.median(e):.2f}x empty"
                         if e and g else "-")
                print(f"  {player.name:10s} empty {median_ms(e)}")
                print(f"  {'':10s} long  {median_ms(g)}  = {ratio}")
    finally:
        if sink:
            sink.close()
        if desktop:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
