#!/usr/bin/env python3
"""The audience view in headless Chromium against the real timer, through a whole short
programme: at every step the page draws the stage, the side names, each clock's digits, look and
colour, and the speaking side as the timer's own feed has them, the digits to the tenth at the
instant of the frame (the page's clock and the timer's are the same monotonic clock here)."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import wsclient  # noqa: E402
from browser import wait_for  # noqa: E402

STAGES = [
    # One clock, side A, with an alarm look a second before the time-out.
    "Name1=正方发言", "Time1=00:03", "Alarm1=00:02", "DJS1=0", "Show1=0",
    # Two alternating clocks.
    "Name2=自由辩论", "Time2=00:04", "Alarm2=00:01", "DJS2=0", "Show2=2", "Limit2=0",
    # Side B alone, counting on past 0:00.0.
    "Name3=反方补充", "Time3=00:01", "Alarm3=  :  ", "DJS3=0", "Show3=1", "Overtime3=1",
    # A neutral clock: no side names.
    "Name4=中场休息", "Time4=00:02", "Alarm4=  :  ", "DJS4=0", "Show4=0", "Neutral4=1",
    # The name alone.
    "Name5=评委点评", "Time5=  :  ", "Alarm5=  :  ", "DJS5=0", "Show5=0", "Neutral5=1",
]

# How far the page's clock offset may be off on loopback, with the bracketing error on top.
OFFSET_SLACK_MS = 5

READ_PAGE = """
const v = window.zandrelView;
const q = (s) => document.querySelector(s);
const clocks = [0, 1].map((i) => {
    const root = document.getElementById("clock-" + i);
    const time = root.querySelector(".time");
    return {hidden: root.hidden || root.offsetParent === null,
            side: root.querySelector(".side").textContent,
            shown: time.dataset.shown, look: root.dataset.look,
            color: getComputedStyle(time).color,
            waiting: root.classList.contains("waiting")};
});
return {shownAt: v.shownAt, offset: v.offset, state: v.state, lost: v.lost, clocks: clocks,
        stageName: q("#stage-name").textContent,
        titleStage: q("#title-stage").offsetParent === null ? "" : q("#title-stage").textContent,
        mute: !q("#mute-tag").hidden, lostShown: !q("#lost").hidden,
        background: getComputedStyle(document.body).backgroundColor};
"""


def rgb(hex_color):
    n = int(hex_color[1:], 16)
    return "rgb(%d, %d, %d)" % (n >> 16, (n >> 8) & 255, n & 255)


def change_key(s):
    """What identifies one change of the feed (serverTime moves on with every answer)."""
    return (s["stage"], s["run"], s["speaking"], s["mute"], s["arrangement"],
            tuple((c["shown"], c["left"], c["anchor"], c["counting"], c["look"])
                  for c in s["clocks"]))


def drawn_at(clock, server_ms):
    """What the hall shows: the protocol's tenths, holding at 0:00.0 until overtime is declared."""
    t = browser.tenths_at(clock, server_ms)
    if t < 0 and clock["left"] >= 0 and clock["look"] != "overtime":
        return 0
    return t


class View:
    def __init__(self, driver, port):
        self.driver = driver
        self.port = port
        feed = wsclient.Client(port)
        self.server_offset, _ = feed.clock_offset()  # server ms = monotonic ms + this
        feed.close()
        self.page_offset, self.page_error = browser.page_clock(driver)

    def same_picture(self, what):
        """The page, once it has the timer's latest change, draws what the feed says."""
        feed = browser.api_state(self.port)
        key = change_key(feed)
        page = wait_for(lambda: (lambda p: p if p["state"] and change_key(p["state"]) == key
                                 else None)(self.driver.execute_script(READ_PAGE)),
                        3, "the page to show the change: " + what)
        assert not page["lost"] and not page["lostShown"], what + ": the page says the link is lost"
        assert page["mute"] == feed["mute"], what + ": mute tag %r" % page["mute"]
        assert page["background"] == rgb(feed["background"]), what + ": background"
        arrangement = feed["arrangement"]
        if arrangement == "untimed":
            assert page["titleStage"] == feed["stageName"], what + ": %r" % page["titleStage"]
        else:
            assert page["stageName"] == feed["stageName"], what + ": %r" % page["stageName"]
        # The instant of the page's frame on the timer's clock.
        server_ms = page["shownAt"] + self.page_offset + self.server_offset
        slack = OFFSET_SLACK_MS + self.page_error
        for i, (drawn, c) in enumerate(zip(page["clocks"], feed["clocks"])):
            label = "%s: clock %d" % (what, i)
            visible = c["shown"] and arrangement != "untimed"
            assert drawn["hidden"] == (not visible), label + " hidden=%r" % drawn["hidden"]
            if not visible:
                continue
            want_side = "" if arrangement == "neutral" else c["side"]
            assert drawn["side"] == want_side, label + " side %r" % drawn["side"]
            allowed = {browser.format_tenths(drawn_at(c, server_ms - slack)),
                       browser.format_tenths(drawn_at(c, server_ms + slack))}
            assert drawn["shown"] in allowed, label + " shows %s, the timer %s" % (
                drawn["shown"], " or ".join(sorted(allowed)))
            assert drawn["look"] == c["look"], label + " look %r" % drawn["look"]
            assert drawn["color"] == rgb(c["color"]), label + " colour %s, the look's %s" % (
                drawn["color"], c["color"])
            dimmed = arrangement == "double" and feed["speaking"] not in (-1, i)
            assert drawn["waiting"] == dimmed, label + " dimmed=%r" % drawn["waiting"]
        return feed, page


