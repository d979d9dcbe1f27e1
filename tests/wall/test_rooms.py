#!/usr/bin/env python3
"""A tournament on one wall: mosquitto on loopback, 20 real timers each with its own room and a
short programme, zandrel-wall, and its dashboard in headless Chromium. Every tile shows its
room's stage and clock; a command to one room shows on its tile; a killed room goes "离线" within
5 s, and so does one frozen with its link open; a broker restarted on its port brings every live room back with its current state, the rooms
left alone."""

import os
import signal
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wallsetup  # noqa: E402
from wallsetup import browser, mqttsim, read_tiles, room_name  # noqa: E402
from browser import wait_for  # noqa: E402

ROOMS = 20
OFFLINE_WITHIN_S = 5.0


def http_status(url):
    try:
        with urllib.request.urlopen(url, timeout=5) as r:
            return r.status, r.read().decode(errors="replace")
    except urllib.error.HTTPError as e:
        return e.code, ""


def tile_matches(tile, feed, page_ms=None):
    """The tile shows the feed's stage, name and run; a clock that stands shows its exact digits,
    one that counts within three tenths of what the feed gives at the frame (same clock here)."""
    if not tile or not tile.get("online") or tile.get("stage") != feed["stage"]:
        return False
    if tile.get("stageName") != feed["stageName"] or tile.get("run") != feed["run"]:
        return False
    for i, c in enumerate(feed["clocks"][:2]):
        if not c["shown"] or feed["arrangement"] == "untimed":
            continue
        if not c["counting"]:
            if tile["clocks"][i] != browser.format_tenths(c["left"]):
                return False
        elif page_ms is not None:
            want = browser.tenths_at(c, page_ms)
            got = tile["clocks"][i]
            if not any(browser.format_tenths(want + d) == got for d in range(-3, 4)):
                return False
    return True


def main():
    timer_exe, wall_exe, src = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    try:
        mqttsim.mosquitto_exe()
    except mqttsim.NoBroker as e:
        raise browser.NoBrowser(str(e))
    driver = browser.chromium(1920, 1080)
    game = wallsetup.Tournament(timer_exe, wall_exe, src, ROOMS)
    try:
        started = time.monotonic()
        game.start()
        print("20 rooms, broker and wall up in %.1f s" % (time.monotonic() - started))

        # The wall is a view only: no remote, no commands, its page at "/".
        assert http_status(game.wall.url("/api/command"))[0] == 404
        assert http_status(game.wall.url("/remote"))[0] == 404
        status, body = http_status(game.wall.url("/"))
        assert status == 200 and "wall.js" in body, status

        # Each room on a stage of its own: 1, 2 or 3.
        for i in range(1, ROOMS + 1):
            stage = 1 + i % 3
            if stage != 1:
                game.command(room_name(i), "stage", stage=stage)
        driver.get(game.wall.url("/"))
        names = [room_name(i) for i in range(1, ROOMS + 1)]

        def all_tiles_right():
            page = read_tiles(driver)
            wrong = [n for n in names if not tile_matches(page["rooms"].get(n), game.state(n))]
            return not wrong or None

        wait_for(all_tiles_right, 30, "all 20 tiles with their room's stage and clock")
        page = read_tiles(driver)
        # List order, then the rooms nobody listed; a listed room never heard is offline.
        assert page["order"] == names + ["R99"], page["order"]
        assert page["rooms"]["R99"]["status"] == "离线", page["rooms"]["R99"]
        for i in range(1, ROOMS + 1):
            assert page["rooms"][room_name(i)]["stage"] == 1 + i % 3
        print("all 20 tiles right")

        # A command in one room: its tile counts, the room's neighbours do not.
        game.command("R05", "start")
        offset, _ = browser.page_clock(driver)

        def r05_counting():
            page = read_tiles(driver)
            feed = game.state("R05")
            ok = feed["run"] == "counting" and tile_matches(page["rooms"]["R05"], feed,
                                                            page["now"] + offset)
            return ok and page
        page = wait_for(r05_counting, 10, "R05's tile counting from its anchor")
        assert page["rooms"]["R04"]["run"] != "counting"
        time.sleep(0.5)
        wait_for(r05_counting, 5, "R05's tile still on its room's time half a second later")
        game.command("R05", "pause")
        wait_for(lambda: tile_matches(read_tiles(driver)["rooms"]["R05"], game.state("R05"))
                 and read_tiles(driver)["rooms"]["R05"]["status"] == "暂停",
                 10, "R05 paused on its tile")
        print("a command shows on its room's tile")

        # A room killed outright: its will comes later, its silence tells first.
        killed = game.timers["R03"]
        killed.proc.send_signal(signal.SIGKILL)
        t0 = time.monotonic()
        wait_for(lambda: read_tiles(driver)["rooms"]["R03"]["status"] == "离线",
                 OFFLINE_WITHIN_S + 10, "R03 offline")
        took = time.monotonic() - t0
        print("killed room shown offline after %.2f s" % took)
        if took > OFFLINE_WITHIN_S:
            failures.append("R03 went offline after %.2f s, more than %.0f s"
                            % (took, OFFLINE_WITHIN_S))
        killed.proc.wait()

        # A room frozen with its link still open: no will comes for 7.5 s, its silence says it.
        frozen = game.timers["R06"]
        frozen.proc.send_signal(signal.SIGSTOP)
        t0 = time.monotonic()
        try:
            wait_for(lambda: read_tiles(driver)["rooms"]["R06"]["status"] == "离线",
                     OFFLINE_WITHIN_S + 10, "R06 offline")
            took = time.monotonic() - t0
        finally:
            frozen.proc.send_signal(signal.SIGCONT)
        print("silent room shown offline after %.2f s" % took)
        if took > OFFLINE_WITHIN_S:
            failures.append("R06 went offline after %.2f s, more than %.0f s"
                            % (took, OFFLINE_WITHIN_S))
        wait_for(lambda: tile_matches(read_tiles(driver)["rooms"]["R06"], game.state("R06")),
                 15, "R06 back once it runs again")

        # The broker restarted on its port; the rooms are left alone.
        game.command("R08", "start")
        game.broker.stop()
        wait_for(lambda: read_tiles(driver)["broker"] is False, 10, "the broker's banner")
        assert driver.find_element("id", "banner").text.startswith("连接中断")
        game.command("R11", "next")  # a change made while the broker is away
        game.broker.start()
        live = [n for n in names if n != "R03"]

        def all_back():
            page = read_tiles(driver)
            if page["broker"] is not True:
                return None
            wrong = [n for n in live if not tile_matches(page["rooms"].get(n), game.state(n))]
            return not wrong or None

        wait_for(all_back, 30, "every live room back with its current state")
        page = read_tiles(driver)
        assert page["rooms"]["R11"]["stage"] == game.state("R11")["stage"]
        assert page["rooms"]["R08"]["run"] == "counting"
        assert page["rooms"]["R03"]["status"] == "离线"
        assert all(t.proc.poll() is None for n, t in game.timers.items() if n != "R03")
        print("all rooms back after the broker's restart")
        errors = browser.page_errors(driver)
        if errors:
            failures.append("page errors: %r" % errors)
    except AssertionError as e:
        failures.append(str(e))
        if game.wall:
            print("".join(game.wall.output[-20:]))
    finally:
        driver.quit()
        game.stop()
    for f in failures:
        print("FAIL:", f)
    return failures


if __name__ == "__main__":
    browser.run(main)
