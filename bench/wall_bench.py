#!/usr/bin/env python3
"""The wall under load, on loopback.

  rooms [N] [SECONDS]  N simulated rooms (100) in this process, each on its own MQTT connection
                       as a room has it: online and state retained at QoS 1, alive every second,
                       and a switch of the speaking side every second (a new state), against
                       mosquitto and zandrel-wall. A WebSocket client of the wall, in a process of
                       its own, reads every rooms message. Figures: the wall's CPU (utime + stime
                       from /proc over the run), its largest resident memory (VmRSS, read every
                       second), and the delay from a state's publish to the first rooms message
                       that carries it (each switch marks its state; both ends read the machine's
                       monotonic clock), p50/p99.
  keys [PRESSES]       20 real timers, their wall and the dashboard in headless Chromium; one room
                       takes a pause or continue through its HTTP API (the keys' path) every 0.4 to
                       0.7 s, and the figure is the time from sending the command to the frame
                       that drew the change on the room's tile (the page stamps the frame with
                       performance.now(), bracketed against this process's clock), p50/p99.

usage: wall_bench.py TIMER WALL SOURCE rooms|keys [...]"""

import json
import multiprocessing
import os
import random
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wall"))
import wallsetup  # noqa: E402
from wallsetup import WallProcess, browser, mqttsim, read_tiles  # noqa: E402


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def rss_kib(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def reader(port, seconds, out):
    """A view of the wall: (arrival ms, room, mark) for each marked state it first sees."""
    import wsclient
    client = wsclient.Client(port)
    seen = {}
    arrivals = []
    messages = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            at, msg = client.recv(1.0)
        except TimeoutError:
            continue
        if msg.get("type") != "rooms":
            continue
        messages += 1
        for r in msg["rooms"]:
            state = r.get("state")
            if not state or '"mark":' not in state:
                continue
            mark = json.loads(state).get("mark")
            if seen.get(r["room"]) != mark:
                seen[r["room"]] = mark
                arrivals.append((at, r["room"], mark))
    client.close()
    out.put((messages, arrivals))


def bench_rooms(wall_exe, count, seconds):
    broker = mqttsim.Broker(browser.free_port()).start()
    wall = WallProcess(wall_exe, broker.port, browser.free_port()).start()
    rooms = []
    try:
        rooms = [mqttsim.SimRoom(broker.port, "R%03d" % i) for i in range(1, count + 1)]
        time.sleep(1)
        out = multiprocessing.Queue()
        view = multiprocessing.Process(target=reader, args=(wall.port, seconds + 3, out))
        view.start()
        time.sleep(1)
        pid = wall.proc.pid
        ticks0, t0 = cpu_ticks(pid), time.monotonic()
        rss = [rss_kib(pid)]
        published = {}
        # Each room switches once a second, the rooms spread over the second.
        phase = {r.name: random.random() for r in rooms}
        next_switch = {r.name: t0 + phase[r.name] for r in rooms}
        mark = 0
        last_rss = t0
        while time.monotonic() - t0 < seconds:
            now = time.monotonic()
            for r in rooms:
                if now >= next_switch[r.name]:
                    mark += 1
                    published[(r.name, mark)] = r.switch(mark)
                    next_switch[r.name] += 1.0
                r.tick()
            if now - last_rss >= 1:
                rss.append(rss_kib(pid))
                last_rss = now
            time.sleep(0.002)
        used = (cpu_ticks(pid) - ticks0) / os.sysconf("SC_CLK_TCK")
        elapsed = time.monotonic() - t0
        messages, arrivals = out.get(timeout=30)
        view.join()
        delays = [at - published[(room, m)] for at, room, m in arrivals
                  if (room, m) in published]
        print("rooms %d, %.0f s, %d switches published, %d seen by the view, %d rooms messages"
              % (count, elapsed, len(published), len(delays), messages))
        print("wall CPU %.1f %% of one core, largest RSS %.1f MiB"
              % (100 * used / elapsed, max(rss) / 1024))
        print("publish to view: p50 %.1f ms, p99 %.1f ms, max %.1f ms"
              % (percentile(delays, 50), percentile(delays, 99), max(delays)))
    finally:
        for r in rooms:
            r.client.disconnect()
        wall.stop()
        broker.stop()


def bench_keys(timer_exe, wall_exe, src, presses):
    driver = browser.chromium(1920, 1080)
    game = wallsetup.Tournament(timer_exe, wall_exe, src, 20)
    delays = []
    try:
        game.start()
        driver.get(game.wall.url("/"))
        browser.wait_for(lambda: all((read_tiles(driver)["rooms"].get(wallsetup.room_name(i))
                                      or {}).get("online") for i in range(1, 21)),
                         30, "20 tiles")
        room = "R07"
        game.command(room, "start")
        browser.wait_for(lambda: read_tiles(driver)["rooms"][room]["run"] == "counting", 10,
                         "counting")
        offset, err = browser.page_clock(driver)
        expect = "counting"
        for _ in range(presses):
            time.sleep(random.uniform(0.4, 0.7))
            expect = "paused" if expect == "counting" else "counting"
            before = read_tiles(driver)["rooms"][room]["drawnAt"]
            sent = time.monotonic() * 1000
            game.command(room, "pause")
            tile = browser.wait_for(
                lambda: (lambda t: t if t["run"] == expect and t["drawnAt"] != before else None)(
                    read_tiles(driver)["rooms"][room]), 10, "the tile's change", interval=0.01)
            delays.append(tile["drawnAt"] + offset - sent)
        print("key to tile, %d presses: p50 %.1f ms, p99 %.1f ms, max %.1f ms (page clock ±%.1f ms)"
              % (len(delays), percentile(delays, 50), percentile(delays, 99), max(delays), err))
    finally:
        driver.quit()
        game.stop()


def main():
    if len(sys.argv) < 5:
        print(__doc__)
        return 2
    timer_exe, wall_exe, src, what = sys.argv[1:5]
    rest = [int(a) for a in sys.argv[5:]]
    if what == "rooms":
        bench_rooms(wall_exe, *(rest + [100, 60][len(rest):]))
    elif what == "keys":
        bench_keys(timer_exe, wall_exe, src, *(rest + [50][len(rest):]))
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
