#!/usr/bin/python3
"""Lumo beside the players a Linux listener uses today, in one run.

  peer_bench.py BUILD_DIR [--runs N] [--songs N] [--players lumo,audacious,qmmp,mpv]

Every player runs on the same virtual X server and plays into the same
PulseAudio null sink of the bench's own (a private server on a socket in
the bench's folder).
The players take turns, so that each sees the same load; medians of N runs:

1. A song on the command line: from starting the program to its first
   mapped window, and to the first non-zero sample the sound server plays
   of it (the first sound a listener hears). A capture of the null sink's
   monitor runs from the bench's start to its end, asking for 5 ms
   fragments; the sound counts from the arrival of the fragment that holds
   it. A capture started for each start came 1.5-2 s late on every
   client (paplay as well): while no stream asks for a latency, the null
   sink renders up to its largest latency (2 s) ahead, and a new capture
   sees the sound only after what was rendered before it; parec without
   --latency-msec is moreover handed 2 s fragments. Each player starts once
   the capture has flowed for 0.3 s of silence (the sink then renders in
   small blocks, the previous sound has ended).
   The sink mixes a sample up to one fragment before a device
   would play it, so the figures are good to about 5 ms. The method's own
   delay is measured in the same runs: paplay of a WAV with sound from its
   first sample (the yardstick: paplay's own start included), and of the
   same WAV after 200 ms of silence, which must come the silence later.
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
import array
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import wave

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


class FirstSound:
    """A capture of the null sink's monitor for the whole bench: the arrival
    times of the fragments with sound, and of the silent ones."""

    FRAGMENT_MS = 5

    def __init__(self):
        self.recorder = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             f"--channels={CHANNELS}", f"--latency-msec={self.FRAGMENT_MS}"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.cond = threading.Condition()
        self.silent = []  # arrival times of silent fragments
        self.sound = []  # arrival times of fragments with a non-zero sample
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            data = self.recorder.stdout.read(65536)
            if not data:
                return
            now = time.monotonic()
            with self.cond:
                (self.silent if data.count(0) == len(data) else self.sound).append(now)
                del self.silent[:-1000]
                del self.sound[:-1000]
                self.cond.notify_all()

    def wait_silence(self, seconds=0.3, timeout=20):
        """Until the capture has flowed for `seconds` without sound (the
        previous player's sound ended, the sink renders small blocks)."""
        start = time.monotonic()

        def quiet():
            last_sound = self.sound[-1] if self.sound else 0.0
            return bool(self.silent) and self.silent[-1] - max(start, last_sound) >= seconds
        with self.cond:
            return self.cond.wait_for(quiet, timeout)

    def after(self, t0, timeout=10):
        """The arrival of the first fragment with sound after `t0`, or None."""
        with self.cond:
            self.cond.wait_for(lambda: self.sound and self.sound[-1] >= t0, timeout)
            later = [t for t in self.sound if t >= t0]
            return later[0] if later else None

    def close(self):
        self.recorder.terminate()
        self.recorder.wait()


def yardstick_wavs(folder):
    """WAVs for paplay: a tone from its first sample, and the same tone
    after 200 ms of silence (undithered, so that silence stays zeros)."""
    wavs = {}
    for name, pad in (("yardstick", "0"), ("silence first", "0.2")):
        path = os.path.join(folder, f"{name.replace(' ', '-')}.wav")
        subprocess.run(["sox", "-D", "-n", "-r", str(RATE), "-b", "16", "-c", str(CHANNELS), path,
                        "synth", "1", "pluck", "440", "vol", "0.5", "pad", pad, "0"], check=True)
        wavs[name] = path
    return wavs


def first_non_zero_ms(wav):
    with wave.open(wav) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
        frame = next(i for i, v in enumerate(samples) if v) // w.getnchannels()
        return frame * 1000 / w.getframerate()


def paplay_first_sound(wav, sound):
    sound.wait_silence()
    t0 = time.monotonic()
    p = subprocess.Popen(["paplay", wav], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    heard = sound.after(t0)
    stop(p)
    return heard - t0 if heard else None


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

    @staticmethod
    def quit_by_keys(xtest, geometry, keys):
        """The pointer over the window and the focus on it (no window manager
        gives it), then the keys; the moment their press reached the server."""
        window, x, y, w, h = geometry
        xtest.move(x + w // 2, y + h // 2)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
        time.sleep(0.1)
        return xtest.keys(keys)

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
        return self.quit_by_keys(xtest, geometry, ["Control_L", "q"])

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
        return self.quit_by_keys(xtest, geometry, ["Control_L", "q"])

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
        return self.quit_by_keys(xtest, geometry, ["q"])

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


def quit_while_playing(player, song, desktop, xtest, sound, figures):
    player.forget_list()
    sound.wait_silence()
    t0 = time.monotonic()
    p = player.start([song])
    mapped = desktop.wait_after("MapNotify", t0)
    figures["window"].append(mapped - t0 if mapped else None)
    heard = sound.after(t0)
    figures["sound"].append(heard - t0 if heard else None)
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
    desktop = sink = sound = None
    try:
        song = make_song(work)
        wavs = yardstick_wavs(work)
        desktop = PeerDesktop()
        sink = PulseSink(work)
        sound = FirstSound()
        xtest = XTest()
        makers = {"lumo": lambda h: Lumo(h, build), "audacious": Audacious, "qmmp": Qmmp,
                  "mpv": Mpv}
        players = []
        for name in args.players.split(","):
            if name != "lumo" and shutil.which(name) is None:
                print(f"{name}: not installed, left out")
                continue
            players.append(makers[name](os.path.join(work, name)))

        figures = {p.name: {"window": [], "sound": [], "unmap": [], "end": []} for p in players}
        yardsticks = {name: [] for name in wavs}
        for _ in range(args.runs):
            for name, wav in wavs.items():
                yardsticks[name].append(paplay_first_sound(wav, sound))
            for player in players:
                quit_while_playing(player, song, desktop, xtest, sound, figures[player.name])
        print(f"A song on the command line, start to the mapped window (medians of {args.runs} "
              "runs):")
        for player in players:
            print(f"  {player.name:10s} {median_ms(figures[player.name]['window'])}")
        print("The same starts, to the first non-zero sample the sound server plays:")
        for player in players:
            print(f"  {player.name:10s} {median_ms(figures[player.name]['sound'])}")
        print("  the method's own delay, paplay of a WAV:")
        for name, values in yardsticks.items():
            print(f"  {name:17s} {median_ms(values)}  (its first non-zero sample at "
                  f"{first_non_zero_ms(wavs[name]):.1f} ms of the WAV)")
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
        if sound:
            sound.close()
        if sink:
            sink.close()
        if desktop:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