def main():
    exe, src = sys.argv[1], sys.argv[2]
    folder = browser.temp_folder()
    port = browser.free_port()
    browser.short_programme(src, folder, port, STAGES)
    timer = browser.Timer(exe, folder, port).start()
    driver = None
    seq = [0]

    def command(name, **extra):
        seq[0] += 1
        body = dict(command=name, pin=timer.pin, client="view-test", seq=seq[0], **extra)
        status, answer = browser.api_command(port, body)
        assert status == 200 and answer.get("ok"), "%s: %d %r" % (name, status, answer)

    def feed_until(pred, timeout, what):
        return wait_for(lambda: pred(browser.api_state(port)), timeout, what)

    try:
        driver = browser.chromium(1366, 768)
        driver.get(timer.url("/"))
        view = View(driver, port)

        feed, _ = view.same_picture("stage 1 ready")
        assert feed["stage"] == 1 and feed["arrangement"] == "single", feed
        command("start")
        view.same_picture("stage 1 counting")
        time.sleep(0.45)
        view.same_picture("stage 1 half a second on")
        feed_until(lambda s: s["clocks"][0]["look"] == "alarm", 3, "the alarm look")
        view.same_picture("stage 1 alarm")
        feed_until(lambda s: s["clocks"][0]["look"] == "timeout", 3, "the time-out look")
        _, page = view.same_picture("stage 1 time-out")
        assert page["clocks"][0]["shown"] == "0:00.0", page["clocks"][0]

        command("next")
        feed, _ = view.same_picture("stage 2 ready")
        assert feed["arrangement"] == "double", feed["arrangement"]
        command("start")
        feed, _ = view.same_picture("stage 2 side A speaks")
        time.sleep(0.3)
        command("start")
        feed, page = view.same_picture("stage 2 side B speaks")
        assert feed["speaking"] == 1 and page["clocks"][0]["waiting"], (feed["speaking"], page)
        command("pause")
        _, paused = view.same_picture("stage 2 paused")
        time.sleep(0.4)
        _, still = view.same_picture("stage 2 still paused")
        assert [c["shown"] for c in paused["clocks"]] == [c["shown"] for c in still["clocks"]], \
            "a paused clock moved on the page"
        command("pause")
        view.same_picture("stage 2 continued")
        command("stop")
        view.same_picture("stage 2 stopped")

        command("next")
        command("start")
        feed_until(lambda s: s["clocks"][1]["look"] == "overtime" or
                   s["clocks"][0]["look"] == "overtime", 4, "overtime")
        time.sleep(0.35)
        _, page = view.same_picture("stage 3 overtime")
        drawn = [c["shown"] for c in page["clocks"] if not c["hidden"]]
        assert len(drawn) == 1 and drawn[0].startswith("+"), drawn
        command("stop")
        view.same_picture("stage 3 stopped in overtime")

        command("next")
        feed, _ = view.same_picture("stage 4 neutral")
        assert feed["arrangement"] == "neutral", feed["arrangement"]
        command("next")
        feed, _ = view.same_picture("stage 5 untimed")
        assert feed["arrangement"] == "untimed", feed["arrangement"]
        command("mute")
        feed, _ = view.same_picture("muted")
        assert feed["mute"]
        command("mute")
        view.same_picture("sound back")
        errors = browser.page_errors(driver)
        assert not errors, "the page logged errors: %r" % errors
        print("PASS: the audience view matched the timer through 5 stages")
        return 0
    except AssertionError as e:
        print("FAIL:", e)
        print("".join(timer.output[-20:]))
        return 1
    finally:
        if driver:
            driver.quit()
        timer.stop()


if __name__ == "__main__":
    browser.run(main)
