#!/usr/bin/env python3
"""CPU of the desktop lyric's process with barrage lines flying, beside its idle cost.

Usage (under X; the lyric window needs a screen):
    xvfb-run -a -s "-screen 0 1920x1080x24" bench/overlay_cpu.py build/src/wavenest [lines-per-second]

Plays the main process's part: listens on loopback, starts the program as the lyric
process with the one-time secret, checks its first frame, sends the barrage kind and then
lyric lines. Each line lives 11 s, so 4 lines a second keep about 44 on screen. Prints the
process's CPU time over 10 s as a share of one core, idle first, then with the lines.
"""
import json
import os
import secrets
import socket
import struct
import subprocess
import sys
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


def main():
    program = os.path.abspath(sys.argv[1])
    rate = float(sys.argv[2]) if len(sys.argv) > 2 else 4.0
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    secret = secrets.token_hex(32)
    env = dict(os.environ, WAVENEST_OVERLAY_SECRET=secret, QT_QPA_PLATFORM="xcb")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    child = subprocess.Popen([program, "WavenestWindowsOveraly", str(server.getsockname()[1])], env=env)
    server.settimeout(120)
    conn, _ = server.accept()
    head = conn.recv(4, socket.MSG_WAITALL)
    hello = conn.recv(struct.unpack(">I", head)[0], socket.MSG_WAITALL).decode()
    assert hello == secret, "the lyric process did not prove itself"
    conn.sendall(frame({"cmd": 10, "content": ""}) + frame({"cmd": 4, "content": None}) +
                 frame({"cmd": 5, "content": {"lyricOverlayType": 1}}))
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
    busy = measure(child.pid, 10, tick)
    on_screen = int(round(min(sent[0], 11 * rate)))
    conn.sendall(frame({"cmd": 2, "content": ""}))
    code = child.wait(timeout=60)
    print(f"overlay idle:                 {idle:5.1f} % of one core")
    print(f"overlay with ~{on_screen} lines flying: {busy:5.1f} % of one core")
    print(f"overlay exit code: {code}")


if __name__ == "__main__":
    main()
