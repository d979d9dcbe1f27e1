#!/usr/bin/env python3
"""The shipped broker example: mosquitto on loopback with a password file and
resources/mqtt/zandrel.acl. A room writes its own topics only, the wall reads every room and
writes nothing, strangers get in nowhere; and zandrel-wall logs in from a credentials file only
its owner can read, and refuses one that others can."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wallsetup import WallProcess, browser, hermetic_env, mqttsim  # noqa: E402
from browser import wait_for  # noqa: E402
import wsclient  # noqa: E402

USERS = {"R01": "pw-one", "R02": "pw-two", "tab+wall": "pw-wall"}


def collect(client, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        client.service()
        time.sleep(0.02)


def main():
    wall_exe, src = sys.argv[2], sys.argv[3]
    try:
        mqttsim.mosquitto_exe()
    except mqttsim.NoBroker as e:
        print("SKIP: %s" % e)
        sys.exit(mqttsim.SKIP)
    folder = browser.temp_folder()
    passwd = os.path.join(folder, "zandrel.passwd")
    for i, (user, password) in enumerate(USERS.items()):
        subprocess.run(["mosquitto_passwd", "-b"] + (["-c"] if i == 0 else []) +
                       [passwd, user, password], check=True)
    acl = os.path.join(src, "resources", "mqtt", "zandrel.acl")
    broker = mqttsim.Broker(browser.free_port(), ["password_file " + passwd, "acl_file " + acl],
                            anonymous=False).start()
    failures = []
    wall = None
    try:
        port = broker.port
        # Strangers and wrong passwords are turned away at the door.
        assert mqttsim.Client(port, "anon").code != 0, "anonymous login accepted"
        assert mqttsim.Client(port, "bad", username="R01", password="nope").code != 0
        reader = mqttsim.Client(port, "wall", username="tab+wall", password="pw-wall")
        assert reader.code == 0, reader.code
        reader.subscribe("zandrel/rooms/#", 1)
        r1 = mqttsim.Client(port, "r1", will=("zandrel/rooms/R01/online", "0"), username="R01",
                            password="pw-one")
        r2 = mqttsim.Client(port, "r2", username="R02", password="pw-two")
        assert r1.code == 0 and r2.code == 0, (r1.code, r2.code)
        r2.subscribe("zandrel/rooms/#", 1)
        collect(reader, 0.3)

        tries = [
            (r1, "zandrel/rooms/R01/state", '{"own":1}', True),
            (r1, "zandrel/rooms/R02/state", '{"forged":1}', False),
            (r1, "zandrel/rooms/R02/online", "0", False),
            (r1, "zandrel/other", "x", False),
            (reader, "zandrel/rooms/R01/state", '{"wall":1}', False),
            (reader, "zandrel/rooms/wall/state", '{"wall":2}', False),
            (r2, "zandrel/rooms/R02/alive", '{"serverTime":1}', True),
        ]
        for client, topic, payload, _ in tries:
            client.publish(topic, payload, qos=1)
        # Each room's last word comes after its others: once both are in, the rest would be too.
        r1.publish("zandrel/rooms/R01/alive", "barrier-1", qos=1)
        r2.publish("zandrel/rooms/R02/alive", "barrier-2", qos=1)
        wait_for(lambda: collect(reader, 0.05) or
                 {b"barrier-1", b"barrier-2"} <= {p for _, p in reader.messages},
                 10, "both rooms' barriers")
        collect(reader, 0.5)
        got = {(t, p.decode()) for t, p in reader.messages}
        for _, topic, payload, allowed in tries:
            if ((topic, payload) in got) != allowed:
                failures.append("%s %r: %s" % (topic, payload,
                                               "refused" if allowed else "let through"))
        collect(r2, 0.2)
        if r2.messages:
            failures.append("a room read other rooms: %r" % r2.messages[:3])
        # The will goes out with the room's own rights.
        r1.drop()
        wait_for(lambda: collect(reader, 0.05) or
                 ("zandrel/rooms/R01/online", b"0") in reader.messages, 10, "R01's will")

        # The wall from a credentials file: refused while others may read it, then logged in.
        env_home = hermetic_env()["XDG_CONFIG_HOME"]
        creds = os.path.join(env_home, "wall-mqtt.conf")
        with open(creds, "w") as f:
            f.write("# the wall's login\nusername = tab+wall\npassword = pw-wall\n")
        os.chmod(creds, 0o644)
        wall_port = browser.free_port()
        args = [wall_exe, "--broker", "127.0.0.1:%d" % port, "--port", str(wall_port),
                "--listen", "127.0.0.1", "--credentials", creds]
        refused = subprocess.run(args, capture_output=True, text=True, timeout=20)
        if refused.returncode == 0 or creds not in refused.stderr:
            failures.append("a credentials file others can read was taken: %d %r"
                            % (refused.returncode, refused.stderr))
        if "pw-wall" in refused.stderr + refused.stdout:
            failures.append("the password was printed")
        os.chmod(creds, 0o600)
        wall = WallProcess(wall_exe, port, wall_port, extra=["--credentials", creds]).start()
        room = mqttsim.Client(port, "r2b", username="R02", password="pw-two")
        room.publish("zandrel/rooms/R02/online", "1", qos=1, retain=True)
        room.publish("zandrel/rooms/R02/alive", '{"serverTime":%d}' % int(time.monotonic() * 1000))
        view = wsclient.Client(wall_port)
        view.wait(lambda m: m.get("type") == "rooms" and m.get("broker") and
                  any(r["room"] == "R02" and r["online"] for r in m["rooms"]), 15)
        room.disconnect()
        view.close()
    except (AssertionError, TimeoutError) as e:
        failures.append("%s: %s" % (type(e).__name__, e))
        if wall:
            print("".join(wall.output))
    finally:
        if wall:
            wall.stop()
        broker.stop()
    for f in failures:
        print("FAIL:", f)
    return failures


if __name__ == "__main__":
    sys.exit(1 if main() else 0)
