"""A tournament on loopback for the wall's test and benchmark: mosquitto, real timers each with a
room name and a short programme, and zandrel-wall with a room list."""

import concurrent.futures
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
sys.path.insert(0, HERE)
import browser  # noqa: E402
import mqttsim  # noqa: E402

STAGES = [
    "Name1=正方一辩", "Time1=03:00", "Alarm1=00:30", "DJS1=0", "Show1=0",
    "Name2=反方一辩", "Time2=03:00", "Alarm2=00:30", "DJS2=0", "Show2=1",
    "Name3=自由辩论", "Time3=04:00", "Alarm3=00:30", "DJS3=0", "Show3=2", "Limit3=0",
]
STAGE_NAMES = {1: "正方一辩", 2: "反方一辩", 3: "自由辩论"}


def hermetic_env():
    """No credentials file of the machine's user reaches a test's wall or rooms."""
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = browser.temp_folder()
    return env


def room_name(i):
    return "R%02d" % i


class WallProcess:
    """zandrel-wall on loopback; its output kept for a failure's message."""

    def __init__(self, exe, broker_port, port, rooms_file=None, extra=()):
        self.port = port
        self.args = [exe, "--broker", "127.0.0.1:%d" % broker_port, "--port", str(port),
                     "--listen", "127.0.0.1"]
        if rooms_file:
            self.args += ["--rooms", rooms_file]
        self.args += list(extra)
        self.output = []
        self.proc = None

    def start(self, timeout=20):
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1, env=hermetic_env())
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("zandrel-wall exited:\n" + "".join(self.output))
            self.output.append(line)
            if line.startswith("zandrel-wall: http://"):
                threading.Thread(target=self._drain, daemon=True).start()
                return self
        raise AssertionError("zandrel-wall does not serve:\n" + "".join(self.output))

    def _drain(self):
        for line in self.proc.stdout:
            self.output.append(line)

    def wait_connected(self, timeout=20):
        """Until the wall has subscribed: what rooms send before that and do not keep is lost."""
        browser.wait_for(lambda: any("connected to the broker" in line for line in self.output),
                         timeout, "the wall on the broker")
        return self

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def stop(self):
        browser.stop_process(self.proc)


class Tournament:
    def __init__(self, timer_exe, wall_exe, source_dir, rooms=20, unlisted_extra=("R99",)):
        self.timer_exe = timer_exe
        self.wall_exe = wall_exe
        self.source_dir = source_dir
        self.count = rooms
        self.extra = list(unlisted_extra)
        self.broker = None
        self.timers = {}
        self.wall = None
        self.seq = 0
        self.lock = threading.Lock()

    def start(self):
        self.broker = mqttsim.Broker(browser.free_port()).start()
        folder = browser.temp_folder()
        rooms_file = os.path.join(folder, "rooms.csv")
        lines = ["room,venue"] + ["%s,教学楼 %d0%d 室" % (room_name(i), 1 + i // 10, i % 10)
                                  for i in range(1, self.count + 1)]
        lines += ["%s,未启用的教室" % r for r in self.extra]
        with open(rooms_file, "wb") as f:
            f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode() + b"\r\n")
        self.wall = WallProcess(self.wall_exe, self.broker.port, browser.free_port(),
                                rooms_file).start()
        timers = {}
        for i in range(1, self.count + 1):
            room_folder = os.path.join(folder, room_name(i))
            os.mkdir(room_folder)
            port = browser.free_port()
            browser.short_programme(self.source_dir, room_folder, port, STAGES,
                                    ["Broker=127.0.0.1:%d" % self.broker.port,
                                     "Room=%s" % room_name(i)])
            timers[room_name(i)] = browser.Timer(
                self.timer_exe, room_folder, port,
                env={"XDG_CONFIG_HOME": hermetic_env()["XDG_CONFIG_HOME"]})
        # Started side by side: one after the other takes most of a minute on two cores.
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            list(pool.map(lambda t: t.start(timeout=60), timers.values()))
        self.timers = timers
        return self

    def command(self, room, name, **extra):
        timer = self.timers[room]
        with self.lock:
            self.seq += 1
            seq = self.seq
        body = dict(command=name, pin=timer.pin, client="wall-test", seq=seq, **extra)
        status, answer = browser.api_command(timer.port, body)
        assert status == 200 and answer.get("ok"), "%s %s: %d %r" % (room, name, status, answer)

    def state(self, room):
        return browser.api_state(self.timers[room].port)

    def stop(self):
        for t in self.timers.values():
            t.stop()
        if self.wall:
            self.wall.stop()
        if self.broker:
            self.broker.stop()


def read_tiles(driver):
    return driver.execute_script(
        "const w = window.zandrelWall; return {rooms: w.rooms, order: w.order, lost: w.lost, "
        "broker: w.broker, now: performance.now()};")
