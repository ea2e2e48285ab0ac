#!/usr/bin/python3
"""How soon the player's sound answers the hand, measured from outside on a
virtual X server with a private session bus.

  response_bench.py BUILD_DIR [--runs N] [--earlier OTHER_LUMO]

The player plays a folder of three steady 1 kHz tones given on the command
line, its sound going to SDL's disk driver in real time (a file that grows
by one device period at a time, when the device takes that period). For
each of N events (medians; XTest input sent from this process, timed when
the X server has it):
1. Volume: a press on the volume bar (full, then half, by turns): the time
   until the first period at the new level reaches the file.
2. Mute: Ctrl+S, by turns on and off: the same.
3. Pause: a click on the play button, by turns pause and resume: the time
   until the first silent period (pause) or sounding period (resume).
4. MPRIS Next and Stop (then Play): the time until the call is answered
   and until a property read right after it is answered (the user-interface
   thread is free again).
The file's size is watched every few hundred microseconds; a period's time
is when the file first held it.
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_bench import Desktop, SessionBus, XTestButton, window_of  # noqa: E402
from window_bench import stop  # noqa: E402

VOLUME_FULL = (257, 114)
VOLUME_HALF = (252, 114)
PLAY_BUTTON = (128, 110)
BLOCK = 64  # frames per level measurement
RATE = 44100
MPRIS = "org.mpris.MediaPlayer2.Player"


def make_tones(folder):
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(folder, "tone.wav")
    if not os.path.exists(wav):
        subprocess.run(["sox", "-n", "-r", str(RATE), "-b", "16", "-c", "2", wav, "synth", "120",
                        "sine", "1000", "vol", "0.5"], check=True)
    for n in range(1, 4):
        song = os.path.join(folder, f"tone-{n}.m4a")
        if not os.path.exists(song):
            subprocess.run(["fdkaac", "-S", "-p", "2", "-b", "128000", wav, "-o", song], check=True)
    os.remove(wav)


class Keys(XTestButton):
    """XTest key presses (and the button's) from this process."""

    def __init__(self):
        super().__init__()
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]

    def key(self, name, down):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)


