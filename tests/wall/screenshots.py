#!/usr/bin/env python3
"""Pictures of the wall for the documentation: docs/wall-1920x1080.png (40 rooms in every state a
tournament shows) and docs/wall-phone.png (390 x 844), from zandrel-wall and simulated rooms.

    /usr/bin/python3 tests/wall/screenshots.py build/display/zandrel-wall
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wallsetup import WallProcess, browser, mqttsim  # noqa: E402
from browser import wait_for  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STAGES = ["正方一辩发言", "反方一辩发言", "正方二辩质询", "反方二辩质询", "正方三辩质询", "反方三辩质询",
          "正方质询小结", "反方质询小结", "自由辩论", "反方总结陈词", "正方总结陈词"]


def room_state(i, now):
    """Room i's picture: the rooms spread over a round, some in alarm, time-out or overtime."""
    stage = 1 + (i * 7) % len(STAGES)
    name = STAGES[stage - 1]
    if i % 13 == 0:
        return mqttsim.snapshot(12, "评委点评", [], -1, "ready", now).replace(
            '"arrangement":"single"', '"arrangement":"untimed"')
    if name == "自由辩论":
        left = (1200 - i * 37 % 900, 1500 - i * 53 % 1100)
        return mqttsim.snapshot(stage, name, [("正方", left[0], i % 2 == 0, "normal"),
                                              ("反方", left[1], i % 2 == 1, "normal")],
                                i % 2, "counting", now)
    kind = i % 6
    if kind == 1:
        return mqttsim.snapshot(stage, name, [("正方", 250, True, "alarm")], 0, "counting", now)
    if kind == 2:
        return mqttsim.snapshot(stage, name, [("反方", 0, False, "timeout")], 0, "stopped", now)
    if kind == 3:
        return mqttsim.snapshot(stage, name, [("正方", -74, True, "overtime")], 0, "counting",
                                now)
    if kind == 4:
        return mqttsim.snapshot(stage, name, [("反方", 1234, False, "normal")], 0, "paused", now)
    return mqttsim.snapshot(stage, name, [("正方", 1800 - i * 29 % 1500, True, "normal")], 0,
                            "counting", now)


def main():
    wall_exe = os.path.abspath(sys.argv[1])
    broker = mqttsim.Broker(browser.free_port()).start()
    folder = browser.temp_folder()
    rooms_file = os.path.join(folder, "rooms.csv")
    names = ["%s%d%02d" % ("ABCD"[i // 10], 1 + i // 20, i % 10 + 1) for i in range(40)]
    with open(rooms_file, "w") as f:
        f.write("room,venue\n" + "".join("%s,%s楼 %s\n" % (n, "明德至善博学笃行"[2 * (i // 10):
                                                                     2 * (i // 10) + 2], n)
                                         for i, n in enumerate(names)))
    wall = WallProcess(wall_exe, broker.port, browser.free_port(), rooms_file).start()
    clients = []
    drivers = []
    try:
        for i, n in enumerate(names):
            if i in (17, 33):
                continue  # never connected
            c = mqttsim.Client(broker.port, "shot-" + n, will=("zandrel/rooms/%s/online" % n, "0"))
            topic = "zandrel/rooms/%s/" % n
            c.publish(topic + "online", "1", qos=1, retain=True)
            c.publish(topic + "state", room_state(i + 1, time.monotonic() * 1000), qos=1,
                      retain=True)
            clients.append((c, topic, i))
        # A room that went quiet.
        clients[5][0].drop()
        for name, (w, h, mobile) in {"1920x1080": (1920, 1080, False),
                                     "phone": (390, 844, True)}.items():
            d = browser.chromium(w, h, mobile=mobile)
            drivers.append(d)
            d.get(wall.url("/"))
        end = time.monotonic() + 3
        while time.monotonic() < end:
            for c, topic, _ in clients[6:] + clients[:5]:
                c.publish(topic + "alive", '{"serverTime":%d}' % int(time.monotonic() * 1000))
                c.service()
            time.sleep(0.5)
        for d, name in zip(drivers, ("1920x1080", "phone")):
            wait_for(lambda: len(d.execute_script("return window.zandrelWall.order")) == 40, 10,
                     "40 tiles")
            out = os.path.join(ROOT, "docs", "wall-%s.png" % name)
            d.save_screenshot(out)
            print(out)
            errors = browser.page_errors(d)
            if errors:
                print("page errors:", errors)
                return 1
    finally:
        for d in drivers:
            d.quit()
        wall.stop()
        broker.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
