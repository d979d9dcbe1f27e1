#!/usr/bin/python3
"""The network views measured through a delay proxy of our own on loopback.

    /usr/bin/python3 bench/netproxy.py build/display/zandrel [--views 200] [--seconds 30]

Starts the timer (offscreen, dummy sound) on a two-clock stage and a proxy in front of it that
holds every chunk 5 ms plus an exponential jitter (mean 20 ms) each way, in order, as a congested
Wi-Fi would. Then, all at once: <views> WebSocket views straight on the timer, one audience view
in headless Chromium and one phone remote in another, both through the proxy. Prints:

- view: while the remote hands the turn over every 2 s, how far the picture each frame of the
  browser draws is from the timer's own at the frame's instant: the page's clock error, plus,
  while a change has not reached the page, the time since that change. The page reads
  performance.now(), the timer steady_clock; both are the machine's monotonic clock, so the true
  offset is known here to the bracket of a script call. Also checked: every frame's digits are
  the ones its own snapshot gives at its own clock.
- broadcast: from a change in the timer (the snapshot's serverTime) to its arrival at each of the
  direct views, p50/p99/max over views x changes; the burst of duplicates apart.
- command: from the tap in the remote page to the timer's change, 75 taps 400 ms apart, through
  the proxy and then straight to the timer.
- duplicates: 1,000 commands through the proxy, seqs sent more than once and reordered nearby;
  the switches the timer made against the number of seqs above all before them in send order.
"""

import argparse
import asyncio
import bisect
import json
import math
import multiprocessing
import os
import random
import selectors
import socket
import struct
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

SO_TIMESTAMPNS = 35  # Linux: the kernel's receive time of each chunk, CLOCK_REALTIME


def fanout_main(port, views, ready, stop, results):
    clients = []
    for _ in range(views):
        c = wsclient.Client(port)
        c.sock.setblocking(False)
        c.sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        clients.append(c)
    # The kernel stamps in wall-clock time; the timer's clock is the monotonic one.
    real_minus_mono = min(time.time() - time.monotonic() for _ in range(50)) * 1000
    sel = selectors.DefaultSelector()
    for i, c in enumerate(clients):
        sel.register(c.sock, selectors.EVENT_READ, i)
    log = [[] for _ in clients]
    ended = 0
    ready.set()
    while not stop.is_set():
        for key, _ in sel.select(0.1):
            try:
                data, anc, _, _ = key.fileobj.recvmsg(65536, 256)
            except BlockingIOError:
                continue
            except ConnectionError:
                data, anc = b"", []
            read_at = time.monotonic() * 1000
            at = read_at
            for level, kind, raw in anc:
                if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                    sec, nsec = struct.unpack("qq", raw[:16])
                    at = sec * 1000 + nsec / 1e6 - real_minus_mono
            if not data:
                sel.unregister(key.fileobj)
                ended += 1
                continue
            # Frames are split here, the JSON read after the run: a message counts as arrived
            # with the chunk that completed it.
            c = clients[key.data]
            for opcode, payload in c.reader.feed(data):
                if opcode == 1:
                    log[key.data].append((at, read_at, payload))
                elif opcode == 9:  # answered, or the timer drops the view as gone
                    c.sock.setblocking(True)
                    c.sock.sendall(wsclient.frame(payload, opcode=10))
                    c.sock.setblocking(False)
                elif opcode == 8:
                    log[key.data].append((at, read_at, None))
    out = []
    dropped = 0
    for i, c in enumerate(clients):
        for at, read_at, payload in log[i]:
            if payload is None:
                dropped += 1
                continue
            msg = json.loads(payload.decode())
            if msg.get("type") == "state":
                out.append((at, read_at, msg["serverTime"]))
        c.sock.close()
    results.put({"states": out, "closed": dropped + ended})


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


