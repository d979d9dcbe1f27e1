#!/usr/bin/python3
"""The network views measured through a delay proxy of our own on loopback.

    /usr/bin/python3 bench/netproxy.py build/display/zandrel [--views 200] [--seconds 30]

Starts the timer (offscreen, dummy sound) on a two-clock stage and a proxy in front of it that
holds every chunk 5 ms plus an exponential jitter (mean 20 ms) each way, in order, as a congested
Wi-Fi would. Then, all at once: <views> WebSocket views straight on the timer, one audience view
in headless Chromium and one phone remote in another, both through the proxy. The remote taps
开始/切换 every 400 ms while the audience view is read as fast as the driver allows. Prints:

- view: how far the digits the browser draws are from the timer's own at the instant of the
  frame, in ms of the timer's clock (0 while the drawn tenth is the one the timer shows). The page
  reads its time from performance.now(); the timer from steady_clock; both are the machine's
  monotonic clock, so the true offset is known here to the bracket of a script call.
- broadcast: from a change in the timer (the snapshot's serverTime) to its arrival at each of the
  direct views, p50/p99/max over views x changes.
- command: from the tap in the remote page to the timer's change, through the proxy, p50/p95.
- duplicates: 1,000 commands through the proxy, each seq sent more than once and reordered
  nearby; the switches the timer made against the number of distinct rising seqs.
"""

import argparse
import asyncio
import bisect
import json
import multiprocessing
import os
import random
import selectors
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser  # noqa: E402
import wsclient  # noqa: E402

STAGES = ["Name1=自由辩论", "Time1=20:00", "Alarm1=00:30", "DJS1=0", "Show1=2", "Limit1=0"]


def percentile(values, p):
    if not values:
        return float("nan")
    s = sorted(values)
    k = min(len(s) - 1, max(0, int(round(p / 100 * (len(s) - 1)))))
    return s[k]


# ---- the delay proxy (its own process, so nothing here delays it) ----

def proxy_main(listen_port, target_port, delay_ms, jitter_ms, seed, ready):
    rng = random.Random(seed)

    async def pipe(reader, writer):
        loop = asyncio.get_running_loop()
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if not data:
                    writer.close()
                    return
                writer.write(data)
                await writer.drain()

        task = asyncio.create_task(deliver())
        last_due = 0.0
        try:
            while True:
                data = await reader.read(65536)
                # A TCP stream keeps its order: a chunk never overtakes the one before it.
                due = max(loop.time() + (delay_ms + rng.expovariate(1 / jitter_ms)) / 1000,
                          last_due)
                last_due = due
                queue.put_nowait((due, data))
                if not data:
                    break
        except ConnectionError:
            queue.put_nowait((0, b""))
        await task

    async def handle(client_reader, client_writer):
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target_port)
        except OSError:
            client_writer.close()
            return
        for w in (client_writer, up_writer):
            w.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            await asyncio.gather(pipe(client_reader, up_writer), pipe(up_reader, client_writer))
        except (ConnectionError, OSError):
            pass

    async def serve():
        server = await asyncio.start_server(handle, "127.0.0.1", listen_port)
        ready.set()
        async with server:
            await server.serve_forever()

    asyncio.run(serve())


# ---- the direct views (their own process: the receive times must not wait on this one) ----

def fanout_main(port, views, ready, stop, results):
    clients = []
    for _ in range(views):
        c = wsclient.Client(port)
        c.sock.setblocking(False)
        clients.append(c)
    sel = selectors.DefaultSelector()
    for i, c in enumerate(clients):
        sel.register(c.sock, selectors.EVENT_READ, i)
    log = [[] for _ in clients]
    ready.set()
    while not stop.is_set():
        for key, _ in sel.select(0.1):
            try:
                data = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            at = time.monotonic() * 1000
            if data:
                log[key.data].append((at, data))
            else:
                sel.unregister(key.fileobj)
    # Parsed after the run: a message counts as arrived with the chunk that completed it.
    out = []
    dropped = 0
    for i, c in enumerate(clients):
        reader = c.reader
        for at, data in log[i]:
            for opcode, payload in reader.feed(data):
                if opcode == 8:
                    dropped += 1
                elif opcode == 1:
                    msg = json.loads(payload.decode())
                    if msg.get("type") == "state":
                        out.append((i, at, msg["serverTime"]))
        c.sock.close()
    results.put({"states": out, "closed": dropped})


# ---- the feed as the timer tells it (a thread: only serverTime matters here) ----

