"""The broker and simulated rooms for the wall's tests and benchmark: mosquitto on loopback with a
configuration of the test's own, and a small MQTT 3.1.1 client of our own (the standard library
alone) that publishes as a room does."""

import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser  # noqa: E402

SKIP = 77


class NoBroker(Exception):
    """mosquitto is not installed."""


def mosquitto_exe():
    for p in (shutil.which("mosquitto"), "/usr/sbin/mosquitto"):
        if p and os.path.exists(p):
            return p
    raise NoBroker("mosquitto is missing")


class Broker:
    """mosquitto on 127.0.0.1 at a port of its own; `extra` lines go into its configuration."""

    def __init__(self, port, extra=(), anonymous=True):
        self.port = port
        self.folder = tempfile.mkdtemp(prefix="zandrel-broker-")
        self.conf = os.path.join(self.folder, "mosquitto.conf")
        lines = ["listener %d 127.0.0.1" % port,
                 "allow_anonymous %s" % ("true" if anonymous else "false"),
                 "persistence false", "log_dest stderr", "log_type error", "log_type warning",
                 # Started as root it would become "mosquitto", who cannot read the test's files.
                 "user " + pwd.getpwuid(os.getuid()).pw_name]
        with open(self.conf, "w") as f:
            f.write("\n".join(lines + list(extra)) + "\n")
        self.proc = None
        self.log = os.path.join(self.folder, "log.txt")

    def start(self, timeout=10):
        self.proc = subprocess.Popen([mosquitto_exe(), "-c", self.conf],
                                     stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise AssertionError("mosquitto exited:\n" + open(self.log).read())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.5):
                    return self
            except OSError:
                time.sleep(0.05)
        raise AssertionError("mosquitto does not listen on %d" % self.port)

    def stop(self):
        browser.stop_process(self.proc)


def _string(s):
    b = s.encode() if isinstance(s, str) else s
    return struct.pack("!H", len(b)) + b


def _packet(kind, body):
    n = len(body)
    length = b""
    while True:
        byte = n % 128
        n //= 128
        length += bytes([byte | (0x80 if n else 0)])
        if not n:
            break
    return bytes([kind]) + length + body


class Client:
    """One MQTT connection, non-blocking after the CONNACK: publish() queues and sends at once,
    service() reads and drops what the broker sends (acks, pings' answers)."""

    def __init__(self, port, client_id, will=None, username=None, password=None, keepalive=5):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        flags = 0x02
        payload = _string(client_id)
        if will:
            topic, message = will
            flags |= 0x04 | 0x08 | 0x20  # will, QoS 1, retained
            payload += _string(topic) + _string(message)
        if username is not None:
            flags |= 0x80
            payload += _string(username)
        if password is not None:
            flags |= 0x40
            payload += _string(password)
        body = _string("MQTT") + bytes([4, flags]) + struct.pack("!H", keepalive) + payload
        self.sock.sendall(_packet(0x10, body))
        ack = self._read_exact(4)
        if ack[0] != 0x20:
            raise AssertionError("no CONNACK: %r" % ack)
        self.code = ack[3]  # 0 accepted, 4 bad user or password, 5 not authorised
        self.sock.setblocking(False)
        self.packet_id = 0
        self.keepalive = keepalive
        self.last_sent = time.monotonic()
        self.inbox = b""
        self.messages = []  # (topic, payload) received on subscriptions

    def _read_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("closed by the broker")
            data += chunk
        return data

    def publish(self, topic, payload, qos=0, retain=False):
        if isinstance(payload, str):
            payload = payload.encode()
        body = _string(topic)
        if qos:
            self.packet_id = self.packet_id % 65535 + 1
            body += struct.pack("!H", self.packet_id)
        self._send(_packet(0x30 | (qos << 1) | (1 if retain else 0), body + payload))

    def subscribe(self, pattern, qos=0):
        self.packet_id = self.packet_id % 65535 + 1
        body = struct.pack("!H", self.packet_id) + _string(pattern) + bytes([qos])
        self._send(_packet(0x82, body))

    def _send(self, data):
        self.sock.setblocking(True)
        try:
            self.sock.sendall(data)
        finally:
            self.sock.setblocking(False)
        self.last_sent = time.monotonic()

    def service(self):
        """Reads what arrived; sends a ping when the keep-alive asks. False once closed."""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    return False
                self.inbox += chunk
        except BlockingIOError:
            pass
        except OSError:
            return False
        self._parse()
        if time.monotonic() - self.last_sent > self.keepalive / 2:
            self._send(b"\xc0\x00")
        return True

    def _parse(self):
        while len(self.inbox) >= 2:
            n, mult, i = 0, 1, 1
            while True:
                if i >= len(self.inbox):
                    return
                b = self.inbox[i]
                n += (b & 0x7F) * mult
                mult *= 128
                i += 1
                if not b & 0x80:
                    break
            if len(self.inbox) < i + n:
                return
            kind, body = self.inbox[0], self.inbox[i:i + n]
            self.inbox = self.inbox[i + n:]
            if kind >> 4 == 3:
                tl = struct.unpack("!H", body[:2])[0]
                topic = body[2:2 + tl].decode()
                rest = body[2 + tl:]
                qos = (kind >> 1) & 3
                if qos:
                    pid, rest = rest[:2], rest[2:]
                    self._send(_packet(0x40, pid))
                self.messages.append((topic, rest))

    def disconnect(self):
        try:
            self._send(b"\xe0\x00")
        except OSError:
            pass
        self.sock.close()

    def drop(self):
        """Gone without a goodbye, as a killed room: the broker publishes the will."""
        self.sock.close()


