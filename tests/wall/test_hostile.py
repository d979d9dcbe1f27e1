#!/usr/bin/env python3
"""Hostile rooms against the wall and its dashboard: rooms named like the page's own objects,
states that are not snapshots, markup in names, absurd numbers, a flood of room topics. The page
draws what it can as text, throws nothing, and the well-behaved room beside them stays right; and
once the wall itself is gone, the page says "连接中断"."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wallsetup import WallProcess, browser, mqttsim  # noqa: E402
from browser import wait_for  # noqa: E402

MARKUP = '<img src=x onerror="window.pwned=1">'
HOSTILE = {
    "__proto__": '{"type":"state","v":1,"stage":2,"stageName":"proto","clocks":[]}',
    "constructor": '{"type":"state","v":1,"stage":"<b>3</b>","stageName":{"x":1},'
                   '"clocks":"nope","run":"<script>"}',
    "markup": '{"type":"state","v":1,"stage":4,"stageName":%s,"arrangement":"single",'
              '"clocks":[{"side":%s,"left":1e300,"anchor":-1e308,"counting":true,'
              '"look":"<i>"},{"left":"12","anchor":null},null]}'
              % (__import__("json").dumps(MARKUP), __import__("json").dumps(MARKUP)),
    "old-version": '{"type":"state","v":2,"stage":5,"stageName":"future","clocks":[]}',
    "not-state": '{"type":"rooms","rooms":[{"room":"fake"}]}',
}


def main():
    wall_exe = sys.argv[2]
    try:
        mqttsim.mosquitto_exe()
    except mqttsim.NoBroker as e:
        raise browser.NoBrowser(str(e))
    driver = browser.chromium(1366, 768)
    broker = mqttsim.Broker(browser.free_port()).start()
    wall = WallProcess(wall_exe, broker.port, browser.free_port()).start().wait_connected()
    failures = []
    try:
        client = mqttsim.Client(broker.port, "hostile")
        for name, state in HOSTILE.items():
            client.publish("zandrel/rooms/%s/state" % name, state, qos=1)
            client.publish("zandrel/rooms/%s/online" % name, "1", qos=1)
        # Not JSON objects, too big, or not a room's topic: refused by the wall.
        client.publish("zandrel/rooms/junk/state", "[1,2,3]", qos=1)
        client.publish("zandrel/rooms/big/state", '{"x":"%s"}' % ("y" * 20000), qos=1)
        client.publish("zandrel/rooms/a/b/state", "{}", qos=1)
        # A flood of rooms: the wall keeps at most 500.
        for i in range(600):
            client.publish("zandrel/rooms/flood%03d/online" % i, "1")
        driver.get(wall.url("/"))

        def settled():
            order = driver.execute_script("return window.zandrelWall.order")
            return len(order) == 500 and order
        order = wait_for(settled, 30, "500 tiles and no more")
        for name in ("junk", "big", "a"):
            if name in order:
                failures.append("room %r kept" % name)
        rooms = driver.execute_script("return window.zandrelWall.rooms")
        proto = driver.execute_script(
            "const r = window.zandrelWall.rooms['__proto__']; return r && r.stage;")
        num = driver.execute_script(
            "return document.querySelector('[data-room=\"__proto__\"] .num').textContent")
        if proto != 2 or num != "2":
            failures.append("the room __proto__ shows stage %r, tile %r (%r)" % (
                proto, num, browser.page_errors(driver)))
        if driver.execute_script("return ({}).online !== undefined || ({}).stage !== undefined"):
            failures.append("the page's objects were polluted")
        if driver.execute_script("return window.pwned === 1 || "
                                 "document.querySelector('#tiles img, #tiles script') !== null"):
            failures.append("markup from a room reached the page as markup")
        text = driver.execute_script(
            "return document.querySelector('[data-room=\"markup\"] .name').textContent")
        if text != MARKUP:
            failures.append("the markup room's name shows as %r" % text)
        for name in ("constructor", "old-version", "not-state"):
            tile = rooms.get(name)
            if not tile or tile["stage"] is not None:
                failures.append("%s drew a stage: %r" % (name, tile))
        # A real room after the flood takes the place of a made-up one gone quiet.
        time.sleep(4.5)
        good = mqttsim.SimRoom(broker.port, "good")
        end = time.monotonic() + 2
        while time.monotonic() < end:
            good.tick()
            time.sleep(0.05)
        tile = driver.execute_script("return window.zandrelWall.rooms.good")
        if not (tile and tile["online"] and tile["stage"] == 9 and tile["clocks"][0]):
            failures.append("the good room's tile: %r" % tile)
        errors = browser.page_errors(driver)
        if errors:
            failures.append("page errors: %r" % errors)
        if wall.proc.poll() is not None:
            failures.append("the wall exited")
        # The page that loses the wall says so rather than count on.
        wall.stop()
        wait_for(lambda: driver.execute_script(
            "const b = document.getElementById('banner');"
            "return !b.hidden && b.textContent === '连接中断' && window.zandrelWall.lost;"),
            15, "the lost-link banner")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        driver.quit()
        wall.stop()
        broker.stop()
    for f in failures:
        print("FAIL:", f)
    return failures


if __name__ == "__main__":
    browser.run(main)
