#!/usr/bin/env python3
"""CPU of the desktop lyric's process with ~40 barrage lines flying, beside its idle cost
and beside a reference build of the program in the same run.

Usage (under X; the lyric window needs a screen):
    xvfb-run -a -s "-screen 0 1920x1080x24" bench/overlay_cpu.py build-release/src/wavenest \
        [lines-per-second] [runs] [--reference OTHER-BUILD/wavenest]

Plays the main process's part: listens on loopback, starts the program as the lyric
process with the one-time secret, sends the barrage kind with a style whose band is the
whole screen in 24-pixel text (about 38 lanes at 1080 pixels), then lyric lines. A line
crosses the band in 10 s, so 4 lines a second keep about 40 on screen; with that many
lanes none waits long enough for a newer line to push it out. The process says on stderr
(WAVENEST_OVERLAY_STATS) how many lines are on screen; the bench prints the least and the
most it said while measuring. Each run prints the process's CPU time over 10 s as a share
of one core, idle first, then with the lines; the summary gives the least and the median
of the runs, with the machine's load average beside them. With --reference, each run
measures that build right before this one under the same load (an earlier commit's
release build, say), so the two are compared in one run.
"""
import json
import os
import re
import secrets
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time


def frame(obj):
    payload = json.dumps(obj, ensure_ascii=False).encode()
    return struct.pack(">I", len(payload)) + payload


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pid, seconds, tick=None):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        if tick:
            tick()
        time.sleep(0.05)
    return 100.0 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


# a band over the whole screen in small text: the most lanes the style allows room for
BAND_STYLE = {"fontSize": 24, "hBarrageHight": 1.0, "hBarrageDy": 0.0, "vBarrageHight": 1.0, "vBarrageDy": 0.0}


def run_once(program, rate):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    secret = secrets.token_hex(32)
    env = dict(os.environ, WAVENEST_OVERLAY_SECRET=secret, QT_QPA_PLATFORM="xcb", WAVENEST_OVERLAY_STATS="1")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    child = subprocess.Popen([program, "WavenestWindowsOveraly", str(server.getsockname()[1])], env=env,
                             stderr=subprocess.PIPE, text=True, errors="replace")
    on_screen = []  # (time, count) as the process says them
    pattern = re.compile(r"wavenest overlay: (\d+) lines on screen")

    def read_stderr():
        for text in child.stderr:
            m = pattern.search(text)
            if m:
                on_screen.append((time.monotonic(), int(m.group(1))))
            else:
                sys.stderr.write(text)

    threading.Thread(target=read_stderr, daemon=True).start()
    server.settimeout(120)
    conn, _ = server.accept()
    head = conn.recv(4, socket.MSG_WAITALL)
    hello = conn.recv(struct.unpack(">I", head)[0], socket.MSG_WAITALL).decode()
    assert hello == secret, "the lyric process did not prove itself"
    conn.sendall(frame({"cmd": 10, "content": ""}) + frame({"cmd": 4, "content": None}) +
                 frame({"cmd": 5, "content": {"lyricOverlayType": 1}}) + frame({"cmd": 1110, "content": BAND_STYLE}))
    time.sleep(5)  # the window settles
    idle = measure(child.pid, 10)

    sent = [0]
    next_at = [time.monotonic()]

    def tick():
        while time.monotonic() >= next_at[0]:
            sent[0] += 1
            text = "第%d句 故事的小黄花 从出生那年就飘着" % sent[0]
            conn.sendall(frame({"cmd": 101, "content": {"id": sent[0], "content": text}}))
            conn.sendall(frame({"cmd": 110, "content": sent[0]}))
            next_at[0] += 1.0 / rate

    measure(child.pid, 12, tick)  # the band fills up
    started = time.monotonic()
    busy = measure(child.pid, 10, tick)
    ended = time.monotonic()
    conn.sendall(frame({"cmd": 2, "content": ""}))
    code = child.wait(timeout=60)
    counts = [n for t, n in on_screen if started <= t <= ended]
    return idle, busy, counts, code


def main():
    args = sys.argv[1:]
    reference = None
    if "--reference" in args:
        at = args.index("--reference")
        reference = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    program = os.path.abspath(args[0])
    rate = float(args[1]) if len(args) > 1 else 4.0
    runs = int(args[2]) if len(args) > 2 else 3
    builds = ([("reference", reference)] if reference else []) + [("overlay", program)]
    results = {name: ([], []) for name, _ in builds}
    for i in range(runs):
        for name, path in builds:
            load = os.getloadavg()[0]
            idle, busy, counts, code = run_once(path, rate)
            results[name][0].append(idle)
            results[name][1].append(busy)
            span = f"{min(counts)}-{max(counts)}" if counts else "?"
            print(f"run {i + 1} {name:9}: idle {idle:5.1f} %, with {span} lines on screen {busy:5.1f} % of one core"
                  f" (load {load:.2f} before, exit code {code})", flush=True)
    for name, path in builds:
        idles, busies = results[name]
        print(f"{name:9} idle:        min {min(idles):5.1f} %  median {statistics.median(idles):5.1f} % of one core")
        print(f"{name:9} with lines:  min {min(busies):5.1f} %  median {statistics.median(busies):5.1f} % of one core"
              f"  ({path})")
    print(f"load average now {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")


if __name__ == "__main__":
    main()