def view_error(feed, frame_ms, page_ms, page_state_time, drawn):
    """(error ms, digits as the page's own state says): how far the picture the page drew is from
    the timer's own at the frame's instant: the page's clock error, plus, while a change of the
    timer has not reached the page yet, the time since that change."""
    i = bisect.bisect_right(feed.times, page_state_time) - 1
    if i < 0:
        return None, False
    state = feed.snapshots[i]
    stale = 0.0
    if i + 1 < len(feed.times) and feed.times[i + 1] <= frame_ms:
        stale = frame_ms - feed.times[i + 1]
    consistent = all(not c["shown"] or browser.format_tenths(drawn_at(c, page_ms)) == drawn[k]
                     for k, c in enumerate(state["clocks"]))
    return abs(page_ms - frame_ms) + stale, consistent


def pair_remote(remote, base, pin):
    remote.get(base + "/remote")
    browser.wait_for(lambda: remote.execute_script(
        "return document.getElementById('conn').textContent === '已连接'"), 10, "remote")
    remote.execute_script(
        "document.getElementById('pin').value = arguments[0];"
        "document.getElementById('pair').click();", pin)
    browser.wait_for(lambda: remote.execute_script("return window.zandrelRemote.paired"),
                     10, "pairing")


def tap_latencies(feed, sent, to_server, slack):
    """ms from each tap (page time + to_server) to the first change of the run or the speaking
    clock after it and before the next tap; and the taps with no change."""
    feed.at(0)
    changes = []
    previous = None
    for s in list(feed.snapshots):
        key = (s["run"], s["speaking"])
        if previous is not None and key != previous:
            changes.append(s["serverTime"])
        previous = key
    out = []
    unmatched = 0
    taps = [t["at"] + to_server for t in sent]
    for k, tap in enumerate(taps):
        limit = taps[k + 1] if k + 1 < len(taps) else float("inf")
        hit = next((c for c in changes if tap - slack <= c < limit), None)
        if hit is None:
            unmatched += 1
        else:
            out.append(hit - tap)
    return out, unmatched


