#!/usr/bin/python3
"""CPU while a song plays: lumo-tool.exe under wine (DirectSound) against the
Linux lumo-tool (SDL), both into one PulseAudio null sink of this script's
own, in alternating rounds so that the machine's load hits both alike.

  windows_play_cpu.py WINDOWS_TOOL LINUX_TOOL SONG WINESERVER_PID [--runs N] [--seconds S]

The Windows side's cost is its process (the program and wine in it) plus
what the wine server (WINESERVER_PID, this run's own) spent meanwhile;
each side's start (`help`, measured alike) is taken off, so what remains
is the playing. Prints the medians and their ratio (goal: Windows <= 1.3x
Linux), and the wine server's share."""
import argparse
import os
import resource
import statistics
import subprocess
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def server_cpu(pid):
    """User + system seconds of a process that is not our child."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def children_cpu():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def measured(argv, env, server=None):
    """CPU seconds of one run: the process's and the wine server's."""
    before, server_before = children_cpu(), server_cpu(server) if server else 0
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return children_cpu() - before, (server_cpu(server) - server_before if server else 0)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("win_tool")
    p.add_argument("linux_tool")
    p.add_argument("song")
    p.add_argument("wineserver", type=int)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--seconds", type=int, default=20)
    a = p.parse_args()
    tmp = tempfile.mkdtemp()
    env = dict(os.environ, HOME=tmp, XDG_RUNTIME_DIR=tmp, DBUS_SESSION_BUS_ADDRESS="disabled:",
               PULSE_SERVER=f"unix:{tmp}/native", SDL_AUDIODRIVER="pulseaudio")
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--system=no", f"--log-target=file:{tmp}/pulse.log",
         "-L", f"module-native-protocol-unix socket={tmp}/native auth-anonymous=1",
         "-L", "module-null-sink sink_name=lumo rate=44100 format=s16le channels=2"], env=env)
    try:
        for _ in range(200):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        play = ["play", a.song, "--seconds", str(a.seconds)]
        wine = os.environ.get("LUMO_WINE64", "/usr/lib/wine/wine64")
        win, lin, share = [], [], []
        for _ in range(a.runs):
            start = sum(measured([a.linux_tool, "help"], env))
            lin.append(sum(measured([a.linux_tool] + play, env)) - start)
            start = sum(measured([wine, a.win_tool, "help"], env, a.wineserver))
            own, served = measured([wine, a.win_tool] + play, env, a.wineserver)
            win.append(own + served - start)
            share.append(served)
        w, l = statistics.median(win), statistics.median(lin)
        print(f"CPU while playing {a.seconds} s (median of {a.runs}, starts taken off): "
              f"Linux {l:.3f} s ({100 * l / a.seconds:.2f} %), Windows under wine {w:.3f} s "
              f"({100 * w / a.seconds:.2f} %, the wine server {statistics.median(share):.3f} s): "
              f"{w / l:.2f}x (goal <= 1.3x: {'met' if w / l <= 1.3 else 'MISSED'})")
    finally:
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", tmp])


main()