class Feed(threading.Thread):
    def __init__(self, port):
        super().__init__(daemon=True)
        self.client = wsclient.Client(port)
        self.offset, self.rtt = self.client.clock_offset(20)
        self.snapshots = []
        self.times = []
        self.running = True

    def run(self):
        while self.running:
            try:
                _, msg = self.client.recv(0.5)
            except TimeoutError:
                continue
            except (wsclient.Closed, OSError):
                return
            if msg.get("type") == "state":
                self.snapshots.append(msg)

    def at(self, server_ms):
        """The snapshot in force at a server time."""
        if len(self.times) != len(self.snapshots):
            self.times = [s["serverTime"] for s in self.snapshots]
        i = bisect.bisect_right(self.times, server_ms)
        return self.snapshots[i - 1] if i else None


def drawn_at(clock, server_ms):
    t = browser.tenths_at(clock, server_ms)
    if t < 0 and clock["left"] >= 0 and clock["look"] != "overtime":
        return 0
    return t


def view_error(feed, server_ms, drawn):
    """ms between the frame's instant and the nearest instant at which the timer showed the same
    digits on every clock (0 when they are the timer's at that instant), searched to 1 s."""
    def same(t):
        s = feed.at(t)
        if s is None:
            return False
        return all(not c["shown"] or browser.format_tenths(drawn_at(c, t)) == drawn[i]
                   for i, c in enumerate(s["clocks"]))
    for d in range(0, 1001):
        if same(server_ms - d) or same(server_ms + d):
            return d
    return 1000


