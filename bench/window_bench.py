#!/usr/bin/python3
"""The player window on a virtual X server, measured from outside.

  window_bench.py BUILD_DIR [--runs N] [--idle-seconds S] [--play-seconds S]

1. Start to the first mapped window with fresh settings (median of N runs):
   the time from starting `lumo` to the X server's MapNotify of its window,
   beside a bare shaped Qt window of the same size (bare_qt_window) started
   the same way, alternately, so both see the same load.
2. The window shown, nothing playing, the pointer elsewhere: CPU over S s.
3. Playing the 4-minute HE-AAC v2 song with the window shown, against
   `lumo-tool play` of the same song in the same run: CPU over S s of steady
   playing (from 2 s after each one's start), peak RSS.
Sound goes to SDL's dummy driver (real time, silent)."""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")
SETTLE = 2.0  # seconds of start-up left out of the playing figures


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def status_mb(pid, field):
    """A memory figure of /proc/PID/status (VmHWM: the peak RSS, VmRSS: now) in MB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def peak_rss_mb(pid):
    return status_mb(pid, "VmHWM")


class Desktop:
    """Xvfb plus an xev on the root window that timestamps every MapNotify."""

    def __init__(self):
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = self.xvfb.stdout.readline().decode().strip()
        os.environ["DISPLAY"] = ":" + number
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ["SDL_AUDIODRIVER"] = "dummy"
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.maps = []
        self.cond = threading.Condition()
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.3)  # xev selects its events before the first measurement

    def _read(self):
        for line in self.xev.stdout:
            if line.startswith(b"MapNotify"):
                with self.cond:
                    self.maps.append(time.monotonic())
                    self.cond.notify_all()

    def wait_map_after(self, t0, timeout=30):
        with self.cond:
            self.cond.wait_for(lambda: any(t >= t0 for t in self.maps), timeout)
            later = [t for t in self.maps if t >= t0]
            return later[0] if later else None

    def close(self):
        self.xev.terminate()
        self.xvfb.terminate()
        self.xev.wait()
        self.xvfb.wait()


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def make_song(folder):
    song = os.path.join(folder, "song-240-p29-48000.m4a")
    if not os.path.exists(song):
        wav = os.path.join(folder, "music-240.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", "240",
                        "pluck", "220", "pluck", "330", "remix", "1", "2", "vol", "0.4"],
                       check=True)
        subprocess.run(["fdkaac", "-S", "-p", "29", "-b", "48000", wav, "-o", song], check=True)
    return song


def player_copies(build, earlier, work, prepare):
    """This build's player (prefix "") and, when given, the `earlier` one
    (prefix "earlier "), each copied into a folder of its own under `work`
    that `prepare(folder)` then fills; {prefix: path of the copy}."""
    sources = {"": os.path.join(build, "src/shell/lumo")}
    if earlier:
        sources["earlier "] = earlier
    players = {}
    for prefix, source in sources.items():
        folder = os.path.join(work, "earlier" if prefix else "now")
        os.makedirs(folder)
        players[prefix] = os.path.join(folder, "lumo")
        shutil.copy(source, players[prefix])
        prepare(folder)
    return players


def tool_play(tool, song, seconds):
    """`lumo-tool play` of the song: CPU seconds over `seconds` of steady
    playing (from SETTLE s after its start) and its peak RSS in MB."""
    t = subprocess.Popen([tool, "play", song, "--seconds", str(seconds + SETTLE + 1)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = time.monotonic()
    time.sleep(SETTLE)
    c0 = cpu_seconds(t.pid)
    used, rss = 0.0, 0.0
    while time.monotonic() < started + SETTLE + seconds and t.poll() is None:
        try:
            used = cpu_seconds(t.pid) - c0
            rss = peak_rss_mb(t.pid)
        except (FileNotFoundError, ProcessLookupError):
            break
        time.sleep(0.05)
    stop(t)
    return used, rss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--play-seconds", type=float, default=60)
    args = parser.parse_args()
    player_built = os.path.join(args.build, "src/shell/lumo")
    tool = os.path.join(args.build, "tools/lumo-tool/lumo-tool")
    work = tempfile.mkdtemp(prefix="lumo-window-bench-")
    # A folder of its own: the settings and lyrics beside the program start fresh.
    player = os.path.join(work, "lumo")
    shutil.copy(player_built, player)
    media = os.path.join(tempfile.gettempdir(), "lumo-bench")
    os.makedirs(media, exist_ok=True)
    desktop = Desktop()
    try:
        bare = os.path.join(args.build, "bench/bare_qt_window")
        times = {"lumo": [], "bare": []}
        for _ in range(args.runs):
            for name in ("Lumo.ini", "Lyrics"):
                path = os.path.join(work, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif os.path.exists(path):
                    os.remove(path)
            for label, program in (("lumo", player), ("bare", bare)):
                if not os.path.exists(program):
                    continue
                t0 = time.monotonic()
                p = subprocess.Popen([program], stderr=subprocess.DEVNULL)
                mapped = desktop.wait_map_after(t0)
                stop(p)
                if mapped is None:
                    sys.exit(f"the window of {program} did not appear")
                times[label].append((mapped - t0) * 1000)
        median = statistics.median(times["lumo"])
        print(f"start to first mapped window: median {median:.0f} ms, min {min(times['lumo']):.0f}, "
              f"max {max(times['lumo']):.0f} ({args.runs} runs; goal < 120 ms: "
              f"{'met' if median < 120 else 'MISSED'})", flush=True)
        if times["bare"]:
            b = statistics.median(times["bare"])
            print(f"  a bare shaped Qt window in the same runs: median {b:.0f} ms; "
                  f"lumo - bare = {median - b:.0f} ms", flush=True)

        t0 = time.monotonic()
        p = subprocess.Popen([player], stderr=subprocess.DEVNULL)
        desktop.wait_map_after(t0)
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
        time.sleep(2)  # start-up's own work is not part of the idle figure
        c0 = cpu_seconds(p.pid)
        time.sleep(args.idle_seconds)
        idle = (cpu_seconds(p.pid) - c0) / args.idle_seconds * 100
        stop(p)
        print(f"window shown, not playing: {idle:.3f} % of a core over {args.idle_seconds:.0f} s "
              f"(goal < 0.1 %: {'met' if idle < 0.1 else 'MISSED'})", flush=True)

        song = make_song(media)
        t0 = time.monotonic()
        p = subprocess.Popen([player, song], stderr=subprocess.DEVNULL)
        desktop.wait_map_after(t0)
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
        # Both are measured while playing steadily, from SETTLE s after the
        # start: what either does once at start-up is not part of the figure.
        time.sleep(SETTLE)
        c0 = cpu_seconds(p.pid)
        time.sleep(args.play_seconds)
        window_cpu = cpu_seconds(p.pid) - c0
        window_rss = peak_rss_mb(p.pid)
        stop(p)
        tool_cpu, tool_rss = tool_play(tool, song, args.play_seconds)
        ratio = window_cpu / tool_cpu if tool_cpu else float("inf")
        print(f"playing {args.play_seconds:.0f} s of the 4-minute HE-AAC v2 song: lumo "
              f"{window_cpu:.2f} s CPU, peak RSS {window_rss:.1f} MB; lumo-tool play "
              f"{tool_cpu:.2f} s CPU, peak RSS {tool_rss:.1f} MB; ratio {ratio:.2f} "
              f"(goal <= 1.3: {'met' if ratio <= 1.3 else 'MISSED'}; RSS goal < 45 MB: "
              f"{'met' if window_rss < 45 else 'MISSED'})", flush=True)
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