class Output:
    """The disk driver's file: its size over time, and its samples."""

    def __init__(self, path):
        self.path = path
        self.sizes = []  # (monotonic time, size) at each change
        self.running = True
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        last = -1
        while self.running:
            try:
                size = os.path.getsize(self.path)
            except OSError:
                size = -1
            if size != last:
                self.sizes.append((time.monotonic(), size))
                last = size
            time.sleep(0.0003)

    def size_at(self, t):
        size = 0
        for when, s in self.sizes:
            if when > t:
                break
            size = s
        return max(size, 0)

    def time_reaching(self, offset, after):
        for when, s in self.sizes:
            if when >= after and s > offset:
                return when
        return None

    def peaks(self):
        with open(self.path, "rb") as f:
            data = f.read()
        s = array.array("h", data[: len(data) // 4 * 4])
        return [max(abs(v) for v in s[i: i + BLOCK * 2]) for i in range(0, len(s) - BLOCK * 2,
                                                                       BLOCK * 2)]

    def close(self):
        self.running = False


def level_change_ms(output, t_event, louder):
    """Milliseconds from t_event until the first block of the file after the
    event whose level moved away from the level before it (up when
    `louder`, else down); None when it did not within 0.8 s."""
    time.sleep(0.8)
    first = output.size_at(t_event) // (BLOCK * 4)
    peaks = output.peaks()
    if first < 4 or first >= len(peaks):
        return None
    before = max(peaks[first - 4:first])
    for b in range(first, len(peaks)):
        if (louder and peaks[b] > before * 1.25 + 50) or (not louder and peaks[b] < before * 0.8):
            when = output.time_reaching(b * BLOCK * 4, t_event)
            return None if when is None else (when - t_event) * 1000
    return None


def median_text(values):
    if not values:
        return "n/a"
    return f"{statistics.median(values):.1f} ms (min {min(values):.1f}, max {max(values):.1f})"


def measure(build_lumo, tones, work, runs, label):
    folder = os.path.join(work, label)
    os.makedirs(folder)
    lumo = os.path.join(folder, "lumo")
    shutil.copy(build_lumo, lumo)
    audio = os.path.join(folder, "audio.raw")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
    env.pop("SDL_DISKAUDIODELAY", None)
    p = subprocess.Popen([lumo, tones], env=env, stderr=subprocess.DEVNULL)
    output = Output(audio)
    keys = Keys()
    results = {"volume": [], "mute": [], "pause": [], "next": [], "next free": [],
               "stop": [], "stop free": [], "play": []}
    try:
        window = window_of(p.pid)
        end = time.monotonic() + 10
        while output.size_at(time.monotonic()) < RATE * 4 and time.monotonic() < end:
            time.sleep(0.05)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)

        def click(at):
            subprocess.run(["xdotool", "mousemove", "--window", window, str(at[0]), str(at[1])],
                           check=True)
            time.sleep(0.2)  # apart from the last click: not a double click
            keys.send(1, True)
            t = time.monotonic()
            keys.send(1, False)
            return t

        for run in range(runs):
            quieter = run % 2 == 0
            t = click(VOLUME_HALF if quieter else VOLUME_FULL)
            results["volume"].append(level_change_ms(output, t, not quieter))
        click(VOLUME_FULL)
        time.sleep(0.3)
        for run in range(runs):
            muting = run % 2 == 0
            keys.key("Control_L", True)
            keys.key("s", True)
            t = time.monotonic()
            keys.key("s", False)
            keys.key("Control_L", False)
            results["mute"].append(level_change_ms(output, t, not muting))
        for run in range(runs):
            pausing = run % 2 == 0
            t = click(PLAY_BUTTON)
            results["pause"].append(level_change_ms(output, t, not pausing))
        mpris_calls(results, runs)
    finally:
        keys.close()
        output.close()
        stop(p)
    return {k: [v for v in vs if v is not None] for k, vs in results.items()}


def mpris_calls(results, runs):
    import dbus  # Debian's python3-dbus, beside the system interpreter
    bus = dbus.SessionBus()
    names = [n for n in bus.list_names() if str(n).startswith("org.mpris.MediaPlayer2.")]
    if not names:
        print("no MPRIS player on the bus")
        return
    player = bus.get_object(names[0], "/org/mpris/MediaPlayer2")

    def timed(method):
        t0 = time.monotonic()
        getattr(player, method)(dbus_interface=MPRIS)
        t1 = time.monotonic()
        player.Get(MPRIS, "PlaybackStatus", dbus_interface="org.freedesktop.DBus.Properties")
        t2 = time.monotonic()
        return (t1 - t0) * 1000, (t2 - t0) * 1000

    for _ in range(runs):
        answered, free = timed("Next")
        results["next"].append(answered)
        results["next free"].append(free)
        time.sleep(0.15)
        answered, free = timed("Stop")
        results["stop"].append(answered)
        results["stop free"].append(free)
        time.sleep(0.1)
        results["play"].append(timed("Play")[1])
        time.sleep(0.15)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--earlier", help="another lumo executable measured the same way")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="lumo-response-bench-")
    tones = os.path.join(tempfile.gettempdir(), "lumo-bench", "tones")
    make_tones(tones)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    desktop = Desktop()
    bus = SessionBus()
    try:
        players = [("", os.path.join(args.build, "src/shell/lumo"))]
        if args.earlier:
            players.append(("earlier", args.earlier))
        for label, lumo in players:
            r = measure(lumo, tones, work, args.runs, label or "now")
            print(f"{label or 'this build'}: medians of {args.runs} events, disk driver in real time")
            print(f"  volume click to the new level at the device   {median_text(r['volume'])}")
            print(f"  Ctrl+S (mute) to silence or sound             {median_text(r['mute'])}")
            print(f"  play button (pause/resume) to the device      {median_text(r['pause'])}")
            print(f"  MPRIS Next answered                           {median_text(r['next'])}")
            print(f"  MPRIS Next, then a property read answered     {median_text(r['next free'])}")
            print(f"  MPRIS Stop answered                           {median_text(r['stop'])}")
            print(f"  MPRIS Stop, then a property read answered     {median_text(r['stop free'])}")
            print(f"  MPRIS Play, then a property read answered     {median_text(r['play'])}")
    finally:
        bus.close()
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