READ_VIEW = """
const v = window.zandrelView;
return [v.shownAt, v.clocks[0], v.clocks[1], v.offset, v.serverNow,
        v.state ? v.state.serverTime : null];
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("exe")
    ap.add_argument("--views", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=30, help="of reading the view")
    ap.add_argument("--switch-every", type=float, default=2, help="s between turns, meanwhile")
    ap.add_argument("--taps", type=int, default=75, help="taps for the command figures")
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
        pair_remote(remote, proxied, timer.pin)
        view_offset, view_bracket = browser.page_clock(view)
        remote_offset, remote_bracket = browser.page_clock(remote)
        # Let the views' clock offset settle on the burst of pings.
        time.sleep(2.5)

        steady_from = time.monotonic() * 1000 + feed.offset

        def phase(seconds, tap_every, read_view):
            """Taps 开始/切换 every tap_every s for seconds s, reading the view meanwhile."""
            samples = []
            end = time.monotonic() + seconds
            next_tap = time.monotonic()
            while time.monotonic() < end:
                if time.monotonic() >= next_tap:
                    remote.execute_script(
                        "document.querySelector('#buttons [data-command=\"start\"]').click()")
                    next_tap += tap_every
                if read_view:
                    shown_at, c0, c1, offset, page_ms, state_time = view.execute_script(READ_VIEW)
                    if shown_at and state_time is not None:
                        samples.append((shown_at, [c0, c1], offset, page_ms, state_time))
                # The frames come every 16 ms; leave the machine to the timer.
                time.sleep(0.005 if read_view else 0.02)
            return samples

        # The view through a brisk free debate (a switch every 2 s); then the taps for the
        # command figures as fast as the remote's one-press rule lets a hand go.
        samples = phase(args.seconds, args.switch_every, True)
        taps_before = len(remote.execute_script("return window.zandrelRemote.sent"))
        acks_before = len(remote.execute_script("return window.zandrelRemote.acks"))
        phase(args.taps * 0.4, 0.4, False)
        time.sleep(1)
        steady_to = time.monotonic() * 1000 + feed.offset
        sent = remote.execute_script("return window.zandrelRemote.sent")[taps_before:]
        acks = remote.execute_script("return window.zandrelRemote.acks")[acks_before:]
        presses = len(sent)

        # Views: the picture of each frame read against the timer's at that instant.
        feed.at(0)  # brings the index of times up to date
        to_server_view = view_offset + feed.offset
        errors = []
        offset_errors = []
        inconsistent = 0
        for shown_at, drawn, page_offset, page_ms, state_time in samples:
            error, consistent = view_error(feed, shown_at + to_server_view, page_ms, state_time,
                                           drawn)
            if error is None:
                continue
            errors.append(error)
            inconsistent += not consistent
            offset_errors.append(abs(page_offset - to_server_view))

        # Commands: each tap against the change it made (the taps switch the speaking clock).
        command_ms, unmatched = tap_latencies(feed, sent, remote_offset + feed.offset,
                                              view_bracket + remote_bracket)

        # The same taps straight to the timer: what the proxy's delay leaves out.
        direct = "http://127.0.0.1:%d" % port
        pair_remote(remote, direct, timer.pin)
        direct_offset, direct_bracket = browser.page_clock(remote)
        for _ in range(25):
            remote.execute_script(
                "document.querySelector('#buttons [data-command=\"start\"]').click()")
            time.sleep(0.4)
        time.sleep(0.5)
        direct_ms, direct_unmatched = tap_latencies(
            feed, remote.execute_script("return window.zandrelRemote.sent"),
            direct_offset + feed.offset, direct_bracket)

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
        burst_from = time.monotonic() * 1000 + feed.offset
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
        # The taps' changes and the burst of duplicates apart: the burst queues by design.
        def lag(rows, which):
            return [r[which] + feed.offset - r[2] for r in rows]
        steady_rows = [r for r in fan["states"] if steady_from <= r[2] <= steady_to]
        burst_rows = [r for r in fan["states"] if r[2] >= burst_from]

        print("delay proxy: %.0f ms + exponential jitter, mean %.0f ms, each way "
              "(one way alone: p50 %.1f ms, p95 %.1f ms)" % (
                  args.delay, args.jitter, args.delay + args.jitter * math.log(2),
                  args.delay + args.jitter * math.log(20)))
        print("true offsets: browser view +-%.2f ms, remote +-%.2f ms, feed rtt %.2f ms" % (
            view_bracket, remote_bracket, feed.rtt))
        print("view, a turn every %.1f s (%d frames read, %d drawn otherwise than their own snapshot says): "
              "error p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, max %.1f ms; clock offset alone "
              "p95 %.1f ms" % (
                  args.switch_every, len(errors), inconsistent, percentile(errors, 50), percentile(errors, 95),
                  percentile(errors, 99), max(errors), percentile(offset_errors, 95)))
        for what, values in (("turns and taps, on the wire", lag(steady_rows, 0)),
                             ("turns and taps, read by the views", lag(steady_rows, 1)),
                             ("duplicates burst, on the wire", lag(burst_rows, 0))):
            print("broadcast to %d direct views, %s (%d arrivals, %d closed): p50 %.1f ms, "
                  "p99 %.1f ms, max %.1f ms" % (
                      args.views, what, len(values), fan["closed"], percentile(values, 50),
                      percentile(values, 99), max(values) if values else float("nan")))
        print("command, tap to change through the proxy (%d taps, %d without a change, %d acks):"
              " p50 %.0f ms, p95 %.0f ms, max %.0f ms" % (
                  presses, unmatched, len(acks), percentile(command_ms, 50),
                  percentile(command_ms, 95), max(command_ms) if command_ms else float("nan")))
        print("command, tap to change straight to the timer (%d taps, %d without a change): "
              "p50 %.1f ms, p95 %.1f ms, max %.1f ms" % (
                  len(direct_ms) + direct_unmatched, direct_unmatched, percentile(direct_ms, 50),
                  percentile(direct_ms, 95), max(direct_ms) if direct_ms else float("nan")))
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
