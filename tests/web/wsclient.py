"""A small WebSocket client of our own (RFC 6455, text frames), for the tests and the benchmark:
the standard library alone, and a receive path cheap enough to time 200 connections in one process."""

import base64
import json
import os
import socket
import struct
import time


class Closed(Exception):
    pass


def handshake_request(host, port, path="/ws"):
    key = base64.b64encode(os.urandom(16)).decode()
    return ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
            % (path, host, port, key)).encode()


def frame(payload, opcode=1):
    """A masked client frame."""
    mask = os.urandom(4)
    n = len(payload)
    if n < 126:
        head = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
    elif n < 65536:
        head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
    else:
        head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return head + mask + masked


class FrameReader:
    """Splits a byte stream from the server into (opcode, payload) frames."""

    def __init__(self):
        self.buf = b""

    def feed(self, data):
        self.buf += data
        out = []
        while True:
            if len(self.buf) < 2:
                return out
            b0, b1 = self.buf[0], self.buf[1]
            n = b1 & 0x7F
            pos = 2
            if n == 126:
                if len(self.buf) < 4:
                    return out
                n = struct.unpack("!H", self.buf[2:4])[0]
                pos = 4
            elif n == 127:
                if len(self.buf) < 10:
                    return out
                n = struct.unpack("!Q", self.buf[2:10])[0]
                pos = 10
            if b1 & 0x80:
                pos += 4  # servers do not mask; skip it if one does
            if len(self.buf) < pos + n:
                return out
            out.append((b0 & 0x0F, self.buf[pos:pos + n]))
            self.buf = self.buf[pos + n:]


class Client:
    """A blocking client: connect, send JSON, receive JSON messages with their arrival time
    (time.monotonic() in ms, which on Linux is the timer's steady clock)."""

    def __init__(self, port, host="127.0.0.1", path="/ws", timeout=5.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.sendall(handshake_request(host, port, path))
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Closed("closed during the handshake")
            head += chunk
        status, rest = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in status.split(b"\r\n")[0] + b" ":
            raise Closed("handshake refused: %r" % status.split(b"\r\n")[0])
        self.reader = FrameReader()
        self.pending = []
        self._take(rest, time.monotonic() * 1000)

    def _take(self, data, at):
        for opcode, payload in self.reader.feed(data):
            if opcode == 9:  # the server's ping: a client that never answers is dropped
                self.sock.sendall(frame(payload, opcode=10))
            elif opcode == 8:
                self.pending.append((at, None))
            elif opcode == 1:
                self.pending.append((at, json.loads(payload.decode())))

    def send(self, msg):
        self.sock.sendall(frame(json.dumps(msg).encode()))

    def recv(self, timeout=5.0):
        """The next message as (arrival ms, dict); raises Closed on a close frame or EOF."""
        end = time.monotonic() + timeout
        while not self.pending:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no message within %.1f s" % timeout)
            self.sock.settimeout(left)
            data = self.sock.recv(65536)
            if not data:
                raise Closed("connection closed")
            self._take(data, time.monotonic() * 1000)
        at, msg = self.pending.pop(0)
        if msg is None:
            raise Closed("close frame")
        return at, msg

    def wait(self, predicate, timeout=5.0):
        """Receives until a message satisfies predicate and returns it."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no matching message")
            _, msg = self.recv(left)
            if predicate(msg):
                return msg

    def clock_offset(self, samples=12):
        """(offset, rtt): server ms = monotonic ms + offset, from the lowest round trip."""
        best = None
        for _ in range(samples):
            t0 = time.monotonic() * 1000
            self.send({"type": "ping", "t0": int(t0)})
            pong = self.wait(lambda m: m.get("type") == "pong")
            t3 = time.monotonic() * 1000
            rtt = (t3 - t0) - (pong["t2"] - pong["t1"])
            offset = ((pong["t1"] - t0) + (pong["t2"] - t3)) / 2
            if best is None or rtt < best[1]:
                best = (offset, rtt)
        return best

    def close(self):
        try:
            self.sock.sendall(frame(b"", opcode=8))
        except OSError:
            pass
        self.sock.close()