READ_VIEW = """
const v = window.zandrelView;
return [v.shownAt, v.clocks[0], v.clocks[1], v.offset];
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("exe")
    ap.add_argument("--views", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--delay", type=float, default=5, help="one-way delay, ms")
    ap.add_argument("--jitter", type=float, default=20, help="mean of the exponential jitter, ms")
    ap.add_argument("--duplicates", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=22)
    args = ap.parse_args()

    multiprocessing.set_start_method("fork")
    folder = browser.temp_folder()
    port = browser.free_port()
    proxy_port = browser.free_port()
    browser.short_programme(ROOT, folder, port, STAGES)
    timer = browser.Timer(os.path.abspath(args.exe), folder, port).start()
    procs = []
    drivers = []
    try:
        ready = multiprocessing.Event()
        p = multiprocessing.Process(target=proxy_main, daemon=True,
                                    args=(proxy_port, port, args.delay, args.jitter, args.seed,
                                          ready))
        p.start()
        procs.append(p)
        ready.wait(10)

        fan_ready, fan_stop = multiprocessing.Event(), multiprocessing.Event()
        fan_results = multiprocessing.Queue()
        f = multiprocessing.Process(target=fanout_main, daemon=True,
                                    args=(port, args.views, fan_ready, fan_stop, fan_results))
        f.start()
        procs.append(f)
        if not fan_ready.wait(60):
            raise SystemExit("the %d direct views did not connect" % args.views)

        feed = Feed(port)
        feed.start()
        proxied = "http://127.0.0.1:%d" % proxy_port
        view = browser.chromium(1366, 768)
        drivers.append(view)
        view.get(proxied + "/")
        remote = browser.chromium(390, 844, mobile=True)
        drivers.append(remote)
        remote.get(proxied + "/remote")
        browser.wait_for(lambda: remote.execute_script(
            "return document.getElementById('conn').textContent === '已连接'"), 10, "remote")
        remote.execute_script(
            "document.getElementById('pin').value = arguments[0];"
            "document.getElementById('pair').click();", timer.pin)
        browser.wait_for(lambda: remote.execute_script("return window.zandrelRemote.paired"),
                         10, "pairing")
        view_offset, view_bracket = browser.page_clock(view)
        remote_offset, remote_bracket = browser.page_clock(remote)
        # Let the views' clock offset settle on the burst of pings.
        time.sleep(2.5)

        samples = []
        presses = 0
        end = time.monotonic() + args.seconds
        next_press = time.monotonic()
        first_press_server = None
        while time.monotonic() < end:
            if time.monotonic() >= next_press:
                remote.execute_script(
                    "document.querySelector('#buttons [data-command=\"start\"]').click()")
                presses += 1
                next_press += 0.4
            shown_at, c0, c1, page_offset = view.execute_script(READ_VIEW)
            if shown_at:
                samples.append((shown_at, [c0, c1], page_offset))
        time.sleep(1)
        sent = remote.execute_script("return window.zandrelRemote.sent")
        acks = remote.execute_script("return window.zandrelRemote.acks")

        # Views: the digits at the frame against the timer's at that instant.
        to_server_view = view_offset + feed.offset
        errors = []
        offset_errors = []
        for shown_at, drawn, page_offset in samples:
            server_ms = shown_at + to_server_view
            errors.append(view_error(feed, server_ms, drawn))
            if page_offset is not None:
                offset_errors.append(abs(page_offset - to_server_view))

        # Commands: each tap against the change it made (the taps switch the speaking clock).
        to_server_remote = remote_offset + feed.offset
        changes = []
        previous = None
        for s in feed.snapshots:
            key = (s["run"], s["speaking"])
            if previous is not None and key != previous:
                changes.append(s)
            previous = key
        first_press_server = sent[0]["at"] + to_server_remote if sent else 0
        changes = [c for c in changes if c["serverTime"] >= first_press_server - 1]
        command_ms = []
        for tap, change in zip(sent, changes):
            command_ms.append(change["serverTime"] - (tap["at"] + to_server_remote))

        # Duplicates and reordering through the proxy.
        dup = wsclient.Client(proxy_port)
        dup.send({"type": "pair", "pin": timer.pin})
        token = dup.wait(lambda m: m.get("type") in ("paired", "error"), 10)
        if token.get("type") != "paired":
            raise SystemExit("pairing for the duplicates failed: %r" % token)
        token = token["token"]
        rng = random.Random(args.seed)
        distinct = args.duplicates * 2 // 5
        order = list(range(1, distinct + 1))
        order += [rng.randint(1, distinct) for _ in range(args.duplicates - distinct)]
        order.sort(key=lambda s: s + rng.uniform(-4, 4))  # each seq near its place, reordered
        highest = 0
        rising = 0
        for s in order:
            if s > highest:
                highest = s
                rising += 1
        before = len(feed.snapshots)
        for s in order:
            dup.send({"type": "command", "token": token, "client": "duplicates", "seq": s,
                      "command": "start"})
        dup_acks = []
        deadline = time.monotonic() + 60
        while len(dup_acks) < len(order) and time.monotonic() < deadline:
            try:
                _, m = dup.recv(5)
            except TimeoutError:
                break
            if m.get("type") == "ack" and m.get("client") == "duplicates":
                dup_acks.append(m)
        time.sleep(0.5)
        acted = sum(1 for a in dup_acks if a.get("ok") and not a.get("duplicate"))
        switches = 0
        prev = feed.snapshots[before - 1]["speaking"] if before else None
        for s in feed.snapshots[before:]:
            if s["speaking"] != prev:
                switches += 1
            prev = s["speaking"]
        dup.close()

        fan_stop.set()
        fan = fan_results.get(timeout=60)
        broadcast = [at + feed.offset - server_time for _, at, server_time in fan["states"]]

        print("delay proxy: %.0f ms + exponential jitter, mean %.0f ms, each way" % (
            args.delay, args.jitter))
        print("true offsets: browser view +-%.2f ms, remote +-%.2f ms, feed rtt %.2f ms" % (
            view_bracket, remote_bracket, feed.rtt))
        print("view (%d frames read): error p50 %.0f ms, p95 %.0f ms, max %.0f ms; "
              "its clock offset off by p95 %.1f ms" % (
                  len(errors), percentile(errors, 50), percentile(errors, 95), max(errors),
                  percentile(offset_errors, 95)))
        print("broadcast to %d direct views (%d arrivals, %d closed): p50 %.1f ms, p99 %.1f ms, "
              "max %.1f ms" % (args.views, len(broadcast), fan["closed"],
                               percentile(broadcast, 50), percentile(broadcast, 99),
                               max(broadcast) if broadcast else float("nan")))
        print("command, tap to change through the proxy (%d taps, %d changes, %d acks): "
              "p50 %.0f ms, p95 %.0f ms, max %.0f ms" % (
                  presses, len(changes), len(acks), percentile(command_ms, 50),
                  percentile(command_ms, 95), max(command_ms) if command_ms else float("nan")))
        print("duplicates: %d commands, %d distinct seqs, %d rising in send order; %d acks, "
              "%d acted, %d switches, extra switches %d" % (
                  len(order), distinct, rising, len(dup_acks), acted, switches,
                  switches - rising))
        return 0
    finally:
        for d in drivers:
            d.quit()
        for p in procs:
            p.terminate()
        timer.stop()


if __name__ == "__main__":
    sys.exit(main())