def snapshot(stage, stage_name, clocks, speaking, run, now_ms):
    """A state message as a room makes it. clocks: [(side, left, counting, look)]."""
    return json.dumps({
        "type": "state", "v": 1, "serverTime": int(now_ms), "stage": stage, "stageCount": 14,
        "stageName": stage_name, "nextStage": "", "stages": [],
        "arrangement": "double" if len(clocks) == 2 else "single", "speaking": speaking,
        "run": run, "paused": run == "paused", "mute": False, "background": "#101e3c",
        "clocks": [{"side": side, "shown": True, "left": left, "anchor": int(now_ms),
                    "counting": counting, "total": 2400, "look": look, "overtime": 0,
                    "turns": None, "color": "#ffffff", "font": ""}
                   for side, left, counting, look in clocks]}, ensure_ascii=False,
        separators=(",", ":"))


class SimRoom:
    """A room in its free debate: two clocks, the turn switching as often as asked."""

    def __init__(self, port, name, stage=9, left=(2400, 2400)):
        self.name = name
        self.topic = "zandrel/rooms/%s/" % name
        self.client = Client(port, "sim-" + name, will=(self.topic + "online", "0"))
        self.stage = stage
        self.left = list(left)
        self.speaking = 0
        self.since = time.monotonic() * 1000
        self.client.publish(self.topic + "online", "1", qos=1, retain=True)
        self.last_alive = 0
        self.publish_state()

    def now(self):
        return time.monotonic() * 1000

    def publish_state(self, marker=None):
        t = self.now()
        spent = int((t - self.since) // 100)
        self.left[self.speaking] -= spent
        self.since = t
        clocks = [("正方", self.left[0], self.speaking == 0, "normal"),
                  ("反方", self.left[1], self.speaking == 1, "normal")]
        body = snapshot(self.stage, "自由辩论", clocks, self.speaking, "counting", t)
        if marker is not None:
            body = body[:-1] + ',"mark":%d}' % marker
        self.client.publish(self.topic + "state", body, qos=1, retain=True)
        return t

    def switch(self, marker=None):
        self.publish_state()
        self.speaking = 1 - self.speaking
        if min(self.left) < 100:
            self.left = [2400, 2400]
        return self.publish_state(marker)

    def tick(self):
        """The alive message once a second; the broker's traffic read."""
        t = self.now()
        if t - self.last_alive >= 1000:
            self.last_alive = t
            self.client.publish(self.topic + "alive", '{"serverTime":%d}' % int(t))
        return self.client.service()
